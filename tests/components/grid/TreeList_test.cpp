// The tree-list grid as a person and its owner use it: rows of a tree as they expand and
// collapse, sorting, focus and selection by keys and clicks, incremental search, editing in a cell
// through the input driver, the header's sizing and sort clicks, the clipboard, and painting only
// what is in view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/StringList.h"
#include "components/grid/InplaceEdit.h"
#include "components/grid/TreeList.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Each test starts with a fresh form holding a 360 by 240 grid with its header on. F owns the form
// and the form, as the grid's owner, frees the grid, so G is a bare pointer that is good only
// while F is. SetUp leaves the form hidden: tests of the node model work that way, and tests that
// inject input call ShowAndFocus first.
class TreeList : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 420, 320);
    G = new TdxTreeList(F.get());
    G->SetParent(F.get());
    G->SetBounds(10, 10, 360, 240);
    G->SetShowHeader(true);
  }
  void TearDown() override {
    // The form and its grid go before the base fixture is torn down. Handlers set by a test may
    // still refer to that test's locals, which have ended by now.
    F.reset();
    FormTest::TearDown();
  }
  /// Columns with these captions, each 100 wide.
  void Columns(std::initializer_list<const char*> Captions) {
    // Columns are added to those already there. No width is set, so the 100 is the grid's own
    // default, and the header test counts on it for the place of the first edge.
    for (const char* C : Captions) G->CreateColumn()->SetCaption(C);
  }
  /// A root node (or a child of Parent) with these texts.
  TdxTreeListNode* Row(std::vector<AnsiString> Texts, TdxTreeListNode* Parent = nullptr) {
    TdxTreeListNode* N = G->Add(Parent);
    N->SetTexts(std::move(Texts));
    return N;
  }
  void ShowAndFocus() {
    // The focus is set once the form is shown, and Pump then handles what both calls queued, so
    // that keys injected next find the grid with the keyboard.
    F->Show();
    G->SetFocus();
    Pump();
  }
  /// The first texts of the rows shown, in order.
  std::vector<std::string> Shown(Integer Column = 0) {
    // Rows counts the rows as displayed, at whatever depth, while Items counts the children of one
    // level. A child of a collapsed node is therefore in Items but missing here.
    std::vector<std::string> R;
    for (Integer I = 0; I < G->RowCount(); ++I) R.push_back(G->Rows(I)->Strings(Column));
    return R;
  }
  /// The centre of a cell on the screen.
  TPoint CellPoint(TdxTreeListNode* N, Integer Column) {
    // CellRect answers in client coordinates and the injected mouse takes screen ones. The
    // rectangle holds for the present scroll position and column widths, so ask for the point just
    // before using it.
    TRect R = G->CellRect(N, G->Columns(Column));
    return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  /// Each step runs once the one before has been handled, as a person types: the keys after one
  /// that opens or closes an editor reach the window that has the focus by then.
  void Keys(std::initializer_list<std::function<void()>> Steps) {
    for (const auto& Do : Steps) {
      Do();
      Pump();
    }
  }
  // Strokes injected inside one step are queued together and pumped once at its end. That suits
  // keys for the same window; use the list form when a later key needs the focus to have moved.
  void Keys(std::function<void()> Do) { Keys({std::move(Do)}); }
  /// Types Text a character at a time.
  void Type(std::string_view Text) {
    // Each character is pumped by itself, because the first one may open an editor that has to be
    // focused before the second arrives.
    for (char C : Text) Keys([C] { InjectText(std::string(1, C)); });
  }
  std::unique_ptr<TForm> F;
  TdxTreeList* G = nullptr;
};

