// The language setup dialog and its actions.
#include "editor/LanguageDialog.h"

#include <algorithm>

#include "base/Files.h"
#include "base/StringList.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/AssociationsDialog.h"
#include "editor/CodeTemplateEditorDialog.h"
#include "editor/InputDialogKit.h"
#include "editor/SingleLineDialog.h"
#include "editor/Syntax.h"
#include "editor/SyntaxEditorDialog.h"
#include "platform/Window.h"
#include "runtime/Dialogs.h"
#include "runtime/Text.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Groups.h"
#include "controls/Lists.h"
#include "controls/PageControl.h"
#include "controls/SpeedButtons.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TLanguageForm, "LanguageDialog")

namespace {

// The characters Windows forbids in file names, and the dot. Language names are passed to the
// manager to get the paths of the user's scheme and template files.
constexpr std::string_view cForbiddenNameCharacters = ".\\/:*?\"><|";

const char* const cNewLanguageCaption = "New Language Name";

}  // namespace

// A name of blanks alone is refused too, though the message lists only characters: "C++" passes,
// "a.b" and "  " do not. The name itself is not trimmed here; the actions do that before they
// call.
bool IsValidLanguageName(std::string_view Name) {
  return !Trim(Name).empty() && Name.find_first_of(cForbiddenNameCharacters) == std::string_view::npos;
}

AnsiString InvalidLanguageNameMessage() {
  AnsiString Text = "Language names cannot contain any of the following characters:\n";
  for (char C : cForbiddenNameCharacters) Text += AnsiString(1, C) + " ";
  return Text;
}

TLanguageForm::TLanguageForm(TComponent* AOwner, TLanguageManager* Manager, const AnsiString& Extension)
    : TServerDialog(AOwner, 0), FManager(Manager), FExtension(Extension) {
  SetName("LanguageForm");
  SetCaption(" Language Setup");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(330);
  SetClientHeight(400);
  PageControl = PlaceControl<TWinXPPageControl>(this, this, "PageControl", 8, 8, 314, 350);
  auto* Page = new TWinXPTabSheet(this);
  Page->SetName("LanguagesSheet");
  Page->SetPageControl(PageControl);
  Page->SetCaption("Languages");
  LanguagesListBox = PlaceControl<TXPListBox>(this, Page, "LanguagesListBox", 8, 8, 290, 228);
  LanguagesListBox->OnClick = TNotifyEvent(&TLanguageForm::ListClick, this);
  LanguagesListBox->OnDblClick = TNotifyEvent(&TLanguageForm::ListDblClick, this);
  LanguagesListBox->OnKeyDown = TKeyEvent(&TLanguageForm::ListKeyDown, this);
  AssociationsGroup = PlaceControl<TXPGroupBox>(this, Page, "AssociationsGroup", 8, 244, 290, 60);
  AssociationsGroup->SetCaption("Associations");
  AssociationsEdit = PlaceControl<TXPEdit>(this, AssociationsGroup, "AssociationsEdit", 12, 24, 176, 21);
  AssociationsEdit->SetText("");
  AssociationsButton = PlaceControl<TXPBitBtn>(this, AssociationsGroup, "AssociationsButton", 192, 23, 26, 23);
  AssociationsButton->SetCaption("...");
  AssociationsButton->OnClick = TNotifyEvent(&TLanguageForm::AssociationsClick, this);
  MenuButton = PlaceControl<TXPSpeedButton>(this, AssociationsGroup, "MenuButton", 222, 23, 58, 23);
  MenuButton->SetCaption("&Menu");
  MenuButton->OnClick = TNotifyEvent(&TLanguageForm::MenuClick, this);
  CloseButton = PlaceControl<TXPBitBtn>(this, this, "CloseButton", 242, 366, 80, 25);
  CloseButton->SetCaption("Close");
  CloseButton->SetCancel(true);
  // Escape presses this button as well, so either way the dialog ends with mrOk and
  // ShowLanguageSetup returns true. Nothing is applied or undone on closing: each action has
  // already changed the manager and the files.
  CloseButton->SetModalResult(mrOk);

  LanguageMenu = new TPopupMenu(this);
  LanguageMenu->SetName("LanguageMenu");
  // A null Click makes an item without a handler, as the separators need. The form owns the items,
  // and the returned pointers are kept for enabling them later.
  auto Item = [this](const char* Name, const char* Caption, void (TLanguageForm::*Click)(TObject*)) {
    auto* I = new TMenuItem(this);
    I->SetName(Name);
    I->SetCaption(Caption);
    if (Click) I->OnClick = TNotifyEvent(Click, this);
    LanguageMenu->Items()->Add(I);
    return I;
  };
  NewItem = Item("NewItem", "&New...", &TLanguageForm::NewClick);
  RemoveItem = Item("RemoveItem", "&Remove", &TLanguageForm::RemoveClick);
  DuplicateItem = Item("DuplicateItem", "&Duplicate...", &TLanguageForm::DuplicateClick);
  RenameItem = Item("RenameItem", "Rename...", &TLanguageForm::RenameClick);
  Item("Separator1", "-", nullptr);
  SyntaxItem = Item("SyntaxItem", "&Syntax...", &TLanguageForm::SyntaxClick);
  TemplatesItem = Item("TemplatesItem", "Templates...", &TLanguageForm::TemplatesClick);
  Item("Separator2", "-", nullptr);
  AssociationsItem = Item("AssociationsItem", "Associations...", &TLanguageForm::AssociationsClick);

  // Must stay last: FillList ends in UpdateControls, which touches the list, the edit, the button
  // and the menu items made above.
  FillList(FManager->GetLanguageOfExtension(FExtension, ""));
}

