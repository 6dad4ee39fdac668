/*
 * Keeps per-layer data and sets of PCB layers, and supplies the iterators, factory and shared
 * service objects built on them. A layer hash maps layer ids to values, and a layer set is four
 * partitions, each either "nothing but these" or "everything but these", with the exceptions held
 * in layer hashes. Set algebra works partition by partition on those exceptions, so sets that
 * cannot be enumerated can still be combined, compared and stored as text. A nil set stands for
 * all layers throughout the algebra. Iterators walk the stored tables or a list and pass over
 * layers that their filter rejects. The service objects are created on first request and released
 * by Finalize_RT_PCBProcs.
 */
#include "design/PCBProcs.h"

#include <vector>

#include "runtime/Assert.h"
#include "base/StringList.h"
#include "base/SafeCall.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_PCB_Objects.idl.h"
#include "runtime/Strings.h"
#include "design/Startup.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_PCB;
using namespace RT_PCBProcs;

QW_CLASS_IMPL(TCustomLayerHash, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerHash, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerToLayer, "RT_PCBProcs")

// ---------------------------------------------------------------------------------------------
// Layer hashes

TCustomLayerHash::TCustomLayerHash(bool AHierarchical, TValue Default, Integer ExpectedCount)
    : TCustomPointerBucketList(false, ExpectedCount), Hierarchical(AHierarchical) {
  // The base constructor receives no default value, so it is stored here; GetValue falls back on
  // it when a hierarchical lookup finds nothing.
  DefaultValue = Default;
}

// A hierarchical lookup tries the layer itself, then climbs through ParentClass until NoLayer, so
// the most specific entry wins and one entry for a class serves the layers below it. If the whole
// chain has no entry, the result is DefaultValue, or EListError when UseDefaultValue is off.
THashTableBase::TValue TCustomLayerHash::GetValue(TKey Key) {
  if (!Hierarchical) return TCustomPointerBucketList::GetValue(Key);
  TV7_Layer L(Cardinal(Key & 0xFFFFFFFF));
  TValue Value = DefaultValue;
  for (TV7_Layer Probe = L;;) {
    if (Find(TKey(Probe.ID), Value)) return Value;
    Probe = Probe.ParentClass();
    if (Probe == TV7_Layer::NoLayer()) break;
  }
  if (!UseDefaultValue) throw EListError("Could not find value for Layer=" + L.ToString());
  return DefaultValue;
}

// A plain write ends the table's ownership of an object stored under this key, without deleting
// that object. Whoever overwrites it must see to the old one.
void TCustomLayerHash::SetValue(TKey Key, TValue Value) {
  TCustomPointerBucketList::SetValue(Key, Value);
  FObjects.erase(Key);
}

// Ownership goes with the entry: the returned value may be an object pointer that FreeValues will
// no longer delete, so the caller takes it over.
THashTableBase::TValue TCustomLayerHash::Remove(TKey Key) {
  TValue V = TCustomPointerBucketList::Remove(Key);
  FObjects.erase(Key);
  return V;
}

// Forgets owned objects without deleting them; FreeValues is the method that deletes.
void TCustomLayerHash::Clear() {
  TCustomPointerBucketList::Clear();
  FObjects.clear();
}

// Stores the pointer as the value and records the table as its owner. SetValue has to run first,
// because it erases any ownership record for the key. Register an object under one layer only,
// since FreeValues deletes once for each recorded key.
void TCustomLayerHash::SetObject(TV7_Layer L, TObject* Obj) {
  SetValue(L, TValue(reinterpret_cast<NativeInt>(Obj)));
  if (Obj && Exists(L)) FObjects[TKey(L.ID)] = Obj;
}

bool TCustomLayerHash::FreeValues() {
  // Values written through an iterator may have replaced an object: free only what is still there.
  std::unordered_map<TKey, TObject*> Objects;
  // Swapping the records out first leaves FObjects empty, so a second call finds nothing to
  // delete.
  Objects.swap(FObjects);
  for (auto& [Key, Obj] : Objects) {
    TValue Current;
    // The record alone is not proof: the entry may be gone or hold another value by now. Deletion
    // happens only if the stored value still equals the recorded pointer.
    if (Find(Key, Current) && Current == TValue(reinterpret_cast<NativeInt>(Obj))) {
      delete Obj;
      // The base version is enough here, as the ownership record has already been swapped out.
      // Writing 0 keeps a dangling pointer from staying in the table.
      TCustomPointerBucketList::SetValue(Key, 0);
    }
  }
  return true;
}

namespace {

/// A name-value list as the stored texts use it.
std::unique_ptr<TStringList> NewItemList(char Delimiter, char NameValueSeparator) {
  auto List = std::make_unique<TStringList>();
  List->SetDelimiter(Delimiter);
  List->SetNameValueSeparator(NameValueSeparator);
  return List;
}

}  // namespace

// Writes two header items, then one item for each entry made of the layer's save code and its
// value. With '=' and ',' a layer of code 5 and value 1 becomes "5=1". A nil table gives the
// headers alone, with "nil" as the class name. The separator comes before the delimiter here, the
// reverse of DeserializeLayerHash.
AnsiString SerializeLayerHash(TCustomLayerHash* Table, char NameValueSeparator, char Delimiter) {
  auto Items = NewItemList(Delimiter, NameValueSeparator);
  Items->SetValues("SerializeLayerHash.Version", "2");
  Items->SetValues("ClassName", Table ? Table->ClassName() : "nil");
  if (Table) {
    auto It = Table->CreateIterator();
    while (It->Next()) {
      TV7_Layer L(Cardinal(It->GetKey()));
      Items->Add(IntToStr(L.ToInteger_ForSave()) + NameValueSeparator + IntToStr(Int64(It->GetValue())));
    }
  }
  return Items->DelimitedText();
}

