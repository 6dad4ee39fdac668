// Providers and resolvers: packets out of a dataset, deltas applied back record by record.
#include "data/Provider.h"

#include <algorithm>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/VarArray.h"

namespace qw {

// Turns a dataset's records into XML packets for a client and applies the delta that comes back. A
// request for records passes through the provider's before and after steps to a packet writer,
// which writes the columns first and then the rows. A delta goes to a resolver, which lets an
// update tree split it into changes; the tree then calls the resolver back for one change at a
// time, and nested packets run through detail trees in the same way. Tree and resolver share the
// active tree, the error count and the error limit, and the work lies between BeginUpdate and
// EndUpdate.
QW_CLASS_IMPL(EDSWriter, "Provider")
QW_CLASS_IMPL(TPacketDataSet, "Provider")
QW_CLASS_IMPL(TCustomPacketWriter, "Provider")

void TPacketDataSet::AssignCurValues(TDataSet* Source) {
  // The current values get as many slots as the active record has, or none when no record is
  // buffered. A field that Source lacks, or a null Source, yields Null.
  const TRecordBuffer* Active = BufferedRecords() ? ActiveBuffer() : nullptr;
  FCurValues.Values.assign(Active ? Active->Values.size() : 0, Null());
  for (Integer I = 0; I < FieldCount(); ++I) {
    TField* F = Fields()->Fields(I);
    TField* From = Source ? Source->FindField(F->FieldName()) : nullptr;
    TDataSet::SetFieldData(F, FCurValues, From ? From->AsVariant() : Null());
  }
}

// Forgets the current values of the previous record and, when CheckModified is set, finds out
// whether the record now carries a new value that counts. The loop stops at the first such field.
void TPacketDataSet::InitAltRecBuffers(bool CheckModified) {
  FCurValues.Values.clear();
  FNewValuesModified = false;
  if (!CheckModified || !Active() || IsEmpty()) return;
  for (Integer I = 0; I < FieldCount() && !FNewValuesModified; ++I) {
    const TField* F = Fields()->Fields(I);
    const Variant New = F->NewValue();
    // An unchanged field of a modification carries no new value.
    if (VarIsEmpty(New)) continue;
    // For an insert or a delete, a new value that is not empty is enough. For a modification it
    // must also differ from the old one: old 5 and new 5 is no change, old 5 and new 6 is.
    FNewValuesModified = UpdateKind() != ukModify || !VarSameValue(New, F->OldValue());
  }
}

TRecordBuffer* TPacketDataSet::GetStateBuffer(TDataSetState State) const {
  // Without current values given, CurValue reads Null.
  if (State == dsCurValue) return &FCurValues;
  // States other than dsCurValue keep the buffers of the client dataset.
  return TCustomClientDataSet::GetStateBuffer(State);
}
QW_CLASS_IMPL(TDataPacketWriter, "Provider")
QW_CLASS_IMPL(TCustomProvider, "Provider")
QW_CLASS_IMPL(TBaseProvider, "Provider")
QW_PUBLISHED(TDataSetProvider, "Provider",
             Property("DataSet", &TDataSetProvider::DataSet, &TDataSetProvider::SetDataSet),
             Property("Exported", &TCustomProvider::Exported, &TCustomProvider::SetExported).Default(true),
             Property("Options", &TBaseProvider::Options, &TBaseProvider::SetOptions).Default(TProviderOptions()),
             Property("ResolveToDataSet", &TDataSetProvider::ResolveToDataSet, &TDataSetProvider::SetResolveToDataSet)
                 .Default(false),
             Property("UpdateMode", &TBaseProvider::UpdateMode, &TBaseProvider::SetUpdateMode).Default(upWhereAll),
             Event("BeforeUpdateRecord", &TBaseProvider::BeforeUpdateRecord),
             Event("AfterUpdateRecord", &TBaseProvider::AfterUpdateRecord),
             Event("OnUpdateError", &TBaseProvider::OnUpdateError),
             Event("OnGetTableName", &TBaseProvider::OnGetTableName),
             Event("BeforeCommit", &TBaseProvider::BeforeCommit), Event("OnGetData", &TBaseProvider::OnGetData),
             Event("OnGetDataSetProperties", &TDataSetProvider::OnGetDataSetProperties),
             Event("OnDataRequest", &TCustomProvider::OnDataRequest),
             Event("BeforeApplyUpdates", &TCustomProvider::BeforeApplyUpdates),
             Event("AfterApplyUpdates", &TCustomProvider::AfterApplyUpdates),
             Event("BeforeGetRecords", &TCustomProvider::BeforeGetRecords),
             Event("AfterGetRecords", &TCustomProvider::AfterGetRecords),
             Event("BeforeRowRequest", &TCustomProvider::BeforeRowRequest),
             Event("AfterRowRequest", &TCustomProvider::AfterRowRequest),
             Event("BeforeExecute", &TCustomProvider::BeforeExecute),
             Event("AfterExecute", &TCustomProvider::AfterExecute),
             Event("BeforeGetParams", &TCustomProvider::BeforeGetParams),
             Event("AfterGetParams", &TCustomProvider::AfterGetParams))
QW_CLASS_IMPL(TProvider, "Provider")
QW_CLASS_IMPL(TCustomResolver, "Provider")
QW_CLASS_IMPL(TDataSetResolver, "Provider")
QW_CLASS_IMPL(TSQLResolver, "Provider")
QW_CLASS_IMPL(TUpdateTree, "Provider")
QW_CLASS_IMPL(TLocalAppServer, "Provider")

bool InformixLob = false;

// ---- Packet writers

void TCustomPacketWriter::AddAttribute(TPcktAttrArea, std::string_view ParamName, const Variant& Value,
                                       bool IncludeInDelta) {
  // The attribute is only stored here and reaches the packet when WriteMetaData runs, so
  // attributes must be added before the first rows are written.
  FAttributes.push_back({AnsiString(ParamName), Value, IncludeInDelta});
}

// Appends one column to the packet. A detail becomes a column of type ftDataSet that holds the
// detail's own columns, taken from a packet for which 0 records are asked.
void TDataPacketWriter::AddColumn(const TPutFieldInfo& Info) {
  if (Info.IsDetail && Info.DataSet) {
    TPacketField F;
    F.Name = Info.DataSet->Name();
    F.DataType = ftDataSet;
    Integer None = 0;
    F.Fields = PacketFromDataSet(Info.DataSet, 0, None).Fields;
    FPacket.Fields.push_back(std::move(F));
    return;
  }
  if (!Info.Field) return;
  TPacketField F = PacketFieldOf(Info.Field);
  // A size in Info replaces the size of the field only when it is positive; 0 leaves what
  // PacketFieldOf found.
  if (Info.Size > 0) F.Size = Info.Size;
  FPacket.Fields.push_back(std::move(F));
}

// Constraints travel as packet parameters named after their field, for example
// "Price.CustomConstraint", and are not included in the delta.
void TDataPacketWriter::AddConstraints(TDataSet* DataSet) {
  if (!FConstraints || !DataSet) return;
  for (TField* F : *DataSet->Fields())
    if (!F->CustomConstraint().empty())
      FPacket.Params.push_back({F->FieldName() + ".CustomConstraint", Variant(F->CustomConstraint()), false});
}

void TDataPacketWriter::AddDataSetAttributes(TDataSet*) {
  FPacket.Params.insert(FPacket.Params.end(), FAttributes.begin(), FAttributes.end());
}

// Starts the packet afresh and describes the columns in it and in Info. It empties the packet, so
// it must run before rows are added; WriteDataSet sees to that through FMetaWritten.
void TDataPacketWriter::WriteMetaData(TDataSet* DataSet, TInfoArray& Info, bool) {
  if (!DataSet) DatabaseError("Missing data set");
  FPacket = {};
  Info.clear();
  // The columns are those a packet of the dataset has: its data fields, then its details.
  Integer None = 0;
  // Only the field list of this packet is used. Taking the columns from the same function that
  // later delivers the rows keeps the order of columns and row values the same.
  const TDataPacket Shape = PacketFromDataSet(DataSet, 0, None);
  for (const TPacketField& Column : Shape.Fields) {
    TPutFieldInfo I;
    I.DataSet = DataSet;
    if (Column.DataType == ftDataSet) {
      // A detail column carries only a name, so the dataset behind it is looked up among the
      // nested details by that name.
      for (TDataSet* D : NestedDetailsOf(DataSet))
        if (D->Name() == Column.Name) I.DataSet = D;
      I.IsDetail = true;
      I.Opened = I.DataSet->Active();
    } else {
      I.Field = DataSet->FieldByName(Column.Name);
      I.FieldNo = I.Field->FieldNo();
      I.Size = I.Field->Size();
    }
    // Taken before the push, the size of Info is the position this entry is about to get: 0 for
    // the first column, 1 for the second.
    I.LocalFieldIndex = Integer(Info.size());
    Info.push_back(I);
    AddColumn(I);
  }
  AddIndexDefs(DataSet, Info);
  AddFieldLinks(Info);
  AddConstraints(DataSet);
  AddDataSetAttributes(DataSet);
  FMetaWritten = true;
}

// RecsOut is the number of records asked for, and the result is the number written. The metadata
// is written once per writer, so Info stays as it was passed on later calls, and rows are appended
// to those already there.
Integer TDataPacketWriter::WriteDataSet(TDataSet* DataSet, TInfoArray& Info, Integer RecsOut) {
  if (!DataSet) DatabaseError("Missing data set");
  if (!FMetaWritten) WriteMetaData(DataSet, Info);
  Integer Written = 0;
  TDataPacket Records = PacketFromDataSet(DataSet, RecsOut, Written);
  for (TPacketRow& R : Records.Rows) FPacket.Rows.push_back(std::move(R));
  return Written;
}

// RecsOut works both ways: the count wanted goes in and the count written comes out. Old rows are
// dropped first, while the columns stay, so a writer can deliver several packets in turn.
void TDataPacketWriter::GetDataPacket(TDataSet* DataSet, Integer& RecsOut, Variant& Data) {
  TInfoArray Info;
  FPacket.Rows.clear();
  RecsOut = WriteDataSet(DataSet, Info, RecsOut);
  Data = Variant(PacketToXML(FPacket));
}

// ---- Providers

namespace {
// Finds the container interface of an owner, or null without an owner, so callers must test the
// result before they register with it.
IProviderContainer* ContainerOf(TComponent* Owner) {
  return Owner ? static_cast<IProviderContainer*>(Owner->FindInterface(IProviderContainer::IID)) : nullptr;
}
}  // namespace

TCustomProvider::TCustomProvider(TComponent* AOwner) : TComponent(AOwner) {
  if (IProviderContainer* C = ContainerOf(AOwner)) C->RegisterProvider(this);
}

TCustomProvider::~TCustomProvider() {
  // The owner can still be read here because the TComponent part of the object is destroyed after
  // this body.
  if (IProviderContainer* C = ContainerOf(Owner())) C->UnRegisterProvider(this);
}

// OwnerData lives for this one call and carries what the before step leaves in it to the after
// step. If DoGetRecords throws, the after step does not run; the other requests below follow the
// same pattern.
Variant TCustomProvider::GetRecords(Integer Count, Integer& RecsOut, Integer Options, std::string_view CommandText,
                                    TParams* Params) {
  Variant OwnerData;
  DoBeforeGetRecords(OwnerData);
  Variant Result = DoGetRecords(Count, RecsOut, Options, CommandText, Params);
  DoAfterGetRecords(OwnerData);
  return Result;
}

Variant TCustomProvider::ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  Variant OwnerData;
  DoBeforeApplyUpdates(OwnerData);
  Variant Result = DoApplyUpdates(Delta, MaxErrors, ErrorCount);
  DoAfterApplyUpdates(OwnerData);
  return Result;
}

