// ADO datasets: the rows read whole into a store that clones share, the cursor over them, the
// write-back of posted records (at once, or kept for UpdateBatch), and the tables, queries and
// stored procedures on top.
#include <algorithm>
#include <cstring>
#include <map>

#include "base/Files.h"
#include "base/Published.h"
#include "base/VarArray.h"
#include "data/ADODB.h"
#include "data/ADOEngine.h"
#include "data/CellBlocks.h"
#include "data/DataPacket.h"

namespace qw {

// Numbers each row it reads and keeps that number for the row's whole life in the store, so it can
// serve as the bookmark. FOrder lists the numbers the current view shows, in view order, and
// FCursor is a position in that list, with -1 before the first row and the list's size after the
// last. Opening runs ReadRows, unless a store is already in FRows, and then RebuildOrder;
// GetRecord steps through FOrder. Posting and deleting change the store first and have ApplyRow
// turn the row's state into SQL. A forward-only cursor leaves FOrder empty and takes its rows
// straight from FReader.
QW_CLASS_IMPL(TCustomADODataSet, "ADODB")
// What the datasets show in the designer: their connection, what they read, whether they are open,
// their filter and definitions, and the dataset's events.
#define QW_ADO_CONNECTION Property("Connection", &TCustomADODataSet::Connection, &TCustomADODataSet::SetConnection)
#define QW_ADO_DATASET \
  Property("Active"), Property("AutoCalcFields"), Property("FieldDefs"), Property("Filter"), Property("Filtered")
#define QW_ADO_EVENTS                                                                                              \
  Event("AfterCancel", &TDataSet::AfterCancel), Event("AfterClose", &TDataSet::AfterClose),                       \
      Event("AfterDelete", &TDataSet::AfterDelete), Event("AfterEdit", &TDataSet::AfterEdit),                     \
      Event("AfterInsert", &TDataSet::AfterInsert), Event("AfterOpen", &TDataSet::AfterOpen),                     \
      Event("AfterPost", &TDataSet::AfterPost), Event("AfterScroll", &TDataSet::AfterScroll),                     \
      Event("BeforeCancel", &TDataSet::BeforeCancel), Event("BeforeClose", &TDataSet::BeforeClose),               \
      Event("BeforeDelete", &TDataSet::BeforeDelete), Event("BeforeEdit", &TDataSet::BeforeEdit),                 \
      Event("BeforeInsert", &TDataSet::BeforeInsert), Event("BeforeOpen", &TDataSet::BeforeOpen),                 \
      Event("BeforePost", &TDataSet::BeforePost), Event("BeforeScroll", &TDataSet::BeforeScroll),                 \
      Event("OnNewRecord", &TDataSet::OnNewRecord)
// A parameterised dataset's master and parameters.
#define QW_ADO_PARAMETERS                                                                            \
  Property("DataSource", &TCustomADODataSet::GetDataSource, &TCustomADODataSet::SetDataSource), \
      Property("Parameters", &TCustomADODataSet::Parameters, &TCustomADODataSet::SetParameters)
QW_PUBLISHED(TADODataSet, "ADODB", QW_ADO_CONNECTION,
             Property("CommandText", &TCustomADODataSet::CommandText, &TCustomADODataSet::SetCommandText),
             QW_ADO_PARAMETERS, QW_ADO_DATASET, QW_ADO_EVENTS)
QW_PUBLISHED(TADOTable, "ADODB", QW_ADO_CONNECTION, Property("TableName", &TADOTable::TableName, &TADOTable::SetTableName),
             Property("ReadOnly", &TADOTable::ReadOnly, &TADOTable::SetReadOnly).Default(false), QW_ADO_DATASET,
             QW_ADO_EVENTS)
QW_PUBLISHED(TADOQuery, "ADODB", QW_ADO_CONNECTION, Property("SQL", &TADOQuery::SQL, &TADOQuery::SetSQL),
             QW_ADO_PARAMETERS, QW_ADO_DATASET, QW_ADO_EVENTS)
QW_PUBLISHED(TADOStoredProc, "ADODB", QW_ADO_CONNECTION,
             Property("ProcedureName", &TADOStoredProc::ProcedureName, &TADOStoredProc::SetProcedureName),
             QW_ADO_DATASET, QW_ADO_EVENTS)
QW_CLASS_IMPL(TADOBlobStream, "ADODB")

namespace {

using ado::ADOError;
using ado::Narrow;
using ado::Wide;

// Packs the row number into the bookmark as its raw eight bytes; RowOf is the inverse.
TBookmark BookmarkOf(Int64 Row) { return TBookmark(reinterpret_cast<const char*>(&Row), sizeof Row); }

Int64 RowOf(const TBookmark& B) {
  // A bookmark of another length, the empty one included, gives -1, which is no row's number, so
  // callers can test for it instead of catching an error.
  Int64 Row = -1;
  if (B.size() == sizeof Row) std::memcpy(&Row, B.data(), sizeof Row);
  return Row;
}

/// Orders values: nulls first, then by value.
int CompareValues(const Variant& A, const Variant& B) {
  // Null and empty count as the same value here: two of them compare equal, and one of them comes
  // before any real value. They are settled first so that VarCompareValue sees real values only.
  const bool NA = VarIsNull(A) || VarIsEmpty(A), NB = VarIsNull(B) || VarIsEmpty(B);
  if (NA || NB) return NA == NB ? 0 : NA ? -1 : 1;
  switch (VarCompareValue(A, B)) {
    case vrLessThan:
      return -1;
    case vrGreaterThan:
      return 1;
    // Values that VarCompareValue can put in no order land here too and count as equal, so a sort
    // leaves such rows in the order they had.
    default:
      return 0;
  }
}

}  // namespace

/// The rows of a dataset and its clones: the values, Width per row; each row's state and, while
/// a change is kept for a batch, its values as read.
struct TCustomADODataSet::TRows {
  Integer Width = 0;
  std::vector<ado::TColumn> Columns;
  // Row N's values lie in cell row N, in step with Status[N] and Live[N]. Rows are added at the
  // end and not taken out, which keeps the numbers held in bookmarks, Natural, Pending and the
  // clones' orders valid.
  TCellBlocks Cells{0};
  std::vector<TUpdateStatus> Status;
  // False for a deleted row or a failed insert. The row's values stay in Cells, so a deletion kept
  // for the batch can still be sent or undone.
  std::vector<bool> Live;
  // Keyed by row number. ApplyRow finds the database row by these values, and CancelBatch copies
  // them back.
  std::map<Int64, std::vector<Variant>> Originals;
  std::vector<Int64> Natural;  // every row ever read or added, in order; dead ones skipped
  std::vector<Int64> Pending;  // rows with changes kept for the batch, in the order made
  Int64 Version = 0;
  bool Writable = false;    // the rows go back to a table
  bool FromEngine = false;  // read from a database (else made here or loaded from a file)

