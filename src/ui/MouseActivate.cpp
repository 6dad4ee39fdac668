#include "ui/MouseActivate.h"

#include "platform/Window.h"

namespace qw {

bool AnswerMouseActivate(TWinControl* Control, const TMouseActivateEvent& Event, TMessage& Message) {
  if (!Event) return false;
  // The mouse message that activates names the button; the point is where the mouse is now.
  TMouseButton Button = mbLeft;
  switch (Message.LParamHi()) {
    case WM_RBUTTONDOWN: Button = mbRight; break;
    case WM_MBUTTONDOWN: Button = mbMiddle; break;
    default: break;
  }
  TPoint P;
  GetCursorPos(&P);
  P = Control->ScreenToClient(P);
  TMouseActivate Answer = maDefault;
  Event(Control, Button, KeyDataToShiftState(GetKeyState(VK_MENU) < 0 ? 0x20000000 : 0), P.X, P.Y,
        Integer(SmallInt(Message.LParamLo())), Answer);
  if (Answer == maDefault) return false;
  Message.Result = LRESULT(Integer(Answer));
  return true;
}

}  // namespace qw
