// The test host's bill of materials: its settings as parameter records, and a project's outputer
// running it into a folder, from the sheet files or the sheets open in the schematic editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Host.h"
#include "HostFileSystem.h"
#include "HostOutputs.h"
#include "SchServer.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/VFSAPI.h"
#include "support/TestSupport.h"

namespace qwhost {
namespace {

using namespace qw;

const char* const cMain =
    "QuillworkSheet 1\n"
    "Component\tLibRef=Resistor\tX=0\tY=0\n"
    "  Designator\tName=Designator\tText=R1\tX=0\tY=0\n"
    "  Parameter\tName=Value\tText=10k\tX=0\tY=0\n"
    "  Parameter\tName=Tolerance\tText=1%\tX=0\tY=0\n"
    "Port\tName=VCC\tIO=Output\tX=0\tY=0\n"
    "Component\tLibRef=Connector\tX=0\tY=0\n"
    "  Designator\tName=Designator\tText=J1\tX=0\tY=0\n"
    "  Parameter\tName=Value\tText=Header \"2x5\", 2.54\tX=0\tY=0\n";

const char* const cPower =
    "QuillworkSheet 1\n"
    "Component\tLibRef=Regulator\tX=0\tY=0\n"
    "  Designator\tName=Designator\tText=U1\tX=0\tY=0\n";

class HostOutputs : public ::testing::Test {
protected:
  void SetUp() override {
    VFSAPI::BindVfsApiProcedures(&fixtures::HostFileSystem);
    Write("Main.SchDoc", cMain);
    Write("Power.SchDoc", cPower);
    Write("Notes.txt", "not a sheet");
    Write("Design.PrjPcb",
          "[Document1]\nDocumentPath=Main.SchDoc\n[Document2]\nDocumentPath=Notes.txt\n"
          "[Document3]\nDocumentPath=Power.SchDoc\n");
    Host.Workspace.AddProject(Folder.Path("Design.PrjPcb"));
  }
  void TearDown() override { VFSAPI::BindVfsApiProcedures(nullptr); }

  void Write(const std::string& Name, const std::string& Text) {
    std::ofstream(Folder.Path(Name), std::ios::binary) << Text;
  }
  std::string Read(const std::string& Name) const { return test::ReadFileText(Folder.Path(Name)); }
  THostProject& Project() { return *Host.Workspace.Projects.front(); }
  THostOutputer* Outputer(const char16_t* Name) {
    ComPtr<RT_Workspace::IOutputer> O;
    OleCheck(Project().DM_Outputers(Name, O.Put()));
    return static_cast<THostOutputer*>(O.Get());
  }
  std::string Messages() const {
    std::string All;
    for (const std::string& Line : Host.Messages.Lines()) All += Line + "\n";
    return All;
  }

