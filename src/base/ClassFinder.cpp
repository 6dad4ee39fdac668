/*
 * Passes lookups by name on to the class registry and keeps no state.
 */
#include "base/ClassFinder.h"

#include "base/ClassRegistry.h"

namespace qw {

QW_CLASS_IMPL(TClassFinder, "Classes")

TClassFinder::TClassFinder(TClass, bool) {}

TClass TClassFinder::GetClass(std::string_view AClassName) const { return qw::GetClass(AClassName); }

}  // namespace qw
