// The Perl engine behind the engine interfaces, on the system's embedded Perl. Each engine is an
// interpreter of its own. Named items are package variables of main ($Form1) holding objects of
// Quillwork::Native: a method call ($Form1->Show(1)) is an IDispatch call (a property read when
// the member is no method), and the object's hash ($Form1->{Caption}) is tied to the member's
// value, read and written. A routine the script calls and does not define (main's AUTOLOAD) is
// looked up among the members of the items added with global members. The script is compiled
// when it is parsed and its main body runs when the engine is connected; its subs are reached
// through the engine's script dispatch. A die becomes the script error with its line.
//
// The interpreters run their ops through our own loop, which looks at the engine's stop flag
// between ops, and asks the site's interrupt poll about every cPollInterval whether the script
// goes on (a loop that never calls the host still lets the host's windows live and take a Stop):
// a stop (from any thread or the poll) or the script's exit, however it is spelt (every exit op
// is ours), makes each next op die, so neither an eval nor a handler keeps the script going and
// the host process never exits with it. Closing runs the script's END blocks and destructors
// with two seconds to finish.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "base/Strings.h"
#include "base/VarArray.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/hosting/ActiveScript.h"

// Perl's headers define short macros (Null, Copy, Move...): they come after everything else.
#define PERL_NO_GET_CONTEXT
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvolatile"
#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>
#pragma GCC diagnostic pop
#undef Null
#undef Copy
#undef Move

