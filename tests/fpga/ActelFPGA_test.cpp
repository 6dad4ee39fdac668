#include "fpga/ActelFPGA.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FlowTestKit.h"
#include "base/Modules.h"
#include "base/Strings.h"
#include "runtime/Startup.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/HostExports.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"
#include "runtime/SpecialFolders.h"
#include "host-contract/VFSAPI.h"
#include "support/WorkspaceFixture.h"

// The host's file copy, as this test program plays the host: the file goes into the folder.
namespace {
// Shared by the exported copy function and the test that reads it; that test clears it before each
// case.
std::vector<std::string> VfsCopies;
}  // namespace

// Records the request, copies the file under its own name into the folder and answers with the
// full target path, written into the caller's buffer of the given size.
QW_HOST_EXPORT void VFSAPI_VFS_CopyFile(const qw::AnsiChar* Source, const qw::AnsiChar* TargetFolder,
                                        qw::AnsiChar* Result, qw::Integer Size) {
  VfsCopies.push_back(std::string(Source) + " -> " + TargetFolder);
  const std::filesystem::path Target = std::filesystem::path(TargetFolder) / std::filesystem::path(Source).filename();
  // Overwriting is needed because two cases of the copy test put the same file into the same
  // folder; without it the second copy would throw.
  std::filesystem::copy_file(Source, Target, std::filesystem::copy_options::overwrite_existing);
  qw::AnswerInBuffer(Target.string(), Result, Size);
}

