// The engine languages' hot paths: a script routine called from the host by name (CallRoutine),
// in JavaScript and in Python, a native property read from inside each script (a loop of 1,000
// reads per iteration: the items rate is reads per second), and a tight loop of Python and Perl
// that never calls the host (1,000,000 turns per iteration), where the engines' polls of their
// site are all the host sees. The Python and Perl engines are opened from QW_ENGINE_FOLDER when
// that is set (another build's, to compare), else from this build's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "base/Component.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/hosting/ActiveScript.h"

namespace qw {
namespace {

class TEngineTarget : public TComponent {
  QW_CLASS(TEngineTarget, TComponent)
public:
  using TComponent::TComponent;
  Integer Value = 1;
};
QW_CLASS_IMPL(TEngineTarget, "ScriptEngines")

struct TNoHost : IAxScriptHost {
  void InitializeScript() override {}
  bool IsDebugging() override { return false; }
  /// The engine's poll, answered as a host that has nothing to do answers it.
  bool QueryContinue() override {
    ++Polls;
    return true;
  }
  Integer Polls = 0;
};

enum class TLanguage { JavaScript, Python, Perl };
const char* const cLanguageNames[] = {"JavaScript", "Python", "Perl"};

const char* const cJavaScript =
    "function Add(a, b) { return a + b; }\n"
    "function Read(n) { var t = 0; for (var i = 0; i < n; i++) t += Target.Value; return t; }\n";
const char* const cPython =
    "def Add(a, b):\n    return a + b\n"
    "def Read(n):\n    t = 0\n    for i in range(n):\n        t += Target.Value\n    return t\n"
    "def Spin(n):\n    i = 0\n    while i < n:\n        i += 1\n    return i\n";
const char* const cPerl = "sub Spin { my ($n) = @_; my $i = 0; $i++ while $i < $n; return $i; }\n";

struct TEngineRun {
  TEngineTarget Obj{nullptr};
  TNoHost Host;
  std::unique_ptr<TAxScriptRunner> Runner;

  explicit TEngineRun(TLanguage Language) {
    if (const char* Folder = std::getenv("QW_ENGINE_FOLDER")) SetScriptEngineFolder(Folder);
    else SetScriptEngineFolder(QW_BUILD_ENGINE_FOLDER);
    Initialize_dcscript();
    Initialize_dcAxScript();
    RegisterSimpleProperty(
        TEngineTarget::StaticClass(), "Value",
        [](void* I, std::span<Variant>, Variant& R) {
          R = Variant(static_cast<TEngineTarget*>(static_cast<TObject*>(I))->Value);
        },
        nullptr, "Integer");
    switch (Language) {
      case TLanguage::JavaScript: Runner = std::make_unique<TJavaScriptRunner>(&Host, "Bench.js"); break;
      case TLanguage::Python: Runner = std::make_unique<TPythonScriptRunner>(&Host, "Bench.py"); break;
      case TLanguage::Perl: Runner = std::make_unique<TPerlScriptRunner>(&Host, "Bench.pl"); break;
    }
    Runner->AddNamedItem("Target", false, GetObjectDispatch(&Obj).Get());
    const char* const Scripts[] = {cJavaScript, cPython, cPerl};
    Runner->CompileScript(Scripts[size_t(Language)], "Bench");
  }
  ~TEngineRun() {
    Runner.reset();
    Finalize_dcscript();
  }
};

void BM_CallRoutine(benchmark::State& State) {
  TEngineRun R(State.range(0) ? TLanguage::Python : TLanguage::JavaScript);
  State.SetLabel(State.range(0) ? "Python" : "JavaScript");
  Variant Args[2] = {Variant(2), Variant(1)};
  Variant Result;
  for (auto _ : State) {
    R.Runner->CallRoutine("Add", 2, Args, Result);
    benchmark::DoNotOptimize(Result);
  }
}
BENCHMARK(BM_CallRoutine)->Arg(0)->Arg(1);

void BM_NativePropertyReadInScript(benchmark::State& State) {
  TEngineRun R(State.range(0) ? TLanguage::Python : TLanguage::JavaScript);
  State.SetLabel(State.range(0) ? "Python" : "JavaScript");
  Variant Args[1] = {Variant(1000)};
  Variant Result;
  for (auto _ : State) {
    R.Runner->CallRoutine("Read", 1, Args, Result);
    benchmark::DoNotOptimize(Result);
  }
  State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_NativePropertyReadInScript)->Arg(0)->Arg(1);

void BM_TightLoop(benchmark::State& State) {
  const auto Language = TLanguage(State.range(0));
  TEngineRun R(Language);
  Variant Args[1] = {Variant(1000000)};
  Variant Result;
  for (auto _ : State) {
    R.Runner->CallRoutine("Spin", 1, Args, Result);
    benchmark::DoNotOptimize(Result);
  }
  State.SetLabel(cLanguageNames[size_t(Language)]);
  State.counters["polls"] = benchmark::Counter(R.Host.Polls, benchmark::Counter::kAvgIterations);
  State.SetItemsProcessed(State.iterations() * 1000000);
}
BENCHMARK(BM_TightLoop)->Arg(int(TLanguage::Python))->Arg(int(TLanguage::Perl))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw
