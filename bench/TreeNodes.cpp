// A tree view's nodes asked for by index, as a script's loop asks (for I := 0 to Items.Count - 1 do
// Items[I]), over a flat tree of 1,000 to 20,000 nodes: the whole loop should grow with the count,
// twice the nodes about twice the time. Beside it the same loop over a chain of nodes each the child
// of the one before, and the chain's deletion. Items are nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/Startup.h"

namespace {

using namespace qw;

/// A shown form with a tree view of Count nodes: all at the top level (Flat), else each the child
/// of the one before.
struct TTreeWindow {
  std::unique_ptr<TForm> Form;
  TTreeView* Tree;
  TTreeWindow(Integer Count, bool Flat) {
    static const bool Started = [] {
      Initialize_Forms();
      return true;
    }();
    (void)Started;
    Form.reset(new TForm(Application, 0));
    Tree = new TTreeView(Form.get());
    Tree->SetParent(Form.get());
    Tree->SetAlign(alClient);
    Form->Show();
    TTreeNodes* Items = Tree->Items();
    Items->BeginUpdate();
    TTreeNode* Last = nullptr;
    for (Integer I = 0; I < Count; ++I) Last = Flat ? Items->Add(nullptr, "node") : Items->AddChild(Last, "node");
    Items->EndUpdate();
  }
};

/// The indexed loop: Count read once per pass, as a for loop reads it, then each node by index.
void IndexedWalk(benchmark::State& State, bool Flat) {
  const auto Count = Integer(State.range(0));
  TTreeWindow W(Count, Flat);
  TTreeNodes* Items = W.Tree->Items();
  for (auto _ : State) {
    // A node added and deleted between passes, as a script's edits do: each pass counts afresh.
    State.PauseTiming();
    Items->Delete(Items->Add(nullptr, "extra"));
    State.ResumeTiming();
    const Integer N = Items->Count();
    for (Integer I = 0; I < N; ++I) benchmark::DoNotOptimize(Items->Item(I));
  }
  State.SetItemsProcessed(State.iterations() * Count);
}

void BM_IndexedWalkFlat(benchmark::State& State) { IndexedWalk(State, true); }
BENCHMARK(BM_IndexedWalkFlat)->Arg(1000)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_IndexedWalkChain(benchmark::State& State) { IndexedWalk(State, false); }
BENCHMARK(BM_IndexedWalkChain)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

/// A chain of nodes cleared: each node deleted after the one under it.
void BM_ClearChain(benchmark::State& State) {
  const auto Count = Integer(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    TTreeWindow W(Count, false);
    State.ResumeTiming();
    W.Tree->Items()->Clear();
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(BM_ClearChain)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
