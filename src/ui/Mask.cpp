/*
 * Keeps the text of an edit control aligned with its mask, one character per mask position, so
 * that literals stay put and unfilled inputs show a blank. Typing, deleting and pasting work on a
 * code-point copy from Shown, change input positions only, and write it back through Show, which
 * also sets Modified and the caret. Callers of the text property get MaskedText instead, which
 * passes the shown text through the mask. Entering the control saves the edit text; Escape
 * restores it, and leaving validates changed text and throws if a position is invalid. Without a
 * mask the base edit's behaviour applies.
 */
#include "ui/Mask.h"

#include <algorithm>

#include "base/FormatSettings.h"
#include "base/Strings.h"
#include "ui/Clipbrd.h"
#include "ui/ControlProps.h"
#include "base/ClassRegistry.h"
#include "ui/Startup.h"
#include "ui/TextEditing.h"

namespace qw {

QW_CLASS_IMPL(EDBEditError, "Mask")
QW_PUBLISHED(TCustomMaskEdit, "Mask",
             Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask).Unpublished())
QW_PUBLISHED(TMaskEdit, "Mask", Property("Align"), Property("AutoSelect"), Property("AutoSize").Default(true),
             Property("BorderStyle"), Property("CharCase"), Property("Color"), Property("EditMask"),
             Property("HideSelection"), Property("MaxLength"), Property("PasswordChar"), Property("ReadOnly"),
             Property("Text"), QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true),
             Event("OnChange"), QW_MOUSE_EVENTS, QW_KEY_EVENTS)

namespace {

constexpr const char* cMaskEditError = "Invalid input value.  Use escape key to abandon changes";

char32_t CaseOf(char32_t C, Integer Case) { return MaskCharCase(C, Case); }

}  // namespace

// ---- TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// Names the base GetText explicitly: the override returns MaskedText, which calls Shown again and
// would recurse without end.
std::u32string TCustomMaskEdit::Shown() const {
  return ToCodePoints(const_cast<TCustomMaskEdit*>(this)->TCustomEdit::GetText());
}

// Sets Modified after writing the text, since Reset and ValidateEdit do nothing without it. Text
// that comes out unchanged leaves the flag as it was.
void TCustomMaskEdit::Show(const std::u32string& Text, Integer Caret) {
  const bool WasModified = Modified();
  if (Text != Shown()) {
    TCustomEdit::SetTextValue(FromCodePoints(Text));
    SetModified(true);
  } else {
    SetModified(WasModified);
  }
  SetSelStart(std::clamp(Caret, 0, Integer(Text.size())));
  SetSelLength(0);
}

void TCustomMaskEdit::SetEditMask(const TEditMask& Value) {
  if (Value == FEditMask) return;
  // Read while the old mask is still in place; the text is then applied to the new one at the end.
  const AnsiString Old = IsMasked() ? MaskedText() : TCustomEdit::GetText();
  FEditMask = Value;
  FMask = TMask(Value);
  if (IsMasked()) FMaskState.Include(msMasked);
  else FMaskState.Exclude(msMasked);
  SetMaskedText(Old);
}

AnsiString TCustomMaskEdit::EditText() { return TCustomEdit::GetText(); }

void TCustomMaskEdit::SetEditText(const AnsiString& Value) {
  if (!IsMasked()) {
    TCustomEdit::SetTextValue(Value);
    return;
  }
  // The edit text has the mask's length; what does not fit its position stays blank.
  std::u32string V = ToCodePoints(Value);
  // Starting from the empty text keeps the literals right and leaves blanks where Value is too
  // short; characters beyond the mask's length are ignored.
  std::u32string S = FMask.EmptyText();
  const auto& Ps = FMask.Positions();
  for (size_t I = 0; I < Ps.size() && I < V.size(); ++I)
    if (Ps[I].IsInput() && (V[I] == FMask.Blank() || Ps[I].Accepts(CaseOf(V[I], Ps[I].Case))))
      S[I] = V[I] == FMask.Blank() ? V[I] : CaseOf(V[I], Ps[I].Case);
  TCustomEdit::SetTextValue(FromCodePoints(S));
}

TMaskedText TCustomMaskEdit::MaskedText() {
  if (!IsMasked()) return TCustomEdit::GetText();
  return FromCodePoints(FMask.TextOf(Shown()));
}

void TCustomMaskEdit::SetMaskedText(const TMaskedText& Value) {
  if (!IsMasked()) {
    TCustomEdit::SetTextValue(Value);
    return;
  }
  TCustomEdit::SetTextValue(FromCodePoints(FMask.Apply(ToCodePoints(Value))));
}

AnsiString TCustomMaskEdit::GetText() { return MaskedText(); }
void TCustomMaskEdit::SetTextValue(const AnsiString& Value) { SetMaskedText(Value); }

// Tests Pos itself first, then moves by Step. A start outside the mask gives -1, so backspace at
// position 0 needs no check of its own.
Integer TCustomMaskEdit::NextInput(Integer Pos, Integer Step) const {
  const auto& Ps = FMask.Positions();
  for (Integer I = Pos; I >= 0 && I < Integer(Ps.size()); I += Step)
    if (Ps[size_t(I)].IsInput()) return I;
  return -1;
}

// Blanks inputs in place and shifts nothing to the left. It does not look at ReadOnly, so callers
// have to.
void TCustomMaskEdit::ClearRange(Integer From, Integer To) {
  std::u32string S = Shown();
  const auto& Ps = FMask.Positions();
  for (Integer I = std::max(From, 0); I < To && I < Integer(S.size()); ++I)
    if (Ps[size_t(I)].IsInput()) S[size_t(I)] = FMask.Blank();
  Show(S, From);
}

