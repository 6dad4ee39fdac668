// The Python engine behind the engine interfaces, on the system's embedded CPython. The process
// has one interpreter; each engine runs in a sub-interpreter of its own, so that a script sees
// neither the globals, the imported modules nor the changed built-ins of another run. Named
// items become objects whose attribute reads, writes and calls, and whose subscripts (the default
// indexed property), are IDispatch calls; a name the script reads and neither defines nor finds
// among the built-ins is looked up among the members of the items added with global members.
// The script's globals are reached through the engine's script dispatch. Errors go to the site,
// with their line and column, and the site decides whether the script goes on.
//
// All of it runs on the main thread. The interpreter lock is held only while an engine works:
// entering an engine takes it with the engine's thread state (or swaps the state in when a call
// from another engine's script already holds it), and leaving gives it back; a call out of the
// script into the host gives it up until the host returns. Scripts cannot start threads (a thread
// left running would keep the interpreter from ending). A stop, from any thread, makes every
// line the script would run next raise ScriptStopped, so no handler of the script can keep it
// going. A script that never calls the host still asks the site's interrupt poll whether it goes on:
// a watch thread of the engine sets, about every cPollInterval while a call into the script is in
// progress, a trace function that asks at the script's next line and takes itself away, so the
// host's windows stay alive and take a Stop while a loop runs, at no cost between two polls.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/hosting/ActiveScript.h"

