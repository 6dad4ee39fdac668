/*
 * Loads, changes, draws and saves bitmaps with an alpha channel, and streams the image lists and
 * pictures that hold such images. Most tests build raw content with AlphaContent, pack it with
 * Compressed and read it back through a string stream, then compare pixels taken by PixelsOf.
 * Damaged content has to end in a read error with the bitmap left empty, and mutated streams are
 * run through the same loaders. The streaming tests use a fixture that sets up both image units
 * first and undoes them in reverse order.
 */
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "controls/AlphaImage.h"
#include "controls/Images.h"
#include "controls/Startup.h"
#include "ui/ExtCtrls.h"
#include "ControlsTestKit.h"
#include "support/Mutate.h"

namespace qw {
namespace {

using test::AlphaContent;
using test::Compressed;
using test::FuzzReader;
using test::TMutator;

// Copies the rows in ScanLine order, so pixel X of row Y is at Y * Width + X and the result
// outlasts later changes to B. From the top byte down, a pixel is alpha, red, green, blue.
std::vector<DWORD> PixelsOf(TAlphaBitmap& B) {
  std::vector<DWORD> P;
  for (Integer Y = 0; Y < B.Height(); ++Y) {
    DWORD* Row = B.ScanLine(Y);
    P.insert(P.end(), Row, Row + B.Width());
  }
  return P;
}

// Straight colours, not yet multiplied by alpha, for a 3 by 2 image. They include full alpha, an
// alpha of 0 with colour still under it, and the smallest alpha above 0.
const std::vector<DWORD> cStraight = {0xFFFF0000, 0x80FF8040, 0x00123456, 0x01FFFFFF, 0x7F010203, 0xC0808080};

TEST(AlphaImage, LoadingPremultipliesAndSavingRoundTripsEveryPixel) {
  TStringStream In(Compressed(AlphaContent(3, 2, cStraight)));
  // These two bytes open a zlib stream packed at the best level, and the loader knows the alpha
  // format by them.
  EXPECT_EQ(Byte(In.DataString()[0]), 0x78);
  EXPECT_EQ(Byte(In.DataString()[1]), 0xDA);
  TAlphaBitmap B;
  B.LoadFromStream(&In);
  ASSERT_EQ(B.Width(), 3);
  ASSERT_EQ(B.Height(), 2);
  EXPECT_TRUE(B.PerPixelAlpha());
  std::vector<DWORD> P = PixelsOf(B);
  EXPECT_EQ(P[0], 0xFFFF0000u);
  EXPECT_EQ(P[1], 0x80804020u);  // 255*128/255, 128*128/255, 64*128/255
  // An alpha of 0 wipes the colour below it, so 123456 is gone. With an alpha of 1, each 255
  // becomes 255*1/255 = 1.
  EXPECT_EQ(P[2], 0u);
  EXPECT_EQ(P[3], 0x01010101u);
  // Every round saves the same B, which also shows that saving leaves its pixels as they were. The
  // multiplied values are compared, since dividing by alpha and multiplying again must land on the
  // same numbers.
  for (int Round = 0; Round < 3; ++Round) {
    TStringStream Out("");
    B.SaveToStream(&Out);
    Out.SetPosition(0);
    TAlphaBitmap Again;
    Again.LoadFromStream(&Out);
    EXPECT_EQ(PixelsOf(Again), P) << "round " << Round;
  }
}

TEST(AlphaImage, DamagedStreamsAreRefusedBeforeAnyPixelIsRead) {
  // The fourth argument is the byte count the content claims and the fifth its header size. A
  // count of 56 is a 40-byte header plus 2*2*4 bytes of pixels. For 65536 by 65536 the pixel bytes
  // come to 2^34, which is 0 in 32 bits, so the size has to be worked out in a wider type.
  struct {
    const char* Why;
    std::string Content;
  } const Cases[] = {
      {"count beyond the data", AlphaContent(2, 2, std::vector<DWORD>(4), 5000)},
      {"count smaller than a header", AlphaContent(2, 2, std::vector<DWORD>(4), 10)},
      {"header size beyond the count", AlphaContent(2, 2, std::vector<DWORD>(4), 0, 100)},
      {"header size too small", AlphaContent(2, 2, std::vector<DWORD>(4), 0, 12)},
      {"pixels missing", AlphaContent(2, 2, std::vector<DWORD>(3), 56)},
      {"size overflowing 32 bits", AlphaContent(65536, 65536, std::vector<DWORD>(4), 56)},
      {"negative width", AlphaContent(-2, 2, std::vector<DWORD>(4), 56)},
      {"truncated header", AlphaContent(2, 2, {}).substr(0, 20)},
  };
  for (const auto& C : Cases) {
    TStringStream In(Compressed(C.Content));
    TAlphaBitmap B;
    EXPECT_THROW(B.LoadFromStream(&In), EReadError) << C.Why;
    // A refused stream must not leave a bitmap that already has its size but not its pixels.
    EXPECT_TRUE(B.Empty()) << C.Why;
  }
  // Here the content is sound but its packed form stops after 12 bytes; the unpacking failure has
  // to surface as the same read error.
  TStringStream Cut(Compressed(AlphaContent(2, 2, std::vector<DWORD>(4))).substr(0, 12));
  TAlphaImage Image;
  EXPECT_THROW(Image.LoadFromStream(&Cut), EReadError);
}

TEST(AlphaImage, PlainBitmapsLoadWithTheCornerColourTransparent) {
  TBitmap Plain;
  Plain.SetSize(4, 3);
  Plain.Canvas()->Brush()->SetColor(clFuchsia);
  Plain.Canvas()->FillRect({0, 0, 4, 3});
  Plain.Canvas()->SetPixels(1, 1, clBlue);
  TStringStream File("");
  Plain.SaveToStream(&File);
  // The bitmap file may start at once or after four leading bytes, and both have to give the same
  // picture.
  for (std::string Prefix : {std::string(), std::string("\x04\x03\x02\x01", 4)}) {
    TStringStream In(Prefix + File.DataString());
    TAlphaBitmap B;
    B.LoadFromStream(&In);
    EXPECT_FALSE(B.PerPixelAlpha());
    ASSERT_EQ(B.Width(), 4);
    std::vector<DWORD> P = PixelsOf(B);
    // Memory row 1 is the middle row; its pixel 1 is the blue one.
    EXPECT_EQ(P[4 + 1], 0xFF0000FFu);
    // Pixel 0 is a corner whichever way the rows run, so it has the fuchsia that becomes
    // transparent.
    EXPECT_EQ(P[0] >> 24, 0u);
  }
  // A zlib stream of another level is not the alpha format: its first four bytes are skipped.
  TStringStream Other(std::string("\x78\x9C\0\0", 4) + File.DataString());
  TAlphaBitmap B;
  B.LoadFromStream(&Other);
  EXPECT_EQ(B.Width(), 4);
}

TEST(AlphaImage, SizeTransparencyAndChanges) {
  TStringStream In(Compressed(AlphaContent(3, 2, cStraight)));
  TAlphaBitmap B;
  B.LoadFromStream(&In);
  std::vector<DWORD> Before = PixelsOf(B);
  B.SetTransparent(true);
  EXPECT_EQ(PixelsOf(B), Before) << "per-pixel alpha stays";
  // Rows are held bottom first, so the two old rows keep indexes 0 to 5 and the added top row
  // takes 6 to 8.
  B.SetHeight(3);
  std::vector<DWORD> Taller = PixelsOf(B);
  EXPECT_EQ(Taller[0], Before[0]) << "the bottom rows are kept";
  EXPECT_EQ(Taller[8], 0xFF000000u) << "new pixels are opaque black";
  int Changes = 0;
  // The handler is set only now, so the changes above are not counted.
  B.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  B.BeginUpdate();
  B.SetGrayed(true);
  EXPECT_EQ(Changes, 0);
  B.EndUpdate();
  EXPECT_EQ(Changes, 1);
  DWORD Grey = PixelsOf(B)[0];
  // Pixel 0 was pure red; equal blue and green bytes show the colour is gone.
  EXPECT_EQ(Byte(Grey), Byte(Grey >> 8));
  EXPECT_GT(Byte(Grey), 127) << "halfway to white";
  B.SetWidth(0);
  EXPECT_TRUE(B.Empty());
  B.Assign(nullptr);
  // Emptying by width and assigning nothing add a single change between them.
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(B.PerPixelAlpha());
  EXPECT_THROW(B.SaveToClipboardFormat(), EInvalidGraphicOperation);
}

TEST(AlphaImage, DrawsThroughItsAlpha) {
  // Pixels have blue in the low byte, while clBlue has it in the high one; both mean the same
  // colour in the check below.
  std::vector<DWORD> Px = {0xFF0000FF, 0x00000000};  // opaque blue, fully transparent
  TStringStream In(Compressed(AlphaContent(2, 1, Px)));
  TAlphaBitmap B;
  B.LoadFromStream(&In);
  test::TSurfaceDC Dest(4, 2, clRed);
  TCanvas C;
  C.SetHandle(Dest.DC());
  B.DrawAt(&C, 0, 0);
  // The canvas only borrows the surface's DC, so it lets go before the surface is read and
  // destroyed.
  C.SetHandle(0);
  EXPECT_EQ(Dest.At(0, 0), clBlue);
  EXPECT_EQ(Dest.At(1, 0), clRed);
}

TEST(AlphaImage, ResourcesAndColourReplacement) {
  // Static, because the resource is registered by pointer and may be looked up as long as the
  // program runs.
  static const std::string Data = Compressed(AlphaContent(2, 1, {0xFFFFFFFF, 0xFF808080}));
  RegisterResource("XPTESTIMAGE", RT_RCDATA, {reinterpret_cast<const Byte*>(Data.data()), Data.size()});
  std::unique_ptr<TAlphaImage> Image(TAlphaImage::CreateFromResource("XPTESTIMAGE"));
  EXPECT_EQ(Image->ResName(), "XPTESTIMAGE");
  ASSERT_EQ(Image->Width(), 2);
  // White is matched on its colour and keeps its alpha of FF; the grey pixel does not match and
  // stays.
  Image->ReplaceColor(clWhite, clRed);
  EXPECT_EQ(Image->Bits()[0], 0xFFFF0000u);
  EXPECT_EQ(Image->Bits()[1], 0xFF808080u);
  EXPECT_THROW(Image->LoadFromResourceName("NOSUCHIMAGE"), EResNotFound);
}

TEST(AlphaImage, FuzzedStreamsFailOnlyThroughTheLibrary) {
  const std::string Content = AlphaContent(3, 2, cStraight);
  // Damaged compressed bytes, and damaged content compressed whole (which reaches the header checks).
  FuzzReader(TMutator(Compressed(Content), 77), 1500, [](const std::string& Data) {
    TStringStream In(Data);
    TAlphaBitmap B;
    B.LoadFromStream(&In);
  });
  FuzzReader(TMutator(Content, 78), 1500, [](const std::string& Data) {
    TStringStream In(Compressed(Data));
    TAlphaImage Image;
    Image.LoadFromStream(&In);
  });
}

class XPImages : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Initialize_AlphaImage();
    Initialize_XPImages();
  }
  static void TearDownTestSuite() {
    Finalize_XPImages();
    Finalize_AlphaImage();
  }
};

