// A board script through the real program: the project's board opens in the host's PCB server,
// the script runs from the Script menu, and what it changed is in the board file the host saves;
// a board whose pours are too much work is refused as it opens, and the others are saved as read.
#include <filesystem>

#include "PourBoards.h"
#include "Session.h"

namespace qwhost::e2e {
namespace {

using qw::test::ReadFileText;

const std::filesystem::path cBoards = std::filesystem::path(QW_SOURCE_DIR) / "tests/host/boards";

TEST_F(E2E, ABoardScriptFromTheScriptMenuChangesTheSavedBoard) {
  std::filesystem::copy_file(cBoards / "example.qwpcb", Folder.Path("example.qwpcb"));
  const std::string Project = Write("Board.QwPrj", "[Document1]\nDocumentPath=example.qwpcb\n");
  std::string Script = ReadFileText((cBoards / "pcb_scripts.pas").string());
  const std::string Report = Folder.Path("report.txt");
  for (size_t At; (At = Script.find("ReportFile")) != std::string::npos;) Script.replace(At, 10, "'" + Report + "'");
  const std::string File = Write("BoardChecks.pas", Script);

  auto S = Start({"--project", Project, "--open", File, "--save"}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TPoint Menu;
  ASSERT_TRUE(S->Place("place menubar Script", Menu));
  S->X.Click(Menu);
  TLines Last;
  ASSERT_TRUE(S->WaitFor("popups", [](const TLines& L) { return Contains(L, "row Run"); }, Last)) << Joined(Last);
  S->X.Key("r");
  // The report is written line by line: it is read once the script has written its last line.
  const std::string Expected =
      "U1 SOT223 has 3 pads\nJ1 HDR1X2 has 2 pads\nvia moved to 12100000\nvia moved to 18100000\n"
      "track width 250000\nafter undo 100000\nbottom layer tracks and arcs 2\n"
      "clearance of the VCC track Clearance 100000\nclearance of a GND via GroundClearance 150000\n"
      "move refused, U1 at 10000000: moving 10000000 by 2147483647 is out of the range of a board's coordinates\n"
      "layer refused, the track on 1: Range check error while converting variant of type (Integer) into type "
      "(ShortInt)\n";
  std::string Written;
  PollUntil([&] { return std::filesystem::exists(Report) && (Written = ReadFileText(Report)) == Expected; }, 15000);
  EXPECT_EQ(Written, Expected) << "the script wrote its report:\n" << S->Output();

  // Closing the window ends the host, which writes the board back.
  S->X.Close(S->Window());
  EXPECT_EQ(S->WaitForExit(15000), 0) << S->Output();
  const std::string Board = ReadFileText(Folder.Path("example.qwpcb"));
  for (const char* Line : {"component layer=TopLayer name=\"U1\" pattern=\"SOT223\" x=10000000 y=10000000\n",
                           "pad layer=TopLayer name=\"3\" x=11000000 y=10000000 size=600000 hole=0 component=\"U1\"\n",
                           "via layer=MultiLayer x=12100000 y=9000000 size=500000 hole=250000 net=\"GND\"\n",
                           "via layer=MultiLayer x=18100000 y=9000000 size=500000 hole=250000 net=\"GND\"\n",
                           "via layer=MultiLayer x=15000000 y=10000000 size=500000 hole=250000 net=\"VCC\"\n",
                           "track layer=TopLayer x1=10000000 y1=10000000 x2=20000000 y2=10000000 width=100000 "
                           "net=\"VCC\"\n",
                           "text layer=TopOverlay x=10000000 y=12000000 height=600000 width=100000 "
                           "text=\"Checked by a script\"\n"})
    EXPECT_NE(Board.find(Line), std::string::npos) << Line << "in\n" << Board;
}

// The project's board of a comb-shaped polygon is refused at once, naming the polygon; its other
// board, of no comments and a dimension of no format, is written back as it was read.
TEST_F(E2E, ABoardTooMuchWorkToPourIsRefusedAndTheOtherSavedAsItWasRead) {
  const std::string Plain = "net name=\"GND\"\ndimension layer=Mechanical1 kind=LinearDimension points=\"0,0 5000000,0\" "
                            "textx=2500000 texty=500000 size=0 width=0 textheight=600000 textwidth=60000 unit=Mils "
                            "precision=0 format=\"\" prefix=\"L\"\n";
  Write("plain.qwpcb", Plain);
  Write("comb.qwpcb", qwhost::CombPolygon());
  const std::string Project =
      Write("Boards.QwPrj", "[Document1]\nDocumentPath=comb.qwpcb\n[Document2]\nDocumentPath=plain.qwpcb\n");
  const std::string File = Write("Empty.pas", "begin\nend.\n");
  auto S = Start({"--project", Project, "--open", File, "--save"}, File);
  ASSERT_TRUE(S->Ready());
  EXPECT_TRUE(PollUntil([&] { return S->Output().find("opened board " + Folder.Path("plain.qwpcb")) != std::string::npos; },
                        5000))
      << S->Output();
  EXPECT_NE(S->Output().find("cannot load board " + Folder.Path("comb.qwpcb") + ":1: the polygon Comb would pour "),
            std::string::npos)
      << S->Output();
  S->X.Close(S->Window());
  EXPECT_EQ(S->WaitForExit(15000), 1) << "a board of the project could not be loaded:\n" << S->Output();
  EXPECT_EQ(ReadFileText(Folder.Path("plain.qwpcb")), Plain);
}

}  // namespace
}  // namespace qwhost::e2e
