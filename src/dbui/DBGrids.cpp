// The data-aware grid, its columns, and the older lookup list and combo on it.
#include "dbui/DBGrids.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "dbui/Published.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

// Shows the records of a dataset as grid rows, lets them be edited in place, and builds a lookup
// list and a drop-down combo on that grid. Dataset events come in through TGridDataLink and end in
// LayoutChanged, which rebuilds the columns, or UpdateRows, which refits the rows to the link's
// record buffer. User movement goes the other way: keys, clicks and the scroll bar move the
// dataset, and the grid's row follows from the resulting event. Typed text waits in FEditText
// until UpdateData writes it to the field. FInternal marks the grid's own adjustments, so that
// SelectCell does not take them for user movement.
QW_CLASS_IMPL(TColumn, "DBGrids")
QW_CLASS_IMPL(TDBGridColumns, "DBGrids")
QW_CLASS_IMPL(TGridDataLink, "DBGrids")
QW_PUBLISHED(TCustomDBGrid, "DBGrids",
             Property("DataSource", &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource).Unpublished(),
             Property("ReadOnly", &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly).Default(false).Unpublished(),
             Message(CM_WANTSPECIALKEY, &TCustomDBGrid::CMWantSpecialKey),
             Message(WM_VSCROLL, &TCustomDBGrid::WMVScroll))
QW_PUBLISHED(TDBGrid, "DBGrids", Property("DataSource"), Property("ReadOnly"), Property("BorderStyle"),
             Property("Color"), Property("FixedColor"), QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS,
             Event("OnColEnter", &TDBGrid::OnColEnter), Event("OnColExit", &TDBGrid::OnColExit), QW_DB_EVENTS)
QW_CLASS_IMPL(TDBLookupList, "DBLookup")
QW_CLASS_IMPL(TPopupGrid, "DBLookup")
QW_CLASS_IMPL(TComboButton, "DBLookup")
QW_CLASS_IMPL(TDBLookupCombo, "DBLookup")

namespace {

constexpr Integer cIndicatorWidth = 12;

/// The grid's cell editor: before the first change it asks the grid to put the record into edit
/// mode, and it drops characters the column's field cannot hold.
class TDBGridInplaceEdit : public TInplaceEdit {
public:
  explicit TDBGridInplaceEdit(TCustomDBGrid* AGrid) : TInplaceEdit(AGrid), FDBGrid(AGrid) {}

protected:
  // Only characters that alter the text matter here: printable ones, and 8, 22 and 24, which
  // backspace, Ctrl+V and Ctrl+X send. The validity test stands before CanEditModify, so a
  // rejected character does not put the record into edit mode. Characters from 128 up skip that
  // test because IsValidChar takes a single char.
  void KeyPress(WideChar& Key) override {
    TInplaceEdit::KeyPress(Key);
    const bool Changes = Key >= 32 || Key == 8 || Key == 22 || Key == 24;
    if (!Changes) return;
    TField* F = FDBGrid->SelectedField();
    if ((Key >= 32 && Key < 128 && F && !F->IsValidChar(char(Key))) || !FDBGrid->CanEditModify()) Key = 0;
  }
  // Delete and Shift+Insert change the text without passing a character through KeyPress, so they
  // need their own check. A refused key is zeroed and not handed to the base editor.
  void KeyDown(Word& Key, TShiftState Shift) override {
    if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) && !FDBGrid->CanEditModify()) {
      Key = 0;
      return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
  }

private:
  TCustomDBGrid* FDBGrid;
};

}  // namespace

TInplaceEdit* TCustomDBGrid::CreateEditor() { return new TDBGridInplaceEdit(this); }

// Tests the character only and leaves the dataset's state alone. Without a field, or from 128 up,
// the character is accepted here.
bool TCustomDBGrid::CanEditAcceptKey(WideChar Key) {
  TField* F = SelectedField();
  return !F || Key >= 128 || F->IsValidChar(char(Key));
}

// ---- TColumn

TColumn::TColumn(TCollection* Collection) : TCollectionItem(Collection) {}

void TColumn::SetFieldName(const AnsiString& Value) {
  FFieldName = Value;
  Changed(true);
}

// Falls back in three steps: the column's own title, the field's display name, then the bare field
// name, which still gives a heading while the dataset is closed.
AnsiString TColumn::TitleCaption() const {
  if (!FTitle.empty()) return FTitle;
  TField* F = Field();
  return F ? F->DisplayName() : FFieldName;
}

void TColumn::SetTitleCaption(const AnsiString& Value) {
  FTitle = Value;
  Changed(false);
}

// Zero or less means no fixed width; LayoutChanged then works one out from the field and the
// title.
Integer TColumn::Width() const { return FWidth; }

void TColumn::SetWidth(Integer Value) {
  FWidth = Value;
  Changed(true);
}

void TColumn::SetVisible(bool Value) {
  FVisible = Value;
  Changed(true);
}

