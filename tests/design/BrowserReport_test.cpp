/*
 * Follows a report from a tree of nodes to the host's report generator. The first two tests look
 * at the text lines alone; the later ones replace the client and its process launcher with fakes
 * that record the message sent. The data file is gone once the export returns, so the fake
 * launcher reads it during the call.
 */
#include "design/BrowserReport.h"

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/StringList.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Param.h"
#include "runtime/SpecialFolders.h"
#include "server/FileOwnership.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"

#include <fstream>

namespace qw {
namespace {

using TLines = std::vector<AnsiString>;

TReportNode Leaf(const char* Text, bool Selected = false) { return {{Text}, Selected, {}}; }

// The header has one Field entry per column and then the title, unless that is empty. A node with
// children is left out unless parents are included, and its children are visited either way. With
// both flags set, the unselected U1 and U1A drop out and U1B remains, so an unselected parent does
// not hide a selected child.
TEST(BrowserReport, TheDataFileHasAHeaderAndALinePerTakenNode) {
  const TReportTree Nets{{{"Nets", 179}}, {Leaf("VCC"), Leaf("GND", true)}};
  const TReportTree Empty{{{"Nets", 179}}, {}};
  const TReportTree Parent{{{"Parts", 80}}, {{{"U1"}, false, {Leaf("U1A"), Leaf("U1B", true)}}}};
  const TReportTree TwoColumns{{{"Document", 100}, {"File", 50}}, {{{"Top", "Top.SchDoc"}, false, {}}}};
  const struct {
    const TReportTree& Tree;
    const char* Title;
    bool SelectedOnly, IncludeParents;
    TLines Lines;
  } Cases[] = {
      {Nets, "X", false, false, {"Field=Nets~String~Nets~179|Title=X", "VCC", "GND"}},
      {Empty, "", false, false, {"Field=Nets~String~Nets~179"}},
      {Nets, "", true, false, {"Field=Nets~String~Nets~179", "GND"}},
      {Parent, "", false, false, {"Field=Parts~String~Parts~80", "U1A", "U1B"}},
      {Parent, "", false, true, {"Field=Parts~String~Parts~80", "U1", "U1A", "U1B"}},
      {Parent, "", true, true, {"Field=Parts~String~Parts~80", "U1B"}},
      {TwoColumns,
       "T",
       false,
       false,
       {"Field=Document~String~Document~100|Field=File~String~File~50|Title=T", "Top|Top.SchDoc"}},
      {{{}, {}}, "Only", false, false, {"Title=Only"}},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ReportDataLines(C.Tree, C.Title, C.SelectedOnly, C.IncludeParents), C.Lines) << C.Title;
}

// The separators | and ~ get a backslash in captions, so A|B~C is written A\|B\~C. A line break in
// a cell becomes the four characters \r\n, which keeps the node on one line.
TEST(BrowserReport, CaptionsAndCellsCannotAddFieldsOrLines) {
  const TReportTree Tree{{{"A|B~C", 10}}, {Leaf("x|y"), Leaf("back\\slash"), Leaf("two\r\nlines")}};
  EXPECT_EQ(ReportDataLines(Tree, "T|x", false, false),
            (TLines{"Field=A\\|B\\~C~String~A\\|B\\~C~10|Title=T\\|x", "x\\|y", "back\\\\slash", "two\\r\\nlines"}));
}

/// The host's report generator: what it was sent and what the data file held meanwhile.
struct ReportGeneratorTest : ::testing::Test {
  // Must stay before HomeScope, whose initialiser uses its path; members are built in the order of
  // declaration.
  test::TTempFolder Home;
  test::TEnvScope HomeScope{"QUILLWORK_HOME", Home.Path().c_str()};
  RT_ClientServerInterface::TFakeIProcessLauncher Launcher;
  RT_ClientServerInterface::TFakeIClient Client;
  std::vector<std::string> Sent;
  std::vector<AnsiString> DataFile;
  Integer BufferSize = 0;