// An empty result means that no line is selected; the actions take it as nothing to do.
AnsiString TLanguageForm::SelectedLanguage() const {
  Integer I = LanguagesListBox->ItemIndex();
  return I >= 0 ? LanguagesListBox->Items()->Strings(I) : AnsiString();
}

// Rebuilds the list from the manager and selects Name, or the first line when Name is not found,
// or nothing when the list is empty. Select is an index into the manager's languages, so it fits
// the list box only while the lines are added in that same order.
void TLanguageForm::FillList(std::string_view Name) {
  TXPListBoxStrings* Items = LanguagesListBox->Items();
  Items->BeginUpdate();
  Items->Clear();
  Integer Select = -1;
  for (Integer I = 0; I < FManager->LanguageCount(); ++I) {
    Items->Add(FManager->Languages(I)->Name);
    if (Select < 0 && StringsEqual(FManager->Languages(I)->Name, Name)) Select = I;
  }
  Items->EndUpdate();
  LanguagesListBox->SetItemIndex(Select >= 0 ? Select : Items->Count() ? 0 : -1);
  UpdateControls();
}

void TLanguageForm::UpdateControls() {
  bool Lines = LanguagesListBox->Count() > 0;
  LanguagesListBox->SetEnabled(Lines);
  // New is not among these, so it stays usable when the list is empty.
  for (TMenuItem* I : {DuplicateItem, RemoveItem, SyntaxItem, TemplatesItem, AssociationsItem}) I->SetEnabled(Lines);
  AssociationsButton->SetEnabled(Lines);
  AnsiString S = SelectedLanguage();
  // Cleared before the early return, so that the extensions of the language selected earlier do
  // not linger when there is no selection.
  AssociationsEdit->SetText("");
  AssociationsEdit->SetEnabled(!S.empty());
  if (S.empty()) return;
  TStringList Extensions;
  FManager->GetExtensionsOfLanguage(S, &Extensions);
  AssociationsEdit->SetText(Extensions.CommaText());
}

// Runs an action that may fail halfway, for instance after Overwrite has removed a language but
// before the new one is added. On an exception the list is rebuilt to match what the manager now
// holds, with the old selection if it still exists, and the exception goes on to the caller.
// Selected is taken first because the action may refill the list.
template <class F>
void TLanguageForm::Act(F&& Action) {
  AnsiString Selected = SelectedLanguage();
  try {
    Action();
  } catch (...) {
    FillList(Selected);
    throw;
  }
}

// Overwriting a language replaces the user's copies of its files; shipped files stay in the
// system folder. The new language's scheme always hides the shipped one, and a shipped template
// is hidden behind an empty one of the user's, so that the new language starts without it.
bool TLanguageForm::Overwrite(const AnsiString& Name, bool& ShippedTemplate) {
  if (!ConfirmNoYes("Language " + Name + " already exists, do you wish to overwrite it?")) return false;
  ShippedTemplate = false;
  // Has to run before RemoveUserLanguage, since it reads the template name from the entry that
  // call acts on.
  for (Integer I = 0; I < FManager->LanguageCount(); ++I) {
    TLanguage* L = FManager->Languages(I);
    if (StringsEqual(L->Name, Name) && !L->TemplateFileName.empty())
      ShippedTemplate = FileExists(FManager->GetSystemFolder() + L->TemplateFileName);
  }
  FManager->RemoveUserLanguage(Name);
  return true;
}

