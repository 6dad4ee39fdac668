// Event handlers that free or close what fired their event, as `quillwork run` meets them: each
// script fires the event inside try ... except and prints what it took. The handler's object is
// gone to the script as soon as the handler has freed it, whatever its own operation still does;
// a change the running operation cannot survive (closing a dataset inside its own filter or
// calculation, clearing a list inside its own sort) is refused with an error that names the event.
// Each of the first cases ended the program with a signal; the last ones held already.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRun.h"

namespace qw {
namespace {

/// The handlers the cases assign, each noting that it ran before it acts.
constexpr const char* cHandlers = R"(
var DS, S, V, F, N, C, Runs;

procedure Note;
begin
  Runs := Runs + 1;
  if Runs = 1 then WriteLn('handler ran');
end;

procedure FreeSender(Sender); begin Note; Sender.Free; end;
procedure FreeData(Sender); begin Note; DS.Free; end;
procedure FreeForm(Sender); begin Note; F.Free; end;
procedure FilterFree(DataSet; var Accept); begin Note; DataSet.Free; end;
procedure FilterClose(DataSet; var Accept); begin Note; DataSet.Close; end;
procedure CalcClose(DataSet); begin Note; DataSet.Close; end;
procedure DataChangeFree(Sender; Field); begin Note; DS.Free; end;
procedure DrawCellFree(Sender; ACol; ARow; Rect; State); begin Note; Sender.Free; end;
procedure ChangingDelete(Sender; Node; var AllowChange); begin Note; Node.Delete; end;
procedure NodeFreeView(Sender; Node); begin Note; Sender.Free; end;
procedure SortClear(Sender; Node1; Node2; Data; var Compare); begin Note; Sender.Items.Clear; end;
procedure ItemClear(Sender; Item); begin Note; Sender.Items.Clear; end;
procedure ItemFreeView(Sender; Item); begin Note; Sender.Free; end;
)";

/// An open client dataset DS with an integer field I and two records.
#define QW_DATA                                                                                                  \
  "DS := TClientDataSet.Create(nil); DS.FieldDefs.Add('I', ftInteger); DS.CreateDataSet; DS.AppendRecord([1]); " \
  "DS.AppendRecord([2]); DS.First;"
/// The same with a calculated field C.
#define QW_CALC_DATA                                                                                        \
  "DS := TClientDataSet.Create(nil); C := TIntegerField.Create(nil); C.FieldName := 'I'; C.DataSet := DS; " \
  "C := TIntegerField.Create(nil); C.FieldName := 'C'; C.FieldKind := fkCalculated; C.DataSet := DS; "      \
  "DS.CreateDataSet; DS.AppendRecord([1]); DS.AppendRecord([2]); DS.First;"
/// A shown form F with the control V of the class C on it.
#define QW_ON_FORM(C) "F := TForm.CreateNew(nil, 0); V := " C ".Create(nil); V.Parent := F; F.Show;"

struct TEventCase {
  const char* Setup;    // makes the objects and assigns the handler
  const char* Trigger;  // the statement that fires the event, inside try ... except
  const char* Gone;     // a use of what the handler freed, which raises now ("": nothing freed)
  const char* Refused;  // "": any error or none; else the refusal names this event
};

constexpr TEventCase cCases[] = {
    // A client dataset's handler frees it, or closes it under its own filter or calculation.
    {QW_DATA " DS.BeforePost := FreeSender; DS.Append;", "DS.Post", "DS.Active", ""},
    {QW_DATA " DS.BeforeDelete := FreeSender;", "DS.Delete", "DS.Active", ""},
    {QW_DATA " DS.BeforeClose := FreeSender;", "DS.Close", "DS.Active", ""},
    {QW_DATA " DS.AfterInsert := FreeSender;", "DS.Insert", "DS.Active", ""},
    {QW_DATA " DS.OnNewRecord := FreeSender;", "DS.Append", "DS.Active", ""},
    {QW_DATA " DS.OnFilterRecord := FilterFree;", "DS.Filtered := True", "DS.Active", ""},
    {QW_DATA " DS.OnFilterRecord := FilterClose;", "DS.Filtered := True", "", "OnFilterRecord"},
    {QW_CALC_DATA " DS.OnCalcFields := FreeSender;", "DS.Next", "DS.Active", ""},
    {QW_CALC_DATA " DS.OnCalcFields := CalcClose;", "DS.Next", "", "OnCalcFields"},
    // A data source's handler frees its dataset; the dataset's own end fires OnStateChange again.
    {QW_DATA " S := TDataSource.Create(nil); S.DataSet := DS; S.OnDataChange := DataChangeFree;", "DS.Next",
     "DS.Active", ""},
    {QW_DATA " S := TDataSource.Create(nil); S.DataSet := DS; S.OnStateChange := FreeData;", "DS.Edit", "DS.Active",
     ""},
    // A control frees itself while its text or position is set, or while it draws.
    {"V := TEdit.Create(nil); V.OnChange := FreeSender;", "V.Text := 'x'", "V.Text", ""},
    {"V := TMemo.Create(nil); V.OnChange := FreeSender;", "V.Text := 'x'", "V.Text", ""},
    {"V := TMaskEdit.Create(nil); V.OnChange := FreeSender;", "V.Text := 'x'", "V.Text", ""},
    {"V := TRichEdit.Create(nil); V.OnChange := FreeSender;", "V.Text := 'x'", "V.Text", ""},
    {"V := TScrollBar.Create(nil); V.OnChange := FreeSender;", "V.Position := 5", "V.Position", ""},
    {QW_ON_FORM("TStringGrid") " V.OnDrawCell := DrawCellFree;", "V.Repaint", "V.RowCount", ""},
    // A tree view: the node being selected deleted, the view freed, the items cleared in a sort.
    {QW_ON_FORM("TTreeView") " V.Items.Add(nil, 'a'); N := V.Items.Add(nil, 'b'); V.OnChanging := ChangingDelete;",
     "V.Selected := N", "", "OnChanging"},
    {QW_ON_FORM("TTreeView") " V.Items.Add(nil, 'a'); V.OnDeletion := NodeFreeView;", "V.Items.Clear", "V.Items", ""},
    {QW_ON_FORM("TTreeView") " V.Items.Add(nil, 'c'); V.Items.Add(nil, 'b'); V.Items.Add(nil, 'a'); "
                             "V.OnCompare := SortClear;",
     "V.AlphaSort", "", "OnCompare"},
    // A list view: the items cleared while one is added, sorted or asked for, the view freed.
    {QW_ON_FORM("TListView") " V.Items.Add.Caption := 'a'; V.OnInsert := ItemClear;", "V.Items.Add", "", ""},
    {QW_ON_FORM("TListView") " V.Items.Add.Caption := 'b'; V.Items.Add.Caption := 'a'; V.OnCompare := SortClear;",
     "V.AlphaSort", "", "OnCompare"},
    {QW_ON_FORM("TListView") " V.OwnerData := True; V.Items.Count := 3; V.OnData := ItemClear;", "V.Items[0].Caption",
     "", ""},
    {QW_ON_FORM("TListView") " V.Items.Add.Caption := 'a'; V.OnDeletion := ItemFreeView;", "V.Items.Clear", "V.Items",
     ""},
    // The same pattern where it held already.
    {"V := TButton.Create(nil); V.OnClick := FreeSender;", "V.Click", "V.Caption", ""},
    {"V := TTimer.Create(nil); V.Interval := 1; V.OnTimer := FreeSender;", "Sleep(50); Application.ProcessMessages",
     "V.Interval", ""},
    {"F := TForm.CreateNew(nil, 0); V := TTimer.Create(F); V.Interval := 1; V.OnTimer := FreeForm;",
     "Sleep(50); Application.ProcessMessages", "F.Caption", ""},
    {"S := TPopupMenu.Create(nil); V := TMenuItem.Create(S); S.Items.Add(V); V.OnClick := FreeData; DS := S;",
     "V.Click", "S.Items", ""},
    {"S := TActionList.Create(nil); V := TAction.Create(S); V.ActionList := S; V.OnExecute := FreeData; DS := S;",
     "V.Execute", "S.ActionCount", ""},
};

/// What `quillwork run` printed for the case's script, with its exit code.
std::string RunCase(const test::TTempFolder& Folder, const TEventCase& Case, int& ExitCode) {
  std::string Text = std::string(cHandlers) + "\nbegin\n  Runs := 0;\n  " + Case.Setup + "\n  try\n    " + Case.Trigger +
                     ";\n    WriteLn('no error');\n  except\n    WriteLn(ExceptionMessage);\n  end;\n";
  if (*Case.Gone)
    Text += std::string("  try\n    ") + Case.Gone + ";\n    WriteLn('still there');\n  except\n    WriteLn('gone');\n  end;\n";
  return test::RunHostScript(Folder, "handler.pas", Text + "end.\n", ExitCode);
}

TEST(EventHandlers, AHandlerThatFreesOrClosesWhatFiredItsEventEndsInTheScriptsHandler) {
  test::TTempFolder Folder;
  for (const TEventCase& Case : cCases) {
    int ExitCode = 0;
    const std::string Printed = RunCase(Folder, Case, ExitCode);
    const std::string Where = std::string(Case.Setup) + "\n" + Case.Trigger + "\n" + Printed;
    EXPECT_EQ(ExitCode, 0) << Where;
    // The handler ran, the statement that fired its event ended with one line: no error, or the
    // error the script's handler took; what the handler freed is gone.
    const std::vector<std::string> Got = test::OutputLines(Printed);
    if (Got.size() != (*Case.Gone ? 3u : 2u)) {
      ADD_FAILURE() << "expected " << (*Case.Gone ? 3 : 2) << " lines: " << Where;
      continue;
    }
    EXPECT_EQ(Got[0], "handler ran") << Where;
    EXPECT_FALSE(Got[1].empty()) << Where;
    if (*Case.Refused) {
      EXPECT_NE(Got[1].find(Case.Refused), std::string::npos) << Where;
    }
    if (*Case.Gone) {
      EXPECT_EQ(Got[2], "gone") << Where;
    }
  }
}

}  // namespace
}  // namespace qw
