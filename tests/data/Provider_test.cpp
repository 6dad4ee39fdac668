// Providers: packets from a dataset, updates applied to a dataset or as SQL to a SQLite table in
// memory, with the values as parameters and each record's error on its own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>

#include "DataFixture.h"
#include "SqliteStatement.h"
#include "base/StringList.h"
#include "base/VarArray.h"
#include "data/Provider.h"

namespace qw {

namespace {

using test::AddPerson;
using test::Column;

/// The People table of a SQLite database in memory, read into a client dataset; the statements a
/// resolver sends run against the table with their parameters bound.
class TSQLiteTable : public TClientDataSet {
public:
  TSQLiteTable() : TClientDataSet(nullptr) {
    sqlite3_open(":memory:", &FDb);
    Exec("create table People (ID integer primary key, Name text, City text)");
    Exec("insert into People values (1, 'Ann', 'Oslo'), (2, 'Bob', 'Rome'), (3, 'Cy', null)");
    FieldDefs()->Add("ID", ftInteger);
    FieldDefs()->Add("Name", ftString, 40);
    FieldDefs()->Add("City", ftString, 40);
  }
  // sqlite3_close refuses to close a connection that still has prepared statements, which is why
  // Rows and Reload finalize theirs before returning.
  ~TSQLiteTable() override { sqlite3_close(FDb); }
  void Exec(const char* SQL) { sqlite3_exec(FDb, SQL, nullptr, nullptr, nullptr); }
  /// The table as "ID:Name:City" lines, by ID.
  std::string Rows() {
    std::string Out;
    sqlite3_stmt* S;
    // ifnull turns a null City into '-', because sqlite3_column_text returns a null pointer for a
    // null and a std::string cannot be built from one. The freshly made table reads "1:Ann:Oslo
    // 2:Bob:Rome 3:Cy:- ", with a space after each row, the last included.
    sqlite3_prepare_v2(FDb, "select ID, Name, ifnull(City, '-') from People order by ID", -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW)
      Out += std::to_string(sqlite3_column_int(S, 0)) + ":" + reinterpret_cast<const char*>(sqlite3_column_text(S, 1)) +
             ":" + reinterpret_cast<const char*>(sqlite3_column_text(S, 2)) + " ";
    sqlite3_finalize(S);
    return Out;
  }
  // Builds the client dataset anew from what the SQLite table holds now, so a test can change the
  // table with Exec and then read it again. It ends on the first record with change logging on.
  void Reload() {
    if (Active()) Close();
    CreateDataSet();
    // Logging is off while the rows are loaded. Otherwise each Append would be logged as an insert
    // of this dataset's own.
    LogChanges(false);
    sqlite3_stmt* S;
    sqlite3_prepare_v2(FDb, "select ID, Name, City from People order by ID", -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW) {
      Append();
      // A null column is skipped, so its field stays null in the new record instead of becoming a
      // text.
      for (int I = 0; I < 3; ++I)
        if (sqlite3_column_type(S, I) != SQLITE_NULL)
          Fields()->Fields(I)->SetAsString(reinterpret_cast<const char*>(sqlite3_column_text(S, I)));
      Post();
    }
    sqlite3_finalize(S);
    LogChanges(true);
    // Marks ID as the key, which is what makes the where clauses name it under every update mode.
    // CreateDataSet has just been run again, so the flags are set on each reload.
    FieldByName("ID")->SetProviderFlags({pfInKey, pfInWhere, pfInUpdate});
    First();
  }
  // The SQL texts in the order the resolver sent them. Reload does not empty the list, so a test
  // that counts statements per round clears it itself.
  std::vector<std::string> Statements;
  // The statement is noted before it runs, so one that fails or matches no row is in the list as
  // well. The text still has its ? marks, since the values travel apart in Params.
  Integer PSExecuteStatement(std::string_view SQL, TParams* Params) override {
    Statements.emplace_back(SQL);
    return test::RunBoundStatement(FDb, SQL, Params);
  }
  AnsiString PSGetTableName() const override { return "People"; }
  void PSStartTransaction() override {
    Exec("begin");
    FInTransaction = true;
  }
  // The flag is cleared for a rollback as for a commit, so PSInTransaction answers false after
  // either and the next update can begin a transaction of its own.
  void PSEndTransaction(bool Commit) override {
    Exec(Commit ? "commit" : "rollback");
    FInTransaction = false;
  }
  bool PSInTransaction() const override { return FInTransaction; }
  void LogChanges(bool On) { SetLogChanges(On); }

private:
  sqlite3* FDb = nullptr;
  bool FInTransaction = false;
};

}  // namespace

TEST(Provider, ClientsFetchAndApplyThroughSqlWithParameters) {
  // Provider and Client are made with Owner as their owner and are freed with it, while Table has
  // none and is deleted at the end of the test. The client refers to the provider only by its
  // name.
  TComponent Owner(nullptr);
  auto* Table = new TSQLiteTable;
  Table->Reload();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("People");
  Provider->SetDataSet(Table);
  Provider->SetUpdateMode(upWhereKeyOnly);
  auto* Client = new TClientDataSet(&Owner);
  Client->SetProviderName("People");
  Client->Open();
  EXPECT_EQ(Column(Client, "Name"), "Ann,Bob,Cy");

  Client->Locate("ID", 2, {});
  Client->Edit();
  // Pasted into a statement, this text would close the string literal and start a second
  // statement. Bound as a parameter it is only a value, and the table is expected to hold it
  // letter for letter.
  Client->FieldByName("Name")->SetAsString("Bob'); drop table People; --");
  Client->Post();
  Client->Locate("ID", 3, {});
  Client->Delete();
  AddPerson(Client, 4, "O'Hara", "Cork");
  // The argument is the number of errors tolerated, with -1 for no limit, and the result is the
  // number of records that failed. With no failure the changes are merged, hence the change count
  // of 0 after it.
  EXPECT_EQ(Client->ApplyUpdates(-1), 0);
  EXPECT_EQ(Client->ChangeCount(), 0);
  EXPECT_EQ(Table->Rows(), "1:Ann:Oslo 2:Bob'); drop table People; --:Rome 4:O'Hara:Cork ");
  // One statement per change, in the order the changes were made. The update sets only Name, the
  // one field edited, and finds its record by ID alone because of upWhereKeyOnly.
  EXPECT_EQ(Table->Statements, (std::vector<std::string>{"update People set Name = ? where ID = ?",
                                                         "delete from People where ID = ?",
                                                         "insert into People (ID, Name, City) values (?, ?, ?)"}));
  delete Table;
}

TEST(Provider, UpdateModesChooseTheWhereClause) {
  TComponent Owner(nullptr);
  auto* Table = new TSQLiteTable;
  Table->Reload();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Table);
  // Each mode is paired with the statement it must give for the same edit, Cy's City from null to
  // Lima. Comparing all fields adds Name and City to the key, comparing changed ones adds only
  // City, and key only adds neither. The null old value becomes "is null" and takes no parameter.
  const struct {
    TUpdateMode Mode;
    const char* SQL;
  } Modes[] = {{upWhereAll, "update People set City = ? where ID = ? and Name = ? and City is null"},
               {upWhereChanged, "update People set City = ? where ID = ? and City is null"},
               {upWhereKeyOnly, "update People set City = ? where ID = ?"}};
  for (const auto& M : Modes) {
    // The dataset is read again because the round before changed the table and then put Cy's City
    // back through Exec, which the dataset does not see.
    Table->Reload();
    Table->Statements.clear();
    Provider->SetUpdateMode(M.Mode);
    TClientDataSet Client(&Owner);
    Client.SetProviderName("P");
    Client.Open();
    Client.Locate("ID", 3, {});
    Client.Edit();
    Client.FieldByName("City")->SetAsString("Lima");
    Client.Post();
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    // An ASSERT rather than an EXPECT, since the next line indexes the first statement and must
    // not run on an empty list.
    ASSERT_EQ(Table->Statements.size(), 1u);
    EXPECT_EQ(Table->Statements[0], M.SQL);
    // Undoes the update in the table itself, so that the next round again starts from a null City
    // and its where clause can say "City is null".
    Table->Exec("update People set City = null where ID = 3");
  }
  delete Table;
}