TEST_F(TreeList, RowsFollowExpansionAndCollapsingMovesTheFocusUp) {
  Columns({"Name"});
  TdxTreeListNode* A = Row({"a"});
  TdxTreeListNode* A1 = Row({"a1"}, A);
  Row({"a2"}, A);
  Row({"a1x"}, A1);
  Row({"b"});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b"}));
  // Nodes start collapsed, yet the absolute count takes them all: a, a1, a1x, a2 and b make 5. The
  // absolute index runs in the same tree order, which puts a1 at 1.
  EXPECT_EQ(G->AbsoluteCount(), 5);
  EXPECT_EQ(A1->AbsoluteIndex(), 1);
  EXPECT_EQ(A1->VisibleIndex(), -1) << "hidden under a collapsed parent";
  // With true the whole branch opens, so a1 opens too and a1x shows; with false, as further down,
  // only the node itself does.
  A->Expand(true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"}));
  EXPECT_EQ(A1->Level(), 1);
  // Row 2 is a1x, two levels below A, so the focus has to climb past a1, which is being hidden as
  // well.
  G->SetFocusedNode(G->Rows(2));
  // False closes A alone and leaves a1 marked as expanded, which is why a1x returns when A is
  // opened again.
  A->Collapse(false);
  EXPECT_EQ(G->FocusedNode(), A) << "the focus inside a collapsed branch goes to the branch";
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b"}));
  A->Expand(false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "a1", "a1x", "a2", "b"})) << "a1 kept its expansion";
}

TEST_F(TreeList, DeletingANodeMovesTheFocusToANeighbourAndTellsTheOwner) {
  Columns({"Name"});
  for (const char* S : {"a", "b", "c"}) Row({S});
  std::vector<std::string> Deleted;
  // The handler reads the node's text, so the event must come while the node is still whole,
  // before it is freed.
  G->OnDeletion = TdxTreeListNodeEvent([&](TObject*, TdxTreeListNode* N) { Deleted.push_back(N->Strings(0)); });
  G->SetFocusedNode(G->Items(1));
  // Deleting b moves c down to index 1, and the focus goes to the row that took the place. The
  // second delete at index 1 has no row after it, so the focus falls back to a.
  G->Items(1)->Delete();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "c"}));
  ASSERT_NE(G->FocusedNode(), nullptr);
  EXPECT_EQ(G->FocusedNode()->Strings(0), "c");
  G->Items(1)->Delete();
  EXPECT_EQ(G->FocusedNode()->Strings(0), "a") << "the last row gives the focus to the one before";
  G->ClearNodes();
  EXPECT_EQ(G->FocusedNode(), nullptr);
  // ClearNodes reports its nodes through the same event as Delete, hence the closing "a".
  EXPECT_EQ(Deleted, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(TreeList, ClearingSelectedNodesLeavesNoSelection) {
  Columns({"Name"});
  for (const char* S : {"a", "b"}) Row({S});
  G->Items(0)->SetSelected(true);
  G->Items(1)->SetSelected(true);
  // The selection refers to nodes, so freeing them has to take them out of it. The row added
  // afterwards shows that a new node does not come in selected.
  G->ClearNodes();
  EXPECT_EQ(G->SelectionCount(), 0);
  Row({"c"});
  EXPECT_TRUE(G->Selections().empty());
}

// Rows freed inside an update are gone from the rows shown before it (the sanitizer build sees
// a stale one written to when the update ends).
TEST_F(TreeList, RowsFreedInsideAnUpdateLeaveNothingBehind) {
  Columns({"Name"});
  for (const char* S : {"a", "b", "c"}) Row({S});
  // The three rows are on show before the update starts, so the grid has rows for nodes that are
  // then freed while its refresh is held back.
  EXPECT_EQ(G->RowCount(), 3);
  G->BeginUpdate();
  G->ClearNodes();
  for (const char* S : {"x", "y"}) Row({S});
  // Items(0) is x, a node both added and freed within the one update, which leaves y alone at the
  // end.
  G->Items(0)->Delete();
  G->EndUpdate();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"y"}));
}