namespace qw {

namespace {

class TPerlEngine;

/// The engine of each interpreter, from its making to its end. The library keeps no per-thread
/// variable of its own: a library opened at run time gets its per-thread storage as blocks of the
/// heap, which the address sanitizer's leak checker can misread (its tracer crashed at exit).
std::mutex EnginesLock;
std::vector<std::pair<PerlInterpreter*, TPerlEngine*>> Engines;  // under EnginesLock

TPerlEngine* EngineOf(PerlInterpreter* P) {
  std::lock_guard Guard(EnginesLock);
  for (const auto& [I, E] : Engines)
    if (I == P) return E;
  return nullptr;
}

/// Makes the engine's interpreter the current one for a scope.
class TPerlEnter {
public:
  TPerlEnter(TPerlEngine*, PerlInterpreter* P) : FPrevious(static_cast<PerlInterpreter*>(PERL_GET_CONTEXT)) {
    PERL_SET_CONTEXT(P);
  }
  ~TPerlEnter() { PERL_SET_CONTEXT(FPrevious); }
  TPerlEnter(const TPerlEnter&) = delete;
  TPerlEnter& operator=(const TPerlEnter&) = delete;

private:
  PerlInterpreter* FPrevious;
};

void StartPerl() {
  static bool Started = [] {
    static int Argc = 1;
    static char Name[] = "quillwork";
    static char* ArgvStore[] = {Name, nullptr};
    static char** Argv = ArgvStore;
    static char* EnvStore[] = {nullptr};
    static char** Env = EnvStore;
    PERL_SYS_INIT3(&Argc, &Argv, &Env);
    return true;
  }();
  (void)Started;
}

constexpr const char* cDiedVar = "Quillwork::Died";

/// How deep the script's calls (with the blocks inside them) may nest, some 600 bytes a level for
/// a small sub: a runaway recursion dies here, a script error, long before memory runs out, which
/// the interpreter cannot survive (it exits, or fails while it unwinds).
constexpr SSize_t cMaxPerlNesting = 100000;
/// How many run loops may nest (a sort block, a tie's method, a destructor run inside an op of the
/// loop below), each some kilobytes of the native stack: as many as the Pascal machine's runs.
constexpr SSize_t cMaxPerlLoops = 200;
/// The die that says the calls nest too deep may call handlers (the script's and ours, which keeps
/// the message), which run on for this many levels more (and loops) before they die again.
constexpr SSize_t cPerlNestingForHandlers = 1000, cPerlLoopsForHandlers = 10;

/// The run loop of every op: the standard one, which looks at the engine's stop flag after each op.
int RunOps(pTHX);
/// Every exit op: ends the script (not the process).
OP* ExitScript(pTHX);

Perl_check_t NextExitCheck = nullptr;

/// Every exit op the interpreters compile is ours.
OP* CheckExit(pTHX_ OP* Op) {
  Op = NextExitCheck(aTHX_ Op);
  if (Op->op_type == OP_EXIT) Op->op_ppaddr = &ExitScript;
  return Op;
}

IDispatch* DispatchOfTie(pTHX_ SV* TieObject) {
  return SvROK(TieObject) ? INT2PTR(IDispatch*, SvIV(SvRV(TieObject))) : nullptr;
}

/// The IDispatch of a Quillwork::Native object, nil for anything else.
IDispatch* DispatchOf(pTHX_ SV* S) {
  if (!S || !SvROK(S) || !sv_isobject(S) || !sv_derived_from(S, "Quillwork::Native")) return nullptr;
  SV* Hash = SvRV(S);
  MAGIC* M = SvTYPE(Hash) == SVt_PVHV ? mg_find(Hash, PERL_MAGIC_tied) : nullptr;
  return M ? DispatchOfTie(aTHX_ M->mg_obj) : nullptr;
}

/// A new object for D: a blessed hash tied to D's members.
SV* NewNative(pTHX_ IDispatch* D) {
  D->AddRef();
  SV* Tie = sv_bless(newRV_noinc(newSViv(PTR2IV(D))), gv_stashpv("Quillwork::Tie", GV_ADD));
  HV* Hash = newHV();
  sv_magic(reinterpret_cast<SV*>(Hash), Tie, PERL_MAGIC_tied, nullptr, 0);
  SvREFCNT_dec(Tie);
  return sv_bless(newRV_noinc(reinterpret_cast<SV*>(Hash)), gv_stashpv("Quillwork::Native", GV_ADD));
}

SV* ToPerl(pTHX_ const Variant& Src) {
  const Variant& V = DerefVariant(Src);
  switch (V.Type()) {
    case varEmpty:
    case varNull: return newSV(0);
    case varBoolean: return newSVsv(V.AsBoolean() ? &PL_sv_yes : &PL_sv_no);
    case varDispatch:
    case varUnknown: {
      ComPtr<IDispatch> D;
      if (IInterface* I = V.AsInterface()) Supports(I, D);
      return D ? NewNative(aTHX_ D.Get()) : newSV(0);
    }
    default: break;
  }
  if (VarIsArray(V)) {
    AV* List = newAV();
    for (Integer I = VarArrayLowBound(V, 1), High = VarArrayHighBound(V, 1); I <= High; ++I)
      av_push(List, ToPerl(aTHX_ VarArrayGet(V, {&I, 1})));
    return newRV_noinc(reinterpret_cast<SV*>(List));
  }
  if (VarIsOrdinal(V)) return newSViv(IV(V.AsInt64()));
  if (VarIsFloat(V)) return newSVnv(V.AsDouble());
  AnsiString S = VarToStr(V);
  return newSVpvn_utf8(S.data(), S.size(), 1);
}

AnsiString TextOf(pTHX_ SV* S) {
  STRLEN Len = 0;
  const char* P = SvPVutf8(S, Len);
  return AnsiString(P, Len);
}

Variant FromPerl(pTHX_ SV* S) {
  if (!S || !SvOK(S)) return Variant();
  if (SvIsBOOL(S)) return Variant(bool(SvTRUE(S)));
  if (SvROK(S)) {
    if (IDispatch* D = DispatchOf(aTHX_ S)) return Variant(D);
    if (SvTYPE(SvRV(S)) == SVt_PVAV) {
      AV* List = reinterpret_cast<AV*>(SvRV(S));
      std::vector<Variant> Items(size_t(av_count(List)));
      for (size_t I = 0; I < Items.size(); ++I)
        if (SV** E = av_fetch(List, SSize_t(I), 0)) Items[I] = FromPerl(aTHX_ * E);
      return VarArrayOf(Items);
    }
  } else if (SvIOK(S) && !SvPOK(S)) {
    IV Value = SvIV(S);
    if (Value >= INT32_MIN && Value <= INT32_MAX) return Variant(Integer(Value));
    return Variant(Int64(Value));
  } else if (SvNOK(S) && !SvPOK(S)) {
    return Variant(double(SvNV(S)));
  }
  return Variant(Utf8ToWide(TextOf(aTHX_ S)));
}

/// The line (0-based) of Perl's " at script line N" in a message, which is left with its first
/// line without the position.
Cardinal SplitPosition(AnsiString& Message) {
  Message = Message.substr(0, Message.find('\n'));
  constexpr std::string_view Mark = " at script line ";
  size_t At = Message.find(Mark);
  if (At == AnsiString::npos) return 0;
  char* End = nullptr;
  long Line = std::strtol(Message.c_str() + At + Mark.size(), &End, 10);
  Message = Message.substr(0, At) + AnsiString(End);
  while (!Message.empty() && Message.back() == '.') Message.pop_back();
  return Cardinal(std::max(Line - 1, 0L));
}

class TPerlEngine : public TEmbeddedEngine {
public:
  TPerlEngine() {
    StartPerl();
    P = perl_alloc();
    if (!P) return;
    {
      std::lock_guard Guard(EnginesLock);
      Engines.emplace_back(P, this);
    }
    TPerlEnter Enter(this, P);
    dTHXa(P);
    perl_construct(P);
    PL_exit_flags |= PERL_EXIT_DESTRUCT_END;
    PL_perl_destruct_level = 1;  // objects are destroyed, so every item is released
    PL_runops = &RunOps;
    static const bool Checking = [&] {
      wrap_op_checker(OP_EXIT, &CheckExit, &NextExitCheck);
      return true;
    }();
    (void)Checking;
  }
  ~TPerlEngine() override { Close(); }

