/*
 * Checks the breakpoint, watch and call stack panels and the breakpoint, watch and evaluate
 * dialogs against a faked host. The fixture closes a loop: a call on a faked list changes the
 * fixture's own store and broadcasts a notification through Client to the handlers the panels
 * registered, and the panels update their rows from that. Debugger values come from replaceable
 * callbacks, with GetState deciding whether the panels ask for them. DebugDialogs adds a script
 * document and one that is no script. The fakes keep journals of calls, so tests clear them before
 * a step whose calls they count.
 */
#include "module/DebugPanels.h"

#include <gtest/gtest.h>

#include <functional>

#include <list>
#include <map>

#include "base/Modules.h"
#include "base/SafeCall.h"
#include "components/grid/TreeList.h"
#include "module/DebugDialogs.h"
#include "module/ScriptModule.fakes.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "server/RT_ScriptingSystem.fakes.h"
#include "server/ScriptingSystem.h"
#include "controls/TreeList.h"
#include "support/FormTestKit.h"
#include "platform/Screenshot.h"
#include "module/CodeExplorer.h"
#include "editor/CrossInfoClasses.h"
#include "support/TextDocumentStub.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/ExtEdits.h"
#include "ui/ActnList.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

using namespace RT_ClientServerInterface;

/// The host as the panels see it: a client that broadcasts to its registered handlers, and a
/// scripting system whose breakpoint and watch lists behave like the host's (every change is
/// broadcast at once) and whose debugger is idle, running or paused.
class DebugPanels : public test::FormTest {
protected:
  TFakeIClient Client;
  TFakeIScriptingSystem Scripting;
  TFakeIScriptBreakPointList BreakPoints;
  TFakeIScriptWatchList Watches;
  TFakeIScriptDebugger Debugger;
  std::vector<INotificationHandler*> Handlers;
  // A list rather than a vector, because rows and notifications hold pointers to the elements and
  // those must survive later additions.
  std::list<TFakeIBreakPoint> Items;
  std::map<Integer, WideString> WatchItems;
  // The first watch gets id 1, which a test passes to Change; removed ids are not handed out
  // again.
  Integer NextId = 1;
  HMODULE ScriptingLibrary = nullptr;
  static inline IScriptingSystem* Current = nullptr;

  static HRESULT Entry(IScriptingSystem** Result) {
    *Result = Current;
    Current->AddRef();
    return S_OK;
  }

  void SetUp() override {
    Client.On.RegisterNotificationHandler = [this](INotificationHandler* H) { Handlers.push_back(H); };
    Client.On.UnregisterNotificationHandler = [this](INotificationHandler* H) { std::erase(Handlers, H); };
    Client.On.BroadcastNotification = [this](INotification* N) {
      // Walks a copy, since a handler may register or unregister while it is being told. OleCheck
      // turns a failing handler into an exception, so the failure does not pass unseen.
      for (INotificationHandler* H : std::vector<INotificationHandler*>(Handlers)) OleCheck(H->HandleNotification(N));
    };
    SetClient(&Client);
    Scripting.Results.GetBreakPointList = &BreakPoints;
    Scripting.Results.GetWatchList = &Watches;
    Scripting.Results.GetDebugger = &Debugger;
    Current = &Scripting;
    RegisterInProcessModule(cScriptingSystemLibraryName, {{"GetScriptingSystem", reinterpret_cast<void*>(&Entry)}});
    ScriptingLibrary = LoadLibrary(cScriptingSystemLibraryName);

    // Stores first and tells afterwards, so a panel hears of an entry that Find can already see.
    // Duplicates are not refused here; the dialog makes that check.
    BreakPoints.On.Add = [this](const WideString& File, Integer Line, const WideString& Condition, LongBool Enabled) {
      TFakeIBreakPoint& B = Items.emplace_back();
      B.Results = {File, Line, Condition, Enabled};
      TellBreakPoint(0, B);
    };
    BreakPoints.On.Find = [this](const WideString& File, Integer Line) { return LongBool(Find(File, Line) ? -1 : 0); };
    BreakPoints.On.Remove = [this](const WideString& File, Integer Line) {
      for (auto It = Items.begin(); It != Items.end(); ++It)
        if (It->Results.GetFileName == File && It->Results.GetLine == Line) {
          // Told before the erase, so handlers can still read the breakpoint's file and line. The
          // return must follow the erase, which leaves the iterator invalid.
          TellBreakPoint(1, *It);
          Items.erase(It);
          return;
        }
    };
    // Writes the new values before telling, because the notification carries the breakpoint
    // itself. A file and line without an entry sends no notification.
    BreakPoints.On.Update = [this](const WideString& File, Integer Line, const WideString& Condition,
                                   LongBool Enabled) {
      if (TFakeIBreakPoint* B = Find(File, Line)) {
        B->Results.GetCondition = Condition;
        B->Results.GetEnabled = Enabled;
        TellBreakPoint(2, *B);
      }
    };
    Watches.On.Add = [this](const WideString& Expression) {
      WatchItems[NextId] = Expression;
      // The panel hears of the watch before the caller gets its id, so a row has to be made from
      // the notification and not from the return value.
      TellWatch(0, NextId, Expression);
      return NextId++;
    };
    Watches.On.Change = [this](Integer Id, const WideString& Expression) {
      // Without this check WatchItems[Id] would create an entry for an unknown id.
      if (!WatchItems.count(Id)) return;
      WatchItems[Id] = Expression;
      TellWatch(2, Id, Expression);
    };
    Watches.On.Remove = [this](Integer Id) {
      if (WatchItems.erase(Id)) TellWatch(1, Id, u"");
    };
    Debugger.On.Evaluate = [](const WideString& Expression, Integer) { return u"=" + Expression; };
  }
  void TearDown() override {
    FreeLibrary(ScriptingLibrary);
    UnregisterInProcessModule(cScriptingSystemLibraryName);
    SetClient(nullptr);
    test::FormTest::TearDown();
  }

