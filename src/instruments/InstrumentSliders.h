// The input instruments: a track bar with a bitmap handle and a rotary knob drawn from a frame
// strip. One engine keeps the value in range (optionally snapped to a step), turns drags into
// value changes and paints in layers: track and ticks can go into a plate's image, numbers and
// handle are painted live.
#pragma once

#include <memory>

#include "instruments/InstrumentPanels.h"
#include "controls/Track.h"

namespace qw {

QW_ENUM(TInstrumentKnobColor, ikcBlack, ikcBlue, ikcGreen, ikcRed, ikcYellow)
QW_ENUM(TInstrumentKnobStyle, iksStandard, iksX50B, iksX80A, iksX80B)

/// A scale value's text: an integer when it is one after rounding to 6 decimals, else general.
AnsiString FormatScaleValue(double V);

class TInstrumentSliderTicks : public TInstrumentTicksFloat {
  QW_CLASS(TInstrumentSliderTicks, TInstrumentTicksFloat)
public:
  TInstrumentSliderTicks(TComponent* AOwner, Integer ALength, double AStep, bool AVisible);
  bool IsStepStored() const { return FStep != FDefaultStep; }

private:
  double FDefaultStep;
};

class TInstrumentTrackBarNumbers : public TInstrumentNumbersFloat {
  QW_CLASS(TInstrumentTrackBarNumbers, TInstrumentNumbersFloat)
public:
  explicit TInstrumentTrackBarNumbers(TComponent* AOwner) : TInstrumentNumbersFloat(AOwner) {}
  void Assign(TPersistent* Source) override;
  TInstrumentSides Sides() const { return FSides; }
  void SetSides(TInstrumentSides Value);
  bool VerticalText() const { return FVerticalText; }
  void SetVerticalText(bool Value);

private:
  TInstrumentSides FSides{isdLeftOrTop, isdRightOrBottom};
  bool FVerticalText = false;
};

class TCustomInstrumentSlider : public TXPCustomControl, public IMotionBlurredPaint {
  QW_CLASS(TCustomInstrumentSlider, TXPCustomControl)
  QW_COMPONENT_INTERFACES(TXPCustomControl, IMotionBlurredPaint)
public:
  ~TCustomInstrumentSlider() override;

  double Value() const { return FValue; }
  void SetValue(double Value);
  double MinValue() const { return FMinValue; }
  virtual void SetMinValue(double Value);
  double MaxValue() const { return FMaxValue; }
  virtual void SetMaxValue(double Value);
  bool Discrete() const { return FDiscrete; }
  void SetDiscrete(bool Value);
  double ValueIncrement() const { return FValueIncrement; }
  void SetValueIncrement(double Value);
  TInstrumentSize HandleSize() const { return FHandleSize; }
  virtual void SetHandleSize(TInstrumentSize Value);
  TPositionToolTip ShowToolTip() const { return FShowToolTip; }
  void SetShowToolTip(TPositionToolTip Value) { FShowToolTip = Value; }
  TInstrumentTicksFloat* LargeTicks() const { return FLargeTicks.get(); }
  void SetLargeTicks(TInstrumentTicksFloat* Value) { FLargeTicks->Assign(Value); }
  TInstrumentTicksFloat* MediumTicks() const { return FMediumTicks.get(); }
  void SetMediumTicks(TInstrumentTicksFloat* Value) { FMediumTicks->Assign(Value); }
  TInstrumentTicksFloat* SmallTicks() const { return FSmallTicks.get(); }
  void SetSmallTicks(TInstrumentTicksFloat* Value) { FSmallTicks->Assign(Value); }
  TInstrumentNumbersFloat* Numbers() const { return FNumbers.get(); }
  void SetNumbers(TInstrumentNumbersFloat* Value) { FNumbers->Assign(Value); }
  double Increment() const { return FSmallTicks->Step(); }
  void SetIncrement(double Value) { FSmallTicks->SetStep(Value); }
  bool ScaleVisible() const { return FSmallTicks->Visible(); }
  void SetScaleVisible(bool Value) { FSmallTicks->SetVisible(Value); }
  bool IsValueStored() const { return FValue != 0; }
  bool IsMinValueStored() const { return FMinValue != 0; }
  bool IsMaxValueStored() const { return FMaxValue != 100; }
  bool IsValueIncrementStored() const { return FValueIncrement != 1; }

  TNotifyEvent OnChange;
  TGetTextFloatEvent OnGetHintText;
  TGetTextFloatExEvent OnGetScaleLabel;

  /// The value under the mouse at (X, Y).
  virtual double GetPositionFromMouse(Integer X, Integer Y) = 0;
  virtual TRect GetToolTipReferenceRect() = 0;
  /// The tooltip's text for the current value (after OnGetHintText).
  AnsiString HintText();
  /// The text of a scale number (after OnGetScaleLabel).
  AnsiString ScaleLabel(double V, TInstrumentSide Side);

