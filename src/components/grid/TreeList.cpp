// The tree-list grid's model: columns, nodes, the rows shown, focus and selection, sorting,
// updates, incremental search, the clipboard copy and the editing protocol. Painting, geometry
// and input are in TreeListView.cpp.
#include "components/grid/TreeList.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Hooks.h"
#include "base/ListsSort.h"
#include "base/Persistent.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/grid/InplaceEdit.h"
#include "platform/Window.h"
#include "ui/ImgList.h"

namespace qw {

// Keeps a tree of nodes and derives two flat lists from it, the shown rows (FRows) and all nodes
// (FAll). A change of the tree marks the lists stale, and EnsureRows and EnsureAbsolute collect
// them again depth first when they are next needed. Updates and selection changes run inside
// counted scopes, so that a batch ends in one recount or one event. An edit goes from ShowEditor
// through PostEditor or CancelEditor to CloseEditor, and the editor's text reaches the node in
// DoEdited, while the editor is still open.
QW_CLASS_IMPL(TdxTreeListColumn, "TreeList")
QW_CLASS_IMPL(TdxTreeListNode, "TreeList")

const TGridEditorHooks& GridEditorHooks() { return InstalledHooks<TGridEditorHooks>; }

namespace {
// Strings returns a reference, so a cell without a text needs an object that outlives the call.
const AnsiString cEmpty;
// Incremental search forgets what was typed after this pause.
constexpr DWORD cSearchPause = 1000;
}  // namespace

// ---- Columns

TdxTreeListColumn::TdxTreeListColumn(TdxTreeList* AOwner) : FOwner(AOwner), FItems(new TStringList) {}

TdxTreeListColumn::~TdxTreeListColumn() = default;

Integer TdxTreeListColumn::VisibleIndex() const {
  const auto& V = FOwner->FVisibleColumns;
  auto It = std::find(V.begin(), V.end(), this);
  return It == V.end() ? -1 : Integer(It - V.begin());
}

// Value is the place the column has after the move. With A, B, C shown, moving A to 2 first leaves
// B, C and then inserts at 2, giving B, C, A. A hidden column is not in the list and stays as it
// is.
void TdxTreeListColumn::SetVisibleIndex(Integer Value) {
  auto& V = FOwner->FVisibleColumns;
  auto It = std::find(V.begin(), V.end(), this);
  if (It == V.end()) return;
  Value = std::clamp(Value, 0, Integer(V.size()) - 1);
  if (Value == Integer(It - V.begin())) return;
  V.erase(It);
  V.insert(V.begin() + Value, this);
  FOwner->ColumnsChanged();
}

void TdxTreeListColumn::SetCaption(const AnsiString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  FOwner->Invalidate();
}

void TdxTreeListColumn::SetWidth(Integer Value) {
  Value = std::max(Value, FMinWidth);
  if (FWidth == Value) return;
  FWidth = Value;
  FOwner->ColumnsChanged();
}

// A width below the new minimum is raised through SetWidth, which also lays out the columns again;
// otherwise the layout does not change.
void TdxTreeListColumn::SetMinWidth(Integer Value) {
  FMinWidth = std::max(0, Value);
  if (FWidth < FMinWidth) SetWidth(FMinWidth);
}

Integer TdxTreeListColumn::DisplayWidth() const { return FVisible ? FDisplayWidth : 0; }

void TdxTreeListColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  FOwner->Invalidate();
}

void TdxTreeListColumn::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  auto& V = FOwner->FVisibleColumns;
  if (!Value) {
    V.erase(std::remove(V.begin(), V.end(), this), V.end());
  } else {
    // Back at its place among the shown columns made before and after it.
    auto It = std::find_if(V.begin(), V.end(), [&](TdxTreeListColumn* C) { return C->FIndex > FIndex; });
    // When no shown column has a higher FIndex, the search ends at V.end() and the column is
    // appended.
    V.insert(It, this);
  }
  // The focused column is an index into the shown columns, so it must stay below their count; it
  // becomes -1 when none is left.
  if (FOwner->FFocusedColumn >= Integer(V.size())) FOwner->FFocusedColumn = Integer(V.size()) - 1;
  FOwner->ColumnsChanged();
}

void TdxTreeListColumn::SetSorted(TdxSortOrder Value) {
  if (FSorted == Value) return;
  // The other columns are cleared first because SortedColumn takes the first column that has an
  // order, so two sorted columns would hide one of them.
  for (auto& C : FOwner->FColumns) C->FSorted = soNone;
  FSorted = Value;
  FOwner->Sort();
  FOwner->Invalidate();
}

// ---- Nodes

TdxTreeListNode::TdxTreeListNode(TdxTreeList* AOwner) : FOwner(AOwner) {}

// Frees the branch without NodeDeleted or any change to the grid's lists. FreeNode empties
// FChildren before it deletes a node, so there this loop finds nothing.
TdxTreeListNode::~TdxTreeListNode() {
  for (TdxTreeListNode* C : FChildren) delete C;
}

TdxTreeListNode* TdxTreeListNode::AddChild() { return InsertChild(Count()); }

