#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_PCB.fakes.h"
#include "design/PCB.h"
#include "design/RT_PCB_Objects.fakes.h"

namespace qw {

namespace {

using namespace RT_PCB;
using test::HostBindingTest;

TEST(RT_PCB_imp, GeneratedTablesHaveTheInterfacesMethodsPropertiesAndRecords) {
  bind::TDeclaredTotals All;
  size_t Records = 0;
  for (const bind::TDeclaredUnit* U : RT_PCB_Declared()) {
    const bind::TDeclaredTotals T = bind::CountDeclared(*U);
    All.Interfaces += T.Interfaces;
    All.Methods += T.Methods;
    All.Properties += T.Properties;
    All.Constants += T.Constants;
    Records += U->Records.size();
  }
  EXPECT_EQ(All.Interfaces, 144u);
  // By slot or, where records cross, through the shape's conversion; an overload that repeats a
  // name is left to the first slot.
  EXPECT_EQ(All.Methods, 2263u);
  EXPECT_EQ(All.Properties, 907u);
  // The enumeration values and the constants the declarations give.
  EXPECT_EQ(All.Constants, 769u);
  // The layer identifier is declared by hand; the other records by the declarations.
  EXPECT_EQ(Records, 13u);
}

class RT_PCB_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_PCB_imp();
  }
};

TEST_F(RT_PCB_Script, MethodsSitAtTheirSlotsWithTheirCallingConventions) {
  struct TCase {
    const char* Interface;
    const char* Method;
    Integer Slot;  // -1: not registered
    Byte CallConv;
  };
  const TCase Cases[] = {
      {"IPCB_ServerInterface", "GetCurrentPCBBoard", 21, ccSafeCall},
      {"IPCB_ServerInterface", "PCBObjectFactory", -1, 0},  // the runtime library's
      {"IPCB_Board", "GetState_FileName", 130, ccSafeCall},
      {"IPCB_Board", "BoardIterator_Create", 220, ccSafeCall},
      {"IPCB_Board", "LayerName", 282, ccRegister},  // takes a layer record
      {"IPCB_AbstractIterator", "NextPCBObject", 5, ccSafeCall},
      {"IPCB_Track", "SetState_Width", 138, ccSafeCall},
      {"IPCB_LayerSet", "Contains", 3, ccRegister},
      {"IPCB_LayerSet", "ExcludeAllLayers", 12, ccRegister},
      // One iterator, under both names it is known by.
      {"IPCB_LayerUtils", "LayerIterator_PossibleVelmontLayers", 8, ccSafeCall},
      {"IPCB_LayerUtils", "LayerIterator_PossibleHarrowLayers", 8, ccSafeCall},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Interface) + "." + C.Method);
    TRegisteredIntfInfo* E = FindRegisteredInterfaceByName(C.Interface);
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

