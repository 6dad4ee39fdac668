// The graphics unit's records of font, pen and brush data, icon and cursor files and shared
// resources, the recall objects that put a font, pen or brush back as it was, and its globals.
#pragma once

#include <memory>

#include "ui/Graphics.h"

namespace qw {

/// A font's data: the short string of its name holds at most 31 characters.
struct TFontData {
  HFONT Handle = 0;
  Integer Height = 0;
  Integer Orientation = 0;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style;
  TFontCharset Charset = 0;
  char Name[32] = {};
};
struct TPenData {
  HPEN Handle = 0;
  TColor Color = 0;
  Integer Width = 0;
  TPenStyle Style = psSolid;
};
struct TBrushData {
  HBRUSH Handle = 0;
  TColor Color = 0;
  TBitmap* Bitmap = nullptr;
  TBrushStyle Style = bsSolid;
  bool OwnsBitmap = false;
};
/// The header of an icon or cursor file, and one image's entry in it.
struct TCursorOrIcon {
  Word Reserved = 0;
  Word wType = 0;
  Word Count = 0;
};
struct TIconRec {
  Byte Width = 0;
  Byte Height = 0;
  Word Colors = 0;
  Word Reserved1 = 0;
  Word Reserved2 = 0;
  Integer DIBSize = 0;
  Integer DIBOffset = 0;
};
struct TResData {
  Cardinal Handle = 0;
};
/// A shared graphics resource: the next in its list, a count of users, its handle and hash.
struct TResource {
  TResource* Next = nullptr;
  Integer RefCount = 0;
  Cardinal Handle = 0;
  Word HashCode = 0;
  Byte Data[24] = {};
};

/// The font data new fonts start with.
TFontData DefFontData();
/// The 16-colour palette handle and the switch to make device-dependent bitmaps only.
extern Cardinal SystemPalette16;
extern bool DDBsOnly;

/// Keeps a copy of a graphics object and puts it back when freed (Forget: leaves it as it is).
template <class T>
class TRecallOf : public TPersistent {
public:
  explicit TRecallOf(T* Reference) : FReference(Reference), FStorage(std::make_unique<T>()) {
    if (Reference) FStorage->Assign(Reference);
  }
  ~TRecallOf() override {
    if (FReference) FReference->Assign(FStorage.get());
  }
  void Store() {
    if (FReference) FStorage->Assign(FReference);
  }
  void Forget() { FReference = nullptr; }
  T* Reference() const { return FReference; }

private:
  T* FReference;
  std::unique_ptr<T> FStorage;
};

class TFontRecall : public TRecallOf<TFont> {
  QW_CLASS(TFontRecall, TPersistent)
public:
  using TRecallOf::TRecallOf;
};
class TPenRecall : public TRecallOf<TPen> {
  QW_CLASS(TPenRecall, TPersistent)
public:
  using TRecallOf::TRecallOf;
};
class TBrushRecall : public TRecallOf<TBrush> {
  QW_CLASS(TBrushRecall, TPersistent)
public:
  using TRecallOf::TRecallOf;
};

/// The number of bytes a row of pixels takes, rows aligned to Alignment bits.
Integer BytesPerScanline(Integer PixelsPerScanline, Integer BitsPerPixel, Integer Alignment);
/// An 8x8 checkerboard of the two colours, the pattern of dithered brushes.
TBitmap* AllocPatternBitmap(TColor BkColor, TColor FgColor);

}  // namespace qw
