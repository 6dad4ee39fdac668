#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Gdi.h"
#include "platform/ImageFile.h"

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
  BI.bmiHeader.biWidth = 5;
  BI.bmiHeader.biHeight = 3;
  BI.bmiHeader.biBitCount = Word(Bits);
  if (Bits <= 8) {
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
      for (int X = 0; X < 5; ++X) EXPECT_EQ(PixelOfBitmap(Back, X, Y), PixelOfBitmap(B, X, Y)) << Bits << ": " << X << "," << Y;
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
  const unsigned char File1x1[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                   40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0,
                                   4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0x30, 0x20, 0x10, 0};
  HBITMAP B = LoadBitmapFromMemory(File1x1, sizeof File1x1);
  ASSERT_TRUE(B);
  DIBSECTION D;
  GetObject(B, sizeof D, &D);
  EXPECT_EQ(*static_cast<const DWORD*>(D.dsBm.bmBits), 0xFF102030u);
  DeleteObject(B);
}

TEST_F(ImageFileTest, MalformedFilesAreRefused) {
  const unsigned char Truncated[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                     40, 0, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 1, 0, 24, 0};
  EXPECT_EQ(LoadBitmapFromMemory(Truncated, sizeof Truncated), 0u) << "pixels beyond the end";
  const unsigned char Huge[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 32, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(LoadBitmapFromMemory(Huge, sizeof Huge), 0u) << "absurd dimensions";
  const unsigned char NotPng[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(LoadBitmapFromMemory(NotPng, sizeof NotPng), 0u);
  EXPECT_EQ(LoadBitmapFromFile(File("missing.bmp")), 0u);
}

}  // namespace
}  // namespace qw
