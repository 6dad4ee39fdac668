/*
 * Supplies ready-made actions for editing, MDI child windows, help, common dialogs, folder choice
 * and text search. An action's Execute first lets the inherited code look for a target; if that
 * fails, ExecuteOnOwn tries the control or form the action is tied to, or null where no target is
 * needed. HandlesTarget says whether an object fits, UpdateTarget sets the enabled state and
 * ExecuteTarget does the work. The search actions remember the edit they work on, because the edit
 * loses the focus to their dialog. Links to other components are cleared in Notification when
 * those are removed.
 */
#include "ui/StdActns.h"

#include <algorithm>
#include <cctype>

#include "base/ClassRegistry.h"
#include "base/Process.h"
#include "base/Published.h"
#include "ui/Clipbrd.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/Startup.h"

namespace qw {

QW_CLASS_IMPL(TEditAction, "StdActns")
QW_CLASS_IMPL(TEditCut, "StdActns")
QW_CLASS_IMPL(TEditCopy, "StdActns")
QW_CLASS_IMPL(TEditPaste, "StdActns")
QW_CLASS_IMPL(TEditSelectAll, "StdActns")
QW_CLASS_IMPL(TEditUndo, "StdActns")
QW_CLASS_IMPL(TEditDelete, "StdActns")
QW_CLASS_IMPL(TWindowAction, "StdActns")
QW_CLASS_IMPL(TWindowClose, "StdActns")
QW_CLASS_IMPL(TWindowCascade, "StdActns")
QW_CLASS_IMPL(TWindowTileHorizontal, "StdActns")
QW_CLASS_IMPL(TWindowTileVertical, "StdActns")
QW_CLASS_IMPL(TWindowMinimizeAll, "StdActns")
QW_CLASS_IMPL(TWindowArrange, "StdActns")
QW_CLASS_IMPL(THelpAction, "StdActns")
QW_CLASS_IMPL(THelpContents, "StdActns")
QW_CLASS_IMPL(THelpTopicSearch, "StdActns")
QW_CLASS_IMPL(THelpOnHelp, "StdActns")
QW_CLASS_IMPL(THelpContextAction, "StdActns")
QW_CLASS_IMPL(TFileAction, "StdActns")
QW_CLASS_IMPL(TFileExit, "StdActns")
QW_PUBLISHED(TCommonDialogAction, "StdActns", Event("BeforeExecute", &TCommonDialogAction::BeforeExecute),
             Event("OnAccept", &TCommonDialogAction::OnAccept), Event("OnCancel", &TCommonDialogAction::OnCancel))
QW_CLASS_IMPL(TFileOpen, "StdActns")
QW_PUBLISHED(TFileOpenWith, "StdActns",
             Property("FileName", &TFileOpenWith::FileName, &TFileOpenWith::SetFileName))
QW_CLASS_IMPL(TFileSaveAs, "StdActns")
QW_CLASS_IMPL(TFilePrintSetup, "StdActns")
QW_CLASS_IMPL(TFilePageSetup, "StdActns")
QW_CLASS_IMPL(TFontEdit, "StdActns")
QW_CLASS_IMPL(TColorSelect, "StdActns")
QW_CLASS_IMPL(TPrintDlg, "StdActns")
QW_PUBLISHED(TBrowseForFolder, "StdActns",
             Property("DialogCaption", &TBrowseForFolder::DialogCaption, &TBrowseForFolder::SetDialogCaption),
             Property("Folder", &TBrowseForFolder::Folder, &TBrowseForFolder::SetFolder),
             Event("OnAccept", &TBrowseForFolder::OnAccept), Event("OnCancel", &TBrowseForFolder::OnCancel))
QW_CLASS_IMPL(TSearchAction, "StdActns")
QW_CLASS_IMPL(TSearchFind, "StdActns")
QW_CLASS_IMPL(TSearchFindFirst, "StdActns")
QW_CLASS_IMPL(TSearchReplace, "StdActns")
QW_PUBLISHED(TSearchFindNext, "StdActns",
             Property("SearchFind", &TSearchFindNext::SearchFind, &TSearchFindNext::SetSearchFind))

namespace {

// The help commands.
constexpr Word HELP_CONTENTS = 3;
constexpr Word HELP_HELPONHELP = 4;
constexpr Word HELP_FINDER = 11;

/// Runs Action on Own when the application found no target for it and Own is one it takes.
bool ExecuteOnOwn(TBasicAction* Action, TObject* Own, bool Enabled) {
  // Own may be null: the help, exit and dialog actions pass it so, and HandlesTarget decides
  // whether that will do.
  if (!Enabled || !Action->HandlesTarget(Own)) return false;
  Action->ExecuteTarget(Own);
  return true;
}

// Gives null when there is no screen. The context help action tests for that, and in TWindowClose
// null simply matches no child.
TCustomForm* ActiveForm() { return Screen ? Screen->ActiveCustomForm() : nullptr; }

}  // namespace

// ---- TEditAction

TCustomEdit* TEditAction::GetControl(TObject* Target) { return dynamic_cast<TCustomEdit*>(Target); }

// An action tied to a control takes that control alone, focused or not. Without a tie it takes
// whichever edit has the focus.
bool TEditAction::HandlesTarget(TObject* Target) {
  auto* Edit = GetControl(Target);
  if (!Edit) return false;
  if (FControl) return Edit == FControl;
  return Edit->Focused();
}

// The inherited search for a target goes first; the tied control is the fallback, and only while
// the action is enabled.
bool TEditAction::Execute() {
  if (TAction::Execute()) return true;
  return FControl && ExecuteOnOwn(this, FControl, Enabled());
}

// Follows the same fallback as Execute, so that the enabled state reflects the tied control even
// when the focus is elsewhere. Without a tied control the result is false and the state stays as
// it was.
bool TEditAction::Update() {
  if (TAction::Update()) return true;
  if (!FControl) return false;
  UpdateTarget(FControl);
  return true;
}

void TEditAction::SetControl(TCustomEdit* Value) { ReplaceReference(FControl, Value); }

// Drops the link when the tied edit goes away; otherwise HandlesTarget and Execute would go on
// using a dangling pointer.
void TEditAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

// As in the other captions, & marks the access key, here t. The shortcut combines the Ctrl flag
// with the code of the letter.
TEditCut::TEditCut(TComponent* AOwner) : TEditAction(AOwner) { SetCaption("Cu&t"); SetShortCut(scCtrl | 'X'); }
// GetControl gives null for anything but an edit, and the edit actions use its result untested. A
// target must therefore have passed HandlesTarget or be the tied control.
void TEditCut::ExecuteTarget(TObject* Target) { GetControl(Target)->CutToClipboard(); }
void TEditCut::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E->SelLength() > 0 && !E->ReadOnly());
}

