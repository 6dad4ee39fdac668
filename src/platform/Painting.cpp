// Painting: invalid regions, WM_PAINT and WM_NCPAINT, window DCs over the top-level surfaces,
// the window frame and pictures of windows.
#include <algorithm>
#include <cstring>

#include "platform/ImageFile.h"
#include "platform/Screen.h"
#include "platform/Screenshot.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

namespace {

// The surface behind GetDC(0), made on first use and guarded by gScreenLock. It is handed out as a
// shared pointer, so a holder keeps the old surface alive after a resize replaces it.
std::shared_ptr<TPixelSurface> gScreen;
std::mutex gScreenLock;

std::shared_ptr<TPixelSurface> ScreenSurface() {
  std::lock_guard<std::mutex> G(gScreenLock);
  TRect V = VirtualScreenRect();
  // Only a change of size makes a new surface, and nothing drawn on the old one is carried over,
  // unlike in EnsureSurface.
  if (!gScreen || gScreen->Width != V.Width() || gScreen->Height != V.Height())
    gScreen = std::make_shared<TPixelSurface>(V.Width(), V.Height(), PixelOf(GetSysColor(COLOR_DESKTOP)));
  return gScreen;
}

// Where a window's rectangle (or client rectangle) lies on its top-level window's surface.
TRect SurfaceRect(const TWnd& W, bool Client) {
  HWND Top = TopLevelOf(W.Handle);
  TWnd* T = FindWnd(Top);
  TRect Screen = ScreenWindowRect(W);
  TPoint O = T ? T->Rect.TopLeft() : TPoint();
  // W.Client is relative to the window's own corner. With the top-level window at (100, 50), a
  // child at screen (130, 90) and a client area starting at (2, 2), the client lies at (132, 92)
  // on screen and at (32, 42) on the surface.
  TRect R = Client ? W.Client.Translated(Screen.Left, Screen.Top) : Screen;
  return R.Translated(-O.X, -O.Y);
}

// The part of the surface a window covers: its rectangle, cut to its shape when it has one.
TRegion WindowArea(const TWnd& W) {
  const TRect R = SurfaceRect(W, false);
  if (!W.Shape) return TRegion(R);
  // Work on a copy: the shape is stored relative to the window's corner, and Offset moves the
  // region in place.
  TRegion S = *W.Shape;
  S.Offset(R.Left, R.Top);
  return S.Intersected(R);
}

// The part of the surface a window's DC may draw on.
TRegion VisibleRegion(const TWnd& W, bool Client, bool ClipChildren) {
  // Holds the window tree still while parents, siblings and children are walked.
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  // Cutting with WindowArea makes a window's shape limit its client DC as well as its window DC.
  TRegion R = TRegion(SurfaceRect(W, Client)).Intersected(WindowArea(W));
  const TWnd* Cur = &W;
  // Climb to the top-level window, cutting at each level to the parent's client area.
  // WS_CLIPSIBLINGS is read from Cur, so siblings covering an ancestor are cut out too when that
  // ancestor has the style.
  while (Cur->Parent) {
    TWnd* P = FindWnd(Cur->Parent);
    if (!P) break;
    R = R.Intersected(SurfaceRect(*P, true));
    if (P->Shape) R = R.Intersected(WindowArea(*P));
    if (Cur->Style & WS_CLIPSIBLINGS)
      for (HWND S : P->Children) {
        // Children are listed front to back, so the siblings before this one lie over it and the
        // ones after it lie beneath.
        if (S == Cur->Handle) break;
        if (TWnd* SW = FindWnd(S); SW && (SW->Style & WS_VISIBLE)) R = R.Subtracted(WindowArea(*SW));
      }
    Cur = P;
  }
  if (ClipChildren)
    for (HWND C : W.Children)
      if (TWnd* CW = FindWnd(C); CW && (CW->Style & WS_VISIBLE)) R = R.Subtracted(WindowArea(*CW));
  return R;
}

std::shared_ptr<TPixelSurface> SurfaceOf(const TWnd& W) {
  TWnd* T = FindWnd(TopLevelOf(W.Handle));
  return T ? T->Surface : nullptr;
}

// Makes a DC whose origin is the corner of the client area or of the whole window. Extra is
// relative to that same corner; it narrows the visible region, or is cut out of it when Exclude is
// set. Returns 0 when the top-level window has no surface.
HDC MakeWindowDC(TWnd& W, bool Client, std::optional<TRegion> Extra, bool Exclude = false) {
  auto S = SurfaceOf(W);
  if (!S) return 0;
  TRect R = SurfaceRect(W, Client);
  TRegion Vis = VisibleRegion(W, Client, Client && (W.Style & WS_CLIPCHILDREN));
  if (Extra) {
    TRegion E = *Extra;
    E.Offset(R.Left, R.Top);
    Vis = Exclude ? Vis.Subtracted(E) : Vis.Intersected(E);
  }
  // A kept DC is set up afresh on each request, as the window may have moved, been resized or been
  // covered since. Extra narrows it too, until the next reset.
  if (W.OwnDC && Client) {
    ResetSurfaceDC(W.OwnDC, S, R.TopLeft(), Vis);
    return W.OwnDC;
  }
  HDC DC = CreateSurfaceDC(W.Handle, S, R.TopLeft(), Vis);
  // A DC narrowed by Extra is not kept. If the first DC of a CS_OWNDC window comes from
  // BeginPaint, it is an ordinary one that EndPaint frees.
  if ((W.Class->Style & CS_OWNDC) && Client && !Extra) W.OwnDC = DC;
  return DC;
}

}  // namespace

