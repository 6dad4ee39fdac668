// TDataSet: opening and closing, the window of record buffers, navigation, editing with its
// events, bookmarks, searching, filters, calculated and lookup fields, and the data sources.
#include <algorithm>
#include <cstring>

#include "base/Lifetime.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"
#include "data/DB.h"
#include "data/DBCommon.h"

namespace qw {

namespace {
// What a guard of the dataset says while its events run.
constexpr const char* InUseText = "the dataset is in use";
}  // namespace

using enum TResyncModeItem;

// What the datasets of the class library publish: each named class publishes them by name.
// Definitions go into a form only with the store-definitions option, which is not offered.
QW_PUBLISHED(TDataSet, "DB", Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false).Unpublished(),
             Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
                 .Default(true)
                 .Unpublished(),
             Property("Constraints", &TDataSet::Constraints).Unpublished(),
             Property("DataSetField", &TDataSet::DataSetField, &TDataSet::SetDataSetField).Unpublished(),
             Property("FieldDefs", &TDataSet::FieldDefs, &TDataSet::SetFieldDefs).Stored(false).Unpublished(),
             Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter).Unpublished(),
             Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false).Unpublished(),
             Property("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions)
                 .Default(TFilterOptions())
                 .Unpublished(),
             Property("ObjectView", &TDataSet::ObjectView, &TDataSet::SetObjectView).Default(false).Unpublished())

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFields(std::make_unique<TFields>(this)),
      FAggFields(std::make_unique<TFields>(this)),
      FFieldDefs(std::make_unique<TFieldDefs>(this)) {}

// The disable count goes up first, so closing and unlinking below reach no data link. Next come
// the ties to nested datasets in both directions, then the cursor, the data sources and the
// fields. Exceptions from closing are swallowed, because one leaving a destructor would end the
// program.
TDataSet::~TDataSet() {
  FDisableCount = 1;  // no links to tell while going
  delete FDesigner;
  if (FDataSetField) {
    FDataSetField->FNested = nullptr;
    std::erase(FNestMaster->FNestedDataSets, this);
    FDataSetField = nullptr;
  }
  // Nested datasets are not owned here and may live on, so their pointers back to this one are
  // cleared.
  for (TDataSet* N : FNestedDataSets) N->FDataSetField = nullptr, N->FNestMaster = nullptr;
  try {
    if (Active()) CloseCursor();
  } catch (...) {
  }
  // Set directly rather than through SetState, which would send an event. The loop after it ends
  // only because SetDataSet(nullptr) takes each source out of FDataSources.
  FState = dsInactive;
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  DestroyFields();
}

// The two provider interfaces are members of the dataset, so the pointers handed out are good only
// as long as it lives.
void* TDataSet::InterfaceOf(const GUID& IID) {
  if (IID == IProviderSupport::IID) return static_cast<IProviderSupport*>(&FProviderSupport);
  if (IID == IProviderSupport2::IID) return static_cast<IProviderSupport2*>(&FProviderSupport2);
  return TComponent::InterfaceOf(IID);
}

void TDataSet::PSExecute() { DatabaseError("The dataset runs no commands", this); }

// Builds a new exception object on each call. A null E gives an empty message, and the code of the
// previous error is carried over from Prev, or 0 without one.
EUpdateError* TDataSet::PSGetUpdateException(Exception* E, EUpdateError* Prev) const {
  return new EUpdateError(E ? E->Message : AnsiString(), {}, 0, Prev ? Prev->ErrorCode : 0, E);
}

// ---- Opening and closing

void TDataSet::SetActive(bool Value) {
  // While the component is being read from a stream, its fields and links may not be there yet.
  // The value is only noted, and Loaded opens the dataset.
  if (ComponentState().Contains(csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    DoBeforeOpen();
    try {
      // OpenCursor leaves the state dsInactive whether it succeeds or fails, so the
      // SetState(dsBrowse) after it is a real change and is announced. On failure CloseCursor
      // undoes whatever part of the opening was done.
      OpenCursor(false);
    } catch (...) {
      SetState(dsInactive);
      CloseCursor();
      throw;
    }
    // The order matters: UpdateBufferCount does nothing on a closed dataset, so the state has to
    // change first, and First needs the buffers that UpdateBufferCount creates.
    SetState(dsBrowse);
    ClearBuffers();
    UpdateBufferCount();
    First();
    DoAfterOpen();
  } else {
    // The operation whose event runs would go on with the closed dataset's records.
    if (!ComponentState().Contains(csDestroying)) RefuseWhileGuarded(this, "close");
    if (!ComponentState().Contains(csDestroying)) DoBeforeClose();
    // The state changes before the cursor closes, so whoever answers deUpdateState already finds
    // the dataset inactive and reads no records from a cursor that is going away.
    SetState(dsInactive);
    CloseCursor();
    if (!ComponentState().Contains(csDestroying)) DoAfterClose();
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) SetActive(true);
}

// With InfoQuery only the field definitions are read and no cursor stays open. Otherwise the
// cursor is opened, the fields are made where there are none, and they are bound to slots. In both
// cases the state is dsOpening for the duration and falls back to dsInactive without an event; the
// caller sets dsBrowse.
void TDataSet::OpenCursor(bool InfoQuery) {
  SetState(dsOpening);
  TScopeExit Back([&] {
    if (FState == dsOpening) FState = dsInactive;
  });
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  InternalOpen();
  if (!IsCursorOpen()) DatabaseError("Cannot open a dataset that has no cursor", this);
  // CreateFields works from FFieldDefs, so the definitions must be there by now, and BindFields
  // needs the fields that CreateFields makes.
  CreateFields();
  BindFields(true);
  FBOF = true;
  FEOF = false;
}

// Also cleans up after an opening that failed halfway, so each step must stand a dataset on which
// the matching opening step did not run.
void TDataSet::CloseCursor() {
  BindFields(false);
  if (IsCursorOpen()) InternalClose();
  // Only fields that CreateFields made itself go. Fields that existed before opening stay for the
  // next time.
  if (FDefaultFields) DestroyFields();
  FBuffers.clear();
  FTempBuffer.reset();
  // A count of 0 differs from any count UpdateBufferCount works out (at least 1), so the next
  // opening makes buffers of the new record's size.
  FBufferCount = 0;
  ClearBuffers();
}

// Makes one field per definition, but only when the dataset has no fields at all: a single field
// set up beforehand turns this off. FDefaultFields remembers the choice for CloseCursor.
void TDataSet::CreateFields() {
  FDefaultFields = FFields->Count() == 0;
  if (!FDefaultFields) return;
  for (Integer I = 0; I < FFieldDefs->Count(); ++I) {
    TFieldDef* Def = FFieldDefs->Items(I);
    // A definition without a field class gets no field, yet it still keeps its slot in the record,
    // since BindFields counts definitions and not fields.
    if (!Def->FieldClass()) continue;
    Def->CreateField(this);
  }
}

void TDataSet::DestroyFields() {
  // Taken from the end, and each field leaves the list before it is freed, so the list holds no
  // pointer to a freed field.
  while (FFields->Count() > 0) {
    TField* F = FFields->Fields(FFields->Count() - 1);
    FFields->Remove(F);
    // Let go while the field is whole, so that it goes as a field (see Notification).
    if (F->Owner() == this) RemoveComponent(F);
    Free(F);
  }
}

// Gives each field its slot in TRecordBuffer::Values. Data and internally calculated fields take
// the index of their definition; calculated and lookup fields follow after all definitions. With 5
// definitions and 2 calculated fields, the latter get slots 5 and 6 and FSlotCount becomes 7.
// Unbinding sets the offsets to -1, which SetFieldData ignores.
void TDataSet::BindFields(bool Binding) {
  // Zero until the end, so a field that fails to bind does not leave a slot count that looks
  // finished.
  FSlotCount = 0;
  FHasCalcFields = false;
  Integer DataSlots = FFieldDefs->Count();
  Integer Next = DataSlots;
  // Each field's definition found in one step: the first of its name, as IndexOf finds it.
  std::unordered_map<AnsiString, Integer> Defs;
  if (Binding)
    for (Integer I = 0; I < DataSlots; ++I) Defs.try_emplace(FieldNameKey(FFieldDefs->Items(I)->Name()), I);
  for (TField* F : *FFields) {
    if (!Binding) {
      F->FOffset = -1;
      F->FFieldNo = 0;
      continue;
    }
    if (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc) {
      const auto Found = Defs.find(FieldNameKey(F->FieldName()));
      // A field set up beforehand whose name the opened data does not have stops the opening;
      // SetActive then closes the cursor again.
      if (Found == Defs.end()) DatabaseErrorFmt("Field '%s' not found", {F->FieldName()}, this);
      const Integer I = Found->second;
      TFieldDef* Def = FFieldDefs->Items(I);
      CheckFieldCompatibility(F, Def);
      F->FFieldNo = Def->FieldNoAt(I);
      F->FOffset = I;
    } else {
      F->FFieldNo = 0;
      F->FOffset = Next++;
      FHasCalcFields = true;
    }
    F->Bind(Binding);
  }
  FSlotCount = Binding ? Next : 0;
}

// The types must be equal, with one exception: a string field may stand for a definition whose
// field class is TStringField or derives from it. A definition without a field class passes only
// on equal types.
void TDataSet::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) const {
  if (Field->DataType() != FieldDef->DataType() &&
      !(Field->Is<TStringField>() && FieldDef->FieldClass() &&
        FieldDef->FieldClass()->InheritsFrom(TStringField::StaticClass())))
    DatabaseErrorFmt("Type mismatch for field '%s'", {Field->FieldName()}, const_cast<TDataSet*>(this));
}

