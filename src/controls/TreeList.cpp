// The library's tree list: rectangular cell selection, its colourings, the spreadsheet frame,
// tab-separated copies, auto-scroll while dragging, and news of edits that changed a cell.
#include "controls/TreeList.h"

#include <algorithm>

#include "base/Published.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "runtime/Colors.h"
#include "runtime/System.h"
#include "controls/Graphics.h"
#include "controls/ThemeParts.h"
#include "controls/Utils.h"
#include "ui/Graphics.h"

namespace qw {

// Selection is kept in two halves: the base grid marks whole nodes as selected, while FFirstCol to
// FLastCol say which shown columns count, and a cell is selected when both agree. Focus moves and
// mouse drags write these bounds; cell colours, the spreadsheet frame, the cell texts and the
// clipboard copy read them. A drag runs from MouseDown through MouseMove to MouseUp, with a
// one-shot style timer continuing the scrolling while the mouse rests outside the window.
// FFirstRow and FLastRow are paired with the column bounds as corners, so FFirstRow may be the
// larger of the two.
QW_PUBLISHED(
    TXPTreeList, "XPTreeList", Event("OnCanChangeCellContents", &TXPTreeList::OnCanChangeCellContents),
    Event("OnCanDeleteSelection", &TXPTreeList::OnCanDeleteSelection),
    Event("OnCanOverwriteSelection", &TXPTreeList::OnCanOverwriteSelection),
    Event("OnReadCellData", &TXPTreeList::OnReadCellData), Event("OnWriteCellData", &TXPTreeList::OnWriteCellData),
    Event("OnEditedAndChanged", &TXPTreeList::OnEditedAndChanged),
    Event("OnUpdateNodeFromColumnStrings", &TXPTreeList::OnUpdateNodeFromColumnStrings),
    Property("SelectionDrawStyle", &TXPTreeList::SelectionDrawStyle, &TXPTreeList::SetSelectionDrawStyle)
        .Default(sdsRowColumn),
    Property("BorderStyle").Default(bsNone), Property("LookAndFeel").Default(lfFlat),
    Property("BorderColor", &TXPTreeList::BorderColor, &TXPTreeList::SetBorderColor).Default(clWindowFrame),
    Property("DrawTransparent"),
    Property("RectangularSelection", &TXPTreeList::RectangularSelection, &TXPTreeList::SetRectangularSelection)
        .Default(true),
    Property("OddRowColor", &TXPTreeList::OddRowColor, &TXPTreeList::SetOddRowColor).Default(0xFAFAFA),
    Property("ShowOddRowColor", &TXPTreeList::ShowOddRowColor, &TXPTreeList::SetShowOddRowColor).Default(false),
    Property("ShowGrid").Default(true), Property("ShowRoot").Default(false), Property("ShowLines").Default(false),
    Message(WM_TIMER, &TXPTreeList::WMTimer), Message(WM_ERASEBKGND, &TXPTreeList::WMEraseBkgnd))

TXPTreeList::TXPTreeList(TComponent* AOwner) : TdxTreeList(AOwner) {
  // The border style, look, grid, root and line settings made here equal the Default entries in
  // the published list above. Change both together, or a new control no longer starts with what
  // the list calls its default.
  SetBorderStyle(bsNone);
  SetLookAndFeel(lfFlat);
  SetOptions({aoColumnSizing, aoEditing, aoMultiSelect, aoImmediateEditor, aoAutoWidth, aoAutoSort, aoAutoSortRefresh,
              aoAutoSearch});
  SetTreeLineColor(clGrayText);
  SetShowGrid(true);
  SetShowRoot(false);
  SetShowLines(false);
  SetGridLineColor(clBtnFace);
  SetDoubleBuffered(true);
}

// The timer belongs to the window, so it is stopped here, before the base destructor runs.
TXPTreeList::~TXPTreeList() { StopAutoScroll(); }

Integer TXPTreeList::GetDrawMode() { return GetThemeDrawMode(); }

// ---- Properties

void TXPTreeList::SetSelectionDrawStyle(TSelectionDrawStyle Value) {
  if (FSelectionDrawStyle == Value) return;
  FSelectionDrawStyle = Value;
  Invalidate();
}

void TXPTreeList::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  // The border lies in the window's frame, which an ordinary Invalidate does not repaint;
  // RDW_FRAME includes it and takes effect only together with RDW_INVALIDATE. Without a handle the
  // stored colour is enough, as nothing is on screen yet.
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

void TXPTreeList::SetRectangularSelection(bool Value) {
  FRectangularSelection = Value;
  Invalidate();
}

void TXPTreeList::SetOddRowColor(TColor Value) {
  if (FOddRowColor == Value) return;
  FOddRowColor = Value;
  Invalidate();
}

void TXPTreeList::SetShowOddRowColor(bool Value) {
  if (FShowOddRowColor == Value) return;
  FShowOddRowColor = Value;
  Invalidate();
}

// Calls nest. Only the outermost one locks the grid and remembers aoAutoSortRefresh; an inner call
// would find the option already removed and save false, so the sorting would never come back.
void TXPTreeList::BeginCellUpdate() {
  if (FCellUpdateCount++ > 0) return;
  BeginUpdate();
  FSavedAutoSortRefresh = Options().Contains(aoAutoSortRefresh);
  SetOptions(Options() - TdxTreeListOptions{aoAutoSortRefresh});
}

void TXPTreeList::EndCellUpdate() {
  // A call without a matching BeginCellUpdate is ignored, so the count cannot fall below zero.
  if (FCellUpdateCount == 0 || --FCellUpdateCount > 0) return;
  // The option is put back only if it was on at the start, and while the grid is still locked,
  // undoing the steps of BeginCellUpdate in reverse order.
  if (FSavedAutoSortRefresh) SetOptions(Options() + TdxTreeListOptions{aoAutoSortRefresh});
  EndUpdate();
}

// ---- The selection's cells

const std::vector<TdxTreeListNode*>& TXPTreeList::GetRowList() {
  // The list is filled anew on each call, so a row number is valid only against the selection of
  // that moment. Callers get a reference to this one shared vector: do not keep it, or pointers
  // into it, across another call or a node's deletion.
  FRowList = Selections();
  return FRowList;
}

// Both bounds are inclusive: columns 2 to 4 give 4 - 2 + 1 = 3. A bound of -1 means that no column
// is selected and gives 0.
Integer TXPTreeList::GetSelectedColumnCount() { return FFirstCol < 0 || FLastCol < 0 ? 0 : FLastCol - FFirstCol + 1; }

TdxTreeListColumn* TXPTreeList::GetSelectedColumn(Integer I) {
  if (I < 0 || I >= GetSelectedColumnCount()) return nullptr;
  return VisibleColumns(FFirstCol + I);
}

void TXPTreeList::GetSelectionCellText(Integer Col, Integer Row, AnsiString& S) {
  // Cleared first, so a column or row outside the selection yields an empty text and not the
  // caller's old one.
  S.clear();
  const auto& Rows = GetRowList();
  TdxTreeListColumn* C = GetSelectedColumn(Col);
  // Texts are stored by the column's own index, not by its place among the shown columns, hence
  // the step through C->Index().
  if (C && Row >= 0 && Row < Integer(Rows.size())) S = Rows[size_t(Row)]->Strings(C->Index());
}

void TXPTreeList::SetSelectionCellText(Integer Col, Integer Row, const AnsiString& S) {
  const auto& Rows = GetRowList();
  TdxTreeListColumn* C = GetSelectedColumn(Col);
  // A position outside the selection is ignored without notice.
  if (C && Row >= 0 && Row < Integer(Rows.size())) Rows[size_t(Row)]->SetStrings(C->Index(), S);
}

void TXPTreeList::GetCellText(Integer ColumnIndex, Integer NodeIndex, AnsiString& S) {
  S.clear();
  TdxTreeListNode* N = AbsoluteItems(NodeIndex);
  // Unlike GetSelectionCellText, this does not depend on the selection or on which columns are
  // shown. An unknown node or column leaves S empty.
  if (N && ColumnIndex >= 0 && ColumnIndex < ColumnCount()) S = N->Strings(Columns(ColumnIndex)->Index());
}

void TXPTreeList::SetCellText(Integer ColumnIndex, Integer NodeIndex, const AnsiString& S) {
  TdxTreeListNode* N = AbsoluteItems(NodeIndex);
  if (N && ColumnIndex >= 0 && ColumnIndex < ColumnCount()) N->SetStrings(Columns(ColumnIndex)->Index(), S);
}

bool TXPTreeList::ColumnInRange(TdxTreeListColumn* Column) {
  // No column counts as -1, which the next line rejects, so callers may pass null.
  const Integer V = Column ? Column->VisibleIndex() : -1;
  return V >= 0 && FFirstCol >= 0 && V >= FFirstCol && V <= FLastCol;
}

// ---- Focus moves and the selection rectangle

void TXPTreeList::FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node) {
  // While UpdateDragSelection moves the focus, it has already set the row bounds itself; handling
  // the move here would collapse them to the single focused row.
  if (!FInternalSelection) {
    if (Node) {
      const Integer R = Node->VisibleIndex();
      if (ShiftKeyDown()) {
        // With Shift held only one corner moves: the row paired with the column that has the
        // focus. The other corner and FAnchorRow stay, so the range grows or shrinks around its
        // start.
        if (FocusedColumn() == FFirstCol) FFirstRow = R;
        else FLastRow = R;
      } else {
        FAnchorRow = FFirstRow = R;
        FLastRow = R;
      }
    } else {
      FAnchorRow = FFirstRow = FLastRow = -1;
    }
    Invalidate();
  }
  TdxTreeList::FocusedNodeChanged(OldNode, Node);
}

