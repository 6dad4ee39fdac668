// The signal-bound instrument controls that script forms and front panels stream by name. Each
// takes the plain instrument of the same name, adds SignalValue (its value as an unsigned 32-bit
// number), OnUserChange (the channel through which a link hears of the user's changes) and
// SignalLink, and answers the control interface through which links talk to it. Controls with a
// range follow their link's width until the user sets the range himself.
//
// The classes live in their own namespace: the plain instruments carry the same names.
#pragma once

#include <functional>

#include "instruments/InstrumentButtons.h"
#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentComms.h"
#include "instruments/InstrumentExtControls.h"
#include "instruments/InstrumentDigitPanels.h"
#include "instruments/InstrumentGauges.h"
#include "instruments/InstrumentGraphs.h"
#include "instruments/InstrumentLabels.h"
#include "instruments/InstrumentProgress.h"
#include "instruments/InstrumentScrolls.h"
#include "instruments/InstrumentSliders.h"
#include "instruments/DigitalIO.h"

namespace qw::dio {

/// Registers the signal-bound controls and the link classes for form streams.
void RegisterSignalControls();

/// Older form files name a control's signal in a property "SignalName". The script form
/// documents install a handler that finds the link for it; without one the name is dropped.
using TLegacySignalNameHandler =
    std::function<void(TComponent* Root, TPersistent* Control, const AnsiString& SignalName)>;
void SetLegacySignalNameHandler(TLegacySignalNameHandler Handler);
/// Declares the read-only legacy "SignalName" of Control.
void DefineLegacySignalName(TFiler* Filer, TPersistent* Control);

/// What every signal-bound control keeps: its link (joined and left as it changes), the user
/// change event and, for controls with a range, whether the range still follows the link.
class TSignalBinding {
public:
  explicit TSignalBinding(TComponent* AControl) : FControl(AControl) {}
  TIOSignalLink* Link() const { return FLink; }
  /// Leaves the old link and joins the new one; false when nothing changed.
  bool SetLink(TIOSignalLink* Value);
  /// The link went away.
  void Removed(TComponent* AComponent) {
    if (AComponent == FLink) FLink = nullptr;
  }
  /// Clears the linked flag (a range or format set by hand), not while the control loads.
  void Override() {
    if (!IsLoadingOrReading(FControl) && !FApplying) FLinked = false;
  }
  bool Linked() const { return FLinked; }
  void SetLinked(bool Value) { FLinked = Value; }
  /// Stored only when the flag was cleared under a link.
  bool IsLinkedStored() const { return FLink && !FLinked; }
  /// Runs Apply when the range follows the link; the changes it makes are not overrides.
  template <class F>
  void ApplyLinkProperties(F&& Apply) {
    if (!FLinked || !FLink) return;
    FApplying = true;
    try {
      Apply(*FLink);
    } catch (...) {
      FApplying = false;
      throw;
    }
    FApplying = false;
    FLinked = true;
  }

private:
  TComponent* FControl;
  TIOSignalLink* FLink = nullptr;
  bool FLinked = true, FApplying = false;
};

/// A value as a signal: rounded half to even, taken modulo 2^32.
Cardinal RoundToSignal(double Value);

/// Digits and grouping of a digit panel for a link of Width bits; with AdjustRadix a binary
/// panel wider than 31 bits turns hexadecimal.
void FitDigitsToWidth(TCustomInstrumentDigitsPanel* Panel, Integer Width, bool AdjustRadix);

/// The members every signal-bound control declares: the link property, the control interface and
/// the notification that forgets a removed link. OnUserChange is the links' channel: a link sets it
/// to hear of the user's changes.
#define QW_SIGNAL_CONTROL(Self, Base)                                                    \
  QW_CLASS(Self, Base)                                                                   \
  QW_COMPONENT_INTERFACES(Base, ::qw::RT_Digital_IO::IDIOSignalControl)                  \
                                                                                         \
public:                                                                                  \
  ~Self() override {                                                                     \
    SetSignalLink(nullptr);                                                              \
    ::qw::ForgetLegacySignalName(this);                                                  \
  }                                                                                      \
  ::qw::TIOSignalLink* SignalLink() const { return FBinding.Link(); }                    \
  void SetSignalLink(::qw::TIOSignalLink* Value);                                        \
  ::qw::HRESULT GetSupportsInput(::qw::LongBool* Result) override {                      \
    *Result = SupportsInput();                                                           \
    return ::qw::S_OK;                                                                   \
  }                                                                                      \
  ::qw::HRESULT GetSupportsOutput(::qw::LongBool* Result) override {                     \
    *Result = SupportsOutput();                                                          \
    return ::qw::S_OK;                                                                   \
  }                                                                                      \
  ::qw::HRESULT SignalLinkChanged() override {                                           \
    ApplySignalLinkProperties();                                                         \
    return ::qw::S_OK;                                                                   \
  }                                                                                      \
  ::qw::TNotifyEvent OnUserChange;                                                       \
  void UserChange() {                                                                    \
    if (OnUserChange) OnUserChange(this);                                                \
  }                                                                                      \
  ::qw::dio::TSignalBinding& Binding() { return FBinding; }                              \
  bool SignalLinkPropertiesLinked() const { return FBinding.Linked(); }                  \
  void SetSignalLinkPropertiesLinked(bool Value) { FBinding.SetLinked(Value); }          \
  bool IsLinkedStored() const { return FBinding.IsLinkedStored(); }                      \
                                                                                         \
protected:                                                                               \
  void Notification(::qw::TComponent* AComponent, ::qw::TOperation Operation) override { \
    Base::Notification(AComponent, Operation);                                           \
    if (Operation == ::qw::opRemove) FBinding.Removed(AComponent);                       \
  }                                                                                      \
  void DefineProperties(::qw::TFiler* Filer) override {                                  \
    Base::DefineProperties(Filer);                                                       \
    ::qw::dio::DefineLegacySignalName(Filer, this);                                      \
  }                                                                                      \
  ::qw::dio::TSignalBinding FBinding{this};                                              \
                                                                                         \
public:

class TInstrumentCheckBox : public TCustomInstrumentCheckBox, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentCheckBox, TCustomInstrumentCheckBox)
  explicit TInstrumentCheckBox(TComponent* AOwner) : TCustomInstrumentCheckBox(AOwner) {}
  bool SupportsInput() const { return ReadOnly(); }
  bool SupportsOutput() const { return !ReadOnly(); }
  void ApplySignalLinkProperties() {}
  Cardinal SignalValue() const { return Checked() ? 1 : 0; }
  void SetSignalValue(Cardinal Value) { SetChecked(Value != 0); }
  void Changed() override;
};

