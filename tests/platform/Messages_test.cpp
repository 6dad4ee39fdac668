/*
 * Drives the message layer with real windows and threads and checks what arrives, in which order
 * and on which thread. Window procedures, hooks and timer procedures are plain functions that
 * cannot capture locals, so most of them report through the globals beside them, and the test body
 * compares those afterwards. Hooks are installed for the current thread, and each handle goes into
 * the global that its procedure hands to CallNextHookEx. Tests that need a second owner thread let
 * a worker create the window, pass the handle back through a promise and join the worker before
 * they end. Timer tests swap real time for a manual clock, so periods are exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "support/WindowTestKit.h"
#include "base/Clock.h"
#include "base/SyncObjs.h"
#include "base/Threads.h"
#include "platform/Input.h"

namespace qw {
namespace {

using test::MessageLog;
using test::WatchMessages;
using Lines = std::vector<std::string>;

class Messages : public test::WindowTest {};

// Atomic because the worker's thread writes it inside EchoProc while the test thread reads it.
std::atomic<Cardinal> gHandlerThread{0};

// Gives answers the sender can predict: 21 sent as WM_USER + 1 returns 42. WM_USER + 2 expects a
// window handle in LP and sends WP on to it as WM_USER + 3, so 4 comes back as 4 * 10 + 1 = 41.
LRESULT EchoProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  switch (Msg) {
    case WM_USER + 1: gHandlerThread = GetCurrentThreadId(); return LRESULT(WP * 2);
    case WM_USER + 2:  // ask back the sender's window while the sender waits
      return SendMessage(HWND(LP), WM_USER + 3, WP, 0) + 1;
    case WM_USER + 3: return LRESULT(WP * 10);
    default: return DefWindowProc(W, Msg, WP, LP);
  }
}

const char* EchoClass() {
  WNDCLASSEX C;
  C.lpfnWndProc = EchoProc;
  C.lpszClassName = "Echo";
  RegisterClassEx(C);
  return "Echo";
}

TEST_F(Messages, SendMessageAcrossThreadsRunsInTheTargetThread) {
  EchoClass();
  HWND Mine = CreateWindowEx(0, "Echo", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  // A window belongs to the thread that creates it, so the worker must make its own. The promise
  // hands over handle and thread id, and keeps the test from sending before the window exists.
  std::promise<std::pair<HWND, Cardinal>> Ready;
  std::thread Worker([&] {
    HWND W = CreateWindowEx(0, "Echo", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    Ready.set_value({W, GetCurrentThreadId()});
    // Sent messages run inside GetMessage, posted ones through DispatchMessage. WM_QUIT makes
    // GetMessage return 0, which lets the worker reach DestroyWindow; that call has to come from
    // the owning thread.
    MSG M;
    while (GetMessage(&M, 0, 0, 0)) DispatchMessage(&M);
    DestroyWindow(W);
  });
  auto [Theirs, WorkerId] = Ready.get_future().get();
  EXPECT_EQ(GetWindowThreadProcessId(Theirs, nullptr), WorkerId);
  EXPECT_EQ(SendMessage(Theirs, WM_USER + 1, 21, 0), 42);
  EXPECT_EQ(gHandlerThread.load(), WorkerId);
  // The worker sends back to us while we wait for it: we answer from inside our wait.
  EXPECT_EQ(SendMessage(Theirs, WM_USER + 2, 4, LPARAM(Mine)), 41);
  // The return value of SendMessageTimeout says whether an answer came in time; the answer itself,
  // 5 * 2 = 10, arrives through Result.
  NativeUInt Result = 0;
  EXPECT_TRUE(SendMessageTimeout(Theirs, WM_USER + 1, 5, 0, SMTO_NORMAL, 10000, &Result));
  EXPECT_EQ(Result, 10u);
  // PostQuitMessage would reach the calling thread's own queue, so the quit is posted to the
  // worker by its id.
  EXPECT_TRUE(PostThreadMessage(WorkerId, WM_QUIT, 0, 0));
  Worker.join();
  EXPECT_FALSE(IsWindow(Theirs));
  // EchoProc would answer 2 here; 0 shows that no procedure ran.
  EXPECT_EQ(SendMessage(Theirs, WM_USER + 1, 1, 0), 0) << "gone with its thread";
}

// The worker leaves once QS_SENDMESSAGE reports the waiting message, without a call that would run
// it. The sender is blocked by then, so the test can finish only if the thread's end releases it.
// It gets 0, where EchoProc would have returned 10.
TEST_F(Messages, SenderIsReleasedWhenTheTargetThreadEnds) {
  EchoClass();
  std::promise<HWND> Ready;
  std::thread Worker([&] {
    HWND W = CreateWindowEx(0, "Echo", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    Ready.set_value(W);
    while (!GetQueueStatus(QS_SENDMESSAGE)) std::this_thread::yield();
    // Ends without ever answering.
  });
  HWND W = Ready.get_future().get();
  EXPECT_EQ(SendMessage(W, WM_USER + 1, 5, 0), 0);
  Worker.join();
  EXPECT_FALSE(IsWindow(W));
}

// Messages posted, sent and injected to a thread while it ends: the queue outlives every caller
// that found it, and callers that come too late fail instead of waiting or touching freed memory.
TEST_F(Messages, CallersRacingTheEndOfTheTargetThreadAreSafe) {
  EchoClass();
  // Which call meets which stage of the thread's end depends on timing, so the race is run 200
  // times, each with a fresh thread and window.
  for (int Round = 0; Round < 200; ++Round) {
    std::promise<std::pair<HWND, Cardinal>> Ready;
    std::atomic<bool> Stop{false};
    std::thread Worker([&] {
      // Visible and 10 by 10, so that the injected mouse position {2, 2} lies inside it.
      HWND W = CreateWindowEx(0, "Echo", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
      Ready.set_value({W, GetCurrentThreadId()});
      MSG M;
      while (!Stop)
        if (PeekMessage(&M, 0, 0, 0, PM_REMOVE)) DispatchMessage(&M);
      // Ends with its window: the thread's end takes both.
    });
    const auto [W, Id] = Ready.get_future().get();
    // Each caller loops until its own call fails or the window is gone, so the joins below return
    // only if that happens after the worker's end. The captures are spelled W = W because C++17
    // does not let a lambda capture a structured binding by name.
    std::thread Callers[] = {
        std::thread([Id = Id] {
          while (PostThreadMessage(Id, WM_USER, 0, 0)) std::this_thread::yield();
        }),
        std::thread([W = W] {
          while (PostMessage(W, WM_USER, 0, 0)) std::this_thread::yield();
        }),
        std::thread([W = W] {
          while (SendNotifyMessage(W, WM_USER, 0, 0)) std::this_thread::yield();
        }),
        std::thread([W = W] {
          while (IsWindow(W)) SendMessage(W, WM_USER + 1, 1, 0);
        }),
        std::thread([W = W] {
          while (IsWindow(W)) InjectMouseMove(W, {2, 2});
        }),
    };
    // Set right after the launches, without waiting for the callers to get going: their first
    // calls may fall before, during or after the worker's end.
    Stop = true;
    Worker.join();
    for (std::thread& T : Callers) T.join();
    EXPECT_FALSE(PostThreadMessage(Id, WM_USER, 0, 0));
  }
}

// Each delivered notify message has another thread send the next one before it returns: a
// PeekMessage runs only the messages that were waiting when it was called, so a sender that never
// stops cannot keep the receiving thread inside it.
std::atomic<int> gRelayed{0};
LRESULT RelayProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg != WM_USER + 7) return DefWindowProc(W, Msg, WP, LP);
  // The send comes from another thread because a send to a window of the calling thread would run
  // the procedure directly. The join guarantees that the next message is waiting before this one
  // returns; it cannot deadlock, as SendNotifyMessage does not wait for another thread's answer.
  // The limit of 1000 ends the chain, so a peek that kept running new arrivals would give a wrong
  // count and not a hang.
  if (++gRelayed < 1000) std::thread([W] { SendNotifyMessage(W, WM_USER + 7, 0, 0); }).join();
  return 0;
}

TEST_F(Messages, APeekRunsOnlyTheSentMessagesAlreadyWaiting) {
  WNDCLASSEX C;
  C.lpfnWndProc = RelayProc;
  C.lpszClassName = "Relay";
  RegisterClassEx(C);
  HWND W = CreateWindowEx(0, "Relay", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  gRelayed = 0;
  std::thread([W] { SendNotifyMessage(W, WM_USER + 7, 0, 0); }).join();
  MSG M;
  // The sent message runs inside the call and is not returned in M, so the counter is checked and
  // the result ignored.
  PeekMessage(&M, 0, 0, 0, PM_REMOVE);
  EXPECT_EQ(gRelayed.load(), 1);
  PeekMessage(&M, 0, 0, 0, PM_REMOVE);
  EXPECT_EQ(gRelayed.load(), 2) << "the message sent meanwhile waited for the next call";
  DestroyWindow(W);
}

// Queues one message for A, one for B and one for the thread, then takes them out of order by
// window and by message range. The unfiltered peeks at the end show that skipped messages stay
// queued: A's, posted first, is the last to come out.
TEST_F(Messages, PostedQueueFiltersAndQuit) {
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP);
  HWND B = Top("B", {0, 0, 10, 10}, WS_POPUP);
  PostMessage(A, WM_USER + 1, 1, 0);
  PostMessage(B, WM_USER + 2, 2, 0);
  PostMessage(0, WM_USER + 3, 3, 0);
  MSG M;
  // PM_NOREMOVE leaves B's message in the queue, where the range filter below must find it again.
  EXPECT_TRUE(PeekMessage(&M, B, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(M.message, WM_USER + 2);
  EXPECT_TRUE(PeekMessage(&M, HWND(-1), 0, 0, PM_REMOVE)) << "thread messages only";
  EXPECT_EQ(M.message, WM_USER + 3);
  EXPECT_TRUE(PeekMessage(&M, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(M.hwnd, B);
  EXPECT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(M.hwnd, A);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  PostQuitMessage(7);
  // GetMessage returns false for WM_QUIT but still fills M, with the exit code 7 in wParam.
  EXPECT_FALSE(GetMessage(&M, 0, 0, 0));
  EXPECT_EQ(M.message, WM_QUIT);
  EXPECT_EQ(M.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "the quit is taken once";
  // Names are matched without regard to case, and the numbers lie above the WM_USER and WM_APP
  // ranges.
  EXPECT_EQ(RegisterWindowMessage("QW_TEST_MESSAGE"), RegisterWindowMessage("qw_test_message"));
  EXPECT_GE(RegisterWindowMessage("QW_TEST_MESSAGE"), 0xC000u);
}

HHOOK gGetMsgHook = 0;
std::vector<UINT> gSeenByCallHook;
HHOOK gCallHook = 0;

// L points to the message that GetMessage or PeekMessage is about to return, so a change made here
// reaches the caller: wParam is posted as 1 and read as 42.
LRESULT GetMsgHook(int Code, WPARAM W, LPARAM L) {
  auto* M = reinterpret_cast<MSG*>(L);
  if (M->message == WM_USER + 5) M->wParam = 42;  // hooks may change what the loop gets
  return CallNextHookEx(gGetMsgHook, Code, W, L);
}

// Runs before the window procedure, so it can record the message but not yet a result.
LRESULT CallHook(int Code, WPARAM W, LPARAM L) {
  gSeenByCallHook.push_back(reinterpret_cast<CWPSTRUCT*>(L)->message);
  return CallNextHookEx(gCallHook, Code, W, L);
}

HHOOK gRetHook = 0;
LRESULT gSeenResult = 0;
// Runs after the window procedure has returned, when lResult already holds the answer.
LRESULT RetHook(int Code, WPARAM W, LPARAM L) {
  gSeenResult = reinterpret_cast<CWPRETSTRUCT*>(L)->lResult;
  return CallNextHookEx(gRetHook, Code, W, L);
}

HHOOK gFirst = 0, gSecond = 0;
std::vector<int> gOrder;
// Notes its number before passing the call on, so gOrder shows the order in which the chain is
// entered.
LRESULT FirstHook(int Code, WPARAM W, LPARAM L) {
  gOrder.push_back(1);
  return CallNextHookEx(gFirst, Code, W, L);
}
LRESULT SecondHook(int Code, WPARAM W, LPARAM L) {
  gOrder.push_back(2);
  return CallNextHookEx(gSecond, Code, W, L);
}

TEST_F(Messages, HooksSeeAndChangeMessages) {
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP);
  gGetMsgHook = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, 0, GetCurrentThreadId());
  gCallHook = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, 0, GetCurrentThreadId());
  ASSERT_TRUE(gGetMsgHook && gCallHook);
  PostMessage(A, WM_USER + 5, 1, 0);
  MSG M;
  ASSERT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(M.wParam, 42u);
  gRetHook = SetWindowsHookEx(WH_CALLWNDPROCRET, RetHook, 0, GetCurrentThreadId());
  SetWindowText(A, "abc");
  // SetWindowText sends messages of its own, which CallHook has recorded; without the clear the
  // list would hold more than the one send below.
  gSeenByCallHook.clear();
  EXPECT_EQ(SendMessage(A, WM_GETTEXTLENGTH, 0, 0), 3);
  EXPECT_EQ(gSeenByCallHook, std::vector<UINT>{WM_GETTEXTLENGTH});
  EXPECT_EQ(gSeenResult, 3) << "the return hook sees the result";
  UnhookWindowsHookEx(gRetHook);
  EXPECT_TRUE(UnhookWindowsHookEx(gGetMsgHook));
  EXPECT_TRUE(UnhookWindowsHookEx(gCallHook));
  // A handle can be unhooked once; the second attempt has to report failure.
  EXPECT_FALSE(UnhookWindowsHookEx(gCallHook));
  PostMessage(A, WM_USER + 5, 1, 0);
  PeekMessage(&M, 0, 0, 0, PM_REMOVE);
  EXPECT_EQ(M.wParam, 1u) << "unhooked";
  // The newest hook runs first and passes on to the older one.
  gFirst = SetWindowsHookEx(WH_GETMESSAGE, FirstHook, 0, GetCurrentThreadId());
  gSecond = SetWindowsHookEx(WH_GETMESSAGE, SecondHook, 0, GetCurrentThreadId());
  PostMessage(A, WM_USER, 0, 0);
  PeekMessage(&M, 0, 0, 0, PM_REMOVE);
  EXPECT_EQ(gOrder, (std::vector<int>{2, 1}));
  UnhookWindowsHookEx(gFirst);
  UnhookWindowsHookEx(gSecond);
}

HHOOK gKeyHook = 0;
// A nonzero result drops the key and also ends the chain, since 'A' is not passed to
// CallNextHookEx.
LRESULT EatKeyA(int Code, WPARAM W, LPARAM L) {
  if (Code == HC_ACTION && W == 'A') return 1;  // swallowed
  return CallNextHookEx(gKeyHook, Code, W, L);
}

TEST_F(Messages, KeyboardHookCanSwallowKeys) {
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE);
  SetFocus(A);
  gKeyHook = SetWindowsHookEx(WH_KEYBOARD, EatKeyA, 0, GetCurrentThreadId());
  PostMessage(A, WM_KEYDOWN, 'A', 1);
  PostMessage(A, WM_KEYDOWN, 'B', 1);
  MSG M;
  // Both keys are already queued, so this one call must drop 'A' and go on to 'B'. The second peek
  // shows that 'A' was removed and not just skipped.
  ASSERT_TRUE(PeekMessage(&M, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(M.wParam, WPARAM('B'));
  EXPECT_FALSE(PeekMessage(&M, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  UnhookWindowsHookEx(gKeyHook);
}

std::vector<WPARAM> gKeysSeen;
// Swallows what it records, so a key shows up in gKeysSeen or in the peek, not in both. It shares
// gKeyHook with EatKeyA, which works because each test unhooks before it ends.
LRESULT SeeAndEatKeys(int Code, WPARAM W, LPARAM L) {
  if (Code != HC_ACTION) return CallNextHookEx(gKeyHook, Code, W, L);
  gKeysSeen.push_back(W);
  return 1;
}

// A keyboard hook sees keys pressed and released; the characters they make are no keys (a '.' is
// not VK_DELETE, '%' to '(' are not the arrows) and pass it by.
TEST_F(Messages, KeyboardHooksSeeKeyStrokesNotCharacters) {
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP | WS_VISIBLE);
  SetFocus(A);
  gKeyHook = SetWindowsHookEx(WH_KEYBOARD, SeeAndEatKeys, 0, GetCurrentThreadId());
  struct TCase {
    UINT Msg;
    WPARAM Code;
    bool Key;
  };
  // The character codes are picked to collide with virtual keys: '.' is 0x2E like VK_DELETE, and
  // '%', '&', the apostrophe and '(' are 0x25 to 0x28 like the arrow keys. Only the message number
  // can tell them apart.
  const TCase Cases[] = {
      {WM_KEYDOWN, VK_DELETE, true},   {WM_KEYUP, VK_DELETE, true},   {WM_SYSKEYDOWN, 'F', true},
      {WM_SYSKEYUP, 'F', true},        {WM_CHAR, '.', false},         {WM_CHAR, '%', false},
      {WM_CHAR, '(', false},           {WM_DEADCHAR, '\'', false},    {WM_SYSCHAR, '&', false},
      {WM_SYSDEADCHAR, '\'', false},   {WM_UNICHAR, 0x20AC, false},
  };
  for (const TCase& C : Cases) {
    gKeysSeen.clear();
    PostMessage(A, C.Msg, C.Code, 1);
    MSG M{};
    const bool Came = PeekMessage(&M, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
    EXPECT_EQ(Came, !C.Key) << std::hex << C.Msg << " " << C.Code;
    EXPECT_EQ(gKeysSeen, C.Key ? std::vector<WPARAM>{C.Code} : std::vector<WPARAM>{}) << std::hex << C.Msg;
    // Empties the key range, so that nothing left by one case is counted in the next.
    while (PeekMessage(&M, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
  }
  UnhookWindowsHookEx(gKeyHook);
}

WNDPROC gOldProc = nullptr;
// Logs WM_SETTEXT before passing it on, so its entry stands ahead of the one from the old
// procedure. WM_USER + 1 ends here with 7.
LRESULT SubclassProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  if (Msg == WM_USER + 1) return 7;
  if (Msg == WM_SETTEXT) MessageLog().push_back("subclass saw WM_SETTEXT");
  return CallWindowProc(gOldProc, W, Msg, WP, LP);
}

TEST_F(Messages, SubclassingChainsToThePreviousProcedure) {
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP);
  // SetWindowLongPtr returns the value it replaces, which is the procedure to chain to.
  gOldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(A, GWLP_WNDPROC, NativeInt(SubclassProc)));
  ASSERT_NE(gOldProc, nullptr);
  EXPECT_EQ(GetWindowLongPtr(A, GWLP_WNDPROC), NativeInt(SubclassProc));
  EXPECT_EQ(SendMessage(A, WM_USER + 1, 0, 0), 7);
  WatchMessages({WM_SETTEXT});
  SetWindowText(A, "through both");
  EXPECT_EQ(MessageLog(), (Lines{"subclass saw WM_SETTEXT", "A:0x12"}));
  EXPECT_EQ(GetWindowTextString(A), "through both") << "the old procedure still did its part";
  // A window method as procedure, as the class library's controls install.
  int Seen = 0;
  // The chain is now Method, SubclassProc, gOldProc. WM_USER + 2 ends at the first link with
  // M.Result as SendMessage's answer; WM_USER + 1 falls through to the second and gives 7.
  WNDPROC Method = MakeObjectInstance([&](TMessage& M) {
    if (M.Msg == WM_USER + 2) {
      Seen = int(M.WParam);
      M.Result = 5;
    } else M.Result = CallWindowProc(SubclassProc, A, M.Msg, M.WParam, M.LParam);
  });
  WNDPROC Previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(A, GWLP_WNDPROC, NativeInt(Method)));
  EXPECT_EQ(Previous, SubclassProc);
  EXPECT_EQ(SendMessage(A, WM_USER + 2, 9, 0), 5);
  EXPECT_EQ(Seen, 9);
  EXPECT_EQ(SendMessage(A, WM_USER + 1, 0, 0), 7) << "method chains to the subclass";
  // Must come before FreeObjectInstance: A still exists, and its next message would otherwise go
  // to a freed procedure whose lambda refers to locals of this test.
  SetWindowLongPtr(A, GWLP_WNDPROC, NativeInt(Previous));
  FreeObjectInstance(Method);
}

TEST_F(Messages, UtilityWindowsDeliverToTheirMethod) {
  std::vector<UINT> Got;
  // Declared ahead of the call because the lambda reads it by reference; until AllocateHWnd
  // returns, the lambda sees 0.
  HWND H = 0;
  H = AllocateHWnd([&](TMessage& M) {
    Got.push_back(M.Msg);
    M.Result = DefWindowProc(H, M.Msg, M.WParam, M.LParam);
  });
  ASSERT_TRUE(IsWindow(H));
  EXPECT_FALSE(IsWindowVisible(H));
  PostMessage(H, WM_USER + 9, 0, 0);
  test::PumpMessages();
  // Searched for, not compared as a whole list, since the window may receive other messages too.
  EXPECT_NE(std::find(Got.begin(), Got.end(), WM_USER + 9), Got.end());
  DeallocateHWnd(H);
  EXPECT_FALSE(IsWindow(H));
}

TEST_F(Messages, TimersFireFromTheManualClock) {
  TManualClockScope ManualClock;
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP);
  EXPECT_EQ(SetTimer(A, 3, 100, nullptr), 3u);
  MSG M;
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  // 99 ms is one short of the period, so the single step after it must be what fires the timer.
  ManualClock->Advance(99);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  ManualClock->Advance(1);
  ASSERT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(M.message, WM_TIMER);
  EXPECT_EQ(M.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "one message per period, not a backlog";
  // From 100 to 350 ms the periods ending at 200 and 300 pass, yet one message comes out.
  ManualClock->Advance(250);
  ASSERT_TRUE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "late periods fold into one";
  // Posted messages come before the timer.
  ManualClock->Advance(100);
  PostMessage(A, WM_USER, 0, 0);
  GetMessage(&M, 0, 0, 0);
  EXPECT_EQ(M.message, WM_USER);
  GetMessage(&M, 0, 0, 0);
  EXPECT_EQ(M.message, WM_TIMER);
  EXPECT_TRUE(KillTimer(A, 3));
  EXPECT_FALSE(KillTimer(A, 3));
  ManualClock->Advance(1000);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE));
}

std::vector<NativeUInt> gTimerCalls;
void OnTimer(HWND, UINT, NativeUInt Id, DWORD) { gTimerCalls.push_back(Id); }

TEST_F(Messages, TimerProceduresAndWaitingGetMessage) {
  TManualClockScope ManualClock;
  // Without a window the system picks the timer id, so the returned one must be kept for
  // KillTimer.
  NativeUInt Id = SetTimer(0, 0, 50, OnTimer);
  ASSERT_NE(Id, 0u);
  // GetMessage sleeps until the clock reaches the timer.
  std::thread Ticker([&] {
    // Holds the clock until the test thread sleeps in GetMessage; an earlier Advance would make
    // the timer due before the wait and prove nothing about waking it.
    ManualClock->WaitForWaiters(1);
    ManualClock->Advance(50);
  });
  MSG M;
  GetMessage(&M, 0, 0, 0);
  Ticker.join();
  EXPECT_EQ(M.message, WM_TIMER);
  EXPECT_EQ(M.hwnd, 0u);
  // A thread timer's procedure runs from DispatchMessage, even without a window.
  HWND A = Top("A", {0, 0, 10, 10}, WS_POPUP);
  NativeUInt WithWindow = SetTimer(A, 8, 50, OnTimer);
  // Both timers are due at 100 ms, but the loop filters on A and dispatches just that window's
  // message. The thread timer's first message was taken without a dispatch, so gTimerCalls holds
  // WithWindow alone.
  ManualClock->Advance(50);
  while (PeekMessage(&M, A, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessage(&M);
  EXPECT_EQ(gTimerCalls, std::vector<NativeUInt>{WithWindow});
  // The thread timer would show up in the last peek and is killed by hand. A's timer is left
  // running, so that DestroyWindow has to end it.
  KillTimer(0, Id);
  DestroyWindow(A);
  ManualClock->Advance(50);
  EXPECT_FALSE(PeekMessage(&M, 0, 0, 0, PM_REMOVE)) << "a window's timers die with it";
}

TEST_F(Messages, MsgWaitEndsForTheObjectOrForNewInput) {
  TManualClockScope ManualClock;
  TEvent Event(true, false);
  THandleObject* Objects[1] = {&Event};
  EXPECT_EQ(MsgWaitForMultipleObjects(1, Objects, false, 0, QS_POSTMESSAGE), WAIT_TIMEOUT);
  std::thread Setter([&] { Event.SetEvent(); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, Objects, false, 0xFFFFFFFF, QS_POSTMESSAGE), WAIT_OBJECT_0);
  Setter.join();
  // A set event would end the next wait for the object and hide whether the posted message did.
  Event.ResetEvent();
  // Only input posted once the wait has begun ends it, and the poster cannot see when that is:
  // it posts until the wait is over.
  Cardinal Me = GetCurrentThreadId();
  std::atomic<bool> Done{false};
  std::thread Poster([&] {
    while (!Done) {
      PostThreadMessage(Me, WM_USER, 0, 0);
      std::this_thread::yield();
    }
  });
  // The result after the last object index stands for input: with one object that is WAIT_OBJECT_0
  // + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, Objects, false, 0xFFFFFFFF, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  Done = true;
  Poster.join();
  // Clears the surplus posts; this follows the join, so no more can arrive.
  test::PumpMessages();
}

}  // namespace
}  // namespace qw
