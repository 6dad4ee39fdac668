#include "bindings/HostUnits.h"

#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"

namespace qw {

namespace {

bool RegisteredWorkspace = false;

/// Interfaces with their methods and properties first, then the unit's own table, then the
/// declared constants.
void RegisterHostUnit(bool& Done, const bind::TDeclaredUnit& Declared, const bind::TUnit& Unit) {
  if (Done) return;
  bind::RegisterDeclaredInterfaces(Declared);
  bind::RegisterUnit(Unit);
  bind::RegisterDeclaredConstants(Declared);
  Done = true;
}

}  // namespace

void Initialize_RT_Workspace_imp() { RegisterHostUnit(RegisteredWorkspace, RT_Workspace_Declared(), RT_Workspace_imp()); }

void Finalize_HostBindings() { RegisteredWorkspace = false; }

}  // namespace qw
