// The shared pieces of the instruments: gradient colour stops, the display-style face, and the
// background plate with its cached image, its texts and the controls printed into it.
#include <gtest/gtest.h>

#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentLabels.h"
#include "instruments/InstrumentPanels.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

// Flattens the gradient into position and colour pairs in index order, so a single comparison
// checks the count, the order and the colours together.
std::vector<std::pair<int, TColor>> StopsOf(TXPGradient& G) {
  std::vector<std::pair<int, TColor>> R;
  for (Integer I = 0; I < G.Count(); ++I) R.emplace_back(G.Stop(I)->Position(), G.Stop(I)->Color());
  return R;
}

TEST(XPGradient, StopsStayInOrderAndEveryEditFiresOnChange) {
  TXPGradient G(nullptr);
  int Changes = 0;
  G.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  G.InsertColorStop(50, clRed);
  G.InsertColorStop(10, clBlue);
  G.InsertColorStop(90, clLime);
  G.InsertColorStop(50, clYellow);  // the same place: recoloured, not added
  EXPECT_EQ(StopsOf(G), (std::vector<std::pair<int, TColor>>{{10, clBlue}, {50, clYellow}, {90, clLime}}));
  // Four inserts must give at least four notifications, so recolouring the stop at 50 has to
  // notify as well. The bound is open because an edit may fire more than once.
  EXPECT_GT(Changes, 3);
  // The search returns the index of the first stop at or after the given position: 11 lies past
  // the stop at 10, so the stop at 50 answers with index 1.
  EXPECT_EQ(G.FindColorStopIndex(11), 1);
  EXPECT_EQ(G.FindColorStopIndex(91), 3) << "none at or after: Count";
  G.RemoveColorStop(49);  // no stop exactly there
  EXPECT_EQ(G.Count(), 3);
  G.RemoveColorStop(50);
  // Two stops are left here, so 7 and -1 are both outside the list and must be ignored rather than
  // raise an error.
  G.DeleteColorStop(7);
  G.DeleteColorStop(-1);
  EXPECT_EQ(StopsOf(G), (std::vector<std::pair<int, TColor>>{{10, clBlue}, {90, clLime}}));
  // Moves the blue stop from 10 to 95, past the lime one at 90. The order is checked only after
  // the explicit sort.
  G.Stop(0)->SetPosition(95);
  G.SortColorStops();
  EXPECT_EQ(StopsOf(G), (std::vector<std::pair<int, TColor>>{{90, clLime}, {95, clBlue}}));
}

TEST(InstrumentScales, AssignCopiesFromItsOwnKindAndRefusesOthers) {
  TInstrumentTicksInt A(nullptr), B(nullptr);
  A.SetStep(25);
  A.SetLength(7);
  A.SetColor(clRed);
  B.Assign(&A);
  EXPECT_EQ(B.Step(), 25);
  EXPECT_EQ(B.Length(), 7);
  EXPECT_EQ(B.Color(), clRed);
  TInstrumentNumbersFloat N(nullptr);
  EXPECT_EQ(N.Gap(), 2);
  EXPECT_FALSE(N.Visible());
  EXPECT_FALSE(N.IsStepStored());
  // The source is a ticks scale and the target a numbers scale. Assign has to throw instead of
  // quietly copying the settings they have in common.
  EXPECT_ANY_THROW(N.Assign(&A));
}

TEST(DisplayStyleFace, ShadesDiagonallyWithABevelAndAnOuterLine) {
  // The face is drawn with random speckles, so the seed is fixed to make the brightness
  // comparisons below come out the same on each run.
  InstrumentRandomize(3);
  auto B = NewBitmap32(80, 60);
  B->Canvas()->Brush()->SetColor(clWhite);
  B->Canvas()->FillRect({0, 0, 80, 60});
  DrawDisplayStyleBackground(B.get(), {10, 10, 70, 50}, false, dsWhite, false);
  // Both points lie inside the face, near its opposite corners, well clear of the bevelled edges.
  const TColor Middle = PixelOf(B.get(), 20, 20), Far = PixelOf(B.get(), 65, 45);
  EXPECT_GT(Brightness(Middle), Brightness(Far)) << "darker towards the bottom right";
  EXPECT_LT(Brightness(PixelOf(B.get(), 30, 10)), Brightness(PixelOf(B.get(), 30, 20))) << "the top edge";
  // 3 * 255 is the brightness of pure white, so any darkening of row 9, the row just outside the
  // rectangle's top at 10, is enough to pass.
  EXPECT_LT(Brightness(PixelOf(B.get(), 30, 9)), 3 * 255) << "the dark line outside the top";
  EXPECT_EQ(PixelOf(B.get(), 30, 5), clWhite) << "nothing further out";

  auto C = NewBitmap32(80, 60);
  C->Canvas()->Brush()->SetColor(clWhite);
  C->Canvas()->FillRect({0, 0, 80, 60});
  DrawDisplayStyleBackground(C.get(), {10, 10, 70, 50}, false, dsWhite, true);
  EXPECT_EQ(PixelOf(C.get(), 30, 9), clWhite) << "no outer line";

  // The two bitmaps differ only in the third argument, so the difference in brightness comes from
  // it alone.
  auto Lit = NewBitmap32(40, 40), Dark = NewBitmap32(40, 40);
  DrawDisplayStyleBackground(Lit.get(), {0, 0, 40, 40}, true, dsRedLed, true);
  DrawDisplayStyleBackground(Dark.get(), {0, 0, 40, 40}, false, dsRedLed, true);
  EXPECT_GT(Brightness(PixelOf(Lit.get(), 20, 20)), Brightness(PixelOf(Dark.get(), 20, 20)));
}

