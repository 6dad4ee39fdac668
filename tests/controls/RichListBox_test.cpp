// The rich list box: rows drawn from their mark-up (styles, colours, tab stops), compared with rows
// of the plain text they must look like, the tab width and the editor's list-box interface.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/Input.h"
#include "controls/RichListBox.h"
#include "controls/Startup.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class RichListBox : public XPFormControlTest<Initialize_XPLists> {
protected:
  void SetUp() override {
    XPFormControlTest::SetUp();
    F->SetBounds(20, 20, 360, 400);
    // The focus goes here, so that no row of the list is selected.
    auto* Focus = new TEdit(F.get());
    Focus->SetParent(F.get());
    Focus->SetBounds(315, 10, 30, 20);
    L = new TXPRichListBox(F.get());
    L->SetParent(F.get());
    L->SetBounds(10, 10, 300, 360);
  }
  /// Shows the rows and takes a picture.
  std::unique_ptr<TWindowShot> Show(std::initializer_list<std::string> Rows) {
    for (const std::string& R : Rows) L->Items()->Add(R);
    F->Show();
    Pump();
    L->SetItemIndex(-1);
    Pump();
    return std::make_unique<TWindowShot>(F->Handle());
  }
  /// Whether rows A and B look alike, pixel for pixel (B in another picture when given).
  bool SameRows(const TWindowShot& S, Integer A, Integer B, const TWindowShot* SB = nullptr) {
    const TRect RA = L->ItemRect(A), RB = L->ItemRect(B);
    for (Integer Y = 0; Y < RA.Height(); ++Y)
      for (Integer X = 0; X < RA.Width(); ++X)
        if (S.At(L, {RA.Left + X, RA.Top + Y}) != (SB ? *SB : S).At(L, {RB.Left + X, RB.Top + Y})) return false;
    return true;
  }
  /// The pixels of row I within Tolerance of Colour.
  int CountInRow(const TWindowShot& S, Integer I, COLORREF Colour, int Tolerance = 0) {
    return CountWhere(S, I, [&](COLORREF P) { return ColorDistance(P, Colour) <= Tolerance; });
  }
  /// The pixels of row I where one channel (0 red, 1 green, 2 blue) stands out of the others.
  int CountTinted(const TWindowShot& S, Integer I, int Channel) {
    return CountWhere(S, I, [&](COLORREF P) {
      const int C[3] = {GetRValue(P), GetGValue(P), GetBValue(P)};
      return C[Channel] > 150 && C[(Channel + 1) % 3] < 120 && C[(Channel + 2) % 3] < 120;
    });
  }
  template <class F>
  int CountWhere(const TWindowShot& S, Integer I, F Pred) {
    const TRect R = L->ItemRect(I);
    int N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) N += Pred(S.At(L, {X, Y}));
    return N;
  }
  /// The left-most column of row I that is not the background.
  Integer FirstInk(const TWindowShot& S, Integer I, Integer From = 0) {
    const TRect R = L->ItemRect(I);
    const COLORREF Back = S.At(L, {R.Right - 1, R.Top});
    for (Integer X = R.Left + From; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        if (S.At(L, {X, Y}) != Back) return X - R.Left;
    return -1;
  }
  TXPRichListBox* L = nullptr;
};

TEST_F(RichListBox, MarkupCharactersAreNeverDrawn) {
  // Pairs of rows that must look the same.
  const auto S = Show({
      "\x05XYZXYZword", "word",  // six letters that are no number are swallowed; the colour stays
      "\x02\x01plain", "plain",  // a reset undoes the bold
      "\x03\x04\x01text", "text",
      "\x05"
      "ABCDE",
      "",                      // fewer than six characters at the end are all swallowed
      "tabs\x09\x09", "tabs",  // tab stops move nothing visible
  });
  for (Integer I = 0; I < 10; I += 2) EXPECT_TRUE(SameRows(*S, I, I + 1)) << "row " << I;
  EXPECT_FALSE(SameRows(*S, 0, 5)) << "the rows do differ from an empty one";
}

TEST_F(RichListBox, StylesAccumulateUntilAReset) {
  const auto S = Show({"\x02Name", "Name", "\x04under", "under"});
  EXPECT_FALSE(SameRows(*S, 0, 1)) << "bold";
  EXPECT_FALSE(SameRows(*S, 2, 3)) << "underlined";
}

TEST_F(RichListBox, ColoursComeFromSixDigitsUnlessTheRowIsSelected) {
  const auto S =
      Show({"\x05"
            "FF0000blue",
            "\x05"
            "0000FFred",
            "\x05"
            "FF0000blue",
            "blue"});
  EXPECT_GT(CountTinted(*S, 0, 2), 3) << "digits read blue, green, red";
  EXPECT_EQ(CountTinted(*S, 0, 0), 0);
  EXPECT_GT(CountTinted(*S, 1, 0), 3);
  L->SetItemIndex(2);
  Pump();
  TWindowShot Selected(F->Handle());
  EXPECT_GT(CountInRow(Selected, 2, SysRGB(XPHighlightColor)), 20);
  L->SetItemIndex(3);
  Pump();
  TWindowShot Plain(F->Handle());
  EXPECT_TRUE(SameRows(Selected, 2, 3, &Plain)) << "a selected row keeps the selection text colour";
}

TEST_F(RichListBox, TabsMoveThePenToTheNextStop) {
  const auto S =
      Show({"\x02"
            "ab\x01\x09Kind",
            "Kind"});
  // The first tab stands at character 5: the stops are 90% of four average characters apart.
  const Integer Avg = ScreenTextMetrics(L->Font()->Handle()).tmAveCharWidth;
  EXPECT_EQ(L->TabWidth(), Integer(std::lround(4.0 * Avg * 9 / 10)));
  const Integer Plain = FirstInk(*S, 1);
  const Integer AfterTab = FirstInk(*S, 0, L->TabWidth() - 1);
  EXPECT_EQ(AfterTab - L->TabWidth(), Plain - 2) << "Kind starts at the stop, not 2 pixels in";
}

TEST_F(RichListBox, WithoutTabsTheStopsAreOnePixelApart) {
  Show({"a", "b"});
  EXPECT_EQ(L->TabWidth(), 1);
}

TEST_F(RichListBox, ARowBeyondTheItemsGetsOnlyItsBackground) {
  Show({"one"});
  TBitmap B;
  B.SetSize(100, 16);
  L->Canvas()->SetHandle(B.Canvas()->Handle());
  L->DrawRichItem(L, 5, {0, 0, 100, 16}, {});
  L->Canvas()->SetHandle(0);
  for (Integer X = 0; X < 100; X += 7) EXPECT_EQ(B.Canvas()->Pixels(X, 8), SysRGB(XPWindowColor)) << X;
}

TEST_F(RichListBox, TheEditorDrivesItThroughItsListInterface) {
  IEditorPopupListBox* P = nullptr;
  ASSERT_EQ(L->QueryInterface(IEditorPopupListBox::IID, reinterpret_cast<void**>(&P)), S_OK);
  EXPECT_EQ(P->PopupAdd("first"), 0);
  EXPECT_EQ(P->PopupAdd("second"), 1);
  EXPECT_EQ(P->PopupItems(), L->Items());
  P->SetPopupItemIndex(1);
  EXPECT_EQ(P->PopupItemIndex(), 1);
  EXPECT_EQ(P->PopupItemHeight(), L->ItemHeight());
  P->PopupClear();
  EXPECT_EQ(L->Count(), 0);
  EXPECT_EQ(L->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(L->ScrollBars(), pssAutoVertical);
}

}  // namespace
}  // namespace qw::test
