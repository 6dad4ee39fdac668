// ADO on real engines: each test runs against a SQLite file of its own, directly and through the
// SQLite ODBC driver, and checks what the file holds with sqlite3 itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "base/StringList.h"
#include "data/ADODB.h"
#include "data/ADOEngine.h"
#include "support/ComponentText.h"

namespace qw {

namespace {

// One engine the whole suite runs against. Name ends up in the database file's name and in the
// test's own name, so it has to be unique in the list and made of characters gtest accepts in a
// test name.
struct TEngineCase {
  const char* Name;
  // It ends right after the equals sign of the file setting, so the path can be appended as that
  // setting's value.
  const char* Prefix;  // the connection string before the file name
  bool GivesKeys;      // the engine tells the key of an inserted row and which keys it makes
};

// Every test starts from the same three people in a fresh file, with Conn already open on it.
// Changes go through Conn and are checked through Sql, which opens a connection of its own: it
// sees what reached the file, not what a dataset merely holds in memory.
class ADOTest : public ::testing::TestWithParam<TEngineCase> {
protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the case name keeps the
    // two engines apart. Tests of one engine in one process share the path, one after another.
    FFile = (std::filesystem::temp_directory_path() /
             ("qw_ado_" + std::to_string(::getpid()) + "_" + GetParam().Name + ".db"))
                .string();
    // A file left by an aborted run would still hold People, and the seeding below would fail
    // unnoticed, since Sql reports no errors.
    std::filesystem::remove(FFile);
    Sql("create table People (ID integer primary key, Name varchar(40) not null, City text, Score real)");
    Sql("insert into People values (1, 'Ann', 'Oslo', 1.5), (2, 'Bob', 'Rome', null), (3, 'Cy', null, 3)");
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(Utf8ToWide(AnsiString(GetParam().Prefix) + FFile));
    Conn->Open();
  }
  void TearDown() override {
    // The connection lets go of the file before it is removed. Datasets are locals of the test
    // bodies, so they are gone before this point.
    Conn.reset();
    std::filesystem::remove(FFile);
  }
  /// Runs SQL on the file with sqlite3; the rows as "a|b|c" lines joined by spaces.
  std::string Sql(const char* SQL) {
    // Result codes are not looked at: a statement that fails yields an empty string or the rows
    // read before the failure, and shows up as a mismatch in the caller's comparison.
    sqlite3* Db;
    sqlite3_open(FFile.c_str(), &Db);
    std::string Out;
    sqlite3_exec(
        Db, SQL,
        [](void* P, int N, char** Values, char**) {
          // Called once per row, with P pointing at Out. The rows (1, 'Ann') and (2, null) give
          // "1|Ann 2|-". Returning 0 asks sqlite3 for the next row.
          auto& S = *static_cast<std::string*>(P);
          if (!S.empty()) S += ' ';
          for (int I = 0; I < N; ++I) S += (I ? "|" : "") + std::string(Values[I] ? Values[I] : "-");
          return 0;
        },
        &Out, nullptr);
    sqlite3_close(Db);
    return Out;
  }
  // Joins one field of all visible rows with commas, in the dataset's current order and under its
  // current filter. It moves the cursor and leaves it at the end, so a caller that needs a certain
  // record must move there afterwards.
  std::string Column(TDataSet* DS, const char* Field) {
    std::string R;
    DS->First();
    while (!DS->Eof()) {
      R += (R.empty() ? "" : ",") + DS->FieldByName(Field)->AsString();
      DS->Next();
    }
    return R;
  }
  // Handed back closed, so a test can still choose the lock type before opening it.
  std::unique_ptr<TADOTable> Table() {
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Conn.get());
    T->SetTableName(u"People");
    return T;
  }
  std::string FFile;
  std::unique_ptr<TADOConnection> Conn;
};

