// The JavaScript engine behind the engine interfaces, on the embedded duktape interpreter. Named
// items become objects whose members are the items' dispatch members (a proxy turns each read,
// write and call into an IDispatch call); the members of items added with global members become
// global variables for the names a script uses and does not declare itself. The script's globals
// are reached through the engine's script dispatch. Errors go to the site, which decides whether the script goes on.
//
// duktape reports its errors by a long jump: every C++ object of a function that duktape calls
// lives in an inner scope that ends before the function raises a script error, and C++ code
// calls into duktape only through its protected calls.
#include <duktape.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/OnDemandLibrary.h"
#include "base/Strings.h"
#include "script-engine/hosting/ActiveScript.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

// The interpreter is opened when the first JavaScript engine is made: a run without one does not
// load it.
#define QW_DUKTAPE_FUNCTIONS(X, L) \
  X(L, duk_compile_raw) \
  X(L, duk_create_heap) \
  X(L, duk_def_prop) \
  X(L, duk_destroy_heap) \
  X(L, duk_enum) \
  X(L, duk_error_raw) \
  X(L, duk_eval_raw) \
  X(L, duk_get_boolean) \
  X(L, duk_get_error_code) \
  X(L, duk_get_global_string) \
  X(L, duk_get_int) \
  X(L, duk_get_number) \
  X(L, duk_get_pointer) \
  X(L, duk_get_prop_string) \
  X(L, duk_get_top) \
  X(L, duk_get_type) \
  X(L, duk_has_prop_string) \
  X(L, duk_is_function) \
  X(L, duk_is_object) \
  X(L, duk_is_string) \
  X(L, duk_next) \
  X(L, duk_pcall) \
  X(L, duk_pop) \
  X(L, duk_pop_2) \
  X(L, duk_push_boolean) \
  X(L, duk_push_c_function) \
  X(L, duk_push_current_function) \
  X(L, duk_push_global_object) \
  X(L, duk_push_global_stash) \
  X(L, duk_push_int) \
  X(L, duk_push_lstring) \
  X(L, duk_push_null) \
  X(L, duk_push_number) \
  X(L, duk_push_object) \
  X(L, duk_push_pointer) \
  X(L, duk_push_string) \
  X(L, duk_push_true) \
  X(L, duk_push_undefined) \
  X(L, duk_put_global_string) \
  X(L, duk_put_prop_string) \
  X(L, duk_remove) \
  X(L, duk_safe_call) \
  X(L, duk_safe_to_lstring) \
  X(L, duk_set_finalizer)
