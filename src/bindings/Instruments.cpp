// The instrument controls for scripts, one unit per unit of the instrument library: panels and
// their plates, gauges, LED digits and numeric panels, graphs and their signals, buttons, check
// boxes, sliders and knobs, progress bars, labels, list boxes, terminals and the shared scale
// and gradient classes, with their event types and the values of their enumerations.
#include <deque>
#include <string>
#include <vector>

#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "instruments/InstrumentBaseControls.h"
#include "instruments/InstrumentButtons.h"
#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/InstrumentComms.h"
#include "instruments/InstrumentDigitPanels.h"
#include "instruments/InstrumentExtControls.h"
#include "instruments/InstrumentGauges.h"
#include "instruments/InstrumentGraphs.h"
#include "instruments/InstrumentLabels.h"
#include "instruments/InstrumentLists.h"
#include "instruments/InstrumentPanels.h"
#include "instruments/InstrumentProgress.h"
#include "instruments/InstrumentScrolls.h"
#include "instruments/InstrumentSliders.h"
#include "instruments/SmoothGraphics.h"
#include "script-engine/core/Hub.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

// --- Helpers of the tables ----------------------------------------------------------------------

/// A helper object of an instrument control made for its owner; an owner of another kind (nil
/// included) is a script error, since the helper talks to its owner from the start.
template <class Owner>
Owner* OwnerArg(const TMetaClass* Class, TObject* AOwner) {
  // dynamic_cast gives null for a null pointer as well as for an object of another class, so nil
  // and a wrong owner take the same way to the error. A descendant of Owner passes.
  if (auto* O = dynamic_cast<Owner*>(AOwner)) return O;
  // Both names go into the message, the class being made first: a needle given a button as its
  // owner reports "TGaugeNeedle needs a TCustomInstrumentGauge as its owner".
  throw EScriptError("%s needs a %s as its owner",
                     {AnsiString(Class->ClassName()), AnsiString(Owner::StaticClass()->ClassName())});
}

// The callback that BelongsTo registers with the owner. The untyped pointer must have been a
// TObject* before it became void*, because it is cast back to exactly that type; passing a pointer
// of a derived class could give a different address. The second argument is not needed, since the
// helper is all there is to free.
void FreeWithOwner(void* Helper, TObject*) { delete static_cast<TObject*>(Helper); }

/// A helper made for a control belongs to it from then on, as a component belongs to its owner:
/// the script cannot free it, and it goes with its owner, so it never talks to a freed control.
TObject* BelongsTo(TObject* Helper, TObject* Owner) {
  // Ownership is taken from the script before the owner gets it. If the script kept its claim, the
  // helper could be deleted twice, once by the script and once by FreeWithOwner.
  HandOverConstructed(Helper);
  // The function and the pointer are stored as a pair, and the pair is called when Owner is freed.
  // Helper is a TObject* here, which is what FreeWithOwner casts back to. Owner must not be null,
  // and the callers see to that by running OwnerArg first.
  AddFreeNotification(Owner, {&FreeWithOwner, Helper});
  return Helper;
}

/// The constructor of a class whose descendants take the same owner: the class the script named
/// is made (TInstrumentTicksFloat.Create gives float ticks).
template <class Base, class Owner>
TObject* MakeVirtual(const TMetaClass* Class, TObject* AOwner) {
  // The owner is checked before the class, so with both wrong the script is told about the owner.
  // Nothing has been created at this point, and an error leaves nothing to clean up.
  Owner* O = OwnerArg<Owner>(Class, AOwner);
  // Two conditions have to hold: the class named must be Base or a descendant of it, and it must
  // be one that can be created at all. A class that is registered for scripts but cannot be
  // instantiated is turned away here with its name.
  if (!Class->InheritsFrom(Base::StaticClass()) || !Class->CanCreate())
    throw EScriptError("Cannot create an instance of %s", {AnsiString(Class->ClassName())});
  // Create is called on the class reference, so the object has the class the script named, unlike
  // the fixed types made by MakeGraphPart. It receives the typed owner and is then tied to that
  // same control.
  return BelongsTo(Class->Create(O), O);
}

/// The rectangle a script's TRect wrapper holds; nil (or no record) skips the call.
template <class C, auto F>
void WithRect(C* Self, TCanvas* Canvas, const Variant& R) {
  // RecordArg gives null when the variant holds no TRect, and then nothing is painted and no error
  // is raised; a nil canvas is treated alike. The painting method is a template argument, so this
  // one function serves PaintInterior, PaintDigits and the label's DoPaint, and a virtual method
  // still reaches the override of the actual control.
  if (const TRect* Rect = RecordArg<TRect>(R); Rect && Canvas) (Self->*F)(Canvas, *Rect);
}

// Protected steps of the controls, reached so that a descendant's override answers.
struct TDigitsAccess : TCustomInstrumentDigitsPanel {
  using TCustomInstrumentDigitsPanel::DigitClick;
  using TCustomInstrumentDigitsPanel::PaintDigit;
};
// The using declaration only opens the name. The member pointer taken through this struct still
// has the type of a TCustomInstrumentGauge member, so it can be applied to any gauge without a
// cast, and no object of this struct is ever made.
struct TGaugeAccess : TCustomInstrumentGauge {
  using TCustomInstrumentGauge::DoGetScaleLabel;
};
// Works like the gauge struct above. DoGetValue takes its value by reference, so the table line
// that uses it can hand the changed number back to the script's var parameter.
struct TGraphAccess : TCustomInstrumentGraph {
  using TCustomInstrumentGraph::DoGetValue;
};
// Opens the drawing steps and the change notice of the sliders. The table lines for the drawing
// steps test the canvas for nil before calling them, so a new line that uses this struct should do
// the same.
struct TSliderAccess : TCustomInstrumentSlider {
  using TCustomInstrumentSlider::Changed;
  using TCustomInstrumentSlider::DrawHandle;
  using TCustomInstrumentSlider::DrawNumber;
  using TCustomInstrumentSlider::DrawSlot;
  using TCustomInstrumentSlider::DrawTick;
};

// --- InstrumentBaseControls ---------------------------------------------------------------------

