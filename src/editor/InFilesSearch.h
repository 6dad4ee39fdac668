// The text search of find and replace in files: a search prepared once (plain text or a regular
// expression on PCRE2 with its JIT compiler; letter case; whole words) and then run by any number
// of threads, each with its own scratch; and the text of a file as find and replace reads it and
// writes it back, with its encoding and every line's own line break kept.
//
// Positions and lengths count bytes of UTF-8 text, as the editor's columns do. A match never
// crosses a line break: expressions are matched against one line at a time (the lines without a
// match of the expression over the whole text passed over at once), and a line too long
// to be held at once is searched in pieces (a match that may go on past a piece's end is told
// apart, so that it is looked at again with the bytes that follow).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/TextFile.h"

namespace qw {

/// The expression engine gave up on a subject (its match, depth or heap limit): what it says.
class EInFilesMatchLimit : public Exception {
public:
  using Exception::Exception;
};

/// Whether C ends a word for whole-word matching: tab, blank, the ASCII punctuation but the
/// underscore, and the line breaks.
bool IsInFilesWordDelimiter(char C);

/// A prepared search. Preparing happens on one thread; Find... may then run on many at once.
class TInFilesMatcher {
public:
  /// What one thread needs to run expressions (PCRE2 match data and JIT stack).
  class TScratch {
  public:
    TScratch();
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

  private:
    friend class TInFilesMatcher;
    /// The match data, made (with the context and stack) on first use.
    void* Data();
    void* FData = nullptr;     // pcre2_match_data
    void* FStack = nullptr;    // pcre2_jit_stack
    void* FContext = nullptr;  // pcre2_match_context
  };

  TInFilesMatcher();
  ~TInFilesMatcher();
  TInFilesMatcher(const TInFilesMatcher&) = delete;
  TInFilesMatcher& operator=(const TInFilesMatcher&) = delete;

  /// Prepares a search for Text. An expression that does not compile raises Exception with
  /// PCRE2's reason and the offset of the fault.
  void Prepare(std::string_view Text, bool CaseSensitive, bool WholeWords, bool RegExpr);

  /// Whether whole texts may be searched at once (FindInText): true for plain text, which cannot
  /// hold a line break, so no match crosses one.
  bool WholeTextSearch() const { return !FRegExpr; }
  /// The first match in Line that starts at or after Start. Raises EInFilesMatchLimit when the
  /// expression engine gives up on the line.
  bool FindInLine(std::string_view Line, size_t Start, TScratch& Scratch, size_t& Pos, size_t& Length) const;
  /// The first plain-text match in Text at or after Start, the line breaks counting as word ends.
  bool FindInText(std::string_view Text, size_t Start, TScratch& Scratch, size_t& Pos, size_t& Length) const;
  /// Whether an expression can be looked for in whole texts first (FindCandidate): one that
  /// matches a line also matches the text at the same place, its ^ and $ taken at line breaks.
  /// Expressions with inline options, look-arounds, verbs or anchors of the subject (\A, \z, \Z,
  /// \G) are matched line by line only.
  bool HasCandidates() const { return FTextCode != nullptr; }
  /// Where the first match of the expression in the whole Text at or after Start begins; no
  /// line before the one holding Pos has a match of its own. Raises EInFilesMatchLimit as
  /// FindInLine does.
  bool FindCandidate(std::string_view Text, size_t Start, TScratch& Scratch, size_t& Pos) const;

  /// A piece of a line: Subject does not begin where the line begins (PieceNotAtStart: bytes of
  /// the line come before it) or the line goes on after it (PieceOpenEnd).
  enum TPieceFlags : unsigned { PieceNotAtStart = 1, PieceOpenEnd = 2 };
  enum TPieceResult { prNone, prMatch, prOpen };
  /// The first match in a piece at or after Start, as FindInLine; with PieceOpenEnd prOpen when a
  /// match may begin at Pos and need the bytes after the piece (none begins before Pos).
  TPieceResult FindInPiece(std::string_view Subject, size_t Start, unsigned Flags, TScratch& Scratch, size_t& Pos,
                           size_t& Length) const;
  /// The bytes before a search's start that a match may look back at (a word's start, an
  /// expression's look-behind).
  size_t LookBehindBytes() const { return FLookBehind; }

private:
  enum TRaw { rNone, rMatch, rOpen };
  TRaw Raw(std::string_view Subject, size_t Start, unsigned Options, TScratch& Scratch, size_t& Pos,
           size_t& Length) const;
  bool WordAt(std::string_view Subject, size_t Pos, size_t Length) const;
  TRaw Find(std::string_view Subject, size_t Start, unsigned Options, bool Piece, TScratch& Scratch, size_t& Pos,
            size_t& Length) const;
  void Release();

  AnsiString FText;
  bool FRegExpr = false;
  bool FCaseSensitive = true;
  bool FWholeWords = false;
  bool FNever = false;    // the plain text holds a line break: it is found nowhere
  size_t FLookBehind = 4;
  void* FCode = nullptr;  // pcre2_code: expressions, and plain text searched without case
  void* FTextCode = nullptr;  // pcre2_code: the expression over whole texts, when it may be
};

/// What a message shows of a match's line: the whole line when it is short, else the part around
/// the match (the match itself cut when long), "..." marking what was left out. Line holds the
/// bytes around the match that are at hand, Pos the match's start in it; LineStart and LineEnd
/// tell whether the line begins and ends there.
AnsiString ShownLineText(std::string_view Line, size_t Pos, size_t Length, bool LineStart = true, bool LineEnd = true);
/// Lines up to this many bytes are shown whole; the part shown of a longer line holds up to
/// cShownContext bytes on either side of the match.
inline constexpr size_t cShownLineBytes = 256, cShownContext = 64, cShownMatchBytes = 128;

/// The position after the character that starts at or covers Pos (UTF-8); the search steps on
/// by whole characters.
size_t NextCharStart(std::string_view Text, size_t Pos);

/// The line breaks a text may use, per line.
enum TLineBreak : Byte { lbNone, lbLF, lbCRLF, lbCR };

/// A text as lines, each with the break that ended it (the last one may have none), and for an
/// open document the lines that outlining hides.
class TTextLines {
public:
  std::vector<AnsiString> Lines;
  std::vector<TLineBreak> Breaks;
  /// Empty, or one entry per line: true for a line inside a collapsed block.
  std::vector<bool> Hidden;

  Integer Count() const { return Integer(Lines.size()); }
  bool IsHidden(Integer Index) const { return size_t(Index) < Hidden.size() && Hidden[size_t(Index)]; }
  void Clear();
  /// Splits Text at CR LF, LF and CR, keeping each line's break.
  void Assign(std::string_view Text);
  /// The lines joined again, each with its own break.
  AnsiString Text() const;
};

/// A file as read from disk: the bytes, which a rewrite checks again, and the text as UTF-8.
struct TInFilesFile {
  AnsiString Bytes;
  TFileIdentity Identity;
  /// How the bytes hold the text (base/TextFile.h), which a rewrite keeps.
  TTextFileFormat Format;
  /// The text of files that are not UTF-8; UTF-8 files are read in place.
  AnsiString Decoded;

  std::string_view Text() const;
  /// Reads the file; false with errno set when it cannot be read.
  bool Read(std::string_view FileName);
  /// The bytes that hold Text in the file's format; false (with the reason in Error when given)
  /// when the format cannot hold it.
  bool Encode(std::string_view NewText, AnsiString& NewBytes, AnsiString* Error = nullptr) const;
};

}  // namespace qw
