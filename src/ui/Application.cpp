// TApplication: the message loop with key preprocessing, idle work (actions, the control under the
// mouse, synchronized calls), hints, and exceptions that leave handlers. THintWindow.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "base/Component.h"
#include "base/Lifetime.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "ui/ActnList.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"

namespace qw {

QW_CLASS_IMPL(TApplication, "Forms")
QW_PUBLISHED(THintWindow, "Forms", Message(WM_NCHITTEST, &THintWindow::WMNCHitTest),
             Message(WM_NCPAINT, &THintWindow::WMNCPaint))

TApplication* Application = nullptr;

namespace {

constexpr NativeUInt cHintTimer = 1;

}  // namespace

AnsiString GetShortHint(std::string_view Hint) {
  size_t I = Hint.find('|');
  return AnsiString(I == std::string_view::npos ? Hint : Hint.substr(0, I));
}

AnsiString GetLongHint(std::string_view Hint) {
  size_t I = Hint.find('|');
  return AnsiString(I == std::string_view::npos ? Hint : Hint.substr(I + 1));
}

// ---- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
  std::error_code E;
  FTitle = std::filesystem::path(ExeName()).stem().string();
  (void)E;
}

TApplication::~TApplication() {
  // Forms it owns go first (the component destructor), the window last.
  DestroyComponents();
  if (FHintWindow) FHintWindow = nullptr;
  if (FOwnHandle) DeallocateHWnd(FOwnHandle);
  FHandle = FOwnHandle = 0;
}

AnsiString TApplication::ExeName() const {
  std::error_code E;
  auto P = std::filesystem::read_symlink("/proc/self/exe", E);
  return E ? AnsiString() : P.string();
}

void TApplication::CreateHandle() {
  if (FHandle && IsWindow(FHandle)) return;
  if (!FOwnHandle) FOwnHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  FHandle = FOwnHandle;
  SetWindowText(FHandle, FTitle.c_str());
}

HWND TApplication::Handle() {
  CreateHandle();
  return FHandle;
}

void TApplication::SetHandle(HWND Value) {
  // A window given (the host's, or a dialog standing in while it runs) stays its giver's. The
  // application's own window stays too, with the windows it owns, until the application goes.
  FHandle = Value;
}

void TApplication::SetTitle(const AnsiString& Value) {
  FTitle = Value;
  if (FHandle) SetWindowText(FHandle, Value.c_str());
}

void TApplication::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == cHintTimer) {
        StopHintTimer();
        if (FHintTimerShow) {
          TPoint P;
          GetCursorPos(&P);
          ActivateHint(P);
        } else {
          CancelHint();
        }
        return;
      }
      break;
    case CM_APPKEYDOWN: Message.Result = IsShortCut(Message); return;
    case WM_ACTIVATEAPP:
      FActive = Message.WParam != 0;
      if (FActive) OnActivate(this);
      else OnDeactivate(this);
      break;
    default: break;
  }
  Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::CreateForm(TClass InstanceClass, void* Reference) {
  TComponent* Instance = CreateComponent(InstanceClass, this);
  *static_cast<TComponent**>(Reference) = Instance;
  if (!FMainForm)
    if (auto* F = dynamic_cast<TForm*>(Instance)) {
      F->HandleNeeded();
      FMainForm = F;
    }
}

// ---- The message loop

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND Wnd = GetCapture();
  if (!Wnd) {
    // The nearest window of a class library gets the key as a control message first. A window
    // of another copy of the library (a module's form inside ours) handles it in its own copy:
    // its controls decide which keys they want and what goes on to its form.
    Wnd = Msg.hwnd;
    while (Wnd && !IsLibraryWindow(Wnd)) Wnd = GetParent(Wnd);
    if (!Wnd) Wnd = Msg.hwnd;
  } else if (!IsLibraryWindow(Wnd)) {
    return false;
  }
  return SendMessage(Wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::IsHintMsg(const MSG& Msg) {
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle())) {
    switch (Msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_ACTIVATE:
      case WM_ACTIVATEAPP: CancelHint(); break;
      default: break;
    }
  }
  return false;
}

