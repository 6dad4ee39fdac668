// The data-access binding units (bindings/Binding.h tables) and what they share.
#pragma once

#include <vector>

#include "base/Variant.h"

namespace qw {

class Exception;
class TObject;

namespace bind {
struct TUnit;
/// The empty text, as a default argument of a table line.
inline constexpr char cNoText[] = "";
/// The values of a script's array of const (one value when it is no array).
std::vector<Variant> ValuesOf(const Variant& Values);
/// The exception an update error made for a script keeps as its original one, which the error
/// frees: the script's own Cause is handed over to it (the script may no longer free it); one
/// that something else holds, such as another error's original exception, is copied (its
/// message); nil, or no exception, is none.
Exception* UpdateErrorCause(TObject* Cause);
}  // namespace bind

const bind::TUnit& ADODB_2007();
const bind::TUnit& DB_2007();
const bind::TUnit& DBActns_2007();
const bind::TUnit& DBCommon_2007();
const bind::TUnit& DBCtrls_2007();
const bind::TUnit& DBGrids_2007();
const bind::TUnit& dblookup_2007();
const bind::TUnit& DBClient_2007();
const bind::TUnit& Provider_2007();
const bind::TUnit& SConnect_2007();
const bind::TUnit& ObjBrkr_2007();
const bind::TUnit& MidasCon_2007();

}  // namespace qw
