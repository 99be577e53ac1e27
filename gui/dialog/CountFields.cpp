// The counts and the seed: typed, stepped, marked and shown.
#include "dialog/CountFields.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "dialog/ShownText.h"
#include "dialog/UpDownControl.h"
#include "editing/Counts.h"
#include "editing/ScenarioDocument.h"
#include "resources/DialogTemplate.h"

namespace egressa {

namespace {

using namespace dialog_template;  // the control identifiers

const wxColour kRefusedBackground(255, 214, 214);

struct CountControls {
  int edit;
  int arrows;
  CountField field;
  const char* name;  // in the summary's notes
};

constexpr CountControls kCounts[] = {
    {kPairsEdit, kPairsSpin, CountField::kPairs, "pairs"},
    {kAdultsEdit, kAdultsSpin, CountField::kAdults, "adults"},
    {kChildrenEdit, kChildrenSpin, CountField::kChildren, "children"},
};

const CountControls& CountOf(int edit) {
  for (const CountControls& c : kCounts) {
    if (c.edit == edit) return c;
  }
  return kCounts[0];
}

std::string TextOf(const wxTextCtrl& edit) { return std::string(edit.GetValue().utf8_str()); }

}  // namespace

CCountFields::CCountFields(wxWindow& dialog, ScenarioDocument& document, Listener listener)
    : m_dialog(dialog), m_document(document), m_listener(std::move(listener)) {
  for (const CountControls& c : kCounts) {
    const int id = c.edit;
    wxTextCtrl* edit = Edit(id);
    // Up and Down step the count as the arrows beside it do; leaving the field ends its typing.
    edit->Bind(wxEVT_KEY_DOWN, [this, id](wxKeyEvent& event) {
      switch (event.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
          Stepped(id, -1, false);
          return;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
          Stepped(id, 1, false);
          return;
        default:
          event.Skip();
      }
    });
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      EndTyping();
      event.Skip();
    });
    edit->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { Typed(id); });
    m_dialog.FindWindow(c.arrows)->Bind(wxEVT_UPDOWN_DELTA, [this, id](wxCommandEvent& event) {
      Stepped(id, event.GetInt(), event.GetExtraLong() != 0);
    });
  }
  wxTextCtrl* seed = Edit(kSeedEdit);
  seed->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    m_document.EndEdit();
    Show();  // an empty or refused seed shows the seed in force again
    event.Skip();
  });
  seed->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SeedTyped(); });
  m_dialog.FindWindow(kScatterOnFloor)->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
    m_document.SetScatter(event.IsChecked() ? Scatter::kFloor : Scatter::kSquare);
    Show();
    m_listener.changed();
  });
  m_dialog.FindWindow(kNewSeed)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_document.NewSeed();
    Show();
    m_listener.changed();
  });
}

wxTextCtrl* CCountFields::Edit(int id) const { return static_cast<wxTextCtrl*>(m_dialog.FindWindow(id)); }

void CCountFields::EndTyping() {
  m_document.EndEdit();
  m_typing = 0;
}

void CCountFields::Show() {
  bool rewritten = false;
  for (const CountControls& c : kCounts) {
    wxTextCtrl* edit = Edit(c.edit);
    const int32_t wanted = m_document.Edited().Count(c.field);
    if (edit->GetValue().empty() || ClampCount(ReadCount(TextOf(*edit))) != wanted) {
      edit->ChangeValue(std::to_string(wanted));
      rewritten = true;
    }
    Mark(c.edit);
  }
  // Where the people in no group stand, and the seed (used only on the floor).
  const Scenario& value = m_document.Edited().Value();
  const bool onFloor = value.scatter == Scatter::kFloor;
  static_cast<wxCheckBox*>(m_dialog.FindWindow(kScatterOnFloor))->SetValue(onFloor);
  wxTextCtrl* seed = Edit(kSeedEdit);
  if (seed->GetValue() != std::to_string(value.seed)) seed->ChangeValue(std::to_string(value.seed));
  seed->SetBackgroundColour(wxNullColour);
  for (int id : {kSeedLabel, kSeedEdit, kNewSeed}) m_dialog.FindWindow(id)->Enable(onFloor);
  // A field written anew loses its note in the summary.
  if (rewritten) m_listener.changed();
}

std::string CCountFields::SummaryNotes() const {
  std::string notes;
  for (const CountControls& c : kCounts) {
    const std::string typed = TextOf(*Edit(c.edit));
    const std::string note = CountNote(c.name, typed, ReadCount(typed));
    if (!note.empty()) notes += "; " + note;
  }
  return notes;
}

void CCountFields::Typed(int edit) {
  // Typing into one field is one step until the field is left.
  if (m_typing != edit) {
    m_document.EndEdit();
    m_typing = edit;
  }
  Take(edit);
}

void CCountFields::Stepped(int edit, int delta, bool held) {
  if (delta == 0) return;
  // A press is a step of its own; the repeats of a held arrow join it.
  if (!held) m_document.EndEdit();
  m_typing = 0;
  wxTextCtrl* field = Edit(edit);
  field->ChangeValue(std::to_string(StepCount(ReadCount(TextOf(*field)), delta)));
  Take(edit);
}

void CCountFields::Take(int edit) {
  wxTextCtrl* field = Edit(edit);
  const int32_t value = ReadCount(TextOf(*field));
  const int32_t held = ClampCount(value);
  if (held != value) {
    field->ChangeValue(std::to_string(held));
    field->SetInsertionPointEnd();
  }
  Mark(edit);
  m_document.SetCount(CountOf(edit).field, held, /*typing=*/true);
  m_listener.changed();
}

void CCountFields::Mark(int edit) {
  // Text that is not a plain number (pasted "abc" or "7 people") is marked, and the summary says
  // what it counts as.
  wxTextCtrl* field = Edit(edit);
  const std::string typed = TextOf(*field);
  const std::string note = CountNote(CountOf(edit).name, typed, ReadCount(typed));
  const wxColour background = note.empty() ? wxNullColour : kRefusedBackground;
  if (field->GetBackgroundColour() != background || !note.empty()) {
    field->SetBackgroundColour(background);
    field->SetToolTip(note.empty() ? m_listener.toolTipOf(edit) : "Not a plain number: " + ShownText(note));
    field->Refresh();
  }
}

void CCountFields::SeedTyped() {
  wxTextCtrl* edit = Edit(kSeedEdit);
  const std::string typed = TextOf(*edit);
  // Digits only (the validator keeps others out); more than the largest seed is refused as typed.
  std::optional<uint32_t> seed;
  if (!typed.empty() && typed.size() <= 10 &&
      std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const unsigned long long value = std::stoull(typed);
    if (value <= UINT32_MAX) seed = static_cast<uint32_t>(value);
  }
  edit->SetBackgroundColour(seed || typed.empty() ? wxNullColour : kRefusedBackground);
  edit->Refresh();
  if (!seed) {
    if (!typed.empty()) {
      m_document.SetStatus("The seed is a whole number from 0 to " + std::to_string(UINT32_MAX) + "; " +
                           std::to_string(m_document.Edited().Value().seed) + " is still in force");
      m_listener.statusChanged();
    }
    return;
  }
  m_document.SetSeed(*seed, /*typing=*/true);
  m_listener.changed();
}

}  // namespace egressa