namespace qw {

using namespace RT_SoftDevices;

namespace {

// Covers the rows that must not add a summary line: the lower-case core row and the repeated CORE
// row come after a CORE that was already taken, and the last row stands below "Global
// Information:". The PLL row shows that a resource with no use is still listed.
const char* const cCompileReport =
    "Compile report:\n"
    "===============\n"
    "    CORE                       Used:    123  Total:   3072   (4.00%)\n"
    "    IO (W/ clocks)             Used:     12  Total:     68   (17.65%)\n"
    "    core                       Used:      9  Total:      9   (100%)\n"
    "    PLL                        Used:      0  Total:      1   (0.00%)\n"
    "    CORE                       Used:    123  Total:   3072   (4.00%)\n"
    "Global Information:\n"
    "    CORE  Used: 9 Total: 9\n";

// The unit sticks to the number and its case varies: 80Mhz must come out as "80 MHz". The row "1
// 2" has too few columns for a clock and gives no line.
const char* const cClockReport =
    "Section Clock Frequency\n"
    "  Actual  Required  Clock\n"
    "  120.5MHz  100.0MHz  clk   (met)\n"
    "  80Mhz 50Mhz clk2\n"
    "  1 2\n"
    "End Section\n";

// Has one CRC of four characters and one of five; the patch sets the first to 0000 and leaves the
// second as it is.
const char* const cStapl = "NOTE \"CREATOR\" \"Designer\";\nCRC ABCD;\nCRC 12345;\nACTION PROGRAM;\n";

std::vector<AnsiString> Lines(const char* Text) { return SplitText(Text, '\n'); }

TEST(ActelReports, ResourceAndTimingSummaries) {
  EXPECT_EQ(ParseActelCompileReport(Lines(cCompileReport)),
            (TSummaryLines{{"CORE", "  123 /   3072   (4.00%)"},
                           {"IO (W/ clocks)", "   12 /     68   (17.65%)"},
                           {"PLL", "    0 /      1   (0.00%)"}}));
  // The usage text moves into the label, with its blanks closed up and "percent" turned into a
  // sign, and the value stays empty. The package row gives no line, and nothing after "Constraints
  // processed" is read.
  EXPECT_EQ(ParseActelImporterReport({"Importer Summary", "================", "Part-Package: A3P250",
                                      "  Combinational  -->  Usage: 45 of 6144    (1 percent)", "Constraints processed",
                                      "x: 1"}),
            (TSummaryLines{{"Combinational (45 of 6144 (1 %))", ""}}));
  EXPECT_EQ(ParseActelClockFrequencyReport(Lines(cClockReport)),
            (TSummaryLines{{"clk (Constraint = 100.0 MHz)", "120.5 MHz"}, {"clk2 (Constraint = 50 MHz)", "80 MHz"}}));
  // An empty clock report still gives one line that says there are no constraints, whereas the
  // summary parser below gives an empty list when it finds no clock.
  EXPECT_EQ(ParseActelClockFrequencyReport({}), (TSummaryLines{{"No timing constraints.", ""}}));
  // The required frequency after END SUMMARY must not reach the clock, so the constraint stays at
  // 100 and does not become 1.
  EXPECT_EQ(ParseActelSummaryReport({"SUMMARY", "Clock Domain: clk", "Frequency (MHz): 120.5",
                                     "Required Frequency (MHz): 100", "END SUMMARY", "Required Frequency (MHz): 1"}),
            (TSummaryLines{{"clk (Constraint = 100 MHz)", "120.5 MHz"}}));
  EXPECT_TRUE(ParseActelSummaryReport({"SUMMARY", "END SUMMARY"}).empty());
}

TEST(ActelReports, STAPLPatches) {
  // With false only the CRC line changes. With true, as in the next check, the lines become a
  // template: the frequency and USE_RCK declarations turn into placeholders, and four placeholder
  // lines for PREIR, POSTIR, PREDR and POSTDR follow the INITIALIZE procedure line.
  EXPECT_EQ(PatchSTAPLLines(Lines(cStapl), false),
            (std::vector<AnsiString>{"NOTE \"CREATOR\" \"Designer\";", "CRC 0000;", "CRC 12345;", "ACTION PROGRAM;"}));
  EXPECT_EQ(PatchSTAPLLines({"INTEGER freq = 4;", "BOOLEAN USE_RCK=0;", "PROCEDURE INITIALIZE USES X;"}, true),
            (std::vector<AnsiString>{".ReplaceFrequency", ".ReplaceUseRCK", "PROCEDURE INITIALIZE USES X;",
                                     "PREIR .ReplacePREIR;", "POSTIR .ReplacePOSTIR;", "PREDR .ReplacePREDR;",
                                     "POSTDR .ReplacePOSTDR;"}));
}

// The host's EDIF updater, recording what it is given.
struct TEDIFUpdaterHost {
  // Static because Update is handed over as a plain function address and has no object to write
  // to; the constructor empties it, so an earlier test leaves nothing behind.
  static inline std::vector<std::string> Calls;
  static Boolean Update(const AnsiChar* Folder, const AnsiChar* Files, const AnsiChar* Target) {
    Calls.push_back(std::string(Folder) + "|" + Files + "|" + Target);
    return true;
  }
  HMODULE Library;
  TEDIFUpdaterHost() {
    Calls.clear();
    // The module must be registered under its name before LoadLibrary asks for that name.
    RegisterInProcessModule(cEDIFUpdaterDllName, {{"UpdateEDIFForACTELFlavor", reinterpret_cast<void*>(&Update)}});
    Library = LoadLibrary(cEDIFUpdaterDllName);
  }
  ~TEDIFUpdaterHost() {
    // Goes back in the reverse order: the code under test lets go of the module, then this object
    // gives up its handle, and the name is removed last.
    UnloadEDIFUpdater();
    FreeLibrary(Library);
    UnregisterInProcessModule(cEDIFUpdaterDllName);
  }
};

// A complete Actel project in a temporary tree. Flow gets a plain pointer to Driver and is
// declared after it, so the flow is released before the driver is destroyed.
struct TActelSetup {
  TToolTree T;
  TFakeIProcessFlowRunner Runner;
  TFakeITesselDriver Driver;
  TWorkspaceFixture W;
  ComPtr<TProcessFlowCategory> Flow;
  std::string Folder;

