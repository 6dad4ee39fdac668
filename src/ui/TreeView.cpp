// Tree views: nodes and their list, the shown rows, expanding and collapsing, selection by mouse
// and keys, painting with buttons and lines, and the nodes' binary form in form streams.
#include <algorithm>
#include <functional>

#include "base/Clock.h"
#include "base/Filer.h"
#include "base/Lifetime.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "ui/ComCtrls.h"
#include "ui/ControlProps.h"
#include "ui/CustomDraw.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/ItemEditor.h"
#include "ui/ItemViews.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"
#include "ui/StreamData.h"
#include "ui/TextEditing.h"

namespace qw {

QW_CLASS_IMPL(ETreeViewError, "ComCtrls")
QW_CLASS_IMPL(TTreeNode, "ComCtrls")
QW_CLASS_IMPL(TTreeNodes, "ComCtrls")
QW_PUBLISHED(
    TCustomTreeView, "ComCtrls",
    Property("AutoExpand", &TCustomTreeView::AutoExpand, &TCustomTreeView::SetAutoExpand).Default(false).Unpublished(),
    Property("BorderStyle", &TCustomTreeView::BorderStyle, &TCustomTreeView::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
        .Default(true)
        .Unpublished(),
    Property("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages).Unpublished(),
    Property("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent).Default(19).Unpublished(),
    Property("Items", &TCustomTreeView::Items, &TCustomTreeView::SetItems).Unpublished(),
    Property("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).Default(false).Unpublished(),
    Property("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect).Default(false).Unpublished(),
    Property("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons)
        .Default(true)
        .Unpublished(),
    Property("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).Default(true).Unpublished(),
    Property("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).Default(true).Unpublished(),
    Property("SortType", &TCustomTreeView::SortType, &TCustomTreeView::SetSortType).Default(stNone).Unpublished(),
    Property("StateImages", &TCustomTreeView::StateImages, &TCustomTreeView::SetStateImages).Unpublished(),
    Event("OnAddition", &TCustomTreeView::OnAddition).Unpublished(),
    Event("OnAdvancedCustomDraw", &TCustomTreeView::OnAdvancedCustomDraw).Unpublished(),
    Event("OnAdvancedCustomDrawItem", &TCustomTreeView::OnAdvancedCustomDrawItem).Unpublished(),
    Event("OnCustomDraw", &TCustomTreeView::OnCustomDraw).Unpublished(),
    Event("OnCustomDrawItem", &TCustomTreeView::OnCustomDrawItem).Unpublished(),
    Event("OnChange", &TCustomTreeView::OnChange).Unpublished(),
    Event("OnChanging", &TCustomTreeView::OnChanging).Unpublished(),
    Event("OnCollapsed", &TCustomTreeView::OnCollapsed).Unpublished(),
    Event("OnCollapsing", &TCustomTreeView::OnCollapsing).Unpublished(),
    Event("OnCompare", &TCustomTreeView::OnCompare).Unpublished(),
    Event("OnDeletion", &TCustomTreeView::OnDeletion).Unpublished(),
    Event("OnEdited", &TCustomTreeView::OnEdited).Unpublished(),
    Event("OnExpanded", &TCustomTreeView::OnExpanded).Unpublished(),
    Event("OnExpanding", &TCustomTreeView::OnExpanding).Unpublished(),
    Event("OnGetImageIndex", &TCustomTreeView::OnGetImageIndex).Unpublished(),
    Event("OnGetSelectedIndex", &TCustomTreeView::OnGetSelectedIndex).Unpublished(),
    Event("OnEditing", &TCustomTreeView::OnEditing).Unpublished(),
    Message(WM_GETDLGCODE, &TCustomTreeView::WMGetDlgCode), Message(WM_KEYDOWN, &TCustomTreeView::WMKeyDown),
    Message(WM_CHAR, &TCustomTreeView::WMChar), Message(WM_LBUTTONDOWN, &TCustomTreeView::WMLButtonDown),
    Message(WM_LBUTTONDBLCLK, &TCustomTreeView::WMLButtonDblClk), Message(WM_VSCROLL, &TCustomTreeView::WMVScroll),
    Message(WM_MOUSEWHEEL, &TCustomTreeView::WMMouseWheel), Message(WM_SIZE, &TCustomTreeView::WMSize),
    Message(WM_SETFOCUS, &TCustomTreeView::WMSetFocus), Message(WM_KILLFOCUS, &TCustomTreeView::WMKillFocus))
QW_PUBLISHED(TTreeView, "ComCtrls", Property("Align"), Property("AutoExpand"), Property("BorderStyle"),
             Property("Color"), Property("HideSelection"), Property("Images"), Property("Indent"), Property("ReadOnly"),
             Property("RowSelect"), Property("ShowButtons"), Property("ShowLines"), Property("ShowRoot"),
             Property("SortType"), Property("StateImages"), QW_CONTROL_PROPS, Property("ParentColor").Default(false),
             QW_TAB_PROPS(true), Event("OnAddition"), Event("OnAdvancedCustomDraw"), Event("OnAdvancedCustomDrawItem"),
             Event("OnChange"), Event("OnChanging"), Event("OnCollapsed"), Event("OnCollapsing"), Event("OnCompare"),
             Event("OnCustomDraw"), Event("OnCustomDrawItem"), Event("OnDeletion"), Event("OnEdited"),
             Event("OnEditing"), Event("OnExpanded"), Event("OnExpanding"), Event("OnGetImageIndex"),
             Event("OnGetSelectedIndex"), QW_MOUSE_EVENTS, QW_KEY_EVENTS,
             // The nodes come last: the images and the sort order are known when they are read.
             Property("Items"))

namespace {

// A node's record in the binary form: four image indexes, the data, the child count and the
// text as a short string, cut to its length.
constexpr Integer cNodeFixed = 6 * 4;

/// Counts the walks of nodes of every tree: a node moved from one tree to another keeps the mark
/// of a walk that is over.
UInt64 GWalks = 0;

}  // namespace

using namespace customdraw;
using namespace itemviews;
using namespace streamdata;

// ---- TTreeNode

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner, "The nodes of this tree node have been freed") {}

// Each node below is emptied of its children before it is deleted, so the nested destructor call
// finds nothing left to do and the native stack stays flat.
TTreeNode::~TTreeNode() {
  FDeleting = true;
  // The nodes under it go one level at a time, however deep the tree is.
  std::vector<TTreeNode*> Under = std::move(FChildren);
  // A vector that was moved from is valid but of unspecified content; this makes it surely empty.
  FChildren.clear();
  while (!Under.empty()) {
    TTreeNode* N = Under.back();
    Under.pop_back();
    Under.insert(Under.end(), N->FChildren.begin(), N->FChildren.end());
    // The children are on the Under list by now; left here too, they would be deleted a second
    // time by N's destructor.
    N->FChildren.clear();
    delete N;
  }
}

// Copies what the node shows and its data pointer. Its place, its children, its expansion and its
// cut mark stay as they are.
void TTreeNode::Assign(TPersistent* Source) {
  if (auto* N = dynamic_cast<TTreeNode*>(Source)) {
    SetText(N->FText);
    FData = N->FData;
    FImageIndex = N->FImageIndex;
    FSelectedIndex = N->FSelectedIndex;
    FStateIndex = N->FStateIndex;
    FOverlayIndex = N->FOverlayIndex;
    FHasChildren = N->FHasChildren;
    if (TCustomTreeView* T = TreeView()) T->Invalidate();
    return;
  }
  TPersistent::Assign(Source);
}

// Null when the node has no node list; the callers test for it, so such a node can still be
// changed, with no view to repaint.
TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->FOwner.Needed() : nullptr; }

void TTreeNode::SetText(const AnsiString& Value) {
  if (FText == Value) return;
  FText = Value;
  TCustomTreeView* T = TreeView();
  if (T && (T->FSortType == stText || T->FSortType == stBoth) && FParent) FParent->AlphaSort(false);
  else if (T && (T->FSortType == stText || T->FSortType == stBoth) && !FParent) FOwner->Changed();
  if (T) T->Invalidate();
}

void TTreeNode::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (TCustomTreeView* T = TreeView()) T->Invalidate();
}

void TTreeNode::SetSelectedIndex(Integer Value) {
  if (FSelectedIndex == Value) return;
  FSelectedIndex = Value;
  if (TCustomTreeView* T = TreeView()) T->Invalidate();
}

void TTreeNode::SetStateIndex(Integer Value) {
  FStateIndex = Value;
  if (TCustomTreeView* T = TreeView()) T->Invalidate();
}

void TTreeNode::SetHasChildren(bool Value) {
  FHasChildren = Value;
  if (TCustomTreeView* T = TreeView()) T->Invalidate();
}

bool TTreeNode::Selected() const {
  TCustomTreeView* T = TreeView();
  return T && T->FSelected == this;
}

// False clears the selection only when this node holds it, so deselecting one node leaves
// another's selection alone.
void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* T = TreeView();
  if (!T) return;
  if (Value) T->SetSelected(const_cast<TTreeNode*>(this));
  else if (T->FSelected == this) T->SetSelected(nullptr);
}

// Visible means that every parent is expanded, so that the node has a row; the row may still be
// scrolled out of view. A root has no parent and is visible.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (!P->FExpanded) return false;
  return true;
}

TTreeNode* TTreeNode::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw ETreeViewError("List index out of bounds (%d)", {Index});
  return FChildren[size_t(Index)];
}

// A node in the tree knows its place from FIndex, which Renumber keeps, so no search is needed. A
// node in no tree is looked for among the siblings, and one not found gives the length of that
// list.
Integer TTreeNode::Index() const {
  if (FInTree) return FIndex;
  const auto& S = FParent ? FParent->FChildren : FOwner->FRoots;
  return Integer(std::find(S.begin(), S.end(), this) - S.begin());
}

Integer TTreeNode::Level() const {
  Integer L = 0;
  for (TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

// Counts the nodes before this one in tree order from the first node on, so the cost grows with
// the position. A node that is not met gives the count of all nodes.
Integer TTreeNode::AbsoluteIndex() const {
  Integer I = 0;
  for (TTreeNode* N = FOwner->GetFirstNode(); N && N != this; N = N->GetNext()) ++I;
  return I;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& S = FParent ? FParent->FChildren : FOwner->FRoots;
  const size_t I = size_t(Index());
  return I + 1 < S.size() ? S[I + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& S = FParent ? FParent->FChildren : FOwner->FRoots;
  // A node missing from the list has the list's length as its index; the upper bound below keeps
  // it from taking the last node as its sibling.
  const size_t I = size_t(Index());
  return I > 0 && I < S.size() ? S[I - 1] : nullptr;
}

// Tree order: the first child, or else the next sibling of the nearest node on the way up that has
// one. With A holding B and C, and D after A, C is followed by D.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

// The reverse of GetNext: the last node at the bottom of the previous sibling's branch, or the
// parent when there is no previous sibling.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* P = getPrevSibling();
  if (!P) return FParent;
  while (!P->FChildren.empty()) P = P->FChildren.back();
  return P;
}

// Like GetNext, but it goes into the children only of an expanded node. It does not check that
// this node is shown itself: a walk meant to give the shown rows has to start at one, as
// VisibleNodes does with the first root.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && !FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* P = getPrevSibling();
  if (!P) return FParent;
  while (P->FExpanded && !P->FChildren.empty()) P = P->FChildren.back();
  return P;
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const {
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (P == Value) return true;
  return false;
}

// Expanding and collapsing each ask the view first, then set the flag, refresh the rows and report
// last, so OnExpanded and OnCollapsed find the tree in its new state. A refusal leaves the node as
// it was.
void TTreeNode::SetExpanded(bool Value) {
  if (FExpanded == Value) return;
  TCustomTreeView* T = TreeView();
  if (!T) {
    // Without a view there is no handler to ask; a node without children stays folded.
    FExpanded = Value && HasChildren();
    return;
  }
  // The handlers may delete the node: it is kept until this is over, and left alone once gone.
  TTreeNodes::THold Hold(FOwner);
  // A node that was in the tree at the start counts as gone once it is taken out or is being
  // deleted; one that was in no tree to begin with is gone only in the second case.
  auto Gone = [this, InTree = FInTree] { return FDeleting || (InTree && !FInTree); };
  if (Value) {
    // HasChildren comes first, so OnExpanding does not run for a node with nothing to show.
    if (!HasChildren() || !T->CanExpand(this) || Gone()) return;
    FExpanded = true;
    FOwner->Changed();
    T->Expand(this);
  } else {
    if (!T->CanCollapse(this) || Gone()) return;
    // The fold stands even when OnChanging refuses to move a selection that was below.
    FExpanded = false;
    // A hidden selection moves up to the node that hid it.
    if (T->FSelected && T->FSelected->HasAsParent(this)) T->SetSelected(this);
    // Moving the selection ran more handlers, so the node is checked a second time.
    if (Gone()) return;
    FOwner->Changed();
    T->Collapse(this);
  }
}

void TTreeNode::Expand(bool Recurse) {
  if (!Recurse) return SetExpanded(true);
  // Parents first: children that an OnExpanding handler adds to a node are then reached by this
  // same walk.
  FOwner->Walk(this, true, [](TTreeNode* N) { N->SetExpanded(true); });
}

void TTreeNode::Collapse(bool Recurse) {
  if (!Recurse) return SetExpanded(false);
  // Children first, so that a selection deep inside climbs fold by fold towards this node.
  FOwner->Walk(this, false, [](TTreeNode* N) { N->SetExpanded(false); });
}

void TTreeNode::Delete() { FOwner->Delete(this); }

// The list is looked at anew for each child, because deletion handlers may take away further
// nodes. A child already being deleted is left to that deletion.
void TTreeNode::DeleteChildren() {
  while (TTreeNode* C = LastNotDeleting(FChildren)) FOwner->Delete(C);
}

void TTreeNode::MakeVisible() {
  // The parents' expand handlers may delete the node: it is kept until this is over.
  TTreeNodes::THold Hold(FOwner);
  auto Gone = [this, InTree = FInTree] { return FDeleting || (InTree && !FInTree); };
  // From the nearest parent upwards. When one of them refuses to expand, the node still has no
  // row, and MakeNodeVisible then leaves the scroll position alone.
  for (TTreeNode* P = FParent; P && !Gone(); P = P->FParent) P->SetExpanded(true);
  if (Gone()) return;
  if (TCustomTreeView* T = TreeView()) T->MakeNodeVisible(this);
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  // A node put under itself or under one of its own descendants would form a ring cut off from the
  // roots, so such a call does nothing.
  if (Destination == this || (Destination && Destination->HasAsParent(this))) return;
  TTreeNodes* From = FOwner;
  // A null Destination stands for the root level of the node's own tree.
  TTreeNodes* To = Destination ? Destination->FOwner.Needed() : From;
  To->CheckInTree(Destination);
  // A view sorting or painting its nodes keeps them where they are.
  RefuseWhileGuarded(From->Owner(), "move a node of", false);
  if (To != From) RefuseWhileGuarded(To->Owner(), "move a node into", false);
  // A node being deleted is freed once its deletion is over, wherever it went meanwhile.
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (N->FDeleting) throw ETreeViewError("The node %s is being deleted", {FText});
  if (Destination && Destination->FDeleting) throw ETreeViewError("The node %s is being deleted", {Destination->FText});
  if (To == From) {
    // Detached before Attach reads Destination's index, which Detach may have changed. With roots
    // A, B and C, moving A before C with naInsert finds C at index 1 by then, and the order
    // becomes B, A, C.
    From->Detach(this);
  } else {
    // Going to another tree, the old view must also let go of the branch: its edit, selection, top
    // row and drop target.
    From->Leave(this);
    // The list grows while it is gone through, which reaches the whole branch without recursion.
    // Below its top node nothing but the owner changes: parents, indexes and FInTree still hold.
    std::vector<TTreeNode*> Subtree{this};
    for (size_t I = 0; I < Subtree.size(); ++I) {
      Subtree[I]->FOwner = To;
      Subtree.insert(Subtree.end(), Subtree[I]->FChildren.begin(), Subtree[I]->FChildren.end());
    }
    From->Changed();
  }
  To->Attach(this, Destination, Mode);
  To->Changed();
}

// Follows the same column steps as Paint and GetHitTestInfoAt; a change in one of the three needs
// the same change in the others. A node without a view or under a folded parent gets an empty
// rectangle.
TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TCustomTreeView* T = TreeView();
  if (!T || !IsVisible()) return {};
  std::vector<TTreeNode*> Rows = T->VisibleNodes();
  auto It = std::find(Rows.begin(), Rows.end(), this);
  Integer TopRow = Integer(std::find(Rows.begin(), Rows.end(), T->FTopItem) - Rows.begin());
  // A top item that is unset or not among the rows counts as row 0, here and in the other methods
  // that look for it.
  if (TopRow >= Integer(Rows.size())) TopRow = 0;
  Integer H = T->ItemHeight();
  // Rows above the top one get a negative Y: row 2 with row 5 on top and a height of 16 starts at
  // -48.
  Integer Y = (Integer(It - Rows.begin()) - TopRow) * H;
  TRect C = T->ClientRect();
  if (!TextOnly) return {0, Y, C.Right, Y + H};
  // At level 2 with the root column shown and an indent of 19, the images begin at x = 57.
  Integer X = (Level() + (T->FShowRoot ? 1 : 0)) * T->FIndent;
  if (T->FStateImages && FStateIndex >= 0) X += T->FStateImages->Width();
  if (T->FImages) X += T->FImages->Width() + 1;
  T->Canvas()->Font()->Assign(T->Font());
  // The 4 extra pixels leave room on both sides of the text, which Paint draws 2 pixels in.
  return {X, Y, X + T->Canvas()->TextWidth(FText) + 4, Y + H};
}

// Each list of siblings is sorted within itself, so nodes change places but not parents. Without
// Recurse only the direct children are sorted.
bool TTreeNode::AlphaSort(bool Recurse) {
  if (FChildren.empty()) return true;
  TCustomTreeView* T = TreeView();
  // Level by level: a compare handler changes no node's place (the view refuses it meanwhile).
  std::vector<TTreeNode*> Levels{this};
  while (!Levels.empty()) {
    TTreeNode* N = Levels.back();
    Levels.pop_back();
    FOwner->SortSiblings(N->FChildren);
    if (Recurse) Levels.insert(Levels.end(), N->FChildren.begin(), N->FChildren.end());
  }
  if (T) T->NodesChanged();
  return true;
}

// ---- TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner, "The tree view of these nodes has been freed") {}

TTreeNodes::~TTreeNodes() {
  // A deleted node was taken out of its sibling list before it went into FDeleted, so no node is
  // reached by both loops.
  for (TTreeNode* N : FRoots) delete N;
  FRoots.clear();
  for (TTreeNode* N : FDeleted) delete N;
}

void TTreeNodes::Assign(TPersistent* Source) {
  if (auto* From = dynamic_cast<TTreeNodes*>(Source)) {
    // The copy goes through the stream form, so it has the limits of WriteData: texts end at 255
    // bytes, and data pointers, expansion and cut marks are not carried over. The source is
    // written out before Clear, so a list assigned to itself keeps its nodes.
    TMemoryStream S;
    From->WriteData(&S);
    S.SetPosition(0);
    Clear();
    ReadData(&S);
    return;
  }
  TPersistent::Assign(Source);
}

Integer TTreeNodes::Count() const {
  // A negative count means unknown: it is worked out on the first call and kept until Reshaped
  // drops it.
  if (FCount < 0) {
    FCount = 0;
    for (TTreeNode* P = GetFirstNode(); P; P = P->GetNext()) ++FCount;
  }
  return FCount;
}

TTreeNode* TTreeNodes::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw ETreeViewError("List index out of bounds (%d)", {Index});
  // A loop over the nodes asks for each in turn: the walk goes on from the node answered last,
  // forward or back, or starts at the first node when that is nearer.
  TTreeNode* P = FAt;
  Integer I = FAtIndex;
  // Compares the way from the first node with the way back from the last answer. With that at 10,
  // index 4 starts over (4 steps against 6), while index 6 walks back (4 steps against 6).
  if (!P || Index < I - Index) {
    P = GetFirstNode();
    I = 0;
  }
  while (I < Index) {
    P = P->GetNext();
    ++I;
  }
  while (I > Index) {
    P = P->GetPrev();
    --I;
  }
  FAt = P;
  FAtIndex = I;
  return P;
}

// Has to run after every change to the nodes' places. It drops the count and the node Item goes on
// from, which may be gone, and moves FShape on, by which Walk notices that a handler changed the
// tree.
void TTreeNodes::Reshaped() {
  FCount = -1;
  FAt = nullptr;
  FAtIndex = -1;
  ++FShape;
}

// From is the first place whose index may be wrong; the siblings before it keep theirs.
void TTreeNodes::Renumber(std::vector<TTreeNode*>& Siblings, size_t From) {
  for (size_t I = From; I < Siblings.size(); ++I) Siblings[I]->FIndex = Integer(I);
}

void TTreeNodes::SortSiblings(std::vector<TTreeNode*>& Siblings) {
  TCustomTreeView* T = FOwner;
  itemviews::SortItems(Siblings, T, T ? &T->OnCompare : nullptr,
                       [](const TTreeNode* N) -> const AnsiString& { return N->Text(); });
  // Sorting moves the pointers but not FIndex, which Index and Detach rely on to find a node in
  // its list.
  Renumber(Siblings, 0);
  Reshaped();
}

// Visits Root and the nodes below it, or the whole tree for a null Root, each parent before or
// after its children. The path is kept in a vector instead of on the native stack, and it has to
// bear handlers that add, move and delete nodes.
void TTreeNodes::Walk(TTreeNode* Root, bool ParentsFirst, void (*Visit)(TTreeNode*)) {
  THold Hold(this);
  // The view is brought up to date once the walk is over.
  BeginUpdate();
  TScopeExit Update([this] { EndUpdate(); });
  // Each walk has a number of its own, so marks left by earlier walks need no clearing: a node
  // counts as entered only while its FWalk equals Mark.
  const UInt64 Mark = ++GWalks;
  // The nodes from Root down to the one being visited, each with the child of it entered last.
  struct TLevel {
    TTreeNode* Node;
    TTreeNode* Entered;
  };
  std::vector<TLevel> Path{{Root, nullptr}};
  // Tells whether N still hangs under Parent in this tree; for the roots Parent is null.
  auto Under = [this](const TTreeNode* N, const TTreeNode* Parent) {
    return N->FOwner.Get() == this && N->FInTree && !N->FDeleting && N->FParent == Parent;
  };
  auto Run = [&](TTreeNode* N) {
    // A visit that leaves FShape alone changed no place, so the path needs no checking after it.
    const UInt64 Shape = FShape;
    Visit(N);
    if (FShape == Shape) return;
    // The handlers moved or deleted nodes: the walk keeps the part of its path still in place.
    size_t Kept = !Root || (Root->FOwner.Get() == this && Root->FInTree && !Root->FDeleting) ? 1 : 0;
    while (Kept < Path.size() && Kept > 0 && Under(Path[Kept].Node, Path[Kept - 1].Node)) ++Kept;
    Path.resize(Kept);
  };
  if (Root && ParentsFirst) Run(Root);
  while (!Path.empty()) {
    TLevel& L = Path.back();
    std::vector<TTreeNode*>& Children = L.Node ? L.Node->FChildren : FRoots;
    const TTreeNode* E = L.Entered;
    // Goes on after the child entered last, by its present index, since a handler may have sorted
    // or shifted the list. If that child is no longer here, the search starts at the front, and
    // the marks pass over the nodes already entered.
    size_t I = E && E->FOwner.Get() == this && E->FInTree && E->FParent == L.Node ? size_t(E->FIndex) + 1 : 0;
    while (I < Children.size() && (Children[I]->FWalk == Mark || Children[I]->FDeleting)) ++I;
    if (I < Children.size()) {
      TTreeNode* N = Children[I];
      // Stored through L before push_back, which may move the vector's storage and leave L
      // dangling.
      L.Entered = N;
      N->FWalk = Mark;
      Path.push_back({N, nullptr});
      if (ParentsFirst) Run(N);
      continue;
    }
    // Copied out, because pop_back ends the life of what L refers to.
    TTreeNode* N = L.Node;
    Path.pop_back();
    if (N && !ParentsFirst) Run(N);
  }
}

std::vector<TTreeNode*>& TTreeNodes::SiblingsOf(TTreeNode* Node) {
  return Node->FParent ? Node->FParent->FChildren : FRoots;
}

// Null passes, as it stands for the root level.
void TTreeNodes::CheckInTree(const TTreeNode* Node) const {
  if (!Node) return;
  if (Node->FOwner.Get() != this) throw ETreeViewError("The node %s is in another tree", {Node->FText});
  if (!Node->FInTree) throw ETreeViewError("The node %s is in no tree", {Node->FText});
}

// Turns a relative node and a mode into a parent and a place. With roots A, B and C and Relative
// A, naAdd puts the node after C, the end of the list, naAddFirst and naInsert put it before A,
// and naAddChild puts it last under A. Node must be in no list yet, or it would be owned twice.
void TTreeNodes::Attach(TTreeNode* Node, TTreeNode* Relative, TNodeAttachMode Mode) {
  TTreeNode* Parent = nullptr;
  std::vector<TTreeNode*>* List = &FRoots;
  size_t At = 0;
  switch (Mode) {
    case naAdd:
    case naAddFirst:
      Parent = Relative ? Relative->FParent : nullptr;
      List = Parent ? &Parent->FChildren : &FRoots;
      At = Mode == naAdd ? List->size() : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      Parent = Relative;
      List = Parent ? &Parent->FChildren : &FRoots;
      At = Mode == naAddChild ? List->size() : 0;
      break;
    case naInsert:
      Parent = Relative ? Relative->FParent : nullptr;
      List = Parent ? &Parent->FChildren : &FRoots;
      // Without a Relative there is nothing to insert before, so the node goes to the end.
      At = Relative ? size_t(Relative->FIndex) : List->size();
      break;
  }
  Node->FParent = Parent;
  List->insert(List->begin() + Integer(At), Node);
  // The nodes from the new one on have moved up by one place.
  Renumber(*List, At);
  Node->FInTree = true;
  Reshaped();
}

// Takes the node out of its list but leaves its own children under it. The caller then has to
// attach it again or see to its deletion.
void TTreeNodes::Detach(TTreeNode* Node) {
  if (!Node->FInTree) return;
  auto& S = SiblingsOf(Node);
  S.erase(S.begin() + Node->FIndex);
  Renumber(S, size_t(Node->FIndex));
  // A parent that loses its last child is folded silently: neither OnCollapsing nor OnCollapsed
  // runs.
  if (Node->FParent && Node->FParent->FChildren.empty()) Node->FParent->FExpanded = false;
  Node->FParent = nullptr;
  Node->FInTree = false;
  Reshaped();
}

void TTreeNodes::Leave(TTreeNode* Node) {
  Detach(Node);
  TCustomTreeView* T = FOwner.Get();
  if (!T) return;
  // This works after Detach as well, since the node still heads its own branch.
  auto Inside = [Node](const TTreeNode* N) { return N && (N == Node || N->HasAsParent(Node)); };
  if (Inside(T->FEditNode)) T->FinishEdit(false);
  // Cleared directly, so the old view runs neither OnChanging nor OnChange for a selection that
  // moves away.
  for (TTreeNode** Held : {&T->FSelected, &T->FTopItem, &T->FDropTarget})
    if (Inside(*Held)) *Held = nullptr;
}

// Every way of adding a node ends here. A null Node has one made; a node passed in must be in no
// tree, and it belongs to this list from then on.
TTreeNode* TTreeNodes::AddNode(TTreeNode* Node, TTreeNode* Relative, const AnsiString& S, Pointer Ptr,
                               TNodeAttachMode Mode) {
  // All refusals come before a node is made or linked, so a call that fails here leaves nothing
  // behind.
  RefuseWhileGuarded(FOwner, "add a node to", false);
  CheckInTree(Relative);
  if (Node && Node->FInTree) throw ETreeViewError("The node %s is in a tree already", {Node->FText});
  // The tree view makes its nodes for its own list: a node added here belongs here.
  if (!Node) Node = FOwner ? FOwner->CreateNode() : new TTreeNode(this);
  Node->FOwner = this;
  Node->FText = S;
  Node->FData = Ptr;
  // Attached, and sorted where the view keeps an order, before OnAddition runs, so the handler
  // finds the node in its place.
  Attach(Node, Relative, Mode);
  if (FOwner) {
    // In a sorted view Relative and Mode settle the parent; the place among the siblings comes
    // from the sort.
    if (KeepsSorted(FOwner->FSortType, bool(FOwner->OnCompare))) SortSiblings(SiblingsOf(Node));
    FOwner->Added(Node);
  }
  // Refreshes the view for each node unless an update is open, so a long run of additions belongs
  // between BeginUpdate and EndUpdate.
  Changed();
  return Node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const AnsiString& S) {
  return AddNode(nullptr, Sibling, S, nullptr, naAdd);
}
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const AnsiString& S, Pointer Ptr) {
  return AddNode(nullptr, Sibling, S, Ptr, naAdd);
}
TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const AnsiString& S) {
  return AddNode(nullptr, Sibling, S, nullptr, naAddFirst);
}
TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const AnsiString& S) {
  return AddNode(nullptr, Parent, S, nullptr, naAddChild);
}
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const AnsiString& S, Pointer Ptr) {
  return AddNode(nullptr, Parent, S, Ptr, naAddChild);
}
TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const AnsiString& S) {
  return AddNode(nullptr, Parent, S, nullptr, naAddChildFirst);
}
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const AnsiString& S) {
  return AddNode(nullptr, Sibling, S, nullptr, naInsert);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  // A node being deleted is deleted once: OnDeletion handlers may delete other nodes, clear the
  // tree or delete the node they are told of.
  if (!Node || Node->FOwner.Get() != this || Node->FDeleting || !Node->FInTree) return;
  TCustomTreeView* T = FOwner;
  RefuseWhileGuarded(T, "delete a node of", false);
  RefuseWhileGuarded(Node, "delete a node of", true, T);
  THold Hold(this);
  // The children go first, the last first and each before its parent, told to OnDeletion; the
  // walk goes down and up the tree without native recursion. The nodes on its way down are
  // marked: another deletion leaves them to this one, and none is moved meanwhile.
  Node->FDeleting = true;
  TTreeNode *N = Node, *Up = nullptr;
  try {
    // Goes down along the last children, deletes the node at the bottom and steps back to its
    // parent, which is then asked for its last child again. For A holding B and C, with D under C,
    // the order is D, C, B, A.
    for (;;) {
      if (TTreeNode* C = LastNotDeleting(N->FChildren)) {
        RefuseWhileGuarded(C, "delete a node of", true, T);
        C->FDeleting = true;
        N = C;
        continue;
      }
      // Read before DeleteOne, since Detach clears FParent.
      Up = N->FParent;
      DeleteOne(N);
      if (N == Node) break;
      N = Up;
    }
  } catch (...) {
    // An error stops the deletion: the nodes not yet deleted stay, no longer marked.
    TTreeNode* P = N->FInTree ? N : N == Node ? nullptr : Up;
    for (; P; P = P == Node ? nullptr : P->FParent) P->FDeleting = false;
    throw;
  }
  Changed();
}

