// TGraphic and TBitmap: images on device-independent bitmaps, their canvas, files and streams.
#include <cstring>
#include <vector>

#include "base/Filer.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"
#include "platform/ImageFile.h"
#include "ui/StreamData.h"

namespace qw {

QW_CLASS_IMPL(TGraphic, "Graphics")
QW_CLASS_IMPL(TBitmap, "Graphics")
QW_CLASS_IMPL(EOutOfResources, "Graphics")
QW_CLASS_IMPL(EInvalidGraphic, "Graphics")
QW_CLASS_IMPL(EInvalidGraphicOperation, "Graphics")

// ---- TGraphic

void TGraphic::SetSize(Integer AWidth, Integer AHeight) {
  SetWidth(AWidth);
  SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed(this);
}

// Setting true goes through Changed and so fires OnChange; setting false clears the flag silently.
void TGraphic::SetModified(bool Value) {
  if (Value) Changed(this);
  else FModified = false;
}

void TGraphic::Changed(TObject*) {
  FModified = true;
  OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

void TGraphic::SaveToFile(const AnsiString& FileName) {
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

void TGraphic::ReadData(TStream* Stream) { LoadFromStream(Stream); }
void TGraphic::WriteData(TStream* Stream) { SaveToStream(Stream); }

// Graphics are equal when they have the same class and write the same data; two empty ones are
// equal without writing anything, and an empty one never equals a filled one.
bool TGraphic::Equals(TGraphic* Graphic) {
  if (!Graphic || Graphic->ClassType() != ClassType()) return false;
  if (Empty() || Graphic->Empty()) return Empty() && Graphic->Empty();
  return streamdata::WriteSameData(this, Graphic, &TGraphic::WriteData);
}

void TGraphic::DefineProperties(TFiler* Filer) {
  auto* Ancestor = dynamic_cast<TGraphic*>(Filer->Ancestor());
  // With an ancestor, the data counts as present only if it differs from the ancestor's; without
  // one, only if there is an image.
  bool HasData = Ancestor ? !Equals(Ancestor) : !Empty();
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); }, HasData);
}

// ---- The bitmap's canvas

/// A canvas over a memory DC with the bitmap selected, made on first use.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Puts the DC's first bitmap back before deleting the DC, which leaves the image free to be
  // deleted or selected elsewhere. A later use of the canvas makes a new DC.
  void FreeContext() {
    HDC DC = HandleAllocated() ? Handle() : 0;
    if (!DC) return;
    SetHandle(0);
    SelectObject(DC, FOldBitmap);
    DeleteDC(DC);
    FOldBitmap = 0;
  }

protected:
  void CreateHandle() override {
    HDC DC = CreateCompatibleDC(0);
    HBITMAP Bm = FBitmap->Handle();
    FOldBitmap = Bm ? SelectObject(DC, Bm) : 0;
    SetHandle(DC);
  }

private:
  TBitmap* FBitmap;
  HGDIOBJ FOldBitmap = 0;
};

// ---- TBitmap