  TFakeIBreakPoint* Find(const WideString& File, Integer Line) {
    for (TFakeIBreakPoint& B : Items)
      if (B.Results.GetFileName == File && B.Results.GetLine == Line) return &B;
    return nullptr;
  }
  // Code 0 means added, 1 removed and 2 changed, as the callbacks above use them; TellWatch shares
  // the numbering. N lives on the stack, so it is gone once the broadcast returns.
  void TellBreakPoint(Integer Code, TFakeIBreakPoint& B) {
    TFakeIBreakPointNotification N;
    N.Results.GetCode = Code;
    N.Results.GetBreakPoint = &B;
    OleCheck(Client.BroadcastNotification(&N));
  }
  void TellWatch(Integer Code, Integer Id, const WideString& Expression) {
    TFakeIWatchNotification N;
    N.Results.GetCode = Code;
    N.Results.GetWatchId = Id;
    N.Results.GetExpression = Expression;
    OleCheck(Client.BroadcastNotification(&N));
  }
  // The panels have no owner here, so the returned pointer owns them and releases through Free. A
  // plain new does not run AfterConstruction, which has to be called by hand once the object is
  // complete.
  template <class T>
  std::unique_ptr<T, void (*)(TObject*)> Make() {
    std::unique_ptr<T, void (*)(TObject*)> P(new T(nullptr), &Free);
    P->AfterConstruction();
    return P;
  }
  // Gives one string per row with the columns joined by bars: line index 9 with condition I > 2
  // reads /s/b.pas|10|I > 2. An empty last column still leaves its bar.
  static std::vector<std::string> Rows(TXPTreeList* Grid) {
    std::vector<std::string> R;
    for (Integer I = 0; I < Grid->Count(); ++I) {
      std::string S;
      for (Integer C = 0; C < Grid->ColumnCount(); ++C) S += (C ? "|" : "") + Grid->Items(I)->Strings(C);
      R.push_back(S);
    }
    return R;
  }
};

using Strings = std::vector<std::string>;

