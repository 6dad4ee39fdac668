// The tab control and the page control: tab sizes, hidden tabs, scrolling, activation by mouse and
// keys, OnChanging, the pages behind the tabs, and what each takes as a child.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Input.h"
#include "host-contract/Hooks.h"
#include "server/ModuleForms.h"
#include "controls/Startup.h"
#include "controls/Edits.h"
#include "controls/PageControl.h"
#include "controls/UpDown.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Tabs and Pages only build the controls, and ShowForm gives them a window. A test can therefore
// finish its arrangement first. The form owns all that the helpers create, so the pointers they
// return need no deleting.
class XPPageControl : public XPFormControlTest<Initialize_XPPageControl> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 420, 300);
  }
  TWinXPTabControl* Tabs(std::initializer_list<const char*> Captions, Integer Width = 300) {
    auto* T = new TWinXPTabControl(F.get());
    T->SetParent(F.get());
    T->SetBounds(10, 10, Width, 200);
    for (const char* C : Captions) T->Tabs()->Add(C);
    return T;
  }
  TWinXPPageControl* Pages(Integer Count, Integer Width = 300) {
    auto* P = new TWinXPPageControl(F.get());
    P->SetParent(F.get());
    P->SetBounds(10, 10, Width, 200);
    for (Integer I = 0; I < Count; ++I) {
      // The form owns the sheets, and setting the page control is what makes them its pages, in
      // the order of this loop.
      auto* S = new TWinXPTabSheet(F.get());
      S->SetCaption(AnsiString("Page") + std::to_string(I));
      S->SetPageControl(P);
    }
    return P;
  }
  void ShowForm() {
    F->Show();
    Pump();
  }
  // Sends the click straight to the control, so P is in its client coordinates. InjectClick, by
  // contrast, takes a point on the screen.
  void Press(TWinXPCustomTabControl* T, TPoint P) {
    T->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    T->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
  }
  // Gives the middle of a tab. It works only for a tab that shows in the strip, as the rectangle
  // of one scrolled out is empty.
  TPoint InTab(TWinXPCustomTabControl* T, Integer I) {
    const TRect R = T->TabRect(I);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
};

TEST_F(XPPageControl, ATabIsItsCaptionPlusTwelveButFortyTwoAtTheLeast) {
  auto* T = Tabs({"A", "Wide caption"});
  ShowForm();
  // The single letter and its 12 pixels come to less than 42, so the minimum applies.
  EXPECT_EQ(T->TabWidth(0), 42);
  // The canvas must have the control's font before it measures, or the expected width would belong
  // to another font.
  T->Canvas()->SetFont(T->Font());
  EXPECT_EQ(T->TabWidth(1), T->Canvas()->TextWidth("Wide caption") + 12);
  EXPECT_EQ(T->TabIndex(), 0) << "the first visible tab is chosen once there is a window";
  const TRect Active = T->TabRect(0), Other = T->TabRect(1);
  EXPECT_EQ(Active.Left, 0);
  EXPECT_EQ(Active.Width(), 42 + 6) << "the active tab is wider";
  // The active tab covers 0 to 48 while its neighbour starts at 44, so the two overlap by four
  // pixels.
  EXPECT_EQ(Other.Left, 42 + 2);
  EXPECT_EQ(Other.Top, Active.Top + 2) << "and taller";
}

TEST_F(XPPageControl, HiddenTabsAreSkippedByTheVisibleIndex) {
  auto* P = Pages(3);
  ShowForm();
  P->Pages(0)->SetTabVisible(false);
  // With page 0 hidden, visible index 0 is page 1 and visible index 1 is page 2. TabIndex uses
  // this count, while Pages still counts every sheet.
  P->SetTabIndex(1);
  EXPECT_EQ(P->ActivePage(), P->Pages(2)) << "visible tab 1 is the third page";
  EXPECT_EQ(P->TabIndex(), 1);
  EXPECT_EQ(P->Pages(2)->TabIndex(), 1);
  EXPECT_EQ(P->Pages(0)->TabIndex(), -1);
  EXPECT_EQ(P->TabWidth(0), 0);
  P->Pages(1)->SetTabVisible(false);
  P->Pages(2)->SetTabVisible(false);
  EXPECT_EQ(P->GetTabIndex(), -1) << "no tab shows";
}

