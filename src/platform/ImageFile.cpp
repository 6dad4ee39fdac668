/*
 * Converts between image files and bitmap objects. Loading reads the file into a byte vector and
 * hands it to LoadBitmapFromMemory, which picks a reader by the leading bytes; the reader checks
 * sizes against the memory limit and the data before it creates a DIB section. Saving looks the
 * bitmap up, reloads its surface when it is indirect, and then encodes that surface as BMP rows or
 * through libpng. The limit is the one piece of shared state, and failures come back as 0 or
 * false.
 */
#include "platform/ImageFile.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/DrawingLibraries.h"
#include "platform/GdiObjects.h"

namespace qw {

void DibRowsToPixels(const BITMAPINFOHEADER& H, const std::vector<RGBQUAD>& Pal, const DWORD* Masks, const Byte* Bits,
                     TPixelSurface& S, int FirstLine, int Lines);
void PixelsToDibRows(const TPixelSurface& S, const BITMAPINFOHEADER& H, const std::vector<RGBQUAD>& Pal, Byte* Bits,
                     int FirstLine, int Lines);

namespace {

// Built byte by byte, so P needs no alignment and the host's byte order does not matter: 36 04 00
// 00 (hex) gives 0x436, which is 1078.
DWORD Le32(const Byte* P) { return DWORD(P[0]) | (DWORD(P[1]) << 8) | (DWORD(P[2]) << 16) | (DWORD(P[3]) << 24); }
Word Le16(const Byte* P) { return Word(P[0] | (P[1] << 8)); }
void Put32(std::vector<Byte>& B, DWORD V) {
  for (int I = 0; I < 4; ++I) B.push_back(Byte(V >> (8 * I)));
}
void Put16(std::vector<Byte>& B, Word V) {
  B.push_back(Byte(V));
  B.push_back(Byte(V >> 8));
}

// Atomic, because one thread may change the limit while another loads an image. At the default of
// 268,435,456 bytes an image of 8192 x 8192 pixels (4 bytes each) just passes, since TooLarge
// refuses only what is above the limit.
std::atomic<Int64> gMaxImageBytes{Int64(256) << 20};

// Images beyond the pixels a bitmap may have or the memory the readers may take.
bool TooLarge(Int64 W, Int64 H) { return W * H > (Int64(1) << 28) || W * H * 4 > gMaxImageBytes.load(); }

HBITMAP ReadBMP(const Byte* Data, size_t Size) {
  // 26 bytes are the 14-byte file header and the smallest info header of 12, so the fixed reads
  // below stay inside Data.
  if (Size < 26 || Data[0] != 'B' || Data[1] != 'M') return 0;
  DWORD OffBits = Le32(Data + 10);
  DWORD HeaderSize = Le32(Data + 14);
  if (HeaderSize < 12 || 14 + size_t(HeaderSize) > Size) return 0;
  const Byte* H = Data + 14;
  BITMAPINFOHEADER Info;
  DWORD Masks[4] = {};
  size_t PaletteEntry = 4;
  if (HeaderSize == 12) {  // the old core header
    Info.biWidth = Le16(H + 4);
    // The core header's height has 16 bits and is sign-extended here, so a negative height works
    // as in the larger headers.
    Info.biHeight = SmallInt(Le16(H + 6));
    Info.biBitCount = Le16(H + 10);
    PaletteEntry = 3;
  } else {
    if (HeaderSize < 40) return 0;
    Info.biWidth = LongInt(Le32(H + 4));
    Info.biHeight = LongInt(Le32(H + 8));
    Info.biBitCount = Le16(H + 14);
    Info.biCompression = Le32(H + 16);
    Info.biClrUsed = Le32(H + 32);
    // From 56 bytes on, the header itself holds the red, green, blue and alpha masks at offset 40.
    // With shorter headers Masks[3] stays 0.
    if (HeaderSize >= 56)
      for (int I = 0; I < 4; ++I) Masks[I] = Le32(H + 40 + 4 * I);
  }
  int Bits = Info.biBitCount;
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32) return 0;
  if (Info.biCompression != BI_RGB && Info.biCompression != BI_BITFIELDS) return 0;
  // Widened before abs, as the lowest 32-bit height has no positive 32-bit counterpart. Info keeps
  // the sign, which tells the row order.
  Int64 W = Info.biWidth, Ht = std::abs(Int64(Info.biHeight));
  if (W <= 0 || Ht <= 0 || TooLarge(W, Ht)) return 0;
  size_t After = 14 + size_t(HeaderSize);
  // A 40-byte header has no room for masks: the three of them follow it, and the palette, if there
  // is one, starts 12 bytes later.
  if (Info.biCompression == BI_BITFIELDS && HeaderSize == 40) {
    if (After + 12 > Size) return 0;
    for (int I = 0; I < 3; ++I) Masks[I] = Le32(Data + After + 4 * I);
    After += 12;
  }
  std::vector<RGBQUAD> Pal;
  if (Bits <= 8) {
    // A count of 0 means the full table, and a larger count is cut to it: a 4-bit file with 0 or
    // 300 colours reads 16 entries.
    size_t N = Info.biClrUsed ? std::min<size_t>(Info.biClrUsed, size_t(1) << Bits) : size_t(1) << Bits;
    if (After + N * PaletteEntry > Size) return 0;
    for (size_t I = 0; I < N; ++I) {
      const Byte* Q = Data + After + I * PaletteEntry;
      Pal.push_back({Q[0], Q[1], Q[2], 0});
    }
  }
  size_t Stride = size_t(DibStride(W, Bits));
  // OffBits is compared first, so that the unsigned subtraction cannot wrap below zero.
  if (OffBits > Size || Stride * size_t(Ht) > Size - OffBits) return 0;

  // A DIB section of the file's own depth holds the result.
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = Integer(W);
  // The negative height makes the section top-down, whatever the row order of the file.
  BI.bmiHeader.biHeight = -Integer(Ht);
  // 16-bit files become 32-bit sections; the other depths stay as they are.
  BI.bmiHeader.biBitCount = Word(Bits == 16 ? 32 : Bits);
  std::copy(Pal.begin(), Pal.end(), BI.bmiColors);
  BI.bmiHeader.biClrUsed = DWORD(Pal.size());
  void* Out = nullptr;
  HBITMAP Bm = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Out, 0, 0);
  TBitmapObject* Obj = FindBitmap(Bm);
  if (!Obj) return 0;
  bool HasAlphaMask = Masks[3] != 0;
  BITMAPINFOHEADER Src = Info;
  if (Bits == 32 && Info.biCompression == BI_BITFIELDS && Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 &&
      Masks[2] == 0xFF)
    Src.biCompression = BI_RGB;  // the plain layout: keep the alpha byte
  DibRowsToPixels(Src, Pal, Masks, Data + OffBits, *Obj->Surface, 0, int(Ht));
  if (Bits == 32 && Src.biCompression == BI_RGB) {
    // Alpha only counts when some pixel has it; otherwise the fourth byte is padding.
    bool Any = HasAlphaMask;
    // One pixel with a nonzero top byte keeps the alpha of the whole image. If there is none,
    // 0x00FF8040 becomes 0xFFFF8040. With an alpha mask in the header even an image of zero alpha
    // stays as it is.
    for (DWORD P : Obj->Surface->Storage) Any = Any || (P >> 24);
    if (!Any)
      for (DWORD& P : Obj->Surface->Storage) P |= 0xFF000000u;
  }
  // Comes last, so that the stored pixels include the alpha correction above.
  Obj->StoreSurface();
  return Bm;
}

