// The syntax-scheme editor dialog: its pages, built in code, over the editor model.
#include "editor/SyntaxEditorDialog.h"

#include <vector>

#include "base/StringList.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/CommentDialog.h"
#include "editor/InputDialogKit.h"
#include "editor/NumbersDialog.h"
#include "editor/SingleLineDialog.h"
#include "editor/StringDialog.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Param.h"
#include "runtime/Text.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Groups.h"
#include "controls/Labels.h"
#include "controls/Lists.h"
#include "controls/PageControl.h"
#include "ui/ComCtrls.h"

namespace qw {

// Builds the syntax editor's controls in code and carries edits between them and the working copy
// in FModel. LoadScheme fills that copy, ShowScheme then fills the controls from it, and the
// handlers write changes back to the model, redraw the lists they affect and reapply the enable
// rules. FShowing is raised while ShowScheme sets check boxes and texts, so that their handlers
// leave the model alone. Grid rows carry raw token pointers, so a grid must be refilled after its
// page's tokens change. EditSyntaxScheme runs the sequence and copies the result to the caller's
// scheme on OK.
QW_CLASS_IMPL(TSyntaxSchemeEditForm, "SyntaxEditorDialog")

namespace {

constexpr Integer cButtonWidth = 80, cButtonHeight = 25;

// The switches of the check boxes: the control and the block member it writes when clicked.
struct TCheckSwitch {
  // Pointers to members rather than to objects: the table is constant and shared by all forms, and
  // this->*Check picks the control of the form at hand.
  TXPCheckBox* TSyntaxSchemeEditForm::*Check;
  bool TSyntaxBlock::*Member;
};
// ShowScheme sets each box listed here from its member and CheckClick writes it back, so a plain
// switch needs an entry and no handler of its own. The main boxes of the three token pages are
// absent because they sit in Tokens and go through PageMember.
constexpr TCheckSwitch cSwitches[] = {
    {&TSyntaxSchemeEditForm::CaseSensitiveCheck, &TSyntaxBlock::CaseSensitive},
    {&TSyntaxSchemeEditForm::MetaSymbolCheck, &TSyntaxBlock::UseMetaSymbol},
    {&TSyntaxSchemeEditForm::MetaSymbolWrapCheck, &TSyntaxBlock::UseMetaToWrapLines},
    {&TSyntaxSchemeEditForm::DirectiveCheck, &TSyntaxBlock::UseLineDirectives},
    {&TSyntaxSchemeEditForm::SymbolCheck, &TSyntaxBlock::UseSymbols},
    {&TSyntaxSchemeEditForm::IdentifierCheck, &TSyntaxBlock::UseIdentifiers},
    {&TSyntaxSchemeEditForm::MultipleSuffixCheck, &TSyntaxBlock::UseMultipleNumSuffixes},
    {&TSyntaxSchemeEditForm::PrefixSuffixCompositionCheck, &TSyntaxBlock::UsePSNumComposition},
    {&TSyntaxSchemeEditForm::KeywordCheck, &TSyntaxBlock::UseKeywords},
};

// What the token pages' own check boxes switch.
bool TSyntaxBlock::*PageMember(TTokenPage Page) {
  // Must agree with PageSwitch in the model: a click writes the switch through this mapping, while
  // ShowScheme and the enable rules read it through the other.
  switch (Page) {
    case TTokenPage::Comments: return &TSyntaxBlock::UseComments;
    case TTokenPage::Strings: return &TSyntaxBlock::UseStrings;
    case TTokenPage::Numbers: return &TSyntaxBlock::UseNumbers;
  }
  return &TSyntaxBlock::UseComments;
}

// The host's file dialog answers its path in the parameter buffer; a buffer this size holds any
// path with the rest of the answer.
constexpr Integer cFileDialogBuffer = 64000;

}  // namespace

// Sends the request and receives the answer in one buffer. Path is assigned only after both the
// result and a non-empty path have been read, so a cancelled or failed dialog leaves the caller's
// value as it was.
bool AskKeywordFile(bool Save, AnsiString& Path) {
  // Mode and Prompt both follow Save: saving sends Mode=1 with "Save Keyword Text File", loading
  // sends Mode=0 with "Load Keyword Text File".
  AnsiString Request = AnsiString("Dialog=FileOpenSave|Mode=") + (Save ? "1" : "0") +
                       "|Prompt=" + (Save ? "Save" : "Load") +
                       " Keyword Text File|DocumentType=All|FileType1=Text File (*.txt)|FileType2=All Files (*.*)";
  std::vector<AnsiChar> Buffer(cFileDialogBuffer, 0);
  // Copies at most 63999 characters into the 64000 zeroed ones, so the request stays terminated
  // even if it were cut short.
  Request.copy(Buffer.data(), Buffer.size() - 1);
  SendProcessLauncherMessage("Client:RunCommonDialog", Buffer.data(), cFileDialogBuffer, GetClientCurrentView().Get());
  // The host has written over the buffer by now; ending it here keeps the parameter lookups below
  // from reading past it, whatever the length of the answer.
  Buffer.back() = 0;
  AnsiString Result, Answer;
  if (!GetState_ParameterValue(Buffer.data(), "Result", Result) || !StringsEqual(Result, "True")) return false;
  if (!GetState_ParameterValue(Buffer.data(), "Path", Answer) || Answer.empty()) return false;
  Path = Answer;
  return true;
}

// --- Building the pages ------------------------------------------------------------------------

TSyntaxSchemeEditForm::TSyntaxSchemeEditForm(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  SetName("SyntaxSchemeEditForm");
  SetCaption("Syntax Editor");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(470);
  SetClientHeight(396);
  // The page control comes first because every Build call below hangs its sheet on it. The order
  // of those calls is the order of the tabs.
  PageControl = PlaceControl<TWinXPPageControl>(this, this, "PageControl", 8, 8, 454, 344);
  BuildOptionsPage();
  BuildTokenPage(TTokenPage::Comments, "Comments", "Highlight &Comments");
  BuildTokenPage(TTokenPage::Strings, "Strings", "Highlight S&trings");
  BuildTokenPage(TTokenPage::Numbers, "Numbers", "Highlight &Numbers");
  BuildKeywordsPage();
  PageControl->SetActivePageIndex(0);

  // With the width of 470 and buttons of 80, OK starts at 470 - 160 - 16 = 294 and ends at 374;
  // Cancel starts at 382, which leaves 8 pixels between them and 8 at the right edge.
  OKButton =
      PlaceControl<TXPBitBtn>(this, this, "OKButton", 470 - 2 * cButtonWidth - 16, 362, cButtonWidth, cButtonHeight);
  OKButton->SetCaption("OK");
  OKButton->SetDefault(true);
  // OK gets a handler instead of a modal result, since the working scheme has to be normalised
  // before the dialog ends with mrOk.
  OKButton->OnClick = TNotifyEvent(&TSyntaxSchemeEditForm::OKButtonClick, this);
  CancelButton =
      PlaceControl<TXPBitBtn>(this, this, "CancelButton", 470 - cButtonWidth - 8, 362, cButtonWidth, cButtonHeight);
  CancelButton->SetCaption("Cancel");
  CancelButton->SetCancel(true);
  // Cancel needs no handler: closing is enough, because the edits were made to the working copy
  // and the caller's scheme has not been touched.
  CancelButton->SetModalResult(mrCancel);
}

TSyntaxSchemeEditForm::~TSyntaxSchemeEditForm() = default;

namespace {

// The form is passed as the sheet's owner, while SetPageControl makes the sheet a page of Pages.
// The caption is set last, so it replaces any text that naming the sheet may have given it.
TWinXPTabSheet* AddPage(TSyntaxSchemeEditForm* Form, TWinXPPageControl* Pages, const char* Name, const char* Caption) {
  auto* Sheet = new TWinXPTabSheet(Form);
  Sheet->SetName(Name);
  Sheet->SetPageControl(Pages);
  Sheet->SetCaption(Caption);
  return Sheet;
}

// Every box made here reports to CheckClick, which recognises its sender by address. A box found
// neither in cSwitches nor in Tokens would only refresh the enabling when clicked, and nothing
// would be stored.
TXPCheckBox* AddCheck(TSyntaxSchemeEditForm* Form, TWinControl* Parent, const char* Name, const char* Caption,
                      Integer Left, Integer Top) {
  auto* C = PlaceControl<TXPCheckBox>(Form, Parent, Name, Left, Top, 300, 18);
  C->SetCaption(Caption);
  C->OnClick = TNotifyEvent(&TSyntaxSchemeEditForm::CheckClick, Form);
  return C;
}

// Tag is how a handler shared by the token pages learns its page, through PageOf. Buttons
// elsewhere keep 0, and their handlers don't look at it.
TXPBitBtn* AddButton(TSyntaxSchemeEditForm* Form, TWinControl* Parent, const char* Name, const char* Caption,
                     Integer Left, Integer Top, void (TSyntaxSchemeEditForm::*Click)(TObject*), Integer Tag = 0) {
  auto* B = PlaceControl<TXPBitBtn>(Form, Parent, Name, Left, Top, cButtonWidth, cButtonHeight);
  B->SetCaption(Caption);
  B->SetTag(Tag);
  B->OnClick = TNotifyEvent(Click, Form);
  return B;
}

TXPEdit* AddEdit(TSyntaxSchemeEditForm* Form, TWinControl* Parent, const char* Name, Integer Left, Integer Top,
                 Integer Width) {
  auto* E = PlaceControl<TXPEdit>(Form, Parent, Name, Left, Top, Width, 21);
  E->SetText("");  // naming it gave it its name as text
  return E;
}

}  // namespace

void TSyntaxSchemeEditForm::BuildOptionsPage() {
  TWinXPTabSheet* Page = AddPage(this, PageControl, "OptionsSheet", "Options");
  NameGroup = PlaceControl<TXPGroupBox>(this, Page, "NameGroup", 8, 8, 430, 52);
  NameGroup->SetCaption(" Language Name ");
  SyntaxNameEdit = AddEdit(this, NameGroup, "SyntaxNameEdit", 12, 20, 404);
  CaseSensitiveCheck = AddCheck(this, Page, "CaseSensitiveCheck", "C&ase sensitive", 16, 72);
  MetaSymbolCheck = AddCheck(this, Page, "MetaSymbolCheck", "Use &meta symbol for escapes", 16, 100);
  MetaSymbolEdit = AddEdit(this, Page, "MetaSymbolEdit", 330, 98, 40);
  // Attached after AddEdit has emptied the text, so building the page can't reach the handler;
  // later changes made by ShowScheme are held off by FShowing.
  MetaSymbolEdit->OnChange = TNotifyEvent(&TSyntaxSchemeEditForm::MetaSymbolEditChange, this);
  MetaSymbolWrapCheck = AddCheck(this, Page, "MetaSymbolWrapCheck", "And to &wrap long lines", 36, 124);
  DirectiveCheck = AddCheck(this, Page, "DirectiveCheck", "Highlight &Directives", 16, 156);
  DirectivePrefixLabel = PlaceControl<TXPLabel>(this, Page, "DirectivePrefixLabel", 36, 183, 60, 16);
  DirectivePrefixLabel->SetCaption("Prefix :");
  DirectivePrefixEdit = AddEdit(this, Page, "DirectivePrefixEdit", 100, 180, 120);
  DirectivePrefixEdit->OnChange = TNotifyEvent(&TSyntaxSchemeEditForm::DirectivePrefixEditChange, this);
  // Leaving the field runs the same handler again. That is harmless, as it stores the whole text
  // each time instead of adding to it.
  DirectivePrefixEdit->OnExit = DirectivePrefixEdit->OnChange;
  SymbolCheck = AddCheck(this, Page, "SymbolCheck", "Use Sym&bols", 16, 214);
  IdentifierCheck = AddCheck(this, Page, "IdentifierCheck", "Use &Identifiers", 16, 240);
}

void TSyntaxSchemeEditForm::BuildTokenPage(TTokenPage Page, const char* Caption, const char* CheckCaption) {
  // Rows follow the values of TTokenPage, and columns run sheet, check box, grid, add, edit,
  // remove. Both orders are relied on by the indexes below.
  static const char* const Names[3][6] = {
      {"CommentsSheet", "CommentCheck", "CommentGrid", "AddCommentButton", "EditCommentButton", "RemoveCommentButton"},
      {"StringsSheet", "StringCheck", "StringGrid", "AddStringButton", "EditStringButton", "RemoveStringButton"},
      {"NumbersSheet", "NumberCheck", "NumberGrid", "AddNumberButton", "EditNumberButton", "RemoveNumberButton"}};
  const auto I = size_t(Page);
  const bool Numbers = Page == TTokenPage::Numbers;
  TWinXPTabSheet* Sheet = AddPage(this, PageControl, Names[I][0], Caption);
  // The same index selects the names, the slot in Tokens and the Tag of the controls, so the page
  // can be recovered from a sender later.
  TTokenControls& C = Tokens[I];
  C.Check = AddCheck(this, Sheet, Names[I][1], CheckCaption, 16, 12);
  C.Check->SetTag(NativeInt(I));
  // The numbers grid is shorter to make room for two more check boxes: it ends at 40 + 212 = 252
  // and they stand at 262 and 284. The other grids run down to 300.
  C.Grid = PlaceControl<TListView>(this, Sheet, Names[I][2], 16, 40, 330, Numbers ? 212 : 260);
  // GridKeyDown and GridDblClick receive the grid itself as sender, so it needs the page's tag
  // just as the buttons do.
  C.Grid->SetTag(NativeInt(I));
  C.Grid->SetViewStyle(vsReport);
  C.Grid->SetRowSelect(true);
  C.Grid->SetReadOnly(true);
  // Keeps the selected row marked while the focus is on a button, so the user still sees which
  // token Edit or Remove will act on.
  C.Grid->SetHideSelection(false);
  Integer Width = C.Grid->ClientWidth();
  TListColumn* Name = C.Grid->Columns()->Add();
  Name->SetCaption("Name");
  Name->SetWidth(Numbers ? Width - 91 : Width * 7 / 10 - 1);
  TListColumn* Type = C.Grid->Columns()->Add();
  Type->SetCaption("Type");
  Type->SetWidth(Numbers ? 90 : Width - 1);
  C.Grid->OnDblClick = TNotifyEvent(&TSyntaxSchemeEditForm::GridDblClick, this);
  C.Grid->OnKeyDown = TKeyEvent(&TSyntaxSchemeEditForm::GridKeyDown, this);
  auto Tag = NativeInt(I);
  C.AddButton = AddButton(this, Sheet, Names[I][3], "&Add...", 356, 40, &TSyntaxSchemeEditForm::AddTokenClick, Tag);
  C.EditButton = AddButton(this, Sheet, Names[I][4], "&Edit...", 356, 72, &TSyntaxSchemeEditForm::EditTokenClick, Tag);
  C.RemoveButton =
      AddButton(this, Sheet, Names[I][5], "&Remove", 356, 104, &TSyntaxSchemeEditForm::RemoveTokenClick, Tag);
  if (Numbers) {
    MultipleSuffixCheck = AddCheck(this, Sheet, "MultipleSuffixCheck", "Use m&ultiple suffixes", 16, 262);
    PrefixSuffixCompositionCheck =
        AddCheck(this, Sheet, "PrefixSuffixCompositionCheck", "Use &prefix and suffix composition", 16, 284);
  }
}

void TSyntaxSchemeEditForm::BuildKeywordsPage() {
  TWinXPTabSheet* Page = AddPage(this, PageControl, "KeywordsSheet", "Keywords");
  KeywordCheck = AddCheck(this, Page, "KeywordCheck", "Highlight &Keywords", 16, 12);
  KeywordSetListBox = PlaceControl<TXPListBox>(this, Page, "KeywordSetListBox", 16, 40, 162, 220);
  KeywordSetListBox->OnClick = TNotifyEvent(&TSyntaxSchemeEditForm::KeywordSetClick, this);
  // The three set buttons are narrowed to 52 and placed 55 apart at 16, 71 and 126. The last ends
  // at 178, level with the right edge of the set list (16 + 162).
  auto Small = [&](const char* Name, const char* Caption, Integer Left,
                   void (TSyntaxSchemeEditForm::*Click)(TObject*)) {
    TXPBitBtn* B = AddButton(this, Page, Name, Caption, Left, 266, Click);
    B->SetWidth(52);
    return B;
  };
  AddSetButton = Small("AddSetButton", "Ad&d...", 16, &TSyntaxSchemeEditForm::AddSetClick);
  RemoveSetButton = Small("RemoveSetButton", "Remo&ve", 71, &TSyntaxSchemeEditForm::RemoveSetClick);
  EditSetButton = Small("EditSetButton", "E&dit...", 126, &TSyntaxSchemeEditForm::EditSetClick);
  // The height of 251 takes this list down to 291, the bottom of the small buttons under the set
  // list (266 + 25).
  KeyWordListBox = PlaceControl<TXPListBox>(this, Page, "KeyWordListBox", 188, 40, 162, 251);
  KeyWordListBox->OnDblClick = TNotifyEvent(&TSyntaxSchemeEditForm::EditKeywordClick, this);
  KeyWordListBox->OnKeyDown = TKeyEvent(&TSyntaxSchemeEditForm::KeywordKeyDown, this);
  AddKeywordButton =
      AddButton(this, Page, "AddKeywordButton", "&Add...", 358, 40, &TSyntaxSchemeEditForm::AddKeywordClick);
  RemoveKeywordButton =
      AddButton(this, Page, "RemoveKeywordButton", "&Remove", 358, 72, &TSyntaxSchemeEditForm::RemoveKeywordClick);
  EditKeywordButton =
      AddButton(this, Page, "EditKeywordButton", "&Edit...", 358, 104, &TSyntaxSchemeEditForm::EditKeywordClick);
  LoadKeywordsButton =
      AddButton(this, Page, "LoadKeywordsButton", "&Load...", 358, 136, &TSyntaxSchemeEditForm::LoadKeywordsClick);
  SaveKeywordsButton =
      AddButton(this, Page, "SaveKeywordsButton", "&Save...", 358, 168, &TSyntaxSchemeEditForm::SaveKeywordsClick);
}

// --- Showing the scheme ------------------------------------------------------------------------

void TSyntaxSchemeEditForm::LoadScheme(const TSyntaxScheme* Scheme) { FModel.LoadScheme(Scheme); }

// Needs a scheme with a main block, which LoadScheme guarantees by adding one when the source has
// none; call that first.
void TSyntaxSchemeEditForm::ShowScheme() {
  TSyntaxBlock* B = FModel.Block();
  // Setting a check box or a text can fire its change handler. Without the flag, CheckClick would
  // run in the middle of the filling, against controls not yet set.
  FShowing = true;
  SyntaxNameEdit->SetText(FModel.Scheme()->Name);
  for (const TCheckSwitch& S : cSwitches) (this->*S.Check)->SetChecked(B->*S.Member);
  for (TTokenPage Page : cTokenPages) Tokens[size_t(Page)].Check->SetChecked(FModel.PageEnabled(Page));
  // A zero meta symbol means none and shows as an empty field, the reverse of what
  // MetaSymbolEditChange stores.
  MetaSymbolEdit->SetText(B->MetaSymbol ? AnsiString(1, B->MetaSymbol) : AnsiString());
  DirectivePrefixEdit->SetText(B->LineDirectivePrefix);
  // The check-box and edit handlers are the ones that test the flag, so it can drop before the
  // grids and lists are filled.
  FShowing = false;
  for (TTokenPage Page : cTokenPages) ShowTokens(Page);
  ShowKeywordSets();
  UpdateControls();
}

// Takes all rules from one snapshot of the model and decides nothing itself. Call it after any
// change to a switch, a token list or the keywords, since nothing here updates on its own.
void TSyntaxSchemeEditForm::UpdateControls() {
  TSyntaxEditorEnabling E = FModel.Enabling();
  MetaSymbolWrapCheck->SetEnabled(E.MetaSymbol);
  MetaSymbolEdit->SetEnabled(E.MetaSymbol);
  DirectivePrefixLabel->SetEnabled(E.DirectivePrefix);
  DirectivePrefixEdit->SetEnabled(E.DirectivePrefix);
  for (TTokenPage Page : cTokenPages) {
    const auto I = size_t(Page);
    Tokens[I].Grid->SetEnabled(E.Grid[I]);
    // Add depends on the page's switch alone, whereas Edit and Remove also need a row to act on;
    // otherwise the first token of an empty page could not be added.
    Tokens[I].AddButton->SetEnabled(E.TokenAdd[I]);
    Tokens[I].EditButton->SetEnabled(E.Grid[I]);
    Tokens[I].RemoveButton->SetEnabled(E.Grid[I]);
  }
  MultipleSuffixCheck->SetEnabled(E.NumberOptions);
  PrefixSuffixCompositionCheck->SetEnabled(E.NumberOptions);
  KeywordSetListBox->SetEnabled(E.KeywordSets);
  AddSetButton->SetEnabled(E.KeywordSets);
  RemoveSetButton->SetEnabled(E.KeywordSetChange);
  EditSetButton->SetEnabled(E.KeywordSetChange);
  KeyWordListBox->SetEnabled(E.Keywords);
  AddKeywordButton->SetEnabled(E.Keywords);
  LoadKeywordsButton->SetEnabled(E.Keywords);
  RemoveKeywordButton->SetEnabled(E.KeywordChange);
  EditKeywordButton->SetEnabled(E.KeywordChange);
  SaveKeywordsButton->SetEnabled(E.KeywordChange);
}

// Rebuilds all rows, which drops the selection; callers that want one restored call SelectRow
// afterwards. Enabling is also left to the caller, through UpdateControls.
void TSyntaxSchemeEditForm::ShowTokens(TTokenPage Page) {
  TListView* Grid = Tokens[size_t(Page)].Grid;
  Grid->Items()->BeginUpdate();
  Grid->Items()->Clear();
  std::vector<TTokenRow> Rows = FModel.Rows(Page);
  if (Rows.empty()) Rows.emplace_back();  // an empty grid keeps one empty row, which holds no token
  for (const TTokenRow& Row : Rows) {
    TListItem* Item = Grid->Items()->Add();
    Item->SetCaption(Row.Name);
    Item->SubItems()->Add(Row.Type);
    // The row points to the model's token without owning it. The pointer serves to edit, remove
    // and find the token, and is stale once the model has deleted it.
    Item->SetData(Row.Token);
  }
  Grid->Items()->EndUpdate();
}

void TSyntaxSchemeEditForm::SelectRow(TTokenPage Page, Integer Row) {
  TListView* Grid = Tokens[size_t(Page)].Grid;
  // RemoveTokenClick can pass -1 when no row is left, and this turns it into no selection.
  if (Row < 0 || Row >= Grid->Items()->Count()) {
    Grid->SetSelected(nullptr);
    return;
  }
  TListItem* Item = Grid->Items()->Item(Row);
  Grid->SetSelected(Item);
  Grid->SetItemFocused(Item);
  Item->MakeVisible(false);
}

void TSyntaxSchemeEditForm::ShowKeywordSets() {
  // The model's current set decides the selection, not the list box, whose own selection can't be
  // relied on once the items are cleared. With no set the index is -1.
  Integer Index = FModel.KeywordSetIndex();
  TXPListBoxStrings* Items = KeywordSetListBox->Items();
  Items->BeginUpdate();
  Items->Clear();
  for (const auto& Set : FModel.Block()->KeywordSets) Items->Add(Set->Name);
  Items->EndUpdate();
  KeywordSetListBox->SetItemIndex(Index);
  ShowKeywords(0);
}

void TSyntaxSchemeEditForm::ShowKeywords(Integer Select) {
  TXPListBoxStrings* Items = KeyWordListBox->Items();
  Items->Assign(FModel.Keywords());
  // Covers an empty list too: callers pass 0 for the first keyword, and as 0 < 0 fails, nothing
  // gets selected. A Select of -1 passes through unchanged.
  KeyWordListBox->SetItemIndex(Select < Items->Count() ? Select : -1);
  UpdateControls();
}

// --- Options -----------------------------------------------------------------------------------

void TSyntaxSchemeEditForm::CheckClick(TObject* Sender) {
  if (FShowing) return;
  TSyntaxBlock* B = FModel.Block();
  // Both loops compare addresses, so at most one entry matches and just that switch is stored; the
  // second loop covers the main boxes of the token pages.
  for (const TCheckSwitch& S : cSwitches)
    if (this->*S.Check == Sender) B->*S.Member = (this->*S.Check)->Checked();
  for (TTokenPage Page : cTokenPages)
    if (Tokens[size_t(Page)].Check == Sender) B->*PageMember(Page) = Tokens[size_t(Page)].Check->Checked();
  // Composition hides or reveals the prefix-and-suffix rows, so this is the one switch that
  // changes what a grid lists. The grid is refilled before UpdateControls judges whether it has
  // rows.
  if (Sender == PrefixSuffixCompositionCheck) ShowTokens(TTokenPage::Numbers);
  UpdateControls();
}

void TSyntaxSchemeEditForm::MetaSymbolEditChange(TObject*) {
  if (FShowing) return;
  AnsiString Text = MetaSymbolEdit->GetText();
  // Only the first character counts. An empty field stores 0, which makes NormalizeSyntaxScheme
  // turn the meta symbol off on OK.
  FModel.Block()->MetaSymbol = Text.empty() ? 0 : Text[0];
}

void TSyntaxSchemeEditForm::DirectivePrefixEditChange(TObject*) {
  if (!FShowing) FModel.Block()->LineDirectivePrefix = DirectivePrefixEdit->GetText();
}

// --- Tokens ------------------------------------------------------------------------------------

TTokenPage TSyntaxSchemeEditForm::PageOf(TObject* Sender) const {
  // A sender that is no component, or whose tag lies outside 0 to 2, counts as the comments page,
  // so the result is always a valid index into Tokens.
  auto* C = dynamic_cast<TComponent*>(Sender);
  NativeInt Tag = C ? C->Tag() : 0;
  return Tag >= 0 && Tag < 3 ? TTokenPage(Tag) : TTokenPage::Comments;
}

// The values passed in are what the dialog starts from: empty strings and kind 0 for a new token,
// the present ones for an edit.
bool TSyntaxSchemeEditForm::AskToken(TTokenPage Page, AnsiString& Left, AnsiString& Right, Integer& Kind) {
  switch (Page) {
    case TTokenPage::Comments: return EditCommentDelimiters(this, Left, Right, Kind);
    case TTokenPage::Strings: return EditStringDelimiters(this, Left, Right, Kind);
    // The flag is true while composition is off, the same condition under which the model lists
    // prefix-and-suffix rows.
    case TTokenPage::Numbers: return EditNumberAffixes(this, !FModel.Block()->UsePSNumComposition, Left, Right, Kind);
  }
  return false;
}

void TSyntaxSchemeEditForm::AddTokenClick(TObject* Sender) {
  TTokenPage Page = PageOf(Sender);
  AnsiString Left, Right;
  Integer Kind = 0;
  if (!AskToken(Page, Left, Right, Kind)) return;
  TLineToken* Token = FModel.AddToken(Page, Kind, Left, Right);
  ShowTokens(Page);
  UpdateControls();
  TListView* Grid = Tokens[size_t(Page)].Grid;
  // Rows are grouped by kind, so the new token need not be the last one and is looked up by
  // address. If its kind is hidden by composition, no row matches and nothing is selected.
  for (Integer I = 0; I < Grid->Items()->Count(); ++I)
    if (Grid->Items()->Item(I)->Data() == Token) SelectRow(Page, I);
}

void TSyntaxSchemeEditForm::EditTokenClick(TObject* Sender) {
  TTokenPage Page = PageOf(Sender);
  TListItem* Item = Tokens[size_t(Page)].Grid->Selected();
  // The placeholder row of an empty grid can be selected but carries no token, so it must be
  // turned away here.
  if (!Item || !Item->Data()) return;
  auto* Token = static_cast<TLineToken*>(Item->Data());
  // The token doesn't record its kind, so it is read back from the Type column, which was filled
  // from the same table that KindOfText searches.
  Integer Kind = TSyntaxEditorModel::KindOfText(Page, Item->SubItems()->Strings(0));
  // Left and Right are copies: the dialog can change them freely, Cancel leaves the token alone,
  // and they outlive the old token when ReplaceToken deletes it.
  AnsiString Left = Token->LeftDelimiter, Right;
  if (auto* Block = dynamic_cast<TBlockToken*>(Token)) Right = Block->RightDelimiter;
  if (!AskToken(Page, Left, Right, Kind)) return;
  // Token is invalid from here on. The grid still refers to it until ShowTokens refills the rows.
  TLineToken* New = FModel.ReplaceToken(Page, Token, Kind, Left, Right);
  ShowTokens(Page);
  UpdateControls();
  TListView* Grid = Tokens[size_t(Page)].Grid;
  for (Integer I = 0; I < Grid->Items()->Count(); ++I)
    if (Grid->Items()->Item(I)->Data() == New) SelectRow(Page, I);
}

void TSyntaxSchemeEditForm::RemoveTokenClick(TObject* Sender) {
  TTokenPage Page = PageOf(Sender);
  TListView* Grid = Tokens[size_t(Page)].Grid;
  TListItem* Item = Grid->Selected();
  if (!Item || !Item->Data()) return;
  // Read before the refill, which destroys the item.
  Integer Row = Item->Index();
  FModel.RemoveToken(Page, static_cast<TLineToken*>(Item->Data()));
  ShowTokens(Page);
  UpdateControls();
  // Selects the row that moved up into the gap, or the new last one: removing row 2 of 3 selects
  // row 1, because two rows remain.
  SelectRow(Page, std::min(Row, Grid->Items()->Count() - 1));
}

void TSyntaxSchemeEditForm::GridKeyDown(TObject* Sender, Word& Key, TShiftState) {
  const TTokenControls& C = Tokens[size_t(PageOf(Sender))];
  // The matching button decides whether a key works and is passed on as sender, so the click
  // handler finds the same page through its tag.
  if (Key == VK_RETURN && C.EditButton->Enabled()) EditTokenClick(C.EditButton);
  else if (Key == VK_INSERT && C.AddButton->Enabled()) AddTokenClick(C.AddButton);
  else if (Key == VK_DELETE && C.RemoveButton->Enabled()) RemoveTokenClick(C.RemoveButton);
  else return;
  // Zero marks the key as handled. Keys that matched nothing have returned above and keep their
  // normal effect.
  Key = 0;
}

void TSyntaxSchemeEditForm::GridDblClick(TObject* Sender) {
  const TTokenControls& C = Tokens[size_t(PageOf(Sender))];
  if (C.EditButton->Enabled()) EditTokenClick(C.EditButton);
}

// --- Keyword sets and keywords -----------------------------------------------------------------

void TSyntaxSchemeEditForm::KeywordSetClick(TObject*) {
  // With no item selected the index is -1, which leaves the model without a current set and the
  // keyword list empty.
  FModel.SelectKeywordSet(KeywordSetListBox->ItemIndex());
  ShowKeywords(0);
}

void TSyntaxSchemeEditForm::AddSetClick(TObject*) {
  AnsiString Name;
  if (!InputSingleLine(this, "New Keyword Set Properties", "Keyword", Name)) return;
  FModel.AddKeywordSet(Name);
  // The model has already made the new set current, so the refill selects it and shows its
  // keywords.
  ShowKeywordSets();
}

void TSyntaxSchemeEditForm::EditSetClick(TObject*) {
  TKeywordSet* Set = FModel.CurrentKeywordSet();
  if (!Set) return;
  AnsiString Name = Set->Name;
  if (!InputSingleLine(this, "Edit Keyword Set Properties", "Keyword", Name)) return;
  // The set keeps its place in the list and its keywords; just the name changes, and Cancel has
  // returned before this point.
  FModel.RenameKeywordSet(FModel.KeywordSetIndex(), Name);
  Integer Selected = KeywordSetListBox->ItemIndex();
  ShowKeywordSets();
  KeywordSetListBox->SetItemIndex(Selected);
}

void TSyntaxSchemeEditForm::RemoveSetClick(TObject*) {
  if (!FModel.CurrentKeywordSet()) return;
  FModel.RemoveKeywordSet(FModel.KeywordSetIndex());
  ShowKeywordSets();
}

void TSyntaxSchemeEditForm::AddKeywordClick(TObject*) {
  AnsiString Word;
  if (!InputSingleLine(this, "New Keyword Properties", "A Keyword", Word)) return;
  Integer Index = FModel.AddKeyword(Word);
  // A negative index means the word was blank, already present or had no set to go to. The model
  // is unchanged then, so the list keeps its selection.
  if (Index >= 0) ShowKeywords(Index);
}

void TSyntaxSchemeEditForm::EditKeywordClick(TObject*) {
  Integer Index = KeyWordListBox->ItemIndex();
  // A double click or Enter arrives here without going through the button, so its enabled state
  // has to be checked as well.
  if (Index < 0 || !EditKeywordButton->Enabled()) return;
  AnsiString Word = KeyWordListBox->Items()->Strings(Index);
  if (!InputSingleLine(this, "Edit Keyword Properties", "A Keyword", Word)) return;
  Integer New = FModel.EditKeyword(Index, Word);
  if (New >= 0) ShowKeywords(New);
}

void TSyntaxSchemeEditForm::RemoveKeywordClick(TObject*) {
  Integer Index = KeyWordListBox->ItemIndex();
  if (Index < 0) return;
  // The model answers with the index to select next, or -1 once the last keyword is gone.
  ShowKeywords(FModel.RemoveKeyword(Index));
}

void TSyntaxSchemeEditForm::KeywordKeyDown(TObject*, Word& Key, TShiftState) {
  bool Selected = KeyWordListBox->ItemIndex() >= 0;
  // Return and Delete need a selected keyword, while Insert follows its button and so works on an
  // empty list. The handlers ignore their sender, hence the null.
  if (Key == VK_RETURN && Selected) EditKeywordClick(nullptr);
  else if (Key == VK_INSERT && AddKeywordButton->Enabled()) AddKeywordClick(nullptr);
  else if (Key == VK_DELETE && Selected) RemoveKeywordClick(nullptr);
  else return;
  Key = 0;
}

void TSyntaxSchemeEditForm::LoadKeywordsClick(TObject*) {
  AnsiString Path;
  if (!AskKeywordFile(false, Path)) return;
  FModel.LoadKeywords(Path);
  ShowKeywords(0);
}

void TSyntaxSchemeEditForm::SaveKeywordsClick(TObject*) {
  AnsiString Path;
  if (AskKeywordFile(true, Path)) FModel.SaveKeywords(Path);
}

// The one place that sets mrOk, so a scheme accepted by EditSyntaxScheme has been normalised.
void TSyntaxSchemeEditForm::OKButtonClick(TObject*) {
  NormalizeSyntaxScheme(FModel.Scheme());
  SetModalResult(mrOk);
}

bool EditSyntaxScheme(TComponent* Owner, TSyntaxScheme& Scheme) {
  auto D = NewDialog<TSyntaxSchemeEditForm>(Owner);
  // The order matters: the controls are filled from the working copy, so it has to be loaded
  // first.
  D->LoadScheme(&Scheme);
  D->ShowScheme();
  if (D->ShowModal() != mrOk) return false;
  Scheme.Assign(D->Model().Scheme());
  return true;
}

}  // namespace qw