const TEntry cBaseControls[] = {
    Method<TCustomGraphicInstrumentWithBackground, &TCustomGraphicInstrumentWithBackground::BackgroundOptionsChanged>(
        "BackgroundOptionsChanged", "procedure(AChanges: TInstrumentBackgroundOptions)"),
    Method<TCustomGraphicInstrumentWithBackground, &TCustomGraphicInstrumentWithBackground::MarginChanged>(
        "MarginChanged", "procedure"),
    // DoPaint(Canvas[, X[, Y]]): the left-out coordinates are 0.
    MethodByCount<TCustomGraphicInstrumentWithInterior, &TCustomGraphicInstrumentWithInterior::DoPaint, 0, 0>(
        "DoPaint", "procedure(ACanvas: TCanvas; X: Integer; Y: Integer)"),
    Method<TCustomGraphicInstrumentWithInterior,
           &WithRect<TCustomGraphicInstrumentWithInterior, &TCustomGraphicInstrumentWithInterior::PaintInterior>>(
        "PaintInterior", "procedure(ACanvas: TCanvas; const ARect: IDispatch)"),
    Method<TCustomGraphicInstrumentWithInterior, &TCustomGraphicInstrumentWithInterior::UseCreamBackground>(
        "UseCreamBackground", "function: Boolean"),
    Method<TCustomGraphicInstrumentWithNoise, &TCustomGraphicInstrumentWithNoise::PaintOnPanel>(
        "PaintOnPanel", "procedure(APanel: TCustomInstrumentBackgroundPanel)"),
    Method<TCustomGraphicInstrumentWithNoise, &TCustomGraphicInstrumentWithNoise::PaintControlBackground>(
        "PaintControlBackground", "procedure(ABitmap: TBitmap; X: Integer; Y: Integer)"),
    Method<TCustomGraphicInstrumentWithNoise, &TCustomGraphicInstrumentWithNoise::PaintControlForeground>(
        "PaintControlForeground", "procedure(ABitmap: TBitmap; X: Integer; Y: Integer)"),
    Class<TCustomGraphicInstrumentWithBackground>(),
    Class<TCustomGraphicInstrumentWithInterior>(),
    Class<TCustomGraphicInstrumentWithNoise>(),
    Constant("cDefaultInstrBkgndOptions", cAllBackgroundOptions.ToInteger()),
};

// --- InstrumentButtons --------------------------------------------------------------------------

Cardinal DrawFlags(TCustomInstrumentButton* B, bool Down, bool On) { return B->GetDrawFlags(Down, On).ToInteger(); }

// GetDrawFlags goes through DrawFlags because its result is a set, which a script receives as an
// integer with one bit for each member. BackgroundChanged is declared with a Sender, but the
// control's method takes none and the argument is dropped. Font and ParentFont use lambdas that
// pass the values on to the button's own accessors.
const TEntry cButtons[] = {
    Method<TCustomInstrumentButton, &TCustomInstrumentButton::GetCaptionFontColor>(
        "GetCaptionFontColor", "function(ADown: Boolean; AOn: Boolean): TColor"),
    Method<TCustomInstrumentButton, &DrawFlags>("GetDrawFlags",
                                                "function(ADown: Boolean; AOn: Boolean): TDrawInstrumentButtonFlags"),
    Method<TCustomInstrumentButton, &TCustomInstrumentButton::GetDrawCaptionStyle>(
        "GetDrawCaptionStyle", "function(ADown: Boolean; AOn: Boolean): TDrawInstrumentButtonCaptionStyle"),
    Method<TCustomInstrumentButton, &TCustomInstrumentButton::GetGlowIntensity>("GetGlowIntensity",
                                                                                "function: TGlowIntensity"),
    Method<TCustomInstrumentButton, +[](TCustomInstrumentButton* B, TObject*) { B->BackgroundChanged(); }>(
        "BackgroundChanged", "procedure(Sender: TObject)"),
    Method<TCustomInstrumentButton, &TCustomInstrumentButton::UpdateBitmaps>("UpdateBitmaps", "procedure"),
    Method<TCustomInstrumentGlyphButton, &TCustomInstrumentGlyphButton::LEDChanged>("LEDChanged", "procedure"),
    Class<TCustomInstrumentButton>(),
    Class<TCustomInstrumentGlyphButton>(),
    Class<TInstrumentButton>(),
    Class<TInstrumentGlyphButton>(),
    Property<TCustomInstrumentButton, +[](TCustomInstrumentButton* B) { return B->Font(); },
             +[](TCustomInstrumentButton* B, TFont* F) {
               // Assigning nil leaves the present font in place, so the setter never sees a null
               // pointer.
               if (F) B->SetFont(F);
             }>("Font", "TFont"),
    Property<TCustomInstrumentButton, +[](TCustomInstrumentButton* B) { return B->ParentFont(); },
             +[](TCustomInstrumentButton* B, bool V) { B->SetParentFont(V); }>("ParentFont", "Boolean"),
};

// --- InstrumentChecks ---------------------------------------------------------------------------

const TEntry cChecks[] = {
    Routine<&GetInstrumentCheckBitmap>(
        "GetInstrumentCheckBitmap",
        "function(AStyle: TInstrumentCheckStyle; APanelStyle: TInstrumentPanelStyle): TAlphaBitmap"),
    Method<TCustomInstrumentCheckBox, &TCustomInstrumentCheckBox::Changed>("Changed", "procedure"),
    Method<TCustomInstrumentRadioButton, &TCustomInstrumentRadioButton::TurnSiblingsOff>("TurnSiblingsOff",
                                                                                         "procedure"),
    Class<TCustomInstrumentCheckBox>(),
    Class<TCustomInstrumentRadioButton>(),
    Class<TCustomInstrumentRadioGroup>(),
    Class<TInstrumentCheckBox>(),
    Class<TInstrumentRadioButton>(),
    Class<TInstrumentRadioGroup>(),
};

// --- InstrumentClasses --------------------------------------------------------------------------

