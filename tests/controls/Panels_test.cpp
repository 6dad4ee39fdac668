// The panels: the extended panel's kinds, colour rule, region and layout; the collapsible panel's
// states, buttons and shield; the split panel's parts, docked controls and splitting.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/ExtCtrls.h"
#include "controls/ExtPanels.h"
#include "controls/Panels.h"
#include "controls/Split.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Ground for the panel tests: each one gets a new form of 420 x 320. Some tests build a panel
// without owner or window to read its defaults, the others place it on the shown form and look at
// its geometry, at the focus or at a picture of the window.
class XPPanels : public XPFormTest {
protected:
  // Replaces the base fixture's static function, so the base call comes first by hand and the
  // panel units are initialised after it.
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    Initialize_XPExtCtrls();
    Initialize_XPPanels();
    Initialize_XPExtPanels();
    Initialize_XPSplit();
  }
  void SetUp() override {
    NewForm();
    Form->SetBounds(20, 20, 420, 320);
  }
  /// A split panel with an edit docked in each part, on the shown form.
  std::tuple<TXPSplitPanel*, TEdit*, TEdit*> SplitWithTwoEdits() {
    // The size of the edits does not matter: docking aligns each to fill its part. Both are docked
    // before the form is shown, so the tests start with a finished layout and with controls that
    // can take the focus.
    auto* S = Put<TXPSplitPanel>(10, 10, 185, 121);
    auto* A = Put<TEdit>(0, 0, 50, 20);
    auto* B = Put<TEdit>(0, 0, 50, 20);
    S->SetControl1(A);
    S->SetControl2(B);
    ShowForm();
    return {S, A, B};
  }
};

// ---- Extended panel

TEST_F(XPPanels, ANewPanelIsATransparentBackgroundInTheLibrarysColour) {
  // No owner, no parent and therefore no window: the values read are those the constructor leaves.
  TXPExtPanel P(nullptr);
  EXPECT_EQ(P.Width(), 185);
  EXPECT_EQ(P.Height(), 41);
  EXPECT_EQ(P.Kind(), epkBackground);
  EXPECT_TRUE(P.Transparent());
  EXPECT_FALSE(P.ControlStyle().Contains(csOpaque));
  EXPECT_TRUE(P.ControlStyle().Contains(csAcceptsControls));
  EXPECT_TRUE(P.UseDefaultColor());
  EXPECT_EQ(P.Color(), XPPanelColor());
  EXPECT_FALSE(P.ParentColor());
  EXPECT_FALSE(P.TabStop());
}

TEST_F(XPPanels, AColourChosenTurnsTheDefaultColourOffButNotOneReadFromAForm) {
  auto* P = Put<TXPExtPanel>(10, 10, 100, 40);
  P->SetName("Card");
  P->SetColor(clRed);
  EXPECT_FALSE(P->UseDefaultColor()) << "set by a program";
  // Switching the default colour back on drops the red at once and takes the scheme's colour
  // again.
  P->SetUseDefaultColor(true);
  EXPECT_EQ(P->Color(), XPPanelColor());
  // A form read in the library's own look keeps following the scheme: its stored colour is the
  // classic one, which Loaded replaces by the scheme's.
  const std::string Text = ComponentText(P);
  // The look is switched after the text was written and before the copy is built, so the copy is
  // read under another look than the one its text came from.
  TOwnLook Own;
  TXPExtPanel Copy(nullptr);
  ReadFromText(&Copy, Text);
  EXPECT_TRUE(Copy.UseDefaultColor());
  // A TColor holds blue, green and red from high to low, so this is red 0xEF, green 0xEB and blue
  // 0xDE.
  EXPECT_EQ(Copy.Color(), TColor(0xDEEBEF)) << "the own look's panel colour";
}

