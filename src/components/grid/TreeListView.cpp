// The tree-list grid's view: geometry, scroll bars, painting in the three looks, the mouse, the
// keys and the editor's keys. Only the rows in view are measured and painted.
#include <algorithm>

#include "base/Clock.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "components/grid/InplaceEdit.h"
#include "components/grid/TreeList.h"
#include "platform/Gdi.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

// The table ties the published names to the accessors and the window messages to the handlers
// below. An entry given by name alone has no accessor here, while the grid's own properties name a
// getter and a setter, so a value set by name goes through the same setter, with its repaint or
// window recreation, as one set in code.
QW_PUBLISHED(
    TdxTreeList, "TreeList", Property("Align"), Property("Anchors"), Property("Color").Default(clWindow),
    Property("Constraints"), Property("Enabled"), Property("Font"), Property("ParentColor").Default(false),
    Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),
    Property("TabOrder"), Property("TabStop").Default(true), Property("Visible"),
    Property("BorderStyle", &TdxTreeList::BorderStyle, &TdxTreeList::SetBorderStyle).Default(bsSingle),
    Property("LookAndFeel", &TdxTreeList::LookAndFeel, &TdxTreeList::SetLookAndFeel).Default(lfStandard),
    Property("ShowGrid", &TdxTreeList::ShowGrid, &TdxTreeList::SetShowGrid).Default(false),
    Property("ShowLines", &TdxTreeList::ShowLines, &TdxTreeList::SetShowLines).Default(true),
    Property("ShowRoot", &TdxTreeList::ShowRoot, &TdxTreeList::SetShowRoot).Default(true),
    Property("ShowButtons", &TdxTreeList::ShowButtons, &TdxTreeList::SetShowButtons).Default(true),
    Property("ShowHeader", &TdxTreeList::ShowHeader, &TdxTreeList::SetShowHeader).Default(true),
    Property("GridLineColor", &TdxTreeList::GridLineColor, &TdxTreeList::SetGridLineColor).Default(clBtnFace),
    Property("TreeLineColor", &TdxTreeList::TreeLineColor, &TdxTreeList::SetTreeLineColor).Default(clGrayText),
    Property("HideSelection", &TdxTreeList::HideSelection, &TdxTreeList::SetHideSelection).Default(false),
    Property("Indent", &TdxTreeList::Indent, &TdxTreeList::SetIndent).Default(16),
    Property("Images", &TdxTreeList::Images, &TdxTreeList::SetImages),
    Property("StateImages", &TdxTreeList::StateImages, &TdxTreeList::SetStateImages),
    Property("EnableUnicodeSupport", &TdxTreeList::EnableUnicodeSupport, &TdxTreeList::SetEnableUnicodeSupport)
        .Default(false),
    Property("DrawTransparent", &TdxTreeList::DrawTransparent, &TdxTreeList::SetDrawTransparent).Default(false),
    Event("OnChange", &TdxTreeList::OnChange), Event("OnChangeNode", &TdxTreeList::OnChangeNode),
    Event("OnChangeColumn", &TdxTreeList::OnChangeColumn),
    Event("OnSelectionChanged", &TdxTreeList::OnSelectionChanged), Event("OnExpanding", &TdxTreeList::OnExpanding),
    Event("OnCollapsing", &TdxTreeList::OnCollapsing), Event("OnExpanded", &TdxTreeList::OnExpanded),
    Event("OnCollapsed", &TdxTreeList::OnCollapsed), Event("OnDeletion", &TdxTreeList::OnDeletion),
    Event("OnCompare", &TdxTreeList::OnCompare), Event("OnColumnClick", &TdxTreeList::OnColumnClick),
    Event("OnEditing", &TdxTreeList::OnEditing), Event("OnEdited", &TdxTreeList::OnEdited),
    Event("OnEditChange", &TdxTreeList::OnEditChange), Event("OnEditValidate", &TdxTreeList::OnEditValidate),
    Event("OnGetEditKind", &TdxTreeList::OnGetEditKind), Event("OnInitEdit", &TdxTreeList::OnInitEdit),
    Event("OnEditButtonClick", &TdxTreeList::OnEditButtonClick), Event("OnGetCellStyle", &TdxTreeList::OnGetCellStyle),
    Event("OnCustomDrawCell", &TdxTreeList::OnCustomDrawCell), Event("OnClick"), Event("OnDblClick"), Event("OnEnter"),
    Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseDown"),
    Event("OnMouseMove"), Event("OnMouseUp"), Event("OnContextPopup"),
    Message(WM_GETDLGCODE, &TdxTreeList::WMGetDlgCode), Message(WM_VSCROLL, &TdxTreeList::WMVScroll),
    Message(WM_HSCROLL, &TdxTreeList::WMHScroll), Message(WM_SETFOCUS, &TdxTreeList::WMSetFocus),
    Message(WM_KILLFOCUS, &TdxTreeList::WMKillFocus), Message(WM_NCPAINT, &TdxTreeList::WMNCPaint),
    Message(WM_SETCURSOR, &TdxTreeList::WMSetCursor), Message(WM_ERASEBKGND, &TdxTreeList::WMEraseBkgnd),
    Message(CM_FONTCHANGED, &TdxTreeList::CMFontChanged),
    Message(TdxTreeList::WM_DXFREEEDITOR, &TdxTreeList::WMFreeEditor))

namespace {
// The header border a press must move past before it moves a column, and the band either side of
// a section's right edge that sizes it.
constexpr Integer cDragThreshold = 4, cSizingBand = 3;

// GDI brushes and pixels take a plain COLORREF, so symbolic colours such as clBtnFace are resolved
// to the current system colour first.
COLORREF RGBOf(TColor C) { return COLORREF(ColorToRGB(C)); }

// FillRect leaves out the right and bottom edges, so a rectangle from Right - 1 to Right fills a
// line one pixel wide. The painting code below draws its shadow and grid lines that way. The brush
// lives for this one call, so no GDI handle is left behind.
void FillSolid(HDC DC, const TRect& R, TColor Color) {
  HBRUSH B = CreateSolidBrush(RGBOf(Color));
  FillRect(DC, R, B);
  DeleteObject(B);
}

// Text height of the control's font, measured on a memory DC so that it needs no window.
Integer FontTextHeight(TFont* Font) {
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  TEXTMETRIC TM{};
  GetTextMetrics(DC, &TM);
  // The font belongs to the TFont, so it is selected out again before the DC is deleted.
  SelectObject(DC, Old);
  DeleteDC(DC);
  return TM.tmHeight;
}
}  // namespace

// ---- Properties

void TdxTreeList::SetOptions(TdxTreeListOptions Value) {
  if (FOptions == Value) return;
  // The old multi-select flag is read before FOptions is overwritten. Turning multi-select off
  // resets the selection, which could otherwise still hold several nodes. ColumnsChanged follows
  // because aoAutoWidth decides how the display widths are worked out.
  const bool MultiWas = FOptions.Contains(aoMultiSelect);
  FOptions = Value;
  if (MultiWas && !Value.Contains(aoMultiSelect)) ResetSelection();
  ColumnsChanged();
}