TEST_F(DebugPanels, BreakpointRowsFollowTheHostsNotificationsOnly) {
  auto Panel = Make<TfrmQuillworkBreakPoints>();
  TXPTreeList* Grid = Panel->Grid;
  OleCheck(BreakPoints.Add(u"/s/a.pas", 0, u"", -1));
  OleCheck(BreakPoints.Add(u"/s/b.pas", 9, u"I > 2", 0));
  EXPECT_EQ(Rows(Grid), (Strings{"/s/a.pas|1|", "/s/b.pas|10|I > 2"})) << "lines show one-based";
  EXPECT_EQ(Grid->Items(0)->ImageIndex(), 0);
  EXPECT_EQ(Grid->Items(1)->ImageIndex(), 1) << "a disabled breakpoint";

  Grid->SetFocusedNode(Grid->Items(1));
  BreakPoints.FakeJournal().Clear();
  // The focused breakpoint is disabled, so the action turns it on. The panel asks the host for the
  // update and leaves its own row to the notification that follows.
  Panel->actEnabled->Execute();
  EXPECT_EQ(BreakPoints.FakeJournal().Last(), "Update('/s/b.pas', 9, 'I > 2', True)")
      << "the condition goes back unchanged";
  EXPECT_EQ(Grid->Items(1)->ImageIndex(), 0) << "the host's change notification refilled the row";

  // Notifications for a breakpoint that has no row change nothing.
  TFakeIBreakPoint Stranger;
  TellBreakPoint(1, Stranger);
  TellBreakPoint(2, Stranger);
  EXPECT_EQ(Grid->Count(), 2);

  Panel->actDelete->Execute();
  EXPECT_EQ(Rows(Grid), (Strings{"/s/a.pas|1|"}));
  OleCheck(BreakPoints.Add(u"/s/c.pas", 3, u"", -1));
  Panel->actDisableAll->Execute();
  EXPECT_EQ(Grid->Items(0)->ImageIndex(), 1);
  EXPECT_EQ(Grid->Items(1)->ImageIndex(), 1);
  Panel->actDeleteAll->Execute();
  EXPECT_EQ(Grid->Count(), 0);
  EXPECT_TRUE(Items.empty());
  BreakPoints.FakeJournal().Clear();
  Panel->actDeleteAll->Execute();
  Panel->actEnableAll->Execute();
  EXPECT_EQ(BreakPoints.FakeJournal().Count(), 0u) << "nothing listed, nothing called";
}

TEST_F(DebugPanels, RowActionsWithoutAFocusedRowDoNothing) {
  auto Panel = Make<TfrmQuillworkBreakPoints>();
  OleCheck(BreakPoints.Add(u"/s/a.pas", 0, u"", -1));
  Panel->Grid->SetFocusedNode(nullptr);
  BreakPoints.FakeJournal().Clear();
  Client.FakeJournal().Clear();
  for (TAction* A :
       {Panel->actEnabled, Panel->actDelete, Panel->actProperties, Panel->actViewSource, Panel->actEditSource})
    A->Execute();
  EXPECT_EQ(BreakPoints.FakeJournal().Count(), 0u);
  EXPECT_EQ(Client.FakeJournal().Count(), 0u);
}

// A row keeps its breakpoint alive while it shows it, so a host that lets a breakpoint go before
// it announces the removal leaves no row pointing at a freed object.
TEST_F(DebugPanels, ARowHoldsItsBreakpointWhileItShowsIt) {
  auto Panel = Make<TfrmQuillworkBreakPoints>();
  OleCheck(BreakPoints.Add(u"/s/a.pas", 4, u"", -1));
  TFakeIBreakPoint& B = Items.front();
  // A fake starts at zero references, so the 1 can come from the row alone.
  EXPECT_EQ(B.FakeRefCount(), 1) << "the row's own reference";
  // B refers to an erased element from here on and must not be read again.
  OleCheck(BreakPoints.Remove(u"/s/a.pas", 4));
  EXPECT_EQ(Panel->Grid->Count(), 0);
  OleCheck(BreakPoints.Add(u"/s/b.pas", 4, u"", -1));
  TFakeIBreakPoint& Kept = Items.front();
  Panel.reset();
  EXPECT_EQ(Kept.FakeRefCount(), 0) << "the panel lets go of what it held";
}

TEST_F(DebugPanels, TheRightClickPicksTheMenuAndTicksEnabled) {
  auto Panel = Make<TfrmQuillworkBreakPoints>();
  Panel->SetBounds(0, 0, 696, 168);
  Panel->Show();
  OleCheck(BreakPoints.Add(u"/s/a.pas", 0, u"", 0));
  TRect R = Panel->Grid->CellRect(Panel->Grid->Items(0), Panel->Grid->Columns(0));
  // Starts from the wrong state, so the unticked result must come from ChoosePopup reading the
  // row.
  Panel->actEnabled->SetChecked(true);
  // Two pixels inside the first cell hits the row. The later point, two pixels above the grid's
  // bottom edge, lies below the single row and gets the global menu.
  Panel->ChoosePopup(R.Left + 2, R.Top + 2);
  EXPECT_EQ(Panel->Grid->PopupMenu(), Panel->mnuItem);
  EXPECT_FALSE(Panel->actEnabled->Checked()) << "the row's breakpoint is disabled";
  Panel->ChoosePopup(R.Left + 2, Panel->Grid->ClientHeight() - 2);
  EXPECT_EQ(Panel->Grid->PopupMenu(), Panel->mnuGlobal);
}

TEST_F(DebugPanels, WatchValuesAreEvaluatedWhileVisibleAndPaused) {
  auto Panel = Make<TWatchForm>();
  TXPTreeList* Grid = Panel->Grid;
  TWatchForm::AddWatch(u"I");
  EXPECT_EQ(Rows(Grid), (Strings{"I|"})) << "a hidden panel leaves the value empty";
  // A refresh on the hidden panel is skipped and leaves ValuesCurrent false, which is what Show
  // later catches up on.
  Panel->RefreshValues();
  EXPECT_FALSE(Panel->ValuesCurrent);
  Debugger.FakeJournal().Clear();
  Panel->Show();
  EXPECT_EQ(Rows(Grid), (Strings{"I|Process not accessible"})) << "showing runs the skipped refresh (state idle)";
  EXPECT_TRUE(Panel->ValuesCurrent);
  // State 3 is the one in which the panels evaluate; the other states used in these tests give
  // "Process not accessible".
  Debugger.Results.GetState = 3;
  Panel->RefreshValues();
  EXPECT_EQ(Rows(Grid), (Strings{"I|=I"}));
  EXPECT_EQ(Debugger.FakeJournal().Last(), "Evaluate('I', 0)");
  TWatchForm::AddWatch(u"J");
  // Id 1 is the watch I, the first one added. Adding and changing both evaluate at once, because
  // the panel is visible and the debugger paused.
  OleCheck(Watches.Change(1, u"K"));
  EXPECT_EQ(Rows(Grid), (Strings{"K|=K", "J|=J"}));
  TellWatch(2, 99, u"X");
  TellWatch(1, 99, u"");
  EXPECT_EQ(Grid->Count(), 2) << "an id without a row is ignored";

  Grid->SetFocusedNode(Grid->Items(0));
  Word Key = VK_DELETE;
  Panel->tgWatchesKeyDown(Grid, Key, {ssCtrl});
  EXPECT_EQ(Grid->Count(), 2) << "Ctrl+Delete deletes nothing";
  Panel->tgWatchesKeyDown(Grid, Key, {});
  EXPECT_EQ(Rows(Grid), (Strings{"J|=J"}));
  Panel->DeleteAllWatches1Click(nullptr);
  EXPECT_EQ(Grid->Count(), 0);
  EXPECT_TRUE(WatchItems.empty());
}

// A watch whose evaluation fails shows the failure in its own row; the rows below it still get
// this stop's values.
TEST_F(DebugPanels, AFailingWatchLeavesTheOthersCurrent) {
  auto Panel = Make<TWatchForm>();
  Panel->Show();
  for (const char16_t* W : {u"A", u"Bad", u"C"}) TWatchForm::AddWatch(W);
  Debugger.Results.GetState = 3;
  // Counts the stops. The callback reads it by reference, so a value left over from the first stop
  // would still read A=1 after the second refresh.
  Integer Stop = 1;
  Debugger.On.Evaluate = [&](const WideString& Expression, Integer) {
    if (Expression == u"Bad") throw Exception("Cannot show that");
    return Expression + u"=" + Utf8ToWide(IntToStr(Stop));
  };
  Panel->RefreshValues();
  EXPECT_EQ(Rows(Panel->Grid), (Strings{"A|A=1", "Bad|Cannot show that", "C|C=1"}));
  Stop = 2;
  Panel->RefreshValues();
  EXPECT_EQ(Rows(Panel->Grid), (Strings{"A|A=2", "Bad|Cannot show that", "C|C=2"}));
  EXPECT_TRUE(Panel->ValuesCurrent);
}

