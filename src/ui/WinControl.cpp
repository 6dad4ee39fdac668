// TWinControl: the window of a control, its children, focus, keys, painting and alignment.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/Filer.h"
#include "base/Format.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ControlObject.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Hooks.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"

namespace qw {

// Lets an action drive a window control; GetActionLinkClass names this class and AssignClient
// rejects other kinds of client.
QW_CLASS_IMPL(TWinControlActionLink, "Controls")

QW_PUBLISHED(TWinControl, "Controls",
             Property("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0).Unpublished(),
             Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
                 .Default(false)
                 .Unpublished(),
             Property("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false).Unpublished(),
             Property("Padding", &TWinControl::Padding, &TWinControl::SetPadding).Unpublished(),
             Property("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager)
                 .Default(false)
                 .Unpublished(),
             Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1).Unpublished(),
             Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false).Unpublished(),
             Event("OnEnter", &TWinControl::OnEnter).Unpublished(), Event("OnExit", &TWinControl::OnExit).Unpublished(),
             Event("OnKeyDown", &TWinControl::OnKeyDown).Unpublished(),
             Event("OnKeyPress", &TWinControl::OnKeyPress).Unpublished(),
             Event("OnKeyUp", &TWinControl::OnKeyUp).Unpublished(), Message(WM_PAINT, &TWinControl::WMPaint),
             Message(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd), Message(WM_SIZE, &TWinControl::WMSize),
             Message(WM_MOVE, &TWinControl::WMMove), Message(WM_NCDESTROY, &TWinControl::WMNCDestroy),
             Message(WM_NCPAINT, &TWinControl::WMNCPaint), Message(WM_NCLBUTTONDOWN, &TWinControl::WMNCLButtonDown),
             Message(WM_SETCURSOR, &TWinControl::WMSetCursor), Message(WM_KEYDOWN, &TWinControl::WMKeyDown),
             Message(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown), Message(WM_KEYUP, &TWinControl::WMKeyUp),
             Message(WM_SYSKEYUP, &TWinControl::WMSysKeyUp), Message(WM_CHAR, &TWinControl::WMChar),
             Message(WM_SETFOCUS, &TWinControl::WMSetFocus), Message(WM_KILLFOCUS, &TWinControl::WMKillFocus),
             Message(WM_LBUTTONDOWN, &TWinControl::WMLButtonDown), Message(WM_CONTEXTMENU, &TWinControl::WMContextMenu),
             Message(WM_SYSCOLORCHANGE, &TWinControl::WMSysColorChange), Message(CN_KEYDOWN, &TWinControl::CNKeyDown),
             Message(CN_KEYUP, &TWinControl::CNKeyUp), Message(CN_CHAR, &TWinControl::CNChar),
             Message(CN_SYSKEYDOWN, &TWinControl::CNSysKeyDown), Message(CN_SYSCHAR, &TWinControl::CNSysChar),
             Message(CM_ENTER, &TWinControl::CMEnter), Message(CM_EXIT, &TWinControl::CMExit),
             Message(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged), Message(CM_DIALOGKEY, &TWinControl::CMDialogKey),
             Message(CM_CHILDKEY, &TWinControl::CMChildKey), Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar),
             Message(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged),
             Message(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged),
             Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged),
             Message(CM_COLORCHANGED, &TWinControl::CMColorChanged),
             Message(CM_FONTCHANGED, &TWinControl::CMFontChanged),
             Message(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged),
             Message(CM_INVALIDATE, &TWinControl::CMInvalidate), Message(CM_RECREATEWND, &TWinControl::CMRecreateWnd),
             Message(CM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange))

namespace {

// Windows made by the class library and their controls.
struct TControlTable {
  // Guards Map alone; it is held for a single insert, erase or lookup and not while a control's
  // code runs.
  std::mutex Lock;
  std::unordered_map<HWND, TWinControl*> Map;
};

// The table is allocated once and not destroyed, so controls that are freed during program exit
// can still take themselves out of it.
TControlTable& Controls() {
  static TControlTable* T = new TControlTable;
  return *T;
}

// Each copy of the library keeps its own table; the mark on the window is seen by every copy.
void Register(HWND Wnd, TWinControl* C) {
  {
    std::lock_guard<std::mutex> G(Controls().Lock);
    Controls().Map[Wnd] = C;
  }
  SetProp(Wnd, cLibraryWindowProp, HANDLE(1));
}

// The map entry goes first. The window may already be gone when this runs, hence the IsWindow test
// before touching its property.
void Unregister(HWND Wnd) {
  {
    std::lock_guard<std::mutex> G(Controls().Lock);
    Controls().Map.erase(Wnd);
  }
  if (IsWindow(Wnd)) RemoveProp(Wnd, cLibraryWindowProp);
}

// The control whose CreateWindowEx call is in progress on this thread. CreateWindowHandle sets it
// and InitWndProc takes it with the first message; it is per thread because a window's first
// messages arrive on the thread that creates it.
thread_local TWinControl* gCreationControl = nullptr;
// The windowless control that gets the mouse while its parent's window holds the capture. It is
// null when a window control captures for itself.
TControl* gCaptureControl = nullptr;

/// The window procedure every class of the library registers: it hands the new window to the
/// control being created, which takes the window over with its own procedure.
LRESULT InitWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L);

/// The platform's default handling, with the context menu that a right button release asks for.
LRESULT DefaultWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  // A null Proc falls back to DefWindowProc, so callers may pass a class procedure that was not
  // set.
  LRESULT R = CallWindowProc(Proc ? Proc : DefWindowProc, Wnd, Msg, W, L);
  // Handling the button release may have destroyed the window, so it is tested again before the
  // menu message is sent.
  if (Msg == WM_RBUTTONUP && IsWindow(Wnd)) {
    // Mouse messages carry client coordinates while WM_CONTEXTMENU carries screen coordinates, so
    // the point is converted in between.
    TPoint P(GET_X_LPARAM(L), GET_Y_LPARAM(L));
    ClientToScreen(Wnd, &P);
    SendMessage(Wnd, WM_CONTEXTMENU, WPARAM(Wnd), PointToLParam(P));
  }
  return R;
}

}  // namespace

// Returns null for a null handle and for windows that are not in this copy's table. The lock
// covers the lookup, not the use of the returned control.
TWinControl* FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  std::lock_guard<std::mutex> G(Controls().Lock);
  auto It = Controls().Map.find(Handle);
  return It == Controls().Map.end() ? nullptr : It->second;
}

// Activates the top-level window first, then focuses. A library control goes through its own
// SetFocus, so that its form learns of the change, and is left alone when it cannot take focus;
// another window is focused directly.
void RestoreFocus(HWND Wnd) {
  if (!Wnd || !IsWindow(Wnd)) return;
  SetActiveWindow(GetAncestor(Wnd, GA_ROOT));
  if (TWinControl* C = FindControl(Wnd)) {
    if (C->CanFocus()) C->SetFocus();
  } else {
    ::qw::SetFocus(Wnd);
  }
}

// The table answers for this copy's windows, and the property for windows that another copy of the
// library registered.
bool IsLibraryWindow(HWND Handle) {
  return Handle && (FindControl(Handle) || GetProp(Handle, cLibraryWindowProp));
}

namespace {

// Runs for the first message of a new window. Without a control being created, the window simply
// gets the platform's default behaviour.
LRESULT InitWndProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  TWinControl* C = gCreationControl;
  if (!C) return DefWindowProc(Wnd, Msg, W, L);
  // Cleared before the message is handled: handling it may create further windows, and those must
  // not be handed to this control.
  gCreationControl = nullptr;
  return C->AdoptWindow(Wnd, Msg, W, L);
}

}  // namespace

// FHandle and the table entry are set before the message is passed on, so handlers of the earliest
// creation messages already see a valid window. From here on the system calls FObjectInstance
// directly; only the current message has to be forwarded by hand.
LRESULT TWinControl::AdoptWindow(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  FHandle = Wnd;
  Register(Wnd, this);
  SetWindowLongPtr(Wnd, GWLP_WNDPROC, NativeInt(FObjectInstance));
  return CallWindowProc(FObjectInstance, Wnd, Msg, W, L);
}

TControl* TWinControl::CaptureControl() { return gCaptureControl; }

// Any previous capture is dropped first. A windowless control cannot hold the capture itself, so
// its parent's window takes it and gCaptureControl remembers whom IsControlMouseMsg should serve;
// without a parent nothing is captured. Null just releases.
void TWinControl::SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (!Control) return;
  TWinControl* Win = dynamic_cast<TWinControl*>(Control);
  if (!Win) {
    if (!Control->Parent()) return;
    gCaptureControl = Control;
    Win = Control->Parent();
  }
  SetCapture(Win->Handle());
}