extern TOnDemandLibrary Duktape;
QW_ON_DEMAND_TABLE(Duktape, QW_DUKTAPE_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(Duktape, QW_DUKTAPE_FUNCTIONS, QW_LIBDUKTAPE_SONAME, "JavaScript")

constexpr const char* cDispKey =
    "\xFF"
    "disp";
constexpr const char* cIdKey =
    "\xFF"
    "dispid";
constexpr const char* cHaltingKey = "halting";

class TJSEngine;

using TJSError = TScriptEngineError;

AnsiString ToUtf8(duk_context* Ctx, duk_idx_t Index) {
  duk_size_t Len = 0;
  const char* S = duk_safe_to_lstring(Ctx, Index, &Len);
  return AnsiString(S, Len);
}

IDispatch* DispatchOf(duk_context* Ctx, duk_idx_t Index) {
  if (!duk_is_object(Ctx, Index)) return nullptr;
  duk_get_prop_string(Ctx, Index, cDispKey);
  auto* D = static_cast<IDispatch*>(duk_get_pointer(Ctx, -1));
  duk_pop(Ctx);
  return D;
}

void PushDispatch(duk_context* Ctx, IDispatch* D);

void PushVariant(duk_context* Ctx, const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  switch (V.Type()) {
    case varEmpty: duk_push_undefined(Ctx); return;
    case varNull: duk_push_null(Ctx); return;
    case varBoolean: duk_push_boolean(Ctx, V.AsBoolean()); return;
    case varDispatch:
    case varUnknown: {
      ComPtr<IDispatch> D;
      if (IInterface* I = V.AsInterface()) Supports(I, D);
      if (D) PushDispatch(Ctx, D.Get());
      else duk_push_null(Ctx);
      return;
    }
    default: break;
  }
  if (VarIsOrdinal(V) || VarIsFloat(V)) {
    duk_push_number(Ctx, V.AsDouble());
    return;
  }
  AnsiString S = VarToStr(V);
  duk_push_lstring(Ctx, S.data(), S.size());
}

Variant ToVariant(duk_context* Ctx, duk_idx_t Index) {
  switch (duk_get_type(Ctx, Index)) {
    case DUK_TYPE_UNDEFINED: return Variant();
    case DUK_TYPE_NULL: return Null();
    case DUK_TYPE_BOOLEAN: return Variant(bool(duk_get_boolean(Ctx, Index)));
    case DUK_TYPE_NUMBER: {
      double D = duk_get_number(Ctx, Index);
      if (D == double(Integer(D)) && !(D == 0 && std::signbit(D))) return Variant(Integer(D));
      return Variant(D);
    }
    case DUK_TYPE_OBJECT:
      if (IDispatch* D = DispatchOf(Ctx, Index)) return Variant(D);
      [[fallthrough]];
    default: return Variant(Utf8ToWide(ToUtf8(Ctx, Index)));
  }
}

/// Calls Invoke and writes the failure's text into Msg.
HRESULT Invoke(IDispatch* D, DISPID ID, Word Flags, std::vector<Variant>& Args, Variant& Result, char (&Msg)[512]) {
  AnsiString Error;
  HRESULT Status = CallDispatch(D, ID, Flags, Args, Result, Error);
  if (FAILED(Status)) std::snprintf(Msg, sizeof Msg, "%s", Error.c_str());
  return Status;
}

DISPID FindID(IDispatch* D, const char* Name) { return DispIDOfName(D, Name); }

duk_ret_t ReleaseHeld(duk_context* Ctx) {
  duk_get_prop_string(Ctx, 0, cDispKey);
  if (auto* D = static_cast<IDispatch*>(duk_get_pointer(Ctx, -1))) D->Release();
  duk_pop(Ctx);
  duk_push_pointer(Ctx, nullptr);
  duk_put_prop_string(Ctx, 0, cDispKey);
  return 0;
}

/// Keeps a reference on D in the object at the top of the stack until it is collected.
void HoldDispatch(duk_context* Ctx, IDispatch* D) {
  D->AddRef();
  duk_push_pointer(Ctx, D);
  duk_put_prop_string(Ctx, -2, cDispKey);
  duk_push_c_function(Ctx, ReleaseHeld, 1);
  duk_set_finalizer(Ctx, -2);
}

/// Whether the script of Ctx is to stop: its engine's Halting, which the global stash points to.
bool StopAsked(duk_context* Ctx) {
  duk_push_global_stash(Ctx);
  duk_get_prop_string(Ctx, -1, cHaltingKey);
  const auto* Halting = static_cast<const std::atomic<bool>*>(duk_get_pointer(Ctx, -1));
  duk_pop_2(Ctx);
  return Halting && Halting->load(std::memory_order_relaxed);
}

/// Runs Body, which pushes the answer, or fills Msg and answers false. Every C++ object of Body
/// has ended before its failure becomes a script error (a long jump). The interpreter cannot be
/// interrupted: a script that is to stop gets an error from every call of the host instead (and
/// makes none), so a loop that calls the host ends.
template <class F>
duk_ret_t Trap(duk_context* Ctx, duk_errcode_t Code, F&& Body) {
  char Msg[512] = {};
  if (!StopAsked(Ctx) && Body(Msg) && !StopAsked(Ctx)) return 1;
  if (StopAsked(Ctx)) std::snprintf(Msg, sizeof Msg, "Stopped");
  // No C source position: the error takes the line of the script that called.
  duk_error_raw(Ctx, Code, nullptr, 0, "%s", Msg);
  return 1;
}

duk_ret_t CallMethod(duk_context* Ctx) {
  duk_idx_t N = duk_get_top(Ctx);
  duk_push_current_function(Ctx);
  IDispatch* D = DispatchOf(Ctx, -1);
  duk_get_prop_string(Ctx, -1, cIdKey);
  DISPID ID = DISPID(duk_get_int(Ctx, -1));
  duk_pop_2(Ctx);
  if (!D) return 0;
  return Trap(Ctx, DUK_ERR_ERROR, [&](char(&Msg)[512]) {
    std::vector<Variant> Args(static_cast<size_t>(N));
    for (duk_idx_t I = 0; I < N; ++I) Args[size_t(N - 1 - I)] = ToVariant(Ctx, I);
    Variant Result;
    if (FAILED(Invoke(D, ID, DISPATCH_METHOD, Args, Result, Msg))) return false;
    PushVariant(Ctx, Result);
    return true;
  });
}

void PushMethod(duk_context* Ctx, IDispatch* D, DISPID ID) {
  duk_push_c_function(Ctx, CallMethod, DUK_VARARGS);
  HoldDispatch(Ctx, D);
  duk_push_int(Ctx, ID);
  duk_put_prop_string(Ctx, -2, cIdKey);
}

/// Pushes member ID of D: a method as a function, a property as its value.
bool PushMember(duk_context* Ctx, IDispatch* D, DISPID ID, char (&Msg)[512]) {
  ComPtr<IDCompWrapper> Wrapper;
  if (Supports(D, Wrapper) && IsMethodDispID(ID)) {
    PushMethod(Ctx, D, ID);
    return true;
  }
  std::vector<Variant> None;
  Variant Result;
  HRESULT Status = Invoke(D, ID, DISPATCH_PROPERTYGET, None, Result, Msg);
  if (Status == DISP_E_BADPARAMCOUNT && !Wrapper)
    PushMethod(Ctx, D, ID);  // another object's member that takes arguments
  else if (FAILED(Status)) return false;
  else PushVariant(Ctx, Result);
  return true;
}

bool PutMember(duk_context* Ctx, IDispatch* D, DISPID ID, duk_idx_t Value, char (&Msg)[512]) {
  std::vector<Variant> Args{ToVariant(Ctx, Value)};
  Variant Ignored;
  return SUCCEEDED(Invoke(D, ID, DISPATCH_PROPERTYPUT, Args, Ignored, Msg));
}

/// get(target, key, receiver): undefined for a name the object does not know.
duk_ret_t ProxyGet(duk_context* Ctx) {
  IDispatch* D = DispatchOf(Ctx, 0);
  if (!D || !duk_is_string(Ctx, 1)) return 0;
  return Trap(Ctx, DUK_ERR_ERROR, [&](char(&Msg)[512]) {
    DISPID ID = FindID(D, ToUtf8(Ctx, 1).c_str());
    if (ID != DISPID_UNKNOWN) return PushMember(Ctx, D, ID, Msg);
    duk_push_undefined(Ctx);
    return true;
  });
}

duk_ret_t ProxySet(duk_context* Ctx) {
  IDispatch* D = DispatchOf(Ctx, 0);
  if (!D || !duk_is_string(Ctx, 1)) return 0;
  return Trap(Ctx, DUK_ERR_TYPE_ERROR, [&](char(&Msg)[512]) {
    AnsiString Name = ToUtf8(Ctx, 1);
    DISPID ID = FindID(D, Name.c_str());
    if (ID == DISPID_UNKNOWN) {
      std::snprintf(Msg, sizeof Msg, "Object does not support the property '%s'", Name.c_str());
      return false;
    }
    if (!PutMember(Ctx, D, ID, 2, Msg)) return false;
    duk_push_true(Ctx);
    return true;
  });
}

/// The dispatch and member an accessor of a global member was made for.
IDispatch* AccessorMember(duk_context* Ctx, DISPID& ID) {
  duk_push_current_function(Ctx);
  IDispatch* D = DispatchOf(Ctx, -1);
  duk_get_prop_string(Ctx, -1, cIdKey);
  ID = DISPID(duk_get_int(Ctx, -1));
  duk_pop_2(Ctx);
  return D;
}

duk_ret_t GlobalGet(duk_context* Ctx) {
  DISPID ID = 0;
  IDispatch* D = AccessorMember(Ctx, ID);
  if (!D) return 0;
  return Trap(Ctx, DUK_ERR_ERROR, [&](char(&Msg)[512]) { return PushMember(Ctx, D, ID, Msg); });
}

duk_ret_t GlobalSet(duk_context* Ctx) {
  DISPID ID = 0;
  IDispatch* D = AccessorMember(Ctx, ID);
  if (!D) return 0;
  Trap(Ctx, DUK_ERR_TYPE_ERROR, [&](char(&Msg)[512]) {
    if (!PutMember(Ctx, D, ID, 0, Msg)) return false;
    duk_push_undefined(Ctx);
    return true;
  });
  return 0;
}

/// The identifiers a script names on its own, outside member accesses, strings and comments,
/// and the names it declares (after var, let, const and function).
void ScanIdentifiers(const AnsiString& Text, std::vector<AnsiString>& Used, std::vector<AnsiString>& Declared) {
  auto IsStart = [](char C) { return std::isalpha(Byte(C)) || C == '_' || C == '$'; };
  auto IsPart = [&](char C) { return IsStart(C) || std::isdigit(Byte(C)); };
  bool AfterDot = false, AfterDeclarer = false;
  for (size_t I = 0; I < Text.size();) {
    char C = Text[I];
    if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '/') {
      I = Text.find('\n', I);
      if (I == AnsiString::npos) break;
    } else if (C == '/' && I + 1 < Text.size() && Text[I + 1] == '*') {
      I = Text.find("*/", I + 2);
      if (I == AnsiString::npos) break;
      I += 2;
    } else if (C == '\'' || C == '"' || C == '`') {
      for (++I; I < Text.size() && Text[I] != C; ++I)
        if (Text[I] == '\\') ++I;
      ++I;
      AfterDot = false;
    } else if (IsStart(C)) {
      size_t End = I;
      while (End < Text.size() && IsPart(Text[End])) ++End;
      AnsiString Word = Text.substr(I, End - I);
      if (AfterDeclarer) Declared.push_back(Word);
      else if (!AfterDot) Used.push_back(Word);
      AfterDeclarer = Word == "var" || Word == "let" || Word == "const" || Word == "function";
      AfterDot = false;
      I = End;
    } else if (std::isdigit(Byte(C))) {
      while (I < Text.size() && (IsPart(Text[I]) || Text[I] == '.')) ++I;
      AfterDot = false;
    } else {
      if (!std::isspace(Byte(C))) {
        AfterDot = C == '.';
        if (C != '*') AfterDeclarer = false;  // function* names a generator
      }
      ++I;
    }
  }
}

