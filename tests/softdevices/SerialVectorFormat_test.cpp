/*
 * Checks the SVF loader and player. A test's text is written to a file, loaded into a list of
 * statements, and played on a fake JTAG chain with a single device whose instruction register has
 * 8 bits. The chain journals state moves, shifts and waits in one sequence, and the tests read
 * that journal along with the returned bit count, the final TAP state and the message boxes. State
 * and journal carry over from one play to the next until the chain is cleared.
 */
#include "softdevices/SerialVectorFormat.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "base/StringList.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"

namespace qw {

using namespace RT_SoftDevices;
using test::TErrorSink;
using test::TFakeJtagChain;

namespace {

// Chain is declared before Waits because the recorder is built on the chain's journal.
class SvfTest : public test::FormTest {
protected:
  /// Writes Text as a file of the temporary folder and answers its path.
  std::string Write(const std::string& Text, const std::string& Name = "design.svf") {
    const std::string Path = Temp.Path(Name);
    std::ofstream(Path, std::ios::binary) << Text;
    return Path;
  }
  static std::vector<std::string> Lines(TStrings& List) {
    std::vector<std::string> Out;
    for (Integer I = 0; I < List.Count(); ++I) Out.push_back(List[I]);
    return Out;
  }
  /// Loads and plays Text on a one-device chain (instruction length 8).
  Integer Play(const std::string& Text, Byte TimingMode = 2) {
    // A failed load gives -1, which keeps it apart from the 0 of a play that failed. Plays run
    // with stop on error.
    TStringList List;
    if (!LoadSerialVectorFile(Write(Text), &List, true)) return -1;
    return PlaySerialVectorList(&List, &Chain.Channel, 0, true, TimingMode);
  }
  /// The shifts and waits of the play, without the state moves.
  std::vector<std::string> Shifts() const {
    std::vector<std::string> Out;
    for (const std::string& C : Chain.Calls())
      if (C.starts_with("Shift") || C.starts_with("Wait")) Out.push_back(C);
    return Out;
  }
  size_t CountOf(std::string_view Text) const {
    size_t N = 0;
    // Matches the whole call text, so "NextState(0)" counts the moves with 0 alone.
    for (const std::string& C : Chain.Calls()) N += C == Text;
    return N;
  }
  void SetUp() override { Chain.AddDevice({8, 0x1234}); }

