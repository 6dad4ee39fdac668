#include "server/ExternalForm.h"

#include "base/Component.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "runtime/Windows.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TExternalFormComponent, "ExternalForm")
QW_CLASS_IMPL(TServerExternalFormComponent, "ExternalForm")

TExternalFormComponent::TExternalFormComponent(TComponent* AOwner) : TPanel(AOwner) {
  SetBevelOuter(bvNone);
  SetTabStop(true);
}

TExternalFormComponent::~TExternalFormComponent() { LetFormGo(); }

// A freed holder leaves its parent, and its window goes, before its destructor runs: the hosted
// form is let go first, while the holder is whole, so that the window's end asks nothing of it.
void TExternalFormComponent::BeforeDestruction() {
  LetFormGo();
  TPanel::BeforeDestruction();
}

void TExternalFormComponent::LetFormGo() {
  // Destruction cannot raise: the hosted form is told each step, and a step that fails (the
  // form's side may be gone already) does not keep it from the next ones.
  if (!FExternalForm) return;
  FExternalForm->Hide();
  FExternalForm->ParentWindowDestroyed();
  FExternalForm->SetParentWindow(nullptr);
  FExternalForm = nullptr;
}

HRESULT TExternalFormComponent::QueryInterface(const GUID& IID, void** Obj) {
  if (IID == IInterface::IID || IID == IExternalFormHolder::IID) {
    *Obj = static_cast<IExternalFormHolder*>(this);
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

HRESULT TExternalFormComponent::GetParentWindow(Cardinal* Result) {
  return SafeCall([&] { *Result = HandleAllocated() ? Cardinal(Handle()) : 0; });
}

HRESULT TExternalFormComponent::SetDialogHandle(Cardinal AHandle) {
  return SafeCall([&] { Application->SetDialogHandle(HWND(AHandle)); });
}

void TExternalFormComponent::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FExternalForm) OleCheck(FExternalForm->SetBounds(0, 0, Width(), Height()));
}

void TExternalFormComponent::CreateHandle() {
  TPanel::CreateHandle();
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowCreated());
}

void TExternalFormComponent::DestroyWnd() {
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowDestroyed());
  TPanel::DestroyWnd();
}

void TExternalFormComponent::SetFocus() {
  TPanel::SetFocus();
  if (HandleAllocated() && Enabled()) Activate();
}

void TExternalFormComponent::Paint() {
  if (!FTransparent) TPanel::Paint();
}

void TExternalFormComponent::Activate() {
  if (FExternalForm) OleCheck(FExternalForm->SetFocus());
}

void TExternalFormComponent::SetExternalForm(IExternalForm* AForm) {
  if (AForm == FExternalForm.Get()) return;
  if (FExternalForm) OleCheck(FExternalForm->ParentWindowDestroyed());
  FExternalForm = AForm;
  if (!AForm) return;
  SetCaption(WideToUtf8(OleCheck(&IExternalForm::GetCaption, AForm)));
  SetVisible(false);
  TWinControl* P = Parent();
  SetParent(nullptr);
  SetParent(P);
  OleCheck(AForm->SetParentWindow(this));
  SetVisible(true);
}

void TExternalFormComponent::SwitchExternalForm(IExternalForm* AForm) {
  if (!AForm || AForm == FExternalForm.Get()) return;
  OleCheck(AForm->SetParentWindow(this));
  OleCheck(AForm->SetBounds(0, 0, ClientWidth(), ClientHeight()));
  OleCheck(AForm->ParentWindowCreated());
  OleCheck(AForm->Show());
  FExternalForm = AForm;
  SetCaption(WideToUtf8(OleCheck(&IExternalForm::GetCaption, AForm)));
}

HWND TExternalFormComponent::GetExternHandle() {
  return FExternalForm ? OleCheck(&IExternalForm::GetHandle, FExternalForm.Get()) : HWND(0);
}

void TExternalFormComponent::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      if (FExternalForm) {
        Message.Result = SendMessage(GetExternHandle(), WM_GETDLGCODE, Message.WParam, Message.LParam);
        return;
      }
      break;
    case WM_ACTIVATE: Activate(); return;
    case CM_DIALOGKEY:
      // Tab leaves the hosted form through the form this control sits on.
      if (!FInDialogKey && GetKeyState(VK_MENU) >= 0 && Message.WParam == VK_TAB) {
        if (TCustomForm* Form = GetParentForm(this)) {
          FInDialogKey = true;
          try {
            Message.Result = SendMessage(Form->Handle(), CM_DIALOGKEY, Message.WParam, Message.LParam);
          } catch (...) {
            FInDialogKey = false;
            throw;
          }
          FInDialogKey = false;
          return;
        }
      }
      break;
    case WM_ERASEBKGND:
      if (FTransparent) {
        PaintParentBackground(this, HDC(Message.WParam));
        Message.Result = 1;
        return;
      }
      break;
    case WM_USER + 1: {
      FTransparent = Message.WParam != 0;
      // A transparent holder is not opaque: its window is erased, from the parent, when painted.
      TControlStyle Style = ControlStyle();
      if (FTransparent) Style.Exclude(csOpaque);
      else Style.Include(csOpaque);
      SetControlStyle(Style);
      Invalidate();
      Message.Result = 1;
      return;
    }
    default: break;
  }
  TPanel::WndProc(Message);
}

void TServerExternalFormComponent::RouteKeyToFocusedWindow(TMessage& AMessage) {
  HWND Focus = GetFocus();
  if (!Focus || Focus == Handle()) return;
  // A dialog of the system knows only the plain key messages: its own dialog processing gets them.
  if (HWND Parent = GetParent(Focus)) {
    char ClassName[1023];
    if (GetClassName(Parent, ClassName, sizeof ClassName) > 0 && ClassName[0] == '#') {
      MSG Plain{Focus, AMessage.Msg - CN_BASE, AMessage.WParam, AMessage.LParam, GetMessageTime(), {}};
      if (IsDialogMessage(Parent, &Plain)) {
        AMessage.Result = 1;
        return;
      }
    }
  }
  AMessage.Result = SendMessage(Focus, AMessage.Msg, AMessage.WParam, AMessage.LParam);
}

void TServerExternalFormComponent::WndProc(TMessage& Message) {
  if (Message.Msg == CN_CHAR) {
    RouteKeyToFocusedWindow(Message);
    return;
  }
  if (Message.Msg == CN_KEYDOWN) {
    RouteKeyToFocusedWindow(Message);
    const WPARAM Key = Message.WParam;
    HWND Focus = GetFocus();
    // Our controls say they want Enter either way: as a special key or through their dialog code.
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && Focus && SendMessage(Focus, CM_WANTSPECIALKEY, Key, 0) == 0 &&
        (SendMessage(Focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) == 0)
      if (TCustomForm* Form = GetParentForm(this)) SendMessage(Form->Handle(), CM_DIALOGKEY, Key, Message.LParam);
    return;
  }
  TExternalFormComponent::WndProc(Message);
}

void ExternalForm::Register() { RegisterComponents("Samples", {TExternalFormComponent::StaticClass()}); }

}  // namespace qw