TEST_P(ADOTest, QueryReadsRowsWithTypesAndBoundParameters) {
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn.get());
  Q.SQL()->SetText("select ID, Name, Score from People where City = :City or ID = :ID order by ID");
  // The parameters come from the names in the SQL text, so they exist as soon as the text is set
  // and before the query opens.
  ASSERT_EQ(Q.Parameters()->Count(), 2);
  Q.Parameters()->ParamByName(u"City")->SetValue("Rome");
  // Cy has no City, so the first condition cannot match that row; it comes back through the ID
  // alone, while Bob comes through Rome.
  Q.Parameters()->ParamByName(u"ID")->SetValue(3);
  Q.Open();
  EXPECT_EQ(Column(&Q, "Name"), "Bob,Cy");
  EXPECT_EQ(Q.RecordCount(), 2);
  if (GetParam().GivesKeys)
    EXPECT_EQ(Q.FieldByName("ID")->DataType(), ftAutoInc) << "an integer primary key is the row's number";
  EXPECT_EQ(Q.FieldByName("Score")->DataType(), ftFloat);
  Q.Last();
  EXPECT_DOUBLE_EQ(Q.FieldByName("Score")->AsFloat(), 3.0);
  Q.First();
  EXPECT_TRUE(Q.FieldByName("Score")->IsNull());
}

TEST_P(ADOTest, ExecSQLBindsValuesThatLookLikeSQL) {
  // Values never become SQL text: a quote, a statement and a placeholder stay data.
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn.get());
  Q.SQL()->SetText("insert into People (ID, Name, City) values (:ID, :Name, :City)");
  const char* Names[] = {"O'Brien", "x'); drop table People; --", "a :ID ?"};
  for (int I = 0; I < 3; ++I) {
    Q.Parameters()->ParamByName(u"ID")->SetValue(10 + I);
    Q.Parameters()->ParamByName(u"Name")->SetValue(Names[I]);
    Q.Parameters()->ParamByName(u"City")->SetValue(Null());
    EXPECT_EQ(Q.ExecSQL(), 1);
  }
  EXPECT_EQ(Sql("select Name, ifnull(City, 'null') from People where ID >= 10 order by ID"),
            "O'Brien|null x'); drop table People; --|null a :ID ?|null");
  // New text brings a new parameter list: Limit is there and the three insert parameters no longer
  // matter. With a limit of 3 the rows 1 and 2 match, and 10 to 12 do not.
  Q.SQL()->SetText("update People set City = 'Bergen' where ID < :Limit");
  Q.Parameters()->ParamByName(u"Limit")->SetValue(3);
  EXPECT_EQ(Q.ExecSQL(), 2);
}

TEST_P(ADOTest, TableEditsInsertsAndDeletesReachTheFile) {
  auto T = Table();
  T->Open();
  ASSERT_TRUE(T->Locate("Name", "Bob", {}));
  T->Edit();
  T->FieldByName("City")->SetAsString("Paris");
  T->Post();
  T->Append();
  // ID is left unset, so the engine numbers the row itself: the highest key is 3, which makes the
  // new one 4.
  T->FieldByName("Name")->SetAsString("Di");
  T->Post();
  if (GetParam().GivesKeys)
    EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 4) << "the engine's key comes back to the new record";
  ASSERT_TRUE(T->Locate("Name", "Ann", {}));
  T->Delete();
  EXPECT_EQ(Sql("select ID, Name, ifnull(City, '-') from People order by ID"), "2|Bob|Paris 3|Cy|- 4|Di|-");
  EXPECT_EQ(Column(T.get(), "Name"), "Bob,Cy,Di");
}

TEST_P(ADOTest, FailedPostLeavesTheRecordAsItWas) {
  auto T = Table();
  T->Open();
  // Another writer removes the row: the update finds nothing and says so, the record is unchanged.
  Sql("delete from People where ID = 2");
  // The table read its rows when it opened, so Bob can still be found here although the file no
  // longer has the row.
  ASSERT_TRUE(T->Locate("ID", 2, {}));
  T->Edit();
  T->FieldByName("Name")->SetAsString("Bobby");
  EXPECT_THROW(T->Post(), EADOError);
  // A failed Post leaves the edit pending; Cancel drops it and brings the old values back.
  T->Cancel();
  EXPECT_EQ(T->FieldByName("Name")->AsString(), "Bob");
  // A constraint the engine checks: the insert fails and the dataset keeps no phantom row.
  T->Append();
  // Key 1 belongs to Ann, so the primary key refuses the insert.
  T->FieldByName("ID")->SetAsInteger(1);
  T->FieldByName("Name")->SetAsString("Twin");
  EXPECT_THROW(T->Post(), EDatabaseError);
  T->Cancel();
  // The dataset still counts Bob, whom the other writer deleted, so it stays at 3 while the file
  // holds two rows.
  EXPECT_EQ(T->RecordCount(), 3);
}

