// The editor commands of a text document: most run the editor control's command of the same
// name on the active pane; the rest are the window's parameter-string commands, preferences
// toggles and the command states.
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "components/editor/EditorCommands.h"
#include "components/editor/Search.h"
#include "editor/TextDocument.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "platform/Window.h"
#include "runtime/Param.h"

namespace qw {

// The commands that are the control's command of the same name.
#define QW_CONTROL_COMMANDS(X)                                                                                         \
  X(DeleteSelection)                                                                                                   \
  X(Cut) X(Copy) X(DeleteCharRight) X(DeleteCharLeft) X(DeleteLine) X(DeleteWordLeft) X(DeleteToLineEnd)               \
      X(DeleteWordRight) X(DuplicateSelection) X(ColumnSelectPageDown) X(ColumnSelectPageUp) X(ColumnSelectWordLeft)   \
          X(ColumnSelectWordRight) X(ColumnSelectWindowBottom) X(ColumnSelectDocumentStart) X(ColumnSelectDocumentEnd) \
              X(ColumnSelectLineStart) X(ColumnSelectLineEnd) X(ColumnSelectWindowTop) X(SelectLineUp)                 \
                  X(SelectWordLeft) X(ColumnSelectCharRight) X(ColumnSelectLineUp) X(ColumnSelectLineDown)             \
                      X(ColumnSelectCharLeft) X(SelectPageDown) X(SelectLineDown) X(SelectWordRight)                   \
                          X(SelectDocumentStart) X(SelectLineStart) X(SelectWindowBottom) X(SelectDocumentEnd)         \
                              X(SelectLineEnd) X(SelectPageUp) X(SelectCharRight) X(SelectCharLeft) X(SelectWindowTop) \
                                  X(FindNext) X(IndentBlock) X(InsertLineBreak) X(NewLine) X(BackTab) X(Tab)           \
                                      X(MoveCharRight) X(MoveLineUp) X(MoveWordLeft) X(MoveLineDown) X(MoveWordRight)  \
                                          X(MoveLineStart) X(MoveDocumentEnd) X(MoveWindowBottom) X(MoveLineEnd)       \
                                              X(MoveDocumentStart) X(MoveWindowTop) X(MoveCharLeft) X(MovePageDown)    \
                                                  X(MovePageUp) X(Paste) X(ScrollLineDown) X(ScrollLineUp)             \
                                                      X(SelectAll) X(SelectLine) X(SelectWord) X(LowerCaseSelection)   \
                                                          X(UpperCaseSelection) X(CapitalizeSelection)                 \
                                                              X(LowerCaseWord) X(UpperCaseWord) X(CapitalizeWord)      \
                                                                  X(UnindentBlock)

// The ec prefix is pasted onto the name, so X(Cut) becomes TTextDocument::Cut running ecCut. A
// name added to the list therefore needs an ec constant spelled the same way and a declaration in
// the class. The parameter buffer is ignored.
#define QW_RUN_CONTROL_COMMAND(Name) \
  void TTextDocument::Name(TCommandBuffer) { Window()->RunCommand(ec##Name); }
QW_CONTROL_COMMANDS(QW_RUN_CONTROL_COMMAND)
#undef QW_RUN_CONTROL_COMMAND

void TTextDocument::MoveDocumentEnd2(TCommandBuffer) { Window()->RunCommand(ecMoveDocumentEnd); }
// The two dialogs are written out by hand because their constants, ecFindDialog and
// ecReplaceDialog, do not match the method names, which the list above relies on.
void TTextDocument::ShowFindDialog(TCommandBuffer) { Window()->RunCommand(ecFindDialog); }
void TTextDocument::ShowReplaceDialog(TCommandBuffer) { Window()->RunCommand(ecReplaceDialog); }
void TTextDocument::Undo(TCommandBuffer) { Window()->Undo(); }
void TTextDocument::Redo(TCommandBuffer) { Window()->Redo(); }
// The command list in TextDocumentIntf.h names both empty commands, so they need bodies; calling
// them changes nothing.
void TTextDocument::EmptyCommand1(TCommandBuffer) {}
void TTextDocument::EmptyCommand2(TCommandBuffer) {}

// Number serves twice, pasted into the method name and passed as the argument:
// QW_BOOKMARK_FAMILY(3) gives ToggleBookmark3, GotoBookmark3 and ClearBookmark3, which hand 3 to
// the window. It has to be a plain digit for the pasted name to be valid.
#define QW_BOOKMARK_FAMILY(Number)                                                                 \
  void TTextDocument::ToggleBookmark##Number(TCommandBuffer) { Window()->ToggleBookmark(Number); } \
  void TTextDocument::GotoBookmark##Number(TCommandBuffer) { Window()->GotoBookmark(Number); }     \
  void TTextDocument::ClearBookmark##Number(TCommandBuffer) { Window()->ClearBookmark(Number); }
// The digits 0 to 9 cover the thirty bookmark commands that the interface's list declares.
QW_BOOKMARK_FAMILY(0)
QW_BOOKMARK_FAMILY(1)
QW_BOOKMARK_FAMILY(2)
QW_BOOKMARK_FAMILY(3)
QW_BOOKMARK_FAMILY(4)
QW_BOOKMARK_FAMILY(5)
QW_BOOKMARK_FAMILY(6)
QW_BOOKMARK_FAMILY(7)
QW_BOOKMARK_FAMILY(8)
QW_BOOKMARK_FAMILY(9)
#undef QW_BOOKMARK_FAMILY

void TTextDocument::FindSelectedText(TCommandBuffer) {
  TEasyEditSource* S = Window()->Source();
  // Leaving before the search settings are touched keeps the previous text to find when nothing is
  // selected.
  if (!S->HasSelection()) return;
  // The selection becomes the text to find; the origin is the search's own for this once.
  TEasySearchSettings* G = EasySearchSettings();
  const TSearchOrigin SavedOrigin = G->Origin;
  // Restoring on scope exit also covers a search that raises. Only the origin is put back:
  // TextToFind keeps the selected text after the command ends.
  TScopeExit Restore([&] { G->Origin = SavedOrigin; });
  G->TextToFind = S->SelText();
  G->Origin = soFromCursor;
  // The search starts from the cursor, so the caret first moves to the end of the selection;
  // otherwise the search could meet the selected occurrence itself. The text was read above, while
  // the selection was still untouched.
  S->SetCaret(S->SelEnd());
  ActivePane()->SearchAgainSilently();
}

void TTextDocument::CollapseAllOutlines(TCommandBuffer) { ActivePane()->CollapseViewOutlines(); }
void TTextDocument::ExpandAllOutlines(TCommandBuffer) { ActivePane()->ExpandViewOutlines(); }

// The whole parameter text is inserted as it stands; it is not parsed for named parameters.
void TTextDocument::InsertText(TCommandBuffer Params) { Window()->InsertText(Params.Text()); }

void TTextDocument::ShowCodeTemplates(TCommandBuffer) { Window()->ShowCodeTemplates(); }

void TTextDocument::Print(TCommandBuffer Params) {
  AnsiString Show;
  // Case and surrounding blanks do not matter, so " true " asks for the dialog as well. A missing
  // ShowDialog, or any other value, goes straight to printing.
  if (GetState_ParameterFromString(Params.Text(), "ShowDialog", Show) && SameText(Trim(Show), "True")) {
    // A false answer from the dialog ends the command with nothing sent to the printer from here.
    if (!ShowPrintDialog(Params)) return;
    // The dialog's Print button printed already: once is enough.
    if (ActivePane()->PrintedByDialog()) return;
  }
  Window()->PrintText();
}

// Also used by Print, which relies on the result to decide whether to go on. Preferences are
// applied only after the dialog was accepted, and before the caller continues, so that a following
// PrintText runs with them in place.
Boolean TTextDocument::ShowPrintDialog(TCommandBuffer) {
  if (!Window()->ShowPrintDialog()) return false;
  ApplyPreferences();
  return true;
}

TTextView* TTextDocument::GetActiveView(TCommandBuffer) { return ActivePane(); }
// GetWindow and GetForm answer the same object under two command names.
TTextWindow* TTextDocument::GetWindow(TCommandBuffer) { return Window(); }
TTextWindow* TTextDocument::GetForm(TCommandBuffer) { return Window(); }

void TTextDocument::EditSyntax(TCommandBuffer Params) {
  Window()->EditSyntax(Params);
  AnsiString Result;
  // Result is looked up in the same buffer only after the window's command has returned, so what
  // the buffer holds at that point decides. Without a Result of True, other modules are not told
  // of a change.
  if (GetState_ParameterFromString(Params.Text(), "Result", Result) && SameText(Trim(Result), "True"))
    BroadcastPreferencesChanged();
}

// The order matters here and in the two toggles and SetWrapLimit below: the window changes the
// setting, it is saved, and only then are the text modules told, so that none reacts before the
// new value is stored. If the window's call raises, neither of the later steps runs.
void TTextDocument::SetupLanguage(TCommandBuffer) {
  Window()->SetupLanguage();
  SaveTextEditorPreferences();
  BroadcastPreferencesChanged();
}

void TTextDocument::ToggleAutoIndent(TCommandBuffer) {
  Window()->ToggleAutoIndent();
  SaveTextEditorPreferences();
  BroadcastPreferencesChanged();
}

void TTextDocument::ToggleInsertMode(TCommandBuffer) {
  Window()->ToggleInsertMode();
  SaveTextEditorPreferences();
  BroadcastPreferencesChanged();
}

void TTextDocument::SetWrapLimit(TCommandBuffer Params) {
  // The window receives the full parameter text and does the reading of the limit itself.
  Window()->SetWrapLimit(Params.Text());
  SaveTextEditorPreferences();
  BroadcastPreferencesChanged();
}

// This command and the ones after it pass the buffer itself, not just its text. They return void,
// so the buffer is also the way for a command such as GetDocumentText to hand something back to
// the host.
void TTextDocument::ExecuteLinkCommand(TCommandBuffer Params) { Window()->ExecuteLinkCommand(Params); }
void TTextDocument::GetDocumentText(TCommandBuffer Params) { Window()->GetDocumentText(Params); }
void TTextDocument::GotoLine(TCommandBuffer Params) { Window()->GotoLine(Params); }
void TTextDocument::SetLineText(TCommandBuffer Params) { Window()->SetLineText(Params); }
void TTextDocument::ShowContextHelp(TCommandBuffer Params) { Window()->ShowContextHelp(Params); }
void TTextDocument::GetCrossProbeTarget(TCommandBuffer Params) { Window()->GetCrossProbeTarget(Params); }
void TTextDocument::CrossProbeTo(TCommandBuffer Params) { Window()->CrossProbeTo(Params); }
void TTextDocument::CommentLines(TCommandBuffer Params) { Window()->CommentLines(Params); }
void TTextDocument::UncommentLines(TCommandBuffer Params) { Window()->UncommentLines(Params); }

void TTextDocument::ClearHighlightsAndSelection(TCommandBuffer) { Window()->ClearHighlightsAndSelection(); }

void TTextDocument::SetSplitMode(TCommandBuffer Params) {
  AnsiString Mode;
  // The result of the lookup is not needed: Mode starts empty, and an absent parameter falls
  // through to 0 below.
  GetState_ParameterFromString(Params.Text(), "Mode", Mode);
  Mode = Trim(Mode);
  // "horizontal" gives 1, " Vertical " gives 2 after trimming, and anything else, an empty or
  // misspelt mode included, gives 0.
  Window()->SetSplitMode(SameText(Mode, "Horizontal") ? 1 : SameText(Mode, "Vertical") ? 2 : 0);
}

Byte TTextDocument::GetSplitMode() { return Window()->GetSplitMode(); }

// ---- Command states

#define QW_STATE_ARGS \
  std::string_view Params, LongBool &Enabled, LongBool &Checked, LongBool &, TCommandBuffer, TCommandBuffer

// In the state methods a LongBool true is written as -1, all bits set, as the platform's long
// booleans have it. Parameters left unnamed or cast to void keep whatever the host passed in, so
// visibility, caption and image are not changed from here.
void TTextDocument::CutState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = ActivePane()->EditSource()->HasSelection() ? -1 : 0;
}

void TTextDocument::CopyState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = ActivePane()->EditSource()->HasSelection() ? -1 : 0;
}

void TTextDocument::PasteState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  // The clipboard does not have to be opened for this question. Windows converts between its text
  // formats on demand, so Unicode text copied elsewhere counts as CF_TEXT too.
  Enabled = IsClipboardFormatAvailable(CF_TEXT) ? -1 : 0;
}

