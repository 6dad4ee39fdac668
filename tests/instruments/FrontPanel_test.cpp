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

// Streams a form text into the form of the base fixture and looks its components up by name. The
// tests publish their fake devices before they load, so the signals already exist when the links
// of the form are read.
class FrontPanel : public InstrumentTest {
protected:
  // A static function hides the one of the base class, so the base set-up is called by hand. The
  // control classes are registered before the first load because the reader creates components
  // from the class names in the stream.
  static void SetUpTestSuite() {
    InstrumentTest::SetUpTestSuite();
    dio::RegisterSignalControls();
  }
  void Load() {
    std::ifstream File(std::string(QW_TEST_DATA) + "/FrontPanel.dfm");
    std::stringstream Text;
    Text << File.rdbuf();
    LoadText(Text.str());
  }
  // Goes the way a compiled form does: text to the binary format, then components read from that
  // into the existing form. Objects declared in the text end up as components that the form can
  // find by name.
  void LoadText(const std::string& Text) {
    TStringStream In(Text), Binary;
    ObjectTextToBinary(&In, &Binary);
    // Writing leaves the position behind the last byte; without the rewind the reader would start
    // at the end of the data.
    Binary.SetPosition(0);
    Binary.ReadComponent(Form.get());
  }
  // Gives null both for an unknown name and for a component of another type. Tests therefore
  // assert their pointers before using them, or compare with null where absence is expected.
  template <class T>
  T* Find(const char* Name) {
    return dynamic_cast<T*>(Form->FindComponent(Name));
  }
};

TEST_F(FrontPanel, LoadsBoundToItsLinksWithoutWritingTheDevice) {
  TFakeSoftDevices Devices;
  TFakeInstrument* U1 = Devices.Add("U1");
  // The device starts at 5 while the form stores 77 for the link, so a write during loading would
  // show in the write count.
  TFakeSignal* A = U1->Add("A[7..0]", 5);
  TFakeSignal* B = U1->Add("B[7..0]", 0x5A);
  Devices.Publish();
  Load();
  auto* Leds = Find<dio::TInstrumentLEDsPanel>("Leds");
  auto* Dial = Find<dio::TInstrumentGauge>("Dial");
  auto* Slider = Find<dio::TInstrumentTrackBar>("Slider");
  auto* Out = Find<TOutputIOSignalLink>("OutLink");
  auto* Links = Find<TSignalLinkManager>("Links");
  // A fatal assertion, since the lines below dereference these pointers.
  ASSERT_TRUE(Leds && Dial && Slider && Out && Links);
  EXPECT_EQ(Links->SignalLinkCount(), 2);
  EXPECT_EQ(Leds->SignalLink(), Find<TIOSignalLink>("LedsLink"));
  EXPECT_EQ(A->Writes, 0) << "loading restores the stored value without writing it";
  EXPECT_EQ(Out->Value(), 77u);
  EXPECT_EQ(Slider->MaxValue(), 255) << "the range follows the link after loading";
  EXPECT_EQ(Leds->Digits(), 8);
  // Values come in only with a poll: 0x5A (90) moves from the input signal through its link into
  // the LEDs, the gauge and the digits.
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x5Au);
  EXPECT_EQ(Dial->Position(), 0x5A);
  EXPECT_EQ(Find<dio::TInstrumentLEDDigits>("Digits")->Value(), 0x5A);
  // Changing the fake signal notifies nobody; the panel sees 0x21 after the next poll.
  B->Value = 0x21;
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Leds->Value(), 0x21u);
  // The count so far is the baseline, so the check holds for one write per change whatever the
  // loading and the polls did before.
  const int Writes = A->Writes;
  Slider->SetValue(200);
  EXPECT_EQ(A->Writes, Writes + 1);
  EXPECT_EQ(A->Value, 200u);
  EXPECT_EQ(Find<dio::TInstrumentKnob>("Knob")->Value(), 200) << "the other control on the link follows";
  EXPECT_EQ(Find<dio::TInstrumentTerminal>("Console")->TxColor(), clBlue);
  EXPECT_EQ(Find<dio::TInstrumentShape>("Frame")->Radius(), 10);
}

