// The extended controls unit for scripts: what it registers, the rectangle Frame3D shrinks in the
// script's own wrapper, the argument-count adapters, the grid panel's two-index properties
// (column first), the colour boxes' style bits and the controls scripts drive.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/ExtControls.h"
#include "ui/GridPanels.h"

namespace qw {

namespace {

using namespace bind;

// Builds the form the scripts work on: a grid panel holding B1 and B2, with a paint box, a control
// bar and the button Loose outside it. Scripts look these up by name through Obj. Changing a size
// or the order of creation here shifts the cells and coordinates the tests expect.
class ExtCtrlsScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Variants_2007());
    RegisterUnit(Messages_2007());
    RegisterUnit(StdCtrls_2007());
    RegisterUnit(Graphics_2007());
    RegisterUnit(ExtCtrls_2007());
    Grid = Add<TGridPanel>("Grid");
    // Without the outer bevel the cells share the full 200 by 100, so each of the four is 100 by
    // 50.
    Grid->SetBevelOuter(bvNone);
    Grid->SetBounds(0, 0, 200, 100);
    Add<TPaintBox>("Box")->SetBounds(0, 110, 50, 50);
    // The grid fills its first free cells in order: B1 goes to column 0, row 0 and B2 to column 1,
    // row 0.
    Add<TButton>("B1", Grid);
    Add<TButton>("B2", Grid);
    // Stays outside the grid, so a test can add it later and see where it lands.
    Add<TButton>("Loose");
    Add<TControlBar>("Bar")->SetBounds(0, 170, 300, 30);
    F->Show();
  }
  TGridPanel* Grid = nullptr;
};

}  // namespace

TEST(ExtCtrlsCounts, RegisterWhatTheUnitDeclares) {
  const TTotals T = CountEntries(ExtCtrls_2007());
  EXPECT_EQ(T[size_t(TKind::Routine)], 2u);
  EXPECT_EQ(T[size_t(TKind::Member)], 43u);
  EXPECT_EQ(T[size_t(TKind::Event)], 7u);
  EXPECT_EQ(T[size_t(TKind::Class)], 37u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 61u);
  EXPECT_EQ(T[size_t(TKind::Property)], 51u);
  // A registration of one of these kinds fails here until it gets a count of its own.
  for (TKind K : {TKind::RecordType, TKind::Variable, TKind::Interface, TKind::Field})
    EXPECT_EQ(T[size_t(K)], 0u);
}

