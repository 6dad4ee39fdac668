/*
 * Tests the Altera report parsers, the placeholder replacement and the FPGA and CPLD flows against
 * scripted Quartus tools. The setup builds an installation whose version is on the accepted list,
 * a design with a blank in its name and the option files; a run then writes the project script,
 * calls one tool after another and sends summary lines to the runner. The flow tests change one
 * thing at a time, such as the device family, the synthesizer or an exit code, and check which
 * tools ran and which files they left.
 */
#include "fpga/AlteraFPGA.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Strings.h"
#include "design/RT_VHDLSynthesis.fakes.h"
#include "design/VHDLSynthesis.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "runtime/SpecialFolders.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The first heading resembles the wanted one but does not open the table. The indented "--" row
// and the row with 0 give no summary line, and the blank line ends the table, so the global clocks
// are not listed.
const char* const cFitReport =
    "; Fitter Summary ;\n"
    "; Fitter Resource Usage Summary                                  ;\n"
    "+---------------------------------------------+------------------+\n"
    "; Resource                                    ; Usage            ;\n"
    "; Total logic elements                        ; 1,234 / 4,608 ( 27 % ) ;\n"
    ";     -- Combinational with no register       ; 800              ;\n"
    "; Total registers                             ; 456              ;\n"
    "; User inserted logic elements                ; 0                ;\n"
    "; I/O pins                                    ; 12 / 89 ( 13 % ) ;\n"
    "\n"
    "; Global clocks ; 1 / 8 ( 13 % ) ;\n";

// Repeats the tsu row in upper case, which must not give a second line, and puts another clock
// below the settings heading, where the summary has already ended.
const char* const cTimingReport =
    "; Timing Analyzer Summary                                            ;\n"
    "; Type                         ; Slack ; Required Time ; Actual Time ;\n"
    "; Worst-case tsu               ; N/A   ; None          ; 4.459 ns    ;\n"
    "; Worst-case tco               ; N/A   ; None          ; 7.100 ns    ;\n"
    "; WORST-CASE TSU               ; N/A   ; None          ; 4.459 ns    ;\n"
    "; Clock Setup: 'clk'           ; 5.2 ns ; 50.00 MHz ( period = 20.000 ns ) ; 215.24 MHz ( period = 4.646 ns ) ;\n"
    "; Timing Analyzer Settings ;\n"
    "; Clock Setup: 'late'          ; 1 ns ; 1 MHz ; 2 MHz ;\n";

const char* const cTimeQuestReport =
    "; Fmax Summary ;\n"
    "; Fmax       ; Clock Name ; Note ;\n"
    "; 215.24     ; clk        ;      ;\n"
    "; Setup Summary ;\n";

std::vector<AnsiString> Lines(const char* Text) { return SplitText(Text, '\n'); }

TEST(AlteraReports, ResourceUsageAndTimingSummaries) {
  // Thousands commas stay, the blanks inside the percentage go: "1,234 / 4,608 ( 27 % )" becomes a
  // padded "1,234 / 4,608 (27%)". A plain count such as 456 has no total.
  EXPECT_EQ(ParseAlteraResourceReport(Lines(cFitReport)),
            (TSummaryLines{{"Total logic elements", "  1,234 /   4,608 (27%)"},
                           {"Total registers", " 456"},
                           {"I/O pins", "     12 /      89 (13%)"}}));
  // The tsu and tco rows get descriptive labels. For the clock only the frequencies are kept:
  // "50.00 MHz ( period = 20.000 ns )" goes into the label as 50.00 MHz.
  EXPECT_EQ(ParseAlteraTimingReport(Lines(cTimingReport)),
            (TSummaryLines{{"Minimum input required time before clock", " 4.459 ns"},
                           {"Maximum output delay after clock", " 7.100 ns"},
                           {"clk (Constraint = 50.00 MHz)", "215.24 MHz"}}));
  // Without a clock row the missing constraints come first.
  std::vector<AnsiString> NoClock = Lines(cTimingReport);
  // Index 5, counted from zero, is the row of 'clk'. The clock 'late' stays in the lines but
  // stands below the summary, so it does not count as a clock row.
  NoClock.erase(NoClock.begin() + 5);
  EXPECT_EQ(ParseAlteraTimingReport(NoClock).front(), (TSummaryLine{"No timing constraints.", ""}));
  // The frequency stands without a unit in this report; the heading "Setup Summary" closes the
  // table.
  EXPECT_EQ(ParseAlteraTimeQuestReport(Lines(cTimeQuestReport)), (TSummaryLines{{"clk", "215.24 MHz"}}));
}

