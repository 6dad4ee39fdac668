// TIcon and TPicture: icon files, and a holder of any registered graphic with its file formats.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Filer.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "ui/ChangeNotifier.h"
#include "ui/Graphics.h"
#include "platform/ImageFile.h"
#include "ui/StreamData.h"

namespace qw {

QW_CLASS_IMPL(TIcon, "Graphics")
QW_CLASS_IMPL(TPicture, "Graphics")

namespace {

// Puts a little-endian value together byte by byte, so P needs no alignment; the caller makes sure
// that four bytes are there. The bytes 28 00 00 00 give 40.
DWORD Le32(const Byte* P) { return DWORD(P[0]) | DWORD(P[1]) << 8 | DWORD(P[2]) << 16 | DWORD(P[3]) << 24; }
void Put16(std::vector<Byte>& B, Word V) {
  B.push_back(Byte(V));
  B.push_back(Byte(V >> 8));
}
void Put32(std::vector<Byte>& B, DWORD V) {
  for (int I = 0; I < 4; ++I) B.push_back(Byte(V >> (8 * I)));
}

/// Straight alpha to the premultiplied pixels that AlphaBlend draws.
void Premultiply(TBitmap& Bm) {
  for (Integer Y = 0; Y < Bm.Height(); ++Y) {
    auto* Row = static_cast<DWORD*>(Bm.ScanLine(Y));
    for (Integer X = 0; X < Bm.Width(); ++X) {
      DWORD P = Row[X], A = P >> 24;
      // Adding 127 rounds to the nearest value: a channel of 200 with alpha 128 gives (25600 +
      // 127) / 255 = 100. Alpha 0 clears the colour, and alpha 255 leaves it unchanged.
      auto Mul = [&](int Shift) { return ((((P >> Shift) & 0xFF) * A + 127) / 255) << Shift; };
      Row[X] = (A << 24) | Mul(16) | Mul(8) | Mul(0);
    }
  }
}

/// The image of one icon directory entry: a PNG, or a DIB of twice the height whose second half
/// is the 1-bit transparency mask.
bool DecodeIconImage(const Byte* P, size_t Size, TBitmap& Out) {
  if (Size >= 8 && P[0] == 0x89 && P[1] == 'P') {
    HBITMAP Bm = LoadBitmapFromMemory(P, Size);
    if (!Bm) return false;
    Out.SetHandle(Bm);
    Out.SetPixelFormat(pf32bit);
    Premultiply(Out);
    return true;
  }
  if (Size < 40) return false;
  DWORD HeaderSize = Le32(P);
  // The stored height counts the colour rows and the mask rows together, so an icon 32 pixels high
  // has 64 here.
  Integer W = Integer(Le32(P + 4)), H = Integer(Le32(P + 8)) / 2;
  Word Bits = Word(P[14] | (P[15] << 8));
  if (HeaderSize < 40 || HeaderSize > Size || W <= 0 || H <= 0 || W > 1024 || H > 1024) return false;
  // Only images of up to 8 bits per pixel have a palette, and a stored count of 0 means a full
  // one: 4 bits give 16 entries, which is 64 bytes between the header and the pixels.
  DWORD Colors = Bits <= 8 ? (Le32(P + 32) ? Le32(P + 32) : 1u << Bits) : 0;
  size_t XorOff = size_t(HeaderSize) + size_t(Colors) * 4;
  // Rows of both parts are padded to 32 bits. At 20 pixels and 24 bits a colour row takes (480 +
  // 31) / 32 * 4 = 60 bytes, and a mask row takes 4.
  size_t XorStride = size_t(((W * Bits + 31) / 32) * 4), AndStride = size_t(((W + 31) / 32) * 4);
  if (XorOff + XorStride * H > Size) return false;
  // The colour part as a BMP file of its own, read by the bitmap reader.
  std::vector<Byte> File = {'B', 'M'};
  // The file header made here is 14 bytes long, so the total size and the pixel offset are both
  // the DIB's own figures plus 14.
  Put32(File, DWORD(14 + XorOff + XorStride * H));
  Put32(File, 0);
  Put32(File, DWORD(14 + XorOff));
  File.insert(File.end(), P, P + XorOff);
  // The copied header still has the doubled height, so it is overwritten with that of the colour
  // part alone. Two bytes are enough because H is at most 1024.
  File[14 + 8] = Byte(H);
  File[14 + 9] = Byte(H >> 8);
  File[14 + 10] = File[14 + 11] = 0;
  File[14 + 16] = File[14 + 17] = File[14 + 18] = File[14 + 19] = 0;  // BI_RGB
  File.insert(File.end(), P + XorOff, P + XorOff + XorStride * H);
  HBITMAP Bm = LoadBitmapFromMemory(File.data(), File.size());
  if (!Bm) return false;
  Out.SetHandle(Bm);
  Out.SetPixelFormat(pf32bit);
  // A 32-bit image may have zero in every alpha byte and rely on its mask. The alpha channel
  // therefore counts only when at least one pixel has a nonzero value; otherwise the mask decides
  // below.
  bool HasAlpha = false;
  if (Bits == 32)
    for (Integer Y = 0; Y < H && !HasAlpha; ++Y)
      for (Integer X = 0; X < W; ++X)
        if (static_cast<DWORD*>(Out.ScanLine(Y))[X] >> 24) {
          HasAlpha = true;
          break;
        }
  const Byte* Mask = P + XorOff + XorStride * H;
  bool HasMask = XorOff + XorStride * H + AndStride * H <= Size;
  for (Integer Y = 0; Y < H; ++Y) {
    auto* Row = static_cast<DWORD*>(Out.ScanLine(Y));
    // The mask is stored bottom row first, while ScanLine counts from the top: with H = 32, row 0
    // takes mask row 31.
    const Byte* MaskRow = HasMask ? Mask + (H - 1 - Y) * AndStride : nullptr;
    for (Integer X = 0; X < W; ++X) {
      if (HasAlpha) continue;
      // The leftmost pixel is the highest bit of its byte, so X = 10 tests 0x20 in byte 1. A set
      // bit makes the pixel fully transparent; without a mask every pixel becomes opaque.
      bool Clear = MaskRow && (MaskRow[X / 8] & (0x80 >> (X % 8)));
      Row[X] = Clear ? 0 : (Row[X] | 0xFF000000u);
    }
  }
  if (HasAlpha) Premultiply(Out);
  return true;
}

}  // namespace

// ---- TIcon

TIcon::TIcon() : FImage(std::make_unique<TBitmap>()) {}
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source) {
  if (auto* I = dynamic_cast<TIcon*>(Source)) {
    if (I != this) FImage->Assign(I->FImage.get());
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

bool TIcon::Empty() { return FImage->Empty(); }
Integer TIcon::Width() { return FImage->Width(); }
Integer TIcon::Height() { return FImage->Height(); }

void TIcon::SetWidth(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream* Stream) {
  Int64 Size = Stream->Size() - Stream->Position();
  std::vector<Byte> Bytes(size_t(std::max<Int64>(Size, 0)));
  if (!Bytes.empty()) Stream->ReadBuffer(Bytes.data(), Integer(Bytes.size()));
  const Byte* P = Bytes.data();
  // Directory: reserved 0, type 1, count, then 16-byte entries; the first image is taken.
  if (Bytes.size() < 22 || P[0] || P[1] || P[2] != 1 || P[3] || (P[4] | (P[5] << 8)) == 0)
    throw EInvalidGraphic("Icon image is not valid");
  DWORD ImageSize = Le32(P + 6 + 8), Offset = Le32(P + 6 + 12);
  TBitmap Image;
  // Subtracting the offset from the size, rather than adding offset and length, keeps large values
  // from wrapping round. The image is decoded into a local bitmap first, so invalid data leaves
  // the current icon as it was.
  if (Offset >= Bytes.size() || ImageSize > Bytes.size() - Offset || !DecodeIconImage(P + Offset, ImageSize, Image))
    throw EInvalidGraphic("Icon image is not valid");
  FImage->Assign(&Image);
  Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  Integer W = Width(), H = Height();
  size_t XorStride = size_t(W) * 4, AndStride = size_t(((W + 31) / 32) * 4);
  std::vector<Byte> Image;
  Put32(Image, 40);
  Put32(Image, DWORD(W));
  // Twice the height, to count the mask rows that follow the pixels; DecodeIconImage halves it
  // again.
  Put32(Image, DWORD(H * 2));
  Put16(Image, 1);
  Put16(Image, 32);
  for (int I = 0; I < 6; ++I) Put32(Image, 0);
  std::vector<Byte> Mask(AndStride * H);
  for (Integer Y = H - 1; Y >= 0; --Y) {
    const auto* Row = static_cast<const DWORD*>(FImage->ScanLine(Y));
    for (Integer X = 0; X < W; ++X) {
      DWORD P = Row[X], A = P >> 24;
      // Undoes Premultiply, because the file holds straight alpha. Rounding can cost a little on
      // the way: 200 at alpha 128 was stored as 100 and comes back as (25500 + 64) / 128 = 199.
      auto Un = [&](int Shift) { return A ? std::min<DWORD>(255, (((P >> Shift) & 0xFF) * 255 + A / 2) / A) : 0; };
      Put32(Image, (A << 24) | (Un(16) << 16) | (Un(8) << 8) | Un(0));
      // Both parts are written bottom row first, so the mask row index is flipped in the same way
      // as the loop over Y.
      if (!A) Mask[size_t(H - 1 - Y) * AndStride + X / 8] |= Byte(0x80 >> (X % 8));
    }
  }
  (void)XorStride;
  Image.insert(Image.end(), Mask.begin(), Mask.end());
  std::vector<Byte> File;
  Put16(File, 0);
  Put16(File, 1);
  Put16(File, 1);
  // The size fields of a directory entry are single bytes, in which 0 stands for 256.
  File.push_back(Byte(W >= 256 ? 0 : W));
  File.push_back(Byte(H >= 256 ? 0 : H));
  File.push_back(0);
  File.push_back(0);
  Put16(File, 1);
  Put16(File, 32);
  Put32(File, DWORD(Image.size()));
  // The image starts right after the 6-byte directory header and its single 16-byte entry.
  Put32(File, 22);
  File.insert(File.end(), Image.begin(), Image.end());
  Stream->WriteBuffer(File.data(), Integer(File.size()));
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty()) return;
  BLENDFUNCTION Blend;
  Blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(ACanvas->Handle(), R.Left, R.Top, R.Width(), R.Height(), FImage->Canvas()->Handle(), 0, 0, Width(),
             Height(), Blend);
}

// ---- The file-format registry

namespace {

struct TFileFormat {
  AnsiString Extension;
  AnsiString Description;
  TGraphicClass GraphicClass;
};

// Never destroyed: units unregister their formats in their shut-down work, which may run after
// static objects are gone when the process exits.
std::vector<TFileFormat>& FileFormats() {
  static auto* Formats = new std::vector<TFileFormat>{
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
  };
  return *Formats;
}

TGraphicClass GraphicClassOfName(std::string_view Name) {
  for (const TFileFormat& F : FileFormats())
    if (F.GraphicClass->ClassNameIs(Name)) return F.GraphicClass;
  return nullptr;
}

std::unique_ptr<TGraphic> NewGraphic(TGraphicClass Class) {
  return std::unique_ptr<TGraphic>(static_cast<TGraphic*>(Class->Create()));
}

}  // namespace

void TPicture::RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                  TGraphicClass GraphicClass) {
  if (!GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic("Invalid graphic class");
  // Extensions are kept in lower case without the dot, which is the form LoadFromFile looks up:
  // ".JPG" becomes "jpg". An earlier entry for the same extension is removed first, so the latest
  // registration wins and no extension is listed twice.
  AnsiString Ext = LowerCase(Extension);
  if (!Ext.empty() && Ext[0] == '.') Ext.erase(0, 1);
  auto& F = FileFormats();
  std::erase_if(F, [&](const TFileFormat& E) { return E.Extension == Ext; });
  F.push_back({Ext, Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
  std::erase_if(FileFormats(), [&](const TFileFormat& E) { return E.GraphicClass == GraphicClass; });
}

// Builds the filter string of a file dialog from the formats whose class is GraphicClass or
// descends from it. With just the two built-in formats and TGraphic the result is "All
// (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico". It is empty when no format
// fits.
AnsiString TPicture::GraphicFilter(TGraphicClass GraphicClass) {
  AnsiString All, Each, Filter;
  for (const TFileFormat& F : FileFormats()) {
    if (!F.GraphicClass->InheritsFrom(GraphicClass)) continue;
    AnsiString Mask = "*." + F.Extension;
    All += (All.empty() ? "" : ";") + Mask;
    Each += "|" + F.Description + " (" + Mask + ")|" + Mask;
  }
  if (All.empty()) return "";
  return "All (" + All + ")|" + All + Each;
}

// An entry for exactly this class is preferred; only without one does the first registered
// descendant answer.
AnsiString TPicture::GraphicExtension(TGraphicClass GraphicClass) {
  for (const TFileFormat& F : FileFormats())
    if (F.GraphicClass == GraphicClass) return F.Extension;
  for (const TFileFormat& F : FileFormats())
    if (F.GraphicClass->InheritsFrom(GraphicClass)) return F.Extension;
  return "";
}

// ---- TPicture

TPicture::~TPicture() { DropChangeAdapter(this); }

// Takes ownership of Value and destroys the graphic held before, so pointers obtained earlier from
// Bitmap or Icon are no longer valid. The handler is attached only here, after the callers have
// filled the graphic; loading it therefore reports a single change. Null empties the picture.
void TPicture::Adopt(std::unique_ptr<TGraphic> Value) {
  FGraphic = std::move(Value);
  if (FGraphic) FGraphic->OnChange = TNotifyEvent(&TPicture::Changed, this);
  Changed(this);
}

void TPicture::Changed(TObject*) {
  OnChange(this);
  NotifyChangeAdapter(this);
}

// The picture keeps a copy of the same class, and Value stays with the caller. Passing the graphic
// already held does nothing.
void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic.get()) return;
  std::unique_ptr<TGraphic> Copy;
  if (Value) {
    Copy = NewGraphic(Value->ClassType());
    Copy->Assign(Value);
  }
  Adopt(std::move(Copy));
}

// A graphic of another class is replaced by a new, empty one and not converted. Merely calling
// Bitmap() on a picture that holds an icon therefore discards the icon.
void TPicture::ForceType(TGraphicClass GraphicClass) {
  if (FGraphic && FGraphic->ClassType() == GraphicClass) return;
  Adopt(NewGraphic(GraphicClass));
}

TBitmap* TPicture::Bitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon() {
  ForceType(TIcon::StaticClass());
  return static_cast<TIcon*>(FGraphic.get());
}

Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    Adopt(nullptr);
    return;
  }
  if (auto* P = dynamic_cast<TPicture*>(Source)) {
    SetGraphic(P->FGraphic.get());
    return;
  }
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
    return;
  }
  TPersistent::Assign(Source);
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
  AnsiString Ext = LowerCase(ExtractFileExt(FileName));
  if (!Ext.empty() && Ext[0] == '.') Ext.erase(0, 1);
  TGraphicClass Class = nullptr;
  for (const TFileFormat& F : FileFormats())
    if (F.Extension == Ext) Class = F.GraphicClass;
  if (!Class) throw EInvalidGraphic("Unknown picture file extension (." + Ext + ")");
  // The file is loaded into a separate graphic, so a load that throws leaves the present picture
  // in place.
  std::unique_ptr<TGraphic> New = NewGraphic(Class);
  New->LoadFromFile(FileName);
  Adopt(std::move(New));
}

