/*
 * Pins the shape of the workspace interfaces, enumerations and constants, so that an accidental
 * change to their declarations fails here. One test walks cDeclared and compares it with the
 * description in idl::Unit_RT_Workspace, another samples operations at known slots with their
 * calling conventions, and the last checks enumerations and constant values. Slots are counted
 * through the whole parent chain, so an operation added to or lost from a parent moves all the
 * slots of its descendants.
 */
#include <gtest/gtest.h>

#include "base/Idl.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "support/SlotSamples.h"

namespace qw {

using namespace RT_Workspace;

namespace {

// The workspace interfaces with their parents and their own operation counts, as the host
// declares them. ITextFrame has one: the text of a frame, which scripts read.
struct TDeclared {
  const char* Name;
  // The direct parent only. IInterface stands at the root of the chains in this table.
  const char* Parent;
  // Leaves out inherited operations, so it is 0 for an interface that adds only a new type, such
  // as INetClass.
  size_t OwnOps;
};

// The number of rows is compared with the unit, so a newly declared interface needs a row here.
// The order of the rows does not matter, because they are looked up by name.
const TDeclared cDeclared[] = {
    {"IDMObject", "IInterface", 33},
    {"IWorkspacePreferences", "IInterface", 15},
    {"IStrings", "IInterface", 3},
    {"IWorkspace", "IDMObject", 46},
    {"INavigationHistory", "IInterface", 4},
    {"IOptionsStorage", "IInterface", 10},
    {"IProject", "IDMObject", 87},
    {"IProjectProperties", "IDMObject", 21},
    {"IDocumentStructure", "IInterface", 8},
    {"IAbstractVHDLProject", "IProject", 7},
    {"IFPGAProject", "IAbstractVHDLProject", 3},
    {"ISymbolGenerator", "IInterface", 4},
    {"ICoreProject", "IAbstractVHDLProject", 2},
    {"IBoardProject", "IProject", 2},
    {"IFreeDocumentsProject", "IProject", 1},
    {"ISignalHarnessProject", "IInterface", 1},
    {"IEmbeddedProject", "IProject", 10},
    {"IDocument", "IDMObject", 78},
    {"IDatabaseLibDocument", "IInterface", 40},
    {"IDataBaseLibCommands", "IInterface", 10},
    {"ISVNDatabaseLibDocument", "IDatabaseLibDocument", 1},
    {"IPart", "IDMObject", 52},
    {"IPartProperties", "IDMObject", 11},
    {"IComponent", "IPart", 10},
    {"IComponentImplementation", "IDMObject", 22},
    {"INet", "IDMObject", 53},
    {"IBus", "IDMObject", 17},
    {"INetItem", "IDMObject", 47},
    {"ISheetSymbol", "IDMObject", 9},
    {"IParameter", "IDMObject", 11},
    {"IWrapper", "IDMObject", 2},
    {"IConstraint", "IDMObject", 2},
    {"IConstraintGroup", "IDMObject", 4},
    {"IConfiguration", "IDMObject", 7},
    {"IOutputJob", "IDMObject", 3},
    {"IExternalParameter", "IInterface", 4},
    {"IOutputer", "IDMObject", 12},
    {"IRule", "IDMObject", 20},
    {"IObjectClass", "IDMObject", 3},
    {"IChannelClass", "IObjectClass", 0},
    {"IComponentClass", "IObjectClass", 0},
    {"INetClass", "IObjectClass", 0},
    {"IDifferentialPair", "IObjectClass", 0},
    {"IRoom", "IDMObject", 7},
    {"ILine", "IDMObject", 5},
    {"IVariantOption", "IInterface", 37},
    {"IProjectVariant", "IDMObject", 11},
    {"IComponentVariation", "IDMObject", 14},
    {"IParameterVariation", "IDMObject", 4},
    {"IViolation", "IDMObject", 8},
    {"ISearchPath", "IDMObject", 4},
    {"IDeviceSheetFolder", "IDMObject", 2},
    {"ITextFrame", "IDMObject", 1},
    {"IComponentMappings", "IDMObject", 7},
    {"IVHDLEntity", "IDMObject", 1},
    {"ICrossSheet", "INetItem", 0},
    {"IECO", "IInterface", 7},
    {"IChangeManager", "IDMObject", 4},
    {"IToDoManager", "IInterface", 5},
    {"IMessageItem", "IInterface", 14},
    {"IMessagesManager", "IInterface", 10},
    {"ISignalManager", "IDMObject", 10},
    {"ISignal", "IDMObject", 24},
    {"ISignalNode", "IDMObject", 21},
    {"ISignalLink", "IDMObject", 16},
    {"ISubNet", "IDMObject", 21},
    {"IInstance", "IDMObject", 6},
    {"IEntityPort", "ISignalNode", 0},
    {"IInstancePort", "ISignalNode", 0},
    {"IInstalledConstraintFiles", "IInterface", 5},
    {"ICustomClipboardFormat", "IInterface", 1},
    {"IOutputMedium", "IInterface", 3},
    {"IReleaseManager", "IInterface", 3},
    {"IWSM_OutputJobDocument", "IInterface", 12},
    {"IWSM_ServerInterface", "IInterface", 2},
    {"IHarnessDefinition", "IInterface", 4},
    {"IHarnessDefinitionList", "IInterface", 7},
    {"IBlanket", "IDMObject", 6},
    {"IWebDAVPublisher", "IInterface", 7},
};

TEST(WorkspaceDeclarations, EveryInterfaceHasItsParentAndOperations) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_Workspace(Errors);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(Errors.empty()) << Errors.front();