// Index is clamped to 0..Count(), so a value past the end appends. The nodes from the new one on
// are renumbered, since the sibling lookups and DetachNode rely on FIndex being the position in
// the level.
TdxTreeListNode* TdxTreeListNode::InsertChild(Integer Index) {
  TdxTreeListNode* N = FOwner->CreateNode();
  N->FParent = this;
  Index = std::clamp(Index, 0, Count());
  FChildren.insert(FChildren.begin() + Index, N);
  for (size_t I = size_t(Index); I < FChildren.size(); ++I) FChildren[I]->FIndex = Integer(I);
  // Under a collapsed node the new child is not shown, so the rows stay valid and only the list of
  // all nodes is stale.
  if (FExpanded || !FParent) FOwner->RowsChanged();
  else FOwner->FAllValid = false;
  if (FChildren.size() == 1) FOwner->Invalidate();  // the button appears
  return N;
}

// Deletes from the back, so no remaining sibling has to be renumbered.
void TdxTreeListNode::DeleteChildren() {
  TUpdateScope<TdxTreeList> Scope(*FOwner);
  while (!FChildren.empty()) FChildren.back()->Delete();
}

Integer TdxTreeListNode::Level() const {
  Integer L = 0;
  for (TdxTreeListNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

TdxTreeListNode* TdxTreeListNode::GetNextSibling() const {
  const auto& Level = FParent ? FParent->FChildren : FOwner->FRoots;
  return size_t(FIndex + 1) < Level.size() ? Level[size_t(FIndex + 1)] : nullptr;
}

TdxTreeListNode* TdxTreeListNode::GetPrevSibling() const {
  const auto& Level = FParent ? FParent->FChildren : FOwner->FRoots;
  return FIndex > 0 ? Level[size_t(FIndex - 1)] : nullptr;
}

// The next node in depth-first order whether or not it is shown: the first child, or else the next
// sibling of the nearest ancestor-or-self that has one; null after the last node.
TdxTreeListNode* TdxTreeListNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TdxTreeListNode* N = this; N; N = N->FParent)
    if (TdxTreeListNode* S = N->GetNextSibling()) return S;
  return nullptr;
}

// Searches the list of all nodes from the start, so its cost grows with the size of the tree.
Integer TdxTreeListNode::AbsoluteIndex() const {
  FOwner->EnsureAbsolute();
  const auto& All = FOwner->FAll;
  return Integer(std::find(All.begin(), All.end(), this) - All.begin());
}

// The rows are brought up to date first, as FRow is only right then; it is -1 for a node inside a
// collapsed branch.
Integer TdxTreeListNode::VisibleIndex() const {
  FOwner->EnsureRows();
  return FRow;
}

const AnsiString& TdxTreeListNode::Strings(Integer Column) const {
  return Column >= 0 && size_t(Column) < FTexts.size() ? FTexts[size_t(Column)] : cEmpty;
}

// FTexts grows only when a text is stored: setting column 4 of a node with two texts makes it five
// long. An empty text beyond the end is no change, since Strings already answers empty there.
void TdxTreeListNode::SetStrings(Integer Column, const AnsiString& Value) {
  if (Column < 0) return;
  if (size_t(Column) >= FTexts.size()) {
    if (Value.empty()) return;
    FTexts.resize(size_t(Column) + 1);
  }
  if (FTexts[size_t(Column)] == Value) return;
  FTexts[size_t(Column)] = Value;
  FOwner->NodeTextChanged(this);
}

void TdxTreeListNode::SetTexts(std::vector<AnsiString> Values) {
  FTexts = std::move(Values);
  FOwner->NodeTextChanged(this);
}

void TdxTreeListNode::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  FOwner->Invalidate();
}

void TdxTreeListNode::SetSelectedIndex(Integer Value) {
  if (FSelectedIndex == Value) return;
  FSelectedIndex = Value;
  FOwner->Invalidate();
}

void TdxTreeListNode::SetStateIndex(Integer Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  FOwner->Invalidate();
}

void TdxTreeListNode::SetExpanded(bool Value) { FOwner->SetExpandedOf(this, Value); }

// The node opens before its children. A refusal by OnExpanding keeps this node closed but does not
// stop the recursion.
void TdxTreeListNode::Expand(bool Recurse) {
  TUpdateScope<TdxTreeList> Scope(*FOwner);
  SetExpanded(true);
  if (Recurse)
    for (TdxTreeListNode* C : FChildren) C->Expand(true);
}

// Children close before their parent, so a focus deep in the branch climbs one level at a time as
// each SetExpanded takes effect.
void TdxTreeListNode::Collapse(bool Recurse) {
  TUpdateScope<TdxTreeList> Scope(*FOwner);
  if (Recurse)
    for (TdxTreeListNode* C : FChildren) C->Collapse(true);
  SetExpanded(false);
}

void TdxTreeListNode::SetSelected(bool Value) {
  FOwner->SetNodeSelected(this, Value);
  FOwner->SelectionChanged();
}

bool TdxTreeListNode::Focused() const { return FOwner->FFocused == this; }

// Clearing the focus acts only when this node holds it, so another node's focus is left alone.
void TdxTreeListNode::SetFocused(bool Value) {
  if (Value) FOwner->SetFocusedNode(this);
  else if (Focused()) FOwner->SetFocusedNode(nullptr);
}

void TdxTreeListNode::SetGroup(bool Value) {
  if (FGroup == Value) return;
  FGroup = Value;
  FOwner->Invalidate();
}

// The ancestors are opened in one update scope that ends before the scroll, so MakeNodeVisible
// works on rows that already include the node.
void TdxTreeListNode::MakeVisible() {
  {
    TUpdateScope<TdxTreeList> Scope(*FOwner);
    for (TdxTreeListNode* P = FParent; P; P = P->FParent) P->SetExpanded(true);
  }
  FOwner->MakeNodeVisible(this);
}

void TdxTreeListNode::Delete() {
  // Kept in a local because this object is freed before the last use of the grid.
  TdxTreeList* Grid = FOwner;
  // A focus on the node or inside it moves to a neighbour that stays, as after a delete by hand.
  TdxTreeListNode* Next = nullptr;
  // Climbs from the focused node to the root and picks a neighbour only if this node is on the
  // way. That must happen before DetachNode, since the sibling lookups need the node in its level.
  for (TdxTreeListNode* F = Grid->FFocused; F && !Next; F = F->FParent)
    if (F == this) {
      Next = GetNextSibling();
      if (!Next) Next = GetPrevSibling();
      if (!Next) Next = FParent;
    }
  // Taken out of its level first, so that a recount while the branch is being freed cannot reach
  // it.
  Grid->DetachNode(this);
  Grid->FreeNode(this);
  if (Next) Grid->SetFocusedNode(Next);
}

// ---- The grid: columns and nodes

TdxTreeList::TdxTreeList(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csDoubleClicks);
  FOptions = {aoColumnSizing, aoEditing, aoAutoSearch};
  FColor = clWindow;
  FParentColor = false;
  SetTabStop(true);
  SetBounds(0, 0, 250, 150);
}

TdxTreeList::~TdxTreeList() {
  // The editors are owned components and go with the grid's components; the nodes go first, so
  // a descendant's NodeDeleted never runs on a half-destroyed grid.
  if (FEditor) FEditor->Control()->SetWindowProc(FEditorWindowProc);
  FEditor = nullptr;
  for (TdxTreeListNode* N : FRoots) delete N;
  FRoots.clear();
}

// FIndex is the creation order and also the index of the column's text in each node, so moving or
// hiding a column does not touch the texts. The first column made takes the column focus.
TdxTreeListColumn* TdxTreeList::CreateColumn() {
  auto* C = new TdxTreeListColumn(this);
  C->FIndex = ColumnCount();
  FColumns.emplace_back(C);
  FVisibleColumns.push_back(C);
  if (FFocusedColumn < 0) FFocusedColumn = 0;
  ColumnsChanged();
  return C;
}

TdxTreeListColumn* TdxTreeList::VisibleColumns(Integer Index) const {
  return Index >= 0 && size_t(Index) < FVisibleColumns.size() ? FVisibleColumns[size_t(Index)] : nullptr;
}

// The editor goes first because FEditColumn points at a column, and FVisibleColumns before
// FColumns because it holds plain pointers to the columns FColumns owns.
void TdxTreeList::DestroyColumns() {
  CancelEditor();
  FVisibleColumns.clear();
  FColumns.clear();
  FFocusedColumn = -1;
  ColumnsChanged();
}

TdxTreeListNode* TdxTreeList::CreateNode() { return new TdxTreeListNode(this); }

// Appending to valid rows avoids a full recount per node. GetNext on the last row climbs to the
// new root, except when that row is a collapsed node with children: it then returns the first
// hidden child, and RowsChanged is used.
TdxTreeListNode* TdxTreeList::Add(TdxTreeListNode* Parent) {
  if (Parent) return Parent->AddChild();
  TdxTreeListNode* N = CreateNode();
  N->FIndex = Count();
  FRoots.push_back(N);
  // A new last root row extends the rows in place; anything else counts them again.
  if (FRowsValid && (FRoots.size() == 1 || FRows.empty() || FRows.back()->GetNext() == N)) {
    N->FRow = Integer(FRows.size());
    FRows.push_back(N);
    if (FAllValid) FAll.push_back(N);
    if (FSortPending || (SortedColumn() && FOptions.Contains(aoAutoSortRefresh))) FSortPending = true;
    if (!Updating()) {
      UpdateScrollBars();
      Invalidate();
    }
  } else {
    RowsChanged();
  }
  return N;
}

Integer TdxTreeList::AbsoluteCount() {
  EnsureAbsolute();
  return Integer(FAll.size());
}

TdxTreeListNode* TdxTreeList::AbsoluteItems(Integer Index) {
  EnsureAbsolute();
  return Index >= 0 && size_t(Index) < FAll.size() ? FAll[size_t(Index)] : nullptr;
}

Integer TdxTreeList::RowCount() {
  EnsureRows();
  return Integer(FRows.size());
}

TdxTreeListNode* TdxTreeList::Rows(Integer Index) {
  EnsureRows();
  return Index >= 0 && size_t(Index) < FRows.size() ? FRows[size_t(Index)] : nullptr;
}

// Empties the grid in one update, freeing each branch through FreeNode so that OnDeletion is told
// of every node, and reports the lost selection once at the end.
void TdxTreeList::ClearNodes() {
  CancelEditor();
  TUpdateScope<TdxTreeList> Scope(*this);
  std::vector<TdxTreeListNode*> Roots;
  // The roots leave the grid before they are freed, so a recount made from OnDeletion finds an
  // empty tree instead of nodes about to go.
  Roots.swap(FRoots);
  FFocused = FAnchor = nullptr;
  // Told last first, as deleting them one by one would; each selected node counts itself out.
  for (auto It = Roots.rbegin(); It != Roots.rend(); ++It) FreeNode(*It);
  FTopIndex = 0;
  RowsChanged();
  SelectionChanged();
}

