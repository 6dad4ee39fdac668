// A few window-system routines for scripts: messages to a control, and the installed typefaces.
//
// A script names windows by number and cannot reach memory, so it sends only the messages whose
// parameters are plain numbers (undo, line arithmetic, selection, the clipboard commands); any
// other message, whose parameters a control would take as addresses, is a script error.
#include <algorithm>

#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "ui/Forms.h"

namespace qw {

namespace {

using namespace bind;

constexpr UINT EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_SCROLLCARET = 0xB7, EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9,
               EM_GETLINECOUNT = 0xBA, EM_LINEINDEX = 0xBB, EM_LINELENGTH = 0xC1, EM_CANUNDO = 0xC6, EM_UNDO = 0xC7,
               EM_LINEFROMCHAR = 0xC9, EM_EMPTYUNDOBUFFER = 0xCD, EM_SETREADONLY = 0xCF, EM_EXLINEFROMCHAR = 0x436;
constexpr UINT cNumberMessages[] = {
    EM_SETSEL,         EM_SCROLLCARET, EM_GETMODIFY, EM_SETMODIFY,    EM_GETLINECOUNT,    EM_LINEINDEX,
    EM_LINELENGTH,     EM_CANUNDO,     EM_UNDO,      EM_LINEFROMCHAR, EM_EMPTYUNDOBUFFER, EM_SETREADONLY,
    EM_EXLINEFROMCHAR, WM_CUT,         WM_COPY,      WM_PASTE,        WM_CLEAR,           WM_UNDO};

Integer ScriptSendMessage(Cardinal Wnd, Cardinal Msg, Integer W, Integer L) {
  if (std::find(std::begin(cNumberMessages), std::end(cNumberMessages), Msg) == std::end(cNumberMessages))
    throw EScriptError("Message $%x may carry addresses and is not sent from scripts", {Integer(Msg)});
  return Integer(SendMessage(HWND(Wnd), Msg, WPARAM(W), LPARAM(L)));
}

const TEntry cEntries[] = {
    Routine<&ScriptSendMessage>("SendMessageA",
                                "function(hWnd: HWND; Msg: Cardinal; wparam: Integer; lParam: Integer): Integer"),
    Routine<&ScriptSendMessage>("SendMessageW",
                                "function(hWnd: HWND; Msg: Cardinal; wparam: Integer; lParam: Integer): Integer"),
    Routine<&ScriptSendMessage>("SendMessage",
                                "function(hWnd: HWND; Msg: Cardinal; wparam: Integer; lParam: Integer): Integer"),
    // The typefaces are added after what the list holds, once each.
    Routine<+[](TStrings* Strings) {
      if (Screen) Strings->AddStrings(Screen->Fonts());
    }>("GetFontNames", "procedure(AStrings: TStrings)"),

    Constant("EM_UNDO", EM_UNDO),
    Constant("EM_CANUNDO", EM_CANUNDO),
    Constant("EM_EXLINEFROMCHAR", EM_EXLINEFROMCHAR),
    Constant("EM_LINEINDEX", EM_LINEINDEX),
    Constant("HELP_CONTENTS", 3),
    Constant("HELP_PARTIALKEY", 0x105),
    Constant("HELP_HELPONHELP", 4),
};

}  // namespace

const bind::TUnit& win_imp() {
  static const bind::TUnit Unit{"win_imp", cEntries};
  return Unit;
}

}  // namespace qw
