/*
 * Gives main and pop-up menus two design-time editors and keeps one shared window for the first of
 * them. The component editor goes through ShowMenuDesigner, which makes the window on first use
 * and afterwards only hands it another menu; the property editor of Items goes through
 * MenuDesignerHook instead. RegisterMenuEditors ties both to the two menu classes.
 */
#include "module/MenuDesigner.h"

#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "ui/ComCtrls.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TMenuDesigner, "MenuDesigner")
QW_CLASS_IMPL(TMenuDesignerEditor, "MenuDesigner")
QW_CLASS_IMPL(TMenuPropertyEditor, "MenuDesigner")

namespace {
TMenuDesigner* gMenuDesigner = nullptr;
}

TMenuDesigner::TMenuDesigner(TComponent* AOwner) : TDCMenuDesigner(AOwner) {}

TMenuDesigner::~TMenuDesigner() {
  // Whoever destroys the shared window, the pointer is cleared, so the next ShowMenuDesigner makes
  // a new one.
  if (gMenuDesigner == this) gMenuDesigner = nullptr;
}

void TMenuDesigner::CreateParams(TCreateParams& Params) {
  TDCMenuDesigner::CreateParams(Params);
  // Windows treats child and pop-up as exclusive styles, so the child bit goes before the pop-up
  // bit is set.
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
}

TMenuDesigner* ShowMenuDesigner(TMenu* Menu, TDCFormDesigner* Designer) {
  if (!gMenuDesigner) {
    gMenuDesigner = new TMenuDesigner(nullptr);
    // A pop-up of the host's real main window.
    Cardinal Main = 0;
    if (ComPtr<RT_ClientServerInterface::IClient> C = Client()) C->GetRealMainWindowHandle(&Main);
    // Main stays 0 without a client, and then the other handle serves as parent.
    gMenuDesigner->SetParentWindow(Main ? HWND(Main) : GetClientMainWindowHandle());
  }
  gMenuDesigner->SetMenu(Menu, Designer);
  gMenuDesigner->Show();
  if (gMenuDesigner->MenuFolder()->CanFocus()) gMenuDesigner->MenuFolder()->SetFocus();
  return gMenuDesigner;
}

TMenuDesigner* MenuDesignerWindow() { return gMenuDesigner; }

void TMenuDesignerEditor::ExecuteVerb(Integer) { Edit(); }

void TMenuDesignerEditor::Edit() {
  if (auto* Menu = dynamic_cast<TMenu*>(Component())) ShowMenuDesigner(Menu, Designer());
}

void TMenuPropertyEditor::Edit() {
  if (auto* Menu = dynamic_cast<TMenu*>(Component())) MenuDesignerHook()(Menu, Designer());
}

void RegisterMenuEditors() {
  RegisterComponentEditor(TMainMenu::StaticClass(), TMenuDesignerEditor::StaticClass());
  RegisterComponentEditor(TPopupMenu::StaticClass(), TMenuDesignerEditor::StaticClass());
  RegisterPropertyEditor(TMenuItem::StaticClass(), TMainMenu::StaticClass(), "Items", TMenuPropertyEditor::StaticClass());
  RegisterPropertyEditor(TMenuItem::StaticClass(), TPopupMenu::StaticClass(), "Items", TMenuPropertyEditor::StaticClass());
}

// The pointer is emptied first, so code run during destruction finds no window.
void FreeMenuDesigner() { Free(std::exchange(gMenuDesigner, nullptr)); }

}  // namespace qw
