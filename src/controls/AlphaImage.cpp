/*
 * Loads, stores, edits and draws 32-bit images whose alpha sits in the top byte of each pixel.
 * Loading inflates a zlib stream, checks the header inside it and premultiplies the colours into a
 * DIB section; saving runs the same steps backwards. TAlphaImage holds a loaded or drawn section,
 * while TAlphaBitmap adds a canvas, change notices and conversion from TBitmap. GDI and direct
 * pixel code share the section's memory, so GdiFlush comes before direct access to drawn pixels.
 * The canvas's context must let go of a section before that section is deleted or its handle given
 * out.
 */
#include "controls/AlphaImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Exceptions.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/ZlibLibrary.h"
#include "controls/Graphics.h"
#include "controls/Startup.h"

namespace qw {

QW_CLASS_IMPL(TAlphaImage, "AlphaImage")
QW_CLASS_IMPL(TAlphaBitmapCanvas, "AlphaImage")
QW_CLASS_IMPL(TAlphaBitmap, "AlphaImage")

namespace {

constexpr Int64 cMaxInflated = Int64(1) << 28;  // 256 MB: an image of 8192 x 8192
constexpr DWORD cOpaqueBlack = 0xFF000000;

#pragma pack(push, 1)
// Copied to and from streams as raw bytes, so packing, field order and the size of 40 are part of
// the format. The initial values describe an uncompressed 32-bit image, leaving WriteAlphaStream
// only the dimensions and SizeImage to fill in.
struct TAlphaHeader {
  DWORD Size = 40;
  LongInt Width = 0, Height = 0;
  Word Planes = 1, BitCount = 32;
  DWORD Compression = 0, SizeImage = 0;
  LongInt XPels = 0, YPels = 0;
  DWORD ClrUsed = 0, ClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(TAlphaHeader) == 40);

[[noreturn]] void BadImage(const char* Why) { throw EReadError(AnsiString("Invalid alpha image: ") + Why); }

// Clearing S after the delete makes a second call do nothing. The section must not be selected
// into a device context at this point, because DeleteObject fails on a selected bitmap.
void FreeSection(TAlphaSection& S) {
  if (S.Handle) DeleteObject(S.Handle);
  S = {};
}

Byte A_(DWORD P) { return Byte(P >> 24); }

}  // namespace

namespace xp {

// The caller owns the returned section and must free it. A zero or negative dimension gives an
// empty section instead of an error. Pixels inside both sizes are copied from Source and the rest
// become opaque black: growing 2 x 2 to 3 x 2 copies four pixels and fills two.
TAlphaSection CreateAlphaDIB(Integer Width, Integer Height, const TAlphaSection* Source) {
  TAlphaSection S;
  if (Width <= 0 || Height <= 0) return S;
  S.Handle = NewDIBSection(Width, Height, 32, false, reinterpret_cast<void**>(&S.Bits));
  if (!S.Handle) throw EOutOfResources("Out of system resources");
  S.Width = Width;
  S.Height = Height;
  for (Integer Y = 0; Y < Height; ++Y)
    for (Integer X = 0; X < Width; ++X)
      S.Bits[Y * Width + X] = Source && Source->Bits && X < Source->Width && Y < Source->Height
                                  ? Source->Bits[Y * Source->Width + X]
                                  : cOpaqueBlack;
  return S;
}

// Reads the rest of the stream in one go, up to cMaxInflated, and returns the inflated bytes
// positioned at 0. The caller's Limit can only be lowered here: 10 input bytes allow at most 10 *
// 1032 + 64 = 10384 bytes out.
std::unique_ptr<TMemoryStream> InflateStream(TStream* Stream, Int64 Limit) {
  Int64 Available = Stream->Size() - Stream->Position();
  if (Available <= 0) BadImage("no compressed data");
  std::vector<Byte> In(size_t(std::min<Int64>(Available, cMaxInflated)));
  Stream->ReadBuffer(In.data(), Integer(In.size()));
  // Deflate packs at most 1032 bytes into one, so more output than that is never legitimate.
  Limit = std::min({Limit, Int64(In.size()) * 1032 + 64, cMaxInflated});
  auto Out = std::make_unique<TMemoryStream>();
  z_stream Z{};
  if (inflateInit(&Z) != Z_OK) BadImage("zlib");
  // Each BadImage call below throws, so the zlib state is released by scope exit and not at the
  // end of the loop.
  TScopeExit End([&] { inflateEnd(&Z); });
  Z.next_in = In.data();
  Z.avail_in = uInt(In.size());
  Byte Buffer[65536];
  int Rc = Z_OK;
  while (Rc != Z_STREAM_END) {
    Z.next_out = Buffer;
    Z.avail_out = sizeof Buffer;
    Rc = inflate(&Z, Z_NO_FLUSH);
    if (Rc != Z_OK && Rc != Z_STREAM_END) BadImage("damaged compressed data");
    Int64 Got = Int64(sizeof Buffer - Z.avail_out);
    // Tested before the write, so Out never grows past Limit, however far the data would expand.
    if (Out->Size() + Got > Limit) BadImage("data larger than it can be");
    Out->WriteBuffer(Buffer, Integer(Got));
    // The input is used up, nothing came out and the end marker was not seen, so the data is cut
    // short. Another inflate call could make no progress.
    if (Rc == Z_OK && Got == 0 && Z.avail_in == 0) BadImage("compressed data ends early");
  }
  // Whatever follows the compressed data stays for the stream's next reader.
  Stream->Seek(-Int64(Z.avail_in), soCurrent);
  Out->SetPosition(0);
  return Out;
}

void DeflateToStream(TStream* Stream, const void* Data, Int64 Size) {
  // Len goes in as the buffer's capacity, the worst case for this input size, and compress2
  // changes it to the length really produced. Only that many bytes are written.
  uLongf Len = compressBound(uLong(Size));
  std::vector<Byte> Out(Len);
  if (compress2(Out.data(), &Len, static_cast<const Byte*>(Data), uLong(Size), 9) != Z_OK)
    throw EWriteError("Stream write error");
  Stream->WriteBuffer(Out.data(), Integer(Len));
}

// Expects a 4-byte count, the header, then the pixels; the count covers header and pixels but not
// itself. Stored colours are straight and come back premultiplied, the form AlphaBlend-style
// drawing needs.
TAlphaSection ReadAlphaStream(TStream* Stream) {
  DWORD Size = 0;
  if (Stream->Read(&Size, 4) != 4) BadImage("no byte count");
  const Int64 Rest = Stream->Size() - Stream->Position();
  if (Size < sizeof(TAlphaHeader) || Int64(Size) > Rest) BadImage("byte count");
  TAlphaHeader H;
  Stream->ReadBuffer(&H, sizeof H);
  // A longer header than the 40 bytes known here is accepted, provided it fits the byte count.
  // With H.Size 124, the seek further down skips the other 84 bytes to reach the pixels.
  if (H.Size < sizeof H || H.Size > Size) BadImage("header size");
  if (H.Width < 0 || H.Height < 0 || H.BitCount != 32 || H.Compression != 0) BadImage("header");
  const Int64 PixelBytes = Int64(H.Width) * H.Height * 4;  // no 32-bit overflow
  if (Int64(H.Size) + PixelBytes > Int64(Size)) BadImage("pixels beyond the byte count");
  Stream->Seek(H.Size - sizeof H, soCurrent);
  TAlphaSection S = CreateAlphaDIB(H.Width, H.Height);
  // Zero width or height passes the header check and ends here as an empty image. Running out of
  // resources throws inside CreateAlphaDIB instead.
  if (!S.Handle) return S;
  // No owner has the section yet, so a failed read must free it here before the exception goes on.
  try {
    Stream->ReadBuffer(S.Bits, Integer(PixelBytes));
  } catch (...) {
    FreeSection(S);
    throw;
  }
  // Scales each colour by alpha, rounding down: alpha 128 and colour 200 give 200 * 128 / 255 =
  // 100. Alpha 0 turns the whole pixel into 0.
  for (Int64 I = 0; I < Int64(H.Width) * H.Height; ++I) {
    DWORD P = S.Bits[I], A = A_(P);
    auto Mul = [&](int Shift) { return (((P >> Shift) & 0xFF) * A / 255) << Shift; };
    S.Bits[I] = (A << 24) | Mul(16) | Mul(8) | Mul(0);
  }
  return S;
}

void WriteAlphaStream(TStream* Stream, const TAlphaSection& Section) {
  GdiFlush();
  const Int64 Pixels = Int64(Section.Width) * Section.Height;
  // Counted in DWORDs: one for the byte count, ten for the header, then one per pixel. A 2 x 2
  // image takes 15, and its byte count is 40 + 16 = 56.
  std::vector<DWORD> Data(size_t(1 + sizeof(TAlphaHeader) / 4 + Pixels));
  Data[0] = DWORD(sizeof(TAlphaHeader) + 4 * Pixels);
  TAlphaHeader H;
  H.Width = Section.Width;
  H.Height = Section.Height;
  H.SizeImage = DWORD(4 * Pixels);
  std::memcpy(&Data[1], &H, sizeof H);
  DWORD* Out = &Data[1 + sizeof H / 4];
  for (Int64 I = 0; I < Pixels; ++I) {
    DWORD P = Section.Bits[I], A = A_(P);
    // The smallest straight value that premultiplies back to the stored one.
    auto Straight = [&](int Shift) -> DWORD {
      DWORD C = (P >> Shift) & 0xFF;
      // Rounds up to undo the rounding down in ReadAlphaStream: stored 100 with alpha 128 gives
      // (25500 + 127) / 128 = 200, which premultiplies to 100 again. Alpha 0 has no colour to
      // recover and would divide by zero.
      return A ? std::min<DWORD>(255, (C * 255 + A - 1) / A) << Shift : 0;
    };
    Out[I] = (A << 24) | Straight(16) | Straight(8) | Straight(0);
  }
  DeflateToStream(Stream, Data.data(), Int64(Data.size()) * 4);
}

}  // namespace xp

// ---- TAlphaImage

TAlphaImage* TAlphaImage::CreateFromResource(std::string_view ResName) {
  auto Image = std::make_unique<TAlphaImage>();
  Image->LoadFromResourceName(ResName);
  return Image.release();
}

// Stacks the cells vertically in one section: with a cell height of 16, cell 2 covers y 32 to 48.
// GDI drawing does not maintain alpha, so the section is first filled with a marker colour.
// Afterwards, pixels still holding it become fully transparent and the others opaque. Draw must
// therefore never produce the marker colour where it wants something visible.
TAlphaImage* TAlphaImage::CreateStrip(Integer CellWidth, Integer CellHeight, Integer Cells,
                                      const std::function<void(HDC, const TRect&, Integer)>& Draw) {
  constexpr DWORD cUntouched = 0x00FF00FF;  // magenta: no drawing here makes this colour
  auto Image = std::make_unique<TAlphaImage>();
  Image->FImage = xp::CreateAlphaDIB(CellWidth, CellHeight * Cells);
  TAlphaSection& S = Image->FImage;
  const Int64 Pixels = Int64(S.Width) * S.Height;
  std::fill(S.Bits, S.Bits + Pixels, cUntouched);
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, S.Handle);
  for (Integer I = 0; I < Cells; ++I) Draw(DC, Bounds(0, I * CellHeight, CellWidth, CellHeight), I);
  // The section has to leave the context before DeleteDC, and GdiFlush must finish the batched
  // drawing before the loop reads the pixels.
  SelectObject(DC, Old);
  DeleteDC(DC);
  GdiFlush();
  for (Int64 I = 0; I < Pixels; ++I)
    S.Bits[I] = (S.Bits[I] & 0xFFFFFF) == (cUntouched & 0xFFFFFF) ? 0 : S.Bits[I] | 0xFF000000;
  return Image.release();
}

