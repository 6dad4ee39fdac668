// Device contexts: creation, selection, saved states, coordinate mapping, clipping and regions.
#include <cmath>
#include <utility>

#include "platform/DisplayBackend.h"
#include "platform/GdiObjects.h"
#include "platform/Screen.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Selects the stock objects. The bitmap is left alone: a surface context draws on WindowSurface,
// and CreateCompatibleDC sets its own.
void InitState(TDCState& S) {
  S.Pen = GetStockObject(BLACK_PEN);
  S.Brush = GetStockObject(WHITE_BRUSH);
  S.Font = GetStockObject(SYSTEM_FONT);
}

}  // namespace

// A context with a WindowSurface has no bitmap, whatever State.Bitmap holds; Surface and IsMono
// rely on this.
TBitmapObject* TDCObject::SelectedBitmap() const { return WindowSurface ? nullptr : FindBitmap(State.Bitmap); }

TPixelSurface* TDCObject::Surface() const {
  if (WindowSurface) return WindowSurface.get();
  TBitmapObject* Bm = SelectedBitmap();
  return Bm ? Bm->Surface.get() : nullptr;
}

bool TDCObject::IsMono() const {
  TBitmapObject* Bm = SelectedBitmap();
  return Bm && Bm->Mono;
}

// Origin is where device point 0,0 lies on the surface. Visible is in surface coordinates, and
// without it the whole surface may be drawn on.
HDC CreateSurfaceDC(HWND Wnd, std::shared_ptr<TPixelSurface> Surface, TPoint Origin, std::optional<TRegion> Visible) {
  auto D = std::make_unique<TDCObject>();
  D->Type = OBJ_DC;
  D->Wnd = Wnd;
  D->WindowSurface = std::move(Surface);
  D->Origin = Origin;
  D->Visible = std::move(Visible);
  InitState(D->State);
  return AddGdiObject(std::move(D));
}

// Changes only the target. Selected objects, mapping, clip region and saved states stay, and an
// unknown handle is ignored.
void ResetSurfaceDC(HDC DC, std::shared_ptr<TPixelSurface> Surface, TPoint Origin, std::optional<TRegion> Visible) {
  if (TDCObject* D = FindDC(DC)) {
    D->WindowSurface = std::move(Surface);
    D->Origin = Origin;
    D->Visible = std::move(Visible);
  }
}

// The argument is not read: the new context starts with the stock objects and the default bitmap.
HDC CreateCompatibleDC(HDC) {
  auto D = std::make_unique<TDCObject>();
  InitState(D->State);
  D->State.Bitmap = DefaultDCBitmap();
  return AddGdiObject(std::move(D));
}

BOOL DeleteDC(HDC DC) { return FreeDCObject(DC); }

// The object's type picks the slot, and the previous handle comes back so the caller can restore
// it. Returns 0 if either handle is unknown.
HGDIOBJ SelectObject(HDC DC, HGDIOBJ Obj) {
  TDCObject* D = FindDC(DC);
  TGdiObject* O = FindGdiObject(Obj);
  if (!D || !O) return 0;
  TDCState& S = D->State;
  switch (O->Type) {
    case OBJ_PEN: return std::exchange(S.Pen, Obj);
    case OBJ_BRUSH: return std::exchange(S.Brush, Obj);
    case OBJ_FONT: return std::exchange(S.Font, Obj);
    // For a region the result is the kind of clip now in force, not an earlier handle.
    case OBJ_REGION: return HGDIOBJ(SelectClipRgn(DC, Obj));
    case OBJ_BITMAP: {
      if (D->Type != OBJ_MEMDC) return 0;
      auto* Bm = static_cast<TBitmapObject*>(O);
      // A bitmap that is not stock belongs to one context at a time, recorded in SelectedIn.
      // Selecting it again into the same context is allowed.
      if (Bm->SelectedIn && Bm->SelectedIn != DC && !Bm->Stock) return 0;
      // The old mark is cleared before the new one is set; the other way round, reselecting the
      // same bitmap would leave it unmarked.
      if (TBitmapObject* Old = D->SelectedBitmap()) Old->SelectedIn = 0;
      if (!Bm->Stock) Bm->SelectedIn = DC;
      D->MonoDefault = Bm->Stock;
      HBITMAP Old = S.Bitmap;
      S.Bitmap = Obj;
      // A clip region does not carry over to the new bitmap.
      S.ClipRgn.reset();
      return Old;
    }
    default: return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC DC, UINT Type) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  switch (Type) {
    case OBJ_PEN: return D->State.Pen;
    case OBJ_BRUSH: return D->State.Brush;
    case OBJ_FONT: return D->State.Font;
    case OBJ_BITMAP: return D->State.Bitmap;
    default: return 0;
  }
}

