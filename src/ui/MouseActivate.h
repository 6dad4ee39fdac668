// What a click into a window whose form is not active does (WM_MOUSEACTIVATE): the answer a
// control's OnMouseActivate gives. maDefault leaves it to the window's parent (and then the
// window system); the others activate or not, and eat the click or pass it on, in the order of
// the window system's MA_ACTIVATE .. MA_NOACTIVATEANDEAT.
#pragma once

#include "ui/Controls.h"

namespace qw {

QW_ENUM(TMouseActivate, maDefault, maActivate, maActivateAndEat, maNoActivate, maNoActivateAndEat)
QW_EVENT(TMouseActivateEvent,
         void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y, Integer HitTest,
              TMouseActivate& MouseActivate),
         "procedure(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y, HitTest: Integer; "
         "var MouseActivate: TMouseActivate) of object");

/// Asks Event about a WM_MOUSEACTIVATE that Control's window got (X and Y in its client area):
/// true with the message's result set when it answered other than maDefault.
bool AnswerMouseActivate(TWinControl* Control, const TMouseActivateEvent& Event, TMessage& Message);

}  // namespace qw