void PushDispatch(duk_context* Ctx, IDispatch* D) {
  duk_push_global_stash(Ctx);
  duk_get_prop_string(Ctx, -1, "makeProxy");
  duk_push_object(Ctx);
  HoldDispatch(Ctx, D);
  duk_get_prop_string(Ctx, -3, "handler");
  if (duk_pcall(Ctx, 2) != DUK_EXEC_SUCCESS) {
    duk_pop(Ctx);
    duk_push_null(Ctx);
  }
  duk_remove(Ctx, -2);  // the stash
}

/// Lets go of everything the global object's own properties hold (the script's variables and
/// functions, whatever their attributes; the interpreter's objects stay reachable through its
/// own table): what they alone held is freed by its counts at once, or left unreachable.
duk_ret_t DropGlobals(duk_context* Ctx, void*) {
  duk_push_global_object(Ctx);
  duk_enum(Ctx, -1, DUK_ENUM_OWN_PROPERTIES_ONLY | DUK_ENUM_INCLUDE_NONENUMERABLE | DUK_ENUM_INCLUDE_SYMBOLS);
  while (duk_next(Ctx, -1, 0)) {
    duk_push_undefined(Ctx);
    duk_def_prop(Ctx, -4, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
  }
  return 0;
}

/// The error at the top of the stack, as the site is told it.
ComPtr<TJSError> MakeError(duk_context* Ctx, bool Compiling) {
  auto E = ComPtr<TJSError>(new TJSError);
  E->Info.Source = Compiling ? u"JavaScript compilation error" : u"JavaScript runtime error";
  if (duk_is_error(Ctx, -1)) {
    duk_get_prop_string(Ctx, -1, "lineNumber");
    Integer Line = duk_get_int(Ctx, -1);
    duk_pop(Ctx);
    E->Line = Cardinal(std::max(Line - 1, 0));
    duk_get_prop_string(Ctx, -1, "message");
    E->Info.Description = Utf8ToWide(ToUtf8(Ctx, -1));
    duk_pop(Ctx);
  } else {
    E->Info.Description = Utf8ToWide(ToUtf8(Ctx, -1));
  }
  E->Info.SCode = E_FAIL;
  return E;
}

class TJSEngine : public TEmbeddedEngine {
public:
  TJSEngine() {
    Ctx = duk_create_heap_default();
    duk_push_global_stash(Ctx);
    if (duk_peval_string(Ctx, "(function (t, h) { return new Proxy(t, h); })") == DUK_EXEC_SUCCESS)
      duk_put_prop_string(Ctx, -2, "makeProxy");
    else duk_pop(Ctx);
    duk_push_object(Ctx);
    duk_push_c_function(Ctx, ProxyGet, 3);
    duk_put_prop_string(Ctx, -2, "get");
    duk_push_c_function(Ctx, ProxySet, 4);
    duk_put_prop_string(Ctx, -2, "set");
    duk_put_prop_string(Ctx, -2, "handler");
    duk_push_pointer(Ctx, &Halting);
    duk_put_prop_string(Ctx, -2, cHaltingKey);
    duk_pop(Ctx);
  }
  ~TJSEngine() override { Close(); }

  HRESULT Close() override {
    if (CloseLater()) return S_OK;
    if (Ctx) {
      // The heap's destruction marks what is still reachable recursively, and past a few hundred
      // levels it scans the whole heap again for each further few hundred: a deep structure the
      // script left in a variable would take minutes. Unreachable, it goes in one sweep.
      duk_safe_call(Ctx, DropGlobals, nullptr, 0, 1);
      duk_destroy_heap(std::exchange(Ctx, nullptr));
    }
    Closed();
    return S_OK;
  }
  HRESULT AddNamedItem(const WideString& Name, DWORD Flags) override {
    ComPtr<IDispatch> D = SiteItem(Name);
    if (!D) return E_FAIL;
    PushDispatch(Ctx, D.Get());
    duk_put_global_string(Ctx, WideToUtf8(Name).c_str());
    KeepGlobalItem(D.Get(), Flags);
    return S_OK;
  }

  /// Makes the members of the global items that Text names (and does not declare itself)
  /// global variables: accessors that read, write and call the member. The first item that
  /// knows a name serves it; names the script or the interpreter already has stay theirs.
  void BindGlobalMembers(const AnsiString& Text) {
    if (GlobalItems.empty()) return;
    std::vector<AnsiString> Used, Declared;
    ScanIdentifiers(Text, Used, Declared);
    duk_push_global_object(Ctx);
    for (const AnsiString& Name : Used) {
      if (std::find(Declared.begin(), Declared.end(), Name) != Declared.end() ||
          duk_has_prop_string(Ctx, -1, Name.c_str()))
        continue;
      for (ComPtr<IDispatch>& D : GlobalItems) {
        DISPID ID = FindID(D.Get(), Name.c_str());
        if (ID == DISPID_UNKNOWN) continue;
        duk_push_string(Ctx, Name.c_str());
        for (duk_c_function Fn : {GlobalGet, GlobalSet}) {
          duk_push_c_function(Ctx, Fn, Fn == GlobalGet ? 0 : 1);
          HoldDispatch(Ctx, D.Get());
          duk_push_int(Ctx, ID);
          duk_put_prop_string(Ctx, -2, cIdKey);
        }
        duk_def_prop(Ctx, -4,
                     DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                         DUK_DEFPROP_SET_ENUMERABLE);
        break;
      }
    }
    duk_pop(Ctx);
  }
  HRESULT GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) override;

  HRESULT ParseScriptText(const WideString& Code, const WideString&, IInterface*, const WideString&, DWORD, Cardinal,
                          DWORD Flags, Variant* Result, EXCEPINFO* ExcepInfo) override {
    if (!Ctx || Stopped) return E_FAIL;
    AnsiString Text = WideToUtf8(Code);
    if (Flags & SCRIPTTEXT_ISEXPRESSION) {
      BindGlobalMembers(Text);
      bool Ok = duk_pcompile_lstring(Ctx, DUK_COMPILE_EVAL, Text.data(), Text.size()) == DUK_EXEC_SUCCESS &&
                duk_pcall(Ctx, 0) == DUK_EXEC_SUCCESS;
      if (Ok && Result) *Result = ToVariant(Ctx, -1);
      if (!Ok && ExcepInfo) ExcepInfo->Description = MakeError(Ctx, false)->Info.Description;
      duk_pop(Ctx);
      return Ok ? S_OK : DISP_E_EXCEPTION;
    }
    duk_push_string(Ctx, "script");
    if (duk_pcompile_lstring_filename(Ctx, 0, Text.data(), Text.size()) != DUK_EXEC_SUCCESS) {
      Report(true);
      duk_pop(Ctx);
      return SCRIPT_E_REPORTED;
    }
    duk_pop(Ctx);
    Pending.push_back(std::move(Text));
    if (ScriptState == SCRIPTSTATE_CONNECTED) RunPending();
    return S_OK;
  }

  /// Tells the site about the error at the top of the stack; false stops the script. A stopped
  /// script is no error to tell of.
  bool Report(bool Compiling) {
    if (Halting) {
      Stopped = true;
      return false;
    }
    return ReportToSite(MakeError(Ctx, Compiling).Get());
  }

  bool Alive() const override { return Ctx != nullptr; }
  void RunPending() override {
    std::vector<AnsiString> Texts;
    Texts.swap(Pending);
    TScriptCall Call(this);
    for (const AnsiString& T : Texts) {
      if (Stopped || !Ctx) return;
      BindGlobalMembers(T);
      duk_push_string(Ctx, "script");
      if (duk_pcompile_lstring_filename(Ctx, 0, T.data(), T.size()) != DUK_EXEC_SUCCESS ||
          duk_pcall(Ctx, 0) != DUK_EXEC_SUCCESS)
        Report(false);
      duk_pop(Ctx);
    }
  }

  duk_context* Ctx = nullptr;
  std::vector<AnsiString> Pending;
};