  Int64 Count() const { return Int64(Status.size()); }
  Variant* Values(Int64 Row) { return Cells.Row(Row); }
  // Appends a row and returns its number. The row is not yet in Natural: the caller puts it there,
  // because its place in the order can differ from its number.
  Int64 Add(const Variant* Values, TUpdateStatus State) {
    Cells.Reserve(Count());
    // Count() is the size of Status, so the cells must be written before the push_back below;
    // after it, Count() would name the row after this one.
    std::copy_n(Values, Width, Cells.Row(Count()));
    Status.push_back(State);
    Live.push_back(true);
    return Count() - 1;
  }
  void KeepOriginal(Int64 Row) {
    // The first copy wins. A row edited twice within a batch keeps the values the database holds,
    // not those of the first edit, and the where clause depends on that.
    if (!Originals.contains(Row)) Originals[Row] = std::vector<Variant>(Values(Row), Values(Row) + Width);
  }
};

// ---- The dataset

/// The link of a dataset to its master's data source: it follows the master's fields that are
/// named as the dataset's parameters (of an SQL text), so that the dataset hears them change.
class TCustomADODataSet::TMasterLink final : public TMasterDataLink {
public:
  explicit TMasterLink(TCustomADODataSet* ADataSet) : TMasterDataLink(ADataSet), FDetail(ADataSet) {}
  /// Follows the master's fields of the parameters' names as they are now.
  void Follow() {
    // While the dataset is being destroyed its parameters must not be walked, so the link stays
    // quiet.
    if (FDetail->ComponentState().Contains(csDestroying)) return;
    SetFieldNames(Names());
  }

protected:
  void ActiveChanged() override {
    if (FDetail->ComponentState().Contains(csDestroying)) return;
    const AnsiString Now = Names();
    if (Now != FieldNames()) SetFieldNames(Now);  // the link tells the dataset once, with the new fields
    else TMasterDataLink::ActiveChanged();
  }
  void LayoutChanged() override { Follow(); }

private:
  // Builds the semicolon-separated list of parameter names that are also fields of the master.
  // With parameters Id and Day and a master that has just Id, the list is "Id". It is empty when
  // the link is inactive or the command is a table or a stored procedure.
  AnsiString Names() const {
    AnsiString List;
    TDataSet* Master = DataSet();
    const TCommandType Type = FDetail->CommandType();
    if (!Active() || !Master || (Type != cmdText && Type != cmdUnknown)) return List;
    TParameters* P = FDetail->Parameters();
    for (Integer I = 0; I < P->Count(); ++I) {
      const AnsiString Name = ado::Narrow(P->Items(I)->Name());
      if (!Master->FindField(Name)) continue;
      if (!List.empty()) List += ';';
      List += Name;
    }
    return List;
  }
  TCustomADODataSet* FDetail;
};

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner)
    : TWideDataSet(AOwner),
      FParameters(std::make_unique<TParameters>(this)),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FMasterLink(std::make_unique<TMasterLink>(this)) {
  // Both callbacks capture this, so the destructor has to clear them before anything else is torn
  // down.
  FMasterLink->OnMasterChange = [this] { MasterChanged(this); };
  FMasterLink->OnMasterDisable = [this] { MasterDisabled(this); };
}

TCustomADODataSet::~TCustomADODataSet() {
  // Closing and cutting the connection below could make the link report a change; without its
  // callbacks it cannot reach a dataset that is half destroyed.
  FMasterLink->OnMasterChange = nullptr;
  FMasterLink->OnMasterDisable = nullptr;
  // Marks the component as being destroyed before Close, which is the state that Notification and
  // the master link test.
  Destroying();
  Close();
  SetConnection(nullptr);
}

void TCustomADODataSet::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  // The open rows belong to the old connection, so the dataset closes while that connection is
  // still set.
  if (Active()) Close();
  if (FConnection) {
    FConnection->UnRegisterClient(this);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (Value) {
    Value->RegisterClient(this);
    Value->FreeNotification(this);
    // Frees the connection made from a connection string once another one takes its place. This
    // comes last because the old FConnection, used above to unregister, may be that very object.
    // Setting null keeps it.
    if (Value != FOwnConnection.get()) FOwnConnection.reset();
  }
}

WideString TCustomADODataSet::ConnectionString() const {
  return FConnection ? FConnection->ConnectionString() : WideString();
}

void TCustomADODataSet::SetConnectionString(const WideString& Value) {
  ado::SetOwnConnectionString(*this, FOwnConnection, Value);
}

void TCustomADODataSet::SetCommandText(const WideString& Value) {
  if (Value == FCommandText) return;
  if (Active()) Close();
  FCommandText = Value;
  // Only SQL text has parameters to parse; a table's or procedure's name is stored as it is.
  if (FCommandType == cmdText || FCommandType == cmdUnknown) {
    // Parsing rebuilds the parameter list from the new text. The old list is copied first so that
    // values already set can be carried over to the new parameters, and the master link then
    // follows the new names.
    TParameters Old(nullptr);
    Old.Assign(FParameters.get());
    FParameters->ParseSQL(Value, true);
    FParameters->AssignValues(&Old);
    FMasterLink->Follow();
  }
}

void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TWideDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FConnection) {
    // Cleared before Close, so that closing does not reach the connection that is going away.
    FConnection = nullptr;
    if (!ComponentState().Contains(csDestroying)) Close();
  }
}

TADOConnection* TCustomADODataSet::ActiveConnection() {
  if (!FConnection) ADOError("Missing Connection or ConnectionString", this);
  return FConnection;
}

ado::TEngine& TCustomADODataSet::Engine() { return ActiveConnection()->CheckEngine(); }

AnsiString TCustomADODataSet::SelectText() const { return Narrow(FCommandText); }

namespace {

/// Name quoted with Quote, a quote inside doubled; "schema.table" quoted part by part.
AnsiString QuoteName(std::string_view Name, const AnsiString& Quote) {
  if (Quote.empty()) return AnsiString(Name);
  AnsiString Out;
  size_t I = 0;
  while (true) {
    const size_t Dot = Name.find('.', I);
    const std::string_view Part = Name.substr(I, Dot == std::string_view::npos ? Name.npos : Dot - I);
    Out += Quote;
    for (char C : Part) Out += C == Quote[0] ? Quote + Quote : AnsiString(1, C);
    Out += Quote;
    if (Dot == std::string_view::npos) break;
    Out += '.';
    I = Dot + 1;
  }
  return Out;
}

}  // namespace

// Runs the command and replaces the store. Parameter values are settled first, then the rows are
// fetched whole or a reader is opened, and last comes the decision whether the rows can be written
// back. Callers rebuild the order and place the cursor afterwards, since FOrder still holds
// numbers from the former store.
void TCustomADODataSet::ReadRows() {
  ado::TEngine& E = Engine();
  AnsiString Text;
  std::vector<Variant> Values;
  const AnsiString Select = SelectText();
  if (FCommandType == cmdText || FCommandType == cmdUnknown) {
    // Parameters that name a master's fields take their values.
    if (TDataSet* Master = FMasterLink->DataSet(); Master && Master->Active())
      for (Integer I = 0; I < FParameters->Count(); ++I)
        if (TField* F = Master->FindField(Narrow(FParameters->Items(I)->Name())))
          FParameters->Items(I)->SetValue(F->Value());
    // Returns the values to send with the command and fills Text with the SQL to run, so the two
    // belong together.
    Values = FParameters->ValuesFor(Select, Text);
  } else {
    Text = Select;
    if (FCommandType == cmdStoredProc)
      for (Integer I = 0; I < FParameters->Count(); ++I)
        if (FParameters->Items(I)->Direction() != pdOutput && FParameters->Items(I)->Direction() != pdReturnValue)
          Values.push_back(FParameters->Items(I)->Value());
  }
  // The new store is filled aside and put in FRows at the end. Clones hold their own reference to
  // the former store and keep its rows.
  auto Rows = std::make_shared<TRows>();
  FReader.reset();
  FLastRow.clear();
  FReaderAtEnd = FOffRow = false;
  FCursor = -1;
  if (FForward) {
    // No rows are copied into the store in this mode; it carries the columns and the width, and
    // the values come from the reader one record at a time.
    FReader = E.OpenReader(Text, Values, FMaxRecords);
    FRowsAffected = 0;
    if (!FReader) ADOError("The command returns no rows", this);
    Rows->Columns = FReader->Columns;
    Rows->Width = Integer(Rows->Columns.size());
    Rows->Cells = TCellBlocks(Rows->Width);
  } else {
    ado::TResult R;
    E.Execute(Text, Values, R, FMaxRecords);
    // An engine may report a negative count, which is shown as 0.
    FRowsAffected = Integer(std::max<Int64>(R.RowsAffected, 0));
    if (R.Columns.empty()) ADOError("The command returns no rows", this);
    // Taken before the columns are moved out of R further down, when their count would be lost.
    Rows->Width = Integer(R.Columns.size());
    Rows->Cells = std::move(R.Cells);
    Rows->Status.assign(size_t(R.RowCount), usUnmodified);
    Rows->Live.assign(size_t(R.RowCount), true);
    Rows->Natural.resize(size_t(R.RowCount));
    for (Int64 I = 0; I < R.RowCount; ++I) Rows->Natural[size_t(I)] = I;
    Rows->Columns = std::move(R.Columns);
  }
  // Rows go back to their table when they all come from one and its key is known (or every
  // column identifies the row).
  FUpdateTable.clear();
  // A table's columns all count as its own, so their base table is filled in where it is missing
  // or differs; ApplyRow passes over any column whose base table is not FUpdateTable.
  if (auto* T = dynamic_cast<TADOTable*>(this)) {
    FUpdateTable = Narrow(T->TableName());
    for (auto& C : Rows->Columns)
      if (C.BaseTable.empty() || !SameText(C.BaseTable, FUpdateTable)) C.BaseTable = FUpdateTable;  // every column is the table's
  } else {
    AnsiString Table;
    bool One = true;
    for (const auto& C : Rows->Columns) {
      // An expression has no base table and does not stop the others from being written. Columns
      // from two tables do: for a join of Orders and Customers, One becomes false and FUpdateTable
      // stays empty.
      if (C.BaseTable.empty()) continue;
      if (Table.empty()) Table = C.BaseTable;
      else if (!SameText(Table, C.BaseTable)) One = false;
    }
    if (One && FCommandType != cmdStoredProc) FUpdateTable = Table;
  }
  Rows->Writable = !FUpdateTable.empty() && FLockType != ltReadOnly && !FReader;
  Rows->FromEngine = true;
  FRows = std::move(Rows);
}

