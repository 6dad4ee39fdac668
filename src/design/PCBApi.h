// The PCB editor's flat entry points, bound by name from the editor's module once the host has
// loaded it (this module never loads it). RT_PCBApi.qwidl declares them; the slots, their binding
// and the wrappers are generated into qw::RT_PCBApi. A wrapper whose entry point is not bound
// answers cPcbApiMissing without touching its arguments.
#pragma once

#include <utility>

#include "design/RT_PCBApi.idl.h"

namespace qw {

/// The file name under which the host loads its PCB editor module.
inline constexpr const char* cPcbEditorModuleName = "libPCB.so";

/// Binds the 278 entry points from the loaded editor module; all nil when it is not loaded.
void BindPcbApi();
/// Binds when the editor module has not been found yet.
void EnsurePcbApiBound();
/// Whether the editor module was found by the last binding.
bool PcbApiModuleFound();

/// Calls a wrapper of an entry point. Each operation that talks to the editor makes sure the
/// entry points are bound (EnsurePcbApiBound) before its first call.
///   PcbCall(RT_PCBApi::PcbApi_QueryTrack, Mode, Handle, ...)
template <class R, class... P, class... A>
R PcbCall(R (*Wrapper)(P...), A&&... Args) {
  return Wrapper(std::forward<A>(Args)...);
}

/// Whether an entry point's result code reports success.
inline bool PcbSucceeded(Integer Code) { return Code == 0; }

}  // namespace qw
