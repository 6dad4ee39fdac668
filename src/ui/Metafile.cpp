// Metafiles and their canvas, the shared images, and the metafile's file form.
#include "ui/Metafile.h"

#include <algorithm>
#include <cstring>

#include "base/Streams.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "platform/Window.h"

namespace qw {

// Keeps a metafile as a 32-bit bitmap with coverage, inside an image that copies share by
// reference count. Setters detach the image through Unshare before changing it, while loading,
// clearing and a finished recording put a new image in its place, so copies keep what they had. A
// metafile canvas draws into a bitmap of its own and hands it over through TakeRecording when
// destroyed. Metafile and canvas point at each other, and whichever goes first clears the other's
// pointer.
QW_CLASS_IMPL(TSharedImage, "Graphics")
QW_CLASS_IMPL(TBitmapImage, "Graphics")
QW_CLASS_IMPL(TIconImage, "Graphics")
QW_CLASS_IMPL(TMetafileImage, "Graphics")
QW_CLASS_IMPL(TMetafile, "Graphics")
QW_CLASS_IMPL(TMetafileCanvas, "Graphics")

namespace {

constexpr char cMagic[4] = {'Q', 'W', 'M', 'F'};
// Loading accepts exactly this number, so it has to change along with the layout written by
// SaveToStream.
constexpr Cardinal cVersion = 1;
constexpr Integer cPixelsPerInch = 96;

// Pictures read and write metafiles in their file form.
[[maybe_unused]] const bool cFormatRegistered =
    (TPicture::RegisterFileFormat("qmf", "Metafiles", TMetafile::StaticClass()), true);

// An inch is 2540 hundredths of a millimetre; adding 1270, half of that, rounds to nearest. A size
// of 106 gives (106 * 96 + 1270) / 2540 = 4 pixels, and MMOfPixels(4) gives 106 again.
Integer PixelsOfMM(Integer MM) { return Integer((Int64(MM) * cPixelsPerInch + 1270) / 2540); }
Integer MMOfPixels(Integer Pixels) { return Integer((Int64(Pixels) * 2540 + cPixelsPerInch / 2) / cPixelsPerInch); }

void FreeBitmapHandle(HBITMAP& Handle) {
  if (Handle) DeleteObject(Handle);
  // Zeroing the caller's variable makes a second call do nothing, so an explicit FreeHandle can be
  // followed by the destructor's.
  Handle = 0;
}

/// A 32-bit bitmap of the size with every pixel transparent: nothing drawn yet.
std::unique_ptr<TBitmap> ClearRecording(Integer Width, Integer Height) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf32bit);
  B->SetSize(Width, Height);
  // Zero bytes mean no colour and no coverage, which DrawnPart and Draw both depend on.
  for (Integer Y = 0; Y < Height; ++Y) std::memset(B->ScanLine(Y), 0, size_t(Width) * 4);
  return B;
}

/// The top-left part of the recording that holds every pixel drawn (nil: nothing was drawn).
std::unique_ptr<TBitmap> DrawnPart(TBitmap& Recording) {
  // Each row is searched from the right for its first pixel with a non-zero top byte, the
  // coverage. Right keeps the furthest column and Bottom the last such row, both exclusive: a
  // single pixel at (9, 4) gives a part of 10 x 5. The left and top are not trimmed, so drawing
  // coordinates stay valid.
  Integer Right = 0, Bottom = 0;
  for (Integer Y = 0; Y < Recording.Height(); ++Y) {
    const auto* Row = static_cast<const DWORD*>(Recording.ScanLine(Y));
    for (Integer X = Recording.Width() - 1; X >= 0; --X)
      if (Row[X] >> 24) {
        Right = std::max(Right, X + 1);
        Bottom = Y + 1;
        break;
      }
  }
  if (!Right) return nullptr;
  auto Part = ClearRecording(Right, Bottom);
  for (Integer Y = 0; Y < Bottom; ++Y) std::memcpy(Part->ScanLine(Y), Recording.ScanLine(Y), size_t(Right) * 4);
  return Part;
}