void TCustomADODataSet::InternalInitFieldDefs() {
  // With no rows read, definitions the user or the designer made are left alone.
  if (!FRows) return;
  FieldDefs()->Clear();
  for (const auto& C : FRows->Columns) {
    // An auto-increment column gets the ftAutoInc type if it is a plain integer; one of another
    // type, such as a 64-bit integer, keeps its own.
    TFieldType Type = C.AutoIncrement && C.DataType == ftInteger ? ftAutoInc : C.DataType;
    FieldDefs()->Add(C.Name, Type, Type == ftString ? C.Size : 0, false);
  }
}

void TCustomADODataSet::InternalOpen() {
  // A forward-only cursor on the server reads the rows as it moves; one that orders or picks
  // its rows needs them all.
  FForward = !FRows && FCursorLocation == clUseServer && FCursorType == ctOpenForwardOnly && FSort.empty() &&
             FIndexName.empty() && FFilterGroup != fgPendingRecords && FBookmarkFilter.empty();
  // Rows that are already there are used as they are, without running a command.
  if (!FRows) ReadRows();
  InternalInitFieldDefs();
  FieldDefs()->SetUpdated(true);
  RebuildOrder();
  FCursor = -1;
}

void TCustomADODataSet::InternalClose() {
  FReader.reset();
  FForward = false;
  FLastRow.clear();
  // Drops this dataset's share of the store; the rows live on while a clone holds them.
  FRows.reset();
  FOrder.clear();
  // The filter holds row numbers of the store just released, which would pick unrelated rows after
  // the next open. FSort, FIndexName and FFilterGroup hold no row numbers and stay in force.
  FBookmarkFilter.clear();
  FIndexFieldList.clear();
  FCursor = -1;
}

// Makes an empty store from the field definitions. Writable and FromEngine stay false, so
// GetCanModify can allow edits while InternalPost and InternalDelete send nothing to a database.
// The dataset must be closed before the call, because closing would throw the new store away.
void TCustomADODataSet::CreateEmptyRows() {
  auto Rows = std::make_shared<TRows>();
  for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
    ado::TColumn C;
    C.Name = FieldDefs()->Items(I)->Name();
    C.DataType = FieldDefs()->Items(I)->DataType();
    C.Size = FieldDefs()->Items(I)->Size();
    C.Required = FieldDefs()->Items(I)->Required();
    Rows->Columns.push_back(std::move(C));
  }
  Rows->Width = Integer(Rows->Columns.size());
  Rows->Cells = TCellBlocks(Rows->Width);
  FUpdateTable.clear();
  FRows = std::move(Rows);
}

// Turns the index, or else the sort text, into fields. "Name DESC, [Order Date]" gives Name
// descending and Order Date ascending. The optional Descending gets one entry per field, in the
// same order.
std::vector<TField*> TCustomADODataSet::OrderFields(std::vector<bool>* Descending) const {
  std::vector<TField*> Fields;
  AnsiString Spec = Narrow(FSort);
  // An index name takes precedence over FSort. Its semicolons become commas so that the loop below
  // can split both forms.
  if (!FIndexName.empty()) {
    TIndexDef* Def = FIndexDefs->Find(Narrow(FIndexName));
    Spec = Def->Fields();
    for (char& C : Spec)
      if (C == ';') C = ',';
  }
  size_t I = 0;
  while (I < Spec.size()) {
    const size_t End = std::min(Spec.find(',', I), Spec.size());
    AnsiString Part = Trim(Spec.substr(I, End - I));
    I = End + 1;
    if (Part.empty()) continue;
    bool Desc = false;
    // The last word counts as a direction if it is ASC or DESC; otherwise it belongs to the name,
    // as in [Order Date], whose last word is "Date]".
    const size_t Space = Part.rfind(' ');
    if (Space != AnsiString::npos) {
      const AnsiString Word = UpperCase(Part.substr(Space + 1));
      if (Word == "DESC" || Word == "ASC") {
        Desc = Word == "DESC";
        Part = Trim(Part.substr(0, Space));
      }
    }
    if (Part.size() > 1 && Part.front() == '[' && Part.back() == ']') Part = Part.substr(1, Part.size() - 2);
    Fields.push_back(FieldByName(Part));
    if (Descending) Descending->push_back(Desc);
  }
  return Fields;
}

// Recomputes which rows the view shows and in what order. FCursor is not touched, so callers must
// set it again, usually from Position or First. The Filter property plays no part here: GetRecord
// applies it while stepping.
void TCustomADODataSet::RebuildOrder() {
  FOrder.clear();
  if (!FRows) return;
  if (ForwardOnly()) return;
  TRows& R = *FRows;
  const bool PendingOnly = FFilterGroup == fgPendingRecords;
  FOrder.reserve(R.Natural.size());
  for (Int64 Row : R.Natural) {
    // Dead rows go first, so a deletion kept for the batch does not show up among the pending
    // records.
    if (!R.Live[size_t(Row)]) continue;
    if (PendingOnly && R.Status[size_t(Row)] == usUnmodified) continue;
    FOrder.push_back(Row);
  }
  if (!FBookmarkFilter.empty())
    std::erase_if(FOrder, [&](Int64 Row) { return !std::binary_search(FBookmarkFilter.begin(), FBookmarkFilter.end(), Row); });
  if (FSort.empty() && FIndexName.empty()) return;
  std::vector<bool> Desc;
  std::vector<Integer> Slots;
  for (TField* F : OrderFields(&Desc)) {
    // FieldNo counts stored columns from 1, so column 1 sits in slot 0. A field without a stored
    // column has no slot to compare.
    if (F->FieldNo() <= 0) ADOError("Only stored fields can order the rows", this);
    Slots.push_back(F->FieldNo() - 1);
  }
  // The stable sort leaves rows with equal keys in the order of Natural, so rebuilding does not
  // shuffle them.
  std::stable_sort(FOrder.begin(), FOrder.end(), [&](Int64 A, Int64 B) {
    const Variant *VA = R.Values(A), *VB = R.Values(B);
    for (size_t K = 0; K < Slots.size(); ++K) {
      const int C = CompareValues(VA[Slots[K]], VB[Slots[K]]);
      if (C) return Desc[K] ? C > 0 : C < 0;
    }
    return false;
  });
}

Integer TCustomADODataSet::Position(Int64 Row) const {
  // FOrder is in view order, not in order of row numbers, so the search has to be linear. -1 means
  // the view does not show the row.
  const auto It = std::find(FOrder.begin(), FOrder.end(), Row);
  return It == FOrder.end() ? -1 : Integer(It - FOrder.begin());
}

void TCustomADODataSet::ForwardOnlyError() const {
  ADOError("The cursor reads forward only: it cannot go back, order or pick its rows",
           const_cast<TCustomADODataSet*>(this));
}

void TCustomADODataSet::InternalFirst() {
  // A forward-only cursor that has moved runs its command again.
  if (ForwardOnly() && (FCursor >= 0 || FReaderAtEnd)) ReadRows();
  FCursor = -1;
}

