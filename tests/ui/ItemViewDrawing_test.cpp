// List and tree views drawn by their custom-draw events, captions edited in place, items kept in
// the order of an OnCompare handler, list views whose items their owner keeps, items placed by
// hand, typing to find an item, hot tracking.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Strings.h"
#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/ComCtrls.h"
#include "ui/Graphics.h"

namespace qw::test {
namespace {

// The helpers put a filled list view or tree view on the fixture's form, show it, focus it and
// pump messages, so injected keys and mouse moves have a live target. Painted then draws a view
// into a bitmap without waiting for a paint message, and Has searches part of that bitmap for a
// colour. Many tests attach handlers that append to a log and compare the whole log, so a missing,
// extra or misplaced event shows up as well as a wrong one.
class ItemViews : public OneFormTest {
protected:
  /// A list view of Count items a0, a1, ... with a sub-item b0, b1, ... each, shown and focused.
  TListView* MakeList(Integer Count, TViewStyle Style = vsReport) {
    auto* L = new TListView(F.get());
    L->SetParent(F.get());
    L->SetBounds(0, 0, 300, 200);
    L->SetViewStyle(Style);
    // Two columns of 100 make the rows 200 wide inside a view of 300. The custom-draw test counts
    // on this: a point 150 to the right of a row's left edge lies in the sub-item's column.
    L->Columns()->Add()->SetWidth(100);
    L->Columns()->Add()->SetWidth(100);
    for (Integer I = 0; I < Count; ++I) {
      TListItem* Item = L->Items()->Add();
      Item->SetCaption("a" + std::to_string(I));
      Item->SubItems()->Add("b" + std::to_string(I));
    }
    F->Show();
    L->SetFocus();
    Pump();
    return L;
  }
  TTreeView* MakeTree() {
    auto* T = new TTreeView(F.get());
    T->SetParent(F.get());
    T->SetBounds(0, 0, 200, 200);
    TTreeNode* Root = T->Items()->Add(nullptr, "root");
    T->Items()->AddChild(Root, "leaf");
    // Expanded so that the leaf shows and gets painted. In Items the root is index 0 and the leaf
    // index 1, which the tests use directly.
    Root->Expand(false);
    F->Show();
    T->SetFocus();
    Pump();
    return T;
  }
  /// Paints C (a custom control or a list view) into a bitmap of its size and answers the bitmap.
  template <class TPainted>
  static std::unique_ptr<TBitmap> Painted(TPainted* C) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(C->ClientWidth(), C->ClientHeight());
    // While Scope lives, the control's canvas draws on the bitmap's handle, so Paint and any
    // handler using Sender->Canvas() both end up in B. The cast is unchecked: C's canvas has to be
    // a TControlCanvas.
    TCanvasPaintScope Scope(static_cast<TControlCanvas*>(C->Canvas()), B->Canvas()->Handle());
    C->Paint();
    return B;
  }
  static bool Has(TBitmap* B, TRect R, TColor Colour) {
    // Right and Bottom are excluded, and an empty rectangle answers false. The match is exact,
    // pixel by pixel; ColorToRGB first turns system colours such as clHighlight into the plain RGB
    // that GetPixel returns.
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X)
        if (GetPixel(B->Canvas()->Handle(), X, Y) == COLORREF(ColorToRGB(Colour))) return true;
    return false;
  }
};

