// The common controls' base classes and helpers: tool buttons that follow their actions, list
// views with work areas and icon options, and the tree view's own error.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/FormTestKit.h"
#include "ui/ActnList.h"
#include "base/DateTime.h"
#include "ui/Calendars.h"
#include "ui/ComCtrls.h"

namespace qw::test {
namespace {

// Controls made through Put belong to the form F, so no test here deletes one itself.
class CommonControlClasses : public OneFormTest {
protected:
  // The owner is the form even when Parent is another control. A tool button put on a tool bar,
  // for example, has the bar as parent and the form as owner.
  template <class T>
  T* Put(TWinControl* Parent = nullptr) {
    auto* C = new T(F.get());
    C->SetParent(Parent ? Parent : F.get());
    return C;
  }
};

TEST_F(CommonControlClasses, AToolButtonFollowsItsActionsCheckAndImage) {
  auto* Bar = Put<TToolBar>();
  auto* B = Put<TToolButton>(Bar);
  auto* Action = new TAction(F.get());
  Action->SetActionList(new TActionList(F.get()));
  B->SetAction(Action);
  auto* Link = dynamic_cast<TToolButtonActionLink*>(B->ActionLink());
  ASSERT_NE(Link, nullptr);
  Action->SetChecked(true);
  EXPECT_TRUE(B->Down());
  Action->SetImageIndex(3);
  EXPECT_EQ(B->ImageIndex(), 3);
  Action->SetChecked(false);
  EXPECT_FALSE(B->Down());
  // A button set apart from its action keeps its own image.
  B->SetImageIndex(1);
  // The button's image is 1 while the action's is still 3, so the two no longer agree and the new
  // index 5 is not passed on.
  Action->SetImageIndex(5);
  EXPECT_EQ(B->ImageIndex(), 1);
}

TEST_F(CommonControlClasses, ControlsMakeTheirOwnActionLinks) {
  auto* L = Put<TListView>();
  auto* Action = new TAction(F.get());
  L->SetAction(Action);
  // The cast gives null for a link of a different class, so this checks the kind of link and not
  // just that one exists.
  EXPECT_NE(dynamic_cast<TListViewActionLink*>(L->ActionLink()), nullptr);
}

TEST_F(CommonControlClasses, ListItemsLieInTheWorkAreaThatHoldsThem) {
  auto* L = Put<TListView>();
  L->SetBounds(0, 0, 200, 200);
  L->SetViewStyle(vsReport);
  for (Integer I = 0; I < 6; ++I) L->Items()->Add()->SetCaption("item");
  F->Show();
  Pump();
  const TRect First = L->Items()->Item(0)->DisplayRect();
  const TRect Last = L->Items()->Item(5)->DisplayRect();
  // The work areas below are split at the top of the last row. Were the rows not stacked, both
  // items would fall in the same area and the test would prove nothing.
  ASSERT_GT(Last.Top, First.Top);
  EXPECT_EQ(L->Items()->Item(0)->WorkArea(), -1);
  TWorkArea* Top = L->WorkAreas()->Add();
  // The upper area ends where row 5 begins, so item 0 lies in area 0 and item 5 in area 1.
  Top->SetRect({0, 0, 200, Last.Top});
  TWorkArea* Bottom = L->WorkAreas()->Add();
  Bottom->SetRect({0, Last.Top, 200, 200});
  EXPECT_EQ(L->Items()->Item(0)->WorkArea(), 0);
  EXPECT_EQ(L->Items()->Item(5)->WorkArea(), 1);
  // An item's work area is an index into the collection. Removing area 0 leaves item 0 in none,
  // which reads as -1, and moves the lower area from index 1 to 0, so item 5 now answers 0.
  L->WorkAreas()->Delete(0);
  EXPECT_EQ(L->Items()->Item(0)->WorkArea(), -1);
  EXPECT_EQ(L->Items()->Item(5)->WorkArea(), 0);
  Bottom->SetDisplayName("Done");
  EXPECT_EQ(Bottom->DisplayName(), "Done");
}

TEST_F(CommonControlClasses, IconOptionsCopyAndKeepTheirDefaults) {
  auto* A = Put<TListView>();
  auto* B = Put<TListView>();
  EXPECT_EQ(A->IconOptions()->Arrangement(), iaTop);
  EXPECT_TRUE(A->IconOptions()->WrapText());
  A->IconOptions()->SetArrangement(iaLeft);
  A->IconOptions()->SetAutoArrange(true);
  B->SetIconOptions(A->IconOptions());
  EXPECT_EQ(B->IconOptions()->Arrangement(), iaLeft);
  EXPECT_TRUE(B->IconOptions()->AutoArrange());
}

TEST_F(CommonControlClasses, TreeViewsRaiseTheirOwnErrorForMissingNodes) {
  auto* T = Put<TTreeView>();
  TTreeNode* Root = T->Items()->Add(nullptr, "root");
  T->Items()->AddChild(Root, "child");
  // The tree's list numbers nodes of all levels in one sequence: root is 0 and child is 1, so 2 is
  // one past the end. A node's own Item counts only its children, so for Root just index 0 exists.
  EXPECT_THROW(T->Items()->Item(2), ETreeViewError);
  EXPECT_THROW(Root->Item(1), ETreeViewError);
  EXPECT_THROW(Root->Item(-1), ETreeViewError);
  EXPECT_EQ(T->Items()->Item(1)->Text(), "child");
}

TEST_F(CommonControlClasses, ANodeInNoTreeJoinsTheTreeItIsMovedInto) {
  auto* T = Put<TTreeView>();
  TTreeNode* Root = T->Items()->Add(nullptr, "root");
  TTreeNode* Made = T->CreateNode();
  Made->SetText("made");
  EXPECT_FALSE(Made->InTree());
  // Nothing goes under it, and the view neither selects nor shows it.
  EXPECT_THROW(T->Items()->AddChild(Made, "x"), ETreeViewError);
  EXPECT_THROW(T->SetSelected(Made), ETreeViewError);
  EXPECT_THROW(T->SetTopItem(Made), ETreeViewError);
  // Moving is what brings a detached node into a tree. It becomes Root's first child, and Count,
  // which takes in nodes of every level, goes from 1 to 2.
  Made->MoveTo(Root, naAddChild);
  EXPECT_TRUE(Made->InTree());
  EXPECT_EQ(T->Items()->Count(), 2) << "the last root stays";
  EXPECT_EQ(Root->Item(0), Made);
  TTreeNode* Added = T->CreateNode();
  // AddNode inserts the very node it is given and returns it, rather than making another. With no
  // relative and naAddFirst it lands ahead of the existing root. A second call with the same node
  // throws, because it is already in the tree.
  EXPECT_EQ(T->Items()->AddNode(Added, nullptr, "added", nullptr, naAddFirst), Added);
  EXPECT_EQ(T->Items()->GetFirstNode(), Added);
  EXPECT_THROW(T->Items()->AddNode(Added, nullptr, "again", nullptr, naAdd), ETreeViewError);
  T->Items()->Clear();  // frees them with the tree's own
  EXPECT_EQ(T->Items()->Count(), 0);
}

TEST_F(CommonControlClasses, ANodeMovedIntoAnotherTreeBelongsToItWithItsChildren) {
  auto* A = Put<TTreeView>();
  auto* B = Put<TTreeView>();
  TTreeNode* Target = B->Items()->Add(nullptr, "b");
  TTreeNode* Moved = A->Items()->Add(nullptr, "a");
  TTreeNode* Child = A->Items()->AddChild(Moved, "c");
  // The selected node is the child, not the node about to be moved, so the test also shows that a
  // view drops a selection lying deeper in the branch it loses.
  A->SetSelected(Child);
  // A list adds nothing under another tree's node, and a view selects only its own.
  EXPECT_THROW(A->Items()->AddChild(Target, "x"), ETreeViewError);
  EXPECT_THROW(A->SetSelected(Target), ETreeViewError);
  // The whole branch goes along: A falls from 2 nodes to 0 and B rises from 1 to 3. Owner and
  // TreeView must change on the child too, not only on the node that was moved.
  Moved->MoveTo(Target, naAddChild);
  EXPECT_EQ(A->Items()->Count(), 0);
  EXPECT_EQ(A->Selected(), nullptr);
  EXPECT_EQ(B->Items()->Count(), 3);
  EXPECT_EQ(Child->Owner(), B->Items());
  EXPECT_EQ(Child->TreeView(), B);
  B->SetSelected(Child);
  B->Items()->Clear();
  EXPECT_EQ(B->Items()->Count(), 0);
  EXPECT_EQ(B->Selected(), nullptr);
}

/// A report-style list view of Count items called a0, a1, ... shown on the form.
class ListViews : public CommonControlClasses {
protected:
  // The form is shown and its messages handled before the list is returned, so callers can read
  // item rectangles and row counts at once. A Count of 0 gives an empty list for tests that add
  // their own captions.
  TListView* MakeList(Integer Count, TViewStyle Style = vsReport) {
    auto* L = Put<TListView>();
    L->SetBounds(0, 0, 200, 200);
    L->SetViewStyle(Style);
    for (Integer I = 0; I < Count; ++I) L->Items()->Add()->SetCaption("a" + std::to_string(I));
    F->Show();
    Pump();
    return L;
  }
};

TEST_F(ListViews, OnChangingCanRefuseAChange) {
  TListView* L = MakeList(3);
  std::vector<std::string> Log;
  // The event comes before the change, so a refused change is logged as well and the caption read
  // here is still the old one. Everything asked of item 1 is refused.
  L->OnChanging = [&](TObject*, TListItem* Item, TItemChange Change, bool& Allow) {
    Log.push_back(Item->Caption() + ":" + std::to_string(Integer(Change)));
    Allow = Item->Index() != 1;
  };
  L->Items()->Item(0)->SetSelected(true);
  L->Items()->Item(1)->SetSelected(true);
  L->Items()->Item(1)->SetCaption("b");
  L->Items()->Item(1)->SetCut(true);
  EXPECT_TRUE(L->Items()->Item(0)->Selected());
  EXPECT_FALSE(L->Items()->Item(1)->Selected());
  EXPECT_EQ(L->Items()->Item(1)->Caption(), "a1");
  EXPECT_FALSE(L->Items()->Item(1)->Cut());
  // Selecting and cutting both report change 2, a new caption reports 0. The refused selection of
  // item 1 leaves item 0 selected and adds no entry for it.
  EXPECT_EQ(Log, (std::vector<std::string>{"a0:2", "a1:2", "a1:0", "a1:2"}));
}

TEST_F(ListViews, FindCaptionAndFindDataStartWrapAndMatchPrefixes) {
  TListView* L = MakeList(0);
  for (const char* S : {"apple", "Banana", "apricot", "banana"}) L->Items()->Add()->SetCaption(S);
  // The list's own address serves as a value that no other item carries.
  L->Items()->Item(2)->SetData(L);
  // Captions by index: 0 apple, 1 Banana, 2 apricot, 3 banana. From 0, "ap" finds 0 if the start
  // counts and 2 if it does not. From 2 without the start it finds nothing, unless wrapping leads
  // back to 0. Case is ignored, and "ban" needs Partial to match. A start of 9, past the end,
  // still reaches 0 by wrapping.
  struct {
    Integer Start;
    const char* Value;
    bool Partial, Inclusive, Wrap;
    Integer Expected;  // -1: none
  } Cases[] = {
      {0, "ap", true, true, false, 0},   {0, "ap", true, false, false, 2},     {2, "ap", true, false, false, -1},
      {2, "ap", true, false, true, 0},   {0, "banana", false, true, false, 1}, {1, "BANANA", false, false, false, 3},
      {0, "ban", false, true, true, -1}, {9, "apple", false, true, true, 0},
  };
  for (const auto& C : Cases) {
    TListItem* I = L->FindCaption(C.Start, C.Value, C.Partial, C.Inclusive, C.Wrap);
    EXPECT_EQ(I ? I->Index() : -1, C.Expected) << C.Start << " " << C.Value;
  }
  // The flags are inclusive, then wrap. Only item 2 matches: the search from 0 reaches it, the one
  // from 2 skips its own start and ends, and the one from 3 comes round to it.
  EXPECT_EQ(L->FindData(0, L, true, false), L->Items()->Item(2));
  EXPECT_EQ(L->FindData(2, L, false, false), nullptr);
  EXPECT_EQ(L->FindData(3, L, false, true), L->Items()->Item(2));
}

TEST_F(ListViews, GetNextItemWalksByStateAndPlace) {
  TListView* L = MakeList(4, vsReport);
  // Without multiple selection, items 1 and 3 could not stay selected together.
  L->SetMultiSelect(true);
  L->Items()->Item(1)->SetSelected(true);
  L->Items()->Item(3)->SetSelected(true);
  L->Items()->Item(3)->SetCut(true);
  // A null start searches from the beginning, while a given start item is itself passed over. All
  // the states asked for must hold: item 1 is selected but not cut, so the pair of states finds
  // item 3. An empty set accepts any item.
  EXPECT_EQ(L->GetNextItem(nullptr, sdAll, TItemStates{isSelected}), L->Items()->Item(1));
  EXPECT_EQ(L->GetNextItem(L->Items()->Item(1), sdAll, TItemStates{isSelected}), L->Items()->Item(3));
  EXPECT_EQ(L->GetNextItem(nullptr, sdAll, TItemStates{isSelected, isCut}), L->Items()->Item(3));
  EXPECT_EQ(L->GetNextItem(L->Items()->Item(3), sdAll, TItemStates{isSelected}), nullptr);
  EXPECT_EQ(L->GetNextItem(L->Items()->Item(1), sdBelow, TItemStates{}), L->Items()->Item(2));
  EXPECT_EQ(L->GetNextItem(L->Items()->Item(1), sdAbove, TItemStates{}), L->Items()->Item(0));
  EXPECT_EQ(L->GetNextItem(L->Items()->Item(1), sdRight, TItemStates{}), nullptr);
  const TRect R = L->Items()->Item(2)->DisplayRect();
  EXPECT_EQ(L->GetNearestItem({R.Left + 1, R.Top + 1}, sdAll), L->Items()->Item(2));
  // A point above the list has item 0 as the nearest one below it; a point under the last row has
  // none.
  EXPECT_EQ(L->GetNearestItem({R.Left + 1, -50}, sdBelow), L->Items()->Item(0));
  EXPECT_EQ(L->GetNearestItem({R.Left + 1, 500}, sdBelow), nullptr);
}

TEST_F(ListViews, HitTestsTellWhatLiesAtAPoint) {
  TListView* L = MakeList(2, vsReport);
  const TRect R = L->Items()->Item(0)->DisplayRect();
  const Integer W = L->ClientWidth(), H = L->ClientHeight();
  // A hit test result is a sum of bits, since one point can be several things at once, such as on
  // an item and on its label.
  auto Bits = [](std::initializer_list<THitTest> Hits) {
    Integer B = 0;
    for (THitTest T : Hits) B |= HitBit(T);
    return B;
  };
  // Points outside the client area tell the side they lie on, and both sides at a corner: 4 past
  // the width and the height is below and to the right. Two rows leave the bottom of the list
  // empty, hence htNowhere there.
  struct {
    Integer X, Y, Expected;
  } Cases[] = {
      {R.Left + 5, R.Top + 2, Bits({THitTest::htOnItem, THitTest::htOnLabel})},
      {5, H - 2, Bits({THitTest::htNowhere})},
      {5, -3, Bits({THitTest::htAbove})},
      {W + 4, H + 4, Bits({THitTest::htBelow, THitTest::htToRight})},
      {-1, 5, Bits({THitTest::htToLeft})},
  };
  for (const auto& C : Cases) EXPECT_EQ(L->GetHitTestInfoAt(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

TEST_F(ListViews, ItemsKnowTheyAreBeingDeletedAndLeaveNoDropTargetBehind) {
  TListView* L = MakeList(3);
  std::vector<bool> Deleting;
  // Deleting is read inside the event, while the item still exists; after the delete it could not
  // be asked.
  L->OnDeletion = [&](TObject*, TListItem* Item) { Deleting.push_back(Item->Deleting()); };
  L->Items()->Item(1)->SetDropTarget(true);
  EXPECT_EQ(L->DropTarget(), L->Items()->Item(1));
  // A list has a single drop target, so marking item 0 takes the mark from item 1. Item 0 is then
  // deleted as the current target, which must leave null and not a dangling pointer.
  L->Items()->Item(0)->SetDropTarget(true);
  EXPECT_FALSE(L->Items()->Item(1)->DropTarget());
  EXPECT_FALSE(L->Items()->Item(0)->Deleting());
  L->Items()->Delete(0);
  EXPECT_EQ(Deleting, std::vector<bool>{true});
  EXPECT_EQ(L->DropTarget(), nullptr);
}

TEST_F(ListViews, ScrollingMovesTheViewOrigin) {
  TListView* L = MakeList(40, vsReport);
  const Integer Rows = L->VisibleRowCount();
  ASSERT_GT(Rows, 2);
  EXPECT_EQ(L->ViewOrigin(), TPoint(0, 0));
  // The row height is measured from two neighbouring rows, so the test does not depend on the
  // font.
  const Integer RowH = L->Items()->Item(1)->DisplayRect().Top - L->Items()->Item(0)->DisplayRect().Top;
  L->Scroll(0, 3 * RowH);
  EXPECT_EQ(L->ViewOrigin(), TPoint(0, 3 * RowH));
  EXPECT_EQ(L->TopItem(), L->Items()->Item(3));
  // Going back 10 rows from row 3 would end at -7; the view stops at the first item instead.
  L->Scroll(0, -10 * RowH);
  EXPECT_EQ(L->TopItem(), L->Items()->Item(0));
  // The bounds cover all 40 items, including those scrolled out of sight.
  const TRect B = L->BoundingRect();
  EXPECT_EQ(B.Top, L->Items()->Item(0)->DisplayRect().Top);
  EXPECT_EQ(B.Bottom, L->Items()->Item(39)->DisplayRect().Bottom);
}

TEST_F(CommonControlClasses, TreeViewsTellWhatLiesAtAPoint) {
  auto* T = Put<TTreeView>();
  T->SetBounds(0, 0, 200, 200);
  TTreeNode* Root = T->Items()->Add(nullptr, "root");
  TTreeNode* Child = T->Items()->AddChild(Root, "child");
  // The child has to be visible before its rectangle can be used for the points below.
  Root->Expand(false);
  F->Show();
  Pump();
  const TRect Text = Child->DisplayRect(true);
  const TRect RootText = Root->DisplayRect(true);
  auto Bits = [](THitTest A, THitTest B) { return HitBit(A) | HitBit(B); };
  // The points are taken from the text rectangles. Past the end of the text is still on the item,
  // far left in the child's row is its indent, and just left of the root's text is its expand
  // button. At 190 the two rows are long past.
  struct {
    Integer X, Y, Expected;
  } Cases[] = {
      {Text.Left + 2, Text.Top + 2, Bits(THitTest::htOnItem, THitTest::htOnLabel)},
      {Text.Right + 5, Text.Top + 2, Bits(THitTest::htOnItem, THitTest::htOnRight)},
      {2, Text.Top + 2, HitBit(THitTest::htOnIndent)},
      {RootText.Left - 4, RootText.Top + 2, HitBit(THitTest::htOnButton)},
      {5, 190, HitBit(THitTest::htNowhere)},
      {5, -1, HitBit(THitTest::htAbove)},
  };
  for (const auto& C : Cases) EXPECT_EQ(T->GetHitTestInfoAt(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

TEST_F(CommonControlClasses, TreeViewsSelectOneNodeAndSayWhichComesNext) {
  auto* T = Put<TTreeView>();
  TTreeNode* A = T->Items()->Add(nullptr, "a");
  TTreeNode* B = T->Items()->Add(nullptr, "b");
  TTreeNode* C = T->Items()->AddChild(B, "c");
  T->Select(B, {});
  EXPECT_EQ(T->SelectionCount(), 1);
  EXPECT_EQ(T->Selections(0), B);
  // B is the last root, so the choice falls back to its previous sibling A; its child C is not
  // considered. Further down, C has no siblings at all and its parent B is chosen.
  EXPECT_EQ(T->FindNextToSelect(), A);
  EXPECT_THROW(T->Subselect(A, false), ETreeViewError);
  EXPECT_THROW(T->Selections(1), ETreeViewError);
  // Passing true keeps the primary selection, so B remains. Deselecting A, which is not selected,
  // changes nothing either.
  T->ClearSelection(true);
  EXPECT_EQ(T->Selected(), B);
  T->Deselect(A);
  EXPECT_EQ(T->Selected(), B);
  T->Deselect(B);
  EXPECT_EQ(T->SelectionCount(), 0);
  T->Select(C, {});
  EXPECT_EQ(T->FindNextToSelect(), B);
  // Deleting the selected node selects the next one; the node knows it is going.
  std::vector<std::string> Log;
  T->OnDeletion = [&](TObject*, TTreeNode* N) { Log.push_back(N->Text() + (N->Deleting() ? "!" : "?")); };
  // C is now both selected and the drop target, so one deletion checks that each of the two
  // references is renewed or dropped.
  C->SetDropTarget(true);
  T->Items()->Delete(C);
  EXPECT_EQ(T->Selected(), B);
  EXPECT_EQ(T->DropTarget(), nullptr);
  EXPECT_EQ(Log, std::vector<std::string>{"c!"});
}

TEST_F(CommonControlClasses, TreeViewsAskForNodeImagesWhenTheyDrawThem) {
  auto* T = Put<TTreeView>();
  T->SetBounds(0, 0, 200, 200);
  auto* Images = new TImageList(F.get());
  T->SetImages(Images);
  TTreeNode* N = T->Items()->Add(nullptr, "n");
  std::vector<std::string> Asked;
  // The handler answers by setting the index on the node itself, which is why the value 2 can be
  // read from N after painting.
  T->OnGetImageIndex = [&](TObject*, TTreeNode* Node) {
    Asked.push_back("image " + Node->Text());
    Node->SetImageIndex(2);
  };
  T->OnGetSelectedIndex = [&](TObject*, TTreeNode* Node) { Asked.push_back("selected " + Node->Text()); };
  F->Show();
  Pump();
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), "image n");
  EXPECT_EQ(N->ImageIndex(), 2);
  // Emptying the log makes its front the first question of the new painting, where the selected
  // node is asked for its selected image before anything else.
  Asked.clear();
  T->SetSelected(N);
  T->Repaint();
  Pump();
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.front(), "selected n");
}

TEST_F(CommonControlClasses, ToolBarsCountTheRowsTheirButtonsTake) {
  auto* Bar = Put<TToolBar>();
  Bar->SetWrapable(true);
  Bar->SetBounds(0, 0, 60, 80);
  for (Integer I = 0; I < 5; ++I) Put<TToolButton>(Bar);
  Bar->ArrangeButtons();
  // At least one button goes in a row, even if it is wider than the bar. The expected rows are 5
  // buttons divided by that number, rounded up: with 2 to a row, (5 + 1) / 2 = 3.
  const Integer PerRow = std::max<Integer>(1, 60 / Bar->ButtonExtent().cx);
  EXPECT_EQ(Bar->RowCount(), (5 + PerRow - 1) / PerRow);
  Bar->SetWrapable(false);
  Bar->ArrangeButtons();
  EXPECT_EQ(Bar->RowCount(), 1);
}

TEST_F(CommonControlClasses, CalendarsTakeADateInCalendarFieldsWithinTheirLimits) {
  auto* Cal = Put<TMonthCalendar>();
  Cal->SetMinDate(EncodeDate(2024, 1, 1));
  Cal->SetMaxDate(EncodeDate(2024, 12, 31));
  Cal->SetDate(EncodeDate(2024, 6, 1));
  // The fields run year, month, day of week, day, then hour to milliseconds. Besides the
  // impossible values, the refused dates are the day before the minimum and the day after the
  // maximum.
  struct {
    TSystemTime Value;
    bool Taken;
  } Cases[] = {
      {{2024, 3, 0, 15, 0, 0, 0, 0}, true},   {{2024, 2, 0, 30, 0, 0, 0, 0}, false},  // no such day
      {{2023, 12, 0, 31, 0, 0, 0, 0}, false}, {{2025, 1, 0, 1, 0, 0, 0, 0}, false},
      {{2024, 3, 0, 15, 25, 0, 0, 0}, false},  // no such hour
  };
  for (const auto& C : Cases) {
    // Read anew for each case, because the first one is taken and moves the date from 1 June to 15
    // March. A refused value returns false without throwing and must leave that date alone.
    const TDateTime Before = Cal->Date();
    EXPECT_EQ(Cal->MsgSetDateTime(C.Value), C.Taken) << C.Value.wYear << "-" << C.Value.wMonth << "-" << C.Value.wDay;
    EXPECT_EQ(Cal->Date(), C.Taken ? EncodeDate(C.Value.wYear, C.Value.wMonth, C.Value.wDay) : Before);
  }
}

}  // namespace
}  // namespace qw::test
