// Tab controls whose single row of tabs scrolls, the rows they count, their hit tests, the tabs
// they draw and the images they ask for; a page control's disabled sheets; status bar fonts.
#include <memory>
#include <string>
#include <vector>

#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/ComCtrls.h"

namespace qw::test {
namespace {

class TabRows : public OneFormTest {
protected:
  /// A tab control Width wide with Count tabs "tab 0", "tab 1", ... shown on the form.
  TTabControl* MakeTabs(Integer Width, Integer Count, bool MultiLine = false) {
    auto* T = new TTabControl(F.get());
    T->SetParent(F.get());
    T->SetBounds(0, 0, Width, 120);
    T->SetMultiLine(MultiLine);
    for (Integer I = 0; I < Count; ++I) T->Tabs()->Add("tab " + std::to_string(I));
    F->Show();
    Pump();
    return T;
  }
};

TEST_F(TabRows, ASingleRowThatDoesNotFitScrollsByTabs) {
  TTabControl* T = MakeTabs(150, 8);
  EXPECT_EQ(T->RowCount(), 1);
  const TRect First = T->TabRect(0), Third = T->TabRect(2);
  T->ScrollTabs(2);
  EXPECT_EQ(T->TabRect(2).Left, First.Left);
  EXPECT_LT(T->TabRect(0).Right, 0);
  EXPECT_EQ(T->IndexOfTabAt(First.Left + 3, First.Top + 3), 2);
  // Scrolling stops at the first and the last tab.
  T->ScrollTabs(-10);
  EXPECT_EQ(T->TabRect(2), Third);
  T->ScrollTabs(50);
  EXPECT_EQ(T->TabRect(7).Left, First.Left);
  // The arrows at the end of the row scroll for the user.
  T->ScrollTabs(-50);
  InjectClick(mbLeft, T->Handle(), {T->Width() - 3, First.Bottom - 3});
  Pump();
  EXPECT_EQ(T->TabRect(1).Left, First.Left);
  EXPECT_EQ(T->TabIndex(), 0) << "the arrows choose no tab";
  InjectClick(mbLeft, T->Handle(), {T->Width() - 20, First.Bottom - 3});
  Pump();
  EXPECT_EQ(T->TabRect(0), First);
  // Rows that fit or wrap do not scroll.
  TTabControl* Wide = MakeTabs(390, 3);
  Wide->ScrollTabs(1);
  EXPECT_EQ(Wide->TabRect(0).Left, First.Left);
  TTabControl* Lines = MakeTabs(150, 8, true);
  EXPECT_GT(Lines->RowCount(), 2);
  Lines->ScrollTabs(2);
  EXPECT_EQ(Lines->TabRect(0).Left, First.Left);
}

TEST_F(TabRows, HitTestsImagesAndDrawingGoThroughTheTabs) {
  TTabControl* T = MakeTabs(300, 3);
  const TRect R = T->TabRect(1);
  const struct {
    Integer X, Y, Bits;
  } Cases[] = {
      {R.Left + R.Width() / 2, R.Top + 3, HitBit(THitTest::htOnItem) | HitBit(THitTest::htOnLabel)},
      {T->Width() - 3, R.Top + 3, HitBit(THitTest::htNowhere)},
      {-1, 5, HitBit(THitTest::htToLeft)},
      {5, T->Height(), HitBit(THitTest::htBelow)},
  };
  for (const auto& C : Cases) EXPECT_EQ(T->GetHitTestInfoAt(C.X, C.Y), C.Bits) << C.X << "," << C.Y;
  EXPECT_EQ(T->GetImageIndex(2), 2);
  T->OnGetImageIndex = [](TObject*, Integer Tab, Integer& Image) { Image = 10 + Tab; };
  EXPECT_EQ(T->GetImageIndex(2), 12);
  std::vector<Integer> Drawn;
  T->OnDrawTab = [&](TCustomControl*, Integer Tab, TRect, bool Active) { Drawn.push_back(Active ? -Tab : Tab); };
  T->SetTabIndex(1);
  T->Repaint();
  EXPECT_EQ(Drawn, (std::vector<Integer>{0, -1, 2}));
}

TEST_F(TabRows, ADisabledSheetsTabShowsItsImageButCannotBeShownAsAvailable) {
  auto* P = new TPageControl(F.get());
  P->SetParent(F.get());
  P->SetBounds(0, 0, 300, 200);
  for (const char* Name : {"one", "two"}) {
    auto* S = new TTabSheet(F.get());
    S->SetCaption(Name);
    S->SetPageControl(P);
  }
  P->Pages(1)->SetImageIndex(4);
  P->Pages(1)->SetEnabled(false);
  EXPECT_TRUE(P->CanShowTab(0));
  EXPECT_FALSE(P->CanShowTab(1));
  EXPECT_EQ(P->GetImageIndex(1), 4);
}

TEST_F(TabRows, StatusBarsUseTheSystemFontUntilTheirFontIsSet) {
  auto* B = new TStatusBar(F.get());
  B->SetParent(F.get());
  EXPECT_TRUE(B->UseSystemFont());
  EXPECT_EQ(B->Font()->Name(), Screen->MenuFont()->Name());
  B->Font()->SetSize(15);
  EXPECT_FALSE(B->UseSystemFont());
  B->SetUseSystemFont(true);
  EXPECT_EQ(B->Font()->Height(), Screen->MenuFont()->Height());
}

}  // namespace
}  // namespace qw::test
