// The library's combo box: the text rules of the list styles, completion by typing, the size and
// place of the open list, opening and closing by clicks and keys, streaming and a picture.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "rtl/xp/Startup.h"
#include "rtl/xp/XPCombo.h"
#include "rtl/xp/XPThemeParts.h"
#include "base/Threads.h"
#include "rtl/xp/XPUtils.h"
#include "XPTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// A form with a combo of three items and a plain edit below it, shown and with the focus in the
// combo. Time stands still unless a test advances the clock.
class XPCombo : public XPControlTest<Initialize_XPCombo> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
    C = new TXPComboBox(F.get());
    C->SetParent(F.get());
    C->SetBounds(10, 10, 150, 22);
    for (const char* S : {"Alpha", "Beta", "Gamma"}) C->Items()->Add(S);
    // Tests start with no item chosen, so a later index or text comes from the test itself.
    C->SetItemIndex(-1);
    Other = new TEdit(F.get());
    Other->SetParent(F.get());
    Other->SetBounds(10, 200, 100, 22);
    F->Show();
    // Injected keys go to the focused control, so this must be the combo.
    C->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The form owns the combo and the edit and is freed before the base class cleans up.
    F.reset();
    XPControlTest::TearDown();
  }
  // A point three pixels inside the button, in the screen coordinates that InjectClick takes.
  TPoint Button() { return At(C, {C->ButtonRect().Left + 3, 5}); }
  void ClickAt(TPoint P) {
    // A second passes before each click, so that two clicks on one spot do not become a double
    // click.
    Clock->Advance(1000);
    InjectClick(mbLeft, P);
    Pump();
  }
  TManualClockScope Clock;
  std::unique_ptr<TForm> F;
  TXPComboBox* C = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(XPCombo, AListStyleTakesOnlyItemTexts) {
  C->SetStyle(csDropDownList);
  C->SetText("Beta");
  EXPECT_EQ(C->ItemIndex(), 1);
  C->SetText("Delta");
  EXPECT_EQ(C->Text(), "Beta") << "a text that is no item is refused";
  EXPECT_EQ(C->ItemIndex(), 1);
  C->SetText("beta");
  EXPECT_EQ(C->ItemIndex(), 1) << "a new combo compares case-sensitively, as CaseSensitive says";
  EXPECT_TRUE(C->CaseSensitive());
  EXPECT_TRUE(C->Items()->CaseSensitive());
  C->SetCaseSensitive(false);
  // With case ignored the text matches Gamma, so the index moves to 2.
  C->SetText("gamma");
  EXPECT_EQ(C->ItemIndex(), 2);
  // A count below one is raised to one row.
  C->SetDropDownCount(0);
  EXPECT_EQ(C->DropDownCount(), 1);
}

TEST_F(XPCombo, TypingCompletesFromTheItems) {
  // One typed letter finds Beta: the caret position stays after the B, and "eta" is selected for
  // the next key to replace.
  InjectText("b");
  Pump();
  EXPECT_EQ(C->Text(), "Beta");
  EXPECT_EQ(C->Edit()->SelStart(), 1);
  EXPECT_EQ(C->Edit()->SelLength(), 3) << "the completed rest is selected";
  EXPECT_EQ(C->ItemIndex(), 1);
  InjectText("x");
  Pump();
  EXPECT_EQ(C->Text(), "Bx") << "a character that matches no item replaces the selection";
  // The list styles search what was typed since the last pause.
  C->SetStyle(csDropDownList);
  C->SetFocus();
  C->SetItemIndex(0);
  // The pause ends the earlier search text. Without the second pause below, the a would be added
  // to the b.
  Clock->Advance(600);
  InjectText("b");
  Pump();
  EXPECT_EQ(C->ItemIndex(), 1);
  Clock->Advance(600);
  InjectText("a");
  Pump();
  EXPECT_EQ(C->ItemIndex(), 0) << "after a pause a is searched, not ba";
}

