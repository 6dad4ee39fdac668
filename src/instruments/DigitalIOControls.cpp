// The signal-bound controls: their values as signals, link properties and overrides.
#include "instruments/DigitalIOControls.h"

#include <cmath>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "instruments/InstrumentProps.h"
#include "softdevices/DIOSignalBase.h"

namespace qw::dio {

// Binds instrument controls to signal links and publishes them for form streams, with a control's
// value passing as an unsigned 32-bit number. SetSignalLink joins a control to its link and,
// outside loading, takes over the link's range or format; a control with such properties catches
// up in Loaded. A link writes through SetSignalValue and hears of changes through OnUserChange,
// which the controls raise from their change hooks. Each bound control keeps its link and its
// linked flag in a TSignalBinding, and the overridden setters clear that flag unless the link's
// own properties are being applied. The multi-signal graph works differently: its signals hold the
// links, and the graph counts the users of each one.
#define QW_SIGNAL_PROPS(Class)                                       \
  Property("SignalLink", &Class::SignalLink, &Class::SetSignalLink), \
      Property("SignalValue", &Class::SignalValue, &Class::SetSignalValue).Stored(false)
// Like SignalValue, this stays out of the form: the handler is installed by a link at run time, so
// there is nothing lasting to write.
#define QW_USER_CHANGE(Class) Event("OnUserChange", &Class::OnUserChange).Stored(false)
// The flag is written only when it is false under a link. A form that lacks it therefore leaves
// FLinked at its initial true, and the control follows its link after loading.
#define QW_LINKED(Class)                                                                                            \
  Property("SignalLinkPropertiesLinked", &Class::SignalLinkPropertiesLinked, &Class::SetSignalLinkPropertiesLinked) \
      .NoDefault()                                                                                                  \
      .Stored(&Class::IsLinkedStored)

// QW_LINKED goes to the classes whose range or format setters call Override. Gauge, graph and
// progress bar publish no OnUserChange because they only show a value: their SupportsOutput is
// false and nothing in them calls UserChange.
QW_PUBLISHED(TInstrumentCheckBox, "DigitalIOControls", QW_CHECK_PROPS, QW_SIGNAL_PROPS(TInstrumentCheckBox),
             QW_USER_CHANGE(TInstrumentCheckBox))
QW_PUBLISHED(TInstrumentRadioButton, "DigitalIOControls", QW_CHECK_PROPS, Property("GroupIndex"),
             QW_SIGNAL_PROPS(TInstrumentRadioButton), QW_USER_CHANGE(TInstrumentRadioButton))
QW_PUBLISHED(TInstrumentRadioGroup, "DigitalIOControls", QW_RADIO_GROUP_PROPS, QW_SIGNAL_PROPS(TInstrumentRadioGroup),
             QW_USER_CHANGE(TInstrumentRadioGroup), Event("OnGetItemCaption", &TInstrumentRadioGroup::OnGetItemCaption))
QW_PUBLISHED(TInstrumentLEDsPanel, "DigitalIOControls", QW_DIGITS_PROPS, Property("CreamBackground"),
             Property("Margin").Default(2), Property("Style"), Property("Value"), Property("MinValue"),
             Property("MaxValue"),
             Property("LEDClickAction", &TInstrumentLEDsPanel::LEDClickAction, &TInstrumentLEDsPanel::SetLEDClickAction)
                 .Default(lcaNone),
             QW_SIGNAL_PROPS(TInstrumentLEDsPanel), QW_USER_CHANGE(TInstrumentLEDsPanel),
             QW_LINKED(TInstrumentLEDsPanel))
#define QW_SIGNAL_DIGITS_PROPS(Class)                                                                                 \
  QW_DIGITS_PROPS, QW_DIGITS_NUMBER_PROPS,                                                                            \
      Property("UseDefaultDigitClick", &Class::UseDefaultDigitClick, &Class::SetUseDefaultDigitClick).Default(false), \
      QW_SIGNAL_PROPS(Class), QW_USER_CHANGE(Class), QW_LINKED(Class)
QW_PUBLISHED(TInstrumentNumericPanel, "DigitalIOControls", QW_SIGNAL_DIGITS_PROPS(TInstrumentNumericPanel),
             Property("CreamBackground"), Property("Margin").Default(2), Property("GroupSeparator"), Property("Font"),
             Property("ParentFont"))
QW_PUBLISHED(TInstrumentLEDDigits, "DigitalIOControls", QW_SIGNAL_DIGITS_PROPS(TInstrumentLEDDigits),
             Property("Margin").Default(1), Property("ActiveColor"), Property("InactiveColor"), Property("ColorScheme"))
// Older files keep the large ticks as "BigTicks"; read into LargeTicks, never written.
#define QW_BIG_TICKS(Class) Property("BigTicks", &Class::LargeTicks).Stored(false)
QW_PUBLISHED(TInstrumentGauge, "DigitalIOControls", QW_GAUGE_PROPS, QW_SIGNAL_PROPS(TInstrumentGauge),
             QW_LINKED(TInstrumentGauge), QW_BIG_TICKS(TInstrumentGauge))
QW_PUBLISHED(TInstrumentTrackBar, "DigitalIOControls", QW_TRACKBAR_PROPS, QW_SIGNAL_PROPS(TInstrumentTrackBar),
             QW_USER_CHANGE(TInstrumentTrackBar), QW_LINKED(TInstrumentTrackBar), QW_BIG_TICKS(TInstrumentTrackBar))
QW_PUBLISHED(TInstrumentKnob, "DigitalIOControls", QW_KNOB_PROPS, QW_SIGNAL_PROPS(TInstrumentKnob),
             QW_USER_CHANGE(TInstrumentKnob), QW_LINKED(TInstrumentKnob), QW_BIG_TICKS(TInstrumentKnob))
QW_PUBLISHED(TInstrumentGraph, "DigitalIOControls", QW_GRAPH_PROPS, Property("SignalForm"), Property("Value"),
             Event("OnGetValue"), QW_SIGNAL_PROPS(TInstrumentGraph), QW_LINKED(TInstrumentGraph))
QW_PUBLISHED(TInstrumentProgressBar, "DigitalIOControls", QW_PROGRESS_PROPS, QW_SIGNAL_PROPS(TInstrumentProgressBar),
             QW_LINKED(TInstrumentProgressBar))
QW_PUBLISHED(TInstrumentGraphSignal, "DigitalIOControls", QW_SIGNAL_PROPS(TInstrumentGraphSignal))
QW_PUBLISHED(TInstrumentMultiGraph, "DigitalIOControls", QW_GRAPH_PROPS, Property("Signals"), Event("OnGetValue"))
QW_PUBLISHED(TInstrumentBackgroundPanel, "DigitalIOControls", QW_BACKGROUND_PANEL_PROPS,
             Property("Align").Default(alClient), Property("ShowCoreName").Default(false),
             Property("ShowJTAG").Default(false), Property("ShowTitle").Default(false),
             Property("Style").Default(ipsDarkGray))
QW_PUBLISHED(TInstrumentPanel, "DigitalIOControls", Property("DisplayStyle"), Property("ParentDisplayStyle"),
             QW_PANEL_PROPS)
QW_PUBLISHED(TInstrumentLabel, "DigitalIOControls", QW_LABEL_PROPS, Property("AutoSize").Default(true),
             Property("Layout").Default(tlTop))
QW_PUBLISHED(TInstrumentShape, "DigitalIOControls", Property("Radius"))
QW_PUBLISHED(TInstrumentBackground, "DigitalIOControls", QW_BACKGROUND_PROPS)
QW_PUBLISHED(TInstrumentTerminal, "DigitalIOControls", QW_TERMINAL_PROPS)
QW_PUBLISHED(TInstrumentCaption, "DigitalIOControls", QW_LABEL_PROPS, Property("AutoSize").Default(false))
QW_PUBLISHED(
    TInstrumentEdit, "DigitalIOControls", QW_EDIT_PROPS,
    Property("NumberPrecision", &TInstrumentEdit::NumberPrecision, &TInstrumentEdit::SetLinkedNumberPrecision)
        .Default(3),
    Property("NumberRadix", &TInstrumentEdit::NumberRadix, &TInstrumentEdit::SetLinkedNumberRadix)
        .Default(rdxHexadecimal),
    Property("NumberType", &TInstrumentEdit::NumberType, &TInstrumentEdit::SetLinkedNumberType).Default(ntNone),
    QW_SIGNAL_PROPS(TInstrumentEdit), QW_USER_CHANGE(TInstrumentEdit), QW_LINKED(TInstrumentEdit))
QW_PUBLISHED(TInstrumentButton, "DigitalIOControls", QW_BUTTON_PROPS(TInstrumentButton))
QW_PUBLISHED(TInstrumentGlyphButton, "DigitalIOControls", QW_GLYPH_BUTTON_PROPS(TInstrumentGlyphButton),
             QW_SIGNAL_PROPS(TInstrumentGlyphButton), QW_USER_CHANGE(TInstrumentGlyphButton))
QW_PUBLISHED(TInstrumentScrollBar, "DigitalIOControls", QW_SCROLLBAR_PROPS)

void RegisterSignalControls() {
  RegisterClasses({TSignalLinkManager::StaticClass(),         TInputIOSignalLink::StaticClass(),
                   TOutputIOSignalLink::StaticClass(),        TInstrumentCheckBox::StaticClass(),
                   TInstrumentLEDsPanel::StaticClass(),       TInstrumentNumericPanel::StaticClass(),
                   TInstrumentLEDDigits::StaticClass(),       TInstrumentGauge::StaticClass(),
                   TInstrumentTrackBar::StaticClass(),        TInstrumentKnob::StaticClass(),
                   TInstrumentGraph::StaticClass(),           TInstrumentProgressBar::StaticClass(),
                   TInstrumentMultiGraph::StaticClass(),      TInstrumentGraphSignal::StaticClass(),
                   TInstrumentBackgroundPanel::StaticClass(), TInstrumentPanel::StaticClass(),
                   TInstrumentLabel::StaticClass(),           TInstrumentCaption::StaticClass(),
                   TInstrumentShape::StaticClass(),           TInstrumentBackground::StaticClass(),
                   TInstrumentTerminal::StaticClass(),        TInstrumentEdit::StaticClass(),
                   TInstrumentButton::StaticClass(),          TInstrumentGlyphButton::StaticClass(),
                   TInstrumentScrollBar::StaticClass()});
}

// ---- Legacy signal names

namespace {
// The handler lives in a function-local static, so it exists on first use, whether the installer
// or a form reader gets here first. Until one is installed it is an empty std::function, which
// tests false.
TLegacySignalNameHandler& LegacyHandler() {
  static TLegacySignalNameHandler Handler;
  return Handler;
}
}  // namespace

// There is one handler for the whole process: a second call replaces the first, and passing an
// empty function takes it out again.
void SetLegacySignalNameHandler(TLegacySignalNameHandler Handler) { LegacyHandler() = std::move(Handler); }

void DefineLegacySignalName(TFiler* Filer, TPersistent* Control) {
  // The null writer and the false flag make this read-only: the name is accepted from a stream and
  // not written back.
  Filer->DefineProperty(
      "SignalName",
      [Control](TReader* Reader) {
        // The string is read before anything is checked, because the reader must move past the
        // value even when the name is then dropped.
        const AnsiString Name = Reader->ReadString();
        if (!Name.empty() && LegacyHandler()) LegacyHandler()(Reader->Root(), Control, Name);
      },
      nullptr, false);
}


// ---- Binding

Cardinal RoundToSignal(double Value) { return Cardinal(Int64(std::nearbyint(Value))); }

// Membership is two-sided: the free notification tells the control when the link dies, and
// AddControl tells the link whom to serve. Both must be undone on the old link before FLink is
// overwritten, or that link would keep a pointer to a control that no longer counts itself a
// member. A null Value just leaves. The false result for an unchanged link lets SetSignalLink skip
// resetting the linked flag.
bool TSignalBinding::SetLink(TIOSignalLink* Value) {
  if (Value == FLink) return false;
  if (FLink) {
    FLink->RemoveFreeNotification(FControl);
    FLink->RemoveControl(FControl);
  }
  // FLink changes before the new link is told, so the control already answers with the new link if
  // AddControl calls back into it.
  FLink = Value;
  if (FLink) {
    FLink->FreeNotification(FControl);
    FLink->AddControl(FControl);
  }
  return true;
}

// Meant to run inside ApplyLinkProperties: SetRadix, SetDigits and SetDigitsInGroup are the
// panel's overridden setters, and outside it they would clear the linked flag.
void FitDigitsToWidth(TCustomInstrumentDigitsPanel* Panel, Integer Width, bool AdjustRadix) {
  // This has to come before the switch, which reads the radix again: 32 bits on a binary panel
  // become 8 hexadecimal digits instead of 32 binary ones.
  if (AdjustRadix && Width > 31 && Panel->Radix() == rdxBinary) Panel->SetRadix(rdxHexadecimal);
  Integer Digits = Width;
  // Each case rounds up so that the largest value of Width bits fits. Ten bits need (10 + 2) / 3 =
  // 4 octal digits, ceil(3.01) = 4 decimal digits for 1023, and (10 + 3) / 4 = 3 hexadecimal
  // digits. In binary one digit stands for one bit.
  switch (Panel->Radix()) {
    case rdxOctal: Digits = (Width + 2) / 3; break;
    case rdxDecimal: Digits = Integer(std::ceil(Width * std::log10(2.0) - 1e-9)); break;
    case rdxHexadecimal: Digits = (Width + 3) / 4; break;
    default: break;
  }
  // A width of 0 would give no digits at all; the panel keeps at least one.
  Digits = std::max(Digits, 1);
  Panel->SetDigits(Digits);
  // Group equal to Digits means one undivided group, which is what panels of fewer than 8 digits
  // get.
  Integer Group = Digits;
  if (Digits >= 8) {
    if (Panel->Radix() == rdxDecimal) Group = 3;
    else {
      // Groups are used only when they divide the digits evenly. 16 binary digits split into fours
      // and 32 into eights, while the 11 octal digits of a 32-bit link leave a remainder and stay
      // in one group.
      const Integer G = Digits < 32 ? 4 : 8;
      Group = Digits % G == 0 ? G : Digits;
    }
  }
  Panel->SetDigitsInGroup(Group);
}

/// Joins or leaves the link; a control with a range follows the new link at once.
#define QW_SET_SIGNAL_LINK(Class)                                     \
  void Class::SetSignalLink(TIOSignalLink* Value) {                   \
    if (!FBinding.SetLink(Value) || IsLoadingOrReading(this)) return; \
    FBinding.SetLinked(true);                                         \
    ApplySignalLinkProperties();                                      \
  }
// While a form loads, the generated setter joins the link but stops there, so a linked flag read
// from the stream survives whichever of the two properties comes first. Otherwise a new link sets
// the flag again, even after the user had overridden the range. Setting null also runs
// ApplySignalLinkProperties, which does nothing without a link except in the radio group, where it
// empties the lamps.
QW_SET_SIGNAL_LINK(TInstrumentCheckBox)
QW_SET_SIGNAL_LINK(TInstrumentRadioButton)
QW_SET_SIGNAL_LINK(TInstrumentRadioGroup)
QW_SET_SIGNAL_LINK(TInstrumentLEDsPanel)
QW_SET_SIGNAL_LINK(TInstrumentNumericPanel)
QW_SET_SIGNAL_LINK(TInstrumentLEDDigits)
QW_SET_SIGNAL_LINK(TInstrumentGauge)
QW_SET_SIGNAL_LINK(TInstrumentTrackBar)
QW_SET_SIGNAL_LINK(TInstrumentKnob)
QW_SET_SIGNAL_LINK(TInstrumentGraph)
QW_SET_SIGNAL_LINK(TInstrumentProgressBar)
QW_SET_SIGNAL_LINK(TInstrumentEdit)
QW_SET_SIGNAL_LINK(TInstrumentGlyphButton)

// ---- Check box

void TInstrumentCheckBox::Changed() {
  // The base class handles the change first, so a link reached through UserChange reads
  // SignalValue from a control that has finished its own work.
  TCustomInstrumentCheckBox::Changed();
  UserChange();
}

void TInstrumentRadioButton::Changed() {
  TCustomInstrumentRadioButton::Changed();
  UserChange();
}

// Does not go through ApplyLinkProperties, so the linked flag has no say here: the lamps are
// rebuilt whenever the link changes, and without a link the group ends up empty.
void TInstrumentRadioGroup::ApplySignalLinkProperties() {
  Items()->Clear();
  if (TIOSignalLink* L = SignalLink()) {
    AnsiString Name;
    Integer High = 0, Low = 0;
    ParseSignalRange(L->CompoundSignalName(), Name, High, Low);
    // Captions count in the signal's own bit numbers, lamps from 0. With the name Data, High 7 and
    // Low 4, the group gets Data[4] to Data[7], and lamp 0, captioned Data[4], shows bit 0 of the
    // value.
    for (Integer N = Low; N <= High; ++N) {
      AnsiString Caption = Name + "[" + IntToStr(N) + "]";
      // The handler gets the bit number N, not the lamp index, and may rewrite the caption, which
      // is why it runs before the item is added.
      if (OnGetItemCaption) OnGetItemCaption(this, N, Caption);
      Items()->Add(Caption);
    }
  }
  UpdateButtons();
}

// Packs the lamps into a number: with lamps 0 and 2 checked the result is 1 | 4 = 5. Lamps from 32
// on are left out, since a 32-bit value has no bit for them and a shift that far is undefined.
Cardinal TInstrumentRadioGroup::SignalValue() const {
  Cardinal V = 0;
  for (Integer I = 0; I < ButtonCount() && I < 32; ++I)
    if (Buttons(I)->Checked()) V |= Cardinal(1) << I;
  return V;
}

// The reverse of SignalValue: 5 lights lamps 0 and 2 and darkens the others.
void TInstrumentRadioGroup::SetSignalValue(Cardinal Value) {
  // The flag stays up for the whole loop, during which the lamps show a mix of old and new bits
  // that is no value of the signal.
  FUpdating = true;
  for (Integer I = 0; I < ButtonCount() && I < 32; ++I) Buttons(I)->ShowChecked(Value >> I & 1);
  FUpdating = false;
}

void TInstrumentRadioGroup::Changed() {
  TCustomInstrumentRadioGroup::Changed();
  UserChange();
}

// ---- Digit panels

void TInstrumentLEDsPanel::ApplySignalLinkProperties() {
  // The radix is left alone here (AdjustRadix is false), so a panel set to binary keeps one lamp
  // for each bit even at 32 bits.
  FBinding.ApplyLinkProperties([&](TIOSignalLink& Link) {
    SetMaxValue(Link.GetMaxValue());
    SetMinValue(0);
    FitDigitsToWidth(this, Link.GetTotalWidth(), false);
  });
}

// The one linked flag covers digits, grouping and range together, so setting the digits by hand
// also stops the range from following. FitDigitsToWidth arrives here too, but Override ignores
// calls made while link properties are applied. Setting SignalLinkPropertiesLinked back to true
// applies nothing by itself; the values follow at the next link change.
void TInstrumentLEDsPanel::SetDigits(Integer Value) {
  FBinding.Override();
  TCustomInstrumentLEDsPanel::SetDigits(Value);
}

void TInstrumentLEDsPanel::SetDigitsInGroup(Integer Value) {
  FBinding.Override();
  TCustomInstrumentLEDsPanel::SetDigitsInGroup(Value);
}

// The range is guarded at the raw Int64 level, so a direct change of a raw limit also ends the
// following.
void TInstrumentLEDsPanel::SetRawMinValue(Int64 Value) {
  FBinding.Override();
  TCustomInstrumentLEDsPanel::SetRawMinValue(Value);
}

void TInstrumentLEDsPanel::SetRawMaxValue(Int64 Value) {
  FBinding.Override();
  TCustomInstrumentLEDsPanel::SetRawMaxValue(Value);
}

// SetSignalLink skipped the link's properties during loading, so they are fetched here, once the
// base class has finished. If the form stored the linked flag as false, ApplyLinkProperties
// returns at once and the streamed range and digits stand.
void TInstrumentLEDsPanel::Loaded() {
  TCustomInstrumentLEDsPanel::Loaded();
  ApplySignalLinkProperties();
}

// With the value 5, a click on digit 1 gives 5 ^ 2 = 7 under lcaToggle and exactly 2 under
// lcaRadioButton. The value is set before the base class sees the click, so its handling meets the
// new value; the base call is made for the other buttons and actions as well.
void TInstrumentLEDsPanel::DigitClick(Integer DigitIndex, TMouseButton Button) {
  // Shifting a 32-bit number by 32 or more is undefined, so digits beyond the value get an empty
  // mask and toggling them changes nothing.
  const Cardinal Bit = DigitIndex < 32 ? Cardinal(1) << DigitIndex : 0;
  if (FLEDClickAction == lcaToggle && (Button == mbLeft || Button == mbRight)) SetValue(Value() ^ Bit);
  else if (FLEDClickAction == lcaRadioButton && Button == mbLeft) SetValue(Bit);
  TCustomInstrumentLEDsPanel::DigitClick(DigitIndex, Button);
}

// Written once for the two panels that show a Double. Applying a link sets the number type, the
// range from 0 to the link's maximum, and then the digits, with a wide binary panel allowed to
// turn hexadecimal. The seven format and range setters all call Override before the base class, so
// a new setter that should end the following has to do the same.
#define QW_SIGNAL_DIGITS_IMPL(Class, Base)                                                     \
  void Class::ApplySignalLinkProperties() {                                                    \
    FBinding.ApplyLinkProperties([&](TIOSignalLink& Link) {                                    \
      SetNumberType(ntUnsignedInt);                                                            \
      SetMaxValue(Link.GetMaxValue());                                                         \
      SetMinValue(0);                                                                          \
      FitDigitsToWidth(this, Link.GetTotalWidth(), true);                                      \
    });                                                                                        \
  }                                                                                            \
  void Class::SetDigits(Integer Value) {                                                       \
    FBinding.Override();                                                                       \
    Base::SetDigits(Value);                                                                    \
  }                                                                                            \
  void Class::SetDigitsInGroup(Integer Value) {                                                \
    FBinding.Override();                                                                       \
    Base::SetDigitsInGroup(Value);                                                             \
  }                                                                                            \
  void Class::SetNumberType(TNumberType Value) {                                               \
    FBinding.Override();                                                                       \
    Base::SetNumberType(Value);                                                                \
  }                                                                                            \
  void Class::SetPrecision(Integer Value) {                                                    \
    FBinding.Override();                                                                       \
    Base::SetPrecision(Value);                                                                 \
  }                                                                                            \
  void Class::SetRadix(TRadix Value) {                                                         \
    FBinding.Override();                                                                       \
    Base::SetRadix(Value);                                                                     \
  }                                                                                            \
  void Class::SetRawMinValue(Int64 Value) {                                                    \
    FBinding.Override();                                                                       \
    Base::SetRawMinValue(Value);                                                               \
  }                                                                                            \
  void Class::SetRawMaxValue(Int64 Value) {                                                    \
    FBinding.Override();                                                                       \
    Base::SetRawMaxValue(Value);                                                               \
  }                                                                                            \
  void Class::Loaded() {                                                                       \
    Base::Loaded();                                                                            \
    ApplySignalLinkProperties();                                                               \
  }                                                                                            \
  void Class::DigitClick(Integer DigitIndex, TMouseButton Button) {                            \
    if (FUseDefaultDigitClick) {                                                               \
      if (Button != mbLeft && Button != mbRight) return;                                       \
      const Cardinal Base = Cardinal(RadixDivisor(Radix()));                                   \
      const Cardinal V = SignalValue(), Digit = GetDigitOfValue(V, Base, DigitIndex);          \
      const Cardinal Next = Button == mbLeft ? (Digit + 1) % Base : (Digit + Base - 1) % Base; \
      SetValue(SetDigitOfValue(V, Base, DigitIndex, Next));                                    \
    }                                                                                          \
    Base::DigitClick(DigitIndex, Button);                                                      \
  }
// With UseDefaultDigitClick, a left click raises the clicked digit and a right click lowers it,
// wrapping without a carry: digit 0 of hexadecimal 1F goes to (15 + 1) % 16 = 0, giving 10, and a
// right click there gives (0 + 16 - 1) % 16 = 15, back to 1F. Adding the base before subtracting
// keeps the unsigned sum from going below zero. Other buttons then return before the base class;
// with the option off, every click goes straight to it.
QW_SIGNAL_DIGITS_IMPL(TInstrumentNumericPanel, TCustomInstrumentNumericPanel)
QW_SIGNAL_DIGITS_IMPL(TInstrumentLEDDigits, TCustomInstrumentLEDDigits)

// ---- Gauge

/// Gauge, graph and progress bar: the range follows the link until set by hand.
#define QW_SIGNAL_RANGE_IMPL(Class, Base)                   \
  void Class::ApplySignalLinkProperties() {                 \
    FBinding.ApplyLinkProperties([&](TIOSignalLink& Link) { \
      SetMax(Link.GetMaxValue());                           \
      SetMin(Link.GetMinValue());                           \
    });                                                     \
  }                                                         \
  void Class::SetMin(double Value) {                        \
    FBinding.Override();                                    \
    Base::SetMin(Value);                                    \
  }                                                         \
  void Class::SetMax(double Value) {                        \
    FBinding.Override();                                    \
    Base::SetMax(Value);                                    \
  }                                                         \
  void Class::Loaded() {                                    \
    Base::Loaded();                                         \
    ApplySignalLinkProperties();                            \
  }
QW_SIGNAL_RANGE_IMPL(TInstrumentGauge, TCustomInstrumentGauge)
QW_SIGNAL_RANGE_IMPL(TInstrumentGraph, TCustomInstrumentSingleGraph)
QW_SIGNAL_RANGE_IMPL(TInstrumentProgressBar, TCustomInstrumentProgressBar)

// ---- Edit

TInstrumentEdit::TInstrumentEdit(TComponent* AOwner) : TCustomInstrumentEdit(AOwner) { SetNumberRadix(rdxHexadecimal); }

// Only the number type comes from the link; radix and precision stay as they are. It calls
// SetNumberType rather than SetLinkedNumberType, because this change is the link's and not the
// user's.
void TInstrumentEdit::ApplySignalLinkProperties() {
  FBinding.ApplyLinkProperties([&](TIOSignalLink&) { SetNumberType(ntUnsignedInt); });
}

// Rounding goes to the even neighbour, so 2.5 reads as 2 and 3.5 as 4. A negative number wraps: -1
// becomes 4294967295.
Cardinal TInstrumentEdit::SignalValue() {
  double V = 0;
  return TryNumberValue(V) ? RoundToSignal(V) : 0;
}

// The published NumberType is bound to this setter, so a change through the property ends the
// following, while the plain SetNumberType leaves the flag alone. The radix and precision setters
// below pair up the same way; the constructor relies on that when it sets the hexadecimal radix.
void TInstrumentEdit::SetLinkedNumberType(TNumberTypeEx Value) {
  FBinding.Override();
  SetNumberType(Value);
}

void TInstrumentEdit::SetLinkedNumberRadix(TRadix Value) {
  FBinding.Override();
  SetNumberRadix(Value);
}

void TInstrumentEdit::SetLinkedNumberPrecision(TPrecision Value) {
  FBinding.Override();
  SetNumberPrecision(Value);
}

// If the form stored the linked flag as false, the streamed number type is kept here.
void TInstrumentEdit::Loaded() {
  TCustomInstrumentEdit::Loaded();
  ApplySignalLinkProperties();
}

// A link told of the change reads the new text, so text that is not a number at that moment is
// reported as 0.
void TInstrumentEdit::Change() {
  TCustomInstrumentEdit::Change();
  UserChange();
}

// ---- Glyph button

void TInstrumentGlyphButton::SetSignalValue(Cardinal Value) {
  // A button that is not an LED returns before LEDChanged, so a write to it raises no OnUserChange
  // either.
  if (!IsLED()) return;
  // Any nonzero value means light: writing 4 turns it on, and SignalValue then reads back 1.
  SetBacklight(Value != 0);
  // LEDChanged is called directly, so OnUserChange is raised for values written from outside too,
  // even when the light was already in that state.
  LEDChanged();
}

// ---- Graph

TInstrumentGraph::TInstrumentGraph(TComponent* AOwner) : TCustomInstrumentSingleGraph(AOwner) {
  // Sets the size of a new graph to 50 by 100 and keeps its position.
  SetBounds(Left(), Top(), 50, 100);
}

// ---- Multi-signal graph

TInstrumentGraphSignal::~TInstrumentGraphSignal() {
  // The signal gives up its use of the link while the graph can still be asked; otherwise the
  // graph's count would never reach 0 and it would stay joined.
  ForgetLegacySignalName(this);
  if (FLink)
    if (TInstrumentMultiGraph* G = MultiGraph()) G->UseLink(FLink, false);
}

// Null when the signal belongs to no graph or to one of another class, so callers must test the
// result before using it.
TInstrumentMultiGraph* TInstrumentGraphSignal::MultiGraph() const {
  return dynamic_cast<TInstrumentMultiGraph*>(Graph());
}

// The signal does not join the link itself: UseLink does that on behalf of the whole graph, and it
// must be called once for every link taken and once for every link given up.
void TInstrumentGraphSignal::SetSignalLink(TIOSignalLink* Value) {
  // Without this check, setting the same link again on its sole user would make the graph leave
  // the link and join it anew.
  if (Value == FLink) return;
  TInstrumentMultiGraph* G = MultiGraph();
  if (FLink && G) G->UseLink(FLink, false);
  FLink = Value;
  if (FLink && G) G->UseLink(FLink, true);
}

TInstrumentMultiGraph::TInstrumentMultiGraph(TComponent* AOwner)
    : TCustomInstrumentMultiGraph(AOwner, TInstrumentGraphSignal::StaticClass()) {
  SetBounds(Left(), Top(), 50, 100);
}

TInstrumentMultiGraph::~TInstrumentMultiGraph() {
  // The links must be given up in this body. Once it ends, FLinks is destroyed and the
  // dynamic_cast in MultiGraph() no longer finds a TInstrumentMultiGraph, so signals freed later
  // could not reach UseLink.
  for (Integer I = 0; I < Signals()->Count(); ++I)
    static_cast<TInstrumentGraphSignal*>(Signals()->Items(I))->SetSignalLink(nullptr);
}

Integer TInstrumentMultiGraph::LinkUsers(TIOSignalLink* Link) const {
  for (auto& [L, N] : FLinks)
    if (L == Link) return N;
  return 0;
}

// FLinks pairs a link with the number of signals using it, and an entry exists only while that
// number is at least 1. Two signals on one link take it from 1 to 2 with a single AddControl;
// giving it up goes to 1 and then 0, where RemoveControl follows. Giving up a link that has no
// entry does nothing.
void TInstrumentMultiGraph::UseLink(TIOSignalLink* Link, bool Add) {
  auto It = std::find_if(FLinks.begin(), FLinks.end(), [&](auto& P) { return P.first == Link; });
  if (Add) {
    if (It != FLinks.end()) return void(++It->second);
    FLinks.emplace_back(Link, 1);
    Link->FreeNotification(this);
    Link->AddControl(this);
  } else if (It != FLinks.end() && --It->second == 0) {
    // The entry goes before the link is told, so a call back into the graph finds the link already
    // gone. Link is the caller's pointer, not a reference into the vector, and stays usable after
    // the erase.
    FLinks.erase(It);
    Link->RemoveFreeNotification(this);
    Link->RemoveControl(this);
  }
}

void TInstrumentMultiGraph::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomInstrumentMultiGraph::Notification(AComponent, Operation);
  // A link being freed is a plain component by now: it is known by its address.
  if (Operation != opRemove) return;
  // The entry is dropped whole, whatever its count, and without RemoveControl, because the link is
  // on its way out. If it stayed, a later link created at the same address would look already
  // joined.
  std::erase_if(FLinks, [&](auto& P) { return P.first == AComponent; });
  // The signals are cleared by hand, since the free notification is registered for the graph and
  // not for them.
  for (Integer I = 0; I < Signals()->Count(); ++I)
    if (auto* S = static_cast<TInstrumentGraphSignal*>(Signals()->Items(I));
        static_cast<TComponent*>(S->FLink) == AComponent)
      S->FLink = nullptr;
}

