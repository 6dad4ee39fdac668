// Connections to an application server over a stream: data blocks (a signature, a length and the
// call's values), the interpreter that turns calls into blocks and blocks back into calls on both
// ends, the socket transport, and the socket and web connections built on them.
//
// A connection that names a user proves the password without sending it: the server hands out a
// fresh challenge and the client answers with an HMAC-SHA256 of it keyed by the password.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Dispatch.h"
#include "base/Threads.h"
#include "data/DBClient.h"

namespace qw {

inline constexpr Word CallSig = 0xDA00;
inline constexpr Word ResultSig = 0xDB00;
inline constexpr Byte asError = 0x01;
inline constexpr Byte asInvoke = 0x02;
inline constexpr Byte asGetID = 0x03;
inline constexpr Byte asCreateObject = 0x04;
inline constexpr Byte asFreeObject = 0x05;
inline constexpr Byte asGetServers = 0x10;
inline constexpr Byte asGetGUID = 0x11;
inline constexpr Byte asGetAppServers = 0x12;
inline constexpr Byte asSoapCommand = 0x14;
inline constexpr Byte asMask = 0xFF;
// The login, a custom action of this system's servers: the challenge, then the proof.
inline constexpr Byte asLoginChallenge = 0x30;
inline constexpr Byte asLogin = 0x31;
inline constexpr Byte vfByRef = 0;
inline constexpr Byte vfVariant = 1;
inline constexpr Word THREAD_SENDSTREAM = 1025;
/// The largest block either end accepts.
inline constexpr Integer cMaxDataBlock = 256 * 1024 * 1024;
/// The largest block a server takes from a peer that has still to log in: enough for the login.
inline constexpr Integer cMaxLoginBlock = 16 * 1024;
/// How deep arrays may nest in a block.
inline constexpr Integer cMaxArrayDepth = 512;
/// How long, in milliseconds, a transport waits for a whole block of its peer.
inline constexpr Integer cDefaultReadTimeout = 60000;

class EInterpreterError : public Exception {
  QW_CLASS(EInterpreterError, Exception)
public:
  using Exception::Exception;
};

/// A block that is not one of the protocol's (a value of a type no writer sends, arrays nested too
/// deep, a value cut short): the server answers it with an error and drops the connection.
class EInvalidDataBlock : public EInterpreterError {
  QW_CLASS(EInvalidDataBlock, EInterpreterError)
public:
  using EInterpreterError::EInterpreterError;
};

class ESocketConnectionError : public Exception {
  QW_CLASS(ESocketConnectionError, Exception)
public:
  using Exception::Exception;
};

/// What a block offers wherever it travels (TDataBlock implements it).
struct IDataBlock {
  static constexpr GUID IID{"{CA6564C2-4683-11D1-88D4-00A0248E5091}"};
  /// The bytes of the header that stand before the data on the wire.
  virtual Integer GetBytesReserved() = 0;
  /// The data's first byte (valid until the size changes).
  virtual void* GetMemory() = 0;
  virtual Integer GetSize() = 0;
  virtual void SetSize(Integer Value) = 0;
  /// A stream over the data, owned by the block (until IgnoreStream).
  virtual TStream* GetStream() = 0;
  virtual Integer GetSignature() = 0;
  virtual void SetSignature(Integer Value) = 0;
  virtual void Clear() = 0;
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  /// Hands the stream to the caller, who frees it: it keeps a copy of the data and the block
  /// forgets it.
  virtual void IgnoreStream() = 0;
  /// Takes a block as it travels (header, then data) from DataLen bytes at Data; answers how many
  /// bytes of its data are still to come. With CheckLen, fewer bytes than a header, or than the
  /// header announces, are an error (EInterpreterError).
  virtual Integer InitData(const void* Data, Integer DataLen, bool CheckLen) = 0;

protected:
  ~IDataBlock() = default;
};

class TDataBlockStream;

/// One block: its signature (CallSig or ResultSig with an action) and its bytes. Values are
/// written and read in order; on the wire the block is its signature and size (little-endian
/// 32-bit integers) and then its bytes.
class TDataBlock : public TObject, public IDataBlock {
  QW_CLASS(TDataBlock, TObject)
public:
  TDataBlock() = default;
  ~TDataBlock() override;
  Integer Signature() const { return FSignature; }
  void SetSignature(Integer Value) override { FSignature = Value; }
  Integer Size() const { return Integer(FBytes.size()); }
  void SetSize(Integer Value) override;
  Integer BytesReserved() const { return 8; }
  void Clear() override;
  Integer Write(const void* Buffer, Integer Count) override;
  /// Reads at most Count bytes from the read position; answers how many it read.
  Integer Read(void* Buffer, Integer Count) override;
  Integer GetBytesReserved() override { return BytesReserved(); }
  void* GetMemory() override { return FBytes.data(); }
  Integer GetSize() override { return Size(); }
  TStream* GetStream() override;
  Integer GetSignature() override { return FSignature; }
  void IgnoreStream() override;
  Integer InitData(const void* Data, Integer DataLen, bool CheckLen) override;
  void WriteVariant(const Variant& Value);
  /// The next value; EInvalidDataBlock when the block ends before it does, or holds what no
  /// writer sends.
  Variant ReadVariant();
  const std::string& Bytes() const { return FBytes; }
  /// Replaces the bytes, reading from their start.
  void SetBytes(std::string Value) {
    FBytes = std::move(Value);
    FReadPos = 0;
  }
  /// The whole block as it travels, header included.
  std::string Frame() const;

private:
  friend class TDataBlockStream;
  void WriteValue(const Variant& Value, Integer Depth);
  Variant ReadValue(Integer Depth);
  Integer FSignature = 0;
  std::string FBytes;
  size_t FReadPos = 0;
  TDataBlockStream* FStream = nullptr;

protected:
  void* InterfaceOf(const GUID& IID) override;
};

using TDataBlockPtr = std::unique_ptr<TDataBlock>;

/// Sends a block and, when asked, waits for the block that answers it.
struct ISendDataBlock {
  static constexpr GUID IID{"{87AD1043-470E-11D1-88D5-00A0248E5091}"};
  virtual ~ISendDataBlock() = default;
  virtual TDataBlockPtr Send(TDataBlock& Data, bool WaitForResult) = 0;
};

/// A transport of blocks.
struct ITransport {
  static constexpr GUID IID{"{CA6564C1-4683-11D1-88D4-00A0248E5091}"};
  virtual ~ITransport() = default;
  /// What a thread waits on for input; none here (0): Receive waits itself.
  virtual Cardinal GetWaitEvent() { return 0; }
  virtual bool GetConnected() const = 0;
  virtual void SetConnected(bool Value) = 0;
  /// The next block (nullptr when the peer closed and WaitForInput is false).
  virtual TDataBlockPtr Receive(bool WaitForInput, Integer Context) = 0;
  virtual Integer Send(const TDataBlock& Data) = 0;
  /// How long Receive waits for a whole block, in milliseconds (0: for ever), from the next call
  /// on; a transport that does not wait itself ignores it.
  virtual void SetReadTimeout(Integer) {}
};

/// Sees every block a socket transport sends, before it goes (DataOut), and every block it
/// receives, before it is read (DataIn): where blocks are encrypted or compressed. It may change
/// the block's bytes; both ends of a connection use the same kind.
struct IDataIntercept {
  static constexpr GUID IID{"{B249776B-E429-11D1-AAA4-00C04FA35CFA}"};
  virtual ~IDataIntercept() = default;
  virtual void DataIn(TDataBlock& Data) = 0;
  virtual void DataOut(TDataBlock& Data) = 0;
};

/// The kinds of interceptors, each under its GUID text, that transports make by that GUID.
class TPacketInterceptFactory : public TObject {
  QW_CLASS(TPacketInterceptFactory, TObject)
public:
  using TCreate = std::function<std::unique_ptr<IDataIntercept>()>;
  /// Registers (or replaces) the kind GUID with its description.
  static void Register(const AnsiString& GUID, const AnsiString& Description, TCreate Create);
  static void Unregister(const AnsiString& GUID);
  /// A new interceptor of the kind GUID; ESocketConnectionError for a kind not registered.
  static std::unique_ptr<IDataIntercept> Create(const AnsiString& GUID);
  /// The kinds as "description=GUID" lines.
  static void GetList(TStrings* List);
};

/// Blocks over a TCP socket.
class TSocketTransport : public TObject, public ITransport {
  QW_CLASS(TSocketTransport, TObject)
public:
  TSocketTransport() = default;
  ~TSocketTransport() override;
  const AnsiString& Host() const { return FHost; }
  void SetHost(const AnsiString& Value) { FHost = Value; }
  const AnsiString& Address() const { return FAddress; }
  void SetAddress(const AnsiString& Value) { FAddress = Value; }
  Integer Port() const { return FPort; }
  void SetPort(Integer Value) { FPort = Value; }
  /// The kind of interceptor every block passes (none when empty).
  const AnsiString& InterceptGUID() const { return FInterceptGUID; }
  void SetInterceptGUID(const AnsiString& Value) {
    FInterceptGUID = Value;
    FIntercept.reset();
  }
  /// Takes over a socket that is connected already (a server's end).
  void Attach(int Socket) { FSocket = Socket; }
  /// How long Receive waits for a whole block of the peer, in milliseconds (0: for ever); a block
  /// that has not come whole by then is an ESocketConnectionError, however its bytes trickle in.
  Integer ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(Integer Value) override { FReadTimeout = Value; }
  /// The largest block Receive takes (cMaxDataBlock at most); a longer one is an
  /// EInvalidDataBlock. The block grows as its bytes arrive, whatever its header announces.
  Integer MaxBlockSize() const { return FMaxBlockSize; }
  void SetMaxBlockSize(Integer Value) { FMaxBlockSize = std::clamp(Value, 0, cMaxDataBlock); }
  bool GetConnected() const override { return FSocket >= 0; }
  void SetConnected(bool Value) override;
  TDataBlockPtr Receive(bool WaitForInput, Integer Context) override;
  Integer Send(const TDataBlock& Data) override;

protected:
  void* InterfaceOf(const GUID& IID) override;

private:
  IDataIntercept* Intercept();
  AnsiString FHost, FAddress, FInterceptGUID;
  Integer FPort = 211;
  Integer FReadTimeout = cDefaultReadTimeout;
  Integer FMaxBlockSize = cMaxDataBlock;
  int FSocket = -1;
  std::unique_ptr<IDataIntercept> FIntercept;
};

/// Runs a transport on a thread of its own: blocks handed to it (Send) go out in order, and
/// each answer waited for comes back to its sender. The transport connects on the thread and is
/// the caller's to keep alive until the thread is freed.
class TTransportThread : public TThread {
  QW_CLASS(TTransportThread, TThread)
public:
  /// AHandle names the window that answers would be posted to; nothing here posts, the sender
  /// waits for its answer itself.
  TTransportThread(Cardinal AHandle, ITransport* Transport);
  ~TTransportThread() override;
  Cardinal Handle() const { return FHandle; }
  /// A number unique to the thread that stands for its semaphore (senders here wait in Send).
  Cardinal Semaphore() const { return FSemaphore; }
  /// Stops the thread: blocks still queued fail with ESocketConnectionError.
  void BeforeDestruction() override;
  /// Sends Data (a copy of it) through the thread; with WaitForResult, answers the block that
  /// came back. The thread's transport failing or the thread ending raises the error here.
  TDataBlockPtr Send(const TDataBlock& Data, bool WaitForResult);

protected:
  void Execute() override;

private:
  struct TRequest {
    TDataBlockPtr Data;
    bool Wait = false;
    bool Done = false;
    TDataBlockPtr Answer;
    std::exception_ptr Error;
  };
  Cardinal FHandle;
  ITransport* FTransport;
  Cardinal FSemaphore;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TRequest*> FQueue;
  bool FStopped = false;
};

/// Reads a whole block from Read, which fills exactly the bytes asked for or answers false at
/// the end of the stream; nullptr at the end before a header, EInterpreterError for a header
/// that is no block's, EInvalidDataBlock for one that announces more than MaxSize bytes. The
/// block's memory grows as its bytes come, not as its header announces.
TDataBlockPtr ReadDataBlock(const std::function<bool(void*, size_t)>& Read, Integer MaxSize = cMaxDataBlock);

class TDataDispatch;

/// Both ends of the calls: the client turns calls into blocks and the answers back into values;
/// the server (InterpretData) runs the calls a block asks for on the objects it made and sends
/// the answers.
class TCustomDataBlockInterpreter : public TObject {
  QW_CLASS(TCustomDataBlockInterpreter, TObject)
public:
  /// Lets the dispatches still listed know that the interpreter is gone.
  ~TCustomDataBlockInterpreter() override;
  // Client side
  /// The dispatches of the server objects reached through the interpreter.
  void AddDispatch(TDataDispatch* Value);
  void RemoveDispatch(TDataDispatch* Value);
  /// Makes the server object Name (a class name, or a class id as "{...}") on the server;
  /// answers its dispatch index.
  virtual Variant CallCreateObject(std::string_view Name) = 0;
  virtual void CallFreeObject(Integer DispatchIndex) = 0;
  virtual Variant CallGetServerList() = 0;
  /// Calls DispID of the object; Params are updated with what the server wrote back to them.
  virtual Variant CallInvoke(Integer DispatchIndex, Integer DispID, std::vector<Variant>& Params) = 0;
  /// The dispatch id of the method Name of the object; -1 when it has none.
  virtual Integer CallGetIDOfName(Integer DispatchIndex, std::string_view Name) = 0;
  /// GetIDsOfNames of the server object DispatchIndex: DispIDs[0] gets the id of the member
  /// Names[0]. Arguments are not named across a connection: with more names, or a member the
  /// object lacks, the answer is DISP_E_UNKNOWNNAME and the ids not found are DISPID_UNKNOWN. A
  /// server that cannot be asked raises.
  HRESULT CallGetIDsOfNames(Integer DispatchIndex, const GUID& IID, const WideString* Names, Integer NameCount,
                            LCID LocaleID, DISPID* DispIDs);
  /// Invoke of the server object DispatchIndex: the arguments last first, as Invoke takes them;
  /// by-reference ones get what the server wrote back. A call that fails answers
  /// DISP_E_EXCEPTION with the reason in ExcepInfo; named arguments, DISP_E_NONAMEDARGS.
  HRESULT CallInvoke(Integer DispatchIndex, DISPID DispID, const GUID& IID, LCID LocaleID, Word Flags,
                     DISPPARAMS& Params, Variant* VarResult, EXCEPINFO* ExcepInfo, Cardinal* ArgErr);

  // Server side
  /// A kind of object the peer may have made: by its name or by its class id.
  struct TServerClass {
    AnsiString Name;
    GUID ClassID;
    std::function<ComPtr<IDispatch>()> Create;
  };
  /// Offers a kind of object to the peer (in place of one of the same name or class id).
  void RegisterServerClass(TServerClass Class);
  /// Whether the peer may have objects of ClassID made: of the classes offered only.
  virtual bool CanCreateObject(const GUID& ClassID);
  /// A new object of ClassID, as a dispatch value; EInterpreterError for a class not offered.
  virtual Variant InternalCreateObject(const GUID& ClassID);
  /// A new object of the class Name (a class name, or a class id as "{...}"), when
  /// CanCreateObject allows it; EInterpreterError otherwise.
  virtual Variant CreateObject(std::string_view Name);
  /// Keeps the object Value holds (a dispatch object) for the peer; answers the index the peer
  /// calls it by. EInterpreterError for a value that holds none.
  virtual Integer StoreObject(const Variant& Value);
  /// The object kept under ID, held until UnlockObject: releasing it meanwhile frees it only at
  /// its last unlock. EInterpreterError for an ID that is not kept.
  virtual ComPtr<IDispatch> LockObject(Integer ID);
  /// Ends a LockObject of ID; Disp must be the object it answered (EInterpreterError otherwise).
  virtual void UnlockObject(Integer ID, IDispatch* Disp);
  /// Forgets the object ID (nothing when it is not kept): it can no longer be locked or called.
  virtual void ReleaseObject(Integer ID);
  virtual void InterpretData(TDataBlock& Data) = 0;

private:
  struct TKept {
    ComPtr<IDispatch> Object;
    Integer Locks = 0;
    bool Released = false;
  };
  std::vector<TDataDispatch*> FDispatches;
  std::vector<TServerClass> FClasses;
  std::mutex FObjectsLock;
  std::map<Integer, TKept> FObjects;
  Integer FNextIndex = 1;
};

/// Runs a call by dispatch id as Invoke asks for it: Call gets the arguments of Params in call
/// order (Invoke has them last first) and what it leaves in them goes back to the by-reference
/// ones; its answer goes to Result. A failure answers DISP_E_EXCEPTION with its message in Info.
HRESULT InvokeInCallOrder(DISPPARAMS& Params, Variant* Result, EXCEPINFO* Info,
                          const std::function<Variant(std::vector<Variant>&)>& Call);
/// The other way round: Invoke's arguments for Args in call order. Refs gets them last first,
/// each by reference, so that what the callee writes to them comes back to Args; the answer
/// points into Refs.
DISPPARAMS ParamsByReference(std::vector<Variant>& Args, std::vector<Variant>& Refs);

/// An application server as a dispatch object, for serving it: its provider calls (AS_GetRecords,
/// ...) and its own methods (IServerMethods) by name, by-reference arguments written back.
ComPtr<IDispatch> AppServerObject(std::unique_ptr<IAppServer> Server);

/// A server object on the far end of an interpreter, called by name; freeing it frees the
/// server's object (while the interpreter lives).
class TDataDispatch : public TObject {
  QW_CLASS(TDataDispatch, TObject)
public:
  TDataDispatch(TCustomDataBlockInterpreter* Interpreter, Integer DispatchIndex);
  ~TDataDispatch() override;
  TCustomDataBlockInterpreter* Interpreter() const { return FInterpreter; }
  Integer DispatchIndex() const { return FDispatchIndex; }
  /// The dispatch id of the server object's method Name, -1 when it has none.
  Integer IDOfName(std::string_view Name);
  /// Calls the method DispID with Params in call order; what it writes to them comes back there.
  /// EInterpreterError once the interpreter is gone.
  Variant Invoke(Integer DispID, std::vector<Variant>& Params);

private:
  friend class TCustomDataBlockInterpreter;
  TCustomDataBlockInterpreter* FInterpreter;
  Integer FDispatchIndex;
};

/// The dispatch ids of the application server's calls.
enum TAppServerDispID : Integer {
  diApplyUpdates = 20,
  diGetRecords = 21,
  diDataRequest = 22,
  diGetProviderNames = 23,
  diGetParams = 24,
  diRowRequest = 25,
  diExecute = 26
};

/// The methods an application server offers besides the provider calls, called by name.
struct IServerMethods {
  virtual ~IServerMethods() = default;
  /// The dispatch id of the method Name (letter case ignored), -1 when there is none.
  virtual Integer IDOfName(std::string_view Name) = 0;
  /// Calls the method DispID with Params in call order; what it writes to them comes back there.
  virtual Variant InvokeMethod(Integer DispID, std::vector<Variant>& Params) = 0;
};

/// The dispatch id of an application server's provider call (AS_GetRecords, ...), -1 for
/// another name.
Integer AppServerDispID(std::string_view Name);
/// Runs the call DispID of App: a provider call, or a method of its own when App has them
/// (EInterpreterError when it has no such call). Params in call order, written back.
Variant InvokeAppServer(IAppServer* App, Integer DispID, std::vector<Variant>& Params);

/// An application server called late bound: its provider calls (AS_GetRecords, ...) and its own
/// methods (IServerMethods) by name, by-reference arguments written back. Which server answers is
/// the subclass's (App); when it cannot be reached, the call fails with the reason.
class TAppServerDispatchBase : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  HRESULT GetTypeInfoCount(Integer* Count) override;
  HRESULT GetTypeInfo(Integer Index, LCID Locale, ITypeInfo** Info) override;
  HRESULT GetIDsOfNames(const GUID& IID, const WideString* Names, Integer Count, LCID Locale, DISPID* IDs) override;
  HRESULT Invoke(DISPID ID, const GUID& IID, LCID Locale, Word Flags, DISPPARAMS& Params, Variant* Result,
                 EXCEPINFO* Info, Cardinal* ArgErr) override;

protected:
  /// The server that answers; an exception says why there is none.
  virtual IAppServer* App() = 0;

private:
  static constexpr DISPID cUnreachable = -100;
  AnsiString FPendingError;
};

