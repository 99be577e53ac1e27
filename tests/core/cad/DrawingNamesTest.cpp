// A drawing's names and texts: decoded from its code page and escapes, compared without regard to case, stripped
// of MTEXT formatting, and the roles their layers' names suggest (the names of the real drawings among them).
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "cad/DrawingText.h"
#include "cad/LayerRoles.h"

namespace egressa::cad {
namespace {

// One text as it stands in a drawing, with the two header values that decide how its bytes are
// read, and the UTF-8 expected from it.
struct DecodeCase {
  const char* name;
  const char* codePage;
  const char* version;
  // Holds the bytes as the file has them, often not valid UTF-8.
  std::string raw;
  const char* decoded;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decoding : public testing::TestWithParam<DecodeCase> {};

// The decoder is built afresh for each case, because the code page and version are fixed when it
// is made.
TEST_P(Decoding, GivesUtf8) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DrawingTextDecoder(c.codePage, c.version).Decode(c.raw), c.decoded);
}

// AC1021 and later are read as UTF-8, older versions by code page unless the bytes are already
// valid UTF-8. What cannot be decoded becomes U+FFFD (EF BF BD). Two escaped surrogates make one
// character: D83D and DE80 give 0x10000 + 0x3D * 0x400 + 0x280 = U+1F680. An escape with fewer
// than four hex digits, as in "C:\U+12", is left as text. Some literals are split because a hex
// escape takes in each hex digit that follows: "\xD6" and "BEL" written together would read B and
// E as part of the number.
INSTANTIATE_TEST_SUITE_P(
    Texts, Decoding,
    testing::Values(DecodeCase{"ascii", "ANSI_1252", "AC1015", "Walls", "Walls"},
                    DecodeCase{"ansi_1252", "ANSI_1252", "AC1015",
                               "00_IVG_AUSSTELLUNGSM\xD6"
                               "BEL",
                               "00_IVG_AUSSTELLUNGSMÖBEL"},
                    DecodeCase{"code_page_any_case", "ansi_1252", "AC1018", "Caf\xE9", "Café"},
                    DecodeCase{"ansi_1250", "ANSI_1250", "AC1015", "\x8A\x9A", "Šš"},
                    DecodeCase{"ansi_1251", "ANSI_1251", "AC1015", "\xD1\xF2\xE5\xED\xE0", "Стена"},
                    DecodeCase{"dos850", "DOS850", "AC1009", "T\x81r", "Tür"},
                    DecodeCase{"utf8_in_an_old_version_kept", "ANSI_1252", "AC1015", "Tür", "Tür"},
                    DecodeCase{"utf8_by_version", "ANSI_1252", "AC1021", "Tür", "Tür"},
                    DecodeCase{"bad_utf8_in_a_new_version", "ANSI_1252", "AC1027", "T\xFCr", "T\xEF\xBF\xBDr"},
                    DecodeCase{"unknown_code_page", "ANSI_932", "AC1015", "\x83\x65",
                               "\xEF\xBF\xBD"
                               "e"},
                    DecodeCase{"escape", "ANSI_1252", "AC1027", "AUSSTELLUNGSM\\U+00D6BEL", "AUSSTELLUNGSMÖBEL"},
                    DecodeCase{"escape_lower_case", "", "", "Caf\\u+00e9", "Café"},
                    DecodeCase{"surrogate_pair", "", "AC1032", "\\U+D83D\\U+DE80", "\xF0\x9F\x9A\x80"},
                    DecodeCase{"lone_surrogate", "", "AC1032", "a\\U+D800b",
                               "a\xEF\xBF\xBD"
                               "b"},
                    DecodeCase{"multibyte_escape", "ANSI_932", "AC1015", "\\M+18140x", "\xEF\xBF\xBDx"},
                    DecodeCase{"not_an_escape", "", "AC1032", "C:\\U+12", "C:\\U+12"}),
    testing_support::CaseName());

// The MTEXT is a C++ literal, so each backslash of the drawing is doubled in the table.
struct PlainCase {
  const char* name;
  const char* mtext;
  const char* plain;
};
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class Plain : public testing::TestWithParam<PlainCase> {};

TEST_P(Plain, LeavesTheWords) { EXPECT_EQ(PlainText(GetParam().mtext), GetParam().plain); }

// A code with a value is dropped up to its semicolon, as "\H2.5x;" is, but a stacked fraction
// keeps its content: "\S1/2;" leaves "1/2". Switches such as "\L" have no value, so only the two
// characters go. "\P" becomes a blank, and runs of blanks and line ends shrink to one, with none
// at the ends. "%%c", "%%d" and "%%p" give the diameter, degree and plus-minus signs, "%%%" a per
// cent sign, and "%%065" the character with code 65, "A".
INSTANTIATE_TEST_SUITE_P(
    Texts, Plain,
    testing::Values(PlainCase{"paragraphs", "Office\\P12 m2", "Office 12 m2"},
                    PlainCase{"font_and_height", "{\\fArial|b1|i0|c0|p34;\\H2.5x;Hall} A", "Hall A"},
                    PlainCase{"colour_and_alignment", "\\A1;\\C3;Lobby", "Lobby"},
                    PlainCase{"stacked", "Door \\S1/2;", "Door 1/2"},
                    PlainCase{"escaped_braces", "a\\{b\\}\\\\c", "a{b}\\c"},
                    PlainCase{"underline_switch", "\\LUnder\\l line", "Under line"},
                    PlainCase{"specials", "%%c30 %%d %%p5 100%%%",
                              "\xE2\x8C\x80"
                              "30 \xC2\xB0 \xC2\xB1"
                              "5 100%"},
                    PlainCase{"character_code", "%%065", "A"}, PlainCase{"blanks", "  two \n lines  ", "two lines"}),
    testing_support::CaseName());

// Folding goes to upper case and keeps the accents, so "ü" becomes "Ü" and not "U". It must work
// on characters rather than bytes, since these letters take two bytes each in UTF-8.
TEST(DrawingText, NamesFoldWithTheirAccents) {
  EXPECT_EQ(FoldedName("ausstellungsmöbel"), FoldedName("AUSSTELLUNGSMÖBEL"));
  EXPECT_EQ(FoldedName("Tür-Éléments"), "TÜR-ÉLÉMENTS");
  EXPECT_EQ(FoldedName("łódź"), "ŁÓDŹ");
  EXPECT_EQ(FoldedName("стена"), "СТЕНА");
  // Folded names are compared whole: one that merely begins with the other is a different layer.
  EXPECT_NE(FoldedName("Walls"), FoldedName("Wall"));
}

// The role is an int and not a LayerRole so that -1 can stand for a name that suggests nothing.
struct RoleCase {
  const char* name;
  const char* layer;
  int role;  // a LayerRole, or -1 for none
};
void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class Roles : public testing::TestWithParam<RoleCase> {};

TEST_P(Roles, FollowTheNamesConventions) {
  const RoleCase& c = GetParam();
  const std::optional<RoleSuggestion> suggestion = SuggestRole(c.layer);
  if (c.role < 0) {
    // The message is evaluated only on failure, which is when there is a suggestion to name.
    EXPECT_FALSE(suggestion) << RoleName(suggestion->role);
  } else {
    // An assertion, because the next line reads through the optional.
    ASSERT_TRUE(suggestion);
    // Comparing the names rather than the enumerators makes a failure readable, and the
    // suggestion's reason is added to it.
    EXPECT_EQ(RoleName(suggestion->role), RoleName(static_cast<LayerRole>(c.role))) << suggestion->why;
  }
}

// Plain ints, to fit the table's role column beside -1.
constexpr int kFloor = static_cast<int>(LayerRole::kFloor), kWalls = static_cast<int>(LayerRole::kWalls),
              kObstacles = static_cast<int>(LayerRole::kObstacles), kDoors = static_cast<int>(LayerRole::kDoors),
              kIgnored = static_cast<int>(LayerRole::kIgnored);

// Many rows settle which word wins. "A-FLOR-STRS" is an obstacle although it names the floor, and
// "NO ENTREE" is one although "ENTREE_ SORTIE" is a door. Windows count as walls. An xref's prefix
// is ignored, so "PLAN|Walls" is walls. The rows with -1 guard against loose matching: "A-ELEV"
// must not be taken for "Elevators_Primary", nor "trackline" for a helper line.
INSTANTIATE_TEST_SUITE_P(
    Names, Roles,
    testing::Values(
        RoleCase{"a_wall", "A-WALL", kWalls}, RoleCase{"a_wall_full", "A-WALL-FULL", kWalls},
        RoleCase{"walls", "Walls", kWalls}, RoleCase{"xref_walls", "PLAN|Walls", kWalls},
        RoleCase{"wand", "AUSSENWAND", kWalls}, RoleCase{"waende", "Innenwände", kWalls},
        RoleCase{"mur", "MUR", kWalls}, RoleCase{"curtain_wall", "Curtain wall", kWalls},
        RoleCase{"windows", "---FINESTRA", kWalls}, RoleCase{"doors", "Doors", kDoors},
        RoleCase{"a_door", "A-DOOR", kDoors}, RoleCase{"tueren", "Tueren", kDoors},
        RoleCase{"tueren_model", "00_Modell_Tueren", kDoors}, RoleCase{"tuer_umlaut", "TÜREN", kDoors},
        RoleCase{"porte", "PORTES", kDoors}, RoleCase{"exits", "ENTREE_ SORTIE", kDoors},
        RoleCase{"jps_exits", "jps-exits", kDoors}, RoleCase{"floor", "Floor", kFloor},
        RoleCase{"jps_walkable", "jps-walkablearea", kFloor}, RoleCase{"fussboden", "Fussboden", kFloor},
        RoleCase{"floor_outline", "A-FLOR-OTLN", kFloor}, RoleCase{"jps_obstacles", "jps-obstacles", kObstacles},
        RoleCase{"furniture", "Furnitures", kObstacles}, RoleCase{"moebel", "00_IVG_AUSSTELLUNGSMÖBEL", kObstacles},
        RoleCase{"chairs", "CHAIRS", kObstacles}, RoleCase{"columns", "S-COLS", kObstacles},
        RoleCase{"stairs", "Stairs", kObstacles}, RoleCase{"floor_stairs", "A-FLOR-STRS", kObstacles},
        RoleCase{"escalators", "Rolltreppen", kObstacles}, RoleCase{"treppen", "Treppen", kObstacles},
        RoleCase{"lifts", "Elevators_Primary", kObstacles}, RoleCase{"void", "0_VOID", kObstacles},
        RoleCase{"no_entry", "NO ENTREE", kObstacles}, RoleCase{"defpoints", "Defpoints", kIgnored},
        RoleCase{"dimensions", "FG-Dim", kIgnored}, RoleCase{"annotation", "A-ANNO-NOTES", kIgnored},
        RoleCase{"helper_lines", "Hilfslinien", kIgnored}, RoleCase{"scale_bar", "ESCHELLE GRAPHIQUE 1 M", kIgnored},
        RoleCase{"background", "Hintergrundbild", kIgnored}, RoleCase{"camel_case", "entranceGates", -1},
        RoleCase{"room", "Raum_001", -1}, RoleCase{"offices", "Offices", -1}, RoleCase{"zero", "0", -1},
        RoleCase{"elevations", "A-ELEV", -1}, RoleCase{"trackline", "trackline", -1}),
    testing_support::CaseName());

}  // namespace
}  // namespace egressa::cad
