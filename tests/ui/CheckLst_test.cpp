// The check list box: item states that follow the list's changes, and check boxes the user
// clicks or toggles with Space, except on disabled items and headers.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/CheckLst.h"

namespace qw::test {
namespace {

class CheckLists : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 300, 240);
    L = new TCheckListBox(F.get());
    L->SetParent(F.get());
    L->SetBounds(10, 10, 200, 200);
    L->Items()->SetCommaText("a,b,c,d");
    L->OnClickCheck = [this](TObject*) { ++Clicks; };
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// A screen point on item Index, in its check box or on its text.
  TPoint OnItem(Integer Index, bool Box) {
    const TRect R = L->ItemRect(Index);
    return At(L, {Box ? R.Left + 8 : R.Left + 60, (R.Top + R.Bottom) / 2});
  }
  std::unique_ptr<TForm> F;
  TCheckListBox* L = nullptr;
  Integer Clicks = 0;
};

TEST_F(CheckLists, StatesFollowTheItems) {
  L->SetChecked(1, true);
  L->SetState(2, cbGrayed);
  L->Items()->Insert(0, "new");
  L->Items()->Delete(2);  // "b"
  const TCheckBoxState Expected[] = {cbUnchecked, cbUnchecked, cbGrayed, cbUnchecked};
  for (Integer I = 0; I < 4; ++I) EXPECT_EQ(L->State(I), Expected[I]) << I;
  L->Items()->SetCommaText("x,y");
  EXPECT_FALSE(L->Checked(0) || L->Checked(1));
  EXPECT_THROW(L->State(2), EListError);
  EXPECT_THROW(L->SetChecked(-1, true), EListError);
}

TEST_F(CheckLists, TheBoxToggles) {
  struct TCase {
    bool AllowGrayed;
    std::vector<TCheckBoxState> States;  // after each click
  };
  const TCase Cases[] = {{false, {cbChecked, cbUnchecked, cbChecked}}, {true, {cbChecked, cbGrayed, cbUnchecked}}};
  for (const TCase& C : Cases) {
    L->SetChecked(0, false);
    L->SetAllowGrayed(C.AllowGrayed);
    for (TCheckBoxState S : C.States) {
      InjectClick(mbLeft, OnItem(0, true));
      Pump();
      EXPECT_EQ(L->State(0), S) << C.AllowGrayed;
    }
  }
  EXPECT_EQ(Clicks, 6);
  // A click on the text selects the item and leaves its box.
  InjectClick(mbLeft, OnItem(1, false));
  Pump();
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_FALSE(L->Checked(1));
  // Space toggles the current item.
  InjectKeyStroke(' ');
  Pump();
  EXPECT_TRUE(L->Checked(1));
  EXPECT_EQ(Clicks, 7);
}

TEST_F(CheckLists, DisabledItemsAndHeadersKeepTheirState) {
  L->SetItemEnabled(0, false);
  L->SetHeader(1, true);
  for (Integer I : {0, 1}) {
    InjectClick(mbLeft, OnItem(I, true));
    Pump();
    EXPECT_FALSE(L->Checked(I)) << I;
  }
  EXPECT_EQ(Clicks, 0);
  L->CheckAll(cbChecked, false, false);
  EXPECT_FALSE(L->Checked(0) || L->Checked(1));
  EXPECT_TRUE(L->Checked(2) && L->Checked(3));
  L->CheckAll(cbChecked, false, true);
  EXPECT_TRUE(L->Checked(0));
}

}  // namespace
}  // namespace qw::test
