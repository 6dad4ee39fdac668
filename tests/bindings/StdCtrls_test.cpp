// The standard controls unit for scripts: what it registers, the records that cross (selections,
// item rectangles, caret points), item data that moves with its item, the combo box's typing, the
// static text's size and a button's action link.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/ActnList.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

// Gives each test a shown form with one control of each kind in use. The scripts reach the
// controls as Obj('List'), Obj('Memo') and so on, so the strings passed to Add must match the
// scripts, while the pointers let a test check the same control natively.
class StdCtrlsScripts : public test::ControlScriptTest {
protected:
  // The base SetUp comes first because Add and F are used after it. StdCtrls registers a single
  // record type, TSelection, so TPoint and TMessage in the scripts depend on the other units being
  // registered too.
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Messages_2007());
    RegisterUnit(StdCtrls_2007());
    List = Add<TListBox>("List");
    List->SetBounds(0, 0, 120, 100);
    List->Items()->SetCommaText("one,two,three,four");
    Memo = Add<TMemo>("Memo");
    Memo->SetBounds(130, 0, 120, 80);
    Memo->Lines()->SetText("first\nsecond\nthird");
    Edit = Add<TEdit>("Edit");
    Edit->SetBounds(0, 110, 120, 21);
    Edit->SetText("hello world");
    Combo = Add<TComboBox>("Combo");
    Combo->SetBounds(130, 110, 120, 21);
    Combo->Items()->SetCommaText("apple,apricot,banana");
    Add<TCheckBox>("Check");
    Add<TScrollBar>("Bar");
    F->Show();
  }
  TListBox* List = nullptr;
  TMemo* Memo = nullptr;
  TEdit* Edit = nullptr;
  TComboBox* Combo = nullptr;
};

}  // namespace

TEST(StdCtrlsCounts, RegisterWhatTheUnitDeclares) {
  // CountEntries tallies the unit's entries by TKind, and the enumerator is the index into the
  // totals.
  const TTotals T = CountEntries(StdCtrls_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 1u);
  EXPECT_EQ(T[size_t(TKind::Member)], 56u);
  EXPECT_EQ(T[size_t(TKind::Event)], 5u);
  EXPECT_EQ(T[size_t(TKind::Class)], 23u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 39u);
  // 31 properties of the classes, TSelection's two fields.
  EXPECT_EQ(T[size_t(TKind::Property)], 31u + 2u);
  // Kinds the unit must not contain, so an entry filed under the wrong kind fails here as well as
  // in its own total.
  for (TKind K : {TKind::Routine, TKind::Variable, TKind::Interface, TKind::Field})
    EXPECT_EQ(T[size_t(K)], 0u);
}

TEST_F(StdCtrlsScripts, RecordsCrossByValue) {
  // Item positions are measured on the native list box before a script runs, so the expected
  // answer does not hard-code an item height.
  const Integer Top1 = List->ItemRect(1).Top, Top2 = List->ItemRect(2).Top;
  const test::TScriptCase Cases[] = {
      {"var S; begin S := TSelection; Result := IntToStr(S.StartPos) + ',' + IntToStr(S.EndPos) end", "0,0"},
      // A changed copy of the rectangle does not reach the list box.
      {"var R; begin R := TListBox(Obj('List')).ItemRect(1); R.Top := 500; "
       "Result := TListBox(Obj('List')).ItemRect(1).Top end",
       nullptr},
      {"TListBox(Obj('List')).ItemAtPos(nil, True)", "0"},
      {"var P; begin P := TPoint; P.X := 3; P.Y := TListBox(Obj('List')).ItemRect(2).Top + 1; "
       "Result := TListBox(Obj('List')).ItemAtPos(P, True) end",
       "2"},
      // A value that holds no record leaves the caret where it was; a point moves it.
      {"var P; begin P := TPoint; P.X := 2; P.Y := 1; TMemo(Obj('Memo')).CaretPos := P; "
       "TMemo(Obj('Memo')).CaretPos := 7; P := TMemo(Obj('Memo')).GetCaretPos; "
       "Result := IntToStr(P.X) + ',' + IntToStr(P.Y) end",
       "2,1"},
      {"begin TListBox(Obj('List')).Selected[2] := True; Result := BoolToStr(TListBox(Obj('List')).Selected[2], True) "
       "+ IntToStr(TListBox(Obj('List')).ItemIndex) end",
       "True2"},
  };
  for (const auto& C : Cases) {
    // A null Result stands for the measured Top1. If the script's 500 had reached the list box,
    // the second ItemRect(1) would give 500 instead.
    const std::string Expected = C.Result ? C.Result : std::to_string(Top1);
    EXPECT_EQ(Answer(C.Script), Expected) << C.Script;
  }
  // If the two rows had the same top, the ItemAtPos case could not tell item 2 from item 1.
  EXPECT_NE(Top1, Top2);
  // The caret set by the script is still in place on the native memo, so this check relies on the
  // loop having run first.
  EXPECT_EQ(Memo->CaretPos(), TPoint(2, 1));
}

