// The bases of the library's windowed controls: they paint their whole client area themselves,
// print their non-client parts into a print's DC, and answer the options pages' question whether
// their value changed.
#pragma once

#include "controls/Utils.h"

namespace qw {

/// WParam of the library's own mouse messages, which suppresses the fading reaction.
inline constexpr WPARAM CMouseMsgSignature = 224;
/// The options pages' message: WParam 1 asks whether the value changed (result 1), WParam 2
/// takes the current value as the reference.
inline constexpr UINT WM_XPVALUEMODIFIED = WM_USER + 1;

class TXPCustomControl : public TCustomControl {
  QW_CLASS(TXPCustomControl, TCustomControl)
public:
  explicit TXPCustomControl(TComponent* AOwner);

  /// Captions are drawn anti-aliased when set.
  bool SmoothDraw() const { return FSmoothDraw; }
  void SetSmoothDraw(bool Value);

  virtual void SmoothDrawChanged();
  /// Whether the user's value differs from the reference value (controls holding one override).
  virtual bool IsValueModified() { return false; }
  virtual void ResetValueModified() {}

protected:
  void WMEraseBkgnd(TMessage& Message);
  void WMPrint(TMessage& Message);
  void WMPrintClient(TMessage& Message);
  void WMValueModified(TMessage& Message);

private:
  bool FSmoothDraw = false;
};

/// A control that shows its parent behind itself while Transparent.
class TXPCustomTransparentControl : public TXPCustomControl {
  QW_CLASS(TXPCustomTransparentControl, TXPCustomControl)
public:
  explicit TXPCustomTransparentControl(TComponent* AOwner);

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  virtual void TransparentChanged();

protected:
  void WMEraseBkgnd(TMessage& Message);

private:
  bool FTransparent = true;
};

}  // namespace qw