// Removes one node that has no children left. OnDeletion runs while the node is still in its
// place, then the view's references are moved or cleared, and the node waits in FDeleted instead
// of being freed at once.
void TTreeNodes::DeleteOne(TTreeNode* Node) {
  TCustomTreeView* T = FOwner;
  const bool Destroying = T && T->ComponentState().Contains(csDestroying);
  // An open edit ends first, its text not accepted, while the node is still in the tree.
  if (T && T->FEditNode == Node) T->FinishEdit(false);
  TTreeNode* NewSelection = nullptr;
  bool WasSelected = T && (T->FSelected == Node);
  // Looked up before Detach, as it needs the node's siblings and parent. During an update or while
  // the view is destroyed no new selection is sought.
  if (WasSelected && !Destroying && !FUpdateCount) NewSelection = T->FindNextToSelect();
  if (T && !Destroying) T->Delete(Node);
  // The row above takes over as the top; for the first row that is null, which counts as row 0.
  if (T && T->FTopItem == Node) T->FTopItem = Node->GetPrevVisible();
  if (T && T->FDropTarget == Node) T->FDropTarget = nullptr;
  Detach(Node);
  if (WasSelected) T->FSelected = nullptr;
  FDeleted.push_back(Node);
  // When a whole branch goes, the neighbour found may be a parent that is about to go too; it is
  // not selected in between.
  if (NewSelection && !NewSelection->FDeleting) {
    T->FSelected = NewSelection;
    T->Change(NewSelection);
  }
}