TEST(AlteraPlaceholders, ValuesAreQuotedForTheScriptAndDefaultsServeWithoutAProject) {
  TFakeIDeviceFamily Cyclone;
  TDeviceHost Host;
  TFakeIDeviceInformation Device;
  DescribeDevice(Device, u"EP2C35F672C6N", u"Cyclone2", u"EP2C35", u"F672", u"6");
  Host.Families.Results.GetFamily = &Cyclone;
  // Only this key is known to the family, so the vendor's name "Cyclone II" is taken in place of
  // the device's own family text, Cyclone2.
  Cyclone.On.IsKeyValidForString = [](const AnsiString& Key) { return Boolean(Key == "NameUsedByVendor"); };
  Cyclone.Results.GetStringValueByKey = u"Cyclone II";
  RT_Workspace::TFakeIProject Project;
  Project.Results.DM_ProjectFullPath = u"/w/my [fpga].PrjFpg";
  // Both the dollar sign and the 0x are dropped, so the script gets 1234.
  Project.Results.DM_UserID = u"$0x1234";
  // Also checks that the blanks around the line are removed and that a placeholder in lower case,
  // .replaceprojectname, is still recognised.
  const char* const Line =
      "  set_global_assignment -name FAMILY \".ReplaceDeviceFamilyName\" -device .ReplaceDeviceName "
      "-project .replaceprojectname -id .ReplaceUserID -pld .ReplaceEnablePLDFlow "
      "-flag .ReplaceOptimizationFlag  ";
  // The project name comes from the project's path without its extension, with the blank and the
  // brackets escaped. The device name loses its final N.
  EXPECT_EQ(Altera_ReplaceLine(Line, nullptr, &Project, &Device, true, ltScript, "design"),
            "set_global_assignment -name FAMILY \"Cyclone\\ II\" -device EP2C35F672C6 -project "
            "my\\ \\[fpga\\] -id 1234 -pld 1 -flag cyclone_optimization_technique");
  // Without a project the base name in the last argument serves as the project name, quoted for
  // the command line this time, and the user ID is FFFFFFFF.
  EXPECT_EQ(Altera_ReplaceLine(".ReplaceProjectName .ReplaceUserID", nullptr, nullptr, &Device, false, ltCommandLine,
                               "my design"),
            "\"my design\" FFFFFFFF");
  // The placeholder becomes #, which makes the rest of the line a Tcl comment. With an accepted
  // version, as in TQuartusSetup, it becomes empty and the line takes effect.
  EXPECT_EQ(Altera_ReplaceLine(".ReplaceAddTimeQuestFile x", nullptr, nullptr, nullptr, false, ltScript, ""), "# x")
      << "no accepted Quartus installed";
}

// A Quartus 7.2 installation with every tool and its option files, a design, a runner and the FPGA
// or CPLD flow.
struct TQuartusSetup {
  // Declared first because the environment scope below asks it for a path, and destroyed last
  // because the flow works in its folders.
  TToolTree T;
  test::TEnvScope Quartus{"QUARTUS_ROOTDIR", T.Path("quartus").c_str()};
  TFakeIProcessFlowRunner Runner;
  TFakeITesselDriver Driver;
  TWorkspaceFixture W;
  ComPtr<TProcessFlowCategory> Flow;

