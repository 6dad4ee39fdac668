// The handle table, stock objects, pens, brushes, fonts, bitmaps and DIB conversions.
#include "platform/GdiObjects.h"

#include <cstring>
#include <unordered_map>

#include "platform/Window.h"

namespace qw {

// Negative sizes become 0 and the old pixels are lost. Bits must be set again because assign may
// move the storage, which also makes row pointers taken earlier invalid.
void TPixelSurface::Resize(Integer W, Integer H, DWORD Fill) {
  Width = std::max(W, 0);
  Height = std::max(H, 0);
  Storage.assign(size_t(Width) * Height, Fill);
  Bits = Storage.data();
}

namespace {

// Stock handles are this base plus the index and stay below the first value of Next, so the two
// ranges do not meet.
constexpr HGDIOBJ cStockBase = 0x00C00000;
// Indices 0 to 19 are public. Slot 20, one past them, holds the default bitmap, which
// GetStockObject's range check keeps out of reach.
constexpr int cStockCount = 20;

struct TGdiTable {
  // Guards the map and Next. It is not recursive, so code holding it must not call Add or
  // FindGdiObject.
  std::mutex Lock;
  std::unordered_map<HGDIOBJ, std::unique_ptr<TGdiObject>> Objects;
  // Handles only count upwards, so a deleted object's old handle finds nothing instead of a newer
  // object.
  HGDIOBJ Next = 0x01000000;
  HBITMAP DefaultBitmap = 0;

