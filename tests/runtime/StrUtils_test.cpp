/*
 * Checks the text helpers: cutting tokens and quotes, natural ordering, changing string lists,
 * one-line storage of multi-line text, and two lookup lists. Most tests run a table of inputs and
 * expected results. Lists are flattened to one comma-separated text by Lines, so order and empty
 * entries show in a single comparison.
 */
#include "runtime/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/Exceptions.h"

namespace qw {
namespace {

// An empty entry shows as two commas in a row, so a, empty, b reads "a,,b".
AnsiString Lines(TStrings& L) {
  AnsiString S;
  for (Integer I = 0; I < L.Count(); ++I) S += (I ? "," : "") + L.Strings(I);
  return S;
}

TEST(RtStrUtils, PathsAndTokens) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("/x"), "/x/");
  EXPECT_EQ(AddTrailingBackslash("/x/"), "/x/");
  EXPECT_EQ(StripTrailingBackslash("/x//"), "/x/") << "one only";
  EXPECT_EQ(StripTrailingBackslash(""), "");

  struct {
    const char *Text, *Delimiter, *Token, *Rest;
  } const Cases[] = {{"a,b,c", ",", "a", "b,c"}, {"abc", ",", "abc", ""}, {"a::b", "::", "a", "b"},
                     {",a", ",", "", "a"},       {"a,b", "", "a,b", ""},  {"", ",", "", ""}};
  // FetchToken returns the part before the first delimiter and leaves what follows it in S. When
  // the delimiter is empty or not found, the whole text is the token and S ends up empty.
  for (const auto& C : Cases) {
    AnsiString S = C.Text;
    EXPECT_EQ(FetchToken(S, C.Delimiter), C.Token) << C.Text;
    EXPECT_EQ(S, C.Rest) << C.Text;
  }
  WideString W = u"x;y";
  EXPECT_EQ(ExtractToken(W, u";"), u"x");
  EXPECT_EQ(W, u"y");

  EXPECT_EQ(StripQuotes("'text'"), "text");
  EXPECT_EQ(StripQuotes("'text"), "text");
  // The closing quote goes only when it is the same character as the opening one. A text that does
  // not open with a quote keeps its last one, as the next line shows.
  EXPECT_EQ(StripQuotes("\"text'"), "text'");
  EXPECT_EQ(StripQuotes("text'"), "text'");
  EXPECT_EQ(StripQuotes("'"), "");

  Integer N = -1;
  EXPECT_TRUE(TryGetIntAfterPrefix("MID12", "mid", N));
  EXPECT_EQ(N, 12);
  EXPECT_FALSE(TryGetIntAfterPrefix("mid12", "mid", N)) << "the text is compared with the upper-cased prefix";
  EXPECT_FALSE(TryGetIntAfterPrefix("MID", "mid", N));
  EXPECT_FALSE(TryGetIntAfterPrefix("MIDx", "mid", N));
  EXPECT_TRUE(CharInSet('b', TSysCharSet{'a', 'b'}));
  // Where char is signed this character is negative, so the set test must not use it as an index
  // unconverted.
  EXPECT_FALSE(CharInSet('\xE9', TSysCharSet{'a', 'b'}));
  EXPECT_EQ(ReplaceChar('\\', '/', "a\\b\\c"), "a/b/c");
  EXPECT_EQ(WideToAnsiString(u"Größe"), "Größe");
}

// Runs of digits compare by their value, so file2 comes before file10. Texts that are equal that
// way are settled by plain comparison: "007" comes before "7" because '0' is below '7'. With case
// counted, "Z" comes before "a", as capitals have the lower codes.
TEST(RtStrUtils, NaturalOrder) {
  struct {
    const char *A, *B;
    bool CaseSensitive;
    Integer Expected;
  } const Cases[] = {
      {"file2", "file10", false, -1},
      {"file10", "file2", false, 1},
      {"x9y", "x10y", false, -1},
      {"a01", "a1", false, -1},  // equal by value: the plain comparison decides
      {"abc", "abc1", false, -1},
      {"ABC", "abd", false, -1},
      {"ABC", "abc", false, 0},
      {"ABC", "abc", true, -1},
      {"abc", "ABD", true, 1},
      {"", "a", false, -1},
      {"a", "", false, 1},
      {"", "", false, 0},
      {"  a2", "a10", false, -1},
      {"a 10", "a9", false, 1},
      {"a b", "ab", false, -1},  // blanks do not count; plain decides
      {"v1.10", "v1.9", false, 1},
      {"007", "7", false, -1},
      {"x100", "x99z", false, 1},
      {"Z", "a", false, 1},
      {"Z", "a", true, -1},
      {"item_2", "item 2", false, 1},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CompareTextNatural(C.A, C.B, C.CaseSensitive), C.Expected)
        << C.A << " vs " << C.B << (C.CaseSensitive ? " (case)" : "");
    // The table is run again through the second routine with the arguments swapped. The sign must
    // flip, since sorting relies on both directions agreeing.
    EXPECT_EQ(CompareStringsNatural(C.B, C.A, C.CaseSensitive), -C.Expected) << C.B << " vs " << C.A;
  }
  std::vector<std::string> Names = {"f10", "f2", "f1", "F3", "f20", "f"};
  std::sort(Names.begin(), Names.end(),
            [](const std::string& A, const std::string& B) { return CompareTextNatural(A, B, false) < 0; });
  // Ignoring case puts F3 between f2 and f10, and the bare "f" comes before the names it begins.
  EXPECT_EQ(Names, (std::vector<std::string>{"f", "f1", "f2", "F3", "f10", "f20"}));
}

TEST(RtStrUtils, StringListHelpers) {
  TStringList L;
  L.Add("first");
  // The parts are added behind what the list already holds; two delimiters in a row give an empty
  // entry.
  SplitToStrings("a;;b", ';', &L);
  EXPECT_EQ(Lines(L), "first,a,,b");
  L.Clear();
  // A delimiter at the very end starts no further entry, and an empty text adds none at all. In
  // the third call the line break splits although the delimiter is a semicolon.
  SplitToStrings("a;", ';', &L);
  SplitToStrings("", ';', &L);
  SplitToStrings("x\ny", ';', &L);
  EXPECT_EQ(Lines(L), "a,x,y");

  L.Clear();
  for (const char* S : {"a", "  ", "", "\t", "b"}) L.Add(S);
  // Lines of blanks or tabs alone count as empty too.
  DeleteEmptyLines(&L);
  EXPECT_EQ(Lines(L), "a,b");

  TStringList Sorted;
  Sorted.SetSorted(true);
  for (const char* S : {"b", "a", "ç"}) Sorted.Add(S);
  UpperCaseStrings(&Sorted);
  EXPECT_TRUE(Sorted.Sorted());
  EXPECT_EQ(Lines(Sorted), "A,B,Ç");

  Integer Changes = 0;
  // Attached only now, so the additions and the upper-casing above are not counted.
  Sorted.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  ChangeStrings(&Sorted, [](TStrings* List) {
    // Entries are assigned by index while sorting is off, so Z and Y stay where they are put until
    // the run ends and the list is sorted again.
    List->SetStrings(0, "Z");
    List->SetStrings(1, "Y");
  });
  EXPECT_EQ(Lines(Sorted), "Y,Z,Ç");
  EXPECT_EQ(Changes, 1) << "one change for the whole run";
  // The exception reaches the caller, yet the list must be left sorted and with no update still
  // open.
  EXPECT_THROW(ChangeStrings(&Sorted, [](TStrings*) { throw EAbort("stop"); }), EAbort);
  EXPECT_TRUE(Sorted.Sorted()) << "sorted again after a failure";
  EXPECT_EQ(Sorted.UpdateCount(), 0);
}

