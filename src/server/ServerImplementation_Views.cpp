/*
 * Places the module's forms in windows of the host and answers the host's calls on them. A host
 * call enters through an interface method, which runs its work inside SafeCall, often by way of a
 * virtual Do method that the view classes override. SetParentWindow stores the holder and
 * ParentWindowCreated then puts the form into the holder's window; a null holder or
 * ParentWindowDestroyed takes the form's window away again. Panel forms keep their own reference
 * to the same holder, for their caption and background, and use a host timer to bring up dynamic
 * help. Editor forms reach their document through their view to answer F1.
 */
#include "server/ServerImplementation_Views.h"

#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation_Navigation.h"
#include "runtime/StatusBar.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TExternalForm, "RT_ServerImplementation")
QW_CLASS_IMPL(TAbstractServerView, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerPanelView, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerDocView, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerDocumentPanelView, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerDocumentEditorView, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerPanelForm, "RT_ServerImplementation")
QW_CLASS_IMPL(TServerEditorForm, "RT_ServerImplementation")

// -- External form --------------------------------------------------------------------------------

TExternalForm::TExternalForm(TCustomForm* AForm, bool AOwnsForm) : FOwnsForm(AOwnsForm), FForm(AForm) {
  if (!FForm) return;
  FForm->SetBorderStyle(bsNone);
  FForm->OnActivate = TNotifyEvent(&TExternalForm::DoNothingOnActivate, this);
}

void TExternalForm::DoNothingOnActivate(TObject*) {}

TExternalForm::~TExternalForm() {
  // The wrapper's reference to the holder is counted, so it is released here.
  FParentHolder = nullptr;
  if (!FForm) return;
  // Stays true when there is no client to ask, so the form is then freed at once. With a client, a
  // failed IsQuitting counts as not quitting.
  bool Quitting = true;
  if (ComPtr<IClient> C = Client()) {
    Boolean Q = false;
    Quitting = SUCCEEDED(C->IsQuitting(&Q)) && Q;
  }
  // FOwnsForm decides when the form is freed, not whether: all three branches end in its
  // destruction. An unowned form may still have messages under way, so it goes later, through its
  // own window if it has one and through a helper window otherwise.
  if (Quitting || FOwnsForm) Free(FForm);
  else if (FForm->HandleAllocated()) FForm->Release();
  else DelayedDestroy(FForm);
}

// For operations that make no sense without a form. The callers run it inside SafeCall, so the
// exception is raised within that wrapper and not straight into the host.
TCustomForm& TExternalForm::RequireForm() {
  if (!FForm) throw Exception("The external form has no form");
  return *FForm;
}

void TExternalForm::DoSetParentWindow(IExternalFormHolder* ParentWindow) {
  FParentHolder = ParentWindow;
  // Clearing the holder tears the form's window down immediately, while a new holder is only
  // remembered until ParentWindowCreated.
  if (FForm && !ParentWindow) ParentWindowDestroyed();
}

WideString TExternalForm::DoGetCaption() { return FForm ? Utf8ToWide(FForm->Caption()) : WideString(); }

void TExternalForm::DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  RequireForm().SetBounds(ALeft, ATop, AWidth, AHeight);
}

HRESULT TExternalForm::SetParentWindow(IExternalFormHolder* ParentWindow) {
  return SafeCall([&] { DoSetParentWindow(ParentWindow); });
}

HRESULT TExternalForm::ParentWindowCreated() {
  return SafeCall([&] {
    TCustomForm& F = RequireForm();
    // The position is read before the form gets its new parent and is put back by the SetBounds at
    // the end, so changing the parent does not move the form. Width and height are read only at
    // that point.
    Integer L = F.Left(), T = F.Top();
    if (FParentHolder) {
      Cardinal Parent = OleCheck(&IExternalFormHolder::GetParentWindow, FParentHolder.Get());
      F.SetParentWindow(HWND(Parent));
      F.SetVisible(true);
    } else {
      F.SetVisible(false);
    }
    F.SetBounds(L, T, F.Width(), F.Height());
  });
}

