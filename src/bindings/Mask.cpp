// The mask unit for scripts: the masked edit and its error.
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "ui/Mask.h"

namespace qw {

namespace {

using namespace bind;

// The three ms constants are written as plain numbers, so they must be kept in step by hand with
// the order of the C++ enumeration. The script's Text property goes through MaskedText and
// SetMaskedText, and EditText has its own pair. TMaskEdit has a class entry only; the methods and
// properties are registered on its base class.
const TEntry cEntries[] = {
    Method<TCustomMaskEdit, &TCustomMaskEdit::EditCanModify>("EditCanModify", "function: Boolean"),
    Method<TCustomMaskEdit, &TCustomMaskEdit::Reset>("Reset", "procedure"),
    Method<TCustomMaskEdit, &TCustomMaskEdit::Validate>("Validate",
                                                        "function(const Value: string; var Pos: Integer): Boolean"),
    Method<TCustomMaskEdit, &TCustomMaskEdit::ValidateError>("ValidateError", "procedure"),
    Method<TCustomMaskEdit, &TCustomMaskEdit::ValidateEdit>("ValidateEdit", "procedure"),
    Method<TCustomMaskEdit, &TCustomMaskEdit::GetTextLen>("GetTextLen", "function: Integer"),

    Class<EDBEditError>(),
    Class<TCustomMaskEdit>(),
    Class<TMaskEdit>(),

    TypedConstant("msMasked", 0, varByte),
    TypedConstant("msReEnter", 1, varByte),
    TypedConstant("msDBSetText", 2, varByte),

    Property<TCustomMaskEdit, &TCustomMaskEdit::IsMasked>("IsMasked", "Boolean"),
    Property<TCustomMaskEdit, &TCustomMaskEdit::EditText, &TCustomMaskEdit::SetEditText>("EditText", "string"),
    Property<TCustomMaskEdit, &TCustomMaskEdit::MaskedText, &TCustomMaskEdit::SetMaskedText>("Text", "TMaskedText"),
};

}  // namespace

// Other source files reach the table above only through this function.
const bind::TUnit& Mask_2007() {
  // Built at the first call and kept until the program ends.
  static const bind::TUnit Unit{"Mask_2007", cEntries};
  return Unit;
}

}  // namespace qw
