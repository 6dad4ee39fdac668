// The dataset actions: what each command does, when it is enabled, and the unit that gives them to
// scripts.
#include <gtest/gtest.h>

#include <array>

#include "ControlFixture.h"
#include "bindings/DataUnits.h"
#include "data/DBClient.h"
#include "bindings/DBActns.h"

namespace qw {

namespace {

using namespace bind;

/// A form with a client dataset People (ID, Name; three records) behind the data source Source.
class DataSetActions : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(DB_2007());
    RegisterUnit(DBActns_2007());
    People = Add<TClientDataSet>("People");
    People->FieldDefs()->Add("ID", ftInteger);
    People->FieldDefs()->Add("Name", ftString, 10);
    People->CreateDataSet();
    // The counter fills both columns, giving (1, P1), (2, P2) and (3, P3). RecNo, ID and the digit
    // in Name agree, so one of them tells a test which record it is on.
    for (Integer I = 1; I <= 3; ++I) {
      const Variant Row[] = {I, AnsiString("P" + std::to_string(I))};
      People->AppendRecord(Row);
    }
    Source = Add<TDataSource>("Source");
    Source->SetDataSet(People);
  }
  template <class T>
  T* Action(const char* Name) {
    auto* A = Add<T>(Name);
    A->SetDataSource(Source);
    return A;
  }
  TClientDataSet* People = nullptr;
  TDataSource* Source = nullptr;
};

}  // namespace

TEST(DBActnsUnit, RegistersTheDataSetActions) {
  // The totals are exact, so adding or removing an entry in the unit means changing the number
  // here.
  const TTotals Totals = CountEntries(DBActns_2007());
  EXPECT_EQ(Totals[size_t(TKind::Member)], 1u);
  EXPECT_EQ(Totals[size_t(TKind::Class)], 11u);
  EXPECT_EQ(Totals[size_t(TKind::Property)], 1u);
  EXPECT_EQ(Totals[size_t(TKind::Constant)], 0u);
}

// Each action in each situation of the dataset: whether it is enabled.
TEST_F(DataSetActions, EnableOnlyWhereTheCommandApplies) {
  // The order of this array fixes the position of each digit in TCase::Enabled; moving an action
  // means rewriting the seven strings.
  TDataSetAction* Actions[] = {Action<TDataSetFirst>("First"),   Action<TDataSetPrior>("Prior"),
                               Action<TDataSetNext>("Next"),     Action<TDataSetLast>("Last"),
                               Action<TDataSetInsert>("Insert"), Action<TDataSetDelete>("Delete"),
                               Action<TDataSetEdit>("Edit"),     Action<TDataSetPost>("Post"),
                               Action<TDataSetCancel>("Cancel"), Action<TDataSetRefresh>("Refresh")};
  struct TCase {
    const char* Situation;
    std::function<void(TClientDataSet*)> Make;
    const char* Enabled;  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
  };
  // The cases share one dataset, so "empty", which discards the three records, must follow those
  // that need them. "0011111001" reads: First and Prior off, Next to Edit on, Post and Cancel off,
  // Refresh on. While editing, Insert, Edit and Refresh go off and Post and Cancel come on.
  const TCase Cases[] = {
      {"at the first record", [](TClientDataSet* D) { D->First(); }, "0011111001"},
      {"in the middle", [](TClientDataSet* D) { D->First(), D->Next(); }, "1111111001"},
      {"at the end", [](TClientDataSet* D) { D->Last(), D->Next(); }, "1100111001"},
      {"editing", [](TClientDataSet* D) { D->First(), D->Next(), D->Edit(); }, "1111010110"},
      {"inserting", [](TClientDataSet* D) { D->Insert(); }, "1111010110"},
      {"empty", [](TClientDataSet* D) { D->EmptyDataSet(); }, "0000101001"},
      {"closed", [](TClientDataSet* D) { D->Close(); }, "0000000000"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Situation);
    if (!People->Active()) People->Open();
    // Drops the edit or insert the previous case left pending, so that Make starts from browsing.
    if (People->State() != dsBrowse) People->Cancel();
    C.Make(People);
    std::string Enabled;
    for (TDataSetAction* A : Actions) {
      // Enabled holds the answer of the last Update, so without this call the string would show
      // the previous case.
      A->Update();
      Enabled += A->Enabled() ? '1' : '0';
    }
    EXPECT_EQ(Enabled, C.Enabled);
  }
}

TEST_F(DataSetActions, RunTheirCommandOnTheDataSource) {
  People->First();
  // The steps build on each other: Last moves to record 3, Edit and Post turn its P3 into Q, and
  // Delete removes that same record, leaving two.
  EXPECT_TRUE(Action<TDataSetLast>("Last")->Execute());
  EXPECT_EQ(People->RecNo(), 3);
  Action<TDataSetEdit>("Edit")->Execute();
  People->FieldByName("Name")->SetAsString("Q");
  Action<TDataSetPost>("Post")->Execute();
  EXPECT_EQ(People->State(), dsBrowse);
  EXPECT_EQ(People->FieldByName("Name")->AsString(), "Q");
  Action<TDataSetDelete>("Delete")->Execute();
  EXPECT_EQ(People->RecordCount(), 2);
  // A disabled action runs nothing: Prior at the first record leaves the cursor there.
  People->First();
  EXPECT_FALSE(Action<TDataSetPrior>("Prior")->Execute());
  // An action whose data source goes forgets it.
  auto* Next = Action<TDataSetNext>("Next");
  // The fixture's Source pointer dangles from here on, so the rest of the test goes through Next
  // alone.
  delete Source;
  EXPECT_EQ(Next->DataSource(), nullptr);
  EXPECT_FALSE(Next->Execute());
}

TEST_F(DataSetActions, AnActionWithoutASourceTakesAnyDataSource) {
  auto* First = Add<TDataSetFirst>("First");
  EXPECT_TRUE(First->HandlesTarget(Source));
  EXPECT_FALSE(First->HandlesTarget(People));
  First->SetDataSource(Add<TDataSource>("Other"));
  EXPECT_FALSE(First->HandlesTarget(Source));  // only its own, which has no dataset
  // Starts from record 3, so that RecNo 1 below can come only from the action.
  People->Last();
  // The command runs on the target passed in, not on the action's own source: Other has no
  // dataset, yet People moves to record 1, although HandlesTarget has just refused Source.
  First->ExecuteTarget(Source);
  EXPECT_EQ(People->RecNo(), 1);
}

TEST_F(DataSetActions, ScriptsUseTheActions) {
  Action<TDataSetNext>("Next");
  // The fourth case steps from record 1 to 2. The last one creates its action without an owner, so
  // the script must free it.
  const test::TScriptCase Cases[] = {
      {"Obj('Next').DataSource.Name", "Source"},
      {"Obj('Next').GetDataSet(Obj('Source')).Name", "People"},
      {"Obj('Next').GetDataSet(Obj('People')) = nil", "True"},
      {"begin Obj('People').First; Obj('Next').Execute; Result := Obj('People').RecNo end", "2"},
      {"var A; begin A := TDataSetFirst.Create(nil); A.DataSource := Obj('Source'); Obj('People').Last;"
       " A.Execute; Result := Obj('People').FieldValues['Name']; A.Free end",
       "P1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