const TEntry cClasses[] = {
    Constructor<TInstrumentNumbers, &MakeVirtual<TInstrumentNumbers, TControl>>("Create",
                                                                                "constructor(AOwner: TControl)"),
    Constructor<TInstrumentTicks, &MakeVirtual<TInstrumentTicks, TControl>>("Create", "constructor(AOwner: TControl)"),
    Constructor<TXPGradient, &NewAround<TXPGradient, TPersistent>>(
        "Create", "constructor(AOwner: TPersistent)"),
    Method<TXPGradient, &TXPGradient::InsertColorStop>("InsertColorStop",
                                                       "procedure(APosition: TXPPercent; AColor: TColor)"),
    Method<TXPGradient, &TXPGradient::RemoveColorStop>("RemoveColorStop", "procedure(APosition: TXPPercent)"),
    Method<TXPGradient, &TXPGradient::SortColorStops>("SortColorStops", "procedure"),
    Method<TXPGradient, &TXPGradient::FindColorStopIndex>("FindColorStopIndex",
                                                          "function(APosition: TXPPercent): Integer"),
    Method<TXPGradientItem, &TXPGradientItem::Changed>("Changed", "procedure"),
    Class<TInstrumentNumbers>(),
    Class<TInstrumentNumbersFloat>(),
    Class<TInstrumentNumbersInt>(),
    Class<TInstrumentTicks>(),
    Class<TInstrumentTicksFloat>(),
    Class<TInstrumentTicksInt>(),
    Class<TXPGradient>(),
    Class<TXPGradientColorStop>(),
    Class<TXPGradientItem>(),
};

// --- InstrumentComms ----------------------------------------------------------------------------

const TEntry cComms[] = {
    Method<TCustomInstrumentTerminal,
           +[](TCustomInstrumentTerminal* T, const Variant& C) { T->DoTransmitChar(VariantToChar(C)); }>(
        "DoTransmitChar", "procedure(AChar: Char)"),
    Method<TCustomInstrumentTerminal, +[](TCustomInstrumentTerminal* T, const Variant& C,
                                          bool Transmit) { T->PutChar(VariantToChar(C), Transmit); }>(
        "PutChar", "procedure(AChar: Char; ATransmit: Boolean)"),
    Method<TCustomInstrumentTerminal, &TCustomInstrumentTerminal::PutString>(
        "PutString", "procedure(const AString: string; ATransmit: Boolean)"),
    Method<TCustomInstrumentTerminal, &TCustomInstrumentTerminal::Clear>("Clear", "procedure"),
    Method<TCustomInstrumentTerminal,
           +[](TCustomInstrumentTerminal* T, TStrings* Lines) {
             // The lines are written into a list that the script supplies and keeps. With nil
             // there is nowhere to put them, and the call does nothing.
             if (Lines) T->GetLines(Lines);
           }>("GetLines", "procedure(ALines: TStrings)"),
    Event<TTransmitCharEvent>("TTransmitCharEvent"),
    Class<TCustomInstrumentTerminal>(),
    Class<TInstrumentTerminal>(),
    Constant("cDefaultTerminalOptions", TTerminalOptions{toEchoTransmit}.ToInteger()),
    TypedConstant("cDefaultTerminalTxColor", 0x008000, varInteger),
    TypedConstant("cDefaultTerminalRxColor", 0, varInteger),
};

// --- InstrumentDigitPanels ----------------------------------------------------------------------

using TDigits = TCustomInstrumentDigitsPanel;

// PaintDigits is the script's name for PaintInterior of the panel. The limits are declared per
// class because their types differ: Double for the LED digits and the numeric panel, Cardinal for
// the LEDs panel, so a negative limit makes sense only for the first two. Of the properties of
// TLEDDigitsMetrics, Width has no setter and is read-only.
const TEntry cDigitPanels[] = {
    Method<TDigits, &TDigits::SetDigits>("SetDigits", "procedure(const AValue: NaturalNumber)"),
    Method<TDigits, &TDigits::SetDigitsInGroup>("SetDigitsInGroup", "procedure(const AValue: NaturalNumber)"),
    Method<TDigits, &TDigits::SetNumberType>("SetNumberType", "procedure(const AValue: TNumberType)"),
    Method<TDigits, &TDigits::SetPrecision>("SetPrecision", "procedure(const AValue: TPrecision)"),
    Method<TDigits, &TDigits::SetRadix>("SetRadix", "procedure(const AValue: TRadix)"),
    Method<TDigits, &TDigits::GetDigitWidth>("GetDigitWidth", "function: Integer"),
    Method<TDigits, &TDigits::GetDigitHeight>("GetDigitHeight", "function: Integer"),
    Method<TDigits, &WithRect<TDigits, &TDigits::PaintInterior>>("PaintDigits",
                                                                 "procedure(ACanvas: TCanvas; const ARect: IDispatch)"),
    Method<TDigits,
           +[](TDigits* D, TCanvas* Canvas, const Variant& R, Byte Code) {
             // The order changes between script and control: the script gives the rectangle before
             // the digit code, while PaintDigit expects the code first. A missing rectangle or
             // canvas skips the drawing without an error, as in WithRect.
             if (const TRect* Rect = RecordArg<TRect>(R); Rect && Canvas)
               (D->*&TDigitsAccess::PaintDigit)(Canvas, Code, *Rect);
           }>("PaintDigit", "procedure(ACanvas: TCanvas; const ARect: IDispatch; AValue: Byte)"),
    Method<TDigits, &TDigits::ValueChanged>("ValueChanged", "procedure"),
    Method<TDigits,
           +[](TDigits* D, Integer Index, TMouseButton Button) { (D->*&TDigitsAccess::DigitClick)(Index, Button); }>(
        "DigitClick", "procedure(ADigitIndex: Integer; AButton: TMouseButton)"),
    Method<TCustomInstrumentLEDDigits, &TCustomInstrumentLEDDigits::SetMaxValue>("SetMaxValue",
                                                                                 "procedure(const AValue: Double)"),
    Method<TCustomInstrumentLEDDigits, &TCustomInstrumentLEDDigits::SetMinValue>("SetMinValue",
                                                                                 "procedure(const AValue: Double)"),
    Method<TCustomInstrumentNumericPanel, &TCustomInstrumentNumericPanel::SetMaxValue>(
        "SetMaxValue", "procedure(const AValue: Double)"),
    Method<TCustomInstrumentNumericPanel, &TCustomInstrumentNumericPanel::SetMinValue>(
        "SetMinValue", "procedure(const AValue: Double)"),
    Method<TCustomInstrumentLEDsPanel, &TCustomInstrumentLEDsPanel::SetMaxValue>("SetMaxValue",
                                                                                 "procedure(const AValue: Cardinal)"),
    Method<TCustomInstrumentLEDsPanel, &TCustomInstrumentLEDsPanel::SetMinValue>("SetMinValue",
                                                                                 "procedure(const AValue: Cardinal)"),
    Constructor<TDigitsPanelMetrics,
                +[](const TMetaClass* Class, TObject* AOwner) -> TObject* {
                  // Any digits panel is accepted as the owner, whichever of the two metrics
                  // classes is asked for. The check comes first, so neither object is made for a
                  // wrong owner.
                  TDigits* Panel = OwnerArg<TDigits>(Class, AOwner);
                  // The more specific class has to be asked about before the general one is made.
                  // Without this test a script that named TLEDDigitsMetrics would get the base
                  // object, on which EndSpace, Space and StartSpace do not exist.
                  if (Class->InheritsFrom(TLEDDigitsMetrics::StaticClass()))
                    return BelongsTo(new TLEDDigitsMetrics(Panel), Panel);
                  // Every other class that reaches this constructor gets the plain metrics object,
                  // a descendant included, since the type is fixed here and not taken from Class.
                  return BelongsTo(new TDigitsPanelMetrics(Panel), Panel);
                }>("Create", "constructor(AOwner: TCustomInstrumentDigitsPanel)"),
    Event<TDigitMouseClickEvent>("TDigitMouseClickEvent"),
    Class<TCustomInstrumentDigitsPanel>(),
    Class<TCustomInstrumentDigitsPanelWithBackground>(),
    Class<TCustomInstrumentLEDDigits>(),
    Class<TCustomInstrumentLEDsPanel>(),
    Class<TCustomInstrumentNumericPanel>(),
    Class<TDigitsPanelMetrics>(),
    Class<TInstrumentLEDDigits>(),
    Class<TInstrumentLEDsPanel>(),
    Class<TInstrumentNumericPanel>(),
    Class<TLEDDigitsMetrics>(),
    Constant("cDefaultDigitsPanelOptions", TDigitsPanelOptions{dpoGroupDigits, dpoLeadingZeros}.ToInteger()),
    Property<TLEDDigitsMetrics, &TLEDDigitsMetrics::EndSpace, &TLEDDigitsMetrics::SetEndSpace>("EndSpace", "Integer"),
    Property<TLEDDigitsMetrics, &TLEDDigitsMetrics::Space, &TLEDDigitsMetrics::SetSpace>("Space", "Integer"),
    Property<TLEDDigitsMetrics, &TLEDDigitsMetrics::StartSpace, &TLEDDigitsMetrics::SetStartSpace>("StartSpace",
                                                                                                   "Integer"),
    Property<TLEDDigitsMetrics, &TLEDDigitsMetrics::Width>("Width", "NaturalNumber"),
};

