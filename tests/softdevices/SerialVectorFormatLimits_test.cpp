// RUNTEST statements within limits, and long runs that can be stopped: by the Escape key, or by
// Stop from elsewhere while the player waits.
#include "softdevices/SerialVectorFormat.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/StringList.h"
#include "base/Strings.h"
#include "support/FormTestKit.h"
#include "support/JtagFakes.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

using test::TErrorSink;
using test::TFakeJtagChain;

// Plays short SVF texts on a fake chain with one device. The chain's journal records the clocks
// and the waits, so a test can tell how far a statement got without an hour really passing.
class SvfLimits : public test::FormTest {
protected:
  void SetUp() override { Chain.AddDevice({8, 0x1234}); }
  // The answer refers to the fixture's own list, so it stays valid for the test but changes with
  // the next load.
  TStringList& Load(const std::string& Text) {
    const std::string Path = Temp.Path("design.svf");
    std::ofstream(Path, std::ios::binary) << Text;
    EXPECT_TRUE(LoadSerialVectorFile(Path, &List, true));
    return List;
  }
  /// The calls whose text begins with Call.
  size_t Count(std::string_view Call) const {
    size_t N = 0;
    for (const std::string& C : Chain.Calls()) N += C.starts_with(Call);
    return N;
  }

  test::TTempFolder Temp;
  TFakeJtagChain Chain;
  // Records into the chain's journal, so it must be declared after Chain, which is constructed
  // first.
  test::TRecordedWaits Waits{Chain.Journal};
  TErrorSink Errors;
  TStringList List;
};

TEST_F(SvfLimits, RunTestsAboveTheLimitsAreRefused) {
  // The first row is one clock above the limit and 3600 SEC lies exactly on it. 1.05 SEC takes two
  // slices, a full second and the remaining 0.05.
  const struct {
    const char* Text;
    bool Refused;
    size_t Slices;  // of a second each
  } Cases[] = {
      {"RUNTEST 1000000001 TCK;", true, 0},      {"RUNTEST 1E15 TCK;", true, 0},  {"RUNTEST 3601 SEC;", true, 0},
      {"RUNTEST IDLE 10 TCK 1E9 SEC;", true, 0}, {"RUNTEST 1.05 SEC;", false, 2}, {"RUNTEST 3600 SEC;", false, 3600},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    Chain.Clear();
    TStringList& Statements = Load(std::string(C.Text) + "\nSDR 8 TDI (00);");
    const Integer Bits = PlaySerialVectorList(&Statements, &Chain.Channel, 0, true, 2);
    const std::vector<std::string> Boxes = Errors.Take();
    if (C.Refused) {
      EXPECT_EQ(Bits, 0);
      ASSERT_EQ(Boxes.size(), 1u);
      // The box quotes the statement in upper case and without its semicolon, which the shortened
      // length cuts off.
      EXPECT_EQ(Boxes[0],
                "Serial Vector Error In Statement 1: RUNTEST asks for more than 1000000000 clocks or 3600 "
                "seconds\r\r" +
                    UpperCase(C.Text).substr(0, std::string_view(C.Text).size() - 1));
      // The refusal comes before the first clock, so not even a part of the run reaches the chain.
      EXPECT_EQ(Count("NextState(0)"), 0u);
    } else {
      EXPECT_EQ(Bits, 8);
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(Count("WaitUS("), C.Slices);
    }
  }
}

TEST_F(SvfLimits, EscapeStopsALongRun) {
  for (const char* Text : {"RUNTEST 3000000 TCK;", "RUNTEST 30 SEC;"}) {
    SCOPED_TRACE(Text);
    Chain.Clear();
    std::unique_ptr<TForm> Form(new TForm(nullptr, 0));
    // Posting queues the key before the play starts; the player finds it when it looks at the
    // messages during the run.
    PostMessage(Form->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    // Stop on error is off here, yet the play ends with 0: a stop by the user is not an error to
    // be passed over.
    EXPECT_EQ(PlaySerialVectorList(&Load(std::string(Text) + "\nSDR 8 TDI (00);"), &Chain.Channel, 0, false, 2), 0);
    EXPECT_EQ(Errors.Take(), std::vector<std::string>{"Serial Vector Play Stopped In Statement 1"});
    EXPECT_LE(Count("NextState(0)"), 65536u + 8) << "stopped within a round of clocks";
    EXPECT_LE(Count("WaitUS("), 1u) << "stopped within a slice of the wait";
    EXPECT_EQ(Chain.Closed, Chain.Opened);
  }
}

TEST_F(SvfLimits, StopEndsAWaitingPlay) {
  // Waits that ask the player to stop on their third slice, as another thread would.
  struct TStoppingWaits : TProgrammingWaits {
    TSerialVectorProcessor* Player = nullptr;
    int Slices = 0;
    void WaitMicroseconds(THighResTimer&, Cardinal) override {
      // Stops from inside the wait, so the player has to notice it once the slice returns; 597 of
      // the 600 slices are then left out.
      if (++Slices == 3) Player->Stop();
    }
  } Stopping;
  SetProgrammingWaits(&Stopping);
  TSerialVectorProcessor Player(true, false);
  Player.Port = TJtagPort(&Chain.Channel);
  Player.DeviceIndex = 0;
  // Must be set before Play, since the third wait goes through this pointer.
  Stopping.Player = &Player;
  EXPECT_EQ(Player.Play(&Load("RUNTEST 600 SEC;\nSDR 8 TDI (00);")), 0);
  // Stopping is a local object, so the fixture's recorder is put back before it goes out of scope.
  // The check above is an EXPECT, which lets a failing test get here too.
  SetProgrammingWaits(&Waits);
  EXPECT_EQ(Stopping.Slices, 3);
  EXPECT_TRUE(Player.Stopped());
  EXPECT_EQ(Errors.Take(), std::vector<std::string>{"Serial Vector Play Stopped In Statement 1"});
  EXPECT_EQ(Chain.Journal.Count("ShiftDR_String_In"), 0u) << "nothing after the stop";
}

}  // namespace
}  // namespace qw