class TInstrumentRadioButton : public TCustomInstrumentRadioButton, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentRadioButton, TCustomInstrumentRadioButton)
  explicit TInstrumentRadioButton(TComponent* AOwner) : TCustomInstrumentRadioButton(AOwner) {}
  bool SupportsInput() const { return ReadOnly(); }
  bool SupportsOutput() const { return !ReadOnly(); }
  void ApplySignalLinkProperties() {}
  Cardinal SignalValue() const { return Checked() ? 1 : 0; }
  void SetSignalValue(Cardinal Value) { SetChecked(Value != 0); }
  void Changed() override;
};

QW_EVENT(TGetItemCaptionEvent, void(TObject* Sender, Integer AIndex, AnsiString& ACaption),
         "procedure(Sender: TObject; AIndex: Integer; var ACaption: string) of object");

/// One lamp a bit of its link: LED i shows bit i.
class TInstrumentRadioGroup : public TCustomInstrumentRadioGroup, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentRadioGroup, TCustomInstrumentRadioGroup)
  explicit TInstrumentRadioGroup(TComponent* AOwner) : TCustomInstrumentRadioGroup(AOwner) {}
  bool SupportsInput() const { return LEDClickAction() == lcaNone; }
  bool SupportsOutput() const { return LEDClickAction() != lcaNone; }
  /// Rebuilds the lamps from the link's first bit range.
  void ApplySignalLinkProperties();
  Cardinal SignalValue() const;
  void SetSignalValue(Cardinal Value);
  void Changed() override;
  TGetItemCaptionEvent OnGetItemCaption;
};

