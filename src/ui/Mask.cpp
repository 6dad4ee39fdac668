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

bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }
bool IsLetter(char32_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= 0xC0 && C < 0x2000 && C != 0xD7 && C != 0xF7);
}

char32_t CaseOf(char32_t C, Integer Case) {
  if (Case == 0 || C >= 0x80) {
    if (Case == 0 || !IsLetter(C)) return C;
    const AnsiString S = FromCodePoints(std::u32string(1, C));
    const std::u32string U = ToCodePoints(Case > 0 ? AnsiUpperCase(S) : AnsiLowerCase(S));
    return U.size() == 1 ? U[0] : C;
  }
  if (Case > 0 && C >= 'a' && C <= 'z') return C - 32;
  if (Case < 0 && C >= 'A' && C <= 'Z') return C + 32;
  return C;
}

}  // namespace

// ---- TMask

bool TMaskPosition::Accepts(char32_t C) const {
  switch (Kind) {
    case Digit: return IsDigit(C);
    case DigitOrSign: return IsDigit(C) || C == '+' || C == '-';
    case Letter: return IsLetter(C);
    case AlphaNumeric: return IsLetter(C) || IsDigit(C);
    case AnyChar: return C >= ' ';
    case Literal: return C == Char;
  }
  return false;
}

TMask::TMask(std::string_view Mask) {
  // The fields after the picture: the last ";0" or ";1", then the blank character.
  std::u32string Picture = ToCodePoints(Mask);
  auto LastSep = [&](const std::u32string& S) -> size_t {
    for (size_t I = S.size(); I-- > 0;)
      if (S[I] == cMaskFieldSeparator && (I == 0 || S[I - 1] != '\\')) return I;
    return std::u32string::npos;
  };
  if (size_t S1 = LastSep(Picture); S1 != std::u32string::npos) {
    std::u32string Tail = Picture.substr(S1 + 1);
    std::u32string Head = Picture.substr(0, S1);
    if (size_t S2 = LastSep(Head); S2 != std::u32string::npos) {
      // picture;save;blank
      if (!Tail.empty()) FBlank = Tail[0];
      std::u32string Save = Head.substr(S2 + 1);
      FSave = Save.empty() || Save[0] != char32_t(cMaskNoSave);
      Picture = Head.substr(0, S2);
    } else {
      // picture;save
      FSave = Tail.empty() || Tail[0] != char32_t(cMaskNoSave);
      Picture = Head;
    }
  }
  const TFormatSettings& F = DefaultFormatSettings();
  Integer Case = 0;
  for (size_t I = 0; I < Picture.size(); ++I) {
    const char32_t C = Picture[I];
    TMaskPosition P;
    P.Case = Case;
    switch (C) {
      case '>':
        if (I + 1 < Picture.size() && Picture[I + 1] == '<') {
          Case = 0;
          ++I;
        } else {
          Case = 1;
        }
        continue;
      case '<': Case = -1; continue;
      case '!': FLeading = true; continue;
      case '\\':
        if (++I >= Picture.size()) continue;
        P.Char = Picture[I];
        break;
      case '0': P.Kind = TMaskPosition::Digit, P.Required = true; break;
      case '9': P.Kind = TMaskPosition::Digit; break;
      case '#': P.Kind = TMaskPosition::DigitOrSign; break;
      case 'L': P.Kind = TMaskPosition::Letter, P.Required = true; break;
      case 'l': P.Kind = TMaskPosition::Letter; break;
      case 'A': P.Kind = TMaskPosition::AlphaNumeric, P.Required = true; break;
      case 'a': P.Kind = TMaskPosition::AlphaNumeric; break;
      case 'C': P.Kind = TMaskPosition::AnyChar, P.Required = true; break;
      case 'c': P.Kind = TMaskPosition::AnyChar; break;
      case ':': P.Char = char32_t(Byte(F.TimeSeparator)); break;
      case '/': P.Char = char32_t(Byte(F.DateSeparator)); break;
      case '_': P.Char = ' '; break;
      default: P.Char = C; break;
    }
    FPositions.push_back(P);
  }
}

std::u32string TMask::EmptyText() const {
  std::u32string S;
  for (const TMaskPosition& P : FPositions) S += P.IsInput() ? FBlank : P.Char;
  return S;
}

