// The editor control's hooks for code insight: the hint handlers and the hover hint (an error
// mark's message first), the completion list, code templates, temporary highlights and bracket marks.
#include <algorithm>

#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditPopups.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"
#include "platform/Window.h"

namespace qw {

using namespace ed;

namespace {

// Both timers run on the same window, so their numbers must differ: starting or killing one goes
// by its number.
inline constexpr NativeUInt cHoverTimer = 1, cCompletionTimer = 2;
// In milliseconds, as SetTimer takes it.
inline constexpr Integer cHoverPause = 500;

/// Hover hints show their text as it is: the hint window's markup characters get a backslash.
AnsiString EscapeHint(std::string_view S) {
  // A text such as "a{b}" becomes "a\{b\}". The backslash is escaped as well, or one in the text
  // would be taken for the start of an escape.
  AnsiString R;
  for (char C : S) {
    if (C == '\\' || C == '{' || C == '}') R += '\\';
    R += C;
  }
  return R;
}

/// A row of the completion list without its bold marks.
AnsiString RowText(const AnsiString& S) {
  // The marks serve the display of the list only; AcceptCompletion strips them so that they do not
  // get into the text.
  AnsiString R;
  for (char C : S)
    if (C != cMarkStart && C != cMarkEnd) R += C;
  return R;
}

}  // namespace

// ---- Hints

void TEasyEdit::AddHintHandler(const THintHandler& Handler) { FHintHandlers.push_back(Handler); }

void TEasyEdit::RemoveHintHandler(const THintHandler& Handler) {
  // Takes out the first equal handler only, so one added twice stays once; an unknown handler is
  // ignored.
  auto It = std::find(FHintHandlers.begin(), FHintHandlers.end(), Handler);
  if (It != FHintHandlers.end()) FHintHandlers.erase(It);
}

TEasyHintWindow* TEasyEdit::HintWindow() {
  // Created on first use with the view as its owner, which is why DestroyHint merely drops the
  // pointer.
  if (!FHint) FHint = new TEasyHintWindow(this);
  return FHint;
}

bool TEasyEdit::HintShown() const { return FHint && FHint->Visible(); }

void TEasyEdit::ShowHint(const AnsiString& Text, TPoint ScreenPos, bool UseEditorFont, bool AutoHide) {
  TEasyHintWindow* H = HintWindow();
  if (UseEditorFont) H->Font()->Assign(FFont.get());
  else if (Screen) H->Font()->Assign(Screen->HintFont());
  FHintInfo.AutoHide = AutoHide;
  H->ShowAt(Text, ScreenPos);
}

void TEasyEdit::HideHint() {
  if (HandleAllocated()) KillTimer(FHandle, cHoverTimer);
  // Cleared before the test for a visible hint, so a hint still waiting for its pause is cancelled
  // too, and the next mouse move over the same character counts as a new one.
  FHoverPos = {-1, -1};
  if (!HintShown()) return;
  bool Handled = false;
  // Handlers are called with 0 to ask whether they have a hint, 1 to supply it and 2 when it is
  // hidden. They are not told of an error hint, which did not come from them. The loop runs over a
  // copy, so a handler may add or remove handlers meanwhile.
  if (!FErrorHint)
    for (const THintHandler& H : std::vector<THintHandler>(FHintHandlers)) H(this, 2, Handled, FHintInfo);
  FHint->ClosePopup();
  if (OnHideHint) OnHideHint(this);
}

void TEasyEdit::SetHintText(const AnsiString& Text) {
  if (FHint) FHint->SetHintText(Text);
}

void TEasyEdit::DestroyHint() {
  FHintHandlers.clear();
  FHint = nullptr;  // owned by the view: freed with it
  FPopup = nullptr;
}

const TEditErrorMark* TEasyEdit::ErrorMarkAtPoint(TPoint Client) {
  if (FSource->ErrorMarks().empty()) return nullptr;
  // X is turned from a window position into one within the line, by taking off the left margin and
  // adding the horizontal scroll. The test below is by pixels, and the right edge no longer
  // belongs to the mark.
  const Integer Line = ClientToText(Client).Y, X = Client.X - TextLeft() + FLeftPixel;
  for (const TEditErrorMark& M : FSource->ErrorMarks())
    if (M.Pos.Y == Line && X >= XOfColumn(Line, M.Pos.X) && X < XOfColumn(Line, M.Pos.X + M.Length)) return &M;
  return nullptr;
}

bool TEasyEdit::ErrorMarkShown() const {
  // Looks the mark up again instead of keeping a pointer to it, so a mark that is gone or has
  // another message gives false.
  const TEditErrorMark* Mark = FSource->ErrorMarkAt(FHintInfo.Pos);
  return Mark && Mark->Message == FHintInfo.Text;
}

void TEasyEdit::HintMouseMove(TPoint Client) {
  if (FHintHandlers.empty() && FSource->ErrorMarks().empty()) return;
  if (Client.X < TextLeft() || Client.Y < 0 || Client.Y >= ClientHeight()) {
    HideHint();
    return;
  }
  TPoint Pos = ClientToText(Client);
  // A hand is never quite still: moving within the character a hint is shown or awaited for
  // keeps that hint.
  if (Pos == FHoverPos) return;
  const TEditErrorMark* Mark = ErrorMarkAtPoint(Client);
  // This must come before FErrorHint is set below: HideHint reads the old value to decide whether
  // the handlers are told.
  if (HintShown() && FErrorHint != (Mark != nullptr)) HideHint();  // one kind of hint gives way to the other
  FHintInfo.Pos = Pos;
  FHintInfo.Text.clear();
  FHintInfo.UseEditorFont = FHintInfo.AutoHide = FHintInfo.KeepWhileHovered = false;
  FHintInfo.Evaluator = nullptr;
  bool Handled = false;
  // A compile error's message comes before what code insight would say of the word.
  FErrorHint = Mark != nullptr;
  if (Mark) {
    FHintInfo.Text = Mark->Message;
    Handled = true;
  }
  // The first handler that claims the position ends the round, and for an error mark none is
  // asked.
  for (const THintHandler& H : std::vector<THintHandler>(FHintHandlers)) {
    if (Handled) break;
    H(this, 0, Handled, FHintInfo);
  }
  if (!Handled) {
    HideHint();
    return;
  }
  if (!HintShown()) {
    FHoverPos = Pos;
    // Starting a timer that already runs restarts it, so the pause counts from the last character
    // the mouse came to.
    if (HandleAllocated()) SetTimer(FHandle, cHoverTimer, cHoverPause, nullptr);
  } else if (Pos != FHoverPos) {
    FHoverPos = Pos;
    HoverTimer();
  }
}

void TEasyEdit::HoverAt(TPoint Client) {
  // Shows the hint without the pause: the usual path finds out whether there is one, then its
  // timer is killed and its work done directly. If there is none, HideHint has left FHoverPos at
  // -1 and nothing follows.
  HintMouseMove(Client);
  if (HandleAllocated()) KillTimer(FHandle, cHoverTimer);
  if (FHoverPos.Y >= 0) HoverTimer();
}

void TEasyEdit::HoverTimer() {
  // For an error mark the text is already in FHintInfo, so no handler is asked.
  bool Handled = FErrorHint;
  for (const THintHandler& H : std::vector<THintHandler>(FHintHandlers)) {
    if (Handled) break;
    H(this, 1, Handled, FHintInfo);
  }
  AnsiString Text = FHintInfo.Text;
  if (FHintInfo.Evaluator) {
    AnsiString Evaluated;
    // A negative result means no value was obtained, and the text from the handler is then shown
    // as it is.
    if (FHintInfo.Evaluator->GetHintText(Text, &Evaluated) >= 0) Text = Evaluated;
    FHintInfo.Evaluator = nullptr;
  }
  if (Text.empty()) return;
  TRect R = CharRect(FHintInfo.Pos);
  // The hint goes two pixels below the character, so it does not cover the word it explains.
  ShowHint(EscapeHint(Text), ClientToScreen({R.Left, R.Bottom + 2}), FHintInfo.UseEditorFont, FHintInfo.AutoHide);
}

// ---- Completion

TEasyCompletionPopup* TEasyEdit::PopupWindow() {
  if (!FPopup) {
    FPopup = new TEasyCompletionPopup(this);
    // Accepting from the list itself passes 0, as no typed character has to follow the inserted
    // row.
    FPopup->OnAccept = TNotifyEvent([this](TObject*) { AcceptCompletion(0); });
  }
  return FPopup;
}

void TEasyEdit::StartCompletion(WideChar AKey) {
  TPoint C = FSource->Caret();
  std::string_view Line = FSource->Buffer().LineView(C.Y);
  Integer X = std::min(C.X, Integer(Line.size()));
  while (X > 0 && FSource->IsWordChar(Line[size_t(X) - 1])) --X;
  // The start of the word at the caret is where the list will be placed and what an accepted row
  // replaces. Both later steps rely on it.
  FCompletionStart = {X, C.Y};
  FCompletionKey = AKey;
  // The pause is at least 1 millisecond. Starting it again for the next character restarts it, so
  // the list comes only once typing rests; without a window handle there is no timer, and the work
  // is done at once.
  if (HandleAllocated()) SetTimer(FHandle, cCompletionTimer, UINT(std::max(AutoCompletePause, 1)), nullptr);
  else CompletionTimer();
}

void TEasyEdit::CompletionTimer() {
  if (FPopup && FPopup->Visible()) return;
  TEasyCompletionPopup* P = PopupWindow();
  P->ShowStrings(nullptr);
  // The window is shared with the code templates, so their rows and their tag of 1 must go before
  // completion fills it.
  P->Strings()->Clear();
  P->SetTag(0);
  bool Allow = false;
  if (OnAutoComplete) OnAutoComplete(this, P->Strings(), FCompletionKey, Allow);
  // A list appears only if the handler both allows it and supplies rows.
  if (!Allow || P->Strings()->Count() == 0) {
    FCompletionStart = {-1, -1};
    return;
  }
  // The caret may have gone to another line or to before the start during the pause.
  if (FCompletionStart.Y != FSource->Caret().Y || FCompletionStart.X > FSource->Caret().X) {
    // Completion after a typed character starts at the word that ends at the caret.
    TPoint C = FSource->Caret();
    std::string_view Line = FSource->Buffer().LineView(C.Y);
    Integer X = std::min(C.X, Integer(Line.size()));
    while (X > 0 && FSource->IsWordChar(Line[size_t(X) - 1])) --X;
    FCompletionStart = {X, C.Y};
  }
  OpenCompletion(FCompletionKey);
}

void TEasyEdit::OpenCompletion(WideChar) {
  TEasyCompletionPopup* P = PopupWindow();
  TPoint C = FSource->Caret();
  // Serves to open the list and to follow it while the word changes. Once the caret leaves the
  // line or passes before the start, the list no longer belongs to it.
  if (C.Y != FCompletionStart.Y || C.X < FCompletionStart.X) {
    CloseCompletion();
    return;
  }
  if (!P->Visible()) {
    if (OnPopupShowing) OnPopupShowing(this);
    P->Font()->Assign(FFont.get());
    P->ShowFor(this, CharRect(FCompletionStart));
  }
  Integer Start = FSource->Buffer().LineStart(C.Y);
  Integer End = std::min(C.X, FSource->LineLength(C.Y));
  // With the start at 4 and the caret at 7 these are the 3 bytes between them. The limits keep
  // virtual space out and the length from falling below 0.
  AnsiString Typed = FSource->Buffer().Text(Start + FCompletionStart.X, std::max(End - FCompletionStart.X, 0));
  // When no row begins with the typed text, the first row is chosen; the handler below may pick
  // another.
  Integer Index = std::max(P->FindPrefix(Typed), 0);
  bool Handled = false;
  if (OnFindStringInPopup && P->Tag() == 0) OnFindStringInPopup(this, P->Strings(), Typed, Index, Handled);
  // A handler that filters the rows by what is typed may leave none: an empty list is closed.
  if (P->Strings()->Count() == 0) {
    CloseCompletion();
    return;
  }
  P->SetItemIndex(Index);
}

void TEasyEdit::AcceptCompletion(WideChar Typed) {
  TEasyCompletionPopup* P = FPopup;
  if (!P || !P->Visible()) return;
  Integer I = P->ItemIndex();
  // With no valid row chosen, the list closes, but the character that was typed still goes into
  // the text.
  if (I < 0 || I >= P->Strings()->Count()) {
    CloseCompletion();
    if (Typed) TypeText(WideToUtf8(std::u16string_view(&Typed, 1)));
    return;
  }
  if (P->Tag() == 1) {
    // The list offered code templates.
    auto* T = dynamic_cast<TEasyCodeTemplate*>(P->Strings()->Objects(I));
    CloseCompletion();
    if (T) InsertTemplate(*T, true);
    return;
  }
  AnsiString S = RowText(P->Strings()->Strings(I));
  if (OnBeforeInsertPopup) OnBeforeInsertPopup(this, S);
  // Both ends are read before CloseCompletion, which resets FCompletionStart to -1.
  TPoint From = FCompletionStart, To = FSource->Caret();
  CloseCompletion();
  FSource->BeginUpdate();
  TPoint End = FSource->Replace(From, {std::max(To.X, From.X), To.Y}, S);
  FSource->SetCaret(End);
  FSource->EndUpdate();
  // The character that accepted the row, if there is one, follows the inserted text as ordinary
  // typing.
  if (Typed) TypeText(WideToUtf8(std::u16string_view(&Typed, 1)));
  MakeCaretVisible();
}

void TEasyEdit::CloseCompletion() {
  // The timer is killed even if no list is shown, so a completion still waiting does not open
  // later.
  if (HandleAllocated()) KillTimer(FHandle, cCompletionTimer);
  if (!FPopup || !FPopup->Visible()) return;
  FPopup->ClosePopup();
  FCompletionStart = {-1, -1};
  if (OnPopupClosed) OnPopupClosed(this);
}

bool TEasyEdit::CompletionKey(Word Key) {
  // True means the key is used up, false lets it go on to its usual work. P is used without a
  // test, so the popup must exist when this is called.
  TEasyCompletionPopup* P = FPopup;
  switch (Key) {
    case VK_UP: P->MoveSelection(-1); return true;
    case VK_DOWN: P->MoveSelection(1); return true;
    case VK_PRIOR: P->MoveSelection(-P->DropDownCount); return true;
    case VK_NEXT: P->MoveSelection(P->DropDownCount); return true;
    case VK_RETURN:
    case VK_TAB:
      AcceptCompletion(0);
      // The key press is followed by a character message of its own; the flag marks that character
      // to be dropped, or Enter would also break the line.
      FSwallowChar = true;
      return true;
    case VK_ESCAPE:
      CloseCompletion();
      FSwallowChar = true;
      return true;
    case VK_BACK:
      ExecuteCommand(ecDeleteCharLeft);
      FSwallowChar = true;
      // The shorter word is matched anew, and the list closes if the deletion went past its start.
      OpenCompletion(0);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: CloseCompletion(); return false;
    default: return false;
  }
}

// ---- Code templates

void TEasyEdit::InsertTemplate(const TEasyCodeTemplate& Template, bool ReplaceWord) {
  TEasyEditSource* S = FSource;
  if (S->ReadOnly()) return;
  S->BeginUpdate();
  S->BeginUndoGroup();
  // The selection goes first, so the word before the caret is looked for at the place where the
  // template will stand.
  S->DeleteSelection();
  TPoint C = S->Caret();
  std::string_view Line = S->Buffer().LineView(C.Y);
  if (ReplaceWord) {
    Integer X = std::min(C.X, Integer(Line.size())), From = X;
    while (From > 0 && S->IsWordChar(Line[size_t(From) - 1])) --From;
    if (From < X) {
      S->Delete({From, C.Y}, {X, C.Y});
      C.X = From;
      // The deletion changes the text under the view, so it is fetched again before the
      // indentation is read from it.
      Line = S->Buffer().LineView(C.Y);
    }
  }
  size_t N = 0;
  while (N < Line.size() && (Line[N] == ' ' || Line[N] == '\t')) ++N;
  // The line's leading blanks are handed over so that the expansion can take the indentation into
  // account.
  TTemplateExpansion E = ExpandTemplate(Template, Line.substr(0, N));
  TPoint End = S->Insert(C, E.Text);
  // Counted back from the end of the insertion, since Insert may put blanks before the text when C
  // is in virtual space. An end at offset 120, a text of 20 bytes and a caret offset of 5 give
  // 105.
  Integer Offset = S->OffsetOf(End) - Integer(E.Text.size()) + E.CaretOffset;
  S->EndUndoGroup();
  S->SetCaret(S->PointOf(Offset));
  S->EndUpdate();
  MakeCaretVisible();
}

void TEasyEdit::ShowCodeTemplates(const AnsiString& Prefix) {
  if (CanFocus() && !Focused()) SetFocus();
  std::vector<TEasyCodeTemplate*> Found = CodeTemplates()->Matching(Prefix);
  if (Found.empty()) return;
  // A single match is inserted without a list. The word before the caret is replaced only if there
  // was a prefix.
  if (Found.size() == 1) {
    InsertTemplate(*Found[0], !Prefix.empty());
    return;
  }
  TEasyCompletionPopup* P = PopupWindow();
  P->ShowStrings(nullptr);
  P->Strings()->Clear();
  // Each row carries its template as the object, which AcceptCompletion casts back.
  for (TEasyCodeTemplate* T : Found) P->Strings()->AddObject(CodeTemplates()->EntryText(*T), T);
  // The tag tells AcceptCompletion to insert a template instead of the row's text, and keeps
  // OpenCompletion from calling the completion handler.
  P->SetTag(1);
  TPoint C = FSource->Caret();
  // Prefix is taken to end at the caret, so the list stands under its first character.
  FCompletionStart = {std::max(C.X - Integer(Prefix.size()), 0), C.Y};
  if (OnPopupShowing) OnPopupShowing(this);
  P->Font()->Assign(FFont.get());
  P->ShowFor(this, CharRect(FCompletionStart), true);
  P->SetItemIndex(0);
}

// ---- Temporary highlights and bracket marks

void TEasyEdit::AddHighlight(TPoint Pos, Integer Length, Integer Element) {
  FHighlights.push_back({Pos, Length, Element});
  InvalidateLines(Pos.Y, Pos.Y);
}

void TEasyEdit::RemoveHighlights() {
  if (FHighlights.empty()) return;
  // The lines are marked for repainting before the list is cleared, while their positions are
  // still known.
  for (const THighlight& H : FHighlights) InvalidateLines(H.Pos.Y, H.Pos.Y);
  FHighlights.clear();
  if (OnHighlightRemoved) OnHighlightRemoved(this);
}

void TEasyEdit::SetBracketMarks(TPoint Open, TPoint Close) {
  // The lines of the old marks are repainted as well as those of the new ones; a negative line
  // stands for no mark.
  for (const TPoint& B : FBrackets)
    if (B.Y >= 0) InvalidateLines(B.Y, B.Y);
  FBrackets[0] = Open;
  FBrackets[1] = Close;
  for (const TPoint& B : FBrackets)
    if (B.Y >= 0) InvalidateLines(B.Y, B.Y);
}

void TEasyEdit::UpdateBracketMatch() {
  TEasyEditSource* S = FSource;
  TPoint None{-1, -1};
  TPoint C = S->Caret();
  std::string_view Line = S->Buffer().LineView(C.Y);
  // The bracket before the caret, else the one after it.
  static constexpr std::string_view Opens = "([{", Closes = ")]}";
  Integer At = -1;
  if (C.X > 0 && C.X <= Integer(Line.size()) &&
      std::string_view("()[]{}").find(Line[size_t(C.X) - 1]) != std::string_view::npos)
    At = C.X - 1;
  else if (C.X < Integer(Line.size()) && std::string_view("()[]{}").find(Line[size_t(C.X)]) != std::string_view::npos)
    At = C.X;
  // Marks are not shown beside a selection. The test of the old mark avoids needless repainting
  // when there is nothing to take away.
  if (At < 0 || S->HasSelection()) {
    if (FBrackets[0].Y >= 0) SetBracketMarks(None, None);
    return;
  }
  char B = Line[size_t(At)];
  bool Forward = Opens.find(B) != std::string_view::npos;
  // Opens and Closes list the kinds in the same order, so the position in one finds the partner in
  // the other: '[' at 1 gives ']'.
  char Partner = Forward ? Closes[Opens.find(B)] : Opens[Closes.find(B)];
  TEasySyntaxParser* P = S->Parser();
  // Brackets within strings and comments do not pair with those in code. Without a parser there
  // are no styles to go by, and all brackets count.
  auto Plain = [&](TPoint Pos) {
    if (!P) return true;
    AnsiString N = P->StyleName(S->StyleAt(Pos));
    return N != "tstring" && N != "tcomment";
  };
  if (!Plain({At, C.Y})) {
    if (FBrackets[0].Y >= 0) SetBracketMarks(None, None);
    return;
  }
  // The partner at the same depth, looking through at most a few thousand lines.
  Integer Depth = 0, Y = C.Y, X = At, Lines = 0;
  TPoint Found = None;
  // The walk begins on the bracket itself, which raises Depth to 1; in "(a(b))" from column 0 it
  // goes 1, 2, 1, 0 and stops at column 5. Only brackets of the same kind are counted.
  while (Lines < 4000) {
    std::string_view L = S->Buffer().LineView(Y);
    for (; X >= 0 && X < Integer(L.size()); X += Forward ? 1 : -1) {
      char Ch = L[size_t(X)];
      if ((Ch == B || Ch == Partner) && Plain({X, Y})) {
        Depth += Ch == B ? 1 : -1;
        if (Depth == 0) {
          Found = {X, Y};
          break;
        }
      }
    }
    if (Found.Y >= 0) break;
    Y += Forward ? 1 : -1;
    if (Y < 0 || Y >= S->LineCount()) break;
    // Going backward starts at the last byte of the line above. An empty line gives -1, so the
    // inner loop is skipped and the walk goes on.
    X = Forward ? 0 : S->LineLength(Y) - 1;
    ++Lines;
  }
  // A bracket without a partner in reach gets no mark. Otherwise the opening one is passed first,
  // whichever of the two is at the caret.
  if (Found.Y < 0) SetBracketMarks(None, None);
  else if (Forward) SetBracketMarks({At, C.Y}, Found);
  else SetBracketMarks(Found, {At, C.Y});
}

}  // namespace qw
