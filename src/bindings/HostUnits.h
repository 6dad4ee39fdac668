// The binding units of the host's programming interface: each pairs the registration table that
// the declaration compiler writes for a declaration file (bindings/DeclaredBinding.h) with a table
// of the routines, records and classes written around it (bindings/Binding.h).
#pragma once

namespace qw {

namespace bind {
struct TUnit;
struct TDeclaredUnit;
}  // namespace bind

/// The design-data workspace: its interfaces and constants, the global routines, the violation
/// record and the IStrings adapter.
const bind::TDeclaredUnit& RT_Workspace_Declared();
const bind::TUnit& RT_Workspace_imp();

void Initialize_RT_Workspace_imp();
/// Lets every host unit register again (after the engine's registries were made anew).
void Finalize_HostBindings();

}  // namespace qw