void TTreeNodes::FreeDeleted() {
  // A node whose deletion a handler started inside another's may be the parent of one still
  // being deleted further up: the nodes are freed only once every deletion is over, and the
  // view lets go of them first.
  std::vector<TTreeNode*> Gone = std::move(FDeleted);
  // The list is taken over and emptied first, so a node deleted meanwhile goes into a fresh list
  // and not into the one being gone through.
  FDeleted.clear();
  auto IsGone = [&](TTreeNode* N) { return std::find(Gone.begin(), Gone.end(), N) != Gone.end(); };
  if (TCustomTreeView* T = FOwner) {
    if (IsGone(T->FEditNode)) T->FinishEdit(false);
    for (TTreeNode** Held : {&T->FSelected, &T->FTopItem, &T->FDropTarget})
      if (IsGone(*Held)) *Held = nullptr;
  }
  for (TTreeNode* N : Gone) delete N;
}

void TTreeNodes::Clear() {
  RefuseWhileGuarded(FOwner, "clear the nodes of", false);
  RefuseWhileGuarded(this, "clear the nodes of", true, FOwner);
  // The open update does two things: DeleteOne picks no new selection for each node that goes, and
  // the view is refreshed once at the end.
  BeginUpdate();
  TScopeExit Update([this] { EndUpdate(); });
  while (TTreeNode* N = LastNotDeleting(FRoots)) Delete(N);
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

// Updates nest, and the outermost EndUpdate does the refresh. Each BeginUpdate needs its
// EndUpdate, or the view stops following its nodes.
void TTreeNodes::EndUpdate() {
  if (--FUpdateCount == 0) Changed();
}

void TTreeNodes::Changed() {
  if (FUpdateCount == 0 && FOwner) FOwner->NodesChanged();
}

// One line for each node in tree order, with a tab for each level: a root A with a child B gives
// A, then a tab and B.
AnsiString TTreeNodes::TextOf() const {
  AnsiString R;
  for (TTreeNode* N = GetFirstNode(); N; N = N->GetNext()) {
    R.append(size_t(N->Level()), '\t');
    R += N->FText;
    R += "\r\n";
  }
  return R;
}

// Builds the tree from lines whose leading tabs or spaces give the level, one level for each
// character. The nodes there before are cleared.
void TTreeNodes::SetTextOf(std::string_view Text) {
  TStringList Lines;
  Lines.SetText(AnsiString(Text));
  BeginUpdate();
  Clear();
  TTreeNode* Last = nullptr;
  Integer LastLevel = 0;
  for (Integer I = 0; I < Lines.Count(); ++I) {
    AnsiString S = Lines.Strings(I);
    Integer Level = 0;
    while (Level < Integer(S.size()) && (S[size_t(Level)] == '\t' || S[size_t(Level)] == ' ')) ++Level;
    AnsiString Caption = S.substr(size_t(Level));
    // The first line becomes a root however far it is indented, and an empty line gives a root
    // with an empty text.
    if (!Last || Level == 0) {
      Last = AddNode(nullptr, nullptr, Caption, nullptr, naAdd);
      // Level is set to what the node really got, so that the next line is measured against that.
      Level = 0;
    } else if (Level > LastLevel) {
      // A line goes one level down at most: after a line at level 0, one indented by 3 becomes its
      // child at level 1.
      Last = AddNode(nullptr, Last, Caption, nullptr, naAddChild);
      Level = LastLevel + 1;
    } else {
      TTreeNode* Sibling = Last;
      // Climbs from the last node to its parent at the line's level: from level 3 to a line at
      // level 1 takes two steps, and the new node goes among that node's siblings.
      for (Integer L = LastLevel; L > Level && Sibling->FParent; --L) Sibling = Sibling->FParent;
      Last = AddNode(nullptr, Sibling, Caption, nullptr, naAdd);
    }
    LastLevel = Level;
  }
  EndUpdate();
}

// Writes the number of roots, then a record for each node in tree order. The child count in each
// record is all that tells the nesting. Expansion, the cut mark and the HasChildren flag are not
// written.
void TTreeNodes::WriteData(TStream* Stream) {
  WriteLongInt(Stream, Integer(FRoots.size()));
  // Each node, then its children: the nodes in tree order.
  for (TTreeNode* N = GetFirstNode(); N; N = N->GetNext()) {
    // A short string has one byte for its length, so 255 bytes is the most it can hold.
    AnsiString Text = N->FText.substr(0, 255);
    // The size leaves out its own four bytes: the text abc gives 24 + 1 + 3 = 28.
    WriteLongInt(Stream, cNodeFixed + 1 + Integer(Text.size()));
    WriteLongInt(Stream, N->FImageIndex);
    WriteLongInt(Stream, N->FSelectedIndex);
    WriteLongInt(Stream, N->FStateIndex);
    WriteLongInt(Stream, N->FOverlayIndex);
    WriteLongInt(Stream, 0);  // the data pointer means nothing in a stream
    WriteLongInt(Stream, N->Count());
    WriteShortString(Stream, Text);
  }
}

// Adds the nodes of the stream after those already there; a caller that wants them replaced clears
// the list first, as Assign does.
void TTreeNodes::ReadData(TStream* Stream) {
  Integer Count = ReadLongInt(Stream);
  // The nodes whose children are still to come, with how many: a tree of any depth is read
  // without native recursion.
  std::vector<std::pair<TTreeNode*, Integer>> Open;
  auto Read = [&](TTreeNode* Parent) {
    Integer Size = ReadLongInt(Stream);
    // Between 25 bytes, for an empty text, and 280, for one of 255 bytes. The check comes before
    // the buffer is made, so a damaged size cannot ask for a huge one.
    if (Size < cNodeFixed + 1 || Size > cNodeFixed + 1 + 255) throw EReadError("Invalid tree node data");
    std::vector<Byte> Info(static_cast<size_t>(Size));
    Stream->ReadBuffer(Info.data(), Size);
    // The length byte comes from the stream too; bounded by the record, the text cannot reach past
    // the buffer.
    Integer TextLen = std::min<Integer>(Info[cNodeFixed], Size - cNodeFixed - 1);
    AnsiString Text(reinterpret_cast<const char*>(Info.data() + cNodeFixed + 1), size_t(TextLen));
    TTreeNode* N = AddNode(nullptr, Parent, Text, nullptr, naAddChild);
    // Set after AddNode, so OnAddition runs before the image indexes are known. The four bytes at
    // offset 16, the place of the data pointer, are passed over.
    N->FImageIndex = LongIntAt(&Info[0]);
    N->FSelectedIndex = LongIntAt(&Info[4]);
    N->FStateIndex = LongIntAt(&Info[8]);
    N->FOverlayIndex = LongIntAt(&Info[12]);
    Open.emplace_back(N, LongIntAt(&Info[20]));
  };
  BeginUpdate();
  TScopeExit Update([this] { EndUpdate(); });
  for (Integer I = 0; I < Count; ++I) {
    Read(nullptr);
    while (!Open.empty()) {
      // All children of this node are read; going on with the one before it leads back up a level.
      if (Open.back().second <= 0) {
        Open.pop_back();
        continue;
      }
      // Counted down before Read, which adds to Open and may move its storage. For a root with two
      // children its count goes 2, 1, 0, and each child is read and closed in between.
      --Open.back().second;
      Read(Open.back().first);
    }
  }
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // An empty tree writes no Data at all.
  DefineBinaryData(Filer, "Data", this, &TTreeNodes::ReadData, &TTreeNodes::WriteData, !FRoots.empty());
}

// ---- TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  // csClickEvents is left out, which is why WMLButtonDblClk calls DblClick itself.
  FControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque, csDisplayDragImage, csReflector};
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FClickFocus = true;
  // Keeps the window colour set below from giving way to the parent's; the published default of
  // ParentColor is false to match.
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
}