  // Equal sizes, together with the lookup of each row below, rule out an interface that is missing
  // on either side, as long as the names in the table are distinct.
  ASSERT_EQ(idl::Unit_RT_Workspace.Interfaces.size(), std::size(cDeclared));
  for (const TDeclared& D : cDeclared) {
    const idl::TInterfaceDesc* I = idl::Unit_RT_Workspace.FindInterface(D.Name);
    // ASSERT ends the test on a missing interface or parent, before the pointer is used.
    ASSERT_TRUE(I) << D.Name;
    ASSERT_TRUE(I->Parent) << D.Name;
    EXPECT_STREQ(I->Parent->Name, D.Parent) << D.Name;
    EXPECT_EQ(I->Ops.size(), D.OwnOps) << D.Name;
    // An interface's own operations start right after its parent's last slot. IDMObject starts at
    // 3 and has 33 operations, so its slot count is 36, and IWorkspace, IDocument and its other
    // direct children start at 36.
    EXPECT_EQ(I->FirstSlot, I->Parent->SlotCount) << D.Name;
  }
}

TEST(WorkspaceDeclarations, SampleSlotsAndConventions) {
  using enum idl::TCallConv;
  // Many samples sit at the edge of an interface, where a miscount shows. IDMObject fills slots 3
  // to 35, IProject adds 87 up to 122, IAbstractVHDLProject 7 up to 129, so the first operation of
  // IFPGAProject is at 130. The convention belongs to the operation and not to the interface:
  // IDatabaseLibDocument has a Direct one at 14 and a Safecall one at 15.
  const TSlotSample Cases[] = {
      {"IDMObject", "DM_ObjectAdress", 3, Safecall},
      {"IDMObject", "DM_CalculateParameterValue", 35, Safecall},
      {"IWorkspace", "DM_WorkspaceFullPath", 36, Safecall},
      {"IWorkspace", "DM_AddDocumentToActiveProject", 55, Safecall},
      {"IWorkspace", "DM_GetOutputLine", 57, Safecall},  // slot 56 is not named
      {"IWorkspace", "DM_MessagesManager", 65, Safecall},
      {"IWorkspace", "DM_Preferences", 71, Safecall},
      {"IWorkspace", "DM_FileOwnership_BulkWarnRegister", 74, Safecall},
      {"IWorkspace", "DM_GetOutputCharCount", 81, Safecall},
      {"IProject", "DM_LogicalDocuments", 38, Safecall},
      {"IProject", "DM_ProjectFullPath", 61, Safecall},
      {"IDocument", "DM_Project", 43, Safecall},
      {"IWorkspacePreferences", "GetFileOwnership_Enabled", 4, Safecall},
      {"IWorkspacePreferences", "GetFileOwnership_WarningLevelSave", 7, Safecall},
      {"IMessagesManager", "AddMessage", 3, Safecall},
      {"IMessagesManager", "Messages", 12, Safecall},
      {"IMessageItem", "GetMsgClass", 3, Direct},
      {"IWrapper", "DM_GroupedSchObject", 37, Direct},
      {"IDatabaseLibDocument", "GetTableCount", 14, Direct},
      {"IDatabaseLibDocument", "GetFileName", 15, Safecall},
      {"IDatabaseLibDocument", "GetParameterNameAt", 42, Safecall},
      {"ITextFrame", "DM_Text", 36, Safecall},
      {"IFPGAProject", "DM_GetTargetBoardName", 130, Safecall},
      {"IStrings", "IndexOf", 5, Safecall},
      {"IWorkspace", "DM_AddOutputLine", 56, Safecall},
  };
  // The lookup is handed over as a callable, which ties the shared checker to this unit.
  CheckSlotSamples([](const char* Name) { return idl::Unit_RT_Workspace.FindInterface(Name); }, Cases);
}

TEST(WorkspaceDeclarations, EnumerationsAndConstants) {
  // Count and last name together catch a value that is added or dropped. A swap in the middle that
  // keeps both would pass.
  struct Case {
    const char* Name;
    size_t Count;
    const char* Last;
  };
  const Case Cases[] = {
      {"TErrorKind", 98, "eError_HDLIdentifierRenamed"},
      {"TErrorGroup", 9, "eErrorGroupHighLevelCodeSymbols"},
      {"TFileOwnershipWarningLevel", 3, "eFileOwnershipWarningLevel_Dialog"},
      {"TModificationKind", 68, "eModification_ChangeComponentLibrary"},
      {"TWorkspaceObjectId", 114, "eIdSpatialBlanket"},
      {"TFilterKind", 11, "eFilter_ProjectSource_SCR"},
      {"THighlightMethod", 7, "eHighlight_ZoomCursor"},
      {"TConnectionCode", 17, "eCC_UnConnected"},
  };
  for (const Case& C : Cases) {
    const idl::TEnumDesc* E = idl::Unit_RT_Workspace.FindEnum(C.Name);
    ASSERT_TRUE(E) << C.Name;
    // An ASSERT, because back() needs a non-empty list; the expected counts are all above zero.
    ASSERT_EQ(E->Names.size(), C.Count) << C.Name;
    EXPECT_STREQ(E->Names.back(), C.Last) << C.Name;
  }
  // "No error" lies inside the range and is not 0, so a zero-initialised kind does not mean that
  // there is no error.
  EXPECT_EQ(Integer(eError_NoError), 63);
  // The string_view makes these comparisons go by characters; two plain pointers would compare
  // addresses.
  EXPECT_EQ(std::string_view(cDocKind_QuillworkDSUnit), "QUILLWORKDSUNIT");
  // The text differs from the constant's name, so it cannot be derived from it.
  EXPECT_EQ(std::string_view(cDocKind_Workspace), "ProjectGroup");
  // The source escape stands for one backslash, so the delimiter has six characters.
  EXPECT_EQ(std::string_view(cDatabase_KeyFieldDelimiter), "[[/\\]]");
  // The default level is the last of the enumeration, although the feature itself is off by
  // default.
  EXPECT_EQ(cDefaultFileOwnership_WarningLevelOpen, eFileOwnershipWarningLevel_Dialog);
  EXPECT_FALSE(cDefaultFileOwnership_Enabled);
  EXPECT_TRUE(cDocumentSystemParameters.Contains(eSystemParameter_ImagePath));
  // Shows that the set is a selection and not the full range of system parameters.
  EXPECT_FALSE(cDocumentSystemParameters.Contains(eSystemParameter_ConfigurableComponent));
  EXPECT_TRUE(cDocumentSystemParameters.Contains(eSystemParameter_ProjectName));
  // The last error kind is the one a set built with too small an upper bound would lose.
  EXPECT_TRUE(cAnyErrorKind.Contains(eError_HDLIdentifierRenamed));
}

}  // namespace
}  // namespace qw
