#include "base/Streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileNameCheck.h"
#include "base/Strings.h"

namespace qw {

QW_CLASS_IMPL(TStream, "Classes")
QW_CLASS_IMPL(THandleStream, "Classes")
QW_CLASS_IMPL(TFileStream, "Classes")
QW_CLASS_IMPL(TCustomMemoryStream, "Classes")
QW_CLASS_IMPL(TMemoryStream, "Classes")
QW_CLASS_IMPL(TStringStream, "Classes")
QW_CLASS_IMPL(TResourceStream, "Classes")

// ---------------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* Buffer, Integer Count) {
  auto* P = static_cast<Byte*>(Buffer);
  while (Count > 0) {
    Integer N = Read(P, Count);
    if (N <= 0) throw EReadError("Stream read error");
    P += N;
    Count -= N;
  }
}

void TStream::WriteBuffer(const void* Buffer, Integer Count) {
  auto* P = static_cast<const Byte*>(Buffer);
  while (Count > 0) {
    Integer N = Write(P, Count);
    if (N <= 0) throw EWriteError("Stream write error");
    P += N;
    Count -= N;
  }
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  constexpr Int64 MaxBufSize = 0xF000;
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  Int64 Result = Count;
  std::vector<Byte> Buffer(size_t(std::min(Count, MaxBufSize)));
  // A stream copied into itself reads the Count bytes from its position and writes them after
  // them: each side keeps its own place, so no chunk is read after it was written over.
  const bool Itself = Source == this;
  Int64 ReadAt = Itself ? Position() : 0, WriteAt = ReadAt + Count;
  while (Count > 0) {
    Integer N = Integer(std::min<Int64>(Count, Int64(Buffer.size())));
    if (Itself) SetPosition(ReadAt);
    Source->ReadBuffer(Buffer.data(), N);
    if (Itself) SetPosition(WriteAt);
    WriteBuffer(Buffer.data(), N);
    ReadAt += N;
    WriteAt += N;
    Count -= N;
  }
  return Result;
}

Int64 TStream::Size() {
  Int64 Pos = Seek(0, soCurrent);
  Int64 Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(Int64) {}

void TStream::WriteResourceHeader(std::string_view ResName, Int64& FixupInfo) {
  std::string Header;
  Header += char(0xFF);
  Header += char(10);
  Header += char(0);
  Header += UpperCase(ResName.substr(0, std::min<size_t>(ResName.size(), 63)));
  Header += char(0);
  Header += char(0x30);  // flags 0x1030: moveable, pure, discardable
  Header += char(0x10);
  Header.append(4, char(0));  // size, filled in by FixupResourceHeader
  WriteBuffer(Header.data(), Integer(Header.size()));
  FixupInfo = Position();
}

void TStream::FixupResourceHeader(Int64 FixupInfo) {
  Int64 End = Position();
  LongInt ResSize = LongInt(End - FixupInfo);
  Byte Bytes[4] = {Byte(ResSize), Byte(ResSize >> 8), Byte(ResSize >> 16), Byte(ResSize >> 24)};
  SetPosition(FixupInfo - 4);
  WriteBuffer(Bytes, 4);
  SetPosition(End);
}

void TStream::ReadResHeader() {
  Byte Head[3];
  if (Read(Head, 3) != 3 || Head[0] != 0xFF || Head[1] != 10 || Head[2] != 0)
    throw EInvalidImage("Invalid stream format");
  Byte C;
  do ReadBuffer(&C, 1);
  while (C != 0);
  Byte Rest[6];  // flags and size
  ReadBuffer(Rest, 6);
}

// ---------------------------------------------------------------------------------------
// Handle and file streams

Integer THandleStream::Read(void* Buffer, Integer Count) { return std::max(FileRead(FHandle, Buffer, Count), 0); }

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  return std::max(FileWrite(FHandle, Buffer, Count), 0);
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const Int64 Result = FileSeek(FHandle, Offset, Integer(Origin));
  // A position the file cannot have is refused, so that the next write does not land where the
  // stream was before. A pipe has no position and answers -1, as before.
  if (Result < 0 && errno != ESPIPE) throw EStreamError("Stream position out of range: %s", {SysErrorMessage(errno)});
  return Result;
}

void THandleStream::SetSize(Int64 NewSize) {
  Seek(NewSize, soBeginning);
  if (::ftruncate(FHandle, off_t(NewSize)) != 0) RaiseLastOSError();
}