void TXPTreeList::FocusedColumnChanged(TdxTreeListNode* Node, Integer Column) {
  const Integer NodeRow = Node ? Node->VisibleIndex() : -1;
  if (ShiftKeyDown() && Column >= 0) {
    // The range runs from the anchor to the new column, and each row goes with its own column.
    // With the anchor at column 2, row 5, a move to column 4 on row 7 gives columns 2 to 4 and
    // rows 5 to 7; a move to column 1 gives columns 1 to 2 with FFirstRow 7 and FLastRow 5.
    if (FAnchorCol < Column) {
      FFirstCol = FAnchorCol;
      FLastCol = Column;
      FFirstRow = FAnchorRow;
      FLastRow = NodeRow;
    } else {
      FFirstCol = Column;
      FLastCol = FAnchorCol;
      FFirstRow = NodeRow;
      FLastRow = FAnchorRow;
    }
  } else {
    // Without Shift the range shrinks to the new column, which becomes the anchor for later Shift
    // moves.
    FFirstCol = FLastCol = Column;
    FAnchorCol = Column;
  }
  Invalidate();
  TdxTreeList::FocusedColumnChanged(Node, Column);
}

void TXPTreeList::NodeDeleted(TdxTreeListNode* Node) {
  // UpdateDragSelection reads the anchor node on each mouse move, so the drag ends when that node
  // goes away.
  if (Node == FDragAnchorNode) {
    FDragAnchorNode = nullptr;
    FDragging = false;
    StopAutoScroll();
  }
  // The cached list holds plain node pointers and might still contain this one.
  FRowList.clear();
  TdxTreeList::NodeDeleted(Node);
}

