/*
 * Keeps the options for turning one drawing into a floor, takes import results for them, and
 * derives the preview, the text and the saved files from the last result taken. A setter that
 * changes something advances m_generation; the caller then runs an import and hands its result to
 * Accept() with the generation it was made for. State() compares that number with the current one,
 * and Text(), CanSave() and Save() all go by State(), so a floor made with older options cannot be
 * saved. The layer lists in m_options and the layers found by the import are matched by SameName()
 * throughout.
 */
#include "editing/DrawingImportPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <utility>

#include "cad/DrawingFile.h"
#include "cad/DxfReader.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"

namespace egressa::cad {

namespace {

// Compares the UpperName() forms, so two spellings that share one are the same layer for the
// lists, the sorting and the matching in Accept().
bool SameName(const std::string& a, const std::string& b) { return UpperName(a) == UpperName(b); }

// Erases every matching name, not just the first, and does nothing when there is none.
void Remove(std::vector<std::string>& names, const std::string& layer) {
  names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, layer); }),
              names.end());
}

bool Holds(const std::vector<std::string>& names, const std::string& layer) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, layer); });
}

// Cuts spaces and tabs only: "  10 " becomes "10". Blank text returns early, because substr()
// would throw on the npos start.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "597.071 m2, 30 x 20 m (300 x 200 world units), 6 holes"
std::string Summary(const ImportReport& r, double unitsPerMetre) {
  // These are world units and need dividing for metres, while the area comes in square metres
  // already: at 10 units per metre, 300 x 200 is 30 x 20 m.
  const double width = r.worldMax[0] - r.worldMin[0], depth = r.worldMax[1] - r.worldMin[1];
  return "The floor: " + text::MessageNumber(r.areaSquareMetres) + " m2, " +
         text::MessageNumber(width / unitsPerMetre) + " x " + text::MessageNumber(depth / unitsPerMetre) + " m (" +
         text::MessageNumber(width) + " x " + text::MessageNumber(depth) + " world units), " +
         std::to_string(r.pieces) + (r.pieces == 1 ? " piece, " : " pieces, ") + std::to_string(r.holes) +
         (r.holes == 1 ? " hole." : " holes.");
}

}  // namespace

// The bytes are moved into a shared constant string, so whoever copies the pointer from Bytes()
// can go on reading them after the page is gone.
DrawingImportPage::DrawingImportPage(std::string path, std::string bytes)
    : m_path(std::move(path)), m_bytes(std::make_shared<const std::string>(std::move(bytes))) {
  m_options.note = ImportNote(m_path);
  m_options.unitAdvice = "choose its unit under Unit";
  m_options.joinAdvice = "join ends up to {mm} mm apart (Join ends within)";
  m_options.likelyUnitAdvice = "{words}";
  m_options.doorWidthAdvice = "raise Door width";
  // Accept() takes the preview's triangles from the result's fill, and Save() takes the plan
  // file's walls and obstacles from it.
  m_options.fill = true;
}

// `page` is set only on success; after a failed read it still holds what it held before.
Failure DrawingImportPage::Open(FileSystem& fileSystem, const std::string& path,
                                std::unique_ptr<DrawingImportPage>* page) {
  std::string bytes;
  if (Failure failed = ReadDrawingFile(fileSystem, path, &bytes)) return failed;
  *page = std::make_unique<DrawingImportPage>(path, std::move(bytes));
  return Failure{};
}

// ---- the options ----

LayerUse DrawingImportPage::Use(const std::string& layer) const {
  // Floor is looked up first, so a name in both lists counts as floor. A wall or door layer in
  // neither list gives kNone.
  if (Holds(m_options.floorLayers, layer)) return LayerUse::kFloor;
  if (Holds(m_options.obstacleLayers, layer)) return LayerUse::kObstacle;
  return LayerUse::kNone;
}