void TCustomADODataSet::InternalLast() {
  if (!ForwardOnly()) {
    // One past the last row, so that the gmPrior request that follows yields the last one the
    // filter accepts.
    FCursor = Integer(FOrder.size());
    return;
  }
  // Read to the end, keeping the last row the filter takes for GetRecord to give.
  if (FReaderAtEnd) ReadRows();
  TRecordBuffer B;
  SizeBuffer(B);
  FLastRow.clear();
  auto Keep = [&] {
    if (FilterActive() && !RecordFilter(B)) return;
    FLastRow = B.Values;
    FLastNo = FCursor;
  };
  // The reader may already stand on the last row, which Next would not return again, so the
  // current row is considered first.
  if (FCursor >= 0 && !FOffRow && FReader->Current(B.Values.data())) Keep();
  while (FReader->Next(B.Values.data())) {
    ++FCursor;
    Keep();
  }
  FReaderAtEnd = true;
  // Moves past the last row. Read from the start, three rows leave FLastNo at 2 and FCursor at 3,
  // and ForwardRecord then gives that row with bookmark 2 and record number 3.
  ++FCursor;
}

// Serves GetRecord from the reader. FCursor counts the rows read and doubles as the bookmark; the
// rows the filter refuses are counted too, so record numbers can have gaps.
TGetResult TCustomADODataSet::ForwardRecord(TRecordBuffer& Buffer, TGetMode GetMode) {
  switch (GetMode) {
    case gmCurrent:
      if (FOffRow || FReaderAtEnd || !FReader->Current(Buffer.Values.data())) return grError;
      if (FilterActive() && !RecordFilter(Buffer)) return grError;
      break;
    case gmNext:
      FLastRow.clear();
      if (FReaderAtEnd) return grEOF;
      // The dataset was sent to a bookmark other than the reader's row. Reading on from here would
      // give rows that do not follow the record asked for, so an error is raised instead.
      if (FOffRow) ForwardOnlyError();
      do {
        if (FReaderAtEnd || !FReader->Next(Buffer.Values.data())) {
          if (!FReaderAtEnd) ++FCursor;
          FReaderAtEnd = true;
          return grEOF;
        }
        ++FCursor;
      } while (FilterActive() && !RecordFilter(Buffer));
      break;
    case gmPrior: {
      // Only Last's row lies behind the reader.
      if (FLastRow.empty()) return grBOF;
      std::copy(FLastRow.begin(), FLastRow.end(), Buffer.Values.begin());
      // The kept row is given once; a second request for the prior row answers grBOF.
      FLastRow.clear();
      Buffer.Bookmark = FLastNo;
      Buffer.BookmarkFlag = bfCurrent;
      Buffer.Status = usUnmodified;
      Buffer.RecNo = Integer(FLastNo + 1);
      // Returns here because the lines after the switch would stamp the record with FCursor, which
      // is already past this row.
      return grOK;
    }
  }
  Buffer.Bookmark = FCursor;
  Buffer.BookmarkFlag = bfCurrent;
  Buffer.Status = usUnmodified;
  Buffer.RecNo = FCursor + 1;
  return grOK;
}

TGetResult TCustomADODataSet::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode, bool) {
  if (ForwardOnly()) return ForwardRecord(Buffer, GetMode);
  const Integer N = Integer(FOrder.size());
  Integer P = FCursor;
  auto Load = [&](Integer At) {
    const Int64 Row = FOrder[size_t(At)];
    std::copy_n(FRows->Values(Row), FRows->Width, Buffer.Values.begin());
    Buffer.Bookmark = Row;
    Buffer.BookmarkFlag = bfCurrent;
    Buffer.Status = FRows->Status[size_t(Row)];
    Buffer.RecNo = At + 1;
  };
  // The filter looks at the record in a buffer, so the row is loaded before it is judged.
  auto Accepts = [&](Integer At) {
    if (!FilterActive()) return true;
    Load(At);
    return RecordFilter(Buffer);
  };
  switch (GetMode) {
    case gmCurrent:
      if (P < 0 || P >= N || !Accepts(P)) return grError;
      break;
    case gmNext:
      do ++P;
      while (P < N && !Accepts(P));
      if (P >= N) {
        // Leaves the cursor just past the end, and grBOF leaves it at -1, so a step in the
        // opposite direction finds the nearest row again.
        FCursor = N;
        return grEOF;
      }
      break;
    case gmPrior:
      // The list may have become shorter than the cursor's position; starting at N at most keeps
      // the first step inside it. With N = 3 and P = 3, the first row tried is 2.
      P = std::min(P, N);
      do --P;
      while (P >= 0 && !Accepts(P));
      if (P < 0) {
        FCursor = -1;
        return grBOF;
      }
      break;
  }
  FCursor = P;
  // Loaded again because Accepts skips the load when no filter is active.
  Load(P);
  return grOK;
}

void TCustomADODataSet::InternalGotoBookmark(Int64 Bookmark) {
  if (ForwardOnly()) {
    // The reader stays where it is; only its own row can be read again.
    FOffRow = Bookmark != FCursor || FReaderAtEnd;
    return;
  }
  const Integer P = Position(Bookmark);
  if (P < 0) DatabaseError("Record not found", this);
  FCursor = P;
}

bool TCustomADODataSet::BookmarkValid(const TBookmark& Value) const {
  const Int64 Row = RowOf(Value);
  if (ForwardOnly()) return Row >= 0 && Row == FCursor && !FReaderAtEnd;
  // The row must be alive and also shown by the present view; one hidden by the filter group or
  // the bookmark filter does not count as valid.
  return FRows && Row >= 0 && Row < FRows->Count() && FRows->Live[size_t(Row)] && Position(Row) >= 0;
}

Integer TCustomADODataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
  if (A.empty() || B.empty()) return TWideDataSet::CompareBookmarks(A, B);
  if (ForwardOnly()) return RowOf(A) < RowOf(B) ? -1 : RowOf(A) > RowOf(B) ? 1 : 0;
  // Compares places in the view, not row numbers, so the result follows the sort. A row the view
  // does not show has place -1 and compares as lowest.
  const Integer PA = Position(RowOf(A)), PB = Position(RowOf(B));
  return PA < PB ? -1 : PA > PB ? 1 : 0;
}

Integer TCustomADODataSet::GetRecordCount() const {
  if (ForwardOnly()) return -1;  // not known before the last row is read
  if (!FilterActive()) return Integer(FOrder.size());
  // Counting under a filter runs it over each row of the view, so the cost grows with the rows. A
  // buffer of its own keeps the active record undisturbed.
  auto* Self = const_cast<TCustomADODataSet*>(this);
  TRecordBuffer B;
  SizeBuffer(B);
  Integer N = 0;
  for (Int64 Row : FOrder) {
    std::copy_n(FRows->Values(Row), FRows->Width, B.Values.begin());
    N += Self->RecordFilter(B) ? 1 : 0;
  }
  return N;
}

Integer TCustomADODataSet::GetRecNo() const {
  // Taken from the record shown, because the reader can be further on: after Last, FCursor is
  // already one past the row given.
  if (ForwardOnly()) return BufferedRecords() > 0 ? ActiveBuffer()->RecNo : -1;
  return FCursor >= 0 && FCursor < Integer(FOrder.size()) ? FCursor + 1 : -1;
}

void TCustomADODataSet::SetRecNoImpl(Integer Value) {
  if (ForwardOnly()) ForwardOnlyError();
  // Numbers start at 1, so 1 becomes cursor 0; a number outside the view is ignored.
  if (Value >= 1 && Value <= Integer(FOrder.size())) FCursor = Value - 1;
}

bool TCustomADODataSet::GetCanModify() const {
  if (FReadOnly || FLockType == ltReadOnly || !FRows || ForwardOnly()) return false;
  // Rows of a join or an expression have nowhere to go; rows made here or loaded from a file stay here.
  return FRows->Writable || !FRows->FromEngine;
}

TRecordBuffer* TCustomADODataSet::GetStateBuffer(TDataSetState State) const {
  // Supplies the record behind a field's old value. Null tells the caller there is none, as for a
  // record still being inserted, which has no stored row yet.
  if (State != dsOldValue || !FRows || BufferedRecords() == 0) return nullptr;
  const TRecordBuffer* A = ActiveBuffer();
  if (A->BookmarkFlag != bfCurrent || A->Bookmark < 0 || A->Bookmark >= FRows->Count()) return nullptr;
  if (!FOldBuffer) FOldBuffer = std::make_unique<TRecordBuffer>();
  SizeBuffer(*FOldBuffer);
  const auto It = FRows->Originals.find(A->Bookmark);
  // A row without kept originals has no change outstanding, so its stored values are the old ones.
  const Variant* Src = It != FRows->Originals.end() ? It->second.data() : FRows->Values(A->Bookmark);
  std::copy_n(Src, FRows->Width, FOldBuffer->Values.begin());
  return FOldBuffer.get();
}

