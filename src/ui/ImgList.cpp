// Image lists: images kept as premultiplied pixels with their transparency, drawn by alpha
// blending; the disabled look; the image-list stream.
#include "ui/ImgList.h"

#include <algorithm>
#include <cstring>

#include "base/Filer.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "platform/Gdi.h"
#include "platform/ImageFile.h"
#include "ui/StreamData.h"

namespace qw {

// The defaults given here repeat the field initialisers in the class (4, 16 x 16, dsNormal,
// itImage, masked, no colours), so the two have to change together. TImageList names the same
// properties again, without Unpublished.
QW_CLASS_IMPL(TChangeLink, "ImgList")
QW_PUBLISHED(
    TCustomImageList, "ImgList",
    Property("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy).Default(4).Unpublished(),
    Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor)
        .As(TypeInfoTColor())
        .Default(clNone)
        .Unpublished(),
    Property("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor)
        .As(TypeInfoTColor())
        .Default(clNone)
        .Unpublished(),
    Property("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle)
        .Default(dsNormal)
        .Unpublished(),
    Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16).Unpublished(),
    Property("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType).Default(itImage).Unpublished(),
    Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true).Unpublished(),
    Property("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages)
        .Default(false)
        .Unpublished(),
    Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16).Unpublished(),
    Event("OnChange", &TCustomImageList::OnChange).Unpublished())
QW_PUBLISHED(TImageList, "ImgList", Property("AllocBy"), Property("BlendColor"), Property("BkColor"),
             Property("DrawingStyle"), Property("Height"), Property("ImageType"), Property("Masked"),
             Property("ShareImages"), Property("Width"), Event("OnChange"))

namespace {

// COLORREF keeps red in the low byte while a pixel keeps blue there, so both functions swap the
// outer bytes: Opaque(0x00102030) gives 0xFF302010. RGBOf goes the other way and drops the alpha.
constexpr DWORD Opaque(COLORREF C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }
constexpr COLORREF RGBOf(DWORD P) { return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16); }

/// A 32-bit top-down copy of a bitmap's pixels.
std::vector<DWORD> PixelsOf(TBitmap* Image) {
  Integer W = Image->Width(), H = Image->Height();
  std::vector<DWORD> Out(size_t(W) * H);
  if (!W || !H) return Out;
  TBitmap Work;
  Work.SetPixelFormat(pf32bit);
  Work.SetSize(W, H);
  // GDI converts whatever format Image has to 32 bits here. The rows are then fetched one by one
  // through ScanLine, so the result does not depend on how the bitmap orders them in memory.
  BitBlt(Work.Canvas()->Handle(), 0, 0, W, H, Image->Canvas()->Handle(), 0, 0, SRCCOPY);
  for (Integer Y = 0; Y < H; ++Y) std::memcpy(&Out[size_t(Y) * W], Work.ScanLine(Y), size_t(W) * 4);
  return Out;
}

/// Blends a premultiplied W x H buffer onto a DC.
void BlendPixels(HDC DC, Integer X, Integer Y, Integer W, Integer H, const std::vector<DWORD>& Pixels) {
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = W;
  // A negative height makes the section top-down, so its rows lie in the order of Pixels and one
  // memcpy fills it. Pixels must hold W * H values and no more, or the copy would run past the
  // section.
  BI.bmiHeader.biHeight = -H;
  BI.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HDC Mem = CreateCompatibleDC(DC);
  HBITMAP Bm = CreateDIBSection(Mem, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
  HGDIOBJ Old = SelectObject(Mem, Bm);
  std::memcpy(Bits, Pixels.data(), Pixels.size() * 4);
  BLENDFUNCTION Blend;
  Blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(DC, X, Y, W, H, Mem, 0, 0, W, H, Blend);
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(Mem, Old);
  DeleteObject(Bm);
  DeleteDC(Mem);
}

}  // namespace

// ---- TChangeLink

void TChangeLink::Change() { OnChange(FSender); }

TChangeLink::~TChangeLink() {
  // FClients holds bare pointers, so a link has to leave its list before it dies; otherwise the
  // next Change would call a freed object.
  if (FSender) FSender->UnRegisterChanges(this);
}

// ---- TCustomImageList

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, Integer AWidth, Integer AHeight) : TComponent(AOwner) {
  FWidth = AWidth;
  FHeight = AHeight;
}

TCustomImageList::~TCustomImageList() {
  // Links may outlive the list. With their sender null, their destructors no longer call
  // UnRegisterChanges on a freed list.
  for (TChangeLink* L : std::vector<TChangeLink*>(FClients)) L->SetSender(nullptr);
}

// Copies size, images, overlays and drawing settings by writing the fields, so clients hear of one
// change instead of one per setter. FShareImages, OnChange and the registered links stay this
// list's own.
void TCustomImageList::Assign(TPersistent* Source) {
  if (auto* L = dynamic_cast<TCustomImageList*>(Source)) {
    FWidth = L->FWidth;
    FHeight = L->FHeight;
    FAllocBy = L->FAllocBy;
    FBkColor = L->FBkColor;
    FBlendColor = L->FBlendColor;
    FDrawingStyle = L->FDrawingStyle;
    FImageType = L->FImageType;
    FMasked = L->FMasked;
    FImages = L->FImages;
    std::copy(std::begin(L->FOverlays), std::end(L->FOverlays), FOverlays);
    Change();
    return;
  }
  TComponent::Assign(Source);
}

void TCustomImageList::Change() {
  // Between BeginUpdate and EndUpdate a change is just noted in FChanged; the outermost EndUpdate
  // calls back here to report it.
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  FChanged = false;
  // The loop runs over a copy because a client's handler may register or unregister links, which
  // would invalidate iterators into FClients.
  for (TChangeLink* L : std::vector<TChangeLink*>(FClients)) L->Change();
  OnChange(this);
}

void TCustomImageList::EndUpdate() {
  // The first test makes an unmatched EndUpdate harmless to the count, which never falls below
  // zero. A group without changes notifies nobody.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  Value->SetSender(this);
  FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  // Drops every entry of Value, so a link registered twice is gone after one call. The sender is
  // cleared only if it is still this list, as the link may have been registered with another one
  // since.
  std::erase(FClients, Value);
  if (Value->Sender() == this) Value->SetSender(nullptr);
}

void TCustomImageList::SetWidth(Integer Value) {
  if (Value == FWidth || Value <= 0) return;
  // Each entry holds FWidth * FHeight pixels and the drawing code indexes by the current size, so
  // images of the old size cannot stay.
  FWidth = Value;
  FImages.clear();  // a new size empties the list, as the platform's lists do
  Change();
}

void TCustomImageList::SetHeight(Integer Value) {
  if (Value == FHeight || Value <= 0) return;
  FHeight = Value;
  FImages.clear();
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (FBkColor == Value) return;
  FBkColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (FDrawingStyle == Value) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (FImageType == Value) return;
  FImageType = Value;
  Change();
}

// The flag is read when Split cuts a bitmap. Images already in the list keep the transparency they
// were given.
void TCustomImageList::SetMasked(bool Value) {
  if (FMasked == Value) return;
  FMasked = Value;
  Change();
}

// AllowEnd admits Index == Count() for insertions: with three images 0 to 2 are valid, and 3 as
// well when inserting.
void TCustomImageList::CheckIndex(Integer Index, bool AllowEnd) const {
  if (Index < 0 || Index > Count() || (!AllowEnd && Index == Count()))
    throw EInvalidOperation("Invalid image list index");
}

// Cuts Image from left to right into entries of the list's size, with transparency from either the
// colour key or the mask. Rows below FHeight are cropped, and cells that Image does not fill stay
// transparent. Nothing in the list changes, so a throw here leaves it as it was.
std::vector<TCustomImageList::TEntry> TCustomImageList::Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor,
                                                              bool UseColor) const {
  if (!Image || Image->Empty()) throw EInvalidOperation("Invalid image size");
  Integer W = Image->Width(), H = Image->Height();
  std::vector<DWORD> Img = PixelsOf(Image);
  std::vector<DWORD> Msk;
  if (Mask && !Mask->Empty() && !UseColor) Msk = PixelsOf(Mask);
  Integer MW = Mask ? Mask->Width() : 0, MH = Mask ? Mask->Height() : 0;
  COLORREF Key = 0;
  if (UseColor)
    Key = COLORREF(MaskColor == clDefault ? RGBOf(Img[size_t(H - 1) * W]) : ColorToRGB(MaskColor)) & 0xFFFFFF;
  // A 70-pixel strip at width 16 gives 4 images and its last 6 columns are dropped. One narrower
  // than FWidth still gives 1.
  Integer N = std::max(1, W / FWidth);
  std::vector<TEntry> Out(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I) {
    TEntry& E = Out[size_t(I)];
    E.Pixels.assign(size_t(FWidth) * FHeight, 0);
    for (Integer Y = 0; Y < FHeight && Y < H; ++Y)
      for (Integer X = 0; X < FWidth && I * FWidth + X < W; ++X) {
        Integer SX = I * FWidth + X;
        DWORD P = Img[size_t(Y) * W + SX];
        bool Clear = false;
        // With FMasked off, neither key nor mask is looked at and all pixels copied from Image
        // become opaque. Both comparisons ignore the top byte, since alpha is no part of the
        // colour.
        if (FMasked) {
          if (UseColor) Clear = (RGBOf(P) & 0xFFFFFF) == Key;
          else if (!Msk.empty() && SX < MW && Y < MH) Clear = (RGBOf(Msk[size_t(Y) * MW + SX]) & 0xFFFFFF) == 0xFFFFFF;
        }
        // The source's own alpha is replaced by 255 or the whole pixel by 0. In both cases the
        // value is already premultiplied, so no scaling is needed.
        E.Pixels[size_t(Y) * FWidth + X] = Clear ? 0 : (P | 0xFF000000u);
      }
  }
  return Out;
}