TEditCopy::TEditCopy(TComponent* AOwner) : TEditAction(AOwner) { SetCaption("&Copy"); SetShortCut(scCtrl | 'C'); }
void TEditCopy::ExecuteTarget(TObject* Target) { GetControl(Target)->CopyToClipboard(); }
// Unlike Cut, copying leaves the text alone, so a read-only edit will do as long as something is
// selected.
void TEditCopy::UpdateTarget(TObject* Target) { SetEnabled(GetControl(Target)->SelLength() > 0); }

TEditPaste::TEditPaste(TComponent* AOwner) : TEditAction(AOwner) { SetCaption("&Paste"); SetShortCut(scCtrl | 'V'); }
void TEditPaste::ExecuteTarget(TObject* Target) { GetControl(Target)->PasteFromClipboard(); }
void TEditPaste::UpdateTarget(TObject* Target) {
  // The clipboard is asked only if the edit can be changed, and only plain text on it counts.
  SetEnabled(!GetControl(Target)->ReadOnly() && Clipboard()->HasFormat(CF_TEXT));
}

TEditSelectAll::TEditSelectAll(TComponent* AOwner) : TEditAction(AOwner) {
  SetCaption("Select &All");
  SetShortCut(scCtrl | 'A');
}
void TEditSelectAll::ExecuteTarget(TObject* Target) { GetControl(Target)->SelectAll(); }
// Any text at all enables the action, even if the whole of it is already selected.
void TEditSelectAll::UpdateTarget(TObject* Target) { SetEnabled(!GetControl(Target)->Text().empty()); }

