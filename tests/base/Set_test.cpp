/*
 * Pins down Set, a set over a fixed range of ordinals with Pascal's operators, for enums, int and
 * char. A member's ordinal is its bit number in the integer and byte forms and its place in
 * iteration. Ordinals and bits beyond the range are dropped without an error.
 */
#include "base/Set.h"

#include <gtest/gtest.h>

#include <vector>

namespace qw {
namespace {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle, 4>;

// The fixed Byte type makes casts such as TWide(63) valid without a named enumerator. The range of
// 200 needs several machine words, and 63 and 64 lie on either side of a 64-bit boundary.
enum class TWide : Byte { First = 0, Middle = 100, Last = 199 };
using TWideSet = Set<TWide, 200>;

template <class S>
std::vector<typename S::value_type> Members(const S& Value) {
  return {Value.begin(), Value.end()};
}

TEST(Set, PascalAlgebra) {
  const TFontStyles Bold{fsBold}, BoldItalic{fsBold, fsItalic}, Underline{fsUnderline};
  // Include and Exclude change the set they are called on, hence the copies of the constants, and
  // their results chain. Excluding the absent fsUnderline changes nothing.
  const struct {
    TFontStyles Result, Expected;
    const char* What;
  } Cases[] = {
      {BoldItalic + Underline, {fsBold, fsItalic, fsUnderline}, "union"},
      {BoldItalic - Bold, {fsItalic}, "difference"},
      {BoldItalic - Underline, BoldItalic, "difference with no common member"},
      {BoldItalic * TFontStyles{fsItalic, fsUnderline}, {fsItalic}, "intersection"},
      {BoldItalic * Underline, {}, "disjoint intersection"},
      {TFontStyles(Bold).Include(fsStrikeOut), {fsBold, fsStrikeOut}, "include"},
      {TFontStyles(BoldItalic).Exclude(fsBold).Exclude(fsUnderline), {fsItalic}, "exclude"},
  };
  for (const auto& C : Cases) EXPECT_TRUE(C.Result == C.Expected) << C.What;

  // These compare by inclusion, not by size or value: the empty set and the set itself both count
  // as subsets.
  EXPECT_TRUE(Bold <= BoldItalic);
  EXPECT_FALSE(BoldItalic <= Bold);
  EXPECT_TRUE(BoldItalic >= Bold);
  EXPECT_TRUE(TFontStyles{} <= Bold);
  EXPECT_TRUE(Bold <= Bold);
  EXPECT_TRUE(Bold != BoldItalic);
  EXPECT_TRUE(BoldItalic.Contains(fsItalic));
  EXPECT_FALSE(BoldItalic.Contains(fsUnderline));
  EXPECT_TRUE(TFontStyles{}.Empty());
  EXPECT_FALSE(Bold.Empty());
  EXPECT_EQ(BoldItalic.Size(), 2);

  // S goes from {fsBold} to {fsBold, fsUnderline}, then {fsUnderline}, which the intersection
  // leaves as it is.
  TFontStyles S = Bold;
  S += Underline;
  S -= Bold;
  S *= TFontStyles{fsUnderline, fsItalic};
  EXPECT_TRUE(S == Underline);
}

TEST(Set, IteratesInOrderAcrossWords) {
  TWideSet S{TWide::Last, TWide(63), TWide(64), TWide::First, TWide::Middle};
  EXPECT_EQ(Members(S), (std::vector<TWide>{TWide::First, TWide(63), TWide(64), TWide::Middle, TWide::Last}));
  EXPECT_TRUE(Members(TWideSet{}).empty());
  EXPECT_FALSE(S.Contains(TWide(200)));  // beyond the range: never a member
  // Ignored, as 250 is beyond the range: the size stays 5.
  S.Include(TWide(250));
  EXPECT_EQ(S.Size(), 5);
}

TEST(Set, IntegerForm) {
  constexpr TFontStyles BoldUnderline{fsBold, fsUnderline};
  // Ordinals 0 and 2 set bits 0 and 2.
  static_assert(BoldUnderline.ToInteger() == 0b101);
  EXPECT_TRUE(TFontStyles::FromInteger(0b1010) == (TFontStyles{fsItalic, fsStrikeOut}));
  EXPECT_TRUE(TFontStyles::FromInteger(0xFFFFFFF0).Empty());  // bits beyond the range are dropped
  using TBits32 = Set<int, 32>;
  EXPECT_EQ((TBits32{0, 31}.ToInteger()), 0x80000001u);
}

TEST(Set, ByteForm) {
  static_assert(TFontStyles::ByteSize == 1);
  static_assert(Set<int, 9>::ByteSize == 2);
  // 17 bits would fit in three bytes, but that size is rounded up to four; 33 bits take just five.
  static_assert(Set<int, 17>::ByteSize == 4);
  static_assert(Set<int, 33>::ByteSize == 5);
  static_assert(TSysCharSet::ByteSize == 32);

  // Bits 0 and 3 make 1 + 8 = 9.
  EXPECT_EQ((TFontStyles{fsBold, fsStrikeOut}).ToBytes(), std::string("\x09", 1));
  TSysCharSet Switches{'-', '/'};
  std::string Bytes = Switches.ToBytes();
  ASSERT_EQ(Bytes.size(), 32u);
  EXPECT_EQ(Byte(Bytes[5]), 0xA0);  // '-' is 45 and '/' is 47: bits 5 and 7 of byte 5
  EXPECT_TRUE(TSysCharSet::FromBytes(Bytes) == Switches);

  // Where char is signed, the first two are negative; they must still count as 255 and 128 and so
  // come after 'a' in iteration.
  TSysCharSet High{'\xFF', '\x80', 'a'};
  EXPECT_TRUE(TSysCharSet::FromBytes(High.ToBytes()) == High);
  EXPECT_TRUE(High.Contains('\xFF'));
  EXPECT_EQ(Members(High), (std::vector<char>{'a', '\x80', '\xFF'}));

  EXPECT_TRUE(TFontStyles::FromBytes("").Empty());  // missing bytes are empty
  EXPECT_TRUE(TFontStyles::FromBytes("\xFF\xFF") == (TFontStyles{fsBold, fsItalic, fsUnderline, fsStrikeOut}));
  // Of the 320 bits given, only the first 200 are kept.
  EXPECT_TRUE(TWideSet::FromBytes(std::string(40, '\xFF')).Size() == 200);
}

}  // namespace
}  // namespace qw