bool DrawingImportPage::SetUse(const std::string& layer, LayerUse use) {
  // Choosing the same use again must not advance the generation, or a good result would be thrown
  // away for nothing.
  if (Use(layer) == use) return false;
  Remove(m_options.floorLayers, layer);
  Remove(m_options.obstacleLayers, layer);
  if (use != LayerUse::kNone) {
    // In the drawing's order, so the options (and the report) list layers as the page does.
    std::vector<std::string>& names = use == LayerUse::kFloor ? m_options.floorLayers : m_options.obstacleLayers;
    names.push_back(layer);
    // The rank is the place in m_layers, and a name not found there ranks last. With layers A, B,
    // C and floor layers A, C, adding B gives A, C, B with ranks 0, 2, 1, sorted to A, B, C.
    std::stable_sort(names.begin(), names.end(), [this](const std::string& a, const std::string& b) {
      auto rank = [this](const std::string& n) {
        return std::find_if(m_layers.begin(), m_layers.end(), [&](const std::string& l) { return SameName(l, n); }) -
               m_layers.begin();
      };
      return rank(a) < rank(b);
    });
  }
  Changed();
  return true;
}

LayerRole DrawingImportPage::Role(const std::string& layer) const {
  for (const auto& [names, role] :
       {std::pair{&m_options.floorLayers, LayerRole::kFloor}, std::pair{&m_options.wallLayers, LayerRole::kWalls},
        std::pair{&m_options.obstacleLayers, LayerRole::kObstacles},
        std::pair{&m_options.doorLayers, LayerRole::kDoors}}) {
    // The order of the pairs decides for a name in more than one list: floor, walls, obstacles,
    // then doors.
    if (Holds(*names, layer)) return role;
  }
  const bool anyGiven = !m_options.floorLayers.empty() || !m_options.wallLayers.empty() ||
                        !m_options.obstacleLayers.empty() || !m_options.doorLayers.empty();
  if (anyGiven) {
    // Once any role is given, the names no longer suggest one. With only a door layer given, an
    // unlisted layer is floor; as soon as a floor or wall layer is given too, it is ignored.
    return m_options.floorLayers.empty() && m_options.wallLayers.empty() ? LayerRole::kFloor : LayerRole::kIgnored;
  }
  // With no role given, the last import's finding holds; before the first result there are no
  // facts and the layer shows as ignored.
  for (const PageLayer& l : m_layerFacts) {
    if (SameName(l.name, layer)) return l.role;
  }
  return LayerRole::kIgnored;
}

bool DrawingImportPage::SetRole(const std::string& layer, LayerRole role) {
  // The same role counts as no change only when some role is given already. Otherwise Role()
  // merely repeats the import's finding, and choosing it makes it an explicit choice.
  if (Role(layer) == role && (!m_options.floorLayers.empty() || !m_options.wallLayers.empty() ||
                              !m_options.obstacleLayers.empty() || !m_options.doorLayers.empty())) {
    return false;
  }
  // The first role given: every layer keeps the role the last import showed.
  if (m_options.floorLayers.empty() && m_options.wallLayers.empty() && m_options.obstacleLayers.empty() &&
      m_options.doorLayers.empty()) {
    for (const PageLayer& l : m_layerFacts) {
      // A layer on which nothing was read gets no place in the lists, whatever role the import
      // showed for it.
      if (l.entities == 0) continue;
      switch (l.role) {
        case LayerRole::kFloor:
          m_options.floorLayers.push_back(l.name);
          break;
        case LayerRole::kWalls:
          m_options.wallLayers.push_back(l.name);
          break;
        case LayerRole::kObstacles:
          m_options.obstacleLayers.push_back(l.name);
          break;
        case LayerRole::kDoors:
          m_options.doorLayers.push_back(l.name);
          break;
        case LayerRole::kIgnored:
          break;
      }
    }
  }
  // Taking the name out of all four lists first, including one just filled above, keeps a layer to
  // one role.
  for (auto* names :
       {&m_options.floorLayers, &m_options.wallLayers, &m_options.obstacleLayers, &m_options.doorLayers}) {
    Remove(*names, layer);
  }
  // kIgnored has no list and gives null: the layer is then only taken out of the others.
  std::vector<std::string>* names = role == LayerRole::kFloor       ? &m_options.floorLayers
                                    : role == LayerRole::kWalls     ? &m_options.wallLayers
                                    : role == LayerRole::kObstacles ? &m_options.obstacleLayers
                                    : role == LayerRole::kDoors     ? &m_options.doorLayers
                                                                    : nullptr;
  if (names != nullptr) {
    names->push_back(layer);
    // The drawing's order again, as in SetUse(); names that m_layers lacks go last.
    std::stable_sort(names->begin(), names->end(), [this](const std::string& a, const std::string& b) {
      auto rank = [this](const std::string& n) {
        return std::find_if(m_layers.begin(), m_layers.end(), [&](const std::string& l) { return SameName(l, n); }) -
               m_layers.begin();
      };
      return rank(a) < rank(b);
    });
  }
  Changed();
  return true;
}