void EnsureSurface(TWnd& W) {
  // Child windows draw on the surface of their top-level window, so they get none of their own.
  if (W.Parent) return;
  int Wd = std::max(1, W.Rect.Width()), Ht = std::max(1, W.Rect.Height());
  if (W.Surface && W.Surface->Width == Wd && W.Surface->Height == Ht) return;
  auto S = std::make_shared<TPixelSurface>(Wd, Ht, PixelOf(GetSysColor(COLOR_BTNFACE)));
  // Going from 100x80 to 120x60 copies 60 rows of 100 pixels; the 20 new columns keep the button
  // face colour the surface was filled with.
  if (W.Surface) {  // keep what was drawn
    for (Integer Y = 0; Y < std::min(Ht, W.Surface->Height); ++Y)
      std::copy_n(W.Surface->Row(Y), std::min(Wd, W.Surface->Width), S->Row(Y));
  }
  W.Surface = std::move(S);
}

// While Redraw is off the window asks for no painting, but its invalid region and flags stay, so
// the paint falls due once Redraw is on again.
bool NeedsPaint(const TWnd& W) { return W.Redraw && (!W.Invalid.IsEmpty() || W.InternalPaint || W.FrameNeeded); }

namespace {

// Looks for a window due for painting, parents before children and front children first. Filter
// admits that window and its descendants; others are still searched through, since the filter
// window may lie below them.
HWND FindPaintIn(HWND H, HWND Filter) {
  TWnd* W = FindWnd(H);
  // A hidden window hides its whole subtree, whatever the children's own styles say.
  if (!W || !(W->Style & WS_VISIBLE)) return 0;
  if (NeedsPaint(*W) && (Filter == 0 || H == Filter || IsChild(Filter, H))) return H;
  for (HWND C : W->Children)
    if (HWND P = FindPaintIn(C, Filter)) return P;
  return 0;
}

}  // namespace

HWND FindPaintWindow(HWND Filter) {
  // This filter value stands for no window at all, so no paint is reported.
  if (Filter == HWND(-1)) return 0;
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  for (HWND H : ThreadTopLevels(UiThreadId()))
    if (HWND P = FindPaintIn(H, Filter)) return P;
  return 0;
}

void ForgetWindowPaint(HWND) {}