class TDataBlockInterpreter : public TCustomDataBlockInterpreter {
  QW_CLASS(TDataBlockInterpreter, TCustomDataBlockInterpreter)
public:
  TDataBlockInterpreter(ISendDataBlock* SendDataBlock, std::string_view CheckRegValue);
  ~TDataBlockInterpreter() override;

  // Client side
  Variant CallCreateObject(std::string_view Name) override;
  void CallFreeObject(Integer DispatchIndex) override;
  Variant CallGetServerList() override;
  using TCustomDataBlockInterpreter::CallInvoke;
  Variant CallInvoke(Integer DispatchIndex, Integer DispID, std::vector<Variant>& Params) override;
  Integer CallGetIDOfName(Integer DispatchIndex, std::string_view Name) override;
  /// Proves the password of User; ESocketConnectionError when the server refuses.
  void CallLogin(std::string_view User, std::string_view Password);

  // Server side (the objects it makes: RegisterServerClass)
  /// The names of the servers offered.
  std::function<Variant()> ServerList;
  /// The password of a user (nothing for one who may not log in). With this set, every call
  /// but the login is refused until the client has logged in.
  std::function<std::optional<std::string>(std::string_view User)> PasswordOf;
  /// Runs the call Data asks for and sends its answer, or an error that says why it failed. A
  /// block that is not one is answered with an error and then raised (EInvalidDataBlock): the
  /// connection it came on is to be dropped.
  void InterpretData(TDataBlock& Data) override;
  /// The largest block the interpreter takes now: cMaxLoginBlock while a login is required and
  /// not given yet, cMaxDataBlock otherwise.
  Integer MaxBlockSize() const { return PasswordOf && !FLoggedIn ? cMaxLoginBlock : cMaxDataBlock; }
  /// Handles the actions of this system's own: the login.
  virtual bool DoCustomAction(Integer Action, TDataBlock& Data);

private:
  TDataBlockPtr Call(Byte Action, TDataBlock& Data);
  void SendResult(Byte Action, TDataBlock& Data);
  void SendError(std::string_view Message);
  ISendDataBlock* FSendDataBlock;
  AnsiString FCheckRegValue;
  std::string FChallenge;
  bool FLoggedIn = false;
};

/// A remote server reached through a transport of blocks: connecting makes the transport, logs
/// in when a user is named, and makes the server object ServerName. A call that fails on its way
/// (a timeout, an answer cut short or not one, the peer gone) closes the transport, so that no
/// later call reads what was meant for it: the connection is then closed, and the next use of
/// its server connects again.
class TStreamedConnection : public TCustomRemoteServer, public ISendDataBlock {
  QW_CLASS(TStreamedConnection, TCustomRemoteServer)
public:
  using TCustomRemoteServer::TCustomRemoteServer;
  ~TStreamedConnection() override;
  const AnsiString& ServerName() const { return FServerName; }
  void SetServerName(const AnsiString& Value) { FServerName = Value; }
  const AnsiString& UserName() const { return FUserName; }
  void SetUserName(const AnsiString& Value) { FUserName = Value; }
  /// Kept in memory only: it is never streamed, shown or sent.
  void SetPassword(const AnsiString& Value) { FPassword = Value; }
  /// How long, in milliseconds, a call waits for the whole of its answer (0: for ever); a change
  /// holds from the next call on.
  Integer ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(Integer Value);
  IAppServer* GetServer() override;
  Variant GetServerList() override;
  TCustomDataBlockInterpreter* GetInterpreter() const { return FInterpreter.get(); }
  /// The GUIDs of the interceptor kinds registered, as an array of strings (empty: none).
  Variant GetInterceptorList() const;
  TDataBlockPtr Send(TDataBlock& Data, bool WaitForResult) override;

protected:
  /// A new transport to the server, not connected yet, waiting ReadTimeout for its answers.
  virtual std::unique_ptr<ITransport> CreateTransport() = 0;
  /// Sees every failure of the transport (connecting, sending, receiving) before it reaches the
  /// caller. This one raises it again; one that returns leaves the failure raised as it was.
  virtual void DoError(const Exception& E);
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return FServer && FTransport; }
  /// Whether the last open reached the server (as opposed to failing after it had).
  bool TransportConnected() const { return FTransportConnected; }
  void InternalOpen();
  void InternalClose();
  void* InterfaceOf(const GUID& IID) override;

