// Objects freed while native code still works on them, as `quillwork run` meets them: freed by the
// script, or by native code on its behalf (an owning list, a container rebuilding its children, a
// nested message loop handling a release, a parent or a dataset taking its parts with it), and
// objects that an outer native loop walks (showing and aligning a form's children, updating
// actions, moving over a dataset's index). Each script does the risky thing inside try ... except
// and prints what it saw; the program ends normally and what was freed is gone to the script at
// once, whatever the operation around it still does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRun.h"

namespace qw {
namespace {

/// The handlers the cases assign; each notes that it ran before it acts.
constexpr const char* cHandlers = R"(
var L, F, G, P, V, W, B, S, DS, A, Runs;

procedure Note;
begin
  Runs := Runs + 1;
  if Runs = 1 then WriteLn('handler ran');
end;

procedure Click(C);
begin
  C.Perform(WM_LBUTTONDOWN, 0, $00050005);
  C.Perform(WM_LBUTTONUP, 0, $00050005);
end;

procedure ClearList(Sender); begin Note; L.Clear; end;
procedure FreeList(Sender); begin Note; L.Free; end;
procedure FreeListData(DataSet); begin Note; L.Free; end;
procedure ReleasePump(Sender); begin Note; F.Release; Application.ProcessMessages; end;
procedure ClosePump(Sender); begin Note; F.Close; Application.ProcessMessages; end;
procedure CloseFree(Sender; var Action); begin Action := caFree; end;
procedure Rebuild(Sender); begin Note; V.Items.Clear; V.Items.Add('x'); end;
procedure DeletePage0(Sender); begin Note; V.Pages.Delete(0); end;
procedure ClearSections(HeaderControl; Section; Rect; Pressed); begin Note; HeaderControl.Sections.Clear; end;
procedure ClearParentRaise(Sender); begin Note; P.Clear; raise('raised after clearing'); end;
procedure FreeW(Sender); begin Note; W.Free; end;
procedure ClearFields(Sender); begin Note; DS.Fields.Clear; end;
procedure FreeSibling(Sender); begin Note; W.Free; end;
procedure FreeB(Sender); begin Note; B.Free; end;
procedure SwitchIndex(DataSet; var Accept);
begin
  Note;
  if DataSet.IndexFieldNames = 'J' then DataSet.IndexFieldNames := 'I' else DataSet.IndexFieldNames := 'J';
  Accept := True;
end;
procedure CloseData(DataSet); begin Note; DataSet.Close; end;
procedure EmptyPanel(Sender); begin Note; while P.ControlCount > 0 do P.Controls[0].Free; end;
procedure Remake(Sender);
begin
  Note;
  P.Clear;
  B := TMenuItem.Create(G);
  B.Name := 'Item1';
  P.Add(B);
end;
)";

/// An open client dataset DS with integer fields I and J and three records.
#define QW_DATA                                                                                     \
  "DS := TClientDataSet.Create(nil); DS.FieldDefs.Add('I', ftInteger); DS.FieldDefs.Add('J', ftInteger); " \
  "DS.CreateDataSet; DS.AppendRecord([1, 30]); DS.AppendRecord([2, 20]); DS.AppendRecord([3, 10]); DS.First;"
/// A shown form F.
#define QW_FORM "F := TForm.CreateNew(nil, 0); F.Show;"

struct TFreeCase {
  const char* Setup;    // makes the objects and assigns the handler
  const char* Trigger;  // inside try ... except: prints 'no error' after it, or the error's text
  const char* After;    // statements run after it (each prints a line); "" for none
  std::vector<const char*> Expected;  // the lines after 'handler ran'; "*" matches any, "~text" one holding text
};

const TFreeCase cCases[] = {
    // An owning list holding the control whose event clears or frees it.
    {QW_FORM "L := TObjectList.Create; V := TButton.Create(nil); V.Parent := F; L.Add(V); "
             "V.OnClick := ClearList;",
     "Click(V)", "WriteLn(L.Count, ' ', F.ControlCount); try V.Caption; WriteLn('still there') except WriteLn('gone') end;",
     {"no error", "0 0", "gone"}},
    {QW_FORM "L := TObjectList.Create; V := TButton.Create(nil); V.Parent := F; L.Add(V); "
             "V.OnClick := FreeList;",
     "Click(V)", "WriteLn(F.ControlCount); try L.Count; WriteLn('still there') except WriteLn('gone') end;",
     {"no error", "0", "gone"}},
    {QW_FORM "L := TObjectList.Create; V := TEdit.Create(nil); V.Parent := F; L.Add(V); "
             "V.OnChange := ClearList;",
     "V.Text := 'x'", "WriteLn(L.Count, ' ', F.ControlCount);", {"no error", "0 0"}},
    {QW_DATA " L := TObjectList.Create; L.Add(DS); DS.BeforePost := FreeListData; DS.Append;", "DS.Post",
     "try DS.Active; WriteLn('still there') except WriteLn('gone') end;", {"*", "gone"}},
    // A nested message loop releases the form of the control whose event runs.
    {QW_FORM "V := TEdit.Create(F); V.Parent := F; V.OnChange := ReleasePump;", "V.Text := 'x'",
     "try F.Caption; WriteLn('still there') except WriteLn('gone') end;", {"no error", "gone"}},
    {QW_FORM "V := TEdit.Create(F); V.Parent := F; V.OnChange := ClosePump; F.OnClose := CloseFree;", "V.Text := 'x'",
     "try F.Caption; WriteLn('still there') except WriteLn('gone') end;", {"no error", "gone"}},
    // Containers that delete the child whose event runs.
    {QW_FORM "V := TRadioGroup.Create(F); V.Parent := F; V.Items.Add('a'); V.Items.Add('b'); V.Items.Add('c'); "
             "V.OnClick := Rebuild;",
     "Click(V.Controls[2])", "WriteLn(V.ControlCount, ' ', V.Items.Count);", {"no error", "1 1"}},
    {QW_FORM QW_DATA " S := TDataSource.Create(nil); S.DataSet := DS; V := TDBRadioGroup.Create(F); V.Parent := F; "
                     "V.Items.Add('a'); V.Items.Add('b'); V.Items.Add('c'); V.DataSource := S; V.DataField := 'I'; "
                     "V.OnClick := Rebuild; DS.Edit;",
     "Click(V.Controls[2])", "WriteLn(V.ControlCount, ' ', V.Items.Count);", {"*", "1 1"}},
    {QW_FORM "V := TNotebook.Create(F); V.Parent := F; V.Pages.Add('two'); B := TButton.Create(nil); "
             "B.Parent := V.Controls[0]; B.OnClick := DeletePage0;",
     "Click(B)", "WriteLn(V.Pages.Count); try B.Caption; WriteLn('still there') except WriteLn('gone') end;",
     {"no error", "1", "gone"}},
    {QW_FORM "V := TTabbedNotebook.Create(F); V.Parent := F; V.Pages.Add('two'); B := TButton.Create(nil); "
             "B.Parent := V.Controls[0]; B.OnClick := DeletePage0;",
     "Click(B)", "WriteLn(V.Pages.Count); try B.Caption; WriteLn('still there') except WriteLn('gone') end;",
     {"no error", "1", "gone"}},
    {QW_FORM "V := TWinXPPageControl.Create(F); V.Parent := F; W := TWinXPTabSheet.Create(nil); W.PageControl := V; "
             "TWinXPTabSheet.Create(nil).PageControl := V; B := TButton.Create(nil); B.Parent := W; B.OnClick := FreeW;",
     "Click(B)", "WriteLn(V.PageCount); try B.Caption; WriteLn('still there') except WriteLn('gone') end;",
     {"no error", "1", "gone"}},
    {QW_FORM "V := THeaderControl.Create(F); V.Parent := F; V.Sections.Add.Style := hsOwnerDraw; "
             "V.Sections.Add.Style := hsOwnerDraw; V.OnDrawSection := ClearSections;",
     "V.Repaint", "WriteLn(V.Sections.Count);", {"no error", "0"}},
    {"G := TPopupMenu.Create(nil); P := TMenuItem.Create(G); G.Items.Add(P); V := TMenuItem.Create(G); P.Add(V); "
     "P.Add(TMenuItem.Create(G)); V.OnClick := ClearParentRaise;",
     "V.Click", "WriteLn(P.Count); try V.Caption; WriteLn('still there') except WriteLn('gone') end;",
     {"raised after clearing", "0", "gone"}},
    // A destruction under way frees nothing twice, and its partners hear of it while it is whole.
    {"F := TForm.CreateNew(nil, 0); W := TWinControl.Create(nil); W.Parent := F; G := TForm.CreateNew(nil, 0); "
     "G.Parent := W; G.OnDestroy := FreeW; F.Show;",
     "F.Free", "", {"no error"}},
    {QW_FORM "V := TToolBar.Create(F); V.Parent := F; G := TImageList.Create(nil); V.Images := G; "
             "B := TToolButton.Create(F); B.Parent := V; B.ImageIndex := 0; Note;",
     "G.Free", "WriteLn(V.Images = nil); V.Repaint; WriteLn('painted');", {"no error", "True", "painted"}},
    // Fields freed while their dataset is open leave it and the controls that show them.
    {QW_FORM QW_DATA " S := TDataSource.Create(nil); S.DataSet := DS; V := TDBEdit.Create(F); V.Parent := F; "
                     "V.DataSource := S; V.DataField := 'I'; G := TDBGrid.Create(F); G.Parent := F; "
                     "G.DataSource := S; Note;",
     "DS.Fields.Clear", "WriteLn(V.Field = nil, ' ', G.SelectedField = nil, ' ', DS.FieldCount); G.Repaint; DS.Next; WriteLn('painted');",
     {"no error", "True True 0", "painted"}},
    {QW_FORM "DS := TClientDataSet.Create(nil); A := TIntegerField.Create(nil); A.FieldName := 'I'; A.DataSet := DS; "
             "DS.CreateDataSet; DS.AppendRecord([1]); S := TDataSource.Create(nil); S.DataSet := DS; "
             "V := TDBEdit.Create(F); V.Parent := F; V.DataSource := S; V.DataField := 'I'; G := TDBGrid.Create(F); "
             "G.Parent := F; G.DataSource := S; Note;",
     "A.Free", "WriteLn(V.Field = nil, ' ', G.SelectedField = nil, ' ', DS.FieldCount); G.Repaint; WriteLn('painted');",
     {"no error", "True True 0", "painted"}},
    {QW_DATA " DS.Fields[0].OnValidate := ClearFields; DS.Edit;", "DS.Fields[0].AsInteger := 5",
     "WriteLn(DS.FieldCount);", {"*", "0"}},
    // Outer loops over children: showing and aligning a form, updating actions.
    {"F := TForm.CreateNew(nil, 0); V := TPanel.Create(F); V.Parent := F; V.Align := alTop; W := TPanel.Create(nil); "
     "W.Parent := F; W.Align := alClient; V.OnResize := FreeSibling;",
     "F.Show", "WriteLn(F.ControlCount);", {"no error", "1"}},
    {QW_FORM "V := TPanel.Create(F); V.Parent := F; V.Align := alClient; W := TPanel.Create(nil); W.Parent := F; "
             "W.Align := alBottom; V.OnResize := FreeSibling;",
     "F.Height := F.Height + 50", "WriteLn(F.ControlCount);", {"no error", "1"}},
    {QW_FORM "G := TActionList.Create(F); A := TAction.Create(G); A.ActionList := G; B := TButton.Create(nil); "
             "B.Parent := F; B.Action := A; A.OnUpdate := FreeB;",
     "Application.ProcessMessages; F.UpdateActions", "WriteLn(F.ControlCount);", {"no error", "0"}},
    // A dataset moving over its order: its filter cannot switch the order under it.
    {QW_DATA " DS.AddIndex('ByJ', 'J', ixCaseInsensitive); DS.IndexName := 'ByJ'; DS.OnFilterRecord := SwitchIndex;",
     "DS.Filtered := True; DS.First; DS.Next; DS.Next", "DS.OnFilterRecord := nil; WriteLn(DS.IndexName, ' ', DS.RecordCount);",
     {"~Cannot change the order of TClientDataSet while its records are being filtered (in the OnFilterRecord", "ByJ 3"}},
    // An After event runs after its operation: it may close the dataset.
    {QW_DATA " DS.AfterPost := CloseData; DS.Append; DS.Fields[0].AsInteger := 4;", "DS.Post", "WriteLn(DS.Active);",
     {"no error", "False"}},
    // What a script sees stays natural.
    {QW_FORM "P := TPanel.Create(F); P.Parent := F; B := TButton.Create(nil); B.Parent := P; "
             "TButton.Create(nil).Parent := P; TButton.Create(nil).Parent := P; B.OnClick := EmptyPanel;",
     "Click(B)", "WriteLn(P.ControlCount);", {"no error", "0"}},
    {"G := TPopupMenu.Create(nil); P := TMenuItem.Create(G); G.Items.Add(P); V := TMenuItem.Create(G); "
     "V.Name := 'Item1'; P.Add(V); V.OnClick := Remake;",
     "V.Click", "WriteLn(P.Count, ' ', G.FindComponent('Item1') = B);", {"no error", "1 True"}},
};

/// What `quillwork run` printed for the case's script, with its exit code.
std::string RunCase(const test::TTempFolder& Folder, const TFreeCase& Case, int& ExitCode) {
  const std::string Text = std::string(cHandlers) + "\nbegin\n  Runs := 0;\n  " + Case.Setup + "\n  try\n    " +
                           Case.Trigger + ";\n    WriteLn('no error');\n  except\n    WriteLn(ExceptionMessage);\n  end;\n  " +
                           Case.After + "\nend.\n";
  return test::RunHostScript(Folder, "frees.pas", Text, ExitCode);
}

TEST(NativeFrees, WhatNativeCodeFreesOrWalksForAScriptIsGoneAtOnceAndReleasedWhenItsWorkEnds) {
  test::TTempFolder Folder;
  for (const TFreeCase& Case : cCases) {
    int ExitCode = 0;
    const std::string Printed = RunCase(Folder, Case, ExitCode);
    const std::string Where = std::string(Case.Setup) + "\n" + Case.Trigger + "\n" + Printed;
    EXPECT_EQ(ExitCode, 0) << Where;
    const std::vector<std::string> Got = test::OutputLines(Printed);
    if (Got.size() != Case.Expected.size() + 1) {
      ADD_FAILURE() << "expected " << Case.Expected.size() + 1 << " lines: " << Where;
      continue;
    }
    EXPECT_EQ(Got[0], "handler ran") << Where;
    for (size_t I = 0; I < Case.Expected.size(); ++I) {
      const std::string Want = Case.Expected[I];
      if (Want[0] == '~') EXPECT_NE(Got[I + 1].find(Want.substr(1)), std::string::npos) << Where;
      else if (Want != "*") EXPECT_EQ(Got[I + 1], Want) << Where;
    }
  }
}

}  // namespace
}  // namespace qw
