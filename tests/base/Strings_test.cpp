/*
 * Pins down the behaviour of the string functions, from UTF-8 and UTF-16 conversion through
 * Pascal-style editing, comparison and wrapping to number parsing. Most tests walk a table whose
 * rows pair an input with its expected result, and calls that do not fit the table's shape follow
 * it. SCOPED_TRACE, or text streamed into the expectation, names the failing row in several of the
 * loops. The tests share no state and can run in any order.
 */
#include "base/Strings.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/Utf16.h"
#include "support/MessageOf.h"

namespace qw {
namespace {

TEST(Strings, Utf8AndUtf16RoundTrip) {
  const char* Texts[] = {"", "plain", "\u00e9t\u00e9 \u0416 \u20ac", "\U0001F600 and \U00010348", "nul\0inside"};
  for (const char* T : Texts) {
    SCOPED_TRACE(T);
    EXPECT_EQ(WideToUtf8(Utf8ToWide(T)), T);
  }
  // The round trip would also pass if both conversions made matching mistakes, so each direction
  // is checked against a literal too. U+1F600 is four bytes in UTF-8 and a surrogate pair in
  // UTF-16.
  EXPECT_EQ(Utf8ToWide("\u00e9\U0001F600"), u"\u00e9\U0001F600");
  EXPECT_EQ(WideToUtf8(u"\u00e9\U0001F600"), "\u00e9\U0001F600");
}

TEST(Strings, MalformedTextBecomesReplacementCharacters) {
  // The first input is split into two literals because a hex escape takes in every hex digit after
  // it, and 'b' is one. In the last row E2 expects a continuation byte but meets '(', so E2 is
  // replaced, '(' is kept and the stray A1 is replaced on its own.
  const struct {
    std::string_view Utf8;
    std::u16string_view Expected;
  } Cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},                                      // a byte that starts nothing
      {"\xC3", u"\uFFFD"},                                // truncated at the end
      {"\xE2\x82", u"\uFFFD\uFFFD"},                      // truncated: each byte replaced
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2(\xA1", u"\uFFFD(\uFFFD"},                    // a bad continuation byte is read again
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf8ToWide(C.Utf8), C.Expected);

  const struct {
    std::u16string_view Wide;
    std::string_view Expected;
  } Lone[] = {
      {u"a\xD800", "a\uFFFD"},  // high surrogate at the end
      {u"\xDC00x", "\uFFFDx"},  // low surrogate first
      {u"\xD800\xD800\xDC00", "\uFFFD\U00010000"},
  };
  for (const auto& C : Lone) EXPECT_EQ(WideToUtf8(C.Wide), C.Expected);
}

// Unlike WideToUtf8, this pair of functions must lose nothing: a lone surrogate is passed through,
// so encoding the result again gives the same units.
TEST(Strings, Utf16CodePointsAndTheirUnits) {
  // Each text decodes to these code points; a surrogate without its partner stands for itself.
  const struct {
    std::u16string_view Text;
    std::u32string_view CodePoints;
  } Cases[] = {
      {u"a\U0001F600b", U"a\U0001F600b"},
      {u"\xD83D", U"\xD83D"},
      {u"\xDE00\xD83D", U"\xDE00\xD83D"},
      {u"\xD83D\xD83D\xDE00", U"\xD83D\U0001F600"},
  };
  for (const auto& C : Cases) {
    std::u32string Decoded;
    std::u16string Encoded;
    for (size_t I = 0; I < C.Text.size();) {
      Decoded += DecodeUtf16(C.Text, I);
      AppendUtf16(Encoded, Decoded.back());
    }
    EXPECT_EQ(Decoded, C.CodePoints);
    EXPECT_EQ(Encoded, C.Text) << "the units come back as they were";
  }
}

TEST(Strings, PascalEditingIsOneBasedAndClamped) {
  // An index below 1 is raised to 1 without shortening the count: (0, 2) gives "ab", not "a". A
  // count that runs past the end is cut, and a count of zero or less gives an empty string.
  const struct {
    int Index, Count;
    const char* Expected;
  } Copies[] = {{1, 3, "abc"}, {2, 2, "bc"}, {0, 2, "ab"}, {-5, 1, "a"}, {5, 10, "ef"},
                {6, 1, "f"},   {7, 1, ""},   {3, 0, ""},   {3, -1, ""}};
  for (const auto& C : Copies) EXPECT_EQ(Copy("abcdef", C.Index, C.Count), C.Expected);
  EXPECT_EQ(Copy("abcdef", 3), "cdef");
  EXPECT_EQ(Copy(u"\u00e9\u00e8x", 2, 5), u"\u00e8x");

  // Positions count from 1, which leaves 0 free to mean not found; an empty search text is not
  // found either. PosEx still counts from the start of the whole string, so a search from 4
  // reports 5. Start offsets of 0 and of 7, one past the end, find nothing.
  EXPECT_EQ(Pos("cd", "abcdcd"), 3);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(PosEx("cd", "abcdcd", 4), 5);
  EXPECT_EQ(PosEx("cd", "abcdcd", 0), 0);
  EXPECT_EQ(PosEx("cd", "abcdcd", 7), 0);
  EXPECT_EQ(Pos(u"c", u"abc"), 3);

  // Delete does not raise a low index as Copy does: index 0 leaves the string alone. Only an
  // overlong count is cut to what is there.
  const struct {
    int Index, Count;
    const char* Expected;
  } Deletes[] = {{2, 2, "adef"}, {1, 100, ""}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {6, 1, "abcde"}, {3, 0, "abcdef"}};
  for (const auto& C : Deletes) {
    AnsiString S = "abcdef";
    Delete(S, C.Index, C.Count);
    EXPECT_EQ(S, C.Expected);
  }
  // Insert clamps its index at both ends: 4 is the place just after "abc", and 99 ends up there
  // too.
  const struct {
    int Index;
    const char* Expected;
  } Inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"}, {-1, "XYabc"}};
  for (const auto& C : Inserts) {
    AnsiString S = "abc";
    Insert("XY", S, C.Index);
    EXPECT_EQ(S, C.Expected);
  }
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -3), "");
}