Variant TCustomProvider::GetParams(TParamTypes Types) {
  Variant OwnerData;
  DoBeforeGetParams(OwnerData);
  Variant Result = InternalGetParams(Types);
  DoAfterGetParams(OwnerData);
  return Result;
}

// The parameters are gathered in a local list that GetParams fills, and only the packaged Variant
// leaves the method, so the provider's own list is not handed out.
Variant TCustomProvider::InternalGetParams(TParamTypes Types) {
  TParams Params(nullptr);
  GetParams(&Params);
  return PackageParams(&Params, Types);
}

Variant TCustomProvider::DataRequest(const Variant& Input) {
  // Without a handler the input is the answer.
  return OnDataRequest.Assigned() ? OnDataRequest(this, Input) : Input;
}

Variant TCustomProvider::RowRequest(const Variant& Row, Integer RequestType) {
  Variant OwnerData;
  DoBeforeRowRequest(OwnerData);
  Variant Result = InternalRowRequest(Row, RequestType);
  DoAfterRowRequest(OwnerData);
  return Result;
}

void TCustomProvider::Execute(std::string_view CommandText, TParams* Params) {
  Variant OwnerData;
  DoBeforeExecute(OwnerData);
  InternalExecute(CommandText, Params);
  DoAfterExecute(OwnerData);
}

// Asks for the records with a count of -1, which sets no limit, together with the metadata and
// from the first record on. The number of records delivered is dropped.
Variant TCustomProvider::Data() {
  Integer RecsOut = 0;
  return GetRecords(-1, RecsOut, MetaDataOption | ResetOption);
}

TBaseProvider::TBaseProvider(TComponent* AOwner) : TCustomProvider(AOwner) {}
TBaseProvider::~TBaseProvider() = default;

// A handler that sets Applied has dealt with the record itself, and InternalUpdateRecord then
// leaves out its own write.
void TBaseProvider::DoBeforeUpdateRecord(TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind,
                                         bool& Applied) {
  if (BeforeUpdateRecord.Assigned()) BeforeUpdateRecord(this, SourceDS, DeltaDS, UpdateKind, Applied);
}

void TBaseProvider::DoAfterUpdateRecord(TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind) {
  if (AfterUpdateRecord.Assigned()) AfterUpdateRecord(this, SourceDS, DeltaDS, UpdateKind);
}

void TBaseProvider::DoBeforeCommit(TCustomClientDataSet* DeltaDS, Integer ErrorCount, Integer MaxErrors,
                                   const Variant& ResultVar) {
  if (BeforeCommit.Assigned()) BeforeCommit(this, DeltaDS, ErrorCount, MaxErrors, ResultVar);
}

// Lets a handler edit the records before they leave. The packet is loaded into a client dataset
// and written out again, which is done only when a handler is assigned.
void TBaseProvider::DoOnGetData(Variant& Data) {
  if (!OnGetData.Assigned()) return;
  TPacketDataSet Records(nullptr);
  Records.SetData(Data);
  OnGetData(this, &Records);
  // The handler's edits are in the change log. Merging makes them part of the records, so that the
  // client does not receive them as pending changes.
  Records.MergeChangeLog();
  Data = Records.Data();
}

