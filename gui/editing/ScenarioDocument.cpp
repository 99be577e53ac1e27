// The scenario document: floor choice, selecting and editing with named steps and messages,
// files, recent files, the work place and commands.
#include "editing/ScenarioDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <utility>

#ifndef EGRESSA_VERSION
// Stands in when the build passes no version; ExportSheet prints it after the program's name.
#define EGRESSA_VERSION "0.0.0"
#endif

#include "cad/CadImport.h"
#include "editing/Counts.h"
#include "editing/RecentFiles.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "project/Sha256.h"
#include "scenario/Checks.h"
#include "scenario/Metres.h"
#include "scenario/Picture.h"
#include "scenario/RunRecord.h"
#include "scenario/Scatter.h"
#include "scenario/ScenarioFile.h"
#include "sheet/ScenarioSheet.h"
#include "sheet/SheetFile.h"

namespace egressa {

namespace {

// A place in the status line, each coordinate in the one form of numbers in messages.

const char* CountName(CountField field) {
  return field == CountField::kPairs ? "pairs" : field == CountField::kAdults ? "adults" : "children";
}

// Takes whatever is not an exit for a group, so a new placement kind would need its own case here
// and in CentreOf.
std::size_t CountOf(const Scenario& s, PlacementKind kind) {
  return kind == PlacementKind::kExit ? s.exits.size() : s.groups.size();
}
// The bounds check that must come before CentreOf or an index into exits or groups: an undo, a
// removal or an opened file can leave a held ref past the end of its list.
bool Names(const Scenario& s, PlacementRef ref) {
  return ref.index >= 0 && static_cast<std::size_t>(ref.index) < CountOf(s, ref.kind);
}
// The centre of a placement `ref` names (Names).
WorldPosition CentreOf(const Scenario& s, PlacementRef ref) {
  const std::size_t i = static_cast<std::size_t>(ref.index);
  // An exit gives up its position alone here; its width and direction fall away in the cast.
  // Neither list is bounds-checked, so the caller asks Names first.
  return ref.kind == PlacementKind::kExit ? static_cast<WorldPosition>(s.exits[i]) : s.groups[i];
}

// The distance from `at` to the segment from a to b.
double ToSegment(WorldPosition a, WorldPosition b, WorldPosition at) {
  // The coordinates are widened to double before the subtraction, so the differences of large
  // floats are not rounded to float again.
  const double ux = static_cast<double>(b.x) - a.x, uz = static_cast<double>(b.z) - a.z;
  const double px = static_cast<double>(at.x) - a.x, pz = static_cast<double>(at.z) - a.z;
  const double length2 = ux * ux + uz * uz;
  // t is how far along the segment the nearest point lies, held within its ends. With a = (0, 0),
  // b = (4, 0) and at = (6, 0), t is 24/16 = 1.5, held to 1, and the distance is 2. A segment of
  // no length would divide by zero, so it takes t = 0 and gives the distance to a.
  const double t = length2 > 0.0 ? std::clamp((px * ux + pz * uz) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - t * ux, pz - t * uz);
}

// The distance from `at` to what is drawn of a group: its ring, or its centre.
double DistanceToRing(WorldPosition centre, WorldPosition at) {
  const double d = std::hypot(static_cast<double>(at.x) - centre.x, static_cast<double>(at.z) - centre.z);
  // Zero at the centre and zero on the ring, largest inside halfway between the two. A point at
  // three quarters of the radius is a quarter of the radius away, so a click well inside a ring
  // can miss the group when the tolerance is small.
  return std::min(d, std::abs(d - kGroupRadius));
}

// The distance from `at` to an exit's door, between its two ends.
double DistanceToDoor(const ExitDoor& exit, WorldPosition at) {
  const ExitEnds ends = ExitEndsOf(exit);
  return ToSegment(ends.a, ends.b, at);
}

// Widens r to take in one more rectangle. A rectangle with a NaN or infinite side is dropped
// whole, since one such value would spoil the frame. Until any is true, r holds nothing of use,
// and the first good rectangle replaces it instead of being joined to it.
void Grow(WorldRect& r, bool& any, double left, double right, double top, double bottom) {
  if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom))) return;
  if (!any) {
    r = WorldRect{left, right, top, bottom};
    any = true;
    return;
  }
  r.left = std::min(r.left, left);
  r.right = std::max(r.right, right);
  r.top = std::min(r.top, top);
  r.bottom = std::max(r.bottom, bottom);
}

}  // namespace

// Indices count from 0 and names from 1: index 0 is "Exit 1" or "Group 1". Steps, rows and status
// messages all take their names from here, so they agree.
std::string PlacementName(PlacementRef ref) {
  return (ref.kind == PlacementKind::kExit ? "Exit " : "Group ") + std::to_string(ref.index + 1);
}

// Measures to centres, whereas PlacementHit measures to what is drawn. Exits and groups compete on
// distance unless kind narrows the search to one of them.
std::optional<PlacementRef> NearestPlacement(const Scenario& scenario, WorldPosition at, double tolerance,
                                             std::optional<PlacementKind> kind) {
  std::optional<PlacementRef> nearest;
  double best = tolerance;
  auto consider = [&](PlacementKind k) {
    for (std::size_t i = 0; i < CountOf(scenario, k); ++i) {
      const WorldPosition p = CentreOf(scenario, PlacementRef{k, static_cast<int>(i)});
      const double distance = std::hypot(static_cast<double>(p.x) - at.x, static_cast<double>(p.z) - at.z);
      // A placement exactly at the tolerance still counts, and on a tie the first one found stays.
      // With tolerance 5 and two placements both 5 away, the first is taken and the second is not
      // below best. As exits are considered first, an exit wins a tie with a group.
      if (distance <= best && (!nearest || distance < best)) {
        best = distance;
        nearest = PlacementRef{k, static_cast<int>(i)};
      }
    }
  };
  if (!kind || *kind == PlacementKind::kExit) consider(PlacementKind::kExit);
  if (!kind || *kind == PlacementKind::kGroup) consider(PlacementKind::kGroup);
  return nearest;
}

// The preferred kind wins outright, not on distance: with exits preferred, a tolerance of 4, an
// exit 3 away and a group 1 away, the exit is hit. The other kind is looked at only when no
// placement of the preferred one is within reach.
std::optional<PlacementRef> PlacementHit(const Scenario& scenario, WorldPosition at, double tolerance,
                                         PlacementKind prefer) {
  const PlacementKind order[2] = {prefer,
                                  prefer == PlacementKind::kExit ? PlacementKind::kGroup : PlacementKind::kExit};
  for (PlacementKind kind : order) {
    std::optional<PlacementRef> nearest;
    double best = tolerance;
    for (std::size_t i = 0; i < CountOf(scenario, kind); ++i) {
      const double distance =
          kind == PlacementKind::kExit ? DistanceToDoor(scenario.exits[i], at) : DistanceToRing(scenario.groups[i], at);
      // The same rule as in NearestPlacement: the tolerance itself is within reach, and the lower
      // index keeps a tie.
      if (distance <= best && (!nearest || distance < best)) {
        best = distance;
        nearest = PlacementRef{kind, static_cast<int>(i)};
      }
    }
    if (nearest) return nearest;
  }
  return std::nullopt;
}

