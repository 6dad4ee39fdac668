// The debugger's marks in a text document's gutter, and the two monitors through which the
// document follows a debugger. Lines are one-based here; the panes count from zero.
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocument.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"

namespace qw {

namespace {

// Redraws the document's marks when the debugger changes state. It is reference counted and may be
// held by the debugger, yet it keeps only a plain pointer to the document, so
// DetachDebuggerMonitors has to run before the document is gone.
class TTextDocumentMonitor : public TInterfacedObject, public ITextDebugStatusMonitor {
  QW_INTERFACES(TInterfacedObject, ITextDebugStatusMonitor)
public:
  explicit TTextDocumentMonitor(TTextDocument* Document) : FDocument(Document) {}
  HRESULT StateChanged() override {
    return SafeCall([&] {
      ComPtr<ITextDebugger> D = FDocument->GetDebugger();
      if (!D) return;
      switch (D->State()) {
        case tdsDisabled:
          FDocument->ClearCodePoints();
          FDocument->ClearExecutionPoint();
          break;
        case tdsReady:
          FDocument->RefreshCodePoints();
          FDocument->ShowDebuggerExecutionPoint();
          break;
        // Any other state removes just the execution mark. Code points stay, so a return to
        // tdsReady with the same source need not read them again.
        default: FDocument->ClearExecutionPoint();
      }
    });
  }

private:
  TTextDocument* FDocument;
};

// Turns the debugger's breakpoint events into gutter marks. Events may concern any file; Mine lets
// through those of this document. The document pointer is not owned, as in the status monitor.
class TTextDocumentBreakpointMonitor : public TInterfacedObject, public ITextBreakpointMonitor {
  QW_INTERFACES(TInterfacedObject, ITextBreakpointMonitor)
public:
  explicit TTextDocumentBreakpointMonitor(TTextDocument* Document) : FDocument(Document) {}
  HRESULT Added(ITextBreakpoint* B) override {
    return Mine(B, [&] { FDocument->AddBreakpointMark(B->GetLine()); });
  }
  HRESULT Remove(ITextBreakpoint* B) override {
    return Mine(B, [&] { FDocument->RemoveBreakpointMark(B->GetLine()); });
  }
  HRESULT Moved(ITextBreakpoint*, const AnsiString&, Integer) override { return S_OK; }
  HRESULT EnabledChanged(ITextBreakpoint* B) override {
    return Mine(B, [&] {
      // Validity is asked first, so an invalid breakpoint gets the invalid mark here whether or
      // not it is enabled.
      if (!B->GetValid()) FDocument->MarkInvalidBreakpoint(B->GetLine());
      else if (B->GetEnabled()) FDocument->MarkEnabledBreakpoint(B->GetLine());
      else FDocument->MarkDisabledBreakpoint(B->GetLine());
    });
  }
  // EnabledChanged reads both flags afresh, so it serves a change of either.
  HRESULT ValidChanged(ITextBreakpoint* B) override { return EnabledChanged(B); }
  HRESULT Focused(ITextBreakpoint* B) override {
    return Mine(B, [&] {
      const Integer Index = B->GetLine() - 1;
      TEasyEditSource* S = FDocument->Window()->Source();
      if (Index >= 0 && Index < S->LineCount()) S->SetCaret({0, Index});
    });
  }
  HRESULT Changed(ITextBreakpoint*) override { return S_OK; }

private:
  template <class F>
  HRESULT Mine(ITextBreakpoint* B, F&& Work) {
    return SafeCall([&] {
      // File names are compared without regard to case. A breakpoint of another file is skipped
      // without running Work.
      if (SameText(B->GetFileName(), FDocument->FileName())) Work();
    });
  }
  TTextDocument* FDocument;
};

}  // namespace

void TTextDocument::MarkCodePoint(Integer Line) { AddCodePointMark(ActivePane(), Line - 1); }

void TTextDocument::RefreshCodePoints() {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D) return;
  const AnsiString Current = D->CurrentSourceFullPath();
  // The source path remembered from the last fill tells whether the marks are still current;
  // ClearCodePoints empties it, which forces the next call to read them again.
  if (Current == FCodePointSource) return;
  // Must come before the new path is stored, because ClearCodePoints empties FCodePointSource.
  if (!FCodePointSource.empty()) ClearCodePoints();
  FCodePointSource = Current;
  const Integer Count = D->CodePoint_Count(FileName());
  for (Integer I = 0; I < Count; ++I) MarkCodePoint(D->CodePoint_At(FileName(), I));
}

