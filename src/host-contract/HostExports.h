// The procedures that the host program exports for the module: 135 named ClientAPI_... and 79
// named VFSAPI_..., declared in ClientProcs.qwidl and VFSAPI.qwidl. The module looks each up by
// name when it is loaded (ClientProcs, VFSAPI) and copes with any of them missing. The host
// program, and test programs that play the host, define them as extern "C" functions with
// QW_HOST_EXPORT; the prototypes that the declaration compiler generates (ClientProcs::host,
// VFSAPI::host) make the compiler check their signatures.
//
// Texts cross as zero-terminated 8-bit strings. A text result comes back through a buffer that
// the module passes together with its size in bytes: the host writes at most Size - 1 bytes and
// a terminating zero, cutting a longer answer (AnswerInBuffer does so). WideString values cross
// as the shared std::u16string type, by reference; other var and out values by address.
#pragma once

#include "host-contract/ClientProcs.idl.h"
#include "host-contract/VFSAPI.idl.h"

/// Defines a host procedure in a host or test program: exported by name, with the signature
/// the module expects.
#define QW_HOST_EXPORT extern "C" __attribute__((visibility("default")))