// Adds Area, in client coordinates, or the whole client area when null, to the invalid region, and
// passes the overlap on to visible children. The children's parts are gathered under the lock and
// handled after this block releases it. Children are entered with Children and Frame both true, so
// their own descendants and frames follow whatever the first call asked for.
void InvalidateTree(HWND Wnd, const TRegion* Area, bool Erase, bool Children, bool Frame) {
  std::vector<std::pair<HWND, TRegion>> Kids;
  Cardinal Thread = 0;
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    TWnd* W = FindWnd(Wnd);
    if (!W) return;
    TRect Client(0, 0, W->Client.Width(), W->Client.Height());
    TRegion Add = Area ? Area->Intersected(Client) : TRegion(Client);
    W->Invalid = W->Invalid.United(Add);
    // An area wholly outside the client adds nothing, so it must not ask for an erase either.
    if (!Add.IsEmpty()) W->EraseNeeded |= Erase;
    TRect In = FrameInsets(W->Style, W->ExStyle);
    if (Frame && (In.Left || In.Top || In.Right || In.Bottom)) W->FrameNeeded = true;
    Thread = W->ThreadId;
    if (Children)
      for (HWND C : W->Children) {
        TWnd* CW = FindWnd(C);
        if (!CW || !(CW->Style & WS_VISIBLE)) continue;
        TRegion Sub = Add.Intersected(CW->Rect);
        if (Sub.IsEmpty()) continue;
        // From the parent's client coordinates to the child's: with the child at x 10 and its
        // client area 2 further in, the parent's x 30 becomes 18. Parts over the child's frame
        // fall outside its client area and are cut off in the recursive call.
        Sub.Offset(-CW->Rect.Left - CW->Client.Left, -CW->Rect.Top - CW->Client.Top);
        Kids.emplace_back(C, std::move(Sub));
      }
  }
  for (auto& [C, Sub] : Kids) InvalidateTree(C, &Sub, Erase, true, true);
  WakeQueueOf(Thread);
}

BOOL InvalidateRect(HWND Wnd, const TRect* R, BOOL Erase) {
  if (!Wnd) {
    // Without a window, each enumerated window is invalidated whole and R is ignored.
    EnumWindows([&](HWND H) {
      InvalidateRect(H, nullptr, Erase);
      return BOOL(1);
    });
    return 1;
  }
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  std::optional<TRegion> Area;
  if (R) Area = TRegion(R->Normalized());
  // With WS_CLIPCHILDREN the parent's painting is kept off its children, so they need no repaint;
  // without it they are painted over and must be invalidated too.
  InvalidateTree(Wnd, Area ? &*Area : nullptr, Erase, !(W->Style & WS_CLIPCHILDREN), false);
  return 1;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  TRegionObject* R = FindRegion(Rgn);
  // A handle that yields no region invalidates the whole client area.
  InvalidateTree(Wnd, R ? &R->Rgn : nullptr, Erase, !(W->Style & WS_CLIPCHILDREN), false);
  return 1;
}

namespace {

// Removes Area, or everything when null, from the invalid region. FrameNeeded is left as it is, so
// NeedsPaint may still hold afterwards. Children, when asked for, are validated whole, not just
// where Area covers them.
void Validate(HWND Wnd, const TRegion* Area, bool Children) {
  std::vector<HWND> Kids;
  {
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    TWnd* W = FindWnd(Wnd);
    if (!W) return;
    W->Invalid = Area ? W->Invalid.Subtracted(*Area) : TRegion();
    if (W->Invalid.IsEmpty()) W->EraseNeeded = false;
    // A request for a bare WM_PAINT has no area, so validating a part leaves it pending.
    if (!Area) W->InternalPaint = false;
    if (Children) Kids = W->Children;
  }
  for (HWND K : Kids) Validate(K, nullptr, true);
}

}  // namespace

BOOL ValidateRect(HWND Wnd, const TRect* R) {
  if (!FindWnd(Wnd)) return 0;
  std::optional<TRegion> Area;
  if (R) Area = TRegion(R->Normalized());
  Validate(Wnd, Area ? &*Area : nullptr, false);
  return 1;
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn) {
  if (!FindWnd(Wnd)) return 0;
  TRegionObject* R = FindRegion(Rgn);
  Validate(Wnd, R ? &R->Rgn : nullptr, false);
  return 1;
}

BOOL GetUpdateRect(HWND Wnd, TRect* R, BOOL Erase) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  if (R) *R = W->Invalid.Bounds();
  // Taken before the erase message, whose handler may change the region or destroy the window; W
  // is not read after the message.
  bool Any = !W->Invalid.IsEmpty();
  if (Erase && Any && W->EraseNeeded) {
    HDC DC = GetDC(Wnd);
    // Cleared before sending, so that a handler calling GetUpdateRect again does not send a second
    // erase.
    W->EraseNeeded = false;
    SendMessage(Wnd, WM_ERASEBKGND, WPARAM(DC), 0);
    ReleaseDC(Wnd, DC);
  }
  return Any;
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL) {
  TWnd* W = FindWnd(Wnd);
  TRegionObject* R = FindRegion(Rgn);
  if (!W || !R) return ERROR;
  R->Rgn = W->Invalid;
  return R->Rgn.Complexity();
}

