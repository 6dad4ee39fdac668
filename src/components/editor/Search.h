// Search: the settings the find and replace commands share (a global object whose class a host
// may replace to store them), a regular-expression object on PCRE2, and text search over the
// editor's buffer and over lists of lines: literal or by expression, with letter case or without,
// whole words, forwards or backwards.
#pragma once

#include <memory>
#include <string_view>

#include "base/Persistent.h"
#include "base/Set.h"
#include "base/TypInfo.h"

namespace qw {

class TStrings;

QW_ENUM(TSearchTarget, stProjectDocs, stOpenedDocs, stDirectories)
QW_ENUM(TSearchDirection, sdForward, sdBackward)
QW_ENUM(TSearchScope, ssGlobal, ssSelected)
QW_ENUM(TSearchOrigin, soFromCursor, soEntireScope)

/// The options of the find and replace commands.
class TEasySearchSettings : public TPersistent {
  QW_CLASS(TEasySearchSettings, TPersistent)
public:
  TEasySearchSettings() = default;
  void Assign(TPersistent* Source) override;
  /// Reads and stores the settings; the base keeps them in memory only.
  virtual void Load() {}
  virtual void Save() {}

  AnsiString TextToFind;
  AnsiString ReplaceWith;
  bool PromptOnReplace = true;
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
  bool RegularExpr = false;
  bool WrapSearch = false;
  bool ShowNotFound = true;
  bool ReplaceAll = false;
  bool InReplace = false;
  bool FirstSearch = true;
  Integer GotoLineNumber = 0;
  AnsiString FileMask = "*.*";
  bool IncludeSubDirs = false;
  bool SearchHiddenText = false;
  bool OpenInEditor = false;
  TSearchTarget Target = stOpenedDocs;
  TSearchDirection Direction = sdForward;
  TSearchScope Scope = ssGlobal;
  TSearchOrigin Origin = soFromCursor;
};

/// The class the global settings are made of (a descendant loads and saves them); setting it
/// drops the global object, which is made again, and loaded, on first use.
void SetEasySearchSettingsClass(TClass Class);
TEasySearchSettings* EasySearchSettings();

/// A compiled regular expression (PCRE2, UTF-8).
class TEasyRegExpr {
public:
  TEasyRegExpr();
  ~TEasyRegExpr();
  TEasyRegExpr(const TEasyRegExpr&) = delete;
  TEasyRegExpr& operator=(const TEasyRegExpr&) = delete;

  /// Compiles Pattern; false with ErrorText set ("... at offset N") when it is not an expression.
  /// Literal takes the pattern as plain text.
  bool Compile(std::string_view Pattern, bool CaseSensitive, bool Literal = false);
  bool Compiled() const { return FCode != nullptr; }
  const AnsiString& ErrorText() const { return FError; }
  /// The first match in Subject at or after Start; false when there is none.
  bool Exec(std::string_view Subject, Integer Start, Integer& MatchStart, Integer& MatchLength);
  /// The last match that starts before Limit.
  bool ExecLast(std::string_view Subject, Integer Limit, Integer& MatchStart, Integer& MatchLength);
  /// Replacement text for the last match: \0 to \9 stand for its groups, \\ for a backslash.
  AnsiString Substitute(std::string_view Subject, std::string_view Replacement) const;

private:
  void* FCode = nullptr;  // pcre2_code
  void* FData = nullptr;  // pcre2_match_data
  AnsiString FError;
};

/// Flags of SearchLines.
inline constexpr Byte sfCaseSensitive = 1, sfWholeWords = 2, sfForward = 4, sfSearchHidden = 8;

/// The word delimiters the editor uses unless told otherwise: blanks, tab and every ASCII
/// punctuation character but the underscore and the backquote.
TSysCharSet DefaultWordDelimiters();

/// Finds Text in Lines from (Line, Col) on (forwards, or backwards before it): on success Line,
/// Col and Length give the match. With RegExpr the compiled expression is used instead of Text.
bool SearchLines(TStrings* Lines, std::string_view Text, Byte Flags, Integer& Line, Integer& Col, Integer& Length,
                 TEasyRegExpr* RegExpr = nullptr, const TSysCharSet* Delimiters = nullptr);

namespace ed {

class TEditBuffer;

/// A search prepared once and run over the buffer: literal (case folded for ASCII) or PCRE2.
class TBufferSearch {
public:
  struct TOptions {
    bool CaseSensitive = false;
    bool WholeWord = false;
    bool RegExpr = false;
  };
  /// False with Error set when the pattern is empty or not a valid expression.
  bool Prepare(std::string_view Pattern, const TOptions& Options, const TSysCharSet& Delimiters, AnsiString& Error);
  /// The first match in [From, To), or the last one when Backward.
  bool Find(TEditBuffer& Buffer, Integer From, Integer To, bool Backward, Integer& MatchPos, Integer& MatchLen);
  /// The replacement for the match just found.
  AnsiString Replacement(TEditBuffer& Buffer, Integer MatchPos, Integer MatchLen, std::string_view With);
  bool IsRegExpr() const { return FOptions.RegExpr; }

private:
  bool FindLiteral(TEditBuffer& Buffer, Integer From, Integer To, bool Backward, Integer& Pos);
  bool FindExpr(TEditBuffer& Buffer, Integer From, Integer To, bool Backward, Integer& Pos, Integer& Len);
  bool WordAt(TEditBuffer& Buffer, Integer Pos, Integer Len) const;

  AnsiString FPattern;  // folded to lower case when the search ignores case
  TOptions FOptions;
  TSysCharSet FDelimiters;
  std::unique_ptr<TEasyRegExpr> FExpr;  // expressions, and case-blind text beyond ASCII
};

}  // namespace ed

}  // namespace qw