void TLanguageForm::HideShippedTemplate(const AnsiString& Name, bool ShippedTemplate) {
  // Nothing to hide, or the language already has a template file, as when DuplicateClick has just
  // given it one. Callers must therefore set their own template first.
  if (!ShippedTemplate || !FManager->GetTemplateFileName(Name).empty()) return;
  AnsiString Path = FManager->GetUserTemplateFileName(Name);
  TEasyCodeTemplates().SaveToFile(Path);
  FManager->SetTemplateFile(Name, Path);
}

// Path is filled in even on failure. The message names the missing file, or the language when the
// manager knows no path for it.
bool TLanguageForm::FindScheme(const AnsiString& Language, AnsiString& Path) {
  Path = FManager->GetSyntaxFileName(Language);
  if (FileExists(Path)) return true;
  ShowError("Unable to find " + (Path.empty() ? "the syntax scheme of " + Language : Path));
  return false;
}

// --- Actions -----------------------------------------------------------------------------------

void TLanguageForm::NewClick(TObject*) {
  Act([&] {
    AnsiString Name;
    if (!InputSingleLine(this, cNewLanguageCaption, "Name :", Name)) return;
    Name = Trim(Name);
    if (!IsValidLanguageName(Name)) {
      ShowError(InvalidLanguageNameMessage());
      return;
    }
    bool ShippedTemplate = false;
    // The question is asked only when the name is taken. Cancelling, an invalid name and a refused
    // overwrite all return before anything is written.
    if (FManager->IsLanguage(Name) && !Overwrite(Name, ShippedTemplate)) return;
    auto Scheme = CreateBlankSyntaxScheme();
    Scheme->Name = Name;
    AnsiString Path = FManager->GetUserSyntaxFileName(Name);
    // The file is written before the language is added, so that SetSyntaxFile points to a scheme
    // that exists.
    Scheme->SaveToFile(Path);
    FManager->AddLanguage(Name);
    FManager->SetSyntaxFile(Name, Path);
    HideShippedTemplate(Name, ShippedTemplate);
    FillList(Name);
  });
}

void TLanguageForm::RemoveClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty() || !ConfirmNoYes("Are you sure you want to delete language " + S)) return;
  // Taken before FillList, which moves the selection to the first line.
  Integer Index = LanguagesListBox->ItemIndex();
  Act([&] {
    FManager->RemoveLanguage(S);
    FillList("");
    LanguagesListBox->SetItemIndex(std::min(Index, LanguagesListBox->Count() - 1));
    // FillList updated the controls for the first line, so they need another update for the line
    // selected now.
    UpdateControls();
  });
}

void TLanguageForm::DuplicateClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty()) return;
  Act([&] {
    AnsiString Name = "Copy of " + S;
    if (!InputSingleLine(this, cNewLanguageCaption, "Name :", Name)) return;
    Name = Trim(Name);
    // Everything is checked and read before an existing language is overwritten, so that a
    // duplicate that cannot be made changes nothing.
    if (StringsEqual(Name, S)) {
      ShowError("A language cannot be duplicated onto itself: " + S);
      return;
    }
    if (!IsValidLanguageName(Name)) {
      ShowError(InvalidLanguageNameMessage());
      return;
    }
    AnsiString Source;
    if (!FindScheme(S, Source)) return;
    auto Scheme = CreateBlankSyntaxScheme();
    Scheme->LoadFromFile(Source);
    AnsiString TemplateSource = FManager->GetTemplateFileName(S);
    // Unlike the scheme, templates are optional: a missing file is no error and the copy is made
    // without them.
    bool HasTemplates = FileExists(TemplateSource);
    TEasyCodeTemplates Templates;
    if (HasTemplates) Templates.LoadFromFile(TemplateSource);
    bool ShippedTemplate = false;
    if (FManager->IsLanguage(Name) && !Overwrite(Name, ShippedTemplate)) return;
    Scheme->Name = Name;
    AnsiString Path = FManager->GetUserSyntaxFileName(Name);
    Scheme->SaveToFile(Path);
    FManager->AddLanguage(Name);
    FManager->SetSyntaxFile(Name, Path);
    if (HasTemplates) {
      AnsiString TemplatePath = FManager->GetUserTemplateFileName(Name);
      Templates.SaveToFile(TemplatePath);
      FManager->SetTemplateFile(Name, TemplatePath);
    }
    // Takes effect only when the source had no templates; otherwise the copy's own file, set
    // above, already stands in for the shipped one.
    HideShippedTemplate(Name, ShippedTemplate);
    FillList(Name);
  });
}

