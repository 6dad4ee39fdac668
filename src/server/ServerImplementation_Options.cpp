/*
 * Carries the host's calls on option pages to the forms behind them. For a preference page,
 * TOptionsPage looks up the form's own IOptionsPage on each call, and TOptionsForm answers through
 * virtual Do... methods that derived pages override. Its modified state has two sources, the
 * form's own flag and whatever the controls report to a broadcast message, and loading suspends
 * the flag. Per-document options take a shorter path: TDocumentOptionsView keeps a typed pointer
 * to its form and calls it directly. The interface methods run their work inside SafeCall and
 * return its HRESULT.
 */
#include "server/ServerImplementation_Options.h"

#include "base/Exceptions.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TOptionsForm, "RT_ServerImplementation")
QW_CLASS_IMPL(TOptionsPage, "RT_ServerImplementation")
QW_CLASS_IMPL(TDocumentOptionsForm, "RT_ServerImplementation")
QW_CLASS_IMPL(TDocumentOptionsView, "RT_ServerImplementation")

void BroadcastToControls(TWinControl* AControl, TMessage& AMessage) {
  // The result must be zero on entry. A control that answers the reset message with a non-zero
  // result would keep the remaining controls from being reset, because the same stop rule serves
  // both queries and resets.
  AControl->Broadcast(AMessage);
  for (Integer I = 0; I < AControl->ControlCount() && AMessage.Result == 0; ++I)
    if (auto* W = dynamic_cast<TWinControl*>(AControl->Controls(I))) BroadcastToControls(W, AMessage);
}

// -- TOptionsForm ---------------------------------------------------------------------------------

TOptionsForm::TOptionsForm(TComponent* AOwner) : TFormWithHelp(AOwner) { Construct(); }
TOptionsForm::TOptionsForm(TComponent* AOwner, Integer Dummy) : TFormWithHelp(AOwner, Dummy) { Construct(); }

void TOptionsForm::Construct() {
  SetParentFont(true);
  SetScaled(false);
}