private:
  /// Makes and connects the transport; a failure passes DoError.
  void OpenTransport();
  AnsiString FServerName, FUserName, FPassword;
  Integer FReadTimeout = cDefaultReadTimeout;
  std::unique_ptr<ITransport> FTransport;
  std::unique_ptr<TDataBlockInterpreter> FInterpreter;
  std::unique_ptr<IAppServer> FServer;
  bool FTransportConnected = false;
};

class TSimpleObjectBroker;

class TSocketConnection : public TStreamedConnection {
  QW_CLASS(TSocketConnection, TStreamedConnection)
public:
  using TStreamedConnection::TStreamedConnection;
  /// With a broker, the computer to connect to is the broker's choice; one that cannot be reached
  /// is marked failed and the next is tried.
  TSimpleObjectBroker* ObjectBroker() const { return FObjectBroker; }
  void SetObjectBroker(TSimpleObjectBroker* Value);
  const AnsiString& Host() const { return FHost; }
  void SetHost(const AnsiString& Value) { FHost = Value; }
  const AnsiString& Address() const { return FAddress; }
  void SetAddress(const AnsiString& Value) { FAddress = Value; }
  Integer Port() const { return FPort; }
  void SetPort(Integer Value) { FPort = Value; }
  /// The kind of interceptor the connection's blocks pass (the server's must be the same).
  const AnsiString& InterceptGUID() const { return FInterceptGUID; }
  void SetInterceptGUID(const AnsiString& Value) { FInterceptGUID = Value; }

protected:
  std::unique_ptr<ITransport> CreateTransport() override;
  void DoConnect() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  AnsiString FHost, FAddress, FBrokered, FInterceptGUID;
  Integer FPort = 211;
  TSimpleObjectBroker* FObjectBroker = nullptr;
};

