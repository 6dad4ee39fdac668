/*
 * Drives the script module the way a host does: documents are created, loaded, saved, renamed and
 * destroyed through COM-style interfaces, while fakes play the client, workspace, debugger,
 * breakpoint list and script file service. The base fixture registers the fake scripting system
 * first, then sets the client and builds the module; two derived fixtures add a loaded script unit
 * and a script form. Control goes from a command on a document, often through a queued call that
 * runs only when the test pumps messages, to a fake whose journal records it. Results come back as
 * notifications, line marks, dialogs answered by a script, and files in a temporary folder. Fakes
 * are handed over as plain pointers, so tests clear those that point to local objects before they
 * end.
 */
#include "module/QuillworkModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/ErrorInfo.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/EditorHints.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TextEditorPreferences.h"
#include "editor/Startup.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "components/editor/EditSource.h"
#include "components/editor/EditorCommands.h"
#include "module/DataModuleManager.h"
#include "module/DebugDialogs.h"
#include "module/DebugPanels.h"
#include "module/DelayedCalls.h"
#include "module/FormDesignerSupport.h"
#include "module/FormDocuments.h"
#include "module/MenuDesigner.h"
#include "module/Startup.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/LiteDesigner.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptEditors.h"
#include "editor/CrossInfoClasses.h"
#include "module/ScriptModule.fakes.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "server/ScriptingSystem.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Startup.h"
#include "runtime/ZipWrapper.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/ExtEdits.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/scripter/Scripter.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "ui/StdCtrls.h"
#include "support/FormTestKit.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "support/LocalFileSystem.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixture.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;
using namespace ScriptModule;

