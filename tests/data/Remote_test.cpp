// Client datasets on an application server reached over a socket: the data blocks, the login and
// a fetch-edit-apply round against the test server.
#include <gtest/gtest.h>

#include "AppServerFixture.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "data/ObjBrkr.h"

namespace qw {

namespace {

// A client dataset wired to a socket connection, both made as components of Owner. Owner is
// declared first because the initialisers of the two pointers take its address. Nothing here
// deletes them, so a test may hang more components on the same Owner.
struct TClient {
  TComponent Owner{nullptr};
  TSocketConnection* Connection = new TSocketConnection(&Owner);
  TClientDataSet* People = new TClientDataSet(&Owner);
  // Settings alone, no contact with the server: tests still change the server name, the address,
  // the interceptor or the broker afterwards. The connection is made when a test opens it or the
  // dataset, or asks it for its server.
  TClient(Integer Port, const char* User, const char* Password) {
    Connection->SetAddress("127.0.0.1");
    Connection->SetPort(Port);
    Connection->SetServerName("TestServer");
    Connection->SetUserName(User);
    Connection->SetPassword(Password);
    People->SetRemoteServer(Connection);
    People->SetProviderName("PeopleProvider");
  }
  /// Opens the connection; answers its interpreter.
  TCustomDataBlockInterpreter* Open() {
    Connection->Open();
    // Asked for after Open, and a null becomes an exception, so that callers can use the pointer
    // without a check of their own.
    TCustomDataBlockInterpreter* Interpreter = Connection->GetInterpreter();
    if (!Interpreter) throw Exception("The open connection has no interpreter");
    return Interpreter;
  }
};

}  // namespace

// Writes values of different types into one block and reads them back from its start. A block has
// no index, so the second loop must run in the order of the first.
TEST(DataBlock, ValuesRoundTripInOrder) {
  TDataBlock Block;
  // The values stretch the format: 1 << 40 does not fit 32 bits, the text holds a quote and a
  // two-byte UTF-8 character, and the array has another array as its last item.
  const Variant Values[] = {Unassigned(), Null(), 42, Int64(1) << 40, 2.5, true, Currency(12.34),
                            AnsiString("quote ' and \xC3\xA9"), VarArrayOf({1, AnsiString("two"), VarArrayOf({3})})};
  for (const Variant& V : Values) Block.WriteVariant(V);
  for (const Variant& V : Values) {
    const Variant Got = Block.ReadVariant();
    EXPECT_EQ(VarType(Got), VarType(V));
    // For the array this compares the high bound, 2 for three items; a scalar gives 0 on both
    // sides.
    EXPECT_EQ(VarIsArray(Got) ? VarArrayHighBound(Got, 1) : 0, VarIsArray(V) ? VarArrayHighBound(V, 1) : 0);
    // Empty and Null are told apart by their type alone; the text is compared for the other
    // scalars.
    if (!VarIsArray(V) && !VarIsEmpty(V) && !VarIsNull(V)) EXPECT_EQ(Got.AsString(), V.AsString());
  }
  // As many reads as writes have used up the block, so one more is an error and not an empty
  // value.
  EXPECT_THROW(Block.ReadVariant(), EInterpreterError);
}

TEST(DataBlock, AFrameIsReadBackAndBadHeadersAreRefused) {
  TDataBlock Block;
  Block.SetSignature(CallSig | asInvoke);
  Block.WriteVariant(AnsiString("x"));
  const std::string Frame = Block.Frame();
  // Makes a byte source over its own copy of the text, with its own position. It hands over all N
  // bytes or none: on a shortfall it answers false and Pos stays. Pos never passes the size, so
  // the subtraction cannot wrap round.
  auto Reader = [](std::string Bytes) {
    return [Bytes, Pos = size_t(0)](void* To, size_t N) mutable {
      if (Bytes.size() - Pos < N) return false;
      std::memcpy(To, Bytes.data() + Pos, N);
      Pos += N;
      return true;
    };
  };
  TDataBlockPtr Back = ReadDataBlock(Reader(Frame));
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->Signature(), Integer(CallSig | asInvoke));
  EXPECT_EQ(Back->ReadVariant().AsString(), "x");
  // A source that ends before the first byte gives a null block, no exception. Callers can thus
  // tell an end between two blocks from a frame that breaks off, which throws as in the last check
  // below.
  EXPECT_FALSE(ReadDataBlock(Reader("")));

