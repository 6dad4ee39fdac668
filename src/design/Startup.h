// The design-data units' start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). They are declared here alone, for the table and the tests that start
// units themselves.
#pragma once

namespace qw {

/// Reads the fractional digits from the PCB editor's options.
void Initialize_RT_PCBProcs();
/// Releases the shared service objects.
void Finalize_RT_PCBProcs();
/// Sets the component pack's keys below the current product key.
void Initialize_RT_VHDLSynthesis();
/// Binds the PCB editor's entry points when its module is loaded; Finalize forgets them.
void Initialize_RT_PCBApi();
void Finalize_RT_PCBApi();
/// Installs the module-creation and module-destruction hooks that make and free the recent and
/// favourite filter expressions; Finalize takes them back.
void Initialize_RT_FilterExpressions();
void Finalize_RT_FilterExpressions();
/// Frees the navigation pop-up.
void Finalize_RT_NavigationPanel();

}  // namespace qw
