// The placements list beside the floor view: every exit and group with its world x and z and the
// people it gets, selected in step with the view, its x and z edited in place.
//
// Contract:
//  - ShowRows shows the document's rows (PlacementRow), changing only the cells that differ, and
//    selects the document's selection; filling it is never taken for the user's doing.
//  - A row the user selects becomes the document's selection (`selected` is called after).
//  - A coordinate typed into a cell moves that placement on one axis (the document's rules); text
//    that is no number leaves it where it is and the status line says why. A cell left as shown
//    (rounded to the hundredth) changes nothing. `edited` is called once the edit has ended.
//  - Editing() tells while a cell is being edited (its keys are its own then).
#pragma once

#include <functional>

#include <wx/dataview.h>

namespace egressa {

class ScenarioDocument;

class CPlacementsList : public wxDataViewListCtrl {
 public:
  CPlacementsList(wxWindow* parent, wxWindowID id, ScenarioDocument& document);
  ~CPlacementsList() override;

  std::function<void()> selected;  // the user chose a row (or none)
  std::function<void()> edited;    // a cell's edit ended: the placements may have moved

  void ShowRows();
  void ShowSelection();
  bool Editing() const { return m_editing; }
  // The focus is on the list or inside it (its cell editor).
  bool HasFocusWithin() const;

 private:
  void OnSelection(wxDataViewEvent& event);
  void OnValue(wxDataViewEvent& event);
  void OnEditingStarted(wxDataViewEvent& event);
  void OnEditingDone(wxDataViewEvent& event);

  ScenarioDocument& m_document;
  bool m_filling = false;  // the rows are being set from the document: not the user's doing
  bool m_editing = false;  // a cell is being edited
};

}  // namespace egressa
