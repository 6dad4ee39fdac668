// The flat buttons, the graphic button, the scrolling box and the tab panel for scripts.
#include "bindings/Binding.h"
#include "bindings/EventBinding.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/FlatButtons.h"

namespace qw {

namespace {

using namespace bind;

using B = TXPCustomButton;

// Each Method entry names the class whose objects it is called on, so the button steps, the
// panel's caption test and the scroll box's scrolling each need an object of their own class. The
// quoted text is the declaration scripts see and has to agree with the bound function in the order
// and kind of its parameters. A rectangle is declared as IDispatch because a script holds it in a
// wrapper object; RecordArg takes the native rectangle out of that before the painting call. The
// enumeration constants take their numbers from the native enumerators, so reordering an
// enumeration changes the script values along with it, while varByte fixes the variant type they
// are given.
const TEntry cEntries[] = {
    Routine<&SetFrameButtonColors>("SetFrameButtonColors", "procedure(Button: TXPCustomButton)"),

    Method<B, &B::DoMouseHover>("DoMouseHover", "procedure(State: TMouseState)"),
    // The painting steps work on the rectangle the script's wrapper holds.
    Method<B, +[](B* Self, const Variant& R) { Self->InternalPaint(RecordArg<WRect>(R)); }>(
        "InternalPaint", "procedure(const ARect: IDispatch)"),
    Method<B, +[](B* Self, const Variant& R) { Self->Prepaint(RecordArg<WRect>(R)); }>(
        "Prepaint", "procedure(const ARect: IDispatch)"),
    Method<TXPPanel, &TXPPanel::IsPointOnCaptionText>("IsPointOnCaptionText",
                                                      "function(X: Integer; Y: Integer): Boolean"),
    Method<TXPScrollBox, &TXPScrollBox::DoScroll>("DoScroll", "procedure"),
    Method<TXPScrollBox, &TXPScrollBox::Reset>("Reset", "procedure"),
    Method<TXPScrollBox, &TXPScrollBox::UpdateScrollButtons>("UpdateScrollButtons", "procedure"),

    Event<TXPMouseHoverEvent>("TXPMouseHoverEvent"),

    Class<TXPButton>(),
    Class<TXPButtonEx>(),
    Class<TXPCustomButton>(),
    Class<TXPCustomGraphicButton>(),
    Class<TXPGraphicButton>(),
    Class<TXPPanel>(),
    Class<TXPScrollBox>(),
    Class<TXPScrollDownButton>(),
    Class<TXPScrollUpButton>(),

    TypedConstant("xbsNone", xbsNone, varByte),
    TypedConstant("xbsHot", xbsHot, varByte),
    TypedConstant("xbsPressed", xbsPressed, varByte),
    TypedConstant("xbsMenuDropped", xbsMenuDropped, varByte),
    TypedConstant("msEntered", msEntered, varByte),
    TypedConstant("msLeaved", msLeaved, varByte),
    TypedConstant("cpTop", cpTop, varByte),
    TypedConstant("cpLeft", cpLeft, varByte),
    TypedConstant("cpRight", cpRight, varByte),
    TypedConstant("cpBottom", cpBottom, varByte),

    Property<B, &B::MenuDropped, &B::SetMenuDropped>("MenuDropped", "Boolean"),
    Property<B, &B::State, &B::SetState>("State", "TXPButtonState"),
    Property<TXPScrollBox, &TXPScrollBox::EnableScrollButtons, &TXPScrollBox::SetEnableScrollButtons>(
        "EnableScrollButtons", "Boolean"),
    Property<TXPScrollBox, &TXPScrollBox::Position, &TXPScrollBox::SetPosition>("Position", "Integer"),
};

}  // namespace

// This unit is registered directly after WinXPButtons_imp, so a name that both tables might come
// to share would meet that unit's entry first.
const bind::TUnit& XPButton_imp() {
  // Later calls return this same object and do not build the table's unit again.
  static const bind::TUnit Unit{"XPButton_imp", cEntries};
  return Unit;
}

}  // namespace qw
