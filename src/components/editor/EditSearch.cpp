// The editor control's find and replace: the search the settings describe run on the source, the
// search dialogs, asking before a replacement.
#include <algorithm>

#include "base/Format.h"
#include "base/ScopeExit.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/Search.h"
#include "components/editor/TextBuffer.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace qw {

using namespace ed;

namespace {

// Builds a matcher from the search settings, runs it over character offsets of the source's
// buffer, and turns the offsets back into line and column points for selection and replacement.
// The searching entry points call PrepareSearch first, and ScopeOf then supplies the widest range
// they may touch. FindText selects or marks one match; ReplaceText relies on that selection to
// know what to replace next, and calls FindText to move on. The dialog and FindAgain only fill in
// or temporarily override the editor's own settings object before calling these two.
bool PrepareSearch(TEasyEditSource* S, TEasySearchSettings* St, TBufferSearch& Search) {
  AnsiString Error;
  TBufferSearch::TOptions O;
  O.CaseSensitive = St->CaseSensitive;
  O.WholeWord = St->WholeWordsOnly;
  O.RegExpr = St->RegularExpr;
  if (Search.Prepare(St->TextToFind, O, S->WordDelimiters, Error)) return true;
  if (St->ShowNotFound && !St->TextToFind.empty()) MessageDlg(Error, mtError, {mbOK}, 0);
  return false;
}

/// The range the settings search: the selection, or the whole text.
void ScopeOf(TEasyEditSource* S, TEasySearchSettings* St, Integer& From, Integer& To) {
  // Offsets are half open, From up to but not including To. Selected scope without a selection
  // falls back to the whole text.
  From = 0;
  To = S->TextLength();
  if (St->Scope == ssSelected && S->HasSelection()) {
    From = S->OffsetOf(S->SelStart());
    To = S->OffsetOf(S->SelEnd());
  }
}

}  // namespace

// A null Settings means the editor's own settings. Returns true only when a match was found and
// shown; a pattern that cannot be prepared also gives false.
bool TEasyEdit::FindText(TEasySearchSettings* Settings) {
  TEasySearchSettings* St = Settings ? Settings : EasySearchSettings();
  TEasyEditSource* S = FSource;
  TBufferSearch Search;
  if (!PrepareSearch(S, St, Search)) return false;
  bool Backward = St->Direction == sdBackward;
  Integer From, To;
  ScopeOf(S, St, From, To);
  // A search limited to the selection covers all of it, so the cursor origin and wrapping are both
  // ignored in that case.
  bool InSelection = St->Scope == ssSelected && S->HasSelection();
  // From the cursor, only one end of the range moves. With 100 characters and 20 to 25 selected, a
  // forward search covers 25 to 100 and a backward one 0 to 20, so the match just found is not
  // found again.
  Integer Start = From, End = To;
  if (St->Origin == soFromCursor && !InSelection) {
    // After the caret, or before the selection when going back (a found text is selected).
    if (Backward) End = S->OffsetOf(S->HasSelection() ? S->SelStart() : S->Caret());
    else Start = S->OffsetOf(S->HasSelection() ? S->SelEnd() : S->Caret());
  }
  Integer Pos = 0, Len = 0;
  bool Found = Search.Find(S->Buffer(), Start, End, Backward, Pos, Len);
  // An empty match where the last search stopped is no progress: look one step further.
  if (Found && Len == 0 && Pos == (Backward ? End : Start) && Start < End)
    Found = Backward ? Search.Find(S->Buffer(), Start, End - 1, true, Pos, Len)
                     : Search.Find(S->Buffer(), Start + 1, End, false, Pos, Len);
  // The second pass covers the full range, not just the part skipped before, so a sole match that
  // is already selected is found again.
  if (!Found && St->WrapSearch && St->Origin == soFromCursor && !InSelection)
    Found = Search.Find(S->Buffer(), From, To, Backward, Pos, Len);
  St->FirstSearch = false;
  if (!Found) {
    FFound = {};
    if (St->ShowNotFound)
      MessageDlg(Format("Search string '%s' not found", {St->TextToFind}), mtInformation, {mbOK}, 0);
    return false;
  }
  // Both points are taken before the selection changes, from offsets that are valid for the
  // current text.
  TPoint A = S->PointOf(Pos), B = S->PointOf(Pos + Len);
  S->BeginUpdate();
  // The ends are passed in reverse for a backward search. Without selecting, the caret goes to the
  // start or the end of the match, the side from which the next search in that direction goes on.
  if (FOptions.Contains(eoSelectFoundText)) S->SetSelection(Backward ? B : A, Backward ? A : B);
  else S->SetCaret(Backward ? A : B);
  S->EndUpdate();
  FFound.Pos = A;
  // The recorded length stays on the first line. A match from column 7 of a 10 character line into
  // the next line records 3.
  FFound.Length = B.Y == A.Y ? B.X - A.X : S->LineLength(A.Y) - A.X;
  FDesiredX = -1;
  MakeCaretVisible();
  Invalidate();
  return true;
}

