/*
 * Drives the Menus unit through scripts: shortcuts to text and back, menus built from items, click
 * handlers and the unit's global variables. The fixture registers the units before each test, then
 * Eval, Run or RunProgram takes an expression, a body or a whole program and returns its result as
 * text, which the test compares. Errors come back as text too, with an exclamation mark in front.
 * The scripts work on the same global variables as the C++ code, so a test can change state that
 * outlives it unless TearDown puts it back.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"
#include "bindings/Binding.h"
#include "ui/Menus.h"

namespace qw {

namespace {

class Menus : public test::BindingTest {
protected:
  void SetUp() override {
    // The base fixture is set up first; the units are added on top of it.
    BindingTest::SetUp();
    bind::RegisterUnit(Controls_2007());
    bind::RegisterUnit(Messages_2007());
    bind::RegisterUnit(Menus_2007());
  }
  void TearDown() override {
    // A script can assign this global, as TheUnitsVariables does with 'XYZ'. Without the reset the
    // tests that run later in the process would pick hotkeys from the changed set.
    ValidMenuHotkeys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    BindingTest::TearDown();
  }
};

}  // namespace

TEST_F(Menus, TheUnitsTotals) {
  const bind::TTotals T = bind::CountEntries(Menus_2007());
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 14u);
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 9u);
  EXPECT_EQ(T[size_t(bind::TKind::Constant)], 22u);
  EXPECT_EQ(T[size_t(bind::TKind::Event)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::Variable)], 3u);
  EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 0u);
  // The last value shows that an enumeration constant reaches a script as a byte variant, whose
  // type code is 17.
  EXPECT_EQ(Eval("Format('%s %s %s %d', [cHotkeyPrefix, cLineCaption, cDialogSuffix, VarType(maNone)])"),
            "& - ... 17");
}

TEST_F(Menus, ShortcutsTurnIntoTextAndBack) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"ShortCutToText(ShortCut(Ord('S'), [ssCtrl]))", "Ctrl+S"},
      {"ShortCutToText(ShortCut($74, [ssShift]))", "Shift+F5"},
      {"TextToShortCut('Shift+Ctrl+Del') = ShortCut($2E, [ssShift, ssCtrl])", "True"},
      {"TextToShortCut(ShortCutToText(ShortCut($71, [ssAlt]))) = ShortCut($71, [ssAlt])", "True"},
      {"TextToShortCut('no such key')", "0"},
      {"StripHotkey('&Open') + GetHotkey('E&xit') + BoolToStr(AnsiSameCaption('&Save', 'SAVE'), True)",
       "OpenxTrue"},
      // A key message of Ctrl+Z; no message is no shortcut.
      {"ShortCutFromMessage(nil)", "0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Script), C.Result) << C.Script;
  // 81 is the code of Q. The shift state prints as a bit set: ssShift is bit 0 and ssAlt bit 1, so
  // 1 + 2 gives 3.
  EXPECT_EQ(Run("var K, S; begin ShortCutToKey(ShortCut(Ord('Q'), [ssAlt, ssShift]), K, S);"
                " Result := Format('%d %d', [K, S]) end"),
            "81 3");
  EXPECT_EQ(Run("var M; begin M := TWMKey; M.Msg := WM_KEYDOWN; M.CharCode := $72;"
                " Result := ShortCutToText(ShortCutFromMessage(M)) end"),
            "F3");
}

// Menus built by the routines hold the items they were given, owned by the menu's owner; the
// items are found, walked, clicked and changed through the menu.
TEST_F(Menus, ScriptsBuildMenusFromItems) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var O, A, B, M; begin O := TComponent.Create(nil); A := TMenuItem.Create(nil); A.Caption := '&Open';"
       " B := TMenuItem.Create(nil); B.Caption := 'E&xit'; B.ShortCut := TextToShortCut('Ctrl+Q');"
       " M := NewMenu(O, 'MainMenu1', [NewSubMenu('&File', 0, 'File1', [A, NewLine, B], True)]);"
       " Result := Format('%s %d %d %s %s %d %s', [M.Name, M.Items.Count, M.Items[0].Count,"
       " M.Items[0].Items[2].Caption, BoolToStr(M.Items[0].Items[1].IsLine, True), O.ComponentCount,"
       " M.FindItem(TextToShortCut('Ctrl+Q'), fkShortCut).Caption]); O.Free end",
       "MainMenu1 1 3 E&xit True 5 E&xit"},
      {"var P, I, S; begin P := NewPopupMenu(nil, '', paCenter, False, [NewLine, NewLine]);"
       " S := ''; for I := 0 to P.Items.Count - 1 do S := S + P.Items.Items[I].Caption;"
       " Result := S + ' ' + IntToStr(P.Alignment) + BoolToStr(P.AutoPopup, True) end",
       "-- 2False"},
      {"var M, E, S; begin M := NewSubMenu('Top', 0, '', [NewLine, NewSubMenu('Sub', 0, 'Sub1', [NewLine], False)], True);"
       " E := M.GetEnumerator; S := ''; while E.MoveNext do S := S + E.Current.Caption;"
       " Result := S + BoolToStr(M.Find('sub').Enabled, True) + IntToStr(M.IndexOf(M.Find('Sub'))) end",
       "-SubFalse1"},
      {"var M, I; begin M := NewSubMenu('Top', 0, '', [NewLine], True); I := TMenuItem.Create(nil); M.Add(I);"
       " M.Insert(0, NewLine); Result := IntToStr(I.MenuIndex) + ' ' + BoolToStr(I.Parent = M, True); M.Remove(I);"
       " Result := Result + ' ' + IntToStr(M.Count) end",
       "2 True 2"},
      {"var M; begin M := NewSubMenu('Top', 0, '', [TStringList.Create], True) end",
       "!TStringList is not a TMenuItem"},
      {"var M; begin M := NewSubMenu('Top', 0, '', [NewLine], True); M.Items[0] := nil end", "!compile"},
      {"var M; begin M := NewSubMenu('Top', 0, '', [NewLine], True); M.Add(nil) end", "!A menu item is needed, not nil"},
  };
  for (const auto& C : Cases) {
    const std::string Got = Run(C.Script);
    // The text !compile is a marker, not a message: a row that carries it passes on any error,
    // whatever its wording. The string_view makes the test compare characters, where two plain
    // char pointers would compare addresses.
    if (std::string_view(C.Result) == "!compile") EXPECT_EQ(Got.substr(0, 1), "!") << C.Script;
    else EXPECT_EQ(Got, C.Result) << C.Script;
  }
}

// A script's click handler runs when the item is clicked; a shortcut message clicks the item it
// belongs to.
TEST_F(Menus, ItemsClickTheirHandlers) {
  // The text Save comes from A.Click alone. The message carries $78, which is not the item's
  // Ctrl+S, and the second call gets no message, so IsShortCut answers False twice.
  EXPECT_EQ(RunProgram("var Clicks;\n"
                       "procedure Clicked(Sender: TObject); begin Clicks := Clicks + Sender.Caption end;\n"
                       "function Test; var O, A, M, K; begin Clicks := ''; O := TComponent.Create(nil);"
                       " A := TMenuItem.Create(nil); A.Caption := 'Save'; A.ShortCut := ShortCut(Ord('S'), [ssCtrl]);"
                       " A.OnClick := Clicked; M := NewPopupMenu(O, 'Popup1', paLeft, True, [A]); A.Click;"
                       " K := TWMKey; K.Msg := WM_KEYDOWN; K.CharCode := $78;"
                       " Result := Clicks + BoolToStr(M.IsShortCut(K), True) + BoolToStr(M.IsShortCut(nil), True);"
                       " O.Free end;\nbegin\nend."),
            "SaveFalseFalse");
}

TEST_F(Menus, TheUnitsVariables) {
  EXPECT_EQ(Run("begin ValidMenuHotkeys := 'XYZ'; Result := ValidMenuHotkeys end"), "XYZ");
  // Reads the C++ variable itself, to show that the script's assignment went through to it and not
  // to a copy.
  EXPECT_EQ(ValidMenuHotkeys, "XYZ");
  // The list is searched while P still lives, since a popup menu is expected there from its
  // creation.
  EXPECT_EQ(Run("var P; begin P := TPopupMenu.Create(nil); Result := BoolToStr(PopupList.IndexOf(P) >= 0, True);"
                " P.Free end"),
            "True");
  EXPECT_EQ(Run("begin PopupList := TStringList.Create end"), "!PopupList takes a TPopupList");
}

}  // namespace qw
