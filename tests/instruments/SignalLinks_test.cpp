// The signal model: compound names, composing and decomposing link values, default names, the
// module-wide manager's users and poll timer, re-resolving when the instruments change, controls
// following their links, user changes written once, and forms that load without writing.
#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/StringList.h"
#include "instruments/DigitalIOControls.h"
#include "FakeSoftDevice.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

// Gives each test a fake device U1 with a 32-bit signal A and an 8-bit signal B, and one link
// manager. The tests play the hardware by setting the Value of A or B directly and look at what
// the links make of it.
class SignalLinks : public InstrumentTest {
protected:
  // The signals are added and published before the manager exists, so links made by the tests find
  // U1 at once.
  void SetUp() override {
    InstrumentTest::SetUp();
    U1 = Devices.Add("U1");
    A = U1->Add("A[31..0]", 0xA5);
    B = U1->Add("B[7..0]", 0x0C);
    Devices.Publish();
    Manager = new TSignalLinkManager(Form.get());
  }
  // Makes an input link owned by the form. A test may delete it earlier, as some do to see what
  // its controls do then.
  TInputIOSignalLink* Input(const char* Name) {
    auto* L = new TInputIOSignalLink(Form.get());
    L->SetManager(Manager);
    L->SetCompoundSignalName(Name);
    return L;
  }
  TOutputIOSignalLink* Output(const char* Name) {
    auto* L = new TOutputIOSignalLink(Form.get());
    L->SetManager(Manager);
    L->SetCompoundSignalName(Name);
    return L;
  }
  TFakeSoftDevices Devices;
  TFakeInstrument* U1 = nullptr;
  TFakeSignal *A = nullptr, *B = nullptr;
  TSignalLinkManager* Manager = nullptr;
};

TEST_F(SignalLinks, CompoundNamesComposeAndDecomposeThroughTheirMasks) {
  // A and B are the signal values before the case, Read is what the link must give, Write is then
  // written through the link, and the After fields are what the signals must hold.
  struct {
    const char* Name;
    Cardinal A, B;
    Integer Width;
    Cardinal Read, Write, AAfter, BAfter;
  } Cases[] = {
      {"U1:A[7..4],U1:B[3..0]", 0xA5, 0x0C, 8, 0xAC, 0x3F, 0x35, 0x0F},
      {"U1:A[5]", 0x20, 0, 1, 1, 0, 0x00, 0},
      {"U1:A", 0x03, 0, 1, 1, 0, 0x02, 0},
      {"U1:A[2..5]", 0xFF, 0, 0, 0, 0, 0xFF, 0},        // high below low: empty, ignores writes
      {"NoColon,U1:B[1..0]", 0, 0x2, 2, 2, 1, 0, 0x1},  // an item without ":" is skipped
      {"U1:B[3..0],U1:A[31..0]", 0x10, 0xF, 36, 0x10, 0x12345678, 0x12345678, 0x0},  // 32 bits after 4
      {"U9:X[3..0],U1:B[3..0]", 0, 0x5, 8, 0x05, 0xFF, 0, 0xF},                      // unknown instrument: reads 0
      {"", 0, 0, 0, 0, 0, 0, 0},
  };
  // In the first case bits 7..4 of 0xA5 give A and the low digit of 0x0C gives C, so 0xAC is read.
  // Writing 0x3F puts 3 into the upper digit of A, leaving 0x35, and F into B. With 36 bits, A
  // fills the 32 bits of the value and the four bits of B lie above them: they are not read, and a
  // write sets them to 0.
  for (auto& C : Cases) {
    A->Value = C.A;
    B->Value = C.B;
    auto* L = Output(C.Name);
    EXPECT_EQ(L->GetTotalWidth(), C.Width) << C.Name;
    EXPECT_EQ(L->ReadSignals(), C.Read) << C.Name;
    L->WriteSignals(C.Write);
    EXPECT_EQ(A->Value, C.AAfter) << C.Name;
    EXPECT_EQ(B->Value, C.BAfter) << C.Name;
    // Each link goes before the next case, so one link at a time works on the signals.
    delete L;
  }
}