TEST_F(XPCombo, TheOpenListsSizeAndPlace) {
  C->SetDroppedDown(true);
  Pump();
  TXPPopupListBox* L = C->PopupList();
  EXPECT_TRUE(C->DroppedDown());
  EXPECT_EQ(L->ClientRect().Height(), 3 * L->RowHeight()) << "three items, three rows";
  EXPECT_EQ(L->Width(), C->Width()) << "never narrower than the combo";
  TRect R;
  GetWindowRect(L->Handle(), &R);
  // The list starts at the combo's lower edge, moved up by the height of one window edge, so the
  // two borders overlap.
  EXPECT_EQ(R.Top, C->ClientToScreen({0, C->Height()}).Y - GetSystemMetrics(SM_CYEDGE));
  C->SetDroppedDown(false);
  C->Items()->Clear();
  C->SetDroppedDown(true);
  EXPECT_EQ(L->ClientRect().Height(), L->RowHeight()) << "no items, one row";
  C->SetDroppedDown(false);
  // Far wider than the limit, so the list's width must come from the cap and not from the text.
  C->Items()->Add(std::string(200, 'W'));
  const Integer ScreenRight = GetSystemMetrics(SM_CXSCREEN);
  // The combo now begins roughly 160 pixels before the right end of the screen. A list of 400
  // pixels would reach some 240 past it and has to move left.
  C->SetLeft(ScreenRight - F->Left() - 160);
  C->SetDroppedDown(true);
  GetWindowRect(L->Handle(), &R);
  EXPECT_EQ(L->Width(), 400) << "at most 400 pixels";
  EXPECT_EQ(R.Right, ScreenRight) << "moved left by what reached past the screen";
  C->SetDroppedDown(false);
}

TEST_F(XPCombo, ClicksOpenAndCloseTheList) {
  int Opened = 0, Closed = 0;
  C->OnDropDown = TNotifyEvent([&](TObject*) { ++Opened; });
  C->OnCloseUp = TNotifyEvent([&](TObject*) { ++Closed; });
  // The first two clicks hit the same spot. The second must only close the list, hence one opening
  // and one closing in the counters.
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown());
  ClickAt(Button());
  EXPECT_FALSE(C->DroppedDown()) << "the button of an open list closes it and does not reopen it";
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Closed, 1);
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown());
  ClickAt(At(C, {20, 5}));
  EXPECT_FALSE(C->DroppedDown()) << "a press in the combo's text closes it";
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown()) << "a later click on the button opens it again";
  ClickAt(At(Other, {5, 5}));
  EXPECT_FALSE(C->DroppedDown()) << "a press anywhere else closes it";
  // Choosing by a click in the list takes the item.
  ClickAt(Button());
  TXPPopupListBox* L = C->PopupList();
  // The middle of the third row: the top of item 2 plus half a row.
  ClickAt(L->ClientToScreen({20, L->GetItemPosition(2).Y + L->RowHeight() / 2}));
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->Text(), "Gamma");
}

TEST_F(XPCombo, HoveringThenEnterKeepsTheText) {
  C->SetItemIndex(0);
  C->SetDroppedDown(true);
  Pump();
  TXPPopupListBox* L = C->PopupList();
  // Hovering moves the mark in the list to item 2 but chooses nothing, so Enter leaves Alpha in
  // the combo.
  InjectMouseMove(L->ClientToScreen({20, L->GetItemPosition(2).Y + L->RowHeight() / 2}));
  Pump();
  EXPECT_EQ(L->ItemIndex(), 2);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->Text(), "Alpha");
  // Keys move in the open list and reach the combo.
  C->SetDroppedDown(true);
  // The reopened list starts from the combo's item 0 and not from the row hovered before; one step
  // down gives Beta.
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(C->Text(), "Beta");
}

LRESULT CountingHook(int Code, WPARAM W, LPARAM L);
int GHookCalls = 0;
HHOOK GHook = 0;
// Counts the calls and hands each on, so this hook does not hold messages back from hooks
// installed earlier.
LRESULT CountingHook(int Code, WPARAM W, LPARAM L) {
  ++GHookCalls;
  return CallNextHookEx(GHook, Code, W, L);
}

