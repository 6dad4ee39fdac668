// The grids' in-place editors, the draw grid's events and the string grid's cells.
#include <algorithm>

#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/Grids.h"
#include "base/ClassRegistry.h"
#include "ui/Startup.h"

namespace qw {

QW_CLASS_IMPL(TInplaceEdit, "Grids")
QW_CLASS_IMPL(TInplaceEditList, "Grids")
QW_CLASS_IMPL(TStringGridStrings, "Grids")

// ---- TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The editor starts hidden and outside the tab order, since Move shows it over a cell when it is
  // needed. FGrid stays null when the owner is not a grid, which is why the methods below test it.
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetVisible(false);
  FGrid = dynamic_cast<TCustomGrid*>(AOwner);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

// Puts the caret after the last character with nothing selected.
void TInplaceEdit::Deselect() { SetSelStart(Integer(Text().size())), SetSelLength(0); }

void TInplaceEdit::Hide() {
  if (!HandleAllocated() || !TControl::Visible()) return;
  // Invalidate needs FLoc to know which part of the grid to repaint, so it must run before FLoc is
  // emptied below.
  Invalidate();
  SetVisible(false);
  FLoc = {};
}

void TInplaceEdit::Invalidate() {
  TCustomMaskEdit::Invalidate();
  // The grid under the editor is repainted as well, but only while the editor has a place there.
  if (FGrid && FGrid->HandleAllocated() && !FLoc.IsEmpty()) InvalidateRect(FGrid->Handle(), &FLoc, false);
}

// FLoc is stored before the bounds change, so BoundsChanged and a later PosEqual see the new
// place. The editor is shown last, when it already stands over its cell; an empty rectangle hides
// it instead.
void TInplaceEdit::Move(const TRect& Loc) {
  if (Loc.IsEmpty()) return Hide();
  FLoc = Loc;
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  BoundsChanged();
  SetVisible(true);
}

bool TInplaceEdit::PosEqual(const TRect& Rect) { return Rect == FLoc; }

void TInplaceEdit::SetFocus() {
  if (TControl::Visible() && CanFocus()) TCustomMaskEdit::SetFocus();
}

void TInplaceEdit::UpdateLoc(const TRect& Loc) {
  if (Loc.IsEmpty()) return Hide();
  Move(Loc);
}

// A hook with nothing to do here; TInplaceEditList overrides it to repaint its button.
void TInplaceEdit::BoundsChanged() {}

// Loads the grid's current cell. The mask goes in before the text it applies to, and FOriginal
// keeps the text that Escape puts back. Clearing Modified at the end marks the text as loaded
// rather than typed, which both Change and TStringGrid::CellChanged go by.
void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
  FOriginal = FGrid->GetEditText(FGrid->Col(), FGrid->Row());
  SetText(FOriginal);
  SetMaxLength(FGrid->GetEditLimit());
  SetModified(false);
}

void TInplaceEdit::Change() {
  TCustomMaskEdit::Change();
  // The cell follows the editor as it is typed in.
  if (FGrid && Modified()) FGrid->SetEditText(FGrid->Col(), FGrid->Row(), Text());
}