// Gathers the floor's vertices, the doors, the group rings and the scatter area into one
// rectangle, then adds a margin. Values that are not finite are passed over by Grow, so the result
// does not depend on them.
WorldRect FrameOf(const std::vector<FloorVertex>& floor, const ScenePicture& picture, float extent) {
  WorldRect r;
  bool any = false;
  for (const FloorVertex& v : floor) Grow(r, any, v.x, v.x, v.z, v.z);
  for (const SceneExit& exit : picture.exits) {
    const ExitEnds ends = ExitEndsOf(exit.at);
    // A door may run in any direction, so either end can hold the smaller x or z; Grow expects its
    // sides already in order.
    Grow(r, any, std::min(ends.a.x, ends.b.x), std::max(ends.a.x, ends.b.x), std::min(ends.a.z, ends.b.z),
         std::max(ends.a.z, ends.b.z));
  }
  for (const WorldPosition& g : picture.groups) {
    Grow(r, any, g.x - picture.ringRadius, g.x + picture.ringRadius, g.z - picture.ringRadius,
         g.z + picture.ringRadius);
  }
  if (picture.hasScatter) {
    Grow(r, any, picture.scatter.left, picture.scatter.right, picture.scatter.top, picture.scatter.bottom);
  }
  if (!any) {
    // With nothing to frame, a square around the origin is shown. The added 1 keeps it from having
    // no size: an extent of 20 gives -21 to 21, and one of 0, NaN or below gives -1 to 1.
    const double e = (std::isfinite(extent) && extent > 0.0f ? extent : 0.0) + 1.0;
    return WorldRect{-e, e, -e, e};
  }
  // Five hundredths of the longer side, but at least 1: a frame 100 by 40 gets 5 on each side, one
  // 10 by 10 gets 1. The least margin also gives a single point a frame 2 by 2 instead of an empty
  // one.
  const double margin = std::max(1.0, 0.05 * std::max(r.right - r.left, r.bottom - r.top));
  return WorldRect{r.left - margin, r.right + margin, r.top - margin, r.bottom + margin};
}

// The order of the body matters: the opener and the seed source must be in place before Starting,
// RecheckTemplates and LoadFloor use them. The launcher is held by reference and has to outlive
// the document.
ScenarioDocument::ScenarioDocument(WorkPlace place, FileSystemOpener open, SimulatorLauncher& launcher)
    : m_place(std::move(place)), m_open(std::move(open)), m_launcher(launcher) {
  // An empty opener would throw when called, so the platform's own file system takes its place.
  if (!m_open) m_open = OpenFileSystem;
  m_seeds = [] {
    std::random_device device;
    return static_cast<uint32_t>(device());
  };
  // Starting draws a seed from m_seeds, which therefore has to be set by now.
  m_scenario.Reset(Starting());
  m_browse = FloorFileRequest{m_place.folder, kDefaultFloorName};
  RecheckTemplates();
  LoadFloor();
  if (!m_place.note.empty()) m_status = m_place.note;
}

// Relative paths are taken from the work folder, not from the process's current directory, so they
// mean something else once the work folder changes.
std::string ScenarioDocument::Resolve(const std::string& path) const { return paths::Absolute(path, m_place.folder); }

std::string ScenarioDocument::Where(WorldPosition p) const {
  return "(" + MetreCoordinate(p.x, UnitsPerMetre()) + ", " + MetreCoordinate(p.z, UnitsPerMetre()) + ") m";
}

std::string ScenarioDocument::DoorWords(const ExitDoor& door) const {
  return MetreLength(door.width, UnitsPerMetre(), true) + " wide at " + text::MessageNumber(door.direction) +
         " degrees";
}

// ---- the work place ----

bool ScenarioDocument::RecheckTemplates() {
  // Looks at the work folder and its templates afresh and replaces the stored problem, note and
  // missing flag. True means that the templates moved, or that there is now a problem where there
  // was none, or the reverse; a problem that only changes its wording gives false.
  std::string problem;
  std::unique_ptr<FileSystem> fileSystem;
  std::string note;  // the problem as a note before any command: without its "Nothing was written."
  m_templateFolderMissing = false;
  bool moved = false;
  if (std::error_code error = m_open(m_place.folder, &fileSystem)) {
    note = "The work folder " + m_place.folder + " cannot be opened: " + error.message() + ".";
    problem = note + " Nothing was written.";
  } else {
    // The work folder's own templates come first, as FindWorkPlace has it, also when they came later.
    EntryInfo own;
    // Examine returns an error code, so the '!' means that the entry was found. It is tried only
    // while the installed templates are in use; once the work folder's own are taken, this branch
    // is not entered again for this place.
    if (m_place.installedTemplates && !fileSystem->Examine(kTemplateFolder, &own) &&
        own.kind == EntryKind::kDirectory) {
      m_place.templates = paths::Absolute(kTemplateFolder, m_place.folder);
      m_place.installedTemplates = false;
      moved = true;
    }
    // Runs after the possible switch above, so it is the newly found folder that gets checked. An
    // own folder that is incomplete is still taken, and is then reported as a problem.
    const TemplateCheck check = CheckTemplates(*fileSystem, m_place);
    if (!check.complete) {
      problem = check.message;
      note = check.note;
    }
    m_templateFolderMissing = check.folderMissing;
  }
  // Has to be worked out before the next line, which overwrites the earlier problem it is compared
  // with.
  const bool changed = moved || problem.empty() != m_templatesProblem.empty();
  m_templatesProblem = std::move(problem);
  m_templatesNote = std::move(note);
  return changed;
}

std::string ScenarioDocument::WorkNote() const {
  // An empty note means that the templates are in order; m_templatesProblem alone decides that.
  if (m_templatesProblem.empty()) return std::string();
  const std::string advice =
      " Choose a work folder that holds " + std::string(kTemplateFolder) + "; until then the commands are disabled.";
  if (m_templateFolderMissing) {
    return "No templates here: " +
           (m_place.installedTemplates ? "the work folder has no " + std::string(kTemplateFolder) +
                                             " folder and none is installed (" + m_place.templates + ")."
                                       : "the template folder " + m_place.templates + " is missing.") +
           advice;
  }
  // Uses the note and not the problem text, as no command has run yet and "Nothing was written."
  // would make no sense here.
  return m_templatesNote + advice;
}

Failure ScenarioDocument::ChangeWorkFolder(const std::string& chosen, const std::string& programFolder) {
  // Resolved against the present work folder, as m_place is replaced only further down.
  const std::string folder = Resolve(chosen);
  std::unique_ptr<FileSystem> fileSystem;
  // Both ways to fail return before any member is touched, so a refused folder leaves the document
  // working where it was.
  if (std::error_code failed = m_open(folder, &fileSystem)) return Failure{"work in", folder, failed, {}};
  WorkPlace place;
  if (const Failure failed = FindWorkPlace(*fileSystem, programFolder, &place)) {
    return Failure{"work in", folder, failed.code, failed.detail};
  }
  m_place = std::move(place);
  // The file dialog follows the work folder only while no floor of the user's is named; otherwise
  // it stays where that floor was found.
  if (UserFloorPath().empty()) m_browse.directory = m_place.folder;
  // Comes before LoadFloor because it may switch m_place to the folder's own templates.
  RecheckTemplates();
  LoadFloor();
  m_status = "Working in " + m_place.folder;
  return Failure{};
}

// ---- the floor ----

ScenarioDocument::FloorChoice ScenarioDocument::Choice() const {
  // Tells what the scenario asks for, not what is shown: after a fall back to the default floor
  // this is still kUserSelected while m_floor.isDefault is true.
  return m_scenario.Value().hasFloor ? FloorChoice::kUserSelected : FloorChoice::kBasic;
}

