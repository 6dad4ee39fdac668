// The start-up procedures of the module layer's units, which the module's start-up table runs
// (src/Library.cpp). Declared here alone, so that the table needs none of the units' headers.
#pragma once

namespace qw {

/// Registers the code designers of every script language by file extension (after the engine's
/// registry exists; the registry's shut-down drops them).
void Initialize_CodeDesigners();

/// The form designer in the module: its registrations and its broadcasts on the engine's bus,
/// then the form documents' data-module wrapper class and menu editors.
void Initialize_FormDesigner();
void Finalize_FormDesigner();
void Initialize_FormDocuments();
void Finalize_FormDocuments();
/// The module's answers to "show the inspector" and "show the floating inspector".
void Initialize_InspectForm();
void Finalize_InspectForm();

/// Frees the module-wide deferred-call window; calls still waiting are not run.
void Finalize_DelayedCalls();

}  // namespace qw