TEST_F(TreeList, SortingOrdersEveryLevelAndTheCompareEventDecides) {
  struct TCase {
    const char* Name;
    TdxSortOrder Order;
    bool ByLength;
    std::vector<std::string> Rows;
  };
  const TCase Cases[] = {
      {"ascending, case ignored", soAscending, false, {"alpha", "Beta", "b1", "B2", "gamma"}},
      {"descending", soDescending, false, {"gamma", "Beta", "b1", "B2", "alpha"}},
      {"the compare event decides (by length)", soAscending, true, {"gamma", "Beta", "b1", "B2", "alpha"}},
  };
  for (const TCase& C : Cases) {
    // Nodes, columns and handler are all renewed for each case, so that neither the sort order nor
    // the compare event of the last one carries over.
    G->ClearNodes();
    G->DestroyColumns();
    Columns({"Name"});
    G->OnCompare = nullptr;
    // R arrives holding the text comparison, and the handler overwrites it only when lengths
    // differ. Alpha and gamma (5 letters) go before Beta (4), while alpha against gamma is a tie
    // and stays in text order.
    if (C.ByLength)
      G->OnCompare = TdxTreeListCompareEvent([](TObject*, TdxTreeListNode* A, TdxTreeListNode* B, Integer& R) {
        // Longer first; equal lengths keep the text order the grid offered.
        if (A->Strings(0).size() != B->Strings(0).size())
          R = Integer(B->Strings(0).size()) - Integer(A->Strings(0).size());
      });
    Row({"gamma"});
    TdxTreeListNode* Beta = Row({"Beta"});
    Row({"B2"}, Beta);
    Row({"b1"}, Beta);
    Row({"alpha"});
    // Beta is opened so that Shown includes its children and proves their level sorted too.
    Beta->Expand(false);
    // Setting the order sorts at once, each level by itself: descending gives B2 before b1, but
    // both stay under Beta.
    G->Columns(0)->SetSorted(C.Order);
    std::vector<std::string> Want = C.Rows;
    if (C.Order == soDescending) Want = {"gamma", "Beta", "B2", "b1", "alpha"};
    if (C.ByLength) Want = {"alpha", "gamma", "Beta", "b1", "B2"};
    EXPECT_EQ(Shown(), Want) << C.Name;
  }
}

TEST_F(TreeList, ACompareEventThatRaisesLeavesEveryNodeOnceAndTheLevelInItsOrder) {
  Columns({"Name"});
  // A handler that raises at call Raise (0: never) and counts its calls; the first call on the
  // child level is noted.
  Integer Calls = 0, Raise = 0, FirstChildCall = 0;
  // R is left untouched, so the order is the grid's own text order. Calls is raised before the
  // test against Raise, so a Raise of 0 matches no call.
  G->OnCompare = TdxTreeListCompareEvent([&](TObject*, TdxTreeListNode* A, TdxTreeListNode*, Integer&) {
    ++Calls;
    if (A->Parent() && !FirstChildCall) FirstChildCall = Calls;
    if (Calls == Raise) throw Exception("compare failed");
  });
  // Rebuilds the same unsorted tree each time: five roots, with b holding four children and
  // expanded. Calls is zeroed last, so that only the comparisons of the sort that follows are
  // counted.
  auto Build = [&] {
    G->ClearNodes();
    for (const char* S : {"d", "b", "a", "e", "c"}) Row({S});
    TdxTreeListNode* B = G->Items(1);
    for (const char* S : {"z", "x", "w", "y"}) Row({S}, B);
    B->Expand(false);
    Calls = 0;
  };
  const std::vector<std::string> Old = {"d", "b", "z", "x", "w", "y", "a", "e", "c"};
  // The roots sorted, the children not (their level raised).
  const std::vector<std::string> RootsSorted = {"a", "b", "z", "x", "w", "y", "c", "d", "e"};
  Build();
  // A first run with nothing raised gives the number of comparisons and the call at which the
  // child level begins. The loop then repeats the same sort on the same tree, failing at each of
  // those calls in turn.
  G->Columns(0)->SetSorted(soAscending);
  const Integer Total = Calls;
  // A value above 1 means the roots are compared before any child, which the choice of the
  // expected order below depends on.
  ASSERT_GT(FirstChildCall, 1);
  ASSERT_EQ(Shown(), (std::vector<std::string>{"a", "b", "w", "x", "y", "z", "c", "d", "e"}));
  for (Raise = 1; Raise <= Total; ++Raise) {
    // The sort is switched off before rebuilding, so the nodes stay in the order they were added
    // and the next SetSorted has a full sort to do.
    G->Columns(0)->SetSorted(soNone);
    Build();
    EXPECT_THROW(G->Columns(0)->SetSorted(soAscending), Exception) << "raised at call " << Raise;
    // A failure among the roots leaves the whole tree as built. From FirstChildCall on, the roots
    // are already in place and only b's children keep z, x, w, y. No level may end up half sorted.
    const std::vector<std::string>& Want = Raise < FirstChildCall ? Old : RootsSorted;
    // The nodes as their levels hold them, each numbered by its place, and the rows shown.
    std::vector<std::string> Nodes;
    for (Integer I = 0; I < G->Count(); ++I) {
      // An index that differs from the node's place would betray a node lost, doubled or not
      // renumbered when the sort broke off.
      EXPECT_EQ(G->Items(I)->Index(), I) << "raised at call " << Raise;
      Nodes.push_back(G->Items(I)->Strings(0));
      for (Integer J = 0; J < G->Items(I)->Count(); ++J) {
        EXPECT_EQ(G->Items(I)->Items(J)->Index(), J) << "raised at call " << Raise;
        Nodes.push_back(G->Items(I)->Items(J)->Strings(0));
      }
    }
    EXPECT_EQ(Nodes, Want) << "raised at call " << Raise;
    EXPECT_EQ(Shown(), Want) << "raised at call " << Raise;
  }
  // The handler refers to locals of this test, while the grid lives on until TearDown.
  G->OnCompare = nullptr;
}

