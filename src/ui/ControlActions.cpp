#include "ui/ControlActions.h"

#include "base/Format.h"
#include "base/Published.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace qw {

QW_PUBLISHED(
    TCustomControlAction, "Controls",
    Property("DropdownMenu", &TCustomControlAction::DropdownMenu, &TCustomControlAction::SetDropdownMenu).Unpublished(),
    Property("EnableDropdown", &TCustomControlAction::EnableDropdown, &TCustomControlAction::SetEnableDropdown)
        .Default(false)
        .Unpublished(),
    Property("PopupMenu", &TCustomControlAction::PopupMenu, &TCustomControlAction::SetPopupMenu).Unpublished())
QW_CLASS_IMPL(TWinControlActionLink, "Controls")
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

namespace {

TCustomControlAction* ControlActionOf(TControlActionLink* Link) {
  return Link ? dynamic_cast<TCustomControlAction*>(Link->Action()) : nullptr;
}

}  // namespace

bool IsPopupMenuLinked(TControlActionLink* Link) {
  TCustomControlAction* A = ControlActionOf(Link);
  return A && Link->Client() && Link->Client()->PopupMenu() == A->PopupMenu();
}

bool IsDropdownMenuLinked(TControlActionLink* Link) { return ControlActionOf(Link) != nullptr; }

bool IsEnableDropdownLinked(TControlActionLink* Link) { return ControlActionOf(Link) != nullptr; }

void SetLinkedPopupMenu(TControlActionLink* Link, TPopupMenu* Value) {
  if (IsPopupMenuLinked(Link)) Link->Client()->SetPopupMenu(Value);
}

bool DoShowHint(TControlActionLink* Link, AnsiString& HintStr) {
  auto* A = Link ? dynamic_cast<TCustomAction*>(Link->Action()) : nullptr;
  if (A && A->DoHint(HintStr) && Application && Application->HintShortCuts() && A->ShortCut() != scNone &&
      !HintStr.empty())
    HintStr = Format("%s (%s)", {HintStr, ShortCutToText(A->ShortCut())});
  return true;
}

}  // namespace qw
