/*
 * Suggests a role for a drawing layer from its name alone, with a short reason for the choice.
 * Three fixed names are compared whole first; otherwise the name is cut into folded words and held
 * against an ordered table of rules. The first rule that meets a word decides, so a rule's place
 * in the table matters more than a word's place in the name. The code keeps no changing state: the
 * table is constant, and the words live for one call.
 */
#include "cad/LayerRoles.h"

#include <vector>

#include "cad/DrawingText.h"

namespace egressa::cad {

namespace {

// How a rule's text meets a word of the name.
enum class Match { kWord, kPrefix, kWithin };

// One line of the table. Both views point at string literals, which last as long as the program,
// so a suggestion that carries `why` stays valid after the call that made it.
struct Rule {
  Match match;
  // Must be a single word spelled as FoldedName spells it: the comparison is exact, and Words cuts
  // names at blanks and hyphens. It must not be empty, since an empty text would meet every word
  // under kPrefix and kWithin.
  std::string_view text;  // upper case
  LayerRole role;
  std::string_view why;
};

// First rule first: what is not part of the plan, then what stands in the way (a stair layer of a floor standard,
// "A-FLOR-STRS", is stairs), then doors, walls and the floor.
constexpr Rule kRules[] = {
    {Match::kWord, "DEFPOINTS", LayerRole::kIgnored, "dimension points"},
    {Match::kPrefix, "DIM", LayerRole::kIgnored, "dimensions"},
    {Match::kWithin, "DIMENSION", LayerRole::kIgnored, "dimensions"},
    {Match::kPrefix, "COTE", LayerRole::kIgnored, "dimensions"},
    {Match::kPrefix, "COTATION", LayerRole::kIgnored, "dimensions"},
    {Match::kPrefix, "BEMASSUNG", LayerRole::kIgnored, "dimensions"},
    {Match::kPrefix, "BEMAßUNG", LayerRole::kIgnored, "dimensions"},
    {Match::kPrefix, "ANNO", LayerRole::kIgnored, "annotation"},
    {Match::kPrefix, "TEXT", LayerRole::kIgnored, "texts"},
    {Match::kPrefix, "TXT", LayerRole::kIgnored, "texts"},
    {Match::kPrefix, "NOTE", LayerRole::kIgnored, "notes"},
    {Match::kPrefix, "TITLE", LayerRole::kIgnored, "a title block"},
    {Match::kPrefix, "TITEL", LayerRole::kIgnored, "a title block"},
    {Match::kPrefix, "CARTOUCHE", LayerRole::kIgnored, "a title block"},
    {Match::kPrefix, "BORDER", LayerRole::kIgnored, "a sheet border"},
    {Match::kWord, "LOGO", LayerRole::kIgnored, "a logo"},
    {Match::kPrefix, "VPORT", LayerRole::kIgnored, "viewports"},
    {Match::kPrefix, "VIEWPORT", LayerRole::kIgnored, "viewports"},
    {Match::kPrefix, "GRID", LayerRole::kIgnored, "a grid"},
    {Match::kWord, "AXIS", LayerRole::kIgnored, "axes"},
    {Match::kWord, "AXES", LayerRole::kIgnored, "axes"},
    {Match::kPrefix, "ACHSE", LayerRole::kIgnored, "axes"},
    {Match::kPrefix, "HILF", LayerRole::kIgnored, "helper lines"},
    {Match::kPrefix, "HELPER", LayerRole::kIgnored, "helper lines"},
    {Match::kPrefix, "CONSTR", LayerRole::kIgnored, "construction lines"},
    {Match::kPrefix, "KONSTR", LayerRole::kIgnored, "construction lines"},
    {Match::kPrefix, "SCALE", LayerRole::kIgnored, "a scale bar"},
    {Match::kPrefix, "ECHELLE", LayerRole::kIgnored, "a scale bar"},
    {Match::kPrefix, "ÉCHELLE", LayerRole::kIgnored, "a scale bar"},
    {Match::kPrefix, "ESCHELLE", LayerRole::kIgnored, "a scale bar"},
    {Match::kPrefix, "MASSSTAB", LayerRole::kIgnored, "a scale bar"},
    {Match::kPrefix, "HINTERGRUND", LayerRole::kIgnored, "a background"},
    {Match::kPrefix, "BACKGROUND", LayerRole::kIgnored, "a background"},

    {Match::kPrefix, "COLUMN", LayerRole::kObstacles, "columns"},
    {Match::kWord, "COL", LayerRole::kObstacles, "columns"},
    {Match::kWord, "COLS", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "STÜTZE", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "STUETZE", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "PFEILER", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "SÄULE", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "SAEULE", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "POTEAU", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "PILIER", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "PILLAR", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "PILAR", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "COLUMNA", LayerRole::kObstacles, "columns"},
    {Match::kPrefix, "FURN", LayerRole::kObstacles, "furniture"},
    {Match::kWithin, "MÖBEL", LayerRole::kObstacles, "furniture"},
    {Match::kWithin, "MOEBEL", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "MOBILI", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "MEUBLE", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "MUEBLE", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "CHAIR", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "SEAT", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "DESK", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "TABLE", LayerRole::kObstacles, "furniture"},
    {Match::kPrefix, "EQUIP", LayerRole::kObstacles, "equipment"},
    {Match::kPrefix, "FIXT", LayerRole::kObstacles, "fixtures"},
    {Match::kPrefix, "SANIT", LayerRole::kObstacles, "fixtures"},
    {Match::kPrefix, "STAIR", LayerRole::kObstacles, "stairs"},
    {Match::kWord, "STRS", LayerRole::kObstacles, "stairs"},
    {Match::kWithin, "TREPPE", LayerRole::kObstacles, "stairs"},
    {Match::kPrefix, "ESCAL", LayerRole::kObstacles, "stairs"},
    {Match::kPrefix, "ELEVATOR", LayerRole::kObstacles, "lifts"},
    {Match::kWord, "EVTR", LayerRole::kObstacles, "lifts"},
    {Match::kPrefix, "LIFT", LayerRole::kObstacles, "lifts"},
    {Match::kPrefix, "AUFZUG", LayerRole::kObstacles, "lifts"},
    {Match::kPrefix, "AUFZÜGE", LayerRole::kObstacles, "lifts"},
    {Match::kPrefix, "ASCENS", LayerRole::kObstacles, "lifts"},
    {Match::kPrefix, "VOID", LayerRole::kObstacles, "voids"},
    {Match::kPrefix, "LUFTRAUM", LayerRole::kObstacles, "voids"},
    {Match::kPrefix, "VIDE", LayerRole::kObstacles, "voids"},
    {Match::kPrefix, "SHAFT", LayerRole::kObstacles, "shafts"},
    {Match::kPrefix, "SCHACHT", LayerRole::kObstacles, "shafts"},
    {Match::kPrefix, "RAILING", LayerRole::kObstacles, "railings"},
    {Match::kPrefix, "GELÄNDER", LayerRole::kObstacles, "railings"},
    {Match::kPrefix, "OBSTACLE", LayerRole::kObstacles, "obstacles"},
    {Match::kPrefix, "HINDERNIS", LayerRole::kObstacles, "obstacles"},
    {Match::kPrefix, "NOENTR", LayerRole::kObstacles, "no-entry zones"},
    {Match::kPrefix, "INTERDIT", LayerRole::kObstacles, "no-entry zones"},
    {Match::kPrefix, "SPERR", LayerRole::kObstacles, "no-entry zones"},

    {Match::kWithin, "DOOR", LayerRole::kDoors, "doors"},
    {Match::kWithin, "TUER", LayerRole::kDoors, "doors"},
    {Match::kWithin, "TÜR", LayerRole::kDoors, "doors"},
    {Match::kPrefix, "PORTE", LayerRole::kDoors, "doors"},
    {Match::kPrefix, "PUERTA", LayerRole::kDoors, "doors"},
    {Match::kPrefix, "EXIT", LayerRole::kDoors, "exits"},
    {Match::kPrefix, "SORTIE", LayerRole::kDoors, "exits"},
    {Match::kPrefix, "AUSGANG", LayerRole::kDoors, "exits"},
    {Match::kPrefix, "NOTAUSGANG", LayerRole::kDoors, "exits"},
    {Match::kPrefix, "SALIDA", LayerRole::kDoors, "exits"},

    {Match::kPrefix, "WALL", LayerRole::kWalls, "walls"},
    {Match::kWithin, "WAND", LayerRole::kWalls, "walls"},
    {Match::kWithin, "WÄNDE", LayerRole::kWalls, "walls"},
    {Match::kWithin, "WAENDE", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "MUR", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "PARED", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "PARETE", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "MAUER", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "CLOISON", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "PARTITION", LayerRole::kWalls, "walls"},
    {Match::kPrefix, "WINDOW", LayerRole::kWalls, "windows (in the walls)"},
    {Match::kPrefix, "FENSTER", LayerRole::kWalls, "windows (in the walls)"},
    {Match::kPrefix, "FENETRE", LayerRole::kWalls, "windows (in the walls)"},
    {Match::kPrefix, "FENÊTRE", LayerRole::kWalls, "windows (in the walls)"},
    {Match::kPrefix, "FINESTR", LayerRole::kWalls, "windows (in the walls)"},
    {Match::kPrefix, "VENTANA", LayerRole::kWalls, "windows (in the walls)"},

    {Match::kPrefix, "FLOOR", LayerRole::kFloor, "the floor"},
    {Match::kWord, "FLOR", LayerRole::kFloor, "the floor"},
    {Match::kPrefix, "WALKABLE", LayerRole::kFloor, "the walkable area"},
    {Match::kWithin, "BODEN", LayerRole::kFloor, "the floor"},
    {Match::kPrefix, "PLANCHER", LayerRole::kFloor, "the floor"},
    {Match::kWord, "SOL", LayerRole::kFloor, "the floor"},
    {Match::kPrefix, "SUELO", LayerRole::kFloor, "the floor"},
    {Match::kPrefix, "PISO", LayerRole::kFloor, "the floor"},
};

// Compares a single folded word, never the whole name. The stricter the match, the fewer chance
// hits: kWord keeps "SOL" from meeting "SOLAR", while kWithin lets "WAND" meet the German compound
// "INNENWAND".
bool Meets(const Rule& rule, std::string_view word) {
  switch (rule.match) {
    case Match::kWord:
      return word == rule.text;
    case Match::kPrefix:
      // A word shorter than the rule's text is no special case: substr stops at the word's end,
      // and the shorter piece then compares unequal.
      return word.substr(0, rule.text.size()) == rule.text;
    case Match::kWithin:
      return word.find(rule.text) != std::string_view::npos;
  }
  // Reached only by a value outside the three enumerators, which then meets nothing.
  return false;
}

// The name's words in upper case: split at blanks and punctuation and where a small letter meets a capital
// ("entranceGates"). "NO ENTRY" and "NO_ENTREE" also give the joined word "NOENTR..." so that a no-entry zone
// is not read as an entrance.
std::vector<std::string> Words(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  // Whether the byte just read was a small ASCII letter; only then does a capital begin a new
  // word.
  bool lowerBefore = false;
  // Closes the current word. Empty ones are dropped, so "A--WALL" gives just "A" and "WALL".
  // Folding waits until here because the split needs the letters' original case.
  auto end = [&] {
    if (!word.empty()) words.push_back(FoldedName(word));
    word.clear();
  };
  for (char c : name) {
    // The separators are all ASCII, and every byte of a longer UTF-8 character lies outside ASCII,
    // so going byte by byte cannot cut an accented letter in two.
    const bool separator = c == ' ' || c == '-' || c == '_' || c == '.' || c == '|' || c == '$' || c == ',' ||
                           c == '(' || c == ')' || c == '+' || c == '/' || c == '\\';
    if (separator) {
      end();
      lowerBefore = false;
      continue;
    }
    // A run of capitals stays together: in "WALLNew" the N follows a capital, so the name is one
    // word, "WALLNEW". A digit also clears the flag, so "door2Main" is one word too, while
    // "doorMain" is two.
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper && lowerBefore) end();
    lowerBefore = c >= 'a' && c <= 'z';
    word += c;
  }
  // The last word has no separator behind it and would be lost without this call.
  end();
  // Written as i + 1 < size() so that an empty list does not wrap below zero. The list may grow
  // inside the loop, but a joined word is neither "NO" nor begins with "ENTR", so it starts no
  // further join and the loop ends.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    // The joined word is added and the two parts stay. Its place at the end does no harm, because
    // rules are tried before words: "NO ENTRY DOOR" gives NO, ENTRY, DOOR, NOENTRY, and the
    // "NOENTR" rule stands before "DOOR", so the layer is read as obstacles.
    if (words[i] == "NO" && words[i + 1].rfind("ENTR", 0) == 0) words.push_back("NO" + words[i + 1]);
  }
  return words;
}

}  // namespace

