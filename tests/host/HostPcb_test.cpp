// The test host's PCB server: boards read and written as text, undo, and scripts run by the host's
// scripting system against an example board, checked in the board file they leave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Host.h"
#include "HostScripting.h"
#include "PcbBoard.h"
#include "PcbFaults.h"
#include "PcbServer.h"
#include "ScriptUnits.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "bindings/Binding.h"
#include "bindings/HostUnits.h"
#include "bindings/Startup.h"
#include "bindings/Units.h"
#include "host-contract/ClientServerInterface.h"
#include "design/PCB.h"
#include "design/RT_PCB_Objects.idl.h"
#include "server/ScriptingSystem.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"

namespace qwhost {
namespace {

using namespace qw;
using namespace qw::RT_PCB;
using namespace qw::RT_ClientServerInterface;

// QW_SOURCE_DIR comes from the build and has to name the source tree. The boards and scripts here
// are shared by the tests, so a test that saves works on a copy in its own temporary folder and
// leaves these as they are.
const std::filesystem::path cBoards = std::filesystem::path(QW_SOURCE_DIR) / "tests/host/boards";

// Reads the bytes as they are, so comparisons also see line breaks. A file that cannot be opened
// gives an empty string and no error. A script that stopped before saving its report therefore
// shows as a mismatch against "", and the messages printed beside it tell why.
std::string ReadFile(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Compares the writer's text with the text of what it parses back, not with the file itself, so
// example.qwpcb may order or spell its keys differently from the writer.
TEST(PcbBoard, TextReadBackGivesTheSameBoard) {
  auto B = TPcbBoard::Load((cBoards / "example.qwpcb").string());
  EXPECT_EQ(B->Objects.size(), 18u);
  const std::string Text = B->Text();
  EXPECT_EQ(TPcbBoard::Parse(Text)->Text(), Text);
  // The whole line is matched up to its line break. A pad without rotation must write no rotation
  // key, which would stand between hole and component, while a hole of 0 is written out.
  EXPECT_NE(Text.find("pad layer=TopLayer name=\"2\" x=10500000 y=10000000 size=600000 hole=0 component=\"U1\" net=\"GND\"\n"),
            std::string::npos)
      << Text;
  // Single quotes inside a quoted value stand as they are; double quotes, backslashes and line
  // breaks are the ones escaped, as the next test shows.
  EXPECT_NE(Text.find("rule kind=Clearance name=\"GroundClearance\" gap=150000 scope=\"InNet('GND')\"\n"),
            std::string::npos);
  EXPECT_EQ(B->UndoSteps(), 0u) << "loading is no change to undo";
}

TEST(PcbBoard, TextsKeepQuotesBackslashesAndLineBreaks) {
  // After the C++ escapes, the file holds text="a \"b\" c\\d\ne" on one line, with the last \n as
  // a backslash and the letter n. A text object keeps its content in Name, where these become a
  // quote, one backslash and a real line break.
  auto B = TPcbBoard::Parse("text layer=TopOverlay x=1 y=2 height=3 width=4 text=\"a \\\"b\\\" c\\\\d\\ne\"\n");
  ASSERT_EQ(B->Objects.size(), 1u);
  EXPECT_EQ(B->Objects[0]->Name, "a \"b\" c\\d\ne");
  // The writer must escape again what the reader decoded. A raw line break in the output would end
  // the line inside the quotes, and the text could not be read back.
  EXPECT_EQ(TPcbBoard::Parse(B->Text())->Objects[0]->Name, B->Objects[0]->Name);
}

TEST(PcbBoard, FaultsNameTheirLine) {
  const struct {
    const char* Text;
    const char* Fault;
  } Cases[] = {
      {"net name=\"A\"\nhole x=1\n", "b.qwpcb:2: no object is called hole"},
      {"track layer=Nowhere\n", "b.qwpcb:1: no layer is called Nowhere"},
      {"track x1=1.5\n", "b.qwpcb:1: x1 is no whole number: 1.5"},
      {"via x=1 net=\"GND\"\n", "b.qwpcb:1: no net is called GND above this line"},
      {"net name=\"A\"\nnet name=\"A\"\n", "b.qwpcb:2: a second net called A"},
      {"via x=1 x=2\n", "b.qwpcb:1: the key x twice"},
      {"via speed=3\n", "b.qwpcb:1: an unknown key speed"},
      {"text text=\"open\n", "b.qwpcb:1: a text without its closing quote"},
      {"rule kind=Width\n", "b.qwpcb:1: the only rule kind is Clearance"},
      {"region points=\"1,2 3\"\n", "b.qwpcb:1: points has a corner that is not x,y: 3"},
      {"region points=\"1,2 3,x\"\n", "b.qwpcb:1: points has a corner that is not x,y: 3,x"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    // BoardFault gives the reader's message with b.qwpcb as the file name, or "read without a
    // fault" when the text parses.
    EXPECT_EQ(BoardFault(C.Text), C.Fault);
  }
}

// What a save writes reads back as it was: a pad's rotation, angles to the last digit, and the
// file's comment lines.
TEST(PcbBoard, SavingKeepsRotationsExactAnglesAndComments) {
  // The keys are in the writer's own order, so the text can be compared as a whole. The end angle
  // 359.99999999999 would turn into 360 if numbers were written with fewer digits. An arcs entry
  // is the edge's index, then centre x, centre y, radius, start and end angle: edge 1 turns about
  // 1000,500 with radius 500.
  const std::string Text =
      "# The power stage.\n"
      "#   Second line, its blanks kept.\n"
      "component layer=TopLayer name=\"U1\" x=0 y=0 rotation=123.456789\n"
      "arc layer=TopLayer x=0 y=0 radius=1000 start=0.1 end=359.99999999999 width=10\n"
      "pad layer=MultiLayer name=\"1\" x=0 y=0 size=600000 hole=300000 rotation=45 component=\"U1\"\n"
      "region layer=TopLayer points=\"0,0 1000,0 1000,1000\" arcs=\"1:1000,500,500,270.123456789,90\"\n";
  auto B = TPcbBoard::Parse(Text);
  EXPECT_EQ(B->Text(), Text);
  // The process id in the name keeps test processes that run at the same time from writing each
  // other's file.
  const std::string File = (std::filesystem::temp_directory_path() / ("qwboard-" + std::to_string(::getpid()) + ".qwpcb")).string();
  B->Save(File);
  auto Back = TPcbBoard::Load(File);
  std::filesystem::remove(File);
  // Comment lines are no objects and take no index: the component is 0, the arc 1 and the pad 2.
  // Both rotations are compared exactly, without a tolerance, because saving must not lose a
  // digit.
  EXPECT_EQ(Back->Objects.at(2)->Rotation, 45);
  EXPECT_EQ(Back->Objects.at(0)->Rotation, 123.456789);
  EXPECT_EQ(Back->Comments, B->Comments);
}

// A board is written as it holds: no line it did not hold, and a value written (an empty text, a
// 0) reads back as that value, not as the default a missing key takes.
TEST(PcbBoard, ASavedBoardHoldsWhatWasReadAndNothingMore) {
  // Ends in a blank so that each case can append its own keys. It leaves out the text size, unit,
  // precision and format, which are the keys the cases vary.
  const std::string Dimension = "dimension layer=Mechanical1 kind=LinearDimension points=\"0,0 5000000,0\" textx=2500000 "
                                "texty=500000 size=0 width=0 ";
  const struct {
    const char* Name;
    // An empty Saved means the text must come back unchanged. Only the last case differs: the keys
    // it lacks are filled with defaults on reading and then written out.
    std::string Text, Saved;
  } Cases[] = {
      {"no comments", "net name=\"A\"\n", ""},
      {"nothing", "", ""},
      {"an empty format", Dimension + "textheight=600000 textwidth=60000 unit=Mils precision=2 format=\"\"\n", ""},
      {"no decimals and no text size",
       Dimension + "textheight=0 textwidth=0 unit=Mils precision=0 format=\"10\" suffix=\" mil\"\n", ""},
      // What an older file leaves out takes the defaults.
      {"no format", Dimension + "unit=Mils\n",
       Dimension + "textheight=600000 textwidth=60000 unit=Mils precision=2 format=\"10mil\"\n"},
  };
  const std::string File = (std::filesystem::temp_directory_path() / ("qwboard-" + std::to_string(::getpid()) + ".qwpcb")).string();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Saved = C.Saved.empty() ? C.Text : C.Saved;
    TPcbBoard::Parse(C.Text)->Save(File);
    // The bytes of the file are checked first, then that reading them gives the same text again,
    // so a second save changes nothing more.
    EXPECT_EQ(ReadFile(File), Saved);
    EXPECT_EQ(TPcbBoard::Load(File)->Text(), Saved);
  }
  std::filesystem::remove(File);
  // An empty format drops the measured number and its unit but not the prefix. With the default
  // format, 10mil, this dimension from 0 to 5000000 would show L500.00mil.
  EXPECT_EQ(DimensionText(*TPcbBoard::Parse(Dimension + "format=\"\" prefix=\"L\"\n")->Objects[0]), "L");
}

// A board the model holds but its file cannot (a change made past the script's setters) is not
// written: the old file stays and the error says why.
TEST(PcbBoard, ABoardThatWouldNotReadBackIsNotWritten) {
  const struct {
    const char* Name;
    // Writes straight into the object's fields, which runs none of the checks a script's setter
    // makes. The indexes follow the lines of Text below: 0 and 1 are the nets, 2 is U1, 3 is J1
    // and 4 is the track.
    void (*Spoil)(TPcbBoard&);
    const char* Fault;
  } Cases[] = {
      {"a second component called U1", [](TPcbBoard& B) { B.Objects[3]->Name = "U1"; }, "a second component called U1"},
      {"a nameless net", [](TPcbBoard& B) { B.Objects[0]->Name.clear(); }, "a nameless net"},
      {"a layer past the last", [](TPcbBoard& B) { B.Objects[4]->Layer = TV6_Layer(250); }, "has no value 250"},
  };
  const std::string Text = "net name=\"GND\"\nnet name=\"VCC\"\ncomponent name=\"U1\" x=0 y=0\n"
                           "component name=\"J1\" x=0 y=0\ntrack layer=TopLayer x1=0 y1=0 x2=10 y2=0 width=5 net=\"GND\"\n";
  const std::string File = (std::filesystem::temp_directory_path() / ("qwboard-" + std::to_string(::getpid()) + ".qwpcb")).string();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A good file stands there first. Save has to check the board before it opens the file, since
    // a file truncated first would be lost when the check fails.
    std::ofstream(File, std::ios::binary | std::ios::trunc) << Text;
    auto B = TPcbBoard::Parse(Text);
    C.Spoil(*B);
    // A return without an exception counts as a failure, and an exception of another type is not
    // caught here, so it fails the test too.
    try {
      B->Save(File);
      ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& E) {
      EXPECT_NE(std::string(E.what()).find(C.Fault), std::string::npos) << E.what();
    }
    EXPECT_EQ(ReadFile(File), Text);
  }
  std::filesystem::remove(File);
}

// A polygon whose pour would take one hatch line per grid step of a large outline is refused
// when the file is read, at once, naming the polygon and its line.
TEST(PcbBoard, APolygonTooFineToPourIsRefusedAtOnce) {
  // Hatch lines are counted from the outline's extent before anything is poured. With grid 1, a
  // 6000000 by 4000000 outline takes 6000000 lines one way and 4000000 the other, 10000000
  // together. A solid hatch runs one way at the spacing of its track size, so 1000000 / 10 gives
  // 100000 and the grid of 500000 plays no part.
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_EQ(BoardFault("net name=\"GND\"\npolygon layer=TopLayer name=\"Fine\" "
                       "points=\"0,0 6000000,0 6000000,4000000 0,4000000\" grid=1 track=1 net=\"GND\"\n"),
            "b.qwpcb:2: the polygon Fine would pour 10000000 hatch lines, more than 20000: its grid 1 is too fine for "
            "its outline");
  EXPECT_EQ(BoardFault("polygon layer=TopLayer points=\"0,0 1000000,0 1000000,1000000\" hatch=Solid grid=500000 track=10\n"),
            "b.qwpcb:1: the polygon would pour 100000 hatch lines, more than 20000: its track size 10 is too fine for "
            "its outline");
  // The limit covers both refusals above. Pouring either polygon before counting would take far
  // longer. The outline that follows stays under the bound of 20000 with 9000 lines each way,
  // 18000 in all.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(2));
  // A fine grid on a small outline pours.
  EXPECT_EQ(BoardFault("polygon layer=TopLayer points=\"0,0 9000,0 9000,9000 0,9000\" grid=1 track=1\n"),
            "read without a fault");
}

TEST(PcbBoard, UndoRevertsAStepOfChangesAdditionsAndRemovals) {
  auto B = TPcbBoard::Parse("net name=\"N\"\ntrack x1=0 y1=0 x2=10 y2=0 width=5 net=\"N\"\nvia x=3 y=4\n");
  // These references are used again after the via is removed and the new text is undone, so the
  // board must keep such objects alive and at the same address while its undo steps may bring them
  // back.
  TPcbObject& Track = *B->Objects[1];
  TPcbObject& Via = *B->Objects[2];
  const std::string Before = B->Text();

  // All that happens up to EndUndo becomes one step, whatever mix of changes, removals and
  // additions it holds.
  B->BeginUndo();
  // Touch records the object's state for undo and so has to come before the fields are written. A
  // change made without it could not be taken back.
  B->Touch(Track);
  Track.Width = 8;
  B->Touch(Track);  // a second touch keeps the first state
  Track.Width = 9;
  B->Remove(Via);
  TPcbObject& Text = B->Create(eTextObject);
  B->Place(Text);
  B->EndUndo();
  B->Touch(Track);  // outside the bracket: a step of its own
  Track.MoveBy(1, 1);
  // The bracket is one step and the move after it the other. The newest is undone first.
  ASSERT_EQ(B->UndoSteps(), 2u);

  // Takes back just the move: X2 goes from 11 to 10, while the width set inside the bracket stays
  // 9.
  EXPECT_TRUE(B->Undo());
  EXPECT_EQ(Track.X2, 10);
  EXPECT_EQ(Track.Width, 9);
  // Takes back the whole bracket. The width returns to 5, the state at the first touch, and not to
  // the 8 it had at the second. The via is on the board again and the text is off it.
  EXPECT_TRUE(B->Undo());
  EXPECT_EQ(B->Text(), Before);
  EXPECT_FALSE(Text.Placed);
  EXPECT_TRUE(Via.Placed);
  // With no step left, Undo answers false and leaves the board alone.
  EXPECT_FALSE(B->Undo());
}

TEST(PcbBoard, DimensionsMeasureTheirPointsAndShowTheValue) {
  // A mil is 10000 board units, so 5000000 shows as 500.00mil. At 90 degrees the same points
  // measure 3000000, which is 300 mil or 7.62 mm, and 7.6mm with one decimal. The radial case is a
  // 3-4-5 triangle: 500000 units, 50 mil, 0.050in.
  const struct {
    const char* Line;
    // Board units for lengths and degrees for angles. An angle has its vertex at the first point
    // and is measured from the second point to the third, counterclockwise, so swapping those two
    // turns 90 into 270. A leader measures nothing and gives 0.
    double Value;
    const char* Text;
  } Cases[] = {
      {"kind=LinearDimension points=\"0,0 5000000,3000000\"", 5000000, "500.00mil"},
      // Along its direction: the vertical distance of the same points.
      {"kind=LinearDimension points=\"0,0 5000000,3000000\" angle=90 unit=Millimeters precision=1", 3000000, "7.6mm"},
      {"kind=LinearDimension points=\"0,0 5000000,0\" format=\"10 (mil)\" prefix=\"L=\" suffix=\" max\"", 5000000,
       "L=500.00 (mil) max"},
      {"kind=RadialDimension points=\"0,0 300000,400000\" unit=Inches precision=3", 500000, "0.050in"},
      {"kind=AngularDimension points=\"0,0 1000,0 0,1000\" format=\"10\"", 90, "90"},
      {"kind=AngularDimension points=\"0,0 0,1000 1000,0\" format=\"10\"", 270, "270"},
      {"kind=LeaderDimension points=\"0,0 1000,1000\" prefix=\"SEE NOTE\"", 0, "SEE NOTE"},
      {"kind=LinearDimension points=\"0,0\"", 0, "0.00mil"},  // one point measures nothing yet
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    auto B = TPcbBoard::Parse(std::string("dimension layer=Mechanical1 ") + C.Line + "\n");
    const TPcbObject& D = *B->Objects.at(0);
    EXPECT_NEAR(DimensionValue(D), C.Value, 1e-6);
    EXPECT_EQ(DimensionText(D), C.Text);
    // References and texts aside, a dimension must also come through a save and a load without
    // drifting, which the repeated text shows.
    const std::string Text = B->Text();
    EXPECT_EQ(TPcbBoard::Parse(Text)->Text(), Text);
  }
  // A dimension of no kind is refused in a file like a kind that does not exist, so an object read
  // from a board has one of the real kinds.
  for (const char* Bad : {"dimension kind=NoDimension\n", "dimension kind=Sideways\n", "dimension precision=9\n"})
    EXPECT_THROW(TPcbBoard::Parse(Bad), std::runtime_error) << Bad;
}

// ---------------------------------------------------------------------------------------------
// Scripts through the host

class HostPcb : public ::testing::Test {
protected:
  // Builds a fresh world for each test: an own folder, the script engine, the script units, the
  // PCB bindings, and then the host that uses them. Process id and test name make the folder
  // unique, and a folder left by an earlier process with the same id is emptied first.
  void SetUp() override {
    Folder = std::filesystem::temp_directory_path() / ("qwhostpcb-" + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    // The tests save their boards, so they open this copy.
    std::filesystem::copy_file(cBoards / "example.qwpcb", Folder / "example.qwpcb");
    Initialize_dcscript();
    for (const bind::TUnit* Unit : {&System_2007(), &SysUtils_2007(), &Classes_2007()}) bind::RegisterUnit(*Unit);
    Initialize_RT_PCB_imp();
    Initialize_RT_PCBProcs_imp();
    Initialize_rtl_imp();
    // The host's settings live inside the test's folder. Options set by one test are deleted with
    // it and cannot change the defaults another test expects.
    Host = std::make_unique<THost>((Folder / "Options/").string());
    SetClient(&Host->Client);
  }
  void TearDown() override {
    // The client is a member of the host, so the global pointer is cleared before the host is
    // destroyed. The host in turn goes before the bindings and the script engine that it ran on,
    // the reverse of SetUp.
    SetClient(nullptr);
    Host.reset();
    Finalize_HostBindings();
    Finalize_Bindings();
    Finalize_dcscript();
    std::filesystem::remove_all(Folder);
  }

  /// Runs the script file as the host's Run command does, ReportFile standing for the report's path.
  void Run(const std::filesystem::path& Script) {
    std::string Text = ReadFile(Script);
    // Replaces each occurrence of the ten letters by the path as a Pascal string literal. The loop
    // ends because the path does not contain ReportFile itself; a test with that word in its name
    // would make it run forever, as the name is part of the folder.
    for (size_t At; (At = Text.find("ReportFile")) != std::string::npos;)
      Text.replace(At, 10, "'" + (Folder / "report.txt").string() + "'");
    // Each script is run under this one name, so messages cite script.pas whatever file it came
    // from. The stream is a temporary and closes at the end of the statement, before the host
    // reads the file.
    std::ofstream(Folder / "script.pas") << Text;
    THostScriptingSystem* System = Host->Scripting.get();
    // OleCheck raises on a failing call to the scripting system. A fault inside the script does
    // not surface here: it becomes a line in the messages panel, which is where the tests for
    // refused values look for it.
    ComPtr<IScriptDebugger> Debugger = OleCheck(&IScriptingSystem::GetDebugger, static_cast<IScriptingSystem*>(System));
    OleCheck(System->PrepareScript(Utf8ToWide((Folder / "script.pas").string())));
    OleCheck(Debugger->Run(Variant()));
    Host->Idle();
  }
  // Gathers the lines of the whole test, including those of earlier runs. Tests that run several
  // scripts and need one run's lines note the line count beforehand.
  std::string Messages() {
    std::string All;
    for (const std::string& Line : Host->Messages.Lines()) All += Line + "\n";
    return All;
  }

  std::filesystem::path Folder;
  // Held by pointer so that TearDown can destroy the host at a chosen moment, before the bindings
  // are finalized.
  std::unique_ptr<THost> Host;
};

TEST_F(HostPcb, TheIssuesScriptsChangeTheBoardTheHostSaves) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  Run(cBoards / "pcb_scripts.pas");
  // The refused move would bring U1 to 2157483647, beyond the 2147483647 a coordinate can hold,
  // and U1 stays at 10000000. The track's width is set to 250000 and undone by the script, so the
  // saved board below keeps the old one.
  EXPECT_EQ(ReadFile(Folder / "report.txt"),
            "U1 SOT223 has 3 pads\n"
            "J1 HDR1X2 has 2 pads\n"
            "via moved to 12100000\n"
            "via moved to 18100000\n"
            "track width 250000\n"
            "after undo 100000\n"
            "bottom layer tracks and arcs 2\n"
            "clearance of the VCC track Clearance 100000\n"
            "clearance of a GND via GroundClearance 150000\n"
            "move refused, U1 at 10000000: moving 10000000 by 2147483647 is out of the range of a board's coordinates\n"
            "layer refused, the track on 1: Range check error while converting variant of type (Integer) into type "
            "(ShortInt)\n")
      << Messages();

