// The grid: geometry, painting, the mouse and the keyboard.
#include "ui/Grids.h"

#include <algorithm>

#include "base/Filer.h"
#include "platform/ScrollBars.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"

namespace qw {

// Implements a scrolling grid of cells with fixed rows and columns at the top and left. Painting,
// hit testing and cell rectangles derive from CalcAxis, which measures one axis from the sizes,
// the line width and FTopLeft. Setters that alter sizes or counts clamp the selection and the
// scroll position where needed, then refresh the scroll bars and repaint. Keys, clicks and the
// wheel end in MoveCurrent, which moves FCurrent and FAnchor, scrolls the cell into view and
// closes or reopens the inplace editor. FGridState carries a mouse gesture from press to release,
// and FInplaceCol and FInplaceRow remember which cell the editor belongs to.
QW_CLASS_IMPL(EInvalidGridOperation, "Grids")

// The grid's properties are the class library's protected ones; the grids publish them by name.
QW_PUBLISHED(TCustomGrid, "Grids",
             Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle)
                 .Default(bsSingle)
                 .Unpublished(),
             Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5).Unpublished(),
             Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
                 .Default(64)
                 .Unpublished(),
             Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
                 .Default(24)
                 .Unpublished(),
             Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing)
                 .Default(true)
                 .Unpublished(),
             Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
                 .As(TypeInfoTColor())
                 .Default(clBtnFace)
                 .Unpublished(),
             Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1).Unpublished(),
             Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5).Unpublished(),
             Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1).Unpublished(),
             Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth)
                 .Default(1)
                 .Unpublished(),
             Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions)
                 .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect})
                 .Unpublished(),
             Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars)
                 .Default(ssBoth)
                 .Unpublished(),
             Property("VisibleColCount", &TCustomGrid::VisibleColCount, nullptr).Unpublished(),
             Property("VisibleRowCount", &TCustomGrid::VisibleRowCount, nullptr).Unpublished(),
             Message(WM_GETDLGCODE, &TCustomGrid::WMGetDlgCode), Message(WM_VSCROLL, &TCustomGrid::WMVScroll),
             Message(WM_HSCROLL, &TCustomGrid::WMHScroll), Message(WM_SETFOCUS, &TCustomGrid::WMSetFocus),
             Message(WM_KILLFOCUS, &TCustomGrid::WMKillFocus), Message(WM_ERASEBKGND, &TCustomGrid::WMEraseBkgnd),
             Message(CM_FONTCHANGED, &TCustomGrid::CMFontChanged))

#define QW_GRID_PROPS                                                                                                \
  Property("Align"), Property("BorderStyle"), Property("Color"), Property("ColCount"), Property("DefaultColWidth"),   \
      Property("DefaultRowHeight"), Property("DefaultDrawing"), Property("FixedColor"), Property("FixedCols"),       \
      Property("RowCount"), Property("FixedRows"), Property("GridLineWidth"), Property("Options"),                   \
      Property("ParentColor").Default(false), Property("ScrollBars"), Property("VisibleColCount"),                   \
      Property("VisibleRowCount"), QW_CONTROL_PROPS, QW_TAB_PROPS(true), Event("OnColumnMoved"),                     \
      Event("OnDrawCell"), Event("OnGetEditMask"), Event("OnGetEditText"), Event("OnRowMoved"), Event("OnSelectCell"), \
      Event("OnSetEditText"), Event("OnTopLeftChanged"), QW_MOUSE_EVENTS, QW_KEY_EVENTS

QW_PUBLISHED(TCustomDrawGrid, "Grids", Event("OnColumnMoved", &TCustomDrawGrid::OnColumnMoved).Unpublished(),
             Event("OnDrawCell", &TCustomDrawGrid::OnDrawCell).Unpublished(),
             Event("OnGetEditMask", &TCustomDrawGrid::OnGetEditMask).Unpublished(),
             Event("OnGetEditText", &TCustomDrawGrid::OnGetEditText).Unpublished(),
             Event("OnRowMoved", &TCustomDrawGrid::OnRowMoved).Unpublished(),
             Event("OnSelectCell", &TCustomDrawGrid::OnSelectCell).Unpublished(),
             Event("OnSetEditText", &TCustomDrawGrid::OnSetEditText).Unpublished(),
             Event("OnTopLeftChanged", &TCustomDrawGrid::OnTopLeftChanged).Unpublished())
QW_PUBLISHED(TDrawGrid, "Grids", QW_GRID_PROPS)
QW_PUBLISHED(TStringGrid, "Grids", QW_GRID_PROPS)

namespace {

// The margin counts on both sides: a line at 129 is caught from 126 to 132.
constexpr Integer cSizingMargin = 3;  // how near a line the mouse sizes

// All four edges are inclusive, so a rectangle with Left equal to Right and Top equal to Bottom
// holds exactly one cell.
bool Contains(const TGridRect& R, Integer C, Integer Rw) {
  return C >= R.Left && C <= R.Right && Rw >= R.Top && Rw <= R.Bottom;
}

}  // namespace

// ---- TCustomGrid: geometry

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque goes with WMEraseBkgnd doing nothing: nobody clears the background first, so Paint
  // has to cover the whole client area itself.
  FControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
  FWidth = 320;
  FHeight = 120;
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  FClickFocus = true;
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  // With one fixed row and one fixed column, 1, 1 is the first cell that scrolls. Current cell,
  // anchor and view start there together, so the first selection is that single cell.
  FCurrent = FAnchor = FTopLeft = {1, 1};
}

TCustomGrid::~TCustomGrid() = default;

// An empty vector means that no line has a size of its own, and every index then gets the default.
// Indexes out of range get the default too instead of failing.
Integer TCustomGrid::Extent(const std::vector<Integer>& Sizes, Integer Index, Integer Default) const {
  return Index >= 0 && Index < Integer(Sizes.size()) ? Sizes[size_t(Index)] : Default;
}

Integer TCustomGrid::ColWidths(Integer Index) const { return Extent(FColWidths, Index, FDefaultColWidth); }
Integer TCustomGrid::RowHeights(Integer Index) const { return Extent(FRowHeights, Index, FDefaultRowHeight); }

// The vector is filled on the first call for a single column, because until then the widths exist
// only as the default. An unchanged value returns early and causes no repaint.
void TCustomGrid::SetColWidths(Integer Index, Integer Value) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
  if (FColWidths.empty()) FColWidths.assign(size_t(FColCount), FDefaultColWidth);
  if (FColWidths[size_t(Index)] == Value) return;
  // -1 is the smallest size kept: together with a line of 1 pixel the column advances by 0, so it
  // vanishes along with its line. A width of 0 would still leave the line visible.
  FColWidths[size_t(Index)] = std::max(Value, -1);
  ColWidthsChanged();
}

void TCustomGrid::SetRowHeights(Integer Index, Integer Value) {
  if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation("Grid index out of range");
  if (FRowHeights.empty()) FRowHeights.assign(size_t(FRowCount), FDefaultRowHeight);
  if (FRowHeights[size_t(Index)] == Value) return;
  FRowHeights[size_t(Index)] = std::max(Value, -1);
  RowHeightsChanged();
}

// A column without an entry counts as a tab stop, so the vector stays empty until SetTabStops is
// first called.
bool TCustomGrid::TabStops(Integer Index) const {
  return Index < 0 || Index >= Integer(FTabStops.size()) || FTabStops[size_t(Index)];
}