  TGdiTable();
  HGDIOBJ Add(std::unique_ptr<TGdiObject> Obj) {
    std::lock_guard<std::mutex> G(Lock);
    HGDIOBJ H = Next++;
    Objects.emplace(H, std::move(Obj));
    return H;
  }
  // Takes no lock because only the constructor calls it, before any other code can reach the
  // table.
  void AddStock(int Index, std::unique_ptr<TGdiObject> Obj) {
    Obj->Stock = true;
    Objects.emplace(cStockBase + Index, std::move(Obj));
  }
};

std::unique_ptr<TGdiObject> MakePen(UINT Style, int Width, COLORREF Color) {
  auto P = std::make_unique<TPenObject>();
  P->Log.lopnStyle = Style;
  P->Log.lopnWidth = {Width, 0};
  P->Log.lopnColor = Color;
  return P;
}

std::unique_ptr<TGdiObject> MakeBrush(UINT Style, COLORREF Color, NativeUInt Hatch = 0) {
  auto B = std::make_unique<TBrushObject>();
  B->Log = {Style, Color, Hatch};
  return B;
}

std::unique_ptr<TGdiObject> MakeFont(const char* Face, int Height, int Weight) {
  auto F = std::make_unique<TFontObject>();
  F->Log.lfHeight = Height;
  F->Log.lfWeight = Weight;
  // Copies at most 31 bytes; the last one stays zero from the field's initial value, so the name
  // is terminated.
  std::strncpy(F->Log.lfFaceName, Face, LF_FACESIZE - 1);
  return F;
}

TGdiTable::TGdiTable() {
  AddStock(WHITE_BRUSH, MakeBrush(BS_SOLID, 0xFFFFFF));
  AddStock(LTGRAY_BRUSH, MakeBrush(BS_SOLID, 0xC0C0C0));
  AddStock(GRAY_BRUSH, MakeBrush(BS_SOLID, 0x808080));
  AddStock(DKGRAY_BRUSH, MakeBrush(BS_SOLID, 0x404040));
  AddStock(BLACK_BRUSH, MakeBrush(BS_SOLID, 0));
  AddStock(NULL_BRUSH, MakeBrush(BS_NULL, 0));
  AddStock(WHITE_PEN, MakePen(PS_SOLID, 0, 0xFFFFFF));
  AddStock(BLACK_PEN, MakePen(PS_SOLID, 0, 0));
  AddStock(NULL_PEN, MakePen(PS_NULL, 0, 0));
  AddStock(OEM_FIXED_FONT, MakeFont("Terminal", 12, FW_NORMAL));
  AddStock(ANSI_FIXED_FONT, MakeFont("Courier", 13, FW_NORMAL));
  AddStock(ANSI_VAR_FONT, MakeFont("MS Sans Serif", 13, FW_NORMAL));
  AddStock(SYSTEM_FONT, MakeFont("System", 16, FW_BOLD));
  AddStock(DEVICE_DEFAULT_FONT, MakeFont("System", 16, FW_BOLD));
  AddStock(SYSTEM_FIXED_FONT, MakeFont("Fixedsys", 15, FW_NORMAL));
  AddStock(DEFAULT_GUI_FONT, MakeFont("MS Shell Dlg", -11, FW_NORMAL));
  AddStock(DC_BRUSH, MakeBrush(BS_SOLID, 0xFFFFFF));
  AddStock(DC_PEN, MakePen(PS_SOLID, 0, 0));
  // The default bitmap is one black monochrome pixel. As a stock object it survives DeleteObject.
  auto Bm = std::make_unique<TBitmapObject>();
  Bm->Mono = true;
  Bm->BitCount = 1;
  Bm->Surface->Resize(1, 1, 0xFF000000);
  DefaultBitmap = cStockBase + cStockCount;
  AddStock(cStockCount, std::move(Bm));
}

// The table is built on first use, and the language lets only one thread build it while others
// wait.
TGdiTable& Table() {
  static TGdiTable T;
  return T;
}

}  // namespace

// Rounds a row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, so 8 units or 32
// bytes, 2 of them padding. The 64-bit type keeps large widths from overflowing before callers
// check them.
Int64 DibStride(Int64 Width, int BitCount) { return ((Width * BitCount + 31) / 32) * 4; }

HGDIOBJ AddGdiObject(std::unique_ptr<TGdiObject> Obj) { return Table().Add(std::move(Obj)); }

// The lock covers only the lookup. The table still owns the object, so the pointer is good only
// until the handle is deleted.
TGdiObject* FindGdiObject(HGDIOBJ H) {
  TGdiTable& T = Table();
  std::lock_guard<std::mutex> G(T.Lock);
  auto It = T.Objects.find(H);
  return It == T.Objects.end() ? nullptr : It->second.get();
}

// Checks the type before the cast, so a pen or bitmap handle passed as a DC gives null.
TDCObject* FindDC(HDC DC) {
  TGdiObject* O = FindGdiObject(DC);
  return O && (O->Type == OBJ_DC || O->Type == OBJ_MEMDC) ? static_cast<TDCObject*>(O) : nullptr;
}

HGDIOBJ GetStockObject(int Index) {
  Table();
  // The lookup turns away indices in range that have no object, such as 15, DEFAULT_PALETTE.
  return Index >= 0 && Index < cStockCount && FindGdiObject(cStockBase + Index) ? cStockBase + Index : 0;
}

DWORD GetObjectType(HGDIOBJ Obj) {
  TGdiObject* O = FindGdiObject(Obj);
  return O ? O->Type : 0;
}

// ---- Pens, brushes, fonts

HPEN CreatePenIndirect(const LOGPEN& Pen) {
  auto P = std::make_unique<TPenObject>();
  P->Log = Pen;
  return AddGdiObject(std::move(P));
}

HPEN CreatePen(int Style, int Width, COLORREF Color) { return CreatePenIndirect({UINT(Style), {Width, 0}, Color}); }

HBRUSH CreateBrushIndirect(const LOGBRUSH& Brush) {
  // For a pattern, lbHatch holds a bitmap handle, so this case goes to the function that copies
  // the pixels.
  if (Brush.lbStyle == BS_PATTERN) return CreatePatternBrush(HBITMAP(Brush.lbHatch));
  if (Brush.lbStyle != BS_SOLID && Brush.lbStyle != BS_NULL && Brush.lbStyle != BS_HATCHED) return 0;
  return AddGdiObject(MakeBrush(Brush.lbStyle, Brush.lbColor, Brush.lbHatch));
}

HBRUSH CreateSolidBrush(COLORREF Color) { return CreateBrushIndirect({BS_SOLID, Color, 0}); }

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS) return 0;
  return CreateBrushIndirect({BS_HATCHED, Color, NativeUInt(Hatch)});
}

