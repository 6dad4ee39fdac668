// A form a script builds in code: a tool bar whose button runs an action, a page control with a
// tree view and a list view, a check list and a track bar, filled and changed through their
// properties and methods. The script assigns its routines to the controls' events; clicks come
// through the input driver. The result is written to
// docs/images/script-built-form.png and checked at sampled pixels.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "platform/Input.h"
#include "script-engine/scripter/Scripter.h"
#include "support/WindowShot.h"
#include "ui/CheckLst.h"
#include "ui/ComCtrls.h"

namespace qw {

namespace {

using test::ColorDistance;
using test::TWindowShot;

const char* const cScript = R"(
var
  Pages, Tree, List, Bar, Checks, Track, Add, Status;

{ The handlers the events call. }
procedure AddPartExecute(Sender);
var
  Item, Node;
begin
  Node := Tree.Items.AddChild(Tree.Items[0], 'C' + IntToStr(Track.Position));
  Tree.Selected := Node;
  Item := List.Items.Add;
  Item.Caption := Node.Text;
  Item.SubItems.Add(IntToStr(Track.Position * 10) + ' nF');
  Status.SimpleText := 'Added ' + Node.Text;
end;

procedure TrackChange(Sender);
begin
  Status.SimpleText := 'Value ' + IntToStr(Track.Position);
end;

procedure ChecksClickCheck(Sender);
var
  I, N;
begin
  N := 0;
  for I := 0 to Checks.Items.Count - 1 do
    if Checks.Checked[I] then N := N + 1;
  Status.SimpleText := IntToStr(N) + ' kinds checked';
end;

procedure TreeChange(Sender, Node);
begin
  if Node <> nil then Status.SimpleText := 'Selected ' + Node.Text;
end;

procedure PagesChange(Sender);
begin
  Status.SimpleText := 'Page ' + Pages.ActivePage.Caption;
end;

procedure BuildForm(Form: TForm);
var
  Sheet, Node, Column, Actions, Button, I;
begin
  Actions := TActionList.Create(Form);
  Add := TAction.Create(Form);
  Add.Name := 'AddPart';
  Add.ActionList := Actions;
  Add.Caption := 'Add part';
  Add.Hint := 'Adds a part of the value the track bar shows';

  Bar := TToolBar.Create(Form);
  Bar.Parent := Form;
  Bar.ShowCaptions := True;
  Bar.Height := 26;
  Button := TToolButton.Create(Form);
  Button.Parent := Bar;
  Button.Action := Add;

  Status := TStatusBar.Create(Form);
  Status.Parent := Form;
  Status.SimplePanel := True;
  Status.SimpleText := 'Built by a script';

  Track := TTrackBar.Create(Form);
  Track.Parent := Form;
  Track.Align := alBottom;
  Track.Height := 32;
  Track.Max := 10;
  Track.Position := 4;

  Checks := TCheckListBox.Create(Form);
  Checks.Parent := Form;
  Checks.Align := alRight;
  Checks.Width := 120;
  Checks.Items.Add('Resistors');
  Checks.Items.Add('Capacitors');
  Checks.Items.Add('Inductors');
  Checks.Checked[0] := True;

  Pages := TPageControl.Create(Form);
  Pages.Parent := Form;
  Pages.Align := alClient;
  Sheet := TTabSheet.Create(Form);
  Sheet.PageControl := Pages;
  Sheet.Caption := 'Tree';
  Tree := TTreeView.Create(Form);
  Tree.Parent := Sheet;
  Tree.Align := alClient;
  Tree.HideSelection := False;
  Node := Tree.Items.Add(nil, 'Parts');
  for I := 1 to 3 do
    Tree.Items.AddChild(Node, 'R' + IntToStr(I));
  Node.Expand(True);

  Sheet := TTabSheet.Create(Form);
  Sheet.PageControl := Pages;
  Sheet.Caption := 'List';
  List := TListView.Create(Form);
  List.Parent := Sheet;
  List.Align := alClient;
  List.ViewStyle := vsReport;
  Column := List.Columns.Add;
  Column.Caption := 'Part';
  Column.Width := 100;
  Column := List.Columns.Add;
  Column.Caption := 'Value';
  Column.Width := 80;
  Pages.ActivePageIndex := 0;

  { The script's routines answer the controls' events. }
  Add.OnExecute := AddPartExecute;
  Track.OnChange := @TrackChange;
  Checks.OnClickCheck := ChecksClickCheck;
  Tree.OnChange := TreeChange;
  Pages.OnChange := PagesChange;
end;
)";

/// The script compiled once; its routines called by name, its globals kept between calls.
class TScriptSession {
public:
  explicit TScriptSession(const char* Text) : FRunner(new TDelphiRunner(nullptr)) {
    FOwn = new TDCompWrapper;
    static_cast<TDCompWrapper*>(FOwn.Get())->BindRunner(TDelphiRunner::StaticClass(), nullptr, nullptr);
    FRunner->AddNamedItem("vcl", true, EmptyWrapperDispatch());
    FRunner->AddNamedItem("@@@", true, FOwn.Get());
    Compiled = FRunner->CompileScript(AnsiString(Text) + "\nbegin\nend.", "");
  }
  ~TScriptSession() {
    FRunner->ClearNamedItems();
    FRunner->ReleaseRunner();
  }
  void Call(const char* Name, TObject* Arg) {
    Variant Args[1];
    ScriptObjectToVariant(Arg, Args[0]);
    Variant Result;
    FRunner->CallRoutine(Name, 1, Args, Result);
  }
  bool Compiled = false;

private:
  TDelphiRunner* FRunner;
  ComPtr<IDispatch> FOwn;
};

class ScriptBuiltForm : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    F->SetBounds(40, 40, 420, 300);
    F->SetCaption("Script-built form");
  }
  template <class T>
  T* Find(const char* ClassName, Integer Nth = 0) {
    for (Integer I = 0; I < F->ComponentCount(); ++I)
      if (auto* C = dynamic_cast<T*>(F->Components(I)); C && C->ClassName() == std::string_view(ClassName))
        if (Nth-- == 0) return C;
    return nullptr;
  }
};

}  // namespace

