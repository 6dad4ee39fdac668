/*
 * Implements a single-line text edit that measures, scrolls, selects and paints its own text.
 * FEditText holds the text and FDisplayText what is drawn; positions index both, counted in UTF-16
 * units. Keyboard, clipboard and menu actions end in InsertString, DeleteChars or BackspaceChars,
 * which store through InternalSetText, bring selection and scrolling up to date, repaint and call
 * Change. Text set from outside goes through SetUnicodeText and CM_TEXTCHANGED instead. Number
 * modes filter input by testing the whole resulting text, and transparent edits share one thread
 * hook that repaints them when something beneath changes.
 */
#include "controls/Edits.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "base/ClassRegistry.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/FormatSettings.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "base/Utf16.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/ButtonEdits.h"
#include "controls/Utils.h"

namespace qw {

// The custom class binds accessors and defaults but marks them unpublished; the TXPEdit table
// below publishes them by name alone. A new property needs its accessors here and its name there.
QW_PUBLISHED(
    TCustomXPEdit, "XPEdits",
    Property("AutoSelect", &TCustomXPEdit::AutoSelect, &TCustomXPEdit::SetAutoSelect).Default(true).Unpublished(),
    Property("BorderStyle", &TCustomXPEdit::BorderStyle, &TCustomXPEdit::SetBorderStyle)
        .Default(bsSingle)
        .Unpublished(),
    Property("CharCase", &TCustomXPEdit::CharCase, &TCustomXPEdit::SetCharCase).Default(ecNormal).Unpublished(),
    Property("HideSelection", &TCustomXPEdit::HideSelection, &TCustomXPEdit::SetHideSelection)
        .Default(true)
        .Unpublished(),
    Property("HotTrack", &TCustomXPEdit::HotTrack, &TCustomXPEdit::SetHotTrack).Default(false).Unpublished(),
    Property("MaxLength", &TCustomXPEdit::MaxLength, &TCustomXPEdit::SetMaxLength).Default(0).Unpublished(),
    Property("NumberPrecision", &TCustomXPEdit::NumberPrecision, &TCustomXPEdit::SetNumberPrecision)
        .Default(3)
        .Unpublished(),
    Property("NumberRadix", &TCustomXPEdit::NumberRadix, &TCustomXPEdit::SetNumberRadix)
        .Default(rdxDecimal)
        .Unpublished(),
    Property("NumberType", &TCustomXPEdit::NumberType, &TCustomXPEdit::SetNumberType).Default(ntNone).Unpublished(),
    Property("OEMConvert", &TCustomXPEdit::OEMConvert, &TCustomXPEdit::SetOEMConvert).Default(false).Unpublished(),
    Property("PasswordChar", &TCustomXPEdit::PasswordChar, &TCustomXPEdit::SetPasswordChar).Default(0).Unpublished(),
    Property("ReadOnly", &TCustomXPEdit::ReadOnly, &TCustomXPEdit::SetReadOnly).Default(false).Unpublished(),
    Property("Transparent", &TCustomXPEdit::Transparent, &TCustomXPEdit::SetTransparent).Default(false).Unpublished(),
    Event("OnChange", &TCustomXPEdit::OnChange).Unpublished(), Message(WM_SETFOCUS, &TCustomXPEdit::WMSetFocus),
    Message(WM_KILLFOCUS, &TCustomXPEdit::WMKillFocus), Message(WM_GETDLGCODE, &TCustomXPEdit::WMGetDlgCode),
    Message(WM_SIZE, &TCustomXPEdit::WMSize), Message(WM_CANCELMODE, &TCustomXPEdit::WMCancelMode),
    Message(WM_SETCURSOR, &TCustomXPEdit::WMSetCursor), Message(WM_SETTEXT, &TCustomXPEdit::WMSetText),
    Message(WM_GETTEXT, &TCustomXPEdit::WMGetText), Message(WM_GETTEXTLENGTH, &TCustomXPEdit::WMGetTextLength),
    Message(WM_CHAR, &TCustomXPEdit::WMChar), Message(WM_ERASEBKGND, &TCustomXPEdit::WMEraseBkgnd),
    Message(CM_ENTER, &TCustomXPEdit::CMEnter), Message(CM_ENABLEDCHANGED, &TCustomXPEdit::CMEnabledChanged),
    Message(CM_FONTCHANGED, &TCustomXPEdit::CMFontChanged), Message(CM_TEXTCHANGED, &TCustomXPEdit::CMTextChanged),
    Message(CM_MOUSEENTER, &TCustomXPEdit::CMMouseEnter), Message(CM_MOUSELEAVE, &TCustomXPEdit::CMMouseLeave))

QW_PUBLISHED(TXPEdit, "XPEdits", Property("Align"), Property("Anchors"), Property("AutoSelect"),
             Property("AutoSize").Default(true), Property("BorderStyle"), Property("CharCase"),
             Property("Color").Default(clWindow), Property("Constraints"), Property("Cursor").Default(crDefault),
             Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"),
             Property("HideSelection"), Property("HotTrack"), Property("MaxLength"), Property("NumberPrecision"),
             Property("NumberRadix"), Property("NumberType"), Property("OEMConvert"),
             Property("ParentColor").Default(false), Property("ParentFont").Default(true), Property("ParentShowHint"),
             Property("PasswordChar"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowHint"),
             Property("TabOrder"), Property("TabStop").Default(true), Property("Text"), Property("Transparent"),
             Property("Visible"), Event("OnChange"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"),
             Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"),
             Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"))

namespace {

// One menu serves all edits; GetPopupMenu binds its items to the edit about to show it.
TPopupMenu* GContextMenu = nullptr;
// The registered transparent edits. The hook in GWHook is installed with the first entry and
// removed with the last.
std::vector<TCustomXPEdit*> GHooks;
HHOOK GWHook = 0;

// Compares screen rectangles, so windows with different parents can be tested. Touching edges do
// not count: a right edge at 50 against a left edge at 50 gives 50 < 50, which is false.
bool Intersect(HWND A, HWND B) {
  TRect RA, RB;
  GetWindowRect(A, &RA);
  GetWindowRect(B, &RB);
  return std::max(RA.Left, RB.Left) < std::min(RA.Right, RB.Right) &&
         std::max(RA.Top, RB.Top) < std::min(RA.Bottom, RB.Bottom);
}

// Repaints the transparent edits over a window that paints, is resized or reflects a control
// notification: the edit's owner's window, or a control of the same owner that is no edit.
LRESULT TransparentEditsHookProc(int Code, WPARAM W, LPARAM L) {
  const auto* M = reinterpret_cast<const CWPSTRUCT*>(L);
  if (Code == HC_ACTION && M &&
      (M->message == WM_SIZE || M->message == WM_PAINT || (M->message > 0xBC00 && M->message < 0xBDF4))) {
    // Iterates over a copy, so that an edit registering or unregistering meanwhile cannot upset
    // the loop.
    const std::vector<TCustomXPEdit*> Edits = GHooks;
    TWinControl* Source = FindControl(M->hwnd);
    for (TCustomXPEdit* E : Edits) {
      if (!E->HandleAllocated() || !E->Transparent() || E->Handle() == M->hwnd) continue;
      auto* Owner = dynamic_cast<TWinControl*>(E->Owner());
      const bool FromOwner = Owner && Owner->HandleAllocated() && Owner->Handle() == M->hwnd;
      const bool FromSibling = Source && !Source->Is<TCustomXPEdit>() && Source->Owner() == E->Owner();
      // Invalidate would also redraw the parent through InvalidateBehind, and that painting could
      // come back to this hook.
      if ((FromOwner || FromSibling) && Intersect(M->hwnd, E->Handle())) E->InvalidateSelf();
    }
  }
  return CallNextHookEx(GWHook, Code, W, L);
}

// Registering twice has no effect. The hook covers just the thread that registers the first edit.
void RegisterTransparentEdit(TCustomXPEdit* Edit) {
  if (std::find(GHooks.begin(), GHooks.end(), Edit) != GHooks.end()) return;
  if (GHooks.empty()) GWHook = SetWindowsHookEx(WH_CALLWNDPROC, TransparentEditsHookProc, 0, GetCurrentThreadId());
  GHooks.push_back(Edit);
}

// An edit that was not registered is ignored, which lets the destructor call this without
// checking.
void UnregisterTransparentEdit(TCustomXPEdit* Edit) {
  auto It = std::find(GHooks.begin(), GHooks.end(), Edit);
  if (It == GHooks.end()) return;
  GHooks.erase(It);
  if (GHooks.empty() && GWHook) {
    UnhookWindowsHookEx(GWHook);
    GWHook = 0;
  }
}
constexpr char cDigits[] = "0123456789ABCDEF";
// Indexed by FNumberRadix, so the order must follow TRadix.
constexpr Integer cRadixes[] = {2, 8, 10, 16};

// Reads the key's state now, not its state when the current message was queued; the sign bit means
// held down.
bool ShiftDown() { return GetAsyncKeyState(VK_SHIFT) < 0; }

// Numbers use a point whatever the locale. IsNumberChar accepts the same character, so typing,
// reading and writing agree.
TFormatSettings PointSettings() {
  TFormatSettings S;
  S.DecimalSeparator = '.';
  return S;
}

}  // namespace

// Built on first use and without an owner, so Finalize_XPEdits must delete it. GetPopupMenu finds
// items by index: 0 undo, 2 cut, 3 copy, 4 paste, 5 delete, 7 select all, with separators at 1 and
// 6. Reordering the captions means changing those numbers too.
TPopupMenu* XPEditContextMenu() {
  if (GContextMenu) return GContextMenu;
  GContextMenu = new TPopupMenu(nullptr);
  for (const char* Caption : {"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All"}) {
    auto* Item = new TMenuItem(GContextMenu);
    Item->SetCaption(Caption);
    GContextMenu->Items()->Add(Item);
  }
  return GContextMenu;
}

// The menu's existence marks this work as done. The glyph functions are called for their effect
// and their results dropped.
void XPEdits2::LoadThemeImages() {
  if (GContextMenu) return;
  XPEditContextMenu();
  for (auto Glyph : {&GetComboButtonGlyph, &GetEllipsisGlyph, &GetDirectoryGlyph, &GetFileNameGlyph}) Glyph();
}

std::vector<TCustomXPEdit*>& TransparentEdits() { return GHooks; }
HHOOK TransparentEditsHook() { return GWHook; }

void Initialize_XPEdits() { RegisterClasses({TXPEdit::StaticClass()}); }

void Finalize_XPEdits() {
  while (!GHooks.empty()) UnregisterTransparentEdit(GHooks.back());
  FreeButtonEditGlyphs();
  delete GContextMenu;
  // Set to null because the edit destructor tests this pointer before using the menu.
  GContextMenu = nullptr;
}

// ---- Construction and state

TCustomXPEdit::TCustomXPEdit(TComponent* AOwner) : TXPCustomControl(AOwner) {
  XPEdits2::LoadThemeImages();
  FAutoSize = true;
  FControlStyle.Exclude(csOpaque);
  FControlStyle.Include(csClickEvents);
  FControlStyle.Include(csDoubleClicks);
  SetBounds(Left(), Top(), 121, 21);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  UpdateFrameWidths();
  ClearUndo();
}

// Takes the edit out of the two shared places that keep a pointer to it, the hook's list and the
// menu's popup component.
TCustomXPEdit::~TCustomXPEdit() {
  UnregisterTransparentEdit(this);
  if (GContextMenu && GContextMenu->PopupComponent() == this) GContextMenu->SetPopupComponent(nullptr);
}

// While this holds, the number setters store their value without rewriting the text, and Change
// stays silent.
bool TCustomXPEdit::Loading() { return ComponentState().Contains(csLoading) || ComponentState().Contains(csReading); }

// Drawn modes put 1 + 2 = 3 pixels between the edge and the text. Classic mode uses 0 + 1, because
// its border is the client edge requested in CreateParams.
void TCustomXPEdit::UpdateFrameWidths() {
  const bool Drawn = GetThemeDrawMode() != tdmClassic;
  FFrameWidth = Drawn ? 1 : 0;
  FInnerMargin = Drawn ? 2 : 1;
}

// ---- Text

AnsiString TCustomXPEdit::GetText() { return WideToUtf8(UnicodeText()); }

void TCustomXPEdit::SetTextValue(const AnsiString& Value) {
  SetUnicodeText(Utf8ToWide(Value));
  // Must follow the change: InternalSetText marks undo as available, and text set from outside is
  // not to be undone.
  ClearUndo();
}

WideString TCustomXPEdit::UnicodeText() const { return FEditText; }

// Compares old and new text after storing, so setting equal text sends no CM_TEXTCHANGED.
// CMTextChanged then moves the caret to the end and calls Change.
void TCustomXPEdit::SetUnicodeText(const WideString& Value) {
  const WideString Old = FEditText;
  InternalSetText(Value);
  if (FEditText == Old) return;
  Perform(CM_TEXTCHANGED, 0, 0);
  Invalidate();
}

// Stores text and saves one undo snapshot, but neither repaints nor notifies; callers see to that.
// The snapshot is taken only while FUndoArmed is set, so a run of edits is undone as one: typing
// "a" then "b" into an empty edit keeps "" as the undo text.
void TCustomXPEdit::InternalSetText(const WideString& Value) {
  if (Value == FEditText) return;
  if (FUndoArmed) {
    FUndoText = FEditText;
    FUndoArmed = false;
  }
  FEditText = Value;
  FUndoAvailable = true;
  UpdateDisplayText();
  ClampSelection();
}

// Shorter text may leave these positions past its end, where later erase and measuring calls would
// go out of range.
void TCustomXPEdit::ClampSelection() {
  const Integer N = Integer(FEditText.size());
  FCaretPos = std::clamp(FCaretPos, 0, N);
  FSelAnchor = std::clamp(FSelAnchor, 0, N);
  FSelCaret = std::clamp(FSelCaret, 0, N);
  FFirstVisible = std::clamp(FFirstVisible, 0, N);
}

// One mask character per UTF-16 unit keeps the lengths equal, so a position means the same in both
// strings.
void TCustomXPEdit::UpdateDisplayText() {
  FDisplayText = FPasswordChar ? WideString(FEditText.size(), FPasswordChar) : FEditText;
}

void TCustomXPEdit::WMSetText(TMessage& Message) {
  SetTextValue(Message.LParam ? AnsiString(reinterpret_cast<const char*>(Message.LParam)) : AnsiString());
  Message.Result = 1;
}

// Counts UTF-8 bytes without the terminating zero, the unit WMGetText copies in.
void TCustomXPEdit::WMGetTextLength(TMessage& Message) { Message.Result = LRESULT(GetText().size()); }

void TCustomXPEdit::WMGetText(TMessage& Message) {
  auto* Buffer = reinterpret_cast<char*>(Message.LParam);
  if (!Buffer || Message.WParam == 0) {
    Message.Result = 0;
    return;
  }
  const AnsiString S = GetText();
  // WParam includes the terminating zero, and the check for 0 above keeps this subtraction from
  // wrapping. A two-byte character with a buffer of 2 leaves N = 1, which the loop below cuts back
  // to 0.
  size_t N = std::min(S.size(), size_t(Message.WParam) - 1);
  // A cut never leaves half a character behind.
  while (N > 0 && N < S.size() && (Byte(S[N]) & 0xC0) == 0x80) --N;
  std::memcpy(Buffer, S.data(), N);
  Buffer[N] = '\0';
  Message.Result = LRESULT(N);
}

// The single place that raises OnChange; a held FChangeLock or loading suppresses both the event
// and the modified flag.
void TCustomXPEdit::Change() {
  if (Loading() || FChangeLock > 0) return;
  FModified = true;
  OnChange(this);
}

void TCustomXPEdit::Loaded() {
  TXPCustomControl::Loaded();
  // Text read from the form is the starting state, neither undoable nor a modification.
  ClearUndo();
  FModified = false;
}

// ---- Measuring, caret and scrolling

void TCustomXPEdit::PrepareCanvas() {
  // Measuring calls below pass the canvas's raw handle to GDI, which uses whatever font the DC
  // holds, so they run this first.
  Canvas()->SetFont(Font());
  Canvas()->TextExtent("");  // selects the font into the DC
}

// For a client area of 121 by 21 a drawn mode gives (3, 3) to (118, 16), the last two rows being
// left to Paint; classic mode gives (1, 1) to (120, 20).
TRect TCustomXPEdit::GetEditorBounds() {
  TRect R = ClientRect();
  const Integer B = FFrameWidth + FInnerMargin;
  R = {R.Left + B, R.Top + B, R.Right - B, R.Bottom - B};
  if (GetThemeDrawMode() != tdmClassic) R.Bottom -= 2;
  return R;
}

// Measures the run as a whole. Start + Count must lie within the display text; a count of zero or
// less, or a missing window, gives 0.
Integer TCustomXPEdit::TextWidth(Integer Start, Integer Count) {
  if (Count <= 0 || !HandleAllocated()) return 0;
  PrepareCanvas();
  TSize Size;
  GetTextExtentPoint32W(Canvas()->Handle(), FDisplayText.data() + Start, Count, &Size);
  return Size.cx;
}

// Without the overhang, room is kept for a last glyph that leans past its cell.
Integer TCustomXPEdit::EditorWidth(bool IncludeOverhang) {
  Integer W = GetEditorBounds().Width();
  if (!IncludeOverhang) {
    PrepareCanvas();
    TEXTMETRIC TM{};
    GetTextMetrics(Canvas()->Handle(), &TM);
    W -= TM.tmOverhang;
  }
  return W;
}

// Partial counts characters that begin inside the area, otherwise those that fit whole. With
// 10-pixel characters in 25 pixels, and no overhang, the answers are 3 and 2.
Integer TCustomXPEdit::CountFittingChars(Integer Start, bool Partial) {
  const Integer N = Integer(FDisplayText.size());
  const Integer W = EditorWidth(Partial);
  Integer Count = 0;
  for (Integer Used = 0; Start + Count < N;) {
    const Integer Next = TextWidth(Start, Count + 1);
    if (Partial ? Used >= W : Next > W) break;
    Used = Next;
    ++Count;
  }
  return Count;
}

// Walks back from Pos while the text before it still fits, which puts Pos as far right as
// possible. With 10-pixel characters, 25 pixels and Pos 5 it stops at 3.
Integer TCustomXPEdit::CalcFirstVisible(Integer Pos) {
  const Integer W = EditorWidth(false);
  Integer First = Pos;
  while (First > 0 && TextWidth(First - 1, Pos - First + 1) <= W) --First;
  return First;
}

// Without a window just the index is kept; CreateWnd calls this again to get the two counts, which
// MoveCaret and painting depend on.
void TCustomXPEdit::SetFirstVisible(Integer Index) {
  FFirstVisible = std::clamp(Index, 0, Integer(FDisplayText.size()));
  if (!HandleAllocated()) return;
  FVisibleCount = CountFittingChars(FFirstVisible, true);
  FFullVisibleCount = CountFittingChars(FFirstVisible, false);
  Invalidate();
}

Integer TCustomXPEdit::PositionFromPoint(Integer X) {
  // Distances count from where the text starts.
  X -= GetEditorBounds().Left;
  if (X < 0) {
    if (FFirstVisible == 0) return 0;
    // Left of the text it steps back by at most one character, so dragging past the edge scrolls
    // one place per mouse move.
    return -X > TextWidth(FFirstVisible - 1, 1) / 2 ? FFirstVisible - 1 : FFirstVisible;
  }
  Integer Pos = FFirstVisible;
  for (Integer I = 0; I < FVisibleCount && Pos < Integer(FDisplayText.size()); ++I, ++Pos) {
    const Integer W = TextWidth(Pos, 1);
    // Rounds to the nearer side of a character: with 10-pixel characters X = 14 gives one place
    // after the first visible one, X = 16 gives two.
    if (W / 2 >= X) break;
    X -= W;
  }
  return Pos;
}

// Moves the caret and scrolls only if it would leave the wholly visible part. The selection is not
// touched; SetCaretPos is the method that handles both.
void TCustomXPEdit::MoveCaret(Integer Pos) {
  FCaretPos = std::clamp(Pos, 0, Integer(FEditText.size()));
  if (!HandleAllocated()) return;
  if (FCaretPos < FFirstVisible) SetFirstVisible(FCaretPos);
  else if (FCaretPos > FFirstVisible + FFullVisibleCount) SetFirstVisible(CalcFirstVisible(FCaretPos));
  UpdateCaretPos();
}

void TCustomXPEdit::ScrollToCaret() {
  SetFirstVisible(CalcFirstVisible(FCaretPos));
  UpdateCaretPos();
}

void TCustomXPEdit::UpdateCaretPos() {
  if (!HandleAllocated()) return;
  const Integer X = TextWidth(FFirstVisible, FCaretPos - FFirstVisible);
  const Integer B = FFrameWidth + FInnerMargin;
  // The caret is shared by the thread's windows, so an edit without focus must not move it. The
  // qualified name picks the Windows function over the member of the same name.
  if (Focused()) qw::SetCaretPos(X + B, B);
}

// Positioned before it is shown, so it does not flash at an old place. WMSetFocus creates the
// caret and WMKillFocus destroys it.
void TCustomXPEdit::CreateCaret() {
  if (!HandleAllocated()) return;
  qw::CreateCaret(Handle(), 0, 1, GetEditorBounds().Height());
  UpdateCaretPos();
  ShowCaret(Handle());
}

void TCustomXPEdit::DestroyCaret() {
  if (!HandleAllocated()) return;
  HideCaret(Handle());
  qw::DestroyCaret();
}

// After a change, a caret at the left edge would hide the text before it, so the view scrolls
// back. With AtEnd this happens only if nothing follows the caret. Otherwise the same first
// character is kept and the visible counts are measured again for the new text.
void TCustomXPEdit::RefreshScroll(bool AtEnd) {
  if (FCaretPos == FFirstVisible && (!AtEnd || FCaretPos == Integer(FEditText.size()))) ScrollToCaret();
  else SetFirstVisible(FFirstVisible);
}

// ---- Selection

void TCustomXPEdit::SetCaretPos(Integer Value) {
  Value = std::clamp(Value, 0, Integer(FEditText.size()));
  const bool Extend = ShiftDown() || FMouseSelecting;
  if (!Extend) FSelAnchor = FSelCaret = Value;
  if (Value == FCaretPos) {
    UpdateCaretPos();
    if (!Extend) Invalidate();
    return;
  }
  if (Extend) FSelCaret = Value;
  Invalidate();
  MoveCaret(Value);
}

// Collapses the selection when the start changes, so set the start before the length.
void TCustomXPEdit::SetSelStart(Integer Value) {
  Value = std::clamp(Value, 0, Integer(FEditText.size()));
  if (Value == SelStart()) return;
  MoveCaret(Value);
  FSelAnchor = FSelCaret = Value;
  Invalidate();
}

void TCustomXPEdit::SetSelLength(Integer Value) {
  Value = std::clamp(Value, 0, Integer(FEditText.size()) - SelStart());
  if (Value == SelLength()) return;
  // Puts the anchor at the lower end first: anchor 8, caret end 3 and a length of 2 become 3 to 5.
  if (FSelCaret < FSelAnchor) FSelAnchor = FSelCaret;
  FSelCaret = FSelAnchor + Value;
  Invalidate();
}

// InsertString ignores an empty string, so deleting needs its own branch. Other text replaces the
// selection under the same filter and length limit as typing.
void TCustomXPEdit::SetSelText(const WideString& Value) {
  if (Value.empty()) {
    if (SelLength() > 0) DeleteSelection();
  } else {
    InsertString(Value);
  }
}

void TCustomXPEdit::ClearSelection() { SetSelText(WideString()); }

void TCustomXPEdit::SelectAll() {
  FSelAnchor = 0;
  FSelCaret = Integer(FEditText.size());
  Invalidate();
  MoveCaret(FSelCaret);
}

// Skips blanks, then the word before them: in "ab  cd" with the caret at 4 it passes 2 and stops
// at 0.
Integer TCustomXPEdit::PrevWordStart() {
  Integer P = FCaretPos;
  while (P > 0 && FEditText[P - 1] == u' ') --P;
  while (P > 0 && FEditText[P - 1] != u' ') --P;
  return P;
}

// Goes past the rest of the word and the blanks after it: in "ab  cd" from 0 it stops at 4.
Integer TCustomXPEdit::NextWordStart() {
  const Integer N = Integer(FEditText.size());
  Integer P = FCaretPos;
  while (P < N && FEditText[P] != u' ') ++P;
  while (P < N && FEditText[P] == u' ') ++P;
  return P;
}

// Picks the word under Pos; at the end of the text, or on a blank with text at least two places
// before it, the word before; otherwise the next word. In "  ab  cd" position 5 selects 2 to 4,
// and so does position 0.
void TCustomXPEdit::SelectWordAt(Integer Pos) {
  const WideString& T = FEditText;
  const Integer N = Integer(T.size());
  Pos = std::clamp(Pos, 0, N);
  Integer S, E;
  auto NonSpaceBefore = [&] {
    for (Integer I = 0; I <= Pos - 2; ++I)
      if (T[I] != u' ') return true;
    return false;
  };
  if (Pos < N && T[Pos] != u' ') {
    S = E = Pos;
    while (S > 0 && T[S - 1] != u' ') --S;
    while (E < N && T[E] != u' ') ++E;
  } else if (Pos == N || NonSpaceBefore()) {
    E = Pos;
    while (E > 0 && T[E - 1] == u' ') --E;
    S = E;
    while (S > 0 && T[S - 1] != u' ') --S;
  } else {
    S = Pos;
    while (S < N && T[S] == u' ') ++S;
    // Nothing but blanks from here on, so the selection stays as it was.
    if (S == N) return;
    E = S;
    while (E < N && T[E] != u' ') ++E;
  }
  FSelAnchor = S;
  FSelCaret = E;
  Invalidate();
  MoveCaret(E);
}

// ---- Editing

bool TCustomXPEdit::IsNumberChar(char32_t C) const {
  // Judges a character by itself. A minus or point passes wherever it stands; InsertString then
  // tests the position by reading the whole text.
  if (C >= 128) return false;
  if (C == U'-') return FNumberType == ntSignedInt || FNumberType == ntFloat;
  if (C == U'.') return FNumberType == ntFloat;
  if (C >= U'a' && C <= U'z') C -= 32;
  const Integer Radix = cRadixes[FNumberRadix];
  // For radix 16 'f' is raised to 'F' and found at index 15; for radix 10 the search ends before
  // the letters.
  for (Integer I = 0; I < Radix; ++I)
    if (char32_t(cDigits[I]) == C) return true;
  return false;
}

// Changes ASCII letters alone and keeps the length, so caret and selection positions stay valid.
WideString TCustomXPEdit::ApplyCharCase(WideString S) const {
  if (FCharCase == ecNormal) return S;
  for (WideChar& C : S) {
    if (FCharCase == ecUpperCase && C >= u'a' && C <= u'z') C -= 32;
    else if (FCharCase == ecLowerCase && C >= u'A' && C <= u'Z') C += 32;
  }
  return S;
}

// Typing, pasting and SetSelText meet here. The new text is built in S and checked before any
// state changes, so a refused number leaves text and selection untouched.
void TCustomXPEdit::InsertString(const WideString& Str) {
  if (FReadOnly || Str.empty()) return;
  const Integer Start = SelStart();
  WideString S = FEditText;
  S.erase(Start, SelLength());
  // Filtered by whole code points: a character outside ASCII never passes for a digit.
  WideString Filtered;
  for (size_t I = 0; I < Str.size();) {
    const size_t At = I;
    const char32_t C = DecodeUtf16(Str, I);
    // Tabs and line breaks become blanks. In a number edit they pass too, because TryNumberText
    // trims the ends, while a blank between digits makes it refuse the text.
    if (C < 32) Filtered += u' ';
    else if (FNumberType == ntNone || IsNumberChar(C)) Filtered.append(Str, At, I - At);
  }
  // Counts UTF-16 units after the selection is taken out: with a limit of 5, 3 units kept and 4
  // new ones, 2 go in. A cut between the halves of a surrogate pair drops the first half as well.
  if (FMaxLength > 0 && Integer(S.size() + Filtered.size()) > FMaxLength) {
    size_t Keep = size_t(std::max<Integer>(0, FMaxLength - Integer(S.size())));
    if (Keep > 0 && Keep < Filtered.size() && IsHighSurrogate(Filtered[Keep - 1])) --Keep;
    Filtered.resize(Keep);
  }
  Filtered = ApplyCharCase(Filtered);
  S.insert(size_t(Start), Filtered);
  // A number edit keeps only text that reads as a number or begins one ("-", "."), so that
  // NumberValue reads whatever the user typed.
  double Value;
  if (FNumberType != ntNone && !TryNumberText(WideToUtf8(S), Value)) return;
  {
    // While this is set, CMTextChanged returns before moving the caret or calling Change. The
    // scope exit resets it even if an exception passes through.
    FInternalChange = true;
    TScopeExit Done([&] { FInternalChange = false; });
    SetCaretPos(Start);
    // Shift is often down while typing capitals, and SetCaretPos would then have extended the
    // selection.
    FSelAnchor = FSelCaret = Start;
    InternalSetText(S);
  }
  // Runs before the caret moves on, because MoveCaret decides about scrolling from the counts
  // renewed here.
  RefreshScroll(true);
  const Integer Caret = Start + Integer(Filtered.size());
  FSelAnchor = FSelCaret = Caret;
  MoveCaret(Caret);
  Invalidate();
  Change();
}

// Deletes to the right of the caret. A count reaching past the end removes what is there, as erase
// limits it.
void TCustomXPEdit::DeleteChars(Integer Count) {
  if (FReadOnly || Count <= 0) return;
  {
    FInternalChange = true;
    TScopeExit Done([&] { FInternalChange = false; });
    WideString S = FEditText;
    S.erase(FCaretPos, Count);
    InternalSetText(S);
  }
  FSelAnchor = FSelCaret = FCaretPos;
  RefreshScroll(true);
  Invalidate();
  Change();
}

// SetCaretPos stops at 0, so the number erased is the distance really moved: from caret 2 with a
// count of 5 it is 2.
void TCustomXPEdit::BackspaceChars(Integer Count) {
  if (FReadOnly || FCaretPos == 0 || Count <= 0) return;
  const Integer Old = FCaretPos;
  SetCaretPos(FCaretPos - Count);
  {
    FInternalChange = true;
    TScopeExit Done([&] { FInternalChange = false; });
    WideString S = FEditText;
    S.erase(FCaretPos, Old - FCaretPos);
    InternalSetText(S);
  }
  FSelAnchor = FSelCaret = FCaretPos;
  RefreshScroll(false);
  Invalidate();
  Change();
}

// Start and length are read first, since moving the caret collapses the selection. DeleteChars
// then works from the caret and ignores a length of 0.
void TCustomXPEdit::DeleteSelection() {
  if (FReadOnly) return;
  const Integer Start = SelStart(), Length = SelLength();
  SetCaretPos(Start);
  FSelAnchor = FSelCaret = Start;
  MoveCaret(Start);
  DeleteChars(Length);
}

// Can be undone, unlike text set through SetTextValue, and raises no OnChange.
void TCustomXPEdit::Clear() { InternalSetText(WideString()); }

void TCustomXPEdit::ClearUndo() {
  FUndoText.clear();
  FUndoAvailable = false;
  // Armed, so the next change saves the text it replaces.
  FUndoArmed = true;
}

void TCustomXPEdit::Undo() {
  if (!CanUndo()) return;
  // Armed so that InternalSetText saves the present text, which makes a second undo bring it back.
  FUndoArmed = true;
  const WideString Restored = FUndoText;  // InternalSetText overwrites FUndoText
  InternalSetText(Restored);
  // Armed again so that the next edit starts a new snapshot instead of joining the one before the
  // undo.
  FUndoArmed = true;
  Perform(CM_TEXTCHANGED, 0, 0);
  SelectAll();
}

void TCustomXPEdit::CopyToClipboard() {
  // Masked text must not reach the clipboard in clear.
  if (FPasswordChar) return;
  WideString S = SelText();
  // CF_UNICODETEXT data ends with a zero, and the size passed below counts it in bytes.
  S.push_back(0);
  if (!OpenClipboard(HandleAllocated() ? Handle() : 0)) return;
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, S.data(), S.size() * sizeof(WideChar));
  CloseClipboard();
}

// In a read-only edit DeleteSelection declines, so this comes down to a copy.
void TCustomXPEdit::CutToClipboard() {
  CopyToClipboard();
  DeleteSelection();
}

void TCustomXPEdit::PasteFromClipboard() {
  WideString S;
  if (OpenClipboard(HandleAllocated() ? Handle() : 0)) {
    const std::string Bytes = GetClipboardData(CF_UNICODETEXT);
    CloseClipboard();
    S.resize(Bytes.size() / sizeof(WideChar));
    std::memcpy(S.data(), Bytes.data(), S.size() * sizeof(WideChar));
    // The clipboard block may be longer than its text, so the string is cut at the first zero.
    S.resize(std::char_traits<char16_t>::length(S.c_str()));
  }
  InsertString(S);
}

TPoint TCustomXPEdit::GetCursorPos() {
  TPoint P;
  qw::GetCursorPos(&P);
  return ScreenToClient(P);
}

// ---- Numbers

bool TCustomXPEdit::TryNumberValue(double& Value) { return TryNumberText(GetText(), Value); }

// Returns whether Text reads under the current number type. Value is set to 0 first, so the early
// successes for plain edits, empty text and a lone minus report 0.
bool TCustomXPEdit::TryNumberText(const AnsiString& Text, double& Value) const {
  Value = 0;
  AnsiString S = Trim(Text);
  // What a user types on the way to a number reads as what it has so far: a float's one point
  // at the end, and a lone minus, as 0.
  if (FNumberType == ntFloat && S.ends_with('.') && S.find('.') == S.size() - 1) S.pop_back();
  // Tested after a float's last point is dropped, so "." counts as empty. "1.2." keeps its point
  // and is refused further down.
  if (FNumberType == ntNone || S.empty()) return true;
  if ((FNumberType == ntSignedInt || FNumberType == ntFloat) && S == "-") return true;
  switch (FNumberType) {
    case ntUnsignedInt: {
      const uint64_t Radix = uint64_t(cRadixes[FNumberRadix]);
      uint64_t V = 0;
      for (char Ch : S) {
        const char U = (Ch >= 'a' && Ch <= 'z') ? char(Ch - 32) : Ch;
        const char* Digit = std::strchr(cDigits, U);
        // strchr also finds the string's closing zero, so a zero character needs its own test. A
        // digit too large for the radix, such as 9 in octal, is refused here.
        if (!Digit || U == '\0' || uint64_t(Digit - cDigits) >= Radix) return false;
        // Tests for overflow before multiplying. In decimal, 1844674407370955161 may still take a
        // 5, giving the largest 64-bit value, but not a 6.
        if (V > (std::numeric_limits<uint64_t>::max() - uint64_t(Digit - cDigits)) / Radix) return false;
        V = V * Radix + uint64_t(Digit - cDigits);
      }
      Value = double(V);
      return true;
    }
    case ntSignedInt: {
      Int64 V;
      if (!TryStrToInt64(S, V)) return false;
      Value = double(V);
      return true;
    }
    case ntFloat: {
      Extended V;
      // Refuses infinities, including a value that overflows when narrowed to double.
      if (!TryStrToFloat(S, V, PointSettings()) || !std::isfinite(double(V))) return false;
      Value = double(V);
      return true;
    }
    default: return true;
  }
}

// Can fail even though typing is filtered, because text set by the program does not pass through
// InsertString.
double TCustomXPEdit::NumberValue() {
  double V;
  if (!TryNumberValue(V)) throw EConvertError("'%s' is not a valid number", {GetText()});
  return V;
}

void TCustomXPEdit::SetNumberValue(double Value) {
  if (FNumberType == ntNone || std::isnan(Value)) return;
  AnsiString S;
  switch (FNumberType) {
    case ntUnsignedInt: {
      // Values below 0 have no unsigned text; they are written as 0.
      const double R = std::nearbyint(std::max(0.0, Value));
      // Converting a double beyond the integer's range is undefined, so the limit is tested before
      // the cast.
      uint64_t V = R >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : uint64_t(R);
      const uint64_t Radix = uint64_t(cRadixes[FNumberRadix]);
      // The last digit comes out first and is put in front: 10 in radix 2 builds "0", "10", "010",
      // "1010". Testing at the end gives 0 its one digit.
      do {
        S.insert(S.begin(), cDigits[V % Radix]);
        V /= Radix;
      } while (V);
      break;
    }
    case ntSignedInt: {
      const double R = std::nearbyint(Value);
      // The upper literal rounds to 2^63 as a double, the first value that no longer fits, hence
      // the >=.
      const Int64 V = R >= 9223372036854775807.0    ? std::numeric_limits<Int64>::max()
                      : R <= -9223372036854775808.0 ? std::numeric_limits<Int64>::min()
                                                    : Int64(R);
      S = IntToStr(V);
      break;
    }
    // Writes a fixed number of decimals: 1.5 with precision 3 becomes "1.500".
    case ntFloat: S = Format("%." + IntToStr(Integer(FNumberPrecision)) + "f", {Value}, PointSettings()); break;
    default: break;
  }
  SetText(S);
}

void TCustomXPEdit::RewriteNumber(double Value) {
  SetNumberValue(Value);
  NumberFormatChanged();
}

// The value is read under the old type before the switch and written under the new one: "FF" in
// radix 16 becomes "255.000" as a float with precision 3. Signed and float numbers are decimal
// only, so the radix follows.
void TCustomXPEdit::SetNumberType(TNumberTypeEx Value) {
  if (Loading()) {
    FNumberType = Value;
    return;
  }
  double V;
  const bool Valid = TryNumberValue(V);
  FNumberType = Value;
  if (Value == ntSignedInt || Value == ntFloat) FNumberRadix = rdxDecimal;
  // Text that is no number stays as it is: rewriting it would read it as 0.
  if (Valid) SetNumberValue(V);
  NumberFormatChanged();
}

void TCustomXPEdit::SetNumberRadix(TRadix Value) {
  if (Loading()) {
    FNumberRadix = Value;
    return;
  }
  double V;
  const bool Valid = TryNumberValue(V);
  FNumberRadix = Value;
  // The reverse of the rule in SetNumberType: another radix turns signed and float into unsigned,
  // so "-5" is rewritten as "0".
  if (Value != rdxDecimal && (FNumberType == ntSignedInt || FNumberType == ntFloat)) FNumberType = ntUnsignedInt;
  if (Valid) SetNumberValue(V);
  NumberFormatChanged();
}

void TCustomXPEdit::SetNumberPrecision(TPrecision Value) {
  // Limited before the loading test, so a value from a form file is held to 15 as well.
  Value = std::min<TPrecision>(Value, 15);
  if (Loading()) {
    FNumberPrecision = Value;
    return;
  }
  double V;
  const bool Valid = TryNumberValue(V);
  FNumberPrecision = Value;
  if (Valid) SetNumberValue(V);
  NumberFormatChanged();
}

// ---- Properties

void TCustomXPEdit::SetAutoSize(bool Value) {
  if (AutoSize() == Value) return;
  TXPCustomControl::SetAutoSize(Value);
  // CMFontChanged computes the height, so running it applies auto sizing at once.
  if (Value) Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border depends on a window style that CreateParams sets, so the window has to be made
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomXPEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Converts the text already there; for ecNormal it comes back unchanged and InternalSetText does
  // nothing.
  InternalSetText(ApplyCharCase(FEditText));
  Invalidate();
}

void TCustomXPEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  Invalidate();
}

void TCustomXPEdit::SetHotTrack(bool Value) {
  FHotTrack = Value;
  ChangeHotFont(false);
}

void TCustomXPEdit::SetPasswordChar(WideChar Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // Measuring and painting use the display text, so it has to follow the mask. Zero turns masking
  // off.
  UpdateDisplayText();
  Invalidate();
}

void TCustomXPEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  Invalidate();
}

void TCustomXPEdit::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // A transparent edit needs the hook to learn of painting beneath it; the window is then made
  // again for its WS_EX_TRANSPARENT style.
  if (Value) RegisterTransparentEdit(this);
  else UnregisterTransparentEdit(this);
  if (HandleAllocated()) RecreateWnd();
}

