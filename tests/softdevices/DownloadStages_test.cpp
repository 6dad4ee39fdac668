/*
 * Runs the programming of a device from a file, the dialog that chooses the file, and the reading
 * of a user code over JTAG. The fixture joins a fake soft device to a fake workspace; the tests
 * set the device's replies, make the call and then read the outcome from the call journals, the
 * message texts and the collected error boxes. A manual clock replaces real time, which makes the
 * reported seconds and rates exact. The user code test needs no fixture and talks to a fake JTAG
 * chain directly.
 */
#include "softdevices/DownloadStages.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/JtagFakes.h"
#include "base/Clock.h"
#include "base/Strings.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"
#include "ui/Dialogs.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

class DownloadTest : public test::FormTest {
protected:
  // The file has to exist, since a missing one makes the download fail. The text given to
  // AcceptDownloads comes back in the error boxes and in the dialog title.
  void SetUp() override {
    Soft.AcceptDownloads(u"XC3S400 on the board");
    std::ofstream(Bit) << "bits";
  }
  /// The texts of the messages added to the workspace's panel.
  std::vector<std::string> Messages() {
    // Built anew from the journal at each call, so clearing that journal also empties this list.
    // The message text is the second argument of AddMessage.
    std::vector<std::string> Out;
    for (const auto& Call : Workspace.Messages.FakeJournal().Calls())
      if (Call.Op->Name == std::string_view("AddMessage"))
        Out.push_back(WideToUtf8(std::any_cast<WideString>(Call.Args[1])));
    return Out;
  }

  // Must stay ahead of Bit, whose initializer calls Temp.Path; members are initialized in the
  // order they are declared.
  test::TTempFolder Temp;
  std::string Bit = Temp.Path("top.bit");
  TWorkspaceFixture Workspace;
  test::TFakeSoftDevice Soft{nullptr};
};

TEST_F(DownloadTest, ProgrammingAFileReportsTimeRateAndOutcome) {
  TManualClockScope Clock;
  // The hook moves the clock by 2000 ms and reports 1000 bits: 1000 / 2 s = 500 bits a second,
  // shown as 0.50. K therefore means 1000 here; with 1024 the text would read 0.49.
  Soft.Device.On.ProgramDevice = [&](const WideString& File) {
    EXPECT_EQ(WideToUtf8(File), Bit);
    Clock->Advance(2000);
    return Integer(1000);
  };
  {
    test::TErrorSink Boxes;
    EXPECT_EQ(DownloadProgrammingFile(&Soft.Device, Bit, true, false), eFlowRun_Success);
    EXPECT_TRUE(Boxes.Texts().empty()) << "no box when not interactive";
  }
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Downloading via JTAG",
                                      "Downloading via JTAG Completed in 2.00 Seconds at 0.50 K Bits/Sec"}));
  // The third argument of the download was true, which asks for a reset of the device.
  EXPECT_EQ(Soft.Device.FakeJournal().Count("ResetDevice"), 1u);
  EXPECT_EQ(Workspace.Workspace.FakeJournal().Last(),
            "DM_AddOutputLine('Downloading via JTAG Completed in 2.00 Seconds at 0.50 K Bits/Sec', False)")
      << "each message is an output line too";

  // Quicker than a tick: no rate, no division by zero.
  Soft.Device.On.ProgramDevice = nullptr;
  // Drops the first run's messages, so what is read next belongs to the second run. With the hook
  // gone nothing advances the clock, and the elapsed time is 0.
  Workspace.Messages.FakeJournal().Clear();
  EXPECT_EQ(DownloadProgrammingFile(&Soft.Device, Bit, false, false), eFlowRun_Success);
  EXPECT_EQ(Messages().back(), "Downloading via JTAG Completed in 0.00 Seconds");

  test::TErrorSink Boxes;
  // Programming itself goes through here, but a device found in the reset state afterwards counts
  // as a failure.
  Soft.Device.Results.GetDeviceState = eDeviceState_Reset;
  EXPECT_EQ(DownloadProgrammingFile(&Soft.Device, Bit, false, false), eFlowRun_Failure);
  Soft.Device.Results.ResetDevice = false;
  EXPECT_EQ(DownloadProgrammingFile(&Soft.Device, Bit, true, false), eFlowRun_Failure);
  EXPECT_EQ(DownloadProgrammingFile(&Soft.Device, Temp.Path("none.bit"), true, false), eFlowRun_Failure);
  EXPECT_EQ(DownloadProgrammingFile(nullptr, Bit, true, false), eFlowRun_Failure);
  // Four failed calls leave two boxes: one for the device state, one for the refused reset. The
  // missing file and the null device fail without a box.
  EXPECT_EQ(Boxes.Texts(),
            (std::vector<std::string>{
                "Failed To Program Device:XC3S400 on the board",
                "Unable To Reset Device:XC3S400 on the board\r\rIt may be necessary to Power-Down the Device"}));
}