// Compares addresses, not contents. The spare buffer at the end of FBuffers and the temporary
// buffer count as held too; null does not.
bool TDataSet::HoldsBuffer(const TRecordBuffer* Buffer) const {
  if (!Buffer) return false;
  if (Buffer == FTempBuffer.get()) return true;
  for (const auto& B : FBuffers)
    if (B.get() == Buffer) return true;
  return false;
}

// Made on first use and brought up to date on each call. The dataset keeps ownership, so callers
// must not free the result.
TFieldList* TDataSet::FieldList() const {
  if (!FFieldList) FFieldList = std::make_unique<TFieldList>(const_cast<TDataSet*>(this));
  FFieldList->Update();
  return FFieldList.get();
}
TFieldDefList* TDataSet::FieldDefList() const {
  if (!FFieldDefList) FFieldDefList = std::make_unique<TFieldDefList>(const_cast<TDataSet*>(this));
  FFieldDefList->Update();
  return FFieldDefList.get();
}

void TDataSet::SetFieldDefs(TFieldDefs* Value) { FFieldDefs->Assign(Value); }

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", const_cast<TDataSet*>(this));
}

// ---- States and events

void TDataSet::SetState(TDataSetState Value) {
  // Setting the state it already has does nothing: no event is sent, and FModified keeps its
  // value.
  if (FState == Value) return;
  FState = Value;
  // Each change of state starts with an unmodified record. Code that sets defaults after entering
  // dsInsert therefore has to clear the flag again itself.
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// Switches the state for internal work without an event, and raises the disable count so that
// links see nothing of it. Each call needs a RestoreState with the returned value, also on an
// exception, which is why callers use a scope guard.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  TDataSetState Old = FState;
  FState = Value;
  ++FDisableCount;
  return Old;
}

// Lowers the count without sending what was held back, unlike EnableControls.
void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
  --FDisableCount;
}

// While a handler runs, the guard makes SetActive refuse to close the dataset. With Ended the
// operation is over and touches no more records, so the handler runs unguarded and may close it.
void TDataSet::FireEvent(const TDataSetNotifyEvent& Event, bool Ended) {
  if (!Event.Assigned()) return;
  if (Ended) return Event(this);
  TGuardScope Guard(this, InUseText);
  Event(this);
}

void TDataSet::DoBeforeScroll() { FireEvent(BeforeScroll); }
void TDataSet::DoAfterScroll() { FireEvent(AfterScroll); }
void TDataSet::DoOnNewRecord() { FireEvent(OnNewRecord); }

// Keeps both ends of the link in step: FDataSetField points to the field, the field's FNested
// points back, and the master lists this dataset once. The checks come before anything changes, so
// a refused field leaves the old link as it was.
void TDataSet::SetDataSetField(TDataSetField* Value) {
  if (Value == FDataSetField) return;
  if (Value && !Value->DataSet()) DatabaseErrorFmt("Field '%s' has no dataset", {Value->FieldName()}, this);
  if (Value && Value->DataSet() == this) DatabaseError("A dataset cannot be nested in itself", this);
  // Closed while still linked to the old master, before the link changes.
  if (Active()) Close();
  if (FDataSetField) {
    FDataSetField->FNested = nullptr;
    std::erase(FNestMaster->FNestedDataSets, this);
  }
  FDataSetField = Value;
  FNestMaster = Value ? Value->DataSet() : nullptr;
  if (Value) {
    // A field holds one nested dataset. The one it had is unlinked through this same method, which
    // closes it and takes it out of the master's list.
    if (Value->FNested) Value->FNested->SetDataSetField(nullptr);
    Value->FNested = this;
    FNestMaster->FNestedDataSets.push_back(this);
  }
}

