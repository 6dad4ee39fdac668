// Panels that show a number as a row of cells: LED lamps (one a bit), font digits, or
// seven-segment digits. One engine turns the value into cell codes (digits, sign, point, group
// separators, blanks), lays the cells out from either edge, sizes the control and reports clicks on
// a digit; each kind paints its cells its own way.
#pragma once

#include <vector>

#include "instruments/InstrumentBaseControls.h"

namespace qw {

QW_ENUM(TDigitsPanelOption, dpoDrawSeparator, dpoGroupDigits, dpoLeadingZeros)
QW_SET(TDigitsPanelOptions, TDigitsPanelOption)
QW_EVENT(TDigitMouseClickEvent, void(TObject* Sender, Integer ADigitIndex, TMouseButton AButton),
         "procedure(Sender: TObject; ADigitIndex: Integer; AButton: TMouseButton) of object");

/// Cell codes besides the digit values 0..15.
enum : Byte {
  cdGroupBlank = 250,  // a group boundary inside the blank area left of the number
  cdPlus = 251,        // the sign cell of a value that is not negative
  cdMinus = 252,
  cdPoint = 253,
  cdSeparator = 254,
  cdBlank = 255,
};

/// What the cell codes of a value depend on.
struct TDigitCodeFormat {
  Integer Digits = 8, DigitsInGroup = 4;
  TDigitsPanelOptions Options{dpoGroupDigits, dpoLeadingZeros};
  TNumberType NumberType = ntUnsignedInt;
  Integer Precision = 0;
  TRadix Radix = rdxBinary;
};
/// The cells of Value, left to right; digits that do not fit are dropped from the left.
std::vector<Byte> BuildDigitCodes(const TDigitCodeFormat& Format, Int64 Value);
/// 2, 8, 10 or 16.
Integer RadixDivisor(TRadix Radix);
/// Whether a code advances by the group space instead of a digit's width.
inline bool IsSeparatorCode(Byte Code) { return Code == cdGroupBlank || Code == cdSeparator; }
/// The lit segments of a seven-segment cell (bit 0 top, 1 upper left, 2 upper right, 3 middle,
/// 4 lower left, 5 lower right, 6 bottom).
Byte SegmentsOf(Byte Code);

class TCustomInstrumentDigitsPanel;

/// The lit, unlit and background colours of an LED colour scheme (black for lcsCustom).
struct TLEDSchemeColors {
  TColor Active, Inactive, Back;
};
const TLEDSchemeColors& LEDSchemeColors(TLEDColorScheme Scheme);

/// The spacing of a digits panel's cells.
class TDigitsPanelMetrics : public TPersistent {
  QW_CLASS(TDigitsPanelMetrics, TPersistent)
public:
  explicit TDigitsPanelMetrics(TCustomInstrumentDigitsPanel* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;

  Integer Space() const { return FSpace; }
  void SetSpace(Integer Value) { SetField(FSpace, Value); }
  Integer GroupSpace() const { return FGroupSpace; }
  void SetGroupSpace(Integer Value) { SetField(FGroupSpace, Value); }
  Integer StartSpace() const { return FStartSpace; }
  void SetStartSpace(Integer Value) { SetField(FStartSpace, Value); }
  Integer EndSpace() const { return FEndSpace; }
  void SetEndSpace(Integer Value) { SetField(FEndSpace, Value); }

protected:
  void SetField(Integer& Field, Integer Value);
  void Changed();
  Integer FSpace = 0, FGroupSpace = 8, FStartSpace = 0, FEndSpace = 0;

private:
  TCustomInstrumentDigitsPanel* FOwner;
};

/// The spacing and segment geometry of seven-segment digits.
class TLEDDigitsMetrics : public TDigitsPanelMetrics {
  QW_CLASS(TLEDDigitsMetrics, TDigitsPanelMetrics)
public:
  explicit TLEDDigitsMetrics(TCustomInstrumentDigitsPanel* AOwner);
  void Assign(TPersistent* Source) override;

  Integer Gap() const { return FGap; }
  void SetGap(Integer Value) { SetField(FGap, Value); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { SetField(FHeight, std::max(Value, 1)); }
  Integer Thickness() const { return FThickness; }
  void SetThickness(Integer Value) { SetField(FThickness, std::max(Value, 1)); }
  /// The cell width, (Height + 1) div 2.
  Integer Width() const { return (FHeight + 1) / 2; }

private:
  Integer FGap = 1, FHeight = 13, FThickness = 2;
};

class TCustomInstrumentDigitsPanel : public TCustomGraphicInstrumentWithInterior {
  QW_CLASS(TCustomInstrumentDigitsPanel, TCustomGraphicInstrumentWithInterior)
public:
  explicit TCustomInstrumentDigitsPanel(TComponent* AOwner);
  ~TCustomInstrumentDigitsPanel() override;