  std::string BadSignature = Frame;
  BadSignature[1] = 0x12;
  EXPECT_THROW(ReadDataBlock(Reader(BadSignature)), EInterpreterError);
  std::string Huge = Frame;
  // Bytes 4 to 7 of a frame are the size, lowest byte first. 0x7F in the highest makes it at least
  // 2,130,706,432 and leaves the sign bit clear, so the number stays positive.
  Huge[7] = char(0x7F);  // a size far beyond the limit
  EXPECT_THROW(ReadDataBlock(Reader(Huge)), EInterpreterError);
  // The header is whole but announces one byte more than the source holds. The block is refused
  // rather than returned shorter than it claims.
  EXPECT_THROW(ReadDataBlock(Reader(Frame.substr(0, Frame.size() - 1))), EInterpreterError);
}

// Two ways to fill a block other than by values: through the stream it lends out, and from a frame
// held in memory, which may be incomplete.
TEST(DataBlock, StreamsAndTravellingFormsFillTheBlock) {
  TDataBlock Block;
  TStream* Stream = Block.GetStream();
  Stream->WriteBuffer("hello", 5);
  EXPECT_EQ(Block.Bytes(), "hello");
  // The stream works on the block's own data: going back to 1 and writing overwrites the second
  // byte, where an insertion would have made six.
  Stream->SetPosition(1);
  Stream->WriteBuffer("E", 1);
  EXPECT_EQ(Block.Bytes(), "hEllo");
  EXPECT_EQ(Block.GetStream(), Stream);
  // Handed over, the stream keeps its data and the block no longer sees it.
  Block.IgnoreStream();
  Block.Clear();
  // After IgnoreStream the caller owns the stream, hence the unique_ptr. The data is read back
  // after Clear to show that clearing the block no longer reaches it.
  std::unique_ptr<TStream> Kept(Stream);
  Kept->SetPosition(0);
  char Back[5];
  Kept->ReadBuffer(Back, 5);
  EXPECT_EQ(std::string(Back, 5), "hEllo");
  // The block makes itself a new stream. Kept still holds the old one, so its address cannot have
  // been used again and the comparison means something.
  EXPECT_NE(Block.GetStream(), Stream);

  TDataBlock Source;
  Source.SetSignature(ResultSig | asInvoke);
  Source.Write("abcdef", 6);
  const std::string Frame = Source.Frame();
  struct TCase {
    Integer Len;
    bool CheckLen;
    // What InitData should return: how many announced data bytes have not come yet.
    Integer Missing;  // -1: refused
    const char* Data;
  };
  // The frame is 14 bytes: 8 of header and 6 of data. Given 12 of them without the length check,
  // InitData keeps "abcd" and answers 2; with the check it refuses them. Seven bytes do not even
  // make a header: unchecked, that answers 0 and leaves the block empty, so a 0 alone does not
  // mean that a block has arrived.
  const TCase Cases[] = {{Integer(Frame.size()), true, 0, "abcdef"},
                         {Integer(Frame.size()) - 2, false, 2, "abcd"},
                         {Integer(Frame.size()) - 2, true, -1, ""},
                         {7, false, 0, ""},
                         {7, true, -1, ""}};
  for (const TCase& C : Cases) {
    TDataBlock B;
    if (C.Missing < 0) {
      EXPECT_THROW(B.InitData(Frame.data(), C.Len, C.CheckLen), EInterpreterError) << C.Len;
      continue;
    }
    EXPECT_EQ(B.InitData(Frame.data(), C.Len, C.CheckLen), C.Missing) << C.Len;
    EXPECT_EQ(B.Bytes(), C.Data) << C.Len;
    // The signature can be compared once the 8 header bytes are there, which leaves out the case
    // of 7.
    if (C.Len >= 8) EXPECT_EQ(B.Signature(), Integer(ResultSig | asInvoke));
  }
}

// Runs a transport thread against a peer on the other end of a socket pair. The main thread sends
// through Thread, which works on Near, while the Peer thread answers on Far.
TEST(TransportThread, SendsInOrderAndReportsAPeerThatLeft) {
  int Pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Pair), 0);
  TSocketTransport Near, Far;
  Near.Attach(Pair[0]);
  Far.Attach(Pair[1]);
  // The peer answers two blocks with their bytes turned round, then leaves.
  std::thread Peer([&] {
    for (int I = 0; I < 2; ++I) {
      TDataBlockPtr In = Far.Receive(true, 0);
      TDataBlock Out;
      Out.SetSignature(ResultSig | asInvoke);
      Out.SetBytes(std::string(In->Bytes().rbegin(), In->Bytes().rend()));
      Far.Send(Out);
    }
    // Closing this end is what the later send must notice.
    Far.SetConnected(false);
  });
  TTransportThread Thread(0, &Near);
  EXPECT_NE(Thread.Semaphore(), 0u);
  // The replies differ from call to call, so an answer left over from the first call could not
  // pass for the second's.
  const std::pair<std::string, std::string> Calls[] = {{"abc", "cba"}, {"xy", "yx"}};
  for (const auto& [Text, Reply] : Calls) {
    TDataBlock Call;
    Call.SetSignature(CallSig | asInvoke);
    Call.Write(Text.data(), Integer(Text.size()));
    TDataBlockPtr Answer = Thread.Send(Call, true);
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->Bytes(), Reply);
  }
  // The join must come before the late call: once it returns, the peer is certain to have left,
  // and the send below cannot slip in while Far is still open.
  Peer.join();
  TDataBlock Late;
  Late.SetSignature(CallSig | asInvoke);
  EXPECT_THROW(Thread.Send(Late, true), ESocketConnectionError);
}