TEditUndo::TEditUndo(TComponent* AOwner) : TEditAction(AOwner) { SetCaption("&Undo"); SetShortCut(scCtrl | 'Z'); }
void TEditUndo::ExecuteTarget(TObject* Target) { GetControl(Target)->Undo(); }
void TEditUndo::UpdateTarget(TObject* Target) { SetEnabled(GetControl(Target)->CanUndo()); }

TEditDelete::TEditDelete(TComponent* AOwner) : TEditAction(AOwner) { SetCaption("&Delete"); SetShortCut(VK_DELETE); }
void TEditDelete::ExecuteTarget(TObject* Target) { GetControl(Target)->ClearSelection(); }
void TEditDelete::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  // The same test as for Cut: there must be a selection, and the edit must accept changes.
  SetEnabled(E->SelLength() > 0 && !E->ReadOnly());
}

// ---- TWindowAction

namespace {

/// The child forms of an MDI form, the active one first.
std::vector<TForm*> ChildFormsOf(TForm* Parent) {
  std::vector<TForm*> Out;
  // Without a parent or a screen the list is empty, so callers can pass the result of a failed
  // cast.
  if (!Parent || !Screen) return Out;
  // The form style alone marks a child, and the list keeps the order of Screen's forms. It is a
  // separate list, so callers may close or rearrange forms while they walk it.
  for (Integer I = 0; I < Screen->CustomFormCount(); ++I)
    if (auto* F = dynamic_cast<TForm*>(Screen->CustomForms(I)); F && F != Parent && F->FormStyle() == fsMDIChild)
      Out.push_back(F);
  return Out;
}

}  // namespace

TForm* TWindowAction::GetForm(TObject* Target) { return dynamic_cast<TForm*>(Target); }

// A tied form is the only one accepted, whatever its style. Without a tie any MDI parent form
// fits.
bool TWindowAction::HandlesTarget(TObject* Target) {
  TForm* F = GetForm(Target);
  if (!F) return false;
  if (FForm) return F == FForm;
  return F->FormStyle() == fsMDIForm;
}

// With no child forms there is nothing to arrange or close. A target that is not a form gives an
// empty list and so disables the action as well.
void TWindowAction::UpdateTarget(TObject* Target) { SetEnabled(!ChildFormsOf(GetForm(Target)).empty()); }

bool TWindowAction::Execute() {
  if (TAction::Execute()) return true;
  return FForm && ExecuteOnOwn(this, FForm, Enabled());
}

void TWindowAction::SetForm(TCustomForm* Value) { ReplaceReference(FForm, Value); }

// Clears the link to a form that is being removed, so that HandlesTarget falls back to accepting
// any MDI parent.
void TWindowAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FForm) FForm = nullptr;
}

TWindowClose::TWindowClose(TComponent* AOwner) : TWindowAction(AOwner) { SetCaption("C&lose"); }
void TWindowClose::ExecuteTarget(TObject* Target) {
  const std::vector<TForm*> Children = ChildFormsOf(GetForm(Target));
  if (Children.empty()) return;
  TCustomForm* Active = ActiveForm();
  // The active form may be something other than an MDI child, such as the parent itself or a
  // separate window. In that case the first child in the list is closed.
  auto It = std::find(Children.begin(), Children.end(), Active);
  (It != Children.end() ? *It : Children.front())->Close();
}
void TWindowClose::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

TWindowCascade::TWindowCascade(TComponent* AOwner) : TWindowAction(AOwner) { SetCaption("&Cascade"); }
// Gives the children one size, three quarters of the client area but at least 100 by 80, and
// shifts each by 24 from the one before. A client area of 800 by 600 gives 600 by 450 at (0, 0),
// (24, 24), (48, 48) and so on.
void TWindowCascade::ExecuteTarget(TObject* Target) {
  TForm* Parent = GetForm(Target);
  const std::vector<TForm*> Children = ChildFormsOf(Parent);
  const Integer Step = 24;
  const Integer W = std::max<Integer>(Parent->ClientWidth() * 3 / 4, 100);
  const Integer H = std::max<Integer>(Parent->ClientHeight() * 3 / 4, 80);
  Integer Pos = 0;
  for (TForm* F : Children) {
    // Minimized children stay as they are and use up no step, so the cascade has no gaps.
    if (F->WindowState() == wsMinimized) continue;
    // A maximized child is restored first, so that the new bounds apply to its normal state.
    F->SetWindowState(wsNormal);
    F->SetBounds(Pos, Pos, W, H);
    Pos += Step;
  }
}
void TWindowCascade::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

