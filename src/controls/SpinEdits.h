// Spin edits: the library's edit with an up-down inside its right edge, holding a 32-bit or a
// 64-bit integer value clamped to optional limits.
#pragma once

#include <limits>

#include "controls/Edits.h"
#include "controls/UpDown.h"

namespace qw {

class TBaseXPSpinEdit : public TCustomXPEdit, public TXPUpDownHost {
  QW_CLASS(TBaseXPSpinEdit, TCustomXPEdit)
public:
  explicit TBaseXPSpinEdit(TComponent* AOwner);

  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  TXPUpDown* Button() const { return FButton; }
  /// Whether typing Key may go on: signs, digits and control characters other than Enter; with
  /// the editor disabled, no printable character and no Backspace.
  virtual bool IsValidChar(char32_t Key);

  TRect GetEditorBounds() override;
  TRect GetExcludeRect() override;
  Integer GetAutoWidth() override;
  void SetTransparent(bool Value) override;
  void Paint() override;

  bool UpDownReadOnly() override { return ReadOnly(); }
  void UpDownStep(bool Up) override {
    if (Up) InternalIncrementValue();
    else InternalDecrementValue();
  }
  // The value classes fill these in (the text set while the base is made meets the empty ones).
  virtual void InternalCheckAndSetValue() {}
  virtual void InternalIncrementValue() {}
  virtual void InternalDecrementValue() {}

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void AdjustClientRect(TRect& Rect) override;
  void WMMouseWheel(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

private:
  void UpdateButtonVisibility();
  bool FEditorEnabled = true;
  TXPUpDown* FButton;
};

/// The value logic both widths share: Value reads the text (MinValue when empty or no number),
/// steps saturate at the type's limits, and limits of 0 and 0 mean none.
template <class T>
class TXPSpinValue {
public:
  static T Clamp(T Value, T Min, T Max) {
    if (Min == 0 && Max == 0) return Value;
    return Value < Min ? Min : Value > Max ? Max : Value;
  }
  static T Add(T Value, T Delta) {
    T Result;
    if (__builtin_add_overflow(Value, Delta, &Result))
      return Delta > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return Result;
  }
  static T Sub(T Value, T Delta) {
    T Result;
    if (__builtin_sub_overflow(Value, Delta, &Result))
      return Delta > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return Result;
  }
};

class TCustomXPSpinEdit : public TBaseXPSpinEdit {
  QW_CLASS(TCustomXPSpinEdit, TBaseXPSpinEdit)
public:
  explicit TCustomXPSpinEdit(TComponent* AOwner) : TBaseXPSpinEdit(AOwner) {}
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer Value) { FMinValue = Value; }
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer Value) { FMaxValue = Value; }
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  Integer Value();
  void SetValue(Integer Value);
  Integer CheckValue(Integer Value) { return TXPSpinValue<Integer>::Clamp(Value, FMinValue, FMaxValue); }
  void InternalCheckAndSetValue() override { SetValue(CheckValue(Value())); }
  void InternalIncrementValue() override { SetValue(TXPSpinValue<Integer>::Add(Value(), FIncrement)); }
  void InternalDecrementValue() override { SetValue(TXPSpinValue<Integer>::Sub(Value(), FIncrement)); }

private:
  Integer FMinValue = 0, FMaxValue = 0, FIncrement = 1;
};

class TXPSpinEdit : public TCustomXPSpinEdit {
  QW_CLASS(TXPSpinEdit, TCustomXPSpinEdit)
public:
  explicit TXPSpinEdit(TComponent* AOwner) : TCustomXPSpinEdit(AOwner) {}
};

class TCustomXPWideSpinEdit : public TBaseXPSpinEdit {
  QW_CLASS(TCustomXPWideSpinEdit, TBaseXPSpinEdit)
public:
  explicit TCustomXPWideSpinEdit(TComponent* AOwner) : TBaseXPSpinEdit(AOwner) {}
  Int64 MinValue() const { return FMinValue; }
  void SetMinValue(Int64 Value) { FMinValue = Value; }
  Int64 MaxValue() const { return FMaxValue; }
  void SetMaxValue(Int64 Value) { FMaxValue = Value; }
  Int64 Increment() const { return FIncrement; }
  void SetIncrement(Int64 Value) { FIncrement = Value; }
  Int64 Value();
  void SetValue(Int64 Value);
  Int64 CheckValue(Int64 Value) { return TXPSpinValue<Int64>::Clamp(Value, FMinValue, FMaxValue); }
  void InternalCheckAndSetValue() override { SetValue(CheckValue(Value())); }
  void InternalIncrementValue() override { SetValue(TXPSpinValue<Int64>::Add(Value(), FIncrement)); }
  void InternalDecrementValue() override { SetValue(TXPSpinValue<Int64>::Sub(Value(), FIncrement)); }

private:
  Int64 FMinValue = 0, FMaxValue = 0, FIncrement = 1;
};

class TXPWideSpinEdit : public TCustomXPWideSpinEdit {
  QW_CLASS(TXPWideSpinEdit, TCustomXPWideSpinEdit)
public:
  explicit TXPWideSpinEdit(TComponent* AOwner) : TCustomXPWideSpinEdit(AOwner) {}
};

}  // namespace qw