// ---- DCs

HDC GetDC(HWND Wnd) {
  if (!Wnd) return CreateSurfaceDC(0, ScreenSurface(), {}, std::nullopt);
  TWnd* W = FindWnd(Wnd);
  return W ? MakeWindowDC(*W, true, std::nullopt) : 0;
}

HDC GetWindowDC(HWND Wnd) {
  if (!Wnd) return GetDC(0);
  TWnd* W = FindWnd(Wnd);
  return W ? MakeWindowDC(*W, false, std::nullopt) : 0;
}

HDC GetDCEx(HWND Wnd, HRGN Clip, DWORD Flags) {
  if (!Wnd) return GetDC(0);
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  std::optional<TRegion> Extra;
  TRegionObject* R = FindRegion(Clip);
  // Without one of these flags the region is ignored. If both are given, exclusion wins, as the
  // last argument below shows.
  if (R && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) Extra = R->Rgn;
  return MakeWindowDC(*W, !(Flags & DCX_WINDOW), Extra, Flags & DCX_EXCLUDERGN);
}

int ReleaseDC(HWND Wnd, HDC DC) {
  // The window's own DC outlives its release and keeps its settings; report success without
  // freeing it.
  if (TWnd* W = FindWnd(Wnd); W && W->OwnDC == DC) return 1;
  TDCObject* D = FindDC(DC);
  if (!D || D->Type != OBJ_DC) return 0;
  return FreeDCObject(DC);
}

HWND WindowFromDC(HDC DC) {
  TDCObject* D = FindDC(DC);
  return D ? D->Wnd : 0;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* PS) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !PS) return 0;
  HideCaret(Wnd);
  if (W->FrameNeeded) {
    // Cleared before sending, so a frame invalidated during WM_NCPAINT is painted again later. The
    // handler may destroy the window, hence the new lookup.
    W->FrameNeeded = false;
    SendMessage(Wnd, WM_NCPAINT, 1, 0);
    if (!(W = FindWnd(Wnd))) return 0;
  }
  TRegion Area;
  bool Erase;
  TRect Client;
  {
    // Other threads may invalidate meanwhile.
    std::lock_guard<std::recursive_mutex> G(WindowLock());
    // The pending state is taken and cleared in one locked step. Whatever is invalidated from here
    // on, even by the erase handler, collects in a fresh region and brings another paint instead
    // of being lost.
    Area = W->Invalid;
    Client = {0, 0, W->Client.Width(), W->Client.Height()};
    Erase = W->EraseNeeded;
    W->Invalid = TRegion();
    W->EraseNeeded = false;
    W->InternalPaint = false;
    W->InPaint = true;
  }
  *PS = PAINTSTRUCT();
  // The old invalid region becomes the DC's clip, so drawing outside it has no effect.
  PS->hdc = MakeWindowDC(*W, true, Area);
  PS->rcPaint = Area.Bounds().Intersect(Client);
  PS->fErase = 1;
  if (Erase) PS->fErase = SendMessage(Wnd, WM_ERASEBKGND, WPARAM(PS->hdc), 0) ? 0 : 1;
  return PS->hdc;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* PS) {
  TWnd* W = FindWnd(Wnd);
  if (PS && PS->hdc) {
    // The window's own DC is widened from the update region back to the full visible region; other
    // paint DCs are freed.
    if (W && W->OwnDC == PS->hdc)
      ResetSurfaceDC(PS->hdc, SurfaceOf(*W), SurfaceRect(*W, true).TopLeft(),
                     VisibleRegion(*W, true, W->Style & WS_CLIPCHILDREN));
    else FreeDCObject(PS->hdc);
  }
  if (W) W->InPaint = false;
  // Balances the HideCaret in BeginPaint.
  ShowCaret(Wnd);
  return 1;
}

BOOL UpdateWindow(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  // Sent directly, so the window is painted before this returns. Children are left alone, unlike
  // in PaintWindowTree.
  if (NeedsPaint(*W)) SendMessage(Wnd, WM_PAINT, 0, 0);
  return 1;
}