// The grid decides whether its cells may be edited; an editor without a grid is free to change.
bool TInplaceEdit::EditCanModify() { return !FGrid || FGrid->CanEditModify(); }

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid) return TCustomMaskEdit::KeyDown(Key, Shift);
  // Keys that leave the text go on to the grid: up, down, pages, Tab; left and right at the ends.
  const Integer Len = Integer(EditText().size());
  // In an empty text both are true, so Left and Right each leave the cell at once.
  const bool AtStart = SelStart() == 0 && SelLength() == 0, AtEnd = SelStart() >= Len && SelLength() == 0;
  bool ToGrid = false;
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_TAB: ToGrid = true; break;
    // A fully selected text also lets the arrow through: with "abc" selected, SelLength and Len
    // are both 3 and the grid moves on. With the caret after "a" and no selection, the arrow stays
    // in the text.
    case VK_LEFT: ToGrid = AtStart || SelLength() == Len; break;
    case VK_RIGHT: ToGrid = AtEnd || SelLength() == Len; break;
    case VK_HOME: ToGrid = AtStart; break;
    case VK_END: ToGrid = AtEnd; break;
    case VK_ESCAPE: {
      // Escape puts back the text the cell had and closes the editor.
      if (Text() != FOriginal) {
        SetText(FOriginal);
        // Change has already written the typed text to the cell, so restoring the editor alone
        // would leave the cell altered.
        FGrid->SetEditText(FGrid->Col(), FGrid->Row(), FOriginal);
      }
      SetModified(false);
      FGrid->HideEditor();
      // A zero key tells the caller that the key has been used up.
      Key = 0;
      return;
    }
    default: break;
  }
  if (ToGrid) {
    // The grid may change Key through the reference, so it is cleared only after the call.
    FGrid->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(WideChar& Key) {
  // Enter is the grid's business and must not reach the edit control as a character.
  if (FGrid && Key == 13) {
    FGrid->KeyPress(Key);
    Key = 0;
    return;
  }
  // The Tab character is dropped here because KeyDown has already passed the key itself to the
  // grid.
  if (FGrid && Key == 9) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Claims arrows and characters from the dialog keyboard handling, which would otherwise use
      // the arrows to move between controls. Tab is claimed only with goTabs, so without that
      // option it still leaves the grid.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_SETFOCUS:
      // Typing starts with the text selected, as a cell is entered.
      TCustomMaskEdit::WndProc(Message);
      if (FGrid) FGrid->InvalidateCell(FGrid->Col(), FGrid->Row());
      return;
    default: break;
  }
  TCustomMaskEdit::WndProc(Message);
}

// ---- TInplaceEditList

TInplaceEditList::TInplaceEditList(TComponent* AOwner) : TInplaceEdit(AOwner) {}
TInplaceEditList::~TInplaceEditList() = default;

void TInplaceEditList::SetButtonWidth(Integer Value) {
  // A negative width counts as 0, which leaves ButtonRect with no area.
  FButtonWidth = std::max(Value, 0);
  BoundsChanged();
}

void TInplaceEditList::SetEditStyle(TEditStyle Value) {
  if (FEditStyle == Value) return;
  FEditStyle = Value;
  // The items belonged to the old style, so the next drop asks for them again.
  FPickListLoaded = false;
  BoundsChanged();
  Invalidate();
}

// Creates the list on first use, hidden and owned by this editor. It gets its parent and its place
// only in DropDown.
TCustomListBox* TInplaceEditList::PickList() {
  if (!FPickList) {
    auto* L = new TListBox(this);
    L->SetVisible(false);
    L->OnMouseUp = TMouseEvent(&TInplaceEditList::ListMouseUp, this);
    FPickList = L;
  }
  return FPickList;
}

// The rectangle is in the editor's own coordinates: at a width of 100 and a button of 17 it runs
// from 83 to 100. The simple style gives an empty one, so the hit test in WndProc fails there.
TRect TInplaceEditList::ButtonRect() {
  if (FEditStyle == esSimple) return {};
  return {FWidth - FButtonWidth, 0, FWidth, FHeight};
}

void TInplaceEditList::BoundsChanged() {
  if (HandleAllocated()) ::qw::InvalidateRect(FHandle, nullptr, false);
}

void TInplaceEditList::PaintButton() {
  if (FEditStyle == esSimple || !HandleAllocated()) return;
  // Drawing goes straight to the window, outside a paint cycle, because a press or release must
  // show at once. The DC has to be released at the end.
  HDC DC = GetDC(FHandle);
  TRect R = ButtonRect();
  if (FEditStyle == esPickList) {
    DrawFrameControl(DC, R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (FPressed ? DFCS_PUSHED : 0));
  } else {
    DrawFrameControl(DC, R, DFC_BUTTON, DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0));
    // The three dots of the ellipsis.
    const Integer X = (R.Left + R.Right) / 2, Y = (R.Top + R.Bottom) / 2;
    HBRUSH B = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    // D takes -4, 0 and 4, so with X at 50 the dots span 45 to 47, 49 to 51 and 53 to 55.
    for (Integer D = -4; D <= 4; D += 4) {
      TRect Dot{X + D - 1, Y - 1, X + D + 1, Y + 1};
      FillRect(DC, Dot, B);
    }
    DeleteObject(B);
  }
  ReleaseDC(FHandle, DC);
}

