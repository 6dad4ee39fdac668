// Nested datasets: a master record owns the records of its dataset field; the nested client
// dataset shows them, writes its edits back into the master, and both travel in the master's
// data packets and deltas.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "DataFixture.h"
#include "SqliteStatement.h"
#include "data/DataPacket.h"
#include "data/Provider.h"

namespace qw {

namespace {

using test::Column;

/// Orders, each with its lines (Item, Qty) in the nested dataset field Lines.
struct TOrders {
  std::unique_ptr<TClientDataSet> Orders = std::make_unique<TClientDataSet>(nullptr);
  std::unique_ptr<TClientDataSet> Lines = std::make_unique<TClientDataSet>(nullptr);

  TOrders() {
    Orders->FieldDefs()->Add("OrderNo", ftInteger, 0, true);
    Orders->FieldDefs()->Add("Customer", ftString, 20);
    TFieldDef* L = Orders->FieldDefs()->AddFieldDef();
    L->SetName("Lines");
    L->SetDataType(ftDataSet);
    L->ChildDefs()->Add("Item", ftString, 20);
    L->ChildDefs()->Add("Qty", ftInteger);
    Orders->CreateDataSet();
    Link();
  }
  void Link() {
    Lines->SetDataSetField(static_cast<TDataSetField*>(Orders->FieldByName("Lines")));
    Lines->Open();
  }
  void AddOrder(Integer No, const char* Customer, std::initializer_list<std::pair<const char*, Integer>> Items) {
    Orders->Append();
    Orders->FieldByName("OrderNo")->SetAsInteger(No);
    Orders->FieldByName("Customer")->SetAsString(Customer);
    Orders->Post();
    for (const auto& [Item, Qty] : Items) AddLine(Item, Qty);
  }
  void AddLine(const char* Item, Integer Qty) {
    Lines->Append();
    if (Item) Lines->FieldByName("Item")->SetAsString(Item);
    Lines->FieldByName("Qty")->SetAsInteger(Qty);
    Lines->Post();
  }
  bool GotoOrder(Integer No) { return Orders->Locate("OrderNo", Variant(No), {}); }
  /// Every order with its lines: "1:nut*2,bolt*5;2:..."
  std::string All() {
    std::string R;
    Orders->First();
    while (!Orders->Eof()) {
      if (!R.empty()) R += ";";
      R += Orders->FieldByName("OrderNo")->AsString() + ":";
      std::string L;
      for (Lines->First(); !Lines->Eof(); Lines->Next())
        L += (L.empty() ? "" : ",") + Lines->FieldByName("Item")->AsString() + "*" + Lines->FieldByName("Qty")->AsString();
      R += L;
      Orders->Next();
    }
    return R;
  }
};

TDataPacket NestedOf(const TDataPacket& P, size_t Row, const char* Field) {
  for (size_t I = 0; I < P.Fields.size(); ++I)
    if (P.Fields[I].Name == Field) return PacketFromVariant(P.Rows[Row].Values[I]);
  ADD_FAILURE() << "no field " << Field;
  return {};
}

}  // namespace

TEST(NestedDataSet, FollowsTheMasterAndWritesBack) {
  TOrders T;
  T.AddOrder(1, "Ann", {{"nut", 2}, {"bolt", 5}});
  T.AddOrder(2, "Bo", {{"gear", 1}});
  T.AddOrder(3, "Cy", {});
  EXPECT_EQ(T.All(), "1:nut*2,bolt*5;2:gear*1;3:");

  // An edit left open in the nested dataset is posted to its own master before the master moves.
  ASSERT_TRUE(T.GotoOrder(1));
  T.Lines->Last();
  T.Lines->Edit();
  T.Lines->FieldByName("Qty")->SetAsInteger(50);
  ASSERT_TRUE(T.GotoOrder(2));
  EXPECT_EQ(T.Lines->State(), dsBrowse);
  EXPECT_EQ(T.All(), "1:nut*2,bolt*50;2:gear*1;3:");

  // Deleting a line changes its master; cancelling a master's edit brings its lines back.
  ASSERT_TRUE(T.GotoOrder(2));
  T.Orders->Edit();
  T.Lines->Delete();
  EXPECT_EQ(T.Lines->RecordCount(), 0);
  T.Orders->Cancel();
  EXPECT_EQ(Column(T.Lines.get(), "Item"), "gear");
  T.Lines->Delete();
  EXPECT_EQ(T.All(), "1:nut*2,bolt*50;2:;3:");

  // Undoing the master's last change (the delete) restores the nested records.
  EXPECT_TRUE(T.Orders->UndoLastChange(true));
  EXPECT_EQ(T.Orders->FieldByName("OrderNo")->AsInteger(), 2);
  EXPECT_EQ(Column(T.Lines.get(), "Item"), "gear");

  // Closing the master closes the nested dataset, and its dataset field (made when the master
  // opened) goes with the master's fields.
  T.Orders->Close();
  EXPECT_FALSE(T.Lines->Active());
  EXPECT_EQ(T.Lines->DataSetField(), nullptr);
}

TEST(NestedDataSet, RoundTripsThroughTheXMLPacket) {
  TOrders T;
  T.AddOrder(1, "Ann", {{"nut \"M4\" <steel>", 2}, {nullptr, 5}});
  T.AddOrder(2, "Bo", {{"gear", 1}});
  T.Orders->MergeChangeLog();
  const AnsiString Xml = T.Orders->XMLData();
  EXPECT_NE(Xml.find("fieldtype=\"nested\""), AnsiString::npos);
  EXPECT_NE(Xml.find("<Lines><ROWLines"), AnsiString::npos);

  // Loaded into a new pair, edited, saved and loaded again.
  TOrders U;
  U.Lines->Close();
  U.Orders->SetXMLData(Xml);
  U.Link();
  EXPECT_EQ(U.All(), "1:nut \"M4\" <steel>*2,*5;2:gear*1");
  ASSERT_TRUE(U.GotoOrder(1));
  U.Lines->First();
  U.Lines->Next();
  EXPECT_TRUE(U.Lines->FieldByName("Item")->IsNull());
  U.Lines->Edit();
  U.Lines->FieldByName("Item")->SetAsString("washer");
  U.Lines->Post();
  U.AddLine("pin", 9);

  TOrders V;
  V.Lines->Close();
  V.Orders->SetXMLData(U.Orders->XMLData());
  V.Link();
  EXPECT_EQ(V.All(), "1:nut \"M4\" <steel>*2,washer*5,pin*9;2:gear*1");
  // The nested changes came along: the master record is changed, and so are two of its lines.
  EXPECT_EQ(V.Orders->ChangeCount(), 1);
  ASSERT_TRUE(V.GotoOrder(1));
  EXPECT_EQ(V.Lines->ChangeCount(), 2);
  EXPECT_EQ(V.Lines->FieldDefs()->Count(), 2);
}

TEST(NestedDataSet, DeltaCarriesOnlyTheChangedNestedRecords) {
  TOrders T;
  T.AddOrder(1, "Ann", {{"nut", 2}, {"bolt", 5}, {"pin", 7}});
  T.AddOrder(2, "Bo", {{"gear", 1}});
  T.Orders->MergeChangeLog();
  EXPECT_EQ(T.Orders->ChangeCount(), 0);
  ASSERT_TRUE(T.GotoOrder(1));
  EXPECT_EQ(T.Lines->ChangeCount(), 0) << "merged in the nested records too";

  T.Lines->First();
  T.Lines->Delete();  // nut
  T.Lines->Edit();    // bolt
  T.Lines->FieldByName("Qty")->SetAsInteger(6);
  T.Lines->Post();
  T.AddLine("cap", 3);

  const TDataPacket Delta = PacketFromVariant(T.Orders->Delta());
  ASSERT_EQ(Delta.Rows.size(), 2u);  // the master's original and new values
  EXPECT_EQ(Delta.Rows[0].RowState, 1);
  EXPECT_EQ(Delta.Rows[1].RowState, 8);
  EXPECT_TRUE(VarIsEmpty(Delta.Rows[1].Values[1])) << "the customer did not change";
  const TDataPacket Lines = NestedOf(Delta, 1, "Lines");
  std::string States;
  for (const TPacketRow& R : Lines.Rows) States += std::to_string(R.RowState) + VarToStr(R.Values[0]) + " ";
  EXPECT_EQ(States, "2nut 1bolt 8 4cap ");

  // Merging takes the nested changes too: the deleted line is gone, none is pending.
  T.Orders->MergeChangeLog();
  EXPECT_EQ(T.Lines->ChangeCount(), 0);
  EXPECT_EQ(Column(T.Lines.get(), "Item"), "bolt,pin,cap");
  EXPECT_EQ(PacketFromVariant(T.Orders->Delta()).Rows.size(), 0u);
}

TEST(NestedDataSet, RefusesPacketsWhoseNestingIsWrong) {
  const char* Head = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"No\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"Lines\" fieldtype=\"nested\"><FIELDS>"
                     "<FIELD attrname=\"Qty\" fieldtype=\"i4\"/></FIELDS></FIELD>"
                     "</FIELDS></METADATA><ROWDATA>";
  const char* Bad[] = {
      "<ROW No=\"1\"><No><ROWNo/></No></ROW>",                   // a field that is not nested
      "<ROW No=\"1\"><Lines><ROW Qty=\"1\"/></Lines></ROW>",      // nested records named wrongly
      "<ROW No=\"1\"><Lines><ROWLines Qty=\"x\"/></Lines></ROW>",  // a bad nested value
      "<ROW No=\"1\"><Lines><ROWLines Qty=\"1\"/></ROW>",         // unclosed nested dataset
  };
  for (const char* Rows : Bad)
    EXPECT_THROW(PacketFromXML(AnsiString(Head) + Rows + "</ROWDATA></DATAPACKET>"), EDatabaseError) << Rows;
  const TDataPacket Good =
      PacketFromXML(AnsiString(Head) + "<ROW No=\"1\"><Lines><ROWLines Qty=\"4\"/></Lines></ROW><ROW No=\"2\"/>" +
                    "</ROWDATA></DATAPACKET>");
  ASSERT_EQ(Good.Rows.size(), 2u);
  EXPECT_EQ(NestedOf(Good, 0, "Lines").Rows.at(0).Values.at(0).AsInteger(), 4);
  EXPECT_TRUE(VarIsNull(Good.Rows[1].Values[1]));
}

TEST(NestedDataSet, OutlivesOrPrecedesItsMaster) {
  {
    TOrders T;
    T.AddOrder(1, "Ann", {{"nut", 2}});
    T.Orders.reset();  // the master goes first
    EXPECT_FALSE(T.Lines->Active());
    EXPECT_EQ(T.Lines->DataSetField(), nullptr);
  }
  TOrders T;
  auto* Field = static_cast<TDataSetField*>(T.Orders->FieldByName("Lines"));
  T.Lines.reset();  // the nested dataset goes first
  EXPECT_EQ(Field->NestedDataSet(), nullptr);
  T.AddOrder(1, "Ann", {});
  EXPECT_THROW(T.Orders->SetDataSetField(Field), EDatabaseError) << "not nested in itself";
}

namespace {

/// A table of a SQLite database in memory that several of these share, read into a client
/// dataset; the statements a resolver sends run against the database with their parameters.
class TSQLiteSource : public TClientDataSet {
public:
  TSQLiteSource(TComponent* Owner, sqlite3* Db, const char* Table, std::vector<std::pair<const char*, TFieldType>> Cols)
      : TClientDataSet(Owner), FDb(Db), FTable(Table) {
    SetName(Table);
    for (const auto& [Name, Type] : Cols) FieldDefs()->Add(Name, Type, Type == ftString ? 40 : 0);
  }
  void Load() {
    CreateDataSet();
    SetLogChanges(false);
    sqlite3_stmt* S;
    sqlite3_prepare_v2(FDb, ("select * from " + FTable).c_str(), -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW) {
      Append();
      for (int I = 0; I < sqlite3_column_count(S); ++I)
        if (sqlite3_column_type(S, I) != SQLITE_NULL)
          Fields()->Fields(I)->SetAsString(reinterpret_cast<const char*>(sqlite3_column_text(S, I)));
      Post();
    }
    sqlite3_finalize(S);
    SetLogChanges(true);
    Fields()->Fields(0)->SetProviderFlags({pfInKey, pfInWhere, pfInUpdate});
    First();
  }
  Integer PSExecuteStatement(std::string_view SQL, TParams* Params) override {
    Statements->emplace_back(SQL);
    return test::RunBoundStatement(FDb, SQL, Params);
  }
  AnsiString PSGetTableName() const override { return FTable; }
  void PSStartTransaction() override { sqlite3_exec(FDb, "begin", nullptr, nullptr, nullptr); }
  void PSEndTransaction(bool Commit) override {
    sqlite3_exec(FDb, Commit ? "commit" : "rollback", nullptr, nullptr, nullptr);
  }
  bool PSInTransaction() const override { return !sqlite3_get_autocommit(FDb); }
  std::vector<std::string>* Statements = nullptr;

private:
  sqlite3* FDb;
  AnsiString FTable;
};

/// Orders and their Lines in one database; a provider of the orders nests each order's lines.
struct TOrderDatabase {
  sqlite3* Db = nullptr;
  TComponent Owner{nullptr};
  std::vector<std::string> Statements;
  TSQLiteSource* Orders;
  TSQLiteSource* Lines;
  TClientDataSet* Client;
  TClientDataSet* ClientLines;

