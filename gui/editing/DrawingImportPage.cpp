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

bool SameName(const std::string& a, const std::string& b) { return UpperName(a) == UpperName(b); }

void Remove(std::vector<std::string>& names, const std::string& layer) {
  names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, layer); }),
              names.end());
}

bool Holds(const std::vector<std::string>& names, const std::string& layer) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, layer); });
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "597.071 m2, 30 x 20 m (300 x 200 world units), 6 holes"
std::string Summary(const ImportReport& r, double unitsPerMetre) {
  const double width = r.worldMax[0] - r.worldMin[0], depth = r.worldMax[1] - r.worldMin[1];
  return "The floor: " + text::MessageNumber(r.areaSquareMetres) + " m2, " +
         text::MessageNumber(width / unitsPerMetre) + " x " + text::MessageNumber(depth / unitsPerMetre) + " m (" +
         text::MessageNumber(width) + " x " + text::MessageNumber(depth) + " world units), " +
         std::to_string(r.pieces) + (r.pieces == 1 ? " piece, " : " pieces, ") + std::to_string(r.holes) +
         (r.holes == 1 ? " hole." : " holes.");
}

}  // namespace

DrawingImportPage::DrawingImportPage(std::string path, std::string bytes)
    : m_path(std::move(path)), m_bytes(std::make_shared<const std::string>(std::move(bytes))) {
  m_options.note = ImportNote(m_path);
  m_options.unitAdvice = "choose its unit under Unit";
  m_options.joinAdvice = "join ends up to {mm} mm apart (Join ends within)";
  m_options.likelyUnitAdvice = "{words}";
}

std::optional<Failure> DrawingImportPage::Open(FileSystem& fileSystem, const std::string& path,
                                               std::unique_ptr<DrawingImportPage>* page) {
  std::string bytes;
  if (std::optional<Failure> failed = ReadDrawingFile(fileSystem, path, &bytes)) return failed;
  *page = std::make_unique<DrawingImportPage>(path, std::move(bytes));
  return std::nullopt;
}

// ---- the options ----

LayerUse DrawingImportPage::Use(const std::string& layer) const {
  if (Holds(m_options.floorLayers, layer)) return LayerUse::kFloor;
  if (Holds(m_options.obstacleLayers, layer)) return LayerUse::kObstacle;
  return LayerUse::kNone;
}

bool DrawingImportPage::SetUse(const std::string& layer, LayerUse use) {
  if (Use(layer) == use) return false;
  Remove(m_options.floorLayers, layer);
  Remove(m_options.obstacleLayers, layer);
  if (use != LayerUse::kNone) {
    // In the drawing's order, so the options (and the report) list layers as the page does.
    std::vector<std::string>& names = use == LayerUse::kFloor ? m_options.floorLayers : m_options.obstacleLayers;
    names.push_back(layer);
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

bool DrawingImportPage::SetUnit(const std::string& unit) {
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
    if (error == m_typedError) return false;
    m_typedError = error;
    Changed();
    return false;
  }
  const bool wasRefused = !m_typedError.empty();
  m_typedError.clear();
  if (*value == m_options.unitsPerMetre && !wasRefused) return false;
  m_options.unitsPerMetre = *value;
  Changed();
  return true;
}

bool DrawingImportPage::SetJoinTolerance(const std::string& typed) {
  const std::string text = Trimmed(typed);
  const std::optional<double> value = PositiveNumber(text);
  if (!value) {
    const std::string error = "Join ends within: \"" + text +
                              "\" is not a number of millimetres above 0 (the default is " +
                              text::MessageNumber(kDefaultJoinMillimetres) + ").";
    if (error == m_joinError) return false;
    m_joinError = error;
    Changed();
    return false;
  }
  const bool wasRefused = !m_joinError.empty();
  m_joinError.clear();
  if (*value == m_options.joinMillimetres && !wasRefused) return false;
  m_options.joinMillimetres = *value;
  Changed();
  return true;
}

bool DrawingImportPage::SetCentre(bool centre) {
  if (centre == m_options.centre) return false;
  m_options.centre = centre;
  Changed();
  return true;
}

// ---- the imports ----

ImportResult DrawingImportPage::Import() const { return ImportDrawing(*m_bytes, m_options); }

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
  m_result = std::move(result);
  m_resultGeneration = generation;
  if (m_result.ok) {
    m_outline.clear();
    m_extent = 0.0f;
    bool first = true;
    for (const AreaPolygon& polygon : m_result.polygons) {
      auto ring = [&](const std::vector<PlanPoint>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
          const PlanPoint& a = points[i];
          const PlanPoint& b = points[(i + 1) % points.size()];
          m_outline.push_back({{static_cast<float>(a.x), 0.0f, static_cast<float>(a.y)},
                               {static_cast<float>(b.x), 0.0f, static_cast<float>(b.y)}});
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
  if (!m_typedError.empty() || !m_joinError.empty()) return PageState::kBadOption;
  if (m_resultGeneration != m_generation) return PageState::kImporting;
  return m_result.ok ? PageState::kFloor : PageState::kNoFloor;
}

// ---- what the page shows ----

WorldRect DrawingImportPage::PreviewFrame() const {
  if (m_outline.empty()) return WorldRect{-1, 1, -1, 1};
  const double margin = std::max(1.0, 0.05 * std::max(m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top));
  return WorldRect{m_bounds.left - margin, m_bounds.right + margin, m_bounds.top - margin, m_bounds.bottom + margin};
}

std::string DrawingImportPage::Text() const {
  switch (State()) {
    case PageState::kBadOption:
      return m_typedError.empty() ? m_joinError : m_typedError;
    case PageState::kImporting:
      return m_firstTaken ? "Importing the drawing with these options..." : "Reading the drawing...";
    case PageState::kNoFloor: {
      std::string error = m_result.error;
      if (!error.empty()) error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
      return "No floor with these options. " + error + ".";
    }
    case PageState::kFloor:
      break;
  }
  return Summary(m_result.report, m_options.unitsPerMetre) + "\n" + ReportText(m_result.report);
}

// ---- saving ----

std::string DrawingImportPage::DefaultSavePath() const {
  const std::string name = paths::FileName(m_path);
  const std::string stem = name.substr(0, name.size() - paths::Extension(name).size());
  return paths::ResolveAgainst(paths::Parent(m_path), stem + ".xsi");
}

std::optional<Failure> DrawingImportPage::Save(FileSystem& fileSystem, const std::string& path,
                                               std::string* written) const {
  std::string target = path;
  if (paths::Extension(target).empty()) target += ".xsi";
  if (!CanSave()) {
    return Failure{"write", target,
                   State() == PageState::kImporting ? "the import with these options has not ended yet"
                                                    : "these options make no floor (" + Text() + ")"};
  }
  if (NamesSameFile(fileSystem, target, m_path)) {
    return Failure{"write", target, "it is the drawing itself: choose another name for the floor file"};
  }
  const char* step = nullptr;
  if (std::error_code error = WriteOutputFile(fileSystem, target, m_result.floor, OutputOptions{}, &step)) {
    return Failure{step, target, error.message()};
  }
  *written = target;
  return std::nullopt;
}

}  // namespace egressa::cad
