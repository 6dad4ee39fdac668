// Providers and resolvers: packets out of a dataset, deltas applied back record by record.
#include "data/Provider.h"

#include <algorithm>

#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/VarArray.h"

namespace qw {

QW_CLASS_IMPL(EDSWriter, "Provider")
QW_CLASS_IMPL(TPacketDataSet, "Provider")
QW_CLASS_IMPL(TCustomPacketWriter, "Provider")
QW_CLASS_IMPL(TDataPacketWriter, "Provider")
QW_CLASS_IMPL(TCustomProvider, "Provider")
QW_CLASS_IMPL(TBaseProvider, "Provider")
QW_CLASS_IMPL(TDataSetProvider, "Provider")
QW_CLASS_IMPL(TCustomResolver, "Provider")
QW_CLASS_IMPL(TDataSetResolver, "Provider")
QW_CLASS_IMPL(TSQLResolver, "Provider")
QW_CLASS_IMPL(TUpdateTree, "Provider")
QW_CLASS_IMPL(TLocalAppServer, "Provider")

bool InformixLob = false;

// ---- Packet writers

void TCustomPacketWriter::AddAttribute(TPcktAttrArea, std::string_view ParamName, const Variant& Value,
                                       bool IncludeInDelta) {
  FAttributes.push_back({AnsiString(ParamName), Value, IncludeInDelta});
}

Variant TDataPacketWriter::GetDataPacket(TDataSet* DataSet, Integer& RecsOut) {
  TDataPacket P = PacketFromDataSet(DataSet, RecsOut, RecsOut);
  P.Params = FAttributes;
  return Variant(PacketToXML(P));
}

// ---- Providers

namespace {
IProviderContainer* ContainerOf(TComponent* Owner) {
  return Owner ? static_cast<IProviderContainer*>(Owner->FindInterface(IProviderContainer::IID)) : nullptr;
}
}  // namespace

TCustomProvider::TCustomProvider(TComponent* AOwner) : TComponent(AOwner) {
  if (IProviderContainer* C = ContainerOf(AOwner)) C->RegisterProvider(this);
}

TCustomProvider::~TCustomProvider() {
  if (IProviderContainer* C = ContainerOf(Owner())) C->UnRegisterProvider(this);
}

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

Variant TCustomProvider::InternalGetParams(TParamTypes Types) {
  TParams Params(nullptr);
  GetParams(&Params);
  return PackageParams(&Params, Types);
}

Variant TCustomProvider::DataRequest(const Variant& Input) {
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

Variant TCustomProvider::Data() {
  Integer RecsOut = 0;
  return GetRecords(-1, RecsOut, MetaDataOption | ResetOption);
}

TBaseProvider::TBaseProvider(TComponent* AOwner) : TCustomProvider(AOwner) {}
TBaseProvider::~TBaseProvider() = default;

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

void TBaseProvider::DoOnGetData(Variant& Data) {
  if (!OnGetData.Assigned()) return;
  TPacketDataSet Records(nullptr);
  Records.SetData(Data);
  OnGetData(this, &Records);
  Records.MergeChangeLog();
  Data = Records.Data();
}

namespace {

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
  return Source->Locate(Names, Values.size() == 1 ? Values[0] : VarArrayOf(Values), {});
}

void TBaseProvider::UpdateRecord(TDataSet* Source, TDataSet* Delta, bool BlobsOnly, bool KeyOnly) {
  if (!Source || !Delta) return;
  const std::vector<TField*> Keys = KeyOnly ? KeyFieldsOf(Source, Delta) : std::vector<TField*>{};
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
  Data = InternalGetRecords(RecsOut, RecsOut, PacketOpts, {}, nullptr);
}

TCustomResolver* TBaseProvider::Resolver() {
  if (!FResolver) FResolver = CreateResolver();
  return FResolver.get();
}

Variant TBaseProvider::InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  if (FOptions.Contains(poReadOnly)) DatabaseError("Cannot modify a read-only dataset", this);
  return Resolver()->ApplyUpdates(Delta, MaxErrors, ErrorCount);
}

TDataSetProvider::TDataSetProvider(TComponent* AOwner)
    : TBaseProvider(AOwner), FParams(std::make_unique<TParams>(this)) {}

void TDataSetProvider::SetDataSet(TDataSet* Value) {
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TDataSetProvider::SetResolveToDataSet(bool Value) {
  if (Value == FResolveToDataSet) return;
  FResolveToDataSet = Value;
  ResetResolver();
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseProvider::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

void TDataSetProvider::GetParams(TParams* Params) {
  if (Params) Params->Assign(FParams.get());
}

Variant TDataSetProvider::InternalGetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                             std::string_view, TParams*) {
  if (!FDataSet) DatabaseError("Missing DataSet property", this);
  const bool WasActive = FDataSet->Active();
  if (!WasActive) FDataSet->Open();
  if (Options.Contains(grReset) || !WasActive) FDataSet->First();
  TDataPacketWriter W;
  std::vector<TDataPacket::TParam> Attributes;
  DoGetProviderAttributes(FDataSet, Attributes);
  W.AddAttributes(Attributes);
  RecsOut = Count;
  return W.GetDataPacket(FDataSet, RecsOut);
}

void TDataSetProvider::DoGetProviderAttributes(TDataSet* DataSet, std::vector<TDataPacket::TParam>& List) {
  if (!OnGetDataSetProperties.Assigned()) return;
  Variant Props;
  OnGetDataSetProperties(this, DataSet, Props);
  if (VarIsEmpty(Props) || VarIsNull(Props)) return;
  auto Bad = [this] { DatabaseError("Invalid dataset properties: an array of (name, value) arrays is expected", this); };
  if (!VarIsArray(Props)) Bad();
  for (Integer I = VarArrayLowBound(Props, 1); I <= VarArrayHighBound(Props, 1); ++I) {
    const Variant Item = VarArrayGet(Props, {I});
    if (!VarIsArray(Item)) Bad();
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

TDataSet* TDataSetProvider::GetDataSetFromDelta(TUpdateTree*, TDataSet* Source, TDataSet* Delta, TUpdateMode) {
  return LocateRecord(Source, Delta) ? Source : nullptr;
}

void TDataSetProvider::DoGetTableName(TDataSet* DataSet, WideString& TableName) {
  if (OnGetTableName.Assigned()) OnGetTableName(this, DataSet, TableName);
}

void TDataSetProvider::SetCommandText(const AnsiString& CommandText) {
  if (CommandText.empty()) return;
  if (!Options().Contains(poAllowCommandText)) DatabaseError("Dynamic SQL not allowed", this);
  if (!FDataSet) DatabaseError("Missing DataSet property", this);
  FDataSet->PSSetCommandText(CommandText);
}

void TDataSetProvider::SetParams(const Variant& Values) {
  if (!FDataSet || VarIsEmpty(Values) || VarIsNull(Values)) return;
  TParams Given(nullptr);
  UnpackParams(Values, &Given);
  FDataSet->PSSetParams(&Given);
}

std::unique_ptr<TCustomResolver> TDataSetProvider::CreateResolver() {
  if (FResolveToDataSet) return std::make_unique<TDataSetResolver>(this);
  return std::make_unique<TSQLResolver>(this);
}

// ---- Resolvers

TField* TCustomResolver::SourceField(const AnsiString& Name) const {
  TDataSet* S = Source();
  return S ? S->FindField(Name) : nullptr;
}

std::vector<size_t> TCustomResolver::WhereFields(const TDataPacket& Packet, const TChange& Change) const {
  std::vector<size_t> Where;
  const TUpdateMode Mode = FProvider->UpdateMode();
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    const TPacketField& F = Packet.Fields[I];
    if (F.DataType == ftDataSet) continue;  // resolved on its own
    TField* S = SourceField(F.Name);
    const TProviderFlags Flags = S ? S->ProviderFlags() : TProviderFlags{pfInWhere, pfInUpdate};
    if (Flags.Contains(pfInKey)) {
      Where.push_back(I);
      continue;
    }
    if (Mode == upWhereKeyOnly || !Flags.Contains(pfInWhere)) continue;
    if (F.DataType == ftBlob || F.DataType == ftMemo || F.DataType == ftGraphic || F.DataType == ftWideMemo) continue;
    if (Mode == upWhereChanged && (Change.Kind != ukModify || VarIsEmpty(Change.New[I]))) continue;
    Where.push_back(I);
  }
  if (Where.empty()) throw EUpdateError("Unable to find record. No key specified", "", 0, 0);
  return Where;
}

Variant TCustomResolver::ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
  const TDataPacket Packet = PacketFromVariant(Delta);
  TDataPacket Result = Packet;
  Result.Errors.assign(Packet.Rows.size(), {});
  ErrorCount = 0;
  BeginUpdate();
  bool Committed = false;
  TScopeExit Finish([&] {
    if (!Committed) EndUpdate(false);
  });
  ResolveRows(Packet, Result, MaxErrors, ErrorCount, false);
  if (MaxErrors >= 0 && ErrorCount > MaxErrors) {
    // Too many errors: nothing is kept, so no record may be taken as applied either.
    EndUpdate(false);
    Committed = true;
    for (size_t I = 0; I < Result.Rows.size(); ++I)
      if (Result.Errors[I].first.empty() && Result.Rows[I].RowState != TCustomClientDataSet::rsOriginal)
        Result.Errors[I] = {"The update was rolled back", 2};
    return Variant(PacketToXML(Result));
  }
  Variant Answer(PacketToXML(Result));
  auto DeltaSet = std::make_unique<TPacketDataSet>(nullptr);
  DeltaSet->SetData(Delta);
  FProvider->DoBeforeCommit(DeltaSet.get(), ErrorCount, MaxErrors, Answer);
  EndUpdate(true);
  Committed = true;
  return Answer;
}

void TCustomResolver::ResolveRows(const TDataPacket& Packet, TDataPacket& Result, Integer& MaxErrors,
                                  Integer& ErrorCount, bool Nested) {
  auto DeltaSet = std::make_unique<TPacketDataSet>(nullptr);
  for (size_t I = 0; I < Packet.Rows.size(); ++I) {
    const TPacketRow& Row = Packet.Rows[I];
    TChange Change;
    size_t Reported = I;
    switch (Row.RowState) {
      case TCustomClientDataSet::rsInserted:
        Change = {ukInsert, std::vector<Variant>(Row.Values.size(), Null()), Row.Values};
        break;
      case TCustomClientDataSet::rsDeleted:
        Change = {ukDelete, Row.Values, std::vector<Variant>(Row.Values.size(), Variant())};
        break;
      case TCustomClientDataSet::rsOriginal:
        if (I + 1 >= Packet.Rows.size() || Packet.Rows[I + 1].RowState != TCustomClientDataSet::rsModified)
          DatabaseError("Invalid delta: an original record without its change");
        Change = {ukModify, Row.Values, Packet.Rows[I + 1].Values};
        Reported = ++I;
        break;
      default:
        continue;
    }
    // The record as the events see it: its new values, the original ones as old values.
    TDataPacket One;
    One.Fields = Packet.Fields;
    if (Change.Kind == ukModify) One.Rows = {{TCustomClientDataSet::rsOriginal, Change.Old}, {TCustomClientDataSet::rsModified, Change.New}};
    else One.Rows = {{0, Change.Kind == ukDelete ? Change.Old : Change.New}};
    DeltaSet->SetData(Variant(PacketToXML(One)));
    DeltaSet->SetUpdateKind(Change.Kind);
    for (;;) {
      try {
        bool Applied = false;
        FProvider->DoBeforeUpdateRecord(Source(), DeltaSet.get(), Change.Kind, Applied);
        if (!Applied) {
          const TProviderOptions O = FProvider->Options();
          if (Change.Kind == ukInsert && O.Contains(poDisableInserts)) throw EUpdateError("Inserts are not allowed", "", 0, 0);
          if (Change.Kind == ukModify && O.Contains(poDisableEdits)) throw EUpdateError("Edits are not allowed", "", 0, 0);
          if (Change.Kind == ukDelete && O.Contains(poDisableDeletes)) throw EUpdateError("Deletes are not allowed", "", 0, 0);
          switch (Change.Kind) {
            case ukInsert: DoInsert(Packet, Change); break;
            case ukModify: DoUpdate(Packet, Change); break;
            case ukDelete: DoDelete(Packet, Change); break;
          }
          if (Change.Kind != ukDelete) ResolveNested(Packet, Change);
        }
        FProvider->DoAfterUpdateRecord(Source(), DeltaSet.get(), Change.Kind);
      } catch (const Exception& E) {
        EUpdateError Err(E.Message, "", 0, 0, &E);
        TResolverResponse Response = rrSkip;
        if (FProvider->OnUpdateError.Assigned())
          FProvider->OnUpdateError(FProvider, DeltaSet.get(), &Err, Change.Kind, Response);
        if (Response == rrApply) continue;  // the handler corrected the record: try again
        if (Response == rrIgnore) break;
        if (Nested) throw EUpdateError(E.Message, "", 0, 0);
        Result.Errors[Reported] = {E.Message, 1};
        ++ErrorCount;
        if (Response == rrAbort) MaxErrors = 0;
      }
      break;
    }
    if (MaxErrors >= 0 && ErrorCount > MaxErrors) break;
  }
}

void TCustomResolver::ResolveNested(const TDataPacket& Packet, const TChange& Change) {
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    const Variant& Value = Change.New[I];
    if (Packet.Fields[I].DataType != ftDataSet || VarIsEmpty(Value) || VarIsNull(Value)) continue;
    const TDataPacket Nested = PacketFromVariant(Value);
    if (Nested.Rows.empty()) continue;
    TDataSet* Detail = nullptr;
    for (TDataSet* D : NestedDetailsOf(Source()))
      if (SameText(D->Name(), Packet.Fields[I].Name)) Detail = D;
    if (!Detail) throw EUpdateError("No detail dataset for nested dataset '" + Packet.Fields[I].Name + "'", "", 0, 0);
    TDataSet* Master = FSource;
    FSource = Detail;
    TScopeExit Back([&] { FSource = Master; });
    TDataPacket Result = Nested;
    Result.Errors.assign(Nested.Rows.size(), {});
    Integer MaxErrors = 0, ErrorCount = 0;
    ResolveRows(Nested, Result, MaxErrors, ErrorCount, true);
  }
}

// ---- To the dataset itself

void TDataSetResolver::BeginUpdate() {
  if (!Source()) DatabaseError("Missing DataSet property", Provider());
  if (!Source()->Active()) Source()->Open();
  Source()->CheckBrowseMode();
  Source()->DisableControls();
}

void TDataSetResolver::EndUpdate(bool) {
  if (Source()) Source()->EnableControls();
}

void TDataSetResolver::Find(const TDataPacket& Packet, const TChange& Change) {
  const std::vector<size_t> Where = WhereFields(Packet, Change);
  AnsiString Names;
  Variant Values = VarArrayCreate({0, Integer(Where.size()) - 1}, varVariant);
  for (size_t K = 0; K < Where.size(); ++K) {
    Names += (K ? ";" : "") + Packet.Fields[Where[K]].Name;
    VarArrayPut(Values, Change.Old[Where[K]], {Integer(K)});
  }
  if (!Source()->Locate(Names, Where.size() == 1 ? VarArrayGet(Values, {0}) : Values, {}))
    throw EUpdateError("Record not found or changed by another user", "", 0, 0);
}

void TDataSetResolver::DoUpdate(const TDataPacket& Packet, const TChange& Change) {
  Find(Packet, Change);
  Source()->Edit();
  try {
    for (size_t I = 0; I < Packet.Fields.size(); ++I)
      if (!VarIsEmpty(Change.New[I]) && Packet.Fields[I].DataType != ftDataSet)
        if (TField* F = SourceField(Packet.Fields[I].Name)) F->SetAsVariant(Change.New[I]);
    Source()->Post();
  } catch (...) {
    Source()->Cancel();
    throw;
  }
}

void TDataSetResolver::DoInsert(const TDataPacket& Packet, const TChange& Change) {
  Source()->Append();
  try {
    for (size_t I = 0; I < Packet.Fields.size(); ++I)
      if (Packet.Fields[I].DataType != ftDataSet)
        if (TField* F = SourceField(Packet.Fields[I].Name)) F->SetAsVariant(Change.New[I]);
    Source()->Post();
  } catch (...) {
    Source()->Cancel();
    throw;
  }
}

void TDataSetResolver::DoDelete(const TDataPacket& Packet, const TChange& Change) {
  Find(Packet, Change);
  Source()->Delete();
}

// ---- As SQL

AnsiString TSQLResolver::TableName() const {
  WideString Name;
  if (auto* P = dynamic_cast<TDataSetProvider*>(Provider()))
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
  const AnsiString Close = Q == "[" ? "]" : Q;
  if (Name.empty() || Name.find(Close) != AnsiString::npos || Name.find(Q) != AnsiString::npos ||
      Name.find('\0') != AnsiString::npos)
    throw EUpdateError("Invalid name '" + Name + "' in an update", "", 0, 0);
  return Q + Name + Close;
}

namespace {
void AddParam(TParams* Params, const TPacketField& F, const Variant& Value) {
  TParam* P = Params->CreateParam(F.DataType, F.Name, ptInput);
  P->SetValue(Value);
  P->SetDataType(F.DataType);
}
}  // namespace

AnsiString TSQLResolver::GenWhereSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const {
  AnsiString SQL;
  for (size_t I : WhereFields(Packet, Change)) {
    if (!SQL.empty()) SQL += " and ";
    const Variant& Old = Change.Old[I];
    if (VarIsNull(Old) || VarIsEmpty(Old)) {
      SQL += QuoteName(Packet.Fields[I].Name) + " is null";
    } else {
      SQL += QuoteName(Packet.Fields[I].Name) + " = ?";
      AddParam(Params, Packet.Fields[I], Old);
    }
  }
  return " where " + SQL;
}

AnsiString TSQLResolver::GenInsertSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const {
  AnsiString Names, Marks;
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    if (Packet.Fields[I].DataType == ftDataSet) continue;
    TField* S = SourceField(Packet.Fields[I].Name);
    if (S && !S->ProviderFlags().Contains(pfInUpdate)) continue;
    if (VarIsNull(Change.New[I]) || VarIsEmpty(Change.New[I])) continue;
    Names += (Names.empty() ? "" : ", ") + QuoteName(Packet.Fields[I].Name);
    Marks += Marks.empty() ? "?" : ", ?";
    AddParam(Params, Packet.Fields[I], Change.New[I]);
  }
  return "insert into " + QuoteName(TableName()) + " (" + Names + ") values (" + Marks + ")";
}