COLORREF SetDCBrushColor(HDC DC, COLORREF C) {
  TDCObject* D = FindDC(DC);
  return D ? std::exchange(D->State.DCBrushColor, C) : CLR_INVALID;
}

COLORREF SetDCPenColor(HDC DC, COLORREF C) {
  TDCObject* D = FindDC(DC);
  return D ? std::exchange(D->State.DCPenColor, C) : CLR_INVALID;
}

// The level returned counts from 1 and can be passed to RestoreDC. The copy covers State only, not
// Origin, Visible or the surface.
int SaveDC(HDC DC) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  D->Saved.push_back(D->State);
  return int(D->Saved.size());
}

BOOL RestoreDC(HDC DC, int Saved) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  int N = int(D->Saved.size());
  // A negative value counts back from the newest state: with 3 saved, -1 means level 3 and -3
  // level 1. A positive value is the level itself, and 0 is refused.
  int Target = Saved < 0 ? N + Saved + 1 : Saved;
  if (Target < 1 || Target > N) return 0;
  HBITMAP Before = D->State.Bitmap;
  D->State = D->Saved[size_t(Target - 1)];
  // The restored level goes too, with those above it: restoring level 2 of 3 leaves one.
  D->Saved.resize(size_t(Target - 1));
  // A saved state holds only the bitmap's handle, and the bitmap may have been deleted or selected
  // elsewhere since. The SelectedIn marks are therefore brought in line with the restored handle.
  if (D->State.Bitmap != Before) {
    if (TBitmapObject* Old = FindBitmap(Before)) Old->SelectedIn = 0;
    TBitmapObject* Bm = FindBitmap(D->State.Bitmap);
    if (!Bm || (Bm->SelectedIn && Bm->SelectedIn != DC)) {
      D->State.Bitmap = DefaultDCBitmap();  // the saved bitmap is gone or taken
    } else if (!Bm->Stock) {
      Bm->SelectedIn = DC;
    }
  }
  return 1;
}

// Makes a setter that returns the previous value and a getter; both return Fail for an unknown
// context. Values are stored unchecked, unlike in QW_DC_MODE below, which refuses those outside Lo
// to Hi and returns 0.
#define QW_DC_ACCESSOR(Type, Name, Field, Fail)               \
  Type Set##Name(HDC DC, Type Value) {                        \
    TDCObject* D = FindDC(DC);                                \
    return D ? std::exchange(D->State.Field, Value) : (Fail); \
  }                                                           \
  Type Get##Name(HDC DC) {                                    \
    TDCObject* D = FindDC(DC);                                \
    return D ? D->State.Field : (Fail);                       \
  }
QW_DC_ACCESSOR(COLORREF, BkColor, BkColor, CLR_INVALID)
QW_DC_ACCESSOR(COLORREF, TextColor, TextColor, CLR_INVALID)
QW_DC_ACCESSOR(UINT, TextAlign, TextAlign, 0xFFFFFFFF)
#undef QW_DC_ACCESSOR