TEST_P(ADOTest, TransactionsCommitAndRollBack) {
  auto T = Table();
  T->Open();
  EXPECT_EQ(Conn->BeginTrans(), 1);
  EXPECT_TRUE(Conn->InTransaction());
  Conn->Execute(u"update People set Name = 'Zed' where ID = 1");
  Conn->RollbackTrans();
  EXPECT_EQ(Sql("select Name from People where ID = 1"), "Ann");
  Conn->BeginTrans();
  // The rolled-back update went past this table, whose first record is still Ann.
  T->First();
  T->Edit();
  T->FieldByName("Name")->SetAsString("Anna");
  T->Post();
  Conn->CommitTrans();
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_EQ(Sql("select Name from People where ID = 1"), "Anna");
  EXPECT_THROW(Conn->CommitTrans(), EADOError);
}

TEST_P(ADOTest, BatchUpdatesWaitForUpdateBatchAndCancelBatchRestores) {
  auto T = Table();
  T->SetLockType(ltBatchOptimistic);
  T->Open();
  T->Edit();
  T->FieldByName("Name")->SetAsString("Anne");
  T->Post();
  T->Last();
  T->Delete();
  T->Append();
  T->FieldByName("Name")->SetAsString("Eve");
  T->Post();
  EXPECT_EQ(Sql("select count(*) from People"), "3") << "nothing written before UpdateBatch";
  T->SetFilterGroup(fgPendingRecords);
  // The changed and the added record are listed; the deleted Cy is pending too but has no row to
  // show.
  EXPECT_EQ(Column(T.get(), "Name"), "Anne,Eve");
  T->SetFilterGroup(fgNone);
  T->CancelBatch();
  // All three kinds of change are undone: Anne is Ann again, Cy is back and Eve is gone.
  EXPECT_EQ(Column(T.get(), "Name"), "Ann,Bob,Cy");
  T->First();
  T->Edit();
  T->FieldByName("City")->SetAsString("Lima");
  T->Post();
  T->UpdateBatch();
  EXPECT_EQ(Sql("select City from People where ID = 1"), "Lima");
}

TEST_P(ADOTest, SchemaListsAndSortAndSeek) {
  Sql("create index ByName on People (Name)");
  TStringList L;
  Conn->GetTableNames(&L, false);
  EXPECT_EQ(L.CommaText(), "People");
  Conn->GetFieldNames(u"People", &L);
  EXPECT_EQ(L.CommaText(), "ID,Name,City,Score");
  TADODataSet Schema(nullptr);
  Conn->OpenSchema(siPrimaryKeys, Unassigned(), Unassigned(), &Schema);
  EXPECT_EQ(Schema.FieldByName("COLUMN_NAME")->AsString(), "ID");
  auto T = Table();
  T->Open();
  T->SetSort(u"City DESC, Name");
  // Descending by City gives Rome, then Oslo, and Cy's null last, so null sorts below any text.
  EXPECT_EQ(Column(T.get(), "Name"), "Bob,Ann,Cy");
  T->SetSort({});
  T->SetIndexName(u"ByName");
  EXPECT_TRUE(T->Seek("Bob"));
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 2);
  // No name equals "B", so an exact seek would fail; soAfterEQ accepts the first key at or after
  // it, which is Bob.
  EXPECT_TRUE(T->Seek("B", soAfterEQ));
  EXPECT_EQ(T->FieldByName("Name")->AsString(), "Bob");
  EXPECT_FALSE(T->Seek("Zz"));
}

TEST_P(ADOTest, SavedRowsLoadBackWithoutConnection) {
  auto T = Table();
  T->Open();
  const std::string File = FFile + ".xml";
  T->SaveToFile(Utf8ToWide(File));
  TADODataSet D(nullptr);
  D.LoadFromFile(Utf8ToWide(File));
  // The rows are in D by now, so the file can go before they are read. TearDown removes the
  // database file alone.
  std::filesystem::remove(File);
  EXPECT_EQ(Column(&D, "Name"), "Ann,Bob,Cy");
  // Column left the cursor on the last record, so this edits Cy, the row with ID 3 that is checked
  // in the file below.
  D.Edit();
  D.FieldByName("Name")->SetAsString("Local");
  D.Post();
  EXPECT_EQ(Sql("select Name from People where ID = 3"), "Cy") << "a loaded dataset writes nowhere";
}

