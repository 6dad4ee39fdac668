// The grids: cells placed from the first visible column and row, the current cell and the
// selection moved by keys and the mouse, sizing and moving lines by mouse, editing in place, the
// string grid's cells and lines, and a grid of many rows drawing only what shows.
#include <memory>

#include "platform/Input.h"
#include "support/FormTestKit.h"
#include "ui/Grids.h"

namespace qw::test {
namespace {

class Grids : public OneFormTest {
protected:
  void SetUp() override {
    OneFormTest::SetUp();
    G = new TStringGrid(F.get());
    G->SetParent(F.get());
    G->SetBounds(0, 0, 360, 200);
    G->SetScrollBars(ssNone);
    G->SetBorderStyle(bsNone);
    G->SetDefaultColWidth(60);
    G->SetDefaultRowHeight(20);
    F->Show();
    Pump();
  }
  TStringGrid* G = nullptr;
};

TEST_F(Grids, CellsArePlacedFromTheFixedLinesAndTheFirstVisibleCell) {
  G->SetColCount(10);
  G->SetRowCount(50);
  G->SetColWidths(2, 100);
  // Each cell is its size, one line apart; scrolled cells follow the fixed ones.
  const struct {
    Integer Col, Row;
    TRect Rect;
  } Cases[] = {{0, 0, {0, 0, 60, 20}}, {1, 1, {61, 21, 121, 41}}, {2, 1, {122, 21, 222, 41}},
               {3, 2, {223, 42, 283, 62}}, {9, 1, {}}, {1, 49, {}}};
  for (const auto& C : Cases) EXPECT_EQ(G->CellRect(C.Col, C.Row), C.Rect) << C.Col << "," << C.Row;
  EXPECT_EQ(G->MouseCoord(130, 25), (TGridCoord{2, 1}));
  EXPECT_EQ(G->MouseCoord(5, 5), (TGridCoord{0, 0}));
  G->SetTopRow(10);
  G->SetLeftCol(3);
  EXPECT_EQ(G->CellRect(3, 10), TRect(61, 21, 121, 41));
  EXPECT_TRUE(G->CellRect(1, 1).IsEmpty());
  EXPECT_EQ(G->CellRect(0, 10), TRect(0, 21, 60, 41));
  EXPECT_EQ(G->VisibleRowCount(), 8);  // 8 of 21 pixels after the fixed row fit in 200
  EXPECT_EQ(G->VisibleColCount(), 4);
  // The last page: the top row never passes the point where the last row shows at the bottom.
  G->SetTopRow(1000);
  EXPECT_EQ(G->TopRow(), 50 - 8);
  EXPECT_THROW(G->SetColWidths(10, 5), EInvalidGridOperation);
  EXPECT_THROW(G->SetFixedRows(50), EInvalidGridOperation);
}

TEST_F(Grids, KeysMoveTheCurrentCellAndShiftExtendsTheSelection) {
  G->SetRowCount(100);
  G->SetFocus();
  Pump();
  const struct {
    int Key;
    bool Shift, Ctrl;
    TGridCoord Current;
    TGridRect Selection;
  } Steps[] = {
      {VK_RIGHT, false, false, {2, 1}, {2, 1, 2, 1}},   {VK_DOWN, false, false, {2, 2}, {2, 2, 2, 2}},
      {VK_DOWN, true, false, {2, 3}, {2, 2, 2, 3}},     {VK_RIGHT, true, false, {3, 3}, {2, 2, 3, 3}},
      {VK_LEFT, false, false, {2, 3}, {2, 3, 2, 3}},    {VK_END, false, false, {4, 3}, {4, 3, 4, 3}},
      {VK_HOME, false, true, {1, 1}, {1, 1, 1, 1}},     {VK_NEXT, false, false, {1, 9}, {1, 9, 1, 9}},
      {VK_END, false, true, {4, 99}, {4, 99, 4, 99}},   {VK_DOWN, false, false, {4, 99}, {4, 99, 4, 99}},
  };
  for (const auto& S : Steps) {
    InjectKeyStroke(S.Key, S.Shift, S.Ctrl);
    Pump();
    EXPECT_EQ((TGridCoord{G->Col(), G->Row()}), S.Current) << S.Key;
    EXPECT_EQ(G->Selection(), S.Selection) << S.Key;
  }
  // The current row is in view: the grid scrolled with it.
  EXPECT_GE(99, G->TopRow());
  EXPECT_LT(99, G->TopRow() + G->VisibleRowCount());
}

TEST_F(Grids, OnSelectCellRefusesACellAndRowSelectTakesWholeRows) {
  G->OnSelectCell = [](TObject*, Integer ACol, Integer, bool& CanSelect) { CanSelect = ACol != 2; };
  G->SetCol(2);
  EXPECT_EQ(G->Col(), 1);
  G->SetCol(3);
  EXPECT_EQ(G->Col(), 3);
  G->OnSelectCell = nullptr;
  G->SetOptions(G->Options() + TGridOptions{goRowSelect});
  G->SetRow(2);
  EXPECT_EQ(G->Selection(), (TGridRect{1, 2, 4, 2}));
  // A selection set from outside is kept inside the grid's scrolling cells.
  G->SetOptions(G->Options() - TGridOptions{goRowSelect});
  G->SetSelection({0, 1, 9, 3});
  EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 4, 3}));
}