TEST_F(XPPageControl, ScrollButtonsShowWhileTheTabsOverflow) {
  auto* T = Tabs({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"});
  ShowForm();
  EXPECT_FALSE(T->ScrollButtons()->Visible());
  // Five captions fit into a width of 300 but not into 150, so narrowing the control brings up the
  // buttons.
  T->SetWidth(150);
  Pump();
  ASSERT_TRUE(T->ScrollButtons()->Visible());
  T->ScrollTabs(2);
  EXPECT_EQ(T->FirstVisible(), 2);
  EXPECT_TRUE(T->TabRect(0).IsEmpty()) << "scrolled out to the left";
  // The left-most column of the strip stands for the tab just scrolled out.
  Press(T, {0, T->StripRect().Top + 5});
  // Tab 2 is the first one showing, so the column at X = 0 stands for tab 1, and pressing it
  // activates that tab.
  EXPECT_EQ(T->ActiveIndex(), 1);
  T->SetWidth(600);
  Pump();
  EXPECT_FALSE(T->ScrollButtons()->Visible());
  EXPECT_EQ(T->FirstVisible(), 0) << "reset when they go";
}

TEST_F(XPPageControl, OnChangingRefusesClicksAndKeysAlike) {
  auto* T = Tabs({"One", "Two", "Three"});
  ShowForm();
  bool Allow = false;
  int Asked = 0, Changes = 0;
  // The handler reads Allow through a reference, so the test can change its answer later without
  // installing a new handler.
  T->OnChanging = TTabChangingEvent([&](TObject*, bool& A) {
    ++Asked;
    A = Allow;
  });
  T->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Press(T, InTab(T, 1));
  EXPECT_EQ(T->ActiveIndex(), 0);
  T->SelectNextPage(true);
  EXPECT_EQ(T->ActiveIndex(), 0);
  // The click asked once and the key step asked once. A refusal at the first question ends the
  // step, so the second question seen below is not reached.
  EXPECT_EQ(Asked, 2);
  Allow = true;
  Asked = 0;
  T->SelectNextPage(true);
  EXPECT_EQ(T->ActiveIndex(), 1);
  EXPECT_EQ(Asked, 2) << "keys ask CanChange and then Changing";
  // The two refused attempts raised no OnChange, so the count is for the one real change.
  EXPECT_EQ(Changes, 1);
  // From tab 1 the first step back reaches 0, and the second goes round to the last tab, 2.
  T->SelectNextPage(false);
  T->SelectNextPage(false);
  EXPECT_EQ(T->ActiveIndex(), 2) << "wrapping round";
}

TEST_F(XPPageControl, TheTabsAreALiveViewOfThePages) {
  auto* P = Pages(2);
  ShowForm();
  EXPECT_EQ(P->Tabs()->Count(), 2);
  EXPECT_EQ(P->Tabs()->Strings(1), "Page1");
  P->Tabs()->Add("Added");
  ASSERT_EQ(P->PageCount(), 3);
  EXPECT_EQ(P->Pages(2)->Caption(), "Added");
  EXPECT_EQ(P->Pages(2)->Owner(), F.get()) << "owned by the page control's owner";
  P->Tabs()->SetStrings(0, "Renamed");
  EXPECT_EQ(P->Pages(0)->Caption(), "Renamed");
  // The pointer is taken before the move, to show that the same sheet ends up at index 2 and not a
  // new one with its caption.
  TWinXPTabSheet* First = P->Pages(0);
  P->Tabs()->Move(0, 2);
  EXPECT_EQ(P->Pages(2), First);
  // Deleting a tab takes its page away with it, and Clear does the same for all that are left.
  P->Tabs()->Delete(2);
  EXPECT_EQ(P->PageCount(), 2);
  P->Tabs()->Clear();
  EXPECT_EQ(P->PageCount(), 0);
  EXPECT_EQ(P->ActivePage(), nullptr);
}

TEST_F(XPPageControl, RemovingTheActivePageActivatesTheNextOneWithATab) {
  auto* P = Pages(4);
  ShowForm();
  P->SetActivePage(P->Pages(3));
  P->Pages(0)->SetTabVisible(false);
  // The sheet is deleted directly and not through the control. The search for a successor goes
  // from 3 round to 0, whose tab is hidden, and stops at 1.
  delete P->Pages(3);
  EXPECT_EQ(P->ActivePage(), P->Pages(1)) << "wrapping past the hidden first page";
  EXPECT_TRUE(P->ActivePage()->Visible());
  EXPECT_EQ(P->FindNextPage(P->Pages(1), true, true), P->Pages(2));
  P->Pages(2)->SetTabVisible(false);
  // When only pages with a tab count, the search goes full circle and answers the page it started
  // from. With the last argument false, the hidden page 2 is good enough.
  EXPECT_EQ(P->FindNextPage(P->Pages(1), true, true), P->Pages(1)) << "the only page with a tab";
  EXPECT_EQ(P->FindNextPage(P->Pages(1), true, false), P->Pages(2));
}

TEST_F(XPPageControl, HidingTheActivePagesTabShowsAnotherPage) {
  auto* P = Pages(3);
  ShowForm();
  P->SetActivePage(P->Pages(1));
  P->Pages(1)->SetTabVisible(false);
  // The next page with a tab takes over, here page 2, and the sheet whose tab was hidden
  // disappears as well.
  EXPECT_EQ(P->ActivePage(), P->Pages(2));
  EXPECT_FALSE(P->Pages(1)->Visible());
}

TEST_F(XPPageControl, MovingAPageMakesItActive) {
  auto* P = Pages(3);
  ShowForm();
  TWinXPTabSheet* First = P->Pages(0);
  First->SetPageIndex(2);
  EXPECT_EQ(P->Pages(2), First);
  EXPECT_EQ(P->ActivePage(), First);
  EXPECT_EQ(First->PageIndex(), 2);
  // Only indexes 0 to 2 exist, so 9 is brought down to 2 and the page stays where it is.
  First->SetPageIndex(9);
  EXPECT_EQ(First->PageIndex(), 2) << "clamped to the last index";
}

TEST_F(XPPageControl, PassFocusOnChangeFocusesThePagesFirstControl) {
  auto* P = Pages(2);
  auto* E = new TEdit(F.get());
  E->SetParent(P->Pages(1));
  E->SetBounds(5, 5, 80, 20);
  P->SetPassFocusOnChange(true);
  ShowForm();
  // A real click is injected, so the focus moves as it would for a user. It needs a screen point,
  // and InTab gives one in the control.
  InjectClick(mbLeft, P->ClientToScreen(InTab(P, 1)));
  Pump();
  EXPECT_EQ(P->ActivePage(), P->Pages(1));
  EXPECT_TRUE(E->Focused());
}

TEST_F(XPPageControl, CtrlTabTurnsThePagesFromAControlOnThem) {
  auto* P = Pages(3);
  std::vector<TEdit*> Edits;
  for (Integer I = 0; I < 3; ++I) {
    auto* E = new TEdit(F.get());
    E->SetParent(P->Pages(I));
    E->SetBounds(5, 5, 80, 20);
    Edits.push_back(E);
  }
  ShowForm();
  Edits[0]->SetFocus();
  Pump();
  // The second argument holds Shift and the third Ctrl. The focus is in an edit on the page, so
  // the page control has to react to keys meant for a control inside it.
  InjectKeyStroke(VK_TAB, false, true);
  Pump();
  EXPECT_EQ(P->ActivePageIndex(), 1);
  InjectKeyStroke(VK_TAB, false, true);
  Pump();
  EXPECT_EQ(P->ActivePageIndex(), 2);
  InjectKeyStroke(VK_TAB, true, true);
  Pump();
  EXPECT_EQ(P->ActivePageIndex(), 1) << "Ctrl+Shift+Tab goes back";
  // From page 1 two more steps lead to 2 and then round to 0.
  InjectKeyStroke(VK_TAB, false, true);
  InjectKeyStroke(VK_TAB, false, true);
  Pump();
  EXPECT_EQ(P->ActivePageIndex(), 0) << "and it wraps";
}

TEST_F(XPPageControl, ArrowKeysAndAcceleratorsChooseTabs) {
  auto* T = Tabs({"&One", "&Two", "T&hree"});
  ShowForm();
  T->SetFocus();
  Pump();
  InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(T->ActiveIndex(), 1);
  InjectKeyStroke(VK_RIGHT);
  // From tab 1 two strokes would lead past the end. Unlike Ctrl+Tab and SelectNextPage, the arrow
  // does not wrap.
  InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(T->ActiveIndex(), 2) << "the right arrow stops at the last tab";
  // The last argument holds Alt. T is the access key of "&Two" only, because "T&hree" marks its h.
  InjectKeyStroke('T', false, false, true);
  Pump();
  EXPECT_EQ(T->ActiveIndex(), 1);
}

TEST_F(XPPageControl, APageControlTakesOnlyTabSheetsAndASheetOnlyAPageControl) {
  auto* P = Pages(1);
  auto* E = new TEdit(F.get());
  try {
    E->SetParent(P);
    // This line is reached only if SetParent did not throw, so a missing refusal fails the test.
    ADD_FAILURE() << "an edit went into a page control";
  } catch (const Exception& X) {
    EXPECT_EQ(X.Message, "TEdit can't be inserted into TWinXPPageControl.");
  }
  // The refused edit must not be left half inserted, so it still has no parent.
  EXPECT_EQ(E->Parent(), nullptr);
  auto* S = new TWinXPTabSheet(F.get());
  try {
    S->SetParent(F.get());
    ADD_FAILURE() << "a sheet went into a form";
  } catch (const Exception& X) {
    EXPECT_EQ(X.Message, "TWinXPTabSheet can be inserted only in TWinXPPageControl.");
  }
}

TEST_F(XPPageControl, TheBaseFormsFindTheLibrarysPagesForHelp) {
  EXPECT_EQ(RtlHooks().FormsControlLibrary.PageControlClass, TWinXPPageControl::StaticClass());
  EXPECT_EQ(RtlHooks().FormsControlLibrary.TabSheetClass, TWinXPTabSheet::StaticClass());
  auto* P = Pages(2);
  ShowForm();
  P->SetActivePage(P->Pages(1));
  // The callback has to be set before the next line calls it, hence the ASSERT.
  ASSERT_TRUE(RtlHooks().FormsControlLibrary.ActivePage);
  EXPECT_EQ(RtlHooks().FormsControlLibrary.ActivePage(P), P->Pages(1));
}

}  // namespace
}  // namespace qw::test