TEST_F(StdCtrlsScripts, ControlsDrivenByScripts) {
  // The constants are 3, 2, 8 and 4 run together. In the item data case, 42 is set on "two" at
  // index 1, the insert moves it to 2, and deleting index 2 leaves "three" there with 0.
  // GetSelTextBuf with a size of 4 copies three characters of "world", keeping one for the
  // terminator. With AllowGrayed, Toggle goes from unchecked to grayed (2), checked (1) and back.
  const test::TScriptCase Cases[] = {
      {"IntToStr(csOwnerDrawFixed) + IntToStr(sbsSunken) + IntToStr(scEndScroll) + IntToStr(lbVirtualOwnerDraw)",
       "3284"},
      // Item data moves with its item and goes with it.
      {"var L; begin L := TListBox(Obj('List')); L.SetItemData(1, 42); L.Items.Insert(0, 'zero'); "
       "Result := IntToStr(L.GetItemData(2)) + ',' + IntToStr(L.InternalGetItemData(1)); "
       "L.DeleteString(2); Result := Result + ',' + IntToStr(L.GetItemData(2)) + ',' + L.Items.CommaText end",
       "42,0,0,zero,one,three,four"},
      {"var B, N; begin TEdit(Obj('Edit')).SelStart := 6; TEdit(Obj('Edit')).SelLength := 5; "
       "N := TEdit(Obj('Edit')).GetSelTextBuf(B, 4); Result := IntToStr(N) + B end",
       "3wor"},
      {"var C; begin C := TCheckBox(Obj('Check')); C.AllowGrayed := True; C.Toggle; Result := IntToStr(C.State); "
       "C.Toggle; Result := Result + IntToStr(C.State); C.Toggle; Result := Result + BoolToStr(C.GetChecked, True) end",
       "21False"},
      {"var C; begin C := TComboBox(Obj('Combo')); Result := IntToStr(C.GetItemCount) + C.Items[2] + "
       "BoolToStr(C.AutoComplete, True) + IntToStr(C.AutoCompleteDelay) end",
       "3bananaTrue500"},
      {"var P; begin P := 5; TScrollBar(Obj('Bar')).SetParams(30, 10, 40); TScrollBar(Obj('Bar')).Scroll(scTrack, P); "
       "Result := IntToStr(TScrollBar(Obj('Bar')).Position) + ',' + IntToStr(P) end",
       "30,5"},
      // A message handed to the combo box's window procedure comes back answered.
      {"var M; begin TComboBox(Obj('Combo')).Text := 'pear'; M := TMessage; M.Msg := WM_GETTEXTLENGTH; "
       "TComboBox(Obj('Combo')).EditWndProc(M); Result := M.Result end",
       "4"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The native accessor throws on an index past the four or so items instead of returning a
  // default.
  EXPECT_THROW(List->ItemData(99), EListError);
}

TEST_F(StdCtrlsScripts, ListOnlyComboChoosesWhatWasTyped) {
  // With AutoComplete the typed characters build a prefix, so "apr" passes over apple. Without it
  // each character searches alone from the current item: "ab" ends on banana, and the second "a"
  // of "aa" steps from apple to apricot.
  const struct {
    bool AutoComplete;
    const char* Typed;
    const char* Chosen;
  } Cases[] = {{true, "apr", "apricot"}, {true, "b", "banana"}, {false, "ab", "banana"}, {false, "aa", "apricot"}};
  for (const auto& C : Cases) {
    // A new box per case keeps the selection and typed prefix of one case out of the next. The
    // form is its owner.
    auto* Box = new TComboBox(F.get());
    Box->SetParent(F.get());
    Box->SetStyle(csDropDownList);
    Box->Items()->SetCommaText("apple,apricot,banana");
    Box->SetAutoComplete(C.AutoComplete);
    // The delay is far above the default of 500, so a slow run cannot end the prefix between two
    // characters.
    Box->SetAutoCompleteDelay(100000);
    for (const char* K = C.Typed; *K; ++K) Box->Perform(WM_CHAR, WPARAM(*K), 0);
    EXPECT_EQ(Box->Text(), C.Chosen) << C.Typed << (C.AutoComplete ? " with" : " without") << " AutoComplete";
  }
}

TEST_F(StdCtrlsScripts, StaticTextFitsItsCaptionAndBorder) {
  auto* Text = Add<TStaticText>("Static");
  Text->SetCaption("A caption");
  const Integer Plain = Text->Width();
  Text->SetBorderStyle(sbsSunken);
  // The sunken border adds 4 to the width in total, measured against the same caption without a
  // border.
  EXPECT_EQ(Text->Width(), Plain + 4);
  Text->SetCaption("A much longer caption");
  EXPECT_GT(Text->Width(), Plain + 4);
  EXPECT_EQ(Eval("TStaticText(Obj('Static')).Caption"), "A much longer caption");
}

TEST_F(StdCtrlsScripts, ButtonFollowsItsActionsCheckedState) {
  auto* Action = new TAction(F.get());
  // The cast relies on the fixture having added a TCheckBox under this name.
  auto* Check = static_cast<TCheckBox*>(Form->FindComponent("Check"));
  Check->SetAction(Action);
  Action->SetChecked(true);
  EXPECT_TRUE(Check->Checked());
  Action->SetChecked(false);
  EXPECT_FALSE(Check->Checked());
  // The link that SetAction installed is what carries SetChecked from the action to the box, and
  // it must be the button kind to know about the checked state.
  EXPECT_TRUE(Check->ActionLink()->Is<TButtonActionLink>());
}

}  // namespace qw
