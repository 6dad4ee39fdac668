// The Select Symbol dialog: lists the declarations that fit a name (their declaration texts) and
// answers the one the user picks.
#pragma once

#include "server/ModuleForms.h"

namespace qw {

class TButton;
class TCodeHints;
class TLabel;
class TListBox;
struct IInterfaceList;

class TfrmSelectSymbol : public TServerDialog {
  QW_CLASS(TfrmSelectSymbol, TServerDialog)
public:
  explicit TfrmSelectSymbol(TComponent* AOwner);

  /// One row per candidate (its description), the first selected; the selected row's index when
  /// the dialog closes with OK, else -1.
  Integer Execute(TCodeHints* CodeHints, IInterfaceList* Candidates);
  /// OK is enabled exactly while a row is selected.
  void UpdateOkButton();
  void lbSymbolsClick(TObject* Sender);
  void lbSymbolsDblClick(TObject* Sender);

  TLabel* Label1 = nullptr;
  TListBox* lbSymbols = nullptr;
  TButton* btnOk = nullptr;
  TButton* Button2 = nullptr;
};

/// Shows the dialog for Candidates; the picked index or -1.
Integer SelectSymbol(TCodeHints* CodeHints, IInterfaceList* Candidates);

}  // namespace qw
