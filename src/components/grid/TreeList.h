// The tree-list grid: rows of nodes with children, one text per column, a header whose sections
// size, move and sort, a focused node and column, a selection of rows, images per node, in-place
// editors, keyboard navigation, incremental search and owner drawing. Every row has the same
// height, so a row is found from its position and only the rows in view are measured and
// painted: a grid of 100,000 rows scrolls and paints as fast as one of ten.
#pragma once

#include <memory>
#include <vector>

#include "base/Events.h"
#include "ui/Controls.h"
#include "ui/StdCtrls.h"

namespace qw {

class TdxTreeList;
class TdxTreeListNode;
class TdxTreeListColumn;
class TdxInplaceEdit;
class TStrings;

QW_ENUM(TdxTreeListOption, aoColumnSizing, aoColumnMoving, aoEditing, aoMultiSelect, aoImmediateEditor, aoAutoWidth,
        aoAutoSort, aoAutoSortRefresh, aoRowSelect, aoTabThrough, aoAutoSearch, aoEnterShowEditor, aoHideFocusRect)
QW_SET(TdxTreeListOptions, TdxTreeListOption)
/// The grid's look: the classic raised header, a flat one, or lines only.
QW_ENUM(TdxLookAndFeel, lfStandard, lfFlat, lfUltraFlat)
QW_ENUM(TdxSortOrder, soNone, soAscending, soDescending)
/// The editor a cell opens with: a text edit, a list to choose from, a text with a list to pick
/// from, a text with a button, or none (the cell is read-only).
QW_ENUM(TdxEditKind, ekText, ekDropDown, ekPick, ekButton, ekNone)
/// What lies under a point of the grid.
QW_ENUM(TdxHitTest, htNowhere, htHeader, htHeaderEdge, htIndent, htButton, htStateIcon, htIcon, htLabel, htRight,
        htBelow)

QW_EVENT(TdxTreeListNodeEvent, void(TObject* Sender, TdxTreeListNode* Node),
         "procedure(Sender: TObject; Node: TdxTreeListNode) of object");
QW_EVENT(TdxTreeListAllowEvent, void(TObject* Sender, TdxTreeListNode* Node, bool& Allow),
         "procedure(Sender: TObject; Node: TdxTreeListNode; var Allow: Boolean) of object");
QW_EVENT(TdxTreeListChangeNodeEvent, void(TObject* Sender, TdxTreeListNode* OldNode, TdxTreeListNode* Node),
         "procedure(Sender: TObject; OldNode, Node: TdxTreeListNode) of object");
QW_EVENT(TdxTreeListColumnEvent, void(TObject* Sender, TdxTreeListColumn* Column),
         "procedure(Sender: TObject; Column: TdxTreeListColumn) of object");
QW_EVENT(TdxTreeListCompareEvent,
         void(TObject* Sender, TdxTreeListNode* Node1, TdxTreeListNode* Node2, Integer& Compare),
         "procedure(Sender: TObject; Node1, Node2: TdxTreeListNode; var Compare: Integer) of object");
QW_EVENT(TdxTreeListCellStyleEvent,
         void(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
              bool Selected),
         "procedure(Sender: TObject; Node: TdxTreeListNode; Column: TdxTreeListColumn; AFont: TFont; "
         "var AColor: TColor; Selected: Boolean) of object");
QW_EVENT(TdxTreeListDrawCellEvent,
         void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TdxTreeListNode* Node, TdxTreeListColumn* Column,
              bool Selected, bool Focused, bool& Done),
         "procedure(Sender: TObject; ACanvas: TCanvas; const ARect: TRect; Node: TdxTreeListNode; "
         "Column: TdxTreeListColumn; Selected, Focused: Boolean; var Done: Boolean) of object");
QW_EVENT(
    TdxTreeListEditKindEvent,
    void(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column, TdxEditKind& Kind),
    "procedure(Sender: TObject; Node: TdxTreeListNode; Column: TdxTreeListColumn; var Kind: TdxEditKind) of object");
QW_EVENT(TdxTreeListInitEditEvent,
         void(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column, TdxInplaceEdit* Editor),
         "procedure(Sender: TObject; Node: TdxTreeListNode; Column: TdxTreeListColumn; Editor: TObject) of object");
