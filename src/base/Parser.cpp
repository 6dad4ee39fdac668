/*
 * Turns the text left in a stream into tokens, one at a time. The constructor loads the whole text
 * and reads the first token; each NextToken then skips blanks, sets FTokenPos to the token's start
 * and leaves FPos just behind it, without lookahead. The decoding methods work on the text between
 * these two offsets, or on FTokenWide for strings, so they must run before the next NextToken.
 * Lines are counted in SkipBlanks alone, and syntax errors end in Error, which throws.
 */
#include "base/Parser.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/Strings.h"

namespace qw {

QW_CLASS_IMPL(TParser, "Classes")

namespace {

bool IsAlpha(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }
// Setting bit 0x20 turns upper case into lower: 'F' becomes 'f', and 5 + 10 gives 15. Valid only
// for characters IsHexDigit accepts.
int HexValue(char C) { return IsDigit(C) ? C - '0' : (C | 0x20) - 'a' + 10; }

}  // namespace

TParser::TParser(TStream* Stream) : FStream(Stream), FStart(Stream->Position()) {
  // A position past the end gives a negative size, taken as 0; the second resize cuts the text to
  // what Read delivered.
  FText.resize(size_t(std::max<Int64>(Stream->Size() - FStart, 0)));
  FText.resize(size_t(std::max(Stream->Read(FText.data(), Integer(FText.size())), 0)));
  NextToken();
}

TParser::~TParser() {
  // Seeking may throw, and an exception leaving a destructor would end the program, so it is
  // dropped.
  try {
    FStream->SetPosition(FStart + Int64(FTokenPos));
  } catch (...) {}
}

void TParser::Error(std::string_view Message) {
  throw EParserError("%s on line %d", {AnsiString(Message), FSourceLine});
}

void TParser::CheckToken(char T) {
  if (FToken == T) return;
  // Error does not return, so the cases need no break.
  switch (T) {
    case toSymbol: Error("Identifier expected");
    case toString:
    case toWString: Error("String expected");
    case toInteger:
    case toFloat: Error("Number expected");
    default: Error(Format("'%s' expected", {AnsiString(1, T)}));
  }
}

void TParser::CheckTokenSymbol(std::string_view S) {
  if (!TokenSymbolIs(S)) Error(Format("%s expected", {AnsiString(S)}));
}

bool TParser::TokenSymbolIs(std::string_view S) const { return FToken == toSymbol && SameText(TokenText(), S); }

std::string_view TParser::TokenText() const { return std::string_view(FText).substr(FTokenPos, FPos - FTokenPos); }

void TParser::SkipBlanks() {
  while (FPos < FText.size()) {
    // Control characters count as blanks too. The Byte cast keeps UTF-8 bytes above 127 from
    // comparing as negative and being skipped.
    char C = FText[FPos];
    if (C == '\n') {
      ++FSourceLine;
      FLineStart = FPos + 1;
    } else if (Byte(C) > ' ') {
      return;
    }
    ++FPos;
  }
}

char TParser::NextToken() {
  SkipBlanks();
  FTokenPos = FPos;
  FFloatType = 0;
  const size_t N = FText.size();
  // Reads '\0' past the end, which stops the scanning loops below without a bounds check of their
  // own.
  auto At = [&](size_t I) { return I < N ? FText[I] : '\0'; };
  char C = At(FPos);
  if (FPos >= N) {
    FToken = toEOF;
  } else if (IsAlpha(C)) {
    while (IsAlpha(At(FPos)) || IsDigit(At(FPos))) ++FPos;
    FToken = toSymbol;
  } else if (C == '#' || C == '\'') {
    FTokenWide.clear();
    bool Wide = false;
    // Quoted runs and # codes that touch form one token: 'a'#13'b' gives three characters. A blank
    // between them ends it.
    for (;;) {
      if (At(FPos) == '#') {
        ++FPos;
        UInt64 Code = 0;
        size_t Digits = FPos;
        if (At(FPos) == '$') {
          ++FPos;
          Digits = FPos;
          while (IsHexDigit(At(FPos))) Code = std::min<UInt64>(Code * 16 + UInt64(HexValue(FText[FPos++])), 0x10000);
        } else {
          while (IsDigit(At(FPos))) Code = std::min<UInt64>(Code * 10 + UInt64(FText[FPos++] - '0'), 0x10000);
        }
        // Code sticks at 0x10000 instead of overflowing, so #99999 is still seen as too large
        // here; a # without digits fails too.
        if (FPos == Digits || Code > 0xFFFF) Error("Invalid string constant");
        FTokenWide += char16_t(Code);
        Wide |= Code > 127;
      } else if (At(FPos) == '\'') {
        ++FPos;
        std::string Run;
        for (;;) {
          char D = At(FPos);
          if (FPos >= N || D == '\n' || D == '\r') Error("Invalid string constant");
          ++FPos;
          if (D == '\'') {
            // A doubled quote stands for one quote: 'It''s' reads as It's.
            if (At(FPos) != '\'') break;
            ++FPos;
          }
          Run += D;
          Wide |= Byte(D) > 127;
        }
        FTokenWide += Utf8ToWide(Run);
      } else {
        break;
      }
    }
    FToken = Wide ? toWString : toString;
  } else if (C == '$') {
    ++FPos;
    while (IsHexDigit(At(FPos))) ++FPos;
    FToken = toInteger;
  } else if (C == '-' || IsDigit(C)) {
    ++FPos;
    while (IsDigit(At(FPos))) ++FPos;
    FToken = toInteger;
    // Deliberately loose: 1.5e-3 is taken whole, but so is 1-2, which is left for TokenFloat to
    // judge.
    for (char D = At(FPos); IsDigit(D) || D == '.' || D == 'e' || D == 'E' || D == '+' || D == '-'; D = At(FPos)) {
      ++FPos;
      FToken = toFloat;
    }
    char S = At(FPos);
    if (S == 'c' || S == 'C' || S == 'd' || S == 'D' || S == 's' || S == 'S') {
      FToken = toFloat;
      FFloatType = S;
      ++FPos;
    }
  } else {
    // The character is its own token code. It cannot clash with the kinds 0 to 5, because
    // SkipBlanks has passed over such low bytes.
    FToken = C;
    ++FPos;
  }
  return FToken;
}

// Moves FPos on while FTokenPos stays, so the current token itself grows to the dotted name. No
// blanks may surround the dots.
AnsiString TParser::TokenComponentIdent() {
  CheckToken(toSymbol);
  const size_t N = FText.size();
  while (FPos < N && FText[FPos] == '.') {
    ++FPos;
    if (FPos >= N || !IsAlpha(FText[FPos])) Error("Identifier expected");
    while (FPos < N && (IsAlpha(FText[FPos]) || IsDigit(FText[FPos]))) ++FPos;
  }
  return AnsiString(TokenText());
}

AnsiString TParser::TokenString() {
  if (FToken == toString || FToken == toWString) return WideToUtf8(FTokenWide);
  std::string_view Text = TokenText();
  if (FToken == toFloat && FFloatType) Text.remove_suffix(1);
  return AnsiString(Text);
}

WideString TParser::TokenWideString() {
  if (FToken == toString || FToken == toWString) return FTokenWide;
  return Utf8ToWide(TokenString());
}

double TParser::TokenFloat() {
  Extended Value = 0;
  AnsiString Text = TokenString();
  if (!TryStrToFloat(Text, Value)) Error(Format("'%s' is not a valid floating point value", {Text}));
  return Value;
}

Int64 TParser::TokenInt() {
  Int64 Value = 0;
  AnsiString Text = TokenString();
  if (!TryStrToInt64(Text, Value)) Error(Format("'%s' is not a valid integer value", {Text}));
  return Value;
}

// Call it while "{" is the current token, so that FPos stands at the first digit. Blanks may
// separate pairs but not split one: "0A FF" gives the bytes 10 and 255.
void TParser::HexToBinary(TStream* Stream) {
  SkipBlanks();
  const size_t N = FText.size();
  std::string Bytes;
  while (FPos < N && FText[FPos] != '}') {
    size_t Start = FPos;
    while (FPos + 1 < N && IsHexDigit(FText[FPos]) && IsHexDigit(FText[FPos + 1])) {
      Bytes += char(HexValue(FText[FPos]) * 16 + HexValue(FText[FPos + 1]));
      FPos += 2;
    }
    // No pair was read, as with the last digit of "ABC"; without this check the loop would never
    // advance.
    if (FPos == Start) Error("Invalid binary value");
    SkipBlanks();
  }
  if (FPos >= N) Error("'}' expected");
  // Written only once "}" is found, so malformed data leaves the target stream untouched.
  Stream->WriteBuffer(Bytes.data(), Integer(Bytes.size()));
  ++FPos;  // the "}"
  NextToken();
}

}  // namespace qw