bool DrawingImportPage::SetUnit(const std::string& unit) {
  // Empty text skips the name check because it stands for the drawing's own unit. A refused name
  // leaves the unit and the generation alone.
  if (!unit.empty() && !UnitNamed(unit)) return false;
  if (unit == m_options.unit) return false;
  m_options.unit = unit;
  Changed();
  return true;
}

bool DrawingImportPage::SetUnitsPerMetre(const std::string& typed) {
  const std::string text = Trimmed(typed);
  const std::optional<double> value = PositiveNumber(text);
  if (!value) {
    const std::string error = "World units per metre: \"" + text + "\" is not a number above 0 (the default, " +
                              text::MessageNumber(kDefaultUnitsPerMetre) + ", makes an exit bar of 10 units 1 m wide).";
    // The same refused text typed again gives the same message, so the generation advances only
    // when the message is new.
    if (error == m_typedError) return false;
    m_typedError = error;
    Changed();
    return false;
  }
  // A refusal has advanced the generation, so the old number typed again must count as a change:
  // after 10, "abc" and 10 again, this returns true although the value never moved.
  const bool wasRefused = !m_typedError.empty();
  m_typedError.clear();
  if (*value == m_options.unitsPerMetre && !wasRefused) return false;
  m_options.unitsPerMetre = *value;
  Changed();
  return true;
}

namespace {

// A length in millimetres as typed into `field`: the value taken (true and `*target` set), or why not in
// `*refused`; false too when nothing changed.
bool TypedMillimetres(const std::string& typed, const char* field, double fallback, double* target,
                      std::string* refused, bool* changed) {
  // Works like SetUnitsPerMetre(), but cannot reach the generation and reports through `changed`
  // whether the caller must advance it. `fallback` only goes into the message; on a refusal
  // `*target` keeps its last number.
  const std::string text = Trimmed(typed);
  const std::optional<double> value = PositiveNumber(text);
  *changed = false;
  if (!value) {
    // A new message is a change even though no value is taken, so this path can return false with
    // `*changed` true.
    const std::string error = std::string(field) + ": \"" + text +
                              "\" is not a number of millimetres above 0 (the default is " +
                              text::MessageNumber(fallback) + ").";
    *changed = error != *refused;
    *refused = error;
    return false;
  }
  const bool wasRefused = !refused->empty();
  refused->clear();
  if (*value == *target && !wasRefused) return false;
  *target = *value;
  *changed = true;
  return true;
}

}  // namespace

bool DrawingImportPage::SetJoinTolerance(const std::string& typed) {
  bool changed = false;
  const bool taken = TypedMillimetres(typed, "Join ends within", kDefaultJoinMillimetres, &m_options.joinMillimetres,
                                      &m_joinError, &changed);
  // `changed` decides here, not `taken`: a first refusal gives taken false and changed true, and
  // still has to start a new generation.
  if (changed) Changed();
  return taken;
}

