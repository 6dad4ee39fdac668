/*
 * Runs the FPGA and CPLD download stages against a fake soft device and checks their names, files,
 * states and results. The fixture builds a flow in which a build stage precedes the FPGA download.
 * The base path given to the flow decides which file is programmed, and the state the fake driver
 * reports, together with the stage's memory of its last download, decides whether the stage is up
 * to date. The journal of the fake device shows which calls a run really made.
 */
#include "fpga/DownloadFlowStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "FlowTestKit.h"
#include "base/Strings.h"
#include "support/JtagFakes.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// A flow whose download stage takes the bit file a build stage makes.
class DownloadStageTest : public test::FormTest {
protected:
  // The bit file exists before the first update, so the build stage has nothing to do. The base
  // path is set on the flow after both children are added and reaches them from there: top.ncd
  // makes the download stage look for top.bit.
  void SetUp() override {
    Soft.AcceptDownloads(u"XC3S400 on the board");
    Soft.Driver.Results.GetDeviceState = eDeviceState_Reset;
    std::ofstream(Bit) << "bits";
    OleCheck(Flow->AddChildStage(Build.Get()));
    OleCheck(Download->AddDependency(Build.Get()));
    OleCheck(Flow->AddChildStage(Download.Get()));
    OleCheck(Flow->SetBasePath(Utf8ToWide(Temp.Path("top.ncd"))));
  }
  // Takes the stages out of the flow while the fixture's members still exist, since they are
  // destroyed only after this call.
  void TearDown() override { OleCheck(Flow->ClearChildren()); }
  // Updates from the flow downwards, so the download stage's state is worked out with its
  // dependency taken into account, and then reads that one stage.
  TProcessFlowState StateAfterUpdate() {
    OleCheck(&IProcessFlow::UpdateFlowState, Flow);
    return FlowStateOf(Download.Get());
  }

  // The order of the members matters, as they are initialised from top to bottom: Bit uses Temp,
  // Build uses Log and Clock, and Download takes the address of the driver inside Soft.
  test::TTempFolder Temp;
  std::string Bit = Temp.Path("top.bit");
  TWorkspaceFixture Workspace;
  test::TFakeSoftDevice Soft{nullptr};
  std::vector<std::string> Log;
  TDateTime Clock = 1;
  ComPtr<TProcessFlowCategory> Flow{new TProcessFlowCategory("Build", "&Build", "", "", "")};
  ComPtr<TLoggedStage> Build{new TLoggedStage("Bitgen", Log, Clock)};
  ComPtr<TFlowStage_DownloadFPGA> Download{new TFlowStage_DownloadFPGA(".bit", &Soft.Driver)};
};

TEST_F(DownloadStageTest, IsAStageOfTheFlowWithTheDownloadersNamesAndFiles) {
  IProcessFlow* Stage = Download.Get();
  EXPECT_EQ(FlowStageName(Stage), "Download");
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::StageCaption, Stage)), "Program &FPGA");
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::StageDescription, Stage)), "Download Bit File to FPGA");
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::InputDescription, Stage)), "top.bit");
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::OutputDescription, Stage)), "");
  EXPECT_FALSE(OleCheck(&IProcessFlow::IsCategory, Stage));

  // This stage is not a child of the flow, so it gets its own base path and is run directly.
  ComPtr<TFlowStage_DownloadCPLD> Cpld(new TFlowStage_DownloadCPLD(false, &Soft.Driver));
  OleCheck(Cpld->SetBasePath(Utf8ToWide(Temp.Path("top"))));
  EXPECT_EQ(Cpld->ProgrammingFile(), Temp.Path("top.SVF")) << "a base path without extension";
  // The converter wrote the file in lower case: that file is programmed.
  std::ofstream(Temp.Path("top.svf")) << "SIR 8 TDI (00);";
  EXPECT_EQ(Cpld->ProgrammingFile(), Temp.Path("top.svf"));
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::InputDescription, Cpld)), "top.svf");
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Cpld, nullptr), eFlowRun_Success);
  // The state is asked for once more after programming, so a run is judged by what the device
  // reports and not just by the call having been made.
  EXPECT_EQ(Soft.Device.FakeJournal().Last(), "GetDeviceState()");
  const std::vector<std::string> Calls = Soft.Device.FakeJournal().Texts();
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "ProgramDevice('" + Temp.Path("top.svf") + "')"), Calls.end());
  EXPECT_EQ(Soft.Device.FakeJournal().Count("ResetDevice"), 0u) << "not asked to reset";
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::StageCaption, Cpld)), "Program &CPLD");
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::StageDescription, Cpld)), "Download SVF File to CPLD");
}