TAlphaImage::~TAlphaImage() { FreeHandle(); }

void TAlphaImage::FreeHandle() { FreeSection(FImage); }

void TAlphaImage::LoadFromStream(TStream* Stream) {
  auto Inflated = xp::InflateStream(Stream, cMaxInflated);
  // The new image is complete before the old one is freed, so a damaged stream throws and leaves
  // the current image in place.
  TAlphaSection S = xp::ReadAlphaStream(Inflated.get());
  FreeHandle();
  FImage = S;
}

void TAlphaImage::LoadFromResourceName(std::string_view ResName) {
  FResName = AnsiString(ResName);
  TResourceStream Stream(0, ResName, RT_RCDATA);
  LoadFromStream(&Stream);
}

void TAlphaImage::ReplaceColor(TColor OldColor, TColor NewColor) {
  GdiFlush();
  DWORD Old = DWORD(ColorToRGB(OldColor)), New = DWORD(ColorToRGB(NewColor));
  // Swaps red and blue, since a colour value is 0x00BBGGRR and a pixel is 0xAARRGGBB: red 0x0000FF
  // becomes 0xFF0000. The pixel's alpha byte is ignored in the comparison and kept in the result.
  auto Bgr = [](DWORD C) { return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); };
  for (Int64 I = 0; I < Int64(FImage.Width) * FImage.Height; ++I)
    if ((FImage.Bits[I] & 0xFFFFFF) == Bgr(Old)) FImage.Bits[I] = (FImage.Bits[I] & 0xFF000000) | Bgr(New);
}

