/*
 * Runs scripts against the bindings that win_imp registers, checking the number of entries, the
 * value of two constants, the typeface list and which messages a script may send.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "support/FormTestKit.h"

namespace qw {

namespace {

using namespace bind;

// The typefaces come from the screen object, which the class library's start-up makes.
class WinImp : public test::BindingTest {
protected:
  struct TForms : test::FormTest {
    using FormTest::SetUpTestSuite;
  };
  static void SetUpTestSuite() { TForms::SetUpTestSuite(); }
};

}  // namespace

TEST_F(WinImp, TheUnitsTotals) {
  const TTotals T = CountEntries(win_imp());
  EXPECT_EQ(T[size_t(TKind::Routine)], 4u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 7u);
  // $436 is 1078 and $105 is 261, together 1339.
  EXPECT_EQ(Eval("EM_EXLINEFROMCHAR + HELP_PARTIALKEY"), "1339");
}

TEST_F(WinImp, ScriptsListTypefacesAndSendOnlyMessagesOfPlainNumbers) {
  // GetFontNames appends without clearing, so the second call doubles the count and the first name
  // returns at index N.
  EXPECT_EQ(Run("var L, N; begin L := TStringList.Create; GetFontNames(L); N := L.Count; GetFontNames(L);"
                " Result := BoolToStr((N > 0) and (L.Count = 2 * N) and (L[0] = L[N]), True) end"),
            "True");
  EXPECT_EQ(Eval("SendMessage(123456, EM_CANUNDO, 0, 0) + SendMessageA(123456, EM_UNDO, 0, 0)"), "0");
  // $C is WM_SETTEXT, whose last argument is a pointer, so 4096 would be read as an address.
  EXPECT_EQ(Eval("SendMessageW(123456, $000C, 0, 4096)"),
            "!Message $C may carry addresses and is not sent from scripts");
}

}  // namespace qw
