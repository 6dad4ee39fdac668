// Schematic scripts in the real program: the project's two sheets opened through the workspace, a
// script run from the Script menu that lists, renames, adds a port, follows a net, saves and
// generates the project's bill of materials through the host's output generator, which writes
// into no output folder that is a link.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

std::string ReadData(const std::string& Name) {
  std::ifstream In(std::filesystem::path(QW_SCHEMATIC_DATA) / Name, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

class SchematicE2E : public E2E {
protected:
  /// Runs the project's schematic script from the Script menu; answers its report ("" when it
  /// wrote none in time).
  std::string RunScript() {
    for (const char* Name : {"Main.SchDoc", "Power.SchDoc"}) Write(Name, ReadData(Name));
    const std::string Project = Write("Design.PrjPcb", ReadData("Design.PrjPcb"));
    std::string Script = ReadData("Schematic.pas");
    for (size_t At; (At = Script.find('@')) != npos;) Script.replace(At, 1, Folder.Path() + "/");
    const std::string File = Write("Schematic.pas", Script);
    auto S = Start({"--project", Project, "--open", File}, File);
    if (!S->Ready()) return "";
    S->ClickText(1, 1);
    TPoint Menu;
    if (!S->Place("place menubar Script", Menu)) return "";
    S->X.Click(Menu);
    TLines Last;
    EXPECT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "row Run"); }, Last)) << Joined(Last);
    S->X.Key("r");
    EXPECT_TRUE(PollUntil([&] { return std::filesystem::exists(Folder.Path("report.txt")); }, 15000))
        << "the script ran to its end:\n" << S->Output();
    return qw::test::ReadFileText(Folder.Path("report.txt"));
  }

  static constexpr const char* cReport =
      "component R1 Resistor\ncomponent R2 Resistor\ncomponent C1 Capacitor\nport RESET at 500000,600000\n"
      "net VCC enters Power at port VCC 4000000,2000000\nnet GND enters Power at port GND 4000000,1000000\n";
};

TEST_F(SchematicE2E, ASchematicScriptRunFromTheScriptMenuChangesTheSavedSheet) {
  EXPECT_EQ(RunScript(), std::string(cReport) + "output Bill of Materials True\n");
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("Project Outputs/Design.csv")),
            "Designator,LibRef,Sheet,Resistance,Value\nR1,Resistor,Main.SchDoc,10k,\nR2,Resistor,Main.SchDoc,4k7,\n"
            "C1,Capacitor,Main.SchDoc,,100n\nU1,Regulator,Power.SchDoc,,\n");
  const std::string Main = qw::test::ReadFileText(Folder.Path("Main.SchDoc"));
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=10k"), npos) << Main;
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=4k7"), npos) << Main;
  EXPECT_NE(Main.find("\nPort\tName=RESET\tIO=Input\tX=500000\tY=600000\n"), npos) << Main;
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("Power.SchDoc")), ReadData("Power.SchDoc"));
}

// A project whose output folder is a link to a folder elsewhere gets no output: the script is
// told it failed, and what the folder the link leads to holds stays.
TEST_F(SchematicE2E, AnOutputFolderThatIsALinkIsNotWrittenThrough) {
  std::filesystem::create_directory(Folder.Path("Elsewhere"));
  Write("Elsewhere/Design.csv", "a person's file");
  std::filesystem::create_directory_symlink(Folder.Path("Elsewhere"), Folder.Path("Project Outputs"));
  EXPECT_EQ(RunScript(), std::string(cReport) + "output Bill of Materials False\n");
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("Elsewhere/Design.csv")), "a person's file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path("Elsewhere")),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace qwhost::e2e