void TCustomXPEdit::SetUseColor(bool Value) {
  if (FUseColor == Value) return;
  FUseColor = Value;
  Invalidate();
}

void TCustomXPEdit::ChangeHotFont(bool IsHot) {
  if (!FTransparent || !FHotTrack) return;
  TFontStyles Style = Font()->Style();
  if (IsHot) Style.Include(fsUnderline);
  else Style.Exclude(fsUnderline);
  Font()->SetStyle(Style);
}

// ---- Messages

void TCustomXPEdit::CreateParams(TCreateParams& Params) {
  TXPCustomControl::CreateParams(Params);
  if (GetThemeDrawMode() == tdmClassic && FBorderStyle == bsSingle && !FTransparent) Params.ExStyle |= WS_EX_CLIENTEDGE;
  if (FTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomXPEdit::CreateWnd() {
  TXPCustomControl::CreateWnd();
  // Scroll counts and caret place need a window to measure with, so whatever was set earlier is
  // applied here. The last call fits the height to the font.
  MoveCaret(FCaretPos);
  SetFirstVisible(FFirstVisible);
  UpdateCaretPos();
  Perform(CM_FONTCHANGED, 0, 0);
}

void TCustomXPEdit::WMSetFocus(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  Invalidate();
  CreateCaret();
}

void TCustomXPEdit::WMKillFocus(TMessage& Message) {
  DestroyCaret();
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  Invalidate();
}

void TCustomXPEdit::CMEnter(TMessage& Message) {
  // With the left button down the edit is being entered by a click, which will place the caret
  // itself; selecting everything is for entry by keyboard or code.
  if (!FAutoSelect || GetKeyState(VK_LBUTTON) < 0) ScrollToCaret();
  else SelectAll();
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
}

void TCustomXPEdit::WMGetDlgCode(TMessage& Message) {
  DefaultHandler(&Message);
  // Without the arrows bit a dialog would use the arrow keys to move between controls.
  Message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomXPEdit::WMSize(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  ScrollToCaret();
}

void TCustomXPEdit::WMCancelMode(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  // Windows cancels modes when, say, a message box opens, so a selection drag ends without its
  // button up.
  DoEndCapture();
}

void TCustomXPEdit::DoEndCapture() {
  // Releases the capture only if a selection drag took it, so repeated calls do nothing.
  if (FMouseSelecting) SetMouseCapture(false);
  FMouseSelecting = false;
}

void TCustomXPEdit::WMSetCursor(TMessage& Message) {
  // The I-beam over the text area is shown without changing the Cursor property, which form
  // files store.
  if (!ComponentState().Contains(csDesigning) && HWND(Message.WParam) == Handle() &&
      SmallInt(Message.LParamLo()) == HTCLIENT && Cursor() == crDefault && Screen && Screen->Cursor() == crDefault) {
    InternalSetCursor();
    Message.Result = 1;
    return;
  }
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
}

void TCustomXPEdit::InternalSetCursor() {
  const TRect R = GetEditorBounds();
  const TPoint P = GetCursorPos();
  const bool OverText = P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
  qw::SetCursor(Screen->Cursors(OverText ? crIBeam : crDefault));
}

// Reports the background as erased, which avoids flicker because Paint covers the area itself.
void TCustomXPEdit::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomXPEdit::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  Invalidate();
}

void TCustomXPEdit::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  PrepareCanvas();
  if (!HandleAllocated()) return;
  FTextHeight = CalcInternalHeight();
  // With a 13-pixel font a drawn mode needs 2 * 3 + 13 + 2 = 21 pixels. The extra 2 match the rows
  // GetEditorBounds leaves out, and classic mode adds its client edge.
  Integer H = 2 * (FFrameWidth + FInnerMargin) + FTextHeight + 2;
  if (GetThemeDrawMode() == tdmClassic && !FTransparent && FBorderStyle == bsSingle)
    H += 2 * GetSystemMetrics(SM_CYEDGE);
  // Without auto size the height only grows, so that a larger font is not cut off.
  if (AutoSize() || Height() < H) SetHeight(H);
}

Integer TCustomXPEdit::CalcInternalHeight() {
  PrepareCanvas();
  TEXTMETRIC TM{};
  GetTextMetrics(Canvas()->Handle(), &TM);
  return TM.tmHeight;
}

Integer TCustomXPEdit::GetAutoWidth() {
  if (!HandleAllocated()) return Width();
  PrepareCanvas();
  TEXTMETRIC TM{};
  GetTextMetrics(Canvas()->Handle(), &TM);
  // In a drawn mode with a single border, 50 pixels of text and no overhang make 50 + 6, then 2
  // and 4 more below: 62.
  Integer W = TextWidth(0, Integer(FDisplayText.size())) + 2 * (FFrameWidth + FInnerMargin) + TM.tmOverhang;
  W += 2 * FFrameWidth;
  if (FBorderStyle != bsNone) W += 2 * FInnerMargin;
  return W;
}

// Handles text replaced as a whole. The view goes to the start first, which renews the visible
// counts, and MoveCaret then scrolls to the end if needed.
void TCustomXPEdit::CMTextChanged(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  if (FInternalChange) return;
  SetFirstVisible(0);
  FSelAnchor = FSelCaret = Integer(FEditText.size());
  MoveCaret(Integer(FEditText.size()));
  Change();
}

void TCustomXPEdit::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  FHot = true;
  ChangeHotFont(true);
  Invalidate();
}

