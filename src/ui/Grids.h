// The grids: a table of cells in columns and rows, the first of them fixed (headings that do
// not scroll), with a current cell, a selected range, column and row sizing and moving by mouse,
// keyboard navigation and an in-place editor. The draw grid leaves its cells to OnDrawCell, the
// string grid keeps a string and an object per cell.
//
// Cell positions are computed from the first visible column and row, so a grid of many rows
// draws and scrolls in the time of the cells it shows; widths and heights that differ from the
// defaults are kept per column and row only once one is changed.
#pragma once

#include <memory>
#include <vector>

#include "base/OwnerRef.h"
#include "base/StringList.h"
#include "ui/Mask.h"

namespace qw {

class TCustomGrid;
class TStringGrid;
class TCustomListBox;

QW_EXCEPTION(EInvalidGridOperation, Exception)

QW_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving)
QW_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
        goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor,
        goThumbTracking)
QW_SET(TGridOptions, TGridOption)
QW_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed)
QW_SET(TGridDrawState, TGridDrawStateItem)
QW_ENUM(TGridScrollDirectionItem, gsdLeft, gsdRight, gsdUp, gsdDown)
QW_SET(TGridScrollDirection, TGridScrollDirectionItem)
QW_ENUM(TEditStyle, esSimple, esEllipsis, esPickList)

inline constexpr Integer MaxCustomExtents = 134217727;  // the most columns or rows a grid takes
inline constexpr Integer MaxShortInt = 127;

struct TGridCoord {
  Integer X = 0, Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

using TGetExtentsFunc = std::function<Integer(Integer Index)>;

/// Where one axis of a grid lies on the screen (all in pixels of the client area).
struct TGridAxisDrawInfo {
  Integer EffectiveLineWidth = 0;
  Integer FixedBoundary = 0;       // where the fixed cells end
  Integer GridBoundary = 0;        // where the last shown cell ends
  Integer GridExtent = 0;          // the client's width or height
  Integer LastFullVisibleCell = 0;
  Integer FullVisBoundary = 0;     // where the last fully shown cell ends
  Integer FixedCellCount = 0;
  Integer FirstGridCell = 0;       // the first scrolling cell shown
  Integer GridCellCount = 0;
  TGetExtentsFunc GetExtent;
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz, Vert;
};

QW_EVENT(TSelectCellEvent, void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect),
         "procedure(Sender: TObject; ACol, ARow: Longint; var CanSelect: Boolean) of object");
QW_EVENT(TDrawCellEvent, void(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State),
         "procedure(Sender: TObject; ACol, ARow: Longint; Rect: TRect; State: TGridDrawState) of object");
QW_EVENT(TGetEditEvent, void(TObject* Sender, Integer ACol, Integer ARow, AnsiString& Value),
         "procedure(Sender: TObject; ACol, ARow: Longint; var Value: string) of object");
QW_EVENT(TSetEditEvent, void(TObject* Sender, Integer ACol, Integer ARow, const AnsiString& Value),
         "procedure(Sender: TObject; ACol, ARow: Longint; const Value: string) of object");
QW_EVENT(TMovedEvent, void(TObject* Sender, Integer FromIndex, Integer ToIndex),
         "procedure(Sender: TObject; FromIndex, ToIndex: Longint) of object");
using TOnGetPickListItems = std::function<void(Integer ACol, Integer ARow, TStrings* Items)>;

// ---- In-place editors

/// The editor a grid shows over its current cell; a masked edit, its mask the cell's edit mask.
class TInplaceEdit : public TCustomMaskEdit {
  QW_CLASS(TInplaceEdit, TCustomMaskEdit)
public:
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return FGrid; }

  void Deselect();
  void Hide();
  void Invalidate() override;
  /// Places the editor over Loc (client coordinates of the grid) and shows it.
  void Move(const TRect& Loc);
  bool PosEqual(const TRect& Rect);
  void SetFocus() override;
  void UpdateLoc(const TRect& Loc);

  // The class library's protected interface.
  virtual void BoundsChanged();
  virtual void UpdateContents();
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;