namespace {

/// Lays the child forms out in equal bands of the parent's client area.
void Tile(TForm* Parent, bool Horizontal) {
  std::vector<TForm*> Children = ChildFormsOf(Parent);
  // Minimized children go before the count is taken, so that the bands are shared only among the
  // forms that fill them.
  std::erase_if(Children, [](TForm* F) { return F->WindowState() == wsMinimized; });
  if (Children.empty()) return;
  const Integer N = Integer(Children.size());
  const Integer W = Parent->ClientWidth(), H = Parent->ClientHeight();
  for (Integer I = 0; I < N; ++I) {
    Children[I]->SetWindowState(wsNormal);
    // Both edges of a band are computed from the full size, so rounding never adds up to a gap. A
    // height of 100 for three forms gives edges 0, 33, 66 and 100, hence bands of 33, 33 and 34.
    if (Horizontal) Children[I]->SetBounds(0, H * I / N, W, H * (I + 1) / N - H * I / N);
    else Children[I]->SetBounds(W * I / N, 0, W * (I + 1) / N - W * I / N, H);
  }
}

}  // namespace

TWindowTileHorizontal::TWindowTileHorizontal(TComponent* AOwner) : TWindowAction(AOwner) {
  SetCaption("Tile &Horizontally");
}
void TWindowTileHorizontal::ExecuteTarget(TObject* Target) { Tile(GetForm(Target), true); }
void TWindowTileHorizontal::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

TWindowTileVertical::TWindowTileVertical(TComponent* AOwner) : TWindowAction(AOwner) {
  SetCaption("&Tile Vertically");
}
void TWindowTileVertical::ExecuteTarget(TObject* Target) { Tile(GetForm(Target), false); }
void TWindowTileVertical::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

TWindowMinimizeAll::TWindowMinimizeAll(TComponent* AOwner) : TWindowAction(AOwner) { SetCaption("&Minimize All"); }
void TWindowMinimizeAll::ExecuteTarget(TObject* Target) {
  // Only the window state changes here; placing the minimized forms in a row is the work of
  // TWindowArrange.
  for (TForm* F : ChildFormsOf(GetForm(Target))) F->SetWindowState(wsMinimized);
}
void TWindowMinimizeAll::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

TWindowArrange::TWindowArrange(TComponent* AOwner) : TWindowAction(AOwner) { SetCaption("&Arrange"); }
void TWindowArrange::ExecuteTarget(TObject* Target) {
  // Minimized children line up along the bottom of the parent.
  TForm* Parent = GetForm(Target);
  // X advances by the width of each form placed, so forms 160 wide stand at 0, 160 and 320. They
  // make a single row, which is not wrapped at the parent's right edge.
  Integer X = 0;
  for (TForm* F : ChildFormsOf(Parent))
    if (F->WindowState() == wsMinimized) {
      F->SetBounds(X, Parent->ClientHeight() - F->Height(), F->Width(), F->Height());
      X += F->Width();
    }
}
void TWindowArrange::UpdateTarget(TObject* Target) { TWindowAction::UpdateTarget(Target); }

// ---- Help actions

void THelpAction::UpdateTarget(TObject*) { SetEnabled(Application != nullptr); }

// Help needs no target, so the fallback passes null; the ExecuteTarget methods of the help actions
// ignore their argument.
bool THelpAction::Execute() {
  if (TAction::Execute()) return true;
  return ExecuteOnOwn(this, nullptr, Enabled());
}

THelpContents::THelpContents(TComponent* AOwner) : THelpAction(AOwner) { SetCaption("&Contents"); }
void THelpContents::ExecuteTarget(TObject*) {
  // Application is tested again here, because ExecuteTarget does not depend on UpdateTarget having
  // run just before.
  if (Application) Application->HelpCommand(HELP_CONTENTS, 0);
}
void THelpContents::UpdateTarget(TObject* Target) { THelpAction::UpdateTarget(Target); }

