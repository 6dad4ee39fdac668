// The single-field controls: they show the current record's field, follow scrolling, put the
// dataset into edit mode when the user changes them, write back on post, and drop the change on
// Escape; the navigator's buttons and their enabled states; the lookup controls.
#include <gtest/gtest.h>

#include "Fixture.h"
#include "dbui/DBCtrls.h"

namespace qw::test {
namespace {

// Binds each control to the People dataset through Source, injects keys and clicks, and checks
// both what the control shows and what the record holds. A test sets the source and field name
// first, then moves the dataset or acts as the user, with Pump between injected input and the
// checks. Edits stay pending until Post or Cancel, so dataset state matters as much as text.
// LookupCtrls adds a second dataset, Kinds, that supplies the choices while People still receives
// the chosen key. The last test needs no form and calls an alignment routine directly.
class DBCtrls : public DataFormTest {};

TEST_F(DBCtrls, AnEditFollowsTheRecordAndWritesWhatIsTypedOnPost) {
  auto* E = Add<TDBEdit>({10, 10, 150, 34});
  EXPECT_EQ(E->Field(), nullptr);
  E->SetDataSource(Source);
  E->SetDataField("Name");
  EXPECT_EQ(E->Field(), People->FieldByName("Name"));
  EXPECT_EQ(E->Text(), "Ada");
  EXPECT_TRUE(E->ReadOnly());  // browsing: not editable until the user types
  People->Next();
  EXPECT_EQ(E->Text(), "Brook");

  E->SetFocus();
  Pump();
  // The typed text has to replace the whole value; without the selection "Bea" would be inserted
  // into "Brook".
  E->SelectAll();
  InjectText("Bea");
  Pump();
  EXPECT_EQ(People->State(), dsEdit);
  EXPECT_EQ(E->Text(), "Bea");
  People->Post();
  // The dataset stands on the second record since Next, so it is Brook that becomes "Bea"; Ada is
  // untouched.
  EXPECT_EQ(Name(), "Bea");

  // Escape gives back the stored value; Cancel leaves the record as it was.
  E->SelectAll();
  // Post ended the first edit, so this typing starts a new one on the same record.
  InjectText("Zed");
  Pump();
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(E->Text(), "Bea");
  People->Cancel();
  EXPECT_EQ(Name(), "Bea");
}

TEST_F(DBCtrls, AReadOnlyLinkKeepsTheDatasetBrowsing) {
  auto* E = Add<TDBEdit>({10, 10, 150, 34});
  E->SetDataSource(Source);
  E->SetDataField("Name");
  // Read-only is set on the control alone; the dataset itself could still be edited, so the
  // refusal below comes from the control's side.
  E->SetDBReadOnly(true);
  E->SetFocus();
  Pump();
  InjectText("x");
  Pump();
  EXPECT_EQ(People->State(), dsBrowse);
  EXPECT_EQ(E->Text(), "Ada");
}

TEST_F(DBCtrls, ALabelShowsTheDisplayTextAndForgetsAFreedSource) {
  auto* T = Add<TDBText>({10, 10, 150, 30});
  T->SetDataSource(Source);
  T->SetDataField("ID");
  People->Last();
  EXPECT_EQ(T->Caption(), "3");
  // The label is still bound when its source dies, so it must drop its own reference. Source is
  // nulled as well, so that the fixture's pointer does not dangle.
  delete Source;
  Source = nullptr;
  EXPECT_EQ(T->DataSource(), nullptr);
  EXPECT_EQ(T->Field(), nullptr);
}

// The choice controls: each shows the field's value, and a change by the user is written on post.
TEST_F(DBCtrls, ChoiceControlsShowAndWriteTheirField) {
  auto* Check = Add<TDBCheckBox>({10, 10, 100, 30});
  Check->SetDataSource(Source);
  Check->SetDataField("Active");
  auto* Group = Add<TDBRadioGroup>({10, 40, 150, 100});
  Group->Items()->SetCommaText("Staff,Guest");
  // Values pair with Items by position: the field holds "staff" while the button at index 0 reads
  // "Staff".
  Group->Values()->SetCommaText("staff,guest");
  Group->SetDataSource(Source);
  Group->SetDataField("Kind");
  auto* List = Add<TDBListBox>({170, 10, 100, 80});
  List->Items()->SetCommaText("Ada,Brook,Cyd,Dee");
  List->SetDataSource(Source);
  List->SetDataField("Name");

  struct TRow {
    TCheckBoxState Check;
    Integer Group;
    const char* Value;
    Integer List;
  };
  // One row per record, in record order. The second, Brook, is inactive and a guest: unchecked,
  // button 1, and index 1 in the list of names.
  const TRow Rows[] = {{cbChecked, 0, "staff", 0}, {cbUnchecked, 1, "guest", 1}, {cbChecked, 0, "staff", 2}};
  for (Integer I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    // RecNo counts from 1, the table from 0.
    People->SetRecNo(I + 1);
    EXPECT_EQ(Check->State(), Rows[I].Check);
    EXPECT_EQ(Group->ItemIndex(), Rows[I].Group);
    EXPECT_EQ(Group->Value(), Rows[I].Value);
    EXPECT_EQ(List->ItemIndex(), Rows[I].List);
  }

  // Back on Ada, who is active and staff, each change below gives a value different from the
  // stored one.
  People->First();
  InjectClick(mbLeft, Centre(Check));
  Pump();
  InjectClick(mbLeft, Centre(Group->Buttons(1)));
  Pump();
  EXPECT_EQ(People->State(), dsEdit);
  EXPECT_EQ(Group->Value(), "guest");
  // Setting the index only moves the selection; Click is then called to run what a user's choice
  // runs. Index 3 is "Dee", a name no record has yet.
  List->SetItemIndex(3);
  List->Click();
  People->Post();
  EXPECT_FALSE(People->FieldByName("Active")->AsBoolean());
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "guest");
  EXPECT_EQ(Name(), "Dee");

