// The object layer's hot paths: sorted string lists, property access by type information, class
// and component lookup by name, and reading a large form stream.
#include <benchmark/benchmark.h>

#include <random>

#include "base/ClassRegistry.h"
#include "base/Component.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/StringList.h"

namespace qw {
namespace {

std::vector<AnsiString> RandomNames(size_t Count) {
  // The fixed seed gives the same names in every run, which keeps timings comparable.
  std::mt19937 Random(42);
  std::vector<AnsiString> Names;
  for (size_t I = 0; I < Count; ++I) {
    AnsiString S = "Name";
    // Eight random letters make a duplicate very unlikely even among 10,000 names. The common
    // "Name" prefix makes each comparison go past four equal characters first.
    for (int K = 0; K < 8; ++K) S += char('a' + Random() % 26);
    Names.push_back(S);
  }
  return Names;
}

void BM_SortedStringListInsert(benchmark::State& State) {
  std::vector<AnsiString> Names = RandomNames(size_t(State.range(0)));
  for (auto _ : State) {
    TStringList L;
    // Sorting is switched on while the list is empty, so the cost of keeping order is paid in each
    // Add and not in one sort at the end.
    L.SetSorted(true);
    for (const AnsiString& S : Names) L.Add(S);
    benchmark::DoNotOptimize(L.Count());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SortedStringListInsert)->Arg(1000)->Arg(10000);

void BM_SortedStringListFind(benchmark::State& State) {
  std::vector<AnsiString> Names = RandomNames(size_t(State.range(0)));
  TStringList L;
  L.SetSorted(true);
  for (const AnsiString& S : Names) L.Add(S);
  size_t I = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(L.IndexOf(Names[I]));
    // 7919 is a prime that divides neither 1,000 nor 10,000, so the walk visits every name once
    // before repeating, in scattered order. With 1,000 names it goes 0, 919, 838 and so on.
    I = (I + 7919) % Names.size();
  }
}
BENCHMARK(BM_SortedStringListFind)->Arg(1000)->Arg(10000);

void BM_HashedStringListIndexOf(benchmark::State& State) {
  std::vector<AnsiString> Names = RandomNames(10000);
  // The names and the stride are those of BM_SortedStringListFind at 10,000, so the two results
  // can be set side by side.
  THashedStringList L;
  for (const AnsiString& S : Names) L.Add(S);
  size_t I = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(L.IndexOf(Names[I]));
    I = (I + 7919) % Names.size();
  }
}
BENCHMARK(BM_HashedStringListIndexOf);

// A component with a few published properties and children, for the rest.
class TBenchControl : public TComponent {
  QW_CLASS(TBenchControl, TComponent)
public:
  using TComponent::TComponent;
  Integer Left = 0, Top = 0, Width = 0, Height = 0;
  AnsiString Caption;
  bool Visible = true;
  double Ratio = 0;
  // Neither Parent nor Children owns anything: a control's lifetime belongs to the owner given to
  // its constructor.
  TBenchControl* Parent = nullptr;
  std::vector<TBenchControl*> Children;
  // Width is published through this getter and its setter, while Left and Top are published as
  // plain fields. The property benchmarks use Width, so they time the path through methods.
  Integer GetWidth() const { return Width; }
  void SetWidth(Integer Value) { Width = Value; }
  TComponent* GetParentComponent() const override { return Parent; }
  bool HasParent() const override { return true; }
  // A value that isn't a TBenchControl, such as the form itself, leaves Parent null.
  // TBenchForm::GetChildren takes that null as the mark of a top-level control.
  void SetParentComponent(TComponent* Value) override {
    Parent = dynamic_cast<TBenchControl*>(Value);
    if (Parent) Parent->Children.push_back(this);
  }
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TBenchControl* C : Children) Proc(C);
  }
};

class TBenchForm : public TComponent {
  QW_CLASS(TBenchForm, TComponent)
public:
  using TComponent::TComponent;
  void Clicked(TObject*) {}
  // The form owns every control, nested ones too, so it passes on only those without a parent. The
  // others are reached through their panel's GetChildren, and each control is thus visited once.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (Integer I = 0; I < ComponentCount(); ++I)
      if (!Components(I)->GetParentComponent()) Proc(Components(I));
  }
};

// The default declared for Visible equals the field's initial value; change the two together.
QW_PUBLISHED(TBenchControl, "Bench", Property("Left", &TBenchControl::Left), Property("Top", &TBenchControl::Top),
             Property("Width", &TBenchControl::GetWidth, &TBenchControl::SetWidth),
             Property("Height", &TBenchControl::Height), Property("Caption", &TBenchControl::Caption),
             Property("Visible", &TBenchControl::Visible).Default(true), Property("Ratio", &TBenchControl::Ratio))
QW_PUBLISHED(TBenchForm, "Bench", Method("Clicked", &TBenchForm::Clicked))