  HRESULT Close() override {
    if (CloseLater()) return S_OK;
    if (P) {
      TPerlEnter Enter(this, P);
      // The END blocks and destructors run, but a script stopped or looping there does not hold
      // the close up.
      Closing = true;
      CloseBy = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      Halting = true;
      perl_destruct(P);
      {
        std::lock_guard Guard(EnginesLock);
        std::erase(Engines, std::pair<PerlInterpreter*, TPerlEngine*>(P, this));
      }
      perl_free(std::exchange(P, nullptr));
    }
    Items.clear();
    Closed();
    return S_OK;
  }

  /// Asks the site whether the script goes on once cPollInterval has passed since it last did
  /// (looked at every 4096 ops); a no stops it here.
  void PollDue(pTHX) {
    if (Closing || std::chrono::steady_clock::now() < NextPoll) return;
    PollSite();
    NextPoll = std::chrono::steady_clock::now() + cPollInterval;
    if (Halting.load(std::memory_order_relaxed)) Halted(aTHX);
  }

  /// The stop flag was seen between two ops: the op dies, unless the engine is closing and its
  /// time is not up.
  void Halted(pTHX) {
    if (Closing && ((++ClosingOps & 0xFFF) != 0 || std::chrono::steady_clock::now() < CloseBy)) return;
    // Right under the interpreter's own run of the main body the stop ends it as an exit does,
    // which Perl does not print as it prints a die nobody caught: a stop is no error.
    if (AtTopLevel()) my_exit(1);
    Perl_croak(aTHX_ "Stopped");
  }
  HRESULT AddNamedItem(const WideString& Name, DWORD Flags) override {
    ComPtr<IDispatch> D = SiteItem(Name);
    if (!D) return E_FAIL;
    AnsiString N = WideToUtf8(Name);
    if (Parsed) Install(N, D.Get());
    Items.emplace_back(N, D);
    KeepGlobalItem(D.Get(), Flags);
    return S_OK;
  }
  HRESULT GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) override;