void TTextDocument::ClearCodePoints() {
  ClearCodePointMarks(ActivePane());
  FCodePointSource.clear();
}

void TTextDocument::SetExecutionPoint(Integer Line) { SetExecutionPointMark(ActivePane(), Line - 1); }

void TTextDocument::ShowDebuggerExecutionPoint() {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D) return;
  AnsiString File;
  Integer Line = 0;
  D->Execution_GetExectionPoint(File, Line);
  // The old mark goes before the file is compared, so stepping into another file leaves no
  // execution mark behind here.
  ClearExecutionPoint();
  if (SameText(File, FileName())) SetExecutionPoint(Line);
  // Set last, since ClearExecutionPoint above resets it.
  FExecutionPointShown = true;
}

void TTextDocument::ClearExecutionPoint() {
  if (!FExecutionPointShown) return;
  ClearExecutionPointMark(ActivePane());
  FExecutionPointShown = false;
}

void TTextDocument::ViewGutterClick(TObject*, Integer LineIndex, TShiftState Shift) {
  if (Shift.Contains(ssLeft) && LineIndex >= 0 && LineIndex < Window()->Source()->LineCount())
    ToggleBreakpoint(LineIndex + 1);
}

void TTextDocument::RefreshBreakpointMarks() {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D) return;
  const Integer Count = D->BreakPoint_CountForFile(FileName());
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<ITextBreakpoint> B = D->BreakPoint_AtForFile(FileName(), I);
    if (!B) continue;
    if (!B->GetEnabled()) MarkDisabledBreakpoint(B->GetLine());
    else if (B->GetValid()) MarkEnabledBreakpoint(B->GetLine());
    else MarkInvalidBreakpoint(B->GetLine());
  }
}

// Changes only the debugger's list. The gutter mark follows when the debugger reports the change
// to the breakpoint monitor's Added or Remove.
void TTextDocument::ToggleBreakpoint(Integer Line) {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D) return;
  if (D->BreakPoint_Find(FileName(), Line)) D->BreakPoint_Remove(FileName(), Line);
  else D->BreakPoint_Add(FileName(), Line);
}

void TTextDocument::AddBreakpointMark(Integer Line) {
  TTextView* Pane = ActivePane();
  const Integer Index = Line - 1;
  if (!IsValidLineIndex(Pane, Index)) return;
  AddLineStyle(Pane, cBreakpointStyle, Index);
  // Setting the execution mark again after the style was added keeps the breakpoint style from
  // ending up over it.
  if (HasExecutionPointMark(Pane, Index)) SetExecutionPointMark(Pane, Index);
}

// Takes a zero-based index that the caller has already checked, unlike the neighbouring methods,
// which take one-based lines. After the removal the execution mark is renewed, or failing that the
// error mark; execution wins when a line has both.
void TTextDocument::ClearLineBreakpointStyles(Integer Index) {
  TTextView* Pane = ActivePane();
  for (const char* Style : {cBreakpointStyle, cDisabledBreakpointStyle, cInvalidBreakpointStyle})
    RemoveLineStyle(Pane, Style, Index);
  if (HasExecutionPointMark(Pane, Index)) SetExecutionPointMark(Pane, Index);
  else if (HasErrorLineMark(Pane, Index)) SetErrorLineMark(Pane, Index);
}

