// The library's shared types for scripts: the single-precision point, radixes and number types.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/Edits.h"

namespace qw {

namespace {

using namespace bind;

// A named array, because a string literal cannot be a template argument, while an array with
// static storage can; WPointF carries this name in its type.
inline constexpr char cPointFWrapper[] = "__TPointF__Wrapper";
using WPointF = TRecordWrapper<TPointF, cPointFWrapper>;

// The record type is entered first, then its fields, each tied to WPointF by a member pointer.
// Both fields are declared Single, so a script's Double loses precision when stored: 0.1 reads
// back as about 0.100000001.
const TEntry cEntries[] = {
    RecordType<WPointF>("TPointF"),
    RecordField<WPointF, &TPointF::X>("X", "Single"),
    RecordField<WPointF, &TPointF::Y>("Y", "Single"),

    TypedConstant("rdxBinary", rdxBinary, varByte),
    TypedConstant("rdxOctal", rdxOctal, varByte),
    TypedConstant("rdxDecimal", rdxDecimal, varByte),
    TypedConstant("rdxHexadecimal", rdxHexadecimal, varByte),
    TypedConstant("ntNone", ntNone, varByte),
    TypedConstant("ntUnsignedInt", ntUnsignedInt, varByte),
    TypedConstant("ntSignedInt", ntSignedInt, varByte),
    TypedConstant("ntFloat", ntFloat, varByte),
};

}  // namespace

const bind::TUnit& XPTypes_imp() {
  static const bind::TUnit Unit{"XPTypes_imp", cEntries};
  return Unit;
}

}  // namespace qw