// ---- TAlphaBitmapCanvas

TAlphaBitmapCanvas::~TAlphaBitmapCanvas() { FreeContext(); }

// FreeContext takes the same lock again if a context is still allocated, so the lock must be
// re-entrant.
void TAlphaBitmapCanvas::CreateHandle() {
  if (!FBitmap) return;
  Lock();
  TScopeExit Unlock_([&] { Unlock(); });
  FreeContext();
  HDC DC = CreateCompatibleDC(0);
  // An empty image has nothing to select; the 0 kept here tells FreeContext that there is nothing
  // to put back.
  FOldBitmap = FBitmap->FImage.Handle ? SelectObject(DC, FBitmap->FImage.Handle) : 0;
  SetHandle(DC);
}

// Puts the context's first bitmap back before deleting it, which releases the section for deletion
// or for selection elsewhere. Does nothing when no context exists.
void TAlphaBitmapCanvas::FreeContext() {
  if (!HandleAllocated()) return;
  Lock();
  TScopeExit Unlock_([&] { Unlock(); });
  HDC DC = Handle();
  SetHandle(0);
  if (FOldBitmap) SelectObject(DC, FOldBitmap);
  FOldBitmap = 0;
  DeleteDC(DC);
}

// ---- TAlphaBitmap

TAlphaBitmap::TAlphaBitmap() = default;

