// The smaller pieces of the control unit: what a control's action link says about a control
// action's menus and hint, the drag image list, and the panning window.
#include <memory>

#include "support/FormTestKit.h"
#include "ui/ControlActions.h"
#include "ui/DragImageList.h"
#include "base/Exceptions.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/PanningWindow.h"

namespace qw::test {
namespace {

// Each test gets a form, not yet shown, with one panel of 100 by 80 on it. Whatever a test creates
// with F.get() as owner goes with the form, so a test deletes such a component itself only where
// the deletion is what it checks.
class ControlExtras : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    Panel = new TPanel(F.get());
    Panel->SetParent(F.get());
    Panel->SetBounds(0, 0, 100, 80);
  }
  // The form goes before the base fixture's teardown and takes Panel with it, so Panel must not be
  // used after the reset.
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
  TPanel* Panel = nullptr;
};

TEST_F(ControlExtras, ActionLinksFollowAControlActionsMenus) {
  auto* Action = new TControlAction(F.get());
  auto *M1 = new TPopupMenu(F.get()), *M2 = new TPopupMenu(F.get());
  Action->SetPopupMenu(M1);
  Panel->SetAction(Action);
  TControlActionLink* Link = Panel->ActionLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_TRUE(Link->IsDropdownMenuLinked() && Link->IsEnableDropdownLinked());
  // The panel's menu is linked while it is the action's.
  EXPECT_FALSE(Link->IsPopupMenuLinked());
  // The panel's own menu is still none while the action's is M1, so the link counts the panel as
  // having a menu of its own and leaves it alone.
  Link->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
  // With the very menu the action holds, the panel counts as linked, and the next menu given to
  // the link goes through to it. The action itself keeps M1 all the while.
  Panel->SetPopupMenu(M1);
  EXPECT_TRUE(Link->IsPopupMenuLinked());
  Link->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), M2);
  // A plain action has no menus to give.
  auto* Plain = new TAction(F.get());
  Panel->SetAction(Plain);
  EXPECT_FALSE(Panel->ActionLink()->IsDropdownMenuLinked() || Panel->ActionLink()->IsPopupMenuLinked());
}

// A link takes only clients of its kind, and a window control's link is a window control's.
TEST_F(ControlExtras, ActionLinksTakeOnlyClientsOfTheirKind) {
  auto* Image = new TImage(F.get());
  Image->SetParent(Panel);
  auto* Action = new TAction(F.get());
  Panel->SetAction(Action);
  Image->SetAction(Action);
  EXPECT_EQ(Panel->ActionLink()->ClassType(), TWinControlActionLink::StaticClass());
  EXPECT_EQ(Image->ActionLink()->ClassType(), TControlActionLink::StaticClass());
  // The image's link moves to the panel: the action's caption now reaches the panel.
  Image->ActionLink()->AssignClient(Panel);
  EXPECT_EQ(Image->ActionLink()->Client(), Panel);
  TMenuItem Item(nullptr);
  TBasicActionLink Plain(nullptr);
  Plain.AssignClient(&Item);  // a plain link keeps no client
  // A graphic control for a window control's link, no client at all, and a menu item for a
  // control's link are all refused. The check after the loop shows that a refused client does not
  // displace the one the panel's link had.
  struct TCase {
    TBasicActionLink* Link;
    TObject* Client;
  } Cases[] = {{Panel->ActionLink(), Image}, {Panel->ActionLink(), nullptr}, {Image->ActionLink(), &Item}};
  for (const TCase& C : Cases) EXPECT_THROW(C.Link->AssignClient(C.Client), EInvalidCast);
  EXPECT_EQ(Panel->ActionLink()->Client(), Panel);
  Item.SetAction(Action);
  EXPECT_THROW(Item.ActionLink()->AssignClient(Panel), EInvalidCast);
  // The constructor checks its client just as AssignClient does.
  EXPECT_THROW(TWinControlActionLink{Image}, EInvalidCast);
}

