// Find in files over texts of any size: a file is read in chunks of a bounded size that end at
// line breaks, and a line longer than a chunk is searched in pieces, so that what a search holds
// does not grow with the files. The matches of a file are kept as the messages will show them:
// a long line only around its matches, and only so many matches of one line (the rest counted).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "editor/InFilesSearch.h"

namespace qw {

class TThread;

/// The results of one file, in line order: matches (one-based X and Line, Length, and the text
/// shown), the count of further matches of a line that are not listed one by one (X the first of
/// them, Length their number), and lines the search had to give up (Text the reason).
struct TFileHits {
  enum TKind : Byte { fhMatch, fhMore, fhLineError };
  struct THit {
    TKind Kind;
    Integer X, Line, Length;
    Integer Text;  // index into Texts
  };
  std::vector<THit> Hits;
  std::vector<AnsiString> Texts;

  bool Empty() const { return Hits.empty(); }
  void Clear() {
    Hits.clear();
    Texts.clear();
  }
};

/// The matches listed one by one in a line; the others are counted.
inline constexpr Integer cListedPerLine = 100;

/// Searches a text handed over in parts: each part is searched up to the end of its last whole
/// line, or, when it holds no line break, as a piece of a longer line.
class TInFilesScanner {
public:
  /// Searches for every match, or the first with All false; Owner's terminate request stops it.
  TInFilesScanner(const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch, bool All, const TThread* Owner,
                  TFileHits& Out);

  /// Searches Text; Final when nothing follows it. Answers how many bytes at Text's start are
  /// done with: the rest must come again at the start of the next Text, more bytes after it. A
  /// Text without a line break that is at least PieceBytes long is searched as a piece of its
  /// line, and then some of it is always done with. Hidden marks lines (by number) to pass over.
  size_t Feed(std::string_view Text, bool Final, size_t PieceBytes = 0, const std::vector<bool>* Hidden = nullptr);
  /// Nothing more is wanted: the first match was found, or the owner stops.
  bool Done() const;
  /// Back to the first line, results dropped (the text is read again from its start).
  void Restart();

private:
  /// Searches whole lines (the last one ends Text).
  void Lines(std::string_view Text, bool Final, const std::vector<bool>* Hidden);
  /// Searches a piece of a long line; answers the bytes done with.
  size_t Piece(std::string_view Text);
  void SearchLine(std::string_view Text, size_t LineStart, size_t LineEnd, Int64 Line);
  /// A match at Pos of the line that starts at LineStart in Text (the current line goes on from
  /// before Text when it is the first one and FColumn is not 0).
  void Add(std::string_view Text, size_t LineStart, size_t LineEnd, bool LineEnds, Int64 Line, size_t Pos,
           size_t Length);
  void LineError(Int64 Line, const AnsiString& Reason);
  void EndLine();

  const TInFilesMatcher& FMatcher;
  TInFilesMatcher::TScratch& FScratch;
  const bool FAll;
  const TThread* FOwner;
  TFileHits& FOut;
  Int64 FLine = 0;        // the zero-based line that Text begins in
  Int64 FColumn = 0;      // the bytes of that line before Text
  size_t FResume = 0;     // where in Text the search goes on (the bytes before it were searched)
  bool FSkipLine = false; // the rest of line FLine is passed over
  bool FFound = false;
  // The line whose matches are being listed, how many were, and those only counted.
  Int64 FListLine = -1;
  Integer FListed = 0;
  Int64 FMore = 0, FMoreX = 0;
  Integer FWholeLineText = -1;  // the text entry of the listed line when shown whole
};

/// Searches the in-memory Text (lines ended by LF, CR LF or CR) for every match, or the first
/// with All false; a line that Hidden marks is passed over. Stops early when Owner is asked to
/// terminate.
void ScanText(std::string_view Text, const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch, bool All,
              const TThread* Owner, const std::vector<bool>* Hidden, TFileHits& Out);

/// The memory a file search reads into, kept between files: its size bounds what one search
/// holds of a file's text.
class TInFilesBuffer {
public:
  explicit TInFilesBuffer(size_t Bytes);
  size_t Capacity() const { return FCapacity; }
  char* Data() { return FData.get(); }

private:
  size_t FCapacity;
  std::unique_ptr<char[]> FData;
};

/// Searches the open file Fd (positioned at its start) through Buffer, decoding as a file is
/// read (UTF-8 with or without a byte-order mark, else Windows-1252 for the whole file). False
/// with errno set when it cannot be read.
bool ScanFile(int Fd, TInFilesBuffer& Buffer, const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch,
              bool All, const TThread* Owner, TFileHits& Out);

}  // namespace qw
