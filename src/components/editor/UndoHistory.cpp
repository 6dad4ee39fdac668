// Undo and redo steps, their merging into runs and groups, and the save point.
#include "components/editor/UndoHistory.h"

#include "base/Clock.h"

namespace qw::ed {

// Keeps the steps in one list split at FCurrent: those before it are done, those from it on can be
// redone. Record adds a change to the open group's step, joins it to the last step when it
// continues that run, or opens a new step. Undo and Redo only move FCurrent and hand the step to
// the caller to apply. FSavePoint is a position in the same list and is lost when a new change
// drops the steps that led to it.
TUndoStep& TUndoHistory::OpenStep(const TCaretState& Before, TMergeKind Kind) {
  FSteps.resize(FCurrent);  // a new change drops what could be redone
  if (FSavePoint > Integer(FCurrent)) FSavePoint = -1;
  TUndoStep& S = FSteps.emplace_back();
  S.Before = Before;
  S.After = Before;
  S.Kind = Kind;
  ++FCurrent;
  return S;
}

void TUndoHistory::Record(TEditAction Action, const TCaretState& Before, TMergeKind Kind) {
  const UInt64 Now = GetTickCount64(), Since = Now - FLastChange;
  FLastChange = Now;
  if (FGroupDepth > 0) {
    TUndoStep& S = FGroupHasStep ? FSteps.back() : OpenStep(Before, TMergeKind::None);
    FGroupHasStep = true;
    S.Actions.push_back(std::move(Action));
    return;
  }
  // A merge changes the text without moving FCurrent, so it is barred at the save point; otherwise
  // AtSavePoint would still answer true.
  bool Merge = MergeRuns && Kind != TMergeKind::None && FMergeOpen && Since <= RunPause && FCurrent == FSteps.size() &&
               FCurrent > 0 && FSavePoint != Integer(FCurrent) && FSteps.back().Kind == Kind &&
               Action.Text.find('\n') == AnsiString::npos;
  if (Merge) {
    TEditAction& Last = FSteps.back().Actions.back();
    switch (Kind) {
      case TMergeKind::Typing:
        // After "a" at 5, a "b" at 6 joins because 5 + 1 is 6, and the action becomes "ab" at 5.
        Merge = Last.Insert && Action.Pos == Last.Pos + Integer(Last.Text.size());
        if (Merge) Last.Text += Action.Text;
        break;
      case TMergeKind::DeleteLeft:
        // After "b" deleted at 6, an "a" deleted at 5 joins because 5 + 1 is 6; the action becomes
        // "ab" at 5.
        Merge = !Last.Insert && Action.Pos + Integer(Action.Text.size()) == Last.Pos;
        if (Merge) {
          Last.Text.insert(0, Action.Text);
          Last.Pos = Action.Pos;
        }
        break;
      case TMergeKind::DeleteRight:
        Merge = !Last.Insert && Action.Pos == Last.Pos;
        if (Merge) Last.Text += Action.Text;
        break;
      case TMergeKind::None: Merge = false; break;
    }
    if (Merge) return;
  }
  OpenStep(Before, Kind).Actions.push_back(std::move(Action));
  FMergeOpen = Kind != TMergeKind::None;
}

void TUndoHistory::BeginGroup() {
  if (FGroupDepth++ == 0) {
    FGroupHasStep = false;
    FMergeOpen = false;
  }
}

void TUndoHistory::EndGroup(TMergeKind Continue) {
  if (FGroupDepth == 0) return;
  if (--FGroupDepth == 0) {
    const bool Stepped = FGroupHasStep;
    FGroupHasStep = false;
    FMergeOpen = false;
    if (Stepped && Continue == TMergeKind::Typing && FCurrent == FSteps.size() && FSteps.back().Actions.back().Insert) {
      FSteps.back().Kind = Continue;
      FMergeOpen = true;
    }
  }
}

void TUndoHistory::SetCaretAfter(const TCaretState& After) {
  if (FCurrent > 0 && FCurrent == FSteps.size()) FSteps.back().After = After;
}

const TUndoStep& TUndoHistory::Undo() {
  FMergeOpen = false;
  // CanUndo must hold, since FCurrent is unsigned and would wrap below 0.
  return FSteps[--FCurrent];
}

const TUndoStep& TUndoHistory::Redo() {
  FMergeOpen = false;
  return FSteps[FCurrent++];
}

void TUndoHistory::SetSavePoint() {
  FSavePoint = Integer(FCurrent);
  FMergeOpen = false;
}

void TUndoHistory::Clear(bool TextIsSaved) {
  FSteps.clear();
  FCurrent = 0;
  FSavePoint = TextIsSaved ? 0 : -1;
  FMergeOpen = false;
  FGroupHasStep = false;
}

}  // namespace qw::ed
