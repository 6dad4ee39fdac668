// Per-thread message queues: sending (also across threads), posting, the message loop, hooks,
// timers, registered messages and window methods.
#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>

#include "base/ScopeExit.h"
#include "base/SyncObjs.h"
#include "platform/DisplayBackend.h"
#include "platform/MouseHook.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

using namespace ws;

namespace {

// Finds a thread's queue by the thread's id. Lock guards the map alone; each queue has a lock of
// its own.
struct TQueueRegistry {
  std::mutex Lock;
  std::unordered_map<Cardinal, std::shared_ptr<TThreadQueue>> Queues;
};

TQueueRegistry& Registry() {
  // Never deleted, so that a TQueueHolder destroyed late, at the end of the process, still finds
  // it.
  static TQueueRegistry* R = new TQueueRegistry;
  return *R;
}

// A thread's queue serves as long as the thread; its windows go with it. Callers that found the
// queue before share its ownership, so the memory outlives them, and the closed queue turns them
// away.
struct TQueueHolder {
  std::shared_ptr<TThreadQueue> Queue;
  ~TQueueHolder() {
    if (!Queue) return;
    // The windows go first, while the queue is still open and registered, so that code run by
    // their destruction can use it.
    for (HWND H : ThreadTopLevels(Queue->ThreadId)) DestroyWindow(H);
    {
      std::lock_guard<std::mutex> G(Registry().Lock);
      Registry().Queues.erase(Queue->ThreadId);
    }
    // Whoever still waits for an answer from this thread gets 0 instead of waiting forever.
    std::deque<TSentRef> Pending;
    {
      std::lock_guard<std::mutex> G(Queue->Lock);
      // Set under the same lock as the swap. PushSent tests Closed under this lock too, so a
      // message is either in Pending or refused, and no sender is left waiting.
      Queue->Closed = true;
      Pending.swap(Queue->Sent);
    }
    for (const TSentRef& M : Pending) {
      // Notify messages have no sender to answer.
      if (!M->Sender) continue;
      std::lock_guard<std::mutex> G(M->Sender->Lock);
      // This sender has timed out and no longer waits.
      if (M->NoReply) continue;
      M->Done = true;
      ++M->Sender->WakeCount;
      M->Sender->Cond.notify_all();
    }
  }
};

thread_local TQueueHolder tQueue;

}  // namespace

TThreadQueue& MyQueue() {
  // A thread's queue is made on its first use. The thread-local pointer needs no lock; only
  // entering it in the registry does.
  if (!tQueue.Queue) {
    tQueue.Queue = std::make_shared<TThreadQueue>();
    tQueue.Queue->ThreadId = UiThreadId();
    std::lock_guard<std::mutex> G(Registry().Lock);
    Registry().Queues[tQueue.Queue->ThreadId] = tQueue.Queue;
  }
  return *tQueue.Queue;
}

std::shared_ptr<TThreadQueue> QueueOf(Cardinal ThreadId) {
  // For the calling thread the queue is made if needed. Another thread that has not made one yet,
  // or has ended, gives null.
  if (ThreadId == UiThreadId()) {
    MyQueue();
    return tQueue.Queue;
  }
  std::lock_guard<std::mutex> G(Registry().Lock);
  auto It = Registry().Queues.find(ThreadId);
  return It == Registry().Queues.end() ? nullptr : It->second;
}

void WakeQueue(TThreadQueue& Q) {
  {
    // The count changes under the lock, so a waiter between its test and its sleep cannot miss the
    // wake.
    std::lock_guard<std::mutex> G(Q.Lock);
    ++Q.WakeCount;
  }
  Q.Cond.notify_all();
}

void WakeQueueOf(Cardinal ThreadId) {
  std::lock_guard<std::mutex> G(Registry().Lock);
  auto It = Registry().Queues.find(ThreadId);
  if (It != Registry().Queues.end()) {
    {
      // Here a queue's lock is taken inside the registry's. Code that holds a queue lock must
      // therefore not ask for the registry lock, or two threads could block each other.
      std::lock_guard<std::mutex> QG(It->second->Lock);
      ++It->second->WakeCount;
    }
    It->second->Cond.notify_all();
  }
}

bool PostToQueue(TThreadQueue& Q, const MSG& M) {
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if (Q.Closed) return false;
    // A move that nobody took yet gives way to the newer one, as on the platform.
    bool Move = M.message == WM_MOUSEMOVE || M.message == WM_NCMOUSEMOVE;
    // Only the newest message in the queue is looked at, so a click between two moves keeps both.
    // With wParam equal too, a change of buttons or modifier keys also keeps the older move.
    if (Move && !Q.Posted.empty() && Q.Posted.back().message == M.message && Q.Posted.back().hwnd == M.hwnd &&
        Q.Posted.back().wParam == M.wParam)
      Q.Posted.pop_back();
    Q.Posted.push_back(M);
    ++Q.WakeCount;
  }
  Q.Cond.notify_all();
  return true;
}