#define QW_DC_MODE(Name, Field, Lo, Hi)               \
  int Set##Name(HDC DC, int Value) {                  \
    TDCObject* D = FindDC(DC);                        \
    if (!D || Value < (Lo) || Value > (Hi)) return 0; \
    return std::exchange(D->State.Field, Value);      \
  }                                                   \
  int Get##Name(HDC DC) {                             \
    TDCObject* D = FindDC(DC);                        \
    return D ? D->State.Field : 0;                    \
  }
QW_DC_MODE(BkMode, BkMode, TRANSPARENT, OPAQUE)
QW_DC_MODE(ROP2, Rop2, R2_BLACK, R2_WHITE)
QW_DC_MODE(StretchBltMode, StretchMode, BLACKONWHITE, HALFTONE)
QW_DC_MODE(PolyFillMode, PolyFillMode, ALTERNATE, WINDING)
#undef QW_DC_MODE

BOOL SetBrushOrgEx(HDC DC, int X, int Y, TPoint* Old) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  if (Old) *Old = D->State.BrushOrg;
  D->State.BrushOrg = {X, Y};
  return 1;
}

BOOL GetBrushOrgEx(HDC DC, TPoint* Org) {
  TDCObject* D = FindDC(DC);
  if (!D || !Org) return 0;
  *Org = D->State.BrushOrg;
  return 1;
}

int GetDeviceCaps(HDC DC, int Index) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  TPixelSurface* S = D->Surface();
  switch (Index) {
    case HORZRES: return S ? S->Width : 0;
    case VERTRES: return S ? S->Height : 0;
    // Millimetres at 96 pixels per inch: 1920 pixels give 1920 * 254 / 960 = 508. Multiplying
    // first keeps the precision.
    case HORZSIZE: return S ? S->Width * 254 / 960 : 0;
    case VERTSIZE: return S ? S->Height * 254 / 960 : 0;
    // Only a selected bitmap can be monochrome; a window reports the screen's depth, and other
    // contexts 32.
    case BITSPIXEL: return D->IsMono() ? 1 : D->WindowSurface ? ScreenColorDepth() : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP;
    case SIZEPALETTE: return 0;
    case SHADEBLENDCAPS: return 0x7F;
    default: return 0;
  }
}

// ---- Coordinates

namespace {

// Fixed extents of the metric modes: logical units per inch over 96 pixels per inch.
void MetricExtents(TDCState& S) {
  int Units;
  switch (S.MapMode) {
    case MM_LOMETRIC: Units = 254; break;
    case MM_HIMETRIC: Units = 2540; break;
    case MM_LOENGLISH: Units = 100; break;
    case MM_HIENGLISH: Units = 1000; break;
    case MM_TWIPS: Units = 1440; break;
    // The remaining modes keep the extents they have.
    default: return;
  }
  S.WindowExt = {Units, Units};
  // The negative height makes y grow upwards: in MM_LOMETRIC, 127 units up is 127 * 96 / 254 = 48
  // pixels towards the top.
  S.ViewportExt = {96, -96};
}

// Isotropic mode keeps one scale for both axes: the smaller one wins.
void FixIsotropic(TDCState& S) {
  // A zero window extent would make the divisions below fail.
  if (S.MapMode != MM_ISOTROPIC || !S.WindowExt.cx || !S.WindowExt.cy) return;
  double SX = std::abs(double(S.ViewportExt.cx) / S.WindowExt.cx);
  double SY = std::abs(double(S.ViewportExt.cy) / S.WindowExt.cy);
  // The axis with the larger scale has its viewport extent reduced, keeping its sign so a flipped
  // axis stays flipped. Window 100 by 100 with viewport 200 by 100 has scales 2 and 1, so the
  // viewport becomes 100 by 100.
  if (SX > SY) {
    int V = int(std::lround(S.WindowExt.cx * SY));
    S.ViewportExt.cx = S.ViewportExt.cx < 0 ? -std::abs(V) : std::abs(V);
  } else if (SY > SX) {
    int V = int(std::lround(S.WindowExt.cy * SX));
    S.ViewportExt.cy = S.ViewportExt.cy < 0 ? -std::abs(V) : std::abs(V);
  }
}

// Maps one coordinate as (V - From) * ToExt / FromExt + To. A zero FromExt sends every value to To
// instead of dividing by zero.
Integer MapOne(Integer V, Integer From, Integer FromExt, Integer ToExt, Integer To) {
  if (FromExt == 0) return To;
  // The product is taken in 64 bits so large extents do not overflow it. With extents 2 to 1, a
  // distance of 5 becomes 3 and -5 becomes -3.
  Int64 N = Int64(V - From) * ToExt;
  // Round half away from zero, as MulDiv does.
  Int64 Q = (N >= 0) == (FromExt > 0) ? (std::abs(N) + std::abs(FromExt) / 2) / std::abs(FromExt)
                                      : -((std::abs(N) + std::abs(FromExt) / 2) / std::abs(FromExt));
  return Integer(Q) + To;
}

}  // namespace

