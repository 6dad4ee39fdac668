// Registration put off until the engine's registries are first used.
#pragma once

namespace qw {

/// Puts Start off until the registries are first used, read or written: it then runs once, on
/// the thread that uses them first, before that use, so that what it registers comes before
/// whatever was registered after this call. A process that never looks a name up never runs it.
void RegisterOnFirstUse(void (*Start)());
/// Forgets Start if it has not run yet (its unit ends before anything used the registries).
void DropFirstUse(void (*Start)());

}  // namespace qw
