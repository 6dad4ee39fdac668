// The class library's failures that only scripts raise: the processor's and the system's, which
// our code reports otherwise, and those of properties, packages and containers.
#pragma once

#include "base/Exceptions.h"

namespace qw {

QW_EXCEPTION(EStackOverflow, EExternal)
QW_EXCEPTION(EControlC, EExternal)
QW_EXCEPTION(EExternalException, EExternal)
QW_EXCEPTION(EWin32Error, EOSError)
QW_EXCEPTION(EPropReadOnly, Exception)
QW_EXCEPTION(EPropWriteOnly, Exception)
QW_EXCEPTION(EPackageError, Exception)
QW_EXCEPTION(EInvalidContainer, Exception)
QW_EXCEPTION(EInvalidInsert, Exception)

}  // namespace qw