namespace qw {

namespace {

/// The main interpreter's thread state while no engine works, nil before the first engine.
PyThreadState* MainState = nullptr;

// Whether the calling OS thread holds the interpreter lock. The interpreter's current thread state
// is one for the whole process: while another thread runs Python it names that thread's state, so
// it cannot tell this thread whether it holds the lock. Each place here that takes or gives the
// lock marks it for its own thread in a thread-specific key (not a C++ thread_local: this library
// is opened at run time). A thread never marked is one the interpreter started (a script's thread
// past the refusal), which runs our code only under the lock with a state it made itself.
enum class TLockMark : intptr_t { Unknown, Free, Held };

pthread_key_t LockMarkKey() {
  static const pthread_key_t Key = [] {
    pthread_key_t K;
    pthread_key_create(&K, nullptr);
    return K;
  }();
  return Key;
}

TLockMark LockMark() { return TLockMark(reinterpret_cast<intptr_t>(pthread_getspecific(LockMarkKey()))); }
void SetLockMark(TLockMark Mark) {
  pthread_setspecific(LockMarkKey(), reinterpret_cast<void*>(static_cast<intptr_t>(Mark)));
}

bool HoldsLock() {
  switch (LockMark()) {
    case TLockMark::Held: return true;
    case TLockMark::Free: return false;
    case TLockMark::Unknown: break;
  }
  PyThreadState* Current = _PyThreadState_UncheckedGet();
  return Current && Current == PyGILState_GetThisThreadState();
}

/// Takes the lock with State on a thread that does not hold it.
void TakeLock(PyThreadState* State) {
  PyEval_RestoreThread(State);
  SetLockMark(TLockMark::Held);
}

/// Gives the lock back; the thread's state is the answer.
PyThreadState* GiveLock() {
  SetLockMark(TLockMark::Free);
  return PyEval_SaveThread();
}

bool StartPython() {
  if (MainState) return true;
  if (Py_IsInitialized()) return false;  // someone else's interpreter: not ours to use
  PyConfig Config;
  // The environment's Python settings, the user's site folder and signal handlers stay out.
  PyConfig_InitIsolatedConfig(&Config);
  PyStatus Status = Py_InitializeFromConfig(&Config);
  PyConfig_Clear(&Config);
  if (PyStatus_Exception(Status)) return false;
  MainState = GiveLock();
  return true;
}

/// Makes State the current thread state for a scope: swapped in when this thread holds the lock
/// already, else taken with the lock.
class TPyEnter {
public:
  explicit TPyEnter(PyThreadState* State) : FPrevious(HoldsLock() ? _PyThreadState_UncheckedGet() : nullptr) {
    if (FPrevious) PyThreadState_Swap(State);
    else TakeLock(State);
  }
  ~TPyEnter() {
    if (FPrevious) PyThreadState_Swap(FPrevious);
    else GiveLock();
  }
  TPyEnter(const TPyEnter&) = delete;
  TPyEnter& operator=(const TPyEnter&) = delete;

private:
  PyThreadState* FPrevious;
};

/// An owned reference.
struct TPyRef {
  PyObject* P = nullptr;
  TPyRef() = default;
  explicit TPyRef(PyObject* O) : P(O) {}
  TPyRef(TPyRef&& O) noexcept : P(std::exchange(O.P, nullptr)) {}
  TPyRef& operator=(TPyRef&& O) noexcept {
    std::swap(P, O.P);
    return *this;
  }
  ~TPyRef() { Py_XDECREF(P); }
  PyObject* get() const { return P; }
  PyObject* release() { return std::exchange(P, nullptr); }
  explicit operator bool() const { return P != nullptr; }
};

AnsiString Utf8Of(PyObject* O) {
  Py_ssize_t Len = 0;
  const char* S = PyUnicode_AsUTF8AndSize(O, &Len);
  if (!S) {
    PyErr_Clear();
    return AnsiString();
  }
  return AnsiString(S, size_t(Len));
}

/// str(O), or empty.
AnsiString TextOf(PyObject* O) {
  TPyRef S(PyObject_Str(O));
  if (!S) {
    PyErr_Clear();
    return AnsiString();
  }
  return Utf8Of(S.get());
}

class TPyEngine;

/// A native object, or one member of it that takes arguments (a method or an indexed property).
struct TPyNative {
  PyObject_HEAD IDispatch* D;
  DISPID Member;
  TPyEngine* Engine;
};

PyObject* ToPython(TPyEngine* E, const Variant& Src);
bool FromPython(TPyEngine* E, PyObject* O, Variant& Out);

/// Raises the failure of a native call as a Python exception; nil for the caller to answer.
PyObject* RaiseNative(HRESULT Status, const AnsiString& Error) {
  PyObject* Type = Status == DISP_E_MEMBERNOTFOUND || Status == DISP_E_UNKNOWNNAME ? PyExc_AttributeError
                   : Status == DISP_E_BADPARAMCOUNT                                ? PyExc_TypeError
                                                                                   : PyExc_RuntimeError;
  PyErr_SetString(Type, Error.c_str());
  return nullptr;
}

/// Converts Python arguments (in call order) into Args, last argument first, after Skip leading
/// places (a put's value goes first).
bool ArgsFromPython(TPyEngine* E, PyObject* const* Items, Py_ssize_t Count, std::vector<Variant>& Args,
                    size_t Skip = 0) {
  Args.resize(Skip + size_t(Count));
  for (Py_ssize_t I = 0; I < Count; ++I)
    if (!FromPython(E, Items[I], Args[Skip + size_t(Count - 1 - I)])) return false;
  return true;
}

/// A subscript's indices as call arguments: a tuple gives several.
bool IndicesFromPython(TPyEngine* E, PyObject* Key, std::vector<Variant>& Args, size_t Skip = 0) {
  if (PyTuple_Check(Key)) return ArgsFromPython(E, &PyTuple_GET_ITEM(Key, 0), PyTuple_GET_SIZE(Key), Args, Skip);
  return ArgsFromPython(E, &Key, 1, Args, Skip);
}

/// A call into the host, without the interpreter lock: a stop from another thread is not held up
/// by a long host call (a modal form), and the host may enter any engine meanwhile.
class TPyUnlocked {
public:
  TPyUnlocked() : FMark(LockMark()), FSaved(GiveLock()) {}
  ~TPyUnlocked() {
    PyEval_RestoreThread(FSaved);
    SetLockMark(FMark);
  }
  TPyUnlocked(const TPyUnlocked&) = delete;
  TPyUnlocked& operator=(const TPyUnlocked&) = delete;

private:
  TLockMark FMark;
  PyThreadState* FSaved;
};

HRESULT CallHost(IDispatch* D, DISPID ID, Word Flags, std::span<Variant> Args, Variant& Result, AnsiString& Error) {
  TPyUnlocked Unlocked;
  return CallDispatch(D, ID, Flags, Args, Result, Error);
}

DISPID HostDispID(IDispatch* D, std::string_view Name) {
  TPyUnlocked Unlocked;
  return DispIDOfName(D, Name);
}

/// Raises ScriptStopped when the engine was stopped while the host had the call: nil for the
/// caller to answer. Else Answer.
PyObject* UnlessStopped(TPyEngine* E, PyObject* Answer);

PyObject* Invoke(TPyEngine* E, IDispatch* D, DISPID ID, Word Flags, std::vector<Variant>& Args) {
  Variant Result;
  AnsiString Error;
  HRESULT Status = CallHost(D, ID, Flags, Args, Result, Error);
  if (FAILED(Status)) return UnlessStopped(E, RaiseNative(Status, Error));
  if (Flags == DISPATCH_PROPERTYPUT) return UnlessStopped(E, Py_NewRef(Py_None));
  return UnlessStopped(E, ToPython(E, Result));
}

/// The trace function of a stopped script's thread: every line and every call raises the
/// exception type it was given.
int HaltTrace(PyObject* Stopped, PyFrameObject*, int What, PyObject*) {
  if (What != PyTrace_LINE && What != PyTrace_CALL) return 0;
  PyErr_SetString(Stopped, "Stopped");
  return -1;
}

/// The trace function the poll watch sets: the engine (a capsule) asks its site at the script's
/// next line.
int PollTrace(PyObject* Engine, PyFrameObject*, int What, PyObject*);

class TPyEngine : public TEmbeddedEngine {
public:
  TPyEngine() {
    if (!StartPython()) return;
    TPyEnter Enter(MainState);
    State = Py_NewInterpreter();
    if (!State) return;
    if (!MakeTypes() || !RefuseThreads()) {
      PyErr_Clear();
      EndInterpreter();
      return;
    }
    PyThreadState_Swap(MainState);  // the scope gives the main state's lock back
    Watch = std::thread([this] { WatchForPolls(); });
  }
  ~TPyEngine() override { Close(); }

