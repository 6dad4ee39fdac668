#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "bindings/Binding.h"
#include "bindings/MessageRecords.h"
#include "platform/Messages.h"

namespace qw {

namespace {

using namespace bind;

class Messages : public test::BindingTest {
protected:
  void SetUp() override {
    BindingTest::SetUp();  // the operating system's unit first, as at start-up
    RegisterUnit(Messages_2007());
  }
};

}  // namespace

TEST_F(Messages, TheUnitsTotals) {
  const TTotals T = CountEntries(Messages_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 179u);
  EXPECT_EQ(T[size_t(TKind::Property)], 629u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 405u);
  EXPECT_EQ(T[size_t(TKind::Routine)] + T[size_t(TKind::Member)] + T[size_t(TKind::Class)] +
                T[size_t(TKind::Variable)] + T[size_t(TKind::Event)] + T[size_t(TKind::Interface)],
            0u);
  // Every name reads the value this unit gives it: the three the operating system's unit
  // registered first have the same values.
  for (const TEntry& E : Messages_2007().Entries) {
    if (E.Kind != TKind::Constant) continue;
    Variant V;
    GetRegisteredConstantValue(E.Name, V);
    EXPECT_EQ(V.AsInt64(), E.Value.Int) << E.Name;
  }
}

TEST_F(Messages, FieldsArePlacesInTheMessagesBytes) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // A new record is all zeros.
      {"var R; begin R := TWMMenuChar; Result := Format('%d %d %d %s', [R.Msg, R.MenuFlag, R.Result,"
       " BoolToStr(R.User = #0, True)]) end",
       "0 0 0 True"},
      {"var R; begin R := TWMActivate; Result := R.Minimized end", "False"},
      // Halves of a parameter are its bytes: setting one leaves the other.
      {"var R; begin R := TMessage; R.WParam := -1; Result := Format('%d %d', [R.WParamLo, R.WParamHi]);"
       " R.WParamHi := 0; Result := Result + Format(' %d %d', [R.WParam, R.WParamLo]) end",
       "65535 65535 65535 65535"},
      {"var R; begin R := TMessage; R.Result := $12345678; R.ResultLo := 1;"
       " Result := Format('%x %x %x', [R.Result, R.ResultHi, R.LParam]) end",
       "12340001 1234 0"},
      // The same bits read by the type of the field.
      {"var M, S; begin M := TWMMouse; M.XPos := $FFFF; S := TWMSize; S.Width := $FFFF;"
       " Result := Format('%d %d', [M.XPos, S.Width]) end",
       "-1 65535"},
      {"var R; begin R := TWMSysCommand; R.Key := $8000; Result := R.XPos end", "-32768"},
      {"var R; begin R := TWMParentNotify; R.ChildID := 7; R.XPos := 1; R.YPos := 2;"
       " Result := Format('%d %d %d', [R.Value, R.Value1, R.Value2]) end",
       "7 7 131073"},
      {"var R; begin R := TWMDDE_Ack; R.PackedVal := $00050003; Result := Format('%d %d', [R.App, R.Topic]) end",
       "3 5"},
      // Unaligned fields of the system-error record.
      {"var R; begin R := TWMSystemError; R.Unused := -1; R.Result := 5; R.ErrSpec := 9;"
       " Result := Format('%d %d %d', [R.ErrSpec, R.Unused, R.Result]) end",
       "9 -1 5"},
      // One byte each beside the menu flag.
      {"var R; begin R := TWMMenuChar; R.MenuFlag := $1234; R.User := 'A'; R.Unused := 7;"
       " Result := Format('%s %d %x', [R.User, R.Unused, R.MenuFlag]) end",
       "A 7 1234"},
      // A setter keeps the low bytes of what it is given; Boolean fields take any non-zero.
      {"var R; begin R := TWMCommand; R.ItemID := $12345; Result := R.ItemID end", "9029"},
      {"var R; begin R := TWMEnable; R.Enabled := True; Result := R.Enabled end", "True"},
      // Records are independent of each other.
      {"var A, B; begin A := TWMKey; B := TWMKey; A.CharCode := 13; Result := B.CharCode end", "0"},
      // Records of twelve bytes have no result.
      {"var R; begin R := TWMMoving; R.Result := 1 end", "!Undeclared identifier: Result"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Messages, NumbersKeepTheirValuesAndSmallestTypes) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"Format('%d %d', [WM_SETTINGCHANGE, WM_WININICHANGE])", "26 26"},
      {"Format('%d %d', [EM_SETLIMITTEXT, EM_LIMITTEXT])", "197 197"},
      {"Format('%d %d %d', [LBN_ERRSPACE, CBN_ERRSPACE, VarType(LBN_ERRSPACE)])", "-2 -1 16"},
      {"Format('%x %x', [WM_MOUSEFIRST, WM_MOUSELAST])", "200 20A"},
      {"PSM_PAGEINFO - WM_USER", "100"},
      {"Format('%d %d %d', [VarType(WM_NULL), VarType(WM_APP), WM_APP])", "17 18 32768"},
      {"Format('%x %x', [WM_IME_KEYLAST, WM_DDE_LAST])", "10F 3E8"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Script), C.Result) << C.Script;
}

// A record crosses to the window system's message and back as the same four words.
TEST(MessageRecords, CrossToTheWindowSystemsMessage) {
  TMessageBytes Record;
  const Integer Words[4] = {WM_SIZE, -1, -2, 7};
  std::memcpy(Record.Bytes, Words, sizeof Words);
  TMessage M = NativeMessage(Record);
  EXPECT_EQ(M.Msg, UINT(WM_SIZE));
  EXPECT_EQ(M.WParam, WPARAM(0xFFFFFFFFu));
  EXPECT_EQ(M.LParam, LPARAM(-2));
  M.Result = -3;
  StoreMessage(Record, M);
  Integer Back[4];
  std::memcpy(Back, Record.Bytes, sizeof Back);
  EXPECT_EQ(Back[3], -3);
  EXPECT_EQ(Back[1], -1);
}

}  // namespace qw