// Each call makes a new list that is not kept here, so releasing it falls to the caller; the
// signals in it still belong to the graph. A graph without signals gives an empty list, not null.
HRESULT TInstrumentMultiGraph::GetSignalItems(TList** Result) {
  auto* Items = new TList;
  // The cast to TObject* fixes which address goes into the untyped list, so a reader has to take
  // the entries out as TObject* before casting further.
  for (Integer I = 0; I < Signals()->Count(); ++I) Items->Add(static_cast<TObject*>(Signals()->Items(I)));
  *Result = Items;
  return S_OK;
}

// ---- Track bar and knob

#define QW_SIGNAL_SLIDER_IMPL(Class, Base)                  \
  void Class::ApplySignalLinkProperties() {                 \
    FBinding.ApplyLinkProperties([&](TIOSignalLink& Link) { \
      SetMaxValue(Link.GetMaxValue());                      \
      SetMinValue(0);                                       \
    });                                                     \
  }                                                         \
  void Class::SetSignalValue(Cardinal V) {                  \
    if (FWriting) return;                                   \
    FWriting = true;                                        \
    try {                                                   \
      SetValue(V);                                          \
    } catch (...) {                                         \
      FWriting = false;                                     \
      throw;                                                \
    }                                                       \
    FWriting = false;                                       \
  }                                                         \
  void Class::SetMinValue(double Value) {                   \
    FBinding.Override();                                    \
    Base::SetMinValue(Value);                               \
  }                                                         \
  void Class::SetMaxValue(double Value) {                   \
    FBinding.Override();                                    \
    Base::SetMaxValue(Value);                               \
  }                                                         \
  void Class::Changed() {                                   \
    Base::Changed();                                        \
    UserChange();                                           \
  }                                                         \
  void Class::Loaded() {                                    \
    Base::Loaded();                                         \
    ApplySignalLinkProperties();                            \
  }