HBRUSH CreatePatternBrush(HBITMAP Pattern) {
  TBitmapObject* Bm = FindBitmap(Pattern);
  if (!Bm || Bm->Surface->Width == 0) return 0;
  // The program may have written to the bitmap's own bits since the last load, so the surface is
  // refreshed before it is copied.
  if (Bm->Indirect()) Bm->LoadSurface();
  auto B = std::make_unique<TBrushObject>();
  B->Log = {BS_PATTERN, 0, Pattern};
  B->PatternWidth = Bm->Surface->Width;
  B->PatternHeight = Bm->Surface->Height;
  // An empty Storage means the pixels live in memory reached only through Bits, so they are copied
  // from there by count.
  B->Pattern =
      Bm->Surface->Storage.empty()
          ? std::vector<DWORD>(Bm->Surface->Bits, Bm->Surface->Bits + size_t(B->PatternWidth) * B->PatternHeight)
          : Bm->Surface->Storage;
  B->PatternMono = Bm->Mono || (Bm->IsDIB && Bm->BitCount == 1);
  return AddGdiObject(std::move(B));
}

HFONT CreateFontIndirect(const LOGFONT& Font) {
  auto F = std::make_unique<TFontObject>();
  F->Log = Font;
  F->Log.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddGdiObject(std::move(F));
}

// ---- Bitmaps

Integer TBitmapObject::Stride() const {
  // Monochrome device bitmaps pad rows to 2 bytes: 17 pixels need (17 + 15) / 16 = 2 words, so 4
  // bytes. Other device bitmaps use 4 bytes a pixel and need no padding.
  if (!IsDIB) return Mono ? ((Surface->Width + 15) / 16) * 2 : Surface->Width * 4;
  return Integer(DibStride(Surface->Width, BitCount));  // a DIB's rows fit (CreateDIBSection)
}

namespace {

DWORD PaletteColor(const std::vector<RGBQUAD>& Pal, size_t I) {
  // A table shortened by biClrUsed can be smaller than the pixel values allow; indices past its
  // end become opaque black.
  if (I >= Pal.size()) return 0xFF000000;
  const RGBQUAD& Q = Pal[I];
  return 0xFF000000u | (DWORD(Q.rgbRed) << 16) | (DWORD(Q.rgbGreen) << 8) | Q.rgbBlue;
}

// Picks the entry with the smallest sum of squared channel differences. Among equals the first
// wins, and an empty table gives 0. The largest possible sum, 195075, is far below the starting
// value of BestD.
Byte NearestIndex(const std::vector<RGBQUAD>& Pal, DWORD Pixel) {
  int R = (Pixel >> 16) & 0xFF, G = (Pixel >> 8) & 0xFF, B = Pixel & 0xFF;
  int Best = 0, BestD = 1 << 30;
  for (size_t I = 0; I < Pal.size(); ++I) {
    int DR = Pal[I].rgbRed - R, DG = Pal[I].rgbGreen - G, DB = Pal[I].rgbBlue - B;
    int D = DR * DR + DG * DG + DB * DB;
    if (D < BestD) {
      BestD = D;
      Best = int(I);
      if (D == 0) break;
    }
  }
  return Byte(Best);
}

// Counts the zero bits below the mask, 8 for 0xFF00. The test on Mask itself ends the loop for an
// empty mask.
int ShiftOf(DWORD Mask) {
  int S = 0;
  while (Mask && !(Mask & 1)) {
    Mask >>= 1;
    ++S;
  }
  return S;
}
int BitsOf(DWORD Mask) {
  int N = 0;
  while (Mask) {
    N += Mask & 1;
    Mask >>= 1;
  }
  return N;
}
// Takes a channel out and scales it to 0 to 255 with rounding: 16 in five bits gives (16 * 255 +
// 15) / 31 = 132, and 31 gives 255. Masks of eight bits or more keep the top eight; an empty mask
// gives 0.
Byte Expand(DWORD V, DWORD Mask) {
  int Bits = BitsOf(Mask);
  if (Bits == 0) return 0;
  V = (V & Mask) >> ShiftOf(Mask);
  return Bits >= 8 ? Byte(V >> (Bits - 8)) : Byte((V * 255 + ((1u << Bits) - 1) / 2) / ((1u << Bits) - 1));
}

}  // namespace