class BackgroundPanel : public InstrumentTest {};

TEST_F(BackgroundPanel, JtagTextTakesThePortInFront) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 80);
  struct {
    // A port of -1 leaves the JTAG number standing alone, while port 0 counts as a real port and
    // is printed: 5 with port 0 gives 0/5.
    Integer Jtag, Port;
    const char* Text;
  } Cases[] = {{5, -1, "5"}, {5, 0, "0/5"}, {3, 1, "1/3"}, {-1, -1, "-1"}};
  for (auto& C : Cases) {
    P->SetJtagID(C.Jtag);
    P->SetPortID(C.Port);
    EXPECT_EQ(P->GetJtagText(), C.Text);
  }
}

TEST_F(BackgroundPanel, TheImageIsBuiltOnceUntilSomethingMarksItStale) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 80);
  ShowForm();
  P->Repaint();
  // The count is read after the window has been shown, because showing may already have built the
  // image. Later checks are relative to this value.
  const Integer Builds = P->ImageBuilds();
  EXPECT_GE(Builds, 1);
  EXPECT_TRUE(P->ImageValid());
  P->Repaint();
  EXPECT_EQ(P->ImageBuilds(), Builds) << "a plain repaint shows the cached image";
  // The setter only marks the image as stale. The rebuild waits for the next paint, which is why
  // the count is compared after Repaint.
  P->SetShowGrooves(false);
  EXPECT_FALSE(P->ImageValid());
  P->Repaint();
  EXPECT_EQ(P->ImageBuilds(), Builds + 1);
  P->SetStyle(ipsDarkRed);
  P->Repaint();
  EXPECT_EQ(P->ImageBuilds(), Builds + 2);
}

TEST_F(BackgroundPanel, PrimaryLightsTheLampAndTheDisplays) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 80);
  ShowForm();
  P->SetPrimary(true);
  TInstrumentCheckBox* Lamp = nullptr;
  // The lamp is looked up by type among the plate's child controls. If there were several check
  // boxes, the last one would be taken.
  for (Integer I = 0; I < P->ControlCount(); ++I)
    if (auto* C = dynamic_cast<TInstrumentCheckBox*>(P->Controls(I))) Lamp = C;
  ASSERT_NE(Lamp, nullptr);
  EXPECT_TRUE(Lamp->Checked());
  P->SetPrimary(false);
  EXPECT_FALSE(Lamp->Checked());
}

TEST_F(BackgroundPanel, AnInvisibleChildIsNotPrintedIntoTheImage) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 120);
  // The plate's own texts are switched off so that they cannot colour the pixel read below. That
  // pixel, (160, 70), is the centre of the panel at 100, 40 with size 120 by 60.
  P->SetShowCoreName(false);
  P->SetShowJTAG(false);
  P->SetShowTitle(false);
  auto* Panel = Put<TInstrumentPanel>(P, 100, 40, 120, 60);
  Panel->SetDisplayStyle(dsBlue);
  ShowForm();
  P->Repaint();
  const TColor Shown = PixelOf(P->Image(), 160, 70);
  Panel->SetVisible(false);
  // The update is requested explicitly, so the test does not depend on hiding a child making the
  // image stale.
  P->UpdateBackgroundImage();
  P->Repaint();
  const TColor Hidden = PixelOf(P->Image(), 160, 70);
  EXPECT_NE(Shown, Hidden);
  // TColor keeps blue in the high byte and red in the low one, so a blue face must show clearly
  // more of the first than of the second.
  EXPECT_GT((Shown >> 16) & 0xFF, (Shown & 0xFF) + 40) << "the blue face was printed";
  EXPECT_LT(std::abs(Integer((Hidden >> 16) & 0xFF) - Integer(Hidden & 0xFF)), 60) << "plain plate";
}

TEST_F(BackgroundPanel, PanelStylesFlowToInstrumentPanelsThatFollowThem) {
  auto* P = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 724, 120);
  auto* Follows = Put<TInstrumentPanel>(P, 100, 40, 120, 60);
  auto* Own = Put<TInstrumentPanel>(P, 300, 40, 120, 60);
  auto* Thin = Put<TInstrumentPanel>(P, 500, 40, 120, 15);
  // Giving the panel a style of its own also clears ParentDisplayStyle, and from then on the
  // plate's style no longer reaches it.
  Own->SetDisplayStyle(dsOrange);
  EXPECT_FALSE(Own->ParentDisplayStyle());
  P->SetStyle(ipsBlue);
  EXPECT_EQ(Follows->DisplayStyle(), GetPanelDisplayStyle(ipsBlue));
  EXPECT_EQ(Own->DisplayStyle(), dsOrange);
  EXPECT_EQ(Thin->DisplayStyle(), dsCream) << "below 20 pixels a panel keeps its style";
}

}  // namespace
}  // namespace qw::test
