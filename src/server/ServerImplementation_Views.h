// The module's windows inside the host's frames: the external-form wrapper and the server views
// (panels and document views) the host reaches through IExternalForm, IServerView and
// IServerDocumentView.
#pragma once

#include "base/Com.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "host-contract/RT_ClientServerInterface.idl.h"
#include "server/ModuleForms.h"

namespace qw {

/// Wraps one form of the class library for the host: placing it in a host window, moving,
/// showing, hiding, focusing and releasing it.
class TExternalForm : public TInterfacedObject, public RT_ClientServerInterface::IExternalForm {
  QW_CLASS(TExternalForm, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_ClientServerInterface::IExternalForm)
public:
  /// AForm may be nil; a form given loses its border and any OnActivate handler.
  TExternalForm(TCustomForm* AForm, bool AOwnsForm);
  ~TExternalForm() override;

  HRESULT SetParentWindow(RT_ClientServerInterface::IExternalFormHolder* ParentWindow) override;
  HRESULT ParentWindowCreated() override;
  HRESULT ParentWindowDestroyed() override;
  HRESULT GetBounds(Integer& ALeft, Integer& ATop, Integer& AWidth, Integer& AHeight) override;
  HRESULT GetCaption(WideString* Result) override;
  HRESULT GetHandle(HWND* Result) override;
  HRESULT Hide() override;
  HRESULT SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  HRESULT SetFocus() override;
  HRESULT Show() override;
  HRESULT FocusFirstTabStop() override;

  TCustomForm* Form() const { return FForm; }
  bool OwnsForm() const { return FOwnsForm; }
  RT_ClientServerInterface::IExternalFormHolder* ParentHolder() const { return FParentHolder.Get(); }
  /// The control FocusFirstTabStop focuses: the first with TabStop in the form's tab order.
  TWinControl* FindFirstTabStop();

protected:
  virtual void DoSetParentWindow(RT_ClientServerInterface::IExternalFormHolder* ParentWindow);
  virtual WideString DoGetCaption();
  virtual void DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);

private:
  TCustomForm& RequireForm();
  void DoNothingOnActivate(TObject* Sender);

  bool FOwnsForm;
  TCustomForm* FForm;
  ComPtr<RT_ClientServerInterface::IExternalFormHolder> FParentHolder;
};

/// Frees an object once the messages already queued on the thread are handled, through a hidden
/// window of its own (for forms that have no window to receive the release message).
class TDelayedDestroyer {
public:
  explicit TDelayedDestroyer(TObject* AObject);
  ~TDelayedDestroyer();
  TDelayedDestroyer(const TDelayedDestroyer&) = delete;
  TDelayedDestroyer& operator=(const TDelayedDestroyer&) = delete;

private:
  void WndProc(TMessage& Message);
  HWND FWindowHandle;
  TObject* FObjectToFree;
};

/// Frees AObject after the messages already queued.
void DelayedDestroy(TObject* AObject);

// IServerView repeats IExternalForm: a view forwards those methods to the wrapper's.
#define QW_EXTERNAL_FORM_FORWARDS(Base)                                                                \
  HRESULT SetParentWindow(::qw::RT_ClientServerInterface::IExternalFormHolder* P) override {           \
    return Base::SetParentWindow(P);                                                                   \
  }                                                                                                    \
  HRESULT ParentWindowCreated() override { return Base::ParentWindowCreated(); }                       \
  HRESULT ParentWindowDestroyed() override { return Base::ParentWindowDestroyed(); }                   \
  HRESULT GetBounds(::qw::Integer& L, ::qw::Integer& T, ::qw::Integer& W, ::qw::Integer& H) override { \
    return Base::GetBounds(L, T, W, H);                                                                \
  }                                                                                                    \
  HRESULT GetCaption(::qw::WideString* R) override { return Base::GetCaption(R); }                     \
  HRESULT GetHandle(::qw::HWND* R) override { return Base::GetHandle(R); }                             \
  HRESULT Hide() override { return Base::Hide(); }                                                     \
  HRESULT SetBounds(::qw::Integer L, ::qw::Integer T, ::qw::Integer W, ::qw::Integer H) override {     \
    return Base::SetBounds(L, T, W, H);                                                                \
  }                                                                                                    \
  HRESULT SetFocus() override { return Base::SetFocus(); }                                             \
  HRESULT Show() override { return Base::Show(); }                                                     \
  HRESULT FocusFirstTabStop() override { return Base::FocusFirstTabStop(); }

