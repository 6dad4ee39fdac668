// Registration put off until the engine's registries are first used.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace qw {

/// The kinds of name a look-up asks the registries for.
enum TRegisteredNameKind {
  rnConstant,   // a constant
  rnVariable,   // a global variable
  rnClass,      // a class by its name
  rnInterface,  // an interface by its name
  rnGlobal,     // a global routine, property or field (a member of no class)
  rnRunner,     // a routine of a runner class
  rnRoutine,    // a routine of any kind, a class's method included
  rnProperty,   // a property of any class
  rnKindCount
};

/// Every name, by kind, that a put-off registration registers, each list in the order of
/// CompareNames (ASCII letters folded) and without repeats. A look-up of a name that is not
/// listed for its kind is answered without running the registration.
struct TRegisteredNameIndex {
  std::span<const std::string_view> Names[rnKindCount];
  bool Has(TRegisteredNameKind Kind, std::string_view Name) const;
};

/// Puts Start off until the registries are first used, read or written: it then runs once, on
/// the thread that uses them first, before that use, so that what it registers comes before
/// whatever was registered after this call. A process that never looks a name up never runs it.
/// With Names, a look-up of a name Start does not register is answered without it.
void RegisterOnFirstUse(void (*Start)(), const TRegisteredNameIndex* Names = nullptr);
/// Forgets Start if it has not run yet (its unit ends before anything used the registries).
void DropFirstUse(void (*Start)());

/// Every name of Kind the registries hold, once each, after what is pending ran.
std::vector<AnsiString> RegisteredNamesOf(TRegisteredNameKind Kind);

}  // namespace qw