QW_EVENT(TdxTreeListValidateEvent,
         void(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column, WideString& Text, bool& Accept),
         "procedure(Sender: TObject; Node: TdxTreeListNode; Column: TdxTreeListColumn; var Text: WideString; "
         "var Accept: Boolean) of object");

/// One column: its header, width and alignment, the editor its cells open with, and its sort
/// order. A column shows the node text of its Index (the place it was made at); moving it
/// changes only where it is shown (VisibleIndex).
class TdxTreeListColumn : public TObject {
  QW_CLASS(TdxTreeListColumn, TObject)
public:
  explicit TdxTreeListColumn(TdxTreeList* AOwner);
  ~TdxTreeListColumn() override;

  TdxTreeList* TreeList() const { return FOwner; }
  /// The place among the columns, and so the node text the column shows.
  Integer Index() const { return FIndex; }
  /// The place among the shown columns; -1 while hidden.
  Integer VisibleIndex() const;
  void SetVisibleIndex(Integer Value);
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  /// The width asked for; with aoAutoWidth the grid shares its width out in these proportions.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  /// The width the column is shown with.
  Integer DisplayWidth() const;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// Whether the user may size the column (with aoColumnSizing).
  bool Sizing() const { return FSizing; }
  void SetSizing(bool Value) { FSizing = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TdxSortOrder Sorted() const { return FSorted; }
  /// Sorts the grid by this column (only this one) in that order; soNone stops sorting.
  void SetSorted(TdxSortOrder Value);
  TdxEditKind EditKind() const { return FEditKind; }
  void SetEditKind(TdxEditKind Value) { FEditKind = Value; }
  /// The choices of a drop-down or pick column.
  TStrings* Items() const { return FItems.get(); }
  bool ItemsSorted() const { return FItemsSorted; }
  void SetItemsSorted(bool Value) { FItemsSorted = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  /// What the text editor of the column is set to.
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value) { FOEMConvert = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }

private:
  friend class TdxTreeList;
  TdxTreeList* FOwner;
  Integer FIndex = 0;
  AnsiString FCaption;
  Integer FWidth = 100, FMinWidth = 16;
  Integer FDisplayWidth = 100;
  TAlignment FAlignment = taLeftJustify;
  bool FVisible = true, FSizing = true, FReadOnly = false;
  TdxSortOrder FSorted = soNone;
  TdxEditKind FEditKind = ekText;
  std::unique_ptr<TStrings> FItems;
  bool FItemsSorted = false, FCaseSensitive = false, FOEMConvert = false;
  TEditCharCase FCharCase = ecNormal;
  Integer FMaxLength = 0, FTag = 0;
};

/// A row: one text per column, images, children, and the expanded, selected and group flags.
/// The grid makes nodes (CreateNode, so a descendant may carry more) and frees them.
class TdxTreeListNode : public TObject {
  QW_CLASS(TdxTreeListNode, TObject)
public:
  explicit TdxTreeListNode(TdxTreeList* AOwner);
  ~TdxTreeListNode() override;

  TdxTreeList* Owner() const { return FOwner; }
  TdxTreeListNode* Parent() const { return FParent; }
  Integer Count() const { return Integer(FChildren.size()); }
  bool HasChildren() const { return !FChildren.empty(); }
  TdxTreeListNode* Items(Integer Index) const { return FChildren[size_t(Index)]; }
  TdxTreeListNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TdxTreeListNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  /// A new last child.
  TdxTreeListNode* AddChild();
  /// A new child at Index among the children.
  TdxTreeListNode* InsertChild(Integer Index);
  void DeleteChildren();
  /// The place among its siblings.
  Integer Index() const { return FIndex; }
  /// 0 for a root node.
  Integer Level() const;
  TdxTreeListNode* GetNextSibling() const;
  TdxTreeListNode* GetPrevSibling() const;
  /// The next node in tree order (children first), nil after the last.
  TdxTreeListNode* GetNext() const;
  /// The place among all nodes in tree order.
  Integer AbsoluteIndex() const;
  /// The row the node is shown in; -1 while a collapsed parent hides it.
  Integer VisibleIndex() const;
  bool IsVisible() const { return VisibleIndex() >= 0; }