  // The notifications the script sent, in order; the process bracket is closed.
  std::vector<Word> Ids;
  for (const TPcbMessage& M : Host->Pcb->Messages) Ids.push_back(M.Id);
  EXPECT_EQ(Ids, (std::vector<Word>{1, 3, 1, 3, 2}));
  EXPECT_EQ(Host->Pcb->ProcessDepth, 0);

  Host->Pcb->SaveAll();
  // The expected board is the example with the two vias shifted by 100000 and the text added. It
  // is parsed and written again before the comparison, so only content counts and not how
  // example.qwpcb is laid out. If the example no longer held one of the two places, replace would
  // throw.
  std::string Expected = ReadFile(cBoards / "example.qwpcb");
  for (auto [From, To] : {std::pair{"x=12000000 y=9000000", "x=12100000 y=9000000"},
                          std::pair{"x=18000000 y=9000000", "x=18100000 y=9000000"}})
    Expected.replace(Expected.find(From), std::string(From).size(), To);
  Expected += "text layer=TopOverlay x=10000000 y=12000000 height=600000 width=100000 text=\"Checked by a script\"\n";
  EXPECT_EQ(ReadFile(Folder / "example.qwpcb"), TPcbBoard::Parse(Expected)->Text());

  // The whole process of moving the vias is one step of undo; the text another.
  TPcbBoard& Board = *Host->Pcb->Current();
  // The width change does not count here, because the script undid it itself.
  ASSERT_EQ(Board.UndoSteps(), 2u);
  ASSERT_TRUE(Board.Undo());  // the text
  ASSERT_TRUE(Board.Undo());  // the vias
  EXPECT_EQ(Board.Text(), TPcbBoard::Load((cBoards / "example.qwpcb").string())->Text());
}

TEST_F(HostPcb, ScriptsReadChangeAndAddFillsCoordinatesAndRegions) {
  std::ofstream(Folder / "shapes.qwpcb") << "fill layer=TopLayer x1=0 y1=0 x2=2000000 y2=1000000\n"
                                            "coordinate layer=TopOverlay x=5000000 y=5000000 size=100000 width=10000\n"
                                            "region layer=TopLayer name=\"Pour\" points=\"0,0 1000,0 1000,1000 0,1000\"\n";
  Host->OpenBoard((Folder / "shapes.qwpcb").string());
  // One object of each kind is read, changed and reported, then new ones are made by the factory
  // and added. C still names the first region's contour after the loop, with the point 500,1500
  // added and all points shifted by 1,1. The new region copies those five points and deletes the
  // last of its own.
  std::ofstream(Folder / "shapes.pas")
      << "var Board, It, P, R, C;\nbegin\n  R := TStringList.Create;\n  Board := PCBServer.GetCurrentPCBBoard;\n"
         "  It := Board.BoardIterator_Create;\n  It.AddFilter_ObjectSet(MkSet(eFillObject, eCoordinateObject, eRegionObject));\n"
         "  P := It.FirstPCBObject;\n  while P <> nil do\n  begin\n"
         "    if P.ObjectID = eFillObject then\n    begin\n"
         "      R.Add('fill ' + IntToStr(P.X2Location) + ' ' + IntToStr(GetFillTRX(P.I_ObjectAddress, 5)));\n"
         "      P.X2Location := 3000000;\n      P.MoveByXY(10, 20);\n    end\n"
         "    else if P.ObjectID = eRegionObject then\n    begin\n      C := P.MainContour;\n"
         "      R.Add('region ' + P.Name + ' ' + IntToStr(C.Count) + ' ' + FloatToStr(C.Area));\n"
         "      C.AddPoint(500, 1500);\n      C.Translate(1, 1);\n    end\n    else\n    begin\n"
         "      R.Add('coordinate ' + IntToStr(P.x) + ' ' + IntToStr(P.Size));\n      P.LineWidth := 20000;\n"
         "    end;\n    P := It.NextPCBObject;\n  end;\n  Board.BoardIterator_Destroy(It);\n"
         // An address that names none of the server's objects is no fill.
         "  R.Add('elsewhere ' + IntToStr(GetFillTRX(12345, 0)));\n"
         "  P := PCBServer.PCBObjectFactory(eFillObject, eNoDimension, eCreate_Default);\n"
         "  P.X2Location := 100;\n  P.Y2Location := 200;\n  P.Rotation := 45;\n  Board.AddPCBObject(P);\n"
         "  P := PCBServer.PCBObjectFactory(eCoordinateObject, eNoDimension, eCreate_Default);\n"
         "  P.x := 7;\n  P.y := 8;\n  P.Size := 9;\n  Board.AddPCBObject(P);\n"
         // A new region takes a copy of another's outline.
         "  P := PCBServer.PCBObjectFactory(eRegionObject, eNoDimension, eCreate_Default);\n"
         "  P.SetOutlineContour(C);\n  P.MainContour.DeletePoint(4);\n  Board.AddPCBObject(P);\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\nend.\n";
  Run(Folder / "shapes.pas");
  // GetFillTRX answers the fill's right edge plus the offset given: 2000000 + 5. The region's
  // values were read before its outline was changed, so it still has 4 points and an area of 1000
  // by 1000.
  EXPECT_EQ(ReadFile(Folder / "report.txt"), "fill 2000000 2000005\ncoordinate 5000000 100000\nregion Pour 4 1000000\nelsewhere 0\n") << Messages();
  Host->Pcb->SaveAll();
  // The file groups objects by kind: the new fill stands right after the first although it was
  // added later. The first fill's right edge was set to 3000000 and then moved by 10. Region Pour
  // keeps its fifth point, 501,1501, which shows that the new region holds a copy and not the same
  // outline.
  EXPECT_EQ(ReadFile(Folder / "shapes.qwpcb"),
            "fill layer=TopLayer x1=10 y1=20 x2=3000010 y2=1000020\n"
            "fill layer=TopLayer x1=0 y1=0 x2=100 y2=200 rotation=45\n"
            "coordinate layer=TopOverlay x=5000000 y=5000000 size=100000 width=20000\n"
            "coordinate layer=TopLayer x=7 y=8 size=9 width=0\n"
            "region layer=TopLayer name=\"Pour\" points=\"1,1 1001,1 1001,1001 1,1001 501,1501\"\n"
            "region layer=TopLayer points=\"1,1 1001,1 1001,1001 1,1001\"\n");
}

TEST_F(HostPcb, ScriptsReadAndChangeTheSystemOptionsTheHostKeeps) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // The report is saved before the refused assignment, which stands last because an error ends the
  // script. That assignment is the tenth line of the text, the number the message below must
  // carry.
  std::ofstream(Folder / "options.pas")
      << "var O, R;\nbegin\n  R := TStringList.Create;\n  O := PCBServer.SystemOptions;\n"
         "  R.Add(IntToStr(O.UndoRedoStackSize) + ' ' + FloatToStr(O.RotationStep) + ' ' +"
         " BoolToStr(O.GetState_ObjectID = eSystemOptions, True));\n"
         "  O.UndoRedoStackSize := 50;\n  O.RotationStep := 45;\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\n  O.UndoRedoStackSize := -1;\nend.\n";
  Run(Folder / "options.pas");
  EXPECT_EQ(ReadFile(Folder / "report.txt"), "30 90 True\n") << Messages();
  // The accepted 50 remains, not the refused -1.
  EXPECT_EQ(Host->Pcb->Options.UndoRedoStackSize(), 50);
  EXPECT_EQ(Host->Pcb->Options.RotationStep(), 45);
  // A negative stack size is refused with its status, and changes nothing.
  EXPECT_NE(Messages().find("script.pas(10): The parameter is incorrect"), std::string::npos) << Messages();
}

TEST_F(HostPcb, ScriptsChangeAndAddPolygonsWhosePoursFollow) {
  std::filesystem::copy_file(cBoards / "pour.qwpcb", Folder / "pour.qwpcb");
  Host->OpenBoard((Folder / "pour.qwpcb").string());
  TPcbBoard& Board = *Host->Pcb->Current();
  // Lists the end points of the tracks a polygon's pour made, found by the polygon each piece
  // refers to. Sorting makes two pours comparable when their pieces were created in a different
  // order.
  auto Pieces = [](const TPcbBoard& B, std::string_view Polygon) {
    std::vector<std::string> Out;
    for (const TPcbObject* O : B.Objects)
      if (O->Polygon && O->Polygon->Name == Polygon)
        Out.push_back(std::to_string(O->X1) + "," + std::to_string(O->Y1) + "-" + std::to_string(O->X2) + "," + std::to_string(O->Y2));
    std::sort(Out.begin(), Out.end());
    return Out;
  };
  // Counted before the script runs: the script must report the same number, and undoing its
  // changes must bring it back.
  const size_t First = Pieces(Board, "GroundPour").size();
  Run(cBoards / "pour_scripts.pas");
  const std::string Report = ReadFile(Folder / "report.txt");
  EXPECT_EQ(Report.substr(0, Report.find("coarser")),
            "GroundPour 4 corners, area 24000000000000, inside True False\npieces " + std::to_string(First) + "\n")
      << Messages();
  EXPECT_NE(Report.find("spoiled True\nspoiled False\nsolid piece 200000 True of BottomPour, 2000000 wide\n"), std::string::npos)
      << Report;
  // A grid of 0 is refused with its status, and changes nothing.
  EXPECT_NE(Messages().find("The parameter is incorrect"), std::string::npos) << Messages();

  // What the script left is what pouring the saved board afresh gives.
  Host->Pcb->SaveAll();
  const std::string Saved = ReadFile(Folder / "pour.qwpcb");
  EXPECT_NE(Saved.find("via layer=MultiLayer x=2000000 y=3000000"), std::string::npos) << Saved;
  EXPECT_NE(Saved.find("grid=1000000"), std::string::npos) << Saved;
  EXPECT_NE(Saved.find("polygon layer=BottomLayer name=\"BottomPour\" points=\"0,0 2000000,0 2000000,2000000\" hatch=Solid"),
            std::string::npos)
      << Saved;
  // Parsing pours the polygons from their outlines and settings, so Fresh does not depend on the
  // pieces the edits left behind. A pour that was not renewed after the grid or the via changed
  // would differ from it.
  auto Fresh = TPcbBoard::Parse(Saved);
  for (const char* Polygon : {"GroundPour", "BottomPour"}) {
    SCOPED_TRACE(Polygon);
    // Two empty pours would compare equal, so each must first have pieces.
    EXPECT_FALSE(Pieces(Board, Polygon).empty());
    EXPECT_EQ(Pieces(Board, Polygon), Pieces(*Fresh, Polygon));
  }

  // The coarser grid, the moved via and the new polygon are a step of undo each, pours and all.
  ASSERT_EQ(Board.UndoSteps(), 3u);
  for (int K = 0; K < 3; ++K) ASSERT_TRUE(Board.Undo());
  EXPECT_EQ(Board.Text(), TPcbBoard::Load((cBoards / "pour.qwpcb").string())->Text());
  // The pour is checked beside the text: undo has to restore the derived pieces as well as the
  // polygon's own values.
  EXPECT_EQ(Pieces(Board, "GroundPour").size(), First);
}

TEST_F(HostPcb, ScriptsPlaceDimensionsWhoseTextFollowsTheirPoints) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // D runs from a point of its own to J1's ground pad, and A measures a diameter from a centre at
  // 15000000,9000000 to the same pad. Both take the pad by reference, so the script moves the pad
  // alone and then reads both texts again.
  std::ofstream(Folder / "dimension.pas")
      << "var Board, It, Pad, D, A, Ref, R;\nbegin\n  R := TStringList.Create;\n  Board := PCBServer.GetCurrentPCBBoard;\n"
         "  It := Board.BoardIterator_Create;\n  It.AddFilter_ObjectSet(MkSet(ePadObject));\n"
         "  D := PCBServer.PCBObjectFactory(eDimensionObject, eLinearDimension, eCreate_Default);\n"
         "  D.X1Location := 10000000;\n  D.Y1Location := 10000000;\n"
         // The second point is the last pad's: J1's ground pad, ten thousand mil right and a thousand down.
         "  Pad := It.FirstPCBObject;\n  while Pad <> nil do\n  begin\n    Ref := TDimensionReference;\n"
         "    Ref.Primitive := Pad;\n    Ref.Anchor := 0;\n    Pad := It.NextPCBObject;\n  end;\n"
         "  Board.BoardIterator_Destroy(It);\n  D.References_Add(Ref);\n  D.MoveTextToXY(15000000, 11000000);\n"
         "  Board.AddPCBObject(D);\n"
         "  R.Add(IntToStr(D.References_Count) + ' ' + D.Text.Text + ' at ' + IntToStr(D.Text.XLocation));\n"
         "  D.Angle := 270;\n  D.TextDimensionUnit := eMillimeters;\n  R.Add(D.Text.Text + ' ' + FloatToStr(D.TextValue));\n"
         "  A := PCBServer.PCBObjectFactory(eDimensionObject, eRadialDiameterDimension, eCreate_Default);\n"
         "  A.X1Location := 15000000;\n  A.Y1Location := 9000000;\n  Ref.Anchor := 0;\n  A.References_Add(Ref);\n"
         "  Board.AddPCBObject(A);\n  R.Add(A.Text.Text + ' ' + BoolToStr(A.DimensionKind = eRadialDiameterDimension, True));\n"
         // The referenced pad moves: both dimensions measure it where it is now.
         "  Ref.Primitive.MoveByXY(0, 500000);\n  R.Add(D.Text.Text + ' ' + A.Text.Text);\n"
         // A text set shows instead of the measure; an empty one shows the measure again.
         "  A.Text.Text := 'SEE NOTE 3';\n  R.Add(A.Text.Text);\n  A.Text.Text := '';\n  R.Add(A.Text.Text);\n"
         "  D.Text.Text := 'fixed';\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\nend.\n";
  Run(Folder / "dimension.pas");
  // D first spans 10000000 across, 1000 mil. At 270 degrees it measures the height, 1000000 or
  // 2.54 mm, and 500000 or 1.27 mm once the pad has moved up. The diameter is twice the distance
  // to the pad: 2 x 5000000 gives 1000.00mil, and after the move 2 x 5024938 gives 1004.99mil. The
  // empty text brings that measure back.
  EXPECT_EQ(ReadFile(Folder / "report.txt"),
            "2 1000.00mil at 15000000\n2.54mm 1000000\n\u00F8 1000.00mil True\n1.27mm \u00F8 1004.99mil\n"
            "SEE NOTE 3\n\u00F8 1004.99mil\n")
      << Messages();
  Host->Pcb->SaveAll();
  // The file keeps the reference by the pad's place among the objects (J1's second pad, the
  // fourteenth), and the point where the pad is now.
  const std::string Saved = ReadFile(Folder / "example.qwpcb");
  // The "-" says that the first point has no reference, and "13:0" is anchor 0 of object 13,
  // counted from 0. The format stays 10mil although the unit is millimetres: the unit shown
  // follows the unit key.
  EXPECT_NE(Saved.find("dimension layer=Mechanical1 kind=LinearDimension points=\"10000000,10000000 20000000,9500000\" "
                       "references=\"- 13:0\" textx=15000000 texty=11000000 angle=270 size=0 width=0 textheight=600000 "
                       "textwidth=60000 unit=Millimeters precision=2 format=\"10mil\" text=\"fixed\"\n"),
            std::string::npos)
      << Saved;

