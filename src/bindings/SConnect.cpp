// Socket and web connections to application servers, their data blocks and interpreters, for
// scripts.
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "bindings/DispatchMethods.h"
#include "bindings/SystemRecords.h"
#include "data/ObjBrkr.h"
#include "data/SConnect.h"
#include "script-engine/core/Hub.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// Sockets need no start-up here.
bool LoadWinSock2() { return true; }
// The kinds of packet interceptors registered, as "description=GUID" lines.
void GetPacketInterceptorList(TStringList* List) { TPacketInterceptFactory::GetList(List); }

// Buffers cross as script strings: Write takes no more than Count bytes of the string given, Read
// fills the string with no more than Count bytes.
Integer WriteBlock(IDataBlock* B, SV Buffer, Integer Count) {
  // Write gets a bare pointer and a count, so the count must not run past the string. With a
  // 5-byte string, a Count of 8 becomes 5 and a Count of -1 becomes 0.
  return B->Write(Buffer.data(), std::clamp(Count, 0, Integer(Buffer.size())));
}
// The string serves as the read buffer itself: it is sized first, filled in place, then cut to
// what arrived. Whatever the script had in it before is lost, even when nothing is read.
Integer ReadBlock(IDataBlock* B, AnsiString& Buffer, Integer Count) {
  // A negative Count has to become 0 before the cast, since as a size_t it would turn into an
  // enormous length.
  Buffer.assign(size_t(std::max(Count, 0)), '\0');
  // Read reports how many bytes it delivered, and the string shrinks to that. With a Count of 10
  // and 4 bytes delivered, the script gets a 4-byte string and the result 4, without trailing zero
  // bytes.
  Buffer.resize(size_t(B->Read(Buffer.data(), Integer(Buffer.size()))));
  return Integer(Buffer.size());
}
// A block as it travels, from the first DataLen bytes of a script string.
Integer InitBlock(IDataBlock* B, SV Data, Integer DataLen, bool CheckLen) {
  // The length is limited before the block sees it, so a check asked for with CheckLen works on
  // the limited length. For a 20-byte string and a DataLen of 50, InitData is told 20.
  return B->InitData(Data.data(), std::clamp(DataLen, 0, Integer(Data.size())), CheckLen);
}

// An interpreter a script makes sends through a connection the script may free first: it holds
// the connection only while it lives, and a call after that says so.
class TScriptInterpreter : public TDataBlockInterpreter {
  // Stands between the interpreter and the connection. The interpreter keeps a plain pointer to
  // this object, which lives as long as the interpreter does, while the connection behind it is
  // looked up anew for each send.
  class TWatchedSender : public ISendDataBlock {
  public:
    explicit TWatchedSender(TComponent* Connection) : FConnection(Connection) {}
    TDataBlockPtr Send(TDataBlock& Data, bool WaitForResult) override {
      // The watched pointer gives null once the connection is gone, and a dynamic_cast of null is
      // null again, so one test is enough. Make has already proved that the component can send, so
      // a null here means that it was freed. The lookup must stay inside Send, because the
      // connection can vanish between two calls.
      auto* Sender = dynamic_cast<ISendDataBlock*>(FConnection.Get());
      if (!Sender) throw EInterpreterError("The connection of this interpreter has been freed");
      return Sender->Send(Data, WaitForResult);
    }

