// A front panel read from a form file: its controls bound to the links of its link manager,
// nothing written to the device while it loads, and the bound instruments following a poll.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "instruments/DigitalIOControls.h"
#include "FakeSoftDevice.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

class FrontPanel : public InstrumentTest {
protected:
  static void SetUpTestSuite() {
    InstrumentTest::SetUpTestSuite();
    dio::RegisterSignalControls();
  }
  void Load() {
    std::ifstream File(std::string(QW_TEST_DATA) + "/FrontPanel.dfm");
    std::stringstream Text;
    Text << File.rdbuf();
    TStringStream In(Text.str()), Binary;
    ObjectTextToBinary(&In, &Binary);
    Binary.SetPosition(0);
    Binary.ReadComponent(Form.get());
  }
  template <class T> T* Find(const char* Name) { return dynamic_cast<T*>(Form->FindComponent(Name)); }
};

TEST_F(FrontPanel, LoadsBoundToItsLinksWithoutWritingTheDevice) {
  TFakeSoftDevices Devices;
  TFakeInstrument* U1 = Devices.Add("U1");
  TFakeSignal* A = U1->Add("A[7..0]", 5);
  TFakeSignal* B = U1->Add("B[7..0]", 0x5A);
  Devices.Publish();
  Load();
  auto* Leds = Find<dio::TInstrumentLEDsPanel>("Leds");
  auto* Dial = Find<dio::TInstrumentGauge>("Dial");
  auto* Slider = Find<dio::TInstrumentTrackBar>("Slider");
  auto* Out = Find<TOutputIOSignalLink>("OutLink");
  auto* Links = Find<TSignalLinkManager>("Links");
  ASSERT_TRUE(Leds && Dial && Slider && Out && Links);
  EXPECT_EQ(Links->SignalLinkCount(), 2);
  EXPECT_EQ(Leds->SignalLink(), Find<TIOSignalLink>("LedsLink"));
  EXPECT_EQ(A->Writes, 0) << "loading restores the stored value without writing it";
  EXPECT_EQ(Out->Value(), 77u);
  EXPECT_EQ(Slider->MaxValue(), 255) << "the range follows the link after loading";
  EXPECT_EQ(Leds->Digits(), 8);
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x5Au);
  EXPECT_EQ(Dial->Position(), 0x5A);
  EXPECT_EQ(Find<dio::TInstrumentLEDDigits>("Digits")->Value(), 0x5A);
  B->Value = 0x21;
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x21u);
  const int Writes = A->Writes;
  Slider->SetValue(200);
  EXPECT_EQ(A->Writes, Writes + 1);
  EXPECT_EQ(A->Value, 200u);
  EXPECT_EQ(Find<dio::TInstrumentKnob>("Knob")->Value(), 200) << "the other control on the link follows";
  EXPECT_EQ(Find<dio::TInstrumentTerminal>("Console")->TxColor(), clBlue);
  EXPECT_EQ(Find<dio::TInstrumentShape>("Frame")->Radius(), 10);
}

}  // namespace
}  // namespace qw::test