Variant TBaseProvider::DoGetRecords(Integer Count, Integer& RecsOut, Integer Options, std::string_view CommandText,
                                    TParams* Params) {
  Variant Data = TCustomProvider::DoGetRecords(Count, RecsOut, Options, CommandText, Params);
  DoOnGetData(Data);
  return Data;
}

namespace {

// Chooses the fields that identify a record: those flagged pfInKey that Delta has too or, if there
// are none, the shared fields that are not blobs. With ID, Name and a blob Photo, the result is ID
// when it is flagged and ID and Name when no field is. The pointers belong to Source.
std::vector<TField*> KeyFieldsOf(TDataSet* Source, TDataSet* Delta) {
  std::vector<TField*> Keys;
  for (Integer I = 0; I < Source->FieldCount(); ++I)
    if (Source->Fields()->Fields(I)->ProviderFlags().Contains(pfInKey) && Delta->FindField(Source->Fields()->Fields(I)->FieldName()))
      Keys.push_back(Source->Fields()->Fields(I));
  if (Keys.empty())
    for (Integer I = 0; I < Source->FieldCount(); ++I)
      if (Delta->FindField(Source->Fields()->Fields(I)->FieldName()) && !Source->Fields()->Fields(I)->IsBlob())
        Keys.push_back(Source->Fields()->Fields(I));
  return Keys;
}

}  // namespace

// Moves the cursor of Source to the record that matches the key values of Delta's current record.
// False means that a dataset is missing, that the two share no usable field or that no record
// matches.
bool TBaseProvider::LocateRecord(TDataSet* Source, TDataSet* Delta) {
  if (!Source || !Delta) return false;
  const std::vector<TField*> Keys = KeyFieldsOf(Source, Delta);
  if (Keys.empty()) return false;
  AnsiString Names;
  std::vector<Variant> Values;
  for (TField* K : Keys) {
    if (!Names.empty()) Names += ';';
    Names += K->FieldName();
    Values.push_back(Delta->FieldByName(K->FieldName())->Value());
  }
  // Locate takes a bare value for one field and an array for several: "ID" goes with 7, "ID;Line"
  // with an array of 7 and 2.
  return Source->Locate(Names, Values.size() == 1 ? Values[0] : VarArrayOf(Values), {});
}

// Copies values from Delta into the current record of Source by field name. The record is left in
// edit state, so the caller has to post it. With both BlobsOnly and KeyOnly set, a field must pass
// both tests.
void TBaseProvider::UpdateRecord(TDataSet* Source, TDataSet* Delta, bool BlobsOnly, bool KeyOnly) {
  if (!Source || !Delta) return;
  const std::vector<TField*> Keys = KeyOnly ? KeyFieldsOf(Source, Delta) : std::vector<TField*>{};
  // Edit is called only from browse state, so an insert or edit under way goes on with its own
  // buffer.
  if (Source->State() == dsBrowse) Source->Edit();
  for (Integer I = 0; I < Source->FieldCount(); ++I) {
    TField* F = Source->Fields()->Fields(I);
    TField* From = Delta->FindField(F->FieldName());
    if (!From || (BlobsOnly && !F->IsBlob())) continue;
    if (KeyOnly && std::find(Keys.begin(), Keys.end(), F) == Keys.end()) continue;
    F->SetValue(From->Value());
  }
}

void TBaseProvider::CreateDataPacket(TGetRecordOptions PacketOpts, TProviderOptions ProvOpts, Integer& RecsOut,
                                     Variant& Data) {
  (void)ProvOpts;
  // RecsOut serves as both arguments: its value is copied as the count wanted, then the reference
  // receives the count delivered.
  Data = InternalGetRecords(RecsOut, RecsOut, PacketOpts, {}, nullptr);
}

// The resolver is created on first use and kept for later requests, so whatever decides its class
// must reset it when it changes.
TCustomResolver* TBaseProvider::Resolver() {
  if (!FResolver) FResolver = CreateResolver();
  return FResolver.get();
}

Variant TBaseProvider::InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  // Refused before a resolver is made or a transaction started. This rejects the delta as a whole,
  // unlike the options that disable inserts, edits or deletes, which fail single records.
  if (FOptions.Contains(poReadOnly)) DatabaseError("Cannot modify a read-only dataset", this);
  return Resolver()->ApplyUpdates(Delta, MaxErrors, ErrorCount);
}

Variant TBaseProvider::InternalRowRequest(const Variant& Row, Integer RequestType) {
  return Resolver()->RowRequest(Row, TFetchOptions::FromInteger(Cardinal(RequestType)));
}

TDataSetProvider::TDataSetProvider(TComponent* AOwner)
    : TBaseProvider(AOwner), FParams(std::make_unique<TParams>(this)) {}

