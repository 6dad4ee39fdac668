#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Strings.h"
#include "platform/Geometry.h"

#include "HostFixture.h"
#include "base/SafeCall.h"
#include "bindings/DeclaredBinding.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

namespace {

using namespace RT_ClientServerInterface;
using test::HostBindingTest;

TEST(RT_ClientServerInterface_imp, GeneratedTableHasTheInterfacesMethodsAndConstants) {
  const bind::TDeclaredTotals T = bind::CountDeclared(RT_ClientServerInterface_Declared());
  // 64 interfaces but the updates manager. Of their 460 methods these are not in the generated
  // table: the portal's user name, password and session handle, the updates manager's three,
  // and those the unit's adapters register (the three command launchers and the nine that take
  // or give records). StopServer is.
  EXPECT_EQ(T.Interfaces, 63u);
  EXPECT_EQ(T.Methods, 443u);
  EXPECT_EQ(T.Constants, 121u);
  // 104 properties; ActivatedPos is read through a record and UpdatesManager not at all.
  EXPECT_EQ(T.Properties, 102u);
  const bind::TTotals Own = bind::CountEntries(RT_ClientServerInterface_imp());
  EXPECT_EQ(Own[size_t(bind::TKind::Routine)], 9u);
  EXPECT_EQ(Own[size_t(bind::TKind::RecordType)], 3u);  // TPoint, TRect, TMsg
  EXPECT_EQ(Own[size_t(bind::TKind::Class)], 13u);
}

class RT_ClientServer_Script : public HostBindingTest {
protected:
  // The launcher comes first: the client's results hold it.
  TFakeICommandLauncher Launcher;
  TFakeIClient FakeClient;

  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_ClientServerInterface_imp();
    FakeClient.Results.GetCommandLauncher = &Launcher;
    SetClient(&FakeClient);
  }
  void TearDown() override {
    SetClient(nullptr);
    HostBindingTest::TearDown();
  }
};

TEST_F(RT_ClientServer_Script, ScriptsBroadcastNotificationsTheyBuild) {
  Integer Received = -1;
  FakeClient.On.BroadcastNotification = [&](INotification* N) {
    ComPtr<IDocumentNotification> Doc;
    ASSERT_TRUE(Supports(N, Doc));
    OleCheck(Doc->GetCode(&Received));
  };
  EXPECT_EQ(Run("var N;\nbegin\n  N := TDocumentNotification.Create(cDocumentSaved, nil);\n"
                "  Client.BroadcastNotification(N);\n  Result := N.Code;\nend"),
            "10");
  EXPECT_EQ(Received, 10);
  // The module name comes first for a module notification.
  EXPECT_EQ(Eval("TModuleNotification.Create('Sch', cModuleLoaded).GetModuleName"), "Sch");
}

TEST_F(RT_ClientServer_Script, PortalCredentialsAndTheUpdateSourceAreNotForScripts) {
  TRegisteredIntfInfo* Portal = FindRegisteredInterfaceByName("IKelvoVerdanePortal");
  ASSERT_NE(Portal, nullptr);
  for (const char* Name : {"UserName", "Password", "PortalSessionHandle"})
    EXPECT_EQ(FindInterfaceMethod(Portal, Name), nullptr) << Name;
  EXPECT_NE(FindInterfaceMethod(Portal, "LoggedIn"), nullptr);
  EXPECT_EQ(FindRegisteredInterfaceByName("IUpdatesManager"), nullptr);
  EXPECT_EQ(FindInterfaceMethod(FindRegisteredInterfaceByName("IClient"), "GetUpdatesManager"), nullptr);
  // StopServer answers whether the server stopped.
  FakeClient.Results.StopServer = true;
  EXPECT_EQ(Eval("Client.StopServer('PCB', False)"), "True");
}

TEST_F(RT_ClientServer_Script, LaunchersWriteOnlyIntoTheModulesBuffer) {
  Integer Room = 0;
  Launcher.On.LaunchCommand = [&](AnsiChar* Command, AnsiChar* Parameters, Integer Max, IServerDocumentView*) {
    Room = Max;
    EXPECT_STREQ(Command, "Open");
    std::memset(Parameters, 'x', size_t(Max - 1));  // the host fills all the room it was given
    Parameters[Max - 1] = '\0';
  };
  EXPECT_EQ(Run("var P;\nbegin\n  P := 'ab';\n  Client.GetCommandLauncher.LaunchCommand('Open', P, 5, nil);\n"
                "  Result := P;\nend"),
            "xxxx");
  EXPECT_EQ(Room, 5);
  // A size below the text's grows to hold it; a huge one is cut to the module's bound.
  EXPECT_EQ(Run("var P;\nbegin\n  P := 'abcdef';\n  Client.GetCommandLauncher.LaunchCommand('Open', P, 2, nil);\n"
                "  Result := P;\nend"),
            "xxxxxx");
  EXPECT_EQ(Room, 7);
  EXPECT_EQ(Run("var P;\nbegin\n  P := '';\n  Client.GetCommandLauncher.LaunchCommand('Open', P, 2000000000, nil);\n"
                "  Result := IntToStr(Length(P));\nend"),
            std::to_string((1 << 20) - 1));
}