// These setters only repaint. None of their fields enters the row height, the column widths or the
// scroll ranges, and painting and hit testing read them afresh. A property that does change one of
// those measures needs a setter of its own, as ShowHeader has.
#define QW_GRID_SETTER(Name, Type, Field)   \
  void TdxTreeList::Set##Name(Type Value) { \
    if (Field == Value) return;             \
    Field = Value;                          \
    Invalidate();                           \
  }
QW_GRID_SETTER(ShowGrid, bool, FShowGrid)
QW_GRID_SETTER(ShowLines, bool, FShowLines)
QW_GRID_SETTER(ShowButtons, bool, FShowButtons)
QW_GRID_SETTER(GridLineColor, TColor, FGridLineColor)
QW_GRID_SETTER(TreeLineColor, TColor, FTreeLineColor)
QW_GRID_SETTER(HighlightColor, TColor, FHighlightColor)
QW_GRID_SETTER(HighlightTextColor, TColor, FHighlightTextColor)
QW_GRID_SETTER(HideSelection, bool, FHideSelection)
QW_GRID_SETTER(DrawTransparent, bool, FDrawTransparent)
QW_GRID_SETTER(ShowRoot, bool, FShowRoot)
QW_GRID_SETTER(Indent, Integer, FIndent)
#undef QW_GRID_SETTER

void TdxTreeList::SetLookAndFeel(TdxLookAndFeel Value) {
  if (FLookAndFeel == Value) return;
  FLookAndFeel = Value;
  // The border is part of the window styles chosen in CreateParams, so an existing window has to
  // be created again to change it. Without a window the new value is picked up when one is made.
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TdxTreeList::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TdxTreeList::SetShowHeader(bool Value) {
  if (FShowHeader == Value) return;
  FShowHeader = Value;
  // The header takes its height from the rows, so showing or hiding it changes the page size and
  // perhaps the highest valid top index.
  UpdateScrollBars();
  Invalidate();
}

void TdxTreeList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  ReplaceReference(FImages, Value);
  // Zero drops the cached row height, and the next RowHeight call measures again. This has to come
  // before UpdateScrollBars, whose page size is counted in rows.
  FRowHeight = 0;
  UpdateScrollBars();
  Invalidate();
}

void TdxTreeList::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  ReplaceReference(FStateImages, Value);
  FRowHeight = 0;
  Invalidate();
}

// A list that is being destroyed is let go through its setter, which drops the reference and the
// cached row height together. The two tests are independent because the same list may serve as
// both images and state images.
void TdxTreeList::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

void TdxTreeList::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // WS_CLIPCHILDREN keeps the grid's painting from running over the in-place editor, which is a
  // child window lying on its cell.
  Params.Style |= WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  if (FBorderStyle == bsSingle) {
    // The standard look gets the system's sunken edge. The other looks get a thin WS_BORDER, whose
    // space WMNCPaint then draws over in the look's own colour.
    if (FLookAndFeel == lfStandard) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TdxTreeList::CreateWnd() {
  TCustomControl::CreateWnd();
  // UpdateScrollBars does nothing without a window, and automatic widths depend on the client
  // width, so both are worked out again once the window exists.
  ColumnsChanged();
}

void TdxTreeList::Resize() {
  TCustomControl::Resize();
  // Column widths come first, since PlaceEditor reads them to find the edited cell.
  ColumnsChanged();
  if (Editing()) PlaceEditor();
}

void TdxTreeList::CMFontChanged(TMessage& Message) {
  InheritedMessage(TdxTreeList::StaticClass(), &Message);
  FRowHeight = 0;
  UpdateScrollBars();
  Invalidate();
}

// ---- Geometry

Integer TdxTreeList::RowHeight() {
  // Zero means not measured yet. With a text height of 13 the row is 16 high; an image list 16
  // high raises it to 18, and a lower list leaves it alone. Whatever changes the font or an image
  // list has to reset the field to 0.
  if (FRowHeight == 0) {
    FRowHeight = FontTextHeight(Font()) + 3;
    if (FImages) FRowHeight = std::max(FRowHeight, FImages->Height() + 2);
    if (FStateImages) FRowHeight = std::max(FRowHeight, FStateImages->Height() + 2);
  }
  return FRowHeight;
}

Integer TdxTreeList::HeaderHeight() { return FShowHeader ? FontTextHeight(Font()) + 6 : 0; }

TRect TdxTreeList::CellArea() {
  TRect R = ClientRect();
  // In a window lower than its header the top is held at the bottom, which gives an empty area and
  // not an inverted one.
  R.Top = std::min(R.Bottom, R.Top + HeaderHeight());
  return R;
}

// Counts whole rows only: an area 100 high with rows of 18 gives 5, and the cut-off sixth row is
// not counted although Paint draws it. The result is at least 1, so paging still moves in a tiny
// window.
Integer TdxTreeList::VisibleRowCount() { return std::max(1, CellArea().Height() / RowHeight()); }

void TdxTreeList::ColumnsChanged() {
  // With automatic widths the client width is shared out in the proportions of the widths asked
  // for, never below a column's minimum; the last shown column takes what rounding leaves.
  const Integer Count = VisibleColumnCount();
  Integer Total = 0;
  for (TdxTreeListColumn* C : FVisibleColumns) Total += C->FWidth;
  // With no shown columns or a total width of zero there is nothing to divide by, so the asked
  // widths are copied as they are.
  if (FOptions.Contains(aoAutoWidth) && Count > 0 && Total > 0) {
    const Integer Avail = std::max(ClientWidth(), 0);
    Integer Used = 0;
    for (Integer I = 0; I < Count; ++I) {
      TdxTreeListColumn* C = FVisibleColumns[size_t(I)];
      // The product is taken in 64 bits so that large widths can't overflow before the division.
      // For asked widths of 100, 100 and 200 in 300 pixels the shares are 75 and 75, and the last
      // column gets 300 - 150 = 150.
      Integer W = I + 1 == Count ? Avail - Used : Integer(Int64(Avail) * C->FWidth / Total);
      // Used grows by the width after the minimum is applied, so a column held at its minimum
      // takes from the last one. If the first column above had a minimum of 100, the widths would
      // be 100, 75 and 125. When the minimums use up the client width, the last column falls back
      // to its own minimum and the columns together run past the window.
      C->FDisplayWidth = std::max(W, C->FMinWidth);
      Used += C->FDisplayWidth;
    }
    FLeftCoord = 0;
  } else {
    for (TdxTreeListColumn* C : FVisibleColumns) C->FDisplayWidth = C->FWidth;
  }
  UpdateScrollBars();
  Invalidate();
}

// The result is in client coordinates, so it is negative for a column that starts left of the
// scrolled view. An index at or past the column count gives the right edge of the last column.
Integer TdxTreeList::ColumnLeft(Integer VisibleIndex) {
  Integer X = -FLeftCoord;
  for (Integer I = 0; I < VisibleIndex && I < VisibleColumnCount(); ++I) X += FVisibleColumns[size_t(I)]->FDisplayWidth;
  return X;
}

Integer TdxTreeList::ColumnAtX(Integer X) {
  Integer Left = -FLeftCoord;
  for (Integer I = 0; I < VisibleColumnCount(); ++I) {
    Integer W = FVisibleColumns[size_t(I)]->FDisplayWidth;
    // The left edge belongs to the column and the right edge to the next one, so neighbours never
    // both match and a column of width zero can't be hit. A point beyond the columns yields -1.
    if (X >= Left && X < Left + W) return I;
    Left += W;
  }
  return -1;
}

void TdxTreeList::UpdateScrollBars() {
  // Nothing is done during an update, so whatever ends the update has to bring the scroll bars up
  // to date.
  if (!HandleAllocated() || Updating()) return;
  EnsureRows();
  const Integer Page = VisibleRowCount();
  const Integer Rows = Integer(FRows.size());
  // The rows may have become fewer or the page larger since the last call, so the top index is
  // clamped again. With 100 rows and a page of 20 the highest top is 80, which puts row 99 on the
  // last line.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Rows - Page));
  SetScrollBar(Handle(), SB_VERT, std::max(Rows - 1, 0), Page, FTopIndex);
  Integer Width = 0;
  for (TdxTreeListColumn* C : FVisibleColumns) Width += C->FDisplayWidth;
  const Integer Client = std::max(ClientWidth(), 1);
  FLeftCoord = std::clamp(FLeftCoord, 0, std::max(0, Width - Client));
  SetScrollBar(Handle(), SB_HORZ, std::max(Width - 1, 0), Client, FLeftCoord);
}

void TdxTreeList::SetTopIndex(Integer Value) {
  EnsureRows();
  // Callers may pass a value outside the range, as the mouse wheel does near the top. The clamp
  // settles it, and a request that changes nothing costs no repaint.
  Value = std::clamp(Value, 0, std::max(0, Integer(FRows.size()) - VisibleRowCount()));
  if (Value == FTopIndex) return;
  FTopIndex = Value;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_VERT, FTopIndex, true);
  // The editor is a window of its own and doesn't move with the painted rows, so it is placed
  // again after each change of the scroll position.
  if (Editing()) PlaceEditor();
  Invalidate();
}

