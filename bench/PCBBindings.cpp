// The PCB object model from a script's side: a board iterator walked over 100,000 primitives,
// reading two properties of each (P.ObjectID and P.Width, each a call by slot through the
// invoker of its shape), beside the same walk reading nothing. The editor is the test host's PCB
// server with one board of 100,000 tracks in memory. Items are primitives.
#include <benchmark/benchmark.h>

#include <string>

#include "PcbBoard.h"
#include "PcbServer.h"
#include "ScriptRun.h"
#include "bindings/Binding.h"
#include "bindings/HostUnits.h"
#include "bindings/Units.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {
namespace {

constexpr Integer cPrimitives = 100000;

/// A client whose "PCB" module is the test host's server, with one board of cPrimitives tracks.
struct THostEditor {
  RT_ClientServerInterface::TFakeIClient Client;
  qwhost::TPcbServer Server;

  THostEditor() {
    auto Board = std::make_unique<qwhost::TPcbBoard>();
    for (Integer I = 0; I < cPrimitives; ++I) {
      qwhost::TPcbObject& T = Board->Create(RT_PCB::eTrackObject);
      T.Layer = RT_PCB::eV6_TopLayer;
      T.X1 = I, T.X2 = I + 1000, T.Width = I % 1000;
      Board->Place(T);
    }
    Board->ClearUndo();
    Server.Adopt(std::move(Board));
    Client.On.GetServerModuleByName = [this](const WideString&) -> ComPtr<RT_ClientServerInterface::IServerModule> {
      return Server.Module();
    };
    SetClient(&Client);
  }
  ~THostEditor() { SetClient(nullptr); }
};

void RegisterPCB() {
  for (auto Unit : {&System_2007, &SysUtils_2007}) bind::RegisterUnit(Unit());
  Initialize_RT_PCB_imp();
}

void Walk(benchmark::State& State, const char* Body, const char* Label) {
  THostEditor Editor;
  bench::TScriptRun R(std::string("function Run; var B, It, P, N, S; begin\n"
                           "  B := PCBServer.GetCurrentPCBBoard; It := B.BoardIterator_Create;\n"
                           "  N := 0; S := 0; P := It.FirstPCBObject;\n"
                           "  while P <> nil do begin N := N + 1; ") +
               Body +
               " P := It.NextPCBObject; end;\n"
               "  B.BoardIterator_Destroy(It); Result := N; end;",
               &RegisterPCB, &Finalize_HostBindings);
  for (auto _ : State) {
    const Variant N = R.Call();
    if (N.AsInteger() != cPrimitives) State.SkipWithError("the walk did not see every primitive");
  }
  State.SetItemsProcessed(State.iterations() * cPrimitives);
  State.SetLabel(Label);
}

void BM_WalkBoard(benchmark::State& State) { Walk(State, "", "the walk alone"); }
BENCHMARK(BM_WalkBoard)->Unit(benchmark::kMillisecond);

void BM_WalkBoardReadingTwoProperties(benchmark::State& State) {
  Walk(State, "if P.ObjectID = eTrackObject then S := S + P.Width;", "the walk reading ObjectID and Width");
}
BENCHMARK(BM_WalkBoardReadingTwoProperties)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw
