/*
 * Backs events and memory blocks shared between processes with small files mapped into each
 * process. A given name is escaped and prefixed with the instance id, then MapNamed creates or
 * opens the file and returns the mapping, which the event or block object owns until its
 * destructor unmaps it. The object that created the file also removes it. An event's state lives
 * wholly in the mapped words, changed by atomic operations, with futex calls to sleep on and wake
 * from them. Create raises on failure, while Open answers nullptr and leaves the reason in errno.
 */
#include "base/NamedObjects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "base/Clock.h"
#include "base/Exceptions.h"
#include "base/PrivateFolder.h"

namespace qw {

AnsiString HostInstanceId() {
  static std::once_flag Once;
  static AnsiString Id;
  std::call_once(Once, [] {
    const char* Inherited = std::getenv("QUILLWORK_INSTANCE");
    // An empty variable counts as unset, so the process id is used and exported instead.
    if (Inherited && *Inherited) {
      Id = Inherited;
    } else {
      Id = std::to_string(getpid());
      setenv("QUILLWORK_INSTANCE", Id.c_str(), 1);
    }
  });
  return Id;
}

namespace {

// Letters, digits, '_', '-' and '.' stand as they are; every other byte becomes %XX, so no name
// can reach another folder or another user's objects.
void AppendEscaped(AnsiString& Out, std::string_view Name) {
  // The unsigned type matters: a negative char would be widened to FFFFFFxx before printing. '%'
  // is escaped too, so "a/b" gives "a%2Fb" while a literal "a%2Fb" gives "a%252Fb", and the two
  // stay distinct.
  for (unsigned char C : Name) {
    if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '-' ||
        C == '.') {
      Out += char(C);
    } else {
      char Hex[4];
      std::snprintf(Hex, sizeof Hex, "%%%02X", C);
      Out += Hex;
    }
  }
}

}  // namespace

AnsiString PrivateObjectName(std::string_view Name) {
  AnsiString Out;
  AppendEscaped(Out, HostInstanceId());
  Out += '.';
  AppendEscaped(Out, Name);
  if (Out.size() > NAME_MAX) Out.resize(NAME_MAX);
  return Out;
}