  test::TTempFolder Folder;
  THost Host{Folder.Path("Options/")};
};

// A generator's settings go out as one record and come back from the lines that hold one.
TEST_F(HostOutputs, TheSettingsTravelAsAParameterRecord) {
  struct TCase {
    const char* Line;
    const char* Exported;
  } Cases[] = {
      {"Record=BillOfMaterials|Columns=Resistance,Value", "Record=BillOfMaterials|Columns=Resistance,Value"},
      {"Record=BillOfMaterials|Columns= A , ,B ", "Record=BillOfMaterials|Columns=A,B"},
      // A value with the string's own separators comes through encoded.
      {"Record=BillOfMaterials|Columns=Tol[]Temp{}", "Record=BillOfMaterials|Columns=Tol[]Temp{}"},
      // Without a record, or without columns, the defaults stay.
      {"Columns=Resistance", "Record=BillOfMaterials|Columns=Value"},
      {"Record=BillOfMaterials", "Record=BillOfMaterials|Columns=Value"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Line);
    ComPtr<IOutputGenerator> G = MakeOutputGenerator("bill of materials");
    ASSERT_TRUE(G);
    OleCheck(G->Initialize(nullptr, 0, &Project(), u"", u""));
    OleCheck(G->ParameterTransferBegin());
    OleCheck(G->ClearParameters());
    OleCheck(G->AddParameter(Utf8ToWide(C.Line)));
    OleCheck(G->ParameterTransferEnd());
    OleCheck(G->ParameterTransferBegin());
    WideString Out;
    OleCheck(G->GetParameterValue(0, &Out));
    EXPECT_EQ(WideToUtf8(Out), C.Exported);
    OleCheck(G->ParameterTransferEnd());
  }
  EXPECT_FALSE(MakeOutputGenerator("Netlist"));
}

// What a run writes, where, and what the outputer answers, by its parameters and overrides.
TEST_F(HostOutputs, AnOutputerRunsItsGeneratorIntoTheFolder) {
  const std::string Heading = "Designator,LibRef,Sheet,";
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Parameters;
    const char* Overrides;
    const char* TargetFileName;
    const char* File;
    std::string Text;
  } Cases[] = {
      {"defaults", {}, "", "", "Project Outputs/Design.csv",
       Heading + "Value\nR1,Resistor,Main.SchDoc,10k\nJ1,Connector,Main.SchDoc,\"Header \"\"2x5\"\", 2.54\"\n"
                 "U1,Regulator,Power.SchDoc,\n"},
      {"parameters", {{"Columns", "Tolerance,Value"}}, "", "", "Project Outputs/Design.csv",
       Heading + "Tolerance,Value\nR1,Resistor,Main.SchDoc,1%,10k\n"
                 "J1,Connector,Main.SchDoc,,\"Header \"\"2x5\"\", 2.54\"\nU1,Regulator,Power.SchDoc,,\n"},
      {"overrides win", {{"Columns", "Value"}}, "Columns=Tolerance", "", "Project Outputs/Design.csv",
       Heading + "Tolerance\nR1,Resistor,Main.SchDoc,1%\nJ1,Connector,Main.SchDoc,\nU1,Regulator,Power.SchDoc,\n"},
      // A target file name is a name in the folder, whatever path it comes with.
      {"target name", {{"Columns", "Tolerance"}}, "", "../Parts.csv", "Project Outputs/Parts.csv",
       Heading + "Tolerance\nR1,Resistor,Main.SchDoc,1%\nJ1,Connector,Main.SchDoc,\nU1,Regulator,Power.SchDoc,\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::filesystem::remove_all(Folder.Path("Project Outputs"));
    THostOutputer* O = Outputer(u"Bill of Materials");
    ASSERT_TRUE(O);
    O->Parameters = C.Parameters;
    O->GeneratedFiles.clear();
    EXPECT_TRUE(O->Generate(Folder.Path("Project Outputs"), C.Overrides, C.TargetFileName)) << Messages();
    EXPECT_EQ(Read(C.File), C.Text);
    EXPECT_EQ(O->GeneratedFiles, std::vector<std::string>{Folder.Path(C.File)});
    EXPECT_FALSE(std::filesystem::exists(Folder.Path("Parts.csv")));
    EXPECT_EQ(CurrentOutputGenerator(), nullptr);
  }
}

// The sheets open in the schematic editor count as they are there, saved or not.
TEST_F(HostOutputs, AnOpenSheetCountsAsTheEditorHoldsIt) {
  Host.AddSchematicServer();
  ComPtr<RT_ClientServerInterface::IServerDocument> Document;
  OleCheck(Host.Schematic->CreateDocument(u"SCH", Utf8ToWide(Folder.Path("Power.SchDoc")), Document.Put()));
  TSchSheet* Power = Host.Schematic->FindSheet(Utf8ToWide(Folder.Path("Power.SchDoc")));
  std::string Error;
  ASSERT_TRUE(Power->Load(Error)) << Error;
  Power->Children.front()->LibRef = u"LDO";

  EXPECT_TRUE(Outputer(u"BILL OF MATERIALS")->Generate(Folder.Path("out"), "")) << Messages();
  EXPECT_NE(Read("out/Design.csv").find("\nU1,LDO,Power.SchDoc,\n"), std::string::npos) << Read("out/Design.csv");
  EXPECT_EQ(Read("Power.SchDoc"), cPower);
}

// A link planted in the output folder, to a file elsewhere or to none, or another name of a file
// elsewhere, is replaced by the output's own file: nothing outside the folder is written.
TEST_F(HostOutputs, LinksInTheOutputFolderAreReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  Write("Elsewhere.txt", "a person's file");
  const std::string Output = Folder.Path("Project Outputs/Design.csv");
  const struct {
    const char* Name;
    std::function<void()> Plant;
  } Cases[] = {
      {"a link to a file", [&] { fs::create_symlink(Folder.Path("Elsewhere.txt"), Output); }},
      {"a dangling link", [&] { fs::create_symlink(Folder.Path("Created.txt"), Output); }},
      {"a relative link", [&] { fs::create_symlink("../Elsewhere.txt", Output); }},
      {"a second name", [&] { fs::create_hard_link(Folder.Path("Elsewhere.txt"), Output); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(Folder.Path("Project Outputs"));
    fs::create_directory(Folder.Path("Project Outputs"));
    C.Plant();
    THostOutputer* O = Outputer(u"Bill of Materials");
    O->GeneratedFiles.clear();
    const size_t Before = Host.Messages.Lines().size();
    EXPECT_TRUE(O->Generate(Folder.Path("Project Outputs"), "")) << Messages();
    EXPECT_EQ(Read("Elsewhere.txt"), "a person's file");
    EXPECT_FALSE(fs::exists(Folder.Path("Created.txt")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Output)));
    EXPECT_EQ(fs::hard_link_count(Output), 1u);
    EXPECT_EQ(Read("Project Outputs/Design.csv").substr(0, 10), "Designator");
    EXPECT_EQ(O->GeneratedFiles, std::vector<std::string>{Output});
    EXPECT_EQ(Host.Messages.LinesSince(Before),
              std::vector<std::string>{"[Output Generator] Bill of Materials: " + Output});
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path("Project Outputs")), fs::directory_iterator()), 1);
  }
}

