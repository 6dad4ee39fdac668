// Designed instrument panels, their options, and the custom signals pushed into their controls.
#include "instruments/CustomInstrument.h"

#include "base/ClassRegistry.h"
#include "base/Exceptions.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "instruments/InstrumentPanels.h"
#include "instruments/DigitalIO.h"
#include "controls/Utils.h"

namespace qw {

// Carries a custom signal's new value into the controls of a user-designed panel, and keeps that
// panel's style, options and painting. A signal's SetValue stores the value, then
// ApplySignalValueToControls walks the panel's components and writes their published SignalValue
// properties, found by name at run time; an output signal then raises OnChange. The signal manager
// forwards lookups to the host's provider and counts nested update brackets. A signal holds a
// plain pointer to its manager, and the manager one to its panel, so the panel must outlive the
// manager and the manager its signals.
QW_PUBLISHED(TDashboardPanelOptions, "RT_CustomInstrument",
             Property("Resizeable", &TDashboardPanelOptions::Resizeable, &TDashboardPanelOptions::SetResizeable)
                 .NoDefault(),
             Property("Contraints", &TDashboardPanelOptions::Contraints, &TDashboardPanelOptions::SetContraints))
QW_PUBLISHED(TCustomDesignedAreaPanel, "RT_CustomInstrument",
             Message(WM_ERASEBKGND, &TCustomDesignedAreaPanel::WMEraseBkgnd),
             Message(WM_MOUSEACTIVATE, &TCustomDesignedAreaPanel::WMMouseActivate), Property("Cursor"), Property("Font"),
             Property("Height"), Property("Hint"), Property("Name"), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("Width"),
             Event("OnClick"), Event("OnCreate"), Event("OnDblClick"), Event("OnDestroy"), Event("OnHide"),
             Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"),
             Event("OnMouseActivate", &TCustomDesignedAreaPanel::OnMouseActivate), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnMouseWheel"),
             Event("OnMouseWheelDown"), Event("OnMouseWheelUp"),
             Event("OnReadWrite", &TCustomDesignedAreaPanel::OnReadWrite), Event("OnResize"), Event("OnShow"))
QW_CLASS_IMPL(TDesignedAreaPanel, "RT_CustomInstrument")
QW_CLASS_IMPL(TCustomInstrumentSignal, "RT_CustomInstrument")
QW_CLASS_IMPL(TCustomInstrumentSignalManager, "RT_CustomInstrument")

// ---- Panel options

TDashboardPanelOptions::TDashboardPanelOptions() : FContraints(std::make_unique<TSizeConstraints>(nullptr)) {}

// Defined here because the header only declares TSizeConstraints, and unique_ptr needs the full
// type to delete it.
TDashboardPanelOptions::~TDashboardPanelOptions() = default;

// Copies the limits into the object owned here; Value stays the caller's, and pointers got from
// Contraints() remain valid.
void TDashboardPanelOptions::SetContraints(TSizeConstraints* Value) { FContraints->Assign(Value); }

void TDashboardPanelOptions::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDashboardPanelOptions*>(Source);
  // A source of another class is left to the inherited Assign.
  if (!S) return TPersistent::Assign(Source);
  FResizeable = S->FResizeable;
  FContraints->Assign(S->FContraints.get());
}

// ---- The designed panel

TCustomDesignedAreaPanel::TCustomDesignedAreaPanel(TComponent* AOwner, Integer Dummy)
    : TCustomForm(AOwner, Dummy), FOptions(std::make_unique<TDashboardPanelOptions>()) {
  ApplyPanelStyle();
}

TCustomDesignedAreaPanel::~TCustomDesignedAreaPanel() = default;

// TDesignedAreaPanel inherits this body, so the question raises there too until a descendant
// overrides it.
bool TCustomDesignedAreaPanel::GetIsStandardRackPanel() {
  throw EAbstractError("Abstract method %s.GetIsStandardRackPanel called", {AnsiString(ClassName())});
}

void TCustomDesignedAreaPanel::SetPanelStyle(TInstrumentPanelStyle Value) {
  if (Value == FPanelStyle) return;
  // Stored before ApplyPanelStyle, which reads the field rather than taking the style as an
  // argument.
  FPanelStyle = Value;
  ApplyPanelStyle();
  Invalidate();
}

void TCustomDesignedAreaPanel::ApplyPanelStyle() {
  if (TCustomInstrumentBackgroundPanel* Panel = GetParentInstrumentBackgroundPanel(this, true))
    Panel->SetStyle(FPanelStyle);
}

void TCustomDesignedAreaPanel::SetParent(TWinControl* AParent) {
  // The inherited call comes first, since the background panel is looked up from the form's new
  // place. The style is then sent again because a style set earlier could not reach this panel.
  TCustomForm::SetParent(AParent);
  ApplyPanelStyle();
}

void TCustomDesignedAreaPanel::Paint() {
  // The parent's background goes down first and the form's own painting on top; the other order
  // would cover the form's drawing.
  XPPaintParentBackground(this, Canvas()->Handle());
  TCustomForm::Paint();
}

// A result of 1 tells the window system that the background is already erased, so it does not fill
// it; Paint draws the background instead.
void TCustomDesignedAreaPanel::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomDesignedAreaPanel::WMMouseActivate(TMessage& Message) {
  if (!AnswerMouseActivate(this, OnMouseActivate, Message)) DefaultHandler(&Message);
}

// ---- Custom signals

TCustomInstrumentSignal::TCustomInstrumentSignal(TCustomInstrumentSignalManager* AManager, TNotifyEvent AOnChange,
                                                 std::string_view AName, Integer AWidth, TSignalValueType AInitValue,
                                                 Boolean AIsInput)
    : TBaseDIOSignal(AName, AWidth, AInitValue, AIsInput), OnChange(std::move(AOnChange)), FManager(AManager) {}

HRESULT TCustomInstrumentSignal::SetValue(TSignalValueType AValue) {
  // An equal value ends here, with no push and no OnChange. This also stops a control or handler
  // that writes the same value back from starting another round.
  if (AValue == InternalValue()) return S_OK;
  const HRESULT R = TBaseDIOSignal::SetValue(AValue);
  // A signal without a manager just keeps the value. With one, the push has to follow the store,
  // because it reads InternalValue; if the push fails, the failure is returned but the stored
  // value stays.
  if (FAILED(R) || !FManager) return R;
  return SafeCall([&] { ApplySignalValueToControls(FManager, this); });
}

TBaseDIOSignal* TCustomInstrumentSignal::CreateSignal(std::string_view AName, Integer AWidth,
                                                      TSignalValueType AInitValue, Boolean AIsInput) const {
  // Uses the constructor without a manager, so the new signal has no change event and its value
  // reaches no controls; Clone keeps both.
  return new TCustomInstrumentSignal(AName, AWidth, AInitValue, AIsInput);
}

// The copy starts from the current value but holds its own from then on, while its changes go to
// the same panel's controls.
TBaseDIOSignal* TCustomInstrumentSignal::Clone() const {
  return new TCustomInstrumentSignal(FManager, OnChange, Name(), Width(), InternalValue(), IsInput());
}

void TCustomInstrumentSignal::ForceGetSetValue() { OnChange(this); }

// ---- The manager

TCustomInstrumentSignalManager::TCustomInstrumentSignalManager(TWinControl* ADesignedAreaPanel,
                                                               IInterface* AGetSignalsIntf)
    : FPanel(ADesignedAreaPanel), FPending(std::make_unique<TList>()) {
  // A provider that does not answer the interface leaves FSignals nil, the same as passing none.
  if (AGetSignalsIntf) Supports(AGetSignalsIntf, FSignals);
}

TCustomInstrumentSignalManager::~TCustomInstrumentSignalManager() = default;

// Without a provider the manager offers no signals and brackets nothing.
Integer TCustomInstrumentSignalManager::GetInputSignalCount() { return FSignals ? FSignals->GetInputSignalCount() : 0; }
TCustomInstrumentSignal* TCustomInstrumentSignalManager::GetInputSignal(Integer Index) {
  return FSignals ? FSignals->GetInputSignal(Index) : nullptr;
}
Integer TCustomInstrumentSignalManager::GetOutputSignalCount() {
  return FSignals ? FSignals->GetOutputSignalCount() : 0;
}
TCustomInstrumentSignal* TCustomInstrumentSignalManager::GetOutputSignal(Integer Index) {
  return FSignals ? FSignals->GetOutputSignal(Index) : nullptr;
}
TCustomInstrumentSignal* TCustomInstrumentSignalManager::GetSignalByName(const AnsiString& ASignalName) {
  return FSignals ? FSignals->GetSignalByName(ASignalName) : nullptr;
}