// --- InstrumentExtControls ----------------------------------------------------------------------

const TEntry cExtControls[] = {
    Class<TCustomInstrumentEdit>(), Class<TCustomInstrumentShape>(), Class<TInstrumentBackground>(),
    Class<TInstrumentEdit>(),       Class<TInstrumentLEDButton>(),   Class<TInstrumentShape>(),
};

// --- InstrumentGauges ---------------------------------------------------------------------------

const char cNoNeedleOptions[32] = {};

// DoGetScaleLabel is a protected step and is reached through TGaugeAccess; its label is a var
// parameter, passed by reference so that the text set by the gauge returns to the script. The
// default options are given as the integer form of the set, which is how the other option sets in
// these tables are published too.
const TEntry cGauges[] = {
    Method<TCustomInstrumentGauge, &TCustomInstrumentGauge::SetMax>("SetMax", "procedure(const Value: Double)"),
    Method<TCustomInstrumentGauge, &TCustomInstrumentGauge::SetMin>("SetMin", "procedure(const Value: Double)"),
    Method<TCustomInstrumentGauge, +[](TCustomInstrumentGauge* G, double Value,
                                       AnsiString& Label) { (G->*&TGaugeAccess::DoGetScaleLabel)(Value, Label); }>(
        "DoGetScaleLabel", "procedure(AValue: Double; var ALabelString: string)"),
    Constructor<TGaugeNeedle,
                +[](const TMetaClass* Class, TObject* AOwner) {
                  // The script declaration says TControl, but only a gauge is accepted: any other
                  // control compiles in the script and then fails here with the error from
                  // OwnerArg.
                  auto* Gauge = OwnerArg<TCustomInstrumentGauge>(Class, AOwner);
                  // The needle is tied to its gauge at once, so the script may use it but the
                  // gauge decides how long it lives. A script must not hold on to it after the
                  // gauge has been freed.
                  return BelongsTo(new TGaugeNeedle(Gauge), Gauge);
                }>("Create", "constructor(AOwner: TControl)"),
    Class<TCustomInstrumentGauge>(),
    Class<TGaugeNeedle>(),
    Class<TInstrumentGauge>(),
    Constant("cDefaultGaugeOptions", TGaugeOptions{goClockwise}.ToInteger()),
    BytesConstant("cDefaultGaugeNeedleOptions", cNoNeedleOptions, sizeof cNoNeedleOptions),
};

// --- InstrumentGraphs ---------------------------------------------------------------------------

using TGraph = TCustomInstrumentGraph;

// One constructor for the grid, the polling and the threshold of a graph. Part fixes the type at
// compile time, and Class serves only to name the class in an error message.
template <class Part>
TObject* MakeGraphPart(const TMetaClass* Class, TObject* AOwner) {
  // The graph is checked before the part is built, so the constructor of Part can rely on a live
  // graph.
  TGraph* Graph = OwnerArg<TGraph>(Class, AOwner);
  // The raw pointer is passed straight to BelongsTo, which makes the graph responsible for
  // deleting it. Code that uses this function must not free the result.
  return BelongsTo(new Part(Graph), Graph);
}

// The getter behind the Items property. It stands between the script and the collection so that a
// bad index becomes a script error.
TGraphSignal* SignalAt(TGraphSignals* S, Integer Index) {
  // Valid indexes run from 0 to Count - 1: with two signals 0 and 1 pass, while -1 and 2 raise
  // "List index out of bounds" with the number in brackets. An empty collection refuses every
  // index.
  if (Index < 0 || Index >= S->Count()) throw EScriptError("List index out of bounds (%d)", {Index});
  return S->Items(Index);
}

