// A panel that hosts, inside a form of this module, a form another module or the host hands out
// as IExternalForm: the panel plays the host's part of the external-form protocol.
#pragma once

#include "base/Com.h"
#include "host-contract/RT_ClientServerInterface.idl.h"
#include "ui/ExtCtrls.h"

namespace qw {

class TExternalFormComponent : public TPanel, public RT_ClientServerInterface::IExternalFormHolder {
  QW_CLASS(TExternalFormComponent, TPanel)
public:
  explicit TExternalFormComponent(TComponent* AOwner);
  /// Tells a hosted form to hide, that its parent window is gone and that it has no holder;
  /// failures of the form are not raised.
  ~TExternalFormComponent() override;
  /// Lets the hosted form go as the destructor does, before the control leaves its parent.
  void BeforeDestruction() override;

  // The component's lifetime is its owner's: the holder interface counts no references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  HRESULT GetParentWindow(Cardinal* Result) override;
  HRESULT SetDialogHandle(Cardinal AHandle) override;

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetFocus() override;
  void Paint() override;
  /// Focuses the hosted form.
  virtual void Activate();
  /// Hosts AForm (nil: none), creating the control's window anew to attach it.
  virtual void SetExternalForm(RT_ClientServerInterface::IExternalForm* AForm);
  /// Hosts AForm in the current window, without telling the previous form anything.
  void SwitchExternalForm(RT_ClientServerInterface::IExternalForm* AForm);
  /// The hosted form's window; 0 without a form.
  HWND GetExternHandle();
  RT_ClientServerInterface::IExternalForm* ExternalForm() const { return FExternalForm.Get(); }
  bool Transparent() const { return FTransparent; }

protected:
  void CreateHandle() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;

private:
  ComPtr<RT_ClientServerInterface::IExternalForm> FExternalForm;
  bool FTransparent = false;
  bool FInDialogKey = false;
  void LetFormGo();
};

/// A holder that also routes the keys reaching it through this module's message loop to the
/// window with the keyboard focus, and Enter and Escape the focused window does not want to the
/// parent form's default and cancel buttons.
class TServerExternalFormComponent : public TExternalFormComponent {
  QW_CLASS(TServerExternalFormComponent, TExternalFormComponent)
public:
  explicit TServerExternalFormComponent(TComponent* AOwner) : TExternalFormComponent(AOwner) {}
  void RouteKeyToFocusedWindow(TMessage& AMessage);

protected:
  void WndProc(TMessage& Message) override;
};

namespace ExternalForm {
/// Puts TExternalFormComponent on the designer's palette page "Samples" (RegisterComponents).
void Register();
}  // namespace ExternalForm

}  // namespace qw