/// A view of the host: a wrapped form (not owned) with a view name and a view state.
class TAbstractServerView : public TExternalForm,
                            public RT_ClientServerInterface::IServerView,
                            public RT_ClientServerInterface::IServerViewDragTarget {
  QW_CLASS(TAbstractServerView, TExternalForm)
  QW_INTERFACES(TExternalForm, RT_ClientServerInterface::IServerView, RT_ClientServerInterface::IServerViewDragTarget)
public:
  TAbstractServerView(const AnsiString& AName, TCustomForm* AForm);
  QW_EXTERNAL_FORM_FORWARDS(TExternalForm)

  HRESULT GetIsPanel(LongBool* Result) override;
  HRESULT GetViewName(WideString* Result) override;
  HRESULT GetViewState(WideString* Result) override;
  HRESULT SetViewState(const WideString& Astate) override;
  HRESULT ReceiveNotification(RT_ClientServerInterface::INotification* ANotification) override;
  HRESULT GetFavoritesViewState(LongBool AAddFavoriteView, WideString* Result) override;
  HRESULT SetFavoritesViewState(const WideString& Astate) override;

  // While the host drags something over the view.
  HRESULT DragTargetOperation1(RT_ClientServerInterface::IServerViewDragObject* ADragObject) override;
  HRESULT DragTargetOperation2(RT_ClientServerInterface::IServerViewDragObject* ADragObject) override;
  HRESULT DragTargetOperation3(RT_ClientServerInterface::IServerViewDragObject* ADragObject) override;
  HRESULT DragTargetOperation4(RT_ClientServerInterface::IServerViewDragObject* ADragObject) override;
  HRESULT DragTargetOperation5(RT_ClientServerInterface::IServerViewDragObject* ADragObject, Integer X, Integer Y,
                               Boolean* Result) override;

  const AnsiString& ViewName() const { return FViewName; }

protected:
  virtual bool DoGetIsPanel() = 0;
  virtual WideString DoGetViewName() { return Utf8ToWide(FViewName); }
  /// The state string GetViewState hands out; empty here.
  virtual AnsiString GetViewStateString() { return {}; }
  virtual void DoSetViewState(const WideString& AState) { (void)AState; }
  virtual void DoReceiveNotification(RT_ClientServerInterface::INotification* ANotification) { (void)ANotification; }
  /// Shows the "no" cursor on the drag object: the view takes nothing dropped on it.
  virtual void DoDragTargetOperation1(RT_ClientServerInterface::IServerViewDragObject* ADragObject);
  virtual void DoDragTargetOperation2(RT_ClientServerInterface::IServerViewDragObject*) {}
  virtual void DoDragTargetOperation3(RT_ClientServerInterface::IServerViewDragObject*) {}
  virtual void DoDragTargetOperation4(RT_ClientServerInterface::IServerViewDragObject*) {}
  /// Whether the view accepts the drag object at the point; false here.
  virtual bool DoDragTargetOperation5(RT_ClientServerInterface::IServerViewDragObject*, Integer, Integer) {
    return false;
  }
  virtual WideString DoGetFavoritesViewState(bool AAddFavoriteView);
  virtual void DoSetFavoritesViewState(const WideString& AState) { DoSetViewState(AState); }

private:
  AnsiString FViewName;
  AnsiString FViewState;
};

/// A panel of the module (call stack, watches, ...), docked in a host holder.
class TServerPanelView : public TAbstractServerView {
  QW_CLASS(TServerPanelView, TAbstractServerView)
public:
  TServerPanelView(const AnsiString& AName, TCustomForm* APanelForm);

protected:
  bool DoGetIsPanel() override { return true; }
  void DoSetParentWindow(RT_ClientServerInterface::IExternalFormHolder* ParentWindow) override;
};

/// The view state of a view form (a TServerViewForm; empty for any other form), and the state
/// given to one.
AnsiString FormViewState(TCustomForm* AForm);
void SetFormViewState(TCustomForm* AForm, const WideString& AState);

/// A view of a document. The document holds the counted references to its views; the view's
/// pointer to the document is uncounted and cleared by the document when it goes, so a view the
/// host keeps longer answers no document rather than a dangling one.
class TServerDocView : public TAbstractServerView, public RT_ClientServerInterface::IServerDocumentView {
  QW_CLASS(TServerDocView, TAbstractServerView)
  QW_INTERFACES(TAbstractServerView, RT_ClientServerInterface::IServerDocumentView)
public:
  TServerDocView(const AnsiString& AName, RT_ClientServerInterface::IServerDocument* ADocument, TCustomForm* AForm);
  QW_EXTERNAL_FORM_FORWARDS(TAbstractServerView)
  HRESULT GetIsPanel(LongBool* R) override { return TAbstractServerView::GetIsPanel(R); }
  HRESULT GetViewName(WideString* R) override { return TAbstractServerView::GetViewName(R); }
  HRESULT GetViewState(WideString* R) override { return TAbstractServerView::GetViewState(R); }
  HRESULT SetViewState(const WideString& S) override { return TAbstractServerView::SetViewState(S); }
  HRESULT ReceiveNotification(RT_ClientServerInterface::INotification* N) override {
    return TAbstractServerView::ReceiveNotification(N);
  }
  HRESULT GetFavoritesViewState(LongBool F, WideString* R) override {
    return TAbstractServerView::GetFavoritesViewState(F, R);
  }
  HRESULT SetFavoritesViewState(const WideString& S) override { return TAbstractServerView::SetFavoritesViewState(S); }

