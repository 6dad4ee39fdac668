// The data-aware grid: a row per record and a column per field, the current row on the current
// record, editing in place that posts when the row is left, Insert, Escape and the columns; and
// the older lookup list.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "base/ClassRegistry.h"
#include "dbui/DBCtrls.h"
#include "dbui/DBGrids.h"
#include "dbui/Startup.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"

namespace qw::test {
namespace {

class DBGrids : public DataFormTest {
protected:
  void SetUp() override {
    DataFormTest::SetUp();
    G = Add<TDBGrid>({0, 0, 380, 200});
    G->SetDataSource(Source);
    Pump();
  }
  TDBGrid* G = nullptr;
};

TEST_F(DBGrids, ShowsTheRecordsWithTitlesAndTheCurrentOne) {
  EXPECT_EQ(G->ColCount(), 5);  // the indicator and four fields
  EXPECT_EQ(G->RowCount(), 4);  // the titles and three records
  EXPECT_EQ(G->ColumnField(1), People->FieldByName("Name"));
  EXPECT_EQ(G->CellText(1, 2), "Cyd");
  EXPECT_EQ(G->Row(), 1);
  People->Last();
  EXPECT_EQ(G->Row(), 3);
  // A click on a row makes its record the current one.
  const TRect Cell = G->CellRect(2, 2);
  InjectClick(mbLeft, At(G, {Cell.Left + 3, Cell.Top + 3}));
  Pump();
  EXPECT_EQ(People->RecNo(), 2);
  EXPECT_EQ(G->Col(), 2);
  EXPECT_EQ(G->SelectedField(), People->FieldByName("Name"));
}

TEST_F(DBGrids, TypingEditsTheCellAndLeavingTheRowPostsIt) {
  G->SetFocus();
  Pump();
  InjectKeyStroke(VK_RIGHT);  // to Name
  InjectText("Abe");
  Pump();
  EXPECT_EQ(People->State(), dsEdit);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(People->State(), dsBrowse);
  EXPECT_EQ(People->RecNo(), 2);
  People->First();
  EXPECT_EQ(Name(), "Abe");

  // Escape drops an edit.
  InjectText("Zed");
  Pump();
  EXPECT_EQ(People->State(), dsEdit);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(People->State(), dsEdit);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(People->State(), dsBrowse);
  EXPECT_EQ(Name(), "Abe");
}

TEST_F(DBGrids, AValueTheFieldRefusesKeepsTheRecordInEditMode) {
  G->SetFocus();
  Pump();
  InjectText("x9");  // into ID, an integer: the x is refused by the field
  Pump();
  InjectKeyStroke(VK_RETURN);
  Pump();
  People->Post();
  EXPECT_EQ(People->FieldByName("ID")->AsInteger(), 9);
}

TEST_F(DBGrids, InsertAddsARecordAndDownPastTheLastAppendsOne) {
  G->SetFocus();
  Pump();
  InjectKeyStroke(VK_INSERT);
  Pump();
  EXPECT_EQ(People->State(), dsInsert);
  InjectText("7");
  InjectKeyStroke(VK_TAB);
  InjectText("New");
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(People->RecordCount(), 4);
  ASSERT_TRUE(People->Locate("ID", 7, {}));
  EXPECT_EQ(Name(), "New");

  People->Last();
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(People->State(), dsInsert);
  // Left untouched, the new record goes when the grid loses the focus.
  auto* Other = Add<TEdit>({0, 220, 80, 24});
  Other->SetFocus();
  Pump();
  EXPECT_EQ(People->State(), dsBrowse);
  EXPECT_EQ(People->RecordCount(), 4);
}

TEST_F(DBGrids, TheEditorGoesWithTheCurrentRowWhenTheNavigatorMovesIt) {
  // Ordered by name, a record posted takes its place among the others: the current row moves
  // under the editor, which must follow it (or go) rather than stay over another record's cell.
  People->SetIndexFieldNames("Name");
  auto* Nav = Add<TDBNavigator>({0, 210, 240, 25});
  Nav->SetDataSource(Source);
  struct TCase {
    const char* Situation;
    const char* Start;             // the record current before
    std::function<void()> Change;  // with the editor shown on Name
    const char* Current;           // the record current after Button
    TNavigateBtn Button;
  };
  const TCase Cases[] = {
      {"insert posted", "Cyd", [] { InjectKeyStroke(VK_INSERT), InjectText("Zed"); }, "Zed", nbPost},
      {"edit posted", "Cyd", [] { InjectText("Bea"); }, "Bea", nbPost},
      {"insert cancelled", "Zed", [] { InjectKeyStroke(VK_INSERT), InjectText("Al"); }, "Zed", nbCancel},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Situation);
    ASSERT_TRUE(People->Locate("Name", C.Start, {}));
    G->SetFocus();
    Pump();
    G->SetCol(2);  // Name
    C.Change();
    Pump();
    ASSERT_TRUE(G->InplaceEditor() && G->InplaceEditor()->Visible());
    ASSERT_TRUE(Nav->Buttons(C.Button)->Enabled());
    Nav->BtnClick(C.Button);  // what a click on the button runs
    Pump();
    EXPECT_EQ(People->State(), dsBrowse);
    EXPECT_EQ(Name(), C.Current);
    EXPECT_EQ(G->CellText(1, G->Row() - 1), C.Current);  // the Name of the current row
    TInplaceEdit* E = G->InplaceEditor();
    if (E->Visible()) {
      EXPECT_EQ(E->BoundsRect(), G->CellRect(G->Col(), G->Row()));
      EXPECT_EQ(E->Text(), C.Current);
    }
  }
}

TEST_F(DBGrids, ColumnsChooseTheFieldsTitlesAndWidths) {
  TColumn* C = G->Columns()->Add();
  C->SetFieldName("Name");
  C->SetTitleCaption("Person");
  C->SetWidth(90);
  G->Columns()->Add()->SetFieldName("ID");
  EXPECT_EQ(G->ColCount(), 3);
  EXPECT_EQ(G->ColWidths(1), 90);
  EXPECT_EQ(G->ColumnField(0), People->FieldByName("Name"));
  EXPECT_EQ(G->ColumnField(1), People->FieldByName("ID"));
  EXPECT_EQ(G->Columns()->Items(1)->TitleCaption(), "ID");
  G->SetDBOptions(G->DBOptions() - TDBGridOptions{dgIndicator, dgTitles});
  EXPECT_EQ(G->ColCount(), 2);
  EXPECT_EQ(G->FixedRows(), 0);
  EXPECT_EQ(G->ColumnField(0), People->FieldByName("Name"));
}

TEST_F(DBGrids, ManyRecordsScrollThroughTheRowsInView) {
  for (Integer I = 4; I <= 40; ++I) {
    const Variant Row[] = {I, AnsiString("P" + std::to_string(I)), true, AnsiString("staff")};
    People->AppendRecord(Row);
  }
  People->First();
  const Integer Rows = G->RowCount() - 1;
  EXPECT_LT(Rows, 40);
  G->SetFocus();
  Pump();
  for (Integer I = 0; I < Rows + 3; ++I) InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(People->RecNo(), Rows + 4);
  EXPECT_EQ(G->Row(), Rows);  // the last row in view
  EXPECT_EQ(G->CellText(0, Rows - 1), std::to_string(Rows + 4));
}

// The grid has a vertical scroll bar that stands for the records (its thumb on the
// current one) and moves through them.
TEST_F(DBGrids, TheVerticalScrollBarFollowsAndMovesTheRecords) {
  for (Integer I = 4; I <= 40; ++I) {
    const Variant Row[] = {I, AnsiString("P" + std::to_string(I)), true, AnsiString("staff")};
    People->AppendRecord(Row);
  }
  People->First();
  Pump();
  EXPECT_TRUE(GetWindowLong(G->Handle(), GWL_STYLE) & WS_VSCROLL);
  auto Bar = [&] {
    SCROLLINFO Info{};
    Info.fMask = SIF_ALL;
    GetScrollInfo(G->Handle(), SB_VERT, &Info);
    return Info;
  };
  EXPECT_EQ(Bar().nMax - Integer(Bar().nPage) + 1, 39) << "a position per record";
  EXPECT_EQ(Bar().nPos, 0);
  People->Last();
  EXPECT_EQ(Bar().nPos, 39);
  const struct {
    WPARAM Request;
    Integer RecNo;
  } Cases[] = {{SB_TOP, 1}, {SB_LINEDOWN, 2}, {SB_PAGEDOWN, 2 + std::min(40, G->DataLink()->BufferCount())},
               {SB_BOTTOM, 40}, {SB_LINEUP, 39}, {MAKEWPARAM(SB_THUMBPOSITION, 19), 20}};
  for (const auto& C : Cases) {
    SendMessage(G->Handle(), WM_VSCROLL, C.Request, 0);
    Pump();
    EXPECT_EQ(People->RecNo(), C.RecNo) << C.Request;
    EXPECT_EQ(Bar().nPos, C.RecNo - 1) << C.Request;
  }
  EXPECT_EQ(People->RecordCount(), 40) << "scrolling past the end appends nothing";
}

TEST_F(DBGrids, TheOlderLookupListWritesTheChosenKey) {
  TClientDataSet* Kinds = new TClientDataSet(F.get());
  Kinds->FieldDefs()->Add("Code", ftString, 10);
  Kinds->FieldDefs()->Add("Title", ftString, 20);
  Kinds->CreateDataSet();
  for (const char* Code : {"guest", "staff", "temp"}) {
    const Variant V[] = {AnsiString(Code), AnsiString(std::string("T-") + Code)};
    Kinds->AppendRecord(V);
  }
  auto* KindSource = new TDataSource(F.get());
  KindSource->SetDataSet(Kinds);
  auto* L = Add<TDBLookupList>({0, 210, 200, 80});
  L->SetLookupSource(KindSource);
  L->SetLookupField("Code");
  L->SetLookupDisplay("Title");
  L->SetFieldSource(Source);
  L->SetDataField("Kind");
  EXPECT_EQ(L->Value(), "staff");
  EXPECT_EQ(L->DisplayValue(), "T-staff");
  L->SetDisplayValue("T-temp");
  EXPECT_EQ(L->Value(), "temp");
  L->ListClick();
  People->Post();
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "temp");
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST(DataAwareClasses, AreRegisteredForFormStreams) {
  Initialize_DBCtrls();
  Initialize_DBGrids();
  for (const char* Name : {"TDBEdit", "TDBText", "TDBMemo", "TDBRichEdit", "TDBImage", "TDBListBox", "TDBComboBox",
                           "TDBCheckBox", "TDBRadioGroup", "TDBNavigator", "TDBLookupListBox", "TDBLookupComboBox",
                           "TDBGrid", "TDBLookupList", "TDBLookupCombo"})
    EXPECT_NE(GetClass(Name), nullptr) << Name;
}

}  // namespace
}  // namespace qw::test