  // Read again, the dimensions still follow the pad.
  auto Again = TPcbBoard::Parse(Saved);
  TPcbObject* Pad = Again->Objects.at(13);
  const TPcbObject* Radial = Again->Objects.back();
  // The text checked below is a diameter's, so the last object has to be that dimension before
  // going on.
  ASSERT_EQ(Radial->Dimension.Kind, eRadialDiameterDimension);
  // Moves the pad back to where it began, which must give the first diameter again.
  Pad->MoveBy(0, -500000);
  EXPECT_EQ(DimensionText(*Radial), "\u00F8 1000.00mil");
  // The written points come from the pad's present place, so the place read from the file is gone
  // from both dimensions.
  EXPECT_EQ(Again->Text().find("20000000,9500000"), std::string::npos) << Again->Text();
}

TEST(PcbBoard, DimensionReferencesFollowTheirObjectsAndAreKeptByIndex) {
  // The references tie the dimension's two points to the track's two ends, anchors 0 and 1. The
  // length of 1000 units is a tenth of a mil, shown as 0.10 because the format has no unit.
  const std::string Board =
      "track layer=TopLayer x1=0 y1=0 x2=1000 y2=0 width=10\n"
      "via layer=MultiLayer x=0 y=500 size=10 hole=5\n"
      "dimension layer=Mechanical1 kind=LinearDimension points=\"0,0 1000,0\" references=\"0:0 0:1\" format=\"10\"\n";
  auto B = TPcbBoard::Parse(Board);
  TPcbObject& Track = *B->Objects[0];
  const TPcbObject& D = *B->Objects[2];
  EXPECT_EQ(DimensionText(D), "0.10");
  B->Touch(Track);
  // Only the track is written to. The dimension is neither touched nor changed, and its text must
  // still follow, and follow back on undo.
  Track.X2 = 4000;
  EXPECT_EQ(DimensionText(D), "0.40");
  EXPECT_NE(B->Text().find("points=\"0,0 4000,0\" references=\"0:0 0:1\""), std::string::npos) << B->Text();
  ASSERT_TRUE(B->Undo());
  EXPECT_EQ(DimensionText(D), "0.10");
  // An object no longer on the board leaves its point where it was, as a point of the dimension's own.
  B->Remove(Track);
  // The points are followed directly by textx: no references key remains, and the second point is
  // the track's last end.
  EXPECT_NE(B->Text().find("points=\"0,0 1000,0\" textx="), std::string::npos) << B->Text();

  // Each entry list replaces the two good ones. The dimension is itself object 2, so "2:0" names
  // nothing above its line. The via has a single anchor, 0, so "1:1" is refused although object 1
  // exists.
  const struct {
    const char* References;
    const char* Fault;
  } Cases[] = {
      {"0:0", "references has not one entry for each point"},
      {"0:0 2:0", "references names no object above this line: 2:0"},
      {"0:0 1:1", "references names a point the object has not: 1:1"},
      {"0:0 x", "references has an entry that is neither - nor index:anchor: x"},
      {"0:0 1:", "references has an entry that is neither - nor index:anchor: 1:"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.References);
    std::string Text = Board;
    Text.replace(Text.find("0:0 0:1"), 7, C.References);
    EXPECT_EQ(BoardFault(Text), "b.qwpcb:3: " + std::string(C.Fault));
  }
}