  /// The text of the column with that Index; empty past the texts set.
  const AnsiString& Strings(Integer Column) const;
  void SetStrings(Integer Column, const AnsiString& Value);
  /// All texts at once, in column order.
  void SetTexts(std::vector<AnsiString> Values);
  Integer ValueCount() const { return Integer(FTexts.size()); }

  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(Integer Value);
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);
  /// A group row shows its first text across the row.
  bool IsGroup() const { return FGroup; }
  void SetGroup(bool Value);
  /// Whatever the owner keeps with the row (not freed by the grid).
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  /// Expands the parents and scrolls the row into view.
  void MakeVisible();
  /// Frees the node and its children.
  void Delete();

private:
  friend class TdxTreeList;
  TdxTreeList* FOwner;
  TdxTreeListNode* FParent = nullptr;
  std::vector<TdxTreeListNode*> FChildren;
  std::vector<AnsiString> FTexts;
  void* FData = nullptr;
  Integer FIndex = 0;
  Integer FRow = -1;
  Integer FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
  bool FExpanded = false, FSelected = false, FGroup = false;
};

/// What a point of the grid hits: the part, the node and the column.
struct TdxHitInfo {
  TdxHitTest HitType = htNowhere;
  TdxTreeListNode* Node = nullptr;
  TdxTreeListColumn* Column = nullptr;
  /// Whether the point lies on a cell of a node (its indent, button, images or text).
  bool IsCell() const { return Node && HitType >= htIndent && HitType <= htLabel; }
};

/// What the grid hands a cell editor that draws a cell that is not being edited.
struct TdxViewData {
  TCanvas* Canvas = nullptr;
  TRect Rect;
  WideString Text;
  TAlignment Alignment = taLeftJustify;
  TColor Color = clWindow, TextColor = clWindowText;
};

/// The tree-list grid (see the file comment).
class TdxTreeList : public TCustomControl {
  QW_CLASS(TdxTreeList, TCustomControl)
public:
  explicit TdxTreeList(TComponent* AOwner);
  ~TdxTreeList() override;

  // Columns.
  TdxTreeListColumn* CreateColumn();
  Integer ColumnCount() const { return Integer(FColumns.size()); }
  TdxTreeListColumn* Columns(Integer Index) const { return FColumns[size_t(Index)].get(); }
  Integer VisibleColumnCount() const { return Integer(FVisibleColumns.size()); }
  TdxTreeListColumn* VisibleColumns(Integer Index) const;
  void DestroyColumns();

  // Nodes.
  /// A new last root node, or a child of Parent.
  TdxTreeListNode* Add(TdxTreeListNode* Parent = nullptr);
  Integer Count() const { return Integer(FRoots.size()); }
  TdxTreeListNode* Items(Integer Index) const { return FRoots[size_t(Index)]; }
  /// Every node, in tree order.
  Integer AbsoluteCount();
  TdxTreeListNode* AbsoluteItems(Integer Index);
  /// The rows shown (the nodes whose parents are all expanded), in order.
  Integer RowCount();
  TdxTreeListNode* Rows(Integer Index);
  /// Frees every node.
  void ClearNodes();
  void FullExpand();
  void FullCollapse();

  // Focus and selection.
  TdxTreeListNode* FocusedNode() const { return FFocused; }
  void SetFocusedNode(TdxTreeListNode* Value);
  /// The focused column's place among the shown columns; -1 when none.
  Integer FocusedColumn() const { return FFocusedColumn; }
  void SetFocusedColumn(Integer Value);
  TdxTreeListColumn* FocusedColumnObject() const;
  Integer SelectionCount() const { return FSelectionCount; }
  /// The selected nodes, in tree order.
  std::vector<TdxTreeListNode*> Selections();
  void ClearSelection();
  virtual void SelectAll();
  /// Drops the selection to the focused node alone.
  virtual void ResetSelection();
  /// Many selection changes as one: the grid repaints and tells OnSelectionChanged once.
  void BeginSelection();
  void EndSelection();