// The common end of the bitmap and icon insertions. Index must already lie in 0 to Count(); the
// callers check it or pass Count(). However many entries come in, Change runs once.
void TCustomImageList::InsertEntries(Integer Index, std::vector<TEntry> Entries) {
  FImages.insert(FImages.begin() + Index, std::make_move_iterator(Entries.begin()),
                 std::make_move_iterator(Entries.end()));
  Change();
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  Integer At = Count();
  InsertEntries(At, Split(Image, Mask, clNone, false));
  return At;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  Integer At = Count();
  InsertEntries(At, Split(Image, nullptr, MaskColor, true));
  return At;
}

Integer TCustomImageList::AddIcon(TIcon* Image) {
  Integer At = Count();
  InsertIcon(At, Image);
  return At;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  // Adding the list to itself is refused because a vector cannot insert a range of its own
  // elements.
  if (!Value || Value == this) return;
  if (Value->FWidth != FWidth || Value->FHeight != FHeight) throw EInvalidOperation("Invalid image size");
  FImages.insert(FImages.end(), Value->FImages.begin(), Value->FImages.end());
  Change();
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index, true);
  InsertEntries(Index, Split(Image, Mask, clNone, false));
}

void TCustomImageList::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
  CheckIndex(Index, true);
  InsertEntries(Index, Split(Image, nullptr, MaskColor, true));
}