void TdxTreeList::SetLeftCoord(Integer Value) {
  Integer Width = 0;
  for (TdxTreeListColumn* C : FVisibleColumns) Width += C->FDisplayWidth;
  Value = std::clamp(Value, 0, std::max(0, Width - ClientWidth()));
  if (Value == FLeftCoord) return;
  FLeftCoord = Value;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_HORZ, FLeftCoord, true);
  if (Editing()) PlaceEditor();
  Invalidate();
}

void TdxTreeList::MakeNodeVisible(TdxTreeListNode* Node) {
  if (!Node) return;
  EnsureRows();
  // A negative FRow marks a node that has no row at present, so there is nothing to scroll to.
  if (Node->FRow < 0) return;
  SetTopIndex(ScrollToShow(Node->FRow, FTopIndex, VisibleRowCount()));
}

void TdxTreeList::MakeColumnVisible(Integer VisibleIndex) {
  if (VisibleIndex < 0 || VisibleIndex >= VisibleColumnCount()) return;
  // ColumnLeft is relative to the view; adding FLeftCoord back gives positions measured from the
  // start of the first column, which can be compared with the scroll position.
  const Integer Left = ColumnLeft(VisibleIndex) + FLeftCoord;
  const Integer Right = Left + FVisibleColumns[size_t(VisibleIndex)]->FDisplayWidth;
  const Integer Client = ClientWidth();
  if (Left < FLeftCoord) SetLeftCoord(Left);
  else if (Right > FLeftCoord + Client) SetLeftCoord(std::min(Left, Right - Client));
}

// Gives the distance from the first column's left edge to the node's text. With Indent 16, the
// root step shown, a node of level 1 and images 16 wide it is 2 * 16 + 16 + 2 = 50. The state icon
// takes room only on nodes that have one, while the image's place is kept on nodes without an
// image so that texts line up. GetHitInfo and PaintRow repeat this sum step by step, so the three
// must change together.
Integer TdxTreeList::NodeIndent(TdxTreeListNode* Node) {
  Integer Level = Node->Level() + (FShowRoot ? 1 : 0);
  Integer X = Level * FIndent;
  if (FStateImages && Node->FStateIndex >= 0) X += FStateImages->Width();
  if (FImages) X += FImages->Width() + 2;
  return X;
}

TRect TdxTreeList::CellRect(TdxTreeListNode* Node, TdxTreeListColumn* Column) {
  if (!Node) return {};
  EnsureRows();
  const Integer Row = Node->FRow - FTopIndex;
  // The row equal to VisibleRowCount is let through because it can be the partly visible one at
  // the bottom. A node without a row, or one scrolled out above or further below, gives an empty
  // rectangle, which PlaceEditor takes as a sign to move the editor out of view.
  if (Node->FRow < 0 || Row < 0 || Row > VisibleRowCount()) return {};
  const TRect Area = CellArea();
  const Integer H = RowHeight();
  TRect R(Area.Left - FLeftCoord, Area.Top + Row * H, Area.Left, Area.Top + (Row + 1) * H);
  for (TdxTreeListColumn* C : FVisibleColumns) R.Right += C->FDisplayWidth;
  if (!Column) return R;
  const Integer V = Column->VisibleIndex();
  if (V < 0) return {};
  R.Left = ColumnLeft(V);
  R.Right = R.Left + Column->FDisplayWidth;
  // In the first column the cell begins at the text, so an editor placed there leaves the lines,
  // the button and the icons uncovered.
  if (V == 0) R.Left += NodeIndent(Node);
  return R;
}

TdxHitInfo TdxTreeList::GetHitInfo(TPoint P) {
  TdxHitInfo Hit;
  const TRect Client = ClientRect();
  if (!Client.Contains(P)) return Hit;
  const Integer V = ColumnAtX(P.X);
  Hit.Column = VisibleColumns(V);
  if (P.Y < HeaderHeight()) {
    Hit.HitType = htHeader;
    // The band either side of a section's right edge sizes the section left of it.
    Integer Right = -FLeftCoord;
    for (TdxTreeListColumn* C : FVisibleColumns) {
      Right += C->FDisplayWidth;
      // An edge at 100 takes presses from 97 to 103, so a point just inside the next column still
      // sizes the one on its left. The loop doesn't stop at a match: where narrow sections put two
      // edges within reach, the later one wins.
      if (std::abs(P.X - Right) <= cSizingBand) {
        Hit.HitType = htHeaderEdge;
        Hit.Column = C;
      }
    }
    return Hit;
  }
  EnsureRows();
  // With a header of 19, rows of 18 and FTopIndex 10, a point at Y 60 gives 10 + 41 / 18 = 12. Y
  // is past the header here, so the difference can't be negative.
  const Integer Row = FTopIndex + (P.Y - CellArea().Top) / RowHeight();
  if (Row >= Integer(FRows.size())) {
    Hit.HitType = htBelow;
    return Hit;
  }
  Hit.Node = FRows[size_t(Row)];
  // The node is already set at this point, so a press in the empty space right of the columns
  // still reaches the row.
  if (!Hit.Column) {
    Hit.HitType = htRight;
    return Hit;
  }
  if (V != 0) {
    Hit.HitType = htLabel;
    return Hit;
  }
  TdxTreeListNode* N = Hit.Node;
  const Integer X = P.X - ColumnLeft(0);
  const Integer Level = N->Level() + (FShowRoot ? 1 : 0);
  Integer Edge = Level * FIndent;
  if (X < Edge) {
    // The button takes the whole last indent step and not just the small box. At Level 2 with
    // Indent 16 the step runs from 16 to 31, and anything left of it is plain indent. Top nodes
    // have Level 0 when the root step is hidden, so they have no button.
    Hit.HitType = X >= Edge - FIndent && N->HasChildren() && FShowButtons && Level > 0 ? htButton : htIndent;
    return Hit;
  }
  if (FStateImages && N->FStateIndex >= 0) {
    Edge += FStateImages->Width();
    if (X < Edge) {
      Hit.HitType = htStateIcon;
      return Hit;
    }
  }
  if (FImages) {
    Edge += FImages->Width() + 2;
    if (X < Edge) {
      Hit.HitType = htIcon;
      return Hit;
    }
  }
  Hit.HitType = htLabel;
  return Hit;
}

