#include "editor/InFilesScan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/TextFile.h"
#include "base/Threads.h"
#include "base/Utf8.h"

namespace qw {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

Integer Clamped(Int64 N) { return Integer(std::min<Int64>(N, std::numeric_limits<Integer>::max())); }

bool IsContinuation(char C) { return (Byte(C) & 0xC0) == 0x80; }

/// The bytes of Text that are C, eight at a time: a lane of Sums adds one for each byte equal to
/// C, and the lanes are added up before any can overflow.
Int64 CountByte(std::string_view Text, char C) {
  constexpr UInt64 Ones = 0x0101010101010101ull, Low = 0x7F7F7F7F7F7F7F7Full, High = ~Low;
  const UInt64 Pattern = Ones * Byte(C);
  const char* P = Text.data();
  size_t Left = Text.size();
  Int64 N = 0;
  while (Left >= 8) {
    UInt64 Sums = 0;
    for (int Round = 0; Round < 255 && Left >= 8; ++Round, P += 8, Left -= 8) {
      UInt64 W;
      std::memcpy(&W, P, 8);
      W ^= Pattern;  // the bytes equal to C are now zero
      Sums += (~(((W & Low) + Low) | W) & High) >> 7;
    }
    N += Int64((Sums * Ones) >> 56);
  }
  for (; Left; ++P, --Left) N += *P == C;
  return N;
}

/// The line breaks in Text (CR LF counting once).
Int64 CountBreaks(std::string_view Text, bool HasCR) {
  Int64 N = CountByte(Text, '\n');
  if (HasCR)
    for (size_t I = 0; I < Text.size(); ++I)
      if (Text[I] == '\r' && (I + 1 == Text.size() || Text[I + 1] != '\n')) ++N;
  return N;
}

/// Walks the lines of a text forwards: the current line's start, end (its break, or the text's
/// end) and zero-based number.
class TLineWalk {
public:
  explicit TLineWalk(std::string_view Text) : FText(Text), FCR(std::memchr(Text.data(), '\r', Text.size()) != nullptr) {
    End = BreakFrom(0);
  }
  size_t Start = 0, End = 0;
  Integer Line = 0;

  bool AtEnd() const { return Start >= FText.size(); }
  bool HasCR() const { return FCR; }
  std::string_view Current() const { return FText.substr(Start, End - Start); }
  void Next() {
    Start = End >= FText.size()                                                      ? FText.size()
            : FText[End] == '\r' && End + 1 < FText.size() && FText[End + 1] == '\n' ? End + 2
                                                                                     : End + 1;
    End = BreakFrom(Start);
    ++Line;
  }
  /// Moves on to the line that holds Pos.
  void MoveTo(size_t Pos) {
    while (End < Pos && !AtEnd()) Next();
  }
  /// Moves on to the line that holds Pos at once, counting the breaks passed over (Pos at or
  /// after the current line's start; a break belongs to the line it ends).
  void JumpTo(size_t Pos) {
    if (Pos <= End) return;
    size_t P = std::min(Pos, FText.size());
    if (FCR && P < FText.size() && FText[P] == '\n' && FText[P - 1] == '\r') --P;
    while (P > Start && FText[P - 1] != '\n' && !(FCR && FText[P - 1] == '\r')) --P;
    Line += Integer(CountBreaks(FText.substr(Start, P - Start), FCR));
    Start = P;
    End = BreakFrom(Start);
  }
  /// Passes over the lines that are left.
  void SkipRest() {
    const std::string_view Rest = FText.substr(Start);
    Line += Integer(CountBreaks(Rest, FCR)) + (Rest.empty() || Rest.back() == '\n' || Rest.back() == '\r' ? 0 : 1);
    Start = End = FText.size();
  }

private:
  size_t BreakFrom(size_t From) const {
    if (!FCR) {
      const void* P = std::memchr(FText.data() + From, '\n', FText.size() - From);
      return P ? size_t(static_cast<const char*>(P) - FText.data()) : FText.size();
    }
    for (size_t I = From; I < FText.size(); ++I)
      if (FText[I] == '\n' || FText[I] == '\r') return I;
    return FText.size();
  }