// ---- Construction

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FBrush(std::make_unique<TBrush>()), FPadding(std::make_unique<TPadding>(this)) {
  // Wraps the member function as a plain window procedure. The destructor frees it last, because
  // the window calls it until it is destroyed.
  FObjectInstance = MakeObjectInstance([this](TMessage& M) { MainWndProc(M); });
  // A change of padding moves the aligned children at once.
  FPadding->OnChange = TNotifyEvent([this](TObject*) { Realign(); });
  FBrush->SetColor(FColor);
  FParentWindow = 0;
}

// The order matters: focus leaves while the form can still be reached through FParent, then the
// window goes, then the dock links and the children, then the link to the parent, and finally the
// window procedure that all the earlier steps may still need.
TWinControl::~TWinControl() {
  Destroying();
  if (FParent) RemoveFocus(true);
  if (FHandle) DestroyWindowHandle();
  SetDockManager(nullptr);
  // Docked clients are not freed here; they only lose their pointer to this site.
  for (TControl* Client : FDockClients) Client->FHostDockSite = nullptr;
  FDockClients.clear();
  // Child controls go with their parent, as in the class library (each also leaves its owner).
  while (!FControls.empty() || !FWinControls.empty()) {
    TControl* Child = !FControls.empty() ? FControls.back() : FWinControls.back();
    // Unlinking first clears the child's FParent, so its destructor does not call back into
    // RemoveControl here, and each pass shortens a list.
    Remove(Child);
    Free(Child);
  }
  if (FParent) FParent->RemoveControl(this);
  FreeObjectInstance(FObjectInstance);
}

// ---- The window

HWND TWinControl::Handle() {
  HandleNeeded();
  return FHandle;
}

// Works from the top down: the parent's window has to exist before it can be named as the parent
// of this one.
void TWinControl::HandleNeeded() {
  if (FHandle) return;
  if (FParent) FParent->HandleNeeded();
  CreateHandle();
}

// Creates the window, then puts it at its place among the siblings' windows. CreateWnd throws on
// failure, so FHandle is valid after it.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  if (FParent) {
    // Keep the window system's z-order the same as the children's order.
    HWND After = HWND_TOP;
    auto& L = FParent->FWinControls;
    // The list runs from bottom to top, so the next sibling with a window is the one this window
    // belongs directly below. With A, B, C in the list and only C having a window, A goes below C;
    // with no such sibling it goes to the top.
    for (auto It = std::find(L.begin(), L.end(), this); It != L.end() && ++It != L.end();)
      if ((*It)->FHandle) {
        After = (*It)->FHandle;
        break;
      }
    SetWindowPos(FHandle, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (TControl* C : FControls) C->UpdateAnchorRules();
  for (TWinControl* C : FWinControls) C->UpdateAnchorRules();
}

// Builds the parameters from the control's fields. WS_VISIBLE is not set: the window starts
// hidden, and CMShowingChanged shows it once UpdateShowing decides so.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // A designed control keeps an enabled window whatever Enabled says, as in CMEnabledChanged.
  if (!ComponentState().Contains(csDesigning) && !FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // Calling Handle() creates the parent's window when it does not exist yet.
  Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // This is the procedure that unhandled messages end up in. CreateWnd moves it to FDefWndProc and
  // registers the class with InitWndProc in its place.
  Params.WindowClass.lpfnWndProc = DefWindowProc;
  Params.WindowClass.hCursor = LoadCursor(0, IDC_ARROW);
  Params.WinClassName = ClassName();
}

// Fills the parameters, registers the window class on first use, creates the window and takes the
// real bounds back. It throws when there is no parent, when the class cannot be registered or when
// no window results.
void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // A child window needs a parent. While the owner is still being read from a stream, the owner's
  // window stands in for it; otherwise this is an error.
  if (!Params.WndParent && (Params.Style & WS_CHILD)) {
    auto* OwnerWin = dynamic_cast<TWinControl*>(Owner());
    if (OwnerWin && OwnerWin->ComponentState().Contains(csReading)) Params.WndParent = OwnerWin->Handle();
    else throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  }
  // Kept before the class gets InitWndProc, since DefaultHandler passes unhandled messages to this
  // procedure.
  FDefWndProc = Params.WindowClass.lpfnWndProc;
  WNDCLASSEX Existing;
  bool Registered = GetClassInfoEx(0, Params.WinClassName.c_str(), &Existing);
  // A class of this name with another procedure would not hand its windows to the control, so it
  // is replaced by one that does.
  if (!Registered || Existing.lpfnWndProc != InitWndProc) {
    if (Registered) UnregisterClass(Params.WinClassName.c_str(), 0);
    WNDCLASSEX C = Params.WindowClass;
    C.lpfnWndProc = InitWndProc;
    C.lpszClassName = Params.WinClassName.c_str();
    if (!RegisterClassEx(C)) throw EOSError("Cannot register the window class " + Params.WinClassName);
  }
  CreateWindowHandle(Params);
  if (!FHandle) throw EOSError("Cannot create the window of " + Name());
  // A child window without an id gets its handle as the id, which tells it apart from its
  // siblings.
  if ((GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) && GetWindowLong(FHandle, GWL_ID) == 0)
    SetWindowLong(FHandle, GWL_ID, LongInt(FHandle));
  // While the window exists it holds the text itself. DestroyWnd reads it back into FText, and
  // CreateParams passes it on as the next window's caption.
  FText.clear();
  // The window system may have chosen another size or position than the one asked for, so the
  // fields follow the window.
  UpdateBounds();
  if (FAutoSize) AdjustSize();
}

// FHandle is not set from the return value but by AdoptWindow, during the call.
void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  gCreationControl = this;
  HWND H = CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                          Params.Y, Params.Width, Params.Height, Params.WndParent, 0, 0, Params.Param);
  // Needed when creation fails before any message arrives: InitWndProc has then not cleared it,
  // and the next window would go to this control.
  gCreationControl = nullptr;
  // Creation can fail after the window was adopted, which leaves a handle that is no longer valid.
  if (!H) FHandle = 0;
}

// Children go first, each through its own DestroyWnd, so that they save their text. Left to the
// window system, they would be destroyed along with this window before they could.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TWinControl* C : FWinControls) C->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // Must come before the window is destroyed, as the text is held there.
  FText = GetWindowTextString(FHandle);
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  // Marks the time in which the window is going away on the control's own request.
  FControlState.Include(csDestroyingHandle);
  HWND H = FHandle;
  if (H) DestroyWindow(H);
  FControlState.Exclude(csDestroyingHandle);
  // Normally WMNCDestroy has cleared FHandle during DestroyWindow. This covers the case where that
  // message did not reach the control.
  if (FHandle) {
    Unregister(FHandle);
    FHandle = 0;
  }
  FShowing = false;
}

// The last message of a window, whoever destroys it. The default handling comes first because
// DefaultHandler needs FHandle, and the scroll bar data and table entry are dropped before the
// handle they are keyed by is cleared.
void TWinControl::WMNCDestroy(TMessage& Message) {
  DefaultHandler(&Message);
  ForgetScrollBars(FHandle);
  Unregister(FHandle);
  FHandle = 0;
  FShowing = false;
}

void TWinControl::WMNCPaint(TMessage& Message) {
  DefaultHandler(&Message);
  // The thumbs are drawn after the default handling so that it does not paint over them, and only
  // when the window has a scroll bar style. The scroll bars lie outside the client area, so a
  // window DC is needed.
  if (GetWindowLong(FHandle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) {
    HDC DC = GetWindowDC(FHandle);
    PaintScrollBarThumbs(FHandle, DC);
    ReleaseDC(FHandle, DC);
  }
}

void TWinControl::WMNCLButtonDown(TMessage& Message) {
  // Clicks on the scroll bars are handled entirely by ScrollBarClick; the default procedure sees
  // only the other parts of the frame.
  if (Message.WParam == WPARAM(HTVSCROLL) || Message.WParam == WPARAM(HTHSCROLL)) {
    ScrollBarClick(FHandle, LRESULT(Message.WParam), {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    return;
  }
  DefaultHandler(&Message);
}

// Does nothing without a window, because the next creation uses the current settings anyway.
void TWinControl::RecreateWnd() {
  if (FHandle) Perform(CM_RECREATEWND, 0, 0);
}

// Drops the window and those of the children, then lets UpdateControlState build them again if the
// control should be showing. Properties and text survive in the fields.
void TWinControl::CMRecreateWnd(TMessage&) {
  bool WasFocused = Focused();
  FControlState.Include(csRecreating);
  DestroyHandle();
  UpdateControlState();
  FControlState.Exclude(csRecreating);
  // Destroying the window lost the focus, so it is given back, provided that a new window was
  // made.
  if (WasFocused && FHandle) ::qw::SetFocus(FHandle);
}

// Hosts the control in a window that is not a library control. It is ignored while the control has
// a parent control, which takes precedence.
void TWinControl::SetParentWindow(HWND Value) {
  if (FParent || FParentWindow == Value) return;
  // Moving from one foreign window to another keeps the window and just reparents it. Going to or
  // from zero needs the window destroyed, and made again only if there is a host.
  if (FHandle && FParentWindow && Value) {
    FParentWindow = Value;
    ::qw::SetParent(FHandle, Value);
    return;
  }
  DestroyHandle();
  FParentWindow = Value;
  UpdateControlState();
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (!FParent && FParentWindow && AParent) {
    // Shown in another window until now: that window lets go.
    DestroyHandle();
    FParentWindow = 0;
  }
  TControl::SetParent(AParent);
}

// Reads the position back from the window. GetWindowRect gives screen coordinates, which a child
// converts to its parent's client area: a window at (130, 220) whose parent's client area starts
// at (100, 200) gets FLeft 30 and FTop 20. Top-level windows keep screen coordinates.
void TWinControl::UpdateBounds() {
  TRect R;
  GetWindowRect(FHandle, &R);
  if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
    if (HWND P = GetParent(FHandle)) {
      TPoint TL = R.TopLeft(), BR = R.BottomRight();
      ::qw::ScreenToClient(P, &TL);
      ::qw::ScreenToClient(P, &BR);
      R = {TL, BR};
    }
  }
  FLeft = R.Left;
  FTop = R.Top;
  FWidth = R.Width();
  FHeight = R.Height();
  UpdateAnchorRules();
}

void TWinControl::UpdateShowing() {
  // A designed control shows whatever its Visible says, unless its class hides it at design time.
  const bool Designed = ComponentState().Contains(csDesigning) && !FControlStyle.Contains(csNoDesignVisible);
  // While the control is being read it counts as hidden; ReadState calls UpdateControlState
  // afterwards.
  bool ShowControl = (FVisible || Designed) && !FControlState.Contains(csReadingState);
  if (ShowControl) {
    if (!FHandle) CreateHandle();
    // A handler a child runs may free another (it waits to be released): one that left is skipped.
    TOperationScope Walk(this, TFreeAtEnd::Never);
    // Children come before this window is shown, so they are in place when it appears. The loop
    // walks a copy, as handlers may change the list.
    for (TWinControl* C : std::vector<TWinControl*>(FWinControls))
      if (C->FParent == this) C->UpdateShowing();
  }
  if (FHandle && FShowing != ShowControl) {
    // Set before the message is sent, because CMShowingChanged reads FShowing to choose between
    // show and hide. If a handler throws, the old value returns and a later call tries again.
    FShowing = ShowControl;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      FShowing = !ShowControl;
      throw;
    }
  }
}

// Entry point after anything that may change whether the control shows. It gives up when an
// ancestor is not showing, since that ancestor's own UpdateShowing reaches its children later.
void TWinControl::UpdateControlState() {
  TWinControl* C = this;
  while (C->FParent) {
    C = C->FParent;
    if (!C->Showing()) return;
  }
  // The topmost control must be a form or be hosted in a foreign window; a loose control tree gets
  // no windows.
  if (C->Is<TCustomForm>() || C->FParentWindow) UpdateShowing();
}

// Only the visibility changes; size, position, z-order and activation stay as they are.
void TWinControl::CMShowingChanged(TMessage&) {
  SetWindowPos(FHandle, 0, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
  // A hidden control must not keep the focus, so the form is told before the window is hidden.
  if (!FVisible && FParent) RemoveFocus(false);
  // At design time Visible does not hide the window, so there is nothing to update.
  if (!ComponentState().Contains(csDesigning)) UpdateControlState();
  (void)Message;
}

void TWinControl::CMEnabledChanged(TMessage&) {
  // The focus leaves before the window is disabled, since a disabled window gets no keys.
  if (!FEnabled && FParent) RemoveFocus(false);
  if (FHandle && !ComponentState().Contains(csDesigning)) EnableWindow(FHandle, FEnabled);
}

void TWinControl::CMColorChanged(TMessage& Message) {
  InheritedMessage(TWinControl::StaticClass(), &Message);
  // The brush must have the new color before the children are told, as they may repaint at once.
  // NotifyControls then lets each child decide whether it follows the parent's color.
  FBrush->SetColor(FColor);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
  InheritedMessage(TWinControl::StaticClass(), &Message);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

// Turns the platform's message into the library's own, which CMSysColorChange passes down to the
// children, windowless ones included.
void TWinControl::WMSysColorChange(TMessage& Message) {
  Perform(CM_SYSCOLORCHANGE, 0, 0);
  DefaultHandler(&Message);
}

void TWinControl::CMSysColorChange(TMessage& Message) {
  FBrush->SysColorChanged();
  InheritedMessage(TWinControl::StaticClass(), &Message);
  Broadcast(Message);
}

void TWinControl::CMInvalidate(TMessage& Message) {
  if (!FHandle) return;
  // A WParam of 1 tells the ancestors that something below them changed without invalidating them.
  // Only WParam 0 marks this window for painting.
  if (FParent) FParent->Perform(CM_INVALIDATE, 1, 0);
  if (Message.WParam == 0) {
    // An opaque control fills its whole area itself, so its background is not erased, which would
    // only flicker.
    InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
    // Children that draw their parent's background show it again.
    for (TWinControl* C : FWinControls)
      if (C->FControlStyle.Contains(csParentBackground)) C->Invalidate();
  }
}

void TWinControl::Invalidate() { Perform(CM_INVALIDATE, 0, 0); }

// Paints pending areas now instead of when the message queue runs empty; without a window there is
// nothing to paint.
void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

// Changes both the children list and the window's order, which must agree: the end of the list is
// the top. Bringing A of A, B, C to the front gives B, C, A, and sending C to the back gives C, A,
// B.
void TWinControl::SetZOrder(bool TopMost) {
  if (FParent) {
    auto& L = FParent->FWinControls;
    auto It = std::find(L.begin(), L.end(), this);
    if (It != L.end()) {
      L.erase(It);
      if (TopMost) L.push_back(this);
      else L.insert(L.begin(), this);
    }
  }
  if (FHandle)
    SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Unchanged bounds end here, which also stops chains of controls that resize one another.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (FHandle && !IsIconic(FHandle)) {
    // With a window, the fields are not set here: WMSize and WMMove read them back through
    // UpdateBounds, so they hold what the window really took. A minimized window reports its icon
    // bounds, so then the fields are set directly.
    SetWindowPos(FHandle, 0, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
  }
  UpdateAnchorRules();
  // Runs after the bounds are in the fields, and only then is the parent asked to align again.
  UpdateExplicitBounds();
  RequestAlign();
}

// Goes through Handle(), so it creates a missing window. AlignControl and CanAutoSize test FHandle
// first for that reason.
TRect TWinControl::ClientRect() {
  TRect R;
  ::qw::GetClientRect(Handle(), &R);
  return R;
}

TPoint TWinControl::ClientOrigin() {
  TPoint P;
  ::qw::ClientToScreen(Handle(), &P);
  return P;
}

// Keeps the difference between window and client area. With a width of 200, a client width of 180
// and 300 wanted, the window becomes 200 - 180 + 300 = 320 wide.
void TWinControl::SetClientSize(TSize Value) {
  TRect C = ClientRect();
  SetBounds(FLeft, FTop, FWidth - C.Right + Value.cx, FHeight - C.Bottom + Value.cy);
}

bool TWinControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  // The size that holds the visible children, with the borders the window has around its client.
  if (!FHandle || ControlCount() == 0) return false;
  TRect Extent;
  bool Any = false;
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (!C->Visible() && !ComponentState().Contains(csDesigning)) continue;
    // Any tells the first child from the later ones: a union with the empty starting rectangle
    // would pull the area towards the origin.
    Extent = Any ? Extent.Union(C->BoundsRect()) : C->BoundsRect();
    Any = true;
  }
  // With no visible child there is no extent to measure, so the size is left alone.
  if (!Any) return false;
  TRect Client = ClientRect();
  TRect Adjusted = Client;
  AdjustClientRect(Adjusted);
  // Adds the inner inset and the window's frame to the children's right edge. With children
  // reaching 100, an inset of 5 and a window of 200 around a client width of 196, the result is
  // 100 + 5 + 4 = 109.
  Integer W = Extent.Right + (Client.Right - Adjusted.Right) + (FWidth - Client.Width());
  Integer H = Extent.Bottom + (Client.Bottom - Adjusted.Bottom) + (FHeight - Client.Height());
  if (FAlign != alLeft && FAlign != alRight && FAlign != alClient) NewWidth = W;
  if (FAlign != alTop && FAlign != alBottom && FAlign != alClient) NewHeight = H;
  return true;
}

// The fields are brought up to date before anything reads them. The children are aligned next and
// the resize event comes last, so its handlers see the final layout; during loading it is held
// back.
void TWinControl::WMSize(TMessage& Message) {
  UpdateBounds();
  UpdateExplicitBounds();
  DefaultHandler(&Message);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(&Message);
}

// ---- Message routing

UINT ControlObjectMessage() {
  // The system gives the same number to every caller that registers this name, so separate copies
  // of the library can ask each other's windows for their control.
  static const UINT Message = RegisterWindowMessage("QuillworkControlObject");
  return Message;
}

void TWinControl::MainWndProc(TMessage& Message) {
  // Answered before any other handling. The pointer is converted to TObject first, so that the
  // receiver can rely on the base type it gets.
  if (Message.Msg == ControlObjectMessage()) {
    Message.Result = LRESULT(static_cast<TObject*>(this));
    return;
  }
  try {
    // The control is in use while it handles the message: a handler that frees it (or its
    // parent, its form) frees it once the message is done.
    TOperationScope Scope(this, TFreeAtEnd::Outermost);
    // Calls the replaceable window procedure rather than WndProc directly, so that code which has
    // put its own in front sees the message.
    if (FWindowProc) FWindowProc(Message);
    Scope.Finish();
  } catch (...) {
    // Exceptions go to the application's handler instead of leaving through the window system's
    // code; without an application there is no one to report them and they pass on.
    if (!Application) throw;
    Application->HandleException(this);
  }
}

// Passes a mouse message to a windowless child and returns true if there was one. Such children
// have no window, so their parent must find them and deliver the message.
bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* Control = nullptr;
  // While this window holds the capture, the position does not count: the message goes to the
  // capturing child, or to this control if it captured for itself.
  if (GetCapture() == FHandle) {
    if (gCaptureControl && gCaptureControl->Parent() == this) Control = gCaptureControl;
  } else {
    Control = ControlAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, false);
  }
  if (!Control) return false;
  // The child expects coordinates from its own corner: x = 50 in this window is x = 10 for a child
  // whose Left is 40.
  TPoint P(GET_X_LPARAM(Message.LParam) - Control->Left(), GET_Y_LPARAM(Message.LParam) - Control->Top());
  Message.Result = Control->Perform(Message.Msg, Message.WParam, PointToLParam(P));
  return true;
}