// ---- Writing rows back

void TCustomADODataSet::ApplyRow(Int64 Row) {
  TRows& R = *FRows;
  ado::TEngine& E = Engine();
  const AnsiString Q = E.QuoteChar();
  const AnsiString Table = QuoteName(FUpdateTable, Q);
  const Variant* Now = R.Values(Row);
  const auto Orig = R.Originals.find(Row);
  // The row is looked up by its old values, so a change to a key column still finds the record
  // under its former key.
  const Variant* Old = Orig != R.Originals.end() ? Orig->second.data() : Now;
  // The columns of the table: by their base names; keys identify the row, else every column does.
  std::vector<Integer> Cols, Keys;
  for (Integer I = 0; I < R.Width; ++I) {
    const auto& C = R.Columns[size_t(I)];
    if (!SameText(C.BaseTable, FUpdateTable)) continue;  // an expression, or another table's column
    Cols.push_back(I);
    if (C.Key) Keys.push_back(I);
  }
  auto Name = [&](Integer I) {
    const auto& C = R.Columns[size_t(I)];
    return QuoteName(C.BaseColumn.empty() ? C.Name : C.BaseColumn, Q);
  };
  // Values must follow the order of the question marks in the SQL: those of the set list first,
  // then those that Where appends. Where may therefore run only once, after the set list is
  // complete.
  std::vector<Variant> Values;
  auto Where = [&] {
    AnsiString W;
    for (Integer I : Keys.empty() ? Cols : Keys) {
      const TFieldType T = R.Columns[size_t(I)].DataType;
      if (T == ftBlob || T == ftFloat) {
        if (!Keys.empty()) continue;
        if (T == ftBlob) continue;  // floats and blobs compare badly: left out when every column is the key
      }
      W += W.empty() ? " where " : " and ";
      // In SQL, "= ?" with a null value matches nothing, so null is tested by its own form and
      // sends no value.
      if (VarIsNull(Old[I])) W += Name(I) + " is null";
      else {
        W += Name(I) + " = ?";
        Values.push_back(Old[I]);
      }
    }
    return W;
  };
  ado::TResult Result;
  const TUpdateStatus S = R.Status[size_t(Row)];
  if (S == usInserted) {
    AnsiString Names, Marks;
    for (Integer I : Cols) {
      // Columns without a value are left out, so the table's own defaults and automatic numbers
      // apply. If nothing is left, the "default values" form is used.
      if (VarIsNull(Now[I]) || VarIsEmpty(Now[I])) continue;
      Names += (Names.empty() ? "" : ", ") + Name(I);
      Marks += Marks.empty() ? "?" : ", ?";
      Values.push_back(Now[I]);
    }
    const AnsiString SQL = Names.empty() ? "insert into " + Table + " default values"
                                         : "insert into " + Table + " (" + Names + ") values (" + Marks + ")";
    E.Execute(SQL, Values, Result);
    for (Integer I : Cols)
      if (R.Columns[size_t(I)].AutoIncrement && VarIsNull(Now[I])) {
        const Int64 Id = E.LastInsertId();
        // Stores the key the database gave, so later updates can find the row. An id of 7 is kept
        // as an int and 3000000000 as an Int64; 0 means no id was reported.
        if (Id) R.Values(Row)[I] = Id >= INT32_MIN && Id <= INT32_MAX ? Variant(int(Id)) : Variant(Id);
      }
    return;
  }
  AnsiString SQL;
  if (S == usModified) {
    AnsiString Set;
    for (Integer I : Cols) {
      // A change of type counts even when the values compare equal: an integer 1 replaced by a
      // floating-point 1 is sent.
      if (CompareValues(Now[I], Old[I]) == 0 && VarType(Now[I]) == VarType(Old[I])) continue;
      Set += (Set.empty() ? "" : ", ") + Name(I) + " = ?";
      Values.push_back(Now[I]);
    }
    // A row posted with nothing changed sends no statement.
    if (Set.empty()) return;
    SQL = "update " + Table + " set " + Set;
  } else if (S == usDeleted) {
    SQL = "delete from " + Table;
  } else {
    return;
  }
  // Renaming record 5 in a table T with key Id gives: update "T" set "Name" = ? where "Id" = ?,
  // with the new name and 5 as the values.
  SQL += Where();
  E.Execute(SQL, Values, Result);
  // No row matched the old values: it was changed or deleted in the meantime. The exception lets
  // the callers put their state back.
  if (Result.RowsAffected == 0)
    ADOError("Row cannot be located for updating. Some values may have been changed since it was last read", this);
}

// Stores the active record and, depending on the lock type, writes it at once or lists it in
// Pending. The store changes first because ApplyRow reads the row from there, so a refused write
// has to be undone in the catch blocks.
void TCustomADODataSet::InternalPost() {
  TRows& R = *FRows;
  TRecordBuffer& B = *ActiveBuffer();
  const bool Batch = FLockType == ltBatchOptimistic;
  const bool Write = R.Writable;
  if (State() == dsInsert) {
    const Int64 Row = R.Add(B.Values.data(), usInserted);
    // A new record goes before the record it was inserted at; appended ones go last.
    auto At = R.Natural.end();
    if (B.BookmarkFlag == bfCurrent) At = std::find(R.Natural.begin(), R.Natural.end(), B.Bookmark);
    else if (B.BookmarkFlag == bfBOF) At = R.Natural.begin();
    R.Natural.insert(At, Row);
    if (Write && !Batch) {
      try {
        ApplyRow(Row);
      } catch (...) {
        // The row's number cannot be given back, since later rows would shift; it stays in the
        // store as a dead row outside Natural.
        R.Live[size_t(Row)] = false;
        std::erase(R.Natural, Row);
        throw;
      }
      R.Status[size_t(Row)] = usUnmodified;
    } else if (Write) {
      R.Pending.push_back(Row);
    } else {
      // These rows have no table to go to, so posting completes them and nothing stays pending.
      R.Status[size_t(Row)] = usUnmodified;
    }
    // Brings a key generated by the insert back into the record shown.
    std::copy_n(R.Values(Row), R.Width, B.Values.begin());
    B.Bookmark = Row;
    B.BookmarkFlag = bfCurrent;
    RebuildOrder();
    FCursor = Position(Row);
  } else {
    const Int64 Row = B.Bookmark;
    // Taken before the overwrite, to put the row back if the database refuses the change.
    const std::vector<Variant> Before(R.Values(Row), R.Values(Row) + R.Width);
    const TUpdateStatus OldStatus = R.Status[size_t(Row)];
    // A row that is already inserted or modified in the batch keeps its status: a new record
    // edited before UpdateBatch still goes out as one insert, with its latest values. KeepOriginal
    // has to run before the copy below, or it would keep the new values.
    if (Write && OldStatus == usUnmodified) {
      R.KeepOriginal(Row);
      R.Status[size_t(Row)] = usModified;
    }
    std::copy_n(B.Values.begin(), R.Width, R.Values(Row));
    if (Write && !Batch) {
      try {
        ApplyRow(Row);
      } catch (...) {
        std::copy(Before.begin(), Before.end(), R.Values(Row));
        R.Status[size_t(Row)] = OldStatus;
        R.Originals.erase(Row);
        throw;
      }
      R.Status[size_t(Row)] = usUnmodified;
      R.Originals.erase(Row);
    } else if (Write && OldStatus == usUnmodified) {
      R.Pending.push_back(Row);
    }
    // Without a sort or index an edit cannot move the row, so the order is left as it is.
    if (!FSort.empty() || !FIndexName.empty()) {
      RebuildOrder();
      FCursor = Position(Row);
    }
  }
  ++R.Version;
}

