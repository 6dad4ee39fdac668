/*
 * Checks how host services are found through loaded libraries and how free documents get their
 * names and are created. The service tests register a fake entry point under a library name, load
 * the library and expect the service only between loading and unregistering. The document tests
 * share a fixture whose fake client, modules and workspace report the file names in use. Each test
 * changes the fakes' results step by step, so the order of its statements matters.
 */
#include "server/ScriptingSystem.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Modules.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

TFakeIScriptingSystem ScriptingSystem;

// Takes a reference for the caller before returning, since the caller's smart pointer will release
// one.
HRESULT GetScriptingSystemEntry(IScriptingSystem** Result) {
  *Result = &ScriptingSystem;
  ScriptingSystem.AddRef();
  return S_OK;
}

TEST(HostServices, TheScriptingSystemOnceItsLibraryIsLoaded) {
  EXPECT_FALSE(GetScriptingSystem());
  RegisterInProcessModule(cScriptingSystemLibraryName,
                          {{"GetScriptingSystem", reinterpret_cast<void*>(&GetScriptingSystemEntry)}});
  // Registration alone is not enough: the lookup finds the entry point only in a module that is
  // already loaded, and does not load it itself.
  EXPECT_FALSE(GetScriptingSystem());  // registered, not loaded by the host yet
  HMODULE Library = LoadLibrary(cScriptingSystemLibraryName);
  EXPECT_EQ(GetScriptingSystem().Get(), &ScriptingSystem);
  FreeLibrary(Library);
  UnregisterInProcessModule(cScriptingSystemLibraryName);
  EXPECT_FALSE(GetScriptingSystem());
}

struct FreeDocuments : ::testing::Test {
  // A fake that another's results hold comes before it, so that it outlives the holder.
  TFakeIDocument Free1;
  TFakeIProject FreeProject;
  TWorkspaceFixture W;
  TFakeIServerRecord Record;
  TFakeIServerWindowKind Kind;
  TFakeIServerDocument Open1, Open2, NewDoc;
  TFakeIServerModule Scripts, Other;
  TFakeIClient Host;

  void SetUp() override {
    SetClient(&Host);
    Host.Results.GetCount = 2;
    // Index 0 gives Scripts and any other index gives Other, which fits the module count of 2 set
    // above.
    Host.On.GetServerModule = [&](Integer I) { return ComPtr<IServerModule>(I == 0 ? &Scripts : &Other); };
    Scripts.Results.GetDocumentCount = 1;
    Scripts.Results.GetDocuments = &Open1;
    Open1.Results.GetFileName = u"/w/Script1.pas";
    Other.Results.GetDocumentCount = 1;
    Other.Results.GetDocuments = &Open2;
    Open2.Results.GetFileName = u"/w/Board.PcbDoc";
    W.Workspace.Results.DM_FreeDocumentsProject = &FreeProject;
    FreeProject.Results.DM_LogicalDocumentCount = 1;
    FreeProject.Results.DM_LogicalDocuments = &Free1;
    // The odd letter case is deliberate: this name has to block Script2.pas, so names must be
    // compared without regard to case.
    Free1.Results.DM_FileName = u"script2.PAS";
  }
  void TearDown() override {
    // The handler captures the fixture, and the client is one of its members, so both are detached
    // before the fixture is destroyed.
    Host.On.GetServerModule = nullptr;
    SetClient(nullptr);
  }
};

TEST_F(FreeDocuments, TheFirstNameNobodyHas) {
  // Script1 is taken by an open server document and script2 by a free document, so 3 is the first
  // number left. Board.PcbDoc carries no number and therefore does not block Board1.
  EXPECT_EQ(NewFreeDocumentFileName("Script", "pas"), "Script3.pas");
  EXPECT_EQ(NewFreeDocumentFileName("Board", "PcbDoc"), "Board1.PcbDoc");

  // With the first 1001 names taken the count goes on instead of guessing a name.
  FreeProject.Results.DM_LogicalDocumentCount = 1001;
  FreeProject.Results.DM_LogicalDocuments = nullptr;
  std::vector<TFakeIDocument> Docs(1001);
  for (size_t I = 0; I < Docs.size(); ++I)
    Docs[I].Results.DM_FileName = Utf8ToWide("Script" + std::to_string(I + 1) + ".pas");
  // The handler refers to the local Docs, so it must be cleared before the test body ends.
  FreeProject.On.DM_LogicalDocuments = [&](Integer I) { return ComPtr<IDocument>(&Docs[size_t(I)]); };
  EXPECT_EQ(NewFreeDocumentFileName("Script", "pas"), "Script1002.pas");
  FreeProject.On.DM_LogicalDocuments = nullptr;
}