// ---- Registered names

namespace {

// Two maps of the same names, changed together under Lock. Ids run from 0xC000 to 0xFFFF, which
// gives room for 16,384 names.
struct TAtoms {
  std::mutex Lock;
  std::map<std::string, UINT> ByName;
  std::map<UINT, std::string> ByAtom;
  UINT Next = 0xC000;
};

TAtoms& Atoms() {
  static TAtoms A;
  return A;
}

}  // namespace

UINT RegisterAtomName(const char* Name) {
  if (!Name || !*Name) return 0;
  std::string Key = Name;
  // Names match without regard to case: "MyMsg" and "MYMSG" share one id, while AtomName answers
  // the spelling registered first.
  for (char& C : Key) C = char(std::toupper(Byte(C)));
  TAtoms& A = Atoms();
  std::lock_guard<std::mutex> G(A.Lock);
  auto It = A.ByName.find(Key);
  if (It != A.ByName.end()) return It->second;
  // The range is used up; 0 means failure, as for an empty name.
  if (A.Next > 0xFFFF) return 0;
  UINT Id = A.Next++;
  A.ByName.emplace(Key, Id);
  A.ByAtom.emplace(Id, Name);
  return Id;
}

bool AtomName(UINT Atom, std::string& Name) {
  TAtoms& A = Atoms();
  std::lock_guard<std::mutex> G(A.Lock);
  auto It = A.ByAtom.find(Atom);
  if (It == A.ByAtom.end()) return false;
  Name = It->second;
  return true;
}

// Draws on the same table as the atoms, so a message and an atom of one name have the same number.
UINT RegisterWindowMessage(const char* Name) { return RegisterAtomName(Name); }

// ---- Window methods

namespace {

// Maps the tokens handed out as window procedures to the methods behind them.
struct TInstances {
  std::mutex Lock;
  std::unordered_map<void*, std::shared_ptr<TWndMethod>> Map;
};

TInstances& Instances() {
  static TInstances* I = new TInstances;
  return *I;
}

// Answers a share of the ownership, so a method that frees its own instance while it runs is not
// destroyed under its own call.
std::shared_ptr<TWndMethod> InstanceOf(WNDPROC Proc) {
  TInstances& I = Instances();
  std::lock_guard<std::mutex> G(I.Lock);
  auto It = I.Map.find(reinterpret_cast<void*>(Proc));
  return It == I.Map.end() ? nullptr : It->second;
}

}  // namespace

// The result is not code and must not be called directly; CallWindowProc recognises it and runs
// the method.
WNDPROC MakeObjectInstance(TWndMethod Method) {
  auto Ptr = std::make_shared<TWndMethod>(std::move(Method));
  TInstances& I = Instances();
  std::lock_guard<std::mutex> G(I.Lock);
  // The method's own address is the token: unique while the instance lives.
  void* Key = Ptr.get();
  I.Map.emplace(Key, std::move(Ptr));
  return reinterpret_cast<WNDPROC>(Key);
}

void FreeObjectInstance(WNDPROC Proc) {
  TInstances& I = Instances();
  // Declared before the lock guard and so destroyed after it: the method dies once the lock is
  // free, and whatever its destruction runs may use this table again.
  std::shared_ptr<TWndMethod> Doomed;
  std::lock_guard<std::mutex> G(I.Lock);
  auto It = I.Map.find(reinterpret_cast<void*>(Proc));
  if (It != I.Map.end()) {
    Doomed = std::move(It->second);
    I.Map.erase(It);
  }
}

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (!Proc) return 0;
  // Tokens are looked up first; only a procedure that is not in the table is called as a real
  // function.
  if (auto Method = InstanceOf(Proc)) {
    TMessage M{Msg, W, L, 0};
    (*Method)(M);
    return M.Result;
  }
  return Proc(Wnd, Msg, W, L);
}

namespace {

LRESULT UtilWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) { return DefWindowProc(Wnd, Msg, W, L); }

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  // The static initialiser registers the class once, even when several threads get here together.
  static const ATOM Registered = [] {
    WNDCLASSEX C;
    C.lpfnWndProc = UtilWindowProc;
    C.lpszClassName = "TPUtilWindow";
    return RegisterClassEx(C);
  }();
  (void)Registered;
  HWND H = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
  // Without a method the window keeps UtilWindowProc, which DeallocateHWnd then knows not to free.
  if (H && Method) SetWindowLongPtr(H, GWLP_WNDPROC, NativeInt(MakeObjectInstance(std::move(Method))));
  return H;
}

