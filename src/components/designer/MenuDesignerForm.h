// The menu designer window: the items of a main or pop-up menu as a tree (submenus below their
// items, separators as "-"), the selected item's caption (with its "&" accelerator) and shortcut,
// and the commands to insert an item before the selected one, a submenu under it or a separator,
// to delete it and to move it up or down (also by dragging it onto another item of its level).
// Every change is a command of the form designer's document, and the selected item is the
// designer's selection, so the object inspector shows it.
#pragma once

#include "ui/Forms.h"

namespace qw {

class TButton;
class TDCFormDesigner;
class TEdit;
class TMenu;
class TMenuItem;
class TTreeNode;
class TTreeView;

class TDCMenuDesigner : public TForm {
  QW_CLASS(TDCMenuDesigner, TForm)
public:
  explicit TDCMenuDesigner(TComponent* AOwner);
  ~TDCMenuDesigner() override;

  /// The menu to edit and the designer of its form.
  void SetMenu(TMenu* Menu, TDCFormDesigner* Designer);
  TMenu* Menu() const { return FMenu; }
  /// The tree of items, which takes the focus when the window shows.
  TTreeView* MenuFolder() const { return FTree; }
  TEdit* CaptionEdit() const { return FCaption; }
  TEdit* ShortCutEdit() const { return FShortCut; }
  /// The item of the selected node; nil when none.
  TMenuItem* SelectedItem() const;
  void SelectItem(TMenuItem* Item);

  /// The tree again from the menu, the selection kept.
  void Rebuild();
  /// A new item before the selected one (at the end of the menu when none is selected).
  TMenuItem* InsertItem();
  /// A new first item of a submenu under the selected item.
  TMenuItem* InsertSubmenu();
  TMenuItem* InsertSeparator();
  void DeleteItem();
  /// Moves the selected item by Delta places among its siblings.
  void MoveItem(Integer Delta);
  /// The caption and shortcut edits' texts go to the selected item.
  void ApplyCaption();
  void ApplyShortCut();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TButton* MakeButton(const char* Caption, Integer Left, Integer Top, TNotifyEvent Click);
  void TreeChange(TObject* Sender, TTreeNode* Node);
  void TreeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void TreeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void EditKeyPress(TObject* Sender, WideChar& Key);
  void AddNodes(TTreeNode* Parent, TMenuItem* Item);
  TMenuItem* Insert(TComponent* Parent, Integer Index, const AnsiString& Caption);
  void Detach();

  TMenu* FMenu = nullptr;
  TDCFormDesigner* FDesigner = nullptr;
  TTreeView* FTree = nullptr;
  TEdit* FCaption = nullptr;
  TEdit* FShortCut = nullptr;
  TMenuItem* FDragged = nullptr;
  bool FUpdating = false;
};

/// What the menu property editor opens: by default the designer's own menu designer window, one
/// instance owned by the application. A host may put another in place.
using TMenuDesignerHook = void (*)(TMenu* Menu, TDCFormDesigner* Designer);
TMenuDesignerHook& MenuDesignerHook();
/// The default hook's window; nil until it was first shown.
TDCMenuDesigner* DefaultMenuDesigner();

}  // namespace qw