TEST_F(SignalLinks, MaximumValuesAndSignalNames) {
  // Four bits give 15. Forty bits do not fit a Cardinal, so the maximum stays at 0xFFFFFFFF, and a
  // link without bits has 0.
  struct {
    const char* Name;
    Cardinal Max;
  } Cases[] = {{"", 0}, {"U1:A[3..0]", 15}, {"U1:A[31..0]", 0xFFFFFFFF}, {"U1:A[31..0],U1:B[7..0]", 0xFFFFFFFF}};
  for (auto& C : Cases) EXPECT_EQ(Input(C.Name)->GetMaxValue(), C.Max) << C.Name;
  TStringList Names;
  // The lookup ignores letter case, and the ranges are left out of the names.
  Input("u1:a[7..4],U1:B[3]")->GetSignalNames(&Names);
  EXPECT_EQ(Names.Text(), "U1:A\nU1:B\n") << "designator and base name as the device gives them";
}

// The brackets and dots of the first item turn into underscores; a second item adds nothing to the
// name.
TEST_F(SignalLinks, DefaultNamesComeFromTheFirstChunk) {
  struct {
    const char* Compound;
    const char* Name;
  } Cases[] = {{"U1:A[7..0]", "U1_A_7_0"}, {"U1:B[5],U1:A[1..0]", "U1_B_5"}};
  for (auto& C : Cases) {
    auto* L = Input(C.Compound);
    L->AssignDefaultName();
    EXPECT_EQ(L->Name(), C.Name);
  }
  // A default name already in use is not varied with a number; the link simply stays without one.
  auto* Twin = Input("U1:A[7..0]");
  Twin->AssignDefaultName();
  EXPECT_EQ(Twin->Name(), "") << "the name is taken";
  // The clone takes another structure and gets its default name at once, with no call to
  // AssignDefaultName.
  auto* Clone = Twin->Clone("U1:A[3..0]");
  EXPECT_EQ(Clone->Name(), "U1_A_3_0");
  EXPECT_EQ(Clone->Manager(), Manager);
}

TEST_F(SignalLinks, ALinkResolvesAgainWhenTheInstrumentsChange) {
  auto* L = Input("U2:X[3..0]");
  EXPECT_EQ(L->ReadSignals(), 0u) << "no U2 yet";
  TFakeInstrument* U2 = Devices.Add("U2");
  TFakeSignal* X = U2->Add("X[3..0]", 9);
  Devices.Publish();
  Manager->UpdateSignals(true, false);
  EXPECT_EQ(L->Value(), 9u) << "the late signal is bound";
  // The device goes: the chunk must not use the signal it held.
  ComPtr<TFakeSignal> Kept(X);
  // Kept holds a reference, so X outlives its device and would still answer 9. A read of 0
  // therefore shows that the link let go of the signal, not that the object was gone.
  Devices.Instruments.pop_back();
  Devices.Publish();
  // UpdateSignals is not called this time: reading alone must notice the change.
  EXPECT_EQ(L->ReadSignals(), 0u);
  EXPECT_EQ(L->Chunks(0)->Signal(), nullptr);
}

// The shared manager has no owner to name: it goes when the last TSignalLinkManager is deleted,
// whichever of them was made first.
TEST_F(SignalLinks, TheModuleWideManagerLivesWhileAnyLinkManagerUsesIt) {
  auto* Other = new TSignalLinkManager(Form.get());
  TSignalInstrumentManager* M = SignalInstrumentManager();
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(Other->PollingInterval(), cDefaultPollingInterval);
  delete Manager;
  // Cleared because Input and Output would otherwise pass on a dangling pointer.
  Manager = nullptr;
  EXPECT_EQ(SignalInstrumentManager(), M) << "the other form still polls";
  Other->SetAutoPolling(false);
  EXPECT_FALSE(M->AutoPolling()) << "the timer is module-wide";
  delete Other;
  EXPECT_EQ(SignalInstrumentManager(), nullptr);
}