TEST_F(ScriptBuiltForm, BuildsFillsAndAnswersClicks) {
  TScriptSession Script(cScript);
  ASSERT_TRUE(Script.Compiled);
  Script.Call("BuildForm", F.get());
  auto* Tree = Find<TTreeView>("TTreeView");
  auto* List = Find<TListView>("TListView");
  auto* Pages = Find<TPageControl>("TPageControl");
  auto* Bar = Find<TToolBar>("TToolBar");
  auto* Checks = Find<TCheckListBox>("TCheckListBox");
  auto* Track = Find<TTrackBar>("TTrackBar");
  auto* Status = Find<TStatusBar>("TStatusBar");
  auto* Add = dynamic_cast<TBasicAction*>(F->FindComponent("AddPart"));
  ASSERT_TRUE(Tree && List && Pages && Bar && Checks && Track && Status && Add);
  EXPECT_EQ(Tree->Items()->Count(), 4);
  EXPECT_EQ(Pages->PageCount(), 2);
  EXPECT_EQ(List->Columns()->Count(), 2);
  EXPECT_TRUE(Checks->Checked(0));

  F->Show();
  Pump();
  ASSERT_EQ(Bar->ButtonCount(), 1);
  TToolButton* Button = Bar->Buttons(0);
  EXPECT_EQ(Button->Caption(), "Add part");

  // The track bar takes the keyboard: End moves it to its maximum.
  Track->SetFocus();
  InjectKeyStroke(VK_END);
  Pump();
  EXPECT_EQ(Track->Position(), 10);
  EXPECT_EQ(Status->SimpleText(), "Value 10");

  // The tool button runs the action, which adds a part to the tree and the list.
  InjectClick(mbLeft, Centre(Button));
  Pump();
  ASSERT_EQ(Tree->Items()->Count(), 5);
  EXPECT_EQ(Tree->Selected()->Text(), "C10");
  EXPECT_EQ(Status->SimpleText(), "Added C10");
  ASSERT_EQ(List->Items()->Count(), 1);
  EXPECT_EQ(List->Items()->Item(0)->SubItems()->Strings(0), "100 nF");

  // A click on a box of the check list checks its item.
  const TRect Second = Checks->ItemRect(1);
  InjectClick(mbLeft, At(Checks, {Second.Left + 7, (Second.Top + Second.Bottom) / 2}));
  Pump();
  EXPECT_TRUE(Checks->Checked(1));
  EXPECT_EQ(Status->SimpleText(), "2 kinds checked");

  // A click on a node selects it.
  TTreeNode* First = Tree->Items()->Item(1);
  const TRect Node = First->DisplayRect(true);
  InjectClick(mbLeft, At(Tree, {(Node.Left + Node.Right) / 2, (Node.Top + Node.Bottom) / 2}));
  Pump();
  EXPECT_EQ(Tree->Selected(), First);
  EXPECT_EQ(Status->SimpleText(), "Selected R1");

  TWindowShot Shot(F->Handle());
  ASSERT_TRUE(Shot.Valid());
  ASSERT_TRUE(Shot.SaveToPNG(std::string(QW_DOCS_IMAGES) + "/script-built-form.png"));
  // The selected node is highlighted, the tool bar shows its button's caption, the checked boxes
  // have their marks, and the status bar its text.
  const COLORREF Highlight = ColorToRGB(clHighlight);
  EXPECT_LT(ColorDistance(Shot.At(Tree, {(Node.Left + Node.Right) / 2, Node.Top + 2}), Highlight), 40);
  EXPECT_GT(Shot.Count(Button, ColorToRGB(clBtnText), 120), 15);
  EXPECT_GT(Shot.Count(Checks, ColorToRGB(clWindowText), 60), 40);
  EXPECT_GT(Shot.Count(Status, ColorToRGB(clBtnText), 60), 10);

  // The list page, chosen with the mouse, shows the part the action added.
  InjectClick(mbLeft, At(Pages, {Pages->TabRect(1).Left + 8, Pages->TabRect(1).Top + 6}));
  Pump();
  EXPECT_EQ(Pages->ActivePageIndex(), 1);
  EXPECT_EQ(Status->SimpleText(), "Page List");
  EXPECT_TRUE(List->Visible() && List->Showing());
}

}  // namespace qw
