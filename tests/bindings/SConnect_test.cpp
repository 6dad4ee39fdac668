// The provider and remote-connection units as scripts see them: their member lists, the
// constants whose widths the wire format fixes, the broker's default property.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ControlFixture.h"
#include "bindings/DataUnits.h"
#include "bindings/Units.h"
#include "data/ObjBrkr.h"
#include "data/Provider.h"
#include "data/SConnect.h"

namespace qw {

namespace {

/// The distinct methods a unit registers for one class.
size_t MethodCount(const bind::TUnit& Unit, TClass Class) {
  // Counts by the owner an entry names, not by inheritance: a method listed under TCustomProvider
  // adds nothing to the figure for TBaseProvider.
  std::set<std::string> Names;
  size_t Lines = 0;
  // A negative Slot marks a member of a class; interface methods carry a slot of 0 or more and are
  // counted separately. Owner is tested before it is called because an entry may have none. Create
  // is left out, so the expected figures do not include it.
  for (const bind::TEntry& E : Unit.Entries)
    if (E.Kind == bind::TKind::Member && E.Slot < 0 && E.Owner && E.Owner() == Class &&
        std::string_view(E.Name) != "Create") {
      Names.insert(E.Name);
      ++Lines;
    }
  EXPECT_EQ(Names.size(), Lines) << Class->ClassName() << " registers a name twice";
  return Names.size();
}

class RemoteScripts : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    // The scripts below mix these units, for instance a provider that reads a client data set, so
    // all seven are registered for each test, after the base fixture has set itself up.
    for (const bind::TUnit* U : {&Variants_2007(), &DB_2007(), &DBClient_2007(), &Provider_2007(), &SConnect_2007(), &ObjBrkr_2007(),
                                 &MidasCon_2007()})
      bind::RegisterUnit(*U);
  }
};

}  // namespace

TEST(ProviderUnit, RegistersTheProvidersCalls) {
  struct TCase {
    TClass Class;
    size_t Methods;
  };
  const TCase Cases[] = {{TCustomProvider::StaticClass(), 23}, {TBaseProvider::StaticClass(), 9},
                         {TDataSetProvider::StaticClass(), 6}, {TCustomResolver::StaticClass(), 16},
                         {TDataPacketWriter::StaticClass(), 9}, {TSQLResolver::StaticClass(), 11},
                         {TUpdateTree::StaticClass(), 6}, {TPacketDataSet::StaticClass(), 6}};
  for (const TCase& C : Cases) EXPECT_EQ(MethodCount(Provider_2007(), C.Class), C.Methods) << C.Class->ClassName();
  // MethodCount looks at members alone. These totals cover other kinds across the whole unit,
  // whichever class an event belongs to, with the kind's number as the index.
  const bind::TTotals Totals = bind::CountEntries(Provider_2007());
  EXPECT_EQ(Totals[size_t(bind::TKind::RecordType)], 1u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Interface)], 1u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Routine)], 4u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Constant)], 29u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Variable)], 1u);
  EXPECT_EQ(Totals[size_t(bind::TKind::Event)], 10u);
}

TEST(RemoteUnits, RegisterTheirClassesAndConstants) {
  struct TCase {
    const bind::TUnit& Unit;
    size_t Classes, Constants, Routines, Interfaces, InterfaceMethods, InterfaceProperties;
  };
  // The first row reads as 12 classes, 15 constants, 2 routines and 4 interfaces, which have 20
  // methods and 6 properties between them. The zeros are checked too: a routine added to
  // ObjBrkr_2007 fails its row.
  const TCase Cases[] = {{SConnect_2007(), 12, 15, 2, 4, 20, 6},
                         {ObjBrkr_2007(), 4, 0, 0, 0, 0, 0},
                         {MidasCon_2007(), 2, 3, 0, 0, 0, 0}};
  for (const TCase& C : Cases) {
    const bind::TTotals Totals = bind::CountEntries(C.Unit);
    EXPECT_EQ(Totals[size_t(bind::TKind::Class)], C.Classes) << C.Unit.Name;
    EXPECT_EQ(Totals[size_t(bind::TKind::Constant)], C.Constants) << C.Unit.Name;
    EXPECT_EQ(Totals[size_t(bind::TKind::Routine)], C.Routines) << C.Unit.Name;
    EXPECT_EQ(Totals[size_t(bind::TKind::Interface)], C.Interfaces) << C.Unit.Name;
    size_t Methods = 0, Properties = 0;
    for (const bind::TEntry& E : C.Unit.Entries) {
      // Slot 0 is a valid position, so the test is >= 0, the opposite of the one in MethodCount;
      // no member is counted by both.
      if (E.Kind == bind::TKind::Member && E.Slot >= 0) ++Methods;
      // A property counts as an interface's when it carries an interface identity; one whose IID
      // is the empty GUID is passed over.
      if (E.Kind == bind::TKind::Property && E.IID != GUID{}) ++Properties;
    }
    EXPECT_EQ(Methods, C.InterfaceMethods) << C.Unit.Name;
    EXPECT_EQ(Properties, C.InterfaceProperties) << C.Unit.Name;
  }
}

