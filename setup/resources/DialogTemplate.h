// The main dialog's layout: title, client size and the 23 controls in creation order, which is
// also the tab order and decides the two radio groups. Positions and sizes are dialog units
// (they follow the dialog's font); the dialog converts them to pixels when it builds itself.
// Identifier -1 marks a label nobody refers to; 2 is the Cancel button.
#pragma once

namespace egressa {

namespace dialog_template {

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
  int id;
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
  // id    kind                  caption                                    x    y    w    h
  {1021, Kind::kHeading,       "Number of each type (99 max each)",        7,   7, 159,  14},
  {1001, Kind::kPlaceholder,   "",                                       178,  50, 163, 125},
  {1002, Kind::kDefaultButton, "Run Behavior",                             7, 147,  60,  14},
  {1022, Kind::kHeading,       "Floor Plan Choice",                        7,  78,  79,  15},
  {  -1, Kind::kLabel,         "Number of Mother and Child Pairs",        14,  22, 109,   9},
  {1004, Kind::kRadioFirst,    "Basic",                                    7,  92,  32,  10},
  {1005, Kind::kRadio,         "User Selected",                            7, 105,  60,  10},
  {1006, Kind::kPathEdit,      "",                                         7, 119, 123,  14},
  {1003, Kind::kButton,        "Create XSI",                              78, 147,  60,  14},
  {1007, Kind::kButton,        "Create AVI",                              78, 161,  60,  14},
  {   2, Kind::kButton,        "Cancel",                                   7, 161,  60,  14},
  {1009, Kind::kButton,        "...",                                    133, 119,  14,  14},
  {1012, Kind::kUpDown,        "",                                       142,  20,  11,  14},
  {1013, Kind::kCountEdit,     "",                                       122,  20,  17,  14},
  {1014, Kind::kUpDown,        "",                                       142,  55,  11,  14},
  {1015, Kind::kCountEdit,     "",                                       122,  55,  17,  14},
  {  -1, Kind::kLabel,         "Number of Additional Adults",             14,  41,  90,   9},
  {1016, Kind::kUpDown,        "",                                       142,  38,  11,  14},
  {1017, Kind::kCountEdit,     "",                                       122,  38,  17,  14},
  {  -1, Kind::kLabel,         "Number of Additional Children",           14,  58, 100,   8},
  {1018, Kind::kRadioFirst,    "Place People (10 people in each click)", 195,  21, 131,  10},
  {1019, Kind::kRadio,         "Place Exits (2 maximum)",                195,  31,  93,  10},
  {1023, Kind::kHeading,       "Clicking the Interface will:",           200,   7, 125,  14},
};
// clang-format on

}  // namespace dialog_template

}  // namespace egressa
