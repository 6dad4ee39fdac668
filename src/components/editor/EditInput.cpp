// The editor control's input: keys through the key map, typed characters, the mouse (clicks,
// double and triple clicks, dragging a selection, Alt for columns, the gutter), dragging text to
// move or copy it, the wheel, the context menu and the view's timers.
#include <algorithm>

#include "base/Clock.h"
#include "base/Strings.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditPopups.h"
#include "components/editor/Folding.h"
#include "components/editor/TextBuffer.h"
#include "platform/Window.h"
#include "ui/ImgList.h"

namespace qw {

using namespace ed;

namespace {

// WMTimer tells the three timers apart by these ids. The first two are killed on their first tick
// and so act once per SetTimer; the scroll timer repeats until the mouse comes back into the text
// or selecting ends.
inline constexpr NativeUInt cHoverTimer = 1, cCompletionTimer = 2, cScrollTimer = 3;

Byte ModsOf(TShiftState Shift) {
  return Byte((Shift.Contains(ssShift) ? kmShift : 0) | (Shift.Contains(ssCtrl) ? kmCtrl : 0) |
              (Shift.Contains(ssAlt) ? kmAlt : 0));
}

// Strict order, line first and then column. Equal points are not before each other, so !Before(P,
// Start) && Before(P, End) tests a range that leaves out its end.
bool Before(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

}  // namespace

// ---- Keys

bool TEasyEdit::RunKey(Word Key, TShiftState Shift) {
  // A modifier pressed alone arrives as a key of its own. Letting it through would use up the
  // pending first stroke before the real second key comes.
  if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) return false;
  TKeyStroke Stroke{Key, ModsOf(Shift)};
  Word Command = ecNone;
  if (FPendingStroke.Key) {
    TKeyStroke First = FPendingStroke;
    // Cleared before the lookup, so the sequence ends here whether or not the second stroke is
    // known.
    FPendingStroke = {};
    // The second stroke counts with or without the first one's modifiers held.
    if (FKeyMap.Find(First, Stroke, Command) || FKeyMap.Find(First, {Key, 0}, Command)) {
      ExecuteCommand(Command);
      return true;
    }
    return true;  // an unknown second stroke is swallowed
  }
  // A whole binding is tried before a prefix: a stroke that is both runs its command at once and
  // starts no sequence.
  if (FKeyMap.Find(Stroke, {}, Command)) {
    ExecuteCommand(Command);
    return true;
  }
  if (FKeyMap.IsPrefix(Stroke)) {
    FPendingStroke = Stroke;
    return true;
  }
  return false;
}

void TEasyEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);  // OnKeyDown first: it may take the key
  if (Key == 0) return;
  // The open list gets the key before the key map does; a key that CompletionKey refuses goes on
  // to the steps below.
  if (FPopup && FPopup->Visible() && CompletionKey(Key)) {
    Key = 0;
    return;
  }
  if (Key == VK_ESCAPE && HintShown()) {
    HideHint();
    Key = 0;
    return;
  }
  // Kept because Key is zeroed before the swallow test needs it.
  Word Pressed = Key;
  if (RunKey(Key, Shift)) {
    Key = 0;
    // The character the key makes, when it makes a printable one, is not typed.
    bool Plain = !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    // Assigned on each handled key, so a flag left by an earlier one does not linger. When the
    // plain key B ends a two-stroke command, KeyPress drops the "b" that follows.
    FSwallowChar = Plain && (Pressed == VK_SPACE || (Pressed >= '0' && Pressed <= 'Z') ||
                             (Pressed >= VK_NUMPAD0 && Pressed <= VK_DIVIDE) || Pressed >= VK_OEM_1);
  }
}

