// The script bridge's hot paths: a property read and a three-argument method call through
// IDispatch::Invoke, and name resolution on a class with 200 registered members.
#include <benchmark/benchmark.h>

#include "base/Component.h"
#include "base/Strings.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {
namespace {

class TBenchTarget : public TComponent {
  QW_CLASS(TBenchTarget, TComponent)
public:
  using TComponent::TComponent;
  Integer Value = 41;
};
QW_CLASS_IMPL(TBenchTarget, "ScriptBridge")

TBenchTarget* Target(void* P) { return static_cast<TBenchTarget*>(static_cast<TObject*>(P)); }

// Holds what the call benchmarks share: a live object, its dispatch interface and the ids of two
// members. The constructor starts the engine, registers the members and resolves the ids, all
// before the timed loops begin.
struct TBridge {
  TBenchTarget Obj{nullptr};
  ComPtr<IDispatch> Disp;
  DISPID ValueId = 0, SumId = 0;

  TBridge() {
    Initialize_dcscript();
    TClass C = TBenchTarget::StaticClass();
    RegisterSimpleProperty(
        C, "Value", [](void* I, std::span<Variant>, Variant& R) { R = Variant(Target(I)->Value); }, nullptr, "Integer");
    // The type list follows the signature: the three parameters first, then the result.
    RegisterMethod(C, "Sum", NewMethodTypeInfo("TSum", "function(A: Integer; B: Integer; C: Integer): Integer"),
                   {TE<Integer>(), TE<Integer>(), TE<Integer>(), TE<Integer>()},
                   [](void*, std::span<Variant> A, Variant& R) {
                     R = Variant(A[0].AsInteger() + A[1].AsInteger() + A[2].AsInteger());
                   });
    // With Value and Sum these make the 200 members that BM_GetIDsOfNames200Members searches.
    for (int I = 0; I < 198; ++I)
      RegisterSimpleProperty(
          C, "Member" + std::to_string(I), [](void*, std::span<Variant>, Variant& R) { R = Variant(0); }, nullptr,
          "Integer");
    Disp = GetObjectDispatch(&Obj);
    // Resolving the ids here leaves only Invoke itself in the loops of the two call benchmarks.
    ValueId = Id("Value");
    SumId = Id("Sum");
  }
  ~TBridge() {
    // Members are destroyed only after this body ends, so the interface is released by hand while
    // the engine is still running.
    Disp = nullptr;
    Finalize_dcscript();
  }
  DISPID Id(std::string_view Name) {
    WideString W = Utf8ToWide(Name);
    DISPID Result = 0;
    Disp->GetIDsOfNames(IDispatch::IID, &W, 1, 0, &Result);
    return Result;
  }
};

void BM_InvokePropertyGet(benchmark::State& State) {
  TBridge B;
  DISPPARAMS None;
  Variant Result;
  for (auto _ : State) {
    B.Disp->Invoke(B.ValueId, IDispatch::IID, 0, DISPATCH_PROPERTYGET, None, &Result, nullptr, nullptr);
    benchmark::DoNotOptimize(Result);
  }
}
BENCHMARK(BM_InvokePropertyGet);

void BM_InvokeMethodThreeArgs(benchmark::State& State) {
  TBridge B;
  // IDispatch takes arguments last first, so this is Sum(1, 2, 3), which gives 6.
  Variant Args[3] = {Variant(3), Variant(2), Variant(1)};
  DISPPARAMS Params{Args, nullptr, 3, 0};
  Variant Result;
  for (auto _ : State) {
    B.Disp->Invoke(B.SumId, IDispatch::IID, 0, DISPATCH_METHOD, Params, &Result, nullptr, nullptr);
    benchmark::DoNotOptimize(Result);
  }
}
BENCHMARK(BM_InvokeMethodThreeArgs);

void BM_GetIDsOfNames200Members(benchmark::State& State) {
  TBridge B;
  WideString Names[4] = {u"Member150", u"member7", u"Value", u"MEMBER99"};
  size_t I = 0;
  for (auto _ : State) {
    DISPID Id;
    // The mask cycles through the four names and works only while their number is a power of two.
    // Two of them differ in case from the registered names, so the lookup has to ignore case.
    B.Disp->GetIDsOfNames(IDispatch::IID, &Names[I++ & 3], 1, 0, &Id);
    benchmark::DoNotOptimize(Id);
  }
}
BENCHMARK(BM_GetIDsOfNames200Members);

/// What a binding unit's start-up does: thousands of registrations into fresh registries.
void BM_Register5000Members(benchmark::State& State) {
  // The signature and the names are prepared once, outside the timing.
  const TMethodTypeInfo* Sig = NewMethodTypeInfo("TTwo", "function(A: Integer; B: string): Integer");
  std::vector<std::string> Names;
  for (int I = 0; I < 2500; ++I) Names.push_back("Member" + std::to_string(I));
  for (auto _ : State) {
    // Start-up and shutdown are inside the loop, so every iteration registers into empty
    // registries and the time includes both.
    Initialize_dcscript();
    TClass C = TBenchTarget::StaticClass();
    for (const std::string& N : Names) {
      RegisterMethod(C, N, Sig, {TE<Integer>(), TE<AnsiString>(), TE<Integer>()},
                     [](void*, std::span<Variant>, Variant& R) { R = Variant(0); });
      // The "P" prefix keeps the property apart from the method of the same name, as in PMember0
      // beside Member0.
      RegisterSimpleProperty(
          C, "P" + N, [](void*, std::span<Variant>, Variant& R) { R = Variant(0); }, nullptr, "Integer");
    }
    Finalize_dcscript();
  }
  // 2,500 names, each registered as a method and as a property, make 5,000 items.
  State.SetItemsProcessed(State.iterations() * 5000);
}
BENCHMARK(BM_Register5000Members)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw
