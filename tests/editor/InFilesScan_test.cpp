// Find in files over files of any size: a file read in small chunks, its long lines in pieces,
// finds what the whole text finds; long lines are shown around their matches, and a line the
// expression engine gives up on is named while the rest is searched.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/TextFile.h"
#include "editor/InFilesScan.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

struct TSearch {
  const char* Text;
  bool Case = true, Whole = false, RegExpr = false, All = true;
};

using THitRow = std::tuple<int, Integer, Integer, Integer, std::string>;  // kind, X, Line, Length, text

std::vector<THitRow> Rows(const TFileHits& H) {
  std::vector<THitRow> Out;
  for (const auto& Hit : H.Hits)
    Out.emplace_back(Hit.Kind, Hit.X, Hit.Line, Hit.Length, Hit.Text >= 0 ? H.Texts[size_t(Hit.Text)] : "");
  return Out;
}

/// The file's results read through a buffer of Bytes, and those of its whole decoded text.
std::pair<std::vector<THitRow>, std::vector<THitRow>> Both(const std::string& Bytes, const TSearch& S,
                                                           size_t BufferBytes) {
  test::TTempFolder Dir;
  const std::string Name = Dir.Path("f.txt");
  std::ofstream(Name, std::ios::binary) << Bytes;
  TInFilesMatcher M;
  M.Prepare(S.Text, S.Case, S.Whole, S.RegExpr);
  TInFilesMatcher::TScratch Scratch;
  TFileHits Whole, Read;
  ScanText(DecodeText(Bytes), M, Scratch, S.All, nullptr, nullptr, Whole);
  const int Fd = open(Name.c_str(), O_RDONLY);
  TInFilesBuffer Buffer(BufferBytes);
  EXPECT_TRUE(ScanFile(Fd, Buffer, M, Scratch, S.All, nullptr, Read));
  close(Fd);
  return {Rows(Read), Rows(Whole)};
}

std::string Repeat(std::string_view S, size_t N) {
  std::string Out;
  for (size_t I = 0; I < N; ++I) Out += S;
  return Out;
}

// Files read a chunk at a time, each chunk ending at a line break and a line longer than a chunk
// searched in pieces, give the results of the whole text: matches across chunk and piece ends,
// line breaks split between chunks, characters of several bytes, the encodings, the count of a
// line's matches beyond those listed.
TEST(InFilesScan, ChunksFindWhatTheWholeTextFinds) {
  const std::string Long = Repeat("abc needle xyz ", 700);  // 10,500 bytes in one line
  struct TCase {
    const char* Why;
    std::string Bytes;
    std::vector<TSearch> Searches;
  };
  const TCase Cases[] = {
      {"short lines, every kind of break, a CR LF split between chunks",
       Repeat("needle one\r\nneedle\rtwo needle\n", 200),
       {{"needle"}, {"NEEDLE", false}, {"^n\\w+", true, false, true}, {"e$", true, false, true}}},
      {"a line much longer than a chunk, its matches listed and counted",
       "head\n" + Long + "\ntail needle\n",
       {{"needle"},
        {"needle", true, true},
        {"dle xyz abc nee"},
        {"(?<=abc )needle", true, false, true},
        {"e\\s+x", true, false, true},
        {"needle", true, false, false, false}}},
      {"the long line ends the file without a break", "x\n" + Long, {{"needle"}, {"z $", true, false, true}}},
      {"characters of several bytes on every side of the chunk ends",
       Repeat("\xC3\xA9t\xC3\xA9 caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80 ", 600) + "\n",
       {{"caf\xC3\xA9"}, {"CAF\xC3\x89", false}, {"\xE2\x82\xAC.", true, false, true}}},
      {"a byte-order mark", "\xEF\xBB\xBFneedle\n" + Repeat("a needle\n", 300), {{"needle"}, {"^needle", true, false, true}}},
      {"8-bit text found late: read again from the start",
       Repeat("plain needle line\n", 300) + "caf\xE9 needle\n", {{"needle"}, {"caf\xC3\xA9"}}},
      {"8-bit text after valid UTF-8", "caf\xC3\xA9 needle\n" + Repeat("x needle\n", 300) + "\xE9t\xE9\n",
       {{"needle"}, {"\xC3\xA9t\xC3\xA9"}, {"\xC3\x83\xC2\xA9"}}},
  };
  for (const TCase& C : Cases)
    for (const TSearch& S : C.Searches)
      for (size_t Buffer : {1024, 1500, 4096, 1 << 20}) {
        const auto [Read, Whole] = Both(C.Bytes, S, Buffer);
        EXPECT_FALSE(Whole.empty()) << C.Why << ": " << S.Text;
        EXPECT_EQ(Read, Whole) << C.Why << ": " << S.Text << " through " << Buffer << " bytes";
      }
}

