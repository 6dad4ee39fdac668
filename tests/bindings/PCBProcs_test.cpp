/*
 * Checks the PCB procedure bindings from two sides: the registration tables are counted directly,
 * and scripts are run against the registered units. Most script tests compare the text a script
 * answers with a literal or with the result of calling the same C++ routine natively, so a wrong
 * conversion of arguments or results shows up as a difference. The fixture performs the
 * registrations before each script test, while the counting test needs none of them. Layer numbers
 * are taken from TV7_Layer and spliced into the script source, so both sides speak of the same
 * layers.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "design/PCBProcs.h"

namespace qw {

namespace {

using namespace bind;
using test::HostBindingTest;

TEST(RT_PCBProcs_imp, RegistersTheRoutinesMembersClassesConstantsAndLayerInterfaces) {
  const TTotals Routines = CountEntries(RT_PCBProcs_imp());
  EXPECT_EQ(Routines[size_t(TKind::Routine)], 68u);
  const TTotals Members = CountEntries(RT_PCBProcs_Members());
  EXPECT_EQ(Members[size_t(TKind::Member)], 30u);
  EXPECT_EQ(Members[size_t(TKind::Class)], 4u);
  EXPECT_EQ(Members[size_t(TKind::Constant)], 2u);
  TDeclaredTotals Declared;
  // The layer interfaces are spread over a list of declared units, so their counts are summed
  // before comparing. An interface moved from one unit to another leaves these totals unchanged.
  for (const TDeclaredUnit* U : RT_PCBProcs_Declared()) {
    const TDeclaredTotals T = CountDeclared(*U);
    Declared.Interfaces += T.Interfaces;
    Declared.Methods += T.Methods;
    Declared.Properties += T.Properties;
  }
  EXPECT_EQ(Declared.Interfaces, 3u);
  EXPECT_EQ(Declared.Methods, 6u);
  EXPECT_EQ(Declared.Properties, 2u);
  EXPECT_EQ(CountEntries(pcbtypes_wrapper_imp())[size_t(TKind::Routine)], 2u);
}

class RT_PCBProcs_Script : public HostBindingTest {
protected:
  // The base SetUp comes first, then the three registrations the scripts rely on: enumeration
  // names such as eImperial, the routines and classes, and the layer wrapper types.
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_PCB_imp();
    Initialize_RT_PCBProcs_imp();
    Initialize_pcbtypes_wrapper_imp();
  }
};

// Looks the methods up in the interface registry instead of calling them. A slot is a position in
// the method table, so inserting or reordering a declared method shifts those after it and makes a
// call by slot reach the wrong one.
TEST_F(RT_PCBProcs_Script, LayerInterfacesSitAtTheirSlotsWithTheRegisterConvention) {
  struct TCase {
    const char* Interface;
    const char* Method;
    Integer Slot;
  };
  // Slots 0 to 2 belong to the three methods of IInterface, which is why GetObject, the first of
  // its own interface, sits at 3.
  const TCase Cases[] = {
      {"ILayerSetObject", "GetObject", 3},
      {"ILayerValueIterator", "GetValue", 14},
      {"ILayerValueIterator", "SetValue", 15},
      {"ILayerToLayerIterator", "GetValueLayer", 16},
      {"ILayerToLayerIterator", "KeyLayer", 18},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Interface) + "." + C.Method);
    TRegisteredIntfInfo* E = FindRegisteredInterfaceByName(C.Interface);
    // ASSERT rather than EXPECT, because the pointer is used right after. A failure leaves the
    // whole test, so the remaining rows are not tried.
    ASSERT_NE(E, nullptr);
    TIntfMethodInfo* M = FindInterfaceMethod(E, C.Method);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Slot, C.Slot);
    EXPECT_EQ(M->CallConv, ccRegister);
  }
}

TEST_F(RT_PCBProcs_Script, SharedServiceObjectsAndConstants) {
  // Both sides of each comparison are evaluated separately, so True means that the two names, or
  // two readings of PCBFactory, give the same object and not a fresh one per use.
  EXPECT_EQ(Eval("(LayerSet = LayerSetUtils) and (ILayer = LayerUtils) and (PCBFactory = PCBFactory)"), "True");
  EXPECT_EQ(Eval("TRUE_FAMILY_AWARE"), "True");
  Variant V;
  // Reads the constant from the registry without a script, which lets the test check the stored
  // variant type as well as the value 0.
  GetRegisteredConstantValue("IgnoreLayers", V);
  EXPECT_EQ(V.Type(), varInteger);
  EXPECT_EQ(V.AsInteger(), 0);
}

// Computed during static initialization, before any fixture exists, so TopLayer() and
// BottomLayer() must work without the registrations in SetUp.
const std::string cTop = std::to_string(TV7_Layer::TopLayer().ID);
const std::string cBottom = std::to_string(TV7_Layer::BottomLayer().ID);

TEST_F(RT_PCBProcs_Script, LayerSetMembersTakeAndGiveLayerWrappers) {
  // Every row starts from this text: S empty, L the top layer and B the bottom layer. L and B both
  // come from the bare type name, so each use must make a separate wrapper, or setting B.ID would
  // change L too. Rows add layers to S and later rows expect it empty, so EmptySet must not hand
  // back a set changed earlier.
  const std::string Prologue = "var S, L, B, F;\nbegin\n  S := LayerSetUtils.EmptySet;\n  L := TV7_Layer;\n  L.ID := " +
                               cTop + ";\n  B := TV7_Layer;\n  B.ID := " + cBottom + ";\n";
  // With S holding only the top layer, Complement(S) lacks it, the union with an empty set keeps
  // it, and the intersection with nil, read as all layers, equals S: "False True True".
  const std::pair<std::string, std::string> Cases[] = {
      // IncludeA with one wrapper includes exactly that layer and answers the same set.
      {"  Result := BoolToStr(S.IncludeA(L) = S, True) + ' ' + BoolToStr(S.Contains(L), True) + ' ' +"
       " BoolToStr(S.Contains(B), True) + ' ' + BoolToStr(S.IsFinite, True);",
       "True True False True"},
      // The first layer is a new wrapper: changing it leaves the set alone.
      {"  S.Include(B);\n  F := S.GetFirstLayer;\n  Result := IntToStr(F.ID);\n  F.ID := " + cTop +
           ";\n  Result := Result + ' ' + BoolToStr(S.Contains(F), True);",
       cBottom + " False"},
      // A nil layer calls nothing: False, and nil for a set.
      {"  Result := BoolToStr(S.Contains(nil), True) + ' ' + BoolToStr(S.Include(nil) = nil, True) + ' ' +"
       " BoolToStr(S.IsEmpty, True);",
       "False True True"},
      {"  S.Include(L);\n  S.ExcludeA(L);\n  Result := BoolToStr(S.IsEmpty, True) + ' ' +"
       " BoolToStr(S.IncludeAllLayers.IsAllLayers, True);",
       "True True"},
      // The kinds to exclude as an integer, bit k for kind k.
      {"  S.Include(L);\n  Result := BoolToStr(S.Exclude(0).Contains(L), True) + ' ' +"
       " BoolToStr(S.Exclude(V7_AllLayers).Contains(L), True);",
       "True False"},
      // The class functions, with nil for all layers.
      {"  S.Include(L);\n  Result := BoolToStr(TPCB_LayerSetBase.Complement(S).Contains(L), True) + ' ' +"
       " BoolToStr(TPCB_LayerSetBase.Union(S, LayerSetUtils.EmptySet).Contains(L), True) + ' ' +"
       " BoolToStr(TPCB_LayerSetBase.Intersection(S, nil).EqualTo(S), True);",
       "False True True"},
      {"  Result := BoolToStr(LayerPairsEqual(L, B, L, B), True) + ' ' + BoolToStr(LayerPairsEqual(L, B, nil, B), True);",
       "True False"},
      // A set made from layers holds them, and outlives taking them.
      {"  S := TPCB_LayerSetBase.Create([eV6_TopLayer]);\n  Result := BoolToStr(S.Contains(L), True) + ' ' +"
       " BoolToStr(S.Contains(B), True);",
       "True False"},
      // A wrapper of another record is refused rather than read as a layer.
      {"  Result := S.Contains(TCoordPoint);", "!"},
  };
  for (const auto& [Body, Expected] : Cases) {
    SCOPED_TRACE(Body);
    const std::string Got = Run(Prologue + Body + "\nend");
    // A lone "!" as expectation accepts any error, whatever its message; other rows must match
    // exactly.
    if (Expected == "!") {
      // Got[0] is read next, so an empty answer has to stop the test here.
      ASSERT_FALSE(Got.empty());
      EXPECT_EQ(Got[0], '!') << Got;
    } else {
      EXPECT_EQ(Got, Expected);
    }
  }
}

// Where the expected value depends on unit conversion or formatting, it comes from the native
// routine, so these lines test the binding and not the arithmetic itself.
TEST_F(RT_PCBProcs_Script, RoutinesConvertUnitsAndWriteTheirVarArguments) {
  EXPECT_EQ(Eval("MilsToCoord(10)"), std::to_string(MilsToCoord(10)));
  EXPECT_EQ(Eval("CoordToMils(MilsToCoord(25))"), "25");
  Integer C = 0;
  RT_PCB::TUnit U = RT_PCB::eMetric;
  // The native call fills C and U for comparison. The script's own C and U start unassigned, so
  // they can only match if the binding writes both var arguments back.
  StringToCoordUnit("12mil", C, U);
  EXPECT_EQ(Run("var C, U;\nbegin\n  StringToCoordUnit('12mil', C, U);\n  Result := IntToStr(C) + ' ' + IntToStr(U);\nend"),
            std::to_string(C) + " " + std::to_string(Integer(U)));
  // X and Y are input and output at once: turning (10, 0) by 90 degrees around the origin gives
  // (0, 10), so both variables must be read before the call and written after it.
  EXPECT_EQ(Run("var X, Y;\nbegin\n  X := 10;\n  Y := 0;\n  RotateCoordsAroundXY(X, Y, 0, 0, 90);\n"
                "  Result := IntToStr(X) + ',' + IntToStr(Y);\nend"),
            "0,10");
  // The argument-count adapter: two arguments format with no decimal digits; one or four call
  // nothing and leave the result as it was.
  EXPECT_EQ(Eval("SqrCoordToUnitString(4.0e10, eImperial)"),
            std::string(SqrCoordToUnitString(4.0e10, RT_PCB::eImperial, 0)));
  EXPECT_EQ(Eval("SqrCoordToUnitString(4.0e10, eImperial, 2)"),
            std::string(SqrCoordToUnitString(4.0e10, RT_PCB::eImperial, 2)));
  EXPECT_EQ(Eval("VarIsEmpty(SqrCoordToUnitString(4.0e10))"), "True");
  EXPECT_EQ(Eval("VarIsEmpty(SqrCoordToUnitString(4.0e10, eImperial, 2, 5))"), "True");
  // A number that names no object of a PCB server is no fill.
  EXPECT_EQ(Eval("GetFillBLX(12345, 0)"), "0");
  EXPECT_EQ(Eval("Layer2String(eV6_TopOverlay)"), std::string(Layer2String(RT_PCB::eV6_TopOverlay)));
  // Goes from layer to text and back, so the two routines must agree on the name.
  EXPECT_EQ(Eval("String2Layer(Layer2String(eV6_TopOverlay)) = eV6_TopOverlay"), "True");
}

// Scripts read the tables with call syntax, the index in parentheses. Index 83, just after
// ViaHoleLayer, and dielectric index 4 have no text and must answer an empty string instead of an
// error.
TEST_F(RT_PCBProcs_Script, StringTablesAreIndexedByTheirEnumerations) {
  const std::pair<const char*, const char*> Cases[] = {
      {"cLayerStrings(0)", "NoLayer"},
      {"cLayerStrings(eV6_MultiLayer)", "MultiLayer"},
      {"cLayerStrings(eV6_MidLayer10)", "MidLayer10"},
      {"cLayerStrings(82)", "ViaHoleLayer"},
      {"cLayerStrings(83)", ""},
      {"kDielectricTypeStrings(ePrePreg)", "Prepreg"},
      {"kDielectricTypeStrings(0)", "No dielectric"},
      {"kDielectricTypeStrings(eSurfaceMaterial)", "Surface Material"},
      {"kDielectricTypeStrings(4)", ""},
  };
  for (const auto& [Expression, Expected] : Cases) EXPECT_EQ(Eval(Expression), Expected) << Expression;
}

}  // namespace

}  // namespace qw
