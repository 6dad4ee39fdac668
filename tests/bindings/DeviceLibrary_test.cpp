#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "design/RT_IntegratedLibrary.fakes.h"
#include "design/Supplier.h"

namespace qw {

namespace {

using namespace RT_IntegratedLibrary;
using test::HostBindingTest;

size_t Count(const bind::TUnit& Unit, bind::TKind Kind) { return bind::CountEntries(Unit)[size_t(Kind)]; }

TEST(DeviceLibraryUnits, RegisterTheirInterfacesMethodsPropertiesRoutinesAndConstants) {
  struct TCase {
    const char* Name;
    const bind::TDeclaredUnit& Declared;
    size_t Interfaces, Methods, Properties;
  };
  const TCase Cases[] = {
      {"RT_DeviceFamilies_imp", RT_DeviceFamilies_Declared(), 2, 13 + 4, 0},
      // The revision's 18, the source link's 8, the parameter's 3, the library's 3, the sheet's
      // and the manager's one each; the revision's 13 properties, 4 of them indexed.
      {"Rt_VerdaneLibrary_imp", Rt_VerdaneLibrary_Declared(), 6, 34, 27},
      // The configurator's slot between its parametric configuring and the child-core test, and
      // the manager's last, are not the scripts'.
      {"RT_ComponentConfigurator_imp", RT_ComponentConfigurator_Declared(), 4, 10 + 3 + 1 + 1, 3},
      // Eleven names under ten identities; the second data getter under the shared one is
      // registered and dropped by the engine. The core's 38, the workbench's and the device
      // link's 15, the project link's 12, the port's 11.
      {"Rt_TesselWorkspace_imp", Rt_TesselWorkspace_Declared(), 11, 38 + 15 + 15 + 12 + 11 + 9 + 7 + 4 + 1 + 1 + 1,
       1 + 1 + 9 + 6 + 2 + 2},
      {"Rt_Supplier_imp", Rt_Supplier_Declared(), 5, 33, 17},
      {"RT_IntegratedLibrary_imp", RT_IntegratedLibrary_Declared(), 22, 189, 21},
      {"Rt_SupplierManager_imp", Rt_SupplierManager_Declared(), 8, 35, 13},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const bind::TDeclaredTotals T = bind::CountDeclared(C.Declared);
    EXPECT_EQ(T.Interfaces, C.Interfaces);
    EXPECT_EQ(T.Methods, C.Methods);
    EXPECT_EQ(T.Properties, C.Properties);
    EXPECT_EQ(T.Routines, 0u);
  }
  // Class members count methods and constructors.
  struct TTable {
    const bind::TUnit& Unit;
    size_t Routines, Constants, Members, Classes, Fields, Properties;
  };
  const TTable Tables[] = {
      {RT_Library_imp(), 8, 4, 0, 0, 0, 0},
      {Rt_VerdaneLibrary_imp(), 1, 0, 0, 0, 0, 0},
      {RT_ComponentConfigurator_imp(), 2, 53, 0, 0, 0, 0},
      {Rt_TesselWorkspace_imp(), 4, 0, 5, 4, 0, 2},
      {Rt_Supplier_imp(), 0, 0, 28, 8, 7, 1},
      {Rt_SupplierManager_imp(), 28, 0, 5, 2, 1, 1},
      // The report information's seven methods and the three constructors.
      {RT_IntegratedLibrary_imp(), 3, 0, 7 + 3, 3, 0, 0}};
  for (const TTable& T : Tables) {
    SCOPED_TRACE(T.Unit.Name);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Routine), T.Routines);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Constant), T.Constants);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Member), T.Members);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Class), T.Classes);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Field), T.Fields);
    EXPECT_EQ(Count(T.Unit, bind::TKind::Property), T.Properties);
  }
  // The supplier units' constants come from their declarations: the enumerations' values and the
  // constants.
  struct TDeclaredConstants {
    const bind::TDeclaredUnit& Declared;
    size_t Constants;
  };
  for (const TDeclaredConstants& D : {TDeclaredConstants{Rt_Supplier_Declared(), 16},
                                      TDeclaredConstants{Rt_SupplierManager_Declared(), 14}}) {
    size_t N = D.Declared.Unit->Consts.size();
    for (const idl::TEnumDesc* E : D.Declared.Unit->Enums) N += E->Names.size();
    EXPECT_EQ(N, D.Constants) << D.Declared.Unit->Name;
  }
}

TFakeIDItemRevision* GRevision = nullptr;
ComPtr<IDItemRevision> TestRevision() { return GRevision; }
TFakeIModelType* GModelType = nullptr;
ComPtr<IModelType> TestModelType() { return GModelType; }
const bind::TEntry cTestEntries[] = {bind::HostRoutine<&TestRevision>("TestRevision", "function: IDItemRevision"),
                                     bind::HostRoutine<&TestModelType>("TestModelType", "function: IModelType")};
const bind::TUnit cTestUnit{"DeviceLibrary_test", cTestEntries};

class DeviceLibrary_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_ScriptBindings();
    bind::RegisterUnit(cTestUnit);
  }
};

