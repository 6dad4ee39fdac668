// The galleries of the documentation: every instrument in its display styles on a front plate,
// saved as docs/images/instruments-*.png and checked at sampled pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentExtControls.h"
#include "instruments/InstrumentLists.h"
#include "instruments/InstrumentScrolls.h"
#include "instruments/InstrumentDigitPanels.h"
#include "instruments/InstrumentComms.h"
#include "instruments/InstrumentGauges.h"
#include "instruments/InstrumentGraphs.h"
#include "instruments/InstrumentProgress.h"
#include "instruments/InstrumentLabels.h"
#include "instruments/InstrumentSliders.h"
#include "InstrumentTestKit.h"
#include "support/WindowShot.h"

namespace qw::test {
namespace {

// Builds a plate full of instruments, saves the window as a picture and then checks a second
// capture of the same window. The pictures are not compared with stored ones; colour distances and
// pixel counts with tolerances carry the checks.
class Gallery : public InstrumentTest {
protected:
  // Form and plate get the same client size, so the plate fills the picture. The returned plate is
  // the parent of the instruments, which makes their coordinates relative to it and lets them take
  // up its style.
  TInstrumentBackgroundPanel* Plate(Integer Height) {
    Form->SetClientWidth(760);
    Form->SetClientHeight(Height);
    auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 760, Height);
    P->SetTitle("Quillwork instruments");
    return P;
  }
  // Repaints and then pumps the messages, so that pending paints are done before the window is
  // captured. Captures made by the tests afterwards rely on this as well, so the call has to come
  // first.
  void Save(const char* Name) {
    ShowForm();
    Form->Repaint();
    Pump();
    // A fatal assertion in a helper leaves just the helper, and the calling test goes on. The
    // tests therefore assert the validity of their own capture.
    ASSERT_TRUE(SaveWindowToPNG(Form->Handle(), std::string(QW_DOCS_IMAGES) + "/instruments-" + Name + ".png"));
  }
};

TEST_F(Gallery, DisplayStylesAndLamps) {
  auto* P = Plate(300);
  std::vector<TInstrumentPanel*> Faces;
  // Six faces to a row: style 7 lands in column 1 of row 1, at x 56 + 108 = 164 and y 40 + 70 =
  // 110. The faces are stored in enum order and their index is later turned back into a style, so
  // the enum must start at 0 with dsWhite and have no gaps.
  for (Integer S = dsWhite; S <= dsRedLed; ++S) {
    auto* Face = Put<TInstrumentPanel>(P, 56 + (S % 6) * 108, 40 + (S / 6) * 70, 100, 60);
    Face->SetDisplayStyle(TDisplayStyle(S));
    auto* Label = Put<TInstrumentLabel>(Face, 8, 8, 84, 14);
    // Cuts the two-letter prefix off the enum name, so dsWhite is captioned White.
    Label->SetCaption(std::string(GetEnumName(TypeInfo<TDisplayStyle>(), S)).substr(2));
    Faces.push_back(Face);
  }
  // Five lamps to a row, with even ordinals checked and odd ones unchecked, so the picture shows
  // lit and dark lamps side by side.
  for (Integer S = icsMixed; S <= icsWhite; ++S) {
    auto* Lamp = Put<TInstrumentCheckBox>(P, 56 + (S % 5) * 130, 190 + (S / 5) * 24, 120, 18);
    Lamp->SetGlyphStyle(TInstrumentCheckStyle(S));
    Lamp->SetChecked(S % 2 == 0);
    // The prefix of this enum has three letters.
    Lamp->SetCaption(std::string(GetEnumName(TypeInfo<TInstrumentCheckStyle>(), S)).substr(3));
  }
  Save("displays");
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  // Each face shows its style's colour in its middle (within the speckles and the shading).
  for (size_t I = 0; I < Faces.size(); ++I) {
    // The face is drawn darker than its base colour, so the expectation is scaled to 0.8. The
    // sampled point (70, 45) lies below the label, which ends at y 8 + 14 = 22.
    const TColor Base = DisplayStyleBaseColor(TDisplayStyle(I), false);
    EXPECT_LT(ColorDistance(Shot.At(Faces[I], {70, 45}), ColorToRGB(ScaleColorBrightness(Base, 0.8))), 90)
        << "style " << I;
  }
}

TEST_F(Gallery, DigitPanels) {
  auto* P = Plate(260);
  std::vector<TInstrumentLEDDigits*> Schemes;
  // Subtracting 1 puts lcsRed, the first scheme used, into the first cell if its ordinal is 1.
  // Four panels make a row: ordinal 6 gives column 1 of row 1, at x 56 + 170 = 226 and y 60.
  for (Integer S = lcsRed; S <= lcsWhite; ++S) {
    auto* D = Put<TInstrumentLEDDigits>(P, 56 + ((S - 1) % 4) * 170, 30 + ((S - 1) / 4) * 30, 10, 10);
    D->SetColorScheme(TLEDColorScheme(S));
    D->SetRadix(rdxHexadecimal);
    D->SetDigits(6);
    // Six hexadecimal digits fill the panel, and adding the ordinal changes the last digit from
    // scheme to scheme: 1 gives C0FFEF, 2 gives C0FFF0.
    D->SetValue(0xC0FFEE + S);
    Schemes.push_back(D);
  }
  auto* Float = Put<TInstrumentLEDDigits>(P, 56, 130, 10, 10);
  Float->SetNumberType(ntFloat);
  Float->SetPrecision(2);
  Float->SetOptions({});
  Float->SetDigits(6);
  // A negative value with two decimals shows the minus sign and the decimal point on the same
  // panel.
  Float->SetValue(-273.15);
  auto* Numeric = Put<TInstrumentNumericPanel>(P, 260, 130, 10, 10);
  Numeric->SetRadix(rdxDecimal);
  Numeric->SetValue(1234567);
  for (Integer S = 0; S < 3; ++S) {
    auto* Leds = Put<TInstrumentLEDsPanel>(P, 56 + S * 220, 180, 10, 10);
    // The three panels take styles five ordinals apart, starting at red. Their values are 0xA5,
    // 0x52 and 0x29, so the pattern of lit lamps moves one place to the right from panel to panel.
    Leds->SetStyle(TInstrumentCheckStyle(icsRed + S * 5));
    Leds->SetValue(0xA5 >> S);
  }
  Save("digits");
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  for (TInstrumentLEDDigits* D : Schemes) {
    // The upper right segment of the last digit (E or a neighbour) is lit or not, in one of the
    // scheme's two colours; the cell background has the scheme's colour.
    EXPECT_GT(Shot.Count(D, ColorToRGB(D->ActiveColor()), 60), 20) << D->ColorScheme();
    // A 10 by 10 control holds just 100 pixels, so passing also needs the panel to have grown from
    // its initial size to fit its digits.
    EXPECT_GT(Shot.Count(D, ColorToRGB(D->Color()), 60), 100) << D->ColorScheme();
  }
}

TEST_F(Gallery, DialsSlidersAndKnobs) {
  auto* P = Plate(380);
  std::vector<TInstrumentGauge*> Gauges;
  // One counter picks the column, the needle kind, the draw mode and the position, so both enums
  // must have a value for it. Counter 0 puts the needle at 30, counter 1 at 55.
  for (Integer K = gnkPin; K <= gnkTrapezoid; ++K) {
    auto* G = Put<TInstrumentGauge>(P, 48 + K * 205, 36, 10, 10);
    G->SetRadius(50);
    // From 225 to 315 the scale runs 270 degrees through the top, leaving the gap at the bottom.
    G->SetStartAngle(225);
    G->SetEndAngle(315);
    G->Needle()->SetKind(TGaugeNeedleKind(K));
    G->Needle()->SetCenterSize(12);
    G->Needle()->SetEdgeSize(4);
    G->Needle()->SetOptions({gnoCenterInView});
    G->SetDrawMode(TGaugeDrawMode(K));
    G->SetPosition(30 + 25 * K);
    Gauges.push_back(G);
  }
  auto* Vertical = Put<TInstrumentTrackBar>(P, 670, 36, 19, 300);
  Vertical->Numbers()->SetVisible(true);
  Vertical->LargeTicks()->SetVisible(true);
  Vertical->SetValue(70);
  auto* Horizontal = Put<TInstrumentTrackBar>(P, 48, 290, 19, 250);
  Horizontal->SetHorizontal(true);
  Horizontal->SetHandleSize(isMedium);
  Horizontal->Numbers()->SetVisible(true);
  Horizontal->SetValue(40);
  std::vector<TInstrumentKnob*> Knobs;
  // The knobs stand 85 pixels apart and are 80 wide, which leaves 5 between them. Setting the side
  // by hand gives the styles one common size. The values differ by 25, so the knobs are shown at
  // different turns.
  for (Integer S = iksStandard; S <= iksX80B; ++S) {
    auto* K = Put<TInstrumentKnob>(P, 320 + S * 85, 250, 48, 48);
    K->SetStyle(TInstrumentKnobStyle(S));
    K->SetSideLength(80);
    K->LargeTicks()->SetVisible(true);
    K->SetValue(25 * S + 10);
    Knobs.push_back(K);
  }
  Save("dials");
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  // Colours hold red in the lowest byte, so 0x0000FF is pure red. The wide tolerance of 150 lets
  // the blended pixels at the needle's edges count too.
  for (TInstrumentGauge* G : Gauges)
    EXPECT_GT(Shot.Count(G, ColorToRGB(0x0000FF), 150), 10) << "a red needle, kind " << G->Needle()->Kind();
  // The pixel at (1, 1) lies in the corner outside the round knob and stands for the plate. The
  // client area minus the pixels close to that colour is what the knob covers.
  for (TInstrumentKnob* K : Knobs)
    EXPECT_GT(K->ClientWidth() * K->ClientHeight() - Shot.Count(K, Shot.At(K, {1, 1}), 40), 300)
        << "the knob covers the plate, style " << K->Style();
}

TEST_F(Gallery, MetersGraphsAndTerminal) {
  auto* P = Plate(300);
  std::vector<TInstrumentProgressBar*> Bars;
  // One set of options for each bar, so the four bars show blocks with blur, with a gradient, with
  // a darkened unlit part, and a smooth bar.
  const TProgressBarOptions Looks[] = {{pboDrawInactiveArea, pboBlur},
                                       {pboDrawInactiveArea, pboGradient},
                                       {pboDrawInactiveArea, pboGradient, pboDarkenedInactive},
                                       {pboSmooth, pboGradient}};
  for (Integer I = 0; I < 4; ++I) {
    auto* B = Put<TInstrumentProgressBar>(P, 56 + I * 40, 30, 30, 200);
    B->SetOptions(Looks[I]);
    B->SetPosition(35 + 15 * I);
    Bars.push_back(B);
  }
  auto* G = Put<TInstrumentGraph>(P, 230, 30, 240, 120);
  // With polling on, values would wait for the tick and just the last would be drawn. Switched
  // off, the loop below adds a sample with each call.
  G->Polling()->SetEnabled(false);
  G->HighThreshold()->SetEnabled(true);
  G->HighThreshold()->SetValue(70);
  G->LowThreshold()->SetEnabled(true);
  G->LowThreshold()->SetValue(25);
  G->SignalForm()->NormalFill()->SetColor(0x004000);
  G->SignalForm()->NormalFill()->SetStyle(bsSolid);
  // The curve swings between 5 and 95, so it crosses both thresholds, 70 and 25. The last argument
  // is 114 / 9, about 12.7, which makes two full waves.
  for (Integer I = 0; I < 115; ++I) G->SetValue(50 + 45 * std::sin(I / 9.0));
  auto* T = Put<TInstrumentTerminal>(P, 490, 30, 220, 200);
  // The flag tells sent text from received text: true marks the typed command, which is drawn in
  // the transmit colour checked below.
  T->PutString("Soft device ready.\r\n> ", false);
  T->PutString("status", true);
  T->PutString("\r\nLEDS=A5 SW=0C\r\n> ", false);
  Save("meters");
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  // The lowest bar stands at 35, so there are lit pixels near the bottom in all four.
  for (TInstrumentProgressBar* B : Bars)
    EXPECT_GT(Shot.Count(B, ColorToRGB(clLime), 120), 30) << "lit green blocks at the bottom";
  EXPECT_GT(Shot.Count(G, ColorToRGB(clRed), 120), 20) << "the high and low zones in red";
  EXPECT_GT(Shot.Count(T, ColorToRGB(0x008000), 90), 10) << "the echoed command in the transmit colour";
}

TEST_F(Gallery, ButtonsScrollBarsListAndEdit) {
  auto* P = Plate(260);
  P->SetStyle(ipsBlueGray);
  auto* Plain = Put<TInstrumentButton>(P, 56, 30, 70, 26);
  Plain->SetCaption("START");
  auto* Lit = Put<TInstrumentButton>(P, 136, 30, 70, 26);
  Lit->SetCaption("BACKLIT");
  Lit->SetBacklight(true);
  auto* Latched = Put<TInstrumentButton>(P, 216, 30, 70, 26);
  Latched->SetCaption("LATCHED");
  Latched->SetLatchedDown(true);
  std::vector<TInstrumentLEDButton*> Leds;
  // Ordinals start at 1 here, so a button's index is its style minus 1. Odd styles are lit: green,
  // at index 2, is lit and red, at index 1, is dark, which the checks below use.
  for (Integer S = ilsWhite; S <= ilsPurple; ++S) {
    auto* B = Put<TInstrumentLEDButton>(P, 56 + (S - 1) * 80, 70, 70, 26);
    B->SetCaption(std::string(GetEnumName(TypeInfo<TInstrumentLEDStyle>(), S)).substr(3));
    B->SetCaptionLEDStyle(TInstrumentLEDStyle(S));
    B->SetIsLED(true);
    B->SetBacklight(S % 2 == 1);
    Leds.push_back(B);
  }
  auto* Horz = Put<TInstrumentScrollBar>(P, 56, 120, 230, 17);
  Horz->SetPosition(30);
  auto* Vert = Put<TInstrumentScrollBar>(P, 300, 120, 17, 110);
  Vert->SetKind(sbVertical);
  Vert->SetPageSize(30);
  Vert->SetPosition(40);
  auto* List = Put<TInstrumentListBox>(P, 340, 120, 170, 110);
  List->AfterConstruction();
  List->SetUseCheckBoxes(true);
  for (const char* Item : {"LED 0", "LED 1", "LED 2", "LED 3", "LED 4", "LED 5", "LED 6", "LED 7", "LED 8"})
    List->Items()->Add(Item);
  // Indexes count from 0, so these are the items LED 1 and LED 2.
  List->SetChecked(1, true);
  List->SetChecked(2, true);
  ShowForm();
  List->SetItemIndex(3);
  auto* Edit = Put<TInstrumentEdit>(P, 56, 160, 150, 20);
  Edit->SetText("0x5A");
  Save("controls");
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  // The backlit face glows pale yellow (blue well below red and green), the plain one does not.
  const TColor Glow = Shot.At(Lit, {8, 6});
  // Blue is in bits 16 to 23 and red in the lowest byte. The shift binds tighter than the mask,
  // but the subtraction does too, hence the parentheses on the right.
  EXPECT_LT(Glow >> 16 & 0xFF, (Glow & 0xFF) - 40);
  EXPECT_GT(Brightness(Glow), Brightness(Shot.At(Plain, {8, 6})) + 150);
  // A lit LED caption glows in its preset colour; the face stays dark.
  EXPECT_GT(Shot.Count(Leds[2], ColorToRGB(InstrumentLEDPreset(ilsGreen).BacklightColor), 90), 5);
  // A colour distance of 90 would catch even a faint glow, and the count must be exactly 0.
  EXPECT_EQ(Shot.Count(Leds[1], ColorToRGB(InstrumentLEDPreset(ilsRed).BacklightColor), 90), 0) << "unlit";
  // Compares the faces at a corner point away from the captions: lighting a caption must not
  // brighten the button around it.
  EXPECT_LT(std::abs(Brightness(Shot.At(Leds[2], {3, 3})) - Brightness(Shot.At(Leds[1], {3, 3}))), 60);
  // The scroll bar's arrow buttons carry the plate's button colour.
  EXPECT_LT(ColorDistance(Shot.At(Horz, {3, 8}), ColorToRGB(GetButtonBaseColor(ipsBlueGray))), 120);
  // The list shows the face of the plate's display style.
  const TColor Face = ScaleColorBrightness(DisplayStyleBaseColor(GetPanelDisplayStyle(ipsBlueGray), false), 0.8);
  // The point (120, 100) is low and far to the right in the 170 by 110 list, clear of the check
  // boxes and the short captions.
  EXPECT_LT(ColorDistance(Shot.At(List, {120, 100}), ColorToRGB(Face)), 90);
}

}  // namespace
}  // namespace qw::test