TAlphaBitmap::~TAlphaBitmap() {
  ReleaseContext();
  FCanvas.reset();
  FreeSection(FImage);
}

void TAlphaBitmap::ReleaseContext() {
  if (FCanvas) FCanvas->FreeContext();
}

// Takes ownership of Image, which must not be the section already held, as that one is freed
// first. Callers build the new section beforehand, so a failure there keeps the old picture.
// Calling Changed is left to them.
void TAlphaBitmap::SetImage(TAlphaSection Image) {
  ReleaseContext();
  FreeSection(FImage);
  FImage = Image;
}

// Notices are held back between BeginUpdate and EndUpdate; the outermost EndUpdate sends a single
// one.
void TAlphaBitmap::Changed(TObject* Sender) {
  if (FUpdateCount == 0) TGraphic::Changed(Sender);
}

void TAlphaBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    SetImage({});
    FPerPixelAlpha = true;
  } else if (auto* A = dynamic_cast<TAlphaBitmap*>(Source)) {
    if (A == this) return;
    GdiFlush();
    SetImage(xp::CreateAlphaDIB(A->FImage.Width, A->FImage.Height, &A->FImage));
    FPerPixelAlpha = A->FPerPixelAlpha;
  } else if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    SetImage(xp::CreateAlphaDIB(B->Width(), B->Height()));
    // Must be false before SetTransparent below, which otherwise returns without touching the
    // pixels. The copied pixels carry no usable alpha, and that call writes it for each of them.
    FPerPixelAlpha = false;
    if (!Empty()) {
      Canvas()->SetCopyMode(cmSrcCopy);
      Canvas()->CopyRect({0, 0, Width(), Height()}, B->Canvas(), {0, 0, B->Width(), B->Height()});
      GdiFlush();
    }
    FTransparent = false;
    SetTransparent(true);
  } else {
    TGraphic::Assign(Source);
    return;
  }
  Changed(this);
}

