// The client dataset: the store of records and its change log, the views (natural order or an
// index, with a range, a master's link and the filter), keys and ranges, data packets, and the
// exchange with a provider.
#include "data/DBClient.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "base/Lifetime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "data/CellBlocks.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "data/DBCommon.h"
#include "data/Provider.h"

namespace qw {

using enum TResyncModeItem;

// Holds records in memory as numbered rows of variants and shows them through a view that each
// dataset keeps for itself: an order, two bounds and a cursor. InternalPost and InternalDelete
// change the store and log the old values, so that changes can be undone, merged or sent off as a
// delta. A change of the records raises the store's version, and View() rebuilds a view that has
// fallen behind, which is how clones on one store stay in step. A store loaded from a packet has
// to be in place before Open, which otherwise looks for a file or a provider. ApplyUpdates sends
// the delta and Reconcile matches the answer to it by position, so the log must stay unchanged
// between the two.
QW_CLASS_IMPL(EDBClient, "DBClient")
QW_CLASS_IMPL(EReconcileError, "DBClient")
QW_PUBLISHED(TAggregate, "DBClient", Property("Active", &TAggregate::Active, &TAggregate::SetActive).Default(false),
             Property("AggregateName", &TAggregate::AggregateName, &TAggregate::SetAggregateName),
             Property("Expression", &TAggregate::Expression, &TAggregate::SetExpression),
             Property("Visible", &TAggregate::Visible, &TAggregate::SetVisible).Default(true))
QW_CLASS_IMPL(TAggregates, "DBClient")
QW_PUBLISHED(TCustomClientDataSet, "DBClient",
             Event("BeforeOpen", &TDataSet::BeforeOpen).Unpublished(),
             Event("AfterOpen", &TDataSet::AfterOpen).Unpublished(),
             Event("BeforeClose", &TDataSet::BeforeClose).Unpublished(),
             Event("AfterClose", &TDataSet::AfterClose).Unpublished(),
             Event("BeforeInsert", &TDataSet::BeforeInsert).Unpublished(),
             Event("AfterInsert", &TDataSet::AfterInsert).Unpublished(),
             Event("BeforeEdit", &TDataSet::BeforeEdit).Unpublished(),
             Event("AfterEdit", &TDataSet::AfterEdit).Unpublished(),
             Event("BeforePost", &TDataSet::BeforePost).Unpublished(),
             Event("AfterPost", &TDataSet::AfterPost).Unpublished(),
             Event("BeforeCancel", &TDataSet::BeforeCancel).Unpublished(),
             Event("AfterCancel", &TDataSet::AfterCancel).Unpublished(),
             Event("BeforeDelete", &TDataSet::BeforeDelete).Unpublished(),
             Event("AfterDelete", &TDataSet::AfterDelete).Unpublished(),
             Event("BeforeScroll", &TDataSet::BeforeScroll).Unpublished(),
             Event("AfterScroll", &TDataSet::AfterScroll).Unpublished(),
             Event("BeforeRefresh", &TDataSet::BeforeRefresh).Unpublished(),
             Event("AfterRefresh", &TDataSet::AfterRefresh).Unpublished(),
             Event("OnCalcFields", &TDataSet::OnCalcFields).Unpublished(),
             Event("OnNewRecord", &TDataSet::OnNewRecord).Unpublished(),
             Event("OnFilterRecord", &TDataSet::OnFilterRecord).Unpublished(),
             Event("OnEditError", &TDataSet::OnEditError).Unpublished(),
             Event("OnPostError", &TDataSet::OnPostError).Unpublished(),
             Event("OnDeleteError", &TDataSet::OnDeleteError).Unpublished(),
             Event("OnReconcileError", &TCustomClientDataSet::OnReconcileError).Unpublished())
QW_PUBLISHED(TClientDataSet, "DBClient", Property("Active"),
             Property("Aggregates", &TCustomClientDataSet::Aggregates),
             Property("AggregatesActive", &TCustomClientDataSet::AggregatesActive,
                      &TCustomClientDataSet::SetAggregatesActive)
                 .Default(false),
             Property("AutoCalcFields"),
             Property("CommandText", &TCustomClientDataSet::CommandText, &TCustomClientDataSet::SetCommandText),
             Property("ConnectionBroker", &TCustomClientDataSet::ConnectionBroker,
                      &TCustomClientDataSet::SetConnectionBroker),
             Property("Constraints"), Property("DataSetField"),
             Property("FetchOnDemand", &TCustomClientDataSet::FetchOnDemand, &TCustomClientDataSet::SetFetchOnDemand)
                 .Default(true),
             Property("FieldDefs"),
             Property("FileName", &TCustomClientDataSet::FileName, &TCustomClientDataSet::SetFileName),
             Property("Filter"), Property("Filtered"), Property("FilterOptions"),
             Property("IndexDefs", &TCustomClientDataSet::IndexDefs),
             Property("IndexFieldNames", &TCustomClientDataSet::IndexFieldNames,
                      &TCustomClientDataSet::SetIndexFieldNames),
             Property("IndexName", &TCustomClientDataSet::IndexName, &TCustomClientDataSet::SetIndexName),
             Property("MasterFields", &TCustomClientDataSet::MasterFields, &TCustomClientDataSet::SetMasterFields),
             Property("MasterSource", &TCustomClientDataSet::MasterSource, &TCustomClientDataSet::SetMasterSource),
             Property("ObjectView"),
             Property("PacketRecords", &TCustomClientDataSet::PacketRecords, &TCustomClientDataSet::SetPacketRecords)
                 .Default(-1),
             Property("Params", &TCustomClientDataSet::Params),
             Property("ProviderName", &TCustomClientDataSet::ProviderName, &TCustomClientDataSet::SetProviderName),
             Property("ReadOnly", &TCustomClientDataSet::ReadOnly, &TCustomClientDataSet::SetReadOnly).Default(false),
             Property("RemoteServer", &TCustomClientDataSet::RemoteServer, &TCustomClientDataSet::SetRemoteServer),
             Event("BeforeOpen"), Event("AfterOpen"), Event("BeforeClose"),
             Event("AfterClose"), Event("BeforeInsert"), Event("AfterInsert"), Event("BeforeEdit"), Event("AfterEdit"),
             Event("BeforePost"), Event("AfterPost"), Event("BeforeCancel"), Event("AfterCancel"),
             Event("BeforeDelete"), Event("AfterDelete"), Event("BeforeScroll"), Event("AfterScroll"),
             Event("BeforeRefresh"), Event("AfterRefresh"), Event("OnCalcFields"), Event("OnNewRecord"),
             Event("OnFilterRecord"), Event("OnEditError"), Event("OnPostError"), Event("OnDeleteError"),
             Event("OnReconcileError"),
             Event("BeforeApplyUpdates", &TCustomClientDataSet::BeforeApplyUpdates),
             Event("AfterApplyUpdates", &TCustomClientDataSet::AfterApplyUpdates),
             Event("BeforeGetRecords", &TCustomClientDataSet::BeforeGetRecords),
             Event("AfterGetRecords", &TCustomClientDataSet::AfterGetRecords),
             Event("BeforeRowRequest", &TCustomClientDataSet::BeforeRowRequest),
             Event("AfterRowRequest", &TCustomClientDataSet::AfterRowRequest),
             Event("BeforeExecute", &TCustomClientDataSet::BeforeExecute),
             Event("AfterExecute", &TCustomClientDataSet::AfterExecute),
             Event("BeforeGetParams", &TCustomClientDataSet::BeforeGetParams),
             Event("AfterGetParams", &TCustomClientDataSet::AfterGetParams))

// ---- The store

struct TClientStore {
  // A row keeps its number until Clear: a delete only turns Live off and takes the number out of
  // Natural, so log entries and bookmarks that name the row still lead to it.
  struct TRow {
    TUpdateStatus Status = usUnmodified;
    // False once the row is deleted or its insert is undone; its cells still exist then, though
    // Release may have emptied them.
    bool Live = true;
  };
  /// One change of the log and what undoes it.
  struct TChange {
    Byte Kind;  // rsInserted, rsModified, rsDeleted
    Int64 Row;
    // The values before the change; left empty for an insert, whose undo needs none.
    std::vector<Variant> Old;
    TUpdateStatus OldStatus;
    // Whether Originals already held the row when the change was made. If it did not, undoing the
    // change takes the entry out again.
    bool HadOriginal;
    // The row's place in Natural, needed to put a deleted row back; -1 for an edit, which does not
    // move the row there.
    Integer NaturalPos;
  };
  std::vector<TRow> Rows;      // by row number, the bookmark
  std::vector<Int64> Natural;  // the live rows in the order they were added
  // Oldest first. The changes of one row have to be undone from the newest back, since the old
  // values of an entry are those the row's entry before it left.
  std::vector<TChange> Log;
  std::vector<TDataPacket::TParam> Params;
  /// The values of the changed rows before their first change since the last merge.
  std::unordered_map<Int64, std::vector<Variant>> Originals;
  Integer FieldCount = 0;
  // Starts at 1 and only goes up, so a view whose own version is 0 never matches and is rebuilt at
  // its next use.
  UInt64 Version = 1;

  explicit TClientStore(Integer AFieldCount) : FieldCount(AFieldCount), FCells(AFieldCount) {}

  Variant* Values(Int64 Row) { return FCells.Row(Row); }
  const Variant* Values(Int64 Row) const { return FCells.Row(Row); }
  std::vector<Variant> CopyOf(Int64 Row) const { return {Values(Row), Values(Row) + FieldCount}; }
  void Assign(Int64 Row, const Variant* From) { std::copy_n(From, FieldCount, Values(Row)); }
  /// Lets go of a row's values (a row that is gone for good).
  void Release(Int64 Row) { std::fill_n(Values(Row), FieldCount, Variant()); }
  // Null for a row without pending changes and also for an inserted one, which has no earlier
  // values to keep.
  const std::vector<Variant>* OriginalOf(Int64 Row) const {
    auto It = Originals.find(Row);
    return It == Originals.end() ? nullptr : &It->second;
  }
  /// Keeps the row's values as its original ones.
  void KeepOriginal(Int64 Row) { Originals.emplace(Row, CopyOf(Row)); }
  /// A new row of FieldCount values; answers its number.
  Int64 AddRow(const Variant* From, TUpdateStatus Status, bool Live) {
    // The number is the row's position in Rows, so the next free one is the size. Cells are
    // reserved and filled before the row is listed.
    const Int64 Row = Int64(Rows.size());
    FCells.Reserve(Row);
    Assign(Row, From);
    Rows.push_back({Status, Live});
    return Row;
  }
  // Numbering starts at 0 again, so a bookmark taken earlier may name a different row afterwards.
  // Version is not touched here: the caller has to raise it, or views keep positions of rows that
  // are gone.
  void Clear() {
    Rows.clear();
    Natural.clear();
    Log.clear();
    Originals.clear();
    FCells.Clear();
  }
  // A linear search through the live rows; -1 for a row that is not live.
  Integer NaturalPos(Int64 Row) const {
    auto It = std::find(Natural.begin(), Natural.end(), Row);
    return It == Natural.end() ? -1 : Integer(It - Natural.begin());
  }

private:
  TCellBlocks FCells;
};

/// An order of the rows: the fields compared, each ascending or descending, with or without case.
struct TCustomClientDataSet::TIndex {
  AnsiString Name;
  // Slots, Types, Desc, CaseIns and Fields run in parallel, one entry for each field of the index,
  // the most significant first. A slot is the position of the field's value in a row.
  std::vector<Integer> Slots;
  std::vector<TFieldType> Types;
  std::vector<bool> Desc, CaseIns;
  std::vector<TField*> Fields;
  bool Unique = false;
  // Row numbers sorted by this index. The cursor and the bounds of the view are positions in this
  // list, not row numbers.
  std::vector<Int64> Order;

  // Null and empty values equal each other and are less than anything else, so they lead an
  // ascending order. Callers that pass ftUnknown bypass the decimal comparison further down.
  static int CompareValue(TFieldType Type, bool CaseIns, const Variant& A, const Variant& B) {
    const bool NA = VarIsNull(A) || VarIsEmpty(A), NB = VarIsNull(B) || VarIsEmpty(B);
    if (NA || NB) return NA == NB ? 0 : NA ? -1 : 1;
    // Compared and not subtracted, because the difference of two distant integers can overflow and
    // turn the sign round.
    if (A.Type() == varInteger && B.Type() == varInteger) {
      const Integer X = Integer(A), Y = Integer(B);
      return X < Y ? -1 : X > Y ? 1 : 0;
    }
    // Decimals are compared by value: 10.5 comes after 9.25, although as text it would come
    // before.
    if (Type == ftFMTBcd) return BcdCompare(StrToBcd(VarToStr(A)), StrToBcd(VarToStr(B)));
    if (VarIsStr(A) && VarIsStr(B)) {
      if (CaseIns) return AnsiCompareText(VarToStr(A), VarToStr(B));
      const int C = VarToStr(A).compare(VarToStr(B));
      return C < 0 ? -1 : C > 0 ? 1 : 0;
    }
    switch (VarCompareValue(A, B)) {
      case vrLessThan: return -1;
      case vrGreaterThan: return 1;
      case vrEqual: return 0;
      // The values have no order between them, so their texts decide. The answer is never 0 here,
      // so such a pair does not count as equal.
      default: return VarToStr(A).compare(VarToStr(B)) < 0 ? -1 : 1;
    }
  }
  /// Compares the first Count fields of two records' values.
  int Compare(const Variant* A, const Variant* B, size_t Count) const {
    // The first field that differs decides. With city ascending and age descending, (Rome, 30)
    // against (Rome, 40) gives -1 for the age, turned into 1, so the 40 comes first. A Count of 0
    // makes any two records equal.
    for (size_t I = 0; I < Count && I < Slots.size(); ++I) {
      int C = CompareValue(Types[I], CaseIns[I], A[size_t(Slots[I])], B[size_t(Slots[I])]);
      if (C) return Desc[I] ? -C : C;
    }
    return 0;
  }
};

/// A key being searched for or bounding a range: values in the record slots of the index fields.
struct TCustomClientDataSet::TKey {
  TRecordBuffer Buffer;
  // How many leading index fields are compared; 0 leaves it to GivenFields, which goes by the
  // values present.
  Integer FieldCount = 0;
  // Leaves out the records equal to the key, at either end of a range or in a nearest search.
  bool Exclusive = false;
  // Whether the key has been given since the last reset. ApplyRange bounds only the sides that are
  // set.
  bool Set = false;
};

/// What this dataset shows of the store: the order, the bounds of the range and of the master's
/// link, the cursor's position in the order.
struct TCustomClientDataSet::TView {
  // Null while the records show in natural order.
  std::unique_ptr<TIndex> Index;
  // The store version this view was built from; setting it to 0 forces a rebuild at the next
  // View().
  UInt64 Version = 0;
  // Positions in Ids: Lo is the first one in range and Hi the one after the last, so Hi - Lo is
  // the number of records between the bounds. UpdateRange keeps Lo from exceeding Hi.
  Integer Lo = 0, Hi = 0;
  // A position in Ids. Lo - 1 stands before the first record and Hi after the last.
  Integer Cursor = -1;
  // Goes in parallel with LinkValues: the value at one index must be found in the slot at the same
  // index for a detail record to show.
  std::vector<Integer> LinkSlots;
  std::vector<Variant> LinkValues;
  bool Linked = false;
  // Borrowed from the index's Order, the store's Natural or WithDeleted. It dangles when its owner
  // is replaced, so a new store or index has to be followed by a rebuild before Ids is read.
  const std::vector<Int64>* Ids = nullptr;
  std::vector<Int64> WithDeleted;  // the natural order and the deleted records, when they show
};

// ---- Aggregates

TAggregate::TAggregate(TAggregates* Aggregates, TCustomClientDataSet* ADataSet)
    : TCollectionItem(Aggregates) {
  FDataSet = ADataSet;
}

// Answers the dataset given at construction, else the owner of the collection. Once Gone() holds
// there is no falling back to the owner.
TCustomClientDataSet* TAggregate::DataSet() const {
  if (FDataSet.Get() || FDataSet.Gone()) return FDataSet.Get();
  return Collection() ? dynamic_cast<TCustomClientDataSet*>(static_cast<TAggregates*>(Collection())->GetOwner())
                      : nullptr;
}

// Works out the whole aggregate just to learn its type, so it costs as much as Value(). The answer
// is ftUnknown while there is no value.
TFieldType TAggregate::DataType() const {
  const Variant V = Value();
  return VarIsNull(V) ? ftUnknown : VarTypeToDataType(V.Type());
}

// Null unless both the aggregate and the dataset's aggregates are switched on, the dataset is open
// and an expression is given. Nothing is cached: each call walks the view again.
Variant TAggregate::Value() const {
  TCustomClientDataSet* DS = DataSet();
  if (!DS || !FActive || !DS->AggregatesActive() || !DS->Active() || FExpression.empty()) return Null();
  return DS->AggregateValue(*this);
}

TAggregates::TAggregates(TPersistent* Owner) : TCollection(TAggregate::StaticClass()), FOwner(Owner) {}

TAggregate* TAggregates::Find(std::string_view DisplayName) const {
  const Integer I = IndexOf(DisplayName);
  return I < 0 ? nullptr : Items(I);
}

// Ignores case and answers the first match, or -1 when there is none.
Integer TAggregates::IndexOf(std::string_view DisplayName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->DisplayName(), DisplayName)) return I;
  return -1;
}

// ---- The dataset

TCustomClientDataSet::TCustomClientDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      FView(std::make_unique<TView>()),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FParams(std::make_unique<TParams>(this)),
      FAggregates(std::make_unique<TAggregates>(this)),
      FMasterLink(std::make_unique<TMasterDataLink>(this)) {
  // These callbacks hold a bare pointer to this object, which is why the destructor clears them
  // before anything else.
  FMasterLink->OnMasterChange = [this] { MasterChanged(); };
  FMasterLink->OnMasterDisable = [this] { MasterDisabled(); };
  // Key 0 serves searches and the start of a range, key 1 the end of a range. FKeyPurpose says
  // which of them field assignments reach.
  FKeys[0] = std::make_unique<TKey>();
  FKeys[1] = std::make_unique<TKey>();
}

// Unhooks the master's link first, so that no call from it arrives while the dataset is being
// taken apart. What Close throws is swallowed, because an exception leaving a destructor ends the
// program.
TCustomClientDataSet::~TCustomClientDataSet() {
  FMasterLink->OnMasterChange = nullptr;
  FMasterLink->OnMasterDisable = nullptr;
  Destroying();  // no events while going
  try {
    if (Active()) Close();
  } catch (...) {
  }
}

void TCustomClientDataSet::RequireOpen() const { CheckActive(); }

// Makes an empty store from the field definitions, deriving them from the data fields if there are
// none. The store is set before Open because InternalOpen goes looking for a file or a provider
// when it finds no store.
void TCustomClientDataSet::CreateDataSet() {
  CheckInactive();
  if (FieldDefs()->Count() == 0) {
    for (TField* F : *Fields())
      if (F->FieldKind() == fkData) {
        TFieldDef* D = FieldDefs()->AddFieldDef();
        D->SetName(F->FieldName());
        D->SetDataType(F->DataType());
        D->SetSize(F->Size());
        D->SetRequired(F->Required());
      }
  }
  if (FieldDefs()->Count() == 0) DatabaseError("Field definitions are needed to create a dataset", this);
  for (Integer I = 0; I < FieldDefs()->Count(); ++I)
    if (!FieldClassOf(FieldDefs()->Items(I)->DataType()))
      DatabaseErrorFmt("Field '%s' is of a type a client dataset cannot hold", {FieldDefs()->Items(I)->Name()}, this);
  // What SaveToFile writes, LoadFromFile reads: a size no packet carries is refused here.
  for (const TPacketField& F : PacketFieldsOfDefs(FieldDefs())) CheckPacketField(F, this);
  FStore = std::make_shared<TClientStore>(FieldDefs()->Count());
  Open();
}

// The change log goes with the records, so this cannot be undone. Raising the version makes clones
// rebuild as well, and a nested dataset writes its emptied content to its master.
void TCustomClientDataSet::EmptyDataSet() {
  RequireOpen();
  CheckBrowseMode();
  FStore->Clear();
  ++FStore->Version;
  First();
  NestedChanged();
}

void TCustomClientDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    TDataSet::OpenCursor(true);
    return;
  }
  TDataSet::OpenCursor(false);
}

// Nothing to do: the definitions come with a packet, from CreateDataSet or, for a nested dataset,
// from the master.
void TCustomClientDataSet::InternalInitFieldDefs() {}

// Looks for the records in a fixed order: the master's field for a nested dataset, a store already
// in place (CreateDataSet, SetData or a clone), the named file if it exists, then the provider.
// With none of these, opening fails.
void TCustomClientDataSet::InternalOpen() {
  if (TDataSetField* F = DataSetField()) {
    TDataSet* M = F->DataSet();
    if (!M->Active()) DatabaseError("Cannot open a nested dataset while its master is closed", this);
    const Integer I = M->FieldDefs()->IndexOf(F->FieldName());
    // The nested records are described by the child definitions of the master's own field
    // definition.
    if (I >= 0) FieldDefs()->Assign(M->FieldDefs()->Items(I)->ChildDefs());
    FNestedText = "\x01";  // no value yet: the first load always reads
    LoadNested();
  } else if (!FStore) {
    if (!FFileName.empty() && FileExists(FFileName)) {
      LoadPacket(PacketFromXML(ReadPacketFile(FFileName)));
    } else if (Provider()) {
      FetchPacket(true);
    } else {
      DatabaseError("Missing data provider or data packet", this);
    }
  }
  FView->Version = 0;
  FView->Index.reset();
  if (!FIndexFieldNames.empty() || !FIndexName.empty()) {
    // Fields exist only now: the index is made once they do.
  }
}

// The file gets the whole packet with the state of its records, so changes still pending are
// pending again when it is next opened.
void TCustomClientDataSet::DoBeforeClose() {
  TDataSet::DoBeforeClose();
  // Saved while the dataset is still open: a save that fails keeps it open, and says why.
  if (!FFileName.empty() && FStore) SaveToFile(FFileName, dfXML);
}

// Drops this dataset's share of the store, which lives on if a clone still holds it. The view is
// replaced as a whole because its Ids may point into the store.
void TCustomClientDataSet::InternalClose() {
  FStore.reset();
  FView = std::make_unique<TView>();
  FKeys[0]->Set = FKeys[1]->Set = false;
  FRangeActive = false;
  // With no store there is nothing to go on fetching; FetchPacket sets this anew for a dataset
  // opened from a provider.
  FProviderEOF = true;
}

// True as soon as a store is in place, which for loaded data is already before Open.
bool TCustomClientDataSet::IsCursorOpen() const { return FStore != nullptr; }

// ---- Nested datasets

void TCustomClientDataSet::LoadNested() {
  TDataSetField* F = DataSetField();
  TDataSet* M = F->DataSet();
  // A master that is browsed but has no records has no current value to read, so the nested
  // dataset counts as empty.
  const Variant V = M->State() == dsBrowse && M->IsEmpty() ? Variant(Null()) : F->AsVariant();
  const AnsiString Text = VarIsNull(V) || VarIsEmpty(V) ? AnsiString() : VarToStr(V);
  // Equal text means equal records. Returning here keeps the store and its row numbers, so
  // bookmarks and the cursor stay good.
  if (Text == FNestedText && FStore) return;
  FNestedText = Text;
  if (Text.empty()) FStore = std::make_shared<TClientStore>(FieldDefs()->Count());
  else LoadPacket(PacketFromXML(Text), true);
  // A new store starts at version 1 too, so the versions could agree by chance and leave Ids
  // pointing into the store just dropped.
  FView->Version = 0;
}

// Follows the master's field: closes along with the master, gives up an edit under way and goes to
// the first record if the content turned out different. FWritingBack keeps it from reloading what
// NestedChanged is writing at that moment.
void TCustomClientDataSet::DataSetFieldChanged() {
  if (FWritingBack || !DataSetField() || ComponentState().Contains(csDestroying)) return;
  if (!DataSetField()->DataSet()->Active()) {
    if (Active()) Close();
    return;
  }
  if (!Active() || State() == dsOpening) return;
  const AnsiString Before = FNestedText;
  if (State() == dsEdit || State() == dsInsert) Cancel();
  LoadNested();
  if (FNestedText != Before) First();
}

// Writes the nested records, as packet text, into the master's field when they differ from what
// was last read or written.
void TCustomClientDataSet::NestedChanged() {
  TDataSetField* F = DataSetField();
  if (!F || FWritingBack || !FStore) return;
  const AnsiString Text = PacketToXML(MakePacket(false, {}));
  if (Text == FNestedText) return;
  FWritingBack = true;
  TScopeExit Back([this] { FWritingBack = false; });
  // Noted before the master is touched, so that a later reload finds the same text and keeps the
  // store.
  FNestedText = Text;
  TDataSet* M = F->DataSet();
  const bool Browse = M->State() == dsBrowse;
  // A master that is only browsed is edited and posted here. One already being edited stays in
  // edit, and its own Post or Cancel decides what becomes of the nested change.
  if (Browse) M->Edit();
  F->SetAsVariant(Variant(Text));
  if (Browse) M->Post();
}

void TCustomClientDataSet::DoAfterPost() {
  // Goes before the event, so that an AfterPost handler finds the master already holding the new
  // content.
  NestedChanged();
  TDataSet::DoAfterPost();
}

void TCustomClientDataSet::DoAfterDelete() {
  NestedChanged();
  TDataSet::DoAfterDelete();
}

// Makes the present state of a row its accepted one. A row that is not live gives up its values
// for good, though its number stays taken. Nested datasets in the row go through MergedNestedValue
// so that they are accepted along with it.
void TCustomClientDataSet::MergeRow(Int64 Row) {
  auto& R = FStore->Rows[size_t(Row)];
  if (!R.Live) {
    FStore->Release(Row);
    return;
  }
  R.Status = usUnmodified;
  Variant* Values = FStore->Values(Row);
  for (Integer I = 0; I < FieldDefs()->Count() && I < FStore->FieldCount; ++I)
    if (FieldDefs()->Items(I)->DataType() == ftDataSet) Values[I] = MergedNestedValue(Values[I]);
}

// ---- Views

TCustomClientDataSet::TView& TCustomClientDataSet::View() const {
  TView& V = *FView;
  if (!FStore) DatabaseError("Cannot perform this operation on a closed dataset", const_cast<TCustomClientDataSet*>(this));
  // The versions differ after a change made through another dataset on the same store, or when the
  // view was set to 0. The rebuild waits for the first use, so many changes in a row cost one
  // sort.
  if (V.Version != FStore->Version) const_cast<TCustomClientDataSet*>(this)->Reindex();
  return V;
}

std::unique_ptr<TCustomClientDataSet::TIndex> TCustomClientDataSet::MakeIndex(std::string_view Fields,
                                                                              std::string_view DescFields,
                                                                              std::string_view CaseInsFields,
                                                                              bool Descending, bool CaseInsensitive) {
  // Slots and types are taken from the field objects, so an index can only be made while the
  // fields exist.
  auto Index = std::make_unique<TIndex>();
  std::vector<TField*> List;
  GetFieldList(List, Fields);
  // ExtractFieldName moves Pos, which counts from 1, past the name it answers; that is what ends
  // the loop.
  auto Named = [](std::string_view Names, const AnsiString& Name) {
    Integer Pos = 1;
    while (Pos <= Integer(Names.size()))
      if (AnsiSameText(ExtractFieldName(Names, Pos), Name)) return true;
    return false;
  };
  for (TField* F : List) {
    // Only fields kept in the store can be sorted by, since Compare reads the values straight from
    // a row's slots.
    if (F->FieldKind() != fkData) DatabaseErrorFmt("Field '%s' cannot be used in an index", {F->FieldName()}, this);
    if (F->IsBlob()) DatabaseErrorFmt("Field '%s' cannot be used in an index", {F->FieldName()}, this);
    Index->Fields.push_back(F);
    Index->Slots.push_back(F->Offset());
    Index->Types.push_back(F->DataType());
    Index->Desc.push_back(Descending || Named(DescFields, F->FieldName()));
    Index->CaseIns.push_back(CaseInsensitive || Named(CaseInsFields, F->FieldName()));
  }
  return Index;
}

void TCustomClientDataSet::Reindex() {
  // Rebuilds Ids and the bounds from the store. The cursor is left as it is, so whoever changed
  // the order has to place it again.
  TView& V = *FView;
  // Deleted records show only when the status filter asks for them: after the others, in the
  // order they were deleted.
  const std::vector<Int64>* Base = &FStore->Natural;
  V.WithDeleted.clear();
  if (FStatusFilter.Contains(usDeleted)) {
    V.WithDeleted = FStore->Natural;
    for (const auto& C : FStore->Log)
      if (C.Kind == rsDeleted && !FStore->Rows[size_t(C.Row)].Live &&
          std::find(V.WithDeleted.begin(), V.WithDeleted.end(), C.Row) == V.WithDeleted.end())
        V.WithDeleted.push_back(C.Row);
    Base = &V.WithDeleted;
  }
  if (V.Index) {
    V.Index->Order = *Base;
    TIndex* I = V.Index.get();
    // A stable sort keeps records with equal keys in the order of Base, so deleted ones stay
    // behind the live ones that share their key.
    std::stable_sort(I->Order.begin(), I->Order.end(), [&](Int64 A, Int64 B) {
      return I->Compare(FStore->Values(A), FStore->Values(B), I->Slots.size()) < 0;
    });
    V.Ids = &I->Order;
  } else {
    V.Ids = Base;
  }
  V.Version = FStore->Version;
  // The bounds are positions in the old order and mean nothing until they are worked out for the
  // new one.
  UpdateRange();
}

// Builds the index named by IndexFieldNames or, failing that, by IndexName, and returns to the
// current record where it can. While the dataset is closed only the names are kept.
void TCustomClientDataSet::ApplyIndex(TIndex* Index) {
  (void)Index;
  if (!Active()) return;
  CheckBrowseMode();
  // Bookmarks are row numbers, so this one names the same record after the order has changed.
  const TBookmark Here = GetBookmark();
  FView->Index.reset();
  if (!FIndexFieldNames.empty()) {
    FView->Index = MakeIndex(FIndexFieldNames, {}, {}, false, false);
  } else if (!FIndexName.empty()) {
    TIndexDef* D = FIndexDefs->Find(FIndexName);
    FView->Index = MakeIndex(D->Fields(), D->DescFields(), D->CaseInsFields(), D->Options().Contains(ixDescending),
                             D->Options().Contains(ixCaseInsensitive));
    // A primary index counts as unique too; InternalPost is where the rule is enforced.
    FView->Index->Unique = D->Options().Contains(ixUnique) || D->Options().Contains(ixPrimary);
    FView->Index->Name = D->Name();
  }
  // The range keys were given for the fields of the index before and cannot bound this one.
  FRangeActive = false;
  FKeys[0]->Set = FKeys[1]->Set = false;
  Reindex();
  // Which detail fields are linked depends on the index, so a linked dataset sets its link up
  // afresh and starts at the first record.
  if (FMasterLink->Active() && FMasterLink->Fields()->Count() > 0) MasterChanged();
  else if (!Here.empty() && BookmarkValid(Here)) GotoBookmark(Here);
  else First();
}

// The cursor walks the order while a record is read for a filter (its handler runs): the order
// cannot change under it.
void TCustomClientDataSet::RefuseReorder() const {
  if (Active() && ReadingRecord()) RefuseWhileGuarded(this, "change the order of");
}

void TCustomClientDataSet::SetIndexFieldNames(const AnsiString& Value) {
  // The same names given again are not ignored while the dataset is open without an index: the
  // call then builds it.
  if (Value == FIndexFieldNames && (Active() ? FView->Index != nullptr || Value.empty() : true)) return;
  RefuseReorder();
  FIndexFieldNames = Value;
  // The two ways of naming an order exclude each other, and the last one set wins.
  if (!Value.empty()) FIndexName.clear();
  ApplyIndex(nullptr);
}

void TCustomClientDataSet::SetIndexName(const AnsiString& Value) {
  if (Value == FIndexName && (Active() ? FView->Index != nullptr || Value.empty() : true)) return;
  RefuseReorder();
  // Looked up before anything is stored, so that a lookup that raises leaves the present order in
  // use.
  if (!Value.empty() && Active()) FIndexDefs->Find(Value);
  FIndexName = Value;
  if (!Value.empty()) FIndexFieldNames.clear();
  ApplyIndex(nullptr);
}

void TCustomClientDataSet::AddIndex(std::string_view Name, std::string_view Fields, TIndexOptions Options,
                                    std::string_view DescFields, std::string_view CaseInsFields, Integer GroupingLevel) {
  if (Name.empty()) DatabaseError("Index name missing", this);
  // While the dataset is closed the names go unchecked here; MakeIndex resolves them when the
  // index is put to use.
  if (Active()) {
    std::vector<TField*> List;
    GetFieldList(List, Fields);  // every field must exist
  }
  FIndexDefs->Add(Name, Fields, Options);
  TIndexDef* D = FIndexDefs->Items(FIndexDefs->Count() - 1);
  D->SetDescFields(AnsiString(DescFields));
  D->SetCaseInsFields(AnsiString(CaseInsFields));
  D->SetGroupingLevel(GroupingLevel);
}

void TCustomClientDataSet::DeleteIndex(std::string_view Name) {
  TIndexDef* D = FIndexDefs->Find(Name);
  // An index in use is given up first, since ApplyIndex reads its definition through the name and
  // must not find it freed.
  if (AnsiSameText(FIndexName, Name)) SetIndexName("");
  Free(D);
}

void TCustomClientDataSet::GetIndexNames(TStrings* List) const { FIndexDefs->GetItemNames(List); }

Integer TCustomClientDataSet::IndexFieldCount() const {
  return Active() && FView->Index ? Integer(FView->Index->Fields.size()) : 0;
}

TField* TCustomClientDataSet::IndexFields(Integer Index) const {
  if (Index < 0 || Index >= IndexFieldCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FView->Index->Fields[size_t(Index)];
}

Integer TCustomClientDataSet::GroupingLevel() const {
  if (!Active() || FIndexName.empty()) return 0;
  TNamedItem* D = FIndexDefs->TDefCollection::Find(FIndexName);
  return D ? static_cast<TIndexDef*>(D)->GroupingLevel() : 0;
}

// Places the current record in its group, the run of records equal in the first Level index
// fields, by comparing it with its two neighbours. For keys A, A, A, B at level 1 the answers are
// first, middle, last, and for the lone B both first and last. Without an index or a record the
// set is empty.
TGroupPosInds TCustomClientDataSet::GetGroupState(Integer Level) const {
  TGroupPosInds R;
  TView& V = View();
  if (!V.Index || BufferedRecords() == 0) return R;
  // Level 0 compares no fields, which makes the whole range one group.
  const size_t N = size_t(std::clamp<Integer>(Level, 0, Integer(V.Index->Slots.size())));
  const auto& Ids = *V.Ids;
  const Integer P = V.Cursor;
  if (P < V.Lo || P >= V.Hi) return R;
  const bool First = P == V.Lo || V.Index->Compare(FStore->Values(Ids[size_t(P - 1)]), FStore->Values(Ids[size_t(P)]), N) != 0;
  const bool Last = P + 1 >= V.Hi || V.Index->Compare(FStore->Values(Ids[size_t(P + 1)]), FStore->Values(Ids[size_t(P)]), N) != 0;
  if (First) R.Include(gbFirst);
  if (Last) R.Include(gbLast);
  if (!First && !Last) R.Include(gbMiddle);
  return R;
}

// ---- Which rows show

bool TCustomClientDataSet::RowFilter(Int64 Row) const {
  auto* Self = const_cast<TCustomClientDataSet*>(this);
  if (!FilterActive()) return true;
  if (!FStateBuffer) FStateBuffer = std::make_unique<TRecordBuffer>();
  SizeBuffer(*FStateBuffer);
  std::copy_n(FStore->Values(Row), FStore->FieldCount, FStateBuffer->Values.begin());
  FStateBuffer->Bookmark = Row;
  // The filter gets a copy, because reading an old value makes GetStateBuffer fill FStateBuffer
  // anew.
  TRecordBuffer Copy = *FStateBuffer;
  return Self->RecordFilter(Copy);
}

bool TCustomClientDataSet::Accepts(Int64 Row) const {
  const TClientStore::TRow& R = FStore->Rows[size_t(Row)];
  const TView& V = *FView;
  // Tests the link and the status before the filter, which may run a handler. The range is not
  // looked at: callers walk between Lo and Hi. A null in the master's link matches no record, not
  // even one whose own field is null.
  if (V.Linked) {
    for (size_t I = 0; I < V.LinkSlots.size(); ++I)
      if (TIndex::CompareValue(ftUnknown, false, FStore->Values(Row)[V.LinkSlots[I]], V.LinkValues[I]) != 0 ||
          VarIsNull(V.LinkValues[I]))
        return false;
  }
  if (!FStatusFilter.Empty() && !FStatusFilter.Contains(R.Status)) return false;
  return RowFilter(Row);
}

// Tries the cursor's position before searching the whole order, which takes time in step with the
// number of records. Answers -1 for a row that is not in the order; the bounds and the filter are
// not consulted.
Integer TCustomClientDataSet::FindPosition(Int64 Row) const {
  const TView& V = View();
  const auto& Ids = *V.Ids;
  if (V.Cursor >= 0 && V.Cursor < Integer(Ids.size()) && Ids[size_t(V.Cursor)] == Row) return V.Cursor;
  auto It = std::find(Ids.begin(), Ids.end(), Row);
  return It == Ids.end() ? -1 : Integer(It - Ids.begin());
}

// ---- The cursor protocol

void TCustomClientDataSet::InternalFirst() {
  TView& V = View();
  // Just before the range, so that gmNext then reads the first record that shows. InternalLast
  // does the same at the other end for gmPrior.
  V.Cursor = V.Lo - 1;
}

void TCustomClientDataSet::InternalLast() {
  TView& V = View();
  V.Cursor = V.Hi;
}

// Moves the cursor to the wanted record that Accepts lets through and copies it into the buffer.
// With Lo 2, Hi 6 and the cursor at 1, gmNext tries 2, 3, 4 and 5; when none shows, the cursor
// stops at 6 and the answer is grEOF.
TGetResult TCustomClientDataSet::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode, bool) {
  TView& V = View();
  const auto& Ids = *V.Ids;
  Integer P = V.Cursor;
  switch (GetMode) {
    case gmCurrent:
      // No neighbour is sought here: a record now hidden or outside the bounds gives an error, and
      // the cursor stays.
      if (P < V.Lo || P >= V.Hi || !Accepts(Ids[size_t(P)])) return grError;
      break;
    case gmNext:
      // A change of bounds may have left the cursor below the range; it then starts from just
      // before Lo. For gmPrior the same is done at Hi.
      P = std::max(P, V.Lo - 1);
      do ++P;
      while (P < V.Hi && !Accepts(Ids[size_t(P)]));
      if (P >= V.Hi) {
        V.Cursor = V.Hi;
        return grEOF;
      }
      break;
    case gmPrior:
      P = std::min(P, V.Hi);
      do --P;
      while (P >= V.Lo && !Accepts(Ids[size_t(P)]));
      if (P < V.Lo) {
        V.Cursor = V.Lo - 1;
        return grBOF;
      }
      break;
  }
  V.Cursor = P;
  const Int64 Row = Ids[size_t(P)];
  const TClientStore::TRow& R = FStore->Rows[size_t(Row)];
  std::copy_n(FStore->Values(Row), FStore->FieldCount, Buffer.Values.begin());
  Buffer.Bookmark = Row;
  Buffer.BookmarkFlag = bfCurrent;
  Buffer.Status = R.Status;
  Buffer.RecNo = P - V.Lo + 1;
  return grOK;
}