/// The host's scripting system, whose file service puts a unit's form file beside it as ".dfm".
class TScriptingSystemFixture {
public:
  TFakeIScriptFileService Files;
  TFakeIScriptingSystem System;
  // The library name has to be registered before LoadLibrary, so that the load finds the
  // in-process entry point. Current is set before both, because Entry hands out whatever it points
  // to.
  TScriptingSystemFixture() {
    Current = &System;
    System.Results.GetScriptFileService = &Files;
    // The form file is found by swapping the extension alone: "/s/Unit1.pas" gives "/s/Unit1.dfm".
    // The tests that write form files rely on this pairing.
    Files.On.GetFormFileName = [](const WideString& Unit) {
      return Utf8ToWide(ChangeFileExt(WideToUtf8(Unit), ".dfm"));
    };
    // Answers true for whatever unit is asked about, whether or not a form file lies on disk.
    // Main.PAS still opens as a plain unit under this answer, so a yes from here does not by
    // itself make a document a form.
    Files.On.HasFormFile = [](const WideString&) { return LongBool(-1); };
    RegisterInProcessModule(cScriptingSystemLibraryName, {{"GetScriptingSystem", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cScriptingSystemLibraryName);
  }
  // Undoes the constructor: the library handle is given up before the name is withdrawn, and
  // Current is cleared last, so a call of Entry in between still finds the fake.
  ~TScriptingSystemFixture() {
    FreeLibrary(Library);
    UnregisterInProcessModule(cScriptingSystemLibraryName);
    Current = nullptr;
  }

private:
  // Static because Entry is a plain function pointer with no object behind it. Two fixtures alive
  // at once would share this pointer, and the later one would win.
  static inline IScriptingSystem* Current = nullptr;
  HMODULE Library = nullptr;
  // Follows the COM rule for out parameters: the caller receives its own reference and releases it
  // later, hence the AddRef. With no fixture alive it returns S_OK and a null pointer.
  static HRESULT Entry(IScriptingSystem** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
    return S_OK;
  }
};

/// The module object on a fake host with a workspace of projects and a scripting system.
class QuillworkModule : public test::FormTest {
protected:
  // The fakes are declared ahead of Module, so they are constructed before it and outlive it even
  // where TearDown does not run to its end. Scripting registers its library during construction,
  // before SetUp creates the module.
  TWorkspaceFixture Fixture;
  TScriptingSystemFixture Scripting;
  TFakeIClient Client;
  test::TLocalFileSystem FileSystem;
  test::TTempFolder Temp;
  TFakeIProject Project;
  // Held by unique_ptr so that a fake keeps its address when the vector grows; the workspace gives
  // out interface pointers to these objects.
  std::vector<std::unique_ptr<TFakeIDocument>> ProjectDocuments;
  ComPtr<TQuillworkModule> Module;
  /// The panel views the module handed to the host, by name.
  std::vector<AnsiString> Panels;

  // The handlers go in before the module is made, since the module adds its panel views while it
  // is being constructed; a later AddServerView handler would leave Panels empty.
  void SetUp() override {
    SetClient(&Client);
    Client.On.AddServerView = [this](IServerView* View) {
      Panels.push_back(WideToUtf8(OleCheck(&IServerView::GetViewName, View)));
    };
    Fixture.Workspace.On.DM_ProjectCount = [] { return Integer(1); };
    Fixture.Workspace.On.DM_Projects = [this](Integer) { return ComPtr<IProject>(&Project); };
    Project.On.DM_LogicalDocumentCount = [this] { return Integer(ProjectDocuments.size()); };
    // Reads the vector at the time of the call, so documents added after SetUp are seen too. The
    // index must lie between 0 and the count less one, as the subscript is not checked.
    Project.On.DM_LogicalDocuments = [this](Integer I) { return ComPtr<IDocument>(ProjectDocuments[size_t(I)].get()); };
    Module = TAbstractTextModule::New<TQuillworkModule>(&Client);
  }
  // The module is released while the client is still set, and messages it left in the queue run
  // before the client goes. Clearing the client first would leave both steps without a host.
  void TearDown() override {
    Module = nullptr;
    Pump();
    SetClient(nullptr);
    FormTest::TearDown();
  }
  void AddProjectDocument(const char* FileName) {
    ProjectDocuments.push_back(std::make_unique<TFakeIDocument>());
    ProjectDocuments.back()->Results.DM_FileName = Utf8ToWide(FileName);
  }
  // A null document together with S_OK is a normal outcome: a cancelled question or an unknown
  // extension gives it. Callers therefore test the returned pointer, and the check here covers the
  // result code alone.
  ComPtr<IServerDocument> Create(const AnsiString& Kind, const AnsiString& FileName) {
    ComPtr<IServerDocument> Doc;
    EXPECT_EQ(Module->CreateDocument(Utf8ToWide(Kind), Utf8ToWide(FileName), Doc.Put()), S_OK);
    return Doc;
  }
  // Casts across from the interface to the object behind it to reach its run-time class name. Null
  // becomes "nil", so a table can expect "no document" like any class name.
  static AnsiString ClassOf(const ComPtr<IServerDocument>& Doc) {
    return Doc ? dynamic_cast<TObject*>(Doc.Get())->ClassName() : AnsiString("nil");
  }
  static AnsiString Get(HRESULT (IServerDocument::*Read)(WideString*), const ComPtr<IServerDocument>& Doc) {
    return WideToUtf8(OleCheck(Read, Doc));
  }
  // The text passes through a string list, which splits it into lines and joins them again on
  // saving. Where a test compares a form file byte for byte, it writes the file with a binary
  // std::ofstream instead.
  void WriteFile(const AnsiString& Name, const AnsiString& Text) {
    TStringList L;
    L.SetText(Text);
    L.SaveToFile(Temp.Path(std::string(Name)));
  }
};

// Walks the kinds a new document can have and checks what follows from each. The kinds are written
// in mixed letter case on purpose: "QuillworkDSForm" and "quillworkvbsform" must match like the
// upper-case ones.
TEST_F(QuillworkModule, NewDocumentsTakeTheirKindClassNameAndComments) {
  const struct {
    const char* Kind;
    const char* Class;
    // What GetKind answers afterwards, which is the language and no longer the sort of document:
    // QUILLWORKDSUNIT, QUILLWORKDSFORM and QUILLWORKDSDATAMODULE all report QUILLWORKDS.
    const char* ServerKind;
    const char* Extension;
    const char* CommentStart;
    const char* CommentEnd;
  } Cases[] = {
      {"QUILLWORKDSUNIT", "TDSScriptDocument", "QUILLWORKDS", ".pas", "{", "}"},
      {"QuillworkDSForm", "TDSScriptFormDocument", "QUILLWORKDS", ".pas", "{", "}"},
      {"QUILLWORKDSDATAMODULE", "TDSScriptDMDocument", "QUILLWORKDS", ".pas", "{", "}"},
      {"QUILLWORKVBSUNIT", "TVBSScriptDocument", "QUILLWORKVBS", ".vbs", "'", ""},
      {"quillworkvbsform", "TVBSScriptFormDocument", "QUILLWORKVBS", ".vbs", "'", ""},
      {"QUILLWORKVBSDATAMODULE", "TVBSScriptDMDocument", "QUILLWORKVBS", ".vbs", "'", ""},
      {"QUILLWORKJSUNIT", "TJSScriptDocument", "QUILLWORKJS", ".js", "/*", "*/"},
      {"QUILLWORKJSFORM", "TJSScriptFormDocument", "QUILLWORKJS", ".js", "/*", "*/"},
      {"QUILLWORKJSDATAMODULE", "TJSScriptDMDocument", "QUILLWORKJS", ".js", "/*", "*/"},
      {"QUILLWORKBAS", "TBasScriptDocument", "QUILLWORKBAS", ".bas", "'", ""},
      {"QUILLWORKTCL", "TScriptDocument", "QUILLWORKTCL", ".tcl", "{", "}"},
      {"QUILLWORKINCLUDE", "TDSScriptDocument", "QUILLWORKINCLUDE", ".inc", "{", "}"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Kind);
    ComPtr<IServerDocument> Doc = Create(C.Kind, "Quillwork");
    ASSERT_TRUE(Doc);
    EXPECT_EQ(ClassOf(Doc), C.Class);
    EXPECT_EQ(Get(&IServerDocument::GetKind, Doc), C.ServerKind);
    // The number comes from the module, the base name from the caller: "Quillwork" with kind
    // QUILLWORKVBSUNIT becomes "Quillwork1.vbs".
    EXPECT_EQ(Get(&IServerDocument::GetFileName, Doc), AnsiString("Quillwork1") + C.Extension);
    auto* Text = dynamic_cast<TTextDocument*>(Doc.Get());
    EXPECT_EQ(Text->GetCommentStart(), C.CommentStart);
    EXPECT_EQ(Text->GetCommentEnd(), C.CommentEnd);
    EXPECT_TRUE(Supports(Doc, IScriptTextDocument::IID));
    // Closing the document gives its name back. Otherwise the second row, which also makes a .pas
    // file, would get Quillwork2.pas where Quillwork1.pas is expected.
    OleCheck(Module->DestroyDocument(Doc.Get()));
  }
}

// Project documents occupy numbers 1 and 2, so the first free number is 3. The caller's "x.js"
// leaves no trace in the result: the new name is built from the module's own base name, the number
// and the extension of the kind.
TEST_F(QuillworkModule, ANewNameSkipsTheNumbersProjectDocumentsUse) {
  AddProjectDocument("Quillwork1.pas");
  AddProjectDocument("QUILLWORK2.vbs");
  EXPECT_EQ(Get(&IServerDocument::GetFileName, Create("QUILLWORKJSUNIT", "x.js")), "Quillwork3.js")
      << "extensions do not matter, nor does letter case";
}

TEST_F(QuillworkModule, AKindWithoutARowAsksTheUser) {
  {
    // The scripted answer has to exist before Create, because the dialog opens and is answered
    // inside that call.
    TDialogScript Script{TDialogAnswer{mrCancel}};
    EXPECT_FALSE(Create("", "x")) << "the new project type dialog asks; cancelled";
    EXPECT_EQ(Script.Requests().size(), 1u);
  }
  Integer Asked = 0;
  Integer Answer = 0;
  // Replaces the dialog with a counter. The comma expression first counts the question and then
  // returns Answer, captured by reference, so assigning Answer later changes what the next
  // question returns: 0 counts as cancelled, 3 picks a Pascal-syntax unit.
  Module->ChooseNewDocumentKind = [&] { return ++Asked, Answer; };
  // This kind is known, so nobody is asked, yet it cannot start a new document; the result is null
  // and Asked stays 0.
  EXPECT_FALSE(Create("QUILLWORKINSTRUMENT", "x")) << "instruments are only opened";
  EXPECT_EQ(Asked, 0);
  EXPECT_FALSE(Create("", "x")) << "cancelled";
  EXPECT_EQ(Asked, 1);
  Answer = 3;
  EXPECT_EQ(ClassOf(Create("SOMETHINGELSE", "x")), "TDSScriptDocument");
  EXPECT_EQ(Asked, 2);
}

// Each file exists on disk, so it is opened and not created. The kind passed in is QUILLWORKTCL
// for every row, which shows that the extension and the form file's content pick the class, not
// the kind.
TEST_F(QuillworkModule, OpenedFilesTakeTheirKindFromExtensionAndFormFile) {
  const AnsiString DataModule =
      "object DM1: TDataModule1\n  OldCreateOrder = False\n  OnCreate = DMCreate\n"
      "  Left = 10\n  Top = 20\n  Height = 150\n  Width = 215\nend\n";
  const AnsiString Form = "object Form1: TForm1\n  Left = 10\n  Caption = 'Form1'\nend\n";
  const struct {
    const char* File;
    const char* FormText;  // nullptr: no form file
    const char* Class;
  } Cases[] = {
      {"Main.PAS", nullptr, "TDSScriptDocument"},
      {"Data.pas", DataModule.c_str(), "TDSScriptDMDocument"},
      {"Dialog.pas", Form.c_str(), "TDSScriptFormDocument"},
      {"Dialog.vbs", Form.c_str(), "TVBSScriptFormDocument"},
      {"Data.js", DataModule.c_str(), "TJSScriptDMDocument"},
      {"Script.tcl", nullptr, "TScriptDocument"},
      {"Meter.Instrument", nullptr, "TInstrumentScriptDocument"},
      {"meter2.instrument", nullptr, "TInstrumentScriptDocument"},
      {"Notes.txt", nullptr, "nil"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    WriteFile(C.File, "x");
    // The form file must be in place before Create, since the class of the document is chosen
    // there: Data.pas with a data module beside it becomes TDSScriptDMDocument, and Dialog.pas
    // with a form TDSScriptFormDocument.
    if (C.FormText) WriteFile(ChangeFileExt(C.File, ".dfm"), C.FormText);
    ComPtr<IServerDocument> Doc = Create("QUILLWORKTCL", Temp.Path(C.File));
    EXPECT_EQ(ClassOf(Doc), C.Class);
    // Notes.txt yields no document, so there is nothing to destroy in that row.
    if (Doc) OleCheck(Module->DestroyDocument(Doc.Get()));
  }
}

// A form file that is a named pipe is refused with the reason, never opened and waited on:
// nobody may ever write to it.
TEST_F(QuillworkModule, AFormFileThatIsNoRegularFileIsRefusedNotWaitedOn) {
  WriteFile("Dialog.pas", "x");
  // The pipe takes the very name the file service derives from Dialog.pas, so both ways of reading
  // the form file below run into it.
  test::TNamedPipe Pipe(Temp.Path("Dialog.dfm"));
  ASSERT_TRUE(Pipe.Made());
  const AnsiString Refused = "Cannot open file \"" + Pipe.Path() + "\". not a regular file";
  // A reader that waits gets a writer after a while, and fails the test rather than hanging it.
  EXPECT_TRUE(Pipe.EndsWithoutWaiting([&] {
    try {
      // Called directly, the function lets the exception out, and its message can be compared.
      // Through the module the same failure arrives as an error dialog and a null document.
      IsDataModuleUnit(Temp.Path("Dialog.pas"));
      ADD_FAILURE() << "a data module's form file is read";
    } catch (const EFOpenError& E) {
      EXPECT_EQ(E.Message, Refused);
    }
    ComPtr<IServerDocument> Doc;
    // The module tells the person why the document did not open.
    TDialogScript Dialogs{{mrOk}};
    // The result code is left unchecked on purpose; what counts is that no document comes back and
    // that one dialog was shown.
    Module->CreateDocument(u"QUILLWORKTCL", Utf8ToWide(Temp.Path("Dialog.pas")), Doc.Put());
    EXPECT_FALSE(Doc) << "opening the unit reads its form file";
    // A failed ASSERT leaves only this lambda, so EndsWithoutWaiting still gets to finish and
    // report.
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_EQ(Dialogs.Requests()[0].Caption, "Error");
  })) << "the pipe was opened and waited on";
}

// Checks that the debugger part is reached by interface query on the module and shares the
// module's life.
TEST_F(QuillworkModule, TheModuleAnswersItsInterfacesAndItsDebuggerUIPart) {
  ComPtr<IScriptDebuggerUI> UI;
  ASSERT_TRUE(Supports(ComPtr<IServerModule>(Module.Get()), UI));
  // The query has to give the module's own part and not a fresh object, so the two pointers are
  // the same.
  EXPECT_EQ(UI.Get(), static_cast<IScriptDebuggerUI*>(Module->DebuggerUI()));
  // Taken while UI already holds a reference. Copying the part's pointer must then raise the
  // module's count by exactly one, which shows that a holder of the part keeps the whole module
  // alive.
  const Integer Before = Module->RefCount();
  ComPtr<IScriptDebuggerUI> Second = UI;
  EXPECT_EQ(Module->RefCount(), Before + 1) << "the part counts on the module";
  ComPtr<IScriptModuleServices> Services;
  ASSERT_TRUE(Supports(ComPtr<IServerModule>(Module.Get()), Services));
  EXPECT_NE(Services->GetDataModuleManager(), nullptr);
  EXPECT_TRUE(Supports(ComPtr<IServerModule>(Module.Get()), IObjectInspectorAccess::IID));
  EXPECT_EQ(WideToUtf8(OleCheck(&IServerModule::GetModuleName, ComPtr<IServerModule>(Module.Get()))), "Quillwork");
  for (const char* Page : {"General", "Display", "Colors"})
    EXPECT_NE(Module->FindOptionsPageClass(Page), nullptr) << "the text editor's page " << Page;
}

// The order of the names is part of the check, since Panels records the views as the module adds
// them. The second half follows one refresh in a paused state and one after the script ended.
TEST_F(QuillworkModule, TheDebugPanelsGoToTheHostAndRefreshWhenItAsks) {
  EXPECT_EQ(Panels, (std::vector<AnsiString>{"QuillworkBreakPoints", "QuillworkCallStack", "QuillworkWatchList",
                                             "QuillworkComponentPalette",
                                             "QuillworkObjectInspector"}));
  ASSERT_NE(Module->CallStackForm(), nullptr);
  ASSERT_NE(WatchListForm(), nullptr);
  EXPECT_EQ(Module->CallStackForm()->Caption(), "Call Stack");
  EXPECT_EQ(WatchListForm()->Caption(), "Watch List");

  // A local object whose address goes into the fixture, so the pointer is cleared at the end of
  // the test, before TearDown releases the module.
  TFakeIScriptDebugger Debugger;
  Scripting.System.Results.GetDebugger = &Debugger;
  Module->CallStackForm()->Show();
  ShowEvaluateForm("");
  ASSERT_NE(EvaluateForm(), nullptr);
  // State 3 stands for a paused script and state 0 for none running. The same RefreshDebugPanels
  // call keeps the evaluate dialog in the first case and closes it in the second.
  Debugger.Results.GetState = 3;
  OleCheck(Module->DebuggerUI()->RefreshDebugPanels());
  EXPECT_NE(EvaluateForm(), nullptr) << "paused: the dialog stays";
  EXPECT_GT(Debugger.FakeJournal().Count("EnumCallStack"), 0u) << "the call stack was read";
  Debugger.Results.GetState = 0;
  OleCheck(Module->DebuggerUI()->RefreshDebugPanels());
  EXPECT_EQ(EvaluateForm(), nullptr) << "the script ended: the dialog closes";
  Module->CallStackForm()->Hide();
  Scripting.System.Results.GetDebugger = nullptr;
}

// The execution point is stored by file name, so it has to follow a rename. The notification
// carries the old name, and the new one is read from the document.
TEST_F(QuillworkModule, ARenameMovesTheExecutionPointItsDocumentHolds) {
  TFakeIServerDocument Document;
  TFakeIScriptDocumentDebuggerUI DocumentUI;
  // Lets the fake document answer a query for the debugger interface, so that ShowExecutionPoint
  // has something to place the point on and can report Found.
  Document.FakeAnswer(IScriptDocumentDebuggerUI::IID, &DocumentUI);
  Client.Results.OpenDocument = &Document;
  LongBool Found = 0;
  OleCheck(Module->DebuggerUI()->ShowExecutionPoint(u"/s/Unit1.pas", 3, &Found));
  ASSERT_TRUE(Found);
  // The document already has a new name here, but the old name in the notification is Unit9.pas,
  // which is not where the point is. The stored name must stay Unit1.pas.
  Document.Results.GetFileName = u"/s/Other.pas";
  ComPtr<INotification> Unrelated(
      TDocumentNotification::CreateForRename(cDocumentNameChanging, &Document, "/s/Unit9.pas"));
  OleCheck(Module->ReceiveNotification(Unrelated.Get()));
  EXPECT_EQ(Module->DebuggerUI()->ExecutionPointFile(), "/s/Unit1.pas");
  Document.Results.GetFileName = u"/s/Renamed.pas";
  // The old name is given in capitals and still matches "/s/Unit1.pas": file names are compared
  // without regard to letter case.
  ComPtr<INotification> Rename(
      TDocumentNotification::CreateForRename(cDocumentNameChanging, &Document, "/S/UNIT1.PAS"));
  OleCheck(Module->ReceiveNotification(Rename.Get()));
  EXPECT_EQ(Module->DebuggerUI()->ExecutionPointFile(), "/s/Renamed.pas");
  Client.Results.OpenDocument = nullptr;
}

/// A Pascal-syntax unit of five lines opened by the module, and the host's debugger, breakpoint
/// list and status bar.
class ScriptDocumentCommands : public QuillworkModule {
protected:
  TFakeIScriptDebugger Debugger;
  TFakeIScriptBreakPointList BreakPoints;
  TFakeIGUIManager GUI;
  // One journal for the debugger, the breakpoint list and the scripting system, so that the order
  // of calls across the three can be checked.
  idl::TFakeJournal Journal;
  ComPtr<IServerDocument> Doc;
  // A second view of the object Doc holds, without a reference of its own. It must be cleared
  // together with Doc, as it dangles once the document is gone.
  TScriptDocument* Script = nullptr;
  AnsiString Hint;

  // The host's answers are set after the module exists but before the document is created and
  // loaded, so the document finds a debugger and a breakpoint list from its start.
  void SetUp() override {
    QuillworkModule::SetUp();
    Scripting.System.Results.GetDebugger = &Debugger;
    Scripting.System.Results.GetBreakPointList = &BreakPoints;
    Client.Results.GetGUIManager = &GUI;
    GUI.On.StatusBar_SetState = [this](Integer Pane, const WideString& Text) {
      // Other panes are ignored; the run hint of the document appears in pane 3.
      if (Pane == 3) Hint = WideToUtf8(Text);
    };
    for (idl::TFake* F : std::initializer_list<idl::TFake*>{&Debugger, &BreakPoints, &Scripting.System})
      F->ShareJournal(Journal);
    WriteFile("Unit1.pas", "unit Unit1;\ninterface\nimplementation\nbegin\nend.\n");
    Doc = Create("QUILLWORKDSUNIT", Temp.Path("Unit1.pas"));
    LongBool Loaded = 0;
    OleCheck(Doc->DoFileLoad(&Loaded));
    Script = dynamic_cast<TScriptDocument*>(Doc.Get());
    ASSERT_TRUE(Script);
    // Creating and loading the document may already have reached the fakes. Clearing lets a test
    // count from zero, as the check that a run sends nothing at first does.
    Journal.Clear();
  }
  // The document is closed while the debugger and breakpoint list are still answered. A test that
  // closed it itself sets Doc to null, and then this step is skipped.
  void TearDown() override {
    if (Doc) OleCheck(Module->DestroyDocument(Doc.Get()));
    Doc = nullptr;
    Script = nullptr;
    Scripting.System.Results.GetDebugger = nullptr;
    Scripting.System.Results.GetBreakPointList = nullptr;
    Client.Results.GetGUIManager = nullptr;
    QuillworkModule::TearDown();
  }
  bool Can(HRESULT (TScriptDocument::*State)(LongBool*)) { return OleCheck(State, Script) != 0; }
  AnsiString Marks() {
    AnsiString S;
    for (Integer L = 0; L < Script->GetLineCount(); ++L)
      S += HasLineStyle(Script->ActivePane(), L, cBreakpointStyle)           ? 'B'
           : HasLineStyle(Script->ActivePane(), L, cDisabledBreakpointStyle) ? 'D'
                                                                             : '.';
    return S;
  }
};

// Fixes the order of the views, on which other tests depend when they take view 0 as the editor.
// The code explorer comes second and is marked as a panel.
TEST_F(ScriptDocumentCommands, TheDocumentHasItsEditorThenItsCodeExplorer) {
  std::vector<std::string> Views;
  for (Integer I = 0; I < OleCheck(&IServerDocument::GetCount, Doc); ++I) {
    ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Doc, I);
    Views.push_back(WideToUtf8(OleCheck(&IServerView::GetViewName, ComPtr<IServerView>(View))) +
                    (OleCheck(&IServerView::GetIsPanel, ComPtr<IServerView>(View)) ? " panel" : ""));
  }
  EXPECT_EQ(Views, (std::vector<std::string>{"ScriptEditor", "QuillworkCodeExplorer panel"}));
  EXPECT_NE(dynamic_cast<TScriptEditor*>(Script->Window()), nullptr);
  EXPECT_NE(dynamic_cast<TScriptEditSource*>(Script->Window()->Source()), nullptr);
  EXPECT_NE(dynamic_cast<TTextParser*>(Script->Window()->Parser()), nullptr);
  // Code hints are switched on after the fixture's document was opened, so a second document is
  // opened to look for the hint window.
  Initialize_CodeHints();
  TScopeExit Stop([] { Finalize_CodeHints(); });
  WriteFile("Unit2.pas", "unit Unit2;\ninterface\nimplementation\nbegin\nend.\n");
  ComPtr<IServerDocument> Other = Create("QUILLWORKDSUNIT", Temp.Path("Unit2.pas"));
  // Scope guards run in reverse order of declaration: the second document closes first, and only
  // then are the code hints shut down.
  TScopeExit Close([&] { OleCheck(Module->DestroyDocument(Other.Get())); });
  auto* OtherScript = dynamic_cast<TScriptDocument*>(Other.Get());
  LongBool Loaded = 0;
  OleCheck(Other->DoFileLoad(&Loaded));
  ASSERT_TRUE(OtherScript && OtherScript->Window());
  EXPECT_NE(FindEditHint(OtherScript->Window()->FirstPane()), nullptr) << "code insight in the editor";
}

// Each row sets the host's state and compares the answers of the command queries. Paused allows
// everything, running allows only Stop, and idle allows Run and the steps; adding or toggling a
// breakpoint is allowed in each row.
TEST_F(ScriptDocumentCommands, TheStateRulesFollowTheHostAndTheBusyFlag) {
  using D = TScriptDocument;
  const struct {
    Byte State;
    bool Busy;
    bool Run, Step, Stop, Evaluate;
  } Cases[] = {
      {0, false, true, true, false, false},
      {2, false, false, false, true, false},
      {3, false, true, true, true, true},
      {0, true, false, false, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(C.State) << (C.Busy ? " busy" : ""));
    Debugger.Results.GetState = C.State;
    // Run merely queues its work, so the document is busy while the host still reports state 0. In
    // that row Stop is offered and Run is not, which keeps a second run from being queued.
    if (C.Busy) OleCheck(Script->Run());
    EXPECT_EQ(Can(&D::CanRun), C.Run);
    EXPECT_EQ(Can(&D::CanRunToCursor), C.Run);
    EXPECT_EQ(Can(&D::CanStepInto), C.Step);
    EXPECT_EQ(Can(&D::CanStepOver), C.Step);
    EXPECT_EQ(Can(&D::CanStop), C.Stop);
    EXPECT_EQ(Can(&D::CanShowEvaluateDialog), C.Evaluate);
    EXPECT_TRUE(Can(&D::CanAddBreakPoint));
    EXPECT_TRUE(Can(&D::CanToggleBreakPoint));
    // Drops the run queued by the busy row, so that it does not fire in a later message loop.
    CancelDelayedCalls(Script);
  }
}

// Follows one run from command to host. Run returns at once with the busy flag set; the pump then
// calls PrepareScript for the document's file and Run after it.
TEST_F(ScriptDocumentCommands, ARunWaitsForTheMessageLoopAndPreparesTheFile) {
  // The fake host reports state 3 once a script was prepared. Without this handler the state would
  // not change, and the run would stop after the preparation, as the next test shows.
  Scripting.System.On.PrepareScript = [this](const WideString&) { Debugger.Results.GetState = 3; };
  OleCheck(Script->Run());
  EXPECT_TRUE(Script->Busy());
  EXPECT_EQ(Journal.Count(), 0u) << "nothing reaches the host inside the command";
  Pump();
  EXPECT_FALSE(Script->Busy());
  EXPECT_NE(
      std::find(Journal.Texts().begin(), Journal.Texts().end(), "PrepareScript('" + Temp.Path("Unit1.pas") + "')"),
      Journal.Texts().end());
  EXPECT_EQ(Journal.Last(), "Run(<Variant>)");
  EXPECT_EQ(Hint, "Use Ctrl+Break to pause the script.");
  // The document gives 2, running, although the fake host answers 3. The hint therefore stays
  // until the next state query, here CanRun, sees the host's state.
  EXPECT_EQ(Script->DebuggerState(), 2);
  // The query is made for its effect on the hint; its answer is thrown away. The temporary holding
  // the answer lives until the end of the full expression, so the pointer is good during the call.
  OleCheck(Script->CanRun(std::make_unique<LongBool>().get()));
  EXPECT_EQ(Hint, "") << "the host paused: the hint goes";
}

TEST_F(ScriptDocumentCommands, WithoutAPreparedScriptNothingRunsAndNoHintShows) {
  // No PrepareScript handler is set here, so preparing leaves the host's state as it was. All
  // three commands must then give up in the same way and drop the busy flag.
  for (auto Command : {&TScriptDocument::Run, &TScriptDocument::RunToCursor, &TScriptDocument::StepInto}) {
    Journal.Clear();
    OleCheck((Script->*Command)());
    Pump();
    EXPECT_FALSE(Script->Busy());
    // The preparation is the last call but one; one more call to the host follows it, and the
    // failure message shows which.
    EXPECT_EQ(Journal.Texts()[Journal.Count() - 2].rfind("PrepareScript", 0), 0u) << Journal.Last();
    EXPECT_EQ(Hint, "");
  }
}

// Closing a document has to cancel its queued calls. If StepOver survived, the pump would run it
// on a destroyed object; the empty journal shows that it did not reach the host.
TEST_F(ScriptDocumentCommands, ADeferredCallNeverReachesAClosedDocument) {
  Debugger.Results.GetState = 3;
  OleCheck(Script->StepOver());
  OleCheck(Module->DestroyDocument(Doc.Get()));
  Doc = nullptr;
  Script = nullptr;
  Pump();
  EXPECT_EQ(Journal.Count(), 0u);
}

TEST_F(ScriptDocumentCommands, AHostWithoutADebuggerGetsAClearMessage) {
  Scripting.System.Results.GetDebugger = nullptr;
  // The command itself succeeds, since it does nothing but queue. The failure comes up inside the
  // pump, so the scripted dialog has to be in place before that.
  OleCheck(Script->Run());
  TDialogScript Dialogs{{mrOk}};
  Pump();
  ASSERT_EQ(Dialogs.Requests().size(), 1u);
  EXPECT_EQ(Dialogs.Requests()[0].Caption, "Error");
  // The busy flag must fall on the failing path too, or the document would refuse further runs.
  EXPECT_FALSE(Script->Busy());
}

// Toggling goes one way and marks come back another. The command asks the list with Find and calls
// Add or Remove; the line marks change when the host's notification arrives.
TEST_F(ScriptDocumentCommands, BreakpointsGoThroughTheHostsListAndComeBackAsMarks) {
  Script->SetCaretPos(0, 2, false);
  BreakPoints.Results.Find = 0;
  OleCheck(Script->ToggleBreakPointAtCaret());
  EXPECT_EQ(Journal.Last(), "Add('" + Temp.Path("Unit1.pas") + "', 2, '', True)");
  BreakPoints.Results.Find = -1;
  OleCheck(Script->ToggleBreakPointAtCaret());
  EXPECT_EQ(Journal.Last(), "Remove('" + Temp.Path("Unit1.pas") + "', 2)");
  EXPECT_EQ(Marks(), "......") << "marks wait for the host";

  TFakeIBreakPoint Point;
  // The path is in capitals here, and the mark must still appear, as file names match without
  // regard to letter case.
  Point.Results.GetFileName = Utf8ToWide(UpperCase(Temp.Path("Unit1.pas")));
  Point.Results.GetLine = 2;
  Point.Results.GetEnabled = -1;
  TFakeIBreakPointNotification Change;
  Change.Results.GetBreakPoint = &Point;
  // Sends one change to the document. From the marks that follow, code 0 adds a breakpoint, 1
  // removes it, and 2 shows it again with its present enabled state.
  auto Notify = [&](Integer Code) {
    Change.Results.GetCode = Code;
    Script->HandleNotification(&Change);
  };
  Notify(0);
  EXPECT_EQ(Marks(), "..B...");
  Point.Results.GetEnabled = 0;
  Notify(2);
  EXPECT_EQ(Marks(), "..D...");
  // While this flag is set the document ignores breakpoint notifications. It uses the flag during
  // its own calls to the list, so that it does not react to changes it caused.
  Script->SuppressBreakPointNotifications = true;
  Notify(1);
  EXPECT_EQ(Marks(), "..D...") << "suppressed";
  Script->SuppressBreakPointNotifications = false;
  // The same file name in another folder: the whole path decides, so the removal must leave this
  // document's mark alone.
  Point.Results.GetFileName = u"/elsewhere/Unit1.pas";
  Notify(1);
  EXPECT_EQ(Marks(), "..D...") << "another file";
  Point.Results.GetFileName = Utf8ToWide(Temp.Path("Unit1.pas"));
  Notify(1);
  EXPECT_EQ(Marks(), "......");
  Change.Results.GetBreakPoint = nullptr;
}

// The marks are placed through the interface the debugger uses, not through the class. Placing
// also moves the caret, and a second execution point takes away the first.
TEST_F(ScriptDocumentCommands, TheDebuggerMarksTheExecutionPointAndTheErrorLine) {
  IScriptDocumentDebuggerUI& UI = *Script;
  TTextView* Pane = Script->ActivePane();
  OleCheck(UI.PlaceExecutionPoint(3));
  EXPECT_TRUE(HasExecutionPointMark(Pane, 3));
  EXPECT_EQ(Pane->EditSource()->Caret(), TPoint(0, 3));
  OleCheck(UI.PlaceExecutionPoint(1));
  EXPECT_FALSE(HasExecutionPointMark(Pane, 3)) << "one execution point";
  OleCheck(UI.RemoveExecutionPoint());
  EXPECT_FALSE(HasExecutionPointMark(Pane, 1));
  // The line comes first and the column second, while a TPoint has the column first:
  // PlaceErrorLine(2, 4) puts the caret at TPoint(4, 2).
  OleCheck(UI.PlaceErrorLine(2, 4));
  EXPECT_TRUE(HasErrorLineMark(Pane, 2));
  EXPECT_EQ(Pane->EditSource()->Caret(), TPoint(4, 2));
  OleCheck(UI.RemoveErrorLine());
  EXPECT_FALSE(HasErrorLineMark(Pane, 2));
}

TEST_F(ScriptDocumentCommands, EvaluateTakesTheSelectionOrTheWordAtTheCaret) {
  const struct {
    const char* Name;
    Byte State;
    TPoint SelStart, SelEnd;  // equal: no selection
    const char* Shown;        // nullptr: no dialog
  } Cases[] = {
      {"a selection", 3, {0, 0}, {11, 0}, "unit Unit1;"},
      {"the word at the caret", 3, {6, 0}, {6, 0}, "Unit1"},
      {"blanks at the caret", 3, {0, 5}, {0, 5}, ""},
      {"not paused", 2, {6, 0}, {6, 0}, nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Debugger.Results.GetState = C.State;
    Debugger.FakeJournal().Clear();
    TEasyEditSource* Source = Script->ActivePane()->EditSource();
    Source->SetCaret(C.SelEnd);
    // The selection is set after the caret. Equal ends select nothing, and then the word at the
    // caret is what counts.
    Source->SetSelection(C.SelStart, C.SelEnd);
    OleCheck(Script->ShowEvaluateDialog());
    if (!C.Shown) {
      EXPECT_EQ(EvaluateForm(), nullptr);
      continue;
    }
    ASSERT_NE(EvaluateForm(), nullptr);
    EXPECT_EQ(EvaluateForm()->txtExpression->GetText(), C.Shown);
    EXPECT_EQ(Debugger.FakeJournal().Count("Evaluate") > 0, *C.Shown != 0) << "evaluated at once unless empty";
    // The dialog has to be gone before the next row: the last row expects no evaluate form, which
    // would fail if an earlier one stayed open.
    CloseEvaluateForm();
    Pump();
  }
}

// Both commands ask in a dialog and then call the host's list. A watch takes the word at the caret
// as its proposal and shows the watch panel afterwards.
TEST_F(ScriptDocumentCommands, AddWatchAndAddBreakPointAskAndGoToTheHostsLists) {
  TFakeIScriptWatchList Watches;
  Watches.ShareJournal(Journal);
  Scripting.System.Results.GetWatchList = &Watches;
  std::vector<std::string> Shown;
  GUI.On.SetPanelVisibleInCurrentForm = [&](const WideString& Name, LongBool) { Shown.push_back(WideToUtf8(Name)); };
  Script->SetCaretPos(7, 0, false);
  {
    TDialogScript Dialogs{{mrCancel}};
    OleCheck(Script->AddWatch());
    // None pending means the dialog did open and took the cancel; without this check, a command
    // that did nothing would pass as well.
    EXPECT_EQ(Dialogs.Pending(), 0u);
    EXPECT_EQ(Journal.Count(), 0u) << "cancelled: nothing added";
  }
  TDialogAnswer Ok;
  AnsiString Proposed;
  // Runs on the open dialog before it closes. It reads what the dialog proposes and changes
  // nothing, so the proposal is what gets added. The cast relies on the dialog being a TfrmWatch.
  Ok.Apply = [&](TObject* F) { Proposed = static_cast<TfrmWatch*>(F)->txtExpression->GetText(); };
  {
    TDialogScript Dialogs{Ok};
    OleCheck(Script->AddWatch());
  }
  EXPECT_EQ(Proposed, "Unit1") << "the word at the caret";
  EXPECT_EQ(Journal.Last(), "Add('Unit1')");
  EXPECT_EQ(Shown, std::vector<std::string>{"QuillworkWatchList"});

  TDialogAnswer Breakpoint;
  Breakpoint.Apply = [&](TObject* F) {
    auto* D = static_cast<TfrmBreakPoint*>(F);
    D->cbxFileName->SetItemIndex(0);
    D->txtLineNumber->SetText("3");
  };
  TDialogScript Dialogs{Breakpoint};
  BreakPoints.Results.Find = 0;
  Client.On.GetServerModuleByName = [this](const WideString&) { return ComPtr<IServerModule>(Module.Get()); };
  Client.On.GetDocumentByPath = [this](const WideString&) { return Doc; };
  OleCheck(Script->AddBreakPoint());
  EXPECT_EQ(Journal.Last(), "Add('" + Temp.Path("Unit1.pas") + "', 2, '', True)");
  Client.On.GetServerModuleByName = nullptr;
  Client.On.GetDocumentByPath = nullptr;
  Scripting.System.Results.GetWatchList = nullptr;
}

TEST_F(ScriptDocumentCommands, AddedAndJoinedLinesMoveTheHostsBreakpoints) {
  const AnsiString File = Temp.Path("Unit1.pas");
  const struct {
    const char* Name;
    TPoint Caret;
    // With ecNone the row types no command; it replaces a selection through Typed instead.
    TEditorCommand Command;
    std::vector<std::string> Told;  // after the file name
    const char* Marks;              // with a breakpoint on line 3 before the edit
    // Used only where Typed is set. Such rows swap as many line breaks as they remove, for example
    // the one in {2, 2} to {4, 3} for the one in "X;\n  Y", so no line moves and the list hears
    // nothing.
    TPoint SelectedTo{-1, -1};      // a selection from the caret replaced by Typed in one edit
    const char* Typed = nullptr;
  } Cases[] = {
      {"Enter at column 0 moves the line down", {0, 2}, ecNewLine, {"LinesShifted(2, True)"}, "....B.."},
      {"Enter inside a line moves the lines below", {3, 2}, ecNewLine, {"LinesShifted(3, True)"}, "....B.."},
      {"Enter at the end of a line", {14, 2}, ecNewLine, {"LinesShifted(3, True)"}, "....B.."},
      {"Delete at the end joins the next line, whose breakpoint goes",
       {14, 2},
       ecDeleteCharRight,
       {"Find(3)", "Remove(3)", "LinesShifted(3, False)"},
       "....."},
      {"Backspace at column 0 joins the line to the one above",
       {0, 3},
       ecDeleteCharLeft,
       {"Find(3)", "Remove(3)", "LinesShifted(3, False)"},
       "....."},
      {"Delete inside a line moves no line", {1, 2}, ecDeleteCharRight, {}, "...B.."},
      {"Two whole lines replaced by two keep the breakpoint on the second",
       {0, 2},
       ecNone,
       {},
       "...B..",
       {0, 4},
       "  A := 1;\n  B := 2;\n"},
      {"Two lines replaced by two in one edit keep it", {2, 2}, ecNone, {}, "...B..", {4, 3}, "X;\n  Y"},
  };
  const AnsiString Text = Script->ActivePane()->EditSource()->Text();
  std::vector<bool> Suppressed;
  BreakPoints.On.LinesShifted = [&](const WideString&, Integer, LongBool) {
    // Records the flag at the moment of the host call, which is the only time it should be set.
    Suppressed.push_back(Script->SuppressBreakPointNotifications);
  };
  BreakPoints.On.Find = [](const WideString&, Integer Line) { return LongBool(Line == 3 ? -1 : 0); };
  TFakeIBreakPoint Point;
  Point.Results = {Utf8ToWide(File), 3, WideString(), -1};
  TFakeIBreakPointNotification Added;
  Added.Results.GetBreakPoint = &Point;
  // What the host's list holds for the file, which lines shown again are marked from.
  TFakeIFileBreakPointList OfFile;
  OfFile.Results.GetCount = 1;
  OfFile.Results.GetItem = static_cast<IInterface*>(&Point);
  BreakPoints.Results.GetFileBreakPoints = &OfFile;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEasyEditSource* Source = Script->ActivePane()->EditSource();
    Source->SetText(Text);
    Script->HandleNotification(&Added);
    Journal.Clear();
    Suppressed.clear();
    Source->SetCaret(C.Caret);
    if (C.Typed) {
      // Selecting and replacing in one edit is the point of these rows: deleting first and typing
      // afterwards would move lines twice.
      Source->SetSelection(C.Caret, C.SelectedTo);
      Source->ReplaceSelection(C.Typed);
    } else {
      Script->ActivePane()->ExecuteCommand(C.Command);
    }
    std::vector<std::string> Told;
    // Copied by value because the file name is cut out of it: "LinesShifted('.../Unit1.pas', 2,
    // True)" becomes "LinesShifted(2, True)". Calls other than Find, Remove and LinesShifted are
    // left out.
    for (std::string Call : Journal.Texts()) {
      const std::string Prefix = "'" + File + "', ";
      if (const size_t At = Call.find(Prefix); At != std::string::npos) Call.erase(At, Prefix.size());
      for (const char* Kept : {"Find(", "Remove(", "LinesShifted("})
        if (Call.rfind(Kept, 0) == 0) Told.push_back(Call);
    }
    EXPECT_EQ(Told, C.Told);
    // Compares with a list of the same length holding only true, so rows that shift nothing pass
    // with an empty list.
    EXPECT_EQ(Suppressed, std::vector<bool>(Suppressed.size(), true)) << "the document ignores what it caused";
    EXPECT_FALSE(Script->SuppressBreakPointNotifications);
    EXPECT_EQ(Marks(), C.Marks);
  }
  // A list that fails is reported; the edit stands.
  BreakPoints.On.LinesShifted = [](const WideString&, Integer, LongBool) { throw Exception("The list is gone"); };
  TEasyEditSource* Source = Script->ActivePane()->EditSource();
  Source->SetText(Text);
  Source->SetCaret({0, 2});
  {
    TDialogScript Dialogs{{mrOk}};
    Script->ActivePane()->ExecuteCommand(ecNewLine);
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_EQ(Dialogs.Requests()[0].Caption, "Error");
  }
  // Six lines plus the new one: the text change stays although the host's list threw an exception.
  EXPECT_EQ(Source->LineCount(), 7);
  // The flag must be lowered on the throwing path as well. If it stayed up, the document would
  // ignore the host's notifications from then on.
  EXPECT_FALSE(Script->SuppressBreakPointNotifications);
  // The handlers and results refer to locals of this test, while BreakPoints lives on in the
  // fixture and closing the document in TearDown may still reach it.
  BreakPoints.On.LinesShifted = nullptr;
  BreakPoints.On.Find = nullptr;
  BreakPoints.Results.GetFileBreakPoints = nullptr;
  OfFile.Results.GetItem = nullptr;
  Added.Results.GetBreakPoint = nullptr;
}

// An instrument is a zip archive whose member "code" holds the script. The test loads, saves and
// copies such archives and looks into them afterwards to see that the other members are carried
// along.
TEST_F(QuillworkModule, AnInstrumentEditsItsCodeMemberAndKeepsTheOthers) {
  Initialize_XCeedApi();
  // Writes the members as files, zips them and deletes them again, so that a later archive does
  // not start with old files in the folder. An ASSERT in here leaves only the lambda.
  auto MakeArchive = [&](const AnsiString& Archive, std::vector<std::pair<const char*, const char*>> Members) {
    TStringList Files;
    ForceDirectories(Temp.Path("members"));
    for (const auto& [Name, Text] : Members) {
      WriteFile(AnsiString("members/") + Name, Text);
      Files.Add(Temp.Path(AnsiString("members/") + Name));
    }
    ASSERT_TRUE(CreateZipFile(Temp.Path(Archive), &Files, false));
    for (const auto& [Name, Text] : Members) DeleteFile(Temp.Path(AnsiString("members/") + Name));
  };
  auto Member = [&](const AnsiString& Archive, const char* Name) {
    const AnsiString Out = Temp.Path("out-" + Archive);
    ForceDirectories(Out);
    if (!ExtractFilesFromArchive(Temp.Path(Archive), Out, Name)) return AnsiString("<none>");
    TStringList L;
    L.LoadFromFile(Out + "/" + Name);
    return Trim(L.Text());
  };
  auto Names = [&](const AnsiString& Archive) {
    TStringList L;
    ListFilesFromArchive(Temp.Path(Archive), &L);
    // Sorted because the order inside the archive may change on a save; only the set of names
    // matters.
    L.Sort();
    return Trim(L.Text());
  };
  MakeArchive("Meter.Instrument",
              {{"config", "[Meter]"}, {"design", "object Meter end"}, {"code", "begin end."}, {"notes", "kept"}});
  ComPtr<IServerDocument> Doc = Create("QUILLWORKINSTRUMENT", Temp.Path("Meter.Instrument"));
  ASSERT_TRUE(Doc);
  ASSERT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
  auto* Script = dynamic_cast<TScriptDocument*>(Doc.Get());
  EXPECT_EQ(Trim(Script->ActivePane()->EditSource()->Text()), "begin end.");
  // The editor works with "pas" and not with the file's own extension, which is what gives the
  // script its Pascal syntax.
  EXPECT_EQ(Script->ActivePane()->Extension, "pas") << "an instrument script is a Pascal-syntax unit";

  Script->ActivePane()->EditSource()->SetText("begin X := 1; end.");
  // Saving has to replace "code" and leave the rest, including "notes", which has no part in the
  // script at all.
  EXPECT_TRUE(OleCheck(&IServerDocument::DoSafeFileSave, Doc, WideString(u"QUILLWORKINSTRUMENT")));
  EXPECT_EQ(Member("Meter.Instrument", "code"), "begin X := 1; end.");
  EXPECT_EQ(Names("Meter.Instrument"), "code\nconfig\ndesign\nnotes") << "every member kept";
  EXPECT_EQ(Member("Meter.Instrument", "design"), "object Meter end");

  Script->ActivePane()->EditSource()->SetText("begin X := 2; end.");
  // The new archive gets the edited code and also the members of the old one, while the old
  // archive keeps the code of its last save: X := 1 there, X := 2 in the copy.
  EXPECT_TRUE(OleCheck(&IServerDocument::DoSafeChangeFileNameAndSave, Doc, Utf8ToWide(Temp.Path("Copy.Instrument")),
                       WideString(u"QUILLWORKINSTRUMENT")));
  EXPECT_EQ(Member("Copy.Instrument", "code"), "begin X := 2; end.") << "saved under a new name";
  EXPECT_EQ(Member("Copy.Instrument", "config"), "[Meter]");
  EXPECT_EQ(Member("Meter.Instrument", "code"), "begin X := 1; end.") << "the original stays";
  OleCheck(Module->DestroyDocument(Doc.Get()));

  MakeArchive("Empty.Instrument", {{"config", "[Empty]"}});
  Doc = Create("QUILLWORKINSTRUMENT", Temp.Path("Empty.Instrument"));
  ASSERT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc)) << "no code member: the text stays empty";
  EXPECT_EQ(dynamic_cast<TScriptDocument*>(Doc.Get())->ActivePane()->Extension, "pas");
  OleCheck(Module->DestroyDocument(Doc.Get()));
  // Looks for leftovers after the loads and saves above. The comparison with 0 asks whether a name
  // starts with the prefix.
  for (const auto& Entry : std::filesystem::directory_iterator(GetTempPath()))
    EXPECT_EQ(Entry.path().filename().string().rfind("quillwork-instrument-", 0), std::string::npos)
        << "temporary folders are removed";
}

