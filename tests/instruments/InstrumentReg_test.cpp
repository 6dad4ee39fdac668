// The instrument controls in the form designer: the palette page, the signal-link property's
// choice of links by what the control does, the hidden properties and the links editor verb.
#include <gtest/gtest.h>

#include <memory>

#include "base/TypInfo.h"
#include "components/designer/DesignEditors.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/FormDesigner.h"
#include "instruments/DigitalIOControls.h"
#include "instruments/InstrumentReg.h"
#include "instruments/SignalLinkEditorForms.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

// Each test gets a fresh registry and a shown form under a form designer, with one manager holding
// two input links and one output link. The links are created in the order InLink, OutLink,
// InLink2, and the expected lists below rely on that order.
class InstrumentReg : public InstrumentTest {
protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    // Clearing first keeps earlier registrations out of the palette, whose size and positions are
    // checked exactly.
    ClearDesignRegistry();
    RegisterInstrumentControls();
    Form->SetName("Form1");
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form.get(), Form.get());
    Manager = Add<TSignalLinkManager>("SignalLinkManager1");
    for (const char* Name : {"InLink", "OutLink", "InLink2"}) {
      TIOSignalLink* L = Name[0] == 'I' ? static_cast<TIOSignalLink*>(new TInputIOSignalLink(Form.get()))
                                        : new TOutputIOSignalLink(Form.get());
      L->SetName(Name);
      L->SetManager(Manager);
    }
    Pump();
  }
  void TearDown() override {
    // The order matters: the window is found through Manager, which the form owns, so it has to be
    // closed before the base class frees the form. The designer also has to go before the form it
    // works on.
    CloseSignalLinksEditor(Manager);
    Designer.reset();
    ClearDesignRegistry();
    InstrumentTest::TearDown();
  }
  template <class T>
  T* Add(const char* Name) {
    auto* C = new T(Form.get());
    C->SetName(Name);
    // T may be a component without a window presence, such as the manager, so the cast is checked
    // at run time and only real controls get a parent.
    if (auto* Control = dynamic_cast<TControl*>(static_cast<TComponent*>(C))) Control->SetParent(Form.get());
    return C;
  }
  // Collects the names that the control's SignalLink property editor offers, in the order it
  // offers them.
  std::vector<AnsiString> Links(TComponent* C) {
    std::vector<AnsiString> Names;
    auto E = CreatePropertyEditor(Designer.get(), {C}, GetPropInfo(C, "SignalLink"));
    // An ASSERT cannot be used in a function that returns a value, so a missing editor is reported
    // here and the next line tests E again before using it.
    EXPECT_TRUE(E && E->ClassType() == TSignalLinkProperty::StaticClass());
    if (E) E->GetValues([&](const AnsiString& N) { Names.push_back(N); });
    return Names;
  }

  std::unique_ptr<TDCFormDesigner> Designer;
  TSignalLinkManager* Manager = nullptr;
};

using Names = std::vector<AnsiString>;

TEST_F(InstrumentReg, SignalLinkListFollowsTheControlsDirection) {
  auto* ReadOnlyCheck = Add<dio::TInstrumentCheckBox>("Check1");
  // A read-only check box can only show a signal, so it is offered input links like the gauge.
  // Check2 stays writable and is offered the output link.
  ReadOnlyCheck->SetReadOnly(true);
  const struct {
    TComponent* Control;
    Names Expected;
  } Cases[] = {
      {Add<dio::TInstrumentGauge>("Gauge1"), {"InLink", "InLink2"}},
      {Add<dio::TInstrumentKnob>("Knob1"), {"OutLink"}},
      {Add<dio::TInstrumentLEDsPanel>("Leds1"), {"InLink", "OutLink", "InLink2"}},
      {ReadOnlyCheck, {"InLink", "InLink2"}},
      {Add<dio::TInstrumentCheckBox>("Check2"), {"OutLink"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Control->Name());
    EXPECT_EQ(Links(C.Control), C.Expected);
  }
}

TEST_F(InstrumentReg, HiddenPropertiesNeverReachTheInspector) {
  // SignalValue and OnUserChange on every control; the rest by the control's family.
  const struct {
    TComponent* Control;
    std::vector<const char*> Hidden;
  } Cases[] = {
      {Add<dio::TInstrumentGauge>("Gauge1"), {"SignalValue", "OnUserChange", "BigTicks"}},
      {Add<dio::TInstrumentTrackBar>("Track1"), {"SignalValue", "OnUserChange", "Increment", "ScaleVisible"}},
      {Add<dio::TInstrumentProgressBar>("Bar1"), {"SignalValue", "BarColor", "ColorScheme"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Control->Name());
    std::vector<std::string> Shown;
    // Properties and events are fetched by separate calls. Both go into one list so that a hidden
    // event such as OnUserChange is looked for as well.
    for (bool Events : {false, true})
      for (auto& E : GetComponentProperties(Designer.get(), {C.Control}, Events)) Shown.push_back(E->GetName());
    // SignalLink and Name must appear exactly once. Without these two checks an empty list would
    // pass the tests for hidden names below.
    EXPECT_EQ(std::count(Shown.begin(), Shown.end(), "SignalLink"), 1);
    EXPECT_EQ(std::count(Shown.begin(), Shown.end(), "Name"), 1);
    for (const char* Hidden : C.Hidden) EXPECT_EQ(std::count(Shown.begin(), Shown.end(), Hidden), 0) << Hidden;
  }
}

TEST_F(InstrumentReg, PaletteHoldsTheSignalBoundClassesInOrder) {
  std::vector<TClass> Page;
  for (const TDesignClassEntry& E : DesignClasses())
    if (E.Page == "Instrument Controls") Page.push_back(E.Class);
  // This stops the test on a wrong size, because the fixed indexes below would otherwise read past
  // the end of the page.
  ASSERT_EQ(Page.size(), 25u);
  EXPECT_EQ(Page.front(), TSignalLinkManager::StaticClass());
  EXPECT_EQ(Page[7], dio::TInstrumentGauge::StaticClass());
  EXPECT_EQ(Page[21], dio::TInstrumentShape::StaticClass());
  EXPECT_EQ(Page[22], TInstrumentSilkScreen::StaticClass());
  EXPECT_EQ(Page.back(), dio::TInstrumentTrackBar::StaticClass());
  // The form designer creates the signal-bound class, not the plain one of the same name.
  EXPECT_EQ(FindDesignClass("TInstrumentGauge"), dio::TInstrumentGauge::StaticClass());
  EXPECT_TRUE(FindDesignClass("TSignalInstrumentManagerWrapper"));
}

TEST_F(InstrumentReg, EditSignalLinksOpensOneWindowPerManager) {
  auto E = GetComponentEditor(Manager, Designer.get());
  ASSERT_EQ(E->GetVerbCount(), 1);
  EXPECT_EQ(E->GetVerb(0), "Edit signal links...");
  E->ExecuteVerb(0);
  TSignalLinksEditorForm* First = FindSignalLinksEditor(Manager);
  ASSERT_TRUE(First);
  // The designer frees its editor after each use; the window stays, and a second use finds it.
  E.reset();
  Pump();
  ASSERT_EQ(FindSignalLinksEditor(Manager), First);
  GetComponentEditor(Manager, Designer.get())->ExecuteVerb(0);
  // The pointer is the same as before, so the second use brought back the open window instead of
  // making another for this manager.
  EXPECT_EQ(FindSignalLinksEditor(Manager), First);
}

}  // namespace
}  // namespace qw::test