void TCustomImageList::InsertIcon(Integer Index, TIcon* Image) {
  CheckIndex(Index, true);
  if (!Image || Image->Empty()) throw EInvalidOperation("Invalid image size");
  // The icon's own transparency, scaled to the list's size.
  TBitmap Work;
  Work.SetPixelFormat(pf32bit);
  Work.SetSize(FWidth, FHeight);
  // Cleared to alpha 0 first, so that whatever the icon does not paint stays transparent.
  for (Integer Y = 0; Y < FHeight; ++Y) std::memset(Work.ScanLine(Y), 0, size_t(FWidth) * 4);
  Image->Draw(Work.Canvas(), {0, 0, FWidth, FHeight});
  TEntry E;
  E.Pixels.resize(size_t(FWidth) * FHeight);
  for (Integer Y = 0; Y < FHeight; ++Y)
    std::memcpy(&E.Pixels[size_t(Y) * FWidth], Work.ScanLine(Y), size_t(FWidth) * 4);
  std::vector<TEntry> One;
  One.push_back(std::move(E));
  InsertEntries(Index, std::move(One));
}

void TCustomImageList::Delete(Integer Index) {
  // -1 has to be caught before CheckIndex, which would throw on it.
  if (Index == -1) {
    FImages.clear();
  } else {
    CheckIndex(Index);
    FImages.erase(FImages.begin() + Index);
  }
  Change();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index);
  // Only the first piece is used: a 48-pixel bitmap at width 16 is cut in three and two are
  // discarded. Split throws before the assignment, so on a bad bitmap the old image stays.
  FImages[size_t(Index)] = std::move(Split(Image, Mask, clNone, false).front());
  Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index);
  FImages[size_t(Index)] = std::move(Split(NewImage, nullptr, MaskColor, true).front());
  Change();
}