// FWriting breaks a loop: setting the value can reach the link through Changed and UserChange, and
// if the link writes back, that inner SetSignalValue is ignored. It does not silence UserChange
// itself. The flag is lowered on an exception as well, or the control would ignore its link from
// then on. The range always starts at 0 here, while the gauge, graph and progress bar take their
// minimum from the link.
QW_SIGNAL_SLIDER_IMPL(TInstrumentTrackBar, TCustomInstrumentTrackBar)
QW_SIGNAL_SLIDER_IMPL(TInstrumentKnob, TCustomInstrumentKnob)

TInstrumentBackground::TInstrumentBackground(TComponent* AOwner) : TCustomGraphicInstrumentWithInterior(AOwner) {
  SetParentColor(true);
  SetBounds(Left(), Top(), 50, 100);
}

// ---- Plate

TInstrumentBackgroundPanel::TInstrumentBackgroundPanel(TComponent* AOwner) : TCustomInstrumentBackgroundPanel(AOwner) {
  // These values repeat the defaults in the class's published table. The two must change together,
  // because a property left out of a form as default comes back with whatever the constructor set.
  SetShowCoreName(false);
  SetShowJTAG(false);
  SetShowTitle(false);
  SetStyle(ipsDarkGray);
  SetAlign(alClient);
}

}  // namespace qw::dio