void TCustomGrid::SetTabStops(Integer Index, bool Value) {
  if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
  if (FTabStops.empty()) FTabStops.assign(size_t(FColCount), true);
  FTabStops[size_t(Index)] = Value;
}

// The scroll range comes first as its page size depends on the new widths; the editor is then
// placed over its cell's new rectangle. SetGridLineWidth and SetOptions call this as well, and it
// serves both axes because UpdateScrollRange sets both bars.
void TCustomGrid::ColWidthsChanged() {
  UpdateScrollRange();
  InvalidateEditor();
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollRange();
  InvalidateEditor();
  Invalidate();
}

// Measures one axis: first the fixed cells, then the cells from FTopLeft on until the client area
// is full. For 5 columns of 64 with 1-pixel lines, one of them fixed, in 320 pixels, the fixed
// boundary is 65 and the columns after it end at 130, 195, 260 and 325. Column 3 is then the last
// fully visible one and GridBoundary is cut to 320.
void TCustomGrid::CalcAxis(TGridAxisDrawInfo& A, bool Horz) {
  // Before the window exists there is no client area to ask for, so the control's own size stands
  // in for it.
  const TRect Client = HandleAllocated() ? ClientRect() : TRect{0, 0, FWidth, FHeight};
  const auto& Sizes = Horz ? FColWidths : FRowHeights;
  const Integer Default = Horz ? FDefaultColWidth : FDefaultRowHeight;
  const Integer Count = Horz ? FColCount : FRowCount;
  const Integer Fixed = Horz ? FFixedCols : FFixedRows;
  const bool Lines = Horz ? FOptions.Contains(goVertLine) : FOptions.Contains(goHorzLine);
  A.EffectiveLineWidth = Lines ? FGridLineWidth : 0;
  A.GridExtent = Horz ? Client.Width() : Client.Height();
  A.FixedCellCount = Fixed;
  A.GridCellCount = Count;
  A.FirstGridCell = Horz ? FTopLeft.X : FTopLeft.Y;
  A.GetExtent = [this, Horz](Integer I) { return Horz ? ColWidths(I) : RowHeights(I); };
  Integer Pos = 0;
  for (Integer I = 0; I < Fixed; ++I) Pos += Extent(Sizes, I, Default) + A.EffectiveLineWidth;
  A.FixedBoundary = Pos;
  A.FullVisBoundary = Pos;
  // Starting from the first scrolling cell means that a cell too large for the view still counts
  // as the last visible one, which keeps the visible counts from falling to zero in that case.
  A.LastFullVisibleCell = A.FirstGridCell;
  Integer I = A.FirstGridCell;
  for (; I < Count && Pos < A.GridExtent; ++I) {
    Pos += Extent(Sizes, I, Default) + A.EffectiveLineWidth;
    if (Pos <= A.GridExtent) {
      A.FullVisBoundary = Pos;
      A.LastFullVisibleCell = I;
    }
  }
  A.GridBoundary = std::min(Pos, A.GridExtent);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) {
  CalcAxis(DrawInfo.Horz, true);
  CalcAxis(DrawInfo.Vert, false);
}

// Counts the scrolling columns that fit completely; fixed columns and a column cut off at the edge
// are left out. In the example at CalcAxis this is 3 - 1 + 1 = 3.
Integer TCustomGrid::VisibleColCount() {
  TGridAxisDrawInfo A;
  CalcAxis(A, true);
  return std::max(A.LastFullVisibleCell - FTopLeft.X + 1, 0);
}

Integer TCustomGrid::VisibleRowCount() {
  TGridAxisDrawInfo A;
  CalcAxis(A, false);
  return std::max(A.LastFullVisibleCell - FTopLeft.Y + 1, 0);
}

Integer TCustomGrid::GridWidth() {
  TGridAxisDrawInfo A;
  CalcAxis(A, true);
  return A.GridBoundary;
}

Integer TCustomGrid::GridHeight() {
  TGridAxisDrawInfo A;
  CalcAxis(A, false);
  return A.GridBoundary;
}

namespace {

/// Where cell Index starts on the axis, or -1 when it is not shown.
Integer CellStart(const TGridAxisDrawInfo& A, Integer Index) {
  Integer Pos = 0;
  if (Index < A.FixedCellCount) {
    for (Integer I = 0; I < Index; ++I) Pos += A.GetExtent(I) + A.EffectiveLineWidth;
    return Pos;
  }
  // Cells scrolled out before the first shown one have no position. Fixed cells were dealt with
  // above, since they stay in place however far the view is scrolled.
  if (Index < A.FirstGridCell) return -1;
  Pos = A.FixedBoundary;
  for (Integer I = A.FirstGridCell; I < Index; ++I) {
    Pos += A.GetExtent(I) + A.EffectiveLineWidth;
    if (Pos >= A.GridExtent) return -1;
  }
  return Pos;
}

/// The cell at Pos on the axis, or -1.
Integer CellAt(const TGridAxisDrawInfo& A, Integer Pos) {
  // Each cell's range includes the line after it, so a click on a line belongs to the cell before
  // that line. A cell whose size and line add up to 0 leaves Start unchanged and can't be hit.
  if (Pos < 0) return -1;
  Integer Start = 0;
  for (Integer I = 0; I < A.FixedCellCount; ++I) {
    Start += A.GetExtent(I) + A.EffectiveLineWidth;
    if (Pos < Start) return I;
  }
  for (Integer I = A.FirstGridCell; I < A.GridCellCount && Start < A.GridExtent; ++I) {
    Start += A.GetExtent(I) + A.EffectiveLineWidth;
    if (Pos < Start) return I;
  }
  return -1;
}

}  // namespace

// Gives an empty rectangle for an index out of range and for a cell scrolled out of view, so
// callers test IsEmpty before drawing or invalidating. The lines around the cell are not part of
// the rectangle, and a cell cut off at the edge keeps its full size.
TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
  TGridDrawInfo DI;
  CalcDrawInfo(DI);
  const Integer X = CellStart(DI.Horz, ACol), Y = CellStart(DI.Vert, ARow);
  if (X < 0 || Y < 0) return {};
  return {X, Y, X + ColWidths(ACol), Y + RowHeights(ARow)};
}

TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) {
  TGridDrawInfo DI;
  CalcDrawInfo(DI);
  TGridCoord C{CellAt(DI.Horz, X), CellAt(DI.Vert, Y)};
  // A point beyond the cells on one axis is no cell at all, so both parts become -1. Callers can
  // then rule out the outside and the fixed cells with one comparison against the fixed counts.
  if (C.X < 0 || C.Y < 0) C = {-1, -1};
  return C;
}

void TCustomGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) {
  const TGridCoord C = MouseCoord(X, Y);
  ACol = C.X;
  ARow = C.Y;
}

// ---- Sizes and counts