TEST_F(RT_PCB_Script, ConstantsHaveTheirValues) {
  struct TCase {
    const char* Name;
    const char* Text;
  };
  const TCase Cases[] = {
      {"eNoObject", "0"},
      {"eTrackObject", "4"},
      {"eBoardOutlineObject", "26"},
      {"eCornerStyle_Round", "2"},
      {"eRoundedRectangular", "9"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(IsRegisteredConstant(C.Name));
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(VarToStr(V), C.Text);
  }
}

// With the declared enumerations and constants, the editor's whole table: 1,467 names, the
// first registration of a name winning; the declarations add the six component kinds.
TEST_F(RT_PCB_Script, TheUndeclaredConstantsCompleteTheTable) {
  size_t Declared = 0;
  for (const bind::TDeclaredUnit* U : RT_PCB_Declared()) Declared += bind::CountDeclared(*U).Constants;
  EXPECT_EQ(Declared + RegisterPCBConstants(), 1467u + 6u);
  EXPECT_TRUE(IsRegisteredConstant("eComponentKind_Standard_NoBOM"));
}

TEST_F(RT_PCB_Script, UndeclaredConstantsKeepTheirWidthAndValue) {
  struct TCase {
    const char* Name;
    TVarType Type;
    const char* Text;
  };
  const TCase Cases[] = {
      {"eChangeCancelled", varByte, "7"},
      {"kMaxCoord", varLongWord, "999990000"},
      {"k1Inch", varLongWord, "10000000"},
      {"InternalUnits", varWord, "10000"},
      {"Tolerance", varCurrency, "100"},
      {"Rotation180AllowedBitMask", varByte, "8"},
      {"cDir_Diagonal", varByte, "170"},
      {"PCBM_RecallRobotState", varByte, "18"},
      {"c_UnshelvePolygons", varInteger, "1"},
      {"kDiameterSymbolUnicode", varWord, "934"},
      // The four layer numberings side by side.
      {"eMultiLayer", varByte, "74"},
      {"cMultiLayer", varByte, "75"},
      {"eV7_MidLayer1", varByte, "3"},
      {"eV7_InternalPlane16", varByte, "55"},
      {"cDRCErrorLayer", varByte, "78"},
      {"cDRCDetailLayer", varByte, "79"},
      {"cHighlightLayer", varByte, "80"},
      {"cViaHoleLayer", varByte, "84"},
      {"cMechanicalLayers", varByte, "92"},
      {"eDrillDrawing_SpecialPlot", varByte, "107"},
      {"eBottomPadMasterPlot", varByte, "109"},
      {"eV7_TopLayerPlot", varByte, "2"},
      {"eV7_DrillDrawing_SpecialPlot", varByte, "74"},
      // Sets: their storage starts at the byte holding their lowest member.
      {"V6_cMidLayers", varInteger, "-4"},
      {"cMidLayers", varInteger, "-4"},
      {"V7_PasteMaskLayers", varByte, "3"},
      {"V7_NonEditableLayers", varWord, "1279"},
      {"MechanicalLayers", varInteger, "131070"},
      {"INTERNAL_PLANE_LAYER_FLAGS", varWord, "260"},
      {"cSpecctraIF_ServerName", varString, "SpecctraIF"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(IsRegisteredConstant(C.Name));
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type);
    EXPECT_EQ(VarToStr(V), C.Text);
  }
  // Sets of more than four bytes are strings, their last byte first; the empty set is 32 zeros.
  Variant All, None;
  GetRegisteredConstantValue("V6_AllLayers", All);
  GetRegisteredConstantValue("cDir_NONE", None);
  const AnsiString A = VarToStr(All), N = VarToStr(None);
  ASSERT_EQ(A.size(), 10u);
  EXPECT_EQ(static_cast<unsigned char>(A.front()), 0x0F);
  EXPECT_EQ(static_cast<unsigned char>(A.back()), 0xFE);
  EXPECT_EQ(N, AnsiString(32, '\0'));
}

TEST_F(RT_PCB_Script, RecordsAreNewZeroedWrappersWithTheirFieldsAndViews) {
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := TCoordPoint;\n  B := TCoordPoint;\n  A.x := 5;\n"
                "  Result := IntToStr(A.x) + ',' + IntToStr(A.y) + '/' + IntToStr(B.x);\nend"),
            "5,0/0");
  // The rectangle's three sets of names are one record: the second field is the bottom edge.
  EXPECT_EQ(Run("var R;\nbegin\n  R := TCoordRect;\n  R.left := 1;\n  R.y1 := 2;\n  R.hx := 3;\n"
                "  Result := IntToStr(R.lx) + IntToStr(R.bottom) + IntToStr(R.x2) + IntToStr(R.top);\nend"),
            "1230");
  // The layer identifier's overlapping views.
  EXPECT_EQ(Run("var L;\nbegin\n  L := TV7_Layer;\n  L.Genus := 1;\n"
                "  Result := IntToStr(L.Flags) + ' ' + IntToStr(L.ID) + ' ' + IntToStr(L.Ord);\n"
                "  L.DEBUG_V6_LAYER := 2;\n"
                "  Result := Result + ' ' + IntToStr(L.Species) + ' ' + IntToStr(L.N) + ' ' + IntToStr(L.ID) + ' ' +"
                " IntToStr(L.DEBUG_V6_LAYER_VALID_IF_ZERO);\nend"),
            "1 65536 65536 2 2 65538 256");
  EXPECT_EQ(Run("var P;\nbegin\n  P := TV7_PlotLayer;\n  P.ID := 7;\n  Result := P.N;\nend"), "7");
  // A layer pair is held, not read.
  EXPECT_EQ(Eval("TMechanicalLayerPair.Layer1")[0], '!');
  EXPECT_EQ(Run("var C;\nbegin\n  C := TV7_PadCache;\n  C.ReliefEntries := 4;\n  Result := C.ReliefEntries;\nend"),
            "4");
}

TEST_F(RT_PCB_Script, RoutinesOfObjectKinds) {
  EXPECT_EQ(Eval("GetStateString_PcbObjectId(eTrackObject)"), std::string(GetStateString_PcbObjectId(4)));
  EXPECT_EQ(Run("var K;\nbegin\n  StringToObjectKinds('Track, Via', K);\n"
                "  Result := ObjectKindsToString(K, True);\nend"),
            std::string(ObjectKindsToString(TObjectSet{eTrackObject, eViaObject}, true)));
  // No client: no PCB editor.
  EXPECT_EQ(Eval("PCBServer = nil"), "True");
}

/// A client whose "PCB" server module is a fake PCB server.
class TPCBHost : public test::TFakeServerHost<TFakeIPCB_ServerInterface> {
public:
  TPCBHost() : TFakeServerHost(IPCB_ServerInterface::IID, u"PCB") {}
};