/// Converts rows of DIB bits of any supported depth to surface pixels.
void DibRowsToPixels(const BITMAPINFOHEADER& H, const std::vector<RGBQUAD>& Pal, const DWORD* Masks, const Byte* Bits,
                     TPixelSurface& S, int FirstLine, int Lines) {
  Integer W = S.Width;
  // The stride comes from the surface's width, so callers make sure biWidth equals it. Widening
  // before abs keeps the lowest 32-bit height from overflowing.
  Int64 Rows = std::abs(Int64(H.biHeight)), Stride = DibStride(W, H.biBitCount);
  bool TopDown = H.biHeight < 0;
  // The 16-bit default is five bits per channel. BI_BITFIELDS masks replace it, and 32-bit pixels
  // use whole bytes.
  DWORD RM = 0x7C00, GM = 0x3E0, BM = 0x1F;
  if (H.biCompression == BI_BITFIELDS && Masks) {
    RM = Masks[0];
    GM = Masks[1];
    BM = Masks[2];
  } else if (H.biBitCount == 32) {
    RM = 0xFF0000;
    GM = 0xFF00;
    BM = 0xFF;
  }
  for (int L = 0; L < Lines; ++L) {
    int Line = FirstLine + L;  // counted from the bottom, as DIB scan lines are
    if (Line < 0 || Line >= Rows) continue;
    int Y = TopDown ? Line : Rows - 1 - Line;
    // SetDIBits allows a height other than the bitmap's, so rows that fall below the surface are
    // skipped.
    if (Y >= S.Height) continue;
    // Bits begins with FirstLine's row, so the offset counts from L, not from Line.
    const Byte* Src = Bits + size_t(L) * size_t(Stride);
    DWORD* Dst = S.Row(Y);
    switch (H.biBitCount) {
      case 1:
        // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, shifted right
        // by 5.
        for (Integer X = 0; X < W; ++X) Dst[X] = PaletteColor(Pal, (Src[X >> 3] >> (7 - (X & 7))) & 1);
        break;
      case 4:
        for (Integer X = 0; X < W; ++X) Dst[X] = PaletteColor(Pal, (Src[X >> 1] >> ((X & 1) ? 0 : 4)) & 0xF);
        break;
      case 8:
        for (Integer X = 0; X < W; ++X) Dst[X] = PaletteColor(Pal, Src[X]);
        break;
      case 16:
        for (Integer X = 0; X < W; ++X) {
          DWORD V = Src[2 * X] | (Src[2 * X + 1] << 8);
          Dst[X] = 0xFF000000u | (Expand(V, RM) << 16) | (Expand(V, GM) << 8) | Expand(V, BM);
        }
        break;
      case 24:
        for (Integer X = 0; X < W; ++X)
          Dst[X] = 0xFF000000u | (Src[3 * X + 2] << 16) | (Src[3 * X + 1] << 8) | Src[3 * X];
        break;
      case 32:
        // With the usual masks the layout already matches the surface and rows are copied whole,
        // fourth byte included. Other masks are taken apart pixel by pixel and get alpha 255.
        if (H.biCompression == BI_BITFIELDS && Masks && !(RM == 0xFF0000 && GM == 0xFF00 && BM == 0xFF)) {
          for (Integer X = 0; X < W; ++X) {
            DWORD V;
            std::memcpy(&V, Src + 4 * X, 4);
            Dst[X] = 0xFF000000u | (Expand(V, RM) << 16) | (Expand(V, GM) << 8) | Expand(V, BM);
          }
        } else {
          std::memcpy(Dst, Src, size_t(W) * 4);
        }
        break;
    }
  }
}

