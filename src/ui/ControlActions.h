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

/// The link a window control makes to its action: what a control's link carries.
class TWinControlActionLink : public TControlActionLink {
  QW_CLASS(TWinControlActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
};

// What a control's action link says about a control action's menus. The client's pop-up menu
// is linked while it is the action's; the drop-down menu and its switch are the action's to
// give, and only controls that show a drop-down menu (tool buttons) take them.
bool IsPopupMenuLinked(TControlActionLink* Link);
bool IsDropdownMenuLinked(TControlActionLink* Link);
bool IsEnableDropdownLinked(TControlActionLink* Link);
/// The action's new pop-up menu reaches the client while the client's is linked.
void SetLinkedPopupMenu(TControlActionLink* Link, TPopupMenu* Value);
/// The hint the client shows for its action: the action's OnHint may change it; when it keeps
/// it and the application shows shortcuts in hints, the action's shortcut follows in brackets.
/// Always true: the hint is shown.
bool DoShowHint(TControlActionLink* Link, AnsiString& HintStr);

}  // namespace qw