TdxTreeListNode* TdxTreeList::GetNodeAt(Integer X, Integer Y) {
  TdxHitInfo Hit = GetHitInfo({X, Y});
  return Hit.HitType == htHeader || Hit.HitType == htHeaderEdge ? nullptr : Hit.Node;
}

// ---- Painting

void TdxTreeList::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TdxTreeList::WMNCPaint(TMessage& Message) {
  // The inherited handler paints the frame and the scroll bars first; the coloured border then
  // goes over the plain one.
  InheritedMessage(TdxTreeList::StaticClass(), &Message);
  if (FBorderStyle != bsSingle || FLookAndFeel == lfStandard || !HandleAllocated()) return;
  HDC DC = GetWindowDC(Handle());
  TRect W;
  GetWindowRect(Handle(), &W);
  // A window DC has its origin at the window's own corner, so the rectangle is built from the size
  // alone and not from the screen position.
  DrawBorder(DC, TRect(0, 0, W.Width(), W.Height()));
  ReleaseDC(Handle(), DC);
}

void TdxTreeList::DrawBorder(HDC DC, const TRect& R) {
  HBRUSH B = CreateSolidBrush(RGBOf(FLookAndFeel == lfFlat ? clBtnShadow : clWindowFrame));
  FrameRect(DC, R, B);
  DeleteObject(B);
}

// Column is null for the filler section that PaintHeader draws right of the last column; it gets
// the face and edges but no caption.
void TdxTreeList::DrawHeaderSection(TCanvas* C, const TRect& R, TdxTreeListColumn* Column, bool Pressed) {
  HDC DC = C->Handle();
  TRect Face = R;
  FillSolid(DC, Face, clBtnFace);
  if (FLookAndFeel == lfStandard && GetDrawMode() == 0) {
    DrawEdge(DC, Face, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RECT | BF_ADJUST);
  } else {
    // Flat looks: a shadow line right and below, and a highlight left and above unless ultra flat.
    if (FLookAndFeel != lfUltraFlat && !Pressed) {
      FillSolid(DC, {R.Left, R.Top, R.Right, R.Top + 1}, clBtnHighlight);
      FillSolid(DC, {R.Left, R.Top, R.Left + 1, R.Bottom}, clBtnHighlight);
    }
    FillSolid(DC, {R.Right - 1, R.Top, R.Right, R.Bottom}, clBtnShadow);
    FillSolid(DC, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, clBtnShadow);
  }
  if (Column) DrawHeaderCaption(C, R, Column, Pressed, Enabled() ? clBtnText : clGrayText, clBtnShadow);
}

void TdxTreeList::DrawHeaderCaption(TCanvas* C, const TRect& R, TdxTreeListColumn* Column, bool Pressed,
                                    TColor TextColor, TColor MarkColor) {
  TRect T(R.Left + 4, R.Top, R.Right - 4, R.Bottom);
  if (Pressed) T.Offset(1, 1);
  // The mark is left out in a section too narrow to hold it beside any text.
  if (Column->FSorted != soNone && T.Width() > 16) {
    // The sort mark: a small triangle at the right, up for ascending.
    const Integer X = T.Right - 8, Y = (T.Top + T.Bottom) / 2;
    const bool Up = Column->FSorted == soAscending;
    TPoint P[3] = {{X - 4, Up ? Y + 2 : Y - 2}, {X + 4, Up ? Y + 2 : Y - 2}, {X, Up ? Y - 2 : Y + 2}};
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(MarkColor);
    C->Pen()->SetColor(MarkColor);
    C->Polygon(P);
    // In a section from 0 to 100, T runs from 4 to 96 and the mark covers 84 to 92. The text then
    // ends at 82, clear of the mark whichever way it is aligned.
    T.Right -= 14;
  }
  // The clear brush lets the caption sit on the face already drawn. The solid style is put back at
  // the end for whatever uses the canvas next.
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Font());
  C->Font()->SetColor(TextColor);
  const UINT Align = Column->FAlignment == taRightJustify ? DT_RIGHT
                     : Column->FAlignment == taCenter     ? DT_CENTER
                                                          : DT_LEFT;
  // DT_NOPREFIX shows an ampersand in a caption as it is and doesn't turn it into an underline.
  DrawText(C->Handle(), Column->FCaption.data(), Integer(Column->FCaption.size()), &T,
           Align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  C->Brush()->SetStyle(bsSolid);
}

void TdxTreeList::DrawExpandButton(TCanvas* C, const TRect& R, bool Expanded) {
  const Integer Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
  // The box is 9 pixels square with Cx, Cy as its middle pixel. LineTo leaves out its end point,
  // so the strokes from -2 to +3 are 5 pixels long and centred. The upright stroke is added when
  // the node is collapsed, turning the minus into a plus.
  TRect B(Cx - 4, Cy - 4, Cx + 5, Cy + 5);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWindow);
  C->FillRect(B);
  C->Brush()->SetColor(FLookAndFeel == lfStandard ? clGrayText : clBtnShadow);
  C->FrameRect(B);
  C->Pen()->SetColor(clWindowText);
  C->MoveTo(Cx - 2, Cy);
  C->LineTo(Cx + 3, Cy);
  if (!Expanded) {
    C->MoveTo(Cx, Cy - 2);
    C->LineTo(Cx, Cy + 3);
  }
}

void TdxTreeList::PaintHeader(TCanvas* C) {
  const Integer H = HeaderHeight();
  if (H == 0) return;
  Integer X = -FLeftCoord;
  for (TdxTreeListColumn* Col : FVisibleColumns) {
    const Integer W = Col->FDisplayWidth;
    // Sections outside the view are skipped, yet X still advances past them. Once a press has
    // turned into a column move the section is no longer drawn as pressed.
    if (X + W > 0 && X < ClientWidth())
      DrawHeaderSection(C, TRect(X, 0, X + W, H), Col, Col == FPressedColumn && !FMovingColumn);
    X += W;
  }
  if (X < ClientWidth()) DrawHeaderSection(C, TRect(X, 0, ClientWidth(), H), nullptr, false);
}

void TdxTreeList::GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                                bool Selected) {
  // The font and the background colour are passed on so that the handler can change them in place,
  // and PaintRow then paints with what comes back.
  OnGetCellStyle(this, Node, Column, AFont, AColor, Selected);
}

