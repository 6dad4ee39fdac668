// The small control units for scripts: button faces and the buttons' constants, check list boxes
// whose items scripts check, disable and make headers, tool windows, tabbed notebooks and tab sets.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "script-engine/scripter/Events.h"
#include "ui/Buttons.h"
#include "ui/CheckLst.h"
#include "ui/TabNotBk.h"
#include "ui/TabSet.h"
#include "ui/ToolWin.h"

namespace qw {

namespace {

using namespace bind;

/// A check list box Checks, a tool window Tool, a notebook Book with the pages One and Two, a tab set TabSet with three tabs with the items a to e, and a bitmap whose canvas is the variable Face.
class SmallUnits : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    Checks = Add<TCheckListBox>("Checks");
    Checks->Items()->SetCommaText("a,b,c,d,e");
    Tool = Add<TToolWindow>("Tool");
    Book = Add<TTabbedNotebook>("Book");
    Book->Pages()->SetCommaText("One,Two");
    TabSet = Add<TTabSet>("TabSet");
    TabSet->SetBounds(0, 0, 300, 21);
    TabSet->Tabs()->SetCommaText("One,Two,Three");
    Bitmap.SetSize(30, 20);
    Canvas = Bitmap.Canvas();
    RegisterVariable(
        "Face", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(Canvas, R); }, nullptr);
  }
  TCheckListBox* Checks = nullptr;
  TToolWindow* Tool = nullptr;
  TTabbedNotebook* Book = nullptr;
  TTabSet* TabSet = nullptr;
  TBitmap Bitmap;
  static inline TCanvas* Canvas = nullptr;
};

}  // namespace

TEST(SmallUnitsCounts, RegisterWhatTheirUnitsDeclare) {
  const TTotals Buttons = CountEntries(Buttons_2007());
  EXPECT_EQ(Buttons[size_t(TKind::Routine)], 1u);
  EXPECT_EQ(Buttons[size_t(TKind::Constant)], 22u);
  EXPECT_EQ(Buttons[size_t(TKind::Class)], 4u);
  const TTotals Checks = CountEntries(CheckLst_2007());
  EXPECT_EQ(Checks[size_t(TKind::Member)], 1u);
  EXPECT_EQ(Checks[size_t(TKind::Class)], 1u);
  EXPECT_EQ(Checks[size_t(TKind::Property)], 4u);
  const TTotals Tools = CountEntries(ToolWin_2007());
  EXPECT_EQ(Tools[size_t(TKind::Member)], 1u);
  EXPECT_EQ(Tools[size_t(TKind::Class)], 3u);
  EXPECT_EQ(Tools[size_t(TKind::Constant)], 10u);
  EXPECT_EQ(Tools[size_t(TKind::Property)], 3u);
  const TTotals Book = CountEntries(TabNotBk_2007());
  EXPECT_EQ(Book[size_t(TKind::Member)], 2u);
  EXPECT_EQ(Book[size_t(TKind::Class)], 2u);
  EXPECT_EQ(Book[size_t(TKind::Constant)], 1u);
  EXPECT_EQ(Book[size_t(TKind::Property)], 1u);
  EXPECT_EQ(Book[size_t(TKind::Event)], 1u);
  const TTotals Tabs = CountEntries(Tabs_2007());
  EXPECT_EQ(Tabs[size_t(TKind::Member)], 10u);
  EXPECT_EQ(Tabs[size_t(TKind::Class)], 3u);
  EXPECT_EQ(Tabs[size_t(TKind::Constant)], 21u);
  EXPECT_EQ(Tabs[size_t(TKind::Property)], 2u);
  EXPECT_EQ(Tabs[size_t(TKind::Event)], 2u);
}

// A script routine linked to an event of a registered type gets the arguments and its var
// parameters go back to the control: here it refuses the change of tab.
TEST_F(SmallUnits, ScriptRoutinesAnswerTheUnitsEvents) {
  static std::vector<std::string> Calls;
  Calls.clear();
  const TScriptCallTarget Refuse{+[](void*, const char* Name, int Count, Variant* Args, Variant&) {
                                   Calls.push_back(std::string(Name) + " " + std::to_string(Count) + " " +
                                                   std::string(VarToStr(DerefVariant(Args[1]))));
                                   DerefVariant(Args[0]) = false;  // AllowChange, the last argument
                                 },
                                 nullptr};
  TabSet->SetTabIndex(0);
  ASSERT_TRUE(LinkEventByName(TabSet, "OnChange", false, "TabSetChange", Refuse));
  TabSet->SetTabIndex(2);
  EXPECT_EQ(TabSet->TabIndex(), 0);
  EXPECT_EQ(Calls, (std::vector<std::string>{"TabSetChange 3 2"}));
}

