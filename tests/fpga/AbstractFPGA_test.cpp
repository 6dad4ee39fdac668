/*
 * Tests how vendor tools and their versions are found, how values are quoted for command lines and
 * Tcl, and how one vendor stage runs its tool. Temporary tool trees hold the tools, version files
 * and accepted lists; environment variables and the installation folder point the code at them.
 * The stage tests play a scenario of tool lines: the run fills in the placeholders, sets the old
 * output aside, starts the tool, turns its lines into messages and judges the result by error
 * lines, exit code and output file.
 */
#include "fpga/AbstractFPGA.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "runtime/SpecialFolders.h"
#include "fpga/FPGAOptions.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The host's System folder inside a tool tree, for the duration of a test.
struct TInstallScope {
  explicit TInstallScope(const TToolTree& Tree) { SetInstallationFolder(Tree.Path("install")); }
  // Sets an empty folder instead of the one that was set before, so an outer scope would lose its
  // folder when an inner one ends.
  ~TInstallScope() { SetInstallationFolder(""); }
};

TEST(VendorToolDiscovery, VersionsFromTheToolTreesAndTheAcceptedLists) {
  TToolTree T;
  TInstallScope Install(T);
  test::TEnvScope Xilinx("XILINX", T.Path("ise").c_str());
  test::TEnvScope Quartus("QUARTUS_ROOTDIR", T.Path("quartus").c_str());
  // Starts with a text, so the empty result below proves that the call clears Version when there
  // is no tool.
  AnsiString Version = "old";
  EXPECT_FALSE(XilinxToolsPresent());
  EXPECT_FALSE(XilinxToolsUpToDate(Version));
  EXPECT_EQ(Version, "");
  // With no tool present the number is huge and not zero, so a comparison of the form "at least
  // 10.1" holds without any tool.
  EXPECT_EQ(XilinxGetVersion(), 100000000);

  T.AddTool("ise/bin/nt64", "NGDBuild.EXE");
  // The first line has an '=' before ' version=' and is passed over, so the second gives 10.1i.
  // The third would also fit, but the first fitting line wins.
  T.Write("ise/fileset.txt", "a=b version=9.2i\nbase version=10.1i\nother version=8.1i\n");
  EXPECT_TRUE(XilinxToolsPresent());
  EXPECT_FALSE(XilinxToolsUpToDate(Version)) << "a missing list accepts nothing";
  // The list writes 10.1I and the tool reports 10.1i: entries are matched without regard to case.
  T.Write("install/System/XilinxVersions.Txt", "10.1I\n9.2i\n");
  EXPECT_TRUE(XilinxToolsUpToDate(Version));
  EXPECT_EQ(Version, "10.1i") << "the line with '=' before ' version=' does not count";
  EXPECT_DOUBLE_EQ(XilinxGetVersion(), 10.1);

  T.AddTool("quartus/bin", "Quartus_Cmd.exe");
  T.Write("quartus/readme.txt", "Quartus II Version 7.2 Build 151\n");
  EXPECT_TRUE(AlteraToolsPresent());
  EXPECT_FALSE(AlteraToolsUpToDate(Version));
  T.Write("install/System/AlteraVersions.Txt", "7.2\n");
  EXPECT_TRUE(AlteraToolsUpToDate(Version));
  EXPECT_EQ(Version, "7.2");
  T.Write("quartus/readme.txt", "Quartus II Release 7.2\n");
  EXPECT_FALSE(AlteraToolsUpToDate(Version)) << "no blank after the version";

  // Lattice: settings files in the folder LSC_INI_PATH names.
  std::filesystem::create_directories(T.Path("lattice"));
  test::TEnvScope Lattice("LSC_INI_PATH", T.Path("lattice").c_str());
  EXPECT_FALSE(LatticeToolsUpToDate(Version));
  EXPECT_EQ(Version, "-1") << "no settings file";
  T.Write("lattice/lsc_7_2.ini", "");
  EXPECT_FALSE(LatticeToolsUpToDate(Version)) << "a missing list accepts nothing";
  EXPECT_EQ(Version, "7.2");
  // The entry 7.20 accepts the file lsc_7_2.ini, so versions are matched by their value and not by
  // their text.
  T.Write("install/System/LatticeVersions.Txt", "7.20\n");
  EXPECT_TRUE(LatticeToolsUpToDate(Version));
  EXPECT_DOUBLE_EQ(LatticeGetVersion(), 7.2);
  // The newest file is the one the tool discovery reads (7_10 after 7_9); its version is 7.10.
  T.Write("lattice/lsc_7_9.ini", "");
  T.Write("lattice/lsc_7_10.ini", "");
  // As decimal numbers 7.10 is less than 7.9, yet lsc_7_10.ini is the newest file because its
  // second part, 10, is greater than 9. The entry 7.9 therefore accepts nothing here.
  T.Write("install/System/LatticeVersions.Txt", "7.9\n");
  EXPECT_FALSE(LatticeToolsUpToDate(Version)) << "7.9 is not the newest";
  // The text is made from the number 7.10, which drops the last zero. The entry 7.10 below still
  // matches it by value.
  EXPECT_EQ(Version, "7.1");
  T.Write("install/System/LatticeVersions.Txt", "7.10\n");
  EXPECT_TRUE(LatticeToolsUpToDate(Version));

  struct Case {
    const char* Text;
    Double Value;
  };
  for (const Case& C : {Case{"7.2", 7.2}, Case{"10", 10}, Case{".5", 0.5}, Case{"12.01", 12.01}})
    EXPECT_NEAR(ParseLatticeVersion(C.Text), C.Value, 1e-9) << C.Text;
}