THelpTopicSearch::THelpTopicSearch(TComponent* AOwner) : THelpAction(AOwner) { SetCaption("&Topic Search"); }
void THelpTopicSearch::ExecuteTarget(TObject*) {
  if (Application) Application->HelpCommand(HELP_FINDER, 0);
}
void THelpTopicSearch::UpdateTarget(TObject* Target) { THelpAction::UpdateTarget(Target); }

THelpOnHelp::THelpOnHelp(TComponent* AOwner) : THelpAction(AOwner) { SetCaption("&Help on Help"); }
void THelpOnHelp::ExecuteTarget(TObject*) {
  if (Application) Application->HelpCommand(HELP_HELPONHELP, 0);
}
void THelpOnHelp::UpdateTarget(TObject* Target) { THelpAction::UpdateTarget(Target); }

THelpContextAction::THelpContextAction(TComponent* AOwner) : THelpAction(AOwner) { SetCaption("&Context Help"); }
// Shows the help topic of the focused control on the active form. A help context of 0 means the
// control has none, and its parents are not asked instead.
void THelpContextAction::ExecuteTarget(TObject*) {
  TCustomForm* F = ActiveForm();
  TWinControl* C = F ? F->ActiveControl() : nullptr;
  if (Application && C && C->HelpContext() != 0) Application->HelpContext(C->HelpContext());
}
// Repeats the test of ExecuteTarget, so the action is enabled just when running it would show
// something.
void THelpContextAction::UpdateTarget(TObject*) {
  TCustomForm* F = ActiveForm();
  TWinControl* C = F ? F->ActiveControl() : nullptr;
  SetEnabled(Application && C && C->HelpContext() != 0);
}

// ---- TFileExit

TFileExit::TFileExit(TComponent* AOwner) : TFileAction(AOwner) { SetCaption("E&xit"); }
void TFileExit::ExecuteTarget(TObject*) {
  if (Application) Application->Terminate();
}
bool TFileExit::Execute() {
  if (TFileAction::Execute()) return true;
  return ExecuteOnOwn(this, nullptr, Enabled());
}

// ---- TCommonDialogAction

TCommonDialogAction::TCommonDialogAction(TComponent* AOwner, TCommonDialog* ADialog)
    : TCustomAction(AOwner), FDialog(ADialog) {
  // These actions do their work in ExecuteTarget, so a missing OnExecute handler must not disable
  // them.
  SetDisableIfNoHandler(false);
}

TCommonDialogAction::~TCommonDialogAction() = default;

// BeforeExecute comes first, so a handler can still prepare the dialog before SetupDialog and the
// display. The result is stored before DoAccept or DoCancel, so code called from those can already
// read it.
void TCommonDialogAction::ExecuteTarget(TObject*) {
  BeforeExecute(this);
  SetupDialog();
  FExecuteResult = FDialog->Execute();
  if (FExecuteResult) DoAccept();
  else DoCancel();
}

bool TCommonDialogAction::Execute() {
  if (TCustomAction::Execute()) return true;
  return ExecuteOnOwn(this, nullptr, Enabled());
}

// The dialog is created without an owner component and handed to the base class, which keeps it in
// FDialog for the action.
TFileOpen::TFileOpen(TComponent* AOwner) : TDialogActionOf(AOwner, new TOpenDialog(nullptr)) {
  SetCaption("&Open...");
  SetShortCut(scCtrl | 'O');
}

TFileOpenWith::TFileOpenWith(TComponent* AOwner) : TFileOpen(AOwner) { SetCaption("Open with..."); }

void TFileOpenWith::DoAccept() {
  // The chosen file goes to the program as one argument, never through a shell.
  const AnsiString& Chosen = Dialog()->FileName();
  TProcessStartInfo Info;
  // The first entry is the program and the second its argument, so a file name with spaces stays
  // in one piece. With no program set, xdg-open picks the desktop's default application for the
  // file.
  Info.Arguments = {FFileName.empty() ? AnsiString("xdg-open") : FFileName, Chosen};
  Info.Hidden = true;
  TProcess Started(Info);
  // The inherited step runs last; if starting the program throws, it is not reached.
  TFileOpen::DoAccept();
}

TFileSaveAs::TFileSaveAs(TComponent* AOwner) : TDialogActionOf(AOwner, new TSaveDialog(nullptr)) {
  SetCaption("Save &As...");
}

