// The module's menu editors for script forms: a component editor of main and pop-up menus whose
// one verb ("Menu Designer...") and double-click open the menu designer as a pop-up window of the
// host's main window, and the property editor of their Items, which opens the designer's own menu
// designer window.
#pragma once

#include "components/designer/DesignEditors.h"
#include "components/designer/MenuDesignerForm.h"

namespace qw {

class TMenu;

/// The module's menu designer window: one at most, a pop-up of the host's main window.
class TMenuDesigner : public TDCMenuDesigner {
  QW_CLASS(TMenuDesigner, TDCMenuDesigner)
public:
  explicit TMenuDesigner(TComponent* AOwner);
  ~TMenuDesigner() override;

protected:
  void CreateParams(TCreateParams& Params) override;
};

class TMenuDesignerEditor : public TDCDsgnComponentEditor {
  QW_CLASS(TMenuDesignerEditor, TDCDsgnComponentEditor)
public:
  Integer GetVerbCount() override { return 1; }
  AnsiString GetVerb(Integer) override { return "Menu Designer..."; }
  void ExecuteVerb(Integer) override;
  void Edit() override;
};

class TMenuPropertyEditor : public TDCDsgnPropertyEditor {
  QW_CLASS(TMenuPropertyEditor, TDCDsgnPropertyEditor)
public:
  Integer GetAttributes() override { return paDialog; }
  AnsiString GetValue() override { return "(Menu)"; }
  void Edit() override;
};

/// Shows the module's menu designer (made on first use) with Menu; answers the window.
TMenuDesigner* ShowMenuDesigner(TMenu* Menu, TDCFormDesigner* Designer);
/// The window, nil while there is none.
TMenuDesigner* MenuDesignerWindow();
void RegisterMenuEditors();
/// Frees the window (the unit's shut-down).
void FreeMenuDesigner();

}  // namespace qw