void TCustomXPEdit::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
  FHot = false;
  ChangeHotFont(false);
  Invalidate();
}

void TCustomXPEdit::Invalidate() {
  // What lies beneath is redrawn first, because a transparent edit paints no background colour
  // over its old text.
  if (FTransparent && HandleAllocated()) InvalidateBehind();
  TXPCustomControl::Invalidate();
}

void TCustomXPEdit::InvalidateBehind() {
  TWinControl* P = Parent();
  if (!P || !P->HandleAllocated()) return;
  const TRect R = BoundsRect();
  {
    // The parent's background first, where the edit stands.
    HDC DC = GetDC(P->Handle());
    TDCSaver Saver(DC);
    // The DC covers the parent's client area, so clipping keeps the erase within the edit's
    // bounds.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    P->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
    ReleaseDC(P->Handle(), DC);
  }
  // Then whatever of the parent's tree lies under the edit, without erasing.
  const TPoint Origin = ClientToScreen({0, 0});
  // Visits the parent and its windowed descendants, leaving out this edit and hidden branches. The
  // edit's origin is converted for each: an edit at (30, 40) over a borderless sibling at (20, 10)
  // covers that sibling from (10, 30).
  std::function<void(TWinControl*)> Walk = [&](TWinControl* C) {
    if (C == this || !C->Showing() || !C->HandleAllocated()) return;
    const TPoint At = C->ScreenToClient(Origin);
    const TRect Under{At.X, At.Y, At.X + Width(), At.Y + Height()};
    InvalidateRect(C->Handle(), &Under, false);
    for (Integer I = 0; I < C->ControlCount(); ++I)
      if (auto* W = dynamic_cast<TWinControl*>(C->Controls(I))) Walk(W);
  };
  Walk(P);
}