TEST(Strings, TrimRemovesBlanksAndControlCharacters) {
  // Trimming stops at the first character it must keep. 7F is not one of those removed, so it also
  // shields the 1F before it, although 1F is a control character.
  EXPECT_EQ(Trim(" \t\r\n\x01 a b \x1F\x7F "), "a b \x1F\x7F");
  EXPECT_EQ(TrimLeft("  a  "), "a  ");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\u00a0x"), "\u00a0x");  // bytes above 127 are text
  EXPECT_EQ(Trim(u"\t w \n"), u"w");
}

TEST(Strings, CaseMapping) {
  // These two map only ASCII letters; the accented letter comes back unchanged in both directions.
  EXPECT_EQ(UpperCase("abc \u00e9 xyz"), "ABC \u00e9 XYZ");
  EXPECT_EQ(LowerCase("ABC \u00c9"), "abc \u00c9");
  // Each row is checked both ways, so its capitals must map back to exactly the same small
  // letters. Final sigma is tested apart because it shares its capital with the ordinary sigma.
  const struct {
    const char* Lower;
    const char* Upper;
  } Pairs[] = {
      {"stra\u00dfe \u00e9\u00e8\u00ff", "STRA\u00dfE \u00c9\u00c8\u0178"},  // sharp s stays
      {"\u0101\u0107\u0142\u017e", "\u0100\u0106\u0141\u017d"},              // Latin Extended-A
      {"\u03b1\u03b2\u03c9\u03ac", "\u0391\u0392\u03a9\u0386"},              // Greek
      {"\u0436\u0451\u044f", "\u0416\u0401\u042f"},                          // Cyrillic
  };
  for (const auto& P : Pairs) {
    SCOPED_TRACE(P.Lower);
    EXPECT_EQ(AnsiUpperCase(P.Lower), P.Upper);
    EXPECT_EQ(AnsiLowerCase(P.Upper), P.Lower);
    EXPECT_EQ(WideToUtf8(WideUpperCase(Utf8ToWide(P.Lower))), P.Upper);
  }
  EXPECT_EQ(AnsiUpperCase("\u03c2"), "\u03a3");        // final sigma
  EXPECT_EQ(AnsiUpperCase("a\xFF\xC3"), "A\xFF\xC3");  // malformed bytes are kept
  EXPECT_EQ(AnsiUpperCase("\u4e2d\U0001F600"), "\u4e2d\U0001F600");
}

