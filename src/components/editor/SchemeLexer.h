// The scheme lexer: a syntax scheme's first block compiled into tables (a delimiter list per first
// byte, a keyword hash, byte classes) and run over one line at a time from the state the line
// before ended in. Private to src/components/editor/.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Types.h"

namespace qw {
class TSyntaxScheme;
}

namespace qw::ed {

/// Token classes, as the highlighter's raw mode answers them.
enum TTokenClass : Byte {
  tcText = 0,     // blanks and text the scheme does not classify
  tcComment = 1,  // single-line comment
  tcBlockComment = 2,
  tcDirective = 3,  // line-start directive
  tcFullLineComment = 4,
  tcString = 5,
  tcMultiLineString = 6,
  tcInteger = 7,
  tcReal = 8,
  tcAffixedNumber = 9,  // a number with a prefix or suffix
  tcIdentifier = 10,
  tcKeyword = 11,
  tcSymbol = 12,
};

/// The style byte of a character: a font number of the scheme (0..126), cNoFont for the parser's
/// default attribute, or cIdentFlag with a font number or an identifier kind.
inline constexpr Byte cNoFont = 0x7F;
inline constexpr Byte cIdentFlag = 0x80;
constexpr Byte StyleOfFont(Integer FontID) { return FontID >= 0 && FontID < cNoFont ? Byte(FontID) : cNoFont; }

struct TToken {
  Integer Start = 0;  // byte offsets in the line
  Integer End = 0;
  TTokenClass Class = tcText;
  Byte Style = cNoFont;
};

class TSchemeLexer {
public:
  /// Compiles the scheme's first block (a nil scheme colours nothing).
  void Compile(const TSyntaxScheme* Scheme);
  /// Reads the token at Pos of Line starting in State; answers it and leaves in State the state
  /// after it (the state at the end of the line once the last token is read).
  TToken Next(std::string_view Line, Integer Pos, Integer& State) const;
  /// The state after the whole line.
  Integer EndState(std::string_view Line, Integer State) const;

private:
  struct TDelim {
    std::string Left, Right;
    TTokenClass Class;
    Byte Style;
    Integer Index;  // in its kind's state range
    Byte Kind;      // TDelimKind
  };
  enum TDelimKind : Byte {
    dkLineComment,
    dkBlockComment,
    dkLineString,
    dkBlockString,
    dkNumPrefix,
    dkNumPrefixSuffix,
    dkIdentPrefix,
    dkIdentPrefixSuffix
  };
  enum TCharClass : Byte { ccOther, ccBlank, ccIdentStart, ccDigit, ccSymbol };

  bool Matches(std::string_view Line, Integer Pos, const std::string& Delim) const;
  /// The end of a string that began before Pos, or -1 when the line ends inside it.
  Integer StringEnd(std::string_view Line, Integer Pos, const std::string& Right) const;
  Integer MatchSuffix(std::string_view Line, Integer Pos, Byte& Style) const;
  Integer IdentEnd(std::string_view Line, Integer Pos) const;
  TToken Continue(std::string_view Line, Integer Pos, Integer& State) const;
  bool ReadNumber(std::string_view Line, Integer Pos, TToken& T) const;

  bool FActive = false;
  bool FCaseSensitive = false;
  bool FUseNumbers = false, FUseSymbols = false, FUseKeywords = false, FUseMeta = false, FMetaWraps = false,
       FMultipleSuffixes = false, FIdentSuffixes = false;
  char FMeta = 0;
  Byte FText = cNoFont, FInt = cNoFont, FFloat = cNoFont, FSymbol = cNoFont, FIdent = cNoFont, FDirective = cNoFont;
  std::string FDirectivePrefix;
  std::vector<TDelim> FDelims;                 // every delimiter rule
  std::vector<std::vector<Integer>> FByFirst;  // per first byte: FDelims indexes, longest first
  std::vector<TDelim> FFullLine;               // full-line comments
  std::vector<std::pair<std::string, Byte>> FNumSuffixes, FIdentSuffixList;
  std::vector<Integer> FBlockComments, FBlockStrings, FLineStrings;  // FDelims index by state
  std::unordered_map<std::string, Byte> FKeywords;
  size_t FLongestKeyword = 0;
  TCharClass FClass[256] = {};
};

/// States: 0 outside any construct, else the construct a line ended inside.
inline constexpr Integer cStateBlockComment = 0x1000, cStateBlockString = 0x2000, cStateWrappedString = 0x3000,
                         cStateKindMask = 0xF000;

}  // namespace qw::ed