bool DrawingImportPage::SetWallThickness(const std::string& typed) {
  bool changed = false;
  const bool taken = TypedMillimetres(typed, "Wall thickness", kDefaultWallThicknessMillimetres,
                                      &m_options.wallThicknessMillimetres, &m_wallError, &changed);
  if (changed) Changed();
  return taken;
}

bool DrawingImportPage::SetDoorWidth(const std::string& typed) {
  bool changed = false;
  const bool taken = TypedMillimetres(typed, "Door width", kDefaultDoorWidthMillimetres,
                                      &m_options.doorWidthMillimetres, &m_doorError, &changed);
  if (changed) Changed();
  return taken;
}

// Only stores the choices. Accept() applies them with the next result it takes once the layers are
// known, and the generation advances then.
void DrawingImportPage::UseRemembered(ImportOptions choices) { m_remembered = std::move(choices); }

bool DrawingImportPage::SetCentre(bool centre) {
  if (centre == m_options.centre) return false;
  m_options.centre = centre;
  Changed();
  return true;
}

// ---- the imports ----

ImportResult DrawingImportPage::Import() const { return ImportDrawing(*m_bytes, m_options); }

// Takes a result in steps: the drawing's layers and unit once, then, for the current generation
// only, the result, the layer facts, any remembered choices and the preview. A late result returns
// false, but may already have supplied the layers.
bool DrawingImportPage::Accept(std::uint64_t generation, ImportResult result) {
  // The layers and the drawing's unit do not depend on the options: the first result to arrive gives them.
  if (!m_firstTaken && (!result.layers.empty() || result.ok)) {
    m_layers = result.layers;
    m_drawingUnit = result.drawingUnit;
    m_firstTaken = true;
  }
  if (generation != m_generation) return false;
  if (!m_firstTaken) {
    // A drawing that cannot be read at all has no layers either.
    m_drawingUnit = result.drawingUnit;
    m_firstTaken = true;
  }
  // `result` is moved from here on, so everything below reads m_result.
  m_result = std::move(result);
  m_resultGeneration = generation;
  // What each layer holds and the role it had, as this import found them.
  if (!m_result.layers.empty()) {
    // Built aside and swapped in at the end; a result without layers skips this and leaves the
    // earlier facts standing.
    std::vector<PageLayer> facts;
    for (const std::string& name : m_result.layers) {
      PageLayer layer;
      layer.name = name;
      for (const auto& [key, count] : m_result.report.read) {
        if (!SameName(key.first, name)) continue;
        layer.kinds += (layer.kinds.empty() ? "" : ", ") + key.second + " " + std::to_string(count);
        layer.entities += count;
      }
      for (const auto& [roleLayer, roleName] : m_result.report.roles) {
        if (!SameName(roleLayer, name)) continue;
        for (LayerRole r :
             {LayerRole::kFloor, LayerRole::kWalls, LayerRole::kObstacles, LayerRole::kDoors, LayerRole::kIgnored}) {
          // The report holds the role as text, so it is matched against each RoleName(); a text
          // that fits none leaves kIgnored.
          if (RoleName(r) == roleName) layer.role = r;
        }
      }
      for (const auto& [hiddenLayer, why, count] : m_result.report.hidden) {
        if (!SameName(hiddenLayer, name)) continue;
        layer.hidden = why;
        // Used only when nothing was read on the layer. `entities` stays 0 in that case, which
        // keeps SetRole() from listing the layer.
        if (layer.kinds.empty()) layer.kinds = "not read: " + std::to_string(count) + " entities";
      }
      facts.push_back(std::move(layer));
    }
    m_layerFacts = std::move(facts);
  }
  m_warnings = m_result.warnings;
  if (m_remembered && !m_layers.empty()) {
    // The remembered choices, for the layers the drawing still has.
    ImportOptions remembered = std::move(*m_remembered);
    // Emptied so that the choices are applied once; otherwise each later result would undo what
    // has been chosen on the page since.
    m_remembered.reset();
    auto kept = [this](const std::vector<std::string>& names) {
      std::vector<std::string> out;
      for (const std::string& n : names) {
        // Drops layers the drawing no longer has, and a second spelling of a layer already kept.
        if (Holds(m_layers, n) && !Holds(out, n)) out.push_back(n);
      }
      return out;
    };
    // Copied field by field, because the note, the advice texts and `fill` set in the constructor
    // must stay as they are.
    m_options.floorLayers = kept(remembered.floorLayers);
    m_options.wallLayers = kept(remembered.wallLayers);
    m_options.doorLayers = kept(remembered.doorLayers);
    m_options.obstacleLayers = kept(remembered.obstacleLayers);
    m_options.unit = remembered.unit;
    m_options.unitsPerMetre = remembered.unitsPerMetre;
    m_options.joinMillimetres = remembered.joinMillimetres;
    m_options.wallThicknessMillimetres = remembered.wallThicknessMillimetres;
    m_options.doorWidthMillimetres = remembered.doorWidthMillimetres;
    m_options.centre = remembered.centre;
    // The result just taken was made with the options before these, so State() goes back to
    // kImporting and another import is needed. The preview below still shows this result
    // meanwhile.
    Changed();
  }
  m_fill = m_result.ok ? m_result.fill : ImportResult::Fill{};
  m_labels = m_result.ok ? m_result.labels : std::vector<PlanLabel>{};
  if (m_result.ok) {
    m_outline.clear();
    m_extent = 0.0f;
    // The bounds start at the first point instead of at 0, so a floor from x 100 to 400 gets left
    // 100 and is not stretched to the origin.
    bool first = true;
    for (const AreaPolygon& polygon : m_result.polygons) {
      auto ring = [&](const std::vector<PlanPoint>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
          const PlanPoint& a = points[i];
          // The modulo closes the ring: with 4 points the last edge runs from point 3 back to
          // point 0.
          const PlanPoint& b = points[(i + 1) % points.size()];
          // The plan's y becomes the third coordinate, and the second stays 0.
          m_outline.push_back({{static_cast<float>(a.x), 0.0f, static_cast<float>(a.y)},
                               {static_cast<float>(b.x), 0.0f, static_cast<float>(b.y)}});
          // The largest distance from 0 along either axis, not the floor's size: x from 100 to 400
          // and y from 0 to 200 give 400.
          m_extent = std::max({m_extent, std::fabs(static_cast<float>(a.x)), std::fabs(static_cast<float>(a.y))});
          if (first) {
            m_bounds = WorldRect{a.x, a.x, a.y, a.y};
            first = false;
          }
          m_bounds.left = std::min(m_bounds.left, a.x);
          m_bounds.right = std::max(m_bounds.right, a.x);
          m_bounds.top = std::min(m_bounds.top, a.y);
          m_bounds.bottom = std::max(m_bounds.bottom, a.y);
        }
      };
      ring(polygon.outer);
      for (const std::vector<PlanPoint>& hole : polygon.holes) ring(hole);
    }
  } else {
    m_outline.clear();
    m_extent = 0.0f;
    m_bounds = WorldRect{};
  }
  return true;
}

