// Access keys: the marked letter of a caption, and the control that has it worked as a click would.
#include "dialog/AccessKeys.h"

#include <cctype>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/window.h>

namespace egressa {

namespace {

// Tells the control's handlers what a click on it would: the event of its kind, from it.
void Notify(wxWindow& control, wxEventType type, int value) {
  wxCommandEvent event(type, control.GetId());
  event.SetEventObject(&control);
  event.SetInt(value);
  control.GetEventHandler()->ProcessEvent(event);
}

void Work(wxWindow& control, const AccessTarget& targetOf) {
  if (auto* check = dynamic_cast<wxCheckBox*>(&control)) {
    if (!check->IsEnabled()) return;
    check->SetFocus();
    check->SetValue(!check->GetValue());
    Notify(*check, wxEVT_CHECKBOX, check->GetValue() ? 1 : 0);
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(&control)) {
    if (!radio->IsEnabled()) return;
    radio->SetFocus();
    if (!radio->GetValue()) {
      radio->SetValue(true);
      Notify(*radio, wxEVT_RADIOBUTTON, 1);
    }
  } else if (dynamic_cast<wxButton*>(&control) != nullptr) {
    if (!control.IsEnabled()) return;
    control.SetFocus();
    Notify(control, wxEVT_BUTTON, 0);
  } else if (dynamic_cast<wxStaticText*>(&control) != nullptr) {
    wxWindow* target = targetOf ? targetOf(&control) : nullptr;
    if (target != nullptr && target->IsEnabled()) target->SetFocus();
  } else if (control.IsEnabled()) {
    control.SetFocus();
  }
}

// Only these have captions: other controls' labels may be their contents (an edit's, on Windows).
bool Captioned(wxWindow& window) {
  return dynamic_cast<wxStaticText*>(&window) != nullptr || dynamic_cast<wxButton*>(&window) != nullptr ||
         dynamic_cast<wxCheckBox*>(&window) != nullptr || dynamic_cast<wxRadioButton*>(&window) != nullptr;
}

wxWindow* Find(wxWindow& window, int letter) {
  for (wxWindow* child : window.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (Captioned(*child) && AccessLetter(child->GetLabel()) == letter) return child;
    if (wxWindow* inside = Find(*child, letter)) return inside;
  }
  return nullptr;
}

}  // namespace

int AccessLetter(const wxString& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;  // an ampersand shown
      continue;
    }
    const int next = static_cast<int>(caption[i + 1].GetValue());
    return next < 128 ? std::toupper(next) : next;
  }
  return 0;
}

bool PressAccessKey(wxWindow& window, int letter, const AccessTarget& targetOf) {
  wxWindow* control = Find(window, letter);
  if (control == nullptr) return false;
  Work(*control, targetOf);
  return true;
}

}  // namespace egressa