Integer FileStreamOpen(const AnsiString& FileName, Word Mode, Cardinal Rights) {
  return Mode == fmCreate ? FileCreate(FileName, Rights) : FileOpen(FileName, Mode);
}

TFileStream::TFileStream(const AnsiString& FileName, Word Mode, Cardinal Rights)
    : THandleStream(FileStreamOpen(FileName, Mode, Rights)), FFileName(FileName) {
  if (FHandle >= 0) return;
  AnsiString Reason = FileOpenErrorText(errno);
  if (Mode == fmCreate) throw EFCreateError("Cannot create file \"%s\". %s", {FileNameText(FileName), Reason});
  throw EFOpenError("Cannot open file \"%s\". %s", {FileNameText(FileName), Reason});
}

TFileStream::~TFileStream() { FileClose(FHandle); }  // also gives up the share mode

// ---------------------------------------------------------------------------------------
// Memory streams

namespace {

/// Refuses a size no stream can have before anything is allocated for it.
void CheckStreamSize(Int64 NewSize) {
  if (NewSize < 0) throw EStreamError("Stream size out of range");
}

/// Where Buffer lies in the Count bytes at Memory (a stream handed its own bytes), else -1.
Int64 OffsetWithin(const void* Buffer, const void* Memory, Int64 Count) {
  const auto P = reinterpret_cast<uintptr_t>(Buffer), M = reinterpret_cast<uintptr_t>(Memory);
  return Memory && P >= M && P - M < uint64_t(Count) ? Int64(P - M) : -1;
}

/// Base moved by Offset, held at the ends of Int64's range instead of wrapping around.
Int64 MovedPosition(Int64 Base, Int64 Offset) {
  Int64 Result;
  if (__builtin_add_overflow(Base, Offset, &Result)) return Offset > 0 ? MaxInt64 : -MaxInt64 - 1;
  return Result;
}

}  // namespace

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
  FMemory = Ptr;
  FSize = Size;
}

Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
  if (FPosition < 0 || Count < 0) return 0;
  Int64 N = std::min<Int64>(FSize - FPosition, Count);
  if (N <= 0) return 0;
  // The buffer may be the stream's own memory (a stream loaded from itself).
  std::memmove(Buffer, static_cast<Byte*>(FMemory) + FPosition, size_t(N));
  FPosition += N;
  return Integer(N);
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition = MovedPosition(FPosition, Offset); break;
    case soEnd: FPosition = MovedPosition(FSize, Offset); break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (FSize) Stream->WriteBuffer(FMemory, Integer(FSize));
}

