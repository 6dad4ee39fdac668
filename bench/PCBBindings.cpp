// The PCB object model from a script's side: a board iterator walked over 100,000 primitives,
// reading two properties of each (P.ObjectID and P.Width, each a call by slot through the
// invoker of its shape), beside the same walk reading nothing. The editor is the declaration
// compiler's recording fakes: a pool of 1,000 tracks that the iterator hands out in turn, so the
// figures are the bindings' cost plus the fakes' own (each call journaled with its arguments), not
// an editor's. Items are primitives.
#include <benchmark/benchmark.h>

#include <string>
#include <initializer_list>
#include <vector>

#include "ScriptRun.h"
#include "bindings/Binding.h"
#include "bindings/HostUnits.h"
#include "bindings/Units.h"
#include "rtl/RT_ClientServerInterface.fakes.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/RT_PCB.h"
#include "rtl/RT_PCB_Objects.fakes.h"

namespace qw {
namespace {

using namespace RT_PCB;

constexpr Integer cPrimitives = 100000;
constexpr size_t cPool = 1000;

/// A client whose "PCB" module is a fake editor with one board of cPrimitives tracks.
struct TFakeEditor {
  RT_ClientServerInterface::TFakeIClient Client;
  RT_ClientServerInterface::TFakeIServerModule Module;
  TFakeIPCB_ServerInterface Server;
  TFakeIPCB_Board Board;
  TFakeIPCB_BoardIterator Iterator;
  std::vector<TFakeIPCB_Track> Tracks{cPool};
  Integer Next = 0;
  /// Every fake's calls, emptied after each walk so that it does not grow without end.
  idl::TFakeJournal Journal;

  TFakeEditor() {
    for (idl::TFake* F : std::initializer_list<idl::TFake*>{&Server, &Board, &Iterator}) F->ShareJournal(Journal);
    for (size_t I = 0; I < cPool; ++I) {
      Tracks[I].ShareJournal(Journal);
      Tracks[I].Results.GetState_ObjectID = eTrackObject;
      Tracks[I].Results.GetState_Width = Integer(I);
    }
    Iterator.On.FirstPCBObject = [this]() -> ComPtr<IPCB_Primitive> {
      Next = 1;
      return &Tracks[0];
    };
    Iterator.On.NextPCBObject = [this]() -> ComPtr<IPCB_Primitive> {
      if (Next >= cPrimitives) return nullptr;
      return &Tracks[size_t(Next++) % cPool];
    };
    Board.Results.BoardIterator_Create = &Iterator;
    Server.Results.GetCurrentPCBBoard = &Board;
    Module.FakeAnswer(IPCB_ServerInterface::IID, &Server);
    Client.On.GetServerModuleByName = [this](const WideString&) -> ComPtr<RT_ClientServerInterface::IServerModule> {
      return &Module;
    };
    SetClient(&Client);
  }
  ~TFakeEditor() { SetClient(nullptr); }
};

void RegisterPCB() {
  for (auto Unit : {&System_2007, &SysUtils_2007}) bind::RegisterUnit(Unit());
  Initialize_RT_PCB_imp();
}

void Walk(benchmark::State& State, const char* Body, const char* Label) {
  TFakeEditor Editor;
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
    State.PauseTiming();
    Editor.Journal.Clear();
    State.ResumeTiming();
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