TCustomTreeView::~TCustomTreeView() {
  // Comes before the nodes go, so that code testing for csDestroying, such as NodesChanged, keeps
  // its hands off a view that is half gone.
  Destroying();
  // The editor's callback calls FinishEdit on this view, which must not happen from here on.
  if (FEditor) FEditor->OnDone = nullptr;
  // Freed here, while the other members of the view still exist.
  FItems.reset();
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(FImages, Value)) return;
  // Images can make the rows higher, so the scroll bar is worked out again too; a repaint alone
  // would not do.
  NodesChanged();
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (!ReplaceReference(FStateImages, Value)) return;
  NodesChanged();
}

void TCustomTreeView::SetIndent(Integer Value) {
  if (Value < 0 || FIndent == Value) return;
  FIndent = Value;
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  Invalidate();
}

void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  Invalidate();
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

void TCustomTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  Invalidate();
}

void TCustomTreeView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  if (KeepsSorted(Value, bool(OnCompare))) AlphaSort(true);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a window style that CreateParams gives, so it takes a new window to change it.
  RecreateWnd();
}

// The text height plus 3, or the height of the tallest image list if that is more: with text 13
// high the row takes 16, and with images of 18 it takes 18. As a side effect the canvas is left
// with the control's font.
Integer TCustomTreeView::ItemHeight() {
  Canvas()->Font()->Assign(FFont.get());
  Integer H = Canvas()->TextHeight("Ag") + 3;
  if (FImages) H = std::max(H, FImages->Height());
  if (FStateImages) H = std::max(H, FStateImages->Height());
  return H;
}

// All rows of the expanded tree from the first root on, those scrolled out of view included, so a
// node's index here is its row number. The list is made anew on each call and is out of date once
// a node changes.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() {
  std::vector<TTreeNode*> Rows;
  for (TTreeNode* N = FItems->GetFirstNode(); N; N = N->GetNextVisible()) Rows.push_back(N);
  return Rows;
}

void TCustomTreeView::NodesChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  // When the top item has been hidden by a fold, its nearest parent that is still shown takes its
  // place. A root is shown in any case, so the search ends there at the latest.
  if (FTopItem && !FTopItem->IsVisible()) {
    TTreeNode* P = FTopItem;
    while (P && !P->IsVisible()) P = P->FParent;
    FTopItem = P;
  }
  UpdateScrollBar();
  Invalidate();
}

void TCustomTreeView::UpdateScrollBar() {
  if (!FHandle) return;
  // The shown rows are counted, not gathered: this runs at each node added.
  Integer Rows = 0, Top = -1;
  for (TTreeNode* N = FItems->GetFirstNode(); N; N = N->GetNextVisible(), ++Rows)
    if (N == FTopItem) Top = Rows;
  // The whole rows that fit, and at least one, so that a very low window still has a page to
  // scroll by.
  Integer Page = std::max(1, ClientRect().Height() / std::max(ItemHeight(), 1));
  if (Top < 0) Top = 0;
  // The last page stays full: 30 rows with a page of 10 allow a top row of 20 at most.
  Integer MaxTop = std::max(0, Rows - Page);
  // Rows may have gone, or the window grown, since the top item was set. It is moved back to the
  // last allowed row, found by walking from the first node.
  if (Top > MaxTop) {
    Top = MaxTop;
    FTopItem = FItems->GetFirstNode();
    for (Integer I = 0; I < Top; ++I) FTopItem = FTopItem->GetNextVisible();
  }
  // The range includes its end, so the last row, Rows - 1, is its maximum.
  SetScrollBar(FHandle, SB_VERT, std::max(0, Rows - 1), Page, Top);
}

bool TCustomTreeView::HoldsNode(const TTreeNode* Node) const {
  return Node && Node->FOwner.Get() == FItems.get() && Node->FInTree;
}

