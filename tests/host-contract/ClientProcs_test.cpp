/*
 * Tests the wrappers around the host's procedures and the helpers that work through the current
 * client. BindClientApiProcedures takes a lookup function; a wrapper then calls the procedure
 * found under its host name or answers a default. The procedures exported below play the host's
 * part. The binding and the client are shared by the whole program, so a test that binds real
 * procedures or sets a fake client puts null back before it ends. The helper tests then read the
 * journals of the fakes to see which calls were made.
 */
#include "host-contract/ClientProcs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "base/Exceptions.h"
#include "host-contract/HostExports.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

// A handful of host procedures, exported by this test program the way the host program exports
// them (the build exports every ClientAPI_ and VFSAPI_ name of the test program).
namespace {
qw::Integer PopupDelay = 250;
// Keeps the width that the wrapper passed in, since the procedure overwrites it in the same call.
qw::Integer FavoritesWidthSeen = 0;
}  // namespace

QW_HOST_EXPORT qw::Boolean ClientAPI_GetPrefUseLuna() { return true; }
QW_HOST_EXPORT qw::Integer ClientAPI_GetPrefPopupDelay() { return PopupDelay; }
QW_HOST_EXPORT void ClientAPI_SetPrefPopupDelay(qw::Integer Value) { PopupDelay = Value; }
QW_HOST_EXPORT qw::Integer ClientAPI_GetGroupingInDocumentsBar() { return 2; }
QW_HOST_EXPORT void ClientAPI_GetFavoritesThumbnailSize(qw::TSize* Size) {
  FavoritesWidthSeen = Size->cx;
  Size->cx = 128;  // the height stays as the module preset it
}
/// Answers a file name far longer than the buffer, cut to it.
QW_HOST_EXPORT void ClientAPI_ExtractFileNameFromPath(const qw::AnsiChar* Path, qw::AnsiChar* Buffer,
                                                      qw::Integer BufferSize) {
  // Repeating the first character of the path lets the test see that the argument arrived as well
  // as where the answer was cut.
  qw::AnswerInBuffer(std::string(5000, *Path), Buffer, BufferSize);
}
/// Fills the whole buffer and leaves no terminating zero.
QW_HOST_EXPORT void ClientAPI_FilePathInShort(const qw::AnsiChar*, qw::AnsiChar* Buffer, qw::Integer BufferSize) {
  std::memset(Buffer, 'x', std::size_t(BufferSize));
}