void BM_GetOrdPropByInfo(benchmark::State& State) {
  TBenchControl C(nullptr);
  // The lookup by name stays outside the loop, as BM_GetPropInfoByName times it separately.
  const TPropInfo* Width = GetPropInfo(&C, "Width");
  for (auto _ : State) benchmark::DoNotOptimize(GetOrdProp(&C, Width));
}
BENCHMARK(BM_GetOrdPropByInfo);

void BM_SetOrdPropByInfo(benchmark::State& State) {
  TBenchControl C(nullptr);
  const TPropInfo* Width = GetPropInfo(&C, "Width");
  Int64 V = 0;
  // The value grows on each turn, so no write repeats the one before it.
  for (auto _ : State) SetOrdProp(&C, Width, ++V);
  benchmark::DoNotOptimize(C.Width);
}
BENCHMARK(BM_SetOrdPropByInfo);

void BM_GetPropInfoByName(benchmark::State& State) {
  TBenchControl C(nullptr);
  // The property is published as "Caption", so this counts on a lookup that ignores case.
  for (auto _ : State) benchmark::DoNotOptimize(GetPropInfo(&C, "caption"));
}
BENCHMARK(BM_GetPropInfoByName);

void BM_GetClassByName(benchmark::State& State) {
  RegisterClasses({TBenchControl::StaticClass(), TBenchForm::StaticClass()});
  for (auto _ : State) benchmark::DoNotOptimize(GetClass("TBenchControl"));
}
BENCHMARK(BM_GetClassByName);

void BM_FindComponent(benchmark::State& State) {
  TBenchForm Form(nullptr);
  for (Integer I = 0; I < State.range(0); ++I) (new TBenchControl(&Form))->SetName("Control" + std::to_string(I));
  // The middle control is sought, Control500 of 1,000, so a search in order would pass half of
  // them.
  AnsiString Name = "Control" + std::to_string(State.range(0) / 2);
  for (auto _ : State) benchmark::DoNotOptimize(Form.FindComponent(Name));
}
BENCHMARK(BM_FindComponent)->Arg(8)->Arg(1000);

/// A form of Count controls in panels of ten, each with its properties set.
std::string LargeFormStream(Integer Count) {
  TBenchForm Form(nullptr);
  Form.SetName("BigForm");
  TBenchControl* Panel = nullptr;
  for (Integer I = 0; I < Count; ++I) {
    auto* C = new TBenchControl(&Form);
    C->SetName("Control" + std::to_string(I));
    C->Left = I;
    C->Top = I * 2;
    C->Width = 75;
    C->Height = 23;
    C->Caption = "Caption of control " + std::to_string(I);
    C->Ratio = I / 3.0;
    // Even-numbered controls are hidden, so half of them differ from the declared default.
    C->Visible = I % 2;
    // Control 0 becomes the first panel and takes 1 to 9, control 10 takes 11 to 19, and so on.
    // Since I = 0 always sets Panel, the else branch never sees it null. Panels get no parent and
    // stay at the top level.
    if (I % 10 == 0) Panel = C;
    else C->SetParentComponent(Panel);
  }
  TMemoryStream S;
  S.WriteComponent(&Form);
  // The bytes are copied out because the stream's memory goes when this function returns.
  return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size()));
}

void BM_ReadLargeFormStream(benchmark::State& State) {
  // The reader creates the controls from the class names in the stream, so the classes must be
  // registered before the loop.
  RegisterClasses({TBenchControl::StaticClass(), TBenchForm::StaticClass()});
  std::string Binary = LargeFormStream(Integer(State.range(0)));
  for (auto _ : State) {
    TStringStream In(Binary);
    // Each iteration reads into an empty form and destroys it at the end, so the time includes
    // freeing all its components.
    TBenchForm Form(nullptr);
    In.ReadComponent(&Form);
    benchmark::DoNotOptimize(Form.ComponentCount());
  }
  State.SetBytesProcessed(State.iterations() * Int64(Binary.size()));
  State.counters["components"] = double(State.range(0));
}
BENCHMARK(BM_ReadLargeFormStream)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FormTextToBinary(benchmark::State& State) {
  std::string Binary = LargeFormStream(2000);
  TStringStream BinaryIn(Binary), TextOut;
  // The input text is made once from the binary form, so the loop times only the way back to
  // binary.
  ObjectBinaryToText(&BinaryIn, &TextOut);
  const std::string Text = TextOut.DataString();
  for (auto _ : State) {
    TStringStream In(Text);
    TMemoryStream Out;
    ObjectTextToBinary(&In, &Out);
    benchmark::DoNotOptimize(Out.Size());
  }
  // The rate counts bytes of text, while BM_ReadLargeFormStream counts binary bytes, so the two
  // rates aren't directly comparable.
  State.SetBytesProcessed(State.iterations() * Int64(Text.size()));
}
BENCHMARK(BM_FormTextToBinary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw
