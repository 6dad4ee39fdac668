/*
 * Checks how GUIDs are parsed, formatted, ordered and hashed, mostly against one sample value.
 * Text is parsed at compile time by the constexpr constructor, and at run time by StringToGUID,
 * which raises EConvertError on bad input, and TryStringToGUID, which returns false.
 */
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Exceptions.h"

namespace qw {
namespace {

constexpr GUID Sample{"{AFC2251E-CC50-4C65-B58F-4C87F5F19584}"};
static_assert(Sample.D1 == 0xAFC2251E && Sample.D2 == 0xCC50 && Sample.D3 == 0x4C65);
// The last two groups of the text fill D4 in written order: B58F gives bytes 0 and 1, the final
// group bytes 2 to 7.
static_assert(Sample.D4[0] == 0xB5 && Sample.D4[1] == 0x8F && Sample.D4[7] == 0x84);
static_assert(Sample == GUID(0xAFC2251E, 0xCC50, 0x4C65, 0xB5, 0x8F, 0x4C, 0x87, 0xF5, 0xF1, 0x95, 0x84));

TEST(Guid, FormatsUpperCaseAndParsesBothCases) {
  EXPECT_EQ(GUIDToString(Sample), "{AFC2251E-CC50-4C65-B58F-4C87F5F19584}");
  EXPECT_EQ(StringToGUID("{afc2251e-cc50-4c65-b58f-4c87f5f19584}"), Sample);
  EXPECT_EQ(GUIDToString(GUID()), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_TRUE(GUID().IsEmpty());
  GUID Random = CreateGUID();
  EXPECT_EQ(StringToGUID(GUIDToString(Random)), Random);
  EXPECT_NE(CreateGUID(), Random);
}

TEST(Guid, MalformedTextIsRejected) {
  const char* Cases[] = {
      "",                                         // empty
      "AFC2251E-CC50-4C65-B58F-4C87F5F19584",     // no braces
      "{AFC2251E-CC50-4C65-B58F-4C87F5F1958}",    // one digit short
      "{AFC2251E-CC50-4C65-B58F-4C87F5F195844}",  // one digit long
      "{AFC2251E-CC50-4C65-B58F4C87-F5F19584}",   // dash in the wrong place
      "{AFC2251G-CC50-4C65-B58F-4C87F5F19584}",   // not hex
      "{AFC2251E-CC50-4C65-B58F-4C87F5F1958 }",   // blank
      "(AFC2251E-CC50-4C65-B58F-4C87F5F19584)",   // wrong brackets
  };
  for (const char* Text : Cases) {
    GUID G;
    // Both parsing functions must reject the same texts.
    EXPECT_FALSE(TryStringToGUID(Text, G)) << Text;
    try {
      StringToGUID(Text);
      // Reached when nothing was thrown; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << Text;
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message, "'" + AnsiString(Text) + "' is not a valid GUID value");
    }
  }
}

TEST(Guid, OrdersByFieldsAndHashes) {
  GUID A{"{00000001-0000-0000-0000-000000000000}"}, B{"{00000000-FFFF-0000-0000-000000000000}"};
  GUID C{"{00000000-0000-0000-0000-000000000001}"};
  EXPECT_LT(B, A);  // D1 decides before D2
  EXPECT_LT(C, B);
  EXPECT_LT(GUID(), C);
  std::unordered_set<GUID> Set{A, B, C, Sample};
  EXPECT_EQ(Set.size(), 4u);
  // The key is built anew, so the lookup needs equal values to have equal hashes.
  EXPECT_TRUE(Set.contains(GUID{"{00000000-0000-0000-0000-000000000001}"}));
}

}  // namespace
}  // namespace qw