void TEasyEdit::KeyPress(WideChar& Key) {
  TCustomControl::KeyPress(Key);
  if (FSwallowChar) {
    FSwallowChar = false;
    return;
  }
  // Enter (13), Tab (9) and Backspace (8) also arrive as characters and must not be put in as
  // text.
  if (Key < 32 || Key == 127) return;
  if (ReadOnly()) return;
  if (FPopup && FPopup->Visible()) {
    bool Delimiter = false;
    if (OnPopupKeyIsDelimiter) OnPopupKeyIsDelimiter(this, Key, Delimiter);
    if (Delimiter) {
      // The delimiter goes along with the accepted entry and is not typed by this method.
      AcceptCompletion(Key);
      return;
    }
  }
  bool AllowHide = true;
  if (HintShown() && OnAllowHideHintOnKeyPress) OnAllowHideHintOnKeyPress(this, AllowHide);
  if (HintShown() && AllowHide) HideHint();
  TypeText(WideToUtf8(std::u16string_view(&Key, 1)));
  if (FPopup && FPopup->Visible()) {
    OpenCompletion(Key);  // the list follows what is typed
  } else if (!HintShown()) {
    // SetTimer with an id already running restarts it, so the completion timer fires after a pause
    // in typing and not once per character.
    FCompletionKey = Key;
    if (HandleAllocated()) SetTimer(FHandle, cCompletionTimer, UINT(std::max(AutoCompletePause, 1)), nullptr);
  }
}

void TEasyEdit::TypeText(std::string_view Text) {
  TEasyEditSource* S = FSource;
  // Tested before BeginUpdate, so the early return leaves no update open.
  if (S->ReadOnly() || Text.empty()) return;
  S->BeginUpdate();
  // With persistent blocks the selection stays and the text goes in at the caret. Otherwise the
  // deletion and the typing share one undo group, and the caret is read after the deletion, where
  // the block was.
  bool Replacing = S->HasSelection() && FOptions.Contains(eoOverwriteBlocks) && !FOptions.Contains(eoPersistentBlocks);
  if (Replacing) {
    S->BeginUndoGroup();
    S->DeleteSelection();
  }
  TPoint End = S->Type(S->Caret(), Text, EditorOverwriteMode());
  if (Replacing) S->EndUndoGroup(true);
  S->SetCaret(End);
  S->EndUpdate();
  FDesiredX = -1;
  MakeCaretVisible();
}

// ---- The mouse

void TEasyEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  bool Handled = false;
  if (OnMouseDownEx) OnMouseDownEx(this, Button, Shift, X, Y, Handled);
  if (Handled) return;
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (CanFocus() && !Focused()) SetFocus();
  HideHint();
  CloseCompletion();
  if (Button != mbLeft) return;
  FSource->BreakUndoRun();  // typing after a click starts a new undo step
  // Gutter presses leave before the click counting, so they do not count towards a triple click.
  if (X < GutterWidth()) {
    GutterClick(X, Y);
    return;
  }
  TPoint Pos = ClientToText({X, Y});
  // The third click of a double click in the same place selects the line.
  DWORD Now = GetTickCount();
  // Windows reports the second press as a double click but the third as a plain one. A plain press
  // close in time and place to a stored count of 2 therefore becomes 3; storing 3 keeps the next
  // press from counting as a third again.
  Integer Clicks = 1;
  if (Shift.Contains(ssDouble)) Clicks = 2;
  else if (FClickCount == 2 && Now - FLastClickTime <= GetDoubleClickTime() && std::abs(FLastClickPos.X - X) < 4 &&
           std::abs(FLastClickPos.Y - Y) < 4)
    Clicks = 3;
  FClickCount = Clicks;
  FLastClickTime = Now;
  FLastClickPos = {X, Y};
  // A press inside the selection may start dragging it.
  if (Clicks == 1 && FOptions.Contains(eoEnableDragging) && !ReadOnly() && FSource->SelKind() == selStream &&
      !Shift.Contains(ssShift) && !Before(Pos, FSource->SelStart()) && Before(Pos, FSource->SelEnd())) {
    // The caret is not moved yet, as that would lose the selection to be dragged. MouseMove turns
    // this into a drag past the threshold; MouseUp otherwise sets the caret.
    FDragPending = true;
    FDragStart = {X, Y};
    return;
  }
  StartMouseSelect(Shift, Pos, Clicks);
}