void TCustomInstrumentSignalManager::BeginUpdate() {
  // Only the step from 0 to 1 reaches the provider. Begin, Begin, End, End counts 1, 2, 1, 0, so
  // the provider hears the first Begin and the last End.
  if (FUpdateCount == 0 && FSignals) FSignals->BeginUpdate();
  ++FUpdateCount;
}

void TCustomInstrumentSignalManager::EndUpdate() {
  // An End without a Begin is ignored, which keeps the count from going below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  if (FSignals) FSignals->EndUpdate(FPending.get());
  // Cleared after the provider has seen the list, and also without a provider, so the next batch
  // starts empty.
  FPending->Clear();
}

// ---- Pushing values into the panel

namespace {

/// Sets Target's "SignalValue" from Value when Target's "SignalName" names the signal BaseName
/// (letter case ignored), taking the bits the name's range selects.
void ApplyToTarget(TObject* Target, const AnsiString& BaseName, Cardinal Value) {
  // The property is looked up by name, so a target needs no common base class, only published
  // properties; one without a string SignalName is passed over.
  const TPropInfo* NameProp = GetPropInfo(Target, "SignalName");
  if (!NameProp || (NameProp->PropType->Kind != tkLString && NameProp->PropType->Kind != tkString &&
                    NameProp->PropType->Kind != tkWString))
    return;
  AnsiString Name;
  Integer High = 0, Low = 0;
  ParseSignalRange(GetStrProp(Target, NameProp), Name, High, Low);
  if (!SameText(Name, BaseName)) return;
  const TPropInfo* ValueProp = GetPropInfo(Target, "SignalValue");
  // SetOrdProp writes ordinal properties only, so a SignalValue of another kind, such as a
  // floating-point one, is left alone.
  if (!ValueProp || !(TypeKind(ValueProp->PropType->Kind) & tkOrdinals)) return;
  SetOrdProp(Target, ValueProp, ExtractBits(Value, High, Low));
}

}  // namespace

void ApplySignalValueToControls(TCustomInstrumentSignalManager* AManager, TCustomInstrumentSignal* ASignal) {
  if (!AManager || !ASignal || !AManager->DesignedAreaPanel()) return;
  AnsiString BaseName;
  Integer High = 0, Low = 0;
  // Only the base name is used from here on; the signal's own High and Low are dropped, and the
  // range in the control's SignalName picks the bits.
  ParseSignalRange(ASignal->Name(), BaseName, High, Low);
  // Read once, so that all targets get the same value even if setting one of them changes the
  // signal.
  const Cardinal Value = ASignal->InternalValue();
  TWinControl* Panel = AManager->DesignedAreaPanel();
  // These are the components the panel owns, not its child windows: a control nested in a group
  // box is reached if the panel owns it.
  for (Integer I = 0; I < Panel->ComponentCount(); ++I) {
    TComponent* C = Panel->Components(I);
    ApplyToTarget(C, BaseName, Value);
    if (auto* Multi = InstrumentIntf<IDIOMultiSignalControl>(C)) {
      TList* Items = nullptr;
      // Skips just this control; the components after it still get the value.
      if (FAILED(Multi->GetSignalItems(&Items)) || !Items) continue;
      // The list is freed here, but not the items in it, which TList holds as plain pointers.
      std::unique_ptr<TList> Owned(Items);
      for (Integer J = 0; J < Items->Count(); ++J) ApplyToTarget(static_cast<TObject*>(Items->Get(J)), BaseName, Value);
    }
  }
  // Comes last, so that the controls already show the new value when the change handler runs;
  // input signals raise no event here.
  if (!ASignal->IsInput()) ASignal->ForceGetSetValue();
}

TCustomInstrumentSignalManager* SignalManager() { return nullptr; }

// Has to run before a form stream that names these classes is read. The signal and manager classes
// are not registered.
void RegisterCustomInstrumentClasses() {
  RegisterClasses({TDashboardPanelOptions::StaticClass(), TCustomDesignedAreaPanel::StaticClass(),
                   TDesignedAreaPanel::StaticClass()});
}

}  // namespace qw