void DeallocateHWnd(HWND Wnd) {
  // Read before the window goes, but freed after it, so the method still receives the messages of
  // the destruction.
  WNDPROC Proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(Wnd, GWLP_WNDPROC));
  DestroyWindow(Wnd);
  if (Proc != UtilWindowProc) FreeObjectInstance(Proc);
}

// ---- Hooks

namespace {

struct THook {
  HHOOK Id;
  int Kind;
  HOOKPROC Proc;
  Cardinal Thread;  // 0: every thread
};

struct THooks {
  std::mutex Lock;
  std::vector<THook> List;  // newest first
  HHOOK Next = 0x100;
};

THooks& Hooks() {
  // Kept for the life of the process, like the queue registry, as threads may still ask for hooks
  // while it ends.
  static THooks* H = new THooks;
  return *H;
}

// The first hook of Kind for this thread after the hook After (0: from the start).
bool NextHook(int Kind, HHOOK After, THook& Out) {
  THooks& H = Hooks();
  std::lock_guard<std::mutex> G(H.Lock);
  // The thread's id costs a system call: it is asked only when a hook of the kind is for one thread.
  Cardinal Me = 0;
  // With After set, hooks are skipped up to and including that one. If it is no longer in the
  // list, nothing is found and the chain ends.
  bool Passed = After == 0;
  for (const THook& K : H.List) {
    if (!Passed) {
      Passed = K.Id == After;
      continue;
    }
    if (K.Kind != Kind) continue;
    if (K.Thread != 0 && !Me) Me = UiThreadId();
    if (K.Thread == 0 || K.Thread == Me) {
      // A copy leaves the lock with the caller, so the procedure runs unlocked and may itself add
      // or remove hooks.
      Out = K;
      return true;
    }
  }
  return false;
}

}  // namespace

HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, HINSTANCE, DWORD ThreadId) {
  if (!Proc) return 0;
  // Only the kinds that this code calls can be set; any other gives 0.
  switch (IdHook) {
    case WH_CALLWNDPROC:
    case WH_CALLWNDPROCRET:
    case WH_GETMESSAGE:
    case WH_MOUSE:
    case WH_KEYBOARD: break;
    default: return 0;
  }
  THooks& H = Hooks();
  std::lock_guard<std::mutex> G(H.Lock);
  HHOOK Id = H.Next++;
  // Put in front, so the newest hook runs first and passes on to the older ones.
  H.List.insert(H.List.begin(), {Id, IdHook, Proc, ThreadId});
  return Id;
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
  THooks& H = Hooks();
  std::lock_guard<std::mutex> G(H.Lock);
  auto It = std::find_if(H.List.begin(), H.List.end(), [&](const THook& K) { return K.Id == Hook; });
  if (It == H.List.end()) return 0;
  H.List.erase(It);
  return 1;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM W, LPARAM L) {
  THooks& H = Hooks();
  int Kind = 0;
  {
    std::lock_guard<std::mutex> G(H.Lock);
    for (const THook& K : H.List)
      if (K.Id == Hook) Kind = K.Kind;
  }
  THook Next;
  // Kind is 0 when the hook has been removed in the meantime; the chain then answers 0.
  if (!Kind || !NextHook(Kind, Hook, Next)) return 0;
  return Next.Proc(Code, W, L);
}

// Lets callers skip filling a hook structure when no hook would read it.
bool HasHooks(int IdHook) {
  THook K;
  return NextHook(IdHook, 0, K);
}

LRESULT CallHooks(int IdHook, int Code, WPARAM W, LPARAM L) {
  THook K;
  // Calls just the newest hook. Older ones run only if it calls CallNextHookEx.
  return NextHook(IdHook, 0, K) ? K.Proc(Code, W, L) : 0;
}

LRESULT CallProcWithHooks(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, bool FromOtherThread) {
  TWnd* Win = FindWnd(Wnd);
  if (!Win) return 0;
  // Read before the hooks run, and Win is not used afterwards: a hook or the procedure may destroy
  // the window. A hook that replaces the procedure takes effect from the next message.
  WNDPROC Proc = Win->Proc;
  WPARAM Mine = FromOtherThread ? 0 : 1;  // the hooks learn whether this thread sent it
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT C{L, W, Msg, Wnd};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, Mine, LPARAM(&C));
  }
  LRESULT R = CallWindowProc(Proc, Wnd, Msg, W, L);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT C{R, L, W, Msg, Wnd};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, Mine, LPARAM(&C));
  }
  return R;
}

// ---- Sending