  HRESULT ParseScriptText(const WideString& Code, const WideString&, IInterface*, const WideString&, DWORD, Cardinal,
                          DWORD Flags, Variant* Result, EXCEPINFO* ExcepInfo) override {
    if (!P || Stopped || Halting) return E_FAIL;
    AnsiString Text = WideToUtf8(Code);
    TScriptCall Call(this, true);
    TPerlEnter Enter(this, P);
    dTHXa(P);
    if (Parsed || (Flags & SCRIPTTEXT_ISEXPRESSION)) {
      if (!Parsed && !Parse("")) return E_FAIL;
      SV* Value = eval_pv(Text.c_str(), 0);
      if (SvTRUE(ERRSV)) {
        if (Flags & SCRIPTTEXT_ISEXPRESSION) {
          if (ExcepInfo) ExcepInfo->Description = Utf8ToWide(TextOf(aTHX_ ERRSV));
          if (Result) VarClear(*Result);
          return DISP_E_EXCEPTION;
        }
        Report(false);
        return SCRIPT_E_REPORTED;
      }
      if (Result) *Result = FromPerl(aTHX_ Value);
      return S_OK;
    }
    if (!Parse(Text)) {
      Report(true);
      return SCRIPT_E_REPORTED;
    }
    if (ScriptState == SCRIPTSTATE_CONNECTED) RunPending();
    return S_OK;
  }

  /// The flag alone: the run loop looks at it after every op.
  HRESULT InterruptScriptThread() override {
    Halting = true;
    return S_OK;
  }

  /// Tells the site about the error of a die nobody caught, else the one in $@; false stops
  /// the script. A script that was stopped or ended itself has no error to tell of.
  bool Report(bool Compiling, EXCEPINFO* ExcepInfo = nullptr) {
    dTHXa(P);
    auto E = ComPtr<TScriptEngineError>(new TScriptEngineError);
    E->Info.Source = Compiling ? u"Perl compilation error" : u"Perl runtime error";
    E->Info.SCode = E_FAIL;
    SV* Died = get_sv(cDiedVar, GV_ADD);
    SV* Error = SvOK(Died) ? Died : ERRSV;
    const bool Ended = Halting || Exited;
    AnsiString Message = Ended ? AnsiString() : TextOf(aTHX_ Error);
    sv_setsv(Died, &PL_sv_undef);
    if (Ended) {
      sv_setpvs(ERRSV, "");
      Stopped = true;
      return false;
    }
    E->Line = SplitPosition(Message);
    E->Info.Description = Utf8ToWide(Message);
    if (ExcepInfo) ExcepInfo->Description = E->Info.Description;
    sv_setpvs(ERRSV, "");
    return ReportToSite(E.Get());
  }

  /// What the script reads or calls as Name of D with Args (call order).
  SV* Member(IDispatch* D, const AnsiString& Name, std::vector<Variant>& Args, bool& Ok, AnsiString& Error) {
    dTHXa(P);
    Ok = false;
    DISPID ID = DispIDOfName(D, Name);
    if (ID == DISPID_UNKNOWN) {
      Error = "The object has no member '" + Name + "'";
      return nullptr;
    }
    std::reverse(Args.begin(), Args.end());  // last argument first
    Variant Result;
    HRESULT Status = CallDispatch(D, ID, DISPATCH_METHOD | DISPATCH_PROPERTYGET, Args, Result, Error);
    if (FAILED(Status)) return nullptr;
    Ok = true;
    return ToPerl(aTHX_ Result);
  }

