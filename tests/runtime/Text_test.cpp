/*
 * Exercises text helpers with literal input, mostly as tables of cases whose rows a loop checks
 * one by one. Token readers and the letter stepper change their argument in place, so those tests
 * look at both the result and what is left of the text. File reading is run twice over: against
 * real files in a temporary folder, and against a small in-memory host that feeds the text reader
 * through callbacks. Read errors don't come back from the reading call itself but wait in the I/O
 * result, which the file tests query afterwards.
 */
#include "runtime/Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/StringList.h"
#include "support/TestSupport.h"
#include "base/TextRec.h"
#include "host-contract/VFSAPI.h"

namespace qw {

using namespace VFSAPI;

namespace {

TEST(RtUtilText, Comparisons) {
  EXPECT_TRUE(StringsEqual("Abc", "aBC"));
  EXPECT_FALSE(StringsEqual("abc", "abd"));
  EXPECT_FALSE(StringsEqual("é", "É")) << "ASCII letters only";
  EXPECT_TRUE(SameString("a", "A", false));
  EXPECT_FALSE(SameString("a", "A", true));
  EXPECT_TRUE(TokenEqual(" Net1 ", "NET1"));
  EXPECT_FALSE(TokenEqual("Net1", "Net 1"));
  // Digit runs compare by value: 2 is less than 10, although the character "2" sorts after "1".
  EXPECT_EQ(SortedListBoxCompareCaseSensitive("file2", "file10"), -1);
  EXPECT_EQ(SortedListBoxCompareCaseSensitive("a", "A"), 1);
}

TEST(RtUtilText, EdgesPaddingAndQuotes) {
  // Rows are chosen at the edges: empty text, a mark already present, a width too small. Spare
  // room that can't be halved goes to the right, so CenterCh of "ab" to 5 splits 3 fillers into 1
  // and 2. Cropping " abc def" to 5 takes " abc " and then drops the outer blanks. A single quote
  // mark doesn't count as a quoted text, so Quote wraps it and UnQuote leaves it alone.
  struct {
    AnsiString Got;
    const char* Expected;
  } const Cases[] = {
      {AddTrailingChar("", ';'), ";"},
      {AddTrailingChar("a;", ';'), "a;"},
      {AddTrailingChar("a", ';'), "a;"},
      {RemoveTrailingChar("a;;", ';'), "a;"},
      {AddLeadingChar("", '_'), ""},
      {AddLeadingChar("_a", '_'), "_a"},
      {AddLeadingChar("a", '_'), "_a"},
      {AddAnySlash(""), "/"},
      {AddAnySlash("a\\"), "a\\"},
      {AddAnySlash("a"), "a/"},
      {RemoveStartSlash("\\a"), "a"},
      {RemoveStartSlash("//a"), "/a"},
      {CharStr('x', 3), "xxx"},
      {CharStr('x', -1), ""},
      {PadRightCh("ab", '.', 5), "ab..."},
      {PadLeftCh("ab", '.', 5), "...ab"},
      {PadRight("abcdef", 3), "abcdef"},
      {RightJust("7", 3), "  7"},
      {LeftJust("7", 3), "7  "},
      {PadLeft("", 2), "  "},
      {Center("ab", 10), "    ab    "},
      {CenterCh("ab", '*', 5), "*ab**"},
      {Center("abc", 2), "abc"},
      {TrimLead(" \ta "), "a "},
      {TrimTrail(" a \r\n"), " a"},
      {CropStringToLength(" abc def", 5), "abc"},
      {IndentString(2), "  "},
      {Quote(""), "\"\""},
      {Quote("\""), "\"\"\""},
      {Quote("\"a\""), "\"a\""},
      {Quote("a"), "\"a\""},
      {UnQuote("\"a\""), "a"},
      {UnQuote("\""), "\""},
      {UnQuote("\"a"), "\"a"},
      {QuoteWith("a", '\''), "'a'"},
      {UnQuoteWith("'a'", '\''), "a"},
      {ConvertPCharToString(nullptr), ""},
      {ConvertPCharToString("p"), "p"},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Expected);

  // TrimPChar takes over a new[] buffer: the tests below free just the pointer it returns, so its
  // argument has to come from new[] and must not be used afterwards.
  auto NewText = [](const char* S) {
    auto* P = new AnsiChar[std::strlen(S) + 1];
    std::strcpy(P, S);
    return P;
  };
  AnsiChar* P = TrimPChar(NewText("  a b \t "));
  EXPECT_STREQ(P, "a b \t") << "only blanks are trimmed";
  delete[] P;
  P = TrimPChar(NewText("    "));
  EXPECT_STREQ(P, "");
  delete[] P;
  EXPECT_EQ(TrimPChar(nullptr), nullptr);
  // 70000 characters are more than a 16-bit length can count (65535).
  const AnsiString Long(70000, 'x');
  P = TrimPChar(NewText((" " + Long + " ").c_str()));
  EXPECT_EQ(std::strlen(P), Long.size()) << "no length limit";
  delete[] P;
}

TEST(RtUtilText, Tokens) {
  // The reader skips the bracket and blank in front, takes the quoted part without its quotes, and
  // also consumes the comma and blank behind it. That leaves "c )", whose closing bracket goes
  // with the next token.
  AnsiString Text = "( 'a b', c )", Token;
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "a b");
  EXPECT_EQ(Text, "c )");
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "c");
  EXPECT_EQ(Text, "");
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "");

  Text = "'unclosed rest";
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "unclosed rest");
  // An opening bracket ends a token just as a comma does, and is consumed with it.
  Text = "f(x,y)";
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "f");
  EXPECT_EQ(Text, "x,y)");
  // Here an empty pair of quotes is an empty token. The pointer version further down treats the
  // same input differently.
  Text = "'' next";
  ReadToken(Text, Token);
  EXPECT_EQ(Token, "");
  EXPECT_EQ(Text, "next");

  // The token stops at 255 characters, but the other 45 are consumed too and do not turn up as the
  // next token.
  Text = std::string(300, 'k') + " tail";
  ReadTokenFromString(Text, Token);
  EXPECT_EQ(Token.size(), 255u);
  EXPECT_EQ(Text, "tail");

  const AnsiChar* P = "''";
  ReadTokenFromPChar(P, Token);
  EXPECT_EQ(Token, "'") << "the character after an opening quote is always taken";
  EXPECT_STREQ(P, "");
  // After the opening quote the second one is taken as text, and the run ends at the quote before
  // x. The blank in front of that quote is dropped from the token, and the pointer stops just
  // behind it.
  P = "'' next 'x'";
  ReadTokenFromPChar(P, Token);
  EXPECT_EQ(Token, "' next") << "and the token runs on to the next quote";
  EXPECT_STREQ(P, "x'");
  P = "(one, two)";
  ReadTokenFromPChar(P, Token);
  EXPECT_EQ(Token, "one");
  ReadTokenFromPChar(P, Token);
  EXPECT_EQ(Token, "two");
  EXPECT_STREQ(P, "");
}