// Paints one row cell by cell: it settles the colours, offers the cell to the custom-draw handler,
// and if that leaves it undone draws the tree part, the background and the text. Grid lines
// follow, then the space right of the columns and the focus rectangle of a whole row. Since
// background erasing is switched off, each part of the row has to be painted here.
void TdxTreeList::PaintRow(TCanvas* C, TdxTreeListNode* N, Integer Y, const TRect& Area) {
  HDC DC = C->Handle();
  const Integer H = RowHeight();
  const bool HasFocus = HasFocusInside();
  // With HideSelection the selection shows only while the grid or its editor has the focus.
  // Without it an unfocused grid keeps showing the selection, in the grey of clBtnFace.
  const bool ShowSelection = N->FSelected && (HasFocus || !FHideSelection);
  const bool RowSelect = FOptions.Contains(aoRowSelect);
  const COLORREF LineColor = RGBOf(FTreeLineColor);
  Integer X = -FLeftCoord;
  for (Integer V = 0; V < VisibleColumnCount(); ++V) {
    TdxTreeListColumn* Col = FVisibleColumns[size_t(V)];
    const Integer W = Col->FDisplayWidth;
    TRect Cell(X, Y, X + W, Y + H);
    X += W;
    if (Cell.Right <= 0 || Cell.Left >= Area.Right) continue;
    // A group row shows its first text across the row, from the first column on.
    if (N->FGroup && V > 0) continue;
    if (N->FGroup)
      Cell.Right = std::max(
          Cell.Right, X + [&] {
            Integer Rest = 0;
            for (Integer K = V + 1; K < VisibleColumnCount(); ++K) Rest += FVisibleColumns[size_t(K)]->FDisplayWidth;
            return Rest;
          }());
    const bool FocusCell = N == FFocused && (RowSelect || V == FFocusedColumn || N->FGroup);
    const bool Sel = ShowSelection;
    TColor Back = FColor;
    // The font is assigned afresh for each cell because the style handler may have changed it for
    // the cell before.
    C->Font()->Assign(Font());
    if (!Enabled()) C->Font()->SetColor(clGrayText);
    if (Sel) {
      Back = HasFocus ? FHighlightColor : clBtnFace;
      C->Font()->SetColor(HasFocus ? FHighlightTextColor : clWindowText);
    }
    GetCellColors(N, Col, C->Font(), Back, Sel);
    TRect Inner = Cell;
    // The last pixel column and row of the cell are kept for the grid lines drawn at the end,
    // which therefore also appear around a cell the handler painted.
    if (FShowGrid) {
      Inner.Right -= 1;
      Inner.Bottom -= 1;
    }
    bool Done = false;
    if (OnCustomDrawCell) {
      C->Brush()->SetColor(Back);
      OnCustomDrawCell(this, C, Inner, N, Col, Sel, FocusCell && HasFocus, Done);
    }
    if (!Done) {
      TRect Text = Inner;
      if (V == 0 && !N->FGroup) {
        // The tree part: the background of the indent stays the grid's, the selection starts at
        // the text.
        FillSolid(DC, {Inner.Left, Inner.Top, std::min(Inner.Right, Inner.Left + NodeIndent(N)), Inner.Bottom}, FColor);
        const Integer Level = N->Level() + (FShowRoot ? 1 : 0);
        Integer Left = Inner.Left + Level * FIndent;
        // The lines and the button are centred in the last indent step. At Level 2 with Indent 16
        // and the cell at 0, Left is 32 and Cx is 24.
        const Integer Cx = Left - FIndent / 2, Cy = Y + H / 2;
        if (FShowLines && Level > 0) {
          auto DottedV = [&](Integer Lx, Integer Y0, Integer Y1) {
            // The start is rounded up to an even client coordinate, not counted from the row's
            // top, so the dots keep their spacing from one row to the next even when the row
            // height is odd.
            for (Integer Py = Y0 + (Y0 & 1); Py < Y1; Py += 2) SetPixelV(DC, Lx, Py, LineColor);
          };
          bool First = !N->FParent && N->FIndex == 0;
          // The line starts at the middle for the very first top node, which has nothing above it,
          // and stops at the middle for a last child, which makes the corner. Other nodes get it
          // through the full height.
          DottedV(Cx, First ? Cy : Y, N->GetNextSibling() ? Y + H : Cy + 1);
          for (Integer Px = Cx + ((Cx + 1) & 1); Px < Left; Px += 2) SetPixelV(DC, Px, Cy, LineColor);
          Integer L = Level - 1;
          // Walks up the ancestors, one indent step to the left each time, and carries a line
          // through this row for an ancestor that has a sibling further down. With Level 3 and
          // Indent 16 the parent's line is at 24 and the grandparent's at 8.
          for (TdxTreeListNode* P = N->FParent; P && L > 0; P = P->FParent, --L)
            if (P->GetNextSibling() && (P->FParent || FShowRoot))
              DottedV(Inner.Left + L * FIndent - FIndent / 2, Y, Y + H);
        }
        // The button comes after the lines because its filled box has to cover the point where
        // they meet.
        if (FShowButtons && N->HasChildren() && Level > 0)
          DrawExpandButton(C, TRect(Left - FIndent, Y, Left, Y + H), N->FExpanded);
        if (FStateImages && N->FStateIndex >= 0) {
          FStateImages->Draw(C, Left, Y + (H - FStateImages->Height()) / 2, N->FStateIndex, Enabled());
          Left += FStateImages->Width();
        }
        if (FImages) {
          // The selected picture goes to the focused node and not to every selected one; a
          // negative FSelectedIndex falls back to the ordinary image.
          const Integer Image = N == FFocused && N->FSelectedIndex >= 0 ? N->FSelectedIndex : N->FImageIndex;
          if (Image >= 0) FImages->Draw(C, Left + 1, Y + (H - FImages->Height()) / 2, Image, Enabled());
          Left += FImages->Width() + 2;
        }
        // In a column narrower than its indent the text rectangle becomes empty and doesn't reach
        // into the next column.
        Text.Left = std::min(Left, Inner.Right);
      }
      FillSolid(DC, Text, Back);
      const AnsiString& S =
          N->Strings(N->FGroup ? (FVisibleColumns.empty() ? 0 : FVisibleColumns[0]->FIndex) : Col->FIndex);
      if (!S.empty()) {
        TRect T(Text.Left + 2, Text.Top, Text.Right - 2, Text.Bottom);
        const UINT Align = Col->FAlignment == taRightJustify ? DT_RIGHT
                           : Col->FAlignment == taCenter     ? DT_CENTER
                                                             : DT_LEFT;
        C->Brush()->SetStyle(bsClear);
        SetBkMode(DC, TRANSPARENT);
        SelectObject(DC, C->Font()->Handle());
        SetTextColor(DC, RGBOf(C->Font()->Color()));
        DrawText(DC, S.data(), Integer(S.size()), &T,
                 Align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        C->Brush()->SetStyle(bsSolid);
      }
      // DrawFocusRect inverts pixels, so drawing it twice in the same place would remove it. It is
      // therefore drawn once, on a background just painted. With aoRowSelect the single rectangle
      // around the row replaces the one for the cell.
      if (FocusCell && HasFocus && !FOptions.Contains(aoHideFocusRect) && !RowSelect && !Editing())
        DrawFocusRect(DC, Text);
    }
    if (FShowGrid) {
      FillSolid(DC, {Cell.Right - 1, Cell.Top, Cell.Right, Cell.Bottom}, FGridLineColor);
      FillSolid(DC, {Cell.Left, Cell.Bottom - 1, Cell.Right, Cell.Bottom}, FGridLineColor);
    }
  }
  if (X < Area.Right) FillSolid(DC, {std::max(X, Area.Left), Y, Area.Right, Y + H}, FColor);
  if (RowSelect && N == FFocused && HasFocus && !FOptions.Contains(aoHideFocusRect) && !Editing()) {
    TRect Whole(std::max(-FLeftCoord, Area.Left), Y, std::min(X, Area.Right), Y + H);
    if (FShowGrid) Whole.Bottom -= 1;
    DrawFocusRect(DC, Whole);
  }
}

// WMEraseBkgnd reports the background as erased without touching it, so this method has to cover
// the client area itself: the header, the rows, and the space below the last row.
void TdxTreeList::Paint() {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  PaintHeader(C);
  const TRect Area = CellArea();
  EnsureRows();
  const Integer H = RowHeight();
  Integer Y = Area.Top;
  // The test is on the row's top, so a row cut off by the bottom edge is still painted.
  for (Integer R = FTopIndex; R < Integer(FRows.size()) && Y < Area.Bottom; ++R, Y += H)
    PaintRow(C, FRows[size_t(R)], Y, Area);
  if (Y < Area.Bottom) FillSolid(C->Handle(), {Area.Left, Y, Area.Right, Area.Bottom}, FColor);
}

// ---- Scrolling

void TdxTreeList::WMVScroll(TMessage& Message) {
  EnsureRows();
  Integer Top = FTopIndex;
  const Integer Page = VisibleRowCount();
  // ScrollRequest works on a copy of the position. When it reports nothing to do the grid stays
  // put; otherwise SetTopIndex clamps the result and moves the editor along.
  if (!ScrollRequest(Message, Top, 1, Page, Integer(FRows.size()))) return;
  SetTopIndex(Top);
}

void TdxTreeList::WMHScroll(TMessage& Message) {
  Integer Width = 0;
  for (TdxTreeListColumn* C : FVisibleColumns) Width += C->FDisplayWidth;
  Integer Left = FLeftCoord;
  // A line step is 16 pixels here, since horizontal positions count pixels where vertical ones
  // count rows.
  if (!ScrollRequest(Message, Left, 16, std::max(ClientWidth(), 1), Width)) return;
  SetLeftCoord(Left);
}

bool TdxTreeList::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Turning the wheel forward gives a positive delta and moves towards the top. One notch of 120
  // moves 3 rows, and -240 moves 6 rows down.
  SetTopIndex(FTopIndex - WheelDelta / WHEEL_DELTA * 3);
  return true;
}

