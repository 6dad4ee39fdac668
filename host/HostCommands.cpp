/*
 * Builds the constant tables behind the host's menu bar and answers which text starts a line
 * comment in a given file. Small constexpr builders fill a THostCommand for one of three targets,
 * a TMainWindow member, an ITextEditorCommands member or a module process name, and leave the
 * other two null. The menu arrays are made of these entries, and HostMenus hands out views of them
 * without copying. Nothing runs here: an entry only says what to call and which query enables it.
 */
#include "HostCommands.h"

#include "HostMainWindow.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "platform/Window.h"

namespace qwhost {

using namespace qw;

namespace {

using I = ITextEditorCommands;
using W = TMainWindow;

// The modifiers are flag bits joined to the key code, so Key('Z', true, true) is 'Z' | scCtrl |
// scShift. An item without a shortcut passes plain 0 instead.
constexpr TShortCut Key(Word K, bool Ctrl = false, bool Shift = false) {
  return TShortCut(K | (Ctrl ? scCtrl : 0) | (Shift ? scShift : 0));
}

// Has no target at all; IsLine recognises it by its caption, which must be exactly one dash.
constexpr THostCommand Line{"-"};

/// A command of the host.
constexpr THostCommand HostItem(const char* Caption, TShortCut K, THostRun Run, THostState State = nullptr) {
  // The two values fill Caption and Key by position, so those must stay the first two fields of
  // THostCommand. The other fields keep their defaults.
  THostCommand C{Caption, K};
  C.Host = Run;
  C.HostState = State;
  return C;
}
/// An editor command of the front text document.
constexpr THostCommand EditorItem(const char* Caption, TShortCut K, TEditorRun Run, TEditorState State = nullptr,
                                  bool InTextMenu = false, const char* Params = "") {
  // Params is kept as a bare pointer, so it must outlive the table; the string literals used here
  // do.
  THostCommand C{Caption, K};
  C.Editor = Run;
  C.EditorState = State;
  C.InTextMenu = InTextMenu;
  C.Params = Params;
  return C;
}
/// Commenting or uncommenting the selected lines with the line comment of the document's language.
constexpr THostCommand CommentItem(const char* Caption, TEditorRun Run) {
  // Starts from EditorItem with no shortcut and no state query, then sets the flag that adds the
  // comment text to the parameters.
  THostCommand C = EditorItem(Caption, 0, Run);
  C.LineComment = true;
  return C;
}
/// A command that stops or pauses a running script: its key works in every window of the
/// program, the running script's forms among them.
constexpr THostCommand RunControl(THostCommand C) {
  // Takes a finished command by value and returns the marked copy, so it can wrap any builder: a
  // module item for Stop, a host item for Pause.
  C.ControlsRun = true;
  return C;
}
/// A command the module registered with its command launcher.
constexpr THostCommand ModuleItem(const char* Caption, TShortCut K, const char* Process, bool InTextMenu = false) {
  // Sets no state query, since the table has fields for one only for host and editor commands.
  THostCommand C{Caption, K};
  C.Module = Process;
  C.InTextMenu = InTextMenu;
  return C;
}

// Shortcuts the editor's own key map keeps (Ctrl+Z, Ctrl+C, Ctrl+F, F3, ...) reach the editor
// first; the same command from the menu or another panel comes here.
const THostCommand cFile[] = {
    HostItem("&New...", 0, &W::NewDocument),
    HostItem("&Open...", Key('O', true), &W::OpenDocumentDialog),
    HostItem("&Save", Key('S', true), &W::SaveCurrent, &W::HasDocument),
    HostItem("Save &As...", 0, &W::SaveCurrentAs, &W::HasDocument),
    HostItem("&Close", Key(VK_F4, true), &W::CloseCurrent, &W::HasDocument),
    Line,
    EditorItem("&Print...", Key('P', true), &I::Print, nullptr, false, "ShowDialog=True"),
    HostItem("Print Pre&view", 0, &W::PrintPreview, &W::HasTextDocument),
    Line,
    HostItem("E&xit", 0, &W::Exit),
};

// Delete shares the CutState query with Cut, so a change to that query affects both items.
const THostCommand cEdit[] = {
    EditorItem("&Undo", Key('Z', true), &I::Undo, &I::UndoState),
    EditorItem("&Redo", Key('Z', true, true), &I::Redo, &I::RedoState),
    Line,
    EditorItem("Cu&t", Key('X', true), &I::Cut, &I::CutState, true),
    EditorItem("&Copy", Key('C', true), &I::Copy, &I::CopyState, true),
    EditorItem("&Paste", Key('V', true), &I::Paste, &I::PasteState, true),
    EditorItem("&Delete", 0, &I::DeleteSelection, &I::CutState),
    EditorItem("Select &All", Key('A', true), &I::SelectAll, nullptr, true),
    Line,
    EditorItem("&Indent Block", Key('I', true, true), &I::IndentBlock),
    EditorItem("U&nindent Block", Key('U', true, true), &I::UnindentBlock),
    CommentItem("Co&mment Lines", &I::CommentLines),
    CommentItem("Unc&omment Lines", &I::UncommentLines),
    EditorItem("Upper Case", 0, &I::UpperCaseSelection, &I::SelectionState),
    EditorItem("Lower Case", 0, &I::LowerCaseSelection, &I::SelectionState),
    Line,
    EditorItem("Code &Templates", Key('J', true), &I::ShowCodeTemplates),
    EditorItem("Collapse All Outlines", 0, &I::CollapseAllOutlines),
    EditorItem("Expand All Outlines", 0, &I::ExpandAllOutlines),
};

// The two searches in files go to the module by process name; the other items call the front
// editor directly.
const THostCommand cSearch[] = {
    EditorItem("&Find...", Key('F', true), &I::ShowFindDialog, nullptr, true),
    EditorItem("&Replace...", Key('R', true), &I::ShowReplaceDialog),
    EditorItem("Find &Next", Key(VK_F3), &I::FindNext),
    EditorItem("Find &Selected Text", Key(VK_F3, true), &I::FindSelectedText, &I::SelectionState),
    Line,
    ModuleItem("Find in F&iles...", Key('F', true, true), "FindInFiles"),
    ModuleItem("Replace in Fi&les...", Key('H', true, true), "ReplaceInFiles"),
    Line,
    EditorItem("&Go to Line...", Key('G', true), &I::GotoLine, nullptr, true),
};

// Process names are plain strings the compiler cannot check against the module, so renaming a
// process there means changing it here too.
const THostCommand cScript[] = {
    ModuleItem("&Run", Key(VK_F9), "RunMacro"),
    ModuleItem("Run to &Cursor", Key(VK_F4), "RunToCursor", true),
    ModuleItem("Step &Into", Key(VK_F7), "StepInto"),
    ModuleItem("Step &Over", Key(VK_F8), "StepOver"),
    RunControl(ModuleItem("&Stop", Key(VK_F2, true), "Stop")),
    RunControl(HostItem("&Pause", Key(VK_PAUSE, true), &W::PauseScript, &W::ScriptRunning)),
    Line,
    ModuleItem("Toggle &Breakpoint", Key(VK_F5), "ToggleBreakPoint", true),
    ModuleItem("&Add Breakpoint...", 0, "AddBreakPoint"),
    ModuleItem("Add &Watch...", Key(VK_F5, true), "AddWatch", true),
    ModuleItem("&Evaluate...", Key(VK_F7, true), "ShowEvaluateDialog", true),
    Line,
    ModuleItem("Set Project Start&up Procedure", 0, "SetProjectStartupProc"),
    ModuleItem("Toggle &Form Designer", Key(VK_F12), "ToggleFormDesigner", true),
};

// Each span takes its length from its array, so a new item needs no count changed. The order of
// the rows is the order of the menu bar.
const THostMenu cMenus[] = {
    {"&File", cFile},
    {"&Edit", cEdit},
    {"&Search", cSearch},
    {"S&cript", cScript},
};

}  // namespace

// The span refers to static arrays and stays valid as long as the program runs.
std::span<const THostMenu> HostMenus() { return cMenus; }

// The text from the last dot on decides: "a.b.py" gives ".py" and so "#". The answer views a
// string literal, so it does not depend on FileName staying alive.
std::string_view LineCommentOf(std::string_view FileName) {
  struct TComment {
    std::string_view Extension, Comment;
  };
  // Extensions are listed with their dot because the text compared with them starts at the dot.
  static constexpr TComment cComments[] = {{".vbs", "'"}, {".bas", "'"}, {".tcl", "#"},  {".py", "#"},
                                           {".pl", "#"},  {".pm", "#"},  {".sql", "--"}, {".ini", ";"}};
  // A name without a dot gets an empty extension, which equals no entry and ends at the "//"
  // below.
  const size_t Dot = FileName.rfind('.');
  const std::string_view Extension = Dot == std::string_view::npos ? std::string_view() : FileName.substr(Dot);
  for (const TComment& C : cComments)
    if (SameText(C.Extension, Extension)) return C.Comment;
  return "//";
}

}  // namespace qwhost