TEST_F(XPImages, ImageListsStreamCompressed) {
  // An empty list has no images to keep, so the property is left out altogether.
  TXPImageList Empty(nullptr);
  TStringStream EmptyForm("");
  EmptyForm.WriteComponent(&Empty);
  EXPECT_EQ(EmptyForm.DataString().find("CompressedBitmap"), std::string::npos);

  TXPImageList List(nullptr);
  TBitmap Image;
  Image.SetSize(16, 16);
  Image.Canvas()->Brush()->SetColor(clGreen);
  Image.Canvas()->FillRect({0, 0, 16, 16});
  List.Add(&Image, nullptr);
  List.Add(&Image, nullptr);
  TStringStream Form("");
  Form.WriteComponent(&List);
  const std::string Bytes = Form.DataString();
  EXPECT_NE(Bytes.find("CompressedBitmap"), std::string::npos);
  // A property name is stored with its length in front, so the byte 6 finds "Bitmap" alone and not
  // the end of "CompressedBitmap". The literal is split because B is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(Bytes.find("\x06"
                       "Bitmap"),
            std::string::npos)
      << "the usual property is not written";
  TXPImageList Copy(nullptr);
  Form.SetPosition(0);
  Form.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Count(), 2);

  // Against an ancestor list: written when the images differ, not when they are the same.
  TXPImageList Same(nullptr);
  Same.Add(&Image, nullptr);
  Same.Add(&Image, nullptr);
  TStringStream Inherited(""), Changed("");
  // Same holds the two images List has, so nothing is written; the third image added below makes
  // them differ.
  Inherited.WriteDescendent(&Same, &List);
  EXPECT_EQ(Inherited.DataString().find("CompressedBitmap"), std::string::npos);
  Same.Add(&Image, nullptr);
  Changed.WriteDescendent(&Same, &List);
  EXPECT_NE(Changed.DataString().find("CompressedBitmap"), std::string::npos)
      << "a changed inherited list keeps its images";

  FuzzReader(TMutator(Bytes, 79), 1000, [](const std::string& Data) {
    TStringStream In(Data);
    TXPImageList Damaged(nullptr);
    In.ReadComponent(&Damaged);
  });
}

