/*
 * Gives each exception class declared in the header its one QW_CLASS_IMPL line, all of them under
 * the name "SysUtils".
 */
#include "base/SystemExceptions.h"

namespace qw {

QW_CLASS_IMPL(EStackOverflow, "SysUtils")
QW_CLASS_IMPL(EControlC, "SysUtils")
QW_CLASS_IMPL(EExternalException, "SysUtils")
QW_CLASS_IMPL(EWin32Error, "SysUtils")
QW_CLASS_IMPL(EPropReadOnly, "SysUtils")
QW_CLASS_IMPL(EPropWriteOnly, "SysUtils")
QW_CLASS_IMPL(EPackageError, "SysUtils")
QW_CLASS_IMPL(EInvalidContainer, "SysUtils")
QW_CLASS_IMPL(EInvalidInsert, "SysUtils")

}  // namespace qw