  private:
    // Watched as a TComponent, not as an ISendDataBlock, which is why Make insists on a component.
    // It does not own the connection.
    TWatchedPtr<TComponent> FConnection;
  };

public:
  // The base class is initialised before FSender, so Sender.get() is read while Sender still holds
  // the object. Moving the unique_ptr afterwards changes the owner but not the address, and the
  // pointer given to the base stays good.
  TScriptInterpreter(std::unique_ptr<TWatchedSender> Sender, SV CheckRegValue)
      : TDataBlockInterpreter(Sender.get(), CheckRegValue), FSender(std::move(Sender)) {}
  // Checks the script's object before anything is created, so a wrong argument is a script error
  // at construction and not at the first send. The constructor entry for TDataBlockInterpreter in
  // cEntries comes through here.
  static TScriptInterpreter* Make(TObject* SendDataBlock, SV CheckRegValue) {
    // Two things are asked of the object: it must be a TComponent to be watched and an
    // ISendDataBlock to send. A null SendDataBlock fails the first cast and ends in the same error
    // as an object of the wrong kind.
    auto* Connection = dynamic_cast<TComponent*>(SendDataBlock);
    if (!Connection || !dynamic_cast<ISendDataBlock*>(SendDataBlock))
      throw EScriptError("An interpreter sends through a connection");
    // The sender travels in a unique_ptr, so it is freed if building the interpreter throws. The
    // interpreter itself is returned as a plain pointer for the caller to take over.
    return new TScriptInterpreter(std::make_unique<TWatchedSender>(Connection), CheckRegValue);
  }

private:
  // Owns the sender that the base class knows only by pointer. Replacing or resetting it would
  // leave the base pointing at a freed object.
  std::unique_ptr<TWatchedSender> FSender;
};

// The connection's protected steps.
struct SA : TStreamedConnection {
  using TStreamedConnection::CreateTransport;
  using TStreamedConnection::DoError;
  using TStreamedConnection::InternalClose;
  using TStreamedConnection::InternalOpen;
};

using TInterpreter = TCustomDataBlockInterpreter;

// A new object handed to a script, whose references then decide its life.
Variant ScriptOwned(TObject* Obj) {
  Variant Value;
  ScriptObjectToVariant(Obj, Value);
  // A null object is possible here: Send passes one on when the script gave no block, and Send or
  // Receive may return none. There is then nothing to take back, and the script gets just the
  // wrapped null.
  if (Obj) TakeBack(Obj);
  return Value;
}

// Scripts call a server object by dispatch id with script values, never with addresses: the
// names are a string or an array of strings, of which the first NameCount are asked; the ids come
// back as an array. The arguments are an array in call order (a single value stands for itself,
// Empty or Null for none); what the server wrote to them comes back there, the result in
// VarResult and the reason of a failed call in ExcepInfo. Without an interface id they are not
// called: that is a script error, since the empty result would read as S_OK.
std::vector<Variant> ValuesOf(const Variant& Given) {
  // Brings the three shapes a script may give into one list. An array with bounds 1 to 3 gives
  // three values in order, the single value 7 gives a list of one, and Empty or Null gives an
  // empty list. The bounds are read from the array, so it need not start at 0. Only the first
  // dimension is walked.
  std::vector<Variant> Values;
  if (VarIsArray(Given))
    for (Integer At = VarArrayLowBound(Given, 1); At <= VarArrayHighBound(Given, 1); ++At)
      Values.push_back(VarArrayGet(Given, {At}));
  else if (!VarIsEmpty(Given) && !VarIsNull(Given))
    Values.push_back(Given);
  return Values;
}

// Converts the names to wide strings, asks for all of them in one call and packs the ids into a
// new array. The HRESULT is the function's result, so a script must test it itself: a failed
// status is not raised as an error here.
Integer ScriptGetIDsOfNames(TInterpreter* I, Integer DispatchIndex, const Variant& IID, const Variant& Names,
                            Integer NameCount, Integer LocaleID, Variant& DispIDs) {
  // Taken first, so that a missing interface id stops the call before any name is converted or
  // anything is sent.
  const GUID& Interface = RequiredRecordArg<WGuid>(IID);
  std::vector<WideString> Wide;
  // Names may itself be a reference to a script variable, so it is followed to the real value
  // before it is split. The converted strings have to stay in Wide until the call below has
  // returned, because the call receives a pointer to them.
  for (const Variant& Name : ValuesOf(DerefVariant(Names))) Wide.push_back(Utf8ToWide(Name.AsString()));
  // Keeps the count within the names really given, since the call reads that many strings from
  // Wide. Asking for 5 with 3 names given becomes 3, and a negative count becomes 0.
  NameCount = std::clamp(NameCount, 0, Integer(Wide.size()));
  // Filled with DISPID_UNKNOWN beforehand, so a name whose id the call does not write reads as
  // unknown and not as 0, which is a valid dispatch id.
  std::vector<DISPID> IDs(size_t(NameCount), DISPID_UNKNOWN);
  const HRESULT Status = I->CallGetIDsOfNames(DispatchIndex, Interface, Wide.data(), NameCount, LCID(LocaleID), IDs.data());
  // Written whatever the status is. The array has one element for each name asked after the count
  // was limited, in the order of the names, so position 0 belongs to the first name.
  DerefVariant(DispIDs) = VarArrayOf(std::vector<Variant>(IDs.begin(), IDs.end()));
  return Integer(Status);
}

