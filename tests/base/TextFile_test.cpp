// A text file's format: its encoding, byte-order mark and line break are read from its bytes, and
// writing the text back in that format gives the same bytes.
#include "base/TextFile.h"

#include <gtest/gtest.h>

#include "support/Mutate.h"

namespace qw {
namespace {

using namespace std::string_literals;

// Each row is decoded, compared with the expected format and text, then encoded again and compared
// with the original bytes, so a wrong guess in either direction shows.
TEST(TextFileFormat, WhatIsReadIsWrittenBackAsItWas) {
  struct TCase {
    const char* Why;
    std::string Bytes;
    TTextEncoding Encoding;
    bool Mark;
    // The break found most often, and of equals the one seen first; LF stands in when the file has
    // none. Two CR LF against three LF gives LF, yet the mixed breaks stay in Text, so encoding
    // can still return the same bytes.
    std::string_view Break;
    std::string Text;
  } Cases[] = {
      {"a shell script", "#!/bin/sh\necho hi\n", teUtf8, false, "\n", "#!/bin/sh\necho hi\n"},
      {"CR LF", "a\r\nb\r\n", teUtf8, false, "\r\n", "a\r\nb\r\n"},
      {"old CR", "a\rb\r", teUtf8, false, "\r", "a\rb\r"},
      {"no break at all", "one line", teUtf8, false, "\n", "one line"},
      {"most lines decide", "a\r\nb\nc\nd\r\n e\n", teUtf8, false, "\n", "a\r\nb\nc\nd\r\n e\n"},
      {"a tie goes to the first", "a\r\nb\n", teUtf8, false, "\r\n", "a\r\nb\n"},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBFx\r\n", teUtf8, true, "\r\n", "x\r\n"},
      {"Windows-1252, every upper byte", "caf\xE9 \x80\x81\x9F\xFF\n", teWindows1252, false, "\n",
       "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81\xC5\xB8\xC3\xBF\n"},
      {"8-bit text behind a UTF-8 mark", "\xEF\xBB\xBF\xE9\r\n", teWindows1252, true, "\r\n", "\xC3\xA9\r\n"},
      {"UTF-16LE", "\xFF\xFE" "a\0\r\0\n\0=\xD8\0\xDE"s, teUtf16LE, true, "\r\n", "a\r\n\xF0\x9F\x98\x80"},
      {"UTF-16BE", "\xFE\xFF\0a\0\n\x20\xAC"s, teUtf16BE, true, "\n", "a\n\xE2\x82\xAC"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    TTextFileFormat F;
    const AnsiString Text = DecodeText(C.Bytes, F);
    EXPECT_EQ(Text, C.Text);
    EXPECT_EQ(F.Encoding, C.Encoding);
    EXPECT_EQ(F.ByteOrderMark, C.Mark);
    EXPECT_EQ(F.LineBreak, C.Break);
    EXPECT_EQ(F.Unwritable, "");
    AnsiString Bytes;
    ASSERT_TRUE(EncodeText(Text, F, Bytes));
    EXPECT_EQ(Bytes, C.Bytes);
  }
}

TEST(TextFileFormat, WhatCannotBeWrittenBackSaysWhy) {
  struct TCase {
    // FF FE 00 00 also begins with the UTF-16LE mark, so UTF-32 has to be recognised from all four
    // bytes.
    std::string Bytes;
    const char* Why;
  } Cases[] = {
      {"\xFF\xFE\0\0a\0\0\0"s, "UTF-32 text cannot be written back"},
      {"\xFF\xFE" "a\0\0\xD8" "b\0"s, "the UTF-16LE text is damaged"},  // a lone high surrogate
      {"\xFE\xFF\0a\0"s, "the UTF-16BE text is damaged"},                  // an odd last byte
  };
  for (const TCase& C : Cases) {
    TTextFileFormat F;
    DecodeText(C.Bytes, F);
    EXPECT_EQ(F.Unwritable, C.Why);
    AnsiString Bytes, Why;
    // The text is plain ASCII, so the refusal comes from the format that DecodeText left in F and
    // not from what is written.
    EXPECT_FALSE(EncodeText("a", F, Bytes, &Why));
    EXPECT_EQ(Why, C.Why);
  }
  // Here the format itself can be written; the text decides. The letter C3 A9 has a code in
  // Windows-1252, but E2 88 80 has none.
  TTextFileFormat Cp1252;
  DecodeText("caf\xE9", Cp1252);
  AnsiString Bytes, Why;
  EXPECT_FALSE(EncodeText("caf\xC3\xA9 \xE2\x88\x80", Cp1252, Bytes, &Why));
  EXPECT_EQ(Why, "the character \"\xE2\x88\x80\" (U+2200) has no code in Windows-1252");
}

// Whatever the bytes, a format that says it can be written back gives them back exactly.
TEST(TextFileFormat, AnyBytesComeBackExactlyOrAreMarkedUnwritable) {
  // The literals are split so that a hex escape does not swallow the letter after it, and the s
  // suffix keeps the zero bytes.
  const std::string Seed = "\xFF\xFE" "a\0\r\0\n\0=\xD8\0\xDE"s + "\xEF\xBB\xBF" "caf\xE9\r\nGr\xC3\xBC\xC3\x9F" "e\r";
  test::FuzzReader(test::TMutator(Seed, 11, {"\xFE\xFF", "\xFF\xFE", "\xEF\xBB\xBF", "\r", "\n", "\0"s}), 3000,
                   [](const std::string& Bytes) {
                     TTextFileFormat F;
                     const AnsiString Text = DecodeText(Bytes, F);
                     AnsiString Again;
                     if (F.Unwritable.empty()) EXPECT_TRUE(EncodeText(Text, F, Again) && Again == Bytes);
                   });
}

TEST(TextFileFormat, RepairedTextIsValidUtf8) {
  EXPECT_EQ(RepairUtf8("plain \xC3\xA9"), "plain \xC3\xA9");
  // Bytes that form no UTF-8 sequence are read one by one as Windows-1252: E9 becomes U+00E9, 80
  // the euro sign and C3 U+00C3.
  EXPECT_EQ(RepairUtf8("caf\xE9 \x80 \xC3"), "caf\xC3\xA9 \xE2\x82\xAC \xC3\x83");
  EXPECT_EQ(RepairUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC") << "an encoded surrogate is no character";
}

}  // namespace
}  // namespace qw
