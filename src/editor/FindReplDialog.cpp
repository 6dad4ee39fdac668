/*
 * Builds one modal dialog with four pages, find and replace for the current document and for
 * files, and shows them in pairs: either the two find pages or the two replace pages. The
 * constructor fills all pages from a working copy of the global search settings, a Setup call then
 * picks the pair, and PageChange carries the shared values across whenever the page changes. An
 * accepted close passes through CloseQuery, which checks the active page and writes it to the
 * global settings and the registry history. The dialog is driven either by two window messages,
 * one to prepare it and one to read back the chosen command, or by ShowFindReplInFilesDialog,
 * which also copies a caller's settings in and out. That second path needs its order kept: Setup
 * first, then the caller's settings, then the modal run.
 */
#include "editor/FindReplDialog.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Published.h"
#include "base/Registry.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/FindReplInFiles.h"
#include "editor/InFilesThread.h"
#include "editor/InputDialogKit.h"
#include "platform/Messages.h"
#include "runtime/SpecialFolders.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

namespace qw {

// The base form has no message handlers of its own; only the two derived dialogs bind the setup
// and command messages, so a plain TFindReplDlgForm would not answer them through these tables.
QW_CLASS_IMPL(THistoryEdit, "FindReplDialog")
QW_CLASS_IMPL(TFindReplDlgForm, "FindReplDialog")
QW_PUBLISHED(TFindInFilesDlg, "FindReplDialog", Message(WM_FINDREPL_SETUP, &TFindInFilesDlg::WMSetup),
             Message(WM_FINDREPL_COMMAND, &TFindInFilesDlg::WMCommand))
QW_PUBLISHED(TReplaceInFilesDlg, "FindReplDialog", Message(WM_FINDREPL_SETUP, &TReplaceInFilesDlg::WMSetup),
             Message(WM_FINDREPL_COMMAND, &TReplaceInFilesDlg::WMCommand))

// ---- THistoryEdit

THistoryEdit::THistoryEdit(TComponent* AOwner) : TComboBox(AOwner) { SetStyle(csDropDown); }

// The key joins the owner's name and the control's own name, for example
// "FindReplDlgForm.hedFTextToFind". Both names must therefore be set before the history is loaded
// or saved, and renaming a control in the constructor leaves its stored history behind under the
// old name.
AnsiString THistoryEdit::HistoryKey() const {
  return SpecialKey_SoftwareVerdaneAppKelvo() + "\\History\\" + (Owner() ? Owner()->Name() : AnsiString()) + "." +
         Name();
}

// Reads Item0, Item1 and so on, stopping at the first missing number or after cMaxItems, so the
// stored entries have to be numbered without gaps. If the key cannot be opened, the list is left
// empty.
void THistoryEdit::LoadHistory() {
  // The text is kept aside and put back at the end, because emptying a combo box's list can also
  // clear its edit field.
  const AnsiString Text = GetText();
  TRegistry Reg(KEY_READ);
  Items()->Clear();
  if (Reg.OpenKeyReadOnly(HistoryKey()))
    for (Integer I = 0; I < cMaxItems && Reg.ValueExists("Item" + IntToStr(I)); ++I)
      Items()->Add(Reg.ReadString("Item" + IntToStr(I)));
  SetText(Text);
}

// Moves the current text to the top of the list and saves the list. With the entries a, b, c and
// the text c, the old c is deleted first and the result is c, a, b, so the list does not grow when
// a listed text is used again.
void THistoryEdit::AddToHistory() {
  const AnsiString Text = GetText();
  // A blank field adds nothing, so an unused folder or replacement box does not put an empty row
  // in its history.
  if (Text.empty()) return;
  const Integer Old = Items()->IndexOf(Text);
  if (Old >= 0) Items()->Delete(Old);
  Items()->Insert(0, Text);
  while (Items()->Count() > cMaxItems) Items()->Delete(Items()->Count() - 1);
  // The list changes above may disturb the edit field, so the text is set again.
  SetText(Text);
  TRegistry Reg;
  // The key is created when it does not exist yet. If that fails, the list in the open dialog is
  // already updated and only the saving is skipped.
  if (!Reg.OpenKey(HistoryKey(), true)) return;
  // The entries are rewritten from 0 in list order, which gives the unbroken numbering LoadHistory
  // depends on.
  for (Integer I = 0; I < Items()->Count(); ++I) Reg.WriteString("Item" + IntToStr(I), Items()->Strings(I));
}

// ---- TFindReplDlgForm

namespace {

// The pages start at 8 and are 320 high, so they end at 328 and leave 8 pixels above the buttons
// at 336. The buttons stand 80 pixels apart and are 75 wide, which leaves 5 between them.
constexpr Integer cPageWidth = 344, cPageHeight = 320, cButtonTop = 336, cButtonWidth = 75, cButtonHeight = 25;
constexpr Integer cOkLeft = 8, cAllLeft = 88, cCancelLeft = 168;

// Creates a control owned by the form but placed in Parent, so the form frees it whatever group
// box it sits in. The name must be set here, since THistoryEdit builds its registry key from it.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
        Integer Height, const char* Caption = nullptr) {
  auto* C = new T(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  // The caption comes after the name, because naming a control can make the name its visible text;
  // a missing caption is set to blank for the same reason. Control types without a callable
  // SetCaption skip this at compile time.
  if constexpr (requires { C->SetCaption(""); }) C->SetCaption(Caption ? Caption : "");
  return C;
}

TCheckBox* Box(TComponent* O, TWinControl* P, const char* Name, Integer Top, const char* Caption) {
  return Make<TCheckBox>(O, P, Name, 8, Top, 150, 17, Caption);
}

// Makes a label and its edit box as one row and returns only the edit box. The label sits 4 pixels
// lower than the box so that the two texts line up.
THistoryEdit* TextEdit(TComponent* O, TWinControl* P, const char* LabelName, const char* Caption, const char* Name,
                       Integer Top) {
  Make<TLabel>(O, P, LabelName, 8, Top + 4, 84, 16, Caption);
  auto* E = Make<THistoryEdit>(O, P, Name, 96, Top, 236, 21);
  // Clears whatever text the box took from its name, as Make may find no caption to set on a combo
  // box.
  E->SetText("");
  return E;
}

// The width follows the column: 160 in the left one (8 to 168) and 156 in the right one (176 to
// 332), the same as the group boxes above. The order of the two items matters, since the settings
// code reads index 1 as the second choice.
TRadioGroup* Group(TComponent* O, TWinControl* P, const char* Name, Integer Left, Integer Top, const char* Caption,
                   const char* First, const char* Second) {
  auto* G = Make<TRadioGroup>(O, P, Name, Left, Top, Left == 8 ? 160 : 156, 60, Caption);
  G->Items()->Add(First);
  G->Items()->Add(Second);
  return G;
}

/// Copies the values two sibling pages share.
void CopyText(THistoryEdit* To, THistoryEdit* From) { To->SetText(From->GetText()); }
// Setting the box by code rather than by a click is enough here, as the check boxes have no click
// handler attached.
void CopyBox(TCheckBox* To, const TCheckBox* From) { To->SetChecked(From->Checked()); }

}  // namespace

// Builds every page, whichever pair will be shown, because the fill, copy and enable code below
// works on both pairs without checking that their controls exist.
TFindReplDlgForm::TFindReplDlgForm(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetName("FindReplDlgForm");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetCaption("Find Text");
  // The client area is 344 + 16 = 360 wide and 336 + 25 + 8 = 369 high, which leaves a margin of 8
  // on each side and below the buttons.
  SetClientWidth(cPageWidth + 16);
  SetClientHeight(cButtonTop + cButtonHeight + 8);
  pgcModes = Make<TPageControl>(this, this, "pgcModes", 8, 8, cPageWidth, cPageHeight);
  auto Page = [&](const char* Name, const char* Caption) {
    auto* P = new TTabSheet(this);
    P->SetName(Name);
    P->SetPageControl(pgcModes);
    P->SetCaption(Caption);
    return P;
  };
  tshFind = Page("tshFind", "Find");
  tshReplace = Page("tshReplace", "Replace Text");
  tshFindInFiles = Page("tshFindInFiles", "Find in Files");
  tshReplaceInFiles = Page("tshReplaceInFiles", "Replace in Files");
  // This covers page changes made by the user; Setup and SelectPageForCommand call PageChange
  // themselves after they set the page.
  pgcModes->OnChange = TNotifyEvent(&TFindReplDlgForm::PageChange, this);

  btnOK = Make<TButton>(this, this, "btnOK", cOkLeft, cButtonTop, cButtonWidth, cButtonHeight, "OK");
  btnOK->SetDefault(true);
  // The modal result ends the modal run, and CloseQuery then decides whether the dialog may close.
  // mrOk and mrAll count as acceptance there, and mrCancel does not.
  btnOK->SetModalResult(mrOk);
  btnReplaceAll =
      Make<TButton>(this, this, "btnReplaceAll", cAllLeft, cButtonTop, cButtonWidth, cButtonHeight, "Replace &All");
  btnReplaceAll->SetModalResult(mrAll);
  btnCancel = Make<TButton>(this, this, "btnCancel", cCancelLeft, cButtonTop, cButtonWidth, cButtonHeight, "Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // A shorter dialog (the find pages need less room) takes the room from the pages: the buttons
  // stay below them.
  pgcModes->SetAnchors({akLeft, akTop, akRight, akBottom});
  for (TButton* B : {btnOK, btnReplaceAll, btnCancel}) B->SetAnchors({akLeft, akBottom});

  // Find
  TWinControl* P = tshFind;
  hedFTextToFind = TextEdit(this, P, "lblFTextToFind", "&Text to find:", "hedFTextToFind", 8);
  auto* Options = Make<TGroupBox>(this, P, "gbxFOptions", 8, 40, 160, 112, "Options");
  chxFCaseSens = Box(this, Options, "chxFCaseSens", 16, "&Case sensitive");
  chxFWholeWords = Box(this, Options, "chxFWholeWords", 34, "&Whole words only");
  chxFRegExpr = Box(this, Options, "chxFRegExpr", 52, "Regular e&xpressions");
  chxFSearchHidden = Box(this, Options, "chxFSearchHidden", 70, "Search &hidden text");
  chxFWrapSearch = Box(this, Options, "chxFWrapSearch", 88, "W&rap search");
  // The radio buttons get their own group box as parent, so choosing one clears only its
  // neighbours in that box.
  auto* Direction = Make<TGroupBox>(this, P, "gbxFDirection", 176, 40, 156, 64, "Direction");
  rbnFForward = Make<TRadioButton>(this, Direction, "rbnFForward", 8, 18, 140, 17, "Forwar&d");
  rbnFBackward = Make<TRadioButton>(this, Direction, "rbnFBackward", 8, 38, 140, 17, "&Backward");
  rgpFScope = Group(this, P, "rgpFScope", 8, 160, "Scope", "&Global", "&Selected text");
  rgpFOrigin = Group(this, P, "rgpFOrigin", 176, 160, "Origin", "&From cursor", "&Entire scope");

  // Replace
  P = tshReplace;
  hedRTextToFind = TextEdit(this, P, "lblRTextToFind", "&Text to find:", "hedRTextToFind", 8);
  hedRReplWith = TextEdit(this, P, "lblRReplWith", "&Replace with:", "hedRReplWith", 36);
  Options = Make<TGroupBox>(this, P, "gbxROptions", 8, 66, 160, 112, "Options");
  chxRCaseSens = Box(this, Options, "chxRCaseSens", 16, "&Case sensitive");
  chxRWholeWords = Box(this, Options, "chxRWholeWords", 34, "&Whole words only");
  chxRRegExpr = Box(this, Options, "chxRRegExpr", 52, "Regular e&xpressions");
  chxRPromptRepl = Box(this, Options, "chxRPromptRepl", 70, "&Prompt on replace");
  chxRSearchHidden = Box(this, Options, "chxRSearchHidden", 88, "Search &hidden text");
  Direction = Make<TGroupBox>(this, P, "gbxRDirection", 176, 66, 156, 64, "Direction");
  rbnRForward = Make<TRadioButton>(this, Direction, "rbnRForward", 8, 18, 140, 17, "Forwar&d");
  rbnRBackward = Make<TRadioButton>(this, Direction, "rbnRBackward", 8, 38, 140, 17, "&Backward");
  rgpRScope = Group(this, P, "rgpRScope", 8, 186, "Scope", "&Global", "&Selected text");
  rgpROrigin = Group(this, P, "rgpROrigin", 176, 186, "Origin", "&From cursor", "&Entire scope");

  // Find in files
  P = tshFindInFiles;
  hedF2TextToFind = TextEdit(this, P, "lblF2TextToFind", "&Text to find:", "hedF2TextToFind", 8);
  Options = Make<TGroupBox>(this, P, "gbxF2Options", 8, 40, 140, 94, "Options");
  chxF2CaseSens = Box(this, Options, "chxF2CaseSens", 16, "&Case sensitive");
  chxF2WholeWords = Box(this, Options, "chxF2WholeWords", 34, "&Whole words only");
  chxF2RegExpr = Box(this, Options, "chxF2RegExpr", 52, "Regular e&xpressions");
  chxF2SearchHidden = Box(this, Options, "chxF2SearchHidden", 70, "Search &hidden text");
  // These three buttons exclude each other through their shared parent, which FixWhereButtons
  // relies on when it moves the choice by checking just one of them.
  auto* Where = Make<TGroupBox>(this, P, "gbxF2Where", 156, 40, 176, 94, "Where");
  rbnF2FindInProject =
      Make<TRadioButton>(this, Where, "rbnF2FindInProject", 8, 18, 164, 17, "Search all files in pro&ject");
  rbnF2FindInOpened = Make<TRadioButton>(this, Where, "rbnF2FindInOpened", 8, 38, 164, 17, "Search all &open files");
  rbnF2FindInDirs = Make<TRadioButton>(this, Where, "rbnF2FindInDirs", 8, 58, 164, 17, "Search in &directories");
  // The box spans both columns, 8 to 332. Its controls are kept as members because WhereClick
  // enables and disables each of them.
  gbxF2DirOptions = Make<TGroupBox>(this, P, "gbxF2DirOptions", 8, 142, 324, 100, "Search Directory Options");
  lblF2Folder = Make<TLabel>(this, gbxF2DirOptions, "lblF2Folder", 8, 24, 64, 16, "Fo&lder:");
  hedF2Folder = Make<THistoryEdit>(this, gbxF2DirOptions, "hedF2Folder", 76, 20, 160, 21);
  btnF2Browse = Make<TButton>(this, gbxF2DirOptions, "btnF2Browse", 244, 19, 72, 23, "&Browse...");
  lblF2FileMask = Make<TLabel>(this, gbxF2DirOptions, "lblF2FileMask", 8, 50, 64, 16, "File &mask:");
  hedF2FileMask = Make<THistoryEdit>(this, gbxF2DirOptions, "hedF2FileMask", 76, 46, 240, 21);
  chxF2IncludeSubdirs = Box(this, gbxF2DirOptions, "chxF2IncludeSubdirs", 74, "Include &subdirectories");

  // Replace in files
  P = tshReplaceInFiles;
  hedR2TextToFind = TextEdit(this, P, "lblR2TextToFind", "&Text to find:", "hedR2TextToFind", 8);
  hedR2ReplWith = TextEdit(this, P, "lblR2ReplWith", "&Replace with:", "hedR2ReplWith", 36);
  Options = Make<TGroupBox>(this, P, "gbxR2Options", 8, 66, 140, 112, "Options");
  chxR2CaseSens = Box(this, Options, "chxR2CaseSens", 16, "&Case sensitive");
  chxR2WholeWords = Box(this, Options, "chxR2WholeWords", 34, "&Whole words only");
  chxR2RegExpr = Box(this, Options, "chxR2RegExpr", 52, "Regular e&xpressions");
  chxR2PromptRepl = Box(this, Options, "chxR2PromptRepl", 70, "&Prompt on replace");
  chxR2SearchHidden = Box(this, Options, "chxR2SearchHidden", 88, "Search &hidden text");
  Where = Make<TGroupBox>(this, P, "gbxR2Where", 156, 66, 176, 112, "Where");
  rbnR2FindInProject =
      Make<TRadioButton>(this, Where, "rbnR2FindInProject", 8, 18, 164, 17, "Search all files in pro&ject");
  rbnR2FindInOpened = Make<TRadioButton>(this, Where, "rbnR2FindInOpened", 8, 38, 164, 17, "Search all &open files");
  rbnR2FindInDirs = Make<TRadioButton>(this, Where, "rbnR2FindInDirs", 8, 58, 164, 17, "Search in &directories");
  // Made directly rather than with Box, which would place it the same but only 150 wide; here it
  // gets the 164 of the radio buttons above it.
  chxR2OpenInEditor =
      Make<TCheckBox>(this, Where, "chxR2OpenInEditor", 8, 84, 164, 17, "Open changed files in &editor");
  gbxR2DirOptions = Make<TGroupBox>(this, P, "gbxR2DirOptions", 8, 186, 324, 100, "Search Directory Options");
  lblR2Folder = Make<TLabel>(this, gbxR2DirOptions, "lblR2Folder", 8, 24, 64, 16, "Fo&lder:");
  hedR2Folder = Make<THistoryEdit>(this, gbxR2DirOptions, "hedR2Folder", 76, 20, 160, 21);
  btnR2Browse = Make<TButton>(this, gbxR2DirOptions, "btnR2Browse", 244, 19, 72, 23, "&Browse...");
  lblR2FileMask = Make<TLabel>(this, gbxR2DirOptions, "lblR2FileMask", 8, 50, 64, 16, "File &mask:");
  hedR2FileMask = Make<THistoryEdit>(this, gbxR2DirOptions, "hedR2FileMask", 76, 46, 240, 21);
  chxR2IncludeSubdirs = Box(this, gbxR2DirOptions, "chxR2IncludeSubdirs", 74, "Include &subdirectories");

  // One handler serves the buttons of both pages. It ignores which one was clicked and works out
  // the state of both pages anew.
  for (TRadioButton* B :
       {rbnF2FindInProject, rbnF2FindInOpened, rbnF2FindInDirs, rbnR2FindInProject, rbnR2FindInOpened, rbnR2FindInDirs})
    B->OnClick = TNotifyEvent(&TFindReplDlgForm::WhereClick, this);
  btnF2Browse->OnClick = TNotifyEvent(&TFindReplDlgForm::BrowseClick, this);
  btnR2Browse->OnClick = TNotifyEvent(&TFindReplDlgForm::BrowseClick, this);
  // The lists are loaded once all the boxes have their names. Loading keeps the current text, so
  // the order against the fill below does not affect what the boxes show.
  for (THistoryEdit* E : {hedFTextToFind, hedRTextToFind, hedRReplWith, hedF2TextToFind, hedF2Folder, hedF2FileMask,
                          hedR2TextToFind, hedR2ReplWith, hedR2Folder, hedR2FileMask})
    E->LoadHistory();

  // The dialog edits its own copy, so cancelling leaves the global settings as they were.
  // StoreActivePage is the place where the copy goes back.
  SearchSettings.Assign(&GlobalSearchSettings());
  FillFromSettings();
  // All tabs start hidden, and Setup then shows the one or two that belong to the requested pair.
  for (Integer I = 0; I < pgcModes->PageCount(); ++I) pgcModes->Pages(I)->SetTabVisible(false);
}

// Writes the same values to sibling pages, so the first PageChange, which copies from the page
// that is not shown, finds equal values on both sides.
void TFindReplDlgForm::FillFromSettings() {
  const TTextEditorSearchSettings& S = SearchSettings;
  for (THistoryEdit* E : {hedFTextToFind, hedRTextToFind, hedF2TextToFind, hedR2TextToFind}) E->SetText(S.TextToFind);
  for (THistoryEdit* E : {hedRReplWith, hedR2ReplWith}) E->SetText(S.ReplaceWith);
  for (TCheckBox* B : {chxFCaseSens, chxRCaseSens, chxF2CaseSens, chxR2CaseSens}) B->SetChecked(S.CaseSensitive);
  for (TCheckBox* B : {chxFWholeWords, chxRWholeWords, chxF2WholeWords, chxR2WholeWords})
    B->SetChecked(S.WholeWordsOnly);
  for (TCheckBox* B : {chxFRegExpr, chxRRegExpr, chxF2RegExpr, chxR2RegExpr}) B->SetChecked(S.RegularExpr);
  for (TCheckBox* B : {chxFSearchHidden, chxRSearchHidden, chxF2SearchHidden, chxR2SearchHidden})
    B->SetChecked(S.SearchHiddenText);
  chxRPromptRepl->SetChecked(S.PromptOnReplace);
  chxR2PromptRepl->SetChecked(S.PromptOnReplace);
  (S.Direction == 1 ? rbnFBackward : rbnFForward)->SetChecked(true);
  (S.Direction == 1 ? rbnRBackward : rbnRForward)->SetChecked(true);
  // Any stored value other than 1 falls back to the first item, so an unexpected number still
  // leaves one item selected.
  rgpFScope->SetItemIndex(S.Scope == 1 ? 1 : 0);
  rgpRScope->SetItemIndex(S.Scope == 1 ? 1 : 0);
  rgpFOrigin->SetItemIndex(S.Origin == 1 ? 1 : 0);
  rgpROrigin->SetItemIndex(S.Origin == 1 ? 1 : 0);
  // The array order is the meaning of the stored target: 0 is the project, 1 the opened files, 2
  // the directories. It has to stay in step with that numbering.
  TRadioButton* F2[] = {rbnF2FindInProject, rbnF2FindInOpened, rbnF2FindInDirs};
  TRadioButton* R2[] = {rbnR2FindInProject, rbnR2FindInOpened, rbnR2FindInDirs};
  // Keeps the index inside the three buttons: a stored 7 selects the directories and a stored -1
  // the project.
  const Integer Target = std::clamp<Integer>(S.Target, 0, 2);
  F2[Target]->SetChecked(true);
  R2[Target]->SetChecked(true);
  chxR2OpenInEditor->SetChecked(S.OpenInEditor);
  AnsiString Folder, Mask;
  // The settings hold the folder and the masks as one string, while the page edits them apart.
  // JoinFolderAndMask puts them together again on the way back.
  SplitFolderAndMask(S.FileMask, Folder, Mask);
  for (THistoryEdit* E : {hedF2Folder, hedR2Folder}) E->SetText(Folder);
  for (THistoryEdit* E : {hedF2FileMask, hedR2FileMask}) E->SetText(Mask);
  chxF2IncludeSubdirs->SetChecked(S.IncludeSubDirs);
  chxR2IncludeSubdirs->SetChecked(S.IncludeSubDirs);
  chxFWrapSearch->SetChecked(S.WrapSearch);
}

// Shows the files page and, if asked, the document page, which then also becomes the active one.
// Searching the project or the opened files is offered only when the matching list has entries.
void TFindReplDlgForm::Setup(bool ShowDocumentPage, TTabSheet* DocumentPage, TTabSheet* FilesPage,
                             const std::vector<AnsiString>& OpenFiles, const std::vector<AnsiString>& ProjectFiles) {
  DocumentPage->SetTabVisible(ShowDocumentPage);
  FilesPage->SetTabVisible(true);
  pgcModes->SetActivePage(ShowDocumentPage ? DocumentPage : FilesPage);
  const bool Replace = FilesPage == tshReplaceInFiles;
  (Replace ? rbnR2FindInProject : rbnF2FindInProject)->SetEnabled(!ProjectFiles.empty());
  (Replace ? rbnR2FindInOpened : rbnF2FindInOpened)->SetEnabled(!OpenFiles.empty());
  // Has to follow the enabling above, because it moves the choice away from buttons that have just
  // been disabled.
  FixWhereButtons();
  // Brings the buttons, the focus and the shared values in line with the page just activated. This
  // overwrites the shared fields of that page from its sibling, so values meant for one page only
  // must be loaded after Setup.
  PageChange(pgcModes);
}

void TFindReplDlgForm::SetupForFind(bool ShowDocumentPage, const std::vector<AnsiString>& OpenFiles,
                                    const std::vector<AnsiString>& ProjectFiles) {
  // The anchors set in the constructor take the 20 pixels from the pages, which become 300 high,
  // and move the buttons up. Each call shrinks the form again, so this should run once per dialog.
  SetHeight(Height() - 20);
  SetCaption("Find Text");
  Setup(ShowDocumentPage, tshFind, tshFindInFiles, OpenFiles, ProjectFiles);
}

void TFindReplDlgForm::SetupForReplace(bool ShowDocumentPage, const std::vector<AnsiString>& OpenFiles,
                                       const std::vector<AnsiString>& ProjectFiles) {
  SetCaption("Replace Text");
  Setup(ShowDocumentPage, tshReplace, tshReplaceInFiles, OpenFiles, ProjectFiles);
}

// Makes sure that each files page has a usable choice. The checks run in the order project,
// opened, directories so that one pass can fall through: with neither project nor open files, the
// project choice moves to the opened files and from there to the directories, which Setup never
// disables.
void TFindReplDlgForm::FixWhereButtons() {
  for (auto [Project, Opened, Dirs] : {std::tuple{rbnF2FindInProject, rbnF2FindInOpened, rbnF2FindInDirs},
                                       std::tuple{rbnR2FindInProject, rbnR2FindInOpened, rbnR2FindInDirs}}) {
    if (!Project->Checked() && !Opened->Checked() && !Dirs->Checked()) Project->SetChecked(true);
    if (Project->Checked() && !Project->Enabled()) Opened->SetChecked(true);
    if (Opened->Checked() && !Opened->Enabled()) Dirs->SetChecked(true);
  }
  // The choice may have moved, so the directory fields are brought in line here rather than
  // relying on a click event.
  WhereClick(nullptr);
}

// Replace and Replace All share a page, in the document as well as in files. An unknown code
// changes nothing, so the page that Setup activated stays.
void TFindReplDlgForm::SelectPageForCommand(Integer Code) {
  TTabSheet* Page = Code == cmdFind                                             ? tshFind
                    : Code == cmdReplace || Code == cmdReplaceAll               ? tshReplace
                    : Code == cmdFindInFiles                                    ? tshFindInFiles
                    : Code == cmdReplaceInFiles || Code == cmdReplaceAllInFiles ? tshReplaceInFiles
                                                                                : nullptr;
  if (!Page) return;
  pgcModes->SetActivePage(Page);
  PageChange(pgcModes);
}

// Adapts the form to the active page and carries over what the user typed on its sibling, so
// switching between document and files keeps the search text and the common options. Direction,
// scope, origin, targets and masks belong to one page and are not copied.
void TFindReplDlgForm::PageChange(TObject*) {
  TTabSheet* Page = pgcModes->ActivePage();
  const bool Replacing = Page == tshReplace || Page == tshReplaceInFiles;
  btnReplaceAll->SetVisible(Replacing);
  // On the find pages Replace All is hidden and OK takes its place at 88, next to Cancel at 168,
  // so no hole is left between them.
  btnOK->SetLeft(Replacing ? cOkLeft : cAllLeft);
  THistoryEdit* Focus = nullptr;
  if (Page == tshFind || Page == tshFindInFiles) {
    // Each pair below lists the files page first and the document page second, so this flag used
    // as an index gives the active page and its negation the sibling. On tshFind it is 1, and the
    // text goes from hedF2TextToFind to hedFTextToFind.
    const bool ToFind = Page == tshFind;
    THistoryEdit* Texts[] = {hedF2TextToFind, hedFTextToFind};
    TCheckBox* Boxes[][2] = {{chxF2CaseSens, chxFCaseSens},
                             {chxF2WholeWords, chxFWholeWords},
                             {chxF2RegExpr, chxFRegExpr},
                             {chxF2SearchHidden, chxFSearchHidden}};
    CopyText(Texts[ToFind], Texts[!ToFind]);
    for (auto& B : Boxes) CopyBox(B[ToFind], B[!ToFind]);
    Focus = Texts[ToFind];
  } else if (Replacing) {
    // The same indexing as for the find pages, with the replacement text and the prompt option
    // added to the shared values.
    const bool ToReplace = Page == tshReplace;
    THistoryEdit* Texts[][2] = {{hedR2TextToFind, hedRTextToFind}, {hedR2ReplWith, hedRReplWith}};
    TCheckBox* Boxes[][2] = {{chxR2CaseSens, chxRCaseSens},
                             {chxR2WholeWords, chxRWholeWords},
                             {chxR2RegExpr, chxRRegExpr},
                             {chxR2PromptRepl, chxRPromptRepl},
                             {chxR2SearchHidden, chxRSearchHidden}};
    for (auto& T : Texts) CopyText(T[ToReplace], T[!ToReplace]);
    for (auto& B : Boxes) CopyBox(B[ToReplace], B[!ToReplace]);
    Focus = Texts[0][ToReplace];
  }
  // PageChange also runs from Setup, before the form is shown, when the box may not be able to
  // take the focus; the active control is then left alone.
  if (Focus && Focus->CanFocus()) SetActiveControl(Focus);
}

// Enables the directory fields on each files page only while its directories choice is checked.
// The sender is not used, which lets FixWhereButtons pass null.
void TFindReplDlgForm::WhereClick(TObject*) {
  for (auto [Dirs, Group, FolderLabel, Folder, Label, Mask, Browse, Subdirs] :
       {std::tuple{rbnF2FindInDirs, gbxF2DirOptions, lblF2Folder, hedF2Folder, lblF2FileMask, hedF2FileMask,
                   btnF2Browse, chxF2IncludeSubdirs},
        std::tuple{rbnR2FindInDirs, gbxR2DirOptions, lblR2Folder, hedR2Folder, lblR2FileMask, hedR2FileMask,
                   btnR2Browse, chxR2IncludeSubdirs}}) {
    const bool On = Dirs->Checked();
    // Disabling only the group box would block its controls but leave them looking enabled, so
    // each one is switched separately.
    for (TControl* C : std::initializer_list<TControl*>{Group, FolderLabel, Folder, Label, Mask, Browse, Subdirs})
      C->SetEnabled(On);
  }
  // Opening changed files in the editor is no choice when the search covers files that are open
  // already.
  chxR2OpenInEditor->SetEnabled(!rbnR2FindInOpened->Checked());
}

// Puts the folder in front of each mask that has no path of its own. On Windows the folder C:\src
// with *.pas,lib\*.inc gives C:\src\*.pas,lib\*.inc: the second mask contains a delimiter and
// stays as typed.
AnsiString TFindReplDlgForm::JoinFolderAndMask(const AnsiString& Folder, const AnsiString& Mask) {
  const AnsiString Where = Trim(Folder);
  // Without a folder the mask is passed on untouched, even when it is blank; FieldsValid uses this
  // to detect that both fields are empty.
  if (Where.empty()) return Mask;
  TStringList Masks;
  // A folder with a blank mask means all files in it, so the list becomes the single mask *.*.
  Masks.SetCommaText(Trim(Mask).empty() ? AnsiString("*.*") : Mask);
  for (Integer I = 0; I < Masks.Count(); ++I)
    if (Masks.Strings(I).find(PathDelim) == AnsiString::npos)
      Masks.SetStrings(I, IncludeTrailingPathDelimiter(Where) + Masks.Strings(I));
  return Masks.CommaText();
}

// The reverse of JoinFolderAndMask, possible only when all masks share one folder:
// C:\src\*.pas,C:\src\*.inc gives the folder C:\src and the masks *.pas,*.inc. The folders are
// compared exactly, letter case included.
void TFindReplDlgForm::SplitFolderAndMask(const AnsiString& FileMask, AnsiString& Folder, AnsiString& Mask) {
  TStringList Masks;
  Masks.SetCommaText(FileMask);
  AnsiString Shared = Masks.Count() > 0 ? ExtractFilePath(Masks.Strings(0)) : AnsiString();
  for (Integer I = 1; I < Masks.Count() && !Shared.empty(); ++I)
    if (ExtractFilePath(Masks.Strings(I)) != Shared) Shared.clear();
  // With different folders, or none, the folder stays blank and the masks keep their full paths.
  // Joining the two later returns the same string, so nothing is lost.
  if (Shared.empty()) {
    Folder.clear();
    Mask = FileMask;
    return;
  }
  for (Integer I = 0; I < Masks.Count(); ++I) Masks.SetStrings(I, ExtractFileName(Masks.Strings(I)));
  // A folder that is only the delimiter keeps it; stripped, it would be blank and mean no folder
  // at all.
  Folder = Shared.size() > 1 ? ExcludeTrailingPathDelimiter(Shared) : Shared;
  Mask = Masks.CommaText();
}

// Any sender other than the button of the replace page is taken as the find page. The current text
// goes in as the starting folder, and cancelling leaves the field unchanged.
void TFindReplDlgForm::BrowseClick(TObject* Sender) {
  THistoryEdit* Edit = Sender == btnR2Browse ? hedR2Folder : hedF2Folder;
  AnsiString Folder = Edit->GetText();
  if (SelectDirectory("Select Directory:", "", Folder))
    Edit->SetText(Folder.size() > 1 ? ExcludeTrailingPathDelimiter(Folder) : Folder);
}

// Checks only the active page, the one StoreActivePage will read. The search text is not trimmed,
// so a single space is accepted as something to search for.
bool TFindReplDlgForm::FieldsValid() {
  TTabSheet* Page = pgcModes->ActivePage();
  THistoryEdit* Text = Page == tshFind          ? hedFTextToFind
                       : Page == tshReplace     ? hedRTextToFind
                       : Page == tshFindInFiles ? hedF2TextToFind
                                                : hedR2TextToFind;
  const char* Fault = nullptr;
  // The mask matters only when searching directories. The joined value is tested rather than the
  // mask field, so a folder alone passes, as its mask becomes *.*; the error needs both fields
  // blank.
  if (Text->GetText().empty()) Fault = "The search string can not be blank";
  else if ((Page == tshFindInFiles && rbnF2FindInDirs->Checked() &&
            Trim(JoinFolderAndMask(hedF2Folder->GetText(), hedF2FileMask->GetText())).empty()) ||
           (Page == tshReplaceInFiles && rbnR2FindInDirs->Checked() &&
            Trim(JoinFolderAndMask(hedR2Folder->GetText(), hedR2FileMask->GetText())).empty()))
    Fault = "The file mask cannot be blank.";
  if (!Fault) return true;
  MessageDlg(Fault, mtError, {mbOK}, 0);
  return false;
}

// Takes over only what the active page offers, and the other settings keep the values they had
// when the dialog was created. A find page, for instance, leaves the replacement text and the
// prompt option alone.
void TFindReplDlgForm::StoreActivePage() {
  TTextEditorSearchSettings& S = SearchSettings;
  TTabSheet* Page = pgcModes->ActivePage();
  // The directories are the remaining case, so no third button is needed; FixWhereButtons has seen
  // to it that one of the three is checked.
  auto WhereOf = [](TRadioButton* Project, TRadioButton* Opened) {
    return Project->Checked() ? cTargetProjectDocs : Opened->Checked() ? cTargetOpenedDocs : cTargetDirectories;
  };
  // Collects the boxes whose text was really used, so the histories of the pages not accepted do
  // not change.
  std::vector<THistoryEdit*> History;
  if (Page == tshFind || Page == tshFindInFiles) {
    const bool Doc = Page == tshFind;
    S.TextToFind = (Doc ? hedFTextToFind : hedF2TextToFind)->GetText();
    S.CaseSensitive = (Doc ? chxFCaseSens : chxF2CaseSens)->Checked();
    S.WholeWordsOnly = (Doc ? chxFWholeWords : chxF2WholeWords)->Checked();
    S.RegularExpr = (Doc ? chxFRegExpr : chxF2RegExpr)->Checked();
    S.SearchHiddenText = (Doc ? chxFSearchHidden : chxF2SearchHidden)->Checked();
    History.push_back(Doc ? hedFTextToFind : hedF2TextToFind);
    if (Doc) {
      S.WrapSearch = chxFWrapSearch->Checked();
      S.Direction = rbnFBackward->Checked() ? sdBackward : sdForward;
      S.Scope = rgpFScope->ItemIndex() == 1 ? ssSelected : ssGlobal;
      S.Origin = rgpFOrigin->ItemIndex() == 1 ? soEntireScope : soFromCursor;
    } else {
      S.Target = TSearchTarget(WhereOf(rbnF2FindInProject, rbnF2FindInOpened));
      // The mask is stored whatever the target is, so folder and mask reappear next time even
      // after a search through the project.
      S.FileMask = JoinFolderAndMask(hedF2Folder->GetText(), hedF2FileMask->GetText());
      S.IncludeSubDirs = chxF2IncludeSubdirs->Checked();
      History.push_back(hedF2Folder);
      History.push_back(hedF2FileMask);
    }
  } else {
    // Both closing buttons of a replace page replace every match; the result tells them apart.
    const bool Doc = Page == tshReplace;
    S.TextToFind = (Doc ? hedRTextToFind : hedR2TextToFind)->GetText();
    S.ReplaceWith = (Doc ? hedRReplWith : hedR2ReplWith)->GetText();
    S.CaseSensitive = (Doc ? chxRCaseSens : chxR2CaseSens)->Checked();
    S.WholeWordsOnly = (Doc ? chxRWholeWords : chxR2WholeWords)->Checked();
    S.RegularExpr = (Doc ? chxRRegExpr : chxR2RegExpr)->Checked();
    S.PromptOnReplace = (Doc ? chxRPromptRepl : chxR2PromptRepl)->Checked();
    S.SearchHiddenText = (Doc ? chxRSearchHidden : chxR2SearchHidden)->Checked();
    S.ReplaceAll = true;
    History = {Doc ? hedRTextToFind : hedR2TextToFind, Doc ? hedRReplWith : hedR2ReplWith};
    if (Doc) {
      S.Direction = rbnRBackward->Checked() ? sdBackward : sdForward;
      S.Scope = rgpRScope->ItemIndex() == 1 ? ssSelected : ssGlobal;
      S.Origin = rgpROrigin->ItemIndex() == 1 ? soEntireScope : soFromCursor;
    } else {
      S.Target = TSearchTarget(WhereOf(rbnR2FindInProject, rbnR2FindInOpened));
      S.OpenInEditor = chxR2OpenInEditor->Checked();
      S.FileMask = JoinFolderAndMask(hedR2Folder->GetText(), hedR2FileMask->GetText());
      S.IncludeSubDirs = chxR2IncludeSubdirs->Checked();
      History.push_back(hedR2Folder);
      History.push_back(hedR2FileMask);
    }
  }
  // The global settings are replaced as a whole by the working copy and then saved, before the
  // modal run returns to its caller.
  GlobalSearchSettings().Assign(&S);
  GlobalSearchSettings().Save();
  for (THistoryEdit* E : History) E->AddToHistory();
}

// The base class may refuse first. Any result other than mrOk or mrAll, such as Cancel, closes
// without checking or storing; a failed check returns false, which keeps the dialog open for
// correction.
bool TFindReplDlgForm::CloseQuery() {
  if (!TServerDialog::CloseQuery()) return false;
  if (ModalResult() != mrOk && ModalResult() != mrAll) return true;
  if (!FieldsValid()) return false;
  StoreActivePage();
  return true;
}

// Overwrites one files page with the caller's settings in place of the global ones set by the
// constructor. It must run after Setup, whose PageChange would copy the document page over the
// text and options loaded here.
void TFindReplDlgForm::LoadSettingsToDialog(const TFindReplInFilesSettings& Settings, bool IsReplace) {
  const auto Has = [&](TInFilesOption O) { return Settings.Has(O); };
  TRadioButton* Where[] = {IsReplace ? rbnR2FindInProject : rbnF2FindInProject,
                           IsReplace ? rbnR2FindInOpened : rbnF2FindInOpened,
                           IsReplace ? rbnR2FindInDirs : rbnF2FindInDirs};
  // A target above 2 selects the directories, the last of the three buttons.
  Where[std::min<Integer>(Settings.Target, 2)]->SetChecked(true);
  (IsReplace ? chxR2CaseSens : chxF2CaseSens)->SetChecked(Has(TInFilesOption::CaseSensitive));
  (IsReplace ? chxR2WholeWords : chxF2WholeWords)->SetChecked(Has(TInFilesOption::WholeWords));
  (IsReplace ? chxR2RegExpr : chxF2RegExpr)->SetChecked(Has(TInFilesOption::RegExpr));
  (IsReplace ? chxR2SearchHidden : chxF2SearchHidden)->SetChecked(Has(TInFilesOption::SearchHidden));
  (IsReplace ? chxR2IncludeSubdirs : chxF2IncludeSubdirs)->SetChecked(Has(TInFilesOption::Recursively));
  AnsiString Folder, Mask;
  SplitFolderAndMask(Settings.FileMask, Folder, Mask);
  (IsReplace ? hedR2Folder : hedF2Folder)->SetText(Folder);
  (IsReplace ? hedR2FileMask : hedF2FileMask)->SetText(Mask);
  (IsReplace ? hedR2TextToFind : hedF2TextToFind)->SetText(Settings.TextToFind);
  if (IsReplace) {
    chxR2OpenInEditor->SetChecked(Has(TInFilesOption::OpenInEditor));
    chxR2PromptRepl->SetChecked(Has(TInFilesOption::PromptOnReplace));
    hedR2ReplWith->SetText(Settings.ReplaceWith);
  }
  // The loaded target may be one that Setup has disabled for lack of files, so the choice is
  // checked once more and the directory fields are updated.
  FixWhereButtons();
}

// The counterpart of LoadSettingsToDialog, reading the same page. It changes single options in the
// caller's set, so options the dialog does not show keep their state.
void TFindReplDlgForm::ApplyDialogToSettings(TFindReplInFilesSettings& Settings, bool IsReplace) {
  auto Set = [&](TInFilesOption O, bool On) { On ? Settings.Options.Include(O) : Settings.Options.Exclude(O); };
  Settings.Target = (IsReplace ? rbnR2FindInProject : rbnF2FindInProject)->Checked() ? cTargetProjectDocs
                    : (IsReplace ? rbnR2FindInOpened : rbnF2FindInOpened)->Checked() ? cTargetOpenedDocs
                                                                                     : cTargetDirectories;
  Set(TInFilesOption::CaseSensitive, (IsReplace ? chxR2CaseSens : chxF2CaseSens)->Checked());
  Set(TInFilesOption::WholeWords, (IsReplace ? chxR2WholeWords : chxF2WholeWords)->Checked());
  Set(TInFilesOption::RegExpr, (IsReplace ? chxR2RegExpr : chxF2RegExpr)->Checked());
  Set(TInFilesOption::SearchHidden, (IsReplace ? chxR2SearchHidden : chxF2SearchHidden)->Checked());
  Set(TInFilesOption::Recursively, (IsReplace ? chxR2IncludeSubdirs : chxF2IncludeSubdirs)->Checked());
  // Turned off explicitly for a plain search, unlike the prompt option and the replacement text,
  // which then keep the caller's values.
  Set(TInFilesOption::OpenInEditor, IsReplace && chxR2OpenInEditor->Checked());
  if (IsReplace) Set(TInFilesOption::PromptOnReplace, chxR2PromptRepl->Checked());
  Settings.FileMask = JoinFolderAndMask((IsReplace ? hedR2Folder : hedF2Folder)->GetText(),
                                        (IsReplace ? hedR2FileMask : hedF2FileMask)->GetText());
  Settings.TextToFind = (IsReplace ? hedR2TextToFind : hedF2TextToFind)->GetText();
  if (IsReplace) Settings.ReplaceWith = hedR2ReplWith->GetText();
}

// ---- The two dialog classes the editor control opens

void TFindInFilesDlg::WMSetup(TMessage& Message) {
  // The setup comes first because it shows both tabs and activates the document page; the command
  // code in LParam then selects the page actually asked for.
  SetupForFind(true, GetOpenTextFiles(), GetProjectTextFiles());
  SelectPageForCommand(Integer(Message.LParam));
}

// LParam must point to a writable byte, which receives the command. It is taken from the page
// active at the end, so a dialog opened for cmdFind reports cmdFindInFiles if the user switched to
// the files page.
void TFindInFilesDlg::WMCommand(TMessage& Message) {
  *reinterpret_cast<Byte*>(Message.LParam) = Byte(pgcModes->ActivePage() == tshFind ? cmdFind : cmdFindInFiles);
}

void TReplaceInFilesDlg::WMSetup(TMessage& Message) {
  SetupForReplace(true, GetOpenTextFiles(), GetProjectTextFiles());
  SelectPageForCommand(Integer(Message.LParam));
}

// Page and closing button together give four commands. Replace All on the files page, for example,
// yields cmdReplaceAllInFiles.
void TReplaceInFilesDlg::WMCommand(TMessage& Message) {
  // The modal result is the only trace of which button was pressed, since StoreActivePage sets
  // ReplaceAll for both.
  const bool All = ModalResult() == mrAll;
  const bool InDocument = pgcModes->ActivePage() == tshReplace;
  *reinterpret_cast<Byte*>(Message.LParam) =
      Byte(InDocument ? (All ? cmdReplaceAll : cmdReplace) : (All ? cmdReplaceAllInFiles : cmdReplaceInFiles));
}

// Runs the dialog with the files page alone and returns whether it was accepted. On cancel the
// caller's settings stay untouched; on acceptance CloseQuery has also updated the global settings
// by then.
bool ShowFindReplInFilesDialog(TFindReplInFilesSettings& Settings, bool IsReplace,
                               const std::vector<AnsiString>& OpenFiles, const std::vector<AnsiString>& ProjectFiles) {
  // The cast gives both branches the same pointer type. The smart pointer keeps the dialog alive
  // after the modal run, as its controls are still read below.
  TDialogPtr<TFindReplDlgForm> D(IsReplace
                                     ? static_cast<TFindReplDlgForm*>(NewDialog<TReplaceInFilesDlg>(nullptr).release())
                                     : NewDialog<TFindInFilesDlg>(nullptr).release(),
                                 &Free);
  if (IsReplace) D->SetupForReplace(false, OpenFiles, ProjectFiles);
  else D->SetupForFind(false, OpenFiles, ProjectFiles);
  // Comes after the setup call, which would otherwise replace these values with those of the
  // hidden document page.
  D->LoadSettingsToDialog(Settings, IsReplace);
  const TModalResult R = D->ShowModal();
  if (R != mrOk && R != mrAll) return false;
  D->ApplyDialogToSettings(Settings, IsReplace);
  return true;
}

}  // namespace qw