void TXPTreeList::SelectAll() {
  TdxTreeList::SelectAll();
  FFirstCol = 0;
  // With no shown column this becomes -1, so the selected column count is 0.
  FLastCol = VisibleColumnCount() - 1;
  FAnchorCol = 0;
  Invalidate();
}

void TXPTreeList::ResetSelection() {
  TdxTreeList::ResetSelection();
  // With the columns at -1 the column count is 0, ColumnInRange is false for every column and the
  // spreadsheet frame is not painted.
  FFirstCol = FLastCol = FAnchorCol = -1;
}

// ---- Dragging a rectangle

void TXPTreeList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TdxHitInfo Hit = GetHitInfo({X, Y});
  if (Hit.IsCell() && Hit.Column) {
    // A right press inside the selection keeps it for the context menu.
    if (Button == mbRight && Hit.Node->Selected() && ColumnInRange(Hit.Column)) return;
    // Only a plain left press starts a drag; Shift, Ctrl and double clicks are left to the base
    // grid.
    if (Button == mbLeft && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssDouble)) {
      FDragging = true;
      FDragMultiple = false;
      FDragAnchorCol = Hit.Column->VisibleIndex();
      // The anchor is kept as a node, not a row number, so its row is looked up afresh on each
      // move.
      FDragAnchorNode = Hit.Node;
      // Capture keeps mouse moves coming after the cursor has left the window, which AutoScroll
      // depends on.
      SetMouseCapture(true);
    }
  }
  TdxTreeList::MouseDown(Button, Shift, X, Y);
}

void TXPTreeList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!FDragging) {
    TdxTreeList::MouseMove(Shift, X, Y);
    return;
  }
  // The base grid does not see moves during a drag; the selection follows the mouse first, then
  // the scrolling is started or stopped.
  UpdateDragSelection(X, Y);
  AutoScroll();
}

void TXPTreeList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!FDragging) {
    TdxTreeList::MouseUp(Button, Shift, X, Y);
    return;
  }
  StopAutoScroll();
  SetMouseCapture(false);
  // The last update comes before the test of FDragMultiple, because the release point decides
  // whether this was a range or a click.
  UpdateDragSelection(X, Y);
  FDragging = false;
  if (FDragMultiple) {
    // A range was dragged: no editor opens on the release.
    FClickPending = false;
    OnMouseUp(this, Button, Shift, X, Y);
    return;
  }
  // The mouse was released on the cell where it was pressed, so this is an ordinary click for the
  // base grid.
  TdxTreeList::MouseUp(Button, Shift, X, Y);
}

void TXPTreeList::UpdateDragSelection(Integer X, Integer Y) {
  const TdxHitInfo Hit = GetHitInfo({X, Y});
  // Over empty space, or outside the cells, the selection stays as the last valid move left it.
  if (!Hit.IsCell() || !Hit.Column || !FDragAnchorNode) return;
  TdxTreeListNode* N = Hit.Node;
  const Integer C = Hit.Column->VisibleIndex();
  // Tells FocusedNodeChanged to leave the row bounds alone until SetFocusedNode below is done.
  FInternalSelection = true;
  BeginSelection();
  const Integer AnchorRow = FDragAnchorNode->VisibleIndex(), Row = N->VisibleIndex();
  const Integer R1 = std::min(AnchorRow, Row), R2 = std::max(AnchorRow, Row);
  // Every row is checked, so rows the mouse has moved back from are deselected too. Only nodes
  // whose state differs are touched.
  for (Integer I = 0; I < RowCount(); ++I) {
    TdxTreeListNode* Node = Rows(I);
    const bool In = I >= R1 && I <= R2;
    if (Node->Selected() != In) Node->SetSelected(In);
  }
  FFirstCol = std::min(C, FDragAnchorCol);
  FLastCol = std::max(C, FDragAnchorCol);
  // The rows are swapped together with the columns so that each pair remains a true corner.
  // Dragging from column 3, row 5 to column 1, row 8 gives the first corner (1, 8) and the last
  // corner (3, 5), which GetCellColors puts in reading order.
  FFirstRow = C < FDragAnchorCol ? Row : AnchorRow;
  FLastRow = C < FDragAnchorCol ? AnchorRow : Row;
  FAnchorCol = FDragAnchorCol;
  // Worked out on each move, so dragging back to the starting cell turns the drag into a click
  // again.
  FDragMultiple = !(FFirstCol == FLastCol && R1 == R2);
  Invalidate();
  SetFocusedNode(N);
  EndSelection();
  FInternalSelection = false;
}