namespace {

/// Sends a wheel turn to the window under the pointer rather than to the one with the keyboard.
void RouteWheel(MSG& Msg) {
  // The wheel turns what the pointer is over, as on the desktop: a list or a palette scrolls
  // without taking the keyboard first. A window that holds the mouse keeps it, and a pointer over
  // no window of the program's leaves it with the keyboard's.
  if (GetCapture()) return;
  const HWND Under = WindowFromPoint({GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)});
  if (Under && Under != Msg.hwnd && GetWindowThreadProcessId(Under, nullptr) == GetWindowThreadProcessId(Msg.hwnd, nullptr) &&
      IsWindowEnabled(Under) && IsWindowEnabled(GetAncestor(Under, GA_ROOT)))
    Msg.hwnd = Under;
}

}  // namespace

bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessage(&Msg, 0, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  if (Msg.message == WM_MOUSEWHEEL) RouteWheel(Msg);
  bool Handled = false;
  OnMessage(Msg, Handled);
  if (!IsHintMsg(Msg) && !Handled && !IsKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  if (Msg.message == WM_MOUSEMOVE) DoMouseIdle();
  // What a handler freed while native code still needed it goes between messages.
  FreeWaitingIfIdle();
  return true;
}

void TApplication::ProcessMessages() {
  MSG Msg;
  while (ProcessMessage(Msg)) {}
}

void TApplication::HandleMessage() {
  MSG Msg;
  if (!ProcessMessage(Msg)) Idle(Msg);
}

void TApplication::DoMouseIdle() {
  TPoint P;
  GetCursorPos(&P);
  TControl* Target = FindDragTarget(P, true);
  if (Target == FMouseControl) return;
  TControl* Old = FMouseControl;
  FMouseControl = Target;
  if (Old) Old->Perform(CM_MOUSELEAVE, 0, 0);
  if (Target && Target == FMouseControl) Target->Perform(CM_MOUSEENTER, 0, 0);
  SetHint(Target ? GetLongHint(Target->Hint()) : AnsiString());
}

void TApplication::DoActionIdle() {
  if (!Screen) return;
  // Actions' OnUpdate handlers run here: what they free goes when the pass has ended.
  TOperationScope Pass(nullptr, TFreeAtEnd::Outermost);
  for (TCustomForm* F : std::vector<TCustomForm*>(Screen->FCustomForms))
    if (std::ranges::find(Screen->FCustomForms, F) != Screen->FCustomForms.end() && F->HandleAllocated() &&
        IsWindowVisible(F->Handle()) && IsWindowEnabled(F->Handle()))
      F->UpdateActions();  // a form freed by an earlier one's handler has left the list
}

void TApplication::Idle(const MSG&) {
  DoMouseIdle();
  if (FShowHint && !FMouseControl) CancelHint();
  bool Done = true;
  try {
    OnIdle(this, Done);
    if (Done) DoActionIdle();
  } catch (...) {
    HandleException(this);
  }
  if (IsMainThread() && CheckSynchronize()) Done = false;
  if (Done) WaitMessage();
}

void TApplication::Run() {
  if (FMainForm && FShowMainForm) FMainForm->SetVisible(true);
  do {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  } while (!FTerminated);
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::HandleException(TObject* Sender) {
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  std::exception_ptr P = std::current_exception();
  if (!P) return;
  try {
    std::rethrow_exception(P);
  } catch (EAbort&) {
  } catch (Exception& E) {
    if (OnException) OnException(Sender, &E);
    else ShowException(&E);
  } catch (std::exception& E) {
    Exception Wrapped(E.what());
    if (OnException) OnException(Sender, &Wrapped);
    else ShowException(&Wrapped);
  } catch (...) {
    Exception Unknown("Unknown exception");
    if (OnException) OnException(Sender, &Unknown);
    else ShowException(&Unknown);
  }
}

void TApplication::ShowException(Exception* E) {
  AnsiString Msg = E->Message;
  if (!Msg.empty() && Byte(Msg.back()) > '.') Msg += '.';
  MessageBox(Msg, FTitle, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  return ::qw::MessageBox(FHandle, Text.c_str(), Caption.c_str(), Flags);
}

bool TApplication::ExecuteAction(TBasicAction* Action) {
  bool Handled = false;
  OnActionExecute(Action, Handled);
  if (Handled || !Screen) return Handled;
  // Actions that work on a target: the focused control, then the active form.
  if (TCustomForm* F = Screen->ActiveCustomForm()) {
    for (TObject* Target : {static_cast<TObject*>(F->ActiveControl()), static_cast<TObject*>(F)})
      if (Target && Action->HandlesTarget(Target)) {
        Action->ExecuteTarget(Target);
        return true;
      }
  }
  return false;
}

bool TApplication::HelpCommand(Word Command, Integer Data) {
  bool CallHelp = true;
  bool Result = false;
  TCustomForm* Form = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (Form && Form->OnHelp) Result = Form->OnHelp(Command, Data, CallHelp);
  if (CallHelp && OnHelp) Result = OnHelp(Command, Data, CallHelp);
  return Result;
}

bool TApplication::UpdateAction(TBasicAction* Action) {
  bool Handled = false;
  OnActionUpdate(Action, Handled);
  if (Handled || !Screen) return Handled;
  if (TCustomForm* F = Screen->ActiveCustomForm()) {
    for (TObject* Target : {static_cast<TObject*>(F->ActiveControl()), static_cast<TObject*>(F)})
      if (Target && Action->HandlesTarget(Target)) {
        Action->UpdateTarget(Target);
        return true;
      }
  }
  return false;
}

bool TApplication::IsShortCut(TMessage& Message) {
  bool Handled = false;
  OnShortCut(Message, Handled);
  if (Handled) return true;
  return FMainForm && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->Handle()) &&
         FMainForm->IsShortCut(Message);
}

void TApplication::Minimize() {
  if (FMainForm) FMainForm->SetWindowState(wsMinimized);
  OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm) FMainForm->SetWindowState(wsNormal);
  OnRestore(this);
}

void TApplication::BringToFront() {
  if (Screen && Screen->ActiveCustomForm() && Screen->ActiveCustomForm()->HandleAllocated())
    SetActiveWindow(Screen->ActiveCustomForm()->Handle());
}

void TApplication::ControlDestroyed(TControl* Control) {
  if (FMainForm == Control) FMainForm = nullptr;
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) FHintControl = nullptr;
  if (FHintWindow == Control) FHintWindow = nullptr;
  if (Screen) {
    if (Screen->FActiveControl == Control) Screen->FActiveControl = nullptr;
    if (Screen->FActiveCustomForm == Control) Screen->FActiveCustomForm = nullptr;
    if (Screen->FFocusedForm == Control) Screen->FFocusedForm = nullptr;
  }
}