  std::string_view FText;
  bool FCR;
};

/// The end of Text's last whole line: just after its last line break, 0 without one. A CR at the
/// very end may be the first half of a CR LF, so it does not end a line yet.
size_t WholeLinesEnd(std::string_view Text) {
  for (size_t I = Text.size(); I > 0; --I) {
    const char C = Text[I - 1];
    if (C == '\n' || (C == '\r' && I < Text.size())) return I;
  }
  return 0;
}

/// The end of the whole characters of Text: a sequence cut at its end is left out.
size_t WholeCharactersEnd(std::string_view Text) {
  size_t Lead = Text.size();
  for (int K = 0; K < 3 && Lead > 0 && IsContinuation(Text[Lead - 1]); ++K) --Lead;
  if (Lead == 0) return Text.size();
  const Byte B = Byte(Text[Lead - 1]);
  const size_t Need = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
  return Text.size() - (Lead - 1) < Need ? Lead - 1 : Text.size();
}

}  // namespace

// ---- TInFilesScanner

TInFilesScanner::TInFilesScanner(const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch, bool All,
                                 const TThread* Owner, TFileHits& Out)
    : FMatcher(Matcher), FScratch(Scratch), FAll(All), FOwner(Owner), FOut(Out) {}

bool TInFilesScanner::Done() const { return FFound || (FOwner && FOwner->Terminated()); }

void TInFilesScanner::Restart() {
  FOut.Clear();
  FLine = FColumn = 0;
  FResume = 0;
  FSkipLine = FFound = false;
  FListLine = -1;
  FListed = 0;
  FMore = FMoreX = 0;
  FWholeLineText = -1;
}

size_t TInFilesScanner::Feed(std::string_view Text, bool Final, size_t PieceBytes, const std::vector<bool>* Hidden) {
  if (Done()) return Text.size();
  const size_t End = Final ? Text.size() : WholeLinesEnd(Text);
  if (End > 0 || Final) {
    Lines(Text.substr(0, End), Final, Hidden);
    if (Final) EndLine();
    return End;
  }
  return PieceBytes > 0 && Text.size() >= PieceBytes ? Piece(Text) : 0;
}

void TInFilesScanner::Lines(std::string_view Text, bool Final, const std::vector<bool>* Hidden) {
  auto Passed = [&](Integer Line) {
    const Int64 L = FLine + Line;
    return (Line == 0 && FSkipLine) || (Hidden && size_t(L) < Hidden->size() && (*Hidden)[size_t(L)]);
  };
  TLineWalk W(Text);
  if (FMatcher.WholeTextSearch()) {
    // Plain text holds no line break: the whole text is searched at once, lines found for hits.
    for (size_t From = FResume, Pos, Length; !Done();) {
      bool Hit = false, GaveUp = false;
      try {
        Hit = FMatcher.FindInText(Text, From, FScratch, Pos, Length);
      } catch (const EInFilesMatchLimit& E) {
        W.MoveTo(From);
        LineError(FLine + W.Line, E.Message);
        GaveUp = true;
      }
      if (Hit) {
        W.MoveTo(Pos);
        if (!Passed(W.Line)) {
          Add(Text, W.Start, W.End, true, FLine + W.Line, Pos, Length);
          if (!FAll) FFound = true;
          From = NextCharStart(Text, Pos);
          continue;
        }
      } else if (!GaveUp) {
        break;
      }
      // On with the next line: this one is passed over, or the engine gave up on it.
      W.Next();
      if (W.AtEnd()) break;
      From = W.Start;
    }
    if (!Final) FLine += CountBreaks(Text, W.HasCR());
  } else {
    // The expression over the whole text points out the lines that may hold a match; only those
    // are matched line by line.
    bool Candidates = FMatcher.HasCandidates();
    for (; !W.AtEnd() && !Done(); W.Next()) {
      if (Candidates) {
        size_t Pos = 0;
        try {
          if (!FMatcher.FindCandidate(Text, W.Start, FScratch, Pos)) {
            W.SkipRest();
            break;
          }
          W.JumpTo(Pos);
        } catch (const EInFilesMatchLimit&) {
          Candidates = false;  // the rest line by line, where a line the engine gives up on is named
        }
      }
      if (!Passed(W.Line)) SearchLine(Text, W.Start, W.End, FLine + W.Line);
    }
    FLine += W.Line;
  }
  FColumn = 0;
  FResume = 0;
  FSkipLine = false;
}