// The free notification moves from the old dataset to the new one. Notification depends on it to
// clear FDataSet when the dataset is destroyed; without it the pointer would dangle.
void TDataSetProvider::SetDataSet(TDataSet* Value) {
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TDataSetProvider::SetResolveToDataSet(bool Value) {
  if (Value == FResolveToDataSet) return;
  FResolveToDataSet = Value;
  // The property decides which class CreateResolver makes, so a resolver made under the old
  // setting must not be used again.
  ResetResolver();
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseProvider::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

void TDataSetProvider::GetParams(TParams* Params) {
  if (Params) Params->Assign(FParams.get());
}

// Reads a packet from the dataset, opening it if need be and leaving it open.
Variant TDataSetProvider::InternalGetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             std::string_view, TParams*) {
  if (!FDataSet) DatabaseError("Missing DataSet property", this);
  const bool WasActive = FDataSet->Active();
  if (!WasActive) FDataSet->Open();
  // An open dataset goes back to its first record only on grReset. Otherwise the cursor stays
  // where it is, which lets a client fetch the records in several portions.
  if (Options.Contains(grReset) || !WasActive) FDataSet->First();
  TDataPacketWriter W;
  std::vector<TDataPacket::TParam> Attributes;
  DoGetProviderAttributes(FDataSet, Attributes);
  // The attributes go in before GetDataPacket, because that call writes the metadata they belong
  // to.
  W.AddAttributes(Attributes);
  RecsOut = Count;
  return W.GetDataPacket(FDataSet, RecsOut);
}

// Turns the handler's answer into packet attributes. An array of ("Region", "EU", true) and
// ("Level", 3) gives two: Region is included in the delta, Level is not, as a missing third
// element means false. An empty or Null answer adds nothing.
void TDataSetProvider::DoGetProviderAttributes(TDataSet* DataSet, std::vector<TDataPacket::TParam>& List) {
  if (!OnGetDataSetProperties.Assigned()) return;
  Variant Props;
  OnGetDataSetProperties(this, DataSet, Props);
  if (VarIsEmpty(Props) || VarIsNull(Props)) return;
  // DatabaseError throws, so the code after a call of Bad can rely on the condition tested.
  auto Bad = [this] { DatabaseError("Invalid dataset properties: an array of (name, value) arrays is expected", this); };
  if (!VarIsArray(Props)) Bad();
  for (Integer I = VarArrayLowBound(Props, 1); I <= VarArrayHighBound(Props, 1); ++I) {
    const Variant Item = VarArrayGet(Props, {I});
    if (!VarIsArray(Item)) Bad();
    // Counting from the array's own bounds allows any lower bound: 0 to 2 gives 3 elements, 1 to 2
    // gives 2.
    const Integer Lo = VarArrayLowBound(Item, 1), Count = VarArrayHighBound(Item, 1) - Lo + 1;
    if (Count < 2 || Count > 3) Bad();
    const AnsiString Name = VarToStr(VarArrayGet(Item, {Lo}));
    if (Name.empty()) Bad();
    List.push_back({Name, VarArrayGet(Item, {Lo + 1}), Count == 3 && VarArrayGet(Item, {Lo + 2}).AsBoolean()});
  }
}

TParams* TDataSetProvider::AttributeParams() {
  if (!FAttributeParams) FAttributeParams = std::make_unique<TParams>(nullptr);
  return FAttributeParams.get();
}

// Returns Source itself, positioned on the delta's record, and not a new dataset; null if the
// record is not found.
TDataSet* TDataSetProvider::GetDataSetFromDelta(TUpdateTree*, TDataSet* Source, TDataSet* Delta, TUpdateMode) {
  return LocateRecord(Source, Delta) ? Source : nullptr;
}

// Without a handler TableName keeps the value it came with, and TSQLResolver::TableName takes an
// empty one as a sign to ask the dataset.
void TDataSetProvider::DoGetTableName(TDataSet* DataSet, WideString& TableName) {
  if (OnGetTableName.Assigned()) OnGetTableName(this, DataSet, TableName);
}

// An empty text means that the client sent no command, so it is accepted even where commands are
// not allowed.
void TDataSetProvider::SetCommandText(const AnsiString& CommandText) {
  if (CommandText.empty()) return;
  if (!Options().Contains(poAllowCommandText)) DatabaseError("Dynamic SQL not allowed", this);
  if (!FDataSet) DatabaseError("Missing DataSet property", this);
  FDataSet->PSSetCommandText(CommandText);
}

void TDataSetProvider::SetParams(const Variant& Values) {
  // Empty or Null means that no parameters were sent, and the dataset keeps those it has.
  if (!FDataSet || VarIsEmpty(Values) || VarIsNull(Values)) return;
  TParams Given(nullptr);
  UnpackParams(Values, &Given);
  FDataSet->PSSetParams(&Given);
}

std::unique_ptr<TCustomResolver> TDataSetProvider::CreateResolver() {
  if (FResolveToDataSet) return std::make_unique<TDataSetResolver>(this);
  return std::make_unique<TSQLResolver>(this);
}

// ---- Update trees

TUpdateTree::TUpdateTree(TUpdateTree* AParent, TCustomResolver* AResolver)
    : FParent(AParent, "The parent of this update tree has been freed"),
      FResolver(AResolver, "The resolver of this update tree has been freed") {}

TUpdateTree::~TUpdateTree() = default;

// The negative test comes before the cast, which would turn -1 into a huge index.
TUpdateTree* TUpdateTree::Details(Integer Index) const {
  if (Index < 0 || Index >= DetailCount()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FDetails[size_t(Index)].get();
}

// True if this tree or a tree at any depth below it has counted an error.
bool TUpdateTree::HasErrors() const {
  if (FErrorCount > 0) return true;
  return std::any_of(FDetails.begin(), FDetails.end(), [](const auto& D) { return D->HasErrors(); });
}

// Empties the tree for another delta but keeps its source, name, parent and resolver, which allows
// a detail tree to serve one master record after another.
void TUpdateTree::Clear() {
  FDetails.clear();
  FPacket = {};
  FChanges.clear();
  FErrors.clear();
  FApplied.clear();
  FErrorCount = 0;
  // The largest size_t stands for no current change. It lies beyond the end of any list of
  // changes, so Change refuses it with its ordinary range test.
  FCurrent = size_t(-1);
  // FDelta and FErrorDS may point to a dataset the tree does not own. They are cleared only when
  // they point to the owned one, and before it is destroyed, so they never refer to a freed
  // dataset.
  if (FDelta == FOwnDelta.get()) FDelta = nullptr;
  if (FErrorDS == FOwnErrorDS.get()) FErrorDS = nullptr;
  FOwnDelta.reset();
  FOwnErrorDS.reset();
}

// Gives the tree its source and the details theirs, matched by name without regard to case. A
// detail with no match gets a null source, and so do the trees below it.
void TUpdateTree::InitData(TDataSet* ASource) {
  FSource = ASource;
  for (auto& D : FDetails) {
    TDataSet* Detail = nullptr;
    if (ASource)
      for (TDataSet* N : NestedDetailsOf(ASource))
        if (SameText(N->Name(), WideToUtf8(D->Name()))) Detail = N;
    D->InitData(Detail);
  }
}

// Reads a delta and turns its rows into changes. Rows in the states original, modified, inserted
// give two changes: a modification with Row 1 and an insert with Row 2. Earlier changes, errors
// and detail trees are discarded, so InitData must run after this.
void TUpdateTree::InitDelta(const Variant& ADelta) {
  Clear();
  FPacket = PacketFromVariant(ADelta);
  const auto& Rows = FPacket.Rows;
  for (size_t I = 0; I < Rows.size(); ++I) {
    const TPacketRow& Row = Rows[I];
    switch (Row.RowState) {
      case TCustomClientDataSet::rsInserted:
        // An insert has no old record, so its old values are Null throughout.
        FChanges.push_back({ukInsert, std::vector<Variant>(Row.Values.size(), Null()), Row.Values, I});
        break;
      case TCustomClientDataSet::rsDeleted:
        // The new values of a delete are empty Variants, not Null: empty means that no new value
        // is given, Null would be a value.
        FChanges.push_back({ukDelete, Row.Values, std::vector<Variant>(Row.Values.size(), Variant()), I});
        break;
      case TCustomClientDataSet::rsOriginal:
        // A modification takes two rows, the original directly followed by the modified one. The
        // bounds test comes first, so an original at the very end is rejected without reading past
        // the rows.
        if (I + 1 >= Rows.size() || Rows[I + 1].RowState != TCustomClientDataSet::rsModified)
          DatabaseError("Invalid delta: an original record without its change");
        FChanges.push_back({ukModify, Row.Values, Rows[I + 1].Values, I + 1});
        ++I;
        break;
      default:
        break;
    }
  }
  // Sized by rows and not by changes, since Change.Row is the index into both lists.
  FErrors.assign(Rows.size(), {});
  FApplied.assign(Rows.size(), false);
  // One detail tree is made for each nested dataset column, in column order. ResolveDetails counts
  // the columns in the same order to find the tree again.
  for (const TPacketField& F : FPacket.Fields)
    if (F.DataType == ftDataSet) {
      auto Detail = std::make_unique<TUpdateTree>(this, FResolver);
      Detail->SetName(Utf8ToWide(F.Name));
      FDetails.push_back(std::move(Detail));
    }
  FOwnDelta = std::make_unique<TPacketDataSet>(nullptr);
  FDelta = FOwnDelta.get();
  // Selecting the first change gives the delta dataset a record before DoUpdates begins.
  if (!FChanges.empty()) SelectChange(0);
}

const TDeltaChange& TUpdateTree::Change() const {
  if (FCurrent >= FChanges.size()) DatabaseError("No change is being applied");
  return FChanges[FCurrent];
}

// Makes a change current and loads the delta dataset with that change alone, so handlers see just
// the record in question.
void TUpdateTree::SelectChange(size_t Index) {
  if (Index >= FChanges.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FCurrent = Index;
  const TDeltaChange& C = FChanges[Index];
  TDataPacket One;
  One.Fields = FPacket.Fields;
  // A modification is given as its original and modified rows, which lets the dataset show old and
  // new values. The other kinds need one row: the old values for a delete, the new ones for an
  // insert.
  if (C.Kind == ukModify)
    One.Rows = {{TCustomClientDataSet::rsOriginal, C.Old}, {TCustomClientDataSet::rsModified, C.New}};
  else
    One.Rows = {{0, C.Kind == ukDelete ? C.Old : C.New}};
  if (!FOwnDelta) FOwnDelta = std::make_unique<TPacketDataSet>(nullptr);
  if (!FDelta) FDelta = FOwnDelta.get();
  FDelta->SetData(Variant(PacketToXML(One)));
  FDelta->SetUpdateKind(C.Kind);
}

// Applies the changes in delta order and returns true if all of them succeeded. False can also
// mean that it stopped early, with later changes not tried.
bool TUpdateTree::DoUpdates() {
  if (!FResolver) DatabaseError("An update tree without a resolver cannot apply changes");
  FResolver->InternalBeforeResolve(this);
  // While this tree is active, Source in the resolver answers with this tree's dataset. The outer
  // tree is put back even after an exception, so a master goes on with its own dataset once its
  // details are done.
  TUpdateTree* Outer = FResolver->FActive;
  FResolver->FActive = this;
  TScopeExit Back([&] {
    if (TCustomResolver* R = FResolver.Get()) R->FActive = Outer;
  });
  bool All = true;
  for (size_t I = 0; I < FChanges.size(); ++I) {
    SelectChange(I);
    // SelectChange has just reloaded the delta dataset, so the provider flags have to be copied to
    // its fields again for each change.
    FResolver->InitKeyFields(this, FDelta);
    if (!FResolver->InternalUpdateRecord(this)) All = false;
    // The limit is the number of errors tolerated: with 0 the first error stops the run, with 2
    // the third. A negative limit never stops it.
    if (FResolver->FMaxErrors >= 0 && FResolver->FErrorCount > FResolver->FMaxErrors) return false;
  }
  return All;
}

// Records an error for the row of the current change.
void TUpdateTree::InitErrorPacket(EUpdateError* E, TResolverResponse) {
  const size_t Row = Change().Row;
  // A row that already has a message is not counted again, so FErrorCount counts failed rows and
  // not reports.
  if (FErrors[Row].first.empty()) ++FErrorCount;
  // A missing or zero error code becomes 1, so a failed row always has a code other than zero.
  FErrors[Row] = {E ? E->Message : AnsiString("Update failed"), E && E->ErrorCode ? E->ErrorCode : 1};
  if (!FOwnErrorDS) FOwnErrorDS = std::make_unique<TPacketDataSet>(nullptr);
  if (!FErrorDS) FErrorDS = FOwnErrorDS.get();
  // Only the tree's own error dataset is loaded here; one supplied from outside is left untouched.
  if (FErrorDS == FOwnErrorDS.get()) FErrorDS->SetData(ErrorPacket());
}

// The answer is the whole delta with a list of errors parallel to its rows, in which an empty
// message marks a row without an error.
Variant TUpdateTree::ErrorPacket() const {
  TDataPacket Result = FPacket;
  Result.Errors = FErrors;
  return Variant(PacketToXML(Result));
}

// With foRecord, moves the source to the delta's record and throws if it is gone. Without a
// source, delta or provider there is nothing to check.
void TUpdateTree::RefreshData(TFetchOptions Options) {
  if (!Options.Contains(foRecord) || !FSource || !FDelta) return;
  if (auto* P = FResolver ? FResolver->Provider() : nullptr; P && !P->LocateRecord(FSource, FDelta))
    throw EUpdateError("Record not found or changed by another user", "", 0, 0);
}

// ---- Resolvers

TCustomResolver::~TCustomResolver() {
  if (FUpdateTree) FreeTreeData(FUpdateTree.get());
}

// A tree is active only during DoUpdates. BeginUpdate and EndUpdate run outside it and therefore
// get the provider's dataset, never a detail.
TDataSet* TCustomResolver::Source() const {
  if (FActive && FActive->Source()) return FActive->Source();
  return FProvider->SourceDataSet();
}

TField* TCustomResolver::SourceField(const AnsiString& Name) const {
  TDataSet* S = Source();
  return S ? S->FindField(Name) : nullptr;
}

// Chooses the packet columns that must match for a record to count as the one the client read.
// Take a key ID and the fields Name and Price, both flagged pfInWhere, with only Price changed:
// upWhereAll gives all three, upWhereChanged gives ID and Price, upWhereKeyOnly gives ID. The
// result holds indexes into the packet's fields and is never empty.
std::vector<size_t> TCustomResolver::WhereFields(TUpdateTree* Tree, TUpdateMode Mode) const {
  std::vector<size_t> Where;
  const TDataPacket& Packet = Tree->Packet();
  const TDeltaChange& Change = Tree->Change();
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    const TPacketField& F = Packet.Fields[I];
    if (F.DataType == ftDataSet) continue;  // resolved on its own
    TField* S = SourceField(F.Name);
    // A column unknown to the source counts as an ordinary field that is not a key.
    const TProviderFlags Flags = S ? S->ProviderFlags() : TProviderFlags{pfInWhere, pfInUpdate};
    // Key fields are taken before the mode is looked at, so they belong to the condition in all
    // modes.
    if (Flags.Contains(pfInKey)) {
      Where.push_back(I);
      continue;
    }
    if (Mode == upWhereKeyOnly || !Flags.Contains(pfInWhere)) continue;
    if (F.DataType == ftBlob || F.DataType == ftMemo || F.DataType == ftGraphic || F.DataType == ftWideMemo) continue;
    // Inserts and deletes have no changed fields, so in this mode a delete is found by its key
    // fields alone.
    if (Mode == upWhereChanged && (Change.Kind != ukModify || VarIsEmpty(Change.New[I]))) continue;
    Where.push_back(I);
  }
  // An empty condition would match every record of the table, so the change fails instead.
  if (Where.empty()) throw EUpdateError("Unable to find record. No key specified", "", 0, 0);
  return Where;
}

void TCustomResolver::DoUpdate(TUpdateTree*) { throw EAbstractError("Abstract error"); }
void TCustomResolver::DoDelete(TUpdateTree*) { throw EAbstractError("Abstract error"); }
void TCustomResolver::DoInsert(TUpdateTree*) { throw EAbstractError("Abstract error"); }

void TCustomResolver::InitTreeData(TUpdateTree* Tree) {
  for (Integer I = 0; I < Tree->DetailCount(); ++I) InitTreeData(Tree->Details(I));
}

// Detaches the data held by the tree and the trees below it. The nodes themselves remain, so the
// tree can still be read afterwards.
void TCustomResolver::FreeTreeData(TUpdateTree* Tree) {
  Tree->SetData(nullptr);
  for (Integer I = 0; I < Tree->DetailCount(); ++I) FreeTreeData(Tree->Details(I));
}

// Copies the provider flags of the source fields to the delta's fields of the same name. Fields
// that the source lacks keep their own flags.
void TCustomResolver::InitKeyFields(TUpdateTree* Tree, TPacketDataSet* ADelta) {
  if (!ADelta || !Tree->Source() || !ADelta->Active()) return;
  for (TField* F : *ADelta->Fields())
    if (TField* S = Tree->Source()->FindField(F->FieldName())) F->SetProviderFlags(S->ProviderFlags());
}

void TCustomResolver::InitializeConflictBuffer(TUpdateTree* Tree) {
  if (Tree->Source() && Tree->Delta()) FProvider->LocateRecord(Tree->Source(), Tree->Delta());
}

// Decides what becomes of a failed change; true asks the caller to try it again. Without a handler
// the response is rrSkip: the error is logged and counted, and the run continues while the limit
// allows it.
bool TCustomResolver::HandleUpdateError(TUpdateTree* Tree, EUpdateError* E, Integer& MaxErrors,
                                        Integer& ErrorCount) {
  TResolverResponse Response = rrSkip;
  if (FProvider->OnUpdateError.Assigned()) {
    // The provider shows the error while its handler runs, and only then.
    auto* DSP = dynamic_cast<TDataSetProvider*>(FProvider.Needed());
    if (DSP) DSP->SetActiveUpdateException(E);
    try {
      FProvider->OnUpdateError(FProvider, Tree->Delta(), E, Tree->Change().Kind, Response);
    } catch (...) {
      // The exception object belongs to the caller and ends with its catch block, so the provider
      // must let go of it also when the handler throws.
      if (DSP) DSP->SetActiveUpdateException(nullptr);
      throw;
    }
    if (DSP) DSP->SetActiveUpdateException(nullptr);
  }
  if (Response == rrApply) return true;  // the handler corrected the record: try again
  // An ignored error is logged like a success and does not count towards the limit.
  if (Response == rrIgnore) {
    LogUpdateRecord(Tree);
    return false;
  }
  LogUpdateError(Tree, E, Response);
  ++ErrorCount;
  // MaxErrors refers to the resolver's own limit. As one error has just been counted, a limit of 0
  // is exceeded at once, which stops DoUpdates and makes ApplyUpdates give up the whole delta.
  if (Response == rrAbort) MaxErrors = 0;
  return false;
}

// Applies the tree's current change, with the handlers around it, and returns whether it counts as
// applied. The loop repeats only when HandleUpdateError asks for another attempt, and the before
// handler then runs again too.
bool TCustomResolver::InternalUpdateRecord(TUpdateTree* Tree) {
  const TDeltaChange& Change = Tree->Change();
  for (;;) {
    try {
      bool Applied = false;
      FProvider->DoBeforeUpdateRecord(Source(), Tree->Delta(), Change.Kind, Applied);
      // If the handler applied the record, the option checks, the write and the nested changes are
      // all left out, but the after handler and the log still follow.
      if (!Applied) {
        const TProviderOptions O = FProvider->Options();
        if (Change.Kind == ukInsert && O.Contains(poDisableInserts)) throw EUpdateError("Inserts are not allowed", "", 0, 0);
        if (Change.Kind == ukModify && O.Contains(poDisableEdits)) throw EUpdateError("Edits are not allowed", "", 0, 0);
        if (Change.Kind == ukDelete && O.Contains(poDisableDeletes)) throw EUpdateError("Deletes are not allowed", "", 0, 0);
        switch (Change.Kind) {
          case ukInsert: DoInsert(Tree); break;
          case ukModify: DoUpdate(Tree); break;
          case ukDelete: DoDelete(Tree); break;
        }
        // Details come after their master so that an inserted master exists before its detail
        // records do. The nested values of a deleted record are not resolved.
        if (Change.Kind != ukDelete) ResolveDetails(Tree);
      }
      FProvider->DoAfterUpdateRecord(Source(), Tree->Delta(), Change.Kind);
      LogUpdateRecord(Tree);
      return true;
    } catch (const Exception& E) {
      // Other exceptions are turned into an EUpdateError, so handlers and the error log deal with
      // one type. An error from a nested change is thrown on to the master, where it is handled
      // and recorded against the master's row.
      EUpdateError Err = EUpdateError::OfHandled(E, "", 0, 0);
      // A nested change that fails fails its master's change.
      if (Tree->IsNested()) throw Err;
      if (HandleUpdateError(Tree, &Err, FMaxErrors, FErrorCount)) continue;
      // HandleUpdateError has logged the outcome by now, and the row's applied flag tells an
      // ignored error from a failed change.
      return Tree->Applied(Change.Row);
    }
  }
}

// Applies the nested deltas in the current record's new values. A failing nested change leaves by
// exception, which is why the result of DoUpdates is not tested.
void TCustomResolver::ResolveDetails(TUpdateTree* Tree) {
  const TDeltaChange& Change = Tree->Change();
  Integer Detail = 0;
  for (size_t I = 0; I < Tree->Packet().Fields.size(); ++I) {
    const TPacketField& F = Tree->Packet().Fields[I];
    if (F.DataType != ftDataSet) continue;
    // The counter moves on for each nested column, even one skipped below; otherwise later columns
    // would be paired with the wrong tree.
    TUpdateTree* Nested = Tree->Details(Detail++);
    const Variant& Value = Change.New[I];
    if (VarIsEmpty(Value) || VarIsNull(Value)) continue;
    // The value is itself a delta packet. InitDelta clears the detail tree first, so nothing
    // remains from the previous master record.
    Nested->InitDelta(Value);
    if (Nested->Changes().empty()) continue;
    TDataSet* Source = nullptr;
    for (TDataSet* D : NestedDetailsOf(this->Source()))
      if (SameText(D->Name(), F.Name)) Source = D;
    if (!Source) throw EUpdateError("No detail dataset for nested dataset '" + F.Name + "'", "", 0, 0);
    Nested->InitData(Source);
    InitTreeData(Nested);
    Nested->DoUpdates();
  }
}

// Applies a delta and returns it with its errors. The limit is copied to FMaxErrors because a
// handler may lower it during the run, while BeforeCommit is given the limit the caller asked for.
Variant TCustomResolver::ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  if (FUpdateTree) FreeTreeData(FUpdateTree.get());
  FUpdateTree = std::make_unique<TUpdateTree>(nullptr, this);
  TUpdateTree* Tree = FUpdateTree.get();
  Tree->InitDelta(Delta);
  Tree->InitData(FProvider->SourceDataSet());
  FMaxErrors = MaxErrors;
  FErrorCount = 0;
  ErrorCount = 0;
  // BeginUpdate comes before the guard is set up, so if it throws, EndUpdate is not called for
  // work that never began.
  BeginUpdate();
  bool Committed = false;
  TScopeExit Finish([&] {
    // Committed becomes true once EndUpdate has been called and has returned. Until then an
    // exception, including one from a BeforeCommit handler, ends the update with false.
    if (!Committed) EndUpdate(false);
    FreeTreeData(Tree);
  });
  InitTreeData(Tree);
  Tree->DoUpdates();
  ErrorCount = FErrorCount;
  if (FMaxErrors >= 0 && FErrorCount > FMaxErrors) {
    // Too many errors: nothing is kept, so no record may be taken as applied either.
    EndUpdate(false);
    Committed = true;
    TDataPacket Result = Tree->Packet();
    Result.Errors = Tree->Errors();
    // Rows without an error of their own get code 2, while failed rows keep their message.
    // Original rows are passed over because a modification is reported at its modified row. If the
    // rows are original, modified, inserted and the insert failed, row 1 gets code 2 and row 2
    // keeps its error.
    for (size_t I = 0; I < Result.Rows.size(); ++I)
      if (Result.Errors[I].first.empty() && Result.Rows[I].RowState != TCustomClientDataSet::rsOriginal)
        Result.Errors[I] = {"The update was rolled back", 2};
    return Variant(PacketToXML(Result));
  }
  // The answer is built before the commit because the BeforeCommit handler receives it along with
  // a fresh copy of the delta.
  Variant Answer = Tree->ErrorPacket();
  auto DeltaSet = std::make_unique<TPacketDataSet>(nullptr);
  DeltaSet->SetData(Delta);
  FProvider->DoBeforeCommit(DeltaSet.get(), FErrorCount, MaxErrors, Answer);
  EndUpdate(true);
  Committed = true;
  return Answer;
}

// Reads one record again from the source. Row is a packet whose values serve to locate the record;
// if none of the three options is set, it is returned as it came.
Variant TCustomResolver::RowRequest(const Variant& Row, TFetchOptions Options) {
  if (!Options.Contains(foRecord) && !Options.Contains(foBlobs) && !Options.Contains(foDetails)) return Row;
  TDataSet* S = Source();
  if (!S) DatabaseError("Missing DataSet property", FProvider);
  if (!S->Active()) S->Open();
  TPacketDataSet Key(nullptr);
  Key.SetData(Row);
  if (!FProvider->LocateRecord(S, &Key)) throw EUpdateError("Record not found or changed by another user", "", 0, 0);
  Integer RecsOut = 0;
  return Variant(PacketToXML(PacketFromDataSet(S, 1, RecsOut)));
}

// ---- To the dataset itself

void TDataSetResolver::BeginUpdate() {
  if (!Source()) DatabaseError("Missing DataSet property", Provider());
  if (!Source()->Active()) Source()->Open();
  // An edit still pending in the dataset is settled first, so the resolver's own Edit and Append
  // calls start from browse state. DisableControls is balanced by EnableControls in EndUpdate.
  Source()->CheckBrowseMode();
  Source()->DisableControls();
}

void TDataSetResolver::EndUpdate(bool) {
  if (Source()) Source()->EnableControls();
}

// Moves the source to the record to be changed. It searches for the old values, since the dataset
// still holds the record as it was before the change.
void TDataSetResolver::Find(TUpdateTree* Tree) {
  const std::vector<size_t> Where = WhereFields(Tree, Provider()->UpdateMode());
  const TDataPacket& Packet = Tree->Packet();
  AnsiString Names;
  // WhereFields returns at least one index, so the upper bound is never below 0.
  Variant Values = VarArrayCreate({0, Integer(Where.size()) - 1}, varVariant);
  for (size_t K = 0; K < Where.size(); ++K) {
    Names += (K ? ";" : "") + Packet.Fields[Where[K]].Name;
    VarArrayPut(Values, Tree->Change().Old[Where[K]], {Integer(K)});
  }
  if (!Source()->Locate(Names, Where.size() == 1 ? VarArrayGet(Values, {0}) : Values, {}))
    throw EUpdateError("Record not found or changed by another user", "", 0, 0);
}

void TDataSetResolver::DoUpdate(TUpdateTree* Tree) {
  Find(Tree);
  const TDataPacket& Packet = Tree->Packet();
  const TDeltaChange& Change = Tree->Change();
  Source()->Edit();
  try {
    // An empty new value means an unchanged field. Skipping it keeps what the dataset now holds
    // there, while a Null is written.
    for (size_t I = 0; I < Packet.Fields.size(); ++I)
      if (!VarIsEmpty(Change.New[I]) && Packet.Fields[I].DataType != ftDataSet)
        if (TField* F = SourceField(Packet.Fields[I].Name)) F->SetAsVariant(Change.New[I]);
    Source()->Post();
  } catch (...) {
    // Cancel takes the dataset out of edit state, so the next change does not begin inside a
    // half-finished record.
    Source()->Cancel();
    throw;
  }
}

void TDataSetResolver::DoInsert(TUpdateTree* Tree) {
  const TDataPacket& Packet = Tree->Packet();
  const TDeltaChange& Change = Tree->Change();
  Source()->Append();
  try {
    // Unlike DoUpdate, this assigns Null values too. Nested columns are left to ResolveDetails,
    // and columns the source lacks are passed over.
    for (size_t I = 0; I < Packet.Fields.size(); ++I)
      if (Packet.Fields[I].DataType != ftDataSet)
        if (TField* F = SourceField(Packet.Fields[I].Name)) F->SetAsVariant(Change.New[I]);
    Source()->Post();
  } catch (...) {
    Source()->Cancel();
    throw;
  }
}

void TDataSetResolver::DoDelete(TUpdateTree* Tree) {
  Find(Tree);
  Source()->Delete();
}

// ---- As SQL

TDataSetProvider* TSQLResolver::GetProvider() const { return dynamic_cast<TDataSetProvider*>(Provider()); }

// A name from the OnGetTableName handler comes first, then the one the dataset reports. As Source
// follows the active tree, a nested change is written to the table of its own detail.
AnsiString TSQLResolver::TableName() const {
  WideString Name;
  if (TDataSetProvider* P = GetProvider())
    P->DoGetTableName(Source(), Name);
  else if (Provider()->OnGetTableName.Assigned())
    Provider()->OnGetTableName(Provider(), Source(), Name);
  AnsiString Result = WideToUtf8(Name);
  if (Result.empty() && Source()) Result = Source()->PSGetTableName();
  if (Result.empty()) throw EUpdateError("Unable to resolve to dataset: table name missing", "", 0, 0);
  return Result;
}

AnsiString TSQLResolver::QuoteName(const AnsiString& Name) const {
  // Names come from the packet the client sent: one that could end the quoting, or unquoted
  // text that is no plain name, is refused rather than written into the statement.
  AnsiString Q = Provider()->Options().Contains(poUseQuoteChar) && Source() ? Source()->PSGetQuoteChar() : AnsiString();
  // Without quoting, letters, digits, underscore, dot and dollar pass, and so do bytes from 0x80
  // up, which carry non-ASCII letters. "dbo.Orders" is accepted, "Order Items" is not.
  auto Plain = [](const AnsiString& S) {
    if (S.empty()) return false;
    for (char C : S)
      if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '.' ||
            C == '$' || (unsigned char)C >= 0x80))
        return false;
    return true;
  };
  if (Q.empty()) {
    if (!Plain(Name)) throw EUpdateError("Invalid name '" + Name + "' in an update", "", 0, 0);
    return Name;
  }
  // An opening bracket closes with its counterpart, any other quote with itself: Orders becomes
  // [Orders] or "Orders". A name that contains either mark is refused, not escaped.
  const AnsiString Close = Q == "[" ? "]" : Q;
  if (Name.empty() || Name.find(Close) != AnsiString::npos || Name.find(Q) != AnsiString::npos ||
      Name.find('\0') != AnsiString::npos)
    throw EUpdateError("Invalid name '" + Name + "' in an update", "", 0, 0);
  return Q + Name + Close;
}