  explicit TActelSetup(const char* AFolder = "proj", bool ProASICPlus = false) : Folder(AFolder) {
    SetInstallationFolder(T.Path("install"));
    T.AddTool("install/System", "designer.exe");
    T.AddTool("install/System", "datgen.exe");
    // Writes the option file of one stage. The stages differ only in their commands; the script
    // name is the same placeholder both in the tool's parameter and as the command file's name, so
    // the tool is pointed at the file that was just written.
    auto Options = [&](const char* File, const char* Commands) {
      T.Write(std::string("install/System/") + File,
              std::string("<o><script pos='head'>script:.ReplaceTCLScriptName</script>"
                          "<command_filename>.ReplaceTCLScriptName</command_filename>"
                          "<command pos='head'>") +
                  Commands + "</command></o>");
    };
    Options("DefaultOptions_Actel_Translate.xml",
            "new_design -name .ReplaceProjectName -family .ReplaceFamilyName\n"
            "set_device -die .ReplaceDieName -package .ReplacePackageName -speed .ReplaceSpeedName\n"
            "save_design .ReplaceProjectName.ReplaceACTELDesignerDBExt .ReplaceDeviceSelectionState");
    Options("DefaultOptions_Actel_MAP.xml", "compile .ReplaceDesignCompiledState");
    Options("DefaultOptions_Actel_PAR.xml", "layout .ReplaceLayoutDoneState");
    Options("DefaultOptions_Actel_Timing.xml", "report -type timing .ReplaceBackannotateDoneState");
    Options("DefaultOptions_Actel_Stapl.xml", "export -format stapl");
    // The flag chooses the family name here and the flow class below; the two must agree.
    DescribeDevice(Driver, u"A3P250-PQ208", ProASICPlus ? u"ProASICPlus" : u"ProASIC3", u"A3P250", u"PQ208", u"STD");
    T.Write(Folder + "/design.EDF", "(edif)");
    T.Write("compile.rpt", cCompileReport);
    T.Write("clock.rpt", cClockReport);
    T.Write("stapl.stp", cStapl);
    if (ProASICPlus) Flow = ComPtr<TProcessFlowCategory>(new TProcessFlow_ACTEL_ProASICPlus(&Driver));
    else Flow = ComPtr<TProcessFlowCategory>(new TProcessFlow_ACTELFPGA(&Driver));
    OleCheck(Flow->SetBasePath(Utf8ToWide(T.Path(Folder + "/design"))));
    // Comes last, when the option files, the device, the netlist and the base path are all in
    // place.
    OleCheck(Flow->ProjectChanged(u""));
  }
  ~TActelSetup() {
    // Drops the stages while the driver, the runner and the tool tree still exist, since those
    // members are destroyed only after this body.
    OleCheck(Flow->ClearChildren());
    SetInstallationFolder("");
  }
  bool Posted(const std::string& Text) { return qw::Posted(W.Messages, Text); }
};

// The lines name a tool and not a stage, so the five designer runs share one set of lines. The
// copied reports supply the summary, and stapl.stp is the file whose CRC gets patched.
const char* const cDesignerTools =
    "designer write design.ADB\n"
    "designer copy compile.rpt design.map.rpt\n"
    "designer write design.FIT.RPT\n"
    "designer copy clock.rpt design.timing.rpt\n"
    "designer copy stapl.stp design.STP\n"
    "datgen write design.dat\n";

TEST(ActelFlow, RunsDesignerThroughEveryStateThenDatGen) {
  TActelSetup S;
  S.T.Scenario(cDesignerTools);
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  // Designer runs once for each of its five stages; DatGen then takes the STAPL file the last of
  // them made.
  EXPECT_EQ(S.T.CalledTools(), "designer designer designer designer designer datgen");
  const std::vector<std::string> Calls = S.T.Calls();
  EXPECT_EQ(Calls[0], "designer\t" + S.T.Path("proj") + "\tscript:design_create_design.tcl");
  EXPECT_EQ(Calls[5], "datgen\t" + S.T.Path("proj") + "\tdesign.stp");
  // The last script written is the STAPL stage's; each stage leaves its run marker.
  EXPECT_EQ(S.T.Read("proj/design_create_design.tcl"), "export -format stapl\n");
  for (const char* Marker : {"create_design", "map_design", "fit_design", "create_timing", "create_stapl"})
    EXPECT_TRUE(S.T.Exists(std::string("proj/design_") + Marker + ".out")) << Marker;
  EXPECT_EQ(S.T.Read("proj/design.STP"), "NOTE \"CREATOR\" \"Designer\";\nCRC 0000;\nCRC 12345;\nACTION PROGRAM;\n");
  const std::vector<std::string> Summary = SummaryCalls(S.Runner);
  // Three resource lines from the compile report, then two clocks from the timing report, so index
  // 3 below is the first clock.
  ASSERT_EQ(Summary.size(), 3u + 2u);
  EXPECT_EQ(Summary[0], "AddSummaryLine('Device Resources - Usage Summary', 'CORE', '  123 /   3072   (4.00%)', '" +
                            S.T.Path("proj/design.map.rpt") + "')");
  EXPECT_EQ(Summary[3],
            "AddSummaryLine('Design Statistics - Timing Summary', 'clk (Constraint = 100.0 MHz)', "
            "'120.5 MHz', '" +
                S.T.Path("proj/design.timing.rpt") + "')");
  EXPECT_TRUE(S.Posted("DatGen - Completed Successfully on design.stp"));
}

// Lives outside the test because the two registered functions are plain function pointers and
// cannot capture a local variable.
std::vector<Integer> Cursors;

TEST(ActelFlow, DesignerRunsUnderTheHostsBusyCursor) {
  Cursors.clear();
  // The unary plus turns the lambda into a function pointer, which the cast needs. A begin records
  // its cursor number and an end records 0, so the expected {-11, 0} means one begin followed by
  // one end.
  RegisterProgramSymbol("ClientAPI_BeginCursor", reinterpret_cast<void*>(+[](SmallInt C) { Cursors.push_back(C); }));
  RegisterProgramSymbol("ClientAPI_EndCursor", reinterpret_cast<void*>(+[] { Cursors.push_back(0); }));
  // Runs after the two symbols are registered, and its counterpart Finalize_Rt_Util runs before
  // they are removed, so the runtime has them for its whole life. The inner block ends the flow
  // before that.
  Initialize_Rt_Util();
  {
    TActelSetup S;
    S.T.Scenario(cDesignerTools);
    ComPtr<IProcessFlow> Create = OleCheck(&IProcessFlow::GetChildStage, S.Flow, 0);
    EXPECT_EQ(OleCheck(&IProcessFlow::Run, Create, &S.Runner), eFlowRun_Success);
    EXPECT_EQ(S.T.CalledTools(), "designer");
  }
  Finalize_Rt_Util();
  UnregisterProgramSymbol("ClientAPI_BeginCursor");
  UnregisterProgramSymbol("ClientAPI_EndCursor");
  EXPECT_EQ(Cursors, (std::vector<Integer>{-11, 0}));
}

TEST(ActelFlow, AProASICPlusFlowImportsNetlistsAndPatchesTheSTAPLTemplate) {
  TActelSetup S("proj", true);
  // This usage row has no closing parenthesis, and the summary keeps it so: "(1 percent" becomes
  // "(1 %", and only the outer parenthesis is closed, giving "Core Cells (45 of 6144 (1 %)".
  S.T.Write("import.rpt",
            "Importer Summary\n  Core Cells  -->  Usage: 45 of 6144    (1 percent\n"
            "Constraints processed\n");
  S.T.Write("plus.stp", "INTEGER freq = 4;\nCRC ABCD;\n");
  // The file names differ from those of the other flow: a second stage result with the ending ADL,
  // a back-annotation file ending in -am.SDF and an upper-case RPT.
  S.T.Scenario(
      "designer write design.ADB\n"
      "designer write design.ADL\n"
      "designer copy import.rpt design.map.rpt\n"
      "designer write design-am.SDF\n"
      "designer copy clock.rpt design.timing.RPT\n"
      "designer copy plus.stp design.STP\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  EXPECT_EQ(S.T.CalledTools(), "designer designer designer designer designer") << "no DatGen";
  const std::vector<std::string> Summary = SummaryCalls(S.Runner);
  ASSERT_FALSE(Summary.empty());
  EXPECT_EQ(Summary[0], "AddSummaryLine('Device Resources - Usage Summary', 'Core Cells (45 of 6144 (1 %)', '', '" +
                            S.T.Path("proj/design.map.rpt") + "')");
  // This flow writes the patched lines to a template file of its own and leaves design.STP alone,
  // while the ProASIC3 flow patches design.STP in place.
  EXPECT_EQ(S.T.Read("proj/STAPLTemplate.txt"), ".ReplaceFrequency\nCRC 0000;\n");
  EXPECT_EQ(S.T.Read("proj/design.STP"), "INTEGER freq = 4;\nCRC ABCD;\n") << "the STAPL file stays";
}

TEST(ActelFlow, TheTranslateScriptCarriesTheDeviceAndTheState) {
  TActelSetup S;
  S.T.Scenario(cDesignerTools);
  // Both casts are unchecked, so child 0 must be an Actel vendor stage. The temporary reference
  // ends with this statement; the plain pointer is good only as long as S.Flow keeps its stages.
  auto* Translate = static_cast<TFlowStage_ACTEL_VendorProcess*>(
      static_cast<TAbstractProcessFlow*>(OleCheck(&IProcessFlow::GetChildStage, S.Flow, 0).Get()));
  std::vector<AnsiString> Script;
  Translate->SetCommands(Script);
  // Traces the template from the setup: the base path gives design, the family ProASIC3 becomes
  // PA, the device supplies A3P250, PQ208 and STD, and the state placeholder of this first stage
  // becomes DEVICE_SELECTION.
  EXPECT_EQ(Script, (std::vector<AnsiString>{"new_design -name design -family PA",
                                             "set_device -die A3P250 -package PQ208 -speed STD",
                                             "save_design design.ADB DEVICE_SELECTION"}));
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::OutputDescription, Translate)), "design.ADB");
}