  // A null field shows grayed; a value outside the lists too.
  People->Edit();
  // The box must react to the field change at once, before any post; Cancel then restores the
  // stored value.
  People->FieldByName("Active")->Clear();
  EXPECT_EQ(Check->State(), cbGrayed);
  People->Cancel();
}

TEST_F(DBCtrls, AComboBoxWritesItsTextAndAMemoItsLines) {
  auto* Combo = Add<TDBComboBox>({10, 10, 120, 24});
  Combo->Items()->SetCommaText("staff,guest");
  Combo->SetDataSource(Source);
  Combo->SetDataField("Kind");
  auto* Memo = Add<TDBMemo>({10, 40, 200, 80});
  Memo->SetDataSource(Source);
  Memo->SetDataField("Name");
  EXPECT_EQ(Combo->Text(), "staff");
  EXPECT_EQ(Memo->Text(), "Ada");

  Memo->SetFocus();
  Pump();
  // The caret goes to the end first, so the result is "Ada!" and not "!Ada".
  InjectKeyStroke(VK_END, false, true);
  InjectText("!");
  Pump();
  EXPECT_EQ(People->State(), dsEdit);
  Combo->SetFocus();  // leaving the memo writes it into the record
  Pump();
  // The record is still unposted here: the field already holds the memo's text, and the later Post
  // stores it together with Kind.
  EXPECT_EQ(Name(), "Ada!");
  Combo->SetItemIndex(1);
  Combo->Select();
  People->Post();
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "guest");
}

TEST_F(DBCtrls, NavigatorButtonsFollowTheDatasetAndRunTheirCommands) {
  auto* Nav = Add<TDBNavigator>({10, 10, 240, 25});
  // With confirmation on, the delete further down would wait for an answer to a prompt.
  Nav->SetConfirmDelete(false);
  Nav->SetDataSource(Source);
  // Builds one digit per button in enum order, so a whole navigator state compares as a string:
  // "0011111001" means First, Prior, Post and Cancel are disabled.
  auto Enabled = [&] {
    std::string S;
    for (Integer I = nbFirst; I <= nbRefresh; ++I) S += Nav->Buttons(TNavigateBtn(I))->Enabled() ? '1' : '0';
    return S;
  };
  struct TCase {
    const char* Situation;
    std::function<void()> Make;
    const char* Enabled;  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
  };
  const TCase Cases[] = {
      {"first record", [&] { People->First(); }, "0011111001"},
      {"middle", [&] { People->First(), People->Next(); }, "1111111001"},
      {"past the end", [&] { People->Last(), People->Next(); }, "1100111001"},
      {"editing", [&] { People->First(), People->Next(), People->Edit(); }, "1111110110"},
      {"source disabled", [&] { Source->SetEnabled(false); }, "0000000000"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Situation);
    // Cases leave their state behind: "editing" leaves the dataset in edit mode, and "source
    // disabled" leaves the source off. Each round therefore starts by undoing both.
    Source->SetEnabled(true);
    if (People->State() != dsBrowse) People->Cancel();
    C.Make();
    EXPECT_EQ(Enabled(), C.Enabled);
  }
  Source->SetEnabled(true);
  People->First();

  std::vector<TNavigateBtn> Clicked;
  // Records which buttons report a click; the final check expects the real mouse click and the
  // direct BtnClick calls to arrive alike, in order.
  Nav->OnClick = [&](TObject*, TNavigateBtn B) { Clicked.push_back(B); };
  InjectClick(mbLeft, Centre(Nav->Buttons(nbLast)));
  Pump();
  EXPECT_EQ(People->RecNo(), 3);
  // Removes the third record, so the count goes from 3 to 2, and the posted insert brings it back
  // to 3.
  Nav->BtnClick(nbDelete);
  EXPECT_EQ(People->RecordCount(), 2);
  Nav->BtnClick(nbInsert);
  People->FieldByName("Name")->SetAsString("Eve");
  Nav->BtnClick(nbPost);
  EXPECT_EQ(People->RecordCount(), 3);
  EXPECT_EQ(Clicked, (std::vector<TNavigateBtn>{nbLast, nbDelete, nbInsert, nbPost}));
}

