// The forms unit for scripts: the application and the screen, forms, frames, scroll boxes and
// their scroll bars, monitors, a form's glass frame, the form routines, events and enumerations,
// the hint and pop-up records, and the designer hook and OLE form of a form (a form has a designer
// hook while the form designer designs it).
//
// Rectangles and points cross in record wrappers (a copy: changing one changes nothing else).
// Replacing Application or Screen takes only an object of that class; the library's own comes
// back when the script's object goes and when the bindings finish. What the routines that work on
// window lists and focus states hand out is a number that only those routines take back: a
// script never gives native code an address to follow.
#include <map>

#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Dependents.h"
#include "bindings/DialogWindow.h"
#include "bindings/EventBinding.h"
#include "bindings/MessageRecords.h"
#include "bindings/Units.h"
#include "platform/Window.h"
#include "script-engine/core/Hub.h"
#include "ui/Docking.h"
#include "ui/FormInterfaces.h"
#include "ui/FormParts.h"
#include "ui/Menus.h"

namespace qw {

namespace {

using namespace bind;

// Binds the forms library to scripts through one large table, whose entries either name a library
// method directly or go through a small adapter where the argument types differ. Adapters convert
// records, messages and enumerations on the way in and, where the script must see a change, write
// them back on the way out. The state kept between calls is the library's own Application and
// Screen, the numbered window lists and focus states, and one stored procedure value. Scripts
// change that state through the variables and routines in the table, and Finalize_Forms_2007 puts
// it back at the end.
inline constexpr char cCMHintShowName[] = "__TCMHintShow__Wrapper",
                      cCMHintShowPauseName[] = "__TCMHintShowPause__Wrapper",
                      cCursorRecName[] = "__TCursorRec__Wrapper", cHintInfoName[] = "__THintInfo__Wrapper",
                      cPopupFormName[] = "__TPopupForm__Wrapper", cPopupWndName[] = "__TPopupWnd__Wrapper";
using WCMHintShow = TRecordWrapper<TCMHintShow, cCMHintShowName>;
using WCMHintShowPause = TRecordWrapper<TCMHintShowPause, cCMHintShowPauseName>;
using WCursorRec = TRecordWrapper<TCursorRec, cCursorRecName>;
using WHintInfo = TRecordWrapper<THintInfo, cHintInfoName>;
using WPopupForm = TRecordWrapper<TPopupForm, cPopupFormName>;
using WPopupWnd = TRecordWrapper<TPopupWnd, cPopupWndName>;

// The steps the class library keeps protected.
struct TFormAccess : TCustomForm {
  using TCustomForm::ActiveChanged;
  using TCustomForm::CreateParams;
};
// No object of this class is made. The using-declaration only gives the protected method a public
// name, so that the Resizing entry can form a pointer to it. That pointer has the type of a member
// of the class that declares the method, which is why it can be applied to an ordinary scrolling
// control.
struct TScrollingAccess : TScrollingWinControl {
  using TScrollingWinControl::CalcAutoRange;
};

// ---- Application and Screen as scripts replace them

TApplication* gLibraryApplication = nullptr;
// Like gLibraryApplication, this stays null until a script first replaces the global. Null
// therefore means "not replaced so far", and both ReplaceGlobal and Finalize_Forms_2007 rely on
// that meaning.
TScreen* gLibraryScreen = nullptr;

// Runs when an object registered by ReplaceGlobal is being freed, and puts the library's own
// object back before the global could dangle. One call-back serves both globals, so it compares
// the freed instance with each of them; an instance that is in neither place changes nothing. The
// first parameter is the data pointer of the notification, which is registered as null and not
// used.
void GlobalFreed(void*, TObject* Instance) {
  if (Application == Instance) Application = gLibraryApplication;
  if (Screen == Instance) Screen = gLibraryScreen;
}

/// Makes Value the global Global; the one it replaces is not freed (a script's object lives as
/// long as the script holds it, the library's own as long as the library). Nil would leave every
/// form without its application or screen, so it is refused.
template <class T>
void ReplaceGlobal(T*& Global, T*& LibraryOwn, T* Value, const char* Name) {
  // The refusal comes before any change, so after the error the global, the remembered library
  // object and the free notifications are as they were.
  if (!Value) throw EScriptError(Format("%s cannot be nil", {AnsiString(Name)}));
  // Only the first replacement records the library's object. On a second one Global already holds
  // a script's object, and recording that would lose the way back. For example, with L in place,
  // setting A records L; setting B afterwards leaves L recorded.
  if (!LibraryOwn) LibraryOwn = Global;
  // The outgoing object gives up its notification unless it is the library's own, which never got
  // one here. Doing this before the new registration also covers a script that sets the same
  // object twice: its notification is removed and then added again, so one remains rather than
  // two.
  if (Global != LibraryOwn) RemoveFreeNotification(Global, {&GlobalFreed, nullptr});
  Global = Value;
  // Setting the library's own object back needs no notification, because there is nothing else to
  // fall back to. With L the library's object, the sequence A, B, L registers A, moves the
  // registration to B, and ends with none.
  if (Value != LibraryOwn) AddFreeNotification(Value, {&GlobalFreed, nullptr});
}

// The value behind the script variable Ctl3DBtnWndProc. It is only stored and handed back as a
// number; no code here calls through it. Finalize_Forms_2007 clears it.
Pointer gCtl3DBtnWndProc = nullptr;

// ---- Window lists and focus states handed to scripts as numbers

std::map<Integer, std::vector<HWND>> gTaskWindowLists;
// Holds the window that had the focus at each SaveFocus call, keyed by the number the script
// received. An entry lives until RestoreFocus takes that number or the bindings finish. A null
// window is a valid entry and means that nothing had the focus.
std::map<Integer, HWND> gFocusStates;
// The last number handed out, shared by both maps, so a number identifies either a window list or
// a focus state but not both. If SaveFocus answers 1 and DisableTasks then answers 2, passing 2 to
// RestoreFocus finds nothing and has no effect. It is raised before use, so the first number is 1
// and 0 is free to mean none.
Integer gNextHandle = 0;

// Disables the task's windows through the library and keeps the resulting list here, giving the
// script only its number. Each call makes an entry of its own, so nested calls can be undone
// separately, each with the number it returned.
Integer DisableTasks(Integer ActiveWindow) {
  // The right side of the assignment is evaluated first, so if DisableTaskWindows raises, no
  // number is used up and no empty list stays behind. The cast through Cardinal keeps a handle
  // with its top bit set from being widened as a negative number.
  gTaskWindowLists[++gNextHandle] = DisableTaskWindows(HWND(Cardinal(ActiveWindow)));
  return gNextHandle;
}
// Undoes one DisableTasks call. A number can be used once: its entry is erased after the windows
// are enabled, so repeating the call does nothing.
void EnableTasks(Integer List) {
  auto It = gTaskWindowLists.find(List);
  // A number that was never given out, was already used or belongs to a focus state ends here
  // without an error.
  if (It == gTaskWindowLists.end()) return;
  EnableTaskWindows(It->second);
  gTaskWindowLists.erase(It);
}
// Records the focused window and answers the number for RestoreFocus. When no window has the focus
// a null handle is stored and the script still gets a number, so it can pair the two calls without
// testing the answer.
Integer SaveFocus() {
  gFocusStates[++gNextHandle] = GetFocus();
  return gNextHandle;
}
// Gives the focus back to the window recorded under State and forgets the entry, so each saved
// state works once. Unknown numbers are ignored, as in EnableTasks.
void RestoreFocus(Integer State) {
  auto It = gFocusStates.find(State);
  if (It == gFocusStates.end()) return;
  // The window may have been destroyed since the focus was saved, so it is checked again before it
  // is used. In that case, or if nothing had the focus, the present focus is left alone, and the
  // entry is still erased below.
  if (It->second && IsWindow(It->second)) SetFocus(It->second);
  gFocusStates.erase(It);
}

/// A form without a form stream of the class the script named.
TCustomForm* CreateNewForm(const TMetaClass* Class, TComponent* Owner, Integer Dummy) {
  // Descendants count here and in the next test: a class derived from TCustomDockForm is made as a
  // plain TCustomDockForm. Dummy is not passed on for these two families. Both tests come before
  // the exact comparison, which would send their descendants to the error at the end.
  if (Class->InheritsFrom(TCustomDockForm::StaticClass())) return new TCustomDockForm(Owner);
  if (Class->InheritsFrom(TCustomActiveForm::StaticClass())) return new TCustomActiveForm(Owner);
  // Compared by identity, not by descent. TCustomForm itself is made as a TForm, while a class
  // derived from TForm falls through to the error, because a plain TForm in its place would lack
  // what its form stream describes.
  if (Class == TForm::StaticClass() || Class == TCustomForm::StaticClass()) return new TForm(Owner, Dummy);
  throw EScriptError(Format("%s cannot be made without its form stream", {AnsiString(Class->ClassName())}));
}

/// The window styles the form's window is made with.
TCreateParams FormParams(TCustomForm* F) {
  // The parameters are filled by the form's own CreateParams, reached through the access class
  // above. The pointer to member still dispatches on the real object if the method is virtual, so
  // styles that a descendant adds are included. The two style methods of TCustomForm in the table
  // both start from this result.
  TCreateParams Params;
  (F->*&TFormAccess::CreateParams)(Params);
  return Params;
}

// Turns the set of form states into the number scripts receive. The FormState property is built on
// this getter alone, so scripts can read the states but have no way to set them here.
Integer FormStateBits(TCustomForm* F) { return Integer(F->FormState().ToInteger()); }

// The shared body of MonitorFromPoint and MonitorFromRect. Rect says which record the script's
// value must hold, and Default is the ordinal of the rule that applies when the place lies on no
// monitor.
TMonitor* MonitorFrom(TScreen* S, const Variant& Record, Integer Default, bool Rect) {
  if (Rect) {
    if (const TRect* R = RecordArg<TRect>(Record)) return S->MonitorFromRect(*R, TMonitorDefaultTo(Default));
  } else if (const TPoint* P = RecordArg<TPoint>(Record)) {
    return S->MonitorFromPoint(*P, TMonitorDefaultTo(Default));
  }
  // Reached when the value holds no record of the expected kind, for example a point where a
  // rectangle is wanted. The script then gets nil, and Default is not consulted, since there is no
  // place to look up.
  return nullptr;
}

/// Moves the form so that the whole of it lies on the monitor's work area, as far as it fits.
void MakeFullyVisible(TCustomForm* F, const Variant& AMonitor) {
  // The argument may be a reference to a variable, so it is followed first. The dynamic_cast gives
  // null both for nil and for an object of another class, and in either case the form's own
  // monitor is used below.
  auto* Monitor = dynamic_cast<TMonitor*>(ScriptVariantToObject(DerefVariant(AMonitor)));
  if (!Monitor) Monitor = F->Monitor();
  // Without any monitor there is no area to fit the form into, so it keeps its place.
  if (!Monitor) return;
  const TRect Area = Monitor->WorkareaRect();
  Integer L = F->Left(), T = F->Top();
  // Pulls the form left only if its right edge passes the area's. With an area from 0 to 1920, a
  // form 800 wide at 1500 would end at 2300, so its left edge becomes 1920 - 800 = 1120; at 1000
  // it ends at 1800 and stays. The next line does the same for the bottom edge.
  if (L + F->Width() > Area.Right) L = Area.Right - F->Width();
  if (T + F->Height() > Area.Bottom) T = Area.Bottom - F->Height();
  // The left and top limits are applied last, so they win when the form is larger than the area. A
  // form 2000 wide in an area from 0 to 1920 first gets the left edge -80 and then 0, which keeps
  // its top left corner in view and lets the right side run over. The size is passed on unchanged.
  F->SetBounds(std::max(L, Area.Left), std::max(T, Area.Top), F->Width(), F->Height());
}

/// The designer takes the message or not; a nil message asks nothing. The message goes back
/// into the record as the designer left it.
bool IsDesignMsg(IDesignerHook* Hook, TControl* Sender, const Variant& Message) {
  // Record points at the message data inside the script's record, so the write below changes what
  // the script holds. It is null when the script passed no message, and the answer is then False
  // without the designer being called.
  TMessageBytes* Record = MessageArg(Message);
  if (!Record) return false;
  // The designer works on a native copy, not on the record itself. If it raises, the store below
  // is skipped and the script's record keeps its old contents.
  TMessage M = NativeMessage(*Record);
  const bool Result = Hook->IsDesignMsg(Sender, M);
  // Stored whether or not the designer took the message, since it may have changed fields in
  // either case. The answer is held in Result so that the store can come before the return.
  StoreMessage(*Record, M);
  return Result;
}

// The whole unit as scripts see it, grouped into record and interface types, routines, methods,
// events, classes, constants, fields, properties and variables. The signature text must agree with
// the parameters of the function or lambda beside it, because scripts are told the one and the
// other is run. Entries with an empty body or a fixed answer keep scripts that use those names
// working where this library has nothing to do.
const TEntry cEntries[] = {
    Interface("IDesignerHook", IDesignerHook::IID),
    Interface("IOleForm", IOleForm::IID),
    RecordType<WCMHintShow>("TCMHintShow"),
    RecordType<WCMHintShowPause>("TCMHintShowPause"),
    RecordType<WCursorRec>("TCursorRec"),
    RecordType<WHintInfo>("THintInfo"),
    RecordType<WPopupForm>("TPopupForm"),
    RecordType<WPopupWnd>("TPopupWnd"),

    // Routines
    RoutineByCount<+[](TControl* Control, bool TopForm) { return GetParentForm(Control, TopForm); }, true>(
        "GetParentForm", "function(Control: TControl; TopForm: Boolean): TCustomForm"),
    RoutineByCount<+[](TControl* Control, bool TopForm) { return ValidParentForm(Control, TopForm); }, true>(
        "ValidParentForm", "function(Control: TControl; TopForm: Boolean): TCustomForm"),
    Routine<&DisableTasks>("DisableTaskWindows", "function(ActiveWindow: HWND): Pointer"),
    Routine<&EnableTasks>("EnableTaskWindows", "procedure(WindowList: Pointer)"),
    // Scripts make no object instances, so there is none of theirs to free.
    Routine<+[](Integer) {}>("FreeObjectInstance", "procedure(ObjectInstance: Pointer)"),
    Routine<+[](Integer Key, std::string_view Str) { return IsAccel(WideChar(Key), Str); }>(
        "IsAccel", "function(VK: Word; const Str: string): Boolean"),
    // Three-dimensional dialog subclassing: the window system draws every control in 3D already.
    Routine<+[](Integer) { return false; }>("Subclass3DWnd", "function(Wnd: HWND): Boolean"),
    Routine<+[](Integer, Integer) {}>("Subclass3DDlg", "procedure(Wnd: HWND; Flags: Word)"),
    Routine<+[](bool) {}>("SetAutoSubClass", "procedure(Enable: Boolean)"),
    // Only a utility window no control of the library stands for: freeing a control's window
    // behind it would leave the control with a dead handle.
    Routine<+[](Integer Wnd) {
      // The script passes a plain number, so it is turned back into a handle through Cardinal,
      // which keeps all 32 bits as they are.
      const HWND H = HWND(Cardinal(Wnd));
      // The tests run from cheap to specific: zero, then a handle that no longer names a window,
      // then one that a control owns. In each of these cases the call does nothing and raises no
      // error.
      if (H && IsWindow(H) && !FindControl(H)) DeallocateHWnd(H);
    }>("DeallocateHWnd", "procedure(Wnd: HWND)"),
    Routine<+[] {}>("DoneCtl3D", "procedure"),
    Routine<+[] {}>("InitCtl3D", "procedure"),
    Routine<+[](Integer Keys) { return KeysToShiftState(WPARAM(Keys & 0xFFFF)); }>("KeysToShiftState",
                                                                                   "function(Keys: Word): TShiftState"),
    Routine<+[](Integer KeyData) { return KeyDataToShiftState(LPARAM(KeyData)); }>(
        "KeyDataToShiftState", "function(KeyData: Integer): TShiftState"),
    Routine<+[] {
      // The task counts as being in front only if there is an active window and a control of the
      // library stands for it. An active window that no control owns answers False, just as no
      // active window does.
      const HWND Active = GetActiveWindow();
      return Active != 0 && FindControl(Active) != nullptr;
    }>("ForegroundTask", "function: Boolean"),
    Routine<&SaveFocus>("SaveFocusState", "function: TFocusState"),
    Routine<&RestoreFocus>("RestoreFocusState", "procedure(FocusState: TFocusState)"),
    Routine<&SetCustomFormGlassFrame>("SetCustomFormGlassFrame",
                                      "procedure(const CustomForm: TCustomForm; const GlassFrame: TGlassFrame)"),
    Routine<&GetCustomFormGlassFrame>("GetCustomFormGlassFrame",
                                      "function(const CustomForm: TCustomForm): TGlassFrame"),

    // IDesignerHook, IOleForm
    InterfaceMethod<IDesignerHook, &IDesignerHook::GetCustomForm>("GetCustomForm", "function: TCustomForm", 5),
    InterfaceMethod<IDesignerHook, &IDesignerHook::SetCustomForm>("SetCustomForm", "procedure(Value: TCustomForm)",
                                                                  6),
    InterfaceMethod<IDesignerHook, &IDesignerHook::GetIsControl>("GetIsControl", "function: Boolean", 7),
    InterfaceMethod<IDesignerHook, &IDesignerHook::SetIsControl>("SetIsControl", "procedure(Value: Boolean)", 8),
    // Called through the adapter above, which turns the record into the message and back.
    InterfaceMethod<IDesignerHook, &IsDesignMsg>(
        "IsDesignMsg", "function(Sender: TControl; var Message: IDispatch): Boolean", 9),
    InterfaceMethod<IDesignerHook, &IDesignerHook::PaintGrid>("PaintGrid", "procedure", 10),
    InterfaceMethod<IDesignerHook, &IDesignerHook::PaintMenu>("PaintMenu", "procedure", 11),
    InterfaceMethod<IDesignerHook, &IDesignerHook::ValidateRename>(
        "ValidateRename", "procedure(AComponent: TComponent; const CurName: string; const NewName: string)", 12),
    InterfaceMethod<IDesignerHook, &IDesignerHook::UniqueName>("UniqueName",
                                                               "function(const BaseName: string): string", 13),
    InterfaceMethod<IDesignerHook, &IDesignerHook::GetRoot>("GetRoot", "function: TComponent", 14),
    InterfaceMethod<IOleForm, &IOleForm::OnDestroy>("OnDestroy", "procedure", 3),
    InterfaceMethod<IOleForm, &IOleForm::OnResize>("OnResize", "procedure", 4),

    // TApplication
    Method<TApplication,
           +[](TApplication* A, const Variant& CursorPos) {
             // The point is read out of the script's record. A value that holds no point record
             // leaves the hint as it is, without an error.
             if (const TPoint* P = RecordArg<TPoint>(CursorPos)) A->ActivateHint(*P);
           }>("ActivateHint", "procedure(CursorPos: IDispatch)"),
    Method<TApplication, +[](TApplication*, TCustomForm*) { return 0; }>("AddPopupForm",
                                                              "function(APopupForm: TCustomForm): Integer"),
    Method<TApplication, &TApplication::BringToFront>("BringToFront", "procedure"),
    Method<TApplication, &TApplication::ControlDestroyed>("ControlDestroyed", "procedure(Control: TControl)"),
    Method<TApplication, &TApplication::CancelHint>("CancelHint", "procedure"),
    Method<TApplication, +[](TApplication* A) { A->Handle(); }>("CreateHandle", "procedure"),
    Method<TApplication, +[](TApplication* A) { A->Idle(MSG{}); }>("DoApplicationIdle", "procedure"),
    Method<TApplication, &TApplication::ExecuteAction>("ExecuteAction", "function(Action: TBasicAction): Boolean"),
    Method<TApplication, &TApplication::HandleException>("HandleException", "procedure(Sender: TObject)"),
    Method<TApplication, &TApplication::HandleMessage>("HandleMessage", "procedure"),
    Method<TApplication,
           +[](TApplication* A, Integer Command, Integer Data) { return A->HelpCommand(Word(Command), Data); }>(
        "HelpCommand", "function(Command: Integer; Data: Longint): Boolean"),
    Method<TApplication, &TApplication::HelpContext>("HelpContext", "function(Context: THelpContext): Boolean"),
    // There is no help viewer: a topic or keyword asked for is found nowhere.
    Method<TApplication, +[](TApplication*, std::string_view) { return false; }>(
        "HelpJump", "function(const JumpID: string): Boolean"),
    Method<TApplication, +[](TApplication*, std::string_view) { return false; }>(
        "HelpKeyword", "function(const Keyword: string): Boolean"),
    Method<TApplication, +[](TApplication*) { return false; }>("HelpShowTableOfContents", "function: Boolean"),
    Method<TApplication, &TApplication::HideHint>("HideHint", "procedure"),
    Method<TApplication,
           +[](TApplication* A, TControl* Control, const Variant& Message) {
             // The same path as in IsDesignMsg: find the script's record, hand the application a
             // native copy, then write the copy back. The parameter is declared var, so the script
             // expects to see any change the application made.
             TMessageBytes* Record = MessageArg(Message);
             if (!Record) return;
             TMessage M = NativeMessage(*Record);
             A->HintMouseMessage(Control, M);
             StoreMessage(*Record, M);
           }>("HintMouseMessage", "procedure(Control: TControl; var Message: IDispatch)"),
    Method<TApplication, +[](TApplication*) {}>("HookSynchronizeWakeup", "procedure"),
    Method<TApplication, +[](TApplication*) {}>("Initialize", "procedure"),
    Method<TApplication, +[](TApplication* A) { return A->BiDiMode != bdLeftToRight; }>("IsRightToLeft",
                                                                                        "function: Boolean"),
    MethodByCount<TApplication,
                  +[](TApplication* A, const AnsiString& Text, const AnsiString& Caption, Integer Flags) {
                    // This has to come before the call below. A message box returns only when it
                    // has been answered, so a check placed after it could not keep it from
                    // opening.
                    NeedDialogWindow("MessageBox");
                    return A->MessageBox(Text, Caption, UINT(Flags));
                  },
                  0>("MessageBox", "function(const Text: PChar; const Caption: PChar; Flags: Longint): Integer"),
    Method<TApplication, &TApplication::Minimize>("Minimize", "procedure"),
    Method<TApplication, &TApplication::ModalStarted>("ModalStarted", "procedure"),
    Method<TApplication, &TApplication::ModalFinished>("ModalFinished", "procedure"),
    Method<TApplication, +[](TApplication*) {}>("NormalizeAllTopMosts", "procedure"),
    Method<TApplication, +[](TApplication*) {}>("NormalizeTopMosts", "procedure"),
    Method<TApplication, &TApplication::ProcessMessages>("ProcessMessages", "procedure"),
    Method<TApplication, +[](TApplication*, TCustomForm*) {}>("RemovePopupForm", "procedure(APopupForm: TCustomForm)"),
    Method<TApplication, &TApplication::Restore>("Restore", "procedure"),
    Method<TApplication, +[](TApplication*) {}>("RestoreTopMosts", "procedure"),
    // The program's own loop runs the application; a script's Run shows its main form and returns.
    Method<TApplication,
           +[](TApplication* A) {
             // Both conditions are needed: there may be no main form yet, and ShowMainForm may
             // have been turned off to start hidden. MainForm is tested first because it is called
             // through afterwards. No messages are processed here, so a script continues as soon
             // as the form is shown.
             if (A->MainForm() && A->ShowMainForm()) A->MainForm()->Show();
           }>("Run", "procedure"),
    Method<TApplication, &TApplication::ShowException>("ShowException", "procedure(E: Exception)"),
    Method<TApplication, &TApplication::Terminate>("Terminate", "procedure"),
    Method<TApplication, +[](TApplication*) {}>("UnhookSynchronizeWakeup", "procedure"),
    Method<TApplication, &TApplication::UpdateAction>("UpdateAction", "function(Action: TBasicAction): Boolean"),
    Method<TApplication, +[](TApplication* A) { return A->BiDiMode == bdRightToLeft; }>("UseRightToLeftAlignment",
                                                                                        "function: Boolean"),
    Method<TApplication, +[](TApplication* A) { return A->BiDiMode != bdLeftToRight; }>("UseRightToLeftReading",
                                                                                        "function: Boolean"),
    Method<TApplication,
           +[](TApplication* A) { return A->BiDiMode == bdRightToLeft || A->BiDiMode == bdRightToLeftNoAlign; }>(
        "UseRightToLeftScrollBar", "function: Boolean"),
    // TControlScrollBar
    Method<TControlScrollBar, +[](TControlScrollBar*) {}>("ChangeBiDiPosition", "procedure"),
    Method<TControlScrollBar, &TControlScrollBar::IsScrollBarVisible>("IsScrollBarVisible", "function: Boolean"),
    // TCustomForm
    Method<TCustomForm, &TCustomForm::Activate>("Activate", "procedure"),
    Method<TCustomForm, +[](TCustomForm* F) { (F->*&TFormAccess::ActiveChanged)(); }>("ActiveChanged", "procedure"),
    Method<TCustomForm, &TCustomForm::Deactivate>("Deactivate", "procedure"),
    Method<TCustomForm,
           +[](TCustomForm* F, Integer& Action) {
             // The script's variable is an Integer while DoClose takes a TCloseAction by
             // reference, so a local of the right type stands between them.
             TCloseAction A = TCloseAction(Action);
             F->DoClose(A);
             // Copies the decision back for the script. If it passed caHide and DoClose changed
             // the action to caNone, its variable now holds the ordinal of caNone. Without this
             // line the var parameter would keep the value it came in with.
             Action = Integer(A);
           }>("DoClose", "procedure(var Action: TCloseAction)"),
    Method<TCustomForm, &TCustomForm::DoCreate>("DoCreate", "procedure"),
    Method<TCustomForm, &TCustomForm::DoDestroy>("DoDestroy", "procedure"),
    Method<TCustomForm, &TCustomForm::DoHide>("DoHide", "procedure"),
    Method<TCustomForm, &TCustomForm::DoShow>("DoShow", "procedure"),
    Method<TCustomForm,
           +[](TCustomForm* F, Integer& Style, Integer& ExStyle) {
             // The styles come from freshly filled creation parameters and not from a window, so
             // they describe what the form's window would be made with now.
             const TCreateParams P = FormParams(F);
             // Keeps only the bits that stand for buttons in the title bar. A style made of a
             // caption, a system menu and a minimize box comes back as WS_SYSMENU |
             // WS_MINIMIZEBOX, with the caption bits dropped. The help button is an extended
             // style, so it is picked out separately on the next line.
             Style = Integer(P.Style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
             ExStyle = Integer(P.ExStyle & WS_EX_CONTEXTHELP);
           }>("GetBorderIconStyles", "procedure(var Style: Cardinal; var ExStyle: Cardinal)"),
    Method<TCustomForm,
           +[](TCustomForm* F, Integer& Style, Integer& ExStyle, Integer& ClassStyle) {
             // One set of parameters feeds all three results, so they belong together. Nothing is
             // masked here, unlike in GetBorderIconStyles: the script gets every bit, including
             // those that have nothing to do with the border.
             const TCreateParams P = FormParams(F);
             Style = Integer(P.Style);
             ExStyle = Integer(P.ExStyle);
             ClassStyle = Integer(P.WindowClass.style);
           }>("GetBorderStyles", "procedure(var Style: Cardinal; var ExStyle: Cardinal; var ClassStyle: Cardinal)"),
    Method<TCustomForm,
           +[](TCustomForm* F) {
             TCustomForm* Parent = F->PopupParent();
             // The pop-up parent is the owner only if its window already exists. HandleAllocated
             // is asked before Handle because asking for a handle can itself create the window.
             // With no parent, or one without a window, the application's window is the owner.
             return Integer(Cardinal(Parent && Parent->HandleAllocated() ? Parent->Handle() : Application->Handle()));
           }>("GetOwnerWindow", "function: HWND"),
    // A form's OnCreate that raised reaches the application's exception handling.
    Method<TCustomForm, +[](TCustomForm*) { return Application != nullptr; }>("HandleCreateException",
                                                                              "function: Boolean"),
    Method<TCustomForm, &TCustomForm::Paint>("Paint", "procedure"),
    Method<TCustomForm, &TCustomForm::UpdateActions>("UpdateActions", "procedure"),
    Constructor<TCustomForm, &CreateNewForm>("CreateNew", "constructor(AOwner: TComponent; Dummy: Integer)"),
    Method<TCustomForm, &TCustomForm::Close>("Close", "procedure"),
    Method<TCustomForm, &TCustomForm::CloseQuery>("CloseQuery", "function: Boolean"),
    Method<TCustomForm, &TCustomForm::DefocusControl>("DefocusControl",
                                                      "procedure(Control: TWinControl; Removing: Boolean)"),
    Method<TCustomForm, &TCustomForm::FocusControl>("FocusControl", "procedure(Control: TWinControl)"),
    Method<TCustomForm, +[](TCustomForm* F) { return ScriptOwned(F->GetFormImage()); }>("GetFormImage",
                                                                                        "function: TBitmap"),
    Method<TCustomForm, &TCustomForm::Hide>("Hide", "procedure"),
    Method<TCustomForm,
           +[](TCustomForm* F, const Variant& Message) {
             // A missing message answers False, meaning that no shortcut was handled, and the form
             // is not asked.
             TMessageBytes* Record = MessageArg(Message);
             if (!Record) return false;
             TMessage M = NativeMessage(*Record);
             const bool Result = F->IsShortCut(M);
             // The message goes back before the return, so a script that passed the record on can
             // read the result fields the form filled in.
             StoreMessage(*Record, M);
             return Result;
           }>("IsShortCut", "function(var Message: IDispatch): Boolean"),
    MethodByCount<TCustomForm, &MakeFullyVisible, 0>("MakeFullyVisible", "procedure(AMonitor: TMonitor)"),
    // A form is printed by drawing its image on a printer's page: the printers unit does that.
    Method<TCustomForm,
           +[](TCustomForm*) { throw EScriptError("Print a form's image (GetFormImage) on the printer's canvas"); }>(
        "Print", "procedure"),
    Method<TCustomForm,
           +[](TCustomForm* F, Cardinal) {
             // The handle argument is not used. A form that has no window is left alone; otherwise
             // its window is destroyed while the form object itself stays.
             if (F->HandleAllocated()) F->DestroyFormWindow();
           }>("RecreateAsPopup", "procedure(AWindowHandle: HWND)"),
    Method<TCustomForm, &TCustomForm::Release>("Release", "procedure"),
    Method<TCustomForm, &TCustomForm::SendCancelMode>("SendCancelMode", "procedure(Sender: TControl)"),
    Method<TCustomForm, &TCustomForm::SetFocusedControl>("SetFocusedControl",
                                                         "function(Control: TWinControl): Boolean"),
    Method<TCustomForm, &TCustomForm::Show>("Show", "procedure"),
    Method<TCustomForm,
           +[](TCustomForm* F) {
             // Named for the routine the script called, as in MessageBox, and placed first for the
             // same reason: ShowModal does not return until the form is closed.
             NeedDialogWindow("ShowModal");
             // The number returned is the form's modal result, which tells the script how the
             // dialog was closed.
             return F->ShowModal();
           }>("ShowModal", "function: Integer"),
    Method<TCustomForm,
           +[](TCustomForm* F, TControl* Child, const Variant& Message) {
             TMessageBytes* Record = MessageArg(Message);
             // Without a message there is no key to judge, so the answer is False and the form's
             // own WantChildKey is not called.
             if (!Record) return false;
             TMessage M = NativeMessage(*Record);
             return F->WantChildKey(Child, M);
           }>("WantChildKey", "function(Child: TControl; var Message: IDispatch): Boolean"),
    // TForm: one document interface here, so a form has no child forms to arrange.
    Method<TForm, +[](TForm*) {}>("ArrangeIcons", "procedure"),
    Method<TForm, +[](TForm*) {}>("Cascade", "procedure"),
    Method<TForm, +[](TForm*) {}>("Next", "procedure"),
    Method<TForm, +[](TForm*) {}>("Previous", "procedure"),
    Method<TForm, +[](TForm*) {}>("Tile", "procedure"),
    // TGlassFrame
    Method<TGlassFrame, &TGlassFrame::Change>("Change", "procedure"),
    Constructor<TGlassFrame, &NewAround<TGlassFrame, TCustomForm>>("Create", "constructor(Client: TCustomForm)"),
    Method<TGlassFrame, &TGlassFrame::FrameExtended>("FrameExtended", "function: Boolean"),
    Method<TGlassFrame, &TGlassFrame::IntersectsControl>("IntersectsControl", "function(Control: TControl): Boolean"),
    // TScreen
    Method<TScreen, &TScreen::DisableAlign>("DisableAlign", "procedure"),
    Method<TScreen, &TScreen::EnableAlign>("EnableAlign", "procedure"),
    MethodByCount<TScreen,
                  +[](TScreen* S, const Variant& Point, Integer Default) {
                    // The last argument selects the point reading of the value in MonitorFrom; the
                    // MonitorFromRect entry below passes true.
                    return MonitorFrom(S, Point, Default, false);
                  },
                  Integer(mdNearest)>("MonitorFromPoint",
                                      "function(const Point: IDispatch; MonitorDefault: TMonitorDefaultTo): TMonitor"),
    MethodByCount<TScreen,
                  +[](TScreen* S, const Variant& Rect, Integer Default) { return MonitorFrom(S, Rect, Default, true); },
                  Integer(mdNearest)>("MonitorFromRect",
                                      "function(const Rect: IDispatch; MonitorDefault: TMonitorDefaultTo): TMonitor"),
    MethodByCount<TScreen,
                  +[](TScreen* S, const Variant& Handle, Integer Default) {
                    // The handle is read as 64 bits and then cut to 32, so it does not matter
                    // whether the script holds it signed or unsigned. The handle 0x80000001 may
                    // arrive as 2147483649 or as -2147483647, and both give the same window. The
                    // value is followed first in case it is a reference to a variable.
                    return S->MonitorFromWindow(HWND(Cardinal(DerefVariant(Handle).AsInt64())),
                                                TMonitorDefaultTo(Default));
                  },
                  Integer(mdNearest)>("MonitorFromWindow",
                                      "function(const Handle: THandle; MonitorDefault: TMonitorDefaultTo): TMonitor"),
    Method<TScreen, &TScreen::Realign>("Realign", "procedure"),
    Method<TScreen, +[](TScreen*) {}>("ResetFonts", "procedure"),
    // TScrollingWinControl
    Method<TScrollingWinControl, +[](TScrollingWinControl* S) { return S->AutoScroll(); }>("AutoScrollEnabled",
                                                                                           "function: Boolean"),
    Method<TScrollingWinControl, &TScrollingWinControl::AutoScrollInView>("AutoScrollInView",
                                                                          "procedure(AControl: TControl)"),
    Method<TScrollingWinControl, +[](TScrollingWinControl* S, Integer) { (S->*&TScrollingAccess::CalcAutoRange)(); }>(
        "Resizing", "procedure(State: TWindowState)"),
    Method<TScrollingWinControl, &TScrollingWinControl::DisableAutoRange>("DisableAutoRange", "procedure"),
    Method<TScrollingWinControl, &TScrollingWinControl::EnableAutoRange>("EnableAutoRange", "procedure"),
    Method<TScrollingWinControl, &TScrollingWinControl::ScrollInView>("ScrollInView", "procedure(AControl: TControl)"),

    Event<TCloseEvent>("TCloseEvent"),
    Event<TCloseQueryEvent>("TCloseQueryEvent"),
    Event<TExceptionEvent>("TExceptionEvent"),
    Event<TGetHandleEvent>("TGetHandleEvent"),
    Event<THelpEvent>("THelpEvent"),
    Event<TIdleEvent>("TIdleEvent"),
    Event<TSettingChangeEvent>("TSettingChangeEvent"),
    HandlerType<TShortCutEvent>("TShortCutEvent"),

    Class<TApplication>(),
    Class<TControlScrollBar>(),
    Class<TCustomActiveForm>(),
    Class<TCustomDockForm>(),
    Class<TCustomForm>(),
    Class<TCustomFrame>(),
    Class<TForm>(),
    Class<TFrame>(),
    Class<TGlassFrame>(),
    Class<TMonitor>(),
    Class<TScreen>(),
    Class<TScrollBox>(),
    Class<TScrollingWinControl>(),

    // Each member's ordinal, a Byte.
    TypedConstant("sbHorizontal", 0, varByte),
    TypedConstant("sbVertical", 1, varByte),
    TypedConstant("ssRegular", ssRegular, varByte),
    TypedConstant("ssFlat", ssFlat, varByte),
    TypedConstant("ssHotTrack", ssHotTrack, varByte),
    TypedConstant("wsNormal", wsNormal, varByte),
    TypedConstant("wsMinimized", wsMinimized, varByte),
    TypedConstant("wsMaximized", wsMaximized, varByte),
    TypedConstant("bsNone", bsNone, varByte),
    TypedConstant("bsSingle", bsSingle, varByte),
    TypedConstant("bsSizeable", bsSizeable, varByte),
    TypedConstant("bsDialog", bsDialog, varByte),
    TypedConstant("bsToolWindow", bsToolWindow, varByte),
    TypedConstant("bsSizeToolWin", bsSizeToolWin, varByte),
    TypedConstant("fsNormal", fsNormal, varByte),
    TypedConstant("fsMDIChild", fsMDIChild, varByte),
    TypedConstant("fsMDIForm", fsMDIForm, varByte),
    TypedConstant("fsStayOnTop", fsStayOnTop, varByte),
    TypedConstant("biSystemMenu", biSystemMenu, varByte),
    TypedConstant("biMinimize", biMinimize, varByte),
    TypedConstant("biMaximize", biMaximize, varByte),
    TypedConstant("biHelp", biHelp, varByte),
    TypedConstant("poDesigned", poDesigned, varByte),
    TypedConstant("poDefault", poDefault, varByte),
    TypedConstant("poDefaultPosOnly", poDefaultPosOnly, varByte),
    TypedConstant("poDefaultSizeOnly", poDefaultSizeOnly, varByte),
    TypedConstant("poScreenCenter", poScreenCenter, varByte),
    TypedConstant("poDesktopCenter", poDesktopCenter, varByte),
    TypedConstant("poMainFormCenter", poMainFormCenter, varByte),
    TypedConstant("poOwnerFormCenter", poOwnerFormCenter, varByte),
    TypedConstant("dmDesktop", dmDesktop, varByte),
    TypedConstant("dmPrimary", dmPrimary, varByte),
    TypedConstant("dmMainForm", dmMainForm, varByte),
    TypedConstant("dmActiveForm", dmActiveForm, varByte),
    TypedConstant("poNone", poNone, varByte),
    TypedConstant("poProportional", poProportional, varByte),
    TypedConstant("poPrintToFit", poPrintToFit, varByte),
    TypedConstant("saIgnore", 0, varByte),
    TypedConstant("saRestore", 1, varByte),
    TypedConstant("saMinimize", 2, varByte),
    TypedConstant("saMaximize", 3, varByte),
    TypedConstant("tbHorizontal", 0, varByte),
    TypedConstant("tbVertical", 1, varByte),
    TypedConstant("caNone", caNone, varByte),
    TypedConstant("caHide", caHide, varByte),
    TypedConstant("caFree", caFree, varByte),
    TypedConstant("caMinimize", caMinimize, varByte),
    TypedConstant("fsCreating", fsCreating, varByte),
    TypedConstant("fsVisible", fsVisible, varByte),
    TypedConstant("fsShowing", fsShowing, varByte),
    TypedConstant("fsModal", fsModal, varByte),
    TypedConstant("fsCreatedMDIChild", fsCreatedMDIChild, varByte),
    TypedConstant("fsActivated", fsActivated, varByte),
    TypedConstant("pmNone", pmNone, varByte),
    TypedConstant("pmAuto", pmAuto, varByte),
    TypedConstant("pmExplicit", pmExplicit, varByte),
    TypedConstant("afbNone", afbNone, varByte),
    TypedConstant("afbSingle", afbSingle, varByte),
    TypedConstant("afbSunken", afbSunken, varByte),
    TypedConstant("afbRaised", afbRaised, varByte),
    TypedConstant("mdNearest", mdNearest, varByte),
    TypedConstant("mdNull", mdNull, varByte),
    TypedConstant("mdPrimary", mdPrimary, varByte),
    TypedConstant("tmShow", 0, varByte),
    TypedConstant("tmHide", 1, varByte),

    // The records' fields
    RecordField<WCMHintShow, &TCMHintShow::Msg>("Msg", "Cardinal"),
    RecordField<WCMHintShow, &TCMHintShow::Reserved>("Reserved", "Integer"),
    RecordField<WCMHintShow, &TCMHintShow::Result>("Result", "Integer"),
    RecordField<WCMHintShowPause, &TCMHintShowPause::Msg>("Msg", "Cardinal"),
    RecordField<WCMHintShowPause, &TCMHintShowPause::WasActive>("WasActive", "Integer"),
    RecordField<WCMHintShowPause, &TCMHintShowPause::Result>("Result", "Integer"),
    RecordField<WCursorRec, &TCursorRec::Index>("Index", "Integer"),
    RecordField<WHintInfo, &THintInfo::HintControl>("HintControl", "TControl"),
    RecordField<WHintInfo, &THintInfo::HintMaxWidth>("HintMaxWidth", "Integer"),
    RecordField<WHintInfo, &THintInfo::HintColor>("HintColor", "TColor"),
    RecordField<WHintInfo, &THintInfo::ReshowTimeout>("ReshowTimeout", "Integer"),
    RecordField<WHintInfo, &THintInfo::HideTimeout>("HideTimeout", "Integer"),
    RecordField<WHintInfo, &THintInfo::HintStr>("HintStr", "string"),
    RecordField<WPopupForm, &TPopupForm::FormID>("FormID", "Integer"),
    RecordField<WPopupForm, &TPopupForm::Form>("Form", "TCustomForm"),
    RecordField<WPopupForm, &TPopupForm::WasPopup>("WasPopup", "Boolean"),
    RecordField<WPopupWnd, &TPopupWnd::ID>("ID", "Integer"),

    // IDesignerHook
    InterfaceProperty<IDesignerHook>("IsControl", "Boolean", "GetIsControl", "SetIsControl"),
    InterfaceProperty<IDesignerHook>("Form", "TCustomForm", "GetCustomForm", "SetCustomForm"),
    // TApplication
    Property<TApplication, &TApplication::Active>("Active", "Boolean"),
    Property<TApplication, +[](TApplication* A) { return A->ActionUpdateDelay; },
             +[](TApplication* A, Integer V) { A->ActionUpdateDelay = V; }>("ActionUpdateDelay", "Integer"),
    Property<TApplication,
             +[](TApplication*) {
               // The application object is not needed: the answer comes from the window system's
               // active window, tested the same way as in ForegroundTask.
               const HWND Active = GetActiveWindow();
               // A window that no control of the library stands for is reported as 0, so scripts
               // do not receive the handle of a window they could not match to a form.
               return Cardinal(Active && FindControl(Active) ? Active : 0);
             }>("ActiveFormHandle", "HWND"),
    Property<TApplication, +[](TApplication* A) { return A->AllowTesting; },
             +[](TApplication* A, bool V) { A->AllowTesting = V; }>("AllowTesting", "Boolean"),
    Property<TApplication, +[](TApplication* A) { return A->AutoDragDocking; },
             +[](TApplication* A, bool V) { A->AutoDragDocking = V; }>("AutoDragDocking", "Boolean"),
    // Help goes through the application's help commands; there is no help system object.
    Property<TApplication, +[](TApplication*) { return InterfaceValue(nullptr); }>("HelpSystem", "IHelpSystem"),
    Property<TApplication,
             +[](TApplication* A) {
               // There may be no screen object or no active form; both lead to the application's
               // own help file below.
               TCustomForm* F = Screen ? Screen->ActiveCustomForm() : nullptr;
               // A form's help file takes precedence only when it is set. With "app.hlp" on the
               // application, an active form naming "form.hlp" answers "form.hlp", and one with an
               // empty name answers "app.hlp".
               return F && !F->HelpFile().empty() ? F->HelpFile() : A->HelpFile();
             }>("CurrentHelpFile", "string"),
    Property<TApplication, +[](TApplication* A) { return Cardinal(A->DialogHandle()); },
             +[](TApplication* A, Cardinal V) { A->SetDialogHandle(HWND(V)); }>("DialogHandle", "HWND"),
    Property<TApplication, &TApplication::ExeName>("ExeName", "string"),
    Property<TApplication, +[](TApplication* A) { return Cardinal(A->Handle()); },
             +[](TApplication* A, Cardinal V) { A->SetHandle(HWND(V)); }>("Handle", "HWND"),
    Property<TApplication, +[](TApplication* A) { return A->HelpFile(); },
             +[](TApplication* A, const AnsiString& V) { A->SetHelpFile(V); }>("HelpFile", "string"),
    Property<TApplication, +[](TApplication* A) { return A->Hint(); },
             +[](TApplication* A, const AnsiString& V) { A->SetHint(V); }>("Hint", "string"),
    Property<TApplication, &TApplication::HintColor, &TApplication::SetHintColor>("HintColor", "TColor"),
    Property<TApplication, &TApplication::HintHidePause, &TApplication::SetHintHidePause>("HintHidePause", "Integer"),
    Property<TApplication, &TApplication::HintPause, &TApplication::SetHintPause>("HintPause", "Integer"),
    Property<TApplication, &TApplication::HintShortCuts, &TApplication::SetHintShortCuts>("HintShortCuts", "Boolean"),
    Property<TApplication, &TApplication::HintShortPause, &TApplication::SetHintShortPause>("HintShortPause",
                                                                                            "Integer"),
    Property<TApplication, &TApplication::Icon>("Icon", "TIcon"),
    Property<TApplication, &TApplication::MainForm>("MainForm", "TForm"),
    Property<TApplication,
             +[](TApplication* A) {
               // Held in a local so that the test and the use below concern the same form.
               TForm* F = A->MainForm();
               // Answers 0 while there is no main form or its window has not been made. Testing
               // HandleAllocated first keeps the mere reading of this property from creating the
               // window.
               return Cardinal(F && F->HandleAllocated() ? F->Handle() : 0);
             }>("MainFormHandle", "HWND"),
    Property<TApplication, &TApplication::ModalLevel>("ModalLevel", "Integer"),
    Property<TApplication, +[](TApplication* A) { return A->ModalPopupMode; },
             +[](TApplication* A, Integer V) { A->ModalPopupMode = TPopupMode(V); }>("ModalPopupMode", "TPopupMode"),
    Property<TApplication, +[](TApplication* A) { return A->BiDiMode; },
             +[](TApplication* A, Integer V) { A->BiDiMode = TBiDiMode(V); }>("BiDiMode", "TBiDiMode"),
    Property<TApplication, +[](TApplication* A) { return A->BiDiKeyboard; },
             +[](TApplication* A, const AnsiString& V) { A->BiDiKeyboard = V; }>("BiDiKeyboard", "string"),
    Property<TApplication, +[](TApplication* A) { return A->NonBiDiKeyboard; },
             +[](TApplication* A, const AnsiString& V) { A->NonBiDiKeyboard = V; }>("NonBiDiKeyboard", "string"),
    Property<TApplication, +[](TApplication*) { return Cardinal(0); }>("PopupControlWnd", "HWND"),
    Property<TApplication, &TApplication::ShowHint, &TApplication::SetShowHint>("ShowHint", "Boolean"),
    Property<TApplication, &TApplication::ShowMainForm, &TApplication::SetShowMainForm>("ShowMainForm", "Boolean"),
    Property<TApplication, &TApplication::Terminated>("Terminated", "Boolean"),
    Property<TApplication, +[](TApplication* A) { return A->Title(); },
             +[](TApplication* A, const AnsiString& V) { A->SetTitle(V); }>("Title", "string"),
    Property<TApplication, +[](TApplication* A) { return A->UpdateFormatSettings; },
             +[](TApplication* A, bool V) { A->UpdateFormatSettings = V; }>("UpdateFormatSettings", "Boolean"),
    Property<TApplication, +[](TApplication* A) { return A->UpdateMetricSettings; },
             +[](TApplication* A, bool V) { A->UpdateMetricSettings = V; }>("UpdateMetricSettings", "Boolean"),
    // TControlScrollBar
    Property<TControlScrollBar, &TControlScrollBar::Kind>("Kind", "TScrollBarKind"),
    Property<TControlScrollBar, &TControlScrollBar::ScrollPos>("ScrollPos", "Integer"),
    // TCustomActiveForm
    Property<TCustomActiveForm, +[](TCustomActiveForm* F) { return F->Visible(); },
             +[](TCustomActiveForm* F, bool V) { F->SetVisible(V); }>("Visible", "Boolean"),
    // TCustomDockForm
    Property<TCustomDockForm, &TCustomDockForm::AutoScroll, &TCustomDockForm::SetAutoScroll>("AutoScroll", "Boolean"),
    Property<TCustomDockForm, &TCustomDockForm::BorderStyle, &TCustomDockForm::SetBorderStyle>("BorderStyle",
                                                                                               "TFormBorderStyle"),
    Property<TCustomDockForm, &TCustomDockForm::FormStyle, &TCustomDockForm::SetFormStyle>("FormStyle", "TFormStyle"),
    // TCustomForm
    Property<TCustomForm, &TCustomForm::Active>("Active", "Boolean"),
    Property<TCustomForm, &GetCustomFormGlassFrame, &SetCustomFormGlassFrame>("GlassFrame", "TGlassFrame"),
    Property<TCustomForm, &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl>("ActiveControl", "TWinControl"),
    Property<TCustomForm, &TCustomForm::Action, &TCustomForm::SetAction>("Action", "TBasicAction"),
    // No embedded document objects: no control is the active one.
    Property<TCustomForm, +[](TCustomForm*) { return static_cast<TWinControl*>(nullptr); },
             +[](TCustomForm*, TWinControl*) {}>("ActiveOleControl", "TWinControl"),
    Property<TCustomForm, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle>("BorderStyle", "TFormBorderStyle"),
    Property<TCustomForm, &TCustomForm::Canvas>("Canvas", "TCanvas"),
    Property<TCustomForm, +[](TCustomForm* F) { return F->Caption(); },
             +[](TCustomForm* F, const AnsiString& V) { F->SetCaption(V); }>("Caption", "TCaption"),
    Property<TCustomForm, &TCustomForm::Color, &TCustomForm::SetColor>("Color", "TColor"),
    Property<TCustomForm, +[](TCustomForm* F) { return InterfaceValue(FormDesigner(F).Get()); },
             +[](TCustomForm* F, const Variant& V) { SetFormDesigner(F, InterfaceArg<IDesignerHook>(V).Get()); }>(
        "Designer", "IDesignerHook"),
    Property<TCustomForm, &TCustomForm::DropTarget, &TCustomForm::SetDropTarget>("DropTarget", "Boolean"),
    Property<TCustomForm, &TCustomForm::Font, &TCustomForm::SetFont>("Font", "TFont"),
    Property<TCustomForm, &FormStateBits>("FormState", "TFormState"),
    Property<TCustomForm, +[](TCustomForm* F) { return F->HelpFile(); },
             +[](TCustomForm* F, const AnsiString& V) { F->SetHelpFile(V); }>("HelpFile", "string"),
    Property<TCustomForm, &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview>("KeyPreview", "Boolean"),
    Property<TCustomForm, &TCustomForm::Menu, &TCustomForm::SetMenu>("Menu", "TMainMenu"),
    Property<TCustomForm, &TCustomForm::ModalResult, &TCustomForm::SetModalResult>("ModalResult", "TModalResult"),
    Property<TCustomForm, &TCustomForm::Monitor>("Monitor", "TMonitor"),
    Property<TCustomForm, +[](TCustomForm* F) { return InterfaceValue(FormOleObject(F).Get()); },
             +[](TCustomForm* F, const Variant& V) { SetFormOleObject(F, InterfaceArg<IOleForm>(V).Get()); }>(
        "OleFormObject", "IOleForm"),
    Property<TCustomForm, &TCustomForm::PopupMode, &TCustomForm::SetPopupMode>("PopupMode", "TPopupMode"),
    Property<TCustomForm, &TCustomForm::PopupParent, &TCustomForm::SetPopupParent>("PopupParent", "TCustomForm"),
    Property<TCustomForm, &TCustomForm::ScreenSnap, &TCustomForm::SetScreenSnap>("ScreenSnap", "Boolean"),
    Property<TCustomForm, &TCustomForm::SnapBuffer, &TCustomForm::SetSnapBuffer>("SnapBuffer", "Integer"),
    Property<TCustomForm, &TCustomForm::WindowState, &TCustomForm::SetWindowState>("WindowState", "TWindowState"),
    // TForm
    Property<TForm, +[](TForm*) { return static_cast<TForm*>(nullptr); }>("ActiveMDIChild", "TForm"),
    Property<TForm, +[](TForm*) { return Cardinal(0); }>("ClientHandle", "HWND"),
    Property<TForm, +[](TForm* F) { return InterfaceValue(F->DockManager()); },
             +[](TForm* F, const Variant& V) { F->SetDockManager(DockManagerArg(V).Get()); }>("DockManager",
                                                                                              "IDockManager"),
    Property<TForm, +[](TForm*) { return 0; }>("MDIChildCount", "Integer"),
    Property<TForm,
             +[](TForm*, Integer Index) -> TForm* {
               // MDIChildCount is always 0, so no index is valid and each one raises:
               // MDIChildren[0] reports "List index out of bounds (0)". The return type is written
               // out because a lambda that only throws would otherwise be taken to return nothing,
               // which does not suit a property of type TForm.
               throw EListError(Format("List index out of bounds (%d)", {Index}));
             }>("MDIChildren", "TForm"),
    Property<TForm, +[](TForm*) { return Byte(0); }, +[](TForm*, Integer) {}>("TileMode", "TTileMode"),
    // TMonitor
    Property<TMonitor, &TMonitor::Handle>("Handle", "HMONITOR"),
    Property<TMonitor, &TMonitor::MonitorNum>("MonitorNum", "Integer"),
    Property<TMonitor, &TMonitor::Left>("Left", "Integer"),
    Property<TMonitor, &TMonitor::Height>("Height", "Integer"),
    Property<TMonitor, &TMonitor::Top>("Top", "Integer"),
    Property<TMonitor, &TMonitor::Width>("Width", "Integer"),
    Property<TMonitor, +[](TMonitor* M) { return NewRecord<WRect>(M->BoundsRect()); }>("BoundsRect", "TRect"),
    Property<TMonitor, +[](TMonitor* M) { return NewRecord<WRect>(M->WorkareaRect()); }>("WorkareaRect", "TRect"),
    Property<TMonitor, &TMonitor::Primary>("Primary", "Boolean"),
    // TScreen
    Property<TScreen, &TScreen::ActiveControl>("ActiveControl", "TWinControl"),
    Property<TScreen, &TScreen::ActiveCustomForm>("ActiveCustomForm", "TCustomForm"),
    Property<TScreen, &TScreen::ActiveForm>("ActiveForm", "TForm"),
    Property<TScreen, &TScreen::CustomFormCount>("CustomFormCount", "Integer"),
    Property<TScreen, &TScreen::CustomForms>("CustomForms", "TCustomForm"),
    Property<TScreen, +[](TScreen*) { return Integer(crSizeAll - crHandPoint + 1); }>("CursorCount", "Integer"),
    Property<TScreen, +[](TScreen* S) { return Integer(S->Cursor()); },
             +[](TScreen* S, Integer V) { S->SetCursor(TCursor(V)); }>("Cursor", "TCursor"),
    Property<TScreen, +[](TScreen* S, Integer Index) { return Cardinal(S->Cursors(Index)); },
             +[](TScreen* S, Integer Index, Cardinal V) { S->SetCursors(Index, HCURSOR(V)); }>("Cursors", "HCURSOR"),
    Property<TScreen, &TScreen::DataModules>("DataModules", "TDataModule"),
    Property<TScreen, &TScreen::DataModuleCount>("DataModuleCount", "Integer"),
    Property<TScreen, &TScreen::FocusedForm, &TScreen::SetFocusedForm>("FocusedForm", "TCustomForm"),
    Property<TScreen, +[](TScreen*) { return static_cast<TList*>(nullptr); }>("SaveFocusedList", "TList"),
    Property<TScreen, &TScreen::MonitorCount>("MonitorCount", "Integer"),
    Property<TScreen, &TScreen::Monitors>("Monitors", "TMonitor"),
    Property<TScreen, +[](TScreen* S) { return NewRecord<WRect>(S->DesktopRect()); }>("DesktopRect", "TRect"),
    Property<TScreen, &TScreen::DesktopHeight>("DesktopHeight", "Integer"),
    Property<TScreen, &TScreen::DesktopLeft>("DesktopLeft", "Integer"),
    Property<TScreen, &TScreen::DesktopTop>("DesktopTop", "Integer"),
    Property<TScreen, &TScreen::DesktopWidth>("DesktopWidth", "Integer"),
    Property<TScreen, +[](TScreen* S) { return NewRecord<WRect>(S->WorkAreaRect()); }>("WorkareaRect", "TRect"),
    Property<TScreen, +[](TScreen* S) { return S->WorkAreaRect().Height(); }>("WorkAreaHeight", "Integer"),
    Property<TScreen, +[](TScreen* S) { return S->WorkAreaRect().Left; }>("WorkAreaLeft", "Integer"),
    Property<TScreen, +[](TScreen* S) { return S->WorkAreaRect().Top; }>("WorkAreaTop", "Integer"),
    Property<TScreen, +[](TScreen* S) { return S->WorkAreaRect().Width(); }>("WorkAreaWidth", "Integer"),
    Property<TScreen, &TScreen::HintFont, +[](TScreen* S, TFont* V) { S->HintFont()->Assign(V); }>("HintFont", "TFont"),
    Property<TScreen, &TScreen::IconFont, +[](TScreen* S, TFont* V) { S->IconFont()->Assign(V); }>("IconFont", "TFont"),
    Property<TScreen, &TScreen::MenuFont, +[](TScreen* S, TFont* V) { S->MenuFont()->Assign(V); }>("MenuFont", "TFont"),
    Property<TScreen, &TScreen::Fonts>("Fonts", "TStrings"),
    Property<TScreen, &TScreen::FormCount>("FormCount", "Integer"),
    Property<TScreen, &TScreen::Forms>("Forms", "TForm"),
    // The input methods of the window system are not listed here: no input method editor is known.
    Property<TScreen, +[](TScreen*) { return static_cast<TStrings*>(nullptr); }>("Imes", "TStrings"),
    Property<TScreen, +[](TScreen*) { return AnsiString(); }>("DefaultIme", "string"),
    Property<TScreen, +[](TScreen*) { return Cardinal(0); }>("DefaultKbLayout", "HKL"),
    Property<TScreen, &TScreen::Height>("Height", "Integer"),
    Property<TScreen, &TScreen::PixelsPerInch>("PixelsPerInch", "Integer"),
    Property<TScreen, &TScreen::PrimaryMonitor>("PrimaryMonitor", "TMonitor"),
    Property<TScreen, &TScreen::Width>("Width", "Integer"),

    Variable<+[] { return Application; },
             +[](TApplication* V) { ReplaceGlobal(Application, gLibraryApplication, V, "Application"); }>(
        "Application"),
    Variable<+[] { return Screen; }, +[](TScreen* V) { ReplaceGlobal(Screen, gLibraryScreen, V, "Screen"); }>("Screen"),
    Variable<+[] { return Integer(NativeInt(gCtl3DBtnWndProc)); },
             +[](Integer V) { gCtl3DBtnWndProc = Pointer(NativeInt(V)); }>("Ctl3DBtnWndProc"),
};

}  // namespace

// The unit is built on the first call and kept, so callers share one object and may hold on to the
// reference. It refers to the table above rather than to any state that Finalize_Forms_2007
// clears.
const bind::TUnit& Forms_2007() {
  static const bind::TUnit Unit{"Forms_2007", cEntries};
  return Unit;
}

// Returns the shared state to what it was before scripts ran. It may be called when nothing was
// replaced, and a second call finds null pointers and empty maps and changes nothing. Afterwards a
// new replacement records the library's objects afresh.
void Finalize_Forms_2007() {
  // Set only if a script replaced Application at least once. When it is null the global was never
  // touched and must not be overwritten with null.
  if (gLibraryApplication) {
    // A script's object can outlive the bindings, so its notification is withdrawn while
    // Application still points at it. If the library's own object is already back, either set by
    // the script or restored by GlobalFreed, there is no notification to withdraw.
    if (Application != gLibraryApplication) RemoveFreeNotification(Application, {&GlobalFreed, nullptr});
    // The script's object is only taken out of the global, not freed, since the script's own hold
    // on it decides how long it lives.
    Application = gLibraryApplication;
  }
  // Screen is handled apart from Application because a script may have replaced just one of the
  // two.
  if (gLibraryScreen) {
    if (Screen != gLibraryScreen) RemoveFreeNotification(Screen, {&GlobalFreed, nullptr});
    Screen = gLibraryScreen;
  }
  // Cleared only after both globals are restored, because the steps above still need these
  // pointers. From here on null again means that nothing has been replaced.
  gLibraryApplication = nullptr;
  gLibraryScreen = nullptr;
  gCtl3DBtnWndProc = nullptr;
  // Windows a script disabled and never enabled again take input again.
  for (const auto& [Id, List] : gTaskWindowLists) EnableTaskWindows(List);
  // The lists go only after their windows have been enabled by the loop above. gNextHandle is not
  // reset, so a number kept from before does not come to stand for an entry made later.
  gTaskWindowLists.clear();
  // Saved focus states are simply dropped. Unlike a disabled window, a focus that was not given
  // back blocks nothing, and moving it now would disturb whatever the user is working in.
  gFocusStates.clear();
}

}  // namespace qw