TEST_F(DebugPanels, TheCallStackFollowsTheDebuggersState) {
  auto Panel = Make<TForm_CallStack>();
  TXPTreeList* Grid = Panel->Grid;
  Panel->RefreshCallStack();
  EXPECT_EQ(Debugger.FakeJournal().Count(), 0u) << "a hidden panel asks nothing of the host";
  EXPECT_FALSE(Panel->ValuesCurrent);
  // Showing runs the refresh that was skipped while hidden. In state 2 the panel puts its message
  // in a single row and disables the grid.
  Debugger.Results.GetState = 2;
  Panel->Show();
  EXPECT_EQ(Rows(Grid), (Strings{"Process not accessible"}));
  EXPECT_FALSE(Grid->Enabled());

  Debugger.Results.GetState = 3;
  // The host pushes its frames through the receiver, innermost first, each with depth, file,
  // routine and line.
  Debugger.On.EnumCallStack = [](ICallStackReceiver* R) {
    OleCheck(R->AddCallStackEntry(0, u"/s/b.pas", u"Inner", 0));
    OleCheck(R->AddCallStackEntry(1, u"/s/a.pas", u"Main", 11));
  };
  Panel->RefreshCallStack();
  EXPECT_EQ(Rows(Grid), (Strings{"Inner", "Main"}));
  // The grid has one column, so Rows() shows the routine alone; file and line are kept as further
  // strings of the row.
  EXPECT_EQ(Grid->Items(1)->Strings(1), "/s/a.pas");
  EXPECT_EQ(Grid->Items(1)->Strings(2), "11");
  EXPECT_TRUE(Grid->Enabled());

  // Opening a frame goes to the module's debugger-UI; line 0 is a line like any other.
  TFakeIServerModule Module;
  ScriptModule::TFakeIScriptDebuggerUI UI;
  // Asking Module for the debugger UI interface now yields UI, so the panel's call ends up in UI's
  // journal.
  Module.FakeAnswer(ScriptModule::IScriptDebuggerUI::IID, &UI);
  Client.Results.GetServerModuleByName = &Module;
  Grid->SetFocusedNode(Grid->Items(0));
  Panel->OpenFrame();
  EXPECT_EQ(UI.FakeJournal().Last(), "ShowErrorLine('/s/b.pas', 0, 0)");

  Debugger.Results.GetState = 1;
  Panel->RefreshCallStack();
  UI.FakeJournal().Clear();
  Grid->SetFocusedNode(Grid->Items(0));
  Panel->OpenFrame();
  EXPECT_EQ(UI.FakeJournal().Count(), 0u) << "the \"Process not accessible\" row opens nothing";
  // Module is a local that dies before Client, so the client must not go on pointing at it.
  Client.Results.GetServerModuleByName = nullptr;
}