  test::TTempFolder Temp;
  TFakeJtagChain Chain;
  test::TRecordedWaits Waits{Chain.Journal};
  TErrorSink Errors;
};

TEST_F(SvfTest, LoadingKeepsThePlayersStatements) {
  // The rows cover what the loader drops. FREQUENCY, HDR 0 and PIOMAP vanish silently, while the
  // unknown FOO counts as an error and fails the load although the good statements stay in the
  // list. Skipping the ID check leaves out what lies between the "Checking Silicon ID" note and
  // the next note; the same kind of text loaded normally keeps it.
  const struct {
    const char* Text;
    bool Skip, Ok;
    std::vector<std::string> List;
    std::vector<std::string> Boxes;
  } Cases[] = {
      {"SIR 8 TDI (FE);", false, true, {"SIR 8 TDI (FE)"}, {}},
      {"FREQUENCY 1E6 HZ;\nHDR 0;\nFOO 1;\nSIR 8 TDI (FE);",
       false,
       false,
       {"SIR 8 TDI (FE)"},
       {"Errors Found When Loading Serial Vector File: design.svf\r\r     Lines With Errors: 1"}},
      // Empty statements and blanks after the last one are no statements.
      {"TRST OFF;;\r\n;  \tSTATE RESET;  \n  ", false, true, {"TRST OFF", "STATE RESET"}, {}},
      // A statement over several lines; its words stay apart, tabs are blanks.
      {"SDR 8\nTDI (0\r\nF) ! what goes in\n;SDR\t8 TDI (01); // a note\nSTATE\tIDLE;",
       false,
       true,
       {"SDR 8 TDI (0 F)", "SDR 8 TDI (01)", "STATE IDLE"},
       {}},
      {"! Checking Silicon ID\nSIR 8 TDI (01);\nSDR 32 TDO (12345678);\n! Erase\nSIR 8 TDI (02);",
       true,
       true,
       {"SIR 8 TDI (02)"},
       {}},
      {"! Checking Silicon ID\nSIR 8 TDI (01);\n! Erase\nSIR 8 TDI (02);",
       false,
       true,
       {"SIR 8 TDI (01)", "SIR 8 TDI (02)"},
       {}},
      {"PIOMAP (IN A);\nENDIR IRPAUSE;", false, true, {"ENDIR IRPAUSE"}, {}},
  };
  for (const auto& C : Cases) {
    TStringList List;
    const std::string Path = Write(C.Text);
    const bool Ok =
        C.Skip ? LoadSerialVectorFileSkipIdCheck(Path, &List, true) : LoadSerialVectorFile(Path, &List, true);
    EXPECT_EQ(Ok, C.Ok) << C.Text;
    EXPECT_EQ(Lines(List), C.List) << C.Text;
    EXPECT_EQ(Errors.Take(), C.Boxes) << C.Text;
    // The copy is compared for the failing row too, so it must be written even when the load
    // answers false.
    TStringList Out;
    Out.LoadFromFile(Temp.Path("design.SVFOUT"));
    EXPECT_EQ(Lines(Out), C.List) << "the copy beside the file";
  }
  TStringList List;
  // A file that can't be opened still gives the closing summary, with no bad lines counted.
  EXPECT_FALSE(LoadSerialVectorFile(Temp.Path("missing.svf"), &List, true));
  EXPECT_EQ(Errors.Take(),
            (std::vector<std::string>{
                "File " + Temp.Path("missing.svf") + " Not Found",
                "Errors Found When Loading Serial Vector File: missing.svf\r\r     Lines With Errors: 0"}));
}

TEST_F(SvfTest, ScansShiftTheirValuesAndEndWhereTheEndStatesSay) {
  // Three scans of 8 bits give 24. The value split over two lines reads as 0F, and the last SDR
  // has no TDI, so it shifts 0F again.
  EXPECT_EQ(Play("ENDDR DRPAUSE;\nSDR 8 TDI (0\nF);\nENDIR IRPAUSE;\nSIR 8 TDI (FE);\nSDR 8;\nSTATE IDLE;"), 24);
  EXPECT_EQ(Shifts(), (std::vector<std::string>{"ShiftDR_String_In('00001111', 0)", "ShiftIR_String_In('11111110', 0)",
                                                "ShiftDR_String_In('00001111', 0)"}));
  // The tail starts with the matching call itself, so index 1 is the first move after the
  // instruction shift.
  const std::vector<std::string> Tail = Chain.CallsFrom("ShiftIR_String_In");
  // After the instruction: DRPAUSE is left for IRPAUSE ... then IDLE for the next data scan.
  EXPECT_EQ(Tail[1], "NextState(0)");
  EXPECT_EQ(Chain.State, RUN_TEST_IDLE);
  // The message is evaluated only when the check fails, so Faults[0] is not read from an empty
  // list.
  EXPECT_TRUE(Chain.Faults.empty()) << Chain.Faults[0];
  EXPECT_EQ(Chain.Opened, 1);
  EXPECT_EQ(Chain.Closed, 1);

  Chain.Clear();
  EXPECT_GT(Play("ENDDR DRPAUSE;\nSDR 8 TDI (00);"), 0);
  EXPECT_EQ(Chain.State, PAUSE_DR);
  EXPECT_GT(Play("ENDIR IRPAUSE;\nSIR 8 TDI (00);"), 0);
  EXPECT_EQ(Chain.State, PAUSE_IR);
  // A STATE with several names is walked step by step. From DRCAPTURE the path goes straight to
  // DREXIT1, so it reaches DRPAUSE without passing the shift state.
  EXPECT_GT(Play("SIR 8 TDI (00);\nSTATE RESET IDLE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;"), 0);
  EXPECT_EQ(Chain.State, PAUSE_DR);
  EXPECT_TRUE(Errors.Texts().empty());
}

TEST_F(SvfTest, MaskedComparesRetryWithGrowingWaitsAndStopThePlay) {
  const char* Failing = "SDR 8 TDI (00) TDO (FF) MASK (FF);\nRUNTEST 100 TCK;\nSIR 8 TDI (01);";
  EXPECT_EQ(Play(Failing, 2), 0);
  // One first attempt and 32 retries, with a wait before each retry.
  EXPECT_EQ(Chain.Journal.Count("ShiftDR_String_InOut"), 33u);
  EXPECT_EQ(Chain.Journal.Count("ShiftIR_String_In"), 0u) << "the play stopped";
  std::vector<std::string> W;
  for (const std::string& S : Shifts())
    if (S.starts_with("Wait")) W.push_back(S);
  ASSERT_EQ(W.size(), 32u);
  // A quarter more before each further attempt.
  EXPECT_EQ(W[0], "WaitUS(125)");
  // Starting from 100, each wait is 1.25 times the one before: 125, then 156.25 and 195.3, both
  // cut to whole microseconds.
  EXPECT_EQ(W[1], "WaitUS(156)");
  EXPECT_EQ(W[2], "WaitUS(195)");
  EXPECT_GT(CountOf("NextState(0)"), 125u + 156 + 195) << "each wait clocks its count too";
  EXPECT_EQ(Chain.Closed, 1);

  Chain.Clear();
  // Timing mode 1 waits a tenth of the time, 10 instead of 100, and does not lengthen it between
  // attempts.
  EXPECT_EQ(Play(Failing, 1), 0);
  for (const std::string& S : Shifts()) {
    if (S.starts_with("Wait")) {
      EXPECT_EQ(S, "WaitUS(10)");
    }
  }

  // A mask leaves bits out; a later attempt may succeed.
  Chain.Clear();
  Chain.DRCaptures = {"11110101", "00000000", "11111111"};
  // The capture 11110101 passes because F0 looks at the left four bits only. The second scan gives
  // no MASK and keeps F0: 00000000 fails and 11111111 passes on the retry. The repeated scan
  // counts once in the 16 bits.
  EXPECT_EQ(Play("SDR 8 TDI (00) TDO (F0) MASK (F0);\nSDR 8 TDI (00) TDO (FF);"), 16);
  EXPECT_EQ(Chain.Journal.Count("ShiftDR_String_InOut"), 3u) << "the mask stays; one retry";

  // The leftmost character is the highest bit: with the order reversed, the four bits under 0F
  // would be zeros and the compare would fail.
  Chain.DRCaptures = {"00001111"};
  EXPECT_EQ(Play("SDR 8 TDI (00) TDO (0F) MASK (0F);"), 8);
}

TEST_F(SvfTest, RunTestClocksAndWaits) {
  // In mode 2 a clock stands for one microsecond of waiting, in mode 1 for a tenth. A time in
  // seconds replaces that: 5 TCK with 1E-2 SEC waits 10000, and MAXIMUM adds nothing. SCK gives a
  // wait but no clocks. Without ENDSTATE the chain stays in the state it ran in.
  const struct {
    const char* Text;
    Byte Mode;
    size_t Clocks;
    const char* Wait;
    TTapState End;
  } Cases[] = {
      {"RUNTEST 1000 TCK;", 2, 1000, "WaitUS(1000)", RUN_TEST_IDLE},
      {"RUNTEST 1000 TCK;", 1, 1000, "WaitUS(100)", RUN_TEST_IDLE},
      {"RUNTEST 1.0E-3 SEC;", 2, 0, "WaitUS(1000)", RUN_TEST_IDLE},
      {"RUNTEST DRPAUSE 10 TCK;", 2, 10, "WaitUS(10)", PAUSE_DR},
      {"RUNTEST IDLE 5 TCK 1E-2 SEC MAXIMUM 1 SEC ENDSTATE DRPAUSE;", 2, 5, "WaitUS(10000)", PAUSE_DR},
      {"RUNTEST 20 SCK;", 2, 0, "WaitUS(20)", RUN_TEST_IDLE},
  };
  for (const auto& C : Cases) {
    Chain.Clear();
    TStringList List;
    ASSERT_TRUE(LoadSerialVectorFile(Write(C.Text), &List, true));
    PlaySerialVectorList(&List, &Chain.Channel, 0, true, C.Mode);
    // The wait must directly follow the flush: clocks still held in the buffer would otherwise
    // reach the device after the time had passed.
    const std::vector<std::string> From = Chain.CallsFrom("FlushJTAGBuffer");
    ASSERT_GE(From.size(), 2u) << C.Text;
    EXPECT_EQ(From[1], C.Wait) << C.Text;
    size_t Clocks = 0;
    for (const std::string& S : Chain.Calls()) Clocks += S == "NextState(0)";
    // State moves also use NextState(0), so up to 8 more than the requested clocks are accepted.
    EXPECT_GE(Clocks, C.Clocks) << C.Text;
    EXPECT_LE(Clocks, C.Clocks + 8) << C.Text << ": the clocks of the moves only";
    EXPECT_EQ(Chain.State, C.End) << C.Text;
  }
}

TEST_F(SvfTest, BadStatementsFailThePlay) {
  const struct {
    const char* Text;
    const char* Box;
  } Cases[] = {
      {"ENDDR DRSHIFT;\nSDR 8 TDI (00);", "Illegal Stable State Specified\r\rDRSHIFT"},
      {"STATE DRSHIFT;", "Illegal TAP State Change \r\rFrom RESET To  DRSHIFT"},
      {"SIR 6 TDI (01);", "Instruction Length Error\r\rThe scan has 6 bits, the device's instruction register 8"},
      {"SDR 100000000 TDI (0);", "a value is shorter than the scan"},
      {"SDR 16 TDO (FFFF);", "a new scan length needs TDI"},
      {"SDR 8 TDI (1FF);", "a value is wider than the scan"},
      {"SDR 8 TDI (0G);", "a value is not hexadecimal"},
      {"SDR -8 TDI (00);", "the scan has no valid length"},
      {"SDR 99999999999 TDI (00);", "the scan has no valid length"},
  };
  for (const auto& C : Cases) {
    Chain.Clear();
    // A good scan follows the bad statement; the answer 0 shows that it was not played.
    EXPECT_EQ(Play(std::string(C.Text) + "\nSDR 8 TDI (00);"), 0) << C.Text;
    const std::vector<std::string> Boxes = Errors.Take();
    ASSERT_EQ(Boxes.size(), 1u) << C.Text;
    EXPECT_NE(Boxes[0].find(C.Box), std::string::npos) << Boxes[0];
    // A failing play must close the channel as often as it opened it.
    EXPECT_EQ(Chain.Closed, Chain.Opened);
  }
  // Without stop on error the play goes on and counts what it shifted.
  TStringList List;
  ASSERT_TRUE(LoadSerialVectorFile(Write("SIR 6 TDI (01);\nSDR 8 TDI (00);"), &List, true));
  // The refused 6-bit scan adds nothing, so the count is the 8 bits of the second one.
  EXPECT_EQ(PlaySerialVectorList(&List, &Chain.Channel, 0, false, 2), 8);
  EXPECT_EQ(PlaySerialVectorList(&List, nullptr, 0, true, 2), 0) << "no channel";
}

}  // namespace
}  // namespace qw