// The mark doubles itself: ~ becomes ~~, a CR LF pair becomes ~1 and | becomes ~2. Thus the
// literal text "~1" is stored as "~~1" and is not read back as a line break. A CR or LF standing
// alone is kept as it is.
TEST(RtStrUtils, OneLineStorageOfMultiLineText) {
  struct {
    const char *Text, *Line;
  } const Cases[] = {
      {"a~b\r\nc|d", "a~~b~1c~2d"}, {"", ""}, {"~1", "~~1"}, {"a\rb\nc", "a\rb\nc"}, {"||", "~2~2"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(EncodeMultiLineText(C.Text), C.Line) << C.Text;
    EXPECT_EQ(DecodeMultiLineText(C.Line), C.Text) << C.Line;
  }
  EXPECT_EQ(DecodeMultiLineText("end~"), "end~") << "a final ~ is kept";
  EXPECT_EQ(DecodeMultiLineText("a~xb"), "ab") << "an unknown pair stands for nothing";
}

TEST(RtStrUtils, FastStringListFoldsAsciiOnly) {
  TFastStringList L;
  L.SetSorted(true);
  for (const char* S : {"b", "B", "a", "[", "_"}) L.Add(S);
  // Five strings go in and four stay. Folded to 'B' (0x42), b sorts before '[' (0x5B) and '_'
  // (0x5F); folded to lower case it would sort after them.
  EXPECT_EQ(L.Count(), 4) << "b and B are one string";
  EXPECT_EQ(Lines(L), "a,b,[,_") << "letters fold to upper case, so they sort before [ and _";
}

TEST(RtStrUtils, HashStringList) {
  THashStringList Names(false);
  TObject A, B;
  Names.AddObject("NAME", &A);
  Names.AddObject("Name", &B);
  TObject* Found = nullptr;
  EXPECT_TRUE(Names.Find("name", Found));
  EXPECT_EQ(Found, &A) << "the first object stays";
  EXPECT_EQ(Names.BucketOf("name"), Names.BucketOf("NAME"));
  // The number is kept in the place of the object pointer and read back by a cast; it must never
  // be followed as a pointer.
  Names.Add("Other", 42);
  EXPECT_TRUE(Names.Find("OTHER", Found));
  EXPECT_EQ(reinterpret_cast<NativeInt>(Found), 42);
  // The third argument takes the entry out once it has been found.
  EXPECT_TRUE(Names.Find("other", Found, true));
  EXPECT_FALSE(Names.Contains("Other")) << "removed by the find";
  Names.AddObject("Third", &A);
  // Two names hold this object, the first entry and "Third"; a single call must drop both.
  Names.RemoveObject(&A);
  EXPECT_FALSE(Names.Contains("Name"));
  EXPECT_FALSE(Names.Contains("Third"));

  THashStringList Exact(true);
  Exact.AddObject("Name", &A);
  EXPECT_TRUE(Exact.Contains("Name"));
  EXPECT_FALSE(Exact.Contains("NAME"));
  Exact.Clear();
  EXPECT_FALSE(Exact.Contains("Name"));

  // The hash: CRC-16 (0x1021, start 0xFFFF) of the length byte and the characters, low 10 bits.
  EXPECT_EQ(Exact.BucketOf(""), 0xE1F0 & 1023);
  EXPECT_EQ(Exact.BucketOf("A"), 0x76DB & 1023);
  // Many names spread over the buckets.
  std::vector<int> Used(THashStringList::BucketCount, 0);
  for (int I = 0; I < 4096; ++I) ++Used[size_t(Exact.BucketOf("Symbol" + std::to_string(I)))];
  // Ten bits give 1024 buckets, so 4096 names average four each. An even random spread would leave
  // about 19 empty, which puts 900 well below what a sound hash reaches.
  EXPECT_GT(std::count_if(Used.begin(), Used.end(), [](int N) { return N > 0; }), 900);
}

}  // namespace
}  // namespace qw
