#include <algorithm>
#include <fstream>

#include "TextDocumentFixture.h"

namespace qw::test {
namespace {

// A breakpoint with public state. Writing a field tells nobody, so a test that changes one has to
// call the monitor itself.
class TFakeBreakpoint : public TInterfacedObject, public ITextBreakpoint {
  QW_INTERFACES(TInterfacedObject, ITextBreakpoint)
public:
  TFakeBreakpoint(AnsiString F, Integer L) : File(std::move(F)), Line(L) {}
  Integer GetLine() override { return Line; }
  AnsiString GetFileName() override { return File; }
  bool GetEnabled() override { return Enabled; }
  bool GetValid() override { return Valid; }
  void SetLine(Integer L) override { Line = L; }
  AnsiString File;
  Integer Line;
  bool Enabled = true, Valid = true;
};

/// A debugger that keeps its breakpoints in a list and tells its monitors of every change.
class TFakeDebugger : public TInterfacedObject, public ITextDebugger {
  QW_INTERFACES(TInterfacedObject, ITextDebugger)
public:
  TTextDebuggerState State() override { return DebugState; }
  AnsiString CurrentSourceFullPath() override { return CurrentSource; }
  bool Execution_GetExectionPoint(AnsiString& F, Integer& L) override {
    F = ExecFile;
    L = ExecLine;
    // Reports success even while the file is empty, so a document has to compare the file to learn
    // whether the point is its own.
    return true;
  }
  ComPtr<ITextBreakpoint> BreakPoint_Add(const AnsiString& F, Integer L) override {
    ComPtr<TFakeBreakpoint> B(new TFakeBreakpoint(F, L));
    // Stored before the monitor is told, so that a lookup made from the notification already finds
    // it.
    Points.push_back(B);
    if (Breakpoints) Breakpoints->Added(B.Get());
    return ComPtr<ITextBreakpoint>(B.Get());
  }
  void BreakPoint_Remove(const AnsiString& F, Integer L) override {
    // Files are compared without regard to case, because the tests also pass upper-cased paths.
    auto It = std::find_if(Points.begin(), Points.end(), [&](auto& B) { return SameText(B->File, F) && B->Line == L; });
    if (It == Points.end()) return;
    // This reference keeps the breakpoint alive after it leaves the list, since the monitor still
    // receives it. It is erased first, so a lookup from the notification no longer finds it.
    ComPtr<TFakeBreakpoint> B = *It;
    Points.erase(It);
    if (Breakpoints) Breakpoints->Remove(B.Get());
  }
  ComPtr<ITextBreakpoint> BreakPoint_Find(const AnsiString& F, Integer L) override {
    for (auto& B : Points)
      if (SameText(B->File, F) && B->Line == L) return ComPtr<ITextBreakpoint>(B.Get());
    return nullptr;
  }
  Integer BreakPoint_CountForFile(const AnsiString& F) override {
    return Integer(std::count_if(Points.begin(), Points.end(), [&](auto& B) { return SameText(B->File, F); }));
  }
  ComPtr<ITextBreakpoint> BreakPoint_AtForFile(const AnsiString& F, Integer I) override {
    for (auto& B : Points)
      if (SameText(B->File, F) && I-- == 0) return ComPtr<ITextBreakpoint>(B.Get());
    return nullptr;
  }
  Integer CodePoint_Count(const AnsiString&) override {
    // Counts the queries, so that a test can see whether the document marked its code points
    // again.
    ++CodePointQueries;
    return Integer(CodePoints.size());
  }
  Integer CodePoint_At(const AnsiString&, Integer I) override { return CodePoints[size_t(I)]; }
  void View_AttachStatusMonitor(ITextDebugStatusMonitor* M) override { Status = M; }
  void View_DetachStatusMonitor(ITextDebugStatusMonitor*) override { Status = nullptr; }
  void View_AttachBreakpointMonitor(ITextBreakpointMonitor* M) override { Breakpoints = M; }
  void View_DetachBreakpointMonitor(ITextBreakpointMonitor*) override { Breakpoints = nullptr; }