// Looked up by name on every call and not cached, so it cannot outlive a closed or rebuilt
// dataset. Null while the dataset is inactive, the name is empty or no field matches; callers must
// allow for that.
TField* TColumn::Field() const {
  auto* Cols = dynamic_cast<TDBGridColumns*>(Collection());
  TDataSet* D = Cols && Cols->Grid() ? Cols->Grid()->DataLink()->DataSet() : nullptr;
  return D && D->Active() && !FFieldName.empty() ? D->FindField(FFieldName) : nullptr;
}

TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid) : TCollection(TColumn::StaticClass()), FGrid(Grid) {}

TPersistent* TDBGridColumns::GetOwner() { return FGrid; }

// EndUpdate has to run on the failure path too, or the collection would stay in its update state
// and stop reporting changes. The cast relies on the constructor having named TColumn as the item
// class.
TColumn* TDBGridColumns::Add() {
  BeginUpdate();
  TColumn* C = nullptr;
  try {
    C = static_cast<TColumn*>(TCollection::Add());
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return C;
}

// The item argument is ignored: a change to one column lays out the whole grid again.
void TDBGridColumns::Update(TCollectionItem*) {
  if (FGrid) FGrid->LayoutChanged();
}

// ---- TGridDataLink

void TGridDataLink::ActiveChanged() {
  if (FGrid) FGrid->LayoutChanged();
}
void TGridDataLink::LayoutChanged() {
  if (FGrid) FGrid->LayoutChanged();
}
void TGridDataLink::DataSetChanged() {
  if (FGrid) FGrid->DataChanged();
}
void TGridDataLink::DataSetScrolled(Integer) {
  if (FGrid) FGrid->DataChanged();
}
void TGridDataLink::RecordChanged(TField*) {
  if (FGrid) FGrid->DataChanged();
}
void TGridDataLink::EditingChanged() {
  if (FGrid) FGrid->EditingChanged();
}
void TGridDataLink::UpdateData() {
  if (FGrid) FGrid->UpdateData();
}
// Clears *Field once a shown column has taken the focus, which tells the caller that the request
// is met. If no shown column has the field, or the grid cannot take the focus, *Field stays as it
// was.
void TGridDataLink::FocusControl(TField** Field) {
  if (!FGrid || !Field || !*Field) return;
  for (Integer I = 0; I < FGrid->ShownColumnCount(); ++I)
    if (FGrid->ColumnField(I) == *Field && FGrid->CanFocus()) {
      FGrid->SetFocus();
      FGrid->SetCol(I + FGrid->IndicatorOffset());
      *Field = nullptr;
      return;
    }
}

// ---- TCustomDBGrid

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(std::make_unique<TDBGridColumns>(this)) {
  FDBOptions = {dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                dgConfirmDelete, dgCancelOnExit};
  // Must agree with FDBOptions above, by the same mapping that SetDBOptions applies; here both
  // sets are written directly.
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goEditing, goTabs};
  // The vertical bar stands for the records, the horizontal one for the columns.
  FScrollBars = ssBoth;
  FDefaultRowHeight = 20;
  FWidth = 320;
  FHeight = 120;
  // There is no parent yet, so this pass uses the estimated character width. CreateWnd lays out
  // again when the window exists.
  LayoutChanged();
}

// reset() makes FDataLink null before the link is destroyed. LayoutChanged, UpdateRows,
// UpdateScrollRange and Notification test for that null, so calls reaching them during the
// teardown do not touch the link.
TCustomDBGrid::~TCustomDBGrid() { FDataLink.reset(); }

// The free notification is moved from the old source to the new one, so that Notification can drop
// the link when the source is destroyed first.
void TCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  LayoutChanged();
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) {
    FDataLink->SetDataSource(nullptr);
    LayoutChanged();
  }
}

// Translates the data-aware options into those of the base grid. It starts from the current
// FOptions, so base options without a counterpart here keep their value; dgColLines and dgRowLines
// each drive two of them, for the fixed and the normal cells.
void TCustomDBGrid::SetDBOptions(TDBGridOptions Value) {
  FDBOptions = Value;
  TGridOptions O = FOptions;
  auto Set = [&](TGridOption G, bool On) { On ? O.Include(G) : O.Exclude(G); };
  Set(goEditing, Value.Contains(dgEditing));
  Set(goAlwaysShowEditor, Value.Contains(dgAlwaysShowEditor));
  Set(goColSizing, Value.Contains(dgColumnResize));
  Set(goVertLine, Value.Contains(dgColLines));
  Set(goFixedVertLine, Value.Contains(dgColLines));
  Set(goHorzLine, Value.Contains(dgRowLines));
  Set(goFixedHorzLine, Value.Contains(dgRowLines));
  Set(goTabs, Value.Contains(dgTabs));
  Set(goRowSelect, Value.Contains(dgRowSelect));
  SetOptions(O);
  LayoutChanged();
}