PageState DrawingImportPage::State() const {
  // A refused text outranks everything else, so a floor cannot be saved while one stands, even
  // though the options still hold the last good number.
  if (!m_typedError.empty() || !m_joinError.empty() || !m_wallError.empty() || !m_doorError.empty()) {
    return PageState::kBadOption;
  }
  // m_resultGeneration starts at 0 and m_generation at 1, so a new page counts as importing until
  // a result is taken.
  if (m_resultGeneration != m_generation) return PageState::kImporting;
  return m_result.ok ? PageState::kFloor : PageState::kNoFloor;
}

// ---- what the page shows ----

WorldRect DrawingImportPage::PreviewFrame() const {
  if (m_outline.empty()) return WorldRect{-1, 1, -1, 1};
  // 5 % of the longer side, but at least 1 unit: 300 x 200 gets a margin of 15, and 10 x 10 gets 1
  // instead of 0.5.
  const double margin = std::max(1.0, 0.05 * std::max(m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top));
  return WorldRect{m_bounds.left - margin, m_bounds.right + margin, m_bounds.top - margin, m_bounds.bottom + margin};
}

std::string DrawingImportPage::Text() const {
  switch (State()) {
    case PageState::kBadOption:
      // With several texts refused, one message shows at a time; the next appears once the one
      // before it is mended.
      return !m_typedError.empty()  ? m_typedError
             : !m_joinError.empty() ? m_joinError
             : !m_wallError.empty() ? m_wallError
                                    : m_doorError;
    case PageState::kImporting:
      return m_firstTaken ? "Importing the drawing with these options..." : "Reading the drawing...";
    case PageState::kNoFloor: {
      std::string error = m_result.error;
      // The cast to unsigned char is needed because toupper() is undefined for negative values,
      // which a plain char can hold for bytes above 127.
      if (!error.empty()) error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
      return "No floor with these options. " + error + ".";
    }
    case PageState::kFloor:
      break;
  }
  std::string warnings;
  for (const std::string& w : m_result.warnings) {
    std::string line = w;
    if (!line.empty()) line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    warnings += "Note: " + line + ".\n";
  }
  // In the kFloor state the result belongs to the current generation, so unitsPerMetre is still
  // the number the floor was made with.
  return Summary(m_result.report, m_options.unitsPerMetre) + "\n" + warnings + ReportText(m_result.report);
}