// Runs in three stages: the script's values are unpacked into local vectors, the call works on
// those locals, and then the four var parameters are written back. As in ScriptGetIDsOfNames, a
// failure comes back as the HRESULT and the outputs are written all the same.
Integer ScriptInvoke(TInterpreter* I, Integer DispatchIndex, Integer DispID, const Variant& IID, Integer LocaleID,
                     Word Flags, Variant& Params, Variant& VarResult, Variant& ExcepInfo, Variant& ArgErr) {
  const GUID& Interface = RequiredRecordArg<WGuid>(IID);
  // A reference to the script's own variable, not a copy: the assignments after the call must
  // reach that variable.
  Variant& Given = DerefVariant(Params);
  // The shape is noted now because Args no longer shows it: a single value and an array of one
  // element both give a list of one. After the call an array must go back as an array and a single
  // value as a single value.
  const bool IsArray = VarIsArray(Given);
  std::vector<Variant> Args = ValuesOf(Given), Refs;
  // A DISPPARAMS holds only pointers to its arguments. Args and Refs are therefore declared before
  // it and must neither be resized nor go out of scope until CallInvoke has returned.
  DISPPARAMS Call = ParamsByReference(Args, Refs);
  Variant Result;
  EXCEPINFO Info;
  // Starts at 0, so ArgErr has a defined value when the call does not set it.
  Cardinal Err = 0;
  // The outputs go to locals first, so the script's variables are not touched while the call is
  // running. If it throws, they keep their old values.
  const HRESULT Status = I->CallInvoke(DispatchIndex, DispID, Interface, LCID(LocaleID), Flags, Call, &Result, &Info, &Err);
  // Puts back what the server may have changed. Given the array (1, 2) and a server that sets the
  // second argument to 5, the script finds (1, 5). If Params was Empty or Null, Args is empty and
  // neither branch runs, so the variable stays as it was.
  if (IsArray)
    Given = VarArrayOf(Args);
  else if (!Args.empty())
    Given = Args[0];
  // Written after the arguments, so a script that passes one variable for both Params and
  // VarResult ends up with the result.
  DerefVariant(VarResult) = Result;
  // Only the description crosses to the script, converted to UTF-8. The other fields of the record
  // are dropped.
  DerefVariant(ExcepInfo) = WideToUtf8(Info.Description);
  // An argument index means something only when the status reports a problem with an argument. A 0
  // beside a successful status does not point at the first one.
  DerefVariant(ArgErr) = Integer(Err);
  return Integer(Status);
}

