// The readers of what peers send, fed damaged copies of valid input: the blocks of a remote
// connection, run by a server's interpreter as they come, and data packets. None may crash, hang
// or allocate without bound; what is read is written back and read again the same.
#include <gtest/gtest.h>

#include <cstring>

#include "AppServerFixture.h"
#include "data/DataPacket.h"
#include "support/Mutate.h"

namespace qw {
namespace {

std::string Frame(Byte Action, std::initializer_list<Variant> Values) {
  TDataBlock Block;
  Block.SetSignature(CallSig | Action);
  for (const Variant& V : Values) Block.WriteVariant(V);
  return Block.Frame();
}

/// Reads Bytes as they would come over a connection.
auto Reader(const std::string& Bytes) {
  return [&Bytes, Pos = size_t(0)](void* To, size_t N) mutable {
    if (Bytes.size() - Pos < N) return false;
    std::memcpy(To, Bytes.data() + Pos, N);
    Pos += N;
    return true;
  };
}

}  // namespace

TEST(DataBlockFuzz, DamagedCallsAreRunOrRefusedByTheServer) {
  // A connection's calls, one after the other: the login, an object made, its method found and
  // called with values of every kind, the provider called, the object freed.
  const std::string Seed =
      Frame(asLoginChallenge, {}) + Frame(asLogin, {AnsiString("tester"), AnsiString(32, 'p')}) +
      Frame(asGetServers, {}) + Frame(asCreateObject, {AnsiString("TestServer")}) +
      Frame(asGetID, {1, AnsiString("Split")}) +
      Frame(asInvoke, {1, 101, 2, AnsiString("one two"), Unassigned()}) +
      Frame(asInvoke, {1, diGetRecords, 7, AnsiString("People"), -1, 0, 0, AnsiString(), Null(),
                       VarArrayOf({1, 2.5, true, VarArrayOf({Int64(7), WideString(u"w")})})}) +
      Frame(asFreeObject, {1});
  test::TMutator Mutator(Seed, 80, {std::string(1, char(varOleStr)), std::string(1, char(varDispatch)), "\x03", "\x01",
                                    "\x02", "\xDA", "\xDB", "\xFF\xFF\xFF\x7F"});
  TComponent Owner(nullptr);
  std::mutex Lock;
  const int Refused = test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    // The server's answers, each read back as a client reads it.
    struct TAnswers : ISendDataBlock {
      TDataBlockPtr Send(TDataBlock& Data, bool) override {
        const std::string Frame = Data.Frame();
        TDataBlockPtr Back = ReadDataBlock(Reader(Frame));
        EXPECT_TRUE(Back && Back->Signature() == Data.Signature());
        if (Back && Back->Size() > 0) Back->ReadVariant();
        return nullptr;
      }
    } Answers;
    TDataBlockInterpreter Server(&Answers, "");
    Server.RegisterServerClass({"TestServer", test::cTestServerClassID, [&] {
                                  return AppServerObject(std::make_unique<test::TProvidersAppServer>(&Owner, Lock));
                                }});
    Server.ServerList = [] { return VarArrayOf({Variant("TestServer")}); };
    // One reader for the whole connection: each block starts where the one before ended.
    const std::function<bool(void*, size_t)> Read = Reader(Input);
    while (TDataBlockPtr Block = ReadDataBlock(Read, Server.MaxBlockSize())) Server.InterpretData(*Block);
  });
  EXPECT_GT(Refused, 0);
}

TEST(DataPacketFuzz, DamagedPacketsAreReadOrRefused) {
  const std::string Seed =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"No\" fieldtype=\"i4\" required=\"true\"/><FIELD attrname=\"Who\" fieldtype=\"string\" "
      "WIDTH=\"20\"/><FIELD attrname=\"When\" fieldtype=\"datetime\"/><FIELD attrname=\"Sum\" fieldtype=\"fixed\" "
      "WIDTH=\"10\" DECIMALS=\"2\"/><FIELD attrname=\"Pic\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
      "<FIELD attrname=\"Lines\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"Qty\" fieldtype=\"i2\"/>"
      "<FIELD attrname=\"Parts\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string.uni\"/>"
      "</FIELDS></FIELD></FIELDS></FIELD></FIELDS><PARAMS LCID=\"1033\"/></METADATA><ROWDATA>"
      "<ROW No=\"1\" Who=\"Ann &amp; &#233;\" When=\"20240131T12:30:15000\" Sum=\"12.5\" Pic=\"AAEC\">"
      "<Lines><ROWLines Qty=\"2\"><Parts><ROWParts Name=\"nut\"/><ROWParts/></Parts></ROWLines>"
      "<ROWLines RowState=\"4\" Qty=\"3\"/></Lines></ROW>"
      "<ROW RowState=\"1\" No=\"2\" Who=\"Bo\"/><ROW RowState=\"8\" RowNulls=\"Who;Pic\" ErrorMessage=\"no\" "
      "ErrorCode=\"3\"/><ROW No=\"3\"><Lines/></ROW></ROWDATA></DATAPACKET>\n";
  test::TMutator Mutator(Seed, 81,
                         {"<ROW", "<ROWLines", "<ROWParts", "<Lines>", "</Lines>", "<Parts>", "</Parts>", "</ROW>",
                          "<FIELDS>", "</FIELDS>", "</FIELD>", "<FIELD attrname=\"Lines\" fieldtype=\"nested\">",
                          "RowState=\"8\"", "RowNulls=\"", "ErrorMessage=\"", "&#x10FFFF;", "&#0;", "&amp", "\"", "/>",
                          ">", "<!--", "<?", "fieldtype=\"bin.hex\"", "WIDTH=\""});
  const int Refused = test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    const TDataPacket P = PacketFromXML(Input);
    // What was read is a packet of this system's own: it is written, read and written the same,
    // and its nested datasets merge and cut down to deltas.
    try {
      const AnsiString Text = PacketToXML(P);
      EXPECT_EQ(PacketToXML(PacketFromXML(Text)), Text);
      for (const TPacketRow& Row : P.Rows)
        for (size_t I = 0; I < P.Fields.size(); ++I)
          if (P.Fields[I].DataType == ftDataSet) {
            MergedNestedValue(Row.Values[I]);
            NestedDeltaValue(Row.Values[I]);
          }
    } catch (const Exception& E) {
      ADD_FAILURE() << "a packet read is refused when written back: " << E.Message << "\n" << test::Escaped(Input);
    }
  });
  EXPECT_GT(Refused, 0);
}

}  // namespace qw