// Null passes, as it means no node at all.
void TCustomTreeView::CheckHeld(const TTreeNode* Node) const {
  if (Node && !HoldsNode(Node)) throw ETreeViewError("The node %s is not in this tree view", {Node->FText});
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  CheckHeld(Value);
  // A hidden node has no row to put at the top, so it is ignored.
  if (Value && !Value->IsVisible()) return;
  FTopItem = Value;
  // This may move FTopItem back again when too few rows follow the one chosen.
  UpdateScrollBar();
  Invalidate();
}

void TCustomTreeView::MakeNodeVisible(TTreeNode* Node) {
  std::vector<TTreeNode*> Rows = VisibleNodes();
  Integer Row = Integer(std::find(Rows.begin(), Rows.end(), Node) - Rows.begin());
  // Under a parent that stayed folded the node has no row, and the view does not scroll.
  if (Row >= Integer(Rows.size())) return;
  Integer Top = Integer(std::find(Rows.begin(), Rows.end(), FTopItem) - Rows.begin());
  if (Top >= Integer(Rows.size())) Top = 0;
  // Without a window there is no height to measure, so the page is taken as 1 << 20 rows, more
  // than a tree is likely to show.
  Integer Page = FHandle ? std::max(1, ClientRect().Height() / std::max(ItemHeight(), 1)) : 1 << 20;
  SetTopItem(Rows[size_t(ScrollToShow(Row, Top, Page))]);
}

// Choosing the selected node again does nothing and runs no handler. Otherwise OnChanging is
// asked, the node is brought into view, the selection is set, and OnChange comes last. Null clears
// the selection by the same steps.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (Value == FSelected) return;
  CheckHeld(Value);
  // Nothing has changed up to here, so a refusal keeps the old selection.
  if (!CanChange(Value)) return;
  if (Value) {
    // Showing it runs expand handlers, which may delete it: then nothing is selected anew.
    TTreeNodes::THold Hold(Value->FOwner);
    const bool InTree = Value->FInTree;
    Value->MakeVisible();
    if (Value->FDeleting || (InTree && !Value->FInTree)) return;
  }
  // Set before Change, so that an OnChange handler reads the new selection.
  FSelected = Value;
  Invalidate();
  Change(Value);
}

// The whole width of a row counts, its indent included. With row 3 on top and a height of 16, y =
// 40 falls in row 3 + 2 = 5. Null means outside, or below the last row.
TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) {
  if (X < 0 || Y < 0 || X >= ClientWidth()) return nullptr;
  std::vector<TTreeNode*> Rows = VisibleNodes();
  Integer Top = Integer(std::find(Rows.begin(), Rows.end(), FTopItem) - Rows.begin());
  if (Top >= Integer(Rows.size())) Top = 0;
  Integer Row = Top + Y / std::max(ItemHeight(), 1);
  return Row < Integer(Rows.size()) ? Rows[size_t(Row)] : nullptr;
}

void TCustomTreeView::FullExpand() {
  FItems->Walk(nullptr, true, [](TTreeNode* N) { N->SetExpanded(true); });
}

void TCustomTreeView::FullCollapse() {
  FItems->Walk(nullptr, false, [](TTreeNode* N) { N->SetExpanded(false); });
}

bool TCustomTreeView::AlphaSort(bool Recurse) {
  // The roots have no parent node whose AlphaSort could order them, so their list is sorted here.
  FItems->SortSiblings(FItems->FRoots);
  if (Recurse)
    for (TTreeNode* N : FItems->FRoots) N->AlphaSort(true);
  NodesChanged();
  return true;
}

void TCustomTreeView::LoadFromFile(const AnsiString& FileName) {
  TStringList L;
  L.LoadFromFile(FileName);
  // The file is read as indented text, and its nodes replace those of the tree.
  FItems->SetTextOf(L.Text());
}

void TCustomTreeView::SaveToFile(const AnsiString& FileName) {
  TStringList L;
  L.SetText(FItems->TextOf());
  L.SaveToFile(FileName);
}