void TDataSet::DataEvent(TDataEvent Event, NativeInt Info) {
  // Fields, links and data sources answer the event: none of them may close the dataset meanwhile.
  TGuardScope Guard(this, InUseText);
  // Nested datasets follow their master whether or not its controls are disabled: before the
  // master moves or posts they post their own edits into it, after it moves they show its record.
  if (!FNestedDataSets.empty())
    for (TDataSet* N : std::vector<TDataSet*>(FNestedDataSets)) {
      // The loop runs over a copy of the list, since a nested dataset may link or unlink while it
      // answers.
      if (Event == deCheckBrowseMode) {
        if (N->Active()) N->CheckBrowseMode();
      } else if (Event == deRecordChange || Event == deDataSetChange || Event == deDataSetScroll ||
                 Event == deLayoutChange || Event == deUpdateState ||
                 (Event == deFieldChange && reinterpret_cast<TField*>(Info) == N->FDataSetField)) {
        N->DataSetFieldChanged();
      }
    }
  switch (Event) {
    case deFieldChange: {
      auto* Field = reinterpret_cast<TField*>(Info);
      // Only a change of stored data marks the record as modified. CheckBrowseMode later uses the
      // flag to choose between Post and Cancel.
      if (Field && (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc)) FModified = true;
      // Calculated values follow a change of a data field only, so writing a calculated field does
      // not set off another calculation.
      if (FState != dsSetKey && FHasCalcFields && FAutoCalcFields && Field && Field->FieldKind() == fkData)
        if (TRecordBuffer* B = ActiveRecBuf()) GetCalcFields(*B);
      // Runs before the disable count is looked at, so OnChange fires even with the controls
      // disabled.
      if (Field && Field->OnChange.Assigned()) Field->OnChange(Field);
      break;
    }
    case dePropertyChange:
      // A changed property makes the definitions out of date, to be read again when next needed.
      FFieldDefs->SetUpdated(false);
      break;
    default:
      break;
  }
  if (FDesigner) FDesigner->DataEvent(Event, Info);
  if (FDisableCount != 0) {
    // Remembered: EnableControls tells the links once.
    if (Event != deFieldChange && Event != deUpdateState) {
      // However many events are held back, the links get one deDataSetChange. State changes need
      // no note, because EnableControls sends deUpdateState anyway, and a field change alone is
      // not repeated later.
      FEventPending = true;
      FPendingEvent = deDataSetChange;
    }
    return;
  }
  if (!FDataSources.empty())
    for (TDataSource* S : std::vector<TDataSource*>(FDataSources)) S->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
  // Calls nest. Only the outermost one forgets old pending events, so an inner call keeps what was
  // noted since.
  if (FDisableCount++ == 0) FEventPending = false;
}

void TDataSet::EnableControls() {
  // A call too many is ignored rather than driving the count below zero, which would keep the
  // links silent.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) {
    if (FEventPending) {
      FEventPending = false;
      DataEvent(deDataSetChange, 0);
    }
    DataEvent(deUpdateState, 0);
  }
}

// Runs an edit, post or delete and lets the error handler decide. Without a handler the action
// stays daFail and the error goes on to the caller; daAbort turns it into a silent EAbort; any
// other action tries again. Exceptions that are not EDatabaseError pass straight through.
void TDataSet::CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent) {
  for (;;) {
    try {
      // Done on each try, since the handler may have moved the cursor in between.
      UpdateCursorPos();
      (this->*Operation)();
      return;
    } catch (EDatabaseError& E) {
      TDataAction Action = daFail;
      if (ErrorEvent.Assigned()) ErrorEvent(this, &E, Action);
      if (Action == daFail) throw;
      if (Action == daAbort) throw EAbort("");
    }
  }
}

void TDataSet::InternalHandleException() {}

// ---- The buffers

void TDataSet::SizeBuffer(TRecordBuffer& Buffer) const { Buffer.Values.assign(size_t(FSlotCount), Null()); }

// Keeps Value + 1 buffers: the window of visible records and one spare. A window of 3 has buffers
// 0 to 3. The next record is read into buffer FRecordCount, which exists even when the window is
// full because FRecordCount stays at or below FBufferCount.
void TDataSet::SetBufListSize(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FBufferCount && !FBuffers.empty()) return;
  while (Integer(FBuffers.size()) < Value + 1) {
    auto B = std::make_unique<TRecordBuffer>();
    SizeBuffer(*B);
    FBuffers.push_back(std::move(B));
  }
  if (Integer(FBuffers.size()) > Value + 1) FBuffers.resize(size_t(Value + 1));
  if (!FTempBuffer) {
    FTempBuffer = std::make_unique<TRecordBuffer>();
    SizeBuffer(*FTempBuffer);
  }
  FBufferCount = Value;
  // After shrinking, the records that no longer fit drop off the end, and the active record moves
  // up to the last row if it was among them.
  if (FRecordCount > FBufferCount) FRecordCount = FBufferCount;
  if (FActiveRecord >= FBufferCount) FActiveRecord = FBufferCount - 1;
}

// The window is as large as the most demanding link asks for, and at least 1: links wanting 1, 10
// and 4 records give 10. A dataset in browse state is read again to fill the new size.
void TDataSet::UpdateBufferCount() {
  if (!Active()) return;
  Integer Count = 1;
  for (TDataSource* S : FDataSources)
    for (TDataLink* L : S->FDataLinks) Count = std::max(Count, L->BufferCount());
  if (Count == FBufferCount) return;
  SetBufListSize(Count);
  if (FState == dsBrowse && FRecordCount > 0) Resync({});
  else if (FBuffers.size() > 0 && FRecordCount == 0 && FState == dsBrowse) First();
}

// Empties the window without freeing its buffers. FBOF and FEOF both true mean an empty dataset,
// and FCurrentRecord -1 says the cursor stands on no buffered record.
void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

// Declares buffer 0 the only record and the active one, so the record must already be there or be
// moved there first.
void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

// Moves one buffer and shifts those between. With A B C D, MoveBuffer(0, 3) gives B C D A and
// MoveBuffer(3, 0) gives D A B C. Only the pointers rotate, so a reference to a record buffer
// stays good.
void TDataSet::MoveBuffer(Integer CurIndex, Integer NewIndex) {
  const auto Cur = FBuffers.begin() + CurIndex, New = FBuffers.begin() + NewIndex;
  if (CurIndex < NewIndex) std::rotate(Cur, Cur + 1, New + 1);
  else if (CurIndex > NewIndex) std::rotate(New, Cur, Cur + 1);
}

void TDataSet::SetCurrentRecord(Integer Index) {
  // FCurrentRecord remembers which buffer the cursor stands on and saves the move. Code that moves
  // the cursor by other means has to reset it, or this test would wrongly skip the positioning.
  if (FCurrentRecord == Index) return;
  const TRecordBuffer& B = *FBuffers[size_t(Index)];
  // An inserted record is not stored yet, so its flag says where the cursor belongs: at the record
  // whose bookmark it took over, before the first record, or after the last.
  switch (B.BookmarkFlag) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(B);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos() {
  // With no records in the window there is nothing to stand on, and the cursor stays where it is.
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

// Sizes the buffer if the slot count changed, reads the record and fills in the calculated fields.
// Any result but grOK gives false, so callers cannot tell an end of the data from another failure.
bool TDataSet::FetchRecord(TRecordBuffer& Buffer, TGetMode Mode, bool DoCheck) {
  if (Integer(Buffer.Values.size()) != FSlotCount) SizeBuffer(Buffer);
  if (GetRecord(Buffer, Mode, DoCheck) != grOK) return false;
  GetCalcFields(Buffer);
  return true;
}

// Extends the window downwards by one record, read into the spare buffer from the last buffered
// one on. While there is room the record just joins at the end. In a full window the first buffer
// becomes the spare: A B C with D read gives B C D, so an unchanged FActiveRecord now means the
// next record.
bool TDataSet::GetNextRecord() {
  TGetMode Mode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // Here the active record being inserted is the last one and its cursor stands on a record not
    // yet shown. gmNext would skip that record.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && ActiveBuffer()->BookmarkFlag == bfCurrent)
      Mode = gmCurrent;
  }
  if (!FetchRecord(*FBuffers[size_t(FRecordCount)], Mode, true)) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) ActivateBuffers();
  else if (FRecordCount < FBufferCount) ++FRecordCount;
  else MoveBuffer(0, FRecordCount);
  FCurrentRecord = FRecordCount - 1;
  return true;
}