// Reduces a comparison result to -1, 0 or 1, so the table need not hold exact values such as byte
// differences.
int Sign(int V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

TEST(Strings, Comparisons) {
  const struct {
    const char* A;
    const char* B;
    int Str, Text, AnsiStr, AnsiText;
  } Cases[] = {
      {"abc", "abc", 0, 0, 0, 0},        {"abc", "ABC", 1, 0, -1, 0},  // small letters first for people, last for bytes
      {"a", "B", 1, -1, -1, -1},         {"ab", "abc", -1, -1, -1, -1},
      {"_", "a", -1, 1, -1, -1},  // CompareText compares capitals: '_' > 'A'
      {"\u00e9", "\u00c9", 1, 1, -1, 0}, {"\u00e9a", "\u00c9b", 1, 1, -1, -1},
      {"z", "\u00e9", -1, -1, -1, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " vs " + C.B);
    EXPECT_EQ(Sign(CompareStr(C.A, C.B)), C.Str);
    EXPECT_EQ(Sign(CompareText(C.A, C.B)), C.Text);
    EXPECT_EQ(Sign(AnsiCompareStr(C.A, C.B)), C.AnsiStr);
    EXPECT_EQ(Sign(AnsiCompareText(C.A, C.B)), C.AnsiText);
    EXPECT_EQ(Sign(WideCompareStr(Utf8ToWide(C.A), Utf8ToWide(C.B))), C.AnsiStr);
    EXPECT_EQ(Sign(WideCompareText(Utf8ToWide(C.A), Utf8ToWide(C.B))), C.AnsiText);
    EXPECT_EQ(SameText(C.A, C.B), C.Text == 0);
    EXPECT_EQ(AnsiSameText(C.A, C.B), C.AnsiText == 0);
  }
  EXPECT_EQ(CompareStr("b", "a"), 1);             // the difference of the bytes
  EXPECT_TRUE(AnsiSameText("\u03c2", "\u03a3"));  // final sigma is a sigma
}

TEST(Strings, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

  // The call takes the quoted part off the front of Src and leaves the view just after the closing
  // quote. Text that does not start with the quote gives an empty result and leaves Src where it
  // was.
  std::string_view Src = "'it''s' rest";
  EXPECT_EQ(AnsiExtractQuotedStr(Src, '\''), "it's");
  EXPECT_EQ(Src, " rest");
  Src = "no quote";
  EXPECT_EQ(AnsiExtractQuotedStr(Src, '\''), "");
  EXPECT_EQ(Src, "no quote");

  // Unquoted text comes back whole here, whereas AnsiExtractQuotedStr returns an empty string for
  // it.
  const struct {
    const char* In;
    const char* Out;
  } Dequoted[] = {
      {"'abc'", "abc"}, {"'a''b'", "a'b"}, {"abc", "abc"},
      {"''", ""},       {"", ""},          {"'abc", "'abc"},  // no closing quote: kept as it is
      {"'ab'c", "ab"},                                        // text after the closing quote is dropped
  };
  for (const auto& C : Dequoted) EXPECT_EQ(AnsiDequotedStr(C.In, '\''), C.Out) << C.In;
}

TEST(Strings, StringReplace) {
  // Without rfReplaceAll only the first match changes. In "aaa" the search goes on after the first
  // "aa", where a single 'a' is left, hence "ba". An empty Old matches nowhere.
  const struct {
    const char* S;
    const char* Old;
    const char* New;
    TReplaceFlags Flags;
    const char* Expected;
  } Cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", {rfReplaceAll}, "a+b+c"},
      {"aAaA", "a", "x", {rfReplaceAll}, "xAxA"},
      {"aAaA", "a", "x", {rfReplaceAll, rfIgnoreCase}, "xxxx"},
      {"\u00c9t\u00e9", "\u00e9", "e", {rfReplaceAll, rfIgnoreCase}, "ete"},
      {"aaa", "aa", "b", {rfReplaceAll}, "ba"},  // no overlaps
      {"abc", "", "x", {rfReplaceAll}, "abc"},
      {"abc", "abc", "", {}, ""},
      {"abc", "b", "bb", {rfReplaceAll}, "abbc"},  // replacements are not searched again
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.S);
    EXPECT_EQ(StringReplace(C.S, C.Old, C.New, C.Flags), C.Expected);
  }
}