namespace qw {

using namespace ClientProcs;
using namespace RT_ClientServerInterface;

namespace {

// Has to match the procedures exported above, because each name is looked up in the running
// program.
constexpr const char* ExportedHere[] = {"ClientAPI_GetPrefUseLuna",
                                        "ClientAPI_GetPrefPopupDelay",
                                        "ClientAPI_SetPrefPopupDelay",
                                        "ClientAPI_GetGroupingInDocumentsBar",
                                        "ClientAPI_GetFavoritesThumbnailSize",
                                        "ClientAPI_ExtractFileNameFromPath",
                                        "ClientAPI_FilePathInShort"};

TEST(ClientProcs, TheTableNames135DistinctProcedures) {
  auto Names = ClientApiProcedureNames();
  ASSERT_EQ(Names.size(), 135u);
  // The set compares the text of the names and not their addresses, so a name entered twice is
  // found even if it is stored in two places.
  std::set<std::string_view> Seen;
  for (const char* N : Names) {
    EXPECT_TRUE(std::string_view(N).starts_with("ClientAPI_")) << N;
    EXPECT_TRUE(Seen.insert(N).second) << N << " twice";
  }
}

TEST(ClientProcs, WithoutHostProceduresEveryWrapperAnswersItsDefault) {
  // Clears whatever binding an earlier test may have left, so the defaults do not depend on the
  // order of the tests.
  BindClientApiProcedures(nullptr);
  EXPECT_EQ(ClientApiBoundCount(), 0);

  // Each preference answers its default and its setter does nothing.
#define QW_PREFERENCE(Name, Default) \
  { #Name, &ClientAPI_Get##Name, &ClientAPI_Set##Name, Default }
  // The macro builds the shown text, the getter and the setter from one name: PrefUseLuna gives
  // ClientAPI_GetPrefUseLuna and ClientAPI_SetPrefUseLuna. A misspelled name therefore fails to
  // compile instead of testing the wrong pair.
  struct TBoolPreference {
    const char* Name;
    Boolean (*Get)();
    void (*Set)(Boolean);
    Boolean Default;
  } const Bools[] = {
      QW_PREFERENCE(PrefAnimatedPanels, false),
      QW_PREFERENCE(PrefSaveToolsLayout, false),
      QW_PREFERENCE(PrefAutoTransparency, false),
      QW_PREFERENCE(PrefDynamicAutoTransparency, false),
      QW_PREFERENCE(PrefSuppressStartupScreen, false),
      QW_PREFERENCE(PrefPathInTitleBar, false),
      QW_PREFERENCE(PrefUseShadow, false),
      QW_PREFERENCE(PrefUseLuna, false),
      QW_PREFERENCE(PrefHideFloatingPanels, false),
      QW_PREFERENCE(PrefRestoreOpenDocuments, false),
      QW_PREFERENCE(PrefEnableDocumentInsight, false),
      QW_PREFERENCE(PrefEnableProjectInsight, false),
      QW_PREFERENCE(PrefEnableConnectivityInsight, false),
      QW_PREFERENCE(PrefConnectivityInsightHoverTree, false),
      QW_PREFERENCE(PrefConnectivityInsightHoverPreview, false),
      QW_PREFERENCE(PrefConnectivityInsightClickTree, false),
      QW_PREFERENCE(PrefConnectivityInsightClickPreview, false),
      QW_PREFERENCE(PrefOpenTasksIfNothingOpen, false),
      QW_PREFERENCE(PrefHideBinderViewTabs, false),
      QW_PREFERENCE(PrefRememberFormForDocKind, false),
      QW_PREFERENCE(BuiltInNavigationBar, false),
      QW_PREFERENCE(EqualButtonsInDocumentsBar, false),
      QW_PREFERENCE(AutoHideDocumentsBar, false),
      QW_PREFERENCE(MultilineDocumentsBar, false),
      QW_PREFERENCE(MiddleClickClosesDocumentTab, false),
      QW_PREFERENCE(IntegratedHelpSystem, false),
      QW_PREFERENCE(UseSystemLocaleLanguage, false),
      QW_PREFERENCE(UseLocalizedDialogs, false),
      QW_PREFERENCE(UseLocalizedResources, false),
      QW_PREFERENCE(VSStyleCtrlTab, false),
      QW_PREFERENCE(ActivateLastActiveOnClose, false),
      QW_PREFERENCE(PrefConnectivityInsightHoverTextHint, true),
      QW_PREFERENCE(PrefConnectivityInsightClickTextHint, true),
      QW_PREFERENCE(AutoShowComponentSymbols, true),
      QW_PREFERENCE(UseExternalWebBrowser, true),
      QW_PREFERENCE(AlwaysShowNavBarInTasks, true),
  };
  struct TIntPreference {
    const char* Name;
    Integer (*Get)();
    void (*Set)(Integer);
    Integer Default;
  } const Ints[] = {
      QW_PREFERENCE(PrefTransparencyHighest, 0),
      QW_PREFERENCE(PrefTransparencyLowest, 0),
      QW_PREFERENCE(PrefTransparencyForce, 0),
      QW_PREFERENCE(PrefPopupPanelDelay, 0),
      QW_PREFERENCE(PrefHidePanelDelay, 0),
      QW_PREFERENCE(PrefAnimatedPanelSpeed, 0),
      QW_PREFERENCE(PrefConnectivityInsightHoverDelay, 1000),
  };
#undef QW_PREFERENCE
  int TrueByDefault = 0;
  for (const auto& P : Bools) {
    EXPECT_EQ(P.Get(), P.Default) << P.Name;
    P.Set(!P.Default);
    TrueByDefault += P.Default;
  }
  // The size and the number of true defaults are fixed so that an entry lost from the table, or a
  // default flipped in it, does not go unnoticed.
  EXPECT_EQ(std::size(Bools), 36u);
  EXPECT_EQ(TrueByDefault, 5);
  for (const auto& P : Ints) {
    EXPECT_EQ(P.Get(), P.Default) << P.Name;
    P.Set(7);
  }
  // Read again after the loop has passed 7 to the setter: the answer is still the default, so
  // nothing was stored.
  EXPECT_EQ(ClientAPI_GetPrefConnectivityInsightHoverDelay(), 1000);
  EXPECT_EQ(ClientAPI_GetPrefNoRestoreKindCount(), 0);
  EXPECT_EQ(ClientAPI_GetGroupingInDocumentsBar(), dbgByDocKind);
  EXPECT_EQ(ClientAPI_GetReloadDocumentsModifiedOutside(), coAskFirst);

  for (auto FileNameHelper :
       {&ExtractFileDirFromPath, &ExtractFileExtFromPath, &ExtractFileNameFromPath, &ExtractWholeFileNameFromPath,
        &FilePathInShort, &FormatFilePath, &ConvertFileNameToWildCard, &ConvertFileNameToExeFileName})
    EXPECT_EQ(FileNameHelper("/a/b.pas"), "");
  EXPECT_EQ(ForceFileNameExtension("a", "pas"), "");
  EXPECT_EQ(ClientAPI_GetPrefNoRestoreKind(0), "");

  EXPECT_FALSE(ExistSpecific("/"));
  EXPECT_FALSE(IsFileReadOnly("/"));
  EXPECT_FALSE(SameFileName("a", "a", 0));
  // The answer is -1 because 0 could be the size of a real, empty file.
  EXPECT_EQ(GetFileSize("/etc/hostname"), -1);
  EXPECT_EQ(RemoveModuleFromMemory("x"), 0);
  char P[8] = "keep";
  GetPCharFromFile(P, sizeof P, "f", "u");
  EXPECT_STREQ(P, "keep");

  TSize Size;
  ClientAPI_GetFavoritesThumbnailSize(Size);
  EXPECT_EQ(Size, (TSize{96, 72}));
  EXPECT_FALSE(ClientAPI_GetCurrentOutputGenerator());
  EXPECT_FALSE(GetTranslationManager());
  EXPECT_FALSE(GetOptionsManager());
  EXPECT_EQ(ClientAPI_SpecialFolder_VerdaneApplicationData(), u"");
  WideString File = u"stale", Topic = u"stale";
  EXPECT_FALSE(ClientAPI_GetHelpFileAndTopic(u"Dlg_X", File, Topic));
  EXPECT_EQ(File + Topic, u"") << "both are emptied first";
  TLogFontA Font;
  EXPECT_EQ(ClientAPI_UpdateFont(Font), 0);

  // The pointer starts out set, since a null one could not show whether the wrapper had left it
  // alone.
  TFakeIClient Host;
  ComPtr<IClient> Kept(&Host);
  ClientAPI_GetClientInterface(Kept);
  EXPECT_EQ(Kept.Get(), &Host) << "nothing stored";
}

TEST(ClientProcs, ProceduresThisProgramExportsAreFoundByName) {
  BindClientApiProcedures(&GetHostProcAddress);
  for (const char* Name : ExportedHere) EXPECT_NE(GetHostProcAddress(Name), nullptr) << Name;
  // A name that this program does not export must not be found; its wrapper is called further down
  // and still answers its default.
  EXPECT_EQ(GetHostProcAddress("ClientAPI_GetPrefUseShadow"), nullptr);
  // The expected count is worked out with the same lookup, each found name adding 1, so exporting
  // another procedure from this program does not break the check.
  Integer Exported = 0;
  for (const char* Name : ClientApiProcedureNames()) Exported += GetHostProcAddress(Name) != nullptr;
  EXPECT_EQ(ClientApiBoundCount(), Exported);

  EXPECT_TRUE(ClientAPI_GetPrefUseLuna());
  EXPECT_FALSE(ClientAPI_GetPrefUseShadow());
  EXPECT_EQ(ClientAPI_GetPrefPopupPanelDelay(), 250) << "the wrapper's name differs";
  ClientAPI_SetPrefPopupPanelDelay(400);
  // The setter reached the variable in this file, so both directions of the renamed pair are
  // bound.
  EXPECT_EQ(PopupDelay, 400);
  // The host procedure answers 2, which differs from the unbound default dbgByDocKind, so the
  // value must have come from the host.
  EXPECT_EQ(ClientAPI_GetGroupingInDocumentsBar(), dbgByProject);
  TSize Size;
  ClientAPI_GetFavoritesThumbnailSize(Size);
  // The wrapper fills in 96 by 72 before it calls. The host procedure replaces only the width, so
  // the final size is 128 by 72.
  EXPECT_EQ(FavoritesWidthSeen, 96) << "preset before the call";
  EXPECT_EQ(Size, (TSize{128, 72}));
  BindClientApiProcedures(nullptr);
}

TEST(ClientProcs, AnswersLongerThanTheBufferAreCut) {
  BindClientApiProcedures(&GetHostProcAddress);
  AnsiString Name = ExtractFileNameFromPath("q");
  EXPECT_EQ(Name, AnsiString(std::size_t(cHostTextBufferSize - 1), 'q'));
  EXPECT_EQ(FilePathInShort("/a"), AnsiString(std::size_t(cHostTextBufferSize - 1), 'x'))
      << "an answer without its zero still ends inside the buffer";
  // No procedure named for FormatFilePath is exported above, so an equal answer shows that it goes
  // through the one used by FilePathInShort.
  EXPECT_EQ(FormatFilePath("/a"), FilePathInShort("/a"));
  BindClientApiProcedures(nullptr);

  char Small[4];
  // Four bytes hold three characters and the terminating zero, so abcdef is cut to abc. With a
  // size of 0 there is no room even for the zero.
  AnswerInBuffer("abcdef", Small, sizeof Small);
  EXPECT_STREQ(Small, "abc");
  AnswerInBuffer("abcdef", Small, 0);  // no room at all: nothing written
}

TEST(ClientHelpers, WithoutAClientTheyDoNothing) {
  SetClient(nullptr);
  EXPECT_FALSE(GetClientCurrentView());
  EXPECT_EQ(GetClientMainWindowHandle(), 0u);
  char Params[8] = "";
  SendProcessLauncherMessage("Client:RunCommonDialog", Params, sizeof Params, nullptr);
}

TEST(ClientHelpers, ProcessLauncherMessagesGoToTheClient) {
  TFakeIClient Host;
  TFakeIProcessLauncher Launcher;
  // The answer is written over the parameters, so the caller's buffer serves for both input and
  // output.
  Launcher.On.SendMessage = [](AnsiChar* Process, AnsiChar* Params, Integer Max, IServerDocumentView*) {
    AnswerInBuffer(std::string(Process) + "!", Params, Max);
  };
  SetClient(&Host);
  char Params[32] = "A=1";
  // The fake client has no process launcher until FakeAnswer adds one below, so the same call
  // first throws and then succeeds.
  EXPECT_THROW(SendProcessLauncherMessage("Client:X", Params, sizeof Params, nullptr), EIntfCastError)
      << "a client without a process launcher";
  Host.FakeAnswer(IProcessLauncher::IID, &Launcher);
  SendProcessLauncherMessage("Client:RunCommonDialog", Params, sizeof Params, nullptr);
  // The journal shows the parameters as they were sent, although the buffer already holds the
  // answer. The 32 is the size of the whole array, not the length of its text.
  EXPECT_EQ(Launcher.FakeJournal().Last(), "SendMessage('Client:RunCommonDialog', 'A=1', 32, nil)");
  EXPECT_STREQ(Params, "Client:RunCommonDialog!");
  Host.Results.GetMainWindowHandle = 42;
  EXPECT_EQ(GetClientMainWindowHandle(), 42u);
  // The fake client is a local object, so the program must not keep it as the current client after
  // the test returns.
  SetClient(nullptr);
}

TEST(ClientHelpers, ReportEditorOnAMissingFileAsksNothing) {
  TFakeIClient Host;
  SetClient(&Host);
  RunReportEditorWithFile("/nonexistent/report.txt", "Text");
  EXPECT_EQ(Host.FakeJournal().Count(), 0u);
  SetClient(nullptr);
}

TEST(ClientHelpers, ReportEditorMovesTheTextEditorToTheTop) {
  TFakeIClient Host;
  TFakeIServerDocument Doc;
  TFakeIServerModule Module;
  TFakeICommandLauncher Launcher;
  Host.Results.GetDocumentByPath = &Doc;
  Doc.Results.GetServerModule = &Module;
  // The name is in lower case on purpose: the command launched below is written TextEdit, so the
  // module must be recognized without regard to case.
  Module.Results.GetModuleName = u"textedit";
  Module.Results.GetCommandLauncher = &Launcher;
  SetClient(&Host);
  const char* Report = QW_TEST_BINARY_DIR "/report.txt";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the helper runs. The file has to exist, since a missing one makes the helper ask
  // nothing.
  std::ofstream(Report) << "report\n";
  RunReportEditorWithFile(Report, "Text");
  EXPECT_EQ(Launcher.FakeJournal().Last(), "LaunchCommand('TextEdit:MoveCursorToTopOfDocument', '', 0, nil)");
  EXPECT_EQ(Doc.FakeJournal().Count("DoFileLoad"), 1u);
  EXPECT_EQ(Host.FakeJournal().Count("ShowDocument"), 1u);
  EXPECT_EQ(Host.FakeJournal().Count("OpenDocument"), 0u);

  // A document of another server is loaded, shown, and then opened by its kind.
  Module.Results.GetModuleName = u"PCB";
  Host.Results.GetDocumentKindFromDocumentPath = u"PCB";
  RunReportEditorWithFile(Report, "Text");
  // The journal still covers the first run, which added no such call, so this 1 belongs to the
  // second run alone.
  EXPECT_EQ(Host.FakeJournal().Count("OpenDocument"), 1u);
  // Locals are destroyed in reverse order: the launcher goes before the module, the module before
  // the document and the document before the client. Each holder would be left referring to a
  // destroyed fake, so the links are cut while all of them still exist.
  Host.Results.GetDocumentByPath.Reset();
  Doc.Results.GetServerModule.Reset();
  Module.Results.GetCommandLauncher.Reset();
  SetClient(nullptr);
}

TEST(ClientHelpers, DragEditModeTexts) {
  // The last case casts 9, a value outside the named modes, and expects the same text as for
  // copying.
  struct {
    TDDBEditMode Mode;
    const char* Text;
  } const Cases[] = {{eDDBCanceled, "Cancel"},
                     {eDDBCopy, "Copy..."},
                     {eDDBMove, "Move..."},
                     {eDDBLink, "Create Shortcut..."},
                     {TDDBEditMode(9), "Copy..."}};
  for (const auto& C : Cases) EXPECT_EQ(DDB_GetEditModeString(C.Mode), C.Text);
}

}  // namespace
}  // namespace qw