void ScenarioDocument::LoadFloor(FloorFile* given) {
  // Builds the shown floor in a local value and moves it into m_floor at the end. A user's floor
  // that cannot be shown gives way to the default one, with the reason kept for Note. `given` is a
  // floor the caller has just read for this scenario; its contents are moved out, and it is
  // ignored when the scenario has no floor of its own. The status line is left alone, so callers
  // may set it before or after.
  const bool user = m_scenario.Value().hasFloor;
  const std::string requested = user ? m_scenario.Value().floor : DefaultFloor();
  FloorShown shown;
  shown.requestedPath = requested;
  std::unique_ptr<FileSystem> fileSystem;
  // Shared by the reads below and the plan file: the work folder is opened at most once, and a
  // failed attempt is remembered here so that it is not repeated.
  std::error_code opened;
  // Reads one floor (or takes the one read already for this action); false with the problem and its reason when
  // it cannot be shown.
  auto read = [&](const std::string& path, FloorFile* already, FloorRead* out, FloorProblem* problem,
                  std::string* reason) {
    FloorFile file;
    if (already == nullptr) {
      if (!fileSystem && !opened) opened = m_open(m_place.folder, &fileSystem);
      if (opened) {
        *problem = FloorProblem::kUnreadable;
        *reason = "cannot open the work folder " + m_place.folder + ": " + opened.message();
        return false;
      }
      // Only the parsed floor is needed for showing, so the file's bytes are not kept; commands
      // read the file again.
      file = LoadFloorFile(*fileSystem, path, FloorBytes::kDrop);
      already = &file;
    }
    // From here on a floor just loaded and one handed in are treated alike. Two failures are told
    // apart: the file could not be read, or it was read but holds no usable floor.
    if (already->failure) {
      *problem = FloorProblem::kUnreadable;
      *reason = Describe(already->failure);
      return false;
    }
    *out = std::move(already->read);
    // Tested after the move, so a failed parse is already in *out; the fallback below has to reset
    // shown.read for that reason.
    if (!out->ok()) {
      *problem = FloorProblem::kNoFloor;
      *reason = Describe(out->failure);
      return false;
    }
    return true;
  };
  shown.path = requested;
  shown.isDefault = !user;
  if (!read(requested, user ? given : nullptr, &shown.read, &shown.problem, &shown.reason) && user) {
    // The default floor is tried once; when it was the floor asked for, reading it again would change nothing.
    shown.fellBack = true;
    shown.path = DefaultFloor();
    shown.isDefault = true;
    // Drops what the failed read left behind, so that nothing of the chosen file mixes with the
    // default floor.
    shown.read = FloorRead{};
    // The second problem is thrown away on purpose: shown.problem must go on describing the chosen
    // file. Only the reason grows, to "first; second", when the default floor fails too.
    FloorProblem ignored;
    std::string reason;
    if (!read(shown.path, nullptr, &shown.read, &ignored, &reason)) shown.reason += "; " + reason;
  }
  shown.outline = OutlineEdges(shown.read);
  // Made for a floor that failed as well, because Picture dereferences it without a test. SnapAt
  // and Walks hand out the bare pointer, which stays good until m_floor is replaced.
  shown.index = std::make_shared<const OutlineIndex>(shown.outline);
  // After a fallback isDefault is true, so the labels, walls, openings and scale of the plan
  // beside the rejected file are not applied to the default floor.
  if (!shown.isDefault) {
    if (!fileSystem && !opened) opened = m_open(m_place.folder, &fileSystem);
    if (fileSystem) {
      PlanFileRead plan = ReadPlanFileBeside(*fileSystem, shown.path);
      shown.labels = std::move(plan.facts.labels);
      shown.walls = std::move(plan.facts.walls);
      shown.obstacles = std::move(plan.facts.obstacles);
      shown.openings = std::move(plan.facts.openings);
      shown.planWarnings = std::move(plan.warnings);
      // The import's scale: everything a person reads or types on this floor is in its metres.
      if (plan.facts.unitsPerMetre) {
        shown.unitsPerMetre = UsableUnitsPerMetre(*plan.facts.unitsPerMetre);
        shown.unitsFromPlan = true;
      }
    }
  }
  m_floor = std::move(shown);
  // Records what was asked for, not the path shown. Changed compares these two with the scenario;
  // if they held the fallback's path, each edit on an unreadable floor would load it again.
  m_loadedUser = user;
  m_loadedFile = m_scenario.Value().floor;
}

bool ScenarioDocument::ChooseBasic() {
  const bool step = m_scenario.ChooseFloor(false, std::string(), "choose the Basic floor");
  // Runs even when the choice made no step, so choosing the same floor again reads its file
  // afresh. The status changes only for a real step.
  LoadFloor();
  if (step) m_status = "The Basic floor is shown";
  return step;
}

bool ScenarioDocument::ChooseUserSelected() {
  const std::string& file = m_scenario.ChosenFloor();
  const bool step = m_scenario.ChooseFloor(true, file, "choose floor " + paths::FileName(file));
  LoadFloor();
  if (step) m_status = "Floor " + paths::FileName(file) + " chosen";
  return step;
}

bool ScenarioDocument::ChooseFloorFile(const std::string& path) {
  // The scenario holds an absolute path, so the floor stays the same file when the work folder
  // changes later.
  const std::string file = paths::Absolute(path, m_place.folder);
  const bool step = m_scenario.ChooseFloor(true, file, "choose floor " + paths::FileName(file));
  LoadFloor();
  if (step) m_status = "Floor " + paths::FileName(file) + " chosen";
  return step;
}

bool ScenarioDocument::ChooseBrowsedFloor(const std::string& path, const std::string& drawing) {
  const std::string file = Resolve(path);
  m_browse = FloorFileRequest{paths::Parent(file), paths::FileName(file)};
  const bool step = ChooseFloorFile(file);
  // Set whether or not there was a step: a drawing imported again to the same file makes no new
  // choice, yet the floor was made anew and LoadFloor has read it.
  if (!drawing.empty())
    m_status = "Floor " + paths::FileName(file) + " made from " + paths::FileName(drawing) + " and chosen";
  return step;
}

std::string ScenarioDocument::FloorFieldPath() const {
  const std::string& chosen = UserFloorPath();
  return chosen.empty() ? DefaultFloor() : chosen;
}

std::vector<cad::MendOffer> ScenarioDocument::Offers() const {
  // A default floor shown as a fallback counts too: the offers would then concern the default file
  // and not the one the user chose.
  return m_floor.isDefault ? std::vector<cad::MendOffer>() : cad::MendOffersFor(m_floor.read);
}

ScenarioDocument::FloorNote ScenarioDocument::Note() const {
  FloorNote note;
  const FloorShown& f = m_floor;
  // Comes first because after a fallback f.read belongs to the default floor and may well be ok,
  // while problem and reason tell of the chosen file.
  if (f.fellBack) {
    note.problem = true;
    if (f.problem == FloorProblem::kNoFloor) {
      note.text =
          "No floor mesh found in the chosen file, so the default floor is shown (and would be written). "
          "Both readings were tried: the fixed layout looks for a line starting with three TABs and "
          "\"SI_Mesh MSH-\", the structural reading for an SI_Mesh whose shape has a vertex. The reader "
          "says: " +
          f.reason;
    } else {
      note.text =
          "The chosen floor plan cannot be read, so the default floor is shown (and would be written): " + f.reason;
    }
    return note;
  }
  if (!f.read.ok()) {
    note.problem = true;
    note.text = m_templateFolderMissing && f.isDefault
                    ? "No floor shown: the default floor comes with the templates, which are missing (see the work "
                      "folder)."
                    : "No floor shown: " + f.reason;
    return note;
  }
  // A floor whose import gave its scale is in the unit it says.
  const std::string scale = f.unitsFromPlan ? std::string() : FloorScaleWarning(f.outline);
  if (f.read.warnings.empty() && scale.empty() && f.planWarnings.empty()) return note;
  note.text = "Floor shown";
  // The first warning follows ", but " and the others "; ", so two of them read "Floor shown, but
  // A; B".
  for (std::size_t i = 0; i < f.read.warnings.size(); ++i) note.text += (i == 0 ? ", but " : "; ") + f.read.warnings[i];
  if (!scale.empty()) note.text += ". " + scale;
  // What the plan file beside it could not give: the floor itself is shown all the same.
  for (std::size_t i = 0; i < f.planWarnings.size(); ++i) {
    // How the plan's warnings join depends on what stands before them. With a floor warning A and
    // plan warnings P and Q the text is "Floor shown, but A. P; Q"; without A it is "Floor shown,
    // but P; Q".
    note.text +=
        (i == 0 ? std::string(f.read.warnings.empty() && scale.empty() ? ", but " : ". ") : "; ") + f.planWarnings[i];
  }
  return note;
}

