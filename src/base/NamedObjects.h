// Named events and named shared memory for cooperating processes. A name is private to the user
// and to one host instance: the objects are files of the user's private folder
// (base/PrivateFolder.h) whose names join the instance id and the given name, created owner-only.
// An object that exists under the name but belongs to someone else, or is open to others, is
// refused, and the error names it.
#pragma once

#include <memory>

#include "base/SyncObjs.h"

namespace qw {

/// Identifies this host instance: the QUILLWORK_INSTANCE environment variable, set to the
/// process id on first use so that child processes inherit it.
AnsiString HostInstanceId();
/// The file name, in the user's private folder, of a named object of this instance.
AnsiString PrivateObjectName(std::string_view Name);

/// A named event shared between processes; auto-reset or manual-reset as its creator chose.
class TNamedEvent {
public:
  /// Creates the event, or opens it when it exists (keeping its kind and state).
  /// Raises EOSError when it can be neither.
  static std::unique_ptr<TNamedEvent> Create(std::string_view Name, bool ManualReset, bool InitialState);
  /// Opens an existing event; nullptr (errno set) when there is none or it is refused.
  static std::unique_ptr<TNamedEvent> Open(std::string_view Name);
  ~TNamedEvent();
  TNamedEvent(const TNamedEvent&) = delete;
  TNamedEvent& operator=(const TNamedEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(Cardinal Timeout);
  /// True when this handle created the event (false: it opened an existing one).
  bool Created() const { return FCreated; }

private:
  struct TBlock;
  TNamedEvent() = default;
  TBlock* FBlock = nullptr;
  size_t FMapSize = 0;
  AnsiString FSystemName;
  bool FCreated = false;
};

/// A named block of shared memory.
class TSharedMemory {
public:
  /// Creates a zero-filled block of Size bytes, or opens the existing one (its size stays).
  /// Raises EOSError when it can be neither.
  static std::unique_ptr<TSharedMemory> Create(std::string_view Name, size_t Size);
  /// Opens an existing block; nullptr (errno set) when there is none or it is refused.
  static std::unique_ptr<TSharedMemory> Open(std::string_view Name);
  ~TSharedMemory();
  TSharedMemory(const TSharedMemory&) = delete;
  TSharedMemory& operator=(const TSharedMemory&) = delete;

  void* Memory() const { return FMemory; }
  size_t Size() const { return FSize; }
  bool Created() const { return FCreated; }

private:
  TSharedMemory() = default;
  void* FMemory = nullptr;
  size_t FSize = 0;
  AnsiString FSystemName;
  bool FCreated = false;
};

}  // namespace qw