QW_ENUM(TConnectType, ctDCOM, ctSockets, ctOLEnterprise)

/// The older connection with a choice of connection type: sockets work; DCOM and OLEnterprise
/// are not available here and say so when opened.
class TMidasConnection : public TSocketConnection {
  QW_CLASS(TMidasConnection, TSocketConnection)
public:
  using TSocketConnection::TSocketConnection;
  TConnectType ConnectType() const { return FConnectType; }
  virtual void SetConnectType(TConnectType Value);
  bool UseBroker() const { return FUseBroker; }
  virtual void SetUseBroker(bool Value);

protected:
  void DoConnect() override;

private:
  TConnectType FConnectType = ctDCOM;
  bool FUseBroker = false;
};

/// The DCOM connection of old, which cannot be opened here.
class TRemoteServer : public TCustomRemoteServer {
  QW_CLASS(TRemoteServer, TCustomRemoteServer)
public:
  using TCustomRemoteServer::TCustomRemoteServer;
  IAppServer* GetServer() override;

protected:
  void DoConnect() override;
};

/// A remote server reached over HTTP: each call block is the body of a POST to URL and the answer
/// block the body of the reply. HTTPS peers are verified against the system's certificates; the
/// login is the same challenge and proof as over a socket, so the password never travels.
class TWebConnection : public TStreamedConnection {
  QW_CLASS(TWebConnection, TStreamedConnection)
public:
  using TStreamedConnection::TStreamedConnection;
  const AnsiString& URL() const { return FURL; }
  void SetURL(const AnsiString& Value) { FURL = Value; }
  const AnsiString& Proxy() const { return FProxy; }
  void SetProxy(const AnsiString& Value) { FProxy = Value; }
  const AnsiString& ProxyByPass() const { return FProxyByPass; }
  void SetProxyByPass(const AnsiString& Value) { FProxyByPass = Value; }

protected:
  std::unique_ptr<ITransport> CreateTransport() override;

private:
  AnsiString FURL = "http://server.company.com/scripts/httpsrvr.dll";
  AnsiString FProxy, FProxyByPass;
};

}  // namespace qw