void TXPTreeList::AutoScroll() {
  TPoint P;
  // The cursor is read in screen coordinates to match GetWindowRect, and because a timer call
  // brings no mouse position.
  GetCursorPos(&P);
  TRect R;
  GetWindowRect(Handle(), &R);
  UINT Msg = 0;
  WPARAM Code = 0;
  Integer D = 0;
  // One direction is handled per pass, and sideways comes before up and down when the cursor is
  // beyond a corner. Right and Bottom lie just outside the window, so 1 is added there and the
  // distance starts at 1 on all sides.
  if (P.X < R.Left) {
    Msg = WM_HSCROLL, Code = SB_LINELEFT, D = R.Left - P.X;
  } else if (P.X >= R.Right) {
    Msg = WM_HSCROLL, Code = SB_LINERIGHT, D = P.X - R.Right + 1;
  } else if (P.Y < R.Top) {
    Msg = WM_VSCROLL, Code = SB_LINEUP, D = R.Top - P.Y;
  } else if (P.Y >= R.Bottom) {
    Msg = WM_VSCROLL, Code = SB_LINEDOWN, D = P.Y - R.Bottom + 1;
  }
  if (!Msg) {
    StopAutoScroll();
    return;
  }
  SendMessage(Handle(), Msg, Code, 0);
  // The further out, the faster; an interval of nothing would scroll on every pass of the
  // message loop, so it has a floor.
  const Integer S = std::min(D == 0 ? 1 : 5 * D, 200);
  SetTimer(Handle(), cAutoScrollTimer, std::max<UINT>(UINT(200 - S), cMinAutoScrollInterval), nullptr);
  FTimerRunning = true;
}

void TXPTreeList::StopAutoScroll() {
  if (!FTimerRunning) return;
  FTimerRunning = false;
  // If the window is already gone, its timer went with it, and only the flag needs clearing.
  if (HandleAllocated()) KillTimer(Handle(), cAutoScrollTimer);
}

void TXPTreeList::WMTimer(TMessage& Message) {
  InheritedMessage(TXPTreeList::StaticClass(), &Message);
  if (Message.WParam != cAutoScrollTimer) return;
  // The timer is used for one tick at a time: AutoScroll starts it again with an interval for the
  // present distance, or leaves it off when the cursor is back inside. Once the drag has ended it
  // is not renewed.
  StopAutoScroll();
  if (FDragging) AutoScroll();
}

// ---- Keys, editing and the clipboard

bool TXPTreeList::IgnoreKeyForEditing(Word Key, TShiftState Shift) {
  if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Editing()) return true;
  // Reduced to the three modifier keys, so that mouse button flags in Shift do not spoil the exact
  // comparisons below. Ctrl+C matches, Ctrl+Shift+C does not.
  const TShiftState Keys = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  const bool Clipboard = (Key == VK_DELETE) ||
                         (Key == VK_INSERT && (Keys == TShiftState{ssShift} || Keys == TShiftState{ssCtrl})) ||
                         (Keys == TShiftState{ssCtrl} && (Key == 'C' || Key == 'X' || Key == 'V'));
  return Clipboard || TdxTreeList::IgnoreKeyForEditing(Key, Shift);
}

void TXPTreeList::KeyPress(WideChar& Key) {
  // Ctrl+C, Ctrl+V and Ctrl+X also arrive as the control characters 3, 22 and 24. Outside an
  // editor they are cleared so that the base grid does not take them for typed text; an open
  // editor still receives them.
  if ((Key == 3 || Key == 22 || Key == 24) && !Editing()) Key = 0;
  TdxTreeList::KeyPress(Key);
}

void TXPTreeList::DoEditing(TdxTreeListNode* Node, bool& Allow) {
  TdxTreeList::DoEditing(Node, Allow);
  TdxTreeListColumn* C = FocusedColumnObject();
  // Kept for DoEdited, which compares it with the text after the edit.
  FEditStartText = C && Node ? Node->Strings(C->Index()) : AnsiString();
}