TEST_F(HostPcb, ScriptsWalkTheFootprintsOfALibrary) {
  std::filesystem::copy_file(cBoards / "example.qwpcblib", Folder / "example.qwpcblib");
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // Opening a library after a board must leave the board current: the server keeps a current board
  // and a current library side by side, and the script's last line compares their file names.
  Host->OpenBoard((Folder / "example.qwpcblib").string());
  // The line with CurrentComponent is evaluated from left to right: the name is read, the library
  // is switched to HDR1X2, and the name is read again. A footprint that is not in the library,
  // DIP8, is answered with nil and no error.
  std::ofstream(Folder / "library.pas")
      << "var Lib, It, GIt, C, P, N, R;\nbegin\n  R := TStringList.Create;\n  Lib := PCBServer.GetCurrentPCBLibrary;\n"
         "  It := Lib.LibraryIterator_Create;\n  C := It.FirstPCBObject;\n  while C <> nil do\n  begin\n"
         "    GIt := C.GroupIterator_Create;\n    GIt.AddFilter_ObjectSet(MkSet(ePadObject));\n    N := 0;\n"
         "    P := GIt.FirstPCBObject;\n    while P <> nil do\n    begin\n      N := N + 1;\n      P := GIt.NextPCBObject;\n    end;\n"
         "    C.GroupIterator_Destroy(GIt);\n"
         "    R.Add(C.Name + ' ' + IntToStr(C.Height) + ' ' + IntToStr(N) + ' pads, ' + C.Description);\n"
         "    C := It.NextPCBObject;\n  end;\n  Lib.LibraryIterator_Destroy(It);\n"
         // Filters reset to the footprints: a library iterator yields nothing else.
         "  It := Lib.LibraryIterator_Create;\n  It.SetState_FilterAll;\n  R.Add(BoolToStr(It.FirstPCBObject.ObjectID = eComponentObject, True));\n"
         "  R.Add(Lib.CurrentComponent.Name + ' ' + BoolToStr(Lib.SetBoardToComponentByName('HDR1X2'), True) + ' ' +"
         " Lib.CurrentComponent.Name + ' ' + BoolToStr(Lib.GetComponentByName('DIP8') = nil, True));\n"
         "  Lib.GetComponentByName('SOT223').Description := 'SOT-223';\n"
         "  R.Add(BoolToStr(PCBServer.GetCurrentPCBBoard.FileName <> Lib.Board.FileName, True));\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\nend.\n";
  Run(Folder / "library.pas");
  EXPECT_EQ(ReadFile(Folder / "report.txt"),
            "SOT223 180000 4 pads, Small outline transistor, 4 leads\nHDR1X2 850000 2 pads, Header, 2 pins\nTrue\n"
            "SOT223 True HDR1X2 True\nTrue\n")
      << Messages();
  Host->Pcb->SaveAll();
  // The description the script set through GetComponentByName reaches the saved library, so the
  // script was given the library's own footprint and not a copy.
  EXPECT_NE(ReadFile(Folder / "example.qwpcblib").find("name=\"SOT223\" x=0 y=0 height=180000 description=\"SOT-223\""),
            std::string::npos);
}

TEST_F(HostPcb, EverySystemOptionIsKeptInTheHostsSettingsAndBadValuesAreRefused) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // What a script reads before and after setting a value, and a value the option refuses.
  const struct {
    // A script expression, run both before and after Set. The cases share one host, so Before
    // shows the default just because no earlier case sets the same option.
    const char* Read;
    const char* Set;
    const char* Before;
    const char* After;
    // Null where the case has no refused value to try. The port parameters are a record that is
    // copied out, changed and assigned back; this Bad relies on the S that Set left behind.
    const char* Bad;
  } Cases[] = {
      {"IntToStr(O.UndoRedoStackSize)", "O.UndoRedoStackSize := 50", "30", "50", "O.UndoRedoStackSize := -1"},
      {"BoolToStr(O.ShowPadNets, True)", "O.ShowPadNets := False", "True", "False", nullptr},
      {"IntToStr(O.DrawMode[eTrackObject]) + IntToStr(O.DrawMode[eViaObject])", "O.DrawMode[eTrackObject] := eDrawDraft",
       "00", "10", "O.DrawMode[eViaObject] := 7"},
      {"FloatToStr(O.RotationStep)", "O.RotationStep := 45", "90", "45", "O.RotationStep := 0"},
      {"O.RepeatInc", "O.RepeatInc := 'A1'", "1", "A1", nullptr},
      {"IntToStr(O.PolygonRepour)", "O.PolygonRepour := eNeverRepour", "2", "0", "O.PolygonRepour := 3"},
      {"IntToStr(O.LayerColors[eTopLayer])", "O.LayerColors[eTopLayer] := $FF", "0", "255", "O.LayerColors[200] := 1"},
      {"IntToStr(O.FractionalDigits[eMetric])", "O.FractionalDigits[eMetric] := 2", "4", "2", "O.FractionalDigits[eMetric] := 9"},
      {"O.DefaultTTFont", "O.DefaultTTFont := 'Serif'", "Arial", "Serif", "O.DefaultTTFont := ''"},
      {"IntToStr(O.Com2Parameters.Baud)", "S := O.Com2Parameters; S.Baud := eBaud9600; O.Com2Parameters := S", "0", "7",
       "S.Parity := 9; O.Com2Parameters := S"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Set);
    // Bad comes after the report is saved, so the error that ends the script costs nothing of the
    // report. With no Bad, an empty statement remains, which the script allows.
    std::ofstream(Folder / "option.pas") << "var O, S, R;\nbegin\n  R := TStringList.Create;\n  O := PCBServer.SystemOptions;\n"
                                          << "  R.Add(" << C.Read << ");\n  " << C.Set << ";\n  R.Add(" << C.Read << ");\n"
                                          << "  R.SaveToFile(ReportFile);\n  R.Free;\n"
                                          << (C.Bad ? C.Bad : "") << ";\nend.\n";
    const size_t Seen = Host->Messages.Lines().size();
    Run(Folder / "option.pas");
    std::string Now;
    for (size_t K = Seen; K < Host->Messages.Lines().size(); ++K) Now += Host->Messages.Lines()[K] + "\n";
    EXPECT_EQ(ReadFile(Folder / "report.txt"), std::string(C.Before) + "\n" + C.After + "\n") << Now;
    // Holds both ways: a bad value must give the error, and a case without one must give none.
    EXPECT_EQ(Now.find("The parameter is incorrect") != std::string::npos, C.Bad != nullptr) << Now;
  }
  // The values are the host's settings: a server that reads them again finds them.
  const std::string Ini = ReadFile(Host->Options.FileOf(u"PCB"));
  EXPECT_NE(Ini.find("[SystemOptions]"), std::string::npos) << Ini;
  // A second server with the same settings file shows that the values were written there and not
  // just held in memory. They are the accepted ones: a stack of 50 after -1 was refused, a step of
  // 45 after 0 was refused. An indexed option is stored by name and index, DrawMode.4 for tracks.
  TPcbServer Again;
  Again.Options.SetFile(Host->Options.FileOf(u"PCB"));
  EXPECT_EQ(Again.Options.UndoRedoStackSize(), 50);
  EXPECT_EQ(Again.Options.RotationStep(), 45);
  EXPECT_EQ(Again.Options.PolygonRepour(), eNeverRepour);
  EXPECT_EQ(Again.Options.Get("DefaultTTFont", ""), "Serif");
  EXPECT_EQ(Again.Options.Get("DrawMode.4", ""), "1");
}

TEST_F(HostPcb, SystemOptionsCrossAsParameterStrings) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // A script imports options: the names ignore case, values are decoded, the first of two counts,
  // and what the text leaves out goes back to its default.
  std::ofstream(Folder / "import.pas")
      << "var O, L, R;\nbegin\n  R := TStringList.Create;\n  O := PCBServer.SystemOptions;\n  O.RotationStep := 45;\n"
         "  O.Import_FromParameters(eMetric, 'UndoRedoStackSize=40|drawmode.4=1|DefaultTTFont=Sans{}Serif|UndoRedoStackSize=7');\n"
         "  R.Add(IntToStr(O.UndoRedoStackSize) + ' ' + IntToStr(O.DrawMode[eTrackObject]) + ' ' + O.DefaultTTFont + ' ' +"
         " FloatToStr(O.RotationStep));\n"
         // The model options answer the project's search paths into lists of the server's.
         "  L := PCBServer.CreatePCBWideStringList;\n  O.ModelOptions.GetSearchPaths(nil, L, L);\n  R.Add(IntToStr(L.Count));\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\nend.\n";
  Run(Folder / "import.pas");
  // 40 is the first of the two stack sizes, not 7. The step was set to 45 before the import and is
  // back at 90, since the text does not mention it. Sans{}Serif decodes to Sans=Serif. Without a
  // project there are no search paths, hence the 0.
  EXPECT_EQ(ReadFile(Folder / "report.txt"), "40 1 Sans=Serif 90\n0\n") << Messages();

  // A text with a name that is no option's, or a value the option does not take, changes nothing.
  const struct {
    const char* Text;
    const char* Fault;
  } Bad[] = {
      {"Speed=3", "no system option is called Speed"},
      {"UndoRedoStackSize=-1", "the option UndoRedoStackSize takes no value -1"},
      {"RotationStep=fast", "the option RotationStep takes no value fast"},
      {"ShowPadNets=True", "the option ShowPadNets takes no value True"},
      {"DrawMode=1", "no system option is called DrawMode"},
      {"DrawMode.x=1", "no system option is called DrawMode.x"},
      {"DrawMode.400=1", "the option DrawMode.400 takes no value 1"},
      {"UndoRedoStackSize.2=1", "no system option is called UndoRedoStackSize.2"},
      {"Com1Parameters=00", "the option Com1Parameters takes no value 00"},
  };
  for (const auto& C : Bad) {
    SCOPED_TRACE(C.Text);
    // Each bad item follows a good one, RotationStep=30. An import that applied items as it read
    // them would leave 30 behind, so the whole text must be checked before the first value is set.
    std::ofstream(Folder / "bad.pas") << "begin\n  PCBServer.SystemOptions.Import_FromParameters_Version4(eImperial, 'RotationStep=30|"
                                      << C.Text << "');\nend.\n";
    const size_t Seen = Host->Messages.Lines().size();
    Run(Folder / "bad.pas");
    // Without a new line, back() would look at the message of the case before.
    ASSERT_GT(Host->Messages.Lines().size(), Seen);
    EXPECT_NE(Host->Messages.Lines().back().find(C.Fault), std::string::npos) << Host->Messages.Lines().back();
    EXPECT_EQ(Host->Pcb->Options.UndoRedoStackSize(), 40);
    EXPECT_EQ(Host->Pcb->Options.RotationStep(), 90);
  }

  // The export holds every option; another server that imports it has the same options.
  ComPtr<IPCB_SystemOptions> Options = OleCheck(&IPCB_ServerInterface::GetState_SystemOptions, Host->Pcb->Interface());
  // Filled with x, so the zero that ends the text must be written by the export itself.
  std::vector<AnsiChar> Buffer(131073, 'x');
  OleCheck(Options->Export_ToParameters(Buffer.data()));
  const std::string Text = Buffer.data();
  // Values go out encoded, with = as {}, and a boolean as 1, the same spelling the import takes;
  // the list above shows it refusing True.
  for (const char* Item : {"UndoRedoStackSize=40|", "|DrawMode.4=1", "|DefaultTTFont=Sans{}Serif|", "|RotationStep=90|",
                           "|ShowPadNets=1|"})
    EXPECT_NE(Text.find(Item), std::string::npos) << Item << " in " << Text;
  // A server with default options takes the whole text and must export it again letter for letter.
  // The Version3 import and Version4 export used here share the format of the plain call.
  TPcbServer Other;
  ComPtr<IPCB_SystemOptions> OtherOptions = OleCheck(&IPCB_ServerInterface::GetState_SystemOptions, Other.Interface());
  OleCheck(OtherOptions->Import_FromParameters_Version3(eMetric, Buffer.data()));
  std::vector<AnsiChar> Again(131073);
  OleCheck(OtherOptions->Export_ToParameters_Version4(Again.data()));
  EXPECT_EQ(std::string(Again.data()), Text);
  EXPECT_EQ(Other.Options.Get("DrawMode.4", ""), "1");
  // Without a buffer, the export answers a failing status.
  EXPECT_NE(Options->Export_ToParameters(nullptr), S_OK);

  // A script that exports into a short string of its own: the host writes into a buffer of its
  // full size, never past the script's string (the text does not come back: the string is passed
  // by value).
  std::ofstream(Folder / "export.pas") << "var S, R;\nbegin\n  R := TStringList.Create;\n  S := 'x';\n"
                                          "  PCBServer.SystemOptions.Export_ToParameters(S);\n"
                                          "  R.Add(IntToStr(Length(S)) + ' ' + Copy(S, 1, 21));\n"
                                          "  R.SaveToFile(ReportFile);\n  R.Free;\nend.\n";
  Run(Folder / "export.pas");
  // The script's own string is as it was: still one character, x.
  EXPECT_EQ(ReadFile(Folder / "report.txt"), "1 x\n") << Messages();
}