  HRESULT Close() override {
    if (CloseLater()) return S_OK;
    if (State) {
      TPyEnter Enter(State);
      for (PyObject* Code : Pending) Py_DECREF(Code);
      Pending.clear();
      EndInterpreter();
    }
    Closed();
    return S_OK;
  }

  HRESULT InterruptScriptThread() override {
    TEmbeddedEngine::InterruptScriptThread();
    // The script's thread state is reached under the interpreter lock, which this thread holds
    // already when it runs Python itself (a host call of a script on this thread).
    if (HoldsLock()) {
      HaltScript();
      return S_OK;
    }
    // Another thread (a Ctrl+C watch) asks for the lock as a thread of the script's own
    // interpreter: a running script gives the lock up only when a thread of its interpreter asks
    // (a thread of the main interpreter would wait for ever).
    std::lock_guard Guard(InterruptLock);
    if (InterruptEnded || !State) return S_OK;
    if (!InterruptState) InterruptState = PyThreadState_New(PyThreadState_GetInterpreter(State));
    if (!InterruptState) return S_OK;
    TakeLock(InterruptState);
    HaltScript();
    GiveLock();
    return S_OK;
  }
  HRESULT AddNamedItem(const WideString& Name, DWORD Flags) override {
    ComPtr<IDispatch> D = SiteItem(Name);
    if (!D) return E_FAIL;
    TPyEnter Enter(State);
    TPyRef Object(NewNative(D.Get(), DISPID_VALUE, ObjectType));
    if (!Object || PyDict_SetItemString(Globals, WideToUtf8(Name).c_str(), Object.get()) < 0) {
      PyErr_Clear();
      return E_FAIL;  // nothing of the item stays behind
    }
    KeepGlobalItem(D.Get(), Flags);
    return S_OK;
  }
  HRESULT GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) override;

  HRESULT ParseScriptText(const WideString& Code, const WideString&, IInterface*, const WideString&, DWORD, Cardinal,
                          DWORD Flags, Variant* Result, EXCEPINFO* ExcepInfo) override {
    if (!State || Stopped || Halting) return E_FAIL;
    AnsiString Text = WideToUtf8(Code);
    if (Flags & SCRIPTTEXT_ISEXPRESSION) {
      TScriptCall Call(this, true);
      TPyEnter Enter(State);
      TPyRef Compiled(Py_CompileString(Text.c_str(), "<expression>", Py_eval_input));
      TPyRef Value(Compiled ? PyEval_EvalCode(Compiled.get(), Globals, Globals) : nullptr);
      bool Ok = Value && (!Result || FromPython(this, Value.get(), *Result));
      if (!Ok) {
        ComPtr<TScriptEngineError> E = TakeError(false);
        if (ExcepInfo) ExcepInfo->Description = E->Info.Description;
        if (Result) VarClear(*Result);
      }
      return Ok ? S_OK : DISP_E_EXCEPTION;
    }
    PyObject* Compiled;
    {
      TPyEnter Enter(State);
      Compiled = Py_CompileString(Text.c_str(), cFileName, Py_file_input);
      if (!Compiled) {
        Report(true);
        return SCRIPT_E_REPORTED;
      }
    }
    Pending.push_back(Compiled);
    if (ScriptState == SCRIPTSTATE_CONNECTED) RunPending();
    return S_OK;
  }

  /// Tells the site about the pending Python error; false stops the script. A stopped script
  /// is no error to tell of.
  bool Report(bool Compiling, EXCEPINFO* ExcepInfo = nullptr) {
    ComPtr<TScriptEngineError> E = TakeError(Compiling);
    if (ExcepInfo) ExcepInfo->Description = E->Info.Description;
    if (Halting) {
      Stopped = true;
      return false;
    }
    return ReportToSite(E.Get());
  }

  /// The pending Python error as the site is told it (the error is cleared): its type and text,
  /// and the line and column (0-based) in the script where it arose.
  ComPtr<TScriptEngineError> TakeError(bool Compiling) {
    auto E = ComPtr<TScriptEngineError>(new TScriptEngineError);
    E->Info.Source = Compiling ? u"Python compilation error" : u"Python runtime error";
    E->Info.SCode = E_FAIL;
    PyObject *Type = nullptr, *Value = nullptr, *Trace = nullptr;
    PyErr_Fetch(&Type, &Value, &Trace);
    PyErr_NormalizeException(&Type, &Value, &Trace);
    TPyRef T(Type), V(Value), Tb(Trace);
    if (!V) return E;
    AnsiString Message = TextOf(V.get());
    if (PyErr_GivenExceptionMatches(T.get(), PyExc_SyntaxError)) {
      // The position is the syntax error's own; its text is the message without the position.
      TPyRef Msg(PyObject_GetAttrString(V.get(), "msg"));
      if (Msg && PyUnicode_Check(Msg.get())) Message = Utf8Of(Msg.get());
      E->Line = Cardinal(std::max<long>(IntAttr(V.get(), "lineno") - 1, 0));
      E->Char = Integer(std::max<long>(IntAttr(V.get(), "offset") - 1, 0));
    } else {
      // The innermost frame of the script itself.
      for (auto* F = reinterpret_cast<PyTracebackObject*>(Tb.get()); F; F = F->tb_next) {
        TPyRef Code(reinterpret_cast<PyObject*>(PyFrame_GetCode(F->tb_frame)));
        auto* C = reinterpret_cast<PyCodeObject*>(Code.get());
        if (Utf8Of(C->co_filename) != cFileName) continue;
        int Line = F->tb_lineno, Column = 0, EndLine = 0, EndColumn = 0;
        if (!PyCode_Addr2Location(C, F->tb_lasti, &Line, &Column, &EndLine, &EndColumn)) Line = F->tb_lineno;
        E->Line = Cardinal(std::max(Line - 1, 0));
        E->Char = std::max(Column, 0);
      }
    }
    PyErr_Clear();
    const char* TypeName = T ? reinterpret_cast<PyTypeObject*>(T.get())->tp_name : "Error";
    E->Info.Description = Utf8ToWide(Message.empty() ? AnsiString(TypeName) : AnsiString(TypeName) + ": " + Message);
    return E;
  }

