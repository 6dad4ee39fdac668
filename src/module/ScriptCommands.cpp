/*
 * Binds command names to the script document behind the view in which a command was given. The
 * launcher hands over a view, the view's owner document is asked for the interface that does the
 * work, and the call goes to that document. Where no such document is found, a command does
 * nothing and a state query with a handler answers disabled. An exception raised while a command
 * runs is shown to the user, whereas the state queries do not catch theirs.
 */
#include "module/ScriptCommands.h"

#include "base/SafeCall.h"
#include "module/ScriptModule.idl.h"
#include "server/ServerImplementation.h"
#include "runtime/Dialogs.h"

namespace qw {

using namespace RT_ClientServerInterface;
using ScriptModule::IDesignerTabs;
using ScriptModule::IScriptDocumentCommands;

namespace {

ComPtr<IServerDocument> OwnerOf(IServerDocumentView* View) {
  return View ? OleCheck(&IServerDocumentView::GetOwnerDocument, View) : nullptr;
}

/// The script document of the view the command was given in; nil for any other view.
template <class I>
ComPtr<I> DocumentOf(IServerDocumentView* View) {
  ComPtr<I> Result;
  if (ComPtr<IServerDocument> Owner = OwnerOf(View)) Supports(Owner, Result);
  return Result;
}

using TCommand = HRESULT (IScriptDocumentCommands::*)();
using TState = HRESULT (IScriptDocumentCommands::*)(LongBool*);

// The method is a template argument, so each command gets a plain function of its own that fits
// the launcher's callback; there is nothing to allocate or to look up at run time.
template <TCommand Command>
void Run(IServerDocumentView* View, TCommandBuffer) {
  try {
    if (ComPtr<IScriptDocumentCommands> Doc = DocumentOf<IScriptDocumentCommands>(View))
      OleCheck((Doc.Get()->*Command)());
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

template <TState State>
void StateOf(IServerDocumentView* View, std::string_view, LongBool& Enabled, LongBool&, LongBool&, TCommandBuffer,
             TCommandBuffer) {
  ComPtr<IScriptDocumentCommands> Doc = DocumentOf<IScriptDocumentCommands>(View);
  // Only Enabled is written; the other two flags keep whatever the launcher put there.
  Enabled = Doc ? OleCheck(State, Doc) : LongBool(0);
}

void ToggleFormDesigner(IServerDocumentView* View, TCommandBuffer) {
  try {
    // The current state is read and its negation passed back: a shown designer reads nonzero, so 0
    // is passed and the code view returns.
    if (ComPtr<IDesignerTabs> Tabs = DocumentOf<IDesignerTabs>(View))
      OleCheck(Tabs->ShowDesigner(!OleCheck(&IDesignerTabs::GetDesignerShown, Tabs)));
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

void ToggleFormDesignerState(IServerDocumentView* View, std::string_view, LongBool& Enabled, LongBool&, LongBool&,
                             TCommandBuffer, TCommandBuffer) {
  Enabled = DocumentOf<IDesignerTabs>(View) ? -1 : 0;
}

}  // namespace

void RegisterScriptDebuggerCommands(TCommandLauncher& Launcher) {
  using I = IScriptDocumentCommands;
  Launcher.RegisterCommand("RunMacro", &Run<&I::Run>, &StateOf<&I::CanRun>);
  Launcher.RegisterCommand("RunToCursor", &Run<&I::RunToCursor>, &StateOf<&I::CanRunToCursor>);
  Launcher.RegisterCommand("StepInto", &Run<&I::StepInto>, &StateOf<&I::CanStepInto>);
  Launcher.RegisterCommand("StepOver", &Run<&I::StepOver>, &StateOf<&I::CanStepOver>);
  Launcher.RegisterCommand("ToggleBreakPoint", &Run<&I::ToggleBreakPointAtCaret>, &StateOf<&I::CanToggleBreakPoint>);
  Launcher.RegisterCommand("ShowEvaluateDialog", &Run<&I::ShowEvaluateDialog>, &StateOf<&I::CanShowEvaluateDialog>);
  Launcher.RegisterCommand("AddBreakPoint", &Run<&I::AddBreakPoint>, &StateOf<&I::CanAddBreakPoint>);
  // No state handler is given here, so the document is looked up only when the command runs.
  Launcher.RegisterCommand("AddWatch", &Run<&I::AddWatch>, nullptr);
  Launcher.RegisterCommand("Stop", &Run<&I::Stop>, &StateOf<&I::CanStop>);
  Launcher.RegisterCommand("SetProjectStartupProc", &Run<&I::SetProjectStartupProc>,
                           &StateOf<&I::CanSetProjectStartupProc>);
  Launcher.RegisterCommand("ToggleFormDesigner", &ToggleFormDesigner, &ToggleFormDesignerState);
}

}  // namespace qw