std::string ScenarioDocument::UnitsNote() const {
  const std::string units = text::MessageNumber(m_floor.unitsPerMetre) + " world units to the metre";
  if (m_floor.unitsFromPlan) return "Metres: " + units + ", as the floor was imported";
  return "Metres: " + units + (m_floor.isDefault ? "" : " (the floor's import gave no other)");
}

WorldRect ScenarioDocument::Frame(const ScenePicture& picture) const {
  // A floor that failed gives no vertices, so the frame then rests on the placements, or on the
  // extent when there are none.
  return FrameOf(m_floor.read.ok() ? m_floor.read.vertices : std::vector<FloorVertex>(), picture, m_floor.read.extent);
}

// ---- the scenario ----

Scenario ScenarioDocument::Current() const {
  // The scenario with the floor that is really shown: after a fallback it names no floor, in
  // keeping with the note that the default one would be written. Save, Walks, ExportSheet and Run
  // use this copy; m_scenario itself still holds the user's choice.
  Scenario value = m_scenario.Value();
  value.hasFloor = !m_floor.isDefault;
  value.floor = value.hasFloor ? m_floor.path : std::string();
  return value;
}

std::string ScenarioDocument::DisplayName() const { return m_path.empty() ? "untitled" : paths::FileName(m_path); }

Scenario ScenarioDocument::Starting() {
  Scenario start;
  start.pairs = start.adults = start.children = kStartingCount;
  start.scatter = Scatter::kFloor;
  // Each call draws a new seed, so two new scenarios normally scatter their people differently.
  start.seed = m_seeds();
  return start;
}

// The selection and the drag hold indices into the scenario being dropped, so both go with it. The
// cleared path makes the document untitled again.
void ScenarioDocument::New() {
  m_scenario.Reset(Starting());
  m_path.clear();
  m_selected.reset();
  m_drag.reset();
  LoadFloor();
  m_status = "New scenario";
}

// To be called after each change to the scenario, undo and redo included. It drops a selection
// whose placement is gone, and loads the floor only when the one asked for differs from the one
// last loaded, so ordinary edits do not read the disk.
void ScenarioDocument::Changed() {
  if (m_selected && !Names(m_scenario.Value(), *m_selected)) m_selected.reset();
  if (m_loadedUser != m_scenario.Value().hasFloor || m_loadedFile != m_scenario.Value().floor) LoadFloor();
}

// ---- placing and selecting ----

void ScenarioDocument::Select(std::optional<PlacementRef> ref) {
  // A ref that names nothing clears the selection, as an empty one does; the status line then
  // stays as it was.
  if (ref && !Names(m_scenario.Value(), *ref)) ref.reset();
  m_selected = ref;
  if (m_selected) {
    m_status = PlacementName(*m_selected) + " at " + Where(CentreOf(m_scenario.Value(), *m_selected)) + " selected";
  }
}

// Walks the rows in list order without wrapping round. Stepping past either end clears the
// selection and returns false; the next call then enters at the first row going forward, or at the
// last going back.
bool ScenarioDocument::SelectNext(bool forward) {
  std::vector<PlacementRef> all;
  for (const PlacementRow& row : Rows()) all.push_back(row.ref);
  if (all.empty()) {
    m_selected.reset();
    return false;
  }
  int at = -1;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (m_selected && all[i] == *m_selected) at = static_cast<int>(i);
  }
  // With three rows and the last selected, forward gives 3, which is out of range and ends the
  // walk. With nothing selected, forward gives 0 and backward 2.
  const int next = at < 0 ? (forward ? 0 : static_cast<int>(all.size()) - 1) : at + (forward ? 1 : -1);
  if (next < 0 || next >= static_cast<int>(all.size())) {
    m_selected.reset();
    return false;
  }
  Select(all[next]);
  return true;
}

ScenarioDocument::ClickResult ScenarioDocument::Click(PlacementKind mode, WorldPosition at, double unitsPerPixel,
                                                      SnapAsk snap) {
  // The hit test uses the raw point, before any snapping, so a click on an existing placement
  // selects it and does not place a second one beside it.
  if (const std::optional<PlacementRef> hit = HitAt(mode, at, unitsPerPixel)) {
    Select(*hit);
    return ClickResult::kSelected;
  }
  PlaceSnapped(mode, SnapAt(mode, at, unitsPerPixel, snap));
  return ClickResult::kPlaced;
}

Snapped ScenarioDocument::SnapAt(PlacementKind kind, WorldPosition at, double unitsPerPixel, SnapAsk snap) const {
  // Sources holds a bare pointer to this local list, so it may be used only until this method
  // returns.
  std::vector<ExitDoor> openings;
  for (const PlanOpening& o : m_floor.openings) openings.push_back(ExitOfOpening(o));
  SnapSources sources;
  sources.outline = m_floor.index.get();
  sources.openings = &openings;
  sources.gridSpacing = snap.gridSpacing;
  // A dragged exit keeps its own width; a new one is the bar.
  ExitDoor shape;
  // Names guards the index, as the list may have become shorter since the drag began.
  if (m_drag && m_drag->ref.kind == PlacementKind::kExit && Names(m_scenario.Value(), m_drag->ref)) {
    shape = m_scenario.Value().exits[static_cast<std::size_t>(m_drag->ref.index)];
  }
  // The reach is given in pixels and turned into world units, so it feels the same at each zoom:
  // at half the units per pixel it covers half the distance on the floor.
  return SnapPlacement(kind, at, kSnapPixels * unitsPerPixel, sources, snap.free, shape);
}

PlacementRef ScenarioDocument::PlaceSnapped(PlacementKind kind, const Snapped& snapped) {
  // Groups, free points and grid points carry a position alone and go through Place. What is left
  // is an exit that takes position, width and direction from an opening or from the floor's edge.
  if (kind != PlacementKind::kExit || snapped.kind == SnapKind::kFree || snapped.kind == SnapKind::kGrid) {
    const PlacementRef ref = Place(kind, snapped.at);
    if (snapped.kind == SnapKind::kGrid) m_status += ", on the grid";
    return ref;
  }
  // The slot is asked for first, because the step's name has to say which exit it fills before the
  // exit is placed.
  const EditableScenario::Placed slot = m_scenario.SlotFor(kind);
  const EditableScenario::Placed placed =
      m_scenario.PlaceExit(snapped.door, "place " + PlacementName(slot.at) +
                                             (slot.replacedOldest ? " (replacing the oldest)" : std::string()));
  m_selected.reset();
  // Openings count from 0 in the code and from 1 in messages, in step with OpeningWords and
  // TakePlanExits.
  m_status =
      PlacementName(placed.at) + " placed at " + Where(snapped.door) + ", " + DoorWords(snapped.door) +
      (snapped.kind == SnapKind::kOpening ? ", in opening " + std::to_string(snapped.opening + 1) + " of the plan"
                                          : ", along the floor's edge");
  Changed();
  return placed.at;
}

bool ScenarioDocument::TurnSelected(double degrees) {
  if (!m_selected || m_selected->kind != PlacementKind::kExit || !Names(m_scenario.Value(), *m_selected)) return false;
  ExitDoor door = m_scenario.Value().exits[static_cast<std::size_t>(m_selected->index)];
  // fmod keeps the sign of its first operand, hence the correction below: 350 + 15 gives 365 and
  // then 5, while 5 - 15 gives -10 and then 350.
  double turned = std::fmod(static_cast<double>(door.direction) + degrees, 360.0);
  if (turned < 0) turned += 360.0;
  door.direction = static_cast<float>(turned);
  // Merging lets a run of turns become one step to undo, until EndMerge closes it.
  if (!m_scenario.SetExit(m_selected->index, door, "turn " + PlacementName(*m_selected), /*merge=*/true)) return false;
  m_status = PlacementName(*m_selected) + " " + DoorWords(door);
  Changed();
  return true;
}