void TInplaceEditList::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      TInplaceEdit::WndProc(Message);
      // The button is drawn after the edit has painted, or the text area would cover it.
      PaintButton();
      return;
    case WM_LBUTTONDOWN: {
      const TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      // A press on the button never reaches the edit, so the caret stays where it was. The pick
      // list opens or closes on the press itself, while the ellipsis waits for the release.
      if (ButtonRect().Contains(P)) {
        FPressed = true;
        PaintButton();
        if (FEditStyle == esPickList) {
          if (FListVisible) CloseUp(false);
          else DropDown();
        }
        return;
      }
      break;
    }
    case WM_LBUTTONUP:
      if (FPressed) {
        FPressed = false;
        PaintButton();
        if (FEditStyle == esEllipsis) DoEditButtonClick();
        return;
      }
      break;
    case WM_KILLFOCUS:
      // WParam is the window that receives the focus. When that is the list itself it must stay
      // open, or a click in it could not choose an item.
      if (FListVisible && FPickList && HWND(Message.WParam) != FPickList->Handle()) CloseUp(false);
      break;
    default: break;
  }
  TInplaceEdit::WndProc(Message);
}

void TInplaceEditList::KeyDown(Word& Key, TShiftState Shift) {
  // Ctrl+Enter is the keyboard's way to press the ellipsis button.
  if (FEditStyle == esEllipsis && Key == VK_RETURN && Shift.Contains(ssCtrl)) {
    DoEditButtonClick();
    Key = 0;
    return;
  }
  // The list has first call on the keys and zeroes those it uses. Escape with the list open
  // therefore closes only the list, and a second Escape reaches TInplaceEdit, which restores the
  // cell.
  DoDropDownKeys(Key, Shift);
  if (Key) TInplaceEdit::KeyDown(Key, Shift);
}

void TInplaceEditList::DoDropDownKeys(Word& Key, TShiftState Shift) {
  if (FEditStyle != esPickList) return;
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
      // Alt with an arrow toggles the list, and closing it this way accepts the chosen item.
      if (Shift.Contains(ssAlt)) {
        if (FListVisible) CloseUp(true);
        else DropDown();
        Key = 0;
      } else if (FListVisible && FPickList) {
        // Without a choice the index is -1, so Down selects item 0 while Up gives -2 and is
        // ignored. At either end the choice stays put, yet the key is still consumed so that the
        // grid does not move.
        const Integer I = FPickList->ItemIndex() + (Key == VK_UP ? -1 : 1);
        if (I >= 0 && I < FPickList->Items()->Count()) FPickList->SetItemIndex(I);
        Key = 0;
      }
      break;
    case VK_RETURN:
    case VK_ESCAPE:
      if (FListVisible) {
        // Enter takes the chosen item and Escape drops it; with the list closed both keys go on to
        // the editor.
        CloseUp(Key == VK_RETURN);
        Key = 0;
      }
      break;
    default: break;
  }
}

// The sender is the grid, or the editor itself when it has none.
void TInplaceEditList::DoEditButtonClick() { OnEditButtonClick(FGrid ? static_cast<TObject*>(FGrid) : this); }

void TInplaceEditList::DoGetPickListItems() {
  // The handler is asked once; later drops reuse the items until the flag is cleared, as
  // SetEditStyle does.
  if (FPickListLoaded) return;
  PickList()->Items()->Clear();
  if (OnGetPickListItems && FGrid) OnGetPickListItems(FGrid->Col(), FGrid->Row(), FPickList->Items());
  FPickListLoaded = true;
}

void TInplaceEditList::DropDown() {
  if (FListVisible || FEditStyle != esPickList || !FGrid) return;
  DoGetPickListItems();
  TCustomListBox* L = PickList();
  FTextBeforeDrop = Text();
  // Below the cell inside the grid, or above it when there is no room.
  const Integer Rows = std::clamp(L->Items()->Count(), 1, std::max(FDropDownRows, 1));
  const Integer H = Rows * L->ItemHeight() + 4;
  const TRect G = FGrid->ClientRect();
  Integer Top = FLoc.Bottom;
  // In a grid 200 high, a cell from 150 to 170 and a list of 132 would end at 302, so the list
  // moves up to 18. If neither side has room it stays below.
  if (Top + H > G.Bottom && FLoc.Top - H >= 0) Top = FLoc.Top - H;
  // As a child of the grid the list shares the coordinates of FLoc and is not clipped to the small
  // editor.
  L->SetParent(FGrid);
  L->SetBounds(FLoc.Left, Top, FLoc.Width(), H);
  L->SetItemIndex(L->Items()->IndexOf(Text()));
  L->SetVisible(true);
  L->BringToFront();
  FActiveList = L;
  FListVisible = true;
  Invalidate();
}