// The action's new menus pass through its clients' links, which compare with the old ones.
TEST_F(ControlExtras, AControlActionsMenusReachItsClientsThroughTheirLinks) {
  auto* Action = new TControlAction(F.get());
  auto *M1 = new TPopupMenu(F.get()), *M2 = new TPopupMenu(F.get());
  Action->SetPopupMenu(M1);
  auto* Other = new TPanel(F.get());
  Other->SetParent(F.get());
  Panel->SetPopupMenu(M1);
  Panel->SetAction(Action);
  Other->SetAction(Action);
  // The links must hear of M2 while the action still holds M1. Compared with M2, the panel's M1
  // would look like a menu of its own and would stay.
  Action->SetPopupMenu(M2);
  EXPECT_EQ(Panel->PopupMenu(), M2);       // it had the action's menu
  EXPECT_EQ(Other->PopupMenu(), nullptr);  // it had its own (none)
  EXPECT_EQ(Action->PopupMenu(), M2);
  // Both the action and the panel hold M2 by now, and each has to drop its reference when the menu
  // is destroyed.
  delete M2;
  EXPECT_EQ(Action->PopupMenu(), nullptr);
  EXPECT_EQ(Panel->PopupMenu(), nullptr);
}

TEST_F(ControlExtras, TheHintOfAnActionShowsItsShortcut) {
  auto* Action = new TAction(F.get());
  Action->SetHint("Save");
  Action->SetShortCut(ShortCut('S', {ssCtrl}));
  Panel->SetAction(Action);
  struct TCase {
    bool ShortCuts;
    const char* Hint;
    const char* Shown;
  };
  // The shortcut is added in brackets only if the application shows shortcuts and there is a hint
  // to add it to: an empty hint stays empty and does not become a lone "(Ctrl+S)".
  const TCase Cases[] = {{true, "Save", "Save (Ctrl+S)"}, {false, "Save", "Save"}, {true, "", ""}};
  // Application outlives the test, so its setting is kept here and put back at the end.
  const bool Was = Application->HintShortCuts();
  for (const TCase& C : Cases) {
    Application->SetHintShortCuts(C.ShortCuts);
    // DoShowHint changes the string it is given, so each case starts from a fresh one.
    AnsiString Hint = C.Hint;
    EXPECT_TRUE(Panel->ActionLink()->DoShowHint(Hint));
    EXPECT_EQ(Hint, C.Shown);
  }
  Application->SetHintShortCuts(Was);
}

TEST_F(ControlExtras, TheDragImageFollowsThePointerUntilTheDragEnds) {
  TDragImageList L(nullptr);
  L.SetWidth(8);
  L.SetHeight(8);
  auto B = std::make_unique<TBitmap>();
  B->SetSize(16, 8);
  // The list holds images of 8 by 8, so a bitmap 16 wide is cut into two, with indexes 0 and 1.
  // That is why index 2 is refused below.
  L.AddMasked(B.get(), clLime);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_FALSE(L.BeginDrag(Panel->Handle(), 10, 10));  // no image chosen
  EXPECT_FALSE(L.SetDragImage(2, 0, 0));
  ASSERT_TRUE(L.SetDragImage(1, 3, 4));
  F->Show();
  Pump();
  ASSERT_TRUE(L.BeginDrag(Panel->Handle(), 50, 40));
  EXPECT_TRUE(L.Dragging());
  // The image lies at the pointer less the hot spot (3, 4): 50 - 3 = 47 and 40 - 4 = 36, and 8
  // more each way gives 55 and 44.
  EXPECT_EQ(L.ImageRect(), TRect(47, 36, 55, 44));
  EXPECT_TRUE(L.DragMove(20, 30));
  EXPECT_EQ(L.ImageRect(), TRect(17, 26, 25, 34));
  // Hiding empties the rectangle but does not end the drag. The hidden move to 21 is remembered,
  // so the image comes back at 21 - 3 = 18.
  L.HideDragImage();
  EXPECT_EQ(L.ImageRect(), TRect());
  EXPECT_TRUE(L.DragMove(21, 30));  // moves hidden
  L.ShowDragImage();
  EXPECT_EQ(L.ImageRect(), TRect(18, 26, 26, 34));
  EXPECT_TRUE(L.EndDrag());
  EXPECT_FALSE(L.Dragging());
  // With no drag going on, ending or moving it answers false and does not throw.
  EXPECT_FALSE(L.EndDrag());
  EXPECT_FALSE(L.DragMove(1, 1));
}