TEST_F(Grids, TheMouseSelectsRangesSizesAndMovesColumns) {
  G->SetOptions(G->Options() + TGridOptions{goColSizing, goColMoving});
  for (Integer C = 0; C < 5; ++C) G->SetCells(C, 1, AnsiString(1, char('A' + C)));
  // A drag over the cells selects the range between press and release.
  InjectMouseDown(mbLeft, At(G, {70, 30}));
  InjectMouseMove(At(G, {200, 70}));
  InjectMouseUp(mbLeft, At(G, {200, 70}));
  Pump();
  EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 3}));
  // A drag on the line right of column 1 in the fixed row sizes it.
  InjectMouseDown(mbLeft, At(G, {121, 10}));
  InjectMouseMove(At(G, {150, 10}));
  InjectMouseUp(mbLeft, At(G, {150, 10}));
  Pump();
  EXPECT_EQ(G->ColWidths(1), 89);
  // A drag of a fixed cell moves its column, the cells with it.
  InjectMouseDown(mbLeft, At(G, {100, 10}));
  InjectMouseMove(At(G, {200, 10}));
  InjectMouseUp(mbLeft, At(G, {200, 10}));
  Pump();
  EXPECT_EQ(G->Rows(1)->CommaText(), "A,C,B,D,E");
  EXPECT_EQ(G->ColWidths(2), 89);  // the width went with the column
}

TEST_F(Grids, TypingEditsTheCurrentCellAndEscapePutsItBack) {
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->SetCells(1, 1, "old");
  AnsiString Set;
  G->OnSetEditText = [&](TObject*, Integer, Integer, const AnsiString& V) { Set = V; };
  G->SetFocus();
  Pump();
  InjectText("new");
  Pump();
  ASSERT_TRUE(G->EditorMode());
  ASSERT_TRUE(G->InplaceEditor());
  EXPECT_TRUE(G->InplaceEditor()->Focused());
  EXPECT_EQ(G->Cells(1, 1), "new");
  EXPECT_EQ(Set, "new");
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->Cells(1, 1), "new");
  EXPECT_TRUE(G->Focused());
  // F2 opens the editor with the cell's text; Escape gives the cell its text back.
  InjectKeyStroke(VK_F2);
  Pump();
  EXPECT_EQ(G->InplaceEditor()->Text(), "new");
  InjectKeyStroke(VK_END);
  InjectText("er");
  Pump();
  EXPECT_EQ(G->Cells(1, 1), "newer");
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(G->Cells(1, 1), "new");
  EXPECT_FALSE(G->EditorMode());
  // Arrows leave the editor and take the text.
  InjectText("x");
  Pump();
  EXPECT_EQ(G->InplaceEditor()->Text(), "x");
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(G->Cells(1, 1), "x");
  EXPECT_EQ(G->Row(), 2);
}

TEST_F(Grids, TheEditMaskOfACellGovernsItsEditor) {
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->OnGetEditMask = [](TObject*, Integer, Integer, AnsiString& Mask) { Mask = "00:00;1;_"; };
  G->SetFocus();
  Pump();
  InjectText("1a2x34");
  Pump();
  EXPECT_EQ(G->Cells(1, 1), "12:34");
}

TEST_F(Grids, StringGridLinesAreListsOfTheirCells) {
  TObject Tag;
  G->Cols(2)->SetCommaText("h,a,b,c,d");
  G->SetObjects(2, 3, &Tag);
  EXPECT_EQ(G->Cells(2, 0), "h");
  EXPECT_EQ(G->Cells(2, 4), "d");
  EXPECT_EQ(G->Rows(3)->Strings(2), "c");
  EXPECT_EQ(G->Rows(3)->Objects(2), &Tag);
  EXPECT_EQ(G->Rows(3)->Count(), 5);
  // A row moved takes its cells; a line cut off loses them.
  G->MoveRow(1, 4);
  EXPECT_EQ(G->Cols(2)->CommaText(), "h,b,c,d,a");
  EXPECT_EQ(G->Objects(2, 2), &Tag);
  G->SetRowCount(3);
  G->SetRowCount(5);
  EXPECT_EQ(G->Cols(2)->CommaText(), "h,b,c,,");
  EXPECT_EQ(G->Cells(7, 7), "");
  EXPECT_THROW(G->SetCells(7, 1, "x"), EInvalidGridOperation);
  EXPECT_THROW(G->Cols(5), EInvalidGridOperation);
}

TEST_F(Grids, AGridOfManyRowsDrawsOnlyTheCellsThatShow) {
  G->SetRowCount(100000);
  for (Integer R = 1; R < 100000; ++R) G->SetCells(1, R, "row");
  Integer Drawn = 0, MaxRow = 0;
  G->OnDrawCell = [&](TObject*, Integer, Integer ARow, TRect, TGridDrawState) {
    ++Drawn;
    MaxRow = std::max(MaxRow, ARow);
  };
  G->SetTopRow(50000);
  G->Repaint();
  // Nine rows (one partly) of five cells show.
  EXPECT_LE(Drawn, 5 * 10);
  EXPECT_GE(MaxRow, 50007);
  EXPECT_LE(MaxRow, 50009);
  G->SetRow(99999);
  EXPECT_EQ(G->TopRow(), 99999 - G->VisibleRowCount() + 1);
}

}  // namespace
}  // namespace qw::test