TEST(SocketConnection, ADispatchCallsItsServerObjectUntilTheConnectionCloses) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  TCustomDataBlockInterpreter* Interpreter = Client.Open();
  // CallCreateObject answers the index under which the server keeps the new object; the dispatch
  // sends its calls to that index through the interpreter.
  TDataDispatch Dispatch(Interpreter, Interpreter->CallCreateObject("TestServer").AsInteger());
  EXPECT_EQ(Dispatch.IDOfName("Split"), 101);
  // The second, empty parameter is the place for the value the server hands back: "one two" splits
  // into the result "one" and the rest "two".
  std::vector<Variant> Params{AnsiString("one two"), Variant()};
  EXPECT_EQ(Dispatch.Invoke(101, Params).AsString(), "one");
  EXPECT_EQ(Params[1].AsString(), "two");
  Client.Connection->Close();
  // The dispatch outlives the open connection. Close clears its interpreter pointer, so the call
  // after it fails with an exception and does not go through a stale pointer.
  EXPECT_EQ(Dispatch.Interpreter(), nullptr);
  EXPECT_THROW(Dispatch.Invoke(101, Params), EInterpreterError);
}

TEST(SocketConnection, FetchesEditsAndAppliesUpdatesToTheServer) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  // Opening the dataset opens the connection too, as the next check shows.
  Client.People->Open();
  EXPECT_TRUE(Client.Connection->Connected());
  EXPECT_EQ(test::Column(Client.People, "Name"), "Ann,Bob");

  Client.People->First();
  Client.People->Edit();
  // The apostrophe has to reach the server's table unchanged; Server.Names() below reads it there.
  Client.People->FieldByName("Name")->SetAsString("Ann O'Neil");
  Client.People->Post();
  test::AddPerson(Client.People, 3, "Cid", "Nice");
  Client.People->Locate("ID", 2, {});
  Client.People->Delete();
  // Sends three changes in one go: the edited first record, the inserted Cid and the deleted
  // record with ID 2. The 0 that comes back means that none failed, and the change log is then
  // empty.
  EXPECT_EQ(Client.People->ApplyUpdates(0), 0);
  EXPECT_EQ(Client.People->ChangeCount(), 0);
  EXPECT_EQ(Server.Names(), "Ann O'Neil,Cid");

  // A second client sees the server's records as they are now.
  TClient Other(Server.Port(), "tester", "s3cret");
  Other.People->Open();
  EXPECT_EQ(test::Column(Other.People, "Name"), "Ann O'Neil,Cid");
  EXPECT_EQ(VarArrayGet(Client.Connection->GetServerList(), {0}).AsString(), "TestServer");
}

TEST(SocketConnection, CallsTheServersOwnMethodsByName) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  // The connection has not been opened here: asking for the server is enough. The server object
  // offers its own methods through IServerMethods, reached by a cast.
  auto* Methods = dynamic_cast<IServerMethods*>(Client.Connection->GetServer());
  ASSERT_NE(Methods, nullptr);
  struct TCase {
    const char* Name;
    Integer ID;
  };
  // The provider calls keep their own ids; the server's own methods are asked of the server.
  const TCase Cases[] = {{"as_getrecords", diGetRecords}, {"Greet", 100}, {"SPLIT", 101}, {"Drop", -1}};
  // Names are matched without regard to case, and an unknown one gives -1 rather than an
  // exception.
  for (const TCase& C : Cases) EXPECT_EQ(Methods->IDOfName(C.Name), C.ID) << C.Name;
  std::vector<Variant> Params{AnsiString("one two"), Variant()};
  EXPECT_EQ(Methods->InvokeMethod(101, Params).AsString(), "one");
  EXPECT_EQ(Params[1].AsString(), "two");  // the var parameter came back
  std::vector<Variant> None;
  // No method has the id 999. The refusal reaches the client as an exception, and the call after
  // it is answered as usual.
  EXPECT_THROW(Methods->InvokeMethod(999, None), ESocketConnectionError);
  EXPECT_EQ(VarArrayGet(Methods->InvokeMethod(diGetProviderNames, None), {0}).AsString(), "PeopleProvider");
}

