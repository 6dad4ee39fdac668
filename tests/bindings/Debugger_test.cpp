#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "module/Debugger.h"
#include "design/PCB.h"
#include "script-engine/bridge/Bridge.h"
#include "support/TestSupport.h"

namespace qw {

namespace {

using test::HostBindingTest;

TEST(RT_Debugger_imp, GeneratedTableHasTheInterfacesMethodsPropertiesAndStates) {
  const bind::TDeclaredTotals T = bind::CountDeclared(RT_Debugger_Declared());
  EXPECT_EQ(T.Interfaces, 10u);
  EXPECT_EQ(T.Methods, 90u);
  EXPECT_EQ(T.Properties, 11u);
  EXPECT_EQ(T.Constants, 5u);
  const bind::TTotals Own = bind::CountEntries(RT_Debugger_imp());
  EXPECT_EQ(Own[size_t(bind::TKind::Routine)], 2u);
  EXPECT_EQ(Own[size_t(bind::TKind::Class)], 4u);
}

TEST(RT_Debugger_imp, ExternalFormAndGlobalRoutineUnitsHaveTheirLines) {
  // Register, the three methods, the two classes, the constant and the two properties.
  const bind::TTotals Form = bind::CountEntries(ExternalForm_imp());
  EXPECT_EQ(Form[size_t(bind::TKind::Routine)], 1u);
  EXPECT_EQ(Form[size_t(bind::TKind::Member)], 3u);
  EXPECT_EQ(Form[size_t(bind::TKind::Class)], 2u);
  EXPECT_EQ(Form[size_t(bind::TKind::Constant)], 1u);
  EXPECT_EQ(Form[size_t(bind::TKind::Property)], 2u);
  // Obj2Int, VFS_Assign, FindFiles and CopyFile; PCBObjectFactory and AddMessage register as
  // interface methods, StopServer with the client's.
  const bind::TTotals Rtl = bind::CountEntries(rtl_imp());
  EXPECT_EQ(Rtl[size_t(bind::TKind::Routine)], 4u);
}

class DebuggerScript : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_Debugger_imp();
    Initialize_rtl_imp();
    Initialize_ExternalForm_imp();
  }
};

TEST_F(DebuggerScript, ScriptsReadAndChangeTheDebuggersBreakpoints) {
  EXPECT_EQ(Run("var D, B, I, S;\nbegin\n  D := TDebugger.Create;\n  D.BreakPoint_Add('Main.pas', 12);\n"
                "  D.BreakPoint_Add('Unit1.pas', 40);\n  D.BreakPoint_Add('Main.pas', 3);\n"
                "  D.BreakPoint_Find('Unit1.pas', 40).Enabled := False;\n"
                "  for I := 0 to D.BreakPoint_Count - 1 do\n  begin\n    B := D.BreakPoint_At(I);\n"
                "    S := S + B.FileName + ':' + IntToStr(B.Line) + ':' + BoolToStr(B.Enabled, True) + ' ';\n  end;\n"
                "  Result := S + IntToStr(D.BreakPoint_CountForFile('main.pas')) + ' ' + IntToStr(D.State);\n"
                "end"),
            "Main.pas:12:True Unit1.pas:40:False Main.pas:3:True 2 0");
  // A watch through its interface properties; its type is WType.
  EXPECT_EQ(Run("var D, W;\nbegin\n  D := TDebugger.Create;\n  W := D.Watch_Add('X + 1');\n  W.WType := 'Integer';\n"
                "  Result := D.Watch_At(0).Expression + ' ' + W.WType + ' ' + IntToStr(D.Watch_Count);\nend"),
            "X + 1 Integer 1");
  // No embedded-software editor: no embedded debugger.
  EXPECT_EQ(Eval("GetEmbeddedDebugger = nil"), "True");
}

TEST_F(DebuggerScript, TheFactorySitsAtItsSlotOfThePcbServer) {
  // The interface method is registered at the server's slot, where the server makes objects.
  TRegisteredIntfInfo* Entry = FindRegisteredInterface(RT_PCB::IPCB_ServerInterface::IID);
  ASSERT_NE(Entry, nullptr);
  TIntfMethodInfo* M = FindInterfaceMethod(Entry, "PCBObjectFactory");
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Slot, 7);
  // A script's call through it is the host tests' (a text made by a script on a board).
  EXPECT_EQ(M->CallConv, ccSafeCall);
}

TEST_F(DebuggerScript, GlobalRoutinesOfNoOtherUnit) {
  test::TTempFolder Dir;
  const std::string From = Dir.Path("a.txt"), To = Dir.Path("b.txt");
  std::ofstream(From) << "new";
  std::ofstream(To) << "old";
  EXPECT_EQ(Eval("CopyFile('" + From + "', '" + To + "', True)"), "False");
  EXPECT_EQ(test::ReadFileText(To), "old");
  EXPECT_EQ(Eval("CopyFile('" + From + "', '" + To + "', False)"), "True");
  EXPECT_EQ(test::ReadFileText(To), "new");
  EXPECT_EQ(Eval("Obj2Int(nil)"), "0");
  EXPECT_EQ(Eval("UM_SETTRANSPARENCY"), "1025");
  // The message manager's first method, left out by the workspace's unit.
  TIntfMethodInfo* Add = FindInterfaceMethod(FindRegisteredInterfaceByName("IMessagesManager"), "AddMessage");
  ASSERT_NE(Add, nullptr);
  EXPECT_EQ(Add->Slot, 3);
  EXPECT_TRUE(IsRegisteredClassName("TServerExternalFormComponent"));
  EXPECT_EQ(Run("var L;\nbegin\n  L := TStringList.Create;\n  Result := Obj2Int(L) = Obj2Int(L);\n  L.Free;\nend"),
            "True");
  EXPECT_EQ(Run("var L;\nbegin\n  L := TStringList.Create;\n  FindFiles('" + Dir.Path() +
                "', '*.txt', faArchive, False, L);\n  Result := IntToStr(L.Count);\n  L.Free;\nend"),
            "2");
}

}  // namespace

}  // namespace qw