TEST_F(XPPanels, OnPaintReplacesEveryKindOfPainting) {
  auto* P = Put<TXPExtPanel>(10, 10, 120, 60);
  // The card kind normally draws a heading, so anything painted besides the handler's fill would
  // show up there.
  P->SetKind(epkMSMoney);
  P->SetCaption("Heading");
  int Paints = 0;
  P->OnPaint = TNotifyEvent([&](TObject* Sender) {
    EXPECT_EQ(Sender, P);
    ++Paints;
    auto* C = static_cast<TXPExtPanel*>(Sender)->Canvas();
    C->Brush()->SetColor(clLime);
    C->FillRect(P->ClientRect());
  });
  ShowForm();
  // How often the system asks for painting is not fixed, so the test asks for at least one call.
  EXPECT_GE(Paints, 1);
  TWindowShot Shot(Form->Handle());
  EXPECT_EQ(Shot.At(P, {60, 11}), SysRGB(clLime)) << "no heading drawn over the handler's fill";
}

TEST_F(XPPanels, TheCardKindKeepsRoundedCornersThroughResizesAndDropsThemForOtherKinds) {
  auto* P = Put<TXPExtPanel>(10, 10, 120, 60);
  P->SetKind(epkMSMoney);
  ShowForm();
  ASSERT_NE(P->Region(), HRGN(0));
  // GetWindowRgn copies into a region that must already exist. It returns 0 when the window has
  // none, which the last check of this test relies on. The region belongs to the test and is
  // deleted at its end.
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(P->Handle(), R), 0);
  EXPECT_FALSE(PtInRegion(R, 0, 0)) << "a cut corner";
  EXPECT_TRUE(PtInRegion(R, 60, 30));
  P->SetBounds(10, 10, 200, 80);
  Pump();
  ASSERT_NE(GetWindowRgn(P->Handle(), R), 0);
  // The point at 195 lies beyond the old width of 120, so a region left from before the resize
  // would not contain it.
  EXPECT_TRUE(PtInRegion(R, 195, 40)) << "the region follows the new size";
  TRect Box;
  GetRgnBox(R, &Box);
  // The region's box reaches one pixel past the 200 x 80 panel on the right and at the bottom.
  EXPECT_EQ(Box, TRect(0, 0, 201, 81));
  P->SetKind(epkSimple);
  EXPECT_EQ(P->Region(), HRGN(0));
  // Asks the window itself: dropping the panel's own handle would not be enough if the window were
  // still clipped.
  EXPECT_EQ(GetWindowRgn(P->Handle(), R), 0);
  DeleteObject(R);
}

TEST_F(XPPanels, ChildrenKeepTheMarginsOfTheKind) {
  // The simple kind keeps just the border width: 5 gives 5 to 195. The background kind adds 3 of
  // its own, so a border of 2 also ends at 5. The card has wide room on the left and 7 at the
  // right and bottom, 200 - 7 = 193. A top of -1 marks a value to be worked out in the loop.
  struct {
    TXPExtPanelKind Kind;
    Integer BorderWidth;
    TRect Wanted;  // within a 200 x 100 panel; the card's top depends on the font
  } const Cases[] = {
      {epkSimple, 0, {0, 0, 200, 100}},    {epkSimple, 5, {5, 5, 195, 95}},    {epkBackground, 0, {3, 3, 197, 97}},
      {epkBackground, 2, {5, 5, 195, 95}}, {epkMSMoney, 0, {67, -1, 193, 93}},
  };
  auto* P = Put<TXPExtPanel>(0, 0, 200, 100);
  ShowForm();
  for (const auto& C : Cases) {
    P->SetKind(C.Kind);
    P->SetBorderWidth(C.BorderWidth);
    // AdjustClientRect narrows the rectangle it is given, so each case starts again from the full
    // client area.
    TRect R = P->ClientRect();
    P->AdjustClientRect(R);
    TRect W = C.Wanted;
    if (W.Top < 0) {
      // The canvas must carry the panel's font before it measures. A text height of 13 would make
      // the top 7 + 13 + 7 = 27.
      P->Canvas()->SetFont(P->Font());
      W.Top = 7 + P->Canvas()->TextHeight("Wj") + 7;
    }
    EXPECT_EQ(R, W) << int(C.Kind) << " " << C.BorderWidth;
  }
}