namespace {

struct TMapping {
  void* Addr = nullptr;
  size_t Size = 0;
  // Set only when this call made the file; it decides who initialises the contents and who removes
  // the name.
  bool Created = false;
};

// Opens (and with CreateSize > 0, creates) the named block in the user's private folder and maps
// it. On failure answers false with errno set; EACCES, with Problem naming it, when the object or
// the folder is not the user's alone.
bool MapNamed(const AnsiString& SysName, size_t CreateSize, TMapping& Out, AnsiString& Problem) {
  int Fd = -1;
  if (CreateSize > 0) {
    // O_EXCL lets just one of several racing processes become the creator. The others get EEXIST
    // and fall through to the plain open below.
    Fd = OpenPrivateObject(SysName, O_RDWR | O_CREAT | O_EXCL, Problem);
    if (Fd >= 0) {
      if (ftruncate(Fd, off_t(CreateSize)) != 0) {
        // close and the removal may overwrite errno, which the caller reads as the reason.
        int Err = errno;
        close(Fd);
        RemovePrivateObject(SysName);
        errno = Err;
        return false;
      }
      Out.Created = true;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  if (Fd < 0) {
    Fd = OpenPrivateObject(SysName, O_RDWR, Problem);
    if (Fd < 0) return false;
  }
  struct stat St;
  if (fstat(Fd, &St) != 0) {
    int Err = errno;
    close(Fd);
    errno = Err;
    return false;
  }
  // An object just created by another process may not have its size yet.
  for (int Tries = 0; St.st_size == 0 && Tries < 1000; ++Tries) {
    timespec Pause{0, 1000000};
    nanosleep(&Pause, nullptr);
    fstat(Fd, &St);
  }
  if (St.st_size == 0) {
    close(Fd);
    errno = EINVAL;
    return false;
  }
  Out.Size = size_t(St.st_size);
  Out.Addr = mmap(nullptr, Out.Size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
  int Err = errno;
  // The mapping stays valid without the descriptor.
  close(Fd);
  if (Out.Addr == MAP_FAILED) {
    Out.Addr = nullptr;
    if (Out.Created) RemovePrivateObject(SysName);
    errno = Err;
    return false;
  }
  return true;
}

// Raises the failure of MapNamed: the problem it named, else the system's error.
[[noreturn]] void RaiseMapError(const AnsiString& Problem) {
  if (!Problem.empty()) throw EOSError(Problem, DWORD(errno));
  RaiseLastOSError();
}

// A Timeout given to FUTEX_WAIT is relative, and null waits without limit. Callers must pass
// operations without FUTEX_PRIVATE_FLAG, since waiter and waker may be in different processes.
long Futex(std::atomic<uint32_t>* Addr, int Op, uint32_t Val, const timespec* Timeout) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(Addr), Op, Val, Timeout, nullptr, 0);
}

}  // namespace

// ---- TNamedEvent -----------------------------------------------------------------------------

struct TNamedEvent::TBlock {
  std::atomic<uint32_t> State;  // 1 signalled
  std::atomic<uint32_t> ManualReset;
};
// An atomic built on a lock would keep that lock outside the shared block, and the kernel compares
// the bare 32-bit word.
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::unique_ptr<TNamedEvent> TNamedEvent::Create(std::string_view Name, bool ManualReset, bool InitialState) {
  std::unique_ptr<TNamedEvent> Event(new TNamedEvent);
  Event->FSystemName = PrivateObjectName(Name);
  TMapping Map;
  AnsiString Problem;
  if (!MapNamed(Event->FSystemName, sizeof(TBlock), Map, Problem)) RaiseMapError(Problem);
  Event->FBlock = static_cast<TBlock*>(Map.Addr);
  Event->FMapSize = Map.Size;
  Event->FCreated = Map.Created;
  // Only the creator writes the kind and the initial state; an opener ignores both arguments. A
  // new file reads as zeros, so the event starts unsignalled unless InitialState is set.
  if (Map.Created) {
    Event->FBlock->ManualReset.store(ManualReset ? 1 : 0);
    if (InitialState) Event->SetEvent();
  }
  return Event;
}

std::unique_ptr<TNamedEvent> TNamedEvent::Open(std::string_view Name) {
  std::unique_ptr<TNamedEvent> Event(new TNamedEvent);
  Event->FSystemName = PrivateObjectName(Name);
  TMapping Map;
  AnsiString Problem;
  if (!MapNamed(Event->FSystemName, 0, Map, Problem)) return nullptr;
  if (Map.Size < sizeof(TBlock)) {
    munmap(Map.Addr, Map.Size);
    errno = EINVAL;
    return nullptr;
  }
  Event->FBlock = static_cast<TBlock*>(Map.Addr);
  Event->FMapSize = Map.Size;
  return Event;
}

TNamedEvent::~TNamedEvent() {
  if (FBlock) munmap(FBlock, FMapSize);
  if (FCreated) RemovePrivateObject(FSystemName);
}

void TNamedEvent::SetEvent() {
  // Only the change from 0 to 1 wakes anyone; setting a signalled event again does nothing. All
  // sleepers wake, and for an auto-reset event one takes the signal while the rest go back to
  // sleep.
  if (FBlock->State.exchange(1) == 0) Futex(&FBlock->State, FUTEX_WAKE, INT_MAX, nullptr);
}

void TNamedEvent::ResetEvent() { FBlock->State.store(0); }

TWaitResult TNamedEvent::WaitFor(Cardinal Timeout) {
  const Int64 Deadline = DeadlineAfter(Timeout);
  for (;;) {
    // The state is tested before the deadline, so a signalled event is reported even when the time
    // is already up.
    if (FBlock->ManualReset.load()) {
      if (FBlock->State.load() == 1) return wrSignaled;
    } else {
      uint32_t Expected = 1;
      // Testing and clearing in one atomic step hands each signal of an auto-reset event to a
      // single waiter.
      if (FBlock->State.compare_exchange_strong(Expected, 0)) return wrSignaled;
    }
    const Int64 Now = Clock().Nanoseconds();
    if (Deadline >= 0 && Now >= Deadline) return wrTimeout;
    // Another process sets the event through the futex; a manual clock cannot wake the futex,
    // so under one the wait looks at its deadline every millisecond.
    Int64 Slice = Deadline < 0 ? -1 : Deadline - Now;
    if (!Clock().IsReal()) Slice = Slice < 0 ? 1000000 : std::min<Int64>(Slice, 1000000);
    // A slice of 2500000000 ns becomes 2 s and 500000000 ns.
    timespec Ts{time_t(Slice / 1000000000), long(Slice % 1000000000)};
    // The kernel sleeps only if State is still 0, so a SetEvent since the test above gives EAGAIN
    // instead of a lost wake-up. That, a timeout and an interruption all lead back to the tests at
    // the top.
    if (Futex(&FBlock->State, FUTEX_WAIT, 0, Slice < 0 ? nullptr : &Ts) != 0 && errno != EAGAIN && errno != ETIMEDOUT &&
        errno != EINTR)
      return wrError;
  }
}

// ---- TSharedMemory ---------------------------------------------------------------------------

std::unique_ptr<TSharedMemory> TSharedMemory::Create(std::string_view Name, size_t Size) {
  std::unique_ptr<TSharedMemory> Block(new TSharedMemory);
  Block->FSystemName = PrivateObjectName(Name);
  TMapping Map;
  AnsiString Problem;
  // MapNamed takes size 0 as "open only", so a request for 0 bytes creates a block of 1.
  if (!MapNamed(Block->FSystemName, std::max<size_t>(Size, 1), Map, Problem)) RaiseMapError(Problem);
  Block->FMemory = Map.Addr;
  // The size of the file, not the one asked for: opening an existing 4096-byte block with Size 100
  // reports 4096.
  Block->FSize = Map.Size;
  Block->FCreated = Map.Created;
  return Block;
}

std::unique_ptr<TSharedMemory> TSharedMemory::Open(std::string_view Name) {
  std::unique_ptr<TSharedMemory> Block(new TSharedMemory);
  Block->FSystemName = PrivateObjectName(Name);
  TMapping Map;
  AnsiString Problem;
  if (!MapNamed(Block->FSystemName, 0, Map, Problem)) return nullptr;
  Block->FMemory = Map.Addr;
  Block->FSize = Map.Size;
  return Block;
}

TSharedMemory::~TSharedMemory() {
  if (FMemory) munmap(FMemory, FSize);
  if (FCreated) RemovePrivateObject(FSystemName);
}

}  // namespace qw