AnsiString TSQLResolver::Column(const AnsiString& Alias, const AnsiString& Name) const {
  return Alias.empty() ? QuoteName(Name) : QuoteName(Alias) + "." + QuoteName(Name);
}

// Only data fields flagged pfInUpdate are written; calculated and lookup fields have no column in
// the table. Null gives false, so callers that accept columns unknown to the source test for null
// first.
bool TSQLResolver::UseFieldInUpdate(TField* Field) const {
  return Field && Field->FieldKind() == fkData && Field->ProviderFlags().Contains(pfInUpdate);
}

bool TSQLResolver::UseFieldInWhere(TField* Field, TUpdateMode Mode) const {
  if (!Field || Field->FieldKind() != fkData) return false;
  const TProviderFlags Flags = Field->ProviderFlags();
  if (Flags.Contains(pfInKey)) return true;
  return Mode != upWhereKeyOnly && Flags.Contains(pfInWhere) && !Field->IsBlob();
}

namespace {
// The statements use positional marks, so parameters must be added in the order in which their
// question marks appear.
void AddParam(TParams* Params, const TPacketField& F, const Variant& Value) {
  TParam* P = Params->CreateParam(F.DataType, F.Name, ptInput);
  P->SetValue(Value);
  // The type is set again after the value, so the parameter ends with the column's type whatever
  // the value suggests.
  P->SetDataType(F.DataType);
}

void SetText(TStrings* SQL, const AnsiString& Text) {
  if (!SQL) return;
  SQL->Clear();
  // An empty text leaves the list without lines, which DoExecSQL takes as nothing to execute.
  if (!Text.empty()) SQL->Add(Text);
}
}  // namespace