HRESULT TExternalForm::ParentWindowDestroyed() {
  return SafeCall([&] {
    // A missing form is no error here, unlike in ParentWindowCreated: there is simply nothing to
    // take down.
    if (!FForm) return;
    // Runs while the window still exists, so the handler can still read from the form's controls.
    // If it throws, nothing has been changed yet.
    if (FForm->OnHide) FForm->OnHide(FForm);
    auto SetRecreating = [this](bool On) {
      TControlState S = FForm->ControlState();
      if (On) S.Include(csRecreating);
      else S.Exclude(csRecreating);
      FForm->SetControlState(S);
    };
    // With csRecreating set, the controls treat the loss of their window as temporary and can keep
    // their contents for the next handle. The form object outlives this window and may be placed
    // in a holder again.
    SetRecreating(true);
    try {
      FForm->DestroyFormWindow();
    } catch (...) {
      // Clears the flag on failure too, or the form would go on looking as if it were being
      // recreated.
      SetRecreating(false);
      throw;
    }
    SetRecreating(false);
    // Hidden before the parent is cleared, so the form is never visible without a parent, which
    // would make it a top-level window.
    FForm->SetVisible(false);
    FForm->SetParentWindow(0);
  });
}

HRESULT TExternalForm::GetBounds(Integer& ALeft, Integer& ATop, Integer& AWidth, Integer& AHeight) {
  return SafeCall([&] {
    TCustomForm& F = RequireForm();
    ALeft = F.Left();
    ATop = F.Top();
    AWidth = F.Width();
    AHeight = F.Height();
  });
}

HRESULT TExternalForm::GetCaption(WideString* Result) {
  return SafeCall([&] { *Result = DoGetCaption(); });
}

HRESULT TExternalForm::GetHandle(HWND* Result) {
  // HandleAllocated is tested first because asking for Handle creates the window when there is
  // none. A form without a window answers 0.
  return SafeCall([&] { *Result = FForm && FForm->HandleAllocated() ? FForm->Handle() : HWND(0); });
}

HRESULT TExternalForm::Hide() {
  return SafeCall([&] { RequireForm().Hide(); });
}

HRESULT TExternalForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  return SafeCall([&] { DoSetBounds(ALeft, ATop, AWidth, AHeight); });
}

HRESULT TExternalForm::SetFocus() {
  return SafeCall([&] {
    // Setting the focus to a form that cannot take it raises an exception, so such a request is
    // dropped without an error.
    if (FForm && FForm->Visible() && FForm->Enabled() && FForm->CanFocus()) FForm->SetFocus();
  });
}

HRESULT TExternalForm::Show() {
  return SafeCall([&] { RequireForm().Show(); });
}

TWinControl* TExternalForm::FindFirstTabStop() {
  if (!FForm) return nullptr;
  std::vector<TWinControl*> List;
  FForm->GetTabOrderList(List);
  for (TWinControl* C : List)
    if (C->TabStop()) return C;
  return nullptr;
}

HRESULT TExternalForm::FocusFirstTabStop() {
  return SafeCall([&] {
    // Called only for its exception: FindFirstTabStop answers null for a missing form as well as
    // for a form without tab stops, and only the second should pass quietly.
    RequireForm();
    if (TWinControl* C = FindFirstTabStop()) C->SetFocus();
  });
}

// -- Delayed destroyer ----------------------------------------------------------------------------

TDelayedDestroyer::TDelayedDestroyer(TObject* AObject) : FObjectToFree(AObject) {
  FWindowHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  // Posted, not sent, so it queues behind the messages already waiting. The object is freed only
  // if the thread goes on dispatching messages.
  PostMessage(FWindowHandle, CM_RELEASE, 0, 0);
}

TDelayedDestroyer::~TDelayedDestroyer() { DeallocateHWnd(FWindowHandle); }

