/*
 * Passes the form designer's code requests on to the unit's TCodeDesigner and carries the
 * designer's broadcasts over the engine's message bus. The link holds a bare pointer that it
 * neither tests nor frees, so the code designer has to be there whenever the designer calls
 * through it. Start-up sets the designer up before the bus hooks go in, and shutdown takes the two
 * down in reverse.
 */
#include "module/FormDesignerSupport.h"

#include <memory>

#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignerBus.h"
#include "script-engine/core/Hub.h"

namespace qw {

void TCodeDesignerLink::CreateMethod(const AnsiString& Name, const TMethodTypeInfo* EventType) {
  FDesigner->CreateMethod(Name, EventType);
}
void TCodeDesignerLink::ShowMethod(const AnsiString& Name) { FDesigner->ShowMethod(Name); }
void TCodeDesignerLink::RenameMethod(const AnsiString& OldName, const AnsiString& NewName) {
  FDesigner->RenameMethod(OldName, NewName);
}
void TCodeDesignerLink::DeleteMethod(const AnsiString& Name) { FDesigner->DeleteMethod(Name); }
bool TCodeDesignerLink::MethodExists(const AnsiString& Name) { return FDesigner->MethodExists(Name); }
void TCodeDesignerLink::GetMethods(const TMethodTypeInfo* EventType, TStrings* List) {
  FDesigner->GetMethods(EventType, List);
}
Integer TCodeDesignerLink::GetMethodState(const AnsiString& Name) { return FDesigner->GetMethodState(Name); }
void TCodeDesignerLink::ComponentInserted(TComponent* Component, const AnsiString& Name) {
  FDesigner->ComponentInserted(Component, Name);
}
void TCodeDesignerLink::ComponentDeleted(TComponent* Component) { FDesigner->ComponentDeleted(Component); }
void TCodeDesignerLink::ComponentRenamed(TComponent* Component, const AnsiString& NewName) {
  FDesigner->ComponentRenamed(Component, NewName);
}
bool TCodeDesignerLink::IsValidIdentifier(const AnsiString& Name) { return FDesigner->IsValidIdentifier(Name); }

namespace {

// Filled between start-up and shutdown; destroying the object takes the hooks out.
std::unique_ptr<TScopedHooks<TDesignerBusHooks>> gBus;

LRESULT BroadcastOnBus(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  BroadcastMessage(Sender, Msg, WParam, LParam);
  // The receivers' answers do not come back this way: the sender gets 0.
  return 0;
}

}  // namespace

void Initialize_FormDesigner() {
  Initialize_Designer();
  gBus = std::make_unique<TScopedHooks<TDesignerBusHooks>>(&TDesignerBusHooks::Broadcast, &BroadcastOnBus);
}

void Finalize_FormDesigner() {
  // The hooks go first, so that no broadcast is routed here while the designer shuts down.
  gBus.reset();
  Finalize_Designer();
}

}  // namespace qw