protected:
  friend class TCustomGrid;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  bool EditCanModify() override;

  TCustomGrid* FGrid = nullptr;
  TRect FLoc;  // the cell's rectangle in the grid
  AnsiString FOriginal;  // the cell's text when the editor opened
  bool FClickTime = false;
};

/// The editor of a cell that offers an ellipsis button or a pick list.
class TInplaceEditList : public TInplaceEdit {
  QW_CLASS(TInplaceEditList, TInplaceEdit)
public:
  explicit TInplaceEditList(TComponent* AOwner);
  ~TInplaceEditList() override;

  TWinControl* ActiveList() const { return FActiveList; }
  void SetActiveList(TWinControl* Value) { FActiveList = Value; }
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  Integer DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Integer Value) { FDropDownRows = Value; }
  TEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditStyle Value);
  bool ListVisible() const { return FListVisible; }
  void SetListVisible(bool Value) { FListVisible = Value; }
  TCustomListBox* PickList();
  bool PickListLoaded() const { return FPickListLoaded; }
  void SetPickListLoaded(bool Value) { FPickListLoaded = Value; }
  bool Pressed() const { return FPressed; }

  /// Closes the pick list; Accept puts its chosen item into the cell.
  virtual void CloseUp(bool Accept);
  virtual void DoGetPickListItems();
  virtual void DropDown();
  virtual void DoDropDownKeys(Word& Key, TShiftState Shift);
  virtual void DoEditButtonClick();
  /// Puts back the text the cell had before the list was dropped.
  void RestoreContents();

  TNotifyEvent OnEditButtonClick;
  TOnGetPickListItems OnGetPickListItems;

protected:
  void BoundsChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

private:
  void PaintButton();
  TRect ButtonRect();
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  TWinControl* FActiveList = nullptr;
  TCustomListBox* FPickList = nullptr;
  Integer FButtonWidth = 16;
  Integer FDropDownRows = 8;
  TEditStyle FEditStyle = esSimple;
  bool FListVisible = false;
  bool FPickListLoaded = false;
  bool FPressed = false;
  AnsiString FTextBeforeDrop;
};

// ---- Grids

