// The dialogs unit for scripts: the message and input routines with the message kinds, buttons and
// button sets they take. A message is a window: where there is no display to show it on (a script
// run from the command line without one), the routine fails with a script error that says so,
// instead of waiting for an answer no one can give.
#include "base/Format.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "platform/Display.h"
#include "script-engine/bridge/dcscript.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

using namespace bind;

/// A dialog needs a person to answer it: on the display (started when a program has none yet), or
/// the dialog service of a scripted or unattended run.
void NeedWindow(const char* Routine) {
  if (DialogServiceMode() != dsmInteractive || StartDisplay()) return;
  throw EScriptError(
      Format("%s shows a window, and there is no display to show it on (DISPLAY is not set or "
             "cannot be reached)",
             {AnsiString(Routine)}));
}

TMsgDlgButtons Buttons(const Variant& Set) { return TMsgDlgButtons::FromInteger(SetBits(Set) & 0x7FF); }

TMsgDlgType DlgType(Integer Value) {
  if (Value < 0 || Value > Integer(mtCustom)) throw EScriptError(Format("Invalid message kind %d", {Value}));
  return TMsgDlgType(Value);
}

const TEntry cEntries[] = {
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set) {
      NeedWindow("CreateMessageDialog");
      Variant Result;
      ScriptObjectToVariant(CreateMessageDialog(Msg, DlgType(Kind), Buttons(Set)), Result);
      return Result;
    }>("CreateMessageDialog", "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons): TForm"),
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx) {
      NeedWindow("MessageDlg");
      return MessageDlg(Msg, DlgType(Kind), Buttons(Set), HelpCtx);
    }>("MessageDlg",
       "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer): Integer"),
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx, Integer X, Integer Y) {
      NeedWindow("MessageDlgPos");
      return MessageDlgPos(Msg, DlgType(Kind), Buttons(Set), HelpCtx, X, Y);
    }>("MessageDlgPos",
       "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer; X: Integer; "
       "Y: Integer): Integer"),
    Routine<+[](const AnsiString& Msg) {
      NeedWindow("ShowMessage");
      ShowMessage(Msg);
    }>("ShowMessage", "procedure(const Msg: string)"),
    Routine<+[](const AnsiString& Msg, Integer X, Integer Y) {
      NeedWindow("ShowMessagePos");
      ShowMessagePos(Msg, X, Y);
    }>("ShowMessagePos", "procedure(const Msg: string; X: Integer; Y: Integer)"),
    Routine<+[](const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default) {
      NeedWindow("InputBox");
      return InputBox(Caption, Prompt, Default);
    }>("InputBox", "function(const ACaption: string; const APrompt: string; const ADefault: string): string"),
    Routine<+[](const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value) {
      NeedWindow("InputQuery");
      return InputQuery(Caption, Prompt, Value);
    }>("InputQuery", "function(const ACaption: string; const APrompt: string; var Value: string): Boolean"),

    // The message kinds and buttons: each member's ordinal, a Byte.
    TypedConstant("mtWarning", mtWarning, varByte),
    TypedConstant("mtError", mtError, varByte),
    TypedConstant("mtInformation", mtInformation, varByte),
    TypedConstant("mtConfirmation", mtConfirmation, varByte),
    TypedConstant("mtCustom", mtCustom, varByte),
    TypedConstant("mbYes", mbYes, varByte),
    TypedConstant("mbNo", mbNo, varByte),
    TypedConstant("mbOK", mbOK, varByte),
    TypedConstant("mbCancel", mbCancel, varByte),
    TypedConstant("mbAbort", mbAbort, varByte),
    TypedConstant("mbRetry", mbRetry, varByte),
    TypedConstant("mbIgnore", mbIgnore, varByte),
    TypedConstant("mbAll", mbAll, varByte),
    TypedConstant("mbNoToAll", mbNoToAll, varByte),
    TypedConstant("mbYesToAll", mbYesToAll, varByte),
    TypedConstant("mbHelp", mbHelp, varByte),
    // The button sets, as the values of their sets: one byte a Byte, two a Word.
    TypedConstant("mbYesNo", mbYesNo.ToInteger(), varByte),
    TypedConstant("mbYesNoCancel", mbYesNoCancel.ToInteger(), varByte),
    TypedConstant("mbYesAllNoAllCancel", mbYesAllNoAllCancel.ToInteger(), varWord),
    TypedConstant("mbOKCancel", mbOKCancel.ToInteger(), varByte),
    TypedConstant("mbAbortRetryIgnore", mbAbortRetryIgnore.ToInteger(), varByte),
    TypedConstant("mbAbortIgnore", mbAbortIgnore.ToInteger(), varByte),
};

}  // namespace

const bind::TUnit& Dialogs_2007() {
  static const bind::TUnit Unit{"Dialogs_2007", cEntries};
  return Unit;
}

}  // namespace qw
