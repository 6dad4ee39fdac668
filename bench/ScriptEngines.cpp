// The engine languages' hot paths: a script routine called from the host by name (CallRoutine),
// in JavaScript and in Python, and a native property read from inside each script (a loop of
// 1,000 reads per iteration: the items rate is reads per second).
#include <benchmark/benchmark.h>

#include <memory>

#include "base/Component.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/dcscript.h"
#include "script-engine/hosting/dcAxScript.h"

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
};

const char* const cJavaScript =
    "function Add(a, b) { return a + b; }\n"
    "function Read(n) { var t = 0; for (var i = 0; i < n; i++) t += Target.Value; return t; }\n";
const char* const cPython =
    "def Add(a, b):\n    return a + b\n"
    "def Read(n):\n    t = 0\n    for i in range(n):\n        t += Target.Value\n    return t\n";

struct TEngineRun {
  TEngineTarget Obj{nullptr};
  TNoHost Host;
  std::unique_ptr<TAxScriptRunner> Runner;

  explicit TEngineRun(bool Python) {
    Initialize_dcscript();
    Initialize_dcAxScript();
    RegisterSimpleProperty(
        TEngineTarget::StaticClass(), "Value",
        [](void* I, std::span<Variant>, Variant& R) {
          R = Variant(static_cast<TEngineTarget*>(static_cast<TObject*>(I))->Value);
        },
        nullptr, "Integer");
    if (Python) Runner = std::make_unique<TPythonScriptRunner>(&Host, "Bench.py");
    else Runner = std::make_unique<TJavaScriptRunner>(&Host, "Bench.js");
    Runner->AddNamedItem("Target", false, GetObjectDispatch(&Obj).Get());
    Runner->CompileScript(Python ? cPython : cJavaScript, "Bench");
  }
  ~TEngineRun() {
    Runner.reset();
    Finalize_dcscript();
  }
};

void BM_CallRoutine(benchmark::State& State) {
  TEngineRun R(State.range(0) != 0);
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
  TEngineRun R(State.range(0) != 0);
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

}  // namespace
}  // namespace qw
