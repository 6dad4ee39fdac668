/*
 * Runs script text in a scripting engine and carries names, errors and polling between that engine
 * and its host. A runner owns a run, and the run owns the engine and its site; text goes down from
 * runner to run to parser, while the engine calls back through the site. SetEngine has to come
 * before names are added or text is compiled, because starting the run creates the site. A script
 * may close its own run from inside a call, so call counters and held references put off the
 * freeing. The embedded engines share the dispatch helpers and the deferred close found here.
 */
#include "script-engine/hosting/ActiveScript.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/core/Hub.h"
#include "script-engine/bridge/Bridge.h"
#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TActiveScriptSite, "dcscript")
QW_CLASS_IMPL(TScriptRun, "dcscript")
QW_CLASS_IMPL(TAxScriptRunner, "dcscript")
QW_CLASS_IMPL(TVbScriptRunner, "dcscript")
QW_CLASS_IMPL(TVbScriptEncodeRunner, "dcscript")
QW_CLASS_IMPL(TJavaScriptRunner, "dcscript")
QW_CLASS_IMPL(TJavaScriptEncodeRunner, "dcscript")
QW_CLASS_IMPL(TPythonScriptRunner, "dcscript")
QW_CLASS_IMPL(TPerlScriptRunner, "dcscript")

// --- The site ----------------------------------------------------------------------------------

HRESULT TActiveScriptSite::GetLCID(LCID&) { return S_OK; }

HRESULT TActiveScriptSite::GetItemInfo(const WideString& Name, DWORD ReturnMask, ComPtr<IInterface>* Item,
                                       ITypeInfo** TypeInfo) {
  // Both outputs are emptied first, because an unknown name also answers S_OK; the caller has to
  // test the item, as SiteItem does.
  if (Item) Item->Reset();
  if (TypeInfo) *TypeInfo = nullptr;
  if (Name.empty()) return E_NOTIMPL;
  AnsiString Key = WideToUtf8(Name);
  IInterface* Found = nullptr;
  for (auto& [N, I] : FItems)
    if (SameText(N, Key)) {
      Found = I.Get();
      break;
    }
  // The mask is compared as a whole, so an item and its type information have to be asked for in
  // separate calls.
  if (ReturnMask == SCRIPTINFO_IUNKNOWN && Item) {
    if (Found) *Item = Found;
    else if (SameText(Key, FScriptName))
      *Item = ComPtr<IInterface>(GetObjectDispatch(nullptr));  // the global namespace
  } else if (ReturnMask == SCRIPTINFO_ITYPEINFO && TypeInfo && Found) {
    ComPtr<IDispatch> D;
    if (Supports(Found, D)) D->GetTypeInfo(0, 0, TypeInfo);
  }
  return S_OK;
}

HRESULT TActiveScriptSite::GetDocVersionString(WideString& Version) {
  Version = u"12345";
  return S_OK;
}

HRESULT TActiveScriptSite::OnScriptError(IActiveScriptError* Error) {
  ComPtr<IActiveScriptError> Keep(Error);
  if (!Error) return S_OK;
  EXCEPINFO Info;
  Error->GetExceptionInfo(Info);
  DWORD Context = 0;
  Cardinal Line = 0;
  Integer Char = 0;
  Error->GetSourcePosition(Context, Line, Char);
  bool Handled = false;
  if (OnError) OnError(this, Info, Char, Integer(Line), Handled);
  // E_FAIL means that nobody took the error, which is also the result when no OnError is set.
  // ReportToSite then marks the engine as stopped.
  return Handled ? S_OK : E_FAIL;
}

HRESULT TActiveScriptSite::OnEnterScript() {
  if (Runner && Runner->Host()) Runner->Host()->InitializeScript();
  return S_OK;
}

