/*
 * Turns a logical font into a cached, measured font, and text into code points. FontOfDC takes
 * font and scale from a device context and asks FontInstance, which maps the face name to a
 * family, loads a face through fontconfig and FreeType, and builds one TFontInstance per distinct
 * set of properties. Faces and instances sit in one locked cache that is not emptied, so the raw
 * pointers handed out stay valid while the process runs. Each instance has a second lock for its
 * glyph metrics, which are measured on first use.
 */
#include "platform/Fonts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "base/Utf16.h"
#include "base/Utf8.h"
#include "platform/DrawingLibraries.h"
#include "platform/GdiObjects.h"

namespace qw {

namespace {

// The design's face names and the installed family each is drawn with. Names not listed (and
// not DejaVu families themselves) fall back to the first row's family, so that what is drawn never
// depends on which other fonts a machine happens to have.
struct TFontMap {
  const char* Face;
  const char* Family;
};
// The row with the empty name must stay first, because MappedFamily falls back to index 0;
// KnownFaceNames leaves it out.
constexpr TFontMap cFontMap[] = {
    {"", "DejaVu Sans"},
    {"MS Sans Serif", "DejaVu Sans Condensed"},
    {"Microsoft Sans Serif", "DejaVu Sans Condensed"},
    {"MS Shell Dlg", "DejaVu Sans Condensed"},
    {"MS Shell Dlg 2", "DejaVu Sans Condensed"},
    {"Tahoma", "DejaVu Sans Condensed"},
    {"Arial", "DejaVu Sans Condensed"},
    {"Arial Narrow", "DejaVu Sans Condensed"},
    {"Helvetica", "DejaVu Sans Condensed"},
    {"System", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Trebuchet MS", "DejaVu Sans"},
    {"Lucida Sans Unicode", "DejaVu Sans"},
    {"Small Fonts", "DejaVu Sans Condensed"},
    {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
    {"Times New Roman", "DejaVu Serif"},
    {"Times", "DejaVu Serif"},
    {"Georgia", "DejaVu Serif"},
    {"DejaVu Sans", "DejaVu Sans"},
    {"DejaVu Sans Condensed", "DejaVu Sans Condensed"},
    {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"DejaVu Serif", "DejaVu Serif"},
    {"DejaVu Serif Condensed", "DejaVu Serif Condensed"},
};

// Ignores case byte by byte. The cast to Byte matters: std::tolower is undefined for negative
// values, which a plain char may hold.
bool SameText(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(Byte(X)) == std::tolower(Byte(Y));
         });
}

struct TFaceKey {
  std::string Family;
  bool Bold, Italic;
  bool operator<(const TFaceKey& K) const {
    return std::tie(Family, Bold, Italic) < std::tie(K.Family, K.Bold, K.Italic);
  }
};

struct TFaceEntry {
  cairo_font_face_t* Face = nullptr;
  bool FixedPitch = false;
  // These stand when a face has no OS/2 table. FontInstance divides a cell height by their sum, so
  // the sum must not be zero.
  double WinAscent = 0.93, WinDescent = 0.24;  // per em
  std::string Family;
};

struct TFontCache {
  std::mutex Lock;
  FT_Library Library = nullptr;
  std::map<TFaceKey, TFaceEntry> Faces;
  // The key is family, bold, italic, em size in 1/64 pixel, antialiasing, underline and
  // strike-out. The unique_ptr keeps an instance at one address for the pointers given out.
  std::map<std::tuple<std::string, bool, bool, int, bool, bool, bool>, std::unique_ptr<TFontInstance>> Instances;