TEST_F(ItemViews, ListViewsRunTheirCustomDrawEventsAsTheyPaint) {
  TListView* L = MakeList(3);
  std::vector<std::string> Log;
  auto StageName = [](TControlDrawStage S) { return S == cdPrePaint ? "pre" : "post"; };
  L->OnAdvancedCustomDraw = [&](TCustomListView*, const TRect&, TControlDrawStage Stage, bool&) {
    Log.push_back(std::string("control ") + StageName(Stage));
  };
  L->OnCustomDrawItem = [&](TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& Default) {
    Log.push_back(Item->Caption() + (State.Contains(cdsSelected) ? " selected" : ""));
    // The handler's brush fills the item; a1 is drawn by the handler alone.
    if (Item->Index() == 0) Sender->Canvas()->Brush()->SetColor(clRed);
    // Refusing the default for a1 also drops its sub-item event, which is why the expected log has
    // "a1" but no "a1 sub 1". Sub-items count from 1.
    Default = Item->Index() != 1;
  };
  L->OnCustomDrawSubItem = [&](TCustomListView*, TListItem* Item, Integer SubItem, TCustomDrawState, bool&) {
    Log.push_back(Item->Caption() + " sub " + std::to_string(SubItem));
  };
  L->Items()->Item(2)->SetSelected(true);
  // The answers follow from the handlers assigned above: the advanced control handler covers the
  // stage after painting, while the sub-items have just the plain handler, which covers the stage
  // before.
  EXPECT_TRUE(L->IsCustomDrawn(dtControl, cdPostPaint));
  EXPECT_TRUE(L->IsCustomDrawn(dtSubItem, cdPrePaint));
  EXPECT_FALSE(L->IsCustomDrawn(dtSubItem, cdPostPaint));
  auto B = Painted(L);
  EXPECT_EQ(Log, (std::vector<std::string>{"control pre", "a0", "a0 sub 1", "a1", "a2 selected", "a2 sub 1",
                                           "control post"}));
  const TRect R0 = L->Items()->Item(0)->DisplayRect(), R2 = L->Items()->Item(2)->DisplayRect();
  // The sample lies in the second column, so a0's red must reach beyond its caption. The same spot
  // in a2 must not be red: the brush colour set for one item may not carry over to later ones.
  EXPECT_TRUE(Has(B.get(), {R0.Left + 150, R0.Top + 2, R0.Left + 160, R0.Top + 4}, clRed));
  EXPECT_FALSE(Has(B.get(), {R2.Left + 150, R2.Top + 2, R2.Left + 160, R2.Top + 4}, clRed));
  // A control-level handler that draws everything itself leaves no item to the default.
  Log.clear();
  // The advanced handler is still assigned and logs "control pre". With the default refused,
  // neither the items nor the "control post" stage follow.
  L->OnCustomDraw = [&](TCustomListView*, const TRect&, bool& Default) { Default = false; };
  Painted(L);
  EXPECT_EQ(Log, std::vector<std::string>{"control pre"});
}

TEST_F(ItemViews, TreeViewsRunTheirCustomDrawEventsAndMayHideImages) {
  TTreeView* T = MakeTree();
  std::vector<std::string> Log;
  T->OnAdvancedCustomDrawItem = [&](TCustomTreeView*, TTreeNode* Node, TCustomDrawState, TControlDrawStage Stage,
                                    bool& PaintImages, bool& Default) {
    Log.push_back(Node->Text() + (Stage == cdPrePaint ? " pre" : " post"));
    PaintImages = false;
    // The default is refused just for the leaf before it is painted, so "leaf pre" has no "leaf
    // post" after it, while the root gets both stages.
    Default = Node->Text() != "leaf" || Stage != cdPrePaint;
  };
  Painted(T);
  EXPECT_EQ(Log, (std::vector<std::string>{"root pre", "root post", "leaf pre"}));
  EXPECT_TRUE(T->IsCustomDrawn(dtItem, cdPostPaint));
  EXPECT_FALSE(T->IsCustomDrawn(dtControl, cdPrePaint));
}

TEST_F(ItemViews, CaptionsAreEditedInAControlOverTheItem) {
  TListView* L = MakeList(3);
  std::vector<std::string> Edited;
  // The handler runs before the caption changes, so the log pairs the old caption with the typed
  // text. S is passed by reference, and what the handler leaves in it becomes the caption.
  L->OnEdited = [&](TObject*, TListItem* Item, AnsiString& S) {
    Edited.push_back(Item->Caption() + ">" + S);
    if (S == "no") S = "changed";
  };
  // The cases run in order on the same item and build on each other: a1 becomes "new", Escape
  // drops "lost" and leaves "new", then "no" is replaced by the handler with "changed".
  const struct {
    const char* Typed;
    Integer EndKey;
    const char* Caption;
  } Cases[] = {{"new", VK_RETURN, "new"}, {"lost", VK_ESCAPE, "new"}, {"no", VK_RETURN, "changed"}};
  TListItem* Item = L->Items()->Item(1);
  for (const auto& C : Cases) {
    ASSERT_TRUE(Item->EditCaption());
    Pump();
    EXPECT_TRUE(L->IsEditing());
    auto* Editor = dynamic_cast<TCustomEdit*>(FindControl(GetFocus()));
    ASSERT_NE(Editor, nullptr) << "the editor has the focus";
    // The whole caption starts out selected, so the injected text replaces it instead of being
    // added to it.
    EXPECT_EQ(Editor->SelLength(), Integer(Item->Caption().size()));
    // The editor lies over the item.
    const TRect R = Item->DisplayRect();
    EXPECT_EQ(Editor->Top(), R.Top);
    InjectText(C.Typed);
    InjectKeyStroke(C.EndKey);
    Pump();
    EXPECT_FALSE(L->IsEditing()) << C.Typed;
    EXPECT_EQ(Item->Caption(), C.Caption) << C.Typed;
    EXPECT_EQ(FindControl(GetFocus()), L);
  }
  // Two entries for three edits: the one ended by Escape never reaches OnEdited.
  EXPECT_EQ(Edited, (std::vector<std::string>{"a1>new", "new>no"}));
  // F2 edits the focused item; CancelEdit keeps the caption; OnEditing and ReadOnly refuse.
  L->SetItemFocused(L->Items()->Item(0));
  InjectKeyStroke(VK_F2);
  Pump();
  EXPECT_TRUE(L->IsEditing());
  InjectText("zz");
  Pump();
  L->Items()->Item(0)->CancelEdit();
  EXPECT_EQ(L->Items()->Item(0)->Caption(), "a0");
  L->OnEditing = [](TObject*, TListItem* I, bool& Allow) { Allow = I->Index() != 2; };
  EXPECT_FALSE(L->Items()->Item(2)->EditCaption());
  L->SetReadOnly(true);
  // With the handler gone, the refusal below comes from ReadOnly alone.
  L->OnEditing = nullptr;
  EXPECT_FALSE(L->Items()->Item(0)->EditCaption());
  EXPECT_FALSE(L->IsEditing());
}