std::u32string TMask::Apply(std::u32string_view Value) const {
  std::u32string S = EmptyText();
  size_t J = 0;
  auto Put = [&](size_t I, char32_t C) {
    const TMaskPosition& P = FPositions[I];
    C = CaseOf(C, P.Case);
    if (P.Accepts(C)) S[I] = C;
  };
  if (FSave) {
    for (size_t I = 0; I < FPositions.size() && I < Value.size(); ++I)
      if (FPositions[I].IsInput()) Put(I, Value[I]);
    return S;
  }
  size_t Inputs = std::count_if(FPositions.begin(), FPositions.end(), [](auto& P) { return P.IsInput(); });
  // Leading blanks: a short value fills the last positions.
  size_t Skip = FLeading && Value.size() < Inputs ? Inputs - Value.size() : 0;
  for (size_t I = 0; I < FPositions.size(); ++I) {
    if (!FPositions[I].IsInput()) continue;
    if (Skip) {
      --Skip;
      continue;
    }
    if (J < Value.size()) Put(I, Value[J++]);
  }
  return S;
}

std::u32string TMask::TextOf(std::u32string_view EditText) const {
  std::u32string S;
  for (size_t I = 0; I < FPositions.size(); ++I) {
    const char32_t C = I < EditText.size() ? EditText[I] : FBlank;
    if (FPositions[I].IsInput()) S += C == FBlank ? U' ' : C;
    else if (FSave) S += FPositions[I].Char;
  }
  return S;
}

Integer TMask::FirstInvalid(std::u32string_view EditText) const {
  for (size_t I = 0; I < FPositions.size(); ++I) {
    const TMaskPosition& P = FPositions[I];
    if (!P.IsInput()) continue;
    const char32_t C = I < EditText.size() ? EditText[I] : FBlank;
    if (C == FBlank || C == ' ') {
      if (P.Required) return Integer(I);
    } else if (!P.Accepts(C)) {
      return Integer(I);
    }
  }
  return -1;
}

AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value) {
  TMask M(EditMask);
  if (M.Empty()) return Value;
  return FromCodePoints(M.TextOf(M.Apply(ToCodePoints(Value))));
}

// ---- TCustomMaskEdit

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

std::u32string TCustomMaskEdit::Shown() const {
  return ToCodePoints(const_cast<TCustomMaskEdit*>(this)->TCustomEdit::GetText());
}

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

Integer TCustomMaskEdit::NextInput(Integer Pos, Integer Step) const {
  const auto& Ps = FMask.Positions();
  for (Integer I = Pos; I >= 0 && I < Integer(Ps.size()); I += Step)
    if (Ps[size_t(I)].IsInput()) return I;
  return -1;
}

void TCustomMaskEdit::ClearRange(Integer From, Integer To) {
  std::u32string S = Shown();
  const auto& Ps = FMask.Positions();
  for (Integer I = std::max(From, 0); I < To && I < Integer(S.size()); ++I)
    if (Ps[size_t(I)].IsInput()) S[size_t(I)] = FMask.Blank();
  Show(S, From);
}

void TCustomMaskEdit::TypeChar(WideChar Key) {
  if (!IsMasked()) return TCustomEdit::TypeChar(Key);
  if (Key == 3) return CopyToClipboard();
  if (Key == 22) return Perform(WM_PASTE, 0, 0), void();
  if (Key == 24) return Perform(WM_CUT, 0, 0), void();
  if (ReadOnly() || !EditCanModify()) return;
  const Integer Start = SelStart(), Len = SelLength();
  if (Key == 8) {
    if (Len > 0) return ClearRange(Start, Start + Len);
    const Integer Prev = NextInput(Start - 1, -1);
    if (Prev >= 0) ClearRange(Prev, Prev + 1);
    return;
  }
  if (Key < 32) return;
  const Integer Pos = NextInput(Start, 1);
  if (Pos < 0) return;
  const TMaskPosition& P = FMask.Positions()[size_t(Pos)];
  const char32_t C = CaseOf(char32_t(Key), P.Case);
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
    ClearRange(Start, Start + std::max(Len, 1));
  }
  return true;
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE && IsMasked() && Modified()) {
    Reset();
    Key = 0;
  }
}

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
    FMaskState.Include(msReEnter);
    if (CanFocus()) SetFocus();
  }
  SetSelStart(Pos);
  SetSelLength(1);
  ValidateError();
}

void TCustomMaskEdit::DoEnter() {
  if (IsMasked() && !FMaskState.Contains(msReEnter)) FOldValue = EditText();
  FMaskState.Exclude(msReEnter);
  TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) ValidateEdit();
  TCustomEdit::DoExit();
}

void Initialize_Mask() { RegisterClasses({TMaskEdit::StaticClass()}); }

}  // namespace qw