bool ScenarioDocument::WidenSelected(double metres) {
  if (!m_selected || m_selected->kind != PlacementKind::kExit || !Names(m_scenario.Value(), *m_selected)) return false;
  ExitDoor door = m_scenario.Value().exits[static_cast<std::size_t>(m_selected->index)];
  const double least = kLeastExitMetres * UnitsPerMetre();
  // The change and the least width are in metres and are scaled to world units here, while
  // kMaxExitWidth is compared as it is. At 2 units to the metre, widening by 0.5 adds 1 unit.
  const double width =
      std::clamp(static_cast<double>(door.width) + metres * UnitsPerMetre(), least, static_cast<double>(kMaxExitWidth));
  door.width = static_cast<float>(width);
  if (!m_scenario.SetExit(m_selected->index, door, "widen " + PlacementName(*m_selected), /*merge=*/true)) return false;
  m_status = PlacementName(*m_selected) + " " + DoorWords(door);
  Changed();
  return true;
}

std::optional<PlacementRef> ScenarioDocument::HitAt(PlacementKind mode, WorldPosition at, double unitsPerPixel) const {
  // The mode's kind is the preferred one, so in exit mode a door wins over a ring that lies under
  // the same point.
  return PlacementHit(m_scenario.Value(), at, kHitPixels * unitsPerPixel, mode);
}

// A point that hits nothing clears the selection.
void ScenarioDocument::SelectAt(PlacementKind mode, WorldPosition at, double unitsPerPixel) {
  Select(HitAt(mode, at, unitsPerPixel));
}

// A drag starts only on the placement that is already selected; pressing on another one returns
// false and leaves the selection as it is.
bool ScenarioDocument::BeginDragAt(PlacementKind mode, WorldPosition at, double unitsPerPixel) {
  const std::optional<PlacementRef> hit = HitAt(mode, at, unitsPerPixel);
  return m_selected && hit && *hit == *m_selected && BeginDrag(*m_selected, at);
}

std::optional<WorldPosition> ScenarioDocument::PositionOf(PlacementRef ref) const {
  if (!Names(m_scenario.Value(), ref)) return std::nullopt;
  return CentreOf(m_scenario.Value(), ref);
}

std::optional<PlacementEdit> ScenarioDocument::EditOf(PlacementRef ref) const {
  if (!Names(m_scenario.Value(), ref)) return std::nullopt;
  PlacementEdit edit;
  edit.isExit = ref.kind == PlacementKind::kExit;
  // A group travels as an ExitDoor built from its position, so one edit form serves both kinds.
  // ApplyEdit uses only the position on the way back for a group.
  edit.shape = edit.isExit ? m_scenario.Value().exits[static_cast<std::size_t>(ref.index)]
                           : ExitDoor(m_scenario.Value().groups[static_cast<std::size_t>(ref.index)]);
  edit.unitsPerMetre = UnitsPerMetre();
  return edit;
}

bool ScenarioDocument::ApplyEdit(PlacementRef ref, const ExitDoor& shape) {
  // Passing the shape on as a position drops its width and direction, which a group does not have.
  if (ref.kind != PlacementKind::kExit) return Move(ref, shape);
  if (!m_scenario.SetExit(ref.index, shape, "edit " + PlacementName(ref))) return false;
  m_status = PlacementName(ref) + " at " + Where(shape) + ", " + DoorWords(shape);
  Changed();
  return true;
}

// Does not refuse when the list is full: the oldest placement of that kind gives up its slot. The
// returned ref is the slot that was filled, and nothing is selected afterwards.
PlacementRef ScenarioDocument::Place(PlacementKind kind, WorldPosition at) {
  // The step is named for the slot it fills: the next one, or the oldest one it replaces.
  const EditableScenario::Placed slot = m_scenario.SlotFor(kind);
  const std::string name =
      "place " + PlacementName(slot.at) + (slot.replacedOldest ? " (replacing the oldest)" : std::string());
  const EditableScenario::Placed placed = m_scenario.Place(kind, at, name);
  m_selected.reset();
  if (placed.replacedOldest) {
    m_status = (kind == PlacementKind::kExit ? "All " + std::to_string(kMaxExits) + " exits placed: "
                                             : "All " + std::to_string(kMaxGroups) + " groups placed: ") +
               PlacementName(placed.at) + ", the oldest, moved to " + Where(at);
  } else {
    m_status = PlacementName(placed.at) + " placed at " + Where(at);
  }
  Changed();
  return placed.at;
}

bool ScenarioDocument::Remove(PlacementRef ref) {
  if (!m_scenario.Remove(ref, "remove " + PlacementName(ref))) return false;
  // Later placements of the same kind move down by one, so the selection has to follow: with Group
  // 3 selected (index 2), removing Group 1 makes it index 1. This must happen before Changed,
  // which would take the stale index of a last placement for one that is gone and clear it.
  if (m_selected && m_selected->kind == ref.kind) {
    if (m_selected->index == ref.index) {
      m_selected.reset();
    } else if (m_selected->index > ref.index) {
      --m_selected->index;
    }
  }
  m_status = PlacementName(ref) + " removed";
  Changed();
  return true;
}

bool ScenarioDocument::RemoveSelected() {
  if (!m_selected) return false;
  // The selection moves to the placement that takes the removed one's row in the list (or the one
  // before it at the end), so Delete can be pressed again.
  const std::vector<PlacementRow> before = Rows();
  // The row is found in the list as it was before the removal, because Remove clears the selection
  // and renumbers what follows.
  std::size_t row = 0;
  while (row < before.size() && before[row].ref != *m_selected) ++row;
  const std::string status = PlacementName(*m_selected) + " removed";
  if (!Remove(*m_selected)) return false;
  const std::vector<PlacementRow> after = Rows();
  // Of Exit 1, Exit 2 and Group 1, removing Exit 2 (row 1) selects Group 1, which is row 1 now.
  // Removing the last row falls back to the new last one. It is set directly, as Select would
  // replace the message about the removal.
  if (!after.empty()) m_selected = after[std::min(row, after.size() - 1)].ref;
  m_status = status;
  return true;
}

bool ScenarioDocument::Move(PlacementRef ref, WorldPosition to) {
  if (!m_scenario.Move(ref, to, "move " + PlacementName(ref))) return false;
  m_status = PlacementName(ref) + " moved to " + Where(to);
  Changed();
  return true;
}

// Changes one coordinate and keeps the other. On false, a reason means that the placement or the
// text was refused; an empty reason means that the text was read but Move made no step.
bool ScenarioDocument::SetCoordinate(PlacementRef ref, bool isX, const std::string& text, std::string* reason) {
  if (!Names(m_scenario.Value(), ref)) {
    *reason = "there is no " + PlacementName(ref);
    return false;
  }
  float value = 0.0f;
  if (!ParseMetres(text, UnitsPerMetre(), &value, reason)) {
    *reason = std::string(isX ? "x: " : "z: ") + *reason;
    return false;
  }
  WorldPosition to = CentreOf(m_scenario.Value(), ref);
  (isX ? to.x : to.z) = value;
  // Cleared before Move, so that no earlier message is taken for a refusal of this value.
  reason->clear();
  return Move(ref, to);
}