// The switch has no default label, so a compiler that checks enum switches can point out a role
// added without a name here.
std::string_view RoleName(LayerRole role) {
  switch (role) {
    case LayerRole::kFloor:
      return "floor";
    case LayerRole::kWalls:
      return "walls";
    case LayerRole::kObstacles:
      return "obstacles";
    case LayerRole::kDoors:
      return "doors";
    case LayerRole::kIgnored:
      return "ignored";
  }
  // Only for a value outside the enumerators, so that the caller still gets a printable text.
  return "?";
}

// Folds the name twice for two purposes: whole for the fixed names, and word by word for the
// table. The result is empty when no rule meets any word.
std::optional<RoleSuggestion> SuggestRole(std::string_view layerName) {
  const std::string folded = FoldedName(layerName);
  // These three names must match in full, hyphen included, and are settled before the table, so
  // reordering or changing the rules cannot alter their roles.
  if (folded == "JPS-WALKABLEAREA") return RoleSuggestion{LayerRole::kFloor, "the walkable area"};
  if (folded == "JPS-OBSTACLES") return RoleSuggestion{LayerRole::kObstacles, "obstacles"};
  if (folded == "JPS-EXITS") return RoleSuggestion{LayerRole::kDoors, "exits"};
  // Takes the name as given, not `folded`: upper-casing would already have erased the changes of
  // case that Words splits at.
  const std::vector<std::string> words = Words(layerName);
  // Rules form the outer loop and words the inner one; swapping them would let the first word win.
  // "Door-Dimensions" gives DOOR and DIMENSIONS, and the "DIM" rule comes long before "DOOR", so
  // the layer is ignored rather than read as doors. A new rule therefore has to be placed with the
  // rules after it in mind.
  for (const Rule& rule : kRules) {
    for (const std::string& word : words) {
      if (Meets(rule, word)) return RoleSuggestion{rule.role, rule.why};
    }
  }
  // An empty name, or one made only of separators, also ends here, as it yields no words.
  return std::nullopt;
}

}  // namespace egressa::cad
