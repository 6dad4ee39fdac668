// Connections, the flat lists of a dataset's definitions and fields, and the dataset designer.
#include <algorithm>

#include "data/DB.h"

namespace qw {

// Keeps flat name lists of a dataset's definitions and fields, switches connections on and off,
// and closes a dataset while it is being designed. Each list lookup first compares the list with
// the dataset and refills it when they differ, so callers need not announce changes. A connection
// closes its datasets before it disconnects, and a designer counts nested calls so that the
// outermost pair alone closes and reopens the dataset.
QW_CLASS_IMPL(TWideDataSet, "DB")
QW_CLASS_IMPL(TFlatList, "DB")
QW_CLASS_IMPL(TFieldDefList, "DB")
QW_CLASS_IMPL(TFieldList, "DB")
QW_CLASS_IMPL(TCustomConnection, "DB")
QW_CLASS_IMPL(TDataSetDesigner, "DB")

// ---- Flat lists

Integer TFlatList::IndexFor(std::string_view Name, bool Raise) {
  // Must come before the search, as a refill changes the indexes and the objects behind them.
  Update();
  const Integer I = IndexOf(Name);
  if (I < 0 && Raise) DatabaseErrorFmt("Field '%s' not found", {AnsiString(Name)}, FDataSet);
  return I;
}

TFieldDef* TFieldDefList::FieldDefs(Integer Index) {
  Update();
  return static_cast<TFieldDef*>(Objects(Index));
}

TFieldDef* TFieldDefList::Find(std::string_view Name) {
  const Integer I = IndexFor(Name, false);
  return I < 0 ? nullptr : static_cast<TFieldDef*>(Objects(I));
}

TFieldDef* TFieldDefList::FieldByName(std::string_view Name) {
  // With Raise set, a missing name throws inside IndexFor, so -1 does not reach Objects.
  return static_cast<TFieldDef*>(Objects(IndexFor(Name, true)));
}

bool TFieldDefList::GetUpdated() {
  TFieldDefs* Defs = FDataSet->FieldDefs();
  // Equal counts keep the index below valid for both lists.
  if (Count() != Defs->Count()) return false;
  for (Integer I = 0; I < Count(); ++I)
    if (Objects(I) != Defs->Items(I) || Strings(I) != Defs->Items(I)->Name()) return false;
  return true;
}

void TFieldDefList::UpdateList() {
  BeginUpdate();
  Clear();
  TFieldDefs* Defs = FDataSet->FieldDefs();
  for (Integer I = 0; I < Defs->Count(); ++I) AddObject(Defs->Items(I)->Name(), Defs->Items(I));
  EndUpdate();
}

// Walks depth first, each parent before its parts: A, B with parts X and Y, then C gives A, B, X,
// Y, C.
std::vector<TField*> TFieldList::FlatFields() const {
  std::vector<TField*> List;
  // The lambda takes itself as an argument because it has no name to recurse by.
  const auto Walk = [&List](const auto& Self, TFields* Fields) -> void {
    for (Integer I = 0; I < Fields->Count(); ++I) {
      TField* F = Fields->Fields(I);
      List.push_back(F);
      if (auto* Obj = dynamic_cast<TObjectField*>(F); Obj && Obj->Fields()) Self(Self, Obj->Fields());
    }
  };
  Walk(Walk, FDataSet->Fields());
  return List;
}

TField* TFieldList::Fields(Integer Index) {
  Update();
  return static_cast<TField*>(Objects(Index));
}

TField* TFieldList::Find(std::string_view Name) {
  const Integer I = IndexFor(Name, false);
  return I < 0 ? nullptr : static_cast<TField*>(Objects(I));
}

TField* TFieldList::FieldByName(std::string_view Name) { return static_cast<TField*>(Objects(IndexFor(Name, true))); }

// Compares pointers, order and names, so a renamed or moved field also causes a refill. The walk
// is repeated on each call.
bool TFieldList::GetUpdated() {
  const std::vector<TField*> Now = FlatFields();
  if (Integer(Now.size()) != Count()) return false;
  for (Integer I = 0; I < Count(); ++I)
    if (Objects(I) != Now[size_t(I)] || Strings(I) != Now[size_t(I)]->FullName()) return false;
  return true;
}

void TFieldList::UpdateList() {
  BeginUpdate();
  Clear();
  for (TField* F : FlatFields()) AddObject(F->FullName(), F);
  EndUpdate();
}

// ---- Connections

TCustomConnection::~TCustomConnection() {
  try {
    // In a destructor the virtual call reaches this class's own DoDisconnect, so a descendant has
    // to release its connection in its own destructor.
    if (FConnected) DoDisconnect();
  } catch (...) {
  }
}

// Datasets are closed from the last to the first, so one that unregisters while closing does not
// shift those still to come. An exception from a step skips the steps after it.
void TCustomConnection::SetConnected(bool Value) {
  // While the component is being read the value is only noted; Loaded connects once the other
  // properties are in place.
  if (ComponentState().Contains(csReading)) {
    FStreamedConnected = Value;
    return;
  }
  if (Value == GetConnected()) return;
  if (Value) {
    BeforeConnect(this);
    DoConnect();
    AfterConnect(this);
  } else {
    BeforeDisconnect(this);
    // The datasets close first: none reads from a connection that has gone.
    for (Integer I = GetDataSetCount() - 1; I >= 0; --I)
      if (TDataSet* D = GetDataSet(I)) D->Close();
    DoDisconnect();
    AfterDisconnect(this);
  }
}

void TCustomConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) SetConnected(true);
}

TDataSet* TCustomConnection::GetDataSet(Integer Index) const {
  if (Index < 0 || Index >= Integer(FClients.size())) DatabaseError("List index out of bounds", const_cast<TCustomConnection*>(this));
  // Gives nullptr for a client that is not a dataset, though GetDataSetCount counts it, so callers
  // must test the result.
  return dynamic_cast<TDataSet*>(FClients[size_t(Index)]);
}

Integer TCustomConnection::GetDataSetCount() const { return Integer(FClients.size()); }

void TCustomConnection::RegisterClient(TObject* Client) {
  // Null and repeated clients are ignored, so a single UnRegisterClient is enough.
  if (Client && std::find(FClients.begin(), FClients.end(), Client) == FClients.end()) FClients.push_back(Client);
}

void TCustomConnection::UnRegisterClient(TObject* Client) { std::erase(FClients, Client); }

// ---- The dataset designer

TDataSetDesigner::TDataSetDesigner(TDataSet* DataSet) : FDataSet(DataSet) {
  // The dataset owns one designer: the former one is freed, and clears the pointer, before this
  // one takes its place.
  delete FDataSet->FDesigner;
  FDataSet->FDesigner = this;
}

TDataSetDesigner::~TDataSetDesigner() {
  if (FDataSet->FDesigner == this) FDataSet->FDesigner = nullptr;
}

void TDataSetDesigner::BeginDesign() {
  // Nested calls only raise the count, so the saved state stays that of the outermost call.
  if (FDesignCount++ > 0) return;
  FSaveActive = FDataSet->Active();
  if (FSaveActive) FDataSet->Close();
}

void TDataSetDesigner::EndDesign() {
  // An EndDesign without a matching BeginDesign does nothing, and the count cannot fall below
  // zero.
  if (FDesignCount == 0 || --FDesignCount > 0) return;
  if (FSaveActive) FDataSet->Open();
}

}  // namespace qw