TEST_F(ControlExtras, APanningWindowPansPannableControlsOnly) {
  TCustomPanningWindow W(nullptr);
  EXPECT_FALSE(W.StartPanning(0, Panel));
  EXPECT_FALSE(W.GetIsPanning());
  Panel->SetControlStyle(Panel->ControlStyle() + TControlStyle{csPannable});
  ASSERT_TRUE(W.StartPanning(0, Panel));
  EXPECT_TRUE(W.GetIsPanning());
  EXPECT_TRUE(Panel->ControlState().Contains(csPanning));
  W.StopPanning();
  EXPECT_FALSE(Panel->ControlState().Contains(csPanning));
  // A control that goes while it is panned ends the panning.
  ASSERT_TRUE(W.StartPanning(0, Panel));
  delete Panel;
  // The deleted panel has left the form, so the form will not delete it again; the pointer is
  // cleared so that nothing uses it.
  Panel = nullptr;
  EXPECT_FALSE(W.GetIsPanning());
}

TEST_F(ControlExtras, TheReadingOrderComesFromTheParentUntilSet) {
  auto* Image = new TImage(F.get());
  Image->SetParent(Panel);
  F->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Panel->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(Image->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(Image->ParentBiDiMode());
  // Setting a mode of its own cuts the panel off from the form, while the image goes on following
  // the panel. Later changes of the form stop at the panel until ParentBiDiMode is set again,
  // which takes the form's current mode at once.
  Panel->SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(Panel->ParentBiDiMode());
  EXPECT_EQ(Image->BiDiMode(), bdLeftToRight);
  F->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(Panel->BiDiMode(), bdLeftToRight);
  Panel->SetParentBiDiMode(true);
  EXPECT_EQ(Panel->BiDiMode(), bdRightToLeftNoAlign);
}

TEST_F(ControlExtras, TextBuffersAreCutToTheirSize) {
  Panel->SetCaption("Hello");
  // The size includes the closing null: a buffer of 4 takes "Hel" and the null, so 3 characters
  // are copied, and 6 is just enough for "Hello". A buffer of 0 has no room even for the null, so
  // its text is not looked at.
  struct TCase {
    size_t Size;
    Integer Copied;
    const char* Text;
  } Cases[] = {{0, 0, ""}, {1, 0, ""}, {4, 3, "Hel"}, {6, 5, "Hello"}, {64, 5, "Hello"}};
  for (const TCase& C : Cases) {
    // Filled with 'x' so that a missing null would show up in the text read back.
    std::string Buffer(C.Size, 'x');
    EXPECT_EQ(Panel->GetTextBuf(Buffer), C.Copied) << C.Size;
    if (C.Size) EXPECT_EQ(std::string(Buffer.c_str()), C.Text) << C.Size;
  }
  // The length 9 is given so that the view runs on past the null inside it; the caption still ends
  // at that null.
  Panel->SetTextBuf(std::string_view("Bye\0after", 9));
  EXPECT_EQ(Panel->Caption(), "Bye");
}

// A window control paints itself and its children onto a bitmap as it looks on the screen.
TEST_F(ControlExtras, WindowControlsPaintOntoACanvas) {
  Panel->SetColor(clRed);
  auto* Inner = new TPanel(F.get());
  Inner->SetParent(Panel);
  Inner->SetBounds(40, 30, 20, 20);
  Inner->SetBevelOuter(bvNone);
  Inner->SetColor(clBlue);
  Pump();
  TBitmap B;
  B.SetSize(120, 100);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect({0, 0, 120, 100});
  Panel->PaintTo(B.Canvas(), 10, 10);
  HDC DC = B.Canvas()->Handle();
  // Painted at (10, 10), the panel covers 10 to 110 across and 10 to 90 down, and the inner one 50
  // to 70 and 40 to 60. So (30, 20) is red and (55, 45) blue, while (5, 5) and (115, 95) lie
  // outside and keep the white.
  EXPECT_EQ(GetPixel(DC, 30, 20), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(GetPixel(DC, 55, 45), COLORREF(ColorToRGB(clBlue)));
  EXPECT_EQ(GetPixel(DC, 5, 5), COLORREF(ColorToRGB(clWhite)));
  EXPECT_EQ(GetPixel(DC, 115, 95), COLORREF(ColorToRGB(clWhite)));
  EXPECT_FALSE(Panel->ControlState().Contains(csPaintCopy));
}

TEST_F(ControlExtras, DeviceContextsOfWindowAndGraphicControls) {
  auto* Image = new TImage(F.get());
  Image->SetParent(Panel);
  HWND Wnd = 0;
  // An image has no window, so it answers with its parent's device context and sets Wnd to the
  // window the context must be released to. Without a parent there is no such window, and the call
  // throws.
  HDC DC = Image->GetDeviceContext(Wnd);
  EXPECT_EQ(Wnd, Panel->Handle());
  ASSERT_NE(DC, HDC(0));
  ReleaseDC(Wnd, DC);
  TImage Orphan(nullptr);
  EXPECT_THROW(Orphan.GetDeviceContext(Wnd), EInvalidOperation);
}

TEST_F(ControlExtras, ThePointerInAWindowControlOrItsChildren) {
  auto* Inner = new TPanel(F.get());
  Inner->SetParent(Panel);
  Inner->SetBounds(10, 10, 30, 30);
  F->Show();
  Pump();
  // A parent counts as holding the pointer while it is over a child, so the flags fall away from
  // the inside out. The last point is 50 pixels to the right of the form.
  struct TCase {
    TPoint Screen;
    bool InForm, InPanel, InInner;
  } Cases[] = {{At(Inner, {5, 5}), true, true, true},
               {At(Panel, {80, 60}), true, true, false},
               {At(F.get(), {250, 5}), true, false, false},
               {{F->Left() + F->Width() + 50, F->Top()}, false, false, false}};
  // The idle step finds the control under the pointer; it waits for no message here.
  Application->OnIdle = [](TObject*, bool& Done) { Done = false; };
  for (const TCase& C : Cases) {
    InjectMouseMove(C.Screen);
    Pump();
    Application->Idle(MSG{});
    EXPECT_EQ(F->MouseInClient(), C.InForm) << C.Screen.X;
    EXPECT_EQ(Panel->MouseInClient(), C.InPanel) << C.Screen.X;
    EXPECT_EQ(Inner->MouseInClient(), C.InInner) << C.Screen.X;
  }
}

TEST_F(ControlExtras, TheMouseForgetsAPanningWindowThatGoes) {
  ASSERT_EQ(Mouse->PanningWindow(), nullptr);
  Mouse->CreatePanningWindow();
  TCustomPanningWindow* W = Mouse->PanningWindow();
  ASSERT_NE(W, nullptr);
  EXPECT_EQ(W->Owner(), Application);
  EXPECT_FALSE(Mouse->IsPanning());
  Panel->SetControlStyle(Panel->ControlStyle() + TControlStyle{csPannable});
  ASSERT_TRUE(W->StartPanning(Panel->Handle(), Panel));
  EXPECT_TRUE(Mouse->IsPanning());
  Mouse->CreatePanningWindow();  // it has one
  EXPECT_EQ(Mouse->PanningWindow(), W);
  // Deleted in the middle of panning, the window has to clear both the mouse's reference to it and
  // the panel's csPanning state.
  delete W;
  EXPECT_EQ(Mouse->PanningWindow(), nullptr);
  EXPECT_FALSE(Mouse->IsPanning());
  EXPECT_FALSE(Panel->ControlState().Contains(csPanning));
  EXPECT_NE(Mouse->RegWheelMessage(), 0u);
  // Windows gives the same number for the same message name, so registering it again here must
  // yield the mouse's own.
  EXPECT_EQ(Mouse->RegWheelMessage(), RegisterWindowMessage("MSWHEEL_ROLLMSG"));
  Mouse->SettingChanged(0);
  EXPECT_EQ(Mouse->WheelScrollLines(), 3);
}

TEST_F(ControlExtras, TheHintWindowFramesItself) {
  THintWindow H(F.get());
  H.SetBounds(0, 0, 40, 20);
  TBitmap B;
  B.SetSize(40, 20);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect({0, 0, 40, 20});
  // Only the edge is drawn: the first and last pixels of the 40 by 20 area change, and the middle
  // keeps the white.
  H.NCPaint(B.Canvas()->Handle());
  HDC DC = B.Canvas()->Handle();
  EXPECT_NE(GetPixel(DC, 0, 0), COLORREF(ColorToRGB(clWhite)));
  EXPECT_NE(GetPixel(DC, 39, 19), COLORREF(ColorToRGB(clWhite)));
  EXPECT_EQ(GetPixel(DC, 20, 10), COLORREF(ColorToRGB(clWhite)));
}

}  // namespace
}  // namespace qw::test
