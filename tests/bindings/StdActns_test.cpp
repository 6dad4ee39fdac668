// The standard actions: the edit commands on the focused edit, searching and replacing in it, the
// window commands on a form's child forms, and the unit that gives them to scripts.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/Clipbrd.h"
#include "ui/Dialogs.h"
#include "ui/StdActns.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

class StandardActions : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Forms_2007());
    RegisterUnit(StdCtrls_2007());
    RegisterUnit(Messages_2007());
    RegisterUnit(Menus_2007());
    RegisterUnit(StdActns_2007());
    Source = Add<TEdit>("Source");
    Source->SetBounds(10, 10, 150, 24);
    Target = Add<TEdit>("Target");
    Target->SetBounds(10, 40, 150, 24);
    F->Show();
    Pump();
  }
  void Focus(TEdit* Edit) {
    Edit->SetFocus();
    Pump();
  }
  TEdit* Source = nullptr;
  TEdit* Target = nullptr;
};

}  // namespace

TEST(StdActnsUnit, RegistersTheStandardActions) {
  const TTotals T = CountEntries(StdActns_2007());
  EXPECT_EQ(T[size_t(TKind::Member)], 6u);
  EXPECT_EQ(T[size_t(TKind::Event)], 1u);
  EXPECT_EQ(T[size_t(TKind::Class)], 37u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 16u);
  EXPECT_EQ(T[size_t(TKind::Property)], 4u);
  EXPECT_EQ(T[size_t(TKind::RecordType)], 0u);
  EXPECT_EQ(T[size_t(TKind::Variable)], 0u);
}

// A script's copy and paste actions work on whichever edit has the focus; an edit action with its
// own control works on that one only, and keeps its enabled state to what the edit allows.
TEST_F(StandardActions, EditActionsWorkOnTheFocusedEdit) {
  Source->SetText("hello world");
  Focus(Source);
  Clipboard()->SetAsText("");
  EXPECT_EQ(Run("var C; begin TEdit(Obj('Source')).SelStart := 6; TEdit(Obj('Source')).SelLength := 5;"
                " C := TEditCopy.Create(Obj('')); Result := BoolToStr(C.Execute, True) end"),
            "True");
  EXPECT_EQ(Clipboard()->AsText(), "world");
  Focus(Target);
  EXPECT_EQ(Run("var P; begin P := TEditPaste.Create(Obj('')); P.Execute; Result := TEdit(Obj('Target')).Text end"),
            "world");
  EXPECT_EQ(Source->Text(), "hello world");

  const test::TScriptCase Cases[] = {
      // Its own control, though another edit has the focus.
      {"var A; begin A := TEditSelectAll.Create(Obj('')); A.Control := TCustomEdit(Obj('Source')); A.Execute;"
       " Result := IntToStr(TEdit(Obj('Source')).SelLength) + ' ' + IntToStr(TEdit(Obj('Target')).SelLength) end",
       "11 0"},
      {"var A; begin A := TEditCut.Create(Obj('')); A.Control := TCustomEdit(Obj('Source'));"
       " TEdit(Obj('Source')).SelLength := 0; A.Update; Result := BoolToStr(A.Enabled, True) end",
       "False"},
      {"var A; begin A := TEditDelete.Create(Obj('')); TEdit(Obj('Target')).SelectAll; A.Execute;"
       " Result := '[' + TEdit(Obj('Target')).Text + '] ' + A.Caption + ' ' + ShortCutToText(TEditCopy.Create(Obj('')).ShortCut) end",
       "[] &Delete Ctrl+C"},
      {"var A; begin A := TEditAction.Create(Obj('')); Result := BoolToStr(A.GetControl(Obj('Form')) = nil, True) +"
       " BoolToStr(A.GetControl(Obj('Target')) = Obj('Target'), True) end",
       "TrueTrue"},
      {"Format('%d %d %d', [bifBrowseForComputer, bifReturnOnlyFSDirs, bifValidate])", "0 10 15"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// Find searches the edit from the selection on (whole words and case as asked), Find Next goes
// on, and Replace All replaces every match.
TEST_F(StandardActions, SearchActionsFindAndReplaceInTheEdit) {
  auto* Find = Add<TSearchFind>("Find");
  auto* Next = Add<TSearchFindNext>("Next");
  Next->SetSearchFind(Find);
  Source->SetText("one Two one twofold two");
  Focus(Source);
  TDialogScript Answers{{mrOk, "Two"}};  // the dialog's text, found by its Find Next button
  ASSERT_TRUE(Find->Execute());
  EXPECT_EQ(Source->SelStart(), 4);
  EXPECT_EQ(Source->SelLength(), 3);
  ASSERT_TRUE(Next->Execute());
  EXPECT_EQ(Source->SelStart(), 12);  // letter case ignored
  Find->FindDialog()->SetOptions(TFindOptions{frDown, frWholeWord});
  EXPECT_EQ(Run("begin TSearchFind(Obj('Find')).Search(nil); Result := TEdit(Obj('Source')).SelStart end"), "20");

  auto* Replace = Add<TSearchReplace>("Replace");
  Focus(Target);
  Target->SetText("a-b-a-c");
  TDialogScript Closed{{mrCancel}};
  Replace->ExecuteTarget(Target);
  Replace->ReplaceDialog()->SetFindText("a");
  Replace->ReplaceDialog()->SetReplaceText("xy");
  EXPECT_EQ(Replace->Replace(true), 2);
  EXPECT_EQ(Target->Text(), "xy-b-xy-c");
}

// The window actions of a form of style fsMDIForm arrange its child forms and close the active
// one; on another form they are not enabled.
TEST_F(StandardActions, WindowActionsArrangeTheChildForms) {
  F->SetFormStyle(fsMDIForm);
  F->SetBounds(0, 0, 400, 300);
  std::unique_ptr<TForm> A(new TForm(Application, 0)), B(new TForm(Application, 0));
  for (TForm* C : {A.get(), B.get()}) C->SetFormStyle(fsMDIChild);
  auto* Tile = Add<TWindowTileVertical>("Tile");
  Tile->SetForm(F.get());
  ASSERT_TRUE(Tile->Execute());
  EXPECT_EQ(A->Left(), 0);
  EXPECT_EQ(B->Left(), F->ClientWidth() / 2);
  EXPECT_EQ(A->Width() + B->Width(), F->ClientWidth());
  EXPECT_EQ(Run("var C; begin C := TWindowCascade.Create(Obj('')); C.Form := Obj(''); C.Execute;"
                " Result := BoolToStr(C.GetForm(Obj('')) = Obj(''), True) end"),
            "True");
  EXPECT_EQ(B->Top() - A->Top(), 24);
  auto* Other = Add<TWindowClose>("Close");
  std::unique_ptr<TForm> Plain(new TForm(Application, 0));
  EXPECT_FALSE(Other->HandlesTarget(Plain.get()));
  EXPECT_TRUE(Other->HandlesTarget(F.get()));
}

}  // namespace qw
