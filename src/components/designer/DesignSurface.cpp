#include "components/designer/DesignSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>

#include "base/Clock.h"
#include "base/Format.h"
#include "base/Threads.h"
#include "components/designer/DesignCommands.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "platform/Gdi.h"
#include "platform/MouseHook.h"
#include "platform/Window.h"
#include "ui/Controls.h"
#include "ui/Forms.h"

namespace qw {

namespace {

constexpr Integer cHandleSize = 6;
constexpr Integer cDragThreshold = 3;
/// How near the designed form's right or bottom edge a press sizes the form.
constexpr Integer cEdgeGrip = 3;
constexpr Integer cMinRootSize = 40;
constexpr Integer cIconSize = 28;
constexpr UINT cMarkerInput = 0x0400 + 0x1D0;  // WM_USER + n: a queued input for a surface

/// Every attached surface; the hook looks input up here.
std::vector<TDesignSurface*>& Surfaces() {
  static std::vector<TDesignSurface*> List;
  return List;
}

// --- Marker windows: grab handles, the rubber band's edges, component icons ---------------------

const char* const cMarkerClass = "QwDesignMarker";
const char* const cIconClass = "QwDesignIcon";

enum TMarkerKind : NativeInt { mkHandle = 1, mkMultiHandle = 2, mkBand = 3 };

/// Whether a window is one of the surface's marks (a handle, a band edge or an icon).
bool IsMark(HWND Wnd) {
  char Class[32] = {};
  GetClassName(Wnd, Class, int(sizeof Class));
  return std::strcmp(Class, cMarkerClass) == 0 || std::strcmp(Class, cIconClass) == 0;
}

/// Posted to the surface's window: its marks go back on top of the windows made since.
UINT RaiseMarksMessage() {
  static const UINT Message = RegisterWindowMessage("QwDesignSurfaceRaiseMarks");
  return Message;
}

HCURSOR HandleCursor(THandlePos Pos) {
  switch (Pos) {
    case THandlePos::TopLeft:
    case THandlePos::BottomRight: return LoadCursor(nullptr, HCURSOR(IDC_SIZENWSE));
    case THandlePos::TopRight:
    case THandlePos::BottomLeft: return LoadCursor(nullptr, HCURSOR(IDC_SIZENESW));
    case THandlePos::Top:
    case THandlePos::Bottom: return LoadCursor(nullptr, HCURSOR(IDC_SIZENS));
    default: return LoadCursor(nullptr, HCURSOR(IDC_SIZEWE));
  }
}

LRESULT MarkerProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  switch (Msg) {
    case WM_PAINT: {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Wnd, &PS);
      TRect R;
      GetClientRect(Wnd, &R);
      const NativeInt Kind = GetWindowLongPtr(Wnd, GWLP_USERDATA) & 0xFF;
      FillRect(DC, R, GetSysColorBrush(Kind == mkMultiHandle ? COLOR_BTNSHADOW
                                       : Kind == mkBand      ? COLOR_HIGHLIGHT
                                                             : COLOR_WINDOWTEXT));
      EndPaint(Wnd, &PS);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      if ((GetWindowLongPtr(Wnd, GWLP_USERDATA) & 0xFF) == mkHandle) {
        SetCursor(HandleCursor(THandlePos((GetWindowLongPtr(Wnd, GWLP_USERDATA) >> 8) & 0xFF)));
        return 1;
      }
      break;
  }
  return DefWindowProc(Wnd, Msg, W, L);
}

void RegisterMarkerClasses() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  WNDCLASSEX C;
  C.lpfnWndProc = MarkerProc;
  C.lpszClassName = cMarkerClass;
  C.hCursor = LoadCursor(nullptr, HCURSOR(IDC_ARROW));
  RegisterClass(C);
}

// --- The hook ------------------------------------------------------------------------------------

HHOOK gMouseHook = 0, gKeyHook = 0;
HWND gInputWindow = 0;

struct TQueuedInput {
  TDesignSurface* Surface;
  UINT Msg;
  HWND Wnd;
  TPoint Screen;
  WPARAM Key;
  /// Shift and Ctrl as they were when the input was taken, not when it is handled.
  bool Shift, Ctrl;
};
std::deque<TQueuedInput>& InputQueue() {
  static std::deque<TQueuedInput> Q;
  return Q;
}

bool Attached(TDesignSurface* S) {
  auto& L = Surfaces();
  return std::find(L.begin(), L.end(), S) != L.end();
}

/// Queued input runs from the message loop, in order, after the hook returned (a handler may open
/// a menu or a dialog, which must not run inside the hook).
LRESULT InputWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg != cMarkerInput) return DefWindowProc(Wnd, Msg, W, L);
  while (!InputQueue().empty()) {
    TQueuedInput I = InputQueue().front();
    InputQueue().pop_front();
    // A failure of one input is shown and the next still runs.
    try {
      if (Attached(I.Surface)) I.Surface->Dispatch(I.Msg, I.Screen, I.Key, I.Shift, I.Ctrl);
    } catch (...) {
      if (Application) Application->HandleException(nullptr);
      else throw;
    }
  }
  return 0;
}

void Queue(const TQueuedInput& Input) {
  InputQueue().push_back(Input);
  if (InputQueue().size() == 1) PostMessage(gInputWindow, cMarkerInput, 0, 0);
}