void WriteInt(TStream* S, Cardinal V) {
  // Written lowest byte first by shifting, so the file does not depend on the byte order of the
  // machine.
  Byte B[4] = {Byte(V), Byte(V >> 8), Byte(V >> 16), Byte(V >> 24)};
  S->WriteBuffer(B, 4);
}
void WriteText(TStream* S, const AnsiString& Text) {
  // The length comes first and no terminator is written; TFileReader::Text reads it back the same
  // way.
  WriteInt(S, Cardinal(Text.size()));
  if (!Text.empty()) S->WriteBuffer(Text.data(), Integer(Text.size()));
}

/// Reads the file form from a stream, refusing what does not fit in what is left of it.
class TFileReader {
public:
  // FLeft is the budget of unread bytes, never below 0 even if the position is past the end.
  explicit TFileReader(TStream* S) : FStream(S), FLeft(std::max<Int64>(0, S->Size() - S->Position())) {}
  // Takes the bytes off the budget before they are read. Code that reads from the stream directly
  // must call this first.
  void Need(Int64 Bytes) {
    if (Bytes < 0 || Bytes > FLeft) throw EInvalidGraphic("Metafile is not valid");
    FLeft -= Bytes;
  }
  void Read(void* Buffer, Integer Bytes) {
    Need(Bytes);
    FStream->ReadBuffer(Buffer, Bytes);
  }
  Cardinal Int() {
    Byte B[4];
    Read(B, 4);
    return Cardinal(B[0]) | Cardinal(B[1]) << 8 | Cardinal(B[2]) << 16 | Cardinal(B[3]) << 24;
  }
  AnsiString Text() {
    const Cardinal Size = Int();
    // Checked before the string is allocated, so a damaged length cannot ask for more memory than
    // the stream has bytes.
    if (Int64(Size) > FLeft) throw EInvalidGraphic("Metafile is not valid");
    AnsiString T(Size, '\0');
    if (Size) Read(T.data(), Integer(Size));
    return T;
  }

private:
  TStream* FStream;
  Int64 FLeft;
};

}  // namespace

// ---- Shared images

void TBitmapImage::FreeHandle() { FreeBitmapHandle(Handle); }
void TIconImage::FreeHandle() { FreeBitmapHandle(Handle); }

TMetafileImage::TMetafileImage() = default;
TMetafileImage::~TMetafileImage() = default;
void TMetafileImage::FreeHandle() { Recording.reset(); }

// ---- TMetafile

TMetafile::TMetafile() : FImage(std::make_shared<TMetafileImage>()) {}

TMetafile::~TMetafile() {
  // A canvas still recording has nothing to hand its drawing to any more.
  if (FRecorder) FRecorder->FMetafile = nullptr;
}

// Must run before a field of FImage is changed in place. A sole owner keeps its image; otherwise
// the fields and a copy of the bitmap move to a new one, and the other holders keep the old.
void TMetafile::Unshare() {
  if (FImage.use_count() == 1) return;
  auto Own = std::make_shared<TMetafileImage>();
  if (FImage->Recording) {
    Own->Recording = std::make_unique<TBitmap>();
    Own->Recording->Assign(FImage->Recording.get());
  }
  Own->MMWidth = FImage->MMWidth;
  Own->MMHeight = FImage->MMHeight;
  Own->Inch = FImage->Inch;
  Own->CreatedBy = FImage->CreatedBy;
  Own->Description = FImage->Description;
  FImage = std::move(Own);
}

void TMetafile::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* M = dynamic_cast<TMetafile*>(Source)) {
    if (M != this) {
      // Only the pointer is copied; the pixels are duplicated later, if one side changes.
      // FEnhanced belongs to the metafile and not to the image, so it is copied separately.
      FImage = M->FImage;
      FEnhanced = M->FEnhanced;
      Changed(this);
    }
    return;
  }
  TGraphic::Assign(Source);
}

bool TMetafile::Empty() { return !FImage->Recording; }
Integer TMetafile::Width() { return PixelsOfMM(FImage->MMWidth); }
Integer TMetafile::Height() { return PixelsOfMM(FImage->MMHeight); }
void TMetafile::SetWidth(Integer Value) { SetMMWidth(MMOfPixels(Value)); }
void TMetafile::SetHeight(Integer Value) { SetMMHeight(MMOfPixels(Value)); }
Integer TMetafile::MMWidth() { return FImage->MMWidth; }
Integer TMetafile::MMHeight() { return FImage->MMHeight; }