// What is dragged depends on the selection: a procedure name of the unit gives a RunScript
// command, other text a RunScriptText command, and an empty selection or an unknown file no data.
TEST_F(ScriptDocumentCommands, DraggedTextCarriesTheCommandThatRunsIt) {
  TFakeIDocument ProjectDocument;
  ProjectDocument.Results.DM_Project = &Project;
  TFakeIScriptUnit Unit;
  // Index 0 is a hit and -1 a miss. "Unit1" therefore counts as a procedure here, although in the
  // text it is the unit's name.
  Unit.On.IndexOfProcedure = [](const WideString& Text) { return Integer(Text == u"Unit1" ? 0 : -1); };
  Scripting.Files.Results.GetScriptUnit = &Unit;
  // The editor is the document's view 0. It is made the client's current view for the length of
  // the test and taken back at the end.
  Client.Results.GetCurrentView = OleCheck(&IServerDocument::GetView, Doc, Integer(0));
  const AnsiString File = Temp.Path("Unit1.pas");
  const struct {
    const char* Name;
    bool Known;  // the workspace knows the file
    const char* ProjectName;
    TPoint From, To;
    AnsiString Expected;  // empty: no drag data
  } Cases[] = {
      {"a procedure of the unit",
       true,
       "Tools",
       {5, 0},
       {10, 0},
       "ScriptingSystem:RunScript?ProjectName=Tools|ProcName=Unit1.pas>Unit1"},
      {"a procedure, no project name: the whole path",
       true,
       "",
       {5, 0},
       {10, 0},
       "ScriptingSystem:RunScript?ProjectName=|ProcName=" + File + ">Unit1"},
      {"two lines of text",
       true,
       "Tools",
       {0, 1},
       {14, 2},
       "ScriptingSystem:RunScriptText?Text=interface implementation"},
      {"nothing selected", true, "Tools", {3, 1}, {3, 1}, ""},
      {"a file the workspace does not know", false, "Tools", {5, 0}, {10, 0}, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Fixture.Workspace.Results.DM_GetDocumentFromPath = C.Known ? &ProjectDocument : nullptr;
    Scripting.Files.Results.GetProjectName = Utf8ToWide(C.ProjectName);
    Script->ActivePane()->EditSource()->SetSelection(C.From, C.To);
    // The caller owns the drag data, so it goes straight into a unique_ptr. A row without data
    // gives null, and the cast of null is null again.
    std::unique_ptr<TObject> Data(static_cast<TScriptView*>(Script->ActivePane())->CreateDragData());
    auto* Command = dynamic_cast<TProcessLauncherHGlobalData*>(Data.get());
    const AnsiString& Expected = C.Expected;
    ASSERT_EQ(Command != nullptr, !Expected.empty());
    if (!Command) continue;
    EXPECT_EQ(Command->Data, Expected);
    // One byte more than the text, for the closing zero.
    EXPECT_EQ(Command->DataSize(), Integer(Expected.size()) + 1);
    EXPECT_EQ(Command->ClipboardFormat(), 513);
  }
  Fixture.Workspace.Results.DM_GetDocumentFromPath = nullptr;
  Scripting.Files.Results.GetScriptUnit = nullptr;
  Client.Results.GetCurrentView = nullptr;
}

// When another unit of the same project is parsed, names in this text may have changed their
// meaning, so the lines from the first edited one on are painted again. ChangedFromLine holds that
// line, and -1 means nothing waits.
TEST_F(ScriptDocumentCommands, AUnitParsedAgainRepaintsTheChangedLinesOfItsProject) {
  // A unit that parses nothing: the test sends the notifications by hand and needs the unit only
  // for its file name.
  struct TParsedUnit : crossinfo::TUnit {
    using TUnit::TUnit;
    ComPtr<crossinfo::IModuleInfo> ParseText(const crossinfo::TUnitText&) override { return nullptr; }
    void SetModuleInfo(crossinfo::IModuleInfo*) override {}
  };
  TFakeIProject Other, Free;
  Other.Results.DM_ProjectFullPath = u"/p/Other.PrjScr";
  Project.Results.DM_ProjectFullPath = u"/p/Script.PrjScr";
  Free.Results.DM_ProjectFullPath = u"/p/Free.PrjScr";
  Fixture.Workspace.Results.DM_FreeDocumentsProject = &Free;
  TFakeIDocument InScript, InOther, InFree;
  InScript.Results.DM_Project = &Project;
  InOther.Results.DM_Project = &Other;
  InFree.Results.DM_Project = &Free;
  std::map<std::string, IDocument*> Known;
  // Looks the path up in Known at the time of the call, so each row can change what the workspace
  // knows. An unlisted path gives null.
  Fixture.Workspace.On.DM_GetDocumentFromPath = [&](const WideString& Path) {
    auto It = Known.find(WideToUtf8(Path));
    return ComPtr<IDocument>(It == Known.end() ? nullptr : It->second);
  };
  auto* Source = dynamic_cast<TScriptSource*>(Script->Window()->SecondPane()->EditSource());
  ASSERT_NE(Source, nullptr);
  const struct {
    const char* Name;
    IDocument* Own;    // the workspace document of the edited file
    IDocument* Other;  // the one of the parsed unit
    bool Repainted;
  } Cases[] = {
      {"a unit of the same project", &InScript, &InScript, true},
      {"a unit of another project", &InScript, &InOther, false},
      {"a free document", &InFree, &InFree, false},
      {"a file the workspace does not know", nullptr, &InScript, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Known.clear();
    if (C.Own) Known[Temp.Path("Unit1.pas")] = C.Own;
    Known["/p/Unit2.pas"] = C.Other;
    Source->ChangedFromLine = -1;
    Source->Insert({0, 3}, "x");
    Source->Insert({0, 1}, "y");
    Source->Insert({0, 4}, "z");
    EXPECT_EQ(Source->ChangedFromLine, 1) << "the first line changed";
    crossinfo::TUnitRef Unit(new TParsedUnit("/p/Unit2.pas"));
    // The same unit is reported twice. ccAdded must leave the pending line alone, and ccParsed
    // resets it to -1 if the unit belongs to the same project.
    Script->ScriptUnitChanged(Unit.Get(), crossinfo::ccAdded);
    EXPECT_EQ(Source->ChangedFromLine, 1) << "only a parse counts";
    Script->ScriptUnitChanged(Unit.Get(), crossinfo::ccParsed);
    EXPECT_EQ(Source->ChangedFromLine, C.Repainted ? -1 : 1);
  }
  crossinfo::TUnitRef Own(new TParsedUnit(Temp.Path("Unit1.pas")));
  Script->ScriptUnitChanged(Own.Get(), crossinfo::ccParsed);
  EXPECT_EQ(Source->ChangedFromLine, -1) << "the document's own unit";
  Fixture.Workspace.On.DM_GetDocumentFromPath = nullptr;
  Fixture.Workspace.Results.DM_FreeDocumentsProject = nullptr;
}

// Error marks come from the compile errors of a parse and are replaced as a whole. They stay if
// the parse was of another unit or gave no module info.
TEST_F(ScriptDocumentCommands, EachParseOfItsUnitReplacesTheErrorMarks) {
  // The script engine and its Pascal runner have to be registered before the first ParseText,
  // since that is where the error messages come from.
  Initialize_dcscript();
  RegisterDelphiRunner();
  TScopeExit Stop([] { Finalize_dcscript(); });
  auto Parse = [](const AnsiString& File, const char* Text) {
    crossinfo::TUnitRef Unit(new crossinfo::TPascalUnit(File));
    crossinfo::TUnitText T;
    T.Text = Text;
    return Unit->ParseText(T);
  };
  auto* Source = dynamic_cast<TScriptEditSource*>(Script->Window()->Source());
  ASSERT_NE(Source, nullptr);
  auto Marks = [&] {
    std::vector<std::string> R;
    for (const TEditErrorMark& M : Source->ErrorMarks())
      R.push_back(std::to_string(M.Pos.Y) + ":" + std::to_string(M.Pos.X) + "+" + std::to_string(M.Length) + " " +
                  M.Message);
    return R;
  };
  const AnsiString Own = Temp.Path("Unit1.pas");
  const char* const Broken = "procedure A;\nbegin\n  x := ;\nend;\nbegin\nend.";
  // The parse result is a temporary that holds its reference until the end of the statement, so
  // the plain pointer is good for the whole call.
  Source->UnitParsed(UpperCase(Own), Parse(Own, Broken).Get());
  const std::vector<std::string> Expected{"2:7+1 Expression expected but ; found"};
  EXPECT_EQ(Marks(), Expected) << "the file name's letter case does not matter";
  Source->UnitParsed(Temp.Path("Unit2.pas"), Parse(Temp.Path("Unit2.pas"), "begin\nend.").Get());
  EXPECT_EQ(Marks(), Expected) << "another unit's parse leaves them";
  Source->UnitParsed(Own, nullptr);
  EXPECT_EQ(Marks(), Expected) << "a unit without compile errors to tell leaves them";
  Source->UnitParsed(Own, Parse(Own, "begin\nend.").Get());
  EXPECT_TRUE(Marks().empty()) << "a clean parse clears them";
}

// Builds a small machine: a settings file in place of the registry names an install folder, and
// that folder holds the other editor's key map. Import commands are then launched as the host
// would launch them.
TEST_F(ScriptDocumentCommands, TheTextLayerImportsAnotherEditorsSettings) {
  std::filesystem::create_directories(Temp.Path("ide/bin"));
  std::filesystem::create_directories(Temp.Path("machine"));
  // The temporary streams are destroyed at the end of their statements, so both files are written
  // and closed before the import reads them.
  std::ofstream(Temp.Path("ide/bin/osgrave.ini")) << "[DefaultKeymap]\nDefaultKeymap=Brief\n";
  std::ofstream(Temp.Path("machine/HKEY_LOCAL_MACHINE.settings"))
      << "[Software\\Brindle\\EmbeddedWorkbench\\4.0]\n\"InstallDir\"=\"" << Temp.Path("ide") << "\"\n";
  SetMachineSettingsFolder(Temp.Path("machine"));
  // The settings folder is process-wide, so it is set back even if a check ends the test early.
  TScopeExit Back([] { SetMachineSettingsFolder(""); });
  Integer Broadcasts = 0;
  Client.On.BroadcastNotification = [&](INotification*) { ++Broadcasts; };
  ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Doc, Integer(0));
  const AnsiString Before = EditorPreferences().KeyMapping;
  // The launcher takes writable character buffers, hence the local copies. The length passed is
  // 255 for a buffer of 256, which leaves room for the closing zero.
  auto Launch = [&](const char* Process, const char* Parameters) {
    char Params[256] = {};
    std::strcpy(Params, Parameters);
    std::string Name = Process;
    OleCheck(Module->CommandLauncher()->LaunchCommand(Name.data(), Params, 255, View.Get()));
  };
  // The General page's request: into the module's preferences, without telling the documents.
  Launch("ImportEditorSettingsFromBrindle", "SendNotification=False");
  EXPECT_EQ(EditorPreferences().KeyMapping, "Brief");
  EXPECT_EQ(Broadcasts, 0);
  // Puts the old key map back, so that the second import has something to change and its result
  // can be told from the first.
  EditorPreferences().KeyMapping = Before;
  Launch("ImportEditorSettingsFromBrindle", "");
  EXPECT_EQ(EditorPreferences().KeyMapping, "Brief");
  EXPECT_EQ(Broadcasts, 1) << "otherwise saved and announced";
  Launch("ImportEditorSettingsFromVisualStudio", "SendNotification=False");  // none here: nothing changes
  EXPECT_EQ(EditorPreferences().KeyMapping, "Brief");
  Client.On.BroadcastNotification = nullptr;
  // The preferences are shared by the whole process; a key map left at the imported value would
  // leak into other tests.
  EditorPreferences().KeyMapping = Before;
}

// Outside the test because the client's API slot takes a plain function pointer, which cannot
// capture a local. The test clears it before use.
std::vector<std::string> HelpKeysAsked;
// Stands in for the host's help lookup. It notes the key and answers with a fixed file and topic,
// from which the document builds the address "/help/Scripts.chm::/Keyword.htm".
Boolean ScriptHelpKeys(const WideString& Key, WideString& File, WideString& Topic) {
  HelpKeysAsked.push_back(WideToUtf8(Key));
  File = u"/help/Scripts.chm";
  Topic = u"Keyword";
  return true;
}

TEST_F(ScriptDocumentCommands, ASelectionHeldHalfASecondShowsTheHelpOfItsWord) {
  // The slots are global, so the whole table is copied here and put back at the end.
  const ClientProcs::TClientApiSlots Saved = ClientProcs::ClientApiSlots;
  ClientProcs::ClientApiSlots.ClientAPI_GetHelpFileAndTopic = &ScriptHelpKeys;
  HelpKeysAsked.clear();
  TFakeIProcessLauncher Launcher;
  // The launcher is found by asking the client for this interface. The answer is taken back below,
  // before the local fake goes out of scope.
  Client.FakeAnswer(IProcessLauncher::IID, &Launcher);
  TEasyEditSource* Source = Script->ActivePane()->EditSource();
  TTimer* Timer = Script->HelpTimer();
  EXPECT_EQ(Timer->Interval(), 500u);
  EXPECT_FALSE(Timer->Enabled());
  Source->SetSelection({5, 0}, {10, 0});
  EXPECT_TRUE(Timer->Enabled()) << "a selection starts the wait";
  Source->SetCaret({2, 1});
  EXPECT_FALSE(Timer->Enabled()) << "a caret move stops it";
  // The timer's handler is called directly, so the test need not wait for the interval. It must
  // cope with running after the selection has gone.
  Script->HelpTimerElapsed();
  EXPECT_TRUE(HelpKeysAsked.empty()) << "no selection: no help";
  Source->SetSelection({5, 0}, {10, 0});
  Script->HelpTimerElapsed();
  // The timer is a single shot: it switches itself off when it fires, or the help would be asked
  // for again every half second.
  EXPECT_FALSE(Timer->Enabled());
  const AnsiString Language = Script->ActivePane()->GetLanguageName();
  EXPECT_EQ(HelpKeysAsked, std::vector<std::string>{"CodeEditor." + Language + ".Keywords.Unit1"});
  EXPECT_EQ(Launcher.FakeJournal().Last(),
            "SendMessage('HelpAdvisor:ShowDynamicHelp', 'Address=/help/Scripts.chm::/Keyword.htm', 40, nil)");
  Client.FakeAnswer(IProcessLauncher::IID, nullptr);
  ClientProcs::ClientApiSlots = Saved;
}

// The topic is built from the language name and the word as it stands in the text, "unit" in small
// letters. It is the same key form the selection help uses.
TEST_F(ScriptDocumentCommands, TheHelpKeyNamesTheLanguageAndTheWordAtTheCaret) {
  Script->SetCaretPos(1, 0, false);
  const AnsiString Language = Script->ActivePane()->GetLanguageName();
  EXPECT_EQ(Get(&IServerDocument::GetContextHelpTopicName, Doc), "CodeEditor." + Language + ".Keywords.unit");
  Script->SetCaretPos(0, 5, false);
  EXPECT_EQ(Get(&IServerDocument::GetContextHelpTopicName, Doc), "") << "no word at the caret";
}


/// A script form opened on the module, with the designer's registrations and the code designers.
class ScriptForms : public QuillworkModule {
protected:
  // The designers and form documents are registered before a form is created, since creating and
  // loading one needs its designer.
  void SetUp() override {
    QuillworkModule::SetUp();
    Initialize_dcscript();
    Initialize_CodeDesigners();
    Initialize_FormDesigner();
    Initialize_FormDocuments();
  }
  // The document closes while the registrations still stand, because destroying it also destroys
  // its designer. The two Finalize calls then undo their Initialize calls in reverse order.
  void TearDown() override {
    if (Doc) OleCheck(Module->DestroyDocument(Doc.Get()));
    Doc = nullptr;
    Finalize_FormDocuments();
    Finalize_FormDesigner();
    QuillworkModule::TearDown();
  }
  ComPtr<IServerDocument> Doc;
  // Asked anew at each use, so it follows Doc when a document is reopened. It is null if Doc is
  // null or not a form document.
  TScriptFormDocument* Form() { return dynamic_cast<TScriptFormDocument*>(Doc.Get()); }
  /// Opens the unit and its form file.
  void Open(const AnsiString& Name) {
    // The old document is closed before the file is opened again, so what the tests see afterwards
    // was read from disk.
    if (Doc) OleCheck(Module->DestroyDocument(Doc.Get()));
    Doc = Create("QuillworkDSForm", Temp.Path(Name));
    ASSERT_TRUE(Form());
    ASSERT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
  }
  /// A new script form (Quillwork1.pas, its form Form1), saved as Name.
  void New(const AnsiString& Name) {
    // Goes through a first save because a new document has no folder of its own yet. After it the
    // unit and its .dfm lie in the temporary folder, while the form keeps the name Form1.
    Doc = Create("QuillworkDSForm", "Quillwork");
    ASSERT_TRUE(Form());
    ASSERT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
    ASSERT_TRUE(OleCheck(&IServerDocument::DoSafeChangeFileNameAndSave, Doc, Utf8ToWide(Temp.Path(std::string(Name))),
                         WideString(u"QuillworkDSForm")));
  }
  bool Save() { return OleCheck(&IServerDocument::DoSafeFileSave, Doc, WideString(u"QuillworkDSForm")) != 0; }
  bool Modified() { return OleCheck(&IServerDocument::GetModified, Doc) != 0; }
  // The text of the live design, saved or not. Compare it with ReadFile to see what has reached
  // the disk.
  AnsiString FormText() { return WideToUtf8(OleCheck(&IFormDesignerDocument::GetFormText, Form())); }
  AnsiString UnitText() { return Form()->ActivePane()->EditSource()->Text(); }
  AnsiString ReadFile(const AnsiString& Name) {
    TStringList L;
    L.LoadFromFile(Temp.Path(std::string(Name)));
    return L.Text();
  }
  /// A form with a button whose default handler is written into the unit, and an edit.
  void Design() {
    // An ASSERT in a helper ends the helper only; the calling test goes on with a form that is
    // partly designed.
    TDCLiteDesigner* D = Form()->Designer();
    ASSERT_TRUE(D);
    TComponent* Button = D->InsertComponent("TButton");
    ASSERT_TRUE(Button);
    ASSERT_TRUE(D->InsertComponent("TEdit"));
    D->FormDesigner()->SelectComponent(Button);
    // Acts like a double click in the designer: it creates the default event handler and writes
    // Button1Click into the unit.
    D->FormDesigner()->EditComponent(Button);
    // A line in the handler, so that the check before a save keeps it.
    TEasyEditSource* Source = Form()->ActivePane()->EditSource();
    AnsiString Unit = Source->Text();
    // The first "begin" after the first mention of Button1Click. Adding 5, the length of "begin",
    // puts the new statement right behind it.
    const size_t Body = Unit.find("begin", Unit.find("Button1Click"));
    ASSERT_NE(Body, std::string::npos) << Unit;
    Unit.insert(Body + 5, "\n  Edit1.Text := 'Hi';");
    Source->SetText(Unit);
  }
};

// One full round: design, save, open again. Form text and unit text must come back exactly as they
// were saved, and neither saving nor opening may leave the document modified.
TEST_F(ScriptForms, ADesignedFormIsSavedBesideItsUnitAndOpensAgainUnchanged) {
  New("Unit7.pas");
  EXPECT_EQ(Form()->Form->Name(), "Form1") << "a new form is named after its unit";
  EXPECT_NE(UnitText().find("Form1"), std::string::npos) << "the unit text of a new form";
  EXPECT_FALSE(Modified());
  Design();
  EXPECT_TRUE(Modified());
  EXPECT_NE(UnitText().find("Button1Click"), std::string::npos) << "the button's handler is written";
  ASSERT_TRUE(Save());
  EXPECT_FALSE(Modified());
  const AnsiString Text = FormText(), Unit = UnitText();
  EXPECT_NE(Text.find("OnClick = Button1Click"), std::string::npos) << Text;
  // The file holds the same text the live design gives, so a difference after reopening could only
  // come from reading.
  EXPECT_EQ(ReadFile("Unit7.dfm"), Text);

  Open("Unit7.pas");
  EXPECT_EQ(FormText(), Text);
  EXPECT_EQ(UnitText(), Unit);
  EXPECT_FALSE(Modified());
  ASSERT_TRUE(Form()->Designer()->FindComponentByName("Edit1"));

  // Undo of the design makes the document modified again; the form file is untouched till saved.
  Form()->Designer()->FormDesigner()->SelectComponent(Form()->Designer()->FindComponentByName("Edit1"));
  Form()->Designer()->FormDesigner()->DeleteSelection();
  EXPECT_TRUE(Modified());
  EXPECT_EQ(ReadFile("Unit7.dfm"), Text);
}

// A backup save writes the form to a second file and leaves the old one in place until the
// document gets its name back. If the move then fails, the old form file is still there.
TEST_F(ScriptForms, ABackupSaveReplacesTheFormFileOnlyOnceItsBackupIsMoved) {
  New("Unit1.pas");
  const AnsiString Saved = ReadFile("Unit1.dfm");
  Design();
  const AnsiString Designed = FormText();
  // Makes sure the design changed the form text; with equal texts the checks below would prove
  // nothing.
  ASSERT_NE(Designed, Saved);

  // The host saves under a backup name, then gives the document its name back.
  auto BackupSave = [&] {
    // Saving as Unit1.$$$ puts the form into Unit1.dfm.$$$, and Unit1.dfm must still read as
    // before.
    const AnsiString Before = ReadFile("Unit1.dfm");
    ASSERT_TRUE(OleCheck(&IServerDocument::DoSafeChangeFileNameAndSave, Doc, Utf8ToWide(Temp.Path("Unit1.$$$")),
                         WideString(u"QuillworkDSForm")));
    EXPECT_TRUE(FileExists(Temp.Path("Unit1.dfm.$$$")));
    EXPECT_EQ(ReadFile("Unit1.dfm"), Before) << "the form file waits for the rename";
  };
  // Giving the document its name back is what moves Unit1.dfm.$$$ over Unit1.dfm.
  auto Rename = [&] { OleCheck(&IServerDocument::SetFileName, Doc, Utf8ToWide(Temp.Path("Unit1.pas"))); };

  BackupSave();
  Rename();
  EXPECT_EQ(ReadFile("Unit1.dfm"), Designed);
  EXPECT_FALSE(FileExists(Temp.Path("Unit1.dfm.$$$")));

  Form()->Designer()->InsertComponent("TLabel");
  // The label is saved normally first, so the form file itself holds Label1. After the backup is
  // deleted, finding Label1 there shows that the failed move did not remove the file.
  ASSERT_TRUE(Save());
  BackupSave();
  std::remove(Temp.Path("Unit1.dfm.$$$").c_str());  // the move cannot happen
  {
    TDialogScript Dialogs{{mrOk}};
    Rename();
    EXPECT_EQ(Dialogs.Requests().size(), 1u) << "the failed move is reported";
  }
  EXPECT_NE(ReadFile("Unit1.dfm").find("Label1"), std::string::npos)
      << "the form file is kept when its backup cannot take its place";
}

TEST_F(ScriptForms, AFormThatCannotBeWrittenLeavesTheDocumentModified) {
  New("Unit2.pas");
  Design();
  DeleteFile(Temp.Path("Unit2.dfm"));
  // A folder under the form file's name makes writing fail on any system, whatever the user's
  // rights are.
  ForceDirectories(Temp.Path("Unit2.dfm"));  // a folder where the form file goes
  {
    // Yes to the question of the form file changed on disk, then OK to the errors.
    TDialogScript Dialogs{{mrYes}, {mrOk}, {mrOk}, {mrOk}};
    EXPECT_FALSE(Save()) << "the save is no success";
    // At least the question and one error; the script holds more answers than that, so the exact
    // number of errors is left open.
    EXPECT_GE(Dialogs.Requests().size(), 2u) << "the error is shown";
    EXPECT_NE(Dialogs.Requests().front().Text.find("Unit2.dfm has been"), std::string::npos);
  }
  // Unit and form are written separately: the unit reaches the disk, while the failed form keeps
  // the document modified and the save unsuccessful.
  EXPECT_NE(ReadFile("Unit2.pas").find("Button1Click"), std::string::npos) << "the unit is written";
  EXPECT_TRUE(Modified()) << "closing asks again";
}

// A Save As that writes nothing changes nothing: the document keeps its name, the unit its unit
// name and the document its modified state (a new one, and one saved before); Save As to a place
// that can be written then renames both.
TEST_F(ScriptForms, AFailedSaveAsLeavesTheNameAndTheUnitAsTheyWere) {
  // The module hears of a rename as in the host, and names the unit after the file.
  Client.On.BroadcastNotification = [this](INotification* N) { OleCheck(Module->ReceiveNotification(N)); };
  // A regular file cannot act as a folder, so saving to "blocker/big.pas" fails before anything is
  // written.
  std::ofstream(Temp.Path("blocker")) << "a file where the folder would be";
  // Counts as saved only if the call succeeds and also reports Saved, as a save may fail in either
  // way. The scripted answers close whatever error dialogs come up.
  auto SaveAs = [&](const std::string& Name) {
    TDialogScript Dialogs{{mrOk}, {mrOk}, {mrOk}};
    LongBool Saved = 0;
    return SUCCEEDED(Doc->DoSafeChangeFileNameAndSave(Utf8ToWide(Temp.Path(Name)), WideString(u"QuillworkDSForm"), &Saved)) &&
           Saved;
  };
  Doc = Create("QuillworkDSForm", "Quillwork");
  ASSERT_TRUE(Form());
  ASSERT_TRUE(OleCheck(&IServerDocument::DoFileLoad, Doc));
  // The first pass has a new document still called Quillwork1.pas, the second one that was saved
  // as Unit7.pas. A failure has to restore both sorts.
  for (const bool SavedBefore : {false, true}) {
    if (SavedBefore) ASSERT_TRUE(SaveAs("Unit7.pas"));
    const AnsiString Name = Get(&IServerDocument::GetFileName, Doc), Unit = UnitText();
    const bool WasModified = Modified();
    // The starting point the comparison needs: the unit's name follows the file's, as in
    // "/tmp/Unit7.pas" and "unit Unit7;".
    ASSERT_NE(Unit.find("unit " + ChangeFileExt(ExtractFileName(Name), "") + ";"), std::string::npos) << Unit;
    EXPECT_FALSE(SaveAs("blocker/big.pas"));
    EXPECT_EQ(Get(&IServerDocument::GetFileName, Doc), Name) << SavedBefore;
    EXPECT_EQ(UnitText(), Unit) << SavedBefore;
    EXPECT_EQ(Modified(), WasModified) << SavedBefore;
  }
  ASSERT_TRUE(SaveAs("big.pas"));
  EXPECT_EQ(Get(&IServerDocument::GetFileName, Doc), Temp.Path("big.pas"));
  // The unit's name was changed before the text was written, so the file on disk already says
  // "unit big;".
  EXPECT_NE(ReadFile("big.pas").find("unit big;"), std::string::npos) << ReadFile("big.pas");
}

// A new document takes a name no open document has, listed in a project or not: two new units are
// never two tabs of one name.
TEST_F(ScriptForms, ANewDocumentTakesANameNoOpenDocumentHas) {
  // No project document is added in this test, so number 2 for the second form can come only from
  // looking at the open documents.
  Doc = Create("QuillworkDSForm", "Quillwork");
  ComPtr<IServerDocument> Second = Create("QuillworkDSForm", "Quillwork");
  ASSERT_TRUE(Second);
  EXPECT_EQ(Get(&IServerDocument::GetFileName, Doc), "Quillwork1.pas");
  EXPECT_EQ(Get(&IServerDocument::GetFileName, Second), "Quillwork2.pas");
  // TearDown closes the document in Doc alone, so this one is closed here.
  OleCheck(Module->DestroyDocument(Second.Get()));
  Second = nullptr;
}

// A form file that does not read leaves the document with its unit alone: nothing read before the
// error stays on the root, the Form page does not show, and a save writes the unit and leaves the
// form file byte for byte as it was.
TEST_F(ScriptForms, AFormFileThatDoesNotReadIsNeverWrittenBack) {
  // Each row is a form file that fails in its own way: unknown class, repeated name, unknown
  // property, early end, no form at all, no content, and too many levels.
  const struct {
    const char* Name;
    std::string FormText;
    const char* Said;  // in the message, beside the form file's name
  } Cases[] = {
      {"UnknownClass", "object Form1: TForm1\n  Caption = 'Read'\n  object X: TNoSuchClass\n  end\nend\n",
       "(3): Class TNoSuchClass not found"},
      {"DuplicateName",
       "object Form1: TForm1\n  Caption = 'Read'\n  object B: TButton\n  end\n  object B: TButton\n  end\nend\n",
       "B"},
      {"BadProperty", "object Form1: TForm1\n  Caption = 'Read'\n  NoSuchProperty = 1\nend\n", "(3): "},
      {"Truncated", "object Form1: TForm1\n  Caption = 'Read'\n  object B: TButton\n", "line"},
      {"Garbage", "\x01\x02 not a form at all", ""},
      {"Empty", "", "empty"},
      {"TooDeep", [] {
         // Opens 600 panels inside each other and closes none. The reader has to stop at its depth
         // limit, not at the end of the text.
         std::string T;
         for (int I = 0; I < 600; ++I) T += "object P" + std::to_string(I) + ": TPanel\n";
         return T;
       }(), "Nested too deep"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const AnsiString Unit = AnsiString(C.Name) + ".pas", FormFile = AnsiString(C.Name) + ".dfm";
    // A valid form is saved first, so the unit is in order and its form file alone is then
    // overwritten with the broken text.
    New(Unit);
    {
      std::ofstream Out(Temp.Path(std::string(FormFile)), std::ios::binary | std::ios::trunc);
      Out << C.FormText;
    }
    Open(Unit);
    EXPECT_FALSE(Form()->FormLoadError.empty()) << "the document knows the form did not load";
    EXPECT_NE(Form()->FormLoadError.find(Temp.Path(std::string(FormFile))), std::string::npos) << Form()->FormLoadError;
    EXPECT_NE(Form()->FormLoadError.find(C.Said), std::string::npos) << Form()->FormLoadError;
    EXPECT_NE(Fixture.Messages.FakeJournal().Last().find("[Form Not Loaded]"), std::string::npos)
        << Fixture.Messages.FakeJournal().Last();
    // The files that set a caption do so before the line that fails. If "Read" showed here, a
    // half-read form would pass for the real one.
    EXPECT_NE(Form()->Form->Caption(), "Read") << "nothing the read applied stays";
    EXPECT_EQ(Form()->Form->ComponentCount(), 0);
    // The call succeeds but the page stays hidden, so a person cannot design on an empty root and
    // save it over the file.
    OleCheck(Form()->ShowDesigner(true));
    EXPECT_FALSE(Form()->DesignerShown()) << "the Form page does not show a root that is not the file's";
    AnsiString Text;
    EXPECT_FALSE(FindOpenFormText(Module.Get(), Temp.Path(std::string(FormFile)), Text))
        << "a run reads the file, not the empty root";

    // Edits the unit, so that the save has something to write and the unit's new text can be told
    // from the old.
    Form()->ActivePane()->EditSource()->SetText(UnitText() + "\n{ edited }\n");
    ASSERT_TRUE(Save()) << "the unit is saved";
    EXPECT_NE(ReadFile(Unit).find("{ edited }"), std::string::npos);
    // Read in binary mode and compared as a whole, as a text-mode read could hide changed line
    // ends.
    std::ifstream In(Temp.Path(std::string(FormFile)), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), C.FormText) << "the form file is as it was";
    EXPECT_NE(Fixture.Messages.FakeJournal().Last().find("was left as it was"), std::string::npos)
        << Fixture.Messages.FakeJournal().Last();
    EXPECT_FALSE(Modified());
  }
}

// Opening a data form for design writes nothing: a connection whose database file is gone stays
// closed, no empty database takes the file's place, and the message names the missing file (or,
// when the folder is gone too, what the engine says of it).
TEST_F(ScriptForms, ADataFormOpensForDesignWithoutMakingTheDatabaseItNames) {
  // Both rows ask for a connection that cannot open: in one the folder exists and the file does
  // not, in the other neither does. The messages differ, and in neither case may a file appear.
  const struct {
    const char* Name;
    std::string Database;
    const char* Said;
  } Cases[] = {
      {"FileGone", Temp.Path("parts.db"), "the database file does not exist"},
      {"FolderGone", Temp.Path("gone/parts.db"), "unable to open database file"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Unit = std::string(C.Name) + ".pas";
    New(Unit);
    // The form asks for both an open connection and an open query on it, the state in which a
    // designer would save it. Loading therefore tries to connect at once.
    std::ofstream(Temp.Path(std::string(C.Name) + ".dfm"), std::ios::binary | std::ios::trunc)
        << "object Form1: TForm1\n  Caption = 'Parts'\n"
           "  object ADOConnection1: TADOConnection\n    Connected = True\n"
           "    ConnectionString = 'Provider=SQLite;Data Source="
        << C.Database
        << "'\n  end\n"
           "  object ADOQuery1: TADOQuery\n    Connection = ADOConnection1\n    Active = True\n"
           "    SQL.Strings = (\n      'select ID from Parts')\n  end\nend\n";
    // Creating and saving the form may have posted messages; only those of the opening count
    // below.
    Fixture.Messages.FakeJournal().Clear();
    Open(Unit);
    // The form as a whole loads. A component that does not open is a message of its own and no
    // reason to refuse the design.
    EXPECT_TRUE(Form()->FormLoadError.empty()) << Form()->FormLoadError;
    EXPECT_FALSE(FileExists(C.Database)) << "opening the form made a database";
    std::string Said;
    for (const std::string& Text : Fixture.Messages.FakeJournal().Texts()) Said += Text + "\n";
    for (const std::string& Part : std::vector<std::string>{"[Component Not Opened]", "ADOConnection1 could not be opened: ",
                                                            "'" + C.Database + "'", C.Said})
      EXPECT_NE(Said.find(Part), std::string::npos) << Part << " in " << Said;
  }
}

TEST_F(ScriptForms, ALoadedFormShowsTheProgramsIcon) {
  New("Unit9.pas");
  EXPECT_TRUE(Form()->Form->Icon()->Empty()) << "a new form has no icon of its own";
  // Static because RegisterResource is given a pointer and a length. The bytes stay valid for the
  // rest of the process, also after this test has ended.
  static const std::string Icon = [] {
    TIcon Made;
    Made.Image()->SetSize(16, 16);
    TMemoryStream Bytes;
    Made.SaveToStream(&Bytes);
    return std::string(static_cast<const char*>(Bytes.Memory()), size_t(Bytes.Size()));
  }();
  RegisterResource("MAINICON", "ICON", {reinterpret_cast<const Byte*>(Icon.data()), Icon.size()});
  // The icon is registered after the form was made and is taken over when a form is read from its
  // file, so the form has to be opened again.
  Open("Unit9.pas");
  EXPECT_EQ(Form()->Form->Icon()->Width(), 16) << "the form read from its file takes the program's icon";
}

// The shown page travels in the view's state text as "|Tab=Form". Taking the text, switching to
// the code and setting the text again must bring the designer back.
TEST_F(ScriptForms, TheViewStateKeepsTheShownPage) {
  New("Unit3.pas");
  ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Doc, Integer(0));
  OleCheck(Form()->ShowDesigner(true));
  EXPECT_TRUE(Form()->DesignerShown());
  const AnsiString State = WideToUtf8(OleCheck(&IServerDocumentView::GetViewState, View));
  EXPECT_NE(State.find("|Tab=Form"), std::string::npos) << State;
  OleCheck(Form()->ShowCode());
  EXPECT_FALSE(Form()->DesignerShown());
  OleCheck(View->SetViewState(Utf8ToWide(State)));
  EXPECT_TRUE(Form()->DesignerShown()) << "the saved state brings the Form page back";
}

// Undo, Redo, Select All and Delete have two possible targets, the design and the unit text. The
// Form page or a focused object inspector of this design sends them to the design; otherwise they
// go to the text.
TEST_F(ScriptForms, TheEditCommandsActOnTheDesignWhileItShowsOrItsInspectorHasTheKeys) {
  New("Unit5.pas");
  Design();
  TDCFormDesigner* D = Form()->Designer()->FormDesigner();
  TComponent* Button = Form()->Designer()->FindComponentByName("Button1");
  ASSERT_TRUE(Button);
  ITextEditorCommands* Commands = Form();
  TForm Panel(nullptr, 0);  // where an inspector of this design sits
  Panel.SetBounds(500, 10, 200, 300);
  // Created with Panel as its owner, which frees it, so there is no delete here.
  auto* Inspector = new TDCObjectInspector(&Panel);
  Inspector->SetParent(&Panel);
  // Ties the inspector to this form's designer. Without the tie, its focus would say nothing about
  // this document's commands.
  Inspector->SetDesigner(D);
  Panel.Show();

  // Asks the command's state as a menu would. The caption and image buffers are needed for the
  // call, but only Enabled is looked at.
  auto UndoEnabled = [&] {
    LongBool Enabled = 0, Checked = 0, Visible = -1;
    char Caption[64] = {}, Image[64] = {};
    Commands->UndoState("", Enabled, Checked, Visible, TCommandBuffer(Caption, 64), TCommandBuffer(Image, 64));
    return Enabled != 0;
  };
  char Params[256] = {};
  const struct {
    const char* Case;
    bool FormPage, InspectorFocused, ToDesign;
  } Cases[] = {
      {"the Form page", true, false, true},
      {"the Code page", false, false, false},
      {"the Code page with the inspector focused", false, true, true},
  };
  TEasyEditSource* Source = Form()->ActivePane()->EditSource();
  const AnsiString Original = UnitText();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    OleCheck(Form()->ShowDesigner(C.FormPage));
    if (C.InspectorFocused) ::qw::SetFocus(Inspector->Handle());
    else if (Inspector->Focused()) ::qw::SetFocus(0);
    // A design change, then a text change: Undo takes back the one of its target.
    D->SetProperty({Button}, "Caption", Variant("Changed"));
    // The text change comes second, so it is the newest one. Undo on the design must take back the
    // caption all the same, which shows that the target decides and not the order of the changes.
    Source->Insert({0, 0}, "// edited\n");
    EXPECT_TRUE(UndoEnabled());
    Commands->Undo(TCommandBuffer(Params, sizeof Params));
    EXPECT_EQ(static_cast<TButton*>(Button)->Caption(), C.ToDesign ? "Button1" : "Changed");
    // The text keeps its "// edited" line exactly when Undo went to the design.
    EXPECT_EQ(UnitText().find("// edited") != std::string::npos, C.ToDesign);
    if (C.ToDesign) {
      Commands->Redo(TCommandBuffer(Params, sizeof Params));
      EXPECT_EQ(static_cast<TButton*>(Button)->Caption(), "Changed") << "redo";
    }
    D->SetProperty({Button}, "Caption", Variant("Button1"));
    // Caption and unit text are set back, so the next row begins from the same state.
    Source->SetText(Original);
  }
  ::qw::SetFocus(0);

  // Select All and Delete on the Form page take every component of the form; Undo brings them back.
  OleCheck(Form()->ShowDesigner(true));
  Commands->SelectAll(TCommandBuffer(Params, sizeof Params));
  // The button and the edit from Design; the form itself is not among the selected.
  EXPECT_EQ(D->Selection().size(), 2u);
  Commands->DeleteSelection(TCommandBuffer(Params, sizeof Params));
  EXPECT_FALSE(Form()->Designer()->FindComponentByName("Edit1"));
  // A single Undo brings back both components, so deleting a selection counts as one step.
  Commands->Undo(TCommandBuffer(Params, sizeof Params));
  EXPECT_TRUE(Form()->Designer()->FindComponentByName("Edit1"));
  EXPECT_TRUE(Form()->Designer()->FindComponentByName("Button1"));
}

