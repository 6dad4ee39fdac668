// The list controls and the transparent control of the control unit, seen from scripts: the
// members every list control shares reach the list box's, the check list box's, the combo box's
// and the list view's own.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/CheckLst.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"
#include "ui/TransparentControl.h"

namespace qw::test {
namespace {

class ListControlScripts : public ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    List = Add<TListBox>("List");
    Combo = Add<TComboBox>("Combo");
    Checks = Add<TCheckListBox>("Checks");
    Add<TListView>("View");
    for (const char* S : {"x", "y", "z"}) Combo->Items()->Add(S);
  }
  static std::string Items(TStrings* S) {
    std::string R;
    for (Integer I = 0; I < S->Count(); ++I) R += S->Strings(I);
    return R;
  }
  TListBox* List = nullptr;
  TComboBox* Combo = nullptr;
  TCheckListBox* Checks = nullptr;
};

TEST_F(ListControlScripts, EachListControlAnswersWithItsOwnMembers) {
  const TScriptCase Cases[] = {
      // One item at a time in a combo box: it has no selection count.
      {"Obj('Combo').SelCount", "!Undeclared identifier: SelCount"},
      {"var L; begin L := Obj('List'); L.AddItem('a', Obj('')); L.AddItem('b', nil); L.ItemIndex := 1;"
       " Result := Format('%d %d %d %d', [L.GetCount, L.ItemIndex, L.GetItemIndex, L.SelCount]) end",
       "2 1 1 -1"},
      {"var L; begin L := Obj('List'); L.MultiSelect := True; L.SelectAll;"
       " Result := Format('%s %d %d', [BoolToStr(L.MultiSelect, True), L.SelCount, L.GetSelCount]) end",
       "True 2 2"},
      // The combo box's chosen item moves into the check list box, then another is copied there.
      {"var C; begin C := Obj('Combo'); C.SetItemIndex(2); C.MoveSelection(Obj('Checks')); C.ItemIndex := 0;"
       " C.CopySelection(Obj('Checks')); Result := Format('%d %d', [C.GetCount, Obj('Checks').GetCount]) end",
       "2 2"},
      // Nowhere to move to: nothing is lost.
      {"begin Obj('Checks').ItemIndex := 0; Obj('Checks').MoveSelection(nil); Result := Obj('Checks').GetCount end",
       "2"},
      {"begin Obj('List').ClearSelection; Obj('List').DeleteSelected; Result := Obj('List').SelCount end", "0"},
      {"begin Obj('List').SetMultiSelect(False); Obj('List').Clear; Result := Obj('List').GetCount end", "0"},
      {"begin Obj('List').SelCount := 3 end", "!Property does not exist or is readonly: SelCount"},
      // A list view takes the items as captions with their objects as data.
      {"var V; begin V := Obj('View'); V.AddItem('p', Obj('')); V.AddItem('q', nil); V.MultiSelect := True;"
       " V.SelectAll; V.CopySelection(Obj('List')); V.ItemIndex := 1;"
       " Result := Format('%d %d %d %s', [V.GetCount, V.SelCount, Obj('List').GetCount, V.Items[0].Caption]) end",
       "2 1 2 p"},
  };
  for (const TScriptCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Items(Combo->Items()), "xy");
  EXPECT_EQ(Items(Checks->Items()), "zx");
  EXPECT_FALSE(List->MultiSelect());
  EXPECT_EQ(Items(List->Items()), "pq");
  EXPECT_EQ(List->Items()->Objects(0), Form);
}

TEST_F(ListControlScripts, TransparentControlsInterceptTheMouseOnlyWhenAsked) {
  EXPECT_EQ(Run("var T; begin T := TCustomTransparentControl.Create(Obj('')); T.Parent := Obj(''); T.Name := 'Glass';"
                " Result := BoolToStr(T.InterceptMouse, True); T.InterceptMouse := True;"
                " Result := Result + ' ' + BoolToStr(T.InterceptMouse, True) end"),
            "False True");
  auto* T = dynamic_cast<TCustomTransparentControl*>(Form->FindComponent("Glass"));
  ASSERT_TRUE(T);
  EXPECT_TRUE(T->InterceptMouse());
}

}  // namespace
}  // namespace qw::test