// Mirrors GetNextRecord at the top. While there is room, FActiveRecord rises with the count, so
// the same record stays active. In a full window the last buffer becomes the spare and
// FActiveRecord stays, which makes the record before the active one.
bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  if (!FetchRecord(*FBuffers[size_t(FRecordCount)], gmPrior, true)) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(FRecordCount, 0);
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  return true;
}

// Fills the free rows below the window's last record and returns how many were read, 0 if it was
// full already.
Integer TDataSet::GetNextRecords() {
  Integer N = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++N;
  return N;
}

Integer TDataSet::GetPriorRecords() {
  Integer N = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++N;
  return N;
}

// Null only when there are no buffers. In an empty dataset it still returns a buffer, so callers
// have to look at FRecordCount before taking it for a record.
TRecordBuffer* TDataSet::ActiveBuffer() const {
  if (FBuffers.empty() || FActiveRecord >= Integer(FBuffers.size())) return nullptr;
  return FBuffers[size_t(FActiveRecord)].get();
}

// Decides which record the fields read and write. Calculation and filtering point the fields at
// their own buffer this way, without moving the active record. Null means there is no record, as
// in a closed or an empty dataset.
TRecordBuffer* TDataSet::ActiveRecBuf() const {
  switch (FState) {
    case dsCalcFields:
    case dsInternalCalc:
      return FCalcBuffer;
    case dsFilter:
      return FFilterBuffer;
    case dsBrowse:
    case dsBlockRead:
      return FRecordCount > 0 ? ActiveBuffer() : nullptr;
    case dsSetKey:
      if (TRecordBuffer* B = GetStateBuffer(dsSetKey)) return B;
      return ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return ActiveBuffer();
    default:
      return nullptr;
  }
}

// Copies the active record into the caller's buffer. A record still being inserted does not count
// as current.
bool TDataSet::GetCurrentRecord(TRecordBuffer& Buffer) {
  if (FRecordCount == 0 || FState == dsInsert) return false;
  Buffer = *ActiveBuffer();
  return true;
}

// ---- Field values

bool TDataSet::GetFieldData(const TField* Field, const TRecordBuffer& Buffer, Variant& Value) const {
  const Variant* V = StoredValue(Buffer, Field->Offset());
  if (!V) return false;
  Value = *V;
  return true;
}

void TDataSet::SetFieldData(TField* Field, TRecordBuffer& Buffer, const Variant& Value) {
  const Integer Slot = Field->Offset();
  // An unbound field has offset -1 and is ignored, as is a slot the buffer does not have.
  if (Slot < 0 || Slot >= Integer(Buffer.Values.size())) return;
  Buffer.Values[size_t(Slot)] = Value;
}

const Variant* TDataSet::FieldRefInState(const TField* Field) const {
  const TRecordBuffer* B;
  // For the old and the current value the dataset may keep a separate buffer. Without one, the
  // active record stands for both.
  if (FState == dsOldValue || FState == dsCurValue) {
    B = GetStateBuffer(FState);
    if (!B) {
      if (FRecordCount == 0) return nullptr;
      B = ActiveBuffer();
    }
  } else {
    B = ActiveRecBuf();
    if (!B) return nullptr;
  }
  return StoredValue(*B, Field->Offset());
}

bool TDataSet::GetFieldValue(const TField* Field, Variant& Value) const {
  const Variant* V = FieldRef(Field);
  if (!V) return false;
  Value = *V;
  return true;
}