void TdxTreeList::FullExpand() {
  TUpdateScope<TdxTreeList> Scope(*this);
  // Walks a copy of the roots, because the expand handlers may add roots and so move the storage
  // of FRoots.
  for (TdxTreeListNode* N : std::vector<TdxTreeListNode*>(FRoots)) N->Expand(true);
}

void TdxTreeList::FullCollapse() {
  TUpdateScope<TdxTreeList> Scope(*this);
  for (TdxTreeListNode* N : std::vector<TdxTreeListNode*>(FRoots)) N->Collapse(true);
}

// Marks both lists stale even during an update, where EndUpdate does the rest. A pending sort
// stays pending until Sort runs, even if automatic sorting is switched off in between.
void TdxTreeList::RowsChanged() {
  FRowsValid = false;
  FAllValid = false;
  if (FSortPending || (SortedColumn() && FOptions.Contains(aoAutoSortRefresh))) FSortPending = true;
  if (Updating()) return;
  if (FSortPending) Sort();
  UpdateScrollBars();
  Invalidate();
}

// Rebuilds the shown rows if they are stale. The nodes of the old rows get FRow -1 first, so that
// those no longer shown do not keep an old number; entries FreeNode has set to null are skipped.
void TdxTreeList::EnsureRows() {
  if (FRowsValid) return;
  FRowsValid = true;
  for (TdxTreeListNode* N : FRows)
    if (N) N->FRow = -1;
  FRows.clear();
  CollectRows(FRoots);
  // With 10 rows left a top index of 12 becomes 9; without rows it becomes 0.
  FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Integer(FRows.size()) - 1));
}

// Adds a node and then, if it is expanded, its branch, so FRow is always the node's place in
// FRows.
void TdxTreeList::CollectRows(const std::vector<TdxTreeListNode*>& Level) {
  for (TdxTreeListNode* N : Level) {
    N->FRow = Integer(FRows.size());
    FRows.push_back(N);
    if (N->FExpanded && !N->FChildren.empty()) CollectRows(N->FChildren);
  }
}

void TdxTreeList::EnsureAbsolute() {
  if (FAllValid) return;
  FAllValid = true;
  FAll.clear();
  CollectAll(FRoots);
}

void TdxTreeList::CollectAll(const std::vector<TdxTreeListNode*>& Level) {
  for (TdxTreeListNode* N : Level) {
    FAll.push_back(N);
    if (!N->FChildren.empty()) CollectAll(N->FChildren);
  }
}

// The node keeps its FIndex and FParent. Those after it have moved down by one, so renumbering
// starts at the place it left.
void TdxTreeList::DetachNode(TdxTreeListNode* Node) {
  auto& Level = Node->FParent ? Node->FParent->FChildren : FRoots;
  Level.erase(Level.begin() + Node->FIndex);
  for (size_t I = size_t(Node->FIndex); I < Level.size(); ++I) Level[I]->FIndex = Integer(I);
}

// Frees a branch that is already out of its level. What the grid still holds of a node (editor,
// selection count, focus, anchor, row) is let go before the delete, and NodeDeleted runs while the
// node is whole.
void TdxTreeList::FreeNode(TdxTreeListNode* Node) {
  // Children first, last first, so each is told while its parent still stands.
  while (!Node->FChildren.empty()) {
    TdxTreeListNode* C = Node->FChildren.back();
    Node->FChildren.pop_back();
    FreeNode(C);
  }
  if (FEditNode == Node) CancelEditor();
  if (Node->FSelected) {
    // Only counted and marked here; the event waits for the next SelectionChanged call.
    --FSelectionCount;
    FSelectionDirty = true;
  }
  if (FFocused == Node) FFocused = nullptr;
  if (FAnchor == Node) FAnchor = nullptr;
  NodeDeleted(Node);
  // The shown rows are counted again later; until then they must not point at the freed node.
  if (size_t(Node->FRow) < FRows.size() && FRows[size_t(Node->FRow)] == Node) FRows[size_t(Node->FRow)] = nullptr;
  // An FRow of -1 turns into a huge size_t in the test above, so a node that is not shown fails
  // the range check.
  Node->FRow = -1;
  delete Node;
  // Called after each freed node, as FAll may still hold its pointer and must be rebuilt before it
  // is read.
  RowsChanged();
}

void TdxTreeList::NodeDeleted(TdxTreeListNode* Node) { OnDeletion(this, Node); }

// Asks OnExpanding or OnCollapsing first and answers false if the handler refuses; a node already
// in the wanted state answers true without any event.
bool TdxTreeList::SetExpandedOf(TdxTreeListNode* Node, bool Value) {
  if (Node->FExpanded == Value) return true;
  bool Allow = true;
  if (Value) OnExpanding(this, Node, Allow);
  else OnCollapsing(this, Node, Allow);
  if (!Allow) return false;
  Node->FExpanded = Value;
  if (!Value && FFocused) {
    // A focus inside the collapsed branch moves up to the node.
    for (TdxTreeListNode* P = FFocused->FParent; P; P = P->FParent)
      if (P == Node) {
        SetFocusedNode(Node);
        break;
      }
  }
  if (!Node->FChildren.empty()) {
    // Only the rows go stale: FAll holds nodes of collapsed branches too, so expanding does not
    // change it.
    FRowsValid = false;
    if (!Updating()) {
      UpdateScrollBars();
      Invalidate();
    }
  } else {
    Invalidate();
  }
  if (Value) OnExpanded(this, Node);
  else OnCollapsed(this, Node);
  return true;
}