TEST_F(SignalLinks, TheTimerPollsTheInputsAndEveryLinkManager) {
  TManualClockScope Clock;
  // No other link manager exists, so this also ends the module-wide manager with its timer. The
  // next one then starts its timer under the manual clock, which has to be in place before that.
  delete Manager;  // made again under the manual clock
  Manager = new TSignalLinkManager(Form.get());
  auto* L = Input("U1:B[7..0]");
  int Polls = 0;
  Manager->OnPoll = TNotifyEvent([&](TObject*) { ++Polls; });
  Pump();
  // One full interval must bring exactly one poll and one refresh of the device's inputs.
  Clock->Advance(cDefaultPollingInterval);
  Pump();
  EXPECT_EQ(Polls, 1);
  EXPECT_EQ(U1->InputRefreshes, 1);
  EXPECT_EQ(L->Value(), 0x0Cu);
  // The link keeps showing 0x0C until the next interval has passed.
  B->Value = 0x33;
  Clock->Advance(cDefaultPollingInterval);
  Pump();
  EXPECT_EQ(L->Value(), 0x33u);
}

TEST_F(SignalLinks, BoundControlsFollowWithinOnePoll) {
  auto* Leds = Put<dio::TInstrumentLEDsPanel>(nullptr, 10, 10, 10, 10);
  auto* Gauge = Put<dio::TInstrumentGauge>(nullptr, 100, 10, 10, 10);
  auto* Lamp = Put<dio::TInstrumentCheckBox>(nullptr, 300, 10, 100, 20);
  auto* Graph = Put<dio::TInstrumentGraph>(nullptr, 420, 10, 100, 50);
  Lamp->SetReadOnly(true);
  auto* L = Input("U1:B[7..0]");
  // Bit 2 is set in 0x0C and clear in 0x80, so the lamp goes from on to off between the two polls.
  auto* Bit = Input("U1:B[2]");
  Cardinal Changed = 0;
  L->OnChange = TInputSignalChangedEvent([&](TObject*, Cardinal V) { Changed = V; });
  Leds->SetSignalLink(L);
  Gauge->SetSignalLink(L);
  Lamp->SetSignalLink(Bit);
  Graph->SetSignalLink(L);
  // Linking alone sets the ranges, before any poll: eight bits mean eight digits and a maximum of
  // 255.
  EXPECT_EQ(Leds->Digits(), 8) << "the panel follows the link's width";
  EXPECT_EQ(Graph->Max(), 255);
  EXPECT_EQ(Gauge->Max(), 255);
  // Called directly, so this test needs no clock and no timer.
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x0Cu);
  EXPECT_EQ(Gauge->Position(), 12);
  EXPECT_TRUE(Lamp->Checked());
  EXPECT_EQ(Changed, 0x0Cu);
  B->Value = 0x80;
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x80u);
  EXPECT_EQ(Gauge->Position(), 128);
  EXPECT_EQ(Graph->SignalValue(), 0x80u) << "the graph's next sample";
  EXPECT_FALSE(Lamp->Checked());
  EXPECT_FALSE(Lamp->OnUserChange) << "a read-only lamp never writes";
  delete L;
  EXPECT_EQ(Leds->SignalLink(), nullptr) << "a freed link lets its controls go";
}

TEST_F(SignalLinks, ARadioGroupShowsOneLampABitOfItsLink) {
  auto* Group = Put<dio::TInstrumentRadioGroup>(nullptr, 10, 10, 150, 120);
  Group->SetLEDClickAction(lcaNone);
  auto* L = Input("U1:B[7..4]");
  Group->SetSignalLink(L);
  ASSERT_EQ(Group->ButtonCount(), 4);
  // Lamps start with the lowest bit of the range, so item 0 is bit 4 and not bit 7.
  EXPECT_EQ(Group->Items()->Strings(0), "U1:B[4]");
  EXPECT_EQ(Group->Items()->Strings(3), "U1:B[7]");
  // 0x30 has bits 4 and 5 set. Within 7..4 that reads as 3, which lights lamps 0 and 1.
  B->Value = 0x30;
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(L->Value(), 3u);
  EXPECT_TRUE(Group->Buttons(0)->Checked());
  EXPECT_TRUE(Group->Buttons(1)->Checked());
  EXPECT_FALSE(Group->Buttons(2)->Checked());
  EXPECT_EQ(Group->SignalValue(), 3u);
}

