// Socket and web connections to application servers, their data blocks and interpreters, for
// scripts.
#include "base/StringList.h"
#include "base/Streams.h"
#include "bindings/Binding.h"
#include "bindings/DataUnits.h"
#include "data/ObjBrkr.h"
#include "data/SConnect.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;

// Sockets need no start-up here.
bool LoadWinSock2() { return true; }
// The kinds of packet interceptors registered, as "description=GUID" lines.
void GetPacketInterceptorList(TStringList* List) { TPacketInterceptFactory::GetList(List); }

// The connection's protected steps.
struct SA : TStreamedConnection {
  using TStreamedConnection::InternalClose;
  using TStreamedConnection::InternalOpen;
};

// Pairs each callable with the declaration text that scripts see, so a changed parameter has to be
// changed in both halves of its entry. InternalOpen and InternalClose are named through SA because
// they are protected in TStreamedConnection; the using-declarations make the names reachable, and
// the resulting pointers are still members of TStreamedConnection, so no object has to be an SA. A
// lambda stands in where the script's argument types differ from the C++ ones or where nil has to
// be caught first. BytesReserved has a getter but no setter, which makes it read-only.
const TEntry cEntries[] = {
    Routine<&LoadWinSock2>("LoadWinSock2", "function: Boolean"),
    Routine<&GetPacketInterceptorList>("GetPacketInterceptorList", "procedure(List: TStringList)"),

    // TCustomDataBlockInterpreter
    Method<TCustomDataBlockInterpreter, +[](TCustomDataBlockInterpreter* I, SV Name) {
      // The name is handed on as a view, with no copy made here, and the interpreter's return
      // value goes straight back as the script's OleVariant.
      return I->CallCreateObject(Name);
    }>("CallCreateObject", "function(Name: string): OleVariant"),
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::CallFreeObject>(
        "CallFreeObject", "procedure(DispatchIndex: Integer)"),
    Method<TCustomDataBlockInterpreter, &TCustomDataBlockInterpreter::CallGetServerList>("CallGetServerList",
                                                                                         "function: OleVariant"),
    Method<TCustomDataBlockInterpreter, +[](TCustomDataBlockInterpreter* I, TDataBlock* Data) {
      // InterpretData takes a reference, so a nil block has to be stopped before the dereference.
      // The call then does nothing, and as a procedure it gives the script no sign of that.
      if (Data) I->InterpretData(*Data);
    }>("InterpretData", "procedure(const Data: IDataBlock)"),
    // TDataBlock: the block is an object here; Write and Read move script strings, no more than
    // Count bytes of them.
    Constructor<TDataBlock>(),
    Method<TDataBlock, &TDataBlock::Clear>("Clear", "procedure"),
    Method<TDataBlock, +[](TDataBlock* B, SV Buffer, Integer Count) {
      // The clamp keeps the count between 0 and the string's length, so the block cannot read past
      // the script's characters. With a Buffer of "abcde", a Count of 10 writes 5 bytes and a
      // Count of -1 writes 0. The script gets the number that TDataBlock::Write returns, which is
      // not necessarily the Count it asked for.
      return B->Write(Buffer.data(), std::clamp(Count, 0, Integer(Buffer.size())));
    }>("Write", "function(const Buffer: string; Count: Integer): Integer"),
    Method<TDataBlock, +[](TDataBlock* B, AnsiString& Buffer, Integer Count) {
      // Read fills memory it is given, so the string must have its full length before the call.
      // Whatever the script's variable held is replaced by zero bytes, and a negative Count is
      // treated as 0, which gives an empty string.
      Buffer.assign(size_t(std::max(Count, 0)), '\0');
      // Read runs first, on the full-length buffer, and its return value then becomes the string's
      // length. If the script asks for 100 bytes and the block delivers 30, Buffer ends up 30
      // characters long, without the 70 zero bytes of filling.
      Buffer.resize(size_t(B->Read(Buffer.data(), Integer(Buffer.size()))));
      // The result is taken from the trimmed string, so it equals Length(Buffer) on the script's
      // side.
      return Integer(Buffer.size());
    }>("Read", "function(var Buffer: string; Count: Integer): Integer"),
    // TDataBlockInterpreter
    Method<TDataBlockInterpreter, +[](TDataBlockInterpreter* I, Integer Action, TDataBlock* Data) {
      // The && stops at a nil block, so the interpreter is not called and the script gets False.
      // That is the same answer as for an action the interpreter declines; a script that must tell
      // them apart has to test the block itself.
      return Data && I->DoCustomAction(Action, *Data);
    }>("DoCustomAction", "function(Action: Integer; const Data: IDataBlock): Boolean"),
    // TSocketTransport
    Constructor<TSocketTransport>(),
    // TStreamedConnection
    Method<TStreamedConnection, &SA::InternalOpen>("InternalOpen", "procedure"),
    Method<TStreamedConnection, &SA::InternalClose>("InternalClose", "procedure"),
    Method<TStreamedConnection, &TStreamedConnection::GetInterpreter>("GetInterpreter",
                                                                      "function: TCustomDataBlockInterpreter"),

    Class<EInterpreterError>(),
    Class<ESocketConnectionError>(),
    Class<TCustomDataBlockInterpreter>(),
    Class<TDataBlock>(),
    Class<TDataBlockInterpreter>(),
    Class<TPacketInterceptFactory>(),
    Class<TSocketConnection>(),
    Class<TSocketTransport>(),
    Class<TStreamedConnection>(),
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

    Property<TDataBlock, &TDataBlock::BytesReserved>("BytesReserved", "Integer"),
    Property<TDataBlock, &TDataBlock::Signature, &TDataBlock::SetSignature>("Signature", "Integer"),
    Property<TDataBlock, &TDataBlock::Size, &TDataBlock::SetSize>("Size", "Integer"),
    Property<TSocketTransport, &TSocketTransport::Host, &TSocketTransport::SetHost>("Host", "string"),
    Property<TSocketTransport, &TSocketTransport::Address, &TSocketTransport::SetAddress>("Address", "string"),
    Property<TSocketTransport, &TSocketTransport::Port, &TSocketTransport::SetPort>("Port", "Integer"),
    Property<TSocketTransport, &TSocketTransport::InterceptGUID, &TSocketTransport::SetInterceptGUID>(
        "InterceptGUID", "string"),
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

// TServerCollection takes an owner, so its constructor entry supplies its own maker. That maker
// ignores the metaclass it is handed and creates a plain TServerCollection. Servers has a getter
// but no setter: a script changes the broker's list through the collection it gets back and cannot
// put another collection in its place. FindServer goes through a lambda so that the name arrives
// as a string view.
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

// SetConnectType receives the enumeration as an Integer and casts it as it stands, so a script is
// expected to pass one of the three ct constants registered at the end of this table. They are
// typed as varByte there and reach the lambda as an Integer.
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

const bind::TUnit& SConnect_2007() {
  // The unit is built on the first call and kept for the rest of the run. Later calls return the
  // same object, so a caller may hold the reference.
  static const bind::TUnit Unit{"SConnect_2007", cEntries};
  return Unit;
}

// The broker classes form a unit of their own name, although they share this source file with the
// connections whose ObjectBroker property refers to them.
const bind::TUnit& ObjBrkr_2007() {
  static const bind::TUnit Unit{"ObjBrkr_2007", cBrokerEntries};
  return Unit;
}

// As with the two units above, the name and the table are joined on first use, and the same unit
// is returned after that.
const bind::TUnit& MidasCon_2007() {
  static const bind::TUnit Unit{"MidasCon_2007", cMidasEntries};
  return Unit;
}

}  // namespace qw
