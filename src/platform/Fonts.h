// Font resolution and scaled fonts: the one table that maps the design's face names to the
// installed DejaVu families, and cached glyph metrics. Private to src/ui/.
#pragma once

#include "platform/DrawingLibraries.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Gdi.h"

namespace qw {

/// The installed family a design face name is drawn with.
std::string_view MappedFamily(std::string_view FaceName);
/// The face names the table knows (what the screen offers as its fonts).
std::vector<std::string> KnownFaceNames();

/// A font at one pixel size, upright; rotation is applied when drawing.
class TFontInstance {
public:
  struct TGlyph {
    unsigned long Index = 0;
    int Advance = 0;
    ABC Abc;
  };

  TFontInstance(cairo_font_face_t* Face, double EmPixels, const LOGFONT& Log, bool Antialias, bool FixedPitch,
                const std::string& Family);
  ~TFontInstance();
  TFontInstance(const TFontInstance&) = delete;
  TFontInstance& operator=(const TFontInstance&) = delete;

  const TGlyph& Glyph(char32_t C);
  int TextWidth(std::u32string_view Text);
  /// The glyphs of a run, looked up together.
  void Layout(std::u32string_view Text, std::vector<TGlyph>& Out);
  cairo_scaled_font_t* Scaled() const { return FScaled; }
  const TEXTMETRIC& Metrics() const { return FMetrics; }
  const LOGFONT& Log() const { return FLog; }
  const std::string& Family() const { return FFamily; }
  double UnderlinePos() const { return FUnderlinePos; }  // below the baseline
  double StrikePos() const { return FStrikePos; }        // above the baseline
  double LineThickness() const { return FThickness; }

private:
  cairo_scaled_font_t* FScaled = nullptr;
  LOGFONT FLog;
  std::string FFamily;
  TEXTMETRIC FMetrics{};
  double FUnderlinePos = 1, FStrikePos = 3, FThickness = 1;
  std::mutex FLock;
  TGlyph FAscii[128];
  bool FAsciiDone[128] = {};
  std::unordered_map<char32_t, TGlyph> FOther;
  TGlyph Measure(char32_t C);
  const TGlyph& GlyphLocked(char32_t C);
};

/// The shared instance for a logical font at a device scale (logical units to pixels).
TFontInstance* FontInstance(const LOGFONT& Log, double Scale);

/// The code points of UTF-8 text (a malformed byte reads as U+FFFD) or of UTF-16 text.
std::u32string CodePoints(std::string_view S);
std::u32string CodePoints(std::u16string_view S);

}  // namespace qw
