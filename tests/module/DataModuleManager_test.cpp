/*
 * Runs TDataModuleManager against a faked host and checks which data module records it keeps as
 * projects open, change and close. The fixture tests write real .dfm files into a temporary
 * folder, describe projects as lists of unit paths and hand notifications straight to
 * HandleNotification. The faked client, workspace and script file service supply the project's
 * kind, its units and their form files. Records() turns the manager's state into lines to compare.
 * A changed project is handled later than the rest: it waits until Pump() runs the message loop.
 */
#include "module/DataModuleManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "module/Startup.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "server/ScriptingSystem.h"
#include "script-engine/Startup.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"
#include "ui/Forms.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

void WriteFile(const AnsiString& Path, const AnsiString& Text) { std::ofstream(Path) << Text; }

// Trailing digits are kept as text, so Unit007 gives DataModule007 with its zeros. Digits
// elsewhere do not count: X2Y ends in a letter and falls back to 1, as a name without digits does.
TEST(DataModuleNames, TheDigitsThatEndTheNameNumberTheModule) {
  const struct {
    const char* File;
    const char* Expected;
  } Cases[] = {
      {"C:\\S\\Unit12.pas", "DataModule12"},
      {"C:\\S\\Data.pas", "DataModule1"},
      {"C:\\S\\X2Y.pas", "DataModule1"},
      {"/s/Unit007.dfm", "DataModule007"},
  };
  for (const auto& C : Cases) EXPECT_EQ(MakeDataModuleName(C.File, "DataModule"), C.Expected) << C.File;
}

// The root's name is passed in apart from the file name, so a test can tell a name read from the
// form text (Data1Module) from one derived from the unit (Data1).
AnsiString DataModuleForm(const AnsiString& Name) {
  return "object " + Name +
         ": TDataModule\n  OldCreateOrder = False\n  Left = 10\n  Height = 150\n  Width = 215\nend\n";
}

// The root is a TForm rather than a TDataModule, so a project listing this unit must get no record
// for it.
const char* const cFormForm =
    "object Form1: TForm\n"
    "  Caption = 'A form'\n"
    "end\n";

/// A script project on disk, as the workspace shows it.
struct TProject {
  TFakeIProject Project;
  // Held by unique_ptr so that each fake keeps its address while the vector grows or loses
  // elements.
  std::vector<std::unique_ptr<TFakeIDocument>> Documents;
  TFakeIServerDocument File;  // the project file's own document
  TProject(const AnsiString& Path, const std::vector<AnsiString>& Units) {
    Project.Results.DM_ProjectFullPath = Utf8ToWide(Path);
    File.Results.GetFileName = Utf8ToWide(Path);
    for (const AnsiString& U : Units) {
      Documents.push_back(std::make_unique<TFakeIDocument>());
      Documents.back()->Results.DM_FullPath = Utf8ToWide(U);
    }
    // Both callbacks read Documents at call time, so a test that erases an entry changes what the
    // manager sees next. They capture this, so a TProject must stay where it was built.
    Project.On.DM_LogicalDocumentCount = [this] { return Integer(Documents.size()); };
    Project.On.DM_LogicalDocuments = [this](Integer I) { return ComPtr<IDocument>(Documents[size_t(I)].get()); };
  }
};

/// The host: a workspace with script projects, a client that knows their kind, and a scripting
/// system whose file service puts form files beside their units.
class DataModules : public test::FormTest {
protected:
  test::TTempFolder Dir;
  TWorkspaceFixture Fixture;
  TFakeIClient Client;
  TFakeIScriptingSystem Scripting;
  TFakeIScriptFileService Files;
  // Keyed by lower-cased full path. The pointers do not own: the test's unique_ptr must outlive
  // any lookup, and clearing the map stands for the projects being closed.
  std::map<std::string, TProject*> Projects;
  HMODULE ScriptingLibrary = nullptr;
  // Static because Entry is handed over as a bare function pointer and has no fixture to ask.
  static inline IScriptingSystem* Current = nullptr;