// Grid, polling and threshold are made through MakeGraphPart and die with their graph.
// TGraphSignals takes another way: any TPersistent may be its owner, and MadeAround is given
// OwnerFreed, so the collection has a method to be told through when the owner goes. DoGetValue
// passes its number by reference, as the var in its declaration requires. Items has a getter only,
// so a signal in the collection can be changed but not exchanged for another through this
// property.
const TEntry cGraphs[] = {
    Method<TGraph, &TGraph::SetMax>("SetMax", "procedure(AValue: Double)"),
    Method<TGraph, &TGraph::SetMin>("SetMin", "procedure(AValue: Double)"),
    Method<TGraph, +[](TGraph* G, double& Value, Integer Index) { (G->*&TGraphAccess::DoGetValue)(Value, Index); }>(
        "DoGetValue", "procedure(var AValue: Double; AIndex: Integer)"),
    Method<TGraph, &TGraph::BeginSetValues>("BeginSetValues", "procedure"),
    Method<TGraph, &TGraph::EndSetValues>("EndSetValues", "procedure"),
    Constructor<TGraphGrid, &MakeGraphPart<TGraphGrid>>("Create", "constructor(AOwner: TCustomInstrumentGraph)"),
    Constructor<TGraphPolling, &MakeGraphPart<TGraphPolling>>("Create", "constructor(AOwner: TCustomInstrumentGraph)"),
    Constructor<TGraphThreshold, &MakeGraphPart<TGraphThreshold>>("Create",
                                                                  "constructor(AOwner: TCustomInstrumentGraph)"),
    Method<TGraphGrid, &TGraphGrid::Shift>("Shift", "procedure"),
    Constructor<TGraphSignals,
                +[](const TMetaClass*, TPersistent* AOwner) {
                  return MadeAround<&TGraphSignals::OwnerFreed>(new TGraphSignals(AOwner, TGraphSignal::StaticClass()),
                                                                AOwner);
                }>("Create", "constructor(AOwner: TPersistent)"),
    Method<TGraphSignals, &TGraphSignals::Add>("Add", "function: TGraphSignal"),
    Event<TGetMultiValueEvent>("TGetMultiValueEvent"),
    Event<TGetValueEvent>("TGetValueEvent"),
    Class<TCustomInstrumentGraph>(),
    Class<TCustomInstrumentMultiGraph>(),
    Class<TCustomInstrumentSingleGraph>(),
    Class<TGraphGrid>(),
    Class<TGraphPolling>(),
    Class<TGraphSignal>(),
    Class<TGraphSignals>(),
    Class<TGraphThreshold>(),
    Class<TInstrumentGraph>(),
    Class<TInstrumentMultiGraph>(),
    Constant("cDefaultGraphGridSize", 12),
    Constant("cDefaultGraphInterval", 500),
    Constant("cDefaultGraphShift", 2),
    Property<TGraphSignals, &SignalAt>("Items", "TGraphSignal", true),
};

// --- InstrumentLabels ---------------------------------------------------------------------------

const TEntry cLabels[] = {
    Method<TCustomInstrumentLabel, &WithRect<TCustomInstrumentLabel, &TCustomInstrumentLabel::DoPaint>>(
        "DoPaint", "procedure(ACanvas: TCanvas; const ARect: IDispatch)"),
    Class<TCustomInstrumentCaption>(),
    Class<TCustomInstrumentLabel>(),
    Class<TInstrumentCaption>(),
    Class<TInstrumentLabel>(),
};

// --- InstrumentLists ----------------------------------------------------------------------------

using TList_ = TInstrumentListBox;

/// An item index of the list box; one outside it is a script error, not a read past the items.
Integer ItemArg(TList_* L, Integer Index) {
  // The same range rule as in SignalAt: for a box with five items 0 to 4 are accepted, and for an
  // empty box nothing is. Count is read at each call, so an index that was good before items were
  // removed is tested afresh.
  if (Index < 0 || Index >= L->Count()) throw EScriptError("List index out of bounds (%d)", {Index});
  // The index comes back unchanged, which lets the property lines wrap the check around the
  // argument itself. The check is then done before the control's accessor is entered.
  return Index;
}

// Selected, Checked and State address one item, so both their getters and their setters go through
// ItemArg. ItemIndex and TopIndex are passed to the control without that check. A new property
// that takes an item number should use ItemArg as well. Count and SelCount have no setters.
const TEntry cLists[] = {
    Class<TCustomInstrumentListBox>(),
    Class<TInstrumentListBox>(),
    Property<TList_, &TList_::Count>("Count", "Integer"),
    Property<TList_, &TList_::ItemIndex, &TList_::SetItemIndex>("ItemIndex", "Integer"),
    Property<TList_, &TList_::TopIndex, &TList_::SetTopIndex>("TopIndex", "Integer"),
    Property<TList_, &TList_::SelCount>("SelCount", "Integer"),
    Property<TList_, +[](TList_* L, Integer I) { return L->Selected(ItemArg(L, I)); },
             +[](TList_* L, Integer I, bool V) { L->SetSelected(ItemArg(L, I), V); }>("Selected", "Boolean"),
    Property<TList_, +[](TList_* L, Integer I) { return L->Checked(ItemArg(L, I)); },
             +[](TList_* L, Integer I, bool V) { L->SetChecked(ItemArg(L, I), V); }>("Checked", "Boolean"),
    Property<TList_, +[](TList_* L, Integer I) { return L->State(ItemArg(L, I)); },
             +[](TList_* L, Integer I, TCheckBoxState V) { L->SetState(ItemArg(L, I), V); }>("State", "TCheckBoxState"),
};

// --- InstrumentPanels ---------------------------------------------------------------------------

using TPlate = TCustomInstrumentBackgroundPanel;