/// Converts surface pixels to rows of DIB bits (1, 4, 8, 16, 24 or 32 bits per pixel).
void PixelsToDibRows(const TPixelSurface& S, const BITMAPINFOHEADER& H, const std::vector<RGBQUAD>& Pal, Byte* Bits,
                     int FirstLine, int Lines) {
  Integer W = S.Width;
  Int64 Rows = std::abs(Int64(H.biHeight)), Stride = DibStride(W, H.biBitCount);
  bool TopDown = H.biHeight < 0;
  // NearestIndex searches the whole table, so each colour is looked up once per call and
  // remembered. Alpha is forced to 255 first so that it does not split equal colours into several
  // entries.
  std::unordered_map<DWORD, Byte> Cache;
  auto Index = [&](DWORD P) {
    P |= 0xFF000000u;
    auto It = Cache.find(P);
    if (It != Cache.end()) return It->second;
    Byte I = NearestIndex(Pal, P);
    Cache.emplace(P, I);
    return I;
  };
  for (int L = 0; L < Lines; ++L) {
    int Line = FirstLine + L;
    if (Line < 0 || Line >= Rows) continue;
    int Y = TopDown ? Line : Rows - 1 - Line;
    if (Y >= S.Height) continue;
    Byte* Dst = Bits + size_t(L) * size_t(Stride);
    const DWORD* Src = S.Row(Y);
    switch (H.biBitCount) {
      case 1:
        // Pixels are merged in with OR, so the row must start at zero; this also clears the
        // padding.
        std::memset(Dst, 0, size_t(Stride));
        for (Integer X = 0; X < W; ++X)
          if (Index(Src[X]) & 1) Dst[X >> 3] |= Byte(0x80 >> (X & 7));
        break;
      case 4:
        std::memset(Dst, 0, size_t(Stride));
        // The even pixel goes into the high half of the byte: pixels 2 and 3 share byte 1, with 2
        // on top.
        for (Integer X = 0; X < W; ++X) Dst[X >> 1] |= Byte((Index(Src[X]) & 0xF) << ((X & 1) ? 0 : 4));
        break;
      case 8:
        for (Integer X = 0; X < W; ++X) Dst[X] = Index(Src[X]);
        break;
      case 16:
        for (Integer X = 0; X < W; ++X) {
          DWORD P = Src[X];
          // Keeps the top five bits of each channel, matching the default masks used for reading:
          // 0xFF8040 becomes 31, 16 and 8, packed as 0x7E08.
          Word V = Word((((P >> 19) & 0x1F) << 10) | (((P >> 11) & 0x1F) << 5) | ((P >> 3) & 0x1F));
          Dst[2 * X] = Byte(V);
          Dst[2 * X + 1] = Byte(V >> 8);
        }
        break;
      case 24:
        for (Integer X = 0; X < W; ++X) {
          Dst[3 * X] = Byte(Src[X]);
          Dst[3 * X + 1] = Byte(Src[X] >> 8);
          Dst[3 * X + 2] = Byte(Src[X] >> 16);
        }
        break;
      case 32: std::memcpy(Dst, Src, size_t(W) * 4); break;
    }
  }
}

// An indirect bitmap exists twice: Native holds the rows in the program's own depth, Surface the
// 32-bit pixels. This copies Native to Surface and must run before the surface is read, since the
// program can write to Native directly.
void TBitmapObject::LoadSurface() {
  if (!Indirect()) return;
  BITMAPINFOHEADER H;
  H.biWidth = Surface->Width;
  H.biHeight = TopDown ? -Surface->Height : Surface->Height;
  H.biBitCount = BitCount;
  DibRowsToPixels(H, Palette, nullptr, Native.data(), *Surface, 0, Surface->Height);
}

// The way back from LoadSurface, needed after the surface changes. It rewrites all of Native, and
// colours the depth cannot hold are reduced to the nearest entry or to fewer bits.
void TBitmapObject::StoreSurface() {
  if (!Indirect()) return;
  BITMAPINFOHEADER H;
  H.biWidth = Surface->Width;
  H.biHeight = TopDown ? -Surface->Height : Surface->Height;
  H.biBitCount = BitCount;
  PixelsToDibRows(*Surface, H, Palette, Native.data(), 0, Surface->Height);
}

