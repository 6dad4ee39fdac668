// The library's label: link behaviour, hot tracking, orientation and glyph geometry, streaming,
// and a picture of its looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Process.h"
#include "base/Streams.h"
#include "platform/Screenshot.h"
#include "host-contract/Hooks.h"
#include "controls/SmoothText.h"
#include "controls/Startup.h"
#include "controls/Labels.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

// The link hooks in the fixture append each address they receive here, so a test can count and
// read navigations without opening anything. Both lists outlive a single test, which is why SetUp
// empties them.
std::vector<AnsiString> GNavigated, GNewWindow;

class XPLabels : public FormTest {
protected:
  // These static functions hide those of FormTest, so the base set-up has to be called by hand,
  // and it comes before the two library units are initialised.
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Initialize_XPLabels();
  }
  static void TearDownTestSuite() { Finalize_XPUtils(); }
  void SetUp() override {
    GNavigated.clear();
    GNewWindow.clear();
  }
  void TearDown() override {
    // The theme switch is a global setting that LabelGallery changes. Its last pass leaves themes
    // on, so they are turned off here before the next test runs.
    SetXPThemesEnabled(false);
    FormTest::TearDown();
  }
  // googletest builds a new fixture object for each test, so the hooks are installed afresh each
  // time. The lambdas capture nothing and write to the two lists at namespace scope.
  TScopedHooks<TRtlHooks> Links{[](TRtlHooks& H) {
    H.Navigate = [](const AnsiString& L) { GNavigated.push_back(L); };
    H.NavigateInNewWindow = [](const AnsiString& L) { GNewWindow.push_back(L); };
  }};
};

// Draws a square of colour C inside a fuchsia border two pixels wide. Size 16 gives 12 by 12 = 144
// pixels of C, and size 8 gives 4 by 4, from 2 to 5, so pixel (4, 4) is inside. The border puts
// fuchsia in the corners, the colour the gallery expects to be transparent. The caller owns the
// bitmap.
std::unique_ptr<TBitmap> Square(Integer Size, TColor C) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(Size, Size);
  B->Canvas()->Brush()->SetColor(clFuchsia);
  B->Canvas()->FillRect({0, 0, Size, Size});
  B->Canvas()->Brush()->SetColor(C);
  B->Canvas()->FillRect({2, 2, Size - 2, Size - 2});
  return B;
}

TEST_F(XPLabels, ClicksFollowLinksByStyle) {
  TXPLabel L(nullptr);
  int Clicks = 0;
  L.OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  // Each row gives a style and an address, then the counts expected after exactly one Click.
  struct {
    TXPLinkStyle Style;
    const char* Address;
    int Clicks;
    size_t Navigated, NewWindow;
  } const Cases[] = {
      {xlsCustom, "doc.pas", 1, 0, 0},  // OnClick once: Click does not follow custom links
      {xlsNavigate, "", 1, 0, 0},       // no address: OnClick only
      {xlsNavigate, "doc.pas", 1, 1, 0},
      {xlsNavigateInNewWindow, "https://example.org/", 1, 0, 1},
  };
  for (auto C : Cases) {
    // One label serves all the rows, so the counter and both lists start from nothing each time.
    // Otherwise the numbers would be sums over the rows so far.
    Clicks = 0;
    GNavigated.clear();
    GNewWindow.clear();
    L.SetLinkStyle(C.Style);
    L.SetLinkAddress(C.Address);
    L.Click();
    EXPECT_EQ(Clicks, C.Clicks) << int(C.Style) << C.Address;
    EXPECT_EQ(GNavigated.size(), C.Navigated) << int(C.Style) << C.Address;
    EXPECT_EQ(GNewWindow.size(), C.NewWindow) << int(C.Style) << C.Address;
  }
  // This reads what the last row of the table left behind, because the lists are emptied only at
  // the start of a row. A row added after it would break this check.
  EXPECT_EQ(GNewWindow.at(0), "https://example.org/");
  L.SetLinkStyle(xlsCustom);
  Clicks = 0;
  // For the custom style FollowLink raises OnClick itself. If Click also followed custom links,
  // the first row of the table would count 2 instead of 1.
  L.FollowLink();
  EXPECT_EQ(Clicks, 1) << "following a custom link is a click";
}