// PaintOnPanel appears three times, for two interfaces and for the panel class, and each line is
// bound to the method of its own type. The routines belong to no class and are called by name
// alone. Label_Title is the script's name for TitleLabel; it and BackgroundColor have getters
// only. The properties that concern the plate are bound on the common base class, while Bitmap and
// Kind exist on TInstrumentBackgroundPanel alone.
const TEntry cPanels[] = {
    Interface("IDependsOnDisplayStyle", IDependsOnDisplayStyle::IID),
    Interface("IDependsOnPanelStyle", IDependsOnPanelStyle::IID),
    Interface("IMotionBlurredPaint", IMotionBlurredPaint::IID),
    Interface("IStandardPaint", IStandardPaint::IID),
    InterfaceMethod<IDependsOnDisplayStyle, &IDependsOnDisplayStyle::UpdateFromDisplayStyle>(
        "UpdateFromDisplayStyle", "procedure(AStyle: TDisplayStyle)", 3),
    InterfaceMethod<IDependsOnPanelStyle, &IDependsOnPanelStyle::UpdateFromPanelStyle>(
        "UpdateFromPanelStyle", "procedure(AStyle: TInstrumentPanelStyle)", 3),
    InterfaceMethod<IMotionBlurredPaint, &IMotionBlurredPaint::PaintOnPanel>(
        "PaintOnPanel", "procedure(APanel: TCustomInstrumentBackgroundPanel)", 3),
    InterfaceMethod<IStandardPaint, &IStandardPaint::PaintOnPanel>(
        "PaintOnPanel", "procedure(APanel: TCustomInstrumentBackgroundPanel)", 3),
    Routine<&GetParentInstrumentPanel>("GetParentInstrumentPanel",
                                       "function(AControl: TControl): TCustomInstrumentPanel"),
    Routine<&GetParentInstrumentBackgroundPanel>(
        "GetParentInstrumentBackgroundPanel",
        "function(AControl: TControl; AAcrossPanels: Boolean): TCustomInstrumentBackgroundPanel"),
    Routine<&GetPanelDisplayStyle>("GetPanelDisplayStyle", "function(AStyle: TInstrumentPanelStyle): TDisplayStyle"),
    Routine<&GetPanelBackgroundColor>("GetPanelBackgroundColor", "function(AStyle: TInstrumentPanelStyle): TColor"),
    Routine<&GetButtonBaseColor>("GetButtonBaseColor", "function(AStyle: TInstrumentPanelStyle): TColor"),
    Routine<&GetLabelOnPanelFontColor>("GetLabelOnPanelFontColor", "function(AStyle: TDisplayStyle): TColor"),
    Routine<&UpdateParentBackgroundPanel>("UpdateParentBackgroundPanel", "procedure(AControl: TControl)"),
    Method<TPlate, &TPlate::UpdateBackgroundImage>("UpdateBackgroundImage", "procedure"),
    Method<TPlate, &TPlate::UpdateChildControls>("UpdateChildControls", "procedure"),
    Method<TCustomInstrumentPanel, &TCustomInstrumentPanel::PaintOnPanel>(
        "PaintOnPanel", "procedure(APanel: TCustomInstrumentBackgroundPanel)"),
    Class<TCustomInstrumentBackgroundPanel>(),
    Class<TCustomInstrumentPanel>(),
    Class<TCustomInstrumentSilkScreen>(),
    Class<TInstrumentBackgroundPanel>(),
    Class<TInstrumentPanel>(),
    Class<TInstrumentSilkScreen>(),
    Property<TPlate, &TPlate::TitleLabel>("Label_Title", "TLabel"),
    Property<TPlate, &TPlate::Style, &TPlate::SetStyle>("Style", "TInstrumentPanelStyle"),
    Property<TPlate, &TPlate::BackgroundColor>("BackgroundColor", "TColor"),
    Property<TPlate, &TPlate::CoreName, &TPlate::SetCoreName>("CoreName", "String"),
    Property<TPlate, &TPlate::JtagID, &TPlate::SetJtagID>("JtagID", "Integer"),
    Property<TPlate, &TPlate::PortID, &TPlate::SetPortID>("PortID", "Integer"),
    Property<TPlate, &TPlate::Title, &TPlate::SetTitle>("Title", "String"),
    Property<TPlate, &TPlate::Primary, &TPlate::SetPrimary>("Primary", "Boolean"),
    Property<TPlate, &TPlate::ShowJTAG, &TPlate::SetShowJTAG>("ShowJTAG", "Boolean"),
    Property<TPlate, &TPlate::ShowCoreName, &TPlate::SetShowCoreName>("ShowCoreName", "Boolean"),
    Property<TPlate, &TPlate::ShowTitle, &TPlate::SetShowTitle>("ShowTitle", "Boolean"),
    Property<TPlate, &TPlate::ShowGrooves, &TPlate::SetShowGrooves>("ShowGrooves", "Boolean"),
    Property<TPlate, &TPlate::ShowMountingHoles, &TPlate::SetShowMountingHoles>("ShowMountingHoles", "Boolean"),
    Property<TInstrumentBackgroundPanel, &TInstrumentBackgroundPanel::Bitmap, &TInstrumentBackgroundPanel::SetBitmap>(
        "Bitmap", "TBitmap"),
    Property<TInstrumentBackgroundPanel, &TInstrumentBackgroundPanel::Kind, &TInstrumentBackgroundPanel::SetKind>(
        "Kind", "TXPExtPanelKind"),
};

// --- InstrumentProgress -------------------------------------------------------------------------

const TEntry cProgress[] = {
    Method<TCustomInstrumentProgressBar, &TCustomInstrumentProgressBar::SetMax>("SetMax",
                                                                                "procedure(const Value: Double)"),
    Method<TCustomInstrumentProgressBar, &TCustomInstrumentProgressBar::SetMin>("SetMin",
                                                                                "procedure(const Value: Double)"),
    Constructor<TProgressBarMetrics,
                +[](const TMetaClass* Class, TObject* AOwner) {
                  // A progress bar is required as the owner; nil or another control ends in a
                  // script error before the metrics object is made.
                  auto* Bar = OwnerArg<TCustomInstrumentProgressBar>(Class, AOwner);
                  // Always a plain TProgressBarMetrics, whatever descendant the script named, and
                  // deleted together with its bar.
                  return BelongsTo(new TProgressBarMetrics(Bar), Bar);
                }>("Create", "constructor(AOwner: TCustomInstrumentProgressBar)"),
    Class<TCustomInstrumentProgressBar>(),
    Class<TInstrumentProgressBar>(),
    Class<TProgressBarMetrics>(),
    Constant("cDefaultBarOptions", TProgressBarOptions{pboDrawInactiveArea, pboBlur}.ToInteger()),
};

// --- InstrumentScrolls --------------------------------------------------------------------------

const TEntry cScrolls[] = {
    Class<TCustomInstrumentScrollBar>(),
    Class<TInstrumentScrollBar>(),
};

// --- InstrumentSliders --------------------------------------------------------------------------

using TSlider = TCustomInstrumentSlider;

// The last two parameters stand for the graphics and pen pointers in the script declaration. They
// are left unnamed so that nothing in the body can use them. A nil canvas or nil ticks object
// makes the call do nothing.
void DrawTick(TSlider* S, TCanvas* Canvas, Integer X, Integer Y, TInstrumentTicksFloat* Ticks, double Value, void*,
              void*) {
  // The drawing surface and pen are made here over the canvas: addresses a script hands in are
  // never taken for native objects.
  if (!Canvas || !Ticks) return;
  // The surface covers the whole slider, with its origin at the canvas origin: a slider of 200 by
  // 40 gives the rectangle 0, 0, 200, 40. The offset is not part of it and goes to the tick as a
  // point. The canvas handle is read here, so the nil test above has to come first. The object is
  // local and is gone when the function returns.
  TSmoothGraphics G(Canvas->Handle(), TRect{0, 0, S->Width(), S->Height()});
  (S->*&TSliderAccess::DrawTick)(G, TPoint{X, Y}, Ticks, Value);
}