class TInstrumentLEDsPanel : public TCustomInstrumentLEDsPanel, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentLEDsPanel, TCustomInstrumentLEDsPanel)
  explicit TInstrumentLEDsPanel(TComponent* AOwner) : TCustomInstrumentLEDsPanel(AOwner) {}
  bool SupportsInput() const { return true; }
  bool SupportsOutput() const { return true; }
  void ApplySignalLinkProperties();
  Cardinal SignalValue() const { return Value(); }
  void SetSignalValue(Cardinal V) { SetValue(V); }
  TLEDClickAction LEDClickAction() const { return FLEDClickAction; }
  void SetLEDClickAction(TLEDClickAction Value) { FLEDClickAction = Value; }
  void ValueChanged() override { UserChange(); }
  void SetDigits(Integer Value) override;
  void SetDigitsInGroup(Integer Value) override;
  void SetRawMinValue(Int64 Value) override;
  void SetRawMaxValue(Int64 Value) override;
  void Loaded() override;

protected:
  void DigitClick(Integer DigitIndex, TMouseButton Button) override;

private:
  TLEDClickAction FLEDClickAction = lcaNone;
};

/// The members of the two panels that show a Double: overrides of the format and range clear the
/// linked flag, and the default digit click steps a digit.
#define QW_SIGNAL_DIGITS_MEMBERS(Base)                                        \
  bool SupportsInput() const { return true; }                                 \
  bool SupportsOutput() const { return true; }                                \
  void ApplySignalLinkProperties();                                           \
  Cardinal SignalValue() const { return RoundToSignal(Value()); }             \
  void SetSignalValue(Cardinal V) { SetValue(V); }                            \
  void ValueChanged() override { UserChange(); }                              \
  void SetDigits(Integer Value) override;                                     \
  void SetDigitsInGroup(Integer Value) override;                              \
  void SetNumberType(TNumberType Value) override;                             \
  void SetPrecision(Integer Value) override;                                  \
  void SetRadix(TRadix Value) override;                                       \
  void SetRawMinValue(Int64 Value) override;                                  \
  void SetRawMaxValue(Int64 Value) override;                                  \
  bool UseDefaultDigitClick() const { return FUseDefaultDigitClick; }         \
  void SetUseDefaultDigitClick(bool Value) { FUseDefaultDigitClick = Value; } \
  void Loaded() override;                                                     \
                                                                              \
protected:                                                                    \
  void DigitClick(Integer DigitIndex, TMouseButton Button) override;          \
                                                                              \
private:                                                                      \
  bool FUseDefaultDigitClick = false;                                         \
                                                                              \
public:

class TInstrumentNumericPanel : public TCustomInstrumentNumericPanel, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentNumericPanel, TCustomInstrumentNumericPanel)
  explicit TInstrumentNumericPanel(TComponent* AOwner) : TCustomInstrumentNumericPanel(AOwner) {}
  QW_SIGNAL_DIGITS_MEMBERS(TCustomInstrumentNumericPanel)
};

class TInstrumentLEDDigits : public TCustomInstrumentLEDDigits, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentLEDDigits, TCustomInstrumentLEDDigits)
  explicit TInstrumentLEDDigits(TComponent* AOwner) : TCustomInstrumentLEDDigits(AOwner) {}
  QW_SIGNAL_DIGITS_MEMBERS(TCustomInstrumentLEDDigits)
};

class TInstrumentGauge : public TCustomInstrumentGauge, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentGauge, TCustomInstrumentGauge)
  explicit TInstrumentGauge(TComponent* AOwner) : TCustomInstrumentGauge(AOwner) {}
  bool SupportsInput() const { return true; }
  bool SupportsOutput() const { return false; }
  void ApplySignalLinkProperties();
  Cardinal SignalValue() const { return RoundToSignal(Position()); }
  void SetSignalValue(Cardinal V) { SetPosition(V); }
  void SetMin(double Value) override;
  void SetMax(double Value) override;
  void Loaded() override;
};

class TInstrumentGraph : public TCustomInstrumentSingleGraph, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentGraph, TCustomInstrumentSingleGraph)
  explicit TInstrumentGraph(TComponent* AOwner);
  bool SupportsInput() const { return true; }
  bool SupportsOutput() const { return false; }
  void ApplySignalLinkProperties();
  Cardinal SignalValue() const { return RoundToSignal(Value()); }
  void SetSignalValue(Cardinal V) { SetValue(V); }
  void SetMin(double Value) override;
  void SetMax(double Value) override;
  void Loaded() override;
};