void PaintWindowTree(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return;
  if (NeedsPaint(*W)) SendMessage(Wnd, WM_PAINT, 0, 0);
  // The paint handler may have destroyed the window or changed its children, so it is looked up
  // again and its child list copied before the walk.
  if (!(W = FindWnd(Wnd))) return;
  std::vector<HWND> Kids = W->Children;
  // Back to front, so that overlapping children end up as the z-order says.
  for (auto It = Kids.rbegin(); It != Kids.rend(); ++It)
    if (TWnd* C = FindWnd(*It); C && (C->Style & WS_VISIBLE)) PaintWindowTree(*It);
}

BOOL RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, UINT Flags) {
  if (!Wnd) {
    EnumWindows([&](HWND H) {
      RedrawWindow(H, nullptr, 0, Flags);
      return BOOL(1);
    });
    return 1;
  }
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  std::optional<TRegion> Area;
  // A region takes precedence over a rectangle; with neither, the whole client area is meant.
  if (TRegionObject* R = FindRegion(UpdateRgn)) Area = R->Rgn;
  else if (Update) Area = TRegion(Update->Normalized());
  // RDW_ALLCHILDREN beats RDW_NOCHILDREN; with neither, WS_CLIPCHILDREN decides, as in
  // InvalidateRect.
  bool Children = (Flags & RDW_ALLCHILDREN) || (!(Flags & RDW_NOCHILDREN) && !(W->Style & WS_CLIPCHILDREN));
  if (Flags & RDW_INVALIDATE)
    InvalidateTree(Wnd, Area ? &*Area : nullptr, Flags & RDW_ERASE, Children, Flags & RDW_FRAME);
  if (Flags & RDW_INTERNALPAINT) W->InternalPaint = true;
  if (Flags & RDW_VALIDATE) {
    Validate(Wnd, Area ? &*Area : nullptr, Children);
    if (Flags & RDW_NOFRAME) W->FrameNeeded = false;
    if (Flags & RDW_NOINTERNALPAINT) W->InternalPaint = false;
  }
  // Comes last so that it paints what the flags above have just marked. RDW_ERASENOW, too, leads
  // to a full WM_PAINT here.
  if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    if (Children) PaintWindowTree(Wnd);
    else UpdateWindow(Wnd);
  }
  return 1;
}

