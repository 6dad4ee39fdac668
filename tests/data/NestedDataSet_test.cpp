// Nested datasets: a master record owns the records of its dataset field; the nested client
// dataset shows them, writes its edits back into the master, and both travel in the master's
// data packets and deltas.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/DataPacket.h"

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
  EXPECT_EQ(States, "1bolt 8 4cap 2nut ");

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

}  // namespace qw
