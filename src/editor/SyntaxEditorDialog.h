// The "Syntax Editor" dialog: five pages that edit the first block of a language's syntax scheme
// (options, comments, strings, numbers, keywords) on a working copy; OK puts the copy in order
// and the caller's scheme takes it over.
#pragma once

#include <memory>

#include "editor/SyntaxEditorModel.h"
#include "server/ModuleForms.h"

namespace qw {

class TListView;
class TPanel;
class TSyntaxScheme;
class TWinXPPageControl;
class TXPBitBtn;
class TXPCheckBox;
class TXPEdit;
class TXPGroupBox;
class TXPLabel;
class TXPListBox;

class TSyntaxSchemeEditForm : public TServerDialog {
  QW_CLASS(TSyntaxSchemeEditForm, TServerDialog)
public:
  explicit TSyntaxSchemeEditForm(TComponent* AOwner);
  ~TSyntaxSchemeEditForm() override;

  TSyntaxEditorModel& Model() { return FModel; }
  /// Copies Scheme into the working scheme (nothing for nil).
  void LoadScheme(const TSyntaxScheme* Scheme);
  /// Fills every page from the working scheme.
  void ShowScheme();

  TWinXPPageControl* PageControl = nullptr;
  // Options
  TXPCheckBox* CaseSensitiveCheck = nullptr;
  TXPCheckBox* MetaSymbolCheck = nullptr;
  TXPCheckBox* MetaSymbolWrapCheck = nullptr;
  TXPEdit* MetaSymbolEdit = nullptr;
  TXPGroupBox* NameGroup = nullptr;
  TXPEdit* SyntaxNameEdit = nullptr;
  TXPCheckBox* DirectiveCheck = nullptr;
  TXPLabel* DirectivePrefixLabel = nullptr;
  TXPEdit* DirectivePrefixEdit = nullptr;
  TXPCheckBox* SymbolCheck = nullptr;
  TXPCheckBox* IdentifierCheck = nullptr;
  // Comments, strings and numbers, each a page of tokens
  struct TTokenControls {
    TXPCheckBox* Check = nullptr;
    TListView* Grid = nullptr;
    TXPBitBtn* AddButton = nullptr;
    TXPBitBtn* EditButton = nullptr;
    TXPBitBtn* RemoveButton = nullptr;
  };
  TTokenControls Tokens[3];
  TXPCheckBox* MultipleSuffixCheck = nullptr;
  TXPCheckBox* PrefixSuffixCompositionCheck = nullptr;
  // Keywords
  TXPCheckBox* KeywordCheck = nullptr;
  TXPListBox* KeywordSetListBox = nullptr;
  TXPBitBtn* AddSetButton = nullptr;
  TXPBitBtn* RemoveSetButton = nullptr;
  TXPBitBtn* EditSetButton = nullptr;
  TXPListBox* KeyWordListBox = nullptr;
  TXPBitBtn* AddKeywordButton = nullptr;
  TXPBitBtn* RemoveKeywordButton = nullptr;
  TXPBitBtn* EditKeywordButton = nullptr;
  TXPBitBtn* LoadKeywordsButton = nullptr;
  TXPBitBtn* SaveKeywordsButton = nullptr;
  TXPBitBtn* OKButton = nullptr;
  TXPBitBtn* CancelButton = nullptr;

  // What the controls do; a token page's handlers know their page by the sender's Tag.
  void CheckClick(TObject* Sender);
  void MetaSymbolEditChange(TObject* Sender);
  void DirectivePrefixEditChange(TObject* Sender);
  void AddTokenClick(TObject* Sender);
  void EditTokenClick(TObject* Sender);
  void RemoveTokenClick(TObject* Sender);
  void GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void GridDblClick(TObject* Sender);
  void KeywordSetClick(TObject* Sender);
  void AddSetClick(TObject* Sender);
  void EditSetClick(TObject* Sender);
  void RemoveSetClick(TObject* Sender);
  void AddKeywordClick(TObject* Sender);
  void EditKeywordClick(TObject* Sender);
  void RemoveKeywordClick(TObject* Sender);
  void KeywordKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void LoadKeywordsClick(TObject* Sender);
  void SaveKeywordsClick(TObject* Sender);
  /// Normalises the working scheme and closes with OK.
  void OKButtonClick(TObject* Sender);

  /// Selects a row of a token grid (outside the grid: no row) and scrolls it into view.
  void SelectRow(TTokenPage Page, Integer Row);
  /// Refills a grid and its enabling.
  void ShowTokens(TTokenPage Page);
  void ShowKeywordSets();
  void ShowKeywords(Integer Select);
  /// Applies the enable rules to every page.
  void UpdateControls();

private:
  TTokenPage PageOf(TObject* Sender) const;
  /// Asks for a token of the page in its delimiter dialog; true with the values on OK.
  bool AskToken(TTokenPage Page, AnsiString& Left, AnsiString& Right, Integer& Kind);
  void BuildOptionsPage();
  void BuildTokenPage(TTokenPage Page, const char* Caption, const char* CheckCaption);
  void BuildKeywordsPage();

  TSyntaxEditorModel FModel;
  bool FShowing = false;
};

/// Edits Scheme in the dialog; on OK (true) Scheme takes over the edited copy, else it is untouched.
bool EditSyntaxScheme(TComponent* Owner, TSyntaxScheme& Scheme);

/// Asks the host's file dialog for the file to load keywords from or save them to; true with its
/// full path when the user chose one.
bool AskKeywordFile(bool Save, AnsiString& Path);

}  // namespace qw