// Replaces the table's contents with the entries read from Text. Names are layer names if the list
// has a non-empty "Text" item, and integer save codes otherwise; SerializeLayerHash writes no such
// item, so its output is read by code. Mind the argument order: delimiter first, then separator.
void DeserializeLayerHash(TCustomLayerHash* Table, std::string_view Text, char Delimiter, char NameValueSeparator) {
  if (!Table) {
    AssertFailure();
    return;
  }
  auto Items = NewItemList(Delimiter, NameValueSeparator);
  Items->SetDelimitedText(Text);
  bool ByName = !Items->Values("Text").empty();
  // Read every entry before touching the table, so that a bad one leaves it as it was.
  std::vector<std::pair<TV7_Layer, THashTableBase::TValue>> Entries;
  for (Integer I = 0; I < Items->Count(); ++I) {
    Int64 Value;
    // Drops items whose value is no number, such as the ClassName header. The version header
    // passes this test with its value 2, but when reading by code it is dropped below because its
    // name is no integer.
    if (!TryStrToInt64(Items->ValueFromIndex(I), Value)) continue;
    AnsiString Name = Items->Names(I);
    TV7_Layer L;
    if (ByName) {
      L = TV7_Layer::FromString(Name);
      if (L == TV7_Layer::NoLayer()) continue;
    } else {
      Integer Code;
      if (!TryStrToInt(Name, Code)) continue;
      L = TV7_Layer::CreateFromInteger_ForSave(Code);
    }
    Entries.emplace_back(L, THashTableBase::TValue(Value));
  }
  // From here the old contents are gone, so whatever may raise while reading belongs above this
  // line.
  Table->Clear();
  for (auto& [L, V] : Entries) Table->SetValue(L, V);
}

// Compares the pairs without regard to order: (A, B) equals (B, A).
bool LayerPairsEqual(TV7_Layer L1A, TV7_Layer L1B, TV7_Layer L2A, TV7_Layer L2B) {
  return (L1A == L2A && L1B == L2B) || (L1A == L2B && L1B == L2A);
}

// An iteration callback that gathers the largest value in AInfo and never stops the walk. The
// caller seeds AInfo: starting at 0, the values 5, 0, 9 leave 9.
void MaxNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey, THashTableBase::TValue& AData, bool& AContinue) {
  AContinue = true;
  if (AData != 0 && AData > AInfo) AInfo = AData;
}

// Counterpart of MaxNonZeroInteger. AInfo must start at least as high as any expected value: from
// a large seed the values 5, 0, 9 leave 5, while a seed of 0 would stay 0 for positive values.
void MinNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey, THashTableBase::TValue& AData, bool& AContinue) {
  AContinue = true;
  if (AData != 0 && AData < AInfo) AInfo = AData;
}

}  // namespace qw