// During an update OnChange is not called and only the need to sort is kept, for EndUpdate to act
// on.
void TdxTreeList::NodeTextChanged(TdxTreeListNode* Node) {
  if (SortedColumn() && FOptions.Contains(aoAutoSortRefresh)) FSortPending = true;
  if (Updating()) return;
  OnChange(this, Node);
  if (FSortPending) Sort();
  // A node above the top row or not shown (FRow -1) needs no repaint. If Sort has run, the rows
  // are stale and it has already asked for one.
  if (Node->FRow >= FTopIndex && FRowsValid) Invalidate();
}

// ---- Updates and sorting

void TdxTreeList::BeginUpdate() { ++FUpdateCount; }

// Only the outermost call does the work, and a call without a BeginUpdate is ignored. The sort
// comes before EnsureRows because it makes the rows stale.
void TdxTreeList::EndUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (FSortPending) Sort();
  EnsureRows();
  UpdateScrollBars();
  Invalidate();
}

TdxTreeListColumn* TdxTreeList::SortedColumn() const {
  for (auto& C : FColumns)
    if (C->FSorted != soNone) return C.get();
  return nullptr;
}

// Without a sorted column this only clears the pending flag, so the nodes keep the order they
// have.
void TdxTreeList::Sort() {
  FSortPending = false;
  TdxTreeListColumn* Column = SortedColumn();
  if (!Column && !OnCompare) return;
  if (!Column) return;
  const bool Descending = Column->FSorted == soDescending;
  {
    // Levels sorted before a compare handler raised keep their new order: the rows follow it.
    TScopeExit Changed([this] {
      FRowsValid = false;
      FAllValid = false;
    });
    SortLevel(FRoots, Column, Descending);
  }
  if (!Updating()) {
    if (FFocused) MakeNodeVisible(FFocused);
    Invalidate();
  }
}

// Sorts one level and then each level below it, so nodes move only among their siblings.
void TdxTreeList::SortLevel(std::vector<TdxTreeListNode*>& Level, TdxTreeListColumn* Column, bool Descending) {
  if (Level.size() > 1) {
    if (OnCompare) {
      // The handler may raise part-way: the level is sorted in a copy that takes its place only
      // once the sort has ended.
      SortWhole(Level, [&](TdxTreeListNode* A, TdxTreeListNode* B) {
        // Descending swaps the test instead of reversing the result, so nodes that compare equal
        // are before each other in neither direction, as a sort requires.
        Integer R = CompareNodes(A, B, Column);
        return Descending ? R > 0 : R < 0;
      });
    } else {
      // The common case compares the column's texts alone: each text is folded once, and the
      // folded keys compare byte by byte in the order AnsiCompareText gives.
      const Integer I = Column->FIndex;
      std::vector<std::pair<AnsiString, TdxTreeListNode*>> Keyed;
      Keyed.reserve(Level.size());
      for (TdxTreeListNode* N : Level) Keyed.emplace_back(AnsiLowerCase(AnsiUpperCase(N->Strings(I))), N);
      // A stable sort keeps nodes with equal keys in their present order in both directions: "b",
      // "A", "a" gives "A", "a", "b" ascending and "b", "A", "a" descending.
      std::stable_sort(Keyed.begin(), Keyed.end(), [&](const auto& A, const auto& B) {
        return Descending ? A.first > B.first : A.first < B.first;
      });
      for (size_t K = 0; K < Level.size(); ++K) Level[K] = Keyed[K].second;
    }
    // Renumbered at once, because the sibling lookups and DetachNode take FIndex as the position
    // in the level.
    for (size_t K = 0; K < Level.size(); ++K) Level[K]->FIndex = Integer(K);
  }
  for (TdxTreeListNode* N : Level)
    if (N->FChildren.size() > 0) SortLevel(N->FChildren, Column, Descending);
}

// The text comparison is the starting value, so a handler that leaves Compare alone gets the text
// order. SortLevel calls this only when OnCompare is set.
Integer TdxTreeList::CompareNodes(TdxTreeListNode* A, TdxTreeListNode* B, TdxTreeListColumn* Column) {
  Integer Compare = AnsiCompareText(A->Strings(Column->FIndex), B->Strings(Column->FIndex));
  OnCompare(this, A, B, Compare);
  return Compare;
}

// ---- Focus and selection

void TdxTreeList::SetFocusedNode(TdxTreeListNode* Value) {
  if (FFocused == Value) return;
  // Posted while FFocused is still the old node, so handlers of the edit see the focus where the
  // edit took place.
  if (Editing()) PostEditor();
  TdxTreeListNode* Old = FFocused;
  FFocused = Value;
  if (!FOptions.Contains(aoMultiSelect)) {
    // Without multiple selection the focused node is the selected one. The lock joins clearing the
    // old node and selecting the new one into a single OnSelectionChanged.
    BeginSelection();
    ClearSelection();
    if (Value) SetNodeSelected(Value, true);
    EndSelection();
    FAnchor = Value;
  }
  if (Value) MakeNodeVisible(Value);
  FocusedNodeChanged(Old, Value);
  Invalidate();
}

void TdxTreeList::FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node) {
  OnChangeNode(this, OldNode, Node);
}

void TdxTreeList::SetFocusedColumn(Integer Value) {
  // The value is an index into the shown columns, with -1 for none: with three shown, 7 becomes 2.
  Value = std::clamp(Value, -1, VisibleColumnCount() - 1);
  if (FFocusedColumn == Value) return;
  if (Editing()) PostEditor();
  FFocusedColumn = Value;
  if (Value >= 0) MakeColumnVisible(Value);
  FocusedColumnChanged(FFocused, Value);
  Invalidate();
}

void TdxTreeList::FocusedColumnChanged(TdxTreeListNode*, Integer Column) {
  OnChangeColumn(this, VisibleColumns(Column));
}

TdxTreeListColumn* TdxTreeList::FocusedColumnObject() const { return VisibleColumns(FFocusedColumn); }

// The selected nodes in tree order, including those inside collapsed branches; the count avoids
// the walk when nothing is selected.
std::vector<TdxTreeListNode*> TdxTreeList::Selections() {
  std::vector<TdxTreeListNode*> Result;
  if (FSelectionCount == 0) return Result;
  Result.reserve(size_t(FSelectionCount));
  EnsureAbsolute();
  for (TdxTreeListNode* N : FAll)
    if (N->FSelected) Result.push_back(N);
  return Result;
}

// Keeps FSelectionCount in step with the flags, which Selections and ClearSelection rely on to
// return early. It raises no event, so the caller has to end with SelectionChanged or
// EndSelection.
void TdxTreeList::SetNodeSelected(TdxTreeListNode* Node, bool Value) {
  if (!Node || Node->FSelected == Value) return;
  Node->FSelected = Value;
  FSelectionCount += Value ? 1 : -1;
  FSelectionDirty = true;
}

void TdxTreeList::SelectionChanged() {
  if (FSelectionLock > 0 || !FSelectionDirty) return;
  // Cleared before the handler runs, so a selection change made in the handler is marked anew and
  // gets its own event.
  FSelectionDirty = false;
  Invalidate();
  OnSelectionChanged(this);
}

void TdxTreeList::BeginSelection() { ++FSelectionLock; }

// Locks nest, and SelectionChanged does nothing until the last one is released.
void TdxTreeList::EndSelection() {
  if (FSelectionLock > 0) --FSelectionLock;
  SelectionChanged();
}

void TdxTreeList::ClearSelection() {
  if (FSelectionCount == 0) return;
  BeginSelection();
  // Goes through all nodes and not the rows, since a selected node may lie in a collapsed branch.
  EnsureAbsolute();
  for (TdxTreeListNode* N : FAll) SetNodeSelected(N, false);
  EndSelection();
}

// Selects the shown rows only; nodes in collapsed branches keep their state.
void TdxTreeList::SelectAll() {
  if (!FOptions.Contains(aoMultiSelect)) return;
  BeginSelection();
  EnsureRows();
  for (TdxTreeListNode* N : FRows) SetNodeSelected(N, true);
  EndSelection();
}

// ClearSelection has its own lock inside this one, so clearing and selecting again raise one event
// at most.
void TdxTreeList::ResetSelection() {
  BeginSelection();
  ClearSelection();
  if (FFocused) SetNodeSelected(FFocused, true);
  FAnchor = FFocused;
  EndSelection();
}

// Selects the rows between the two nodes, both included, and deselects the other rows. From row 5
// to row 2 is swapped to 2..5; a From that is null or not shown leaves just To's row.
void TdxTreeList::SelectRange(TdxTreeListNode* From, TdxTreeListNode* To) {
  EnsureRows();
  Integer A = From ? From->FRow : -1, B = To ? To->FRow : -1;
  if (A < 0) A = B;
  if (A > B) std::swap(A, B);
  BeginSelection();
  for (Integer R = 0; R < Integer(FRows.size()); ++R) SetNodeSelected(FRows[size_t(R)], R >= A && R <= B);
  EndSelection();
}

// With multiple selection, Shift selects from the anchor and leaves the anchor in place, Ctrl
// moves the focus without touching the selection, and a plain move selects the node alone and
// makes it the anchor. Without it, SetFocusedNode sets the selection.
void TdxTreeList::MoveFocus(TdxTreeListNode* Node, TShiftState Shift) {
  if (!Node) return;
  if (FOptions.Contains(aoMultiSelect)) {
    BeginSelection();
    if (Shift.Contains(ssShift)) {
      if (!FAnchor) FAnchor = FFocused ? FFocused : Node;
      SelectRange(FAnchor, Node);
    } else if (!Shift.Contains(ssCtrl)) {
      ClearSelection();
      SetNodeSelected(Node, true);
      FAnchor = Node;
    }
    SetFocusedNode(Node);
    EndSelection();
  } else {
    SetFocusedNode(Node);
  }
}

// ---- Searching

bool TdxTreeList::SearchFor(const AnsiString& Text) {
  EnsureRows();
  if (Text.empty() || FRows.empty()) return false;
  TdxTreeListColumn* Column = FocusedColumnObject();
  if (!Column) Column = VisibleColumns(0);
  if (!Column) return false;
  // The search starts at the focused row itself, so a longer text can stay on the row the shorter
  // one found.
  const Integer Start = FFocused ? std::max(FFocused->FRow, 0) : 0;
  const Integer N = Integer(FRows.size());
  const WideString Wanted = Utf8ToWide(AnsiUpperCase(Text));
  for (Integer K = 0; K < N; ++K) {
    // Wraps round the end: with 5 rows and a start of 3 the order is 3, 4, 0, 1, 2.
    TdxTreeListNode* Node = FRows[size_t((Start + K) % N)];
    const AnsiString& S = Node->Strings(Column->FIndex);
    if (S.size() < Text.size() && Utf8ToWide(S).size() < Wanted.size()) continue;
    // Matches the start of the cell's text, with both sides in upper case.
    if (Utf8ToWide(AnsiUpperCase(S)).compare(0, Wanted.size(), Wanted) == 0) {
      MoveFocus(Node, {});
      return true;
    }
  }
  return false;
}