  PerlInterpreter* P = nullptr;
  std::vector<std::pair<AnsiString, ComPtr<IDispatch>>> Items;
  bool Parsed = false, Ran = false;
  /// The script ran exit.
  bool Exited = false;
  /// perl_parse or perl_run runs, and no other call into the script is in progress.
  bool AtTopLevel() const { return InTopLevel && CallsInProgress() == 1; }
  bool InTopLevel = false;
  /// The interpreter is being destroyed, until CloseBy.
  bool Closing = false;
  std::chrono::steady_clock::time_point CloseBy;
  std::chrono::steady_clock::time_point NextPoll = std::chrono::steady_clock::now() + cPollInterval;
  Cardinal ClosingOps = 0;
  /// The calls reached the bound of their nesting and died for it; until they are back under it,
  /// only the handlers' levels more die again.
  bool DeepTripped = false;

private:
  static void InitXS(pTHX);
  static TPerlEngine* Parsing;

  void Install(const AnsiString& Name, IDispatch* D) {
    dTHXa(P);
    sv_setsv_mg(get_sv(("main::" + Name).c_str(), GV_ADD), sv_2mortal(NewNative(aTHX_ D)));
  }

  /// Compiles the program; its main body waits for RunPending.
  bool Parse(const AnsiString& Text) {
    dTHXa(P);
    // Errors outside an eval (compilation errors, a die in the main body) are kept for Report
    // (Perl prints them too). The script counts its lines from 1.
    AnsiString Program =
        "BEGIN { $SIG{__DIE__} = sub { $Quillwork::Died = $_[0] unless $^S }; }\n"
        "#line 1 \"script\"\n" +
        Text + "\n";
    const char* Args[] = {"", "-e", Program.c_str(), nullptr};
    Parsing = this;
    InTopLevel = true;
    int Status = perl_parse(P, &InitXS, 3, const_cast<char**>(Args), nullptr);
    InTopLevel = false;
    Parsing = nullptr;
    Parsed = true;
    return Status == 0;
  }

