// Objects that native code still works on when a script frees or changes them: the marks of
// running operations and events, the objects waiting to be freed, and the guards (base/Lifetime.h).
#include "base/Lifetime.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Component.h"
#include "base/Exceptions.h"
#include "base/Persistent.h"

namespace qw {

namespace {

enum class TMarkKind : unsigned char { Operation, Event, Guard };

/// One mark on the thread's stack of running work.
struct TMark {
  TObject* Obj;
  TMarkKind Kind;
  std::string_view Text;  // an event's name, or what a guarded operation is doing
  TObject* Instance;    // an event's object
};

/// An object freed while an operation ran, released when the outermost one ends; Ticket tells it
/// from a later object at the same address.
struct TWaiting {
  TObject* Obj;
  size_t Ticket;
};

struct TThreadMarks {
  std::vector<TMark> Stack;
  std::exception_ptr KeptError;
  std::vector<TWaiting> Waiting;  // in the order they were freed
  size_t Released = 0;            // Waiting's entries before this one are done
  int FreeNesting = 0;
  bool Releasing = false;  // ReleaseWaiting runs
  // Objects destroyed later in the thread's (or the process's) end still ask: they find no marks.
  ~TThreadMarks() {
    std::vector<TMark>().swap(Stack);
    std::vector<TWaiting>().swap(Waiting);
    KeptError = nullptr;
  }
};

thread_local TThreadMarks Marks;

// The objects freed and not yet destroyed: those that wait (with their ticket) and those whose
// destruction runs (NotWaiting). Any thread may destroy one of them meanwhile (~TObject asks), so
// they are shared under a lock; Count lets ~TObject skip the lock while there are none.
constexpr size_t NotWaiting = 0;
std::mutex FreedLock;
std::unordered_map<const TObject*, size_t>& Freed() {
  static auto* Map = new std::unordered_map<const TObject*, size_t>;
  return *Map;
}
std::atomic<size_t> FreedCount{0};
size_t NextTicket = 1;  // under FreedLock

std::vector<TDestroyedWith>& Holders() {
  static auto* List = new std::vector<TDestroyedWith>;
  return *List;
}

/// The owner a persistent object names for itself (TPersistent::GetOwner, which is protected).
struct TOwnerOf : TPersistent {
  static TObject* Of(const TObject* Obj) {
    auto* P = dynamic_cast<const TPersistent*>(Obj);
    return P ? (const_cast<TPersistent*>(P)->*&TOwnerOf::GetOwner)() : nullptr;
  }
};

/// Whether Held goes when Holder is destroyed: Holder is Held, or owns, parents or otherwise
/// takes it with it, at any distance.
bool GoesWith(const TObject* Held, const TObject* Holder) {
  if (!Held) return false;
  if (Held == Holder) return true;
  // Owners and parents mostly meet again further up: each object is visited once.
  thread_local std::vector<const TObject*> Todo;
  thread_local std::unordered_set<const TObject*> Seen;
  Todo.assign(1, Held);
  Seen.clear();
  Seen.insert(Held);
  while (!Todo.empty()) {
    const TObject* O = Todo.back();
    Todo.pop_back();
    bool Found = false;
    auto Visit = [&](const TObject* Up) {
      if (!Up) return;
      Found |= Up == Holder;
      if (Seen.insert(Up).second) Todo.push_back(Up);
    };
    Visit(TOwnerOf::Of(O));
    for (TDestroyedWith H : Holders()) Visit(H(O));
    if (Found) return true;
  }
  return false;
}

/// The innermost operation mark, or nullptr.
const TMark* InnermostOperation() {
  for (auto It = Marks.Stack.rbegin(); It != Marks.Stack.rend(); ++It)
    if (It->Kind == TMarkKind::Operation) return &*It;
  return nullptr;
}

/// Destroys the objects freed while operations ran, once none runs. A destructor may free more
/// (they join the list) or run a handler that does.
void ReleaseWaiting() {
  if (Marks.Waiting.empty() || Marks.Releasing || !Marks.Stack.empty()) return;
  Marks.Releasing = true;
  struct TReset {
    ~TReset() {
      Marks.Releasing = false;
      if (Marks.Released == Marks.Waiting.size()) {
        Marks.Waiting.clear();
        Marks.Released = 0;
      }
    }
  } Reset;
  while (Marks.Released < Marks.Waiting.size() && Marks.Stack.empty()) {
    const TWaiting W = Marks.Waiting[Marks.Released++];
    {
      std::lock_guard Guard(FreedLock);
      auto It = Freed().find(W.Obj);
      if (It == Freed().end() || It->second != W.Ticket) continue;  // destroyed meanwhile
      It->second = NotWaiting;
    }
    // A handler's error kept meanwhile stays for the operation that releases (Finish raises it).
    ++Marks.FreeNesting;
    struct TDone {
      ~TDone() { --Marks.FreeNesting; }
    } Done;
    delete W.Obj;
  }
}

AnsiString NameOf(const TObject* Obj) {
  if (auto* C = dynamic_cast<const TComponent*>(Obj); C && !C->Name().empty()) return C->Name();
  return AnsiString(Obj->ClassName());
}

void Pop(size_t Depth) { Marks.Stack.resize(std::min(Depth, Marks.Stack.size())); }

}  // namespace

// Every call a script makes passes here twice: the thread's marks are found once per scope, and
// nothing more is asked while no object waits to be freed.
TOperationScope::TOperationScope(TObject* Obj, TFreeAtEnd FreeAtEnd) : FMarks(&Marks), FFreeAtEnd(FreeAtEnd) {
  std::vector<TMark>& Stack = static_cast<TThreadMarks*>(FMarks)->Stack;
  FDepth = Stack.size();
  Stack.push_back({Obj, TMarkKind::Operation, {}, nullptr});
}

bool TOperationScope::End() {
  FOpen = false;
  std::vector<TMark>& Stack = static_cast<TThreadMarks*>(FMarks)->Stack;
  if (FDepth < Stack.size()) Stack.resize(FDepth);
  if (static_cast<TThreadMarks*>(FMarks)->Waiting.empty() && !static_cast<TThreadMarks*>(FMarks)->KeptError)
    return false;  // nothing to release, no error kept
  switch (FFreeAtEnd) {
    case TFreeAtEnd::Always: return true;
    case TFreeAtEnd::Outermost: return Stack.empty();
    case TFreeAtEnd::Never: return false;
  }
  return false;
}

TOperationScope::~TOperationScope() {
  if (!FOpen) return;
  // Unwinding: an error already passes, and a destruction's error would have nowhere to go.
  try {
    if (End()) ReleaseWaiting();
  } catch (...) {
  }
  // A handler's error kept from a destruction that no Finish raises has no one to go to.
  auto* M = static_cast<TThreadMarks*>(FMarks);
  if (M->KeptError && M->FreeNesting == 0 && (std::uncaught_exceptions() > 0 || M->Stack.empty()) &&
      !InnermostOperation())
    M->KeptError = nullptr;
}

void TOperationScope::Finish() {
  if (!End()) return;
  ReleaseWaiting();
  auto* M = static_cast<TThreadMarks*>(FMarks);
  if (M->KeptError && M->FreeNesting == 0) std::rethrow_exception(std::exchange(M->KeptError, nullptr));
}

TEventScope::TEventScope(std::string_view Event, TObject* Instance, std::span<TObject* const> Objects)
    : FDepth(Marks.Stack.size()) {
  Marks.Stack.push_back({Instance, TMarkKind::Event, Event, Instance});
  for (TObject* O : Objects)
    if (O && O != Instance) Marks.Stack.push_back({O, TMarkKind::Event, Event, Instance});
}

TEventScope::~TEventScope() { Pop(FDepth); }

TGuardScope::TGuardScope(TObject* Obj, std::string_view Doing) : FDepth(Marks.Stack.size()) {
  Marks.Stack.push_back({Obj, TMarkKind::Guard, Doing, nullptr});
}

TGuardScope::~TGuardScope() { Pop(FDepth); }

bool FreesWait() { return !Marks.Stack.empty(); }

bool WaitsToBeFreed(const TObject* Obj) {
  if (!Obj || FreedCount.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard Guard(FreedLock);
  auto It = Freed().find(Obj);
  return It != Freed().end() && It->second != NotWaiting;
}

void FreeWaitingIfIdle() {
  try {  // called where nothing can take an error (a run's end, between messages)
    ReleaseWaiting();
  } catch (...) {
  }
  if (Marks.Stack.empty() && Marks.FreeNesting == 0) Marks.KeptError = nullptr;
}

void RefuseWhileGuarded(const TObject* Obj, std::string_view Change, bool Parts, const TObject* Named) {
  if (!Obj) return;
  if (!Named) Named = Obj;
  for (auto G = Marks.Stack.rbegin(); G != Marks.Stack.rend(); ++G) {
    if (G->Kind != TMarkKind::Guard || !(Parts ? GoesWith(G->Obj, Obj) : G->Obj == Obj)) continue;
    // The handler that asks for the change: the innermost event running.
    for (auto E = Marks.Stack.rbegin(); E != Marks.Stack.rend(); ++E)
      if (E->Kind == TMarkKind::Event && !E->Text.empty())
        throw EInvalidOperation("Cannot %s %s while %s (in the %s handler of %s)",
                                {AnsiString(Change), NameOf(Named), AnsiString(G->Text), AnsiString(E->Text),
                                 E->Instance ? NameOf(E->Instance) : AnsiString("an object")});
    throw EInvalidOperation("Cannot %s %s while %s", {AnsiString(Change), NameOf(Named), AnsiString(G->Text)});
  }
}

void RegisterDestroyedWith(TDestroyedWith Holder) {
  auto& List = Holders();
  if (std::find(List.begin(), List.end(), Holder) == List.end()) List.push_back(Holder);
}

bool HandlerErrorsWait() { return Marks.FreeNesting > 0; }

void KeepHandlerError(std::exception_ptr Error) {
  if (!Marks.KeptError) Marks.KeptError = std::move(Error);
}

namespace detail {

TFreeNesting::TFreeNesting() { ++Marks.FreeNesting; }
TFreeNesting::~TFreeNesting() {
  // A handler's error kept while nothing of a script's runs around the destruction has no one to
  // go to.
  if (--Marks.FreeNesting == 0 && Marks.KeptError && !InnermostOperation()) Marks.KeptError = nullptr;
}

bool BeginFree(const TObject* Obj) {
  std::lock_guard Guard(FreedLock);
  if (!Freed().try_emplace(Obj, NotWaiting).second) return false;
  FreedCount.store(Freed().size(), std::memory_order_release);
  return true;
}

void FreeFailed(const TObject* Obj) {
  std::lock_guard Guard(FreedLock);
  Freed().erase(Obj);
  FreedCount.store(Freed().size(), std::memory_order_release);
}

bool DestroyNow(TObject* Obj) {
  if (Marks.Stack.empty()) return true;
  size_t Ticket;
  {
    std::lock_guard Guard(FreedLock);
    Ticket = NextTicket++;
    Freed()[Obj] = Ticket;
  }
  Marks.Waiting.push_back({Obj, Ticket});
  return false;
}

void DestructionBegins(const TObject* Obj) {
  std::lock_guard Guard(FreedLock);
  if (Freed().try_emplace(Obj, NotWaiting).second) FreedCount.store(Freed().size(), std::memory_order_release);
}

void ObjectDestroyed(const TObject* Obj) {
  // A mark never points to a destroyed object: what destroyed it did not ask (a native deletion).
  for (TMark& M : Marks.Stack) {
    if (M.Obj == Obj) M.Obj = nullptr;
    if (M.Instance == Obj) M.Instance = nullptr;
  }
  if (FreedCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard Guard(FreedLock);
  if (Freed().erase(Obj)) FreedCount.store(Freed().size(), std::memory_order_release);
}

}  // namespace detail

}  // namespace qw