HBITMAP ReadPNG(const void* Data, size_t Size) {
  png_image Img;
  std::memset(&Img, 0, sizeof Img);
  Img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Img, Data, Size)) return 0;
  // Blue, green, red, alpha is the byte order of a 32-bit DIB, so libpng can decode right into the
  // section, converting palette and grey images on the way.
  Img.format = PNG_FORMAT_BGRA;
  // The size comes from the header (IHDR, which the reader found first): deflate expands at most
  // 1032 times, so rows of the header's bits per pixel (and a filter byte each) that need more
  // data than the file holds are forged.
  const Byte* Header = static_cast<const Byte*>(Data);
  static constexpr int Channels[7] = {1, 1, 3, 1, 2, 1, 4};  // by colour type (the reader checked it)
  // Bytes 24 and 25 are IHDR's bit depth and colour type, after the signature (8), the chunk's
  // length and name (8), width and height. For 8-bit RGBA, PixelBits is 32; a 100 x 100 image then
  // needs 100 * 401 = 40,100 raw bytes, so a file below 39 bytes is refused.
  Int64 PixelBits = Int64(Header[24]) * (Header[25] < 7 ? Channels[Header[25]] : 1);
  Int64 LeastRaw = Int64(Img.height) * (1 + (Int64(Img.width) * PixelBits + 7) / 8);
  if (TooLarge(Img.width, Img.height) || LeastRaw > Int64(Size) * 1032) {
    png_image_free(&Img);
    return 0;
  }
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = Integer(Img.width);
  BI.bmiHeader.biHeight = -Integer(Img.height);
  BI.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HBITMAP Bm = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
  // The section is top-down, which fits the positive row stride. On failure the bitmap is deleted,
  // so no half-decoded image gets out.
  if (!Bm || !png_image_finish_read(&Img, nullptr, Bits, png_int_32(Img.width * 4), nullptr)) {
    png_image_free(&Img);
    if (Bm) DeleteObject(Bm);
    return 0;
  }
  return Bm;
}

bool WriteFile(const std::string& FileName, const std::vector<Byte>& Bytes) {
  std::ofstream F(FileName, std::ios::binary | std::ios::trunc);
  F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  return bool(F);
}

}  // namespace

HBITMAP LoadBitmapFromMemory(const void* Data, size_t Size) {
  const Byte* P = static_cast<const Byte*>(Data);
  // The length test must come before the signature bytes are read; each reader then does its own
  // stricter checks.
  if (!P || Size < 8) return 0;
  if (P[0] == 'B' && P[1] == 'M') return ReadBMP(P, Size);
  if (P[0] == 0x89 && P[1] == 'P' && P[2] == 'N' && P[3] == 'G') return ReadPNG(P, Size);
  return 0;
}

// Swapping in one step lets a caller restore the old limit later. A limit of 0 makes both readers
// refuse every image.
Int64 SetMaxImageBytes(Int64 Bytes) { return gMaxImageBytes.exchange(Bytes); }
Int64 MaxImageBytes() { return gMaxImageBytes.load(); }

HBITMAP LoadBitmapFromFile(const std::string& FileName) {
  std::ifstream F(FileName, std::ios::binary);
  if (!F) return 0;
  std::vector<Byte> Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
  return LoadBitmapFromMemory(Bytes.data(), Bytes.size());
}

bool SaveBitmapToBMP(HBITMAP Bitmap, const std::string& FileName, int BitCount) {
  std::vector<Byte> Out;
  // Encoding comes first, so a bitmap that cannot be encoded leaves an existing file untouched.
  return EncodeBitmapBMP(Bitmap, Out, BitCount) && WriteFile(FileName, Out);
}