namespace {

std::vector<RGBQUAD> ReadPalette(const BITMAPINFO* Info) {
  const auto& H = Info->bmiHeader;
  if (H.biBitCount > 8) return {};
  // A count larger than the depth allows is cut: 100 colours at 4 bits reads 16, which keeps the
  // read within the table.
  DWORD N = H.biClrUsed ? std::min<DWORD>(H.biClrUsed, 1u << H.biBitCount) : (1u << H.biBitCount);
  return std::vector<RGBQUAD>(Info->bmiColors, Info->bmiColors + N);
}

bool SupportedDepth(int Bits) { return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32; }

HBITMAP MakeSurfaceBitmap(Integer W, Integer H, bool Mono) {
  auto Bm = std::make_unique<TBitmapObject>();
  Bm->Mono = Mono;
  Bm->BitCount = Mono ? 1 : 32;
  Bm->Surface->Resize(W, H, Mono ? 0xFF000000u : 0xFF000000u);
  return AddGdiObject(std::move(Bm));
}

}  // namespace

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits) {
  // The limit of 2^28 pixels means at most 1 GiB of 32-bit surface. The product is formed in 64
  // bits so that it cannot wrap past the check.
  if (Width < 0 || Height < 0 || Planes != 1 || Int64(Width) * Height > (Int64(1) << 28)) return 0;
  bool Mono = BitCount == 1;
  HBITMAP H = MakeSurfaceBitmap(Width, Height, Mono);
  if (Bits) {
    TBitmapObject* Bm = FindBitmap(H);
    const Byte* Src = static_cast<const Byte*>(Bits);
    Integer Stride = Bm->Stride();
    for (Integer Y = 0; Y < Height; ++Y) {
      DWORD* Row = Bm->Surface->Row(Y);
      const Byte* S = Src + size_t(Y) * Stride;
      if (Mono) {
        for (Integer X = 0; X < Width; ++X) Row[X] = (S[X >> 3] >> (7 - (X & 7))) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
      } else if (BitCount == 32) {
        std::memcpy(Row, S, size_t(Width) * 4);
      }
    }
  }
  return H;
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height) {
  if (Width < 0 || Height < 0 || Int64(Width) * Height > (Int64(1) << 28)) return 0;
  TDCObject* D = FindDC(DC);
  return MakeSurfaceBitmap(Width, Height, D && D->IsMono());
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT, void** Bits, HANDLE, DWORD) {
  // Cleared first, so each failing return below leaves the caller with a null pointer.
  if (Bits) *Bits = nullptr;
  if (!Info) return 0;
  const auto& H = Info->bmiHeader;
  Int64 W = H.biWidth, Ht = std::abs(Int64(H.biHeight));
  if (W <= 0 || Ht == 0 || W * Ht > (Int64(1) << 28) || !SupportedDepth(H.biBitCount) ||
      (H.biCompression != BI_RGB && H.biCompression != BI_BITFIELDS))
    return 0;
  if (DibStride(W, H.biBitCount) * Ht > 0x7FFFFFFF) return 0;  // rows and size as 32-bit numbers
  auto Bm = std::make_unique<TBitmapObject>();
  Bm->IsDIB = true;
  Bm->BitCount = H.biBitCount;
  Bm->TopDown = H.biHeight < 0;
  Bm->Palette = ReadPalette(Info);
  Bm->Surface->Resize(Integer(W), Integer(Ht), 0);
  if (Bm->Indirect()) Bm->Native.assign(size_t(Bm->Stride()) * Ht, 0);
  // Zeroed rows mean colour 0 of the table, which need not be black, so the surface is loaded to
  // agree with them.
  if (Bm->Indirect()) Bm->LoadSurface();
  // Taken before the move. Only ownership passes to the table; the bitmap itself stays at its
  // address, so the pointer remains valid.
  void* P = Bm->Bits();
  HBITMAP Result = AddGdiObject(std::move(Bm));
  if (Bits) *Bits = P;
  return Result;
}

UINT GetDIBColorTable(HDC DC, UINT Start, UINT Count, RGBQUAD* Colors) {
  TDCObject* D = FindDC(DC);
  TBitmapObject* Bm = D ? D->SelectedBitmap() : nullptr;
  if (!Bm || Start >= Bm->Palette.size()) return 0;
  // Cuts the count at the table's end: with 16 colours, Start 10 and Count 20 give 6.
  Count = std::min<UINT>(Count, UINT(Bm->Palette.size()) - Start);
  std::copy_n(Bm->Palette.begin() + Start, Count, Colors);
  return Count;
}

