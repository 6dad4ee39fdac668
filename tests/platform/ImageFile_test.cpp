/*
 * Checks that bitmaps survive being written and read back as BMP and PNG, and that oversized or
 * malformed files are refused with a null handle. MakeDib and ZeroPng build inputs, PixelOfBitmap
 * reads single pixels for comparison, and the fixture supplies a temporary directory. Bitmaps made
 * or loaded belong to the test, which deletes them. The size limit outlives a single call, so the
 * test that lowers it puts the old value back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Gdi.h"
#include "platform/GdiObjects.h"
#include "platform/ImageFile.h"

#include <zlib.h>

namespace qw {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
  fs::path Dir = fs::temp_directory_path() / ("qw_image_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
  std::string File(const char* Name) { return (Dir / Name).string(); }
};

// A DIB section of a depth with a palette where it needs one, filled with a small pattern.
HBITMAP MakeDib(int Bits, void** Data) {
  BITMAPINFO BI;
  // Five pixels do not fill a row at 1, 8 or 24 bits, so padding is exercised: 15 bytes of 24-bit
  // data become 16.
  BI.bmiHeader.biWidth = 5;
  BI.bmiHeader.biHeight = 3;
  BI.bmiHeader.biBitCount = Word(Bits);
  if (Bits <= 8) {
    // The palette holds each colour drawn below, so nothing is rounded to a near match; one-bit
    // bitmaps have black and white only and skip the coloured last column.
    BI.bmiHeader.biClrUsed = Bits == 1 ? 2 : 4;
    BI.bmiColors[0] = {0, 0, 0, 0};
    BI.bmiColors[1] = {255, 255, 255, 0};
    BI.bmiColors[2] = {0, 0, 255, 0};
    BI.bmiColors[3] = {0, 255, 0, 0};
  }
  HBITMAP B = CreateDIBSection(0, &BI, DIB_RGB_COLORS, Data, 0, 0);
  HDC DC = CreateCompatibleDC(0);
  SelectObject(DC, B);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X) {
      COLORREF C = (X + Y) % 2 ? 0xFFFFFF : 0;
      if (Bits > 1 && X == 4) C = Y == 0 ? 0x0000FF : 0x00FF00;
      SetPixel(DC, X, Y, C);
    }
  // Deleting the DC leaves the bitmap selected nowhere, so PixelOfBitmap can select it into a DC
  // of its own.
  DeleteDC(DC);
  return B;
}

COLORREF PixelOfBitmap(HBITMAP B, int X, int Y) {
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, B);
  COLORREF C = GetPixel(DC, X, Y);
  SelectObject(DC, Old);
  DeleteDC(DC);
  return C;
}

TEST_F(ImageFileTest, BmpRoundTripAtEveryDepth) {
  for (int Bits : {1, 8, 24, 32}) {
    void* Data;
    HBITMAP B = MakeDib(Bits, &Data);
    ASSERT_TRUE(B) << Bits;
    std::string Name = File(("d" + std::to_string(Bits) + ".bmp").c_str());
    ASSERT_TRUE(SaveBitmapToBMP(B, Name)) << Bits;
    HBITMAP Back = LoadBitmapFromFile(Name);
    ASSERT_TRUE(Back) << Bits;
    DIBSECTION D;
    GetObject(Back, sizeof D, &D);
    EXPECT_EQ(D.dsBm.bmBitsPixel, Bits) << "the file's own depth";
    EXPECT_EQ(D.dsBm.bmWidth, 5);
    EXPECT_EQ(D.dsBm.bmHeight, 3);
    for (int Y = 0; Y < 3; ++Y)
      for (int X = 0; X < 5; ++X)
        EXPECT_EQ(PixelOfBitmap(Back, X, Y), PixelOfBitmap(B, X, Y)) << Bits << ": " << X << "," << Y;
    DeleteObject(B);
    DeleteObject(Back);
  }
}

TEST_F(ImageFileTest, AlphaSurvivesBmpAndPng) {
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = 2;
  BI.bmiHeader.biHeight = -1;
  BI.bmiHeader.biBitCount = 32;
  DWORD* Bits;
  HBITMAP B = CreateDIBSection(0, &BI, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), 0, 0);
  // The four bytes are alpha, red, green and blue, each different, so a swapped or dropped channel
  // shows. The first pixel is half transparent, the second opaque.
  Bits[0] = 0x80102030;
  Bits[1] = 0xFF405060;
  for (const char* Name : {"a.bmp", "a.png"}) {
    std::string F = File(Name);
    ASSERT_TRUE(std::string(Name).ends_with("bmp") ? SaveBitmapToBMP(B, F) : SaveBitmapToPNG(B, F));
    HBITMAP Back = LoadBitmapFromFile(F);
    ASSERT_TRUE(Back) << Name;
    DIBSECTION D;
    GetObject(Back, sizeof D, &D);
    ASSERT_EQ(D.dsBm.bmBitsPixel, 32);
    const DWORD* P = static_cast<const DWORD*>(D.dsBm.bmBits);
    EXPECT_EQ(P[0], 0x80102030u) << Name;
    EXPECT_EQ(P[1], 0xFF405060u) << Name;
    DeleteObject(Back);
  }
  DeleteObject(B);
}

TEST_F(ImageFileTest, ThirtyTwoBitBmpWithoutAlphaIsOpaque) {
  // A plain 40-byte header, 32 bits, every fourth byte zero.
  const unsigned char File1x1[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,   0,    0,    0, 1, 0,
                                   0,   0,   1,  0, 0, 0, 1, 0, 32, 0, 0,  0, 0, 0, 4,    0,    0,    0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0x30, 0x20, 0x10, 0};
  HBITMAP B = LoadBitmapFromMemory(File1x1, sizeof File1x1);
  ASSERT_TRUE(B);
  DIBSECTION D;
  GetObject(B, sizeof D, &D);
  // The file stores blue 0x30, green 0x20, red 0x10. With every fourth byte zero the loader fills
  // in alpha 0xFF.
  EXPECT_EQ(*static_cast<const DWORD*>(D.dsBm.bmBits), 0xFF102030u);
  DeleteObject(B);
}

// Row sizes of wide bitmaps need more than 32 bits on the way (a BMP 2^26 pixels wide at 32 bits
// per pixel has rows of 2^28 bytes).
TEST(DibStride, WideRowsAtEveryDepth) {
  // Rows are rounded up to 4 bytes: 33 one-bit pixels need 2 groups of 32 bits, so 8 bytes.
  // Counted in bits, a row of 2^26 x 32 = 2^31 already exceeds a signed 32-bit integer.
  struct TCase {
    Int64 Width;
    int Bits;
    Int64 Stride;
  } const Cases[] = {
      {1, 1, 4},
      {32, 1, 4},
      {33, 1, 8},
      {5, 4, 4},
      {9, 8, 12},
      {3, 16, 8},
      {5, 24, 16},
      {1, 32, 4},
      {Int64(1) << 26, 32, Int64(1) << 28},
      {Int64(1) << 27, 24, 3 * (Int64(1) << 27)},
      {Int64(1) << 28, 32, Int64(1) << 30},
      {(Int64(1) << 28) + 1, 1, (Int64(1) << 25) + 4},
  };
  for (const TCase& C : Cases) EXPECT_EQ(DibStride(C.Width, C.Bits), C.Stride) << C.Width << " x " << C.Bits;
}

// A PNG file whose rows (of a bit depth and colour type) are all zero.
std::vector<Byte> ZeroPng(Cardinal W, Cardinal H, int Depth, int ColourType) {
  std::vector<Byte> File = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto Be32 = [](std::vector<Byte>& B, Cardinal V) {
    for (int S = 24; S >= 0; S -= 8) B.push_back(Byte(V >> S));
  };
  // A chunk is the body length, the type, the body and a CRC. The length leaves out the type,
  // while the CRC covers type and body, hence the joined copy.
  auto Chunk = [&](const char* Type, const std::vector<Byte>& Body) {
    std::vector<Byte> Typed(Type, Type + 4);
    Typed.insert(Typed.end(), Body.begin(), Body.end());
    Be32(File, Cardinal(Body.size()));
    File.insert(File.end(), Typed.begin(), Typed.end());
    Be32(File, Cardinal(crc32(0, Typed.data(), uInt(Typed.size()))));
  };
  std::vector<Byte> Header;
  Be32(Header, W);
  Be32(Header, H);
  Header.insert(Header.end(), {Byte(Depth), Byte(ColourType), 0, 0, 0});
  Chunk("IHDR", Header);
  const int Channels = ColourType == 2 ? 3 : ColourType == 4 ? 2 : ColourType == 6 ? 4 : 1;
  // Each row begins with a filter byte, then the pixels rounded up to whole bytes: 16384 one-bit
  // pixels give 1 + 2048 bytes. This one zero row is fed in H times.
  std::vector<Byte> Row(1 + (size_t(W) * Channels * Depth + 7) / 8), Packed(1 << 16), Data;
  z_stream Z{};
  deflateInit(&Z, 9);
  // The extra pass at Y = H supplies no input and finishes the stream.
  for (Cardinal Y = 0; Y <= H; ++Y) {
    Z.next_in = Row.data();
    Z.avail_in = Y < H ? uInt(Row.size()) : 0;
    // A full output buffer may mean that more is waiting, so deflate is called until it leaves
    // room.
    do {
      Z.next_out = Packed.data();
      Z.avail_out = uInt(Packed.size());
      deflate(&Z, Y < H ? Z_NO_FLUSH : Z_FINISH);
      Data.insert(Data.end(), Packed.data(), Z.next_out);
    } while (Z.avail_out == 0);
  }
  deflateEnd(&Z);
  Chunk("IDAT", Data);
  Chunk("IEND", {});
  return File;
}

TEST_F(ImageFileTest, DecodedImagesAreBoundedInSize) {
  // 33 KB of deflated zeros honestly hold 16384 x 16384 one-bit pixels: 1 GiB as a bitmap.
  const std::vector<Byte> Bomb = ZeroPng(16384, 16384, 1, 0);
  EXPECT_LT(Bomb.size(), 34000u);
  EXPECT_EQ(LoadBitmapFromMemory(Bomb.data(), Bomb.size()), 0u);
  // The limit is the caller's to choose, and holds for BMP and PNG alike.
  const Int64 Old = SetMaxImageBytes(64 * 64 * 4);
  EXPECT_EQ(MaxImageBytes(), 64 * 64 * 4);
  for (int W : {64, 65}) {
    const std::vector<Byte> Png = ZeroPng(Cardinal(W), 64, 8, 6);
    HBITMAP FromPng = LoadBitmapFromMemory(Png.data(), Png.size());
    BITMAPINFO BI;
    BI.bmiHeader.biWidth = W;
    BI.bmiHeader.biHeight = 64;
    // At 24 bits the 65-pixel rows take 196 bytes, 12544 in all and below the limit of 16384, yet
    // that file must be refused. The limit is therefore not on the stored size: at 4 bytes per
    // pixel 65 x 64 needs 16640, just over it.
    BI.bmiHeader.biBitCount = 24;
    void* Bits;
    HBITMAP Dib = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
    std::vector<Byte> Bmp;
    ASSERT_TRUE(EncodeBitmapBMP(Dib, Bmp));
    HBITMAP FromBmp = LoadBitmapFromMemory(Bmp.data(), Bmp.size());
    EXPECT_EQ(FromPng != 0, W == 64) << W;
    EXPECT_EQ(FromBmp != 0, W == 64) << W;
    for (HBITMAP B : {FromPng, FromBmp, Dib})
      if (B) DeleteObject(B);
  }
  SetMaxImageBytes(Old);
}

TEST_F(ImageFileTest, MalformedFilesAreRefused) {
  // Thirty bytes that claim 10000 x 10000 pixels at 24 bits and stop within the 40-byte info
  // header.
  const unsigned char Truncated[] = {'B', 'M', 58, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                     0,   0,   0,  0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0,  1, 0, 24, 0};
  EXPECT_EQ(LoadBitmapFromMemory(Truncated, sizeof Truncated), 0u) << "pixels beyond the end";
  // A complete 54-byte header with 2^31 - 1 pixels each way; at 4 bytes each, the size exceeds a
  // signed 64-bit integer.
  const unsigned char Huge[] = {'B',  'M',  0,    0,    0,    0,    0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 32, 0, 0, 0, 0,  0, 0, 0,
                                0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
  EXPECT_EQ(LoadBitmapFromMemory(Huge, sizeof Huge), 0u) << "absurd dimensions";
  const unsigned char NotPng[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(LoadBitmapFromMemory(NotPng, sizeof NotPng), 0u);
  EXPECT_EQ(LoadBitmapFromFile(File("missing.bmp")), 0u);
}

}  // namespace
}  // namespace qw