void TInplaceEditList::CloseUp(bool Accept) {
  if (!FListVisible || !FPickList) return;
  FPickList->SetVisible(false);
  // From here on a nested CloseUp, such as one from WM_KILLFOCUS, returns at once.
  FListVisible = false;
  if (Accept && FPickList->ItemIndex() >= 0) {
    const AnsiString S = FPickList->Items()->Strings(FPickList->ItemIndex());
    // Choosing the text already there leaves the cell and the Modified flag alone.
    if (S != Text()) {
      SetText(S);
      SetModified(true);
      if (FGrid) FGrid->SetEditText(FGrid->Col(), FGrid->Row(), S);
    }
    SelectAll();
  }
  // A click in the list may have taken the focus, so typing is brought back to the editor.
  if (CanFocus()) TCustomMaskEdit::SetFocus();
}

// FTextBeforeDrop is set by DropDown, so this goes back to the text from when the list last
// opened.
void TInplaceEditList::RestoreContents() {
  SetText(FTextBeforeDrop);
  if (FGrid) FGrid->UpdateText();
}

void TInplaceEditList::ListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // X and Y are relative to the list, so releasing the left button outside it closes the list
  // without taking an item.
  if (Button == mbLeft) CloseUp(FPickList && TRect{0, 0, FPickList->Width(), FPickList->Height()}.Contains({X, Y}));
}

// ---- TCustomDrawGrid

void TCustomDrawGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  OnDrawCell(this, ACol, ARow, ARect, AState);
}

bool TCustomDrawGrid::SelectCell(Integer ACol, Integer ARow) {
  // Starts as true, so a handler that leaves it alone lets the cell be selected.
  bool CanSelect = true;
  OnSelectCell(this, ACol, ARow, CanSelect);
  return CanSelect;
}

AnsiString TCustomDrawGrid::GetEditMask(Integer ACol, Integer ARow) {
  // The handler fills Value by reference; left untouched, it means no mask.
  AnsiString Value;
  OnGetEditMask(this, ACol, ARow, Value);
  return Value;
}

AnsiString TCustomDrawGrid::GetEditText(Integer ACol, Integer ARow) {
  AnsiString Value;
  OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TCustomDrawGrid::SetEditText(Integer ACol, Integer ARow, const AnsiString& Value) {
  OnSetEditText(this, ACol, ARow, Value);
}

void TCustomDrawGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) { OnColumnMoved(this, FromIndex, ToIndex); }
void TCustomDrawGrid::RowMoved(Integer FromIndex, Integer ToIndex) { OnRowMoved(this, FromIndex, ToIndex); }
void TCustomDrawGrid::TopLeftChanged() { OnTopLeftChanged(this); }

// ---- TStringGridStrings

TStringGridStrings::TStringGridStrings(TStringGrid* AGrid, Integer AIndex)
    : FGrid(AGrid, "The string grid of these strings has been freed"), FIndex(AIndex) {}

// The sign of FIndex tells a column from a row, and the offset of one keeps column 0 apart from
// row 0. With Index 5, an FIndex of 3 gives column 2, row 5, and -3 gives column 5, row 2.
TGridCoord TStringGridStrings::CellOf(Integer Index) const {
  return FIndex > 0 ? TGridCoord{FIndex - 1, Index} : TGridCoord{Index, -FIndex - 1};
}

// A column has one string for each row of the grid, and a row one for each column.
Integer TStringGridStrings::GetCount() { return FIndex > 0 ? FGrid->RowCount() : FGrid->ColCount(); }

AnsiString TStringGridStrings::Get(Integer Index) {
  // Cells answers a place outside the grid with an empty text, so the index has to be checked here
  // to be reported.
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  const TGridCoord C = CellOf(Index);
  return FGrid->Cells(C.X, C.Y);
}

TObject* TStringGridStrings::GetObject(Integer Index) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  const TGridCoord C = CellOf(Index);
  return FGrid->Objects(C.X, C.Y);
}