TColor TAlphaBitmap::CornerColor() const {
  if (!FImage.Bits) return clBlack;
  GdiFlush();
  DWORD P = FImage.Bits[0];  // memory row 0 is the bottom row
  return RGB(Byte(P >> 16), Byte(P >> 8), Byte(P));
}

// Without per-pixel alpha, the first pixel in memory supplies the key colour. Pixels matching it
// get alpha 0 when Value is true, and the others get 255; Value false makes them all opaque.
// Colour bytes stay as they are, so the key can be found again later.
void TAlphaBitmap::SetTransparent(bool Value) {
  TGraphic::SetTransparent(Value);
  if (FPerPixelAlpha || Empty()) return;
  GdiFlush();
  DWORD Key = FImage.Bits[0] & 0xFFFFFF;
  for (Int64 I = 0; I < Int64(FImage.Width) * FImage.Height; ++I) {
    DWORD& P = FImage.Bits[I];
    bool Clear = Value && (P & 0xFFFFFF) == Key;
    P = (P & 0xFFFFFF) | (Clear ? 0 : cOpaqueBlack);
  }
}

void TAlphaBitmap::Resize(Integer AWidth, Integer AHeight) {
  GdiFlush();
  TAlphaSection Old = FImage;
  // Built from the old pixels while they still exist; only then are the context and the old
  // section released.
  TAlphaSection New = xp::CreateAlphaDIB(AWidth, AHeight, &Old);
  ReleaseContext();
  FreeSection(FImage);
  FImage = New;
}

// Peeks at two bytes, then rewinds. 78 DA is the zlib header that level 9 compression in
// DeflateToStream produces, so it marks this class's own format. Anything else is loaded as an
// ordinary bitmap and converted by Assign, with or without a count before its BM signature.
void TAlphaBitmap::LoadFromStream(TStream* Stream) {
  Int64 Pos = Stream->Position();
  Byte Sig[2] = {};
  if (Stream->Read(Sig, 2) != 2) BadImage("no data");
  Stream->SetPosition(Pos);
  if (Sig[0] == 0x78 && Sig[1] == 0xDA) {
    ReadAlphaData(Stream);
    return;
  }
  if (Sig[0] != 'B' || Sig[1] != 'M') Stream->Seek(4, soCurrent);  // a byte-count prefix
  TBitmap B;
  B.LoadFromStream(Stream);
  Assign(&B);
}

void TAlphaBitmap::ReadAlphaData(TStream* Stream) {
  auto Inflated = xp::InflateStream(Stream, cMaxInflated);
  SetImage(xp::ReadAlphaStream(Inflated.get()));
  FPerPixelAlpha = true;
  Changed(this);
}

void TAlphaBitmap::SaveToStream(TStream* Stream) { xp::WriteAlphaStream(Stream, FImage); }

void TAlphaBitmap::Draw(TCanvas* ACanvas, const TRect& R) { DrawPart(ACanvas, {0, 0, Width(), Height()}, R); }

void TAlphaBitmap::DrawAt(TCanvas* ACanvas, Integer X, Integer Y) {
  DrawPart(ACanvas, {0, 0, Width(), Height()}, Bounds(X, Y, Width(), Height()));
}

void TAlphaBitmap::StretchDrawTo(TCanvas* ACanvas, const TRect& R) { Draw(ACanvas, R); }

void TAlphaBitmap::DrawPart(TCanvas* ACanvas, const TRect& S, const TRect& D) {
  if (Empty()) return;
  HDC Dest = ACanvas->Handle();
  SetStretchBltMode(Dest, HALFTONE);
  // Per-pixel images blend by their stored alpha. The others are drawn with a key colour taken
  // from the same pixel that SetTransparent uses.
  if (FPerPixelAlpha)
    AlphaStretchBlt(Dest, D.Left, D.Top, D.Width(), D.Height(), Canvas()->Handle(), S.Left, S.Top, S.Width(),
                    S.Height(), SRCCOPY);
  else
    TransparentStretchBlit(Dest, D.Left, D.Top, D.Width(), D.Height(), Canvas()->Handle(), S.Left, S.Top, S.Width(),
                           S.Height(), CornerColor());
}

void TAlphaBitmap::LoadFromClipboardFormat() {
  throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}

void TAlphaBitmap::SaveToClipboardFormat() {
  throw EInvalidGraphicOperation("Clipboard does not support alpha images");
}

// Created on first use and owned by the bitmap, so the captured this outlives the callback.
// Drawing on the canvas reports through Changed and is therefore held back during an update.
TCanvas* TAlphaBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TAlphaBitmapCanvas>(this);
    FCanvas->OnChange = TNotifyEvent([this](TObject*) { Changed(this); });
  }
  return FCanvas.get();
}

// GDI lets a bitmap be selected into only one context at a time, so the canvas gives it up before
// the caller receives it. The bitmap still owns the handle.
HBITMAP TAlphaBitmap::Handle() {
  ReleaseContext();
  return FImage.Handle;
}

void TAlphaBitmap::SetGrayed(bool Value) {
  FGrayed = Value;
  if (!Value || Empty()) return;
  Unshare();
  for (Int64 I = 0; I < Int64(FImage.Width) * FImage.Height; ++I) {
    DWORD& P = FImage.Bits[I];
    if (!A_(P)) continue;
    Byte G = GreyValue(Byte(P >> 16), Byte(P >> 8), Byte(P)), H = 0, S = 0, L = 0;
    ColorToHSL(RGB(G, G, G), H, S, L);
    // Halves the distance to white, moving greys into the upper half of the range: 0 becomes 128,
    // 100 becomes 178 and 255 stays.
    L = Byte(255 - ((255 - L) >> 1));
    DWORD C = DWORD(HSLToColor(H, S, L)) & 0xFF;
    P = (P & 0xFF000000) | (C << 16) | (C << 8) | C;
  }
  Changed(this);
}

// Rows count in memory order, so row 0 is the bottom one. 32-bit rows need no padding, which makes
// the stride equal to the width. The pointer is good only until the section is replaced, for
// example by Assign or Resize.
DWORD* TAlphaBitmap::ScanLine(Integer Row) {
  if (Row < 0 || Row >= FImage.Height) throw EInvalidGraphicOperation("Scan line index out of range");
  GdiFlush();
  return FImage.Bits + Int64(Row) * FImage.Width;
}

void TAlphaBitmap::BeginUpdate() {
  if (FUpdateCount++ == 0) Unshare();
}

void TAlphaBitmap::EndUpdate() {
  // Calls may nest, and a surplus EndUpdate is ignored, so the count cannot drop below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed(this);
}

void TAlphaBitmap::Unshare() {
  // Every bitmap keeps a section of its own; what remains is to release the canvas's context so
  // that pending drawing reaches the pixels.
  ReleaseContext();
  GdiFlush();
}

void LoadAlphaBitmapFromResource(TAlphaBitmap* Bitmap, std::string_view ResName) {
  TResourceStream Stream(0, ResName, RT_RCDATA);
  Bitmap->LoadFromStream(&Stream);
}

// Makes TPicture aware of the class under the img extension; Finalize_AlphaImage takes the same
// class out again.
void Initialize_AlphaImage() {
  TPicture::RegisterFileFormat("img", "Compressed bitmaps with alpha channel", TAlphaBitmap::StaticClass());
}

void Finalize_AlphaImage() { TPicture::UnregisterGraphicClass(TAlphaBitmap::StaticClass()); }

}  // namespace qw