TEST_P(ADOTest, ForwardOnlyCursorReadsAsItMoves) {
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn.get());
  Q.SetCursorLocation(clUseServer);
  Q.SetCursorType(ctOpenForwardOnly);
  Q.SQL()->SetText("select ID, Name, City from People order by ID");
  Q.Open();
  EXPECT_EQ(Q.RecordCount(), -1) << "the count is not known before the end";
  EXPECT_FALSE(Q.CanModify());
  EXPECT_FALSE(Q.Supports({coMovePrevious}));
  Q.Next();
  EXPECT_EQ(Q.RecNo(), 2);
  EXPECT_EQ(Q.FieldByName("City")->AsString(), "Rome");
  // First after moving runs the command again; a row written meanwhile is read too.
  Conn->Execute(u"insert into People values (4, 'Di', 'Oslo', 0)");
  // Column begins with First, and the cursor has moved on to row 2, so this is a second run of the
  // command.
  EXPECT_EQ(Column(&Q, "Name"), "Ann,Bob,Cy,Di");
  EXPECT_TRUE(Q.Eof());
  EXPECT_THROW(Q.Edit(), EDatabaseError);
  EXPECT_THROW(Q.SetSort(u"Name DESC"), EADOError);

  // Last reads to the end and shows the last row; nothing lies before it, and no row is lost.
  Q.Last();
  EXPECT_EQ(Q.FieldByName("Name")->AsString(), "Di");
  EXPECT_EQ(Q.RecNo(), 4);
  Q.Prior();
  EXPECT_TRUE(Q.BOF());
  // The earlier rows are not kept, so Prior can merely report the beginning while Di stays the
  // current record.
  EXPECT_EQ(Q.FieldByName("Name")->AsString(), "Di");
  Q.Next();
  EXPECT_TRUE(Q.Eof());

  // A filter picks rows as they are read, Last included.
  Q.SetFilter("City = 'Oslo'");
  Q.SetFiltered(true);
  EXPECT_EQ(Column(&Q, "ID"), "1,4");
  Q.Last();
  EXPECT_EQ(Q.FieldByName("ID")->AsInteger(), 4);
  Q.SetFiltered(false);

  // A window of several records (as a grid keeps) reads each row once, in order.
  TDataSource Source(nullptr);
  Source.SetDataSet(&Q);
  TDataLink Link;
  // The link asks for three records at once, so the dataset has to read ahead of the current one.
  // MoveBy(2) from Ann must still land on Cy, neither skipping nor repeating a row.
  Link.SetBufferCount(3);
  Link.SetDataSource(&Source);
  EXPECT_EQ(Column(&Q, "Name"), "Ann,Bob,Cy,Di");
  Q.First();
  Q.MoveBy(2);
  EXPECT_EQ(Q.FieldByName("Name")->AsString(), "Cy");
  Link.SetDataSource(nullptr);

  // MaxRecords bounds the rows; a reopened cursor starts at the first row again.
  Q.Close();
  Q.SetMaxRecords(2);
  Q.Open();
  EXPECT_EQ(Column(&Q, "ID"), "1,2");
}