void TStringGridStrings::Put(Integer Index, const AnsiString& S) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  const TGridCoord C = CellOf(Index);
  FGrid->SetCells(C.X, C.Y, S);
}

void TStringGridStrings::PutObject(Integer Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
  const TGridCoord C = CellOf(Index);
  FGrid->SetObjects(C.X, C.Y, AObject);
}

Integer TStringGridStrings::Add(const AnsiString& S) {
  // The first empty cell from the end of the line's text.
  Integer I = GetCount();
  while (I > 0 && Get(I - 1).empty() && !GetObject(I - 1)) --I;
  // A line holding "a", "", "b", "", "" takes the new text at 3. The grid does not grow for a full
  // line, and a cell with an object counts as used even when its text is empty.
  if (I >= GetCount()) throw EInvalidGridOperation("Grid index out of range");
  Put(I, S);
  return I;
}

void TStringGridStrings::Assign(TPersistent* Source) {
  auto* From = dynamic_cast<TStrings*>(Source);
  if (!From) return TStrings::Assign(Source);
  // Read before clearing: the source may be this very line, or a line that crosses it.
  const Integer N = std::min(From->Count(), GetCount());
  std::vector<std::pair<AnsiString, TObject*>> Cells;
  for (Integer I = 0; I < N; ++I) Cells.emplace_back(From->Strings(I), From->Objects(I));
  // Holds back the repaints of the cells until EndUpdate, so the grid is redrawn once.
  BeginUpdate();
  Clear();
  for (Integer I = 0; I < N; ++I) {
    Put(I, Cells[size_t(I)].first);
    PutObject(I, Cells[size_t(I)].second);
  }
  EndUpdate();
}

// Empties the cells but keeps their number, which the grid's size fixes.
void TStringGridStrings::Clear() {
  for (Integer I = 0; I < GetCount(); ++I) {
    Put(I, "");
    PutObject(I, nullptr);
  }
}

void TStringGridStrings::Delete(Integer) { throw EInvalidGridOperation("Cannot delete a cell of a grid line"); }
void TStringGridStrings::Insert(Integer, const AnsiString&) {
  throw EInvalidGridOperation("Cannot insert a cell into a grid line");
}

void TStringGridStrings::SetUpdateState(bool Updating) { FGrid->Updating(Updating); }

// ---- TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { FData.resize(size_t(FRowCount)); }
TStringGrid::~TStringGrid() = default;

// Rows are stored only once written to and may be shorter than the grid is wide. Null therefore
// means an empty cell as well as one out of range, and reading allocates nothing.
TStringGrid::TCell* TStringGrid::Find(Integer ACol, Integer ARow) const {
  if (ARow < 0 || ARow >= Integer(FData.size()) || ACol < 0) return nullptr;
  TRowCells* R = FData[size_t(ARow)].get();
  return R && ACol < Integer(R->size()) ? &(*R)[size_t(ACol)] : nullptr;
}

// Makes room for the cell and returns a reference that holds only until its row is resized or
// moved. The check against FRowCount is enough for FData because SizeChanged keeps the two equal.
TStringGrid::TCell& TStringGrid::Ensure(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
    throw EInvalidGridOperation("Grid index out of range");
  auto& R = FData[size_t(ARow)];
  if (!R) R = std::make_unique<TRowCells>();
  // Writing column 4 of a new row makes five cells, the first four empty.
  if (ACol >= Integer(R->size())) R->resize(size_t(ACol) + 1);
  return (*R)[size_t(ACol)];
}

AnsiString TStringGrid::Cells(Integer ACol, Integer ARow) const {
  const TCell* C = Find(ACol, ARow);
  return C ? C->Text : AnsiString();
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const AnsiString& Value) {
  TCell& C = Ensure(ACol, ARow);
  // An equal text stops here, so rewriting the same values causes no repaint.
  if (C.Text == Value) return;
  C.Text = Value;
  CellChanged(ACol, ARow);
}

TObject* TStringGrid::Objects(Integer ACol, Integer ARow) const {
  const TCell* C = Find(ACol, ARow);
  return C ? C->Object : nullptr;
}

// No repaint follows, since DrawCell draws only the text.
void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) { Ensure(ACol, ARow).Object = Value; }