class TInstrumentProgressBar : public TCustomInstrumentProgressBar, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentProgressBar, TCustomInstrumentProgressBar)
  explicit TInstrumentProgressBar(TComponent* AOwner) : TCustomInstrumentProgressBar(AOwner) {}
  bool SupportsInput() const { return true; }
  bool SupportsOutput() const { return false; }
  void ApplySignalLinkProperties();
  Cardinal SignalValue() const { return RoundToSignal(Position()); }
  void SetSignalValue(Cardinal V) { SetPosition(V); }
  void SetMin(double Value) override;
  void SetMax(double Value) override;
  void Loaded() override;
};

class TInstrumentMultiGraph;

/// A signal of a multi-signal graph with a link of its own; the graph joins each link once,
/// however many of its signals use it.
class TInstrumentGraphSignal : public TGraphSignal, public RT_Digital_IO::IDIOSignalControl {
  QW_CLASS(TInstrumentGraphSignal, TGraphSignal)
  QW_COMPONENT_INTERFACES(TGraphSignal, ::qw::RT_Digital_IO::IDIOSignalControl)
public:
  explicit TInstrumentGraphSignal(TCollection* Collection) : TGraphSignal(Collection) {}
  ~TInstrumentGraphSignal() override;
  TIOSignalLink* SignalLink() const { return FLink; }
  void SetSignalLink(TIOSignalLink* Value);
  Cardinal SignalValue() const { return RoundToSignal(Value()); }
  void SetSignalValue(Cardinal V) { SetValue(V); }
  HRESULT GetSupportsInput(LongBool* Result) override {
    *Result = true;
    return S_OK;
  }
  HRESULT GetSupportsOutput(LongBool* Result) override {
    *Result = false;
    return S_OK;
  }
  HRESULT SignalLinkChanged() override { return S_OK; }

protected:
  void DefineProperties(TFiler* Filer) override {
    TGraphSignal::DefineProperties(Filer);
    DefineLegacySignalName(Filer, this);
  }

private:
  friend class TInstrumentMultiGraph;
  TInstrumentMultiGraph* MultiGraph() const;
  TIOSignalLink* FLink = nullptr;
};

class TInstrumentMultiGraph : public TCustomInstrumentMultiGraph, public RT_Digital_IO::IDIOMultiSignalControl {
  QW_CLASS(TInstrumentMultiGraph, TCustomInstrumentMultiGraph)
  QW_COMPONENT_INTERFACES(TCustomInstrumentMultiGraph, ::qw::RT_Digital_IO::IDIOMultiSignalControl)
public:
  explicit TInstrumentMultiGraph(TComponent* AOwner);
  ~TInstrumentMultiGraph() override;
  HRESULT GetSignalItems(TList** Result) override;
  /// A signal took (Add) or gave up a link: the graph joins it with the first and leaves it with
  /// the last.
  void UseLink(TIOSignalLink* Link, bool Add);
  Integer LinkUsers(TIOSignalLink* Link) const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::vector<std::pair<TIOSignalLink*, Integer>> FLinks;
};

/// The members of the track bar and the knob.
#define QW_SIGNAL_SLIDER_MEMBERS                                  \
  bool SupportsInput() const { return false; }                    \
  bool SupportsOutput() const { return true; }                    \
  void ApplySignalLinkProperties();                               \
  Cardinal SignalValue() const { return RoundToSignal(Value()); } \
  void SetSignalValue(Cardinal V);                                \
  void SetMinValue(double Value) override;                        \
  void SetMaxValue(double Value) override;                        \
  void Changed() override;                                        \
  void Loaded() override;                                         \
                                                                  \
private:                                                          \
  bool FWriting = false;                                          \
                                                                  \
public:

class TInstrumentTrackBar : public TCustomInstrumentTrackBar, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentTrackBar, TCustomInstrumentTrackBar)
  explicit TInstrumentTrackBar(TComponent* AOwner) : TCustomInstrumentTrackBar(AOwner) {}
  QW_SIGNAL_SLIDER_MEMBERS
};

class TInstrumentKnob : public TCustomInstrumentKnob, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentKnob, TCustomInstrumentKnob)
  explicit TInstrumentKnob(TComponent* AOwner) : TCustomInstrumentKnob(AOwner) {}
  QW_SIGNAL_SLIDER_MEMBERS
};