  explicit TQuartusSetup(bool Cpld = false) {
    SetInstallationFolder(T.Path("install"));
    for (const char* Tool : {"Quartus_sh", "Quartus_Map", "Quartus_Fit", "Quartus_Tan", "Quartus_Sta", "Quartus_Asm",
                             "Quartus_Cpf", "Quartus_Cmd"})
      T.AddTool("quartus/bin64", std::string(Tool) + ".exe");
    T.Write("quartus/readme.txt", "Quartus II Version 7.2 Build 151\n");
    // Must name the same version as the readme. Otherwise this Quartus would not be an accepted
    // one, and the SDC line of the project script would be commented out.
    T.Write("install/System/AlteraVersions.Txt", "7.2\n");
    // The head goes to the tool's command line and the commands go to the script file. TimeQuest
    // is off by default, so the classic timing analyser runs unless the device family asks for the
    // other one.
    T.Write("install/System/DefaultOptions_Quartus.xml",
            "<o><script pos='head'>-t .ReplaceProjectName.tcl</script>"
            "<command pos='head'>project_new .ReplaceProjectName -overwrite\n"
            "set_global_assignment -name DEVICE .ReplaceDeviceName\n"
            ".ReplaceAddTimeQuestFile set_global_assignment -name SDC_FILE .ReplaceProjectName.sdc</command>"
            "<command_filename>.ReplaceProjectName.tcl</command_filename>"
            "<section Id='Timing'><option id='Use TimeQuest Timing Analyzer'>"
            "<default_value>False</default_value></option></section></o>");
    T.Write("install/System/DefaultOptions_Quartus_Tan.xml",
            "<o><section Id='Timing'><option id='Skip Timing Analysis'><default_value>False"
            "</default_value></option></section></o>");
    DescribeDevice(Driver, u"EP2C35F672C6N", u"Cyclone2", u"EP2C35", u"F672", u"6");
    // The blank in the design's name takes each script, parameter and output file of the flow
    // through the quoting.
    T.Write("proj/my design.edf", "(edif)");
    T.Write("fit.rpt", cFitReport);
    T.Write("tan.rpt", cTimingReport);
    T.Write("sta.rpt", cTimeQuestReport);
    if (Cpld) Flow = ComPtr<TProcessFlowCategory>(new TProcessFlow_AlteraCPLD(&Driver));
    else Flow = ComPtr<TProcessFlowCategory>(new TProcessFlow_AlteraFPGA(&Driver));
    OleCheck(Flow->SetBasePath(Utf8ToWide(T.Path("proj/my design"))));
    OleCheck(Flow->ProjectChanged(u""));
  }
  ~TQuartusSetup() {
    // The stages go first, while the driver they were given is still alive.
    OleCheck(Flow->ClearChildren());
    SetInstallationFolder("");
  }
  std::vector<std::string> Summary() { return SummaryCalls(Runner); }
};

// File names are in quotes here because of the blank. The list has lines for both timing
// analysers, and the lines of the one that is not started have no effect.
const char* const cQuartusTools =
    "Quartus_sh write \"my design.qpf_orig\"\n"
    "Quartus_Map write \"my design.map.rpt\"\n"
    "Quartus_Fit copy fit.rpt \"my design.fit.rpt\"\n"
    "Quartus_Tan copy tan.rpt \"my design.tan.rpt\"\n"
    "Quartus_Sta copy sta.rpt \"my design.sta.rpt\"\n"
    "Quartus_Asm write \"my design.rbf\"\n";

TEST(AlteraFlow, RunsTheProjectScriptAndEveryToolOnTheProject) {
  TQuartusSetup S;
  S.T.Scenario(cQuartusTools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.CalledTools(), "Quartus_sh Quartus_Map Quartus_Fit Quartus_Tan Quartus_Asm");
  const std::vector<std::string> Calls = S.T.Calls();
  EXPECT_EQ(Calls[0], "Quartus_sh\t" + S.T.Path("proj") + "\t-t\tmy design.tcl");
  // The blank belongs to the parameter: a tab separates the recorded parameters, so "my design" is
  // a single one.
  EXPECT_EQ(Calls[1], "Quartus_Map\t" + S.T.Path("proj") + "\tmy design");
  // The script names the project as one Tcl word; Quartus 7.2 takes the timing file.
  EXPECT_EQ(S.T.Read("proj/my design.tcl"),
            "project_new my\\ design -overwrite\n"
            "set_global_assignment -name DEVICE EP2C35F672C6\n"
            " set_global_assignment -name SDC_FILE my\\ design.sdc\n");
  const std::vector<std::string> Summary = S.Summary();
  // Three resource lines come first, then tsu, tco and the clock, so index 5 is the clock.
  ASSERT_EQ(Summary.size(), 3u + 3u);
  EXPECT_EQ(Summary[0],
            "AddSummaryLine('Device Resources - Usage Summary', 'Total logic elements', "
            "'  1,234 /   4,608 (27%)', '" +
                S.T.Path("proj/my design.fit.rpt") + "')");
  EXPECT_EQ(Summary[5],
            "AddSummaryLine('Design Statistics - Timing Summary', "
            "'clk (Constraint = 50.00 MHz)', '215.24 MHz', '" +
                S.T.Path("proj/my design.tan.rpt") + "')");
}

