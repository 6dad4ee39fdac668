// Instrument buttons (faces, plate colours, LED presets and the LED toggle, glyph images per
// face), the scroll bar's colours, the list box's styles and inner margins and the edit's look.
#include <gtest/gtest.h>

#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentExtControls.h"
#include "instruments/InstrumentLists.h"
#include "instruments/InstrumentScrolls.h"
#include "controls/AlphaImage.h"
#include "support/WindowShot.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

/// Opens the speed button's click step to the tests.
class TClickableButton : public TInstrumentGlyphButton {
public:
  using TInstrumentGlyphButton::TInstrumentGlyphButton;
  // Runs the click handling by a direct call, so a test can step through clicks without a shown
  // form or mouse messages.
  void ClickStep() { VCLClick(); }
};

class InstrumentButtons : public InstrumentTest {};

TEST_F(InstrumentButtons, LatchedDownAndBacklightChooseTheFaceWithoutTheMouse) {
  auto* B = Put<TInstrumentButton>(nullptr, 10, 10, 60, 24);
  // With a null parent the button lies straight on the form, so no plate gives it a colour and the
  // test has to set one.
  B->SetColor(GetButtonBaseColor(ipsDarkGray));
  B->SetCaption("RUN");
  // These checks compare pointers, not pixels: Face has to hand back the same bitmap for the same
  // pair of flags. The first flag is pressed, the second is lit.
  EXPECT_EQ(B->GetFaceBitmap(), B->Face(false, false));
  B->SetLatchedDown(true);
  EXPECT_EQ(B->GetFaceBitmap(), B->Face(true, false));
  EXPECT_FALSE(B->Down()) << "the speed button's own state is not touched";
  B->SetBacklight(true);
  EXPECT_EQ(B->GetFaceBitmap(), B->Face(true, true));
  // The backlit face is pale yellow, the plain one the dark base colour.
  EXPECT_GT(Brightness(PixelOf(B->Face(false, true), 30, 5)), Brightness(PixelOf(B->Face(false, false), 30, 5)) + 200);
  // Zero width is the edge case: Face still returns a bitmap that can be asked for its size
  // instead of null.
  auto* Empty = Put<TInstrumentButton>(nullptr, 10, 40, 0, 24);
  EXPECT_EQ(Empty->Face(false, false)->Width(), 0) << "a button without width builds no faces";
}

TEST_F(InstrumentButtons, TakeTheButtonColourOfThePlateAndKeepItWhenTakenOff) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 300, 200);
  // The style is set before the button exists, so the first check covers a button that picks up
  // its colour on being put on a plate. The later change to blue covers one that is already there.
  P->SetStyle(ipsDarkRed);
  auto* B = Put<TInstrumentButton>(P, 40, 40, 60, 24);
  EXPECT_EQ(B->Color(), GetButtonBaseColor(ipsDarkRed));
  const TColor Face = PixelOf(B->Face(false, false), 30, 4);
  // A TColor keeps red in its low byte and blue in bits 16 to 23, so this compares red with blue.
  EXPECT_GT(Face & 0xFF, (Face >> 16) & 0xFF) << "reddish";
  P->SetStyle(ipsBlue);
  EXPECT_EQ(B->Color(), GetButtonBaseColor(ipsBlue)) << "the plate's broadcast reaches the button";
  // The form has no plate style to pass on, so the last colour received has to survive the change
  // of parent.
  B->SetParent(Form.get());
  EXPECT_EQ(B->Color(), GetButtonBaseColor(ipsBlue));
}