HRESULT TOptionsForm::QueryInterface(const GUID& IID, void** Obj) {
  // Only these two interfaces are answered, and no reference is added, since AddRef here counts
  // nothing.
  if (IID == IInterface::IID || IID == IOptionsPage::IID) {
    *Obj = static_cast<IOptionsPage*>(this);
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

void TOptionsForm::ResetModified() {
  TMessage M{WM_CONTROLMODIFIED, cModifiedReset, 0, 0};
  BroadcastToControls(this, M);
}

bool TOptionsForm::DoGetModified() {
  // The form's own mark settles the question without asking the controls. A change found in a
  // control is reported but not stored in FModified, so the next call asks again.
  if (FModified) return true;
  TMessage M{WM_CONTROLMODIFIED, cModifiedQuery, 0, 0};
  BroadcastToControls(this, M);
  return M.Result != 0;
}

void TOptionsForm::DoSetModified(bool Value) {
  if (FLoading) return;
  FModified = Value;
  // Setting true touches only the flag; setting false must also reach the controls, or the next
  // query would report their old changes again.
  if (!Value) ResetModified();
}

void TOptionsForm::DoSetStateControls() {
  // Raised before LoadControls so that change handlers calling DoSetModified during the load are
  // ignored. The reset also runs before the guard lowers it, and it reaches the controls only:
  // FModified keeps the value it had before the load.
  FLoading = true;
  TScopeExit Loaded([this] { FLoading = false; });
  LoadControls();
  ResetModified();
}

HRESULT TOptionsForm::GetModified(Boolean* Result) {
  return SafeCall([&] { *Result = DoGetModified(); });
}
HRESULT TOptionsForm::SetModified(Boolean Value) {
  return SafeCall([&] { DoSetModified(Value); });
}
HRESULT TOptionsForm::GetStateControls() {
  // Nothing here clears the modified mark; that takes SetModified(false).
  return SafeCall([&] { DoGetStateControls(); });
}
HRESULT TOptionsForm::SetStateControls() {
  return SafeCall([&] { DoSetStateControls(); });
}
HRESULT TOptionsForm::GetNotificationCode(Integer* Result) {
  return SafeCall([&] { *Result = DoGetNotificationCode(); });
}
HRESULT TOptionsForm::SetDefaultState() {
  return SafeCall([&] { DoSetDefaultState(); });
}
HRESULT TOptionsForm::PostEditControls() {
  return SafeCall([&] { DoPostEditControls(); });
}

// -- TOptionsPage ---------------------------------------------------------------------------------

TOptionsPage::TOptionsPage(TCustomForm* AForm) : TExternalForm(AForm, true) {}

IOptionsPage& TOptionsPage::Page() {
  // A missing form fails the cast just as a form without the interface does, so both end in the
  // exception.
  auto* P = dynamic_cast<IOptionsPage*>(Form());
  if (!P) throw EIntfCastError("The options form offers no options page");
  return *P;
}

HRESULT TOptionsPage::GetModified(Boolean* Result) {
  return SafeCall([&] {
    *Result = false;
    // Without a form the page answers "not modified" instead of raising; the calls that change
    // something go straight to Page() and need the form.
    if (Form()) OleCheck(Page().GetModified(Result));
  });
}
HRESULT TOptionsPage::SetModified(Boolean Value) {
  return SafeCall([&] { OleCheck(Page().SetModified(Value)); });
}
HRESULT TOptionsPage::GetStateControls() {
  return SafeCall([&] { OleCheck(Page().GetStateControls()); });
}
HRESULT TOptionsPage::SetStateControls() {
  return SafeCall([&] { OleCheck(Page().SetStateControls()); });
}
HRESULT TOptionsPage::GetNotificationCode(Integer* Result) {
  return SafeCall([&] {
    *Result = -1;
    // Without a form the code stays -1, the same value a TOptionsForm gives by default.
    if (Form()) OleCheck(Page().GetNotificationCode(Result));
  });
}
HRESULT TOptionsPage::SetDefaultState() {
  return SafeCall([&] { OleCheck(Page().SetDefaultState()); });
}
HRESULT TOptionsPage::PostEditControls() {
  return SafeCall([&] { OleCheck(Page().PostEditControls()); });
}

ComPtr<IOptionsPage> CreateOptionsPageFromClass(TClass AFormClass) {
  if (!AFormClass) return {};
  TComponent* Made = CreateComponent(AFormClass, nullptr);
  auto* Form = dynamic_cast<TCustomForm*>(Made);
  if (!Form) {
    // The component was made without an owner, so it has to be freed here before raising. A form
    // that lacks IOptionsPage still passes this check and raises later, when Page() is first used.
    Free(Made);
    throw EInvalidCast("An options page needs a form class");
  }
  return ComPtr<IOptionsPage>(new TOptionsPage(Form));
}

// -- TDocumentOptionsView -------------------------------------------------------------------------

TDocumentOptionsView::TDocumentOptionsView(TDocumentOptionsForm* AForm)
    : TExternalForm(AForm, false), FOptionsForm(AForm) {
  // Links the form back to its view. A second view made for the same form would take over this
  // link.
  if (AForm) AForm->OptionsView = this;
}

HRESULT TDocumentOptionsView::Initialize(const WideString& ADocumentPath) {
  // The host passes a wide string, while the form's methods take UTF-8.
  return SafeCall([&] { FOptionsForm->Initialize(WideToUtf8(ADocumentPath)); });
}
HRESULT TDocumentOptionsView::CanClose(Boolean* Result) {
  return SafeCall([&] { *Result = FOptionsForm->CanClose(); });
}
HRESULT TDocumentOptionsView::Save() {
  return SafeCall([&] { FOptionsForm->Save(); });
}
HRESULT TDocumentOptionsView::SetState_Default() {
  return SafeCall([&] { FOptionsForm->SetState_Default(); });
}
HRESULT TDocumentOptionsView::SupportsDefaults(Boolean* Result) {
  return SafeCall([&] { *Result = FOptionsForm->SupportsDefaults(); });
}
HRESULT TDocumentOptionsView::ForwardToFormFirst() {
  // First and second correspond to the form's operations 1 and 2; the base form does nothing in
  // either.
  return SafeCall([&] { FOptionsForm->DocumentOptionsOperation1(); });
}
HRESULT TDocumentOptionsView::ForwardToFormSecond() {
  return SafeCall([&] { FOptionsForm->DocumentOptionsOperation2(); });
}
HRESULT TDocumentOptionsView::SetControlState(const AnsiString& AId, const AnsiString& AValue) {
  return SafeCall([&] { FOptionsForm->SetControlState(AId, AValue); });
}
HRESULT TDocumentOptionsView::GetControlState(const AnsiString& AId, AnsiString* Result) {
  // The meaning of the ids is left to the derived form; the base form ignores them and returns an
  // empty string.
  return SafeCall([&] { *Result = FOptionsForm->GetControlState(AId); });
}

}  // namespace qw
