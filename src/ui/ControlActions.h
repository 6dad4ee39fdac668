// Actions for controls: an action that carries a pop-up menu and a drop-down menu for the
// controls it is linked to (a tool button shows the drop-down menu when enabled).
#pragma once

#include "ui/Controls.h"

namespace qw {

class TPopupMenu;

class TCustomControlAction : public TCustomAction {
  QW_CLASS(TCustomControlAction, TCustomAction)
public:
  using TCustomAction::TCustomAction;
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  bool EnableDropdown() const { return FEnableDropdown; }
  void SetEnableDropdown(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  template <class F>
  void TellLinks(F&& Tell);
  TPopupMenu* FDropdownMenu = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
  bool FEnableDropdown = false;
};

/// The control action as form files name it, its properties published.
class TControlAction : public TCustomControlAction {
  QW_CLASS(TControlAction, TCustomControlAction)
public:
  using TCustomControlAction::TCustomControlAction;
};

}  // namespace qw
