// Hostile text given to the conversions and parsers of text input: format strings with huge
// widths, missing or out-of-range arguments, numbers, dates, GUIDs, variants from strings, text
// file bytes, INI files and the settings store's file. Each is read or refused through the
// library's errors, without a crash or a huge allocation.
#include <gtest/gtest.h>

#include <limits>

#include "support/Mutate.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Guid.h"
#include "base/IniFiles.h"
#include "base/SettingsStore.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TextFile.h"
#include "base/Variant.h"

namespace qw::test {
namespace {

// Fragments for the mutator to splice in: widths at and beyond the 32-bit limit, stars that take
// their width from the arguments, and argument indexes past the end.
const std::vector<std::string> FormatTokens = {
    "%",    "%*",   "*", "%:", "%2147483647:d", "%-",    "%999999999d", "%.999999999f", "%*.*f", "%4294967295d",
    "%0:s", "%-*s", ".", "-",  "%.*s",          "%99:x", "%%",          "%m",           "%p",    "%n",
    "%e"};

TEST(TextInputFuzz, HostileFormatStringsAreRefusedAsConvertErrors) {
  AnsiString Text = "text";
  FuzzReader(TMutator("%d %s %5.2f %-10s %x %*d %1:s %u %e %g %n %m %.3s %8.4e", 1, FormatTokens), 4000,
             [&](const std::string& Fmt) {
               // The arguments mix integers, strings, floats and a currency, so a changed
               // specifier often meets a value of the wrong kind. Their number is fixed, so added
               // specifiers run out of arguments.
               Format(Fmt, {42, Text, 3.25, "left", 255, 5, 7, Int64(-9), 1e300, -0.0, 12345.678,
                            Currency::FromRaw(123456789), "abcdef", 2.5e-300});
             });
  FuzzReader(TMutator("#,##0.00;(#,##0.00);'zero' 0.###E+00", 2, {"E+", "E-999", "#", "0", ";", "'", "\""}), 2000,
             [](const std::string& Fmt) {
               FormatFloat(Fmt, 1234567.891);
               FormatFloat(Fmt, -1e300);
               // The lowest raw value has no positive counterpart in 64 bits, which matters to
               // code that drops the sign before it formats digits.
               FormatCurr(Fmt, Currency::FromRaw(std::numeric_limits<Int64>::min()));
             });
  FuzzReader(TMutator("dddd, mmmm d, yyyy hh:nn:ss.zzz am/pm 'q' \"x\" c ddddd tt gg e", 3,
                      {"'", "\"", "ampm", "a/p", "mmmm", "zzz", "gg", "yyyy"}),
             2000, [](const std::string& Fmt) {
               FormatDateTime(Fmt, 45000.75);
               FormatDateTime(Fmt, -693593.5);
               // This lies about 0.86 seconds before the next whole day, where rounding the time
               // could carry into the date.
               FormatDateTime(Fmt, 2958465.99999);
             });
}

TEST(TextInputFuzz, DigitPlaceholdersAfterAnExponentShowNothing) {
  // Placeholders after the exponent's own zeros must add nothing, so both patterns have to give
  // equal text.
  EXPECT_EQ(FormatFloat("0E+00#", 12.5), FormatFloat("0E+00", 12.5));
  EXPECT_EQ(FormatFloat("#.0E-0##0", -0.125), FormatFloat("#.0E-0", -0.125));
}

TEST(TextInputFuzz, HostileWidthsAndPrecisionsAreRefusedWithoutHugeAllocations) {
  // The largest Integer is the value where the format spells out its width or precision, and
  // becomes the width or precision itself where the format has a star.
  for (const char* Fmt : {"%2147483647d", "%*d", "%.2147483647d", "%.*s", "%-*d", "%*.*f", "%.*x"})
    EXPECT_THROW(Format(Fmt, {std::numeric_limits<Integer>::max(), 1, 1.5}), EConvertError) << Fmt;
  // With a single argument, a star uses up the 1 and leaves no value to print; the indexed forms
  // point past the end, and the last format runs out at its second specifier.
  for (const char* Fmt : {"%*d", "%-*d", "%*.*f", "%1:*d", "%99:d", "%2147483648:d", "%d %d %d %d"})
    EXPECT_THROW(Format(Fmt, {1}), EConvertError) << Fmt;
}

TEST(TextInputFuzz, NumbersDatesAndGuidsFromHostileText) {
  const std::vector<std::string> NumberTokens = {
      "e",   "E",   "e99999", "e-99999", "$", "0x", "-", "+", ".", ",", "9999999999999999999999",
      "INF", "NaN", " ",      "/",       ":"};
  // The Try forms come first because StrToFloat raises on text it cannot read, which would end the
  // callback before they had run.
  FuzzReader(TMutator("-1234567.125e-3", 4, NumberTokens), 3000, [](const std::string& S) {
    Extended F = 0;
    TryStrToFloat(S, F);
    Currency C;
    TryStrToCurr(S, C);
    Integer I = 0;
    TryStrToInt(S, I);
    Int64 L = 0;
    TryStrToInt64(S, L);
    bool B = false;
    TryStrToBool(S, B);
    StrToFloat(S);
  });
  // The seed is the largest 32-bit Integer in hexadecimal, so one more digit is enough to
  // overflow.
  FuzzReader(TMutator("$7FFFFFFF", 5, NumberTokens), 1000, [](const std::string& S) { StrToInt(S); });
  FuzzReader(TMutator("12/31/2024 23:59:59.999", 6, NumberTokens), 3000, [](const std::string& S) {
    TDateTime D = 0;
    TryStrToDate(S, D);
    TryStrToTime(S, D);
    StrToDateTime(S);
  });
  FuzzReader(TMutator("{AFC2251E-CC50-4C65-B58F-4C87F5F19584}", 7, {"-", "{", "}", "g", "0"}), 2000,
             [](const std::string& S) {
               GUID G;
               // Mutated text may still be a GUID; then printing it and reading it back must give
               // the same value.
               if (TryStringToGUID(S, G)) {
                 EXPECT_EQ(StringToGUID(GUIDToString(G)), G);
               }
               StringToGUID(S);
             });
}

TEST(TextInputFuzz, VariantsFromHostileStrings) {
  const TVarType Types[] = {varSmallint, varInteger, varSingle, varDouble,   varCurrency, varDate,  varBoolean,
                            varShortInt, varByte,    varWord,   varLongWord, varInt64,    varOleStr};
  // The seeds sit at limits of the target types: the lowest Smallint, a double too large for a
  // single, and the largest Currency.
  for (const char* Seed : {"-32768", "1.5e308", "12/31/2024 12:00", "True", "922337203685477.5807"})
    FuzzReader(TMutator(Seed, 8, {"e999", "$", "-", "9999999999999999999", ".", "/", ":"}), 300,
               [&](const std::string& S) {
                 Variant V(S);
                 for (TVarType T : Types) {
                   // Each conversion has its own try, so a refusal by one type does not keep the
                   // later types from being tested. Only the library's Exception counts as a
                   // refusal.
                   try {
                     VarAsType(V, T);
                   } catch (const Exception&) {}
                 }
               });
}

TEST(TextInputFuzz, TextFileBytesAlwaysDecodeToValidLines) {
  // The mark promises UTF-8, but the lone E9 is not valid there, so the text is read as
  // Windows-1252 and the mark is still removed.
  TTextEncoding Marked;
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                       "caf\xE9",
                       &Marked),
            "caf\xC3\xA9");
  EXPECT_EQ(Marked, teWindows1252);
  // The seed holds all three line breaks and UTF-8 sequences of two, three and four bytes, so
  // mutations can cut through each of them.
  std::string Seed =
      "\xEF\xBB\xBF"
      "first line\r\nGr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC\rthird\n\xF0\x9F\x98\x80 end";
  FuzzReader(TMutator(Seed, 9), 3000, [](const std::string& Bytes) {
    TTextEncoding Encoding;
    AnsiString Text = DecodeText(Bytes, &Encoding);
    TTextEncoding Again;
    // Decoding the result a second time tests its validity: text that was not UTF-8 would fall
    // back to Windows-1252, which the next check rules out.
    DecodeText(JoinLines(SplitLines(Text)), &Again);
    EXPECT_NE(Again, teWindows1252) << Escaped(Bytes);
  });
}