// Converts in place between logical and device coordinates. MM_TEXT only shifts; the other modes
// also scale, and the way back swaps the roles of window and viewport. D.Origin is not included,
// so callers that need surface coordinates add it themselves.
void MapPoints(const TDCState& S, TPoint* P, int Count, bool ToDevice) {
  for (int I = 0; I < Count; ++I) {
    if (S.MapMode == MM_TEXT) {
      if (ToDevice) P[I] = {P[I].X - S.WindowOrg.X + S.ViewportOrg.X, P[I].Y - S.WindowOrg.Y + S.ViewportOrg.Y};
      else P[I] = {P[I].X - S.ViewportOrg.X + S.WindowOrg.X, P[I].Y - S.ViewportOrg.Y + S.WindowOrg.Y};
    } else if (ToDevice) {
      P[I] = {MapOne(P[I].X, S.WindowOrg.X, S.WindowExt.cx, S.ViewportExt.cx, S.ViewportOrg.X),
              MapOne(P[I].Y, S.WindowOrg.Y, S.WindowExt.cy, S.ViewportExt.cy, S.ViewportOrg.Y)};
    } else {
      P[I] = {MapOne(P[I].X, S.ViewportOrg.X, S.ViewportExt.cx, S.WindowExt.cx, S.WindowOrg.X),
              MapOne(P[I].Y, S.ViewportOrg.Y, S.ViewportExt.cy, S.WindowExt.cy, S.WindowOrg.Y)};
    }
  }
}

int SetMapMode(HDC DC, int Mode) {
  TDCObject* D = FindDC(DC);
  if (!D || Mode < MM_TEXT || Mode > MM_ANISOTROPIC) return 0;
  int Old = std::exchange(D->State.MapMode, Mode);
  // MM_TEXT returns to one pixel per unit and the metric modes get their fixed extents. The two
  // scalable modes start from whatever extents were in force. Origins are kept in every case.
  if (Mode == MM_TEXT) {
    D->State.WindowExt = {1, 1};
    D->State.ViewportExt = {1, 1};
  }
  MetricExtents(D->State);
  return Old;
}

int GetMapMode(HDC DC) {
  TDCObject* D = FindDC(DC);
  return D ? D->State.MapMode : 0;
}

namespace {

// Shared by the origin and extent setters; the member pointer picks the field. Old is filled
// before any refusal, so it is valid even when nothing changes.
template <class T>
BOOL SetPair(HDC DC, T TDCState::*Field, T Value, T* Old, bool Extent) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  if (Old) *Old = D->State.*Field;
  if (Extent) {
    // Extents only change in the two scalable modes.
    if (D->State.MapMode != MM_ISOTROPIC && D->State.MapMode != MM_ANISOTROPIC) return 1;
    // A zero extent has no scale. The check is compiled only for TSize, as points have no cx.
    if constexpr (std::is_same_v<T, TSize>)
      if (Value.cx == 0 || Value.cy == 0) return 0;
  }
  D->State.*Field = Value;
  // Has an effect only in isotropic mode, where a new extent on one axis may force the other
  // viewport extent to shrink.
  FixIsotropic(D->State);
  return 1;
}