TEST_F(ItemViews, AnItemDeletedWhileEditedEndsTheEditUnchanged) {
  TListView* L = MakeList(2);
  bool EditedRan = false;
  L->OnEdited = [&](TObject*, TListItem*, AnsiString&) { EditedRan = true; };
  ASSERT_TRUE(L->Items()->Item(1)->EditCaption());
  L->Items()->Delete(1);
  // Checked before any message is pumped: Delete itself must close the editor. The Pump that
  // follows gives queued messages their chance to run OnEdited late, which would fail the last
  // check.
  EXPECT_FALSE(L->IsEditing());
  Pump();
  EXPECT_FALSE(EditedRan);
}

TEST_F(ItemViews, TreeNodesAreEditedInPlace) {
  TTreeView* T = MakeTree();
  TTreeNode* Leaf = T->Items()->Item(1);
  ASSERT_TRUE(Leaf->EditText());
  Pump();
  EXPECT_TRUE(T->IsEditing());
  InjectText("x");
  Pump();
  // The argument means cancel: true drops the typed "x" and keeps "leaf", while false further down
  // stores "twig".
  Leaf->EndEdit(true);
  EXPECT_EQ(Leaf->Text(), "leaf");
  ASSERT_TRUE(Leaf->EditText());
  Pump();
  InjectText("twig");
  Pump();
  Leaf->EndEdit(false);
  EXPECT_EQ(Leaf->Text(), "twig");
  T->SetSelected(T->Items()->Item(0));
  InjectKeyStroke(VK_F2);
  Pump();
  EXPECT_TRUE(T->IsEditing());
  InjectText("top");
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(T->Items()->Item(0)->Text(), "top");
  T->SetReadOnly(true);
  EXPECT_FALSE(Leaf->EditText());
}

TEST_F(ItemViews, ViewsSortedByDataFollowTheirCompareHandler) {
  // The handler orders by caption backwards, so an order by caption would show as a fault.
  std::vector<TObject*> Senders;
  TListView* L = MakeList(3);
  L->OnCompare = TLVCompareEvent([&](TObject* Sender, TListItem* A, TListItem* B, Integer, Integer& R) {
    Senders.push_back(Sender);
    // The negated comparison gives descending captions: a2, a1, a0.
    R = -AnsiCompareStr(A->Caption(), B->Caption());
  });
  L->SetSortType(stData);
  const char* Listed[] = {"a2", "a1", "a0"};
  for (Integer I = 0; I < 3; ++I) EXPECT_EQ(L->Items()->Item(I)->Caption(), Listed[I]);

  TTreeView* T = MakeTree();
  T->Items()->Add(nullptr, "stem");
  T->OnCompare = TTVCompareEvent([&](TObject* Sender, TTreeNode* A, TTreeNode* B, Integer, Integer& R) {
    Senders.push_back(Sender);
    R = -AnsiCompareStr(A->Text(), B->Text());
  });
  T->SetSortType(stData);
  T->Items()->AddChild(T->Items()->GetFirstNode(), "bud");
  // After the sort and the insertion of "bud" the nodes are stem, bud, root, leaf, so Item(2) is
  // the root. "twig" must land before "leaf" because a new child is placed by the handler's
  // backward order, not appended.
  T->Items()->AddChild(T->Items()->Item(2), "twig");
  EXPECT_EQ(T->Items()->TextOf(), "stem\r\n\tbud\r\nroot\r\n\ttwig\r\n\tleaf\r\n");
  ASSERT_FALSE(Senders.empty());
  for (TObject* S : Senders) EXPECT_TRUE(S == L || S == T);
  // The list was sorted before the tree had its handler, so the first call must name the list and
  // the last one the tree.
  EXPECT_EQ(Senders.front(), L);
  EXPECT_EQ(Senders.back(), T);
}