  bool Alive() const override { return P != nullptr; }
  void RunPending() override {
    if (Ran || !Parsed || Stopped || Halting) return;
    Ran = true;
    TScriptCall Call(this);
    TPerlEnter Enter(this, P);
    dTHXa(P);
    InTopLevel = true;
    const int Status = perl_run(P);
    InTopLevel = false;
    if (Status != 0 || SvOK(get_sv(cDiedVar, GV_ADD)) || Exited) Report(false);
  }
};

TPerlEngine* TPerlEngine::Parsing = nullptr;

/// The calls or the loops nest past their bound: the op dies, once until the script is back under
/// the bounds, and always past the room for handlers.
void TooDeep(pTHX_ TPerlEngine* E, SSize_t Depth, SSize_t Loops) {
  const bool PastRoom = Depth >= cMaxPerlNesting + cPerlNestingForHandlers || Loops > cMaxPerlLoops + cPerlLoopsForHandlers;
  if (E && !PastRoom && std::exchange(E->DeepTripped, true)) return;
  if (Loops > cMaxPerlLoops)
    Perl_croak(aTHX_ "Deep recursion: calls nest more than %d levels deep through sort blocks, ties or destructors",
               int(cMaxPerlLoops));
  Perl_croak(aTHX_ "Deep recursion: calls nest more than %d levels deep", int(cMaxPerlNesting));
}

int RunOps(pTHX) {
  TPerlEngine* const E = EngineOf(aTHX);
  // The levels of the loops this one runs inside (a sort block, a tie's method, a destructor
  // ...), whose contexts stay as they are while it runs.
  SSize_t Below = 0, Loops = 0;
  for (const PERL_SI* S = PL_curstackinfo->si_prev; S; S = S->si_prev) Below += S->si_cxix + 1, ++Loops;
  if (Loops > cMaxPerlLoops) [[unlikely]]
    TooDeep(aTHX_ E, Below + cxstack_ix, Loops);
  OP* Op = PL_op;
  Cardinal Ops = 0;
  while ((PL_op = Op = Op->op_ppaddr(aTHX))) {
    if (E && E->Halting.load(std::memory_order_relaxed)) [[unlikely]]
      E->Halted(aTHX);
    if (Below + cxstack_ix >= cMaxPerlNesting) [[unlikely]]
      TooDeep(aTHX_ E, Below + cxstack_ix, Loops);
    if ((++Ops & 0xFFF) == 0 && E) [[unlikely]] {
      if (Below + cxstack_ix < cMaxPerlNesting && Loops <= cMaxPerlLoops) E->DeepTripped = false;
      E->PollDue(aTHX);
    }
  }
  PERL_ASYNC_CHECK();
  TAINT_NOT;
  return 0;
}

OP* ExitScript(pTHX) {
  TPerlEngine* const E = EngineOf(aTHX);
  if (E) E->Exited = true;
  // Right under the interpreter's own run of the main body (or of the compilation), with none of
  // our calls in between, exit unwinds to it as in Perl itself and the END blocks wait for the
  // close. Anywhere else it would unwind through the host's frames: the script is stopped.
  if (E && E->AtTopLevel()) return PL_ppaddr[OP_EXIT](aTHX);
  if (E) E->Halting = true;
  Perl_croak(aTHX_ "exit");
}

// --- The XS side -------------------------------------------------------------------------------

/// Arguments ST(From)... as Variants, in call order.
#define QW_PERL_ARGS(From, Into) \
  std::vector<Variant> Into;     \
  for (I32 Arg = (From); Arg < items; ++Arg) Into.push_back(FromPerl(aTHX_ ST(Arg)))

/// Ends an XS function with Answer, or dies with the error. Every C++ object lives inside the
/// block that computes them, which ends before Perl's croak jumps out.
#define QW_PERL_RETURN(Answer, Error)               \
  do {                                              \
    if (!(Answer)) Perl_croak(aTHX_ "%s", (Error)); \
    ST(0) = sv_2mortal(Answer);                     \
    XSRETURN(1);                                    \
  } while (0)

/// Runs the C++ part of an XS function: a C++ exception (memory running out among them) becomes
/// the text of the script error, for it cannot pass through the interpreter's frames.
template <class F>
void Guarded(char (&Error)[512], F&& Body) {
  try {
    Body();
  } catch (const std::bad_alloc&) {
    std::snprintf(Error, sizeof Error, "Out of memory");
  } catch (const std::exception& Ex) {
    std::snprintf(Error, sizeof Error, "%s", Ex.what());
  }
}

/// The member name of $AUTOLOAD in the package of CV.
AnsiString AutoloadName(pTHX_ CV* Cv) {
  SV* Name = get_sv((AnsiString(HvNAME(CvSTASH(Cv))) + "::AUTOLOAD").c_str(), 0);
  AnsiString Full = Name ? TextOf(aTHX_ Name) : AnsiString();
  size_t Sep = Full.rfind("::");
  return Sep == AnsiString::npos ? Full : Full.substr(Sep + 2);
}

XS(NativeAutoload) {
  dXSARGS;
  SV* Answer = nullptr;
  char Error[512] = {};
  Guarded(Error, [&] {
    TPerlEngine* E = EngineOf(aTHX);
    IDispatch* D = items > 0 ? DispatchOf(aTHX_ ST(0)) : nullptr;
    AnsiString Name = AutoloadName(aTHX_ cv);
    if (!E || !D) {
      std::snprintf(Error, sizeof Error, "'%s' is called without an object", Name.c_str());
    } else {
      QW_PERL_ARGS(1, Args);
      bool Ok = false;
      AnsiString Text;
      Answer = E->Member(D, Name, Args, Ok, Text);
      if (!Ok) std::snprintf(Error, sizeof Error, "%s", Text.c_str());
    }
  });
  QW_PERL_RETURN(Answer, Error);
}

XS(MainAutoload) {
  dXSARGS;
  SV* Answer = nullptr;
  char Error[512] = {};
  Guarded(Error, [&] {
    TPerlEngine* E = EngineOf(aTHX);
    AnsiString Name = AutoloadName(aTHX_ cv);
    std::snprintf(Error, sizeof Error, "Undefined subroutine &main::%s called", Name.c_str());
    if (E)
      for (ComPtr<IDispatch>& D : E->GlobalItems) {
        if (DispIDOfName(D.Get(), Name) == DISPID_UNKNOWN) continue;
        QW_PERL_ARGS(0, Args);
        bool Ok = false;
        AnsiString Text;
        Answer = E->Member(D.Get(), Name, Args, Ok, Text);
        if (!Ok) std::snprintf(Error, sizeof Error, "%s", Text.c_str());
        break;
      }
  });
  QW_PERL_RETURN(Answer, Error);
}

XS(NativeDestroy) {
  dXSARGS;
  (void)items;
  XSRETURN_EMPTY;
}

XS(TieFetch) {
  dXSARGS;
  SV* Answer = nullptr;
  char Error[512] = {};
  Guarded(Error, [&] {
    TPerlEngine* E = EngineOf(aTHX);
    IDispatch* D = items > 1 ? DispatchOfTie(aTHX_ ST(0)) : nullptr;
    if (E && D) {
      AnsiString Name = TextOf(aTHX_ ST(1));
      std::vector<Variant> None;
      bool Ok = false;
      AnsiString Text;
      Answer = E->Member(D, Name, None, Ok, Text);
      if (!Ok) std::snprintf(Error, sizeof Error, "%s", Text.c_str());
    }
  });
  QW_PERL_RETURN(Answer, Error);
}

XS(TieStore) {
  dXSARGS;
  char Error[512] = {};
  bool Ok = false;
  Guarded(Error, [&] {
    IDispatch* D = items > 2 ? DispatchOfTie(aTHX_ ST(0)) : nullptr;
    if (D) {
      AnsiString Name = TextOf(aTHX_ ST(1)), Text;
      DISPID ID = DispIDOfName(D, Name);
      std::vector<Variant> Args{FromPerl(aTHX_ ST(2))};
      Variant Ignored;
      if (ID == DISPID_UNKNOWN) Text = "The object has no member '" + Name + "'";
      else Ok = SUCCEEDED(CallDispatch(D, ID, DISPATCH_PROPERTYPUT, Args, Ignored, Text));
      if (!Ok) std::snprintf(Error, sizeof Error, "%s", Text.c_str());
    }
  });
  if (!Ok) Perl_croak(aTHX_ "%s", Error);
  XSRETURN_EMPTY;
}

XS(TieDestroy) {
  dXSARGS;
  if (items > 0)
    if (IDispatch* D = DispatchOfTie(aTHX_ ST(0))) {
      sv_setiv(SvRV(ST(0)), 0);
      D->Release();
    }
  XSRETURN_EMPTY;
}

void TPerlEngine::InitXS(pTHX) {
  TPerlEngine* E = Parsing;
  const char* File = __FILE__;
  newXS("Quillwork::Native::AUTOLOAD", NativeAutoload, File);
  newXS("Quillwork::Native::DESTROY", NativeDestroy, File);
  newXS("Quillwork::Tie::FETCH", TieFetch, File);
  newXS("Quillwork::Tie::STORE", TieStore, File);
  newXS("Quillwork::Tie::DESTROY", TieDestroy, File);
  newXS("main::AUTOLOAD", MainAutoload, File);
  if (E)
    for (auto& [Name, D] : E->Items) E->Install(Name, D.Get());
}

// --- The script's subs -------------------------------------------------------------------------

/// The script's subs and package variables of main.
class TPerlScriptDispatch : public TScriptGlobalsDispatch {
public:
  explicit TPerlScriptDispatch(TPerlEngine* Engine) : TScriptGlobalsDispatch(Engine), FPl(Engine) {}
  HRESULT GetIDsOfNames(const GUID&, const WideString* Names, Integer Count, LCID, DISPID* IDs) override {
    if (Count < 1 || !FPl->P || !FPl->Parsed) return DISP_E_UNKNOWNNAME;
    IDs[0] = DISPID_UNKNOWN;
    AnsiString Name = WideToUtf8(Names[0]);
    TPerlEnter Enter(FPl, FPl->P);
    dTHXa(FPl->P);
    if (Name.empty() || Name == "AUTOLOAD" ||
        (!get_cv(("main::" + Name).c_str(), 0) && !get_sv(("main::" + Name).c_str(), 0)))
      return DISP_E_UNKNOWNNAME;
    IDs[0] = FNames.IdOf(Name);
    return S_OK;
  }
  HRESULT Invoke(DISPID ID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* ExcepInfo,
                 Cardinal*) override {
    if (!FPl->P || FPl->Stopped || FPl->Halting) return SCRIPT_E_REPORTED;
    const AnsiString* Name = FNames.NameOf(ID);
    if (!Name) return DISP_E_MEMBERNOTFOUND;
    TEmbeddedEngine::TScriptCall Call(FPl);
    TPerlEnter Enter(FPl, FPl->P);
    return InvokeEntered("main::" + *Name, Flags, Params, Result, ExcepInfo);
  }

private:
  HRESULT InvokeEntered(const AnsiString& Name, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO* ExcepInfo) {
    dTHXa(FPl->P);
    CV* Sub = get_cv(Name.c_str(), 0);
    if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (Params.ArgCount < 1) return DISP_E_BADPARAMCOUNT;
      SV* Value = ToPerl(aTHX_ Params.Args[0]);
      sv_setsv_mg(get_sv(Name.c_str(), GV_ADD), Value);
      SvREFCNT_dec(Value);
      return S_OK;
    }
    if (!Sub) {
      SV* Value = get_sv(Name.c_str(), 0);
      if (!Value) return DISP_E_MEMBERNOTFOUND;
      if (Result) *Result = FromPerl(aTHX_ Value);
      return S_OK;
    }
    if (Flags == DISPATCH_PROPERTYGET && Params.ArgCount == 0) return DISP_E_BADPARAMCOUNT;
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    for (Cardinal I = Params.ArgCount; I-- > 0;) XPUSHs(sv_2mortal(ToPerl(aTHX_ Params.Args[I])));
    PUTBACK;
    I32 Count = call_sv(reinterpret_cast<SV*>(Sub), G_SCALAR | G_EVAL);
    SPAGAIN;
    HRESULT Status = S_OK;
    Variant Value;
    if (Count == 1) Value = FromPerl(aTHX_ POPs);
    PUTBACK;
    if (SvTRUE(ERRSV)) Status = FPl->Report(false, ExcepInfo) ? S_OK : DISP_E_EXCEPTION;
    else if (Result) *Result = std::move(Value);
    FREETMPS;
    LEAVE;
    return Status;
  }

  TPerlEngine* FPl;
};

HRESULT TPerlEngine::GetScriptDispatch(const WideString&, ComPtr<IDispatch>& Dispatch) {
  if (!P) return E_FAIL;
  Dispatch = ComPtr<IDispatch>(new TPerlScriptDispatch(this));
  return S_OK;
}

}  // namespace

}  // namespace qw

// The library's one entry: the hosting code's CreatePerlEngine calls it.
extern "C" [[gnu::visibility("default")]] void QwMakePerlEngine(qw::ComPtr<qw::IInterface>* Engine) {
  *Engine = qw::ComPtr<qw::IInterface>(static_cast<qw::IActiveScript*>(new qw::TPerlEngine));
}
