// The module's pages in the host's preferences dialog and its per-document options views. The host
// drives a page through IOptionsPage: load it from the settings, ask whether the user changed
// anything, apply or reset it. Whether a page was changed is gathered from its controls with the
// modified-state message of the control library.
#pragma once

#include "server/ServerImplementation_Views.h"

namespace qw {

/// The control library's modified-state message: WParam cModifiedQuery asks a control whether its
/// value changed since the last reset (non-zero result: changed), cModifiedReset makes it forget.
inline constexpr UINT WM_CONTROLMODIFIED = WM_USER + 1;
inline constexpr WPARAM cModifiedQuery = 1, cModifiedReset = 2;

/// Sends the message to every control inside AControl, depth first: the direct children first, in
/// order; stops at the first that sets a non-zero result.
void BroadcastToControls(TWinControl* AControl, TMessage& AMessage);

/// The base of the module's preference pages.
class TOptionsForm : public TFormWithHelp, public RT_ClientServerInterface::IOptionsPage {
  QW_CLASS(TOptionsForm, TFormWithHelp)
public:
  explicit TOptionsForm(TComponent* AOwner);
  TOptionsForm(TComponent* AOwner, Integer Dummy);

  // The page's lifetime is its wrapper's: the interface counts no references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  HRESULT GetModified(Boolean* Result) override;
  HRESULT SetModified(Boolean Value) override;
  HRESULT GetStateControls() override;
  HRESULT SetStateControls() override;
  HRESULT GetNotificationCode(Integer* Result) override;
  HRESULT SetDefaultState() override;
  HRESULT PostEditControls() override;

  /// Makes every control forget its change.
  virtual void ResetModified();
  /// The page's own mark, or a control that reports a change.
  virtual bool DoGetModified();
  /// Writes the controls back to the settings; nothing here.
  virtual void DoGetStateControls() {}
  /// Fills the controls from the settings (LoadControls) and forgets what that changed.
  virtual void DoSetStateControls();
  /// Fills the controls from the settings; nothing here.
  virtual void LoadControls() {}
  virtual Integer DoGetNotificationCode() { return -1; }
  virtual void DoSetDefaultState() {}
  virtual void DoPostEditControls() {}

  /// Ignored while the controls are loaded; false also resets the controls.
  void DoSetModified(bool Value);
  bool Modified() const { return FModified; }
  bool Loading() const { return FLoading; }

private:
  void Construct();
  bool FModified = false;
  bool FLoading = false;
};

/// An options form for the host, owned by the page: freed with it.
class TOptionsPage : public TExternalForm, public RT_ClientServerInterface::IOptionsPage {
  QW_CLASS(TOptionsPage, TExternalForm)
  QW_INTERFACES(TExternalForm, RT_ClientServerInterface::IOptionsPage)
public:
  explicit TOptionsPage(TCustomForm* AForm);
  HRESULT GetModified(Boolean* Result) override;
  HRESULT SetModified(Boolean Value) override;
  HRESULT GetStateControls() override;
  HRESULT SetStateControls() override;
  HRESULT GetNotificationCode(Integer* Result) override;
  HRESULT SetDefaultState() override;
  HRESULT PostEditControls() override;

private:
  /// The form's own IOptionsPage; raises when the form has none.
  RT_ClientServerInterface::IOptionsPage& Page();
};

/// A form of AFormClass (made through its virtual constructor, without owner) wrapped in a new
/// page; nil for no class.
ComPtr<RT_ClientServerInterface::IOptionsPage> CreateOptionsPageFromClass(TClass AFormClass);

class TDocumentOptionsView;

/// The base of a per-document options form.
class TDocumentOptionsForm : public TFormWithHelp {
  QW_CLASS(TDocumentOptionsForm, TFormWithHelp)
public:
  using TFormWithHelp::TFormWithHelp;
  virtual void Initialize(const AnsiString& ADocumentPath) { (void)ADocumentPath; }
  virtual bool CanClose() { return true; }
  virtual void Save() {}
  virtual void SetState_Default() {}
  virtual bool SupportsDefaults() { return false; }
  virtual void DocumentOptionsOperation1() {}
  virtual void DocumentOptionsOperation2() {}
  virtual void SetControlState(const AnsiString& AId, const AnsiString& AValue) { (void)AId, (void)AValue; }
  virtual AnsiString GetControlState(const AnsiString& AId) {
    (void)AId;
    return {};
  }

  TDocumentOptionsView* OptionsView = nullptr;  // uncounted: the view wraps this form
};

/// The host's view of a per-document options form (not owned).
class TDocumentOptionsView : public TExternalForm, public RT_ClientServerInterface::IDocumentOptionsView {
  QW_CLASS(TDocumentOptionsView, TExternalForm)
  QW_INTERFACES(TExternalForm, RT_ClientServerInterface::IDocumentOptionsView)
public:
  explicit TDocumentOptionsView(TDocumentOptionsForm* AForm);
  QW_EXTERNAL_FORM_FORWARDS(TExternalForm)
  HRESULT Initialize(const WideString& ADocumentPath) override;
  HRESULT CanClose(Boolean* Result) override;
  HRESULT Save() override;
  HRESULT SetState_Default() override;
  HRESULT SupportsDefaults(Boolean* Result) override;
  HRESULT ForwardToFormFirst() override;
  HRESULT ForwardToFormSecond() override;
  HRESULT SetControlState(const AnsiString& AId, const AnsiString& AValue) override;
  HRESULT GetControlState(const AnsiString& AId, AnsiString* Result) override;

  TDocumentOptionsForm* OptionsForm() const { return FOptionsForm; }

private:
  TDocumentOptionsForm* FOptionsForm;
};

}  // namespace qw