template <class T>
BOOL GetPair(HDC DC, T TDCState::*Field, T* Out) {
  TDCObject* D = FindDC(DC);
  if (!D || !Out) return 0;
  *Out = D->State.*Field;
  return 1;
}

}  // namespace

BOOL SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) { return SetPair(DC, &TDCState::WindowOrg, {X, Y}, Old, false); }
BOOL GetWindowOrgEx(HDC DC, TPoint* P) { return GetPair(DC, &TDCState::WindowOrg, P); }
BOOL SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old) {
  return SetPair(DC, &TDCState::ViewportOrg, {X, Y}, Old, false);
}
BOOL GetViewportOrgEx(HDC DC, TPoint* P) { return GetPair(DC, &TDCState::ViewportOrg, P); }
BOOL SetWindowExtEx(HDC DC, int X, int Y, TSize* Old) { return SetPair(DC, &TDCState::WindowExt, {X, Y}, Old, true); }
BOOL GetWindowExtEx(HDC DC, TSize* S) { return GetPair(DC, &TDCState::WindowExt, S); }
BOOL SetViewportExtEx(HDC DC, int X, int Y, TSize* Old) {
  return SetPair(DC, &TDCState::ViewportExt, {X, Y}, Old, true);
}
BOOL GetViewportExtEx(HDC DC, TSize* S) { return GetPair(DC, &TDCState::ViewportExt, S); }

BOOL OffsetWindowOrgEx(HDC DC, int DX, int DY, TPoint* Old) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  return SetWindowOrgEx(DC, D->State.WindowOrg.X + DX, D->State.WindowOrg.Y + DY, Old);
}

// The step is in device units, while OffsetWindowOrgEx takes logical ones.
BOOL OffsetViewportOrgEx(HDC DC, int DX, int DY, TPoint* Old) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  return SetViewportOrgEx(DC, D->State.ViewportOrg.X + DX, D->State.ViewportOrg.Y + DY, Old);
}

// The result is relative to the context's own origin, not to the surface.
BOOL LPtoDP(HDC DC, TPoint* P, int Count) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  MapPoints(D->State, P, Count, true);
  return 1;
}

BOOL DPtoLP(HDC DC, TPoint* P, int Count) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  MapPoints(D->State, P, Count, false);
  return 1;
}

BOOL MoveToEx(HDC DC, int X, int Y, TPoint* Old) {
  TDCObject* D = FindDC(DC);
  if (!D) return 0;
  if (Old) *Old = D->State.CurPos;
  // Kept in logical units as given, so a later change of mapping moves the point on the device.
  D->State.CurPos = {X, Y};
  return 1;
}

BOOL GetCurrentPositionEx(HDC DC, TPoint* P) {
  TDCObject* D = FindDC(DC);
  if (!D || !P) return 0;
  *P = D->State.CurPos;
  return 1;
}

// ---- Draw targets and clipping

TRegion EffectiveClip(const TDCObject& D, const TPixelSurface& S) {
  // The drawable area is the overlap of the surface, the visible region and the application's clip
  // region. The first two are in surface coordinates already.
  TRegion R = D.Visible ? D.Visible->Intersected(S.Bounds()) : TRegion(S.Bounds());
  if (D.State.ClipRgn) {
    // The clip region is stored in device coordinates, so a copy is shifted by Origin; shifting
    // the stored one would move it further on each call.
    TRegion C = *D.State.ClipRgn;
    C.Offset(D.Origin.X, D.Origin.Y);
    R = R.Intersected(C);
  }
  return R;
}