TEST_F(TreeList, AutoSortRefreshKeepsRowsSortedAfterAnUpdate) {
  Columns({"Name"});
  // The option is added to the defaults here, where other tests replace the whole set.
  G->SetOptions(G->Options() + TdxTreeListOptions{aoAutoSortRefresh});
  G->Columns(0)->SetSorted(soAscending);
  G->BeginUpdate();
  for (const char* S : {"d", "b", "a", "c"}) Row({S});
  G->EndUpdate();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Item 0 is "a" after the sort. Its new text sends it to the end with no update around the
  // change and no further call to SetSorted.
  G->Items(0)->SetStrings(0, "z");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "c", "d", "z"})) << "a changed text moves its row";
}

TEST_F(TreeList, KeysMoveTheFocusAndShiftExtendsAMultiSelection) {
  Columns({"A", "B"});
  // Forty roots and one child make 41 rows when r1 is open, far more than fit in view, so End and
  // PageUp have to scroll.
  for (Integer I = 0; I < 40; ++I) Row({"r" + std::to_string(I), "x"});
  TdxTreeListNode* Parent = G->Items(1);
  Row({"child"}, Parent);
  // This replaces the default options, so only what multi-selection allows is in play.
  G->SetOptions({aoMultiSelect});
  ShowAndFocus();
  G->SetFocusedNode(G->Items(0));
  G->SetFocusedColumn(0);
  struct TStep {
    const char* Name;
    std::function<void()> Keys;
    const char* Focused;
    Integer Column, Selected;
  };
  const TStep Steps[] = {
      {"Down moves one row", [] { InjectKeyStroke(VK_DOWN); }, "r1", 0, 1},
      {"Right on a collapsed parent moves to the next column first", [] { InjectKeyStroke(VK_RIGHT); }, "r1", 1, 1},
      {"Left goes back a column", [] { InjectKeyStroke(VK_LEFT); }, "r1", 0, 1},
      {"+ expands, Down enters the child",
       [] {
         // The plus key has to come first: with r1 still collapsed, Down would land on r2.
         InjectKeyStroke(VK_ADD);
         InjectKeyStroke(VK_DOWN);
       },
       "child", 0, 1},
      {"Left on a leaf goes to its parent", [] { InjectKeyStroke(VK_LEFT); }, "r1", 0, 1},
      {"Shift+Down twice selects three rows",
       [] {
         // The range starts at r1, where the step before left the focus. As r1 is open, two moves
         // down pass the child and reach r2: three rows.
         InjectKeyStroke(VK_DOWN, true);
         InjectKeyStroke(VK_DOWN, true);
       },
       "r2", 0, 3},
      {"a plain move drops the range", [] { InjectKeyStroke(VK_UP); }, "child", 0, 1},
      {"Ctrl+End goes to the last row", [] { InjectKeyStroke(VK_END, false, true); }, "r39", 0, 1},
      {"PageUp goes a page up", [] { InjectKeyStroke(VK_PRIOR); }, nullptr, 0, 1},
      {"Ctrl+A selects every row", [] { InjectKeyStroke('A', false, true); }, nullptr, 0, 41},
  };
  // The steps build on each other: each starts from the focus, column and selection left by the
  // one before, so their order matters.
  for (const TStep& S : Steps) {
    Keys(S.Keys);
    ASSERT_NE(G->FocusedNode(), nullptr) << S.Name;
    // A null name means the row depends on how many rows fit in view; the page step is checked by
    // index after the loop.
    if (S.Focused) {
      EXPECT_EQ(G->FocusedNode()->Strings(0), S.Focused) << S.Name;
    }
    EXPECT_EQ(G->FocusedColumn(), S.Column) << S.Name;
    EXPECT_EQ(G->SelectionCount(), S.Selected) << S.Name;
  }
  // The last of 41 rows has index 40, and a page is as many rows as fit. With 10 in view the focus
  // would be at 30. Ctrl+A selected everything without moving it.
  EXPECT_EQ(G->FocusedNode()->VisibleIndex(), 40 - G->VisibleRowCount()) << "a page up from the last row";
  EXPECT_GE(G->FocusedNode()->VisibleIndex(), G->TopIndex()) << "the focused row is in view";
}