// Marks the row dead once the database has accepted the deletion, or once it is kept for the
// batch. Live is changed after the write, so a failure leaves the row visible.
void TCustomADODataSet::InternalDelete() {
  TRows& R = *FRows;
  const Int64 Row = ActiveBuffer()->Bookmark;
  const TUpdateStatus OldStatus = R.Status[size_t(Row)];
  if (R.Writable && OldStatus != usInserted) {
    R.KeepOriginal(Row);
    R.Status[size_t(Row)] = usDeleted;
    if (FLockType != ltBatchOptimistic) {
      try {
        ApplyRow(Row);
      } catch (...) {
        R.Status[size_t(Row)] = OldStatus;
        throw;
      }
      // Reached when the row was deleted in the database. In batch mode the original stays, for
      // the where clause or for CancelBatch.
      R.Originals.erase(Row);
    } else if (OldStatus == usUnmodified) {
      R.Pending.push_back(Row);
    }
  } else if (OldStatus == usInserted) {
    std::erase(R.Pending, Row);  // a new row kept for the batch is simply forgotten
  }
  R.Live[size_t(Row)] = false;
  std::erase(FOrder, Row);
  // The cursor's place now holds the following row. Deleting place 1 of three leaves it at 1 on
  // the former third row; deleting place 2 leaves it at 2, just past the end.
  if (FCursor >= Integer(FOrder.size())) FCursor = Integer(FOrder.size());
  ++R.Version;
}

// Sends the kept changes in the order they were made, so that a master row inserted before its
// details also reaches the database first. Pending belongs to the shared store, so changes made
// through a clone are sent as well.
void TCustomADODataSet::UpdateBatch(TAffectRecords AffectRecords) {
  CheckActive();
  // Posts an edit in progress, so that it is part of the batch.
  CheckBrowseMode();
  TRows& R = *FRows;
  std::vector<Int64> Rows;
  if (AffectRecords == arCurrent && BufferedRecords() > 0) Rows.push_back(ActiveBuffer()->Bookmark);
  else Rows = R.Pending;
  for (Int64 Row : Rows) {
    if (R.Status[size_t(Row)] == usUnmodified) continue;
    ApplyRow(Row);  // a failure leaves this row and the ones after it pending
    R.Status[size_t(Row)] = usUnmodified;
    R.Originals.erase(Row);
    std::erase(R.Pending, Row);
  }
  ++R.Version;
  // Rows that were sent are unmodified now and leave the view of pending records.
  if (FFilterGroup == fgPendingRecords) RebuildOrder();
  Resync({});
}

void TCustomADODataSet::CancelBatch(TAffectRecords AffectRecords) {
  CheckActive();
  // Drops the edit in progress; posting it would add one more change to undo.
  Cancel();
  TRows& R = *FRows;
  std::vector<Int64> Rows;
  if (AffectRecords == arCurrent && BufferedRecords() > 0) Rows.push_back(ActiveBuffer()->Bookmark);
  else Rows = R.Pending;
  for (Int64 Row : Rows) {
    switch (R.Status[size_t(Row)]) {
      case usInserted:
        // The new row was not sent, so hiding it is enough.
        R.Live[size_t(Row)] = false;
        break;
      case usModified:
      case usDeleted:
        std::copy(R.Originals[Row].begin(), R.Originals[Row].end(), R.Values(Row));
        // A deleted row returns to its old place, because Natural kept its number all along. The
        // values must be copied back before Originals is erased below.
        R.Live[size_t(Row)] = true;
        break;
      default:
        break;
    }
    R.Status[size_t(Row)] = usUnmodified;
    R.Originals.erase(Row);
    std::erase(R.Pending, Row);
  }
  ++R.Version;
  RebuildOrder();
  FCursor = std::min(FCursor, Integer(FOrder.size()));
  Resync({});
}