// For a command line the value is wrapped in double quotes when it needs them, and inner quotes
// get a backslash. For Tcl there are no quotes around it: blanks, quotes, dollar signs and square
// brackets each get a backslash, because Tcl would split or substitute at them. An empty value
// still has to be a word, so it becomes "" or {}.
TEST(VendorToolQuoting, ValuesStayOneWordOfTheirLine) {
  struct Case {
    const char* Value;
    const char* CommandLine;
    const char* Tcl;
  };
  const Case Cases[] = {
      {"top", "top", "top"},
      {"my design", "\"my design\"", "my\\ design"},
      {"a\"b", "\"a\\\"b\"", "a\\\"b"},
      {"x$(rm -rf ~)[exit]", "\"x$(rm -rf ~)[exit]\"", "x\\$(rm\\ -rf\\ ~)\\[exit\\]"},
      {"", "\"\"", "{}"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(QuoteForCommandLine(C.Value), C.CommandLine) << C.Value;
    EXPECT_EQ(QuoteForTcl(C.Value), C.Tcl) << C.Value;
  }
}

// A stage of the tool "mytool" from design.in to design.out, with one option.
class TTestVendorStage : public TFlowStage_VendorProcess {
public:
  TTestVendorStage(const std::string& Tool)
      : TFlowStage_VendorProcess(".in", ".out", ".rpt,", "Map", "&Map", "Map it", "MyTool", Tool, nullptr) {
    // These option texts are templates; for the base path "my design/design" they give the
    // parameters -p design and a run.cmd with the line "open design".
    Options().FScriptHead = "-p .ReplaceBaseName";
    Options().FCommandFileName = "run.cmd";
    Options().FCommandHead = "open .ReplaceBaseName";
  }
  // Cuts the base path to the bare file name, so ".../my design/design" gives design, and quotes
  // it for the place where the line will stand: as a Tcl word in a script, otherwise as a
  // command-line word.
  AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target) override {
    const AnsiString Base = ChangeFileExt(ExtractFileName(BasePath()), "");
    return ReplacePlaceholder(ALine, ".ReplaceBaseName",
                              Target == ltScript ? QuoteForTcl(Base) : QuoteForCommandLine(Base));
  }
};

// Members are built from top to bottom: Install asks T for its path, and the stage comes last,
// once the tool, scenario and input exist. The design folder has a blank in its name, so the runs
// also cover paths that need quoting.
struct TStageRun {
  TToolTree T;
  TInstallScope Install{T};
  TWorkspaceFixture W;
  ComPtr<TTestVendorStage> Stage;
  explicit TStageRun(const std::string& Scenario, bool WithTool = true) {
    // Without the tool the stage still gets a full path, but no file stands there.
    const std::string Tool = WithTool ? T.AddTool("tools", "mytool") : T.Path("tools/mytool");
    T.Scenario(Scenario);
    T.Write("my design/design.in", "netlist");
    Stage = ComPtr<TTestVendorStage>(new TTestVendorStage(Tool));
    OleCheck(Stage->SetBasePath(Utf8ToWide(T.Path("my design/design"))));
  }
  TFlowRunResult Run() { return OleCheck(&IProcessFlow::Run, Stage, nullptr); }
  std::vector<std::string> Messages() {
    std::vector<std::string> R;
    for (const auto& C : W.Messages.FakeJournal().Texts()) R.push_back(C);
    return R;
  }
  bool Posted(const std::string& Text) { return qw::Posted(W.Messages, Text); }
};