// The panels while a script is paused, side by side in one frame: docs/images/debug-panels.png.
TEST_F(DebugPanels, ThePanelsWhileAScriptIsPaused) {
  // Declared first, so the panels parented to it are destroyed before it.
  std::unique_ptr<TForm> Frame(new TForm(nullptr, 0));
  Frame->SetCaption("Debugging Unit1.pas");
  Frame->SetBounds(0, 0, 760, 420);
  auto BreakPointsPanel = Make<TfrmQuillworkBreakPoints>();
  auto WatchPanel = Make<TWatchForm>();
  auto CallStack = Make<TForm_CallStack>();
  auto Explorer = Make<TCodeExplorerForm>();
  struct TPlace {
    TForm* Form;
    TRect R;
  };
  // The three panels stack on the left, each 480 wide and 130 high; the explorer takes 270 by 390
  // beside them, which fits the 760 by 420 frame.
  for (TPlace P : {TPlace{BreakPointsPanel.get(), {0, 0, 480, 130}},
                   {WatchPanel.get(), {0, 130, 480, 260}},
                   {CallStack.get(), {0, 260, 480, 390}},
                   {Explorer.get(), {480, 0, 750, 390}}}) {
    P.Form->SetBorderStyle(bsNone);
    P.Form->SetParent(Frame.get());
    P.Form->SetBoundsRect(P.R);
    P.Form->Show();
  }
  Frame->Show();
  // The panels were shown while the state was still idle. The watches evaluate as they are added
  // below, so the state must be set before that, and the call stack has to be told to refresh.
  Debugger.Results.GetState = 3;
  Debugger.On.EnumCallStack = [](ICallStackReceiver* R) {
    OleCheck(R->AddCallStackEntry(0, u"/s/Unit1.pas", u"Unit1.Square(N = 4)", 6));
    OleCheck(R->AddCallStackEntry(1, u"/s/Unit1.pas", u"Unit1.Main", 14));
  };
  Debugger.On.Evaluate = [](const WideString& E, Integer) { return WideString(E == u"N" ? u"4" : u"16"); };
  // Zero-based 5 and 13 show as 6 and 14, the same lines that the call stack entries carry
  // one-based.
  OleCheck(BreakPoints.Add(u"/s/Unit1.pas", 5, u"", -1));
  OleCheck(BreakPoints.Add(u"/s/Unit1.pas", 13, u"I > 2", 0));
  TWatchForm::AddWatch(u"N");
  TWatchForm::AddWatch(u"N * N");
  CallStack->RefreshCallStack();

  ComPtr<crossinfo::TModuleInfo> M(new crossinfo::TModuleInfo);
  for (const char* Name : {"Square", "Main"}) {
    ComPtr<crossinfo::TSetRoutineInfo> R(new crossinfo::TSetRoutineInfo);
    R->SetName(AnsiString(Name));
    M->AddSymbol(static_cast<crossinfo::ISetSymbolInfo*>(static_cast<crossinfo::TSymbolInfo*>(R.Get())));
  }
  ComPtr<crossinfo::TVariableInfo> V(new crossinfo::TVariableInfo);
  V->SetName(AnsiString("Total"));
  M->AddSymbol(static_cast<crossinfo::ISetSymbolInfo*>(static_cast<crossinfo::TSymbolInfo*>(V.Get())));
  Explorer->SetModuleInfo(M.Get());

  EXPECT_EQ(Rows(WatchPanel->Grid), (Strings{"N|4", "N * N|16"}));
  EXPECT_EQ(Rows(CallStack->Grid), (Strings{"Unit1.Square(N = 4)", "Unit1.Main"}));
  // Lets queued messages run, so the windows can paint before the picture is taken.
  Pump();
  ASSERT_TRUE(SaveWindowToPNG(Frame->Handle(), std::string(QW_DOCS_IMAGES) + "/debug-panels.png"));
}

/// The module's documents: a script unit of ten lines and a document that is no script.
class DebugDialogs : public DebugPanels {
protected:
  struct TTenLines : test::TTextDocumentStub {
    Integer GetLineCount() override { return 10; }
  } Text;
  TFakeIServerModule Module;
  TFakeIServerDocument Script, Notes;
  ScriptModule::TFakeIScriptDocumentCommands Commands;

  void SetUp() override {
    DebugPanels::SetUp();
    Script.Results.GetFileName = u"/s/a.pas";
    // Script answers both interfaces. Notes answers neither, which is what keeps it out of the
    // dialog's file list.
    Script.FakeAnswer(ScriptModule::IScriptDocumentCommands::IID, &Commands);
    Script.FakeAnswer(ITextDocument::IID, static_cast<ITextDocument*>(&Text));
    Notes.Results.GetFileName = u"/s/notes.txt";
    Module.Results.GetDocumentCount = 2;
    Module.On.GetDocuments = [this](Integer I) -> ComPtr<IServerDocument> { return I == 0 ? &Script : &Notes; };
    Client.On.GetDocumentByPath = [this](const WideString& Path) -> ComPtr<IServerDocument> {
      return Path == u"/s/a.pas" ? &Script : nullptr;
    };
  }
};

