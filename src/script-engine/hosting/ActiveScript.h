// Script engines behind a common interface (the host side of the ActiveX scripting protocol):
// an engine is created by its class id, gets a site through which it asks for the named items
// and reports errors, is fed the script text, and hands out its script dispatch, through which
// the script's routines are called. A runner class per language differs only in its class id.
// The engines themselves are registered class factories: JScript is served by an embedded
// JavaScript engine; for the other languages this system has no engine, and their runners
// answer that the engine is not available.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "base/Com.h"
#include "base/Dispatch.h"
#include "base/StringList.h"
#include "platform/Forward.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

// --- The engine's interfaces -------------------------------------------------------------------

/// Script states.
enum : Integer {
  SCRIPTSTATE_UNINITIALIZED = 0,
  SCRIPTSTATE_STARTED = 1,
  SCRIPTSTATE_CONNECTED = 2,
  SCRIPTSTATE_DISCONNECTED = 3,
  SCRIPTSTATE_CLOSED = 4,
  SCRIPTSTATE_INITIALIZED = 5
};
/// Named-item flags.
enum : DWORD { SCRIPTITEM_ISVISIBLE = 2, SCRIPTITEM_GLOBALMEMBERS = 8 };
/// What GetItemInfo is asked for.
enum : DWORD { SCRIPTINFO_IUNKNOWN = 1, SCRIPTINFO_ITYPEINFO = 2 };
/// Parse flags.
enum : DWORD { SCRIPTTEXT_ISEXPRESSION = 0x20, SCRIPTTEXT_HOSTMANAGESSOURCE = 0x80 };
/// The engine stopped the script after an error its site did not take.
inline constexpr HRESULT SCRIPT_E_REPORTED = HRESULT(0x80020101);

/// An error the engine reports to its site.
struct IActiveScriptError : IInterface {
  static constexpr GUID IID{"{EAE1BA61-A4ED-11CF-8F20-00805F2CD064}"};
  virtual HRESULT GetExceptionInfo(EXCEPINFO& ExcepInfo) = 0;
  /// Line and character are 0-based.
  virtual HRESULT GetSourcePosition(DWORD& SourceContext, Cardinal& LineNumber, Integer& CharPosition) = 0;
};

/// The host's side, which the engine calls.
struct IActiveScriptSite : IInterface {
  static constexpr GUID IID{"{DB01A1E3-A42B-11CF-8F20-00805F2CD064}"};
  virtual HRESULT GetLCID(LCID& Lcid) = 0;
  virtual HRESULT GetItemInfo(const WideString& Name, DWORD ReturnMask, ComPtr<IInterface>* Item,
                              ITypeInfo** TypeInfo) = 0;
  virtual HRESULT GetDocVersionString(WideString& Version) = 0;
  virtual HRESULT OnScriptTerminate(const Variant* Result, const EXCEPINFO* ExcepInfo) = 0;
  virtual HRESULT OnStateChange(Integer ScriptState) = 0;
  virtual HRESULT OnScriptError(IActiveScriptError* Error) = 0;
  virtual HRESULT OnEnterScript() = 0;
  virtual HRESULT OnLeaveScript() = 0;
};

/// The site an engine asks, while its script runs, whether the script goes on: every few hundredths
/// of a second, also in a loop that never calls the host, so that the host can turn its message
/// loop (its windows paint and take a Stop). S_OK goes on; S_FALSE stops the script.
struct IActiveScriptSiteInterruptPoll : IInterface {
  static constexpr GUID IID{"{539698A0-CDCA-11CF-A5EB-00AA0047A063}"};
  virtual HRESULT QueryContinue() = 0;
};

struct IActiveScriptSiteWindow : IInterface {
  static constexpr GUID IID{"{D10F6761-83E9-11CF-8F20-00805F2CD064}"};
  virtual HRESULT GetWindow(HWND& Window) = 0;
  virtual HRESULT EnableModeless(bool Enable) = 0;
};