  static HRESULT Entry(IScriptingSystem** Result) {
    *Result = Current;
    Current->AddRef();
    return S_OK;
  }
  void SetUp() override {
    Initialize_dcscript();
    Initialize_CodeDesigners();
    Client.On.GetDocumentKindFromDocumentPath = [](const WideString& Path) {
      return WideString(SameText(ExtractFileExt(WideToUtf8(Path)), ".PrjScr") ? u"SCRIPTPROJECT" : u"SCRIPT");
    };
    SetClient(&Client);
    Files.On.GetFormFileName = [](const WideString& Unit) {
      return Utf8ToWide(ChangeFileExt(WideToUtf8(Unit), ".dfm"));
    };
    Scripting.Results.GetScriptFileService = &Files;
    Current = &Scripting;
    // The name must be registered before LoadLibrary asks for it, so that the load finds Entry
    // instead of looking for a library on disk.
    RegisterInProcessModule(cScriptingSystemLibraryName, {{"GetScriptingSystem", reinterpret_cast<void*>(&Entry)}});
    ScriptingLibrary = LoadLibrary(cScriptingSystemLibraryName);
    Fixture.Workspace.On.DM_GetProjectFromPath = [this](const WideString& Path) -> ComPtr<IProject> {
      auto It = Projects.find(AnsiLowerCase(WideToUtf8(Path)));
      return It == Projects.end() ? nullptr : &It->second->Project;
    };
    for (const char* Name : {"Data1", "Data2"})
      WriteFile(Dir.Path(AnsiString(Name) + ".dfm"), DataModuleForm(AnsiString(Name) + "Module"));
    WriteFile(Dir.Path("Form1.dfm"), cFormForm);
  }
  void TearDown() override {
    FreeLibrary(ScriptingLibrary);
    UnregisterInProcessModule(cScriptingSystemLibraryName);
    SetClient(nullptr);
    Finalize_dcscript();
    test::FormTest::TearDown();
  }
  AnsiString Unit(const char* Name) { return Dir.Path(AnsiString(Name) + ".pas"); }
  std::unique_ptr<TProject> NewProject(const char* Name, const std::vector<AnsiString>& Units) {
    auto P = std::make_unique<TProject>(Dir.Path(Name), Units);
    Projects[AnsiLowerCase(Dir.Path(Name))] = P.get();
    return P;
  }
  void Notify(TDataModuleManager& M, Integer Code, TProject& P) {
    ComPtr<INotification> N(new TDocumentNotification(Code, &P.File));
    M.HandleNotification(N.Get());
  }
  /// "file: project, project" per record, files and projects by name.
  std::vector<std::string> Records(const TDataModuleManager& M) {
    std::vector<std::string> Lines;
    for (Integer I = 0; I < M.Count(); ++I) {
      TDataModuleDocumentData* R = M.Items(I);
      std::string Line = ExtractFileName(R->FileName) + ":";
      for (Integer K = 0; K < R->Projects()->Count(); ++K) Line += " " + ExtractFileName(R->Projects()->Strings(K));
      Lines.push_back(Line);
    }
    return Lines;
  }
};

TEST_F(DataModules, OpeningAProjectLoadsItsDataModulesOnce) {
  auto P = NewProject("A.PrjScr", {Unit("Data1"), Unit("Form1"), Unit("Data2")});
  TDataModuleManager M;
  Notify(M, cDocumentOpening, *P);
  // Form1 sits between the two data modules, so its absence shows that it is skipped without
  // ending the walk through the units.
  EXPECT_EQ(Records(M), (std::vector<std::string>{"Data1.pas: A.PrjScr", "Data2.pas: A.PrjScr"}));
  ASSERT_EQ(M.Count(), 2);
  EXPECT_TRUE(M.Items(0)->Loaded());
  EXPECT_EQ(M.Items(0)->DataModule()->Name(), "Data1Module") << "the root takes the form text's name";
  Notify(M, cDocumentOpening, *P);
  EXPECT_EQ(M.Count(), 2) << "opening again adds nothing";
}