TEST_F(ItemViews, OwnerDataListsAskTheirOwnerForWhatTheyShow) {
  TListView* L = MakeList(0);
  L->SetOwnerData(true);
  std::vector<std::pair<Integer, Integer>> Hints;
  Integer Fetched = 0;
  L->OnData = [&](TObject*, TListItem* Item) {
    ++Fetched;
    Item->SetCaption("item " + std::to_string(Item->Index()));
    // Reading an item from OnData does not ask again.
    EXPECT_EQ(Item->Owner()->Item(Item->Index()), Item);
  };
  L->OnDataHint = [&](TObject*, Integer From, Integer To) { Hints.emplace_back(From, To); };
  // Index is the handler's answer, and leaving it untouched means nothing was found, as with
  // "none". A partial search arrives as ifPartialString, a full one as ifExactString; starting at
  // 3, the latter answers 3 + 1 = 4.
  L->OnDataFind = [&](TObject*, TItemFind Find, const AnsiString& S, const TPoint&, Pointer, Integer Start,
                      TItemSearchDirection, bool, Integer& Index) {
    if (Find == ifPartialString && S == "item 7") Index = 7;
    if (Find == ifExactString) Index = Start + 1;
  };
  L->Items()->SetCount(10000);
  EXPECT_EQ(L->Items()->Count(), 10000);
  EXPECT_EQ(L->Items()->Item(4321)->Caption(), "item 4321");
  Painted(L);
  // One paint gives one hint, covering the rows in view: it starts at 0 and ends between 4 and 19,
  // far from the 10000 items. Fetched also includes the earlier read of item 4321.
  ASSERT_EQ(Hints.size(), 1u);
  EXPECT_EQ(Hints[0].first, 0);
  EXPECT_GT(Hints[0].second, 3);
  EXPECT_LT(Hints[0].second, 20);
  EXPECT_LT(Fetched, 40) << "only what shows is asked for";
  EXPECT_EQ(L->FindCaption(0, "item 7", true, true, false), L->Items()->Item(7));
  EXPECT_EQ(L->FindCaption(3, "x", false, true, false)->Index(), 4);
  EXPECT_EQ(L->FindCaption(0, "none", true, true, false), nullptr);
  L->Items()->SetCount(3);
  EXPECT_EQ(L->Items()->Count(), 3);
}

TEST_F(ItemViews, OwnerDataListsTellOfRangeSelections) {
  TListView* L = MakeList(0);
  L->SetOwnerData(true);
  L->SetMultiSelect(true);
  L->Items()->SetCount(10);
  std::vector<std::string> Log;
  L->OnDataStateChange = [&](TObject*, Integer From, Integer To, TItemStates, TItemStates New) {
    Log.push_back(std::to_string(From) + "-" + std::to_string(To) + (New.Contains(isSelected) ? " selected" : ""));
  };
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_DOWN, true);
  InjectKeyStroke(VK_DOWN, true);
  Pump();
  // The plain Down sets the anchor at item 0 and logs nothing. The two strokes with the extra
  // argument extend the selection, and each reports the full range from the anchor, not just the
  // row added.
  EXPECT_EQ(Log, (std::vector<std::string>{"0-1 selected", "0-2 selected"}));
}