  TFontCache() { FT_Init_FreeType(&Library); }
};

TFontCache& Cache() {
  static TFontCache* C = new TFontCache;  // lives as long as the process; fonts outlive statics
  return *C;
}

// The file of an installed face of Family nearest to the wanted weight and slant.
std::string FindFontFile(const std::string& Family, bool Bold, bool Italic) {
  FcInit();
  FcPattern* Pat = FcPatternCreate();
  FcObjectSet* Set = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* Fonts = FcFontList(nullptr, Pat, Set);
  bool WantCondensed = Family.find("Condensed") != std::string::npos;
  std::string Best;
  int BestScore = 1 << 30;
  for (int I = 0; Fonts && I < Fonts->nfont; ++I) {
    FcPattern* F = Fonts->fonts[I];
    bool Match = false;
    FcChar8* Name;
    // A font can carry several family names, and a match on one of them is enough.
    for (int N = 0; FcPatternGetString(F, FC_FAMILY, N, &Name) == FcResultMatch; ++N)
      Match = Match || SameText(reinterpret_cast<const char*>(Name), Family);
    FcChar8* File;
    if (!Match || FcPatternGetString(F, FC_FILE, 0, &File) != FcResultMatch) continue;
    int Weight = FC_WEIGHT_REGULAR, Slant = FC_SLANT_ROMAN, Width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(F, FC_WEIGHT, 0, &Weight);
    FcPatternGetInteger(F, FC_SLANT, 0, &Slant);
    FcPatternGetInteger(F, FC_WIDTH, 0, &Width);
    // The lowest score wins, and the steps make width outweigh slant and slant outweigh weight.
    // When bold upright is wanted, an upright book face scores 125 and a bold oblique one 1000, so
    // the upright face is taken.
    int Score = std::abs(Weight - (Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_BOOK)) +
                ((Slant != FC_SLANT_ROMAN) != Italic ? 1000 : 0) +
                ((Width < FC_WIDTH_NORMAL) != WantCondensed ? 10000 : 0);
    // Copied because File points into the font set, which is destroyed before the function
    // returns.
    std::string Path = reinterpret_cast<const char*>(File);
    // Equal scores go to the smaller path, so the choice does not depend on the order in which
    // fontconfig lists the files.
    if (Score < BestScore || (Score == BestScore && Path < Best)) {
      BestScore = Score;
      Best = Path;
    }
  }
  if (Fonts) FcFontSetDestroy(Fonts);
  FcObjectSetDestroy(Set);
  FcPatternDestroy(Pat);
  return Best;
}

// Called with the cache locked.
TFaceEntry& FaceFor(TFontCache& C, const std::string& Family, bool Bold, bool Italic) {
  TFaceKey Key{Family, Bold, Italic};
  auto It = C.Faces.find(Key);
  if (It != C.Faces.end()) return It->second;
  TFaceEntry E;
  E.Family = Family;
  std::string File = FindFontFile(Family, Bold, Italic);
  if (File.empty() && Family != "DejaVu Sans") {
    // Recurses once at most, as "DejaVu Sans" itself does not enter this branch. The result is
    // also stored under the requested key, which saves a second search for the missing family.
    TFaceEntry& Fallback = FaceFor(C, "DejaVu Sans", Bold, Italic);
    return C.Faces.emplace(Key, Fallback).first->second;
  }
  FT_Face Face = nullptr;
  if (!File.empty() && FT_New_Face(C.Library, File.c_str(), 0, &Face) == 0) {
    E.FixedPitch = FT_IS_FIXED_WIDTH(Face);
    // The units_per_EM test prevents a division by zero. An ascent of 1901 in 2048 units gives
    // about 0.93.
    if (auto* OS2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(Face, FT_SFNT_OS2)); OS2 && Face->units_per_EM) {
      E.WinAscent = double(OS2->usWinAscent) / Face->units_per_EM;
      E.WinDescent = double(OS2->usWinDescent) / Face->units_per_EM;
    }
    // Cairo does not take ownership of Face, which must stay open as long as the cairo face is in
    // use; here both stay with the cache.
    E.Face = cairo_ft_font_face_create_for_ft_face(Face, 0);
  } else {
    // The last resort, when no file was found or FreeType could not open it; the default ascent
    // and descent then apply.
    E.Face = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                        Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  return C.Faces.emplace(Key, E).first->second;
}

}  // namespace

// The result points into the static table, so it stays valid and needs no copy.
std::string_view MappedFamily(std::string_view FaceName) {
  for (const TFontMap& M : cFontMap)
    if (SameText(M.Face, FaceName)) return M.Family;
  return cFontMap[0].Family;
}

std::vector<std::string> KnownFaceNames() {
  std::vector<std::string> Names;
  for (const TFontMap& M : cFontMap)
    if (*M.Face) Names.push_back(M.Face);
  return Names;
}

TFontInstance::TFontInstance(cairo_font_face_t* Face, double Em, const LOGFONT& Log, bool Antialias, bool FixedPitch,
                             const std::string& Family)
    : FLog(Log), FFamily(Family) {
  cairo_matrix_t FontMatrix, Identity;
  cairo_matrix_init_scale(&FontMatrix, Em, Em);
  cairo_matrix_init_identity(&Identity);
  cairo_font_options_t* Opt = cairo_font_options_create();
  // Fixed settings, whatever the user's configuration says: the same pixels everywhere.
  cairo_font_options_set_antialias(Opt, Antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(Opt, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(Opt, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_subpixel_order(Opt, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  // Must exist before the Glyph calls below, since Measure works through FScaled.
  FScaled = cairo_scaled_font_create(Face, &FontMatrix, &Identity, Opt);
  cairo_font_options_destroy(Opt);

  cairo_font_extents_t FE;
  cairo_scaled_font_extents(FScaled, &FE);
  TEXTMETRIC& M = FMetrics;
  // The 0.01 keeps rounding noise from costing a pixel: 12.004 gives 12, while 12.3 gives 13.
  M.tmAscent = LongInt(std::ceil(FE.ascent - 0.01));
  M.tmDescent = LongInt(std::ceil(FE.descent - 0.01));
  M.tmHeight = M.tmAscent + M.tmDescent;
  // The part of the cell beyond the em: height 19 with an em of 16 gives 3.
  M.tmInternalLeading = std::max(0, M.tmHeight - LongInt(std::lround(Em)));
  M.tmExternalLeading = 0;
  M.tmAveCharWidth = Glyph('x').Advance;
  int MaxW = 0;
  // Also fills the glyph cache for printable ASCII, 32 to 126.
  for (char32_t C = 32; C < 127; ++C) MaxW = std::max(MaxW, Glyph(C).Advance);
  M.tmMaxCharWidth = std::max(MaxW, LongInt(std::lround(FE.max_x_advance)));
  M.tmWeight = Log.lfWeight ? Log.lfWeight : FW_NORMAL;
  M.tmOverhang = 0;
  M.tmDigitizedAspectX = M.tmDigitizedAspectY = 96;
  M.tmFirstChar = 32;
  M.tmLastChar = char(126);
  M.tmDefaultChar = '?';
  M.tmBreakChar = ' ';
  M.tmItalic = Log.lfItalic ? 1 : 0;
  M.tmUnderlined = Log.lfUnderline ? 1 : 0;
  M.tmStruckOut = Log.lfStrikeOut ? 1 : 0;
  // As on the platform, the "fixed pitch" bit is set for variable-pitch fonts.
  M.tmPitchAndFamily =
      Byte(TMPF_TRUETYPE | TMPF_VECTOR | (FixedPitch ? 0 : TMPF_FIXED_PITCH) | (FixedPitch ? FF_MODERN : FF_SWISS));
  M.tmCharSet = Log.lfCharSet;
  FThickness = std::max(1.0, std::round(Em / 14));
  // The underline must end within the descent. An em of 36 gives thickness 3 and offset 4, but a
  // descent of 6 limits the offset to 3.
  FUnderlinePos = std::min<double>(M.tmDescent - FThickness, std::max(1.0, std::round(Em / 9)));
  FStrikePos = std::round(M.tmAscent / 3.0);
}

TFontInstance::~TFontInstance() { cairo_scaled_font_destroy(FScaled); }

TFontInstance::TGlyph TFontInstance::Measure(char32_t C) {
  TGlyph G;
  // Locked for the index lookup alone, as cairo uses the face itself when it measures below. If
  // there is no face, Index stays 0, the missing glyph.
  FT_Face Face = cairo_ft_scaled_font_lock_face(FScaled);
  if (Face) {
    G.Index = FT_Get_Char_Index(Face, C);
    cairo_ft_scaled_font_unlock_face(FScaled);
  }
  cairo_glyph_t CG{G.Index, 0, 0};
  cairo_text_extents_t E;
  cairo_scaled_font_glyph_extents(FScaled, &CG, 1, &E);
  G.Advance = int(std::lround(E.x_advance));
  // A blank such as the space has no ink, so its whole advance ends up in abcC.
  if (E.width > 0) {
    G.Abc.abcA = int(std::floor(E.x_bearing));
    G.Abc.abcB = UINT(std::ceil(E.x_bearing + E.width) - G.Abc.abcA);
  } else {
    G.Abc.abcA = 0;
    G.Abc.abcB = 0;
  }
  // The three parts must add up to the advance: 8 with A 1 and B 6 leaves 1. C is negative when
  // the ink reaches past the advance.
  G.Abc.abcC = G.Advance - G.Abc.abcA - int(G.Abc.abcB);
  return G;
}

// The reference stays good after the lock is released: ASCII glyphs sit in a fixed array, and an
// unordered_map does not move its elements when it grows.
const TFontInstance::TGlyph& TFontInstance::Glyph(char32_t C) {
  std::lock_guard<std::mutex> L(FLock);
  return GlyphLocked(C);
}

// The caller must hold FLock. Each character is measured once and then served from the cache.
const TFontInstance::TGlyph& TFontInstance::GlyphLocked(char32_t C) {
  if (C < 128) {
    if (!FAsciiDone[C]) {
      FAscii[C] = Measure(C);
      FAsciiDone[C] = true;
    }
    return FAscii[C];
  }
  auto It = FOther.find(C);
  if (It == FOther.end()) It = FOther.emplace(C, Measure(C)).first;
  return It->second;
}

int TFontInstance::TextWidth(std::u32string_view Text) {
  std::lock_guard<std::mutex> L(FLock);
  int W = 0;
  // Uses GlyphLocked because Glyph would lock the same mutex again. Advances are simply added,
  // without kerning.
  for (char32_t C : Text) W += GlyphLocked(C).Advance;
  return W;
}

void TFontInstance::Layout(std::u32string_view Text, std::vector<TGlyph>& Out) {
  std::lock_guard<std::mutex> L(FLock);
  Out.clear();
  Out.reserve(Text.size());
  for (char32_t C : Text) Out.push_back(GlyphLocked(C));
}

TFontInstance* FontInstance(const LOGFONT& Log, double Scale) {
  TFontCache& C = Cache();
  // Held through lookup and creation, so two threads cannot build the same instance twice; FaceFor
  // relies on it too.
  std::lock_guard<std::mutex> L(C.Lock);
  std::string Family(MappedFamily(Log.lfFaceName));
  // Weights collapse to two: semibold and heavier count as bold, the rest as regular.
  bool Bold = Log.lfWeight >= FW_SEMIBOLD, Italic = Log.lfItalic != 0;
  TFaceEntry& Face = FaceFor(C, Family, Bold, Italic);
  // Negative heights give the character height, positive ones the cell height.
  double Em;
  if (Log.lfHeight < 0) Em = -Log.lfHeight * Scale;
  else if (Log.lfHeight > 0) Em = Log.lfHeight * Scale / (Face.WinAscent + Face.WinDescent);
  else Em = 12;
  // Nearly equal sizes share an instance: 13.3 becomes 851, and the font is built at 851 / 64,
  // about 13.297. The smallest em is 1 pixel.
  int EmKey = int(std::lround(std::max(1.0, Em) * 64));
  bool AA = Log.lfQuality != NONANTIALIASED_QUALITY;
  auto Key = std::make_tuple(Family, Bold, Italic, EmKey, AA, Log.lfUnderline != 0, Log.lfStrikeOut != 0);
  auto It = C.Instances.find(Key);
  if (It != C.Instances.end()) return It->second.get();
  auto Inst = std::make_unique<TFontInstance>(Face.Face, EmKey / 64.0, Log, AA, Face.FixedPitch, Face.Family);
  return C.Instances.emplace(Key, std::move(Inst)).first->second.get();
}

namespace {

TFontInstance* CachedFontOf(TDCObject& D, double Scale) {
  // Repeated text calls on one device context end here without touching the shared cache or its
  // lock.
  if (D.CachedInstance && D.CachedFont == D.State.Font && D.CachedScale == Scale) return D.CachedInstance;
  TFontObject* F = FindFont(D.State.Font);
  // A handle that no longer names a font draws with the system font. CachedFont still records the
  // handle asked for, so the next call hits the cache.
  if (!F) F = FindFont(GetStockObject(SYSTEM_FONT));
  D.CachedFont = D.State.Font;
  D.CachedScale = Scale;
  D.CachedInstance = FontInstance(F->Log, Scale);
  return D.CachedInstance;
}

}  // namespace

// An upward-pointing axis makes the scale negative, but a font size needs its magnitude.
TFontInstance* FontOfDC(TDrawTarget& T) { return CachedFontOf(T.DC(), std::abs(T.ScaleY())); }

TFontInstance* FontOfDC(HDC DC) {
  TDCObject* D = FindDC(DC);
  if (!D) return nullptr;
  const TDCState& S = D->State;
  // A viewport height of 200 over a window height of 100 gives 2. A zero window extent counts as
  // scale 1, which avoids dividing by it.
  double Scale = S.MapMode == MM_TEXT || !S.WindowExt.cy ? 1.0 : std::abs(double(S.ViewportExt.cy) / S.WindowExt.cy);
  return CachedFontOf(*D, Scale);
}

std::u32string CodePoints(std::string_view S) {
  std::u32string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    char32_t C = DecodeUtf8(S, I);
    Out.push_back(C == Utf8Invalid ? 0xFFFD : C);
  }
  return Out;
}

std::u32string CodePoints(std::u16string_view S) {
  std::u32string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    // A surrogate pair takes two units and gives one code point, so the result can be shorter than
    // S.
    const char32_t C = DecodeUtf16(S, I);
    Out.push_back(IsSurrogate(C) ? U'\uFFFD' : C);  // a lone surrogate shows as the replacement
  }
  return Out;
}

}  // namespace qw