// ---- Focus and keys

void TdxTreeList::WMGetDlgCode(TMessage& Message) {
  // In a dialog the arrow keys would otherwise move the focus between controls. Tab is asked for
  // only with aoTabThrough, so without it Tab still leaves the grid.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FOptions.Contains(aoTabThrough) ? DLGC_WANTTAB : 0);
}

void TdxTreeList::WMSetFocus(TMessage& Message) {
  InheritedMessage(TdxTreeList::StaticClass(), &Message);
  // The colours of the selection and the focus rectangle depend on the focus, so gaining it needs
  // a repaint, as losing it does.
  Invalidate();
}

void TdxTreeList::WMKillFocus(TMessage& Message) {
  InheritedMessage(TdxTreeList::StaticClass(), &Message);
  Invalidate();
}

// The inherited call comes first so that a key handler can take the key by setting it to 0. Keys
// dealt with here end up as 0 as well, while the branches that return early leave the key for
// others. EditorWindowProc relies on this to learn whether a key was used.
void TdxTreeList::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  EnsureRows();
  const Integer Rows = Integer(FRows.size());
  const Integer Row = FFocused ? FFocused->FRow : -1;
  auto GoRow = [&](Integer R) {
    if (Rows == 0) return;
    // The clamp lets the callers step past either end: Page Up from row 3 lands on row 0. Shift
    // goes along because the modifiers affect how MoveFocus changes the selection.
    MoveFocus(FRows[size_t(std::clamp(R, 0, Rows - 1))], Shift);
  };
  const bool Columns = !FOptions.Contains(aoRowSelect) && VisibleColumnCount() > 1;
  // Alt with an arrow on a cell whose editor is a list opens the editor with its list dropped
  // down, as the key does in the editor itself.
  if ((Key == VK_DOWN || Key == VK_UP) && Shift == TShiftState{ssAlt} && !Editing() &&
      FOptions.Contains(aoEditing) && !FOptions.Contains(aoRowSelect) && CanEditCell(FFocused, FocusedColumnObject()) &&
      ShowEditor() && FEditor) {
    // The key is passed on as an Alt key press: bit 29 of the parameter is the Alt flag of
    // WM_SYSKEYDOWN.
    if (FEditor->WantsKey(Key, Shift)) FEditor->Control()->Perform(WM_SYSKEYDOWN, Key, LPARAM(0x20000000));
    Key = 0;
    return;
  }
  switch (Key) {
    case VK_UP: GoRow(Row < 0 ? 0 : Row - 1); break;
    case VK_DOWN: GoRow(Row + 1); break;
    case VK_PRIOR: GoRow(Row - VisibleRowCount()); break;
    // With a page of 20, row 5 leads to row 25. With no focused node Row is -1, and the key goes
    // to row 19, the last of the first page.
    case VK_NEXT: GoRow(Row < 0 ? VisibleRowCount() - 1 : Row + VisibleRowCount()); break;
    case VK_HOME:
      if (Columns && !Shift.Contains(ssCtrl)) SetFocusedColumn(0);
      else GoRow(0);
      break;
    case VK_END:
      if (Columns && !Shift.Contains(ssCtrl)) SetFocusedColumn(VisibleColumnCount() - 1);
      else GoRow(Rows - 1);
      break;
    case VK_LEFT:
      // Left first walks back through the columns. From the first column, or when columns aren't
      // walked, it collapses an open node, and on a closed or childless one goes to the parent.
      // Right mirrors this: it opens the node, then enters its first child.
      if (Columns && FFocusedColumn > 0) {
        SetFocusedColumn(FFocusedColumn - 1);
      } else if (FFocused) {
        if (FFocused->FExpanded && FFocused->HasChildren()) SetExpandedOf(FFocused, false);
        else if (FFocused->FParent) MoveFocus(FFocused->FParent, {});
      }
      break;
    case VK_RIGHT:
      if (Columns && FFocusedColumn + 1 < VisibleColumnCount()) {
        SetFocusedColumn(FFocusedColumn + 1);
      } else if (FFocused && FFocused->HasChildren()) {
        if (!FFocused->FExpanded) SetExpandedOf(FFocused, true);
        else MoveFocus(FFocused->FChildren.front(), {});
      }
      break;
    case VK_ADD:
      if (FFocused) SetExpandedOf(FFocused, true);
      break;
    case VK_SUBTRACT:
      if (FFocused) SetExpandedOf(FFocused, false);
      break;
    case VK_MULTIPLY:
      if (FFocused) FFocused->Expand(true);
      break;
    case VK_F2: ShowEditor(); break;
    case VK_RETURN:
      // When Enter isn't used for the editor it keeps its value, so it can still do something
      // elsewhere.
      if (FOptions.Contains(aoEnterShowEditor) && Shift.Empty()) ShowEditor();
      else return;
      break;
    case VK_TAB:
      if (!FOptions.Contains(aoTabThrough)) return;
      SetFocusedColumn(FFocusedColumn + (Shift.Contains(ssShift) ? -1 : 1));
      break;
    // Escape forgets the search text but isn't used up, so other handling of the key can still
    // follow.
    case VK_ESCAPE: FSearchText.clear(); return;
    case 'A':
      if (Shift != TShiftState{ssCtrl} || !FOptions.Contains(aoMultiSelect)) return;
      SelectAll();
      break;
    case 'C':
    case VK_INSERT:
      if (Shift != TShiftState{ssCtrl}) return;
      CopySelectionToClipboard(true);
      break;
    default: return;
  }
  Key = 0;
}