void TTextDocument::RemoveBreakpointMark(Integer Line) {
  if (IsValidLineIndex(ActivePane(), Line - 1)) ClearLineBreakpointStyles(Line - 1);
}

// Clearing first leaves the line with just one of the three breakpoint styles. The clearing renews
// the execution mark before Style is added, so with FollowExecution it has to be set once more
// afterwards.
void TTextDocument::Remark(Integer Line, const char* Style, bool FollowExecution) {
  TTextView* Pane = ActivePane();
  const Integer Index = Line - 1;
  if (!IsValidLineIndex(Pane, Index)) return;
  ClearLineBreakpointStyles(Index);
  AddLineStyle(Pane, Style, Index);
  if (FollowExecution && HasExecutionPointMark(Pane, Index)) SetExecutionPointMark(Pane, Index);
}

void TTextDocument::MarkEnabledBreakpoint(Integer Line) { Remark(Line, cBreakpointStyle, true); }
void TTextDocument::MarkDisabledBreakpoint(Integer Line) { Remark(Line, cDisabledBreakpointStyle, true); }
// Passing false leaves the invalid style as the last one applied, even on the execution line.
void TTextDocument::MarkInvalidBreakpoint(Integer Line) { Remark(Line, cInvalidBreakpointStyle, false); }
void TTextDocument::MarkBreakpoint(Integer Line) { Remark(Line, cBreakpointStyle, false); }

void TTextDocument::SyncBreakpointLines() {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D || D->BreakPoint_CountForFile(FileName()) == 0) return;
  TTextView* Pane = ActivePane();
  const Integer Lines = Window()->Source()->LineCount();
  Integer I = 0, J = 0;
  while (I < D->BreakPoint_CountForFile(FileName())) {
    Integer K = J;
    while (K < Lines && !HasBreakpointMark(Pane, K)) ++K;
    if (K >= Lines) break;
    if (ComPtr<ITextBreakpoint> B = D->BreakPoint_AtForFile(FileName(), I)) B->SetLine(K + 1);
    // Starting past the mark just used keeps two breakpoints from taking the same line.
    J = K + 1;
    ++I;
  }
  // Removes the breakpoints left without a mark, from the end backwards so that a removal does not
  // shift the indices still to visit.
  for (Integer Last = D->BreakPoint_CountForFile(FileName()) - 1; Last >= I; --Last)
    if (ComPtr<ITextBreakpoint> B = D->BreakPoint_AtForFile(FileName(), Last))
      D->BreakPoint_Remove(B->GetFileName(), B->GetLine());
}

void TTextDocument::AttachDebuggerMonitors() {
  ComPtr<ITextDebugger> D = GetDebugger();
  if (!D) return;
  FStatusMonitor = ComPtr<ITextDebugStatusMonitor>(new TTextDocumentMonitor(this));
  FBreakpointMonitor = ComPtr<ITextBreakpointMonitor>(new TTextDocumentBreakpointMonitor(this));
  D->View_AttachStatusMonitor(FStatusMonitor.Get());
  D->View_AttachBreakpointMonitor(FBreakpointMonitor.Get());
  // Remembers which debugger holds the monitors, for DetachDebuggerMonitors to use later.
  FMonitoredDebugger = D;
}

// The destructor calls it, when the class's own debugger can no longer be asked for: the
// monitors go from the debugger they were attached to.
void TTextDocument::DetachDebuggerMonitors() {
  ComPtr<ITextDebugger> D = std::move(FMonitoredDebugger);
  if (!D) return;
  // Detaching needs the same pointers that were attached, so the document's references are dropped
  // only afterwards.
  if (FStatusMonitor) D->View_DetachStatusMonitor(FStatusMonitor.Get());
  if (FBreakpointMonitor) D->View_DetachBreakpointMonitor(FBreakpointMonitor.Get());
  FStatusMonitor = nullptr;
  FBreakpointMonitor = nullptr;
}

}  // namespace qw