/// An engine.
struct IActiveScript : IInterface {
  static constexpr GUID IID{"{BB1A2AE1-A4F9-11CF-8F20-00805F2CD064}"};
  virtual HRESULT SetScriptSite(IActiveScriptSite* Site) = 0;
  virtual HRESULT SetScriptState(Integer ScriptState) = 0;
  virtual HRESULT GetScriptState(Integer& ScriptState) = 0;
  /// Ends the engine. Asked while the script runs (inside a call of the host), the script is
  /// stopped and the engine ends once the outermost call into it has returned.
  virtual HRESULT Close() = 0;
  virtual HRESULT AddNamedItem(const WideString& Name, DWORD Flags) = 0;
  /// The dispatch of the script's global routines and variables (ItemName empty).
  virtual HRESULT GetScriptDispatch(const WideString& ItemName, ComPtr<IDispatch>& Dispatch) = 0;
  /// Stops the script that runs, from any thread: it ends at its next step, its own handlers
  /// cannot keep it going, and the engine takes no more calls. E_NOTIMPL for an engine that
  /// cannot be stopped.
  virtual HRESULT InterruptScriptThread() = 0;
};

struct IActiveScriptParse : IInterface {
  static constexpr GUID IID{"{BB1A2AE2-A4F9-11CF-8F20-00805F2CD064}"};
  virtual HRESULT InitNew() = 0;
  /// With SCRIPTTEXT_ISEXPRESSION the text is evaluated at once and Result takes its value.
  virtual HRESULT ParseScriptText(const WideString& Code, const WideString& ItemName, IInterface* Context,
                                  const WideString& Delimiter, DWORD SourceContext, Cardinal StartingLine, DWORD Flags,
                                  Variant* Result, EXCEPINFO* ExcepInfo) = 0;
};

// --- Engine class ids --------------------------------------------------------------------------

inline constexpr GUID CLSID_VBScript{"{B54F3741-5B07-11CF-A4B0-00AA004A55E8}"};
inline constexpr GUID CLSID_VBScriptEncode{"{B54F3743-5B07-11CF-A4B0-00AA004A55E8}"};
inline constexpr GUID CLSID_JScript{"{F414C260-6AC0-11CF-B6D1-00AA00BBBB58}"};
inline constexpr GUID CLSID_JScriptEncode{"{F414C262-6AC0-11CF-B6D1-00AA00BBBB58}"};
inline constexpr GUID CLSID_PythonScript{"{DF630910-1C1D-11D0-AE36-8C0F5E000000}"};
inline constexpr GUID CLSID_PerlScript{"{F8D77580-0F09-11D0-AA61-3C284E000000}"};
inline constexpr GUID CLSID_ProcessDebugManager{"{78A51822-51F4-11D0-8F20-00805F2CD064}"};

// --- The host side -----------------------------------------------------------------------------

/// What a runner asks of the scripter that created it.
class IAxScriptHost {
public:
  /// The scripter uses its units (the engine is entering the script).
  virtual void InitializeScript() = 0;
  virtual bool IsDebugging() = 0;
  /// The engine's script runs and asks whether it goes on (the site's interrupt poll): the host
  /// may turn its loop meanwhile; false stops the script.
  virtual bool QueryContinue() { return true; }

protected:
  ~IAxScriptHost() = default;
};

class TAxScriptRunner;

/// The site an engine talks to: named items (held with a reference each), errors, entering.
class TActiveScriptSite : public TInterfacedObjectNoRef,
                          public IActiveScriptSite,
                          public IActiveScriptSiteWindow,
                          public IActiveScriptSiteInterruptPoll {
  QW_CLASS(TActiveScriptSite, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, IActiveScriptSite, IActiveScriptSiteWindow, IActiveScriptSiteInterruptPoll)
public:
  explicit TActiveScriptSite(std::string_view Name) : FScriptName(Name) {}

  HRESULT GetLCID(LCID& Lcid) override;
  HRESULT GetItemInfo(const WideString& Name, DWORD ReturnMask, ComPtr<IInterface>* Item,
                      ITypeInfo** TypeInfo) override;
  HRESULT GetDocVersionString(WideString& Version) override;
  HRESULT OnScriptTerminate(const Variant*, const EXCEPINFO*) override { return S_OK; }
  HRESULT OnStateChange(Integer) override { return S_OK; }
  HRESULT OnScriptError(IActiveScriptError* Error) override;
  HRESULT OnEnterScript() override;
  HRESULT OnLeaveScript() override { return S_OK; }
  HRESULT GetWindow(HWND& Window) override;
  HRESULT EnableModeless(bool) override { return S_OK; }
  /// The runner's host answers (S_OK without one); an exception of the host's loop goes on.
  HRESULT QueryContinue() override;
  /// The debugger's question about an error: without a debugger the site reports it
  /// (E_FAIL, both answers false); after an abort nothing is debugged or reported.
  HRESULT OnScriptErrorDebug(IActiveScriptError* Error, bool& EnterDebugger, bool& CallOnScriptError);

  /// Adds the item (the first of a name wins) and tells the engine; a refused name leaves again.
  HRESULT AddNamedItem(std::string_view Name, IInterface* Item, DWORD Flags);
  /// The name under which GetItemInfo answers the global namespace.
  void SetScriptName(std::string_view Name) { FScriptName = Name; }
  TScriptErrorHandler OnError;
  TAxScriptRunner* Runner = nullptr;
  IActiveScript* Engine = nullptr;
  /// Set by the scripter when an error was not continued.
  bool Aborted = false;

private:
  AnsiString FScriptName;
  std::vector<std::pair<AnsiString, ComPtr<IInterface>>> FItems;
};

