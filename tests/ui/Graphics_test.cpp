/*
 * Tests colour conversion, canvas drawing, bitmaps, pictures and icons by drawing on small
 * in-memory bitmaps and comparing sampled pixels with exact colours. Most surfaces come from
 * WhiteBitmap, so a pixel that still reads clWhite was not painted, and a change to the colour of
 * new bitmaps would upset many tests at once. Each test builds its own objects and hands nothing
 * to the next. Where data goes through a stream, the stream is rewound between saving and loading.
 */
#include "ui/Graphics.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "platform/Gdi.h"
#include "base/TypInfo.h"
#include "platform/Window.h"
#include "ui/ComCtrls.h"
#include "ui/Grids.h"
#include "ui/TabSet.h"

namespace qw::test {
namespace {

/// A white 32-bit bitmap to draw on.
std::unique_ptr<TBitmap> WhiteBitmap(Integer W, Integer H) {
  // Nothing is filled here: the white comes from SetSize, which whitens the pixels it adds.
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(W, H);
  return B;
}

TEST(Colors, NamesAndNumbersConvertBothWays) {
  struct TCase {
    TColor Color;
    const char* Text;
  };
  // The last two colours have no name, so they are written as a dollar sign and eight hex digits,
  // and that text must read back to the same number.
  const TCase Cases[] = {
      {clRed, "clRed"},
      {clBtnFace, "clBtnFace"},
      {clNone, "clNone"},
      {clDefault, "clDefault"},
      {clMoneyGreen, "clMoneyGreen"},
      {0x123456, "$00123456"},
      {TColor(0x80000040), "$80000040"},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(ColorToString(C.Color), C.Text);
    EXPECT_EQ(StringToColor(C.Text), C.Color) << C.Text;
  }
  EXPECT_EQ(StringToColor("clwindowtext"), clWindowText);  // names ignore case
  // Plain decimal works too: 255 is 0x0000FF, and red is the low byte of a TColor.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
}

TEST(Colors, SystemColoursResolveThroughTheSystemTable) {
  // The expected values are read from the system at run time, so the test holds under any colour
  // scheme. Colours outside the system table, clNone among them, come back unchanged.
  EXPECT_EQ(ColorToRGB(clBtnFace), Integer(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clWindowText), Integer(GetSysColor(COLOR_WINDOWTEXT)));
  EXPECT_EQ(ColorToRGB(clLime), clLime);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

// A colour property is typed as a colour, so that the Object Inspector and form text name it
// ("clBtnFace", not -2147483633).
TEST(Colors, ColourPropertiesAreTypedAsColours) {
  const struct {
    TClass Class;
    const char* Property;
  } Cases[] = {
      {TStringGrid::StaticClass(), "FixedColor"},     {TDrawGrid::StaticClass(), "FixedColor"},
      {TToolBar::StaticClass(), "GradientStartColor"}, {TToolBar::StaticClass(), "GradientEndColor"},
      {TTabSet::StaticClass(), "SelectedColor"},      {TTabSet::StaticClass(), "UnselectedColor"},
  };
  for (const auto& C : Cases) {
    const TPropInfo* P = GetPropInfo(C.Class, C.Property);
    // This has to be an ASSERT because the next check dereferences P.
    ASSERT_NE(P, nullptr) << C.Class->ClassName() << "." << C.Property;
    EXPECT_EQ(P->PropType, TypeInfoTColor()) << C.Class->ClassName() << "." << C.Property;
  }
}

TEST(Canvas, ShapesUseThePenForTheOutlineAndTheBrushInside) {
  auto B = WhiteBitmap(40, 30);
  TCanvas* C = B->Canvas();
  C->Pen()->SetColor(clBlue);
  C->Brush()->SetColor(clRed);
  C->Rectangle(5, 5, 20, 15);
  EXPECT_EQ(C->Pixels(5, 5), clBlue);
  EXPECT_EQ(C->Pixels(19, 14), clBlue);  // the last row and column inside the rectangle
  EXPECT_EQ(C->Pixels(10, 10), clRed);
  EXPECT_EQ(C->Pixels(20, 15), clWhite);  // right and bottom edges are outside

  C->Brush()->SetStyle(bsClear);
  // The box runs from 22 to 38 and from 2 to 28, so the centre is (30, 15) and the topmost outline
  // pixel is (30, 2). The pen is still the blue one.
  C->Ellipse(22, 2, 38, 28);
  EXPECT_EQ(C->Pixels(30, 15), clWhite);  // a clear brush leaves the inside alone
  EXPECT_EQ(C->Pixels(30, 2), clBlue);
}

TEST(Canvas, PenModesMixWithWhatIsThere) {
  auto B = WhiteBitmap(20, 10);
  TCanvas* C = B->Canvas();
  // pmNot inverts the pixels under the line and takes no account of the pen's colour, so white
  // turns black.
  C->Pen()->SetMode(pmNot);
  C->MoveTo(0, 5);
  C->LineTo(20, 5);
  EXPECT_EQ(C->Pixels(10, 5), clBlack);
  EXPECT_EQ(C->PenPos(), TPoint(20, 5));
  // LineTo left the pen at (20, 5), so it must go back to the start for the second line to cover
  // the same pixels.
  C->MoveTo(0, 5);
  C->LineTo(20, 5);
  EXPECT_EQ(C->Pixels(10, 5), clWhite);  // inverting twice restores
}

TEST(Canvas, FloodFillStopsAtTheBorderOrKeepsToTheSurface) {
  auto B = WhiteBitmap(30, 30);
  TCanvas* C = B->Canvas();
  // With a clear brush only the outline is drawn, in columns and rows 5 to 24, and the inside
  // stays white for the fill.
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(5, 5, 25, 25);  // a black frame
  // No style is set again here, so the lime fill also depends on SetColor turning a clear brush
  // back into a solid one.
  C->Brush()->SetColor(clLime);
  // fsBorder spreads over every colour until it meets clBlack, so it fills columns and rows 6 to
  // 23.
  C->FloodFill(10, 10, clBlack, fsBorder);
  EXPECT_EQ(C->Pixels(10, 10), clLime);
  EXPECT_EQ(C->Pixels(23, 23), clLime);
  EXPECT_EQ(C->Pixels(5, 10), clBlack);  // the border stays
  EXPECT_EQ(C->Pixels(2, 2), clWhite);   // outside is not reached
  C->Brush()->SetColor(clNavy);
  // fsSurface spreads only over connected clWhite pixels. From (1, 1) it runs round the frame to
  // (29, 29), while the black frame keeps it from the lime inside.
  C->FloodFill(1, 1, clWhite, fsSurface);
  EXPECT_EQ(C->Pixels(29, 29), clNavy);
  EXPECT_EQ(C->Pixels(10, 10), clLime);
}

TEST(Canvas, TextMovesThePenAndFollowsFontChanges) {
  auto B = WhiteBitmap(120, 40);
  TCanvas* C = B->Canvas();
  C->Font()->SetColor(clRed);
  Integer W = C->TextWidth("Hello");
  EXPECT_GT(W, 10);
  EXPECT_GT(C->TextHeight("Hello"), 8);
  // A clear brush keeps the text background white, so only glyph pixels can be counted below.
  C->Brush()->SetStyle(bsClear);
  C->TextOut(2, 2, "Hello");
  EXPECT_EQ(C->PenPos().X, 2 + W);
  // Glyph edges are smoothed: count the pixels whose strongest channel is the colour's.
  auto Count = [&](TColor Color, TRect R) {
    int N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) {
        TColor P = C->Pixels(X, Y);
        int Ch[3] = {GetRValue(P), GetGValue(P), GetBValue(P)};
        // Want is the index in Ch of the channel that must be strong: 0 for red, 2 for blue. The
        // modulo then picks the other two, for blue (2 + 1) % 3 = 0 and (2 + 2) % 3 = 1. White
        // fails because its other channels are 255, and so does a pale edge such as (255, 128,
        // 128).
        int Want = Color == clRed ? 0 : 2;
        N += Ch[Want] > 200 && Ch[(Want + 1) % 3] < 128 && Ch[(Want + 2) % 3] < 128;
      }
    return N;
  };
  EXPECT_GT(Count(clRed, {2, 2, 2 + W, 20}), 10);
  C->Font()->SetColor(clBlue);  // the next text is drawn with the new colour
  C->TextOut(2, 20, "Hello");
  EXPECT_GT(Count(clBlue, {2, 20, 2 + W, 40}), 10);
  EXPECT_EQ(Count(clRed, {2, 20, 2 + W, 40}), 0);
}

TEST(Canvas, TextRectClipsAndFillsItsRectangle) {
  auto B = WhiteBitmap(100, 30);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clYellow);
  // The rectangle covers columns 10 to 29 and rows 5 to 24. The two yellow samples are its
  // opposite corners, and the loop proves that no part of the long text gets past column 29.
  C->TextRect({10, 5, 30, 25}, 12, 6, "Clipped text that is long");
  EXPECT_EQ(C->Pixels(10, 5), clYellow);
  EXPECT_EQ(C->Pixels(29, 24), clYellow);
  for (Integer X = 30; X < 100; ++X)
    for (Integer Y = 0; Y < 30; ++Y) ASSERT_EQ(C->Pixels(X, Y), clWhite) << X << "," << Y;
}

TEST(Canvas, CopyRectAppliesTheCopyMode) {
  auto Src = WhiteBitmap(10, 10);
  Src->Canvas()->Brush()->SetColor(clRed);
  Src->Canvas()->FillRect({0, 0, 5, 10});
  auto Dst = WhiteBitmap(10, 10);
  // The mode is taken from the destination canvas. cmNotSrcCopy writes the complement of the
  // source, so red 0x0000FF becomes 0xFFFF00 and white becomes black.
  Dst->Canvas()->SetCopyMode(cmNotSrcCopy);
  Dst->Canvas()->CopyRect({0, 0, 10, 10}, Src->Canvas(), {0, 0, 10, 10});
  EXPECT_EQ(Dst->Canvas()->Pixels(2, 2), TColor(0xFFFF00));  // not red
  EXPECT_EQ(Dst->Canvas()->Pixels(7, 2), clBlack);           // not white
}

TEST(Canvas, TransparentBitmapsLeaveTheirKeyColourOut) {
  auto Sprite = WhiteBitmap(10, 10);
  Sprite->Canvas()->Brush()->SetColor(clFuchsia);
  Sprite->Canvas()->FillRect({0, 0, 10, 10});
  Sprite->Canvas()->Brush()->SetColor(clBlue);
  Sprite->Canvas()->FillRect({3, 3, 7, 7});
  Sprite->SetTransparent(true);
  EXPECT_EQ(Sprite->TransparentColor(), clFuchsia);  // the bottom-left pixel in tmAuto
  auto Back = WhiteBitmap(20, 20);
  Back->Canvas()->Brush()->SetColor(clGreen);
  Back->Canvas()->FillRect({0, 0, 20, 20});
  // Drawn at (5, 5), target pixel (6, 6) is sprite pixel (1, 1), in the key colour, and (10, 10)
  // is sprite pixel (5, 5), inside the blue square.
  Back->Canvas()->Draw(5, 5, Sprite.get());
  EXPECT_EQ(Back->Canvas()->Pixels(6, 6), clGreen);
  EXPECT_EQ(Back->Canvas()->Pixels(10, 10), clBlue);
  // Stretching doubles the sprite, so (2, 2) comes from sprite pixel (1, 1) and must stay green:
  // the key colour is left out when scaling too.
  Back->Canvas()->StretchDraw({0, 0, 20, 20}, Sprite.get());
  EXPECT_EQ(Back->Canvas()->Pixels(10, 10), clBlue);
  EXPECT_EQ(Back->Canvas()->Pixels(2, 2), clGreen);
}

TEST(Bitmap, ResizingKeepsTheImageAndWhitensTheRest) {
  auto B = WhiteBitmap(4, 4);
  B->Canvas()->Pixels(1, 1);
  B->Canvas()->SetPixels(1, 1, clRed);
  B->SetSize(8, 6);
  EXPECT_EQ(B->Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(B->Canvas()->Pixels(7, 5), clWhite);
  // Six rows are numbered 0 to 5, so 6 is the first one refused.
  EXPECT_THROW(B->ScanLine(6), EInvalidGraphicOperation);
  // The cast to DWORD relies on pf32bit. Row 5, element 7 is the bottom-right pixel. The top byte
  // is alpha and the low byte is blue, the reverse of TColor, where clBlue is 0xFF0000.
  static_cast<DWORD*>(B->ScanLine(5))[7] = 0xFF0000FF;  // blue in BGRA
  EXPECT_EQ(B->Canvas()->Pixels(7, 5), clBlue);
}

// Width and height set one after the other: the first alone makes no image, yet is kept, so the
// second makes a bitmap of both.
TEST(Bitmap, WidthThenHeightMakeTheImage) {
  auto B = std::make_unique<TBitmap>();
  B->SetWidth(5);
  EXPECT_EQ(B->Width(), 5);
  EXPECT_TRUE(B->Empty());
  EXPECT_THROW(B->ScanLine(0), EInvalidGraphicOperation);
  B->SetHeight(3);
  EXPECT_EQ(B->Width(), 5);
  EXPECT_EQ(B->Height(), 3);
  EXPECT_FALSE(B->Empty());
  EXPECT_EQ(B->Canvas()->Pixels(4, 2), clWhite);
  TBitmap Copy;
  // A zero height empties the bitmap but leaves its width of 5, which Assign must carry over.
  B->SetHeight(0);
  Copy.Assign(B.get());
  EXPECT_EQ(Copy.Width(), 5) << "an empty bitmap's size is copied too";
  EXPECT_TRUE(Copy.Empty());
}

TEST(Bitmap, StreamsKeepPixelsAcrossFormats) {
  for (TPixelFormat F : {pf1bit, pf8bit, pf24bit, pf32bit}) {
    // Nine pixels do not fill whole units: a one-bit row needs a second byte, and a 24-bit row of
    // 27 bytes is padded to 28. Only black and white are used, since a one-bit image holds just
    // two colours.
    auto B = WhiteBitmap(9, 5);
    B->Canvas()->Brush()->SetColor(clBlack);
    B->Canvas()->FillRect({0, 0, 4, 5});
    B->SetPixelFormat(F);
    EXPECT_EQ(B->PixelFormat(), F);
    TMemoryStream S;
    B->SaveToStream(&S);
    // Saving leaves the position at the end, where a load would find no data.
    S.SetPosition(0);
    TBitmap Copy;
    Copy.LoadFromStream(&S);
    EXPECT_EQ(Copy.Width(), 9);
    EXPECT_EQ(Copy.Height(), 5);
    EXPECT_EQ(Copy.PixelFormat(), F) << int(F);
    EXPECT_EQ(Copy.Canvas()->Pixels(1, 1), clBlack) << int(F);
    EXPECT_EQ(Copy.Canvas()->Pixels(6, 3), clWhite) << int(F);
  }
  TStringStream Junk("not a bitmap at all");
  TBitmap B;
  EXPECT_THROW(B.LoadFromStream(&Junk), EInvalidGraphic);
}

TEST(Bitmap, MaskIsWhiteWhereTheKeyColourIs) {
  auto B = WhiteBitmap(6, 6);
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect({0, 0, 3, 6});
  B->Mask(clWhite);
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, B->MaskHandle());
  EXPECT_EQ(GetPixel(DC, 1, 1), COLORREF(0));
  EXPECT_EQ(GetPixel(DC, 4, 4), COLORREF(0xFFFFFF));
  // The mask is taken out of the DC before the DC is deleted. It is not deleted here, because it
  // belongs to B.
  SelectObject(DC, Old);
  DeleteDC(DC);
}

TEST(Picture, PicksTheGraphicClassByExtension) {
  TPicture P;
  // The file does not exist, yet the error is EInvalidGraphic: the unknown extension is refused
  // before the file matters.
  EXPECT_THROW(P.LoadFromFile("/nonexistent/image.xyz"), EInvalidGraphic);
  // The picture is still empty here, and asking for Bitmap gives it a TBitmap to size.
  P.Bitmap()->SetSize(3, 2);
  EXPECT_EQ(P.Width(), 3);
  EXPECT_EQ(P.Graphic()->ClassType(), TBitmap::StaticClass());
  int Changes = 0;
  // Attached after SetSize, so only the drawing below can raise the count.
  P.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  P.Bitmap()->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_GE(Changes, 1);  // drawing on the bitmap tells the picture
  EXPECT_EQ(TPicture::GraphicExtension(TIcon::StaticClass()), "ico");
  EXPECT_NE(TPicture::GraphicFilter(TGraphic::StaticClass()).find("*.bmp"), std::string::npos);
}

TEST(Icon, SavedIconsReadBackWithTheirTransparency) {
  TIcon Icon;
  {
    auto Img = WhiteBitmap(16, 16);
    for (Integer Y = 0; Y < 16; ++Y) {
      auto* Row = static_cast<DWORD*>(Img->ScanLine(Y));
      for (Integer X = 0; X < 16; ++X) Row[X] = X < 8 ? 0xFF0000FFu : 0;  // left: opaque blue
    }
    // Img ends with this block, so the icon has to keep the image by itself until it is saved.
    Icon.Image()->Assign(Img.get());
  }
  TMemoryStream S;
  Icon.SaveToStream(&S);
  S.SetPosition(0);
  TIcon Copy;
  Copy.LoadFromStream(&S);
  ASSERT_EQ(Copy.Width(), 16);
  auto Back = WhiteBitmap(16, 16);
  // The right half has zero alpha, so drawing the icon must leave the white background there.
  Back->Canvas()->Draw(0, 0, &Copy);
  EXPECT_EQ(Back->Canvas()->Pixels(2, 2), clBlue);
  EXPECT_EQ(Back->Canvas()->Pixels(12, 2), clWhite);
}

}  // namespace
}  // namespace qw::test