void TMetafile::SetMMWidth(Integer Value) {
  // An unchanged value returns early, which avoids copying a shared recording and a needless
  // change notice.
  if (Value == FImage->MMWidth) return;
  Unshare();
  FImage->MMWidth = Value;
  Changed(this);
}

void TMetafile::SetMMHeight(Integer Value) {
  if (Value == FImage->MMHeight) return;
  Unshare();
  FImage->MMHeight = Value;
  Changed(this);
}

void TMetafile::SetInch(Word Value) {
  if (Value == FImage->Inch) return;
  Unshare();
  FImage->Inch = Value;
  Changed(this);
}

HBITMAP TMetafile::Handle() { return FImage->Recording ? FImage->Recording->Handle() : 0; }

// The bitmap is prepared before FImage is replaced. The new image takes its size from the bitmap
// and starts without the old comment and Inch; a zero handle leaves it empty.
void TMetafile::SetHandle(HBITMAP Value) {
  std::unique_ptr<TBitmap> Recording;
  if (Value) {
    Recording = std::make_unique<TBitmap>();
    Recording->SetHandle(Value);
    Recording->SetPixelFormat(pf32bit);
  }
  FImage = std::make_shared<TMetafileImage>();
  if (Recording) {
    FImage->MMWidth = MMOfPixels(Recording->Width());
    FImage->MMHeight = MMOfPixels(Recording->Height());
    FImage->Recording = std::move(Recording);
  }
  Changed(this);
}

HBITMAP TMetafile::ReleaseHandle() {
  // Without this the handle would be taken out of the bitmap that copies still show.
  Unshare();
  HBITMAP Result = FImage->Recording ? FImage->Recording->ReleaseHandle() : 0;
  FImage->Recording.reset();
  Changed(this);
  return Result;
}

void TMetafile::Clear() {
  FImage = std::make_shared<TMetafileImage>();
  Changed(this);
}

void TMetafile::TakeRecording(std::unique_ptr<TBitmap> Recording, const AnsiString& CreatedBy,
                              const AnsiString& Description) {
  auto Image = std::make_shared<TMetafileImage>();
  Image->MMWidth = FImage->MMWidth;
  Image->MMHeight = FImage->MMHeight;
  Image->Inch = FImage->Inch;
  // A size set beforehand is kept, even if one side is zero. With neither side set, the
  // recording's pixels decide; a null recording leaves both at 0.
  if (Recording && !Image->MMWidth && !Image->MMHeight) {
    Image->MMWidth = MMOfPixels(Recording->Width());
    Image->MMHeight = MMOfPixels(Recording->Height());
  }
  Image->Recording = std::move(Recording);
  Image->CreatedBy = CreatedBy;
  Image->Description = Description;
  FImage = std::move(Image);
  Changed(this);
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& R) {
  TBitmap* Recording = FImage->Recording.get();
  if (!Recording || R.IsEmpty()) return;
  BLENDFUNCTION Blend;
  // Blends by each pixel's own coverage, so untouched parts leave the target as it was.
  Blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(ACanvas->Handle(), R.Left, R.Top, R.Width(), R.Height(), Recording->Canvas()->Handle(), 0, 0,
             Recording->Width(), Recording->Height(), Blend);
}

// The order and width of the fields must match LoadFromStream. An empty metafile writes 0 x 0 and
// no pixels.
void TMetafile::SaveToStream(TStream* Stream) {
  const TMetafileImage& I = *FImage;
  const Integer W = I.Recording ? I.Recording->Width() : 0, H = I.Recording ? I.Recording->Height() : 0;
  Stream->WriteBuffer(cMagic, 4);
  WriteInt(Stream, cVersion);
  WriteInt(Stream, FEnhanced ? 1 : 0);
  WriteInt(Stream, I.Inch);
  WriteInt(Stream, Cardinal(I.MMWidth));
  WriteInt(Stream, Cardinal(I.MMHeight));
  WriteText(Stream, I.CreatedBy);
  WriteText(Stream, I.Description);
  WriteInt(Stream, Cardinal(W));
  WriteInt(Stream, Cardinal(H));
  for (Integer Y = 0; Y < H; ++Y) Stream->WriteBuffer(I.Recording->ScanLine(Y), W * 4);
}