HRESULT TActiveScriptSite::QueryContinue() {
  // S_FALSE asks the engine to halt, and PollSite turns it into the Halting flag. Without a host
  // the script simply goes on.
  IAxScriptHost* Host = Runner ? Runner->Host() : nullptr;
  if (!Host) return S_OK;
  try {
    // The host's loop may close this run: nothing of the site is touched after the call.
    return Host->QueryContinue() ? S_OK : S_FALSE;
  } catch (...) {
    return S_OK;  // nothing may pass through the interpreter's frames
  }
}

HRESULT TActiveScriptSite::GetWindow(HWND& Window) {
  Window = Application ? Application->Handle() : 0;
  return S_OK;
}

HRESULT TActiveScriptSite::OnScriptErrorDebug(IActiveScriptError*, bool& EnterDebugger, bool& CallOnScriptError) {
  // Both flags start as false, so an aborted run and a host that is not debugging leave them so.
  // Only a host that throws while being asked sets both.
  EnterDebugger = CallOnScriptError = false;
  if (Aborted) return S_OK;
  try {
    if (!Runner || !Runner->Host() || !Runner->Host()->IsDebugging()) return E_FAIL;
  } catch (...) {
    EnterDebugger = CallOnScriptError = true;
    return S_OK;
  }
  EnterDebugger = true;
  return S_OK;
}

HRESULT TActiveScriptSite::AddNamedItem(std::string_view Name, IInterface* Item, DWORD Flags) {
  for (auto& [N, I] : FItems)
    if (SameText(N, Name)) return S_OK;  // the first of a name stays
  // The item is listed before the engine hears of it, so GetItemInfo can already find it if the
  // engine asks during the call. If the engine refuses the name, or there is no engine, the entry
  // is taken out again.
  FItems.emplace_back(AnsiString(Name), ComPtr<IInterface>(Item));
  HRESULT Status = Engine ? Engine->AddNamedItem(Utf8ToWide(Name), Flags | SCRIPTITEM_ISVISIBLE) : E_FAIL;
  if (FAILED(Status)) FItems.pop_back();
  return Status;
}

// --- A run -------------------------------------------------------------------------------------

TScriptRun::~TScriptRun() { Close(); }

// Creates the engine, then its site, and joins the two. An engine without a parser gives false and
// leaves no site, so callers must test Site() before using it.
bool TScriptRun::Start(const GUID& AClassId, std::string_view Language) {
  ComPtr<IInterface> Unk;
  try {
    CreateObjectByClassId(AClassId, Unk);
  } catch (const EOleSysError& E) {
    // Only an unregistered class gets the message that names the language; other creation errors
    // pass on unchanged.
    if (E.ErrorCode != REGDB_E_CLASSNOTREG) throw;
    throw EScriptError("The %s script engine is not available on this system", {AnsiString(Language)});
  }
  if (!Supports(Unk.Get(), FEngine)) throw EScriptError("Scripting engine can't be started");
  ClassId = AClassId;
  if (!Supports(Unk.Get(), FParse)) return false;
  FSite = std::make_unique<TActiveScriptSite>(FName);
  FSite->Runner = FRunner;
  FSite->Engine = FEngine.Get();
  return SUCCEEDED(FEngine->SetScriptSite(FSite.get())) && SUCCEEDED(FParse->InitNew());
}

// Exceptions are turned into status codes here, so the caller has just one kind of failure to
// test.
HRESULT TScriptRun::ParseText(const WideString& Text) {
  if (!FParse) return E_FAIL;
  try {
    return FParse->ParseScriptText(Text, u"", nullptr, u"", 0, 0, SCRIPTTEXT_HOSTMANAGESSOURCE, nullptr, nullptr);
  } catch (const EOleSysError& E) {
    return E.ErrorCode;
  } catch (...) {
    return E_FAIL;
  }
}

// The order matters: the engine closes first, while its site still exists, and the site is freed
// last. The lock covers just the reset of FEngine, which Interrupt may be copying on another
// thread. A second call finds no engine and returns.
void TScriptRun::Close() {
  if (!FEngine) return;
  FEngine->Close();  // a script that runs is stopped; it goes when its calls return
  {
    std::lock_guard Guard(FEngineLock);
    FEngine.Reset();
  }
  FParse.Reset();
  FSite.reset();
}

