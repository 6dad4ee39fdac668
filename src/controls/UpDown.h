// A pair of arrow buttons with auto-repeat, alone or inside a spin edit, whose value it steps.
#pragma once

#include "controls/Controls.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_ENUM(TUpDownKind, udkHorizontal, udkVertical)

/// What an up-down steps when it sits in a control that holds a value (a spin edit).
class TXPUpDownHost {
public:
  virtual ~TXPUpDownHost() = default;
  virtual bool UpDownReadOnly() = 0;
  virtual void UpDownStep(bool Up) = 0;
};

class TXPUpDown : public TXPCustomControl {
  QW_CLASS(TXPUpDown, TXPCustomControl)
public:
  explicit TXPUpDown(TComponent* AOwner);
  ~TXPUpDown() override;

  /// One step up: the host's value first (unless it is read-only), then OnUpClick.
  void StepUp();
  void StepDown();

  bool UpEnabled() const { return FUpEnabled; }
  void SetUpEnabled(bool Value);
  bool DownEnabled() const { return FDownEnabled; }
  void SetDownEnabled(bool Value);
  TUpDownKind Kind() const { return FKind; }
  void SetKind(TUpDownKind Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool UpPressed() const { return FUpPressed; }
  bool UpHot() const { return FUpHot; }
  bool DownPressed() const { return FDownPressed; }
  bool DownHot() const { return FDownHot; }
  TRect UpRect();
  TRect DownRect();
  /// The drawn state of a half: 0 normal, 1 hot, 2 pressed, 3 disabled.
  Integer HalfState(bool Up);

  TNotifyEvent OnUpClick, OnDownClick;

  void Paint() override;
  void Click() override;

protected:
  virtual void UpClick() { OnUpClick(this); }
  virtual void DownClick() { OnDownClick(this); }
  virtual void ReDrawButton(const TRect& ARect, bool APressed, bool AHot, bool AIsUp);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

private:
  void RepeatTimerTick(TObject* Sender);
  void UpdateHotButtons(TPoint P);
  bool InUp(TPoint P);
  TXPUpDownHost* Host();

  bool FUpPressed = false, FUpHot = false, FDownPressed = false, FDownHot = false;
  bool FMouseInControl = false, FPressing = false, FRepeatUp = false;
  bool FUpEnabled = true, FDownEnabled = true;
  TUpDownKind FKind = udkHorizontal;
  TTimer* FRepeatTimer = nullptr;
  bool FFlat = false;
};

/// An arrow of four rows (7, 5, 3 and 1 pixels) centred in ARect, pointing up or down for a
/// vertical pair (left or right for a horizontal one); the first row has its middle pixel left out.
void DrawFlatArrow(TCanvas* Canvas, const TRect& ARect, TColor Colour, bool IsUp, bool Vertical);

}  // namespace qw
