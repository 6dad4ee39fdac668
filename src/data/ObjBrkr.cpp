// The simple object broker.
#include "data/ObjBrkr.h"

#include <random>

#include "base/Streams.h"
#include "base/VarArray.h"
#include "data/SConnect.h"

namespace qw {

// Keeps a list of servers and picks one by name for a caller that needs a connection. An item is
// eligible while it is enabled and not marked failed; GetComputerForGUID picks among those, and
// SetConnectStatus feeds the connection result back so that later picks skip or readmit that
// server. The list also converts to and from a Variant array, which the stream methods wrap in a
// data block.
QW_CLASS_IMPL(EBrokerException, "ObjBrkr")
QW_CLASS_IMPL(TServerItem, "ObjBrkr")
QW_CLASS_IMPL(TServerCollection, "ObjBrkr")
QW_CLASS_IMPL(TSimpleObjectBroker, "ObjBrkr")

TServerCollection::TServerCollection(TComponent* AOwner)
    : TCollection(TServerItem::StaticClass()), FOwner(AOwner) {}

namespace {

bool Usable(const TServerItem* Item) { return Item->Enabled() && !Item->HasFailed(); }

}  // namespace

AnsiString TServerCollection::GetBalancedName() {
  std::vector<TServerItem*> Candidates;
  for (Integer I = 0; I < Count(); ++I)
    if (Usable(Items(I))) Candidates.push_back(Items(I));
  // An empty list must leave here, since size() - 1 below would wrap around; the empty name
  // becomes an exception in GetComputerForGUID.
  if (Candidates.empty()) return {};
  static std::mt19937 Generator{std::random_device{}()};
  // Both bounds are inclusive, so three candidates draw an index from 0 to 2.
  return Candidates[std::uniform_int_distribution<size_t>(0, Candidates.size() - 1)(Generator)]->ComputerName();
}

// Keeps no position between calls: the first usable item in list order is returned until it is
// disabled or marked failed.
AnsiString TServerCollection::GetNextName() {
  for (Integer I = 0; I < Count(); ++I)
    if (Usable(Items(I))) return Items(I)->ComputerName();
  return {};
}

TServerItem* TServerCollection::FindServer(std::string_view ComputerName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->ComputerName(), ComputerName)) return Items(I);
  return nullptr;
}

TSimpleObjectBroker::TSimpleObjectBroker(TComponent* AOwner)
    : TComponent(AOwner), FServers(std::make_unique<TServerCollection>(this)) {}

TSimpleObjectBroker::~TSimpleObjectBroker() = default;

AnsiString TSimpleObjectBroker::GetComputerForGUID() {
  AnsiString Name = FLoadBalanced ? FServers->GetBalancedName() : FServers->GetNextName();
  if (Name.empty()) throw EBrokerException("Unable to find an available server");
  return Name;
}

void TSimpleObjectBroker::SetConnectStatus(std::string_view ComputerName, bool Success) {
  // A success clears an earlier failure mark; a name not in the list is ignored.
  if (TServerItem* Item = FServers->FindServer(ComputerName)) Item->SetHasFailed(!Success);
}

Variant TSimpleObjectBroker::ServerData() const {
  std::vector<Variant> Items;
  for (Integer I = 0; I < FServers->Count(); ++I) {
    const TServerItem* S = FServers->Items(I);
    // SetServerData reads these by position, so the order must match there. The failure mark is
    // not carried over.
    Items.push_back(VarArrayOf({S->ComputerName(), S->Port(), S->Enabled()}));
  }
  return VarArrayOf(Items);
}

void TSimpleObjectBroker::SetServerData(const Variant& Value) {
  if (!VarIsArray(Value)) throw EBrokerException("Invalid server data");
  FServers->Clear();
  for (Integer I = VarArrayLowBound(Value, 1); I <= VarArrayHighBound(Value, 1); ++I) {
    const Variant Item = VarArrayGet(Value, {I});
    // Bounds 0..2 differ by 2 and pass as three fields; 0..1 differ by 1 and are rejected.
    if (!VarIsArray(Item) || VarArrayHighBound(Item, 1) - VarArrayLowBound(Item, 1) < 2)
      throw EBrokerException("Invalid server data");
    const Integer L = VarArrayLowBound(Item, 1);
    TServerItem* S = FServers->Add();
    S->SetComputerName(VarArrayGet(Item, {L}).AsString());
    S->SetPort(VarArrayGet(Item, {L + 1}).AsInteger());
    S->SetEnabled(VarArrayGet(Item, {L + 2}).AsBoolean());
  }
}

void TSimpleObjectBroker::SaveToStream(TStream* Stream) const {
  TDataBlock Block;
  Block.SetSignature(CallSig);
  Block.WriteVariant(ServerData());
  const std::string Frame = Block.Frame();
  Stream->WriteBuffer(Frame.data(), Integer(Frame.size()));
}

void TSimpleObjectBroker::LoadFromStream(TStream* Stream) {
  // A short read counts as failure, so the callback succeeds only when all N bytes arrive.
  TDataBlockPtr Block = ReadDataBlock([Stream](void* To, size_t N) { return Stream->Read(To, Integer(N)) == Integer(N); });
  if (!Block) throw EBrokerException("Invalid server data");
  try {
    SetServerData(Block->ReadVariant());
  } catch (const EInterpreterError&) {
    throw EBrokerException("Invalid server data");
  }
}

}  // namespace qw