BOOL ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  TRect Client(0, 0, W->Client.Width(), W->Client.Height());
  TRect Area = Scroll ? Scroll->Intersect(Client) : Client;
  if (Clip) Area = Area.Intersect(*Clip);
  HDC DC = GetDC(Wnd);
  // The part of the area that still shows old pixels after the move. In a 100x80 client with DY =
  // -10, Moved is rows 0 to 69, copied from rows 10 to 79, and rows 70 to 79 are left exposed.
  TRect Moved = Area.Translated(DX, DY).Intersect(Area);
  BitBlt(DC, Moved.Left, Moved.Top, Moved.Width(), Moved.Height(), DC, Moved.Left - DX, Moved.Top - DY, SRCCOPY);
  ReleaseDC(Wnd, DC);
  TRegion Exposed = TRegion(Area).Subtracted(TRegion(Moved));
  InvalidateTree(Wnd, &Exposed, true, false, false);
  // Child windows move along only when no Scroll rectangle is given. The list is copied because
  // SetWindowPos may run handlers that change it.
  if (!Scroll) {
    std::vector<HWND> Kids = W->Children;
    for (HWND K : Kids)
      if (TWnd* C = FindWnd(K))
        SetWindowPos(K, 0, C->Rect.Left + DX, C->Rect.Top + DY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 1;
}

// ---- The frame

void DrawNonClient(HWND Wnd, HDC DC) {
  TWnd* W = FindWnd(Wnd);
  if (!W || !DC) return;
  TRect R(0, 0, W->Rect.Width(), W->Rect.Height());
  TRect In = FrameInsets(W->Style, W->ExStyle);
  if (!In.Left && !In.Top && !In.Right && !In.Bottom) return;
  TDCSaver Saver(DC);
  // Everything below is in window coordinates, like W->Client. Cutting out the client area keeps
  // the frame's fills off its contents.
  ExcludeClipRect(DC, W->Client.Left, W->Client.Top, W->Client.Right, W->Client.Bottom);
  // F is what remains inside the parts drawn so far; each layer shrinks it for the next.
  TRect F = R;
  if ((W->Style & WS_THICKFRAME) || (W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(DC, F, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge has already used 2 pixels of the frame's width; the rest is filled with
    // one-pixel rings, so a width of 4 leaves two.
    int Rest = ((W->Style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME)) - 2;
    for (int I = 0; I < Rest; ++I) {
      HBRUSH B = GetSysColorBrush(COLOR_BTNFACE);
      FrameRect(DC, F, B);
      F.Inflate(-1, -1);
    }
  } else if (W->Style & WS_BORDER) {
    FrameRect(DC, F, GetSysColorBrush(COLOR_WINDOWFRAME));
    F.Inflate(-1, -1);
  }
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain test
  // would take a bordered window for a captioned one.
  if ((W->Style & WS_CAPTION) == WS_CAPTION) {
    bool Active = GetActiveWindow() == TopLevelOf(Wnd);
    int CH = GetSystemMetrics(W->ExStyle & WS_EX_TOOLWINDOW ? SM_CYSMCAPTION : SM_CYCAPTION);
    // One row short of the caption height: with CH = 19 the gradient covers 18 rows, and the
    // FillRect below paints the 19th in the button face colour.
    TRect Cap(F.Left, F.Top, F.Right, F.Top + CH - 1);
    COLORREF C0 = GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF C1 = GetSysColor(Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    TRIVERTEX V[2];
    // Gradient vertices take 16 bits a channel, so an 8-bit value moves to the high byte: 0xD4
    // becomes 0xD400.
    V[0] = {Cap.Left, Cap.Top, COLOR16(GetRValue(C0) << 8), COLOR16(GetGValue(C0) << 8), COLOR16(GetBValue(C0) << 8),
            0xFF00};
    V[1] = {
        Cap.Right, Cap.Bottom, COLOR16(GetRValue(C1) << 8), COLOR16(GetGValue(C1) << 8), COLOR16(GetBValue(C1) << 8),
        0xFF00};
    GRADIENT_RECT GR{0, 1};
    GradientFill(DC, V, 2, &GR, 1, GRADIENT_FILL_RECT_H);
    FillRect(DC, {Cap.Left, Cap.Bottom, Cap.Right, Cap.Bottom + 1}, GetSysColorBrush(COLOR_BTNFACE));
    // X is the right end of the room left for the title; each button drawn moves it to the left.
    // With CH = 19 a button is 15 high and 17 wide.
    int Btn = CH - 4, X = Cap.Right - 2;
    if (W->Style & WS_SYSMENU) {
      TRect B(X - Btn - 2, Cap.Top + 2, X, Cap.Top + 2 + Btn);
      DrawFrameControl(DC, B, DFC_CAPTION, DFCS_CAPTIONCLOSE);
      X = B.Left - 2;
      // Either style brings both buttons, and neither appears without WS_SYSMENU.
      if (W->Style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        TRect M(X - Btn - 2, B.Top, X, B.Bottom);
        DrawFrameControl(DC, M, DFC_CAPTION, (W->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX);
        TRect N(M.Left - Btn - 2, B.Top, M.Left, B.Bottom);
        DrawFrameControl(DC, N, DFC_CAPTION, DFCS_CAPTIONMIN);
        X = N.Left - 2;
      }
    }
    LOGFONT LF;
    LF.lfHeight = -11;
    LF.lfWeight = FW_BOLD;
    std::strcpy(LF.lfFaceName, "Tahoma");
    HFONT Font = CreateFontIndirect(LF);
    HGDIOBJ Old = SelectObject(DC, Font);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title ends at X, so a long text gets its ellipsis before the buttons.
    TRect T(Cap.Left + 4, Cap.Top, X, Cap.Bottom);
    DrawText(DC, W->Text.c_str(), -1, &T, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The old font goes back first, since a font must not be deleted while selected into a DC.
    SelectObject(DC, Old);
    DeleteObject(Font);
    F.Top += CH;
  }
  if (W->ExStyle & WS_EX_CLIENTEDGE) DrawEdge(DC, F, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  else if (W->ExStyle & WS_EX_STATICEDGE) DrawEdge(DC, F, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  int SB = GetSystemMetrics(SM_CXVSCROLL);
  if (W->Style & WS_VSCROLL) {
    // Scroll bars lie outside the client area, along its right and bottom edges, so the clip above
    // does not cut them.
    TRect Bar(W->Client.Right, W->Client.Top, W->Client.Right + SB, W->Client.Bottom);
    FillRect(DC, Bar, GetSysColorBrush(COLOR_SCROLLBAR));
    TRect Up(Bar.Left, Bar.Top, Bar.Right, Bar.Top + SB), Down(Bar.Left, Bar.Bottom - SB, Bar.Right, Bar.Bottom);
    DrawFrameControl(DC, Up, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(DC, Down, DFC_SCROLL, DFCS_SCROLLDOWN);
  }
  if (W->Style & WS_HSCROLL) {
    TRect Bar(W->Client.Left, W->Client.Bottom, W->Client.Right, W->Client.Bottom + SB);
    FillRect(DC, Bar, GetSysColorBrush(COLOR_SCROLLBAR));
    TRect L(Bar.Left, Bar.Top, Bar.Left + SB, Bar.Bottom), Rt(Bar.Right - SB, Bar.Top, Bar.Right, Bar.Bottom);
    DrawFrameControl(DC, L, DFC_SCROLL, DFCS_SCROLLLEFT);
    DrawFrameControl(DC, Rt, DFC_SCROLL, DFCS_SCROLLRIGHT);
  }
  // With both bars shown, the square where they meet belongs to neither and is filled separately.
  if ((W->Style & WS_VSCROLL) && (W->Style & WS_HSCROLL))
    FillRect(DC, {W->Client.Right, W->Client.Bottom, W->Client.Right + SB, W->Client.Bottom + SB},
             GetSysColorBrush(COLOR_BTNFACE));
}

// ---- Pictures

HBITMAP CaptureWindow(HWND Wnd) {
  TWnd* W = FindWnd(Wnd);
  if (!W) return 0;
  // The whole top-level tree is painted, since its windows share one surface. Handlers run here,
  // so the window is looked up again.
  PaintWindowTree(TopLevelOf(Wnd));
  if (!(W = FindWnd(Wnd))) return 0;
  auto S = SurfaceOf(*W);
  if (!S) return 0;
  // Parts beyond the surface are left out, so the picture may be smaller than the window. An empty
  // result still gives a 1x1 bitmap.
  TRect R = SurfaceRect(*W, false).Intersect(S->Bounds());
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = std::max(1, R.Width());
  // A negative height makes the rows run top down, matching the surface. At 32 bits a pixel they
  // have no padding, so the width serves as the stride.
  BI.bmiHeader.biHeight = -std::max(1, R.Height());
  BI.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HBITMAP Bm = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
  if (!Bm) return 0;
  DWORD* Out = static_cast<DWORD*>(Bits);
  for (Integer Y = 0; Y < R.Height(); ++Y)
    for (Integer X = 0; X < R.Width(); ++X)
      Out[size_t(Y) * R.Width() + X] = S->Row(R.Top + Y)[R.Left + X] | 0xFF000000u;
  // The caret, where it shows, as the inverted block it is on screen.
  TCaretInfo Caret = GetCaretInfo();
  if (Caret.Visible && (Caret.Wnd == Wnd || IsChild(Wnd, Caret.Wnd))) {
    if (TWnd* CW = FindWnd(Caret.Wnd)) {
      // From the caret window's client coordinates to the picture's, cut to its bounds so the
      // inversion stays within the bitmap. The XOR mask leaves alpha opaque.
      TRect C = Caret.Rect.Translated(SurfaceRect(*CW, true).Left - R.Left, SurfaceRect(*CW, true).Top - R.Top)
                    .Intersect({0, 0, R.Width(), R.Height()});
      for (Integer Y = C.Top; Y < C.Bottom; ++Y)
        for (Integer X = C.Left; X < C.Right; ++X) Out[size_t(Y) * R.Width() + X] ^= 0x00FFFFFF;
    }
  }
  // The caller owns the bitmap and must delete it, as SaveWindowToPNG does whether or not saving
  // succeeds.
  return Bm;
}

bool SaveWindowToPNG(HWND Wnd, const std::string& FileName) {
  HBITMAP Bm = CaptureWindow(Wnd);
  if (!Bm) return false;
  bool Ok = SaveBitmapToPNG(Bm, FileName, true);
  DeleteObject(Bm);
  return Ok;
}

}  // namespace qw