// The three limits and sizes are bound directly, and the protected drawing steps go through
// lambdas that test the canvas and join the two offsets into one point. GetToolTipReferenceRect
// returns a new record filled with the rectangle of that moment, so it does not follow later
// changes of the slider. DoGetHintText and DoGetScaleLabel call the event handlers themselves.
const TEntry cSliders[] = {
    Method<TSlider, &TSlider::SetHandleSize>("SetHandleSize", "procedure(AValue: TInstrumentSize)"),
    Method<TSlider, &TSlider::SetMinValue>("SetMinValue", "procedure(AValue: Double)"),
    Method<TSlider, &TSlider::SetMaxValue>("SetMaxValue", "procedure(AValue: Double)"),
    Method<TSlider,
           +[](TSlider* S, TCanvas* Canvas, Integer X, Integer Y) {
             // The script passes two separate offsets, the control wants one point. Without a
             // canvas the step is skipped.
             if (Canvas) (S->*&TSliderAccess::DrawSlot)(Canvas, TPoint{X, Y});
           }>("DrawSlot", "procedure(ACanvas: TCanvas; xOffset: Integer; yOffset: Integer)"),
    Method<TSlider, &DrawTick>("DrawTick",
                               "procedure(ACanvas: TCanvas; xOffset: Integer; yOffset: Integer; ATicks: "
                               "TInstrumentTicksFloat; ATickValue: Double; AGraphics: Pointer; APen: Pointer)"),
    Method<TSlider,
           +[](TSlider* S, TCanvas* Canvas, Integer X, Integer Y, double Value, std::string_view) {
             // The text in the last script argument has no effect: the slider is given the number
             // alone. The script declaration has no parameter for the side, so this call always
             // uses isdLeftOrTop, and a number for the other side cannot be asked for here.
             if (Canvas) (S->*&TSliderAccess::DrawNumber)(Canvas, TPoint{X, Y}, Value, isdLeftOrTop);
           }>("DrawNumber",
              "procedure(ACanvas: TCanvas; xOffset: Integer; yOffset: Integer; ANumberValue: Double; "
              "const ANumberStr: string)"),
    Method<TSlider,
           +[](TSlider* S, TCanvas* Canvas, Integer X, Integer Y) {
             // Follows the same pattern as DrawSlot, with the offsets joined into a point and a
             // nil canvas ignored.
             if (Canvas) (S->*&TSliderAccess::DrawHandle)(Canvas, TPoint{X, Y});
           }>("DrawHandle", "procedure(ACanvas: TCanvas; xOffset: Integer; yOffset: Integer)"),
    Method<TSlider, &TSlider::GetPositionFromMouse>("GetPositionFromMouse", "function(X: Integer; Y: Integer): Double"),
    Method<TSlider, +[](TSlider* S) { return NewRecord<WRect>(S->GetToolTipReferenceRect()); }>(
        "GetToolTipReferenceRect", "function: IDispatch"),
    Method<TSlider,
           +[](TSlider* S, double Value, AnsiString& Text) {
             // The handler is called directly and only if one is assigned; calling an empty event
             // must be avoided. Text is a reference to the script's var parameter, so what the
             // handler writes comes back, and without a handler the script's text stays as it was.
             // The handler takes the text before the value, the reverse of the script order.
             if (S->OnGetHintText) S->OnGetHintText(S, Text, Value);
           }>("DoGetHintText", "procedure(AValue: Double; var AHintText: string)"),
    Method<TSlider,
           +[](TSlider* S, double Value, TInstrumentSide Side, AnsiString& Text) {
             // As for the hint text, but the side is passed on as the last argument, so that a
             // handler can label the two sides of the scale differently. With no handler the label
             // is returned untouched.
             if (S->OnGetScaleLabel) S->OnGetScaleLabel(S, Text, Value, Side);
           }>("DoGetScaleLabel", "procedure(AValue: Double; ASide: TInstrumentSide; var ALabelString: string)"),
    Method<TSlider, +[](TSlider* S) { (S->*&TSliderAccess::Changed)(); }>("Changed", "procedure"),
    Class<TCustomInstrumentKnob>(),
    Class<TCustomInstrumentSlider>(),
    Class<TCustomInstrumentTrackBar>(),
    Class<TInstrumentKnob>(),
    Class<TInstrumentTrackBar>(),
};

// --- InstrumentTypes ----------------------------------------------------------------------------

const TEntry cTypes[] = {
    Event<TGetTextFloatEvent>("TGetTextFloatEvent"),
    Event<TGetTextFloatExEvent>("TGetTextFloatExEvent"),
};

// --- The units: each table with the values of its enumerations before its other constants -------

struct TInstrumentUnit {
  // Not copied, so it has to outlive the unit. The macro below passes a string literal, which
  // does.
  const char* Name;
  // A view of one of the static tables above; MakeUnit copies the entries out of it in two passes
  // and leaves the table as it is.
  std::span<const TEntry> Lines;
  // The array behind this list is a temporary of the calling expression. It lives long enough for
  // MakeUnit to read it, but the list must not be stored for later use.
  std::initializer_list<const TTypeInfo*> Enums;
};

/// The lines of a unit and the names of its enumeration values, kept as long as the unit.
struct TUnitStore {
  // The finished unit is made from this vector, so nothing may be added once MakeUnit has
  // returned: growing could move the entries to another place in memory.
  std::vector<TEntry> Lines;
  // A deque because entries keep the c_str() of these strings, and adding at its end leaves the
  // existing elements where they are. In a vector, growth would move the strings, and short texts
  // stored inside the string objects would move with them, leaving earlier entries with dangling
  // names.
  std::deque<std::string> Names;
};