// The table behind the unit SConnect_2007. Each method entry ties a C++ function to the
// declaration scripts see, so the parameters of both must agree in number, order and kind. Lambdas
// are used where the two differ, for example where a script may pass nil but the C++ method takes
// a reference. The numbers that end the InterfaceMethod entries rise by one from 3 within each
// interface.
const TEntry cEntries[] = {
    Interface("IDataBlock", IDataBlock::IID),
    Interface("IDataIntercept", IDataIntercept::IID),
    Interface("ISendDataBlock", ISendDataBlock::IID),
    Interface("ITransport", ITransport::IID),

    Routine<&LoadWinSock2>("LoadWinSock2", "function: Boolean"),
    Routine<&GetPacketInterceptorList>("GetPacketInterceptorList", "procedure(List: TStringList)"),

    // TCustomDataBlockInterpreter
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::AddDispatch>("AddDispatch",
                                                                                  "procedure(Value: TDataDispatch)"),
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::RemoveDispatch>(
        "RemoveDispatch", "procedure(Value: TDataDispatch)"),
    Method<TCustomDataBlockInterpreter, +[](TCustomDataBlockInterpreter* I, SV Name) {
      return I->CallCreateObject(Name);
    }>("CallCreateObject", "function(Name: string): OleVariant"),
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::CallFreeObject>(
        "CallFreeObject", "procedure(DispatchIndex: Integer)"),
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::CallGetServerList>("CallGetServerList",
                                                                                         "function: OleVariant"),
    Method<TCustomDataBlockInterpreter, +[](TCustomDataBlockInterpreter* I, TDataBlock* Data) {
      // InterpretData takes a reference, so a nil block must be stopped here. The call then does
      // nothing.
      if (Data) I->InterpretData(*Data);
    }>("InterpretData", "procedure(const Data: IDataBlock)"),
    Method<TInterpreter, &ScriptGetIDsOfNames>("CallGetIDsOfNames",
                                               "function(DispatchIndex: Integer; const IID: TGUID; Names: OleVariant;"
                                               " NameCount, LocaleID: Integer; var DispIDs: OleVariant): HRESULT"),
    Method<TInterpreter, &ScriptInvoke>("CallInvoke",
                                        "function(DispatchIndex, DispID: Integer; const IID: TGUID; LocaleID: Integer;"
                                        " Flags: Word; var Params: OleVariant; var VarResult: OleVariant;"
                                        " var ExcepInfo: OleVariant; var ArgErr: OleVariant): HRESULT"),
    Method<TInterpreter, +[](TInterpreter* I, const Variant& ClassID) {
      return I->InternalCreateObject(GuidArg(ClassID));
    }>("InternalCreateObject", "function(const ClassID: TGUID): OleVariant"),
    Method<TInterpreter, +[](TInterpreter* I, SV Name) { return I->CreateObject(Name); }>(
        "CreateObject", "function(Name: string): OleVariant"),
    Method<TInterpreter, &TInterpreter::StoreObject>("StoreObject", "function(const Value: OleVariant): Integer"),
    Method<TInterpreter, +[](TInterpreter* I, Integer ID) { return Variant(I->LockObject(ID).Get()); }>(
        "LockObject", "function(ID: Integer): IDispatch"),
    Method<TInterpreter, +[](TInterpreter* I, Integer ID, const Variant& Disp) {
      // As with the other Variant parameters, the value may be a reference to a script variable,
      // and its type can be tested only after following it.
      const Variant& V = DerefVariant(Disp);
      // The cast to IDispatch is valid only for a Variant of type varDispatch, so the type is
      // tested first. With anything else, such as Empty or a string, UnlockObject still gets the
      // ID, together with a null interface.
      I->UnlockObject(ID, V.Type() == varDispatch ? static_cast<IDispatch*>(V.AsInterface()) : nullptr);
    }>("UnlockObject", "procedure(ID: Integer; const Disp: IDispatch)"),
    Method<TInterpreter, &TInterpreter::ReleaseObject>("ReleaseObject", "procedure(ID: Integer)"),
    Method<TInterpreter, +[](TInterpreter* I, const Variant& ClassID) {
      return I->CanCreateObject(GuidArg(ClassID));
    }>("CanCreateObject", "function(const ClassID: TGUID): Boolean"),
    Constructor<TDataBlock>(),
    // TDataDispatch
    Constructor<TDataDispatch, +[](const TMetaClass*, TCustomDataBlockInterpreter* I, Integer Index) {
      return new TDataDispatch(I, Index);
    }>("Create", "constructor(Interpreter: TCustomDataBlockInterpreter; DispatchIndex: Integer)"),
    // TDataBlockInterpreter
    Constructor<TDataBlockInterpreter, +[](const TMetaClass*, TObject* SendDataBlock, SV CheckRegValue)
                                           -> TDataBlockInterpreter* {
      // A script that creates a TDataBlockInterpreter really gets the derived TScriptInterpreter.
      // Building the base class directly would tie it to the connection's address, which goes
      // stale when the script frees the connection.
      return TScriptInterpreter::Make(SendDataBlock, CheckRegValue);
    }>("Create", "constructor(SendDataBlock: ISendDataBlock; CheckRegValue: string)"),
    Method<TDataBlockInterpreter, +[](TDataBlockInterpreter* I, Integer Action, TDataBlock* Data) {
      // The test for nil comes first and ends the expression, so without a block the answer is
      // False and DoCustomAction is not called.
      return Data && I->DoCustomAction(Action, *Data);
    }>("DoCustomAction", "function(Action: Integer; const Data: IDataBlock): Boolean"),
    // IDataBlock
    InterfaceMethod<IDataBlock, &IDataBlock::GetBytesReserved>("GetBytesReserved", "function: Integer", 3),
    InterfaceMethod<IDataBlock, &IDataBlock::GetMemory>("GetMemory", "function: Pointer", 4),
    InterfaceMethod<IDataBlock, &IDataBlock::GetSize>("GetSize", "function: Integer", 5),
    InterfaceMethod<IDataBlock, &IDataBlock::SetSize>("SetSize", "procedure(Value: Integer)", 6),
    InterfaceMethod<IDataBlock, &IDataBlock::GetStream>("GetStream", "function: TStream", 7),
    InterfaceMethod<IDataBlock, &IDataBlock::GetSignature>("GetSignature", "function: Integer", 8),
    InterfaceMethod<IDataBlock, &IDataBlock::SetSignature>("SetSignature", "procedure(Value: Integer)", 9),
    InterfaceMethod<IDataBlock, &IDataBlock::Clear>("Clear", "procedure", 10),
    InterfaceMethod<IDataBlock, &WriteBlock>("Write", "function(const Buffer: string; Count: Integer): Integer", 11),
    InterfaceMethod<IDataBlock, &ReadBlock>("Read", "function(var Buffer: string; Count: Integer): Integer", 12),
    InterfaceMethod<IDataBlock, &IDataBlock::IgnoreStream>("IgnoreStream", "procedure", 13),
    InterfaceMethod<IDataBlock, &InitBlock>(
        "InitData", "function(const Data: string; DataLen: Integer; CheckLen: Boolean): Integer", 14),
    // IDataIntercept
    InterfaceMethod<IDataIntercept, +[](IDataIntercept* I, TDataBlock* Data) {
      // A nil block is passed over silently, here and in DataOut, because the interceptor's
      // methods take a reference.
      if (Data) I->DataIn(*Data);
    }>("DataIn", "procedure(const Data: IDataBlock)", 3),
    InterfaceMethod<IDataIntercept, +[](IDataIntercept* I, TDataBlock* Data) {
      if (Data) I->DataOut(*Data);
    }>("DataOut", "procedure(const Data: IDataBlock)", 4),
    // ISendDataBlock: the answer is the caller's to free.
    InterfaceMethod<ISendDataBlock, +[](ISendDataBlock* S, TDataBlock* Data, bool WaitForResult) {
      // The unique_ptr gives up the answer and ScriptOwned hands it to the script, so the block
      // has one owner at a time. Without a block nothing is sent and the script gets a null
      // object.
      return ScriptOwned(Data ? S->Send(*Data, WaitForResult).release() : nullptr);
    }>("Send", "function(const Data: IDataBlock; WaitForResult: Boolean): IDataBlock", 3),
    // ITransport: a block received is the caller's to free.
    InterfaceMethod<ITransport, &ITransport::GetWaitEvent>("GetWaitEvent", "function: Cardinal", 3),
    InterfaceMethod<ITransport, &ITransport::GetConnected>("GetConnected", "function: Boolean", 4),
    InterfaceMethod<ITransport, &ITransport::SetConnected>("SetConnected", "procedure(Value: Boolean)", 5),
    InterfaceMethod<ITransport, +[](ITransport* T, bool WaitForInput, Integer Context) {
      // Handed over in the same way as the answer of Send. A Receive that returns no block gives
      // the script a null object, which it must test for before using it.
      return ScriptOwned(T->Receive(WaitForInput, Context).release());
    }>("Receive", "function(WaitForInput: Boolean; Context: Integer): IDataBlock", 6),
    InterfaceMethod<ITransport, +[](ITransport* T, TDataBlock* Data) { return Data ? T->Send(*Data) : 0; }>(
        "Send", "function(const Data: IDataBlock): Integer", 7),
    // TSocketTransport
    Constructor<TSocketTransport>(),
    // TTransportThread: scripts start no threads (the thread would outlive a transport the
    // script frees); connections run theirs themselves.
    Constructor<TTransportThread, +[](const TMetaClass*, Cardinal, TObject*) -> TTransportThread* {
      // The entry exists so that a script that tries this gets a clear message. As the body
      // returns nothing, the lambda has to state its return type, otherwise it would be deduced as
      // void.
      throw EScriptError("Scripts cannot start a transport thread");
    }>("Create", "constructor(AHandle: Cardinal; Transport: ITransport)"),
    // TStreamedConnection
    Method<TStreamedConnection, &SA::InternalOpen>("InternalOpen", "procedure"),
    Method<TStreamedConnection, &SA::InternalClose>("InternalClose", "procedure"),
    // A new transport, not connected, that the script frees.
    Method<TStreamedConnection, +[](TStreamedConnection* C) {
      // SA serves only to make the protected method nameable. A using-declaration does not change
      // the class a member belongs to, so the pointer is one to a member of TStreamedConnection
      // and works on any connection, without casting it to SA.
      std::unique_ptr<ITransport> Made = (C->*&SA::CreateTransport)();
      // The transport is known only by its interface, while ScriptOwned needs a TObject, so the
      // cast crosses from one base to the other and can fail.
      auto* Obj = dynamic_cast<TObject*>(Made.get());
      // Made still owns the transport at this point, so it is freed when the error is thrown.
      if (!Obj) throw EScriptError("The transport cannot be handed to a script");
      // Ownership is given up only after the check has passed. Without this line the transport
      // would be freed at the end of the function while the script still refers to it.
      Made.release();
      return ScriptOwned(Obj);
    }>("CreateTransport", "function: ITransport"),
    TakesNil(Method<TStreamedConnection,
                    +[](TStreamedConnection* C, Exception* E) {
                      // TakesNil lets a script pass nil for E. DoError needs a real exception to
                      // refer to, so nil does nothing.
                      if (E) (C->*&SA::DoError)(*E);
                    }>("DoError", "procedure(E: Exception)"),
             "E"),
    Method<TStreamedConnection, &TStreamedConnection::GetInterpreter>("GetInterpreter",
                                                                      "function: TCustomDataBlockInterpreter"),
    Method<TStreamedConnection, &TStreamedConnection::GetInterceptorList>("GetInterceptorList",
                                                                          "function: OleVariant"),

    Class<EInterpreterError>(),
    Class<ESocketConnectionError>(),
    Class<TCustomDataBlockInterpreter>(),
    Class<TDataBlock>(),
    Class<TDataBlockInterpreter>(),
    Class<TDataDispatch>(),
    Class<TPacketInterceptFactory>(),
    Class<TSocketConnection>(),
    Class<TSocketTransport>(),
    Class<TStreamedConnection>(),
    Class<TTransportThread>(),
    Class<TWebConnection>(),

    TypedConstant("CallSig", CallSig, varWord),
    TypedConstant("ResultSig", ResultSig, varWord),
    TypedConstant("asError", asError, varByte),
    TypedConstant("asInvoke", asInvoke, varByte),
    TypedConstant("asGetID", asGetID, varByte),
    TypedConstant("asCreateObject", asCreateObject, varByte),
    TypedConstant("asFreeObject", asFreeObject, varByte),
    TypedConstant("asGetServers", asGetServers, varByte),
    TypedConstant("asGetGUID", asGetGUID, varByte),
    TypedConstant("asGetAppServers", asGetAppServers, varByte),
    TypedConstant("asSoapCommand", asSoapCommand, varByte),
    TypedConstant("asMask", asMask, varByte),
    TypedConstant("vfByRef", vfByRef, varByte),
    TypedConstant("vfVariant", vfVariant, varByte),
    TypedConstant("THREAD_SENDSTREAM", THREAD_SENDSTREAM, varWord),

    InterfaceProperty<IDataBlock>("BytesReserved", "Integer", "GetBytesReserved", nullptr),
    InterfaceProperty<IDataBlock>("Memory", "Pointer", "GetMemory", nullptr),
    InterfaceProperty<IDataBlock>("Signature", "Integer", "GetSignature", "SetSignature"),
    InterfaceProperty<IDataBlock>("Size", "Integer", "GetSize", "SetSize"),
    InterfaceProperty<IDataBlock>("Stream", "TStream", "GetStream", nullptr),
    InterfaceProperty<ITransport>("Connected", "Boolean", "GetConnected", "SetConnected"),
    Property<TSocketTransport, &TSocketTransport::Host, &TSocketTransport::SetHost>("Host", "string"),
    Property<TSocketTransport, &TSocketTransport::Address, &TSocketTransport::SetAddress>("Address", "string"),
    Property<TSocketTransport, &TSocketTransport::Port, &TSocketTransport::SetPort>("Port", "Integer"),
    Property<TSocketTransport, &TSocketTransport::InterceptGUID, &TSocketTransport::SetInterceptGUID>(
        "InterceptGUID", "string"),
    Property<TTransportThread, &TTransportThread::Semaphore>("Semaphore", "THandle"),
    // What the class library publishes, for scripts that build connections in code. The password
    // can be set but never read back.
    Property<TStreamedConnection, &TStreamedConnection::ServerName, &TStreamedConnection::SetServerName>(
        "ServerName", "string"),
    Property<TStreamedConnection, &TStreamedConnection::UserName, &TStreamedConnection::SetUserName>("UserName",
                                                                                                     "string"),
    Property<TStreamedConnection, +[](TStreamedConnection*) { return AnsiString(); },
             &TStreamedConnection::SetPassword>("Password", "string"),
    Property<TSocketConnection, &TSocketConnection::Host, &TSocketConnection::SetHost>("Host", "string"),
    Property<TSocketConnection, &TSocketConnection::Address, &TSocketConnection::SetAddress>("Address", "string"),
    Property<TSocketConnection, &TSocketConnection::Port, &TSocketConnection::SetPort>("Port", "Integer"),
    Property<TSocketConnection, &TSocketConnection::InterceptGUID, &TSocketConnection::SetInterceptGUID>(
        "InterceptGUID", "string"),
    Property<TSocketConnection, &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker>(
        "ObjectBroker", "TSimpleObjectBroker"),
    Property<TWebConnection, &TWebConnection::URL, &TWebConnection::SetURL>("URL", "string"),
    Property<TWebConnection, &TWebConnection::Proxy, &TWebConnection::SetProxy>("Proxy", "string"),
    Property<TWebConnection, &TWebConnection::ProxyByPass, &TWebConnection::SetProxyByPass>("ProxyByPass", "string"),
};