void TCustomADODataSet::DeleteRecords(TAffectRecords AffectRecords) {
  CheckActive();
  if (AffectRecords == arCurrent) {
    Delete();
    return;
  }
  DisableControls();
  try {
    // Deletes from the top until the view is empty, so with a filter active only the rows it
    // accepts are removed.
    First();
    while (!IsEmpty()) Delete();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// ---- Views, searching and files

void TCustomADODataSet::SetSort(const WideString& Value) {
  if (ForwardOnly()) ForwardOnlyError();
  // On a closed dataset the text is kept and used by the next open, which then reads all rows
  // instead of using a forward-only reader.
  FSort = Value;
  if (!Active()) return;
  CheckBrowseMode();
  // The bookmark holds the row number, which sorting does not change, so the same record is
  // current afterwards at its new place.
  const TBookmark B = GetBookmark();
  RebuildOrder();
  if (!B.empty() && BookmarkValid(B)) GotoBookmark(B);
  else First();
}

void TCustomADODataSet::SetIndexName(const WideString& Value) {
  if (ForwardOnly()) ForwardOnlyError();
  // Definitions are fetched from the database when none exist yet and the rows have a table;
  // definitions set by hand are left alone.
  if (!Value.empty() && FIndexDefs->Count() == 0 && Active() && !FUpdateTable.empty()) {
    std::vector<ado::TEngine::TIndex> Indexes;
    Engine().GetIndexes(FUpdateTable, Indexes);
    for (const auto& I : Indexes) {
      TIndexOptions O;
      if (I.Unique) O.Include(ixUnique);
      if (I.Primary) O.Include(ixPrimary);
      FIndexDefs->Add(I.Name, I.Fields, O);
    }
  }
  // Checked before FIndexName is assigned, so an unknown name leaves the former index in force.
  if (!Value.empty()) FIndexDefs->Find(Narrow(Value));  // raises for an unknown index
  FIndexName = Value;
  FIndexFieldList.clear();
  // Goes through SetSort for its reordering and repositioning; OrderFields then prefers the index
  // over the sort text.
  if (Active()) SetSort(FSort);
}

Integer TCustomADODataSet::IndexFieldCount() const {
  return FIndexName.empty() || !Active() ? 0 : Integer(OrderFields(nullptr).size());
}

TField* TCustomADODataSet::IndexFields(Integer Index) const {
  // Without an index, or when closed, the list is empty and every Index is out of range.
  const std::vector<TField*> F = FIndexName.empty() || !Active() ? std::vector<TField*>() : OrderFields(nullptr);
  if (Index < 0 || Index >= Integer(F.size())) DatabaseError("Index out of range", const_cast<TCustomADODataSet*>(this));
  return F[size_t(Index)];
}

void TCustomADODataSet::SetIndexFields(Integer Index, TField* Value) {
  (void)Index, (void)Value;
  ADOError("Index fields are set by IndexName", this);
}

void TCustomADODataSet::SetIndexDefs(TIndexDefs* Value) { FIndexDefs->Assign(Value); }

void TCustomADODataSet::SetFilterGroup(TFilterGroup Value) {
  if (ForwardOnly()) ForwardOnlyError();
  FFilterGroup = Value;
  if (!Active()) return;
  CheckBrowseMode();
  RebuildOrder();
  First();
}

TObjectStates TCustomADODataSet::RecordsetState() const {
  return Active() ? TObjectStates{stOpen} : TObjectStates{stClosed};
}

TRecordStatusSet TCustomADODataSet::RecordStatus() const {
  if (!Active() || BufferedRecords() == 0) return {};
  switch (ActiveBuffer()->Status) {
    case usInserted:
      return {rsNew};
    case usModified:
      return {rsModified};
    case usDeleted:
      return {rsDeleted};
    default:
      return {rsUnmodified};
  }
}

// Opens this dataset on the source's store without running the command again. Order, cursor and
// filters are its own, while values, row states and the pending changes are shared with the
// source. The source must be open and must not be forward-only, since a reader has no stored rows
// to share.
void TCustomADODataSet::Clone(TCustomADODataSet* Source, TADOLockType LockType) {
  if (!Source || !Source->Active()) ADOError("The dataset to clone is not open", this);
  if (Source->ForwardOnly()) Source->ForwardOnlyError();
  // Must come before FRows is assigned: closing releases whatever store the dataset holds.
  Close();
  SetConnection(Source->FConnection);
  FCommandText = Source->FCommandText;
  FCommandType = Source->FCommandType;
  FUpdateTable = Source->FUpdateTable;
  FLockType = LockType == ltUnspecified ? Source->FLockType : LockType;
  FRows = Source->FRows;
  Open();
}

void TCustomADODataSet::FilterOnBookmarks(const std::vector<TBookmark>& Bookmarks) {
  if (ForwardOnly()) ForwardOnlyError();
  CheckBrowseMode();
  // An empty list lifts the filter, since RebuildOrder ignores an empty one. A malformed bookmark
  // becomes -1 and matches no row.
  FBookmarkFilter.clear();
  for (const TBookmark& B : Bookmarks) FBookmarkFilter.push_back(RowOf(B));
  std::sort(FBookmarkFilter.begin(), FBookmarkFilter.end());
  RebuildOrder();
  First();
}

void TCustomADODataSet::InternalRefresh() {
  if (ForwardOnly()) {
    ReadRows();  // from the first row again
    return;
  }
  // The number is remembered, not the key: after the new read the cursor goes to the row read at
  // the same ordinal, or else to its former place, limited to the new row count. ReadRows makes a
  // new store, so changes kept for a batch in the old one are not carried over.
  const Int64 Row = FCursor >= 0 && FCursor < Integer(FOrder.size()) ? FOrder[size_t(FCursor)] : -1;
  const Integer Old = FCursor;
  ReadRows();
  RebuildOrder();
  const Integer P = Row >= 0 && Row < FRows->Count() ? Position(Row) : -1;
  FCursor = P >= 0 ? P : std::min(Old, Integer(FOrder.size()));
}

void TCustomADODataSet::Requery(TExecuteOptions Options) {
  FExecuteOptions = Options;
  CheckBrowseMode();
  if (!Active()) {
    Open();
    return;
  }
  Refresh();
}

// Scans the view in index order. For index values 10, 20, 20, 30 and key 20, soFirstEQ stops at
// place 1, soLastEQ at 2, soAfterEQ at 1, soAfter at 3, soBeforeEQ at 2 and soBefore at 0. Without
// a match it returns false and the cursor stays.
bool TCustomADODataSet::Seek(const Variant& KeyValues, TSeekOption SeekOption) {
  CheckBrowseMode();
  if (FIndexName.empty()) ADOError("Seek needs an index: set IndexName first", this);
  const std::vector<TField*> Fields = OrderFields(nullptr);
  std::vector<Variant> Keys;
  if (VarIsArray(KeyValues))
    for (Integer I = VarArrayLowBound(KeyValues, 1); I <= VarArrayHighBound(KeyValues, 1); ++I)
      Keys.push_back(VarArrayGet(KeyValues, {I}));
  else
    Keys.push_back(KeyValues);
  // Fewer keys than index fields compare just the leading fields; surplus keys are ignored.
  const size_t N = std::min(Keys.size(), Fields.size());
  auto Compare = [&](Int64 Row) {
    for (size_t K = 0; K < N; ++K)
      if (const int C = CompareValues(FRows->Values(Row)[Fields[K]->FieldNo() - 1], Keys[K])) return C;
    return 0;
  };
  Integer Found = -1;
  const Integer Count = Integer(FOrder.size());
  for (Integer P = 0; P < Count; ++P) {
    const int C = Compare(FOrder[size_t(P)]);
    const bool Hit = SeekOption == soFirstEQ || SeekOption == soLastEQ ? C == 0
                     : SeekOption == soAfterEQ                       ? C >= 0
                     : SeekOption == soAfter                         ? C > 0
                     : SeekOption == soBeforeEQ                      ? C <= 0
                                                                     : C < 0;
    if (!Hit) continue;
    Found = P;
    // The first match for "equal" and "after"; the last for the others.
    if (SeekOption == soFirstEQ || SeekOption == soAfterEQ || SeekOption == soAfter) break;
  }
  if (Found < 0) return false;
  // Goes by bookmark instead of setting FCursor, so that the dataset's record buffers follow.
  GotoBookmark(BookmarkOf(FOrder[size_t(Found)]));
  return true;
}

bool TCustomADODataSet::Supports(TCursorOptions CursorOptions) const {
  // Asks whether anything is left once the supported options are taken away, so an empty set of
  // options is supported.
  if (ForwardOnly()) return (CursorOptions - TCursorOptions{coNotify}).Empty();
  TCursorOptions Have{coHoldRecords, coMovePrevious, coBookmark, coApproxPosition, coFind, coResync, coNotify};
  if (CanModify()) Have = Have + TCursorOptions{coAddNew, coUpdate, coDelete, coUpdateBatch};
  if (FIndexDefs->Count() > 0 || !FUpdateTable.empty()) Have = Have + TCursorOptions{coIndex, coSeek};
  return (CursorOptions - Have).Empty();
}

void TCustomADODataSet::SaveToFile(const WideString& FileName, TPersistFormat Format) {
  (void)Format;
  CheckActive();
  if (FileName.empty()) ADOError("A file name is needed to save the rows", this);
  CheckBrowseMode();
  // Building the packet moves through the records, so the current one is remembered and restored
  // before the controls are enabled again.
  const TBookmark B = GetBookmark();
  Integer RecsOut = 0;
  DisableControls();
  TDataPacket Packet;
  try {
    Packet = PacketFromDataSet(this, -1, RecsOut);
  } catch (...) {
    EnableControls();
    throw;
  }
  if (!B.empty() && BookmarkValid(B)) GotoBookmark(B);
  EnableControls();
  SavePacketFile(Narrow(FileName), Packet);
}

void TCustomADODataSet::LoadFromFile(const WideString& FileName) {
  // Closes first so that the store built below is not released; Open then finds FRows set and runs
  // no command.
  Close();
  TFileStream S(Narrow(FileName), fmOpenRead | fmShareDenyWrite);
  AnsiString Text(size_t(S.Size()), '\0');
  if (!Text.empty()) S.ReadBuffer(Text.data(), Integer(Text.size()));
  const TDataPacket Packet = PacketFromXML(Text);
  FieldDefs()->Clear();
  PacketFieldsToDefs(Packet, FieldDefs());
  CreateEmptyRows();
  TRows& R = *FRows;
  for (const TPacketRow& Row : Packet.Rows) {
    if (Row.RowState & 2) continue;  // a deleted row of a delta
    // Starts as all nulls, so a row with fewer values than there are fields is filled up with
    // nulls; surplus values are dropped.
    std::vector<Variant> V(size_t(R.Width), Null());
    for (size_t I = 0; I < Row.Values.size() && I < V.size(); ++I) V[I] = Row.Values[I];
    R.Natural.push_back(R.Add(V.data(), usUnmodified));
  }
  // Loaded rows belong to no database. The dataset is closed at this point, so changing the
  // connection does not close it and lose the rows.
  SetConnection(nullptr);
  Open();
}

void TCustomADODataSet::MasterChanged(TObject* Sender) {
  (void)Sender;
  if (!Active()) return;
  // The rows of the master's record, from the first: what was being edited here has gone to
  // the rows of the record the master left (the link posts it before the master moves).
  CheckBrowseMode();
  // Takes the parameter values from the master's current record and runs the command again.
  ReadRows();
  RebuildOrder();
  First();
}

// The master closed or has none of the parameters' fields: the rows stay those of the values
// the parameters hold.
void TCustomADODataSet::MasterDisabled(TObject* Sender) { (void)Sender; }

bool TCustomADODataSet::SetConnectionFlag(Integer Flag, bool Value) {
  (void)Flag;
  return Value;
}

void TCustomADODataSet::SetDataSource(TDataSource* Value) {
  if (Value && Value->DataSet() == this) DatabaseError("Circular datalinks are not allowed", this);
  FMasterLink->SetDataSource(Value);
}

TDataSource* TCustomADODataSet::GetDataSource() const { return FMasterLink->DataSource(); }

// ---- Provider support

Integer TCustomADODataSet::PSExecuteStatement(std::string_view SQL, TParams* Params) {
  // The statement's question marks are filled by position, so Params must be in the order of the
  // marks.
  std::vector<Variant> Values;
  if (Params)
    for (Integer I = 0; I < Params->Count(); ++I) Values.push_back(Params->Items(I)->Value());
  ado::TResult R;
  Engine().Execute(SQL, Values, R);
  return Integer(std::max<Int64>(R.RowsAffected, 0));
}

AnsiString TCustomADODataSet::PSGetQuoteChar() const {
  // Falls back to the standard SQL double quote while no engine is connected.
  return FConnection && FConnection->Engine() ? FConnection->Engine()->QuoteChar() : AnsiString("\"");
}

void TCustomADODataSet::PSStartTransaction() { ActiveConnection()->BeginTrans(); }

void TCustomADODataSet::PSEndTransaction(bool Commit) {
  // Does nothing outside a transaction, so a caller may end one that did not start or has already
  // ended.
  if (!FConnection || !FConnection->InTransaction()) return;
  if (Commit) FConnection->CommitTrans();
  else FConnection->RollbackTrans();
}

bool TCustomADODataSet::PSInTransaction() const { return FConnection && FConnection->InTransaction(); }

// ---- Datasets, tables, queries and stored procedures

void TADODataSet::CreateDataSet() {
  // Releases the former rows; closing after CreateEmptyRows would discard the new ones.
  Close();
  // Without definitions, the dataset's own data fields supply them; calculated and lookup fields
  // hold no stored values and are left out.
  if (FieldDefs()->Count() == 0)
    for (Integer I = 0; I < Fields()->Count(); ++I)
      if (Fields()->Fields(I)->FieldKind() == fkData)
        FieldDefs()->Add(Fields()->Fields(I)->FieldName(), Fields()->Fields(I)->DataType(), Fields()->Fields(I)->Size());
  if (FieldDefs()->Count() == 0) ADOError("The dataset has no field definitions", this);
  CreateEmptyRows();
  Open();
}

void TADODataSet::GetIndexNames(TStrings* List) { IndexDefs()->GetItemNames(List); }

// As a table command the dataset skips parameter parsing, and ReadRows runs the text of SelectText
// as it stands.
TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) { SetCommandType(cmdTable); }

void TADOTable::SetReadOnly(bool Value) {
  // Closed first, so the setting does not change under open rows.
  if (Active()) Close();
  FReadOnly = Value;
}

AnsiString TADOTable::SelectText() const {
  if (TableName().empty()) DatabaseError("Missing TableName property", const_cast<TADOTable*>(this));
  const AnsiString Quote = Connection() && Connection()->Engine() ? Connection()->Engine()->QuoteChar() : "\"";
  // With a double quote as quote character, the table name dbo.Orders gives: select * from
  // "dbo"."Orders".
  return "select * from " + QuoteName(Narrow(TableName()), Quote);
}

void TADOTable::InternalInitFieldDefs() {
  TCustomADODataSet::InternalInitFieldDefs();
  // The table's indexes come with it.
  if (!IsCursorOpen() || !Connection() || !Connection()->Engine()) return;
  // Refilled each time, so that IndexName is looked up among the indexes the table has now.
  IndexDefs()->Clear();
  std::vector<ado::TEngine::TIndex> Indexes;
  Connection()->Engine()->GetIndexes(Narrow(TableName()), Indexes);
  for (const auto& I : Indexes) {
    TIndexOptions O;
    if (I.Unique) O.Include(ixUnique);
    if (I.Primary) O.Include(ixPrimary);
    IndexDefs()->Add(I.Name, I.Fields, O);
  }
}

void TADOTable::GetIndexNames(TStrings* List) { IndexDefs()->GetItemNames(List); }

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
  // Each edit of the SQL lines goes through SetCommandText, which closes the dataset and parses
  // the parameters anew.
  FSQL->OnChange = TNotifyEvent([this](TObject* Sender) { SQLChanged(Sender); });
}

