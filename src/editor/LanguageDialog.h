// The " Language Setup" dialog: the editor's languages with a menu to make, remove, duplicate and
// rename them and to edit a language's syntax scheme, code templates and file associations. Every
// change goes to the manager and the language files at once; the caller saves "Languages.ini".
#pragma once

#include "server/ModuleForms.h"

namespace qw {

class TLanguageManager;
class TMenuItem;
class TPopupMenu;
class TWinXPPageControl;
class TXPBitBtn;
class TXPEdit;
class TXPGroupBox;
class TXPListBox;
class TXPSpeedButton;

class TLanguageForm : public TServerDialog {
  QW_CLASS(TLanguageForm, TServerDialog)
public:
  /// Shows Manager's languages (not owned) with the language of Extension selected.
  TLanguageForm(TComponent* AOwner, TLanguageManager* Manager, const AnsiString& Extension);

  TWinXPPageControl* PageControl = nullptr;
  TXPListBox* LanguagesListBox = nullptr;
  TXPGroupBox* AssociationsGroup = nullptr;
  TXPEdit* AssociationsEdit = nullptr;
  TXPBitBtn* AssociationsButton = nullptr;
  TXPSpeedButton* MenuButton = nullptr;
  TXPBitBtn* CloseButton = nullptr;
  TPopupMenu* LanguageMenu = nullptr;
  TMenuItem* NewItem = nullptr;
  TMenuItem* RemoveItem = nullptr;
  TMenuItem* DuplicateItem = nullptr;
  TMenuItem* RenameItem = nullptr;
  TMenuItem* SyntaxItem = nullptr;
  TMenuItem* TemplatesItem = nullptr;
  TMenuItem* AssociationsItem = nullptr;

  /// The selected language's name; empty for none.
  AnsiString SelectedLanguage() const;

  void NewClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void DuplicateClick(TObject* Sender);
  void RenameClick(TObject* Sender);
  void SyntaxClick(TObject* Sender);
  void TemplatesClick(TObject* Sender);
  void AssociationsClick(TObject* Sender);
  void MenuClick(TObject* Sender);
  void ListClick(TObject* Sender);
  void ListDblClick(TObject* Sender);
  void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
  /// Lists the manager's languages and selects the line of Name, else the first line.
  void FillList(std::string_view Name);
  void UpdateControls();
  /// Runs an action; the list shows the manager's languages again also when the action fails.
  template <class F>
  void Act(F&& Action);
  /// Asks whether the existing language Name may be overwritten; on Yes it makes room (see the
  /// source) and ShippedTemplate says whether a shipped template stays behind.
  bool Overwrite(const AnsiString& Name, bool& ShippedTemplate);
  /// The path of Language's scheme file; false (after telling the user) when it has none.
  bool FindScheme(const AnsiString& Language, AnsiString& Path);
  /// Covers a shipped template of Name that its new language would otherwise take over.
  void HideShippedTemplate(const AnsiString& Name, bool ShippedTemplate);

  TLanguageManager* FManager;
  AnsiString FExtension;
};

/// Runs the language setup for Extension on Manager; true when it was closed with "Close".
bool ShowLanguageSetup(TComponent* Owner, const AnsiString& Extension, TLanguageManager* Manager);

/// Whether Name may name a language: not blank and free of . \ / : * ? " > < |.
bool IsValidLanguageName(std::string_view Name);
/// What the user is told about a name that may not name a language.
AnsiString InvalidLanguageNameMessage();

}  // namespace qw