void TCustomGrid::ChangeSize(Integer NewColCount, Integer NewRowCount) {
  // The counts are checked before anything is touched, so a refused size leaves the grid as it
  // was.
  if (NewColCount < 1 || NewRowCount < 1 || NewColCount > MaxCustomExtents || NewRowCount > MaxCustomExtents)
    throw EInvalidGridOperation("Grid too large for operation");
  const Integer OldCols = FColCount, OldRows = FRowCount;
  if (NewColCount == OldCols && NewRowCount == OldRows) return;
  // The editor is closed while the old counts still hold, because closing it stores its text in a
  // cell that the new size may no longer have.
  HideEditor();
  FColCount = NewColCount;
  FRowCount = NewRowCount;
  // Only vectors already in use are resized; an empty one goes on meaning default sizes for every
  // line. Added lines get the default.
  if (!FColWidths.empty()) FColWidths.resize(size_t(FColCount), FDefaultColWidth);
  if (!FRowHeights.empty()) FRowHeights.resize(size_t(FRowCount), FDefaultRowHeight);
  if (!FTabStops.empty()) FTabStops.resize(size_t(FColCount), true);
  // At least one line on each axis stays outside the fixed part. The clamps further down rely on
  // this, as they need a valid cell between the fixed count and the last index.
  FFixedCols = std::min(FFixedCols, FColCount - 1);
  FFixedRows = std::min(FFixedRows, FRowCount - 1);
  // Descendants learn of the old counts here, when the new ones are in force but the selection and
  // the scroll position have not yet been brought back into range.
  SizeChanged(OldCols, OldRows);
  ClampSelection();
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetColCount(Integer Value) {
  // A count that would leave no scrolling column is raised rather than refused: with 2 fixed
  // columns, asking for 1 gives 3.
  if (Value <= FFixedCols) Value = FFixedCols + 1;
  ChangeSize(Value, FRowCount);
}

void TCustomGrid::SetRowCount(Integer Value) {
  if (Value <= FFixedRows) Value = FFixedRows + 1;
  ChangeSize(FColCount, Value);
}

void TCustomGrid::SetFixedCols(Integer Value) {
  // Unlike SetColCount, which adjusts its value, this refuses one that would leave no scrolling
  // column.
  if (Value < 0 || Value >= FColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
  FFixedCols = Value;
  ClampSelection();
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

void TCustomGrid::SetFixedRows(Integer Value) {
  if (Value < 0 || Value >= FRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
  FFixedRows = Value;
  ClampSelection();
  ClampTopLeft();
  UpdateScrollRange();
  Invalidate();
}

// Clearing the vector drops all the individual widths, so every column takes the new default.
// Widths set one by one have to be set after this.
void TCustomGrid::SetDefaultColWidth(Integer Value) {
  FDefaultColWidth = Value;
  FColWidths.clear();
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(Integer Value) {
  FDefaultRowHeight = Value;
  FRowHeights.clear();
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(Integer Value) {
  FGridLineWidth = std::max(Value, 0);
  ColWidthsChanged();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border and the scroll bars are window styles set in CreateParams, so a change takes effect
  // by making the window again.
  RecreateWnd();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  if (FOptions == Value) return;
  // Row selection and a permanently open editor exclude each other; CanEditShow refuses the editor
  // under goRowSelect anyway.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  FOptions = Value;
  if (!FEditorMode) {
    if (FOptions.Contains(goAlwaysShowEditor)) ShowEditor();
    else HideEditor();
  }
  // Row selection spans the columns by holding the current cell in the first scrolling column and
  // the anchor in the last.
  if (FOptions.Contains(goRowSelect)) {
    FAnchor.X = FColCount - 1;
    FCurrent.X = FFixedCols;
  }
  // The line options decide the effective line width in CalcAxis, so a change of options can shift
  // every cell and is treated like a change of widths.
  ColWidthsChanged();
}

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // Earlier calls returned at once for lack of a window, so the bars get their first range here.
  UpdateScrollRange();
}

void TCustomGrid::Resize() {
  TCustomControl::Resize();
  // A larger client area can show more cells at the end, so the last allowed scroll position may
  // have moved back. The clamp comes before the scroll range, which reads FTopLeft.
  ClampTopLeft();
  UpdateScrollRange();
  InvalidateEditor();
}

void TCustomGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // The list is written only when some width was set individually; otherwise the default width
  // says it all.
  Filer->DefineProperty("ColWidths", [this](TReader* R) { ReadColWidths(R); },
                        [this](TWriter* W) { WriteColWidths(W); }, !FColWidths.empty());
  Filer->DefineProperty("RowHeights", [this](TReader* R) { ReadRowHeights(R); },
                        [this](TWriter* W) { WriteRowHeights(W); }, !FRowHeights.empty());
}

void TCustomGrid::ReadColWidths(TReader* Reader) {
  Reader->ReadListBegin();
  for (Integer I = 0; !Reader->EndOfList(); ++I) {
    const Integer V = Reader->ReadInteger();
    // Values beyond the column count are still read, so that the reader reaches the end of the
    // list, but then dropped. ColCount therefore has to be set before the widths are read.
    if (I < FColCount) SetColWidths(I, V);
  }
  Reader->ReadListEnd();
}

void TCustomGrid::WriteColWidths(TWriter* Writer) {
  Writer->WriteListBegin();
  for (Integer I = 0; I < FColCount; ++I) Writer->WriteInteger(ColWidths(I));
  Writer->WriteListEnd();
}

void TCustomGrid::ReadRowHeights(TReader* Reader) {
  Reader->ReadListBegin();
  for (Integer I = 0; !Reader->EndOfList(); ++I) {
    const Integer V = Reader->ReadInteger();
    if (I < FRowCount) SetRowHeights(I, V);
  }
  Reader->ReadListEnd();
}

void TCustomGrid::WriteRowHeights(TWriter* Writer) {
  Writer->WriteListBegin();
  for (Integer I = 0; I < FRowCount; ++I) Writer->WriteInteger(RowHeights(I));
  Writer->WriteListEnd();
}

// ---- Scrolling

void TCustomGrid::ClampTopLeft() {
  // The last page: as many cells as fit before the end of the client area.
  auto Limit = [this](bool Horz) {
    // Walks back from the last cell while whole cells still fit beside the fixed ones. With 5
    // columns of 64, 1-pixel lines, one fixed and 320 pixels, 255 remain after the fixed column;
    // columns 4, 3 and 2 take 195 of them and the last 60 are too few for column 1, so the limit
    // is 2.
    const TRect Client = HandleAllocated() ? ClientRect() : TRect{0, 0, FWidth, FHeight};
    const Integer Count = Horz ? FColCount : FRowCount, Fixed = Horz ? FFixedCols : FFixedRows;
    const Integer Line = (Horz ? FOptions.Contains(goVertLine) : FOptions.Contains(goHorzLine)) ? FGridLineWidth : 0;
    Integer Space = Horz ? Client.Width() : Client.Height();
    for (Integer I = 0; I < Fixed; ++I) Space -= (Horz ? ColWidths(I) : RowHeights(I)) + Line;
    Integer First = Count - 1;
    Space -= (Horz ? ColWidths(First) : RowHeights(First)) + Line;
    while (First > Fixed) {
      const Integer Size = (Horz ? ColWidths(First - 1) : RowHeights(First - 1)) + Line;
      if (Space < Size) break;
      Space -= Size;
      --First;
    }
    // The limit never falls below the fixed count, which std::clamp needs: its upper bound must
    // not be less than its lower one.
    return std::max(First, Fixed);
  };
  FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, Limit(true));
  FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, Limit(false));
}

void TCustomGrid::UpdateScrollRange() {
  if (!HandleAllocated()) return;
  // The bars count cells: a row or a column a step, whatever the count.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    const Integer Page = std::max(VisibleRowCount(), 1);
    // Positions count from the first scrolling row, without the fixed ones. With 5 rows, one of
    // them fixed, the range is 0 to 3, and a top row of 2 stands at position 1. WMVScroll adds the
    // fixed count back.
    SetScrollBar(FHandle, SB_VERT, std::max(FRowCount - FFixedRows - 1, 0), Page, FTopLeft.Y - FFixedRows);
  }
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    const Integer Page = std::max(VisibleColCount(), 1);
    SetScrollBar(FHandle, SB_HORZ, std::max(FColCount - FFixedCols - 1, 0), Page, FTopLeft.X - FFixedCols);
  }
}