void TCustomClientDataSet::InternalInitRecord(TRecordBuffer& Buffer) {
  TDataSet::InternalInitRecord(Buffer);
  const TView& V = *FView;
  // A new detail record starts out with the master's values; without them it would not fit the
  // link and would vanish once posted.
  if (V.Linked)
    for (size_t I = 0; I < V.LinkSlots.size(); ++I) Buffer.Values[size_t(V.LinkSlots[I])] = V.LinkValues[I];
}

void TCustomClientDataSet::DoOnNewRecord() { TDataSet::DoOnNewRecord(); }

void TCustomClientDataSet::InternalGotoBookmark(Int64 Bookmark) {
  TView& V = View();
  const Integer P = FindPosition(Bookmark);
  // Only a row missing from the order fails here; one that the bounds or the filter hide still
  // moves the cursor.
  if (P < 0) DatabaseError("Record not found", this);
  V.Cursor = P;
}

// A deleted record has no valid bookmark, even while the status filter shows it. The number is
// held against the size of Rows before it is used as an index.
bool TCustomClientDataSet::BookmarkValid(const TBookmark& Value) const {
  if (!TDataSet::BookmarkValid(Value) || !FStore) return false;
  Int64 B;
  // Copied out with memcpy, since the bytes of a bookmark need not be aligned for an Int64.
  std::memcpy(&B, Value.data(), sizeof B);
  return B >= 0 && B < Int64(FStore->Rows.size()) && FStore->Rows[size_t(B)].Live && FindPosition(B) >= 0;
}

Integer TCustomClientDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
  if (A.empty() || B.empty() || !FStore) return TDataSet::CompareBookmarks(A, B);
  Int64 X, Y;
  std::memcpy(&X, A.data(), sizeof X);
  std::memcpy(&Y, B.data(), sizeof Y);
  // Compared by place in the present order and not by row number, as an index may put the newer
  // record first. A row not in the order has place -1 and so comes before the others.
  const Integer PX = FindPosition(X), PY = FindPosition(Y);
  return PX < PY ? -1 : PX > PY ? 1 : 0;
}

Integer TCustomClientDataSet::GetRecordCount() const {
  const TView& V = View();
  // With no link and no filter each position between the bounds is a shown record; otherwise a
  // full pass has to test them one by one.
  if (!V.Linked && !FilterActive() && FStatusFilter.Empty()) return V.Hi - V.Lo;
  Integer N = 0;
  for (Integer P = V.Lo; P < V.Hi; ++P) N += Accepts((*V.Ids)[size_t(P)]) ? 1 : 0;
  return N;
}

// Counts shown records up to the cursor, in step with GetRecordCount. With Lo 0, the cursor at
// position 4 and two hidden records before it, the answer is 3. Off a record it is -1.
Integer TCustomClientDataSet::GetRecNo() const {
  const TView& V = View();
  if (V.Cursor < V.Lo || V.Cursor >= V.Hi) return -1;
  if (!V.Linked && !FilterActive() && FStatusFilter.Empty()) return V.Cursor - V.Lo + 1;
  Integer N = 0;
  for (Integer P = V.Lo; P <= V.Cursor; ++P) N += Accepts((*V.Ids)[size_t(P)]) ? 1 : 0;
  return N;
}

void TCustomClientDataSet::SetRecNoImpl(Integer Value) {
  TView& V = View();
  // Stops at the shown record whose count reaches Value. A number below 1 or beyond the last
  // record leaves the cursor alone.
  Integer N = 0;
  for (Integer P = V.Lo; P < V.Hi; ++P)
    if (Accepts((*V.Ids)[size_t(P)]) && ++N == Value) {
      V.Cursor = P;
      return;
    }
}

// Deleted records in view are there to be looked at or reverted, not changed.
bool TCustomClientDataSet::GetCanModify() const { return !FReadOnly && !FStatusFilter.Contains(usDeleted); }