TEST_F(RT_PCB_Script, ScriptWalksABoardAndChangesATrackThroughTheSlots) {
  TFakeIPCB_Track Track1, Track2;
  Track1.Results.GetState_Width = 100;
  Track2.Results.GetState_Width = 250;
  TFakeIPCB_BoardIterator Iterator;
  int Next = 0;
  Iterator.On.FirstPCBObject = [&]() -> ComPtr<IPCB_Primitive> {
    Next = 1;
    return &Track1;
  };
  Iterator.On.NextPCBObject = [&]() -> ComPtr<IPCB_Primitive> { return Next++ == 1 ? &Track2 : nullptr; };
  TFakeIPCB_Board Board;
  Board.Results.GetState_FileName = u"Demo.PcbDoc";
  Board.Results.BoardIterator_Create = &Iterator;
  TPCBHost Host;
  Host.Server.Results.GetCurrentPCBBoard = &Board;

  const std::string Walk =
      Run("var B, It, P, S;\nbegin\n  B := PCBServer.GetCurrentPCBBoard;\n  S := B.FileName;\n"
          "  It := B.BoardIterator_Create;\n  P := It.FirstPCBObject;\n"
          "  while P <> nil do\n  begin\n    S := S + ' ' + IntToStr(P.Width);\n    P.Width := P.Width + 1;\n"
          "    P := It.NextPCBObject;\n  end;\n  B.BoardIterator_Destroy(It);\n  Result := S;\nend");
  EXPECT_EQ(Walk, "Demo.PcbDoc 100 250");
  EXPECT_EQ(Track1.FakeJournal().Last(), "SetState_Width(101)");
  EXPECT_EQ(Track2.FakeJournal().Last(), "SetState_Width(251)");
  EXPECT_EQ(Board.FakeJournal().Count("BoardIterator_Destroy"), 1u);

  // A failure status of the editor is the script's error, with the status.
  Track1.On.GetState_Width = []() -> TCoord { throw Exception("busy"); };
  const std::string Failed = Run("begin\n  Result := PCBServer.GetCurrentPCBBoard.BoardIterator_Create.FirstPCBObject.Width;\nend");
  ASSERT_FALSE(Failed.empty());
  EXPECT_EQ(Failed[0], '!');
}

TEST_F(RT_PCB_Script, AddressesInRecordsAre64BitCountedReferences) {
  // The primitive of a dimension's reference is a counted interface: 8 bytes, then the anchor.
  static_assert(sizeof(void*) == 8);
  EXPECT_EQ(sizeof(TDimensionReference), 16u);
  EXPECT_EQ(offsetof(TDimensionReference, Anchor), 8u);
  TFakeIPCB_Track Track;
  Track.Results.GetState_Width = 42;
  TFakeIPCB_BoardIterator Iterator;
  Iterator.On.FirstPCBObject = [&]() -> ComPtr<IPCB_Primitive> { return &Track; };
  TFakeIPCB_Board Board;
  Board.Results.BoardIterator_Create = &Iterator;
  TPCBHost Host;
  Host.Server.Results.GetCurrentPCBBoard = &Board;
  EXPECT_EQ(Run("var R;\nbegin\n  R := TDimensionReference;\n"
                "  R.Primitive := PCBServer.GetCurrentPCBBoard.BoardIterator_Create.FirstPCBObject;\n"
                "  R.Anchor := 3;\n  Result := IntToStr(R.Primitive.Width + R.Anchor);\n"
                "  R.Primitive := nil;\n  Result := Result + ' ' + BoolToStr(R.Primitive = nil, True);\nend"),
            "45 True");
  // The wrapper's reference went with the wrapper.
  EXPECT_EQ(Track.FakeRefCount(), 0);
}

TEST_F(RT_PCB_Script, RecordsCrossToTheEditorAndBack) {
  TFakeIPCB_Board Board;
  Board.On.LayerName = [](const TV7_Layer& L) { return WideString(u"Layer ") + Utf8ToWide(IntToStr(Integer(L.ID))); };
  TPCBHost Host;
  Host.Server.Results.GetCurrentPCBBoard = &Board;
  EXPECT_EQ(Run("var L;\nbegin\n  L := TV7_Layer;\n  L.ID := 57;\n"
                "  Result := PCBServer.GetCurrentPCBBoard.LayerName(L);\nend"),
            "Layer 57");
  // A record of another type is refused before the editor sees it.
  EXPECT_EQ(Run("begin\n  Result := PCBServer.GetCurrentPCBBoard.LayerName(TCoordPoint);\nend").substr(0, 14),
            "!The record is");
  EXPECT_EQ(Board.FakeJournal().Count("LayerName"), 1u);
}

}  // namespace

}  // namespace qw

namespace qw {
namespace {
Variant CountEmpty(Integer C, const Variant& V) { return Variant(Integer(C + (VarIsEmpty(V) ? 1 : 0))); }
}  // namespace

// A routine's Variant taken by const reference is the script's value, never a record of it.
TEST(DeclaredBinding, RoutinesTakeVariantsByConstReference) {
  static_assert(!bind::declared::IsRecord<const Variant> && bind::declared::IsRecord<RT_PCB::TCoordPoint>);
  Variant Args[2] = {Variant(Integer(3)), Variant()};
  Variant Out;
  bind::declared::TRoutine<&CountEmpty>::Invoke(nullptr, Args, Out);
  EXPECT_EQ(Out.AsInteger(), 4);
}
}  // namespace qw
