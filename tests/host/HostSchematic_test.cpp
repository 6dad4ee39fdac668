// The test host's schematic sheets: what their files may hold, and a sheet written back as read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SchServer.h"
#include "base/Strings.h"

namespace qwhost {
namespace {

using namespace qw;

// Each test gets its own module, while the sheet goes through a real file on disk. The process id
// in the file's name keeps test processes running side by side apart; tests of one process use the
// same path one after the other, and TearDown removes it.
class SchSheets : public ::testing::Test {
protected:
  void SetUp() override {
    File = std::filesystem::temp_directory_path() / ("qwsheet-" + std::to_string(::getpid()) + ".SchDoc");
  }
  void TearDown() override { std::filesystem::remove(File); }
  // The stream is a temporary, so the file is flushed and closed before the module is asked for
  // it. The tests call Load themselves, to see its result and error text. The sheet returned
  // belongs to the module, not to the caller.
  TSchSheet& Open(const std::string& Text) {
    std::ofstream(File, std::ios::binary) << Text;
    TSchSheet* S = nullptr;
    IServerDocumentOf(Module, S);
    return *S;
  }
  // The interface pointer does not give access to the sheet's own class, so the sheet is looked up
  // by the path it was created under. Doc is released on return, while the caller goes on using S.
  static void IServerDocumentOf(TSchServerModule& M, TSchSheet*& S) {
    ComPtr<RT_ClientServerInterface::IServerDocument> Doc;
    M.CreateDocument(u"SCH", Utf8ToWide(Path()), Doc.Put());
    S = M.FindSheet(Utf8ToWide(Path()));
  }
  static std::string Path() { return File.string(); }

  // Static because the static helpers read it; SetUp assigns it anew before each test.
  static inline std::filesystem::path File;
  TSchServerModule Module;
};

TEST_F(SchSheets, ASheetIsWrittenBackAsItWasRead) {
  const std::string Text =
      "QuillworkSheet 1\n"
      "# The input divider.\n"
      "  #   kept as written\n"
      "Component\tLibRef=Resistor\tX=1\tY=2\n"
      "  Designator\tName=Designator\tText=R1\tX=0\tY=0\n"
      "  Parameter\tName=Note\tText=a\\tb\\\\c\\nd\tX=0\tY=0\n"
      "Port\tName=VCC\tIO=Output\tX=-5\tY=7\n";
  TSchSheet& S = Open(Text);
  std::string Error;
  ASSERT_TRUE(S.Load(Error)) << Error;
  // Compared as a whole, so comment lines, their odd indentation, the order of the fields and the
  // escapes must all survive.
  EXPECT_EQ(S.Write(), Text);
  // The escapes stand for the characters themselves.
  EXPECT_EQ(WideToUtf8(S.Children[0]->Children[1]->Text), "a\tb\\c\nd");
  // Neither reading nor writing counts as a change.
  EXPECT_FALSE(S.Modified);
}

TEST_F(SchSheets, AFileThatIsNoSheetLoadsNothingAndSaysWhichLine) {
  struct TCase {
    std::string Text;
    std::string Error;
  };
  std::string TooDeep = "QuillworkSheet 1\n";
  for (int Level = 0; Level <= cMaxSchNesting; ++Level) TooDeep += std::string(size_t(Level) * 2, ' ') + "Port\n";
  // Two spaces make a level: one space is odd, and four spaces below an object at level 0 skip a
  // level, so there is no parent to hang the object on.
  const TCase Cases[] = {
      {"schematic\n", "line 1: not a sheet file"},
      {"", "line 0: not a sheet file"},
      {"QuillworkSheet 1\nResistor\tX=1\n", "line 2: unknown object \"Resistor\""},
      {"QuillworkSheet 1\nPort\tColour=red\n", "line 2: unknown field \"Colour\""},
      {"QuillworkSheet 1\nPort\tName\n", "line 2: a field without \"=\""},
      {"QuillworkSheet 1\nPort\tX=ten\n", "line 2: a coordinate that is no number"},
      {"QuillworkSheet 1\n Port\n", "line 2: odd indentation"},
      {"QuillworkSheet 1\n  Parameter\tName=A\n", "line 2: indented below nothing"},
      {"QuillworkSheet 1\nPort\n    Parameter\n", "line 3: indented below nothing"},
      {TooDeep, "line " + std::to_string(cMaxSchNesting + 2) + ": objects nested more than " +
                    std::to_string(cMaxSchNesting) + " levels deep"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text.substr(0, 80));
    // The cases share one path and one module, so a good sheet is written and loaded again before
    // each bad text.
    TSchSheet& S = Open("QuillworkSheet 1\nPort\tName=Old\n");
    std::string Error;
    ASSERT_TRUE(S.Load(Error));
    // Replaces only the file; S still holds the port called Old, so the failing Load has something
    // it could wrongly discard.
    std::ofstream(File, std::ios::binary | std::ios::trunc) << C.Text;
    EXPECT_FALSE(S.Load(Error));
    EXPECT_EQ(Error, C.Error);
    // What was loaded before stays.
    ASSERT_EQ(S.Children.size(), 1u);
    EXPECT_EQ(WideToUtf8(S.Children[0]->Name), "Old");
  }
}


}  // namespace
}  // namespace qwhost