TEST_F(XPCombo, TheMouseHookPassesEveryMessageOn) {
  // The newest hook runs first. One installed when the list opens therefore stands before this
  // one, and the count rises only if it passes the messages on.
  GHook = SetWindowsHookEx(WH_MOUSE, CountingHook, 0, GetCurrentThreadId());
  C->SetDroppedDown(true);
  Pump();
  // Whatever arrived while the list opened is not counted.
  GHookCalls = 0;
  InjectMouseMove(At(Other, {5, 5}));
  InjectMouseMove(At(Other, {8, 8}));
  Pump();
  // Windows may merge waiting mouse moves, so two moves need not give two calls.
  EXPECT_GE(GHookCalls, 1) << "moves outside the list reach the other hooks too";
  C->SetDroppedDown(false);
  UnhookWindowsHookEx(GHook);
}

TEST_F(XPCombo, StreamsItsProperties) {
  C->SetName("Combo");
  C->SetStyle(csDropDownList);
  C->SetItemIndex(2);
  C->SetDropDownCount(5);
  C->SetAutoDropWidth(false);
  TStringStream S("");
  S.WriteComponent(C);
  // Back to the start, since writing left the position at the end of the data.
  S.SetPosition(0);
  TXPComboBox Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Style(), csDropDownList);
  EXPECT_EQ(Copy.Items()->Count(), 3);
  // The index and the text can only be right if the items were restored as well.
  EXPECT_EQ(Copy.ItemIndex(), 2);
  EXPECT_EQ(Copy.Text(), "Gamma");
  EXPECT_EQ(Copy.DropDownCount(), 5);
  EXPECT_FALSE(Copy.AutoDropWidth());
}

TEST_F(XPCombo, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    // The look is switched before the form is created, so its controls are built in that look.
    SetXPThemesEnabled(Themed);
    std::unique_ptr<TForm> G(new TForm(Application, 0));
    G->SetCaption(Themed ? "Combo boxes (themed)" : "Combo boxes (classic)");
    G->SetBounds(20, 20, 360, 140);
    auto Add = [&](const char* Name, Integer Y, TComboBoxStyle Style) {
      auto* B = new TXPComboBox(G.get());
      B->SetName(Name);
      B->SetParent(G.get());
      B->SetBounds(10, Y, 160, 22);
      for (const char* S : {"Alpha", "Beta", "Gamma"}) B->Items()->Add(S);
      B->SetStyle(Style);
      B->SetItemIndex(1);
      return B;
    };
    Add("Editable", 10, csDropDown);
    auto* List = Add("List", 40, csDropDownList);
    Add("Off", 70, csDropDownList)->SetEnabled(false);
    G->Show();
    // The look of a focused list style can be checked only while this combo has the focus.
    List->SetFocus();
    Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/xp-combo-themed.png" : "/xp-combo-classic.png");
    // The saved picture serves the documentation; the checks below read a second shot of the same
    // window.
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    auto Pixel = [&](const char* Name, TPoint P) { return Shot.At(static_cast<TControl*>(G->FindComponent(Name)), P); };
    auto Sys = SysRGB;
    SCOPED_TRACE(Themed ? "themed" : "classic");
    // Five pixels left of the button lies in the field and beyond the short text, so the pixel
    // shows the background.
    EXPECT_EQ(Pixel("List", {List->ButtonRect().Left - 5, 9}), Sys(clHighlight)) << "a focused list style";
    EXPECT_EQ(Pixel("Editable", {List->ButtonRect().Left - 5, 9}), Sys(clWindow));
    const TRect B = List->ButtonRect();
    if (Themed) {
      // Each look has its own button edge: a border colour at its left side when themed, a light
      // line just inside the corner when classic.
      EXPECT_EQ(Pixel("Editable", {B.Left, B.Top + 8}), Sys(xp::cThemeBorder)) << "the themed button";
    } else {
      EXPECT_EQ(Pixel("Editable", {B.Left + 1, B.Top + 1}), Sys(clBtnHighlight)) << "the raised button";
    }
  }
}

}  // namespace
}  // namespace qw::test