void TPicture::SaveToFile(const AnsiString& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

// The class name at the front of the data chooses which graphic to create, and it is looked up
// among the registered formats only. A unit that adds a graphic class must have registered it
// before such data is read.
void TPicture::ReadData(TStream* Stream) {
  AnsiString Name = streamdata::ReadShortString(Stream);
  TGraphicClass Class = GraphicClassOfName(Name);
  if (!Class) throw EInvalidGraphic("Unknown picture class " + Name);
  std::unique_ptr<TGraphic> New = NewGraphic(Class);
  New->ReadData(Stream);
  Adopt(std::move(New));
}

void TPicture::WriteData(TStream* Stream) {
  streamdata::WriteShortString(Stream, FGraphic ? FGraphic->ClassName() : "");
  if (FGraphic) FGraphic->WriteData(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  // Against an ancestor picture, data is written only when the two differ, including when just one
  // of them has a graphic. Without an ancestor, any graphic that is not empty is written.
  bool HasData;
  if (auto* Ancestor = dynamic_cast<TPicture*>(Filer->Ancestor()))
    HasData = Ancestor->FGraphic ? !FGraphic || !FGraphic->Equals(Ancestor->FGraphic.get()) : FGraphic != nullptr;
  else HasData = FGraphic && !FGraphic->Empty();
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); }, HasData);
}

}  // namespace qw
