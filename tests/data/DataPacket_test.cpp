// Data packets of hostile shapes: datasets nested deep, field definitions nested deeper than any
// dataset, very many fields, names no attribute can be and values outside their fields' types.
// Each is read, written back and read again in time that grows with the packet, or refused as an
// invalid packet; what no packet can hold is refused when it is written.
#include <gtest/gtest.h>

#include <chrono>

#include "DataFixture.h"
#include "data/DataPacket.h"

namespace qw {

namespace {

double MillisecondsOf(const std::function<void()>& Work) {
  const auto Start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

/// A packet whose datasets nest Levels deep (each level a number N and, but at the deepest, the
/// dataset L<level + 1> of the level below), with two records at each of its first Rows levels,
/// the first holding those of the next.
std::string NestedPacket(int Levels, int Rows) {
  std::string Fields, Close = "</FIELDS>";
  for (int L = 0; L <= Levels; ++L) {
    Fields += "<FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>";
    if (L == Levels) break;
    Fields += "<FIELD attrname=\"L" + std::to_string(L + 1) + "\" fieldtype=\"nested\">";
    Close += "</FIELD></FIELDS>";
  }
  std::string Records, After;
  for (int L = 0; L < std::min(Rows, Levels + 1); ++L) {
    const std::string Row = L ? "ROWL" + std::to_string(L) : "ROW";
    const bool Last = L + 1 == std::min(Rows, Levels + 1);
    const std::string Inner = "L" + std::to_string(L + 1);
    Records += "<" + Row + " N=\"" + std::to_string(L * 10 + 1) + "\"" + (Last ? "/>" : "><" + Inner + ">");
    After = (Last ? "" : "</" + Inner + "></" + Row + ">") + "<" + Row + " N=\"" + std::to_string(L * 10 + 2) + "\"/>" +
            After;
  }
  return "<DATAPACKET Version=\"2.0\"><METADATA>" + Fields + Close + "</METADATA><ROWDATA>" + Records + After +
         "</ROWDATA></DATAPACKET>";
}

/// The N of each record on the path of first records down to the deepest, as "0:1/1:11/...".
std::string FirstPath(const TDataPacket& P, int Level = 0) {
  if (P.Rows.empty()) return "";
  std::string Out = std::to_string(Level) + ":" + VarToStr(P.Rows[0].Values[0]);
  if (P.Fields.size() > 1 && !VarIsNull(P.Rows[0].Values[1]))
    Out += "/" + FirstPath(PacketFromXML(VarToStr(P.Rows[0].Values[1])), Level + 1);
  return Out;
}

}  // namespace

TEST(DataPacket, NestedRecordsAreReadAndWrittenInOnePass) {
  // 24 levels of records: some 2.4 KB, which took seconds per pair of levels when each level was
  // turned back into text and read again at every level above it.
  const std::string Text = NestedPacket(24, 25);
  std::string Expected;
  for (int L = 0; L <= 24; ++L) Expected += (L ? "/" : "") + std::to_string(L) + ":" + std::to_string(L * 10 + 1);
  const double Took = MillisecondsOf([&] {
    const TDataPacket P = PacketFromXML(Text);
    ASSERT_EQ(P.Rows.size(), 2u);
    const TDataPacket Again = PacketFromXML(PacketToXML(P));
    EXPECT_EQ(FirstPath(Again), Expected);
    EXPECT_EQ(PacketToXML(Again), PacketToXML(P));
  });
  EXPECT_LT(Took, 1000) << "ms for a packet of " << Text.size() << " bytes";
}

TEST(DataPacket, DatasetsNestedBeyondTheBoundAreAnInvalidPacket) {
  struct TCase {
    int Levels, Rows;
    bool Valid;
  };
  const TCase Cases[] = {{cMaxNestedDataSets, 0, true},
                         {cMaxNestedDataSets, 3, true},
                         {cMaxNestedDataSets + 1, 0, false},
                         {20000, 0, false},  // some 1.4 MB of nested field definitions
                         {20000, 2, false}};
  for (const TCase& C : Cases) {
    const std::string Text = NestedPacket(C.Levels, C.Rows);
    if (C.Valid) {
      EXPECT_NO_THROW(PacketToXML(PacketFromXML(Text))) << C.Levels;
      continue;
    }
    try {
      PacketFromXML(Text);
      ADD_FAILURE() << C.Levels << " levels read";
    } catch (const EDatabaseError& E) {
      EXPECT_NE(E.Message.find("Invalid data packet: nested datasets nest too deep"), AnsiString::npos) << E.Message;
    }
    // A client dataset given it as its data says the same, and stays closed.
    TClientDataSet DS(nullptr);
    EXPECT_THROW(DS.SetXMLData(Text), EDatabaseError) << C.Levels;
    EXPECT_FALSE(DS.Active());
  }
}

TEST(DataPacket, ManyFieldsAreReadInTimeThatGrowsWithThem) {
  // A packet of Count fields and a record that gives each of them, with MoreFields after them.
  auto Packet = [](int Count, const std::string& MoreFields = "") {
    std::string Fields, Row = "<ROW";
    for (int I = 0; I < Count; ++I) {
      Fields += "<FIELD attrname=\"F" + std::to_string(I) + "\" fieldtype=\"i4\"/>";
      Row += " F" + std::to_string(I) + "=\"" + std::to_string(I * 3) + "\"";
    }
    return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + Fields + MoreFields + "</FIELDS></METADATA><ROWDATA>" +
           Row + "/></ROWDATA></DATAPACKET>";
  };
  // 40,000 fields: some tens of milliseconds, where comparing each name with those before it took
  // seconds.
  constexpr int Count = 40000;
  const std::string Large = Packet(Count);
  const double Took = MillisecondsOf([&] { PacketFromXML(Large); });
  EXPECT_LT(Took, 3000) << "ms for " << Count << " fields";
  const TDataPacket P = PacketFromXML(Large);
  ASSERT_EQ(P.Fields.size(), size_t(Count));
  ASSERT_EQ(P.Rows.size(), 1u);
  EXPECT_EQ(P.Rows[0].Values[Count - 1].AsInteger(), (Count - 1) * 3);
  EXPECT_EQ(PacketFromXML(PacketToXML(P)).Rows[0].Values[Count / 2].AsInteger(), Count / 2 * 3);
  // A name given twice is refused whatever its letter case and wherever it stands.
  for (const char* Twice : {"F0", "f39999", "f7777"}) {
    try {
      PacketFromXML(Packet(Count, "<FIELD attrname=\"" + std::string(Twice) + "\" fieldtype=\"string\"/>"));
      ADD_FAILURE() << Twice << " taken twice";
    } catch (const EDatabaseError& E) {
      EXPECT_NE(E.Message.find("duplicate field '" + std::string(Twice) + "'"), AnsiString::npos) << E.Message;
    }
  }
}

// A packet of one field of the given FIELD attributes and one record whose value is Value.
std::string OneValuePacket(const std::string& Field, const std::string& Value) {
  return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"V\" " + Field +
         "/></FIELDS></METADATA><ROWDATA><ROW V=\"" + Value + "\"/></ROWDATA></DATAPACKET>";
}

TEST(DataPacket, ValuesOutsideTheirFieldsTypeAreAnInvalidPacket) {
  struct TCase {
    const char* Field;
    std::string Value;
    bool Valid;
  };
  const TCase Cases[] = {
      {"fieldtype=\"i2\"", "70000", false},
      {"fieldtype=\"i2\"", "-32768", true},
      {"fieldtype=\"i2\"", "32768", false},
      {"fieldtype=\"ui2\"", "-5", false},
      {"fieldtype=\"ui2\"", "65535", true},
      {"fieldtype=\"i4\"", "2147483648", false},
      {"fieldtype=\"string\" WIDTH=\"5\"", std::string(100000, 'x'), false},
      {"fieldtype=\"string\" WIDTH=\"5\"", "abcde", true},
      {"fieldtype=\"string\" WIDTH=\"5\"", "ab\xC3\xA9\xC3\xA9", false},  // seven bytes
      {"fieldtype=\"string.uni\" WIDTH=\"3\"", "\xC3\xA9\xC3\xA9\xC3\xA9", true},  // three characters
      {"fieldtype=\"string.uni\" WIDTH=\"3\"", "abcd", false},
      {"fieldtype=\"string\"", std::string(100000, 'x'), true},  // no width: any length
      {"fieldtype=\"r8\"", "nan", false},
      {"fieldtype=\"r8\"", "-inf", false},
      {"fieldtype=\"r8\" SUBTYPE=\"Money\"", "NAN", false},
      {"fieldtype=\"r8\"", "-1e308", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Value.substr(0, 20));
    const std::string Text = OneValuePacket(C.Field, C.Value);
    if (C.Valid) {
      const TDataPacket P = PacketFromXML(Text);
      EXPECT_EQ(VarToStr(PacketFromXML(PacketToXML(P)).Rows.at(0).Values.at(0)), VarToStr(P.Rows.at(0).Values.at(0)));
      continue;
    }
    try {
      PacketFromXML(Text);
      ADD_FAILURE() << "read";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message.rfind("Invalid data packet: ", 0), 0u) << E.Message;
      EXPECT_NE(E.Message.find(" at offset " + std::to_string(Text.find("<ROW "))), AnsiString::npos) << E.Message;
    }
  }
}

// A packet that begins with a UTF-8 byte-order mark is read; offsets still count from the text's
// first byte.
TEST(DataPacket, AByteOrderMarkBeforeThePacketIsPassedOver) {
  const std::string Bom = "\xEF\xBB\xBF";
  const TDataPacket P = PacketFromXML(Bom + OneValuePacket("fieldtype=\"i4\"", "7"));
  ASSERT_EQ(P.Rows.size(), 1u);
  EXPECT_EQ(P.Rows[0].Values[0].AsInteger(), 7);
  const std::string Bad = Bom + OneValuePacket("fieldtype=\"i4\"", "x");
  try {
    PacketFromXML(Bad);
    ADD_FAILURE() << "read";
  } catch (const EDatabaseError& E) {
    EXPECT_NE(E.Message.find("at offset " + std::to_string(Bad.find("<ROW "))), AnsiString::npos) << E.Message;
  }
}

// Nested datasets and their fields go by any name too: the names and values read back as written.
TEST(DataPacket, NestedDatasetsOfAnyNameReadBack) {
  TPacketField Price{"Unit Price", ftInteger}, State{"RowState", ftInteger};
  TPacketField Lines{"Order Lines", ftDataSet};
  Lines.Fields = {Price, State};
  TDataPacket Inner;
  Inner.Fields = Lines.Fields;
  Inner.Rows = {{0, {Variant(12), Variant(4)}}, {0, {Variant(30), Null()}}};
  TDataPacket P;
  P.Fields = {TPacketField{"Part Name", ftString, 20}, Lines};
  P.Rows = {{0, {Variant(AnsiString("bolt")), Variant(PacketToXML(Inner))}}};
  const TDataPacket Back = PacketFromXML(PacketToXML(P));
  ASSERT_EQ(Back.Fields.size(), 2u);
  EXPECT_EQ(Back.Fields[0].Name, "Part Name");
  EXPECT_EQ(Back.Fields[1].Name, "Order Lines");
  ASSERT_EQ(Back.Fields[1].Fields.size(), 2u);
  EXPECT_EQ(Back.Fields[1].Fields[0].Name, "Unit Price");
  EXPECT_EQ(Back.Fields[1].Fields[1].Name, "RowState");
  EXPECT_EQ(VarToStr(Back.Rows.at(0).Values[0]), "bolt");
  const TDataPacket InnerBack = PacketFromXML(VarToStr(Back.Rows.at(0).Values[1]));
  ASSERT_EQ(InnerBack.Rows.size(), 2u);
  EXPECT_EQ(InnerBack.Rows[0].RowState, 0);
  EXPECT_EQ(InnerBack.Rows[0].Values[0].AsInteger(), 12);
  EXPECT_EQ(InnerBack.Rows[0].Values[1].AsInteger(), 4);
  EXPECT_EQ(InnerBack.Rows[1].Values[0].AsInteger(), 30);
  EXPECT_TRUE(VarIsNull(InnerBack.Rows[1].Values[1]));
}

// What no packet can hold is refused as the packet is written, never found when it is read.
TEST(DataPacket, ANameNoPacketCanHoldIsRefusedWhenWritten) {
  struct TCase {
    std::vector<const char*> Fields;
    const char* Param;
    const char* Said;
  };
  const TCase Cases[] = {
      {{"Qty", "QTY"}, nullptr, "Duplicate field name 'QTY'"},
      {{"Part Name", "Part Name"}, nullptr, "Duplicate field name 'Part Name'"},
      {{"A", ""}, nullptr, "Field name missing"},
      {{"A"}, "My Param", "Parameter 'My Param' cannot be stored in a data packet"},
  };
  for (const TCase& C : Cases) {
    TDataPacket P;
    for (const char* F : C.Fields) P.Fields.push_back({F, ftInteger});
    if (C.Param) P.Params.push_back({C.Param, Variant(1), false});
    try {
      PacketToXML(P);
      ADD_FAILURE() << C.Said << ": written";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message, C.Said);
    }
  }
}

