// The keyboard interface of dialogs made of plain windows: focus moves with Tab and the arrow keys,
// Enter and Escape press OK and Cancel.
#include <vector>

#include "platform/Messages.h"
#include "platform/Window.h"

namespace qw {

namespace {

/// The dialog's children in the order they were made: a new window goes in front of its
/// siblings, so that is from the back to the front.
std::vector<HWND> ChildrenOf(HWND Dlg) {
  std::vector<HWND> List;
  if (HWND Front = GetWindow(Dlg, GW_CHILD))
    for (HWND W = GetWindow(Front, GW_HWNDLAST); W; W = GetWindow(W, GW_HWNDPREV)) List.push_back(W);
  return List;
}

bool CanTakeFocus(HWND W) { return IsWindowVisible(W) && IsWindowEnabled(W); }

bool HasStyle(HWND W, DWORD Style) { return (DWORD(GetWindowLong(W, GWL_STYLE)) & Style) != 0; }

/// The child of Dlg that holds Wnd (Wnd itself when it is one).
HWND ChildHolding(HWND Dlg, HWND Wnd) {
  while (Wnd && GetParent(Wnd) != Dlg) Wnd = GetParent(Wnd);
  return Wnd;
}

/// The next (or previous) child after From among List[First, Last) that can take the focus and
/// passes Wanted, going round; 0 when none does.
template <class TWanted>
HWND NextAround(const std::vector<HWND>& List, size_t First, size_t Last, HWND From, bool Backward, TWanted Wanted) {
  const size_t Count = Last - First;
  size_t At = First;
  while (At < Last && List[At] != From) ++At;
  if (At == Last) At = Backward ? First : Last - 1;  // from outside: start at the near end
  for (size_t Step = 1; Step <= Count; ++Step) {
    const size_t I = First + (Backward ? At - First + Count - Step : At - First + Step) % Count;
    if (List[I] != From && CanTakeFocus(List[I]) && Wanted(List[I])) return List[I];
  }
  return 0;
}

HWND NextTabStop(HWND Dlg, HWND From, bool Backward) {
  const std::vector<HWND> List = ChildrenOf(Dlg);
  return NextAround(List, 0, List.size(), From, Backward, [](HWND W) { return HasStyle(W, WS_TABSTOP); });
}

HWND NextInGroup(HWND Dlg, HWND From, bool Backward) {
  const std::vector<HWND> List = ChildrenOf(Dlg);
  size_t At = 0;
  while (At < List.size() && List[At] != From) ++At;
  if (At == List.size()) return 0;
  size_t First = At, Last = At + 1;
  while (First > 0 && !HasStyle(List[First], WS_GROUP)) --First;
  while (Last < List.size() && !HasStyle(List[Last], WS_GROUP)) ++Last;
  return NextAround(List, First, Last, From, Backward, [](HWND) { return true; });
}

void PressButton(HWND Dlg, int Id) {
  HWND Button = GetDlgItem(Dlg, Id);
  if (Button && !IsWindowEnabled(Button)) return;
  SendMessage(Dlg, WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), LPARAM(Button));
}

/// Handles a navigation key; false when the key is none or the focused control claims it.
bool DialogKey(HWND Dlg, MSG& Msg) {
  const WPARAM Key = Msg.wParam;
  const LRESULT Code = SendMessage(Msg.hwnd, WM_GETDLGCODE, Key, LPARAM(&Msg));
  if (Code & DLGC_WANTMESSAGE) return false;
  const HWND Focused = ChildHolding(Dlg, Msg.hwnd);
  switch (Key) {
    case VK_TAB: {
      if (Code & DLGC_WANTTAB) return false;
      if (HWND Next = NextTabStop(Dlg, Focused, GetKeyState(VK_SHIFT) < 0)) SetFocus(Next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (Code & DLGC_WANTARROWS) return false;
      if (HWND Next = NextInGroup(Dlg, Focused, Key == VK_LEFT || Key == VK_UP)) SetFocus(Next);
      return true;
    }
    case VK_RETURN:
      PressButton(Dlg, Code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON) ? GetDlgCtrlID(Msg.hwnd) : IDOK);
      return true;
    case VK_ESCAPE: PressButton(Dlg, IDCANCEL); return true;
    default: return false;
  }
}

}  // namespace

BOOL IsDialogMessage(HWND Dlg, MSG* Msg) {
  if (!Msg || !Dlg || (Msg->hwnd != Dlg && !IsChild(Dlg, Msg->hwnd))) return 0;
  if (Msg->message == WM_KEYDOWN && DialogKey(Dlg, *Msg)) return 1;
  TranslateMessage(Msg);
  DispatchMessage(Msg);
  return 1;
}

}  // namespace qw