/// The plate of a front panel as forms carry it: filling its form, dark grey, without the
/// displays.
class TInstrumentBackgroundPanel : public TCustomInstrumentBackgroundPanel {
  QW_CLASS(TInstrumentBackgroundPanel, TCustomInstrumentBackgroundPanel)
public:
  explicit TInstrumentBackgroundPanel(TComponent* AOwner);
};

class TInstrumentPanel : public TCustomInstrumentPanel {
  QW_CLASS(TInstrumentPanel, TCustomInstrumentPanel)
public:
  explicit TInstrumentPanel(TComponent* AOwner) : TCustomInstrumentPanel(AOwner) {}
};

class TInstrumentLabel : public TCustomInstrumentLabel {
  QW_CLASS(TInstrumentLabel, TCustomInstrumentLabel)
public:
  explicit TInstrumentLabel(TComponent* AOwner) : TCustomInstrumentLabel(AOwner) {}
};

class TInstrumentShape : public TCustomInstrumentShape {
  QW_CLASS(TInstrumentShape, TCustomInstrumentShape)
public:
  explicit TInstrumentShape(TComponent* AOwner) : TCustomInstrumentShape(AOwner) {}
};

class TInstrumentBackground : public TCustomGraphicInstrumentWithInterior {
  QW_CLASS(TInstrumentBackground, TCustomGraphicInstrumentWithInterior)
public:
  explicit TInstrumentBackground(TComponent* AOwner);
};

class TInstrumentTerminal : public TCustomInstrumentTerminal {
  QW_CLASS(TInstrumentTerminal, TCustomInstrumentTerminal)
public:
  explicit TInstrumentTerminal(TComponent* AOwner) : TCustomInstrumentTerminal(AOwner) {}
};

class TInstrumentEdit : public TCustomInstrumentEdit, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentEdit, TCustomInstrumentEdit)
  explicit TInstrumentEdit(TComponent* AOwner);
  bool SupportsInput() const { return ReadOnly(); }
  bool SupportsOutput() const { return !ReadOnly(); }
  void ApplySignalLinkProperties();
  /// The number the text shows, rounded; 0 when it shows none.
  Cardinal SignalValue();
  void SetSignalValue(Cardinal Value) { SetNumberValue(Value); }
  // The number format: set by hand, it no longer follows the link.
  void SetLinkedNumberType(TNumberTypeEx Value);
  void SetLinkedNumberRadix(TRadix Value);
  void SetLinkedNumberPrecision(TPrecision Value);
  void Loaded() override;

protected:
  void Change() override;
};

class TInstrumentButton : public TCustomInstrumentButton {
  QW_CLASS(TInstrumentButton, TCustomInstrumentButton)
public:
  explicit TInstrumentButton(TComponent* AOwner) : TCustomInstrumentButton(AOwner) {}
};

/// An LED button writes its light; a plain one reads 0 and ignores what it is given.
class TInstrumentGlyphButton : public TCustomInstrumentGlyphButton, public RT_Digital_IO::IDIOSignalControl {
  QW_SIGNAL_CONTROL(TInstrumentGlyphButton, TCustomInstrumentGlyphButton)
  explicit TInstrumentGlyphButton(TComponent* AOwner) : TCustomInstrumentGlyphButton(AOwner) {}
  bool SupportsInput() const { return false; }
  bool SupportsOutput() const { return true; }
  void ApplySignalLinkProperties() {}
  Cardinal SignalValue() const { return IsLED() && Backlight() ? 1 : 0; }
  void SetSignalValue(Cardinal Value);
  void LEDChanged() override { UserChange(); }
};

class TInstrumentScrollBar : public TCustomInstrumentScrollBar {
  QW_CLASS(TInstrumentScrollBar, TCustomInstrumentScrollBar)
public:
  explicit TInstrumentScrollBar(TComponent* AOwner) : TCustomInstrumentScrollBar(AOwner) {}
};

class TInstrumentCaption : public TCustomInstrumentCaption {
  QW_CLASS(TInstrumentCaption, TCustomInstrumentCaption)
public:
  explicit TInstrumentCaption(TComponent* AOwner) : TCustomInstrumentCaption(AOwner) {}
};

}  // namespace qw::dio
