// The anti-aliased text renderer of the control library: each character of a font is rendered
// once, large, shrunk by averaging into a grey coverage mask and kept in a cache of glyph sets
// (one set per font); captions are assembled from the masks and blended over their background.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/Graphics.h"

namespace qw {

/// A 24-bit top-down section with a memory DC, pixels blue, green, red.
class TFastBMP : public TObject {
  QW_CLASS(TFastBMP, TObject)
public:
  TFastBMP(Integer AWidth, Integer AHeight);
  ~TFastBMP() override;
  TFastBMP(const TFastBMP&) = delete;
  TFastBMP& operator=(const TFastBMP&) = delete;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  /// The bytes that complete a row to a multiple of four, and the row length.
  Integer Gap() const { return FWidth % 4; }
  Integer RowSize() const { return 3 * FWidth + Gap(); }
  Byte* Row(Integer Y) const { return FBits + Y * RowSize(); }
  HDC DC() const { return FDC; }
  HBITMAP Handle() const { return FHandle; }
  void FillRectColor(Integer X, Integer Y, TColor Color, Integer AHeight, Integer AWidth);
  /// Each pixel of Dest becomes the mean of the Factor x Factor block of this image.
  void DownsampleTo(TFastBMP& Dest, Integer DestWidth, Integer Factor, Integer DestHeight) const;

private:
  Integer FWidth, FHeight;
  Byte* FBits = nullptr;
  HBITMAP FHandle = 0;
  HDC FDC = 0;
  HGDIOBJ FOld = 0;
};

/// A rendered character: coverage bytes row by row (255 paper, 0 ink).
struct TSmoothGlyph {
  std::vector<Byte> Data;
  Integer Height = -1;
  Integer Width = -1;
  Integer Advance = 0;
  bool Rendered() const { return Width != -1 || Height != -1; }
};

/// The glyphs of one font, by code point.
class TSmoothSymbolSet : public TObject {
  QW_CLASS(TSmoothSymbolSet, TObject)
public:
  explicit TSmoothSymbolSet(TFont* AFont);
  TFont* Font() const { return FFont.get(); }
  /// The glyph of a code point, rendered on first use.
  const TSmoothGlyph& Glyph(char32_t C);
  /// The cache memory the set holds: its glyph records and their coverage bytes.
  Int64 Memory() const { return FMemory; }
  void Clear();

private:
  std::unique_ptr<TFont> FFont;
  std::unordered_map<char32_t, TSmoothGlyph> FGlyphs;
  Int64 FMemory = 0;
};

/// Whether a set made for font A serves font B (height or size, name, pitch, pixels per inch and
/// style; not the colour).
bool FontsMatch(TFont* A, TFont* B);

void SmoothDrawText(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                    TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags, TEllipsisPosition Ellipsis);
/// One pass in one colour.
void SmoothDrawTextPass(TCanvas* Canvas, const TRect& Rect, std::u16string_view Text, TFont* Font, TColor Color,
                        TAlignment Alignment, TTextLayout Layout, TXPDrawCaptionFlags Flags,
                        TEllipsisPosition Ellipsis);
/// The width of the widest line of Text as laid out in Rect (the canvas's font).
Integer SmoothTextWidthInRect(TCanvas* Canvas, std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags);
Integer SmoothTextHeightInRect(TCanvas* Canvas, std::u16string_view Text, const TRect& Rect, TXPDrawCaptionFlags Flags);
/// The same for an empty rectangle with dcfMultiline: lines break only at CR LF.
Integer SmoothTextWidth(TCanvas* Canvas, std::u16string_view Text);
Integer SmoothTextHeight(TCanvas* Canvas, std::u16string_view Text);

namespace xp {

/// The glyph cache: slots 1 to SmoothCacheSlots, each empty or holding one set.
inline constexpr Integer SmoothCacheSlots = 1000;
inline constexpr Int64 SmoothCacheLimit = 1000000;
/// The set for a font, made (and perhaps another evicted) when no slot's set matches.
TSmoothSymbolSet* SmoothSymbolSet(TFont* Font);
/// The slot (1-based) of the set that serves Font; 0 when none does.
Integer SmoothCacheSlotOf(TFont* Font);
/// What every set of the cache holds, counted as TSmoothSymbolSet::Memory.
Int64 SmoothCacheMemory();
Integer SmoothCacheUsedSlots();
/// The scale factor a glyph of a font whose "X" is XHeight pixels high is rendered at.
Integer SmoothRenderFactor(Integer XHeight);

}  // namespace xp

}  // namespace qw