TEST_F(InstrumentButtons, LEDStylesApplyTheirPresetsAndHandMadeColoursMakeThemCustom) {
  struct Case {
    TInstrumentLEDStyle Style;
    TColor Font, Light;
    Integer Glow;
  };
  // The colours are written blue, green, red: 0x6F6FFF is red 0xFF with green and blue 0x6F, a
  // light red.
  const Case Cases[] = {{ilsWhite, 0x2D2D2D, 0xFFFFFF, 9},  {ilsRed, 0x000046, 0x6F6FFF, 7},
                        {ilsGreen, 0x003200, 0x32FA32, 5},  {ilsBlue, 0x8C1E1E, 0xFFDC14, 5},
                        {ilsYellow, 0x285A5A, 0x28FFFF, 7}, {ilsAmber, 0x28465A, 0x28BEFF, 9},
                        {ilsPurple, 0x5A285A, 0xFF8CF0, 10}};
  auto* B = Put<TInstrumentGlyphButton>(nullptr, 10, 10, 60, 24);
  // One button goes through all the presets in turn, so each has to replace the font colour, light
  // and glow left by the one before. The style is read last because a preset sets the same colours
  // whose change by hand turns the style to custom.
  for (const Case& C : Cases) {
    B->SetCaptionLEDStyle(C.Style);
    EXPECT_EQ(B->Font()->Color(), C.Font) << C.Style;
    EXPECT_EQ(B->BacklightColor(), C.Light) << C.Style;
    EXPECT_EQ(B->CaptionGlowIntensity(), C.Glow) << C.Style;
    EXPECT_EQ(B->CaptionLEDStyle(), C.Style) << "applying a preset is no hand-made change";
  }
  // The loop ends on purple, whose light is 0xFF8CF0, so aqua is a real change and not a repeat of
  // the current colour.
  B->SetBacklightColor(clAqua);
  EXPECT_EQ(B->CaptionLEDStyle(), ilsCustom);
  // Going back to a preset from custom restores its light and gives the font check below a style
  // that is not custom already.
  B->SetCaptionLEDStyle(ilsRed);
  EXPECT_EQ(B->BacklightColor(), TColor(0x6F6FFF));
  // This change goes through the font object and not through a setter of the button, so the button
  // has to notice it by the font's change notification.
  B->Font()->SetColor(clYellow);
  EXPECT_EQ(B->CaptionLEDStyle(), ilsCustom) << "a font colour of its own";
}

TEST_F(InstrumentButtons, AnLEDButtonTogglesItsCaptionLightOnEachClickWithADarkFace) {
  auto* B = Put<TClickableButton>(nullptr, 10, 10, 60, 24);
  B->SetCaption("ON");
  B->SetCaptionLEDStyle(ilsGreen);
  B->SetIsLED(true);
  int Clicks = 0;
  // The handler counts clicks apart from the light, which shows that OnClick is raised whether or
  // not a click toggles anything.
  B->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  B->ClickStep();
  EXPECT_TRUE(B->Backlight());
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(B->GetDrawCaptionStyle(false, true), dibcLightedOn);
  // The lit caption takes the light colour of the green preset, not its dark font colour 0x003200.
  EXPECT_EQ(B->GetCaptionFontColor(false, true), TColor(0x32FA32));
  EXPECT_FALSE(B->GetDrawFlags(false, true).Contains(dibfBacklighted)) << "only the caption lights";
  // The lit face stays as dark as the unlit one away from the caption.
  EXPECT_LT(
      std::abs(Brightness(PixelOf(B->Face(false, true), 4, 4)) - Brightness(PixelOf(B->Face(false, false), 4, 4))), 60);
  B->ClickStep();
  EXPECT_FALSE(B->Backlight());
  EXPECT_EQ(B->GetDrawCaptionStyle(false, false), dibcLightedOff);
  // The light is off at this point, so a toggle on the third click would turn it on and be caught.
  // The click itself still counts, which makes three.
  B->SetIsLED(false);
  B->ClickStep();
  EXPECT_FALSE(B->Backlight()) << "a plain glyph button does not toggle";
  EXPECT_EQ(Clicks, 3);
}