void TdxTreeList::KeyPress(WideChar& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == 0 || Editing()) return;
  if (Key >= 32 && FOptions.Contains(aoEditing) && CanEditCell(FFocused, FocusedColumnObject()) &&
      !FOptions.Contains(aoRowSelect)) {
    // The character that opens the editor is handed to it as the first one typed; otherwise it
    // would be lost. If the editor doesn't open, the character is left alone and isn't tried as a
    // search key either.
    if (ShowEditor() && FEditor) {
      FEditor->StartWithChar(Key);
      Key = 0;
    }
    return;
  }
  // 8 is the backspace character, which goes to the search along with the printable ones.
  if ((Key >= 32 || Key == 8) && FOptions.Contains(aoAutoSearch)) {
    HandleSearchKey(Key);
    Key = 0;
  }
}

// ---- Mouse

void TdxTreeList::WMSetCursor(TMessage& Message) {
  TPoint P;
  GetCursorPos(&P);
  P = ScreenToClient(P);
  if (LOWORD(Message.LParam) == HTCLIENT && FOptions.Contains(aoColumnSizing)) {
    TdxHitInfo Hit = GetHitInfo(P);
    if ((Hit.HitType == htHeaderEdge && Hit.Column->FSizing) || FSizingColumn) {
      SetCursor(Screen->Cursors(crHSplit));
      // A result of 1 tells Windows the cursor is set. Going on to the inherited handler could
      // replace it with the control's ordinary cursor.
      Message.Result = 1;
      return;
    }
  }
  InheritedMessage(TdxTreeList::StaticClass(), &Message);
}

