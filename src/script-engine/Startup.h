// The script engine's unit shut-down procedures, which the module's start-up table runs
// (src/Library.cpp). The units define them; they are declared here alone, so that the table needs
// none of the units' headers.
#pragma once

namespace qw {

/// Creates the script registries and registers the engine's own script routines.
void Initialize_dcscript();
/// Frees the registries; wrappers that scripts still hold live on without them.
void Finalize_dcscript();

/// Registers the engine-language runners by extension and language and the JavaScript engine.
void Initialize_dcAxScript();

/// Frees the event restorer, forgets every generated event handler and the handler makers of
/// the event types.
void Finalize_dcEvents();

/// Frees the receiver list, the registry and the base-class list.
void Finalize_dchook();

/// Registers the Pascal-syntax language with its built-in routines (after the registries).
void Initialize_dcDelphiRunner();
/// Registers the run verbs, makes the scripter the class of their scripters and the internal
/// run, and lets the form loader make script forms and data modules.
void Initialize_dcScripter();
/// Releases every live scripter: the first step of the engine's shut-down.
void Finalize_dcRunner();
/// Frees the memory blocks scripts still hold and the type names of outside routines.
void Finalize_dcBuiltins();

}  // namespace qw
