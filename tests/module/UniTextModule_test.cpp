/*
 * Tests how the text module keeps the code-insight registry in step with the workspace. A host
 * notification enters through ReceiveNotification, the module looks up the project or document in
 * the faked workspace, and units are added to or removed from the global cross-info registry.
 * Units() shows what is registered and PendingCount how many parses were asked for. Registry,
 * workspace and client are shared state, so setup prepares them before it creates the module, and
 * teardown releases the module first.
 */
#include "module/UniTextModule.h"

#include <gtest/gtest.h>

#include <map>

#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/CrossInfoClasses.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Startup.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/FormTestKit.h"
#include "support/WorkspaceFixture.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;
using crossinfo::GetGlobalCrossInfo;

class TCodeInsightModule : public TUniTextModule {
public:
  explicit TCodeInsightModule(IClient* C) : TUniTextModule(C, "Quillwork") {}

protected:
  // Leaves the document empty, as these tests do not create documents through the module.
  void NewDocument(const WideString&, const WideString&, ComPtr<IServerDocument>&) override {}
};

/// A project of the workspace: its file, its documents and the document objects that name it.
struct TProject {
  TFakeIProject Project;
  TFakeIServerDocument File;
  // Each fake lives in its own allocation, so pointers to it stay valid while the vector grows or
  // shrinks.
  std::vector<std::unique_ptr<TFakeIDocument>> Documents;
  // The lambdas capture this, so a TProject must stay where it was built; the tests keep it in a
  // local or a member and pass pointers around.
  TProject(const AnsiString& Path, const std::vector<AnsiString>& Units) {
    Project.Results.DM_ProjectFullPath = Utf8ToWide(Path);
    File.Results.GetFileName = Utf8ToWide(Path);
    for (const AnsiString& U : Units) Add(U);
    // Reads the vector at the time of the call, so a later Add or erase shows in the next query.
    Project.On.DM_LogicalDocumentCount = [this] { return Integer(Documents.size()); };
    Project.On.DM_LogicalDocuments = [this](Integer I) { return ComPtr<IDocument>(Documents[size_t(I)].get()); };
  }
  void Add(const AnsiString& Unit) {
    Documents.push_back(std::make_unique<TFakeIDocument>());
    Documents.back()->Results.DM_FullPath = Utf8ToWide(Unit);
    Documents.back()->Results.DM_Project = &Project;
  }
};

/// The module's code-insight layer over a workspace; parsing is stopped, so every parse it asks
/// for waits in the registry's pending list, where the tests count it.
class CodeInsightUnits : public test::FormTest {
protected:
  TWorkspaceFixture Fixture;
  TFakeIClient Client;
  // Stands apart from Projects, so neither DM_ProjectCount nor DM_GetProjectFromPath reports it.
  // Its path is a plain title, not a file.
  TProject Free{"Free Documents", {}};
  // The key must be the project's full path, because the path lookup uses it.
  std::map<std::string, TProject*> Projects;
  ComPtr<TCodeInsightModule> Module;

  void SetUp() override {
    SetClient(&Client);
    Initialize_PascalCrossInfo();
    GetGlobalCrossInfo()->StopParsing();
    // Without a language for .pas files no unit would be registered, and the tests that expect an
    // empty list would pass for the wrong reason.
    ASSERT_TRUE(GetGlobalCrossInfo()->FindCrossInfo("/s/Unit1.pas"));
    Fixture.Workspace.Results.DM_FreeDocumentsProject = &Free.Project;
    // Finds only an exact path and answers null for all else, whereas the document lookup below
    // ignores case.
    Fixture.Workspace.On.DM_GetProjectFromPath = [this](const WideString& Path) -> ComPtr<IProject> {
      auto It = Projects.find(WideToUtf8(Path));
      return It == Projects.end() ? nullptr : &It->second->Project;
    };
    // Projects are searched before the free documents, so a file in both is answered as a project
    // document.
    Fixture.Workspace.On.DM_GetDocumentFromPath = [this](const WideString& Path) -> ComPtr<IDocument> {
      for (auto& [Name, P] : Projects)
        for (auto& D : P->Documents)
          if (WideSameText(D->Results.DM_FullPath, Path)) return D.get();
      for (auto& D : Free.Documents)
        if (WideSameText(D->Results.DM_FullPath, Path)) return D.get();
      return nullptr;
    };
    Fixture.Workspace.On.DM_ProjectCount = [this] { return Integer(Projects.size()); };
    Fixture.Workspace.On.DM_Projects = [this](Integer I) -> ComPtr<IProject> {
      auto It = Projects.begin();
      std::advance(It, I);
      return &It->second->Project;
    };
    Module = TServerModule::New<TCodeInsightModule>(&Client);
  }
  void TearDown() override {
    // The module goes while the registry and the client it works with still exist.
    Module = nullptr;
    Fixture.Workspace.Results.DM_FreeDocumentsProject = nullptr;  // the project goes before the workspace
    Finalize_PascalCrossInfo();
    Finalize_GlobalCrossInfo();
    SetClient(nullptr);
    test::FormTest::TearDown();
  }
  void Notify(Integer Code, TFakeIServerDocument& Document) {
    ComPtr<IDocumentNotification> N(new TDocumentNotification(Code, &Document));
    // OleCheck throws on a failing result, so a refused notification ends the test.
    OleCheck(Module->ReceiveNotification(N.Get()));
  }
  /// The registered units, "file [project]", file and project by name.
  std::vector<std::string> Units() {
    std::vector<std::string> Lines;
    // The name only selects the language by its extension; no such file is needed.
    crossinfo::TCrossInfo* Info = GetGlobalCrossInfo()->FindCrossInfo("x.pas");
    for (Integer I = 0; I < Info->GetUnitCount(); ++I) {
      crossinfo::TUnit* U = Info->GetUnit(I);
      const std::string P = WideToUtf8(U->ProjectPath);
      // Unit1.pas of project /s/A.PrjScr reads "Unit1.pas /s/A.PrjScr"; a unit with an empty
      // project path gives the bare file name.
      Lines.push_back(ExtractFileName(U->FileName()) + (P.empty() ? "" : " " + P));
    }
    // Sorted, so the tests do not depend on the order of registration.
    std::sort(Lines.begin(), Lines.end());
    return Lines;
  }
};