namespace {

// Stores the answer under the sender's lock, where SendAcross tests Done. M is null when
// ReplyMessage has already answered, and a notify message has no sender; both need nothing.
void Reply(TThreadQueue& Q, const TSentRef& M, LRESULT R) {
  if (!M || !M->Sender) return;
  std::lock_guard<std::mutex> G(M->Sender->Lock);
  if (M->NoReply) return;
  M->Result = R;
  M->Done = true;
  ++M->Sender->WakeCount;
  M->Sender->Cond.notify_all();
  (void)Q;
}

// Runs the messages other threads had sent to this one when it was called; answers whether there
// were any. Messages sent meanwhile wait for the next call, so senders that never stop (notify
// messages need no answer) cannot keep the thread here for ever.
bool DeliverSent(TThreadQueue& Q) {
  bool Any = false;
  size_t Waiting;
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    // The count is fixed here: with 3 messages waiting, one that arrives during the second is left
    // for the next call.
    Waiting = Q.Sent.size();
  }
  for (; Waiting > 0; --Waiting) {
    TSentRef M;
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      // A handler that sends or peeks itself gets here again and may have taken the rest already.
      if (Q.Sent.empty()) return Any;
      M = Q.Sent.front();
      Q.Sent.pop_front();
    }
    Any = true;
    // A stack, because handlers nest. InSendMessage and ReplyMessage look at its top.
    Q.Handling.push_back(M);
    LRESULT R = 0;  // the answer of a handler that raises
    // Runs when the handler returns and also when it throws, so the sender gets an answer either
    // way. The entry is read again from the stack, as ReplyMessage may have cleared it.
    TScopeExit Answer([&] {
      TSentRef Still = Q.Handling.back();
      Q.Handling.pop_back();
      Reply(Q, Still, R);
    });
    R = CallProcWithHooks(M->Wnd, M->Msg, M->W, M->L, true);
  }
  return Any;
}

// Queues a sent message and wakes the target; false when the target's thread ended.
bool PushSent(TThreadQueue& Target, const TSentRef& M) {
  {
    std::lock_guard<std::mutex> G(Target.Lock);
    if (Target.Closed) return false;
    Target.Sent.push_back(M);
    ++Target.WakeCount;
  }
  Target.Cond.notify_all();
  return true;
}

// Sends across threads and waits for the answer, handling what is sent to us meanwhile.
LRESULT SendAcross(TThreadQueue& Target, HWND Wnd, UINT Msg, WPARAM W, LPARAM L, Int64 Deadline, bool& TimedOut) {
  // The message shares ownership of the sender's queue, so a late answer still finds valid memory
  // after the sender has given up or ended.
  std::shared_ptr<TThreadQueue> Mine = QueueOf(UiThreadId());
  TThreadQueue& Me = *Mine;
  auto M = std::make_shared<TSentMessage>();
  *M = {Wnd, Msg, W, L, 0, false, false, Mine};
  TimedOut = false;
  if (!PushSent(Target, M)) return 0;
  for (;;) {
    std::unique_lock<std::mutex> Lock(Me.Lock);
    // Also wakes for messages sent to this thread. When two threads send to each other at once,
    // each handles the other's message here instead of both waiting for ever.
    bool Ready = UiWaitUntil(Lock, Me.Cond, Deadline, [&] { return M->Done || !Me.Sent.empty(); });
    // Tested before the timeout, so an answer that arrives right at the deadline still counts.
    if (M->Done) return M->Result;
    if (!Ready) {
      // Gave up: the receiver may still run it, but nobody waits for the answer.
      M->NoReply = true;
      // The own lock is given up before the target's is taken. No thread holds two queue locks
      // here, so two senders cannot block each other.
      Lock.unlock();
      std::lock_guard<std::mutex> G(Target.Lock);
      auto It = std::find(Target.Sent.begin(), Target.Sent.end(), M);
      // A message the target has not started is withdrawn; one it has already taken runs to its
      // end without an answer.
      if (It != Target.Sent.end()) Target.Sent.erase(It);
      TimedOut = true;
      return 0;
    }
    Lock.unlock();
    DeliverSent(Me);
  }
}

}  // namespace

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Wnd == HWND_BROADCAST) {
    // Goes through the top-level windows one after another, waiting for each; their answers are
    // dropped.
    EnumWindows([&](HWND H) {
      SendMessage(H, Msg, W, L);
      return BOOL(1);
    });
    return 0;
  }
  Cardinal Thread = WindowThread(Wnd);
  if (!Thread) return 0;
  // Within one thread this is a plain call that passes no queue, so it overtakes everything
  // posted.
  if (Thread == UiThreadId()) return CallProcWithHooks(Wnd, Msg, W, L);
  std::shared_ptr<TThreadQueue> Target = QueueOf(Thread);
  if (!Target) return 0;
  bool TimedOut;
  return SendAcross(*Target, Wnd, Msg, W, L, -1, TimedOut);
}

LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM W, LPARAM L, UINT, UINT Timeout, NativeUInt* Result) {
  Cardinal Thread = WindowThread(Wnd);
  if (!Thread) return 0;
  LRESULT R;
  // The timeout applies only across threads; a call within the thread runs to its end.
  if (Thread == UiThreadId()) {
    R = CallProcWithHooks(Wnd, Msg, W, L);
  } else {
    std::shared_ptr<TThreadQueue> Target = QueueOf(Thread);
    if (!Target) return 0;
    bool TimedOut;
    R = SendAcross(*Target, Wnd, Msg, W, L, UiNowMs() + Timeout, TimedOut);
    if (TimedOut) return 0;
  }
  if (Result) *Result = NativeUInt(R);
  return 1;
}

BOOL SendNotifyMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  Cardinal Thread = WindowThread(Wnd);
  if (!Thread) return 0;
  if (Thread == UiThreadId()) {
    CallProcWithHooks(Wnd, Msg, W, L);
    return 1;
  }
  std::shared_ptr<TThreadQueue> Target = QueueOf(Thread);
  if (!Target) return 0;
  auto M = std::make_shared<TSentMessage>();
  *M = {Wnd, Msg, W, L, 0, false, true, nullptr};
  // With NoReply set and no sender, nobody waits. The result only tells whether the target's queue
  // accepted the message.
  return PushSent(*Target, M);
}

BOOL InSendMessage() {
  TThreadQueue& Q = MyQueue();
  // The stack is touched only by its own thread and needs no lock. A message already answered
  // keeps its empty entry, so this stays true until the handler returns.
  return !Q.Handling.empty();
}

BOOL ReplyMessage(LRESULT Result) {
  TThreadQueue& Q = MyQueue();
  if (Q.Handling.empty() || !Q.Handling.back()) return 0;
  Reply(Q, Q.Handling.back(), Result);
  // Clearing the entry keeps DeliverSent from answering a second time, and makes another
  // ReplyMessage return 0. The sender goes on while the handler still runs.
  Q.Handling.back() = nullptr;
  return 1;
}

// ---- Posting

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Wnd == HWND_BROADCAST) {
    EnumWindows([&](HWND H) {
      PostMessage(H, Msg, W, L);
      return BOOL(1);
    });
    return 1;
  }
  // Without a window the message goes to the calling thread's own queue.
  Cardinal Thread = Wnd ? WindowThread(Wnd) : UiThreadId();
  if (!Thread) return 0;
  std::shared_ptr<TThreadQueue> Q = QueueOf(Thread);
  if (!Q) return 0;
  MSG M{Wnd, Msg, W, L, DWORD(UiNowMs()), {}};
  GetCursorPos(&M.pt);
  return PostToQueue(*Q, M);
}

BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM W, LPARAM L) {
  // Fails when the other thread has no queue yet: it must have used one of the message functions
  // first.
  std::shared_ptr<TThreadQueue> Q = QueueOf(ThreadId);
  if (!Q) return 0;
  MSG M{0, Msg, W, L, DWORD(UiNowMs()), {}};
  GetCursorPos(&M.pt);
  return PostToQueue(*Q, M);
}

void PostQuitMessage(int ExitCode) {
  TThreadQueue& Q = MyQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    // A flag, not a queued message: PeekCore gives WM_QUIT only once no posted message matches. A
    // second call before that just replaces the exit code.
    Q.QuitPosted = true;
    Q.QuitCode = ExitCode;
    ++Q.WakeCount;
  }
  Q.Cond.notify_all();
}

// ---- Taking messages

namespace {

// Two zeros mean no limit; otherwise both ends are included.
bool InRange(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

bool ForFilter(HWND MsgWnd, HWND Filter) {
  if (Filter == 0) return true;
  // -1 asks for messages that belong to the thread and not to a window.
  if (Filter == HWND(-1)) return MsgWnd == 0;
  return MsgWnd == Filter || IsChild(Filter, MsgWnd);
}

bool IsMouse(UINT M) {
  return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCXBUTTONDBLCLK);
}
bool IsKey(UINT M) { return M >= WM_KEYFIRST && M <= WM_KEYLAST; }
/// What a keyboard hook sees: a key pressed or released. The characters a press makes
/// (WM_CHAR and its kin) carry a character code where a hook reads a virtual key.
bool IsKeyStroke(UINT M) { return M == WM_KEYDOWN || M == WM_KEYUP || M == WM_SYSKEYDOWN || M == WM_SYSKEYUP; }

}  // namespace

bool InputWaiting(ws::TThreadQueue& Q) {
  std::lock_guard<std::mutex> G(Q.Lock);
  return std::any_of(Q.Posted.begin(), Q.Posted.end(), [](const MSG& M) { return IsMouse(M.message) || IsKey(M.message); });
}