// Index counts the shown columns from 0, without the indicator column. The result is null out of
// range, and also for a shown column whose field was not found.
TField* TCustomDBGrid::ColumnField(Integer Index) const {
  return Index >= 0 && Index < Integer(FShown.size()) ? FShown[size_t(Index)] : nullptr;
}

TField* TCustomDBGrid::SelectedField() const { return ColumnField(SelectedIndex()); }

// Rebuilds FShown and FShownWidths, two parallel lists with one entry per visible column, then
// applies them to the grid and refits the rows. The guard covers calls made before the link and
// the columns exist or after the link is gone.
void TCustomDBGrid::LayoutChanged() {
  if (!FDataLink || !FColumns) return;
  FShown.clear();
  FShownWidths.clear();
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // Text is measured once the grid has a window to measure in.
  const bool Measure = Parent() != nullptr;
  if (Measure) Canvas()->SetFont(Font());
  const Integer CharWidth = Measure ? std::max(1, Canvas()->TextWidth("0")) : 7;
  auto WidthOf = [&](TField* F, const AnsiString& Title) {
    // The field's display width is capped at 40 characters, and 10 stand in for a missing field.
    // With 7-pixel characters, a display width of 20 gives 20 * 7 + 6 = 146 pixels and one of 100
    // gives 40 * 7 + 6 = 286, unless a measured title is wider.
    const Integer Chars = F ? std::min(F->DisplayWidth(), 40) : 10;
    return std::max(Chars * CharWidth, Measure ? Canvas()->TextWidth(Title) : 0) + 6;
  };
  // Defined columns replace the automatic ones entirely. They are shown even when the dataset is
  // closed, with a null field; without them the dataset's visible fields are used in field order.
  if (FColumns->Count() > 0) {
    for (Integer I = 0; I < FColumns->Count(); ++I) {
      TColumn* C = FColumns->Items(I);
      if (!C->Visible()) continue;
      TField* F = C->Field();
      FShown.push_back(F);
      FShownWidths.push_back(C->Width() > 0 ? C->Width() : WidthOf(F, C->TitleCaption()));
    }
  } else if (D) {
    for (Integer I = 0; I < D->FieldCount(); ++I) {
      TField* F = D->Fields()->Fields(I);
      if (!F->Visible()) continue;
      FShown.push_back(F);
      FShownWidths.push_back(WidthOf(F, F->DisplayName()));
    }
  }
  // Changing the counts can move the current cell; while FInternal is set, SelectCell accepts that
  // without moving the record or raising OnColExit.
  FInternal = true;
  // At least one data column is kept even when nothing is shown. With Ind at 1, three fields give
  // 4 columns and no fields give 2.
  const Integer Ind = IndicatorOffset(), Cols = Ind + std::max<Integer>(1, Integer(FShown.size()));
  SetColCount(Cols);
  SetFixedCols(Ind);
  if (Ind) SetColWidths(0, cIndicatorWidth);
  for (size_t I = 0; I < FShownWidths.size(); ++I) SetColWidths(Ind + Integer(I), FShownWidths[I]);
  FInternal = false;
  UpdateRows();
}

// Fits the grid rows to the link's buffer, which is a window on the dataset no larger than the
// rows in view. Scrolling shifts the records within that window, not the rows of the grid.
void TCustomDBGrid::UpdateRows() {
  if (!FDataLink) return;
  FInternal = true;
  const Integer Title = TitleOffset();
  const Integer ClientH = HandleAllocated() ? ClientHeight() : Height();
  // Counts whole rows below the title, and at least one. With a height of 120, rows of 20, a
  // 1-pixel line and one title row, (120 - 21) / 21 gives 4.
  const Integer RowsInView = std::max(1, (ClientH - Title * (DefaultRowHeight() + GridLineWidth())) /
                                             std::max(1, DefaultRowHeight() + GridLineWidth()));
  // The buffer size is set before RecordCount is read, because the number of records held depends
  // on it.
  if (FDataLink->Active()) FDataLink->SetBufferCount(RowsInView);
  // An empty or closed dataset still gets one row, which DrawCell leaves blank.
  const Integer Records = FDataLink->Active() ? std::max<Integer>(1, FDataLink->RecordCount()) : 1;
  // Grown first, so that a data row exists below the title when SetFixedRows runs; the exact
  // count, which may be smaller, is set after it.
  if (RowCount() < Title + Records) SetRowCount(Title + Records);
  SetFixedRows(Title);
  SetRowCount(Title + Records);
  // The first data row stays at the top, since the buffer does the vertical scrolling.
  SetTopRow(Title);
  const Integer Current = Title + (FDataLink->Active() ? std::clamp(FDataLink->ActiveRecord(), 0, Records - 1) : 0);
  if (Current != Row()) {
    // Written straight to the fields: the dataset has already moved, and going through SelectCell
    // is for movement that starts in the grid.
    FCurrent.Y = FAnchor.Y = Current;
    // A record posted, inserted or cancelled moves the current row: an editor shown goes with
    // it, over the current cell and with its record's value.
    if (FInplaceRow >= 0) {
      FInplaceCol = FCurrent.X;
      FInplaceRow = Current;
      InvalidateEditor();
      // Text typed but not yet written is left in the editor; only an unmodified editor is
      // refreshed.
      if (InplaceEditor() && EditorMode() && !FEditModified) InplaceEditor()->UpdateContents();
    }
  }
  FInternal = false;
  UpdateScrollRange();
  Invalidate();
}