namespace {

// The 15 and 16 bit formats both take 16 bits, and FormatOfBitCount turns 16 back into pf15bit, so
// pf16bit does not survive a trip through a bit count. Formats not listed count as 32 bits.
Word BitCountOf(TPixelFormat F) {
  switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

TPixelFormat FormatOfBitCount(Word Bits) {
  switch (Bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf15bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

/// The colour table of a new bitmap: black and white, the sixteen standard colours, or those,
/// a 6x6x6 cube and a grey ramp.
void FillPalette(BITMAPINFO& BI, Word Bits) {
  static constexpr COLORREF cStandard[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                             0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                             0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  // A COLORREF holds red in its low byte while a table entry starts with blue, so 0x000080, dark
  // red, becomes {0, 0, 0x80, 0}.
  auto Set = [&](int I, COLORREF C) { BI.bmiColors[I] = {GetBValue(C), GetGValue(C), GetRValue(C), 0}; };
  if (Bits == 1) {
    Set(0, 0);
    Set(1, 0xFFFFFF);
    return;
  }
  int N = 0;
  for (COLORREF C : cStandard) Set(N++, C);
  if (Bits != 8) return;
  // The cube steps each channel by 51, from 0 to 255, and fills entries 16 to 231 (16 + 216 =
  // 232).
  for (int R = 0; R < 6; ++R)
    for (int G = 0; G < 6; ++G)
      for (int B = 0; B < 6; ++B) Set(N++, RGB(Byte(R * 51), Byte(G * 51), Byte(B * 51)));
  while (N < 256) {
    // The last 24 entries run from black to white: entry 232 gives 0, entry 243 gives 11 * 255 /
    // 23 = 121 and entry 255 gives 255.
    Byte V = Byte((N - 232) * 255 / 23);
    Set(N++, RGB(V, V, V));
  }
}

/// A memory DC with a bitmap selected for the scope.
class TMemDC {
public:
  explicit TMemDC(HBITMAP Bm) : FDC(CreateCompatibleDC(0)), FOld(SelectObject(FDC, Bm)) {}
  ~TMemDC() {
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  TMemDC(const TMemDC&) = delete;
  TMemDC& operator=(const TMemDC&) = delete;
  operator HDC() const { return FDC; }

private:
  // FDC must stay declared before FOld: members are initialised in this order, and FOld's
  // initialiser selects into FDC.
  HDC FDC;
  HGDIOBJ FOld;
};

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first, since its destructor deselects the image that FreeImage then deletes.
  FCanvas.reset();
  FreeImage();
}

// Leaves the pixel format as it is and notifies nobody; callers that need OnChange call Changed
// themselves.
void TBitmap::FreeImage() {
  if (FCanvas) FCanvas->FreeContext();
  DropMask();
  if (FHandle) DeleteObject(FHandle);
  FHandle = 0;
  FWidth = FHeight = 0;
}

void TBitmap::DropMask() {
  if (FMaskHandle) DeleteObject(FMaskHandle);
  FMaskHandle = 0;
  FMaskValid = false;
}

// Builds a white image of the new size and format, copies the part of CopyFrom that fits, and only
// then replaces the old image. FWidth and FHeight must still hold CopyFrom's size on entry: going
// from 10x10 to 20x5 copies 10x5 pixels. If creation fails, the old image and its size stay.
void TBitmap::NewImage(Integer AWidth, Integer AHeight, TPixelFormat Format, HBITMAP CopyFrom) {
  // A bitmap is selected in one DC at a time: the canvas lets go of it first.
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP New = 0;
  if (AWidth > 0 && AHeight > 0) {
    BITMAPINFO BI;
    BI.bmiHeader.biWidth = AWidth;
    // A negative height makes the rows run top-down in memory, which ScanLine's address arithmetic
    // relies on.
    BI.bmiHeader.biHeight = -AHeight;
    BI.bmiHeader.biBitCount = BitCountOf(Format);
    if (BI.bmiHeader.biBitCount <= 8) {
      FillPalette(BI, BI.bmiHeader.biBitCount);
      BI.bmiHeader.biClrUsed = 1u << BI.bmiHeader.biBitCount;
    }
    void* Bits = nullptr;
    New = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
    if (!New) throw EOutOfResources("Out of system resources");
    TMemDC Dest(New);
    PatBlt(Dest, 0, 0, AWidth, AHeight, WHITENESS);
    if (CopyFrom) {
      TMemDC Src(CopyFrom);
      BitBlt(Dest, 0, 0, std::min(AWidth, FWidth), std::min(AHeight, FHeight), Src, 0, 0, SRCCOPY);
    }
  }
  DropMask();
  // The old image is deleted only now because SetSize and SetPixelFormat pass it as CopyFrom.
  if (FHandle) DeleteObject(FHandle);
  FHandle = New;
  // A size with a zero side makes no image but is kept: setting the width and then the height
  // makes a bitmap of both.
  FWidth = AWidth;
  FHeight = AHeight;
  FPixelFormat = Format;
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  if (AWidth < 0 || AHeight < 0) throw EInvalidGraphicOperation("Invalid image size");
  if (AWidth == FWidth && AHeight == FHeight) return;
  NewImage(AWidth, AHeight, FPixelFormat, FHandle);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  // An existing image is converted by copying it into the new format; without one, the format is
  // just kept for the next image.
  if (FHandle) NewImage(FWidth, FHeight, Value, FHandle);
  else FPixelFormat = Value;
  Changed(this);
}

HBITMAP TBitmap::Handle() { return FHandle; }

// Takes ownership of a bitmap it can read: a top-down DIB section is adopted as it is, any other
// is copied and then deleted. The previous image goes first in either case.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  FreeImage();
  DIBSECTION DS;
  // GetObject returns the size of a full DIBSECTION for a DIB section and just that of a BITMAP
  // for a device bitmap, so the length tells which fields of DS are filled.
  int Got = Value ? GetObject(Value, sizeof DS, &DS) : 0;
  if (Got) {
    BITMAP& B = DS.dsBm;
    FWidth = B.bmWidth;
    FHeight = B.bmHeight < 0 ? -B.bmHeight : B.bmHeight;
    bool TopDownDib = Got >= int(sizeof DS) && DS.dsBmih.biHeight < 0;
    if (!TopDownDib) {
      // Everything the bitmap does assumes a top-down DIB section: convert what was given.
      Word Bits = Got >= int(sizeof DS) ? DS.dsBmih.biBitCount : B.bmBitsPixel;
      // FreeImage has cleared FHandle, so NewImage has no old image to delete, and the size set
      // above makes it copy the whole of Value.
      NewImage(FWidth, FHeight, FormatOfBitCount(Bits), Value);
      DeleteObject(Value);
    } else {
      FHandle = Value;
      FPixelFormat = FormatOfBitCount(DS.dsBmih.biBitCount);
    }
  }
  Changed(this);
}

// Hands the image to the caller, who must delete it. The canvas lets go first so that the caller
// can select the image into another DC, and the bitmap is left empty without a change notice.
HBITMAP TBitmap::ReleaseHandle() {
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP H = FHandle;
  FHandle = 0;
  FWidth = FHeight = 0;
  DropMask();
  return H;
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas counts as a change of the bitmap, so the canvas's notice is passed on
    // to Changed.
    FCanvas->OnChange = TNotifyEvent([this](TObject*) { Changed(this); });
  }
  return FCanvas.get();
}

// The pointer is good only while this image lives: SetSize, SetPixelFormat and the like replace
// the memory behind it.
void* TBitmap::ScanLine(Integer Row) {
  if (!FHandle || Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  // Drawing calls may still be queued; they must reach the memory before the caller reads or
  // writes it directly.
  GdiFlush();
  DIBSECTION DS;
  GetObject(FHandle, sizeof DS, &DS);
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4
  // gives 32 bytes.
  Int64 Stride = ((Int64(FWidth) * DS.dsBmih.biBitCount + 31) / 32) * 4;
  // The caller may write through the pointer unseen, so the mask is built again when next asked
  // for.
  FMaskValid = false;
  return static_cast<Byte*>(DS.dsBm.bmBits) + size_t(Row) * size_t(Stride);
}

// A set colour wins; otherwise a monochrome bitmap uses white, an empty one black, and the rest
// the colour of the bottom left pixel.
TColor TBitmap::TransparentColor() {
  if (FTransparentColor != clDefault) return ColorToRGB(FTransparentColor);
  if (Monochrome()) return clWhite;
  if (Empty()) return clBlack;
  return Canvas()->Pixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  // The mode follows from the colour, so the two cannot disagree: clDefault means automatic,
  // anything else fixed.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  FMaskValid = false;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Going to fixed freezes the colour that automatic mode finds now; later changes to the bottom
  // left pixel no longer matter.
  if (Value == tmAuto) SetTransparentColor(clDefault);
  else SetTransparentColor(TransparentColor());
}

void TBitmap::Mask(TColor TransparentColor) {
  DropMask();
  if (!FHandle) return;
  FMaskHandle = CreateBitmap(FWidth, FHeight, 1, 1, nullptr);
  TMemDC Dest(FMaskHandle);
  // The source is the canvas's own DC because the image may already be selected there, and it
  // cannot be in a second one.
  HDC Src = Canvas()->Handle();
  // A copy from colour to monochrome turns pixels of the source's background colour white and the
  // others black, so the transparent areas come out white in the mask. The old background colour
  // is restored for the canvas.
  COLORREF OldBk = SetBkColor(Src, COLORREF(ColorToRGB(TransparentColor)));
  BitBlt(Dest, 0, 0, FWidth, FHeight, Src, 0, 0, SRCCOPY);
  SetBkColor(Src, OldBk);
  FMaskValid = true;
}

// Builds the mask when first needed or out of date. The handle stays the bitmap's, and a later
// rebuild deletes it.
HBITMAP TBitmap::MaskHandle() {
  if (!FMaskValid && FHandle) Mask(TransparentColor());
  return FMaskHandle;
}

// The bitmap takes over the given mask and deletes it in DropMask. Zero makes MaskHandle build one
// from the image again.
void TBitmap::SetMaskHandle(HBITMAP Value) {
  DropMask();
  FMaskHandle = Value;
  FMaskValid = Value != 0;
}

void TBitmap::Assign(TPersistent* Source) {
  // Without this test, FreeImage would destroy the source before it is copied.
  if (Source == this) return;
  if (!Source) {
    FreeImage();
    Changed(this);
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    FreeImage();
    FPixelFormat = B->FPixelFormat;
    // The pixels are copied, not shared, so either bitmap can change afterwards. A source without
    // an image still passes on its size, which may have one side set.
    if (B->FHandle) {
      FWidth = FHeight = 0;
      NewImage(B->FWidth, B->FHeight, B->FPixelFormat, 0);
      TMemDC Dest(FHandle);
      BitBlt(Dest, 0, 0, FWidth, FHeight, B->Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
      FWidth = B->FWidth;
      FHeight = B->FHeight;
    }
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    FTransparentMode = B->FTransparentMode;
    Changed(this);
    return;
  }
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    // Any other graphic is drawn on a white bitmap of its size.
    FreeImage();
    NewImage(G->Width(), G->Height(), pf32bit, 0);
    if (FHandle) Canvas()->Draw(0, 0, G);
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

// An empty bitmap draws nothing. The image is stretched to fill R, and the canvas's CopyMode
// counts only when the bitmap is not transparent.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (!FHandle) return;
  HDC Src = Canvas()->Handle();
  HDC Dest = ACanvas->Handle();
  if (Transparent()) {
    TransparentBlt(Dest, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight,
                   UINT(ColorToRGB(TransparentColor())));
  } else {
    StretchBlt(Dest, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight, DWORD(ACanvas->CopyMode()));
  }
}

namespace {

/// The bytes of a BMP file from bitmap resource data, which may lack the file header.
std::vector<Byte> AsBitmapFile(std::span<const Byte> Data) {
  std::vector<Byte> File;
  bool HasHeader = Data.size() >= 2 && Data[0] == 'B' && Data[1] == 'M';
  bool Png = Data.size() >= 4 && Data[0] == 0x89 && Data[1] == 'P';
  // Data that already has a file signature, or is too short for a 40 byte info header, is passed
  // on unchanged.
  if (HasHeader || Png || Data.size() < 40) return {Data.begin(), Data.end()};
  auto Le32 = [&](size_t At) {
    return DWORD(Data[At]) | DWORD(Data[At + 1]) << 8 | DWORD(Data[At + 2]) << 16 | DWORD(Data[At + 3]) << 24;
  };
  DWORD HeaderSize = Le32(0);
  Word Bits = Word(Data[14] | (Data[15] << 8));
  DWORD Used = Le32(32);
  // A colour count of zero means the full table for the depth, 256 entries for 8 bits.
  DWORD Colors = Bits <= 8 ? (Used ? Used : 1u << Bits) : 0;
  // With a 40 byte header the three channel masks follow it as 12 extra bytes; longer headers
  // contain them.
  DWORD Masks = Le32(16) == BI_BITFIELDS && HeaderSize == 40 ? 12 : 0;
  // The pixels start after the 14 byte file header, info header, masks and table: an 8 bit image
  // with a full table gives 14 + 40 + 0 + 1024 = 1078.
  DWORD Off = 14 + HeaderSize + Masks + Colors * 4;
  DWORD Size = DWORD(14 + Data.size());
  File = {'B', 'M'};
  for (DWORD V : {Size, 0u, Off})
    for (int I = 0; I < 4; ++I) File.push_back(Byte(V >> (8 * I)));
  File.insert(File.end(), Data.begin(), Data.end());
  return File;
}

}  // namespace

// Reads everything from the current position to the end of the stream, so the image must come last
// in it. SetHandle is called only after decoding succeeds, so invalid data leaves the present
// image alone.
void TBitmap::LoadFromStream(TStream* Stream) {
  Int64 Size = Stream->Size() - Stream->Position();
  std::vector<Byte> Bytes(size_t(std::max<Int64>(Size, 0)));
  if (!Bytes.empty()) Stream->ReadBuffer(Bytes.data(), Integer(Bytes.size()));
  HBITMAP Bm = LoadBitmapFromMemory(Bytes.data(), Bytes.size());
  if (!Bm) throw EInvalidGraphic("Bitmap image is not valid");
  SetHandle(Bm);
}

void TBitmap::LoadFromResourceName(NativeUInt, std::string_view ResName) {
  std::span<const Byte> Data = FindResourceData(ResName, "BITMAP");
  if (Data.empty()) throw EResNotFound(AnsiString("Resource ") + AnsiString(ResName) + " not found");
  std::vector<Byte> File = AsBitmapFile(Data);
  HBITMAP Bm = LoadBitmapFromMemory(File.data(), File.size());
  if (!Bm) throw EInvalidGraphic("Bitmap image is not valid");
  SetHandle(Bm);
}

void TBitmap::SaveToStream(TStream* Stream) {
  // An empty bitmap writes no bytes at all, which WriteData then records as a size of 0.
  if (!FHandle) return;
  std::vector<Byte> Bytes;
  if (!EncodeBitmapBMP(FHandle, Bytes, FPixelFormat == pf15bit || FPixelFormat == pf16bit ? 24 : 0))
    throw EInvalidGraphicOperation("Bitmap image cannot be written");
  Stream->WriteBuffer(Bytes.data(), Integer(Bytes.size()));
}

// Reads the form WriteData makes: a size, then that many bytes of image. A size of zero or less
// empties the bitmap.
void TBitmap::ReadData(TStream* Stream) {
  Integer Size = 0;
  Stream->ReadBuffer(&Size, sizeof Size);
  if (Size <= 0) {
    FreeImage();
    Changed(this);
    return;
  }
  // The size comes from the stream: more than the stream still holds is a damaged stream.
  if (Size > Stream->Size() - Stream->Position()) throw EReadError("Stream read error");
  std::vector<Byte> Bytes(static_cast<size_t>(Size));
  Stream->ReadBuffer(Bytes.data(), Size);
  // LoadFromStream reads to the end of its stream, so it gets a copy holding just this image;
  // given the original, it would swallow whatever follows.
  TMemoryStream Mem;
  Mem.WriteBuffer(Bytes.data(), Size);
  Mem.SetPosition(0);
  LoadFromStream(&Mem);
}

void TBitmap::WriteData(TStream* Stream) {
  // The size goes before the data but is known only after encoding, so the image is written to
  // memory first.
  TMemoryStream Mem;
  SaveToStream(&Mem);
  Integer Size = Integer(Mem.Size());
  Stream->WriteBuffer(&Size, sizeof Size);
  if (Size) Stream->WriteBuffer(Mem.Memory(), Size);
}

bool TBitmap::Equals(TGraphic* Graphic) { return TGraphic::Equals(Graphic); }

}  // namespace qw