// Every scroll goes through here, so callers may pass positions out of range. The comparison comes
// after the clamp: scrolling on at either end changes nothing, repaints nothing and does not call
// TopLeftChanged.
void TCustomGrid::MoveTopLeft(Integer ALeft, Integer ATop) {
  const TGridCoord Old = FTopLeft;
  FTopLeft = {ALeft, ATop};
  ClampTopLeft();
  if (FTopLeft == Old) return;
  UpdateScrollRange();
  Invalidate();
  InvalidateEditor();
  TopLeftChanged();
}

void TCustomGrid::SetLeftCol(Integer Value) { MoveTopLeft(Value, FTopLeft.Y); }
void TCustomGrid::SetTopRow(Integer Value) { MoveTopLeft(FTopLeft.X, Value); }

void TCustomGrid::WMVScroll(TMessage& Message) {
  int Pos = FTopLeft.Y - FFixedRows;
  const int Page = std::max(VisibleRowCount(), 1);
  if (!ScrollRequest(Message, Pos, 1, Page, std::max(FRowCount - FFixedRows - 1, 0),
                     FOptions.Contains(goThumbTracking)))
    return;
  SetTopRow(Pos + FFixedRows);
}

void TCustomGrid::WMHScroll(TMessage& Message) {
  int Pos = FTopLeft.X - FFixedCols;
  const int Page = std::max(VisibleColCount(), 1);
  if (!ScrollRequest(Message, Pos, 1, Page, std::max(FColCount - FFixedCols - 1, 0),
                     FOptions.Contains(goThumbTracking)))
    return;
  SetLeftCol(Pos + FFixedCols);
}

// Steps past the ends need no check here, as MoveTopLeft clamps them.
void TCustomGrid::TimedScroll(TGridScrollDirection Direction) {
  Integer L = FTopLeft.X, T = FTopLeft.Y;
  if (Direction.Contains(gsdLeft)) --L;
  if (Direction.Contains(gsdRight)) ++L;
  if (Direction.Contains(gsdUp)) --T;
  if (Direction.Contains(gsdDown)) ++T;
  MoveTopLeft(L, T);
}

bool TCustomGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  // The inherited handling comes first and can use up the message. Otherwise one message moves one
  // row, however large the delta is, and it is reported as handled even at the first or last row.
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // The wheel moves the current row, as the keys do.
  if (WheelDelta < 0 && FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
  else if (WheelDelta > 0 && FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
  return true;
}

// ---- Selection

TGridRect TCustomGrid::Selection() const {
  // The current cell and the anchor are opposite corners in no fixed order, so the smaller and
  // larger coordinates are sorted out here. Current cell 2, 5 and anchor 4, 3 give columns 2 to 4
  // and rows 3 to 5.
  return {std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y), std::max(FCurrent.X, FAnchor.X),
          std::max(FCurrent.Y, FAnchor.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
  const auto Clamp = [](Integer V, Integer Lo, Integer Hi) { return std::clamp(V, Lo, std::max(Lo, Hi)); };
  TGridRect R{Clamp(Value.Left, FFixedCols, FColCount - 1), Clamp(Value.Top, FFixedRows, FRowCount - 1),
              Clamp(Value.Right, FFixedCols, FColCount - 1), Clamp(Value.Bottom, FFixedRows, FRowCount - 1)};
  HideEditor();
  FCurrent = {R.Left, R.Top};
  FAnchor = {R.Right, R.Bottom};
  if (FOptions.Contains(goRowSelect)) {
    FCurrent.X = FFixedCols;
    FAnchor.X = FColCount - 1;
  }
  // The anchor is already in place, so the move is told not to take it along; without
  // goRangeSelect, MoveCurrent still pulls it to the current cell. Since FCurrent was set
  // beforehand, MoveCurrent may see no difference to redraw, hence the Invalidate after it.
  MoveColRow(FCurrent.X, FCurrent.Y, false, true);
  Invalidate();
}

void TCustomGrid::ClampSelection() {
  // Raising the upper bound to at least the lower one keeps the call to std::clamp valid.
  auto C = [](Integer V, Integer Lo, Integer Hi) { return std::clamp(V, Lo, std::max(Lo, Hi)); };
  FCurrent = {C(FCurrent.X, FFixedCols, FColCount - 1), C(FCurrent.Y, FFixedRows, FRowCount - 1)};
  FAnchor = {C(FAnchor.X, FFixedCols, FColCount - 1), C(FAnchor.Y, FFixedRows, FRowCount - 1)};
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// Moves the current cell, and the anchor with it unless a range is being extended. MoveAnchor
// false has an effect only with goRangeSelect; without it the selection stays a single cell, or a
// single row under goRowSelect.
void TCustomGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
    throw EInvalidGridOperation("Grid index out of range");
  // SelectCell can veto the move, and nothing has been changed by then.
  if (!SelectCell(ACol, ARow)) return;
  const TGridRect OldSel = Selection();
  const TGridCoord Old = FCurrent;
  // The edited text is stored before FCurrent changes, so that a handler called for it still finds
  // the old cell as the current one.
  if (Old.X != ACol || Old.Y != ARow) UpdateText();
  FCurrent = {ACol, ARow};
  if (FOptions.Contains(goRowSelect)) {
    FCurrent.X = std::max(FFixedCols, std::min(ACol, FColCount - 1));
    // Under row selection the anchor's column is fixed at the last one, and MoveAnchor decides
    // just whether its row follows.
    FAnchor = {FColCount - 1, MoveAnchor || !FOptions.Contains(goRangeSelect) ? ARow : FAnchor.Y};
  } else if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
  }
  if (Old.X != FCurrent.X || Old.Y != FCurrent.Y) {
    // HideEditor also ends the editing mode, except under goAlwaysShowEditor, where the mode is
    // kept on so that the editor opens again on the new cell at the end of this method.
    HideEditor();
    if (FOptions.Contains(goAlwaysShowEditor)) FEditorMode = true;
  }
  if (Show) {
    // Scroll as little as brings the cell into view.
    const Integer Rows = std::max(VisibleRowCount(), 1), Cols = std::max(VisibleColCount(), 1);
    Integer T = FTopLeft.Y, L = FTopLeft.X;
    // Fixed rows are in view wherever the grid is scrolled, so a move onto one leaves the scroll
    // position alone. Row selection likewise leaves the horizontal position to the arrow keys.
    if (ARow >= FFixedRows) T = ScrollToShow(ARow, T, Rows);
    if (!FOptions.Contains(goRowSelect) && ACol >= FFixedCols) L = ScrollToShow(ACol, L, Cols);
    MoveTopLeft(L, T);
  }
  // Only the cells that change are drawn again.
  const TGridRect NewSel = Selection();
  if (!(OldSel == NewSel) || !(Old == FCurrent)) {
    // For more than 65 selected rows, one repaint of everything replaces a long series of single
    // rectangles.
    if (NewSel.Bottom - NewSel.Top > 64 || OldSel.Bottom - OldSel.Top > 64) {
      Invalidate();
    } else {
      // Testing each rectangle with its own left column makes this a test of rows alone. Rows
      // lying between two separate selections belong to neither and are not redrawn.
      for (Integer R = std::min(OldSel.Top, NewSel.Top); R <= std::max(OldSel.Bottom, NewSel.Bottom); ++R)
        if (Contains(OldSel, OldSel.Left, R) || Contains(NewSel, NewSel.Left, R)) InvalidateRow(R);
      InvalidateRow(Old.Y);
    }
  }
  if (FEditorMode || FOptions.Contains(goAlwaysShowEditor)) ShowEditor();
}

void TCustomGrid::MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TCustomGrid::SetCol(Integer Value) {
  if (Value != FCurrent.X) MoveColRow(Value, FCurrent.Y, true, true);
}

void TCustomGrid::SetRow(Integer Value) {
  if (Value != FCurrent.Y) MoveColRow(FCurrent.X, Value, true, true);
}

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) {
  if (!HandleAllocated()) return;
  TRect R = CellRect(ACol, ARow);
  if (R.IsEmpty()) return;
  // CellRect leaves the lines out, so they are added for the right and bottom edge to be redrawn
  // with the cell.
  R.Right += FGridLineWidth;
  R.Bottom += FGridLineWidth;
  InvalidateRect(FHandle, &R, false);
}

