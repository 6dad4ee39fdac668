#include "fpga/XilinxFPGA.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Format.h"
#include "base/Strings.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"
#include "runtime/SpecialFolders.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The last line gives a slice count again, after the gate count. None of the expected summary
// lines contains 999, so a parser that picks up this later line is noticed at once.
const char* const cMapReport =
    "Design Summary\n"
    "Logic Utilization:\n"
    "  Number of Slice Flip Flops:          45 out of   7,168    1%\n"
    "  Number of 4 input LUTs:              80 out of   7,168    1%\n"
    "Logic Distribution:\n"
    "  Number of occupied Slices:           60 out of   3,584    1%\n"
    "    Number of Slices containing only related logic:      60 out of      60  100%\n"
    "  Total Number 4 input LUTs:           95 out of   7,168    1%\n"
    "    Number used as logic:              80\n"
    "  Number of bonded IOBs:               12 out of     141    8%\n"
    "  Number of GCLKs:                      1 out of       8   12%\n"
    "Total equivalent gate count for design:  1,234\n"
    "  Number of Slices:  999 out of 999 100%\n";

// The unconstrained block and the line "Never read" must leave no trace in the summary. Only the
// named constraint and the three statistics above that line give entries.
const char* const cTraceReport =
    "Timing constraint: TS_clk = PERIOD TIMEGRP \"clk\" 20 ns HIGH 50%;\n"
    "\n"
    " 1234 paths analyzed, 2 timing errors detected. (2 setup errors, 0 hold errors)\n"
    " Minimum period is   9.876ns.\n"
    "--------------------------------------------------------------------------------\n"
    "Timing constraint: Unconstrained = 3 items\n"
    "Design statistics:\n"
    "   Minimum period:   9.876ns{1}   (Maximum frequency: 101.256MHz)\n"
    "   Minimum input required time before clock:   3.210ns\n"
    "   Maximum output delay after clock:   7.654ns\n"
    "   Never read:   1.000ns\n";

// Turns a period in nanoseconds into the expected text: 20 gives 1000 / 20 = 50 MHz. Formatting
// the value here saves working out the rounding by hand.
AnsiString MHz(Double Period) { return FloatToStrF(1000.0 / Period, ffFixed, 5, 3) + " MHz"; }

TEST(XilinxReports, MapUtilizationBecomesSortedAlignedSummaryLines) {
  std::vector<AnsiString> Lines;
  for (const AnsiString& L : SplitText(cMapReport, '\n')) Lines.push_back(L);
  // The used count fills five columns, the total seven after the slash and the percentage five
  // before its sign, so the values line up when shown below each other. The order is checked too:
  // "Slices with only related logic" stands before the shorter "Slices".
  const TSummaryLines Expected = {
      {"4-Input LUTs - Logic", "   80 /  7,168    1%"},
      {"4-Input LUTs - Total", "   95 /  7,168    1%"},
      {"Global Clocks", "    1 /      8   12%"},
      {"I/O Pins", "   12 /    141    8%"},
      {"Slice Flip Flops", "   45 /  7,168    1%"},
      {"Slices with only related logic", "   60 /     60  100%"},
      {"Slices", "   60 /  3,584    1%"},
  };
  EXPECT_EQ(ParseXilinxMapReport(Lines), Expected);
  // The example of a line whose "/" stands at position 5.
  EXPECT_EQ(ParseXilinxMapReport({"Logic Utilization:", "Number of Slices: 123 out of 9,312 1%"}),
            (TSummaryLines{{"Slices", "  123 /9,312 1%"}}));
}

TEST(XilinxReports, TimingConstraintsAndStatistics) {
  std::vector<AnsiString> Lines;
  for (const AnsiString& L : SplitText(cTraceReport, '\n')) Lines.push_back(L);
  // The first entry joins three facts: the caption shows the 20 ns asked for, as a frequency and
  // without the TS_ prefix, and the value shows the 9.876 ns reached and the error count.
  const TSummaryLines Expected = {
      {"clk (Constraint = " + MHz(20) + ")", MHz(9.876) + "  [2 Timing Errors Detected]"},
      {"Maximum Frequency", MHz(9.876)},
      {"Minimum input required time before clock", " 3.210 ns"},
      {"Maximum output delay after clock", " 7.654 ns"},
  };
  EXPECT_EQ(ParseXilinxTraceReport(Lines), Expected);
  EXPECT_EQ(ParseXilinxTraceReport({}), (TSummaryLines{{"No timing constraints.", ""}}));
  struct Case {
    const char* Period;
    AnsiString Frequency;
  };
  // The unit sets the scale, whatever its case: 4 us is 250 kHz and 2 ms is 500 Hz. A zero period,
  // text that is no number and a number without a unit come back unchanged.
  const Case Cases[] = {{"20ns", MHz(20)},
                        {"4us", FloatToStrF(250, ffFixed, 5, 3) + " kHz"},
                        {"2MS", FloatToStrF(500, ffFixed, 5, 3) + "  Hz"},
                        {"0ns", "0ns"},
                        {"xns", "xns"},
                        {"12", "12"}};
  for (const Case& C : Cases) EXPECT_EQ(PeriodToFrequency(C.Period), C.Frequency) << C.Period;
}

// An installed ISE of the given version with every tool of the FPGA flow, its option files, and
// a design folder.
struct TXilinxSetup {
  TToolTree T;
  // The initializer calls T.Path, so T has to stay declared before this member.
  test::TEnvScope Xilinx{"XILINX", T.Path("ise").c_str()};
  TFakeIProcessFlowRunner Runner;
  TFakeITesselDriver Driver;
  TWorkspaceFixture W;
  // Declared after the driver whose address it is given, so the flow is released before the driver
  // is destroyed.
  ComPtr<TProcessFlow_XilinxFPGA> Flow;
  std::string Design;

  // Version goes into the installed fileset.txt, while the list of known versions stays the same.
  // With Tools false the option files are still written but no tool program is, so a stage gets as
  // far as looking for its tool.
  explicit TXilinxSetup(const char* Version = "10.1i", const char* Folder = "proj", bool Tools = true) {
    SetInstallationFolder(T.Path("install"));
    if (Tools)
      for (const char* Tool : {"NGDBuild", "MAP", "PAR", "trce", "Bitgen", "PromGen"})
        T.AddTool("ise/bin/nt64", std::string(Tool) + ".exe");
    T.Write("ise/fileset.txt", std::string("ISE version=") + Version + "\n");
    T.Write("install/System/XilinxVersions.Txt", "10.1i\n11.1\n");
    auto Options = [&](const char* File, const std::string& Head, const std::string& Sections = "") {
      T.Write(std::string("install/System/") + File, "<o><script pos='head'>" + Head + "</script>" + Sections + "</o>");
    };
    Options("DefaultOptions_Xilinx_NGBuild.xml",
            "-intstyle ise -dd .ReplaceTemporaryDirectory -p .ReplaceDeviceName "
            ".ReplaceConstraintParameters .ReplaceInputFile .ReplaceOutputFile");
    Options("DefaultOptions_Xilinx_MAP.xml", "-p .ReplaceDeviceName -o .ReplaceOutputFile .ReplaceInputFile");
    Options("DefaultOptions_Xilinx_PAR.xml", "-w .ReplaceInputFile .ReplaceOutputFile .ReplaceConstraintParameters");
    Options("DefaultOptions_Xilinx_Trace.xml", "-v 3 .ReplaceInputFile .ReplaceConstraintParameters",
            "<section Id='Trace'><option id='Skip Timing Analysis'><default_value>False</default_value>"
            "</option></section>");
    // $Clk.Value takes the value of the option whose flag is Clk. Its default JtagClk therefore
    // reaches the tool as StartUpClk:JtagClk, and the second Bitgen run has cclk in its place.
    Options("DefaultOptions_Xilinx_Bitgen.xml",
            "-w -g StartUpClk:$Clk.Value -g UserID:.ReplaceUserID -g Name:.ReplaceProjectName "
            ".ReplaceInputFile .ReplaceOutputFile",
            "<section Id='Startup'><option id='FPGA Start-Up Clock'><kind>string</kind><flag>Clk</flag>"
            "<default_value>JtagClk</default_value></option></section>");
    // The default target is none, which is why PromGen is installed but does not appear among the
    // called tools.
    Options("DefaultOptions_Xilinx_PROM.xml", "-u 0 .ReplaceInputFile",
            "<section Id='PROM'><option id='Target PROM'><kind>enum</kind><values>none xcf02s</values>"
            "<default_value>none</default_value></option><option id='Prom Size(s) (K)'>"
            "<kind>integer</kind></option><option id='Format'><kind>enum</kind><values>mcs exo</values>"
            "<default_value>mcs</default_value></option></section>");
    DescribeDevice(Driver, u"XC3S400-4PQ208C", u"Spartan3", u"xc3s400", u"pq208", u"4");
    Design = T.Path(std::string(Folder) + "/design");
    T.Write(std::string(Folder) + "/design.EDF", "(edif design)");
    T.Write(std::string(Folder) + "/design.ucf", "NET clk LOC = P1;");
    T.Write("map.mrp", cMapReport);
    T.Write("trace.twr", cTraceReport);
    Flow = ComPtr<TProcessFlow_XilinxFPGA>(new TProcessFlow_XilinxFPGA(&Driver));
    OleCheck(Flow->SetBasePath(Utf8ToWide(Design)));
    OleCheck(Flow->ProjectChanged(u""));
  }
  // The child stages are cleared while the flow and the driver still exist. The installation
  // folder is set outside this object, so it is reset for the next test.
  ~TXilinxSetup() {
    OleCheck(Flow->ClearChildren());
    SetInstallationFolder("");
  }
  // Gives the arguments of the first logged call of the tool, or an empty list if it was not
  // called. The tab in the comparison keeps a name from matching a longer one that starts the same
  // way.
  std::vector<std::string> Args(const std::string& Tool) {
    for (const std::string& C : T.Calls())
      if (C.starts_with(Tool + "\t")) return SplitArgs(C);
    return {};
  }
  // A log line holds the tool, its working folder and then the arguments, separated by tabs. The
  // first two fields are skipped, so the line must have at least these two.
  static std::vector<std::string> SplitArgs(const std::string& Call) {
    std::vector<std::string> R;
    for (const AnsiString& A : SplitText(Call, '\t')) R.push_back(A);
    return std::vector<std::string>(R.begin() + 2, R.end());
  }
  std::vector<std::string> Summary() { return SummaryCalls(Runner); }
  // The qualification is needed because this member hides the function of the same name in the
  // namespace.
  bool Posted(const std::string& Text) { return qw::Posted(W.Messages, Text); }
};