  Int64 RawValue() const { return FValue; }
  /// Stores, clamps; a change runs ValueChanged, rebuilds the cells and repaints.
  void SetRawValue(Int64 Value);
  Int64 RawMinValue() const { return FMinValue; }
  virtual void SetRawMinValue(Int64 Value);
  Int64 RawMaxValue() const { return FMaxValue; }
  virtual void SetRawMaxValue(Int64 Value);

  Integer Digits() const { return FFormat.Digits; }
  virtual void SetDigits(Integer Value);
  Integer DigitsInGroup() const { return FFormat.DigitsInGroup; }
  virtual void SetDigitsInGroup(Integer Value);
  TDigitsPanelOptions Options() const { return FFormat.Options; }
  void SetOptions(TDigitsPanelOptions Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TNumberType NumberType() const { return FFormat.NumberType; }
  virtual void SetNumberType(TNumberType Value);
  Integer Precision() const { return FFormat.Precision; }
  virtual void SetPrecision(Integer Value);
  TRadix Radix() const { return FFormat.Radix; }
  virtual void SetRadix(TRadix Value);
  TDigitsPanelMetrics* Metrics() const { return FMetrics.get(); }
  void SetMetrics(TDigitsPanelMetrics* Value) { FMetrics->Assign(Value); }

  const std::vector<Byte>& Codes() const { return FCodes; }
  const std::vector<Integer>& Positions() const { return FPositions; }
  virtual Integer GetDigitWidth() = 0;
  virtual Integer GetDigitHeight() = 0;
  /// The rectangle of cell Index in client coordinates.
  TRect CellRect(size_t Index);
  void BuildDigitCodes();
  void LayoutDigits();
  /// Called after every change of the value.
  virtual void ValueChanged() {}

  TDigitMouseClickEvent OnDigitClick;

  void Loaded() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void PaintInterior(TCanvas* Canvas, const TRect& Rect) override;

protected:
  /// Run by each kind's constructor, once its cells can be measured; Metrics replaces the plain
  /// metrics.
  void Init(TDigitsPanelMetrics* Metrics = nullptr);
  virtual void PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) = 0;
  virtual void DigitClick(Integer DigitIndex, TMouseButton Button);
  /// Value, minimum and maximum in user units (the integer over the radix Precision times).
  double Scaled(Int64 Raw) const;
  Int64 Unscaled(double Value) const;
  void FormatChanged(bool Adjust);
  void ClampValue();