TEST(ActelFlow, FailuresByExitCodeAndByAFolderWithBlanks) {
  {
    TActelSetup S;
    // Designer writes its files and then exits with 4, so the failure can come only from the exit
    // code. The message names the missing run marker, not design.ADB.
    S.T.Scenario(std::string(cDesignerTools) + "designer exit 4\n");
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
    EXPECT_EQ(S.T.CalledTools(), "designer") << "its result file exists, but the exit code counts";
    EXPECT_TRUE(S.Posted("designer - Failed To Generate File : design_create_design.out"));
  }
  {
    // The blank in the folder name makes the flow give up before it starts a tool; the message
    // shows the user which folder it was.
    TActelSetup S("my proj");
    S.T.Scenario(cDesignerTools);
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Failure);
    EXPECT_EQ(S.T.CalledTools(), "");
    EXPECT_TRUE(S.Posted("The current directory is [" + S.T.Path("my proj") + "]"));
  }
}

TEST(ActelFlow, TheEDIFUpdaterGetsTheListedNetlists) {
  TActelSetup S;
  // Declared after S, so the updater module is unloaded and unregistered before the flow and its
  // tree go away.
  TEDIFUpdaterHost Updater;
  S.T.Scenario(cDesignerTools);
  // One name per line in the list file; the updater gets them joined by a comma, with the folder
  // ending in a slash and the target as a bare file name.
  S.T.Write("proj/design_EDIFFiles.txt", "top.edf\ncore.edf\n");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, S.Flow, &S.Runner), eFlowRun_Success);
  ASSERT_EQ(TEDIFUpdaterHost::Calls.size(), 1u);
  EXPECT_EQ(TEDIFUpdaterHost::Calls[0], S.T.Path("proj") + "/|top.edf,core.edf|design.EDF");
}

