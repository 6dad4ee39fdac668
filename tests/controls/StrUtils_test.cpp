#include <gtest/gtest.h>

#include "controls/StrUtils.h"

namespace qw {
namespace {

TEST(XPStrUtils, StripAccelCharsFindsTheLastSingleAmpersand) {
  struct {
    const char* In;
    const char* Out;
    Integer Pos;
  } const Cases[] = {
      {"&File", "File", 1},
      {"Save && &Close", "Save & Close", 8},  // the doubled one stays once; C follows the single
      {"No accelerator", "No accelerator", 0},
      {"Tail&", "Tail", 5},  // a final "&" points past the end
      {"&&", "&", 0},
      {"a&b&c", "abc", 3},
  };
  for (const auto& C : Cases) {
    AnsiString S = C.In;
    EXPECT_EQ(StripAccelChars(S), C.Pos) << C.In;
    EXPECT_EQ(S, C.Out) << C.In;
    EXPECT_EQ(RemoveAccelChars(C.In), C.Out);
  }
  WideString W = u"\u00c4&\u00d6l";
  EXPECT_EQ(StripAccelCharsW(W), 2);
  EXPECT_EQ(W, u"\u00c4\u00d6l");
}

TEST(XPStrUtils, RemoveTrailingBackslashRemovesOne) {
  EXPECT_EQ(RemoveTrailingBackslash("C:\\dir\\\\"), "C:\\dir\\");
  EXPECT_EQ(RemoveTrailingBackslash("/tmp/"), "/tmp");
  EXPECT_EQ(RemoveTrailingBackslash("name"), "name");
  EXPECT_EQ(RemoveTrailingBackslash(""), "");
}

TEST(XPStrUtils, NaturalCompareText) {
  struct {
    const char* A;
    const char* B;
    Integer Expected;
  } const Cases[] = {
      {"item9", "item10", -1},                     // runs compared by value
      {"item10", "item9", 1},  {"2.5", "10", -1},  // number texts by value
      {"Abc", "aBC", 0},                           // only letter case differs
      {"a 1", "a1", 0},                            // only spaces differ, with digits
      {"abc", "abd", -1},      {"x-2", "x-10", -1},
      {"-5", "3", -1},         {"v1.10", "v1.9", -1},  // "1.10" and "1.9" are number texts: 1.1 < 1.9
      {"same", "same", 0},
  };
  for (const auto& C : Cases) EXPECT_EQ(NaturalCompareText(C.A, C.B), C.Expected) << C.A << " vs " << C.B;
}

}  // namespace
}  // namespace qw