TEST_F(HostPcb, ModelSearchPathsAreTheProjectsFoldersThatExist) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  RT_Workspace::TFakeISearchPath Here, Gone;
  Here.Results.DM_AbsolutePath = Utf8ToWide(Folder.string());
  Gone.Results.DM_AbsolutePath = Utf8ToWide((Folder / "gone").string());
  RT_Workspace::TFakeIProject Project;
  Project.Results.DM_SearchPathCount = 2;
  // Index 0 gives the folder that exists and the other index the one that does not.
  Project.On.DM_SearchPaths = [&](Integer I) { return ComPtr<RT_Workspace::ISearchPath>(I == 0 ? &Here : &Gone); };

  IPCB_ServerInterface* Server = Host->Pcb->Interface();
  ComPtr<IPCB_ModelOptions> Model =
      OleCheck(&IPCB_SystemOptions::GetState_ModelOptions, OleCheck(&IPCB_ServerInterface::GetState_SystemOptions, Server).Get());
  ComPtr<IPCB_WideStrings> Found = OleCheck(&IPCB_ServerInterface::CreatePCBWideStringList, Server);
  ComPtr<IPCB_WideStrings> Unused = OleCheck(&IPCB_ServerInterface::CreatePCBWideStringList, Server);
  // The PCB unit declares an IProject type of its own for the same interface, so the pointer has
  // to be reinterpreted. The static_cast comes first to select the right base of the fake; a
  // reinterpret_cast straight from the fake's address might miss it.
  auto* Of = reinterpret_cast<RT_PCB::IProject*>(static_cast<RT_Workspace::IProject*>(&Project));
  // Folders that exist go into the first list and the missing ones into the second.
  OleCheck(Model->GetSearchPaths(Of, Found.Get(), Unused.Get()));
  auto Items = [](IPCB_WideStrings* L) {
    std::vector<std::string> Out;
    for (Integer K = 0; K < OleCheck(&IPCB_WideStrings::GetCount, L); ++K)
      Out.push_back(WideToUtf8(OleCheck(&IPCB_WideStrings::Get, L, K)));
    return Out;
  };
  EXPECT_EQ(Items(Found.Get()), std::vector<std::string>{Folder.string()});
  EXPECT_EQ(Items(Unused.Get()), std::vector<std::string>{(Folder / "gone").string()});
  // Without a project nothing is added, and the entry already in the list stays. The second list
  // may then be null.
  OleCheck(Model->GetSearchPaths(nullptr, Found.Get(), nullptr));
  EXPECT_EQ(Items(Found.Get()).size(), 1u);

  // The server's lists keep a sorted list sorted, its duplicates out or refused.
  ComPtr<IPCB_WideStrings> L = OleCheck(&IPCB_ServerInterface::CreatePCBWideStringList, Server);
  OleCheck(L->SetSorted(true));
  // The second b is dropped without an error, which is how duplicates are treated until the next
  // setting changes it.
  for (const char16_t* S : {u"b", u"a", u"b"}) OleCheck(&IPCB_WideStrings::Add, L.Get(), WideString(S));
  EXPECT_EQ(Items(L.Get()), (std::vector<std::string>{"a", "b"}));
  OleCheck(L->SetDuplicates(dupError));
  Integer At = 0;
  EXPECT_NE(L->Add(u"a", &At), S_OK);
  // A sorted list refuses a value put at a position, as that could break its order.
  EXPECT_NE(L->Put(0, u"z"), S_OK);
  WideString Past;
  // The list has two items, so 2 is the first index past its end.
  EXPECT_NE(L->Get(2, &Past), S_OK);
  EXPECT_EQ(Items(L.Get()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(HostPcb, ScriptsReadAndSetArcEdgesOfPolygons) {
  // Edge 1 runs from corner 1 to corner 2, the square's right side. Its arc about 2000000,1000000
  // goes from 270 through 0 to 90 degrees, a half circle that bulges outward.
  std::ofstream(Folder / "arcs.qwpcb") << "polygon layer=TopLayer name=\"P\" points=\"0,0 2000000,0 2000000,2000000 0,2000000\" "
                                          "arcs=\"1:2000000,1000000,1000000,270,90\" grid=500000 track=100000\n";
  Host->OpenBoard((Folder / "arcs.qwpcb").string());
  std::ofstream(Folder / "arcs.pas")
      << "var P, S, R;\nbegin\n  R := TStringList.Create;\n"
         "  P := PCBServer.GetCurrentPCBBoard.BoardIterator_Create.FirstPCBObject;\n"
         "  S := P.Segments[1];\n"
         "  R.Add(BoolToStr(S.Kind = ePolySegmentArc, True) + ' ' + IntToStr(S.cx) + ' ' + IntToStr(S.Radius) + ' ' +"
         " FloatToStr(S.Angle1) + ' ' + BoolToStr(P.Segments[0].Kind = ePolySegmentLine, True));\n"
         "  R.Add(IntToStr(Round(P.AreaSize / 1e9)) + ' ' + BoolToStr(P.PointInPolygon(2900000, 1000000), True) + ' ' +"
         " IntToStr(P.xBoundingRectangle.right));\n"
         // The left edge becomes a half circle too; the right one straight.
         "  S := P.Segments[3];\n  S.Kind := ePolySegmentArc;\n  S.cx := 0;\n  S.cy := 1000000;\n  S.Radius := 1000000;\n"
         "  S.Angle1 := 90;\n  S.Angle2 := 270;\n  P.Segments[3] := S;\n"
         "  S := P.Segments[1];\n  S.Kind := ePolySegmentLine;\n  P.Segments[1] := S;\n"
         "  R.Add(IntToStr(Round(P.AreaSize / 1e9)) + ' ' + BoolToStr(P.PointInPolygon(-900000, 1000000), True));\n"
         "  S.Radius := 0;\n  S.Kind := ePolySegmentArc;\n"
         "  R.SaveToFile(ReportFile);\n  R.Free;\n  P.Segments[2] := S;\nend.\n";
  Run(Folder / "arcs.pas");
  // The square is 4e12 and the half circle of radius 1000000 adds about 1.571e12, so the area over
  // 1e9 rounds to 5571. It stays the same when the bulge moves from right to left. 2900000,1000000
  // lies in the right bulge, whose edge is at 3000000, and -900000,1000000 in the left one.
  EXPECT_EQ(ReadFile(Folder / "report.txt"), "True 2000000 1000000 270 True\n5571 True 3000000\n5571 True\n") << Messages();
  EXPECT_NE(Messages().find("an arc needs a radius"), std::string::npos) << Messages();
  Host->Pcb->SaveAll();
  // Only edge 3 is an arc in the file: edge 1 became straight, and the arc without a radius
  // refused for edge 2 left no trace.
  EXPECT_NE(ReadFile(Folder / "arcs.qwpcb").find("points=\"0,0 2000000,0 2000000,2000000 0,2000000\" arcs=\"3:0,1000000,1000000,90,270\""),
            std::string::npos)
      << ReadFile(Folder / "arcs.qwpcb");
}

// What the board file cannot hold is refused where a script sets it, with a script error, and
// the board stays as it was.
TEST_F(HostPcb, ScriptsCannotGiveTheBoardWhatItsFileCannotHold) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  // A layer of -1 is reported as 255, the byte it turns into, while 9999 fits no byte and fails
  // earlier, in the conversion. The polygon's corner at 2000000000,2000000000 is in range itself,
  // but turned by 45 degrees it would land about 2828430000 from the origin on one axis, which is
  // not.
  const struct {
    const char* Body;
    const char* Message;
  } Cases[] = {
      {"Track.Layer := 250", "no layer has the value 250"},
      {"Track.Layer := -1", "no layer has the value 255"},
      {"Track.Width := 1e12", "Range check error"},
      {"Track.X1 := 99999999999", "Range check error"},
      {"Track.X2 := -2147483649", "Range check error"},
      {"Track.Layer := 9999", "Range check error"},
      {"Comp.MoveByXY(2147483647, 2147483647)", "out of the range of a board's coordinates"},
      {"Track.MoveToXY(2147483647, 10000000)", "out of the range of a board's coordinates"},
      {"P := PCBServer.PCBObjectFactory(ePolyObject, eNoDimension, eCreate_Default); P.PointCount := 3; "
       "S := P.Segments[1]; S.vx := 2000000000; S.vy := 2000000000; P.Segments[1] := S; P.RotateAroundXY(0, 0, 45)",
       "turning a point to 2.82843e+09 is out of the range of a board's coordinates"},
      {"Net.Name := ''", "a net needs a name"},
      {"Net.Name := 'VCC'", "another net is called VCC"},
      {"Comp.Name.Text := 'J1'", "another component is called J1"},
      {"It.AddFilter_ObjectSet('abc')", "'abc' is not a set"},
      {"It.AddFilter_ObjectSet(nil)", "not nil or an empty set"},
  };
  const std::string Before = Host->Pcb->Current()->Text();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Body);
    std::ofstream(Folder / "refused.pas")
        << "var Board, It, Track, Net, Comp, P, S;\nbegin\n  Board := PCBServer.GetCurrentPCBBoard;\n"
           "  It := Board.BoardIterator_Create;\n  It.AddFilter_ObjectSet(MkSet(eTrackObject));\n"
           "  Track := It.FirstPCBObject;\n  It.AddFilter_ObjectSet(MkSet(eNetObject));\n  Net := It.FirstPCBObject;\n"
           "  It.AddFilter_ObjectSet(MkSet(eComponentObject));\n  Comp := It.FirstPCBObject;\n  "
        << C.Body << ";\nend.\n";
    const size_t Seen = Host->Messages.Lines().size();
    Run(Folder / "refused.pas");
    std::string Now;
    for (size_t K = Seen; K < Host->Messages.Lines().size(); ++K) Now += Host->Messages.Lines()[K] + "\n";
    EXPECT_NE(Now.find(C.Message), std::string::npos) << Now;
    // Checked after each script, so the case that let a change through is the one named.
    EXPECT_EQ(Host->Pcb->Current()->Text(), Before);
  }
  // The board still saves, and reads back.
  Host->Pcb->SaveAll();
  EXPECT_EQ(ReadFile(Folder / "example.qwpcb"), Before);
}