bool ScenarioDocument::BeginDrag(PlacementRef ref, WorldPosition grab) {
  if (!Names(m_scenario.Value(), ref)) return false;
  const WorldPosition start = CentreOf(m_scenario.Value(), ref);
  // The offset from the pointer to the centre keeps the placement from jumping under the pointer.
  // With the centre at (10, 5) and the grab at (11, 5) it is (-1, 0), so dragging to (20, 5) puts
  // the centre at (19, 5).
  m_drag = Drag{ref, start, WorldPosition{start.x - grab.x, start.z - grab.z}, false};
  // Closes the step before, so the drag's merged moves form a step of their own. Without it they
  // could join an earlier move, and cancelling would drop that as well.
  m_scenario.EndMerge();
  m_selected = ref;
  return true;
}

void ScenarioDocument::DragTo(WorldPosition at, double unitsPerPixel, SnapAsk snap) {
  if (!m_drag) return;
  const WorldPosition to{at.x + m_drag->offset.x, at.z + m_drag->offset.z};
  // Without a positive scale there is no reach in world units to snap within, so the placement
  // then follows the pointer freely.
  if (!snap.free && unitsPerPixel > 0) {
    // The dragged placement's centre snaps; an exit takes the door it becomes there.
    const Snapped snapped = SnapAt(m_drag->ref.kind, to, unitsPerPixel, snap);
    // An exit takes the whole door the snap made, width and direction included; a group, or an
    // exit that did not snap, takes only the position.
    const bool reshaped = m_drag->ref.kind == PlacementKind::kExit && snapped.kind != SnapKind::kFree;
    if (reshaped ? m_scenario.SetExit(m_drag->ref.index, snapped.door, "move " + PlacementName(m_drag->ref),
                                      /*merge=*/true)
                 : m_scenario.Move(m_drag->ref, snapped.at, "move " + PlacementName(m_drag->ref), /*merge=*/true)) {
      // Set only when the scenario really changed; EndDrag relies on it to know that there is a
      // step to drop.
      m_drag->moved = true;
      m_status = PlacementName(m_drag->ref) + " at " + Where(snapped.at);
    }
    return;
  }
  if (m_scenario.Move(m_drag->ref, to, "move " + PlacementName(m_drag->ref), /*merge=*/true)) {
    m_drag->moved = true;
    m_status = PlacementName(m_drag->ref) + " at " + Where(to);
  }
}

void ScenarioDocument::EndDrag(bool cancel) {
  if (!m_drag) return;
  // A copy, as the member is cleared before the rest uses it.
  const Drag drag = *m_drag;
  m_drag.reset();
  m_scenario.EndMerge();
  // A press without movement made no step. Going on to the cancel below would drop whatever the
  // user did before the drag.
  if (!drag.moved) return;
  if (cancel) {
    // One drop undoes the whole drag, because all its moves were merged into a single step.
    m_scenario.DropLastStep();
    m_status = PlacementName(drag.ref) + " left at " + Where(drag.start);
  } else {
    m_status = PlacementName(drag.ref) + " moved to " + Where(CentreOf(m_scenario.Value(), drag.ref));
  }
  // DragTo does not call Changed, so the checks it makes wait until here.
  Changed();
}

bool ScenarioDocument::Clear(PlacementKind kind) {
  if (!m_scenario.Clear(kind, kind == PlacementKind::kGroup ? "clear groups" : "clear exits")) return false;
  m_status = kind == PlacementKind::kGroup ? "All groups removed" : "All exits removed";
  Changed();
  return true;
}

std::string ScenarioDocument::OpeningWords(std::size_t index) const {
  // An index past the list gives empty text, not a failure.
  if (index >= m_floor.openings.size()) return std::string();
  const PlanOpening& o = m_floor.openings[index];
  std::string words = std::to_string(index + 1) + ": " + text::Printable(o.kind) + " at " +
                      Where(WorldPosition{static_cast<float>(o.x), static_cast<float>(o.z)}) + ", " +
                      DoorWords(ExitOfOpening(o));
  if (!o.layer.empty()) words += ", layer " + text::Printable(o.layer);
  return words;
}

bool ScenarioDocument::TakePlanExits(const std::vector<std::size_t>& chosen, std::string* reason) {
  std::vector<ExitDoor> doors;
  // All the numbers are checked and the doors gathered before the scenario is touched, so a wrong
  // one leaves the exits as they were.
  for (const std::size_t i : chosen) {
    if (i >= m_floor.openings.size()) {
      *reason = "The plan lists " + std::to_string(m_floor.openings.size()) + " openings; there is no opening " +
                std::to_string(i + 1) + ".";
      return false;
    }
    doors.push_back(ExitOfOpening(m_floor.openings[i]));
  }
  // An empty choice is refused as well: this replaces the exits and is no way of clearing them.
  if (doors.empty() || doors.size() > static_cast<std::size_t>(kMaxExits)) {
    *reason = "Choose one or " + std::to_string(kMaxExits) + " openings: the scenario has at most " +
              std::to_string(kMaxExits) + " exits.";
    return false;
  }
  if (!m_scenario.SetExits(doors, "exits from the plan")) {
    *reason = "The exits stand in those openings already.";
    return false;
  }
  std::string numbers;
  // Lists the openings in the order chosen, counting from 1: indices 0 and 2 give "openings 1 and
  // 3".
  for (const std::size_t i : chosen) numbers += (numbers.empty() ? "" : " and ") + std::to_string(i + 1);
  m_status = "Exits from the plan: " + std::string(doors.size() == 1 ? "opening " : "openings ") + numbers;
  m_selected.reset();
  Changed();
  return true;
}

// Exits first, then groups, each in index order. SelectNext and RemoveSelected walk this same
// order, so a change here moves the selection differently too.
std::vector<PlacementRow> ScenarioDocument::Rows() const {
  std::vector<PlacementRow> rows;
  const Scenario& s = m_scenario.Value();
  const int64_t clusters = s.People().clusters;
  for (std::size_t i = 0; i < s.exits.size(); ++i) {
    const PlacementRef ref{PlacementKind::kExit, static_cast<int>(i)};
    // The -1 marks a row that has no number of people, unlike a group that gets 0.
    rows.push_back(PlacementRow{ref, PlacementName(ref), s.exits[i], -1});
  }
  for (std::size_t i = 0; i < s.groups.size(); ++i) {
    const PlacementRef ref{PlacementKind::kGroup, static_cast<int>(i)};
    // Only the first groups, as many as there are clusters of people, are filled. With 2 clusters
    // and 3 groups, the third row shows 0.
    rows.push_back(
        PlacementRow{ref, PlacementName(ref), s.groups[i], static_cast<int64_t>(i) < clusters ? kPeoplePerGroup : 0});
  }
  return rows;
}

// ---- counts ----

bool ScenarioDocument::SetCount(CountField field, int32_t value, bool typing) {
  // Clamped before the name is made, so the step's name tells the value that is held and not the
  // one typed.
  const int32_t held = ClampCount(value);
  if (!m_scenario.SetCount(field, held, "set " + std::string(CountName(field)) + " to " + std::to_string(held),
                           typing)) {
    return false;
  }
  // The last message would no longer fit the scenario; the new count is not announced.
  m_status.clear();
  Changed();
  return true;
}

// ---- the people no group takes ----

bool ScenarioDocument::SetScatter(Scatter scatter) {
  const bool onFloor = scatter == Scatter::kFloor;
  if (!m_scenario.SetScatter(scatter, onFloor ? "scatter on the floor" : "scatter in the square")) return false;
  m_status = onFloor ? "People in no group stand on the floor, at random points from the seed"
                     : "People in no group stand in the square the script chooses from";
  Changed();
  return true;
}

bool ScenarioDocument::SetSeed(uint32_t seed, bool typing) {
  if (!m_scenario.SetSeed(seed, "set the seed to " + std::to_string(seed), typing)) return false;
  m_status.clear();
  Changed();
  return true;
}