void TdxTreeList::HandleSearchKey(WideChar Key) {
  const DWORD Now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFB to 5 it is 10.
  if (Now - DWORD(FSearchTime) > cSearchPause) FSearchText.clear();
  FSearchTime = Now;
  // Backspace only shortens the text for the next key; the focus stays where it is.
  if (Key == 8) {
    WideString W = Utf8ToWide(FSearchText);
    // Removed in the wide form, so that a character of several UTF-8 bytes is not cut in the
    // middle.
    if (!W.empty()) W.pop_back();
    FSearchText = WideToUtf8(W);
    return;
  }
  AnsiString Candidate = FSearchText + WideToUtf8(WideString(1, Key));
  // A character that matches nothing is dropped, so the next one still extends the match.
  if (SearchFor(Candidate)) FSearchText = Candidate;
}

// ---- Clipboard

bool TdxTreeList::CopySelectionToClipboard(bool) {
  std::vector<TdxTreeListNode*> Nodes = Selections();
  // Without a selection the focused node is copied.
  if (Nodes.empty() && FFocused) Nodes.push_back(FFocused);
  if (Nodes.empty()) return false;
  AnsiString Text;
  const Integer Cells = GetRowSelectedColumnCount();
  for (TdxTreeListNode* N : Nodes) {
    for (Integer I = 0; I < Cells; ++I) {
      if (TdxTreeListColumn* C = VisibleColumns(MapSelectionColumn(I))) Text += N->Strings(C->FIndex);
      // Tabs go between cells only, and a missing column still leaves its empty place, so the
      // cells of all lines stay aligned.
      if (I + 1 < Cells) Text += '\t';
    }
    Text += "\r\n";
  }
  // The text is complete before the clipboard is opened, so it is held briefly, and if it cannot
  // be opened its contents stay as they were.
  if (!OpenClipboard(HandleAllocated() ? Handle() : 0)) return false;
  EmptyClipboard();
  // The size includes the terminating null that CF_TEXT calls for.
  SetClipboardData(CF_TEXT, Text.c_str(), Text.size() + 1);
  CloseClipboard();
  return true;
}

// ---- Editing

bool TdxTreeList::IgnoreKeyForEditing(Word Key, TShiftState) {
  return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU;
}

TdxEditKind TdxTreeList::GetEditKind(TdxTreeListNode* Node, TdxTreeListColumn* Column) {
  if (!Column) return ekNone;
  // A read-only column starts as ekNone, but OnGetEditKind has the last word and can still give
  // such a cell an editor.
  TdxEditKind Kind = Column->FReadOnly ? ekNone : Column->FEditKind;
  OnGetEditKind(this, Node, Column, Kind);
  return Kind;
}

bool TdxTreeList::CanEditCell(TdxTreeListNode* Node, TdxTreeListColumn* Column) {
  return FOptions.Contains(aoEditing) && Node && Column && !Node->FGroup && Enabled() &&
         GetEditKind(Node, Column) != ekNone;
}

void TdxTreeList::DoEditing(TdxTreeListNode* Node, bool& Allow) { OnEditing(this, Node, Allow); }

// Has to run before CloseEditor, which clears the editor, node and column used here. OnEdited is
// called even when the text did not change.
void TdxTreeList::DoEdited(TdxTreeListNode* Node) {
  // The editor's text goes into the cell when it changed (OnEditValidate has passed it).
  if (FEditor && FEditColumn && Node == FEditNode && FEditor->GetModified())
    Node->SetStrings(FEditColumn->FIndex, WideToUtf8(FEditor->GetEditingText()));
  OnEdited(this, Node);
}

// An installed hook is asked first when FUnicode is set; if it returns null, the grid's own editor
// for the kind is made.
TdxInplaceEdit* TdxTreeList::CreateEditor(TdxEditKind Kind) {
  if (FUnicode && GridEditorHooks().CreateEditor)
    if (TdxInplaceEdit* E = GridEditorHooks().CreateEditor(this, Kind)) return E;
  switch (Kind) {
    case ekDropDown:
    case ekPick: return new TdxInplacePickEdit(this);
    case ekButton: return new TdxInplaceButtonEdit(this);
    default: return new TdxInplaceTextEdit(this);
  }
}