void TTextDocument::UndoState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  TEasyEditSource* S = Window()->Source();
  // The && binds tighter than the ?:, so both conditions must hold: with undo recording off, the
  // command is disabled even if the source could still undo something.
  Enabled = S->RecordUndo && S->CanUndo() ? -1 : 0;
}

void TTextDocument::RedoState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  TEasyEditSource* S = Window()->Source();
  // Follows the same rule as UndoState, with recording required as well as a step to redo.
  Enabled = S->RecordUndo && S->CanRedo() ? -1 : 0;
}

// Unlike the other states, this one uses Params and passes Checked on to the window, while Enabled
// stays as the host set it.
void TTextDocument::WrapLimitState(QW_STATE_ARGS) {
  (void)Enabled;
  Window()->WrapLimitState(Params, Checked);
}

// This state and the next two enable their command whatever the document holds; they are separate
// methods because the interface declares three names.
void TTextDocument::EnabledState1(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = -1;
}
void TTextDocument::EnabledState2(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = -1;
}
void TTextDocument::EnabledState3(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = -1;
}

// Applies the same test as CutState and CopyState, for commands that merely need a selection.
void TTextDocument::SelectionState(QW_STATE_ARGS) {
  (void)Params, (void)Checked;
  Enabled = ActivePane()->EditSource()->HasSelection() ? -1 : 0;
}

#undef QW_STATE_ARGS

}  // namespace qw