void TCustomMemoryStream::SaveToFile(const AnsiString& FileName) {
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

TMemoryStream::~TMemoryStream() { Clear(); }

void TMemoryStream::Clear() {
  SetCapacity(0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  Int64 Count = Stream->Size();
  SetSize(Count);
  if (Count) Stream->ReadBuffer(Memory(), Integer(Count));
}

void TMemoryStream::LoadFromFile(const AnsiString& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  CheckStreamSize(NewCapacity);
  Int64 OldSize = Size();
  void* P = Realloc(NewCapacity);
  FCapacity = NewCapacity;
  SetPointer(P, std::min(OldSize, NewCapacity));
}

void* TMemoryStream::Realloc(Int64& NewCapacity) {
  constexpr Int64 MemoryDelta = 0x2000;
  // No memory holds what would pass Int64's range once rounded up.
  if (NewCapacity > MaxInt64 - MemoryDelta) throw EStreamError("Out of memory while expanding memory stream");
  if (NewCapacity > 0 && NewCapacity != Size()) NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  void* Result = Memory();
  if (NewCapacity == FCapacity) return Result;
  if (NewCapacity == 0) {
    std::free(Result);
    return nullptr;
  }
  Result = std::realloc(Result, size_t(NewCapacity));
  if (!Result) throw EStreamError("Out of memory while expanding memory stream");
  return Result;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  Int64 OldPosition = FPosition, OldSize = Size();
  SetCapacity(NewSize);
  if (NewSize > OldSize) std::memset(static_cast<Byte*>(Memory()) + OldSize, 0, size_t(NewSize - OldSize));
  SetPointer(Memory(), NewSize);
  if (OldPosition > NewSize) Seek(0, soEnd);
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  // Nothing is written where the end would pass the largest position.
  Int64 Pos;
  if (FPosition < 0 || Count < 0 || __builtin_add_overflow(FPosition, Int64(Count), &Pos) || Pos == 0) return 0;
  Int64 OldSize = Size();
  if (Pos > OldSize) {
    // The stream's own bytes (a stream saved into itself) are found again where growing moved them.
    const Int64 Own = OffsetWithin(Buffer, Memory(), FCapacity);
    // Grown by half at least, so a long run of writes copies the memory a few times only.
    if (Pos > FCapacity) SetCapacity(std::max(Pos, FCapacity + FCapacity / 2));
    if (Own >= 0) Buffer = static_cast<const Byte*>(Memory()) + Own;
    // A write beyond the end leaves no stale bytes in the gap.
    if (FPosition > OldSize) std::memset(static_cast<Byte*>(Memory()) + OldSize, 0, size_t(FPosition - OldSize));
    SetPointer(Memory(), Pos);
  }
  std::memmove(static_cast<Byte*>(Memory()) + FPosition, Buffer, size_t(Count));
  FPosition = Pos;
  return Count;
}

// ---------------------------------------------------------------------------------------
// TStringStream

Integer TStringStream::Read(void* Buffer, Integer Count) {
  Int64 N = std::min<Int64>(Int64(FDataString.size()) - FPosition, Count);
  if (N <= 0) return 0;
  std::memcpy(Buffer, FDataString.data() + FPosition, size_t(N));
  FPosition += N;
  return Integer(N);
}

Integer TStringStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  size_t End = size_t(FPosition) + size_t(Count);
  if (End > FDataString.size()) {
    // The stream's own text is found again where growing moved it.
    const Int64 Own = OffsetWithin(Buffer, FDataString.data(), Int64(FDataString.size()));
    FDataString.resize(End);
    if (Own >= 0) Buffer = FDataString.data() + Own;
  }
  std::memmove(FDataString.data() + FPosition, Buffer, size_t(Count));
  FPosition = Int64(End);
  return Count;
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition = MovedPosition(FPosition, Offset); break;
    case soEnd: FPosition = MovedPosition(Int64(FDataString.size()), Offset); break;
  }
  FPosition = std::clamp<Int64>(FPosition, 0, Int64(FDataString.size()));
  return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
  CheckStreamSize(NewSize);
  FDataString.resize(size_t(NewSize));
  if (FPosition > NewSize) FPosition = NewSize;
}

AnsiString TStringStream::ReadString(Integer Count) {
  Int64 N = std::clamp<Int64>(Int64(FDataString.size()) - FPosition, 0, std::max(Count, 0));
  AnsiString Result = FDataString.substr(size_t(FPosition), size_t(N));
  FPosition += N;
  return Result;
}

void TStringStream::WriteString(std::string_view AString) { Write(AString.data(), Integer(AString.size())); }

// ---------------------------------------------------------------------------------------
// Resources

namespace {

struct TBundle {
  std::mutex Lock;
  std::map<std::string, std::span<const Byte>> Entries;
};

TBundle& Bundle() {
  static TBundle B;
  return B;
}

std::string ResourceKey(std::string_view Name, std::string_view Type) {
  return UpperCase(Type) + '\0' + UpperCase(Name);
}

}  // namespace

void RegisterResource(std::string_view Name, std::string_view Type, std::span<const Byte> Data) {
  TBundle& B = Bundle();
  std::lock_guard Guard(B.Lock);
  B.Entries[ResourceKey(Name, Type)] = Data;
}

std::span<const Byte> FindResourceData(std::string_view Name, std::string_view Type) {
  TBundle& B = Bundle();
  std::lock_guard Guard(B.Lock);
  auto It = B.Entries.find(ResourceKey(Name, Type));
  return It == B.Entries.end() ? std::span<const Byte>() : It->second;
}

TResourceStream::TResourceStream(NativeUInt, std::string_view ResName, std::string_view ResType) {
  std::span<const Byte> Data = FindResourceData(ResName, ResType);
  if (Data.data() == nullptr) throw EResNotFound("Resource %s not found", {AnsiString(ResName)});
  SetPointer(const_cast<Byte*>(Data.data()), Int64(Data.size()));
}

Integer TResourceStream::Write(const void*, Integer) {
  throw EStreamError("Can't write to a read-only resource stream");
}

}  // namespace qw