void TScriptRun::Interrupt() {
  ComPtr<IActiveScript> Engine;
  {
    // The copy is taken under the lock and holds a reference, so Close can't free the engine
    // during the interrupt. The interrupt itself runs outside the lock and doesn't hold up Close.
    std::lock_guard Guard(FEngineLock);
    Engine = FEngine;
  }
  if (Engine) Engine->InterruptScriptThread();
}

// --- The runner --------------------------------------------------------------------------------

TAxScriptRunner::TAxScriptRunner(TScripterBase* AScripter)
    : TScriptRunner(AScripter),
      FHost(dynamic_cast<IAxScriptHost*>(AScripter)),
      FRun(std::make_unique<TScriptRun>("", this)) {}

TAxScriptRunner::TAxScriptRunner(IAxScriptHost* Host, std::string_view AScriptName)
    : TScriptRunner(nullptr), FHost(Host), FRun(std::make_unique<TScriptRun>(AScriptName, this)) {
  ScriptName = AScriptName;
}

// The run goes first, while the other members of the runner still exist, because closing an engine
// can call back through the site.
TAxScriptRunner::~TAxScriptRunner() { FRun.reset(); }

// Counts the calls in progress on a runner and deletes the runner when the outermost one ends
// after a release. With two nested calls, a release inside the inner one only sets the flag: the
// depth falls from 2 to 1, then to 0, and there the delete happens. Declare it before the locals
// that must be gone by then, and touch no member after it. The runner must have been made with
// new.
class TAxScriptRunner::TCall {
public:
  explicit TCall(TAxScriptRunner* Runner) : FRunner(Runner) { ++Runner->CallDepth; }
  ~TCall() {
    if (--FRunner->CallDepth == 0 && FRunner->FFreeOnReturn) delete FRunner;
  }
  TCall(const TCall&) = delete;
  TCall& operator=(const TCall&) = delete;

private:
  TAxScriptRunner* FRunner;
};

void TAxScriptRunner::ReleaseRunner() {
  if (CallDepth == 0) {
    delete this;
    return;
  }
  // The script's own call freed its run (its form closed, a Stop): the engine is closed now,
  // which stops the script; the runner goes when the call has returned to it.
  FFreeOnReturn = true;
  Reset();
}

void TAxScriptRunner::CallRoutine(std::string_view Name, Integer ArgCount, Variant* Args, Variant& Result) {
  TCall Call(this);
  TScriptRunner::CallRoutine(Name, ArgCount, Args, Result);
}

void TAxScriptRunner::Abort() { FRun->Interrupt(); }

void TAxScriptRunner::SetEngine(const GUID& ClassId) {
  // Asking again for the class already started keeps the run with its names and code; another
  // class closes the old run first.
  if (FStarted && FRun->ClassId == ClassId) return;
  FRun->Close();
  FRun->Start(ClassId, LanguageName());
  FStarted = true;
  // Start makes a new site each time, so the handler has to be set again; there is none when Start
  // gave up before making one.
  if (TActiveScriptSite* Site = FRun->Site())
    Site->OnError = [this](TObject* Sender, const EXCEPINFO& E, Integer Char, Integer Line, bool& Handled) {
      HandleError(Sender, E, Char, Line, Handled);
    };
}

ComPtr<IDispatch> TAxScriptRunner::GetScriptDispatch() {
  ComPtr<IDispatch> Dispatch;
  TCall Call(this);
  // Held: connecting runs the script's main body, which may close the run.
  ComPtr<IActiveScript> Engine(FRun->Engine());
  if (!Engine) return Dispatch;
  // The first connection runs the code that was waiting, so the globals exist by the time the
  // dispatch is fetched.
  OleCheck(Engine->SetScriptState(SCRIPTSTATE_CONNECTED));
  Engine->GetScriptDispatch(u"", Dispatch);
  return Dispatch;
}