TEST_F(SignalLinks, AMultiGraphJoinsEachLinkOnceAndFeedsOnlyItsItems) {
  auto* Graph = Put<dio::TInstrumentMultiGraph>(nullptr, 10, 10, 106, 60);
  auto* L = Input("U1:B[7..0]");
  auto* Other = Input("U1:A[3..0]");
  auto Item = [&](Integer I) { return static_cast<dio::TInstrumentGraphSignal*>(Graph->Signals()->Items(I)); };
  // The graph already has one item, so two more make items 0 to 2.
  Graph->Signals()->Add();
  Graph->Signals()->Add();
  Item(0)->SetSignalLink(L);
  Item(1)->SetSignalLink(L);
  Item(2)->SetSignalLink(Other);
  // ControlCount counts the graph once, LinkUsers counts its items on that link. The graph leaves
  // the link only when the second count reaches zero.
  EXPECT_EQ(L->ControlCount(), 1) << "one graph, however many items";
  EXPECT_EQ(Graph->LinkUsers(L), 2);
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Item(0)->SignalValue(), 0x0Cu);
  EXPECT_EQ(Item(1)->SignalValue(), 0x0Cu);
  EXPECT_EQ(Item(2)->SignalValue(), 0x05u) << "A is 0xA5: its low four bits";
  Item(0)->SetSignalLink(nullptr);
  EXPECT_EQ(L->ControlCount(), 1) << "one of two items gave the link up";
  // Deleting item 1 moves the third item into its place, so Item(1) below is the one that was
  // linked to Other.
  delete Graph->Signals()->Items(1);
  EXPECT_EQ(L->ControlCount(), 0) << "the last one did";
  delete Other;
  EXPECT_EQ(Item(1)->SignalLink(), nullptr) << "a freed link is dropped from its items";
}

TEST_F(SignalLinks, AUserChangeOnATrackBarWritesItsOutputLinkOnce) {
  auto* Bar = Put<dio::TInstrumentTrackBar>(nullptr, 10, 10, 19, 200);
  auto* L = Output("U1:B[7..0]");
  Bar->SetSignalLink(L);
  EXPECT_EQ(Bar->MaxValue(), 255);
  // Taken after linking, so that a write made while linking would not be counted.
  const int Before = B->Writes;
  Bar->SetValue(100);
  EXPECT_EQ(B->Writes, Before + 1);
  EXPECT_EQ(B->Value, 100u);
  EXPECT_EQ(L->Value(), 100u);
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(B->Writes, Before + 1) << "polling an output reads it back without writing";
  // The value 100 no longer fits and becomes 50. That still reaches B, though the range has
  // stopped following the link.
  Bar->SetMaxValue(50);
  EXPECT_FALSE(Bar->Binding().Linked()) << "a range set by hand stops following the link";
  EXPECT_EQ(B->Value, 50u) << "the clamped value is the user's change too";
}

TEST_F(SignalLinks, AnOutputHandlerCanReplaceTheValue) {
  auto* Bar = Put<dio::TInstrumentTrackBar>(nullptr, 10, 10, 19, 200);
  auto* L = Output("U1:B[7..0]");
  Bar->SetSignalLink(L);
  int Calls = 0;
  // An output handler gets the value by reference and may change it before it is stored; an input
  // handler only receives a copy.
  L->OnChange = TOutputSignalChangedEvent([&](TObject*, Cardinal& V) {
    ++Calls;
    V = 0;
  });
  L->SetValue(42);
  // The stored value is already 0, so this is no change and brings no second call. Had 42 been
  // stored, Calls would be 2.
  L->SetValue(0);
  EXPECT_EQ(Calls, 1) << "the value the handler left is the stored one";
  EXPECT_EQ(B->Value, 0u);
  EXPECT_EQ(Bar->Value(), 0);
}

