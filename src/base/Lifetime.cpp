// Objects that native code still works on when a script frees or changes them: the marks of
// running operations and events, the objects waiting to be freed, and the guards (base/Lifetime.h).
#include "base/Lifetime.h"

#include <algorithm>
#include <atomic>
#include <mutex>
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

struct TThreadMarks {
  std::vector<TMark> Stack;
  std::exception_ptr KeptError;
  std::vector<const TObject*> Dying;  // being freed through FreeWhenUnused or FreeReady
  int FreeNesting = 0;
  bool Freeing = false;  // FreeReady runs
  // Objects destroyed later in the thread's (or the process's) end still ask: they find no marks.
  ~TThreadMarks() {
    std::vector<TMark>().swap(Stack);
    std::vector<const TObject*>().swap(Dying);
    KeptError = nullptr;
  }
};

thread_local TThreadMarks Marks;

// The objects waiting to be freed, in the order they were freed: any thread may destroy one of
// them meanwhile (~TObject asks), so they are shared under a lock; Count lets ~TObject skip the
// lock while none waits.
std::mutex WaitingLock;
std::vector<TObject*>& Waiting() {
  static auto* List = new std::vector<TObject*>;
  return *List;
}
std::atomic<size_t> WaitingCount{0};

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

/// Frees Obj, which is dying meanwhile: a handler that its destruction runs may free it again.
void FreeNow(TObject* Obj) {
  Marks.Dying.push_back(Obj);
  struct TForget {
    ~TForget() { Marks.Dying.pop_back(); }
  } Forget;
  Free(Obj);
}

bool IsDying(const TObject* Obj) { return std::find(Marks.Dying.begin(), Marks.Dying.end(), Obj) != Marks.Dying.end(); }

/// The innermost operation mark, or nullptr.
const TMark* InnermostOperation() {
  for (auto It = Marks.Stack.rbegin(); It != Marks.Stack.rend(); ++It)
    if (It->Kind == TMarkKind::Operation) return &*It;
  return nullptr;
}

bool Waits(const TObject* Obj) {
  std::lock_guard Guard(WaitingLock);
  auto& List = Waiting();
  return std::find(List.begin(), List.end(), Obj) != List.end();
}

/// Frees the waiting objects that nothing running needs any more (all of them with All). A
/// destruction may free or release others: the list is read afresh after each.
void FreeReady(bool All) {
  if (WaitingCount.load(std::memory_order_acquire) == 0 || Marks.Freeing) return;
  Marks.Freeing = true;
  struct TReset {
    ~TReset() { Marks.Freeing = false; }
  } Reset;
  for (;;) {
    TObject* Next = nullptr;
    {
      std::lock_guard Guard(WaitingLock);
      auto& List = Waiting();
      for (auto It = List.begin(); It != List.end(); ++It)
        if (All || !InUse(*It)) {
          Next = *It;
          List.erase(It);
          WaitingCount.store(List.size(), std::memory_order_release);
          break;
        }
    }
    if (!Next) return;
    FreeNow(Next);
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
  if (WaitingCount.load(std::memory_order_relaxed) == 0 && !static_cast<TThreadMarks*>(FMarks)->KeptError)
    return false;  // nothing to free, no error kept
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
    if (End()) FreeReady(false);
  } catch (...) {
  }
  auto* M = static_cast<TThreadMarks*>(FMarks);
  if (M->KeptError && M->FreeNesting == 0 && std::uncaught_exceptions() > 0 && !InnermostOperation())
    M->KeptError = nullptr;
}

void TOperationScope::Finish() {
  if (!End()) return;
  FreeReady(false);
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

bool InUse(const TObject* Obj, bool ExceptInnermost) {
  if (!Obj) return false;
  const TMark* Skip = ExceptInnermost ? InnermostOperation() : nullptr;
  if (Skip && Skip->Obj != Obj) Skip = nullptr;
  for (const TMark& M : Marks.Stack)
    if (&M != Skip && GoesWith(M.Obj, Obj)) return true;
  return false;
}

bool FreeWhenUnused(TObject* Obj, bool ExceptInnermost) {
  if (!Obj || IsDying(Obj)) return true;
  if (!InUse(Obj, ExceptInnermost)) {
    FreeNow(Obj);
    return true;
  }
  std::lock_guard Guard(WaitingLock);
  auto& List = Waiting();
  if (std::find(List.begin(), List.end(), Obj) == List.end()) List.push_back(Obj);
  WaitingCount.store(List.size(), std::memory_order_release);
  return false;
}

bool WaitsToBeFreed(const TObject* Obj) {
  return Obj && WaitingCount.load(std::memory_order_acquire) != 0 && Waits(Obj);
}

void FreeWaitingIfIdle() {
  if (!Marks.Stack.empty()) return;
  try {  // called where nothing can take an error (a run's end, between messages)
    FreeReady(false);
  } catch (...) {
  }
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

void ObjectDestroyed(const TObject* Obj) {
  // A mark never points to a destroyed object: what destroyed it did not ask (a native deletion).
  for (TMark& M : Marks.Stack) {
    if (M.Obj == Obj) M.Obj = nullptr;
    if (M.Instance == Obj) M.Instance = nullptr;
  }
  if (WaitingCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard Guard(WaitingLock);
  auto& List = Waiting();
  auto It = std::find(List.begin(), List.end(), Obj);
  if (It == List.end()) return;
  List.erase(It);
  WaitingCount.store(List.size(), std::memory_order_release);
}

}  // namespace detail

}  // namespace qw