void TCustomDBGrid::UpdateScrollRange() {
  TCustomGrid::UpdateScrollRange();
  if (!HandleAllocated() || (FScrollBars != ssVertical && FScrollBars != ssBoth)) return;
  // Only an open dataset has records to scroll through.
  TDataSet* D = FDataLink && FDataLink->Active() && FDataLink->DataSet()->Active() ? FDataLink->DataSet() : nullptr;
  const Integer Records = D ? D->RecordCount() : 0;
  if (D && Records > 0 && D->RecNo() > 0) {
    // A position per record (the thumb's top on the current one), a page of the rows in view.
    const Integer Page = std::min(Records, std::max(1, FDataLink->BufferCount()));
    // The range is widened by a page because the thumb's top can reach only the maximum less the
    // page plus one. With 100 records and a page of 10 the maximum is 108, and 108 - 10 + 1 = 99
    // is the zero-based position of the last record.
    SetScrollBar(Handle(), SB_VERT, Records - 1 + Page - 1, Page, std::clamp(D->RecNo() - 1, 0, Records - 1));
  } else if (D) {
    // No record numbers (a forward-only cursor): the top, the middle or the end.
    SetScrollBar(Handle(), SB_VERT, 2, 1, D->BOF() ? 0 : D->Eof() ? 2 : 1);
  } else {
    SetScrollBar(Handle(), SB_VERT, 0, 1, 0);
  }
}

// Turns scroll bar requests into dataset moves; the bar itself is set again by UpdateScrollRange.
// Without record numbers there is no position to track, so only line, page and end requests are
// served.
void TCustomDBGrid::WMVScroll(TMessage& Message) {
  TDataSet* D = FDataLink->Active() && FDataLink->DataSet()->Active() ? FDataLink->DataSet() : nullptr;
  if (!D) return;
  const Integer Records = D->RecordCount(), Page = std::max(1, FDataLink->BufferCount());
  if (Records <= 0 || D->RecNo() <= 0) {
    switch (LOWORD(Message.WParam)) {
      case SB_TOP: HideEditor(), D->First(); break;
      case SB_BOTTOM: HideEditor(), D->Last(); break;
      case SB_LINEUP: MoveRecord(-1); break;
      case SB_LINEDOWN: MoveRecord(1); break;
      case SB_PAGEUP: MoveRecord(-Page); break;
      case SB_PAGEDOWN: MoveRecord(Page); break;
      default: break;
    }
    return;
  }
  // Positions count from 0 while RecNo counts from 1. ScrollRequest changes Pos in place, and the
  // difference from From is the distance to move.
  int Pos = D->RecNo() - 1;
  const int From = Pos;
  if (!ScrollRequest(Message, Pos, 1, Page, Records - 1)) return;
  // Moving the record: a step past the last record appends none (the bar is no key).
  if (Pos != From) {
    HideEditor();
    // Has the links write pending text into the record, here through UpdateData, before the move
    // leaves that record.
    if (FEditModified && FDataLink->Editing()) D->UpdateRecord();
    D->MoveBy(Pos - From);
  }
}

void TCustomDBGrid::DataChanged() {
  UpdateRows();
  // A cell whose editor shows the stored value takes the new one.
  if (InplaceEditor() && EditorMode() && !FEditModified) InplaceEditor()->UpdateContents();
}

// Once editing ends, by a post or a cancel, the typed text no longer belongs to any record, so its
// flag is dropped. Column 0 is repainted because the indicator drawn there depends on the
// dataset's state.
void TCustomDBGrid::EditingChanged() {
  if (!FDataLink->Editing()) FEditModified = false;
  InvalidateCol(0);
}

// Writes the typed text to the field of FEditCol, the column it was typed in, wherever the current
// cell is now. The flag is cleared before SetText, so that a change notice coming back through
// DataChanged finds the editor unmodified and shows the stored value.
void TCustomDBGrid::UpdateData() {
  if (!FEditModified) return;
  TField* F = ColumnField(FEditCol);
  FEditModified = false;
  if (F) F->SetText(FEditText);
}

// A field reads from the link's active record, so that record is switched to the wanted buffer row
// for the read and then put back. It is restored on an exception too; otherwise the link would
// stay on the painted row. Row counts from 0, below the title.
AnsiString TCustomDBGrid::CellText(Integer Column, Integer Row) {
  TField* F = ColumnField(Column);
  if (!F || !FDataLink->Active()) return {};
  const Integer Old = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(Row);
  AnsiString S;
  try {
    S = F->DisplayText();
  } catch (...) {
    FDataLink->SetActiveRecord(Old);
    throw;
  }
  FDataLink->SetActiveRecord(Old);
  return S;
}

void TCustomDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  const Integer Ind = IndicatorOffset(), Title = TitleOffset();
  if (ARow < Title) {
    if (ACol < Ind) return;
    const Integer Index = ACol - Ind;
    AnsiString Caption;
    if (FColumns->Count() > 0) {
      // Seen counts visible columns only, to match the index used by FShown. With columns A,
      // hidden B and C, index 1 finds C.
      Integer Seen = -1;
      for (Integer I = 0; I < FColumns->Count(); ++I)
        if (FColumns->Items(I)->Visible() && ++Seen == Index) Caption = FColumns->Items(I)->TitleCaption();
    } else if (TField* F = ColumnField(Index)) {
      Caption = F->DisplayName();
    }
    C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Caption);
    return;
  }
  const Integer Record = ARow - Title;
  if (ACol < Ind) {
    if (!FDataLink->Active() || Record != FDataLink->ActiveRecord()) return;
    // The current record: an arrow, a bar while it is edited, a star while it is new.
    const Integer X = (ARect.Left + ARect.Right) / 2, Y = (ARect.Top + ARect.Bottom) / 2;
    C->Brush()->SetColor(clBlack);
    C->Pen()->SetColor(clBlack);
    const TDataSetState State = FDataLink->DataSet()->State();
    if (State == dsInsert) {
      C->TextOut(ARect.Left + 2, ARect.Top + 2, "*");
    } else if (State == dsEdit) {
      C->FillRect({X - 1, Y - 5, X + 1, Y + 5});
      C->FillRect({X - 3, Y - 6, X + 3, Y - 5});
      C->FillRect({X - 3, Y + 5, X + 3, Y + 6});
    } else {
      const TPoint P[] = {{X - 2, Y - 4}, {X + 2, Y}, {X - 2, Y + 4}};
      C->Polygon(P);
    }
    return;
  }
  // Leaves the placeholder row of an empty dataset blank.
  if (!FDataLink->Active() || Record >= FDataLink->RecordCount()) return;
  const AnsiString Text = CellText(ACol - Ind, Record);
  TField* F = ColumnField(ACol - Ind);
  // Fields that the helper refuses to realign are drawn flush right, except dates and times, which
  // are taken out by type and stay on the left.
  const bool Right = F && !OkToChangeFieldAlignment(F, taRightJustify) && F->DataType() != ftDate &&
                     F->DataType() != ftTime && F->DataType() != ftDateTime;
  const Integer X = Right ? ARect.Right - 3 - C->TextWidth(Text) : ARect.Left + 2;
  C->TextRect(ARect, X, ARect.Top + 2, Text);
  (void)AState;
}

// Decides whether the base grid may move to a cell. For another row the dataset is moved instead
// and the answer is false, since the row has been set from the link's active record by then. A
// change of column in the same step is made separately under FInternal, with Row() read again
// because the move may have changed it.
bool TCustomDBGrid::SelectCell(Integer ACol, Integer ARow) {
  if (FInternal) return true;
  if (ARow != Row()) {
    MoveRecord(ARow - Row());
    if (ACol != Col()) {
      FInternal = true;
      MoveColRow(ACol, Row(), true, true);
      FInternal = false;
    }
    return false;
  }
  if (ACol != Col()) {
    // The edited cell goes into the record before another column is edited.
    HideEditor();
    // Comes before OnColExit, so the handler sees the value just typed.
    UpdateData();
    OnColExit(this);
  }
  return true;
}

// Moves the dataset by Distance records after handing over pending text, and appends a record when
// a forward move finds nothing more. On the last record, Down makes MoveBy(1) return 0 and a new
// record starts; Page Down with 3 records left moves by 3 and appends none.
void TCustomDBGrid::MoveRecord(Integer Distance) {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (!D || Distance == 0) return;
  HideEditor();
  if (FEditModified && FDataLink->Editing()) D->UpdateRecord();
  // Read before MoveBy, which can change the end-of-data state.
  const bool WasEof = D->Eof();
  // The dsInsert test keeps one new record from being followed at once by another.
  if (D->MoveBy(Distance) == 0 && Distance > 0 && (WasEof || D->Eof()) && FDBOptions.Contains(dgEditing) &&
      !FReadOnly && D->CanModify() && D->State() != dsInsert)
    D->Append();
}

// Only asks whether an editor may appear and does not put the record into edit mode; CanEditModify
// does that at the first change.
bool TCustomDBGrid::CanEditShow() {
  return FDBOptions.Contains(dgEditing) && !FReadOnly && FDataLink->Active() && SelectedField() &&
         TCustomGrid::CanEditShow();
}

// Has a side effect: it asks the link to start editing and then reports whether that took hold.
// The cheap refusals come first, so a read-only grid or field does not touch the dataset.
bool TCustomDBGrid::CanEditModify() {
  TField* F = SelectedField();
  if (FReadOnly || !F || !F->CanModify() || !FDataLink->Active() || FDataLink->ReadOnly()) return false;
  FDataLink->Edit();
  return FDataLink->Editing();
}