TEST(TextInputFuzz, DamagedIniAndSettingsFilesAreReadOrRefused) {
  const std::vector<std::string> Tokens = {
      "[",      "]",      "=",      "\"",      "\\", "\\x", "\\xZZ", "hex:", "hex(99999999999):",
      "dword:", "qword:", "multi:", "expand:", ",",  "@",   ";",     "\n"};
  // The seed includes a line with an empty name, a key without an equals sign and a name with
  // spaces around it.
  FuzzReader(TMutator("; comment\n[Section]\nName=Value\n Spaced = x \n[Other]\n=empty\nKey\n", 10, Tokens), 2000,
             [](const std::string& Text) {
               TMemIniFile Ini("");
               TStringList Lines;
               Lines.SetText(Text);
               Ini.SetStrings(&Lines);
               TStringList Sections, Values;
               Ini.ReadSections(&Sections);
               // Sections are read by the names the file object itself reported, however damaged
               // those are.
               for (Integer I = 0; I < Sections.Count(); ++I) Ini.ReadSectionValues(Sections[I], &Values);
               Ini.GetStrings(&Lines);
             });
  // One value of each written form: plain, expanded and multiple strings, dword, the largest
  // 64-bit qword, hex with and without a type number, and a quoted key name with an escape.
  std::string Store =
      "[]\n@=\"root\"\n[Software\\Quillwork]\n\"Name\"=\"a\\\\b\\\"c\\x41\\n\"\n\"Path\"=expand:\"%HOME%/x\"\n"
      "\"List\"=multi:\"one\",\"two\"\n\"N\"=dword:42\n\"Q\"=qword:18446744073709551615\n\"B\"=hex:01,ff\n"
      "\"T\"=hex(9):00,01\n[\"Odd\\x0Akey\"]\n";
  // A key path 100,000 levels deep, where code that recurses once per level could run out of
  // stack. Parse must return an empty root and not raise.
  std::string Deep = "[";
  for (int I = 0; I < 100000; ++I) Deep += "k\\";
  EXPECT_TRUE(TSettingsStore::Parse(Deep + "]\n\"V\"=dword:1\n", "deep.reg")->Keys.empty());  // refused alone
  FuzzReader(TMutator(Store, 11, Tokens), 3000, [](const std::string& Text) {
    // If Parse raises, the callback ends here. Once it accepts a text, what Format writes from the
    // tree must be readable again; the two trees are not compared.
    std::unique_ptr<TKeyNode> Root = TSettingsStore::Parse(Text, "store.reg");
    EXPECT_NO_THROW(TSettingsStore::Parse(TSettingsStore::Format(*Root), "again.reg")) << Escaped(Text);
  });
}

}  // namespace
}  // namespace qw::test
