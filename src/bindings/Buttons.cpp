// The buttons unit for scripts: bitmap and speed buttons, their constants, and the drawing of a
// button's face.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"
#include "ui/Buttons.h"

namespace qw {

namespace {

using namespace bind;

/// DrawButtonFace on the script's rectangle; no rectangle draws nothing and answers nil.
Variant DrawFace(TCanvas* Canvas, const Variant& Client, Integer BevelWidth, TButtonStyle Style, bool IsRounded,
                 bool IsDown, bool IsFocused) {
  // Canvas comes first, but Routine instantiates TCall without an owner class, so it stays an
  // ordinary script argument and not an instance.
  const TRect* R = RecordArg<TRect>(Client);
  // Both pointers are tested before the rectangle is dereferenced; a nil canvas also ends here
  // with Null and no drawing.
  if (!R || !Canvas) return Null();
  // The returned rectangle is copied into a new wrapper, so a script that changes the result's
  // fields leaves Client as it was.
  return NewRecord<WRect>(DrawButtonFace(Canvas, *R, BevelWidth, Style, IsRounded, IsDown, IsFocused));
}

// Lines run by kind, not by position: the routine, then the classes sorted by name, then the
// constants. The heading is plain text, so its seven parameters must be kept in step with DrawFace
// by hand. Constants reach scripts as bare bytes: bsDown and bsNew are both 2, and only the
// parameter that receives them gives the meaning.
const TEntry cEntries[] = {
    Routine<&DrawFace>("DrawButtonFace",
                       "function(Canvas: TCanvas; const Client: IDispatch; BevelWidth: Integer; Style: TButtonStyle;"
                       " IsRounded: Boolean; IsDown: Boolean; IsFocused: Boolean): IDispatch"),

    Class<TBitBtn>(),
    Class<TBitBtnActionLink>(),
    Class<TSpeedButton>(),
    Class<TSpeedButtonActionLink>(),

    TypedConstant("blGlyphLeft", 0, varByte),
    TypedConstant("blGlyphRight", 1, varByte),
    TypedConstant("blGlyphTop", 2, varByte),
    TypedConstant("blGlyphBottom", 3, varByte),
    TypedConstant("bsUp", 0, varByte),
    TypedConstant("bsDisabled", 1, varByte),
    TypedConstant("bsDown", 2, varByte),
    TypedConstant("bsExclusive", 3, varByte),
    TypedConstant("bsAutoDetect", 0, varByte),
    TypedConstant("bsWin31", 1, varByte),
    TypedConstant("bsNew", 2, varByte),
    TypedConstant("bkCustom", 0, varByte),
    TypedConstant("bkOK", 1, varByte),
    TypedConstant("bkCancel", 2, varByte),
    TypedConstant("bkHelp", 3, varByte),
    TypedConstant("bkYes", 4, varByte),
    TypedConstant("bkNo", 5, varByte),
    TypedConstant("bkClose", 6, varByte),
    TypedConstant("bkAbort", 7, varByte),
    TypedConstant("bkRetry", 8, varByte),
    TypedConstant("bkIgnore", 9, varByte),
    TypedConstant("bkAll", 10, varByte),
};

}  // namespace

const bind::TUnit& Buttons_2007() {
  // Built on the first call and shared by later ones; Entries only views cEntries, which lives as
  // long as the program.
  static const bind::TUnit Unit{"Buttons_2007", cEntries};
  return Unit;
}

}  // namespace qw