// Controls beyond the form's right and bottom edges give it scroll bars: the form file keeps the
// client size without them, and the form reads back at the size it had.
TEST_F(ScriptForms, AFormWithScrollBarsReadsBackAtItsSize) {
  New("Unit6.pas");
  TScriptForm* F = Form()->Form;
  // Measured before the button is moved, while no scroll bars take space; these are the sizes the
  // file has to keep.
  const Integer Width = F->Width(), Height = F->Height(), ClientWidth = F->ClientWidth(),
                ClientHeight = F->ClientHeight();
  TComponent* Button = Form()->Designer()->InsertComponent("TButton");
  ASSERT_TRUE(Button);
  TDCFormDesigner* D = Form()->Designer()->FormDesigner();
  // 40 beyond the client area in both directions, so that a bar appears on each side.
  D->SetProperty({Button}, "Left", Variant(Integer(ClientWidth + 40)));
  D->SetProperty({Button}, "Top", Variant(Integer(ClientHeight + 40)));
  // If no bar showed, the client size would equal the saved one and the test would pass without
  // checking anything.
  ASSERT_LT(F->ClientWidth(), ClientWidth) << "the vertical scroll bar shows";
  ASSERT_LT(F->ClientHeight(), ClientHeight) << "the horizontal scroll bar shows";
  ASSERT_TRUE(Save());
  auto KeepsTheSize = [&](const AnsiString& Text) {
    // The line break at the end is part of the search, so a width of 30 would not be found in a
    // line that says 300.
    EXPECT_NE(Text.find("  ClientWidth = " + IntToStr(ClientWidth) + "\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("  ClientHeight = " + IntToStr(ClientHeight) + "\n"), std::string::npos) << Text;
  };
  KeepsTheSize(ReadFile("Unit6.dfm"));

  Open("Unit6.pas");
  // Reading the client size must add the frame once and not the bars, or the form would grow or
  // shrink with each round of saving and opening.
  EXPECT_EQ(Form()->Form->Width(), Width);
  EXPECT_EQ(Form()->Form->Height(), Height);
  KeepsTheSize(FormText());
}

// Closing a designed form document frees it at once with its form, components and designer, and
// the menu designer that showed one of its menus closes.
TEST_F(ScriptForms, ClosingAFormDocumentFreesItAndClosesItsMenuDesigner) {
  // Notes each component whose destruction it is told of. It keeps addresses, which are compared
  // and not followed, as the objects are gone by then.
  struct TWatch : TComponent {
    using TComponent::TComponent;
    std::vector<TComponent*> Freed;
    void Notification(TComponent* AComponent, TOperation Operation) override {
      TComponent::Notification(AComponent, Operation);
      if (Operation == opRemove) Freed.push_back(AComponent);
    }
  } Watch(nullptr);
  New("Unit10.pas");
  Design();
  TDCLiteDesigner* D = Form()->Designer();
  auto* Menu = dynamic_cast<TMainMenu*>(D->InsertComponent("TMainMenu"));
  ASSERT_TRUE(Menu);
  TMenuDesigner* Window = ShowMenuDesigner(Menu, D->FormDesigner());
  ASSERT_TRUE(Window->Visible());
  // The form, one component on it and the designer, taken before the document closes, since they
  // cannot be looked up afterwards.
  const std::vector<TComponent*> Parts = {Form()->Form, D->FindComponentByName("Button1"), D};
  // Registers the watcher with each part, so that the part reports opRemove to it when it is
  // destroyed.
  for (TComponent* Part : Parts) Part->FreeNotification(&Watch);

  OleCheck(Module->DestroyDocument(Doc.Get()));
  Doc = nullptr;
  // The class name in the message is read only if the check fails, that is for a part that was not
  // reported as freed.
  for (TComponent* Part : Parts)
    EXPECT_NE(std::find(Watch.Freed.begin(), Watch.Freed.end(), Part), Watch.Freed.end()) << Part->ClassName();
  // The menu designer window outlives the menu it showed: it has to let go of the pointer and
  // hide.
  EXPECT_EQ(Window->Menu(), nullptr);
  EXPECT_FALSE(Window->Visible());
}

/// A scripter that reads a module's form as the host's does: the open design the module answers
/// for the form file, else the file.
class TDesignReadingScripter : public TDCScripter {
public:
  using TDCScripter::TDCScripter;
  // Borrowed and not counted; it has to be set before a module is loaded and stay valid while the
  // scripter is in use.
  IOpenFormTexts* Forms = nullptr;
  // Asks for the open design first and falls back to the inherited read from disk if no open
  // document has this form file. The text is passed on as UTF-8 bytes.
  bool ReadModuleForm(const AnsiString& AFilerID, const AnsiString& FormFile, TMemoryStream& Stream) override {
    WideString Text;
    LongBool Found = 0;
    OleCheck(Forms->GetOpenFormText(Utf8ToWide(FormFile), Text, &Found));
    if (!Found) return TDCScripter::ReadModuleForm(AFilerID, FormFile, Stream);
    const AnsiString Bytes = WideToUtf8(Text);
    Stream.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    // Writing leaves the stream at its end; without going back to the start, the reader would find
    // nothing.
    Stream.SetPosition(0);
    return true;
  }
};

TEST_F(ScriptForms, ARunReadsTheOpenDesignUnsavedAndLeavesTheFormFile) {
  New("Unit4.pas");
  Design();
  ASSERT_TRUE(Save());
  const AnsiString Saved = ReadFile("Unit4.dfm");
  TDCFormDesigner* D = Form()->Designer()->FormDesigner();
  TComponent* Button = Form()->Designer()->FindComponentByName("Button1");
  ASSERT_TRUE(Button);
  // Two changes that are not saved: the file keeps the old caption and position, so the values
  // seen in the run tell which source it read.
  D->SetProperty({Button}, "Caption", Variant("Designed"));
  D->SetProperty({Button}, "Left", Variant(Integer(123)));
  ASSERT_TRUE(Modified());

  ComPtr<IOpenFormTexts> Forms;
  ASSERT_TRUE(Supports(static_cast<IServerModule*>(Module.Get()), Forms));
  TDesignReadingScripter Scripter(nullptr);
  Scripter.Forms = Forms.Get();
  // Loads the module of a unit and gives the caller ownership of the root component, which is
  // freed with the unique_ptr.
  auto Run = [&](const AnsiString& Unit) {
    return std::unique_ptr<TComponent>(Scripter.LoadModuleForFile("", Temp.Path(std::string(Unit))));
  };
  {
    std::unique_ptr<TComponent> Running = Run("Unit4.pas");
    ASSERT_TRUE(Running);
    auto* RunningButton = dynamic_cast<TButton*>(Running->FindComponent("Button1"));
    ASSERT_TRUE(RunningButton);
    EXPECT_EQ(RunningButton->Caption(), "Designed") << "the run has the design as it shows";
    EXPECT_EQ(RunningButton->Left(), 123);
    EXPECT_TRUE(Running->FindComponent("Edit1"));
  }
  // Reading the design for a run must not save it on the way: the file is unchanged, and the
  // document still counts as modified.
  EXPECT_EQ(ReadFile("Unit4.dfm"), Saved) << "the run wrote nothing";
  EXPECT_TRUE(Modified()) << "the design stays unsaved";

  // The form of a unit no document has open is read from its file.
  WriteFile("Other.dfm", "object Other1: TOther1\n  Caption = 'On disk'\nend\n");
  // Only Other.dfm was written and no document has it open, so the scripter takes the fallback and
  // reads the caption from disk.
  std::unique_ptr<TComponent> Other = Run("Other.pas");
  ASSERT_TRUE(Other);
  EXPECT_EQ(dynamic_cast<TCustomForm*>(Other.get())->Caption(), "On disk");
}

}  // namespace
}  // namespace qw