  void PaintOnPanel(TCustomInstrumentBackgroundPanel* Panel) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  /// A track bar has numbers with sides and shows its small ticks; a knob neither.
  TCustomInstrumentSlider(TComponent* AOwner, bool Track);
  virtual void Changed();
  virtual void DrawSlot(TCanvas* Canvas, TPoint Origin) = 0;
  virtual void DrawTick(class TSmoothGraphics& G, TPoint Origin, TInstrumentTicksFloat* Ticks, double V) = 0;
  virtual void DrawNumber(TCanvas* Canvas, TPoint Origin, double V, TInstrumentSide Side) = 0;
  virtual void DrawHandle(TCanvas* Canvas, TPoint Origin) = 0;
  void DrawScale(TCanvas* Canvas, TPoint Origin);
  void DrawNumbers(TCanvas* Canvas, TPoint Origin);
  /// The track's start and end margins for the handle size.
  Integer StartMargin() const;
  Integer EndMargin() const;
  void ClampAndStore(double V);

private:
  double FValue = 0, FMaxValue = 100, FMinValue = 0;
  double FGrabOffset = 0;
  bool FDiscrete = false;
  double FValueIncrement = 1;
  std::unique_ptr<TInstrumentTicksFloat> FLargeTicks, FMediumTicks, FSmallTicks;
  std::unique_ptr<TInstrumentNumbersFloat> FNumbers;
  TPositionToolTip FShowToolTip = ptNone;
  TInstrumentSize FHandleSize = isLarge;
  bool FDragging = false;
};

class TCustomInstrumentTrackBar : public TCustomInstrumentSlider {
  QW_CLASS(TCustomInstrumentTrackBar, TCustomInstrumentSlider)
public:
  explicit TCustomInstrumentTrackBar(TComponent* AOwner);
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool Value);
  TInstrumentTrackBarNumbers* TrackNumbers() const { return static_cast<TInstrumentTrackBarNumbers*>(Numbers()); }
  void SetHandleSize(TInstrumentSize Value) override;

  /// Where V lies along the track (pixels from the start edge).
  double ValueToPos(double V);
  /// The track line's place across the bar.
  Integer TrackLine();
  Integer TickSpace();
  double GetPositionFromMouse(Integer X, Integer Y) override;
  TRect GetToolTipReferenceRect() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;

protected:
  void DrawSlot(TCanvas* Canvas, TPoint Origin) override;
  void DrawTick(TSmoothGraphics& G, TPoint Origin, TInstrumentTicksFloat* Ticks, double V) override;
  void DrawNumber(TCanvas* Canvas, TPoint Origin, double V, TInstrumentSide Side) override;
  void DrawHandle(TCanvas* Canvas, TPoint Origin) override;
  void CMFontChanged(TMessage& Message);

private:
  TBitmap* HandleImage();
  bool FHorizontal = false;
};

class TInstrumentTrackBar : public TCustomInstrumentTrackBar {
  QW_CLASS(TInstrumentTrackBar, TCustomInstrumentTrackBar)
public:
  explicit TInstrumentTrackBar(TComponent* AOwner) : TCustomInstrumentTrackBar(AOwner) {}
};

class TCustomInstrumentKnob : public TCustomInstrumentSlider {
  QW_CLASS(TCustomInstrumentKnob, TCustomInstrumentSlider)
public:
  explicit TCustomInstrumentKnob(TComponent* AOwner);
  TInstrumentKnobColor KnobColor() const { return FKnobColor; }
  void SetKnobColor(TInstrumentKnobColor Value);
  TInstrumentKnobStyle Style() const { return FStyle; }
  void SetStyle(TInstrumentKnobStyle Value);
  Integer Sensitivity() const { return FSensitivity; }
  void SetSensitivity(Integer Value) { FSensitivity = Value; }
  Integer TickStartRadius() const { return FTickStartRadius; }
  void SetTickStartRadius(Integer Value);
  Integer SideLength() const { return Width(); }
  void SetSideLength(Integer Value) { SetBounds(Left(), Top(), Value, Value); }
  void SetHandleSize(TInstrumentSize Value) override;
  bool IsTickStartRadiusStored() const;
  bool IsSideLengthStored() const;

  /// The frame side and frame count of the current style and size.
  Integer FrameSide() const;
  Integer FrameCount() const;
  /// The strip frame that shows the current value.
  Integer FrameIndex() const;
  /// The screen angle of a scale number at V (clockwise from 3 o'clock).
  double NumberAngle(double V) const;
  double GetPositionFromMouse(Integer X, Integer Y) override;
  TRect GetToolTipReferenceRect() override;

protected:
  void DrawSlot(TCanvas*, TPoint) override {}
  void DrawTick(TSmoothGraphics& G, TPoint Origin, TInstrumentTicksFloat* Ticks, double V) override;
  void DrawNumber(TCanvas* Canvas, TPoint Origin, double V, TInstrumentSide Side) override;
  void DrawHandle(TCanvas* Canvas, TPoint Origin) override;

private:
  void KeepDefaults(TInstrumentKnobStyle NewStyle, TInstrumentSize NewSize);
  TInstrumentKnobColor FKnobColor = ikcBlack;
  TInstrumentKnobStyle FStyle = iksStandard;
  Integer FSensitivity = 100, FTickStartRadius = 27;
};

class TInstrumentKnob : public TCustomInstrumentKnob {
  QW_CLASS(TInstrumentKnob, TCustomInstrumentKnob)
public:
  explicit TInstrumentKnob(TComponent* AOwner) : TCustomInstrumentKnob(AOwner) {}
};

}  // namespace qw