// Sees each message before the message table does. It settles focus, hit tests, drags and mouse
// input for windowless children, and leaves the rest to TControl::WndProc. A return without that
// call keeps the message from the handlers.
void TWinControl::WndProc(TMessage& Message) {
  UINT Msg = Message.Msg;
  switch (Msg) {
    case WM_SETFOCUS: {
      TCustomForm* Form = GetParentForm(this);
      // The form can refuse the focus, in which case the control does not act on the message.
      if (Form && !Form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // While csFocusing is set the focus is only passing through, and the loss is not reported to
      // the handlers.
      if (FControlState.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST: {
      TControl::WndProc(Message);
      TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      // A transparent spot would send the mouse to the window behind. Over a windowless child it
      // must stay here, or the child would not get its clicks.
      if (Message.Result == HTTRANSPARENT && ControlAtPos(ScreenToClient(P), false)) Message.Result = HTCLIENT;
      return;
    }
    case CM_MOUSEENTER: FMouseInClient = true; break;
    case CM_MOUSELEAVE: FMouseInClient = false; break;
    case WM_CANCELMODE:
      // The cancel is passed to the child that holds the capture, then handled for this control as
      // well.
      if (GetCapture() == FHandle && gCaptureControl && gCaptureControl->Parent() == this)
        gCaptureControl->Perform(WM_CANCELMODE, 0, 0);
      break;
    default: break;
  }
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) {
    // During a drag the drag object takes mouse messages as long as this window holds the capture,
    // ahead of any child under the pointer.
    if (DragActive() && FHandle && GetCapture() == FHandle) {
      // A drag under way takes the mouse.
      TDragObject* Drag = ActiveDragObject();
      Drag->DragHandle = FHandle;
      Drag->WndProc(Message);
      return;
    }
    if (IsControlMouseMsg(Message)) {
      // A result of 0 means the child left the message to the default, so the platform still gets
      // it, with the original coordinates. The child's handler may have destroyed the window,
      // hence the test of FHandle.
      if (Message.Result == 0 && FHandle)
        DefaultWindowProc(DefWindowProc, FHandle, Msg, Message.WParam, Message.LParam);
      return;
    }
  } else if (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST) {
    // Keys go to the drag object too, so that it can react to them while the mouse is busy.
    if (DragActive()) {
      ActiveDragObject()->WndProc(Message);
      return;
    }
  }
  TControl::WndProc(Message);
}

// The end of the line for messages nobody handled. Without a window there is no default procedure
// to call, so the plain control version answers.
void TWinControl::DefaultHandler(void* Message) {
  if (!FHandle) {
    TControl::DefaultHandler(Message);
    return;
  }
  auto& M = *static_cast<TMessage*>(Message);
  if (M.Msg == WM_CONTEXTMENU) {
    // Unhandled, the context menu goes to the parent, as the platform passes it on.
    if (FParent) {
      // The parent control gets its chance first; a nonzero result means it showed a menu or
      // otherwise handled the message. With a result of 0 the message continues to the default
      // procedure below.
      M.Result = FParent->Perform(M.Msg, M.WParam, M.LParam);
      if (M.Result) return;
    } else if (HWND P = GetParent(FHandle)) {
      M.Result = SendMessage(P, M.Msg, M.WParam, M.LParam);
      return;
    }
  }
  // These numbers are the library's own notifications and mean nothing to the window's procedure,
  // so they end here with a result of 0.
  if (M.Msg >= CN_BASE && M.Msg < CN_BASE + 0x400) {
    M.Result = 0;
    return;
  }
  M.Result = DefaultWindowProc(FDefWndProc, FHandle, M.Msg, M.WParam, M.LParam);
}

void TWinControl::WMSetCursor(TMessage& Message) {
  // The low word is the hit test code, read as signed because such codes can be negative. Only the
  // client area of this very window gets a cursor from here.
  if (HWND(Message.WParam) == FHandle && SmallInt(Message.LParamLo()) == HTCLIENT) {
    // The cursor is chosen in three steps: the screen-wide one, then that of the windowless child
    // under the mouse, then this control's own. When all say crDefault, the default handler
    // chooses.
    TCursor C = Screen ? Screen->Cursor() : crDefault;
    if (C == crDefault) {
      TPoint P;
      GetCursorPos(&P);
      if (TControl* Ctl = ControlAtPos(ScreenToClient(P), false)) C = Ctl->Cursor();
      if (C == crDefault) C = FCursor;
    }
    if (C != crDefault && Screen) {
      ::qw::SetCursor(Screen->Cursors(C));
      // A nonzero result tells the platform that the cursor is set, so that it does not replace
      // it.
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(&Message);
}

void TWinControl::WMContextMenu(TMessage& Message) {
  if (Message.Result) return;
  TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // A position of (-1, -1) means that the menu was asked for from the keyboard, so there is no
  // child under a point to look for.
  if (!(P.X == -1 && P.Y == -1))
    if (TControl* C = ControlAtPos(ScreenToClient(P), false))
      Message.Result = C->Perform(WM_CONTEXTMENU, 0, Message.LParam);
  // The control's own menu is tried only when no child took the message.
  if (!Message.Result) TControl::WMContextMenu(Message);
}

void TWinControl::WMLButtonDown(TMessage& Message) {
  // The focus moves before the inherited handling, so click handlers already find the control
  // focused. A designed control does not take focus by clicking.
  if (FClickFocus && !ComponentState().Contains(csDesigning) && CanFocus() && !Focused()) SetFocus();
  TControl::WMLButtonDown(Message);
}

// ---- Children

TControl* TWinControl::Controls(Integer Index) const {
  // Windowless children come first in the index, then the windowed ones. With two of the former
  // and three of the latter, index 3 is FWinControls[1]. An index outside the count raises an
  // error.
  Integer N = Integer(FControls.size());
  if (Index < 0 || Index >= ControlCount()) TList::Error("List index out of bounds (%d)", Index);
  return Index < N ? FControls[size_t(Index)] : FWinControls[size_t(Index - N)];
}

// Only links the child; InsertControl adds the checks and messages around it. A new child goes to
// the end, which is the top of the z-order and the last tab position.
void TWinControl::Insert(TControl* AControl) {
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.push_back(W);
    FWinControls.push_back(W);
  } else {
    FControls.push_back(AControl);
  }
  AControl->FParent = this;
}

// The counterpart of Insert: it undoes the links and nothing else. The caller deals with the
// child's focus and window first.
void TWinControl::Remove(TControl* AControl) {
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    std::erase(FTabList, W);
    std::erase(FWinControls, W);
  } else {
    std::erase(FControls, AControl);
  }
  AControl->FParent = nullptr;
}

// Refuses a parent that would close a loop or nest the tree too deeply. It changes nothing, so
// after an exception both trees are as they were.
void TWinControl::CheckChild(TControl* AControl) {
  Integer Depth = 0;  // the controls from the top down to this one
  for (TWinControl* P = this; P; P = P->FParent) {
    if (P == AControl) {
      if (P == this) throw EInvalidOperation("A control cannot have itself as its parent");
      throw EInvalidOperation("A control cannot have one of its own controls as its parent");
    }
    ++Depth;
  }
  // The levels AControl brings: it, and its windowed children's levels below it.
  Integer Height = 1;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // A list of pending controls replaces recursion. Each entry carries its level counted from
    // AControl as 1, and windowless children, which have none below them, add one level at most.
    std::vector<std::pair<TWinControl*, Integer>> Pending{{W, 1}};
    while (!Pending.empty()) {
      auto [C, Level] = Pending.back();
      Pending.pop_back();
      Height = std::max(Height, C->FControls.empty() ? Level : Level + 1);
      for (TWinControl* Child : C->FWinControls) Pending.emplace_back(Child, Level + 1);
    }
  }
  // With this control inside one parent, Depth is 2; a panel holding a label has Height 2, so the
  // result would be 4 levels.
  if (Depth + Height > MaxNesting) throw EInvalidOperation("Controls nest at most %d levels deep", {MaxNesting});
}

void TWinControl::InsertControl(TControl* AControl) {
  // Checked before the child leaves its old parent, so a refused move leaves it where it was.
  CheckChild(AControl);
  if (AControl->FParent == this) return;
  if (AControl->FParent) AControl->FParent->RemoveControl(AControl);
  AControl->ValidateContainer(this);
  // Sent before the child is linked, and CM_CONTROLCHANGE after the insertion is complete.
  // RemoveControl sends the two in the reverse order, with 0 instead of 1.
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 1);
  Insert(AControl);
  // A child still being read takes no colors or fonts from the parent yet and shows no window; its
  // own properties are still on the way.
  if (!AControl->ComponentState().Contains(csReading)) {
    // Lets the child take over the parent's settings before it shows, so that it does not appear
    // with the old ones.
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (auto* W = dynamic_cast<TWinControl*>(AControl)) W->UpdateControlState();
    else if (FHandle) AControl->Invalidate();
    AlignControl(AControl);
  }
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 1);
  if (auto Hook = UiHooks().InsertControl) Hook(this, AControl);
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (AControl->FParent != this) return;  // another's child stays where it is
  Perform(CM_CONTROLCHANGE, WPARAM(AControl), 0);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // The focus and the window go while FParent is still set, because the form is found through
    // the parents.
    W->RemoveFocus(true);
    W->DestroyHandle();
  } else if (FHandle) {
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  Remove(AControl);
  Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), 0);
  // The space the child leaves is given to the others, but not when this control is itself being
  // destroyed.
  if (!ComponentState().Contains(csDestroying)) Realign();
}