TEST_F(XPLabels, OnlyWebAddressesAreOpenedExternally) {
  // The scheme is matched without regard to case. The refused strings cover plain paths, other
  // schemes, an address with no host and a host with a space in it.
  EXPECT_TRUE(IsWebAddress("https://example.org/a?b=c"));
  EXPECT_TRUE(IsWebAddress("HTTP://example.org"));
  for (const char* Refused : {"/bin/sh", "file:///etc/passwd", "javascript:alert(1)", "http://", "ftp://example.org",
                              "https://a b", "C:\\Windows\\calc.exe"})
    EXPECT_FALSE(IsWebAddress(Refused)) << Refused;
  // The command true does nothing and succeeds, so handing on a web address starts no browser
  // during the test.
  SetDesktopOpener("true");
  TXPLabel L(nullptr);
  L.SetLinkStyle(xlsOpenExternally);
  L.SetLinkAddress("/usr/bin/xterm");
  TDialogScript Script;
  // The answer has to be queued before Click, because the message is raised while Click runs.
  Script.Answer(mrOk);
  L.Click();
  // This must be an ASSERT, since the next line reads element 0.
  ASSERT_EQ(Script.Requests().size(), 1u);
  EXPECT_NE(Script.Requests()[0].Text.find("/usr/bin/xterm"), AnsiString::npos);
  L.SetLinkAddress("https://example.org/");
  L.Click();
  EXPECT_EQ(Script.Requests().size(), 1u) << "a web address is handed on without a message";
  // The opener is a global setting that would outlast the label, so it is set back to the
  // desktop's usual command.
  SetDesktopOpener("xdg-open");
}

TEST_F(XPLabels, HotTrackingChangesAndRestores) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  auto* L = new TXPLabel(F.get());
  L->SetParent(F.get());
  // Navy differs from the hot colour, so a restored colour can be told from one that was left hot.
  L->Font()->SetColor(clNavy);
  L->HotTrack()->SetTrackFontColor(true);
  L->HotTrack()->SetTrackFontStyle(true);
  L->HotTrack()->SetTrackCursor(true);
  // Perform hands the message straight to the label, so the test depends neither on the real mouse
  // nor on the form being shown.
  L->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(L->Font()->Color(), clHotLight);
  EXPECT_TRUE(L->Font()->Style().Contains(fsUnderline));
  EXPECT_EQ(L->Cursor(), crHandPoint);
  L->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(L->Font()->Color(), clNavy);
  EXPECT_FALSE(L->Font()->Style().Contains(fsUnderline));
  EXPECT_EQ(L->Cursor(), crDefault);
  // A font change by the program while hot records what the font has then.
  L->Perform(CM_MOUSEENTER, 0, 0);
  // Setting the size while the label is hot replaces the recorded navy with the current
  // clHotLight. Leaving then restores clHotLight, which is why the hot colour is expected below.
  L->Font()->SetSize(12);
  L->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(L->Font()->Color(), clHotLight);
  // A disabled label does not track, but leaving restores.
  L->Font()->SetColor(clNavy);
  L->SetEnabled(false);
  L->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(L->Font()->Color(), clNavy);
  L->SetEnabled(true);
  L->Perform(CM_MOUSEENTER, 0, 0);
  // The label is disabled while it is already hot, so the leave message must still undo the change
  // although a new enter would be ignored.
  L->SetEnabled(false);
  L->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(L->Font()->Color(), clNavy);
}

TEST_F(XPLabels, OrientationTurnsTheBounds) {
  TXPLabel L(nullptr);
  // With automatic sizing on, the text would set the size and the plain numbers 100 and 20 could
  // not be expected.
  L.SetAutoSize(false);
  L.SetBounds(0, 0, 100, 20);
  L.SetOrientation(xtoVertical);
  EXPECT_EQ(L.Width(), 20);
  EXPECT_EQ(L.Height(), 100);
  // Both vertical orientations stand upright, so going from one to the other must not swap the
  // sides again. Only the return to the default does.
  L.SetOrientation(xtoVerticalClockwise);
  EXPECT_EQ(L.Width(), 20);
  EXPECT_EQ(L.Height(), 100);
  L.SetOrientation(xtoDefault);
  EXPECT_EQ(L.Width(), 100);
}