TEST(DataBlockInterpreter, CallsAServerObjectMadeByItsClassIDThroughDispatchCalls) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  TCustomDataBlockInterpreter* Interpreter = Client.Open();
  // The class id written as text is taken in place of the server's name.
  const Integer Index = Interpreter->CallCreateObject(GUIDToString(test::cTestServerClassID)).AsInteger();

  struct TNamesCase {
    std::vector<const char*> Names;
    HRESULT Status;
    std::vector<DISPID> IDs;
  };
  // Arguments cannot be named across the connection: a second name is unknown.
  const TNamesCase NameCases[] = {{{"Greet"}, S_OK, {100}},
                                  {{"as_getrecords"}, S_OK, {diGetRecords}},
                                  {{"Drop"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
                                  {{"Split", "Text"}, DISP_E_UNKNOWNNAME, {101, DISPID_UNKNOWN}}};
  for (const TNamesCase& C : NameCases) {
    std::vector<WideString> Names;
    for (const char* N : C.Names) Names.push_back(Utf8ToWide(N));
    // Each slot starts with 7, which no case expects, so a slot that the call leaves unwritten
    // shows up. The last case needs this: it fails as a whole, yet its first slot must hold 101
    // and its second DISPID_UNKNOWN.
    std::vector<DISPID> IDs(Names.size(), 7);
    EXPECT_EQ(Interpreter->CallGetIDsOfNames(Index, GUID_NULL, Names.data(), Integer(Names.size()), 0, IDs.data()),
              C.Status)
        << C.Names[0];
    EXPECT_EQ(IDs, C.IDs) << C.Names[0];
  }

  // Split(Text, var Rest): arguments last first; the one passed by reference gets the server's value.
  Variant Rest = AnsiString("unchanged");
  // Slot 0 is the last parameter, Rest, and slot 1 the first, Text. From "one two three" the
  // result becomes "one" and Rest "two three".
  Variant Args[] = {VarByRef(Rest), AnsiString("one two three")};
  DISPPARAMS Params{Args, nullptr, 2, 0};
  Variant Result;
  EXCEPINFO Info;
  EXPECT_EQ(Interpreter->CallInvoke(Index, 101, GUID_NULL, 0, DISPATCH_METHOD, Params, &Result, &Info, nullptr), S_OK);
  EXPECT_EQ(Result.AsString(), "one");
  EXPECT_EQ(Rest.AsString(), "two three");
  EXPECT_EQ(Args[1].AsString(), "one two three");  // passed by value: left as it was

  struct TFailCase {
    DISPID ID;
    Cardinal NamedArgCount;
    HRESULT Status;
    const char* Description;
  };
  DISPID Named = 0;
  // The first call fails on the server, and its message comes back in the exception info. The
  // second claims one named argument and is refused with a status of its own and no description.
  const TFailCase FailCases[] = {{999, 0, DISP_E_EXCEPTION, "Bad call of the test server"},
                                 {101, 1, DISP_E_NONAMEDARGS, ""}};
  for (const TFailCase& C : FailCases) {
    DISPPARAMS Bad{Args, &Named, 2, C.NamedArgCount};
    // Made anew for each case, so that an empty description cannot be mistaken for one left by the
    // case before.
    EXCEPINFO Why;
    EXPECT_EQ(Interpreter->CallInvoke(Index, C.ID, GUID_NULL, 0, DISPATCH_METHOD, Bad, &Result, &Why, nullptr), C.Status)
        << C.ID;
    EXPECT_EQ(WideToUtf8(Why.Description), C.Description) << C.ID;
  }

  // Freed, the object is gone from the server.
  Interpreter->CallFreeObject(Index);
  // Index 100 in the method table was a known name above; now the call fails because the object's
  // index is no longer known, and the message names that index.
  EXPECT_EQ(Interpreter->CallInvoke(Index, 100, GUID_NULL, 0, DISPATCH_METHOD, Params, &Result, &Info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(WideToUtf8(Info.Description), "Unknown object " + std::to_string(Index));
}

TEST(DataBlockInterpreter, MakesOnlyTheClassesItOffers) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  TCustomDataBlockInterpreter* Interpreter = Client.Open();
  struct TCase {
    std::string Name, Error;
  };
  // Text that reads as a class id is looked up as a class and refused in those words. Anything
  // else counts as a server name, even in braces, as the third case shows.
  const TCase Cases[] = {
      {"{00000000-0000-0000-0000-0000000000A1}",
       "Objects of the class {00000000-0000-0000-0000-0000000000A1} cannot be created here"},
      {"NoSuchServer", "Unknown application server \"NoSuchServer\""},
      {"{not a class id}", "Unknown application server \"{not a class id}\""}};
  for (const TCase& C : Cases) {
    try {
      Interpreter->CallCreateObject(C.Name);
      ADD_FAILURE() << C.Name << " was made";
    } catch (const ESocketConnectionError& E) {
      EXPECT_EQ(E.Message, C.Error);
    }
  }
  // The connection stays usable, and the class offered is still made by name.
  EXPECT_GT(Interpreter->CallCreateObject("testserver").AsInteger(), 0);
}

namespace {

/// A dispatch object that says when it is gone.
class TProbe : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  explicit TProbe(bool& Alive) : FAlive(Alive) { FAlive = true; }
  ~TProbe() override { FAlive = false; }
  HRESULT GetTypeInfoCount(Integer*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const WideString*, Integer, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, const GUID&, LCID, Word, DISPPARAMS&, Variant* Result, EXCEPINFO*, Cardinal*) override {
    // A caller that wants no result passes null.
    if (Result) *Result = AnsiString("probed");
    return S_OK;
  }

private:
  bool& FAlive;
};

/// Collects the answers an interpreter sends.
struct TAnswers : ISendDataBlock {
  std::vector<TDataBlockPtr> Blocks;
  TDataBlockPtr Send(TDataBlock& Data, bool) override {
    // The block belongs to the interpreter, so its signature and bytes are copied for reading
    // after the call. There is no peer to wait for, hence the null returned.
    auto Copy = std::make_unique<TDataBlock>();
    Copy->SetSignature(Data.Signature());
    Copy->SetBytes(Data.Bytes());
    Blocks.push_back(std::move(Copy));
    return nullptr;
  }
};

}  // namespace

// Follows the count of locks on a stored object. ReleaseObject takes the object out of use at
// once, but it is destroyed when the last lock is given back.
TEST(DataBlockInterpreter, KeepsALockedObjectUntilItsLastUnlock) {
  TAnswers Answers;
  TDataBlockInterpreter Interpreter(&Answers, "");
  bool Alive = false;
  // The ComPtr and the Variant are temporaries. When the statement ends their references are gone,
  // and the interpreter's list alone keeps the object alive.
  const Integer ID = Interpreter.StoreObject(Variant(ComPtr<IDispatch>(new TProbe(Alive)).Get()));
  EXPECT_THROW(Interpreter.StoreObject(42), EInterpreterError);
  // Plays the client: builds a call block by hand and has it interpreted. The answer is in Answers
  // when InterpretData returns. A failed call also answers with a text as its first value, so Call
  // returns either the result or the error message.
  auto Call = [&](Integer Index) {
    TDataBlock Data;
    Data.SetSignature(CallSig | asInvoke);
    for (const Variant& V : {Variant(Index), Variant(1), Variant(0)}) Data.WriteVariant(V);
    Interpreter.InterpretData(Data);
    return Answers.Blocks.back()->ReadVariant().AsString();
  };
  EXPECT_EQ(Call(ID), "probed");

  ComPtr<IDispatch> First = Interpreter.LockObject(ID), Second = Interpreter.LockObject(ID);
  // A plain pointer without a reference: UnlockObject has to be told which object was locked,
  // after First and Second have let go of theirs.
  IDispatch* Locked = First.Get();
  Interpreter.ReleaseObject(ID);
  EXPECT_THROW(Interpreter.LockObject(ID), EInterpreterError);  // released: no new locks, no calls
  EXPECT_EQ(Call(ID), "Unknown object " + std::to_string(ID));
  // Both references of the test must go first, or they would keep the object alive and the check
  // below would prove nothing about the list.
  First = nullptr;
  Second = nullptr;
  EXPECT_TRUE(Alive);  // the list still holds it for its two locks

  bool OtherAlive = false;
  ComPtr<IDispatch> Other(new TProbe(OtherAlive));
  // A wrong object is refused and uses up no lock: two right unlocks are still needed afterwards.
  EXPECT_THROW(Interpreter.UnlockObject(ID, Other.Get()), EInterpreterError);  // not the object locked
  Interpreter.UnlockObject(ID, Locked);
  EXPECT_TRUE(Alive);
  // The second unlock for two locks: the object goes, and its entry with it, so a third is
  // refused.
  Interpreter.UnlockObject(ID, Locked);
  EXPECT_FALSE(Alive);
  EXPECT_THROW(Interpreter.UnlockObject(ID, Locked), EInterpreterError);

  // Not locked, an object goes when it is released.
  const Integer OtherID = Interpreter.StoreObject(Variant(Other.Get()));
  // Leaves the list as the last holder, so that the release below is what ends the object.
  Other = nullptr;
  EXPECT_TRUE(OtherAlive);
  Interpreter.ReleaseObject(OtherID);
  EXPECT_FALSE(OtherAlive);
}

namespace {

/// A socket connection that notes the failures of its transport, passing them on or not.
struct TWatchedConnection : TSocketConnection {
  using TSocketConnection::TSocketConnection;
  bool PassOn = true;
  std::vector<std::string> Seen;
  // Notes the failure before passing it on, so it is counted even when the inherited method leaves
  // by an exception. With PassOn false the method simply returns.
  void DoError(const Exception& E) override {
    Seen.push_back(std::string(E.ClassName()) + ": " + E.Message);
    if (PassOn) TSocketConnection::DoError(E);
  }
};

}  // namespace

TEST(StreamedConnection, EveryTransportFailurePassesDoError) {
  struct TCase {
    bool NeverReached, PassOn;  // else the server goes once the connection is open
    // The beginning of the expected note. What follows it is not compared, since the system's own
    // wording comes there.
    const char* Seen;
  };
  const TCase Cases[] = {{true, true, "ESocketConnectionError: Cannot connect to 127.0.0.1:1: "},
                         {true, false, "ESocketConnectionError: Cannot connect to 127.0.0.1:1: "},
                         // The call may go out before the peer's end is seen, or not: either way it fails.
                         {false, true, "ESocketConnectionError: Socket "},
                         {false, false, "ESocketConnectionError: Socket "}};
  for (const TCase& C : Cases) {
    auto Server = std::make_unique<test::TTestAppServer>("s3cret");
    TComponent Owner(nullptr);
    auto* Connection = new TWatchedConnection(&Owner);
    Connection->PassOn = C.PassOn;
    Connection->SetAddress("127.0.0.1");
    Connection->SetPort(C.NeverReached ? 1 : Server->Port());  // nothing listens on port 1
    Connection->SetServerName("TestServer");
    Connection->SetUserName("tester");
    Connection->SetPassword("s3cret");
    if (!C.NeverReached) Connection->Open();
    // Ends the server under an open connection, so that the next call fails. Where the port was
    // never reached this changes nothing.
    Server.reset();
    // An override that returns does not turn the failure into a success.
    EXPECT_THROW(C.NeverReached ? Connection->Open() : void(Connection->GetServerList()),
                 ESocketConnectionError);
    // One failure is reported once, not again for the sending and the receiving half of the same
    // call. The check also guards the access to the first note.
    ASSERT_EQ(Connection->Seen.size(), 1u);
    EXPECT_EQ(Connection->Seen[0].rfind(C.Seen, 0), 0u) << Connection->Seen[0];
  }
}

namespace {
/// Turns every byte over (a stand-in for encryption) and counts the blocks it sees.
struct TFlipIntercept : IDataIntercept {
  // Static because each end of a connection gets an object of its own from the factory, while the
  // test wants totals. Atomic because the server's threads count along with the test's.
  static inline std::atomic<int> In{0}, Out{0};
  static void Flip(TDataBlock& Data) {
    std::string Bytes = Data.Bytes();
    for (char& C : Bytes) C = char(~C);
    Data.SetBytes(std::move(Bytes));
  }
  void DataIn(TDataBlock& Data) override {
    ++In;
    Flip(Data);
  }
  void DataOut(TDataBlock& Data) override {
    ++Out;
    Flip(Data);
  }
};
}  // namespace

TEST(SocketConnection, EveryBlockPassesTheInterceptorOnBothEnds) {
  const AnsiString Kind = "{6C1E0F2A-3B4D-4E5F-8A9B-0C1D2E3F4A5B}";
  // Both ends look the kind up in one registry of this process, so it is registered before either
  // end needs it.
  TPacketInterceptFactory::Register(Kind, "Flip", [] { return std::make_unique<TFlipIntercept>(); });
  test::TTestAppServer Server("s3cret", Kind);
  {
    TClient Client(Server.Port(), "tester", "s3cret");
    Client.Connection->SetInterceptGUID(Kind);
    Client.People->Open();
    EXPECT_EQ(test::Column(Client.People, "Name"), "Ann,Bob");
    Client.People->Edit();
    Client.People->FieldByName("City")->SetAsString("Bergen");
    Client.People->Post();
    EXPECT_EQ(Client.People->ApplyUpdates(0), 0);
  }
  // Each block went out through one end's interceptor and in through the other's.
  EXPECT_GT(TFlipIntercept::Out.load(), 4);
  EXPECT_EQ(TFlipIntercept::In.load(), TFlipIntercept::Out.load());

  // A client whose blocks are not turned over is not understood; an unknown kind says so.
  TClient Plain(Server.Port(), "tester", "s3cret");
  EXPECT_THROW(Plain.People->Open(), Exception);
  TClient Unknown(Server.Port(), "tester", "s3cret");
  Unknown.Connection->SetInterceptGUID("{00000000-0000-0000-0000-000000000001}");
  try {
    Unknown.People->Open();
    ADD_FAILURE() << "opened";
  } catch (const ESocketConnectionError& E) {
    EXPECT_EQ(E.Message, "Unknown packet interceptor {00000000-0000-0000-0000-000000000001}");
  }
  TStringList List;
  TPacketInterceptFactory::GetList(&List);
  // The list holds entries of the form name=id, and this one is the first.
  EXPECT_EQ(List.IndexOf("Flip=" + Kind), 0);
  const Variant GUIDs = Unknown.Connection->GetInterceptorList();
  ASSERT_EQ(VarArrayHighBound(GUIDs, 1), 0);
  EXPECT_EQ(VarArrayGet(GUIDs, {0}).AsString(), Kind);
  // The registry is shared by the whole process, so the kind is taken out again before other tests
  // run. A high bound of -1 then means an empty list, as 0 above meant one entry.
  TPacketInterceptFactory::Unregister(Kind);
  EXPECT_EQ(VarArrayHighBound(Unknown.Connection->GetInterceptorList(), 1), -1);
}

TEST(SocketConnection, RefusesWrongLoginsAndUnknownServers) {
  test::TTestAppServer Server("s3cret");
  struct TCase {
    const char* User;
    const char* Password;
    const char* Server;
    const char* Error;
  };
  // A wrong password and an unknown user get the same answer, which does not tell which of the two
  // was wrong. Empty credentials get another. The last case passes the login and fails on the
  // server name, and even then the connection must end up closed.
  const TCase Cases[] = {
      {"tester", "wrong", "TestServer", "Invalid user name or password"},
      {"intruder", "s3cret", "TestServer", "Invalid user name or password"},
      {"", "", "TestServer", "Login required"},
      {"tester", "s3cret", "NoSuchServer", "Unknown application server \"NoSuchServer\""},
  };
  for (const TCase& C : Cases) {
    TClient Client(Server.Port(), C.User, C.Password);
    Client.Connection->SetServerName(C.Server);
    try {
      Client.People->Open();
      ADD_FAILURE() << C.User << " opened";
    } catch (const ESocketConnectionError& E) {
      EXPECT_EQ(E.Message, C.Error);
    }
    EXPECT_FALSE(Client.Connection->Connected());
    EXPECT_FALSE(Client.People->Active());
  }
}

TEST(SocketConnection, ANameThatCannotBeReachedSaysSo) {
  TComponent Owner(nullptr);
  auto* Connection = new TSocketConnection(&Owner);
  Connection->SetServerName("TestServer");
  EXPECT_THROW(Connection->Open(), ESocketConnectionError);  // no host, no address
  // The same component is tried again after its failed open, now with an address but no listener.
  Connection->SetAddress("127.0.0.1");
  Connection->SetPort(1);  // nothing listens there
  EXPECT_THROW(Connection->Open(), ESocketConnectionError);
}

TEST(WebConnection, FetchesAndAppliesOverHTTPAndRefusesAWrongPassword) {
  test::TTestAppServer Server("s3cret");
  TComponent Owner(nullptr);
  auto* Web = new TWebConnection(&Owner);
  Web->SetURL("http://127.0.0.1:" + std::to_string(Server.Port()) + "/appserver");
  Web->SetServerName("TestServer");
  Web->SetUserName("tester");
  Web->SetPassword("s3cret");
  auto* People = new TClientDataSet(&Owner);
  People->SetRemoteServer(Web);
  People->SetProviderName("PeopleProvider");
  People->Open();
  EXPECT_EQ(test::Column(People, "Name"), "Ann,Bob");
  People->Last();
  People->Edit();
  People->FieldByName("City")->SetAsString("Milan");
  People->Post();
  EXPECT_EQ(People->ApplyUpdates(0), 0);
  // Closing and opening fetches the records anew, so the city read below comes from the server and
  // not from the dataset's own copy.
  People->Close();
  People->Open();
  People->Last();
  EXPECT_EQ(People->FieldByName("City")->AsString(), "Milan");

  // Differs from the first connection in nothing but the password, so that is what the refusal is
  // about.
  auto* Wrong = new TWebConnection(&Owner);
  Wrong->SetURL(Web->URL());
  Wrong->SetServerName("TestServer");
  Wrong->SetUserName("tester");
  Wrong->SetPassword("guess");
  EXPECT_THROW(Wrong->Open(), ESocketConnectionError);
  EXPECT_FALSE(Wrong->Connected());
}

TEST(ObjectBroker, SkipsComputersThatCannotBeReachedAndKeepsItsList) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  auto* Broker = new TSimpleObjectBroker(&Client.Owner);
  struct TServerCase {
    const char* Name;
    Integer Port;
    bool Enabled;
  };
  // Names under .invalid never resolve. The first entry is disabled and must not be tried, the
  // second is tried and fails, and the third is the running server.
  const TServerCase Servers[] = {{"disabled.invalid", 1, false}, {"nowhere.invalid", 1, true},
                                 {"127.0.0.1", Server.Port(), true}};
  for (const TServerCase& S : Servers) {
    TServerItem* Item = Broker->Servers()->Add();
    Item->SetComputerName(S.Name);
    Item->SetPort(S.Port);
    Item->SetEnabled(S.Enabled);
  }
  // Without an address of its own the connection asks the broker for a computer and takes the port
  // from the same entry.
  Client.Connection->SetAddress("");
  Client.Connection->SetObjectBroker(Broker);
  Client.People->Open();
  EXPECT_EQ(test::Column(Client.People, "Name"), "Ann,Bob");
  // Skipped, not tried: a disabled computer does not count as failed.
  EXPECT_FALSE(Broker->Servers()->Items(0)->HasFailed());
  EXPECT_TRUE(Broker->Servers()->Items(1)->HasFailed());
  EXPECT_FALSE(Broker->Servers()->Items(2)->HasFailed());
  EXPECT_EQ(Broker->Servers()->GetNextName(), "127.0.0.1");

  TMemoryStream Saved;
  Broker->SaveToStream(&Saved);
  TSimpleObjectBroker Copy(nullptr);
  // Writing leaves the position at the end, so it goes back to the start before loading.
  Saved.SetPosition(0);
  Copy.LoadFromStream(&Saved);
  ASSERT_EQ(Copy.Servers()->Count(), 3);
  EXPECT_EQ(Copy.Servers()->Items(2)->Port(), Server.Port());
  EXPECT_FALSE(Copy.Servers()->Items(0)->Enabled());
  TMemoryStream Junk;
  Junk.WriteBuffer("junk", 4);
  Junk.SetPosition(0);
  EXPECT_THROW(Copy.LoadFromStream(&Junk), Exception);

  // With one entry disabled and the other two failed, the broker has none left to offer. The
  // connection has to be closed first, since otherwise Open would have nothing to do.
  Broker->Servers()->Items(2)->SetHasFailed(true);
  Client.People->Close();
  Client.Connection->Close();
  EXPECT_THROW(Client.Connection->Open(), EBrokerException);
}

