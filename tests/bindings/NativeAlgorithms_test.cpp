// Native algorithms that call a script while they work, as `quillwork run` meets them: sorts whose
// compare handler raises part-way, walks of a tree whose expand and collapse handlers delete the
// nodes walked, trees far deeper than the native stack, and a tab set whose change handler empties
// it. Each script runs the risky statement inside try ... except and then prints what is left:
// the items are whole, the walk ended, the view frees cleanly.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"

namespace qw {
namespace {

/// The handlers the cases assign. Calls counts the compare calls; Fail is the call that raises
/// (or clears the items, which the view refuses).
constexpr const char* cHandlers = R"(
var F, V, N, P, I, Calls, Fail, Seen, Raised;

procedure CompareRaise(Sender; A; B; Data; var Compare);
begin
  Calls := Calls + 1;
  if Calls = Fail then raise('compare failed');
  Compare := CompareText(A.Caption, B.Caption);
end;
procedure CompareClear(Sender; A; B; Data; var Compare);
begin
  Calls := Calls + 1;
  if Calls = Fail then Sender.Items.Clear;
  Compare := CompareText(A.Caption, B.Caption);
end;
procedure NodeCompareRaise(Sender; A; B; Data; var Compare);
begin
  Calls := Calls + 1;
  if Calls = Fail then raise('compare failed');
  Compare := CompareText(A.Text, B.Text);
end;
procedure NodeCompareClear(Sender; A; B; Data; var Compare);
begin
  Calls := Calls + 1;
  if Calls = Fail then Sender.Items.Clear;
  Compare := CompareText(A.Text, B.Text);
end;
procedure NodeClear(Sender; Node); begin Calls := Calls + 1; Sender.Items.Clear; end;
procedure NodeDelete(Sender; Node); begin Calls := Calls + 1; Node.Delete; end;
procedure NodeDeleteParent(Sender; Node);
begin
  Calls := Calls + 1;
  if Node.Parent <> nil then Node.Parent.Delete;
end;
procedure TabsClear(Sender; NewTab; var AllowChange); begin Calls := Calls + 1; Sender.Tabs.Clear; end;

{ 40 list items, or 40 children of the tree's node P, in a mixed order. }
procedure FillList;
begin
  V.Items.Clear;
  for I := 0 to 39 do V.Items.Add.Caption := 'n' + IntToStr((I * 17) mod 40);
end;
procedure FillTree;
begin
  V.Items.Clear;
  P := V.Items.Add(nil, 'p');
  for I := 0 to 39 do V.Items.AddChild(P, 'n' + IntToStr((I * 17) mod 40));
end;
function ListText;
begin
  Result := '';
  for I := 0 to V.Items.Count - 1 do Result := Result + V.Items[I].Caption + ' ';
end;
function TreeText;
begin
  Result := '';
  N := V.Items.GetFirstNode;
  I := 0;
  while (N <> nil) and (I < 1000) do
  begin
    Result := Result + N.Text + ' ';
    I := I + 1;
    N := N.GetNext;
  end;
end;

{ Sorts the items again and again, the handler failing at the first call, then the second, and
  so on: a sort that failed left the items as they were. Prints the last failure. }
procedure SortFailingAt(Tree; Sort);
var Before, K;
begin
  for K := 1 to 250 do
  begin
    if Tree then FillTree else FillList;
    if Tree then Before := TreeText else Before := ListText;
    Calls := 0;
    Fail := K;
    Raised := False;
    try
      if Sort = 1 then V.AlphaSort
      else if Sort = 2 then P.AlphaSort(True)
      else begin V.SortType := stNone; V.SortType := stData; end;
    except
      Raised := True;
      Seen := ExceptionMessage;
    end;
    if Tree and Raised and (TreeText <> Before) then raise('broken at call ' + IntToStr(K) + ': ' + TreeText);
    if not Tree and Raised and (ListText <> Before) then raise('broken at call ' + IntToStr(K) + ': ' + ListText);
  end;
  WriteLn(Seen);
end;

{ Prints the count of the list view's items, how many captions are distinct, and whether the
  view frees. }
procedure CheckItems;
var S;
begin
  S := TStringList.Create;
  S.Sorted := True;
  S.Duplicates := dupIgnore;
  for I := 0 to V.Items.Count - 1 do S.Add(V.Items[I].Caption);
  WriteLn(IntToStr(V.Items.Count) + ' items, ' + IntToStr(S.Count) + ' distinct');
  S.Free;
  V.Free;
  WriteLn('freed');
end;

{ The same for the tree view's nodes, counted by Count and by a walk of the siblings. }
procedure CheckNodes;
var S;
begin
  S := TStringList.Create;
  S.Sorted := True;
  S.Duplicates := dupIgnore;
  N := V.Items.GetFirstNode;
  I := 0;
  while (N <> nil) and (I < 1000) do
  begin
    S.Add(N.Text);
    I := I + 1;
    N := N.GetNext;
  end;
  WriteLn(IntToStr(V.Items.Count) + ' nodes, ' + IntToStr(I) + ' walked, ' + IntToStr(S.Count) + ' distinct');
  S.Free;
  V.Free;
  WriteLn('freed');
end;
)";

/// A shown form F with the control V of the class C on it (V the script's to free).
#define QW_ON_FORM(C) "F := TForm.CreateNew(nil, 0); V := " C ".Create(nil); V.Parent := F; F.Show; "

struct TAlgorithmCase {
  const char* Name;
  const char* Setup;    // makes the objects and assigns the handler
  const char* Trigger;  // the risky statement, inside try ... except
  const char* Check;    // statements that print what is left
  const char* Expected; // what the whole script prints
};

constexpr TAlgorithmCase cCases[] = {
    // Sorts whose compare handler raises part-way, or clears the items (refused), at each call in
    // turn: the items stay whole, each once, and the view frees once.
    {"list view, handler raises", QW_ON_FORM("TListView") "V.OnCompare := CompareRaise;", "SortFailingAt(False, 1)",
     "CheckItems;", "compare failed\nno error\n40 items, 40 distinct\nfreed\n"},
    {"list view, handler clears", QW_ON_FORM("TListView") "V.OnCompare := CompareClear;", "SortFailingAt(False, 1)",
     "CheckItems;",
     "Cannot clear the items of TListView while the items are being sorted (in the OnCompare handler of "
     "TListView)\nno error\n40 items, 40 distinct\nfreed\n"},
    {"list view kept sorted, handler raises", QW_ON_FORM("TListView") "V.OnCompare := CompareRaise;",
     "SortFailingAt(False, 3)", "CheckItems;", "compare failed\nno error\n40 items, 40 distinct\nfreed\n"},
    {"tree view, handler raises", QW_ON_FORM("TTreeView") "V.OnCompare := NodeCompareRaise;",
     "SortFailingAt(True, 1)", "CheckNodes;", "compare failed\nno error\n41 nodes, 41 walked, 41 distinct\nfreed\n"},
    {"tree view, handler clears", QW_ON_FORM("TTreeView") "V.OnCompare := NodeCompareClear;",
     "SortFailingAt(True, 1)", "CheckNodes;",
     "Cannot clear the nodes of TTreeView while the items are being sorted (in the OnCompare handler of "
     "TTreeView)\nno error\n41 nodes, 41 walked, 41 distinct\nfreed\n"},
    {"tree node's children, handler raises", QW_ON_FORM("TTreeView") "V.OnCompare := NodeCompareRaise;",
     "SortFailingAt(True, 2)", "CheckNodes;", "compare failed\nno error\n41 nodes, 41 walked, 41 distinct\nfreed\n"},
    // Expand and collapse handlers that clear the tree or delete nodes during a walk of it.
    {"full expand, handler clears",
     QW_ON_FORM("TTreeView") "P := V.Items.Add(nil, 'a'); V.Items.AddChild(P, 'b'); P := V.Items.Add(nil, 'c'); "
                             "V.Items.AddChild(V.Items.AddChild(P, 'd'), 'e'); V.OnExpanded := NodeClear;",
     "V.FullExpand", "WriteLn(IntToStr(Calls) + ' expanded'); CheckNodes;",
     "no error\n1 expanded\n0 nodes, 0 walked, 0 distinct\nfreed\n"},
    {"expand all under a node, handler deletes it",
     QW_ON_FORM("TTreeView") "P := V.Items.Add(nil, 'a'); N := V.Items.AddChild(P, 'b'); V.Items.AddChild(N, 'c'); "
                             "V.Items.AddChild(P, 'd'); V.Items.Add(nil, 'e'); V.OnExpanded := NodeDelete;",
     "P.Expand(True)", "WriteLn(IntToStr(Calls) + ' expanded'); CheckNodes;",
     "no error\n1 expanded\n1 nodes, 1 walked, 1 distinct\nfreed\n"},
    {"expand all under a node, each child deletes its parent",
     QW_ON_FORM("TTreeView") "P := V.Items.Add(nil, 'a'); N := V.Items.AddChild(P, 'b'); V.Items.AddChild(N, 'c'); "
                             "V.Items.AddChild(N, 'd'); V.Items.Add(nil, 'e'); V.OnExpanded := NodeDeleteParent;",
     "V.FullExpand", "WriteLn(IntToStr(Calls) + ' expanded'); CheckNodes;",
     "no error\n2 expanded\n1 nodes, 1 walked, 1 distinct\nfreed\n"},
    {"full collapse, handler clears",
     QW_ON_FORM("TTreeView") "P := V.Items.Add(nil, 'a'); V.Items.AddChild(P, 'b'); P := V.Items.Add(nil, 'c'); "
                             "V.Items.AddChild(V.Items.AddChild(P, 'd'), 'e'); V.FullExpand; V.OnCollapsed := NodeClear;",
     "V.FullCollapse", "WriteLn(IntToStr(Calls) + ' collapsed'); CheckNodes;",
     "no error\n1 collapsed\n0 nodes, 0 walked, 0 distinct\nfreed\n"},
    {"collapse all under a node, handler deletes each",
     QW_ON_FORM("TTreeView") "P := V.Items.Add(nil, 'a'); N := V.Items.AddChild(P, 'b'); V.Items.AddChild(N, 'c'); "
                             "V.Items.AddChild(P, 'd'); V.Items.Add(nil, 'e'); V.FullExpand; "
                             "V.OnCollapsed := NodeDelete;",
     "P.Collapse(True)", "WriteLn(IntToStr(Calls) + ' collapsed'); CheckNodes;",
     "no error\n2 collapsed\n1 nodes, 1 walked, 1 distinct\nfreed\n"},
    // Trees deeper than the native stack: each node the child of the one before.
    {"200,000 deep, cleared",
     QW_ON_FORM("TTreeView") "P := nil; for I := 1 to 200000 do P := V.Items.AddChild(P, 'n');", "V.Items.Clear",
     "CheckNodes;", "no error\n0 nodes, 0 walked, 0 distinct\nfreed\n"},
    {"200,000 deep, freed with its form",
     QW_ON_FORM("TTreeView") "P := nil; for I := 1 to 200000 do P := V.Items.AddChild(P, 'n');", "F.Free",
     "WriteLn('freed');", "no error\nfreed\n"},
    {"200,000 deep, expanded and collapsed",
     QW_ON_FORM("TTreeView") "P := nil; for I := 1 to 200000 do P := V.Items.AddChild(P, 'n');",
     "V.Items.GetFirstNode.Expand(True); WriteLn(BoolToStr(P.IsVisible, True)); V.FullCollapse; "
     "WriteLn(BoolToStr(P.IsVisible, True))",
     "V.Items.Clear; CheckNodes;", "True\nFalse\nno error\n0 nodes, 0 walked, 0 distinct\nfreed\n"},
    // A tab set whose change handler takes every tab away.
    {"tab set, handler clears the tabs",
     QW_ON_FORM("TTabSet") "V.Tabs.Add('a'); V.Tabs.Add('b'); V.Tabs.Add('c'); V.OnChange := TabsClear;",
     "V.TabIndex := 2", "WriteLn(IntToStr(V.TabIndex) + ' ' + IntToStr(V.Tabs.Count));", "no error\n-1 0\n"},
};

// A case each: the deep trees take a while under the sanitizers, each case within its own limit.
class NativeAlgorithms : public testing::TestWithParam<size_t> {};

TEST_P(NativeAlgorithms, HandlersThatRaiseOrChangeTheDataLeaveItWhole) {
  const TAlgorithmCase& Case = cCases[GetParam()];
  test::TTempFolder Folder;
  const std::string Text = std::string(cHandlers) + "\nbegin\n  Calls := 0;\n  " + Case.Setup +
                           "\n  try\n    " + Case.Trigger +
                           ";\n    WriteLn('no error');\n  except\n    WriteLn(ExceptionMessage);\n  end;\n  " +
                           Case.Check + "\nend.\n";
  int ExitCode = 0;
  const std::string Printed = test::RunHostScript(Folder, "algorithm.pas", Text, ExitCode);
  EXPECT_EQ(ExitCode, 0) << Case.Name << "\n" << Printed;
  EXPECT_EQ(Printed, Case.Expected) << Case.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeAlgorithms, testing::Range(size_t(0), std::size(cCases)));

}  // namespace
}  // namespace qw