void TCustomImageList::ReplaceIcon(Integer Index, TIcon* Image) {
  CheckIndex(Index);
  // Groups the two changes into one notification. When the last image is replaced, Index equals
  // Count() after the Delete, which InsertIcon accepts.
  BeginUpdate();
  Delete(Index);
  InsertIcon(Index, Image);
  EndUpdate();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (CurIndex == NewIndex) return;
  TEntry E = std::move(FImages[size_t(CurIndex)]);
  FImages.erase(FImages.begin() + CurIndex);
  // NewIndex is the position after the move, counted once the image has been taken out: in A B C
  // D, moving 0 to 2 leaves B C D and then gives B C A D.
  FImages.insert(FImages.begin() + NewIndex, std::move(E));
  Change();
}

bool TCustomImageList::Overlay(Integer ImageIndex, TOverlay Overlay) {
  if (ImageIndex < 0 || ImageIndex >= Count()) return false;
  // An overlay is stored as a position, so it stands for whatever image is at that index when
  // DrawOverlay runs. No change is reported.
  FOverlays[Overlay] = ImageIndex;
  return true;
}

// The cases are tried in order and the first match ends the call: the mask, which ignores Enabled
// and Style, then the disabled look, then the tinted styles, then the plain image. X and Y are the
// top-left corner on DC.
void TCustomImageList::DrawEntry(HDC DC, Integer X, Integer Y, const TEntry& E, bool Enabled, TDrawingStyle Style,
                                 TImageType Type) {
  const size_t N = E.Pixels.size();
  if (Type == itMask) {
    std::vector<DWORD> M(N);
    // Any alpha above 0 counts as part of the shape, so soft edges become solid black.
    for (size_t I = 0; I < N; ++I) M[I] = E.Pixels[I] >> 24 ? 0xFF000000u : 0xFFFFFFFFu;
    BlendPixels(DC, X, Y, FWidth, FHeight, M);
    return;
  }
  if (!Enabled) {
    // The disabled look: the dark parts of the image, embossed in the button colours.
    std::vector<DWORD> Hi(N, 0), Sh(N, 0);
    DWORD HiC = Opaque(COLORREF(ColorToRGB(clBtnHighlight))), ShC = Opaque(COLORREF(ColorToRGB(clBtnShadow)));
    for (size_t I = 0; I < N; ++I) {
      DWORD P = E.Pixels[I], A = P >> 24;
      if (!A) continue;
      // The pixel composited on white, then its brightness.
      auto Ch = [&](int S) { return ((P >> S) & 0xFF) + (255 - A); };
      // The weights add up to 1000, so Luma stays within 0 to 255. Black at alpha 128 gives 127 in
      // each channel and counts as dark; at alpha 127 it gives 128 and is left out.
      DWORD Luma = (Ch(16) * 299 + Ch(8) * 587 + Ch(0) * 114) / 1000;
      if (Luma < 128) {
        Hi[I] = HiC;
        Sh[I] = ShC;
      }
    }
    // The highlight goes first, one pixel right and down, so that the shadow covers it where they
    // overlap and it shows just along the edges. It reaches one pixel beyond the image's own cell.
    BlendPixels(DC, X + 1, Y + 1, FWidth, FHeight, Hi);
    BlendPixels(DC, X, Y, FWidth, FHeight, Sh);
    return;
  }
  // The background must be painted before the image is blended over it. Mask and disabled drawing
  // have returned by now, so they get none.
  if (FBkColor != clNone && Style != dsTransparent) {
    HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(FBkColor)));
    FillRect(DC, Bounds(X, Y, FWidth, FHeight), B);
    DeleteObject(B);
  }
  if (Style == dsFocus || Style == dsSelected) {
    // Focused images take a quarter, selected ones half of the blend colour.
    COLORREF Blend = COLORREF(ColorToRGB(FBlendColor == clNone ? clHighlight : FBlendColor));
    DWORD Part = Style == dsFocus ? 64 : 128;
    // The tint works on a copy, which keeps the stored image unchanged for the next draw.
    std::vector<DWORD> M(E.Pixels);
    for (DWORD& P : M) {
      DWORD A = P >> 24;
      if (!A) continue;
      // The blend colour is scaled by A first, so the result stays premultiplied. A channel of 100
      // mixed with 200 at alpha 255 and Part 128 gives (100 * 128 + 200 * 128) >> 8 = 150.
      auto Mix = [&](int S, DWORD C) { return (((P >> S) & 0xFF) * (256 - Part) + C * A / 255 * Part) >> 8; };
      P = (A << 24) | (Mix(16, GetRValue(Blend)) << 16) | (Mix(8, GetGValue(Blend)) << 8) | Mix(0, GetBValue(Blend));
    }
    BlendPixels(DC, X, Y, FWidth, FHeight, M);
    return;
  }
  BlendPixels(DC, X, Y, FWidth, FHeight, E.Pixels);
}