// Checks, validates, stores and then announces a value. Data fields cannot be written while fields
// are being calculated, and calculated and lookup fields only then. A read-only data field takes a
// value only in dsNewValue. In dsSetKey and dsFilter none of these field checks apply.
void TDataSet::SetFieldValue(TField* Field, const Variant& Value) {
  if (!dsWriteModes.Contains(FState)) DatabaseError("Dataset not in edit or insert mode", this);
  if (FState != dsSetKey && FState != dsFilter) {
    if (Field->FieldKind() == fkData && Field->ReadOnly() && FState != dsNewValue)
      DatabaseErrorFmt("Field '%s' cannot be modified", {Field->DisplayName()}, this);
    if ((Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) && FState != dsCalcFields)
      DatabaseErrorFmt("Field '%s' cannot be modified", {Field->DisplayName()}, this);
    if (FState == dsCalcFields && Field->FieldKind() == fkData)
      DatabaseErrorFmt("Field '%s' cannot be modified", {Field->DisplayName()}, this);
  }
  TRecordBuffer* B = ActiveRecBuf();
  if (!B) DatabaseError("Dataset not in edit or insert mode", this);
  // Comes before the value is stored, so a refused value leaves the buffer as it was.
  if (FState != dsCalcFields && FState != dsFilter && FState != dsSetKey) Field->Validate(Value);
  SetFieldData(Field, *B, Value);
  // The event sets FModified and recalculates dependent fields. Values written during a
  // calculation or a filter are not edits and send none.
  if (FState != dsCalcFields && FState != dsInternalCalc && FState != dsFilter)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

// ---- Calculated and lookup fields

void TDataSet::ClearCalcFields(TRecordBuffer& Buffer) {
  // Internally calculated fields are left alone: they have a definition and are stored with the
  // record.
  for (TField* F : *FFields)
    if (F->FieldKind() == fkCalculated || F->FieldKind() == fkLookup)
      if (F->Offset() >= 0 && F->Offset() < Integer(Buffer.Values.size())) Buffer.Values[size_t(F->Offset())] = Null();
}

// Lookup fields come first and OnCalcFields last, so the handler can use the looked-up values. The
// key fields are read from Buffer only because GetCalcFields has set the state and FCalcBuffer
// beforehand.
void TDataSet::CalculateFields(TRecordBuffer& Buffer) {
  for (TField* F : *FFields) {
    // A field whose lookup dataset is missing or closed keeps the Null that ClearCalcFields gave
    // it.
    if (F->FieldKind() != fkLookup || !F->LookupDataSet() || !F->LookupDataSet()->Active()) continue;
    std::vector<TField*> Keys;
    GetFieldList(Keys, F->KeyFields());
    Variant KeyValues;
    // One key field gives a plain value, several an array: two keys make one with bounds 0 to 1,
    // in the order of KeyFields.
    if (Keys.size() == 1) {
      KeyValues = Keys[0]->AsVariant();
    } else {
      KeyValues = VarArrayCreate({0, Integer(Keys.size()) - 1}, varVariant);
      for (size_t I = 0; I < Keys.size(); ++I) VarArrayPut(KeyValues, Keys[I]->AsVariant(), {Integer(I)});
    }
    bool AnyNull = false;
    for (TField* K : Keys) AnyNull |= K->IsNull();
    Variant V = Null();
    // A key with any null part finds nothing, so the search is skipped and the result is Null.
    if (!AnyNull) {
      // The cached list answers without touching the lookup dataset. Otherwise Lookup walks its
      // records for each record calculated here.
      if (F->LookupCache() && F->LookupList()) V = F->LookupList()->ValueOfKey(KeyValues);
      else V = F->LookupDataSet()->Lookup(F->LookupKeyFields(), KeyValues, F->LookupResultField());
    }
    if (F->Offset() >= 0) Buffer.Values[size_t(F->Offset())] = V;
  }
  DoOnCalcFields();
}

// Points the fields at Buffer for the time of the calculation. The former buffer and state are put
// back even on an exception, so calls can nest, as they do when RecordFilter needs calculated
// values.
void TDataSet::GetCalcFields(TRecordBuffer& Buffer) {
  if (!FHasCalcFields) return;
  TDataSetState Old = SetTempState(dsCalcFields);
  TRecordBuffer* OldCalc = FCalcBuffer;
  FCalcBuffer = &Buffer;
  TScopeExit Back([&] {
    FCalcBuffer = OldCalc;
    RestoreState(Old);
  });
  ClearCalcFields(Buffer);
  CalculateFields(Buffer);
}

// ---- Navigation

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Nested datasets post their own edits here, so that these are part of this record before it is
  // posted below.
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      // Makes the links write what the user has typed into the fields. This has to come before
      // FModified is tested, or an edit still in a control would be cancelled.
      UpdateRecord();
      if (FModified) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// Empties the window, puts the cursor before the first record and reads downwards. The links are
// told and AfterScroll runs even when reading fails. FEOF stays false although all records may fit
// the window; only an empty dataset ends with both FBOF and FEOF true.
void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  TScopeExit Done([&] {
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
  InternalFirst();
  GetNextRecord();
  GetNextRecords();
}

// Reads upwards from the end. Each earlier record raises FActiveRecord, so the last record stays
// active: with a window of 3 on records 1 to 10, the rows are 8, 9, 10 and the active row is 2.
void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  TScopeExit Done([&] {
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
  InternalLast();
  GetPriorRecord();
  GetPriorRecords();
}

// Moves by up to Distance records and returns the signed number moved. With 2 records left,
// MoveBy(5) returns 2 and sets FEOF. Asked to go beyond an end already reached, it returns 0, and
// AfterScroll does not run.
Integer TDataSet::MoveBy(Integer Distance) {
  CheckBrowseMode();
  Integer Result = 0;
  DoBeforeScroll();
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    const Integer OldRecordCount = FRecordCount;
    Integer ScrollCount = 0;
    // The links hear of the move and AfterScroll runs even when reading a record fails (a
    // failure of theirs then gives way to the first one). Caught here rather than by a scope
    // guard, whose check of the exceptions in flight costs more than the step itself.
    auto Done = [&] {
      // A window that grew has to be drawn anew; otherwise the links learn by how many rows it
      // rolled, negative when moving forward. From the last row of a full window, MoveBy(2) gives
      // a ScrollCount of -2, and a move within the window gives 0.
      if (FRecordCount != OldRecordCount) DataEvent(deDataSetChange, 0);
      else DataEvent(deDataSetScroll, ScrollCount);
      DoAfterScroll();
    };
    try {
      while (Distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          // Shift is 1 when the window is full and will roll. It has to be worked out before the
          // read, which may use up the last free row.
          const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          ScrollCount -= Shift;
          // In a window that still had room the new record came in below the active one, so the
          // active row must follow. In a window that rolled it already shows the new record.
          if (FRecordCount > 0 && FActiveRecord < FRecordCount - 1 && Shift == 0) ++FActiveRecord;
        }
        --Distance;
        ++Result;
      }
      while (Distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          const Integer Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          ScrollCount += Shift;
          // GetPriorRecord raised FActiveRecord to keep the old record active; taking that back
          // makes the new first row active.
          if (Shift == 0) --FActiveRecord;
        }
        ++Distance;
        --Result;
      }
    } catch (...) {
      try {
        Done();
      } catch (...) {}
      throw;
    }
    Done();
  }
  return Result;
}

bool TDataSet::FindFirst() {
  First();
  return FFound = !IsEmpty();
}
bool TDataSet::FindLast() {
  Last();
  return FFound = !IsEmpty();
}
// False at the end of the data, where no step is possible. FFound keeps the result of the last
// Find or Locate call.
bool TDataSet::FindNext() {
  return FFound = MoveBy(1) != 0;
}
bool TDataSet::FindPrior() {
  return FFound = MoveBy(-1) != 0;
}

Integer TDataSet::RecordCount() const {
  CheckActive();
  return GetRecordCount();
}

// Gives -1 for a closed or empty dataset. The cursor may stand on another row of the window after
// reading ahead, so it is first brought back to the active record.
Integer TDataSet::RecNo() const {
  if (!Active() || FRecordCount == 0) return -1;
  const_cast<TDataSet*>(this)->UpdateCursorPos();
  return GetRecNo();
}

void TDataSet::SetRecNo(Integer Value) {
  CheckBrowseMode();
  // Going to the record it is already on fires no scroll events.
  if (Value == RecNo()) return;
  DoBeforeScroll();
  SetRecNoImpl(Value);
  Resync({rmCenter});
  DoAfterScroll();
}

// Rebuilds the window around the cursor's record. With rmExact that record must still exist, or an
// error is raised. Without it the next record takes its place, then the prior one, and if there is
// none the dataset is shown as empty.
void TDataSet::Resync(TResyncMode Mode) {
  if (Mode.Contains(rmExact)) {
    CursorPosChanged();
    if (!FetchRecord(*FBuffers[size_t(FRecordCount)], gmCurrent, true))
      DatabaseError("Record not found or changed by another user", this);
  } else {
    TRecordBuffer& Spare = *FBuffers[size_t(FRecordCount)];
    if (!FetchRecord(Spare, gmCurrent, false) && !FetchRecord(Spare, gmNext, false) &&
        !FetchRecord(Spare, gmPrior, false)) {
      ClearBuffers();
      DataEvent(deDataSetChange, 0);
      return;
    }
  }
  // The number of records wanted above the active one. With rmCenter a window of 10 asks for (10 -
  // 1) / 2 = 4; otherwise the active record keeps its row.
  Integer Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  // The record was read into the spare buffer and must be in buffer 0 before ActivateBuffers
  // declares that one active.
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  TScopeExit Done([&] { DataEvent(deDataSetChange, 0); });
  while (Count > 0 && GetPriorRecord()) --Count;
  // Fills the rows below first. If the data ends before the window is full, the second call fills
  // the rest from above, so rows stay empty only when there are too few records.
  GetNextRecords();
  GetPriorRecords();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  // Puts the cursor on the active record, so that Resync shows this record again and not the one
  // last read ahead.
  UpdateCursorPos();
  InternalRefresh();
  Resync({});
  DoAfterRefresh();
}

// ---- Editing

