// The panel that hosts another module's external form, for scripts: its class, its methods and
// the form and window it holds.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "server/ExternalForm.h"

namespace qw {

namespace {

using namespace bind;
using RT_ClientServerInterface::IExternalForm;
using C = TExternalFormComponent;

const TEntry cEntries[] = {
    Routine<&ExternalForm::Register>("Register", "procedure"),
    Method<C, &C::Activate>("Activate", "procedure"),
    Method<C, +[](C* Self, const Variant& Form) { Self->SetExternalForm(ScriptInterface<IExternalForm>(Form).Get()); }>(
        "SetExternalForm", "procedure(const Value: IExternalForm)"),
    Method<C,
           +[](C* Self, const Variant& Form) { Self->SwitchExternalForm(ScriptInterface<IExternalForm>(Form).Get()); }>(
        "SwitchExternalForm", "procedure(const Value: IExternalForm)"),
    Class<TExternalFormComponent>(),
    Class<TServerExternalFormComponent>(),
    Constant("UM_SETTRANSPARENCY", 1025),
    // Written through SetExternalForm, so a descendant's override adopts the form.
    Property<C,
             +[](C* Self) {
               Variant V;
               declared::Out(V, Self->ExternalForm());
               return V;
             },
             +[](C* Self, const Variant& Form) { Self->SetExternalForm(ScriptInterface<IExternalForm>(Form).Get()); }>(
        "ExternalForm", "IExternalForm"),
    Property<C, +[](C* Self) { return Cardinal(Self->GetExternHandle()); }>("ExternHandle", "HWND"),
};

const TUnit cUnit{"ExternalForm_imp", cEntries};

}  // namespace

const bind::TUnit& ExternalForm_imp() { return cUnit; }

}  // namespace qw
