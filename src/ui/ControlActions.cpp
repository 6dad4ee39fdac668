#include "ui/ControlActions.h"

#include "base/Published.h"
#include "ui/Menus.h"

namespace qw {

QW_PUBLISHED(
    TCustomControlAction, "Controls",
    Property("DropdownMenu", &TCustomControlAction::DropdownMenu, &TCustomControlAction::SetDropdownMenu).Unpublished(),
    Property("EnableDropdown", &TCustomControlAction::EnableDropdown, &TCustomControlAction::SetEnableDropdown)
        .Default(false)
        .Unpublished(),
    Property("PopupMenu", &TCustomControlAction::PopupMenu, &TCustomControlAction::SetPopupMenu).Unpublished())
QW_PUBLISHED(TControlAction, "Controls", Property("AutoCheck"), Property("Caption"), Property("Checked"),
             Property("DropdownMenu"), Property("EnableDropdown"), Property("Enabled"), Property("GroupIndex"),
             Property("HelpContext"), Property("HelpKeyword"), Property("Hint"), Property("ImageIndex"),
             Property("PopupMenu"), Property("ShortCut"), Property("SecondaryShortCuts"), Property("Visible"),
             Event("OnExecute"), Event("OnHint"))

void TCustomControlAction::SetDropdownMenu(TPopupMenu* Value) {
  if (ReplaceReference(FDropdownMenu, Value)) Change();
}

void TCustomControlAction::SetEnableDropdown(bool Value) {
  if (FEnableDropdown == Value) return;
  FEnableDropdown = Value;
  Change();
}

void TCustomControlAction::SetPopupMenu(TPopupMenu* Value) {
  if (ReplaceReference(FPopupMenu, Value)) Change();
}

void TCustomControlAction::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAction::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

}  // namespace qw
