// Damaged image files and streamed image data (BMP of every depth, PNG, icons, pictures and
// image lists in form streams) are refused with the library's errors or a null handle: no crash,
// no read outside the data, no allocation from a forged size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "support/Mutate.h"
#include "base/Streams.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"
#include "platform/ImageFile.h"
#include "ui/ImgList.h"
#include "ui/Metafile.h"

namespace qw::test {
namespace {

// Makes ReadData and WriteData public, so that a test can feed the bitmap's streamed form to the
// reader directly, without a form around it.
struct TOpenBitmap : TBitmap {
  using TBitmap::ReadData;
  using TBitmap::WriteData;
};

// Gives neighbouring pixels different colours, so the encoded data is not one flat run. Pixel (3,
// 2) gets red 3 * 40 = 120, green 2 * 50 = 100 and blue 5 * 20 = 100.
std::unique_ptr<TBitmap> Pattern(Integer W, Integer H, TPixelFormat Format) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(Format);
  B->SetSize(W, H);
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X)
      B->Canvas()->SetPixels(X, Y, TColor((X * 40) | (Y * 50) << 8 | ((X + Y) * 20) << 16));
  return B;
}

std::string Bytes(const std::vector<Byte>& V) { return std::string(V.begin(), V.end()); }

// A null handle is an accepted answer to damaged data. A bitmap that does load is deleted at once,
// or the many rounds would use up GDI handles.
void LoadAndFree(const std::string& Data) {
  if (HBITMAP Bm = LoadBitmapFromMemory(Data.data(), Data.size())) DeleteObject(Bm);
}

TEST(ImageFuzz, DamagedBmpAndPngFilesGiveNoBitmap) {
  auto B = Pattern(7, 5, pf32bit);
  // The same picture is encoded at each depth, so the palette depths 1, 4 and 8 are damaged as
  // well as 24 and 32.
  for (int Bits : {1, 4, 8, 24, 32}) {
    std::vector<Byte> Bmp;
    ASSERT_TRUE(EncodeBitmapBMP(B->Handle(), Bmp, Bits));
    FuzzReader(TMutator(Bytes(Bmp), std::uint32_t(Bits)), 600, LoadAndFree);
  }
  std::string File =
      (std::filesystem::temp_directory_path() / ("qw_fuzz_" + std::to_string(::getpid()) + ".png")).string();
  ASSERT_TRUE(SaveBitmapToPNG(B->Handle(), File));
  std::ifstream F(File, std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::string Png((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
  std::filesystem::remove(File);
  FuzzReader(TMutator(Png, 40), 1000, LoadAndFree);
}

// A PNG chunk with its checksum, so that only the sizes are forged.
std::string PngChunk(const char* Type, const std::string& Data) {
  // PNG numbers are big-endian: a size of 13 becomes 00 00 00 0D.
  auto Be32 = [](std::uint32_t V) { return std::string{char(V >> 24), char(V >> 16), char(V >> 8), char(V)}; };
  // The checksum covers the type and the data but not the length, while the length counts the data
  // alone.
  std::string Body = Type + Data;
  return Be32(std::uint32_t(Data.size())) + Body +
         Be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Body.data()), uInt(Body.size()))));
}

TEST(ImageFuzz, APngClaimingMoreRowsThanItsDataCanHoldGivesNoBitmap) {
  // 16384 x 16384 pixels of one bit, with a few bytes of image data: a gigabyte of pixels.
  std::string Header = {0, 0, 0x40, 0, 0, 0, 0x40, 0, 1, 0, 0, 0, 0};
  std::string Idat = {0x78, char(0x9C), 0x63, 0, 0, 0, 1, 0, 1};
  // A row of 16384 one-bit pixels takes 2048 bytes and a filter byte, so the header promises 16384
  // * 2049 = 33570816 bytes. Deflate expands roughly 1032 to 1 at best, so nine bytes of IDAT
  // cannot hold them.
  std::string Png =
      std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", Header) + PngChunk("IDAT", Idat) + PngChunk("IEND", "");
  EXPECT_EQ(LoadBitmapFromMemory(Png.data(), Png.size()), HBITMAP(0));
}