void TDelayedDestroyer::WndProc(TMessage& Message) {
  if (Message.Msg == CM_RELEASE) {
    Free(FObjectToFree);
    delete this;
    // The helper no longer exists here, so the method must leave without touching a member; the
    // default handling below would read FWindowHandle.
    return;
  }
  Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

// The pointer is dropped on purpose: the helper deletes itself after freeing AObject.
void DelayedDestroy(TObject* AObject) { new TDelayedDestroyer(AObject); }

// -- Views ----------------------------------------------------------------------------------------

TAbstractServerView::TAbstractServerView(const AnsiString& AName, TCustomForm* AForm)
    : TExternalForm(AForm, false), FViewName(AName) {
  // The form needs the name for its help topic: a view named Watches makes it ask for
  // "Panel.Watches".
  if (auto* Panel = dynamic_cast<TServerPanelForm*>(AForm)) Panel->SetPanelName(AName);
}

void TServerPanelView::DoSetParentWindow(IExternalFormHolder* ParentWindow) {
  // The base goes first, so with a null holder the form's window is taken down before the form
  // itself lets go of the holder.
  TAbstractServerView::DoSetParentWindow(ParentWindow);
  if (auto* Panel = dynamic_cast<TServerPanelForm*>(Form())) Panel->SetPanelFormHolder(ParentWindow);
}

// Repeats the step of TServerPanelView, because this class descends from TServerDocView and does
// not inherit it.
void TServerDocumentPanelView::DoSetParentWindow(IExternalFormHolder* ParentWindow) {
  TServerDocView::DoSetParentWindow(ParentWindow);
  if (auto* Panel = dynamic_cast<TServerPanelForm*>(Form())) Panel->SetPanelFormHolder(ParentWindow);
}

HRESULT TAbstractServerView::GetIsPanel(LongBool* Result) {
  // True is -1, all bits set, as is the convention for LongBool.
  return SafeCall([&] { *Result = DoGetIsPanel() ? -1 : 0; });
}
HRESULT TAbstractServerView::GetViewName(WideString* Result) {
  return SafeCall([&] { *Result = DoGetViewName(); });
}
HRESULT TAbstractServerView::GetViewState(WideString* Result) {
  return SafeCall([&] {
    FViewState = GetViewStateString();
    *Result = Utf8ToWide(FViewState);
  });
}
HRESULT TAbstractServerView::SetViewState(const WideString& Astate) {
  return SafeCall([&] { DoSetViewState(Astate); });
}
HRESULT TAbstractServerView::ReceiveNotification(INotification* ANotification) {
  return SafeCall([&] { DoReceiveNotification(ANotification); });
}
// The flag is ignored: a favorite gets the same state string as GetViewState.
WideString TAbstractServerView::DoGetFavoritesViewState(bool) {
  FViewState = GetViewStateString();
  return Utf8ToWide(FViewState);
}
HRESULT TAbstractServerView::GetFavoritesViewState(LongBool AAddFavoriteView, WideString* Result) {
  // Any nonzero LongBool counts as true, so 1 and -1 give the same result.
  return SafeCall([&] { *Result = DoGetFavoritesViewState(AAddFavoriteView != 0); });
}
HRESULT TAbstractServerView::SetFavoritesViewState(const WideString& Astate) {
  return SafeCall([&] { DoSetFavoritesViewState(Astate); });
}

void TAbstractServerView::DoDragTargetOperation1(IServerViewDragObject* ADragObject) {
  if (ADragObject) OleCheck(ADragObject->DragObjectOperation6(LoadCursor(0, IDC_NO)));
}
HRESULT TAbstractServerView::DragTargetOperation1(IServerViewDragObject* ADragObject) {
  return SafeCall([&] { DoDragTargetOperation1(ADragObject); });
}
HRESULT TAbstractServerView::DragTargetOperation2(IServerViewDragObject* ADragObject) {
  return SafeCall([&] { DoDragTargetOperation2(ADragObject); });
}
HRESULT TAbstractServerView::DragTargetOperation3(IServerViewDragObject* ADragObject) {
  return SafeCall([&] { DoDragTargetOperation3(ADragObject); });
}
HRESULT TAbstractServerView::DragTargetOperation4(IServerViewDragObject* ADragObject) {
  return SafeCall([&] { DoDragTargetOperation4(ADragObject); });
}
HRESULT TAbstractServerView::DragTargetOperation5(IServerViewDragObject* ADragObject, Integer X, Integer Y,
                                                  Boolean* Result) {
  return SafeCall([&] { *Result = DoDragTargetOperation5(ADragObject, X, Y); });
}

TServerPanelView::TServerPanelView(const AnsiString& AName, TCustomForm* APanelForm)
    : TAbstractServerView(AName, APanelForm) {}

TServerDocView::TServerDocView(const AnsiString& AName, IServerDocument* ADocument, TCustomForm* AForm)
    : TAbstractServerView(AName, AForm), FDocument(ADocument) {}

HRESULT TServerDocView::GetOwnerDocument(IServerDocument** Result) {
  return SafeCall([&] {
    *Result = FDocument;
    // The view's own pointer is uncounted, so the caller is given a reference of its own to
    // release. After DocumentDestroyed the answer is null, without an error.
    if (FDocument) FDocument->AddRef();
  });
}
HRESULT TServerDocView::PerformAutoZoom() {
  return SafeCall([&] { DoPerformAutoZoom(); });
}
HRESULT TServerDocView::UpdateStatusBar() {
  return SafeCall([&] { DoUpdateStatusBar(); });
}

TServerDocumentPanelView::TServerDocumentPanelView(const AnsiString& AName, IServerDocument* ADocument,
                                                   TCustomForm* APanelForm)
    : TServerDocView(AName, ADocument, APanelForm) {
  if (auto* Form = dynamic_cast<TFormWithHelp*>(APanelForm)) Form->SetHandlesHelpKey(true);
}

TServerDocumentEditorView::TServerDocumentEditorView(const AnsiString& AName, IServerDocument* ADocument,
                                                     TCustomForm* AEditorForm)
    : TServerDocView(AName, ADocument, AEditorForm) {
  // The base constructors accept a null form, so the check has to be made here.
  if (!AEditorForm) throw Exception("A document editor view needs its editor form");
  // Gives the form its way back to the document, which ShowContextHelp follows.
  if (auto* Editor = dynamic_cast<TServerEditorForm*>(AEditorForm)) Editor->SetEditorView(this);
}

AnsiString FormViewState(TCustomForm* AForm) {
  AnsiString State;
  // The cast also yields null for a null form, so that case gives an empty state too.
  if (auto* View = dynamic_cast<TServerViewForm*>(AForm)) View->GetViewState(State);
  return State;
}

void SetFormViewState(TCustomForm* AForm, const WideString& AState) {
  if (auto* View = dynamic_cast<TServerViewForm*>(AForm)) View->SetViewState(WideToUtf8(AState));
}

void TServerDocumentEditorView::DoUpdateStatusBar() {
  if (auto* Editor = dynamic_cast<TServerEditorForm*>(Form())) Editor->UpdateStatusBar();
}

void TServerEditorForm::UpdateStatusBar() {
  for (Integer Pane : {1, 2, 3}) SetStatusBarState(Pane, WideString());
}

void TServerEditorForm::AfterConstruction() {
  TServerViewForm::AfterConstruction();
  SetHandlesHelpKey(true);
}

void TServerEditorForm::ShowContextHelp(TControl*) {
  // Set before any lookup, so the key counts as handled whatever follows; a key without help is
  // passed on explicitly at the end.
  SetHelpKeyHandled(true);
  bool Handled = false;
  // Null both for a form without a view and for a view whose document has already gone.
  IServerDocument* Document = FEditorView ? FEditorView->Document() : nullptr;
  if (Document) {
    const AnsiString Topic = WideToUtf8(OleCheck(&IServerDocument::GetContextHelpTopicName, Document));
    // A leading character 1 marks an address: "\x01page" navigates to "page". A topic such as
    // "Some.Topic" is looked up in the host's help instead.
    if (!Topic.empty() && Topic[0] == '\x01') {
      NavigateToAddress(Utf8ToWide(Topic.substr(1)));
      Handled = true;
    } else if (!Topic.empty()) {
      WideString File, HostTopic;
      if (ClientProcs::ClientAPI_GetHelpFileAndTopic(Utf8ToWide(Topic), File, HostTopic)) {
        ShowHelpTopic(WideToUtf8(File), WideToUtf8(HostTopic), false);
        Handled = true;
      }
    }
  }
  // Reached without a document, with an empty topic, or with a topic the host cannot resolve.
  if (!Handled) ForwardKeyToHost(VK_F1);
}

// -- Panel forms ----------------------------------------------------------------------------------

TServerPanelForm::TServerPanelForm(TComponent* AOwner) : TServerViewForm(AOwner) { RegisterTimer(); }
TServerPanelForm::TServerPanelForm(TComponent* AOwner, Integer Dummy) : TServerViewForm(AOwner, Dummy) {
  RegisterTimer();
}

void TServerPanelForm::RegisterTimer() {
  // Without a host there is no timer manager and so no timer calls.
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<ITimerManager> Timers = OleCheck(&IClient::GetTimerManager, C.Get());
  if (!Timers) return;
  // The interval is 500 milliseconds and the final false registers the handler disabled, so no
  // event comes before EnableHelpTimer.
  FTimerHandlerId = OleCheck(&ITimerManager::AddHandler, Timers.Get(), static_cast<ITimerHandler*>(this), Cardinal(500),
                             Boolean(false));
  // Set only once AddHandler has succeeded, so the other methods never use the initial id 0 as if
  // it were registered.
  FTimerRegistered = true;
}

TServerPanelForm::~TServerPanelForm() {
  if (!FTimerRegistered) return;
  if (ComPtr<IClient> C = Client()) {
    ComPtr<ITimerManager> Timers;
    // Checks the result instead of using OleCheck, since an exception leaving a destructor ends
    // the program. The handler must be removed because the form counts no references and the
    // manager's pointer would not keep it alive.
    if (SUCCEEDED(C->GetTimerManager(Timers.Put())) && Timers) Timers->RemoveHandler(FTimerHandlerId);
  }
}

void TServerPanelForm::SetTimerEnabled(bool AEnabled) {
  // Makes EnableHelpTimer harmless when the form was created without a host.
  if (!FTimerRegistered) return;
  if (ComPtr<IClient> C = Client()) {
    ComPtr<ITimerManager> Timers = OleCheck(&IClient::GetTimerManager, C.Get());
    if (Timers) OleCheck(Timers->SetHandlerEnabled(FTimerHandlerId, AEnabled));
  }
}

HRESULT TServerPanelForm::QueryInterface(const GUID& IID, void** Obj) {
  // Only the timer interface is offered. No reference is added on success because AddRef does no
  // counting here.
  if (IID == IInterface::IID || IID == ITimerHandler::IID) {
    *Obj = static_cast<ITimerHandler*>(this);
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

void TServerPanelForm::EnableHelpTimer() { SetTimerEnabled(true); }

Integer TServerPanelForm::GetHelpTopic(TControl* AControl, AnsiString& ATopic, AnsiString& AHelpFile) {
  // Applies to the form itself only; its child controls, and a panel topic the host does not know,
  // go to the base form's rules.
  if (AControl == this) {
    WideString File, Topic;
    if (ClientProcs::ClientAPI_GetHelpFileAndTopic(Utf8ToWide("Panel." + FPanelName), File, Topic)) {
      ATopic = WideToUtf8(Topic);
      AHelpFile = WideToUtf8(File);
      return 1;
    }
  }
  return TServerViewForm::GetHelpTopic(AControl, ATopic, AHelpFile);
}

void TServerPanelForm::SetFocus() {
  TServerViewForm::SetFocus();
  EnableHelpTimer();
}

HRESULT TServerPanelForm::HandleTimerEvent(Cardinal ID) {
  return SafeCall([&] {
    if (!FTimerRegistered || ID != FTimerHandlerId) return;
    // Disabled before the checks below, so the timer fires once per arming even when no help is
    // shown.
    SetTimerEnabled(false);
    // Handle would otherwise create a window just to compare it.
    if (!HandleAllocated()) return;
    HWND Focus = GetFocus(), Own = Handle();
    // The focus may have moved during the half second. Help is shown if it is on the form, on a
    // control inside it, or on a window that contains the form; otherwise the event has no effect.
    if (Focus && (Focus == Own || IsChild(Own, Focus) || IsChild(Focus, Own))) ShowDynamicHelpForControl(this, this);
  });
}

HWND TServerPanelForm::HolderWindow() {
  return FParentHolder ? HWND(OleCheck(&IExternalFormHolder::GetParentWindow, FParentHolder.Get())) : HWND(0);
}

void TServerPanelForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      TServerViewForm::WndProc(Message);
      if (HWND Frame = HolderWindow()) SetWindowText(Frame, Caption().c_str());
      return;
    // Leaves the switch instead of returning, so the base form still gets the message.
    case WM_ActivatedByMouse: EnableHelpTimer(); break;
    case WM_ERASEBKGND:
      if (HWND Frame = HolderWindow()) {
        HDC DC = HDC(Message.WParam);
        // The frame paints on the panel's own device context, so the context's settings are saved
        // first and restored afterwards.
        int Saved = SaveDC(DC);
        bool Buffered = DoubleBuffered();
        SetDoubleBuffered(false);
        SendMessage(Frame, WM_ERASEBKGND, Message.WParam, 0);
        SetDoubleBuffered(Buffered);
        RestoreDC(DC, Saved);
        // A nonzero result tells Windows that the background is already erased.
        Message.Result = 1;
        return;
      }
      return;  // no frame yet: nothing is painted
    default: break;
  }
  TServerViewForm::WndProc(Message);
}

}  // namespace qw