TEST_F(DataModules, AUnitSharedByTwoProjectsLivesUntilBothClose) {
  auto A = NewProject("A.PrjScr", {Unit("Data1")});
  auto B = NewProject("B.PrjScr", {Unit("Data1"), Unit("Data2")});
  TDataModuleManager M;
  Notify(M, cDocumentOpening, *A);
  Notify(M, cDocumentOpening, *B);
  EXPECT_EQ(Records(M), (std::vector<std::string>{"Data1.pas: A.PrjScr B.PrjScr", "Data2.pas: B.PrjScr"}));
  // Closing A takes its name off the shared record; the record itself goes when its last project
  // closes.
  Notify(M, cProjectClosing, *A);
  EXPECT_EQ(Records(M), (std::vector<std::string>{"Data1.pas: B.PrjScr", "Data2.pas: B.PrjScr"}));
  Notify(M, cProjectClosing, *B);
  EXPECT_EQ(M.Count(), 0);
}

TEST_F(DataModules, AChangedProjectIsSynchronisedFromTheMessageLoop) {
  auto P = NewProject("A.PrjScr", {Unit("Data1"), Unit("Data2")});
  TDataModuleManager M;
  Notify(M, cDocumentOpening, *P);
  // Data1 leaves the project before the notification, so the later synchronisation finds it gone
  // and drops its record.
  P->Documents.erase(P->Documents.begin());
  Notify(M, cDocumentProjectChanged, *P);
  EXPECT_EQ(M.Count(), 2) << "the synchronisation waits for the message loop";
  EXPECT_EQ(M.PendingProjects()->Count(), 1);
  Pump();
  EXPECT_EQ(Records(M), (std::vector<std::string>{"Data2.pas: A.PrjScr"}));
  // A project closed before its synchronisation ran is no longer found: nothing happens.
  Notify(M, cDocumentProjectChanged, *P);
  // The lookup now returns null, so the pending entry is used up and the record for Data2 stays as
  // it was.
  Projects.clear();
  Pump();
  EXPECT_EQ(M.PendingProjects()->Count(), 0);
  EXPECT_EQ(M.Count(), 1);
}

TEST_F(DataModules, RenamesAndShutDown) {
  auto P = NewProject("A.PrjScr", {Unit("Data1")});
  TDataModuleManager M;
  Notify(M, cDocumentOpening, *P);
  TFakeIServerDocument Renamed;
  Renamed.Results.GetFileName = Utf8ToWide(Unit("Moved"));
  // The notification pairs the document under its new path with the old path written as DATA1, so
  // finding the record depends on ignoring letter case.
  ComPtr<INotification> Rename(TDocumentNotification::CreateForRename(cDocumentNameChanging, &Renamed, Unit("DATA1")));
  M.HandleNotification(Rename.Get());
  EXPECT_TRUE(M.FindData(Unit("Moved")));
  EXPECT_FALSE(M.FindData(Unit("Data1")));

  ComPtr<IViewNotification> Shutdown(new TViewNotification(cApplicationShutdownStarted));
  M.HandleNotification(Shutdown.Get());
  EXPECT_TRUE(M.ShuttingDown());
  Notify(M, cProjectClosing, *P);
  EXPECT_EQ(M.Count(), 1) << "after shut-down began, project changes are ignored";
}

TEST_F(DataModules, ADocumentThatIsNoScriptProjectChangesNothing) {
  // The unit has a data module form on disk, so it is the project's kind that keeps the record
  // out.
  auto P = NewProject("Board.PrjPcb", {Unit("Data1")});
  TDataModuleManager M;
  Notify(M, cDocumentOpening, *P);
  EXPECT_EQ(M.Count(), 0);
}

TEST_F(DataModules, ALanguageWithoutACodeDesignerIsRefused) {
  try {
    TDataModuleDocumentData Record(Dir.Path("Data.xyz"));
    FAIL() << "a record was made";
  } catch (const EDataModuleError& E) {
    EXPECT_NE(E.Message.find("no code designer"), AnsiString::npos) << E.Message;
  }
  TDataModuleManager M;
  EXPECT_THROW(M.AddData(Dir.Path("Data.xyz"), Dir.Path("A.PrjScr"), false), EDataModuleError);
  // A failing AddData must leave no half-made record behind.
  EXPECT_EQ(M.Count(), 0);
}

}  // namespace
}  // namespace qw