TEST(Provider, EachFailedRecordIsReconciledAlone) {
  TComponent Owner(nullptr);
  auto* Table = new TSQLiteTable;
  Table->Reload();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Table);
  // With upWhereAll the old Name is part of the where clause. The rename to Robert below therefore
  // leaves Bob's update with no matching row. With upWhereKeyOnly the ID alone would match and
  // Robert would be overwritten.
  Provider->SetUpdateMode(upWhereAll);
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  Client.Locate("ID", 1, {});
  Client.Edit();
  Client.FieldByName("Name")->SetAsString("Anne");
  Client.Post();
  Client.Locate("ID", 2, {});
  Client.Edit();
  Client.FieldByName("Name")->SetAsString("Rob");
  Client.Post();
  Table->Exec("update People set Name = 'Robert' where ID = 2");  // someone else changed Bob
  std::vector<std::string> Errors;
  Client.OnReconcileError = TReconcileErrorEvent(
      [&](TCustomClientDataSet*, EReconcileError* E, TUpdateKind Kind, TReconcileAction& Action) {
        Errors.push_back(E->Message + (Kind == ukModify ? " (modify)" : ""));
        // raCancel drops the client's failed change, so the record returns to its old values and
        // leaves the change log.
        Action = raCancel;
      });
  // With no limit on errors one failure does not undo the rest: Anne is written and Rob is the
  // single error counted.
  EXPECT_EQ(Client.ApplyUpdates(-1), 1);
  EXPECT_EQ(Errors, std::vector<std::string>{"Record not found or changed by another user (modify)"});
  EXPECT_EQ(Table->Rows(), "1:Anne:Oslo 2:Robert:Rome 3:Cy:- ");
  EXPECT_EQ(Client.ChangeCount(), 0);  // Anne merged, Rob cancelled
  // Cancelling brings back the value the client had before its edit. The client still shows Bob
  // although the table says Robert, as nothing was fetched again.
  EXPECT_EQ(Column(&Client, "Name"), "Anne,Bob,Cy");

  // Beyond MaxErrors nothing is kept, and no record is taken as applied.
  Client.Locate("ID", 1, {});
  Client.Edit();
  Client.FieldByName("Name")->SetAsString("A2");
  Client.Post();
  // The client still holds Bob as this record's old name while the table has Robert, so this
  // second edit is bound to fail in the same way.
  Client.Locate("ID", 2, {});
  Client.Edit();
  Client.FieldByName("Name")->SetAsString("B2");
  Client.Post();
  Errors.clear();
  Client.OnReconcileError = TReconcileErrorEvent(
      [&](TCustomClientDataSet*, EReconcileError* E, TUpdateKind, TReconcileAction& Action) {
        Errors.push_back(E->Message);
        // raSkip leaves the change in the log to be tried again, which is why both changes are
        // still counted after the call.
        Action = raSkip;
      });
  // No errors are tolerated here, so B2's failure rolls back the whole transaction and takes the
  // already executed A2 with it. The result is still 1, because A2 did not fail by itself.
  EXPECT_EQ(Client.ApplyUpdates(0), 1);
  EXPECT_EQ(Table->Rows(), "1:Anne:Oslo 2:Robert:Rome 3:Cy:- ");
  EXPECT_EQ(Client.ChangeCount(), 2);
  // Both records are reconciled, in the order of their changes: A2 hears that it was rolled back,
  // B2 gets its own error.
  EXPECT_EQ(Errors, (std::vector<std::string>{"The update was rolled back",
                                              "Record not found or changed by another user"}));
  delete Table;
}

TEST(Provider, NamesThatCouldEndTheirQuotesAreRefused) {
  TComponent Owner(nullptr);
  auto* Provider = new TDataSetProvider(&Owner);
  TClientDataSet Source(nullptr);
  Source.FieldDefs()->Add("ID", ftInteger);
  Source.CreateDataSet();
  Provider->SetDataSet(&Source);
  TSQLResolver R(Provider);
  // Without poUseQuoteChar a name goes into the SQL bare, so one holding a semicolon and blanks is
  // refused with an error instead of being altered.
  EXPECT_EQ(R.QuoteName("Name"), "Name");
  EXPECT_THROW(R.QuoteName("a; drop table x"), EUpdateError);
  // The option is set after R was made and still takes effect. In quotes a blank is allowed, but a
  // name holding the quote character would end its own quoting and is refused.
  Provider->SetOptions({poUseQuoteChar});
  EXPECT_EQ(R.QuoteName("Full Name"), "\"Full Name\"");
  EXPECT_THROW(R.QuoteName("x\" = 1 or \"y"), EUpdateError);
}