  HRESULT GetOwnerDocument(RT_ClientServerInterface::IServerDocument** Result) override;
  HRESULT PerformAutoZoom() override;
  HRESULT UpdateStatusBar() override;

  RT_ClientServerInterface::IServerDocument* Document() const { return FDocument; }
  /// The document is going: the view forgets it.
  void DocumentDestroyed() { FDocument = nullptr; }

protected:
  virtual void DoPerformAutoZoom() {}
  virtual void DoUpdateStatusBar() {}

private:
  RT_ClientServerInterface::IServerDocument* FDocument;
};

/// A panel that shows a document.
class TServerDocumentPanelView : public TServerDocView {
  QW_CLASS(TServerDocumentPanelView, TServerDocView)
public:
  TServerDocumentPanelView(const AnsiString& AName, RT_ClientServerInterface::IServerDocument* ADocument,
                           TCustomForm* APanelForm);

protected:
  bool DoGetIsPanel() override { return true; }
  void DoSetParentWindow(RT_ClientServerInterface::IExternalFormHolder* ParentWindow) override;
  /// The view state is the panel form's (a TServerViewForm), as 8-bit text.
  AnsiString GetViewStateString() override { return FormViewState(Form()); }
  void DoSetViewState(const WideString& AState) override { SetFormViewState(Form(), AState); }
};

/// The editor view of a document.
class TServerDocumentEditorView : public TServerDocView {
  QW_CLASS(TServerDocumentEditorView, TServerDocView)
public:
  TServerDocumentEditorView(const AnsiString& AName, RT_ClientServerInterface::IServerDocument* ADocument,
                            TCustomForm* AEditorForm);

protected:
  bool DoGetIsPanel() override { return false; }
  void DoUpdateStatusBar() override;
  /// The view state is the editor form's, as for a document panel.
  AnsiString GetViewStateString() override { return FormViewState(Form()); }
  void DoSetViewState(const WideString& AState) override { SetFormViewState(Form(), AState); }
};

/// The base of the module's docked panels: the host's frame paints the panel's background and
/// shows its caption, and half a second after the panel takes the focus the host's dynamic help
/// shows the panel's topic.
class TServerPanelForm : public TServerViewForm, public RT_ClientServerInterface::ITimerHandler {
  QW_CLASS(TServerPanelForm, TServerViewForm)
public:
  /// Registers the panel's (disabled) timer handler with the host's timer manager, when there is
  /// a host.
  explicit TServerPanelForm(TComponent* AOwner);
  TServerPanelForm(TComponent* AOwner, Integer Dummy);
  ~TServerPanelForm() override;

  // The form's lifetime is its owner's: the timer interface counts no references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  HRESULT HandleTimerEvent(Cardinal ID) override;

  void SetFocus() override;
  /// The host's topic of "Panel." + PanelName for the form itself, else the base form's rules.
  Integer GetHelpTopic(TControl* AControl, AnsiString& ATopic, AnsiString& AHelpFile) override;
  /// Arms the timer for one shot.
  void EnableHelpTimer();
  void SetPanelFormHolder(RT_ClientServerInterface::IExternalFormHolder* AHolder) { FParentHolder = AHolder; }
  RT_ClientServerInterface::IExternalFormHolder* ParentHolder() const { return FParentHolder.Get(); }
  const AnsiString& PanelName() const { return FPanelName; }
  void SetPanelName(const AnsiString& Value) { FPanelName = Value; }
  Cardinal TimerHandlerId() const { return FTimerHandlerId; }

protected:
  void WndProc(TMessage& Message) override;

private:
  void RegisterTimer();
  void SetTimerEnabled(bool AEnabled);
  HWND HolderWindow();

  ComPtr<RT_ClientServerInterface::IExternalFormHolder> FParentHolder;
  AnsiString FPanelName;
  Cardinal FTimerHandlerId = 0;
  bool FTimerRegistered = false;
};

/// The base of a document's editor window: F1 shows the document's help topic.
class TServerEditorForm : public TServerViewForm {
  QW_CLASS(TServerEditorForm, TServerViewForm)
public:
  explicit TServerEditorForm(TComponent* AOwner) : TServerViewForm(AOwner) {}
  TServerEditorForm(TComponent* AOwner, Integer Dummy) : TServerViewForm(AOwner, Dummy) {}
  void AfterConstruction() override;
  /// The document's topic: an address (after the character 1) is navigated to, a help key is
  /// shown from the host's help; without either F1 goes to the host.
  void ShowContextHelp(TControl* AControl) override;
  /// Clears the host's status-bar panes 1 to 3; editors override it to show their state.
  virtual void UpdateStatusBar();
  TServerDocumentEditorView* EditorView() const { return FEditorView; }
  void SetEditorView(TServerDocumentEditorView* Value) { FEditorView = Value; }

private:
  TServerDocumentEditorView* FEditorView = nullptr;  // uncounted: the view owns the wrapper
};

/// The host's message that a panel was activated with the mouse.
inline constexpr UINT WM_ActivatedByMouse = 3031;

}  // namespace qw
