// The main dialog's commands: its one action table, and the menus and the help made from it.
#include <cctype>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/menu.h>

#include "dialog/EscapeDlg.h"
#include "dialog/ShownText.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "resources/DialogTemplate.h"

namespace egressa {

namespace {

using namespace dialog_template;  // the control identifiers

// Ties the id, menu text, keys, help words, enabling test and handler of the dialog's commands
// together in one list of rows, and makes the popup menus and the help from those rows.
// MakeActions returns the table, which the other methods read back through m_actions. A menu
// choice runs from ShowViewMenu or ShowScenarioMenu into RunChosen, which checks it against the
// menu shown and passes it to OpenRecent or to the table. The handlers capture the dialog and ask
// m_document and m_floorView for their state when called, so the dialog must outlive the table.
constexpr int kCtrl = wxMOD_CONTROL;
constexpr int kShift = wxMOD_SHIFT;

// A row that only describes keys the view, or the access keys, work themselves.
Action Keys(HelpSection section, std::string keys, std::string help) {
  // Leaves keys and run unset: helpKeys is wording for the help, so a text such as "arrows" needs
  // no chord, and nothing is run from such a row.
  Action row;
  row.section = section;
  row.helpKeys = std::move(keys);
  row.help = std::move(help);
  return row;
}

// A row that only gives a control its tooltip.
Action Tip(int control, std::string tooltip) {
  // The tooltip is tied to its window through control alone; id, keys and run stay unset, so the
  // row describes a control without being a command.
  Action row;
  row.control = control;
  row.tooltip = std::move(tooltip);
  return row;
}

}  // namespace

// Rows are appended in the order the help is to list them, the view's keys first, so moving a
// push_back moves a line of the help. Building the table reads neither m_document nor m_floorView;
// the lambdas do so when they are called.
ActionTable CEscapeDlg::MakeActions() {
  const auto selected = [this] { return m_document->Selected().has_value(); };
  // Makes a handler for one kind of recording. The inner lambda copies recording, because the
  // parameter is gone by the time a key or button calls the handler.
  const auto command = [this](Recording recording) { return [this, recording] { OnCommand(recording); }; };
  std::vector<Action> rows;

  // ---- the view's keys (Alt+I takes the focus there), in the help's order ----
  rows.push_back(Keys(HelpSection::kView, "arrows", "move the crosshair (Shift: ten times as far)"));
  rows.push_back(Keys(HelpSection::kView, "Space", "place at the crosshair"));
  rows.push_back(Keys(HelpSection::kView, "Enter", "place, or edit the selected placement"));
  rows.push_back(Keys(HelpSection::kView, "Tab, Shift+Tab", "select the next or previous placement"));
  {
    Action remove;
    remove.id = kMenuRemove;
    // A function instead of a fixed menuText, since the words follow the selection: "Remove " and
    // the placement's name, or plain "Remove" when nothing is selected. The test comes before the
    // dereference because the label may be asked for without a selection.
    remove.label = [this] {
      const std::optional<PlacementRef> chosen = m_document->Selected();
      return chosen ? "Remove " + PlacementName(*chosen) : std::string("Remove");
    };
    // wxWidgets reports the numeric keypad's Delete under its own key code, so both are listed.
    // The same holds for the keypad's 0 and Enter further down.
    remove.keys = {{wxMOD_NONE, WXK_DELETE}, {wxMOD_NONE, WXK_NUMPAD_DELETE}};
    // Delete without a modifier also edits text in a field, so the row narrows its keys to the
    // placements' scope instead of the default that the Ctrl chords keep.
    remove.scope = KeyScope::kPlacements;
    remove.section = HelpSection::kView;
    remove.help = "remove the selected placement";
    remove.run = [this] { RemoveSelected(); };
    remove.enabled = selected;
    rows.push_back(std::move(remove));
  }
  {
    Action edit;
    edit.id = kMenuEditPosition;
    edit.menuText = "Edit position...";
    edit.keys = {{wxMOD_NONE, WXK_F2}};
    edit.scope = KeyScope::kPlacements;
    edit.section = HelpSection::kView;
    edit.help = "type its position";
    edit.run = [this] { EditSelected(); };
    edit.enabled = selected;
    rows.push_back(std::move(edit));
  }
  rows.push_back(Keys(HelpSection::kView, "+ and -", "zoom"));
  {
    Action fit;
    fit.id = kMenuFit;
    fit.menuText = "Fit the floor";
    fit.keys = {{kCtrl, '0'}, {kCtrl, WXK_NUMPAD0}};
    fit.section = HelpSection::kView;
    fit.helpKeys = "Home or Ctrl+0";  // Home is the view's own
    fit.help = "fit the floor";
    fit.run = [this] { m_floorView->FitFloor(); };
    rows.push_back(std::move(fit));
  }
  {
    Action walks;
    walks.id = kMenuShowWalks;
    // The words name what the command would do next, so they are worked out anew at each call:
    // "Hide walking distances" while the map is showing.
    walks.label = [this] { return ShowingWalks() ? std::string("Hide walking distances") : "Show walking distances"; };
    walks.keys = {{kCtrl, 'M'}};
    walks.section = HelpSection::kView;
    walks.help = "show or hide the map of walking distances";
    walks.run = [this] {
      // The check box holds the state, so the command flips the box first and keeps it in step
      // with the map. SetValue sends no check box event, which is why ShowWalks has to be called
      // here. The pointer is used untested, so the controls must exist before this runs.
      auto* box = static_cast<wxCheckBox*>(FindWindow(kShowWalks));
      box->SetValue(!box->GetValue());
      ShowWalks();
    };
    rows.push_back(std::move(walks));
  }
  {
    Action checks;
    checks.id = kMenuChecks;
    checks.menuText = "Checks...";
    checks.keys = {{kCtrl, 'K'}};
    checks.section = HelpSection::kView;
    checks.help = "list what the checks say now";
    checks.run = [this] { ShowChecks(); };
    rows.push_back(std::move(checks));
  }
  {
    Action grid;
    grid.id = kMenuGrid;
    grid.label = [this] { return m_floorView->GridShown() ? std::string("Hide the grid") : "Show the grid"; };
    grid.keys = {{kCtrl, 'G'}};
    grid.section = HelpSection::kView;
    grid.help = "show or hide the grid of 1, 5 or 10 m (placements snap; Shift: freely)";
    grid.run = [this] {
      // The grid's state lives in the view and not in a check box. The preview is refreshed after
      // the switch, as the place a new placement snaps to depends on whether the grid is on.
      m_floorView->ShowGrid(!m_floorView->GridShown());
      m_floorView->RefreshPreview();
    };
    rows.push_back(std::move(grid));
  }
  // Four rows from two choices: turn picks turning or widening, back picks the reverse direction.
  // For kMenuNarrowExit turn is false and back is true, which gives Shift+W, the help "narrow it"
  // and a sign of -1, so WidenSelected gets -kWidenStep.
  for (const int id : {kMenuTurnExit, kMenuTurnExitBack, kMenuWidenExit, kMenuNarrowExit}) {
    Action change;
    change.id = id;
    const bool turn = id == kMenuTurnExit || id == kMenuTurnExitBack;
    const bool back = id == kMenuTurnExitBack || id == kMenuNarrowExit;
    change.menuText =
        turn ? (back ? "Turn the exit back" : "Turn the exit") : (back ? "Narrow the exit" : "Widen the exit");
    change.keys = {{back ? wxMOD_SHIFT : wxMOD_NONE, turn ? 'R' : 'W'}};
    change.scope = KeyScope::kPlacements;
    change.section = HelpSection::kView;
    // The two forward rows name the wheel beside their key, and a wheel gesture cannot be written
    // as a chord in keys. The backward rows leave helpKeys unset.
    if (!back) change.helpKeys = turn ? "R or Ctrl+wheel" : "W or Shift+wheel";
    change.help = turn ? (back ? "turn it back" : "turn the selected exit by 15 degrees")
                       : (back ? "narrow it" : "widen the selected exit by 0.1 m");
    // turn and back are copied, since both are locals of one pass of the loop and the handler runs
    // long after it. The scenario is shown again just when the document's call returns true.
    change.run = [this, turn, back] {
      const double sign = back ? -1.0 : 1.0;
      if (turn ? m_document->TurnSelected(sign * kTurnStep) : m_document->WidenSelected(sign * kWidenStep)) {
        ShowScenario();
      }
    };
    // Stricter than the shared selected test: a selected group leaves these four disabled, because
    // turning and widening apply to exits. The check for a selection comes first, so an empty
    // optional is not dereferenced.
    change.enabled = [this] {
      const std::optional<PlacementRef> chosen = m_document->Selected();
      return chosen && chosen->kind == PlacementKind::kExit;
    };
    rows.push_back(std::move(change));
  }
  {
    Action planExits;
    planExits.id = kMenuPlanExits;
    planExits.menuText = "Exits from the plan...";
    planExits.keys = {{kCtrl | kShift, 'E'}};
    planExits.section = HelpSection::kView;
    planExits.help = "place the exits in openings the floor's import found";
    planExits.run = [this] { TakePlanExits(); };
    // With no openings in the floor there is nothing to choose from, so the command is off until a
    // floor that has at least one is loaded.
    planExits.enabled = [this] { return !m_document->Floor().openings.empty(); };
    rows.push_back(std::move(planExits));
  }
  rows.push_back(Keys(HelpSection::kView, "Menu or Shift+F10", "the view's menu"));
  rows.push_back(Keys(HelpSection::kView, "Escape", "give up the selection"));

  // ---- keys anywhere, in the help's order ----
  rows.push_back(Keys(HelpSection::kAnywhere, "Alt and the underlined letter", "that control"));
  {
    Action run;
    // The button's window id doubles as the action's id. HelpText relies on this: it looks up the
    // row and the button with the same number.
    run.id = kRunBehavior;
    run.control = kRunBehavior;
    run.keys = {{wxMOD_NONE, WXK_RETURN}, {wxMOD_NONE, WXK_NUMPAD_ENTER}};
    run.tooltip = "Writes the project bProj/ in the work folder for what is shown and starts the simulator with it";
    run.section = HelpSection::kAnywhere;
    // Enter runs it wherever the focus is, the view and a list cell being typed in aside (the help says what
    // it does there); when no project can be written the status line says why.
    run.help = "Run Behavior, but in the view (above) and in a list cell (takes the value)";
    run.run = command(Recording::kNone);
    rows.push_back(std::move(run));
  }
  {
    Action cancel;
    // Uses wxID_CANCEL and not the template's kCancel, because WindowId gives the button that id
    // when it is created. A row under kCancel would not match the window.
    cancel.id = wxID_CANCEL;
    cancel.control = wxID_CANCEL;
    cancel.keys = {{wxMOD_NONE, WXK_ESCAPE}};
    cancel.tooltip = "Closes without writing anything; asks first about unsaved changes";
    cancel.section = HelpSection::kAnywhere;
    cancel.help = "Cancel";
    cancel.run = [this] { Leave(); };
    rows.push_back(std::move(cancel));
  }
  {
    Action undo;
    undo.id = kMenuUndo;
    undo.label = [this] { return m_document->UndoLabel(); };
    undo.keys = {{kCtrl, 'Z'}};
    undo.section = HelpSection::kAnywhere;
    undo.help = "undo";
    undo.run = [this] { Undo(); };
    undo.enabled = [this] { return m_document->Edited().CanUndo(); };
    rows.push_back(std::move(undo));
  }
  {
    Action redo;
    redo.id = kMenuRedo;
    redo.label = [this] { return m_document->RedoLabel(); };
    // Both common chords for redo are bound. Ctrl+Shift+Z differs from undo's Ctrl+Z by the Shift
    // alone, so the modifiers have to match exactly for the two to stay apart.
    redo.keys = {{kCtrl, 'Y'}, {kCtrl | kShift, 'Z'}};
    redo.section = HelpSection::kAnywhere;
    redo.help = "redo";
    redo.run = [this] { Redo(); };
    redo.enabled = [this] { return m_document->Edited().CanRedo(); };
    rows.push_back(std::move(redo));
  }
  // Commands that differ just in their data. The handler is a pointer to a member function without
  // parameters, so a command that needs an argument, such as saving, gets its own block.
  const struct {
    int id;
    const char* menuText;
    KeyChord key;
    const char* help;
    void (CEscapeDlg::*run)();
  } files[] = {
      {kMenuNew, "New scenario", {kCtrl, 'N'}, "new scenario", &CEscapeDlg::NewScenario},
      {kMenuOpen, "Open scenario...", {kCtrl, 'O'}, "open", &CEscapeDlg::AskAndOpen},
  };
  for (const auto& f : files) {
    Action file;
    file.id = f.id;
    file.menuText = f.menuText;
    file.keys = {f.key};
    file.section = HelpSection::kAnywhere;
    file.help = f.help;
    // The member pointer is copied into the lambda. Capturing f by reference would leave it
    // pointing into the local array files, which is gone once the table is returned.
    file.run = [this, run = f.run] { (this->*run)(); };
    rows.push_back(std::move(file));
  }
  // The first pass makes Save with Ctrl+S, the second Save as with Ctrl+Shift+S. The same flag is
  // copied into the handler and tells AskAndSave which of the two was asked for.
  for (const bool as : {false, true}) {
    Action save;
    save.id = as ? kMenuSaveAs : kMenuSave;
    save.menuText = as ? "Save scenario as..." : "Save scenario";
    save.keys = {{as ? kCtrl | kShift : kCtrl, 'S'}};
    save.section = HelpSection::kAnywhere;
    save.help = as ? "save as" : "save";
    save.run = [this, as] { AskAndSave(as); };
    rows.push_back(std::move(save));
  }
  {
    Action exportSheet;
    exportSheet.id = kMenuExportSheet;
    exportSheet.menuText = "Export sheet...";
    exportSheet.keys = {{kCtrl, 'E'}};
    exportSheet.section = HelpSection::kAnywhere;
    exportSheet.help = "export the scenario's sheet (PDF, SVG, PNG)";
    exportSheet.run = [this] {
      // No value and an empty path both count as no file chosen, and then nothing is exported.
      const std::optional<std::string> chosen = m_services.chooseSheetFile(this, m_document->SuggestedSheetPath());
      if (chosen && !chosen->empty()) ExportSheet(*chosen);
    };
    rows.push_back(std::move(exportSheet));
  }
  {
    Action help;
    help.id = kHelp;
    help.control = kHelp;
    help.keys = {{wxMOD_NONE, WXK_F1}};
    help.tooltip = "The mouse, the keys and the colours of the view";
    help.section = HelpSection::kAnywhere;
    help.help = "this help";
    help.run = [this] { ShowHelp(); };
    rows.push_back(std::move(help));
  }

  // ---- commands without keys of their own ----
  for (const bool xsi : {true, false}) {
    // Handled as Run Behavior is, through the same OnCommand, with another Recording value. No
    // keys are set, so the button and its access letter are the ways in.
    Action recorded;
    recorded.id = xsi ? kCreateXSI : kCreateAVI;
    recorded.control = recorded.id;
    recorded.tooltip = xsi ? "As Run Behavior, and the simulator also records every actor's motion into "
                             "h:\\mocap.xsi, 24 frames a second until everybody is out"
                           : "As Run Behavior, and the simulator also captures a movie into test.avi in the work "
                             "folder, 24 frames a second until everybody is out";
    recorded.run = command(xsi ? Recording::kXSI : Recording::kAVI);
    rows.push_back(std::move(recorded));
  }
  for (const bool groups : {true, false}) {
    Action clear;
    clear.id = groups ? kMenuClearGroups : kMenuClearExits;
    clear.menuText = groups ? "Clear groups" : "Clear exits";
    const PlacementKind kind = groups ? PlacementKind::kGroup : PlacementKind::kExit;
    // kind is worked out once per row and copied, so one handler serves both. The view is brought
    // up to date just when Clear returns true.
    clear.run = [this, kind] {
      if (m_document->Clear(kind)) ShowScenario();
    };
    clear.enabled = [this, groups] {
      const Scenario& value = m_document->Edited().Value();
      return groups ? !value.groups.empty() : !value.exits.empty();
    };
    rows.push_back(std::move(clear));
  }
  {
    Action menu;
    menu.id = kScenarioMenu;
    menu.control = kScenarioMenu;
    menu.tooltip = "New, open, recent and save scenario files; export its sheet; undo and redo";
    menu.run = [this] { ShowScenarioMenu(); };
    rows.push_back(std::move(menu));
  }
  {
    Action browse;
    browse.id = kBrowse;
    browse.control = kBrowse;
    browse.tooltip = "Chooses a dotXSI floor plan file, or a DXF drawing to make one from";
    browse.run = [this] { BrowseFloor(); };
    rows.push_back(std::move(browse));
  }
  {
    Action folder;
    folder.id = kChooseWorkFolder;
    folder.control = kChooseWorkFolder;
    folder.tooltip = "Chooses the folder that holds the templates (unchanged/) and receives the project";
    folder.run = [this] { ChooseWorkFolder(); };
    rows.push_back(std::move(folder));
  }

  // ---- what the other controls do, for their tooltips ----
  rows.push_back(Tip(kPairsEdit, "Mother-and-child pairs, two people each: 0 to 99"));
  rows.push_back(Tip(kAdultsEdit, "Adults besides the pairs: 0 to 99"));
  rows.push_back(Tip(kChildrenEdit, "Children besides the pairs: 0 to 99"));
  rows.push_back(Tip(kScatterOnFloor,
                     "Checked: the people no group takes stand at random points of the floor drawn from the seed, "
                     "the same points on every run. Unchecked: the simulator's script scatters them over the square "
                     "-60..60 itself, anew on every run"));
  rows.push_back(Tip(kSeedEdit,
                     "The seed of the random points on the floor, 0 to 4294967295: the same seed gives the same "
                     "points"));
  rows.push_back(Tip(kNewSeed, "Draws a new seed: another set of random points on the floor"));
  rows.push_back(Tip(kShowWalks,
                     "Lays the map of walking distances to the nearest exit under the placements: near to far in "
                     "dim green, olive and red, hatched where no exit can be reached, the walk limit's contour in "
                     "magenta (also Ctrl+M)"));
  rows.push_back(Tip(kWalkLimitEdit,
                     "The longest walk in metres anyone should have to an exit, 35 in many building codes: longer "
                     "walks, and a most remote point beyond it, are checks; empty for none"));
  rows.push_back(Tip(kBasic, "The default floor, floor.xsi of the templates"));
  rows.push_back(Tip(kUserSelected, "The floor plan file chosen with \"...\""));
  rows.push_back(Tip(kPlacePeople,
                     "A click on the view (or Space there) places a group of ten people; up to 40 groups, then each "
                     "replaces the oldest"));
  rows.push_back(
      Tip(kPlaceExits, "A click on the view (or Space there) places an exit; up to 2, then each replaces the older"));
  rows.push_back(Tip(kPlacementsList,
                     "Every exit and group with its world x and z and the people it gets; click x or z to type it, "
                     "Delete removes, F2 edits the position"));
  return ActionTable(std::move(rows));
}

// Joins fixed paragraphs with the two key lists the table makes and ends with a paragraph for each
// recording or running button. The captions and access letters come from the live windows, so the
// controls must have been created first.
std::string CEscapeDlg::HelpText() const {
  std::string view;
  // A letter of 0 means the view has no access key; view then stays empty and the heading reads
  // "Keys, in the view:". Otherwise the heading gains a remark in brackets naming the Alt chord.
  if (const int letter = AccessLetterOf(kViewPlaceholder))
    view = " (" + ChordText({wxMOD_ALT, letter}) + " takes you there)";
  std::string text =
      "Mouse, on the view:\n"
      "  click: select the placement drawn there, else place a group (or an exit) there\n"
      "  drag a selected placement: move it\n"
      "  double click on a placement: type its position\n"
      "  right click: the view's menu; wheel: zoom; middle or right drag: pan\n"
      "\n"
      "Keys, in the view" +
      view + ":\n" + m_actions.Help(HelpSection::kView) + "\nKeys anywhere:\n" +
      m_actions.Help(HelpSection::kAnywhere) +
      "\n"
      "The view shows, from above and at true scale, what the simulator will get: the floor (its outline red, "
      "its walkable area dark green; for a floor imported from a drawing, its walls brown, its obstacles blue "
      "and its room names), "
      "each group of ten people as the simulator makes it (green; grey when no people are left for it), "
      "the exits (the first blue, the second cyan; the default exits the simulator takes when fewer than "
      "2 are placed, yellow and dashed) and, dashed in grey, the square where people no group takes are "
      "scattered. The selected placement and the keyboard's crosshair are orange.\n"
      "\n"
      "The walks: the line under the summary gives the farthest walk anyone has to the exit the simulator's "
      "script sends them to and a first estimate of the evacuation time; the line under it what the checks say, "
      "as soon as they say it, and the people and places they concern are marked with pink squares. The cursor "
      "line gives the walk from the point under the cursor to the nearest exit, around walls and holes at 0.25 m "
      "from them; the selected group's walk from its centre to its exit is drawn in white. Show walking distances "
      "(Ctrl+M) lays the map of walks under the placements: dim green near the exits, olive, then red far away, "
      "hatched in grey where no exit can be reached, and the walk limit's contour in magenta; its legend gives "
      "the metres.\n";
  // The commands, in the words of their tooltips.
  for (int id : {kRunBehavior, kCreateXSI, kCreateAVI}) {
    const Action* action = m_actions.Find(id);
    const wxWindow* button = FindWindow(id);
    // The test for an empty tooltip also protects the next step, which overwrites the first
    // character.
    if (action == nullptr || button == nullptr || action->tooltip.empty()) continue;
    std::string what = action->tooltip;
    // The tooltip follows a colon, so "Writes the project" becomes "writes the project". The cast
    // matters because tolower is undefined for a negative char. The full stop is added below, so
    // the tooltips themselves end without one.
    what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    text += "\n" + std::string(wxControl::RemoveMnemonics(button->GetLabel()).utf8_str()) + " (" +
            m_actions.KeyOf(id, AccessLetterOf(id)) + "): " + what + ".";
  }
  return text;
}

// Lists ids and leaves the words and the enabling to the table. Turning back and narrowing are not
// offered here; they stay on Shift+R and Shift+W.
void CEscapeDlg::ShowViewMenu(wxPoint pixel) {
  wxMenu menu;
  m_actions.AppendTo(
      menu, {kMenuRemove, kMenuEditPosition, kMenuTurnExit, kMenuWidenExit, ActionTable::kSeparator, kMenuClearGroups,
             kMenuClearExits, kMenuPlanExits, ActionTable::kSeparator, kMenuUndo, kMenuRedo, kMenuFit, kMenuGrid,
             kMenuShowWalks, kMenuChecks, ActionTable::kSeparator, kMenuOpen, kMenuSave, kMenuSaveAs});
  RunChosen(m_floorView, menu, pixel);
}

void CEscapeDlg::ShowScenarioMenu() {
  wxMenu menu;
  m_actions.AppendTo(menu, {kMenuNew, kMenuOpen});
  // On the heap because AppendSubMenu hands it to menu, which deletes it. The submenu is built
  // anew at each opening, so it follows the document's current list.
  auto* recent = new wxMenu;
  const std::vector<std::string>& files = m_document->RecentFiles();
  // The position in the list is coded in the item's id: the third file gets kMenuRecentFirst + 2
  // and the label "&3 " with its name and folder. RunChosen subtracts kMenuRecentFirst to get the
  // index 2 back, so the two must change together.
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A name may hold any byte: control characters are shown escaped, so an item is one line.
    recent->Append(kMenuRecentFirst + static_cast<int>(i),
                   wxString::Format("&%d ", static_cast<int>(i + 1)) +
                       ShownText(text::Printable(paths::FileName(files[i]) + "  (" + paths::Parent(files[i]) + ")")));
  }
  // The placeholder borrows the first file's id. Disabling it is what keeps RunChosen from opening
  // entry 0 of an empty list.
  if (files.empty()) {
    recent->Append(kMenuRecentFirst, "No recent files");
    recent->Enable(kMenuRecentFirst, false);
  }
  menu.AppendSubMenu(recent, "Open recent");
  m_actions.AppendTo(menu, {kMenuSave, kMenuSaveAs, ActionTable::kSeparator, kMenuExportSheet, ActionTable::kSeparator,
                            kMenuUndo, kMenuRedo});
  wxWindow* button = FindWindow(kScenarioMenu);
  // The offset is the button's height, so the menu opens under the button's lower left corner and
  // does not cover it.
  RunChosen(button, menu, wxPoint(0, button->GetSize().y));
}

// Shared end of both menus. It waits for the choice, then runs it while menu, a local of the
// caller, still exists.
void CEscapeDlg::RunChosen(wxWindow* window, wxMenu& menu, wxPoint pixel) {
  const int chosen = m_services.chooseFromMenu(window, menu, pixel);
  // Only an item that was offered and enabled does anything.
  const wxMenuItem* item = chosen == wxID_NONE ? nullptr : menu.FindItem(chosen);
  if (item == nullptr || !item->IsEnabled()) return;
  // Recent files have no rows in the table, so their ids are sorted out before Run is reached. The
  // range is half open: with n for kMaxRecentFiles, the last id taken is kMenuRecentFirst + n - 1.
  if (chosen >= kMenuRecentFirst && chosen < kMenuRecentFirst + static_cast<int>(kMaxRecentFiles)) {
    OpenRecent(static_cast<std::size_t>(chosen - kMenuRecentFirst));
    return;
  }
  m_actions.Run(chosen);
}

}  // namespace egressa