TEST(ImageFuzz, DamagedIconsAndStreamedBitmapsRaiseGraphicErrors) {
  auto B = Pattern(6, 4, pf32bit);
  TIcon Icon;
  Icon.Image()->Assign(B.get());
  TStringStream IconFile;
  Icon.SaveToStream(&IconFile);
  // The lambda catches nothing: an exception from the loader goes on to FuzzReader. Stream and
  // icon are new on each call, so no damaged state carries over.
  FuzzReader(TMutator(IconFile.DataString(), 41), 1500, [](const std::string& Data) {
    TStringStream In(Data);
    TIcon Copy;
    Copy.LoadFromStream(&In);
  });
  TOpenBitmap Bitmap;
  // The pattern is a temporary that ends with this statement, so Bitmap must not depend on it
  // afterwards.
  Bitmap.Assign(Pattern(5, 3, pf24bit).get());
  TStringStream Streamed;
  Bitmap.WriteData(&Streamed);
  FuzzReader(TMutator(Streamed.DataString(), 42), 1500, [](const std::string& Data) {
    TStringStream In(Data);
    TOpenBitmap Copy;
    Copy.ReadData(&In);
  });
}

TEST(ImageFuzz, DamagedPicturesInFormStreamsAreRefused) {
  TImage Image(nullptr);
  Image.Picture()->SetBitmap(Pattern(4, 4, pf24bit).get());
  TStringStream Form;
  Form.WriteComponent(&Image);
  FuzzReader(TMutator(Form.DataString(), 43), 1500, [](const std::string& Data) {
    TStringStream In(Data);
    TImage Copy(nullptr);
    In.ReadComponent(&Copy);
  });
}

TEST(ImageFuzz, DamagedImageListStreamsRaiseReadErrors) {
  TImageList List(nullptr, 4, 4);
  auto Strip = Pattern(20, 4, pf32bit);
  // The strip is 20 pixels wide and the images 4, so this adds five images.
  List.Add(Strip.get(), nullptr);
  TStringStream Stream;
  List.WriteData(&Stream);
  FuzzReader(TMutator(Stream.DataString(), 44), 2000, [](const std::string& Data) {
    TStringStream In(Data);
    TImageList Copy(nullptr);
    Copy.ReadData(&In);
  });

  // Forged fields: the list header (count, image size), then the first bitmap's size.
  struct TForged {
    const char* Name;
    // Each pair is a byte offset in the stream and the 32-bit value written there. The first
    // bitmap starts at byte 28, and a BMP file keeps its width at 18 and its height at 22.
    // 0x10000001 * 0x1000 wraps to 0x1000 in 32 bits, and 0x80000000 has no positive counterpart
    // in a signed 32-bit number, so neither survives careless size arithmetic.
    std::vector<std::pair<size_t, std::uint32_t>> Words;
  } Cases[] = {
      {"many huge images", {{4, 0x7FFF7FFF}, {8, 0x7FFF7FFF}, {12, 0x7FFF}}},
      {"images larger than the bitmap", {{8, 0x10000001}, {12, 0x1000}}},
      {"bitmap larger than the stream", {{28 + 18, 32768}, {28 + 22, 32768}}},
      {"most negative bitmap height", {{28 + 22, 0x80000000}}},
  };
  for (const TForged& C : Cases) {
    std::string Data = Stream.DataString();
    for (auto [At, V] : C.Words)
      for (int I = 0; I < 4 && At + size_t(I) < Data.size(); ++I) Data[At + size_t(I)] = char(V >> (8 * I));
    TStringStream In(Data);
    TImageList Copy(nullptr);
    EXPECT_THROW(Copy.ReadData(&In), EReadError) << C.Name;
  }
}

TEST(ImageFuzz, DamagedMetafilesAreReadOrRefused) {
  TMetafile M;
  {
    // The block matters: the recording is completed in M when the canvas is destroyed, which must
    // happen before M is saved.
    TMetafileCanvas C(&M, 0, "maker", "two squares");
    C.Brush()->SetColor(clRed);
    C.FillRect({1, 1, 6, 4});
    C.Brush()->SetColor(clBlue);
    C.FillRect({3, 2, 9, 7});
  }
  TMemoryStream S;
  M.SaveToStream(&S);
  std::string Seed(size_t(S.Size()), '\0');
  S.SetPosition(0);
  S.ReadBuffer(Seed.data(), Integer(Seed.size()));
  // A few hundred mutants keep the run within seconds, sanitizers included.
  FuzzReader(TMutator(Seed, 71), 800, [](const std::string& Input) {
    TMemoryStream In;
    In.WriteBuffer(Input.data(), Integer(Input.size()));
    In.SetPosition(0);
    TMetafile Read;
    Read.LoadFromStream(&In);
    // What was read plays back.
    TBitmap B;
    // A damaged metafile that loads must also survive being played, since its records are carried
    // out only when it is drawn.
    B.SetSize(12, 12);
    B.Canvas()->StretchDraw({0, 0, 12, 12}, &Read);
  });
}

}  // namespace
}  // namespace qw::test