// The host's soft-device workbench while the object lives: ports of soft devices whose cores the
// test names.
struct TWorkbenchHost {
  static inline ITesselWorkbench* Current = nullptr;
  // Hands out the current workbench with a reference of its own for the caller. With no workbench
  // it still succeeds, and the result is null.
  static HRESULT Entry(ITesselWorkbench** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
    return S_OK;
  }
  HMODULE Library;
  explicit TWorkbenchHost(ITesselWorkbench* W) {
    Current = W;
    RegisterInProcessModule(cFPGAFlowLibraryName, {{"GetTesselWorkspace", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cFPGAFlowLibraryName);
  }
  ~TWorkbenchHost() {
    // Cleared first, so a call that comes during the teardown gets null and not a workbench about
    // to be destroyed.
    Current = nullptr;
    FreeLibrary(Library);
    UnregisterInProcessModule(cFPGAFlowLibraryName);
  }
};

TEST(ActelFlow, TheSTAPLStageNamesTheFirstProcessorsMemoryAsTheWorkbenchHasItNow) {
  // Held fakes first: cores, then the links holding them, the ports, the workbench.
  TFakeITesselCore Counter, Cpu, Later;
  Counter.Results.GetLibraryReference = u"COUNTER";
  Cpu.Results.GetLibraryReference = u"NIOS2";
  Cpu.Results.GetComponentDesignator = u"U3";
  Later.Results.GetLibraryReference = u"QX5A";
  Later.Results.GetComponentDesignator = u"U9";
  TFakeIDeviceLink NoCore, CounterLink, CpuLink, LaterLink;
  CounterLink.Results.GetTesselCore = &Counter;
  CpuLink.Results.GetTesselCore = &Cpu;
  LaterLink.Results.GetTesselCore = &Later;
  TFakeITesselPort Plain, Board;
  Plain.Results.GetSoftDeviceCount = 2;
  // The first port offers a link without a core and a COUNTER core. Neither is a processor, so the
  // search has to go past both and on to the second port.
  Plain.On.GetSoftDevice = [&](Integer I) { return ComPtr<IDeviceLink>(I == 0 ? &NoCore : &CounterLink); };
  Board.Results.GetSoftDeviceCount = 2;
  TFakeITesselWorkbench Workbench;
  Workbench.Results.GetTesselPortCount = 2;
  Workbench.On.GetTesselPort = [&](Integer I) { return ComPtr<ITesselPort>(I == 0 ? &Plain : &Board); };
  TWorkbenchHost Host(&Workbench);

  TActelSetup S;
  // Replaces the STAPL options the setup wrote with a script that shows the three memory
  // placeholders. ProjectChanged is called again after this, because the setup had already called
  // it with the old file in place.
  S.T.Write("install/System/DefaultOptions_Actel_Stapl.xml",
            "<o><script pos='head'>script:.ReplaceTCLScriptName</script>"
            "<command_filename>.ReplaceTCLScriptName</command_filename><command pos='head'>"
            "export -init .ReplaceInitSvn -efc .ReplaceEfcFileName -nvm .ReplaceNvmInstName</command></o>");
  OleCheck(S.Flow->ProjectChanged(u""));
  S.T.Scenario(cDesignerTools);
  ComPtr<IProcessFlow> Stapl = OleCheck(&IProcessFlow::GetChildStage, S.Flow, 4);
  // Empties the shared script file first, so that the text it returns comes from this run and not
  // from the case before.
  auto Script = [&] {
    S.T.Write("proj/design_create_design.tcl", "");
    EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, Stapl, &S.Runner), eFlowRun_Success);
    return S.T.Read("proj/design_create_design.tcl");
  };
  struct Case {
    const char* What;
    bool MemoryFile;
    IDeviceLink* First;  // the board's two devices
    IDeviceLink* Second;
    const char* Script;
  };
  // The designator U3 goes into the memory file's name and the instance path. The init flag is
  // true only while that file lies beside the design; with no processor both names become {}, the
  // empty Tcl word. U9 must not appear, since its device comes after U3.
  const Case Cases[] = {
      {"the first processor, its memory file beside the design", true, &CpuLink, &LaterLink,
       "export -init true -efc Memory_U3_FB.efc -nvm U3_SubPart_BootMemory/PreloadData/NVM_Inst\n"},
      {"the memory file was deleted since", false, &CpuLink, &LaterLink,
       "export -init false -efc Memory_U3_FB.efc -nvm U3_SubPart_BootMemory/PreloadData/NVM_Inst\n"},
      {"no processor any more", true, &CounterLink, &NoCore, "export -init false -efc {} -nvm {}\n"},
  };
  // The same stage object serves all the cases, so the expected scripts hold only if each run asks
  // the workbench and the disk again and keeps nothing from the run before.
  for (const Case& C : Cases) {
    std::filesystem::remove(S.T.Path("proj/Memory_U3_FB.efc"));
    if (C.MemoryFile) S.T.Write("proj/Memory_U3_FB.efc", "memory");
    Board.On.GetSoftDevice = [&](Integer I) { return ComPtr<IDeviceLink>(I == 0 ? C.First : C.Second); };
    EXPECT_EQ(Script(), C.Script) << C.What;
  }
}