void TCustomGrid::InvalidateRow(Integer ARow) {
  if (!HandleAllocated() || ARow < 0 || ARow >= FRowCount) return;
  // Only the row's vertical place is wanted. It is taken from the first scrolled column, because a
  // column out of view would give an empty rectangle. The area then runs across the whole client
  // width, fixed columns included.
  const TRect Cell = CellRect(FFixedCols < FColCount ? FTopLeft.X : 0, ARow);
  if (Cell.IsEmpty()) return;
  TRect R{0, Cell.Top, ClientRect().Right, Cell.Bottom + FGridLineWidth};
  InvalidateRect(FHandle, &R, false);
}

void TCustomGrid::InvalidateCol(Integer ACol) {
  if (!HandleAllocated() || ACol < 0 || ACol >= FColCount) return;
  const TRect Cell = CellRect(ACol, FFixedRows < FRowCount ? FTopLeft.Y : 0);
  if (Cell.IsEmpty()) return;
  TRect R{Cell.Left, 0, Cell.Right + FGridLineWidth, ClientRect().Bottom};
  InvalidateRect(FHandle, &R, false);
}

// ---- Moving columns and rows

void TCustomGrid::MoveColumn(Integer FromIndex, Integer ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
    throw EInvalidGridOperation("Grid index out of range");
  HideEditor();
  if (!FColWidths.empty()) {
    // ToIndex is the place in the finished order, since the width is inserted after it has been
    // taken out. Moving 1 to 3 in a, b, c, d leaves a, c, d after the erase and gives a, c, d, b.
    const Integer W = FColWidths[size_t(FromIndex)];
    FColWidths.erase(FColWidths.begin() + FromIndex);
    FColWidths.insert(FColWidths.begin() + ToIndex, W);
  }
  // Called once the widths are in their new order, so descendants can move their own data with the
  // same two indexes.
  ColumnMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::MoveRow(Integer FromIndex, Integer ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
    throw EInvalidGridOperation("Grid index out of range");
  HideEditor();
  if (!FRowHeights.empty()) {
    const Integer H = FRowHeights[size_t(FromIndex)];
    FRowHeights.erase(FRowHeights.begin() + FromIndex);
    FRowHeights.insert(FRowHeights.begin() + ToIndex, H);
  }
  RowMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::DeleteColumn(Integer ACol) {
  // The column goes to the end first, because changing the count cuts lines off there. Deleting
  // column 2 of 5 gives the order 0, 1, 3, 4, 2, and the last is then dropped. For the last column
  // the move does nothing.
  MoveColumn(ACol, FColCount - 1);
  SetColCount(FColCount - 1);
}

void TCustomGrid::DeleteRow(Integer ARow) {
  MoveRow(ARow, FRowCount - 1);
  SetRowCount(FRowCount - 1);
}

void TCustomGrid::AdjustSize(Integer Index, Integer Amount, bool Rows) {
  // Inserts (Amount > 0) or deletes lines at Index by moving them from or to the end.
  if (Amount > 0) {
    // New rows appear at the end and are moved to Index one by one. Adding 2 at row 1 of a 5-row
    // grid makes 7 rows; row 6 is moved to 1 twice, which takes both new rows, and the old row 1
    // ends up at 3.
    if (Rows) {
      SetRowCount(FRowCount + Amount);
      for (Integer I = 0; I < Amount; ++I) MoveRow(FRowCount - 1, Index);
    } else {
      SetColCount(FColCount + Amount);
      for (Integer I = 0; I < Amount; ++I) MoveColumn(FColCount - 1, Index);
    }
  } else {
    // Each deletion shifts the following lines up, so the same Index names the next one to go.
    for (Integer I = 0; I < -Amount; ++I) Rows ? DeleteRow(Index) : DeleteColumn(Index);
  }
}

// ---- Painting

void TCustomGrid::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomGrid::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  if (FInplaceEdit) FInplaceEdit->SetFont(Font());
  Invalidate();
}

// Draws the fixed rows, then the scrolled rows below them, each from its fixed columns on to the
// scrolled ones. As the background is not erased beforehand, the space beside and below the cells
// is filled here too.
void TCustomGrid::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  TGridDrawInfo DI;
  CalcDrawInfo(DI);
  const TRect Client = ClientRect();
  const TGridRect Sel = Selection();
  // While the editor has the focus the grid itself does not, yet the grid should still look
  // focused.
  const bool HasFocus = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  TRect Clip;
  GetClipBox(C->Handle(), &Clip);
  // Silver lines would not show on a silver grid, so gray ones are used there.
  const TColor LineColor = ColorToRGB(Color()) == ColorToRGB(clSilver) ? clGray : clSilver;

  auto DrawBand = [&](Integer FirstRow, Integer LastRow, Integer Y) {
    for (Integer R = FirstRow; R <= LastRow && Y < DI.Vert.GridExtent; ++R) {
      const Integer H = RowHeights(R);
      const Integer Bottom = Y + H + DI.Vert.EffectiveLineWidth;
      // Rows outside the clip area are skipped but still advance Y, which the rows after them
      // depend on. A hidden row of -1 with a 1-pixel line advances it by 0.
      if (Bottom <= Clip.Top || Y >= Clip.Bottom || H < 0) {
        Y = Bottom;
        continue;
      }
      Integer X = 0;
      auto DrawCol = [&](Integer Col) {
        const Integer W = ColWidths(Col);
        const TRect Cell{X, Y, X + W, Y + H};
        if (W >= 0 && Cell.Right > Clip.Left && Cell.Left < Clip.Right) {
          TGridDrawState State;
          // Fixed cells are never drawn as selected or focused, even if the current cell is one of
          // them. The focused cell is left out of the highlight so that it stands out from the
          // range, unless an option asks for it or the grid lacks the focus.
          const bool Fixed = Col < FFixedCols || R < FFixedRows;
          const bool IsFocused = Col == FCurrent.X && R == FCurrent.Y;
          if (Fixed) State.Include(gdFixed);
          else if (Contains(Sel, Col, R) &&
                   (!IsFocused || FOptions.Contains(goDrawFocusSelected) || FOptions.Contains(goRowSelect) ||
                    !HasFocus))
            State.Include(gdSelected);
          if (IsFocused && HasFocus && !Fixed) State.Include(gdFocused);
          // The editor covers this cell, so its content is not drawn, but the lines around it
          // still are.
          const bool Edited = FEditorShowing && Col == FInplaceCol && R == FInplaceRow;
          if (!Edited) {
            if (FDefaultDrawing) {
              // Colours and background are ready before DrawCell runs, so a descendant has to draw
              // no more than the content. Without default drawing it has to fill the cell as well.
              C->Brush()->SetColor(Fixed ? FFixedColor : State.Contains(gdSelected) ? clHighlight : Color());
              C->Font()->SetColor(State.Contains(gdSelected) ? clHighlightText : Font()->Color());
              C->FillRect(Cell);
            }
            DrawCell(Col, R, Cell, State);
            if (FDefaultDrawing && Fixed && DI.Horz.EffectiveLineWidth + DI.Vert.EffectiveLineWidth > 0) {
              TRect E = Cell;
              DrawEdge(C->Handle(), E, BDR_RAISEDINNER, BF_BOTTOMRIGHT | BF_TOPLEFT);
            }
            if (FDefaultDrawing && State.Contains(gdFocused) && !FOptions.Contains(goRowSelect) && !FEditorMode)
              C->DrawFocusRect(Cell);
          }
          // The lines right of and below the cell.
          const bool VLine = Fixed ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
          const bool HLine = Fixed ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
          C->Brush()->SetColor(Fixed ? clBlack : LineColor);
          // The vertical strip also covers the corner below the cell, while the horizontal one
          // stops at the cell's right edge. When the option for this kind of line is off, the
          // strip is filled in the cell's colour, because its space is still reserved.
          if (DI.Horz.EffectiveLineWidth > 0) {
            if (!VLine) C->Brush()->SetColor(Fixed ? FFixedColor : Color());
            C->FillRect({Cell.Right, Cell.Top, Cell.Right + DI.Horz.EffectiveLineWidth,
                         Cell.Bottom + DI.Vert.EffectiveLineWidth});
            C->Brush()->SetColor(Fixed ? clBlack : LineColor);
          }
          if (DI.Vert.EffectiveLineWidth > 0) {
            if (!HLine) C->Brush()->SetColor(Fixed ? FFixedColor : Color());
            C->FillRect({Cell.Left, Cell.Bottom, Cell.Right, Cell.Bottom + DI.Vert.EffectiveLineWidth});
          }
        }
        X += W + DI.Horz.EffectiveLineWidth;
      };
      for (Integer Col = 0; Col < FFixedCols; ++Col) DrawCol(Col);
      for (Integer Col = FTopLeft.X; Col < FColCount && X < DI.Horz.GridExtent; ++Col) DrawCol(Col);
      // Beyond the last column.
      if (X < Client.Right) {
        C->Brush()->SetColor(Color());
        C->FillRect({X, Y, Client.Right, Bottom});
      }
      Y = Bottom;
    }
    return Y;
  };
  // With no fixed rows the first band is empty and returns 0, so the scrolled rows start at the
  // top.
  Integer Y = DrawBand(0, FFixedRows - 1, 0);
  Y = DrawBand(FTopLeft.Y, FRowCount - 1, Y);
  if (Y < Client.Bottom) {
    C->Brush()->SetColor(Color());
    C->FillRect({0, Y, Client.Right, Client.Bottom});
  }
  // The move marker goes on last, or the cells would paint over it.
  if (FGridState == gsRowMoving || FGridState == gsColMoving) DrawMove();
}