// Each TEST_P above runs once per engine, and the last argument ends the test's name with SQLite
// or ODBC instead of an index.
INSTANTIATE_TEST_SUITE_P(Engines, ADOTest,
                         ::testing::Values(TEngineCase{"SQLite", "Provider=SQLite;Data Source=", true},
                                           TEngineCase{"ODBC", "Provider=ODBC;Driver=SQLite3;Database=", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ADOConnection, ErrorsAndConnectionStrings) {
  TADOConnection C(nullptr);
  // Setting the string does not look the provider up; the unknown name is reported by Open.
  C.SetConnectionString(u"Provider=Nowhere;Data Source=x");
  try {
    C.Open();
    FAIL();
  } catch (const EADOError& E) {
    EXPECT_NE(E.Message.find("Nowhere"), std::string::npos);
  }
  // A secret is masked wherever the string is shown.
  EXPECT_EQ(ado::MaskedConnectionString("Provider=ODBC;UID=me;Password=\"se;cret\";DSN=x"),
            "Provider=ODBC;UID=me;Password=***;DSN=x");
  const auto Parts = ado::ParseConnectionString("A=1; B = 'it''s' ;C=\"x;y\"");
  // The semicolon inside the double quotes does not split the value, so there are three parts and
  // not four. In a single-quoted value a doubled quote stands for one, and the blanks around B and
  // its value are dropped.
  ASSERT_EQ(Parts.size(), 3u);
  EXPECT_EQ(Parts[1].second, "it's");
  EXPECT_EQ(Parts[2].second, "x;y");
  // A table name is a name, never SQL.
  C.SetConnectionString(u"Data Source=:memory:");
  // Execute opens the connection on its own. An in-memory database lives as long as its
  // connection, so everything that follows has to go through C.
  C.Execute(u"create table T (A integer)");
  TADOTable T(nullptr);
  T.SetConnection(&C);
  T.SetTableName(u"T; drop table T");
  EXPECT_THROW(T.Open(), EDatabaseError);
  TStringList L;
  C.GetTableNames(&L, false);
  EXPECT_EQ(L.CommaText(), "T");
}

TEST(ADODataSet, CreatedDataSetAndParametersByPosition) {
  TADOConnection C(nullptr);
  C.SetConnectionString(u"Data Source=:memory:");
  C.Execute(u"create table T (A integer, B text)");
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(&C);
  Cmd.SetCommandText(u"insert into T values (?, ?)");
  // Question marks have no names, so the order of creation decides: 7 goes to the first and
  // "seven" to the second.
  Cmd.Parameters()->CreateParameter(u"A", ftInteger, pdInput, 0, 7);
  Cmd.Parameters()->CreateParameter(u"B", ftString, pdInput, 0, "seven");
  EXPECT_EQ(Cmd.Execute(), 1);
  TADOQuery Q(nullptr);
  Q.SetConnection(&C);
  Q.SQL()->SetText("select A + 1 as N from T");
  Q.Open();
  EXPECT_EQ(Q.FieldByName("N")->AsInteger(), 8);
  EXPECT_FALSE(Q.CanModify()) << "an expression has no table to go back to";
  TADODataSet D(nullptr);
  // Without a connection or a command, the field definitions alone describe the columns, so they
  // must be there before CreateDataSet.
  D.FieldDefs()->Add("X", ftInteger);
  D.CreateDataSet();
  D.AppendRecord(std::vector<Variant>{5});
  EXPECT_EQ(D.RecordCount(), 1);
}

// What the designer offers a query is what its form stream keeps: the master's data source and
// the parameters (read back onto another query).
TEST(ADODataSet, AQuerysMasterAndParametersGoThroughItsFormStream) {
  // Root owns the three components below and frees them when the test ends.
  TComponent Root(nullptr);
  auto* Customers = new TADOQuery(&Root);
  auto* Source = new TDataSource(&Root);
  // The stream refers to another component by its name, so the source needs one before Orders is
  // written.
  Source->SetName("Source");
  Source->SetDataSet(Customers);
  auto* Orders = new TADOQuery(&Root);
  Orders->SetName("Orders");
  Orders->SQL()->SetText("select * from orders where customer_id = :id");
  // The parameter already exists because the SQL was set first; here it gets a type that the
  // stream then has to carry.
  Orders->Parameters()->Items(0)->SetDataType(ftInteger);
  Orders->SetDataSource(Source);
  const std::string Text = ComponentText(Orders);
  EXPECT_NE(Text.find("DataSource = Source"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Parameters = <\n    item\n      DataType = ftInteger\n      Name = 'id'"), std::string::npos)
      << Text;
  TADOQuery Copy(nullptr);
  CopyThroughFormStream(Orders, &Copy);
  ASSERT_EQ(Copy.Parameters()->Count(), 1);
  EXPECT_EQ(Copy.Parameters()->Items(0)->Name(), u"id");
  EXPECT_EQ(Copy.Parameters()->Items(0)->DataType(), ftInteger);
}

}  // namespace

}  // namespace qw