TEST_F(XPLabels, AutoSizeMakesRoomForTheGlyph) {
  TXPLabel L(nullptr);
  L.SetUnicodeText(u"Glyph");
  // The size of the text alone is the baseline, so the test does not depend on the font's
  // measurements.
  const Integer W = L.Width(), H = L.Height();
  auto G = Square(16, clGreen);
  L.SetGlyph(G.get());
  // The 19 is the glyph's width of 16 and 3 pixels more. The height does not add up; the larger of
  // text and glyph counts.
  EXPECT_EQ(L.Width(), W + 19);
  EXPECT_EQ(L.Height(), std::max<Integer>(H, 16));
  L.SetOrientation(xtoVertical);
  EXPECT_EQ(L.Height(), W + 19);
  EXPECT_EQ(L.Width(), std::max<Integer>(H, 16));
}

TEST_F(XPLabels, TextAndCaptionFollowEachOther) {
  TXPLabel L(nullptr);
  L.SetUnicodeText(u"\u03A9mega");
  // Caption holds UTF-8, in which U+03A9 is the two bytes CE A9. The escape ends safely before the
  // m only because m is not a hexadecimal digit.
  EXPECT_EQ(L.Caption(), "\xCE\xA9mega");
  L.SetCaption("Plain");
  EXPECT_EQ(L.UnicodeText(), u"Plain");
}

TEST_F(XPLabels, DisabledGlyphs) {
  TXPLabel L(nullptr);
  auto G = Square(8, clBlack);
  L.SetGlyph(G.get());
  EXPECT_EQ(L.DisabledGlyph()->Canvas()->Pixels(4, 4), clBlack) << "grey of black";
  L.SetSunkenDisabled(false);
  // The glyph is set again so that its disabled image is made with the sunken look off. The test
  // does not rely on the setting alone to rebuild it.
  L.SetGlyph(G.get());
  EXPECT_EQ(L.DisabledGlyph()->Canvas()->Pixels(4, 4), TColor(0x666666)) << "lightened";
}

TEST_F(XPLabels, StreamsItsProperties) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  auto* L = new TXPLabel(F.get());
  L->SetName("Link");
  L->SetParent(F.get());
  L->SetUnicodeText(u"\u00C4rger");
  L->SetLinkStyle(xlsNavigate);
  L->SetLinkAddress("help.htm");
  L->SetOrientation(xtoVerticalClockwise);
  L->SetEllipsisPosition(epEndEllipsis);
  L->SetSmoothDraw(true);
  L->HotTrack()->SetTrackCursor(true);
  auto G = Square(8, clRed);
  L->SetGlyph(G.get());
  TStringStream S("");
  S.WriteComponent(L);
  // Writing leaves the stream at its end, so it has to be rewound before the copy can be read.
  S.SetPosition(0);
  TXPLabel Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.UnicodeText(), u"\u00C4rger");
  EXPECT_EQ(Copy.LinkStyle(), xlsNavigate);
  EXPECT_EQ(Copy.LinkAddress(), "help.htm");
  EXPECT_EQ(Copy.Orientation(), xtoVerticalClockwise);
  EXPECT_EQ(Copy.EllipsisPosition(), epEndEllipsis);
  EXPECT_TRUE(Copy.SmoothDraw());
  EXPECT_TRUE(Copy.HotTrack()->TrackCursor());
  EXPECT_EQ(Copy.Glyph()->Width(), 8);
  EXPECT_EQ(Copy.DisabledGlyph()->Width(), 8) << "rebuilt when loaded";
  // The test never sets this property, so the value must come through the round trip unchanged.
  EXPECT_TRUE(Copy.Transparent());
}

