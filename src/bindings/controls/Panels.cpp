// The library's extended panels for scripts.
#include "bindings/Binding.h"
#include "bindings/controls/Units.h"
#include "controls/Panels.h"

namespace qw {

namespace {

using namespace bind;

using P = TXPCustomExtPanel;

// DoCreateRegion's handle is cast to Cardinal because a script holds window-system handles as
// plain numbers. BeginUpdate and EndUpdate are separate entries and nothing here pairs them, so a
// script that calls the first has to call the second itself. Canvas has no setter: a script can
// draw on it but not replace it. TypedConstant stores the enumerators as byte variants, while
// CBkgndPanelBorderSize, a plain number, goes through Constant without a stated type.
const TEntry cEntries[] = {
    Method<P, &P::GetDrawingMode>("GetDrawingMode", "function: TXPDrawingMode"),
    Method<P, &P::UseRegion>("UseRegion", "function: Boolean"),
    Method<P, +[](P* Self) { return Cardinal(Self->DoCreateRegion()); }>("DoCreateRegion", "function: HRGN"),
    Method<P, &P::BeginUpdate>("BeginUpdate", "procedure"),
    Method<P, &P::EndUpdate>("EndUpdate", "procedure"),

    Class<TXPCustomExtPanel>(),
    Class<TXPExtPanel>(),

    TypedConstant("epkBackground", epkBackground, varByte),
    TypedConstant("epkBitmap", epkBitmap, varByte),
    TypedConstant("epkGradient", epkGradient, varByte),
    TypedConstant("epkSimple", epkSimple, varByte),
    TypedConstant("epkMSMoney", epkMSMoney, varByte),
    TypedConstant("epkWavy", epkWavy, varByte),
    TypedConstant("epkGradientWithBitmap", epkGradientWithBitmap, varByte),
    TypedConstant("epkVerticalWavy", epkVerticalWavy, varByte),
    TypedConstant("gsLeftToRight", gsLeftToRight, varByte),
    TypedConstant("gsTopToBottom", gsTopToBottom, varByte),
    TypedConstant("gsTopShadow", gsTopShadow, varByte),
    TypedConstant("xdmFull", xdmFull, varByte),
    TypedConstant("xdmBackground", xdmBackground, varByte),
    Constant("CBkgndPanelBorderSize", 3),

    Property<P, &P::Canvas>("Canvas", "TCanvas"),
};

}  // namespace

// Nothing is registered by this call; it only hands out the table, and Initialize_XPControls_imp
// does the registering.
const bind::TUnit& XPPanels_imp() {
  static const bind::TUnit Unit{"XPPanels_imp", cEntries};
  return Unit;
}

}  // namespace qw