void TDataSet::InternalInitRecord(TRecordBuffer& Buffer) {
  for (Variant& V : Buffer.Values) V = Null();
}

void TDataSet::ApplyDefaults(TRecordBuffer&) {
  // The defaults go in through the fields, which is allowed only in a write mode, so the state
  // must already be dsInsert. Only data fields with a default expression are set.
  for (TField* F : *FFields) {
    if (F->DefaultExpression().empty() || F->FieldKind() != fkData) continue;
    auto Expr = ParseFilter(this, F->DefaultExpression(), {}, {poDefaultExpr});
    F->SetAsVariant(Expr->Evaluate());
  }
  // Defaults are not edits: a new record left untouched is to be cancelled, not posted, by
  // CheckBrowseMode.
  FModified = false;
}

void TDataSet::InitRecord(TRecordBuffer& Buffer) {
  if (Integer(Buffer.Values.size()) != FSlotCount) SizeBuffer(Buffer);
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  // The ordinary case of Insert. Insert into an empty dataset and Append overwrite the flag
  // afterwards.
  Buffer.BookmarkFlag = bfInserted;
  Buffer.Status = usInserted;
}

// Posts or cancels a pending edit before anything else. A handler of BeforeInsert or BeforeScroll
// can still stop the insertion by raising, as the window is untouched so far.
void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  // Comes first because the defaults and the OnNewRecord handler write fields. If either fails,
  // the new record is dropped and the window is read again in browse state.
  SetState(dsInsert);
  try {
    ApplyDefaults(*ActiveBuffer());
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // What OnNewRecord filled in does not count as a modification either.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

// Places an empty record in the active row. In a window A B C with B active, the spare X moves
// there and gives A X B C; if the window was full, C falls out as the new spare.
void TDataSet::Insert() {
  BeginInsertAppend();
  const bool Empty = FRecordCount == 0;
  // The new record takes the bookmark of the one it goes before, so that positioning the cursor on
  // it leads to that place. An empty dataset has no such record and uses bfBOF.
  const Int64 OldCurrent = Empty ? 0 : ActiveBuffer()->Bookmark;
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecordBuffer& B = *ActiveBuffer();
  InitRecord(B);
  if (Empty) B.BookmarkFlag = bfBOF;
  else B.Bookmark = OldCurrent;
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

// Builds the window from the end. The new record is flagged bfEOF, so reading upwards from it
// starts after the last record. With a window of 3 on records 1 to 5, the rows become 4, 5 and the
// new one, which stays active.
void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer& B = *FBuffers[0];
  InitRecord(B);
  B.BookmarkFlag = bfEOF;
  FRecordCount = 1;
  FBOF = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  // An empty dataset has no record to edit, so editing it starts an insertion.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  DoBeforeEdit();
  // The state becomes dsEdit only after this succeeds, so a refused edit leaves the dataset
  // browsing.
  CheckOperation(&TDataSet::DoInternalEdit, OnEditError);
  GetCalcFields(*ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::UpdateRecord() {
  if (!dsEditModes.Contains(FState)) DatabaseError("Dataset not in edit or insert mode", this);
  DataEvent(deUpdateRecord, 0);
}

// Stops at the first field that breaks a rule and gives it the focus if it is a required one left
// null. Read-only fields are exempt from the required check, since the user could not fill them
// in.
void TDataSet::CheckRequiredFields() {
  for (TField* F : *FFields) {
    if (F->FieldKind() != fkData) continue;
    if (F->Required() && !F->ReadOnly() && F->IsNull()) {
      F->FocusControl();
      DatabaseErrorFmt("Field '%s' must have a value", {F->DisplayName()}, this);
    }
    if (!F->CustomConstraint().empty()) {
      auto Expr = ParseFilter(this, F->CustomConstraint(), {}, {});
      // A null value passes the field's constraint; whether null is allowed is up to Required
      // alone.
      if (!F->IsNull() && !Expr->Accepts()) {
        AnsiString Msg = F->ConstraintErrorMessage();
        if (Msg.empty()) Msg = "Record or field constraint failed: " + F->CustomConstraint();
        DatabaseError(Msg, this);
      }
    }
  }
}

// Collects what the controls hold, runs BeforePost, checks and then writes. A handler of
// BeforePost can therefore still fill in required fields. If any step up to the write raises, the
// state stays dsEdit or dsInsert and the values are kept for another try.
void TDataSet::Post() {
  UpdateRecord();
  switch (FState) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforePost();
      CheckRequiredFields();
      CheckOperation(&TDataSet::DoInternalPost, OnPostError);
      SetState(dsBrowse);
      // The posted record may now be elsewhere in the order, so the whole window is read again
      // around it.
      Resync({});
      DoAfterPost();
      break;
    }
    case dsSetKey:
      SetState(dsBrowse);
      break;
    default:
      break;
  }
}

void TDataSet::Cancel() {
  switch (FState) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeCancel();
      // Puts the cursor on the active record, or for a new one on its place, so that Resync shows
      // the right surroundings once the edit is given up.
      UpdateCursorPos();
      InternalCancel();
      SetState(dsBrowse);
      Resync({});
      DoAfterCancel();
      break;
    }
    case dsSetKey:
      SetState(dsBrowse);
      break;
    default:
      break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A record not yet inserted has nothing stored to delete, so it is only cancelled, without the
  // delete events.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::DoInternalDelete, OnDeleteError);
  SetState(dsBrowse);
  // The deleted record cannot be read again, so the next one becomes active, or the prior one at
  // the end of the data.
  Resync({});
  DoAfterDelete();
  if (Active()) DoAfterScroll();  // the AfterDelete handler may have closed it
}

void TDataSet::SetFields(std::span<const Variant> Values) {
  // Values go to the fields in their order. With 3 fields and 5 values the last two are ignored;
  // with fewer values the remaining fields are left alone.
  const Integer N = std::min<Integer>(Integer(Values.size()), FFields->Count());
  for (Integer I = 0; I < N; ++I) {
    const Variant& V = Values[size_t(I)];
    if (VarIsEmpty(V)) continue;  // unassigned: the field keeps its value
    FFields->Fields(I)->SetAsVariant(V);
  }
}

// If a value or the post is refused, the exception leaves the dataset in dsInsert with the new
// record, for the caller to correct or cancel.
void TDataSet::AppendRecord(std::span<const Variant> Values) {
  Append();
  SetFields(Values);
  Post();
}

void TDataSet::InsertRecord(std::span<const Variant> Values) {
  Insert();
  SetFields(Values);
  Post();
}

void TDataSet::ClearFields() {
  if (!dsEditModes.Contains(FState)) DatabaseError("Dataset not in edit or insert mode", this);
  // Writes straight into the buffer, past validation and the read-only check. The links then get
  // one deRecordChange instead of an event per field.
  TRecordBuffer* B = ActiveBuffer();
  for (TField* F : *FFields)
    if (F->FieldKind() == fkData && F->Offset() >= 0) B->Values[size_t(F->Offset())] = Null();
  GetCalcFields(*B);
  DataEvent(deRecordChange, 0);
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (FState == dsInsert) return usInserted;
  if (FRecordCount == 0) return usUnmodified;
  return ActiveBuffer()->Status;
}