TEST(RtUtilText, ControlStrings) {
  // In "R1 R2" the first group gives "C1 C2" and the second turns the 1 into 10; blanks around a
  // group and around its parts don't count. A "!" makes one group ignore case while the flag is
  // false. With no usable group at the start, the whole control text replaces the replacement text
  // wherever it occurs, in any letter case, or replaces the entire input if the replacement text
  // is empty.
  struct {
    const char *Text, *Control, *Replacement;
    bool IgnoreCase;
    const char* Expected;
  } const Cases[] = {
      {"Hello World", "{world=There}", "", false, "Hello World"},
      {"Hello World", "{!world=There}", "", false, "Hello There"},
      {"Hello World", "{world=There}", "", true, "Hello There"},
      {"aaa", "{a=aa}", "", false, "aaaaaa"},                  // substitutes are not searched again
      {"R1 R2", " {R=C} {1 = 10} ", "", false, "C10 C2"},      // groups apply in order
      {"x=y", "{x=1}{junk}{y=2}", "", false, "1=y"},           // a group without "=" ends the groups
      {"abc", "{ =z}{a=b}", "", false, "abc"},                 // an empty search text ends them too
      {"ab", "}{a=b", "", false, "ab"},                        // "}" before "{": no group
      {"Net1 and NET1", "GND", "net1", false, "GND and GND"},  // no groups: replacement by control
      {"x", "ctl", "", false, "ctl"},
      {"Größe x", "{!GRÖßE=Size}", "", false, "Size x"},  // letters fold beyond ASCII too
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ModifyStringByControlString(C.Text, C.Control, C.Replacement, C.IgnoreCase), C.Expected)
        << C.Text << " / " << C.Control;
  EXPECT_EQ(ModifyStringByControlStringW(u"ab", u"{b=c}", u"", false), u"ac");
}

