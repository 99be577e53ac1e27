// The placements list: rows shown from the document, selections and typed coordinates taken back.
#include "dialog/PlacementsList.h"

#include <string>
#include <vector>

#include "dialog/ShownText.h"
#include "editing/ScenarioDocument.h"
#include "scenario/Metres.h"

namespace egressa {

namespace {

// These values index the list's columns, so they must follow the order of the AppendTextColumn
// calls and of the texts in Cells.
enum ListColumn : unsigned { kNameColumn, kXColumn, kZColumn, kPeopleColumn };

// A coordinate as the list shows it: in metres, to the millimetre.
wxString Coordinate(float value, double unitsPerMetre) { return ShownText(MetreCoordinate(value, unitsPerMetre)); }

std::vector<wxString> Cells(const PlacementRow& row, double unitsPerMetre) {
  // A negative count of people gives an empty cell, whereas 0 is shown as a number.
  return {ShownText(row.name), Coordinate(row.at.x, unitsPerMetre), Coordinate(row.at.z, unitsPerMetre),
          row.people < 0 ? wxString() : wxString::Format("%d", row.people)};
}

}  // namespace

CPlacementsList::CPlacementsList(wxWindow* parent, wxWindowID id, ScenarioDocument& document)
    : wxDataViewListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxDV_SINGLE | wxDV_ROW_LINES),
      m_document(document) {
  // Widths are measured in the control's own font, with a sample number standing for the
  // coordinates, so they follow font and scaling.
  const int pad = FromDIP(20);
  const int widths[] = {GetTextExtent("Placement").x + pad, GetTextExtent("-0000.00").x + pad,
                        GetTextExtent("-0000.00").x + pad, GetTextExtent("People").x + pad};
  AppendTextColumn("Placement", wxDATAVIEW_CELL_INERT, widths[kNameColumn]);
  AppendTextColumn("x (m)", wxDATAVIEW_CELL_EDITABLE, widths[kXColumn], wxALIGN_RIGHT);
  AppendTextColumn("z (m)", wxDATAVIEW_CELL_EDITABLE, widths[kZColumn], wxALIGN_RIGHT);
  AppendTextColumn("People", wxDATAVIEW_CELL_INERT, widths[kPeopleColumn], wxALIGN_RIGHT);
  SetMinSize(wxSize(widths[0] + widths[1] + widths[2] + widths[3] + FromDIP(24), FromDIP(120)));

  Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CPlacementsList::OnSelection, this);
  Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &CPlacementsList::OnValue, this);
  Bind(wxEVT_DATAVIEW_ITEM_EDITING_STARTED, &CPlacementsList::OnEditingStarted, this);
  Bind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, &CPlacementsList::OnEditingDone, this);
}

// The toolkit's list ends an edit still open when it is destroyed, after this class's part of it is
// gone: its events must no longer reach this class's handlers (nor, through them, the document).
CPlacementsList::~CPlacementsList() {
  // Each call mirrors a Bind in the constructor with the same event, method and object; a handler
  // bound there needs its counterpart here.
  Unbind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CPlacementsList::OnSelection, this);
  Unbind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &CPlacementsList::OnValue, this);
  Unbind(wxEVT_DATAVIEW_ITEM_EDITING_STARTED, &CPlacementsList::OnEditingStarted, this);
  Unbind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, &CPlacementsList::OnEditingDone, this);
}

void CPlacementsList::OnEditingStarted(wxDataViewEvent& event) {
  m_editing = true;
  event.Skip();
}

void CPlacementsList::OnEditingDone(wxDataViewEvent& event) {
  m_editing = false;
  event.Skip();
}