TEST(DataPacket, ARecordsValuesComeFromItsOwnAttributes) {
  // Field names are matched without letter case, the first of two attributes of a name counts,
  // RowNulls names fields the same way, and an attribute that is no field's is left alone.
  const TDataPacket P = PacketFromXML(
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\"/>"
      "<FIELD attrname=\"Qty\" fieldtype=\"i4\"/><FIELD attrname=\"Note\" fieldtype=\"string\"/></FIELDS>"
      "</METADATA><ROWDATA><ROW name=\"a\" NAME=\"b\" Other=\"x\" qty=\"3\"/>"
      "<ROW RowState=\"8\" Qty=\"4\" RowNulls=\"note\"/></ROWDATA></DATAPACKET>");
  ASSERT_EQ(P.Rows.size(), 2u);
  EXPECT_EQ(VarToStr(P.Rows[0].Values[0]), "a");
  EXPECT_EQ(P.Rows[0].Values[1].AsInteger(), 3);
  EXPECT_TRUE(VarIsNull(P.Rows[0].Values[2]));
  EXPECT_TRUE(VarIsEmpty(P.Rows[1].Values[0])) << "unchanged in a modified record";
  EXPECT_EQ(P.Rows[1].Values[1].AsInteger(), 4);
  EXPECT_TRUE(VarIsNull(P.Rows[1].Values[2]));

  // A field that goes by the name of a record's own attribute (as another writer may write it)
  // takes that attribute as its value.
  const TDataPacket Other = PacketFromXML(
      "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"RowState\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"ErrorMessage\" fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA>"
      "<ROW RowState=\"7\" ErrorMessage=\"none\"/></ROWDATA></DATAPACKET>");
  ASSERT_EQ(Other.Rows.size(), 1u);
  EXPECT_EQ(Other.Rows[0].RowState, 0);
  EXPECT_EQ(Other.Rows[0].Values[0].AsInteger(), 7);
  EXPECT_EQ(VarToStr(Other.Rows[0].Values[1]), "none");
  EXPECT_TRUE(Other.Errors.empty());
}

}  // namespace qw
