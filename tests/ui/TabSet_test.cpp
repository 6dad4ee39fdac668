// The tab set: tabs laid out from the start margin, found under a point, chosen by clicks and
// SelectNext unless OnChange refuses, scrolled when they do not fit, measured by the owner.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/TabSet.h"

namespace qw::test {
namespace {

// Lays out, hit-tests and selects tabs of a tab set on a shown form and compares the results with
// worked positions. Each test starts with a new form and the tabs One, Two and Three, so it may
// replace the tabs, style or handlers freely. The form owns the tab set, so T must not be used
// once TearDown has reset the form.
class TabSets : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 400, 100);
    T = new TTabSet(F.get());
    T->SetParent(F.get());
    T->SetBounds(0, 0, 380, 21);
    T->Tabs()->SetCommaText("One,Two,Three");
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TTabSet* T = nullptr;
};

TEST_F(TabSets, TabsFollowEachOtherAndAreFoundUnderAPoint) {
  const TRect A = T->ItemRect(0), B = T->ItemRect(1), C = T->ItemRect(2);
  EXPECT_EQ(A.Left, 5);
  EXPECT_EQ(B.Left, A.Right);
  EXPECT_EQ(C.Left, B.Right);
  EXPECT_EQ(A.Width(), T->ItemWidth(0));
  EXPECT_EQ(T->MinClientRect(), TRect(0, 0, 5 + A.Width() + B.Width() + C.Width() + 15, 20));
  // The control is 21 high, so a y of 40 misses tab 1 unless the height is ignored; x = 2 lies in
  // the start margin of 5. C.Right - 1 is the last pixel of the last tab, as a right edge is
  // exclusive.
  const struct {
    TPoint At;
    bool IgnoreHeight;
    Integer Tab;
  } Cases[] = {{{B.Left + 1, 5}, false, 1},
               {{B.Left + 1, 40}, false, -1},
               {{B.Left + 1, 40}, true, 1},
               {{2, 5}, false, -1},
               {{C.Right - 1, 5}, false, 2}};
  for (const auto& K : Cases) EXPECT_EQ(T->ItemAtPos(K.At, K.IgnoreHeight), K.Tab) << K.At.X << "," << K.At.Y;
  EXPECT_THROW(T->ItemWidth(3), EListError);
}

TEST_F(TabSets, ClicksAndSelectNextChooseTabsUnlessRefused) {
  bool Allow = true;
  Integer Asked = -2;
  T->OnChange = [&](TObject*, Integer NewTab, bool& AllowChange) {
    Asked = NewTab;
    AllowChange = Allow;
  };
  const TRect B = T->ItemRect(1);
  InjectClick(mbLeft, At(T, {B.Left + 3, 10}));
  Pump();
  EXPECT_EQ(T->TabIndex(), 1);
  T->SelectNext(true);
  EXPECT_EQ(T->TabIndex(), 2);
  // SelectNext wraps both ways: forward from 2, the last tab, gives 0, and backward from 0 gives
  // 2.
  T->SelectNext(true);
  EXPECT_EQ(T->TabIndex(), 0);
  T->SelectNext(false);
  EXPECT_EQ(T->TabIndex(), 2);
  Allow = false;
  T->SelectNext(true);
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(T->TabIndex(), 2);
}

TEST_F(TabSets, TabsThatDoNotFitScroll) {
  T->Tabs()->SetCommaText("Alpha,Bravo,Charlie,Delta,Echo,Foxtrot,Golf,Hotel,India,Juliet,Kilo,Lima");
  // A tab scrolled out of view has an empty rectangle, which is how the checks below tell hidden
  // tabs from shown ones.
  EXPECT_TRUE(T->ItemRect(11).IsEmpty());
  T->SetTabIndex(11);  // the selected tab comes into view
  EXPECT_GT(T->FirstIndex(), 0);
  EXPECT_FALSE(T->ItemRect(11).IsEmpty());
  EXPECT_TRUE(T->ItemRect(0).IsEmpty());
  EXPECT_EQ(T->ItemRect(T->FirstIndex()).Left, 5);
  T->SetFirstIndex(0);
  EXPECT_EQ(T->ItemRect(0).Left, 5);
}

TEST_F(TabSets, TheOwnerMeasuresOwnerDrawnTabs) {
  T->OnMeasureTab = [](TObject*, Integer Index, Integer& Width) { Width = 30 + Index; };
  // Taken with the handler set but before the owner-draw style, so the last check shows that
  // leaving the style brings this width back.
  const Integer Before = T->ItemWidth(1);
  T->SetStyle(tsOwnerDraw);
  EXPECT_EQ(T->ItemWidth(1), 31);
  EXPECT_EQ(T->ItemRect(2).Left, 5 + 30 + 31);
  T->SetStyle(tsStandard);
  EXPECT_EQ(T->ItemWidth(1), Before);
}

}  // namespace
}  // namespace qw::test