void TWinControl::ShowControl(TControl*) {
  // The parent is asked to show this control, not the child, so each level deals only with its own
  // direct child.
  if (FParent) FParent->ShowControl(this);
}

// Climbs from Control to the top. A control counts as containing itself; null is contained
// nowhere.
bool TWinControl::ContainsControl(TControl* Control) {
  while (Control && Control != this) Control = Control->Parent();
  return Control != nullptr;
}

// Finds the topmost child at a client position. Both lists are searched from their end, and
// windowed children come first because windows lie over windowless controls.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  auto Hit = [&](TControl* C) {
    // Same rule as for painting: a hidden control still counts at design time unless its class
    // opts out.
    if (!(C->Visible() ||
          (C->ComponentState().Contains(csDesigning) && !C->ControlStyle().Contains(csNoDesignVisible))))
      return false;
    if (!C->Enabled() && !AllowDisabled) return false;
    if (!C->BoundsRect().Contains(Pos)) return false;
    TPoint P(Pos.X - C->Left(), Pos.Y - C->Top());
    // The child can decline a point inside its bounds, such as one outside a round shape; the
    // point is given from its own corner.
    return C->Perform(CM_HITTEST, 0, PointToLParam(P)) != 0;
  };
  if (AllowWinControls)
    for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
      if (Hit(*It)) return *It;
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
    if (Hit(*It)) return *It;
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message) {
  // Reads the count on each pass, as a handler may add or remove children.
  for (Integer I = 0; I < ControlCount(); ++I) {
    Controls(I)->WindowProc()(Message);
    // The first child that answers with a nonzero result ends the walk. CM_DIALOGKEY and
    // CM_DIALOGCHAR use this: once a child has taken the key, the others do not see it.
    if (Message.Result) return;
  }
}

TClass TWinControl::GetActionLinkClass() const { return TWinControlActionLink::StaticClass(); }

TWinControlActionLink::TWinControlActionLink(TObject* AClient) : TControlActionLink(AClient) {
  // A base constructor cannot reach this class's override, so the check for a window control is
  // made here.
  TWinControlActionLink::AssignClient(AClient);
}

void TWinControlActionLink::AssignClient(TObject* AClient) {
  if (!dynamic_cast<TWinControl*>(AClient))
    throw EInvalidCast("The client of a window control's action link must be a window control");
  TControlActionLink::AssignClient(AClient);
}

// Hands back the window as well, because releasing the DC needs both.
HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
  WindowHandle = Handle();
  HDC DC = GetDC(WindowHandle);
  if (!DC) throw EOutOfResources("No device context for the window");
  return DC;
}

void TWinControl::SetBiDiMode(TBiDiMode Value) {
  if (BiDiMode() == Value) return;
  TControl::SetBiDiMode(Value);
  NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::PaintTo(HDC DC, Integer X, Integer Y) {
  // The flag tells paint code that it draws into a foreign DC; the scope guard clears it even when
  // a handler throws.
  FControlState.Include(csPaintCopy);
  TScopeExit Done([this] { FControlState.Exclude(csPaintCopy); });
  {
    TDCSaver Saver(DC);
    // Moving the origin by (-X, -Y) puts the control's corner at (X, Y) of the target, and the
    // clip then keeps it within its own size.
    OffsetWindowOrgEx(DC, -X, -Y, nullptr);
    IntersectClipRect(DC, 0, 0, Width(), Height());
    Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    // The DC travels in WParam, which makes PaintHandler use it instead of calling BeginPaint.
    TMessage M{WM_PAINT, WPARAM(DC), 0, 0};
    PaintHandler(M);
  }
  // The saver has restored the DC by now, so the children's positions are counted from the
  // original origin: X 10 and a Left of 30 put the child at 40.
  for (TWinControl* C : FWinControls)
    if (C->Visible()) C->PaintTo(DC, X + C->Left(), Y + C->Top());
}

void TWinControl::PaintTo(TCanvas* Canvas, Integer X, Integer Y) {
  // Locked for the whole drawing, children included, so that the handle stays valid throughout.
  Canvas->Lock();
  TScopeExit Unlock([Canvas] { Canvas->Unlock(); });
  PaintTo(Canvas->Handle(), X, Y);
}

void TWinControl::NotifyControls(UINT Msg) {
  TMessage M{Msg, 0, 0, 0};
  Broadcast(M);
}

// Reports only children owned by Root, so that controls a component made for its own use are not
// streamed. Windowless children come first, matching the order of Controls().
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TControl* C : FControls)
    if (C->Owner() == Root) Proc(C);
  for (TWinControl* C : FWinControls)
    if (C->Owner() == Root) Proc(C);
}

void TWinControl::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* W = dynamic_cast<TWinControl*>(Child)) {
    // Order counts over both lists, windowless children first. With three of them, Order 4 means
    // index 1 among the windowed ones; the clamp catches an Order that falls outside the list.
    Order -= Integer(FControls.size());
    auto It = std::find(FWinControls.begin(), FWinControls.end(), W);
    if (It == FWinControls.end()) return;
    FWinControls.erase(It);
    FWinControls.insert(FWinControls.begin() + std::clamp<Integer>(Order, 0, Integer(FWinControls.size())), W);
  } else if (auto* C = dynamic_cast<TControl*>(Child)) {
    auto It = std::find(FControls.begin(), FControls.end(), C);
    if (It == FControls.end()) return;
    FControls.erase(It);
    FControls.insert(FControls.begin() + std::clamp<Integer>(Order, 0, Integer(FControls.size())), C);
  }
}

// ---- Focus and tab order

TTabOrder TWinControl::TabOrder() const {
  // The tab position is not stored but is the place in the parent's FTabList; -1 means that there
  // is no parent.
  if (!FParent) return -1;
  auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : TTabOrder(It - L.begin());
}

void TWinControl::UpdateTabOrder(TTabOrder Value) {
  TTabOrder Cur = TabOrder();
  if (Cur < 0) return;
  auto& L = FParent->FTabList;
  Integer Count = Integer(L.size());
  // Clamped to the existing positions, so a large value means last. Moving A to 2 in A, B, C gives
  // B, C, A: the insert comes after the erase and uses the final index.
  Value = TTabOrder(std::clamp<Integer>(Value, 0, Count - 1));
  if (Value == Cur) return;
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
}

void TWinControl::SetTabOrder(TTabOrder Value) {
  // While reading, later siblings are not there yet and a position would be clamped too low. The
  // value is stored and FixupTabList applies it when all children exist.
  if (FControlState.Contains(csReadingState)) FTabOrder = Value;
  else UpdateTabOrder(Value);
}

void TWinControl::FixupTabList() {
  Integer Count = Integer(FWinControls.size());
  // Sorts the children by the position they were read with. Values outside the count are ignored,
  // and of two children with the same value the later one is kept.
  std::vector<TWinControl*> List(size_t(Count), nullptr);
  for (TWinControl* C : FWinControls)
    if (C->FTabOrder >= 0 && C->FTabOrder < Count) List[size_t(C->FTabOrder)] = C;
  // Applied in ascending order, so each control moved into place is not shifted by those that
  // follow.
  for (Integer I = 0; I < Count; ++I)
    if (List[size_t(I)]) List[size_t(I)]->UpdateTabOrder(TTabOrder(I));
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  if (FHandle) {
    LongInt Style = GetWindowLong(FHandle, GWL_STYLE);
    // The style of the existing window follows at once; a later window gets it from CreateParams.
    SetWindowLong(FHandle, GWL_STYLE, Value ? (Style | LongInt(WS_TABSTOP)) : (Style & ~LongInt(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// The control and its ancestors below the form must be visible and enabled. The form itself is not
// tested.
bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return false;
  for (TControl* C = this; C != Form; C = C->Parent())
    if (!(C->Visible() && C->Enabled())) return false;
  return true;
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  // The form does the focusing, so that its record of the active control stays right. A control
  // hosted in a foreign window has no form and sets the focus directly.
  if (TCustomForm* Form = GetParentForm(this)) Form->FocusControl(this);
  else if (FParentWindow) ::qw::SetFocus(Handle());
  else ValidParentForm(this);
}

// Removing tells the form whether the control is leaving it for good, as on removal or
// destruction, or is only hidden or disabled.
void TWinControl::RemoveFocus(bool Removing) {
  if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, Removing);
}

// Depth first: each control is followed by its own children before the next sibling, which is the
// order the Tab key takes.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* C : FTabList) {
    List.push_back(C);
    C->GetTabOrderList(List);
  }
}

// Walks the tab order in a circle from CurControl and returns the next control that passes the
// tests. CurControl itself is tried last, and null comes back when none fits.
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  Integer Count = Integer(List.size());
  auto It = std::find(List.begin(), List.end(), CurControl);
  // An unknown or null CurControl starts one step before the wanted end: forward from Count - 1,
  // so that index 0 is tried first, and backward from 0, so that the last is.
  Integer Start = It == List.end() ? (GoForward ? Count - 1 : 0) : Integer(It - List.begin());
  Integer I = Start;
  do {
    I = GoForward ? (I + 1 == Count ? 0 : I + 1) : (I == 0 ? Count - 1 : I - 1);
    TWinControl* C = List[size_t(I)];
    if (C->CanFocus() && (!CheckTabStop || C->TabStop()) && (!CheckParent || C->FParent == this)) return C;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // When tab stops count, the search covers all nested controls; when they do not, it stays among
  // the direct children.
  if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) C->SetFocus();
}

void TWinControl::SelectFirst() {
  TCustomForm* Form = GetParentForm(this);
  if (!Form) return;
  TWinControl* C = FindNextControl(nullptr, true, true, false);
  // Without any tab stop, the first control that can take the focus at all will do.
  if (!C) C = FindNextControl(nullptr, true, false, false);
  if (C) C->SetFocus();
}

void TWinControl::WMSetFocus(TMessage& Message) { DefaultHandler(&Message); }
void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(&Message); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }

// ---- Keys

bool TWinControl::DoKeyDown(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this, false);
  // A form with KeyPreview sees the key first and can consume it. The test against this keeps a
  // form from previewing its own keys over and over.
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyDown(Message)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word Key = Word(Message.WParam);
    KeyDown(Key, KeyDataToShiftState(Message.LParam));
    // The handler may change the key, and the default handling must see the changed one. A key set
    // to 0 counts as consumed and goes no further.
    Message.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this, false);
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyUp(Message)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word Key = Word(Message.WParam);
    KeyUp(Key, KeyDataToShiftState(Message.LParam));
    // As for key down: a replaced key goes on to the default handling and 0 ends it.
    Message.WParam = Key;
    if (Key == 0) return true;
  }
  return false;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  TCustomForm* Form = GetParentForm(this, false);
  if (Form && Form != this && Form->KeyPreview() && Form->DoKeyPress(Message)) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    // Here the value is a character, not a key code; the same rule holds, so a handler can turn
    // "a" into "A" or drop it with 0.
    WideChar Ch = WideChar(Message.WParam);
    KeyPress(Ch);
    Message.WParam = Ch;
    if (Ch == 0) return true;
  }
  return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) { OnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(Word& Key, TShiftState Shift) { OnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(WideChar& Key) { OnKeyPress(this, Key); }

void TWinControl::WMKeyDown(TMessage& Message) {
  // A true result means that a handler consumed the key, so the window's own procedure does not
  // act on it.
  if (!DoKeyDown(Message)) DefaultHandler(&Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
  if (!DoKeyDown(Message)) DefaultHandler(&Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(&Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(&Message);
}

void TWinControl::WMChar(TMessage& Message) {
  if (!DoKeyPress(Message)) DefaultHandler(&Message);
}

bool TWinControl::IsMenuKey(TMessage& Message) {
  if (ComponentState().Contains(csDesigning)) return false;
  // Shortcuts are looked up from the inside out: the popup menus of this control and its parents,
  // then the form, then the application. The nearest match wins, and a designed control has none.
  for (TControl* C = this; C; C = C->Parent())
    if (TPopupMenu* P = C->PopupMenu(); P && P->IsShortCut(Message)) return true;
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form->IsShortCut(Message)) return true;
  return Application && Application->HandleAppKeyDown(Message);
}

void TWinControl::CNKeyDown(TMessage& Message) {
  // Set to 1 in advance, so that each early return reports the key as used. Reaching the end sets
  // 0, and the key goes on as an ordinary key message.
  Message.Result = 1;
  if (IsMenuKey(Message)) return;
  if (!ComponentState().Contains(csDesigning)) {
    // Offered to the parents before the dialog keys, with the control in LParam so that they know
    // where it came from.
    if (Perform(CM_CHILDKEY, Message.WParam, LPARAM(this)) != 0) return;
    // Stays 0 for keys without a dialog meaning, which then skip the form's handling below.
    LRESULT Mask = 0;
    switch (Message.WParam) {
      case VK_TAB: Mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: Mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    // The form gets a dialog key only if the control does not claim it, either through
    // CM_WANTSPECIALKEY or its dialog code. A memo that reports DLGC_WANTTAB thus keeps Tab for
    // itself.
    if (Mask && Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) == 0 &&
        (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
      TCustomForm* Form = GetParentForm(this);
      if (Form && Form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0) return;
    }
  }
  Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message) { Message.Result = 0; }

void TWinControl::CNSysKeyDown(TMessage& Message) {
  // Only shortcuts are tried; system keys do not take part in the dialog navigation above.
  Message.Result = 1;
  if (IsMenuKey(Message)) return;
  Message.Result = 0;
}

void TWinControl::CNChar(TMessage& Message) {
  Message.Result = 1;
  // A control that wants characters, such as an edit, keeps them; otherwise the form may use them
  // as accelerators.
  if (!ComponentState().Contains(csDesigning) && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
  }
  Message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& Message) {
  Message.Result = 1;
  // Unlike CNChar, this does not ask the control whether it wants characters, so accelerators work
  // from an edit too.
  if (!ComponentState().Contains(csDesigning)) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) return;
  }
  Message.Result = 0;
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }

void TWinControl::CMChildKey(TMessage& Message) {
  // Climbs the parents until one handles it or the top is reached, where the result stays as it
  // was.
  if (FParent) Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

// ---- Painting

void TWinControl::WMPaint(TMessage& Message) {
  // A plain window without windowless children is left to its own class procedure. PaintHandler is
  // needed to draw such children, or for a custom control, which draws itself.
  if (!FControlState.Contains(csCustomPaint) && FControls.empty()) DefaultHandler(&Message);
  else PaintHandler(Message);
}

// Lets the window's own procedure draw into the given DC. TCustomControl replaces this with its
// Paint method.
void TWinControl::PaintWindow(HDC DC) {
  TMessage M{WM_PAINT, WPARAM(DC), 0, 0};
  DefaultHandler(&M);
}

// Paints the control, then its windowless children over it. A DC in WParam is used as it is and
// left to the caller; otherwise BeginPaint and EndPaint frame the work.
void TWinControl::PaintHandler(TMessage& Message) {
  HDC DC = HDC(Message.WParam);
  PAINTSTRUCT PS;
  if (!DC) DC = BeginPaint(FHandle, &PS);
  {
    TDCSaver Saver(DC);
    int Clip = SIMPLEREGION;
    for (TControl* C : FControls)
      if (C->Visible() && C->ControlStyle().Contains(csOpaque)) {
        // Areas that opaque children will cover are cut out, so that they are not painted twice.
        // When nothing is left, the control's own painting is skipped.
        Clip = ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height());
        if (Clip == NULLREGION) break;
      }
    if (Clip != NULLREGION) PaintWindow(DC);
  }
  // The saver has restored the clip region, so the children can paint in the areas that were just
  // cut out.
  PaintControls(DC, nullptr);
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  // Starts at First, or at the beginning when First is null or not a child here.
  auto It = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.end();
  // By position in the list as it is now: a paint handler may take its control (or another) out.
  for (size_t I = It == FControls.end() ? 0 : size_t(It - FControls.begin()); I < FControls.size(); ++I) {
    TControl* C = FControls[I];
    if (!(C->Visible() ||
          (C->ComponentState().Contains(csDesigning) && !C->ControlStyle().Contains(csNoDesignVisible))))
      continue;
    TRect R = C->BoundsRect();
    // Children outside the area being painted are passed over.
    if (!RectVisible(DC, &R)) continue;
    TDCSaver Saver(DC);
    // Puts the child's corner at (0, 0) and clips to its size, so it paints in its own
    // coordinates. The saver undoes both before the next child.
    OffsetViewportOrgEx(DC, C->Left(), C->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
    C->Perform(WM_PAINT, WPARAM(DC), 0);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  // Fills the whole client area with the control's brush; the result of 1 says that the background
  // is done.
  TRect R = ClientRect();
  ::qw::FillRect(HDC(Message.WParam), R, FBrush->Handle());
  Message.Result = 1;
}

// ---- Alignment

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  // Calls nest, and only the last one acts. Requests made in the meantime left csAlignmentNeeded
  // behind, so many changes cost a single alignment.
  if (--FAlignLevel == 0) {
    if (ComponentState().Contains(csDestroying)) return;
    if (FControlState.Contains(csAlignmentNeeded)) Realign();
  }
}

void TWinControl::Realign() { AlignControl(nullptr); }

// Shrinks the area by the border on each side: a border of 3 turns 0..100 into 3..97.
void TWinControl::AdjustClientRect(TRect& Rect) { Rect.Inflate(-FBorderWidth, -FBorderWidth); }

void TWinControl::SetBorderWidth(Integer Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

// Null aligns all children; a given control is favoured among those with the same alignment.
// Without a window there is no client area yet, so nothing is done.
void TWinControl::AlignControl(TControl* AControl) {
  if (!FHandle || ComponentState().Contains(csDestroying)) return;
  if (FAlignLevel) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  TAlignScope Align(*this);
  // Declared after Align and therefore run before it ends, so the flag is cleared in time and
  // requests raised by the alignment's own moves do not start another round.
  TScopeExit Done([this] { FControlState.Exclude(csAlignmentNeeded); });
  TRect R = ClientRect();
  AlignControls(AControl, R);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  // Children freed by resize handlers stay in memory until the walk is over, so the FParent test
  // in DoAlign can still read them.
  TOperationScope Walk(this, TFreeAtEnd::Never);
  // With only unaligned children anchored left and top, nothing can move, and the whole pass is
  // skipped.
  auto AlignWork = [&] {
    for (Integer I = ControlCount() - 1; I >= 0; --I) {
      TControl* C = Controls(I);
      if (C->FAlign != alNone || !(C->FAnchors == TAnchors{akLeft, akTop})) return true;
    }
    return false;
  };
  // Controls aligned with margins are placed and compared by their bounds with the margins.
  auto InsertBefore = [](TControl* C1, TControl* C2, TAlign A) {
    TMargins *M1 = C1->FMargins.get(), *M2 = C2->FMargins.get();
    switch (A) {
      // Top and left sort by the near edge, bottom and right by the far edge in descending order,
      // so the outermost control is placed first.
      case alTop: return M1->ControlTop() < M2->ControlTop();
      case alBottom: return M1->ControlTop() + M1->ControlHeight() >= M2->ControlTop() + M2->ControlHeight();
      case alLeft: return M1->ControlLeft() < M2->ControlLeft();
      case alRight: return M1->ControlLeft() + M1->ControlWidth() >= M2->ControlLeft() + M2->ControlWidth();
      default: return false;
    }
  };
  auto DoPosition = [&](TControl* C, TAlign A) {
    // Places children that are unaligned or whose anchors differ from the usual ones for their
    // alignment. Unaligned ones are done after that; the others go on to be aligned with the new
    // size.
    if (A == alNone || !(C->FAnchors == AnchorAlign(A))) {
      // A size of 0 means that no parent size was recorded. The distances would mean nothing, and
      // the scaling below would divide by zero.
      if (C->FOriginalParentSize.X != 0 && C->FOriginalParentSize.Y != 0) {
        Integer NewLeft = C->FLeft, NewTop = C->FTop, NewWidth = C->FWidth, NewHeight = C->FHeight;
        TPoint ParentSize = FHandle ? ClientRect().BottomRight() : TPoint(FWidth, FHeight);
        const TAnchors& An = C->FAnchors;
        if (An.Contains(akRight)) {
          // Both sides anchored: the width stretches. With a recorded parent width of 400, a rule
          // of 100 and a parent now 500 wide, it becomes 500 - (400 - 100) = 200. With only the
          // right side anchored, the same sum gives Left.
          if (An.Contains(akLeft)) NewWidth = ParentSize.X - (C->FOriginalParentSize.X - C->FAnchorRules.X);
          else NewLeft = ParentSize.X - (C->FOriginalParentSize.X - C->FAnchorRules.X);
        } else if (!An.Contains(akLeft)) {
          // Anchored to neither side, the control keeps its relative place: rule 200 of 400 in a
          // parent of 600 gives 300, less half a width of 50, so 275. Int64 keeps the product from
          // overflowing.
          NewLeft = Integer(Int64(C->FAnchorRules.X) * ParentSize.X / C->FOriginalParentSize.X) - NewWidth / 2;
        }
        if (An.Contains(akBottom)) {
          if (An.Contains(akTop)) NewHeight = ParentSize.Y - (C->FOriginalParentSize.Y - C->FAnchorRules.Y);
          else NewTop = ParentSize.Y - (C->FOriginalParentSize.Y - C->FAnchorRules.Y);
        } else if (!An.Contains(akTop)) {
          NewTop = Integer(Int64(C->FAnchorRules.Y) * ParentSize.Y / C->FOriginalParentSize.Y) - NewHeight / 2;
        }
        // Marks the move as caused by the anchors while SetBounds runs.
        C->FAnchorMove = true;
        C->SetBounds(NewLeft, NewTop, NewWidth, NewHeight);
        C->FAnchorMove = false;
      }
      if (A == alNone) return;
    }
    TMargins* M = C->FMargins.get();
    Integer NewWidth = Rect.Right - Rect.Left;
    // A negative width means that the area is used up; the control then keeps its own width, as do
    // those whose alignment does not set it.
    if (NewWidth < 0 || A == alLeft || A == alRight || A == alCustom) NewWidth = M->ControlWidth();
    Integer NewHeight = Rect.Bottom - Rect.Top;
    if (NewHeight < 0 || A == alTop || A == alBottom || A == alCustom) NewHeight = M->ControlHeight();
    Integer NewLeft = Rect.Left, NewTop = Rect.Top;
    switch (A) {
      // Each placed control cuts its strip off Rect, so the next one gets what remains.
      case alTop: Rect.Top += NewHeight; break;
      case alBottom:
        Rect.Bottom -= NewHeight;
        NewTop = Rect.Bottom;
        break;
      case alLeft: Rect.Left += NewWidth; break;
      case alRight:
        Rect.Right -= NewWidth;
        NewLeft = Rect.Right;
        break;
      case alCustom:
        NewLeft = M->ControlLeft();
        NewTop = M->ControlTop();
        break;
      default: break;
    }
    M->SetControlBounds(NewLeft, NewTop, NewWidth, NewHeight, true);
    // A control that did not take the size it was given leaves the rest of the area as it is.
    const Integer TakenWidth = M->ControlWidth(), TakenHeight = M->ControlHeight();
    if (TakenWidth != NewWidth || TakenHeight != NewHeight) {
      switch (A) {
        // A control given 40 in height that only took 30 had moved Rect.Top by 40; 10 are given
        // back, so the next one follows without a gap.
        case alTop: Rect.Top -= NewHeight - TakenHeight; break;
        case alBottom: Rect.Bottom += NewHeight - TakenHeight; break;
        case alLeft: Rect.Left -= NewWidth - TakenWidth; break;
        case alRight: Rect.Right += NewWidth - TakenWidth; break;
        case alClient:
          Rect.Right += NewWidth - TakenWidth;
          Rect.Bottom += NewHeight - TakenHeight;
          break;
        default: break;
      }
    }
  };
  auto DoAlign = [&](TAlign A) {
    std::vector<TControl*> List;
    auto Shown = [&](TControl* C) {
      // Hidden controls take no space, but unaligned ones are still included, so that their
      // anchors hold when they show again.
      return A == alNone || C->FVisible ||
             (C->ComponentState().Contains(csDesigning) && !C->FControlStyle.Contains(csNoDesignVisible));
    };
    // The control that caused the alignment enters the list first, so at an equal top or left edge
    // it goes before the others.
    if (AControl && AControl->FAlign == A && Shown(AControl)) List.push_back(AControl);
    for (Integer I = 0; I < ControlCount(); ++I) {
      TControl* C = Controls(I);
      if (C->FAlign != A || C == AControl || !Shown(C)) continue;
      // Insertion sort: each child goes before the first one it should precede. For alignments
      // without an order it goes to the end, which keeps the children's order.
      size_t J = 0;
      while (J < List.size() && !InsertBefore(C, List[J], A)) ++J;
      List.insert(List.begin() + J, C);
    }
    for (TControl* C : List)
      if (C->FParent == this) DoPosition(C, A);  // a resize handler may free a sibling
  };
  if (AlignWork()) {
    AdjustClientRect(Rect);
    Rect.Left += FPadding->Left();
    Rect.Top += FPadding->Top();
    Rect.Right -= FPadding->Right();
    Rect.Bottom -= FPadding->Bottom();
    FControlState.Include(csAligning);
    // The order decides the layout: top and bottom take the full width, left and right the height
    // between them, and the client the rest. In an area of 200 by 100, a top of 20 and a left of
    // 50 leave the client 150 by 80.
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) DoAlign(A);
    FControlState.Exclude(csAligning);
    ControlsAligned();
  }
  if (FShowing) AdjustSize();
}

// ---- Streams

void TWinControl::ReadState(TReader* Reader) {
  {
    // Alignment waits until the whole state is read, so children are not moved by half-read sizes.
    TAlignScope Align(*this);
    TControl::ReadState(Reader);
  }
  // Both steps need the complete set of children: first the tab positions stored while reading,
  // then the windows.
  FixupTabList();
  UpdateControlState();
}

void TWinControl::DefineProperties(TFiler* Filer) {
  TControl::DefineProperties(Filer);
  // The client size anchored children were placed in, so that they keep their distances.
  bool Needed = false;
  // Only children with other anchors depend on the design size, so it is written only when there
  // is one.
  for (Integer I = 0; I < ControlCount(); ++I)
    if (!(Controls(I)->Anchors() == TAnchors{akLeft, akTop})) Needed = true;
  Filer->DefineProperty(
      "DesignSize",
      [this](TReader* R) {
        R->ReadListBegin();
        FDesignSize.X = R->ReadInteger();
        FDesignSize.Y = R->ReadInteger();
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        // Without a window the client size is not known and the outer size is used, as the anchor
        // code in AlignControls does.
        TPoint S = FHandle ? ClientRect().BottomRight() : TPoint(FWidth, FHeight);
        W->WriteListBegin();
        W->WriteInteger(S.X);
        W->WriteInteger(S.Y);
        W->WriteListEnd();
      },
      Needed);
}

void TWinControl::InitiateAction() { TControl::InitiateAction(); }

// ---- TControlCanvas

QW_CLASS_IMPL(TControlCanvas, "Controls")

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  // The device context belongs to the old control's window, so it is released before the control
  // changes.
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC DC = FDeviceContext;
  // Cleared before the canvas is told and the DC is released, so a repeated call finds nothing to
  // do.
  FDeviceContext = 0;
  SetHandle(0);
  ReleaseDC(FWindowHandle, DC);
}

// Lends a DC to the canvas for one painting. The canvas gives up its own DC first, as setting the
// new handle would otherwise lose track of it.
TCanvasPaintScope::TCanvasPaintScope(TControlCanvas* Canvas, HDC DC) : FCanvas(Canvas) {
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(DC);
}

TCanvasPaintScope::~TCanvasPaintScope() {
  // Only detaches the DC, which belongs to the caller. FDeviceContext was not set for it, so
  // FreeHandle does not release it either.
  FCanvas->SetHandle(0);
  FCanvas->Unlock();
}

// Gets a DC when the canvas is used outside painting. A control with neither window nor parent
// leaves the canvas without a handle.
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  HDC DC = 0;
  if (auto* W = dynamic_cast<TWinControl*>(FControl)) {
    FWindowHandle = W->Handle();
    DC = GetDC(FWindowHandle);
  } else if (TWinControl* P = FControl->Parent()) {
    // A control without a window draws on its parent's, moved and clipped to its bounds.
    FWindowHandle = P->Handle();
    DC = GetDC(FWindowHandle);
    SetViewportOrgEx(DC, FControl->Left(), FControl->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, FControl->Width(), FControl->Height());
  }
  if (!DC) return;
  // Recorded as the canvas's own, which makes FreeHandle responsible for releasing it.
  FDeviceContext = DC;
  SetHandle(DC);
}

void TControlCanvas::UpdateTextFlags() {}

// ---- TGraphicControl

QW_PUBLISHED(TGraphicControl, "Controls", Message(WM_PAINT, &TGraphicControl::WMPaint))

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas.reset(); }

TCanvas* TGraphicControl::Canvas() const { return FCanvas.get(); }

void TGraphicControl::WMPaint(TMessage& Message) {
  // Without a window there is no BeginPaint to fall back on: the DC has to come from the parent's
  // PaintControls, already moved and clipped.
  if (!Message.WParam) return;
  TCanvasPaintScope Scope(FCanvas.get(), HDC(Message.WParam));
  Paint();
}

// ---- TCustomControl

QW_PUBLISHED(TCustomControl, "Controls", Message(WM_PAINT, &TCustomControl::WMPaint))

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

// Releases the DC while the window still exists; the base destructor destroys the window
// afterwards.
TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

TCanvas* TCustomControl::Canvas() const { return FCanvas.get(); }

void TCustomControl::DestroyWnd() {
  // The DC was obtained from this window, so it is returned before the window goes.
  FCanvas->FreeHandle();
  TWinControl::DestroyWnd();
}

void TCustomControl::WMPaint(TMessage& Message) {
  // The flag sends the inherited WMPaint to PaintHandler even without windowless children; that
  // calls PaintWindow below, and so Paint.
  FControlState.Include(csCustomPaint);
  TWinControl::WMPaint(Message);
  FControlState.Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC DC) {
  // The canvas draws into the DC of this painting for the duration of Paint, then lets go of it.
  TCanvasPaintScope Scope(FCanvas.get(), DC);
  Paint();
}

}  // namespace qw