/// One engine run: the engine, its parse interface and the site.
class TScriptRun : public TObject {
  QW_CLASS(TScriptRun, TObject)
public:
  TScriptRun(std::string_view Name, TAxScriptRunner* Runner) : FName(Name), FRunner(Runner) {}
  ~TScriptRun() override;
  /// Creates the engine of ClassId and its site; false when the engine cannot parse or start.
  /// An engine this system does not have raises EScriptError naming the language.
  bool Start(const GUID& ClassId, std::string_view Language);
  /// The engine's answer to parsing the script text.
  HRESULT ParseText(const WideString& Text);
  void Close();
  /// The engine's InterruptScriptThread, from any thread; nothing once the run is closed.
  void Interrupt();
  TActiveScriptSite* Site() const { return FSite.get(); }
  IActiveScript* Engine() const { return FEngine.Get(); }
  IActiveScriptParse* Parser() const { return FParse.Get(); }
  GUID ClassId;

private:
  AnsiString FName;
  TAxScriptRunner* FRunner;
  /// Guards FEngine against Interrupt from another thread.
  std::mutex FEngineLock;
  ComPtr<IActiveScript> FEngine;
  ComPtr<IActiveScriptParse> FParse;
  std::unique_ptr<TActiveScriptSite> FSite;
};

/// The runner of one engine language.
class TAxScriptRunner : public TScriptRunner {
  QW_CLASS(TAxScriptRunner, TScriptRunner)
public:
  /// A runner of the scripter's run; the scripter answers the engine's questions when it is
  /// an IAxScriptHost.
  explicit TAxScriptRunner(TScripterBase* AScripter);
  /// A runner without a scripter component; Host (may be nil) answers the engine's questions.
  TAxScriptRunner(IAxScriptHost* Host, std::string_view ScriptName);
  ~TAxScriptRunner() override;

  /// Connects the engine (which runs the script's global code the first time) and answers the
  /// dispatch of its global routines and variables.
  ComPtr<IDispatch> GetScriptDispatch() override;
  void GetScriptDispatch(ComPtr<IDispatch>& Dispatch) { Dispatch = GetScriptDispatch(); }
  void Reset() override;
  /// The engines cannot remove a named item.
  void RemoveNamedItem(std::string_view) override {}
  void Halt() override { Reset(); }
  /// True for empty text, else whether the engine parsed it.
  bool CompileScript(const AnsiString& Text, const AnsiString& FileName) override;
  /// Gives the item to the engine (its site holds it); the runner's own lists stay empty.
  void AddNamedItem(std::string_view Name, bool Global, IDispatch* Item) override;
  /// The names of the script's global variables, as its type information lists them.
  void GetGlobalNames(TStrings* List) override;
  /// The expression's value, as the engine evaluates it in the script's global scope.
  void Evaluate(const AnsiString& Expression, Variant& Value) override;

  /// Frees the runner, or once the outermost call into it has returned when one is in progress
  /// (a script that stopped its own run from inside a host call); the engine is closed at once.
  void ReleaseRunner() override;
  void CallRoutine(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result) override;
  /// Stops the script that runs, from any thread (the engine's InterruptScriptThread).
  void Abort() override;