// The table behind the unit ObjBrkr_2007. It registers TSimpleObjectBroker, the class that the
// ObjectBroker property of TSocketConnection in cEntries names as its type. Servers has no setter:
// a script changes the collection it gets but cannot put another in its place.
const TEntry cBrokerEntries[] = {
    Constructor<TServerCollection, +[](const TMetaClass*, TComponent* Owner) { return new TServerCollection(Owner); }>(
        "Create", "constructor(AOwner: TComponent)"),
    Method<TServerCollection, &TServerCollection::GetBalancedName>("GetBalancedName", "function: string"),
    Method<TServerCollection, &TServerCollection::GetNextName>("GetNextName", "function: string"),
    Method<TServerCollection, +[](TServerCollection* C, SV Name) { return C->FindServer(Name); }>(
        "FindServer", "function(const ComputerName: string): TServerItem"),
    Method<TSimpleObjectBroker, &TSimpleObjectBroker::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TSimpleObjectBroker, &TSimpleObjectBroker::LoadFromStream>("LoadFromStream",
                                                                      "procedure(Stream: TStream)"),

    Class<EBrokerException>(),
    Class<TServerCollection>(),
    Class<TServerItem>(),
    Class<TSimpleObjectBroker>(),

    Property<TServerCollection, &TServerCollection::Items, &TServerCollection::SetItems>("Items", "TServerItem", true),
    Property<TServerItem, &TServerItem::HasFailed, &TServerItem::SetHasFailed>("HasFailed", "Boolean"),
    Property<TSimpleObjectBroker, &TSimpleObjectBroker::ServerData, &TSimpleObjectBroker::SetServerData>(
        "ServerData", "OleVariant"),
    // What the class library publishes.
    Property<TServerItem, &TServerItem::ComputerName, &TServerItem::SetComputerName>("ComputerName", "string"),
    Property<TServerItem, &TServerItem::Port, &TServerItem::SetPort>("Port", "Integer"),
    Property<TServerItem, &TServerItem::Enabled, &TServerItem::SetEnabled>("Enabled", "Boolean"),
    Property<TSimpleObjectBroker, &TSimpleObjectBroker::Servers>("Servers", "TServerCollection"),
    Property<TSimpleObjectBroker, &TSimpleObjectBroker::LoadBalanced, &TSimpleObjectBroker::SetLoadBalanced>(
        "LoadBalanced", "Boolean"),
};