TFilePrintSetup::TFilePrintSetup(TComponent* AOwner) : TDialogActionOf(AOwner, new TPrinterSetupDialog(nullptr)) {
  SetCaption("Print Set&up...");
}

TFilePageSetup::TFilePageSetup(TComponent* AOwner) : TDialogActionOf(AOwner, new TPageSetupDialog(nullptr)) {
  SetCaption("Page Set&up...");
}

TFontEdit::TFontEdit(TComponent* AOwner) : TDialogActionOf(AOwner, new TFontDialog(nullptr)) {
  SetCaption("Select &Font...");
}

TColorSelect::TColorSelect(TComponent* AOwner) : TDialogActionOf(AOwner, new TColorDialog(nullptr)) {
  SetCaption("Select &Color...");
}

TPrintDlg::TPrintDlg(TComponent* AOwner) : TDialogActionOf(AOwner, new TPrintDialog(nullptr)) {
  SetCaption("&Print...");
  SetShortCut(scCtrl | 'P');
}

// ---- TBrowseForFolder

TBrowseForFolder::TBrowseForFolder(TComponent* AOwner) : TFileAction(AOwner) {
  SetCaption("&Browse for Folder...");
  SetDisableIfNoHandler(false);
}

// The dialog works on a copy that starts as the present folder. FFolder takes the choice before
// OnAccept, so the handler reads the new folder, and after a cancel it keeps the old one.
void TBrowseForFolder::ExecuteTarget(TObject*) {
  AnsiString Chosen = FFolder;
  if (SelectDirectory(FDialogCaption, "", Chosen)) {
    FFolder = Chosen;
    OnAccept(this);
  } else {
    OnCancel(this);
  }
}

bool TBrowseForFolder::Execute() {
  if (TFileAction::Execute()) return true;
  return ExecuteOnOwn(this, nullptr, Enabled());
}

// ---- Search actions

namespace {

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// above 127 can have. The underscore counts as part of a word.
bool IsWordChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

/// The position of the next match of What in Text from From (down) or before From (up); -1 when
/// there is none.
Integer FindIn(const AnsiString& Text, const AnsiString& What, Integer From, TFindOptions Options) {
  // An empty search text would match at every position, and the replace-all loop would then never
  // end.
  if (What.empty()) return -1;
  const bool MatchCase = Options.Contains(frMatchCase), WholeWord = Options.Contains(frWholeWord);
  const bool Down = Options.Contains(frDown);
  const Integer N = Integer(Text.size()), M = Integer(What.size());
  auto Matches = [&](Integer At) {
    for (Integer I = 0; I < M; ++I) {
      char A = Text[At + I], B = What[I];
      if (!MatchCase) {
        // Case is folded byte by byte, so characters that take several bytes are not matched
        // across case.
        A = char(std::tolower(static_cast<unsigned char>(A)));
        B = char(std::tolower(static_cast<unsigned char>(B)));
      }
      if (A != B) return false;
    }
    if (!WholeWord) return true;
    // Both neighbours must be something other than word characters, and the ends of the text count
    // as such. Thus \"cat\" is found in \"cat.\" but not in \"cat_1\".
    return (At == 0 || !IsWordChar(Text[At - 1])) && (At + M >= N || !IsWordChar(Text[At + M]));
  };
  if (Down) {
    // The bound At + M <= N keeps Matches from reading past the text; a search text longer than
    // the whole never enters the loop.
    for (Integer At = std::max<Integer>(From, 0); At + M <= N; ++At)
      if (Matches(At)) return At;
  } else {
    // Going up, the match must end at or before From. Looking for \"abc\" in \"abcabc\" from 3
    // starts at 0 and finds the first one, not the second.
    for (Integer At = std::min(From, N) - M; At >= 0; --At)
      if (Matches(At)) return At;
  }
  return -1;
}

}  // namespace

TSearchAction::TSearchAction(TComponent* AOwner, TFindDialog* ADialog) : TCommonDialogAction(AOwner, ADialog) {
  // The Find button calls Search while the dialog is open. The handler captures this, so the
  // dialog must not fire it after the action is gone.
  ADialog->OnFind = TNotifyEvent([this](TObject* Sender) { Search(Sender); });
}

