/*
 * Supplies the class definitions of four list enumerators whose methods are inline.
 */
#include "ui/Enumerators.h"

namespace qw {

QW_CLASS_IMPL(TActionListEnumerator, "ActnList")
QW_CLASS_IMPL(TListItemsEnumerator, "ComCtrls")
QW_CLASS_IMPL(TTreeNodesEnumerator, "ComCtrls")
QW_CLASS_IMPL(TToolBarEnumerator, "ComCtrls")

}  // namespace qw