// ---- saving ----

std::string DrawingImportPage::DefaultSavePath() const {
  const std::string name = paths::FileName(m_path);
  // Cuts off as many characters as the extension has: "hall.dxf" has 8, ".dxf" has 4, which leaves
  // "hall".
  const std::string stem = name.substr(0, name.size() - paths::Extension(name).size());
  return paths::ResolveAgainst(paths::Parent(m_path), stem + ".xsi");
}

Failure DrawingImportPage::Save(FileSystem& fileSystem, const std::string& path, std::string* written) const {
  std::string target = path;
  // Done before the checks, so that they and the messages use the path really written. Another
  // extension is kept as typed.
  if (paths::Extension(target).empty()) target += ".xsi";
  // Passing this also means that m_result fits m_options, which the plan facts below rely on when
  // they take the scale from the options.
  if (!CanSave()) {
    return Failure{"write", target, make_error_code(FailureCode::kUnusable),
                   State() == PageState::kImporting ? "the import with these options has not ended yet"
                                                    : "these options make no floor (" + Text() + ")"};
  }
  if (NamesSameFile(fileSystem, target, m_path)) {
    return Failure{"write", target, make_error_code(FailureCode::kSameFile),
                   "it is the drawing itself: choose another name for the floor file"};
  }
  // The floor goes first: if it fails, no plan file is written and `written` stays untouched.
  if (Failure failed = WriteOutputFile(fileSystem, target, m_result.floor, OutputOptions{})) return failed;
  // The plan file beside it (the scale and the room names); without it the floor works all the same, so a plan
  // file that cannot be written (or would be the drawing) is left unwritten.
  if (!NamesSameFile(fileSystem, PlanFilePath(target), m_path)) {
    PlanFacts facts;
    facts.unitsPerMetre = m_options.unitsPerMetre;
    facts.labels = m_result.labels;
    facts.walls = m_result.fill.walls;
    facts.obstacles = m_result.fill.obstacles;
    facts.openings = m_result.report.openings;
    WritePlanFileBeside(fileSystem, target, facts);
  }
  *written = target;
  return Failure{};
}

}  // namespace egressa::cad
