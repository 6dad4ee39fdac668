// The library's tree list: the grid with a flat look and a spreadsheet-like selection of a
// rectangle of cells (a range of rows with a range of shown columns) by Shift with the keys or by
// dragging, scrolling by itself while the mouse is outside; four selection colourings, shaded odd
// rows, its own border colour, tab-separated copies of the selected cells, cell texts by selection
// or by position, and news of edits that really changed a cell.
#pragma once

#include <vector>

#include "components/grid/TreeList.h"

namespace qw {

class TStrings;

QW_ENUM(TSelectionDrawStyle, sdsDefault, sdsCellsOnly, sdsRowColumn, sdsSpreadsheet)

class TdxTreeListColumn;
QW_EVENT(
    TXPTreeListCanChangeCellContents,
    void(TObject* Sender, TdxTreeListNode* ANode, TdxTreeListColumn* AColumn, bool& Allow),
    "procedure(Sender: TObject; ANode: TdxTreeListNode; AColumn: TdxTreeListColumn; var Allow: Boolean) of object");
QW_EVENT(TXPTreeListCanDeleteSelection, void(TObject* Sender, bool& Allow),
         "procedure(Sender: TObject; var Allow: Boolean) of object");
QW_EVENT(TXPTreeListCanOverwriteSelection, void(TObject* Sender, bool& Allow),
         "procedure(Sender: TObject; var Allow: Boolean) of object");
QW_EVENT(
    TXPTreeListReadCellData,
    void(TObject* Sender, TdxTreeListNode* ANode, TdxTreeListColumn* AColumn, AnsiString& CellData),
    "procedure(Sender: TObject; ANode: TdxTreeListNode; AColumn: TdxTreeListColumn; var CellData: string) of object");
QW_EVENT(TXPTreeListWriteCellData,
         void(TObject* Sender, TdxTreeListNode* ANode, TdxTreeListColumn* AColumn, const AnsiString& CellData),
         "procedure(Sender: TObject; ANode: TdxTreeListNode; AColumn: TdxTreeListColumn; CellData: string) of object");
QW_EVENT(TXPTreeListEditedAndChanged, void(TObject* Sender, TdxTreeListNode* Node),
         "procedure(Sender: TObject; Node: TdxTreeListNode) of object");
QW_EVENT(TXPUpdateNodeFromColumnStrings,
         void(TObject* Sender, TdxTreeListNode* Node, TStrings* ColumnItems, Integer TargetColumnVisibleIndex),
         "procedure(Sender: TObject; Node: TdxTreeListNode; ColumnItems: TStrings; TargetColumnVisibleIndex: Integer) "
         "of object");

class TXPTreeList : public TdxTreeList {
  QW_CLASS(TXPTreeList, TdxTreeList)
public:
  explicit TXPTreeList(TComponent* AOwner);
  ~TXPTreeList() override;

  // The rectangle of selected cells: shown-column and row bounds, -1 when there is none.
  Integer FirstSelectedColumn() const { return FFirstCol; }
  Integer LastSelectedColumn() const { return FLastCol; }
  Integer FirstSelectedRow() const { return FFirstRow; }
  Integer LastSelectedRow() const { return FLastRow; }
  bool Dragging() const { return FDragging; }

  virtual Integer GetSelectedColumnCount();
  virtual TdxTreeListColumn* GetSelectedColumn(Integer I);
  /// The text of the Row-th selected node (in tree order) in the Col-th selected column.
  virtual void GetSelectionCellText(Integer Col, Integer Row, AnsiString& S);
  virtual void SetSelectionCellText(Integer Col, Integer Row, const AnsiString& S);
  /// The text of the node at an absolute index in the column at an absolute index.
  virtual void GetCellText(Integer ColumnIndex, Integer NodeIndex, AnsiString& S);
  virtual void SetCellText(Integer ColumnIndex, Integer NodeIndex, const AnsiString& S);
  /// The selected nodes in tree order, which row numbers of the cell texts and copies count.
  const std::vector<TdxTreeListNode*>& GetRowList();
  /// Cell changes as one: sorting waits for the outermost end.
  void BeginCellUpdate();
  void EndCellUpdate();

  TSelectionDrawStyle SelectionDrawStyle() const { return FSelectionDrawStyle; }
  void SetSelectionDrawStyle(TSelectionDrawStyle Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool RectangularSelection() const { return FRectangularSelection; }
  void SetRectangularSelection(bool Value);
  TColor OddRowColor() const { return FOddRowColor; }
  void SetOddRowColor(TColor Value);
  bool ShowOddRowColor() const { return FShowOddRowColor; }
  void SetShowOddRowColor(bool Value);

  TXPTreeListCanChangeCellContents OnCanChangeCellContents;
  TXPTreeListCanDeleteSelection OnCanDeleteSelection;
  TXPTreeListCanOverwriteSelection OnCanOverwriteSelection;
  TXPTreeListReadCellData OnReadCellData;
  TXPTreeListWriteCellData OnWriteCellData;
  TXPTreeListEditedAndChanged OnEditedAndChanged;
  TXPUpdateNodeFromColumnStrings OnUpdateNodeFromColumnStrings;

  // The grid's refinements.
  Integer GetDrawMode() override;
  void Paint() override;
  void DoEditing(TdxTreeListNode* Node, bool& Allow) override;
  void DoEdited(TdxTreeListNode* Node) override;
  void FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node) override;
  void FocusedColumnChanged(TdxTreeListNode* Node, Integer Column) override;
  void NodeDeleted(TdxTreeListNode* Node) override;
  Integer MapSelectionColumn(Integer CopyIndex) override;
  Integer GetRowSelectedColumnCount() override;
  bool IgnoreKeyForEditing(Word Key, TShiftState Shift) override;
  void GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                     bool Selected) override;
  void DrawBorder(HDC DC, const TRect& R) override;
  void DrawHeaderSection(TCanvas* ACanvas, const TRect& R, TdxTreeListColumn* Column, bool Pressed) override;
  void SelectAll() override;
  void ResetSelection() override;
  bool CopySelectionToClipboard(bool Flag) override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  /// Scrolls one line towards the cursor while it is outside, and comes back on a timer that
  /// runs faster the further out it is (never faster than cMinAutoScrollInterval).
  void AutoScroll();
  void UpdateDragSelection(Integer X, Integer Y);
  static constexpr UINT cAutoScrollTimer = 99;
  static constexpr UINT cMinAutoScrollInterval = 10;

protected:
  void WMTimer(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

private:
  void StopAutoScroll();
  bool ColumnInRange(TdxTreeListColumn* Column);
  void PaintSpreadsheetFrame();

  std::vector<TdxTreeListNode*> FRowList;
  TSelectionDrawStyle FSelectionDrawStyle = sdsRowColumn;
  bool FTimerRunning = false;
  AnsiString FEditStartText, FEditEndText;
  TColor FBorderColor = clWindowFrame;
  TColor FOddRowColor = TColor(0xFAFAFA);
  bool FShowOddRowColor = false;
  Integer FCellUpdateCount = 0;
  bool FSavedAutoSortRefresh = false;
  bool FRectangularSelection = true;
  bool FInternalSelection = false, FExporting = false;
  Integer FFirstCol = -1, FLastCol = -1, FFirstRow = -1, FLastRow = -1, FAnchorRow = -1, FAnchorCol = -1;
  Integer FDragAnchorCol = -1;
  TdxTreeListNode* FDragAnchorNode = nullptr;
  bool FDragging = false, FDragMultiple = false;
};

}  // namespace qw