// The constructor accepts only a TFindDialog, which is what makes the unchecked cast valid.
TFindDialog* TSearchAction::FindDialog() const { return static_cast<TFindDialog*>(Dialog()); }

// The remembered edit is accepted without the focus, because the find dialog has the focus while
// it is in use.
bool TSearchAction::HandlesTarget(TObject* Target) {
  auto* Edit = dynamic_cast<TCustomEdit*>(Target);
  return Edit && (Edit->Focused() || Edit == FControl);
}

// The edit is remembered before the dialog opens, since Search works on FControl alone. A target
// that is not an edit leaves the earlier one in place.
void TSearchAction::ExecuteTarget(TObject* Target) {
  if (auto* Edit = dynamic_cast<TCustomEdit*>(Target)) ReplaceReference(FControl, Edit);
  TCommonDialogAction::ExecuteTarget(Target);
}

void TSearchAction::UpdateTarget(TObject* Target) { SetEnabled(dynamic_cast<TCustomEdit*>(Target) != nullptr); }

bool TSearchAction::Search(TObject*) {
  if (!FControl) return false;
  TFindDialog* D = FindDialog();
  const AnsiString Text = FControl->Text();
  const TFindOptions Options = D->Options();
  Integer From = 0;
  // Continues beyond the present match instead of finding it again. With a match selected at 3,
  // length 3, a search down starts at 6, and a search up accepts only matches that end by 3.
  if (!FFromStart) From = Options.Contains(frDown) ? FControl->SelStart() + FControl->SelLength() : FControl->SelStart();
  else if (!Options.Contains(frDown)) From = Integer(Text.size());
  // The flag serves for one search only, found or not; the next one goes on from the selection
  // unless the flag is set again.
  FFromStart = false;
  const Integer At = FindIn(Text, D->FindText(), From, Options);
  if (At < 0) {
    ShowMessage("Search string \"" + D->FindText() + "\" not found");
    return false;
  }
  // The match becomes the selection, which is also where the next search and the replace step take
  // up. A failed search leaves the selection as it was.
  FControl->SetSelStart(At);
  FControl->SetSelLength(Integer(D->FindText().size()));
  return true;
}