// ---- Keyboard and mouse

void TCustomXPEdit::KeyDown(Word& Key, TShiftState Shift) {
  TXPCustomControl::KeyDown(Key, Shift);
  // Drops mouse button and other flags, so the exact comparisons below test the modifier keys
  // alone.
  const TShiftState Keys = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
  switch (Key) {
    case VK_BACK:
      if (Keys == TShiftState{ssAlt}) Undo();
      break;
    case VK_END: SetCaretPos(Integer(FEditText.size())); break;
    case VK_HOME: SetCaretPos(0); break;
    // May pass -1; SetCaretPos clamps it. Shift needs no case here, as SetCaretPos looks at the
    // key itself.
    case VK_LEFT: SetCaretPos(Keys.Contains(ssCtrl) ? PrevWordStart() : FCaretPos - 1); break;
    case VK_RIGHT: SetCaretPos(Keys.Contains(ssCtrl) ? NextWordStart() : FCaretPos + 1); break;
    case VK_INSERT:
      if (Keys == TShiftState{ssShift}) PasteFromClipboard();
      else if (Keys == TShiftState{ssCtrl}) CopyToClipboard();
      break;
    case VK_DELETE:
      if (Keys.Empty()) {
        if (SelLength() > 0) DeleteSelection();
        else DeleteChars(1);
      } else if (Keys == TShiftState{ssShift}) {
        CutToClipboard();
      }
      break;
    default: break;
  }
}

void TCustomXPEdit::WMChar(TMessage& Message) {
  // KeyPress carries 16 bits, so the full code point waits here: U+1F600 arrives there as 0xF600
  // and is restored if the handlers left it unchanged.
  FPendingChar = char32_t(Message.WParam);
  TScopeExit Done([&] { FPendingChar = 0; });
  InheritedMessage(TCustomXPEdit::StaticClass(), &Message);
}

void TCustomXPEdit::KeyPress(WideChar& Key) {
  TXPCustomControl::KeyPress(Key);
  if (FKeyLock > 0 || Key == 0) return;
  // A handler that left the key alone passes the whole code point on.
  HandleChar(Key == WideChar(FPendingChar) ? FPendingChar : char32_t(Key));
}

void TCustomXPEdit::HandleChar(char32_t C) {
  // 127 is what Ctrl+Backspace sends and must not be inserted as text.
  if (C >= 32 && C != 127) {
    WideString S;
    if (C < 0x110000) AppendUtf16(S, C);
    else S += WideChar(C);
    InsertString(S);
    return;
  }
  // Ctrl with a letter arrives as the letter's place in the alphabet: 3 is C, 22 V, 24 X and 26 Z;
  // 8 is also Backspace.
  switch (C) {
    case 3: CopyToClipboard(); break;
    case 8:
      if (SelLength() > 0) DeleteSelection();
      else BackspaceChars(1);
      break;
    case 22: PasteFromClipboard(); break;
    case 24: CutToClipboard(); break;
    case 26: Undo(); break;
    default: break;
  }
}

void TCustomXPEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TXPCustomControl::MouseDown(Button, Shift, X, Y);
  // Focus comes first because entering the edit may scroll it, and the click must be measured
  // against the final view.
  if ((Button == mbLeft || Button == mbRight) && !Focused() && CanFocus()) SetFocus();
  const TRect R = GetEditorBounds();
  if (Button == mbLeft && !Shift.Contains(ssDouble) && X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) {
    // Called before FMouseSelecting is set; with the flag already on, it would extend the old
    // selection instead of starting a new one here.
    SetCaretPos(PositionFromPoint(X));
    SetMouseCapture(true);
    FMouseSelecting = true;
  }
}

void TCustomXPEdit::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TXPCustomControl::MouseMove(Shift, X, Y);
  // The mouse is captured, so X may lie outside the edit; PositionFromPoint turns that into a step
  // of scrolling.
  if (FMouseSelecting) SetCaretPos(PositionFromPoint(X));
}

void TCustomXPEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  DoEndCapture();
  TXPCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomXPEdit::DblClick() {
  TXPCustomControl::DblClick();
  const TRect R = GetEditorBounds();
  const TPoint P = GetCursorPos();
  if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) SelectWordAt(PositionFromPoint(P.X));
}

TPopupMenu* TCustomXPEdit::GetPopupMenu() {
  if (PopupMenu()) return PopupMenu();
  TPopupMenu* Menu = XPEditContextMenu();
  Menu->SetPopupComponent(this);
  TMenuItem* Items = Menu->Items();
  // Items are rebound on each call because the menu may last have served another edit. The indexes
  // are those of XPEditContextMenu.
  auto Bind = [&](Integer Index, void (TCustomXPEdit::*Action)(), bool Enabled) {
    TMenuItem* Item = Items->Items(Index);
    Item->OnClick = TNotifyEvent([this, Action](TObject*) { (this->*Action)(); });
    Item->SetEnabled(Enabled);
  };
  const bool Selected = SelLength() > 0;
  Bind(0, &TCustomXPEdit::Undo, CanUndo());
  Bind(2, &TCustomXPEdit::CutToClipboard, Selected);
  Bind(3, &TCustomXPEdit::CopyToClipboard, Selected);
  // Windows converts between its text formats, so this test also holds for Unicode text.
  Bind(4, &TCustomXPEdit::PasteFromClipboard, IsClipboardFormatAvailable(CF_TEXT));
  Bind(5, &TCustomXPEdit::DeleteSelection, Selected);
  Bind(7, &TCustomXPEdit::SelectAll, SelLength() != Integer(FEditText.size()));
  return Menu;
}