// Copies the source's current values into the data fields of the same name here and returns how
// many were set. The dataset must be in a write mode; fields without a counterpart are passed
// over.
Integer TDataSet::CopyFields(TDataSet* Source) {
  Integer Copied = 0;
  for (TField* F : *FFields) {
    TField* S = Source->FindField(F->FieldName());
    if (!S || F->FieldKind() != fkData) continue;
    F->SetAsVariant(S->AsVariant());
    ++Copied;
  }
  return Copied;
}

// ---- Bookmarks

TBookmark TDataSet::GetBookmark() const {
  // An empty bookmark means there is no record to come back to: the dataset is closed, empty or
  // inserting. Otherwise it holds the bytes of the record's Int64 and has meaning only for this
  // dataset.
  if (!Active() || FRecordCount == 0 || FState == dsInsert) return {};
  const Int64 B = ActiveBuffer()->Bookmark;
  if (ActiveBuffer()->BookmarkFlag != bfCurrent) return {};
  return TBookmark(reinterpret_cast<const char*>(&B), sizeof B);
}

void TDataSet::GotoBookmark(const TBookmark& Value) {
  // A bookmark of another size, the empty one included, is ignored without an error or an event.
  if (Value.size() != sizeof(Int64)) return;
  CheckBrowseMode();
  DoBeforeScroll();
  Int64 B;
  std::memcpy(&B, Value.data(), sizeof B);
  InternalGotoBookmark(B);
  // With rmExact an error is raised if the bookmarked record is gone, rather than showing a
  // neighbour.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

// Looks at the size only and does not tell whether the record still exists.
bool TDataSet::BookmarkValid(const TBookmark& Value) const { return Value.size() == sizeof(Int64); }

// An empty bookmark sorts before any other, and two empty ones are equal. The rest compare by
// their number, so they must have the size GetBookmark gives them.
Integer TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
  if (A.empty() || B.empty()) return A.empty() == B.empty() ? 0 : A.empty() ? -1 : 1;
  Int64 X, Y;
  std::memcpy(&X, A.data(), sizeof X);
  std::memcpy(&Y, B.data(), sizeof Y);
  return X < Y ? -1 : X > Y ? 1 : 0;
}

// ---- Fields by name

TField* TDataSet::FindField(std::string_view FieldName) const { return FFields->FindField(FieldName); }

TField* TDataSet::FieldByName(std::string_view FieldName) const {
  TField* F = FindField(FieldName);
  if (!F) DatabaseErrorFmt("Field '%s' not found", {AnsiString(FieldName)}, const_cast<TDataSet*>(this));
  return F;
}

void TDataSet::GetFieldNames(TStrings* List) const { FFields->GetFieldNames(List); }

// Adds to List without clearing it. Pos counts from 1 and is moved on by ExtractFieldName; empty
// names are skipped, and an unknown one raises through FieldByName.
void TDataSet::GetFieldList(std::vector<TField*>& List, std::string_view FieldNames) const {
  Integer Pos = 1;
  while (Pos <= Integer(FieldNames.size())) {
    AnsiString Name = ExtractFieldName(FieldNames, Pos);
    if (!Name.empty()) List.push_back(FieldByName(Name));
  }
}

Variant TDataSet::FieldValues(std::string_view FieldName) const {
  // A single name gives the plain value. With a semicolon, as in "A;B", the result is an array
  // with bounds 0 to 1 in the order of the names.
  if (FieldName.find(';') == std::string_view::npos) return FieldByName(FieldName)->AsVariant();
  std::vector<TField*> List;
  GetFieldList(List, FieldName);
  Variant R = VarArrayCreate({0, Integer(List.size()) - 1}, varVariant);
  for (size_t I = 0; I < List.size(); ++I) VarArrayPut(R, List[I]->AsVariant(), {Integer(I)});
  return R;
}

void TDataSet::SetFieldValues(std::string_view FieldName, const Variant& Value) {
  if (FieldName.find(';') == std::string_view::npos) {
    FieldByName(FieldName)->SetAsVariant(Value);
    return;
  }
  std::vector<TField*> List;
  GetFieldList(List, FieldName);
  // Value is read from index 0 on, the form FieldValues returns.
  for (size_t I = 0; I < List.size(); ++I) List[I]->SetAsVariant(VarArrayGet(Value, {Integer(I)}));
}

// ---- Searching

namespace {

/// Whether a field's value equals a key under the locate options.
bool KeyMatches(TField* F, const Variant& Key, TLocateOptions Options) {
  // A null or empty key matches null fields and nothing else.
  if (VarIsNull(Key) || VarIsEmpty(Key)) return F->IsNull();
  if (F->IsNull()) return false;
  if (Options.Contains(loCaseInsensitive) || Options.Contains(loPartialKey) || VarIsStr(Key)) {
    // A string key is compared as text even with a numeric field, so a field holding 12 matches
    // the key "12". A numeric key on a numeric field goes on to the comparison by value, whatever
    // the options.
    if (F->NativeType() == varString || VarIsStr(Key)) {
      AnsiString A = F->AsString(), B = VarToStr(Key);
      if (Options.Contains(loCaseInsensitive)) {
        A = AnsiUpperCase(A);
        B = AnsiUpperCase(B);
      }
      // Compares only as many characters as the key has: "Sm" matches "Smith", while a value
      // shorter than the key does not match.
      if (Options.Contains(loPartialKey)) return A.compare(0, B.size(), B) == 0;
      return A == B;
    }
  }
  // Types that cannot be compared count as no match, so that one such value does not end the
  // search.
  try {
    return VarCompareValue(F->AsVariant(), Key) == vrEqual;
  } catch (const Exception&) {
    return false;
  }
}

Variant KeyAt(const Variant& KeyValues, size_t Count, size_t I) {
  // A single key may come as a plain value. In an array the lower bound is added, so bounds 1 to 2
  // work as well as 0 to 1.
  if (Count == 1 && !VarIsArray(KeyValues)) return KeyValues;
  return VarArrayGet(KeyValues, {Integer(VarArrayLowBound(KeyValues, 1) + Integer(I))});
}

}  // namespace

bool TDataSet::LocateScan(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options,
                          bool Move) {
  // Walks the records with the controls quiet; the cursor ends on the match, or where it was.
  const TBookmark Start = GetBookmark();
  // Reads record by record, so the cost grows with the number of records, and the scroll events
  // still run at each step. In an empty dataset FEOF is true after First, and the result is false.
  bool Hit = false;
  DisableControls();
  TScopeExit Back([&] { EnableControls(); });
  First();
  while (!FEOF) {
    Hit = true;
    for (size_t I = 0; I < Fields.size() && Hit; ++I) Hit = KeyMatches(Fields[I], KeyAt(KeyValues, Fields.size(), I), Options);
    if (Hit) break;
    Next();
  }
  // After an empty Start there is no record to go back to, and the cursor stays where the scan
  // ended.
  if ((!Hit || !Move) && !Start.empty()) GotoBookmark(Start);
  return Hit;
}

bool TDataSet::Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  std::vector<TField*> Fields;
  GetFieldList(Fields, KeyFields);
  return FFound = LocateScan(Fields, KeyValues, Options, true);
}

