// Undo and redo: the changes of the text as steps of insertions and deletions, grouped (a typing
// run, one paste, one replace-all is one step), with the caret before and after each step and the
// save point that decides the modified flag.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace qw::ed {

/// One change of the text.
struct TEditAction {
  bool Insert = true;  // false: deletion
  Integer Pos = 0;
  AnsiString Text;
};

/// Where the caret and the selection's other end were, and the selection's kind.
struct TCaretState {
  TPoint Caret;
  TPoint Anchor;
  Byte Mode = 0;
};

/// What kind of edit a single-action step was, for merging a run of them into one step.
enum class TMergeKind : Byte { None, Typing, DeleteLeft, DeleteRight };

struct TUndoStep {
  std::vector<TEditAction> Actions;
  TCaretState Before;
  TCaretState After;
  TMergeKind Kind = TMergeKind::None;
};

class TUndoHistory {
public:
  /// Records a change. Kind lets a single typed character or deletion join the step before it
  /// (when it continues that step where it ended and merging is on); otherwise it opens a step of
  /// its own, unless a group is open.
  void Record(TEditAction Action, const TCaretState& Before, TMergeKind Kind = TMergeKind::None);
  /// Changes between BeginGroup and the matching EndGroup form one step (groups nest).
  void BeginGroup();
  /// Continue Typing: when the group's step ends with an insertion (typing over a selection),
  /// typing that follows joins it, as it would join a typed character.
  void EndGroup(TMergeKind Continue = TMergeKind::None);
  bool InGroup() const { return FGroupDepth > 0; }
  /// Ends the step being recorded: the next change opens a new step even when it could merge.
  void BreakMerge() { FMergeOpen = false; }
  /// Notes the caret after the last recorded change (undo restores Before, redo After).
  void SetCaretAfter(const TCaretState& After);

  bool CanUndo() const { return FCurrent > 0; }
  bool CanRedo() const { return FCurrent < FSteps.size(); }
  /// The step to take back (its actions are reverted last first); moves the current step.
  const TUndoStep& Undo();
  /// The step to do again (its actions replayed first first).
  const TUndoStep& Redo();
  Integer UndoCount() const { return Integer(FCurrent); }
  Integer RedoCount() const { return Integer(FSteps.size() - FCurrent); }

  /// The text as it is now is the saved one.
  void SetSavePoint();
  /// Whether undo and redo have brought the text back to its saved state.
  bool AtSavePoint() const { return FSavePoint == Integer(FCurrent); }
  /// Forgets every step; TextIsSaved tells whether the text now is the saved one.
  void Clear(bool TextIsSaved = true);

  /// Whether single typed characters and deletions merge into runs.
  bool MergeRuns = true;
  /// A pause longer than this (milliseconds) between two changes ends a run.
  UInt64 RunPause = 2000;

private:
  TUndoStep& OpenStep(const TCaretState& Before, TMergeKind Kind);

  std::vector<TUndoStep> FSteps;
  size_t FCurrent = 0;     // steps done; FSteps[FCurrent..] can be redone
  Integer FSavePoint = 0;  // FCurrent at the last save; -1: no longer reachable
  Integer FGroupDepth = 0;
  bool FGroupHasStep = false;  // the open group has its step
  bool FMergeOpen = false;     // the last step may take a following merge
  UInt64 FLastChange = 0;      // when the last change was recorded (ticks)
};

}  // namespace qw::ed