void TXPTreeList::DoEdited(TdxTreeListNode* Node) {
  BeginCellUpdate();
  EndCellUpdate();
  TdxTreeList::DoEdited(Node);
  TdxTreeListColumn* C = FocusedColumnObject();
  // Read after the base call, so whatever that call does to the cell is included. Typing a change
  // and then undoing it leaves both texts equal and raises no event.
  FEditEndText = C && Node ? Node->Strings(C->Index()) : AnsiString();
  // The texts compare whole (UTF-8), so a change in any character counts.
  if (FEditEndText != FEditStartText) OnEditedAndChanged(this, Node);
  FEditStartText.clear();
  FEditEndText.clear();
}

Integer TXPTreeList::MapSelectionColumn(Integer CopyIndex) {
  return FExporting && FFirstCol >= 0 ? CopyIndex + FFirstCol : TdxTreeList::MapSelectionColumn(CopyIndex);
}

Integer TXPTreeList::GetRowSelectedColumnCount() {
  return FExporting && FFirstCol >= 0 ? GetSelectedColumnCount() : TdxTreeList::GetRowSelectedColumnCount();
}

bool TXPTreeList::CopySelectionToClipboard(bool Flag) {
  if (!Flag) return TdxTreeList::CopySelectionToClipboard(Flag);
  AnsiString Text;
  Integer Lines = 0;
  // Cells are parted by tabs, with none after the last, and every row ends in a line break: two
  // rows of two cells give "a\tb\r\nc\td\r\n". A group row has no separate cells and contributes
  // one text and a tab.
  for (TdxTreeListNode* N : GetRowList()) {
    if (N->IsGroup()) {
      Text += N->Strings(VisibleColumns(0) ? VisibleColumns(0)->Index() : 0) + "\t";
    } else {
      for (Integer I = 0; I < GetSelectedColumnCount(); ++I) {
        if (TdxTreeListColumn* C = GetSelectedColumn(I)) Text += N->Strings(C->Index());
        if (I + 1 < GetSelectedColumnCount()) Text += '\t';
      }
    }
    Text += "\r\n";
    ++Lines;
  }
  // The clipboard is not touched until there is something to copy, so an empty selection keeps its
  // old contents.
  if (Lines == 0) return false;
  if (!OpenClipboard(Handle())) return false;
  EmptyClipboard();
  // Unicode and UTF-8 both, so every character reaches the program that pastes.
  const WideString Wide = Utf8ToWide(Text);
  // The sizes include the closing null character, which both text formats require.
  SetClipboardData(CF_UNICODETEXT, Wide.c_str(), (Wide.size() + 1) * sizeof(WideChar));
  SetClipboardData(CF_TEXT, Text.c_str(), Text.size() + 1);
  CloseClipboard();
  // The clipboard is opened again to check that the text really arrived; the result reports that,
  // not merely that the calls were made.
  if (!OpenClipboard(Handle())) return false;
  const bool Has = IsClipboardFormatAvailable(CF_TEXT);
  CloseClipboard();
  return Has;
}

// ---- Painting