bool ButtonWaiting(ws::TThreadQueue& Q) {
  std::lock_guard<std::mutex> G(Q.Lock);
  return std::any_of(Q.Posted.begin(), Q.Posted.end(), [](const MSG& M) {
    // Every mouse message but a move counts, so the wheel does too.
    return IsMouse(M.message) && M.message != WM_MOUSEMOVE && M.message != WM_NCMOUSEMOVE;
  });
}

namespace {

// Looks for work in a fixed order: messages sent by other threads are run, then come posted
// messages, quit, painting and timers. A message thrown away by a hook starts the search over.
bool PeekCore(MSG& Out, HWND Filter, UINT Min, UINT Max, UINT Flags) {
  TThreadQueue& Q = MyQueue();
  bool Remove = Flags & PM_REMOVE;
  for (;;) {
    PumpDisplay();
    DeliverSent(Q);
    bool Found = false;
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      for (auto It = Q.Posted.begin(); It != Q.Posted.end(); ++It) {
        if (!InRange(It->message, Min, Max) || !ForFilter(It->hwnd, Filter)) continue;
        // Copied out and, if asked, erased under the lock. The hooks below run without it, since
        // they may post or send.
        Out = *It;
        if (Remove) Q.Posted.erase(It);
        Found = true;
        break;
      }
    }
    if (Found) {
      bool Discard = false;
      if (IsMouse(Out.message) && HasHooks(WH_MOUSE)) {
        MOUSEHOOKSTRUCTEX MH;
        MH.pt = Out.pt;
        MH.hwnd = Out.hwnd;
        MH.wHitTestCode = UINT(HTCLIENT);
        // The high word of wParam is the wheel's turn.
        if (Out.message == WM_MOUSEWHEEL) MH.mouseData = DWORD(Out.wParam) & 0xFFFF0000u;
        Discard = CallHooks(WH_MOUSE, Remove ? HC_ACTION : HC_NOREMOVE, Out.message, LPARAM(&MH)) != 0;
      } else if (IsKeyStroke(Out.message) && HasHooks(WH_KEYBOARD)) {
        Discard = CallHooks(WH_KEYBOARD, Remove ? HC_ACTION : HC_NOREMOVE, Out.wParam, Out.lParam) != 0;
      }
      if (Discard) {
        if (!Remove) {  // a discarded message leaves the queue even when only peeked at
          std::lock_guard<std::mutex> G(Q.Lock);
          // The lock was free while the hook ran, so the old position may no longer be valid. The
          // message is found again by its contents.
          for (auto It = Q.Posted.begin(); It != Q.Posted.end(); ++It)
            if (It->message == Out.message && It->hwnd == Out.hwnd && It->time == Out.time &&
                It->wParam == Out.wParam && It->lParam == Out.lParam) {
              Q.Posted.erase(It);
              break;
            }
        }
        continue;
      }
      if (Remove) UpdateKeyStateFromMessage(Q, Out);
      break;
    }
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      // Neither the window nor the range filter applies to quit. A mere peek leaves it set.
      if (Q.QuitPosted) {
        Out = {0, WM_QUIT, WPARAM(Q.QuitCode), 0, DWORD(UiNowMs()), {}};
        if (Remove) Q.QuitPosted = false;
        Found = true;
      }
    }
    if (Found) break;
    // WM_PAINT is made up on the spot and stands in no queue, so taking it erases nothing here.
    // Coming after the posted messages, it lets input go first.
    if (InRange(WM_PAINT, Min, Max))
      if (HWND P = FindPaintWindow(Filter)) {
        Out = {P, WM_PAINT, 0, 0, DWORD(UiNowMs()), {}};
        break;
      }
    // Timers come last: as long as there is other work, they wait.
    if (TakeDueTimer(Q, Filter, Min, Max, Remove, Out)) break;
    FlushDisplayIdle();  // nothing to do: the display shows what was drawn
    return false;
  }
  // The hook gets the message itself and may change it; the caller and Q.Last see the changed one.
  if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, Remove ? PM_REMOVE : PM_NOREMOVE, LPARAM(&Out));
  if (Remove) Q.Last = Out;
  return true;
}

// Seen must be read before the queue is searched. Whatever arrives after that makes the count
// differ, and the wait ends at once instead of sleeping on unseen work.
void WaitForWork(TThreadQueue& Q, Int64 Seen) {
  if (QuitInsteadOfWaiting()) return;
  std::unique_lock<std::mutex> Lock(Q.Lock);
  // Needs the lock, since NextTimerDue takes none. The answer -1 means no timer, and so no
  // deadline.
  Int64 Due = NextTimerDue(Q);
  UiWaitUntil(Lock, Q.Cond, Due, [&] { return Q.WakeCount != Seen; });
}