TEST(Provider, ResolvingToADataSetEditsItDirectly) {
  TComponent Owner(nullptr);
  auto Target = test::PeopleDataSet();
  AddPerson(Target.get(), 1, "Ann", "Oslo");
  AddPerson(Target.get(), 2, "Bob", "Rome");
  // Takes the two setup records out of the change log, so they count as existing data and not as
  // inserts.
  Target->MergeChangeLog();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Target.get());
  // Changes are now made by editing Target itself and no SQL is generated, so a plain client
  // dataset can serve as the source.
  Provider->SetResolveToDataSet(true);
  Provider->SetUpdateMode(upWhereChanged);
  std::string Seen;
  Provider->BeforeUpdateRecord = TBeforeUpdateRecordEvent(
      [&](TObject*, TDataSet*, TCustomClientDataSet* Delta, TUpdateKind Kind, bool&) {
        // The number is the update kind, 0 for a modification and 1 for an insert. Bob's name was
        // not edited, yet the delta still answers it. The bool is left as it came, so the resolver
        // goes on to apply the record itself.
        Seen += std::to_string(int(Kind)) + Delta->FieldByName("Name")->AsString() + " ";
      });
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  Client.Locate("ID", 2, {});
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Pisa");
  Client.Post();
  AddPerson(&Client, 3, "Cy", "Lima");
  EXPECT_EQ(Client.ApplyUpdates(-1), 0);
  EXPECT_EQ(Column(Target.get(), "City"), "Oslo,Pisa,Lima");
  EXPECT_EQ(Seen, "0Bob 1Cy ");
}

TEST(Provider, DataSetPropertiesTravelAsPacketAttributes) {
  TComponent Owner(nullptr);
  auto Target = test::PeopleDataSet();
  AddPerson(Target.get(), 1, "Ann", "Oslo");
  AddPerson(Target.get(), 2, "Bob", "Rome");
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Target.get());
  // Each property is a list of a name and a value, with an optional third element as Revision has.
  // Both lengths are accepted.
  Variant Answer = VarArrayOf({VarArrayOf({AnsiString("Title"), AnsiString("People")}),
                               VarArrayOf({AnsiString("Revision"), 3, true})});
  // Answer is captured by reference, so assigning to it later changes what this same handler
  // returns. The loop over malformed answers below relies on that.
  Provider->OnGetDataSetProperties =
      TGetDSProps([&](TObject*, TDataSet* DataSet, Variant& Props) { Props = DataSet ? Answer : Variant(); });
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  EXPECT_EQ(VarToStr(Client.GetOptionalParam("Title")), "People");
  EXPECT_EQ(VarToStr(Client.GetOptionalParam("Revision")), "3");

  // An answer that is not a list of (name, value) pairs is refused, not half read.
  for (const Variant& Bad : {Variant(AnsiString("Title")), VarArrayOf({VarArrayOf({AnsiString("Title")})}),
                             VarArrayOf({VarArrayOf({AnsiString(""), 1})})}) {
    Answer = Bad;
    std::vector<TDataPacket::TParam> List;
    EXPECT_THROW(Provider->DoGetProviderAttributes(Target.get(), List), EDatabaseError);
  }

  // The source record a delta's record names, found by its key.
  TClientDataSet Delta(nullptr);
  Delta.FieldDefs()->Add("ID", ftInteger);
  Delta.CreateDataSet();
  Delta.AppendRecord(std::vector<Variant>{2});
  // upWhereKeyOnly searches by the fields flagged pfInKey, so the source's ID has to be marked
  // before the lookup.
  Target->FieldByName("ID")->SetProviderFlags({pfInKey, pfInWhere, pfInUpdate});
  // The result is the source dataset itself, moved to the record found. The delta's ID of 2 puts
  // it on Bob, which the next line checks.
  EXPECT_EQ(Provider->GetDataSetFromDelta(nullptr, Target.get(), &Delta, upWhereKeyOnly), Target.get());
  EXPECT_EQ(Target->FieldByName("Name")->AsString(), "Bob");
  Delta.Edit();
  // No source record has the ID 9, and a lookup without a match answers null instead of throwing.
  Delta.FieldByName("ID")->SetAsInteger(9);
  Delta.Post();
  EXPECT_EQ(Provider->GetDataSetFromDelta(nullptr, Target.get(), &Delta, upWhereKeyOnly), nullptr);
}

namespace {
/// A module that keeps a list of the providers it owns.
class TProviderModule : public TComponent, public IProviderContainer {
public:
  using TComponent::TComponent;
  // The owned providers are destroyed here, while this class is still whole. Left to the
  // destructor of TComponent, they would call UnRegisterProvider after the Providers list was
  // already gone.
  ~TProviderModule() override { DestroyComponents(); }

protected:
  // The cast has to be made here: IProviderContainer is a second base at its own address inside
  // the object, and once the pointer is a void* the compiler can no longer adjust it.
  void* InterfaceOf(const GUID& IID) override {
    if (IID == IProviderContainer::IID) return static_cast<IProviderContainer*>(this);
    return TComponent::InterfaceOf(IID);
  }

public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The -1 of AddRef and Release says that references are not counted. The module lives as long as
  // its owner or scope decides.
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  void RegisterProvider(TCustomProvider* Prov) override { Providers.push_back(Prov); }
  void UnRegisterProvider(TCustomProvider* Prov) override { std::erase(Providers, Prov); }
  // Plain pointers in order of registration. The list does not own the providers; the module does,
  // as their component owner.
  std::vector<TCustomProvider*> Providers;
};
}  // namespace

TEST(Provider, ProvidersJoinAndLeaveTheModuleThatOwnsThem) {
  TProviderModule Module(nullptr);
  auto* A = new TDataSetProvider(&Module);
  auto* B = new TDataSetProvider(&Module);
  // A provider without an owner has no module to join, so it must not appear in the list.
  TDataSetProvider Loose(nullptr);
  EXPECT_EQ(Module.Providers, (std::vector<TCustomProvider*>{A, B}));
  // Deleting a provider directly has to take it off the list as well, or the module would keep a
  // dangling pointer. B is left for the module to free.
  delete A;
  EXPECT_EQ(Module.Providers, (std::vector<TCustomProvider*>{B}));
}