TEST_F(SmallUnits, ScriptsCheckItems) {
  const test::TScriptCase Cases[] = {
      {"var L; begin L := Obj('Checks'); L.Checked[3] := True; Result := IntToStr(L.State[3]) + IntToStr(L.State[2])"
       " end",
       "10"},
      {"var L; begin L := Obj('Checks'); L.State[1] := 2; Result := L.Checked[1] end", "False"},
      {"var L; begin L := Obj('Checks'); L.ItemEnabled[0] := False; L.Header[4] := True;"
       " Result := (L.ItemEnabled[0] = False) and L.Header[4] end",
       "True"},
      {"var L; begin L := Obj('Checks'); Result := L.Checked[5] end", "!List index out of bounds (5)"},
      {"var L; begin L := Obj('Checks'); L.Checked[-1] := True end", "!List index out of bounds (-1)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_TRUE(Checks->Checked(3));
  EXPECT_EQ(Checks->State(1), cbGrayed);
  Integer Clicks = 0;
  Checks->OnClickCheck = [&](TObject*) { ++Clicks; };
  EXPECT_EQ(Run("begin Obj('Checks').ClickCheck end"), "");
  EXPECT_EQ(Clicks, 1);
}

TEST_F(SmallUnits, ButtonFacesAndConstants) {
  const test::TScriptCase Cases[] = {
      {"var R, F; begin R := TCMDrag; F := DrawButtonFace(Face, nil, 1, bsNew, True, False, False); Result := F end",
       ""},
      {"DrawButtonFace(Face, TStringList.Create, 1, bsNew, True, False, False)", "!Interface not supported"},
      {"IntToStr(bkAll) + IntToStr(blGlyphBottom) + IntToStr(bsExclusive) + IntToStr(bsNew)", "10332"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The face is drawn in the rectangle a script gives, and the rectangle inside comes back.
  const std::string Rect =
      "var R, F; begin R := Obj('Checks').BoundsRect; R.Left := 0; R.Top := 0; R.Right := 30;"
      " R.Bottom := 20; ";
  EXPECT_EQ(Run(Rect + "F := DrawButtonFace(Face, R, 2, bsNew, True, False, True);"
                       " Result := Format('%d %d %d %d', [F.Left, F.Top, F.Right, F.Bottom]) end"),
            "3 3 27 17");
}

TEST_F(SmallUnits, ToolWindowsAndTheirConstants) {
  const test::TScriptCase Cases[] = {
      {"var T; begin T := Obj('Tool'); T.EdgeBorders := 10; T.EdgeInner := esNone;"
       " Result := IntToStr(T.EdgeBorders) + IntToStr(T.EdgeInner) + IntToStr(T.EdgeOuter) end",
       "1002"},
      // The common-controls unit came first: its values of the shared names are the scripts'.
      {"IntToStr(soNone) + IntToStr(soHorizontal) + IntToStr(soVertical)", "001"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Tool->EdgeBorders(), (TEdgeBorders{ebTop, ebBottom}));
  // The tool-window unit's own table keeps its values.
  for (const TEntry& E : ToolWin_2007().Entries)
    if (E.Kind == TKind::Constant && std::string_view(E.Name) == "soVertical") EXPECT_EQ(E.Value.Int, 2);
}

TEST_F(SmallUnits, Notebooks) {
  const test::TScriptCase Cases[] = {
      {"CM_TABFONTCHANGED", "45156"},
      {"IntToStr(Obj('Book').GetIndexForPage('two')) + IntToStr(Obj('Book').GetIndexForPage('Three'))", "1-1"},
      {"var B; begin B := Obj('Book'); B.TabFontChanged(B); Result := B.TopFont.Size = 8 end", "True"},
  };
  Book->TabFont()->SetSize(8);
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(SmallUnits, TabSets) {
  const TRect Two = TabSet->ItemRect(1);
  const std::string At =
      "var T, P, R; begin T := Obj('TabSet'); R := T.ItemRect(1); P := T.ClientOrigin;"
      " P.X := R.Left + 2; P.Y := 40; ";
  const struct {
    std::string Script, Result;
  } Cases[] = {
      // A point below the tabs is on a tab only when the tab height is ignored.
      {At + "Result := IntToStr(T.ItemAtPos(P)) + ' ' + IntToStr(T.ItemAtPos(P, True)) end", "-1 1"},
      {At + "P.Y := 5; Result := T.ItemAtPos(P, False) end", "1"},
      {At + "Result := T.ItemAtPos(nil, True) end", ""},
      {At + "Result := T.ItemAtPos(P, True, 1) end", ""},
      {"var T, A, B; begin T := Obj('TabSet'); A := T.ItemRect(1); B := T.ItemRect(1); A.Left := -1;"
       " Result := IntToStr(B.Left) + ' ' + IntToStr(T.ItemWidth(1) - (B.Right - B.Left)) end",
       std::to_string(Two.Left) + " 0"},
      {"var T; begin T := Obj('TabSet'); T.SelectNext(False); Result := T.TabIndex end", "2"},
      {"IntToStr(tsModernPopout) + IntToStr(etNotSelToNotSel) + IntToStr(sbRight)", "471"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