TEST_F(TreeList, ClicksSelectAndCtrlTogglesShiftExtends) {
  Columns({"A"});
  for (const char* S : {"a", "b", "c", "d"}) Row({S});
  G->SetOptions({aoMultiSelect});
  ShowAndFocus();
  // The plain click on b sets the start of the range, so Shift and a click on d take b, c and d.
  // Ctrl and a click on c then take c out again.
  InjectClick(mbLeft, CellPoint(G->Items(1), 0));
  Pump();
  // Shift is pressed and let go as keys of their own around the click, all queued in that order
  // before Pump.
  InjectKeyDown(VK_SHIFT);
  InjectClick(mbLeft, CellPoint(G->Items(3), 0));
  InjectKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(G->SelectionCount(), 3);
  InjectKeyDown(VK_CONTROL);
  InjectClick(mbLeft, CellPoint(G->Items(2), 0));
  InjectKeyUp(VK_CONTROL);
  Pump();
  std::vector<std::string> Sel;
  for (TdxTreeListNode* N : G->Selections()) Sel.push_back(N->Strings(0));
  EXPECT_EQ(Sel, (std::vector<std::string>{"b", "d"}));
  // Ctrl+C copies the selected rows, a line each.
  InjectKeyStroke('C', false, true);
  Pump();
  ASSERT_TRUE(OpenClipboard(0));
  std::string Text = GetClipboardData(CF_TEXT);
  CloseClipboard();
  // Clipboard text ends with a NUL, and going through c_str() drops it and whatever follows.
  EXPECT_EQ(std::string(Text.c_str()), "b\r\nd\r\n");
}

// A double click whose handler gives the keyboard to another control (a symbol opened in the
// editor) leaves it there: the second press does not take it back.
TEST_F(TreeList, ADoubleClickThatFocusesAnotherControlLeavesItTheKeyboard) {
  Columns({"A"});
  Row({"a"});
  auto* Other = new TEdit(F.get());
  Other->SetParent(F.get());
  Other->SetBounds(10, 260, 100, 24);
  Integer DoubleClicks = 0;
  G->OnDblClick = TNotifyEvent([&](TObject*) {
    ++DoubleClicks;
    // The focus moves while the grid is still handling the second press, which is the moment at
    // issue.
    Other->SetFocus();
  });
  ShowAndFocus();
  InjectClick(mbLeft, CellPoint(G->Items(0), 0));
  // Two clicks on one point with no Pump between them make the double click.
  InjectClick(mbLeft, CellPoint(G->Items(0), 0));
  Pump();
  EXPECT_EQ(DoubleClicks, 1);
  EXPECT_TRUE(Other->Focused());
  EXPECT_FALSE(G->Focused());
}