TEST_F(XPImages, PicturesOfEveryBitmapClassStreamAndLoad) {
  // The compressed class holds "bmp", and the plain bitmap class goes by "bmpx".
  EXPECT_EQ(TPicture::GraphicExtension(TCompressedBitmap::StaticClass()), "bmp");
  EXPECT_EQ(TPicture::GraphicExtension(TBitmap::StaticClass()), "bmpx");
  EXPECT_EQ(TPicture::GraphicExtension(TAlphaBitmap::StaticClass()), "img");
  TBitmap Pattern;
  Pattern.SetSize(6, 5);
  Pattern.Canvas()->Brush()->SetColor(clNavy);
  Pattern.Canvas()->FillRect({0, 0, 6, 5});
  TCompressedBitmap Packed;
  Packed.Assign(&Pattern);
  TStringStream AlphaData(Compressed(AlphaContent(3, 2, cStraight)));
  TAlphaBitmap Alpha;
  Alpha.LoadFromStream(&AlphaData);
  for (TGraphic* G : std::initializer_list<TGraphic*>{&Pattern, &Packed, &Alpha}) {
    TImage Image(nullptr);
    Image.Picture()->SetGraphic(G);
    TStringStream Form("");
    Form.WriteComponent(&Image);
    const std::string Bytes = Form.DataString();
    const std::string Name = G->ClassName();
    // The picture's data follows its class name, which has a length byte in front. For
    // TAlphaBitmap, 12 letters, the data starts 13 bytes after At.
    size_t At = Bytes.find(char(Name.size()) + Name);
    ASSERT_NE(At, std::string::npos) << Name;
    if (G != &Pattern) {
      EXPECT_EQ(Bytes.substr(At + 1 + Name.size(), 2), "\x78\xDA") << Name << " data is compressed";
    }
    TImage Copy(nullptr);
    Form.SetPosition(0);
    Form.ReadComponent(&Copy);
    ASSERT_NE(Copy.Picture()->Graphic(), nullptr) << Name;
    // The class is found again from the streamed name, so the copy has to be of the very same
    // class and not just of a common base.
    EXPECT_EQ(Copy.Picture()->Graphic()->ClassType(), G->ClassType());
    EXPECT_EQ(Copy.Picture()->Width(), G->Width());
  }
}

}  // namespace
}  // namespace qw
