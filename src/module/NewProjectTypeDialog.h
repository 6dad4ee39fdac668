// The dialog that asks which kind of script a new document is, when the host asks for one
// without naming a kind the module knows. It answers a row of the module's new-document table.
#pragma once

#include "server/ModuleForms.h"

namespace qw {

class TCustomImageList;
class TListView;
class TPanel;
class TXPBitBtn;

class TfrmAppSelect : public TServerDialog {
  QW_CLASS(TfrmAppSelect, TServerDialog)
public:
  explicit TfrmAppSelect(TComponent* AOwner);

  /// Shows the dialog; the chosen row, or 0 when cancelled or nothing is selected.
  Integer Execute();
  /// The new-document row of the selected item (row 3 for an index the list does not have).
  Integer GetSelectedKind();
  void ListViewDblClick(TObject* Sender);

  TListView* ListView = nullptr;
  TPanel* Panel1 = nullptr;
  TXPBitBtn* btnOK = nullptr;
  TXPBitBtn* btnCancel = nullptr;
  TCustomImageList* ImageList = nullptr;
};

/// Asks the user for the kind of a new script: a row of the new-document table, 0 on cancel.
Integer AskNewProjectType();

}  // namespace qw
