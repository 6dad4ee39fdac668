// Designed instrument panels: a custom signal's value reaches the controls that name it (whole or
// as a bit range), output signals tell the host, batches reach the host once, the panel's style
// goes to the background panel it is put into, and its options stream and copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/FormStreams.h"
#include "base/ClassRegistry.h"
#include "base/Exceptions.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/TypInfo.h"
#include "instruments/InstrumentPanels.h"
#include "instruments/CustomInstrument.h"
#include "InstrumentTestKit.h"

namespace qw {

/// A control of a designed panel that takes a custom signal by name.
class TSignalNamedLamp : public TComponent {
  // Supplies the StaticClass that is registered further down, so that a stream can create a lamp
  // from its class name.
  QW_CLASS(TSignalNamedLamp, TComponent)
public:
  using TComponent::TComponent;
  AnsiString SignalName() const { return FSignalName; }
  void SetSignalName(const AnsiString& Value) { FSignalName = Value; }
  Cardinal SignalValue() const { return FSignalValue; }
  // Counts each call, even one with the value already held, so a test can tell a lamp left alone
  // from one written again.
  void SetSignalValue(Cardinal Value) {
    FSignalValue = Value;
    ++Sets;
  }
  Integer Sets = 0;

private:
  AnsiString FSignalName;
  Cardinal FSignalValue = 0;
};

// The signal manager does not know this test's type, so it can reach a lamp only through its
// published properties. The form streams use the same two names to write and read it.
QW_PUBLISHED(TSignalNamedLamp, "CustomInstrument_test",
             Property("SignalName", &TSignalNamedLamp::SignalName, &TSignalNamedLamp::SetSignalName),
             Property("SignalValue", &TSignalNamedLamp::SignalValue, &TSignalNamedLamp::SetSignalValue))

namespace test {
namespace {

/// The host's side: its signals and what it heard of batches.
class TFakeSignals : public TInterfacedObject, public ICustomInstrumentSignals {
  QW_INTERFACES(TInterfacedObject, ICustomInstrumentSignals)
public:
  Integer GetInputSignalCount() override { return Integer(Inputs.size()); }
  // The index is not checked: it must lie between 0 and the count less one.
  TCustomInstrumentSignal* GetInputSignal(Integer Index) override { return Inputs[size_t(Index)]; }
  Integer GetOutputSignalCount() override { return Integer(Outputs.size()); }
  TCustomInstrumentSignal* GetOutputSignal(Integer Index) override { return Outputs[size_t(Index)]; }
  // Inputs are searched before outputs, so an input wins when both lists hold the name. The
  // comparison is exact, case included, and an unknown name gives null.
  TCustomInstrumentSignal* GetSignalByName(const AnsiString& Name) override {
    for (auto* S : Inputs)
      if (S->Name() == Name) return S;
    for (auto* S : Outputs)
      if (S->Name() == Name) return S;
    return nullptr;
  }
  void BeginUpdate() override { Heard.push_back("begin"); }
  void HostReserved() override {}
  // The count is written down during the call because the manager empties the list once the host
  // has had it.
  void EndUpdate(TList* Pending) override { Heard.push_back("end " + std::to_string(Pending->Count())); }

  // The lists do not own their signals. Tests put local signals in them, which must live as long
  // as the host is asked for them.
  std::vector<TCustomInstrumentSignal*> Inputs, Outputs;
  std::vector<std::string> Heard;
};

class CustomInstrument : public InstrumentTest {
protected:
  void SetUp() override {
    // The form has to exist first, since it becomes the owner of the panel. That is why Panel is a
    // plain pointer which no test deletes.
    InstrumentTest::SetUp();
    Panel = new TDesignedAreaPanel(Form.get(), 0);
    Host = ComPtr<TFakeSignals>(new TFakeSignals);
    Manager = std::make_unique<TCustomInstrumentSignalManager>(Panel, static_cast<ICustomInstrumentSignals*>(Host.Get()));
  }
  void TearDown() override {
    // The manager works on the panel, so it goes first, while the form and the panel it owns are
    // still there.
    Manager.reset();
    InstrumentTest::TearDown();
  }
  // The panel owns the lamp and so frees it. Ownership is also the lamp's sole link to the panel:
  // it has no parent, being no visual control.
  TSignalNamedLamp* Lamp(const char* SignalName) {
    auto* L = new TSignalNamedLamp(Panel);
    L->SetSignalName(SignalName);
    return L;
  }