void TStringGrid::CellChanged(Integer ACol, Integer ARow) {
  // During an update the change is only noted, and the last Updating(false) repaints the whole
  // grid.
  if (FUpdating) {
    FNeedsRepaint = true;
    return;
  }
  InvalidateCell(ACol, ARow);
  // A cell changed behind the open editor shows in it.
  if (FInplaceEdit && EditorMode() && ACol == Col() && ARow == Row() && !FInplaceEdit->Modified())
    FInplaceEdit->UpdateContents();
}

// Calls nest: only the outermost end repaints, and only if a cell changed meanwhile. An end
// without a start is ignored.
void TStringGrid::Updating(bool Value) {
  if (Value) {
    ++FUpdating;
    return;
  }
  if (FUpdating > 0 && --FUpdating == 0 && FNeedsRepaint) {
    FNeedsRepaint = false;
    Invalidate();
  }
}

// The line object is made on first request and then kept, so repeated calls return the same
// pointer. The grid owns it, and it dies when SizeChanged removes its column.
TStrings* TStringGrid::Cols(Integer Index) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
  if (Integer(FColsLists.size()) <= Index) FColsLists.resize(size_t(Index) + 1);
  auto& L = FColsLists[size_t(Index)];
  if (!L) L = std::make_unique<TStringGridStrings>(this, Index + 1);
  return L.get();
}

void TStringGrid::SetCols(Integer Index, TStrings* Value) { Cols(Index)->Assign(Value); }

TStrings* TStringGrid::Rows(Integer Index) {
  if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation("Grid index out of range");
  if (Integer(FRowsLists.size()) <= Index) FRowsLists.resize(size_t(Index) + 1);
  auto& L = FRowsLists[size_t(Index)];
  // Rows are stored as negative numbers, row 0 as -1 and row 2 as -3, which CellOf turns back.
  if (!L) L = std::make_unique<TStringGridStrings>(this, -Index - 1);
  return L.get();
}

void TStringGrid::SetRows(Integer Index, TStrings* Value) { Rows(Index)->Assign(Value); }

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  if (FDefaultDrawing) {
    const TCell* C = Find(ACol, ARow);
    if (C && !C->Text.empty()) Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, C->Text);
  }
  // The event comes after the default text, so a handler draws on top of it.
  TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(Integer ACol, Integer ARow) {
  AnsiString Value = Cells(ACol, ARow);
  // The handler starts from the stored text and may replace it for editing.
  OnGetEditText(this, ACol, ARow, Value);
  return Value;
}

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const AnsiString& Value) {
  // Bypasses SetCells, so CellChanged does not reload the editor this text has just come from.
  Ensure(ACol, ARow).Text = Value;
  if (!FUpdating) InvalidateCell(ACol, ARow);
  TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  for (auto& R : FData) {
    if (!R) continue;
    const size_t Need = size_t(std::max(FromIndex, ToIndex)) + 1;
    // A short row is lengthened to reach both positions, or the erase and insert below would run
    // past its end.
    if (R->size() < Need) R->resize(Need);
    TCell Moved = std::move((*R)[size_t(FromIndex)]);
    R->erase(R->begin() + FromIndex);
    // The place counts after the removal: moving column 1 to 3 turns a, b, c, d into a, c, d, b.
    R->insert(R->begin() + ToIndex, std::move(Moved));
  }
  TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
  // Only the pointer to the row's cells moves, so the cost does not depend on the number of
  // columns.
  auto Moved = std::move(FData[size_t(FromIndex)]);
  FData.erase(FData.begin() + FromIndex);
  FData.insert(FData.begin() + ToIndex, std::move(Moved));
  TDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::SizeChanged(Integer OldColCount, Integer OldRowCount) {
  FData.resize(size_t(FRowCount));
  // Cells beyond the new width are discarded, so widening the grid again shows them empty.
  if (FColCount < OldColCount)
    for (auto& R : FData)
      if (R && Integer(R->size()) > FColCount) R->resize(size_t(FColCount));
  // Line objects of removed columns and rows are freed here, so pointers from Cols or Rows to them
  // must not be used afterwards.
  if (Integer(FColsLists.size()) > FColCount) FColsLists.resize(size_t(FColCount));
  if (Integer(FRowsLists.size()) > FRowCount) FRowsLists.resize(size_t(FRowCount));
  TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}

void Initialize_Grids() {
  RegisterClasses({TDrawGrid::StaticClass(), TStringGrid::StaticClass()});
}

}  // namespace qw
