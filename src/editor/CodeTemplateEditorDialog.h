// The code-template editor: the templates of one language, each with a name, a description and
// its text, which shows highlighted by the language's own scheme. The list is edited in place.
#pragma once

#include "server/ModuleForms.h"

namespace qw {

class TEasyCodeTemplates;
class TEasyEdit;
class TEasySyntaxParser;
class TListView;
class TListItem;
class TXPBitBtn;
class TXPGroupBox;

class TCodeTemplateEditorForm : public TServerDialog {
  QW_CLASS(TCodeTemplateEditorForm, TServerDialog)
public:
  /// Templates is not owned; the scheme of SchemeFile (when it exists) colours the text.
  TCodeTemplateEditorForm(TComponent* AOwner, const AnsiString& SchemeFile, TEasyCodeTemplates* Templates);

  TXPGroupBox* TemplatesGroup = nullptr;
  TXPBitBtn* AddButton = nullptr;
  TXPBitBtn* EditButton = nullptr;
  TXPBitBtn* RemoveButton = nullptr;
  TListView* TemplateGrid = nullptr;
  TEasyEdit* TemplateView = nullptr;
  TEasySyntaxParser* TemplateParser = nullptr;
  TXPBitBtn* OKButton = nullptr;
  TXPBitBtn* CancelButton = nullptr;

  void AddClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void GridSelectItem(TObject* Sender, TListItem* Item, bool Selected);
  void GridKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  /// Leaving the text writes it into the selected template.
  void TemplateViewExit(TObject* Sender);

  /// Refills the grid and selects a row (outside the grid: none); the view shows its text.
  void ShowTemplates(Integer Row);
  Integer SelectedRow() const;

private:
  /// Asks to overwrite the template Name unless Except; true when there is none or it was deleted.
  bool MakeRoom(const AnsiString& Name, Integer Except);
  void ShowSelectedText();
  void UpdateControls();

  TEasyCodeTemplates* FTemplates;
};

/// Edits a language's templates in place; true on OK (the caller saves the list then).
bool EditCodeTemplates(TComponent* Owner, const AnsiString& SchemeFile, const AnsiString& LanguageName,
                       TEasyCodeTemplates* Templates);

}  // namespace qw