void TCustomImageList::Draw(HDC DC, Integer X, Integer Y, Integer Index, bool Enabled) {
  if (Index < 0 || Index >= Count()) return;
  DrawEntry(DC, X, Y, FImages[size_t(Index)], Enabled, FDrawingStyle, FImageType);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (Index < 0 || Index >= Count()) return;
  DrawEntry(Canvas->Handle(), X, Y, FImages[size_t(Index)], Enabled, ADrawingStyle, AImageType);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                                   bool Enabled) {
  Draw(Canvas, X, Y, ImageIndex, Enabled);
  Integer O = FOverlays[Overlay];
  // Checked again here because an unset overlay is -1 and images may have been deleted since
  // Overlay accepted the index.
  if (O >= 0 && O < Count()) Draw(Canvas, X, Y, O, Enabled);
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return;
  Image->SetSize(FWidth, FHeight);
  // This is a normal enabled draw, so the list's style, type and background colour show in the
  // result, unlike GetIcon, which copies the stored pixels.
  Draw(Image->Canvas(), 0, 0, Index);
}

void TCustomImageList::GetIcon(Integer Index, TIcon* Image) {
  if (!Image || Index < 0 || Index >= Count()) return;
  TBitmap* Img = Image->Image();
  // The format is set to 32 bits before the rows are copied, because each pixel is written as a
  // DWORD with its alpha. The colours stay premultiplied.
  Img->SetPixelFormat(pf32bit);
  Img->SetSize(FWidth, FHeight);
  const TEntry& E = FImages[size_t(Index)];
  for (Integer Y = 0; Y < FHeight; ++Y)
    std::memcpy(Img->ScanLine(Y), &E.Pixels[size_t(Y) * FWidth], size_t(FWidth) * 4);
}

bool TCustomImageList::GetResource(std::string_view ResName, Integer AWidth, TColor MaskColor) {
  TBitmap Bm;
  try {
    Bm.LoadFromResourceName(0, ResName);
  } catch (EResNotFound&) {
    return false;
  }
  LoadStrip(&Bm, AWidth, MaskColor);
  return true;
}

