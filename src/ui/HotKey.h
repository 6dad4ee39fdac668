// The hot key control: an edit box that shows the key combination the user presses, with the
// combinations it refuses and the modifiers it puts in their place.
#pragma once

#include "ui/Controls.h"

namespace qw {

QW_ENUM(THKModifier, hkShift, hkCtrl, hkAlt, hkExt)
QW_SET(THKModifiers, THKModifier)
QW_ENUM(THKInvalidKey, hcNone, hcShift, hcCtrl, hcAlt, hcShiftCtrl, hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt)
QW_SET(THKInvalidKeys, THKInvalidKey)

class TCustomHotKey : public TCustomControl {
  QW_CLASS(TCustomHotKey, TCustomControl)
public:
  explicit TCustomHotKey(TComponent* AOwner);

  /// The key with its modifiers, as a menu shortcut; 0 for none.
  TShortCut HotKey() const { return FHotKey; }
  void SetHotKey(TShortCut Value);
  /// Modifier combinations the control refuses; a refused one becomes Modifiers.
  THKInvalidKeys InvalidKeys() const { return FInvalidKeys; }
  void SetInvalidKeys(THKInvalidKeys Value);
  THKModifiers Modifiers() const { return FModifiers; }
  void SetModifiers(THKModifiers Value);
  /// The text the control shows: the shortcut's, or "None".
  AnsiString Text() const;

  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

  TNotifyEvent OnChange;

protected:
  void WMGetDlgCode(TMessage& Message);

private:
  /// The shortcut for Key pressed with Shift, after the refused combinations are replaced.
  TShortCut Combine(Word Key, TShiftState Shift) const;
  TShortCut FHotKey;
  THKInvalidKeys FInvalidKeys{hcNone, hcShift};
  THKModifiers FModifiers{hkAlt};
};

class THotKey : public TCustomHotKey {
  QW_CLASS(THotKey, TCustomHotKey)
public:
  using TCustomHotKey::TCustomHotKey;
};

}  // namespace qw