TEST(Provider, CallsRunBetweenTheirEventsAndStepsReachTheDataSet) {
  TComponent Owner(nullptr);
  auto Target = test::PeopleDataSet();
  AddPerson(Target.get(), 1, "Ann", "Oslo");
  AddPerson(Target.get(), 2, "Bob", "Rome");
  Target->MergeChangeLog();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Target.get());
  Provider->SetResolveToDataSet(true);
  std::string Seen;
  // Makes a handler that appends a fixed mark to Seen. What is copied into the handler, and the
  // literals it points to last for the whole program, while Seen is captured by reference and has
  // to outlive the provider's calls.
  auto Note = [&Seen](const char* What) {
    return TRemoteEvent([&Seen, What](TObject*, Variant&) { Seen += What; });
  };
  Provider->BeforeGetRecords = Note("<get ");
  Provider->AfterGetRecords = Note("get> ");
  Provider->BeforeApplyUpdates = Note("<apply ");
  Provider->AfterApplyUpdates = Note("apply> ");
  Provider->BeforeCommit = TBeforeCommitEvent([&](TObject*, TCustomClientDataSet*, Integer Errors, Integer, const Variant&) {
    Seen += "commit(" + std::to_string(Errors) + ") ";
  });
  // What a client's packet shows can be changed before it leaves.
  Provider->OnGetData = TProviderDataEvent([&Seen](TObject*, TCustomClientDataSet* Records) {
    Seen += "data ";
    Records->First();
    Records->Edit();
    Records->FieldByName("City")->SetAsString("(hidden)");
    Records->Post();
  });
  Variant Data;
  // Going in, -1 asks for all records.
  Integer RecsOut = -1;
  Provider->CreateDataPacket(TGetRecordOptions{grReset}, {}, RecsOut, Data);
  // Runs the handler over the finished packet and puts the changed records back into Data. The
  // handler's edits must arrive as plain values, which the change count of 0 checks.
  Provider->DoOnGetData(Data);
  TClientDataSet Shown(nullptr);
  Shown.SetData(Data);
  EXPECT_EQ(Column(&Shown, "City"), "(hidden),Rome");
  EXPECT_EQ(Shown.ChangeCount(), 0);
  // The direct calls above left their marks in Seen. It is emptied so that the order checked below
  // comes from the client's own calls.
  Seen.clear();

  // A client's records pass through OnGetData between the get-records events.
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  EXPECT_EQ(Column(&Client, "City"), "(hidden),Rome");
  // Bob's record is the one to edit, because its city still equals the source's. Ann's shows
  // "(hidden)" on the client, a value the source does not have.
  Client.Last();
  Client.Edit();
  Client.FieldByName("Name")->SetAsString("Bea");
  Client.Post();
  EXPECT_EQ(Client.ApplyUpdates(-1), 0);
  // The data handler runs inside the pair of get events, and the commit event inside the pair of
  // apply events, with 0 errors.
  EXPECT_EQ(Seen, "<get data get> <apply commit(0) apply> ");

  // Locating by the values of another dataset's record, and writing them back.
  Client.First();
  // No field is flagged as a key here, so the record is searched by its values, and the hidden
  // city is enough to miss Ann. With Oslo written back below, the same call finds her.
  EXPECT_FALSE(Provider->LocateRecord(Target.get(), &Client));  // no record has the hidden city
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Oslo");
  Client.Post();
  EXPECT_TRUE(Provider->LocateRecord(Target.get(), &Client));
  EXPECT_EQ(Target->FieldByName("Name")->AsString(), "Ann");
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Bergen");
  Client.Post();
  Target->Last();
  EXPECT_FALSE(Provider->LocateRecord(Target.get(), &Client));  // no record has the new city
  // UpdateRecord writes into the record Target stands on and does not search for one, so Target is
  // moved to Ann first. The values stay unposted until the Post that follows.
  Target->First();
  Provider->UpdateRecord(Target.get(), &Client, false, false);
  Target->Post();
  EXPECT_EQ(Column(Target.get(), "City"), "Bergen,Rome");

  // Without a handler a data request hands its input back. With the one set below, 7 is doubled to
  // 14.
  EXPECT_EQ(Provider->DataRequest(7).AsInteger(), 7);
  Provider->OnDataRequest = TDataRequestEvent([](TObject*, Variant Input) { return Variant(Input.AsInteger() * 2); });
  EXPECT_EQ(Provider->DataRequest(7).AsInteger(), 14);
  // A client's command text runs only where the provider allows it.
  EXPECT_THROW(Provider->SetCommandText("select 1"), EDatabaseError);
}