// Builds the condition from the old values, so a record changed in one of these columns since the
// client read it no longer matches. Old values of 7 for ID and Null for Name give " where ID = ?
// and Name is null" with one parameter, because in SQL "= null" matches nothing.
AnsiString TSQLResolver::WhereText(TUpdateTree* Tree, TParams* Params, TUpdateMode Mode,
                                   const AnsiString& Alias) const {
  AnsiString SQL;
  const TDataPacket& Packet = Tree->Packet();
  for (size_t I : WhereFields(Tree, Mode)) {
    if (!SQL.empty()) SQL += " and ";
    const Variant& Old = Tree->Change().Old[I];
    if (VarIsNull(Old) || VarIsEmpty(Old)) {
      SQL += Column(Alias, Packet.Fields[I].Name) + " is null";
    } else {
      SQL += Column(Alias, Packet.Fields[I].Name) + " = ?";
      AddParam(Params, Packet.Fields[I], Old);
    }
  }
  return " where " + SQL;
}

void TSQLResolver::GenWhereSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, TUpdateMode Mode,
                               const AnsiString& Alias) {
  // WhereText begins with a space for joining to a statement, and substr removes it here.
  SetText(SQL, WhereText(Tree, Params, Mode, Alias).substr(1));
}

// Names, marks and parameters grow together, so they stay in step. With ID 7, Name Null and Price
// 5 the text is "insert into T (ID, Price) values (?, ?)".
void TSQLResolver::GenInsertSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params) {
  const TDataPacket& Packet = Tree->Packet();
  const TDeltaChange& Change = Tree->Change();
  AnsiString Names, Marks;
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    if (Packet.Fields[I].DataType == ftDataSet) continue;
    TField* S = SourceField(Packet.Fields[I].Name);
    if (S && !UseFieldInUpdate(S)) continue;
    // Null columns are left out, which leaves them to the defaults of the database.
    if (VarIsNull(Change.New[I]) || VarIsEmpty(Change.New[I])) continue;
    Names += (Names.empty() ? "" : ", ") + QuoteName(Packet.Fields[I].Name);
    Marks += Marks.empty() ? "?" : ", ?";
    AddParam(Params, Packet.Fields[I], Change.New[I]);
  }
  SetText(SQL, "insert into " + QuoteName(TableName()) + " (" + Names + ") values (" + Marks + ")");
}

