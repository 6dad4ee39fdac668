#include "ui/Enumerators.h"

namespace qw {

QW_CLASS_IMPL(TActionListEnumerator, "ActnList")

}  // namespace qw