TEST(RemoteUnits, RegisterTheMethodsOfInterpretersAndConnections) {
  struct TCase {
    TClass Class;
    size_t Methods;
  };
  const TCase Cases[] = {{TCustomDataBlockInterpreter::StaticClass(), 15},
                         {TDataBlockInterpreter::StaticClass(), 1},
                         {TStreamedConnection::StaticClass(), 6}};
  for (const TCase& C : Cases) EXPECT_EQ(MethodCount(SConnect_2007(), C.Class), C.Methods) << C.Class->ClassName();
}

// VarType answers 17 for a byte and 18 for an unsigned 16-bit word. The value alone would not
// reveal a changed width, since 255 reads the same from a byte or an integer. CallSig, 55808 or
// $DA00, is above 32767 and would not fit a signed 16-bit type.
TEST_F(RemoteScripts, ConstantsKeepTheirWidths) {
  // The 18 expected of asGetAppServers is its value, not a type code; the rows wrapped in VarType
  // are the ones that ask for a width.
  const test::TScriptCase Cases[] = {
      {"VarType(asMask)", "17"},  {"asMask", "255"},
      {"VarType(CallSig)", "18"}, {"CallSig", "55808"},
      {"ResultSig", "56064"},     {"VarType(THREAD_SENDSTREAM)", "18"},
      {"THREAD_SENDSTREAM", "1025"}, {"asGetAppServers", "18"},
      {"ctOLEnterprise", "2"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// Rows expecting a refusal catch it in the script and return its message. A word such as
// 'started', 'sent' or 'made' is assigned right after the call, so a call that goes through shows
// up in the mismatch.
TEST_F(RemoteScripts, BlocksBrokersAndConnectionsFromScripts) {
  // In the first row Write takes 4 of the 6 characters, so Size is 4. The first Read returns 2
  // with 'ab'; the second asks for 10, starts where the first ended and returns 2 with 'cd'. In
  // the second row the 8 reserved bytes stay out of Size, which is 3.
  const test::TScriptCase Cases[] = {
      // Read gives at most Count bytes, and no more than the block holds.
      {"var B, S; begin B := TDataBlock.Create; B.Write('abcdef', 4); Result := IntToStr(B.Size) + ' ' +"
       " IntToStr(B.Read(S, 2)) + S + ' ' + IntToStr(B.Read(S, 10)) + S; B.Free end",
       "4 2ab 2cd"},
      // A block through its interface: the stream writes into it, the header stays out of it.
      {"var B, S; begin B := TDataBlock.Create; B.Stream.Write('xyz', 3); B.Signature := CallSig;"
       " Result := IntToStr(B.Size) + ' ' + IntToStr(B.BytesReserved) + ' ' + IntToStr(B.Read(S, 5)) + S + ' ' +"
       " IntToStr(B.Signature); B.Free end",
       "3 8 3xyz 55808"},
      {"var T; begin T := TSocketTransport.Create; Result := BoolToStr(T.Connected, True); T.Free end", "False"},
      {"var T; begin T := TSocketTransport.Create; try TTransportThread.Create(0, T); Result := 'started' except"
       " Result := ExceptionMessage end; T.Free end",
       "Scripts cannot start a transport thread"},
      {"var B, C; begin B := TSimpleObjectBroker.Create(nil); C := B.Servers.Add; C.ComputerName := 'alpha';"
       " Result := B.Servers[0].ComputerName + ' ' + BoolToStr(B.Servers[0].HasFailed, True); B.Free end",
       "alpha False"},
      // The password can be given but is never shown again.
      {"var C; begin C := TWebConnection.Create(nil); C.Password := 'secret'; Result := '[' + C.Password + ']';"
       " C.Free end",
       "[]"},
      // A connection's new transport is the script's, not connected, aimed where the connection is.
      {"var C, T; begin C := TSocketConnection.Create(nil); C.Address := '127.0.0.1'; C.Port := 4321;"
       " T := C.CreateTransport; Result := T.Address + ':' + IntToStr(T.Port) + ' ' + BoolToStr(T.Connected, True);"
       " T.Free; C.Free end",
       "127.0.0.1:4321 False"},
      // An interpreter made by a script sends through its connection only while that lives.
      {"var C, I; begin C := TSocketConnection.Create(nil); I := TDataBlockInterpreter.Create(C, '');"
       " C.Free; try I.CallGetServerList; Result := 'sent' except Result := ExceptionMessage end; I.Free end",
       "The connection of this interpreter has been freed"},
      {"var B, I; begin B := TDataBlock.Create; try I := TDataBlockInterpreter.Create(B, ''); Result := 'made'"
       " except Result := ExceptionMessage end; B.Free end",
       "An interpreter sends through a connection"},
      {"var C, T; begin C := TWebConnection.Create(nil); T := C.CreateTransport;"
       " Result := BoolToStr(T.Connected, True); T.Free; C.Free end",
       "False"},
      // DoError raises what it is given; nil is nothing to raise.
      {"var C, E; begin C := TSocketConnection.Create(nil); E := Exception.Create('boom'); C.DoError(nil);"
       " try C.DoError(E); Result := 'passed over' except Result := ExceptionMessage end; E.Free; C.Free end",
       "boom"},
      {"var C; begin C := TMidasConnection.Create(nil); C.ServerName := 'X'; C.SetConnectType(ctDCOM);"
       " try C.Open; Result := 'opened' except Result := ExceptionMessage end; C.Free end",
       "DCOM connections are not available on this system"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(RemoteScripts, ProvidersKeepOwnerDataAndShowNoErrorOutsideAHandler) {
  // The array counts from 0, so V[1] is 'two'. With no update error being handled,
  // ActiveUpdateException has to read as Null and not raise, or the script would end without its
  // answer.
  EXPECT_EQ(Answer("var P, V; begin P := TDataSetProvider.Create(nil); P.OwnerData := VarArrayOf([1, 'two']);"
                   " V := P.OwnerData; Result := V[1] + ' ' + BoolToStr(VarIsNull(P.ActiveUpdateException), True); P.Free end"),
            "two True");
}

TEST_F(RemoteScripts, ConnectionsAndClientDataSetsAnswerWhatTheirClassesPublish) {
  // ConnectType is printed as its ordinal: 0 on a new connection, 1 once ctSockets is assigned.
  // Each half joins that number to UseBroker, hence 0False and then 1True.
  EXPECT_EQ(Answer("var C; begin C := TMidasConnection.Create(nil); Result := IntToStr(C.ConnectType)"
                   " + BoolToStr(C.UseBroker, True); C.ConnectType := ctSockets; C.UseBroker := True;"
                   " Result := Result + ' ' + IntToStr(C.ConnectType) + BoolToStr(C.UseBroker, True); C.Free end"),
            "0False 1True");
  // A connection's events and a client dataset's calls of its provider run the script's handlers.
  EXPECT_EQ(RunProgram("var Seen;\n"
                       "procedure Note(Sender; var OwnerData); begin Seen := Seen + ' ' + Sender.Name end;\n"
                       "procedure Before(Sender); begin Seen := Seen + ' connecting' end;\n"
                       "function Test; var O, Src, P, C, M; begin O := TComponent.Create(nil);"
                       " Src := TClientDataSet.Create(O); Src.FieldDefs.Add('ID', ftInteger); Src.CreateDataSet;"
                       " P := TDataSetProvider.Create(O); P.Name := 'Prov'; P.DataSet := Src;"
                       " C := TClientDataSet.Create(O); C.Name := 'Copy'; C.ProviderName := 'Prov';"
                       " C.BeforeGetRecords := Note; C.AfterGetRecords := Note; C.BeforeGetParams := Note;"
                       " C.AfterGetParams := Note; C.Open; C.FetchParams;"
                       " M := TMidasConnection.Create(O); M.ServerName := 'X'; M.BeforeConnect := Before;"
                       " try M.Open except end; Result := Seen; O.Free end;\n"
                       "begin end."),
            " Copy Copy Copy Copy connecting");
}

// Each pass of the script's second loop joins GetNextPacket's return to RecordCount, so it relies
// on the fetch being evaluated before the count is read.
TEST_F(RemoteScripts, ClientDataSetsFetchTheirProvidersRecordsPacketByPacket) {
  // With five source rows and packets of 2, Open brings 2, then the three calls bring 2, 1 and 0,
  // taking the count to 4, 5 and 5. Last lands on ID 5. After reopening with PacketRecords at -1,
  // Open brings all 5 at once and the next packet is empty.
  EXPECT_EQ(Answer("var O, S, P, C, I; begin O := TComponent.Create(nil); S := TClientDataSet.Create(O);"
                   " S.FieldDefs.Add('ID', ftInteger); S.CreateDataSet; for I := 1 to 5 do S.AppendRecord([I]);"
                   " P := TDataSetProvider.Create(O); P.Name := 'Prov'; P.DataSet := S;"
                   " C := TClientDataSet.Create(O); C.ProviderName := 'Prov'; C.PacketRecords := 2; C.Open;"
                   " Result := IntToStr(C.RecordCount);"
                   " for I := 1 to 3 do Result := Result + ' ' + IntToStr(C.GetNextPacket) + '/' + IntToStr(C.RecordCount);"
                   " C.Last; Result := Result + ' ' + IntToStr(C.FieldByName('ID').AsInteger);"
                   " C.Close; C.PacketRecords := -1; C.Open;"
                   " Result := Result + ' ' + IntToStr(C.RecordCount) + ' ' + IntToStr(C.GetNextPacket); O.Free end"),
            "2 2/4 1/5 0/5 5 5 0");
}

}  // namespace qw