TEST(RtUtilText, OlderWildcardTest) {
  // "?" is an ordinary character here and letter case is ignored. A star inside or at the front
  // may stand for nothing, but one at the end after other text needs at least one character, so
  // "A*" rejects "a" while a lone "*" accepts the empty text.
  struct {
    const char *Mask, *Text;
    bool Matches;
  } const Cases[] = {
      {"A*C", "abbc", true},
      {"*.PAS", "unit1.pas", true},
      {"A?C", "ABC", false},
      {"A?C", "A?C", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"ABC", "abc", true},
      {"ABC*", "abcdef", true},
      {"A*", "a", false},
      {"A*C", "abd", false},
      {"*X", "abc", false},
      {"A*B*C", "aXXbYYc", true},
      {"A**C", "axxc", true},
      {"AB", "ABC", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(CheckAgainstWildCard_Old(C.Mask, C.Text), C.Matches) << C.Mask << " " << C.Text;
}

TEST(RtUtilText, IncrementStringAsText) {
  // Letters count from A = 1 and the step is added to the leading letter. A sum above 26 keeps
  // that letter and puts the remainder behind it: X is 24, plus C is 27, so "X" becomes "XA". Text
  // that starts with a digit stays as it is, and so does any text when the step is empty.
  struct {
    const char *Text, *Step, *Expected;
  } const Cases[] = {
      {"R1", "A", "S1"}, {"Z3", "A", "ZA3"},  {"r1", "b", "t1"}, {"U1.2-3", "A", "V1.2-3"}, {"X", "C", "XA"},
      {"12", "A", "12"}, {"a_1", "A", "a_1"}, {"", "A", ""},     {"B2", "", "B2"},          {"z9", "z", "zz9"},
  };
  for (const auto& C : Cases) {
    AnsiString T = C.Text;
    IncrementStringAsText(T, C.Step);
    EXPECT_EQ(T, C.Expected) << C.Text << " + " << C.Step;
  }
}

TEST(RtUtilText, ReadTextFromFileKeepsLongLinesWhole) {
  test::TTempFolder Temp;
  const AnsiString Long(1000, 'L');
  // Binary mode keeps the line ends as written, and the temporary stream closes at the end of the
  // statement, so the file is complete before it is read.
  std::ofstream(Temp.Path("t.txt"), std::ios::binary) << "one\r\n" << Long << "\n\nlast";
  TStringList Lines;
  // Reading appends to the list: this entry plus four lines, the blank one and the unterminated
  // last one included, makes 5.
  Lines.Add("kept");
  ReadTextFromFile(Temp.Path("t.txt"), &Lines);
  ASSERT_EQ(Lines.Count(), 5);
  EXPECT_EQ(Lines.Strings(1), "one");
  EXPECT_EQ(Lines.Strings(2), Long);
  EXPECT_EQ(Lines.Strings(3), "");
  EXPECT_EQ(Lines.Strings(4), "last");
  EXPECT_EQ(IOResult(), 0);

  // Byte 80 is the euro sign in the Windows Western code page but a control character in Latin-1,
  // so it tells the two apart.
  std::ofstream(Temp.Path("latin.txt"), std::ios::binary) << "caf\xE9\r\n\x80";
  TStringList Latin;
  ReadTextFromFile(Temp.Path("latin.txt"), &Latin);
  EXPECT_EQ(Latin.Text(), "café\n€\n") << "8-bit Windows text comes in as UTF-8";

  ReadTextFromFile(Temp.Path("missing.txt"), &Lines);
  EXPECT_EQ(Lines.Count(), 5) << "nothing added";
  EXPECT_EQ(IOResult(), ioFileNotFound) << "the failure waits in the I/O result";
  EXPECT_EQ(IOResult(), 0) << "reading clears it";
}

// A host whose file system serves every file from memory.
const char* const HostText = "virtual 1\nvirtual 2\n";

// Copies the next part of the text and returns its size; 0 means the end. The count is capped by
// what is left, so the position can't pass the end and the subtraction can't wrap.
Integer ReadFromHost(TTextRec& F, void* Buffer, Integer Count) {
  auto& Pos = *static_cast<size_t*>(F.UserData);
  const size_t N = std::min(size_t(Count), std::strlen(HostText) - Pos);
  std::memcpy(Buffer, HostText + Pos, N);
  Pos += N;
  return Integer(N);
}

void* HostWithFileSystem(const char* Name) {
  // Static, because the file record keeps a pointer to it after the assign call has returned.
  static size_t Pos = 0;
  static void (*Assign)(void*, const AnsiChar*) = [](void* F, const AnsiChar*) {
    auto& Rec = *static_cast<TTextRec*>(F);
    // Rewinds, so that a file assigned later is read from its start.
    Pos = 0;
    Rec.UserData = &Pos;
    Rec.ReadFunc = ReadFromHost;
  };
  // The host offers this one procedure and answers null for any other name.
  return std::string_view(Name) == "VFSAPI_VFSAssign" ? reinterpret_cast<void*>(Assign) : nullptr;
}

TEST(RtUtilText, ReadTextFromFileThroughTheHostsFileSystem) {
  // The test creates no such file, so the two lines have to come from ReadFromHost. The host is
  // unbound right after the read to keep it out of later tests.
  BindVfsApiProcedures(&HostWithFileSystem);
  TStringList Lines;
  ReadTextFromFile("Project:/nowhere.txt", &Lines);
  BindVfsApiProcedures(nullptr);
  EXPECT_EQ(Lines.Text(), "virtual 1\nvirtual 2\n");
  EXPECT_EQ(IOResult(), 0);
}

}  // namespace
}  // namespace qw