// Uses Text, the field's editing form, where CellText uses DisplayText. The row is ignored because
// the field is read from the current record, the one the editor stands on.
AnsiString TCustomDBGrid::GetEditText(Integer ACol, Integer) {
  TField* F = ColumnField(ACol - IndicatorOffset());
  return F && FDataLink->Active() ? F->Text() : AnsiString();
}

// Only stores the text; the field is written later by UpdateData. FEditCol leaves out the
// indicator column, so it fits ColumnField.
void TCustomDBGrid::SetEditText(Integer ACol, Integer, const AnsiString& Value) {
  FEditCol = ACol - IndicatorOffset();
  FEditText = Value;
  FEditModified = true;
  InvalidateCol(0);
}

// Only string fields have a length limit; the others return 0, the usual value for no limit.
Integer TCustomDBGrid::GetEditLimit() {
  TField* F = SelectedField();
  return F && (F->DataType() == ftString || F->DataType() == ftWideString) ? F->Size() : 0;
}

// A key or a click that moves to another column enters it, after the column left has had its
// OnColExit (SelectCell).
void TCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  const Integer Before = Col();
  MoveByKey(Key, Shift);
  if (Col() != Before) OnColEnter(this);
}

void TCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const Integer Before = Col();
  TCustomGrid::MouseDown(Button, Shift, X, Y);
  if (Col() != Before) OnColEnter(this);
}

// Keys that move or change records are handled here and zeroed; the rest go to the base grid,
// which moves between columns. Home and End act on records only with Ctrl, and Delete removes a
// record only with Ctrl. Without an active dataset the base grid gets every key.
void TCustomDBGrid::MoveByKey(Word& Key, TShiftState Shift) {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (D) {
    const Integer Page = std::max(1, FDataLink->BufferCount());
    switch (Key) {
      case VK_UP: MoveRecord(-1); break;
      case VK_DOWN: MoveRecord(1); break;
      case VK_PRIOR: MoveRecord(-Page); break;
      case VK_NEXT: MoveRecord(Page); break;
      case VK_HOME:
        if (!Ctrl) return TCustomGrid::KeyDown(Key, Shift);
        HideEditor(), D->First();
        break;
      case VK_END:
        if (!Ctrl) return TCustomGrid::KeyDown(Key, Shift);
        HideEditor(), D->Last();
        break;
      case VK_INSERT:
        if (Ctrl || FReadOnly || !FDBOptions.Contains(dgEditing) || !D->CanModify()) return;
        HideEditor(), D->Insert();
        break;
      case VK_ESCAPE:
        if (!dsEditModes.Contains(D->State())) return;
        // Cleared before the editor is hidden and the edit cancelled, so the abandoned text cannot
        // be written to the field by UpdateData.
        FEditModified = false;
        HideEditor();
        D->Cancel();
        break;
      case VK_DELETE:
        if (!Ctrl || FReadOnly || !D->CanModify() || D->IsEmpty()) return TCustomGrid::KeyDown(Key, Shift);
        // Without dgConfirmDelete the record goes at once. The key is used up whatever the answer.
        if (!FDBOptions.Contains(dgConfirmDelete) ||
            MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel)
          D->Delete();
        break;
      default: return TCustomGrid::KeyDown(Key, Shift);
    }
    Key = 0;
    return;
  }
  TCustomGrid::KeyDown(Key, Shift);
}

// One record per call, whatever the size of WheelDelta; only its sign counts.
bool TCustomDBGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (!FDataLink->Active()) return TCustomGrid::DoMouseWheel(Shift, WheelDelta, MousePos);
  MoveRecord(WheelDelta > 0 ? -1 : 1);
  return true;
}

void TCustomDBGrid::CMWantSpecialKey(TMessage& Message) {
  // Escape cancels the record's edit rather than the form.
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  Message.Result = Message.WParam == VK_ESCAPE && D && dsEditModes.Contains(D->State()) ? 1 : 0;
}

void TCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  LayoutChanged();
}

// A new height changes how many records fit, so the link's buffer is resized with it.
void TCustomDBGrid::Resize() {
  TCustomGrid::Resize();
  UpdateRows();
}

void TCustomDBGrid::DoExit() {
  TCustomGrid::DoExit();
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // A new record left untouched is dropped when the grid loses the focus.
  if (D && FDBOptions.Contains(dgCancelOnExit) && D->State() == dsInsert && !D->Modified() && !FEditModified)
    D->Cancel();
}

// ---- TDBLookupList

