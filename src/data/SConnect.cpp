// Data blocks, their interpreter and the socket connection.
#include "data/SConnect.h"

#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/OnDemandLibrary.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "data/ObjBrkr.h"

namespace qw {

namespace {

// The libraries of the logins and of HTTP are opened by the first connection that needs them,
// not with the program: few runs use either, and HTTP's brings in some thirty others.
#define QW_CRYPTO_FUNCTIONS(X, L) \
  X(L, CRYPTO_memcmp) \
  X(L, EVP_sha256) \
  X(L, HMAC) \
  X(L, RAND_bytes)
extern TOnDemandLibrary LibCrypto;
QW_ON_DEMAND_TABLE(LibCrypto, QW_CRYPTO_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibCrypto, QW_CRYPTO_FUNCTIONS, QW_LIBCRYPTO_SONAME, "Logins to application servers")

#define QW_CURL_FUNCTIONS(X, L) \
  X(L, curl_easy_cleanup) \
  X(L, curl_easy_getinfo) \
  X(L, curl_easy_init) \
  X(L, curl_easy_perform) \
  X(L, curl_easy_setopt) \
  X(L, curl_easy_strerror) \
  X(L, curl_global_init) \
  X(L, curl_slist_append) \
  X(L, curl_slist_free_all)
extern TOnDemandLibrary LibCurl;
QW_ON_DEMAND_TABLE(LibCurl, QW_CURL_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibCurl, QW_CURL_FUNCTIONS, QW_LIBCURL_SONAME, "HTTP connections")

}  // namespace

QW_CLASS_IMPL(EInterpreterError, "SConnect")
QW_CLASS_IMPL(EInvalidDataBlock, "SConnect")
QW_CLASS_IMPL(ESocketConnectionError, "SConnect")
QW_CLASS_IMPL(TDataBlock, "SConnect")
QW_CLASS_IMPL(TSocketTransport, "SConnect")
QW_CLASS_IMPL(TTransportThread, "SConnect")
QW_CLASS_IMPL(TDataDispatch, "SConnect")
QW_CLASS_IMPL(TPacketInterceptFactory, "SConnect")
QW_CLASS_IMPL(TCustomDataBlockInterpreter, "SConnect")
QW_CLASS_IMPL(TDataBlockInterpreter, "SConnect")
QW_PUBLISHED(TStreamedConnection, "SConnect",
             Property("ReadTimeout", &TStreamedConnection::ReadTimeout, &TStreamedConnection::SetReadTimeout)
                 .Default(cDefaultReadTimeout),
             Event("AfterConnect", &TCustomConnection::AfterConnect),
             Event("AfterDisconnect", &TCustomConnection::AfterDisconnect),
             Event("BeforeConnect", &TCustomConnection::BeforeConnect),
             Event("BeforeDisconnect", &TCustomConnection::BeforeDisconnect),
             Event("OnGetUsername", &TCustomRemoteServer::OnGetUsername))
QW_CLASS_IMPL(TSocketConnection, "SConnect")
QW_CLASS_IMPL(TWebConnection, "SConnect")
QW_PUBLISHED(TMidasConnection, "MidasCon",
             Property("ConnectType", &TMidasConnection::ConnectType, &TMidasConnection::SetConnectType).Default(ctDCOM),
             Property("UseBroker", &TMidasConnection::UseBroker, &TMidasConnection::SetUseBroker).Default(false))
QW_CLASS_IMPL(TRemoteServer, "MidasCon")

// ---- Data blocks

namespace {

// The tags of values in a block: a scalar carries its variant type and its eight raw bytes.
enum : Byte { tagScalar = 1, tagString = 2, tagArray = 3 };

// Writes the low byte first whatever the byte order of the machine, so both ends read the same
// number: 0x0102 goes out as 02 01 00 00.
void PutInt32(std::string& To, uint32_t V) {
  for (int I = 0; I < 4; ++I) To.push_back(char((V >> (8 * I)) & 0xFF));
}

// The counterpart of PutInt32. It reads four bytes without any check, so the caller must know they
// are there. The pointer is to unsigned char because a byte of 0x80 or more would otherwise spread
// its sign bit over the whole result.
uint32_t GetInt32(const unsigned char* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

bool IsString(TVarType T) { return T == varOleStr || T == varString; }

// The scalars a block carries as their eight raw bytes: numbers, dates, booleans, Empty and Null.
bool IsRawScalar(TVarType T) { return T <= varDate || T == varBoolean || (T >= varShortInt && T <= 0x0015); }

}  // namespace

/// The data of a block as a stream; handed over (IgnoreStream), it keeps a copy of its own.
class TDataBlockStream : public TStream {
public:
  // The stream borrows the block and reads and writes its bytes directly. Its position FPos is its
  // own, apart from the block's reading position.
  explicit TDataBlockStream(TDataBlock* Block) : FBlock(Block) {}
  Integer Read(void* Buffer, Integer Count) override {
    const std::string& D = Data();
    // Seek allows a position beyond the end, and the block can shrink under the stream. Returning
    // here also keeps the subtraction below from wrapping round.
    if (Count <= 0 || FPos >= D.size()) return 0;
    const size_t N = std::min(size_t(Count), D.size() - FPos);
    std::memcpy(Buffer, D.data() + FPos, N);
    FPos += N;
    return Integer(N);
  }
  Integer Write(const void* Buffer, Integer Count) override {
    if (Count <= 0) return 0;
    std::string& D = Data();
    // The limit is checked before the data grows, so a refused write changes nothing.
    if (FPos + size_t(Count) > size_t(cMaxDataBlock)) throw EInterpreterError("Invalid data block size");
    // Writing beyond the end fills the gap with zero bytes. With 3 bytes of data, FPos at 5 and
    // Count 2, the data becomes 7 bytes long and bytes 3 and 4 are zero.
    if (D.size() < FPos + size_t(Count)) D.resize(FPos + size_t(Count));
    std::memcpy(D.data() + FPos, Buffer, size_t(Count));
    FPos += size_t(Count);
    return Count;
  }
  // A target before the start becomes 0, while one beyond the end is kept as it is: Read then
  // gives 0 bytes and Write fills the gap.
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    const Int64 Base = Origin == soBeginning ? 0 : Origin == soCurrent ? Int64(FPos) : Int64(Data().size());
    FPos = size_t(std::max<Int64>(Base + Offset, 0));
    return Int64(FPos);
  }
  // Leaves FPos alone, so after a shrink it may lie beyond the end, which Read and Write both
  // allow for.
  void SetSize(Int64 NewSize) override {
    if (NewSize < 0 || NewSize > cMaxDataBlock) throw EInterpreterError("Invalid data block size");
    Data().resize(size_t(NewSize));
  }
  /// Keeps a copy of the block's data and leaves the block.
  void Detach() {
    FOwn = FBlock->FBytes;
    FBlock = nullptr;
  }

private:
  // Reads and writes go through here, so the stream works the same on the block's bytes and, once
  // detached, on its own copy.
  std::string& Data() { return FBlock ? FBlock->FBytes : FOwn; }
  // Null once the stream is detached; from then on FOwn holds the data.
  TDataBlock* FBlock;
  std::string FOwn;
  size_t FPos = 0;
};

// Frees the stream unless IgnoreStream handed it over; FStream is null in that case.
TDataBlock::~TDataBlock() { delete FStream; }

// Made at the first call and the same one afterwards. The block owns it, so a caller must not free
// it unless it calls IgnoreStream first.
TStream* TDataBlock::GetStream() {
  if (!FStream) FStream = new TDataBlockStream(this);
  return FStream;
}

// From here on the caller owns the stream. FStream is cleared so that the destructor does not free
// it, and the next GetStream makes a new one.
void TDataBlock::IgnoreStream() {
  if (FStream) std::exchange(FStream, nullptr)->Detach();
}

// Takes the header and as much of the contents as is there, and returns how many bytes are still
// to come. If the header says 100 and 40 bytes follow it, those 40 are kept and 60 is returned.
// With CheckLen set, a short block is an error instead.
Integer TDataBlock::InitData(const void* Data, Integer DataLen, bool CheckLen) {
  const auto* P = static_cast<const unsigned char*>(Data);
  // A null pointer or a negative length counts as no data, which the header check below then
  // handles.
  DataLen = P ? std::max(DataLen, 0) : 0;
  if (DataLen < BytesReserved()) {
    if (CheckLen) throw EInterpreterError("Invalid data block: shorter than its header");
    // The block keeps its earlier contents here, and the 0 does not mean that a whole block was
    // taken.
    return 0;
  }
  const uint32_t Sig = GetInt32(P), Size = GetInt32(P + 4);
  // Checked while the size is still unsigned. A size within the limit also fits the Integer that
  // is returned.
  if (Size > uint32_t(cMaxDataBlock)) throw EInterpreterError("Invalid data block size");
  // Bytes beyond the size in the header are left out, so a buffer longer than its block does no
  // harm to the contents.
  const uint32_t Given = std::min(Size, uint32_t(DataLen - BytesReserved()));
  if (CheckLen && Given < Size) throw EInterpreterError("Invalid data block: shorter than its header says");
  FSignature = Integer(Sig);
  FBytes.assign(reinterpret_cast<const char*>(P) + BytesReserved(), Given);
  FReadPos = 0;
  return Integer(Size - Given);
}

void* TDataBlock::InterfaceOf(const GUID& IID) {
  if (IID == IDataBlock::IID) return static_cast<IDataBlock*>(this);
  return TObject::InterfaceOf(IID);
}

// Growing adds zero bytes at the end.
void TDataBlock::SetSize(Integer Value) {
  if (Value < 0 || Value > cMaxDataBlock) throw EInterpreterError("Invalid data block size");
  FBytes.resize(size_t(Value));
  // Read and ReadValue subtract the reading position from the size, so a shrink must pull it back
  // to the new end.
  FReadPos = std::min(FReadPos, FBytes.size());
}

void TDataBlock::Clear() {
  FBytes.clear();
  FReadPos = 0;
  FSignature = 0;
}

// Appends at the end wherever the reading position stands, so a block can be written and then read
// from its start without a rewind.
Integer TDataBlock::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  FBytes.append(static_cast<const char*>(Buffer), size_t(Count));
  return Count;
}