TEST_F(RT_ClientServer_Script, PointsAndRectanglesCrossAsRecordWrappers) {
  TFakeIDocumentPreviewHint Hint;
  FakeClient.Results.GetDocumentPreviewHint = &Hint;
  Hint.Results.Get_ActivatedPos = TPoint(5, 6);
  std::vector<std::string> Calls;
  Hint.On.ActivateDocumentPath = [&](const WideString& Path, const TPoint& P) {
    Calls.push_back(WideToUtf8(Path) + " " + std::to_string(P.X) + "," + std::to_string(P.Y));
  };
  // A new wrapper each call: a change reaches the host only when the record is passed.
  EXPECT_EQ(Run("var H, P;\nbegin\n  H := Client.GetDocumentPreviewHint;\n  P := H.Get_ActivatedPos;\n  P.X := 9;\n"
                "  Result := IntToStr(H.Get_ActivatedPos.X) + ' ' + IntToStr(P.X);\n"
                "  H.ActivateDocumentPath('a.SchDoc', P);\n  H.ActivateDocumentPath('b.SchDoc', nil);\n"
                "  P := TPoint;\n  H.ActivateDocumentPath('c.SchDoc', P);\nend"),
            "5 9");
  EXPECT_EQ(Calls, (std::vector<std::string>{"a.SchDoc 9,6", "c.SchDoc 0,0"}));
  EXPECT_EQ(Eval("Client.GetDocumentPreviewHint.ActivateDocumentPath('x', TRect)"), "!The record is not a TPoint");
  FakeClient.Results.GetDocumentPreviewHint = nullptr;  // the hint goes first
}

// A preview image of the test's, for scripts.
IPreviewImage* SharedPreview = nullptr;
Variant PreviewImage() {
  Variant V;
  bind::declared::Out(V, ComPtr<IPreviewImage>(SharedPreview));
  return V;
}

TEST_F(RT_ClientServer_Script, MessagesAndPreviewRectanglesCrossAsRecordWrappers) {
  TFakeIGUIManager Gui;
  FakeClient.Results.GetGUIManager = &Gui;
  UINT Seen = 0;
  Gui.On.ProcessMessage = [&](TMsg& M) {
    Seen = M.message;
    M.wParam = 42;  // the host may change the message
    return LongBool(1);
  };
  EXPECT_EQ(Run("var M;\nbegin\n  M := TMsg;\n  M.message := 256;\n"
                "  Result := BoolToStr(Client.GetGUIManager.ProcessMessage(M), True) + ' ' + IntToStr(M.wParam);\nend"),
            "True 42");
  EXPECT_EQ(Seen, 256u);
  EXPECT_EQ(Eval("Client.GetGUIManager.ProcessMessage(nil)"), "!ProcessMessage needs a TMsg record, not nil");
  FakeClient.Results.GetGUIManager = nullptr;

  // A preview image drawn into a rectangle; nil draws nothing.
  TFakeIPreviewImage Image;
  std::vector<std::string> Drawn;
  Image.On.DrawLargeImageProportional = [&](HDC DC, const TRect& R) {
    Drawn.push_back(std::to_string(DC) + ":" + std::to_string(R.Left) + "," + std::to_string(R.Bottom));
  };
  SharedPreview = &Image;
  const bind::TEntry Entries[] = {bind::Routine<&PreviewImage>("PreviewImage", "function: IPreviewImage")};
  bind::RegisterUnit({"PreviewTest", Entries});
  EXPECT_EQ(
      Run("var R;\nbegin\n  R := TRect;\n  R.Left := 3;\n  R.Bottom := 8;\n"
          "  PreviewImage.DrawLargeImageProportional(17, R);\n  PreviewImage.DrawLargeImageProportional(1, nil);\nend"),
      "");
  EXPECT_EQ(Drawn, (std::vector<std::string>{"17:3,8"}));
}

}  // namespace

}  // namespace qw
