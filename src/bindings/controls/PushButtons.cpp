// The library's push buttons, glyph buttons, check boxes and radio buttons for scripts.
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/AlphaImage.h"
#include "controls/PushButtons.h"

namespace qw {

namespace {

using namespace bind;

using B = TWinXPCustomButton;
using BC = TWinXPCustomButtonControl;
using CC = TXPCheckControl;

// The first four entries are free routines and need no object; the others are bound at three class
// levels, B, BC and CC. ReDrawCaption appears twice with different parameters: on B it takes a
// rectangle and a font colour, on CC two colours, so the object's class decides which form a
// script must use. The image routines and GetAlphaImage return their image without ScriptOwned,
// unlike CreateTabs in the page control's table, so the script is not made its owner.
// GetFrameCtrlStateFlags is cast to a signed Integer to match its declared result; the bits stay
// the same, but a value with bit 31 set would read as negative.
const TEntry cEntries[] = {
    Routine<&WinXPButtons::LoadThemeImages>("LoadThemeImages", "procedure"),
    Routine<&GetPushButtonAlphaImage>("GetPushButtonAlphaImage", "function: TAlphaImage"),
    Routine<&GetCheckBoxAlphaImage>("GetCheckBoxAlphaImage", "function: TAlphaImage"),
    Routine<&GetRadioButtonAlphaImage>("GetRadioButtonAlphaImage", "function: TAlphaImage"),

    Method<B, &B::GetShiftContentIfPressed>("GetShiftContentIfPressed", "function: Boolean"),
    Method<B, +[](B* Self, const Variant& R, TColor C) { Self->ReDrawCaption(RecordArg<WRect>(R), C); }>(
        "ReDrawCaption", "procedure(const ARect: IDispatch; AFontColor: TColor)"),
    Method<B, +[](B* Self, const Variant& R, TColor C) { Self->ReDrawInside(RecordArg<WRect>(R), C); }>(
        "ReDrawInside", "procedure(const ARect: IDispatch; AFontColor: TColor)"),
    Method<BC, &BC::CompulsoryClick>("CompulsoryClick", "procedure"),
    Method<BC, &BC::ButtonMouseDown>("ButtonMouseDown", "procedure(X: Integer; Y: Integer)"),
    Method<BC, &BC::ButtonMouseMove>("ButtonMouseMove", "procedure(X: Integer; Y: Integer)"),
    Method<BC, &BC::ButtonMouseUp>("ButtonMouseUp", "procedure(X: Integer; Y: Integer)"),
    Method<BC, &BC::GetControlState>("GetControlState",
                                     "function(Enabled: Boolean; Pressed: Boolean; Hot: Boolean): TThemedButton"),
    Method<CC, &CC::GetChecked>("GetChecked", "function: Boolean"),
    Method<CC, &CC::SetChecked>("SetChecked", "procedure(Value: Boolean)"),
    Method<CC, &CC::ReDrawCaption>("ReDrawCaption", "procedure(AColor: TColor; AFontColor: TColor)"),
    Method<CC, &CC::Toggle>("Toggle", "procedure"),
    Method<CC, &CC::GetPartId>("GetPartId", "function: Integer"),
    Method<CC, &CC::GetStateBase>("GetStateBase", "function: TThemedButton"),
    Method<CC, &CC::GetAlphaImage>("GetAlphaImage", "function: TAlphaImage"),
    Method<CC, +[](CC* Self) { return Integer(Self->GetFrameCtrlStateFlags()); }>("GetFrameCtrlStateFlags",
                                                                                  "function: Integer"),

    Class<TWinXPButton>(),
    Class<TWinXPCustomButton>(),
    Class<TWinXPCustomButtonControl>(),
    Class<TXPBitBtn>(),
    Class<TXPCheckBox>(),
    Class<TXPCheckControl>(),
    Class<TXPCustomBitBtn>(),
    Class<TXPRadioButton>(),

    TypedConstant("xpbsOffice", xpbsOffice, varByte),
    TypedConstant("xpbsWindows", xpbsWindows, varByte),
};

}  // namespace

// Has to be registered before the edits' unit, which also has a LoadThemeImages: the first entry
// of a name is the one scripts get.
const bind::TUnit& WinXPButtons_imp() {
  // Created once, on first use, which the language also guarantees when several threads make that
  // first call together.
  static const bind::TUnit Unit{"WinXPButtons_imp", cEntries};
  return Unit;
}

}  // namespace qw