// Gives what is left when less than Count remains, and 0 at the end. ReadValue moves the same
// position, so raw reads and variants can follow one another.
Integer TDataBlock::Read(void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  const size_t N = std::min(size_t(Count), FBytes.size() - FReadPos);
  std::memcpy(Buffer, FBytes.data() + FReadPos, N);
  FReadPos += N;
  return Integer(N);
}

void TDataBlock::WriteVariant(const Variant& Value) { WriteValue(Value, 0); }

// Each value starts with a tag byte. A scalar follows with four bytes of type and eight of value,
// 13 bytes in all. A string has a flag byte, a four-byte length and its text, so "ab" takes 8
// bytes. An array has a four-byte count and then its elements, each a complete value. ReadValue
// must be changed together with this.
void TDataBlock::WriteValue(const Variant& Value, Integer Depth) {
  const TVarType T = VarType(Value);
  if (VarIsArray(Value)) {
    // ReadValue has the same limit, so an array too deep for the peer is refused before it is
    // sent.
    if (Depth >= cMaxArrayDepth) throw EInterpreterError("Arrays nested this deep cannot be sent");
    const Integer Low = VarArrayLowBound(Value, 1), High = VarArrayHighBound(Value, 1);
    FBytes.push_back(char(tagArray));
    // The count goes out, not the bounds. An array from 1 to 3 is sent as 3 elements, and an empty
    // one, whose high bound is one below its low bound, as 0.
    PutInt32(FBytes, uint32_t(High - Low + 1));
    for (Integer I = Low; I <= High; ++I) WriteValue(VarArrayGet(Value, {I}), Depth + 1);
  } else if (IsString(T)) {
    const AnsiString Text = Value.AsString();
    FBytes.push_back(char(tagString));
    // Tells the reader whether to give back a wide string; the text itself is written the same way
    // for both string types.
    FBytes.push_back(char(T == varOleStr));
    PutInt32(FBytes, uint32_t(Text.size()));
    FBytes += Text;
  } else if (IsRawScalar(T)) {
    FBytes.push_back(char(tagScalar));
    PutInt32(FBytes, T);
    // The shift below works on the unsigned value, so a negative number goes out bit for bit, low
    // byte first.
    const Int64 Raw = Value.RawInt64();
    for (int I = 0; I < 8; ++I) FBytes.push_back(char((UInt64(Raw) >> (8 * I)) & 0xFF));
  } else {
    throw EInterpreterError("A value of this type cannot be sent");
  }
}

Variant TDataBlock::ReadVariant() { return ReadValue(0); }

// Reads one value and moves the reading position past it. Damaged data raises EInvalidDataBlock,
// which InterpretData tells apart from other errors; the position then stays wherever the reading
// stopped.
Variant TDataBlock::ReadValue(Integer Depth) {
  // Steps over the next N bytes and returns where they start, or throws if fewer are left. The
  // pointer goes into FBytes itself, so it holds just until the bytes change.
  auto Need = [&](size_t N) {
    if (FBytes.size() - FReadPos < N) throw EInvalidDataBlock("Invalid data block: it ends inside a value");
    const auto* P = reinterpret_cast<const unsigned char*>(FBytes.data() + FReadPos);
    FReadPos += N;
    return P;
  };
  const Byte Tag = *Need(1);
  switch (Tag) {
    case tagScalar: {
      const uint32_t T = GetInt32(Need(4));
      // Only the types whose eight bytes are the value itself: any other type would take them
      // for a pointer of the peer's choosing.
      if (T > 0xFFFF || !IsRawScalar(TVarType(T)))
        throw EInvalidDataBlock("Invalid data block: a value of type " + std::to_string(T));
      const unsigned char* P = Need(8);
      // Put together in the order WriteValue took it apart, low byte first.
      UInt64 Raw = 0;
      for (int I = 0; I < 8; ++I) Raw |= UInt64(P[I]) << (8 * I);
      return Variant::FromRaw(TVarType(T), Int64(Raw));
    }
    case tagString: {
      const bool Wide = *Need(1) != 0;
      const uint32_t N = GetInt32(Need(4));
      // The length is the peer's word, so Need compares it with the bytes left before a string of
      // that length is made.
      const char* P = reinterpret_cast<const char*>(Need(N));
      Variant Text(AnsiString(P, N));
      return Wide ? VarAsType(Text, varOleStr) : Text;
    }
    case tagArray: {
      // Each level of nesting is one more recursive call, so the limit keeps a block from using up
      // the stack.
      if (Depth >= cMaxArrayDepth) throw EInvalidDataBlock("Invalid data block: arrays nested too deep");
      const uint32_t N = GetInt32(Need(4));
      // An element takes at least its tag byte, so a count above the bytes left cannot be true. A
      // count of 1000000 with 10 bytes left is refused here, before Items reserves room for it.
      if (N > FBytes.size() - FReadPos) throw EInvalidDataBlock("Invalid data block: array too long");
      std::vector<Variant> Items;
      Items.reserve(N);
      for (uint32_t I = 0; I < N; ++I) Items.push_back(ReadValue(Depth + 1));
      return VarArrayOf(Items);
    }
    default:
      throw EInvalidDataBlock("Invalid data block: unknown value tag");
  }
}

// Puts the header in front of the contents: four bytes of signature, four of size, then the bytes.
// The size does not count the eight header bytes. ReadDataBlock takes the same form apart.
std::string TDataBlock::Frame() const {
  std::string Out;
  Out.reserve(8 + FBytes.size());
  PutInt32(Out, uint32_t(FSignature));
  PutInt32(Out, uint32_t(FBytes.size()));
  Out += FBytes;
  return Out;
}

// Read must fill the whole length it is asked for or return false. If it fails on the header the
// result is null, meaning that no block came; a failure after the header is an error, since a
// block had begun.
TDataBlockPtr ReadDataBlock(const std::function<bool(void*, size_t)>& Read, Integer MaxSize) {
  unsigned char Header[8];
  if (!Read(Header, sizeof Header)) return nullptr;
  const uint32_t Sig = GetInt32(Header), Size = GetInt32(Header + 4);
  // The second-lowest byte tells a call from a result. The low byte, which holds the action, is
  // left for the receiver to judge.
  if ((Sig & 0xFF00) != CallSig && (Sig & 0xFF00) != ResultSig) throw EInterpreterError("Invalid data block signature");
  // A negative MaxSize counts as 0 and one above cMaxDataBlock as cMaxDataBlock, so a caller can
  // lower the limit but not raise it.
  if (Size > uint32_t(std::clamp(MaxSize, 0, cMaxDataBlock))) throw EInvalidDataBlock("Invalid data block size");
  // The header is the peer's word only: the bytes are taken as they come, a piece at a time.
  constexpr size_t cPiece = 64 * 1024;
  std::string Bytes;
  while (Bytes.size() < Size) {
    // A block of 150000 bytes is read in pieces of 65536, 65536 and 18928. Memory grows with what
    // has arrived, not with what the header promised.
    const size_t Have = Bytes.size(), N = std::min<size_t>(cPiece, Size - Have);
    Bytes.resize(Have + N);
    if (!Read(Bytes.data() + Have, N)) throw EInterpreterError("Invalid data block: the stream ended inside it");
  }
  auto Block = std::make_unique<TDataBlock>();
  Block->SetSignature(Integer(Sig));
  Block->SetBytes(std::move(Bytes));
  return Block;
}

// ---- Packet interceptors

namespace {
// One registered kind of interceptor: the GUID it is asked for by, the text shown for it and the
// function that makes one.
struct TInterceptKind {
  AnsiString GUID, Description;
  TPacketInterceptFactory::TCreate Create;
};
std::vector<TInterceptKind>& InterceptKinds() {
  // Built at the first call, so a kind registered while the program's static objects are still
  // being set up finds the list ready.
  static std::vector<TInterceptKind> Kinds;
  return Kinds;
}
}  // namespace

// Registering a GUID again replaces the earlier entry, so a GUID stands in the list once. Letter
// case makes no difference.
void TPacketInterceptFactory::Register(const AnsiString& GUID, const AnsiString& Description, TCreate Create) {
  Unregister(GUID);
  InterceptKinds().push_back({GUID, Description, std::move(Create)});
}

void TPacketInterceptFactory::Unregister(const AnsiString& GUID) {
  std::erase_if(InterceptKinds(), [&](const TInterceptKind& K) { return SameText(K.GUID, GUID); });
}

// A kind whose function returns null counts as unknown, so the result is not null.
std::unique_ptr<IDataIntercept> TPacketInterceptFactory::Create(const AnsiString& GUID) {
  for (const TInterceptKind& K : InterceptKinds())
    if (SameText(K.GUID, GUID))
      if (auto Made = K.Create()) return Made;
  throw ESocketConnectionError("Unknown packet interceptor " + GUID);
}

void TPacketInterceptFactory::GetList(TStrings* List) {
  if (!List) return;
  List->Clear();
  // GetInterceptorList takes the GUID back as the value after the "=", so the order of the two
  // parts matters.
  for (const TInterceptKind& K : InterceptKinds()) List->Add(K.Description + "=" + K.GUID);
}

// ---- The socket transport

IDataIntercept* TSocketTransport::Intercept() {
  // Made when the first block passes and kept from then on. Without a GUID the result is null, and
  // blocks travel unchanged.
  if (!FIntercept && !FInterceptGUID.empty()) FIntercept = TPacketInterceptFactory::Create(FInterceptGUID);
  return FIntercept.get();
}

TSocketTransport::~TSocketTransport() { SetConnected(false); }

void* TSocketTransport::InterfaceOf(const GUID& IID) {
  if (IID == ITransport::IID) return static_cast<ITransport*>(this);
  return TObject::InterfaceOf(IID);
}

// Opens or closes the socket. Opening either ends with a connected socket or throws with FSocket
// still negative, so a failed attempt can simply be repeated.
void TSocketTransport::SetConnected(bool Value) {
  // Asking for the present state does nothing, so a new host, address or port takes effect at the
  // next opening.
  if (Value == GetConnected()) return;
  if (!Value) {
    ::close(FSocket);
    FSocket = -1;
    return;
  }
  // An address wins over a host name when both are set.
  const AnsiString& Where = FAddress.empty() ? FHost : FAddress;
  if (Where.empty()) throw ESocketConnectionError("Missing host or address of the application server");
  addrinfo Hints{};
  // Both IPv4 and IPv6 addresses are wanted.
  Hints.ai_family = AF_UNSPEC;
  // Without a socket type the lookup would return each address several times, once for each type.
  Hints.ai_socktype = SOCK_STREAM;
  addrinfo* Found = nullptr;
  const std::string Service = std::to_string(FPort);
  if (int E = ::getaddrinfo(Where.c_str(), Service.c_str(), &Hints, &Found); E != 0)
    throw ESocketConnectionError("Cannot find " + Where + ": " + ::gai_strerror(E));
  int Err = 0;
  // Tries the addresses in the order the lookup gave them; the first that accepts sets FSocket and
  // so ends the loop.
  for (addrinfo* A = Found; A && FSocket < 0; A = A->ai_next) {
    // SOCK_CLOEXEC keeps the socket from passing to programs this process starts, where it would
    // hold the connection open after it is closed here.
    int S = ::socket(A->ai_family, A->ai_socktype | SOCK_CLOEXEC, A->ai_protocol);
    if (S < 0) continue;
    if (::connect(S, A->ai_addr, A->ai_addrlen) == 0) {
      FSocket = S;
    } else {
      // Taken before close, which may set errno itself.
      Err = errno;
      ::close(S);
    }
  }
  ::freeaddrinfo(Found);
  if (FSocket < 0)
    throw ESocketConnectionError("Cannot connect to " + Where + ":" + Service + ": " + std::strerror(Err));
  // The traffic is a request and then its answer, so a small block should leave at once and not
  // wait to be joined with later data.
  int One = 1;
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
}

// Waits for one whole block. If the connection ends before a header has come, the result is null,
// or an error when WaitForInput is set. A timeout is an error either way.
TDataBlockPtr TSocketTransport::Receive(bool WaitForInput, Integer) {
  if (FSocket < 0) throw ESocketConnectionError("Socket connection closed");
  // The limit is the whole block's: a peer that sends a byte now and then does not stretch it.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point Deadline = Clock::now() + std::chrono::milliseconds(FReadTimeout);
  auto Read = [&](void* To, size_t N) {
    auto* P = static_cast<char*>(To);
    while (N) {
      // Without a timeout there is no poll, and recv blocks until data comes or the connection
      // ends.
      if (FReadTimeout > 0) {
        // Rounded up, so that 0.4 ms left still waits 1 ms; cut down to 0 it would end the wait
        // before the deadline.
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        pollfd Wait{FSocket, POLLIN, 0};
        const int Ready = Left > 0 ? ::poll(&Wait, 1, int(Left)) : 0;
        // Goes back to compute the time left anew, so interrupting signals do not lengthen the
        // wait.
        if (Ready < 0 && errno == EINTR) continue;
        // Covers both a poll that ran out and a deadline that had already passed, in which case
        // poll is not called.
        if (Ready == 0)
          throw ESocketConnectionError("The peer sent no whole block within " + std::to_string(FReadTimeout) + " ms");
      }
      const ssize_t Got = ::recv(FSocket, P, N, 0);
      if (Got < 0 && errno == EINTR) continue;
      // 0 means that the peer closed the connection, a negative number that reading failed.
      // ReadDataBlock turns the false into null or an error, depending on whether the header was
      // complete.
      if (Got <= 0) return false;
      P += Got;
      N -= size_t(Got);
    }
    return true;
  };
  TDataBlockPtr Block = ReadDataBlock(Read, FMaxBlockSize);
  if (!Block && WaitForInput) throw ESocketConnectionError("Socket connection closed by the application server");
  if (Block)
    if (IDataIntercept* I = Intercept()) I->DataIn(*Block);
  return Block;
}

// Writes the whole frame or throws. The result counts the eight header bytes and whatever the
// interceptor made of the contents.
Integer TSocketTransport::Send(const TDataBlock& Data) {
  if (FSocket < 0) throw ESocketConnectionError("Socket connection closed");
  std::string Frame;
  if (IDataIntercept* I = Intercept()) {
    // The interceptor may rewrite the block, and Data belongs to the caller, so it is given a
    // copy.
    TDataBlock Out;
    Out.SetSignature(Data.Signature());
    Out.SetBytes(Data.Bytes());
    I->DataOut(Out);
    Frame = Out.Frame();
  } else {
    Frame = Data.Frame();
  }
  size_t Done = 0;
  // send may take just part of the data, so the loop goes on from where it stopped.
  while (Done < Frame.size()) {
    // With MSG_NOSIGNAL a closed connection comes back as an error; otherwise SIGPIPE would by
    // default end the program.
    const ssize_t Put = ::send(FSocket, Frame.data() + Done, Frame.size() - Done, MSG_NOSIGNAL);
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) throw ESocketConnectionError(AnsiString("Socket send failed: ") + std::strerror(errno));
    Done += size_t(Put);
  }
  return Integer(Frame.size());
}

// ---- The transport thread

TTransportThread::TTransportThread(Cardinal AHandle, ITransport* Transport)
    : TThread(true), FHandle(AHandle), FTransport(Transport) {
  // The number is counted, not a system handle. The counter is atomic because threads may be made
  // from several threads at once.
  static std::atomic<Cardinal> Next{1};
  FSemaphore = Next++;
  // Everything the thread uses is in place: it may run now, however the object was made.
  Start();
}

// Stops the thread also when the object is destroyed without BeforeDestruction having been called.
// The lock and the queue that Execute uses are members of this class, so this must happen before
// they go.
TTransportThread::~TTransportThread() { TTransportThread::BeforeDestruction(); }

// FStopped is set under the lock, so Execute cannot miss it between testing its condition and
// going to sleep. The lock is let go before the base's part, because Execute needs it to see the
// flag and leave its loop.
void TTransportThread::BeforeDestruction() {
  {
    std::lock_guard Guard(FLock);
    FStopped = true;
  }
  FChanged.notify_all();
  TThread::BeforeDestruction();
}

// Hands the block to the thread and blocks until the thread is done with it, also when no result
// is wanted; the answer is then null. Since this call outlasts the request, R can live on its
// stack while the queue holds a pointer to it.
TDataBlockPtr TTransportThread::Send(const TDataBlock& Data, bool WaitForResult) {
  TRequest R;
  R.Data = std::make_unique<TDataBlock>();
  R.Data->SetSignature(Data.Signature());
  R.Data->SetBytes(Data.Bytes());
  R.Wait = WaitForResult;
  std::unique_lock Guard(FLock);
  // Tested under the same lock that guards the queue. Execute leaves its loop with FStopped set
  // and the queue empty, so no request can slip in after that.
  if (FStopped || !FTransport) throw ESocketConnectionError("The transport thread has ended");
  FQueue.push_back(&R);
  FChanged.notify_all();
  // Callers and the thread wait on the same condition variable, so each wake-up is checked against
  // the caller's own request.
  FChanged.wait(Guard, [&] { return R.Done; });
  // What went wrong in the thread is raised here, in the caller's thread, with its original type.
  if (R.Error) std::rethrow_exception(R.Error);
  return std::move(R.Answer);
}

