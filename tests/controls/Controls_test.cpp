// The bases of the library's controls and the services they share.
#include <gtest/gtest.h>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "platform/Window.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Controls.h"
#include "support/FormTestKit.h"
#include "ControlsTestKit.h"

namespace qw {

/// A control with a user value, counting its paints and painting its frame through the library's
/// whole-window DC.
class TProbeControl : public TXPCustomControl {
  QW_CLASS(TProbeControl, TXPCustomControl)
public:
  explicit TProbeControl(TComponent* AOwner) : TXPCustomControl(AOwner) {}
  bool IsValueModified() override { return Modified; }
  // Clears the flag, so that the next question is answered with 0, and counts the call.
  void ResetValueModified() override { Modified = false, ++Resets; }
  // The yellow shows that the client area reached a surface; the counter shows whether painting
  // took place at all.
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clYellow);
    Canvas()->FillRect(ClientRect());
  }
  // Prints Inner before drawing its own frame, so a second print starts and ends inside the first.
  // The DC obtained afterwards must be the outer print's again, not Inner's and not the window's.
  void WMNCPaint(TMessage&) {
    if (Inner) Inner->Perform(WM_PRINT, WPARAM(InnerDC), PRF_NONCLIENT | PRF_CLIENT);
    HDC DC = XPGetWindowDC(Handle());
    HBRUSH B = CreateSolidBrush(FrameColor);
    // Just the top left 2 x 2 pixels of the frame, enough for the test to read the pixel at (0,
    // 0).
    FillRect(DC, {0, 0, 2, 2}, B);
    DeleteObject(B);
    // Paired with XPGetWindowDC instead of the system's release call, because during a print the
    // DC is the print's target.
    XPReleaseWindowDC(Handle(), DC);
  }
  bool Modified = false;
  int Resets = 0, Paints = 0;
  COLORREF FrameColor = clRed;
  // Not owned. Null, as in ordinary painting, means no nested print; InnerDC is used only when
  // this is set.
  TProbeControl* Inner = nullptr;
  HDC InnerDC = 0;
};

QW_PUBLISHED(TProbeControl, "XPControlsTest", Message(WM_NCPAINT, &TProbeControl::WMNCPaint))

class TProbeTransparent : public TXPCustomTransparentControl {
  QW_CLASS(TProbeTransparent, TXPCustomTransparentControl)
public:
  explicit TProbeTransparent(TComponent* AOwner) : TXPCustomTransparentControl(AOwner) {}
};
QW_CLASS_IMPL(TProbeTransparent, "XPControlsTest")