  TDigitCodeFormat FFormat;
  /// The value is a Double in user units: a change of the precision keeps what is shown.
  bool FUserUnits = false;

private:
  bool FReady = false;
  Int64 FValue = 0, FMinValue = 0, FMaxValue = 0;
  TAlignment FAlignment = taLeftJustify;
  std::unique_ptr<TDigitsPanelMetrics> FMetrics;
  std::vector<Byte> FCodes;
  std::vector<Integer> FPositions;
};

class TCustomInstrumentDigitsPanelWithBackground : public TCustomInstrumentDigitsPanel,
                                                   public IStandardPaint,
                                                   public IDependsOnPanelStyle {
  QW_CLASS(TCustomInstrumentDigitsPanelWithBackground, TCustomInstrumentDigitsPanel)
  QW_COMPONENT_INTERFACES(TCustomInstrumentDigitsPanel, IStandardPaint, IDependsOnPanelStyle)
public:
  explicit TCustomInstrumentDigitsPanelWithBackground(TComponent* AOwner) : TCustomInstrumentDigitsPanel(AOwner) {}
  bool CreamBackground() const { return FCreamBackground; }
  void SetCreamBackground(bool Value);
  bool UseCreamBackground() override { return FCreamBackground; }
  void BackgroundOptionsChanged(TInstrumentBackgroundOptions Changed) override;
  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void UpdateFromPanelStyle(TInstrumentPanelStyle Style) override;

private:
  bool FCreamBackground = true;
};

/// One LED a bit.
class TCustomInstrumentLEDsPanel : public TCustomInstrumentDigitsPanelWithBackground {
  QW_CLASS(TCustomInstrumentLEDsPanel, TCustomInstrumentDigitsPanelWithBackground)
public:
  explicit TCustomInstrumentLEDsPanel(TComponent* AOwner);
  Cardinal Value() const { return Cardinal(RawValue()); }
  void SetValue(Cardinal Value) { SetRawValue(Value); }
  Cardinal MinValue() const { return Cardinal(RawMinValue()); }
  void SetMinValue(Cardinal Value) { SetRawMinValue(Value); }
  Cardinal MaxValue() const { return Cardinal(RawMaxValue()); }
  void SetMaxValue(Cardinal Value) { SetRawMaxValue(Value); }
  TInstrumentCheckStyle Style() const { return FStyle; }
  void SetStyle(TInstrumentCheckStyle Value);
  Integer GetDigitWidth() override;
  Integer GetDigitHeight() override;

protected:
  void PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) override;

private:
  TInstrumentPanelStyle PanelStyle();
  TInstrumentCheckStyle FStyle = icsRed;
};

class TInstrumentLEDsPanel : public TCustomInstrumentLEDsPanel {
  QW_CLASS(TInstrumentLEDsPanel, TCustomInstrumentLEDsPanel)
public:
  explicit TInstrumentLEDsPanel(TComponent* AOwner) : TCustomInstrumentLEDsPanel(AOwner) {}
};

/// The mixin of the two panels whose value is a Double in user units.
#define QW_DIGITS_FLOAT_VALUES                                        \
  double Value() const { return Scaled(RawValue()); }                 \
  void SetValue(double Value) { SetRawValue(Unscaled(Value)); }       \
  double MinValue() const { return Scaled(RawMinValue()); }           \
  void SetMinValue(double Value) { SetRawMinValue(Unscaled(Value)); } \
  double MaxValue() const { return Scaled(RawMaxValue()); }           \
  void SetMaxValue(double Value) { SetRawMaxValue(Unscaled(Value)); }

/// Font digits.
class TCustomInstrumentNumericPanel : public TCustomInstrumentDigitsPanelWithBackground {
  QW_CLASS(TCustomInstrumentNumericPanel, TCustomInstrumentDigitsPanelWithBackground)
public:
  explicit TCustomInstrumentNumericPanel(TComponent* AOwner);
  QW_DIGITS_FLOAT_VALUES
  char GroupSeparator() const { return FGroupSeparator; }
  void SetGroupSeparator(char Value);
  Integer GetDigitWidth() override;
  Integer GetDigitHeight() override;

protected:
  void PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) override;
  void CMFontChanged(TMessage& Message);

private:
  char FGroupSeparator = '-';
};

class TInstrumentNumericPanel : public TCustomInstrumentNumericPanel {
  QW_CLASS(TInstrumentNumericPanel, TCustomInstrumentNumericPanel)
public:
  explicit TInstrumentNumericPanel(TComponent* AOwner) : TCustomInstrumentNumericPanel(AOwner) {}
};

/// Seven-segment digits drawn line by line.
class TCustomInstrumentLEDDigits : public TCustomInstrumentDigitsPanel {
  QW_CLASS(TCustomInstrumentLEDDigits, TCustomInstrumentDigitsPanel)
public:
  explicit TCustomInstrumentLEDDigits(TComponent* AOwner);
  QW_DIGITS_FLOAT_VALUES
  TLEDDigitsMetrics* LEDMetrics() const { return static_cast<TLEDDigitsMetrics*>(Metrics()); }
  TColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(TColor Value);
  TColor InactiveColor() const { return FInactiveColor; }
  void SetInactiveColor(TColor Value);
  TLEDColorScheme ColorScheme() const { return FColorScheme; }
  void SetColorScheme(TLEDColorScheme Value);
  bool IsCustomColors() const { return FColorScheme == lcsCustom; }
  Integer GetDigitWidth() override;
  Integer GetDigitHeight() override;
  void Loaded() override;

protected:
  void PaintDigit(TCanvas* Canvas, Byte Code, const TRect& Rect) override;
  void CMColorChanged(TMessage& Message);

private:
  void ApplyColorScheme();
  TColor FActiveColor = 0x00FF00, FInactiveColor = 0x008000;
  TLEDColorScheme FColorScheme = lcsGreen;
  bool FApplyingScheme = false;
};

class TInstrumentLEDDigits : public TCustomInstrumentLEDDigits {
  QW_CLASS(TInstrumentLEDDigits, TCustomInstrumentLEDDigits)
public:
  explicit TInstrumentLEDDigits(TComponent* AOwner) : TCustomInstrumentLEDDigits(AOwner) {}
};

}  // namespace qw
