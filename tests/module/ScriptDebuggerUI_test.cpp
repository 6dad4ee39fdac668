/*
 * Checks TDebuggerUIHelper, which turns debugger notices about a file and line into calls on the
 * host client and the script document. A show call opens the file through the client, brings it to
 * the front and places the mark through IScriptDocumentDebuggerUI. The helper then remembers the
 * file name, and the matching clear call uses it to find the open document again. The execution
 * point and the error line are remembered separately.
 */
#include "module/ScriptDebuggerUI.h"

#include <gtest/gtest.h>

#include "base/SafeCall.h"
#include "module/ScriptModule.fakes.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;
using namespace ScriptModule;

/// The module object with its debugger-UI part, a host that opens documents, and a script
/// document; every call goes into one journal.
class DebuggerUI : public ::testing::Test {
protected:
  // Each fake is declared after what it hands out, so that none is released after it is gone.
  idl::TFakeJournal Journal;
  TFakeIScriptModuleServices Services;
  TFakeIServerModule Module;
  TFakeIScriptDocumentDebuggerUI DocumentUI;
  TFakeIServerDocument Document;
  TFakeIClient Client;
  // The helper is built before SetUp lets Module answer IScriptModuleServices, so it has to ask
  // for that interface when it needs it and not in its constructor.
  TDebuggerUIHelper Helper{&Module};

  void SetUp() override {
    Module.FakeAnswer(IScriptModuleServices::IID, &Services);
    Document.FakeAnswer(IScriptDocumentDebuggerUI::IID, &DocumentUI);
    // Module and Document do not share the journal, so calls on them do not appear in the expected
    // lists.
    for (idl::TFake* F : std::initializer_list<idl::TFake*>{&Services, &Client, &DocumentUI}) F->ShareJournal(Journal);
    Client.Results.OpenDocument = &Document;
    Client.Results.GetDocumentByPath = &Document;
    SetClient(&Client);
  }
  void TearDown() override { SetClient(nullptr); }
  // Found tells whether the mark was placed. S_OK is expected either way: a missing file or a
  // missing host is an answer of false, not an error.
  bool Show(const char16_t* File, Integer Line) {
    LongBool Found = 0;
    EXPECT_EQ(Helper.ShowExecutionPoint(File, Line, &Found), S_OK);
    return Found != 0;
  }
};

TEST_F(DebuggerUI, TheExecutionPointOpensShowsAndMarksTheDocument) {
  EXPECT_TRUE(Show(u"/s/Unit1.pas", 4));
  // The whole list is compared, so an extra call or a different order fails too.
  EXPECT_EQ(Journal.Texts(), (std::vector<std::string>{"OpenDocument('QUILLWORK', '/s/Unit1.pas')",
                                                       "ShowDocument(IServerDocument)", "PlaceExecutionPoint(4)"}));
  EXPECT_EQ(Helper.ExecutionPointFile(), "/s/Unit1.pas");
  Journal.Clear();
  OleCheck(Helper.ClearExecutionPoint());
  EXPECT_EQ(Journal.Texts(), (std::vector<std::string>{"GetDocumentByPath('/s/Unit1.pas')", "RemoveExecutionPoint()"}))
      << "clearing only looks for an open document and does not bring it to the front";
  EXPECT_EQ(Helper.ExecutionPointFile(), "");
}

TEST_F(DebuggerUI, TheErrorLineCarriesItsColumn) {
  LongBool Found = 0;
  OleCheck(Helper.ShowErrorLine(u"/s/Unit1.pas", 7, 12, &Found));
  EXPECT_TRUE(Found);
  EXPECT_EQ(Journal.Last(), "PlaceErrorLine(7, 12)");
  OleCheck(Helper.ClearErrorLine());
  EXPECT_EQ(Journal.Last(), "RemoveErrorLine()");
  Journal.Clear();
  // The first clear dropped the file name, so the helper no longer even looks for a document.
  OleCheck(Helper.ClearErrorLine());
  EXPECT_EQ(Journal.Count(), 0u) << "a second clear does nothing";
}

TEST_F(DebuggerUI, WithoutAScriptDocumentNothingIsMarkedOrRemembered) {
  Client.Results.OpenDocument = nullptr;
  EXPECT_FALSE(Show(u"/s/Missing.pas", 1)) << "a file the host cannot open";
  TFakeIServerDocument Other;  // a document that is not a script document
  Client.Results.OpenDocument = &Other;
  Journal.Clear();
  // The document is shown before it turns out to lack IScriptDocumentDebuggerUI, so Found is false
  // although the file is in front.
  EXPECT_FALSE(Show(u"/s/Other.txt", 1));
  EXPECT_EQ(Journal.Last(), "ShowDocument(IServerDocument)") << "it was brought to the front";
  EXPECT_EQ(Helper.ExecutionPointFile(), "");
  Client.Results.OpenDocument = nullptr;  // the document goes before the client
  SetClient(nullptr);
  EXPECT_FALSE(Show(u"/s/Unit1.pas", 1)) << "no host";
}

TEST_F(DebuggerUI, ClearingAfterTheDocumentClosedForgetsTheFile) {
  Show(u"/s/Unit1.pas", 4);
  Client.Results.GetDocumentByPath = nullptr;
  Journal.Clear();
  // No document is left to remove the mark from, yet the call succeeds and drops the name, so that
  // a later clear does not search again.
  OleCheck(Helper.ClearExecutionPoint());
  EXPECT_EQ(Journal.Texts(), (std::vector<std::string>{"GetDocumentByPath('/s/Unit1.pas')"}));
  EXPECT_EQ(Helper.ExecutionPointFile(), "");
}

TEST_F(DebuggerUI, RenamesFollowTheRememberedFilesIgnoringCase) {
  Show(u"/s/Unit1.pas", 4);
  LongBool Found = 0;
  OleCheck(Helper.ShowErrorLine(u"/s/Unit2.pas", 1, 0, &Found));
  // The old name matches in spite of its case and the new one is stored as given. The error line
  // names Unit2.pas and therefore keeps its file.
  Helper.RenameFile("/S/UNIT1.PAS", "/s/Renamed.pas");
  EXPECT_EQ(Helper.ExecutionPointFile(), "/s/Renamed.pas");
  EXPECT_EQ(Helper.ErrorLineFile(), "/s/Unit2.pas");
}

TEST_F(DebuggerUI, RefreshingGoesToTheModule) {
  OleCheck(Helper.RefreshDebugPanels());
  // The entry comes from Services, which the helper reaches through Module.
  EXPECT_EQ(Journal.Last(), "RefreshDebugPanels()");
}

TEST_F(DebuggerUI, FailuresReturnToTheHost) {
  // An exception must not cross the interface boundary, so the helper turns it into a failing
  // HRESULT. A null document, in contrast, gives S_OK with Found false.
  Client.On.OpenDocument = [](const WideString&, const WideString&) -> ComPtr<IServerDocument> {
    throw Exception("cannot open");
  };
  LongBool Found = 0;
  EXPECT_TRUE(FAILED(Helper.ShowExecutionPoint(u"/s/Unit1.pas", 1, &Found)));
}

}  // namespace
}  // namespace qw
