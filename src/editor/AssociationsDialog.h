// The " Edit Associations" dialog: the file extensions of one language, each once (letter case
// ignored), in sorted order.
#pragma once

#include <memory>

#include "server/ModuleForms.h"

namespace qw {

class TStringList;
class TStrings;
class TXPBitBtn;
class TXPListBox;

class TAssociationsForm : public TServerDialog {
  QW_CLASS(TAssociationsForm, TServerDialog)
public:
  explicit TAssociationsForm(TComponent* AOwner);
  ~TAssociationsForm() override;

  /// The dialog's own list of extensions.
  TStringList* Extensions() const { return FExtensions.get(); }
  /// Shows the list with the item at Index selected.
  void ShowList(Integer Index);

  TXPListBox* AssociationsListBox = nullptr;
  TXPBitBtn* AddButton = nullptr;
  TXPBitBtn* EditButton = nullptr;
  TXPBitBtn* RemoveButton = nullptr;
  TXPBitBtn* OKButton = nullptr;
  TXPBitBtn* CancelButton = nullptr;

  void AddClick(TObject* Sender);
  void EditClick(TObject* Sender);
  void RemoveClick(TObject* Sender);
  void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
  /// Adds Text and shows the list with its item selected.
  void AddExtension(const AnsiString& Text);
  void UpdateControls();

  std::unique_ptr<TStringList> FExtensions;
};

/// Edits a language's extensions; on OK (true) Extensions receives the edited list.
bool EditAssociations(TComponent* Owner, TStrings* Extensions);

}  // namespace qw
