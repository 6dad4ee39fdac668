/*
 * Turns key presses into a menu shortcut and draws it as text in a sunken box. Key presses and
 * assigned values both pass through Combine, which swaps a refused modifier combination for the
 * control's own modifiers, so the stored shortcut follows the current rules. Changing those rules
 * runs the stored shortcut through them again. Only a key press raises OnChange; the setters just
 * repaint.
 */
#include "ui/HotKey.h"

#include "base/Published.h"
#include "ui/ControlProps.h"
#include "ui/Menus.h"
#include "platform/Gdi.h"

namespace qw {

QW_PUBLISHED(TCustomHotKey, "ComCtrls",
             Property("HotKey", &TCustomHotKey::HotKey, &TCustomHotKey::SetHotKey).Unpublished(),
             Property("InvalidKeys", &TCustomHotKey::InvalidKeys, &TCustomHotKey::SetInvalidKeys)
                 .Default(THKInvalidKeys{hcNone, hcShift})
                 .Unpublished(),
             Property("Modifiers", &TCustomHotKey::Modifiers, &TCustomHotKey::SetModifiers)
                 .Default(THKModifiers{hkAlt})
                 .Unpublished(),
             Event("OnChange", &TCustomHotKey::OnChange).Unpublished(),
             Message(WM_GETDLGCODE, &TCustomHotKey::WMGetDlgCode))
QW_PUBLISHED(THotKey, "ComCtrls", Property("Align"), Property("AutoSize").Default(true), Property("HotKey"),
             Property("InvalidKeys"), Property("Modifiers"), Event("OnChange"), QW_CONTROL_PROPS, QW_TAB_PROPS(true),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS)

TCustomHotKey::TCustomHotKey(TComponent* AOwner) : TCustomControl(AOwner), FHotKey(TShortCut(scAlt | 'A')) {
  FWidth = 121;
  FHeight = 19;
  FTabStop = true;
  FClickFocus = true;
  FColor = clWindow;
  FAutoSize = true;
}

void TCustomHotKey::SetHotKey(TShortCut Value) {
  // A key given with a refused combination takes the control's modifiers.
  const TShortCut Key = Value & 0xFF;
  // The bits follow TShiftState's order (shift 1, alt 2, ctrl 4), not the order of the table in
  // Combine. A value without a key code becomes 0, so modifiers alone are never stored.
  Value = Key ? Combine(Key, TShiftState::FromInteger(((Value & scShift) ? 1 : 0) | ((Value & scAlt) ? 2 : 0) |
                                                      ((Value & scCtrl) ? 4 : 0)))
              : 0;
  if (FHotKey == Value) return;
  FHotKey = Value;
  Invalidate();
}

void TCustomHotKey::SetInvalidKeys(THKInvalidKeys Value) {
  FInvalidKeys = Value;
  // A shortcut already replaced under the old rules stays replaced, since the combination first
  // given is not kept.
  SetHotKey(FHotKey);
}

void TCustomHotKey::SetModifiers(THKModifiers Value) {
  FModifiers = Value;
  SetHotKey(FHotKey);
}

TShortCut TCustomHotKey::Combine(Word Key, TShiftState Shift) const {
  const bool S = Shift.Contains(ssShift), C = Shift.Contains(ssCtrl), A = Shift.Contains(ssAlt);
  static constexpr THKInvalidKey cCombination[8] = {hcNone, hcShift,    hcCtrl,    hcShiftCtrl,
                                                    hcAlt,  hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt};
  TShortCut Mods = TShortCut((S ? scShift : 0) | (C ? scCtrl : 0) | (A ? scAlt : 0));
  // The index adds shift 1, ctrl 2 and alt 4, so Ctrl+Shift gives 3, hcShiftCtrl. A refused
  // combination is replaced whole, not added to: with the defaults, Shift+A becomes Alt+A. hkExt
  // has no effect here.
  if (FInvalidKeys.Contains(cCombination[(S ? 1 : 0) | (C ? 2 : 0) | (A ? 4 : 0)]))
    Mods = TShortCut((FModifiers.Contains(hkShift) ? scShift : 0) | (FModifiers.Contains(hkCtrl) ? scCtrl : 0) |
                     (FModifiers.Contains(hkAlt) ? scAlt : 0));
  return TShortCut(Mods | (Key & 0xFF));
}

AnsiString TCustomHotKey::Text() const { return FHotKey ? ShortCutToText(FHotKey) : AnsiString("None"); }

// Without DLGC_WANTARROWS the dialog keyboard handling would take the arrow keys; Tab is not asked
// for, so it still moves the focus.
void TCustomHotKey::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TCustomHotKey::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_TAB) return;
  // Backspace, Delete and Escape alone clear the key.
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  const TShortCut New = Plain && (Key == VK_BACK || Key == VK_DELETE || Key == VK_ESCAPE) ? 0 : Combine(Key, Shift);
  // Marks the key as handled, even when the shortcut stays the same.
  Key = 0;
  if (New == FHotKey) return;
  FHotKey = New;
  Invalidate();
  OnChange(this);
}

void TCustomHotKey::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Enabled() ? FColor : clBtnFace);
  C->FillRect(R);
  // BF_ADJUST shrinks R to the inside of the edge, and the text is placed from that.
  DrawEdge(C->Handle(), R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  C->Font()->SetColor(Enabled() ? clWindowText : clGrayText);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(R.Left + 2, R.Top + (R.Height() - C->TextHeight("0")) / 2, Text());
  C->Brush()->SetStyle(bsSolid);
}

}  // namespace qw