  TOrderDatabase() {
    sqlite3_open(":memory:", &Db);
    sqlite3_exec(Db,
                 "create table Orders (OrderNo integer primary key, Customer text);"
                 "create table Lines (LineNo integer primary key, OrderNo integer, Item text, Qty integer);"
                 "insert into Orders values (1, 'Ann'), (2, 'Bo');"
                 "insert into Lines values (10, 1, 'nut', 2), (11, 1, 'bolt', 5), (20, 2, 'gear', 1);",
                 nullptr, nullptr, nullptr);
    Orders = new TSQLiteSource(&Owner, Db, "Orders", {{"OrderNo", ftInteger}, {"Customer", ftString}});
    Lines = new TSQLiteSource(&Owner, Db, "Lines",
                              {{"LineNo", ftInteger}, {"OrderNo", ftInteger}, {"Item", ftString}, {"Qty", ftInteger}});
    Orders->Statements = Lines->Statements = &Statements;
    Orders->Load();
    Lines->Load();
    auto* Link = new TDataSource(&Owner);
    Link->SetDataSet(Orders);
    Lines->SetIndexFieldNames("OrderNo");
    Lines->SetMasterFields("OrderNo");
    Lines->SetMasterSource(Link);
    auto* Provider = new TDataSetProvider(&Owner);
    Provider->SetName("OrderProvider");
    Provider->SetDataSet(Orders);
    Provider->SetUpdateMode(upWhereKeyOnly);
    Client = new TClientDataSet(&Owner);
    Client->SetProviderName("OrderProvider");
    Client->Open();
    ClientLines = new TClientDataSet(&Owner);
    ClientLines->SetDataSetField(static_cast<TDataSetField*>(Client->FieldByName("Lines")));
    ClientLines->Open();
  }
  ~TOrderDatabase() {
    Owner.DestroyComponents();
    sqlite3_close(Db);
  }
  std::string Query(const char* SQL) {
    std::string Out;
    sqlite3_stmt* S;
    sqlite3_prepare_v2(Db, SQL, -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW) {
      for (int I = 0; I < sqlite3_column_count(S); ++I)
        Out += (I ? ":" : "") + std::string(sqlite3_column_type(S, I) == SQLITE_NULL
                                                 ? "-"
                                                 : reinterpret_cast<const char*>(sqlite3_column_text(S, I)));
      Out += " ";
    }
    sqlite3_finalize(S);
    return Out;
  }
  void AddLine(Integer LineNo, Integer OrderNo, const char* Item) {
    ClientLines->Append();
    ClientLines->FieldByName("LineNo")->SetAsInteger(LineNo);
    ClientLines->FieldByName("OrderNo")->SetAsInteger(OrderNo);
    ClientLines->FieldByName("Item")->SetAsString(Item);
    ClientLines->FieldByName("Qty")->SetAsInteger(1);
    ClientLines->Post();
  }
};

}  // namespace

TEST(NestedDataSet, ProviderNestsDetailsAndResolvesTheirChangesAsSql) {
  TOrderDatabase D;
  EXPECT_EQ(Column(D.Client, "OrderNo"), "1,2");
  EXPECT_EQ(Column(D.ClientLines, "Item"), "nut,bolt");
  ASSERT_TRUE(D.Client->Locate("OrderNo", 2, {}));
  EXPECT_EQ(Column(D.ClientLines, "Item"), "gear");

  // Order 1: a line changed (its text would end a quoted value), one deleted, one added; order 2
  // changes only in its own field; a new order 3 comes with a line.
  ASSERT_TRUE(D.Client->Locate("OrderNo", 1, {}));
  D.ClientLines->First();
  D.ClientLines->Edit();
  D.ClientLines->FieldByName("Item")->SetAsString("nut'); delete from Lines; --");
  D.ClientLines->Post();
  D.ClientLines->Next();
  D.ClientLines->Delete();
  D.AddLine(12, 1, "washer");
  ASSERT_TRUE(D.Client->Locate("OrderNo", 2, {}));
  D.Client->Edit();
  D.Client->FieldByName("Customer")->SetAsString("O'Brien");
  D.Client->Post();
  D.Client->Append();
  D.Client->FieldByName("OrderNo")->SetAsInteger(3);
  D.Client->FieldByName("Customer")->SetAsString("Cy");
  D.Client->Post();
  D.AddLine(30, 3, "cap");

  EXPECT_EQ(D.Client->ApplyUpdates(0), 0);
  EXPECT_EQ(D.Client->ChangeCount(), 0);
  EXPECT_EQ(D.ClientLines->ChangeCount(), 0);
  EXPECT_EQ(D.Query("select * from Orders order by OrderNo"), "1:Ann 2:O'Brien 3:Cy ");
  EXPECT_EQ(D.Query("select LineNo, OrderNo, Item from Lines order by LineNo"),
            "10:1:nut'); delete from Lines; -- 12:1:washer 20:2:gear 30:3:cap ");
  for (const std::string& S : D.Statements) EXPECT_EQ(S.find('\''), std::string::npos) << S;
  EXPECT_EQ(D.Statements, (std::vector<std::string>{
                              "delete from Lines where LineNo = ?",
                              "update Lines set Item = ? where LineNo = ?",
                              "insert into Lines (LineNo, OrderNo, Item, Qty) values (?, ?, ?, ?)",
                              "update Orders set Customer = ? where OrderNo = ?",
                              "insert into Orders (OrderNo, Customer) values (?, ?)",
                              "insert into Lines (LineNo, OrderNo, Item, Qty) values (?, ?, ?, ?)",
                          }));

  // A nested record that fails fails its master's record, which stays in the change log.
  D.Statements.clear();
  ASSERT_TRUE(D.Client->Locate("OrderNo", 2, {}));
  D.AddLine(10, 2, "duplicate key");
  EXPECT_EQ(D.Client->ApplyUpdates(-1), 1);
  EXPECT_EQ(D.Client->ChangeCount(), 1);
  EXPECT_EQ(D.Query("select count(*) from Lines where OrderNo = 2"), "1 ");
}

}  // namespace qw