void TCustomXPEdit::DoContextPopup(TPoint MousePos, bool& Handled) {
  TXPCustomControl::DoContextPopup(MousePos, Handled);
  if (Handled || PopupMenu()) return;
  TPopupMenu* Menu = GetPopupMenu();
  // A menu opened from the keyboard comes with negative coordinates and is placed at the edit's
  // top left corner.
  const TPoint P = ClientToScreen(MousePos.X < 0 ? TPoint{0, 0} : MousePos);
  Handled = true;
  Menu->Popup(P.X, P.Y);
}

// ---- Painting

bool TCustomXPEdit::EmbeddedButtonVisible() {
  // An opaque edit, or one being designed, shows its button at all times; a transparent one shows
  // it while focused or under the mouse.
  if (!FTransparent || ComponentState().Contains(csDesigning) || Focused() || FHot) return true;
  if (!HandleAllocated()) return false;
  // The mouse over the button is over the edit too.
  const TPoint P = GetCursorPos();
  return P.X >= 0 && P.Y >= 0 && P.X < Width() && P.Y < Height();
}

// Fills the strip of inner margin that ends at Right, between the top and bottom frame lines.
void TCustomXPEdit::PaintMarginBefore(Integer Right, TColor Colour) {
  Canvas()->Brush()->SetColor(Colour);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect({Right - FInnerMargin, FFrameWidth, Right, ClientHeight() - FFrameWidth});
}

