/*
 * Checks that the workspace unit's interfaces, constants, records and routines reach scripts as
 * its generated tables declare them. The first test reads the tables directly; the others use a
 * fixture that registers the unit, then look entries up in the registries or run small scripts and
 * compare the text they return. Scripts that need a workspace get one built from fakes on the
 * stack, so the calls cross the script bridge without a real host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "support/WorkspaceFixture.h"

namespace qw {

namespace {

using namespace RT_Workspace;
using test::HostBindingTest;

// The interfaces scripts reach, with the number of their own methods each registers.
const std::pair<const char*, size_t> cInterfaceMethods[] = {
    {"IAbstractVHDLProject", 7},
    {"IBlanket", 6},
    {"IBoardProject", 2},
    {"IBus", 17},
    {"IChangeManager", 4},
    {"IComponent", 10},
    {"IComponentImplementation", 22},
    {"IComponentMappings", 7},
    {"IComponentVariation", 14},
    {"IConfiguration", 7},
    {"IConstraint", 2},
    {"IConstraintGroup", 4},
    {"ICoreProject", 2},
    {"ICustomClipboardFormat", 1},
    {"IDataBaseLibCommands", 10},
    {"IDatabaseLibDocument", 40},
    {"IDeviceSheetFolder", 2},
    {"IDMObject", 33},
    {"IDocument", 78},
    {"IDocumentStructure", 8},
    {"IECO", 7},
    {"IEmbeddedProject", 10},
    {"IExternalParameter", 4},
    {"IFPGAProject", 3},
    {"IFreeDocumentsProject", 1},
    {"IHarnessDefinition", 4},
    {"IHarnessDefinitionList", 7},
    {"IInstalledConstraintFiles", 5},
    {"IInstance", 6},
    {"ILine", 5},
    {"IMessageItem", 14},
    {"IMessagesManager", 9},
    {"INavigationHistory", 4},
    {"INet", 53},
    {"INetItem", 47},
    {"IObjectClass", 3},
    {"IOptionsStorage", 10},
    {"IOutputer", 12},
    {"IOutputJob", 3},
    {"IOutputMedium", 3},
    {"IParameter", 11},
    {"IParameterVariation", 4},
    {"IPart", 52},
    {"IPartProperties", 11},
    {"IProject", 87},
    {"IProjectProperties", 21},
    {"IProjectVariant", 11},
    {"IReleaseManager", 3},
    {"IRoom", 7},
    {"IRule", 20},
    {"ISearchPath", 4},
    {"ISheetSymbol", 9},
    {"ISignal", 24},
    {"ISignalHarnessProject", 1},
    {"ISignalLink", 16},
    {"ISignalManager", 10},
    {"ISignalNode", 21},
    {"IStrings", 3},
    {"ISubNet", 21},
    {"ISVNDatabaseLibDocument", 1},
    {"ISymbolGenerator", 4},
    {"ITextFrame", 1},
    {"IToDoManager", 5},
    {"IVariantOption", 37},
    {"IVHDLEntity", 1},
    {"IViolation", 8},
    {"IWebDAVPublisher", 7},
    {"IWorkspace", 45},
    {"IWorkspacePreferences", 15},
    {"IWrapper", 2},
    {"IWSM_OutputJobDocument", 12},
    {"IWSM_ServerInterface", 2},
};

// Plain TEST without the fixture: it only counts table entries, so nothing has to be registered
// first. The totals and the per-interface table must change together, since the second numbers of
// cInterfaceMethods add up to the 962 methods expected here.
TEST(RT_Workspace_imp, GeneratedTableHasTheInterfacesMethodsPropertiesAndConstants) {
  const bind::TDeclaredUnit& Unit = RT_Workspace_Declared();
  const bind::TDeclaredTotals T = bind::CountDeclared(Unit);
  EXPECT_EQ(T.Interfaces, 72u);
  EXPECT_EQ(T.Methods, 962u);
  EXPECT_EQ(T.Properties, 40u);
  // With the unit's own document kind, 587.
  EXPECT_EQ(T.Constants, 586u);
  // Must stay an ASSERT: the loop indexes cInterfaceMethods by the unit's position, so a longer
  // unit would read past the table's end.
  ASSERT_EQ(Unit.Interfaces.size(), std::size(cInterfaceMethods));
  for (size_t I = 0; I < Unit.Interfaces.size(); ++I) {  // alphabetical, letter case ignored
    SCOPED_TRACE(cInterfaceMethods[I].first);
    // Rows are matched by position, so one missing or misplaced row makes the names after it fail
    // too. IDMObject follows IDeviceSheetFolder because case is ignored; in plain byte order it
    // would come before IDataBaseLibCommands.
    EXPECT_STREQ(Unit.Interfaces[I].Desc->Name, cInterfaceMethods[I].first);
    EXPECT_EQ(bind::DeclaredMethodNames(Unit.Interfaces[I]).size(), cInterfaceMethods[I].second);
  }

  // These are the entries of the unit's own table, counted apart from the generated one. Its
  // single constant is what raises 586 to 587.
  const bind::TTotals Own = bind::CountEntries(RT_Workspace_imp());
  EXPECT_EQ(Own[size_t(bind::TKind::Routine)], 18u);
  EXPECT_EQ(Own[size_t(bind::TKind::RecordType)], 1u);
  EXPECT_EQ(Own[size_t(bind::TKind::Class)], 1u);
  EXPECT_EQ(Own[size_t(bind::TKind::Constant)], 1u);
}

class RT_Workspace_Script : public HostBindingTest {
protected:
  // Runs before each test of the fixture, so the initialization has to bear being repeated when
  // several tests share a process. The base fixture is set up first.
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_RT_Workspace_imp();
  }
};

// A method left out of registration still occupies its slot, so later methods keep their numbers.
// IWorkspace registers 45 methods from slot 36; without gaps the last would sit at 80, yet
// DM_GetOutputCharCount is at 81. In IMessagesManager the first own slot, 3, is likewise skipped
// and AddMessageParametric is at 4.
TEST_F(RT_Workspace_Script, MethodsSitAtTheirSlotsAndLeftOutOnesAreUnreachable) {
  struct TCase {
    const char* Interface;
    const char* Method;
    Integer Slot;  // -1: not registered
  };
  // IInterface has 3 slots, IDMObject 33 more: IWorkspace's own start at 36.
  const TCase Cases[] = {
      {"IDMObject", "DM_ObjectAdress", 3},
      {"IDMObject", "DM_CalculateParameterValue", 35},
      {"IWorkspace", "DM_WorkspaceFullPath", 36},
      {"IWorkspace", "DM_AddDocumentToActiveProject", 55},
      {"IWorkspace", "DM_AddOutputLine", -1},
      {"IWorkspace", "DM_GetOutputLine", 57},
      {"IWorkspace", "DM_GetOutputCharCount", 81},
      {"IMessagesManager", "AddMessage", -1},
      {"IMessagesManager", "AddMessageParametric", 4},
      {"IMessagesManager", "Messages", 12},
      {"IStrings", "GetItem", 4},
      {"IOutputer", "DM_Generate_OutputFiles", 40},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Interface) + "." + C.Method);
    TRegisteredIntfInfo* E = FindRegisteredInterfaceByName(C.Interface);
    // E and M are dereferenced or passed on below, so a missing entry ends the test here with the
    // traced name instead of crashing.
    ASSERT_NE(E, nullptr);
    TIntfMethodInfo* M = FindInterfaceMethod(E, C.Method);
    if (C.Slot < 0) {
      EXPECT_EQ(M, nullptr);
    } else {
      ASSERT_NE(M, nullptr);
      EXPECT_EQ(M->Slot, C.Slot);
    }
  }
  // Interfaces that no method of theirs makes reachable are not registered.
  EXPECT_EQ(FindRegisteredInterfaceByName("INetClass"), nullptr);
  EXPECT_EQ(FindRegisteredInterfaceByName("ICrossSheet"), nullptr);
}

// Type and text are checked separately because the text alone hides the width: a byte 3 and an
// integer 3 both print as "3".
TEST_F(RT_Workspace_Script, ConstantsHaveTheirDeclaredValuesAndWidths) {
  struct TCase {
    const char* Name;
    TVarType Type;
    const char* Text;
  };
  const TCase Cases[] = {
      {"cDocKind_PcbLib", varString, "PCBLIB"},
      {"cDocKind_Workspace", varString, "ProjectGroup"},
      {"cDocKind_Router", varString, "ROUTER"},
      {"cDocumentSystemParameters", varInteger, "1140850687"},
      {"cAnyCompilationStage", varByte, "3"},
      {"cAnyErrorLevel", varByte, "15"},
      {"eError_DuplicateNets", varInteger, "33"},
      {"eIdSpatialBlanket", varInteger, "113"},
      {"cDatabase_KeyFieldDelimiter", varString, "[[/\\]]"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_TRUE(IsRegisteredConstant(C.Name));
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type);
    EXPECT_EQ(VarToStr(V), C.Text);
  }
  // A set of 98 elements: its 13 bytes as a string, the highest first.
  Variant Kinds;
  GetRegisteredConstantValue("cAnyErrorKind", Kinds);
  // 98 elements fill 12 whole bytes (96 bits) and leave 2 bits over, so the highest byte is 3 and
  // the twelve after it are FF.
  EXPECT_EQ(Kinds.AsString(), std::string(1, '\x03') + std::string(12, '\xFF'));
}

TEST_F(RT_Workspace_Script, ViolationRecordsAreNewWrappersOfTheTable) {
  // Naming the record type twice must give two independent records: A shows level 3 and 'x', while
  // B still has level 0, group 0 and an empty description. The closing '.' makes that empty string
  // visible in the result.
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := TViolationTypeDescription;\n  B := TViolationTypeDescription;\n"
                "  A.DefaultLevel := eErrorLevelFatal;\n  A.Description := 'x';\n"
                "  Result := IntToStr(A.DefaultLevel) + A.Description + '/' + IntToStr(B.DefaultLevel) + "
                "IntToStr(B.Group) + B.Description + '.';\nend"),
            "3x/00.");
  // Compares the record with the three single-value routines instead of fixed values, so edits to
  // the table's wording do not break it. The last condition stops two empty descriptions from
  // passing as agreement.
  const std::string Same =
      Run("var R;\nbegin\n  R := GetViolationTypeInformation(eError_DuplicateNets);\n"
          "  Result := (R.DefaultLevel = GetViolationTypeDefaultLevel(eError_DuplicateNets)) and "
          "(R.Group = GetViolationTypeGroup(eError_DuplicateNets)) and "
          "(R.Description = GetViolationTypeDescription(eError_DuplicateNets)) and (R.Description <> '');\nend");
  EXPECT_EQ(Same, "True");
  // A kind without an entry of its own yields a filled record, not an error. The level is read
  // through the getter and the other fields as properties, so both forms of access are covered.
  EXPECT_EQ(Run("var R;\nbegin\n  R := GetViolationTypeInformation(500);\n"
                "  Result := IntToStr(R.getDefaultLevel) + ' ' + IntToStr(R.Group) + ' ' + R.Description;\nend"),
            "1 5 Unknown Violation");
  // Each call is a new wrapper: changing one leaves the next as the table has it.
  EXPECT_EQ(Run("var R;\nbegin\n  R := GetViolationTypeInformation(eError_DuplicateNets);\n"
                "  R.setDescription('mine');\n"
                "  Result := GetViolationTypeInformation(eError_DuplicateNets).Description <> 'mine';\nend"),
            "True");
}

TEST_F(RT_Workspace_Script, RoutinesOfHarnessIdentifiersAndVariants) {
  // The expected text comes from the native routine itself, so this checks how arguments and
  // results cross the bridge, not the format of the name.
  EXPECT_EQ(Eval("ChainHarnessStrings('U1', 'U2')"), ChainHarnessStrings("U1", "U2"));
  AnsiString Id, Inst;
  ExtractHarnessIdAndInstanceName("A.{H3:J4}", Id, Inst);
  // Id and Inst start unassigned in the script; the routine must write both back through its var
  // parameters.
  EXPECT_EQ(Run("var Id, Inst;\nbegin\n  ExtractHarnessIdAndInstanceName('A.{H3:J4}', Id, Inst);\n"
                "  Result := Id + '|' + Inst;\nend"),
            Id + "|" + Inst);
  EXPECT_EQ(Eval("GetVariantGraphicsFromString('nothing', eVariantGraphics_MeshBox)"), "1");
  // No workspace: the entry routines answer nil, and a document is no free document.
  EXPECT_EQ(Eval("GetWorkspace = nil"), "True");
  EXPECT_EQ(Eval("IsFreeDocument('a.SchDoc')"), "False");
  // An interface argument must be one: a number is refused.
  EXPECT_EQ(Eval("IsVariantParameterName(5, 'x')"), "!Interface not supported");
}

// Results holds a fixed answer for a method, while On holds a callback for answers that depend on
// the argument. The lambdas capture the fakes by reference, so the fakes must outlive the calls
// made on them.
TEST_F(RT_Workspace_Script, ScriptWalksTheWorkspaceItsProjectsDocumentsAndParameters) {
  TFakeIParameter Author, Revision;
  Author.Results.DM_Name = u"Author";
  Author.Results.DM_Value = u"Ada";
  Revision.Results.DM_Name = u"Revision";
  Revision.Results.DM_Value = u"B";
  TFakeIDocument Sheet, Board;
  Sheet.Results.DM_FileName = u"Main.SchDoc";
  Sheet.Results.DM_ParameterCount = 2;
  // Any index but 0 gives Revision, so the count of 2 set above is what keeps the script's loop to
  // the two parameters.
  Sheet.On.DM_Parameters = [&](Integer I) -> ComPtr<IParameter> { return I == 0 ? &Author : &Revision; };
  Board.Results.DM_FileName = u"Board.PcbDoc";
  TFakeIProject Project;
  Project.Results.DM_ProjectFileName = u"Demo.PrjPcb";
  Project.Results.DM_LogicalDocumentCount = 2;
  Project.On.DM_LogicalDocuments = [&](Integer I) -> ComPtr<IDocument> { return I == 0 ? &Sheet : &Board; };
  // Declared after the fakes it hands out, so it is destroyed before them. While it exists
  // GetWorkspace answers its workspace; the earlier test without it gets nil.
  TWorkspaceFixture Host;
  Host.Workspace.Results.DM_WorkspaceFileName = u"Work.DsnWrk";
  Host.Workspace.Results.DM_ProjectCount = 1;
  Host.Workspace.Results.DM_Projects = &Project;

  const std::string Walk =
      Run("var W, P, D, Par, I, J, K, S;\nbegin\n"
          "  W := GetWorkspace;\n  S := W.DM_WorkspaceFileName;\n"
          "  for I := 0 to W.DM_ProjectCount - 1 do\n  begin\n"
          "    P := W.DM_Projects(I);\n    S := S + ' ' + P.DM_ProjectFileName + ':';\n"
          "    for J := 0 to P.DM_LogicalDocumentCount - 1 do\n    begin\n"
          "      D := P.DM_LogicalDocuments(J);\n      S := S + ' ' + D.DM_FileName;\n"
          "      for K := 0 to D.DM_ParameterCount - 1 do\n      begin\n"
          "        Par := D.DM_Parameters(K);\n        S := S + ' ' + Par.DM_Name + '=' + Par.DM_Value;\n"
          "      end;\n    end;\n  end;\n  Result := S;\nend");
  // Board sets no parameter count and the walk expects nothing after its name: a count of 0 makes
  // the loop run from 0 to -1, which is no pass at all.
  EXPECT_EQ(Walk, "Work.DsnWrk Demo.PrjPcb: Main.SchDoc Author=Ada Revision=B Board.PcbDoc");
  // The loop bound is read once before the loop, so no count call follows, and fetching the second
  // document is the last call the project records.
  EXPECT_EQ(Project.FakeJournal().Last(), "DM_LogicalDocuments(1)");

  // A method's failure reaches the script as an error; the workspace is passed back as itself.
  Host.Workspace.On.DM_GetProjectFromPath = [&](const WideString& Path) -> ComPtr<IProject> {
    if (Path.empty()) throw EConvertError("no path");
    return &Project;
  };
  EXPECT_EQ(Eval("GetWorkspace.DM_GetProjectFromPath('x').DM_ProjectFileName"), "Demo.PrjPcb");
  // An error comes back as text starting with '!'. Only that mark is compared, which leaves the
  // wording of the message free to change.
  EXPECT_EQ(Eval("GetWorkspace.DM_GetProjectFromPath('')").substr(0, 1), "!");
  // Counterpart of the refused number 5 above: an interface the script got from one call is
  // accepted as an argument of another.
  EXPECT_EQ(Eval("IsVariantParameterName(GetWorkspace.DM_GetProjectFromPath('x'), 'Author')"), "False");
}

TEST_F(RT_Workspace_Script, StringsAdapterWrapsAScriptsStringList) {
  // The expected text is the count 2, then Items[1] 'two', GetItem(0) 'one' and the index 1 of
  // 'two'. The script clears S before freeing L, so the adapter is let go while the list it wraps
  // still exists.
  EXPECT_EQ(Run("var L, S;\nbegin\n  L := TStringList.Create;\n  L.Add('one');\n  L.Add('two');\n"
                "  S := TStringsAdapter.Create(L);\n"
                "  Result := IntToStr(S.Count) + S.Items[1] + S.GetItem(0) + IntToStr(S.IndexOf('two'));\n"
                "  S := nil;\n  L.Free;\nend"),
            "2twoone1");
}

}  // namespace

}  // namespace qw