namespace qw {

QW_CLASS_IMPL(EPCB_LayerSetException, "RT_PCBProcs")
QW_CLASS_IMPL(TSetPartition, "RT_PCBProcs")
QW_CLASS_IMPL(TPCB_LayerSetBase, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerSetUtils, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerSetIterator, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerValueIterator, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerListIterator, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerUtils, "RT_PCBProcs")
QW_CLASS_IMPL(TPCBFactory, "RT_PCBProcs")

namespace {

using L7 = TV7_Layer;

// Partition tables are not hierarchical. Membership goes by the presence of the exact key, and the
// stored value is only a marker.
std::shared_ptr<TLayerHash> NewTable() { return std::make_shared<TLayerHash>(false, 0, 8); }

// Makes a separate table, so that later edits to one set do not show in the other. A missing table
// stays missing.
std::shared_ptr<TLayerHash> CopyTable(const std::shared_ptr<TLayerHash>& Source) {
  if (!Source) return nullptr;
  auto Copy = NewTable();
  auto It = Source->CreateIterator();
  while (It->Next()) Copy->SetValue(It->GetKey(), It->GetValue());
  return Copy;
}

/// Calls F with every layer of a table (a missing table has none).
template <class F>
void ForEachLayer(const std::shared_ptr<TLayerHash>& Table, F&& Fn) {
  if (!Table) return;
  TBucketListIterator It(Table.get());
  while (It.Next()) Fn(L7(Cardinal(It.GetKey())));
}

bool Holds(const std::shared_ptr<TLayerHash>& Table, L7 L) { return Table && Table->Exists(L); }

// Both arrays are indexed like FPartitions, so their order must match the partition indexes
// piSignal, piMechanical, piInternal and piStandard.
constexpr const char* PartitionTitles[4] = {"Signal Layers", "Mechanical Layers", "Internal Plane Layers",
                                            "Standard Layers"};
// These names are part of the stored text; changing one makes ReadFromString miss that partition
// in texts saved earlier.
constexpr const char* PartitionKeys[4] = {"Signal", "Mechanical", "Internal", "Standard"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layer hash routines that use sets and iterators

void CopyLayerHash(TCustomLayerHash* Source, TCustomPointerBucketList* Dest, IPCB_LayerSet* Filter) {
  if (!Source || !Dest) return;
  Dest->Resize(Source->Count());
  TBucketListIterator It(Source);
  while (It.Next())
    if (!Filter || Filter->Contains(L7(Cardinal(It.GetKey())))) Dest->SetValue(It.GetKey(), It.GetValue());
}

ComPtr<ILayerValueIterator> CreateLayerHashIterator(TCustomLayerHash* Table) {
  return ComPtr<ILayerValueIterator>(new TLayerValueIterator(Table));
}

// Tells whether all values, limited to ALayerSet if given, equal the first one. With no table or
// no matching entry there is nothing to differ, so the answer is true.
bool IsUniform(TCustomLayerHash* LayerHash, IPCB_LayerSet* ALayerSet) {
  if (!LayerHash) return true;
  ComPtr<ILayerValueIterator> It = CreateLayerHashIterator(LayerHash);
  if (ALayerSet) It->AddFilter_LayerSet(ALayerSet);
  if (!It->First()) return true;
  Pointer FirstValue = It->GetValue();
  while (It->Next())
    if (It->GetValue() != FirstValue) return false;
  return true;
}

// Fills MirrorArray with the layer that each layer changes into when the board is flipped. The
// fixed pairs and self-mirrored layers come first, and without a board they are all there is. The
// board's own stack and mechanical pairs are written afterwards and may overwrite them.
void GetMirrorLayers(IPCB_Board* Board, TLayerToLayer* MirrorArray) {
  if (!MirrorArray) {
    AssertFailure();
    return;
  }
  MirrorArray->Clear();
  // Writes both directions, so looking up either layer gives the other. With A equal to B the
  // layer maps to itself.
  auto Pair = [&](L7 A, L7 B) {
    MirrorArray->SetLayer(A, B);
    MirrorArray->SetLayer(B, A);
  };
  Pair(L7::TopLayer(), L7::BottomLayer());
  Pair(L7::TopOverlay(), L7::BottomOverlay());
  Pair(L7::TopPaste(), L7::BottomPaste());
  Pair(L7::TopSolder(), L7::BottomSolder());
  for (L7 L : {L7::MultiLayer(), L7::KeepOutLayer(), L7::DrillDrawing(), L7::DrillGuide()}) MirrorArray->SetLayer(L, L);
  if (!Board) return;

  // The electrical layers in stack order, mirrored end to end.
  std::vector<L7> Stack;
  ComPtr<IPCB_LayerObjectIterator> It = OleCheck(&IPCB_Board::ElectricalLayerIterator, Board);
  for (bool More = It && It->First(); More; More = It->Next())
    if (ComPtr<IPCB_LayerObject> Layer = It->LayerObject())
      Stack.push_back(OleCheck(&IPCB_LayerObject::V7_LayerID, Layer));
  // Runs to the middle, rounded up. Five layers give three rounds: 0 with 4, 1 with 3, and 2 with
  // itself; four layers give two rounds. A pair is written only if both ends are electrical.
  for (size_t I = 0, N = Stack.size(); I < N / 2 + N % 2; ++I)
    if (Stack[I].IsElectricalLayer() && Stack[N - 1 - I].IsElectricalLayer()) Pair(Stack[I], Stack[N - 1 - I]);

  // Each mechanical layer to its pair, or to itself.
  It = OleCheck(&IPCB_Board::MechanicalLayerIterator, Board);
  for (bool More = It && It->First(); More; More = It->Next()) {
    ComPtr<IPCB_LayerObject> Layer = It->LayerObject();
    if (!Layer) continue;
    L7 L = OleCheck(&IPCB_LayerObject::V7_LayerID, Layer);
    L7 Other = L;
    if (auto Mechanical = QueryPCB<IPCB_MechanicalLayer>(Layer.Get())) {
      L7 Paired;
      if (OleCheck(&IPCB_MechanicalLayer::GetState_PairedLayer, Mechanical, Paired)) Other = Paired;
    }
    // Writes one direction only; the partner gets its own entry when the iterator reaches it.
    MirrorArray->SetLayer(L, Other);
  }
}

// ---------------------------------------------------------------------------------------------
// Partitions

bool TSetPartition::Contains(L7 L) const {
  if (Holds(Includes, L)) return true;
  if (Holds(Excludes, L)) return false;
  return IncludeAll;
}

// While IncludeAll is off, members are listed in Includes. While it is on, the layer is in already
// unless it was excluded, so removing that exception is enough. IncludeAll must therefore have its
// final value before layers are added.
void TSetPartition::Include(L7 L) {
  if (!IncludeAll) {
    if (!Includes) Includes = NewTable();
    Includes->SetValue(L, 1);
  }
  if (Excludes) Excludes->Remove(L);
}

// Mirror image of Include: an exception is recorded only while IncludeAll is on, and otherwise the
// layer is just taken off the list of members.
void TSetPartition::Exclude(L7 L) {
  if (IncludeAll) {
    if (!Excludes) Excludes = NewTable();
    Excludes->SetValue(L, 1);
  }
  if (Includes) Includes->Remove(L);
}

// Drops both tables as well, so any individual choices made earlier are lost.
void TSetPartition::SetAll(bool All) {
  IncludeAll = All;
  Includes.reset();
  Excludes.reset();
}

// Copies the tables deeply. A plain assignment of a TSetPartition shares them, and a change
// through one would show in the other.
TSetPartition TSetPartition::Replicate() const {
  TSetPartition P;
  P.IncludeAll = IncludeAll;
  P.Includes = CopyTable(Includes);
  P.Excludes = CopyTable(Excludes);
  return P;
}

// ---------------------------------------------------------------------------------------------
// Layer sets

TPCB_LayerSetBase::TPCB_LayerSetBase(const TV6_LayerSet& LayerSet) { Include_36(LayerSet); }

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::New() { return ComPtr<IPCB_LayerSet>(new TPCB_LayerSetBase()); }

// Gets the implementation object behind an interface, nil for nil. The result holds no reference,
// so the caller must keep the set alive while using it.
TPCB_LayerSetBase* TPCB_LayerSetBase::Of(IPCB_LayerSet* Set) {
  if (!Set) return nullptr;
  // Combining needs the other set's partitions: a set of another implementation has none to give.
  ComPtr<ILayerSetObject> Object;
  if (!Supports(static_cast<IInterface*>(Set), Object) || !Object->GetObject())
    throw EPCB_LayerSetException("Layer set does not support ILayerSetObject");
  return Object->GetObject();
}

// Picks the one partition that is responsible for a layer. The family test comes last and sees
// only layers that the three kind tests turned down; a layer that fits nowhere asserts and gives
// nil, which callers must allow for.
TSetPartition* TPCB_LayerSetBase::PartitionOf(L7 L) {
  if (L.IsMechanicalLayer()) return &FPartitions[piMechanical];
  if (L.IsSignalLayer()) return &FPartitions[piSignal];
  if (L.IsInternalPlaneLayer()) return &FPartitions[piInternal];
  if (L.Family() == 0) return &FPartitions[piStandard];
  AssertFailure();
  return nullptr;
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::SetKind(TPartitionIndex I, bool All) {
  FPartitions[I].SetAll(All);
  return Self();
}

// Sets the whole signal partition, then puts top and bottom back as they were. If only the top
// layer was in, SetMidLayers(true) leaves every signal layer but the bottom one.
void TPCB_LayerSetBase::SetMidLayers(bool In) {
  // Must be read before SetAll, which discards the tables that hold the answer.
  bool Top = Contains(L7::TopLayer()), Bottom = Contains(L7::BottomLayer());
  FPartitions[piSignal].SetAll(In);
  for (auto [Layer, Member] : {std::pair{L7::TopLayer(), Top}, {L7::BottomLayer(), Bottom}}) {
    if (Member) FPartitions[piSignal].Include(Layer);
    else FPartitions[piSignal].Exclude(Layer);
  }
}

// The group ids are tested first because they stand for whole partitions and not for a single
// layer; any other id goes to its own partition.
void TPCB_LayerSetBase::SetLayer(L7 L, bool In) {
  if (L == L7::AllLayers()) {
    for (TSetPartition& P : FPartitions) P.SetAll(In);
  } else if (L == L7::ElectricalLayers()) {
    FPartitions[piSignal].SetAll(In);
    FPartitions[piInternal].SetAll(In);
  } else if (L == L7::SignalLayers()) {
    FPartitions[piSignal].SetAll(In);
  } else if (L == L7::InternalPlaneLayers()) {
    FPartitions[piInternal].SetAll(In);
  } else if (L == L7::MechanicalLayers()) {
    FPartitions[piMechanical].SetAll(In);
  } else if (L == L7::MidLayers()) {
    SetMidLayers(In);
  } else if (TSetPartition* P = PartitionOf(L)) {
    if (In) P->Include(L);
    else P->Exclude(L);
  }
}

// A group id counts as contained only when the whole group is, judged by how the partition is
// stored and not by counting its layers.
Boolean TPCB_LayerSetBase::Contains(const L7& L) {
  const TSetPartition& Signal = FPartitions[piSignal];
  if (L == L7::AllLayers()) return IsAllLayers();
  if (L == L7::ElectricalLayers()) return Signal.IsFull() && FPartitions[piInternal].IsFull();
  if (L == L7::SignalLayers()) return Signal.IsFull();
  if (L == L7::InternalPlaneLayers()) return FPartitions[piInternal].IsFull();
  if (L == L7::MechanicalLayers()) return FPartitions[piMechanical].IsFull();
  if (L == L7::MidLayers()) {
    // Mid layers listed one by one do not count as the group; the signal partition has to be in
    // IncludeAll mode, with no exceptions besides top and bottom.
    if (!Signal.IncludeAll) return false;
    bool Only = true;
    ForEachLayer(Signal.Excludes, [&](L7 X) { Only = Only && (X.IsTopLayer() || X.IsBottomLayer()); });
    return Only;
  }
  TSetPartition* P = PartitionOf(L);
  return P && P->Contains(L);
}

// Starts with Next, so it takes the layers from the iterator's current position on and leaves the
// iterator used up.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include(IPCB_LayerIterator* L) {
  if (L)
    while (L->Next()) SetLayer(L->Layer(), true);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include_5(const L7& L) {
  SetLayer(L, true);
  return Self();
}

void TPCB_LayerSetBase::SetPartitions(const TLayerPartitionSet& P, bool In) {
  for (TLayerPartition Partition : P) {
    // Values past the last known partition are reported and passed over, and the rest of the set
    // is still applied.
    if (Partition > eV7_DRCDetailLayer) {
      AssertFailure();
      continue;
    }
    SetLayer(L7::FromPartition(Partition), In);
  }
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include_6(const TLayerPartitionSet& P) {
  SetPartitions(P, true);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::IncludeA(std::span<L7 const> L) {
  for (L7 Layer : L) SetLayer(Layer, true);
  return Self();
}

// Because a nil set stands for all layers, passing nil makes this set full.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include_8(IPCB_LayerSet* S) {
  ComPtr<IPCB_LayerSet> U = Union(this, S);
  TPCB_LayerSetBase* R = Of(U.Get());
  // Shares the tables of the union instead of copying them. That does no harm, as the temporary
  // union is dropped on return.
  FPartitions = R->FPartitions;
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Exclude(const L7& L) {
  SetLayer(L, false);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::ExcludeA(std::span<L7 const> L) {
  for (L7 Layer : L) SetLayer(Layer, false);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Exclude_11(const TLayerPartitionSet& P) {
  SetPartitions(P, false);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::ExcludeAllLayers() {
  for (TSetPartition& P : FPartitions) P.SetAll(false);
  return Self();
}

Boolean TPCB_LayerSetBase::IsFinite() {
  // A partition of all layers but a few exceptions is as infinite as a full one.
  for (const TSetPartition& P : FPartitions)
    if (P.IncludeAll) return false;
  return true;
}

// Only a finite set can be walked, since the members of an IncludeAll partition are not listed
// anywhere; check IsFinite first. The iterator shares the tables with the set, so it stays usable
// after the set is gone, but edits to the set meanwhile reach the tables being walked.
ComPtr<IPCB_LayerIterator> TPCB_LayerSetBase::LayerIterator() {
  if (!IsFinite()) throw EPCB_LayerSetException("Iterating an infinite layer set");
  std::vector<std::shared_ptr<TLayerHash>> Tables;
  for (const TSetPartition& P : FPartitions) Tables.push_back(P.Includes);
  return ComPtr<IPCB_LayerIterator>(new TLayerSetIterator(std::move(Tables)));
}

// A finite set gives whatever its iterator yields first, which follows table order and not layer
// number. An infinite set cannot be iterated, so candidates are probed with Contains instead.
L7 TPCB_LayerSetBase::GetFirstLayer() {
  if (IsEmpty()) return L7::NoLayer();
  if (IsFinite()) {
    ComPtr<IPCB_LayerIterator> It = LayerIterator();
    return It->Next() ? It->Layer() : L7::NoLayer();
  }
  // Preferred answers for an infinite set, in this order. A set of all layers but internal plane 1
  // gives mechanical layer 1.
  for (L7 L : {L7::InternalPlaneLayer(1), L7::MechanicalLayer(1), L7::TopOverlay(), L7::TopLayer()})
    if (Contains(L)) return L;
  // Otherwise the first member in partition order, so that the answer is always in the set.
  for (TLayerPartition P = eV7_NoLayer; P <= eV7_DRCDetailLayer; P = TLayerPartition(P + 1))
    for (L7 L : PossibleLayers(P))
      if (Contains(L)) return L;
  // Next come layers listed explicitly in a partition, which may lie outside the ranges that
  // PossibleLayers gives.
  for (const TSetPartition& P : FPartitions) {
    L7 Found = L7::NoLayer();
    bool Have = false;
    ForEachLayer(P.Includes, [&](L7 L) {
      if (!Have) Found = L, Have = true;
    });
    if (Have) return Found;
  }
  // Last resort for numbers that PossibleLayers does not reach: each of the three kinds is probed
  // from 17 up to 65535, stopping at the first member.
  for (L7 (*Create)(Int64) : {&L7::SignalLayer, &L7::InternalPlaneLayer, &L7::MechanicalLayer})
    for (Int64 N = 17; N <= 65535; ++N)
      if (L7 L = Create(N); Contains(L)) return L;
  return L7::NoLayer();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::IncludeAllLayers() {
  for (TPartitionIndex I : {piStandard, piInternal, piMechanical, piSignal}) FPartitions[I].SetAll(true);
  return Self();
}

Boolean TPCB_LayerSetBase::ContainsInternalPlaneLayers() {
  const TSetPartition& P = FPartitions[piInternal];
  return P.IncludeAll || (P.Includes && P.Includes->Count() > 0);
}

Boolean TPCB_LayerSetBase::IsAllLayers() {
  for (const TSetPartition& P : FPartitions)
    if (!P.IsFull()) return false;
  return true;
}

Boolean TPCB_LayerSetBase::IsEmpty() {
  for (const TSetPartition& P : FPartitions)
    if (!P.IsEmpty()) return false;
  return true;
}

// Unlike the assignment in Include_8, this copies the tables, because both sets live on and may be
// edited separately.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Replicate() {
  auto* R = new TPCB_LayerSetBase();
  ComPtr<IPCB_LayerSet> Result(static_cast<IPCB_LayerSet*>(R));
  for (size_t I = 0; I < FPartitions.size(); ++I) R->FPartitions[I] = FPartitions[I].Replicate();
  return Result;
}

// Flips the mode of each partition and turns its exceptions around. The set {Top} becomes
// everything but Top, and everything but Top becomes {Top}.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Complement(IPCB_LayerSet* SetA) {
  TPCB_LayerSetBase* A = Of(SetA);
  auto* R = new TPCB_LayerSetBase();
  ComPtr<IPCB_LayerSet> Result(static_cast<IPCB_LayerSet*>(R));
  if (!A) return Result;  // nil stands for all layers
  for (size_t I = 0; I < A->FPartitions.size(); ++I) {
    const TSetPartition& S = A->FPartitions[I];
    TSetPartition& P = R->FPartitions[I];
    // Set before the loops below, because Include and Exclude record a layer only in the mode that
    // needs it.
    P.IncludeAll = !S.IncludeAll;
    if (!S.IncludeAll) ForEachLayer(S.Includes, [&](L7 L) { P.Exclude(L); });
    else ForEachLayer(S.Excludes, [&](L7 L) { P.Include(L); });
  }
  return Result;
}

// A nil operand stands for all layers and so changes nothing: the result is a copy of the other
// set, or the full set if both are nil. The result is always a new set.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Intersection(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  TPCB_LayerSetBase *A = Of(SetA), *B = Of(SetB);
  if (!A && !B) return New()->IncludeAllLayers();
  if (!A) return B->Replicate();
  if (!B) return A->Replicate();
  auto* R = new TPCB_LayerSetBase();
  ComPtr<IPCB_LayerSet> Result(static_cast<IPCB_LayerSet*>(R));
  for (size_t I = 0; I < R->FPartitions.size(); ++I) {
    const TSetPartition &PA = A->FPartitions[I], &PB = B->FPartitions[I];
    TSetPartition& P = R->FPartitions[I];
    // The result is open-ended only if both sides are. Otherwise the members come from the listed
    // side, or from the layers listed on both sides.
    P.IncludeAll = PA.IncludeAll && PB.IncludeAll;
    if (!P.IncludeAll) {
      if (PA.IncludeAll) ForEachLayer(PB.Includes, [&](L7 L) { P.Include(L); });
      else if (PB.IncludeAll) ForEachLayer(PA.Includes, [&](L7 L) { P.Include(L); });
      else
        ForEachLayer(PA.Includes, [&](L7 L) {
          if (Holds(PB.Includes, L)) P.Include(L);
        });
    }
    // Exclusions come last so that they also strike members just included. All but {3, 5}
    // intersected with {5, 7} first takes 5 and 7, then loses 5 and keeps 7.
    ForEachLayer(PA.Excludes, [&](L7 L) { P.Exclude(L); });
    ForEachLayer(PB.Excludes, [&](L7 L) { P.Exclude(L); });
  }
  return Result;
}

// A nil operand makes the result the full set, since nil stands for all layers.
ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Union(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  TPCB_LayerSetBase *A = Of(SetA), *B = Of(SetB);
  if (!A || !B) return New()->IncludeAllLayers();
  auto* R = new TPCB_LayerSetBase();
  ComPtr<IPCB_LayerSet> Result(static_cast<IPCB_LayerSet*>(R));
  for (size_t I = 0; I < R->FPartitions.size(); ++I) {
    const TSetPartition &PA = A->FPartitions[I], &PB = B->FPartitions[I];
    TSetPartition& P = R->FPartitions[I];
    P.IncludeAll = PA.IncludeAll || PB.IncludeAll;
    if (!P.IncludeAll) {
      ForEachLayer(PA.Includes, [&](L7 L) { P.Include(L); });
      ForEachLayer(PB.Includes, [&](L7 L) { P.Include(L); });
    } else if (PA.IncludeAll != PB.IncludeAll) {
      // One side is open-ended and the other is a list. The exclusions are copied first, then the
      // listed layers cancel those they cover: all but {3, 5} joined with {5, 7} leaves all but
      // {3}.
      const TSetPartition &All = PA.IncludeAll ? PA : PB, &Other = PA.IncludeAll ? PB : PA;
      ForEachLayer(All.Excludes, [&](L7 L) { P.Exclude(L); });
      ForEachLayer(Other.Includes, [&](L7 L) { P.Include(L); });
    } else {
      // With both sides open-ended, a layer is missing from the union only if both exclude it.
      ForEachLayer(PA.Excludes, [&](L7 L) {
        if (Holds(PB.Excludes, L)) P.Exclude(L);
      });
    }
  }
  return Result;
}

// Two sets are equal when neither has a member outside the other. A nil argument compares this set
// with all layers.
Boolean TPCB_LayerSetBase::EqualTo(IPCB_LayerSet* ALayerSet) {
  return Intersection(this, Complement(ALayerSet).Get())->IsEmpty() &&
         Intersection(ALayerSet, Complement(this).Get())->IsEmpty();
}

// The temporary set lives until the end of the full expression, so the raw pointer from Get stays
// valid during the comparison.
Boolean TPCB_LayerSetBase::EqualTo_34(const TLayerPartitionSet& P) { return EqualTo(New()->Include_6(P).Get()); }

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include_36(const TV6_LayerSet& S) {
  for (TV6_Layer L : S) SetLayer(L7::FromV6(L), true);
  return Self();
}

ComPtr<IPCB_LayerSet> TPCB_LayerSetBase::Include_37(TV6_Layer L) {
  SetLayer(L7::FromV6(L), true);
  return Self();
}

WideString TPCB_LayerSetBase::ToString() {
  AnsiString Text;
  for (size_t I = 0; I < FPartitions.size(); ++I) {
    const TSetPartition& P = FPartitions[I];
    Text += PartitionTitles[I];
    Text += P.IncludeAll ? " Include All : Exceptions\r\n" : " Exclude All : Exceptions\r\n";
    ForEachLayer(P.Includes, [&](L7 L) { Text += " + " + L.ToString() + "\r\n"; });
    ForEachLayer(P.Excludes, [&](L7 L) { Text += " - " + L.ToString() + "\r\n"; });
  }
  return Utf8ToWide(Text);
}

// Writes for each partition its mode and then whichever tables exist. The outer list uses '_' and
// '~' while the nested table texts use ',' and '=', so the two levels can be told apart when read
// back.
AnsiString TPCB_LayerSetBase::SerializeToString() {
  auto Items = NewItemList('_', '~');
  for (size_t I = 0; I < FPartitions.size(); ++I) {
    const TSetPartition& P = FPartitions[I];
    AnsiString Key = PartitionKeys[I];
    Items->Add(Key + ".All~" + BoolToStr(P.IncludeAll));
    if (P.Includes) Items->Add(Key + ".Include~" + SerializeLayerHash(P.Includes.get(), '=', ','));
    if (P.Excludes) Items->Add(Key + ".Exclude~" + SerializeLayerHash(P.Excludes.get(), '=', ','));
  }
  return Items->DelimitedText();
}

// Replaces the whole set with what Text describes, mirroring SerializeToString; both must use the
// same separators on both levels.
void TPCB_LayerSetBase::ReadFromString(std::string_view Text) {
  auto Items = NewItemList('_', '~');
  Items->SetDelimitedText(Text);
  auto ValueOf = [&](const AnsiString& Name) { return Items->Values(Name); };
  // Build the partitions aside: a bad entry raises before the set changes.
  std::array<TSetPartition, 4> Read;
  for (size_t I = 0; I < Read.size(); ++I) {
    AnsiString Key = PartitionKeys[I];
    bool All;
    // Without a readable mode the partition keeps its initial state, and its Include and Exclude
    // items are ignored.
    if (!TryStrToBool(ValueOf(Key + ".All"), All)) continue;
    Read[I].IncludeAll = All;
    for (auto [Suffix, Table] : {std::pair{".Include", &Read[I].Includes}, {".Exclude", &Read[I].Excludes}}) {
      AnsiString Value = ValueOf(Key + Suffix);
      if (Value.empty()) continue;
      *Table = NewTable();
      DeserializeLayerHash(Table->get(), Value, ',', '=');
    }
  }
  FPartitions = std::move(Read);
}

// ---------------------------------------------------------------------------------------------
// The set algebra and predefined sets

ComPtr<IPCB_LayerSet> TLayerSetUtils::Factory(const L7& L) { return TPCB_LayerSetBase::New()->Include_5(L); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::Factory_4(const TLayerPartitionSet& P) {
  return TPCB_LayerSetBase::New()->Include_6(P);
}
ComPtr<IPCB_LayerSet> TLayerSetUtils::FactoryA(std::span<L7 const> Ls) {
  return TPCB_LayerSetBase::New()->IncludeA(Ls);
}
ComPtr<IPCB_LayerSet> TLayerSetUtils::Factory_6(const TV6_LayerSet& S) {
  return TPCB_LayerSetBase::New()->Include_36(S);
}
ComPtr<IPCB_LayerSet> TLayerSetUtils::Factory_7(IPCB_LayerIterator* I) { return TPCB_LayerSetBase::New()->Include(I); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::Complement(IPCB_LayerSet* SetA) { return TPCB_LayerSetBase::Complement(SetA); }

ComPtr<IPCB_LayerSet> TLayerSetUtils::Union(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  return TPCB_LayerSetBase::Union(SetA, SetB);
}

ComPtr<IPCB_LayerSet> TLayerSetUtils::Intersection(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  return TPCB_LayerSetBase::Intersection(SetA, SetB);
}

Boolean TLayerSetUtils::AreDisjoint(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  return TPCB_LayerSetBase::Intersection(SetA, SetB)->IsEmpty();
}

// The same test as EqualTo, but either side may be nil and then stands for all layers.
Boolean TLayerSetUtils::Equal(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) {
  return AreDisjoint(Complement(SetA).Get(), SetB) && AreDisjoint(SetA, Complement(SetB).Get());
}

ComPtr<IPCB_LayerSet> TLayerSetUtils::EmptySet() { return TPCB_LayerSetBase::New(); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::CreateLayerSet() { return TPCB_LayerSetBase::New(); }

// Adds the layers with raw ids 75 to 82, eight in all, each through the normal routing to its
// partition.
ComPtr<IPCB_LayerSet> TLayerSetUtils::NonEditableLayers() {
  ComPtr<IPCB_LayerSet> S = TPCB_LayerSetBase::New();
  for (Cardinal L = 75; L <= 82; ++L) S->Include_5(L7(L));
  return S;
}

ComPtr<IPCB_LayerSet> TLayerSetUtils::InternalPlaneLayers() {
  return TPCB_LayerSetBase::New()->IncludeInternalPlaneLayers();
}
ComPtr<IPCB_LayerSet> TLayerSetUtils::AllLayers() { return TPCB_LayerSetBase::New()->IncludeAllLayers(); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::SignalLayers() { return TPCB_LayerSetBase::New()->IncludeSignalLayers(); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::StandardLayers() { return TPCB_LayerSetBase::New()->IncludeStandardLayers(); }
ComPtr<IPCB_LayerSet> TLayerSetUtils::MechanicalLayers() { return TPCB_LayerSetBase::New()->IncludeMechanicalLayers(); }

ComPtr<IPCB_LayerSet> TLayerSetUtils::SerializeFromString(const AnsiString& Str) {
  auto* S = new TPCB_LayerSetBase();
  ComPtr<IPCB_LayerSet> Result(static_cast<IPCB_LayerSet*>(S));
  S->ReadFromString(Str);
  return Result;
}

AnsiString TLayerSetUtils::SerializeToString(IPCB_LayerSet* ALayerSet) {
  return ALayerSet ? ALayerSet->SerializeToString() : AnsiString();
}

// ---------------------------------------------------------------------------------------------
// Layer iterators

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddToFilter(IPCB_LayerSet* Layers) {
  // Union treats nil as all layers, so the first filter has to be joined to an empty set;
  // otherwise it would let everything through.
  if (!Filter) Filter = LayerSetUtils()->CreateLayerSet();
  // Union returns a new set, so a set handed in earlier through AddFilter_LayerSet is not
  // modified.
  Filter = TPCB_LayerSetBase::Union(Filter.Get(), Layers);
  return Self();
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_SignalLayers() {
  return AddToFilter(LayerSetUtils()->SignalLayers().Get());
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_ElectricalLayers() {
  TLayerPartitionSet P{eV7_TopLayer, eMidLayers, eV7_BottomLayer, eInternalPlaneLayers};
  return AddToFilter(LayerSetUtils()->Factory_4(P).Get());
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_InternalPlaneLayers() {
  return AddToFilter(LayerSetUtils()->InternalPlaneLayers().Get());
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_MechanicalLayers() {
  return AddToFilter(LayerSetUtils()->MechanicalLayers().Get());
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_MiscLayers() {
  TLayerPartitionSet P{eV7_NoLayer};
  for (Integer I = eV7_TopOverlay; I <= eV7_DRCDetailLayer; ++I) P.Include(TLayerPartition(I));
  return AddToFilter(LayerSetUtils()->Factory_4(P).Get());
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_LayerSet(IPCB_LayerSet* ALayerSet) {
  // Replaces the filters gathered so far, where the filters for layer kinds add to them. The
  // caller's set itself is kept, not a copy.
  Filter = ALayerSet;
  return Self();
}

template <class Intf>
ComPtr<IPCB_LayerIterator> TLayerIteratorOf<Intf>::AddFilter_LayerSet_13(const TLayerPartitionSet& P) {
  Filter = LayerSetUtils()->Factory_4(P);
  return Self();
}

// The member templates are defined in this source file, so each interface that uses them needs its
// instantiation here.
template class TLayerIteratorOf<IPCB_LayerIterator>;
template class TLayerIteratorOf<IPCB_LayerListIterator>;
template class TLayerIteratorOf<ILayerValueIterator>;

// Moves to the first entry of the next table that has one, skipping missing and empty tables. For
// missing, empty, {a, b} it stops at index 2 on a. Clearing FCurrent at the end marks the
// iteration as finished.
bool TLayerSetIterator::Advance() {
  for (;;) {
    ++FTableIndex;
    if (FTableIndex >= Integer(FTables.size())) {
      FCurrent.reset();
      return false;
    }
    if (!FTables[size_t(FTableIndex)]) continue;
    FCurrent = std::make_unique<TBucketListIterator>(FTables[size_t(FTableIndex)].get());
    if (FCurrent->First()) return true;
  }
}

Boolean TLayerSetIterator::Next() {
  for (;;) {
    if (BeforeFirst) {
      BeforeFirst = false;
      FTableIndex = -1;
      if (!Advance()) return false;
    } else {
      if (!FCurrent) return false;
      // Advance already stands on the first entry of the new table, so there must be no further
      // Next before the filter test.
      if (!FCurrent->Next() && !Advance()) return false;
    }
    if (Accept(Layer())) return true;
  }
}

TV7_Layer TLayerSetIterator::Layer() { return FCurrent ? L7(Cardinal(FCurrent->GetKey())) : L7::NoLayer(); }

Boolean TLayerValueIterator::Next() {
  for (;;) {
    bool Found;
    if (BeforeFirst) {
      BeforeFirst = false;
      Found = FItems.First();
    } else {
      Found = FItems.Next();
    }
    if (!Found) return false;
    if (Accept(Layer())) return true;
  }
}

ComPtr<IPCB_LayerListIterator> CreateLayerListIterator(std::vector<TV7_Layer> Layers) {
  return ComPtr<IPCB_LayerListIterator>(new TLayerListIterator(std::move(Layers)));
}

void TLayerListIterator::Start() {
  FIndex = FForward ? 0 : Integer(FLayers.size()) - 1;
  BeforeFirst = false;
}

// The index stops one step past the end, at Count going forward or -1 going backward, so repeated
// calls keep returning false and Layer gives NoLayer.
Boolean TLayerListIterator::Next() {
  for (;;) {
    Integer Count = Integer(FLayers.size());
    if (BeforeFirst) Start();
    else if (FForward) {
      if (FIndex < Count) ++FIndex;
    } else if (FIndex >= 0) {
      --FIndex;
    }
    if (FIndex < 0 || FIndex >= Count) return false;
    if (Accept(FLayers[size_t(FIndex)])) return true;
  }
}

TV7_Layer TLayerListIterator::Layer() {
  return FIndex >= 0 && FIndex < Integer(FLayers.size()) ? FLayers[size_t(FIndex)] : L7::NoLayer();
}

// Before the first Next, this works out where the walk will begin. With three layers that is 0
// going forward and 2 going backward.
Integer TLayerListIterator::GetIndex() {
  if (BeforeFirst) {
    Start();
    BeforeFirst = true;  // still before the first layer: only the position is known
  }
  return FIndex;
}

// ---------------------------------------------------------------------------------------------
// Layer utilities, the factory and the shared service objects

std::vector<L7> PossibleLayers(TLayerPartition Partition) {
  std::vector<L7> Out;
  auto Numbered = [&](L7 (*Create)(Int64), Integer Last) {
    for (Integer N = 1; N <= Last; ++N) Out.push_back(Create(N));
  };
  switch (Partition) {
    case eMidLayers: Numbered(&L7::MidLayer, 30); break;
    case eInternalPlaneLayers: Numbered(&L7::InternalPlaneLayer, 16); break;
    case eMechanicalLayers: Numbered(&L7::MechanicalLayer, 32); break;
    default: Out.push_back(L7::FromPartition(Partition)); break;
  }
  return Out;
}

HRESULT TLayerUtils::ToString(const L7& L, WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(L.ToString()); });
}

HRESULT TLayerUtils::IsMidLayer(const L7& L, Boolean* Result) {
  return SafeCall([&] { *Result = L.IsMidLayer(); });
}

HRESULT TLayerUtils::IsMechanicalLayer(const L7& L, Boolean* Result) {
  return SafeCall([&] { *Result = L.IsMechanicalLayer(); });
}

HRESULT TLayerUtils::IsInternalPlaneLayer(const L7& L, Boolean* Result) {
  return SafeCall([&] { *Result = L.IsInternalPlaneLayer(); });
}

// Finds the lowest-numbered layer of a kind that is not in the given set. With mid layers 1 and 2
// taken it gives mid layer 3. The result is NoLayer when all are taken or the kind has no numbered
// layers.
HRESULT TLayerUtils::FirstLayerInRange(TLayerPartition LayerType, IPCB_LayerSet* UnAvaiableLayers, L7* Result) {
  return SafeCall([&] {
    *Result = L7::NoLayer();
    if (!UnAvaiableLayers) return;  // every layer counts as unavailable
    if (LayerType != eMidLayers && LayerType != eInternalPlaneLayers && LayerType != eMechanicalLayers) return;
    for (L7 L : PossibleLayers(LayerType))
      if (!UnAvaiableLayers->Contains(L)) {
        *Result = L;
        return;
      }
  });
}

// Lists the layers of all partitions in partition order. Detach hands the reference to the caller,
// who has to release it.
HRESULT TLayerUtils::LayerIterator_PossibleVelmontLayers(IPCB_LayerListIterator** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    std::vector<L7> Layers;
    for (Integer P = eV7_NoLayer; P <= eV7_DRCDetailLayer; ++P)
      for (L7 L : PossibleLayers(TLayerPartition(P))) Layers.push_back(L);
    ComPtr<IPCB_LayerListIterator> It = CreateLayerListIterator(std::move(Layers));
    It->SetForward(true);
    *Result = It.Detach();
  });
}

// The result is cleared before the guarded call, so it stays nil if creation fails. On success the
// caller owns the reference; the other CreateLayerSet variants work the same way.
HRESULT TPCBFactory::CreateLayerSet(IPCB_LayerSet** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = LayerSetUtils()->EmptySet().Detach(); });
}

HRESULT TPCBFactory::CreateLayerSet_4(const L7& L, IPCB_LayerSet** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = LayerSetUtils()->Factory(L).Detach(); });
}

ComPtr<IPCB_LayerSet> TPCBFactory::AllLayers() { return LayerSetUtils()->AllLayers(); }
ComPtr<IPCB_LayerSet> TPCBFactory::SignalLayers() { return LayerSetUtils()->SignalLayers(); }

HRESULT TPCBFactory::CreateLayerSet_7(const TLayerPartitionSet& P, IPCB_LayerSet** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = LayerSetUtils()->Factory_4(P).Detach(); });
}

HRESULT TPCBFactory::CreateLayerSet_8(const TV6_LayerSet& S, IPCB_LayerSet** Result) {
  *Result = nullptr;
  return SafeCall([&] { *Result = LayerSetUtils()->Factory_6(S).Detach(); });
}

namespace {
ComPtr<IPCB_Factory> GFactory;
ComPtr<IPCB_LayerSetUtils> GLayerSetUtils;
ComPtr<IPCB_LayerUtils> GLayerUtils;
}  // namespace

// Creates the object on first use. The pointer returned is borrowed: it carries no reference of
// its own, so it must not be used after Finalize_RT_PCBProcs unless the caller has taken one.
IPCB_Factory* PCBFactory() {
  if (!GFactory) GFactory = new TPCBFactory();
  return GFactory.Get();
}

IPCB_LayerSetUtils* LayerSetUtils() {
  if (!GLayerSetUtils) GLayerSetUtils = new TLayerSetUtils();
  return GLayerSetUtils.Get();
}

IPCB_LayerUtils* LayerUtils() {
  if (!GLayerUtils) GLayerUtils = new TLayerUtils();
  return GLayerUtils.Get();
}

// Sets the number of decimals shown for each unit: always 3 for imperial, and for metric the
// stored option. The current metric setting serves as the default, so it survives a missing
// client, reader or option.
void Initialize_RT_PCBProcs() {
  Integer Digits = FractionalDigits(eMetric);
  if (ComPtr<IClient> C = Client()) {
    // Options that cannot be read leave the digits as they are.
    try {
      ComPtr<IOptionsManager> Options = OleCheck(&IClient::GetOptionsManager, C);
      ComPtr<IOptionsReader> Reader = Options ? OleCheck(&IOptionsManager::GetOptionsReader, Options,
                                                         WideString(u"Brevka"), Utf8ToWide(GetIniFileName()))
                                              : nullptr;
      if (Reader)
        Digits = OleCheck(&IOptionsReader::ReadInteger, Reader, WideString(u"SystemOptions"),
                          WideString(u"FractionalDigits_mm"), Digits);
    } catch (const Exception&) {}
  }
  SetFractionalDigits(eImperial, 3);
  SetFractionalDigits(eMetric, Digits);
}

// Releases the references held here; an object that someone else still references lives on. A
// later call to an accessor would create a new object, so this belongs at the very end.
void Finalize_RT_PCBProcs() {
  GFactory.Reset();
  GLayerSetUtils.Reset();
  GLayerUtils.Reset();
}

}  // namespace qw
