/*
 * Connects the instrument controls with form streaming and with the form designer.
 * Initialize_Instruments registers the classes by which forms name their controls, while
 * RegisterInstrumentControls sets up the palette page, the property and component editors and the
 * names kept out of the inspector. Both read InstrumentPageClasses, so a control added there
 * becomes streamable and appears on the palette together. The editors work on the component they
 * are given and return quietly when it lacks what they need.
 */
#include "instruments/InstrumentReg.h"

#include <span>

#include "base/ClassRegistry.h"
#include "base/Lists.h"
#include "base/TypInfo.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "instruments/DigitalIOControls.h"
#include "instruments/InstrumentButtons.h"
#include "instruments/InstrumentChecks.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/InstrumentGauges.h"
#include "instruments/InstrumentGraphs.h"
#include "instruments/InstrumentPanels.h"
#include "instruments/InstrumentProgress.h"
#include "instruments/InstrumentSliders.h"
#include "instruments/CustomInstrument.h"
#include "instruments/SignalLinkEditorForms.h"
#include "instruments/Startup.h"
#include "controls/Registration.h"
#include "ui/ActnList.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TSignalLinkProperty, "InstrumentReg")
QW_CLASS_IMPL(TSignalLinkManagerEditor, "InstrumentReg")
QW_CLASS_IMPL(TGraphSignalsEdit, "InstrumentReg")
QW_CLASS_IMPL(TSignalInstrumentManagerWrapper, "InstrumentReg")

// --- The signal-link property --------------------------------------------------------------------

void TSignalLinkProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  // Cleared first, so a call that returns early cannot leave the answers of the previous one.
  // AcceptsInput and AcceptsOutput report these flags and say something only after GetValues has
  // run.
  FInput = FOutput = false;
  if (Components().empty() || !Designer()) return;
  ComPtr<IDIOSignalControl> Control;
  if (!Supports(static_cast<TObject*>(Component()), Control)) return;
  LongBool In = false, Out = false;
  Control->GetSupportsInput(&In);
  Control->GetSupportsOutput(&Out);
  FInput = In, FOutput = Out;
  Designer()->GetComponentNames(TIOSignalLink::StaticClass(), [&](const AnsiString& Name) {
    auto* Link = dynamic_cast<TIOSignalLink*>(Designer()->GetComponent(Name));
    // A component that is no TIOSignalLink gives a null Link and is passed over. For a control
    // with input only, FInput is true and FOutput false, so an input link is offered and an output
    // link is not; a control with both gets links of either kind.
    if (Link && ((FInput && Link->IsInput()) || (FOutput && !Link->IsInput()))) Proc(Name);
  });
}

// --- The signal-link manager's editor ------------------------------------------------------------

AnsiString TSignalLinkManagerEditor::GetVerb(Integer Index) { return Index == 0 ? "Edit signal links..." : ""; }

void TSignalLinkManagerEditor::ExecuteVerb(Integer Index) {
  if (Index == 0) Edit();
}

void TSignalLinkManagerEditor::Edit() {
  auto* Manager = dynamic_cast<TSignalLinkManager*>(Component());
  TDCFormDesigner* D = Designer();
  if (!Manager || !D) return;
  // The window outlives this editor (the designer makes one per use); it goes with its manager.
  TSignalLinksDesigner Links;
  // Captures D and not this, as the editor is gone before the window. D is compared with the
  // active designer before it is used, so a selection made while another designer is active is
  // ignored.
  Links.SelectComponent = [D](TPersistent* C) {
    if (auto* Comp = dynamic_cast<TComponent*>(C); Comp && TDCFormDesigner::ActiveDesigner() == D) D->SelectComponent(Comp);
  };
  Links.Modified = [D] { D->Modified(); };
  ShowSignalLinksEditor(std::move(Links), Manager);
}

// --- The multi-graph's signals -------------------------------------------------------------------

TShowCollectionEditor& ShowCollectionEditorHook() {
  // A static inside the function is built on the first call, so the hook can be installed from any
  // start-up code, whatever order that runs in. It starts empty, which ExecuteVerb takes as no
  // editor.
  static TShowCollectionEditor Hook;
  return Hook;
}

AnsiString TGraphSignalsEdit::GetVerb(Integer Index) { return Index == 0 ? "Edit Signals..." : ""; }

void TGraphSignalsEdit::ExecuteVerb(Integer Index) {
  if (Index != 0 || !Component()) return;
  // Found by its published name, not through the graph's class. A component without Signals, or
  // one whose Signals is no TCollection, leaves the pointer null and the verb does nothing.
  const TPropInfo* P = GetPropInfo(Component(), "Signals");
  auto* Signals = P ? dynamic_cast<TCollection*>(GetObjectProp(Component(), P)) : nullptr;
  if (!Signals) return;
  if (auto& Hook = ShowCollectionEditorHook()) return Hook(Designer(), Component(), Signals, "Signals");
  // Without a collection editor the inspector shows the signals themselves.
  TList Items;
  for (Integer I = 0; I < Signals->Count(); ++I) Items.Add(Signals->Items(I));
  // Items lives on the stack and goes out by address, so receivers may read it only until this
  // method returns and must copy what they want to keep.
  DesignerBroadcast(Component(), dmSelectionListChanged, WPARAM(&Items), 0);
}

// --- Registration --------------------------------------------------------------------------------

namespace {

/// Hides the property Name, of whatever type, on Class and its descendants (which may be the
/// ones that publish it).
void Hide(TClass Class, std::string_view Name) { RegisterPropertyEditor(nullptr, Class, Name, TClass(nullptr)); }

}  // namespace

void HideInstrumentControlProperties() {
  for (const char* Name : {"Increment", "ScaleVisible", "Color", "ParentColor"})
    Hide(TCustomInstrumentSlider::StaticClass(), Name);
  Hide(TCustomInstrumentGauge::StaticClass(), "BigTicks");
  // The four colours repeat stops of ActiveColors and InactiveColors, which are not hidden here.
  // The names remain published, so forms can still hold them.
  for (const char* Name : {"BarColor", "BarMiddleColor", "BarEndColor", "BarInactiveColor", "ColorScheme"})
    Hide(TCustomInstrumentProgressBar::StaticClass(), Name);
  for (TClass C : {TCustomInstrumentButton::StaticClass(), TCustomInstrumentCheckBox::StaticClass(),
                   TCustomInstrumentGauge::StaticClass(), TCustomInstrumentKnob::StaticClass()}) {
    Hide(C, "Margins");
    Hide(C, "AlignWithMargins");
  }
}

namespace {

// The controls of the palette's instrument page, which forms name in their streams.
std::span<const TClass> InstrumentPageClasses() {
  // Static, because the returned span only points at the array. The dio prefix matters: qw has a
  // plain TInstrumentProgressBar of its own, and without the prefix that one would be registered.
  static const TClass Page[] = {
      TSignalLinkManager::StaticClass(),           dio::TInstrumentBackgroundPanel::StaticClass(),
      dio::TInstrumentBackground::StaticClass(),   dio::TInstrumentButton::StaticClass(),
      dio::TInstrumentCaption::StaticClass(),      dio::TInstrumentCheckBox::StaticClass(),
      dio::TInstrumentEdit::StaticClass(),         dio::TInstrumentGauge::StaticClass(),
      dio::TInstrumentGlyphButton::StaticClass(),  dio::TInstrumentGraph::StaticClass(),
      dio::TInstrumentKnob::StaticClass(),         dio::TInstrumentLabel::StaticClass(),
      dio::TInstrumentLEDDigits::StaticClass(),    dio::TInstrumentLEDsPanel::StaticClass(),
      dio::TInstrumentMultiGraph::StaticClass(),   dio::TInstrumentNumericPanel::StaticClass(),
      dio::TInstrumentPanel::StaticClass(),        dio::TInstrumentProgressBar::StaticClass(),
      dio::TInstrumentRadioButton::StaticClass(),  dio::TInstrumentRadioGroup::StaticClass(),
      dio::TInstrumentScrollBar::StaticClass(),    dio::TInstrumentShape::StaticClass(),
      qw::TInstrumentSilkScreen::StaticClass(),    dio::TInstrumentTerminal::StaticClass(),
      dio::TInstrumentTrackBar::StaticClass(),
  };
  return Page;
}

}  // namespace

void RegisterInstrumentControls() {
  // The generic editors the instrument controls need.
  const TClass NoIcon[] = {TMenuItem::StaticClass(), TCustomAction::StaticClass()};
  RegisterNoIcon(NoIcon);
  RegisterPropertyEditor(TypeInfoTColor(), TPersistent::StaticClass(), "", TXPColorProperty::StaticClass());
  RegisterPropertyEditor(TypeInfo<char16_t>(), TPersistent::StaticClass(), "", TWideCharProperty::StaticClass());
  // Editors the object inspector supplies, named so that they are found once it is loaded.
  RegisterPropertyEditor(TGraphic::StaticClass(), TPersistent::StaticClass(), "", "TGraphicEdit");
  RegisterPropertyEditor(TCollection::StaticClass(), TPersistent::StaticClass(), "", "TXPCollectionProperty");
  RegisterPropertyEditor(TXPGradient::StaticClass(), TPersistent::StaticClass(), "", "TXPGradientProperty");
  RegisterComponentEditor(TCustomInstrumentMultiGraph::StaticClass(), TGraphSignalsEdit::StaticClass());
  HideInstrumentControlProperties();
  // Hidden from TPersistent down, so these two names leave the inspector for every persistent
  // class that publishes them, not just for instruments.
  for (const char* Name : {"SignalValue", "OnUserChange"}) Hide(TPersistent::StaticClass(), Name);

  RegisterPropertyEditor(TIOSignalLink::StaticClass(), TPersistent::StaticClass(), "", TSignalLinkProperty::StaticClass());
  RegisterComponentEditor(TSignalLinkManager::StaticClass(), TSignalLinkManagerEditor::StaticClass());

  RegisterComponentClasses("Instrument Controls", InstrumentPageClasses());
  const TClass Wrapper[] = {TSignalInstrumentManagerWrapper::StaticClass()};
  RegisterNoIcon(Wrapper);
}

void Initialize_Instruments() {
  dio::RegisterSignalControls();
  // Has to run before a form that names these classes is read, since the reader finds a class by
  // its registered name.
  for (TClass C : InstrumentPageClasses()) RegisterClass(C);
  RegisterCustomInstrumentClasses();
}

}  // namespace qw
