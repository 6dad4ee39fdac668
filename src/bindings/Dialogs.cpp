// The dialogs unit for scripts: the message and input routines with the message kinds, buttons and
// button sets they take, the common dialogs and their options. A message is a window: where there
// is no display to show it on (a script run from the command line without one), the routine fails
// with a script error that says so, instead of waiting for an answer no one can give.
#include "base/Format.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/DialogWindow.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "platform/Display.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Dialogs.h"
#include "ui/FileTypeDialogs.h"
#include "ui/TaskDialogs.h"

namespace qw {

namespace {
// It always throws and is marked [[noreturn]], so a caller may end with it and needs no code after
// it. What is the subject of the sentence: a routine's name when NeedDialogWindow calls, or a
// whole phrase describing a dialog when RefuseUnseenDialog calls. Both kinds of refusal therefore
// reach the script as the same EScriptError with the same wording.
[[noreturn]] void NoDisplay(const AnsiString& What) {
  // What goes in as an argument for %s and is not joined to the format string, so a percent sign
  // inside a dialog's caption or text is not read as a format code. With "MessageDlg" the message
  // starts "MessageDlg shows a window, and there is no display to show it on".
  throw EScriptError(Format(
      "%s shows a window, and there is no display to show it on (DISPLAY is not set or cannot be reached)", {What}));
}
}  // namespace

// Routine is used only for the error text. Callers pass the name the script called, so the
// script's author can find the call. It must run before any work that creates or shows a window,
// because throwing is the way it stops the caller.
void NeedDialogWindow(const char* Routine) {
  // The order of the two tests matters. When the dialog service is in any mode other than
  // dsmInteractive, the first test is already true and StartDisplay is not called, so a scripted
  // or unattended run does not try to start a display. Only in interactive mode does the outcome
  // depend on StartDisplay, which must return true for the caller to go on.
  if (DialogServiceMode() != dsmInteractive || StartDisplay()) return;
  // Reached only in interactive mode after StartDisplay has returned false. The plain C string
  // becomes the AnsiString that NoDisplay takes.
  NoDisplay(Routine);
}

// It makes no check of its own and refuses each time it is called, so the decision that nobody can
// see the dialog must already have been taken by the caller. It does not return, which means the
// code that asked for the dialog never receives an answer, not even a default one.
void RefuseUnseenDialog(const TDialogRequest& Request) {
  // The caption and text stand in for a routine name, since native code opened the dialog and
  // there is no script routine to name. A request with caption Save and text Replace it? gives:
  // The dialog "Save" (Replace it?) shows a window, and so on.
  NoDisplay("The dialog \"" + Request.Caption + "\" (" + Request.Text + ")");
}

namespace {

using namespace bind;

// A short local name for NeedDialogWindow, used by the message and input routines in the table
// below. ExecuteShown and the DoExecute row call NeedDialogWindow directly, and the effect is the
// same, so a change to the check belongs in NeedDialogWindow and not here.
void NeedWindow(const char* Routine) { NeedDialogWindow(Routine); }

// Kept for scripts that set them: the file dialogs here always start in the folder they are given.
bool gForceCurrentDirectory = false;
// It starts as true, so a script that reads UseLatestCommonDialogs before setting it gets True.
// Like the flag above, it is one variable for the whole process: a value set by one script stays
// until something sets it again.
bool gUseLatestCommonDialogs = true;

// The name has to be an array with a name of its own, because C++ does not accept a string literal
// as a template argument. TRecordWrapper takes it as its second argument, which ties the name to
// the wrapper type at compile time.
inline constexpr char cPageSetupDlgName[] = "__TPageSetupDlg__Wrapper";
using WPageSetupDlg = TRecordWrapper<TPageSetupDlg, cPageSetupDlgName>;

// The open dialog's steps, protected in the library.
struct TOpenDialogAccess : TOpenDialog {
  // Naming the method through TOpenDialogAccess is what makes this compile: a derived class may
  // form a pointer to a protected member only through its own name, and &TOpenDialog::DoCanClose
  // would be rejected. The resulting pointer still belongs to the base class that declares the
  // method, so it can be applied to a plain TOpenDialog. D need not be a TOpenDialogAccess, no
  // cast is involved, and no object of this struct is ever created here. A virtual method called
  // this way still reaches its override.
  static bool CanClose(TOpenDialog* D) { return (D->*&TOpenDialogAccess::DoCanClose)(); }
  // This and the two steps after it return nothing, so their rows in the table are declared as
  // procedures, while CanClose hands its bool back to the script.
  static void SelectionChange(TOpenDialog* D) { (D->*&TOpenDialogAccess::DoSelectionChange)(); }
  static void FolderChange(TOpenDialog* D) { (D->*&TOpenDialogAccess::DoFolderChange)(); }
  static void TypeChange(TOpenDialog* D) { (D->*&TOpenDialogAccess::DoTypeChange)(); }
  // A script cannot receive the native rectangle as it is, so it is wrapped as a WRect record in a
  // Variant. The table declares the result as TRect, and the two must stay in step.
  static Variant StaticRect(TOpenDialog* D) { return NewRecord<WRect>((D->*&TOpenDialogAccess::GetStaticRect)()); }
};

/// A script hands over no native code: a dialog function other than nil is refused.
bool TaskModal(TCommonDialog* D, const Variant& DialogFunc, Variant&) {
  // The tests below look at F, the value DerefVariant yields, and not at the argument as it was
  // passed. A function value handed over through a script variable is thus judged by what
  // DerefVariant finds there.
  const Variant& F = DerefVariant(DialogFunc);
  // Three forms count as nil: an empty Variant, a Null one, and a number equal to 0. The empty and
  // Null tests come first so that AsInteger is asked only of a Variant that holds something. A
  // value of 0 passes, while 4096 raises the error before the dialog is touched.
  if (!VarIsEmpty(F) && !VarIsNull(F) && F.AsInteger() != 0)
    throw EScriptError("TaskModalDialog runs a native dialog function, and a script's value is never run as one");
  // Both native arguments are null whatever the script gave. The script's DialogData is an unnamed
  // parameter above, so it is neither read nor written and the variable keeps its value. The
  // comparison with 0 turns the integer result into the Boolean the script sees, so any nonzero
  // result becomes True.
  return D->TaskModalDialog(nullptr, nullptr) != 0;
}

/// The task dialog's notifications from a script. A link's text would come as an address, which a
/// script's number never stands for: the link notification takes no text from a script.
HRESULT TaskCallback(TCustomTaskDialog* D, HWND Wnd, Cardinal Msg, Integer WParam, Integer LParam, Integer RefData) {
  // The check stands before the call so that a script's number never reaches CallbackProc as a
  // text pointer. A link notification with LParam 0 still goes through, as it carries no address.
  // For the other messages LParam is passed on whatever its value.
  if (Msg == TDN_HYPERLINK_CLICKED && LParam != 0)
    throw EScriptError("CallbackProc: the link's text is an address, which a script cannot give");
  // The step through Cardinal keeps a negative number from being sign-extended where WPARAM is 64
  // bits wide. A script's -1 arrives as 0xFFFFFFFF, and without that step it would arrive as
  // 0xFFFFFFFFFFFFFFFF. LParam is a signed type on both sides, so -1 stays -1 and needs no such
  // step.
  return D->CallbackProc(Wnd, Msg, WPARAM(Cardinal(WParam)), LParam, RefData);
}

/// A file dialog's question about a file, with the response the script's variable holds.
template <HRESULT (TCustomFileDialog::*Ask)(IShellItem*, Cardinal&)>
HRESULT FileResponse(TCustomFileDialog* D, const Variant& File, Cardinal& Response) {
  // Ask is a template argument, so one body serves both Overwrite and ShareViolation, whose
  // signatures are alike. Response is passed by reference all the way, which lets the dialog's
  // answer land in the script's var parameter. A temporary returned by InterfaceArg lives until
  // the whole expression ends, so the pointer from Get stays valid during the call. Splitting the
  // line and keeping only the raw pointer would lose that.
  return (D->*Ask)(InterfaceArg<IShellItem>(File).Get(), Response);
}

/// A dialog's Execute where a window may be shown.
template <class D>
bool ExecuteShown(D* Dialog) {
  // If no dialog can be answered this throws, and the dialog's Execute below is not reached. The
  // script gets an error and not a False that looks like the user pressing Cancel. The common,
  // file and task dialogs share this template, so the error says "Execute" for each of them and
  // does not tell which class was used.
  NeedDialogWindow("Execute");
  return Dialog->Execute();
}

// SetBits gives the script's set as a number, one bit for each member's ordinal. The mask 0x7FF
// keeps bits 0 to 10, which makes room for the eleven mb buttons the table lists, and drops the
// rest without an error. For example 0x1003 becomes 0x003. A button added to the library's
// enumeration needs a wider mask, or it would vanish here.
TMsgDlgButtons Buttons(const Variant& Set) { return TMsgDlgButtons::FromInteger(SetBits(Set) & 0x7FF); }

// Turns a script's number into a message kind, and is strict where Buttons is lenient: an unknown
// kind raises an error, while unknown button bits are dropped.
TMsgDlgType DlgType(Integer Value) {
  // mtCustom serves as the upper bound, so it has to remain the last member of the enumeration. A
  // kind added after it would be refused here. A script's -1 raises "Invalid message kind -1".
  if (Value < 0 || Value > Integer(mtCustom)) throw EScriptError(Format("Invalid message kind %d", {Value}));
  // The range test above comes first because the cast itself checks nothing. Past this point the
  // value lies between 0 and mtCustom.
  return TMsgDlgType(Value);
}

/// A message with a title: the title is the message form's caption.
Integer TaskMessage(const AnsiString& Title, const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx,
                    Integer X, Integer Y) {
  // The unique_ptr owns the form, so it is destroyed however the function ends, also when
  // ShowModal throws. DlgType and Buttons are evaluated before CreateMessageDialog runs, which
  // means a bad kind raises its error while there is no form yet to clean up.
  std::unique_ptr<TForm> Form(CreateMessageDialog(Msg, DlgType(Kind), Buttons(Set)));
  // An empty title leaves the caption that CreateMessageDialog chose. A script therefore cannot
  // ask for a blank caption by passing an empty string.
  if (!Title.empty()) Form->SetCaption(Title);
  (void)HelpCtx;  // no help viewer to show the topic
  // A negative X means "leave it where it is", and 0 is a real coordinate. TaskMessageDlg passes
  // -1 for both values to use this. The position is set before ShowModal because that call does
  // not return until the form is closed.
  if (X >= 0) Form->SetLeft(X);
  // Each axis is decided separately: X = 100 with Y = -1 sets Left to 100 and leaves Top alone.
  if (Y >= 0) Form->SetTop(Y);
  // The result tells the script how the form was closed. It is taken before the unique_ptr
  // destroys the form on the way out.
  return Form->ShowModal();
}

// Each row ties a script name to C++ code, mostly with the script declaration written out beside
// it. That text is separate from the C++ signature, so a change to parameters or result has to be
// made in both. The plus sign turns a lambda without captures into a plain function pointer. Names
// such as Execute, Create and Items occur for several classes and are told apart by the class
// argument. Option constants are ordinals, not masks: ofShowHelp is 4, the position of the member,
// and would be bit value 16 in a set.
const TEntry cEntries[] = {
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set) {
      // This routine only builds the form and does not show it, yet the check is made here. The
      // script shows the form later through the form's own methods, which this table does not
      // cover.
      NeedWindow("CreateMessageDialog");
      // ScriptObjectToVariant fills a Variant passed to it, so Result has to exist first and is
      // then returned as the routine's value.
      Variant Result;
      // The form must outlive this call, since the script goes on to use it. That is why it is not
      // held in a unique_ptr, as it is in TaskMessage, where the form is finished with once it
      // closes.
      ScriptObjectToVariant(CreateMessageDialog(Msg, DlgType(Kind), Buttons(Set)), Result);
      return Result;
    }>("CreateMessageDialog", "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons): TForm"),
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx) {
      // The check comes before the arguments are converted. In a run without a display, a call
      // with an invalid kind therefore reports the missing display and not the kind. The other
      // message rows keep the same order.
      NeedWindow("MessageDlg");
      // HelpCtx is handed on to the library here, whereas the TaskMessage routines drop it. The
      // kind and the button set pass through DlgType and Buttons, so no unchecked number from the
      // script becomes an enumeration value.
      return MessageDlg(Msg, DlgType(Kind), Buttons(Set), HelpCtx);
    }>("MessageDlg",
       "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer): Integer"),
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx, Integer X, Integer Y) {
      // The name is written by hand in each row and has to match the script name given at the end
      // of that row, otherwise the error would point the script's author to a different routine.
      NeedWindow("MessageDlgPos");
      // X and Y go to the library unchanged, negative values included. The rule that a negative
      // value leaves the position alone belongs to TaskMessage and is not applied by this row.
      return MessageDlgPos(Msg, DlgType(Kind), Buttons(Set), HelpCtx, X, Y);
    }>("MessageDlgPos",
       "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer; X: Integer; "
       "Y: Integer): Integer"),
    Routine<+[](const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx, Integer X, Integer Y,
                const AnsiString&) {
      // Apart from the name given here, this row does the same as MessageDlgPos. It has a body of
      // its own so that the error names the routine the script really called.
      NeedWindow("MessageDlgPosHelp");
      // The help file name is the unnamed last parameter. It is accepted so that the script's call
      // matches the declaration, and then ignored, while HelpCtx is still passed on.
      return MessageDlgPos(Msg, DlgType(Kind), Buttons(Set), HelpCtx, X, Y);
    }>("MessageDlgPosHelp",
       "function(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Integer; X: Integer; "
       "Y: Integer; const HelpFileName: string): Integer"),
    Routine<+[](const AnsiString& Title, const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx) {
      // TaskMessage makes no display check itself, so each of the three rows that call it has to
      // do so first. A new caller of TaskMessage needs the same line.
      NeedWindow("TaskMessageDlg");
      // The two -1 values fail the X >= 0 and Y >= 0 tests in TaskMessage, so the form keeps the
      // position it was created with.
      return TaskMessage(Title, Msg, Kind, Set, HelpCtx, -1, -1);
    }>("TaskMessageDlg",
       "function(const Title: string; const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
       "HelpCtx: Integer): Integer"),
    Routine<+[](const AnsiString& Title, const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx,
                Integer X, Integer Y) {
      // As in the other rows, this must precede TaskMessage, which creates a form as its first
      // step.
      NeedWindow("TaskMessageDlgPos");
      // A script that passes -1 for one axis gets the TaskMessageDlg behaviour on that axis. Any
      // negative number acts the same way, so -200 does not move the form to the left of the
      // origin.
      return TaskMessage(Title, Msg, Kind, Set, HelpCtx, X, Y);
    }>("TaskMessageDlgPos",
       "function(const Title: string; const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
       "HelpCtx: Integer; X: Integer; Y: Integer): Integer"),
    Routine<+[](const AnsiString& Title, const AnsiString& Msg, Integer Kind, const Variant& Set, Integer HelpCtx,
                Integer X, Integer Y, const AnsiString&) {
      // The check names the longer routine, although the work done afterwards is that of
      // TaskMessageDlgPos.
      NeedWindow("TaskMessageDlgPosHelp");
      // Neither help value has an effect here: the file name is the unnamed parameter, and
      // TaskMessage discards HelpCtx. Both stay in the signature because the script declaration
      // has them.
      return TaskMessage(Title, Msg, Kind, Set, HelpCtx, X, Y);
    }>("TaskMessageDlgPosHelp",
       "function(const Title: string; const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; "
       "HelpCtx: Integer; X: Integer; Y: Integer; const HelpFileName: string): Integer"),
    Routine<+[](const AnsiString& Msg) {
      // ShowMessage gives the script nothing back, so the error raised here is the only sign that
      // nobody saw the message.
      NeedWindow("ShowMessage");
      ShowMessage(Msg);
    }>("ShowMessage", "procedure(const Msg: string)"),
    Routine<+[](const AnsiString& Msg, const Variant& Params) {
      // The check runs before the text is formatted, so without a display a faulty format string
      // is not reported. The error about the display comes first.
      NeedWindow("ShowMessageFmt");
      // Params carries the script's open array as one Variant, and FormatScript merges it into
      // Msg. If formatting raises an error, ShowMessage is not called and no window opens.
      ShowMessage(FormatScript(Msg, Params));
    }>("ShowMessageFmt", "procedure(const Msg: string; Params: array of const)"),
    Routine<+[](const AnsiString& Msg, Integer X, Integer Y) {
      // The position does not matter to this check, which only asks whether a dialog can be
      // answered at all.
      NeedWindow("ShowMessagePos");
      // X and Y are not tested here. What a negative value means is up to the library's
      // ShowMessagePos.
      ShowMessagePos(Msg, X, Y);
    }>("ShowMessagePos", "procedure(const Msg: string; X: Integer; Y: Integer)"),
    Routine<+[](const AnsiString& Caption, const AnsiString& Prompt, const AnsiString& Default) {
      // Without this check a script would have to go on with some text that nobody entered, as a
      // string result has no room for a failure. The error stops it.
      NeedWindow("InputBox");
      // Only a string comes back, so this routine has no separate sign of whether the person
      // confirmed or cancelled. A script that has to know uses InputQuery, which returns a Boolean
      // as well.
      return InputBox(Caption, Prompt, Default);
    }>("InputBox", "function(const ACaption: string; const APrompt: string; const ADefault: string): string"),
    Routine<+[](const AnsiString& Caption, const AnsiString& Prompt, AnsiString& Value) {
      // When this throws, Value has not been touched, so the script's variable still holds what it
      // held before the call.
      NeedWindow("InputQuery");
      // Value is a reference in both directions: it brings the script's text in and can take the
      // entered text out, matching "var Value" in the declaration. Taking it by value or as const
      // would cut the script off from the answer. The Boolean result is reported apart from the
      // text.
      return InputQuery(Caption, Prompt, Value);
    }>("InputQuery", "function(const ACaption: string; const APrompt: string; var Value: string): Boolean"),

    // Common dialogs
    Method<TCommonDialog, &TCommonDialog::DoClose>("DoClose", "procedure"),
    Method<TCommonDialog, &TCommonDialog::DoShow>("DoShow", "procedure"),
    Method<TCommonDialog,
           +[](TCommonDialog* D, const Variant& Message) {
             // RecordArg returns a pointer that may be null, and then the call does nothing and
             // raises no error. Otherwise WndProc is given the record the pointer refers to, not a
             // local copy made here, in keeping with the var parameter of the declaration.
             if (TMessage* M = RecordArg<TMessage>(Message)) D->WndProc(*M);
           }>("WndProc", "procedure(var Message: IDispatch)"),
    Method<TCommonDialog,
           +[](TCommonDialog* D, const Variant& Msg) {
             // The pointer is kept in a variable because it is used twice below, once for the null
             // test and once for the call.
             TMessage* M = RecordArg<TMessage>(Msg);
             // If there is no record the && stops at M and the script gets False, the same answer
             // as from a hook that did not handle the message. The null test has to stay on the
             // left, since the right side dereferences M.
             return M && D->MessageHook(*M);
           }>("MessageHook", "function(var Msg: IDispatch): Boolean"),
    Method<TCommonDialog, &TaskModal>("TaskModalDialog", "function(DialogFunc: Pointer; var DialogData): LongBool"),
    Method<TCommonDialog, &ExecuteShown<TCommonDialog>>("Execute", "function: Boolean"),

    // The newer file dialogs
    Method<TCustomFileDialog, +[](TCustomFileDialog* D) { return InterfaceValue(D->CreateFileDialog().Get()); }>(
        "CreateFileDialog", "function: IFileDialog"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnExecute>("DoOnExecute", "procedure"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnFileOkClick>("DoOnFileOkClick", "function: Boolean"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnFolderChange>("DoOnFolderChange", "procedure"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnFolderChanging>("DoOnFolderChanging", "function: Boolean"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnSelectionChange>("DoOnSelectionChange", "procedure"),
    Method<TCustomFileDialog, &TCustomFileDialog::DoOnTypeChange>("DoOnTypeChange", "procedure"),
    Method<TCustomFileDialog,
           +[](TCustomFileDialog* D, const Variant& Items) {
             // The script passes the item array as a Variant, and InterfaceArg gets the native
             // interface out of it for the length of this call. The HRESULT is returned as a
             // number and is not turned into a script error here, so the script has to look at it.
             return D->GetFileNames(InterfaceArg<IShellItemArray>(Items).Get());
           }>("GetFileNames", "function(Items: IShellItemArray): HRESULT"),
    Method<TCustomFileDialog,
           +[](TCustomFileDialog* D, const Variant& Item, AnsiString& Name) {
             // There are two results: the HRESULT as the return value and the name through the
             // reference, which is the script's var ItemName. A script should test the first
             // before it relies on the second.
             return D->GetItemName(InterfaceArg<IShellItem>(Item).Get(), Name);
           }>("GetItemName", "function(Item: IShellItem; var ItemName: TFileName): HRESULT"),
    Method<TCustomFileDialog, &TCustomFileDialog::GetResults>("GetResults", "function: HRESULT"),
    Method<TCustomFileDialog, &TCustomFileDialog::FileOkClick>("FileOkClick", "function: HRESULT"),
    Method<TCustomFileDialog, &TCustomFileDialog::FolderChange>("FolderChange", "function: HRESULT"),
    Method<TCustomFileDialog,
           +[](TCustomFileDialog* D, const Variant& Folder) {
             // This row needs a lambda because the argument must be unwrapped from its Variant.
             // FolderChange, which takes no argument, is bound directly by its member pointer. The
             // HRESULT goes to the script unchanged.
             return D->FolderChanging(InterfaceArg<IShellItem>(Folder).Get());
           }>("FolderChanging", "function(psiFolder: IShellItem): HRESULT"),
    Method<TCustomFileDialog, &FileResponse<&TCustomFileDialog::Overwrite>>(
        "Overwrite", "function(psiFile: IShellItem; var Response: Cardinal): HRESULT"),
    Method<TCustomFileDialog, &TCustomFileDialog::SelectionChange>("SelectionChange", "function: HRESULT"),
    Method<TCustomFileDialog, &FileResponse<&TCustomFileDialog::ShareViolation>>(
        "ShareViolation", "function(psiFile: IShellItem; var Response: Cardinal): HRESULT"),
    Method<TCustomFileDialog, &TCustomFileDialog::TypeChange>("TypeChange", "function: HRESULT"),
    Method<TCustomFileDialog, &ExecuteShown<TCustomFileDialog>>("Execute", "function: Boolean"),

    // The task dialog
    Method<TCustomTaskDialog,
           +[](TCustomTaskDialog* D, HWND Parent) {
             // DoExecute is a second way to open a task dialog, and it does not pass through
             // ExecuteShown. It therefore needs a check of its own, or a script could reach the
             // window code by calling it directly.
             NeedDialogWindow("DoExecute");
             // Parent is the window handle exactly as the script supplied it. Nothing in this row
             // tests it first.
             return D->DoExecute(Parent);
           }>("DoExecute", "function(ParentWnd: HWND): Boolean"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnButtonClicked>(
        "DoOnButtonClicked", "procedure(AModalResult: Integer; var CanClose: Boolean)"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnDialogContructed>("DoOnDialogContructed", "procedure"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnDialogCreated>("DoOnDialogCreated", "procedure"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnDialogDestroyed>("DoOnDialogDestroyed", "procedure"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnExpandButtonClicked>("DoOnExpandButtonClicked",
                                                                           "procedure(Expanded: Boolean)"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnHelp>("DoOnHelp", "procedure"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnHyperlinkClicked>("DoOnHyperlinkClicked",
                                                                        "procedure(const AURL: string)"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnNavigated>("DoOnNavigated", "procedure"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnRadioButtonClicked>("DoOnRadioButtonClicked",
                                                                          "procedure(ButtonID: Integer)"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnTimer>("DoOnTimer",
                                                             "procedure(TickCount: Cardinal; var Reset: Boolean)"),
    Method<TCustomTaskDialog, &TCustomTaskDialog::DoOnVerificationClicked>("DoOnVerificationClicked",
                                                                           "procedure(Checked: Boolean)"),
    Method<TCustomTaskDialog, &TaskCallback>(
        "CallbackProc",
        "function(hwnd: HWND; msg: UINT; wParam: WPARAM; lParam: LPARAM; lpRefData: LONG_PTR): HRESULT"),
    Method<TCustomTaskDialog, &ExecuteShown<TCustomTaskDialog>>("Execute", "function: Boolean"),

    // Their items, and the older dialogs
    Method<TFavoriteLinkItems, &TFavoriteLinkItems::Add>("Add", "function: TFavoriteLinkItem"),
    Method<TFavoriteLinkItems, +[](TFavoriteLinkItems* L) { return ScriptOwned(NewEnumerator<TFavoriteLinkItemsEnumerator>(L)); }>(
        "GetEnumerator", "function: TFavoriteLinkItemsEnumerator"),
    Constructor<TFavoriteLinkItemsEnumerator,
                +[](const TMetaClass*, TFavoriteLinkItems* L) { return NewEnumerator<TFavoriteLinkItemsEnumerator>(L); }>(
        "Create", "constructor(ACollection: TFavoriteLinkItems)"),
    Method<TFavoriteLinkItemsEnumerator, &Walk<TFavoriteLinkItemsEnumerator, &TFavoriteLinkItemsEnumerator::GetCurrent>>("GetCurrent",
                                                                                    "function: TFavoriteLinkItem"),
    Method<TFavoriteLinkItemsEnumerator, &Walk<TFavoriteLinkItemsEnumerator, &TFavoriteLinkItemsEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    Method<TFileTypeItems, &TFileTypeItems::Add>("Add", "function: TFileTypeItem"),
    Method<TFindDialog, &TFindDialog::Find>("Find", "procedure"),
    Method<TFindDialog, &TFindDialog::Replace>("Replace", "procedure"),
    Method<TFindDialog, &TFindDialog::CloseDialog>("CloseDialog", "procedure"),
    Method<TFontDialog, &TFontDialog::Apply>("Apply", "procedure(Wnd: HWND)"),
    Method<TOpenDialog, &TOpenDialogAccess::CanClose>("DoCanClose", "function: Boolean"),
    Method<TOpenDialog, &TOpenDialogAccess::SelectionChange>("DoSelectionChange", "procedure"),
    Method<TOpenDialog, &TOpenDialogAccess::FolderChange>("DoFolderChange", "procedure"),
    Method<TOpenDialog, &TOpenDialogAccess::TypeChange>("DoTypeChange", "procedure"),
    Method<TOpenDialog, &TOpenDialogAccess::StaticRect>("GetStaticRect", "function: TRect"),
    Method<TPageSetupDialog, &TPageSetupDialog::GetDefaults>("GetDefaults", "function: Boolean"),

    // The task dialog's buttons and progress bar
    Method<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::DoButtonClick>("DoButtonClick", "procedure"),
    Method<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::DoSetEnabled>("DoSetEnabled", "procedure"),
    Method<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::GetButtonText>("GetButtonText", "function: string"),
    Method<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::Click>("Click", "procedure"),
    Method<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::SetInitialState>("SetInitialState", "procedure"),
    Method<TTaskDialogButtons, &TTaskDialogButtons::Add>("Add", "function: TTaskDialogBaseButtonItem"),
    Method<TTaskDialogButtons, &TTaskDialogButtons::FindButton>(
        "FindButton", "function(AModalResult: TModalResult): TTaskDialogBaseButtonItem"),
    Method<TTaskDialogButtons, +[](TTaskDialogButtons* L) { return ScriptOwned(NewEnumerator<TTaskDialogButtonsEnumerator>(L)); }>(
        "GetEnumerator", "function: TTaskDialogButtonsEnumerator"),
    Method<TTaskDialogButtons, &TTaskDialogButtons::SetInitialState>("SetInitialState", "procedure"),
    Constructor<TTaskDialogButtonsEnumerator,
                +[](const TMetaClass*, TTaskDialogButtons* L) { return NewEnumerator<TTaskDialogButtonsEnumerator>(L); }>(
        "Create", "constructor(ACollection: TTaskDialogButtons)"),
    Method<TTaskDialogButtonsEnumerator, &Walk<TTaskDialogButtonsEnumerator, &TTaskDialogButtonsEnumerator::GetCurrent>>(
        "GetCurrent", "function: TTaskDialogBaseButtonItem"),
    Method<TTaskDialogButtonsEnumerator, &Walk<TTaskDialogButtonsEnumerator, &TTaskDialogButtonsEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    Constructor<TTaskDialogProgressBar, &NewAround<TTaskDialogProgressBar, TCustomTaskDialog>>(
        "Create", "constructor(AClient: TCustomTaskDialog)"),
    Method<TTaskDialogProgressBar, &TTaskDialogProgressBar::Initialize>("Initialize", "procedure"),

    Event<TFDApplyEvent>("TFDApplyEvent"),
    Event<TFileDialogCloseEvent>("TFileDialogCloseEvent"),
    Event<TFileDialogFolderChangingEvent>("TFileDialogFolderChangingEvent"),
    Event<TPageSetupBeforePaintEvent>("TPageSetupBeforePaintEvent"),
    Event<TTaskDlgClickEvent>("TTaskDlgClickEvent"),
    Event<TTaskDlgTimerEvent>("TTaskDlgTimerEvent"),

    Variable<+[] { return gForceCurrentDirectory; }, +[](bool V) { gForceCurrentDirectory = V; }>(
        "ForceCurrentDirectory"),
    Variable<+[] { return gUseLatestCommonDialogs; }, +[](bool V) { gUseLatestCommonDialogs = V; }>(
        "UseLatestCommonDialogs"),

    Class<EPlatformVersionException>(),
    Class<TColorDialog>(),
    Class<TCommonDialog>(),
    Class<TCustomFileDialog>(),
    Class<TCustomFileOpenDialog>(),
    Class<TCustomFileSaveDialog>(),
    Class<TCustomTaskDialog>(),
    Class<TFavoriteLinkItem>(),
    Class<TFavoriteLinkItems>(),
    Class<TFavoriteLinkItemsEnumerator>(),
    Class<TFileOpenDialog>(),
    Class<TFileSaveDialog>(),
    Class<TFileTypeItem>(),
    Class<TFileTypeItems>(),
    Class<TFindDialog>(),
    Class<TFontDialog>(),
    Class<TOpenDialog>(),
    Class<TPageSetupDialog>(),
    Class<TPrintDialog>(),
    Class<TPrinterSetupDialog>(),
    Class<TReplaceDialog>(),
    Class<TSaveDialog>(),
    Class<TTaskDialog>(),
    Class<TTaskDialogBaseButtonItem>(),
    Class<TTaskDialogButtonItem>(),
    Class<TTaskDialogButtons>(),
    Class<TTaskDialogButtonsEnumerator>(),
    Class<TTaskDialogProgressBar>(),
    Class<TTaskDialogRadioButtonItem>(),

    Property<TCommonDialog, &TCommonDialog::Handle>("Handle", "HWND"),
    Property<TCustomFileDialog, &TCustomFileDialog::ClientGuid, &TCustomFileDialog::SetClientGuid>("ClientGuid",
                                                                                                   "string"),
    Property<TCustomFileDialog, &TCustomFileDialog::DefaultExtension, &TCustomFileDialog::SetDefaultExtension>(
        "DefaultExtension", "string"),
    Property<TCustomFileDialog, &TCustomFileDialog::DefaultFolder, &TCustomFileDialog::SetDefaultFolder>(
        "DefaultFolder", "string"),
    Property<TCustomFileDialog, +[](TCustomFileDialog* D) { return InterfaceValue(D->Dialog()); }>("Dialog",
                                                                                                   "IFileDialog"),
    Property<TCustomFileDialog, &TCustomFileDialog::FavoriteLinks, &TCustomFileDialog::SetFavoriteLinks>(
        "FavoriteLinks", "TFavoriteLinkItems"),
    Property<TCustomFileDialog, &TCustomFileDialog::FileName, &TCustomFileDialog::SetFileName>("FileName", "TFileName"),
    Property<TCustomFileDialog, &TCustomFileDialog::FileNameLabel, &TCustomFileDialog::SetFileNameLabel>(
        "FileNameLabel", "string"),
    Property<TCustomFileDialog, &TCustomFileDialog::Files>("Files", "TStrings"),
    Property<TCustomFileDialog, &TCustomFileDialog::FileTypes, &TCustomFileDialog::SetFileTypes>("FileTypes",
                                                                                                 "TFileTypeItems"),
    Property<TCustomFileDialog, &TCustomFileDialog::FileTypeIndex, &TCustomFileDialog::SetFileTypeIndex>(
        "FileTypeIndex", "Cardinal"),
    Property<TCustomFileDialog, &TCustomFileDialog::Handle>("Handle", "HWND"),
    Property<TCustomFileDialog, &TCustomFileDialog::OkButtonLabel, &TCustomFileDialog::SetOkButtonLabel>(
        "OkButtonLabel", "string"),
    Property<TCustomFileDialog, &TCustomFileDialog::Options, &TCustomFileDialog::SetOptions>("Options",
                                                                                             "TFileDialogOptions"),
    Property<TCustomFileDialog, +[](TCustomFileDialog* D) { return InterfaceValue(D->ShellItem()); }>("ShellItem",
                                                                                                      "IShellItem"),
    Property<TCustomFileDialog, +[](TCustomFileDialog* D) { return InterfaceValue(D->ShellItems()); }>(
        "ShellItems", "IShellItemArray"),
    Property<TCustomFileDialog, &TCustomFileDialog::Title, &TCustomFileDialog::SetTitle>("Title", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Button, &TCustomTaskDialog::SetButton>("Button",
                                                                                           "TTaskDialogButtonItem"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Buttons, &TCustomTaskDialog::SetButtons>("Buttons",
                                                                                             "TTaskDialogButtons"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Caption, &TCustomTaskDialog::SetCaption>("Caption", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::CommonButtons, &TCustomTaskDialog::SetCommonButtons>(
        "CommonButtons", "TTaskDialogCommonButtons"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::CustomFooterIcon, &TCustomTaskDialog::SetCustomFooterIcon>(
        "CustomFooterIcon", "TIcon"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::CustomMainIcon, &TCustomTaskDialog::SetCustomMainIcon>(
        "CustomMainIcon", "TIcon"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::DefaultButton, &TCustomTaskDialog::SetDefaultButton>(
        "DefaultButton", "TTaskDialogCommonButton"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::ExpandButtonCaption, &TCustomTaskDialog::SetExpandButtonCaption>(
        "ExpandButtonCaption", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Expanded>("Expanded", "Boolean"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::ExpandedText, &TCustomTaskDialog::SetExpandedText>("ExpandedText",
                                                                                                       "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Flags, &TCustomTaskDialog::SetFlags>("Flags", "TTaskDialogFlags"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::FooterIcon, &TCustomTaskDialog::SetFooterIcon>("FooterIcon",
                                                                                                   "TTaskDialogIcon"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::FooterText, &TCustomTaskDialog::SetFooterText>("FooterText",
                                                                                                   "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Handle>("Handle", "HWND"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::HelpContext, &TCustomTaskDialog::SetHelpContext>("HelpContext",
                                                                                                     "Integer"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::MainIcon, &TCustomTaskDialog::SetMainIcon>("MainIcon",
                                                                                               "TTaskDialogIcon"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::ModalResult, &TCustomTaskDialog::SetModalResult>("ModalResult",
                                                                                                     "TModalResult"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::ProgressBar, &TCustomTaskDialog::SetProgressBar>(
        "ProgressBar", "TTaskDialogProgressBar"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::RadioButton>("RadioButton", "TTaskDialogRadioButtonItem"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::RadioButtons, &TCustomTaskDialog::SetRadioButtons>(
        "RadioButtons", "TTaskDialogButtons"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Text, &TCustomTaskDialog::SetText>("Text", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::Title, &TCustomTaskDialog::SetTitle>("Title", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::URL>("URL", "string"),
    Property<TCustomTaskDialog, &TCustomTaskDialog::VerificationText, &TCustomTaskDialog::SetVerificationText>(
        "VerificationText", "string"),
    Property<TFavoriteLinkItems, &TFavoriteLinkItems::Items, &TFavoriteLinkItems::SetItems>("Items",
                                                                                            "TFavoriteLinkItem", true),
    Property<TFavoriteLinkItemsEnumerator, &Walk<TFavoriteLinkItemsEnumerator, &TFavoriteLinkItemsEnumerator::GetCurrent>>("Current", "TFavoriteLinkItem"),
    Property<TFileTypeItem, &TFileTypeItem::DisplayNameWStr>("DisplayNameWStr", "LPCWSTR"),
    Property<TFileTypeItem, &TFileTypeItem::FileMaskWStr>("FileMaskWStr", "LPCWSTR"),
    Property<TFileTypeItems, &TFileTypeItems::Items,
             +[](TFileTypeItems* L, Integer Index, TFileTypeItem* V) { L->SetItems(Index, V); }>("Items",
                                                                                                 "TFileTypeItem", true),
    Property<TPageSetupDialog, +[](TPageSetupDialog* D) { return NewRecord<WPageSetupDlg>(D->PageSetupDlgRec()); }>(
        "PageSetupDlgRec", "TPageSetupDlg"),
    Property<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::ModalResult,
             &TTaskDialogBaseButtonItem::SetModalResult>("ModalResult", "TModalResult"),
    Property<TTaskDialogBaseButtonItem, &TTaskDialogBaseButtonItem::TextWStr>("TextWStr", "LPCWSTR"),
    Property<TTaskDialogButtons, &TTaskDialogButtons::DefaultButton, &TTaskDialogButtons::SetDefaultButton>(
        "DefaultButton", "TTaskDialogBaseButtonItem"),
    Property<TTaskDialogButtons, &TTaskDialogButtons::Items, &TTaskDialogButtons::SetItems>(
        "Items", "TTaskDialogBaseButtonItem", true),
    Property<TTaskDialogButtonsEnumerator, &Walk<TTaskDialogButtonsEnumerator, &TTaskDialogButtonsEnumerator::GetCurrent>>("Current",
                                                                                      "TTaskDialogBaseButtonItem"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::lStructSize>("lStructSize", "Cardinal"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::hDevMode>("hDevMode", "Cardinal"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::hDevNames>("hDevNames", "Cardinal"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::Flags>("Flags", "Cardinal"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::hInstance>("hInstance", "Cardinal"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::lCustData>("lCustData", "Integer"),
    RecordField<WPageSetupDlg, &TPageSetupDlg::hPageSetupTemplate>("hPageSetupTemplate", "Cardinal"),

    Property<TFindDialog, &TFindDialog::Left, &TFindDialog::SetLeft>("Left", "Integer"),
    Property<TFindDialog, +[](TFindDialog* D) { return NewRecord<WPoint>(D->Position()); },
             +[](TFindDialog* D, const Variant& V) {
               // When RecordArg yields no TPoint the assignment is skipped without an error and
               // the dialog keeps its position. The getter above goes the other way and wraps the
               // position in a WPoint record, whose X and Y fields are registered a few rows
               // below.
               if (const TPoint* P = RecordArg<TPoint>(V)) D->SetPosition(*P);
             }>("Position", "TPoint"),
    Property<TFindDialog, &TFindDialog::Top, &TFindDialog::SetTop>("Top", "Integer"),
    RecordField<WPoint, &TPoint::X>("X", "Integer"),
    RecordField<WPoint, &TPoint::Y>("Y", "Integer"),
    Property<TOpenDialog, &TOpenDialog::FileEditStyle, &TOpenDialog::SetFileEditStyle>("FileEditStyle",
                                                                                       "TFileEditStyle"),
    Property<TOpenDialog, &TOpenDialog::Files>("Files", "TStrings"),
    Property<TOpenDialog, &TOpenDialog::HistoryList, &TOpenDialog::SetHistoryList>("HistoryList", "TStrings"),

    TypedConstant("MaxCustomColors", 16, varByte),
    TypedConstant("ofReadOnly", 0, varByte),
    TypedConstant("ofOverwritePrompt", 1, varByte),
    TypedConstant("ofHideReadOnly", 2, varByte),
    TypedConstant("ofNoChangeDir", 3, varByte),
    TypedConstant("ofShowHelp", 4, varByte),
    TypedConstant("ofNoValidate", 5, varByte),
    TypedConstant("ofAllowMultiSelect", 6, varByte),
    TypedConstant("ofExtensionDifferent", 7, varByte),
    TypedConstant("ofPathMustExist", 8, varByte),
    TypedConstant("ofFileMustExist", 9, varByte),
    TypedConstant("ofCreatePrompt", 10, varByte),
    TypedConstant("ofShareAware", 11, varByte),
    TypedConstant("ofNoReadOnlyReturn", 12, varByte),
    TypedConstant("ofNoTestFileCreate", 13, varByte),
    TypedConstant("ofNoNetworkButton", 14, varByte),
    TypedConstant("ofNoLongNames", 15, varByte),
    TypedConstant("ofOldStyleDialog", 16, varByte),
    TypedConstant("ofNoDereferenceLinks", 17, varByte),
    TypedConstant("ofEnableIncludeNotify", 18, varByte),
    TypedConstant("ofEnableSizing", 19, varByte),
    TypedConstant("ofDontAddToRecent", 20, varByte),
    TypedConstant("ofForceShowHidden", 21, varByte),
    TypedConstant("ofExNoPlacesBar", 0, varByte),
    TypedConstant("fsEdit", fsEdit, varByte),
    TypedConstant("fsComboBox", fsComboBox, varByte),
    TypedConstant("cdFullOpen", 0, varByte),
    TypedConstant("cdPreventFullOpen", 1, varByte),
    TypedConstant("cdShowHelp", 2, varByte),
    TypedConstant("cdSolidColor", 3, varByte),
    TypedConstant("cdAnyColor", 4, varByte),
    TypedConstant("fdAnsiOnly", 0, varByte),
    TypedConstant("fdTrueTypeOnly", 1, varByte),
    TypedConstant("fdEffects", 2, varByte),
    TypedConstant("fdFixedPitchOnly", 3, varByte),
    TypedConstant("fdForceFontExist", 4, varByte),
    TypedConstant("fdNoFaceSel", 5, varByte),
    TypedConstant("fdNoOEMFonts", 6, varByte),
    TypedConstant("fdNoSimulations", 7, varByte),
    TypedConstant("fdNoSizeSel", 8, varByte),
    TypedConstant("fdNoStyleSel", 9, varByte),
    TypedConstant("fdNoVectorFonts", 10, varByte),
    TypedConstant("fdShowHelp", 11, varByte),
    TypedConstant("fdWysiwyg", 12, varByte),
    TypedConstant("fdLimitSize", 13, varByte),
    TypedConstant("fdScalableOnly", 14, varByte),
    TypedConstant("fdApplyButton", 15, varByte),
    TypedConstant("fdScreen", 0, varByte),
    TypedConstant("fdPrinter", 1, varByte),
    TypedConstant("fdBoth", 2, varByte),
    TypedConstant("prAllPages", 0, varByte),
    TypedConstant("prSelection", 1, varByte),
    TypedConstant("prPageNums", 2, varByte),
    TypedConstant("poPrintToFile", 0, varByte),
    TypedConstant("poPageNums", 1, varByte),
    TypedConstant("poSelection", 2, varByte),
    TypedConstant("poWarning", 3, varByte),
    TypedConstant("poHelp", 4, varByte),
    TypedConstant("poDisablePrintToFile", 5, varByte),
    TypedConstant("psoDefaultMinMargins", 0, varByte),
    TypedConstant("psoDisableMargins", 1, varByte),
    TypedConstant("psoDisableOrientation", 2, varByte),
    TypedConstant("psoDisablePagePainting", 3, varByte),
    TypedConstant("psoDisablePaper", 4, varByte),
    TypedConstant("psoDisablePrinter", 5, varByte),
    TypedConstant("psoMargins", 6, varByte),
    TypedConstant("psoMinMargins", 7, varByte),
    TypedConstant("psoShowHelp", 8, varByte),
    TypedConstant("psoWarning", 9, varByte),
    TypedConstant("psoNoNetworkButton", 10, varByte),
    TypedConstant("pkDotMatrix", 0, varByte),
    TypedConstant("pkHPPCL", 1, varByte),
    TypedConstant("ptEnvelope", 0, varByte),
    TypedConstant("ptPaper", 1, varByte),
    TypedConstant("pmDefault", 0, varByte),
    TypedConstant("pmMillimeters", 1, varByte),
    TypedConstant("pmInches", 2, varByte),
    TypedConstant("frDown", 0, varByte),
    TypedConstant("frFindNext", 1, varByte),
    TypedConstant("frHideMatchCase", 2, varByte),
    TypedConstant("frHideWholeWord", 3, varByte),
    TypedConstant("frHideUpDown", 4, varByte),
    TypedConstant("frMatchCase", 5, varByte),
    TypedConstant("frDisableMatchCase", 6, varByte),
    TypedConstant("frDisableUpDown", 7, varByte),
    TypedConstant("frDisableWholeWord", 8, varByte),
    TypedConstant("frReplace", 9, varByte),
    TypedConstant("frReplaceAll", 10, varByte),
    TypedConstant("frWholeWord", 11, varByte),
    TypedConstant("frShowHelp", 12, varByte),
    TypedConstant("fdoOverWritePrompt", 0, varByte),
    TypedConstant("fdoStrictFileTypes", 1, varByte),
    TypedConstant("fdoNoChangeDir", 2, varByte),
    TypedConstant("fdoPickFolders", 3, varByte),
    TypedConstant("fdoForceFileSystem", 4, varByte),
    TypedConstant("fdoAllNonStorageItems", 5, varByte),
    TypedConstant("fdoNoValidate", 6, varByte),
    TypedConstant("fdoAllowMultiSelect", 7, varByte),
    TypedConstant("fdoPathMustExist", 8, varByte),
    TypedConstant("fdoFileMustExist", 9, varByte),
    TypedConstant("fdoCreatePrompt", 10, varByte),
    TypedConstant("fdoShareAware", 11, varByte),
    TypedConstant("fdoNoReadOnlyReturn", 12, varByte),
    TypedConstant("fdoNoTestFileCreate", 13, varByte),
    TypedConstant("fdoHideMRUPlaces", 14, varByte),
    TypedConstant("fdoHidePinnedPlaces", 15, varByte),
    TypedConstant("fdoNoDereferenceLinks", 16, varByte),
    TypedConstant("fdoDontAddToRecent", 17, varByte),
    TypedConstant("fdoForceShowHidden", 18, varByte),
    TypedConstant("fdoDefaultNoMiniMode", 19, varByte),
    TypedConstant("fdoForcePreviewPaneOn", 20, varByte),
    TypedConstant("forDefault", 0, varByte),
    TypedConstant("forAccept", 1, varByte),
    TypedConstant("forRefuse", 2, varByte),
    TypedConstant("fsrDefault", 0, varByte),
    TypedConstant("fsrAccept", 1, varByte),
    TypedConstant("fsrRefuse", 2, varByte),
    TypedConstant("tdiNone", 0, varByte),
    TypedConstant("tdiWarning", 1, varByte),
    TypedConstant("tdiError", 2, varByte),
    TypedConstant("tdiInformation", 3, varByte),
    TypedConstant("tdiShield", 4, varByte),
    TypedConstant("tfEnableHyperlinks", 0, varByte),
    TypedConstant("tfUseHiconMain", 1, varByte),
    TypedConstant("tfUseHiconFooter", 2, varByte),
    TypedConstant("tfAllowDialogCancellation", 3, varByte),
    TypedConstant("tfUseCommandLinks", 4, varByte),
    TypedConstant("tfUseCommandLinksNoIcon", 5, varByte),
    TypedConstant("tfExpandFooterArea", 6, varByte),
    TypedConstant("tfExpandedByDefault", 7, varByte),
    TypedConstant("tfVerificationFlagChecked", 8, varByte),
    TypedConstant("tfShowProgressBar", 9, varByte),
    TypedConstant("tfShowMarqueeProgressBar", 10, varByte),
    TypedConstant("tfCallbackTimer", 11, varByte),
    TypedConstant("tfPositionRelativeToWindow", 12, varByte),
    TypedConstant("tfRtlLayout", 13, varByte),
    TypedConstant("tfNoDefaultRadioButton", 14, varByte),
    TypedConstant("tfCanBeMinimized", 15, varByte),
    TypedConstant("tcbOk", 0, varByte),
    TypedConstant("tcbYes", 1, varByte),
    TypedConstant("tcbNo", 2, varByte),
    TypedConstant("tcbCancel", 3, varByte),
    TypedConstant("tcbRetry", 4, varByte),
    TypedConstant("tcbClose", 5, varByte),
    TypedConstant("pbsNormal", 0, varByte),
    TypedConstant("pbsError", 1, varByte),
    TypedConstant("pbsPaused", 2, varByte),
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

// The single entry point to everything above: the table and its helpers sit in an unnamed
// namespace, so other source files can reach the rows only through the unit returned here.
const bind::TUnit& Dialogs_2007() {
  // The unit is built on the first call, and C++ guarantees that this happens once even if several
  // threads arrive together. cEntries has no closing marker row, so it is passed as the array
  // itself, and a row added to the table needs no change here.
  static const bind::TUnit Unit{"Dialogs_2007", cEntries};
  // The reference stays valid until the program ends, because Unit is static. Each call returns
  // the same object, so callers may keep the reference and must not try to free it.
  return Unit;
}

}  // namespace qw
