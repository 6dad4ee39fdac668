/*
 * These tests run the text side of the GDI-like platform layer against in-memory surfaces:
 * measuring, aligning, clipping, shortening and turning text. A fixture owns one white surface and
 * two fonts, and tests that compare two drawings make further surfaces of their own. Expected
 * sizes are computed from measured character widths and font metrics rather than written as pixel
 * counts, so most checks rest on the fixed-pitch font being selected. Results are read back as ink
 * bounds, pixel counts or whole-surface comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/Surface.h"

namespace qw {
namespace {

using test::TSurfaceDC;

// A negative height asks for that character height in pixels, without the internal leading.
// Escapement is in tenths of a degree. The caller owns the font and has to delete it.
HFONT MakeFont(const char* Face, int Height, int Weight = FW_NORMAL, int Escapement = 0) {
  LOGFONT LF;
  LF.lfHeight = Height;
  LF.lfWeight = Weight;
  LF.lfEscapement = Escapement;
  std::strncpy(LF.lfFaceName, Face, LF_FACESIZE - 1);
  return CreateFontIndirect(LF);
}

// The fonts are made with the fixture and the fixed-pitch one is selected before each test. A test
// that selects another font into S must put one of these back before it deletes its own.
class TextTest : public ::testing::Test {
protected:
  TSurfaceDC S{200, 60, 0xFFFFFF};
  HFONT Mono = MakeFont("Courier New", -13);
  HFONT Sans = MakeFont("Tahoma", -11);
  void SetUp() override { SelectObject(S.DC(), Mono); }
  void TearDown() override {
    // A font must not be deleted while a device context has it selected, so a stock font takes its
    // place first.
    SelectObject(S.DC(), GetStockObject(SYSTEM_FONT));
    DeleteObject(Mono);
    DeleteObject(Sans);
  }
  // Measures with whatever font S has selected now. The width stands for every character only
  // while that is the fixed-pitch font.
  int CharWidth() {
    TSize Sz;
    GetTextExtentPoint32(S.DC(), "M", 1, &Sz);
    return Sz.cx;
  }
};

TEST_F(TextTest, MetricsAndExtents) {
  TEXTMETRIC M;
  ASSERT_TRUE(GetTextMetrics(S.DC(), &M));
  EXPECT_EQ(M.tmHeight, M.tmAscent + M.tmDescent);
  EXPECT_GE(M.tmHeight, 13);
  EXPECT_EQ(M.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit is clear for fixed pitch";
  TSize Sz;
  GetTextExtentPoint32(S.DC(), "abcd", 4, &Sz);
  EXPECT_EQ(Sz.cx, 4 * CharWidth());
  EXPECT_EQ(Sz.cy, M.tmHeight);
  GetTextExtentPoint32(S.DC(), "", 0, &Sz);
  EXPECT_EQ(Sz.cx, 0);
  SelectObject(S.DC(), Sans);
  GetTextMetrics(S.DC(), &M);
  EXPECT_NE(M.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "set for variable pitch";
  int W[2];
  // The range includes both ends, so 'i' to 'j' fills two entries.
  GetCharWidth32(S.DC(), 'i', 'j', W);
  int WW;
  GetCharWidth32(S.DC(), 'W', 'W', &WW);
  EXPECT_LT(W[0], WW);
  ABC Abc;
  GetCharABCWidths(S.DC(), 'W', 'W', &Abc);
  // The advance is A + B + C. A and C can be negative while abcB is unsigned, so the cast keeps
  // the sum signed.
  EXPECT_EQ(Abc.abcA + int(Abc.abcB) + Abc.abcC, WW);
  HFONT Bold = MakeFont("Tahoma", -11, FW_BOLD);
  SelectObject(S.DC(), Bold);
  TSize BoldSz, PlainSz;
  GetTextExtentPoint32(S.DC(), "Window", 6, &BoldSz);
  SelectObject(S.DC(), Sans);
  GetTextExtentPoint32(S.DC(), "Window", 6, &PlainSz);
  EXPECT_GT(BoldSz.cx, PlainSz.cx);
  char Face[LF_FACESIZE];
  GetTextFace(S.DC(), LF_FACESIZE, Face);
  EXPECT_STREQ(Face, "Tahoma");
  SelectObject(S.DC(), Mono);
  DeleteObject(Bold);
}

TEST_F(TextTest, MappedFacesDrawTheSameWhateverTheSpelling) {
  // Both surfaces have the same size and the text goes to the same place, so a differing pixel can
  // only come from the font chosen.
  TSurfaceDC A(100, 20, 0xFFFFFF), B(100, 20, 0xFFFFFF);
  HFONT F1 = MakeFont("Courier New", -13), F2 = MakeFont("courier new", -13);
  SelectObject(A.DC(), F1);
  SelectObject(B.DC(), F2);
  TextOut(A.DC(), 2, 2, "Same text", 9);
  TextOut(B.DC(), 2, 2, "Same text", 9);
  EXPECT_TRUE(A.SamePixels(B));
  EXPECT_GT(A.Count(0), 0) << "some fully dark pixels";
  SelectObject(A.DC(), GetStockObject(SYSTEM_FONT));
  SelectObject(B.DC(), GetStockObject(SYSTEM_FONT));
  DeleteObject(F1);
  DeleteObject(F2);
}

TEST_F(TextTest, TextAlignmentAndOpaqueBackground) {
  SetBkColor(S.DC(), 0x0000FF);
  SetBkMode(S.DC(), OPAQUE);
  TSize Sz;
  GetTextExtentPoint32(S.DC(), "abc", 3, &Sz);
  SetTextAlign(S.DC(), TA_RIGHT | TA_TOP);
  TextOut(S.DC(), 100, 10, "abc", 3);
  // The opaque background counts as ink, so the bounds are the whole text cell. With TA_RIGHT, x =
  // 100 is the cell's exclusive right edge.
  EXPECT_EQ(S.InkBounds(0xFFFFFF), TRect(100 - Sz.cx, 10, 100, 10 + Sz.cy));
  S.Clear(0xFFFFFF);
  SetTextAlign(S.DC(), TA_LEFT | TA_UPDATECP);
  MoveToEx(S.DC(), 5, 5, nullptr);
  // TA_UPDATECP makes the call ignore its 0, 0 and start at the current position, which then moves
  // right by the text's width: from 5 to 5 + Sz.cx.
  TextOut(S.DC(), 0, 0, "abc", 3);
  TPoint P;
  GetCurrentPositionEx(S.DC(), &P);
  EXPECT_EQ(P, TPoint(5 + Sz.cx, 5));
}

TEST_F(TextTest, ExtTextOutClipsAndFillsItsRectangle) {
  TRect R(10, 10, 30, 30);
  SetBkColor(S.DC(), 0x00FF00);
  // The text starts at x = 5, left of the rectangle, and eight wide letters run past its right
  // side, so both edges have to clip. The opaque fill is what makes the ink reach all four edges.
  ExtTextOut(S.DC(), 5, 12, ETO_OPAQUE | ETO_CLIPPED, &R, "WWWWWWWW", 8, nullptr);
  EXPECT_EQ(S.InkBounds(0xFFFFFF), R) << "nothing outside the rectangle";
  EXPECT_EQ(S.At(29, 29), 0x00FF00u);
  // Spacing given per character.
  S.Clear(0xFFFFFF);
  const int Dx[3] = {30, 30, 30};
  SetBkMode(S.DC(), TRANSPARENT);
  ExtTextOutW(S.DC(), 0, 0, 0, nullptr, u"iii", 3, Dx);
  // Steps of 30 put the third character at x = 60. Its ink lies at or after that column, and Right
  // is exclusive, hence at least 61.
  EXPECT_GE(S.InkBounds(0xFFFFFF).Right, 61);
}

TEST_F(TextTest, DrawTextEllipses) {
  int W = CharWidth();
  struct TCase {
    const char* Text;
    int BoxChars;
    UINT Flag;
    const char* Shown;
  };
  // Each box is given in characters. Ten hold seven letters and three dots. With twelve, "alpha
  // beta..." would need 13, so the word form falls back to "alpha...", which needs 8.
  const TCase Cases[] = {
      {"abcdefghijklmnop", 10, DT_END_ELLIPSIS, "abcdefg..."},
      {"alpha beta gamma", 12, DT_WORD_ELLIPSIS, "alpha..."},
      {"C:\\dir\\sub\\file.txt", 14, DT_PATH_ELLIPSIS, "C:...\\file.txt"},
      {"C:\\dir\\longer-name.txt", 8, DT_PATH_ELLIPSIS, "...e.txt"},  // the last part alone is too wide
      {"abcdef", 2, DT_END_ELLIPSIS, "..."},                         // only the dots are left
      {"short", 10, DT_END_ELLIPSIS, "short"},
  };
  for (const TCase& C : Cases) {
    TSurfaceDC A(200, 20, 0xFFFFFF), B(200, 20, 0xFFFFFF);
    SelectObject(A.DC(), Mono);
    SelectObject(B.DC(), Mono);
    TRect Box(0, 0, C.BoxChars * W, 20);
    // DT_CALCRECT writes the measured size into its rectangle, so it gets a copy and Box keeps the
    // width that the drawing is limited to.
    TRect Calc = Box;
    DrawText(A.DC(), C.Text, -1, &Calc, DT_SINGLELINE | DT_NOPREFIX | C.Flag | DT_CALCRECT);
    EXPECT_EQ(Calc.Width(), int(std::strlen(C.Shown)) * W) << C.Text;
    DrawText(A.DC(), C.Text, -1, &Box, DT_SINGLELINE | DT_NOPREFIX | C.Flag);
    TRect Plain = Box;
    // The expected string is drawn in the same box, so both are clipped alike. That matters for
    // the two-character box, where the three dots measure wider than the box.
    DrawText(B.DC(), C.Shown, -1, &Plain, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_TRUE(A.SamePixels(B)) << C.Text << " should show as " << C.Shown;
    EXPECT_LE(A.InkBounds(0xFFFFFF).Right, Box.Right) << C.Text;
    // Mono belongs to the fixture and outlives these surfaces, so it is taken out of both before
    // they go at the end of the pass.
    SelectObject(A.DC(), GetStockObject(SYSTEM_FONT));
    SelectObject(B.DC(), GetStockObject(SYSTEM_FONT));
  }
}

TEST_F(TextTest, DrawTextLayout) {
  TEXTMETRIC M;
  GetTextMetrics(S.DC(), &M);
  int W = CharWidth();
  // Word breaks: three lines in a box eleven characters wide.
  TRect R(0, 0, 11 * W, 100);
  // The lines are "one two" (7), "three four" (10) and "five" (4). Adding "three" to the first
  // would need 13 characters.
  int H = DrawText(S.DC(), "one two three four five", -1, &R, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(H, 3 * M.tmHeight);
  EXPECT_EQ(R.Height(), 3 * M.tmHeight);
  EXPECT_EQ(R.Width(), 10 * W) << "\"three four\" is the widest line";
  // Line breaks and the prefix.
  R = {0, 0, 200, 100};
  // "\r\n" counts as one break, so there are three lines and not four.
  EXPECT_EQ(DrawText(S.DC(), "a\r\nb\nc", -1, &R, DT_CALCRECT), 3 * M.tmHeight);
  R = {0, 0, 200, 100};
  DrawText(S.DC(), "&File", -1, &R, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(R.Width(), 4 * W);
  R = {0, 0, 200, 100};
  DrawText(S.DC(), "&File", -1, &R, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(R.Width(), 5 * W);
  R = {0, 0, 200, 100};
  // A doubled ampersand shows as one: "a&b", three characters.
  DrawText(S.DC(), "a&&b", -1, &R, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(R.Width(), 3 * W);
  // Tabs expand to stops of eight average characters.
  R = {0, 0, 400, 100};
  DrawText(S.DC(), "a\tb", -1, &R, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The tab moves from after "a" to the first stop, and "b" adds one more width.
  EXPECT_EQ(R.Width(), 8 * M.tmAveCharWidth + W);
  // The prefix underline sits under the first character.
  R = {0, 0, 200, 30};
  DrawText(S.DC(), "&File", -1, &R, DT_SINGLELINE);
  int UnderY = M.tmAscent + 1;
  // The calls before this one only measured, so the surface was still blank. The underline is one
  // row high and exactly one character wide.
  EXPECT_EQ(S.Count(0, {0, UnderY, W, UnderY + 1}), W);
  EXPECT_EQ(S.Count(0, {W, UnderY, 2 * W, UnderY + 1}), 0);
}

TEST_F(TextTest, CenteredAndClippedUnlessNoClip) {
  TRect Box(50, 10, 60, 30);
  DrawText(S.DC(), "MMMMMM", -1, &Box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  TRect Ink = S.InkBounds(0xFFFFFF);
  EXPECT_GE(Ink.Left, 50);
  EXPECT_LE(Ink.Right, 60);
  S.Clear(0xFFFFFF);
  DrawText(S.DC(), "MMMMMM", -1, &Box, DT_SINGLELINE | DT_CENTER | DT_NOCLIP);
  Ink = S.InkBounds(0xFFFFFF);
  EXPECT_LT(Ink.Left, 50);
  EXPECT_GT(Ink.Right, 60);
  // Six letters overflow the ten-pixel box evenly on both sides, so the middle of the ink stays
  // near (50 + 60) / 2 = 55. The tolerance covers side bearings and rounding.
  EXPECT_NEAR((Ink.Left + Ink.Right) / 2.0, 55, 2);
}

TEST_F(TextTest, EscapementTurnsTheText) {
  // 900 tenths of a degree is a quarter turn counter-clockwise, so the text runs up the surface.
  HFONT Up = MakeFont("Courier New", -13, FW_NORMAL, 900);
  SelectObject(S.DC(), Up);
  SetBkMode(S.DC(), TRANSPARENT);
  SetTextAlign(S.DC(), TA_LEFT | TA_BASELINE);
  TextOut(S.DC(), 20, 55, "MMMM", 4);
  TRect Ink = S.InkBounds(0xFFFFFF);
  EXPECT_GT(Ink.Height(), 3 * Ink.Width() / 2) << "upwards, taller than wide";
  // The text starts at y = 55 and goes up. Bottom is exclusive, so 56 allows ink in row 55 itself.
  EXPECT_LE(Ink.Bottom, 56);
  SelectObject(S.DC(), Mono);
  DeleteObject(Up);
}

}  // namespace
}  // namespace qw
