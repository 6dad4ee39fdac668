// Tool bars drawn through their custom-draw events or as gradients, buttons whose menus drop
// down pressed, and buttons that put off their updates.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/FormTestKit.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/ComCtrls.h"
#include "ui/Menus.h"

namespace qw::test {
namespace {

// Paints a tool bar and its three buttons into bitmaps to check custom drawing and gradients, then
// tracks a drop-down menu and counts nested updates. Buttons keeps the order of creation, so an
// index in it identifies a button in the expectations. The form owns the bar and the buttons, and
// these pointers are valid only until TearDown resets it.
class ToolBarDrawing : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(10, 10, 400, 300);
    Bar = new TToolBar(F.get());
    Bar->SetParent(F.get());
    for (Integer I = 0; I < 3; ++I) {
      auto* B = new TToolButton(F.get());
      B->SetParent(Bar);
      Buttons.push_back(B);
    }
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// Paints C into a bitmap of its size.
  template <class C>
  static std::unique_ptr<TBitmap> Painted(C* Control) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(Control->Width(), Control->Height());
    // The scope must last through Paint, since it points the control's canvas at the bitmap's
    // device context. The cast requires a control whose canvas is a TControlCanvas.
    TCanvasPaintScope Scope(static_cast<TControlCanvas*>(Control->Canvas()), B->Canvas()->Handle());
    Control->Paint();
    return B;
  }
  static COLORREF At(TBitmap* B, Integer X, Integer Y) { return GetPixel(B->Canvas()->Handle(), X, Y); }
  std::unique_ptr<TForm> F;
  TToolBar* Bar = nullptr;
  std::vector<TToolButton*> Buttons;
};

TEST_F(ToolBarDrawing, ButtonsRunTheBarsCustomDrawEvents) {
  std::vector<std::string> Log;
  Bar->OnAdvancedCustomDrawButton = [&](TToolBar*, TToolButton* B, TCustomDrawState State, TControlDrawStage Stage,
                                        TTBCustomDrawFlags& Flags, bool& Default) {
    const auto Which = std::find(Buttons.begin(), Buttons.end(), B) - Buttons.begin();
    Log.push_back(std::to_string(Which) + (Stage == cdPrePaint ? " pre" : " post") +
                  (State.Contains(cdsChecked) ? " down" : ""));
    Flags.Include(tbNoEdges);
    // Refusing the default drawing of button 1 before it is painted also drops its later stage, so
    // the log has "1 pre" but no "1 post".
    Default = Which != 1 || Stage != cdPrePaint;
  };
  Buttons[0]->SetStyle(tbsCheck);
  Buttons[0]->SetDown(true);
  for (TToolButton* B : Buttons) Painted(B);
  EXPECT_EQ(Log, (std::vector<std::string>{"0 pre down", "0 post down", "1 pre", "2 pre", "2 post"}));
  bool ControlDrawn = false;
  Bar->OnCustomDraw = [&](TToolBar*, const TRect& R, bool& Default) {
    ControlDrawn = R.Width() == Bar->Width();
    // The handler draws nothing itself; clearing Default is enough to keep the bar's red from
    // reaching the bitmap.
    Default = false;
  };
  Bar->SetColor(clRed);
  auto B = Painted(Bar);
  EXPECT_TRUE(ControlDrawn);
  EXPECT_NE(At(B.get(), 5, 5), COLORREF(ColorToRGB(clRed))) << "the handler drew the bar";
}

TEST_F(ToolBarDrawing, AGradientBarFadesFromItsStartColourToItsEndColour) {
  // Without edges the first and last rows belong to the gradient, so the pixels read below are not
  // edge lines.
  Bar->SetEdgeBorders({});
  Bar->SetDrawingStyle(tbdsGradient);
  Bar->SetGradientStartColor(clWhite);
  Bar->SetGradientEndColor(clBlack);
  auto B = Painted(Bar);
  // White, black and the greys between have equal channels, so red alone measures the fade. The
  // limits of 200 and 60 allow for end rows that are not exactly white and black.
  const COLORREF Top = At(B.get(), 5, 0), Bottom = At(B.get(), 5, Bar->Height() - 1);
  EXPECT_GT(GetRValue(Top), 200);
  EXPECT_LT(GetRValue(Bottom), 60);
  // Only hot or pressed buttons get a gradient face.
  TTBCustomDrawFlags Flags;
  EXPECT_FALSE(Bar->GradientDrawButton(Buttons[0], {}, Flags));
  EXPECT_TRUE(Bar->GradientDrawButton(Buttons[0], TCustomDrawState{cdsHot}, Flags));
  EXPECT_TRUE(Flags.Contains(tbNoEtchedEffect));
}

TEST_F(ToolBarDrawing, AMenuDropsDownWithItsButtonPressed) {
  auto* Menu = new TPopupMenu(F.get());
  auto* Item = new TMenuItem(Menu);
  Item->SetCaption("one");
  Menu->Items()->Add(Item);
  Buttons[1]->SetStyle(tbsDropDown);
  Buttons[1]->SetDropdownMenu(Menu);
  bool PressedWhileShown = false;
  // This runs inside TrackMenu, before the menu takes its input. The Escape key is therefore
  // posted to wait in the queue; with no key to close it, the menu would stay open and TrackMenu
  // would not return.
  Menu->OnPopup = [&](TObject*) {
    PressedWhileShown = Bar->MenuButton() == Buttons[1];
    // Close the menu as the user would.
    PostMessage(GetFocus() ? GetFocus() : F->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  };
  EXPECT_FALSE(Bar->TrackMenu(Buttons[0]));
  EXPECT_TRUE(Bar->TrackMenu(Buttons[1]));
  Pump();
  EXPECT_TRUE(PressedWhileShown);
  EXPECT_EQ(Bar->MenuButton(), nullptr);
}

TEST_F(ToolBarDrawing, UpdatesWaitForTheLastEndUpdate) {
  // Two calls need two EndUpdate calls. The width of 80 outlasts RefreshControl and the first
  // EndUpdate; the second lets the bar lay the button out again, at the width of button 0.
  Buttons[2]->BeginUpdate();
  Buttons[2]->BeginUpdate();
  Buttons[2]->SetBounds(0, 0, 80, 22);
  Buttons[2]->RefreshControl();
  EXPECT_EQ(Buttons[2]->Width(), 80) << "the bar is not laid out again meanwhile";
  Buttons[2]->EndUpdate();
  EXPECT_EQ(Buttons[2]->Width(), 80);
  Buttons[2]->EndUpdate();
  EXPECT_EQ(Buttons[2]->Width(), Buttons[0]->Width());
  Buttons[2]->EndUpdate();  // one too many does nothing
}

}  // namespace
}  // namespace qw::test
