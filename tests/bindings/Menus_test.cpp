/*
 * Tests what scripts can do with menus, from the unit's table of entries to building, searching,
 * merging and tidying menus. Most tests are tables of a script and the text it must return: the
 * fixture registers the units, the loop under the table runs each script, and a mismatch prints
 * the script that failed. An error raised in a script comes back as its message behind an
 * exclamation mark, so failures are compared like results. Scripts that build a menu under an
 * owner free that owner at the end, once the result text has been put together. The set of valid
 * hotkey characters is a global shared with the scripts and is restored after each test.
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
    // Base set-up comes before the units are registered, and TearDown goes the other way round,
    // with the base last.
    BindingTest::SetUp();
    bind::RegisterUnit(Controls_2007());
    bind::RegisterUnit(Messages_2007());
    bind::RegisterUnit(Menus_2007());
  }
  void TearDown() override {
    // Scripts below set this global to '123' and 'XYZ'. RethinkHotkeys picks from it, so a value
    // left behind would change the captions that later tests expect.
    ValidMenuHotkeys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    BindingTest::TearDown();
  }
};

}  // namespace

TEST_F(Menus, TheUnitsTotals) {
  // The counts are indexed by entry kind and are exact, so adding an entry to the unit or dropping
  // one means changing the number of its kind here.
  const bind::TTotals T = bind::CountEntries(Menus_2007());
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 14u);
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 9u);
  EXPECT_EQ(T[size_t(bind::TKind::Constant)], 22u);
  EXPECT_EQ(T[size_t(bind::TKind::Event)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::Variable)], 3u);
  EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 0u);
  EXPECT_EQ(T[size_t(bind::TKind::Member)], 51u);
  // and the root item of a menu, which scripts read as Items
  EXPECT_EQ(T[size_t(bind::TKind::Property)], 18u + 1u);
  // Three string constants and one enumeration value in one go; 17 is the variant type code of a
  // byte, the type in which maNone reaches the script.
  EXPECT_EQ(Eval("Format('%s %s %s %d', [cHotkeyPrefix, cLineCaption, cDialogSuffix, VarType(maNone)])"),
            "& - ... 17");
}

TEST_F(Menus, ShortcutsTurnIntoTextAndBack) {
  // The key codes are virtual keys: $74 is F5, $71 is F2 and $2E is Del. The rows that compare two
  // shortcuts show that the order of the modifiers in the text does not matter and that text made
  // from a shortcut reads back as the same one. Text that names no key gives 0, the value for no
  // shortcut.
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
  // K is the character code of Q, 81, and S the set of modifiers as bits, 1 for ssShift plus 2 for
  // ssAlt.
  EXPECT_EQ(Run("var K, S; begin ShortCutToKey(ShortCut(Ord('Q'), [ssAlt, ssShift]), K, S);"
                " Result := Format('%d %d', [K, S]) end"),
            "81 3");
  // The message is a record filled in by the script, with $72 as the key, and no modifier is
  // expected in the text.
  EXPECT_EQ(Run("var M; begin M := TWMKey; M.Msg := WM_KEYDOWN; M.CharCode := $72;"
                " Result := ShortCutToText(ShortCutFromMessage(M)) end"),
            "F3");
}

// Menus built by the routines hold the items they were given, owned by the menu's owner; the
// items are found, walked, clicked and changed through the menu.
TEST_F(Menus, ScriptsBuildMenusFromItems) {
  // The enumerator row reads a line's caption, which is a dash, then Sub, giving -Sub; Find
  // ignores case, the submenu was built disabled, and its index is 1. In the popup row the two
  // lines give two dashes and paCenter prints as 2. In the first row the 5 counts the menu, its
  // File1 item and the three items below it, all owned by O.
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
      {"var M; begin M := NewSubMenu('Top', 0, '', [NewLine], True); M.Add(nil) end", "!Add: Item needs an object, not nil"},
  };
  for (const auto& C : Cases) {
    const std::string Got = Run(C.Script);
    // For the !compile marker only the leading exclamation mark is checked, because the wording of
    // that error is not part of the test; the other rows must match to the letter.
    if (std::string_view(C.Result) == "!compile") EXPECT_EQ(Got.substr(0, 1), "!") << C.Script;
    else EXPECT_EQ(Got, C.Result) << C.Script;
  }
}

// A script's click handler runs when the item is clicked; a shortcut message clicks the item it
// belongs to.
TEST_F(Menus, ItemsClickTheirHandlers) {
  // A whole program is needed here because the click handler is a procedure of its own, which an
  // expression or a single body cannot declare. The key $78 is F9 while the item has Ctrl+S, so
  // the message matches nothing, and nil matches nothing either.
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

// Merging shows a second main menu's items among the first one's by group index, and the menus'
// automatic hotkeys and line reduction, handles, separators and reading order work from scripts.
TEST_F(Menus, MergedMenusHotkeysLinesAndHandles) {
  // In the group row B asks for 1 but follows A's 3 and becomes 3; raising C, in front of both, to
  // 5 lifts them to 5. In the first hotkey row S and A are taken by the marked captions, so Set up
  // gets its e, and the second caption marked with S passes over S and a to v. The second
  // RethinkHotkeys answers False because nothing is left to change.
  const struct {
    // The scripts run in one test, and the '123' that one row puts in ValidMenuHotkeys stays until
    // TearDown. A new row that expects letters as hotkeys must stand before it or set the
    // characters itself.
    const char* Script;
    // In the line row the six digits are the items' visibility: 011010 hides the first and last
    // lines and keeps one of the middle pair, and once the second command is hidden that line ends
    // the menu and goes too, giving 010000. In the row that returns 1 1 0 4 5, InsertNewLineAfter
    // finds the line just put before B and reuses it, so two items and three lines make 5. The
    // help context 7 comes from the parent, as the child has none.
    const char* Result;
  } Cases[] = {
      // Groups stay in ascending order: an item inserted after a higher group joins it, and the
      // items after one whose group rises follow it up.
      {"var M, A, B, C; begin M := TMenuItem.Create(nil); A := TMenuItem.Create(nil); A.GroupIndex := 3;"
       " M.Add(A); B := TMenuItem.Create(nil); B.GroupIndex := 1; M.Add(B); C := TMenuItem.Create(nil); M.Insert(0, C);"
       " C.GroupIndex := 5; Result := Format('%d %d %d', [C.GroupIndex, A.GroupIndex, B.GroupIndex]) end",
       "5 5 5"},
      // Hotkeys: the first free valid character of each caption; a duplicate one moves on.
      {"var M, I, S; begin M := NewSubMenu('Top', 0, '', [NewLine], True); for I := 0 to 3 do M.Add(TMenuItem.Create(nil));"
       " M.Items[1].Caption := '&Save'; M.Items[2].Caption := 'Save &As'; M.Items[3].Caption := 'Set up';"
       " M.Items[4].Caption := '&Save all'; S := BoolToStr(M.RethinkHotkeys, True);"
       " for I := 0 to M.Count - 1 do S := S + ' ' + M.Items[I].Caption; Result := S + ' ' + BoolToStr(M.RethinkHotkeys, True) end",
       "True - &Save Save &As S&et up Sa&ve all False"},
      {"var M; begin ValidMenuHotkeys := '123'; M := NewSubMenu('Top', 0, '', [TMenuItem.Create(nil)], True);"
       " M.Items[0].Caption := 'Open 2'; M.RethinkHotkeys; Result := M.Items[0].Caption end",
       "Open &2"},
      // Lines: those at the ends and a second one in a row are hidden, a needed one shown again.
      {"var M, I, S; begin M := NewSubMenu('Top', 0, '', [NewLine, TMenuItem.Create(nil), NewLine, NewLine,"
       " TMenuItem.Create(nil), NewLine], True); M.Items[3].Visible := False; M.Items[2].Visible := False;"
       " S := BoolToStr(M.RethinkLines, True) + ' '; for I := 0 to M.Count - 1 do S := S + IntToStr(Ord(M.Items[I].Visible));"
       " M.Items[4].Visible := False; M.RethinkLines; S := S + ' ';"
       " for I := 0 to M.Count - 1 do S := S + IntToStr(Ord(M.Items[I].Visible)); Result := S end",
       "True 011010 010000"},
      {"var M, A, B; begin A := TMenuItem.Create(nil); B := TMenuItem.Create(nil); M := NewSubMenu('Top', 0, '', [A, B], True);"
       " Result := Format('%d %d %d %d %d', [M.InsertNewLineBefore(B), M.InsertNewLineAfter(A), M.NewTopLine,"
       " M.NewBottomLine, M.Count]) end",
       "1 1 0 4 5"},
      {"var M, A; begin A := TMenuItem.Create(nil); M := TMenuItem.Create(nil); M.InsertNewLineBefore(A) end",
       "!Sub-menu is not in menu"},
      // Handles: each menu and item has its own, and finds its item again.
      {"var O, A, M; begin O := TComponent.Create(nil); A := TMenuItem.Create(nil); A.Caption := 'Sub'; A.HelpContext := 7;"
       " A.Add(TMenuItem.Create(nil)); M := NewMenu(O, '', [A]);"
       " Result := BoolToStr((M.Handle <> 0) and (A.Handle <> M.Handle) and (A.Items[0].Handle <> A.Handle), True) + ' ' +"
       " M.FindItem(A.Handle, fkHandle).Caption + ' ' + IntToStr(M.GetHelpContext(A.Items[0].Command, True)) + ' ' +"
       " BoolToStr(M.DispatchPopup(A.Handle), True) + BoolToStr(M.DispatchPopup(12345), True); O.Free end",
       "True Sub 7 TrueFalse"},
      // Merging: same groups replace, new groups go in order; unmerging gives the menu back.
      {"var O, M1, M2; begin O := TComponent.Create(nil);"
       " M1 := NewMenu(O, '', [NewSubMenu('File', 0, '', [NewLine], True), NewSubMenu('Edit', 0, '', [NewLine], True),"
       " NewSubMenu('Help', 0, '', [NewLine], True)]); M1.Items[1].GroupIndex := 2; M1.Items[2].GroupIndex := 9;"
       " M2 := NewMenu(O, '', [NewSubMenu('Table', 0, '', [NewLine], True), NewSubMenu('Window', 0, '', [NewLine], True)]);"
       " M2.Items[0].GroupIndex := 2; M2.Items[1].GroupIndex := 5; M1.Merge(M2); M1.Unmerge(M1);"
       " Result := IntToStr(M1.Items.Count) + ' ' + BoolToStr(M1.IsRightToLeft, True); M1.BiDiMode := bdRightToLeft;"
       " Result := Result + ' ' + BoolToStr(M1.IsRightToLeft, True) + BoolToStr(M1.ParentBiDiMode, True); O.Free end",
       "3 False TrueFalse"},
      {"var M; begin M := TMainMenu.Create(nil); try M.SetOle2MenuHandle(0) finally M.Free end end",
       "!OLE is not available on this system: there are no OLE object servers, OLE fonts or ActiveX controls"},
  };
  // Messages are compared in full here, with no marker for a loose match. The last script frees
  // its menu in a finally block, since the error it expects would otherwise skip the Free.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Menus, TheUnitsVariables) {
  EXPECT_EQ(Run("begin ValidMenuHotkeys := 'XYZ'; Result := ValidMenuHotkeys end"), "XYZ");
  EXPECT_EQ(ValidMenuHotkeys, "XYZ");
  EXPECT_EQ(Run("var P; begin P := TPopupMenu.Create(nil); Result := BoolToStr(PopupList.IndexOf(P) >= 0, True);"
                " P.Free end"),
            "True");
  // The variable is typed: an object of another class is refused with an error that names the
  // class it needs.
  EXPECT_EQ(Run("begin PopupList := TStringList.Create end"), "!PopupList takes a TPopupList");
}

}  // namespace qw