// Random texts of long and short lines, random searches, random buffer sizes: the same results.
TEST(InFilesScan, RandomTextsThroughSmallBuffers) {
  std::mt19937 Random(20260401);
  auto Pick = [&](size_t N) { return size_t(std::uniform_int_distribution<size_t>(0, N - 1)(Random)); };
  const char* const Pieces[] = {"ab", "a", "b", " ", "\n", "\r\n", "\r", "\xC3\xA9", "ba", "aab", "_", "abab"};
  const TSearch Searches[] = {{"ab"},  {"AB", false},  {"ab", true, true}, {"a+b", true, false, true},
                              {"b$", true, false, true}, {"(?<=a)b", true, false, true}, {"aba"}};
  for (int Round = 0; Round < 60; ++Round) {
    std::string Text;
    const size_t Length = 500 + Pick(6000);
    const bool LongLines = Round % 2 == 0;
    while (Text.size() < Length) {
      const char* P = Pieces[Pick(std::size(Pieces))];
      if (LongLines && (P[0] == '\n' || P[0] == '\r') && Pick(20) != 0) continue;
      Text += P;
    }
    const TSearch& S = Searches[Pick(std::size(Searches))];
    const size_t Buffer = 1024 + Pick(2048);
    const auto [Read, Whole] = Both(Text, S, Buffer);
    ASSERT_EQ(Read, Whole) << "round " << Round << ": " << S.Text << " through " << Buffer << " bytes";
  }
}

// An expression is looked for in the whole text first and then matched in the lines it points
// at: the matches are those of matching every line on its own, with expressions that would match
// across a line break in the whole text, line anchors, breaks of every kind, and the expressions
// that are matched line by line only.
TEST(InFilesScan, ExpressionsFindWhatLineByLineFinds) {
  std::mt19937 Random(20261215);
  const char* const Pieces[] = {"ab", "a", "b", " ", "\n", "\r\n", "\r", "x", "ba", "\n\n", "\xC3\xA9"};
  std::string Text;
  while (Text.size() < 20000) Text += Pieces[std::uniform_int_distribution<size_t>(0, std::size(Pieces) - 1)(Random)];
  TTextLines Lines;
  Lines.Assign(Text);
  for (const char* Expression : {"a\\s+b", "b[^x]*a", "\\s", "^b", "a$", "^$", "ab?a", "\\bab\\b", "(?<=a)b",
                                 "\\Ab", "b\\z", "(?i)AB", "[\\r\\n]", "\\nb|xa", "x\\R?a"}) {
    TInFilesMatcher M;
    M.Prepare(Expression, true, false, true);
    TInFilesMatcher::TScratch Scratch;
    std::vector<THitRow> Expected;
    for (Integer L = 0; L < Lines.Count(); ++L) {
      const AnsiString& Line = Lines.Lines[size_t(L)];
      Integer Listed = 0;
      for (size_t From = 0, Pos, Length; From <= Line.size() && M.FindInLine(Line, From, Scratch, Pos, Length);
           From = NextCharStart(Line, Pos))
        if (++Listed <= cListedPerLine) Expected.emplace_back(TFileHits::fhMatch, Integer(Pos) + 1, L + 1, Integer(Length), Line);
    }
    TFileHits Hits;
    ScanText(Text, M, Scratch, true, nullptr, nullptr, Hits);
    EXPECT_EQ(Rows(Hits), Expected) << Expression;  // none for a line break, which no line holds
  }
}