TEST_F(XPPanels, APictureStandsWhereAlignmentAndLayoutPutIt) {
  auto* P = Put<TXPExtPanel>(10, 10, 100, 60);
  P->SetKind(epkBitmap);
  P->SetTransparent(false);
  TBitmap B;
  // The bitmap is one solid colour, so its first blue pixel marks its corner. In the 100 x 60
  // panel the right position is 100 - 10 = 90 and the centre is (45, 26).
  B.SetSize(10, 8);
  B.Canvas()->Brush()->SetColor(clBlue);
  B.Canvas()->FillRect({0, 0, 10, 8});
  P->SetBitmap(&B);
  struct {
    TAlignment A;
    TTextLayout L;
    TPoint TopLeft;
  } const Cases[] = {{taLeftJustify, tlTop, {0, 0}},
                     {taRightJustify, tlTop, {90, 0}},
                     {taCenter, tlCenter, {45, 26}},
                     {taLeftJustify, tlBottom, {0, 53}}};  // one lower than flush
  ShowForm();
  for (const auto& C : Cases) {
    P->SetAlignment(C.A);
    P->SetLayout(C.L);
    Pump();
    TWindowShot Shot(Form->Handle());
    EXPECT_EQ(Shot.At(P, C.TopLeft), SysRGB(clBlue)) << int(C.A) << int(C.L);
    // The neighbour before the corner must not be blue, which pins the exact position and not just
    // an overlap. At 0 there is no such pixel inside the panel, so the check is skipped.
    if (C.TopLeft.X > 0) {
      EXPECT_NE(Shot.At(P, {C.TopLeft.X - 1, C.TopLeft.Y}), SysRGB(clBlue));
    }
    if (C.TopLeft.Y > 0) {
      EXPECT_NE(Shot.At(P, {C.TopLeft.X, C.TopLeft.Y - 1}), SysRGB(clBlue));
    }
  }
}

TEST_F(XPPanels, KindsDrawTheirOwnBackgrounds) {
  auto* Shadow = Put<TXPExtPanel>(10, 10, 100, 40);
  Shadow->SetKind(epkGradient);
  auto* Simple = Put<TXPExtPanel>(10, 60, 100, 40);
  Simple->SetKind(epkSimple);
  Simple->SetTransparent(false);
  Simple->SetShowBorder(true);
  Simple->SetShowTop(false);
  Simple->SetBorderColor(clRed);
  ShowForm();
  TWindowShot Shot(Form->Handle());
  // Row 0 has the start colour and row 20 already the plain panel colour, so the shading is over
  // by half the height.
  EXPECT_EQ(Shot.At(Shadow, {50, 0}), SysRGB(cl3DDkShadow)) << "the shadow's first line is the begin colour";
  EXPECT_EQ(Shot.At(Shadow, {50, 20}), SysRGB(Shadow->Color()));
  // Each side is probed at its middle, away from the corners where two borders meet: x 0 and 99,
  // and y 39, in a panel of 100 x 40.
  EXPECT_EQ(Shot.At(Simple, {0, 20}), SysRGB(clRed)) << "left border";
  EXPECT_EQ(Shot.At(Simple, {99, 20}), SysRGB(clRed)) << "right border";
  EXPECT_EQ(Shot.At(Simple, {50, 39}), SysRGB(clRed)) << "bottom border";
  EXPECT_NE(Shot.At(Simple, {50, 0}), SysRGB(clRed)) << "the top side is off";
}

// ---- Collapsible panel

TEST_F(XPPanels, ANewCollapsePanelIsExpandedWithBothButtons) {
  TXPCollapsePanel P(nullptr);
  EXPECT_TRUE(P.Expanded());
  EXPECT_EQ(P.Width(), 185);
  EXPECT_EQ(P.Height(), 41);
  EXPECT_TRUE(P.ExpandButton()->Visible());
  EXPECT_TRUE(P.CloseButton()->Visible());
  EXPECT_FALSE(P.Shield()->Visible());
  EXPECT_EQ(P.GetCaptionHeight(), 18) << "without a window";
  EXPECT_EQ(P.Options(), TXPCollapsePanelOptions{cpoDrawCollapsedCaption});
  EXPECT_EQ(P.ExpandButton()->Width(), 8);
}