void TAxScriptRunner::Reset() { FRun->Close(); }

bool TAxScriptRunner::CompileScript(const AnsiString& Text, const AnsiString&) {
  // A scripter names the runner after it was made.
  if (TActiveScriptSite* Site = FRun->Site()) Site->SetScriptName(ScriptName);
  if (Text.empty()) return true;
  TCall Call(this);
  // Only S_OK counts as success; S_FALSE, though not an error code, gives false.
  return FRun->ParseText(Utf8ToWide(Text)) == S_OK;
}

void TAxScriptRunner::AddNamedItem(std::string_view Name, bool Global, IDispatch* Item) {
  // Without a site the name is dropped silently, and a refusal by the engine is not reported
  // either.
  if (TActiveScriptSite* Site = FRun->Site())
    Site->AddNamedItem(Name, Item, Global ? DWORD(SCRIPTITEM_GLOBALMEMBERS) : DWORD(0));
}

void TAxScriptRunner::GetGlobalNames(TStrings* List) {
  ComPtr<IDispatch> D = GetScriptDispatch();
  ITypeInfo* Info = nullptr;
  // Engines that describe their globals give type information; ours keep none.
  if (!D || FAILED(D->GetTypeInfo(0, 0, &Info)) || !Info) return;
  (void)List;
}

void TAxScriptRunner::Evaluate(const AnsiString& Expression, Variant& Value) {
  VarClear(Value);
  TCall Call(this);
  ComPtr<IActiveScriptParse> Parse(FRun->Parser());
  ComPtr<IActiveScript> Engine(FRun->Engine());
  if (!Parse || !Engine) return;
  // Connecting first lets waiting code run, so the expression can use what that code defines. For
  // "1 + 2" the parser is to write 3 into Value; a failing status leaves Value empty.
  OleCheck(Engine->SetScriptState(SCRIPTSTATE_CONNECTED));
  EXCEPINFO Info;
  HRESULT Status =
      Parse->ParseScriptText(Utf8ToWide(Expression), u"", nullptr, u"", 0, 0, SCRIPTTEXT_ISEXPRESSION, &Value, &Info);
  if (FAILED(Status)) VarClear(Value);
}

std::unique_ptr<TAxScriptRunner> CreateAxScriptRunner(TClass RunnerClass, IAxScriptHost* Host,
                                                      std::string_view ScriptName) {
  // Classes are matched exactly: a class derived from one of these gives nullptr, as does an
  // unknown one.
  if (RunnerClass == TVbScriptRunner::StaticClass()) return std::make_unique<TVbScriptRunner>(Host, ScriptName);
  if (RunnerClass == TVbScriptEncodeRunner::StaticClass())
    return std::make_unique<TVbScriptEncodeRunner>(Host, ScriptName);
  if (RunnerClass == TJavaScriptRunner::StaticClass()) return std::make_unique<TJavaScriptRunner>(Host, ScriptName);
  if (RunnerClass == TJavaScriptEncodeRunner::StaticClass())
    return std::make_unique<TJavaScriptEncodeRunner>(Host, ScriptName);
  if (RunnerClass == TPythonScriptRunner::StaticClass()) return std::make_unique<TPythonScriptRunner>(Host, ScriptName);
  if (RunnerClass == TPerlScriptRunner::StaticClass()) return std::make_unique<TPerlScriptRunner>(Host, ScriptName);
  return nullptr;
}

// --- What the engines share --------------------------------------------------------------------