bool ScenarioDocument::NewSeed() {
  // Keeps the new seed out of a step left open by typing one, so that it can be undone by itself.
  m_scenario.EndMerge();
  uint32_t seed = m_seeds();
  // A draw can repeat the present seed, which would change nothing. Up to eight more draws are
  // made; the limit keeps a source that returns one fixed value from looping for ever, and SetSeed
  // then refuses the unchanged seed.
  for (int tries = 0; tries < 8 && seed == m_scenario.Value().seed; ++tries) seed = m_seeds();
  if (!SetSeed(seed)) return false;
  m_status = "New seed " + std::to_string(seed);
  return true;
}

// ---- the walks ----

std::string ScenarioDocument::WalkLimitText() const {
  const double limit = m_scenario.Value().maxWalk;
  // A limit of 0 stands for none and is shown as an empty field, the reverse of what SetWalkLimit
  // does with empty text.
  return limit > 0.0 ? text::MessageNumber(limit) : std::string();
}

// Empty or blank text clears the limit. Text that is no number, not above 0 or above
// kLongestWalkLimit is refused with a reason, and nothing changes; false with no reason written
// means that the limit made no step.
bool ScenarioDocument::SetWalkLimit(const std::string& typed, std::string* reason, bool typing) {
  const std::size_t first = typed.find_first_not_of(" \t");
  // Cuts blanks and tabs at both ends. For two spaces, "35" and a space, first is 2 and the last
  // character kept is at 3, so 3 + 1 - 2 = 2 characters are taken.
  const std::string text =
      first == std::string::npos ? std::string() : typed.substr(first, typed.find_last_not_of(" \t") + 1 - first);
  double metres = 0.0;
  if (!text.empty()) {
    const std::optional<double> number = cad::PositiveNumber(text);
    if (!number || *number > kLongestWalkLimit) {
      *reason = "walking limit: \"" + text::Printable(text) +
                "\" is not a walking distance in metres above 0 and at most " + text::MessageNumber(kLongestWalkLimit) +
                " (such as 35); leave the field empty for no limit";
      return false;
    }
    metres = *number;
  }
  const std::string name = metres > 0.0 ? "set the walking limit to " + text::MessageNumber(metres) + " m"
                                        : std::string("clear the walking limit");
  if (!m_scenario.SetMaxWalk(metres, name, typing)) return false;
  m_status = metres > 0.0 ? "Walks longer than " + text::MessageNumber(metres) + " m are checked"
                          : std::string("No walking limit");
  Changed();
  return true;
}

// Brings the stored walks up to date on each call and returns a reference to the member, so a
// later call changes what an earlier caller holds.
ScenarioWalks& ScenarioDocument::Walks() {
  FloorCheckOptions options;
  // The choice and the floor shown are passed separately, since they differ after a fallback: the
  // user's floor is chosen, yet the default one is shown and measured.
  options.userSelected = Choice() == FloorChoice::kUserSelected;
  options.showingDefaultFloor = m_floor.isDefault;
  options.unitsPerMetre = m_floor.unitsPerMetre;
  options.unitsFromPlan = m_floor.unitsFromPlan;
  for (const PlanOpening& o : m_floor.openings) options.openings.push_back(ExitOfOpening(o));
  m_walks.Update(Current(), m_floor.read, options, m_floor.index.get());
  return m_walks;
}

// ---- undo ----

bool ScenarioDocument::Undo() {
  // Ends an open run of merged edits, so that the next edit starts a new step and does not join
  // one made before the undo.
  m_scenario.EndMerge();
  // Read before undoing, as afterwards UndoName names the next older step.
  const std::string name = m_scenario.UndoName();
  const bool undone = m_scenario.Undo();
  m_status = undone ? "Undo: " + name : "Nothing to undo";
  // The step may have been a floor choice or a placement, so the floor shown and the selection are
  // brought in line again.
  if (undone) Changed();
  return undone;
}

bool ScenarioDocument::Redo() {
  const std::string name = m_scenario.RedoName();
  const bool redone = m_scenario.Redo();
  m_status = redone ? "Redo: " + name : "Nothing to redo";
  if (redone) Changed();
  return redone;
}

std::string ScenarioDocument::UndoLabel() const {
  return m_scenario.CanUndo() ? "Undo " + m_scenario.UndoName() : std::string("Undo");
}

std::string ScenarioDocument::RedoLabel() const {
  return m_scenario.CanRedo() ? "Redo " + m_scenario.RedoName() : std::string("Redo");
}

// ---- files ----

std::string ScenarioDocument::SuggestedScenarioPath() const {
  return m_path.empty() ? paths::ResolveAgainst(m_place.folder, "scenario.json") : m_path;
}

Failure ScenarioDocument::Open(const std::string& given) {
  // The path is fixed while m_place is known, and the same absolute form goes into the messages,
  // m_path and the recent files.
  const std::string path = Resolve(given);
  std::unique_ptr<FileSystem> fileSystem;
  if (std::error_code failed = m_open(m_place.folder, &fileSystem)) {
    return Failure{"read scenario file", path, failed,
                   "cannot open the work folder " + m_place.folder + ": " + failed.message()};
  }
  // Everything is checked before anything changes; the floor read for that is the floor shown.
  OpenedScenario opened = OpenScenarioFile(*fileSystem, path, FloorBytes::kDrop);
  // Returning here leaves the present scenario, floor, selection and path untouched.
  if (opened.failure) return std::move(opened.failure);
  m_scenario.Reset(std::move(opened.scenario));
  m_selected.reset();
  m_drag.reset();
  // Must follow Reset, because LoadFloor asks the new scenario whether it has a floor of its own.
  // The floor handed over is moved from and not usable afterwards.
  LoadFloor(&opened.floor);
  m_path = path;
  if (!UserFloorPath().empty())
    m_browse = FloorFileRequest{paths::Parent(UserFloorPath()), paths::FileName(UserFloorPath())};
  m_status = "Opened " + path;
  // Comes after the status is set, since Remember may add to that message that the list could not
  // be kept.
  Remember(path);
  return Failure{};
}

Failure ScenarioDocument::Save(const std::string& given) {
  const std::string path = Resolve(given);
  std::unique_ptr<FileSystem> fileSystem;
  if (std::error_code failed = m_open(m_place.folder, &fileSystem)) {
    return Failure{"write scenario file", path, failed,
                   "cannot open the work folder " + m_place.folder + ": " + failed.message()};
  }
  // A file its owner made read-only is kept as it is, even where the system would let the user
  // replace it (the folder can be written, or the user is an administrator).
  EntryInfo existing;
  // 0222 is the write bit of owner, group and others: permissions 0444 leave 0 and lock the file,
  // 0644 leaves 0200 and does not. A file that does not exist yet fails Examine and so is not
  // locked.
  const bool locked = !fileSystem->Examine(path, &existing) && existing.kind == EntryKind::kRegularFile &&
                      (existing.permissions & 0222) == 0;
  if (locked) {
    return Failure{"write scenario file", path, make_error_code(FailureCode::kReadOnly),
                   "the file is read-only; it was left as it is. Save the scenario under another name."};
  }
  // Writes Current, so the file names the floor that is shown. On failure the document stays
  // modified and keeps its old path.
  if (Failure failed = SaveScenarioFile(*fileSystem, path, Current())) return failed;
  m_scenario.MarkSaved();
  m_path = path;
  m_status = "Saved to " + path;
  Remember(path);
  return Failure{};
}

// Replaces the list in memory, so it belongs before the first Open or Save. Until it is called
// with a folder, recent files are held for this run only. A list that cannot be read comes out
// empty.
void ScenarioDocument::UseSettingsFolder(const std::string& folder) {
  m_settingsFolder = folder;
  m_recent = ReadRecentFiles(m_open, folder, kMaxRecentFiles);
}

