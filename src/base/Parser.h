// TParser: the tokenizer of text form streams.
#pragma once

#include "base/Events.h"
#include "base/Object.h"

namespace qw {

class TStream;

inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;
inline constexpr char toWString = 5;

QW_EVENT(TParserErrorEvent, void(TObject* Sender, const AnsiString& Message, bool& Handled),
         "procedure(Sender: TObject; const Message: string; var Handled: Boolean) of object");

/// Splits the text of a form stream into symbols, strings, numbers and single characters.
/// Errors raise EParserError "<what> on line <n>".
class TParser : public TObject {
  QW_CLASS(TParser, TObject)
public:
  /// Reads the stream from its position to its end; the first token is read at once.
  explicit TParser(TStream* Stream);
  /// Puts the stream just behind the current token.
  ~TParser() override;

  /// Raises "Identifier expected", "String expected", "Number expected" or "'c' expected".
  void CheckToken(char T);
  /// Raises "<S> expected" unless the token is the symbol S (letter case ignored).
  void CheckTokenSymbol(std::string_view S);
  [[noreturn]] void Error(std::string_view Message);
  /// Reads hexadecimal digit pairs up to "}" into Stream, then the token after "}".
  void HexToBinary(TStream* Stream);
  char NextToken();
  /// Offset of the current token in the text.
  Int64 SourcePos() const { return FStart + Int64(FTokenPos); }
  Integer SourceLine() const { return FSourceLine; }
  /// Where the current token starts in its line (1 for the first character).
  Integer SourceColumn() const { return Integer(FTokenPos - FLineStart) + 1; }
  char Token() const { return FToken; }
  /// The symbol with its dotted continuation ("Form1.Button1").
  AnsiString TokenComponentIdent();
  /// The suffix of a float token: 's' (single), 'c' (currency), 'd' (date) or 0.
  char FloatType() const { return FFloatType; }
  double TokenFloat();
  Int64 TokenInt();
  /// The text of the token; a string token decoded (UTF-8).
  AnsiString TokenString();
  WideString TokenWideString();
  bool TokenSymbolIs(std::string_view S) const;

private:
  void SkipBlanks();
  std::string_view TokenText() const;

  TStream* FStream;
  Int64 FStart;
  AnsiString FText;
  size_t FPos = 0;
  size_t FTokenPos = 0;
  size_t FLineStart = 0;  // offset of the current line in the text
  Integer FSourceLine = 1;
  char FToken = toEOF;
  char FFloatType = 0;
  WideString FTokenWide;  // a string token, decoded
};

}  // namespace qw