// A client dataset asks its provider for its active record again between the row-request events
// of both (the client's OwnerData kept from one to the other), found by the source's key fields
// or, without any, by all plain values; the answer replaces the record's values, all of them or
// only what was asked, and logs no change.
TEST(Provider, RowRequestsTakeTheActiveRecordAgain) {
  // Chooses the client method under test: RefreshRecord, FetchBlobs or FetchDetails.
  enum TAsk { Refresh, Blobs, Details };
  struct Case {
    const char* Name;
    TAsk Ask;
    bool Keyed;         // ID is the source's key field
    bool Rename;        // the source's record changes its name, besides its notes
    const char* Shown;  // the client's Name:Notes after, or the error's class
    const char* Seen;
  };
  // In each case the source's Bob gets the notes b2. A full refresh brings everything, blobs only
  // brings b2 but leaves the old name, and details only changes neither. Without a key the search
  // compares Name but not the memo, so changed notes do no harm, whereas a rename to Bea makes the
  // record impossible to find. That error also keeps both after-events from running.
  const Case Cases[] = {
      {"refresh by key", Refresh, true, true, "Ann:a,Bea:b2", "<c <p p> c>(7) "},
      {"refresh by all values", Refresh, false, false, "Ann:a,Bob:b2", "<c <p p> c>(7) "},
      {"blobs only", Blobs, true, true, "Ann:a,Bob:b2", "<c <p p> c>(7) "},
      {"details only", Details, true, true, "Ann:a,Bob:b", "<c <p p> c>(7) "},
      {"record gone", Refresh, false, true, "EUpdateError", "<c <p "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner(nullptr);
    TClientDataSet Source(nullptr);
    Source.FieldDefs()->Add("ID", ftInteger);
    Source.FieldDefs()->Add("Name", ftString, 20);
    Source.FieldDefs()->Add("Notes", ftMemo);
    Source.CreateDataSet();
    Source.AppendRecord(std::vector<Variant>{1, "Ann", "a"});
    Source.AppendRecord(std::vector<Variant>{2, "Bob", "b"});
    Source.MergeChangeLog();
    if (C.Keyed) Source.FieldByName("ID")->SetProviderFlags({pfInKey, pfInWhere, pfInUpdate});
    auto* Provider = new TDataSetProvider(&Owner);
    Provider->SetName("P");
    Provider->SetDataSet(&Source);
    TClientDataSet Client(&Owner);
    Client.SetProviderName("P");
    Client.Open();
    Client.Last();
    // The source's record changes behind the client's back.
    Source.Last();
    Source.Edit();
    if (C.Rename) Source.FieldByName("Name")->SetAsString("Bea");
    Source.FieldByName("Notes")->SetAsString("b2");
    Source.Post();
    // Moves the source off the changed record, so that the provider has to find it by the client's
    // values and cannot just answer the record it stands on.
    Source.First();

    std::string Seen;
    Client.BeforeRowRequest = TRemoteEvent([&Seen](TObject*, Variant& OwnerData) {
      // The value set here must come back in the client's AfterRowRequest, which writes it as the
      // (7) in Seen.
      OwnerData = 7;
      Seen += "<c ";
    });
    Client.AfterRowRequest =
        TRemoteEvent([&Seen](TObject*, Variant& OwnerData) { Seen += "c>(" + VarToStr(OwnerData) + ") "; });
    Provider->BeforeRowRequest = TRemoteEvent([&Seen](TObject*, Variant&) { Seen += "<p "; });
    Provider->AfterRowRequest = TRemoteEvent([&Seen](TObject*, Variant&) { Seen += "p> "; });
    std::string Shown;
    try {
      switch (C.Ask) {
        case Refresh: Client.RefreshRecord(); break;
        case Blobs: Client.FetchBlobs(); break;
        case Details: Client.FetchDetails(); break;
      }
      EXPECT_EQ(Client.FieldByName("ID")->AsInteger(), 2);  // still on the record asked for
      for (Client.First(); !Client.Eof(); Client.Next())
        Shown += (Shown.empty() ? "" : ",") + Client.FieldByName("Name")->AsString() + ":" +
                 Client.FieldByName("Notes")->AsString();
    } catch (const Exception& E) {
      // An error is turned into its class name, so cases that succeed and cases that fail are
      // compared through the same Shown column.
      Shown = E.ClassName();
    }
    EXPECT_EQ(Shown, C.Shown);
    EXPECT_EQ(Seen, C.Seen);
    // Holds for the failed request too: neither a refresh nor its error may leave a change in the
    // log.
    EXPECT_EQ(Client.ChangeCount(), 0);
  }
}

/// Ann of People, open in a client dataset through a provider.
struct TOneClient {
  // Owner has to be declared first, since Provider and Client are built with its address. Members
  // are destroyed in reverse order, so Client is gone before Owner frees the components it still
  // has, Provider among them.
  TComponent Owner{nullptr};
  std::unique_ptr<TClientDataSet> Source = test::PeopleDataSet();
  TDataSetProvider* Provider = new TDataSetProvider(&Owner);
  TClientDataSet Client{&Owner};
  TOneClient() {
    AddPerson(Source.get(), 1, "Ann", "Oslo");
    Provider->SetName("P");
    Provider->SetDataSet(Source.get());
    Client.SetProviderName("P");
    Client.Open();
  }
};

// A record with a change not yet applied is not refreshed: the change would be lost.
TEST(Provider, RowRequestRefusesAChangedRecord) {
  TOneClient One;
  TClientDataSet& Client = One.Client;
  TDataSetProvider* Provider = One.Provider;
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Rome");
  Client.Post();
  bool Asked = false;
  Provider->BeforeRowRequest = TRemoteEvent([&Asked](TObject*, Variant&) { Asked = true; });
  EXPECT_THROW(Client.RefreshRecord(), EDatabaseError);
  // The refusal comes before the provider is asked at all. The edited Rome and its entry in the
  // change log both survive.
  EXPECT_FALSE(Asked);
  EXPECT_EQ(Client.FieldByName("City")->AsString(), "Rome");
  EXPECT_EQ(Client.ChangeCount(), 1);
}

// A handler that closes the client dataset while its row is asked for leaves the answer nowhere.
TEST(Provider, RowRequestOfADataSetClosedMeanwhileGoesNowhere) {
  TOneClient One;
  TClientDataSet& Client = One.Client;
  TDataSetProvider* Provider = One.Provider;
  // The client is closed in the middle of its own RefreshRecord, so by the time the answer arrives
  // there is no open record to put it in.
  Provider->BeforeRowRequest = TRemoteEvent([&Client](TObject*, Variant&) { Client.Close(); });
  bool After = false;
  Client.AfterRowRequest = TRemoteEvent([&After](TObject*, Variant&) { After = true; });
  Client.RefreshRecord();
  // The closed dataset is not treated as an error: RefreshRecord returns normally and the
  // after-event still runs.
  EXPECT_TRUE(After);
  EXPECT_FALSE(Client.Active());
}

// Every packet of records a provider sends passes through OnGetData: what its handler changes is
// what the client dataset holds, unchanged (no change log), however the records are fetched.
TEST(Provider, RecordsSentPassThroughOnGetData) {
  struct Case {
    const char* Name;
    Integer PacketRecords;
    bool Handler;
    const char* Cities;  // the client's, after fetching every record
    const char* Packets;  // the records of each packet the handler saw
  };
  const Case Cases[] = {
      {"all at once", -1, true, "-,-,-", "3 "},
      {"packet by packet", 2, true, "-,-,-", "2 1 "},
      {"no handler", -1, false, "Oslo,Rome,Oslo", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner(nullptr);
    auto Target = test::PeopleDataSet();
    AddPerson(Target.get(), 1, "Ann", "Oslo");
    AddPerson(Target.get(), 2, "Bob", "Rome");
    AddPerson(Target.get(), 3, "Cy", "Oslo");
    auto* Provider = new TDataSetProvider(&Owner);
    Provider->SetName("P");
    Provider->SetDataSet(Target.get());
    std::string Packets;
    if (C.Handler)
      Provider->OnGetData = TProviderDataEvent([&Packets](TObject*, TCustomClientDataSet* Records) {
        // Notes the size of each packet as the handler sees it. Three records fetched two at a
        // time come as 2 and then 1, which gives "2 1 ".
        Packets += std::to_string(Records->RecordCount()) + " ";
        for (Records->First(); !Records->Eof(); Records->Next()) {
          Records->Edit();
          Records->FieldByName("City")->SetAsString("-");
          Records->Post();
        }
      });
    TClientDataSet Client(&Owner);
    Client.SetProviderName("P");
    Client.SetPacketRecords(C.PacketRecords);
    Client.Open();
    // Fetches until a call brings no more records. The expected lists hold no 0, so the handler is
    // not run for an empty packet.
    while (Client.GetNextPacket() > 0) {
    }
    EXPECT_EQ(Column(&Client, "City"), C.Cities);
    EXPECT_EQ(Column(&Client, "Name"), "Ann,Bob,Cy");
    EXPECT_EQ(Client.ChangeCount(), 0);
    EXPECT_EQ(Packets, C.Packets);
    EXPECT_EQ(Column(Target.get(), "City"), "Oslo,Rome,Oslo");  // the source keeps its values
  }
}

}  // namespace qw

namespace qw {

namespace {

/// A client dataset of People whose changes since MergeChangeLog form a delta: Bob's city
/// changed, Ann deleted, "O'Hara" inserted.
Variant PeopleDelta(TClientDataSet* People) {
  AddPerson(People, 1, "Ann", "Oslo");
  AddPerson(People, 2, "Bob", "Rome");
  // Without this merge Ann and Bob would themselves be logged inserts, and the delta would not
  // show an edit and a delete of existing records.
  People->MergeChangeLog();
  People->Locate("ID", 2, {});
  People->Edit();
  People->FieldByName("City")->SetAsString("Pisa");
  People->Post();
  People->First();
  People->Delete();
  AddPerson(People, 3, "O'Hara", "Cork");
  return People->Delta();
}

}  // namespace

TEST(UpdateTree, WalksTheChangesOfADelta) {
  auto People = test::PeopleDataSet();
  TUpdateTree Tree(nullptr, nullptr);
  Tree.InitDelta(PeopleDelta(People.get()));
  std::string Seen;
  for (size_t I = 0; I < Tree.Changes().size(); ++I) {
    Tree.SelectChange(I);
    // The delta shows the change as one record: its new values, an edit's old ones beside.
    Seen += std::to_string(int(Tree.Delta()->UpdateKind())) + Tree.Delta()->FieldByName("Name")->AsString() + "/" +
            Tree.Delta()->FieldByName("City")->AsString() + " ";
  }
  // The leading digits are the update kinds: 0 modified, 2 deleted, 1 inserted. The deleted Ann
  // still shows the values she had.
  EXPECT_EQ(Seen, "0Bob/Pisa 2Ann/Oslo 1O'Hara/Cork ");
  EXPECT_FALSE(Tree.HasErrors());
  EUpdateError E("Locked", "", 7, 0);
  // After the loop the insert of O'Hara is still selected, so the error is recorded against it.
  Tree.InitErrorPacket(&E, rrSkip);
  Tree.InitErrorPacket(&E, rrSkip);  // the same change counts once
  EXPECT_TRUE(Tree.HasErrors());
  EXPECT_EQ(Tree.ErrorCount(), 1);
  ASSERT_NE(Tree.ErrorDS(), nullptr);
  EXPECT_EQ(Tree.DetailCount(), 0);
  // There are no nested details here, so even index 0 is out of range and throws.
  EXPECT_THROW(Tree.Details(0), EListError);
  Tree.Clear();
  // Clearing leaves no change selected, and asking for the current one is then an error rather
  // than an empty answer.
  EXPECT_THROW(Tree.Change(), EDatabaseError);
  EXPECT_THROW(Tree.InitDelta(Variant(AnsiString("<no packet/>"))), EDatabaseError);
}

TEST(SQLResolver, StatementsCarryValuesAsParameters) {
  TComponent Owner(nullptr);
  auto* Table = new TSQLiteTable;
  Table->Reload();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetDataSet(Table);
  Provider->SetUpdateMode(upWhereAll);
  auto People = test::PeopleDataSet();
  TSQLResolver R(Provider);
  TUpdateTree Tree(nullptr, &R);
  Tree.InitDelta(PeopleDelta(People.get()));
  // Gives the tree the source dataset whose table name and key flags the statements use. The
  // columns follow the delta, which is why Born appears although this table has no such field.
  Tree.InitData(Table);
  // One statement to generate: the position of the change in the delta, the generator to run, the
  // SQL expected, and the parameter values joined by commas in binding order.
  struct TCase {
    size_t Change;
    std::function<void(TStringList*, TParams*)> Gen;
    const char* SQL;
    const char* Values;
  };
  // In an update the new values come first and the old ones follow for the where clause:
  // "Pisa,2,Bob,Rome" sets Pisa and looks for Rome. A null Born takes no parameter in a where
  // clause and is left out of an insert. The select finds its record by key alone, even though the
  // provider is set to upWhereAll.
  const TCase Cases[] = {
      {0, [&](TStringList* S, TParams* P) { R.GenUpdateSQL(&Tree, S, P, ""); },
       "update People set City = ? where ID = ? and Name = ? and City = ? and Born is null", "Pisa,2,Bob,Rome"},
      {0, [&](TStringList* S, TParams* P) { R.GenSelectSQL(&Tree, S, P, "p"); },
       "select p.ID, p.Name, p.City, p.Born from People p where p.ID = ?", "2"},
      {0, [&](TStringList* S, TParams* P) { R.GenWhereSQL(&Tree, S, P, upWhereChanged, ""); },
       "where ID = ? and City = ?", "2,Rome"},
      {1, [&](TStringList* S, TParams* P) { R.GenDeleteSQL(&Tree, S, P, ""); },
       "delete from People where ID = ? and Name = ? and City = ? and Born is null", "1,Ann,Oslo"},
      {2, [&](TStringList* S, TParams* P) { R.GenInsertSQL(&Tree, S, P); },
       "insert into People (ID, Name, City) values (?, ?, ?)", "3,O'Hara,Cork"},
  };
  for (const TCase& C : Cases) {
    // The generators work on the selected change, so it has to be chosen before Gen runs.
    Tree.SelectChange(C.Change);
    TStringList SQL;
    TParams Params;
    C.Gen(&SQL, &Params);
    // The text of a string list ends in a line break, which is trimmed before comparing.
    EXPECT_EQ(TrimRight(SQL.Text()), C.SQL);
    std::string Values;
    for (Integer I = 0; I < Params.Count(); ++I) Values += (I ? "," : "") + VarToStr(Params.Items(I)->Value());
    EXPECT_EQ(Values, C.Values) << C.SQL;
  }
  // Which fields a statement uses follows their provider flags.
  TField* ID = Table->FieldByName("ID");
  TField* City = Table->FieldByName("City");
  // With pfInWhere missing the field stays out of the where clause even under upWhereAll. Below,
  // pfInWhere alone does the reverse and keeps it out of the set list.
  City->SetProviderFlags({pfInUpdate});
  EXPECT_TRUE(R.UseFieldInWhere(ID, upWhereKeyOnly));
  EXPECT_FALSE(R.UseFieldInWhere(City, upWhereAll));
  EXPECT_TRUE(R.UseFieldInUpdate(City));
  City->SetProviderFlags({pfInWhere});
  EXPECT_FALSE(R.UseFieldInUpdate(City));
  // A statement that finds no record is an error of that record.
  TStringList None;
  None.Add("update People set City = 'x' where ID = 99");
  EXPECT_THROW(R.DoExecSQL(&None, nullptr), EUpdateError);
  EXPECT_THROW(R.DoGetValues(&None, nullptr, Table), EUpdateError);
  delete Table;
}

TEST(Resolver, StepsAnswerTheProvidersEventsAndRows) {
  TComponent Owner(nullptr);
  auto Target = test::PeopleDataSet();
  AddPerson(Target.get(), 1, "Ann", "Oslo");
  AddPerson(Target.get(), 2, "Bob", "Rome");
  Target->MergeChangeLog();
  Target->FieldByName("ID")->SetProviderFlags({pfInKey, pfInWhere, pfInUpdate});
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Target.get());
  Provider->SetResolveToDataSet(true);
  Provider->SetUpdateMode(upWhereKeyOnly);
  // The first try of each change fails; the handler asks for another.
  Integer Tries = 0;
  std::string Keys;
  Provider->BeforeUpdateRecord = TBeforeUpdateRecordEvent([&](TObject*, TDataSet*, TCustomClientDataSet* Delta,
                                                              TUpdateKind, bool&) {
    Keys += Delta->FieldByName("ID")->ProviderFlags().Contains(pfInKey) ? "k" : "-";
    // Odd tries throw and even ones pass. Two changes, each failing once and then succeeding, make
    // the 4 tries expected below.
    if (++Tries % 2) throw EDatabaseError("busy");
  });
  std::string Originals;
  Provider->OnUpdateError = TResolverErrorEvent(
      [&](TObject*, TCustomClientDataSet*, EUpdateError* E, TUpdateKind, TResolverResponse& Response) {
        // The error that failed the change, as it was raised.
        Exception* Original = E->OriginalException();
        Originals += Original ? std::string(Original->ClassName()) + ":" + Original->Message + " " : "none ";
        // rrApply has the same change tried again. For any other error the change is skipped, so
        // an unexpected failure ends in an error count instead of a loop.
        Response = E->Message == "busy" ? rrApply : rrSkip;
      });
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Bergen");
  Client.Post();
  AddPerson(&Client, 3, "Cy", "Lima");
  // No errors are tolerated, yet the call succeeds: a failure that a retry puts right is not
  // counted.
  EXPECT_EQ(Client.ApplyUpdates(0), 0);
  EXPECT_EQ(Tries, 4);
  EXPECT_EQ(Originals, "EDatabaseError:busy EDatabaseError:busy ");
  EXPECT_EQ(Keys, "kkkk");  // the delta's fields know the source's key
  EXPECT_EQ(Column(Target.get(), "City"), "Bergen,Rome,Lima");
  ASSERT_NE(Provider->Resolver()->UpdateTree(), nullptr);
  EXPECT_FALSE(Provider->Resolver()->UpdateTree()->HasErrors());

  // A row request with foRecord answers the source's record of that key.
  TClientDataSet Key(nullptr);
  Key.FieldDefs()->Add("ID", ftInteger);
  Key.CreateDataSet();
  Key.AppendRecord(std::vector<Variant>{2});
  TClientDataSet Row(nullptr);
  // The fetch options are passed as an integer made from the set. The answer is a packet of its
  // own, which a plain client dataset can load.
  Row.SetData(Provider->RowRequest(Key.Data(), Integer(TFetchOptions{foRecord}.ToInteger())));
  EXPECT_EQ(Column(&Row, "Name"), "Bob");
  // With no options set there is nothing to fetch, and the row comes back as it was given.
  EXPECT_EQ(VarToStr(Provider->RowRequest(Variant(AnsiString("as is")), 0)), "as is");
  Key.Edit();
  Key.FieldByName("ID")->SetAsInteger(9);
  Key.Post();
  EXPECT_THROW(Provider->RowRequest(Key.Data(), Integer(TFetchOptions{foRecord}.ToInteger())), EUpdateError);

  // The abstract resolver applies nothing of its own.
  TCustomResolver Abstract(Provider);
  TUpdateTree Tree(nullptr, &Abstract);
  EXPECT_THROW(Abstract.DoInsert(&Tree), EAbstractError);
}

// While a change is resolved, its delta compares the client's values with the source's current
// ones, and the provider shows the error being handled only while its handler runs.
TEST(Provider, DeltasSeeCurrentValuesAndTheErrorBeingHandled) {
  TComponent Owner(nullptr);
  auto Target = test::PeopleDataSet();
  AddPerson(Target.get(), 1, "Ann", "Oslo");
  AddPerson(Target.get(), 2, "Bob", "Rome");
  Target->MergeChangeLog();
  auto* Provider = new TDataSetProvider(&Owner);
  Provider->SetName("P");
  Provider->SetDataSet(Target.get());
  Provider->SetResolveToDataSet(true);
  std::string Seen;
  Provider->BeforeUpdateRecord = TBeforeUpdateRecordEvent(
      [&](TObject*, TDataSet* Source, TCustomClientDataSet* DeltaDS, TUpdateKind, bool&) {
        // The buffers for current values belong to TPacketDataSet, while the event passes the more
        // general type, so the cast is needed to reach them.
        auto* Delta = dynamic_cast<TPacketDataSet*>(DeltaDS);
        ASSERT_NE(Delta, nullptr);
        Delta->InitAltRecBuffers();
        Seen += Delta->NewValuesModified() ? "modified " : "same ";
        Seen += VarToStr(Delta->FieldByName("City")->CurValue()) + "/";
        // Copies the values from the record Source stands on. Before this CurValue is empty, and
        // after it the city is Milan, the value someone else wrote, beside the client's own Pisa.
        Delta->AssignCurValues(Source);
        Seen += (Delta->HasCurValues() ? "cur " : "") + VarToStr(Delta->FieldByName("City")->CurValue()) + " ";
        // The next record starts without current values.
        Delta->InitAltRecBuffers(false);
        Seen += Delta->HasCurValues() ? "kept; " : "dropped; ";
        // Fails the change on purpose, so that OnUpdateError runs and can compare the error it is
        // given with the provider's.
        throw EDatabaseError("locked");
      });
  bool SawError = false;
  Provider->OnUpdateError = TResolverErrorEvent(
      [&](TObject*, TCustomClientDataSet*, EUpdateError* E, TUpdateKind, TResolverResponse& Response) {
        SawError = Provider->ActiveUpdateException() == E;
        Response = rrSkip;
      });
  TClientDataSet Client(&Owner);
  Client.SetProviderName("P");
  Client.Open();
  Client.Locate("ID", 2, {});
  Client.Edit();
  Client.FieldByName("City")->SetAsString("Pisa");
  Client.Post();
  // Someone else moved Bob in the meantime.
  Target->Locate("ID", 2, {});
  Target->Edit();
  Target->FieldByName("City")->SetAsString("Milan");
  Target->Post();
  EXPECT_EQ(Client.ApplyUpdates(-1), 1);
  EXPECT_EQ(Seen, "modified /cur Milan dropped; ");
  EXPECT_TRUE(SawError);
  // The provider drops its reference once the handler has returned, so no one can reach an error
  // that is already gone.
  EXPECT_EQ(Provider->ActiveUpdateException(), nullptr);
}

TEST(DataPacketWriter, WritesColumnsConstraintsAndRecordsInSteps) {
  auto People = test::PeopleDataSet();
  AddPerson(People.get(), 1, "Ann", "Oslo");
  AddPerson(People.get(), 2, "Bob", "Rome");
  AddPerson(People.get(), 3, "Cy", "Lima");
  People->FieldByName("City")->SetCustomConstraint("City <> ''");
  TDataPacketWriter W;
  W.AddAttribute(aaDataset, "Title", Variant(AnsiString("People")), false);
  TInfoArray Info;
  W.WriteMetaData(People.get(), Info);
  // One entry per field of People: ID, Name, City and Born, in field order. Index 2 is therefore
  // City.
  ASSERT_EQ(Info.size(), 4u);
  EXPECT_EQ(Info[1].Field, People->FieldByName("Name"));
  EXPECT_EQ(Info[2].LocalFieldIndex, 2);
  People->First();
  People->Next();
  // Writing starts at the record the dataset stands on, here Bob, and moves past what was written.
  // After one record People stands on Cy.
  EXPECT_EQ(W.WriteDataSet(People.get(), Info, 1), 1);
  Integer RecsOut = -1;
  Variant Data;
  // The -1 asks for all remaining records, and RecsOut comes back with the number written. Only Cy
  // is left, and Bob from the call before is not in this packet.
  W.GetDataPacket(People.get(), RecsOut, Data);
  EXPECT_EQ(RecsOut, 1);  // from where the first call stopped
  const TDataPacket P = PacketFromVariant(Data);
  ASSERT_EQ(P.Rows.size(), 1u);
  EXPECT_EQ(VarToStr(P.Rows[0].Values[1]), "Cy");
  std::string Params;
  for (const auto& A : P.Params) Params += A.Name + "=" + VarToStr(A.Value) + " ";
  EXPECT_EQ(Params, "City.CustomConstraint=City <> '' Title=People ");
  W.SetConstraints(false);
  // Reset drops the attributes added so far. Title is gone with them, and with constraints off
  // City's is not written, so the second packet has no parameters.
  W.Reset();
  W.WriteMetaData(People.get(), Info);
  // The last call left People at its end. Without going back to the first record the new packet
  // would have nothing to read.
  People->First();
  RecsOut = -1;
  W.GetDataPacket(People.get(), RecsOut, Data);
  EXPECT_EQ(RecsOut, 3);
  EXPECT_TRUE(PacketFromVariant(Data).Params.empty());
}

namespace {
/// An error that tells when it is freed.
class ECounted : public Exception {
public:
  ECounted(AnsiString Msg, Integer* Freed) : Exception(std::move(Msg)), FFreed(Freed) {}
  // A copy shares the counter of its original, so each destroyed copy adds one. A count of 1 thus
  // also shows that no extra copy was made on the way.
  ECounted(const ECounted&) = default;
  ~ECounted() override { ++*FFreed; }

private:
  Integer* FFreed;
};
}  // namespace

TEST(UpdateError, OwnsTheErrorThatCausedIt) {
  Integer Freed = 0;
  {
    // Passing the pointer to EUpdateError hands over ownership, which is why the test has no
    // delete for it.
    auto* Original = new ECounted("disk full", &Freed);
    EUpdateError E("cannot post", "Apply", 4, 1, Original);
    EUpdateError Copy = E;  // thrown errors are copied: both answer the one original
    EXPECT_EQ(Copy.OriginalException(), Original);
    EXPECT_EQ(E.OriginalException()->Message, "disk full");
  }
  // Both E and Copy have ended by now, and the shared original was freed once, not once for each.
  EXPECT_EQ(Freed, 1);
  EXPECT_EQ(EUpdateError("x", "", 0, 0).OriginalException(), nullptr);

  // The exception being handled lives on in the error, past its catch block.
  std::optional<EUpdateError> Kept;
  Freed = 0;
  try {
    throw ECounted("locked", &Freed);
  } catch (const Exception& Handled) {
    Kept = EUpdateError::OfHandled(Handled, "Apply", 3, 0);
  }
  // The catch block is over and the thrown object has still not been destroyed: Kept holds on to
  // it.
  EXPECT_EQ(Freed, 0);
  ASSERT_NE(Kept->OriginalException(), nullptr);
  EXPECT_EQ(Kept->OriginalException()->Message, "locked");
  // The handler caught it as Exception, but the object kept is the thrown one with its full type,
  // not a copy cut down to the base class.
  EXPECT_NE(dynamic_cast<ECounted*>(Kept->OriginalException()), nullptr);
  EXPECT_EQ(Kept->Message, "locked");
  EXPECT_EQ(Kept->Context, "Apply");
  Kept.reset();
  EXPECT_EQ(Freed, 1);

  // One that is not being handled is not the error's to keep: its message is.
  ECounted Elsewhere("elsewhere", &Freed);
  EUpdateError FromElsewhere = EUpdateError::OfHandled(Elsewhere, "", 0, 0);
  EXPECT_NE(FromElsewhere.OriginalException(), &Elsewhere);
  EXPECT_EQ(FromElsewhere.OriginalException()->Message, "elsewhere");
}

}  // namespace qw