// Makes the first selection of a press and leaves FMouseKind and the anchor points for
// ExtendMouseSelect, which grows the selection from them.
void TEasyEdit::StartMouseSelect(TShiftState Shift, TPoint Pos, Integer Clicks) {
  TEasyEditSource* S = FSource;
  FSelecting = true;
  FDesiredX = -1;
  // bmColumn selects columns even without Alt, and bmStream rules them out even with it; in other
  // modes Alt decides.
  bool Column = (Shift.Contains(ssAlt) && BlockMode != bmStream) || BlockMode == bmColumn;
  FMouseKind = Column ? selColumn : selStream;
  if (Clicks == 3 || (Clicks == 2 && FOptions.Contains(eoDoubleClickLine))) {
    S->SetCaret(Pos);
    S->SelectLine();
    FMouseKind = selLine;
    FWordAnchorStart = {0, Pos.Y};
    FWordAnchorEnd = S->SelEnd();
    return;
  }
  if (Clicks == 2) {
    S->SetCaret(Pos);
    if (FOptions.Contains(eoDblClickBetweenBrackets) && SelectBracketBlock()) {
      // The bracket block is complete, so moving the mouse before the release must not replace it.
      FSelecting = false;
      return;
    }
    S->SelectWord();
    // With no word at the click the anchor is empty and a drag grows from the clicked point.
    FWordAnchorStart = S->HasSelection() ? S->SelStart() : Pos;
    FWordAnchorEnd = S->HasSelection() ? S->SelEnd() : Pos;
    FMouseKind = selNone;  // word by word
    return;
  }
  if (Shift.Contains(ssShift)) S->SetCaret(Pos, true, FMouseKind);
  else if (Column) S->SetSelection(Pos, Pos, selColumn);
  else S->SetCaret(Pos);
}

// Called for mouse moves and again by the scroll timer, so Client may lie outside the window; each
// call scrolls at most one step in each direction.
void TEasyEdit::ExtendMouseSelect(TPoint Client) {
  TEasyEditSource* S = FSource;
  // Outside the text the view scrolls towards the mouse.
  if (Client.Y < 0) ScrollLines(-1);
  else if (Client.Y >= ClientHeight()) ScrollLines(1);
  if (Client.X < TextLeft()) SetLeftPixel(FLeftPixel - FCharWidth);
  else if (Client.X >= ClientWidth()) SetLeftPixel(FLeftPixel + FCharWidth);
  // Converted after the scrolling, so the position belongs to the view as it is now.
  TPoint Pos = ClientToText(Client);
  if (FMouseKind == selColumn) {
    S->SetCaret(Pos, true, selColumn);
  } else if (FMouseKind == selLine) {
    TPoint From = Before(Pos, FWordAnchorStart) ? TPoint{0, Pos.Y} : FWordAnchorStart;
    Integer EndY = std::max(Pos.Y, FWordAnchorEnd.Y - (FWordAnchorEnd.X == 0 ? 1 : 0));
    TPoint To = EndY + 1 < S->LineCount() ? TPoint{0, EndY + 1} : TPoint{S->LineLength(EndY), EndY};
    // Dragging upwards starts from the anchor's end, so the line first clicked stays selected.
    if (Before(Pos, FWordAnchorStart)) S->SetSelection(FWordAnchorEnd, From);
    else S->SetSelection(From, To);
  } else if (FMouseKind == selNone) {
    // Word by word, from the word first clicked.
    Integer WS, WE;
    S->WordAt(Pos, WS, WE);
    if (Before(Pos, FWordAnchorStart)) S->SetSelection(FWordAnchorEnd, {WS, Pos.Y});
    else S->SetSelection(FWordAnchorStart, {std::max(WE, Pos.X), Pos.Y});
  } else {
    S->SetCaret(Pos, true, selStream);
  }
  MakeCaretVisible();
}

void TEasyEdit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Small movements below the threshold still count as a click.
  if (FDragPending && !FDragging &&
      (std::abs(X - FDragStart.X) > Mouse->DragThreshold() || std::abs(Y - FDragStart.Y) > Mouse->DragThreshold())) {
    FDragging = true;
    FDragData.reset(CreateDragData());
  }
  if (FDragging) {
    FDropPos = ClientToText({X, Y});
    Invalidate();
    return;
  }
  if (FSelecting) {
    ExtendMouseSelect({X, Y});
    bool Outside = Y < 0 || Y >= ClientHeight() || X < TextLeft() || X >= ClientWidth();
    if (HandleAllocated()) {
      // A mouse held still outside the text sends no moves; the timer keeps the view scrolling
      // every 50 ms.
      if (Outside) SetTimer(FHandle, cScrollTimer, 50, nullptr);
      else KillTimer(FHandle, cScrollTimer);
    }
    return;
  }
  HintMouseMove({X, Y});
}

void TEasyEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (HandleAllocated()) KillTimer(FHandle, cScrollTimer);
  if (Button != mbLeft) return;
  if (FDragging) {
    // Ctrl is read at the release, so it can be pressed or let go during the drag.
    DropText(ClientToText({X, Y}), Shift.Contains(ssCtrl));
  } else if (FDragPending) {
    FSource->SetCaret(ClientToText({X, Y}));  // a click in the selection without a drag
  }
  FDragging = FDragPending = false;
  FDragData.reset();
  FDropPos = {-1, -1};
  FSelecting = false;
}

void TEasyEdit::DropText(TPoint At, bool Copy) {
  TEasyEditSource* S = FSource;
  TPoint From = S->SelStart(), To = S->SelEnd();
  if (!Before(At, From) && Before(At, To)) return;  // dropped on itself
  AnsiString Text = S->SelText();
  S->BeginUpdate();
  S->BeginUndoGroup();
  // The target is kept as an offset because deleting the block can shift its line and column.
  Integer Offset = S->OffsetOf(At);
  if (!Copy) {
    Integer A = S->OffsetOf(From), B = S->OffsetOf(To);
    S->Delete(From, To);
    // A target behind the block moves back by the block's length: with A = 10, B = 14 and a drop
    // at 20, the text goes in at 16. Targets inside the block have already returned.
    if (Offset >= B) Offset -= B - A;
  }
  TPoint P = S->PointOf(Offset);
  if (At.X > S->LineLength(At.Y) && At.Y == P.Y) P.X = At.X;  // into virtual space
  TPoint End = S->Insert(P, Text);
  S->EndUndoGroup();
  S->SetSelection(P, End);
  S->EndUpdate();
  MakeCaretVisible();
}

bool TEasyEdit::GutterClick(Integer X, Integer Y) {
  Integer Row = FTopRow + Y / FLineHeight;
  if (Row >= RowCount()) return false;
  Integer Line = LineOfRow(Row);
  // The button column is 12 pixels wide and lies left of the last 3 pixels. In a gutter 50 wide it
  // takes X from 35 to 46.
  Integer ButtonsLeft = GutterWidth() - 3 - 12;
  if (FCollapseOptions.Contains(coButtonsOnGutter) && X >= ButtonsLeft && X < ButtonsLeft + 12)
    if (const TOutline* R = FSource->Folding().RegionAt(Line)) {
      FSource->SetOutlineCollapsed(Line, !R->Collapsed);
      return true;
    }
  // Elsewhere in the gutter a click selects the line.
  FSource->SetCaret({0, Line});
  FSource->SelectLine();
  // The same state a triple click leaves, so dragging on from the gutter selects whole lines.
  FSelecting = true;
  FMouseKind = selLine;
  FWordAnchorStart = {0, Line};
  FWordAnchorEnd = FSource->SelEnd();
  return true;
}

bool TEasyEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Multiplied before dividing, so half a notch still counts: 3 lines * 60 / 120 gives 1.
  Integer Lines = Mouse->WheelScrollLines() * WheelDelta / WHEEL_DELTA;
  if (Shift.Contains(ssCtrl)) Lines = (WheelDelta > 0 ? 1 : -1) * VisibleRows();
  // A positive delta means the wheel was turned away from the user, which scrolls up.
  ScrollLines(-Lines);
  return true;
}

void TEasyEdit::WMContextMenu(TMessage& Message) {
  if (OnBeforeContextMenu) OnBeforeContextMenu(this);
  TCustomControl::WMContextMenu(Message);
  if (OnAfterContextMenu) OnAfterContextMenu(this);
}

void TEasyEdit::WMTimer(TMessage& Message) {
  switch (Message.WParam) {
    case cHoverTimer:
      // Killed before the handler runs, so a timer the handler starts again is not lost.
      KillTimer(FHandle, cHoverTimer);
      HoverTimer();
      break;
    case cCompletionTimer:
      KillTimer(FHandle, cCompletionTimer);
      CompletionTimer();
      break;
    case cScrollTimer:
      if (FSelecting) {
        TPoint P;
        // A timer message carries no mouse position, so the current one is asked for.
        GetCursorPos(&P);
        ExtendMouseSelect(ScreenToClient(P));
      } else {
        // A tick that comes after selecting has ended stops the timer.
        KillTimer(FHandle, cScrollTimer);
      }
      break;
    default: DefaultHandler(&Message);
  }
}

}  // namespace qw
