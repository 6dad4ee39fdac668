// The library's scroll bars for scripts.
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/Scrolls.h"

namespace qw {

namespace {

using namespace bind;

using S = TCustomXPScrollBar;

// Scroll declares ScrollPos as var, so a position the control adjusts during the call comes back
// to the script. The drawing entries unwrap the script's rectangle and pass the state number on
// unchanged. SetParams takes position, minimum, maximum in that order; all three are Integers, so
// swapped arguments would raise no type error. The last three constants are read from the native
// names, so scripts follow when those values change.
const TEntry cEntries[] = {
    Method<S, &S::Change>("Change", "procedure"),
    Method<S, &S::Scroll>("Scroll", "procedure(ScrollCode: TScrollCode; var ScrollPos: Integer)"),
    Method<S, &S::IgnoreThemePainting>("IgnoreThemePainting", "function: Boolean"),
    Method<S, +[](S* Self, const Variant& R, Integer State) { Self->DrawShaft(RecordArg<WRect>(R), State); }>(
        "DrawShaft", "procedure(const ARect: IDispatch; AState: Integer)"),
    Method<S, +[](S* Self, const Variant& R, Integer State, Integer Offset, bool IsUp) {
      // State and Offset are both Integers, so their order here must match the declaration text
      // below, where AState comes before AOffset.
      Self->DrawArrowBtn(RecordArg<WRect>(R), State, Offset, IsUp);
    }>("DrawArrowBtn", "procedure(const ARect: IDispatch; AState: Integer; AOffset: Integer; AIsUp: Boolean)"),
    Method<S, +[](S* Self, const Variant& R, Integer State) { Self->DrawThumb(RecordArg<WRect>(R), State); }>(
        "DrawThumb", "procedure(const ARect: IDispatch; AState: Integer)"),
    Method<S, &S::SetParams>("SetParams", "procedure(APosition: Integer; AMin: Integer; AMax: Integer)"),

    Class<TCustomXPScrollBar>(),
    Class<TXPScrollBar>(),

    TypedConstant("pdUp", pdUp, varByte),
    TypedConstant("pdRight", pdRight, varByte),
    TypedConstant("pdDown", pdDown, varByte),
    TypedConstant("pdLeft", pdLeft, varByte),
    TypedConstant("pseNone", pseNone, varByte),
    TypedConstant("pseStartButton", pseStartButton, varByte),
    TypedConstant("pseBeforeThumb", pseBeforeThumb, varByte),
    TypedConstant("pseThumb", pseThumb, varByte),
    TypedConstant("pseAfterThumb", pseAfterThumb, varByte),
    TypedConstant("pseEndButton", pseEndButton, varByte),
    Constant("GripperSize", GripperSize),
    Constant("SBButtonStartInterval", SBButtonStartInterval),
    Constant("SBButtonRepeatInterval", SBButtonRepeatInterval),
};

}  // namespace

const bind::TUnit& XPScrolls_imp() {
  // The string is the unit's own name and matches the function's, as in the other units of this
  // library.
  static const bind::TUnit Unit{"XPScrolls_imp", cEntries};
  return Unit;
}

}  // namespace qw
