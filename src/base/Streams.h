// Streams: files, memory, strings and resources compiled into the program.
#pragma once

#include <span>

#include "base/FileHandles.h"
#include "base/Object.h"

namespace qw {

class TComponent;

enum TSeekOrigin : Byte { soBeginning, soCurrent, soEnd };

// Open modes of TFileStream (fmOpen*, fmShare*, fmCreate) come from base/FileHandles.h: one
// access mode, or-ed with one share mode (or fmCreate alone).

class TStream : public TObject {
  QW_CLASS(TStream, TObject)
public:
  /// Reads up to Count bytes; answers how many were read.
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  /// Writes up to Count bytes; answers how many were written.
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  /// Reads exactly Count bytes or raises EReadError "Stream read error".
  void ReadBuffer(void* Buffer, Integer Count);
  /// Writes exactly Count bytes or raises EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, Integer Count);
  /// Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 Value) { Seek(Value, soBeginning); }
  virtual Int64 Size();
  virtual void SetSize(Int64 NewSize);

  // Components as form streams (the reading and writing live with TReader and TWriter).
  /// Reads a binary form stream into Instance, or into a new component when Instance is nil.
  TComponent* ReadComponent(TComponent* Instance);
  /// The same after a resource header.
  TComponent* ReadComponentRes(TComponent* Instance);
  void WriteComponent(TComponent* Instance);
  void WriteComponentRes(std::string_view ResName, TComponent* Instance);
  /// Writes Instance with only what differs from Ancestor.
  void WriteDescendent(TComponent* Instance, TComponent* Ancestor);
  void WriteDescendentRes(std::string_view ResName, TComponent* Instance, TComponent* Ancestor);
  /// Writes a resource header with the size left open; FixupResourceHeader fills it in.
  void WriteResourceHeader(std::string_view ResName, Int64& FixupInfo);
  void FixupResourceHeader(Int64 FixupInfo);
  /// Skips a resource header; raises EInvalidImage when there is none.
  void ReadResHeader();
};

/// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
  QW_CLASS(THandleStream, TStream)
public:
  explicit THandleStream(Integer AHandle) : FHandle(AHandle) {}
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  Integer Handle() const { return FHandle; }

protected:
  Integer FHandle;
};

/// Opens or creates the file of a TFileStream with its share mode enforced (FileOpen and
/// FileCreate); the descriptor, or -1 with errno set (EBUSY for a sharing conflict).
Integer FileStreamOpen(const AnsiString& FileName, Word Mode, Cardinal Rights);

/// A stream over a file it opens and closes.
class TFileStream : public THandleStream {
  QW_CLASS(TFileStream, THandleStream)
public:
  /// Raises EFCreateError or EFOpenError when the file cannot be created or opened.
  TFileStream(const AnsiString& FileName, Word Mode, Cardinal Rights = 0666);
  ~TFileStream() override;
  const AnsiString& FileName() const { return FFileName; }

private:
  AnsiString FFileName;
};

/// A stream over a block of memory.
class TCustomMemoryStream : public TStream {
  QW_CLASS(TCustomMemoryStream, TStream)
public:
  Integer Read(void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return FSize; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const AnsiString& FileName);
  void* Memory() const { return FMemory; }

protected:
  void SetPointer(void* Ptr, Int64 Size);
  Int64 FPosition = 0;

private:
  void* FMemory = nullptr;
  Int64 FSize = 0;
};

/// A stream over memory it owns and grows.
class TMemoryStream : public TCustomMemoryStream {
  QW_CLASS(TMemoryStream, TCustomMemoryStream)
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const AnsiString& FileName);
  void SetSize(Int64 NewSize) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Capacity() const { return FCapacity; }
  void SetCapacity(Int64 NewCapacity);

protected:
  /// The memory for NewCapacity bytes (rounded up to 8 KB); raises EStreamError when it fails.
  virtual void* Realloc(Int64& NewCapacity);

private:
  Int64 FCapacity = 0;
};

/// A stream over an 8-bit string.
class TStringStream : public TStream {
  QW_CLASS(TStringStream, TStream)
public:
  explicit TStringStream(std::string_view AString = {}) : FDataString(AString) {}
  Integer Read(void* Buffer, Integer Count) override;
  /// Writes at the position, overwriting and extending the string as needed.
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  /// Up to Count characters from the position.
  AnsiString ReadString(Integer Count);
  void WriteString(std::string_view AString);
  const AnsiString& DataString() const { return FDataString; }

private:
  AnsiString FDataString;
  Int64 FPosition = 0;
};

/// The resource type of form streams and other raw data.
inline constexpr std::string_view RT_RCDATA = "RCDATA";

/// Adds named data compiled into the program to the resource bundle. The data must live as
/// long as the program; names and types compare without regard to case.
void RegisterResource(std::string_view Name, std::string_view Type, std::span<const Byte> Data);
/// The data of a registered resource, or an empty span.
std::span<const Byte> FindResourceData(std::string_view Name, std::string_view Type);

/// A read-only stream over a resource of the bundle.
class TResourceStream : public TCustomMemoryStream {
  QW_CLASS(TResourceStream, TCustomMemoryStream)
public:
  /// Raises EResNotFound ("Resource %s not found") when there is no such resource. Instance
  /// stands for the module whose resources are searched; every module shares one bundle.
  TResourceStream(NativeUInt Instance, std::string_view ResName, std::string_view ResType);
  /// Raises EStreamError: resources are read-only.
  Integer Write(const void* Buffer, Integer Count) override;
};

}  // namespace qw