// Changes only the table. An indirect bitmap's surface takes on the new colours at its next
// LoadSurface, which GetDIBits and CreatePatternBrush run first.
UINT SetDIBColorTable(HDC DC, UINT Start, UINT Count, const RGBQUAD* Colors) {
  TDCObject* D = FindDC(DC);
  TBitmapObject* Bm = D ? D->SelectedBitmap() : nullptr;
  if (!Bm || Start >= Bm->Palette.size()) return 0;
  Count = std::min<UINT>(Count, UINT(Bm->Palette.size()) - Start);
  std::copy_n(Colors, Count, Bm->Palette.begin() + Start);
  return Count;
}

int GetDIBits(HDC, HBITMAP Bitmap, UINT Start, UINT Lines, void* Bits, BITMAPINFO* Info, UINT) {
  TBitmapObject* Bm = FindBitmap(Bitmap);
  if (!Bm || !Info) return 0;
  auto& H = Info->bmiHeader;
  const TPixelSurface& S = *Bm->Surface;
  if (H.biBitCount == 0) {  // only the description
    H.biWidth = S.Width;
    H.biHeight = S.Height;
    H.biBitCount = Bm->IsDIB ? Bm->BitCount : Bm->Mono ? 1 : 32;
    H.biSizeImage = DWORD(DibStride(S.Width, H.biBitCount) * S.Height);
    return 1;
  }
  // Nothing is scaled: the header must describe the whole bitmap, even if only some lines are
  // wanted.
  if (!SupportedDepth(H.biBitCount) || H.biWidth != S.Width || std::abs(H.biHeight) != S.Height) return 0;
  if (Bm->Indirect()) Bm->LoadSurface();
  std::vector<RGBQUAD> Pal;
  if (H.biBitCount <= 8) {
    // The bitmap's own table is used if it fits the requested depth, and is filled up with zero
    // entries. A 256-colour table does not fit 4 bits, so such a request gets the grey ramp.
    if (!Bm->Palette.empty() && Bm->Palette.size() <= (1u << H.biBitCount)) {
      Pal = Bm->Palette;
      Pal.resize(1u << H.biBitCount);
    } else if (H.biBitCount == 1) Pal = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    else {
      for (UINT I = 0; I < (1u << H.biBitCount); ++I) {  // a grey ramp when no table fits
        // Spreads the greys evenly from 0 to 255: at 4 bits, entry 5 is 5 * 255 / 15 = 85.
        Byte V = Byte(I * 255 / ((1u << H.biBitCount) - 1));
        Pal.push_back({V, V, V, 0});
      }
    }
    // Writes the full table for the depth, so the caller's structure must have room for all of it.
    std::copy(Pal.begin(), Pal.end(), Info->bmiColors);
    H.biClrUsed = 0;
  }
  H.biCompression = BI_RGB;
  // Limits the lines to those that remain: height 10 and Start 8 leave 2, and a Start past the end
  // leaves 0.
  Lines = std::min<UINT>(Lines, UINT(std::max(0, S.Height - int(Start))));
  if (Bits) PixelsToDibRows(S, H, Pal, static_cast<Byte*>(Bits), int(Start), int(Lines));
  return int(Lines);
}