  bool Alive() const override { return State != nullptr; }
  void RunPending() override {
    std::vector<PyObject*> Codes;
    Codes.swap(Pending);
    TScriptCall Call(this);
    for (PyObject* Code : Codes) {
      TPyEnter Enter(State);
      if (!Stopped && !Halting) {
        TPyRef Result(PyEval_EvalCode(Code, Globals, Globals));
        if (!Result) Report(false);
      }
      Py_DECREF(Code);
    }
  }

  /// Stops the script: its thread state's next line raises ScriptStopped. Under the lock.
  void HaltScript() {
    if (State && StoppedType) _PyEval_SetTrace(State, HaltTrace, StoppedType);
  }

  /// The poll at the script's line, from PollTrace, under the lock: the trace goes, the site is
  /// asked without the lock (the host's loop may enter any engine), and a no stops the script.
  int Poll() {
    PyEval_SetTrace(nullptr, nullptr);
    {
      TPyUnlocked Unlocked;
      PollSite();
    }
    if (!Halting.load()) return 0;
    HaltScript();
    PyErr_SetString(StoppedType, "Stopped");
    return -1;
  }

  /// A new Python object for D (a native object for DISPID_VALUE, else one of its members).
  PyObject* NewNative(IDispatch* D, DISPID Member, PyTypeObject* Type) {
    auto* N = PyObject_New(TPyNative, Type);
    if (!N) return nullptr;
    D->AddRef();
    N->D = D;
    N->Member = Member;
    N->Engine = this;
    return reinterpret_cast<PyObject*>(N);
  }
  bool IsNative(PyObject* O) const { return Py_IS_TYPE(O, ObjectType) || Py_IS_TYPE(O, MemberType); }

  /// What the script reads as member ID of D: a method or an indexed property as a callable,
  /// subscriptable member, a property as its value.
  PyObject* Member(IDispatch* D, DISPID ID) {
    ComPtr<IDCompWrapper> Wrapper;
    if (Supports(D, Wrapper) && IsMethodDispID(ID)) return NewNative(D, ID, MemberType);
    std::vector<Variant> None;
    Variant Result;
    AnsiString Error;
    HRESULT Status = CallHost(D, ID, DISPATCH_PROPERTYGET, None, Result, Error);
    if (Status == DISP_E_BADPARAMCOUNT) return UnlessStopped(this, NewNative(D, ID, MemberType));
    if (FAILED(Status)) return UnlessStopped(this, RaiseNative(Status, Error));
    return UnlessStopped(this, ToPython(this, Result));
  }

  /// A name the script reads that is not its own: a built-in, else the first global item's member.
  PyObject* Missing(PyObject* Key) {
    PyObject* Builtins = PyEval_GetBuiltins();
    if (PyObject* B = Builtins ? PyDict_GetItemWithError(Builtins, Key) : nullptr) return Py_NewRef(B);
    if (PyErr_Occurred()) return nullptr;
    if (PyUnicode_Check(Key)) {
      AnsiString Name = Utf8Of(Key);
      for (ComPtr<IDispatch>& D : GlobalItems) {
        DISPID ID = HostDispID(D.Get(), Name);
        if (ID != DISPID_UNKNOWN) return Member(D.Get(), ID);
      }
    }
    PyErr_SetObject(PyExc_KeyError, Key);
    return nullptr;
  }