bool TCustomImageList::FileLoad(const AnsiString& FileName, TColor MaskColor) {
  TBitmap Bm;
  try {
    Bm.LoadFromFile(FileName);
  } catch (Exception&) {
    return false;
  }
  // Outside the try block, so an error while cutting the strip is thrown and not reported as an
  // unreadable file.
  LoadStrip(&Bm, FWidth, MaskColor);
  return true;
}

void TCustomImageList::LoadStrip(TBitmap* Strip, Integer AWidth, TColor MaskColor) {
  BeginUpdate();
  FImages.clear();
  // Without a width the images are taken as square: a 64 x 16 strip gives four of 16 x 16. The
  // fields are written directly, and the old images are already gone, so none is left with the
  // wrong size.
  FWidth = AWidth > 0 ? AWidth : Strip->Height();
  FHeight = Strip->Height();
  AddMasked(Strip, MaskColor);
  EndUpdate();
}

Integer TCustomImageList::AddImage(TCustomImageList* Value, Integer Index) {
  if (!Value) return -1;
  // A bad index throws, while a null list answers -1.
  Value->CheckIndex(Index);
  if (Value->FWidth != FWidth || Value->FHeight != FHeight) throw EInvalidOperation("Invalid image size");
  FImages.push_back(Value->FImages[size_t(Index)]);
  Change();
  return Count() - 1;
}

// ---- The image-list stream

namespace {

constexpr Word cILMagic = 0x4C49;  // "IL"
constexpr Word cILVersion = 0x0101;
constexpr Word ILC_MASK = 0x0001, ILC_COLOR32 = 0x0020;

/// Reads one BMP file from the stream (its size from its own headers).
HBITMAP ReadStreamBitmap(TStream* S) {
  Byte Head[14 + 40];
  S->ReadBuffer(Head, sizeof Head);
  // BMP fields are little-endian and do not all lie on 4-byte boundaries of the buffer, so they
  // are put together byte by byte.
  auto Le32 = [&](size_t At) {
    return DWORD(Head[At]) | DWORD(Head[At + 1]) << 8 | DWORD(Head[At + 2]) << 16 | DWORD(Head[At + 3]) << 24;
  };
  if (Head[0] != 'B' || Head[1] != 'M') throw EReadError("Invalid image list stream");
  DWORD OffBits = Le32(10);
  Integer W = Integer(Le32(18)), H = Integer(Le32(22));
  Word Bits = Word(Head[28] | (Head[29] << 8));
  // A negative height means top-down rows and is allowed. The limits keep the size arithmetic
  // below from overflowing: 32768 pixels of 32 bits are about a million bits per row.
  if (W <= 0 || W > 32768 || H == 0 || H < -32768 || H > 32768 || Bits == 0 || Bits > 32 || OffBits < sizeof Head ||
      OffBits > 1 << 20)
    throw EReadError("Invalid image list stream");
  // BMP rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4, so 16
  // bytes.
  size_t Stride = size_t((W * Bits + 31) / 32) * 4;
  size_t Total = OffBits + Stride * size_t(std::abs(H));
  // The sizes come from the stream: a bitmap larger than what the stream still holds is damage.
  if (Int64(Total - sizeof Head) > S->Size() - S->Position()) throw EReadError("Invalid image list stream");
  std::vector<Byte> File(Total);
  std::memcpy(File.data(), Head, sizeof Head);
  // Reads exactly to the end of this bitmap, which leaves the stream at the start of the mask that
  // may follow.
  S->ReadBuffer(File.data() + sizeof Head, Integer(Total - sizeof Head));
  HBITMAP Bm = LoadBitmapFromMemory(File.data(), File.size());
  if (!Bm) throw EReadError("Invalid image list stream");
  return Bm;
}

// No length is written before the bytes; ReadStreamBitmap works it out from the BMP headers.
void WriteStreamBitmap(TStream* S, TBitmap& Bm) {
  std::vector<Byte> Bytes;
  if (!EncodeBitmapBMP(Bm.Handle(), Bytes)) throw EWriteError("Image list cannot be written");
  S->WriteBuffer(Bytes.data(), Integer(Bytes.size()));
}

}  // namespace

