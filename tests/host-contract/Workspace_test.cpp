/*
 * Checks the helpers built over the workspace interfaces, with fakes in place of the host's
 * objects. A fake answers from its Results, or from an On callback where the answer depends on the
 * argument. The access tests follow the way from the host to the workspace, its documents and
 * their projects; the others cover harness texts, variants, a string-list adapter and the
 * violation tables. The fixture and SetClient change process-wide state, so what one test installs
 * has to be gone before the next begins.
 */
#include "host-contract/Workspace.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_Workspace;

namespace {

TEST(WorkspaceAccess, FoundOnlyWhileTheHostHasTheLibraryLoaded) {
  // No fixture exists yet, so there is no library to find and the answer is an empty pointer.
  EXPECT_FALSE(GetWorkspace());
  {
    TWorkspaceFixture First;
    EXPECT_EQ(GetWorkspace().Get(), &First.Workspace);
    First.Unload();
    // The entry of an unloaded library is never called again.
    EXPECT_FALSE(GetWorkspace());
  }
  // A pointer remembered from the first library would fail here: the lookup has to find the newly
  // loaded one.
  TWorkspaceFixture Second;
  EXPECT_EQ(GetWorkspace().Get(), &Second.Workspace);
}

// IsFreeDocument answers -1 for yes and 0 for no, so callers should test for nonzero and not
// compare with 1. Once there is a workspace, an unknown path and a document without a project both
// count as free.
TEST(WorkspaceAccess, ProjectAndFreeDocuments) {
  // Without a workspace nothing is a free document.
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), 0);
  EXPECT_FALSE(GetProjectOfDocument(u"/w/a.pas"));

  // Held fakes come before their holders, so that they outlive them.
  TFakeIProject Board, FreeDocs, FreeDocsAgain;
  TFakeIDocument Doc;
  TWorkspaceFixture W;
  FreeDocs.Results.DM_ProjectFullPath = u"/w/Free Documents";
  W.Workspace.Results.DM_FreeDocumentsProject = &FreeDocs;

  // A path the workspace does not know.
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), -1);
  EXPECT_FALSE(GetProjectOfDocument(u"/w/a.pas"));

  W.Workspace.Results.DM_GetDocumentFromPath = &Doc;
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), -1);  // a document without a project

  // Both sides now give the same object, so this step passes whether projects are compared by
  // object or by path. The next step tells the two apart.
  Doc.Results.DM_Project = &FreeDocs;
  FreeDocs.Results.DM_ProjectFullPath = u"/W/FREE DOCUMENTS";
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), -1);
  // Another object for the same project, its path in other letters.
  FreeDocsAgain.Results.DM_ProjectFullPath = u"/w/free documents";
  // The document's project has the path /W/FREE DOCUMENTS and this one /w/free documents. They
  // match only if the paths are compared without regard to case.
  W.Workspace.Results.DM_FreeDocumentsProject = &FreeDocsAgain;
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), -1);

  // A project with a different path is a real owner, so the document is no longer free.
  Board.Results.DM_ProjectFullPath = u"/w/Board.PrjPcb";
  Doc.Results.DM_Project = &Board;
  EXPECT_EQ(IsFreeDocument(u"/w/a.pas"), 0);
  EXPECT_EQ(GetProjectOfDocument(u"/w/a.pas").Get(), &Board);
}

TEST(WorkspaceAccess, WorkspaceManagerServer) {
  EXPECT_FALSE(WSMServer());
  // Held fakes come before their holders, so that they outlive them.
  TFakeIReleaseManager Release;
  TFakeIWSM_ServerInterface Wsm;
  RT_ClientServerInterface::TFakeIServerModule Manager;
  RT_ClientServerInterface::TFakeIClient Host;
  SetClient(&Host);
  EXPECT_FALSE(WSMServer());
  // Any other module name gets null, so the helper must ask for exactly this one.
  Host.On.GetServerModuleByName = [&](const WideString& Name) {
    return ComPtr<IServerModule>(Name == u"WorkspaceManager" ? &Manager : nullptr);
  };
  EXPECT_FALSE(WSMServer());  // the module does not answer the interface
  // From here on the module answers a query for this interface, which was the last missing link in
  // the chain.
  Manager.FakeAnswer(IWSM_ServerInterface::IID, &Wsm);
  Wsm.Results.GetReleaseManager = &Release;
  EXPECT_EQ(WSMServer().Get(), &Wsm);
  EXPECT_EQ(GetReleaseManager().Get(), &Release);
  // Host is a local, so the global client must be cleared before it is destroyed, or later tests
  // would reach a dead object.
  SetClient(nullptr);
}