TEST_F(TreeList, IncrementalSearchMatchesWhatWasTypedUntilAPause) {
  // The clock moves only when told to, so the keys belong to one search however slowly the test
  // runs.
  TManualClockScope Clock;
  Columns({"Name"});
  for (const char* S : {"alpha", "beta", "Bravo", "charlie", "bx"}) Row({S});
  G->SetOptions({aoAutoSearch});  // with aoEditing typing would open the editor
  ShowAndFocus();
  G->SetFocusedNode(G->Items(0));
  Keys([] { InjectText("br"); });
  EXPECT_EQ(G->FocusedNode()->Strings(0), "Bravo") << "b then r, case ignored";
  EXPECT_EQ(G->SearchText(), "br");
  Keys([] { InjectText("q"); });
  EXPECT_EQ(G->FocusedNode()->Strings(0), "Bravo") << "a character that matches nothing is dropped";
  // The dropped q shows here: had it been kept, one Backspace would leave "br" and not "b".
  Keys([] { InjectKeyStroke(VK_BACK); });
  EXPECT_EQ(G->SearchText(), "b");
  // Without the pause, c would extend the search to "bc", which matches no row, and the focus
  // would stay where it was.
  Clock->Advance(2000);
  Keys([] { InjectText("c"); });
  EXPECT_EQ(G->FocusedNode()->Strings(0), "charlie") << "after a pause the search starts again";
}

TEST_F(TreeList, CellsAreEditedThroughTheInputDriver) {
  Columns({"Name", "Value"});
  G->Columns(1)->SetMaxLength(6);
  Row({"one", "1"});
  Row({"two", "2"});
  G->SetOptions({aoEditing});
  std::vector<std::string> Journal;
  G->OnEditing = TdxTreeListAllowEvent(
      [&](TObject*, TdxTreeListNode* N, bool&) { Journal.push_back("editing " + N->Strings(0)); });
  G->OnEdited =
      TdxTreeListNodeEvent([&](TObject*, TdxTreeListNode* N) { Journal.push_back("edited " + N->Strings(1)); });
  Integer Changes = 0;
  G->OnEditChange = TNotifyEvent([&](TObject*) { ++Changes; });
  ShowAndFocus();
  G->SetFocusedNode(G->Items(0));
  G->SetFocusedColumn(1);

  // Typing on a cell opens the editor with what was typed; Enter posts.
  Type("42");
  ASSERT_TRUE(G->Editing());
  Keys([] { InjectKeyStroke(VK_RETURN); });
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Items(0)->Strings(1), "42");
  // One change for each character: the 4 that opened the editor counts as well as the 2 typed into
  // it.
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(G->Focused()) << "the focus is back in the grid";

  // F2 opens with the cell's text; Escape cancels; the column's MaxLength applies.
  Keys({[] { InjectKeyStroke(VK_F2); },
        [] {
          InjectKeyStroke(VK_END);
          InjectText("345678");
        }});
  ASSERT_TRUE(G->Editing());
  // End puts the new text after 42. The eight characters of 42345678 are cut to the column's six.
  EXPECT_EQ(G->InplaceEditor()->GetEditingText(), u"423456");
  Keys([] { InjectKeyStroke(VK_ESCAPE); });
  EXPECT_EQ(G->Items(0)->Strings(1), "42");

  // A click on the focused cell opens it; Down posts and moves to the next row.
  InjectClick(mbLeft, CellPoint(G->Items(0), 1));
  Pump();
  ASSERT_TRUE(G->Editing());
  Keys([] {
    // The editor already has the focus, so the three strokes can go in one step. Home puts the
    // minus before 42.
    InjectKeyStroke(VK_HOME);
    InjectText("-");
    InjectKeyStroke(VK_DOWN);
  });
  EXPECT_EQ(G->Items(0)->Strings(1), "-42");
  EXPECT_EQ(G->FocusedNode(), G->Items(1));

  // Validation may refuse: the editor stays open with the text.
  G->OnEditValidate =
      TdxTreeListValidateEvent([](TObject*, TdxTreeListNode*, TdxTreeListColumn*, WideString& T, bool& Accept) {
        // Accept is settled on the text as typed, before T is rewritten: "fix" passes and is
        // stored as "fixed".
        Accept = T != u"bad";
        if (T == u"fix") T = u"fixed";
      });
  Type("bad");
  Keys([] { InjectKeyStroke(VK_RETURN); });
  EXPECT_TRUE(G->Editing());
  Keys([] {
    // Shift+Home selects the refused text back to its start, so that "fix" replaces it.
    InjectKeyStroke(VK_HOME, true);
    InjectText("fix");
    InjectKeyStroke(VK_RETURN);
  });
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Items(1)->Strings(1), "fixed") << "the validated text goes in";

  // The second "editing one" has no "edited" after it because Escape ended it. The refused Enter
  // adds no entry either.
  EXPECT_EQ(Journal, (std::vector<std::string>{"editing one", "edited 42", "editing one", "editing one", "edited -42",
                                               "editing two", "edited fixed"}));
}