TEST_F(DebugDialogs, TheBreakpointDialogChecksItsInputInOrder) {
  OleCheck(BreakPoints.Add(u"/s/a.pas", 2, u"", -1));
  struct TCase {
    bool Adding;
    const char16_t* File;
    const char* Line;
    const char* Message;  // nullptr: the input passes
    const char* Focused;
  };
  // Hexadecimal and a leading blank are accepted: $A is 10 and 0x5 is 5, both within 1 to 10,
  // while 4a is no number at all.
  const TCase Cases[] = {
      {true, u"", "1", "Please select file name from the list", "cbxFileName"},
      {false, u"/s/notes.txt", "1", "Please select file name from the list", "cbxFileName"},  // no script document
      {true, u"/s/a.pas", "", "Please enter valid number for line", "txtLineNumber"},
      {true, u"/s/a.pas", "4a", "Please enter valid number for line", "txtLineNumber"},
      {true, u"/s/a.pas", "0", "Please enter number from 1 to 10", "txtLineNumber"},
      {true, u"/s/a.pas", "11", "Please enter number from 1 to 10", "txtLineNumber"},
      {true, u"/s/a.pas", "10", nullptr, nullptr},
      {true, u"/s/a.pas", " $A", nullptr, nullptr},
      {true, u"/s/a.pas", "0x5", nullptr, nullptr},
      {true, u"/s/a.pas", "3", "This breakpoint already entered", nullptr},
      {false, u"/s/a.pas", "3", nullptr, nullptr},  // editing the breakpoint that is there
  };
  for (const TCase& C : Cases) {
    auto D = NewDialog<TfrmBreakPoint>(nullptr, C.Adding, &Module);
    // The -1 is overwritten by the next statement, which sets the text directly so that input that
    // is no number can be tried.
    D->SetValues(C.File, -1, u"", true);
    D->txtLineNumber->SetText(C.Line);
    TDialogAnswer Answer;
    // Must exist before ValidateInput runs: it answers the message box that a rejected input opens
    // and keeps the request for the checks below.
    TDialogScript Script{Answer};
    bool Passed = D->ValidateInput();
    EXPECT_EQ(Passed, C.Message == nullptr) << C.Line;
    if (!C.Message) continue;
    ASSERT_FALSE(Script.Requests().empty()) << C.Message;
    EXPECT_EQ(Script.Requests().back().Text, C.Message);
    EXPECT_EQ(Script.Requests().back().Caption, "Error");
    // Focus is compared when adding, because in edit mode the file box is disabled and cannot take
    // it. The duplicate case names no field.
    if (C.Focused && C.Adding) EXPECT_EQ(D->ActiveControl(), D->FindComponent(C.Focused)) << C.Message;
  }
}

TEST_F(DebugDialogs, TheBreakpointDialogListsScriptDocumentsAndReturnsZeroBasedLines) {
  TDialogAnswer Ok;
  AnsiString Caption;
  bool FileEnabled = true;
  std::vector<AnsiString> Files;
  // Runs on the open dialog before its answer is given, so it can read the fields as shown and
  // fill them in.
  Ok.Apply = [&](TObject* F) {
    auto* D = static_cast<TfrmBreakPoint*>(F);
    Caption = D->Caption();
    FileEnabled = D->cbxFileName->Enabled();
    for (Integer I = 0; I < D->cbxFileName->Items()->Count(); ++I) Files.push_back(D->cbxFileName->Items()->Strings(I));
    D->txtCondition->SetText("I = 1");
    D->chkEnabled->SetChecked(false);
  };
  TDialogAnswer Cancel;
  Cancel.Result = mrCancel;
  TDialogScript Script{Ok, Cancel};
  WideString File = u"/s/a.pas", Condition;
  Integer Line = 6;
  bool Enabled = true;
  EXPECT_TRUE(ExecuteBreakPointDialog(false, &Module, File, Line, Condition, Enabled));
  EXPECT_EQ(Caption, "Breakpoint Properties");
  EXPECT_FALSE(FileEnabled) << "only condition and state change in edit mode";
  EXPECT_EQ(Files, std::vector<AnsiString>{"/s/a.pas"});
  EXPECT_EQ(Line, 6) << "shown as 7, read back zero-based";
  EXPECT_EQ(Condition, u"I = 1");
  EXPECT_FALSE(Enabled);
  EXPECT_FALSE(ExecuteBreakPointDialog(true, &Module, File, Line, Condition, Enabled));
  EXPECT_EQ(Condition, u"I = 1") << "unchanged on Cancel";
}