void TInFilesScanner::SearchLine(std::string_view Text, size_t LineStart, size_t LineEnd, Int64 Line) {
  const bool Continued = LineStart == 0 && FColumn > 0;
  const std::string_view L = Text.substr(LineStart, LineEnd - LineStart);
  const unsigned Flags = Continued ? TInFilesMatcher::PieceNotAtStart : 0;
  for (size_t From = LineStart == 0 ? FResume : 0, Pos, Length; From <= L.size() && !Done();
       From = NextCharStart(L, Pos)) {
    try {
      if (FMatcher.FindInPiece(L, From, Flags, FScratch, Pos, Length) != TInFilesMatcher::prMatch) return;
    } catch (const EInFilesMatchLimit& E) {
      LineError(Line, E.Message);
      return;
    }
    Add(Text, LineStart, LineEnd, true, Line, LineStart + Pos, Length);
    if (!FAll) FFound = true;
  }
}

size_t TInFilesScanner::Piece(std::string_view Text) {
  // Text is a piece of line FLine, which goes on after it.
  const size_t End = WholeCharactersEnd(Text);
  const std::string_view P = Text.substr(0, End);
  auto PassLine = [&] {
    FSkipLine = true;
    FColumn += Int64(End);
    FResume = 0;
    return End;
  };
  if (FSkipLine) return PassLine();
  const unsigned Flags = TInFilesMatcher::PieceOpenEnd | (FColumn > 0 ? TInFilesMatcher::PieceNotAtStart : 0);
  size_t Pending = P.size();  // where the search must look again once more bytes are here
  for (size_t From = FResume, Pos, Length; !Done(); From = NextCharStart(P, Pos)) {
    TInFilesMatcher::TPieceResult R;
    try {
      R = FMatcher.FindInPiece(P, From, Flags, FScratch, Pos, Length);
    } catch (const EInFilesMatchLimit& E) {
      LineError(FLine, E.Message);
      return PassLine();
    }
    if (R == TInFilesMatcher::prNone) break;
    // A match is listed once the bytes its message shows after it are here too.
    if (R == TInFilesMatcher::prOpen || Pos + Length + cShownContext > P.size()) {
      Pending = Pos;
      break;
    }
    Add(P, 0, P.size(), false, FLine, Pos, Length);
    if (!FAll) FFound = true;
  }
  if (Done()) return Text.size();
  // What a later match may look back at, and what its message shows before it, stays.
  const size_t Keep = std::max(cShownContext, FMatcher.LookBehindBytes());
  size_t Drop = Pending > Keep ? Pending - Keep : 0;
  while (Drop > 0 && Drop < Pending && IsContinuation(P[Drop])) ++Drop;
  if (Drop == 0) {
    // A match that may run on past all that a search holds at once.
    LineError(FLine, "The line is too long to be searched for this expression");
    return PassLine();
  }
  FColumn += Int64(Drop);
  FResume = Pending - Drop;
  return Drop;
}

void TInFilesScanner::Add(std::string_view Text, size_t LineStart, size_t LineEnd, bool LineEnds, Int64 Line,
                          size_t Pos, size_t Length) {
  const bool Continued = LineStart == 0 && FColumn > 0 && Line == FLine;
  const Int64 Column = (Continued ? FColumn : 0) + Int64(Pos - LineStart);
  if (Line != FListLine) {
    EndLine();
    FListLine = Line;
    FListed = 0;
    FWholeLineText = -1;
  }
  if (FListed >= cListedPerLine) {
    if (FMore++ == 0) FMoreX = Column + 1;
    return;
  }
  ++FListed;
  const std::string_view L = Text.substr(LineStart, LineEnd - LineStart);
  Integer Shown;
  if (!Continued && LineEnds && L.size() <= cShownLineBytes) {
    if (FWholeLineText < 0) {
      FOut.Texts.emplace_back(L);
      FWholeLineText = Integer(FOut.Texts.size()) - 1;
    }
    Shown = FWholeLineText;
  } else {
    FOut.Texts.push_back(ShownLineText(L, Pos - LineStart, Length, !Continued, LineEnds));
    Shown = Integer(FOut.Texts.size()) - 1;
  }
  FOut.Hits.push_back({TFileHits::fhMatch, Clamped(Column + 1), Clamped(Line + 1), Clamped(Int64(Length)), Shown});
}