// Everything is read into local variables, and the members are assigned after the last read. An
// exception on the way leaves the metafile as it was.
void TMetafile::LoadFromStream(TStream* Stream) {
  TFileReader In(Stream);
  char Magic[4];
  In.Read(Magic, 4);
  if (std::memcmp(Magic, cMagic, 4) != 0 || In.Int() != cVersion) throw EInvalidGraphic("Metafile is not valid");
  auto Image = std::make_shared<TMetafileImage>();
  const bool Enhanced = In.Int() != 0;
  Image->Inch = Word(In.Int());
  Image->MMWidth = Integer(In.Int());
  Image->MMHeight = Integer(In.Int());
  Image->CreatedBy = In.Text();
  Image->Description = In.Text();
  // Going through Integer turns values of 2^31 and above negative, and the check below refuses
  // them.
  const Int64 W = Integer(In.Int()), H = Integer(In.Int());
  // Each side is checked before the product, which must not overflow.
  if (W < 0 || H < 0 || (W && H > MaxImageBytes() / 4 / W)) throw EInvalidGraphic("Metafile is not valid");
  if (W && H) {
    // Claims the pixels in one step before the bitmap is allocated: 100 x 50 needs 20000 bytes.
    // The rows can then be read straight from the stream.
    In.Need(W * H * 4);
    auto Recording = ClearRecording(Integer(W), Integer(H));
    for (Integer Y = 0; Y < H; ++Y) Stream->ReadBuffer(Recording->ScanLine(Y), Integer(W) * 4);
    Image->Recording = std::move(Recording);
  }
  FImage = std::move(Image);
  FEnhanced = Enhanced;
  Changed(this);
}

TMetafile* PictureMetafile(TPicture* Picture) {
  // The cast also fails for a picture without a graphic, which then gets an empty metafile too.
  // The graphic is fetched again afterwards, and the result belongs to the picture.
  if (!dynamic_cast<TMetafile*>(Picture->Graphic())) {
    TMetafile Empty;
    Picture->SetGraphic(&Empty);
  }
  return static_cast<TMetafile*>(Picture->Graphic());
}

// ---- TMetafileCanvas

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice)
    : TMetafileCanvas(AMetafile, ReferenceDevice, "", "") {}

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, const AnsiString& CreatedBy,
                                 const AnsiString& Description)
    : FMetafile(AMetafile), FCreatedBy(CreatedBy), FDescription(Description) {
  Integer W = 0, H = 0;
  // One non-zero side is enough to count as sized. The destructor uses this to decide whether the
  // recording is trimmed.
  FSized = AMetafile && (AMetafile->MMWidth() || AMetafile->MMHeight());
  if (FSized) {
    W = AMetafile->Width();
    H = AMetafile->Height();
  } else {
    // Without a device, or if it reports no usable size, the screen's size is used instead.
    W = ReferenceDevice ? GetDeviceCaps(ReferenceDevice, HORZRES) : 0;
    H = ReferenceDevice ? GetDeviceCaps(ReferenceDevice, VERTRES) : 0;
    if (W <= 0 || H <= 0) {
      W = GetSystemMetrics(SM_CXSCREEN);
      H = GetSystemMetrics(SM_CYSCREEN);
    }
  }
  // A side of zero becomes 1, so there is always a bitmap to draw on.
  FRecording = ClearRecording(std::max(W, 1), std::max(H, 1));
  if (FMetafile) {
    // A second canvas on the same metafile takes over: the first one's drawing goes nowhere.
    if (FMetafile->FRecorder) FMetafile->FRecorder->FMetafile = nullptr;
    FMetafile->FRecorder = this;
  }
  SetHandle(FRecording->Canvas()->Handle());
}

TMetafileCanvas::~TMetafileCanvas() {
  // The canvas lets go of the bitmap's device context first, because the bitmap is about to be
  // handed over or freed.
  SetHandle(0);
  // The pointer is null when the metafile was destroyed first or another canvas took over; the
  // drawing is then dropped.
  if (!FMetafile) return;
  FMetafile->FRecorder = nullptr;
  // A sized metafile keeps the full area, blank edges included. Otherwise the drawn part is taken,
  // which is null if nothing was drawn and leaves the metafile empty.
  std::unique_ptr<TBitmap> Recording = FSized ? std::move(FRecording) : DrawnPart(*FRecording);
  FMetafile->TakeRecording(std::move(Recording), FCreatedBy, FDescription);
}

}  // namespace qw
