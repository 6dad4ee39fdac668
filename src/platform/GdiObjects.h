// The drawing layer's objects behind the handles: pixel surfaces, pens, brushes, fonts, bitmaps,
// regions and device contexts. Private to src/ui/.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Region.h"

namespace qw {

class TFontInstance;

/// 32-bit top-down BGRA pixels, premultiplied where alpha matters.
struct TPixelSurface {
  Integer Width = 0;
  Integer Height = 0;
  DWORD* Bits = nullptr;  // Width * Height pixels, rows of Width
  std::vector<DWORD> Storage;
  TRect Damage;  // a window surface's pixels changed since the display last showed them

  TPixelSurface() = default;
  TPixelSurface(Integer W, Integer H, DWORD Fill = 0) { Resize(W, H, Fill); }
  TPixelSurface(const TPixelSurface&) = delete;
  TPixelSurface& operator=(const TPixelSurface&) = delete;
  void Resize(Integer W, Integer H, DWORD Fill = 0);
  DWORD* Row(Integer Y) const { return Bits + size_t(Y) * Width; }
  TRect Bounds() const { return {0, 0, Width, Height}; }
};

/// The bytes of one row of DIB bits of a width and depth (rows are padded to 4 bytes), in 64 bits.
Int64 DibStride(Int64 Width, int BitCount);

/// An opaque pixel of a colour.
constexpr DWORD PixelOf(COLORREF C) { return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }
constexpr COLORREF ColorOfPixel(DWORD P) { return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16); }

struct TGdiObject {
  explicit TGdiObject(DWORD AType) : Type(AType) {}
  virtual ~TGdiObject() = default;
  DWORD Type;
  bool Stock = false;
};

struct TPenObject : TGdiObject {
  TPenObject() : TGdiObject(OBJ_PEN) {}
  LOGPEN Log;
};

struct TBrushObject : TGdiObject {
  TBrushObject() : TGdiObject(OBJ_BRUSH) {}
  LOGBRUSH Log;
  // Pattern brushes keep their own copy of the pattern's pixels.
  std::vector<DWORD> Pattern;
  Integer PatternWidth = 0, PatternHeight = 0;
  bool PatternMono = false;  // monochrome: white pixels take the background colour
};

struct TFontObject : TGdiObject {
  TFontObject() : TGdiObject(OBJ_FONT) {}
  LOGFONT Log;
};

struct TRegionObject : TGdiObject {
  TRegionObject() : TGdiObject(OBJ_REGION) {}
  TRegion Rgn;
};

/// A bitmap: its pixels are always reachable as a 32-bit surface. A DIB section of another depth
/// or a bottom-up one keeps the caller's bits as the truth and converts around each drawing call.
struct TBitmapObject : TGdiObject {
  TBitmapObject() : TGdiObject(OBJ_BITMAP) {}
  std::shared_ptr<TPixelSurface> Surface = std::make_shared<TPixelSurface>();
  bool Mono = false;  // a monochrome device bitmap: only black and white pixels
  bool IsDIB = false;
  Word BitCount = 32;
  bool TopDown = true;
  std::vector<RGBQUAD> Palette;
  std::vector<Byte> Native;  // the DIB's own bits when they are not the surface
  HDC SelectedIn = 0;
  Integer Stride() const;
  bool Indirect() const { return IsDIB && (BitCount != 32 || !TopDown); }
  void* Bits() { return Indirect() ? static_cast<void*>(Native.data()) : Surface->Bits; }
  void LoadSurface();   // native bits to the surface
  void StoreSurface();  // surface to native bits
};

/// One saved state of a device context.
struct TDCState {
  HPEN Pen = 0;
  HBRUSH Brush = 0;
  HFONT Font = 0;
  HBITMAP Bitmap = 0;
  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  COLORREF DCBrushColor = 0xFFFFFF;
  COLORREF DCPenColor = 0;
  int BkMode = OPAQUE;
  UINT TextAlign = TA_LEFT | TA_TOP;
  int Rop2 = R2_COPYPEN;
  int StretchMode = BLACKONWHITE;
  int PolyFillMode = ALTERNATE;
  int MapMode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt{1, 1}, ViewportExt{1, 1};
  TPoint CurPos;
  TPoint BrushOrg;
  std::optional<TRegion> ClipRgn;  // device coordinates of the DC
};

/// A device context: drawing state over a surface. A window's DC draws on its top-level window's
/// surface at an origin, inside the window's visible region.
struct TDCObject : TGdiObject {
  TDCObject() : TGdiObject(OBJ_MEMDC) {}
  TDCState State;
  std::vector<TDCState> Saved;
  HWND Wnd = 0;
  std::shared_ptr<TPixelSurface> WindowSurface;  // window and screen DCs
  TPoint Origin;                                 // device (0,0) on the surface
  std::optional<TRegion> Visible;                // surface coordinates; none: the whole surface
  bool MonoDefault = true;                       // a memory DC with its default 1x1 bitmap
  // The scaled font of the selected font at the last scale (font handles are never reused).
  HFONT CachedFont = 0;
  double CachedScale = 0;
  TFontInstance* CachedInstance = nullptr;
  // Where text goes instead of the pixels (platform/GlyphSink.h); empty: painted.
  std::function<void(const struct TGlyphRun&)> GlyphSink;

  TPixelSurface* Surface() const;
  TBitmapObject* SelectedBitmap() const;
  bool IsMono() const;
};

