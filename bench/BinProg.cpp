// The virtual machine's dispatch loop on hand-assembled programs: a counting loop on the integer
// fast path, a recursive fib, string building and array access. bench/compare_python.py sets
// them beside CPython running the same programs.
#include <benchmark/benchmark.h>

#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/IdentList.h"

namespace qw {
namespace {

constexpr Integer G0 = GlobalBase, G1 = GlobalBase + 1, G2 = GlobalBase + 2, G3 = GlobalBase + 3;

TProgItem Ins(Integer Op, Integer A = 0, Integer B = 0) { return {A, B, Op}; }

TProgramImage Image(std::vector<TProgItem> Code, std::vector<Variant> Consts) {
  TProgramImage I;
  I.Code = std::move(Code);
  I.Constants = std::move(Consts);
  I.GlobalCount = 4;
  I.InitBlock = -1;
  return I;
}

// for i := 1 to N do s := s + i; four instructions a round.
void BM_IntegerLoop(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  TProgramImage I =
      Image({Ins(ocEnter, 0, -1), Ins(ocLoadInteger, G0, 0), Ins(ocLoadInteger, G1, 1), Ins(ocSkipGreaterImm, G1, N),
             Ins(ocJump, 6), Ins(ocJump, 9), Ins(ocAdd, G0, G1), Ins(ocIncrement, G1), Ins(ocJump, 3), Ins(ocHalt)},
            {});
  TBinProg P(I);
  for (auto _ : State) {
    P.RunProgram();
    benchmark::DoNotOptimize(P.Global(0).RawInteger());
  }
  State.SetItemsProcessed(State.iterations() * Int64(N) * 5);
  State.SetLabel("items = instructions");
}
BENCHMARK(BM_IntegerLoop)->Arg(1000000);

// The identifier table of the fib program: one function of one parameter.
struct TFibSite : TBinProgSite {
  TIdentList Idents;
  TFibSite() {
    TIdentListItem* Fib = Idents.AddIdentifier("fib", 1);
    Fib->Kind = ikFunction;
    Fib->Parameters = {{"n", pmValue}};
  }
  TIdentList* Identifiers() override { return &Idents; }
};

// fib(N) by the recursive routine, 22 instructions per call at most.
void BM_Fib(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  TFibSite Site;
  TBinProg P(Image({Ins(ocJump, 23),      Ins(ocEnter, 2, 0),    Ins(ocAssign, 0, -1), Ins(ocSkipLessImm, 0, 2),
                    Ins(ocJump, 7),       Ins(ocAssign, -2, -1), Ins(ocReturn),        Ins(ocPushEmpty),
                    Ins(ocAssign, 1, -1), Ins(ocDecrement, 1),   Ins(ocPush, 1),       Ins(ocCall, 1),
                    Ins(ocPop, 1),        Ins(ocPushEmpty),      Ins(ocAssign, 2, -1), Ins(ocDecrement, 2),
                    Ins(ocDecrement, 2),  Ins(ocPush, 2),        Ins(ocCall, 1),       Ins(ocPop, 2),
                    Ins(ocAdd, 1, 2),     Ins(ocAssign, -2, 1),  Ins(ocReturn),        Ins(ocEnter, 0, -1),
                    Ins(ocPushEmpty),     Ins(ocPushConst, 0),   Ins(ocCall, 1),       Ins(ocPop, G0),
                    Ins(ocHalt)},
                   {N}),
             &Site);
  Int64 Calls = 0;
  for (auto _ : State) {
    P.RunProgram();
    Calls += 2 * P.Global(0).AsInteger() - 1;  // fib(n) >= calls / 2 for n >= 2; a lower bound
  }
  State.SetItemsProcessed(Calls);
  State.SetLabel("items = calls (lower bound)");
}
BENCHMARK(BM_Fib)->Arg(25);

// s := ''; for i := 1 to N do s := s + 'x'
void BM_StringBuilding(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  TBinProg P(Image({Ins(ocEnter, 0, -1), Ins(ocLoadConst, G0, 0), Ins(ocLoadInteger, G1, 1),
                    Ins(ocSkipGreaterImm, G1, N), Ins(ocJump, 6), Ins(ocJump, 9), Ins(ocConstSource + ocAdd, G0, 1),
                    Ins(ocIncrement, G1), Ins(ocJump, 3), Ins(ocHalt)},
                   {"", "x"}));
  for (auto _ : State) {
    P.RunProgram();
    benchmark::DoNotOptimize(P.Global(0));
  }
  State.SetItemsProcessed(State.iterations() * Int64(N));
  State.SetLabel("items = appends");
}
BENCHMARK(BM_StringBuilding)->Arg(20000);

// a := array[0..N-1]; for i := 0 to N - 1 do a[i] := i; s := 0; for i := 0 to N - 1 do s := s + a[i]
void BM_ArrayAccess(benchmark::State& State) {
  const Integer N = static_cast<Integer>(State.range(0));
  TBinProg P(Image({Ins(ocEnter, 0, -1),
                    Ins(ocNewArray, G0, N),
                    Ins(ocLoadInteger, G1, 0),
                    Ins(ocSkipGreaterEqualImm, G1, N),
                    Ins(ocJump, 6),
                    Ins(ocJump, 10),
                    Ins(ocIndexWrite, G1, G0),
                    {0, 0, G1},
                    Ins(ocIncrement, G1),
                    Ins(ocJump, 3),
                    Ins(ocLoadInteger, G2, 0),
                    Ins(ocLoadInteger, G1, 0),
                    Ins(ocSkipGreaterEqualImm, G1, N),
                    Ins(ocJump, 15),
                    Ins(ocJump, 20),
                    Ins(ocAssign, G3, G1),
                    Ins(ocIndexRead, G3, G0),
                    Ins(ocAdd, G2, G3),
                    Ins(ocIncrement, G1),
                    Ins(ocJump, 12),
                    Ins(ocHalt)},
                   {}));
  for (auto _ : State) {
    P.RunProgram();
    benchmark::DoNotOptimize(P.Global(2).RawInteger());
  }
  State.SetItemsProcessed(State.iterations() * Int64(N) * 2);
  State.SetLabel("items = element reads and writes");
}
BENCHMARK(BM_ArrayAccess)->Arg(100000);

}  // namespace
}  // namespace qw