TEST_F(DebugDialogs, TheWatchDialogReturnsTheExpressionAsTyped) {
  TDialogAnswer Ok;
  // Both start with the opposite of the expected value, so the checks fail if Apply does not run.
  bool BlankEnabled = true, TextEnabled = false;
  AnsiString Caption;
  Ok.Apply = [&](TObject* F) {
    auto* D = static_cast<TfrmWatch*>(F);
    Caption = D->Caption();
    D->txtExpression->SetText("   ");
    BlankEnabled = D->OKButton->Enabled();
    D->txtExpression->SetText(" A + 1 ");
    TextEnabled = D->OKButton->Enabled();
  };
  TDialogScript Script{Ok};
  WideString Expression;
  EXPECT_TRUE(ExecuteWatchDialog(true, Expression));
  EXPECT_EQ(Caption, "Add New Watch");
  EXPECT_FALSE(BlankEnabled);
  EXPECT_TRUE(TextEnabled);
  EXPECT_EQ(Expression, u" A + 1 ");
}

// The dialogs open with the keyboard in their first field that takes input, not on a button.
TEST_F(DebugDialogs, TheWatchAndBreakpointDialogsOpenInTheirFirstField) {
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    const char* Focused;
  };
  AnsiString Focused;
  TDialogAnswer Look;
  Look.Result = mrCancel;
  Look.Apply = [&](TObject* F) {
    TWinControl* C = FindControl(GetFocus());
    // Focus on a control outside the dialog counts as none, and the empty name then fails the
    // comparison.
    Focused = C && C->Owner() == F ? C->Name() : "";
  };
  WideString Expression, File = u"/s/a.pas", Condition;
  Integer Line = 2;
  bool Enabled = true;
  const TCase Cases[] = {
      {"watch", [&] { ExecuteWatchDialog(true, Expression); }, "txtExpression"},
      {"new breakpoint", [&] { ExecuteBreakPointDialog(true, &Module, File, Line, Condition, Enabled); }, "cbxFileName"},
      {"breakpoint properties", [&] { ExecuteBreakPointDialog(false, &Module, File, Line, Condition, Enabled); },
       "txtCondition"},
  };
  for (const TCase& C : Cases) {
    // Clears the name left by the case before, which could otherwise pass for this one.
    Focused = "";
    TDialogScript Script{Look};
    C.Run();
    EXPECT_EQ(Focused, C.Focused) << C.Name;
  }
}

TEST_F(DebugDialogs, TheEvaluateDialogIsOneAndEvaluatesOnEnterEvenWhenBlank) {
  ShowEvaluateForm("I");
  TForm_Evaluate* D = EvaluateForm();
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(Debugger.FakeJournal().Last(), "Evaluate('I', -1)");
  EXPECT_EQ(D->txtResult->GetText(), "=I");
  Debugger.FakeJournal().Clear();
  // The second call finds the dialog open: it neither makes another nor evaluates, so J is
  // dropped.
  ShowEvaluateForm("J");
  EXPECT_EQ(EvaluateForm(), D);
  EXPECT_EQ(D->txtExpression->GetText(), "I") << "an open dialog keeps its text";
  EXPECT_EQ(Debugger.FakeJournal().Count(), 0u);
  D->txtExpression->SetText("  ");
  EXPECT_FALSE(D->btnEvaluate->Enabled());
  Word Key = VK_RETURN;
  // The button is disabled for blank text, but Enter goes to the host regardless and passes the
  // two spaces unchanged.
  D->txtExpressionKeyDown(D->txtExpression, Key, {});
  EXPECT_EQ(Debugger.FakeJournal().Last(), "Evaluate('  ', -1)");
  CloseEvaluateForm();
  EXPECT_EQ(EvaluateForm(), nullptr);
  // Runs what is still queued before TearDown takes the client and the scripting system away.
  Pump();
}

// A failed evaluation answers in the Result box with its message, never with the result before.
TEST_F(DebugDialogs, TheEvaluateDialogShowsAFailureInsteadOfTheLastResult) {
  Debugger.On.Evaluate = [](const WideString& Expression, Integer) {
    if (Expression == u"Bad") throw Exception("Cannot show that");
    return u"=" + Expression;
  };
  ShowEvaluateForm("I");
  TForm_Evaluate* D = EvaluateForm();
  ASSERT_NE(D, nullptr);
  // A good result comes first, so that the message can be seen to replace it.
  EXPECT_EQ(D->txtResult->GetText(), "=I");
  D->txtExpression->SetText("Bad");
  D->Evaluate();
  EXPECT_EQ(D->txtResult->GetText(), "Cannot show that");
  CloseEvaluateForm();
  Pump();
}

}  // namespace
}  // namespace qw
