// Schematic scripts in the real program: the project's two sheets opened through the workspace, a
// script run from the Script menu that lists, renames, adds a port, follows a net, saves and
// generates the project's bill of materials through the host's output generator.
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

TEST_F(E2E, ASchematicScriptRunFromTheScriptMenuChangesTheSavedSheet) {
  for (const char* Name : {"Main.SchDoc", "Power.SchDoc"}) Write(Name, ReadData(Name));
  const std::string Project = Write("Design.PrjPcb", ReadData("Design.PrjPcb"));
  std::string Script = ReadData("Schematic.pas");
  for (size_t At; (At = Script.find('@')) != npos;) Script.replace(At, 1, Folder.Path() + "/");
  const std::string File = Write("Schematic.pas", Script);
  auto S = Start({"--project", Project, "--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);

  TPoint Menu;
  ASSERT_TRUE(S->Place("place menubar Script", Menu));
  S->X.Click(Menu);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "row Run"); }, Last)) << Joined(Last);
  S->X.Key("r");
  EXPECT_TRUE(PollUntil([&] { return std::filesystem::exists(Folder.Path("report.txt")); }, 15000))
      << "the script ran to its end:\n" << S->Output();
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("report.txt")),
            "component R1 Resistor\ncomponent R2 Resistor\ncomponent C1 Capacitor\nport RESET at 500000,600000\n"
            "net VCC enters Power at port VCC 4000000,2000000\nnet GND enters Power at port GND 4000000,1000000\n"
            "output Bill of Materials True\n")
      << S->Output();
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("Project Outputs/Design.csv")),
            "Designator,LibRef,Sheet,Resistance,Value\nR1,Resistor,Main.SchDoc,10k,\nR2,Resistor,Main.SchDoc,4k7,\n"
            "C1,Capacitor,Main.SchDoc,,100n\nU1,Regulator,Power.SchDoc,,\n");
  const std::string Main = qw::test::ReadFileText(Folder.Path("Main.SchDoc"));
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=10k"), npos) << Main;
  EXPECT_NE(Main.find("Parameter\tName=Resistance\tText=4k7"), npos) << Main;
  EXPECT_NE(Main.find("\nPort\tName=RESET\tIO=Input\tX=500000\tY=600000\n"), npos) << Main;
  EXPECT_EQ(qw::test::ReadFileText(Folder.Path("Power.SchDoc")), ReadData("Power.SchDoc"));
}

}  // namespace
}  // namespace qwhost::e2e