TEST_F(InstrumentButtons, EachFaceShowsItsGlyphImage) {
  const TColor Colours[] = {clRed, clLime, clBlue, clYellow};
  auto MakeGlyph = [&](Integer N) {
    // Each image in its colour over a black bottom row, which the glyph keeps transparent.
    auto Source = NewBitmap32(8 * N, 8);
    Source->Canvas()->Brush()->SetColor(clBlack);
    // The whole strip is filled black first. The coloured squares then cover rows 0 to 6 of each
    // image and leave row 7 black.
    Source->Canvas()->FillRect({0, 0, 8 * N, 8});
    for (Integer I = 0; I < N; ++I) {
      Source->Canvas()->Brush()->SetColor(Colours[I]);
      Source->Canvas()->FillRect(Bounds(8 * I, 0, 8, 7));
    }
    auto G = std::make_unique<TAlphaBitmap>();
    G->Assign(Source.get());
    return G;
  };
  struct Case {
    Integer N, Up, Down, UpLit, DownLit;
  };
  // The four numbers are the image expected for up, down, lit and lit down. With two images each
  // face but the plain one takes the second; with one image all four faces share it.
  for (const Case& C : {Case{4, 0, 1, 2, 3}, Case{2, 0, 1, 1, 1}, Case{1, 0, 0, 0, 0}}) {
    auto* B = Put<TInstrumentGlyphButton>(nullptr, 10, 10, 40, 40);
    auto G = MakeGlyph(C.N);
    B->SetGlyph(G.get());
    B->SetNumGlyphs(C.N);
    // An empty caption leaves the glyph alone on the face, so it is centred instead of sharing the
    // room with text.
    B->SetCaption("");
    // The image sits in the middle, one pixel further on the pressed faces.
    auto At = [&](bool Pressed, bool Lit) { return ColorToRGB(PixelOf(B->Face(Pressed, Lit), 20, 20)); };
    // An 8 by 8 image centred on a 40 by 40 face covers 16 to 23 both ways, or 17 to 24 when
    // pressed. The point (20, 20) is inside the coloured rows in both cases, clear of the
    // transparent bottom row.
    EXPECT_EQ(At(false, false), ColorToRGB(Colours[C.Up])) << C.N;
    EXPECT_EQ(At(true, false), ColorToRGB(Colours[C.Down])) << C.N;
    EXPECT_EQ(At(false, true), ColorToRGB(Colours[C.UpLit])) << C.N;
    EXPECT_EQ(At(true, true), ColorToRGB(Colours[C.DownLit])) << C.N;
  }
}

TEST_F(InstrumentButtons, TheLEDButtonIsTheGlyphButtonUnderItsOwnName) {
  auto* B = Put<TInstrumentLEDButton>(nullptr, 10, 10, 60, 24);
  EXPECT_STREQ(B->ClassName(), "TInstrumentLEDButton");
  // No style has been set, so this is the one a new button starts with.
  EXPECT_EQ(B->CaptionLEDStyle(), ilsWhite);
}

TEST_F(InstrumentButtons, TheScrollBarDrawsInThePlatesButtonColourOrItsOwn) {
  auto* Alone = Put<TInstrumentScrollBar>(nullptr, 10, 10, 200, 17);
  // This bar lies on no plate, so the base colour has to come from its own Color.
  Alone->SetColor(clMaroon);
  EXPECT_EQ(Alone->GetScrollBaseColor(), ColorToRGB(clMaroon));
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 40, 300, 200);
  P->SetStyle(ipsBlue);
  auto* Bar = Put<TInstrumentScrollBar>(P, 10, 10, 17, 150);
  Bar->SetKind(sbVertical);
  // The bar's own Color is never set here; the colour can only come from the plate it lies on.
  EXPECT_EQ(Bar->GetScrollBaseColor(), GetButtonBaseColor(ipsBlue));
  // The buffer holds something to look at only after a paint, so the form is shown and the bar
  // repainted at once before the pixel is read.
  ShowForm();
  Bar->Repaint();
  // The arrow button drawn into the buffer first carries the bluish face.
  const TColor Arrow = PixelOf(Bar->Buffer(), 3, 3);
  // The bar is 17 pixels wide and vertical, so (3, 3) falls in the arrow button at its top. Blue
  // is the high byte, red the low one.
  EXPECT_GT((Arrow >> 16) & 0xFF, Arrow & 0xFF);
}