// With Price changed from 5 to 6 and ID as key, upWhereAll gives "update T set Price = ? where ID
// = ? and Price = ?" with the parameters 6, 7 and 5.
void TSQLResolver::GenUpdateSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias) {
  const TDataPacket& Packet = Tree->Packet();
  const TDeltaChange& Change = Tree->Change();
  AnsiString Set;
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    if (VarIsEmpty(Change.New[I]) || Packet.Fields[I].DataType == ftDataSet) continue;
    TField* S = SourceField(Packet.Fields[I].Name);
    if (S && !UseFieldInUpdate(S)) continue;
    Set += (Set.empty() ? "" : ", ") + Column(Alias, Packet.Fields[I].Name) + " = ?";
    AddParam(Params, Packet.Fields[I], Change.New[I]);
  }
  // No column to set is a regular case, for instance when only nested records changed. The
  // statement stays empty and DoExecSQL does nothing.
  if (Set.empty()) return SetText(SQL, {});
  const AnsiString Table = QuoteName(TableName()) + (Alias.empty() ? "" : " " + QuoteName(Alias));
  // The condition is built last, so its parameters follow those of the set list.
  SetText(SQL, "update " + Table + " set " + Set + WhereText(Tree, Params, Provider()->UpdateMode(), Alias));
}