  static constexpr const char* cFileName = "<script>";
  PyThreadState* State = nullptr;
  PyObject* Globals = nullptr;
  PyTypeObject* ObjectType = nullptr;
  PyTypeObject* MemberType = nullptr;
  PyTypeObject* GlobalsType = nullptr;
  /// quillwork.ScriptStopped, what a stopped script raises: a BaseException, which the script's
  /// `except Exception` does not take.
  PyObject* StoppedType = nullptr;
  std::vector<PyObject*> Pending;
  /// The thread state another thread stops the script with (made on its first stop), and whether
  /// the interpreter is ending, under InterruptLock.
  std::mutex InterruptLock;
  PyThreadState* InterruptState = nullptr;
  bool InterruptEnded = false;
  /// The poll watch, and what ends it (under WatchLock).
  std::thread Watch;
  std::mutex WatchLock;
  std::condition_variable WatchWake;
  bool WatchEnded = false;
  /// The engine as PollTrace's argument.
  PyObject* PollArg = nullptr;

private:
  /// The watch thread: about every cPollInterval while a call into the script is in progress, the
  /// script's thread state gets PollTrace, set under the lock taken as a thread of the script's
  /// interpreter (as a stop from another thread takes it).
  void WatchForPolls() {
    std::unique_lock Wait(WatchLock);
    while (!WatchEnded) {
      WatchWake.wait_for(Wait, cPollInterval);
      if (WatchEnded || CallsInProgress() == 0 || Halting.load()) continue;
      Wait.unlock();
      {
        std::lock_guard Guard(InterruptLock);
        if (!InterruptEnded && State && PollArg) {
          if (!InterruptState) InterruptState = PyThreadState_New(PyThreadState_GetInterpreter(State));
          if (InterruptState) {
            TakeLock(InterruptState);
            if (!Halting.load()) _PyEval_SetTrace(State, PollTrace, PollArg);
            GiveLock();
          }
        }
      }
      Wait.lock();
    }
  }
  /// Ends the watch thread; called with the lock held, which the watch may be waiting for.
  void EndWatch() {
    if (!Watch.joinable()) return;
    {
      std::lock_guard Guard(WatchLock);
      WatchEnded = true;
    }
    WatchWake.notify_all();
    TPyUnlocked Unlocked;
    Watch.join();
  }
  static long IntAttr(PyObject* O, const char* Name) {
    TPyRef A(PyObject_GetAttrString(O, Name));
    long Value = A && PyLong_Check(A.get()) ? PyLong_AsLong(A.get()) : 0;
    PyErr_Clear();
    return Value;
  }
  bool MakeTypes();
  /// Replaces what starts threads in the sub-interpreter with a refusal.
  bool RefuseThreads();
  /// Whether the sub-interpreter's other threads (a script that got past the refusal) have
  /// ended: each is stopped as a script is, and given two seconds.
  bool OtherThreadsEnded() {
    PyInterpreterState* Interp = PyThreadState_GetInterpreter(State);
    for (int Wait = 0;; ++Wait) {
      bool Others = false;
      for (PyThreadState* T = PyInterpreterState_ThreadHead(Interp); T; T = PyThreadState_Next(T))
        if (T != State) {
          Others = true;
          if (StoppedType) _PyEval_SetTrace(T, HaltTrace, StoppedType);
        }
      if (!Others) return true;
      if (Wait == 200) return false;
      TPyUnlocked Unlocked;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  /// Ends the sub-interpreter, whose state is current: everything the script held goes with it.
  /// One whose threads do not end is left as it is, with the engine it calls, rather than let
  /// the interpreter end the process.
  void EndInterpreter() {
    EndWatch();
    {
      // The interrupting thread's state goes first (the interpreter ends only as its last thread);
      // that thread may be waiting for the lock this thread holds.
      std::unique_lock Guard(InterruptLock, std::defer_lock);
      while (!Guard.try_lock()) {
        TPyUnlocked Unlocked;
        std::this_thread::yield();
      }
      InterruptEnded = true;
      if (PyThreadState* T = std::exchange(InterruptState, nullptr)) {
        PyThreadState_Clear(T);
        PyThreadState_Delete(T);
      }
    }
    PyEval_SetTrace(nullptr, nullptr);  // the objects' finalizers run as they are
    if (Globals) PyDict_Clear(Globals);
    Py_CLEAR(Globals);
    PyGC_Collect();
    const bool Alone = OtherThreadsEnded();
    Py_CLEAR(ObjectType);
    Py_CLEAR(MemberType);
    Py_CLEAR(GlobalsType);
    Py_CLEAR(StoppedType);
    Py_CLEAR(PollArg);
    PyThreadState* Ending = std::exchange(State, nullptr);
    if (Alone) Py_EndInterpreter(Ending);
    else static_cast<IActiveScript*>(this)->AddRef();  // its threads may still call the engine
    PyThreadState_Swap(MainState);  // the lock stays held for the scope that leaves
  }
};

PyObject* UnlessStopped(TPyEngine* E, PyObject* Answer) {
  if (!E->Halting.load()) return Answer;
  Py_XDECREF(Answer);
  PyErr_SetString(E->StoppedType, "Stopped");
  return nullptr;
}

int PollTrace(PyObject* Engine, PyFrameObject*, int What, PyObject*) {
  if (What != PyTrace_LINE && What != PyTrace_CALL) return 0;
  return static_cast<TPyEngine*>(PyCapsule_GetPointer(Engine, "quillwork.engine"))->Poll();
}

// --- The Python types --------------------------------------------------------------------------

TPyNative* NativeOf(PyObject* O) { return reinterpret_cast<TPyNative*>(O); }

void NativeDealloc(PyObject* O) {
  PyTypeObject* Type = Py_TYPE(O);
  NativeOf(O)->D->Release();
  PyObject_Free(O);
  Py_DECREF(Type);
}

PyObject* NativeGetAttr(PyObject* O, PyObject* Name) {
  AnsiString N = Utf8Of(Name);
  if (N.starts_with("__")) return PyObject_GenericGetAttr(O, Name);
  TPyNative* Self = NativeOf(O);
  DISPID ID = HostDispID(Self->D, N);
  if (ID == DISPID_UNKNOWN) {
    PyErr_Format(PyExc_AttributeError, "The object has no member '%s'", N.c_str());
    return nullptr;
  }
  return Self->Engine->Member(Self->D, ID);
}

int NativeSetAttr(PyObject* O, PyObject* Name, PyObject* Value) {
  AnsiString N = Utf8Of(Name);
  if (!Value) {
    PyErr_Format(PyExc_TypeError, "The member '%s' cannot be deleted", N.c_str());
    return -1;
  }
  TPyNative* Self = NativeOf(O);
  DISPID ID = HostDispID(Self->D, N);
  if (ID == DISPID_UNKNOWN) {
    PyErr_Format(PyExc_AttributeError, "The object has no member '%s'", N.c_str());
    return -1;
  }
  std::vector<Variant> Args(1);
  if (!FromPython(Self->Engine, Value, Args[0])) return -1;
  TPyRef Done(Invoke(Self->Engine, Self->D, ID, DISPATCH_PROPERTYPUT, Args));
  return Done ? 0 : -1;
}

PyObject* NativeGetItem(PyObject* O, PyObject* Key) {
  TPyNative* Self = NativeOf(O);
  std::vector<Variant> Args;
  if (!IndicesFromPython(Self->Engine, Key, Args)) return nullptr;
  return Invoke(Self->Engine, Self->D, Self->Member, DISPATCH_PROPERTYGET, Args);
}

int NativeSetItem(PyObject* O, PyObject* Key, PyObject* Value) {
  if (!Value) {
    PyErr_SetString(PyExc_TypeError, "Items cannot be deleted");
    return -1;
  }
  TPyNative* Self = NativeOf(O);
  std::vector<Variant> Args;
  if (!IndicesFromPython(Self->Engine, Key, Args, 1) || !FromPython(Self->Engine, Value, Args[0])) return -1;
  TPyRef Done(Invoke(Self->Engine, Self->D, Self->Member, DISPATCH_PROPERTYPUT, Args));
  return Done ? 0 : -1;
}

PyObject* NativeCall(PyObject* O, PyObject* PosArgs, PyObject* KwArgs) {
  if (KwArgs && PyDict_GET_SIZE(KwArgs) > 0) {
    PyErr_SetString(PyExc_TypeError, "Native members take no keyword arguments");
    return nullptr;
  }
  TPyNative* Self = NativeOf(O);
  std::vector<Variant> Args;
  if (!ArgsFromPython(Self->Engine, &PyTuple_GET_ITEM(PosArgs, 0), PyTuple_GET_SIZE(PosArgs), Args)) return nullptr;
  return Invoke(Self->Engine, Self->D, Self->Member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args);
}

/// Two natives are equal when they stand for the same member of the same object.
PyObject* NativeCompare(PyObject* A, PyObject* B, int Op) {
  if ((Op != Py_EQ && Op != Py_NE) || !Py_IS_TYPE(B, Py_TYPE(A))) Py_RETURN_NOTIMPLEMENTED;
  auto Identity = [](PyObject* O) {
    ComPtr<IInterface> I;
    NativeOf(O)->D->QueryInterface(IInterface::IID, reinterpret_cast<void**>(&I));
    return I.Get();
  };
  bool Same = NativeOf(A)->Member == NativeOf(B)->Member && Identity(A) == Identity(B);
  return PyBool_FromLong(Same == (Op == Py_EQ));
}

Py_hash_t NativeHash(PyObject* O) {
  return Py_hash_t(reinterpret_cast<intptr_t>(NativeOf(O)->D) >> 4) ^ NativeOf(O)->Member;
}

struct TPyGlobals {
  PyDictObject Dict;
  TPyEngine* Engine;
};

PyObject* GlobalsMissing(PyObject* Self, PyObject* Key) {
  return reinterpret_cast<TPyGlobals*>(Self)->Engine->Missing(Key);
}

void GlobalsDealloc(PyObject* O) {
  PyTypeObject* Type = Py_TYPE(O);
  PyDict_Type.tp_dealloc(O);
  Py_DECREF(Type);
}

bool TPyEngine::MakeTypes() {
  static PyType_Slot ObjectSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(NativeDealloc)},
                                      {Py_tp_getattro, reinterpret_cast<void*>(NativeGetAttr)},
                                      {Py_tp_setattro, reinterpret_cast<void*>(NativeSetAttr)},
                                      {Py_mp_subscript, reinterpret_cast<void*>(NativeGetItem)},
                                      {Py_mp_ass_subscript, reinterpret_cast<void*>(NativeSetItem)},
                                      {Py_tp_richcompare, reinterpret_cast<void*>(NativeCompare)},
                                      {Py_tp_hash, reinterpret_cast<void*>(NativeHash)},
                                      {0, nullptr}};
  static PyType_Spec ObjectSpec{"quillwork.NativeObject", sizeof(TPyNative), 0, Py_TPFLAGS_DEFAULT, ObjectSlots};
  static PyType_Slot MemberSlots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(NativeDealloc)},
                                      {Py_tp_call, reinterpret_cast<void*>(NativeCall)},
                                      {Py_mp_subscript, reinterpret_cast<void*>(NativeGetItem)},
                                      {Py_mp_ass_subscript, reinterpret_cast<void*>(NativeSetItem)},
                                      {Py_tp_richcompare, reinterpret_cast<void*>(NativeCompare)},
                                      {Py_tp_hash, reinterpret_cast<void*>(NativeHash)},
                                      {0, nullptr}};
  static PyType_Spec MemberSpec{"quillwork.NativeMember", sizeof(TPyNative), 0, Py_TPFLAGS_DEFAULT, MemberSlots};
  static PyMethodDef GlobalsMethods[] = {{"__missing__", GlobalsMissing, METH_O, nullptr},
                                         {nullptr, nullptr, 0, nullptr}};
  static PyType_Slot GlobalsSlots[] = {
      {Py_tp_methods, GlobalsMethods}, {Py_tp_dealloc, reinterpret_cast<void*>(GlobalsDealloc)}, {0, nullptr}};
  static PyType_Spec GlobalsSpec{"quillwork.ScriptGlobals", sizeof(TPyGlobals), 0, Py_TPFLAGS_DEFAULT, GlobalsSlots};

  ObjectType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&ObjectSpec));
  MemberType = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&MemberSpec));
  TPyRef Bases(PyTuple_Pack(1, reinterpret_cast<PyObject*>(&PyDict_Type)));
  GlobalsType = Bases ? reinterpret_cast<PyTypeObject*>(PyType_FromSpecWithBases(&GlobalsSpec, Bases.get())) : nullptr;
  if (!ObjectType || !MemberType || !GlobalsType) return false;
  StoppedType = PyErr_NewException("quillwork.ScriptStopped", PyExc_BaseException, nullptr);
  if (!StoppedType) return false;
  PollArg = PyCapsule_New(this, "quillwork.engine", nullptr);
  if (!PollArg) return false;
  Globals = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(GlobalsType));
  if (!Globals) return false;
  reinterpret_cast<TPyGlobals*>(Globals)->Engine = this;
  return PyDict_SetItemString(Globals, "__builtins__", PyEval_GetBuiltins()) == 0 &&
         PyDict_SetItemString(Globals, "__name__", TPyRef(PyUnicode_FromString("__main__")).get()) == 0;
}