// Returns the number of replacements made, and 0 for a read-only source or an unusable pattern.
// Without ReplaceAll it handles at most one match and then moves to the next.
Integer TEasyEdit::ReplaceText(TEasySearchSettings* Settings) {
  TEasySearchSettings* St = Settings ? Settings : EasySearchSettings();
  TEasyEditSource* S = FSource;
  if (S->ReadOnly()) return 0;
  TBufferSearch Search;
  if (!PrepareSearch(S, St, Search)) return 0;
  Integer Count = 0;
  if (!St->ReplaceAll) {
    // The selection, when it is a match, is replaced; then the next match is found.
    if (S->HasSelection() && S->SelKind() == selStream) {
      Integer A = S->OffsetOf(S->SelStart()), B = S->OffsetOf(S->SelEnd()), Pos = 0, Len = 0;
      // The match must fill the selection exactly. With "cat" sought and "cats" selected, nothing
      // is replaced and the call only finds the next match.
      if (Search.Find(S->Buffer(), A, B, false, Pos, Len) && Pos == A && Pos + Len == B) {
        // The replacement text is built while the match is still in the buffer, because it may
        // depend on the matched text.
        AnsiString With = Search.Replacement(S->Buffer(), Pos, Len, St->ReplaceWith);
        TPoint End = S->Replace(S->PointOf(A), S->PointOf(B), With);
        S->SetCaret(End);
        ++Count;
      }
    }
    bool Prompt = St->PromptOnReplace;
    St->PromptOnReplace = false;
    FindText(St);
    St->PromptOnReplace = Prompt;
    return Count;
  }
  // Every match of the scope, as one undo step.
  Integer From, To;
  ScopeOf(S, St, From, To);
  // From the cursor: a selected text counts as being at the cursor, so the match just found (and
  // selected) is replaced too.
  if (St->Origin == soFromCursor && !(St->Scope == ssSelected && S->HasSelection()))
    From = S->OffsetOf(S->HasSelection() && S->SelKind() == selStream ? S->SelStart() : S->Caret());
  bool Ask = St->PromptOnReplace;
  S->BeginUpdate();
  S->BeginUndoGroup();
  Integer Pos = 0, Len = 0;
  // At is where the next search starts, and To follows the text as it grows or shrinks. At may
  // equal To, so an empty match at the very end is still tried.
  for (Integer At = From; At <= To && Search.Find(S->Buffer(), At, To, false, Pos, Len);) {
    if (Ask) {
      S->SetSelection(S->PointOf(Pos), S->PointOf(Pos + Len));
      MakeCaretVisible();
      Integer Answer = AskReplace(S->PointOf(Pos), Len);
      // Cancel ends the loop but keeps the replacements already made, and the undo group is still
      // closed below.
      if (Answer == mrCancel) break;
      if (Answer == mrNo) {
        // A refused empty match still advances by one, otherwise the same place would be offered
        // forever.
        At = Pos + std::max(Len, 1);
        continue;
      }
      if (Answer == mrAll) Ask = false;
    }
    AnsiString With = Search.Replacement(S->Buffer(), Pos, Len, St->ReplaceWith);
    S->Replace(S->PointOf(Pos), S->PointOf(Pos + Len), With);
    ++Count;
    // Replacing 2 characters at offset 3 with 3 in a range ending at 10 moves To to 11 and At to
    // 6. The search resumes behind the inserted text, so a replacement containing the sought text
    // is not replaced again; after an empty match one more character is skipped.
    To += Integer(With.size()) - Len;
    At = Pos + Integer(With.size()) + (Len == 0 ? 1 : 0);
  }
  S->EndUndoGroup();
  if (Count) S->SetCaret(S->PointOf(Pos + Integer(St->ReplaceWith.size())));
  S->EndUpdate();
  FFound = {};
  if (Count == 0 && St->ShowNotFound)
    MessageDlg(Format("Search string '%s' not found", {St->TextToFind}), mtInformation, {mbOK}, 0);
  return Count;
}