void TCustomGrid::DrawMove() {
  // The line where the moved column or row would go.
  const TRect R = FGridState == gsColMoving ? CellRect(FMovePos, FFixedRows > 0 ? 0 : FTopLeft.Y)
                                            : CellRect(FFixedCols > 0 ? 0 : FTopLeft.X, FMovePos);
  if (R.IsEmpty()) return;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clBlack);
  const TRect Client = ClientRect();
  // A line moved forward ends up behind the target, one moved backward in front of it, as
  // MoveColumn and MoveRow place it. The marker is drawn on that side.
  const bool After = FMovePos > FMoveIndex;
  if (FGridState == gsColMoving) {
    const Integer X = After ? R.Right : R.Left;
    C->FillRect({X - 1, 0, X + 1, Client.Bottom});
  } else {
    const Integer Y = After ? R.Bottom : R.Top;
    C->FillRect({0, Y - 1, Client.Right, Y + 1});
  }
}

// ---- Mouse

void TCustomGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                  Integer& SizingOfs, const TGridDrawInfo& FixedInfo) {
  State = gsNormal;
  Index = -1;
  // Near the right line of a column in the fixed rows, or the bottom line of a row in the
  // fixed columns.
  auto Near = [&](const TGridAxisDrawInfo& A, Integer Pos, Integer& Found, Integer& Line) {
    Integer Start = 0;
    auto Check = [&](Integer I) {
      const Integer End = Start + A.GetExtent(I);
      // The search goes on after a match, so the later of two close lines wins. That lets a column
      // shrunk to 0 be widened again: with column 0 ending at 64 and an empty column 1 ending at
      // 65, a press at 65 takes column 1.
      if (std::abs(Pos - End) <= cSizingMargin) {
        Found = I;
        Line = End;
      }
      Start = End + A.EffectiveLineWidth;
    };
    for (Integer I = 0; I < A.FixedCellCount; ++I) Check(I);
    for (Integer I = A.FirstGridCell; I < A.GridCellCount && Start < A.GridExtent; ++I) Check(I);
  };
  if (FOptions.Contains(goColSizing) && Y < FixedInfo.Vert.FixedBoundary) {
    Near(FixedInfo.Horz, X, Index, SizingPos);
    if (Index >= 0) {
      State = gsColSizing;
      // The distance from the mouse to the line is kept, so that the line does not jump to the
      // mouse when the drag begins. Columns are tested first, so where both kinds of sizing are
      // possible the column wins.
      SizingOfs = SizingPos - X;
      return;
    }
  }
  if (FOptions.Contains(goRowSizing) && X < FixedInfo.Horz.FixedBoundary) {
    Near(FixedInfo.Vert, Y, Index, SizingPos);
    if (Index >= 0) {
      State = gsRowSizing;
      SizingOfs = SizingPos - Y;
    }
  }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The focus is not taken from the editor, as it already counts as focus in the grid, nor at
  // design time.
  if (!ComponentState().Contains(csDesigning) && CanFocus() && !Focused() &&
      !(FInplaceEdit && FInplaceEdit->Focused()))
    SetFocus();
  if (Button != mbLeft || Shift.Contains(ssDouble)) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  TGridDrawInfo DI;
  CalcDrawInfo(DI);
  // Writes straight into FGridState, so a press near a line starts sizing, and the cell below is
  // not considered.
  CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, DI);
  FHitTest = {X, Y};
  if (FGridState == gsNormal) {
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.X >= 0 && Cell.Y >= 0) {
      if (Cell.Y < FFixedRows && Cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
        FMoveIndex = FMovePos = Cell.X;
        Integer Origin = Cell.X, Dest = Cell.X;
        // The answer decides whether the drag starts. Both indexes are read back after the call,
        // so the column dragged and its first target may differ from the one pressed.
        if (BeginColumnDrag(Origin, Dest, {X, Y})) {
          FMoveIndex = Origin;
          FMovePos = Dest;
          FGridState = gsColMoving;
        }
      } else if (Cell.X < FFixedCols && Cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
        FMoveIndex = FMovePos = Cell.Y;
        Integer Origin = Cell.Y, Dest = Cell.Y;
        if (BeginRowDrag(Origin, Dest, {X, Y})) {
          FMoveIndex = Origin;
          FMovePos = Dest;
          FGridState = gsRowMoving;
        }
      } else if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
        // Noted before the move: the first click on a cell selects it, and another one opens its
        // editor. FGridState stays gsNormal when the editor opens, so no capture or range
        // selection begins.
        const bool WasCurrent = Cell.X == FCurrent.X && Cell.Y == FCurrent.Y;
        if (FOptions.Contains(goEditing) && WasCurrent && !Shift.Contains(ssShift)) {
          // A click on the current cell opens its editor.
          FEditorMode = true;
          ShowEditor();
        } else {
          FGridState = gsSelecting;
          MoveCurrent(Cell.X, Cell.Y, !(Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect)), true);
        }
      }
    }
  }
  // With the capture, moves and the release reach the grid even outside its window, so a gesture
  // can't be left half done there.
  if (FGridState != gsNormal) SetMouseCapture(true);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  switch (FGridState) {
    case gsSelecting: {
      const TGridCoord Cell = MouseCoord(X, Y);
      // Comparing with the current cell avoids repeated work while the mouse stays in one cell.
      // The fixed counts also rule out -1, so dragging outside the cells leaves the selection as
      // it is.
      if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && FOptions.Contains(goRangeSelect) &&
          (Cell.X != FCurrent.X || Cell.Y != FCurrent.Y)) {
        // The anchor stays where the press was; the current cell follows the mouse.
        const TGridCoord Anchor = FAnchor;
        MoveCurrent(Cell.X, Cell.Y, false, true);
        if (!FOptions.Contains(goRowSelect)) FAnchor = Anchor;
        Invalidate();
      }
      break;
    }
    case gsColSizing:
    case gsRowSizing: {
      const bool Cols = FGridState == gsColSizing;
      const Integer Start = (Cols ? CellRect(FSizingIndex, 0).Left : CellRect(0, FSizingIndex).Top);
      // The new size is the mouse position plus the kept offset, less the start of the line. A
      // column that starts at 65 and ends at 129, pressed at 127, has the offset 2; at 150 it
      // becomes 150 + 2 - 65 = 87 wide. Dragging past the start stops at 0.
      const Integer Size = std::max((Cols ? X : Y) + FSizingOfs - Start, 0);
      FSizingPos = Start + Size;
      if (Cols) SetColWidths(FSizingIndex, Size);
      else SetRowHeights(FSizingIndex, Size);
      break;
    }
    case gsColMoving:
    case gsRowMoving: {
      const TGridCoord Cell = MouseCoord(X, Y);
      const bool Cols = FGridState == gsColMoving;
      Integer Dest = Cols ? Cell.X : Cell.Y;
      // Fixed lines are no target, and -1 for a place outside the cells is ruled out with them;
      // the last valid target is kept.
      if (Dest >= (Cols ? FFixedCols : FFixedRows)) {
        Integer Origin = FMoveIndex;
        if ((Cols ? CheckColumnDrag(Origin, Dest, {X, Y}) : CheckRowDrag(Origin, Dest, {X, Y})) && Dest != FMovePos) {
          FMovePos = Dest;
          Invalidate();
        }
      }
      break;
    }
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The state is reset before anything else runs, so the repaint after the move draws no marker
  // and later mouse moves are not taken for part of the gesture.
  const TGridState State = FGridState;
  FGridState = gsNormal;
  SetMouseCapture(false);
  switch (State) {
    case gsColMoving:
    case gsRowMoving: {
      Integer Origin = FMoveIndex, Dest = FMovePos;
      const bool Cols = State == gsColMoving;
      // EndColumnDrag and EndRowDrag have the last word on the move. The indexes are handed over
      // as local variables and compared after the call, so the final values count.
      if ((Cols ? EndColumnDrag(Origin, Dest, {X, Y}) : EndRowDrag(Origin, Dest, {X, Y})) && Origin != Dest) {
        if (Cols) MoveColumn(Origin, Dest);
        else MoveRow(Origin, Dest);
      }
      Invalidate();
      break;
    }
    case gsColSizing:
    case gsRowSizing: Invalidate(); break;
    default: break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::DblClick() {
  TCustomControl::DblClick();
  if (FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect)) {
    FEditorMode = true;
    ShowEditor();
    if (FInplaceEdit && FInplaceEdit->Visible()) FInplaceEdit->SelectAll();
  }
}

// ---- Keyboard

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
  // Without these flags dialog navigation would take the arrow keys before KeyDown sees them. Tab
  // is asked for only under goTabs, so otherwise it goes on to the next control.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The inherited call can use up the key by setting it to 0.
  if (!Key || !CanGridAcceptKey(Key, Shift)) return;
  const bool Ctrl = Shift.Contains(ssCtrl);
  const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
  Integer C = FCurrent.X, R = FCurrent.Y;
  const Integer Page = std::max(VisibleRowCount(), 1);
  auto NextTabStop = [&](Integer From, Integer Step) {
    for (Integer I = From + Step; I >= FFixedCols && I < FColCount; I += Step)
      if (TabStops(I)) return I;
    return -1;
  };
  switch (Key) {
    case VK_UP: R = Ctrl ? FTopLeft.Y : R - 1; break;
    case VK_DOWN: R = Ctrl ? FTopLeft.Y + Page - 1 : R + 1; break;
    case VK_LEFT:
      // The whole row is selected, so there is no cell to move sideways to and the arrows scroll
      // the view instead.
      if (FOptions.Contains(goRowSelect)) return SetLeftCol(FTopLeft.X - 1);
      C = Ctrl ? FTopLeft.X : C - 1;
      break;
    case VK_RIGHT:
      if (FOptions.Contains(goRowSelect)) return SetLeftCol(FTopLeft.X + 1);
      C = Ctrl ? FTopLeft.X + std::max(VisibleColCount(), 1) - 1 : C + 1;
      break;
    case VK_PRIOR: R = Ctrl ? FTopLeft.Y : R - Page; break;
    case VK_NEXT: R = Ctrl ? FTopLeft.Y + Page - 1 : R + Page; break;
    case VK_HOME:
      if (Ctrl) R = FFixedRows;
      C = FFixedCols;
      break;
    case VK_END:
      if (Ctrl) R = FRowCount - 1;
      C = FColCount - 1;
      break;
    case VK_TAB: {
      if (!FOptions.Contains(goTabs) || Ctrl) return;
      const bool Back = Shift.Contains(ssShift);
      Integer Next = NextTabStop(C, Back ? -1 : 1);
      if (Next < 0) {
        // On to the next row's first stop, or back to the previous row's last.
        const Integer NR = Back ? R - 1 : R + 1;
        if (NR < FFixedRows || NR >= FRowCount) return;
        R = NR;
        // The search starts one place outside the row, so its first candidate is the last column
        // going back, or the first scrolling one going on. If no column is a stop, the key is left
        // as it was.
        Next = NextTabStop(Back ? FColCount : FFixedCols - 1, Back ? -1 : 1);
        if (Next < 0) return;
      }
      C = Next;
      MoveColRow(C, R, true, true);
      Key = 0;
      return;
    }
    case VK_F2:
      if (FOptions.Contains(goEditing)) {
        FEditorMode = true;
        ShowEditor();
      }
      return;
    default: return;
  }
  // The steps above may go past the ends; here they stop at the last valid cell, so Page Down near
  // the end goes to the last row.
  C = std::clamp(C, FFixedCols, FColCount - 1);
  R = std::clamp(R, FFixedRows, FRowCount - 1);
  if (Key == VK_PRIOR || Key == VK_NEXT) {
    // A page moves the view with the current row.
    const Integer Delta = R - FCurrent.Y;
    // The view moves by the distance the row really travels after the clamp. From row 95 of 100
    // with a page of 10, the target 105 becomes 99, so the view moves by 4 at most.
    MoveTopLeft(FTopLeft.X, FTopLeft.Y + Delta);
  }
  if (C != FCurrent.X || R != FCurrent.Y) MoveColRow(C, R, !Extend, true);
}