bool TPyEngine::RefuseThreads() {
  static const char* const Code =
      "import _thread, sys\n"
      "def refuse(*args, **kwargs):\n"
      "    raise RuntimeError('Scripts cannot start threads')\n"
      "_thread.start_new_thread = _thread.start_new = refuse\n"
      "if 'threading' in sys.modules:\n"
      "    sys.modules['threading']._start_new_thread = refuse\n";
  TPyRef Scope(PyDict_New());
  if (!Scope || PyDict_SetItemString(Scope.get(), "__builtins__", PyEval_GetBuiltins()) < 0) return false;
  TPyRef Done(PyRun_String(Code, Py_file_input, Scope.get(), Scope.get()));
  return bool(Done);
}

// --- Values ------------------------------------------------------------------------------------

PyObject* ToPython(TPyEngine* E, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  switch (V.Type()) {
    case varEmpty:
    case varNull: Py_RETURN_NONE;
    case varBoolean: return PyBool_FromLong(V.AsBoolean());
    case varDispatch:
    case varUnknown: {
      ComPtr<IDispatch> D;
      if (IInterface* I = V.AsInterface()) Supports(I, D);
      if (!D) Py_RETURN_NONE;
      return E->NewNative(D.Get(), DISPID_VALUE, E->ObjectType);
    }
    default: break;
  }
  if (VarIsArray(V)) {
    Integer Low = VarArrayLowBound(V, 1), High = VarArrayHighBound(V, 1);
    TPyRef List(PyList_New(std::max<Py_ssize_t>(High - Low + 1, 0)));
    if (!List) return nullptr;
    for (Integer I = Low; I <= High; ++I) {
      PyObject* Item = ToPython(E, VarArrayGet(V, {&I, 1}));
      if (!Item) return nullptr;
      PyList_SET_ITEM(List.get(), I - Low, Item);
    }
    return List.release();
  }
  if (VarIsOrdinal(V)) return PyLong_FromLongLong(V.AsInt64());
  if (VarIsFloat(V)) return PyFloat_FromDouble(V.AsDouble());
  AnsiString S = VarToStr(V);
  return PyUnicode_DecodeUTF8(S.data(), Py_ssize_t(S.size()), "replace");
}