// A link standing in place of the output folder itself is refused, saying so: nothing is written
// where it leads, nor a folder made there.
TEST_F(HostOutputs, AnOutputFolderThatIsALinkIsRefused) {
  namespace fs = std::filesystem;
  fs::create_directory(Folder.Path("Elsewhere"));
  Write("Elsewhere/Design.csv", "a person's file");
  const struct {
    const char* Name;
    const char* Target;
    const char* Folder;
  } Cases[] = {
      {"a link to a folder", "Elsewhere", "Project Outputs"},
      {"named with a closing slash", "Elsewhere", "Project Outputs/"},
      {"a dangling link", "Nowhere", "Project Outputs"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove(Folder.Path("Project Outputs"));
    fs::create_directory_symlink(Folder.Path(C.Target), Folder.Path("Project Outputs"));
    THostOutputer* O = Outputer(u"Bill of Materials");
    O->GeneratedFiles.clear();
    const size_t Before = Host.Messages.Lines().size();
    EXPECT_FALSE(O->Generate(Folder.Path(C.Folder), ""));
    EXPECT_EQ(Host.Messages.LinesSince(Before),
              std::vector<std::string>{"[Output Generator] Bill of Materials: Cannot write into " +
                                       Folder.Path("Project Outputs") + ": a link stands in place of the output folder"});
    EXPECT_TRUE(O->GeneratedFiles.empty());
    EXPECT_EQ(Read("Elsewhere/Design.csv"), "a person's file");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path("Elsewhere")), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(Folder.Path("Nowhere")));
  }
}

// A run that cannot finish answers false, writes nothing and says why in the messages panel.
TEST_F(HostOutputs, AFailedRunWritesNothingAndSaysWhy) {
  EXPECT_EQ(Outputer(u"Bill of Materials"), Outputer(u"bill of materials"));
  EXPECT_EQ(Outputer(u"Netlist"), nullptr);

  Write("Power.SchDoc", "QuillworkSheet 1\nComponent\tLibRef=Regulator\tX=0\tY=0\nResistor\n");
  THostOutputer* O = Outputer(u"Bill of Materials");
  EXPECT_FALSE(O->Generate(Folder.Path("Project Outputs"), ""));
  EXPECT_FALSE(std::filesystem::exists(Folder.Path("Project Outputs/Design.csv")));
  EXPECT_NE(Messages().find("Power.SchDoc"), std::string::npos) << Messages();
  EXPECT_TRUE(O->GeneratedFiles.empty());
  EXPECT_EQ(CurrentOutputGenerator(), nullptr);

  // Without a folder of its own, nor one the project has, there is nowhere to write.
  THostProject Loose("Loose");
  EXPECT_FALSE(THostOutputer(Loose, TBomGenerator::cName).Generate("", ""));
  EXPECT_NE(Messages().find("has no folder"), std::string::npos) << Messages();

  THostOutputer Unknown(Project(), "Netlist");
  EXPECT_FALSE(Unknown.Generate(Folder.Path("Project Outputs"), ""));
  EXPECT_NE(Messages().find("no output generator \"Netlist\""), std::string::npos) << Messages();
}

}  // namespace
}  // namespace qwhost