TDrawTarget::TDrawTarget(HDC DC) : FDC(FindDC(DC)) {
  if (!FDC) return;
  FSurface = FDC->Surface();
  FBitmap = FDC->SelectedBitmap();
  // An indirect bitmap has its surface filled before drawing, and the destructor stores it back if
  // something was written.
  if (FBitmap && FBitmap->Indirect()) FBitmap->LoadSurface();
}

TDrawTarget::~TDrawTarget() {
  if (!*this) return;  // no device context, or one with nothing to draw on: nothing was written
  if (FBitmap && FBitmap->Indirect() && FWritten) FBitmap->StoreSurface();
  // The damage reported is the bounding box of the whole clip, not just the pixels touched.
  if (FWritten && FDC->WindowSurface && ws::Display()) ws::NoteDamage(*FSurface, Clip().Bounds());
}

const TRegion& TDrawTarget::Clip() {
  // Worked out on first use and kept for the life of the target, so a clip change made in the
  // meantime is not seen.
  if (!FClip) FClip = EffectiveClip(*FDC, *FSurface);
  return *FClip;
}

// Goes from logical to device to surface coordinates, rounding to whole pixels.
TPoint TDrawTarget::ToSurface(TPoint P) const {
  MapPoints(FDC->State, &P, 1, true);
  return P + FDC->Origin;
}

// Pixels per logical unit, with sign; a negative value means a flipped axis. MM_LOMETRIC gives 96
// / 254, about 0.378.
double TDrawTarget::ScaleX() const {
  const TDCState& S = FDC->State;
  return S.MapMode == MM_TEXT || !S.WindowExt.cx ? 1.0 : double(S.ViewportExt.cx) / S.WindowExt.cx;
}

double TDrawTarget::ScaleY() const {
  const TDCState& S = FDC->State;
  return S.MapMode == MM_TEXT || !S.WindowExt.cy ? 1.0 : double(S.ViewportExt.cy) / S.WindowExt.cy;
}

// The same path as ToSurface, but without rounding, for drawing that needs fractions of a pixel.
double TDrawTarget::ToSurfaceX(double X) const {
  const TDCState& S = FDC->State;
  return (X - S.WindowOrg.X) * ScaleX() + S.ViewportOrg.X + FDC->Origin.X;
}

double TDrawTarget::ToSurfaceY(double Y) const {
  const TDCState& S = FDC->State;
  return (Y - S.WindowOrg.Y) * ScaleY() + S.ViewportOrg.Y + FDC->Origin.Y;
}

TRect TDrawTarget::ToSurface(const TRect& R) const {
  // A flipped axis swaps the corners, so the rectangle is put in order again.
  return TRect(ToSurface(R.TopLeft()), ToSurface(R.BottomRight())).Normalized();
}

namespace {

// The application clip region in device coordinates, from a logical rectangle.
TRegion DeviceRect(TDCObject& D, int L, int T, int R, int B) {
  TPoint P[2] = {{L, T}, {R, B}};
  MapPoints(D.State, P, 2, true);
  return TRegion(TRect(P[0], P[1]).Normalized());
}

TRect DeviceBounds(const TDCObject& D) {
  // The surface seen from the context's origin: 800 by 600 with Origin 10,20 gives -10,-20 to
  // 790,580.
  if (TPixelSurface* S = D.Surface()) return {-D.Origin.X, -D.Origin.Y, S->Width - D.Origin.X, S->Height - D.Origin.Y};
  return {};
}

// Reports the kind of the whole effective clip, not of the application's region alone, so the
// result can be empty though ClipRgn is not.
int ClipResult(TDCObject& D) {
  TPixelSurface* S = D.Surface();
  return S ? EffectiveClip(D, *S).Complexity() : NULLREGION;
}

}  // namespace