TEST(ActelCores, TheProcessorCoreFileIsCopiedThroughTheHostsFileSystem) {
  TToolTree T;
  SetInstallationFolder(T.Path("install"));
  // The copy goes through procedures looked up by name in the host, here the function exported at
  // the top. They are unbound again at the end of the test.
  VFSAPI::BindVfsApiProcedures(&GetHostProcAddress);
  T.Write("install/Library/EDIF/Actel/ProASIC3/A3P250_coremp7.cdb", "core");
  std::filesystem::create_directories(T.Path("target"));
  struct Case {
    const char* Folder;
    const char* Family;
    const char* Base;
    bool Copied;
  };
  // A slash at the end of the folder is passed on to the host as it is, yet the result path has
  // just one. For a family without a library folder or a device without a core file the result is
  // empty, and the host is not asked to copy.
  const Case Cases[] = {{"target", "ProASIC3", "A3P250", true},
                        {"target/", "ProASIC3", "A3P250", true},
                        {"target", "Fusion", "A3P250", false},
                        {"target", "ProASIC3", "A3P600", false}};
  for (const Case& C : Cases) {
    VfsCopies.clear();
    const AnsiString Result = CopyCoreMP7File(T.Path(C.Folder), C.Family, C.Base);
    if (C.Copied) {
      EXPECT_EQ(Result, T.Path("target/A3P250_coremp7.cdb")) << C.Folder;
      EXPECT_EQ(VfsCopies, std::vector<std::string>{T.Path("install/Library/EDIF/Actel/ProASIC3/A3P250_coremp7.cdb") +
                                                    " -> " + T.Path(C.Folder)});
      EXPECT_EQ(T.Read("target/A3P250_coremp7.cdb"), "core");
    } else {
      EXPECT_EQ(Result, "") << C.Family << " " << C.Base;
      EXPECT_EQ(VfsCopies, std::vector<std::string>{});
    }
  }
  VFSAPI::BindVfsApiProcedures(nullptr);
  SetInstallationFolder("");
}

}  // namespace
}  // namespace qw