TEST_F(InstrumentButtons, TheListBoxFollowsThePanelStyleItIsGiven) {
  auto* L = Put<TInstrumentListBox>(nullptr, 10, 10, 150, 100);
  L->AfterConstruction();  // as the class library's construction does
  L->Items()->Add("one");
  L->Items()->Add("two");
  EXPECT_EQ(L->DisplayStyle(), dsGray);
  EXPECT_TRUE(L->VertScrollBar()->InheritsFrom(TCustomInstrumentScrollBar::StaticClass()));
  // This list lies on no plate, so the test makes the call itself. The second list below gets its
  // style through the plate.
  L->UpdateFromPanelStyle(ipsGrayLilac);
  EXPECT_EQ(L->DisplayStyle(), dsLilac);
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 120, 300, 200);
  auto* OnPlate = Put<TInstrumentListBox>(P, 10, 10, 150, 100);
  P->SetStyle(ipsGrayBlue);
  EXPECT_EQ(OnPlate->DisplayStyle(), GetPanelDisplayStyle(ipsGrayBlue));
  OnPlate->SetUseCheckBoxes(true);
  OnPlate->SetCheckStyle(icsButton);
  // The lamp's size sets the check column.
  TAlphaBitmap* Lamp = GetInstrumentCheckBitmap(icsButton, ipsGrayBlue);
  // Half of the lamp bitmap's width is the width of one check mark, so the whole width would make
  // the column twice too wide.
  EXPECT_EQ(OnPlate->GetThemeCheckSize().X, Lamp->Width() / 2);
  ShowForm();
  EXPECT_EQ(GetWindowLong(L->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0) << "no border";
}

TEST_F(InstrumentButtons, TheListBoxKeepsItsRowsInsideTheInnerMargins) {
  auto* L = Put<TInstrumentListBox>(nullptr, 10, 10, 150, 100);
  L->AfterConstruction();
  for (const char* Item : {"one", "two", "three"}) L->Items()->Add(Item);
  // The colour checks read the window as drawn, so the form has to be shown, the list focused and
  // the waiting messages handled before the shot is taken.
  ShowForm();
  L->SetFocus();
  Pump();
  // Left and top 5, right and bottom 3 and one pixel more.
  const TRect A(5, 5, 146, 96);
  // The list is 150 by 100, so the right edge is 150 - 3 - 1 = 146 and the bottom 100 - 3 - 1 =
  // 96. Both are exclusive: the last column inside is 145.
  EXPECT_EQ(L->ItemsArea(), A);
  EXPECT_EQ(L->GetItemPosition(0), TPoint(5, 5));
  // Row 4 is the last row of the margin and row 5 the first of item 0, so the two checks pin the
  // edge to one pixel.
  EXPECT_EQ(L->ItemAtPos({20, 4}, true), -1) << "the top margin";
  EXPECT_EQ(L->ItemAtPos({20, 5}, true), 0);
  EXPECT_EQ(L->ItemAtPos({20, 5 + L->RowHeight()}, true), 1);
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  // The current row is filled in the button colour up to the margins and no further.
  const COLORREF Fill = COLORREF(ColorToRGB(GetButtonBaseColor(ipsDarkGray)));
  const Integer Mid = 5 + L->RowHeight() / 2;
  // The two points lie near opposite ends of the row, at x = 144 and x = 6, so a fill that stops
  // short on either side fails.
  EXPECT_EQ(Shot.At(L, {A.Right - 2, Mid}), Fill);
  EXPECT_EQ(Shot.At(L, {A.Left + 1, 6}), Fill);
  // Walks the whole 150 by 100 face and counts pixels outside the area that have exactly the fill
  // colour. One such pixel is enough to fail.
  int Stray = 0;
  for (Integer Y = 0; Y < 100; ++Y)
    for (Integer X = 0; X < 150; ++X)
      if (!A.Contains(TPoint(X, Y))) Stray += Shot.At(L, {X, Y}) == Fill;
  EXPECT_EQ(Stray, 0) << "the margins show the face";
}

TEST_F(InstrumentButtons, TheEditIsTransparentInTheInstrumentFontWhateverItsFormFileSays) {
  auto* Edit = Put<TInstrumentEdit>(nullptr, 10, 10, 100, 20);
  EXPECT_TRUE(Edit->Transparent());
  Edit->SetTransparent(false);  // as a form file may say
  // Loaded runs after the properties have been read from a stream, so whatever it sets wins over
  // the streamed value.
  Edit->Loaded();
  EXPECT_TRUE(Edit->Transparent());
  EXPECT_EQ(Edit->Font()->Name(), "Arial");
  // Read as blue, green, red this is a dark blue: 0x5A, 0x39 and 0x31.
  EXPECT_EQ(Edit->Font()->Color(), TColor(0x5A3931));
}

}  // namespace
}  // namespace qw::test