TEST_F(DownloadStageTest, IsUpToDateOnlyWithItsOwnDownloadOfTheCurrentFile) {
  EXPECT_EQ(StateAfterUpdate(), eFlowState_Missing);
  // A programmed device is not enough: LastDownloadedFile is still empty, so the configuration
  // could come from anywhere.
  Soft.Driver.Results.GetDeviceState = eDeviceState_Programmed;
  EXPECT_EQ(StateAfterUpdate(), eFlowState_Missing) << "programmed, but with what this stage cannot tell";

  // Running the flow reaches the download through its parent. An empty Log proves that the build
  // stage was passed over.
  EXPECT_EQ(OleCheck(&IProcessFlow::RunIfOutOfDate, Flow, nullptr), eFlowRun_Success);
  EXPECT_EQ(Log, std::vector<std::string>{}) << "the bit file is up to date";
  EXPECT_EQ(Soft.Device.FakeJournal().Count("ResetDevice"), 1u) << "an FPGA is reset first";
  EXPECT_EQ(Soft.Device.FakeJournal().Count("ProgramDevice"), 1u);
  EXPECT_EQ(Download->LastDownloadedFile(), Bit);
  EXPECT_EQ(FlowLastRunResult(Download.Get()), eFlowRun_Success);
  EXPECT_EQ(StateAfterUpdate(), eFlowState_UpToDate);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunIfOutOfDate, Flow, nullptr), eFlowRun_Success);
  EXPECT_EQ(Soft.Device.FakeJournal().Count("ProgramDevice"), 1u) << "nothing to do";

  // From here each condition is broken on its own: first the device state, then the file's time,
  // then the file's name. Restoring the programmed state brings back up to date without another
  // download, so the stage's memory survives a reset device.
  Soft.Driver.Results.GetDeviceState = eDeviceState_Reset;
  EXPECT_EQ(StateAfterUpdate(), eFlowState_Missing) << "the device lost its configuration";
  Soft.Driver.Results.GetDeviceState = eDeviceState_Programmed;
  EXPECT_EQ(StateAfterUpdate(), eFlowState_UpToDate);
  // A whole hour is added so that the result does not depend on how finely the file system stores
  // times.
  std::filesystem::last_write_time(Bit, std::filesystem::last_write_time(Bit) + std::chrono::hours(1));
  EXPECT_EQ(StateAfterUpdate(), eFlowState_Missing) << "the file was built again since";
  // The stage now looks for other.bit, which does not exist and is not the file it downloaded.
  OleCheck(Flow->SetBasePath(Utf8ToWide(Temp.Path("other.ncd"))));
  EXPECT_EQ(StateAfterUpdate(), eFlowState_Missing);
}

TEST_F(DownloadStageTest, AFailedDownloadFailsTheRun) {
  // This sets the device's own answer, not the driver's as elsewhere: it still reports reset after
  // programming, and the stage must take that as a failure.
  Soft.Device.Results.GetDeviceState = eDeviceState_Reset;
  // The sink has to exist before the run to collect the error box the stage raises.
  test::TErrorSink Boxes;
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Flow, nullptr), eFlowRun_Failure);
  EXPECT_EQ(Boxes.Texts(), std::vector<std::string>{"Failed To Program Device:XC3S400 on the board"});
  // A failed attempt is not remembered, so it cannot make the stage look up to date later.
  EXPECT_EQ(Download->LastDownloadedFile(), "");
  EXPECT_EQ(FlowLastRunResult(Flow.Get()), eFlowRun_Failure);
}

}  // namespace
}  // namespace qw