void TSearchAction::Notification(TComponent* AComponent, TOperation Operation) {
  TCommonDialogAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

TSearchFind::TSearchFind(TComponent* AOwner) : TSearchAction(AOwner, new TFindDialog(nullptr)) {
  SetCaption("&Find...");
  SetShortCut(scCtrl | 'F');
}

TSearchFindFirst::TSearchFindFirst(TComponent* AOwner) : TSearchFind(AOwner) {
  SetCaption("F&ind First");
  // Removes the Ctrl+F inherited from TSearchFind, so that the two actions do not claim the same
  // key.
  SetShortCut(0);
  // Takes the place of the handler set by TSearchAction. Each press of Find sets the flag again,
  // so this dialog searches from the start of the text every time, or from its end when searching
  // up.
  FindDialog()->OnFind = TNotifyEvent([this](TObject* Sender) {
    FFromStart = true;
    Search(Sender);
  });
}

TSearchReplace::TSearchReplace(TComponent* AOwner) : TSearchAction(AOwner, new TReplaceDialog(nullptr)) {
  SetCaption("&Replace");
  // One event serves both replace buttons, and the frReplaceAll option tells them apart. Find
  // still runs the Search handler set by the base class.
  ReplaceDialog()->OnReplace = TNotifyEvent([this](TObject*) {
    Replace(ReplaceDialog()->Options().Contains(frReplaceAll));
  });
}

TReplaceDialog* TSearchReplace::ReplaceDialog() const { return static_cast<TReplaceDialog*>(Dialog()); }

// Returns the number of replacements made. For a single one it replaces the selection if that is a
// match and then moves to the next match, so a first press with nothing suitable selected only
// searches.
Integer TSearchReplace::Replace(bool All) {
  TCustomEdit* Edit = Control();
  if (!Edit) return 0;
  TReplaceDialog* D = ReplaceDialog();
  const AnsiString& What = D->FindText();
  auto SelectionMatches = [&] {
    if (Edit->SelLength() != Integer(What.size())) return false;
    TFindOptions O = D->Options();
    // The selection is checked from position 0, and an upward search from there could find
    // nothing, so the downward option is forced for this test.
    O.Include(frDown);
    return FindIn(Edit->SelText(), What, 0, O) == 0;
  };
  Integer Count = 0;
  if (All) {
    // Replacing all covers the whole text from the top, whatever the selection or the chosen
    // direction.
    Edit->SetSelStart(0);
    Edit->SetSelLength(0);
    TFindOptions O = D->Options();
    O.Include(frDown);
    for (;;) {
      // The text is read anew each time, as a replacement shifts what follows. The search goes on
      // after the inserted text, which relies on SetSelText leaving the selection or caret at its
      // end; otherwise replacing \"a\" with \"aa\" would never finish.
      const Integer At = FindIn(Edit->Text(), What, Edit->SelStart() + Edit->SelLength(), O);
      if (At < 0) break;
      Edit->SetSelStart(At);
      Edit->SetSelLength(Integer(What.size()));
      Edit->SetSelText(D->ReplaceText());
      ++Count;
    }
    return Count;
  }
  if (SelectionMatches()) {
    Edit->SetSelText(D->ReplaceText());
    ++Count;
  }
  // Runs even if nothing was replaced, and shows the not-found message when no match is left.
  Search(this);
  return Count;
}

// ---- TSearchFindNext

TSearchFindNext::TSearchFindNext(TComponent* AOwner) : TCustomAction(AOwner) {
  SetCaption("Find &Next");
  SetShortCut(VK_F3);
  SetDisableIfNoHandler(false);
}

void TSearchFindNext::ExecuteTarget(TObject* Target) {
  if (!FSearchFind) return;
  // Without a search text or a remembered edit there is nothing to repeat, so the linked action
  // runs in full and opens its dialog. Otherwise the search repeats with the dialog's text and
  // options, and no dialog appears.
  if (FSearchFind->FindDialog()->FindText().empty() || !FSearchFind->Control()) {
    FSearchFind->ExecuteTarget(Target);
    return;
  }
  FSearchFind->Search(this);
}

void TSearchFindNext::UpdateTarget(TObject*) { SetEnabled(FSearchFind != nullptr); }

// The fallback target is the edit that the linked action remembers, or null if it has none yet.
// Without a linked action nothing runs.
bool TSearchFindNext::Execute() {
  if (TCustomAction::Execute()) return true;
  TObject* Target = FSearchFind ? static_cast<TObject*>(FSearchFind->Control()) : nullptr;
  return ExecuteOnOwn(this, Target, Enabled() && FSearchFind);
}

void TSearchFindNext::SetSearchFind(TSearchFind* Value) { ReplaceReference(FSearchFind, Value); }

// The linked action can be removed on its own. Once the link is cleared, UpdateTarget disables
// this action and ExecuteTarget does nothing.
void TSearchFindNext::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSearchFind) FSearchFind = nullptr;
}

// Lists the actions a form can contain; shared base classes such as TEditAction and TSearchAction
// are left out. A new action has to be added here before form streams can create it by name.
void Initialize_StdActns() {
  RegisterClasses({TEditCut::StaticClass(), TEditCopy::StaticClass(), TEditPaste::StaticClass(),
                   TEditSelectAll::StaticClass(), TEditUndo::StaticClass(), TEditDelete::StaticClass(),
                   TWindowClose::StaticClass(), TWindowCascade::StaticClass(), TWindowTileHorizontal::StaticClass(),
                   TWindowTileVertical::StaticClass(), TWindowMinimizeAll::StaticClass(),
                   TWindowArrange::StaticClass(), THelpContents::StaticClass(), THelpTopicSearch::StaticClass(),
                   THelpOnHelp::StaticClass(), THelpContextAction::StaticClass(), TFileExit::StaticClass(),
                   TFileOpen::StaticClass(), TFileOpenWith::StaticClass(), TFileSaveAs::StaticClass(),
                   TFilePrintSetup::StaticClass(), TFilePageSetup::StaticClass(), TFontEdit::StaticClass(),
                   TColorSelect::StaticClass(), TPrintDlg::StaticClass(), TBrowseForFolder::StaticClass(),
                   TSearchFind::StaticClass(), TSearchFindFirst::StaticClass(), TSearchReplace::StaticClass(),
                   TSearchFindNext::StaticClass()});
}

}  // namespace qw