void ScenarioDocument::Remember(const std::string& path) {
  const std::string absolute = paths::Absolute(path, m_place.folder);
  // Taking out the earlier entry first keeps each path once: from A, B, C, opening C gives C, A,
  // B. The comparison is on the absolute text, which is why the path is made absolute above.
  m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), absolute), m_recent.end());
  m_recent.insert(m_recent.begin(), absolute);
  if (m_recent.size() > kMaxRecentFiles) m_recent.resize(kMaxRecentFiles);
  if (m_settingsFolder.empty()) return;
  // The list is kept for this run all the same; the status line says why the next will not have it.
  if (const Failure failed = KeepRecentFiles(m_open, m_settingsFolder, m_recent)) {
    m_status += " (the list of recent files could not be kept: " + Describe(failed) + ")";
  }
}

// ---- what the simulator will get ----

ScenePicture ScenarioDocument::Picture() const { return PictureOf(m_scenario.Value(), *m_floor.index); }

ScenarioSummary ScenarioDocument::Summary() const { return Summarize(m_scenario.Value()); }

std::string ScenarioDocument::SuggestedSheetPath() const {
  if (m_path.empty()) return paths::ResolveAgainst(m_place.folder, "sheet.pdf");
  std::string name = paths::FileName(m_path);
  // Cuts only the last extension: "plan.v2.json" suggests "plan.v2.pdf". A dot in first place is
  // part of the name, so ".plan" becomes ".plan.pdf".
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return paths::ResolveAgainst(paths::Parent(m_path), name + ".pdf");
}

// The format is settled from the path before any reading, so an unknown extension costs no
// analysis. The work folder serves for reading the floor; the sheet goes through a second file
// system opened on its own folder. On false, *error holds a whole sentence for the user and the
// status line is unchanged.
bool ScenarioDocument::ExportSheet(const std::string& given, std::string* error) {
  const std::string path = Resolve(given);
  sheet::SheetFormat format;
  if (!sheet::FormatOfPath(path, &format)) {
    *error = sheet::UnknownFormatReason(path) + ".";
    return false;
  }
  std::unique_ptr<FileSystem> work;
  if (std::error_code failed = m_open(m_place.folder, &work)) {
    *error = "The sheet was not written: cannot open the work folder " + m_place.folder + ": " + failed.message() + ".";
    return false;
  }
  // The floor as it is on disk now, with everyone's walks over it, their map and the most remote point.
  analysis::Analyser analyser;
  CommandOptions options;
  // The analyser is kept by pointer and asked for its map further down, so it has to live until
  // the sheet's content is filled.
  options.analyser = &analyser;
  options.userSelected = Choice() == FloorChoice::kUserSelected;
  const Scenario current = Current();
  const ScenarioOnFloor look = LookAtScenario(current, m_place, *work, options, true);
  if (!look.ok) {
    *error = "The sheet was not written: the floor plan could not be read: " +
             (look.floor.failure ? Describe(look.floor.failure) : Describe(look.floor.read.failure)) + ".";
    return false;
  }
  const ScenarioSource source = Source();
  sheet::SheetFacts facts;
  facts.title = m_path.empty() ? std::string("Untitled scenario") : DisplayName();
  facts.scenarioFile =
      m_path.empty() ? std::string() : m_path + (source.unsavedChanges ? " (with unsaved changes)" : "");
  // With unsaved changes the file's digest would not belong to the scenario drawn on the sheet, so
  // it is left out.
  facts.scenarioSha256 = source.unsavedChanges ? std::string() : source.sha256;
  // Taken over the bytes this export read, so digest and drawing come from the same state of the
  // file.
  facts.floorSha256 = Sha256Hex(look.floor.content.bytes);
  facts.program = std::string("Egressa ") + EGRESSA_VERSION;
  const std::string time = RecordTime();
  // Takes the first ten characters and the five from position 11, skipping the one between. The
  // text must have at least 11 characters, or substr throws.
  facts.date = time.substr(0, 10) + " " + time.substr(11, 5);
  sheet::SheetContent content = sheet::SheetOfScenario(current, look, facts);
  // The map is passed only when the walks could be worked out; otherwise the analysis gets a null
  // pointer.
  sheet::AddAnalysis(look.check.walking, look.check.walking.ok ? &analyser.Map() : nullptr, &content);
  std::unique_ptr<FileSystem> folder;
  // The folder is not made when it is missing, unlike the settings folder: the user is asked for
  // one that exists.
  if (std::error_code failed = m_open(paths::Parent(path), &folder)) {
    *error = "The sheet was not written: cannot open the folder " + paths::Parent(path) + ": " + failed.message() +
             ". Choose a folder that exists.";
    return false;
  }
  const sheet::SheetWritten written =
      sheet::WriteSheet(*folder, paths::FileName(path), format, content, sheet::UsersPaper());
  if (!written.ok) {
    Failure failure = written.failure;
    // The failure names the file as seen from its folder; the user gets the full path.
    failure.path = path;
    *error = "The sheet was not written: " + Describe(failure) + ". An earlier file of that name is as it was.";
    return false;
  }
  m_status = "Sheet written to " + path;
  return true;
}

ScenarioSource ScenarioDocument::Source() {
  ScenarioSource source;
  // A scenario without a file yields an empty source: no name, no digest and no word of unsaved
  // changes.
  if (m_path.empty()) return source;
  source.file = m_path;
  source.unsavedChanges = Modified();
  // The file's digest as it is now; a file that cannot be read gives none.
  std::unique_ptr<FileSystem> folder;
  FileContent content;
  // Both calls return something that tests true on failure, so the digest is taken only when
  // opening and reading succeeded. Otherwise it stays empty, and the source is still returned.
  if (!m_open(paths::Parent(m_path), &folder) &&
      !ReadWholeFile(*folder, paths::FileName(m_path), kMaxScenarioFileBytes, &content)) {
    source.sha256 = Sha256Hex(content.bytes);
  }
  return source;
}

// Empty text means that there is nothing to ask. That is also the answer when the work folder
// cannot be opened, as Run reports that failure itself.
std::string ScenarioDocument::ReplaceQuestion() {
  std::unique_ptr<FileSystem> workFolder;
  if (m_open(m_place.folder, &workFolder)) return {};
  const std::string other = OtherScenariosProject(ReadRunRecord(*workFolder), Current(), Source());
  if (other.empty()) return {};
  return "The project in " + paths::ResolveAgainst(m_place.folder, kProjectFolder) + " was " + other +
         ".\n\nWriting this scenario replaces it. Go on, or go back and choose another work folder?";
}

CommandOutcome ScenarioDocument::Run(Recording recording, const ConfirmWarnings& confirm) {
  std::unique_ptr<FileSystem> workFolder;
  if (std::error_code error = m_open(m_place.folder, &workFolder)) {
    // The command is not started; the outcome is filled in by hand so that Explain can treat this
    // failure like one from the command.
    CommandOutcome outcome;
    outcome.status = CommandStatus::kWriteFailed;
    outcome.projectFolder = paths::ResolveAgainst(m_place.folder, kProjectFolder);
    outcome.failures.push_back(Failure{"open", m_place.folder, error, {}});
    return outcome;
  }
  // The command reads the floor now: the file may have changed since it was chosen (saved again from a modelling
  // tool, say). Those bytes are checked, give the extent the camera is placed with and are the bytes written, so
  // the warnings asked about are those of the floor written.
  CommandOptions options;
  options.confirm = confirm;
  options.userSelected = Choice() == FloorChoice::kUserSelected;
  options.source = Source();
  // Passes Current and not the edited value, so after a fallback the command gets the default
  // floor, as the note on the floor says.
  return RunScenarioCommand(Current(), recording, m_place, *workFolder, m_launcher, options);
}

UserMessage ScenarioDocument::Explain(const CommandOutcome& outcome) {
  std::unique_ptr<FileSystem> workFolder;
  // A folder that cannot be opened is no reason to give no explanation: ExplainCommand then gets a
  // null file system.
  if (m_open(m_place.folder, &workFolder)) workFolder.reset();
  return ExplainCommand(outcome, m_place, workFolder.get());
}

}  // namespace egressa
