/*
 * Checks how the schematic editor's interfaces, records, routines and constants are registered for
 * scripts. The first test counts the declared tables directly; the others use a fixture that
 * registers the binding after its base set-up, then look entries up in the registries or run short
 * scripts and compare the text they return. A fake server stands in for the editor in the
 * font-handle test. The expected totals, slots and widths are literals, so a change to the
 * registrations has to be matched here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "design/RT_Sch.fakes.h"
#include "design/SchUnits.h"

namespace qw {

namespace {

using namespace RT_Sch;
using test::HostBindingTest;

TEST(Rt_Schematic_imp, GeneratedTableHasTheInterfacesMethodsAndProperties) {
  // Summed over several declared units, so the sums below rely on these counts starting at zero.
  bind::TDeclaredTotals All;
  for (const bind::TDeclaredUnit* U : Rt_Schematic_Declared()) {
    const bind::TDeclaredTotals T = bind::CountDeclared(*U);
    All.Interfaces += T.Interfaces;
    All.Methods += T.Methods;
    All.Properties += T.Properties;
  }
  EXPECT_EQ(All.Interfaces, 73u);
  // Every registered method but the two font-handle readers, which take a font record and are
  // registered beside the table.
  EXPECT_EQ(All.Methods, 1092u - 2u);
  // The text property under an identity no interface declares is registered beside the table.
  EXPECT_EQ(All.Properties, 476u - 1u);
  EXPECT_EQ(Rt_Schematic_Routines().size(), 103u);
}

class Rt_Schematic_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_Rt_Schematic_imp();
  }
};

TEST_F(Rt_Schematic_Script, MethodsSitAtTheirSlotsWithTheirCallingConventions) {
  struct TCase {
    const char* Interface;
    const char* Method;
    Integer Slot;  // -1: not registered
    Byte CallConv;
  };
  // The convention belongs to the method within its interface, not to its name: GetFontHandle sits
  // at slot 14 in both font managers, yet is ccRegister in one and ccSafeCall in the other.
  // ISch_Document likewise has both kinds, so neither column can be derived from the interface
  // alone.
  const TCase Cases[] = {
      {"ISch_ServerInterface", "GetCurrentSchDocument", 10, ccSafeCall},
      {"ISch_ServerInterface", "SchObjectFactory", 11, ccSafeCall},
      {"ISch_BasicContainer", "SchIterator_Create", 12, ccSafeCall},
      {"ISch_Iterator", "NextSchObject", 12, ccSafeCall},
      {"ISch_Document", "GetState_DocumentName", 93, ccSafeCall},
      {"ISch_Document", "Graphical_VirtualRectangle", 125, ccRegister},  // a rectangle record
      {"ISch_GraphicalObject", "GetState_Location", 22, ccRegister},     // a location record
      {"ISch_FontManager", "GetState_FontCount", 5, ccRegister},
      {"ISch_FontManager", "Import_FromUser", 19, ccSafeCall},
      {"ISch_FontManager", "GetFontHandle", 14, ccRegister},
      {"ISch_FontManager2", "GetFontHandle", 14, ccSafeCall},
      {"ISch_Component", "AddSchParameter", 151, ccSafeCall},
      {"ISch_Parameter", "SetState_Name", 88, ccSafeCall},
      {"ITamble_PortCollection", "GetPortsSch", 4, ccSafeCall},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Interface) + "." + C.Method);
    TRegisteredIntfInfo* E = FindRegisteredInterfaceByName(C.Interface);
    // Fatal, because the entry is used right after; a missing interface ends the whole test, and
    // the trace names the row it stopped at.
    ASSERT_NE(E, nullptr);
    TIntfMethodInfo* M = FindInterfaceMethod(E, C.Method);
    if (C.Slot < 0) {
      EXPECT_EQ(M, nullptr);
      continue;
    }
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Slot, C.Slot);
    EXPECT_EQ(M->CallConv, C.CallConv);
  }
}

/// A client whose "SCH" server module is a fake schematic server.
class TSchHost : public test::TFakeServerHost<TFakeISch_ServerInterface> {
public:
  // While an instance is alive, SchServer in a script reaches its Server member.
  TSchHost() : TFakeServerHost(ISch_ServerInterface::IID, u"SCH") {}
};

TEST_F(Rt_Schematic_Script, FontHandlesTakeAFontRecordOrNil) {
  // Fonts, Calls and Given are declared before Host, so they outlive it; Host's server keeps a
  // pointer to Fonts, and the lambda holds the other two by reference.
  TFakeISch_FontManager Fonts;
  std::vector<std::string> Calls;
  void* Given = nullptr;
  // Records what arrives and answers 77, a number the final check can recognise as coming from
  // here.
  Fonts.On.GetFontHandle = [&](Integer Id, void* Font, Integer ScreenSize) -> Cardinal {
    Calls.push_back(std::to_string(Id) + "/" + std::to_string(ScreenSize));
    Given = Font;
    return 77;
  };
  TSchHost Host;
  Host.Server.Results.GetState_FontManager = &Fonts;
  // Nil answers 0 without asking the editor; a record of another kind is refused.
  EXPECT_EQ(Eval("SchServer.FontManager.GetFontHandle(3, nil, 96)"), "0");
  const std::string Wrong = Run("begin\n  Result := SchServer.FontManager.GetFontHandle(3, TLocation, 96);\nend");
  EXPECT_NE(Wrong.find("The record is not a"), std::string::npos) << Wrong;
  // Still empty after both scripts, so neither nil nor the wrong record got as far as the fake.
  EXPECT_TRUE(Calls.empty());

  // A font record reaches the editor by address, which answers the handle.
  TRegisteredIntfInfo* E = FindRegisteredInterfaceByName("ISch_FontManager");
  ASSERT_NE(E, nullptr);
  TIntfMethodInfo* M = FindInterfaceMethod(E, "GetFontHandle");
  ASSERT_NE(M, nullptr);
  ASSERT_NE(M->SlotInvoker, nullptr);
  auto* Font = new TRecordWrapperOf<TLogFontA>();
  // The arguments go in declared order, as the recorded 3/96 confirms, not last first as in a
  // DISPPARAMS.
  Variant Args[] = {Variant(3), Variant(Font->Dispatch()), Variant(96)};
  Variant Result;
  EXPECT_EQ(M->SlotInvoker(static_cast<ISch_FontManager*>(&Fonts), *M, std::span<Variant>(Args), Result), S_OK);
  EXPECT_EQ(Result.AsInteger(), 77);
  // Comparing addresses shows the editor was handed the wrapper's own record and not a copy.
  EXPECT_EQ(Given, &Font->Record);
  EXPECT_EQ(Calls, std::vector<std::string>{"3/96"});
}

// In the rectangle script Left is read back as x1, y1 as Bottom, x2 as Right and Top as y2, so the
// values 1, 2, 3 and 4 come out in that order.
TEST_F(Rt_Schematic_Script, RecordsAreNewZeroedWrappersWithTheirFields) {
  // Each mention of TLocation makes a separate record: setting A.X to 5 leaves B.X at 0, and A.Y,
  // never assigned, is 0 as well.
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := TLocation;\n  B := TLocation;\n  A.X := 5;\n"
                "  Result := IntToStr(A.X) + ',' + IntToStr(A.Y) + '/' + IntToStr(B.X);\nend"),
            "5,0/0");
  // The rectangle's two sets of names are one record.
  EXPECT_EQ(Run("var R;\nbegin\n  R := TCoordRect;\n  R.Left := 1;\n  R.y1 := 2;\n  R.x2 := 3;\n  R.Top := 4;\n"
                "  Result := IntToStr(R.x1) + IntToStr(R.Bottom) + IntToStr(R.Right) + IntToStr(R.y2);\nend"),
            "1234");
  // The template options are packed: the action follows the one-byte scope.
  EXPECT_EQ(Run("var O;\nbegin\n  O := TTemplateUpdateOptions;\n  O.DocumentScope := 3;\n"
                "  O.TemplateUpdateAction := 2;\n  Result := IntToStr(O.DocumentScope) + IntToStr(O.TemplateUpdateAction);\nend"),
            "32");
  EXPECT_EQ(Run("var F, M;\nbegin\n  F := TBinaryFile;\n  F.Mode := 7;\n  M := TMyRect;\n  M.Height := 9;\n"
                "  Result := IntToStr(F.Mode) + IntToStr(M.Height) + IntToStr(M.Width);\nend"),
            "790");
}

// In the builder script, setting kind 5 turns on bit 5 of the second field, 32 or hexadecimal 20,
// hence 00000020. Kind 4 still reads 0, so the neighbouring bit was not touched.
TEST_F(Rt_Schematic_Script, RoutinesConstantsAndTheInterruptsBuilder) {
  EXPECT_EQ(Eval("CoordToMils(100000)"), "10");
  EXPECT_EQ(Eval("GetStateString_Location(nil)"), "");
  EXPECT_EQ(Run("var L;\nbegin\n  L := TLocation;\n  L.X := 100000;\n  L.Y := 200000;\n"
                "  Result := GetStateString_Location(L);\nend"),
            std::string(sch::GetStateString_Location({100000, 200000})));
  EXPECT_EQ(Eval("IntToStr(eWire) + IntToStr(eSchComponent) + IntToStr(eMetric)"),
            std::to_string(eWire) + std::to_string(eSchComponent) + "1");
  // No client: no schematic editor.
  EXPECT_EQ(Eval("SchServer = nil"), "True");
  // One interrupt's kind bit at a time.
  EXPECT_EQ(Run("var B;\nbegin\n  B := TTambleExportedInterruptsBuilder.Create('0,0,0');\n"
                "  B.InterruptKind[5] := 1;\n  Result := IntToStr(B.InterruptKind[5]) + ' ' + B.GetEncodedString +"
                " ' ' + IntToStr(B.InterruptKind[4]);\n  B.Free;\nend"),
            "1 0000000000000000,00000020,00000000 0");
}

// The editor's 1,054 named constants, each at its own width; a name the declaration file also
// enumerates keeps the width given here.
TEST_F(Rt_Schematic_Script, ConstantsKeepTheirWidthAndValue) {
  // Called here for the count it returns; other tests read constants with the fixture's set-up
  // alone.
  EXPECT_EQ(RegisterSchConstants(), 1054u);
  struct TCase {
    const char* Name;
    TVarType Type;
    const char* Text;
  };
  // Text alone would not catch a wrong type, as 0 appears here as varLongWord, varByte and
  // varInteger. The width does not follow from the value either: eWire is 18 but a varLongWord,
  // while cEditTextInPlaceStop is 21 and a varByte.
  const TCase Cases[] = {
      {"eMil", varLongWord, "0"},
      {"eWire", varLongWord, "18"},
      {"eHitTest_Fail", varLongWord, "0"},
      {"kMaxLongChar", varWord, "8192"},
      {"cMaxShortStringLength", varByte, "254"},
      {"cPowerGndPowerXOffset1", varByte, "0"},
      {"cPowerGndPowerXOffset2", varLongWord, "300000"},
      {"cDefaultEndAngle", varWord, "330"},
      {"c1_00MM", varLongWord, "393701"},
      {"SCHM_BeginModify", varByte, "2"},
      {"cInteractiveProcessBegin", varByte, "1"},
      {"cEditTextInPlaceStop", varByte, "21"},
      {"c_BroadCast", varInteger, "0"},
      {"eObjectAttribute_TambleComponentInterfaceType", varLongWord, "127"},
      // Names match without regard to case.
      {"eObjectAttribute_PrimaryConnectionPosition", varLongWord, "115"},
      {"cAutoUnits", varByte, "192"},
      {"cGroundTypeSet", varByte, "112"},
      {"cColorEditorAttributes", varByte, "28"},
      {"cDataHighLevelCodeEntryTypes", varByte, "5"},
      {"cGlyphComboBoxEditorAttributes", varInteger, "196848"},
      {"clHarnessColor", varLongWord, "13213327"},
      {"cTamblePin_HarnessEntry_ParameterName", varString, "TAMBLE~HarnessEntry"},
      {"EmptyString", varString, ""},
      {"tbfpIgnorePeripherals", varLongWord, "1"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(IsRegisteredConstant(C.Name));
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type);
    EXPECT_EQ(VarToStr(V), C.Text);
  }
  // Checked apart from the table because a floating-point value is better compared as a number,
  // with a small tolerance, than by its printed digits.
  Variant Zoom;
  GetRegisteredConstantValue("cMinZoomFactor", Zoom);
  EXPECT_EQ(Zoom.Type(), varDouble);
  EXPECT_DOUBLE_EQ(Zoom.AsDouble(), 5E-7);
}

// Sets of more than four bytes are strings holding their bytes last first.
TEST_F(Rt_Schematic_Script, LongSetsAreStringsOfTheirBytesInReverse) {
  auto Bytes = [](const char* Name) {
    Variant V;
    GetRegisteredConstantValue(Name, V);
    std::vector<int> Out;
    // The cast matters where char is signed: a byte of 128 would otherwise come out as -128.
    for (char C : VarToStr(V)) Out.push_back(static_cast<unsigned char>(C));
    return Out;
  };
  EXPECT_EQ(Bytes("cEditableChildren"), (std::vector<int>{2, 52, 0, 72, 50, 128}));
  EXPECT_EQ(Bytes("NonSchematicPrimitiveSet"), (std::vector<int>{4, 135, 0, 0, 0, 0, 0, 0}));
  std::vector<int> Numbers(32, 0);
  // Byte 6 of the set holds codes 48 to 55. With 32 bytes written last first it lands at index 31
  // - 6 = 25, which is 32 - 7. Byte 7 follows at index 24, where codes 56 and 57 are bits 0 and 1,
  // giving 3.
  Numbers[32 - 7] = 255;  // codes 48 to 55
  Numbers[32 - 8] = 3;    // 56, 57
  EXPECT_EQ(Bytes("Numbers"), Numbers);
  // Five bytes is the shortest length that becomes a string.
  EXPECT_EQ(Bytes("cIeeeSymbols_InnerEdge").size(), 5u);
}

// The output framework's routines reach the framework: without a client or a running generator
// they do nothing.
TEST_F(Rt_Schematic_Script, TheOutputRoutinesAreThereWithoutAHost) {
  Initialize_RT_AbstractOutput_imp();
  // Result is assigned last, so 'done' comes back only if the three calls before it return without
  // raising.
  EXPECT_EQ(Run("begin\n  SetStatus1('Generating');\n  Notify_BeginGeneratingOutputFile('a.txt');\n"
                "  Notify_FinishGeneratingOutputFile('a.txt');\n  Result := 'done';\nend"),
            "done");
}

}  // namespace

}  // namespace qw
