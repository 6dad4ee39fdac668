// What trees, lists and parents hold, as `quillwork run` meets scripts that share, move or nest
// them: a node made outside a tree and put in one, nodes of two trees, one object given to owning
// lists twice, controls put inside themselves or nested without end, and controls the script made
// and gave a parent. Before, these scripts ended the program with a signal, never ended, or lost
// the controls.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "GuardedRun.h"

namespace qw {
namespace {

using test::RunGuarded;

struct TKeptCase {
  const char* Setup;    // statements before the call
  const char* Call;     // the call the handler guards
  const char* Printed;  // what the script prints: what Call writes, then the error or 'no error'
};

void ExpectPrinted(std::span<const TKeptCase> Cases) {
  test::TTempFolder Folder;
  for (const TKeptCase& Case : Cases) {
    int ExitCode = 0;
    const std::string Out = RunGuarded(Folder, Case.Setup, Case.Call, ExitCode);
    EXPECT_EQ(ExitCode, 0) << Case.Setup << "\n" << Case.Call << "\n" << Out;
    EXPECT_EQ(Out, std::string(Case.Printed) + "\n") << Case.Setup << "\n" << Case.Call;
  }
}

/// A tree view D with a node S ('a'), and a node C made for it and put in no tree.
#define FREE_NODE "D := TTreeView.Create(nil); S := D.Items.Add(nil, 'a'); C := TTreeNode.Create(D.Items);"
/// Two tree views, A and D, with a node S ('b') in D.
#define TWO_TREES "A := TTreeView.Create(nil); D := TTreeView.Create(nil); S := D.Items.Add(nil, 'b');"

TEST(KeptObjects, ANodeMadeOutsideATreeJoinsOneAndNodesStayInTheirOwnTree) {
  const TKeptCase Cases[] = {
      // Moved or added into a tree, the node is the tree's: the script letting go of it leaves it
      // there, and it is not the script's to free.
      {FREE_NODE " C.Text := 'c';", "C.MoveTo(S, naAddChild); C := nil; WriteLn(D.Items.Count, ' ', S[0].Text); D.Free",
       "2 c\nno error"},
      {"D := TTreeView.Create(nil); S := D.Items.Add(nil, 'a'); C := D.CreateNode;",
       "C.MoveTo(S, naAddChildFirst); C := nil; WriteLn(D.Items.Count, ' ', S.Count); D.Items.Clear;"
       " WriteLn(D.Items.Count)",
       "2 1\n0\nno error"},
      {FREE_NODE, "D.Items.AddNode(C, S, 'c', nil, naAddChild); C := nil; WriteLn(S[0].Text); D.Free", "c\nno error"},
      {FREE_NODE, "C.MoveTo(S, naAdd); C.Free", "TTreeNode is not the script's to free"},
      // Deleted while in no tree, it is freed, and the tree keeps its nodes.
      {FREE_NODE, "C.Delete; WriteLn(D.Items.Count, ' ', D.Items[0].Text); D.Free", "1 a\nno error"},
      // Nothing goes under a node in no tree.
      {FREE_NODE " C.Text := 'c';", "D.Items.AddChild(C, 'x')", "The node c is in no tree"},
      // A list adds no node under another tree's node.
      {TWO_TREES,
       "try A.Items.AddChild(S, 'x') except WriteLn(ExceptionMessage) end; D.Items.Clear; WriteLn(D.Items.Count)",
       "The node b is in another tree\n0\nno error"},
      // A node moved under another tree's node goes there with its children, which belong to that
      // tree from then on; the tree it left lets go of its selection.
      {TWO_TREES " C := A.Items.Add(nil, 'c'); A.Items.AddChild(C, 'cc'); A.Selected := C;",
       "C.MoveTo(S, naAddChild); WriteLn(A.Items.Count, ' ', D.Items.Count, ' ', Assigned(A.Selected), ' ',"
       " S[0][0].Text); D.Items.Clear; WriteLn(D.Items.Count); A.Free; D.Free",
       "0 3 False cc\n0\nno error"},
      // A tree view selects only its own nodes.
      {TWO_TREES, "A.Selected := S", "The node b is not in this tree view"},
  };
  ExpectPrinted(Cases);
}

TEST(KeptObjects, AnObjectIsFreedOnceWhateverListsHoldIt) {
  const TKeptCase Cases[] = {
      // One list, the object twice: freed once, and removing it leaves no dangling duplicate.
      {"L := TObjectList.Create; C := TStringList.Create;", "L.Add(C); L.Add(C); WriteLn(L.Count); L.Free",
       "2\nno error"},
      {"L := TObjectList.Create; C := TStringList.Create;", "L.Add(C); L.Insert(0, C); L.Remove(C); WriteLn(L.Count); L.Free",
       "0\nno error"},
      {"L := TComponentList.Create; C := TComponent.Create(nil);", "L.Add(C); L.Add(C); L.Delete(0); WriteLn(L.Count); L.Free",
       "0\nno error"},
      // Two lists: the first to free it drops it from the other.
      {"L := TObjectList.Create; D := TObjectList.Create; C := TStringList.Create;",
       "L.Add(C); D.Add(C); L.Free; WriteLn(D.Count); D.Free", "0\nno error"},
      // Its owner frees it first.
      {"D := TComponent.Create(nil); C := TComponent.Create(D); L := TObjectList.Create;",
       "L.Add(C); D.Free; WriteLn(L.Count); L.Free", "0\nno error"},
      // A list made to own what it holds: a duplicate is freed once, a freed object is refused.
      {"L := TObjectList.Create; L.OwnsObjects := False; C := TStringList.Create;",
       "L.Add(C); L.Add(C); L.OwnsObjects := True; L.Free", "no error"},
      {"L := TObjectList.Create; L.OwnsObjects := False; C := TStringList.Create; L.Add(C); C.Free;",
       "L.OwnsObjects := True", "An object the list holds has been freed: the list cannot own it"},
  };
  ExpectPrinted(Cases);
}

/// A form F with a panel P, and a panel C in P.
#define NESTED "F := TForm.Create(nil); P := TPanel.Create(nil); P.Parent := F; C := TPanel.Create(nil); C.Parent := P;"

TEST(KeptObjects, AControlIsNeverInsideItselfAndControlsNestBoundedly) {
  const TKeptCase Cases[] = {
      {NESTED, "P.Parent := C", "A control cannot have one of its own controls as its parent"},
      {NESTED, "F.Parent := C", "A control cannot have one of its own controls as its parent"},
      {NESTED, "P.InsertControl(P)", "A control cannot have itself as its parent"},
      {NESTED, "C.InsertControl(F)", "A control cannot have one of its own controls as its parent"},
      // Inserted into another control, a child leaves its parent; removed by one that is not its
      // parent, it stays.
      {NESTED, "F.InsertControl(C); WriteLn(F.ControlCount, ' ', P.ControlCount); F.Free", "2 0\nno error"},
      {NESTED, "F.RemoveControl(C); WriteLn(P.ControlCount, ' ', C.Parent = P); F.Free", "1 True\nno error"},
      // The thousandth level is refused, and the form shows.
      {"F := TForm.Create(nil); P := F;",
       "try for I := 1 to 100000 do begin C := TPanel.Create(F); C.Parent := P; P := C end"
       " except WriteLn(I, ' ', ExceptionMessage) end; F.Show; F.Free",
       "1000 Controls nest at most 1000 levels deep\nno error"},
      // So is a control bringing levels of its own.
      {"F := TForm.Create(nil); P := F; for I := 1 to 600 do begin C := TPanel.Create(F); C.Parent := P; P := C end;"
       " A := TPanel.Create(F); C := A; for I := 1 to 600 do begin D := TPanel.Create(F); D.Parent := C; C := D end;",
       "A.Parent := P", "Controls nest at most 1000 levels deep"},
  };
  ExpectPrinted(Cases);
}

TEST(KeptObjects, AControlTheScriptMadeLivesAsLongAsItsParent) {
  const TKeptCase Cases[] = {
      {"F := TForm.Create(nil);",
       "for I := 1 to 3 do begin P := TPanel.Create(nil); P.Parent := F end; WriteLn(F.ControlCount); F.Free",
       "3\nno error"},
      {"F := TForm.Create(nil); P := TPanel.Create(nil); P.Parent := F;",
       "for I := 1 to 3 do begin C := TPanel.Create(nil); C.SetParent(P) end; WriteLn(P.ControlCount); F.Free",
       "3\nno error"},
      {"F := TForm.Create(nil);",
       "for I := 1 to 3 do begin P := TPanel.Create(nil); F.InsertControl(P) end; WriteLn(F.ControlCount); F.Free",
       "3\nno error"},
      {"D := TPageControl.Create(nil);",
       "for I := 1 to 3 do begin S := TTabSheet.Create(nil); S.PageControl := D end; WriteLn(D.PageCount); D.Free",
       "3\nno error"},
      // The script still frees it when it says so, and taken from its parent it is the script's.
      {NESTED, "C.Free; WriteLn(P.ControlCount); P.Parent := nil; P.Free; WriteLn(F.ControlCount)", "0\n0\nno error"},
  };
  ExpectPrinted(Cases);
}

}  // namespace
}  // namespace qw