/// A list dataset Kinds (Code, Title) for the lookup controls.
class LookupCtrls : public DataFormTest {
protected:
  void SetUp() override {
    // The base set-up comes first because the objects below are created with F.
    DataFormTest::SetUp();
    Kinds = new TClientDataSet(F.get());
    Kinds->FieldDefs()->Add("Code", ftString, 10);
    Kinds->FieldDefs()->Add("Title", ftString, 20);
    Kinds->CreateDataSet();
    for (const char* Row : {"guest,Visitor", "staff,Employee", "temp,Contractor"}) {
      const std::string S = Row;
      // Splits at the comma: "guest,Visitor" becomes Code "guest" and Title "Visitor".
      const Variant V[] = {AnsiString(S.substr(0, S.find(','))), AnsiString(S.substr(S.find(',') + 1))};
      Kinds->AppendRecord(V);
    }
    KindSource = new TDataSource(F.get());
    KindSource->SetDataSet(Kinds);
  }
  // Wires both sides of a lookup control: Kinds supplies the rows, matched by Code and shown by
  // Title, and the matching Code is read from and written to the Kind field of People.
  template <class T>
  T* Lookup(TRect Bounds) {
    auto* C = Add<T>(Bounds);
    C->SetListSource(KindSource);
    C->SetKeyField("Code");
    C->SetListField("Title");
    C->SetDataSource(Source);
    C->SetDataField("Kind");
    return C;
  }
  TClientDataSet* Kinds = nullptr;
  TDataSource* KindSource = nullptr;
};

TEST_F(LookupCtrls, AComboShowsTheListTextOfTheKeyAndWritesTheChosenKey) {
  auto* Combo = Lookup<TDBLookupComboBox>({10, 10, 150, 22});
  EXPECT_EQ(Combo->KeyValue(), Variant(AnsiString("staff")));
  EXPECT_EQ(Combo->Text(), "Employee");
  People->Next();
  EXPECT_EQ(Combo->Text(), "Visitor");

  // Typing searches the list text; the found key goes into the field.
  Combo->SetFocus();
  Pump();
  // Matches "Contractor" despite the lower case, and its key "temp" reaches the field before any
  // post.
  InjectText("con");
  Pump();
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "temp");
  EXPECT_EQ(Combo->Text(), "Contractor");

  // The dropped-down list chooses on a click.
  Combo->DropDown();
  ASSERT_TRUE(Combo->ListVisible());
  TPopupDataList* List = Combo->DataList();
  // One pixel below the border falls in the first row, which is "guest" in the order the rows were
  // appended.
  InjectClick(mbLeft, At(List, {10, List->GetBorderSize() + 1}));
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  People->Post();
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "guest");

  // A key set by the program reads back the same.
  auto* Free = Add<TDBLookupComboBox>({10, 100, 150, 22});
  // No data source is set on this one, so the key lives in the control alone and the list only
  // supplies its text.
  Free->SetListSource(KindSource);
  Free->SetKeyField("Code");
  Free->SetListField("Title");
  Free->SetKeyValue(AnsiString("temp"));
  EXPECT_EQ(Free->KeyValue(), Variant(AnsiString("temp")));
  EXPECT_EQ(Free->Text(), "Contractor");
}

TEST_F(LookupCtrls, AListBoxMarksTheKeyAndAClickChoosesARecord) {
  auto* List = Lookup<TDBLookupListBox>({10, 10, 150, 80});
  EXPECT_EQ(List->SelectedItem(), "Employee");
  // The list was positioned on "staff"; going to the first record makes the row offsets below
  // count from "guest".
  Kinds->First();
  const Integer Row = List->GetTextHeight();
  // Skips the border and two full rows to land in the third, "temp". With a border of 2 and rows
  // of 16, y is 35, and that row spans 34 to 49.
  InjectClick(mbLeft, At(List, {10, List->GetBorderSize() + 2 * Row + 1}));
  Pump();
  EXPECT_EQ(List->SelectedItem(), "Contractor");
  EXPECT_EQ(People->FieldByName("Kind")->AsString(), "temp");
}

TEST(DBCtrlsRoutines, NumbersKeepTheirAlignmentInARightToLeftForm) {
  TClientDataSet D(nullptr);
  D.FieldDefs()->Add("N", ftInteger);
  D.FieldDefs()->Add("S", ftString, 5);
  D.CreateDataSet();
  // The answer depends on the field's type: an integer field refuses the change, a string field
  // allows it, and so does having no field at all.
  EXPECT_FALSE(OkToChangeFieldAlignment(D.FieldByName("N"), taRightJustify));
  EXPECT_TRUE(OkToChangeFieldAlignment(D.FieldByName("S"), taLeftJustify));
  EXPECT_TRUE(OkToChangeFieldAlignment(nullptr, taLeftJustify));
}

}  // namespace
}  // namespace qw::test