// Answers true when an editor is open at the end, including one that was open already, and false
// if the cell cannot be edited or OnEditing refuses.
bool TdxTreeList::ShowEditor() {
  if (Editing()) return true;
  TdxTreeListNode* Node = FFocused;
  TdxTreeListColumn* Column = FocusedColumnObject();
  if (!CanEditCell(Node, Column)) return false;
  bool Allow = true;
  DoEditing(Node, Allow);
  if (!Allow) return false;
  const TdxEditKind Kind = GetEditKind(Node, Column);
  TdxInplaceEdit* E = CreateEditor(Kind);
  TWinControl* W = E->Control();
  // Stays hidden until it is loaded and placed, so it does not show up empty or in the wrong spot.
  W->SetVisible(false);
  W->SetParent(this);
  E->SetEditGrid(this);
  // Must come before SetPickList, which chooses the combo's style from EditKind.
  E->SetEditKind(Kind);
  // Keys the editor does not want come to the grid first.
  FEditorWindowProc = W->WindowProc();
  W->SetWindowProc([this](TMessage& Message) { EditorWindowProc(Message); });
  FEditor = E;
  FEditNode = Node;
  FEditColumn = Column;
  E->SetEditReadOnly(false);
  if (Kind == ekText || Kind == ekButton) E->SetTextOptions(Column->FCharCase, Column->FMaxLength, Column->FOEMConvert);
  // The list has to be filled before the text is loaded, because the drop-down finds its item by
  // looking the text up in the list.
  if (Kind == ekDropDown || Kind == ekPick)
    E->SetPickList(Column->Items(), Column->FItemsSorted, Column->FCaseSensitive);
  OnInitEdit(this, Node, Column, E);
  {
    // Loading the cell is no change of the editor's text.
    auto Loading = ScopedValue(FLoadingEditor, true);
    E->SetEditingText(Utf8ToWide(Node->Strings(Column->FIndex)));
    // Marks the loaded text as the unchanged one; the pick editor remembers it here and compares
    // against it in GetModified.
    E->SetModified(false);
  }
  MakeNodeVisible(Node);
  MakeColumnVisible(FFocusedColumn);
  // Placed after the two calls that may scroll, since scrolling moves the cell.
  PlaceEditor();
  W->SetVisible(true);
  if (HandleAllocated() && W->CanFocus()) W->SetFocus();
  E->SelectAllText();
  Invalidate();
  return true;
}

void TdxTreeList::PostEditor() {
  // The closing and validating flags stop a loss of focus from starting a second post inside the
  // first.
  if (!FEditor || FClosingEditor || FValidatingEditor) return;
  TdxInplaceEdit* E = FEditor;
  if (E->GetModified()) {
    WideString Text = E->GetEditingText();
    bool Accept = true;
    {
      // The validation may move the focus away from the editor (a committed value that opens
      // another window): that loss of focus posts nothing while this post is under way.
      auto Validating = ScopedValue(FValidatingEditor, true);
      OnEditValidate(this, FEditNode, FEditColumn, Text, Accept);
    }
    // A refusal leaves the editor open with what was typed. The editor is compared as well,
    // because the handler may have led to its being replaced.
    if (!Accept || FEditor != E) return;
    if (Text != E->GetEditingText()) E->SetEditingText(Text);
    // DoEdited stores the text only if the editor reports a change, and writing the handler's text
    // may have reset that or made it equal to the loaded one.
    E->SetModified(true);
  }
  auto Guard = ScopedValue(FClosingEditor, true);
  DoEdited(FEditNode);
  CloseEditor(true);
}

void TdxTreeList::CancelEditor() {
  if (!FEditor || FClosingEditor || FValidatingEditor) return;
  // Held while the editor closes, so that the focus it loses by being hidden does not post or
  // cancel again.
  auto Guard = ScopedValue(FClosingEditor, true);
  CloseEditor(false);
}

void TdxTreeList::CloseEditor(bool) {
  TdxInplaceEdit* E = FEditor;
  // The fields are cleared before the window is touched, so whatever hiding it or moving the focus
  // sets off finds no open editor.
  FEditor = nullptr;
  FEditorPressTime = 0;
  FEditNode = nullptr;
  FEditColumn = nullptr;
  TWinControl* W = E->Control();
  // Read before the editor is hidden, since a hidden window does not keep the focus; the grid
  // takes it only if the editor had it.
  const bool HadFocus = W->Focused();
  W->SetWindowProc(FEditorWindowProc);
  FEditorWindowProc = nullptr;
  W->SetVisible(false);
  if (HadFocus && CanFocus()) SetFocus();
  // Freed from the queue: this may run inside the editor's own window procedure.
  FClosedEditors.push_back(W);
  if (HandleAllocated()) PostMessage(Handle(), WM_DXFREEEDITOR, 0, 0);
  Invalidate();
}

void TdxTreeList::EditorChanged() {
  // Setting the cell's text in ShowEditor also makes the control report a change, which is not one
  // by the user.
  if (FEditor && !FLoadingEditor) OnEditChange(this);
}

void TdxTreeList::EditorButtonClick() {
  if (!FEditor) return;
  // While this is above 0 a click handler is running, perhaps called from the editor's own window
  // procedure, so an editor closed by the handler must outlive the call.
  ++FEditorCalls;
  TScopeExit Done([this] {
    // Editors closed meanwhile are freed once the click is over.
    if (--FEditorCalls == 0 && !FClosedEditors.empty() && HandleAllocated()) PostMessage(Handle(), WM_DXFREEEDITOR, 0, 0);
  });
  OnEditButtonClick(this, FEditNode);
}

void TdxInplaceEdit::StartWithChar(WideChar Key) {
  // Typed into the editor as it would have been: it replaces the selected cell text, or starts a
  // completion in a list.
  Control()->Perform(WM_CHAR, WPARAM(Key), 0);
}

void TdxInplaceEdit::Changed() {
  if (FGrid) FGrid->EditorChanged();
}

void TdxInplaceEdit::ButtonClicked() {
  if (FGrid) FGrid->EditorButtonClick();
}

}  // namespace qw