TEST_F(SignalLinks, DigitClicksStepDigitsAndToggleLamps) {
  auto* Digits = Put<dio::TInstrumentLEDDigits>(nullptr, 10, 10, 10, 10);
  Digits->SetRadix(rdxDecimal);
  Digits->SetDigits(3);
  Digits->SetValue(109);
  Digits->SetUseDefaultDigitClick(true);
  std::vector<Integer> Clicks;
  Digits->OnDigitClick = TDigitMouseClickEvent([&](TObject*, Integer I, TMouseButton) { Clicks.push_back(I); });
  // The steps build on each other, digit 0 being the units. Left steps a digit up and right steps
  // it down, without a carry: 9 goes to 0 and turns 109 into 100, then the tens go from 0 to 9 and
  // give 190.
  struct {
    Integer Digit;
    TMouseButton Button;
    double Value;
  } Steps[] = {{0, mbLeft, 100}, {1, mbRight, 190}, {2, mbLeft, 290}, {0, mbMiddle, 290}};
  ShowForm();
  for (auto& S : Steps) {
    // Cells run from left to right and digits from right to left, so digit 0 is in the last cell.
    const size_t Cell = Digits->Codes().size() - 1 - size_t(S.Digit);
    const TRect R = Digits->CellRect(Cell);
    Digits->MouseUp(S.Button, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    EXPECT_EQ(Digits->Value(), S.Value) << S.Digit;
  }
  EXPECT_EQ(Clicks, (std::vector<Integer>{0, 1, 2})) << "another button is ignored entirely";
  auto* Leds = Put<dio::TInstrumentLEDsPanel>(nullptr, 10, 50, 10, 10);
  Leds->SetLEDClickAction(lcaToggle);
  auto Click = [&](Integer Bit, TMouseButton Button) {
    // The panel has an extra cell after each four lamps, so bits from 4 up lie one cell further
    // left. This counts one such gap and holds for bits 0 to 7.
    const TRect R = Leds->CellRect(Leds->Codes().size() - 1 - size_t(Bit) - size_t(Bit >= 4));
    Leds->MouseUp(Button, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  };
  // Both buttons toggle: bit 1 gives 0x02 and bit 4 adds 0x10.
  Click(1, mbLeft);
  Click(4, mbRight);
  EXPECT_EQ(Leds->Value(), 0x12u);
  Leds->SetLEDClickAction(lcaRadioButton);
  // As a radio button, the clicked lamp puts the others out, so only bit 3 remains.
  Click(3, mbLeft);
  EXPECT_EQ(Leds->Value(), 0x08u);
}

TEST(ByteArrays, BlocksKnowTheirLengthAndRefuseStrayIndices) {
  // A length of zero makes no block at all, so there is nothing to free. A new block starts filled
  // with zeros.
  EXPECT_EQ(AllocateByteArray(0), nullptr);
  Byte* B = AllocateByteArray(16);
  for (Cardinal I = 0; I < 16; ++I) EXPECT_EQ(GetByteArrayElement(B, I), 0);
  SetByteArrayElement(B, 15, 7);
  EXPECT_EQ(GetByteArrayElement(B, 15), 7);
  EXPECT_EQ(ByteArrayLength(B), 16u);
  EXPECT_THROW(GetByteArrayElement(B, 16), ERangeError);
  // Only the pointer that AllocateByteArray returned is accepted; one into the middle of the block
  // is refused before the index matters.
  EXPECT_THROW(SetByteArrayElement(B + 1, 0, 1), EInvalidPointer);
  FreeByteArray(B);
  EXPECT_THROW(FreeByteArray(B), EInvalidPointer) << "a block is freed once";
}

}  // namespace
}  // namespace qw::test