HRESULT CallDispatch(IDispatch* D, DISPID ID, Word Flags, std::span<Variant> Args, Variant& Result, AnsiString& Error) {
  DISPPARAMS P;
  P.Args = Args.data();
  P.ArgCount = Cardinal(Args.size());
  DISPID Put = DISPID_PROPERTYPUT;
  // A property put must name its new value with DISPID_PROPERTYPUT. Put is declared outside this
  // block because P keeps its address until Invoke returns.
  if (Flags == DISPATCH_PROPERTYPUT) {
    P.NamedArgs = &Put;
    P.NamedArgCount = 1;
  }
  EXCEPINFO E;
  HRESULT Status;
  try {
    Status = D->Invoke(ID, GUID{}, 0, Flags, P, &Result, &E, nullptr);
  } catch (const Exception& Ex) {
    E.Description = Utf8ToWide(Ex.Message);
    Status = DISP_E_EXCEPTION;
  } catch (const std::exception& Ex) {  // nothing may pass through an interpreter's frames
    E.Description = Utf8ToWide(Ex.what());
    Status = DISP_E_EXCEPTION;
  }
  if (FAILED(Status)) Error = Status == DISP_E_EXCEPTION ? WideToUtf8(E.Description) : HResultMessage(Status);
  return Status;
}

// A failed lookup gives DISPID_UNKNOWN, whatever the reason was.
DISPID DispIDOfName(IDispatch* D, std::string_view Name) {
  WideString W = Utf8ToWide(Name);
  DISPID ID = DISPID_UNKNOWN;
  if (FAILED(D->GetIDsOfNames(GUID{}, &W, 1, 0, &ID))) return DISPID_UNKNOWN;
  return ID;
}

HRESULT TEmbeddedEngine::SetScriptSite(IActiveScriptSite* ASite) {
  Site = ASite;
  return S_OK;
}

HRESULT TEmbeddedEngine::InitNew() {
  ScriptState = SCRIPTSTATE_INITIALIZED;
  return Alive() ? S_OK : E_FAIL;
}

HRESULT TEmbeddedEngine::GetScriptState(Integer& S) {
  S = ScriptState;
  return S_OK;
}

// Started and connected are treated alike, and other states are accepted without effect. After
// InitNew the first connect runs the pending code and a second one does nothing.
HRESULT TEmbeddedEngine::SetScriptState(Integer S) {
  if (!Alive()) return E_FAIL;
  if (S == SCRIPTSTATE_CONNECTED || S == SCRIPTSTATE_STARTED) {
    bool First = ScriptState != SCRIPTSTATE_CONNECTED;
    // Set before RunPending, so that a script connecting again from inside its own code does not
    // start the pending code twice.
    ScriptState = SCRIPTSTATE_CONNECTED;
    if (First) RunPending();
  }
  return S_OK;
}

HRESULT TEmbeddedEngine::InterruptScriptThread() {
  // The request takes effect although the answer is E_NOTIMPL; Interrupt and CloseLater ignore
  // that answer.
  Halting.store(true);
  return E_NOTIMPL;
}

// Marks one entry into script code. The reference and the count are taken before the site is told,
// so a close that comes out of OnEnterScript is already put off and can't free the engine.
TEmbeddedEngine::TScriptCall::TScriptCall(TEmbeddedEngine* Engine, bool Quietly) : FEngine(Engine), FQuietly(Quietly) {
  static_cast<IActiveScript*>(Engine)->AddRef();
  ++Engine->FEntered;
  if (Engine->Site && !Quietly) Engine->Site->OnEnterScript();
}

TEmbeddedEngine::TScriptCall::~TScriptCall() {
  TEmbeddedEngine* E = FEngine;
  if (E->Site && !FQuietly) E->Site->OnLeaveScript();
  // The outermost call carries out a close that was put off. The count is already 0, so CloseLater
  // now answers false, and the flag is cleared first so that this happens once.
  if (--E->FEntered == 0 && std::exchange(E->FCloseAsked, false)) E->Close();
  // Release comes last because it may destroy the engine.
  static_cast<IActiveScript*>(E)->Release();
}

// Answers true when a call is still running and the close has to wait for it. The site is let go
// at once, because TScriptRun::Close frees it as soon as the engine's Close returns.
bool TEmbeddedEngine::CloseLater() {
  if (FEntered == 0) return false;
  FCloseAsked = true;
  Stopped = true;
  InterruptScriptThread();
  Site.Reset();
  return true;
}