namespace qwhost {
namespace {

// A modification the robots heard begin is kept when it ends and undone when it is cancelled; an
// address that is no object of a sheet changes nothing.
TEST_F(SchSheets, ACancelledModificationPutsTheObjectBack) {
  TSchSheet& S = Open("QuillworkSheet 1\nPort\tName=VCC\tIO=Output\tX=1\tY=2\n");
  std::string Error;
  ASSERT_TRUE(S.Load(Error)) << Error;
  ComPtr<RT_Sch::ISch_ServerInterface> Server;
  ASSERT_EQ(Module.QueryInterface(RT_Sch::ISch_ServerInterface::IID, reinterpret_cast<void**>(Server.Put())), S_OK);
  ComPtr<RT_Sch::ISch_RobotManager> Robots;
  Server->GetState_RobotManager(Robots.Put());
  RT_Sch::ISch_BasicContainer* Port = S.Children[0]->Container();
  Pointer Address = nullptr;
  // Robot messages name an object by this address, not by an interface pointer.
  Port->I_ObjectAddress(&Address);

  // In these messages 2 begins a modification, 3 ends it and 5 cancels it.
  Robots->SendMessage(Address, nullptr, 2, nullptr);
  Port->SetState_Text(u"changed");
  ComPtr<RT_Sch::ISch_GraphicalObject> Graphic;
  ASSERT_EQ(Port->QueryInterface(RT_Sch::ISch_GraphicalObject::IID, reinterpret_cast<void**>(Graphic.Put())), S_OK);
  // The text and the location are set through different interfaces of one object, and the cancel
  // must take back both.
  Graphic->SetState_Location({5, 6});
  Robots->SendMessage(Address, nullptr, 5, nullptr);
  EXPECT_EQ(S.Children[0]->Text, u"");
  EXPECT_EQ(S.Children[0]->Location.X, 1);
  EXPECT_FALSE(S.Modified);

  Robots->SendMessage(Address, nullptr, 2, nullptr);
  Port->SetState_Text(u"kept");
  // Ending the modification drops what was kept for putting back, so the cancel after it leaves
  // the text alone.
  Robots->SendMessage(Address, nullptr, 3, nullptr);
  Robots->SendMessage(Address, nullptr, 5, nullptr);  // nothing begun: nothing to put back
  EXPECT_EQ(S.Children[0]->Text, u"kept");
  EXPECT_TRUE(S.Modified);

  int NotAnObject = 0;
  Robots->SendMessage(&NotAnObject, nullptr, 2, nullptr);
  Robots->SendMessage(&NotAnObject, nullptr, 5, nullptr);
  // Messages are recorded whether or not they had an effect: 2, 5 for the cancelled change, 2, 3,
  // 5 for the kept one, and 2, 5 for the address that is no object.
  EXPECT_EQ(Module.RobotMessages, (std::vector<Word>{2, 5, 2, 3, 5, 2, 5}));
}


// What the editor's views hear: robot messages as sent, redraw requests at once or, while the view
// is locked, once per object at the last unlock followed by the whole sheet.
TEST_F(SchSheets, ListenersHearRobotMessagesAndRedrawRequests) {
  TSchSheet& S = Open("QuillworkSheet 1\nPort\tName=VCC\tIO=Output\tX=1\tY=2\nPort\tName=GND\tIO=Input\tX=3\tY=4\n");
  std::string Error;
  ASSERT_TRUE(S.Load(Error)) << Error;
  std::vector<std::string> Heard;
  // Turns an address into a readable name by comparing it with the sheet and its children, without
  // reading through it: "?" is an unknown address, "-" is null.
  auto Name = [&](const void* P) -> std::string {
    if (P == &S) return "sheet";
    for (const auto& C : S.Children)
      if (P == C.get()) return WideToUtf8(C->Name);
    return P ? "?" : "-";
  };
  Module.Listeners.push_back([&](const TSchNotice& N) {
    // Indexed by the notice's kind, so the order must follow the values of that enumeration.
    const char* Kinds[] = {"robot", "invalidate", "redraw", "properties"};
    Heard.push_back(std::string(Kinds[N.Kind]) + " " +
                    (N.Kind == TSchNotice::Robot ? std::to_string(N.MessageId) + " " + Name(N.Source) : Name(N.Object)));
  });
  ComPtr<RT_Sch::ISch_ServerInterface> Server;
  ASSERT_EQ(Module.QueryInterface(RT_Sch::ISch_ServerInterface::IID, reinterpret_cast<void**>(Server.Put())), S_OK);
  ComPtr<RT_Sch::ISch_RobotManager> Robots;
  Server->GetState_RobotManager(Robots.Put());
  ComPtr<RT_Sch::ISch_GraphicalObject> Vcc, Gnd;
  ASSERT_EQ(S.Children[0]->Container()->QueryInterface(RT_Sch::ISch_GraphicalObject::IID, reinterpret_cast<void**>(Vcc.Put())), S_OK);
  ASSERT_EQ(S.Children[1]->Container()->QueryInterface(RT_Sch::ISch_GraphicalObject::IID, reinterpret_cast<void**>(Gnd.Put())), S_OK);
  RT_Sch::ISch_Sheet* Sheet = S.Intf();

  Vcc->GraphicallyInvalidate();
  Sheet->LockViewUpdate();
  // Locks are counted: after two of them the first unlock releases nothing.
  Sheet->LockViewUpdate();
  Robots->SendMessage(S.Children[1].get(), nullptr, 2, nullptr);
  // Gnd is asked for twice and Vcc once under the lock; each is heard once, in the order of the
  // first request.
  Gnd->GraphicallyInvalidate();
  Vcc->GraphicallyInvalidate();
  Gnd->GraphicallyInvalidate();
  Sheet->UpdateDisplayForCurrentSheet();
  Sheet->UnLockViewUpdate();  // still locked once
  Robots->SendMessage(S.Children[1].get(), nullptr, 3, nullptr);
  Sheet->UnLockViewUpdate();
  Sheet->UnLockViewUpdate();  // one too many: nothing
  Sheet->UpdateDocumentProperties();
  // The first "invalidate VCC" comes from before the lock, the second from the last unlock. Both
  // robot messages pass while the view is locked, and the update asked for under the lock shows as
  // the single "redraw sheet" after the objects.
  EXPECT_EQ(Heard, (std::vector<std::string>{"invalidate VCC", "robot 2 GND", "robot 3 GND", "invalidate GND",
                                             "invalidate VCC", "redraw sheet", "properties sheet"}));
}

}  // namespace
}  // namespace qwhost