TEST_F(TreeList, PickAndButtonCellsOpenTheirEditors) {
  Columns({"Name", "Pick", "File"});
  G->Columns(1)->SetEditKind(ekDropDown);
  G->Columns(1)->Items()->SetText("low\nmid\nhigh");
  G->Columns(2)->SetEditKind(ekButton);
  G->Columns(0)->SetReadOnly(true);
  Row({"n", "low", "a.txt"});
  G->SetOptions({aoEditing});
  Integer Buttons = 0;
  G->OnEditButtonClick = TdxTreeListNodeEvent([&](TObject*, TdxTreeListNode*) { ++Buttons; });
  ShowAndFocus();
  G->SetFocusedNode(G->Items(0));
  G->SetFocusedColumn(0);
  Keys([] { InjectKeyStroke(VK_F2); });
  EXPECT_FALSE(G->Editing()) << "a read-only column opens nothing";
  G->SetFocusedColumn(1);
  Keys([] { InjectKeyStroke(VK_F2); });
  ASSERT_TRUE(G->Editing());
  EXPECT_EQ(G->InplaceEditor()->EditKind(), ekDropDown);
  // Alt+Down opens the list, Down moves in it, Enter takes the item, and Enter again posts.
  Keys({[] { InjectKeyStroke(VK_DOWN, false, false, true); }, [] { InjectKeyStroke(VK_DOWN); },
        [] { InjectKeyStroke(VK_RETURN); }});
  // The first Enter belongs to the open list and only takes its item, so the editor has to be
  // still open here.
  EXPECT_TRUE(G->Editing());
  Keys([] { InjectKeyStroke(VK_RETURN); });
  EXPECT_EQ(G->Items(0)->Strings(1), "mid");
  // Alt+Down on the cell itself opens its editor with the list down.
  ASSERT_FALSE(G->Editing());
  Keys([] { InjectKeyStroke(VK_DOWN, false, false, true); });
  ASSERT_TRUE(G->Editing()) << "Alt+Down opens the cell's editor";
  EXPECT_EQ(G->FocusedNode(), G->Items(0)) << "and does not move to another row";
  // The list starts at the cell's present item, mid, so one Down reaches high; the first Enter
  // takes it and the second posts.
  Keys({[] { InjectKeyStroke(VK_DOWN); }, [] { InjectKeyStroke(VK_RETURN); }, [] { InjectKeyStroke(VK_RETURN); }});
  EXPECT_EQ(G->Items(0)->Strings(1), "high") << "the list was down: Down chose the next item";
  G->SetFocusedColumn(2);
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_RETURN, false, true); }});
  EXPECT_EQ(Buttons, 1) << "Ctrl+Enter clicks the button and stays in the editor";
  EXPECT_TRUE(G->Editing());
}