/// The script's global routines and variables.
class TJSGlobals : public TScriptGlobalsDispatch {
public:
  explicit TJSGlobals(TJSEngine* Engine) : TScriptGlobalsDispatch(Engine), FJS(Engine) {}
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer Count, LCID, DISPID* IDs) override {
    if (Count < 1 || !FJS->Ctx) return DISP_E_UNKNOWNNAME;
    AnsiString Name = WideToUtf8(Names[0]);
    IDs[0] = DISPID_UNKNOWN;
    duk_push_global_object(FJS->Ctx);
    bool Has = duk_has_prop_string(FJS->Ctx, -1, Name.c_str());
    duk_pop(FJS->Ctx);
    if (!Has) return DISP_E_UNKNOWNNAME;
    IDs[0] = FNames.IdOf(Name);
    return S_OK;
  }
  HRESULT Invoke(DISPID ID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* ExcepInfo,
                 Cardinal*) override {
    duk_context* Ctx = FJS->Ctx;
    if (!Ctx || FJS->Stopped) return SCRIPT_E_REPORTED;
    const AnsiString* Found = FNames.NameOf(ID);
    if (!Found) return DISP_E_MEMBERNOTFOUND;
    const AnsiString& Name = *Found;
    if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (Params.ArgCount < 1) return DISP_E_BADPARAMCOUNT;
      PushVariant(Ctx, Params.Args[0]);
      duk_put_global_string(Ctx, Name.c_str());
      return S_OK;
    }
    duk_get_global_string(Ctx, Name.c_str());
    if (!duk_is_callable(Ctx, -1)) {
      if (Result) *Result = ToVariant(Ctx, -1);
      duk_pop(Ctx);
      return S_OK;
    }
    // The heap lasts until the call has returned, though the script closes its run meanwhile.
    TEmbeddedEngine::TScriptCall Call(FJS);
    duk_idx_t N = duk_idx_t(Params.ArgCount);
    for (duk_idx_t I = N - 1; I >= 0; --I) PushVariant(Ctx, Params.Args[I]);
    bool Ok = duk_pcall(Ctx, N) == DUK_EXEC_SUCCESS;
    HRESULT Status = S_OK;
    if (Ok) {
      if (Result) *Result = ToVariant(Ctx, -1);
    } else {
      if (ExcepInfo) ExcepInfo->Description = MakeError(Ctx, false)->Info.Description;
      Status = FJS->Report(false) ? S_OK : DISP_E_EXCEPTION;
    }
    duk_pop(Ctx);
    return Status;
  }

private:
  TJSEngine* FJS;
};

HRESULT TJSEngine::GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) {
  if (!Ctx) return E_FAIL;
  Dispatch = ComPtr<IDispatch>(new TJSGlobals(this));
  return S_OK;
}

}  // namespace

ComPtr<IInterface> CreateJavaScriptEngine() {
  if (!Duktape.Open()) throw EScriptError("The JScript script engine cannot be loaded: %s", {AnsiString(Duktape.Error())});
  auto* E = new TJSEngine;
  return ComPtr<IInterface>(static_cast<IActiveScript*>(E));
}

}  // namespace qw