void TXPTreeList::GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                                bool Selected) {
  if (!Node) return;
  const bool NodeSelected = Node->Selected();
  const bool InRange = ColumnInRange(Column);
  // Colours are laid in layers: the window colour, then the odd-row shade, then the selection,
  // each replacing the one before. sdsDefault keeps the colour passed in unless the row is shaded.
  if (FSelectionDrawStyle != sdsDefault) AColor = clWindow;
  // Rows count from 0, so the second, fourth and later even rows on screen are the shaded ones.
  if (FShowOddRowColor && (Node->VisibleIndex() & 1)) AColor = FOddRowColor;
  if (!FExporting) {
    switch (FSelectionDrawStyle) {
      case sdsCellsOnly:
        AFont->SetColor(clWindowText);
        if (NodeSelected && InRange) {
          AFont->SetColor(clHighlightText);
          AColor = clHighlight;
        }
        break;
      case sdsRowColumn: {
        AFont->SetColor(clWindowText);
        bool InSelection = NodeSelected && InRange;
        if (!FRectangularSelection && NodeSelected && Column) {
          // Read like text: from the first corner to the last, line by line.
          Integer R1 = FFirstRow, C1 = FFirstCol, R2 = FLastRow, C2 = FLastCol;
          // The stored corners go with left and right columns, not with top and bottom rows. First
          // (row 8, column 1) and last (row 5, column 3) are swapped, so the text runs from row 5,
          // column 3 to row 8, column 1.
          if (R1 > R2 || (R1 == R2 && C1 > C2)) std::swap(R1, R2), std::swap(C1, C2);
          const Integer R = Node->VisibleIndex(), C = Column->VisibleIndex();
          // In that example row 5 counts from column 3 on, rows 6 and 7 count whole, even outside
          // the column bounds, and row 8 counts up to column 1.
          InSelection = (R > R1 || (R == R1 && C >= C1)) && (R < R2 || (R == R2 && C <= C2));
        }
        if (InSelection) {
          AFont->SetColor(clHighlightText);
          // The selected cells get the strong colour; the rest of their rows and columns get light
          // grey, forming a cross. With rows 3 to 4 and columns 1 to 2 selected, row 3, column 5
          // and row 9, column 1 are both grey.
          AColor = clHotLight;
        } else if (NodeSelected || InRange) {
          AFont->SetColor(clWindowText);
          AColor = TColor(0xE8E8E8);
        }
        break;
      }
      // The cells keep their background, since the frame painted afterwards marks the selection.
      case sdsSpreadsheet: AFont->SetColor(clWindowText); break;
      case sdsDefault: break;
    }
  }
  // Called last, so the base grid receives the colours chosen here and can still change them.
  TdxTreeList::GetCellColors(Node, Column, AFont, AColor, Selected);
}

void TXPTreeList::Paint() {
  TdxTreeList::Paint();
  // Painted after the cells, because the frame and its tint lie over them.
  if (FSelectionDrawStyle == sdsSpreadsheet && SelectionCount() > 0 && FFirstCol >= 0) PaintSpreadsheetFrame();
}

void TXPTreeList::PaintSpreadsheetFrame() {
  const auto& Rows = GetRowList();
  if (Rows.empty()) return;
  // One frame is drawn from the first selected node to the last, so unselected rows between them
  // are enclosed too.
  TdxTreeListNode* First = Rows.front();
  TdxTreeListNode* Last = Rows.back();
  if (!First->IsVisible() || !Last->IsVisible()) return;
  const TRect Area = CellArea();
  const Integer H = RowHeight();
  const Integer FirstRow = First->VisibleIndex(), LastRow = Last->VisibleIndex();
  // A row cut off at the bottom counts as shown: with the top row at 10, a height of 210 and rows
  // of 20, it is 10 + 10 = 20. The lower bound of 1 prevents a division by zero.
  const Integer ShownLast = TopIndex() + Area.Height() / std::max(H, 1);
  if (LastRow < TopIndex() || FirstRow > ShownLast) return;
  TRect F;
  // If the selection begins above the view, the edge is put 3 pixels outside, where the clipping
  // hides the 2-pixel bar and the frame looks open on that side. The bottom edge works the same
  // way.
  F.Top = FirstRow >= TopIndex() ? Area.Top + (FirstRow - TopIndex()) * H : Area.Top - 3;
  F.Bottom = LastRow <= ShownLast ? Area.Top + (LastRow - TopIndex() + 1) * H : Area.Bottom + 3;
  F.Left = ColumnLeft(FFirstCol);
  F.Right = ColumnLeft(FLastCol + 1);
  if (F.Right <= Area.Left || F.Left >= Area.Right) return;
  HDC DC = Canvas()->Handle();
  // Set up before the clip region and the drawing mode change, as the method does not put those
  // two back itself.
  TDCSaver Saver(DC);
  IntersectClipRect(DC, Area.Left, Area.Top, Area.Right, Area.Bottom);
  xp::FillSolid(DC, {F.Left, F.Top, F.Right, F.Top + 2}, cl3DDkShadow);
  xp::FillSolid(DC, {F.Left, F.Bottom - 2, F.Right, F.Bottom}, cl3DDkShadow);
  xp::FillSolid(DC, {F.Left, F.Top, F.Left + 2, F.Bottom}, cl3DDkShadow);
  xp::FillSolid(DC, {F.Right - 2, F.Top, F.Right, F.Bottom}, cl3DDkShadow);
  // The inside is tinted with the highlight mixed into the background.
  TRect In = F;
  In.Inflate(-2, -2);
  HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(MixColors(clHighlight, Color()))));
  HGDIOBJ OldBrush = SelectObject(DC, B);
  HGDIOBJ OldPen = SelectObject(DC, GetStockObject(NULL_PEN));
  // This mode ANDs the brush with what is already there: a white background takes the tint and
  // black text stays black. A normal fill would cover the cells.
  SetROP2(DC, R2_MASKPEN);
  // Without a pen, Rectangle leaves out one more pixel at the right and bottom, which the added 1
  // makes up for.
  Rectangle(DC, In.Left, In.Top, In.Right + 1, In.Bottom + 1);
  SelectObject(DC, OldPen);
  // The brush must be out of the device context before it is deleted.
  SelectObject(DC, OldBrush);
  DeleteObject(B);
}