class TCustomGrid : public TCustomControl {
  QW_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  Integer Col() const { return FCurrent.X; }
  void SetCol(Integer Value);
  Integer Row() const { return FCurrent.Y; }
  void SetRow(Integer Value);
  Integer ColCount() const { return FColCount; }
  void SetColCount(Integer Value);
  Integer RowCount() const { return FRowCount; }
  void SetRowCount(Integer Value);
  Integer ColWidths(Integer Index) const;
  void SetColWidths(Integer Index, Integer Value);
  Integer RowHeights(Integer Index) const;
  void SetRowHeights(Integer Index, Integer Value);
  bool TabStops(Integer Index) const;
  void SetTabStops(Integer Index, bool Value);
  Integer DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(Integer Value);
  Integer DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(Integer Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value);
  Integer FixedRows() const { return FFixedRows; }
  void SetFixedRows(Integer Value);
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value);
  /// The width and height of the cells drawn, lines included.
  Integer GridWidth();
  Integer GridHeight();
  Integer LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(Integer Value);
  Integer TopRow() const { return FTopLeft.Y; }
  void SetTopRow(Integer Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  Integer VisibleColCount();
  Integer VisibleRowCount();
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  TGridState GridState() const { return FGridState; }

  /// The cell's rectangle in client coordinates; empty when the cell is not shown.
  TRect CellRect(Integer ACol, Integer ARow);
  /// The cell under a client point; -1 for a part outside the cells.
  TGridCoord MouseCoord(Integer X, Integer Y);
  void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow);

  // The class library's protected interface.
  virtual void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                               Integer& SizingOfs, const TGridDrawInfo& FixedInfo);
  virtual TInplaceEdit* CreateEditor();
  virtual bool CanEditShow();
  virtual void DrawCell(Integer /*ACol*/, Integer /*ARow*/, const TRect& /*ARect*/, TGridDrawState /*AState*/) {}
  virtual bool SelectCell(Integer /*ACol*/, Integer /*ARow*/) { return true; }
  virtual void DeleteColumn(Integer ACol);
  virtual void DeleteRow(Integer ARow);
  virtual void AdjustSize(Integer Index, Integer Amount, bool Rows);
  virtual bool CanEditAcceptKey(WideChar /*Key*/) { return true; }
  virtual bool CanGridAcceptKey(Word /*Key*/, TShiftState /*Shift*/) { return true; }
  virtual bool CanEditModify() { return FCanEditModify; }
  virtual AnsiString GetEditText(Integer /*ACol*/, Integer /*ARow*/) { return ""; }
  virtual void SetEditText(Integer /*ACol*/, Integer /*ARow*/, const AnsiString& /*Value*/) {}
  virtual Integer GetEditLimit() { return 0; }
  virtual AnsiString GetEditMask(Integer /*ACol*/, Integer /*ARow*/) { return ""; }
  virtual TEditStyle GetEditStyle(Integer /*ACol*/, Integer /*ARow*/) { return esSimple; }
  virtual void ColumnMoved(Integer /*FromIndex*/, Integer /*ToIndex*/) {}
  virtual void RowMoved(Integer /*FromIndex*/, Integer /*ToIndex*/) {}
  virtual void SizeChanged(Integer /*OldColCount*/, Integer /*OldRowCount*/) {}
  virtual void TopLeftChanged() {}
  /// Sets the scroll bars' ranges and positions from the cells (a data-aware grid: the records).
  virtual void UpdateScrollRange();
  virtual void TimedScroll(TGridScrollDirection Direction);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool BeginColumnDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  virtual bool BeginRowDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  virtual bool CheckColumnDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  virtual bool CheckRowDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  virtual bool EndColumnDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  virtual bool EndRowDrag(Integer& /*Origin*/, Integer& /*Destination*/, const TPoint& /*MousePt*/) { return true; }
  /// Moves column or row FromIndex to ToIndex (the cells' contents move with them).
  void MoveColumn(Integer FromIndex, Integer ToIndex);
  void MoveRow(Integer FromIndex, Integer ToIndex);
  /// Where the columns and rows lie now.
  void CalcDrawInfo(TGridDrawInfo& DrawInfo);
  /// Shows the current cell, scrolling as little as needed.
  void MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void ShowEditor();
  void HideEditor();
  void ShowEditorChar(WideChar Ch);
  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);
  void InvalidateEditor();
  void UpdateText();
  bool IsActiveControl();

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void DblClick() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void DoExit() override;
  void DefineProperties(TFiler* Filer) override;
  void WMGetDlgCode(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  /// The two corners of the selection: the current cell and the anchor.
  TGridCoord FCurrent, FAnchor, FTopLeft;
  Integer FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
  Integer FDefaultColWidth = 64, FDefaultRowHeight = 24, FGridLineWidth = 1;
  std::vector<Integer> FColWidths, FRowHeights;  // empty: every one has the default
  std::vector<bool> FTabStops;                   // empty: every column is a tab stop
  TGridOptions FOptions;
  TScrollStyle FScrollBars = ssBoth;
  TBorderStyle FBorderStyle = bsSingle;
  TColor FFixedColor = clBtnFace;
  bool FDefaultDrawing = true;
  bool FEditorMode = false;
  bool FCanEditModify = true;
  TInplaceEdit* FInplaceEdit = nullptr;
  Integer FInplaceCol = -1, FInplaceRow = -1;
  TGridState FGridState = gsNormal;
  // Sizing and moving by mouse.
  Integer FSizingIndex = 0, FSizingPos = 0, FSizingOfs = 0;
  Integer FMoveIndex = 0, FMovePos = 0;
  TPoint FHitTest;

private:
  Integer Extent(const std::vector<Integer>& Sizes, Integer Index, Integer Default) const;
  void CalcAxis(TGridAxisDrawInfo& Axis, bool Horz);
  void ClampTopLeft();
  void MoveTopLeft(Integer ALeft, Integer ATop);
  void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void ClampSelection();
  void ChangeSize(Integer NewColCount, Integer NewRowCount);
  void DrawMove();
  void ReadColWidths(TReader* Reader);
  void WriteColWidths(TWriter* Writer);
  void ReadRowHeights(TReader* Reader);
  void WriteRowHeights(TWriter* Writer);
  bool FEditorShowing = false;
};