// The node an event is about is guarded while its handler runs where the view goes on with it
// afterwards: selecting, expanding, collapsing, editing, adding it.
bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool Allow = true;
  TGuardScope Guard(Node, "the node is being selected");
  OnChanging(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Change(TTreeNode* Node) { OnChange(this, Node); }

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  TGuardScope Guard(Node, "the node is being expanded");
  OnExpanding(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) { OnExpanded(this, Node); }

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  TGuardScope Guard(Node, "the node is being collapsed");
  OnCollapsing(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) { OnCollapsed(this, Node); }
// Not guarded, unlike the others: a handler may delete this very node again, and the FDeleting
// mark makes that call do nothing.
void TCustomTreeView::Delete(TTreeNode* Node) { OnDeletion(this, Node); }
void TCustomTreeView::Added(TTreeNode* Node) {
  TGuardScope Guard(Node, "the node is being added");
  OnAddition(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  // OnEditing runs for a read-only view too, with Allow false to begin with, so the handler has
  // the last word.
  bool Allow = !FReadOnly;
  TGuardScope Guard(Node, "the node is being edited");
  OnEditing(this, Node, Allow);
  return Allow;
}

TTreeNode* TCustomTreeView::CreateNode() { return new TTreeNode(FItems.get()); }
TTreeNodes* TCustomTreeView::CreateNodes() { return new TTreeNodes(this); }
void TCustomTreeView::GetImageIndex(TTreeNode* Node) { OnGetImageIndex(this, Node); }
void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) { OnGetSelectedIndex(this, Node); }
void TCustomTreeView::Select(TTreeNode* Node, TShiftState) { SetSelected(Node); }

void TCustomTreeView::Deselect(TTreeNode* Node) {
  if (Node && Node == FSelected) SetSelected(nullptr);
}

// The view holds one selected node, so there is nothing to add a second one to.
void TCustomTreeView::Subselect(TTreeNode*, bool) {
  throw ETreeViewError("Multiselect mode must be on for this feature");
}

void TCustomTreeView::ClearSelection(bool KeepPrimary) {
  // The one selected node is the primary one, so keeping it leaves nothing to clear.
  if (!KeepPrimary) SetSelected(nullptr);
}

// The next sibling, else the previous one, else the parent: the order in which the selection falls
// back when the selected node is deleted. A root without siblings gives null.
TTreeNode* TCustomTreeView::FindNextToSelect() {
  if (!FSelected) return nullptr;
  if (TTreeNode* N = FSelected->getNextSibling()) return N;
  if (TTreeNode* N = FSelected->getPrevSibling()) return N;
  return FSelected->FParent;
}

TTreeNode* TCustomTreeView::Selections(Integer Index) const {
  // Just index 0 is valid, and that only while a node is selected.
  if (Index != 0 || !FSelected) throw ETreeViewError("List index out of bounds (%d)", {Index});
  return FSelected;
}

// The list may be null; if given, it is cleared even when nothing is selected.
TTreeNode* TCustomTreeView::GetSelections(TList* AList) {
  if (AList) {
    AList->Clear();
    if (FSelected) AList->Add(FSelected);
  }
  return FSelected;
}

void TCustomTreeView::SetDropTarget(TTreeNode* Value) {
  if (FDropTarget == Value) return;
  CheckHeld(Value);
  FDropTarget = Value;
  Invalidate();
}

Integer TCustomTreeView::GetHitTestInfoAt(Integer X, Integer Y) {
  if (const Integer Hits = OutsideHits(ClientRect(), X, Y)) return Hits;
  TTreeNode* N = GetNodeAt(X, Y);
  if (!N) return HitBit(THitTest::htNowhere);
  // Left to right: the indent (with the button in its last step), the state image, the image,
  // the text, and the rest of the row.
  Integer Left = (N->Level() + (FShowRoot ? 1 : 0)) * FIndent;
  if (X < Left) {
    // At level 1 with the root column and an indent of 19, Left is 38, and the button's step runs
    // from x = 19 to 37.
    const bool Button = FShowButtons && N->HasChildren() && X >= Left - FIndent;
    return HitBit(Button ? THitTest::htOnButton : THitTest::htOnIndent);
  }
  Integer Hit = HitBit(THitTest::htOnItem);
  if (FStateImages && N->FStateIndex >= 0) {
    Left += FStateImages->Width();
    if (X < Left) return Hit | HitBit(THitTest::htOnStateIcon);
  }
  if (FImages) {
    // The image column is counted for a node without an image as well, just as Paint keeps it
    // free.
    Left += FImages->Width() + 1;
    if (X < Left) return Hit | HitBit(THitTest::htOnIcon);
  }
  const TRect Text = N->DisplayRect(true);
  return Hit | HitBit(X < Text.Right ? THitTest::htOnLabel : THitTest::htOnRight);
}

void TCustomTreeView::LoadFromStream(TStream* Stream) {
  TStringList L;
  L.LoadFromStream(Stream);
  FItems->SetTextOf(L.Text());
}

void TCustomTreeView::SaveToStream(TStream* Stream) {
  TStringList L;
  L.SetText(FItems->TextOf());
  L.SaveToStream(Stream);
}

// ---- Node states

void TTreeNode::SetCut(bool Value) {
  // Paint shows the mark as grey text and passes it to draw handlers as cdsGrayed.
  if (FCut == Value) return;
  FCut = Value;
  if (TCustomTreeView* T = TreeView()) T->Invalidate();
}

bool TTreeNode::DropTarget() const {
  TCustomTreeView* T = TreeView();
  return T && T->FDropTarget == this;
}

void TTreeNode::SetDropTarget(bool Value) {
  TCustomTreeView* T = TreeView();
  if (!T) return;
  if (Value) T->SetDropTarget(this);
  else if (T->FDropTarget == this) T->SetDropTarget(nullptr);
}

// ---- Painting

void TCustomTreeView::Paint() {
  // The rows in view are kept while they are drawn: draw handlers change no nodes.
  TGuardScope Guard(this, "the view is being painted");
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  TRect Client = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FColor);
  C->FillRect(Client);
  std::vector<TTreeNode*> Rows = VisibleNodes();
  Integer Top = Integer(std::find(Rows.begin(), Rows.end(), FTopItem) - Rows.begin());
  if (Top >= Integer(Rows.size())) Top = 0;
  Integer H = ItemHeight();
  COLORREF LineColor = COLORREF(ColorToRGB(clGrayText));
  auto DottedV = [&](Integer X, Integer Y0, Integer Y1) {
    // Starts on an even pixel: from 5 the dots go to 6, 8 and so on. The pieces drawn for
    // neighbouring rows thus keep one pattern and join without a seam.
    for (Integer Y = Y0 + (Y0 & 1); Y < Y1; Y += 2) SetPixelV(DC, X, Y, LineColor);
  };
  auto DottedH = [&](Integer X0, Integer X1, Integer Y) {
    for (Integer X = X0 + (X0 & 1); X < X1; X += 2) SetPixelV(DC, X, Y, LineColor);
  };
  bool Focus = Focused();
  // A handler that answers false has drawn everything itself: no row is drawn, and the control's
  // cdPostPaint stage is left out as well.
  if (IsCustomDrawn(dtControl, cdPrePaint) && !CustomDraw(Client, cdPrePaint)) return;
  const bool DrawItems = IsCustomDrawn(dtItem, cdPrePaint), AfterItems = IsCustomDrawn(dtItem, cdPostPaint);
  for (Integer I = Top; I < Integer(Rows.size()); ++I) {
    Integer Y = (I - Top) * H;
    if (Y >= Client.Bottom) break;
    TTreeNode* N = Rows[size_t(I)];
    TCustomDrawState State;
    if (N == FSelected) State.Include(cdsSelected);
    if (N == FSelected && Focus) State.Include(cdsFocused);
    if (N == FDropTarget) State.Include(cdsMarked);
    if (N->FCut) State.Include(cdsGrayed);
    if (!FEnabled) State.Include(cdsDisabled);
    bool PaintImages = true;
    C->Font()->Assign(FFont.get());
    // Each node starts from the control's colours: what the node before left in the brush (the
    // selection's colour, a button's frame) is not this one's background.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColor);
    // A handler that draws the node itself ends the work on this row, its cdPostPaint call
    // included.
    if (DrawItems && !CustomDrawItem(N, State, cdPrePaint, PaintImages)) continue;
    // What the handler chose for the node's text (the selection's look aside).
    const TColor TextColor = C->Font()->Color(), TextBack = C->Brush()->Color();
    const TFontStyles TextStyle = C->Font()->Style();
    Integer Level = N->Level() + (FShowRoot ? 1 : 0);
    Integer X = Level * FIndent;
    // The middle of the node's last indent step: with X at 19 and an indent of 19, Cx is 10.
    Integer Cx = X - FIndent / 2, Cy = Y + H / 2;
    if (FShowLines && Level > 0) {
      // The node's own joint, then the lines of the ancestors that have more siblings below.
      bool First = !N->FParent && !N->getPrevSibling();
      // The line of the first root starts at its middle, having nothing above it. That of a last
      // sibling ends there, with the + 1 because the end is not drawn.
      DottedV(Cx, First ? Cy : Y, N->getNextSibling() ? Y + H : Cy + 1);
      DottedH(Cx, X, Cy);
      Integer L = Level - 1;
      // P and the column L go up together. A parent without a later sibling leaves its column
      // empty, and the roots have a column only with ShowRoot.
      for (TTreeNode* P = N->FParent; P && L > 0; P = P->FParent, --L)
        if (P->getNextSibling() && (P->FParent || FShowRoot)) DottedV(L * FIndent - FIndent / 2, Y, Y + H);
    }
    if (FShowButtons && N->HasChildren() && Level > 0) {
      // A box of 9 by 9 pixels around the joint, filled first so that the dotted lines do not show
      // through it.
      TRect B(Cx - 4, Cy - 4, Cx + 5, Cy + 5);
      C->Brush()->SetColor(FColor);
      C->FillRect(B);
      C->Brush()->SetColor(clGrayText);
      C->FrameRect(B);
      C->Pen()->SetColor(clWindowText);
      C->MoveTo(Cx - 2, Cy);
      C->LineTo(Cx + 3, Cy);
      // The horizontal stroke alone is the minus of an open node; a folded one gets the second
      // stroke, which makes a plus.
      if (!N->FExpanded) {
        C->MoveTo(Cx, Cy - 2);
        C->LineTo(Cx, Cy + 3);
      }
    }
    if (FStateImages && N->FStateIndex >= 0 && PaintImages) {
      FStateImages->Draw(C, X, Y + (H - FStateImages->Height()) / 2, N->FStateIndex, FEnabled);
      X += FStateImages->Width();
    }
    bool Sel = N == FSelected;
    if (FImages && PaintImages) {
      // The handlers run just before the index is read, so they can still choose the image for
      // this painting.
      if (Sel) GetSelectedIndex(N);
      else GetImageIndex(N);
      Integer Image = Sel ? N->FSelectedIndex : N->FImageIndex;
      if (Image >= 0) {
        if (N->FOverlayIndex >= 0)
          FImages->DrawOverlay(C, X, Y + (H - FImages->Height()) / 2, Image, TOverlay(N->FOverlayIndex), FEnabled);
        else FImages->Draw(C, X, Y + (H - FImages->Height()) / 2, Image, FEnabled);
      }
      // The step is taken even when the index was negative and nothing was drawn, so texts of one
      // level stay in line.
      X += FImages->Width() + 1;
    }
    // Of what the handler did to the font, its colour and style are taken over. Another face or
    // size is dropped, since the row height is measured with the control's font.
    C->Font()->Assign(FFont.get());
    C->Font()->SetColor(TextColor);
    C->Font()->SetStyle(TextStyle);
    Integer TW = C->TextWidth(N->FText);
    TRect T(X, Y, X + TW + 4, Y + H);
    if (FRowSelect) T.Right = Client.Right;
    // A drop target looks selected whether or not the view has the focus.
    bool ShowSel = (Sel && (Focus || !FHideSelection)) || N == FDropTarget;
    if (ShowSel) PaintSelection(C, T, Focus || N == FDropTarget);
    else {
      // Disabled and cut nodes are grey even when the handler chose a colour.
      if (!FEnabled || N->FCut) C->Font()->SetColor(clGrayText);
      // Filled only if the handler chose another background, since the whole client area already
      // has the control's colour.
      if (TextBack != FColor) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(TextBack);
        C->FillRect(T);
      }
    }
    // A clear brush lets the text go over the background just drawn without a box of its own.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(X + 2, Y + (H - C->TextHeight("Ag")) / 2, N->FText);
    if (Sel && Focus) {
      C->Brush()->SetStyle(bsSolid);
      C->DrawFocusRect(T);
    }
    // The answer is ignored, as the node has been drawn by now.
    if (AfterItems) CustomDrawItem(N, State, cdPostPaint, PaintImages);
  }
  if (IsCustomDrawn(dtControl, cdPostPaint)) CustomDraw(Client, cdPostPaint);
}

// ---- Input

void TCustomTreeView::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomTreeView::WMKeyDown(TMessage& Message) {
  if (DoKeyDown(Message)) return;
  TTreeNode* S = FSelected;
  std::vector<TTreeNode*> Rows = VisibleNodes();
  if (Rows.empty()) return DefaultHandler(&Message);
  Integer Page = std::max(1, ClientRect().Height() / std::max(ItemHeight(), 1));
  // -1 without a selection, so Down goes to the first row.
  Integer Row = S ? Integer(std::find(Rows.begin(), Rows.end(), S) - Rows.begin()) : -1;
  // Clamped to the rows, so a step past either end chooses the end row; if that is the selected
  // one, SetSelected does nothing.
  auto Go = [&](Integer R) { SetSelected(Rows[size_t(std::clamp(R, 0, Integer(Rows.size()) - 1))]); };
  switch (Message.WParam) {
    case VK_UP: Go(Row < 0 ? 0 : Row - 1); return;
    case VK_DOWN: Go(Row + 1); return;
    case VK_HOME: Go(0); return;
    case VK_END: Go(Integer(Rows.size()) - 1); return;
    case VK_F2:
      if (S) S->EditText();
      return;
    // One row stays in common: with a page of 10, Page Up goes from row 20 to 11 and Page Down to
    // 29.
    case VK_PRIOR: Go(Row - Page + 1); return;
    case VK_NEXT: Go(Row + Page - 1); return;
    // The first press folds an open node, the next one goes to its parent.
    case VK_LEFT:
      if (!S) Go(0);
      else if (S->FExpanded) S->SetExpanded(false);
      else if (S->FParent) SetSelected(S->FParent);
      return;
    // The mirror of Left: a folded node opens, an open one passes the selection to its first
    // child.
    case VK_RIGHT:
      if (!S) Go(0);
      else if (S->HasChildren() && !S->FExpanded) S->SetExpanded(true);
      else if (S->FExpanded && !S->FChildren.empty()) SetSelected(S->FChildren.front());
      return;
    case VK_ADD:
      if (S) S->SetExpanded(true);
      return;
    case VK_SUBTRACT:
      if (S) S->SetExpanded(false);
      return;
    case VK_MULTIPLY:
      if (S) S->Expand(true);
      return;
    default: break;
  }
  DefaultHandler(&Message);
}