TDBLookupList::TDBLookupList(TComponent* AOwner)
    : TCustomDBGrid(AOwner), FFieldLink(std::make_unique<TFieldDataLink>()) {
  FFieldLink->SetControl(this);
  FFieldLink->OnDataChange = [this] { FieldChanged(); };
  // Leaving out dgEditing keeps the cell editor hidden, through CanEditShow, and stops MoveRecord
  // from appending records to the lookup data.
  SetDBOptions({dgColLines, dgRowLines, dgTabs, dgRowSelect});
  // Qualified because the list has an FOptions of its own, of another type, which hides the
  // grid's.
  TCustomGrid::FOptions.Include(goRowSelect);
}

TDBLookupList::~TDBLookupList() { FFieldLink.reset(); }

// A second link, apart from the grid's own: this one leads to the field that receives the choice,
// while the grid's data source supplies the rows to choose from.
void TDBLookupList::SetFieldSource(TDataSource* Value) {
  if (FFieldLink->DataSource()) FFieldLink->DataSource()->RemoveFreeNotification(this);
  FFieldLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBLookupList::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && FFieldLink && AComponent == FFieldLink->DataSource()) FFieldLink->SetDataSource(nullptr);
}

void TDBLookupList::SetLookupField(const AnsiString& Value) {
  FLookupField = Value;
  LayoutChanged();
}

void TDBLookupList::SetLookupDisplay(const AnsiString& Value) {
  FLookupDisplay = Value;
  LayoutChanged();
}

// Starts from the current grid options, so row selection and the others not named here are kept.
void TDBLookupList::SetOptions(TDBLookupListOptions Value) {
  FOptions = Value;
  TDBGridOptions O = DBOptions();
  Value.Contains(loColLines) ? O.Include(dgColLines) : O.Exclude(dgColLines);
  Value.Contains(loRowLines) ? O.Include(dgRowLines) : O.Exclude(dgRowLines);
  Value.Contains(loTitles) ? O.Include(dgTitles) : O.Exclude(dgTitles);
  SetDBOptions(O);
}

// Besides the usual layout, makes columns from LookupDisplay when none exist, and selects the
// field's value again at the end.
void TDBLookupList::LayoutChanged() {
  if (Columns() && FColumns->Count() == 0 && !FLookupDisplay.empty()) {
    // One column per field of LookupDisplay.
    size_t Start = 0;
    // For "Name;City" the passes cut at 0 to 4 and 5 to 9; Start then becomes 10, past the size of
    // 9, and the loop ends. Adding a column calls for a layout again, but Count is above 0 by
    // then, so the columns are not built twice.
    while (Start <= FLookupDisplay.size()) {
      const size_t End = std::min(FLookupDisplay.find(';', Start), FLookupDisplay.size());
      FColumns->Add()->SetFieldName(FLookupDisplay.substr(Start, End - Start));
      Start = End + 1;
    }
  }
  TCustomDBGrid::LayoutChanged();
  FieldChanged();
}

// Takes both values from the list's current record. The display value comes from the first shown
// column, or from the key field if that column has none.
void TDBLookupList::ReadCurrent() {
  TDataSet* D = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  TField* Key = D && !FLookupField.empty() ? D->FindField(FLookupField) : nullptr;
  TField* Shown = ColumnField(0) ? ColumnField(0) : Key;
  FValue = Key ? Key->Text() : AnsiString();
  FDisplayValue = Shown ? Shown->Text() : AnsiString();
}

void TDBLookupList::FieldChanged() {
  if (TField* F = FFieldLink ? FFieldLink->Field() : nullptr) SetValue(F->Text());
}

// Moves the list to the record whose lookup field matches. The value is kept even when none is
// found, with an empty display value; an exception from the search counts as not found.
void TDBLookupList::SetValue(const AnsiString& Value) {
  TDataSet* D = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  FValue = Value;
  FDisplayValue.clear();
  if (D && !FLookupField.empty() && !Value.empty()) {
    try {
      if (D->Locate(FLookupField, Variant(Value), {})) ReadCurrent();
    } catch (const Exception&) {
    }
  }
}

// Searches the first shown column without regard to case. If nothing matches, both values stay as
// they were.
void TDBLookupList::SetDisplayValue(const AnsiString& Value) {
  TDataSet* D = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  TField* Shown = ColumnField(0);
  if (D && Shown && D->Locate(Shown->FieldName(), Variant(Value), {loCaseInsensitive})) ReadCurrent();
}

// A list with no field source is not tied to a record and can be used freely.
bool TDBLookupList::CanEdit() { return !FFieldLink->DataSource() || FFieldLink->CanModify(); }

bool TDBLookupList::SelectCell(Integer ACol, Integer ARow) {
  // Compared before the base call, which itself changes the current row.
  const bool Moved = ARow != Row();
  const bool Result = TCustomDBGrid::SelectCell(ACol, ARow);
  if (Moved && !FInternal) ListClick();
  return Result;
}

void TDBLookupList::ListClick() {
  ReadCurrent();
  // Putting the record into edit mode reads the field again: the chosen value is kept first.
  const AnsiString Chosen = FValue;
  if (TField* F = FFieldLink->Field(); F && CanEdit() && FFieldLink->Edit()) F->SetText(Chosen);
  // Raised after the field is written, and also when there is no field or it could not be edited.
  OnListClick(this);
}