TEST_F(TreeList, TheHeaderSizesColumnsAndSortsOnAClick) {
  Columns({"Name", "Size"});
  G->SetOptions({aoColumnSizing, aoAutoSort});
  for (const char* S : {"b", "c", "a"}) Row({S});
  std::vector<std::string> Clicked;
  G->OnColumnClick = TdxTreeListColumnEvent([&](TObject*, TdxTreeListColumn* C) { Clicked.push_back(C->Caption()); });
  ShowAndFocus();
  const Integer HeaderY = G->HeaderHeight() / 2;
  // Dragging the edge between the sections sizes the first.
  InjectMouseDown(mbLeft, G->ClientToScreen({100, HeaderY}));
  InjectMouseMove(G->ClientToScreen({140, HeaderY}));
  InjectMouseUp(mbLeft, G->ClientToScreen({140, HeaderY}));
  Pump();
  EXPECT_EQ(G->Columns(0)->Width(), 140);
  EXPECT_TRUE(Clicked.empty()) << "sizing is no click";
  // A point at 50 is well inside the first section and away from the edge, so this is a click and
  // no sizing.
  InjectClick(mbLeft, G->ClientToScreen({50, HeaderY}));
  Pump();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", "c"}));
  InjectClick(mbLeft, G->ClientToScreen({50, HeaderY}));
  Pump();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c", "b", "a"})) << "a second click turns the order";
  EXPECT_EQ(Clicked, (std::vector<std::string>{"Name", "Name"}));
}

TEST_F(TreeList, AutoWidthSharesTheClientWidthAndHitsFindTheParts) {
  Columns({"A", "B"});
  G->Columns(0)->SetWidth(100);
  G->Columns(1)->SetWidth(300);
  G->SetOptions({aoAutoWidth});
  ShowAndFocus();
  const Integer W = G->ClientWidth();
  // Rounding may shift a pixel between the columns, but the sum has to fill the client width
  // exactly. Widths of 100 and 300 share it as 1 to 3, giving the first column a quarter.
  EXPECT_EQ(G->Columns(0)->DisplayWidth() + G->Columns(1)->DisplayWidth(), W);
  EXPECT_NEAR(G->Columns(0)->DisplayWidth(), W / 4, 1);
  TdxTreeListNode* P = Row({"parent"});
  Row({"child"}, P);
  TRect Cell = G->CellRect(P, G->Columns(0));
  const Integer Y = (Cell.Top + Cell.Bottom) / 2;
  // The button lies in the indent of the root level, and the row has one because it has a child.
  // The cell's label starts to the right of it.
  EXPECT_EQ(G->GetHitInfo({G->Indent() / 2, Y}).HitType, htButton);
  EXPECT_EQ(G->GetHitInfo({Cell.Left + 5, Y}).HitType, htLabel);
  EXPECT_EQ(G->GetHitInfo({W - 5, Y}).Column, G->Columns(1));
  EXPECT_EQ(G->GetHitInfo({5, G->HeaderHeight() / 2}).HitType, htHeader);
  // The parent is collapsed and is the only row, so three row heights further down there is
  // nothing.
  EXPECT_EQ(G->GetHitInfo({5, Cell.Bottom + 3 * G->RowHeight()}).HitType, htBelow);
  InjectClick(mbLeft, G->ClientToScreen({G->Indent() / 2, Y}));
  Pump();
  EXPECT_TRUE(P->Expanded()) << "a click on the button expands";
}

TEST_F(TreeList, OnlyTheRowsInViewArePainted) {
  Columns({"A", "B", "C"});
  G->BeginUpdate();
  for (Integer I = 0; I < 100000; ++I) Row({std::to_string(I), "b", "c"});
  G->EndUpdate();
  std::vector<Integer> Painted;
  G->OnGetCellStyle =
      TdxTreeListCellStyleEvent([&](TObject*, TdxTreeListNode* N, TdxTreeListColumn* C, TFont*, TColor&, bool) {
        if (C->Index() == 0) Painted.push_back(N->VisibleIndex());
      });
  ShowAndFocus();
  G->SetTopIndex(50000);
  // Forgets what showing and scrolling painted, so that the list holds the one full repaint that
  // follows.
  Painted.clear();
  G->Repaint();
  ASSERT_FALSE(Painted.empty());
  EXPECT_EQ(Painted.front(), 50000);
  // One more than the full rows is allowed, for a row cut off by the bottom edge.
  EXPECT_LE(Integer(Painted.size()), G->VisibleRowCount() + 1);
  EXPECT_EQ(G->Rows(50000)->Strings(0), "50000");
}

}  // namespace
}  // namespace qw::test