TEST_F(FreeDocuments, MadeByTheModuleOfTheKindLoadedAndShown) {
  // Each call supplies one more thing the creation needs; a missing kind or server record gives
  // null rather than an exception.
  EXPECT_FALSE(CreateNewFreeDocumentFromDocumentKind("QUILLWORKDSUNIT", true));  // no such kind
  Host.Results.GetWindowKindByName = &Kind;
  EXPECT_FALSE(CreateNewFreeDocumentFromDocumentKind("QUILLWORKDSUNIT", true));  // no server record
  Kind.Results.GetServerRecord = &Record;
  Kind.Results.GetNewWindowCaption = u"Script";
  Kind.Results.GetNewWindowExtension = u"pas";
  Record.Results.GetName = u"Quillwork";
  Host.Results.GetServerModuleByName = &Scripts;
  Scripts.Results.CreateDocument = &NewDoc;
  ComPtr<IServerDocument> Doc = CreateNewFreeDocumentFromDocumentKind("QUILLWORKDSUNIT", true);
  EXPECT_EQ(Doc.Get(), &NewDoc);
  // The name is built from the kind's caption and extension, Script and pas, with the first free
  // number, 3.
  EXPECT_EQ(Scripts.FakeJournal().Last(), "CreateDocument('QUILLWORKDSUNIT', 'Script3.pas')");
  EXPECT_EQ(Host.FakeJournal().Last(), "ShowDocument(IServerDocument)");
  // The counts cover the whole test, so a start by one of the failed calls as well would give 2.
  EXPECT_EQ(Host.FakeJournal().Count("StartServer"), 1u);
  EXPECT_EQ(NewDoc.FakeJournal().Count("DoFileLoad"), 1u);
  EXPECT_EQ(Host.FakeJournal().Count("ShowDocument"), 1u);
  Host.Results.GetWindowKindByName = nullptr;
  Host.Results.GetServerModuleByName = nullptr;
  Scripts.Results.CreateDocument = nullptr;
  Kind.Results.GetServerRecord = nullptr;
}

TEST_F(FreeDocuments, NewWorkspaceDocuments) {
  EXPECT_FALSE(CreateNewDocumentFromDocumentKind("QUILLWORKDSUNIT"));  // the workspace made none
  // The workspace answers with a path only; the document itself is then looked up in the client by
  // that path.
  W.Workspace.Results.DM_CreateNewDocument = u"/w/Script1.pas";
  Host.Results.GetDocumentByPath = &Open1;
  EXPECT_EQ(CreateNewDocumentFromDocumentKind("QUILLWORKDSUNIT").Get(), &Open1);
  Host.Results.GetDocumentByPath = nullptr;
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

RT_ClientServerInterface::TFakeISceneManager Scenes;
// Lets the test make the entry point fail without registering another one.
HRESULT SceneStatus = S_OK;

HRESULT SceneManagerEntry(ISceneManager** Result) {
  *Result = nullptr;
  if (FAILED(SceneStatus)) return SceneStatus;
  *Result = &Scenes;
  Scenes.AddRef();
  return S_OK;
}

TEST(HostServices, TheSceneManagerOfTheWorkspaceLibrary) {
  EXPECT_FALSE(GetSceneManager());
  RegisterInProcessModule(cWorkspaceLibraryName, {{"SceneManager", reinterpret_cast<void*>(&SceneManagerEntry)}});
  HMODULE Library = LoadLibrary(cWorkspaceLibraryName);
  EXPECT_EQ(GetSceneManager().Get(), &Scenes);
  // A failing entry point raises an exception, while a library that is not loaded gives null. The
  // throw also shows that the entry point is asked again after an earlier success.
  SceneStatus = E_FAIL;
  EXPECT_THROW(GetSceneManager(), Exception);
  SceneStatus = S_OK;
  FreeLibrary(Library);
  UnregisterInProcessModule(cWorkspaceLibraryName);
  EXPECT_FALSE(GetSceneManager());
}

}  // namespace
}  // namespace qw