TEST(HarnessIdentifiers, Texts) {
  // The whole text has to match: "jb" is accepted, while "JB1" with its extra digit is not.
  EXPECT_TRUE(IsBusConnector("jb"));
  EXPECT_TRUE(IsBusConnector("BusConnector_O_I"));
  EXPECT_FALSE(IsBusConnector("JB1"));

  // Both braces are required, but they need not enclose the whole text.
  EXPECT_FALSE(IsHarnessIdString(""));
  EXPECT_FALSE(IsHarnessIdString("{A"));
  EXPECT_TRUE(IsHarnessIdString("A{B}"));

  EXPECT_EQ(CleanHarnessItemID("{X}"), "X");
  EXPECT_EQ(CleanHarnessItemID("X"), "X");
  EXPECT_EQ(CleanHarnessItemID("{"), "");
  // Without its braces the text has 300 characters, and the result is cut to 255.
  EXPECT_EQ(CleanHarnessItemID("{" + std::string(300, 'a') + "}").size(), 255u);

  // The dot appears only between two non-empty parts, so chaining from an empty start gives no
  // leading dot.
  EXPECT_EQ(ChainHarnessStrings("", ""), "");
  EXPECT_EQ(ChainHarnessStrings("A", ""), "A");
  EXPECT_EQ(ChainHarnessStrings("", "B"), "B");
  EXPECT_EQ(ChainHarnessStrings("A", "B"), "A.B");

  // In "U1.U2.{H3:J4}" the part after the colon, J4, is the id, and the part before it joins the
  // prefix as U1.U2.H3. Without a colon, as in "P.{Q}", the prefix alone is the instance and loses
  // its trailing dot. Without a prefix or colon the instance is empty.
  struct {
    const char* Entry;
    const char* Id;
    const char* Instance;
  } const Cases[] = {
      {"U1.U2.{H3:J4}", "J4", "U1.U2.H3"},
      {"Top.{H1:E2}", "E2", "Top.H1"},
      {"{J4}", "J4", ""},
      {"J4", "J4", ""},
      {"P.{Q}", "Q", "P"},
  };
  for (const auto& C : Cases) {
    // The old texts prove that both outputs are overwritten, even where the result is empty.
    AnsiString Id = "old", Instance = "old";
    ExtractHarnessIdAndInstanceName(C.Entry, Id, Instance);
    EXPECT_EQ(Id, C.Id) << C.Entry;
    EXPECT_EQ(Instance, C.Instance) << C.Entry;
  }
}

TEST(Variants, GraphicsAndParameters) {
  // The second argument is the fallback. The first two calls pass one that differs from the
  // expected answer, so only a recognised text, in any case, can pass; "Box" is not recognised and
  // yields the fallback.
  EXPECT_EQ(GetVariantGraphicsFromString("gray box", eVariantGraphics_Cross), eVariantGraphics_MeshBox);
  EXPECT_EQ(GetVariantGraphicsFromString("RED CROSS", eVariantGraphics_MeshBox), eVariantGraphics_Cross);
  EXPECT_EQ(GetVariantGraphicsFromString("Box", eVariantGraphics_MeshBox), eVariantGraphics_MeshBox);

  // The two names differ only in case, so the lookup matches both and the lower index must win.
  TFakeIParameter A, B;
  A.Results.DM_Name = u"Fitted";
  A.Results.DM_Value = u"first";
  B.Results.DM_Name = u"FITTED";
  B.Results.DM_Value = u"second";
  TFakeIProjectVariant Variant;
  Variant.Results.DM_ParameterCount = 2;
  Variant.On.DM_Parameters = [&](Integer I) { return ComPtr<IParameter>(I == 0 ? &A : &B); };

  // The output is cleared even when there is no variant, so a caller never sees a stale value.
  AnsiString Value = "stale";
  EXPECT_FALSE(GetVariantParameterValue(nullptr, "Fitted", Value));
  EXPECT_EQ(Value, "");
  EXPECT_TRUE(GetVariantParameterValue(&Variant, "fitted", Value));
  EXPECT_EQ(Value, "first");
  EXPECT_FALSE(GetVariantParameterValue(&Variant, "Other", Value));

  TFakeIProject Project;
  TFakeIProjectVariant Empty;
  Project.Results.DM_ProjectVariantCount = 2;
  // The first variant has no parameters, so the search has to go on to the second.
  Project.On.DM_ProjectVariants = [&](Integer I) { return ComPtr<IProjectVariant>(I == 0 ? &Empty : &Variant); };
  EXPECT_TRUE(IsVariantParameterName(&Project, "FITTED"));
  EXPECT_FALSE(IsVariantParameterName(&Project, "Other"));
  EXPECT_FALSE(IsVariantParameterName(nullptr, "Fitted"));
}

