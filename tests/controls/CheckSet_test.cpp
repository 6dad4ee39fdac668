// The check-box set: boxes sized to their captions, as many columns as fit, updates gathered
// between BeginUpdate and EndUpdate, and the indexed access.
#include <gtest/gtest.h>

#include <memory>

#include "controls/Startup.h"
#include "controls/CheckSet.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

class XPCheckSet : public XPFormControlTest<Initialize_XPCheckSet> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 500, 300);
    S = new TXPCheckBoxesControl(F.get());
    S->SetParent(F.get());
    S->SetBounds(10, 10, 400, 200);
    // The form is shown before boxes are added, so the tests see layouts made with a live window.
    F->Show();
    Pump();
  }
  void Add(std::initializer_list<const char*> Captions) {
    for (const char* C : Captions) static_cast<TXPCheckBoxItem*>(S->CheckBoxes()->Add())->SetCaption(C);
  }
  TXPCheckBox* Box(Integer I) { return S->CheckBoxes()->Items(I)->CheckBox(); }
  TXPCheckBoxesControl* S = nullptr;
};

TEST_F(XPCheckSet, BoxesFillRowsInAsManyColumnsAsFit) {
  Add({"One", "Two", "Three", "Four", "Five"});
  // Columns share the width of the widest box, so box 1 starts there however narrow box 0 is.
  const Integer Widest = std::max({Box(0)->Width(), Box(1)->Width(), Box(2)->Width()});
  EXPECT_EQ(Box(0)->Top(), 0);
  EXPECT_EQ(Box(1)->Top(), 0) << "side by side";
  EXPECT_EQ(Box(1)->Left(), Widest) << "equal columns";
  S->SetWidth(Widest);
  EXPECT_EQ(Box(1)->Left(), 0) << "one column when only one fits";
  EXPECT_EQ(Box(1)->Top(), S->RowHeight());
  // A box takes at least 23 pixels for glyph and gap, so 10 fits none. The column count must still
  // be 1, which puts the fifth box in row 4.
  S->SetWidth(10);
  EXPECT_EQ(Box(4)->Top(), 4 * S->RowHeight()) << "one column even when none fits";
}

TEST_F(XPCheckSet, ABoxIsItsCaptionPlusTheGapAndTheGlyph) {
  Add({"Caption"});
  // The text is measured with the box's own canvas and font, so the expected size follows whatever
  // font is installed.
  TCanvas* C = Box(0)->Canvas();
  C->SetFont(Box(0)->Font());
  TRect R{0, 0, 0, 0};
  const WideString Text = u"Caption";
  DrawTextW(C->Handle(), Text.data(), Integer(Text.size()), &R, DT_CALCRECT);
  EXPECT_EQ(Box(0)->Width(), R.Width() + 8 + 15);
  // The taller of text and 15 pixel glyph counts, plus 2: a text of 13 gives 17, one of 16 gives
  // 18.
  EXPECT_EQ(Box(0)->Height(), R.Height() >= 15 ? R.Height() + 2 : 17);
  // The font is set on the set and not on the box, so the box has to take it over before the row
  // height is compared.
  S->Font()->SetHeight(-20);
  S->SetVerticalGap(4);
  EXPECT_EQ(S->RowHeight(), Box(0)->Height() + 4);
}

TEST_F(XPCheckSet, IndexesOutsideTheSetAreHarmless) {
  Add({"A", "B"});
  S->SetChecked(1, true);
  EXPECT_TRUE(S->Checked(1));
  // Two boxes have the indexes 0 and 1, so 2 is the first past the end: writing there is ignored
  // and reading gives false.
  S->SetChecked(2, true);
  EXPECT_FALSE(S->Checked(2));
  EXPECT_FALSE(S->Checked(-1));
  S->SetCBEnabled(0, false);
  EXPECT_FALSE(S->CBEnabled(0));
  EXPECT_FALSE(S->CBEnabled(5));
}

TEST_F(XPCheckSet, ChangesInsideAnUpdateAreLaidOutOnceAtTheEnd) {
  Add({"A", "B"});
  const TRect Before = Box(1)->BoundsRect();
  S->BeginUpdate();
  // Updates nest, so the first EndUpdate below must not lay out yet. Only the one that closes the
  // outer BeginUpdate may move the boxes.
  S->BeginUpdate();
  // Both changes would shift box 1 if they were laid out at once, which makes its bounds a good
  // witness.
  S->CheckBoxes()->Items(0)->SetCaption("A much longer caption");
  S->SetHorizontalGap(30);
  EXPECT_EQ(Box(1)->BoundsRect(), Before) << "nothing moves meanwhile";
  S->EndUpdate();
  EXPECT_EQ(Box(1)->BoundsRect(), Before);
  S->EndUpdate();
  EXPECT_NE(Box(1)->BoundsRect(), Before);
}

TEST_F(XPCheckSet, AutoSizeTakesTheBoxesSize) {
  S->SetAutoSize(true);
  EXPECT_EQ(S->Width(), 17);
  EXPECT_EQ(S->Height(), 17) << "no visible box";
  Add({"One", "Two"});
  EXPECT_EQ(S->Width(), Box(1)->Left() + Box(1)->Width());
  // A hidden box takes no room, so the set shrinks back to the first box alone.
  S->CheckBoxes()->Items(1)->SetVisible(false);
  EXPECT_EQ(S->Width(), Box(0)->Width());
}

}  // namespace
}  // namespace qw::test