TEST(VendorStage, RunsTheToolAndJudgesItsRun) {
  struct Case {
    const char* Name;
    const char* Scenario;
    TFlowRunResult Result;
    const char* Note;
  };
  const Case Cases[] = {
      {"output and no error", "mytool write design.out\nmytool print WARNING: slow\n", eFlowRun_Success,
       "MyTool - Completed Successfully"},
      {"an error line", "mytool write design.out\nmytool print    error: no net\n", eFlowRun_Failure,
       "MyTool - Errors Occurred"},
      {"a non-zero exit code without error line", "mytool write design.out\nmytool exit 2\n", eFlowRun_Failure,
       "MyTool - Exited With Code 2"},
      {"no output", "mytool print working\n", eFlowRun_Failure, "MyTool - Failed To Generate File : design.out"},
  };
  for (const Case& C : Cases) {
    TStageRun R(C.Scenario);
    // An output from an earlier run must not count as a result: it is moved to design.~.out first,
    // which is why the "no output" case fails although design.out existed before the run.
    R.T.Write("my design/design.out", "previous");
    const AnsiString Folder = GetCurrentDir();
    EXPECT_EQ(R.Run(), C.Result) << C.Name;
    EXPECT_TRUE(R.Posted(C.Note)) << C.Name;
    EXPECT_EQ(R.T.Read("my design/design.~.out"), "previous") << C.Name << ": the backup";
    EXPECT_EQ(GetCurrentDir(), Folder) << C.Name;
    // Stops the test on a wrong count, because the next check reads element 0.
    ASSERT_EQ(R.T.Calls().size(), 1u) << C.Name;
    // Run in the input's folder, with the parameters and the command file from the options.
    EXPECT_EQ(R.T.Calls()[0], "mytool\t" + R.T.Path("my design") + "\t-p\tdesign") << C.Name;
    EXPECT_EQ(R.T.Read("my design/run.cmd"), "open design\n") << C.Name;
  }
}

TEST(VendorStage, ToolLinesBecomeMessagesUnlessIgnored) {
  TStageRun R(
      "mytool print WARNING: timing | Class=ProcessFlowError\n"
      "mytool print Warning:Ignorable thing\n"
      "mytool print plain line\n"
      "mytool write design.out\n");
  R.T.Write("install/System/FPGAMessagesToIgnore.txt", "\n  \nignorable THING\n");
  // The stage from TStageRun was built before the ignore list was on disk, so a new one is made
  // now that the file exists.
  R.Stage = ComPtr<TTestVendorStage>(new TTestVendorStage(R.T.Path("tools/mytool")));
  OleCheck(R.Stage->SetBasePath(Utf8ToWide(R.T.Path("my design/design"))));
  // An arbitrary number that is easy to find again: the message must carry the output position the
  // workspace gave, here as ShowInOutput=42.
  R.W.Workspace.Results.DM_GetOutputCharCount = 42;
  EXPECT_EQ(R.Run(), eFlowRun_Success);
  size_t Warnings = 0;
  for (const auto& M : R.Messages())
    if (M.find("Class=ProcessFlowWarning") != std::string::npos) {
      ++Warnings;
      EXPECT_NE(M.find("'ShowInOutput=42'"), std::string::npos) << M;
      // The bar and the equals sign of the tool's line arrive as [] and {}, so the text cannot be
      // taken for a further field and change the message's class from warning to error.
      EXPECT_NE(M.find("Text=WARNING: timing [] Class{}ProcessFlowError"), std::string::npos) << M;
    }
  EXPECT_EQ(Warnings, 1u) << "the ignored warning only goes to the output; blank entries ignore nothing";
  EXPECT_EQ(R.W.Workspace.FakeJournal().Count("DM_AddOutputLine") > 3, true);
}

// A stage whose flow is stopped when its tool reports that it started.
class TStoppedStage : public TTestVendorStage {
public:
  using TTestVendorStage::TTestVendorStage;
  // Calls Stop from inside the handling of a tool line, while Run is still at work, so the test
  // needs no thread of its own to interrupt the run.
  TReportLevel ProcessReportLine(const AnsiString& S) override {
    if (S == "started") OleCheck(Stop());
    return TTestVendorStage::ProcessReportLine(S);
  }
};

TEST(VendorStage, StopEndsTheRunningToolAndCancelsTheRun) {
  // The long sleep stands between the started line and the write, so design.out can appear only if
  // the tool outlives the stop.
  TStageRun R("mytool print started\nmytool sleep 20000\nmytool write design.out\n");
  ComPtr<TStoppedStage> Stage(new TStoppedStage(R.T.Path("tools/mytool")));
  OleCheck(Stage->SetBasePath(Utf8ToWide(R.T.Path("my design/design"))));
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Stage, nullptr), eFlowRun_Cancelled);
  EXPECT_FALSE(R.T.Exists("my design/design.out")) << "the tool was ended before it wrote";
}

TEST(VendorStage, AMissingToolIsNamedInTheMessage) {
  TStageRun R("", false);
  EXPECT_EQ(R.Run(), eFlowRun_Failure);
  EXPECT_TRUE(R.Posted("MyTool - Tool Not Found"));
  EXPECT_TRUE(R.T.Calls().empty());
}

TEST(VendorStage, ReportsAndOptionKey) {
  TStageRun R("");
  EXPECT_EQ(R.Stage->OptionKey(), "MapMyTool");
  // The extension list ".rpt," has two entries, the second one empty. Report 1 is therefore the
  // base path without an extension, and index 2, past the end, gives an empty path.
  EXPECT_EQ(OleCheck(&IProcessFlow::ReportCount, R.Stage), 2);
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::ReportPath, R.Stage, 0)), R.T.Path("my design/design.rpt"));
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::ReportPath, R.Stage, 1)), R.T.Path("my design/design"));
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::ReportPath, R.Stage, 2)), "");
}

}  // namespace
}  // namespace qw