/// A grid whose cells the program draws (OnDrawCell), with the class library's events.
class TCustomDrawGrid : public TCustomGrid {
  QW_CLASS(TCustomDrawGrid, TCustomGrid)
public:
  explicit TCustomDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

  TMovedEvent OnColumnMoved;
  TDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TMovedEvent OnRowMoved;
  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;
  TNotifyEvent OnTopLeftChanged;

  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  AnsiString GetEditMask(Integer ACol, Integer ARow) override;
  AnsiString GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const AnsiString& Value) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;
  void TopLeftChanged() override;
};

class TDrawGrid : public TCustomDrawGrid {
  QW_CLASS(TDrawGrid, TCustomDrawGrid)
public:
  explicit TDrawGrid(TComponent* AOwner) : TCustomDrawGrid(AOwner) {}
};

/// A column or a row of a string grid as a string list: its cells' texts and objects. Adding
/// fills the next cell of the line; the line never grows past the grid.
class TStringGridStrings : public TStrings {
  QW_CLASS(TStringGridStrings, TStrings)
public:
  /// Index: a column when positive (Index - 1), a row when negative (-Index - 1).
  TStringGridStrings(TStringGrid* AGrid, Integer AIndex);
  /// The grid has been freed (a line a script made for it): the line refuses from then on.
  void OwnerFreed() { FGrid.Release(); }
  Integer Add(const AnsiString& S) override;
  void Assign(TPersistent* Source) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const AnsiString& S) override;

protected:
  AnsiString Get(Integer Index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer Index) override;
  void Put(Integer Index, const AnsiString& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

private:
  TGridCoord CellOf(Integer Index) const;
  TOwnerRef<TStringGrid, EInvalidGridOperation> FGrid;
  Integer FIndex;
};

class TStringGrid : public TDrawGrid {
  QW_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;

  AnsiString Cells(Integer ACol, Integer ARow) const;
  void SetCells(Integer ACol, Integer ARow, const AnsiString& Value);
  TObject* Objects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  TStrings* Cols(Integer Index);
  void SetCols(Integer Index, TStrings* Value);
  TStrings* Rows(Integer Index);
  void SetRows(Integer Index, TStrings* Value);

  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  AnsiString GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const AnsiString& Value) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;
  void SizeChanged(Integer OldColCount, Integer OldRowCount) override;
  /// Stops or resumes repainting while many cells change (the lines' BeginUpdate).
  void Updating(bool Value);

private:
  friend class TStringGridStrings;
  struct TCell {
    AnsiString Text;
    TObject* Object = nullptr;
  };
  /// The cells of one row, as many as the columns that hold something.
  using TRowCells = std::vector<TCell>;
  TCell* Find(Integer ACol, Integer ARow) const;
  TCell& Ensure(Integer ACol, Integer ARow);
  void CellChanged(Integer ACol, Integer ARow);
  mutable std::vector<std::unique_ptr<TRowCells>> FData;  // by row; nil: an empty row
  std::vector<std::unique_ptr<TStringGridStrings>> FColsLists, FRowsLists;
  Integer FUpdating = 0;
  bool FNeedsRepaint = false;
};

}  // namespace qw