void CPlacementsList::ShowRows() {
  const std::vector<PlacementRow> rows = m_document.Rows();
  // While this is set OnSelection and OnValue return at once. Otherwise texts filled in here could
  // be taken for typed ones, and rounded values written back to the document.
  m_filling = true;
  // Rows are rebuilt only when their number differs. With the same number the cells are updated in
  // place, even if the rows now stand for other placements, since row r of the list always means
  // row r of the document.
  if (static_cast<std::size_t>(GetItemCount()) != rows.size()) {
    DeleteAllItems();
    for (const PlacementRow& row : rows) {
      wxVector<wxVariant> data;
      for (const wxString& cell : Cells(row, m_document.UnitsPerMetre())) data.push_back(wxVariant(cell));
      AppendItem(data);
    }
  } else {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::vector<wxString> now = Cells(rows[r], m_document.UnitsPerMetre());
      for (unsigned c = 0; c < now.size(); ++c) {
        // Writing only the cells whose text differs leaves the others undisturbed.
        if (GetTextValue(static_cast<unsigned>(r), c) != now[c]) SetTextValue(now[c], static_cast<unsigned>(r), c);
      }
    }
  }
  m_filling = false;
  // Called after the flag is cleared, as ShowSelection sets and clears it itself; a rebuilt list
  // has lost its selection and gets it back here.
  ShowSelection();
}

void CPlacementsList::ShowSelection() {
  const std::optional<PlacementRef> chosen = m_document.Selected();
  m_filling = true;
  // Stays -1 when nothing is selected or the selected placement is not among the rows, and both
  // cases clear the list's selection.
  int row = -1;
  if (chosen) {
    const std::vector<PlacementRow> rows = m_document.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ref == *chosen) row = static_cast<int>(i);
    }
  }
  if (row < 0) {
    UnselectAll();
  } else if (GetSelectedRow() != row && row < GetItemCount()) {
    // Reached only for a row not yet selected, so a repeated call does not scroll the list. A
    // document row the list does not hold yet, such as index 4 while it shows four rows, is passed
    // over.
    SelectRow(static_cast<unsigned>(row));
    EnsureVisible(RowToItem(row));
  }
  m_filling = false;
}

bool CPlacementsList::HasFocusWithin() const {
  // The focus may be on a child window, such as a cell's editor, so the search climbs through the
  // parents.
  for (wxWindow* w = FindFocus(); w != nullptr; w = w->GetParent()) {
    if (w == this) return true;
  }
  return false;
}

void CPlacementsList::OnSelection(wxDataViewEvent&) {
  if (m_filling) return;
  const int row = GetSelectedRow();
  const std::vector<PlacementRow> rows = m_document.Rows();
  // No selected row, or one beyond the document's rows, clears the document's selection. It is
  // stored before the callback, which can then read the new one.
  m_document.Select(row >= 0 && static_cast<std::size_t>(row) < rows.size() ? std::optional(rows[row].ref)
                                                                            : std::nullopt);
  if (selected) selected();
}

void CPlacementsList::OnValue(wxDataViewEvent& event) {
  if (m_filling) return;
  const int row = ItemToRow(event.GetItem());
  const int column = event.GetColumn();
  const std::vector<PlacementRow> rows = m_document.Rows();
  // Only the two coordinate columns are taken back, and only for a row the document still has.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || (column != kXColumn && column != kZColumn)) return;
  const wxString typed = GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column));
  // A cell left as it was shown changes nothing (it shows the value rounded).
  if (typed == Coordinate(column == kXColumn ? rows[row].at.x : rows[row].at.z, m_document.UnitsPerMetre())) return;
  const std::string text(typed.utf8_str());
  std::string reason;
  // A refusal is put in the status after the placement's name; one without a reason leaves the
  // status alone.
  if (!m_document.SetCoordinate(rows[row].ref, column == kXColumn, text, &reason) && !reason.empty()) {
    m_document.SetStatus(rows[row].name + " " + reason);
  }
  // Shows the value the placement has, whether or not the text was taken, once the edit is over.
  CallAfter([this] {
    if (edited) edited();
  });
}

}  // namespace egressa