  // Updates and sorting.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  /// Sorts every level by the sorted column (OnCompare may decide instead); nothing without one.
  void Sort();
  /// The column sorted by, or nil.
  TdxTreeListColumn* SortedColumn() const;

  // Geometry.
  Integer RowHeight();
  Integer HeaderHeight();
  /// The client area below the header.
  TRect CellArea();
  Integer TopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  Integer LeftCoord() const { return FLeftCoord; }
  void SetLeftCoord(Integer Value);
  /// The rows that fit the cell area entirely (at least 1).
  Integer VisibleRowCount();
  /// A shown cell's rectangle in client coordinates (empty when the row is scrolled away); a nil
  /// column gives the whole row.
  TRect CellRect(TdxTreeListNode* Node, TdxTreeListColumn* Column);
  /// The left edge of a shown column in client coordinates.
  Integer ColumnLeft(Integer VisibleIndex);
  TdxHitInfo GetHitInfo(TPoint P);
  TdxTreeListNode* GetNodeAt(Integer X, Integer Y);
  void MakeNodeVisible(TdxTreeListNode* Node);
  void MakeColumnVisible(Integer VisibleIndex);

  // Editing.
  bool Editing() const { return FEditor != nullptr; }
  TdxInplaceEdit* InplaceEditor() const { return FEditor; }
  /// Opens the focused cell's editor; false when it may not be edited.
  bool ShowEditor();
  /// Closes the editor, keeping its text when it changed.
  void PostEditor();
  void CancelEditor();
  /// The editor kind of a cell (its column's, then OnGetEditKind).
  TdxEditKind GetEditKind(TdxTreeListNode* Node, TdxTreeListColumn* Column);
  /// Whether the cell may be edited now.
  bool CanEditCell(TdxTreeListNode* Node, TdxTreeListColumn* Column);

  // Searching.
  /// What incremental search has matched so far.
  const AnsiString& SearchText() const { return FSearchText; }
  /// Finds the next row from the focused one whose text in the focused (else first) column starts
  /// with Text, ignoring case, and focuses it; false when none does.
  bool SearchFor(const AnsiString& Text);

  // Clipboard.
  /// Copies the selected rows as text: tab-separated cells, a line per row. True when the
  /// clipboard holds text.
  virtual bool CopySelectionToClipboard(bool Flag);