void TCustomGrid::KeyPress(WideChar& Key) {
  TCustomControl::KeyPress(Key);
  if (!Key) return;
  if (FOptions.Contains(goEditing) && Key == 13) {
    // Enter opens the cell's editor, or closes it with the text kept.
    if (FEditorMode) {
      // HideEditor stores the text. Under goAlwaysShowEditor the editor is opened again at once,
      // so Enter confirms the text without leaving the editor.
      HideEditor();
      FEditorMode = FOptions.Contains(goAlwaysShowEditor);
      if (FEditorMode) ShowEditor();
    } else {
      FEditorMode = true;
      ShowEditor();
      if (FInplaceEdit) FInplaceEdit->SelectAll();
    }
    Key = 0;
    return;
  }
  // Codes below 32 are control characters and do not start editing.
  if (FOptions.Contains(goEditing) && Key >= 32 && CanEditAcceptKey(Key)) {
    ShowEditorChar(Key);
    Key = 0;
  }
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // The grid passes the focus on to an open editor. HideEditor relies on this test: it clears
  // FEditorShowing before it gives the grid the focus.
  if (FInplaceEdit && FEditorShowing) {
    FInplaceEdit->SetFocus();
    return;
  }
  InvalidateCell(FCurrent.X, FCurrent.Y);
  if (FOptions.Contains(goRowSelect)) InvalidateRow(FCurrent.Y);
}

void TCustomGrid::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  InvalidateCell(FCurrent.X, FCurrent.Y);
  // Losing the focus changes how the current cell is highlighted; a selection of more than one
  // cell is redrawn as a whole.
  if (FOptions.Contains(goRowSelect) || !(Selection() == TGridRect{FCurrent.X, FCurrent.Y, FCurrent.X, FCurrent.Y}))
    Invalidate();
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  // Leaving the grid closes the editor, which also stores the text typed so far.
  if (!FOptions.Contains(goAlwaysShowEditor)) HideEditor();
}

bool TCustomGrid::IsActiveControl() {
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->ActiveControl() == this) return true;
  return Focused();
}

// ---- The editor

TInplaceEdit* TCustomGrid::CreateEditor() {
  auto* E = new TInplaceEdit(this);
  return E;
}

// Besides the options, the editor needs an existing window, run time rather than design time, and
// a current cell outside the fixed part.
bool TCustomGrid::CanEditShow() {
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && (FEditorMode || FOptions.Contains(goAlwaysShowEditor)) &&
         !ComponentState().Contains(csDesigning) && HandleAllocated() && FCurrent.X >= FFixedCols &&
         FCurrent.Y >= FFixedRows;
}

void TCustomGrid::ShowEditor() {
  // Set before the check because CanEditShow asks for it.
  FEditorMode = true;
  if (!CanEditShow()) return;
  if (!FInplaceEdit) {
    FInplaceEdit = CreateEditor();
    FInplaceEdit->FGrid = this;
    FInplaceEdit->SetParent(this);
    FInplaceEdit->SetFont(Font());
  }
  // The contents are loaded only for another cell or after the editor was hidden. A repeated call
  // on the same cell thus leaves the text being typed alone and just places and focuses the
  // editor.
  if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y || !FEditorShowing) {
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->UpdateContents();
  }
  FEditorShowing = true;
  FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
  if (Focused() || IsActiveControl()) FInplaceEdit->SetFocus();
  InvalidateCell(FCurrent.X, FCurrent.Y);
}

void TCustomGrid::ShowEditorChar(WideChar Ch) {
  // The first character typed replaces the cell's text; later ones (typed before the editor
  // took the focus) go on after it.
  const bool WasShowing = FEditorShowing;
  FEditorMode = true;
  ShowEditor();
  if (!FInplaceEdit || !FEditorShowing) return;
  // With the whole text selected, the character sent next replaces it. An editor already open
  // keeps its text and its caret.
  if (!WasShowing) FInplaceEdit->SelectAll();
  FInplaceEdit->Perform(WM_CHAR, WPARAM(Ch), 0);
}

void TCustomGrid::HideEditor() {
  if (!FInplaceEdit || !FEditorShowing) {
    if (!FOptions.Contains(goAlwaysShowEditor)) FEditorMode = false;
    return;
  }
  UpdateText();
  // Cleared before the focus goes back to the grid, or WMSetFocus would hand it to the editor
  // again. UpdateText comes earlier still, since it does nothing once the flag is off.
  FEditorShowing = false;
  const bool HadFocus = FInplaceEdit->Focused();
  FInplaceEdit->Hide();
  if (!FOptions.Contains(goAlwaysShowEditor)) FEditorMode = false;
  if (HadFocus && CanFocus()) SetFocus();
  // The editor's own cell is redrawn, not FCurrent, because MoveCurrent has already changed
  // FCurrent when it calls this.
  InvalidateCell(FInplaceCol, FInplaceRow);
}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value) {
    ShowEditor();
  } else {
    HideEditor();
    // HideEditor leaves the mode on under goAlwaysShowEditor, so it is switched off here
    // explicitly.
    FEditorMode = false;
  }
}

// Stores the text in the cell the editor was opened for, whatever the current cell is by now, and
// does so only if it was modified.
void TCustomGrid::UpdateText() {
  if (FInplaceEdit && FEditorShowing && FInplaceEdit->Modified() && FInplaceCol >= 0 && FInplaceRow >= 0)
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

// Moves an open editor to its cell's present rectangle after scrolling or a change of sizes; the
// rectangle is empty when that cell is out of view.
void TCustomGrid::InvalidateEditor() {
  if (!FInplaceEdit || !FEditorShowing) return;
  FInplaceEdit->UpdateLoc(CellRect(FInplaceCol, FInplaceRow));
}

}  // namespace qw
