/*
 * Holds the menus and the drop-down switch of a control action and passes changes on to client
 * controls through their links. A setter ignores an equal value, tells the links, stores the value
 * and then calls Change; the links must come before storing because the popup test compares with
 * the action's old menu. The link also adds the shortcut to hints.
 */
#include "ui/ControlActions.h"

#include "base/Format.h"
#include "base/Published.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace qw {

// Unpublished here; TControlAction publishes these three by naming them again.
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

// A new menu or switch reaches the links of the clients first, which compare with the old one.
template <class F>
void TCustomControlAction::TellLinks(F&& Tell) {
  // Walks a copy, so a change to FClients during a call cannot upset the loop.
  for (TBasicActionLink* L : std::vector(FClients))
    if (auto* Link = dynamic_cast<TControlActionLink*>(L)) Tell(Link);
}

void TCustomControlAction::SetDropdownMenu(TPopupMenu* Value) {
  if (Value == FDropdownMenu) return;
  TellLinks([&](TControlActionLink* L) { L->SetDropdownMenu(Value); });
  ReplaceReference(FDropdownMenu, Value);
  Change();
}

void TCustomControlAction::SetEnableDropdown(bool Value) {
  if (FEnableDropdown == Value) return;
  TellLinks([&](TControlActionLink* L) { L->SetEnableDropdown(Value); });
  FEnableDropdown = Value;
  Change();
}

// A client showing the old menu follows; one with a different menu of its own keeps it.
void TCustomControlAction::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  TellLinks([&](TControlActionLink* L) { L->SetPopupMenu(Value); });
  ReplaceReference(FPopupMenu, Value);
  Change();
}

void TCustomControlAction::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAction::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Drops the pointer to a menu being destroyed.
  if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

namespace {

TCustomControlAction* ControlActionOf(TBasicAction* A) { return dynamic_cast<TCustomControlAction*>(A); }

}  // namespace

bool TControlActionLink::IsPopupMenuLinked() {
  TCustomControlAction* A = ControlActionOf(FAction);
  // Two null menus also match, so a client without a menu takes the action's first one.
  return A && FClient->PopupMenu() == A->PopupMenu();
}

bool TControlActionLink::IsDropdownMenuLinked() { return ControlActionOf(FAction) != nullptr; }

bool TControlActionLink::IsEnableDropdownLinked() { return ControlActionOf(FAction) != nullptr; }

void TControlActionLink::SetPopupMenu(TPopupMenu* Value) {
  if (IsPopupMenuLinked()) FClient->SetPopupMenu(Value);
}

bool TControlActionLink::DoShowHint(AnsiString& HintStr) {
  auto* A = dynamic_cast<TCustomAction*>(FAction);
  // DoHint runs first and may change the text: "Save" with Ctrl+S becomes "Save (Ctrl+S)".
  if (A && A->DoHint(HintStr) && Application && Application->HintShortCuts() && A->ShortCut() != scNone &&
      !HintStr.empty())
    HintStr = Format("%s (%s)", {HintStr, ShortCutToText(A->ShortCut())});
  return true;
}

}  // namespace qw
