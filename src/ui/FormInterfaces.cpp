// The designer hooks and OLE forms of forms, kept beside the forms.
#include "ui/FormInterfaces.h"

#include "ui/AttachedInterfaces.h"

namespace qw {

namespace {

// Never destroyed: forms of static objects may go after them when the process exits.
TAttachedInterfaces& Designers() {
  static auto* T = new TAttachedInterfaces;
  return *T;
}
TAttachedInterfaces& OleForms() {
  static auto* T = new TAttachedInterfaces;
  return *T;
}

}  // namespace

ComPtr<IDesignerHook> FormDesigner(const TCustomForm* Form) { return AttachedAs<IDesignerHook>(Designers(), Form); }
void SetFormDesigner(const TCustomForm* Form, IDesignerHook* Value) { Designers().Set(Form, Value); }
ComPtr<IOleForm> FormOleObject(const TCustomForm* Form) { return AttachedAs<IOleForm>(OleForms(), Form); }
void SetFormOleObject(const TCustomForm* Form, IOleForm* Value) { OleForms().Set(Form, Value); }

void FormResized(const TCustomForm* Form) {
  if (ComPtr<IOleForm> Ole = FormOleObject(Form)) Ole->OnResize();
}

void FormDestroying(const TCustomForm* Form) {
  if (ComPtr<IOleForm> Ole = FormOleObject(Form)) Ole->OnDestroy();
  OleForms().Drop(Form);
  Designers().Drop(Form);
}

}  // namespace qw
