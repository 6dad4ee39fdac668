// Metafiles: a picture recorded by drawing on a metafile canvas and played back onto any canvas,
// at its own size or stretched; and the shared images that graphics hand from copy to copy.
//
// A metafile keeps what was drawn on its canvas as the pixels drawn, each with its coverage: what
// the drawing left untouched stays transparent, so playing the metafile back covers only what was
// drawn. (The drawing layer has no recording device, so the drawing calls themselves are not
// kept: a metafile played back larger than it was recorded is scaled as pixels.)
#pragma once

#include <memory>

#include "ui/Graphics.h"

namespace qw {

class TMetafileCanvas;

/// An image that copies of a graphic share until one of them changes it.
class TSharedImage : public TObject {
  QW_CLASS(TSharedImage, TObject)
public:
  /// Lets go of the image's handle.
  virtual void FreeHandle() {}
};

/// A bitmap's handle shared by copies of a bitmap; freed with the image.
class TBitmapImage : public TSharedImage {
  QW_CLASS(TBitmapImage, TSharedImage)
public:
  ~TBitmapImage() override { FreeHandle(); }
  void FreeHandle() override;
  HBITMAP Handle = 0;
};

/// The bitmap of an icon's image shared by copies of an icon; freed with the image.
class TIconImage : public TSharedImage {
  QW_CLASS(TIconImage, TSharedImage)
public:
  ~TIconImage() override { FreeHandle(); }
  void FreeHandle() override;
  HBITMAP Handle = 0;
};

/// What a metafile holds: the recording (32-bit pixels with premultiplied coverage), the size
/// it is shown at in hundredths of a millimetre, and its comment.
class TMetafileImage : public TSharedImage {
  QW_CLASS(TMetafileImage, TSharedImage)
public:
  TMetafileImage();
  ~TMetafileImage() override;
  void FreeHandle() override;
  std::unique_ptr<TBitmap> Recording;
  Integer MMWidth = 0, MMHeight = 0;
  Word Inch = 0;
  AnsiString CreatedBy, Description;
};

/// A recorded picture. Width and Height are in pixels at 96 per inch; MMWidth and MMHeight the
/// same size in hundredths of a millimetre. Copies share the recording until one changes.
class TMetafile : public TGraphic {
  QW_CLASS(TMetafile, TGraphic)
public:
  TMetafile();
  ~TMetafile() override;
  void Assign(TPersistent* Source) override;

  bool Empty() override;
  Integer Width() override;
  void SetWidth(Integer Value) override;
  Integer Height() override;
  void SetHeight(Integer Value) override;
  Integer MMWidth();
  void SetMMWidth(Integer Value);
  Integer MMHeight();
  void SetMMHeight(Integer Value);
  /// Units per inch of the older file form's placeable header; 0 for the enhanced form.
  Word Inch() const { return FImage->Inch; }
  void SetInch(Word Value);
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }
  const AnsiString& CreatedBy() const { return FImage->CreatedBy; }
  const AnsiString& Description() const { return FImage->Description; }

  /// The recording's bitmap handle (0: empty); setting one makes its pixels the recording (the
  /// metafile owns the handle then).
  HBITMAP Handle();
  void SetHandle(HBITMAP Value);
  bool HandleAllocated() { return !Empty(); }
  /// Gives the recording's handle to the caller, leaving the metafile empty.
  HBITMAP ReleaseHandle();
  void Clear();

  /// The file form: a header with the sizes and the comment, then the recording's pixels.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  /// Plays the recording back stretched into R.
  void Draw(TCanvas* ACanvas, const TRect& R) override;

  /// The image the metafile shares with its copies.
  TMetafileImage* Image() const { return FImage.get(); }

protected:
  bool GetTransparent() override { return true; }

private:
  friend class TMetafileCanvas;
  /// Makes the image this metafile's own before it changes.
  void Unshare();
  void TakeRecording(std::unique_ptr<TBitmap> Recording, const AnsiString& CreatedBy,
                     const AnsiString& Description);

  std::shared_ptr<TMetafileImage> FImage;
  bool FEnhanced = true;
  TMetafileCanvas* FRecorder = nullptr;
};

/// A canvas whose drawing becomes the metafile's recording when the canvas is freed. The
/// recording is the metafile's size when it has one, else the reference device's; a metafile
/// without a size takes the extent of what was drawn.
class TMetafileCanvas : public TCanvas {
  QW_CLASS(TMetafileCanvas, TCanvas)
public:
  TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
  TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, const AnsiString& CreatedBy,
                  const AnsiString& Description);
  ~TMetafileCanvas() override;

private:
  friend class TMetafile;
  TMetafile* FMetafile;
  std::unique_ptr<TBitmap> FRecording;
  AnsiString FCreatedBy, FDescription;
  bool FSized;
};

/// The picture's graphic as a metafile: an empty metafile replaces a graphic of another class.
TMetafile* PictureMetafile(TPicture* Picture);

}  // namespace qw