TEST_F(DeviceLibrary_Script, ConstantsAndRoutinesOfLibrariesAndConfigurators) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  // VarType: 17 byte, 256 string.
  const TCase Cases[] = {
      {"IntToStr(eLibIdentifierKind_FullPath) + ' ' + IntToStr(VarType(eLibIdentifierKind_FullPath))", "3 17"},
      {"IntToStr(eLibIdentifierKind_Any) + ' ' + IntToStr(VarType(eLibIdentifierKind_Any))", "0 17"},
      {"cSysParamName_VHDLConfiguration + ' ' + cConfiguratorName_WB_OWM_MultiBus", "Configuration WB_OWM_MultiBus"},
      {"BoolToStr(IsControlledInstrumentConfigurator(LowerCase(cConfiguratorName_DigitalIO)), True)", "True"},
      {"BoolToStr(IsControlledInstrumentConfigurator(cConfiguratorName_MemoryInstrument), True)", "True"},
      {"BoolToStr(IsControlledInstrumentConfigurator(cConfiguratorName_CustomInstrument), True)", "False"},
      {"IntToStr(GetLibIdentifierKindFromString('library name only', eLibIdentifierKind_Any))", "1"},
      // The identifier routines ask the client for the path's document kind.
      {"ConvertLibraryIdentifier(eLibIdentifierKind_NameNoType, '/libs/Parts.IntLib')",
       "!No client for the document kind of a library"},
      // Without the host's library services there is no manager.
      {"BoolToStr(VarIsNull(VerdaneLibraryManager), True)", "True"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
}

TEST_F(DeviceLibrary_Script, RevisionPropertiesReachTheirGettersWithTheirIndex) {
  TFakeIItemParameter Pin, Package;
  Pin.Results.GetState_Name = u"Pins";
  Pin.Results.GetState_Value = u"8";
  Pin.Results.GetState_Unit = u"count";
  Package.Results.GetState_Name = u"Package";
  TFakeIDItemRevision Revision;
  Revision.Results.GetState_Name = u"CMP-0042";
  Revision.Results.GetState_ParametersCount = 2;
  Revision.On.GetState_ParameterAt = [&](Integer I) -> ComPtr<IItemParameter> {
    return I == 1 ? &Pin : &Package;
  };
  GRevision = &Revision;
  EXPECT_EQ(Run("var R, P;\nbegin\n  R := TestRevision;\n  P := R.Parameters[1];\n"
                "  Result := Format('%s %d %s=%s %s', [R.Name, R.ParameterCount, P.Name, P.Value, P.ParameterUnit]);\n"
                "end"),
            "CMP-0042 2 Pins=8 count");
  GRevision = nullptr;
}

/// A supplier's worker whose keyword search answers one result list, counting the searches.
class TCountingSupplierThread : public TSupplierThread {
public:
  TCountingSupplierThread() : TSupplierThread(true, u"Bench Stock") {}
  ComPtr<ISupplierSearchResults> SearchByKeyword(const WideString& Keywords, Integer, Integer, const WideString&,
                                                 HWND) override {
    Seen.push_back(WideToUtf8(Keywords));
    return ComPtr<ISupplierSearchResults>(new TSupplierSearchResults);
  }
  ComPtr<ISupplierSourceRelationship> SearchBySupplierPartNumber(const WideString&, const TSkipOptionSet&,
                                                                 HWND) override {
    return nullptr;
  }
  ComPtr<ISupplierSearchResults> SearchByManufacturerPartNumber(const WideString&, HWND) override { return nullptr; }
  std::vector<std::string> Seen;
};

TSupplierThread* GThread = nullptr;
const bind::TEntry cThreadEntries[] = {
    bind::Routine<+[]() { return GThread; }>("TestSupplierThread", "function: TSupplierThread")};
const bind::TUnit cThreadUnit{"SupplierThread_test", cThreadEntries};

// A worker the supplier made reaches scripts with its name and its searches; what a script queues
// waits for the worker, which has not started.
TEST_F(DeviceLibrary_Script, AScriptUsesASuppliersWorker) {
  bind::RegisterUnit(cThreadUnit);
  auto* Thread = NewThread<TCountingSupplierThread>();
  GThread = Thread;
  EXPECT_EQ(Run("var T, R;\nbegin\n  T := TestSupplierThread;\n"
                "  T.BackgroundSearchByKeyword('later', 5, 0, '', 0);\n"
                "  R := T.SearchByKeyword('op amp', 5, 0, '', 0);\n"
                "  Result := T.SupplierName + ' ' + IntToStr(R.Count) + ' ' + "
                "BoolToStr(VarIsNull(T.SearchByManufacturerPartNumber('NF741P', 0)), True);\nend"),
            "Bench Stock 0 True");
  EXPECT_EQ(Thread->Seen, std::vector<std::string>{"op amp"});
  GThread = nullptr;
  Free(Thread);  // drops the queued search
}

// A text the object answers by pointer stays the object's: the script holds a copy, which the
// object's later changes leave alone; no text (nil) is the empty string.
TEST_F(DeviceLibrary_Script, TextPointerResultsArriveAsCopiesAndNilAsEmpty) {
  AnsiChar Kind[] = "SIM";
  TFakeIModelType Type;
  Type.Results.Name = Kind;
  Type.On.Description = [&]() -> AnsiChar* {
    Kind[0] = 'X';  // the object changes its text after the name was read
    return nullptr;
  };
  GModelType = &Type;
  EXPECT_EQ(Run("var T, N, D;\nbegin\n  T := TestModelType;\n  N := T.Name;\n  D := T.Description;\n"
                "  Result := N + '|' + D + '|' + IntToStr(Length(D)) + '|' + T.Name;\nend"),
            "SIM||0|XIM");
  GModelType = nullptr;
}

}  // namespace

}  // namespace qw
