/*
 * Checks text drawn from cached glyph masks, from the choice of the render factor to the finished
 * pixels. A font leads to its symbol set, the set makes the glyphs, and measuring and drawing add
 * up or blend those glyphs. The sets sit in one cache shared by the whole program, with a memory
 * limit and a fixed number of slots, so the fixture finalizes it before and after a test. The
 * drawing tests compare pixels on in-memory canvases, often against a second picture that differs
 * in one respect.
 */
#include <gtest/gtest.h>

#include "controls/SmoothText.h"
#include "controls/Startup.h"
#include "ControlsTestKit.h"

namespace qw {
namespace {

using test::TSurfaceCanvas;

class SmoothText : public ::testing::Test {
protected:
  void SetUp() override {
    // The cache outlives a test, so it is cleared here too: the slot numbers and the cursor
    // expected below hold only from a fresh start.
    Finalize_SmoothText();
    Font.SetHeight(-13);
  }
  void TearDown() override { Finalize_SmoothText(); }
  TFont Font;
};

TEST_F(SmoothText, RenderFactorFollowsTheHeightOfX) {
  // Pairs on both sides of the limits: heights up to 50 take factor 16, up to 100 factor 8, and
  // larger ones 4.
  struct {
    Integer Height, Factor;
  } const Cases[] = {{10, 16}, {50, 16}, {51, 8}, {100, 8}, {101, 4}, {300, 4}};
  for (auto C : Cases) EXPECT_EQ(xp::SmoothRenderFactor(C.Height), C.Factor) << C.Height;
}

TEST_F(SmoothText, GlyphsAreMasksOfTheirFont) {
  TSmoothSymbolSet* Set = xp::SmoothSymbolSet(&Font);
  const TSmoothGlyph& X = Set->Glyph(U'X');
  ASSERT_GT(X.Width, 0);
  EXPECT_EQ(X.Data.size(), size_t(X.Width * X.Height));
  // In the mask 255 is blank and lower values are ink.
  EXPECT_NE(*std::min_element(X.Data.begin(), X.Data.end()), 255) << "some ink";
  EXPECT_EQ(Set->Glyph(U'.').Height, X.Height) << "one height for the whole set";
  EXPECT_EQ(xp::SmoothSymbolSet(&Font), Set) << "the same font finds its set";
  TFont Bold;
  Bold.Assign(&Font);
  Bold.SetStyle(TFontStyles{fsBold});
  EXPECT_NE(xp::SmoothSymbolSet(&Bold), Set);
  TFont Red;
  Red.Assign(&Font);
  Red.SetColor(clRed);
  EXPECT_EQ(xp::SmoothSymbolSet(&Red), Set) << "the colour plays no part";
  // Heights of one rounded point size still draw at their own heights.
  TFont Small, Taller;
  Small.Assign(&Font);
  Small.SetHeight(-14);
  Taller.Assign(&Font);
  Taller.SetHeight(-15);
  // At 96 dots per inch heights 14 and 15 are 10.5 and 11.25 points, and both round to 11. A set
  // looked up by point size would therefore serve the wrong height.
  ASSERT_EQ(Taller.Size(), Small.Size());
  TSmoothSymbolSet* SmallSet = xp::SmoothSymbolSet(&Small);
  TSmoothSymbolSet* TallerSet = xp::SmoothSymbolSet(&Taller);
  EXPECT_NE(TallerSet, SmallSet);
  EXPECT_EQ(TallerSet->Font()->Height(), -15);
}

TEST_F(SmoothText, Measuring) {
  TSurfaceCanvas S(10, 10);
  S.Canvas.SetFont(&Font);
  Integer XHeight = xp::SmoothSymbolSet(&Font)->Glyph(U'X').Height;
  EXPECT_EQ(SmoothTextWidth(&S.Canvas, u""), 0);
  // Empty text has no width but still takes the height of one line.
  EXPECT_EQ(SmoothTextHeightInRect(&S.Canvas, u"", {}, {}), XHeight);
  // CR LF is one break, so this is three lines and not five. The width, in turn, is that of the
  // widest line.
  EXPECT_EQ(SmoothTextHeight(&S.Canvas, u"one\r\ntwo\r\nthree"), 3 * XHeight);
  EXPECT_EQ(SmoothTextWidth(&S.Canvas, u"ab\r\nabc"), SmoothTextWidth(&S.Canvas, u"abc"));
  // A word longer than the rectangle stands on a line of its own.
  Integer Word = SmoothTextWidth(&S.Canvas, u"extraordinary");
  TRect Narrow(0, 0, Word / 2, 100);
  // The word is neither split nor joined with its neighbours: "a", the word and "b" make three
  // lines, and the measured width exceeds the rectangle's.
  EXPECT_EQ(SmoothTextHeightInRect(&S.Canvas, u"a extraordinary b", Narrow, {dcfMultiline}), 3 * XHeight);
  EXPECT_EQ(SmoothTextWidthInRect(&S.Canvas, u"a extraordinary b", Narrow, {dcfMultiline}), Word);
}

TEST_F(SmoothText, CharactersOutsideTheBasicPlaneAreOneGlyph) {
  TSurfaceCanvas S(10, 10);
  S.Canvas.SetFont(&Font);
  // In UTF-16 this is the pair D835 DC00; measured unit by unit it would count as two glyphs.
  const char32_t C = 0x1D400;  // a mathematical capital A
  const TSmoothGlyph& G = xp::SmoothSymbolSet(&Font)->Glyph(C);
  EXPECT_GT(G.Width, 0);
  EXPECT_EQ(SmoothTextWidth(&S.Canvas, u"\U0001D400"), G.Width);
  // A glyph followed by another counts with its advance, the last one with its width.
  EXPECT_EQ(SmoothTextWidth(&S.Canvas, u"\U0001D400\U0001D400"), G.Advance + G.Width);
}

TEST_F(SmoothText, DrawsInsideItsRectangleInTheColour) {
  TSurfaceCanvas S(120, 40);
  SmoothDrawText(&S.Canvas, {10, 10, 110, 30}, u"Smooth text", &Font, clBlack, taLeftJustify, tlTop, {dcfSmoothText},
                 epNone);
  TRect Ink = S.Surface.InkBounds(clWhite);
  EXPECT_FALSE(Ink.IsEmpty());
  // One pixel of slack on each side of the rectangle.
  EXPECT_TRUE(TRect(9, 9, 111, 31).Contains(Ink));
  int Dark = 0;
  // One channel is enough to judge darkness, because black on white blends to grey.
  for (int Y = Ink.Top; Y < Ink.Bottom; ++Y)
    for (int X = Ink.Left; X < Ink.Right; ++X) Dark += (S.Surface.At(X, Y) & 0xFF) < 80;
  EXPECT_GT(Dark, 10);
  // Grey edges: the mask blends.
  int Grey = 0;
  for (int Y = Ink.Top; Y < Ink.Bottom; ++Y)
    for (int X = Ink.Left; X < Ink.Right; ++X) Grey += S.Surface.At(X, Y) != clBlack && S.Surface.At(X, Y) != clWhite;
  EXPECT_GT(Grey, 10);
}

TEST_F(SmoothText, AcceleratorOnTheSecondLineCountsTheLineBreak) {
  // "ab CR LF &cd": the accelerator is the 5th character of the stripped text.
  TSurfaceCanvas Marked(80, 60), Plain(80, 60);
  SmoothDrawText(&Marked.Canvas, {0, 0, 80, 60}, u"ab\r\n&cd", &Font, clBlack, taLeftJustify, tlTop, {dcfMultiline},
                 epNone);
  SmoothDrawText(&Plain.Canvas, {0, 0, 80, 60}, u"ab\r\ncd", &Font, clBlack, taLeftJustify, tlTop,
                 {dcfMultiline, dcfNoPrefix}, epNone);
  // The height of one line splits the rows: differences above it belong to "ab", those below to
  // "cd".
  Integer Line = xp::SmoothSymbolSet(&Font)->Glyph(U'X').Height;
  int DiffFirst = 0, DiffSecond = 0;
  // Both pictures show the same letters, so a differing pixel can only come from the underline.
  for (int Y = 0; Y < 60; ++Y)
    for (int X = 0; X < 80; ++X)
      if (Marked.Surface.At(X, Y) != Plain.Surface.At(X, Y)) (Y < Line ? DiffFirst : DiffSecond)++;
  EXPECT_EQ(DiffFirst, 0);
  EXPECT_GT(DiffSecond, 2) << "the c is underlined";
}

TEST_F(SmoothText, EllipsisKeepsTheTextInside) {
  TSurfaceCanvas S(200, 20);
  S.Canvas.SetFont(&Font);
  const std::u16string_view Path = u"folder\\subfolder\\file.txt";
  Integer Tail = SmoothTextWidth(&S.Canvas, u"...\\file.txt");
  // Four pixels more than the shortened text needs, too few for another piece of the path. The
  // canvas is much wider, so ink beyond the rectangle would be seen.
  TRect R(0, 0, Tail + 4, 20);
  SmoothDrawText(&S.Canvas, R, Path, &Font, clBlack, taLeftJustify, tlTop, {dcfNoPrefix}, epPathEllipsis);
  TRect Ink = S.Surface.InkBounds(clWhite);
  EXPECT_LE(Ink.Right, R.Right + 1);
  // The tail is what stands at the right: the text drawn alone ends at the same place.
  TSurfaceCanvas T(200, 20);
  SmoothDrawText(&T.Canvas, R, u"...\\file.txt", &Font, clBlack, taLeftJustify, tlTop, {dcfNoPrefix}, epNone);
  EXPECT_TRUE(S.Surface.SamePixels(T.Surface));
}

TEST_F(SmoothText, VerticalClockwiseLeftAlignedStartsAtTheTop) {
  TSurfaceCanvas S(30, 150);
  SmoothDrawText(&S.Canvas, {0, 0, 30, 150}, u"Down", &Font, clBlack, taLeftJustify, tlTop,
                 {dcfVertical, dcfVertClockwise}, epNone);
  TRect Ink = S.Surface.InkBounds(clWhite);
  EXPECT_LT(Ink.Top, 6);
  EXPECT_GT(Ink.Height(), Ink.Width());
  // Turned clockwise, the text runs down and its lines follow from right to left.
  EXPECT_GT(Ink.Left, 10) << "the first line stands at the right";
  TSurfaceCanvas U(30, 150);
  // Without dcfVertClockwise the text runs upwards, so left alignment puts its start at the bottom
  // edge.
  SmoothDrawText(&U.Canvas, {0, 0, 30, 150}, u"Up", &Font, clBlack, taLeftJustify, tlTop, {dcfVertical}, epNone);
  EXPECT_GT(U.Surface.InkBounds(clWhite).Bottom, 144);
}

TEST_F(SmoothText, CacheStaysWithinItsLimit) {
  TFont Big;
  Big.SetHeight(-90);
  TSurfaceCanvas S(10, 10);
  S.Canvas.SetFont(&Font);
  SmoothTextWidth(&S.Canvas, u"small");
  S.Canvas.SetFont(&Big);
  WideString Many;
  // 93 characters at height 90, to press the cache against its memory limit.
  for (char16_t C = u'!'; C < u'~'; ++C) Many += C;
  SmoothTextWidth(&S.Canvas, Many);
  EXPECT_LE(xp::SmoothCacheMemory(), xp::SmoothCacheLimit);
  EXPECT_GT(xp::SmoothCacheMemory(), 0);
}

TEST_F(SmoothText, FullCacheEvictsAfterTheCursor) {
  std::vector<std::unique_ptr<TFont>> Fonts;
  // Different heights need different sets, and there are two fonts more than slots.
  for (Integer I = 1; I <= xp::SmoothCacheSlots + 2; ++I) {
    Fonts.push_back(std::make_unique<TFont>());
    Fonts.back()->SetHeight(I);  // positive heights match by height
  }
  for (Integer I = 0; I < xp::SmoothCacheSlots; ++I) xp::SmoothSymbolSet(Fonts[I].get());
  EXPECT_EQ(xp::SmoothCacheUsedSlots(), xp::SmoothCacheSlots);
  // Slots count from 1; 0 means the font has no set in the cache.
  EXPECT_EQ(xp::SmoothCacheSlotOf(Fonts[0].get()), 1);
  // With no slot free, the one after the cursor is reused: slot 1, which drops the first font, and
  // then slot 2 for the next newcomer.
  xp::SmoothSymbolSet(Fonts[xp::SmoothCacheSlots].get());
  EXPECT_EQ(xp::SmoothCacheSlotOf(Fonts[xp::SmoothCacheSlots].get()), 1) << "the cursor was 0";
  EXPECT_EQ(xp::SmoothCacheSlotOf(Fonts[0].get()), 0);
  xp::SmoothSymbolSet(Fonts[xp::SmoothCacheSlots + 1].get());
  EXPECT_EQ(xp::SmoothCacheSlotOf(Fonts[xp::SmoothCacheSlots + 1].get()), 2);
}

}  // namespace
}  // namespace qw
