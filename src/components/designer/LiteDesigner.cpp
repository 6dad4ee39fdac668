/*
 * Wraps a TDCFormDesigner as a component and forwards settings and the code link to it. Setting
 * the designed component ends the current design first, then starts the new one on a suitable
 * surface: a data module gets a borderless wrapper form, a window control serves as its own.
 */
#include "components/designer/LiteDesigner.h"

#include "components/designer/DesignDocument.h"
#include "components/designer/DesignRegistry.h"

namespace qw {

QW_CLASS_IMPL(TDCDataModuleWrapper, "LiteDesigner")
QW_CLASS_IMPL(TDCLiteDesigner, "LiteDesigner")

TDCDataModuleWrapper::TDCDataModuleWrapper(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsNone);
  SetColor(clWindow);
}

// Returns a reference, so another class can be put in place. It must derive from
// TDCDataModuleWrapper, because SetDesignedComponent casts the created object without a check.
TClass& DataModuleWrapperClass() {
  static TClass Class = TDCDataModuleWrapper::StaticClass();
  return Class;
}

TDCLiteDesigner::TDCLiteDesigner(TComponent* AOwner)
    : TComponent(AOwner), FDesigner(std::make_unique<TDCFormDesigner>()) {}

TDCLiteDesigner::~TDCLiteDesigner() {
  // The design ends before the wrapper is freed, since the wrapper may be its surface. The wrapper
  // has no owner, so it is freed here.
  FDesigner->Design(nullptr, nullptr);
  Free(FWrapper);
}

void TDCLiteDesigner::SetDesignedComponent(TComponent* Value) {
  if (Value == FDesigner->Root()) return;
  FDesigner->Design(nullptr, nullptr);
  if (auto* Module = dynamic_cast<TDataModule*>(Value)) {
    if (!FWrapper) FWrapper = static_cast<TDCDataModuleWrapper*>(CreateComponent(DataModuleWrapperClass(), nullptr));
    FWrapper->SetDataModule(Module);
    FDesigner->Design(Value, FWrapper);
  } else {
    // The field is cleared before the form is freed, so it never points to a dead wrapper.
    Free(std::exchange(FWrapper, nullptr));
    FDesigner->Design(Value, dynamic_cast<TWinControl*>(Value));
  }
  FDesigner->SetCodeLink(FCodeDesigner);
}

void TDCLiteDesigner::SetCodeDesigner(TDesignCodeLink* Value) {
  FCodeDesigner = Value;
  FDesigner->SetCodeLink(Value);
}

void TDCLiteDesigner::SetGridStepX(Integer Value) {
  FDesigner->GridX = Value;
  FDesigner->SettingsChanged();
}

void TDCLiteDesigner::SetGridStepY(Integer Value) {
  FDesigner->GridY = Value;
  FDesigner->SettingsChanged();
}

void TDCLiteDesigner::SetShowGrid(bool Value) {
  FDesigner->ShowGrid = Value;
  FDesigner->SettingsChanged();
}

void TDCLiteDesigner::SetShowCaptions(bool Value) {
  FDesigner->ShowCaptions = Value;
  FDesigner->SettingsChanged();
}

void TDCLiteDesigner::SetActive(bool Value) {
  if (Value) FDesigner->Activate();
  else FDesigner->Deactivate();
}

void TDCLiteDesigner::GetComponentNamesByClass(const AnsiString& ClassName,
                                               const std::function<void(const AnsiString&)>& Proc) {
  TClass Class = FindDesignClass(ClassName);
  if (!Class) return;
  FDesigner->GetComponentNames(Class, Proc);
}

}  // namespace qw
