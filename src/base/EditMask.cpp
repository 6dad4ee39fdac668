/*
 * Parses an edit mask into a list of positions, one for each character of the edited text, and
 * uses that list to lay out, read back and check the text. The constructor sets the positions, the
 * save flag and the blank character, and the other methods only read them. FormatMaskText shows
 * the usual path: Apply puts a value into the empty picture and TextOf takes the result out.
 * Indexes count code points, not bytes, so UTF-8 is decoded first.
 */
#include "base/EditMask.h"

#include <algorithm>

#include "base/FormatSettings.h"
#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

namespace {

bool IsDigit(char32_t C) { return C >= '0' && C <= '9'; }
// Beyond ASCII this is a range test: 0xC0 up to 0x1FFF except the multiplication and division
// signs. Greek and Cyrillic pass, Chinese characters do not.
bool IsLetter(char32_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= 0xC0 && C < 0x2000 && C != 0xD7 && C != 0xF7);
}

}  // namespace

char32_t MaskCharCase(char32_t C, Integer Case) {
  if (Case == 0 || C >= 0x80) {
    if (Case == 0 || !IsLetter(C)) return C;
    const AnsiString S = Utf8FromCodePoints(std::u32string(1, C));
    const std::u32string U = Utf8CodePoints(Case > 0 ? AnsiUpperCase(S) : AnsiLowerCase(S));
    // A position holds one code point, so a case change that yields several, as sharp s to SS
    // would, keeps the original character.
    return U.size() == 1 ? U[0] : C;
  }
  if (Case > 0 && C >= 'a' && C <= 'z') return C - 32;
  if (Case < 0 && C >= 'A' && C <= 'Z') return C + 32;
  return C;
}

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
  std::u32string Picture = Utf8CodePoints(Mask);
  auto LastSep = [&](const std::u32string& S) -> size_t {
    for (size_t I = S.size(); I-- > 0;)
      if (S[I] == cMaskFieldSeparator && (I == 0 || S[I - 1] != '\\')) return I;
    return std::u32string::npos;
  };
  // For "00;0;_" the first search leaves the tail "_" and the head "00;0"; the second splits that
  // into the picture "00" and the save field "0".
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
    // Each position keeps the case in force where it was made: ">LL<LL" gives 1, 1, -1, -1.
    P.Case = Case;
    switch (C) {
      case '>':
        if (I + 1 < Picture.size() && Picture[I + 1] == '<') {
          Case = 0;
          ++I;
        } else {
          Case = 1;
        }
        // The continue skips the push_back below, so case marks and '!' take up no position in the
        // text.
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
      // The separators are read while parsing, so a later change of the settings does not reach an
      // existing mask. The Byte cast keeps a char above 127 from being sign-extended.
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
    C = MaskCharCase(C, P.Case);
    // A character the position refuses leaves the blank in place, yet it is used up: the next one
    // goes to the next position.
    if (P.Accepts(C)) S[I] = C;
  };
  // A saved value contains the literals, so it lines up with the positions index by index; for
  // "(000)" that is "(123)". Otherwise the value is just "123" and J walks it separately.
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
    // With five inputs and the value "123" Skip starts at 2, so the first two inputs stay blank.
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
    // Unfilled inputs become spaces, so the blank character does not get into the value and the
    // later characters keep their places.
    if (FPositions[I].IsInput()) S += C == FBlank ? U' ' : C;
    else if (FSave) S += FPositions[I].Char;
  }
  return S;
}

// Returns the index of the first offending position, or -1. Literals are not checked, and missing
// text counts as blank: for "099" the text "5" passes, while an empty text gives 0.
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
  return Utf8FromCodePoints(M.TextOf(M.Apply(Utf8CodePoints(Value))));
}

}  // namespace qw