TEST_F(XPPanels, ExpandClickFiresBeforeTheResizeForTheProgramAndAfterItForAClick) {
  auto* P = Put<TXPCollapsePanel>(10, 10, 185, 80);
  std::vector<Integer> HeightsSeen;
  P->OnExpandClick = TNotifyEvent([&](TObject*) { HeightsSeen.push_back(P->Height()); });
  P->SetExpanded(true);
  EXPECT_TRUE(HeightsSeen.empty()) << "no change, nothing fired";
  // Set by the program, the event comes first: the handler still sees the full 80, and the panel
  // shrinks afterwards.
  P->SetExpanded(false);
  EXPECT_EQ(HeightsSeen, std::vector<Integer>{80}) << "fired before the height changed";
  EXPECT_EQ(P->Height(), 18) << "a panel collapsed before it has a window";
  ShowForm();
  HeightsSeen.clear();
  InjectClick(mbLeft, Centre(P->ExpandButton()));
  Pump();
  EXPECT_TRUE(P->Expanded());
  // The handler sees 80 here for the opposite reason: the click has already brought the panel back
  // from its collapsed height when the event fires.
  EXPECT_EQ(HeightsSeen, std::vector<Integer>{80}) << "fired once, after the height came back";
  Integer Closes = 0;
  P->OnCloseClick = TNotifyEvent([&](TObject*) { ++Closes; });
  InjectClick(mbLeft, Centre(P->CloseButton()));
  Pump();
  EXPECT_EQ(Closes, 1);
  // Hiding or freeing the panel is left to the OnCloseClick handler.
  EXPECT_TRUE(P->Visible()) << "the close button only reports";
}

TEST_F(XPPanels, ExpandingRestoresTheHeightOfCollapseTimeAndKeepsANewWidth) {
  auto* P = Put<TXPCollapsePanel>(10, 10, 185, 90);
  ShowForm();
  P->SetExpanded(false);
  EXPECT_EQ(P->Height(), P->GetCaptionHeight());
  EXPECT_TRUE(P->Shield()->Visible());
  // The shield ends where the expand button begins, so it covers the caption bar without taking
  // the button's clicks.
  EXPECT_EQ(P->Shield()->Width(), P->ExpandButton()->Left());
  // The width changes while the panel is collapsed. Expanding brings back the stored height of 90
  // but must not put the old width back.
  P->SetWidth(250);
  P->SetExpanded(true);
  EXPECT_EQ(P->Height(), 90);
  EXPECT_EQ(P->Width(), 250);
  EXPECT_FALSE(P->Shield()->Visible());
}

TEST_F(XPPanels, ButtonsSitAtTheRightOfTheCaptionBar) {
  auto* P = Put<TXPCollapsePanel>(10, 10, 185, 90);
  ShowForm();
  const Integer C = P->GetCaptionHeight();
  TXPTransButton* Close = P->CloseButton();
  // The button is centred in the bar, and the same distance is kept at its right. With a bar of 18
  // and a button 8 high, the top is 5, the left edge 185 - 8 - 5 = 172, and the expand button
  // stands at 172 - 8 - 4 = 160.
  const Integer CloseTop = (C - Close->Height()) / 2;
  EXPECT_EQ(Close->Left(), 185 - Close->Height() - CloseTop);
  EXPECT_EQ(P->ExpandButton()->Left(), Close->Left() - P->ExpandButton()->Height() - 4);
  P->SetShowCloseButton(false);
  // Without the close button the expand button takes the place at the edge: a height of 8 gives
  // 185 - 8 - 4 = 173.
  EXPECT_EQ(P->ExpandButton()->Left(), 185 - P->ExpandButton()->Height() - 4);
  P->SetOptions(TXPCollapsePanelOptions{cpoUseFramedButtons});
  EXPECT_EQ(P->ExpandButton()->Height(), 9) << "the framed glyphs";
  EXPECT_EQ(P->ExpandButton()->Left(), 185 - 9 - 4);
  // This replaces the whole set, so the framed glyphs go off as the sideways collapse comes on.
  // The caption is then a strip as wide as C, and the button is centred across it.
  P->SetOptions(TXPCollapsePanelOptions{cpoHorizontalCollapse});
  EXPECT_EQ(P->ExpandButton()->Left(), (C - P->ExpandButton()->Width()) / 2);
  EXPECT_EQ(P->ExpandButton()->Top(), 4) << "the close button is hidden";
  P->SetExpanded(false);
  EXPECT_EQ(P->Width(), C) << "collapsed sideways to a strip";
  EXPECT_EQ(P->Height(), 90);
}