void TdxTreeList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The second press of a double click comes after OnDblClick, which may have given the keyboard
  // to another window (a symbol opened in the editor): the first press took it already.
  if (!Shift.Contains(ssDouble) && !Focused() && CanFocus() && !(Editing() && FEditor->Control()->Focused()))
    SetFocus();
  TdxHitInfo Hit = GetHitInfo({X, Y});
  FClickPending = false;
  // A quick second press on the header is a second click: the header has no double click.
  const bool OnHeader = Hit.HitType == htHeader || Hit.HitType == htHeaderEdge;
  if (Button == mbLeft && (!Shift.Contains(ssDouble) || OnHeader)) {
    // Edges can't be dragged with automatic widths, because ColumnsChanged works those widths out
    // from the client width.
    if (Hit.HitType == htHeaderEdge && FOptions.Contains(aoColumnSizing) && Hit.Column->FSizing &&
        !FOptions.Contains(aoAutoWidth)) {
      FSizingColumn = Hit.Column;
      FDragStartX = X;
      // MouseMove measures from the press position and the width at that moment, so rounding or a
      // minimum width met on the way doesn't build up during the drag.
      FDragStartWidth = Hit.Column->FDisplayWidth;
      SetMouseCapture(true);
    } else if (Hit.HitType == htHeader && Hit.Column) {
      FPressedColumn = Hit.Column;
      FDragStartX = X;
      FMovingColumn = false;
      SetMouseCapture(true);
      Invalidate();
    } else if (Hit.HitType == htButton) {
      // Typed text is posted while its row is still there, since collapsing may take the edited
      // cell out of the rows.
      if (Editing()) PostEditor();
      SetExpandedOf(Hit.Node, !Hit.Node->FExpanded);
    } else if (Hit.Node) {
      if (Editing()) PostEditor();
      // This has to be read before the focus moves below; afterwards the pressed cell would look
      // as if it had been focused all along.
      const bool WasFocusedCell =
          Hit.Node == FFocused && (Hit.Column ? Hit.Column->VisibleIndex() : -1) == FFocusedColumn && HasFocusInside();
      if (FOptions.Contains(aoMultiSelect) && Shift.Contains(ssCtrl)) {
        BeginSelection();
        SetNodeSelected(Hit.Node, !Hit.Node->FSelected);
        // A Ctrl press toggles one node and leaves the others selected. It also makes that node
        // the anchor.
        FAnchor = Hit.Node;
        SetFocusedNode(Hit.Node);
        EndSelection();
      } else {
        MoveFocus(Hit.Node, Shift);
      }
      if (Hit.Column) SetFocusedColumn(Hit.Column->VisibleIndex());
      // The editor opens on the release: at once with aoImmediateEditor, else on a second click.
      FClickPending = Hit.IsCell() && Hit.HitType == htLabel && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
                      (FOptions.Contains(aoImmediateEditor) || WasFocusedCell);
      FPressTime = GetMessageTime();
      // The position is kept in screen coordinates because IsSecondPressOnEditor compares it with
      // GetMessagePos, which reports those.
      FPressPos = ClientToScreen({X, Y});
    }
  } else if (Button == mbRight && Hit.Node && !Hit.Node->FSelected) {
    MoveFocus(Hit.Node, {});
    if (Hit.Column) SetFocusedColumn(Hit.Column->VisibleIndex());
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// The editor counts as part of the grid, so the row keeps its focused colours while a cell is
// edited.
bool TdxTreeList::HasFocusInside() { return Focused() || (Editing() && FEditor->Control()->Focused()); }

void TdxTreeList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSizingColumn) {
    // A column 100 wide, pressed at X 200 and dragged to 230, is asked to be 130 wide.
    FSizingColumn->SetWidth(FDragStartWidth + X - FDragStartX);
  } else if (FPressedColumn && FOptions.Contains(aoColumnMoving) && std::abs(X - FDragStartX) > cDragThreshold) {
    // The flag stays set until the release, so dragging back to the starting point doesn't turn
    // the move into a click again.
    FMovingColumn = true;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TdxTreeList::EndColumnDrag(TPoint P) {
  TdxTreeListColumn* Column = FPressedColumn;
  FPressedColumn = nullptr;
  if (FMovingColumn) {
    FMovingColumn = false;
    Integer Target = ColumnAtX(P.X);
    // A drop left of the window goes to the first place, and one beyond the last column to the
    // last place.
    if (Target < 0) Target = P.X < 0 ? 0 : VisibleColumnCount() - 1;
    if (Target != Column->VisibleIndex()) {
      Column->SetVisibleIndex(Target);
      OnColumnMoved(this, Column);
    }
    Invalidate();
    return;
  }
  Invalidate();
  // A press counts as a click only if it is released on the same column, so sliding off cancels
  // it.
  if (GetHitInfo(P).Column != Column) return;
  OnColumnClick(this, Column);
  // A first click sorts ascending and the next one descending. A column sorted descending or not
  // at all turns to ascending.
  if (FOptions.Contains(aoAutoSort)) Column->SetSorted(Column->FSorted == soAscending ? soDescending : soAscending);
}

void TdxTreeList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FSizingColumn) {
    TdxTreeListColumn* Column = FSizingColumn;
    // The drag state is cleared before the capture is released and the event runs, so neither
    // finds a drag still under way.
    FSizingColumn = nullptr;
    SetMouseCapture(false);
    OnColumnSized(this, Column);
  } else if (FPressedColumn) {
    SetMouseCapture(false);
    EndColumnDrag({X, Y});
  } else if (Button == mbLeft && FClickPending) {
    FClickPending = false;
    TdxHitInfo Hit = GetHitInfo({X, Y});
    // The press may have been refused by a handler or the pointer may have moved, so the release
    // must still be on the focused cell. The press time and position are kept only if the editor
    // did open.
    if (Hit.Node == FFocused && Hit.Column && Hit.Column->VisibleIndex() == FFocusedColumn && ShowEditor()) {
      FEditorPressTime = FPressTime;
      FEditorPressPos = FPressPos;
    }
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TdxTreeList::IsSecondPressOnEditor() const {
  // Zero means that no recent press opened an editor.
  if (!FEditorPressTime) return false;
  const DWORD Pos = GetMessagePos();
  return GetMessageTime() - FEditorPressTime <= GetDoubleClickTime() &&
         std::abs(Integer(SmallInt(LOWORD(Pos))) - FEditorPressPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
         std::abs(Integer(SmallInt(HIWORD(Pos))) - FEditorPressPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

void TdxTreeList::DblClick() {
  FClickPending = false;
  TPoint P;
  GetCursorPos(&P);
  TdxHitInfo Hit = GetHitInfo(ScreenToClient(P));
  // The button is left out because its first press has already toggled the node, and toggling
  // again would undo that.
  if (FDblClickExpand && Hit.Node && Hit.IsCell() && Hit.Node->HasChildren() && Hit.HitType != htButton)
    SetExpandedOf(Hit.Node, !Hit.Node->FExpanded);
  TCustomControl::DblClick();
}

// ---- The editor in its cell

void TdxTreeList::PlaceEditor() {
  if (!FEditor) return;
  TRect R = CellRect(FEditNode, FEditColumn);
  if (FShowGrid) {
    R.Right -= 1;
    R.Bottom -= 1;
  }
  TWinControl* W = FEditor->Control();
  // A cell out of view moves the editor left of the window without hiding it, so it keeps its size
  // and can keep the focus. An editor 80 wide goes to -90 and ends at -10.
  if (R.IsEmpty()) W->SetBounds(-W->Width() - 10, 0, W->Width(), W->Height());
  else W->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TdxTreeList::EditorWindowProc(TMessage& Message) {
  // Both fields are copied first because posting or cancelling below may close the editor. FEditor
  // can then be compared with E to see whether this editor is still the current one.
  TdxInplaceEdit* E = FEditor;
  TWndMethod Previous = FEditorWindowProc;
  if (E && (E->EditKind() == ekPick || E->EditKind() == ekDropDown) &&
      (Message.Msg == WM_LBUTTONDBLCLK || (Message.Msg == WM_LBUTTONDOWN && IsSecondPressOnEditor()))) {
    // A double click on a cell whose chooser opened under its first press is the grid's own (an
    // object inspector writes an event's handler or takes the next value): what was typed is
    // posted first.
    FEditorPressTime = 0;
    PostEditor();
    // If the post leaves the editor open, the double click is dropped and the user stays in the
    // cell.
    if (!Editing()) DblClick();
    return;
  }
  if (E && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR)) {
    const Word Key = Word(Message.WParam);
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    if (Message.Msg == WM_CHAR) {
      // The characters of the keys the grid took.
      if ((Key == 13 || Key == 27 || Key == 9) && !E->WantsKey(Key == 13   ? VK_RETURN
                                                               : Key == 27 ? VK_ESCAPE
                                                                           : VK_TAB,
                                                               Shift))
        return;
    } else if (!E->WantsKey(Key, Shift)) {
      switch (Key) {
        case VK_RETURN:
          if (!Shift.Empty()) break;
          // The branches that return keep the key from the editor; those that break hand it on to
          // the previous window procedure, as Shift with Enter does.
          PostEditor();
          return;
        case VK_ESCAPE: CancelEditor(); return;
        case VK_TAB:
          if (!FOptions.Contains(aoTabThrough)) break;
          PostEditor();
          if (!Editing()) SetFocusedColumn(FFocusedColumn + (Shift.Contains(ssShift) ? -1 : 1));
          return;
        case VK_UP:
        case VK_DOWN: {
          if (!Shift.Empty()) break;
          PostEditor();
          if (Editing()) return;
          EnsureRows();
          const Integer Row = FFocused ? FFocused->FRow + (Key == VK_UP ? -1 : 1) : 0;
          // On the first or last row the text is posted but the focus has nowhere to go, so it
          // stays. Without a focused node Row is 0.
          if (Row >= 0 && Row < Integer(FRows.size())) MoveFocus(FRows[size_t(Row)], {});
          return;
        }
        case 'Z':
        case 'Y': {
          // The undo keys on an editor with nothing typed to undo are the grid's.
          if (!Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || E->GetModified()) break;
          // KeyDown takes its key by reference, so it gets a copy. It has no case for these
          // letters itself, so a 0 coming back means a key handler used the key; otherwise the
          // editor gets it.
          Word GridKey = Key;
          KeyDown(GridKey, Shift);
          if (GridKey != 0) break;
          // The cell shows what the step left, the grid keeping the keyboard.
          if (FEditor == E) CancelEditor();
          return;
        }
        default: break;
      }
    }
  }
  if (Previous) Previous(Message);
  // The previous procedure may have closed the editor, so E is compared before anything is read
  // through it.
  if (Message.Msg == WM_KILLFOCUS && E && E == FEditor) {
    // The focus went elsewhere than the grid or the editor: the cell keeps what was typed.
    HWND To = HWND(Message.WParam);
    // Focus moving to a window inside the editor's control doesn't end the edit. When it goes to
    // another program the new window may be null, and the text is posted then as well.
    if (To != E->Control()->Handle() && !IsChild(E->Control()->Handle(), To)) PostEditor();
  }
}

void TdxTreeList::WMFreeEditor(TMessage&) {
  if (FEditorCalls > 0) return;  // the click's end posts it again
  std::vector<TWinControl*> Closed;
  // The list is emptied before anything is deleted, so an editor closed during a delete goes into
  // a fresh list and doesn't disturb the loop. Deleting waits for this message because an editor
  // can be closed from within its own window procedure, which still needs the control on the way
  // out.
  Closed.swap(FClosedEditors);
  for (TWinControl* W : Closed) delete W;
}

}  // namespace qw