// Each tool plays the lines with its name in the order written. The two Bitgen runs cannot be told
// apart here, so each of them writes all three files.
const char* const cGoodTools =
    "NGDBuild write design.ngd\n"
    "MAP write design_map.ncd\n"
    "MAP copy map.mrp design_map.mrp\n"
    "MAP print WARNING:Pack:249 - unused\n"
    "PAR write design.ncd\n"
    "trce write design.twr\n"
    "trce copy trace.twr design.twr\n"
    "Bitgen write design.bit\n"
    "Bitgen write design_cclk.bit\n"
    "Bitgen write design.rbt\n";

TEST(XilinxFlow, RunsEveryStageInOrderWithItsPlaceholdersAndReports) {
  TXilinxSetup S;
  S.T.Scenario(cGoodTools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.CalledTools(), "NGDBuild MAP PAR trce Bitgen Bitgen") << "no PROM is targeted";
  const std::string Proj = S.T.Path("proj");
  EXPECT_EQ(S.Args("NGDBuild"),
            (std::vector<std::string>{"-intstyle", "ise", "-dd", Proj + "/_ngo", "-p", "xc3s400-pq208-4", "-uc",
                                      Proj + "/design.ucf", "design.EDF", "design.ngd"}));
  EXPECT_EQ(S.Args("MAP"), (std::vector<std::string>{"-p", "xc3s400-pq208-4", "-o", "design_map.ncd", "design.ngd"}));
  EXPECT_EQ(S.Args("PAR"), (std::vector<std::string>{"-w", "design_map.ncd", "design.ncd", Proj + "/design_map.pcf"}));
  // Bitgen runs twice, the second time for the configuration clock; the project-less flow takes
  // defaults for the user code and the project name.
  std::vector<std::string> Bitgen;
  for (const std::string& C : S.T.Calls())
    if (C.starts_with("Bitgen")) Bitgen.push_back(C);
  ASSERT_EQ(Bitgen.size(), 2u);
  EXPECT_EQ(TXilinxSetup::SplitArgs(Bitgen[0]),
            (std::vector<std::string>{"-w", "-g", "StartUpClk:JtagClk", "-g", "UserID:FFFFFFFF", "-g", "Name:design",
                                      "design.ncd", "design.bit"}))
      << "the input file as the tool wrote it";
  EXPECT_EQ(TXilinxSetup::SplitArgs(Bitgen[1])[2], "StartUpClk:cclk");
  EXPECT_EQ(TXilinxSetup::SplitArgs(Bitgen[1]).back(), "design_cclk.bit");
  EXPECT_EQ(S.Flow->Name(), "Build");
  EXPECT_EQ(S.T.Read("proj/design.npl"),
            "JDF G\nPROJECT design\nDESIGN design\nDEVFAM Spartan3\nDEVICE xc3s400\nDEVPKG pq208\n"
            "DEVSPEED -4\nDEVTOPLEVELMODULETYPE EDIF\nSOURCE design.EDF\nDEPASSOC design design_BUILD.ucf\n");
  const std::vector<std::string> Summary = S.Summary();
  // Seven lines come from the map report and four from the timing report, so index 7 below is the
  // first timing line.
  ASSERT_EQ(Summary.size(), 7u + 4u);
  EXPECT_EQ(Summary[0],
            "AddSummaryLine('Device Resources - Usage Summary', '4-Input LUTs - Logic', "
            "'   80 /  7,168    1%', '" +
                Proj + "/design_map.mrp')");
  EXPECT_TRUE(Summary[7].starts_with("AddSummaryLine('Design Statistics - Timing Summary', 'clk ("));
  EXPECT_TRUE(S.Posted("Class=ProcessFlowWarning|Text=WARNING:Pack:249 - unused|Source=Map"));
  EXPECT_TRUE(S.Posted("Bitgen - Completed Successfully"));
  EXPECT_EQ(FlowStateOf(S.Flow.Get()), eFlowState_Missing) << "not updated by the run";
  OleCheck(&IProcessFlow::UpdateFlowState, S.Flow);
  EXPECT_EQ(FlowStateOf(S.Flow.Get()), eFlowState_UpToDate);
}

