/*
 * Runs the in-files matcher, the text scan and the file class on small inputs and compares their
 * results with tables of expected rows. A matcher is prepared once with its options and then asked
 * for matches, while the caller holds the scratch space and the results. The last test goes the
 * way of a replace: bytes are read and decoded, cut into lines, changed and encoded again.
 * Positions from the matcher are zero-based byte offsets, those of the text scan one-based.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "editor/InFilesSearch.h"
#include "editor/InFilesThread.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

struct TOptions {
  bool Case = true, Whole = false, RegExpr = false;
};

/// Every match of Text in Line, the search stepping on one character after each, as a find
/// that reports all matches does.
std::vector<std::pair<size_t, size_t>> AllMatches(std::string_view Text, std::string_view Line, TOptions O) {
  TInFilesMatcher M;
  M.Prepare(Text, O.Case, O.Whole, O.RegExpr);
  TInFilesMatcher::TScratch S;
  std::vector<std::pair<size_t, size_t>> Out;
  size_t Pos, Length;
  // From may equal the line's size, so that an empty match at the end is still tried: "$" in "ab"
  // is found at 2, and the next start lies beyond the line and ends the loop. In "aaaa" the search
  // for "aa" starts at 0, 1, 2 and 3; the last start has no room for two letters.
  for (size_t From = 0; From <= Line.size() && M.FindInLine(Line, From, S, Pos, Length);
       From = NextCharStart(Line, Pos))
    Out.emplace_back(Pos, Length);
  return Out;
}

using P = std::pair<size_t, size_t>;

TEST(InFilesMatcher, FindsWhatTheOptionsSay) {
  struct TCase {
    const char* Why;
    const char* Text;
    const char* Line;
    TOptions Options;
    std::vector<P> Expected;
  };
  // Offsets and lengths count UTF-8 bytes. "STRASSE " takes 8 bytes, so "Straße" begins at 8, and
  // its two-byte ß makes the length 7. Ignoring case does not turn ß into SS, which is why the
  // first word is no match.
  const TCase Cases[] = {
      {"overlapping matches are all found", "aa", "aaaa", {}, {{0, 2}, {1, 2}, {2, 2}}},
      {"letter case counts", "Foo", "foo Foo", {}, {{4, 3}}},
      {"or not", "Foo", "foo FOO", {.Case = false}, {{0, 3}, {4, 3}}},
      {"beyond ASCII too", "straße", "STRASSE Straße", {.Case = false}, {{8, 7}}},
      {"whole words: neighbours are delimiters or the line's ends",
       "foo",
       "foo foo_bar barfoo (foo)",
       {.Whole = true},
       {{0, 3}, {20, 3}}},
      {"the backquote ends a word, the underscore does not", "a", "`a` _a_", {.Whole = true}, {{1, 1}}},
      {"plain text is plain", "a.c", "abc a.c", {}, {{4, 3}}},
      {"an expression is searched as typed", "a.c", "abc a.c", {.RegExpr = true}, {{0, 3}, {4, 3}}},
      {"alternatives", "cat|dog", "dog and cat", {.RegExpr = true}, {{0, 3}, {8, 3}}},
      {"an expression without case", "A+", "xaAy", {.Case = false, .RegExpr = true}, {{1, 2}, {2, 1}}},
      {"a line start matches once", "^", "ab", {.RegExpr = true}, {{0, 0}}},
      {"a line end matches once", "$", "ab", {.RegExpr = true}, {{2, 0}}},
      {"an empty line", "^$", "", {.RegExpr = true}, {{0, 0}}},
      {"the search steps over whole characters", ".", "é", {.RegExpr = true}, {{0, 2}}},
      {"whole words of an expression",
       "\\w+o",
       "foo boo-zoo xoo_",
       {.Whole = true, .RegExpr = true},
       {{0, 3}, {4, 3}, {8, 3}}},
      {"nothing is not found", "", "abc", {}, {}},
      {"plain text with a line break is in no line", "a\nb", "a\nb", {}, {}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(AllMatches(C.Text, C.Line, C.Options), C.Expected) << C.Why;
}

TEST(InFilesMatcher, ABadExpressionSaysWhere) {
  TInFilesMatcher M;
  try {
    M.Prepare("ab(c", true, false, true);
    FAIL() << "no error";
  } catch (const Exception& E) {
    // Offset 4 is the end of the four-character expression, where the parenthesis was still
    // missing.
    EXPECT_NE(E.Message.find("Invalid regular expression: missing closing parenthesis at offset 4"), std::string::npos)
        << E.Message;
  }
}

// A whole text is searched at once for plain text and line by line for expressions; both give
// one-based columns and lines, pass over hidden lines and know every kind of line break.
TEST(InFilesMatcher, ScanTextFindsLinesAndColumns) {
  const std::string Text = "one two\r\ntwo\rthree two\nlast";
  struct TCase {
    const char* Why;
    const char* Find;
    bool RegExpr, All;
    std::vector<bool> Hidden;
    std::vector<std::tuple<Integer, Integer, Integer, std::string>> Expected;  // X, Line, Length, text
  };
  const TCase Cases[] = {
      {"plain", "two", false, true, {}, {{5, 1, 3, "one two"}, {1, 2, 3, "two"}, {7, 3, 3, "three two"}}},
      {"an expression",
       "t\\w+",
       true,
       true,
       {},
       {{5, 1, 3, "one two"}, {1, 2, 3, "two"}, {1, 3, 5, "three two"}, {7, 3, 3, "three two"}}},
      {"the first only", "two", false, false, {}, {{5, 1, 3, "one two"}}},
      {"hidden lines are passed over",
       "two",
       false,
       true,
       {false, true},
       {{5, 1, 3, "one two"}, {7, 3, 3, "three two"}}},
      {"by expressions too", "two", true, true, {true, false, true}, {{1, 2, 3, "two"}}},
      {"the last line has no break", "last$", true, true, {}, {{1, 4, 4, "last"}}},
  };
  for (const TCase& C : Cases) {
    TInFilesMatcher M;
    M.Prepare(C.Find, true, false, C.RegExpr);
    TInFilesMatcher::TScratch S;
    TFileHits Hits;
    ScanText(Text, M, S, C.All, nullptr, C.Hidden.empty() ? nullptr : &C.Hidden, Hits);
    std::vector<std::tuple<Integer, Integer, Integer, std::string>> Got;
    for (const auto& H : Hits.Hits) Got.emplace_back(H.X, H.Line, H.Length, Hits.Texts[size_t(H.Text)]);
    EXPECT_EQ(Got, C.Expected) << C.Why;
  }
}

// A rewritten file keeps each line's own break and the file's encoding.
TEST(InFilesFile, RewritesInTheFormItWasRead) {
  struct TCase {
    const char* Why;
    std::string Bytes;
    std::string Text;      // as searched
    std::string Replaced;  // "é" in place of "e" in the text, written back
  };
  // A lone E9 byte is not valid UTF-8, so such a file is taken as 8-bit text even behind a
  // byte-order mark; the é put in as two bytes must then come out as the single byte E9.
  const TCase Cases[] = {
      {"mixed line breaks", "ab\r\ncd\ne\rf", "ab\r\ncd\ne\rf", "ab\r\ncd\né\rf"},
      {"UTF-8", "caf\xC3\xA9\ne\n", "caf\xC3\xA9\ne\n", "caf\xC3\xA9\n\xC3\xA9\n"},
      {"a byte-order mark stays",
       "\xEF\xBB\xBF"
       "e",
       "e", "\xEF\xBB\xBF\xC3\xA9"},
      {"8-bit text stays 8-bit", "caf\xE9 e", "caf\xC3\xA9 e", "caf\xE9 \xE9"},
      {"8-bit text behind a byte-order mark", "\xEF\xBB\xBF\xE9 e", "\xC3\xA9 e", "\xEF\xBB\xBF\xE9 \xE9"},
  };
  test::TTempFolder Dir;
  for (const TCase& C : Cases) {
    const std::string Name = Dir.Path("f.txt");
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // before Read opens the file.
    std::ofstream(Name, std::ios::binary) << C.Bytes;
    TInFilesFile F;
    ASSERT_TRUE(F.Read(Name)) << C.Why;
    EXPECT_EQ(F.Bytes, C.Bytes) << C.Why;
    EXPECT_EQ(std::string(F.Text()), C.Text) << C.Why;
    TTextLines Lines;
    Lines.Assign(F.Text());
    EXPECT_EQ(Lines.Text(), C.Text) << C.Why << ": the lines join as they were";
    // A line holds no break of its own, so changing it cannot disturb the break that Text() puts
    // back after it.
    for (AnsiString& L : Lines.Lines)
      if (auto P = L.rfind('e'); P != std::string::npos) L.replace(P, 1, "\xC3\xA9");
    AnsiString Out;
    ASSERT_TRUE(F.Encode(Lines.Text(), Out)) << C.Why;
    EXPECT_EQ(Out, C.Replaced) << C.Why;
  }
  // A character that 8-bit text cannot hold is refused, not mangled.
  std::ofstream(Dir.Path("8bit.txt"), std::ios::binary) << "caf\xE9";
  TInFilesFile F;
  ASSERT_TRUE(F.Read(Dir.Path("8bit.txt")));
  AnsiString Out;
  // Encode goes by the encoding that Read found, so the file has to be read first.
  EXPECT_FALSE(F.Encode("\xE2\x88\x80", Out));
  EXPECT_FALSE(F.Read(Dir.Path("missing.txt")));
}

}  // namespace
}  // namespace qw