Variant TDataSet::Lookup(std::string_view KeyFields, const Variant& KeyValues, std::string_view ResultFields) {
  CheckBrowseMode();
  std::vector<TField*> Fields;
  GetFieldList(Fields, KeyFields);
  // LocateScan has to leave the cursor on the match so that FieldValues can read it, so the way
  // back is kept here. Controls stay disabled throughout, and the links learn of it once at the
  // end. Without a match the result is Null.
  const TBookmark Start = GetBookmark();
  DisableControls();
  TScopeExit Back([&] { EnableControls(); });
  Variant Result = Null();
  if (LocateScan(Fields, KeyValues, {}, true)) Result = FieldValues(ResultFields);
  if (!Start.empty()) GotoBookmark(Start);
  return Result;
}

// ---- Filters

void TDataSet::SetFilter(const AnsiString& Value) { SetFilterText(Value); }

void TDataSet::SetFilterText(const AnsiString& Value) {
  // The same text still goes on when it has no expression yet, as after being set on a closed
  // dataset.
  if (Value == FFilterText && (FFilterExpr || Value.empty())) return;
  std::unique_ptr<TFilterExpr> Expr;
  // Parsed before anything is stored, so a text with an error raises and leaves the old filter in
  // force. On a closed dataset there are no bound fields to check against, and RecordFilter parses
  // the text when first needed.
  if (Active() && !Value.empty()) Expr = ParseFilter(this, Value, FFilterOptions);
  FFilterText = Value;
  FFilterExpr = std::move(Expr);
  if (Active() && FFiltered) {
    CheckBrowseMode();
    First();
  }
}

void TDataSet::SetFiltered(bool Value) { SetFiltered_(Value); }

void TDataSet::SetFiltered_(bool Value) {
  if (Value == FFiltered) return;
  // A pending edit is posted or cancelled under the old setting, before the records are read anew
  // with the other one.
  if (Active()) CheckBrowseMode();
  FFiltered = Value;
  if (Active()) First();
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
  if (Value == FFilterOptions) return;
  FFilterOptions = Value;
  // The options are part of how the text is parsed, so the expression has to be built again.
  // Records are read anew only if the filter is in use.
  if (Active() && !FFilterText.empty()) {
    FFilterExpr = ParseFilter(this, FFilterText, FFilterOptions);
    if (FFiltered) First();
  }
}

// Tells whether a record just read passes the filter. The fields read from Buffer meanwhile, not
// from the active record, and state and buffer are put back even if the expression or the handler
// raises.
bool TDataSet::RecordFilter(TRecordBuffer& Buffer) {
  if (!FFiltered) return true;
  if (!FFilterExpr && !FFilterText.empty()) FFilterExpr = ParseFilter(this, FFilterText, FFilterOptions);
  TDataSetState Old = SetTempState(dsFilter);
  TRecordBuffer* OldFilter = FFilterBuffer;
  FFilterBuffer = &Buffer;
  TScopeExit Back([&] {
    FFilterBuffer = OldFilter;
    RestoreState(Old);
  });
  // Calculated values come before the test, since the expression or the handler may use them.
  if (FHasCalcFields) GetCalcFields(Buffer);
  bool Accept = true;
  if (FFilterExpr) Accept = FFilterExpr->Accepts();
  // The handler sees only records the expression let through, and Accept is true when it is
  // called.
  if (Accept && OnFilterRecord.Assigned()) {
    TGuardScope Guard(this, "its records are being filtered");
    OnFilterRecord(this, Accept);
  }
  return Accept;
}

// Runs Action with the fields showing Buffer, in the same way as RecordFilter. Action must not
// keep references to field values past its end.
void TDataSet::ReadRecord(TRecordBuffer& Buffer, const std::function<void()>& Action) {
  TDataSetState Old = SetTempState(dsFilter);
  TRecordBuffer* OldFilter = FFilterBuffer;
  FFilterBuffer = &Buffer;
  TScopeExit Back([&] {
    FFilterBuffer = OldFilter;
    RestoreState(Old);
  });
  if (FHasCalcFields) GetCalcFields(Buffer);
  Action();
}

// ---- Provider support

Integer TDataSet::PSExecuteStatement(std::string_view, TParams*) {
  DatabaseError("The dataset runs no SQL statements", this);
}

// Joins the names of the fields flagged pfInKey with semicolons, the form GetFieldList takes
// apart: two such fields A and B give "A;B", none an empty string.
AnsiString TDataSet::PSGetKeyFields() const {
  AnsiString Keys;
  for (TField* F : *FFields)
    if (F->ProviderFlags().Contains(pfInKey)) Keys += (Keys.empty() ? "" : ";") + F->FieldName();
  return Keys;
}

// ---- Data sources

void TDataSet::AddDataSource(TDataSource* Source) {
  FDataSources.push_back(Source);
  // The new source's links may want more rows than the window has.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  std::erase(FDataSources, Source);
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* Source) const {
  // Follows the chain of masters from Source upwards and tells whether this dataset is in it,
  // which would make a link to Source circular. A null Source gives false.
  for (TDataSet* D = Source ? Source->DataSet() : nullptr; D; D = D->DataSource() ? D->DataSource()->DataSet() : nullptr)
    if (D == this) return true;
  return false;
}

void TDataSet::GetDetailDataSets(TList* List) const {
  // Adds the datasets that follow this one as details, through any link of any of its sources.
  // List is not cleared first.
  for (TDataSource* S : FDataSources)
    for (TDataLink* L : S->FDataLinks)
      if (auto* D = dynamic_cast<TDetailDataLink*>(L))
        if (TDataSet* DS = D->DetailDataSet()) List->Add(DS);
}

void TDataSet::GetDetailLinkFields(std::vector<TField*>&, std::vector<TField*>&) const {}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  // A field of this dataset's own that comes or goes is news to none of its other fields: a field
  // hears only of its lookup dataset, and fields of one owner never ask each other for free
  // notifications. While the dataset owns nothing but fields, they are not told, so that making
  // or freeing the fields of a wide dataset does not tell every field of every other one. (A
  // component not yet or no longer whole is not known for a field: it is told everywhere.)
  const bool Field = AComponent && AComponent->Is<TField>();
  const bool Mine = AComponent && AComponent->Owner() == this;
  // Once set, the flag stays: from then on each notification goes out in full, because one of the
  // other components may want to know.
  if (Mine && !Field && Operation == opInsert) FOwnsOthers = true;
  if (Mine && Field && !FOwnsOthers) {
    // The shortcut must still drop the field from the free notifications, or a pointer to it would
    // remain after it is gone.
    if (Operation == opRemove) RemoveFreeNotification(AComponent);
    return;
  }
  TComponent::Notification(AComponent, Operation);
  // A lookup dataset that is being freed is taken out of the fields that use it, so that
  // CalculateFields does not follow a stale pointer.
  if (Operation == opRemove && !Field)
    for (TField* F : *FFields)
      if (F->LookupDataSet() == AComponent) F->SetLookupDataSet(nullptr);
}

}  // namespace qw