TEST(Strings, LineBreaksAndWrapping) {
  // CR followed by LF is one break, but LF followed by CR is two, which is why an empty line
  // appears between d and e.
  EXPECT_EQ(AdjustLineBreaks("a\rb\nc\r\nd\n\re", tlbsCRLF), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(AdjustLineBreaks("a\r\nb\rc", tlbsLF), "a\nb\nc");

  // The '|' makes the inserted breaks visible. A break goes after a blank or hyphen, never before
  // it, and a word longer than MaxCol is left whole until the next break character.
  const TSysCharSet Breaks{' ', '-'};
  const struct {
    const char* Line;
    int MaxCol;
    const char* Expected;
  } Cases[] = {
      {"The quick brown fox", 10, "The quick |brown fox"},
      {"short", 10, "short"},
      {"averyveryverylongword and more", 10, "averyveryverylongword |and more"},
      {"one two  three", 8, "one two  |three"},  // further blanks stay with the line
      {"well-known fact", 8, "well-|known |fact"},
      {"say 'a b c d e' end", 8, "say |'a b c d e' |end"},  // quoted text is not broken
      {"ab|cd ef gh", 5, "ab|cd ef |gh"},                   // an existing break restarts the count
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(WrapText(C.Line, "|", Breaks, C.MaxCol), C.Expected);
  }
  EXPECT_EQ(WrapText("\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9", "|", Breaks, 5),
            "\u00e9\u00e9\u00e9 |\u00e9\u00e9\u00e9");  // columns count characters
  // The short form supplies its own newline and break characters.
  EXPECT_EQ(WrapText("aaa bbb", 4), "aaa \nbbb");
}

TEST(Strings, Delimiters) {
  // The result is the 1-based place of the last character found in the set, here the second dot; 0
  // means none.
  EXPECT_EQ(LastDelimiter("/.", "dir/file.tar.gz"), 13);
  EXPECT_EQ(LastDelimiter("\\", "dir/file"), 0);
  EXPECT_TRUE(IsDelimiter("/.", "a/b", 2));
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 1));
  // An index outside the text, on either side, is simply not a delimiter.
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 4));
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 0));
}

TEST(Strings, IntegersAsText) {
  // The lowest value is written as a subtraction because its digits without the sign do not fit
  // the type.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64(-9223372036854775807 - 1)), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The digit count is a minimum, so -1 still shows all eight digits of its 32 bits.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 0), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(Strings, StrToIntReadsTheClassLibraryForms) {
  // Hexadecimal text may fill all 32 bits and is taken as a bit pattern, so $FFFFFFFF is -1.
  // Decimal text must lie in the signed range, so 2147483648 is refused below.
  const struct {
    const char* Text;
    Integer Value;
  } Valid[] = {
      {"0", 0},
      {"123", 123},
      {"  42", 42},
      {"-42", -42},
      {"+42", 42},
      {"007", 7},
      {"$FF", 255},
      {"$ff", 255},
      {"0x1f", 31},
      {"0XFF", 255},
      {"x10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& C : Valid) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(StrToInt(C.Text), C.Value);
  }
  // Leading spaces are allowed, but not a tab, a trailing space or a space after the sign.
  const char* Invalid[] = {"",  " ",  "12 ", "1.5", "abc", "2147483648", "-2147483649", "$100000000",
                           "$", "0x", "--1", "1e3", "+",   "- 1",        "\t1",         "$G"};
  for (const char* Text : Invalid) {
    SCOPED_TRACE(Text);
    // The 99 shows that a failed TryStrToInt leaves its output untouched.
    Integer V = 99;
    EXPECT_FALSE(TryStrToInt(Text, V));
    EXPECT_EQ(V, 99);
    EXPECT_EQ(StrToIntDef(Text, -7), -7);
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt("12x"); }), "'12x' is not a valid integer value");
}

TEST(Strings, StrToInt64UsesTheFullWidth) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), MaxInt64);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), -MaxInt64 - 1);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  // The same text gives -1 as a 32-bit Integer; with 64 bits the top bit is not reached and the
  // value stays positive.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  EXPECT_EQ(StrToInt64Def("$10000000000000000", 5), 5);
  EXPECT_THROW(StrToInt64("x"), EConvertError);
}

TEST(Strings, Booleans) {
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  // Besides the two words in any case, a number counts as true unless it is zero, fractions
  // included.
  const struct {
    const char* Text;
    bool Value;
  } Valid[] = {{"True", true}, {"true", true}, {"FALSE", false}, {"-1", true},
               {"0", false},   {"2.5", true},  {"0.0", false}};
  for (const auto& C : Valid) EXPECT_EQ(StrToBool(C.Text), C.Value) << C.Text;
  bool B;
  EXPECT_FALSE(TryStrToBool("yes", B));
  EXPECT_TRUE(StrToBoolDef("", true));
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToBool("maybe"); }), "'maybe' is not a valid boolean value");
}

}  // namespace
}  // namespace qw