TPopupGrid::TPopupGrid(TComponent* AOwner) : TDBLookupList(AOwner) { FTabStop = false; }

// Turns a number of rows into a height; UpdateRows works out from the height how many records to
// show. With rows of 20 and a 1-pixel line, 7 rows give 7 * 21 + 4 = 151. The product is formed in
// 64 bits so that a large count cannot overflow before the limit applies.
void TPopupGrid::SetRowCount(Integer Value) {
  // No taller than the window system's largest extent.
  const Int64 Height = Int64(std::max(1, Value)) * (DefaultRowHeight() + GridLineWidth()) + 4;
  SetHeight(Integer(std::min<Int64>(Height, 0x7FFF)));
}

// The choice is stored and reported first, then the list closes, so CloseUp shows the new value.
void TPopupGrid::ListClick() {
  TDBLookupList::ListClick();
  if (auto* Combo = dynamic_cast<TDBLookupCombo*>(Owner())) Combo->CloseUp();
}

void TComboButton::Paint() {
  TSpeedButton::Paint();
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Enabled() ? clBlack : clGray);
  C->Pen()->SetColor(Enabled() ? clBlack : clGray);
  const Integer X = Width() / 2, Y = Height() / 2;
  const TPoint Arrow[] = {{X - 3, Y - 1}, {X + 3, Y - 1}, {X, Y + 2}};
  C->Polygon(Arrow);
}

// ---- TDBLookupCombo

TDBLookupCombo::TDBLookupCombo(TComponent* AOwner)
    : TCustomEdit(AOwner), FGrid(new TPopupGrid(this)), FButton(new TComboButton(this)) {
  FGrid->SetVisible(false);
  FGrid->OnListClick = TNotifyEvent([this](TObject*) { ShowValue(); });
  FButton->OnClick = TNotifyEvent([this](TObject*) { ListVisible() ? CloseUp() : DropDown(); });
}

// The popup and the button are components created with the combo as owner, which frees them.
TDBLookupCombo::~TDBLookupCombo() = default;

void TDBLookupCombo::SetValue(const AnsiString& Value) {
  FGrid->SetValue(Value);
  ShowValue();
}

void TDBLookupCombo::SetDisplayValue(const AnsiString& Value) {
  FGrid->SetDisplayValue(Value);
  ShowValue();
}

void TDBLookupCombo::ShowValue() { SetText(FGrid->DisplayValue()); }

// The button is a square as high as the combo: at left 10, width 100 and height 20 it starts at
// 90. It is placed only once the combo has a parent.
void TDBLookupCombo::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The button sits on the combo's right end, in the same parent.
  if (FButton && Parent()) {
    FButton->SetParent(Parent());
    FButton->SetBounds(ALeft + AWidth - AHeight, ATop, AHeight, AHeight);
    FButton->BringToFront();
  }
}

// The list becomes a child of the form, so the combo's own parent does not clip it; its position
// is therefore converted through screen coordinates. OnDropDown runs before the list appears,
// which lets a handler prepare the data.
void TDBLookupCombo::DropDown() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form || ListVisible()) return;
  OnDropDown(this);
  FGrid->SetParent(Form);
  const TPoint P = Form->ScreenToClient(ClientToScreen({0, Height()}));
  FGrid->SetBounds(P.X, P.Y, Width(), Height());
  // After SetBounds, which gave the list only the combo's height.
  FGrid->SetRowCount(7);
  FGrid->BringToFront();
  FGrid->SetVisible(true);
}

// Does nothing when the list is hidden, so the several paths that lead here may overlap.
void TDBLookupCombo::CloseUp() {
  if (!ListVisible()) return;
  FGrid->SetVisible(false);
  ShowValue();
}

void TDBLookupCombo::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  // Tested before the plain arrows, so Alt with an arrow toggles the list and does not move the
  // choice.
  if (Key == VK_F4 || (Shift.Contains(ssAlt) && (Key == VK_DOWN || Key == VK_UP))) {
    ListVisible() ? CloseUp() : DropDown();
    Key = 0;
  } else if (ListVisible() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseUp();
    Key = 0;
  } else if (Key == VK_UP || Key == VK_DOWN) {
    // The grid handles arrows through MoveRecord, not SelectCell, so no list click follows by
    // itself. The explicit ListClick writes the new choice to the field, and closes the list if it
    // was open. This works with the list hidden too.
    FGrid->KeyDown(Key, Shift);
    FGrid->ListClick();
    Key = 0;
  }
}

void TDBLookupCombo::DoExit() {
  CloseUp();
  TCustomEdit::DoExit();
}

// TPopupGrid and TComboButton are not registered; the combo creates them itself.
void Initialize_DBGrids() {
  RegisterClasses({TDBGrid::StaticClass(), TDBLookupList::StaticClass(), TDBLookupCombo::StaticClass()});
}

}  // namespace qw