// Connects once, then serves the queued requests one at a time in the order they came. The
// transport is used without the lock, which works because the thread that runs this is the one
// that uses it.
void TTransportThread::Execute() {
  std::exception_ptr Failure;
  try {
    if (FTransport && !FTransport->GetConnected()) FTransport->SetConnected(true);
  } catch (...) {
    // A failed connection does not end the thread. The error is kept and given to each request, so
    // the callers learn why.
    Failure = std::current_exception();
  }
  std::unique_lock Guard(FLock);
  for (;;) {
    FChanged.wait(Guard, [&] { return FStopped || !FQueue.empty(); });
    // An empty queue after the wait means FStopped. Requests queued before the stop are still
    // served first.
    if (FQueue.empty()) break;
    TRequest* R = FQueue.front();
    FQueue.pop_front();
    // The lock is open during the network traffic, so other callers can queue their requests
    // meanwhile.
    Guard.unlock();
    try {
      if (Failure) std::rethrow_exception(Failure);
      FTransport->Send(*R->Data);
      if (R->Wait) R->Answer = FTransport->Receive(true, 0);
    } catch (...) {
      R->Error = std::current_exception();
    }
    Guard.lock();
    // Set under the lock and after Answer or Error. Once the lock is let go, the caller may return
    // and R is gone, so nothing may touch it after this turn.
    R->Done = true;
    FChanged.notify_all();
  }
  // Whoever still waits hears that the thread ended.
  for (TRequest* R : FQueue) {
    R->Error = std::make_exception_ptr(ESocketConnectionError("The transport thread has ended"));
    R->Done = true;
  }
  FQueue.clear();
  FChanged.notify_all();
}

// ---- The interpreter

namespace {

// The cryptography library, opened for the first login; an error that says why when it cannot be.
void OpenCrypto() {
  if (!LibCrypto.Open()) throw EInterpreterError("Logins cannot be proved: " + LibCrypto.Error());
}

// The HMAC-SHA-256 of the challenge with the password as its key, 32 bytes long. CallLogin sends
// it and DoCustomAction computes it again to compare, so the password itself does not cross the
// connection.
std::string Proof(std::string_view Password, std::string_view Challenge) {
  // Must come first: the functions used below are found by opening the library.
  OpenCrypto();
  unsigned char Out[EVP_MAX_MD_SIZE];
  unsigned int Len = 0;
  HMAC(EVP_sha256(), Password.data(), int(Password.size()), reinterpret_cast<const unsigned char*>(Challenge.data()),
       Challenge.size(), Out, &Len);
  return std::string(reinterpret_cast<char*>(Out), Len);
}

/// An application server on the far end of an interpreter.
class TRemoteAppServer : public TDataDispatch, public IAppServer, public IServerMethods {
public:
  TRemoteAppServer(TDataBlockInterpreter* Interpreter, Integer Index)
      : TDataDispatch(Interpreter, Index) {}
  // The parameters travel as a list in the order of the declaration, and Invoke overwrites the
  // list with what the server left in it. Output parameters are then copied back by position, here
  // 3 and 4, which InvokeAppServer must match. If Invoke throws, the caller's variables keep their
  // values.
  Variant AS_ApplyUpdates(const AnsiString& ProviderName, const Variant& Delta, Integer MaxErrors,
                          Integer& ErrorCount, Variant& OwnerData) override {
    std::vector<Variant> P{ProviderName, Delta, MaxErrors, ErrorCount, OwnerData};
    Variant R = Invoke(diApplyUpdates, P);
    ErrorCount = P[3].AsInteger();
    OwnerData = P[4];
    return R;
  }
  Variant AS_GetRecords(const AnsiString& ProviderName, Integer Count, Integer& RecsOut, Integer Options,
                        const AnsiString& CommandText, Variant& Params, Variant& OwnerData) override {
    std::vector<Variant> P{ProviderName, Count, RecsOut, Options, CommandText, Params, OwnerData};
    Variant R = Invoke(diGetRecords, P);
    // Positions 2, 5 and 6 of the list are RecsOut, Params and OwnerData.
    RecsOut = P[2].AsInteger();
    Params = P[5];
    OwnerData = P[6];
    return R;
  }
  Variant AS_DataRequest(const AnsiString& ProviderName, const Variant& Data) override {
    std::vector<Variant> P{ProviderName, Data};
    return Invoke(diDataRequest, P);
  }
  Variant AS_GetProviderNames() override {
    std::vector<Variant> P;
    return Invoke(diGetProviderNames, P);
  }
  Variant AS_GetParams(const AnsiString& ProviderName, Variant& OwnerData) override {
    std::vector<Variant> P{ProviderName, OwnerData};
    Variant R = Invoke(diGetParams, P);
    OwnerData = P[1];
    return R;
  }
  Variant AS_RowRequest(const AnsiString& ProviderName, const Variant& Row, Integer RequestType,
                        Variant& OwnerData) override {
    std::vector<Variant> P{ProviderName, Row, RequestType, OwnerData};
    Variant R = Invoke(diRowRequest, P);
    OwnerData = P[3];
    return R;
  }
  void AS_Execute(const AnsiString& ProviderName, const AnsiString& CommandText, Variant& Params,
                  Variant& OwnerData) override {
    std::vector<Variant> P{ProviderName, CommandText, Params, OwnerData};
    // The answer has a result here too, an unassigned one, which is dropped.
    Invoke(diExecute, P);
    Params = P[2];
    OwnerData = P[3];
  }
  // The names of the fixed calls are answered here without a trip to the server; for any other
  // name the server is asked.
  Integer IDOfName(std::string_view Name) override {
    const Integer Known = AppServerDispID(Name);
    return Known >= 0 ? Known : TDataDispatch::IDOfName(Name);
  }
  Variant InvokeMethod(Integer DispID, std::vector<Variant>& Params) override { return Invoke(DispID, Params); }
};

}  // namespace

TCustomDataBlockInterpreter::~TCustomDataBlockInterpreter() {
  // Dispatches may outlive the interpreter. With the pointer cleared, their calls raise an error
  // and their destructors send nothing, instead of using a freed object.
  for (TDataDispatch* D : FDispatches) D->FInterpreter = nullptr;
}

// Null and a dispatch already in the list are ignored. The list does not own its entries.
void TCustomDataBlockInterpreter::AddDispatch(TDataDispatch* Value) {
  if (Value && std::find(FDispatches.begin(), FDispatches.end(), Value) == FDispatches.end())
    FDispatches.push_back(Value);
}

void TCustomDataBlockInterpreter::RemoveDispatch(TDataDispatch* Value) {
  std::erase(FDispatches, Value);
}