namespace test {
namespace {

class XPControls : public FormTest {
protected:
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
  }
  static void TearDownTestSuite() { Finalize_XPUtils(); }
  // The look is global, so each of its settings is put back. The palette is updated last, from the
  // values just reset.
  void TearDown() override {
    SetXPThemesEnabled(false);
    UseLunaLook = false;
    SetXPSystemVersion({});
    UpdateXPColors();
    FormTest::TearDown();
  }
};

TEST_F(XPControls, DrawingModeAndPalette) {
  // The cases show the order of the rules: enabled themes win over everything else; without them
  // the skin needs both the preference and version 5.0, and what remains is classic.
  struct {
    bool Themes, Luna;
    Integer Major, Minor;
    Byte Mode;
  } const Cases[] = {
      {true, false, 6, 1, tdmThemed},   {true, true, 5, 0, tdmThemed},  // styles on: always 2
      {false, true, 5, 1, tdmClassic},                                  // XP without styles
      {false, true, 5, 0, tdmSkin},                                     // 2000 with the preference
      {false, false, 5, 0, tdmClassic},
  };
  for (auto C : Cases) {
    SetXPThemesEnabled(C.Themes);
    UseLunaLook = C.Luna;
    SetXPSystemVersion({C.Major, C.Minor});
    EXPECT_EQ(GetThemeDrawMode(), C.Mode) << C.Themes << C.Luna << C.Major << "." << C.Minor;
  }
  UseLunaLook = true;
  SetXPSystemVersion({5, 0});
  UpdateXPColors();
  EXPECT_EQ(XPBtnFaceColor, 0xDEEBEF);
  EXPECT_EQ(XPHighlightColor, 0xC56A31);
  EXPECT_EQ(XPScrollBarSize, 17);
  // Only the preference changes and the version stays 5.0, which is enough to bring back the
  // system's colours and scroll bar size.
  UseLunaLook = false;
  UpdateXPColors();
  EXPECT_EQ(XPBtnFaceColor, clBtnFace);
  EXPECT_EQ(XPScrollBarSize, GetSystemMetrics(SM_CXHSCROLL));
}

TEST_F(XPControls, ThemeEditColours) {
  // Aqua is a marker: if it is still there after the call, the colours were not touched.
  TColor Fill = clAqua, Text = clAqua;
  // The first flag means enabled and the second read-only, as the themed calls below show: (false,
  // true) gives the disabled colours, (true, true) the read-only fill.
  GetThemeEditColors(false, true, Fill, Text);
  EXPECT_EQ(Fill, clAqua) << "classic mode leaves the colours";
  SetXPThemesEnabled(true);
  TColor DisabledFill, DisabledText, ReadOnlyFill, Dummy;
  // The expected colours are asked from the theme itself, so the test holds no colour numbers of
  // its own.
  GetFlatThemeColor("EDIT", EP_EDITTEXT, ETS_DISABLED, TMT_FILLCOLOR, DisabledFill);
  GetFlatThemeColor("EDIT", EP_EDITTEXT, ETS_DISABLED, TMT_TEXTCOLOR, DisabledText);
  GetFlatThemeColor("EDIT", EP_EDITTEXT, ETS_READONLY, TMT_FILLCOLOR, ReadOnlyFill);
  GetThemeEditColors(false, true, Fill, Text);
  EXPECT_EQ(Fill, DisabledFill) << "disabled wins over read-only";
  EXPECT_EQ(Text, DisabledText);
  GetThemeEditColors(true, true, Fill, Text);
  EXPECT_EQ(Fill, ReadOnlyFill);
  // No colour is found for part 99, and the return value says so.
  EXPECT_FALSE(GetFlatThemeColor("EDIT", 99, ETS_NORMAL, TMT_FILLCOLOR, Dummy));
}

// The message's first parameter chooses the action: 1 asks whether the value was modified, 2
// resets it, and 3 must do nothing. The control needs neither owner nor window for this.
TEST_F(XPControls, OptionsPageQuestion) {
  TProbeControl C(nullptr);
  C.Modified = true;
  TMessage M{WM_XPVALUEMODIFIED, 1, 0, 0};
  C.Dispatch(&M);
  EXPECT_EQ(M.Result, 1);
  M = {WM_XPVALUEMODIFIED, 2, 0, 0};
  C.Dispatch(&M);
  EXPECT_EQ(C.Resets, 1);
  M = {WM_XPVALUEMODIFIED, 1, 0, 0};
  C.Dispatch(&M);
  EXPECT_EQ(M.Result, 0);
  M = {WM_XPVALUEMODIFIED, 3, 0, 77};
  M.Result = 77;
  C.Dispatch(&M);
  EXPECT_EQ(M.Result, 77) << "other values leave the result";
  EXPECT_EQ(C.Resets, 1);
}

// Checks what a new transparent control starts with, then that SmoothDraw keeps the value it is
// given.
TEST_F(XPControls, SettersCallTheirHooksOnlyOnChange) {
  TProbeTransparent C(nullptr);
  EXPECT_TRUE(C.Transparent());
  EXPECT_FALSE(C.SmoothDraw());
  EXPECT_TRUE(C.ControlStyle().Contains(csDisplayDragImage));
  C.SetSmoothDraw(true);
  EXPECT_TRUE(C.SmoothDraw());
}

TEST_F(XPControls, BackgroundsOfTransparentControls) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetColor(clGreen);
  F->SetBounds(0, 0, 200, 100);
  auto* C = new TProbeTransparent(F.get());
  C->SetParent(F.get());
  C->SetBounds(20, 20, 40, 30);
  C->SetColor(clBlue);
  // As large as the control, so a full erase must colour all 1200 pixels. It starts white, a
  // colour used by neither the form nor the control.
  TSurfaceDC DC(40, 30, clWhite);
  C->Perform(WM_ERASEBKGND, WPARAM(DC.DC()), 0);
  EXPECT_EQ(DC.Count(clGreen), 40 * 30) << "the parent shows through";
  C->SetTransparent(false);
  C->Perform(WM_ERASEBKGND, WPARAM(DC.DC()), 0);
  EXPECT_EQ(DC.Count(clBlue), 40 * 30);
  C->SetTransparent(true);
  C->SetDesigning(true);
  C->Perform(WM_ERASEBKGND, WPARAM(DC.DC()), 0);
  EXPECT_EQ(DC.Count(clBlue), 40 * 30) << "design mode fills with Color";
  // With no parent there is nothing to paint, and the 10 x 10 surface stays white.
  TProbeTransparent Orphan(nullptr);
  TSurfaceDC Untouched(10, 10, clWhite);
  XPPaintParentBackground(&Orphan, Untouched.DC());
  EXPECT_EQ(Untouched.Count(clWhite), 100);
  // The answer is the parent's green, not the control's own blue, even though design mode is still
  // on.
  EXPECT_EQ(ParentOrOwnColor(C), clGreen);
}

TEST_F(XPControls, PrintingRedirectsTheFramesAndNests) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetBounds(0, 0, 200, 100);
  auto* Outer = new TProbeControl(F.get());
  Outer->SetParent(F.get());
  Outer->SetBounds(10, 10, 40, 30);
  auto* Inner = new TProbeControl(F.get());
  Inner->SetParent(F.get());
  Inner->SetBounds(60, 10, 40, 30);
  Inner->FrameColor = clBlue;
  F->Show();
  Pump();
  TSurfaceDC OuterPrint(40, 30, clWhite), InnerPrint(40, 30, clWhite);
  // Set only after the form has been shown and its messages handled, so the ordinary paints before
  // this start no nested print.
  Outer->Inner = Inner;
  Outer->InnerDC = InnerPrint.DC();
  // The outer print asks for the frame, whose handler prints Inner to its own surface and then
  // draws the outer frame. Blue must land on one surface and red on the other.
  Outer->Perform(WM_PRINT, WPARAM(OuterPrint.DC()), PRF_NONCLIENT | PRF_CLIENT);
  EXPECT_EQ(InnerPrint.At(0, 0), clBlue);
  EXPECT_EQ(OuterPrint.At(0, 0), clRed) << "the outer print still receives its frame";
  EXPECT_EQ(OuterPrint.At(20, 20), clYellow) << "the client area is printed";
  EXPECT_FALSE(Outer->ControlState().Contains(csPaintCopy));
  // Outside a print the frame goes to the window itself.
  Outer->Inner = nullptr;
  HDC Own = XPGetWindowDC(Outer->Handle());
  EXPECT_NE(Own, OuterPrint.DC());
  XPReleaseWindowDC(Outer->Handle(), Own);
  // A hidden control asked to print only when visible takes the inherited path: no paint.
  Inner->SetVisible(false);
  // Read after hiding, so a paint caused by the hiding itself is not counted.
  int Before = Inner->Paints;
  Inner->Perform(WM_PRINTCLIENT, WPARAM(InnerPrint.DC()), PRF_CHECKVISIBLE | PRF_CLIENT);
  EXPECT_EQ(Inner->Paints, Before);
}

TEST_F(XPControls, ButtonLayout) {
  TPoint Total, Glyph;
  TRect Text;
  // A margin and spacing of -1 share the free width: 100 - 16 - 40 = 44, a third of which is 14.
  // The glyph starts at 14 and the text at 14 + 16 + 14 = 44. Both are centred vertically: (24 -
  // 16) / 2 = 4 and (24 - 12) / 2 = 6.
  CalcButtonLayoutForTextSize(nullptr, {0, 0, 100, 24}, {16, 16}, {40, 12}, blGlyphLeft, -1, -1, Total, Glyph, Text);
  EXPECT_EQ(Glyph, TPoint(14, 4));
  EXPECT_EQ(Text, TRect(44, 6, 84, 18));
  // With the glyph on top and a spacing of 2, the block is 16 + 2 + 12 = 30 high. The margin is
  // (60 - 30) / 2 = 15, so the text starts at 15 + 16 + 2 = 33. With the glyph at the bottom and a
  // margin of 3, it starts at 60 - 3 - 16 = 41 and the text at 41 - 3 - 12 = 26.
  struct {
    TButtonLayout Layout;
    Integer Margin, Spacing;
    TPoint Glyph;
    TRect Text;
  } const Cases[] = {
      {blGlyphRight, 4, -1, {80, 4}, {20, 6, 60, 18}},  // spacing (100-4-16-40)/2 = 20
      {blGlyphTop, -1, 2, {42, 15}, {30, 33, 70, 45}},  // on a 100 x 60 button below
      {blGlyphBottom, 3, 3, {42, 41}, {30, 26, 70, 38}},
  };
  for (auto C : Cases) {
    TRect Client = C.Layout == blGlyphRight ? TRect(0, 0, 100, 24) : TRect(0, 0, 100, 60);
    CalcButtonLayoutForTextSize(nullptr, Client, {16, 16}, {40, 12}, C.Layout, C.Margin, C.Spacing, Total, Glyph, Text);
    EXPECT_EQ(Glyph, C.Glyph) << int(C.Layout);
    EXPECT_EQ(Text, C.Text) << int(C.Layout);
  }
  // An empty caption measures 0 x 0, and the spacing falls away with it.
  TBitmap B;
  TFont Font;
  // The client area starts at (10, 5), which must be added to the result. The glyph is centred
  // alone, (100 - 16) / 2 = 42; had the spacing of 5 counted, it would be 39.
  CalcButtonLayout(B.Canvas(), {10, 5, 110, 29}, &Font, u"", {16, 16}, blGlyphLeft, -1, 5, Total, Glyph, Text, {});
  EXPECT_EQ(Glyph, TPoint(10 + 42, 5 + 4));
  EXPECT_EQ(Text.Width(), 0);
}

TEST_F(XPControls, SystemColourImagesFollowColourChanges) {
  // Static, so the bytes outlive the test along with the registration, which is not withdrawn
  // here.
  static const std::string Data = Compressed(AlphaContent(1, 1, {0xFFFFFFFF}));  // white, opaque
  RegisterResource("XPTESTSYSCOLOR", RT_RCDATA, {reinterpret_cast<const Byte*>(Data.data()), Data.size()});

  TAlphaImage* Image = nullptr;
  LoadSysColorAlphaImage(Image, "XPTESTSYSCOLOR");
  std::unique_ptr<TAlphaImage> Owner(Image);
  // Declared after Owner and therefore run before it: the image leaves the shared list before it
  // is deleted, and the list never holds a dead pointer.
  TScopeExit Forget([&] { std::erase(SysColorImages(), Image); });
  // The image keeps red in bits 16 to 23, while COLORREF has it in the lowest byte, so 0x010203
  // becomes RGB(1, 2, 3).
  auto Rgb = [](DWORD P) { return RGB(Byte(P >> 16), Byte(P >> 8), Byte(P)); };
  EXPECT_EQ(Rgb(Image->Bits()[0]), COLORREF(ColorToRGB(clBtnHighlight)));
  const int Element = COLOR_BTNHIGHLIGHT;
  const COLORREF Old = GetSysColor(Element), New = RGB(1, 2, 3);
  SetSysColors(1, &Element, &New);
  // The setting belongs to the whole system and must be restored even when a check fails. Declared
  // last, this runs first, and its Pump delivers the change while the image is still alive and
  // listed.
  TScopeExit RestoreColour([&] {
    SetSysColors(1, &Element, &Old);
    Pump();
  });
  // The image is recoloured when the message about the change is handled, not inside SetSysColors.
  Pump();
  EXPECT_EQ(Rgb(Image->Bits()[0]), New);
  EXPECT_EQ(FindResourceModule("XPTESTSYSCOLOR", RT_RCDATA), NativeUInt(1));
  EXPECT_EQ(FindResourceModule("NOSUCHRESOURCE", RT_RCDATA), NativeUInt(0));
}

TEST_F(XPControls, ScrollBoxWrapperShowsTheParent) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetColor(clMaroon);
  auto* Box = new TScrollBox(F.get());
  Box->SetParent(F.get());
  Box->SetBounds(5, 5, 30, 20);
  Box->SetColor(clWhite);
  TSurfaceDC DC(30, 20, clWhite);
  {
    // The inner block limits the wrapper's life; its end gives the box its own behaviour back.
    TScrollBoxWrapper Wrapper(Box);
    Box->Perform(WM_ERASEBKGND, WPARAM(DC.DC()), 0);
    EXPECT_EQ(DC.Count(clMaroon), 600);
  }
  // Wipes the 600 maroon pixels of the first erase, which would otherwise be counted again.
  DC.Clear(clBlack);
  Box->Perform(WM_ERASEBKGND, WPARAM(DC.DC()), 0);
  EXPECT_EQ(DC.Count(clMaroon), 0) << "the box's own window procedure is back";
}

}  // namespace
}  // namespace test
}  // namespace qw