  TDesignedAreaPanel* Panel = nullptr;
  ComPtr<TFakeSignals> Host;
  std::unique_ptr<TCustomInstrumentSignalManager> Manager;
};

TEST_F(CustomInstrument, ASignalsValueReachesTheControlsThatNameItsBits) {
  struct TCase {
    const char* SignalName;
    Cardinal Expected;
  };
  // 0xA5 is 1010 0101 in binary: bits 3 to 0 give 5, bits 7 to 4 give 0x0A, and a name without a
  // range takes bit 0 alone, here 1. The names match whatever their case.
  const TCase Cases[] = {{"leds[3..0]", 0x05}, {"LEDS[7..0]", 0xA5}, {"LEDS", 1}, {"Leds[7..4]", 0x0A}, {"OTHER", 0}};
  std::vector<TSignalNamedLamp*> Lamps;
  for (const TCase& C : Cases) Lamps.push_back(Lamp(C.SignalName));
  auto Signal = std::make_unique<TCustomInstrumentSignal>(Manager.get(), TNotifyEvent(), "LEDS[7..0]", 8, 0, true);
  ASSERT_EQ(Signal->SetValue(0xA5), S_OK);
  for (size_t I = 0; I < std::size(Cases); ++I)
    EXPECT_EQ(Lamps[I]->SignalValue(), Cases[I].Expected) << Cases[I].SignalName;
  EXPECT_EQ(Lamps[4]->Sets, 0) << "a control naming another signal is left alone";

  // The same value again changes nothing; a signal without a manager sets only itself.
  Signal->SetValue(0xA5);
  // The second lamp takes all eight bits, so it was written by the first call. A count still at 1
  // shows that the repeat stopped before it reached the controls.
  EXPECT_EQ(Lamps[1]->Sets, 1);
  // It bears the same name as the managed signal, so the lamp keeps 0xA5 for want of a manager and
  // not for want of a match.
  TCustomInstrumentSignal Loose("LEDS[7..0]", 8, 0, true);
  Loose.SetValue(0x11);
  EXPECT_EQ(Lamps[1]->SignalValue(), 0xA5u);
  // The new signal belongs to the caller and is deleted below. It does not inherit the manager of
  // the signal that made it.
  TCustomInstrumentSignal* Made = static_cast<TCustomInstrumentSignal*>(Signal->CreateSignal("X", 1, 0, true));
  EXPECT_EQ(Made->Manager(), nullptr) << "made fresh: no manager";
  delete Made;
}

TEST_F(CustomInstrument, AnOutputSignalTellsTheHostAndClonesKeepManagerAndEvent) {
  std::vector<std::string> Changed;
  // The sender is the signal itself, which gives the handler the name to log.
  TNotifyEvent OnChange([&](TObject* Sender) {
    Changed.push_back(static_cast<TCustomInstrumentSignal*>(Sender)->Name());
  });
  TSignalNamedLamp* L = Lamp("DIR");
  // The last argument tells an input from an output. The two signals share manager and event and
  // differ in that flag, so the single entry in the log can be put down to it.
  TCustomInstrumentSignal Out(Manager.get(), OnChange, "DIR", 1, 0, false);
  TCustomInstrumentSignal In(Manager.get(), OnChange, "DIN", 1, 0, true);
  Out.SetValue(1);
  In.SetValue(1);
  EXPECT_EQ(L->SignalValue(), 1u);
  EXPECT_EQ(Changed, (std::vector<std::string>{"DIR"})) << "only the output signal raises its event";

  std::unique_ptr<TCustomInstrumentSignal> Copy(static_cast<TCustomInstrumentSignal*>(Out.Clone()));
  EXPECT_EQ(Copy->Manager(), Manager.get());
  // The copy reaches the lamp through the manager it took over, and as an output it raises the
  // copied event, which adds the second entry.
  Copy->SetValue(0);
  EXPECT_EQ(L->SignalValue(), 0u);
  EXPECT_EQ(Changed.size(), 2u);
}

TEST_F(CustomInstrument, NestedBatchesReachTheHostOnceAndTheManagerForwards) {
  // The manager has no signals of its own to list: it finds these two only once they are in the
  // host's lists.
  TCustomInstrumentSignal A(Manager.get(), TNotifyEvent(), "A", 1, 0, true), B(Manager.get(), TNotifyEvent(), "B", 4, 0, false);
  Host->Inputs = {&A};
  Host->Outputs = {&B};
  EXPECT_EQ(Manager->GetInputSignalCount(), 1);
  EXPECT_EQ(Manager->GetOutputSignal(0), &B);
  EXPECT_EQ(Manager->GetSignalByName("B"), &B);
  Manager->BeginUpdate();
  Manager->BeginUpdate();
  EXPECT_TRUE(Manager->IsInUpdate());
  // The entry is put in by hand, so the test does not depend on what a value change inside a batch
  // would add.
  Manager->Pending()->Add(&A);
  // This ends the inner batch only. The host hears nothing until the number of ends matches the
  // number of begins.
  Manager->EndUpdate();
  EXPECT_EQ(Host->Heard, (std::vector<std::string>{"begin"}));
  Manager->EndUpdate();
  EXPECT_FALSE(Manager->IsInUpdate());
  EXPECT_EQ(Host->Heard, (std::vector<std::string>{"begin", "end 1"}));
  EXPECT_EQ(Manager->Pending()->Count(), 0) << "the pending list is emptied after the host had it";
  Manager->EndUpdate();
  EXPECT_EQ(Host->Heard.size(), 2u) << "an unmatched end reaches nobody";
}

TEST_F(CustomInstrument, ThePanelsStyleGoesToTheBackgroundPanelItIsPutInto) {
  auto* Background = Put<TInstrumentBackgroundPanel>(nullptr, 0, 0, 400, 300);
  Background->SetStyle(ipsLightGray);
  // The form owns this panel but is not made its parent, so there is no background panel to take
  // the style.
  auto* Loose = new TDesignedAreaPanel(Form.get(), 0);
  Loose->SetPanelStyle(ipsDarkRed);
  EXPECT_EQ(Background->Style(), ipsLightGray) << "a panel that lies on none changes nothing";
  EXPECT_EQ(Panel->PanelStyle(), ipsDarkGray);
  // Putting the panel in pushes its own style at once: the dark gray it began with replaces the
  // light gray of the background.
  Panel->SetParent(Background);
  EXPECT_EQ(Background->Style(), ipsDarkGray);
  Panel->SetPanelStyle(ipsOliveGreen);
  EXPECT_EQ(Background->Style(), ipsOliveGreen);
  // The base class has no answer to this question; a derived panel has to override the method
  // before it may be called.
  EXPECT_THROW(Panel->GetIsStandardRackPanel(), EAbstractError);
}

TEST_F(CustomInstrument, ThePanelsOnMouseActivateAnswersAClickIntoItWhileInactive) {
  ASSERT_NE(GetPropInfo(Panel, "OnMouseActivate"), nullptr) << "published for the designer";
  TMouseButton Button = mbLeft;
  Integer HitTest = 0;
  // The handler captures this variable by reference, so changing it later changes what the same
  // handler answers.
  TMouseActivate Answer = maNoActivateAndEat;
  Panel->OnMouseActivate = [&](TObject*, TMouseButton B, TShiftState, Integer, Integer, Integer H, TMouseActivate& A) {
    Button = B;
    HitTest = H;
    A = Answer;
  };
  // Creates the window without showing the form; a message can be sent only to an existing handle.
  Panel->HandleNeeded();
  // The low word of the last parameter is the hit test code and the high word the mouse message
  // that caused the activation. The panel derives the button from that message: WM_RBUTTONDOWN
  // becomes mbRight.
  EXPECT_EQ(SendMessage(Panel->Handle(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN)), MA_NOACTIVATEANDEAT);
  EXPECT_EQ(Button, mbRight);
  EXPECT_EQ(HitTest, HTCLIENT);
  Answer = maActivate;
  EXPECT_EQ(SendMessage(Panel->Handle(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)), MA_ACTIVATE);
  EXPECT_EQ(Button, mbLeft);
  EXPECT_EQ(HitTest, HTCAPTION);
}

TEST_F(CustomInstrument, ASavedPanelReadsBackAndItsControlsTakeSignalsAgain) {
  // The reader creates components from the class names in the stream, so the classes have to be
  // registered before the panel is read back.
  RegisterCustomInstrumentClasses();
  RegisterClass(TSignalNamedLamp::StaticClass());
  Panel->SetName("Dashboard");
  Panel->SetBounds(0, 0, 320, 200);
  Lamp("LEDS[3..0]")->SetName("Lamp1");
  TMemoryStream Binary;
  Binary.WriteComponent(Panel);
  // Writing leaves the position at the end of the stream, so it is set back before the conversion
  // to text and again before the panel is read.
  Binary.SetPosition(0);
  TStringStream Text("");
  ObjectBinaryToText(&Binary, &Text);
  EXPECT_NE(Text.DataString().find("SignalName = 'LEDS[3..0]'"), std::string::npos) << Text.DataString();

  // Without an owner the panel belongs to the unique_ptr alone, and no form deletes it a second
  // time.
  auto Owned = std::make_unique<TDesignedAreaPanel>(nullptr, 0);
  TDesignedAreaPanel* Read = Owned.get();
  Binary.SetPosition(0);
  Binary.ReadComponent(Read);
  auto* Lamp1 = dynamic_cast<TSignalNamedLamp*>(Read->FindComponent("Lamp1"));
  ASSERT_TRUE(Lamp1);
  EXPECT_EQ(Read->Width(), 320);
  // Declared after the panel it works on, the manager is destroyed before it, and the signal below
  // goes before both.
  TCustomInstrumentSignalManager ReadManager(Read, static_cast<ICustomInstrumentSignals*>(Host.Get()));
  TCustomInstrumentSignal Leds(&ReadManager, TNotifyEvent(), "LEDS[7..0]", 8, 0, true);
  // The lamp names bits 3 to 0, and the low four bits of 0x3C are 0x0C, so the name survived the
  // stream in a form that still matches.
  Leds.SetValue(0x3C);
  EXPECT_EQ(Lamp1->SignalValue(), 0x0Cu);
}

TEST(DashboardPanelOptions, CopyFromTheirOwnKindOnly) {
  TDashboardPanelOptions Source, Copy;
  // The default is true, so the false read after the assignment can only have come from the
  // source.
  EXPECT_TRUE(Copy.Resizeable());
  Source.SetResizeable(false);
  Source.Contraints()->SetMinWidth(120);
  Copy.Assign(&Source);
  EXPECT_FALSE(Copy.Resizeable());
  EXPECT_EQ(Copy.Contraints()->MinWidth(), 120);
  // Another class is refused with an exception instead of being ignored, even though the options
  // hold constraints of this very class.
  TSizeConstraints Other(nullptr);
  EXPECT_THROW(Copy.Assign(&Other), EConvertError);
}

}  // namespace
}  // namespace test
}  // namespace qw