void TXPTreeList::DrawBorder(HDC DC, const TRect& R) {
  // FBorderColor therefore shows only in the ultra-flat look; the other looks keep the base grid's
  // border.
  if (LookAndFeel() != lfUltraFlat) {
    TdxTreeList::DrawBorder(DC, R);
    return;
  }
  HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(FBorderColor)));
  FrameRect(DC, R, B);
  DeleteObject(B);
}

void TXPTreeList::DrawHeaderSection(TCanvas* ACanvas, const TRect& R, TdxTreeListColumn* Column, bool Pressed) {
  const Byte Mode = GetThemeDrawMode();
  if (Mode == tdmClassic) {
    TdxTreeList::DrawHeaderSection(ACanvas, R, Column, Pressed);
    return;
  }
  HDC DC = ACanvas->Handle();
  if (Mode == tdmSkin) {
    // The library's own look: a gradient from the window colour to the panel colour.
    DrawLinearGradient(ACanvas, R, Pressed ? XPBtnFaceColor : XPWindowColor, Pressed ? XPWindowColor : XPBtnFaceColor,
                       false);
    xp::FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, XPShadowColor);
    // The line between headers stops 2 pixels short at top and bottom; the themed branch below
    // stops 3 short.
    xp::FillSolid(DC, {R.Right - 1, R.Top + 2, R.Right, R.Bottom - 2}, XPShadowColor);
  } else {
    const xp::TThemeLook Look = xp::ThemeLook(Pressed ? 2 : 0, false);
    DrawLinearGradient(ACanvas, R, clWhite, Look.Face, false);
    xp::FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, xp::cThemeDisabledBorder);
    xp::FillSolid(DC, {R.Right - 1, R.Top + 3, R.Right, R.Bottom - 3}, xp::cThemeDisabledBorder);
  }
  // The caption goes over the finished background. A header area without a column gets the
  // background only.
  if (Column) DrawHeaderCaption(ACanvas, R, Column, Pressed, Enabled() ? clBtnText : XPGrayTextColor, XPShadowColor);
}

void TXPTreeList::WMEraseBkgnd(TMessage& Message) {
  if (DrawTransparent() && !ComponentState().Contains(csDesigning)) XPPaintParentBackground(this, HDC(Message.WParam));
  // Tells Windows that the background is dealt with, so it is not erased before painting, which
  // would flicker.
  Message.Result = 1;
}

}  // namespace qw
