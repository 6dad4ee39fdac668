// The multi-button: segment widths, clicks reported by segment, and the pressed look following the
// mouse.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Input.h"
#include "controls/Startup.h"
#include "controls/ButtonSet.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

class XPButtonSet : public XPFormControlTest<Initialize_XPButtonSet> {
protected:
  void SetUp() override {
    // The base class makes the form F that the button is put on, so it has to run first.
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 300, 200);
    M = new TXPMultiButton(F.get());
    M->SetParent(F.get());
    M->SetBounds(10, 10, 100, 25);
    M->OnButtonClick = TButtonClickEvent([this](TObject*, Integer I) { Clicked.push_back(I); });
  }
  // The middle of a segment, at half of the 25 pixel height, in the coordinates the injected mouse
  // input takes.
  TPoint In(Integer Segment) {
    const TRect R = M->SegmentRect(Segment);
    return At(M, {(R.Left + R.Right) / 2, 12});
  }
  TXPMultiButton* M = nullptr;
  std::vector<Integer> Clicked;
};

TEST_F(XPButtonSet, TheFirstSegmentsTakeTheSparePixels) {
  M->Captions()->SetCommaText("A,B,C");
  // 100 pixels over three segments give 33 each and one left over, which goes to the first: 34,
  // 33, 33.
  EXPECT_EQ(M->SegmentRect(0), TRect(0, 0, 34, 25));
  EXPECT_EQ(M->SegmentRect(1), TRect(34, 0, 67, 25));
  EXPECT_EQ(M->SegmentRect(2), TRect(67, 0, 100, 25));
  F->Show();
  Pump();
  M->SetWidth(90);
  EXPECT_EQ(M->SegmentWidth(), 30);
  // 90 divides evenly into 30 each, so no segment is widened.
  EXPECT_EQ(M->WideSegments(), 0);
}

TEST_F(XPButtonSet, AClickReportsTheSegmentUnderTheRelease) {
  M->Captions()->SetCommaText("One,,Three");
  F->Show();
  Pump();
  InjectClick(mbLeft, In(1));
  Pump();
  EXPECT_EQ(Clicked, std::vector<Integer>{1}) << "an empty caption still makes a segment";
  // Pressed in segment 0 and released in segment 2: the click must be reported as 2, and segment 0
  // must not appear at all.
  InjectMouseMove(In(0));
  InjectMouseDown(mbLeft, In(0));
  Pump();
  EXPECT_EQ(M->PressedIndex(), 0);
  InjectMouseMove(In(2));
  Pump();
  EXPECT_EQ(M->PressedIndex(), 2) << "the pressed look follows the mouse";
  InjectMouseUp(mbLeft, In(2));
  Pump();
  EXPECT_EQ(Clicked, (std::vector<Integer>{1, 2}));
  // -1 stands for no pressed segment, as 0 is a valid one.
  EXPECT_EQ(M->PressedIndex(), -1);
}

TEST_F(XPButtonSet, WithoutCaptionsNothingIsClicked) {
  F->Show();
  Pump();
  InjectClick(mbLeft, Centre(M));
  Pump();
  EXPECT_TRUE(Clicked.empty());
  // No captions means no segments to divide the width by, so the width is 0 rather than a failed
  // division.
  EXPECT_EQ(M->SegmentWidth(), 0);
}

}  // namespace
}  // namespace qw::test