/// The unit's lines: its own, with a constant for each value of its enumerations (their ordinals)
/// ahead of the constants the table spells.
TUnit MakeUnit(const TInstrumentUnit& U, TUnitStore& Store) {
  // The first pass takes everything except constants, in the order of the table, so methods,
  // classes, events and properties keep their places relative to each other.
  for (const TEntry& E : U.Lines)
    if (E.Kind != TKind::Constant) Store.Lines.push_back(E);
  // The type infos are handled in the order the macro call lists them. A unit without enumerations
  // passes an empty list, and this pass then adds nothing.
  for (const TTypeInfo* Info : U.Enums) {
    // EnumData gives the enumeration's part of the type information, from which only the list of
    // value names is used.
    const TEnumTypeInfo* Enum = EnumData(Info);
    // The position in Names is taken as the value: the first name becomes 0, the second 1, the
    // third 2. This is right for enumerations that count up from 0 without gaps, so one with
    // values of its own choosing could not be published this way. The name is first copied into
    // the store, and the entry points at that copy.
    for (size_t I = 0; I < Enum->Names.size(); ++I)
      Store.Lines.push_back(Constant(Store.Names.emplace_back(Enum->Names[I]).c_str(), Int64(I)));
  }
  // The last pass adds the constants the table spells out. In the digit panels unit, for example,
  // the values of TDigitsPanelOption come first and cDefaultDigitsPanelOptions, a set of two of
  // them, after.
  for (const TEntry& E : U.Lines)
    if (E.Kind == TKind::Constant) Store.Lines.push_back(E);
  // The unit is formed only now that the vector has its final size, so that the lines it is given
  // no longer move.
  return TUnit{U.Name, Store.Lines};
}

}  // namespace

// Defines the function that returns one unit; the unit's name is the function's name turned into
// text. Both objects are local statics, built at the first call and kept after it. Store is
// declared ahead of Unit so that it exists before MakeUnit fills it and is destroyed after the
// unit that refers to its lines and names. The arguments after the table are the type infos of the
// enumerations and may be left out.
#define QW_INSTRUMENT_UNIT(Name, Lines, ...)                                                   \
  const bind::TUnit& Name() {                                                                  \
    static TUnitStore Store;                                                                   \
    static const bind::TUnit Unit =                                                            \
        MakeUnit({#Name, Lines, std::initializer_list<const TTypeInfo*>{__VA_ARGS__}}, Store); \
    return Unit;                                                                               \
  }

// These functions stand outside the unnamed namespace so that other source files can call them. An
// enumeration is published by the one unit that lists it here: the display and panel styles, sizes
// and sides used by several tables are all in InstrumentTypes_imp, while TGaugeOption, say, comes
// with the gauges. A new enumeration belongs in a single line, or its names would be defined
// twice.
QW_INSTRUMENT_UNIT(InstrumentBaseControls_imp, cBaseControls)
QW_INSTRUMENT_UNIT(InstrumentButtons_imp, cButtons, TypeInfo<TInstrumentLEDStyle>())
QW_INSTRUMENT_UNIT(InstrumentChecks_imp, cChecks, TypeInfo<TLEDClickAction>())
QW_INSTRUMENT_UNIT(InstrumentClasses_imp, cClasses)
QW_INSTRUMENT_UNIT(InstrumentComms_imp, cComms, TypeInfo<TCaretStyle>(), TypeInfo<TTerminalOption>())
QW_INSTRUMENT_UNIT(InstrumentDigitPanels_imp, cDigitPanels, TypeInfo<TDigitsPanelOption>())
QW_INSTRUMENT_UNIT(InstrumentExtControls_imp, cExtControls)
QW_INSTRUMENT_UNIT(InstrumentGauges_imp, cGauges, TypeInfo<TGaugeOption>(), TypeInfo<TGaugeDrawMode>(),
                   TypeInfo<TGaugeNeedleKind>(), TypeInfo<TGaugeNeedleOption>())
QW_INSTRUMENT_UNIT(InstrumentGraphs_imp, cGraphs)
QW_INSTRUMENT_UNIT(InstrumentLabels_imp, cLabels)
QW_INSTRUMENT_UNIT(InstrumentLists_imp, cLists)
QW_INSTRUMENT_UNIT(InstrumentPanels_imp, cPanels)
QW_INSTRUMENT_UNIT(InstrumentProgress_imp, cProgress, TypeInfo<TProgressBarOption>())
QW_INSTRUMENT_UNIT(InstrumentScrolls_imp, cScrolls)
QW_INSTRUMENT_UNIT(InstrumentSliders_imp, cSliders, TypeInfo<TInstrumentKnobColor>(), TypeInfo<TInstrumentKnobStyle>())
QW_INSTRUMENT_UNIT(InstrumentTypes_imp, cTypes, TypeInfo<TDisplayStyle>(), TypeInfo<TInstrumentPanelStyle>(),
                   TypeInfo<TInstrumentSize>(), TypeInfo<TInstrumentSide>(), TypeInfo<TInstrumentCheckStyle>(),
                   TypeInfo<TDrawInstrumentButtonFlag>(), TypeInfo<TDrawInstrumentButtonCaptionStyle>(),
                   TypeInfo<TInstrumentBackgroundOption>(), TypeInfo<TLEDColorScheme>())

#undef QW_INSTRUMENT_UNIT

namespace {
// True once the units have been registered. Initialize_Instruments_imp and
// Finalize_Instruments_imp share this flag, and nothing else can reach it.
bool Registered = false;
}

// Makes the instrument units known to the script engine. Calling a unit's function also builds its
// table if this is the first use, so the work of MakeUnit is done here, one unit after another. A
// new unit has to be added to the list in the loop as well as defined by the macro.
void Initialize_Instruments_imp() {
  // A repeated call returns here and registers nothing a second time.
  if (Registered) return;
  // The shared names first, then the units in the library's order.
  for (const bind::TUnit& (*Unit)() :
       {InstrumentTypes_imp, InstrumentClasses_imp, InstrumentPanels_imp, InstrumentBaseControls_imp,
        InstrumentButtons_imp, InstrumentChecks_imp, InstrumentComms_imp, InstrumentDigitPanels_imp,
        InstrumentExtControls_imp, InstrumentGauges_imp, InstrumentGraphs_imp, InstrumentLabels_imp,
        InstrumentLists_imp, InstrumentProgress_imp, InstrumentScrolls_imp, InstrumentSliders_imp})
    RegisterUnit(Unit());
  // Set only after all sixteen units are in. If registering one of them throws, the flag stays
  // false, and the next call goes through the list again from the start.
  Registered = true;
}

// Clears the flag and nothing more. The units are local statics and stay built, so a later
// Initialize_Instruments_imp passes the same objects to RegisterUnit again without building the
// tables anew.
void Finalize_Instruments_imp() { Registered = false; }

}  // namespace qw
