// A recorded page: what is drawn on a metafile's canvas is kept in the metafile, which can be
// played back onto any canvas and is known to the host by a 32-bit handle while it lives.
#pragma once

#include <memory>

#include "ui/Graphics.h"

namespace qw {

class TPageMetafile : public TObject {
  QW_CLASS(TPageMetafile, TObject)
public:
  /// An empty page of A4 at 96 pixels per inch until it is given a size.
  TPageMetafile();
  ~TPageMetafile() override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  /// Sizes the page; what was recorded is dropped.
  void SetSize(Integer AWidth, Integer AHeight);
  /// The handle under which FromHandle finds the metafile; never 0, never reused.
  Cardinal Handle() const { return FHandle; }
  static TPageMetafile* FromHandle(Cardinal AHandle);

  /// Plays the page back, stretched to the rectangle.
  void Draw(TCanvas* ACanvas, const TRect& ARect);
  /// The recorded page.
  TBitmap* Picture() { return FPicture.get(); }

private:
  Integer FWidth = 794, FHeight = 1123;
  Cardinal FHandle;
  std::unique_ptr<TBitmap> FPicture;
};

/// A canvas that records onto a metafile; the page is complete once the canvas is freed.
class TPageCanvas : public TCanvas {
  QW_CLASS(TPageCanvas, TCanvas)
public:
  /// AReference is the device the page is meant for (0: the screen); it is not drawn on.
  TPageCanvas(TPageMetafile* AMetafile, HDC AReference);
  ~TPageCanvas() override;

private:
  TPageMetafile* FMetafile;
};

}  // namespace qw
