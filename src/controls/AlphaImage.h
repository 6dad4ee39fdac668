// 32-bit images with a per-pixel alpha channel in the library's compressed format (a zlib stream
// of a byte count, a 40-byte bitmap information header and the pixels bottom row first, blue,
// green, red, alpha, straight colours): the plain holder TAlphaImage of skin pieces and the graphic
// class TAlphaBitmap.
#pragma once

#include <functional>
#include <memory>

#include "ui/Graphics.h"

namespace qw {

class TStream;

/// One 32-bit bottom-up section with premultiplied pixels, as read from the compressed format.
struct TAlphaSection {
  HBITMAP Handle = 0;
  DWORD* Bits = nullptr;
  Integer Width = 0, Height = 0;
};

namespace xp {

/// A new section of Width x Height (none when either is 0), filled from Source in memory order
/// where it has pixels and with opaque black elsewhere. Raises EOutOfResources.
TAlphaSection CreateAlphaDIB(Integer Width, Integer Height, const TAlphaSection* Source = nullptr);
/// Reads an inflated alpha stream into a new premultiplied section. The byte count, the header
/// and the size of the pixels are checked against each other and against what the stream holds
/// before a pixel is read; damage raises EReadError.
TAlphaSection ReadAlphaStream(TStream* Stream);
/// Inflates the zlib stream at Stream's position (at most Limit bytes of output) into a memory
/// stream; raises EReadError for damaged data.
std::unique_ptr<TMemoryStream> InflateStream(TStream* Stream, Int64 Limit);
/// Writes Data through a zlib stream at the highest level (the stream begins $78 $DA).
void DeflateToStream(TStream* Stream, const void* Data, Int64 Size);
/// Writes a section in the compressed format with straight colours (premultiplication undone so
/// that reading it back gives the same pixels).
void WriteAlphaStream(TStream* Stream, const TAlphaSection& Section);

}  // namespace xp

/// A skin piece or glyph: one premultiplied section loaded from the module's resources.
class TAlphaImage : public TObject {
  QW_CLASS(TAlphaImage, TObject)
public:
  TAlphaImage() = default;
  static TAlphaImage* CreateFromResource(std::string_view ResName);
  /// A vertical strip of Cells cells, each drawn by Draw into its rectangle; what Draw leaves
  /// untouched is transparent, what it draws opaque.
  static TAlphaImage* CreateStrip(Integer CellWidth, Integer CellHeight, Integer Cells,
                                  const std::function<void(HDC DC, const TRect& Cell, Integer Index)>& Draw);
  ~TAlphaImage() override;

  DWORD* Bits() const { return FImage.Bits; }
  HBITMAP Handle() const { return FImage.Handle; }
  Integer Width() const { return FImage.Width; }
  Integer Height() const { return FImage.Height; }
  const AnsiString& ResName() const { return FResName; }
  void FreeHandle();
  /// Reads the compressed format from Stream.
  void LoadFromStream(TStream* Stream);
  /// Loads the module's RCDATA resource ResName; raises EResNotFound when there is none.
  void LoadFromResourceName(std::string_view ResName);
  /// Gives every pixel of OldColor's red, green and blue those of NewColor; alpha stays.
  void ReplaceColor(TColor OldColor, TColor NewColor);

private:
  TAlphaSection FImage;
  AnsiString FResName;
};

class TAlphaBitmap;

/// The canvas of an alpha bitmap: a memory DC with the bitmap's section selected.
class TAlphaBitmapCanvas : public TCanvas {
  QW_CLASS(TAlphaBitmapCanvas, TCanvas)
public:
  explicit TAlphaBitmapCanvas(TAlphaBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TAlphaBitmapCanvas() override;
  TAlphaBitmap* Bitmap() const { return FBitmap; }
  void FreeContext();

protected:
  void CreateHandle() override;

private:
  TAlphaBitmap* FBitmap;
  HGDIOBJ FOldBitmap = 0;
};

/// A graphic in the compressed alpha format, drawn through its pixels' alpha or with the colour of
/// its bottom-left pixel as the transparent colour.
class TAlphaBitmap : public TGraphic {
  QW_CLASS(TAlphaBitmap, TGraphic)
public:
  TAlphaBitmap();
  ~TAlphaBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() override { return !FImage.Handle || !FImage.Width || !FImage.Height; }
  Integer Width() override { return FImage.Width; }
  Integer Height() override { return FImage.Height; }
  void SetWidth(Integer Value) override { Resize(Value, FImage.Height); }
  void SetHeight(Integer Value) override { Resize(FImage.Width, Value); }
  void SetTransparent(bool Value) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& R) override;
  /// Raise EInvalidGraphicOperation: the clipboard takes no alpha images.
  void LoadFromClipboardFormat();
  void SaveToClipboardFormat();

  virtual void DrawPart(TCanvas* ACanvas, const TRect& SourceRect, const TRect& DestRect);
  void DrawAt(TCanvas* ACanvas, Integer X, Integer Y);
  void StretchDrawTo(TCanvas* ACanvas, const TRect& R);

  TCanvas* Canvas();
  /// The section, selected in no device context.
  HBITMAP Handle();
  bool PerPixelAlpha() const { return FPerPixelAlpha; }
  void SetPerPixelAlpha(bool Value) { FPerPixelAlpha = Value; }
  bool Grayed() const { return FGrayed; }
  void SetGrayed(bool Value);
  /// Memory row Row; rows are stored bottom-up, so row 0 is the bottom row.
  DWORD* ScanLine(Integer Row);
  void BeginUpdate();
  void EndUpdate();
  /// Gives the bitmap a private copy of its pixels.
  void Unshare();

protected:
  void Changed(TObject* Sender) override;
  virtual void ReadAlphaData(TStream* Stream);

private:
  friend class TAlphaBitmapCanvas;
  void Resize(Integer AWidth, Integer AHeight);
  void SetImage(TAlphaSection Image);
  void ReleaseContext();
  /// The colour of the bottom-left pixel (the first of the memory), as straight RGB.
  TColor CornerColor() const;

  TAlphaSection FImage;
  bool FPerPixelAlpha = true;
  bool FGrayed = false;
  Integer FUpdateCount = 0;
  std::unique_ptr<TAlphaBitmapCanvas> FCanvas;
};

/// Loads a TAlphaBitmap from the module's RCDATA resource ResName.
void LoadAlphaBitmapFromResource(TAlphaBitmap* Bitmap, std::string_view ResName);

}  // namespace qw