bool FromPython(TPyEngine* E, PyObject* O, Variant& Out) {
  if (O == Py_None) {
    VarClear(Out);
  } else if (PyBool_Check(O)) {
    Out = Variant(O == Py_True);
  } else if (PyLong_Check(O)) {
    int Overflow = 0;
    long long Value = PyLong_AsLongLongAndOverflow(O, &Overflow);
    if (Overflow) Out = Variant(PyLong_AsDouble(O));
    else if (Value >= INT32_MIN && Value <= INT32_MAX) Out = Variant(Integer(Value));
    else Out = Variant(Value);
  } else if (PyFloat_Check(O)) {
    Out = Variant(PyFloat_AS_DOUBLE(O));
  } else if (PyUnicode_Check(O)) {
    Out = Variant(Utf8ToWide(Utf8Of(O)));
  } else if (E->IsNative(O) && NativeOf(O)->Member == DISPID_VALUE) {
    Out = Variant(NativeOf(O)->D);
  } else if (PyList_Check(O) || PyTuple_Check(O)) {
    TPyRef Seq(PySequence_Fast(O, ""));
    if (!Seq) return false;
    std::vector<Variant> Items(size_t(PySequence_Fast_GET_SIZE(Seq.get())));
    for (size_t I = 0; I < Items.size(); ++I)
      if (!FromPython(E, PySequence_Fast_GET_ITEM(Seq.get(), Py_ssize_t(I)), Items[I])) return false;
    Out = VarArrayOf(Items);
  } else {
    TPyRef S(PyObject_Str(O));
    if (!S) return false;
    Out = Variant(Utf8ToWide(Utf8Of(S.get())));
  }
  if (PyErr_Occurred()) return false;
  return true;
}