  TTextDebuggerState DebugState = tdsDisabled;
  AnsiString CurrentSource, ExecFile;
  Integer ExecLine = 0;
  std::vector<ComPtr<TFakeBreakpoint>> Points;
  std::vector<Integer> CodePoints;
  Integer CodePointQueries = 0;
  // One monitor of each kind, held as a plain pointer. Attaching replaces the former one, and
  // detaching clears it whatever monitor is named.
  ITextDebugStatusMonitor* Status = nullptr;
  ITextBreakpointMonitor* Breakpoints = nullptr;
};

/// A document that follows the fake debugger.
class TDebuggedDocument : public TTextDocument {
public:
  TDebuggedDocument(IServerModule* M, const AnsiString& K, const AnsiString& F, TFakeDebugger* D)
      : TTextDocument(M, K, F), Debugger(D) {}
  ComPtr<ITextDebugger> GetDebugger() override { return ComPtr<ITextDebugger>(Debugger.Get()); }
  ComPtr<TFakeDebugger> Debugger;

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
};

class TextMarks : public TextDocumentTest {
protected:
  void OpenDebugged(const char* Text) {
    Path = Temp.Path("debugged.pas");
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of the statement, so the text is on disk before the document loads it.
    std::ofstream(Path, std::ios::binary) << Text;
    Doc = TServerDocument::New<TDebuggedDocument>(nullptr, AnsiString("QUILLWORKDSUNIT"), Path, Debugger.Get());
    LongBool Loaded = 0;
    Doc->DoFileLoad(&Loaded);
  }
  void TearDown() override {
    // The document is released first, while the fixture still holds the debugger, so that the
    // detached monitor can be checked.
    Doc = nullptr;
    EXPECT_FALSE(Debugger->Status) << "the monitors go with the document";
    TextDocumentTest::TearDown();
  }
  /// The breakpoint style each line shows: B, D, I or "." for none.
  AnsiString Marks() {
    AnsiString S;
    TTextView* P = Doc->ActivePane();
    // The styles are tested in order, so a line that carries several shows the first of them: B
    // before D before I.
    for (Integer L = 0; L < Source().LineCount(); ++L)
      S += HasLineStyle(P, L, cBreakpointStyle)           ? 'B'
           : HasLineStyle(P, L, cDisabledBreakpointStyle) ? 'D'
           : HasLineStyle(P, L, cInvalidBreakpointStyle)  ? 'I'
                                                          : '.';
    return S;
  }
  ComPtr<TFakeDebugger> Debugger{new TFakeDebugger};
};

TEST_F(TextMarks, LoadingMarksTheDebuggersBreakpoints) {
  const AnsiString File = Temp.Path("debugged.pas");
  auto Add = [&](AnsiString F, Integer L, bool Enabled, bool Valid) {
    ComPtr<TFakeBreakpoint> B(new TFakeBreakpoint(F, L));
    B->Enabled = Enabled;
    B->Valid = Valid;
    // Goes straight into the list, because no document is open yet and no monitor has to hear of
    // it. Loading has to find these by itself.
    Debugger->Points.push_back(B);
  };
  Add(File, 1, true, true);
  Add(UpperCase(File), 2, true, false);
  Add(File, 3, false, false);
  Add(Temp.Path("other.pas"), 4, true, true);
  OpenDebugged("a\nb\nc\nd\ne");
  EXPECT_EQ(Marks(), "BID..");
  ASSERT_TRUE(Debugger->Status && Debugger->Breakpoints);
}

TEST_F(TextMarks, GutterClicksToggleThroughTheDebugger) {
  OpenDebugged("a\nb\nc");
  Doc->ViewGutterClick(nullptr, 1, TShiftState{ssLeft});
  EXPECT_EQ(Marks(), ".B.");
  Doc->ViewGutterClick(nullptr, 2, TShiftState{ssRight});
  Doc->ViewGutterClick(nullptr, 7, TShiftState{ssLeft});
  EXPECT_EQ(Marks(), ".B.") << "right clicks and clicks below the text do nothing";
  Debugger->Points[0]->Enabled = false;
  Debugger->Breakpoints->EnabledChanged(Debugger->Points[0].Get());
  EXPECT_EQ(Marks(), ".D.");
  // A click on a disabled breakpoint removes it and does not enable it again.
  Doc->ViewGutterClick(nullptr, 1, TShiftState{ssLeft});
  EXPECT_EQ(Marks(), "...");
  EXPECT_TRUE(Debugger->Points.empty());
}

TEST_F(TextMarks, BreakpointsFollowTheirMarksAfterEdits) {
  OpenDebugged("a\nb\nc\nd\ne");
  for (Integer L : {1, 3, 5}) Debugger->BreakPoint_Add(Doc->FileName(), L);
  EXPECT_EQ(Marks(), "B.B.B");
  // Edits moved the marks: two are left, one of them on the last line.
  TTextView* P = Doc->ActivePane();
  ClearAllBreakpointMarks(P);
  AddBreakpointLineStyle(P, 1);
  AddBreakpointLineStyle(P, 4);
  Doc->SyncBreakpointLines();
  ASSERT_EQ(Debugger->Points.size(), 2u) << "the breakpoint without a mark goes";
  EXPECT_EQ(Debugger->Points[0]->Line, 2);
  EXPECT_EQ(Debugger->Points[1]->Line, 5);
}

TEST_F(TextMarks, TheExecutionPointAndCodePointsFollowTheState) {
  OpenDebugged("a\nb\nc\nd");
  Debugger->DebugState = tdsReady;
  Debugger->CurrentSource = Doc->FileName();
  Debugger->CodePoints = {1, 3};
  Debugger->ExecFile = UpperCase(Doc->FileName());
  Debugger->ExecLine = 2;
  // The notification carries no data: the document asks the debugger for its state, source and
  // lines, so all of them are set before it.
  Debugger->Status->StateChanged();
  Debugger->Status->StateChanged();
  EXPECT_EQ(Debugger->CodePointQueries, 1) << "the same source marks its code points once";
  TTextView* P = Doc->ActivePane();
  EXPECT_TRUE(HasLineStyle(P, 0, cCodePointStyle));
  EXPECT_TRUE(HasLineStyle(P, 2, cCodePointStyle));
  EXPECT_TRUE(HasExecutionPointMark(P, 1));
  Debugger->ExecFile = Temp.Path("other.pas");
  Doc->ShowDebuggerExecutionPoint();
  EXPECT_FALSE(HasExecutionPointMark(P, 1)) << "an execution point elsewhere clears this one";
  // Stays true although this pane no longer has the mark, and turns false once the debugger is
  // disabled.
  EXPECT_TRUE(Doc->ExecutionPointShown());
  Debugger->DebugState = tdsDisabled;
  Debugger->Status->StateChanged();
  EXPECT_FALSE(HasLineStyle(P, 0, cCodePointStyle));
  EXPECT_TRUE(Doc->CodePointSource().empty());
  EXPECT_FALSE(Doc->ExecutionPointShown());
}

}  // namespace
}  // namespace qw::test
