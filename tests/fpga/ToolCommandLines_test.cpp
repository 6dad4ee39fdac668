// Values put into a vendor tool's command line or command file stay what they are: placeholders
// are replaced in one pass, so a value cannot bring in a placeholder; a Tcl word never ends inside
// a value; and a value with a line break never adds a line to a command file.
#include "fpga/AbstractFPGA.h"

#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Strings.h"
#include "runtime/SpecialFolders.h"
#include "fpga/FPGAOptions.h"
#include "fpga/AlteraFPGA.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

TEST(ToolCommandLines, PlaceholdersAreReplacedInOnePass) {
  // The first placeholder is the beginning of the third, and its value contains the second. These
  // overlaps are what the cases rely on.
  const TPlaceholder Table[] = {
      {".ReplaceName", "a .ReplaceUser b"},
      {".ReplaceUser", "evil"},
      {".ReplaceNameLong", "long"},
  };
  // In ".ReplaceNameLon" the longest placeholder that fits is ".ReplaceName", so its value is put
  // in and "Lon" stays behind as plain text.
  const struct {
    const char* Line;
    const char* Result;
    const char* Why;
  } Cases[] = {
      {"-n .ReplaceName -u .ReplaceUser", "-n a .ReplaceUser b -u evil", "a value is not searched again"},
      {".replacename.REPLACEUSER", "a .ReplaceUser bevil", "letter case is ignored, neighbours are found"},
      {".ReplaceNameLong .ReplaceNameLon", "long a .ReplaceUser bLon", "the longer placeholder wins"},
      {".Replace .ReplaceUse", ".Replace .ReplaceUse", "a piece of a placeholder stays"},
      {"", "", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReplacePlaceholders(C.Line, Table), C.Result) << C.Why;
  // The value contains its own placeholder, which would never finish if the result were searched
  // again.
  EXPECT_EQ(ReplacePlaceholder("x .replacex .ReplaceX", ".ReplaceX", ".ReplaceX!"), "x .ReplaceX! .ReplaceX!");
}

TEST(ToolCommandLines, AProjectNameCannotSmuggleAParameterInThroughTheUserID) {
  RT_Workspace::TFakeIProject Project;
  // The project name is the file name without folder and extension, "a b.ReplaceUserID": it holds
  // both a blank and the text of another placeholder.
  Project.Results.DM_ProjectFullPath = u"/w/a b.ReplaceUserID.PrjFpg";
  Project.Results.DM_UserID = u"x -t evil.tcl y";
  const AnsiString Line = Altera_ReplaceLine("quartus_map .ReplaceProjectName --uid=.ReplaceUserID", nullptr, &Project,
                                             nullptr, false, ltCommandLine, "design");
  // The line must split back into three words. The user ID's blanks stay inside the last one, so
  // "-t" does not become an argument of its own.
  EXPECT_EQ(SplitCommandLine(Line),
            (std::vector<AnsiString>{"quartus_map", "a b.ReplaceUserID", "--uid=x -t evil.tcl y"}))
      << Line;
  const AnsiString Script = Altera_ReplaceLine("project_open .ReplaceProjectName -uid .ReplaceUserID", nullptr,
                                               &Project, nullptr, false, ltScript, "design");
  // For a script the blanks are escaped with backslashes in place of quotes, which keeps each
  // value one Tcl word.
  EXPECT_EQ(Script, "project_open a\\ b.ReplaceUserID -uid x\\ -t\\ evil.tcl\\ y");
}

TEST(ToolCommandLines, TclWordsNeverEndInsideAValue) {
  // An empty value needs {} because otherwise the word would vanish and later ones move up. Line
  // breaks become escapes, and brackets are escaped so that Tcl does not run their contents as a
  // command.
  const struct {
    const char* Value;
    const char* Tcl;
  } Cases[] = {
      {"", "{}"},
      {"a\vb", "a\\vb"},
      {"a\fb", "a\\fb"},
      {"a\tb", "a\\tb"},
      {"line\r\nnext", "line\\r\\nnext"},
      {"[exec rm]", "\\[exec\\ rm\\]"},
  };
  for (const auto& C : Cases) EXPECT_EQ(QuoteForTcl(C.Value), C.Tcl);
}

// A stage of the tool "mytool" whose command file takes the design's name as a command-line word.
class TNamingStage : public TFlowStage_VendorProcess {
public:
  // The command head holds the placeholder, so the design's name reaches the command file through
  // ReplaceLine.
  explicit TNamingStage(const std::string& Tool)
      : TFlowStage_VendorProcess(".in", ".out", ".rpt,", "Map", "&Map", "Map it", "MyTool", Tool, nullptr) {
    Options().FCommandFileName = "run.cmd";
    Options().FCommandHead = "open .ReplaceBaseName";
  }
  AnsiString Name;
  // A file name is used as it is; elsewhere the name is quoted as one command-line word.
  AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target) override {
    return ReplacePlaceholder(ALine, ".ReplaceBaseName", Target == ltFileName ? Name : QuoteForCommandLine(Name));
  }
};

TEST(ToolCommandLines, AValueWithALineBreakNeverAddsALineToACommandFile) {
  TToolTree T;
  // The installation folder is a global setting, so it is reset at the end of the test.
  SetInstallationFolder(T.Path("install"));
  TWorkspaceFixture W;
  const std::string Tool = T.AddTool("tools", "mytool");
  T.Scenario("mytool write design.out\n");
  T.Write("work/design.in", "netlist");
  // Either line break character alone must be refused. Only Name carries it; the base path stays
  // "design", so the input file is found.
  for (const char* Name : {"design\nquit", "design\rquit"}) {
    ComPtr<TNamingStage> Stage(new TNamingStage(Tool));
    Stage->Name = Name;
    OleCheck(Stage->SetBasePath(Utf8ToWide(T.Path("work/design"))));
    EXPECT_EQ(OleCheck(&IProcessFlow::Run, Stage, nullptr), eFlowRun_Failure);
    // The expected text stops at the break, after the opening quote and "design".
    EXPECT_TRUE(
        Posted(W.Messages, "MyTool - A value holds a line break and cannot go into the command file: open \"design"));
    EXPECT_FALSE(T.Exists("work/run.cmd"));
    EXPECT_TRUE(T.Calls().empty()) << "the tool does not run";
  }
  // A blank, unlike a line break, can be kept within one line by quoting, so this run succeeds.
  ComPtr<TNamingStage> Stage(new TNamingStage(Tool));
  Stage->Name = "my design";
  OleCheck(Stage->SetBasePath(Utf8ToWide(T.Path("work/design"))));
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Stage, nullptr), eFlowRun_Success);
  EXPECT_EQ(T.Read("work/run.cmd"), "open \"my design\"\n");
  SetInstallationFolder("");
}

}  // namespace
}  // namespace qw