AnsiString TSQLResolver::GenUpdateSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const {
  AnsiString Set;
  for (size_t I = 0; I < Packet.Fields.size(); ++I) {
    if (VarIsEmpty(Change.New[I]) || Packet.Fields[I].DataType == ftDataSet) continue;
    TField* S = SourceField(Packet.Fields[I].Name);
    if (S && !S->ProviderFlags().Contains(pfInUpdate)) continue;
    Set += (Set.empty() ? "" : ", ") + QuoteName(Packet.Fields[I].Name) + " = ?";
    AddParam(Params, Packet.Fields[I], Change.New[I]);
  }
  if (Set.empty()) return {};
  return "update " + QuoteName(TableName()) + " set " + Set + GenWhereSQL(Packet, Change, Params);
}

AnsiString TSQLResolver::GenDeleteSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const {
  return "delete from " + QuoteName(TableName()) + GenWhereSQL(Packet, Change, Params);
}

void TSQLResolver::Run(const AnsiString& SQL, TParams* Params) {
  if (SQL.empty()) return;
  const Integer Rows = Source()->PSExecuteStatement(SQL, Params);
  if (Rows == 0) throw EUpdateError("Record not found or changed by another user", "", 0, 0);
  if (Rows > 1 && !Provider()->Options().Contains(poAllowMultiRecordUpdates))
    throw EUpdateError("Too many records found", "", 0, 0);
}

void TSQLResolver::DoUpdate(const TDataPacket& Packet, const TChange& Change) {
  TParams P;
  Run(GenUpdateSQL(Packet, Change, &P), &P);
}

void TSQLResolver::DoInsert(const TDataPacket& Packet, const TChange& Change) {
  TParams P;
  const AnsiString SQL = GenInsertSQL(Packet, Change, &P);
  if (Source()->PSExecuteStatement(SQL, &P) != 1) throw EUpdateError("Record not inserted", "", 0, 0);
}

void TSQLResolver::DoDelete(const TDataPacket& Packet, const TChange& Change) {
  TParams P;
  Run(GenDeleteSQL(Packet, Change, &P), &P);
}

void TSQLResolver::BeginUpdate() {
  if (!Source()) DatabaseError("Missing DataSet property", Provider());
  if (!Source()->PSInTransaction()) Source()->PSStartTransaction();
}

void TSQLResolver::EndUpdate(bool Commit) {
  if (Source() && Source()->PSInTransaction()) Source()->PSEndTransaction(Commit);
}

}  // namespace qw