// A grid or track size that would make a pour too much work is refused with the polygon's name;
// the pour stays as it was.
TEST_F(HostPcb, AScriptCannotMakeAPourTooFine) {
  std::filesystem::copy_file(cBoards / "pour.qwpcb", Folder / "pour.qwpcb");
  Host->OpenBoard((Folder / "pour.qwpcb").string());
  const std::string Before = Host->Pcb->Current()->Text();
  // The objects include the pieces of the pours, which the board's text is not relied on to show.
  const size_t Pieces = Host->Pcb->Current()->Objects.size();
  for (const char* Body : {"P.Grid := 1", "P.PolyHatchStyle := ePolySolid; P.TrackSize := 1"}) {
    SCOPED_TRACE(Body);
    std::ofstream(Folder / "fine.pas") << "var It, P;\nbegin\n  It := PCBServer.GetCurrentPCBBoard.BoardIterator_Create;\n"
                                          "  It.AddFilter_ObjectSet(MkSet(ePolyObject));\n  P := It.FirstPCBObject;\n  "
                                       << Body << ";\nend.\n";
    const auto Start = std::chrono::steady_clock::now();
    Run(Folder / "fine.pas");
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
    EXPECT_NE(Host->Messages.Lines().back().find("the polygon GroundPour would pour"), std::string::npos) << Messages();
  }
  // The solid hatch the second script set before its track size was refused is a change of its own.
  ASSERT_TRUE(Host->Pcb->Current()->Undo());
  EXPECT_EQ(Host->Pcb->Current()->Text(), Before);
  EXPECT_EQ(Host->Pcb->Current()->Objects.size(), Pieces);
}

// A polygon a script shapes as a comb, each line across its teeth cut in a piece per tooth, is
// refused before the board's pours pass their bound together; the board stays as it was.
TEST_F(HostPcb, AScriptCannotGiveTheBoardMorePourThanItMayHave) {
  std::filesystem::copy_file(cBoards / "pour.qwpcb", Folder / "pour.qwpcb");
  Host->OpenBoard((Folder / "pour.qwpcb").string());
  const std::string Before = Host->Pcb->Current()->Text();
  // The comb is made to pass the polygon's own bound: about 18900 lines across and 500 upright
  // stay under 20000. But each line across meets 100 teeth and falls into as many pieces, some 1.9
  // million, so the board's bound of 100000 has to stop it. The corners add up to 400: two for the
  // base, two for each tooth and two for each of the 99 gaps.
  std::ofstream(Folder / "comb.pas")
      << "var P, S, K, N;\nbegin\n  P := PCBServer.PCBObjectFactory(ePolyObject, eNoDimension, eCreate_Default);\n"
         "  P.Name := 'Comb';\n  P.Grid := 1000;\n  P.TrackSize := 1000;\n  P.PointCount := 400;\n"
         "  S := TPolySegment;\n  S.Kind := ePolySegmentLine;\n  S.vx := 497500;\n  P.Segments[1] := S;\n  N := 2;\n"
         // A hundred teeth 18,900 grid steps high, from the right.
         "  for K := 99 downto 0 do\n  begin\n"
         "    S.vx := K * 5000 + 2500;  S.vy := 18900000;  P.Segments[N] := S;\n"
         "    S.vx := K * 5000;  P.Segments[N + 1] := S;\n    N := N + 2;\n"
         "    if K > 0 then\n    begin\n"
         "      S.vy := 10000;  P.Segments[N] := S;\n      S.vx := K * 5000 - 2500;  P.Segments[N + 1] := S;\n"
         "      N := N + 2;\n    end;\n  end;\n"
         "  PCBServer.GetCurrentPCBBoard.AddPCBObject(P);\nend.\n";
  const auto Start = std::chrono::steady_clock::now();
  Run(Folder / "comb.pas");
  // The pieces must be bounded while they are counted; making them all before refusing would not
  // keep to this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  EXPECT_NE(Messages().find("the polygon Comb would pour"), std::string::npos) << Messages();
  EXPECT_NE(Messages().find("more than the 100000 a board's pours may have"), std::string::npos) << Messages();
  EXPECT_EQ(Host->Pcb->Current()->Text(), Before);
}

TEST_F(HostPcb, ScriptsAreToldWhatTheServerCannotDo) {
  Host->OpenBoard((Folder / "example.qwpcb").string());
  const struct {
    const char* Body;
    const char* Message;
  } Cases[] = {
      {"PCBServer.PCBObjectFactory(eComponentBodyObject, eNoDimension, eCreate_Default)", "makes no objects of this kind"},
      {"PCBServer.GetCurrentPCBBoard.AddPCBObject(PCBServer.GetCurrentPCBBoard)", "not one of this board's"},
      // What the host's server leaves out fails with its status.
      {"PCBServer.GetCurrentPCBBoard.BoardIterator_Create.FirstPCBObject.Enabled := False", "Not implemented"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Body);
    std::ofstream(Folder / "bad.pas") << "begin " << C.Body << "; end.\n";
    Run(Folder / "bad.pas");
    // Looks through the messages of all runs so far, which works because the three cases expect
    // different texts.
    EXPECT_NE(Messages().find(C.Message), std::string::npos) << Messages();
  }
}

TEST_F(HostPcb, TheServerIsAModuleOfTheHostOnceABoardIsOpen) {
  ComPtr<IServerModule> Module;
  OleCheck(Host->Client.GetServerModuleByName(u"PCB", Module.Put()));
  // Asking for a server that is not there yet succeeds and gives a null module, so callers have to
  // test the pointer and not the status.
  EXPECT_FALSE(Module);
  Host->OpenBoard((Folder / "example.qwpcb").string());
  EXPECT_EQ(PCBServer().Get(), Host->Pcb->Interface());
  EXPECT_EQ(OleCheck(&IPCB_Board::GetState_FileName, ComPtr<IPCB_Board>(Host->Pcb->CurrentInterface())),
            Utf8ToWide((Folder / "example.qwpcb").string()));
  // A board file that does not exist is reported by an exception to the host's caller, not by a
  // line in the messages panel alone.
  EXPECT_THROW(Host->OpenBoard((Folder / "missing.qwpcb").string()), std::runtime_error);
}

}  // namespace
}  // namespace qwhost