  // Properties.
  TdxTreeListOptions Options() const { return FOptions; }
  void SetOptions(TdxTreeListOptions Value);
  TdxLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TdxLookAndFeel Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowHeader() const { return FShowHeader; }
  void SetShowHeader(bool Value);
  TColor GridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor Value);
  TColor TreeLineColor() const { return FTreeLineColor; }
  void SetTreeLineColor(TColor Value);
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value);
  TColor HighlightTextColor() const { return FHighlightTextColor; }
  void SetHighlightTextColor(TColor Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  /// Cells are edited with the editors the Unicode hook makes (see TGridEditorHooks).
  bool EnableUnicodeSupport() const { return FUnicode; }
  void SetEnableUnicodeSupport(bool Value) { FUnicode = Value; }
  bool DrawTransparent() const { return FDrawTransparent; }
  void SetDrawTransparent(bool Value);
  /// A double click toggles the expansion of a node with children.
  bool DblClickExpand() const { return FDblClickExpand; }
  void SetDblClickExpand(bool Value) { FDblClickExpand = Value; }

  TdxTreeListNodeEvent OnChange;            // a node's texts changed
  TdxTreeListChangeNodeEvent OnChangeNode;  // the focused node moved
  TdxTreeListColumnEvent OnChangeColumn;    // the focused column moved
  TNotifyEvent OnSelectionChanged;
  TdxTreeListAllowEvent OnExpanding, OnCollapsing;
  TdxTreeListNodeEvent OnExpanded, OnCollapsed;
  TdxTreeListNodeEvent OnDeletion;
  TdxTreeListCompareEvent OnCompare;
  TdxTreeListColumnEvent OnColumnClick;
  TdxTreeListColumnEvent OnColumnSized, OnColumnMoved;
  TdxTreeListAllowEvent OnEditing;
  TdxTreeListNodeEvent OnEdited;
  /// The text in the open editor changed.
  TNotifyEvent OnEditChange;
  TdxTreeListValidateEvent OnEditValidate;
  TdxTreeListEditKindEvent OnGetEditKind;
  TdxTreeListInitEditEvent OnInitEdit;
  TdxTreeListNodeEvent OnEditButtonClick;
  TdxTreeListCellStyleEvent OnGetCellStyle;
  TdxTreeListDrawCellEvent OnCustomDrawCell;

  // What descendants refine.
  /// A new node; descendants answer one of their own class.
  virtual TdxTreeListNode* CreateNode();
  /// The look the grid paints in: 0 classic, 1 the library's own, 2 visual styles.
  virtual Integer GetDrawMode() { return 0; }
  virtual void DoEditing(TdxTreeListNode* Node, bool& Allow);
  virtual void DoEdited(TdxTreeListNode* Node);
  virtual void FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node);
  virtual void FocusedColumnChanged(TdxTreeListNode* Node, Integer Column);
  virtual void NodeDeleted(TdxTreeListNode* Node);
  /// The colours of a cell: the grid fills Color and AFont with its own first (selection, node
  /// style), then asks this, which by default asks OnGetCellStyle.
  virtual void GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                             bool Selected);
  /// Keys that start no editor even with aoImmediateEditor (Shift, Ctrl and Alt alone).
  virtual bool IgnoreKeyForEditing(Word Key, TShiftState Shift);
  /// Copying the selection: the column a copied cell comes from, and how many cells a row has.
  virtual Integer MapSelectionColumn(Integer CopyIndex) { return CopyIndex; }
  virtual Integer GetRowSelectedColumnCount() { return VisibleColumnCount(); }
  /// Draws the frame of a single border in the window DC.
  virtual void DrawBorder(HDC DC, const TRect& R);
  /// Draws one header section (Column nil: the space right of the last).
  virtual void DrawHeaderSection(TCanvas* ACanvas, const TRect& R, TdxTreeListColumn* Column, bool Pressed);
  /// Draws a header section's caption and sort mark over its face.
  void DrawHeaderCaption(TCanvas* ACanvas, const TRect& R, TdxTreeListColumn* Column, bool Pressed, TColor TextColor,
                         TColor MarkColor);
  /// Draws the expand button of a node centred in R.
  virtual void DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool Expanded);
  /// The editor for a kind: the Unicode hook's with EnableUnicodeSupport, else the grid's own.
  virtual TdxInplaceEdit* CreateEditor(TdxEditKind Kind);

  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

  /// The editor's text changed (the editor calls it).
  void EditorChanged();
  /// The editor's button was clicked (button editors call it).
  void EditorButtonClick();

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// The shown columns changed: their order, widths and the horizontal range.
  void ColumnsChanged();
  /// Nodes were added, removed, expanded or collapsed: the rows are counted again when next
  /// needed.
  void RowsChanged();
  void UpdateScrollBars();
  void PaintHeader(TCanvas* C);
  void PaintRow(TCanvas* C, TdxTreeListNode* N, Integer Y, const TRect& Area);
  /// A node's text changed (sorting follows with aoAutoSortRefresh).
  void NodeTextChanged(TdxTreeListNode* Node);
  /// Pending mouse work: a press that opens the editor on release, unless it became a drag.
  bool FClickPending = false;
  /// When and where (screen) the press was whose release opened the editor; time 0: the editor
  /// was not opened by a click. A second press soon after on the editor is a double click.
  DWORD FEditorPressTime = 0, FPressTime = 0;
  TPoint FEditorPressPos, FPressPos;
  bool IsSecondPressOnEditor() const;

  void WMGetDlgCode(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  /// Frees an editor that was closed (posted, as it may close from inside its window procedure).
  void WMFreeEditor(TMessage& Message);
  static constexpr UINT WM_DXFREEEDITOR = WM_USER + 0x100;

private:
  friend class TdxTreeListNode;
  friend class TdxTreeListColumn;
  void EnsureRows();
  void CollectRows(const std::vector<TdxTreeListNode*>& Level);
  void EnsureAbsolute();
  void CollectAll(const std::vector<TdxTreeListNode*>& Level);
  void DetachNode(TdxTreeListNode* Node);
  void FreeNode(TdxTreeListNode* Node);
  void SortLevel(std::vector<TdxTreeListNode*>& Level, TdxTreeListColumn* Column, bool Descending);
  Integer CompareNodes(TdxTreeListNode* A, TdxTreeListNode* B, TdxTreeListColumn* Column);
  void SetNodeSelected(TdxTreeListNode* Node, bool Value);
  void SelectionChanged();
  void SelectRange(TdxTreeListNode* From, TdxTreeListNode* To);
  void MoveFocus(TdxTreeListNode* Node, TShiftState Shift);
  bool SetExpandedOf(TdxTreeListNode* Node, bool Value);
  Integer NodeIndent(TdxTreeListNode* Node);
  void PlaceEditor();
  void CloseEditor(bool Post);
  void EditorWindowProc(TMessage& Message);
  void EndColumnDrag(TPoint P);
  Integer ColumnAtX(Integer X);
  void HandleSearchKey(WideChar Key);
  /// The grid or its open editor has the focus.
  bool HasFocusInside();

  std::vector<std::unique_ptr<TdxTreeListColumn>> FColumns;
  std::vector<TdxTreeListColumn*> FVisibleColumns;  // in display order
  std::vector<TdxTreeListNode*> FRoots;
  std::vector<TdxTreeListNode*> FRows;  // the shown rows, built on demand
  std::vector<TdxTreeListNode*> FAll;   // every node in tree order, built on demand
  bool FRowsValid = true, FAllValid = true;
  TdxTreeListNode* FFocused = nullptr;
  TdxTreeListNode* FAnchor = nullptr;  // where a Shift range starts
  Integer FFocusedColumn = -1;
  Integer FSelectionCount = 0;
  Integer FSelectionLock = 0;
  bool FSelectionDirty = false;
  Integer FUpdateCount = 0;
  bool FSortPending = false;
  Integer FTopIndex = 0, FLeftCoord = 0;
  Integer FRowHeight = 0;
  TdxTreeListOptions FOptions;
  TdxLookAndFeel FLookAndFeel = lfStandard;
  TBorderStyle FBorderStyle = bsSingle;
  bool FShowGrid = false, FShowLines = true, FShowRoot = true, FShowButtons = true, FShowHeader = true;
  bool FHideSelection = false, FUnicode = false, FDrawTransparent = false, FDblClickExpand = true;
  TColor FGridLineColor = clBtnFace, FTreeLineColor = clGrayText;
  TColor FHighlightColor = clHighlight, FHighlightTextColor = clHighlightText;
  Integer FIndent = 16;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  // Editing.
  TdxInplaceEdit* FEditor = nullptr;
  TdxTreeListNode* FEditNode = nullptr;
  TdxTreeListColumn* FEditColumn = nullptr;
  TWndMethod FEditorWindowProc;
  std::vector<TWinControl*> FClosedEditors;  // hidden, freed from the queue
  /// Calls out of an editor (its button's click) under way: a modal dialog they show turns the
  /// queue, and the editor they came from must outlive them.
  Integer FEditorCalls = 0;
  bool FClosingEditor = false, FLoadingEditor = false, FValidatingEditor = false;
  // Header dragging: the column being sized or moved, and where the drag began.
  TdxTreeListColumn* FSizingColumn = nullptr;
  TdxTreeListColumn* FPressedColumn = nullptr;
  bool FMovingColumn = false;
  Integer FDragStartX = 0, FDragStartWidth = 0;
  // Incremental search.
  AnsiString FSearchText;
  Int64 FSearchTime = 0;
};

/// What the Unicode editors plug into the grid: with a tree list's EnableUnicodeSupport on, its
/// cells are edited by what CreateEditor makes (a higher library installs it, see base/Hooks.h).
struct TGridEditorHooks {
  TdxInplaceEdit* (*CreateEditor)(TdxTreeList* Owner, TdxEditKind Kind) = nullptr;
};
const TGridEditorHooks& GridEditorHooks();

}  // namespace qw