void TCustomMaskEdit::TypeChar(WideChar Key) {
  if (!IsMasked()) return TCustomEdit::TypeChar(Key);
  // The codes of Ctrl+C, Ctrl+V and Ctrl+X come before the ReadOnly test, so copying still works
  // in a read-only edit.
  if (Key == 3) return CopyToClipboard();
  if (Key == 22) return Perform(WM_PASTE, 0, 0), void();
  if (Key == 24) return Perform(WM_CUT, 0, 0), void();
  if (ReadOnly() || !EditCanModify()) return;
  const Integer Start = SelStart(), Len = SelLength();
  if (Key == 8) {
    if (Len > 0) return ClearRange(Start, Start + Len);
    // Steps back over literals: with a literal at 4 and the caret at 5, position 3 is cleared and
    // the caret lands there.
    const Integer Prev = NextInput(Start - 1, -1);
    if (Prev >= 0) ClearRange(Prev, Prev + 1);
    return;
  }
  if (Key < 32) return;
  const Integer Pos = NextInput(Start, 1);
  if (Pos < 0) return;
  const TMaskPosition& P = FMask.Positions()[size_t(Pos)];
  const char32_t C = CaseOf(char32_t(Key), P.Case);
  // Refused before anything is blanked, so a wrong key leaves the selection and its text alone.
  if (!P.Accepts(C)) return;
  std::u32string S = Shown();
  // A typed character replaces the selection: its other positions turn blank.
  for (Integer I = Start; I < Start + Len && I < Integer(S.size()); ++I)
    if (FMask.Positions()[size_t(I)].IsInput()) S[size_t(I)] = FMask.Blank();
  S[size_t(Pos)] = C;
  const Integer Next = NextInput(Pos + 1, 1);
  Show(S, Next < 0 ? Integer(S.size()) : Next);
}

bool TCustomMaskEdit::EditKey(Word Key, TShiftState Shift) {
  if (!IsMasked() || Key != VK_DELETE || Shift.Contains(ssShift)) return TCustomEdit::EditKey(Key, Shift);
  if (!ReadOnly() && EditCanModify()) {
    const Integer Start = SelStart(), Len = SelLength();
    // With no selection this covers the one position at the caret; if that is a literal, the text
    // stays the same.
    ClearRange(Start, Start + std::max(Len, 1));
  }
  return true;
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE && IsMasked() && Modified()) {
    Reset();
    // Consumes the key. A second Escape finds Modified false and passes through.
    Key = 0;
  }
}

// A refused character is dropped while Pos stays put. Pasting "12-34" at the start of two digits,
// a literal and two digits fills 0 and 1, drops the "-" at position 3, then fills 3 and 4, leaving
// the caret at 5.
void TCustomMaskEdit::PasteMasked(const AnsiString& Text) {
  if (ReadOnly() || !EditCanModify()) return;
  std::u32string S = Shown();
  const std::u32string V = ToCodePoints(Text);
  Integer Pos = SelStart();
  const auto& Ps = FMask.Positions();
  for (char32_t C : V) {
    Pos = NextInput(Pos, 1);
    if (Pos < 0) break;
    // A pasted literal that matches the next literal is skipped over.
    const char32_t Cased = CaseOf(C, Ps[size_t(Pos)].Case);
    if (!Ps[size_t(Pos)].Accepts(Cased)) continue;
    S[size_t(Pos)] = Cased;
    ++Pos;
  }
  Show(S, Pos < 0 ? Integer(S.size()) : Pos);
}

void TCustomMaskEdit::WndProc(TMessage& Message) {
  if (IsMasked()) switch (Message.Msg) {
      case WM_PASTE: {
        PasteMasked(Clipboard()->AsText());
        return;
      }
      case WM_CUT:
        // Copies before the shared clearing code blanks the selection.
        CopyToClipboard();
        [[fallthrough]];
      case WM_CLEAR:
        if (!ReadOnly() && SelLength() > 0) ClearRange(SelStart(), SelStart() + SelLength());
        return;
      default: break;
    }
  TCustomEdit::WndProc(Message);
}

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  // FOldValue is edit text with its literals, so it goes straight to the base edit and not through
  // the mask again.
  TCustomEdit::SetTextValue(FOldValue);
  SetModified(false);
}

bool TCustomMaskEdit::Validate(const AnsiString& Value, Integer& Pos) {
  Pos = FMask.FirstInvalid(ToCodePoints(Value));
  if (Pos < 0) {
    Pos = 0;
    return true;
  }
  return false;
}

void TCustomMaskEdit::ValidateError() {
  throw EDBEditError(cMaskEditError);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  Integer Pos = 0;
  if (Validate(EditText(), Pos)) return;
  if (!ComponentState().Contains(csDesigning)) {
    // Set before SetFocus, because the DoEnter it can trigger reads this flag.
    FMaskState.Include(msReEnter);
    if (CanFocus()) SetFocus();
  }
  // The selection marks the first invalid position and has to be set before ValidateError throws.
  SetSelStart(Pos);
  SetSelLength(1);
  ValidateError();
}

void TCustomMaskEdit::DoEnter() {
  // Coming back after a failed validation keeps the earlier value, so Escape does not restore the
  // invalid text. The flag is cleared below and serves for one entry.
  if (IsMasked() && !FMaskState.Contains(msReEnter)) FOldValue = EditText();
  FMaskState.Exclude(msReEnter);
  TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
  // If this throws, the base DoExit is skipped.
  if (IsMasked() && !ComponentState().Contains(csDesigning)) ValidateEdit();
  TCustomEdit::DoExit();
}

void Initialize_Mask() { RegisterClasses({TMaskEdit::StaticClass()}); }

}  // namespace qw