HRESULT TCustomDataBlockInterpreter::CallGetIDsOfNames(Integer DispatchIndex, const GUID&, const WideString* Names,
                                                       Integer NameCount, LCID, DISPID* DispIDs) {
  if (NameCount < 1 || !Names || !DispIDs) return E_INVALIDARG;
  std::fill(DispIDs, DispIDs + NameCount, DISPID_UNKNOWN);
  DispIDs[0] = CallGetIDOfName(DispatchIndex, WideToUtf8(Names[0]));
  // Just the first name, the method's, is looked up. Further names would be those of arguments,
  // which stay DISPID_UNKNOWN, so a request with more than one name reports failure even when
  // DispIDs[0] was found.
  return DispIDs[0] == DISPID_UNKNOWN || NameCount > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT TCustomDataBlockInterpreter::CallInvoke(Integer DispatchIndex, DISPID DispID, const GUID&, LCID, Word Flags,
                                                DISPPARAMS& Params, Variant* VarResult, EXCEPINFO* ExcepInfo,
                                                Cardinal* ArgErr) {
  if (ArgErr) *ArgErr = 0;
  // By the rules of automation, a property assignment passes its new value as one named argument.
  // That one is let through; other named arguments are refused.
  const bool Put = (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (Params.NamedArgCount > (Put ? 1u : 0u)) return DISP_E_NONAMEDARGS;
  if (Params.ArgCount && !Params.Args) return E_INVALIDARG;
  return InvokeInCallOrder(Params, VarResult, ExcepInfo,
                           [&](std::vector<Variant>& Args) { return CallInvoke(DispatchIndex, DispID, Args); });
}

// Automation passes arguments last first, while Call wants them in the order of the declaration.
// This turns them round, makes the call and brings changed values back. An Exception becomes
// DISP_E_EXCEPTION with its message in Info.
HRESULT InvokeInCallOrder(DISPPARAMS& Params, Variant* Result, EXCEPINFO* Info,
                          const std::function<Variant(std::vector<Variant>&)>& Call) {
  try {
    std::vector<Variant> Args;
    Args.reserve(Params.ArgCount);
    // Counts down to 0 without the unsigned index passing below it. Of three arguments,
    // Params.Args[2] becomes Args[0]. References are followed, so Call gets plain values.
    for (Cardinal I = Params.ArgCount; I-- > 0;) Args.push_back(DerefVariant(Params.Args[I]));
    Variant Answer = Call(Args);
    // Undoes the reversal: with three arguments, Args[0] goes back to Params.Args[2]. Arguments
    // passed by value are left alone. Call must not shorten Args.
    for (Cardinal I = 0; I < Params.ArgCount; ++I)
      if (Variant& Given = Params.Args[Params.ArgCount - 1 - I]; VarIsByRef(Given)) DerefVariant(Given) = Args[I];
    if (Result) *Result = Answer;
    return S_OK;
  } catch (const Exception& E) {
    if (Info) Info->Description = Utf8ToWide(E.Message);
    return DISP_E_EXCEPTION;
  }
}

// The opposite of InvokeInCallOrder: it lists references to Args, last argument first. The result
// points into Refs and Refs into Args, so both must outlive the call and neither may grow
// meanwhile.
DISPPARAMS ParamsByReference(std::vector<Variant>& Args, std::vector<Variant>& Refs) {
  Refs.clear();
  for (size_t At = Args.size(); At-- > 0;) Refs.push_back(VarByRef(Args[At]));
  return DISPPARAMS{Refs.data(), nullptr, Cardinal(Refs.size()), 0};
}

void TCustomDataBlockInterpreter::RegisterServerClass(TServerClass Class) {
  // An entry with the same name or the same class goes, so both stay unique. One registration can
  // therefore replace two earlier entries.
  std::erase_if(FClasses, [&](const TServerClass& C) { return SameText(C.Name, Class.Name) || C.ClassID == Class.ClassID; });
  FClasses.push_back(std::move(Class));
}

bool TCustomDataBlockInterpreter::CanCreateObject(const GUID& ClassID) {
  return std::any_of(FClasses.begin(), FClasses.end(), [&](const TServerClass& C) { return C.ClassID == ClassID; });
}

// A class registered without a function, or whose function returns null, ends in the same error as
// an unknown one.
Variant TCustomDataBlockInterpreter::InternalCreateObject(const GUID& ClassID) {
  for (const TServerClass& C : FClasses)
    if (C.ClassID == ClassID)
      if (ComPtr<IDispatch> Made = C.Create ? C.Create() : nullptr) return Variant(Made.Get());
  throw EInterpreterError("No object of the class " + GUIDToString(ClassID) + " can be made");
}

// The peer may give a class as a GUID or by its registered name. Either way CanCreateObject is
// asked before anything is made.
Variant TCustomDataBlockInterpreter::CreateObject(std::string_view Name) {
  GUID ClassID{};
  if (!TryStringToGUID(Name, ClassID)) {
    auto Found = std::find_if(FClasses.begin(), FClasses.end(), [&](const TServerClass& C) { return SameText(C.Name, Name); });
    if (Found == FClasses.end()) throw EInterpreterError("Unknown application server \"" + AnsiString(Name) + "\"");
    ClassID = Found->ClassID;
  }
  if (!CanCreateObject(ClassID))
    throw EInterpreterError("Objects of the class " + GUIDToString(ClassID) + " cannot be created here");
  return InternalCreateObject(ClassID);
}

// Keeps the object alive for the peer, which gets just a number to name it by. ReleaseObject with
// that number lets it go.
Integer TCustomDataBlockInterpreter::StoreObject(const Variant& Value) {
  const Variant& V = DerefVariant(Value);
  ComPtr<IDispatch> Object(V.Type() == varDispatch ? static_cast<IDispatch*>(V.AsInterface()) : nullptr);
  if (!Object) throw EInterpreterError("Only an automation object can be kept for the peer");
  std::lock_guard Hold(FObjectsLock);
  const Integer ID = FNextIndex++;
  FObjects[ID].Object = std::move(Object);
  return ID;
}

// Returns a reference of the caller's own and counts a lock, which UnlockObject must take back
// with the same reference. An object already released can no longer be locked, even while earlier
// calls still use it.
ComPtr<IDispatch> TCustomDataBlockInterpreter::LockObject(Integer ID) {
  std::lock_guard Hold(FObjectsLock);
  auto Found = FObjects.find(ID);
  if (Found == FObjects.end() || Found->second.Released) throw EInterpreterError("Unknown object " + std::to_string(ID));
  ++Found->second.Locks;
  return Found->second.Object;
}

void TCustomDataBlockInterpreter::UnlockObject(Integer ID, IDispatch* Disp) {
  ComPtr<IDispatch> Last;  // freed once the list is let go
  std::lock_guard Hold(FObjectsLock);
  auto Found = FObjects.find(ID);
  if (Found == FObjects.end() || Found->second.Locks == 0 || Found->second.Object.Get() != Disp)
    throw EInterpreterError("Object " + std::to_string(ID) + " is not locked by that reference");
  // The last lock on an object that was released in the meantime takes it out of the list,
  // finishing what ReleaseObject had to put off.
  if (--Found->second.Locks == 0 && Found->second.Released) {
    Last = std::move(Found->second.Object);
    FObjects.erase(Found);
  }
}

void TCustomDataBlockInterpreter::ReleaseObject(Integer ID) {
  // Declared before the guard and so destroyed after it: the object's own destructor runs with the
  // list unlocked and may call back into the interpreter.
  ComPtr<IDispatch> Last;
  std::lock_guard Hold(FObjectsLock);
  auto Found = FObjects.find(ID);
  // Releasing an unknown number, or the same one twice, does nothing.
  if (Found == FObjects.end()) return;
  // A call is still using the object, so it is just marked, and UnlockObject removes it at the
  // last unlock.
  if (Found->second.Locks > 0) {
    Found->second.Released = true;
    return;
  }
  Last = std::move(Found->second.Object);
  FObjects.erase(Found);
}

TDataDispatch::TDataDispatch(TCustomDataBlockInterpreter* Interpreter, Integer DispatchIndex)
    : FInterpreter(Interpreter), FDispatchIndex(DispatchIndex) {
  // Being in the interpreter's list is what gets FInterpreter cleared when the interpreter goes
  // first.
  if (FInterpreter) FInterpreter->AddDispatch(this);
}

// Tells the server that its object is no longer needed. The interpreter must still have its
// transport for that to arrive, which is why InternalClose frees the server object first.
TDataDispatch::~TDataDispatch() {
  if (!FInterpreter) return;
  FInterpreter->RemoveDispatch(this);
  try {
    FInterpreter->CallFreeObject(FDispatchIndex);
  } catch (const Exception&) {
    // The connection is gone with the object.
  }
}

Integer TDataDispatch::IDOfName(std::string_view Name) {
  if (!FInterpreter) throw EInterpreterError("The connection to the application server is closed");
  return FInterpreter->CallGetIDOfName(FDispatchIndex, Name);
}

Variant TDataDispatch::Invoke(Integer DispID, std::vector<Variant>& Params) {
  if (!FInterpreter) throw EInterpreterError("The connection to the application server is closed");
  return FInterpreter->CallInvoke(FDispatchIndex, DispID, Params);
}

// Letter case makes no difference. The -1 for other names is also the value of DISPID_UNKNOWN,
// which GetIDsOfNames relies on.
Integer AppServerDispID(std::string_view Name) {
  static const std::pair<const char*, Integer> Calls[] = {
      {"AS_ApplyUpdates", diApplyUpdates}, {"AS_GetRecords", diGetRecords},
      {"AS_DataRequest", diDataRequest},   {"AS_GetProviderNames", diGetProviderNames},
      {"AS_GetParams", diGetParams},       {"AS_RowRequest", diRowRequest},
      {"AS_Execute", diExecute}};
  for (const auto& [Call, ID] : Calls)
    if (SameText(Name, Call)) return ID;
  return -1;
}

// The serving side of TRemoteAppServer. P has one entry for each parameter of the method, output
// ones included, and the count must match exactly. Results of output parameters are left in P for
// the caller to send back.
Variant InvokeAppServer(IAppServer* App, Integer DispID, std::vector<Variant>& P) {
  auto Need = [&](size_t N) {
    if (P.size() != N) throw EInterpreterError("Wrong number of parameters");
  };
  auto Text = [&](size_t I) { return P[I].AsString(); };
  switch (DispID) {
    case diApplyUpdates: {
      Need(5);
      // The count that was sent is not passed on: it starts at 0, and the server's own count goes
      // into position 3.
      Integer Errors = 0;
      // P[4] is passed by reference, so the method changes the list entry itself and nothing needs
      // copying back.
      Variant R = App->AS_ApplyUpdates(Text(0), P[1], P[2].AsInteger(), Errors, P[4]);
      P[3] = Errors;
      return R;
    }
    case diGetRecords: {
      Need(7);
      Integer RecsOut = 0;
      Variant R = App->AS_GetRecords(Text(0), P[1].AsInteger(), RecsOut, P[3].AsInteger(), Text(4), P[5], P[6]);
      P[2] = RecsOut;
      return R;
    }
    case diDataRequest:
      Need(2);
      return App->AS_DataRequest(Text(0), P[1]);
    case diGetProviderNames:
      Need(0);
      return App->AS_GetProviderNames();
    case diGetParams:
      Need(2);
      return App->AS_GetParams(Text(0), P[1]);
    case diRowRequest:
      Need(4);
      return App->AS_RowRequest(Text(0), P[1], P[2].AsInteger(), P[3]);
    case diExecute:
      Need(4);
      App->AS_Execute(Text(0), Text(1), P[2], P[3]);
      // The call has no result of its own, but the peer reads one before the parameters, so an
      // unassigned value takes its place.
      return Unassigned();
    default:
      // Numbers outside the fixed calls belong to the server's own methods, if it has any.
      if (auto* Methods = dynamic_cast<IServerMethods*>(App)) return Methods->InvokeMethod(DispID, P);
      throw EInterpreterError("Unknown dispatch id " + std::to_string(DispID));
  }
}

HRESULT TAppServerDispatchBase::GetTypeInfoCount(Integer* Count) {
  if (Count) *Count = 0;
  return S_OK;
}

HRESULT TAppServerDispatchBase::GetTypeInfo(Integer, LCID, ITypeInfo** Info) {
  if (Info) *Info = nullptr;
  return E_NOTIMPL;
}

HRESULT TAppServerDispatchBase::GetIDsOfNames(const GUID&, const WideString* Names, Integer Count, LCID, DISPID* IDs) {
  if (!Names || !IDs) return E_INVALIDARG;
  if (Count < 1) return DISP_E_UNKNOWNNAME;
  std::fill(IDs, IDs + Count, DISPID_UNKNOWN);
  const AnsiString Name = WideToUtf8(Names[0]);
  IDs[0] = AppServerDispID(Name);
  // Not one of the fixed calls, so the server is asked, provided it offers methods of its own.
  if (IDs[0] < 0) {
    try {
      if (auto* Methods = dynamic_cast<IServerMethods*>(App())) IDs[0] = Methods->IDOfName(Name);
    } catch (const Exception& E) {
      // The server cannot be asked: the call reports why.
      FPendingError = E.Message;
      // This number makes the lookup succeed, so the caller goes on to Invoke, where the kept
      // message can be raised and reach it. The number must differ from DISPID_UNKNOWN for that.
      IDs[0] = cUnreachable;
    }
  }
  return IDs[0] == DISPID_UNKNOWN || Count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT TAppServerDispatchBase::Invoke(DISPID ID, const GUID&, LCID, Word, DISPPARAMS& Params, Variant* Result,
                                       EXCEPINFO* Info, Cardinal*) {
  // What the call throws, the kept lookup error included, goes back as DISP_E_EXCEPTION with its
  // message.
  return InvokeInCallOrder(Params, Result, Info, [&](std::vector<Variant>& Args) {
    if (ID == cUnreachable) throw EOleError(FPendingError);
    return InvokeAppServer(App(), ID, Args);
  });
}

namespace {

/// An application server served to a peer, called by name.
class TServedAppServer : public TAppServerDispatchBase {
public:
  // Takes over the server, which lives as long as this object.
  explicit TServedAppServer(std::unique_ptr<IAppServer> Server) : FServer(std::move(Server)) {}

protected:
  IAppServer* App() override { return FServer.get(); }

private:
  std::unique_ptr<IAppServer> FServer;
};

/// Holds a locked object of an interpreter until the scope ends.
class TObjectLock {
public:
  // If LockObject throws, the constructor does not finish and the destructor does not run, so
  // nothing is unlocked that was not locked.
  TObjectLock(TCustomDataBlockInterpreter& Owner, Integer ID) : FOwner(Owner), FID(ID), FObject(Owner.LockObject(ID)) {}
  ~TObjectLock() {
    try {
      // FObject still holds its reference here, so the object lives through the unlocking even if
      // that takes it out of the list.
      FOwner.UnlockObject(FID, FObject.Get());
    } catch (const Exception&) {
      // An override that refuses: the object stays kept.
    }
  }
  IDispatch* operator->() const { return FObject.Get(); }
  // A copy would unlock the same object a second time.
  TObjectLock(const TObjectLock&) = delete;
  TObjectLock& operator=(const TObjectLock&) = delete;

private:
  TCustomDataBlockInterpreter& FOwner;
  Integer FID;
  ComPtr<IDispatch> FObject;
};

}  // namespace

// The caller gets a counted reference, and the server is freed together with the object when the
// last one goes.
ComPtr<IDispatch> AppServerObject(std::unique_ptr<IAppServer> Server) {
  return ComPtr<IDispatch>(new TServedAppServer(std::move(Server)));
}

namespace {

/// Refuses an Answer that is neither the result of the call Data nor an error.
void CheckAnswer(const TDataBlock& Answer, const TDataBlock& Data) {
  // A result has the action of its call in its signature, so an answer left over from a different
  // action is caught. Errors pass whatever the call was, since they have an action of their own.
  if ((Answer.Signature() & asMask) != asError && Answer.Signature() != Integer(ResultSig | (Data.Signature() & asMask)))
    throw EInterpreterError("Invalid data block: the answer is to another call");
}

}  // namespace

TDataBlockInterpreter::TDataBlockInterpreter(ISendDataBlock* SendDataBlock, std::string_view CheckRegValue)
    : FSendDataBlock(SendDataBlock), FCheckRegValue(CheckRegValue) {}

TDataBlockInterpreter::~TDataBlockInterpreter() = default;

// Sends one call and waits for its answer. An error from the server is raised here with its
// message, so the methods below can read their results without looking at the signature.
TDataBlockPtr TDataBlockInterpreter::Call(Byte Action, TDataBlock& Data) {
  Data.SetSignature(CallSig | Action);
  TDataBlockPtr Answer = FSendDataBlock->Send(Data, true);
  if (!Answer) throw ESocketConnectionError("No answer from the application server");
  CheckAnswer(*Answer, Data);
  if ((Answer->Signature() & asMask) == asError) {
    // An error answer holds one value, the text written by SendError.
    const AnsiString Message = Answer->ReadVariant().AsString();
    throw ESocketConnectionError(Message);
  }
  return Answer;
}

// The result is the number under which the server keeps the new object, not the object itself.
Variant TDataBlockInterpreter::CallCreateObject(std::string_view Name) {
  TDataBlock Data;
  Data.WriteVariant(AnsiString(Name));
  return Call(asCreateObject, Data)->ReadVariant();
}

void TDataBlockInterpreter::CallFreeObject(Integer DispatchIndex) {
  TDataBlock Data;
  Data.WriteVariant(DispatchIndex);
  Call(asFreeObject, Data);
}

Variant TDataBlockInterpreter::CallGetServerList() {
  TDataBlock Data;
  return Call(asGetServers, Data)->ReadVariant();
}

// Sends the object's number, the method's number, the parameter count and the parameters, in the
// order InterpretData reads them. Params is overwritten with what comes back.
Variant TDataBlockInterpreter::CallInvoke(Integer DispatchIndex, Integer DispID, std::vector<Variant>& Params) {
  TDataBlock Data;
  Data.WriteVariant(DispatchIndex);
  Data.WriteVariant(DispID);
  Data.WriteVariant(Integer(Params.size()));
  for (const Variant& P : Params) Data.WriteVariant(P);
  TDataBlockPtr Answer = Call(asInvoke, Data);
  Variant Result = Answer->ReadVariant();
  // The result comes first and then the parameters in their order, so the reads cannot be swapped.
  // If one fails, the parameters before it are already replaced.
  for (Variant& P : Params) P = Answer->ReadVariant();
  return Result;
}

Integer TDataBlockInterpreter::CallGetIDOfName(Integer DispatchIndex, std::string_view Name) {
  TDataBlock Data;
  Data.WriteVariant(DispatchIndex);
  Data.WriteVariant(AnsiString(Name));
  return Call(asGetID, Data)->ReadVariant().AsInteger();
}

// Takes two calls: one fetches a fresh challenge, the other sends the name and the proof. A
// refused login arrives as an exception from Call.
void TDataBlockInterpreter::CallLogin(std::string_view User, std::string_view Password) {
  TDataBlock Ask;
  const AnsiString Challenge = Call(asLoginChallenge, Ask)->ReadVariant().AsString();
  TDataBlock Answer;
  Answer.WriteVariant(AnsiString(User));
  Answer.WriteVariant(AnsiString(Proof(Password, Challenge)));
  Call(asLogin, Answer);
}

// Answers do not wait for a reply, unlike the calls.
void TDataBlockInterpreter::SendResult(Byte Action, TDataBlock& Data) {
  Data.SetSignature(ResultSig | Action);
  FSendDataBlock->Send(Data, false);
}

void TDataBlockInterpreter::SendError(std::string_view Message) {
  TDataBlock Data;
  Data.WriteVariant(AnsiString(Message));
  SendResult(asError, Data);
}

// Handles the login actions. True means that an answer has already been sent, so InterpretData
// must not send another.
bool TDataBlockInterpreter::DoCustomAction(Integer Action, TDataBlock& Data) {
  TDataBlock Out;
  if (Action == asLoginChallenge) {
    unsigned char Random[32];
    OpenCrypto();
    if (RAND_bytes(Random, sizeof Random) != 1) throw EInterpreterError("No random challenge to be had");
    // Replaces any earlier challenge, so just the latest one can be answered. The bytes are copied
    // with their length, since zeros may be among them.
    FChallenge.assign(reinterpret_cast<char*>(Random), sizeof Random);
    Out.WriteVariant(AnsiString(FChallenge));
    SendResult(asLoginChallenge, Out);
    return true;
  }
  if (Action == asLogin) {
    const AnsiString User = Data.ReadVariant().AsString();
    const AnsiString Given = Data.ReadVariant().AsString();
    // Without PasswordOf, or for a user it does not know, there is no password and the login
    // fails.
    const std::optional<std::string> Password = PasswordOf ? PasswordOf(User) : std::nullopt;
    // Stays empty when there is no password or no challenge was asked for, and an empty value is
    // refused below.
    const std::string Expected = Password && !FChallenge.empty() ? Proof(*Password, FChallenge) : std::string();
    FChallenge.clear();  // one answer per challenge
    // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from
    // both. Its running time does not depend on where the bytes differ. A failed attempt also ends
    // an earlier login.
    FLoggedIn = !Expected.empty() && Given.size() == Expected.size() &&
                CRYPTO_memcmp(Given.data(), Expected.data(), Expected.size()) == 0;
    if (!FLoggedIn) {
      // An unknown user and a wrong password get the same words.
      SendError("Invalid user name or password");
      return true;
    }
    SendResult(asLogin, Out);
    return true;
  }
  return false;
}

// Carries out one call from the peer and sends its answer. Failures go back as error answers, so
// the peer is not left waiting.
void TDataBlockInterpreter::InterpretData(TDataBlock& Data) {
  const Integer Action = Data.Signature() & asMask;
  try {
    if ((Data.Signature() & 0xFF00) != CallSig) throw EInterpreterError("Invalid data block signature");
    // These two come before the login check because they are how a peer logs in.
    if (Action == asLoginChallenge || Action == asLogin) {
      DoCustomAction(Action, Data);
      return;
    }
    // A login is demanded just when PasswordOf is set.
    if (PasswordOf && !FLoggedIn) throw EInterpreterError("Login required");
    TDataBlock Out;
    switch (Action) {
      case asCreateObject:
        // The new object stays in the list here and the peer gets its number.
        Out.WriteVariant(StoreObject(CreateObject(Data.ReadVariant().AsString())));
        break;
      case asFreeObject:
        ReleaseObject(Data.ReadVariant().AsInteger());
        break;
      case asGetID: {
        const Integer Index = Data.ReadVariant().AsInteger();
        const WideString Name = Utf8ToWide(Data.ReadVariant().AsString());
        // The lock lasts to the end of this case, so a release of the same number meanwhile cannot
        // free the object during the call.
        TObjectLock Object(*this, Index);
        DISPID ID = DISPID_UNKNOWN;
        // A name that is not found is an answer, not an error: the peer gets DISPID_UNKNOWN.
        if (FAILED(Object->GetIDsOfNames(GUID_NULL, &Name, 1, LOCALE_USER_DEFAULT, &ID))) ID = DISPID_UNKNOWN;
        Out.WriteVariant(Integer(ID));
        break;
      }
      case asGetServers:
        Out.WriteVariant(ServerList ? ServerList() : Variant(VarArrayOf({})));
        break;
      case asInvoke: {
        const Integer Index = Data.ReadVariant().AsInteger();
        const Integer DispID = Data.ReadVariant().AsInteger();
        const Integer Count = Data.ReadVariant().AsInteger();
        // Checked before any parameter is read, as the count comes from the peer.
        if (Count < 0 || Count > 64) throw EInterpreterError("Wrong number of parameters");
        std::vector<Variant> Params;
        for (Integer I = 0; I < Count; ++I) Params.push_back(Data.ReadVariant());
        // Every argument goes by reference, so what the callee writes to it travels back.
        std::vector<Variant> Refs;
        // Refs now points into Params, so Params must not grow from here on.
        DISPPARAMS Args = ParamsByReference(Params, Refs);
        Variant Result;
        EXCEPINFO Info;
        TObjectLock Object(*this, Index);
        const HRESULT Status =
            Object->Invoke(DispID, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, Args, &Result, &Info, nullptr);
        // The callee's own message is used if it gave one, otherwise the general text for the
        // status.
        if (FAILED(Status))
          throw EInterpreterError(Status == DISP_E_EXCEPTION && !Info.Description.empty() ? WideToUtf8(Info.Description)
                                                                                          : HResultMessage(Status));
        // The result goes first and then the parameters, as CallInvoke reads them, whether or not
        // they were changed.
        Out.WriteVariant(Result);
        for (const Variant& P : Params) Out.WriteVariant(P);
        break;
      }
      default:
        if (DoCustomAction(Action, Data)) return;
        throw EInterpreterError("Unknown action " + std::to_string(Action));
    }
    // Out is complete before it is sent, so a value that cannot be sent becomes an error answer
    // and not half a result.
    SendResult(Byte(Action), Out);
  } catch (const EInvalidDataBlock& E) {
    SendError(E.Message);
    // The peer is told, and the caller hears of it too, because the block itself could not be
    // read. This handler has to stand before the one for Exception, as the first that fits is
    // taken.
    throw;
  } catch (const Exception& E) {
    SendError(E.Message);
  } catch (const std::exception& E) {
    // Whatever failed inside the call (memory, a library's own exception) is the call's failure.
    SendError(E.what());
  }
}

// ---- Connections

TStreamedConnection::~TStreamedConnection() { InternalClose(); }

void* TStreamedConnection::InterfaceOf(const GUID& IID) {
  if (IID == ISendDataBlock::IID) return static_cast<ISendDataBlock*>(this);
  return TCustomRemoteServer::InterfaceOf(IID);
}

// One exchange over the transport. Without WaitForResult it returns null once the block is sent.
// Any Exception on the way closes the transport, so later calls fail with "Not connected" until
// the connection is opened again.
TDataBlockPtr TStreamedConnection::Send(TDataBlock& Data, bool WaitForResult) {
  if (!FTransport) throw ESocketConnectionError("Not connected");
  try {
    FTransport->Send(Data);
    if (!WaitForResult) return nullptr;
    TDataBlockPtr Answer = FTransport->Receive(true, 0);
    CheckAnswer(*Answer, Data);
    return Answer;
  } catch (const Exception& E) {
    // The peer is out of step: a late answer, or the rest of one cut short, would be read as the
    // next call's.
    FTransport.reset();
    DoError(E);
    throw;
  }
}

void TStreamedConnection::DoError(const Exception& E) {
  // The failure being handled goes on as it is; one handed in from elsewhere is raised afresh.
  if (std::exception_ptr Current = std::current_exception()) {
    try {
      std::rethrow_exception(Current);
    } catch (const Exception& Handled) {
      // Being the same object, the exception is passed on with its full type. A throw from inside
      // a handler is not caught by the handler beside it, so it does leave this function.
      if (&Handled == &E) throw;
    } catch (...) {
    }
  }
  // Raised afresh, an interpreter error stays one, and any other error becomes a connection error.
  if (dynamic_cast<const EInterpreterError*>(&E)) throw EInterpreterError(E.Message);
  throw ESocketConnectionError(E.Message);
}

void TStreamedConnection::OpenTransport() {
  FTransport = CreateTransport();
  try {
    FTransport->SetConnected(true);
  } catch (const Exception& E) {
    // Without this a transport that is not open would stay behind, and Send takes a set FTransport
    // to mean connected.
    FTransport.reset();
    DoError(E);
    throw;
  }
}

// The steps build on each other: the interpreter sends through the transport, the login must come
// before the server makes an object, and the server object needs the number it was given. If one
// fails, all that was built is taken down again.
void TStreamedConnection::InternalOpen() {
  if (FServerName.empty()) throw ESocketConnectionError("Missing server name");
  InternalClose();  // what a failed call left
  FTransportConnected = false;
  try {
    OpenTransport();
    // From here on a failure comes from talking to the server and not from reaching it, which
    // TSocketConnection::DoConnect needs to know.
    FTransportConnected = true;
    FInterpreter = std::make_unique<TDataBlockInterpreter>(this, "");
    // Without a user name no login is tried; a server that wants one then refuses the next call.
    if (!FUserName.empty()) FInterpreter->CallLogin(FUserName, FPassword);
    const Integer Index = FInterpreter->CallCreateObject(FServerName).AsInteger();
    FServer = std::make_unique<TRemoteAppServer>(FInterpreter.get(), Index);
  } catch (...) {
    InternalClose();
    throw;
  }
}

void TStreamedConnection::InternalClose() {
  // The order matters: freeing the server object sends a last message through the interpreter and
  // the transport, so both must still be there. With nothing open this does nothing.
  FServer.reset();
  FInterpreter.reset();
  FTransport.reset();
}

Variant TStreamedConnection::GetInterceptorList() const {
  TStringList Kinds;
  TPacketInterceptFactory::GetList(&Kinds);
  std::vector<Variant> GUIDs;
  // The lines read "Description=GUID", so the value is the GUID.
  for (Integer I = 0; I < Kinds.Count(); ++I) GUIDs.emplace_back(Kinds.ValueFromIndex(I));
  return VarArrayOf(std::span<const Variant>(GUIDs));
}

void TStreamedConnection::DoConnect() { InternalOpen(); }
void TStreamedConnection::DoDisconnect() { InternalClose(); }

// Opens the connection if needed. The connection keeps ownership, so the pointer is good until it
// is closed.
IAppServer* TStreamedConnection::GetServer() {
  if (!GetConnected()) SetConnected(true);
  return FServer.get();
}

// Uses the open connection if there is one. Otherwise it connects just for this question and drops
// the transport afterwards, so no server name is needed and no object is made on the server.
Variant TStreamedConnection::GetServerList() {
  if (GetConnected()) return FInterpreter->CallGetServerList();
  OpenTransport();
  try {
    TDataBlockInterpreter Interpreter(this, "");
    if (!FUserName.empty()) Interpreter.CallLogin(FUserName, FPassword);
    Variant List = Interpreter.CallGetServerList();
    FTransport.reset();
    return List;
  } catch (...) {
    FTransport.reset();
    throw;
  }
}

// The broker is not owned. The free notification makes it report its end to Notification, which
// clears the pointer; the old broker's is taken back first.
void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* Value) {
  if (Value == FObjectBroker) return;
  if (FObjectBroker) FObjectBroker->RemoveFreeNotification(this);
  FObjectBroker = Value;
  if (Value) Value->FreeNotification(this);
}

void TSocketConnection::Notification(TComponent* AComponent, TOperation Operation) {
  TStreamedConnection::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FObjectBroker) FObjectBroker = nullptr;
}

// Without a broker this is a plain connect. With one, it tries the computers the broker names and
// tells the broker how each did. The loop has no limit of its own: it ends with a connection, with
// a refusal by a server that was reached, or when the broker throws.
void TSocketConnection::DoConnect() {
  if (!FObjectBroker) return TStreamedConnection::DoConnect();
  for (;;) {
    FBrokered = FObjectBroker->GetComputerForGUID();
    try {
      TStreamedConnection::DoConnect();
      FObjectBroker->SetConnectStatus(FBrokered, true);
      return;
    } catch (const ESocketConnectionError&) {
      if (TransportConnected()) throw;  // the server answered: another computer would say the same
      // Reported before the next turn, so the broker can take it into account when it names a
      // computer again.
      FObjectBroker->SetConnectStatus(FBrokered, false);
    }
  }
}

// With a broker, the computer it chose takes the place of the connection's own host and address.
// The port is the one in the broker's entry if there is one, otherwise the connection's.
std::unique_ptr<ITransport> TSocketConnection::CreateTransport() {
  auto T = std::make_unique<TSocketTransport>();
  T->SetHost(FObjectBroker ? AnsiString() : Host());
  T->SetAddress(FObjectBroker ? FBrokered : Address());
  const TServerItem* Item = FObjectBroker ? FObjectBroker->Servers()->FindServer(FBrokered) : nullptr;
  T->SetPort(Item ? Item->Port() : Port());
  T->SetInterceptGUID(FInterceptGUID);
  T->SetReadTimeout(ReadTimeout());
  return T;
}

namespace {

// Marked as not returning, so TRemoteServer::GetServer needs no return statement.
[[noreturn]] void NotAvailable(TConnectType Type) {
  throw ESocketConnectionError(Type == ctOLEnterprise ? "OLEnterprise connections are not available on this system"
                                                      : "DCOM connections are not available on this system");
}

}  // namespace

void TMidasConnection::SetConnectType(TConnectType Value) {
  if (Value == FConnectType) return;
  // The open connection was made with the old setting, so it is closed before the setting changes.
  // Setting the same value again leaves it open.
  SetConnected(false);
  FConnectType = Value;
}

void TMidasConnection::SetUseBroker(bool Value) {
  if (Value == FUseBroker) return;
  SetConnected(false);
  FUseBroker = Value;
}

void TMidasConnection::DoConnect() {
  if (FConnectType != ctSockets) NotAvailable(FConnectType);
  TSocketConnection::DoConnect();
}

IAppServer* TRemoteServer::GetServer() { NotAvailable(ctDCOM); }
void TRemoteServer::DoConnect() { NotAvailable(ctDCOM); }

// ---- The web transport

namespace {

// Carries blocks over HTTP. Send posts one block and gathers the reply in FAnswer before it
// returns; Receive then reads from that buffer. Being connected means here just that the curl
// handle is set up: the server is first contacted by Send.
class TWebTransport : public TObject, public ITransport {
public:
  TWebTransport(const AnsiString& URL, const AnsiString& Proxy, const AnsiString& ProxyByPass)
      : FURL(URL), FProxy(Proxy), FProxyByPass(ProxyByPass) {}
  ~TWebTransport() override { SetConnected(false); }
  bool GetConnected() const override { return FCurl != nullptr; }
  void SetConnected(bool Value) override {
    if (Value == GetConnected()) return;
    if (!Value) {
      // The handle refers to the header list, so it is cleaned up before the list is freed.
      curl_easy_cleanup(FCurl);
      curl_slist_free_all(FHeaders);
      FCurl = nullptr;
      FHeaders = nullptr;
      return;
    }
    if (!LibCurl.Open()) throw ESocketConnectionError("HTTP is not available: " + LibCurl.Error());
    // Done once for the whole process and its outcome remembered. It has to follow Open, which
    // makes the curl functions available.
    static const bool Started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    FCurl = Started ? curl_easy_init() : nullptr;
    if (!FCurl) throw ESocketConnectionError("HTTP is not available");
    curl_easy_setopt(FCurl, CURLOPT_URL, FURL.c_str());
    // Keeps curl from using another of its protocols if the URL names one.
    curl_easy_setopt(FCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate be made out to the host in the URL; the option above checks who
    // signed it.
    curl_easy_setopt(FCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl may be used in any thread here, and timeouts by signal do not suit a program with
    // several threads.
    curl_easy_setopt(FCurl, CURLOPT_NOSIGNAL, 1L);
    // A timeout set before now was just stored, as there was no handle to give it to.
    SetReadTimeout(FReadTimeout);
    if (!FProxy.empty()) curl_easy_setopt(FCurl, CURLOPT_PROXY, FProxy.c_str());
    if (!FProxyByPass.empty()) curl_easy_setopt(FCurl, CURLOPT_NOPROXY, FProxyByPass.c_str());
    curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, &TWebTransport::Collect);
    // Collect finds its transport through this pointer, so the object must stay at its address
    // while the handle lives.
    curl_easy_setopt(FCurl, CURLOPT_WRITEDATA, this);
    FHeaders = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    curl_easy_setopt(FCurl, CURLOPT_HTTPHEADER, FHeaders);
  }
  Integer Send(const TDataBlock& Data) override {
    if (!FCurl) throw ESocketConnectionError("Not connected");
    const std::string Frame = Data.Frame();
    // Collect appends, so what is left of the last answer must go before the request starts.
    FAnswer.clear();
    FAnswerPos = 0;
    // curl does not copy these bytes, so Frame has to live until the request is over. The size is
    // given because the frame can hold zero bytes, at which curl would otherwise stop.
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDS, Frame.data());
    curl_easy_setopt(FCurl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Frame.size()));
    if (CURLcode E = curl_easy_perform(FCurl); E != CURLE_OK)
      throw ESocketConnectionError("Cannot reach " + FURL + ": " + curl_easy_strerror(E));
    long Status = 0;
    curl_easy_getinfo(FCurl, CURLINFO_RESPONSE_CODE, &Status);
    // Any other status is an error even if a body came with it, since that would hardly be a data
    // block.
    if (Status != 200)
      throw ESocketConnectionError("The application server answered with HTTP status " + std::to_string(Status));
    return Integer(Frame.size());
  }
  /// A call ends when its whole answer has not come within Value milliseconds (0: never), as
  /// over a socket.
  void SetReadTimeout(Integer Value) override {
    FReadTimeout = Value;
    if (FCurl) curl_easy_setopt(FCurl, CURLOPT_TIMEOUT_MS, long(Value));
  }
  // Does not wait: Send has already fetched the whole answer. WaitForInput just decides whether an
  // absent answer is an error or null.
  TDataBlockPtr Receive(bool WaitForInput, Integer) override {
    TDataBlockPtr Block = ReadDataBlock([this](void* To, size_t N) {
      if (FAnswer.size() - FAnswerPos < N) return false;
      std::memcpy(To, FAnswer.data() + FAnswerPos, N);
      FAnswerPos += N;
      return true;
    });
    if (!Block && WaitForInput) throw ESocketConnectionError("No answer from the application server");
    return Block;
  }

protected:
  void* InterfaceOf(const GUID& IID) override {
    if (IID == ITransport::IID) return static_cast<ITransport*>(this);
    return TObject::InterfaceOf(IID);
  }

private:
  // curl calls this for each piece of the reply. Returning fewer bytes than it was given makes
  // curl stop the request, and Send then raises the error.
  static size_t Collect(char* Data, size_t Size, size_t Count, void* Self) {
    auto* T = static_cast<TWebTransport*>(Self);
    // The 8 leaves room for the header in front of the largest block allowed.
    if (T->FAnswer.size() + Size * Count > size_t(cMaxDataBlock) + 8) return 0;  // refused: far too long
    T->FAnswer.append(Data, Size * Count);
    return Size * Count;
  }
  AnsiString FURL, FProxy, FProxyByPass;
  Integer FReadTimeout = cDefaultReadTimeout;
  CURL* FCurl = nullptr;
  curl_slist* FHeaders = nullptr;
  std::string FAnswer;
  // How far Receive has read into FAnswer; it does not pass the end, as a read beyond it is
  // refused.
  size_t FAnswerPos = 0;

public:
  TWebTransport(const TWebTransport&) = delete;
  TWebTransport& operator=(const TWebTransport&) = delete;
};

}  // namespace

std::unique_ptr<ITransport> TWebConnection::CreateTransport() {
  auto T = std::make_unique<TWebTransport>(URL(), Proxy(), ProxyByPass());
  // Given before the transport is connected, which hands the value on to curl.
  T->SetReadTimeout(ReadTimeout());
  return T;
}

void TStreamedConnection::SetReadTimeout(Integer Value) {
  // A negative value becomes 0, which means no limit for both transports.
  FReadTimeout = std::max(Value, 0);
  // An open connection's transport waits as long from its next call on.
  if (FTransport) FTransport->SetReadTimeout(FReadTimeout);
}

}  // namespace qw