TEST(XilinxFlow, TheDeviceBeingProgrammedNamesTheNetlistItsConfigurationMakes) {
  RT_VHDLSynthesis::TFakeIVHDLSynthesizer Synthesizer;
  RT_SoftDevices::TFakeIDeviceLink Link;
  TXilinxSetup S;
  TEditorHost Editor(Synthesizer);
  Link.Results.GetConfiguration = u"Board1";
  // Only the configuration Board1 gives EDN. Both design.EDN and design.EDF exist in the folder,
  // so finding the EDN file among the arguments shows that the configuration of the linked device
  // was asked for.
  Synthesizer.On.VHDL_GetOutputFileExtension = [](RT_Workspace::IProject*, const WideString& Config) {
    return WideString(Config == u"Board1" ? u"EDN" : u"EDF");
  };
  S.Runner.Results.GetCurrentHardDevice = static_cast<IInterface*>(&Link);
  S.T.Write("proj/design.EDN", "(edif)");
  S.T.Scenario(cGoodTools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.Args("NGDBuild")[8], "design.EDN");
  S.Runner.Results.GetCurrentHardDevice = nullptr;
}

TEST(XilinxFlow, AFailingToolStopsTheFlowByItsExitCode) {
  TXilinxSetup S;
  // The exit line comes after the other MAP lines, so MAP still writes its output and report
  // before it ends with 3. That is why seven map lines are expected and no timing lines.
  S.T.Scenario(std::string(cGoodTools) + "MAP exit 3\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
  EXPECT_EQ(S.T.CalledTools(), "NGDBuild MAP");
  EXPECT_TRUE(S.Posted("MAP - Exited With Code 3"));
  // The map report is still read.
  EXPECT_EQ(S.Summary().size(), 7u);
}

TEST(XilinxFlow, PlaceholdersStayOneWordInAFolderWithBlanks) {
  TXilinxSetup S("10.1i", "my proj");
  S.T.Scenario(cGoodTools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  const std::vector<std::string> Args = S.Args("NGDBuild");
  // A folder path broken at its blank would raise this count above ten and shift the positions
  // checked below.
  ASSERT_EQ(Args.size(), 10u);
  EXPECT_EQ(Args[3], S.T.Path("my proj/_ngo"));
  EXPECT_EQ(Args[7], S.T.Path("my proj/design.ucf"));
}

TEST(XilinxFlow, ObsoleteDevicesAndMissingToolsEndTheBuildWithAMessage) {
  {
    TXilinxSetup S("11.1");
    S.T.Scenario(cGoodTools);
    S.Driver.Results.GetFamilyName = u"Virtex2P";
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
    EXPECT_TRUE(S.Posted("Text=Device Obsolescence"));
    EXPECT_TRUE(S.Posted("Text=\xE2\x80\xA2 Virtex-II Pro       |"));
    EXPECT_EQ(S.T.CalledTools(), "");
  }
  {
    TXilinxSetup S("10.1i", "proj", false);
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
    EXPECT_TRUE(S.Posted("NGDBuild - Tool Not Found"));
  }
}

TEST(XilinxFlow, PartNamesFollowTheInstalledVersion) {
  TXilinxSetup New("10.1i");
  // The smart pointer returned here is temporary, so the raw pointer stays valid only because the
  // flow keeps its child stage.
  auto* Build = static_cast<TFlowStage_Xilinx_Build*>(OleCheck(&IProcessFlow::GetChildStage, New.Flow, 0).Get());
  EXPECT_EQ(Build->FPGAPartName(), "xc3s400-pq208-4");
  EXPECT_EQ(Build->CPLDPartName(), "xc3s400-4-pq208");
  // The version files change while the stage already exists, and the next part name follows them.
  // A version remembered from the first call would still give the form with the speed grade last.
  New.T.Write("ise/fileset.txt", "ISE version=9.2i\n");
  New.T.Write("install/System/XilinxVersions.Txt", "9.2i\n");
  EXPECT_EQ(Build->FPGAPartName(), "xc3s400-4pq208");
  EXPECT_EQ(GetInternalXilinxFamilyName("coolrunner2"), "XBR");
}

}  // namespace
}  // namespace qw