TEST(StringsAdapter, ReadsTheCallersList) {
  TStringList List;
  List.Add("one");
  List.Add("two");
  // The adapter borrows the list, which must therefore outlive it.
  ComPtr<IStrings> S(new TStringsAdapter(&List));
  Integer Count = 0, Index = 0;
  WideString Item;
  EXPECT_EQ(S->GetCount(&Count), S_OK);
  EXPECT_EQ(Count, 2);
  EXPECT_EQ(S->GetItem(1, &Item), S_OK);
  EXPECT_EQ(Item, u"two");
  EXPECT_EQ(S->IndexOf(u"two", &Index), S_OK);
  EXPECT_EQ(Index, 1);
  // Not finding a text is no failure: the call succeeds with -1, so callers must look at the index
  // and not at the result code.
  EXPECT_EQ(S->IndexOf(u"three", &Index), S_OK);
  EXPECT_EQ(Index, -1);
  // An index past the end comes back as a failure code, not as an exception.
  EXPECT_NE(S->GetItem(5, &Item), S_OK);
  S = nullptr;
  EXPECT_EQ(List.Count(), 2);  // the adapter never frees the list
}

TEST(ViolationKinds, SampledRows) {
  // Descriptions are compared exactly, including the space that ends the "(First Index) " row.
  struct {
    TErrorKind Kind;
    const char* Description;
    TErrorLevel Level;
    TErrorGroup Group;
  } const Cases[] = {
      {eError_OffGridObject, "Off-grid object", eErrorLevelWarning, eErrorGroupMisc},
      {eError_MismatchedFirstGenericIndex, "Mismatched Generics on bus (First Index) ", eErrorLevelWarning,
       eErrorGroupBus},
      {eError_DuplicateSheetSymbolDesignator, "Duplicate Sheet Symbol Names", eErrorLevelError, eErrorGroupDocument},
      {eError_DuplicateNets, "Duplicate Nets", eErrorLevelError, eErrorGroupNet},
      {eError_SameParameterWithDifferentValues, "Same parameter containing different values", eErrorLevelNoReport,
       eErrorGroupParameters},
      {eError_SinglePinNet, "Nets with only one pin", eErrorLevelNoReport, eErrorGroupNet},
      {eError_NoError, cNoErrorString, eErrorLevelNoReport, eErrorGroupMisc},
      {eError_MultipleConfigurationTargets, "Multiple Configuration Targets", eErrorLevelFatal, eErrorGroupDocument},
      {eError_ConstraintBoardNotFound, "Constraint Board Not Found in Configuration", eErrorLevelWarning,
       eErrorGroupConstraint},
      {eError_HarnessConnectorNameSyntax, "Harness Connector Type Syntax Error", eErrorLevelWarning,
       eErrorGroupHarnesses},
      {eError_CodeSymbolIdentifierCaseMismatch, "Identifier Case Mismatch Between Code Symbol and Source File",
       eErrorLevelError, eErrorGroupHighLevelCodeSymbols},
      {eError_HDLIdentifierRenamed, "HDL Identifier Renamed", eErrorLevelNoReport, eErrorGroupDocument},
      // Scripts may pass any number.
      {TErrorKind(98), "Unknown Violation", eErrorLevelWarning, eErrorGroupMisc},
      {TErrorKind(200), "Unknown Violation", eErrorLevelWarning, eErrorGroupMisc},
  };
  for (const auto& C : Cases) {
    // All three lookups must cope with numbers outside the enumeration. With 98 kinds counted from
    // 0, 98 is the first such number and 200 lies well past it.
    EXPECT_EQ(GetViolationTypeDescription(C.Kind), C.Description) << Integer(C.Kind);
    EXPECT_EQ(GetViolationTypeDefaultLevel(C.Kind), C.Level) << Integer(C.Kind);
    EXPECT_EQ(GetViolationTypeGroup(C.Kind), C.Group) << Integer(C.Kind);
  }
  EXPECT_EQ(GetErrorLevelColor(eErrorLevelNoReport), 0x008000);
  EXPECT_EQ(GetErrorLevelColor(eErrorLevelWarning), 0xFF6666);
  EXPECT_EQ(GetErrorLevelColor(eErrorLevelError), 0x4080FF);
  EXPECT_EQ(GetErrorLevelColor(eErrorLevelFatal), 0x0000FF);
  // An unknown level gets 0, which is none of the four colours above.
  EXPECT_EQ(GetErrorLevelColor(TErrorLevel(7)), 0x000000);
}

}  // namespace
}  // namespace qw