bool EncodeBitmapBMP(HBITMAP Bitmap, std::vector<Byte>& Out, int BitCount) {
  TBitmapObject* Bm = FindBitmap(Bitmap);
  if (!Bm) return false;
  if (Bm->Indirect()) Bm->LoadSurface();
  // Depth 0 takes a DIB's own depth, with 16 raised to 24 because this encoder writes no 16-bit
  // files. Other bitmaps get 1 bit when monochrome and 32 otherwise.
  if (BitCount == 0) BitCount = Bm->IsDIB ? (Bm->BitCount == 16 ? 24 : Bm->BitCount) : Bm->Mono ? 1 : 32;
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 24 && BitCount != 32) return false;
  const TPixelSurface& S = *Bm->Surface;
  std::vector<RGBQUAD> Pal;
  if (BitCount <= 8) {
    // The bitmap's own palette serves only when it fits the target depth. Otherwise the file gets
    // black and white, or a grey ramp.
    if (!Bm->Palette.empty() && Bm->Palette.size() <= (1u << BitCount)) Pal = Bm->Palette;
    else if (BitCount == 1) Pal = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    else
      for (UINT I = 0; I < (1u << BitCount); ++I) {
        // Spreads the entries evenly from 0 to 255: at 4 bits entry 10 becomes 10 * 255 / 15 =
        // 170.
        Byte V = Byte(I * 255 / ((1u << BitCount) - 1));
        Pal.push_back({V, V, V, 0});
      }
  }
  BITMAPINFOHEADER H;
  H.biWidth = S.Width;
  H.biHeight = S.Height;  // bottom-up, as most readers expect
  H.biBitCount = Word(BitCount);
  H.biSizeImage = DWORD(DibStride(S.Width, BitCount) * S.Height);
  H.biClrUsed = DWORD(Pal.size());
  H.biXPelsPerMeter = H.biYPelsPerMeter = 3780;
  // 32-bit files carry alpha through a V4 header with an alpha mask.
  DWORD HeaderSize = BitCount == 32 ? 108 : 40;
  // The offset of the pixels: 14 + 40 + 256 * 4 = 1078 for a full 8-bit palette, 14 + 108 = 122
  // for 32 bits. It has to match the bytes pushed below.
  DWORD Off = 14 + HeaderSize + DWORD(Pal.size()) * 4;
  Out.clear();
  Out.reserve(Off + H.biSizeImage);
  Out.push_back('B');
  Out.push_back('M');
  Put32(Out, Off + H.biSizeImage);
  Put32(Out, 0);
  Put32(Out, Off);
  Put32(Out, HeaderSize);
  Put32(Out, DWORD(H.biWidth));
  Put32(Out, DWORD(H.biHeight));
  Put16(Out, 1);
  Put16(Out, H.biBitCount);
  Put32(Out, BitCount == 32 ? BI_BITFIELDS : BI_RGB);
  Put32(Out, H.biSizeImage);
  Put32(Out, DWORD(H.biXPelsPerMeter));
  Put32(Out, DWORD(H.biYPelsPerMeter));
  Put32(Out, H.biClrUsed);
  Put32(Out, 0);
  if (BitCount == 32) {
    for (DWORD M : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(Out, M);
    Put32(Out, 0x73524742);  // sRGB
    // 48 zero bytes fill the V4 header: 40 + 16 (masks) + 4 (colour space) + 48 = 108.
    for (int I = 0; I < 12; ++I) Put32(Out, 0);
  }
  for (const RGBQUAD& Q : Pal) {
    Out.push_back(Q.rgbBlue);
    Out.push_back(Q.rgbGreen);
    Out.push_back(Q.rgbRed);
    Out.push_back(0);
  }
  size_t Start = Out.size();
  Out.resize(Start + H.biSizeImage);
  // The pointer is taken after the resize, which could have moved the buffer.
  PixelsToDibRows(S, H, Pal, Out.data() + Start, 0, S.Height);
  return true;
}

bool WriteSurfacePNG(const TPixelSurface& S, const std::string& FileName, bool Opaque) {
  png_image Img;
  std::memset(&Img, 0, sizeof Img);
  Img.version = PNG_IMAGE_VERSION;
  Img.width = png_uint_32(S.Width);
  Img.height = png_uint_32(S.Height);
  Img.format = Opaque ? PNG_FORMAT_BGR : PNG_FORMAT_BGRA;
  std::vector<Byte> Rows;
  const void* Buffer = S.Bits;
  int Stride = S.Width * 4;
  // Opaque output drops the alpha byte and packs the rest: 0x80102030 becomes the bytes 30 20 10.
  // Otherwise libpng reads the surface directly, as rows of Width * 4 bytes without gaps.
  if (Opaque) {
    Rows.resize(size_t(S.Width) * S.Height * 3);
    for (size_t I = 0, N = size_t(S.Width) * S.Height; I < N; ++I) {
      DWORD P = S.Bits[I];
      Rows[3 * I] = Byte(P);
      Rows[3 * I + 1] = Byte(P >> 8);
      Rows[3 * I + 2] = Byte(P >> 16);
    }
    Buffer = Rows.data();
    Stride = S.Width * 3;
  }
  return png_image_write_to_file(&Img, FileName.c_str(), 0, Buffer, Stride, nullptr) != 0;
}

bool SaveBitmapToPNG(HBITMAP Bitmap, const std::string& FileName, bool Opaque) {
  TBitmapObject* Bm = FindBitmap(Bitmap);
  if (!Bm) return false;
  // An indirect bitmap's surface has to be loaded before it is read, as in EncodeBitmapBMP.
  if (Bm->Indirect()) Bm->LoadSurface();
  return WriteSurfacePNG(*Bm->Surface, FileName, Opaque);
}

}  // namespace qw