TEST_F(ExtCtrlsScripts, RecordsAndAdapters) {
  // Frame3D with width 2 moves each side in by 2, so 100 by 50 becomes 2,2,98,48. With B1 and B2
  // in the top row, the one-argument AddControl puts Loose in the next free cell, column 0 of row
  // 1. The last case joins 1, 1, -16777216 and 1025 without separators.
  const test::TScriptCase Cases[] = {
      // Frame3D shrinks the script's own rectangle; nil draws nothing.
      {"var R; begin R := TRect; R.Right := 100; R.Bottom := 50; "
       "Frame3D(TPaintBox(Obj('Box')).Canvas, R, $FFFFFF, 0, 2); Frame3D(TPaintBox(Obj('Box')).Canvas, nil, 0, 0, 2); "
       "Result := Format('%d,%d,%d,%d', [R.Left, R.Top, R.Right, R.Bottom]) end",
       "2,2,98,48"},
      // The two buttons took the first free cells; the column comes first in the indexes.
      {"var G; begin G := TGridPanel(Obj('Grid')); "
       "Result := TControl(G.ControlCollection.Controls[1, 0]).Name + ',' + IntToStr(G.ControlCollection.IndexOf(Obj('B2'))) + ',' "
       "+ IntToStr(G.CellSize[1, 0].X) + 'x' + IntToStr(G.CellSize[1, 0].Y) + ',' + IntToStr(G.CellRect[1, 1].Left) + ',' "
       "+ IntToStr(G.CellRect[1, 1].Top) + ',' + BoolToStr(G.IsRowEmpty(1), True) + IntToStr(G.CellCount) end",
       "B2,1,100x50,100,50,True4"},
      // One argument: the panel places the control; four: nothing happens.
      {"var G; begin G := TGridPanel(Obj('Grid')); G.ControlCollection.AddControl(Obj('Loose'), 0, 1, 9); "
       "Result := IntToStr(G.ControlCollection.IndexOf(Obj('Loose'))); G.ControlCollection.AddControl(Obj('Loose')); "
       "Result := Result + ',' + TControl(G.ControlCollection.Controls[0, 1]).Name end",
       "-1,Loose"},
      // Two arguments: not pushed, so the button in the way swaps places.
      {"var G; begin G := TGridPanel(Obj('Grid')); G.ControlCollection[0].SetLocation(1, 0); "
       "Result := TControl(G.ControlCollection.Controls[0, 0]).Name + TControl(G.ControlCollection.Controls[1, 0]).Name end",
       "B2B1"},
      {"var V; begin V := TControlBar(Obj('Bar')).DragControl(nil, 1); Result := BoolToStr(VarIsEmpty(V), True) end",
       "True"},
      {"IntToStr(dsGradient) + IntToStr(bsRaised) + IntToStr(NoColorSelected) + IntToStr(WM_SYSTEM_TRAY_MESSAGE)",
       "11-167772161025"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(ExtCtrlsScripts, ControlsDrivenByScripts) {
  // The colour box style 5 is bits 0 and 2. In the colour list, None follows the 16 standard
  // colours at index 16, and Selected reads -16777216 while nothing is chosen. The label's right
  // edge is the edit's left 10 less the spacing 4, giving 6. Two panels 60 wide do not fit in 100,
  // so the second wraps to top 20; moving B to index 0 pushes A there instead.
  const test::TScriptCase Cases[] = {
      {"var B; begin B := TColorBox.Create(Obj('')); B.Style := (1 shl cbStandardColors) or (1 shl cbSystemColors); "
       "Result := IntToStr(B.Style) + ',' + B.ColorNames[1] + ',' + IntToStr(B.Colors[1]); B.Selected := $0000FF; "
       "Result := Result + ',' + IntToStr(B.ItemIndex) + ',' + IntToStr(B.Selected) end",
       "5,clMaroon,128,9,255"},
      {"var B; begin B := TColorListBox.Create(Obj('')); B.Style := (1 shl cbStandardColors) or (1 shl cbPrettyNames) "
       "or (1 shl cbIncludeNone); Result := IntToStr(B.Items.Count) + B.ColorNames[16] + IntToStr(B.Selected) end",
       "17None-16777216"},
      {"var E; begin E := TLabeledEdit.Create(Obj('')); E.Parent := TWinControl(Obj('')); E.SetBounds(10, 40, 80, 21); "
       "E.EditLabel.Caption := 'Name'; E.LabelPosition := lpLeft; E.LabelSpacing := 4; "
       "Result := IntToStr(E.EditLabel.Left + E.EditLabel.Width) + ',' + E.EditLabel.Caption end",
       "6,Name"},
      {"var P, A, B; begin P := TFlowPanel.Create(Obj('')); P.Parent := TWinControl(Obj('')); P.BevelOuter := bvNone; "
       "P.SetBounds(0, 0, 100, 100); A := TPanel.Create(P); A.SetBounds(0, 0, 60, 20); A.Parent := P; "
       "B := TPanel.Create(P); B.SetBounds(0, 0, 60, 20); B.Parent := P; "
       "Result := IntToStr(B.Left) + ',' + IntToStr(B.Top); P.SetControlIndex(B, 0); "
       "Result := Result + ';' + IntToStr(P.GetControlIndex(A)) + ',' + IntToStr(A.Top) end",
       "0,20;1,20"},
      {"var N; begin N := TNotebook.Create(Obj('')); N.Parent := TWinControl(Obj('')); N.Pages.Add('Second'); N.ActivePage := 'Second'; "
       "NotebookHandlesNeeded(N); Result := IntToStr(N.PageIndex) + N.ActivePage end",
       "1Second"},
      {"var H; begin H := THeader.Create(Obj('')); H.Sections.CommaText := 'a,b'; H.SectionWidth[1] := 80; "
       "Result := IntToStr(H.SectionWidth[0]) + ',' + IntToStr(H.SectionWidth[1]) end",
       "50,80"},
      {"var T; begin T := TTrayIcon.Create(Obj('')); T.AnimateInterval := 250; T.SetVisible(True); "
       "Result := IntToStr(T.AnimateInterval) + BoolToStr(T.Visible, True) + IntToStr(T.BalloonTimeout) end",
       "250True3000"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// B1 to B4 fill the two by two grid, so under emFixedSize there is no cell for B5 and adding it
// throws. Once the style is emAddColumns, B6 makes the grid grow to a third column and takes its
// top cell, which shows that the refused B5 left no entry in the way.
TEST_F(ExtCtrlsScripts, FullFixedGridRefusesAControl) {
  Grid->SetExpandStyle(emFixedSize);
  Add<TButton>("B3", Grid);
  Add<TButton>("B4", Grid);
  EXPECT_THROW(Add<TButton>("B5", Grid), EGridPanelException);
  Grid->SetExpandStyle(emAddColumns);
  Add<TButton>("B6", Grid);
  EXPECT_EQ(Grid->ColumnCount(), 3);
  EXPECT_EQ(Grid->ControlCollection()->Controls(2, 0)->Name(), "B6");
}

TEST_F(ExtCtrlsScripts, ProtectedStepsReachTheControls) {
  // A splitter at or under its minimum size snaps shut.
  const test::TScriptCase Cases[] = {
      {"var T; begin T := TTimer.Create(Obj('')); T.Enabled := False; T.Timer; Result := T.Interval end", "1000"},
      {"var S, N; begin S := TSplitter.Create(Obj('')); N := 10; Result := BoolToStr(S.DoCanResize(N), True) + "
       "IntToStr(N) end",
       "True0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
