// The runtime routines' unit start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). They are declared here alone, for the table and the tests that start
// units themselves.
#pragma once

namespace qw {

/// Frees the module-wide parameter cache.
void Finalize_Rt_Param();
/// Starts the runtime's free routines: forgets the cached preference locations and binds the
/// host's cursor procedures. Finalize_Rt_Util frees the runtime's lists and caches.
void Initialize_Rt_Util();
void Finalize_Rt_Util();
/// Registers the zip library the zip wrapper loads; Finalize_XCeedApi takes it away.
void Initialize_XCeedApi();
void Finalize_XCeedApi();
/// Frees the shared image list and its cache of document kinds.
void Finalize_Images();
/// Forgets the forms key and the component pack's keys.
void Finalize_Rt_Util_Windows();

}  // namespace qw
