// The host contract's unit start-up and shut-down procedures, which the module's start-up table
// runs (src/Library.cpp). They are declared here alone, for the table and the tests that start
// units themselves.
#pragma once

namespace qw {

/// Binds the host's procedures and creates the list of pending synchronisation objects.
void Initialize_ClientProcs();
/// Withdraws every pending synchronisation object from the host.
void Finalize_ClientProcs();
/// Binds the host's file-system procedures; Finalize_VFSAPI sets them back to nil.
void Initialize_VFSAPI();
void Finalize_VFSAPI();
/// Binds the host procedures (once) and fetches the client.
void Initialize_RT_ClientServerInterface();

}  // namespace qw