// Repeats the last search from the cursor over the whole text. Backward means opposite to the
// stored direction, so with sdBackward stored it searches forward. The overrides of direction,
// origin and scope last for this call only, while text taken from the selection stays in the
// settings.
bool TEasyEdit::FindAgain(bool Backward) {
  TEasySearchSettings* St = EasySearchSettings();
  if ((FFlags2 & ef2FindTextUsingSelected) && HasSelection() && FSource->SelStart().Y == FSource->SelEnd().Y)
    St->TextToFind = SelText();
  if (St->TextToFind.empty()) return false;
  auto Direction =
      ScopedValue(St->Direction, Backward ? (St->Direction == sdForward ? sdBackward : sdForward) : St->Direction);
  auto Origin = ScopedValue(St->Origin, soFromCursor);
  auto Scope = ScopedValue(St->Scope, ssGlobal);
  return FindText(St);
}

// Returns the button pressed. ReplaceText skips on mrNo, stops on mrCancel, stops asking after
// mrAll, and replaces on any other answer.
Integer TEasyEdit::AskReplace(TPoint, Integer) {
  return MessageDlg(Format("Replace this occurrence of '%s'?", {EasySearchSettings()->TextToFind}), mtConfirmation,
                    {mbYes, mbNo, mbCancel, mbAll}, 0);
}

// On success the caller must free Dialog. Kind 1, the replace dialog, is refused for a read-only
// editor, and Dialog is null whenever the result is false.
bool TEasyEdit::GetSearchDialog(Integer Kind, TCustomForm*& Dialog) {
  Dialog = nullptr;
  TClass C = SearchDialogClass(Kind);
  if (!C || (Kind == 1 && ReadOnly())) return false;
  Dialog = static_cast<TCustomForm*>(C->Create(this));
  return true;
}

void TEasyEdit::ShowSearchDialog(Integer Kind) {
  TEasySearchSettings* St = EasySearchSettings();
  // The word at the caret, or the selected text on one line, is what the dialog offers.
  if (FOptions.Contains(eoFindTextAtCursor)) {
    if (HasSelection() && FSource->SelKind() == selStream && FSource->SelStart().Y == FSource->SelEnd().Y)
      St->TextToFind = SelText();
    else if (AnsiString W = FSource->WordAtCaret(); !W.empty()) St->TextToFind = W;
  }
  St->InReplace = Kind == 1;
  TCustomForm* Dialog = nullptr;
  if (!GetSearchDialog(Kind, Dialog) || !Dialog) return;
  // Frees the dialog on every way out, including a cancelled one.
  TScopeExit FreeDialog([Dialog] { Free(Dialog); });
  Dialog->Perform(cSearchDialogSetup, 0, Kind == 1 ? cmdSearchReplace : cmdSearchFind);
  TModalResult R = Dialog->ShowModal();
  if (R != mrOk && R != mrAll) return;
  // A dialog that does not say runs the search of its kind.
  Byte Command = 0;
  // The dialog receives the address of Command and may write its choice there; zero means it left
  // the decision to the fallback below. A dialog of kind 1 closed with mrAll then runs replace
  // all.
  Dialog->Perform(cSearchDialogCommand, 0, LPARAM(&Command));
  if (!Command) Command = Byte(Kind == 0 ? cmdSearchFind : R == mrAll ? cmdSearchReplaceAll : cmdSearchReplace);
  switch (Command) {
    case cmdSearchFind: FindText(St); break;
    case cmdSearchReplace: ReplaceText(St); break;
    case cmdSearchReplaceAll: {
      // ReplaceAll is set for this run only, so a later single replace does not inherit it.
      auto All = ScopedValue(St->ReplaceAll, true);
      ReplaceText(St);
      break;
    }
    case cmdSearchFindInFiles: FindInFiles(); break;
    case cmdSearchReplaceInFiles:
    case cmdSearchReplaceAllInFiles: ReplaceInFiles(); break;
    default: break;
  }
}

}  // namespace qw