  void SetEngine(const GUID& ClassId);
  TScriptRun* Run() const { return FRun.get(); }
  IAxScriptHost* Host() const { return FHost; }

protected:
  virtual GUID GetEngineClassID() const = 0;
  virtual const char* LanguageName() const = 0;

private:
  /// One call into the runner's engine, counted in CallDepth; the runner goes when the outermost
  /// returns after ReleaseRunner was asked.
  class TCall;
  IAxScriptHost* FHost;
  std::unique_ptr<TScriptRun> FRun;
  bool FStarted = false;
  bool FFreeOnReturn = false;
};

#define QW_AX_RUNNER(Name, ClassId, Language)                                                                          \
  class Name : public TAxScriptRunner {                                                                                \
    QW_CLASS(Name, TAxScriptRunner)                                                                                    \
  public:                                                                                                              \
    using TCreateArg = TScripterBase*;                                                                                 \
    explicit Name(TScripterBase* S) : TAxScriptRunner(S) { SetEngine(ClassId); }                                       \
    Name(IAxScriptHost* Host, std::string_view ScriptName) : TAxScriptRunner(Host, ScriptName) { SetEngine(ClassId); } \
                                                                                                                       \
  protected:                                                                                                           \
    GUID GetEngineClassID() const override { return ClassId; }                                                         \
    const char* LanguageName() const override { return Language; }                                                     \
  };

QW_AX_RUNNER(TVbScriptRunner, CLSID_VBScript, "VBScript")
QW_AX_RUNNER(TVbScriptEncodeRunner, CLSID_VBScriptEncode, "VBScriptEncode")
QW_AX_RUNNER(TJavaScriptRunner, CLSID_JScript, "JavaScript")
QW_AX_RUNNER(TJavaScriptEncodeRunner, CLSID_JScriptEncode, "JavaScriptEncode")
QW_AX_RUNNER(TPythonScriptRunner, CLSID_PythonScript, "PythonScript")
QW_AX_RUNNER(TPerlScriptRunner, CLSID_PerlScript, "PerlScript")
#undef QW_AX_RUNNER

/// A runner of RunnerClass (one of the six above) for a script; nil for any other class.
std::unique_ptr<TAxScriptRunner> CreateAxScriptRunner(TClass RunnerClass, IAxScriptHost* Host,
                                                      std::string_view ScriptName);

/// A JavaScript engine behind the engine interfaces (the one JScript runs in).
ComPtr<IInterface> CreateJavaScriptEngine();
/// A Python engine behind the engine interfaces (embedded CPython, a sub-interpreter per engine),
/// from libqw_python.so; EScriptError when that library cannot be opened.
ComPtr<IInterface> CreatePythonEngine();
/// A Perl engine behind the engine interfaces (embedded Perl, an interpreter per engine), from
/// libqw_perl.so; EScriptError when that library cannot be opened.
ComPtr<IInterface> CreatePerlEngine();
/// The folder the Python and Perl engine libraries are opened from; empty (the default) for the
/// folder of the module or program that holds the engines' hosting code.
void SetScriptEngineFolder(const AnsiString& Folder);

// --- What the engines share ----------------------------------------------------------------------

/// Invokes member ID of D with Args (last argument first; a put's value first) and catches what
/// the call throws. A failure's text goes to Error.
HRESULT CallDispatch(IDispatch* D, DISPID ID, Word Flags, std::span<Variant> Args, Variant& Result, AnsiString& Error);
/// The member id of Name in D, DISPID_UNKNOWN when D does not know it.
DISPID DispIDOfName(IDispatch* D, std::string_view Name);
/// Member ids of a script's global names, handed out from 1 as the names are first asked for.
class TScriptNameIds {
public:
  DISPID IdOf(const AnsiString& Name) {
    for (size_t I = 0; I < FNames.size(); ++I)
      if (FNames[I] == Name) return DISPID(I + 1);
    FNames.push_back(Name);
    return DISPID(FNames.size());
  }
  /// Nil for an id not handed out.
  const AnsiString* NameOf(DISPID ID) const {
    return ID >= 1 && size_t(ID) <= FNames.size() ? &FNames[size_t(ID - 1)] : nullptr;
  }

private:
  std::vector<AnsiString> FNames;
};
/// What every embedded engine (JavaScript, Python, Perl) keeps and does alike: the site, the
/// script state, the items whose members are global names, and the state changes; connecting (or
/// starting) the engine runs the text parsed before, once.
class TEmbeddedEngine : public TInterfacedObject, public IActiveScript, public IActiveScriptParse {
  QW_INTERFACES(TInterfacedObject, IActiveScript, IActiveScriptParse)
public:
  HRESULT SetScriptSite(IActiveScriptSite* ASite) override;
  HRESULT InitNew() override;
  HRESULT GetScriptState(Integer& S) override;
  HRESULT SetScriptState(Integer S) override;
  /// Sets Halting, which an engine that can stop its script looks at (E_NOTIMPL here).
  HRESULT InterruptScriptThread() override;