TEST(MidasConnection, SocketsWorkAndTheOtherTypesSaySo) {
  test::TTestAppServer Server("s3cret");
  TComponent Owner(nullptr);
  auto* Connection = new TMidasConnection(&Owner);
  Connection->SetAddress("127.0.0.1");
  Connection->SetPort(Server.Port());
  Connection->SetServerName("TestServer");
  Connection->SetUserName("tester");
  Connection->SetPassword("s3cret");
  for (TConnectType Type : {ctDCOM, ctOLEnterprise}) {
    Connection->SetConnectType(Type);
    try {
      Connection->Open();
      ADD_FAILURE() << "opened";
    } catch (const ESocketConnectionError& E) {
      // Looks for the phrase anywhere in the message, which may begin differently for each type.
      EXPECT_NE(E.Message.find("not available on this system"), std::string::npos) << E.Message;
    }
  }
  // The same component is used on: a refused type does not spoil a later open over sockets.
  Connection->SetConnectType(ctSockets);
  Connection->Open();
  EXPECT_TRUE(Connection->Connected());
  TRemoteServer Old(nullptr);
  EXPECT_THROW(Old.Open(), ESocketConnectionError);
}

TEST(ConnectionBroker, StandsForItsConnection) {
  test::TTestAppServer Server("s3cret");
  TClient Client(Server.Port(), "tester", "s3cret");
  auto* Broker = new TConnectionBroker(&Client.Owner);
  Broker->SetConnection(Client.Connection);
  // The dataset now reaches the server through the broker, which passes on what its connection
  // offers.
  Client.People->SetConnectionBroker(Broker);
  Client.People->Open();
  EXPECT_EQ(test::Column(Client.People, "Name"), "Ann,Bob");
  EXPECT_TRUE(Broker->Connected());
  // Client.Connection dangles from here on and must not be used. The broker sets its own pointer
  // to null, so asking it for the server throws instead of reaching a deleted object.
  delete Client.Connection;  // the broker and the dataset hear of it
  EXPECT_EQ(Broker->Connection(), nullptr);
  EXPECT_THROW(Broker->GetServer(), EDatabaseError);
}

}  // namespace qw