TRecordBuffer* TCustomClientDataSet::GetStateBuffer(TDataSetState State) const {
  switch (State) {
    case dsSetKey:
      // While a key is being entered, the fields read and write the key and not a record.
      return &FKeys[FKeyPurpose]->Buffer;
    case dsOldValue: {
      if (BufferedRecords() == 0 || !FStore) return nullptr;
      const TRecordBuffer* A = ActiveBuffer();
      if (State == dsOldValue && A->BookmarkFlag == bfCurrent && A->Bookmark < Int64(FStore->Rows.size())) {
        // The same buffer serves RowFilter, so the old values in it hold only until either of the
        // two runs again.
        if (!FStateBuffer) FStateBuffer = std::make_unique<TRecordBuffer>();
        SizeBuffer(*FStateBuffer);
        // A record without a kept original answers with its stored values. Those are still the
        // ones from before the edit under way, which reaches the store only when posted.
        const std::vector<Variant>* Original = FStore->OriginalOf(A->Bookmark);
        const Variant* Src = Original ? Original->data() : FStore->Values(A->Bookmark);
        std::copy_n(Src, FStore->FieldCount, FStateBuffer->Values.begin());
        return FStateBuffer.get();
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// ---- Changes

void TCustomClientDataSet::LogChange(Byte Kind, Int64 Row, Integer NaturalPos) {
  // Has to run before the row's old values, status or original are touched, because it takes down
  // all three for UndoChange. With logging off the change leaves no trace to undo or send.
  if (!FLogChanges) return;
  auto& R = FStore->Rows[size_t(Row)];
  TClientStore::TChange C{Kind, Row, Kind == rsInserted ? std::vector<Variant>() : FStore->CopyOf(Row), R.Status,
                          FStore->OriginalOf(Row) != nullptr, NaturalPos};
  FStore->Log.push_back(std::move(C));
}

// Moves the active buffer into the store and mends the sorted order in place, which spares this
// dataset a full sort. The checks that can refuse the record come before the first change to the
// store, so a refused post leaves it as it was.
void TCustomClientDataSet::InternalPost() {
  TView& V = View();
  TRecordBuffer& B = *ActiveBuffer();
  TClientStore& S = *FStore;
  const Variant* Values = B.Values.data();
  TIndex* I = V.Index.get();
  // A binary search, so Order has to be sorted and must not contain the row whose new place is
  // sought.
  auto Position = [&](const Variant* Vals) {
    // Among equal keys the new record goes last.
    return Integer(std::upper_bound(I->Order.begin(), I->Order.end(), 0,
                                    [&](int, Int64 R) { return I->Compare(Vals, S.Values(R), I->Slots.size()) < 0; }) -
                   I->Order.begin());
  };
  // Walks the run of equal keys from its first member; a record being edited may meet itself. The
  // whole order is searched, so a duplicate outside the range or hidden by the filter counts too.
  auto CheckUnique = [&](Int64 Self) {
    if (!I || !I->Unique) return;
    auto Lo = std::lower_bound(I->Order.begin(), I->Order.end(), 0,
                               [&](Int64 R, int) { return I->Compare(S.Values(R), Values, I->Slots.size()) < 0; });
    for (auto It = Lo; It != I->Order.end() && I->Compare(S.Values(*It), Values, I->Slots.size()) == 0; ++It)
      if (*It != Self) DatabaseError("Key violation", this);
  };
  if (State() == dsInsert) {
    if (FOptions.Contains(doDisableInserts)) DatabaseError("Inserts are not allowed", this);
    // No row has the number -1, so any equal key is a violation here.
    CheckUnique(-1);
    Integer NatPos;
    if (B.BookmarkFlag == bfEOF || B.BookmarkFlag == bfBOF) {
      NatPos = B.BookmarkFlag == bfEOF ? Integer(S.Natural.size()) : 0;
      if (B.BookmarkFlag == bfBOF && !S.Natural.empty() && !I) NatPos = V.Lo >= 0 ? std::max(0, V.Lo) : 0;
    } else {
      // The new record goes in front of the one the bookmark names, or at the end when that one is
      // no longer live.
      NatPos = S.NaturalPos(B.Bookmark);
      if (NatPos < 0) NatPos = Integer(S.Natural.size());
    }
    // With logging off the record counts as unmodified from the start, and nothing is left to
    // send.
    const Int64 Row = S.AddRow(Values, FLogChanges ? usInserted : usUnmodified, true);
    S.Natural.insert(S.Natural.begin() + NatPos, Row);
    LogChange(rsInserted, Row, NatPos);
    if (I) {
      const Integer P = Position(S.Values(Row));
      I->Order.insert(I->Order.begin() + P, Row);
      V.Cursor = P;
    } else {
      V.Cursor = NatPos;
    }
  } else {
    if (FOptions.Contains(doDisableEdits)) DatabaseError("Edits are not allowed", this);
    const Int64 Row = B.Bookmark;
    TClientStore::TRow& R = S.Rows[size_t(Row)];
    CheckUnique(Row);
    // Logged while the store still has the old values and before an original is kept, so that
    // undoing the first change also drops the original.
    LogChange(rsModified, Row, -1);
    // Only the first change keeps an original, so old values and the delta reach back to before
    // all pending changes. An inserted record stays usInserted however often it is edited.
    if (FLogChanges && R.Status == usUnmodified) {
      S.KeepOriginal(Row);
      R.Status = usModified;
    }
    // Has to be asked before the new values are stored, as the old key is gone afterwards.
    const bool Moves = I && I->Compare(S.Values(Row), Values, I->Slots.size()) != 0;
    S.Assign(Row, Values);
    if (Moves) {
      // Relies on the version not having been raised yet: FindPosition goes through View(), which
      // would otherwise rebuild the order in the middle of the move.
      const Integer Old = FindPosition(Row);
      I->Order.erase(I->Order.begin() + Old);
      const Integer P = Position(S.Values(Row));
      I->Order.insert(I->Order.begin() + P, Row);
      V.Cursor = P;
    }
  }
  // View and store move on together because the order was already mended by hand. The views of
  // clones fall behind and are rebuilt at their next use.
  V.Version = ++S.Version;
  UpdateRange();
}

void TCustomClientDataSet::InternalDelete() {
  if (FOptions.Contains(doDisableDeletes)) DatabaseError("Deletes are not allowed", this);
  TView& V = View();
  TClientStore& S = *FStore;
  const Int64 Row = ActiveBuffer()->Bookmark;
  TClientStore::TRow& R = S.Rows[size_t(Row)];
  // Taken before the removal, so that undoing the delete can put the row back in its place.
  const Integer Nat = S.NaturalPos(Row);
  LogChange(rsDeleted, Row, Nat);
  if (Nat >= 0) S.Natural.erase(S.Natural.begin() + Nat);
  // Without an index Ids is Natural itself, from which the row has just gone.
  if (V.Index) {
    auto It = std::find(V.Index->Order.begin(), V.Index->Order.end(), Row);
    if (It != V.Index->Order.end()) V.Index->Order.erase(It);
  }
  // An inserted record gets no original here. By that MakePacket knows to leave it out of a delta,
  // as there is no earlier record to delete.
  if (FLogChanges && R.Status == usUnmodified) S.KeepOriginal(Row);
  R.Live = false;
  R.Status = usDeleted;
  // No undo entry was made, so the values are let go at once.
  if (!FLogChanges) S.Release(Row);
  V.Version = ++S.Version;
  UpdateRange();
}

// Nothing to take back: an edit lives in the record buffer and enters the store only in
// InternalPost.
void TCustomClientDataSet::InternalCancel() {}

// Counts log entries and not records: a record edited twice counts as two.
Integer TCustomClientDataSet::ChangeCount() const { return FStore ? Integer(FStore->Log.size()) : 0; }

// Takes back the newest entry of the log, which must not be empty. It raises the version but moves
// no cursor, so callers have to reposition afterwards.
void TCustomClientDataSet::UndoChange() {
  TClientStore& S = *FStore;
  TClientStore::TChange C = std::move(S.Log.back());
  S.Log.pop_back();
  TClientStore::TRow& R = S.Rows[size_t(C.Row)];
  switch (C.Kind) {
    case rsInserted: {
      const Integer Nat = S.NaturalPos(C.Row);
      if (Nat >= 0) S.Natural.erase(S.Natural.begin() + Nat);
      R.Live = false;
      // The row's number is not given out again, since Rows does not shrink.
      S.Release(C.Row);
      break;
    }
    case rsModified:
      S.Assign(C.Row, C.Old.data());
      break;
    case rsDeleted:
      S.Assign(C.Row, C.Old.data());
      R.Live = true;
      // The place is clamped because other rows may have gone meanwhile: a row deleted from place
      // 5 returns at place 3 when only three rows are left.
      S.Natural.insert(S.Natural.begin() + std::clamp<Integer>(C.NaturalPos, 0, Integer(S.Natural.size())), C.Row);
      break;
  }
  R.Status = C.OldStatus;
  // This entry was the row's first pending change, so with it undone there is no original left to
  // remember.
  if (!C.HadOriginal) S.Originals.erase(C.Row);
  ++S.Version;
}

// Answers false when the log is empty. With FollowChange the cursor goes to the record concerned,
// unless undoing an insert took it away; otherwise the current record is kept if it still exists,
// and failing that the first is shown.
bool TCustomClientDataSet::UndoLastChange(bool FollowChange) {
  RequireOpen();
  CheckBrowseMode();
  if (FStore->Log.empty()) return false;
  // Read before UndoChange, which removes the entry.
  const Int64 Row = FStore->Log.back().Row;
  UndoChange();
  const bool Live = FStore->Rows[size_t(Row)].Live;
  if (FollowChange && Live) {
    View();
    const Integer P = FindPosition(Row);
    if (P >= 0) {
      FView->Cursor = P;
      Resync({});
      NestedChanged();
      return true;
    }
  }
  const TBookmark Here = GetBookmark();
  if (!Here.empty() && BookmarkValid(Here)) GotoBookmark(Here);
  else First();
  NestedChanged();
  return true;
}

void TCustomClientDataSet::RevertRecord() {
  RequireOpen();
  if (State() == dsEdit || State() == dsInsert) Cancel();
  if (IsEmpty()) return;
  const Int64 Row = ActiveBuffer()->Bookmark;
  // Every change of the record, newest first; the others stay in the log in their order.
  std::vector<TClientStore::TChange> Kept;
  auto& Log = FStore->Log;
  // With a log of A, B, A, reverting A undoes the last entry, sets B aside and undoes the first,
  // which leaves B alone. Kept fills from the back of the log, hence the reversal before it is put
  // back.
  while (!Log.empty()) {
    if (Log.back().Row == Row) {
      UndoChange();
    } else {
      Kept.push_back(std::move(Log.back()));
      Log.pop_back();
    }
  }
  std::reverse(Kept.begin(), Kept.end());
  for (auto& C : Kept) Log.push_back(std::move(C));
  ++FStore->Version;
  if (FStore->Rows[size_t(Row)].Live) {
    View();
    FView->Cursor = FindPosition(Row);
    Resync({});
  } else {
    First();
  }
  NestedChanged();
}

// Accepts the pending changes without asking a provider. The old values are dropped, so none of
// the changes can be undone or sent afterwards.
void TCustomClientDataSet::MergeChangeLog() {
  RequireOpen();
  CheckBrowseMode();
  // Only the records of the log changed.
  for (const auto& C : FStore->Log) MergeRow(C.Row);
  FStore->Log.clear();
  FStore->Originals.clear();
  ++FStore->Version;
  Resync({});
  NestedChanged();
}

void TCustomClientDataSet::CancelUpdates() {
  RequireOpen();
  // An edit under way is not in the log yet and has to be given up separately.
  Cancel();
  while (!FStore->Log.empty()) UndoChange();
  First();
  NestedChanged();
}

// A save point is a length of the log, as ChangeCount answered it earlier. Going back to 3 with
// five entries undoes the newest two; a point beyond the present length is refused.
void TCustomClientDataSet::SetSavePoint(Integer Value) {
  RequireOpen();
  CheckBrowseMode();
  if (Value < 0 || Value > ChangeCount()) DatabaseError("Invalid save point", this);
  while (ChangeCount() > Value) UndoChange();
  First();
  NestedChanged();
}

void TCustomClientDataSet::SetStatusFilter(TUpdateStatusSet Value) {
  if (Active()) CheckBrowseMode();
  FStatusFilter = Value;
  if (!Active()) return;
  FView->Version = 0;  // the deleted records join or leave the view
  First();
}

// ---- Data packets

TDataPacket TCustomClientDataSet::MakePacket(bool OnlyChanges, TUpdateStatusSet) const {
  TDataPacket P;
  P.Fields = PacketFieldsOfDefs(FieldDefs());
  for (TPacketField& F : P.Fields)
    if (TField* Fld = FindField(F.Name)) {
      if (auto* B = dynamic_cast<TBCDField*>(Fld)) F.Precision = B->Precision();
      if (auto* B = dynamic_cast<TFMTBCDField*>(Fld)) F.Precision = B->Precision();
    }
  P.Params = FStore->Params;
  // A whole packet keeps the records in their order, each with its state; a delta holds the
  // changed records in the order of their first change.
  std::vector<Int64> Seen;
  if (OnlyChanges) {
    for (const auto& C : FStore->Log)
      if (std::find(Seen.begin(), Seen.end(), C.Row) == Seen.end()) Seen.push_back(C.Row);
  } else {
    Seen = FStore->Natural;
    for (const auto& C : FStore->Log)
      if (!FStore->Rows[size_t(C.Row)].Live && std::find(Seen.begin(), Seen.end(), C.Row) == Seen.end())
        Seen.push_back(C.Row);
  }
  // Each record is written once whatever the number of its changes, so a packet read back has at
  // most one log entry for a record and the steps in between are lost.
  for (Int64 Row : Seen) {
    const auto& R = FStore->Rows[size_t(Row)];
    const Variant* Values = FStore->Values(Row);
    switch (R.Status) {
      case usUnmodified:
        if (!OnlyChanges && R.Live) P.Rows.push_back({0, FStore->CopyOf(Row)});
        break;
      case usInserted:
        if (R.Live) P.Rows.push_back({rsInserted, FStore->CopyOf(Row)});
        break;
      case usModified: {
        const std::vector<Variant>* Kept = FStore->OriginalOf(Row);
        const std::vector<Variant> Orig = Kept ? *Kept : FStore->CopyOf(Row);
        P.Rows.push_back({rsOriginal, Orig});
        // Unchanged fields go as an empty Variant, which differs from Null, a field that was set
        // to null. An original of (1, Rome) changed to (1, Null) is sent as (empty, Null).
        TPacketRow New{rsModified, {}};
        for (size_t I = 0; I < Orig.size(); ++I)
          New.Values.push_back(TIndex::CompareValue(ftUnknown, false, Orig[I], Values[I]) == 0 &&
                                       (VarIsNull(Orig[I]) == VarIsNull(Values[I]))
                                   ? Variant()
                                   : Values[I]);
        P.Rows.push_back(std::move(New));
        break;
      }
      case usDeleted:
        // A record both inserted and deleted since the last merge has no original and leaves
        // nothing in the packet.
        if (const auto* Kept = FStore->OriginalOf(Row)) P.Rows.push_back({rsDeleted, *Kept});
        break;
      default:
        break;
    }
  }
  // In a delta a nested dataset carries its changed records, with the new values of its master.
  if (OnlyChanges)
    for (size_t I = 0; I < P.Fields.size(); ++I)
      if (P.Fields[I].DataType == ftDataSet)
        for (TPacketRow& Row : P.Rows)
          if (Row.RowState == rsOriginal) Row.Values[I] = Variant();
          else if (Row.RowState != rsDeleted) Row.Values[I] = NestedDeltaValue(Row.Values[I]);
  return P;
}

// Builds the new store aside and puts it in place at the very end, so a packet that is refused
// leaves the present records. KeepDefs holds on to known field definitions, as a nested dataset
// needs; otherwise they are replaced before the rows are read.
void TCustomClientDataSet::LoadPacket(const TDataPacket& P, bool KeepDefs) {
  if (!KeepDefs) PacketFieldsToDefs(P, FieldDefs());
  else if (Integer(P.Fields.size()) != FieldDefs()->Count())
    DatabaseError("Invalid data packet: the records do not match the fields", this);
  auto S = std::make_shared<TClientStore>(Integer(P.Fields.size()));
  S->Params = P.Params;
  for (size_t I = 0; I < P.Rows.size(); ++I) {
    const TPacketRow& Row = P.Rows[I];
    if (Row.Values.size() != P.Fields.size()) DatabaseError("Invalid data packet: a record of the wrong size", this);
    switch (Row.RowState) {
      case 0:
      case rsInserted: {
        const Int64 Id = S->AddRow(Row.Values.data(), Row.RowState ? usInserted : usUnmodified, true);
        S->Natural.push_back(Id);
        if (Row.RowState) S->Log.push_back({rsInserted, Id, {}, usUnmodified, false, Integer(S->Natural.size()) - 1});
        break;
      }
      case rsOriginal: {
        if (I + 1 >= P.Rows.size() || P.Rows[I + 1].RowState != rsModified)
          DatabaseError("Invalid data packet: an original record without its change", this);
        // Takes the second row of the pair too, so that the loop goes on behind it.
        const TPacketRow& New = P.Rows[++I];
        // Starts from the original values and lays the sent ones over them; an empty Variant marks
        // a field that did not change.
        std::vector<Variant> Values = Row.Values;
        for (size_t F = 0; F < Values.size() && F < New.Values.size(); ++F)
          if (!VarIsEmpty(New.Values[F])) Values[F] = New.Values[F];
        const Int64 Id = S->AddRow(Values.data(), usModified, true);
        S->Originals.emplace(Id, Row.Values);
        S->Natural.push_back(Id);
        // The original values serve as the old ones, so a single undo goes all the way back to
        // them.
        S->Log.push_back({rsModified, Id, Row.Values, usUnmodified, false, Integer(S->Natural.size()) - 1});
        break;
      }
      case rsDeleted: {
        // Not added to Natural, because the row is not live. The place logged is the end of the
        // rows loaded so far, where an undo puts it back.
        const Int64 Id = S->AddRow(Row.Values.data(), usDeleted, false);
        S->Originals.emplace(Id, Row.Values);
        S->Log.push_back({rsDeleted, Id, Row.Values, usUnmodified, false, Integer(S->Natural.size())});
        break;
      }
      default:
        DatabaseErrorFmt("Invalid data packet: a record of state %d", {Integer(Row.RowState)}, this);
    }
  }
  FStore = std::move(S);
}

Variant TCustomClientDataSet::Data() const {
  if (!FStore) return Null();
  return Variant(PacketToXML(MakePacket(false, {})));
}

void TCustomClientDataSet::SetData(const Variant& Value) {
  // Has to come before the load, since closing drops the store. Open then finds the loaded store
  // and asks no file or provider. A null value does no more than close the dataset.
  if (Active()) Close();
  if (VarIsNull(Value) || VarIsEmpty(Value)) return;
  LoadPacket(PacketFromVariant(Value));
  Open();
}

AnsiString TCustomClientDataSet::XMLData() const { return FStore ? PacketToXML(MakePacket(false, {})) : AnsiString(); }

void TCustomClientDataSet::SetXMLData(const AnsiString& Value) { SetData(Variant(Value)); }

// Writes out the whole packet only to measure it, so it costs as much as XMLData(); 0 without a
// store.
Integer TCustomClientDataSet::DataSize() const { return Integer(XMLData().size()); }

Variant TCustomClientDataSet::Delta() const {
  // Needs an open dataset, unlike Data(), which answers Null without a store.
  RequireOpen();
  return Variant(PacketToXML(MakePacket(true, {})));
}

void TCustomClientDataSet::AppendData(const Variant& Data, bool) {
  RequireOpen();
  CheckBrowseMode();
  AddRows(PacketFromVariant(Data));
  Resync({});
}

// Fields are matched by name, so the packet may order them differently or lack some, which then
// become null. Rows that carry a change state are passed over; the others join at the end of the
// natural order as unmodified and are not logged.
void TCustomClientDataSet::AddRows(const TDataPacket& P) {
  for (const TPacketRow& Row : P.Rows) {
    if (Row.RowState != 0) continue;
    std::vector<Variant> Values(size_t(FStore->FieldCount), Null());
    for (size_t I = 0; I < P.Fields.size(); ++I) {
      const Integer Slot = FieldDefs()->IndexOf(P.Fields[I].Name);
      if (Slot >= 0 && I < Row.Values.size()) Values[size_t(Slot)] = Row.Values[I];
    }
    FStore->Natural.push_back(FStore->AddRow(Values.data(), usUnmodified, true));
  }
  // Raised once for the whole packet, so the next View() sorts the new rows in together.
  ++FStore->Version;
}

namespace {

/// The binary packet format is not written here: asking for it is an error, never XML under
/// its name.
void CheckPacketFormat(TDataPacketFormat Format, TComponent* DataSet) {
  if (Format == dfBinary)
    DatabaseError("The binary data packet format is not available: save as XML (dfXML, or a file name ending in .xml)",
                  DataSet);
}

}  // namespace

void TCustomClientDataSet::SaveToStream(TStream* Stream, TDataPacketFormat Format) {
  CheckPacketFormat(Format, this);
  RequireOpen();
  CheckBrowseMode();
  const AnsiString Text = PacketToXML(MakePacket(false, {}));
  Stream->WriteBuffer(Text.data(), Integer(Text.size()));
}

void TCustomClientDataSet::LoadFromStream(TStream* Stream) {
  // Reads from the present position to the end, so the packet may follow other data in the stream.
  const Int64 Size = Stream->Size() - Stream->Position();
  AnsiString Text(size_t(std::max<Int64>(Size, 0)), '\0');
  if (!Text.empty()) Stream->ReadBuffer(Text.data(), Integer(Text.size()));
  // Closed only with the text in hand, so a read that fails leaves the dataset open with its
  // records.
  if (Active()) Close();
  LoadPacket(PacketFromXML(Text));
  Open();
}

void TCustomClientDataSet::SaveToFile(std::string_view FileName, TDataPacketFormat Format) {
  const AnsiString Name = FileName.empty() ? FFileName : AnsiString(FileName);
  if (Name.empty()) DatabaseError("Missing file name", this);
  // The default format follows the name: a .xml file is XML.
  if (Format == dfBinary && SameText(ExtractFileExt(Name), ".xml")) Format = dfXML;
  CheckPacketFormat(Format, this);
  RequireOpen();
  CheckBrowseMode();
  SavePacketFile(Name, MakePacket(false, {}));
}

void TCustomClientDataSet::LoadFromFile(std::string_view FileName) {
  const AnsiString Name = FileName.empty() ? FFileName : AnsiString(FileName);
  if (Name.empty()) DatabaseError("Missing file name", this);
  // The file is read whole before LoadFromStream closes the dataset, because closing may save the
  // present records over this very file.
  TStringStream S(ReadPacketFile(Name));
  LoadFromStream(&S);
}

// ---- The provider

void TCustomClientDataSet::SetProviderName(const AnsiString& Value) {
  CheckInactive();
  FProviderName = Value;
}

void TCustomClientDataSet::SetProvider(TComponent* P) {
  if (FProvider) FProvider->RemoveFreeNotification(this);
  FProvider = P;
  // Asks the provider to report its destruction; Notification then clears the pointer, which does
  // not own it.
  if (P) P->FreeNotification(this);
}

namespace {

/// The provider ProviderName of an application server, as a client dataset calls it.
class TAppServerProvider : public TCustomProvider {
public:
  TAppServerProvider(TCustomRemoteServer* Server, const AnsiString& Name)
      : TCustomProvider(nullptr), FServer(Server), FName(Name) {}
  // Lets Provider() go on using one object for as long as the server and the name stay the same.
  bool Serves(TCustomRemoteServer* Server, const AnsiString& Name) const {
    return Server == FServer && Name == FName;
  }
  Variant InternalGetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options, std::string_view CommandText,
                             TParams* Params) override {
    // Parameters travel as a packed array, or as an unassigned value when none are given. What the
    // server puts into OwnerData ends with the call.
    Variant Packed = Params ? PackageParams(Params) : Variant();
    Variant OwnerData;
    return App()->AS_GetRecords(FName, Count, RecsOut, Integer(Options.ToInteger()), AnsiString(CommandText), Packed,
                                OwnerData);
  }
  Variant InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) override {
    Variant OwnerData;
    return App()->AS_ApplyUpdates(FName, Delta, MaxErrors, ErrorCount, OwnerData);
  }
  Variant InternalRowRequest(const Variant& Row, Integer RequestType) override {
    Variant OwnerData;
    return App()->AS_RowRequest(FName, Row, RequestType, OwnerData);
  }
  void InternalExecute(std::string_view CommandText, TParams* Params) override {
    Variant Packed = Params ? PackageParams(Params) : Variant();
    Variant OwnerData;
    App()->AS_Execute(FName, AnsiString(CommandText), Packed, OwnerData);
  }
  void GetParams(TParams* Params) override {
    Variant OwnerData;
    UnpackParams(App()->AS_GetParams(FName, OwnerData), Params);
  }
  Variant DataRequest(const Variant& Input) override { return App()->AS_DataRequest(FName, Input); }

private:
  // Asked for at each call, so no server interface is held from one call to the next.
  IAppServer* App() const { return FServer->GetServer(); }
  TCustomRemoteServer* FServer;
  AnsiString FName;
};

}  // namespace

void TCustomClientDataSet::SetRemoteServer(TCustomRemoteServer* Value) {
  if (Value == FRemoteServer) return;
  CheckInactive();
  if (FRemoteServer) FRemoteServer->RemoveFreeNotification(this);
  FRemoteServer = Value;
  // The wrapper keeps a bare pointer to the old server and must not outlive the change; Provider()
  // makes a new one when needed.
  FRemoteProvider.reset();
  if (Value) Value->FreeNotification(this);
}

IAppServer* TCustomClientDataSet::GetAppServer() const { return FRemoteServer ? FRemoteServer->GetServer() : nullptr; }

void TCustomClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FRemoteServer) {
    FRemoteServer = nullptr;
    FRemoteProvider.reset();
  }
  if (AComponent == FProvider) FProvider = nullptr;
}