int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode) {
  TDCObject* D = FindDC(DC);
  if (!D) return ERROR;
  TRegionObject* R = FindRegion(Rgn);
  // No region with RGN_COPY removes the clip region; an unknown handle is treated the same way.
  // The other modes need a region.
  if (!R) {
    if (Mode != RGN_COPY) return ERROR;
    D->State.ClipRgn.reset();
    return ClipResult(*D);
  }
  if (Mode == RGN_COPY || !D->State.ClipRgn) {
    // With no clip region yet, the whole device area stands in for it, so RGN_DIFF for instance
    // leaves everything but the given region.
    TRegion Current = D->State.ClipRgn ? *D->State.ClipRgn : TRegion(DeviceBounds(*D));
    D->State.ClipRgn = Mode == RGN_COPY ? R->Rgn : TRegion::Combine(Current, R->Rgn, Mode);
  } else {
    D->State.ClipRgn = TRegion::Combine(*D->State.ClipRgn, R->Rgn, Mode);
  }
  return ClipResult(*D);
}

int SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

int IntersectClipRect(HDC DC, int L, int T, int R, int B) {
  TDCObject* D = FindDC(DC);
  if (!D) return ERROR;
  TRegion Rc = DeviceRect(*D, L, T, R, B);
  // With no clip region, the rectangle alone becomes the clip.
  D->State.ClipRgn = D->State.ClipRgn ? D->State.ClipRgn->Intersected(Rc) : Rc;
  return ClipResult(*D);
}

int ExcludeClipRect(HDC DC, int L, int T, int R, int B) {
  TDCObject* D = FindDC(DC);
  if (!D) return ERROR;
  TRegion Rc = DeviceRect(*D, L, T, R, B);
  // There must be an area to subtract from, so a missing clip region starts as the full device
  // area.
  TRegion Current = D->State.ClipRgn ? *D->State.ClipRgn : TRegion(DeviceBounds(*D));
  D->State.ClipRgn = Current.Subtracted(Rc);
  return ClipResult(*D);
}

int OffsetClipRgn(HDC DC, int DX, int DY) {
  TDCObject* D = FindDC(DC);
  if (!D) return ERROR;
  if (D->State.ClipRgn) {
    // The offset is logical but the region is in device units. Mapping both points and taking the
    // difference cancels the origins and leaves the scale: 254 units in MM_LOMETRIC move it 96
    // pixels.
    TPoint P[2] = {{0, 0}, {DX, DY}};
    MapPoints(D->State, P, 2, true);
    D->State.ClipRgn->Offset(P[1].X - P[0].X, P[1].Y - P[0].Y);
  }
  return ClipResult(*D);
}

int GetClipBox(HDC DC, TRect* Box) {
  TDCObject* D = FindDC(DC);
  TPixelSurface* S = D ? D->Surface() : nullptr;
  if (!S || !Box) return ERROR;
  TRegion C = EffectiveClip(*D, *S);
  TRect B = C.Bounds();
  // Undoes the mapping in reverse: surface to device by removing Origin, then device to logical.
  B.Offset(-D->Origin.X, -D->Origin.Y);
  TPoint P[2] = {B.TopLeft(), B.BottomRight()};
  MapPoints(D->State, P, 2, false);
  *Box = TRect(P[0], P[1]).Normalized();
  return C.Complexity();
}

// Copies only the application's region, in device coordinates, into an existing region. Returns 1
// on success, 0 if there is none and -1 for a bad handle.
int GetClipRgn(HDC DC, HRGN Rgn) {
  TDCObject* D = FindDC(DC);
  TRegionObject* R = FindRegion(Rgn);
  if (!D || !R) return -1;
  if (!D->State.ClipRgn) return 0;
  R->Rgn = *D->State.ClipRgn;
  return 1;
}