  /// Tells the site about an error; when the site does not handle it the script stops (false).
  bool ReportToSite(IActiveScriptError* E);
  /// Asks the site's interrupt poll whether the script goes on, on the engine's thread between two
  /// steps of the script (the host may turn its loop meanwhile, and close the engine); a site that
  /// says no sets Halting. The engine itself decides when to ask: about every cPollInterval.
  void PollSite();
  static constexpr std::chrono::milliseconds cPollInterval{50};

  ComPtr<IActiveScriptSite> Site;
  Integer ScriptState = SCRIPTSTATE_UNINITIALIZED;
  std::vector<ComPtr<IDispatch>> GlobalItems;
  /// The engine takes no more calls: the site did not continue after an error, the script was
  /// interrupted or ended itself, or the engine is closing.
  bool Stopped = false;
  /// Set from any thread by InterruptScriptThread: the script is to stop at its next step.
  std::atomic<bool> Halting{false};

  /// One call into the engine's script (running its text, a routine, an expression), on the
  /// engine's thread: the engine lives until it returns, and a Close asked meanwhile (by the host
  /// the script called) is done when the outermost call returns. The site hears that the script
  /// is entered and left unless Quietly (compiling, evaluating).
  class TScriptCall {
  public:
    explicit TScriptCall(TEmbeddedEngine* Engine, bool Quietly = false);
    ~TScriptCall();
    TScriptCall(const TScriptCall&) = delete;
    TScriptCall& operator=(const TScriptCall&) = delete;

  private:
    TEmbeddedEngine* FEngine;
    bool FQuietly;
  };

protected:
  /// The start of every engine's Close: true when a call into the script is in progress, which
  /// is then stopped (Halting) and the close left to its end; the site is forgotten at once, as
  /// its owner frees it.
  bool CloseLater();
  /// Whether the interpreter stands (made and not closed).
  virtual bool Alive() const = 0;
  /// Runs what was parsed while the engine was not connected.
  virtual void RunPending() = 0;
  /// The site's item Name as a dispatch interface; nil when the engine has no site or the site
  /// no such item.
  ComPtr<IDispatch> SiteItem(const WideString& Name);
  /// Adds D to the global items when Flags say its members are global names.
  void KeepGlobalItem(IDispatch* D, DWORD Flags);
  /// Forgets the site and the items, and closes the state: the end of every engine's Close.
  void Closed();
  /// The calls into the script in progress (TScriptCall); read from any thread.
  Integer CallsInProgress() const { return FEntered.load(std::memory_order_relaxed); }

private:
  /// Calls into the script in progress, changed on the engine's thread.
  std::atomic<Integer> FEntered{0};
  bool FCloseAsked = false;
};

/// The dispatch object of a script's global names, which have no type information; the engine
/// object stays alive while it is held.
class TScriptGlobalsDispatch : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  explicit TScriptGlobalsDispatch(TEmbeddedEngine* Engine) : FEngine(static_cast<IActiveScript*>(Engine)) {}
  HRESULT GetTypeInfoCount(Integer* Count) override;
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo** Info) override;

protected:
  TScriptNameIds FNames;

private:
  ComPtr<IActiveScript> FEngine;
};
/// A script error as the site sees it.
class TScriptEngineError : public TInterfacedObject, public IActiveScriptError {
  QW_INTERFACES(TInterfacedObject, IActiveScriptError)
public:
  EXCEPINFO Info;
  Cardinal Line = 0;
  Integer Char = 0;
  HRESULT GetExceptionInfo(EXCEPINFO& E) override {
    E = Info;
    return S_OK;
  }
  HRESULT GetSourcePosition(DWORD& Context, Cardinal& L, Integer& C) override {
    Context = 0;
    L = Line;
    C = Char;
    return S_OK;
  }
};

}  // namespace qw