Int64 WakeMark(TThreadQueue& Q) {
  std::lock_guard<std::mutex> G(Q.Lock);
  return Q.WakeCount;
}

}  // namespace

BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT Min, UINT Max, UINT Remove) {
  MSG M;
  if (!PeekCore(M, Wnd, Min, Max, Remove)) return 0;
  if (Msg) *Msg = M;
  return 1;
}

BOOL GetMessage(MSG* Msg, HWND Wnd, UINT Min, UINT Max) {
  TThreadQueue& Q = MyQueue();
  MSG M;
  for (;;) {
    // Taken anew in each round, before the search; after it, a message arriving in between could
    // be slept through.
    Int64 Seen = WakeMark(Q);
    if (PeekCore(M, Wnd, Min, Max, PM_REMOVE)) break;
    WaitForWork(Q, Seen);
  }
  if (Msg) *Msg = M;
  // WM_QUIT answers 0, which ends the usual loop.
  return M.message != WM_QUIT;
}

BOOL WaitMessage() {
  TThreadQueue& Q = MyQueue();
  Int64 Seen = WakeMark(Q);
  MSG M;
  if (PeekCore(M, 0, 0, 0, PM_NOREMOVE)) return 1;
  // Waits once at most, so the caller may come back to an empty queue, for instance after a mere
  // wake.
  WaitForWork(Q, Seen);
  return 1;
}

DWORD GetQueueStatus(UINT Flags) {
  PumpDisplay();
  TThreadQueue& Q = MyQueue();
  DWORD Status = 0;
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    for (const MSG& M : Q.Posted) {
      // Classifies what is waiting without taking it. Flags of different messages add up, and the
      // mask at the end leaves the kinds asked for.
      if (IsKey(M.message)) Status |= QS_KEY;
      else if (M.message == WM_MOUSEMOVE || M.message == WM_NCMOUSEMOVE) Status |= QS_MOUSEMOVE;
      else if (IsMouse(M.message)) Status |= QS_MOUSEBUTTON;
      else Status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    if (Q.QuitPosted) Status |= QS_POSTMESSAGE;
    if (!Q.Sent.empty()) Status |= QS_SENDMESSAGE;
    for (const TTimer& T : Q.Timers)
      if (T.Due <= UiNowMs()) Status |= QS_TIMER;
  }
  if (FindPaintWindow(0)) Status |= QS_PAINT;
  return Status & Flags;
}

DWORD MsgWaitForMultipleObjects(DWORD Count, THandleObject* const* Objects, BOOL WaitAll, DWORD Milliseconds,
                                DWORD WakeMask) {
  if (Count && !Objects) return WAIT_FAILED;
  TThreadQueue& Q = MyQueue();
  // All bits set means no time limit.
  Int64 Deadline = Milliseconds == 0xFFFFFFFF ? -1 : UiNowMs() + Milliseconds;
  // Only input that arrives during the wait ends it, as on the platform: what was already in
  // the queue was seen before.
  Int64 Entry = WakeMark(Q);
  QuitInsteadOfWaiting();  // the quit it posts ends the wait at once
  for (;;) {
    PumpDisplay();
    DeliverSent(Q);
    if (WaitAll && Count) {
      bool All = true;
      for (DWORD I = 0; I < Count && All; ++I) All = Objects[I]->WaitFor(0) == wrSignaled;
      if (All) return WAIT_OBJECT_0;
    } else {
      // The lowest signaled index wins when several objects are ready.
      for (DWORD I = 0; I < Count; ++I)
        if (Objects[I]->WaitFor(0) == wrSignaled) return WAIT_OBJECT_0 + I;
    }
    // Both tests are needed: the count shows that something came in since the start, the status
    // that a wanted kind is waiting. With 2 objects, input answers WAIT_OBJECT_0 + 2.
    if (WakeMark(Q) != Entry && GetQueueStatus(WakeMask)) return WAIT_OBJECT_0 + Count;
    // Tested after the objects and the input, so a wait of 0 ms still looks at everything once.
    if (Deadline >= 0 && UiNowMs() >= Deadline) return WAIT_TIMEOUT;
    // The objects cannot wake this queue, so they are looked at again every millisecond of real
    // time; queue input wakes the wait at once.
    std::unique_lock<std::mutex> Lock(Q.Lock);
    Int64 Seen = Q.WakeCount;
    Q.Cond.wait_for(Lock, std::chrono::milliseconds(1), [&] { return Q.WakeCount != Seen; });
  }
}

DWORD GetMessageTime() { return MyQueue().Last.time; }

