// The main dialog's controls: their identifiers, kinds, captions with access keys, declared once,
// in creation order, which is also the tab order: down the left column (counts, floor, work
// folder, commands), then down the right one (the scenario and help buttons, the placing mode,
// the walking map and limit, the floor view, the placements list). The order also decides the two radio groups. Where
// each control stands is the dialog's layout (sizers), which follows the platform's fonts; the dialog and its tests use
// these names.
#pragma once

namespace egressa {

namespace dialog_template {

enum ControlId : int {
  kUnreferenced = -1,       // a label nobody refers to
  kCancel = 2,              // the Cancel button (the dialog gives it the toolkit's cancel id)
  kViewPlaceholder = 1001,  // the floor view
  kRunBehavior = 1002,
  kCreateXSI = 1003,
  kBasic = 1004,
  kUserSelected = 1005,
  kFloorPathEdit = 1006,
  kCreateAVI = 1007,
  kBrowse = 1009,
  kPairsSpin = 1012,
  kPairsEdit = 1013,
  kChildrenSpin = 1014,
  kChildrenEdit = 1015,
  kAdultsSpin = 1016,
  kAdultsEdit = 1017,
  kPlacePeople = 1018,
  kPlaceExits = 1019,
  kCountsHeading = 1021,
  kFloorHeading = 1022,
  kClickHeading = 1023,
  kFloorNote = 1024,    // under the floor choice: why the chosen floor is not shown, or what it warns of
  kStatusLine = 1025,   // under the view: the message of the last action, wrapped
  kSummaryLine = 1026,  // what the simulator will get, updated on every change
  kPairsLabel = 1027,
  kAdultsLabel = 1028,
  kChildrenLabel = 1029,
  kWorkHeading = 1030,
  kWorkFolderEdit = 1031,  // the work folder, read-only
  kChooseWorkFolder = 1032,
  kWorkNote = 1033,      // why no project can be written in the work folder
  kScenarioMenu = 1034,  // New, Open, recent files, Save, Save As, Undo, Redo
  kHelp = 1035,
  kPlacementsHeading = 1036,
  kPlacementsList = 1037,
  kCursorLine = 1038,      // under the view: the world x, z of the cursor or the crosshair
  kLegend = 1039,          // the colours of the view
  kScatterOnFloor = 1040,  // the people in no group: on the floor from the seed, or the script's square
  kSeedLabel = 1041,
  kSeedEdit = 1042,
  kNewSeed = 1043,
  kShowWalks = 1044,  // the map of walks under the placements, with its legend and the limit's contour
  kWalkLimitLabel = 1045,
  kWalkLimitEdit = 1046,  // the walking limit in metres, empty for none
  kWalkLine = 1047,       // under the summary: the farthest walk and the estimate
  kChecksLine = 1048,     // under the walks: what the checks say as they arise
  kFloorUnits = 1049,     // under the floor note: the floor's world units to the metre
};

enum class Kind {
  kLabel,          // left-aligned static text
  kHeading,        // left-aligned static text in the bold heading font
  kDefaultButton,  // push button, tab stop, the dialog's default (Enter)
  kButton,         // push button, tab stop
  kSmallButton,    // push button as narrow as its caption
  kRadioFirst,     // auto radio button that opens a radio group
  kRadio,          // auto radio button in the group of the radio before it
  kPathEdit,       // bordered, read-only edit with horizontal scrolling
  kCountEdit,      // bordered edit, tab stop, digits only, horizontal scrolling
  kNumberEdit,     // bordered edit, tab stop, digits only
  kDecimalEdit,    // bordered edit, tab stop, a decimal number
  kCheck,          // check box
  kUpDown,         // up/down arrows without buddy or range: they only report presses
  kNote,           // red text that wraps, hidden while empty
  kLine,           // text that wraps
  kView,           // the floor view
  kList,           // the placements list
  kLegend,         // the view's colours, drawn
};

struct Control {
  ControlId id;
  Kind kind;
  // The caption; "&" marks the letter of its access key (Alt and that letter), as on Windows.
  const char* caption;
  // For a label or heading: the control its access key moves the focus to.
  ControlId target;
};

constexpr char kTitle[] = "Rororudu Zerido Dororovado";

// clang-format off
constexpr Control kControls[] = {
  // id                   kind                  caption                                     target
  {kCountsHeading,        Kind::kHeading,       "Number of each type (99 max each)",          kUnreferenced},
  {kPairsLabel,           Kind::kLabel,         "Number of &Mother and Child Pairs",          kPairsEdit},
  {kPairsEdit,            Kind::kCountEdit,     "",                                           kUnreferenced},
  {kPairsSpin,            Kind::kUpDown,        "",                                           kUnreferenced},
  {kAdultsLabel,          Kind::kLabel,         "Number of &Additional Adults",               kAdultsEdit},
  {kAdultsEdit,           Kind::kCountEdit,     "",                                           kUnreferenced},
  {kAdultsSpin,           Kind::kUpDown,        "",                                           kUnreferenced},
  {kChildrenLabel,        Kind::kLabel,         "Number of Additional Chi&ldren",             kChildrenEdit},
  {kChildrenEdit,         Kind::kCountEdit,     "",                                           kUnreferenced},
  {kChildrenSpin,         Kind::kUpDown,        "",                                           kUnreferenced},
  {kScatterOnFloor,       Kind::kCheck,         "Scatter people in no &group over the floor", kUnreferenced},
  {kSeedLabel,            Kind::kLabel,         "See&d",                                      kSeedEdit},
  {kSeedEdit,             Kind::kNumberEdit,    "",                                           kUnreferenced},
  {kNewSeed,              Kind::kSmallButton,   "&New seed",                                  kUnreferenced},
  {kFloorHeading,         Kind::kHeading,       "&Floor Plan Choice",                         kBrowse},
  {kBasic,                Kind::kRadioFirst,    "&Basic",                                     kUnreferenced},
  {kUserSelected,         Kind::kRadio,         "&User Selected",                             kUnreferenced},
  {kFloorPathEdit,        Kind::kPathEdit,      "",                                           kUnreferenced},
  {kBrowse,               Kind::kSmallButton,   "...",                                        kUnreferenced},
  {kFloorNote,            Kind::kNote,          "",                                           kUnreferenced},
  {kFloorUnits,           Kind::kLine,          "",                                           kUnreferenced},
  {kWorkHeading,          Kind::kHeading,       "&Work Folder",                               kWorkFolderEdit},
  {kWorkFolderEdit,       Kind::kPathEdit,      "",                                           kUnreferenced},
  {kChooseWorkFolder,     Kind::kSmallButton,   "Ch&oose...",                                 kUnreferenced},
  {kWorkNote,             Kind::kNote,          "",                                           kUnreferenced},
  {kRunBehavior,          Kind::kDefaultButton, "&Run Behavior",                              kUnreferenced},
  {kCreateXSI,            Kind::kButton,        "Create &XSI",                                kUnreferenced},
  {kCancel,               Kind::kButton,        "&Cancel",                                    kUnreferenced},
  {kCreateAVI,            Kind::kButton,        "Create A&VI",                                kUnreferenced},
  {kClickHeading,         Kind::kHeading,       "Clicking the &Interface will:",              kViewPlaceholder},
  {kScenarioMenu,         Kind::kSmallButton,   "&Scenario \u25BE",                          kUnreferenced},
  {kHelp,                 Kind::kSmallButton,   "&Help",                                      kUnreferenced},
  {kPlacePeople,          Kind::kRadioFirst,    "Place &People (10 people in each click)",    kUnreferenced},
  {kPlaceExits,           Kind::kRadio,         "Place &Exits (2 maximum)",                   kUnreferenced},
  {kShowWalks,            Kind::kCheck,         "Show wal&king distances",                    kUnreferenced},
  {kWalkLimitLabel,       Kind::kLabel,         "Re&quire walks within (m)",                  kWalkLimitEdit},
  {kWalkLimitEdit,        Kind::kDecimalEdit,   "",                                           kUnreferenced},
  {kViewPlaceholder,      Kind::kView,          "",                                           kUnreferenced},
  {kPlacementsHeading,    Kind::kHeading,       "Placemen&ts",                                kPlacementsList},
  {kPlacementsList,       Kind::kList,          "",                                           kUnreferenced},
  {kCursorLine,           Kind::kLine,          "",                                           kUnreferenced},
  {kStatusLine,           Kind::kLine,          "",                                           kUnreferenced},
  {kSummaryLine,          Kind::kLine,          "",                                           kUnreferenced},
  {kWalkLine,             Kind::kLine,          "",                                           kUnreferenced},
  {kChecksLine,           Kind::kLine,          "",                                           kUnreferenced},
  {kLegend,               Kind::kLegend,        "",                                           kUnreferenced},
};
// clang-format on

}  // namespace dialog_template

}  // namespace egressa