void TInFilesScanner::EndLine() {
  if (FMore > 0) FOut.Hits.push_back({TFileHits::fhMore, Clamped(FMoreX), Clamped(FListLine + 1), Clamped(FMore), -1});
  FMore = 0;
}

void TInFilesScanner::LineError(Int64 Line, const AnsiString& Reason) {
  if (Line != FListLine) {
    EndLine();
    FListLine = Line;
    FListed = 0;
    FWholeLineText = -1;
  }
  FOut.Texts.push_back(Reason);
  FOut.Hits.push_back({TFileHits::fhLineError, 0, Clamped(Line + 1), 0, Integer(FOut.Texts.size()) - 1});
}

void ScanText(std::string_view Text, const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch, bool All,
              const TThread* Owner, const std::vector<bool>* Hidden, TFileHits& Out) {
  TInFilesScanner(Matcher, Scratch, All, Owner, Out).Feed(Text, true, 0, Hidden);
}

// ---- Files

TInFilesBuffer::TInFilesBuffer(size_t Bytes)
    : FCapacity(std::max<size_t>(Bytes, 1024)), FData(new char[FCapacity + 8]) {}

bool ScanFile(int Fd, TInFilesBuffer& Buffer, const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch,
              bool All, const TThread* Owner, TFileHits& Out) {
  char* const B = Buffer.Data();
  const size_t Capacity = Buffer.Capacity();
  TInFilesScanner Scan(Matcher, Scratch, All, Owner, Out);
  // Text is read as UTF-8 until a byte shows it is not; then the file is read again from its
  // start as Windows-1252, three bytes at most for each it reads.
  bool Decode = false;
  AnsiString Raw;
  size_t Length = 0, Checked = 0;
  bool AtStart = true, Eof = false;
  for (;;) {
    if (!Eof) {
      const size_t Want = Decode ? std::max<size_t>((Capacity - Length) / 3, 1) : Capacity - Length;
      char* To = B + Length;
      if (Decode) {
        Raw.resize(Want);
        To = Raw.data();
      }
      size_t Got = 0;
      while (Got < Want) {
        const ssize_t N = read(Fd, To + Got, Want - Got);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return false;
        if (N == 0) {
          Eof = true;
          break;
        }
        Got += size_t(N);
      }
      if (AtStart) {
        // The byte-order mark is no text.
        const size_t Marked = std::string_view(To, Got).starts_with(Bom) ? Bom.size() : 0;
        std::memmove(To, To + Marked, Got - Marked);
        Got -= Marked;
        AtStart = false;
      }
      if (Decode) {
        const AnsiString Text = DecodeWindows1252(std::string_view(Raw.data(), Got));
        std::memcpy(B + Length, Text.data(), Text.size());
        Length += Text.size();
        Checked = Length;
      } else {
        Length += Got;
      }
    }
    if (!Decode) {
      const size_t Stop = Eof ? Length : Checked + WholeCharactersEnd(std::string_view(B + Checked, Length - Checked));
      for (size_t I = Checked; I < Stop;) {
        UInt64 Word;
        if (Stop - I >= 8 && (std::memcpy(&Word, B + I, 8), !(Word & 0x8080808080808080ull))) {
          I += 8;
          continue;
        }
        if (Byte(B[I]) < 0x80) {
          ++I;
          continue;
        }
        if (DecodeUtf8(std::string_view(B, Stop), I) != Utf8Invalid) continue;
        if (lseek(Fd, 0, SEEK_SET) != 0) return false;
        Scan.Restart();
        Decode = AtStart = true;
        Eof = false;
        Length = Checked = 0;
        break;
      }
      if (Decode) continue;
      Checked = Stop;
    }
    const size_t Used = Scan.Feed(std::string_view(B, Length), Eof, Capacity / 2);
    if (Eof || Scan.Done()) return true;
    std::memmove(B, B + Used, Length - Used);
    Length -= Used;
    Checked -= std::min(Checked, Used);
  }
}

}  // namespace qw