// A remote server together with a provider name comes first, then a provider set directly, and
// last a component of that name under the same owner. Null when none of them fits.
TCustomProvider* TCustomClientDataSet::Provider() const {
  if (FRemoteServer && !FProviderName.empty()) {
    auto* Remote = static_cast<TAppServerProvider*>(FRemoteProvider.get());
    if (!Remote || !Remote->Serves(FRemoteServer, FProviderName))
      FRemoteProvider = std::make_unique<TAppServerProvider>(FRemoteServer, FProviderName);
    return FRemoteProvider.get();
  }
  if (auto* P = dynamic_cast<TCustomProvider*>(FProvider)) return P;
  if (!FProviderName.empty() && Owner())
    return dynamic_cast<TCustomProvider*>(Owner()->FindComponent(FProviderName));
  return nullptr;
}

// ---- Parameters in packets

Variant PackageParams(TParams* Params, TParamTypes Types) {
  // Packs each parameter of the wanted kinds as seven entries: name, value, data type, kind, size,
  // precision and scale. UnpackParams reads them by position, so the two have to change together.
  // Null when no parameter is left.
  std::vector<Variant> Packed;
  for (Integer I = 0; Params && I < Params->Count(); ++I) {
    const TParam* P = Params->Items(I);
    if (!Types.Contains(P->ParamType())) continue;
    Packed.push_back(VarArrayOf({P->Name(), P->Value(), Integer(P->DataType()), Integer(P->ParamType()), P->Size(),
                                 P->Precision(), P->NumericScale()}));
  }
  return Packed.empty() ? Null() : VarArrayOf(Packed);
}

void UnpackParams(const Variant& Source, TParams* Dest) {
  // Cleared before the packet is looked at, so a source that is no array leaves Dest empty, and a
  // bad item raises with the items before it already added.
  Dest->Clear();
  if (!VarIsArray(Source)) return;
  const auto Invalid = [] { DatabaseError("Invalid parameter packet"); };
  for (Integer I = VarArrayLowBound(Source, 1), Hi = VarArrayHighBound(Source, 1); I <= Hi; ++I) {
    const Variant Item = VarArrayGet(Source, {I});
    // A high bound 6 above the low one means seven entries, the least an item may have.
    if (!VarIsArray(Item) || VarArrayHighBound(Item, 1) - VarArrayLowBound(Item, 1) < 6) Invalid();
    const Integer Low = VarArrayLowBound(Item, 1);
    const auto At = [&](Integer K) { return VarArrayGet(Item, {Low + K}); };
    const Integer Type = At(2).AsInteger(), Kind = At(3).AsInteger();
    // Checked before the casts, so that no number outside the enumerations becomes a type or a
    // kind.
    if (Type < 0 || Type > Integer(ftOraInterval) || Kind < 0 || Kind > Integer(ptResult)) Invalid();
    TParam* P = Dest->CreateParam(TFieldType(Type), VarToStr(At(0)), TParamType(Kind));
    P->SetValue(At(1));
    // Given again after the value, so that the type sent is the one that stands whatever SetValue
    // does to it.
    P->SetDataType(TFieldType(Type));
    P->SetSize(At(4).AsInteger());
    P->SetPrecision(At(5).AsInteger());
    P->SetNumericScale(At(6).AsInteger());
  }
}

void TCustomClientDataSet::FetchParams() {
  TCustomProvider* P = Provider();
  // No provider is not an error here, unlike in the calls that go through RequireProvider.
  if (!P) return;
  Variant OwnerData;
  DoBeforeGetParams(OwnerData);
  // Asked as a packet, as a remote client asks it: the provider hears the request (its
  // BeforeGetParams and AfterGetParams).
  UnpackParams(P->GetParams(), FParams.get());
  DoAfterGetParams(OwnerData);
}

void TCustomClientDataSet::FetchRow(TFetchOptions Options) {
  RequireOpen();
  CheckBrowseMode();
  if (IsEmpty()) return;
  const Int64 Row = ActiveBuffer()->Bookmark;
  // Values taken from the provider go in as the record's original ones: a change would be lost.
  if (FStore->Rows[size_t(Row)].Status != usUnmodified)
    DatabaseError("Must apply updates before refreshing the record", this);
  RequireProvider();
  // Holding the old store keeps it from being freed, so the comparison with FStore below cannot be
  // misled by a new store at the same address.
  const std::shared_ptr<TClientStore> Store = FStore;
  // The record's values find it at the provider: those of its plain fields.
  TDataPacket Request;
  TPacketRow Values;
  for (TField* F : *Fields())
    if (F->FieldKind() == fkData && !F->IsBlob() && F->DataType() != ftDataSet) {
      Request.Fields.push_back(PacketFieldOf(F));
      Values.Values.push_back(F->IsNull() ? Variant(Null()) : F->AsVariant());
    }
  Request.Rows.push_back(std::move(Values));
  Variant OwnerData;
  DoBeforeRowRequest(OwnerData);
  const TDataPacket Answer =
      PacketFromVariant(DoRowRequest(Variant(PacketToXML(Request)), Integer(Options.ToInteger())));
  // A handler may have closed the dataset, or changed or deleted the record, meanwhile: the
  // answer then goes nowhere.
  const bool Unchanged = FStore == Store && size_t(Row) < FStore->Rows.size() && FStore->Rows[size_t(Row)].Live &&
                         FStore->Rows[size_t(Row)].Status == usUnmodified && State() == dsBrowse;
  if (Unchanged && !Answer.Rows.empty()) {
    const TPacketRow& From = Answer.Rows.front();
    Variant* Stored = FStore->Values(Row);
    for (size_t I = 0; I < Answer.Fields.size() && I < From.Values.size(); ++I) {
      const Integer Slot = FieldDefs()->IndexOf(Answer.Fields[I].Name);
      if (Slot < 0 || Slot >= FStore->FieldCount) continue;
      const TFieldType Type = FieldDefs()->Items(Slot)->DataType();
      const TField* F = FindField(Answer.Fields[I].Name);
      // foRecord takes over all the fields of the answer, foDetails just the nested datasets and
      // foBlobs just the blobs.
      const bool Wanted = Options.Contains(foRecord) || (Options.Contains(foDetails) && Type == ftDataSet) ||
                          (Options.Contains(foBlobs) && F && F->IsBlob());
      // Written straight to the store without a log entry, so the record goes on counting as
      // unmodified.
      if (Wanted) Stored[Slot] = From.Values[I];
    }
    ++FStore->Version;
    View();
    FView->Cursor = FindPosition(Row);
    if (FView->Cursor >= 0) Resync({});
    else First();  // the new values put the record out of view
  }
  DoAfterRowRequest(OwnerData);
}

Integer TCustomClientDataSet::FetchPacket(bool First) {
  Integer RecsOut = 0;
  Variant OwnerData;
  DoBeforeGetRecords(OwnerData);
  // Without the reset option the provider goes on from the record after the last packet's.
  const Integer Options = First ? MetaDataOption | ResetOption : 0;
  const TDataPacket Packet =
      PacketFromVariant(DoGetRecords(FPacketRecords, RecsOut, Options, FCommandText, FParams.get()));
  if (First) LoadPacket(Packet);
  else AddRows(Packet);
  // A negative packet size asks for everything at once. Otherwise fewer records than asked for
  // mean the end: with a size of 50, receiving 50 leaves it open, and a next call that brings 0
  // settles it.
  FProviderEOF = FPacketRecords < 0 || RecsOut < FPacketRecords;
  DoAfterGetRecords(OwnerData);
  return RecsOut;
}

Integer TCustomClientDataSet::GetNextPacket() {
  // Once the end is reached, or without a store, the provider is not asked at all.
  if (FProviderEOF || !FStore) return 0;
  CheckBrowseMode();
  const Integer RecsOut = FetchPacket(false);
  if (RecsOut > 0) Resync({});
  return RecsOut;
}

Variant TCustomClientDataSet::GetOptionalParam(std::string_view ParamName) const {
  if (FStore)
    for (const auto& P : FStore->Params)
      if (AnsiSameText(P.Name, ParamName)) return P.Value;
  // Unassigned for a name that is missing, so that it can be told from a parameter whose value is
  // null.
  return Unassigned();
}

void TCustomClientDataSet::SetOptionalParam(std::string_view ParamName, const Variant& Value, bool IncludeInDelta) {
  RequireOpen();
  // Names are compared without regard to case, and a parameter already there is overwritten, so no
  // name is listed twice.
  for (auto& P : FStore->Params)
    if (AnsiSameText(P.Name, ParamName)) {
      P.Value = Value;
      P.IncludeInDelta = IncludeInDelta;
      return;
    }
  FStore->Params.push_back({AnsiString(ParamName), Value, IncludeInDelta});
}

Integer TCustomClientDataSet::ApplyUpdates(Integer MaxErrors) {
  RequireOpen();
  CheckBrowseMode();
  // A nested dataset's changes are its master's: they go with the master's.
  if (DataSetField())
    if (auto* M = dynamic_cast<TCustomClientDataSet*>(DataSetField()->DataSet())) return M->ApplyUpdates(MaxErrors);
  // With an empty log the provider is not needed, so its absence is no error and no event fires.
  if (ChangeCount() == 0) return 0;
  RequireProvider();
  Variant OwnerData;
  DoBeforeApplyUpdates(OwnerData);
  Integer ErrorCount = 0;
  // Reconcile makes the delta a second time and pairs it with these results by position, so the
  // log must be the same there as it is here.
  const Variant Results = DoApplyUpdates(Delta(), MaxErrors, ErrorCount);
  Reconcile(Results);
  DoAfterApplyUpdates(OwnerData);
  return ErrorCount;
}

// Raises instead of answering null, so callers use the result without a test.
TCustomProvider* TCustomClientDataSet::RequireProvider() {
  TCustomProvider* P = Provider();
  if (!P) DatabaseError("Missing data provider or data packet", this);
  return P;
}