// --- The script's globals ----------------------------------------------------------------------

/// The script's global routines and variables.
class TPyScriptDispatch : public TScriptGlobalsDispatch {
public:
  explicit TPyScriptDispatch(TPyEngine* Engine) : TScriptGlobalsDispatch(Engine), FPy(Engine) {}
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer Count, LCID, DISPID* IDs) override {
    if (Count < 1 || !FPy->State) return DISP_E_UNKNOWNNAME;
    IDs[0] = DISPID_UNKNOWN;
    AnsiString Name = WideToUtf8(Names[0]);
    bool Has;
    {
      TPyEnter Enter(FPy->State);
      Has = PyDict_GetItemString(FPy->Globals, Name.c_str()) != nullptr;
    }
    if (!Has) return DISP_E_UNKNOWNNAME;
    IDs[0] = FNames.IdOf(Name);
    return S_OK;
  }
  HRESULT Invoke(DISPID ID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* ExcepInfo,
                 Cardinal*) override {
    if (!FPy->State || FPy->Stopped || FPy->Halting) return SCRIPT_E_REPORTED;
    const AnsiString* Name = FNames.NameOf(ID);
    if (!Name) return DISP_E_MEMBERNOTFOUND;
    TEmbeddedEngine::TScriptCall Call(FPy);
    TPyEnter Enter(FPy->State);
    return InvokeEntered(*Name, Flags, Params, Result, ExcepInfo);
  }

private:
  HRESULT InvokeEntered(const AnsiString& Name, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* ExcepInfo) {
    PyObject* Globals = FPy->Globals;
    if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (Params.ArgCount < 1) return DISP_E_BADPARAMCOUNT;
      TPyRef Value(ToPython(FPy, Params.Args[0]));
      if (Value && PyDict_SetItemString(Globals, Name.c_str(), Value.get()) == 0) return S_OK;
      return Failed(ExcepInfo);
    }
    PyObject* Member = PyDict_GetItemString(Globals, Name.c_str());  // borrowed
    if (!Member) return DISP_E_MEMBERNOTFOUND;
    TPyRef Answer;
    if (!PyCallable_Check(Member) || FPy->IsNative(Member)) {
      Answer = TPyRef(Py_NewRef(Member));
    } else if (Flags == DISPATCH_PROPERTYGET && Params.ArgCount == 0) {
      return DISP_E_BADPARAMCOUNT;  // a routine read as a value: the caller calls it later
    } else {
      TPyRef Args(PyTuple_New(Py_ssize_t(Params.ArgCount)));
      if (!Args) return Failed(ExcepInfo);
      for (Cardinal I = 0; I < Params.ArgCount; ++I) {
        PyObject* A = ToPython(FPy, Params.Args[Params.ArgCount - 1 - I]);
        if (!A) return Failed(ExcepInfo);
        PyTuple_SET_ITEM(Args.get(), Py_ssize_t(I), A);
      }
      Answer = TPyRef(PyObject_Call(Member, Args.get(), nullptr));
      if (!Answer) return Failed(ExcepInfo);
    }
    Variant Value;
    if (!FromPython(FPy, Answer.get(), Value)) return Failed(ExcepInfo);
    if (Result) *Result = std::move(Value);
    return S_OK;
  }
  /// Reports the pending error; S_OK when the site lets the script go on.
  HRESULT Failed(EXCEPINFO* ExcepInfo) { return FPy->Report(false, ExcepInfo) ? S_OK : DISP_E_EXCEPTION; }

  TPyEngine* FPy;
};

HRESULT TPyEngine::GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) {
  if (!State) return E_FAIL;
  Dispatch = ComPtr<IDispatch>(new TPyScriptDispatch(this));
  return S_OK;
}

}  // namespace

}  // namespace qw

// The library's one entry: the hosting code's CreatePythonEngine calls it.
extern "C" [[gnu::visibility("default")]] void QwMakePythonEngine(qw::ComPtr<qw::IInterface>* Engine) {
  *Engine = qw::ComPtr<qw::IInterface>(static_cast<qw::IActiveScript*>(new qw::TPyEngine));
}
