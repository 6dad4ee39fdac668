// The grids and mask units for scripts: what they register, the string grid's cells by column
// and row, the rectangles and selections that cross as records, and the masked edit's checks.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/Grids.h"
#include "ui/Mask.h"

namespace qw {

namespace {

using namespace bind;

// Fixture with a string grid and a masked edit on a form that is shown once both exist. The grid
// keeps its default cell sizes, on which the expected coordinates below depend.
class GridScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Mask_2007());
    RegisterUnit(Grids_2007());
    Grid = Add<TStringGrid>("Grid");
    Grid->SetBounds(0, 0, 280, 150);
    Edit = Add<TMaskEdit>("Edit");
    F->Show();
  }
  TStringGrid* Grid = nullptr;
  TMaskEdit* Edit = nullptr;
};

}  // namespace

// Both units are counted in full here, so adding or removing a registration in either means
// changing its number below.
TEST(GridsMaskCounts, RegisterWhatTheirUnitsDeclare) {
  const TTotals G = CountEntries(Grids_2007());
  EXPECT_EQ(G[size_t(TKind::RecordType)], 4u);
  EXPECT_EQ(G[size_t(TKind::Member)], 49u);
  EXPECT_EQ(G[size_t(TKind::Event)], 6u);
  EXPECT_EQ(G[size_t(TKind::Class)], 8u);
  EXPECT_EQ(G[size_t(TKind::Constant)], 33u);
  // 24 properties of the classes, 15 fields of the records.
  EXPECT_EQ(G[size_t(TKind::Property)], 24u + 15u);
  const TTotals M = CountEntries(Mask_2007());
  EXPECT_EQ(M[size_t(TKind::Member)], 6u);
  EXPECT_EQ(M[size_t(TKind::Class)], 3u);
  EXPECT_EQ(M[size_t(TKind::Constant)], 3u);
  EXPECT_EQ(M[size_t(TKind::Property)], 3u);
}

TEST_F(GridScripts, CellsTakeTheColumnFirstAndRecordsCrossAsCopies) {
  // The cases run in order on one grid and build on each other: the 'x' written at column 2, row 3
  // is read back through Cols[2], and Cells[3, 2] stays empty, which proves the index order. The
  // selection set to 1 1 2 3 survives the Unassigned that follows, so Bottom is still 3. Columns
  // are 64 wide plus a line of 1, so column 1 starts at 65 and x = 140 falls in column 2; rows
  // take 24 + 1, so y = 60 falls in row 2 and five rows make 125.
  const test::TScriptCase Cases[] = {
      {"begin TStringGrid(Obj('Grid')).Cells[2, 3] := 'x'; Result := TStringGrid(Obj('Grid')).Cells[2, 3] end",
       "x"},
      {"TStringGrid(Obj('Grid')).Cols[2].Strings[3]", "x"},
      {"TStringGrid(Obj('Grid')).Cells[3, 2]", ""},
      // A changed copy of a cell's rectangle moves nothing.
      {"var R; begin R := TStringGrid(Obj('Grid')).CellRect(1, 1); R.Left := 500;"
       " Result := IntToStr(TStringGrid(Obj('Grid')).CellRect(1, 1).Left) end",
       "65"},
      {"var S; begin S := TGridRect; S.Left := 1; S.Top := 1; S.Right := 2; S.Bottom := 3;"
       " TStringGrid(Obj('Grid')).Selection := S; S := TStringGrid(Obj('Grid')).Selection;"
       " Result := Format('%d %d %d %d', [S.Left, S.Top, S.Right, S.Bottom]) end",
       "1 1 2 3"},
      {"begin TStringGrid(Obj('Grid')).Selection := Unassigned;"
       " Result := IntToStr(TStringGrid(Obj('Grid')).Selection.Bottom) end",
       "3"},
      {"TStringGrid(Obj('Grid')).MouseCoord(70, 30).X", "1"},
      {"var C, R; begin TStringGrid(Obj('Grid')).MouseToCell(140, 60, C, R); Result := Format('%d,%d', [C, R]) end",
       "2,2"},
      {"TStringGrid(Obj('Grid')).GridHeight", "125"},
      {"sdLeft", "0"},
      {"esPickList", "2"},
      {"MaxShortInt", "127"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The same cell and selection read from C++ show that the scripts changed the real grid and not
  // a copy.
  EXPECT_EQ(Grid->Cells(2, 3), "x");
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 3}));
}

TEST_F(GridScripts, EditorRecordArgumentsAndMaskChecks) {
  // Editing is added to the options already set, and the grid takes the focus, before the editor
  // is asked for.
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  Grid->SetFocus();
  Grid->ShowEditor();
  // This stops the test when no editor came, because the next line dereferences it.
  ASSERT_TRUE(Grid->InplaceEditor());
  Grid->InplaceEditor()->SetName("Inplace");
  // The editor is reached as the grid's first child control and stands on cell 1, 1, so PosEqual
  // accepts that cell's rectangle; Unassigned matches no place. The mask cases depend on their
  // order: the first sets '00:00;1;_', which turns '1' into '1_:__', and Validate then fails with
  // position 1, the zero-based index of the first blank.
  const test::TScriptCase Cases[] = {
      {"TInplaceEdit(TStringGrid(Obj('Grid')).Controls[0]).PosEqual(Unassigned)", "False"},
      {"TInplaceEdit(TStringGrid(Obj('Grid')).Controls[0]).PosEqual(TStringGrid(Obj('Grid')).CellRect(1, 1))",
       "True"},
      {"var D; begin D := TGridDrawInfo; Result := D <> nil end", "True"},
      {"begin TMaskEdit(Obj('Edit')).EditMask := '00:00;1;_'; TMaskEdit(Obj('Edit')).Text := '1'; "
       "Result := TMaskEdit(Obj('Edit')).EditText end",
       "1_:__"},
      {"var P; begin Result := BoolToStr(TMaskEdit(Obj('Edit')).Validate('1_:__', P), True) + ' ' + IntToStr(P) end",
       "False 1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // Called directly from C++, so the exception's type is checked and not just its message.
  EXPECT_THROW(Edit->ValidateError(), EDBEditError);
}

}  // namespace qw