DWORD GetMessagePos() {
  const MSG& M = MyQueue().Last;
  // The cast keeps the low 16 bits, so a coordinate of -5 reads as -5 again when the half is taken
  // as a signed word.
  return MAKELONG(Word(M.pt.X), Word(M.pt.Y));
}

LRESULT DispatchMessage(const MSG* Msg) {
  if (!Msg || !Msg->hwnd) return 0;
  // A timer set with a function carries it in lParam. It is called directly, and the window's
  // procedure hears nothing of this tick.
  if (Msg->message == WM_TIMER && Msg->lParam) {
    reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, Msg->wParam, DWORD(UiNowMs()));
    return 0;
  }
  LRESULT R = CallProcWithHooks(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
  if (Msg->message == WM_PAINT) FlushDisplayIdle();  // what was painted shows at once
  return R;
}

// ---- Timers

NativeUInt SetTimer(HWND Wnd, NativeUInt Id, UINT Elapse, TIMERPROC Func) {
  if (Wnd) {
    TWnd* W = FindWnd(Wnd);
    // Timers live in the calling thread's queue, so a window of another thread is refused.
    if (!W || W->ThreadId != UiThreadId()) return 0;
  }
  TThreadQueue& Q = MyQueue();
  // Periods below 10 ms are raised to 10.
  Elapse = std::clamp<UINT>(Elapse, 10, 0x7FFFFFFF);
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if (!Wnd) {
      // Without a window only the id of an existing timer is honoured, which restarts that timer.
      // Any other id is replaced by a fresh one, and the caller must use the answer.
      auto It = std::find_if(Q.Timers.begin(), Q.Timers.end(), [&](const TTimer& T) { return !T.Wnd && T.Id == Id; });
      if (It == Q.Timers.end()) Id = Q.NextTimerId++;
    }
    auto It =
        std::find_if(Q.Timers.begin(), Q.Timers.end(), [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id; });
    TTimer T{Wnd, Id, Elapse, UiNowMs() + Elapse, Func};
    if (It != Q.Timers.end()) *It = T;
    else Q.Timers.push_back(T);
    // Wakes a wait already under way, which would otherwise sleep by the old due times.
    ++Q.WakeCount;
  }
  Q.Cond.notify_all();
  // 0 would mean failure, so a window's timer with id 0 answers 1; it is still stored, and killed,
  // under 0.
  return Id ? Id : 1;
}

BOOL KillTimer(HWND Wnd, NativeUInt Id) {
  TThreadQueue& Q = MyQueue();
  std::lock_guard<std::mutex> G(Q.Lock);
  auto It = std::find_if(Q.Timers.begin(), Q.Timers.end(), [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id; });
  if (It == Q.Timers.end()) return 0;
  // Due ticks are made only when taken and never stand in Posted, so nothing of this timer is left
  // behind.
  Q.Timers.erase(It);
  return 1;
}

// Works on the calling thread's queue, so it has to run on the thread that owns the window.
void FreeThreadTimers(HWND Wnd) {
  TThreadQueue& Q = MyQueue();
  std::lock_guard<std::mutex> G(Q.Lock);
  std::erase_if(Q.Timers, [&](const TTimer& T) { return T.Wnd == Wnd; });
  // Messages still queued for the window go nowhere.
  std::erase_if(Q.Posted, [&](const MSG& M) { return M.hwnd == Wnd; });
}

bool TakeDueTimer(TThreadQueue& Q, HWND Filter, UINT Min, UINT Max, bool Remove, MSG& Out) {
  if (!InRange(WM_TIMER, Min, Max)) return false;
  Int64 Now = UiNowMs();
  std::lock_guard<std::mutex> G(Q.Lock);
  TTimer* Best = nullptr;
  // The timer that has been due longest goes first, so a short period cannot crowd out the others.
  for (TTimer& T : Q.Timers)
    if (T.Due <= Now && ForFilter(T.Wnd, Filter) && (!Best || T.Due < Best->Due)) Best = &T;
  if (!Best) return false;
  Out = {Best->Wnd, WM_TIMER, Best->Id, LPARAM(Best->Proc), DWORD(Now), {}};
  // Counted from now, not from the missed time, so late ticks merge: with a period of 100, due at
  // 1000 and taken at 1350, one message comes and the next is due at 1450. A peek leaves the timer
  // due.
  if (Remove) Best->Due = Now + Best->Elapse;
  return true;
}

// The caller must hold Q.Lock. Answers the earliest due time, which may already have passed, or -1
// without timers.
Int64 NextTimerDue(TThreadQueue& Q) {
  Int64 Due = -1;
  for (const TTimer& T : Q.Timers)
    if (Due < 0 || T.Due < Due) Due = T.Due;
  return Due;
}

}  // namespace qw