void TSQLResolver::GenDeleteSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias) {
  const AnsiString Table = QuoteName(TableName()) + (Alias.empty() ? "" : " " + QuoteName(Alias));
  SetText(SQL, "delete from " + Table + WhereText(Tree, Params, Provider()->UpdateMode(), Alias));
}

// The caller gives the mode here; the update and delete statements use the provider's UpdateMode.
void TSQLResolver::GenSelectSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias,
                                TUpdateMode Mode) {
  const TDataPacket& Packet = Tree->Packet();
  AnsiString Columns;
  for (const TPacketField& F : Packet.Fields)
    if (F.DataType != ftDataSet) Columns += (Columns.empty() ? "" : ", ") + Column(Alias, F.Name);
  const AnsiString Table = QuoteName(TableName()) + (Alias.empty() ? "" : " " + QuoteName(Alias));
  SetText(SQL, "select " + Columns + " from " + Table + WhereText(Tree, Params, Mode, Alias));
}

// Runs an update or delete and judges it by the number of rows affected. None means that the old
// values no longer match a record, and more than one is an error unless poAllowMultiRecordUpdates
// is set. Both errors fail the current change.
void TSQLResolver::DoExecSQL(TStrings* SQL, TParams* Params) {
  const AnsiString Text = SQL ? TrimRight(SQL->Text()) : AnsiString();
  if (Text.empty()) return;
  TParams None;
  const Integer Rows = Source()->PSExecuteStatement(Text, Params ? Params : &None);
  if (Rows == 0) throw EUpdateError("Record not found or changed by another user", "", 0, 0);
  if (Rows > 1 && !Provider()->Options().Contains(poAllowMultiRecordUpdates))
    throw EUpdateError("Too many records found", "", 0, 0);
}

void TSQLResolver::DoGetValues(TStrings*, TParams*, TDataSet*) {
  throw EUpdateError("The dataset cannot answer the values of a statement", "", 0, 0);
}

void TSQLResolver::InternalDoUpdate(TUpdateTree* Tree, TUpdateKind UpdateKind) {
  TStringList SQL;
  TParams P;
  switch (UpdateKind) {
    case ukInsert:
      GenInsertSQL(Tree, &SQL, &P);
      // An insert does not go through DoExecSQL: it must affect exactly one row, whatever the
      // options say, and has its own message. TrimRight removes the line break that Text puts
      // after the last line.
      if (Source()->PSExecuteStatement(TrimRight(SQL.Text()), &P) != 1)
        throw EUpdateError("Record not inserted", "", 0, 0);
      return;
    case ukModify: GenUpdateSQL(Tree, &SQL, &P, {}); break;
    case ukDelete: GenDeleteSQL(Tree, &SQL, &P, {}); break;
  }
  DoExecSQL(&SQL, &P);
}

void TSQLResolver::BeginUpdate() {
  if (!Source()) DatabaseError("Missing DataSet property", Provider());
  // A transaction already running is used instead of starting a second one.
  if (!Source()->PSInTransaction()) Source()->PSStartTransaction();
}

void TSQLResolver::EndUpdate(bool Commit) {
  // Nothing is done if the transaction has already ended, for example when a handler closed it.
  if (Source() && Source()->PSInTransaction()) Source()->PSEndTransaction(Commit);
}

}  // namespace qw