TEST_F(CodeInsightUnits, AProjectRegistersAndParsesItsScriptUnitsOnce) {
  TProject P("/s/A.PrjScr", {"/s/Unit1.pas", "/s/Notes.txt", "/s/Unit2.pas"});
  Projects["/s/A.PrjScr"] = &P;
  Notify(cDocumentOpening, P.File);
  EXPECT_EQ(Units(), (std::vector<std::string>{"Unit1.pas /s/A.PrjScr", "Unit2.pas /s/A.PrjScr"}));
  // Two and not three: Notes.txt is in the project, but no language handles it.
  EXPECT_EQ(GetGlobalCrossInfo()->PendingCount(), 2) << "each unit is parsed";
  Notify(cDocumentOpening, P.File);
  EXPECT_EQ(GetGlobalCrossInfo()->PendingCount(), 2) << "opening again parses nothing new";

  // Its documents changed: removed units leave, new ones come.
  P.Documents.erase(P.Documents.begin());
  P.Add("/s/Unit3.pas");
  Notify(cDocumentProjectChanged, P.File);
  EXPECT_EQ(Units(), (std::vector<std::string>{"Unit2.pas /s/A.PrjScr", "Unit3.pas /s/A.PrjScr"}));

  // A unit of the project stays when its own document closes; closing the project removes them.
  TFakeIServerDocument Unit2;
  Unit2.Results.GetFileName = u"/s/Unit2.pas";
  Notify(cDocumentBeforeClose, Unit2);
  EXPECT_EQ(Units().size(), 2u);
  Notify(cDocumentBeforeClose, P.File);
  EXPECT_TRUE(Units().empty());
}

TEST_F(CodeInsightUnits, AFreeDocumentIsRegisteredWhileItIsOpen) {
  // The workspace must know the document before the notice arrives, so that a lookup by path finds
  // it.
  Free.Add("/s/Loose.pas");
  TFakeIServerDocument Loose;
  Loose.Results.GetFileName = u"/s/Loose.pas";
  Notify(cDocumentOpening, Loose);
  EXPECT_EQ(Units(), (std::vector<std::string>{"Loose.pas"}));
  Notify(cDocumentBeforeClose, Loose);
  EXPECT_TRUE(Units().empty());
  TFakeIServerDocument Text;
  Text.Results.GetFileName = u"/s/Readme.txt";
  Notify(cDocumentOpening, Text);
  EXPECT_TRUE(Units().empty()) << "a file no language handles";
}

TEST_F(CodeInsightUnits, TheModuleLoadedRegistersEveryProjectOnlyForThisModule) {
  TProject P("/s/A.PrjScr", {"/s/Unit1.pas"});
  // No opening notice is sent for this project, so the notice that the module is loaded is what
  // has to register its units.
  Projects["/s/A.PrjScr"] = &P;
  ComPtr<IModuleNotification> Other(new TModuleNotification("PCB", cModuleLoaded));
  OleCheck(Module->ReceiveNotification(Other.Get()));
  EXPECT_TRUE(Units().empty());
  // The module was created as "Quillwork", so the match has to ignore case.
  ComPtr<IModuleNotification> Own(new TModuleNotification("QUILLWORK", cModuleLoaded));
  OleCheck(Module->ReceiveNotification(Own.Get()));
  EXPECT_EQ(Units(), (std::vector<std::string>{"Unit1.pas /s/A.PrjScr"}));
}

}  // namespace
}  // namespace qw