void TCustomTreeView::WMChar(TMessage& Message) {
  if (DoKeyPress(Message)) return;
  const auto Key = static_cast<WideChar>(Message.WParam);
  // Control characters are no text to search for.
  if (Key < 32 || Key == 127) return DefaultHandler(&Message);
  std::vector<TTreeNode*> Rows = VisibleNodes();
  if (Rows.empty()) return;
  const UInt64 Now = GetTickCount64();
  // A key within a second of the last one goes on with the name being typed; a longer pause starts
  // a new one.
  const bool Continues = !FTyped.empty() && Now - FTypedAt <= 1000;
  FTypedAt = Now;
  const AnsiString Char = WideToUtf8(std::u16string_view(&Key, 1));
  // The same letter again steps through the names that start with it.
  const bool Repeated = Continues && FTyped == Char;
  // b and then a search for ba; b and then b again stay at b and step on to the next match.
  FTyped = Continues && !Repeated ? FTyped + Char : Char;
  const Integer Count = Integer(Rows.size());
  const Integer Row = FSelected ? Integer(std::find(Rows.begin(), Rows.end(), FSelected) - Rows.begin()) : -1;
  // A longer name may still match the selected node; a new one starts after it.
  const Integer First = Row < 0 ? 0 : Continues && !Repeated ? Row : Row + 1;
  // Each row is tried once, wrapping round at the end: with 5 rows and First at 4 the order is 4,
  // 0, 1, 2, 3. First may equal Count, which the remainder turns into 0.
  for (Integer I = 0; I < Count; ++I) {
    TTreeNode* N = Rows[size_t((First + I) % Count)];
    if (N->FText.size() >= FTyped.size() && SameText(N->FText.substr(0, FTyped.size()), FTyped)) {
      SetSelected(N);
      return;
    }
  }
}

void TCustomTreeView::WMLButtonDown(TMessage& Message) {
  TCustomControl::WMLButtonDown(Message);
  Integer X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  // Looked up after the inherited handling, so a change to the tree made there leaves no stale
  // node here.
  TTreeNode* N = GetNodeAt(X, Y);
  if (!N) return;
  Integer Level = N->Level() + (FShowRoot ? 1 : 0);
  // The middle of the button's step: at level 1 with an indent of 19 it is 10, and x from 1 to 18
  // counts as the button. Such a click folds or unfolds and does not select.
  Integer ButtonX = Level * FIndent - FIndent / 2;
  if (FShowButtons && N->HasChildren() && Level > 0 && X >= ButtonX - FIndent / 2 && X < Level * FIndent) {
    N->SetExpanded(!N->FExpanded);
    return;
  }
  // The row's label and images take a click, the whole row with RowSelect.
  if (X >= Level * FIndent || FRowSelect) {
    SetSelected(N);
    // N is used again only when it did become the selection: OnChanging may have refused it, or a
    // handler may have deleted it.
    if (FAutoExpand && N == FSelected) N->SetExpanded(true);
  }
}

// A double click on a node's text folds or unfolds it; OnDblClick comes for a double click
// anywhere in the view, as the system's tree views do.
void TCustomTreeView::WMLButtonDblClk(TMessage& Message) {
  TControl::WMLButtonDblClk(Message);
  // Called here only without csClickEvents, the style that leaves double clicks to the inherited
  // handling, so OnDblClick is not raised twice.
  if (!FControlStyle.Contains(csClickEvents)) DblClick();
  Integer X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  // Looked up after DblClick, whose handler may have changed the nodes.
  TTreeNode* N = GetNodeAt(X, Y);
  if (N && X >= (N->Level() + (FShowRoot ? 1 : 0)) * FIndent) N->SetExpanded(!N->FExpanded);
}

void TCustomTreeView::WMVScroll(TMessage& Message) {
  std::vector<TTreeNode*> Rows = VisibleNodes();
  if (Rows.empty()) return;
  Integer Top = Integer(std::find(Rows.begin(), Rows.end(), FTopItem) - Rows.begin());
  if (Top >= Integer(Rows.size())) Top = 0;
  Integer Page = std::max(1, ClientRect().Height() / std::max(ItemHeight(), 1));
  if (!ScrollRequest(Message, Top, 1, Page, Integer(Rows.size()))) return;
  // Keeps the last page full, by the same limit as UpdateScrollBar.
  Top = std::clamp(Top, 0, std::max(0, Integer(Rows.size()) - Page));
  SetTopItem(Rows[size_t(Top)]);
}

void TCustomTreeView::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) return;
  // The wheel goes through WMVScroll, so it has the same limits as the scroll bar.
  ScrollByWheel(Message, [this](TMessage& M) { WMVScroll(M); });
}

void TCustomTreeView::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  // Another height changes the page and may pull the top row back.
  UpdateScrollBar();
}

void TCustomTreeView::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // The selection looks different with the focus, and with HideSelection it shows only then.
  Invalidate();
}

void TCustomTreeView::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  Invalidate();
}

// ---- Custom drawing

bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage) {
  // The simple events run before the painting only; the advanced ones at every stage.
  switch (Target) {
    case dtControl: return DrawsCustom(OnCustomDraw, OnAdvancedCustomDraw, Stage);
    case dtItem: return DrawsCustom(OnCustomDrawItem, OnAdvancedCustomDrawItem, Stage);
    case dtSubItem: return false;
  }
  return false;
}

bool TCustomTreeView::CustomDraw(const TRect& ARect, TControlDrawStage Stage) {
  return RunCustomDraw(this, OnCustomDraw, OnAdvancedCustomDraw, ARect, Stage);
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TControlDrawStage Stage,
                                     bool& PaintImages) {
  bool Default = true;
  PaintImages = true;
  // Both handlers share Default: the advanced one runs second and sees, and may change, what the
  // simple one answered.
  if (Stage == cdPrePaint && OnCustomDrawItem) OnCustomDrawItem(this, Node, State, Default);
  if (OnAdvancedCustomDrawItem) OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, Default);
  return Default;
}

// ---- Editing node texts in place

bool TTreeNode::EditText() {
  TCustomTreeView* T = TreeView();
  return T && T->BeginEdit(this);
}

// Does nothing while another node is being edited. Cancel is turned round here, since FinishEdit
// asks whether to accept.
void TTreeNode::EndEdit(bool Cancel) {
  TCustomTreeView* T = TreeView();
  if (T && T->FEditNode == this) T->FinishEdit(!Cancel);
}

bool TCustomTreeView::IsEditing() const { return FEditNode && FEditor && FEditor->Editing(); }

bool TCustomTreeView::BeginEdit(TTreeNode* Node) {
  // The holding check comes first, so OnEditing is not asked about a node of another tree.
  if (!HoldsNode(Node) || !CanEdit(Node)) return false;
  // An edit still open is finished as accepted before the new one begins.
  if (FEditNode) FinishEdit(true);
  // Has to come before DisplayRect, which gives an empty rectangle for a hidden node.
  Node->MakeVisible();
  TRect R = Node->DisplayRect(true);
  // At least 60 pixels, so that a short or empty text leaves room to type.
  R.Right = std::max(R.Right, R.Left + 60);
  StartItemEdit(this, FEditor, FEditNode, Node, R, Node->FText, [this](bool Accept) { FinishEdit(Accept); });
  return true;
}

void TCustomTreeView::FinishEdit(bool Accept) {
  // The text is still read from FEditor after the edit has ended, so the editor has to outlive it.
  if (TTreeNode* Node = EndItemEdit(this, FEditor, FEditNode, Accept)) Edit(Node, FEditor->Text());
}

void TCustomTreeView::Edit(TTreeNode* Node, AnsiString S) {
  {
    TGuardScope Guard(Node, "the node is being edited");
    OnEdited(this, Node, S);
  }
  // Set after the guard's scope has ended, with the text as OnEdited left it; SetText may sort the
  // siblings.
  if (Node) Node->SetText(S);
}

}  // namespace qw