void TCustomImageList::ReadData(TStream* Stream) {
  struct {
    Word Magic, Version;
    SmallInt Cur, Max, Grow, Cx, Cy;
  } H;
  DWORD Bk;
  Word Flags;
  SmallInt Ovls[4];
  // The fields are read one after another because a single struct would put padding before Bk,
  // which follows 14 bytes of header. WriteData must keep the same order and sizes.
  Stream->ReadBuffer(&H, sizeof H);
  Stream->ReadBuffer(&Bk, 4);
  Stream->ReadBuffer(&Flags, 2);
  Stream->ReadBuffer(Ovls, sizeof Ovls);
  // Cx and Cy have to be positive before the divisions below.
  if (H.Magic != cILMagic || H.Cx <= 0 || H.Cy <= 0 || H.Cur < 0) throw EReadError("Invalid image list stream");
  TBitmap Image;
  Image.SetHandle(ReadStreamBitmap(Stream));
  std::vector<DWORD> Img = PixelsOf(&Image), Msk;
  TBitmap Mask;
  if (Flags & ILC_MASK) {
    Mask.SetHandle(ReadStreamBitmap(Stream));
    Msk = PixelsOf(&Mask);
  }
  Integer W = Image.Width(), Hh = Image.Height();
  // The images are cut from the bitmap: no more of them, and none larger, than it holds.
  if (H.Cur > 0 && (H.Cx > W || H.Cy > Hh || H.Cur > (W / H.Cx) * (Hh / H.Cy)))
    throw EReadError("Invalid image list stream");
  // The alpha channel is trusted only if some pixel is partly transparent. If all alphas are 0 or
  // 255, the mask decides instead, so images saved with an unused alpha byte still show.
  bool HasAlpha = false;
  if ((Flags & 0xFE) == ILC_COLOR32)
    for (DWORD P : Img)
      if (P >> 24 && P >> 24 != 0xFF) HasAlpha = true;
  // The list changes from here on, after the checks, so a stream rejected above leaves it as it
  // was.
  FWidth = H.Cx;
  FHeight = H.Cy;
  FAllocBy = std::max<Integer>(H.Grow, 1);
  FBkColor = Bk == 0xFFFFFFFF ? clNone : TColor(Bk);
  FImages.clear();
  Integer Cols = std::max(1, W / FWidth);
  for (Integer I = 0; I < H.Cur; ++I) {
    // With four columns of 16 x 16, image 5 lies in column 1 of row 1, at 16, 16.
    Integer OX = (I % Cols) * FWidth, OY = (I / Cols) * FHeight;
    TEntry E;
    E.Pixels.assign(size_t(FWidth) * FHeight, 0);
    for (Integer Y = 0; Y < FHeight; ++Y)
      for (Integer X = 0; X < FWidth; ++X) {
        if (OX + X >= W || OY + Y >= Hh) continue;
        size_t At = size_t(OY + Y) * W + OX + X;
        DWORD P = Img[At];
        if (HasAlpha) {
          DWORD A = P >> 24;
          // Straight colours are premultiplied for BlendPixels: 200 at alpha 128 becomes (25600 +
          // 127) / 255 = 100.
          auto Mul = [&](int S) { return ((((P >> S) & 0xFF) * A + 127) / 255) << S; };
          P = (A << 24) | Mul(16) | Mul(8) | Mul(0);
        } else {
          // At was computed with the image's width, so the mask must have the same layout. Where
          // it ends early, pixels count as opaque.
          bool Clear = !Msk.empty() && At < Msk.size() && (Msk[At] & 0xFFFFFF) == 0xFFFFFF;
          P = Clear ? 0 : (P | 0xFF000000u);
        }
        E.Pixels[size_t(Y) * FWidth + X] = P;
      }
    FImages.push_back(std::move(E));
  }
  // An overlay that names no loaded image becomes -1, which DrawOverlay skips.
  for (int I = 0; I < 4; ++I) FOverlays[I] = Ovls[I] >= 0 && Ovls[I] < H.Cur ? Ovls[I] : -1;
  Change();
}

