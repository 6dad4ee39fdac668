/*
 * Checks what scripts get from the clipboard unit: the totals of its registered entries by kind,
 * then its behaviour. Each script is run through the fixture and the text of its Result compared
 * with the one expected. A script that fails answers its error message after an exclamation mark,
 * so refusals sit in the same table as results.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

class Clipbrd : public test::BindingTest {};

}  // namespace

TEST_F(Clipbrd, TheUnitsTotals) {
  const bind::TTotals T = bind::CountEntries(Clipbrd_2007());
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::Member)], 8u);  // of 11: no window procedure, no handles
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 1u);
  EXPECT_EQ(T[size_t(bind::TKind::Property)], 3u);
  EXPECT_EQ(T[size_t(bind::TKind::Variable)], 2u);
}

TEST_F(Clipbrd, ScriptsPutTextAndComponentsOnTheClipboard) {
  // GetTextBuf given room for 4 characters copies three and leaves the last place for the
  // terminator, hence 3 and abc. CF_COMPONENT keeps 16 bits, so 65536 + 77 reads back as 77.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"begin Clipboard.AsText := 'copied'; Result := Clipboard.AsText + BoolToStr(Clipboard.HasFormat(1), True) end",
       "copiedTrue"},
      {"var S; begin Clipboard.SetTextBuf('abcdef'); Result := IntToStr(Clipboard.GetTextBuf(S, 4)) + S end", "3abc"},
      {"var C, O, N; begin C := TComponent.Create(nil); C.Tag := 9; Clipboard.SetComponent(C);"
       " O := TComponent.Create(nil); N := Clipboard.GetComponent(O, nil);"
       " Result := IntToStr(N.Tag) + IntToStr(O.ComponentCount) + BoolToStr(Clipboard.HasFormat(CF_COMPONENT), True) "
       "end",
       "91True"},
      {"begin Clipboard.Clear; Result := IntToStr(Clipboard.FormatCount) + IntToStr(Clipboard.Formats[0]) end", "00"},
      {"begin CF_COMPONENT := 65536 + 77; Result := CF_COMPONENT end", "77"},
      {"begin Clipboard.FormatCount := 2 end", "!Property does not exist or is readonly: FormatCount"},
      // An installed clipboard object is the application's; the one it replaced is the script's.
      {"var Mine, Old; begin Mine := TClipboard.Create; Old := SetClipboard(Mine); Mine.AsText := 'x';"
       " Result := BoolToStr(Clipboard = Mine, True); Old.Free end",
       "True"},
      {"var Mine; begin Mine := TClipboard.Create; SetClipboard(Mine); Mine.Free end",
       "!TClipboard is not the script's to free"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

}  // namespace qw