LRESULT MouseHook(int Code, WPARAM W, LPARAM L) {
  if (Code >= 0) {
    auto* MH = reinterpret_cast<MOUSEHOOKSTRUCT*>(L);
    if (W == WM_MOUSEWHEEL) {
      // The wheel comes to the focus and turns what the pointer is over. Over a designed window
      // it scrolls the page that shows it; elsewhere it goes on to the window there.
      if (TDesignSurface* S = TDesignSurface::SurfaceOf(WindowFromPoint(MH->pt))) {
        const DWORD Turn = reinterpret_cast<MOUSEHOOKSTRUCTEX*>(L)->mouseData;
        Queue({S, UINT(W), MH->hwnd, MH->pt, WPARAM(Turn), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
        return 1;
      }
      return CallNextHookEx(gMouseHook, Code, W, L);
    }
    if (TDesignSurface* S = TDesignSurface::SurfaceOf(MH->hwnd)) {
      Queue({S, UINT(W), MH->hwnd, MH->pt, 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
      return 1;
    }
    // Two presses on a surface with one elsewhere between them (the inspector) are no double
    // click, however soon they come.
    if (W == WM_LBUTTONDOWN || W == WM_RBUTTONDOWN || W == WM_MBUTTONDOWN || W == WM_NCLBUTTONDOWN)
      for (TDesignSurface* Other : Surfaces()) Other->PressedElsewhere();
  }
  return CallNextHookEx(gMouseHook, Code, W, L);
}

bool IsModifier(WPARAM Key) { return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU; }

/// The keys the designer acts on while a designed window has the focus; the others go on to the
/// window (a host's shortcuts among them).
bool DesignerKey(WPARAM Key) {
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DELETE:
    case VK_ESCAPE:
    case VK_TAB:
    case VK_RETURN:
    case VK_F11: return true;
    case 'C':
    case 'X':
    case 'V':
    case 'Z':
    case 'Y': return GetKeyState(VK_CONTROL) < 0;
  }
  return false;
}

LRESULT KeyHook(int Code, WPARAM W, LPARAM L) {
  if (Code >= 0 && !IsModifier(W) && DesignerKey(W)) {
    if (TDesignSurface* S = TDesignSurface::SurfaceOf(GetFocus())) {
      // Only the press acts; the release is eaten with it.
      const bool Up = (DWORD(L) >> 31) & 1;
      if (!Up) Queue({S, WM_KEYDOWN, GetFocus(), {}, W, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
      return 1;
    }
  }
  return CallNextHookEx(gKeyHook, Code, W, L);
}

void InstallHooks() {
  if (gMouseHook) return;
  if (!gInputWindow) {
    WNDCLASSEX C;
    C.lpfnWndProc = InputWindowProc;
    C.lpszClassName = "QwDesignInput";
    RegisterClass(C);
    gInputWindow = CreateWindowEx(0, "QwDesignInput", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr, nullptr);
  }
  gMouseHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
  gKeyHook = SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, GetCurrentThreadId());
}

void RemoveHooks() {
  if (!gMouseHook) return;
  UnhookWindowsHookEx(gMouseHook);
  UnhookWindowsHookEx(gKeyHook);
  gMouseHook = gKeyHook = 0;
}

TRect Normalized(TPoint A, TPoint B) {
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

}  // namespace

// --- Icons of non-visual components ------------------------------------------------------------

struct TDesignSurface::TIcon {
  TComponent* Component;
  HWND Wnd = 0;
};

namespace {

/// The width of a name under an icon, in the font the icon draws it with.
Integer IconCaptionWidth(HWND Wnd, const AnsiString& Name) {
  HDC DC = GetDC(Wnd);
  HGDIOBJ Old = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  TSize Size{};
  GetTextExtentPoint32(DC, Name.c_str(), Integer(Name.size()), &Size);
  SelectObject(DC, Old);
  ReleaseDC(Wnd, DC);
  return Size.cx;
}

LRESULT IconProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == WM_ERASEBKGND) return 1;
  if (Msg != WM_PAINT) return DefWindowProc(Wnd, Msg, W, L);
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Wnd, &PS);
  auto* C = reinterpret_cast<TComponent*>(GetWindowLongPtr(Wnd, GWLP_USERDATA));
  TRect R;
  GetClientRect(Wnd, &R);
  FillRect(DC, R, GetSysColorBrush(COLOR_BTNFACE));
  TRect Box{(R.Width() - cIconSize) / 2, 0, (R.Width() + cIconSize) / 2, cIconSize};
  DrawEdge(DC, Box, EDGE_RAISED, BF_RECT);
  SetBkMode(DC, TRANSPARENT);
  // The designer's own small font, whatever the form's or the window system's is.
  HGDIOBJ OldFont = SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  if (C) {
    // The class's initials stand for its bitmap.
    AnsiString Class = C->ClassName();
    AnsiString Initials;
    for (char Ch : Class.substr(Class.size() > 1 && Class[0] == 'T' ? 1 : 0))
      if (Ch >= 'A' && Ch <= 'Z' && Initials.size() < 3) Initials += Ch;
    DrawText(DC, Initials.c_str(), Integer(Initials.size()), &Box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    TRect Caption{0, cIconSize + 1, R.Right, R.Bottom};
    if (GetWindowLongPtr(Wnd, GWLP_ID))
      DrawText(DC, C->Name().c_str(), Integer(C->Name().size()), &Caption, DT_CENTER | DT_SINGLELINE);
  }
  SelectObject(DC, OldFont);
  EndPaint(Wnd, &PS);
  return 0;
}

}  // namespace

// --- The surface ---------------------------------------------------------------------------------

TDesignSurface::TDesignSurface(TDCFormDesigner& Designer) : FDesigner(Designer) {}

TDesignSurface::~TDesignSurface() { Attach(nullptr); }

TDesignSurface* TDesignSurface::SurfaceOf(HWND Wnd) {
  if (!Wnd) return nullptr;
  for (TDesignSurface* S : Surfaces()) {
    if (!S->FSurface || !S->FSurface->HandleAllocated()) continue;
    HWND H = S->FSurface->Handle();
    if (Wnd == H || IsChild(H, Wnd)) return S;
  }
  return nullptr;
}

void TDesignSurface::Attach(TWinControl* Surface) {
  if (FSurface == Surface) return;
  if (FSurface) {
    EndDrag(false);
    DestroyMarks();
    FIcons.clear();
    // A surface that is being destroyed (its designer lets go from its free notification, when
    // only its component part is left) takes no window procedure back.
    const TComponent* Dying = FSurface;
    if (FOldSurfaceProc && !Dying->ComponentState().Contains(csDestroying))
      FSurface->SetWindowProc(std::move(FOldSurfaceProc));
    FOldSurfaceProc = nullptr;
    delete FInfo;
    FInfo = nullptr;
    std::erase(Surfaces(), this);
    if (Surfaces().empty()) RemoveHooks();
  }
  FSurface = Surface;
  if (!FSurface) return;
  RegisterMarkerClasses();
  Surfaces().push_back(this);
  InstallHooks();
  FOldSurfaceProc = FSurface->WindowProc();
  FSurface->SetWindowProc([this](TMessage& M) { SurfaceMessage(M); });
  FSurface->Invalidate();
  // Non-visual components already on the root get their icons.
  if (TComponent* Root = FDesigner.Root())
    for (Integer I = 0; I < Root->ComponentCount(); ++I) ComponentInserted(Root->Components(I));
}

void TDesignSurface::DestroyMarks() {
  for (HWND H : FHandles) DestroyWindow(H);
  for (HWND H : FBand) DestroyWindow(H);
  for (auto& I : FIcons) DestroyWindow(std::exchange(I->Wnd, 0));
  FHandles.clear();
  FBand.clear();
}

void TDesignSurface::RaiseMarks() {
  for (auto& I : FIcons)
    if (I->Wnd) SetWindowPos(I->Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (HWND H : FHandles)
    if (IsWindowVisible(H)) SetWindowPos(H, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TDesignSurface::SurfaceMessage(TMessage& M) {
  // The marks are child windows of the surface's window and go with it; a window made anew (the
  // form's editor window is moved into the program's frame when it opens) gets them again.
  if (M.Msg == WM_DESTROY) {
    EndDrag(false);
    DestroyMarks();
  }
  if (M.Msg == RaiseMarksMessage()) {
    FRaiseQueued = false;
    RaiseMarks();
    return;
  }
  FOldSurfaceProc(M);
  if (M.Msg == WM_CREATE) {
    for (auto& I : FIcons) ShowIcon(*I);
    PlaceHandles();
  }
  // The designed controls' windows, made after the marks (with the surface's window, or placed
  // since), would cover them: once the making is over the marks go back on top.
  if ((M.Msg == WM_CREATE || (M.Msg == WM_PARENTNOTIFY && LOWORD(M.WParam) == WM_CREATE && !IsMark(HWND(M.LParam)))) &&
      !std::exchange(FRaiseQueued, true))
    PostMessage(FSurface->Handle(), RaiseMarksMessage(), 0, 0);
  // The grid: a dot at every step, on the background the surface has just painted.
  if (M.Msg == WM_ERASEBKGND && FDesigner.ShowGrid && FDesigner.GridX > 1 && FDesigner.GridY > 1) {
    PaintGrid(HDC(M.WParam));
    M.Result = 1;
  }
}

void TDesignSurface::PaintGrid(HDC DC) {
  // One grid cell (the background with a dot at its corner) as a pattern brush, and one fill of
  // the part to paint: a dot at a time would clip each dot against every control on the form.
  const Integer GX = FDesigner.GridX, GY = FDesigner.GridY;
  TRect Area;
  switch (GetClipBox(DC, &Area)) {
    case NULLREGION: return;
    case ERROR: Area = FSurface->ClientRect(); break;
  }
  HDC CellDC = CreateCompatibleDC(DC);
  HBITMAP Cell = CreateCompatibleBitmap(DC, GX, GY);
  HGDIOBJ OldBitmap = SelectObject(CellDC, Cell);
  FillRect(CellDC, {0, 0, GX, GY}, FSurface->Brush()->Handle());
  SetPixelV(CellDC, 0, 0, GetSysColor(COLOR_BTNSHADOW));
  SelectObject(CellDC, OldBitmap);
  DeleteDC(CellDC);
  HBRUSH Pattern = CreatePatternBrush(Cell);
  TPoint OldOrigin;
  SetBrushOrgEx(DC, 0, 0, &OldOrigin);
  FillRect(DC, Area, Pattern);
  SetBrushOrgEx(DC, OldOrigin.X, OldOrigin.Y, nullptr);
  DeleteObject(Pattern);
  DeleteObject(Cell);
}

void TDesignSurface::SettingsChanged() {
  if (!FSurface) return;
  FSurface->Invalidate();
  for (auto& I : FIcons) PlaceIcon(*I);
}

// --- Icons ---------------------------------------------------------------------------------------

void TDesignSurface::ComponentInserted(TComponent* Component) {
  if (!FSurface || dynamic_cast<TControl*>(Component) || Component == FDesigner.Root()) return;
  if (Component->Owner() != FDesigner.Root() || Component->HasParent()) return;
  MakeIcon(Component);
}

void TDesignSurface::MakeIcon(TComponent* Component) {
  static bool Registered = false;
  if (!Registered) {
    Registered = true;
    WNDCLASSEX C;
    C.lpfnWndProc = IconProc;
    C.lpszClassName = cIconClass;
    C.hCursor = LoadCursor(nullptr, HCURSOR(IDC_ARROW));
    RegisterClass(C);
  }
  auto Icon = std::make_unique<TIcon>();
  Icon->Component = Component;
  ShowIcon(*Icon);
  FIcons.push_back(std::move(Icon));
}

void TDesignSurface::ShowIcon(TIcon& Icon) {
  Icon.Wnd = CreateWindowEx(0, cIconClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, cIconSize, cIconSize,
                            FSurface->Handle(), 0, nullptr, nullptr);
  SetWindowLongPtr(Icon.Wnd, GWLP_USERDATA, NativeInt(Icon.Component));
  PlaceIcon(Icon);
}

void TDesignSurface::PlaceIcon(TIcon& Icon) {
  if (!Icon.Wnd) return;
  TRect R = DesignBounds(Icon.Component);
  // The name shows under the icon: always, as a component's name is all a person sees of it.
  SetWindowLongPtr(Icon.Wnd, GWLP_ID, 1);
  const Integer Width = std::max<Integer>(cIconSize, IconCaptionWidth(Icon.Wnd, Icon.Component->Name()) + 6);
  SetWindowPos(Icon.Wnd, HWND_TOP, R.Left - (Width - cIconSize) / 2, R.Top, Width, cIconSize + 16,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(Icon.Wnd, nullptr, 1);
}

void TDesignSurface::DropIcon(TComponent* Component) {
  for (auto It = FIcons.begin(); It != FIcons.end(); ++It)
    if ((*It)->Component == Component) {
      DestroyWindow((*It)->Wnd);
      FIcons.erase(It);
      return;
    }
}

HWND TDesignSurface::IconOf(const TComponent* Component) const {
  for (const auto& I : FIcons)
    if (I->Component == Component) return I->Wnd;
  return 0;
}

void TDesignSurface::ComponentRemoving(TComponent* Component) {
  if (FPressed == Component) FPressed = nullptr;
  std::erase_if(FMoved, [&](const TMoved& M) { return M.Component == Component; });
  DropIcon(Component);
}

void TDesignSurface::ComponentChanged(TComponent* Component) {
  for (auto& I : FIcons)
    if (I->Component == Component) PlaceIcon(*I);
  if (FDesigner.IsSelected(Component) && FState == TState::Idle) PlaceHandles();
}

// --- Handles -------------------------------------------------------------------------------------

HWND TDesignSurface::MakeMarker(bool Handle) {
  HWND W = CreateWindowEx(0, cMarkerClass, "", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 1, 1, FSurface->Handle(), 0, nullptr,
                          nullptr);
  SetWindowLongPtr(W, GWLP_USERDATA, Handle ? mkHandle : mkBand);
  return W;
}

void TDesignSurface::SelectionChanged() {
  if (FState == TState::Idle) PlaceHandles();
}

void TDesignSurface::PlaceHandles() {
  if (!FSurface) return;
  const auto& Sel = FDesigner.Selection();
  size_t Used = 0;
  auto Put = [&](TPoint Centre, NativeInt Data) {
    if (Used == FHandles.size()) FHandles.push_back(MakeMarker(true));
    HWND H = FHandles[Used++];
    SetWindowLongPtr(H, GWLP_USERDATA, Data);
    SetWindowPos(H, HWND_TOP, Centre.X - cHandleSize / 2, Centre.Y - cHandleSize / 2, cHandleSize, cHandleSize,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(H, nullptr, 1);
  };
  for (TComponent* C : Sel) {
    if (C == FDesigner.Root()) {
      // The designed form is sized from its right and bottom edges: three handles inside them.
      TPoint P[8];
      if (Sel.size() == 1 && RootHandles(P))
        for (THandlePos Pos : {THandlePos::Right, THandlePos::BottomRight, THandlePos::Bottom})
          Put(P[Integer(Pos)], mkHandle | (NativeInt(Pos) << 8));
      continue;
    }
    TRect R = FDesigner.SurfaceRect(C);
    const TPoint P[8] = {{R.Left, R.Top},     {(R.Left + R.Right) / 2, R.Top},    {R.Right, R.Top},
                         {R.Right, (R.Top + R.Bottom) / 2}, {R.Right, R.Bottom}, {(R.Left + R.Right) / 2, R.Bottom},
                         {R.Left, R.Bottom},  {R.Left, (R.Top + R.Bottom) / 2}};
    if (Sel.size() == 1 && dynamic_cast<TControl*>(C)) {
      for (Integer I = 0; I < 8; ++I) Put(P[I], mkHandle | (NativeInt(I) << 8));
    } else {
      for (Integer I = 0; I < 8; I += 2) Put(P[I], mkMultiHandle);
    }
  }
  HideHandles(Used);
}

void TDesignSurface::HideHandles(size_t From) {
  for (size_t I = From; I < FHandles.size(); ++I)
    if (IsWindowVisible(FHandles[I])) ShowWindow(FHandles[I], SW_HIDE);
}

Integer TDesignSurface::HandleCount() const {
  Integer N = 0;
  for (HWND H : FHandles) N += IsWindowVisible(H) ? 1 : 0;
  return N;
}

bool TDesignSurface::RootHandles(TPoint (&P)[8]) const {
  auto* Root = dynamic_cast<TWinControl*>(FDesigner.Root());
  if (!Root || Root != FSurface) return false;
  const Integer W = Root->ClientWidth(), H = Root->ClientHeight(), In = cHandleSize / 2;
  P[Integer(THandlePos::Right)] = {W - In, H / 2};
  P[Integer(THandlePos::BottomRight)] = {W - In, H - In};
  P[Integer(THandlePos::Bottom)] = {W / 2, H - In};
  return true;
}

bool TDesignSurface::RootEdgeAt(TPoint P, THandlePos& Pos) const {
  TPoint C[8];
  if (!RootHandles(C)) return false;
  auto* Root = static_cast<TWinControl*>(FDesigner.Root());
  const Integer W = Root->ClientWidth(), H = Root->ClientHeight();
  // On the form's own handles (when it is selected), or on its right or bottom edge: the last
  // pixels of the client area where no control lies, or the frame beyond it.
  if (FDesigner.Selection() == std::vector<TComponent*>{Root})
    for (THandlePos H : {THandlePos::BottomRight, THandlePos::Right, THandlePos::Bottom})
      if (std::abs(P.X - C[Integer(H)].X) <= cHandleSize / 2 && std::abs(P.Y - C[Integer(H)].Y) <= cHandleSize / 2) {
        Pos = H;
        return true;
      }
  const bool Inside = P.X >= 0 && P.Y >= 0 && P.X < W && P.Y < H;
  if (Inside && FDesigner.ComponentAt(P) != Root) return false;
  const bool Right = P.X >= W - cEdgeGrip && P.X < W + cEdgeGrip + 8 && P.Y >= 0 && P.Y < H + cEdgeGrip + 8;
  const bool Bottom = P.Y >= H - cEdgeGrip && P.Y < H + cEdgeGrip + 8 && P.X >= 0 && P.X < W + cEdgeGrip + 8;
  if (!Right && !Bottom) return false;
  Pos = Right && Bottom ? THandlePos::BottomRight : Right ? THandlePos::Right : THandlePos::Bottom;
  return true;
}

bool TDesignSurface::HandleAt(TPoint P, THandlePos& Pos) const {
  const auto& Sel = FDesigner.Selection();
  if (Sel.size() != 1 || Sel.front() == FDesigner.Root() || !dynamic_cast<TControl*>(Sel.front())) return false;
  TRect R = FDesigner.SurfaceRect(Sel.front());
  const TPoint C[8] = {{R.Left, R.Top},     {(R.Left + R.Right) / 2, R.Top},    {R.Right, R.Top},
                       {R.Right, (R.Top + R.Bottom) / 2}, {R.Right, R.Bottom}, {(R.Left + R.Right) / 2, R.Bottom},
                       {R.Left, R.Bottom},  {R.Left, (R.Top + R.Bottom) / 2}};
  for (Integer I = 0; I < 8; ++I)
    if (std::abs(P.X - C[I].X) <= cHandleSize / 2 && std::abs(P.Y - C[I].Y) <= cHandleSize / 2) {
      Pos = THandlePos(I);
      return true;
    }
  return false;
}

// --- Input ---------------------------------------------------------------------------------------

void TDesignSurface::Dispatch(UINT Msg, TPoint Screen, WPARAM Key, bool Shift, bool Ctrl) {
  if (!FSurface) return;
  const TPoint P = FSurface->ScreenToClient(Screen);
  switch (Msg) {
    case WM_NCLBUTTONDOWN: {
      // The designed form's frame: its right and bottom edges size it.
      THandlePos Pos;
      if (!RootEdgeAt(P, Pos)) break;
      FDesigner.Activate();
      SetCapture(FSurface->Handle());
      MouseDown(P, Shift, Ctrl, false);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // A second press soon enough and near enough is a double click, whichever window of the
      // surface the window system gave the first one to.
      const Int64 Now = Int64(GetTickCount64());
      const bool Double = Msg == WM_LBUTTONDOWN && FLastPress >= 0 && Now - FLastPress <= Int64(GetDoubleClickTime()) &&
                          std::abs(P.X - FLastPressAt.X) <= 4 && std::abs(P.Y - FLastPressAt.Y) <= 4;
      FLastPress = Double ? -1 : (Msg == WM_LBUTTONDOWN ? Now : -1);
      FLastPressAt = P;
      if (Double) {
        DoubleClick(P);
        break;
      }
      FDesigner.Activate();
      // The press takes the keyboard from wherever it was (an inspector, the code), so the keys
      // that follow are the designer's. The designed root need not be visible by its own
      // property, nor be a control its form can focus: the window system's focus is set directly.
      if (FSurface->HandleAllocated() && SurfaceOf(GetFocus()) != this) ::qw::SetFocus(FSurface->Handle());
      SetCapture(FSurface->Handle());
      MouseDown(P, Shift, Ctrl, Msg == WM_RBUTTONDOWN);
      break;
    }
    case WM_MOUSEMOVE: MouseMove(P); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      MouseUp(P);
      if (GetCapture() == FSurface->Handle()) ReleaseCapture();
      if (Msg == WM_RBUTTONUP) DesignerBroadcast(&FDesigner, dmDesignerContextMenu, WPARAM(&Screen), LPARAM(&FDesigner));
      break;
    case WM_LBUTTONDBLCLK:
      FLastPress = -1;
      DoubleClick(P);
      break;
    case WM_KEYDOWN: KeyDown(Word(Key), Shift, Ctrl); break;
    case WM_MOUSEWHEEL:
      // The window the designed one is shown in scrolls (the Form page); the designed controls
      // never see the wheel.
      if (HWND Host = GetWindowLong(FSurface->Handle(), GWL_STYLE) & WS_CHILD ? GetParent(FSurface->Handle()) : 0)
        SendMessage(Host, WM_MOUSEWHEEL, MAKEWPARAM(int((Shift ? MK_SHIFT : 0) | (Ctrl ? MK_CONTROL : 0)), HIWORD(Key)),
                    PointToLParam(Screen));
      break;
    default: break;  // non-client clicks, the middle button: eaten
  }
}

TPoint TDesignSurface::Snap(TPoint P) const {
  if (!FDesigner.SnapToGrid || FDesigner.GridX < 2 || FDesigner.GridY < 2) return P;
  auto Round = [](Integer V, Integer Step) {
    return Integer(std::floor((double(V) + Step / 2.0) / Step)) * Step;
  };
  return {Round(P.X, FDesigner.GridX), Round(P.Y, FDesigner.GridY)};
}

void TDesignSurface::MouseDown(TPoint P, bool Shift, bool Ctrl, bool Right) {
  if (FState != TState::Idle) EndDrag(false);
  FStart = FLast = P;
  FShift = Shift;
  FCtrl = Ctrl;
  FPressed = nullptr;
  TComponent* Root = FDesigner.Root();
  if (!Right && !FDesigner.PendingClassName.empty() && FDesigner.Options.Contains(fdAllowInsert)) {
    FContainer = FDesigner.ContainerAt(P);
    FStart = Snap(P);
    FState = TState::Creating;
    return;
  }
  if (!Right && RootEdgeAt(P, FHandle) && !FDesigner.LockControls) {
    FPressed = Root;
    FState = TState::Sizing;
    FMoved = {{Root, DesignBounds(Root)}};
    if (!FDesigner.IsSelected(Root)) FDesigner.SelectComponent(Root);
    return;
  }
  if (!Right && HandleAt(P, FHandle) && !FDesigner.LockControls) {
    FPressed = FDesigner.Primary();
    FState = TState::Sizing;
    FMoved = {{FPressed, DesignBounds(FPressed)}};
    return;
  }
  TComponent* Target = FDesigner.ComponentAt(P);
  // Ctrl on a container (or on the root) draws a band inside it; so does a press on the root.
  auto* AsContainer = dynamic_cast<TWinControl*>(Target);
  const bool IsContainer = Target == Root || (AsContainer && AsContainer->ControlStyle().Contains(csAcceptsControls));
  if (!Right && (Target == Root || (Ctrl && IsContainer))) {
    FContainer = Target == Root ? FDesigner.ContainerAt(P) : AsContainer;
    if (Target == Root && !dynamic_cast<TWinControl*>(Root)) FContainer = nullptr;
    if (!Shift && !Ctrl) FDesigner.SelectComponent(Root);
    FState = TState::Band;
    return;
  }
  if (Shift || (Ctrl && !IsContainer)) {
    FDesigner.ToggleSelected(Target);
    FState = TState::Idle;
    return;
  }
  if (!FDesigner.IsSelected(Target)) FDesigner.SelectComponent(Target);
  FPressed = Target;
  FState = Right ? TState::Idle : TState::Pressed;
}

void TDesignSurface::BeginMove() {
  FMoved.clear();
  for (TComponent* C : FDesigner.TopSelection())
    if (C != FDesigner.Root()) FMoved.push_back({C, DesignBounds(C)});
  FState = FMoved.empty() || FDesigner.LockControls ? TState::Idle : TState::Moving;
}

void TDesignSurface::MouseMove(TPoint P) {
  FLast = P;
  switch (FState) {
    case TState::Pressed:
      if (std::abs(P.X - FStart.X) > cDragThreshold || std::abs(P.Y - FStart.Y) > cDragThreshold) {
        BeginMove();
        if (FState == TState::Moving) MoveTo(P);
      }
      break;
    case TState::Moving: MoveTo(P); break;
    case TState::Sizing: SizeTo(P); break;
    case TState::Band:
    case TState::Creating: ShowBand(BandRect(FState == TState::Creating)); break;
    case TState::Idle: break;
  }
}

void TDesignSurface::MoveTo(TPoint P) {
  if (FMoved.empty()) return;
  // The pressed component (or the first) lands on the grid; the others keep their distances.
  const TMoved& Lead = FMoved.front();
  TPoint D{P.X - FStart.X, P.Y - FStart.Y};
  for (const TMoved& M : FMoved)
    if (M.Component == FPressed) {
      TPoint Snapped = Snap({M.Old.Left + D.X, M.Old.Top + D.Y});
      D = {Snapped.X - M.Old.Left, Snapped.Y - M.Old.Top};
      break;
    }
  if (FPressed == nullptr) {
    TPoint Snapped = Snap({Lead.Old.Left + D.X, Lead.Old.Top + D.Y});
    D = {Snapped.X - Lead.Old.Left, Snapped.Y - Lead.Old.Top};
  }
  for (const TMoved& M : FMoved) {
    TRect R = M.Old;
    R.Offset(D.X, D.Y);
    TBoundsCommand::Apply(*FDesigner.Document(), FDesigner.Document()->PathOf(M.Component), R);
  }
  PlaceHandles();
  ShowInfo(P);
}

void TDesignSurface::SizeTo(TPoint P) {
  if (FMoved.empty()) return;
  TRect R = FMoved.front().Old;
  if (FMoved.front().Component == FDesigner.Root()) {
    // The form grows by what the pointer moved, from its right and bottom edges only.
    if (FHandle != THandlePos::Bottom) R.Right = std::max(R.Left + cMinRootSize, R.Right + P.X - FStart.X);
    if (FHandle != THandlePos::Right) R.Bottom = std::max(R.Top + cMinRootSize, R.Bottom + P.Y - FStart.Y);
    TBoundsCommand::Apply(*FDesigner.Document(), FDesigner.Document()->PathOf(FMoved.front().Component), R);
    PlaceHandles();
    ShowInfo(P);
    return;
  }
  // The pointer in the control's parent's coordinates.
  TRect InSurface = FDesigner.SurfaceRect(FMoved.front().Component);
  TRect Now = DesignBounds(FMoved.front().Component);
  TPoint Q = Snap({P.X - (InSurface.Left - Now.Left), P.Y - (InSurface.Top - Now.Top)});
  switch (FHandle) {
    case THandlePos::TopLeft: R.Left = Q.X, R.Top = Q.Y; break;
    case THandlePos::Top: R.Top = Q.Y; break;
    case THandlePos::TopRight: R.Right = Q.X, R.Top = Q.Y; break;
    case THandlePos::Right: R.Right = Q.X; break;
    case THandlePos::BottomRight: R.Right = Q.X, R.Bottom = Q.Y; break;
    case THandlePos::Bottom: R.Bottom = Q.Y; break;
    case THandlePos::BottomLeft: R.Left = Q.X, R.Bottom = Q.Y; break;
    case THandlePos::Left: R.Left = Q.X; break;
  }
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Bottom < R.Top) std::swap(R.Top, R.Bottom);
  R.Right = std::max(R.Right, R.Left + 1);
  R.Bottom = std::max(R.Bottom, R.Top + 1);
  TBoundsCommand::Apply(*FDesigner.Document(), FDesigner.Document()->PathOf(FMoved.front().Component), R);
  PlaceHandles();
  ShowInfo(P);
}

TRect TDesignSurface::BandRect(bool Creating) const { return Normalized(FStart, Creating ? Snap(FLast) : FLast); }

void TDesignSurface::ShowBand(const TRect& R) {
  while (FBand.size() < 4) FBand.push_back(MakeMarker(false));
  const TRect Edges[4] = {{R.Left, R.Top, R.Right + 1, R.Top + 1},
                          {R.Left, R.Bottom, R.Right + 1, R.Bottom + 1},
                          {R.Left, R.Top, R.Left + 1, R.Bottom + 1},
                          {R.Right, R.Top, R.Right + 1, R.Bottom + 1}};
  for (Integer I = 0; I < 4; ++I)
    SetWindowPos(FBand[size_t(I)], HWND_TOP, Edges[I].Left, Edges[I].Top, Edges[I].Width(), Edges[I].Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TDesignSurface::HideBand() {
  for (HWND H : FBand) ShowWindow(H, SW_HIDE);
}

AnsiString TDesignSurface::DragInfo() const {
  if (FMoved.empty()) return {};
  TRect R = DesignBounds(FMoved.front().Component);
  if (FState == TState::Sizing) return Format("%d x %d", {R.Width(), R.Height()});
  if (FState == TState::Moving) return Format("%d, %d", {R.Left, R.Top});
  return {};
}

void TDesignSurface::ShowInfo(TPoint P) {
  AnsiString Text = DragInfo();
  if (Text.empty() || !FDesigner.ShowHints) return;
  if (!FInfo) FInfo = new THintWindow(nullptr);
  TRect R = FInfo->CalcHintRect(200, Text);
  TPoint S = FSurface->ClientToScreen({P.X + 16, P.Y + 16});
  R.Offset(S.X, S.Y);
  FInfo->ActivateHint(R, Text);
}

void TDesignSurface::HideInfo() {
  if (FInfo) FInfo->ReleaseHandle();
}

void TDesignSurface::MouseUp(TPoint P) {
  // The drag ends where the button is let go, whether or not a move came there first.
  if (P != FLast) MouseMove(P);
  FLast = P;
  EndDrag(true);
}

void TDesignSurface::EndDrag(bool Commit) {
  const TState State = std::exchange(FState, TState::Idle);
  HideBand();
  HideInfo();
  if (State == TState::Moving || State == TState::Sizing) {
    std::vector<TComponent*> Components;
    std::vector<TRect> Bounds;
    for (const TMoved& M : FMoved) {
      Components.push_back(M.Component);
      Bounds.push_back(DesignBounds(M.Component));
    }
    // The live bounds go back first, so the command starts from where the drag began.
    for (const TMoved& M : FMoved)
      TBoundsCommand::Apply(*FDesigner.Document(), FDesigner.Document()->PathOf(M.Component), M.Old);
    bool Changed = false;
    for (size_t I = 0; I < FMoved.size(); ++I) Changed |= Bounds[I] != FMoved[I].Old;
    if (Commit && Changed) {
      if (State == TState::Moving) FDesigner.DropMoved(Components, Bounds, FLast);
      else FDesigner.SetBounds(Components, Bounds, "Size");
    }
    FMoved.clear();
    PlaceHandles();
    return;
  }
  FMoved.clear();
  if (!Commit) return;
  if (State == TState::Band) {
    TRect Band = BandRect(false);
    std::vector<TComponent*> Found = FShift ? FDesigner.Selection() : std::vector<TComponent*>{};
    std::erase(Found, FDesigner.Root());
    TComponent* Root = FDesigner.Root();
    for (Integer I = 0; I < Root->ComponentCount(); ++I) {
      TComponent* C = Root->Components(I);
      auto* Control = dynamic_cast<TControl*>(C);
      // Inside a container the band takes its children; on the root its direct ones and icons.
      if (Control ? Control->Parent() != FContainer : FContainer != Root && FContainer) continue;
      TRect R = FDesigner.SurfaceRect(C);
      if (R.Width() == 0) R = {R.Left, R.Top, R.Left + cIconSize, R.Top + cIconSize};
      TRect Both;
      if (IntersectRect(Both, R, Band) && std::find(Found.begin(), Found.end(), C) == Found.end()) Found.push_back(C);
    }
    if (Band.Width() > cDragThreshold || Band.Height() > cDragThreshold) {
      if (Found.empty()) Found.push_back(FContainer ? static_cast<TComponent*>(FContainer) : Root);
      FDesigner.SetSelection(Found);
    }
  } else if (State == TState::Creating) {
    TClass Class = FindDesignClass(std::exchange(FDesigner.PendingClassName, AnsiString()));
    if (!Class) return;
    // Bounds in the container's client area; a click without a drawn rectangle takes the
    // class's default size.
    TRect Band = BandRect(true);
    TPoint Origin = FDesigner.ClientOriginOf(FContainer);
    Band.Offset(-Origin.X, -Origin.Y);
    if (Band.Width() <= cDragThreshold || Band.Height() <= cDragThreshold) Band = {Band.Left, Band.Top, Band.Left, Band.Top};
    FDesigner.InsertComponent(Class, FContainer, Band);
  }
}

void TDesignSurface::DoubleClick(TPoint P) {
  EndDrag(false);
  FDesigner.EditComponent(FDesigner.ComponentAt(P));
}

bool TDesignSurface::KeyDown(Word Key, bool Shift, bool Ctrl) {
  const Integer Step = Ctrl ? 1 : 0;
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const Integer SX = Step ? 1 : std::max<Integer>(1, FDesigner.GridX);
      const Integer SY = Step ? 1 : std::max<Integer>(1, FDesigner.GridY);
      const Integer DX = Key == VK_LEFT ? -SX : Key == VK_RIGHT ? SX : 0;
      const Integer DY = Key == VK_UP ? -SY : Key == VK_DOWN ? SY : 0;
      FDesigner.Nudge(DX, DY, Shift);
      return true;
    }
    case VK_DELETE: FDesigner.DeleteSelection(); return true;
    // F11 brings up the floating Object Inspector, or, when it is already in front, the form.
    case VK_F11:
      if (Shift || Ctrl) return false;
      DesignerBroadcast(nullptr, dmShowFloatingInspector, 0, 0);
      return true;
    case VK_ESCAPE: {
      if (FState != TState::Idle) {
        EndDrag(false);
        return true;
      }
      FDesigner.PendingClassName.clear();
      // Escape selects the container of the selection.
      TComponent* P = FDesigner.Primary();
      if (P && P != FDesigner.Root()) {
        TComponent* Up = P->GetParentComponent();
        FDesigner.SelectComponent(Up && (Up == FDesigner.Root() || Up->Owner() == FDesigner.Root()) ? Up : FDesigner.Root());
      }
      return true;
    }
    case VK_RETURN:
      if (TComponent* P = FDesigner.Primary()) FDesigner.EditComponent(P);
      return true;
    case VK_TAB: {
      // The next (Shift: previous) component of the root in creation order.
      TComponent* Root = FDesigner.Root();
      const Integer N = Root->ComponentCount();
      if (N == 0) return true;
      TComponent* P = FDesigner.Primary();
      Integer I = P && P != Root ? P->ComponentIndex() : (Shift ? 0 : N - 1);
      I = (I + (Shift ? N - 1 : 1)) % N;
      FDesigner.SelectComponent(Root->Components(I));
      return true;
    }
    case 'C': if (Ctrl) FDesigner.CopySelection(); return Ctrl;
    case 'X': if (Ctrl) FDesigner.CutSelection(); return Ctrl;
    case 'V': if (Ctrl) FDesigner.Paste(); return Ctrl;
    case 'Z':
      if (Ctrl && Shift) FDesigner.Redo();
      else if (Ctrl) FDesigner.Undo();
      return Ctrl;
    case 'Y': if (Ctrl) FDesigner.Redo(); return Ctrl;
  }
  return false;
}

}  // namespace qw