  // The code under test finds the launcher by asking the installed client for its interface, so
  // the fake client answers with the fake launcher. The destructor uninstalls the client, or later
  // tests would reach a destroyed fake.
  ReportGeneratorTest() {
    Client.FakeAnswer(RT_ClientServerInterface::IProcessLauncher::IID, &Launcher);
    Launcher.On.SendMessage = [this](AnsiChar* Process, AnsiChar* Params, Integer Size,
                                     RT_ClientServerInterface::IServerDocumentView*) {
      Sent.push_back(std::string(Process) + " " + Params);
      BufferSize = Size;
      AnsiString Data;
      GetState_ParameterValue(Params, "DataFilePath", Data);
      TStringList Lines;
      // A missing file leaves DataFile empty, which a test then sees as missing lines.
      if (FileExists(Data)) Lines.LoadFromFile(Data);
      for (Integer I = 0; I < Lines.Count(); ++I) DataFile.push_back(Lines.Strings(I));
    };
    SetClient(&Client);
  }
  ~ReportGeneratorTest() override { SetClient(nullptr); }
};

TEST_F(ReportGeneratorTest, TheReportRunsOnATemporaryDataFileThatIsDeletedAfterwards) {
  const TReportTree Tree{{{"Nets", 179}}, {Leaf("VCC")}};
  ExportTreeListReport(Tree, "Browser Report", "", "X", false, false);
  ASSERT_EQ(Sent.size(), 1u);
  AnsiString Project, Data;
  // Sent joins process and parameters with a blank. Cutting at the first one recovers the
  // parameters, even though they contain blanks themselves, as in "Browser Report".
  const std::string Params = Sent[0].substr(Sent[0].find(' ') + 1);
  ASSERT_TRUE(Sent[0].starts_with("ReportGenerator:RunReport "));
  GetState_ParameterValue(Params.c_str(), "ProjectFilePath", Project);
  GetState_ParameterValue(Params.c_str(), "DataFilePath", Data);
  EXPECT_EQ(Project, SpecialFolder_MyDocuments() + "/Browser Report") << "a bare name goes to the documents";
  EXPECT_TRUE(Params.find("TemplateFilePath=") != std::string::npos);
  EXPECT_EQ(DataFile, (TLines{"Field=Nets~String~Nets~179|Title=X", "VCC"}));
  EXPECT_FALSE(FileExists(Data)) << "the data file is deleted";
}

TEST_F(ReportGeneratorTest, LongParametersAreSentWhole) {
  // The project path comes to 10 + 2000 + 7 = 2017 characters, so a parameter buffer of a small
  // fixed size would cut it.
  const std::string Long(2000, 'p');
  RunReportGenerator("/projects/" + Long + ".PrjPcb", "", "/tmp/data.txt");
  ASSERT_EQ(Sent.size(), 1u);
  AnsiString Project;
  const std::string Params = Sent[0].substr(Sent[0].find(' ') + 1);
  GetState_ParameterValue(Params.c_str(), "ProjectFilePath", Project);
  EXPECT_EQ(Project, "/projects/" + Long + ".PrjPcb");
  EXPECT_GT(BufferSize, Integer(Params.size())) << "the host is told the buffer's real size";
}

TEST_F(ReportGeneratorTest, ADataFileAnotherUserOwnsIsNotWritten) {
  TWorkspaceFixture Workspace;  // hears of the lock
  const std::string File = Home.Path("report.txt");
  // The lock file names another computer and user, which makes the report file count as theirs.
  // The write must then return false and create nothing.
  std::ofstream(GetLockFileName(File)) << "Filename=report.txt\r\nComputerName=ELSEWHERE\r\n"
                                          "UserName=colleague\r\nProcessID=9\r\n";
  const TReportTree Tree{{{"Nets", 179}}, {Leaf("VCC")}};
  EXPECT_FALSE(WriteReportDataFile(Tree, File, "X", false, false));
  EXPECT_FALSE(FileExists(File));
  EXPECT_TRUE(Sent.empty());
}

}  // namespace
}  // namespace qw