// Handle table.
HGDIOBJ AddGdiObject(std::unique_ptr<TGdiObject> Obj);
TGdiObject* FindGdiObject(HGDIOBJ H);
template <class T>
T* FindGdi(HGDIOBJ H, DWORD Type) {
  TGdiObject* O = FindGdiObject(H);
  return O && O->Type == Type ? static_cast<T*>(O) : nullptr;
}
TDCObject* FindDC(HDC DC);
/// Frees a DC object (DeleteDC and ReleaseDC).
BOOL FreeDCObject(HDC DC);
/// The 1x1 monochrome bitmap a new memory DC starts with.
HBITMAP DefaultDCBitmap();
inline TPenObject* FindPen(HPEN H) { return FindGdi<TPenObject>(H, OBJ_PEN); }
inline TBrushObject* FindBrush(HBRUSH H) { return FindGdi<TBrushObject>(H, OBJ_BRUSH); }
inline TFontObject* FindFont(HFONT H) { return FindGdi<TFontObject>(H, OBJ_FONT); }
inline TBitmapObject* FindBitmap(HBITMAP H) { return FindGdi<TBitmapObject>(H, OBJ_BITMAP); }
inline TRegionObject* FindRegion(HRGN H) { return FindGdi<TRegionObject>(H, OBJ_REGION); }

/// A DC over a window's surface, for the window system.
HDC CreateSurfaceDC(HWND Wnd, std::shared_ptr<TPixelSurface> Surface, TPoint Origin, std::optional<TRegion> Visible);
/// Moves a window DC to a new surface, origin and visible region (the window moved or resized).
void ResetSurfaceDC(HDC DC, std::shared_ptr<TPixelSurface> Surface, TPoint Origin, std::optional<TRegion> Visible);

/// What one drawing call works on: the surface, the clipping in surface coordinates and the
/// coordinate mapping. Keeps the bits of an indirect DIB in step for the call's duration.
class TDrawTarget {
public:
  explicit TDrawTarget(HDC DC);
  ~TDrawTarget();
  TDrawTarget(const TDrawTarget&) = delete;
  TDrawTarget& operator=(const TDrawTarget&) = delete;

  explicit operator bool() const { return FSurface != nullptr; }
  TDCObject& DC() const { return *FDC; }
  TDCState& State() const { return FDC->State; }
  TPixelSurface& Surface() const { return *FSurface; }
  const TRegion& Clip();
  /// Logical to surface coordinates (mapping mode, origins and the DC's origin).
  TPoint ToSurface(TPoint P) const;
  double ToSurfaceX(double X) const;
  double ToSurfaceY(double Y) const;
  /// Scale of logical to device units.
  double ScaleX() const;
  double ScaleY() const;
  TRect ToSurface(const TRect& R) const;
  /// The call only reads: an indirect DIB need not be written back.
  void ReadOnly() { FWritten = false; }

private:
  TDCObject* FDC = nullptr;
  TPixelSurface* FSurface = nullptr;
  TBitmapObject* FBitmap = nullptr;
  std::optional<TRegion> FClip;
  bool FWritten = true;
};

/// Device clipping region of a DC in surface coordinates (cached per call by TDrawTarget).
TRegion EffectiveClip(const TDCObject& DC, const TPixelSurface& S);
void MapPoints(const TDCState& S, TPoint* P, int Count, bool ToDevice);

// Shared painting helpers (Paint.cpp).
/// The 16 binary mixes of SetROP2 on the colour bits; the result is opaque.
DWORD ApplyRop2(int Rop2, DWORD Pen, DWORD Dst);
/// Pixels of a brush at surface positions.
class TBrushPaint {
public:
  TBrushPaint(const TDCState& State, HBRUSH Brush, TPoint SurfaceBrushOrg);
  bool Null() const { return FNull; }
  /// False where the brush leaves the pixel alone (hatch background in transparent mode).
  bool At(Integer X, Integer Y, DWORD& Pixel) const;
  bool Solid() const { return FSolid; }
  DWORD Color() const { return FColor; }

private:
  bool FNull = false, FSolid = true, FTransparentBk = false;
  DWORD FColor = 0, FBk = 0;
  int FHatch = -1;
  const TBrushObject* FPattern = nullptr;
  DWORD FPatFore = 0, FPatBack = 0;
  TPoint FOrg;
};
/// Applies Paint with the DC's mix to every pixel of Area inside the clipping.
void FillRegionWith(TDrawTarget& T, const TRegion& Area, const TBrushPaint& Paint, int Rop2);
void FillRectWith(TDrawTarget& T, const TRect& SurfaceRect, const TBrushPaint& Paint, int Rop2);
/// Fills pixels whose coverage (an A8 mask over Box) is at least half.
void FillMaskWith(TDrawTarget& T, const TRect& Box, const Byte* Mask, int MaskStride, const TBrushPaint& Paint,
                  int Rop2);
/// A one-pixel line with the pen's style (the last point is not drawn unless Last is set).
void DrawCosmeticLine(TDrawTarget& T, TPoint A, TPoint B, DWORD Color, UINT Style, int Rop2, int& StylePos,
                      bool Last = false);
COLORREF ResolveColor(COLORREF C);

// Fonts (Fonts.cpp).
/// The scaled font a DC's selected font gives in its mapping.
TFontInstance* FontOfDC(TDrawTarget& T);
TFontInstance* FontOfDC(HDC DC);

}  // namespace qw