TEST_F(XPPanels, TheShieldShowsTheCaptionOfACollapsedPanel) {
  auto* P = Put<TXPCollapsePanel>(10, 10, 185, 90);
  P->SetCaption("Palette");
  P->Font()->SetColor(clRed);
  ShowForm();
  P->SetExpanded(false);
  Pump();
  TWindowShot Shot(Form->Handle());
  // The number of red pixels depends on how the font is drawn, so a small lower bound is used
  // rather than an exact count.
  EXPECT_GT(Shot.Count(P->Shield(), SysRGB(clRed), 120), 5);
  // An empty set takes away cpoDrawCollapsedCaption, which a new panel has on. The panel stays
  // collapsed, so a difference between the two pictures comes from the option.
  P->SetOptions({});
  Pump();
  TWindowShot Without(Form->Handle());
  EXPECT_EQ(Without.Count(P->Shield(), SysRGB(clRed), 120), 0);
}

// ---- Split panel

TEST_F(XPPanels, ANewSplitPanelHasTwoPartsAroundAFivePixelSplitter) {
  auto* S = Put<TXPSplitPanel>(10, 10, 185, 121);
  ShowForm();
  EXPECT_EQ(S->Splitting(), xskHorizontal);
  // The three pieces fill the height without a gap: 121 / 2 = 60, then 5 for the splitter, and 56
  // for the second part.
  EXPECT_EQ(S->Part1()->Height(), 60);
  EXPECT_EQ(S->Splitter()->Top(), 60);
  EXPECT_EQ(S->Splitter()->Height(), 5);
  EXPECT_EQ(S->Part2()->Top(), 65);
  EXPECT_EQ(S->Part2()->Height(), 121 - 65);
  EXPECT_EQ(S->SplitterPosition(), 60);
  EXPECT_FALSE(S->ControlStyle().Contains(csAcceptsControls));
}

TEST_F(XPPanels, DockedControlsFillTheirPartAndOutliveThePanel) {
  auto [S, A, B] = SplitWithTwoEdits();
  EXPECT_EQ(A->Parent(), S->Part1());
  EXPECT_EQ(A->Align(), alClient);
  EXPECT_EQ(B->Parent(), S->Part2());
  S->SetControl1(A);
  EXPECT_EQ(A->Parent(), S->Part1()) << "the same control again changes nothing";
  auto* C = Put<TEdit>(0, 0, 50, 20);
  S->SetControl1(C);
  // Letting go means losing the parent, not being freed: the edit is still valid and can be read
  // here.
  EXPECT_EQ(A->Parent(), nullptr) << "the first one is let go";
  // Freed while docked: the split panel has to drop its pointer, or its own destruction further
  // down would touch a dead control.
  delete C;
  EXPECT_EQ(S->Control1(), nullptr) << "a freed control is forgotten";
  delete S;
  EXPECT_EQ(B->Parent(), nullptr) << "the panel lets its controls go";
  // The alignment is undone too, so the edit would not fill the next parent it is given.
  EXPECT_EQ(B->Align(), alNone);
}

TEST_F(XPPanels, UnsplittingMovesTheFocusFromTheFirstControlToTheSecond) {
  auto [S, A, B] = SplitWithTwoEdits();
  // The focus starts in the part about to be hidden; a hidden control cannot keep it, so it has to
  // pass to the edit that stays.
  A->SetFocus();
  Pump();
  S->SetSplitting(xskNone);
  EXPECT_FALSE(S->Part1()->Visible());
  EXPECT_FALSE(S->Splitter()->Visible());
  EXPECT_TRUE(B->Focused());
  S->SetSplitting(xskVertical);
  EXPECT_TRUE(S->Part1()->Visible());
  // Whole division gives 92. The width counts now because the parts stand side by side, and the
  // earlier position of 60 is not reused.
  EXPECT_EQ(S->SplitterPosition(), 185 / 2) << "centred again, not at its old place";
  EXPECT_EQ(S->Splitter()->Width(), 5) << "the splitter keeps its thickness across";
}

}  // namespace
}  // namespace qw::test