// A long line shows only the part around each match, cut at whole characters; only so many of a
// line's matches are listed, and the rest are counted.
TEST(InFilesScan, LongLinesShowThePartAroundAMatch) {
  struct TCase {
    const char* Why;
    std::string Line;
    size_t Pos, Length;
    std::string Shown;
  };
  const std::string A64(64, 'a'), B200(200, 'b');
  const TCase Cases[] = {
      {"a short line whole", "one two three", 4, 3, "one two three"},
      {"a long line around the match", B200 + "KEY" + B200, 200, 3,
       "..." + std::string(64, 'b') + "KEY" + std::string(64, 'b') + "..."},
      {"at the line's start", "KEY" + B200 + B200, 0, 3, "KEY" + std::string(64, 'b') + "..."},
      {"at its end", B200 + B200 + "KEY", 400, 3, "..." + std::string(64, 'b') + "KEY"},
      {"a long match cut", A64 + std::string(1000, 'k') + A64, 64, 1000, A64 + std::string(128, 'k') + "..."},
      {"whole characters only", Repeat("\xE2\x82\xAC", 40) + "KEY" + Repeat("\xE2\x82\xAC", 100), 120, 3,
       "..." + Repeat("\xE2\x82\xAC", 21) + "KEY" + Repeat("\xE2\x82\xAC", 21) + "..."},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ShownLineText(C.Line, C.Pos, C.Length), C.Shown) << C.Why;

  TInFilesMatcher M;
  M.Prepare("x", true, false, false);
  TInFilesMatcher::TScratch Scratch;
  TFileHits H;
  ScanText("a\n" + Repeat("x ", 2000) + "\nx\n", M, Scratch, true, nullptr, nullptr, H);
  ASSERT_EQ(H.Hits.size(), size_t(1 + cListedPerLine + 1));
  size_t Bytes = 0;
  for (const AnsiString& T : H.Texts) Bytes += T.size();
  EXPECT_LT(Bytes, size_t(cListedPerLine) * 300) << "no message holds the whole line";
  const auto& More = H.Hits[size_t(cListedPerLine)];
  EXPECT_EQ(std::tuple(More.Kind, More.X, More.Line, More.Length),
            std::tuple(TFileHits::fhMore, 2 * cListedPerLine + 1, 2, 2000 - cListedPerLine));
  EXPECT_EQ(H.Hits.back().Line, 3);
}

// A line on which the expression engine gives up is named; the lines after it are searched.
TEST(InFilesScan, ALineTooCostlyForTheExpressionIsPassedOver) {
  TInFilesMatcher M;
  M.Prepare("^(a+)+$", true, false, true);
  TInFilesMatcher::TScratch Scratch;
  TFileHits H;
  ScanText("aa\n" + std::string(40, 'a') + "b\naaa\n", M, Scratch, true, nullptr, nullptr, H);
  const auto Got = Rows(H);
  ASSERT_EQ(Got.size(), 3u);
  EXPECT_EQ(std::get<0>(Got[0]), TFileHits::fhMatch);
  EXPECT_EQ(std::get<0>(Got[1]), TFileHits::fhLineError);
  EXPECT_EQ(std::get<2>(Got[1]), 2);
  EXPECT_EQ(std::get<4>(Got[1]), "match limit exceeded");
  EXPECT_EQ(Got[2], THitRow(TFileHits::fhMatch, 1, 3, 3, "aaa"));
}

}  // namespace
}  // namespace qw