// Detached so that the list, while it is being freed, cannot call into a query that is already
// partly destroyed.
TADOQuery::~TADOQuery() { FSQL->OnChange = {}; }

void TADOQuery::SetSQL(TStrings* Value) { FSQL->Assign(Value); }

void TADOQuery::SQLChanged(TObject*) {
  // A string list ends its last line with a line break too. It is stripped, so the list holding
  // just "select 1" gives exactly that text.
  AnsiString Text = FSQL->Text();
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  SetCommandText(Wide(Text));
}

Integer TADOQuery::ExecSQL() {
  // The statement runs outside the open-dataset path and leaves FRows alone, so the dataset must
  // be closed.
  CheckInactive();
  AnsiString Text;
  const std::vector<Variant> Values = Parameters()->ValuesFor(Narrow(CommandText()), Text);
  ado::TResult R;
  Engine().Execute(Text, Values, R);
  FRowsAffected = Integer(std::max<Int64>(R.RowsAffected, 0));
  return FRowsAffected;
}

TADOStoredProc::TADOStoredProc(TComponent* AOwner) : TCustomADODataSet(AOwner) { SetCommandType(cmdStoredProc); }

// Builds the call for as many inputs as ReadRows and ExecProc will send. Output and return-value
// parameters are not counted, so the three tests of the direction must stay the same.
AnsiString TADOStoredProc::SelectText() const {
  auto* Self = const_cast<TADOStoredProc*>(this);
  Integer Inputs = 0;
  for (Integer I = 0; I < Parameters()->Count(); ++I)
    if (Parameters()->Items(I)->Direction() != pdOutput && Parameters()->Items(I)->Direction() != pdReturnValue) ++Inputs;
  const AnsiString Text = Self->Engine().CallText(Narrow(ProcedureName()), Inputs);
  // An empty text is the engine's way of saying that it cannot call procedures.
  if (Text.empty()) ADOError("The engine has no stored procedures", Self);
  return Text;
}

void TADOStoredProc::ExecProc() {
  CheckInactive();
  std::vector<Variant> Values;
  for (Integer I = 0; I < Parameters()->Count(); ++I)
    if (Parameters()->Items(I)->Direction() != pdOutput && Parameters()->Items(I)->Direction() != pdReturnValue)
      Values.push_back(Parameters()->Items(I)->Value());
  ado::TResult R;
  Engine().Execute(SelectText(), Values, R);
  FRowsAffected = Integer(std::max<Int64>(R.RowsAffected, 0));
}

// ---- Blob streams

TADOBlobStream::TADOBlobStream(TBlobField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
  if (!Field) DatabaseError("A blob stream needs its blob field");
  if (Mode != bmWrite) {
    const AnsiString Bytes = Field->AsString();
    // The base class's Write is called directly, because this class's own also demands edit mode,
    // which is checked separately below.
    if (!Bytes.empty()) TMemoryStream::Write(Bytes.data(), Integer(Bytes.size()));
    // Loading left the position at the end; readers expect to start at the first byte.
    SetPosition(0);
  }
  if (Mode != bmRead) {
    // If this raises, the constructor fails and the destructor does not run, so nothing is written
    // to the field.
    CheckEditing();
    // Even if nothing is written to it, a bmWrite stream must replace the field's old contents,
    // which empties the field.
    if (Mode == bmWrite) FModified = true;
  }
  FLink = std::make_unique<TBlobFieldLink>(FField);
}

// Freeing the stream is what stores its contents in the field. If the dataset has left edit or
// insert mode by then, the contents are dropped.
TADOBlobStream::~TADOBlobStream() {
  if (FMode == bmRead || !Editing()) return;
  try {
    const AnsiString Old = FField->AsString();
    // The sizes are compared first, so memcmp reads equal lengths. Contents that match the field's
    // are not assigned, which spares the record a needless change.
    if (FModified || Size() != Int64(Old.size()) || std::memcmp(Memory(), Old.data(), size_t(Size())) != 0)
      FField->SetAsString(AnsiString(static_cast<const char*>(Memory()), size_t(Size())));
  } catch (const Exception&) {
    // The field's refusal (its validation) has no caller to reach from a destructor.
  }
}

bool TADOBlobStream::Editing() const {
  const TDataSet* DS = FField ? FField->DataSet() : nullptr;
  return DS && (DS->State() == dsEdit || DS->State() == dsInsert);
}

void TADOBlobStream::CheckEditing() const {
  if (!FField) DatabaseError("The field of this blob stream has been freed");
  if (!Editing()) DatabaseError("Dataset not in edit or insert mode", FField->DataSet());
}

Integer TADOBlobStream::Write(const void* Buffer, Integer Count) {
  // A bmRead stream skips the check: it changes its copy in memory, which the destructor does not
  // store.
  if (FMode != bmRead) CheckEditing();
  return TMemoryStream::Write(Buffer, Count);
}

void TADOBlobStream::SetSize(Int64 NewSize) {
  if (FMode != bmRead) CheckEditing();
  TMemoryStream::SetSize(NewSize);
}

void TADOBlobStream::Truncate() {
  // Cuts everything after the current position; SetSize checks that the record is being edited
  // unless the stream is read-only.
  SetSize(Position());
  FModified = true;
}

}  // namespace qw