/// A picture of the labels' looks in one mode; answers the form for sampling.
std::unique_ptr<TForm> LabelGallery(bool Themed, void (*Pump)()) {
  // The look is chosen before the form and its labels exist, so they are built and painted
  // entirely in one mode.
  SetXPThemesEnabled(Themed);
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption(Themed ? "Labels (themed)" : "Labels (classic)");
  F->SetBounds(20, 20, 360, 200);
  // The form owns the labels made here, and the caller gives each a name, because
  // GalleryInBothLooks finds them again with FindComponent.
  auto Add = [&](const char16_t* Text, Integer X, Integer Y) {
    auto* L = new TXPLabel(F.get());
    L->SetParent(F.get());
    L->SetLeft(X);
    L->SetTop(Y);
    L->SetUnicodeText(Text);
    return L;
  };
  Add(u"&Normal label", 10, 10)->SetName("Normal");
  auto* Hot = Add(u"Hot link", 10, 35);
  Hot->SetName("Hot");
  Hot->HotTrack()->SetTrackFontColor(true);
  Hot->HotTrack()->SetTrackFontStyle(true);
  // The label is made hot by message, so the picture shows the hot look wherever the mouse is.
  Hot->Perform(CM_MOUSEENTER, 0, 0);
  auto* Sunken = Add(u"Disabled, sunken", 10, 60);
  Sunken->SetName("Sunken");
  Sunken->SetEnabled(false);
  auto* Flat = Add(u"Disabled, flat", 10, 85);
  Flat->SetName("Flat");
  Flat->SetSunkenDisabled(false);
  auto G = Square(16, clGreen);
  Flat->SetGlyph(G.get());
  Flat->SetEnabled(false);
  auto* Glyph = Add(u"With a glyph", 10, 110);
  Glyph->SetName("Glyph");
  Glyph->SetGlyph(G.get());
  auto* Smooth = Add(u"Smooth \u00C4\u00D6\u00DC text", 10, 140);
  Smooth->SetName("Smooth");
  Smooth->SetSmoothDraw(true);
  Smooth->Font()->SetHeight(-15);
  auto* Up = Add(u"Upwards", 220, 10);
  Up->SetName("Up");
  Up->SetOrientation(xtoVertical);
  auto* Down = Add(u"Downwards", 260, 10);
  Down->SetName("Down");
  Down->SetOrientation(xtoVerticalClockwise);
  Down->SetGlyph(G.get());
  F->Show();
  // The form must have painted itself before the caller takes its picture. This free function is
  // not part of the fixture, so the pump is passed in.
  Pump();
  return F;
}

TEST_F(XPLabels, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    std::unique_ptr<TForm> F = LabelGallery(Themed, &FormTest::Pump);
    // Running the test writes the two pictures into the documentation's image folder, under a
    // separate name for each look.
    std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-labels-themed.png" : "/controls-labels-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
    TWindowShot Shot(F->Handle());
    ASSERT_TRUE(Shot.Valid());
    // Counts the pixels of one named label that lie near a colour. Text gets a wide tolerance,
    // while the glyph's flat colours have to match exactly.
    auto Ink = [&](const char* Name, COLORREF Wanted, int Tolerance) {
      return Shot.Count(static_cast<TControl*>(F->FindComponent(Name)), Wanted, Tolerance);
    };
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    EXPECT_GT(Ink("Normal", Sys(clWindowText), 60), 20);
    EXPECT_GT(Ink("Hot", Sys(clHotLight), 60), 20) << "the hot colour";
    EXPECT_GT(Ink("Sunken", Sys(clBtnHighlight), 30), 10) << "the embossed highlight";
    EXPECT_GT(Ink("Sunken", Sys(clBtnShadow), 30), 10);
    EXPECT_EQ(Ink("Flat", clGreen, 0), 0) << "a disabled glyph is not drawn in colour";
    // The green square has 144 pixels, so more than 100 leaves a little slack. Its border has 256
    // - 144 = 112 pixels, which would show up in the next check if it were drawn.
    EXPECT_GT(Ink("Glyph", clGreen, 0), 100);
    EXPECT_EQ(Ink("Glyph", clFuchsia, 0), 0) << "the corner colour is transparent";
    EXPECT_GT(Ink("Smooth", Sys(clWindowText), 90), 20);
    auto* Up = static_cast<TControl*>(F->FindComponent("Up"));
    EXPECT_GT(Up->Height(), 2 * Up->Width()) << "vertical labels size themselves upright";
  }
}

}  // namespace
}  // namespace qw::test