TEST(AlteraFlow, TimeQuestWritesTheTimingStagesOutputAndAFailingFitterStopsTheFlow) {
  {
    TQuartusSetup S;
    S.T.Scenario(cQuartusTools);
    // The family alone brings in TimeQuest here; the option in the file still says False.
    S.Driver.Results.GetFamilyName = u"ArriaGX";
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
    EXPECT_EQ(S.T.CalledTools(), "Quartus_sh Quartus_Map Quartus_Fit Quartus_Sta Quartus_Asm");
    EXPECT_EQ(S.T.Calls()[3], "Quartus_Sta\t" + S.T.Path("proj") + "\tmy design\t--sdc=my design_sta.sdc");
    // Child 3 is the timing stage, after script, map and fitter. The checked cast gives null for
    // another type, and the assertion then ends the test before the pointer is used.
    auto* Tan = dynamic_cast<TFlowStage_Altera_QuartusTan*>(
        static_cast<TAbstractProcessFlow*>(OleCheck(&IProcessFlow::GetChildStage, S.Flow, 3).Get()));
    ASSERT_TRUE(Tan);
    // The stage's output is the report the timing analyser wrote: the design is up to date.
    EXPECT_EQ(Tan->ApplicationName(), "Quartus_Sta");
    // The output name follows the tool that ran. Were it still TAN.RPT, a file this run never
    // made, the stage could not count as up to date below.
    EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::OutputDescription, Tan)), "my design.STA.RPT");
    OleCheck(&IProcessFlow::UpdateFlowState, S.Flow);
    EXPECT_EQ(Integer(OleCheck(&IProcessFlow::FlowState, Tan)), Integer(eFlowState_UpToDate));
    // Without TimeQuest the next run goes back to the classic analyser and its report.
    S.Driver.Results.GetFamilyName = u"Cyclone2";
    EXPECT_EQ(OleCheck(&IProcessFlow::Run, Tan, &S.Runner), eFlowRun_Success);
    EXPECT_EQ(Tan->ApplicationName(), "Quartus_Tan");
    EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::OutputDescription, Tan)), "my design.TAN.RPT");
  }
  // One workspace at a time: the first setup is gone before the second starts.
  TQuartusSetup F;
  // The fitter writes its report and then exits with 1, so the exit code alone stops the flow
  // before the timing analyser and the assembler.
  F.T.Scenario(std::string(cQuartusTools) + "Quartus_Fit exit 1\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, F.Flow, &F.Runner), eFlowRun_Failure);
  EXPECT_EQ(F.T.CalledTools(), "Quartus_sh Quartus_Map Quartus_Fit");
}

TEST(AlteraFlow, AProjectSynthesizedByQuartusSkipsTheScriptAndMapWithoutEmptyingTheirFiles) {
  RT_VHDLSynthesis::TFakeIVHDLSynthesizer Synthesizer;
  RT_Workspace::TFakeIProject Project;
  TQuartusSetup S;
  // Declared after S and so destroyed before it. The test therefore takes the project away from
  // the flow at its end, while this host still exists.
  TEditorHost Editor(Synthesizer);
  Synthesizer.Results.VHDL_GetCurrentSynthesizer = u"Altera Quartus II";
  Project.Results.DM_ProjectFullPath = u"/w/board.PrjFpg";
  S.W.Workspace.Results.DM_GetProjectFromPath = &Project;
  OleCheck(S.Flow->ProjectChanged(u"/w/board.PrjFpg"));
  S.T.Scenario(cQuartusTools);
  // These three files are the results of the two stages to be skipped. The report has a text of
  // its own, so the check after the run shows that skipping neither emptied nor replaced it.
  S.T.Write("proj/my design.qpf", "project");
  S.T.Write("proj/my design.qpf_orig", "original");
  S.T.Write("proj/my design.MAP.RPT", "mapped before");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.CalledTools(), "Quartus_Fit Quartus_Tan Quartus_Asm");
  EXPECT_EQ(S.T.Read("proj/my design.MAP.RPT"), "mapped before");
  S.W.Workspace.Results.DM_GetProjectFromPath = nullptr;
  OleCheck(S.Flow->ProjectChanged(u""));
}

