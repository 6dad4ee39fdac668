#include "ui/RichEditConversion.h"

namespace qw {

QW_CLASS_IMPL(TConversion, "ComCtrls")

}  // namespace qw