// The table behind the unit MidasCon_2007. The ct constants reach scripts as byte values, so
// SetConnectType receives a plain number and its lambda casts it back to TConnectType before the
// connection sees it.
const TEntry cMidasEntries[] = {
    Method<TMidasConnection, +[](TMidasConnection* C, Integer Type) { C->SetConnectType(TConnectType(Type)); }>(
        "SetConnectType", "procedure(Value: TConnectType)"),
    Method<TMidasConnection, &TMidasConnection::SetUseBroker>("SetUseBroker", "procedure(Value: Boolean)"),

    Class<TMidasConnection>(),
    Class<TRemoteServer>(),

    TypedConstant("ctDCOM", ctDCOM, varByte),
    TypedConstant("ctSockets", ctSockets, varByte),
    TypedConstant("ctOLEnterprise", ctOLEnterprise, varByte),
};

}  // namespace

// The unit is built on the first call and kept until the program ends. Later calls return the same
// object, so a caller may hold on to the reference.
const bind::TUnit& SConnect_2007() {
  static const bind::TUnit Unit{"SConnect_2007", cEntries};
  return Unit;
}

// Works like SConnect_2007, over the table for the object broker. Each of these functions has its
// own static, so the units are built independently and in whatever order they are asked for.
const bind::TUnit& ObjBrkr_2007() {
  static const bind::TUnit Unit{"ObjBrkr_2007", cBrokerEntries};
  return Unit;
}

// The third unit, again built on first use. An entry added to cMidasEntries is picked up here
// without a change, since the whole array is passed.
const bind::TUnit& MidasCon_2007() {
  static const bind::TUnit Unit{"MidasCon_2007", cMidasEntries};
  return Unit;
}

}  // namespace qw