TEST(AlteraFlow, TheCpldFlowConvertsItsProgrammingFileToVectorsAtTheFamilysSpeed) {
  TFakeIDeviceFamily Max2;
  TDeviceHost Host;
  Host.Families.Results.GetFamily = &Max2;
  // The family knows only the speed key, and its value goes unchanged behind -q, giving -q10Mhz in
  // the converter's parameters.
  Max2.On.IsKeyValidForString = [](const AnsiString& Key) { return Boolean(Key == "SVFSpeed"); };
  Max2.Results.GetStringValueByKey = u"10Mhz";
  TQuartusSetup S(true);
  // The assembler has to write the pof file too, because that is what the converter reads.
  const std::string Tools = std::string(cQuartusTools) + "Quartus_Asm write \"my design.pof\"\n";
  S.T.Scenario(Tools + "Quartus_Cpf print Info: converted\nQuartus_Cpf write \"my design.svf\" SIR 10 TDI (0AC);\n");
  S.T.Write("proj/my design.SVF", "old vectors");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.CalledTools(), "Quartus_sh Quartus_Map Quartus_Fit Quartus_Tan Quartus_Asm Quartus_Cpf");
  const std::string Proj = S.T.Path("proj");
  // Input and output are full paths, each a single parameter in spite of the blank in the name.
  EXPECT_EQ(S.T.Calls().back(), "Quartus_Cpf\t" + Proj + "\t-c\t-n\tP\t-q10Mhz\t-g5.0\t" + Proj + "/my design.pof\t" +
                                    Proj + "/my design.svf");
  EXPECT_EQ(S.T.Read("proj/my design.~.SVF"), "old vectors") << "the earlier file is kept aside";
  EXPECT_EQ(S.T.Read("proj/my design.svf"), "SIR 10 TDI (0AC);\n");
  EXPECT_TRUE(Posted(S.W.Workspace, "DM_AddOutputLine('Info: converted'")) << "the converter's lines";
  EXPECT_TRUE(Posted(S.W.Messages, "Quartus_Csf - Completed Successfully"));

  // A converter that makes nothing fails the stage, and with it the flow.
  S.T.Scenario(Tools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
  EXPECT_TRUE(Posted(S.W.Messages, "Quartus_Csf - Failed To Generate File : my design.svf"));
  // Child 4 is the assembler stage: the conversion is a second step inside it and has no stage of
  // its own, so a failed converter makes this stage fail.
  EXPECT_EQ(FlowLastRunResult(OleCheck(&IProcessFlow::GetChildStage, S.Flow, 4).Get()), eFlowRun_Failure);
}

TEST(AlteraFlow, TheCompilerStageMakesAProgrammingFileFromItsScript) {
  TQuartusSetup S;  // its compiler is "Quartus_Cmd", as the tool discovery names it
  // Built on its own and not taken from the flow, so it needs its own base path; from that it
  // derives the script, output and report names.
  ComPtr<TFlowStage_Altera_GeneratePofFile> Stage(new TFlowStage_Altera_GeneratePofFile(&S.Driver));
  OleCheck(Stage->SetBasePath(Utf8ToWide(S.T.Path("proj/my design"))));
  S.T.Write("proj/my design.tclq", "compile");
  // Written with a small c although the tool file is Quartus_Cmd.exe; the names still match, and
  // the recorded call shows the file's spelling.
  S.T.Scenario("Quartus_cmd write \"my design.pof\"\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Stage, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.Calls(),
            std::vector<std::string>{"Quartus_Cmd\t" + S.T.Path("proj") + "\t-f\t" + S.T.Path("proj/my design.tclq")});
  EXPECT_EQ(FlowStageName(Stage.Get()), "Quartus Compiler");
  EXPECT_EQ(OleCheck(&IProcessFlow::ReportCount, Stage), 2);
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::ReportPath, Stage, 1)), S.T.Path("proj/my design.RPT"));
  // Now the compiler writes nothing and exits with 3; the pof file left by the first run must not
  // turn that into a success.
  S.T.Scenario("Quartus_cmd exit 3\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Stage, &S.Runner), eFlowRun_Failure);
}

}  // namespace
}  // namespace qw