void TCustomImageList::WriteData(TStream* Stream) {
  SmallInt N = SmallInt(Count());
  // Seven words in the order of the struct in ReadData. The count is written twice, as Cur and as
  // Max.
  Word Header[7] = {cILMagic, cILVersion, Word(N), Word(N), Word(FAllocBy), Word(FWidth), Word(FHeight)};
  // A system colour is saved as the RGB value it stands for now, so it comes back as a fixed
  // colour.
  DWORD Bk = FBkColor == clNone ? 0xFFFFFFFF : DWORD(ColorToRGB(FBkColor));
  Word Flags = ILC_MASK | ILC_COLOR32;
  SmallInt Ovls[4];
  for (int I = 0; I < 4; ++I) Ovls[I] = SmallInt(FOverlays[I]);
  Stream->WriteBuffer(Header, sizeof Header);
  Stream->WriteBuffer(&Bk, 4);
  Stream->WriteBuffer(&Flags, 2);
  Stream->WriteBuffer(Ovls, sizeof Ovls);
  // Four images to a row; the colours with straight alpha, and a mask white where transparent.
  Integer Rows = std::max(1, (Count() + 3) / 4);
  TBitmap Image, Mask;
  Image.SetPixelFormat(pf32bit);
  Image.SetSize(4 * FWidth, Rows * FHeight);
  Mask.SetPixelFormat(pf32bit);
  Mask.SetSize(4 * FWidth, Rows * FHeight);
  // Cells without an image must read as transparent: five images take two rows and leave three
  // cells unused.
  for (Integer Y = 0; Y < Image.Height(); ++Y) {
    std::fill_n(static_cast<DWORD*>(Image.ScanLine(Y)), Image.Width(), 0u);
    std::fill_n(static_cast<DWORD*>(Mask.ScanLine(Y)), Mask.Width(), 0xFFFFFFFFu);
  }
  for (Integer I = 0; I < Count(); ++I) {
    Integer OX = (I % 4) * FWidth, OY = (I / 4) * FHeight;
    const TEntry& E = FImages[size_t(I)];
    for (Integer Y = 0; Y < FHeight; ++Y) {
      auto* IRow = static_cast<DWORD*>(Image.ScanLine(OY + Y)) + OX;
      auto* MRow = static_cast<DWORD*>(Mask.ScanLine(OY + Y)) + OX;
      for (Integer X = 0; X < FWidth; ++X) {
        DWORD P = E.Pixels[size_t(Y) * FWidth + X], A = P >> 24;
        // Undoes the premultiplying, with rounding: 100 at alpha 128 is written as 199, which
        // ReadData turns back into 100. Alpha 0 would divide by zero, and the minimum keeps a
        // channel above its alpha from spilling into the next one.
        auto Un = [&](int S) { return A ? std::min<DWORD>(255, (((P >> S) & 0xFF) * 255 + A / 2) / A) : 0; };
        IRow[X] = (A << 24) | (Un(16) << 16) | (Un(8) << 8) | Un(0);
        MRow[X] = A ? 0xFF000000u : 0xFFFFFFFFu;
      }
    }
  }
  // Reduced to one bit only now, because the loops above write the mask rows as DWORDs. It holds
  // just black and white, so nothing is lost.
  Mask.SetPixelFormat(pf1bit);
  WriteStreamBitmap(Stream, Image);
  WriteStreamBitmap(Stream, Mask);
}

void TCustomImageList::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // Hands the two stream methods over as reader and writer of the binary property "Bitmap".
  streamdata::DefineBinaryData(Filer, "Bitmap", this, &TCustomImageList::ReadData, &TCustomImageList::WriteData,
                               Count() > 0);
}

}  // namespace qw