TThemedEdit TCustomXPEdit::GetEditState() {
  // The order sets the priority: disabled outranks read-only, which outranks focus and hover.
  if (!Enabled()) return teEditTextDisabled;
  if (FReadOnly) return teEditTextReadOnly;
  if (Focused()) return teEditTextFocused;
  if (FHot) return teEditTextHot;
  return teEditTextNormal;
}

void TCustomXPEdit::Paint() {
  const Byte M = GetThemeDrawMode();
  TCanvas* C = Canvas();
  const bool ShowSelection = Focused() || !FHideSelection;
  TColor Fill, Frame, Text, HLText, HL;
  if (Enabled()) {
    Fill = FReadOnly && M != tdmClassic ? XPLightColor : XPWindowColor;
    Frame = TColor(0xB99D7F);
    Text = Font()->Color();
    GetThemeEditColors(true, FReadOnly, Fill, Text);
    // Applied after the theme has had its say, so the control's own colour wins.
    if (FUseColor) Fill = Color();
    HLText = ShowSelection ? XPHighlightTextColor : Text;
    // A selection that is not to be shown takes the ordinary colours, which DrawInside recognises
    // on transparent edits.
    HL = ShowSelection ? XPHighlightColor : Fill;
  } else {
    Text = XPShadowColor;
    Fill = M != tdmClassic ? XPLightColor : XPWindowColor;
    GetThemeEditColors(false, FReadOnly, Fill, Text);
    Frame = Text;
    HLText = ShowSelection ? Fill : Text;
    HL = ShowSelection ? Text : Fill;
  }
  const TRect Client = ClientRect();
  HDC DC = C->Handle();
  if (FTransparent) {
    XPPaintParentBackground(this, DC);
  } else {
    // An edit using its own colour is framed the classic way even when themes are on.
    const Byte Look = FUseColor && M == tdmThemed ? tdmClassic : M;
    // Draws Count one-pixel frames from the outside in and returns the rectangle left inside.
    auto Rings = [&](TRect R, Integer Count, TColor Colour) {
      C->Brush()->SetColor(Colour);
      C->Brush()->SetStyle(bsSolid);
      for (Integer I = 0; I < Count; ++I, R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}) C->FrameRect(R);
      return R;
    };
    TRect R = Client;
    if (Look == tdmThemed) {
      XPPaintParentBackground(this, DC);
      TColor Border = Frame;
      const Integer State = !Enabled() ? ETS_DISABLED : FReadOnly ? ETS_READONLY : ETS_NORMAL;
      GetFlatThemeColor("EDIT", GetPartId(), State, TMT_BORDERCOLOR, Border);
      R = Rings(R, FFrameWidth, Border);
    } else {
      R = Rings(R, FFrameWidth, FBorderStyle == bsNone ? Fill : Frame);
    }
    // Restores the clipping at the end of this block, so the excluded rectangle does not limit the
    // text drawn afterwards.
    TDCSaver Saver(DC);
    const TRect Ex = GetExcludeRect();
    if (!Ex.IsEmpty()) ExcludeClipRect(DC, Ex.Left, Ex.Top, Ex.Right, Ex.Bottom);
    R = Rings(R, FInnerMargin, Fill);
    const Integer H = Client.Height() - FFrameWidth - FInnerMargin;
    // In drawn modes this fills the two rows under the text area: at height 21, H is 18 and rows
    // 16 and 17 are covered.
    C->FillRect({FFrameWidth, H - 2, Client.Width() - FFrameWidth, H});
    // The text area is filled with the text itself; the rest of the inside here.
    C->FillRect(R);
  }
  DrawInside(GetEditorBounds(), Fill, Frame, HLText, HL, Text);
}

void TCustomXPEdit::DrawInside(const TRect& ARect, TColor AColor, TColor, TColor AHLTextColor, TColor AHLColor,
                               TColor AFontColor) {
  TCanvas* C = Canvas();
  PrepareCanvas();
  HDC DC = C->Handle();
  const Integer N = Integer(FDisplayText.size());
  const Integer First = std::min(FFirstVisible, N), End = std::min(N, FFirstVisible + FVisibleCount);
  // Clamping to the visible range makes the three segments meet without gaps: First 2, End 8 and a
  // selection of 0 to 4 give an empty one, 2 to 4, and 4 to 8.
  const Integer S0 = std::clamp(SelStart(), First, End), S1 = std::clamp(SelStart() + SelLength(), First, End);
  const bool HiddenSelection = FTransparent && AHLColor == AColor;
  SetBkMode(DC, FTransparent ? TRANSPARENT : OPAQUE);
  Integer X = ARect.Left;
  auto Segment = [&](Integer From, Integer To, TColor TextColour, TColor Back, bool Opaque) {
    if (To <= From) return;
    const Integer Left = ARect.Left + TextWidth(First, From - First);
    // The last character may be only partly visible, so its segment stops at the edge of the text
    // area.
    const Integer Right = std::min<Integer>(ARect.Right, ARect.Left + TextWidth(First, To - First));
    TRect R{Left, ARect.Top, Right, ARect.Bottom};
    SetTextColor(DC, ColorToRGB(TextColour));
    SetBkColor(DC, ColorToRGB(Back));
    SetBkMode(DC, Opaque ? OPAQUE : TRANSPARENT);
    // Drawn from the first visible character so that the glyphs stand where one run puts them.
    ExtTextOutW(DC, ARect.Left, ARect.Top, ETO_CLIPPED | (Opaque ? ETO_OPAQUE : 0), &R, FDisplayText.data() + First,
                UINT(To - First), nullptr);
    // Ends up at the right end of the drawn text. Empty segments leave it alone, so with no text
    // the fill below covers the whole area.
    X = Right;
  };
  Segment(First, S0, AFontColor, AColor, !FTransparent);
  Segment(S0, S1, AHLTextColor, AHLColor, !(FTransparent && HiddenSelection));
  Segment(S1, End, AFontColor, AColor, !FTransparent);
  if (!FTransparent && X < ARect.Right) {
    C->Brush()->SetColor(AColor);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect({X, ARect.Top, ARect.Right, ARect.Bottom});
  }
}

}  // namespace qw
