// The main dialog's layout: the control identifiers, title, client size and the 23 controls in
// creation order, which is also the tab order and decides the two radio groups. Positions and
// sizes are dialog units (they follow the dialog's font); the dialog converts them to pixels
// when it builds itself. The identifiers are declared here once; the dialog and its tests use
// these names.
#pragma once

namespace egressa {

namespace dialog_template {

enum ControlId : int {
  kUnreferenced = -1,  // a label nobody refers to
  kCancel = 2,         // the Cancel button (the dialog gives it the toolkit's cancel id)
  kViewPlaceholder = 1001,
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
  // Not in the table: lines the dialog adds itself.
  kFloorNote = 1024,    // the note shown when the chosen floor could not be read
  kStatusLine = 1025,   // under the view: the world x, z under the cursor
  kSummaryLine = 1026,  // what the simulator will get, updated on every change
};

enum class Kind {
  kLabel,          // left-aligned static text
  kHeading,        // left-aligned static text in the bold heading font
  kPlaceholder,    // hidden bordered static: the floor view is created over it
  kDefaultButton,  // push button, tab stop, the dialog's default (Enter)
  kButton,         // push button, tab stop
  kRadioFirst,     // auto radio button that opens a radio group
  kRadio,          // auto radio button in the group of the radio before it
  kPathEdit,       // bordered, read-only edit with horizontal scrolling
  kCountEdit,      // bordered edit, tab stop, digits only, horizontal scrolling
  kUpDown,         // up/down arrows without buddy or range: they only report presses
};

struct Control {
  ControlId id;
  Kind kind;
  const char* caption;
  int x, y, width, height;
};

constexpr char kTitle[] = "Rororudu Zerido Dororovado";
constexpr int kWidth = 348;
constexpr int kHeight = 182;
constexpr int kFontPoints = 8;
constexpr char kFontFace[] = "Tahoma";

// clang-format off
constexpr Control kControls[] = {
  // id               kind                  caption                                    x    y    w    h
  {kCountsHeading,    Kind::kHeading,       "Number of each type (99 max each)",        7,   7, 159,  14},
  {kViewPlaceholder,  Kind::kPlaceholder,   "",                                       178,  50, 163, 125},
  {kRunBehavior,      Kind::kDefaultButton, "Run Behavior",                             7, 147,  60,  14},
  {kFloorHeading,     Kind::kHeading,       "Floor Plan Choice",                        7,  78,  79,  15},
  {kUnreferenced,     Kind::kLabel,         "Number of Mother and Child Pairs",        14,  22, 109,   9},
  {kBasic,            Kind::kRadioFirst,    "Basic",                                    7,  92,  32,  10},
  {kUserSelected,     Kind::kRadio,         "User Selected",                            7, 105,  60,  10},
  {kFloorPathEdit,    Kind::kPathEdit,      "",                                         7, 119, 123,  14},
  {kCreateXSI,        Kind::kButton,        "Create XSI",                              78, 147,  60,  14},
  {kCreateAVI,        Kind::kButton,        "Create AVI",                              78, 161,  60,  14},
  {kCancel,           Kind::kButton,        "Cancel",                                   7, 161,  60,  14},
  {kBrowse,           Kind::kButton,        "...",                                    133, 119,  14,  14},
  {kPairsSpin,        Kind::kUpDown,        "",                                       142,  20,  11,  14},
  {kPairsEdit,        Kind::kCountEdit,     "",                                       122,  20,  17,  14},
  {kChildrenSpin,     Kind::kUpDown,        "",                                       142,  55,  11,  14},
  {kChildrenEdit,     Kind::kCountEdit,     "",                                       122,  55,  17,  14},
  {kUnreferenced,     Kind::kLabel,         "Number of Additional Adults",             14,  41,  90,   9},
  {kAdultsSpin,       Kind::kUpDown,        "",                                       142,  38,  11,  14},
  {kAdultsEdit,       Kind::kCountEdit,     "",                                       122,  38,  17,  14},
  {kUnreferenced,     Kind::kLabel,         "Number of Additional Children",           14,  58, 100,   8},
  {kPlacePeople,      Kind::kRadioFirst,    "Place People (10 people in each click)", 195,  21, 131,  10},
  {kPlaceExits,       Kind::kRadio,         "Place Exits (2 maximum)",                195,  31,  93,  10},
  {kClickHeading,     Kind::kHeading,       "Clicking the Interface will:",           200,   7, 125,  14},
};
// clang-format on

}  // namespace dialog_template

}  // namespace egressa