TEST_F(ItemViews, IconViewItemsStayWhereTheyArePutUntilArranged) {
  TListView* L = MakeList(4, vsIcon);
  // Taken before the item is moved, as the place arDefault must bring it back to.
  const TRect Home = L->Items()->Item(2)->DisplayRect();
  TListItem* Item = L->Items()->Item(2);
  Item->SetPosition({150, 120});
  EXPECT_EQ(Item->Position(), TPoint(150, 120));
  EXPECT_EQ(Item->DisplayRect().TopLeft(), TPoint(150, 120));
  EXPECT_EQ(L->GetItemAt(155, 125), Item);
  Item->SetLeft(40);
  EXPECT_EQ(Item->Left(), 40);
  EXPECT_EQ(Item->Top(), 120);
  // Snapping puts it on the nearest cell of the grid; arranging puts every item back in order.
  L->Arrange(arSnapToGrid);
  const TRect Cell = L->Items()->Item(1)->DisplayRect();
  // Cells are the size of an item's rectangle and start at 0, so a snapped position is a whole
  // multiple of that width and height.
  EXPECT_EQ(Item->Left() % Cell.Width(), 0);
  EXPECT_EQ(Item->Top() % Cell.Height(), 0);
  L->Arrange(arDefault);
  EXPECT_EQ(Item->DisplayRect(), Home);
  // The report view keeps its rows.
  L->SetViewStyle(vsReport);
  const TPoint Row = Item->Position();
  Item->SetPosition({5, 5});
  EXPECT_EQ(Item->Position(), Row);
}

TEST_F(ItemViews, TypingFindsAnItemByItsCaption) {
  TListView* L = MakeList(0, vsList);
  for (const char* S : {"pear", "apple", "apricot", "banana"}) L->Items()->Add()->SetCaption(S);
  Pump();
  // "a" alone would also fit "apple" at index 1. Landing on "apricot" at index 2 shows that the
  // letters are gathered into one search string.
  InjectText("apr");
  Pump();
  EXPECT_EQ(L->GetSearchString(), "apr");
  EXPECT_EQ(L->ItemFocused(), L->Items()->Item(2));
  EXPECT_TRUE(L->Items()->Item(2)->Selected());
}

// Typing a name in a tree view selects the next shown node that starts with it; after a pause a
// new name starts, and the same letter again goes on to the next such node.
TEST_F(ItemViews, TypingInATreeViewSelectsANodeByItsName) {
  TTreeView* T = MakeTree();
  TTreeNode* Root = T->Items()->GetFirstNode();
  for (const char* S : {"bin", "boot", "etc", "home"}) T->Items()->AddChild(Root, S);
  T->SetSelected(Root);
  Pump();
  InjectText("ho");
  Pump();
  ASSERT_NE(T->Selected(), nullptr);
  EXPECT_EQ(T->Selected()->Text(), "home");
  // Without the pause the next letter would extend "ho" to "hob", which fits no node. Since "home"
  // is the last node, finding "bin" also means that the search wraps round to the top.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  InjectText("b");
  Pump();
  EXPECT_EQ(T->Selected()->Text(), "bin") << "after a pause a new name starts";
  InjectText("b");
  Pump();
  EXPECT_EQ(T->Selected()->Text(), "boot") << "the same letter again goes on to the next";
}

// Only the selected node is drawn in the selection's colour: the nodes below it, with buttons or
// without, keep the view's background.
TEST_F(ItemViews, ATreeViewDrawsOnlyTheSelectedNodeSelected) {
  TTreeView* T = MakeTree();
  TTreeNode* Root = T->Items()->GetFirstNode();
  TTreeNode* Folder = T->Items()->AddChild(Root, "folder");
  T->Items()->AddChild(Folder, "inner");
  Folder->Expand(false);
  T->Items()->AddChild(Root, "after");
  T->SetSelected(Root);
  Pump();
  auto B = Painted(T);
  // Asserted first because the loop below checks for a missing colour, and would pass on a bitmap
  // where nothing had been drawn.
  ASSERT_TRUE(Has(B.get(), Root->DisplayRect(true), clHighlight)) << "the selected node is drawn selected";
  for (TTreeNode* N = Root->GetNext(); N; N = N->GetNext())
    EXPECT_FALSE(Has(B.get(), N->DisplayRect(true), clHighlight)) << N->Text();
}

TEST_F(ItemViews, HotTrackingFollowsTheMouse) {
  TListView* L = MakeList(3);
  InjectMouseMove(At(L, L->Items()->Item(1)->DisplayRect().TopLeft() + TPoint(3, 3)));
  Pump();
  EXPECT_EQ(L->HotItem(), nullptr);
  L->SetHotTrack(true);
  L->SetHotTrackStyles(TListHotTrackStyles{htUnderlineHot});
  InjectMouseMove(At(L, L->Items()->Item(2)->DisplayRect().TopLeft() + TPoint(3, 3)));
  Pump();
  EXPECT_EQ(L->HotItem(), L->Items()->Item(2));
  // The list is 300 wide, so x = 350 is on the bare form: leaving the view must clear the hot
  // item.
  InjectMouseMove(At(F.get(), {350, 50}));
  Pump();
  EXPECT_EQ(L->HotItem(), nullptr);
}

}  // namespace
}  // namespace qw::test