BOOL PtVisible(HDC DC, int X, int Y) {
  TDrawTarget T(DC);
  if (!T) return 0;
  T.ReadOnly();
  TPoint P = T.ToSurface(TPoint{X, Y});
  return T.Clip().Contains(P.X, P.Y);
}

BOOL RectVisible(HDC DC, const TRect* R) {
  TDrawTarget T(DC);
  if (!T || !R) return 0;
  return T.Clip().Intersects(T.ToSurface(*R));
}

// ---- Regions

namespace {

// The object table takes ownership; callers get only the handle.
HRGN NewRegion(TRegion R) {
  auto O = std::make_unique<TRegionObject>();
  O->Rgn = std::move(R);
  return AddGdiObject(std::move(O));
}

}  // namespace

// The corners may come in any order.
HRGN CreateRectRgn(int L, int T, int R, int B) { return NewRegion(TRegion(TRect(L, T, R, B).Normalized())); }
HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }
HRGN CreateEllipticRgn(int L, int T, int R, int B) { return NewRegion(TRegion::Ellipse({L, T, R, B})); }
HRGN CreateEllipticRgnIndirect(const TRect& R) { return CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom); }
HRGN CreateRoundRectRgn(int L, int T, int R, int B, int W, int H) {
  return NewRegion(TRegion::RoundRect({L, T, R, B}, W, H));
}
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode) {
  if (!Points || Count < 2) return 0;
  // A single polygon is passed as a list of one, with Count as its only length.
  return NewRegion(TRegion::Polygons(Points, &Count, 1, FillMode));
}
HRGN CreatePolyPolygonRgn(const TPoint* Points, const int* Counts, int Polygons, int FillMode) {
  if (!Points || !Counts || Polygons < 1) return 0;
  return NewRegion(TRegion::Polygons(Points, Counts, Polygons, FillMode));
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
  TRegionObject *D = FindRegion(Dest), *A = FindRegion(Src1);
  // RGN_COPY ignores Src2, so A stands in for it and passes the check below. Dest must already
  // exist, as its content is replaced and no region is created.
  TRegionObject* B = Mode == RGN_COPY ? A : FindRegion(Src2);
  if (!D || !A || !B || Mode < RGN_AND || Mode > RGN_COPY) return ERROR;
  D->Rgn = TRegion::Combine(A->Rgn, B->Rgn, Mode);
  return D->Rgn.Complexity();
}

BOOL SetRectRgn(HRGN Rgn, int L, int T, int R, int B) {
  TRegionObject* O = FindRegion(Rgn);
  if (!O) return 0;
  // The handle stays valid; only the region behind it changes.
  O->Rgn = TRegion(TRect(L, T, R, B).Normalized());
  return 1;
}

int OffsetRgn(HRGN Rgn, int DX, int DY) {
  TRegionObject* O = FindRegion(Rgn);
  if (!O) return ERROR;
  O->Rgn.Offset(DX, DY);
  return O->Rgn.Complexity();
}

int GetRgnBox(HRGN Rgn, TRect* Box) {
  TRegionObject* O = FindRegion(Rgn);
  if (!O || !Box) return ERROR;
  *Box = O->Rgn.Bounds();
  return O->Rgn.Complexity();
}

BOOL EqualRgn(HRGN A, HRGN B) {
  TRegionObject *RA = FindRegion(A), *RB = FindRegion(B);
  // Two unknown handles do not count as equal.
  return RA && RB && RA->Rgn == RB->Rgn;
}

BOOL PtInRegion(HRGN Rgn, int X, int Y) {
  TRegionObject* O = FindRegion(Rgn);
  return O && O->Rgn.Contains(X, Y);
}

BOOL RectInRegion(HRGN Rgn, const TRect* R) {
  TRegionObject* O = FindRegion(Rgn);
  // Normalized first, so a rectangle with swapped corners still matches.
  return O && R && O->Rgn.Intersects(R->Normalized());
}

}  // namespace qw
