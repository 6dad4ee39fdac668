// The split button: the drop part toggles and never clicks, the pop-up shows the control under the
// button with a Close button and gives it back when it closes, and the top-level window's caption
// stays active meanwhile.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/SplitButton.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class XPSplitButton : public XPFormControlTest<Initialize_XPSplitButton> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    B = new TXPSplitButton(F.get());
    B->SetParent(F.get());
    B->SetBounds(10, 10, 100, 25);
    B->SetCaption("Split");
  }
  // The drop part is the right-hand 16 pixels, so 8 from the edge is its middle: x = 92 on a
  // button 100 wide.
  TPoint OnDrop() { return At(B, {B->Width() - 8, 12}); }
  void ClickDrop() {
    InjectClick(mbLeft, OnDrop());
    Pump();
  }
  TXPSplitButton* B = nullptr;
};

TEST_F(XPSplitButton, WithNothingToShowTheDropPartOnlyToggles) {
  int Clicks = 0;
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  F->Show();
  Pump();
  EXPECT_EQ(B->DropRect(), TRect(84, 0, 100, 25));
  ClickDrop();
  EXPECT_TRUE(B->Dropped()) << "only the pressed look: there is nothing to show";
  EXPECT_EQ(B->Container(), nullptr);
  ClickDrop();
  EXPECT_FALSE(B->Dropped());
  EXPECT_EQ(Clicks, 0) << "the drop part never clicks";
  // The centre, x = 50, lies left of the drop part, which starts at 84, so this is an ordinary
  // click.
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_EQ(Clicks, 1);
}

TEST_F(XPSplitButton, ThePopupHostsTheControlAndGivesItBack) {
  auto* List = new TListBox(F.get());
  List->SetBounds(0, 0, 60, 80);
  B->SetPopupControl(List);
  // Assigning is enough to hide the list and leave it without a parent; it gets one when the
  // pop-up opens.
  EXPECT_EQ(List->Parent(), nullptr);
  EXPECT_FALSE(List->Visible());
  int Shown = 0, Hidden = 0;
  B->OnBeforeShowPopup = TNotifyEvent([&](TObject*) { ++Shown; });
  B->OnAfterHidePopup = TNotifyEvent([&](TObject*) { ++Hidden; });
  F->Show();
  Pump();
  ClickDrop();
  ASSERT_NE(B->Container(), nullptr);
  EXPECT_TRUE(B->Dropped());
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(List->Parent(), B->Container());
  EXPECT_GE(B->Container()->ClientWidth(), 91) << "wide enough for the Close button";
  // The container is as high as the list, 80, plus 33 for the strip with the Close button. Its
  // width cannot follow the list here, as 60 is less than the 91 required.
  EXPECT_EQ(B->Container()->ClientHeight(), 80 + 33);
  // The pop-up starts on the button's last row, Height - 1, so the two overlap by one pixel and
  // show no gap.
  const TPoint Under = B->ClientToScreen({1, B->Height() - 1});
  EXPECT_EQ(B->Container()->Left(), Under.X);
  EXPECT_EQ(B->Container()->Top(), Under.Y);
  // WParam 0 asks the window to draw its caption as inactive.
  EXPECT_EQ(F->Perform(WM_NCACTIVATE, 0, 0), 1) << "the owner keeps its active caption";
  ClickDrop();
  EXPECT_EQ(B->Container(), nullptr);
  EXPECT_FALSE(B->Dropped());
  EXPECT_EQ(Hidden, 1);
  EXPECT_EQ(List->Parent(), nullptr);
  EXPECT_EQ(List->Anchors(), TAnchors{});
  EXPECT_TRUE(List->Visible()) << "shown again only by the next pop-up";
}

TEST_F(XPSplitButton, APressOnTheOwnerClosesThePopup) {
  B->SetPopupControl(new TListBox(F.get()));
  F->Show();
  Pump();
  ClickDrop();
  ASSERT_NE(B->Container(), nullptr);
  // (300, 200) is on the form but well clear of the button, which ends at (110, 35).
  InjectClick(mbLeft, At(F.get(), {300, 200}));
  Pump();
  EXPECT_EQ(B->Container(), nullptr);
  EXPECT_FALSE(B->Dropped());
  ClickDrop();
  EXPECT_NE(B->Container(), nullptr) << "the next press on the drop part opens it again";
}

TEST_F(XPSplitButton, TheCloseButtonClosesThePopup) {
  auto* E = new TEdit(F.get());
  E->SetBounds(0, 0, 200, 24);
  B->SetPopupControl(E);
  F->Show();
  Pump();
  ClickDrop();
  ASSERT_NE(B->Container(), nullptr);
  TXPBitBtn* Close = nullptr;
  // The Close button is found by its type among the container's children; the hosted control is a
  // TEdit and cannot be taken for it.
  for (Integer I = 0; I < B->Container()->ControlCount(); ++I)
    if (auto* C = dynamic_cast<TXPBitBtn*>(B->Container()->Controls(I))) Close = C;
  ASSERT_NE(Close, nullptr);
  EXPECT_EQ(Close->Caption(), "&Close");
  // The edit is 200 wide, more than the 91 minimum, so it sets the width and Close starts at 117.
  EXPECT_EQ(Close->Left(), 200 - 83);
  Close->Click();
  Pump();
  EXPECT_EQ(B->Container(), nullptr);
}

}  // namespace
}  // namespace qw::test