int SetDIBits(HDC, HBITMAP Bitmap, UINT Start, UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT) {
  TBitmapObject* Bm = FindBitmap(Bitmap);
  if (!Bm || !Info || !Bits) return 0;
  const auto& H = Info->bmiHeader;
  if (!SupportedDepth(H.biBitCount) || H.biWidth != Bm->Surface->Width) return 0;
  // StoreSurface below rewrites every row, so rows this call does not touch must first be brought
  // up to date or the program's own changes to them would be lost.
  if (Bm->Indirect()) Bm->LoadSurface();
  // The masks lie where the colour table would be; DibRowsToPixels uses them only with
  // BI_BITFIELDS.
  const DWORD* Masks = reinterpret_cast<const DWORD*>(Info->bmiColors);
  DibRowsToPixels(H, ReadPalette(Info), Masks, static_cast<const Byte*>(Bits), *Bm->Surface, int(Start), int(Lines));
  // A monochrome surface holds only opaque black and white, so each pixel that is not pure white
  // turns black.
  if (Bm->Mono)
    for (DWORD& P : Bm->Surface->Storage) P = (P & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u;
  Bm->StoreSurface();
  return int(std::min<UINT>(Lines, UINT(std::abs(H.biHeight))));
}

int GetObject(HGDIOBJ Obj, int Size, void* Buffer) {
  TGdiObject* O = FindGdiObject(Obj);
  if (!O) return 0;
  // Copies no more than Size bytes, so a short buffer gets only the beginning of the structure.
  auto Give = [&](const auto& Value) {
    int N = int(sizeof(Value));
    if (!Buffer) return N;
    N = std::min(N, Size);
    std::memcpy(Buffer, &Value, size_t(std::max(N, 0)));
    return N;
  };
  switch (O->Type) {
    case OBJ_PEN: return Give(static_cast<TPenObject*>(O)->Log);
    case OBJ_BRUSH: return Give(static_cast<TBrushObject*>(O)->Log);
    case OBJ_FONT: return Give(static_cast<TFontObject*>(O)->Log);
    case OBJ_BITMAP: {
      auto* Bm = static_cast<TBitmapObject*>(O);
      DIBSECTION D;
      D.dsBm.bmWidth = Bm->Surface->Width;
      D.dsBm.bmHeight = Bm->Surface->Height;
      D.dsBm.bmWidthBytes = Bm->Stride();
      D.dsBm.bmBitsPixel = Bm->BitCount;
      D.dsBm.bmBits = Bm->IsDIB ? Bm->Bits() : nullptr;
      // The longer description needs both a DIB and a buffer large enough for it; otherwise the
      // plain BITMAP is given.
      if (Bm->IsDIB && Size >= int(sizeof(DIBSECTION))) {
        D.dsBmih.biWidth = D.dsBm.bmWidth;
        D.dsBmih.biHeight = Bm->TopDown ? -D.dsBm.bmHeight : D.dsBm.bmHeight;
        D.dsBmih.biBitCount = Bm->BitCount;
        D.dsBmih.biSizeImage = DWORD(Bm->Stride()) * DWORD(D.dsBm.bmHeight);
        D.dsBmih.biClrUsed = DWORD(Bm->Palette.size());
        return Give(D);
      }
      return Give(D.dsBm);
    }
    default: return 0;
  }
}

BOOL DeleteObject(HGDIOBJ Obj) {
  TGdiTable& T = Table();
  // Declared outside the locked block so that the object is destroyed after the lock is released,
  // and other threads do not wait while its memory is freed.
  std::unique_ptr<TGdiObject> Doomed;
  {
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Objects.find(Obj);
    if (It == T.Objects.end()) return 0;
    if (It->second->Stock) return 1;
    if (It->second->Type == OBJ_DC || It->second->Type == OBJ_MEMDC) return 0;
    if (It->second->Type == OBJ_BITMAP && static_cast<TBitmapObject*>(It->second.get())->SelectedIn)
      return 0;  // still selected: the DC would draw on freed pixels
    Doomed = std::move(It->second);
    T.Objects.erase(It);
  }
  return 1;
}

HBITMAP DefaultDCBitmap() { return Table().DefaultBitmap; }

// Removes a DC from the table, which DeleteObject refuses to do. Answers 0 if the handle is
// unknown or not a DC.
BOOL FreeDCObject(HDC DC) {
  TGdiTable& T = Table();
  std::unique_ptr<TGdiObject> Doomed;
  {
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Objects.find(DC);
    if (It == T.Objects.end() || (It->second->Type != OBJ_DC && It->second->Type != OBJ_MEMDC)) return 0;
    Doomed = std::move(It->second);
    T.Objects.erase(It);
  }
  auto* D = static_cast<TDCObject*>(Doomed.get());
  // Clears the bitmap's mark as selected; otherwise DeleteObject would go on refusing it after its
  // DC is gone.
  if (TBitmapObject* Bm = D->SelectedBitmap()) Bm->SelectedIn = 0;
  return 1;
}

BOOL GdiFlush() { return 1; }

}  // namespace qw
