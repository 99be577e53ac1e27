// The import page: what the dialog's page for making a floor file from a DXF drawing shows and does, without a
// window.
//
// The page opens on a drawing read once through the file-system seam (cad/DrawingFile.h: at most 512 MiB). It
// keeps the options being chosen (ImportOptions: floor and obstacle layers, unit, world units per metre, centring,
// the join tolerance) and the result of the last import taken:
//  - Every change of the options starts a new generation. An import for the options as they are (Import(), or
//    ImportRunner on a thread of its own) is taken with Accept(generation, result), which drops a result made for
//    an older generation, so a slow import never overwrites the result of newer options.
//  - Layers: the drawing's, as the first result finds them (an import finds them even when it fails). A layer
//    is used for the floor, for obstacles or not chosen; choosing it for one takes it from the other. With no
//    floor layer chosen, every layer that is not an obstacle layer is floor (the import's own rule).
//  - The unit: the drawing's own ($INSUNITS) unless one is chosen; a drawing that gives none must be given one.
//    The world units per metre as typed (default 10, so an exit bar of 10 units is 1 m wide): text that is not a
//    number above 0 is refused with the reason, and the last good number stays in the options; the same for the
//    join tolerance in millimetres (default 5), which the message about an open outline names.
//  - The preview: the area's outlines in world units (holes included) for the floor view, with a frame to fit,
//    and a text: while the import is under way, that it is; once it succeeded, the floor's size and the report;
//    when it failed, what to mend (the import's error names the layer, the entity and the place).
//  - Saving: the floor file is offered beside the drawing under its name with ".xsi" ("hall.dxf": "hall.xsi").
//    Save() writes the floor of the result taken, while it is for the options as they are, through the seam in
//    one step (an existing file keeps its bytes until the new ones are complete); the drawing itself is refused.
//
// Contract: no windows, no exceptions; failures are values naming the step, the file and the reason. Not safe
// to share between threads: the window calls it on its own thread and hands the runner's results over.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/CadImport.h"
#include "cad/LayerRoles.h"
#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa::cad {

enum class LayerUse { kNone, kFloor, kObstacle };

// A layer as the page lists it: its name, what was read on it, the role it has in the last import, and whether it
// is shown in the drawing.
struct PageLayer {
  std::string name;
  std::string kinds;  // "LINE 170, ARC 9"; empty when nothing was read on it
  std::size_t entities = 0;
  LayerRole role = LayerRole::kIgnored;  // in the last import (as chosen, or as its name suggests)
  std::string hidden;                    // "off", "frozen", "never plotted", or empty when shown
};

enum class PageState {
  kImporting,  // no result for the options as they are yet
  kFloor,      // the options make a floor: it can be saved
  kNoFloor,    // the import failed: the text says what to mend
  kBadOption,  // a typed option is not valid: the text says which and why
};

class DrawingImportPage {
 public:
  // A page on the drawing `path` whose bytes are `bytes`.
  DrawingImportPage(std::string path, std::string bytes);

  // Reads the drawing at `path` (absolute, or below the file system's root) and opens a page on it.
  static Failure Open(FileSystem& fileSystem, const std::string& path, std::unique_ptr<DrawingImportPage>* page);

  const std::string& DrawingPath() const { return m_path; }
  const std::shared_ptr<const std::string>& Bytes() const { return m_bytes; }

  // ---- the options ----
  const ImportOptions& Options() const { return m_options; }
  std::uint64_t Generation() const { return m_generation; }
  LayerUse Use(const std::string& layer) const;
  // False when nothing changed.
  bool SetUse(const std::string& layer, LayerUse use);
  // Gives `layer` a role of its own. While no layer has a role given, each has the one its name suggests (the
  // import's default); the first role given keeps every other layer's role as the last import showed it.
  bool SetRole(const std::string& layer, LayerRole role);
  // The role the page gives `layer` now: as given, else as the last import showed it.
  LayerRole Role(const std::string& layer) const;
  // The single-line walls' thickness and the widest opening bridged, in millimetres as typed; as
  // SetJoinTolerance.
  bool SetWallThickness(const std::string& typed);
  bool SetDoorWidth(const std::string& typed);
  // `unit`: a KnownUnits() name, or "" for the drawing's own; false for an unknown name or no change.
  bool SetUnit(const std::string& unit);
  // The world units per metre as typed (blanks around it ignored); false when the text is no number above 0
  // (Text() then says so, and the last number stays) or nothing changed.
  bool SetUnitsPerMetre(const std::string& typed);
  // The join tolerance in millimetres as typed, as SetUnitsPerMetre.
  bool SetJoinTolerance(const std::string& typed);
  bool SetCentre(bool centre);
  // Choices remembered for this drawing (DrawingChoices.h): taken once the first result has found the layers
  // (the layers the drawing no longer has are dropped), which starts a new generation.
  void UseRemembered(ImportOptions choices);

  // ---- the imports ----
  // Imports the drawing with the options as they are, on the calling thread.
  ImportResult Import() const;
  // Takes `result` when it was made for the current generation; true when taken.
  bool Accept(std::uint64_t generation, ImportResult result);
  PageState State() const;

  // ---- what the page shows ----
  const std::vector<std::string>& Layers() const { return m_layers; }
  // Every layer with what was read on it and its role, in the drawing's order (as the last result found them).
  const std::vector<PageLayer>& LayerFacts() const { return m_layerFacts; }
  // The last floor's fill (floor, walls, obstacles as triangles in world units) and its room names.
  const ImportResult::Fill& PreviewFill() const { return m_fill; }
  const std::vector<PlanLabel>& PreviewLabels() const { return m_labels; }
  // What may make the last floor not the one meant, in the page's words.
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // The drawing's own unit ("mm"), empty when it gives none (or before the first result).
  const std::string& DrawingUnit() const { return m_drawingUnit; }
  bool FirstResultTaken() const { return m_firstTaken; }
  // The outlines of the last floor made (kept while a newer import is under way; none after a failure).
  const std::vector<FloorEdge>& PreviewOutline() const { return m_outline; }
  float PreviewExtent() const { return m_extent; }
  WorldRect PreviewFrame() const;
  std::string Text() const;

  // ---- saving ----
  bool CanSave() const { return State() == PageState::kFloor; }
  // Beside the drawing, its name with ".xsi".
  std::string DefaultSavePath() const;
  // Writes the floor to `path` (".xsi" added when it has no extension); on success `written` is the path used.
  Failure Save(FileSystem& fileSystem, const std::string& path, std::string* written) const;

 private:
  void Changed() { ++m_generation; }

  std::string m_path;
  std::shared_ptr<const std::string> m_bytes;
  ImportOptions m_options;
  std::string m_typedError;  // why the world units per metre as typed are refused
  std::string m_joinError;   // why the join tolerance as typed is refused
  std::string m_wallError;   // why the wall thickness as typed is refused
  std::string m_doorError;   // why the door width as typed is refused
  std::uint64_t m_generation = 1;
  std::uint64_t m_resultGeneration = 0;  // the generation of m_result; 0: none taken
  ImportResult m_result;
  bool m_firstTaken = false;
  std::vector<std::string> m_layers;
  std::string m_drawingUnit;
  std::optional<ImportOptions> m_remembered;  // until the layers are known
  std::vector<PageLayer> m_layerFacts;
  ImportResult::Fill m_fill;
  std::vector<PlanLabel> m_labels;
  std::vector<std::string> m_warnings;
  std::vector<FloorEdge> m_outline;
  float m_extent = 0.0f;
  WorldRect m_bounds;
};

}  // namespace egressa::cad