Variant TCustomClientDataSet::DoApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  return RequireProvider()->ApplyUpdates(Delta, MaxErrors, ErrorCount);
}

Variant TCustomClientDataSet::DoGetRecords(Integer Count, Integer& RecsOut, Integer Options,
                                           const AnsiString& CommandText, TParams* Params) {
  return RequireProvider()->GetRecords(Count, RecsOut, Options, CommandText, Params);
}

Variant TCustomClientDataSet::DoRowRequest(const Variant& Row, Integer RequestType) {
  return RequireProvider()->RowRequest(Row, RequestType);
}

void TCustomClientDataSet::DoExecute(const Variant& Input) {
  // The provider works on parameters of its own, unpacked from the input, so what it does to them
  // does not reach FParams.
  TParams Given(nullptr);
  UnpackParams(Input, &Given);
  RequireProvider()->Execute(FCommandText, &Given);
}

void TCustomClientDataSet::Execute() {
  Variant OwnerData;
  DoBeforeExecute(OwnerData);
  DoExecute(PackageParams(FParams.get(), AllParamTypes));
  DoAfterExecute(OwnerData);
}

Variant TCustomClientDataSet::DataRequest(const Variant& Data) { return RequireProvider()->DataRequest(Data); }

bool TCustomClientDataSet::FetchMoreData(bool All) {
  bool Any = false;
  // One packet is enough unless All is given; a packet without records ends the loop either way.
  while (GetNextPacket() > 0) {
    Any = true;
    if (!All) break;
  }
  return Any;
}

void TCustomClientDataSet::CheckProviderEOF() {
  if (!FProviderEOF) FetchMoreData(true);
}

// Sorts the records of the delta by the provider's answer: applied ones are merged, failed ones
// are put to OnReconcileError. The store is changed only after that loop, because the positions in
// the delta are worked out from the log. True means that no record failed.
bool TCustomClientDataSet::Reconcile(const Variant& Results) {
  RequireOpen();
  const TDataPacket Delta = MakePacket(true, {});
  const TDataPacket Answer = PacketFromVariant(Results);
  // The rows of the delta name the records in the order MakePacket gave them.
  std::vector<Int64> RowOfDelta;
  {
    std::vector<Int64> Seen;
    for (const auto& C : FStore->Log)
      if (std::find(Seen.begin(), Seen.end(), C.Row) == Seen.end()) Seen.push_back(C.Row);
    // Has to follow the same cases as MakePacket, with one entry for each row of the delta. For A
    // inserted, B modified and C deleted the result is A, B, B, C.
    for (Int64 Row : Seen) {
      const auto& R = FStore->Rows[size_t(Row)];
      if (R.Status == usInserted && R.Live) RowOfDelta.push_back(Row);
      else if (R.Status == usModified) RowOfDelta.insert(RowOfDelta.end(), {Row, Row});
      else if (R.Status == usDeleted && FStore->OriginalOf(Row)) RowOfDelta.push_back(Row);
    }
  }
  std::vector<Int64> Merge, Revert;
  bool Abort = false, AllOK = true;
  for (size_t I = 0; I < RowOfDelta.size(); ++I) {
    const Int64 Row = RowOfDelta[I];
    if (I > 0 && RowOfDelta[I - 1] == Row) continue;  // the new values of a modified record
    // The error of a modified record is read at its second row: in A, B, B, C that of B is at 2
    // and not at 1.
    const size_t E = Delta.Rows[I].RowState == rsOriginal ? I + 1 : I;
    // A row beyond the errors listed, or with an empty message, counts as applied.
    const bool Failed = E < Answer.Errors.size() && !Answer.Errors[E].first.empty();
    // After raAbort further failures are no longer put to the handler, but applied records are
    // still merged, since the provider has taken them.
    if (!Failed || Abort) {
      if (!Failed) Merge.push_back(Row);
      continue;
    }
    AllOK = false;
    const Byte State = Delta.Rows[E].RowState;
    const TUpdateKind Kind = State == rsInserted ? ukInsert : State == rsDeleted ? ukDelete : ukModify;
    EReconcileError Err(Answer.Errors[E].first, "", Word(Answer.Errors[E].second), 0);
    // Without a handler a failed record is skipped: it stays in the log and goes out again with
    // the next ApplyUpdates.
    TReconcileAction Action = raSkip;
    if (OnReconcileError.Assigned()) {
      // The rows and positions gathered above have to stay true while the handler runs, hence the
      // guard around it.
      TGuardScope Guard(this, "its updates are being reconciled");
      OnReconcileError(this, &Err, Kind, Action);
    }
    switch (Action) {
      case raMerge: Merge.push_back(Row); break;
      case raCancel:
      case raRefresh: Revert.push_back(Row); break;
      case raAbort: Abort = true; break;
      default: break;
    }
  }
  auto& Log = FStore->Log;
  for (Int64 Row : Revert) {
    std::vector<TClientStore::TChange> Kept;
    while (!Log.empty()) {
      if (Log.back().Row == Row) UndoChange();
      else {
        Kept.push_back(std::move(Log.back()));
        Log.pop_back();
      }
    }
    std::reverse(Kept.begin(), Kept.end());
    for (auto& C : Kept) Log.push_back(std::move(C));
  }
  for (Int64 Row : Merge) {
    // With its entries and its original gone the record cannot be undone any more, and later
    // changes are measured from the merged values.
    std::erase_if(Log, [Row](const TClientStore::TChange& C) { return C.Row == Row; });
    FStore->Originals.erase(Row);
    MergeRow(Row);
  }
  ++FStore->Version;
  Resync({});
  return AllOK;
}

// ---- Keys and ranges

TCustomClientDataSet::TKey& TCustomClientDataSet::KeyFor(TDataSetState, bool Edit) {
  // Puts the dataset into dsSetKey, where field assignments go to the key FKeyPurpose names. It
  // needs an index, because a key is compared by the fields of the index.
  RequireOpen();
  if (!View().Index) DatabaseError("No index currently active", this);
  CheckBrowseMode();
  TKey& K = *FKeys[FKeyPurpose];
  // Edit goes on with a key given before; a new key, or one not set yet, starts with no field
  // count and not exclusive.
  if (!Edit || !K.Set) {
    SizeBuffer(K.Buffer);
    K.FieldCount = 0;
    K.Exclusive = false;
  }
  SetState(dsSetKey);
  K.Set = true;
  DataEvent(deDataSetChange, 0);
  return K;
}

void TCustomClientDataSet::SetKey() {
  FKeyPurpose = 0;
  KeyFor(dsSetKey, false);
}
void TCustomClientDataSet::EditKey() {
  FKeyPurpose = 0;
  KeyFor(dsSetKey, true);
}
void TCustomClientDataSet::SetRangeStart() {
  FKeyPurpose = 0;
  KeyFor(dsSetKey, false);
}
void TCustomClientDataSet::SetRangeEnd() {
  FKeyPurpose = 1;
  KeyFor(dsSetKey, false);
}
void TCustomClientDataSet::EditRangeStart() {
  FKeyPurpose = 0;
  KeyFor(dsSetKey, true);
}
void TCustomClientDataSet::EditRangeEnd() {
  FKeyPurpose = 1;
  KeyFor(dsSetKey, true);
}

// These four speak of the key chosen last, so they belong after SetKey or the range call, which
// would otherwise reset them. After ApplyRange they speak of key 0 again.
bool TCustomClientDataSet::KeyExclusive() const { return FKeys[FKeyPurpose]->Exclusive; }
void TCustomClientDataSet::SetKeyExclusive(bool Value) { FKeys[FKeyPurpose]->Exclusive = Value; }
Integer TCustomClientDataSet::KeyFieldCount() const { return FKeys[FKeyPurpose]->FieldCount; }
void TCustomClientDataSet::SetKeyFieldCount(Integer Value) { FKeys[FKeyPurpose]->FieldCount = Value; }

namespace {
/// The fields of a key given: up to the last index field that holds a value.
Integer GivenFields(const std::vector<Integer>& Slots, const TRecordBuffer& Key) {
  // Trailing fields without a value are left out, but one in between counts: (null, 5, null) gives
  // 2, and null is then part of what is searched for.
  Integer N = 0;
  for (size_t I = 0; I < Slots.size(); ++I)
    if (!VarIsNull(Key.Values[size_t(Slots[I])]) && !VarIsEmpty(Key.Values[size_t(Slots[I])])) N = Integer(I) + 1;
  return N;
}
}  // namespace

bool TCustomClientDataSet::KeySearch(const TKey& Key, bool Nearest) {
  TView& V = View();
  TIndex* I = V.Index.get();
  // Fewer fields than the index has make a wider match: on last name and first name, a key of
  // Smith alone stops at the first Smith.
  const size_t N = size_t(Key.FieldCount > 0 ? Key.FieldCount : GivenFields(I->Slots, Key.Buffer));
  const auto& Ids = *V.Ids;
  auto Begin = Ids.begin() + V.Lo, End = Ids.begin() + V.Hi;
  // An exclusive nearest search starts behind the records equal to the key: in 10, 20, 20, 30 a
  // key of 20 leads to 30, otherwise to the first 20.
  auto It = Key.Exclusive && Nearest
                ? std::upper_bound(Begin, End, 0, [&](int, Int64 R) { return I->Compare(Key.Buffer.Values.data(), FStore->Values(R), N) < 0; })
                : std::lower_bound(Begin, End, 0, [&](Int64 R, int) { return I->Compare(FStore->Values(R), Key.Buffer.Values.data(), N) < 0; });
  // Records the filter or the master's link hide are passed over.
  while (It != End && !Accepts(*It)) ++It;
  // Asked only after the hidden records are passed, because the next one that shows may have a
  // greater key.
  const bool Hit = It != End && I->Compare(FStore->Values(*It), Key.Buffer.Values.data(), N) == 0;
  // An exact search that misses leaves the cursor where it was. A nearest one settles for the next
  // greater key, or for the last record if there is none.
  if (!Hit && !Nearest) return false;
  if (It == End) {
    Last();
    return false;
  }
  DoBeforeScroll();
  V.Cursor = Integer(It - Ids.begin());
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return Hit;
}

bool TCustomClientDataSet::GotoKey() {
  // Entering the key has to end first, since the search runs in browse state.
  if (State() == dsSetKey) Post();
  CheckBrowseMode();
  return KeySearch(*FKeys[0], false);
}

void TCustomClientDataSet::GotoNearest() {
  if (State() == dsSetKey) Post();
  CheckBrowseMode();
  KeySearch(*FKeys[0], true);
}

bool TCustomClientDataSet::FindKey(std::span<const Variant> KeyValues) {
  SetKey();
  // Values beyond the fields of the index are ignored.
  const Integer N = std::min<Integer>(Integer(KeyValues.size()), IndexFieldCount());
  for (Integer I = 0; I < N; ++I) IndexFields(I)->SetAsVariant(KeyValues[size_t(I)]);
  // Set outright, so that a null given as the last value is searched for too; GivenFields would
  // leave it out.
  FKeys[0]->FieldCount = N;
  return GotoKey();
}

void TCustomClientDataSet::FindNearest(std::span<const Variant> KeyValues) {
  SetKey();
  const Integer N = std::min<Integer>(Integer(KeyValues.size()), IndexFieldCount());
  for (Integer I = 0; I < N; ++I) IndexFields(I)->SetAsVariant(KeyValues[size_t(I)]);
  FKeys[0]->FieldCount = N;
  GotoNearest();
}

void TCustomClientDataSet::SetRange(std::span<const Variant> StartValues, std::span<const Variant> EndValues) {
  // Each bound is entered as a key of its own and includes its values. With fewer values than
  // index fields just the leading ones bound: 5 and 7 on an index of two fields take in the
  // records whose first field is from 5 to 7, whatever the second holds.
  SetRangeStart();
  for (Integer I = 0; I < std::min<Integer>(Integer(StartValues.size()), IndexFieldCount()); ++I)
    IndexFields(I)->SetAsVariant(StartValues[size_t(I)]);
  FKeys[0]->FieldCount = std::min<Integer>(Integer(StartValues.size()), IndexFieldCount());
  SetRangeEnd();
  for (Integer I = 0; I < std::min<Integer>(Integer(EndValues.size()), IndexFieldCount()); ++I)
    IndexFields(I)->SetAsVariant(EndValues[size_t(I)]);
  FKeys[1]->FieldCount = std::min<Integer>(Integer(EndValues.size()), IndexFieldCount());
  ApplyRange();
}

void TCustomClientDataSet::ApplyRange() {
  if (State() == dsSetKey) Post();
  CheckBrowseMode();
  FKeyPurpose = 0;
  // One side may be missing, which leaves the range open at that end.
  FRangeActive = FKeys[0]->Set || FKeys[1]->Set;
  UpdateRange();
  First();
}

void TCustomClientDataSet::CancelRange() {
  CheckBrowseMode();
  FRangeActive = false;
  FKeys[0]->Set = FKeys[1]->Set = false;
  if (Active()) {
    UpdateRange();
    First();
  }
}