// ---- Hints

void TApplication::SetHint(const AnsiString& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) {
    OnHint(this);
    return;
  }
  // Nobody handles the hint: it goes round the controls of the active form, then of the main
  // form, as a hint action (a status bar with AutoHint shows it).
  THintAction Action(nullptr);
  Action.SetHint(Value);
  std::function<bool(TWinControl*)> Send = [&](TWinControl* Parent) {
    for (Integer I = 0; I < Parent->ControlCount(); ++I) {
      TControl* C = Parent->Controls(I);
      if (!C->Visible()) continue;
      if (C->ExecuteAction(&Action)) return true;
      if (auto* W = dynamic_cast<TWinControl*>(C); W && Send(W)) return true;
    }
    return false;
  };
  TCustomForm* Active = Screen ? Screen->ActiveCustomForm() : nullptr;
  if (Active && Send(Active)) return;
  if (FMainForm && FMainForm != Active) Send(FMainForm);
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) CancelHint();
}

namespace {

/// The control whose hint shows for a control: itself or the nearest parent that shows hints.
TControl* HintControlOf(TControl* C) {
  while (C && !C->ShowHint()) C = C->Parent();
  if (C && C->ComponentState().Contains(csDesigning)) return nullptr;
  return C;
}

}  // namespace

void TApplication::StartHintTimer(Integer Value, bool Show) {
  StopHintTimer();
  FHintTimerShow = Show;
  // The timer runs on the application's own window: a window given by a host (SetHandle) is the
  // host's, and the host's copy of the library would take the timer for its own.
  if (!FOwnHandle) FOwnHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  SetTimer(FOwnHandle, cHintTimer, UINT(std::max(Value, 1)), nullptr);
  FHintTimerRunning = true;
}

void TApplication::StopHintTimer() {
  if (!FHintTimerRunning) return;
  KillTimer(FOwnHandle, cHintTimer);
  FHintTimerRunning = false;
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint) return;
  TPoint P = Control->ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  TControl* New = HintControlOf(FindDragTarget(P, true));
  if (!New || !New->ShowHint() || New->Hint().empty()) {
    CancelHint();
    return;
  }
  if (New != FHintControl || !FHintCursorRect.Contains(P)) {
    bool WasActive = FHintActive;
    CancelHint();
    FHintControl = New;
    StartHintTimer(WasActive ? FHintShortPause : FHintPause, true);
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  FHintActive = false;
  StopHintTimer();
  if (!FShowHint || !FHintControl) return;
  THintInfo Info;
  Info.HintControl = FHintControl;
  Info.HintPos = CursorPos + TPoint(0, GetSystemMetrics(SM_CYCURSOR) / 2 + 4);
  Info.HintMaxWidth = Screen ? Screen->Width() : 640;
  Info.HintColor = FHintColor;
  TPoint Origin = FHintControl->ClientToScreen({0, 0});
  Info.CursorRect = FHintControl->ClientRect().Translated(Origin.X, Origin.Y);
  Info.CursorPos = FHintControl->ScreenToClient(CursorPos);
  Info.HintStr = GetShortHint(FHintControl->Hint());
  Info.HideTimeout = FHintHidePause;
  bool CanShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&Info)) == 0;
  if (CanShow) OnShowHint(Info.HintStr, CanShow, Info);
  FHintActive = CanShow && FHintControl;
  if (!FHintActive || Info.HintStr.empty()) {
    HideHint();
    return;
  }
  FHintCursorRect = Info.CursorRect;
  if (!FHintWindow) {
    FHintWindow = new THintWindow(this);
    FHintWindow->SetName("");
  }
  FHintWindow->SetColor(Info.HintColor);
  TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr);
  R.Offset(Info.HintPos.X, Info.HintPos.Y);
  FHintWindow->ActivateHint(R, Info.HintStr);
  if (Info.HideTimeout > 0) StartHintTimer(Info.HideTimeout, false);
}

void TApplication::HideHint() {
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
    ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
  StopHintTimer();
  HideHint();
  FHintActive = false;
  FHintControl = nullptr;
}

// ---- THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clInfoBk;
  FBrush->SetColor(clInfoBk);
  FParentColor = false;
  FParentFont = false;
  if (Screen) FFont->Assign(Screen->HintFont());
  FVisible = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = 0;
}

void THintWindow::WMNCHitTest(TMessage& Message) { Message.Result = HTTRANSPARENT; }

void THintWindow::WMNCPaint(TMessage&) {
  HDC DC = GetWindowDC(FHandle);
  NCPaint(DC);
  ReleaseDC(FHandle, DC);
}

void THintWindow::NCPaint(HDC DC) {
  TRect R(0, 0, Width(), Height());
  DrawEdge(DC, R, BDR_RAISEDOUTER, BF_RECT | BF_MONO);
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const AnsiString& AHint) {
  TRect R(0, 0, MaxWidth, 0);
  Canvas()->Font()->Assign(FFont.get());
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, FFont->Handle());
  DrawText(DC, AHint.c_str(), -1, &R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  R.Right += 6;
  R.Bottom += 2;
  return R;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
  SetCaption(AHint);
  TRect Desk = Screen ? Screen->DesktopRect() : Rect;
  if (Rect.Right > Desk.Right) Rect.Offset(Desk.Right - Rect.Right, 0);
  if (Rect.Bottom > Desk.Bottom) Rect.Offset(0, Desk.Bottom - Rect.Bottom);
  Rect.Offset(std::max(0, Desk.Left - Rect.Left), std::max(0, Desk.Top - Rect.Top));
  // The border is outside the text's rectangle.
  Rect.Inflate(1, 1);
  HandleNeeded();
  SetWindowPos(FHandle, HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  Invalidate();
}

void THintWindow::Paint() {
  TRect R = ClientRect();
  R.Left += 2;
  R.Top += 1;
  Canvas()->Font()->Assign(FFont.get());
  Canvas()->Font()->SetColor(clInfoText);
  Canvas()->Brush()->SetStyle(bsClear);
  AnsiString Text = Caption();
  Canvas()->TextRect(R, Text, {tfLeft, tfNoPrefix, tfWordBreak});
}

}  // namespace qw