void TLanguageForm::RenameClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty()) return;
  Act([&] {
    AnsiString Source;
    if (!FindScheme(S, Source)) return;
    auto Scheme = CreateBlankSyntaxScheme();
    Scheme->LoadFromFile(Source);
    // The box starts with the name stored in the scheme file, which need not be spelled as in the
    // list.
    AnsiString Name = Scheme->Name;
    if (!InputSingleLine(this, "Edit Language Name", "Name :", Name)) return;
    Name = Trim(Name);
    // Stays the old name unless the rename goes through, so an invalid, unchanged or refused name
    // leaves the selection where it was.
    AnsiString Selected = S;
    bool ShippedTemplate = false;
    if (!IsValidLanguageName(Name)) {
      ShowError(InvalidLanguageNameMessage());
    } else if (!StringsEqual(Name, S) && (!FManager->IsLanguage(Name) || Overwrite(Name, ShippedTemplate))) {
      FManager->RenameLanguage(S, Name);
      // The scheme file carries the language name inside it, so it is changed and saved again
      // under the new name's path.
      Scheme->Name = Name;
      Scheme->SaveToFile(FManager->GetUserSyntaxFileName(Name));
      HideShippedTemplate(Name, ShippedTemplate);
      Selected = Name;
    }
    FillList(Selected);
  });
}

void TLanguageForm::SyntaxClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty()) return;
  Act([&] {
    AnsiString Source;
    if (!FindScheme(S, Source)) return;
    auto Scheme = CreateBlankSyntaxScheme();
    Scheme->LoadFromFile(Source);
    if (!EditSyntaxScheme(this, *Scheme)) return;
    // Saved to the user's path wherever the scheme was read from, so a shipped file is not written
    // to. A cancelled edit has returned before this and leaves the files alone.
    Scheme->SaveToFile(FManager->GetUserSyntaxFileName(S));
    FillList(Scheme->Name);
  });
}

void TLanguageForm::TemplatesClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty()) return;
  Act([&] {
    TEasyCodeTemplates Templates;
    AnsiString Source = FManager->GetTemplateFileName(S);
    // Without a template file the editor starts with an empty set, and saving it creates the
    // user's file.
    if (FileExists(Source)) Templates.LoadFromFile(Source);
    if (!EditCodeTemplates(this, FManager->GetSyntaxFileName(S), S, &Templates)) return;
    AnsiString Path = FManager->GetUserTemplateFileName(S);
    Templates.SaveToFile(Path);
    FManager->SetTemplateFile(S, Path);
  });
}

void TLanguageForm::AssociationsClick(TObject*) {
  AnsiString S = SelectedLanguage();
  if (S.empty()) return;
  TStringList Extensions;
  // Starts from the text in the edit, not from the manager, so extensions typed there by hand are
  // carried into the dialog.
  Extensions.SetCommaText(AssociationsEdit->GetText());
  if (!EditAssociations(this, &Extensions)) return;
  // The result replaces the whole set: dropping the old associations first is what makes an
  // extension deleted in the dialog disappear. Cancelling returns before this point.
  FManager->RemoveAssociationsOfLanguage(S);
  for (Integer I = 0; I < Extensions.Count(); ++I) FManager->AddAssociation(Extensions.Strings(I), S);
  UpdateControls();
}

void TLanguageForm::MenuClick(TObject*) {
  // Popup takes screen coordinates, so the button's lower left corner is converted; the menu opens
  // right below it.
  TPoint At = MenuButton->ClientToScreen({0, MenuButton->Height()});
  LanguageMenu->Popup(At.X, At.Y);
}

void TLanguageForm::ListClick(TObject*) { UpdateControls(); }

void TLanguageForm::ListDblClick(TObject*) {
  // Follows the menu item's state, which UpdateControls turns off for an empty list.
  if (SyntaxItem->Enabled()) SyntaxClick(nullptr);
}

void TLanguageForm::ListKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_RETURN && SyntaxItem->Enabled()) SyntaxClick(nullptr);
  else if (Key == VK_INSERT) NewClick(nullptr);
  else if (Key == VK_DELETE && RemoveItem->Enabled()) RemoveClick(nullptr);
  else return;
  // Reached only for a key handled above. Zero marks it as used up; other keys return with Key
  // untouched and keep their normal effect in the list.
  Key = 0;
}

bool ShowLanguageSetup(TComponent* Owner, const AnsiString& Extension, TLanguageManager* Manager) {
  // The pointer frees the form on leaving, after the modal result has been read.
  auto D = NewDialog<TLanguageForm>(Owner, Manager, Extension);
  return D->ShowModal() == mrOk;
}

}  // namespace qw
