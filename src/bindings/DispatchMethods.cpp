/*
 * Unwraps a script's TGUID record into the GUID it holds.
 */
#include "bindings/DispatchMethods.h"

#include "bindings/SystemRecords.h"

namespace qw::bind {

const GUID& GuidArg(const Variant& IID) { return RecordArg<WGuid>(IID); }

}  // namespace qw::bind
