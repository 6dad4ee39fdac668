// The action-list unit for scripts: actions and their lists, enumerators and shortcut lists.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/Menus.h"

namespace qw {

namespace {

using namespace bind;

/// An action list Actions holding Open and Save.
class ActionScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    List = Add<TActionList>("Actions");
    for (const char* Name : {"Open", "Save"}) {
      auto* A = Add<TAction>(Name);
      A->SetCaption(Name);
      A->SetActionList(List);
    }
  }
  TActionList* List = nullptr;
};

}  // namespace

TEST(ActnListUnit, RegistersWhatTheActionUnitDeclares) {
  const TTotals Totals = CountEntries(ActnList_2007());
  EXPECT_EQ(Totals[size_t(TKind::Member)], 35u);
  EXPECT_EQ(Totals[size_t(TKind::Class)], 8u);
  EXPECT_EQ(Totals[size_t(TKind::Constant)], 3u);
  EXPECT_EQ(Totals[size_t(TKind::Event)], 2u);
  EXPECT_EQ(Totals[size_t(TKind::Property)], 22u);
}

TEST_F(ActionScripts, ListsActionsAndShortcuts) {
  const test::TScriptCase Cases[] = {
      // Actions is the list's default property; writing an action copies it into the place.
      {"var L; begin L := Obj('Actions'); Result := L[1].Caption + IntToStr(L.ActionCount) end", "Save2"},
      {"var L; begin L := Obj('Actions'); L[1] := L[0]; Result := L.Actions[1].Caption + L[1].Name end", "OpenSave"},
      {"var L; begin L := Obj('Actions'); Result := L[2] end", "!List index out of bounds (2)"},
      {"Obj('Save').Index", "1"},
      {"var L, E, S; begin L := Obj('Actions'); E := L.GetEnumerator;"
       " while E.MoveNext do S := S + E.Current.Name; Result := S end",
       "OpenSave"},
      {"begin Obj('Actions').State := asSuspended; Result := Obj('Actions').State end", "1"},
      // The shortcut property is spelt with a small c; secondary shortcuts keep their keys.
      {"begin Obj('Open').Shortcut := 16463; Result := Obj('Open').Shortcut end", "16463"},
      {"var S; begin S := Obj('Open').SecondaryShortCuts; S.Add('Ctrl+B');"
       " Result := IntToStr(S.ShortCuts[0]) + ' ' + IntToStr(S.IndexOfShortCut(16450)) end",
       "16450 0"},
      {"Obj('Open').SecondaryShortCuts.ShortCuts[1]", "!List index out of bounds (1)"},
      // No message is no shortcut; an object that is no message record is refused.
      {"Obj('Actions').IsShortCut(nil)", "False"},
      {"Obj('Actions').IsShortCut(TStringList.Create)", "!Interface not supported"},
      // The help type is an enumeration; a new action looks its help up by keyword.
      {"var A; begin A := Obj('Open'); Result := A.HelpType; A.HelpKeyword := 'open'; A.HelpType := 1;"
       " Result := IntToStr(Result) + A.HelpKeyword + IntToStr(A.HelpType) end",
       "0open1"},
      {"begin Obj('Open').Hint := 'Opens|Opens a file'; Obj('Open').Enabled := False;"
       " Result := Obj('Open').Hint + IntToStr(Ord(Obj('Open').Enabled)) end",
       "Opens|Opens a file0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(ShortCutToText(static_cast<TCustomAction*>(List->Actions(0))->ShortCut()), "Ctrl+O");
}

TEST_F(ActionScripts, ChangeAndHandleShortCutReachTheListAndTheAction) {
  Integer Changes = 0, Runs = 0;
  List->OnChange = [&](TObject*) { ++Changes; };
  static_cast<TCustomAction*>(List->Actions(0))->SetOnExecute([&](TObject*) { ++Runs; });
  EXPECT_EQ(Run("begin Obj('Actions').Change; Result := Obj('Open').HandleShortCut end"), "True");
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Runs, 1);
  // The list outlives the counters: it changes again while the fixture frees its actions.
  List->OnChange = nullptr;
  static_cast<TCustomAction*>(List->Actions(0))->SetOnExecute(nullptr);
}

}  // namespace qw