TEST_F(FrontPanel, OlderFilesNameTheSignalAndTheBigTicks) {
  TFakeSoftDevices Devices;
  Devices.Add("U1")->Add("B[7..0]", 0x12);
  Devices.Publish();
  // The handler is global state. It has to be in place before the load, and it is cleared right
  // after it so that later tests read their forms without it. It matches the bare name B[7..0] to
  // the link whose compound name is U1:B[7..0]; C[3..0] has no such link.
  dio::SetLegacySignalNameHandler(&AssignLinkBySignalName);
  // The link manager comes after the controls, as forms keep it.
  LoadText(R"(object F: TForm
  object Dial: TInstrumentGauge
    SignalName = 'B[7..0]'
    BigTicks.Color = clRed
    BigTicks.Length = 9
    BigTicks.Step = 25
  end
  object Other: TInstrumentGauge
    SignalName = 'C[3..0]'
  end
  object Links: TSignalLinkManager
    object BLink: TInputIOSignalLink
      CompoundSignalName = 'U1:B[7..0]'
    end
  end
end
)");
  dio::SetLegacySignalNameHandler(nullptr);
  auto* Dial = Find<dio::TInstrumentGauge>("Dial");
  ASSERT_TRUE(Dial);
  EXPECT_EQ(Dial->SignalLink(), Find<TIOSignalLink>("BLink"));
  // Eight bits, 7 down to 0, give 2^8 - 1 = 255.
  EXPECT_EQ(Dial->Max(), 255) << "the range follows the link found by its signal name";
  EXPECT_EQ(Find<dio::TInstrumentGauge>("Other")->SignalLink(), nullptr) << "no such signal";
  // The old BigTicks properties are read into the large ticks, which have taken their place.
  EXPECT_EQ(Dial->LargeTicks()->Color(), clRed);
  EXPECT_EQ(Dial->LargeTicks()->Length(), 9);
  EXPECT_EQ(Dial->LargeTicks()->Step(), 25);
  // Neither old name is written again.
  TStringStream Out;
  // The binary format keeps property names as plain characters, so a text search finds either old
  // name if it is written.
  Out.WriteComponent(Dial);
  EXPECT_EQ(Out.DataString().find("SignalName"), std::string::npos);
  EXPECT_EQ(Out.DataString().find("BigTicks"), std::string::npos);
}

TEST_F(FrontPanel, EditAndLEDButtonCarryTheirSignals) {
  TFakeSoftDevices Devices;
  TFakeInstrument* U1 = Devices.Add("U1");
  TFakeSignal* In = U1->Add("B[7..0]", 0x2A);
  TFakeSignal* Lamp = U1->Add("L[0..0]", 0);
  Devices.Publish();
  // The two edits share one input link, the LED button has an output link of its own, and the last
  // button has neither a link nor IsLED. The controls name links that are declared further down,
  // so these references are resolved after the links have been read.
  LoadText(R"(object F: TForm
  object Shown: TInstrumentEdit
    ReadOnly = True
    SignalLink = InLink
  end
  object Typed: TInstrumentEdit
    SignalLink = InLink
    NumberRadix = rdxDecimal
  end
  object Power: TInstrumentGlyphButton
    Left = 10
    Top = 40
    Width = 60
    Height = 24
    IsLED = True
    SignalLink = LampLink
  end
  object Plain: TInstrumentGlyphButton
  end
  object Links: TSignalLinkManager
    object InLink: TInputIOSignalLink
      CompoundSignalName = 'U1:B[7..0]'
    end
    object LampLink: TOutputIOSignalLink
      CompoundSignalName = 'U1:L[0..0]'
    end
  end
end
)");
  auto* Shown = Find<dio::TInstrumentEdit>("Shown");
  auto* Power = Find<dio::TInstrumentGlyphButton>("Power");
  ASSERT_TRUE(Shown && Power);
  EXPECT_EQ(Shown->NumberType(), ntUnsignedInt) << "a linked edit shows numbers";
  EXPECT_EQ(Shown->NumberRadix(), rdxHexadecimal);
  SignalInstrumentManager()->Poll();
  EXPECT_EQ(Shown->SignalValue(), 0x2Au);
  // A number format set by hand stays when the link changes; the stream keeps the choice.
  auto* Typed = Find<dio::TInstrumentEdit>("Typed");
  // Choosing a type by hand ends the coupling of the number format to the link, which the next
  // line reads back.
  Typed->SetLinkedNumberType(ntSignedInt);
  EXPECT_FALSE(Typed->SignalLinkPropertiesLinked());
  // Moving the shared link to a four-bit part of the signal makes it announce new properties to
  // both edits. The coupled one stays unsigned by taking them over, the other keeps its signed
  // type.
  Find<TIOSignalLink>("InLink")->SetCompoundSignalName("U1:B[3..0]");
  EXPECT_EQ(Typed->NumberType(), ntSignedInt);
  EXPECT_EQ(Shown->NumberType(), ntUnsignedInt);
  // The LED button writes its light on a click and follows what its link is given.
  EXPECT_EQ(Lamp->Writes, 0);
  ShowForm();
  // The message packs x into the low word and y into the high word, so this is the client point
  // (5, 5), inside the 60 by 24 button. The click needs the press and the release; on the release
  // no button flag is set.
  Power->Perform(WM_LBUTTONDOWN, MK_LBUTTON, 5 | (5 << 16));
  Power->Perform(WM_LBUTTONUP, 0, 5 | (5 << 16));
  EXPECT_TRUE(Power->Backlight());
  EXPECT_EQ(Lamp->Writes, 1);
  EXPECT_EQ(Lamp->Value, 1u);
  // Stands for a value arriving from the link: it switches the light off without a click.
  Power->SetSignalValue(0);
  EXPECT_FALSE(Power->Backlight());
  auto* Plain = Find<dio::TInstrumentGlyphButton>("Plain");
  Plain->SetSignalValue(1);
  EXPECT_FALSE(Plain->Backlight()) << "a plain glyph button ignores its signal";
  EXPECT_EQ(Plain->SignalValue(), 0u);
  (void)In;
}

}  // namespace
}  // namespace qw::test