TEST_F(DownloadTest, ChoosingTheFile) {
  struct TSeen {
    AnsiString Title, Filter;
    Integer Index = 0;
  };
  // Answers the open dialog by script and records what it showed. The ASSERT sits in the inner
  // lambda because it returns without a value, which Choose, having a bool result, could not do.
  auto Choose = [&](ITesselDevice* Device, TModalResult Result, TSeen& Seen, AnsiString& File) {
    TDialogAnswer Answer;
    Answer.Result = Result;
    Answer.Text = "/work/chosen.svf";
    Answer.Apply = [&](TObject* Dialog) {
      auto* Open = dynamic_cast<TOpenDialog*>(Dialog);
      ASSERT_TRUE(Open);
      Seen = {Open->Title(), Open->Filter(), Open->FilterIndex()};
    };
    TDialogScript Script{Answer};
    return ChooseProgrammingFile(File, Device);
  };
  TSeen Seen;
  AnsiString File = "old";
  // The device's own extensions become one filter entry named after the device: "bit; svf" turns
  // into lower-case patterns in the label and upper-case ones in the part that matches.
  Soft.Device.Results.GetDownloadFileExtensions = u"bit; svf";
  Soft.Device.Results.GetDeviceName = u"XC3S400";
  EXPECT_TRUE(Choose(&Soft.Device, mrOk, Seen, File));
  EXPECT_EQ(File, "/work/chosen.svf");
  EXPECT_EQ(Seen.Title, "Choose Programming File For XC3S400 on the board");
  EXPECT_EQ(Seen.Filter, "XC3S400 programming files (*.bit; *.svf)|*.BIT; *.SVF|All files (*.*)|*.*");
  EXPECT_EQ(Seen.Index, 1);

  // The preselected entry follows the vendor name without regard to case; a name outside the four
  // known ones gets entry 5.
  const std::pair<const char16_t*, Integer> Vendors[] = {
      {u"altera", 1}, {u"Xilinx", 2}, {u"Actel", 3}, {u"LATTICE", 4}, {u"Other", 5}};
  Soft.Device.Results.GetDownloadFileExtensions = u"";
  for (auto [Vendor, Index] : Vendors) {
    Soft.Device.Results.GetVendorName = Vendor;
    EXPECT_TRUE(Choose(&Soft.Device, mrOk, Seen, File));
    EXPECT_EQ(Seen.Index, Index);
  }
  File = "kept";
  EXPECT_FALSE(Choose(&Soft.Device, mrCancel, Seen, File));
  EXPECT_EQ(File, "kept");
  EXPECT_TRUE(Seen.Filter.starts_with("Altera files (*.rbf; *.svf)|*.RBF; *.SVF|Xilinx files"));
  // The previous dialogs left Seen.Index at 5, so the 2 checked next must come from this call.
  Choose(nullptr, mrOk, Seen, File);
  EXPECT_EQ(Seen.Index, 2) << "without a device the Xilinx filter";
}

TEST(Download, TheUserCodeRead) {
  test::TFakeJtagChain Chain;
  Chain.AddDevice({8, 0});
  Chain.AddDevice({10, 0});
  // The word the fake chain gives back when 32 bits are read from the data register.
  Chain.WordCaptures = {0x12345678};
  // Instruction 7 goes to the device at index 1, and the journal shows the order that has to hold:
  // open, go to idle, load the instruction, read the data, close. A null channel yields all ones.
  EXPECT_EQ(ReadUserCodeGeneric(&Chain.Channel, 1, 7), 0x12345678u);
  EXPECT_EQ(Chain.Calls(), (std::vector<std::string>{"OpenChannel()", "ForceToState(RUN_TEST_IDLE)", "LoadIR_In(7, 1)",
                                                     "LoadDR_InOut(0, 32, 1)", "CloseChannel()"}));
  EXPECT_EQ(ReadUserCodeGeneric(nullptr, 0, 7), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace qw