bool TEmbeddedEngine::ReportToSite(IActiveScriptError* E) {
  bool Handled = Site && Site->OnScriptError(E) == S_OK;
  if (!Handled) Stopped = true;
  return Handled;
}

void TEmbeddedEngine::PollSite() {
  // No reference is held over the call: the host's loop may close the run, and its site with it.
  IActiveScriptSiteInterruptPoll* Poll = nullptr;
  {
    ComPtr<IActiveScriptSiteInterruptPoll> Found;
    if (!Site || !Supports(Site, Found)) return;
    // Found gives up its reference at the end of this block, so Poll is a bare pointer, good for
    // the one call below.
    Poll = Found.Get();
  }
  if (Poll->QueryContinue() == S_FALSE) Halting.store(true);
}

ComPtr<IDispatch> TEmbeddedEngine::SiteItem(const WideString& Name) {
  if (!Alive() || !Site) return nullptr;
  ComPtr<IInterface> Item;
  ComPtr<IDispatch> D;
  Site->GetItemInfo(Name, SCRIPTINFO_IUNKNOWN, &Item, nullptr);
  // The status is not tested: an unknown name succeeds with an empty item, which is caught here.
  if (!Item || !Supports(Item.Get(), D)) return nullptr;
  return D;
}

void TEmbeddedEngine::KeepGlobalItem(IDispatch* D, DWORD Flags) {
  if (Flags & SCRIPTITEM_GLOBALMEMBERS) GlobalItems.emplace_back(D);
}

// Drops the host's objects before the state becomes closed, so the engine keeps none of them
// alive.
void TEmbeddedEngine::Closed() {
  GlobalItems.clear();
  Site.Reset();
  ScriptState = SCRIPTSTATE_CLOSED;
}

HRESULT TScriptGlobalsDispatch::GetTypeInfoCount(Integer* Count) {
  if (Count) *Count = 0;
  return S_OK;
}

HRESULT TScriptGlobalsDispatch::GetTypeInfo(Integer, LCID, ITypeInfo** Info) {
  // The output is nulled as well, since GetGlobalNames tests both the status and the pointer.
  if (Info) *Info = nullptr;
  return E_NOTIMPL;
}

// --- Registration ------------------------------------------------------------------------------

void Initialize_dcAxScript() {
  struct TRunnerReg {
    TClass Class;
    const char* Extension;
    const char* Description;
  };
  // A class may stand here under two extensions, such as "js" and "scrjs", each with its own
  // registration call.
  const TRunnerReg Runners[] = {
      {TVbScriptRunner::StaticClass(), "vbs", "VBScript"},
      {TVbScriptRunner::StaticClass(), "scrvbs", "VBScript"},
      {TVbScriptEncodeRunner::StaticClass(), "vbe", "VBScriptEncode"},
      {TJavaScriptRunner::StaticClass(), "js", "JavaScript"},
      {TJavaScriptRunner::StaticClass(), "scrjs", "JavaScript"},
      {TJavaScriptEncodeRunner::StaticClass(), "jse", "JavaScriptEncode"},
      {TPythonScriptRunner::StaticClass(), "py", "PythonScript"},
      {TPythonScriptRunner::StaticClass(), "scrpy", "PythonScript"},
      {TPerlScriptRunner::StaticClass(), "pl", "PerlScript"},
      {TPerlScriptRunner::StaticClass(), "scrpl", "PerlScript"},
  };
  for (const TRunnerReg& R : Runners)
    RegisterClassParams(R.Class, {"ScriptRun.Extension", "ScriptRun.Description"},
                        {Variant(AnsiString(R.Extension)), Variant(AnsiString(R.Description))});
  // Start creates engines by class id, so these factories must be registered before a run asks for
  // one of the three.
  RegisterClassFactory(CLSID_JScript, &CreateJavaScriptEngine);
  RegisterClassFactory(CLSID_PythonScript, &CreatePythonEngine);
  RegisterClassFactory(CLSID_PerlScript, &CreatePerlEngine);
}

}  // namespace qw