// Works out Lo and Hi from the range and the master's link; Ids must already be in its final
// order. Without an index the bounds take in everything, and Accepts alone tests the link.
void TCustomClientDataSet::UpdateRange() {
  TView& V = *FView;
  const auto& Ids = *V.Ids;
  V.Lo = 0;
  V.Hi = Integer(Ids.size());
  TIndex* I = V.Index.get();
  if (!I) return;
  // The lower bound is the first position whose key is not less than the given one, the upper the
  // first whose key is greater. For 10, 20, 20, 30 and a key of 20 they are 1 and 3, so a range
  // from 20 to 20 holds two records. An exclusive start takes the upper, an exclusive end the
  // lower.
  auto Bound = [&](const TRecordBuffer& Key, size_t N, bool Upper) {
    auto It = Upper ? std::upper_bound(Ids.begin(), Ids.end(), 0,
                                       [&](int, Int64 R) { return I->Compare(Key.Values.data(), FStore->Values(R), N) < 0; })
                    : std::lower_bound(Ids.begin(), Ids.end(), 0,
                                       [&](Int64 R, int) { return I->Compare(FStore->Values(R), Key.Values.data(), N) < 0; });
    return Integer(It - Ids.begin());
  };
  if (FRangeActive) {
    const TKey &S = *FKeys[0], &E = *FKeys[1];
    if (S.Set) {
      const size_t N = size_t(S.FieldCount > 0 ? S.FieldCount : GivenFields(I->Slots, S.Buffer));
      // A key without any value leaves its side open.
      if (N > 0) V.Lo = Bound(S.Buffer, N, S.Exclusive);
    }
    if (E.Set) {
      const size_t N = size_t(E.FieldCount > 0 ? E.FieldCount : GivenFields(I->Slots, E.Buffer));
      if (N > 0) V.Hi = Bound(E.Buffer, N, !E.Exclusive);
    }
  }
  // A master's link on the index's leading fields narrows the bounds too.
  if (V.Linked && V.LinkSlots.size() <= I->Slots.size() &&
      std::equal(V.LinkSlots.begin(), V.LinkSlots.end(), I->Slots.begin())) {
    TRecordBuffer Key;
    SizeBuffer(Key);
    for (size_t K = 0; K < V.LinkSlots.size(); ++K) Key.Values[size_t(V.LinkSlots[K])] = V.LinkValues[K];
    // The details of one master lie side by side in such an index: for ids 5, 7, 7, 9 and a master
    // of 7 the bounds become 1 and 3. Taking the greater Lo and the lesser Hi keeps them within
    // the range.
    V.Lo = std::max(V.Lo, Bound(Key, V.LinkSlots.size(), false));
    V.Hi = std::min(V.Hi, Bound(Key, V.LinkSlots.size(), true));
  }
  // A start behind the end gives an empty view; without this Hi - Lo would be negative.
  if (V.Hi < V.Lo) V.Hi = V.Lo;
}

// ---- Searching

bool TCustomClientDataSet::Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  std::vector<TField*> List;
  GetFieldList(List, KeyFields);
  TView& V = View();
  // A field that is not stored has no slot to compare, so a single one of them hands the whole
  // search to TDataSet.
  for (TField* F : List)
    if (F->FieldKind() != fkData) return TDataSet::Locate(KeyFields, KeyValues, Options);
  std::vector<Variant> Keys;
  // For one field the value may be given plainly; several need an array, which is read from its
  // own low bound.
  for (size_t I = 0; I < List.size(); ++I)
    Keys.push_back(List.size() == 1 && !VarIsArray(KeyValues)
                       ? KeyValues
                       : VarArrayGet(KeyValues, {VarArrayLowBound(KeyValues, 1) + Integer(I)}));
  const auto& Ids = *V.Ids;
  auto Matches = [&](Int64 Row) {
    const Variant* Values = FStore->Values(Row);
    for (size_t I = 0; I < List.size(); ++I) {
      const Variant& Val = Values[size_t(List[I]->Offset())];
      const Variant& Key = Keys[I];
      // A null key matches only a record whose field is null or empty.
      if (VarIsNull(Key) || VarIsEmpty(Key)) {
        if (!VarIsNull(Val) && !VarIsEmpty(Val)) return false;
        continue;
      }
      if (VarIsNull(Val) || VarIsEmpty(Val)) return false;
      if (VarIsStr(Val) && (Options.Contains(loCaseInsensitive) || Options.Contains(loPartialKey))) {
        AnsiString A = VarToStr(Val), B = VarToStr(Key);
        if (Options.Contains(loCaseInsensitive)) {
          A = AnsiUpperCase(A);
          B = AnsiUpperCase(B);
        }
        // A partial key has to match just the beginning: Smi finds Smith.
        if (Options.Contains(loPartialKey) ? A.compare(0, B.size(), B) != 0 : A != B) return false;
      } else if (TIndex::CompareValue(List[I]->DataType(), false, Val, Key) != 0) {
        return false;
      }
    }
    // Asked last, because it may run a filter handler, a waste for a record whose values differ
    // anyway.
    return Accepts(Row);
  };
  Integer Found = -1;
  TIndex* I = V.Index.get();
  // The index helps only if the fields sought are its first ones in the same order. Any option
  // rules it out, as partial and case-blind matches need not lie where a binary search looks.
  const bool OnIndex = I && Options.Empty() && List.size() <= I->Fields.size() &&
                       std::equal(List.begin(), List.end(), I->Fields.begin());
  if (OnIndex) {
    // The index's leading fields: a binary search.
    TRecordBuffer Key;
    SizeBuffer(Key);
    for (size_t K = 0; K < List.size(); ++K) {
      // String fields are ordered as text, so a number given as key is turned into text; compared
      // as a number, it would not follow the order the search relies on.
      Variant Val = Keys[K];
      if (List[K]->NativeType() != varVariant && !VarIsNull(Val) && !VarIsEmpty(Val) && !VarIsStr(Val) &&
          List[K]->NativeType() == varString)
        Val = VarToStr(Val);
      Key.Values[size_t(List[K]->Offset())] = Val;
    }
    auto It = std::lower_bound(Ids.begin() + V.Lo, Ids.begin() + V.Hi, 0, [&](Int64 R, int) {
      return I->Compare(FStore->Values(R), Key.Values.data(), List.size()) < 0;
    });
    // Equal by the index is not yet a match. In an index that ignores case, abc and ABC lie in one
    // run; Matches tells them apart and also passes over hidden records.
    for (; It != Ids.begin() + V.Hi && I->Compare(FStore->Values(*It), Key.Values.data(), List.size()) == 0; ++It)
      if (Matches(*It)) {
        Found = Integer(It - Ids.begin());
        break;
      }
  } else {
    for (Integer P = V.Lo; P < V.Hi; ++P)
      if (Matches(Ids[size_t(P)])) {
        Found = P;
        break;
      }
  }
  SetFound(Found >= 0);
  // A miss leaves the cursor and the current record as they were.
  if (Found < 0) return false;
  DoBeforeScroll();
  V.Cursor = Found;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

Variant TCustomClientDataSet::Lookup(std::string_view KeyFields, const Variant& KeyValues,
                                     std::string_view ResultFields) {
  CheckBrowseMode();
  TView& V = View();
  // Locate moves the cursor, so the place before it is noted here and restored afterwards, with
  // the controls disabled meanwhile.
  const Integer Cursor = V.Cursor;
  const TBookmark Here = GetBookmark();
  DisableControls();
  // Runs when an exception leaves the function too, so the controls do not stay disabled.
  TScopeExit Back([&] { EnableControls(); });
  Variant Result = Null();
  if (Locate(KeyFields, KeyValues, {})) Result = FieldValues(ResultFields);
  if (!Here.empty()) GotoBookmark(Here);
  else {
    FView->Cursor = Cursor;
    First();
  }
  return Result;
}

void TCustomClientDataSet::GotoCurrent(TCustomClientDataSet* DataSet) {
  // Bookmarks are row numbers of one store, so they carry over only between datasets that share
  // it.
  if (!DataSet || DataSet->FStore != FStore) DatabaseError("The datasets do not share their data", this);
  DataSet->CheckBrowseMode();
  GotoBookmark(DataSet->GetBookmark());
}

// ---- Filters

void TCustomClientDataSet::SetFiltered_(bool Value) {
  TDataSet::SetFiltered_(Value);
}

void TCustomClientDataSet::SetFilterText(const AnsiString& Value) { TDataSet::SetFilterText(Value); }

// ---- Master-detail

TDataSource* TCustomClientDataSet::MasterSource() const { return FMasterLink->DataSource(); }

void TCustomClientDataSet::SetMasterSource(TDataSource* Value) { FMasterLink->SetDataSource(Value); }

const AnsiString& TCustomClientDataSet::MasterFields() const { return FMasterLink->FieldNames(); }

void TCustomClientDataSet::SetMasterFields(const AnsiString& Value) { FMasterLink->SetFieldNames(Value); }

void TCustomClientDataSet::MasterChanged() {
  if (!Active()) return;
  TView& V = View();
  const Integer Count = FMasterLink->Fields()->Count();
  V.LinkSlots.clear();
  V.LinkValues.clear();
  for (Integer I = 0; I < Count; ++I) {
    TField* Master = FMasterLink->Field(I);
    // The detail's fields: the active index's leading fields, else the fields of the master's names.
    TField* Detail = V.Index && size_t(I) < V.Index->Fields.size() ? V.Index->Fields[size_t(I)]
                                                                    : FieldByName(Master->FieldName());
    V.LinkSlots.push_back(Detail->Offset());
    V.LinkValues.push_back(Master->IsNull() ? Variant(Null()) : Master->AsVariant());
  }
  // No link fields means an unlinked view that shows all the records, not one that shows none.
  V.Linked = Count > 0;
  CheckBrowseMode();
  // The new link values may move the bounds, so these are set before First() places the cursor by
  // them.
  UpdateRange();
  First();
}

void TCustomClientDataSet::MasterDisabled() {
  if (!Active()) return;
  // The slots and values of the link stay behind, but are not read while Linked is false.
  FView->Linked = false;
  UpdateRange();
  First();
}

// ---- Clones

void TCustomClientDataSet::CloneCursor(TCustomClientDataSet* Source, bool Reset, bool KeepSettings) {
  if (!Source || !Source->Active()) DatabaseError("Cannot clone a closed dataset", this);
  Source->CheckBrowseMode();
  if (Active()) Close();
  FieldDefs()->Assign(Source->FieldDefs());
  FIndexDefs->Assign(Source->FIndexDefs.get());
  // Shared and not copied: both datasets see the same records and change log, each through a view
  // of its own. Open finds this store and loads nothing.
  FStore = Source->FStore;
  FCloneSource = Source;
  // KeepSettings goes before Reset. Without either, the order and the filter are taken over from
  // the source; Reset clears them.
  if (!KeepSettings) {
    if (Reset) {
      FIndexFieldNames.clear();
      FIndexName.clear();
      SetFiltered(false);
      SetFilter("");
    } else {
      FIndexFieldNames = Source->FIndexFieldNames;
      FIndexName = Source->FIndexName;
      SetFilterOptions(Source->FilterOptions());
      SetFilter(Source->Filter());
      SetFiltered(Source->Filtered());
    }
  }
  const AnsiString File = FFileName;
  FFileName.clear();  // a clone never writes its source's file
  Open();
  FFileName = File;
  // Possible only after Open, since MakeIndex needs the fields.
  if (!FIndexFieldNames.empty() || !FIndexName.empty()) ApplyIndex(nullptr);
}

// ---- Aggregates

Variant TCustomClientDataSet::AggregateValue(const TAggregate& Agg) const {
  auto* Self = const_cast<TCustomClientDataSet*>(this);
  // The expression is parsed at each call, so a change to its text takes effect at the next
  // reading.
  auto Expr = ParseFilter(Self, Agg.Expression(), {}, {poAggregate});
  const TView& V = View();
  TRecordBuffer Buf;
  SizeBuffer(Buf);
  return Expr->Aggregate([&](const std::function<void()>& Each) {
    // Walks the records that show, so the range, the master's link and the filters all narrow what
    // is summed or counted.
    for (Integer P = V.Lo; P < V.Hi; ++P) {
      const Int64 Row = (*V.Ids)[size_t(P)];
      if (!Accepts(Row)) continue;
      std::copy_n(FStore->Values(Row), FStore->FieldCount, Buf.Values.begin());
      Self->ReadRecord(Buf, Each);
    }
    return true;
  });
}

}  // namespace qw

namespace qw {

QW_CLASS_IMPL(TCustomRemoteServer, "DBClient")
QW_CLASS_IMPL(TConnectionBroker, "DBClient")

void TConnectionBroker::SetConnection(TCustomRemoteServer* Value) {
  if (Value == FConnection) return;
  // A broker joined to itself would have GetServer call itself without end.
  if (Value == this) DatabaseError("Circular connection", this);
  if (FConnection) FConnection->RemoveFreeNotification(this);
  FConnection = Value;
  if (Value) Value->FreeNotification(this);
}

// Hands on the server of the connection behind it, so datasets tied to the broker follow when that
// connection is exchanged.
IAppServer* TConnectionBroker::GetServer() {
  if (!FConnection) DatabaseError("Missing connection", this);
  return FConnection->GetServer();
}

void TConnectionBroker::DoConnect() {
  if (!FConnection) DatabaseError("Missing connection", this);
  FConnection->Open();
}

void TConnectionBroker::DoDisconnect() {
  // Closes the connection itself and not just the broker's use of it; without one there is nothing
  // to do.
  if (FConnection) FConnection->Close();
}

void TConnectionBroker::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRemoteServer::Notification(AComponent, Operation);
  // The broker does not own the connection. With the pointer cleared, later calls report a missing
  // connection instead of reaching a destroyed object.
  if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

}  // namespace qw
