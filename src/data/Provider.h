// Providers: data packets made from any dataset, and a client's changes applied back through a
// resolver, to the dataset itself (TDataSetResolver) or as SQL statements whose values travel as
// parameters (TSQLResolver). Every record's failure is reported on its own.
#pragma once

#include <memory>

#include "data/DBClient.h"

namespace qw {

QW_ENUM(TProviderOption, poFetchBlobsOnDemand, poFetchDetailsOnDemand, poIncFieldProps, poCascadeDeletes,
        poCascadeUpdates, poReadOnly, poAllowMultiRecordUpdates, poDisableInserts, poDisableEdits, poDisableDeletes,
        poNoReset, poAutoRefresh, poPropogateChanges, poAllowCommandText, poRetainServerOrder, poUseQuoteChar)
QW_SET(TProviderOptions, TProviderOption)
QW_ENUM(TGetRecordOption, grMetaData, grReset, grXML, grXMLUTF8)
QW_SET(TGetRecordOptions, TGetRecordOption)
QW_ENUM(TResolverResponse, rrSkip, rrAbort, rrMerge, rrApply, rrIgnore)
QW_ENUM(TPcktAttrArea, aaFields, aaDataset)

inline constexpr Integer MetaDataOption = 1;
inline constexpr Integer ResetOption = 2;
inline constexpr Integer XMLOption = 4;
inline constexpr Integer XMLUTF8Option = 8;
extern bool InformixLob;

QW_CODED_EXCEPTION(EDSWriter, Exception, Integer, ErrorCode)

class TCustomResolver;
class TUpdateTree;
class TCustomProvider;

/// What owns providers and lists them for its clients (an application server's module): a
/// provider registers with an owner that has it when made, and leaves when it goes.
struct IProviderContainer : IInterface {
  static constexpr GUID IID{"{EEE9FFD4-752F-11D4-80DD-00C04F6BB88C}"};
  virtual void RegisterProvider(TCustomProvider* Prov) = 0;
  virtual void UnRegisterProvider(TCustomProvider* Prov) = 0;
};

QW_EVENT(TBeforeUpdateRecordEvent,
         void(TObject* Sender, TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind, bool& Applied),
         "procedure(Sender: TObject; SourceDS: TDataSet; DeltaDS: TCustomClientDataSet; UpdateKind: TUpdateKind; var "
         "Applied: Boolean) of object");
QW_EVENT(TAfterUpdateRecordEvent,
         void(TObject* Sender, TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind),
         "procedure(Sender: TObject; SourceDS: TDataSet; DeltaDS: TCustomClientDataSet; UpdateKind: TUpdateKind) of "
         "object");
QW_EVENT(TResolverErrorEvent,
         void(TObject* Sender, TCustomClientDataSet* DataSet, EUpdateError* E, TUpdateKind UpdateKind,
              TResolverResponse& Response),
         "procedure(Sender: TObject; DataSet: TCustomClientDataSet; E: EUpdateError; UpdateKind: TUpdateKind; var "
         "Response: TResolverResponse) of object");
QW_EVENT(TGetTableNameEvent, void(TObject* Sender, TDataSet* DataSet, WideString& TableName),
         "procedure(Sender: TObject; DataSet: TDataSet; var TableName: WideString) of object");
QW_EVENT(TProviderDataEvent, void(TObject* Sender, TCustomClientDataSet* DataSet),
         "procedure(Sender: TObject; DataSet: TCustomClientDataSet) of object");
QW_EVENT(TBeforeCommitEvent,
         void(TObject* Sender, TCustomClientDataSet* DeltaDS, Integer ErrorCount, Integer MaxErrors,
              const Variant& ResultVar),
         "procedure(Sender: TObject; DeltaDS: TCustomClientDataSet; ErrorCount, MaxErrors: Integer; const ResultVar: "
         "OleVariant) of object");
QW_EVENT(TDataRequestEvent, Variant(TObject* Sender, Variant Input),
         "function(Sender: TObject; Input: OleVariant): OleVariant of object");
QW_EVENT(TGetDSProps, void(TObject* Sender, TDataSet* DataSet, Variant& Properties),
         "procedure(Sender: TObject; DataSet: TDataSet; out Properties: OleVariant) of object");
QW_EVENT(TGetParamsEvent, void(TDataSet* DataSet, TList* Params),
         "procedure(DataSet: TDataSet; Params: TList) of object");
QW_EVENT(TOnValidate, void(const Variant& Delta), "procedure(const Delta: OleVariant) of object");

/// A client dataset holding a delta or an error packet, as the resolver's events see it.
class TPacketDataSet : public TCustomClientDataSet {
  QW_CLASS(TPacketDataSet, TCustomClientDataSet)
public:
  using TCustomClientDataSet::TCustomClientDataSet;
  /// The kind of change of the active record.
  TUpdateKind UpdateKind() const { return FUpdateKind; }
  void SetUpdateKind(TUpdateKind Value) { FUpdateKind = Value; }
  bool NewValuesModified() const { return FNewValuesModified; }
  bool StreamMetaData() const { return FStreamMetaData; }
  void SetStreamMetaData(bool Value) { FStreamMetaData = Value; }
  bool UseCurValues() const { return FUseCurValues; }
  void SetUseCurValues(bool Value) { FUseCurValues = Value; }
  /// Whether current values were given to the active record (AssignCurValues).
  bool HasCurValues() const { return !FCurValues.Values.empty(); }
  bool HasMergeConflicts() const { return false; }
  /// Gives the active record the values Source holds now, field by field of the same name, as
  /// its fields' CurValue; fields Source lacks read as Null.
  void AssignCurValues(TDataSet* Source);
  /// Starts looking at the active record: drops the current values given for the last one and,
  /// with CheckModified, answers in NewValuesModified whether any field's new value differs from
  /// its old one.
  void InitAltRecBuffers(bool CheckModified = true);

protected:
  TRecordBuffer* GetStateBuffer(TDataSetState State) const override;

private:
  mutable TRecordBuffer FCurValues;
  TUpdateKind FUpdateKind = ukModify;
  bool FNewValuesModified = false;
  bool FStreamMetaData = true;
  bool FUseCurValues = false;
};

/// Writes the data packets of a dataset.
class TCustomPacketWriter : public TObject {
  QW_CLASS(TCustomPacketWriter, TObject)
public:
  TCustomPacketWriter() = default;
  void AddAttribute(TPcktAttrArea Area, std::string_view ParamName, const Variant& Value, bool IncludeInDelta);

protected:
  std::vector<TDataPacket::TParam> FAttributes;
};

/// What the writer knows of one column of a packet.
struct TPutFieldInfo {
  Integer FieldNo = 0;
  TField* Field = nullptr;
  TDataSet* DataSet = nullptr;
  Integer Size = 0;
  bool IsDetail = false;
  bool Opened = false;
  Integer LocalFieldIndex = 0;
};
using TInfoArray = std::vector<TPutFieldInfo>;

/// Writes a packet in steps: the columns (WriteMetaData, a column each through AddColumn, then
/// the constraints and the dataset's attributes), then the records (WriteDataSet).
class TDataPacketWriter : public TCustomPacketWriter {
  QW_CLASS(TDataPacketWriter, TCustomPacketWriter)
public:
  TGetRecordOptions PacketOptions() const { return FPacketOptions; }
  void SetPacketOptions(TGetRecordOptions Value) { FPacketOptions = Value; }
  TProviderOptions Options() const { return FOptions; }
  void SetOptions(TProviderOptions Value) { FOptions = Value; }
  bool Constraints() const { return FConstraints; }
  void SetConstraints(bool Value) { FConstraints = Value; }

  /// Adds the column of Info's field (a nested dataset's column for a detail).
  virtual void AddColumn(const TPutFieldInfo& Info);
  /// With Constraints on, each field's own constraint goes with the packet as the attribute
  /// "<field>.CustomConstraint".
  virtual void AddConstraints(TDataSet* DataSet);
  /// The attributes given with AddAttribute.
  virtual void AddDataSetAttributes(TDataSet* DataSet);
  /// A detail's records travel inside its master's rows: there are no links to write.
  virtual void AddFieldLinks(const TInfoArray& Info) { (void)Info; }
  /// The client builds its own indexes: the packet carries none.
  virtual void AddIndexDefs(TDataSet* DataSet, const TInfoArray& Info) {
    (void)DataSet;
    (void)Info;
  }
  /// The columns of DataSet's data fields and nested details; Info answers one entry per column.
  virtual void WriteMetaData(TDataSet* DataSet, TInfoArray& Info, bool IsReference = false);
  /// The records from DataSet's current one on, at most RecsOut of them (-1: all); answers how
  /// many were written.
  virtual Integer WriteDataSet(TDataSet* DataSet, TInfoArray& Info, Integer RecsOut);
  /// The whole packet: the columns, when not written yet, and the records.
  virtual void GetDataPacket(TDataSet* DataSet, Integer& RecsOut, Variant& Data);
  Variant GetDataPacket(TDataSet* DataSet, Integer& RecsOut) {
    Variant Data;
    GetDataPacket(DataSet, RecsOut, Data);
    return Data;
  }
  /// Forgets the packet written so far and the attributes given.
  void Reset() {
    FAttributes.clear();
    FPacket = {};
    FMetaWritten = false;
  }
  void AddAttributes(const std::vector<TDataPacket::TParam>& List) {
    FAttributes.insert(FAttributes.end(), List.begin(), List.end());
  }

private:
  TGetRecordOptions FPacketOptions;
  TProviderOptions FOptions;
  bool FConstraints = true;
  bool FMetaWritten = false;
  TDataPacket FPacket;
};

/// Reads records into data packets and applies the changes of a client. Each public call runs
/// between its Before and After events, which share the caller's OwnerData.
class TCustomProvider : public TComponent {
  QW_CLASS(TCustomProvider, TComponent)
public:
  explicit TCustomProvider(TComponent* AOwner);
  ~TCustomProvider() override;
  /// Records from the first on (Count: -1 for all); RecsOut answers how many.
  virtual Variant GetRecords(Integer Count, Integer& RecsOut, Integer Options, std::string_view CommandText = {},
                             TParams* Params = nullptr);
  /// Applies a delta; answers the packet of the records that failed, each with its error.
  virtual Variant ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount);
  virtual void GetParams(TParams* Params) { (void)Params; }
  /// The provider's parameters of the given types as a packet.
  Variant GetParams(TParamTypes Types = AllParamTypes);
  virtual Variant DataRequest(const Variant& Input);
  Variant RowRequest(const Variant& Row, Integer RequestType);
  void Execute(std::string_view CommandText, TParams* Params);
  Variant Data();
  bool Exported() const { return FExported; }
  void SetExported(bool Value) { FExported = Value; }

  TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates, BeforeGetRecords, AfterGetRecords, BeforeRowRequest,
      AfterRowRequest, BeforeExecute, AfterExecute, BeforeGetParams, AfterGetParams;
  /// Answers DataRequest (without a handler the input comes back).
  TDataRequestEvent OnDataRequest;

  // The steps of the calls above; descendants replace the Internal ones.
  virtual Variant InternalGetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                     std::string_view CommandText, TParams* Params) = 0;
  virtual Variant InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) = 0;
  virtual Variant InternalRowRequest(const Variant& Row, Integer RequestType) {
    (void)RequestType;
    return Row;
  }
  virtual void InternalExecute(std::string_view CommandText, TParams* Params) {
    (void)CommandText;
    (void)Params;
  }
  virtual Variant InternalGetParams(TParamTypes Types = AllParamTypes);
  virtual Variant DoApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) {
    return InternalApplyUpdates(Delta, MaxErrors, ErrorCount);
  }
  virtual Variant DoGetRecords(Integer Count, Integer& RecsOut, Integer Options, std::string_view CommandText,
                               TParams* Params) {
    return InternalGetRecords(Count, RecsOut, TGetRecordOptions::FromInteger(Cardinal(Options)), CommandText, Params);
  }
  virtual void DoBeforeApplyUpdates(Variant& OwnerData) { Fire(BeforeApplyUpdates, OwnerData); }
  virtual void DoAfterApplyUpdates(Variant& OwnerData) { Fire(AfterApplyUpdates, OwnerData); }
  virtual void DoBeforeGetRecords(Variant& OwnerData) { Fire(BeforeGetRecords, OwnerData); }
  virtual void DoAfterGetRecords(Variant& OwnerData) { Fire(AfterGetRecords, OwnerData); }
  virtual void DoBeforeRowRequest(Variant& OwnerData) { Fire(BeforeRowRequest, OwnerData); }
  virtual void DoAfterRowRequest(Variant& OwnerData) { Fire(AfterRowRequest, OwnerData); }
  virtual void DoBeforeExecute(Variant& OwnerData) { Fire(BeforeExecute, OwnerData); }
  virtual void DoAfterExecute(Variant& OwnerData) { Fire(AfterExecute, OwnerData); }
  virtual void DoBeforeGetParams(Variant& OwnerData) { Fire(BeforeGetParams, OwnerData); }
  virtual void DoAfterGetParams(Variant& OwnerData) { Fire(AfterGetParams, OwnerData); }

private:
  void Fire(const TRemoteEvent& Event, Variant& OwnerData) {
    if (Event.Assigned()) Event(this, OwnerData);
  }
  bool FExported = true;
};

class TBaseProvider : public TCustomProvider {
  QW_CLASS(TBaseProvider, TCustomProvider)
public:
  explicit TBaseProvider(TComponent* AOwner);
  ~TBaseProvider() override;
  TCustomResolver* Resolver();
  TProviderOptions Options() const { return FOptions; }
  void SetOptions(TProviderOptions Value) { FOptions = Value; }
  TUpdateMode UpdateMode() const { return FUpdateMode; }
  void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }

  TBeforeUpdateRecordEvent BeforeUpdateRecord;
  TAfterUpdateRecordEvent AfterUpdateRecord;
  TResolverErrorEvent OnUpdateError;
  TGetTableNameEvent OnGetTableName;
  TBeforeCommitEvent BeforeCommit;
  TProviderDataEvent OnGetData;

  // The steps of resolving, each firing its event.
  virtual void DoBeforeUpdateRecord(TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind,
                                    bool& Applied);
  virtual void DoAfterUpdateRecord(TDataSet* SourceDS, TCustomClientDataSet* DeltaDS, TUpdateKind UpdateKind);
  /// Before the changes are committed, with the number of records that failed.
  virtual void DoBeforeCommit(TCustomClientDataSet* DeltaDS, Integer ErrorCount, Integer MaxErrors,
                              const Variant& ResultVar);
  /// Lets OnGetData see (and change) the records of a packet before it goes out.
  virtual void DoOnGetData(Variant& Data);
  /// The packet of GetRecords, its records passed through OnGetData.
  Variant DoGetRecords(Integer Count, Integer& RecsOut, Integer Options, std::string_view CommandText,
                       TParams* Params) override;
  /// Moves Source to the record whose key fields (those flagged pfInKey, else all of Delta's)
  /// hold Delta's values.
  bool LocateRecord(TDataSet* Source, TDataSet* Delta);
  /// Writes Delta's values (only the key fields, or only the blobs, when asked) into Source's
  /// active record.
  void UpdateRecord(TDataSet* Source, TDataSet* Delta, bool BlobsOnly, bool KeyOnly);
  /// A packet of the provider's records, as GetRecords makes it before OnGetData sees it.
  void CreateDataPacket(TGetRecordOptions PacketOpts, TProviderOptions ProvOpts, Integer& RecsOut, Variant& Data);

protected:
  virtual std::unique_ptr<TCustomResolver> CreateResolver() = 0;
  /// The dataset changes are applied to.
  virtual TDataSet* SourceDataSet() const = 0;
  Variant InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) override;
  Variant InternalRowRequest(const Variant& Row, Integer RequestType) override;
  void ResetResolver() { FResolver.reset(); }
  friend class TCustomResolver;

private:
  std::unique_ptr<TCustomResolver> FResolver;
  TProviderOptions FOptions;
  TUpdateMode FUpdateMode = upWhereAll;
};

/// The provider of any dataset.
class TDataSetProvider : public TBaseProvider {
  QW_CLASS(TDataSetProvider, TBaseProvider)
public:
  explicit TDataSetProvider(TComponent* AOwner);
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  /// With this set, changes are applied to the dataset itself rather than as SQL statements.
  bool ResolveToDataSet() const { return FResolveToDataSet; }
  void SetResolveToDataSet(bool Value);
  TParams* Params() const { return FParams.get(); }
  void GetParams(TParams* Params) override;
  using TBaseProvider::GetParams;
  /// The table changes go to: OnGetTableName's answer, else the dataset's own.
  virtual void DoGetTableName(TDataSet* DataSet, WideString& TableName);
  /// Runs the dataset's command text (poAllowCommandText must allow a client's).
  void SetCommandText(const AnsiString& CommandText);
  /// Gives the dataset the parameters of a packet.
  void SetParams(const Variant& Values);
  /// The attributes the packets of DataSet carry: OnGetDataSetProperties answers an array of
  /// (name, value[, include in delta]) arrays. A malformed answer is refused (EDatabaseError).
  virtual void DoGetProviderAttributes(TDataSet* DataSet, std::vector<TDataPacket::TParam>& List);
  /// The source dataset moved to the record Delta's active record changes (found by the key
  /// fields, as LocateRecord finds it), nullptr when no record holds it.
  TDataSet* GetDataSetFromDelta(TUpdateTree* ATree, TDataSet* Source, TDataSet* Delta, TUpdateMode Mode);
  TGetDSProps OnGetDataSetProperties;
  /// The error of the change being applied while it is handled (OnUpdateError), else nil.
  Exception* ActiveUpdateException() const { return FActiveUpdateException; }
  void SetActiveUpdateException(Exception* Value) { FActiveUpdateException = Value; }
  /// A value the provider's owner keeps with it.
  const Variant& OwnerData() const { return FOwnerData; }
  void SetOwnerData(const Variant& Value) { FOwnerData = Value; }
  /// Where the attributes handed to a script's list live until the next call.
  TParams* AttributeParams();

protected:
  Variant InternalGetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                             std::string_view CommandText, TParams* Params) override;
  std::unique_ptr<TCustomResolver> CreateResolver() override;
  TDataSet* SourceDataSet() const override { return FDataSet; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TDataSet* FDataSet = nullptr;
  std::unique_ptr<TParams> FParams, FAttributeParams;
  bool FResolveToDataSet = false;
  Exception* FActiveUpdateException = nullptr;
  Variant FOwnerData;
};

/// The provider's older name, kept for the forms and scripts that still use it.
class TProvider : public TDataSetProvider {
  QW_CLASS(TProvider, TDataSetProvider)
public:
  using TDataSetProvider::TDataSetProvider;
};

/// One change of a delta: the original values (Null for an insert) and the new ones (Empty:
/// unchanged), and the row of the delta that reports it.
struct TDeltaChange {
  TUpdateKind Kind = ukModify;
  std::vector<Variant> Old, New;
  size_t Row = 0;
};

/// The changes of one dataset in a delta, with a tree per nested dataset of its records. Delta
/// shows the change being applied as one record (its new values; a modification's original ones
/// as old values).
class TUpdateTree : public TObject {
  QW_CLASS(TUpdateTree, TObject)
public:
  TUpdateTree(TUpdateTree* AParent, TCustomResolver* AResolver);
  ~TUpdateTree() override;
  /// The parent or the resolver has been freed (a tree a script made for them): the tree refuses
  /// what needs them from then on.
  void ParentFreed() { FParent.Release(); }
  void ResolverFreed() { FResolver.Release(); }
  TUpdateTree* Parent() const { return FParent; }
  TCustomResolver* Resolver() const { return FResolver; }
  TDataSet* Source() const { return FSource; }
  void SetSource(TDataSet* Value) { FSource = Value; }
  TPacketDataSet* Delta() const { return FDelta; }
  void SetDelta(TPacketDataSet* Value) { FDelta = Value; }
  /// The records that failed, each with its error, once one has (nil before).
  TPacketDataSet* ErrorDS() const { return FErrorDS; }
  void SetErrorDS(TPacketDataSet* Value) { FErrorDS = Value; }
  Integer DetailCount() const { return Integer(FDetails.size()); }
  /// EListError for an index out of range.
  TUpdateTree* Details(Integer Index) const;
  /// Whether a change of this tree or of a detail's failed.
  bool HasErrors() const;
  bool IsNested() const { return FParent != nullptr; }
  const WideString& Name() const { return FName; }
  void SetName(const WideString& Value) { FName = Value; }
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }

  /// Forgets the delta, the errors and the details.
  void Clear();
  /// The dataset the changes go to; each detail's is the nested detail dataset of its name.
  void InitData(TDataSet* ASource);
  /// Reads a delta packet (EDatabaseError for one that is not), positioned on its first change;
  /// a detail tree per nested dataset.
  void InitDelta(const Variant& ADelta);
  /// Applies the changes one by one through the resolver; false when one failed.
  bool DoUpdates();
  /// Records E as the error of the change being applied.
  void InitErrorPacket(EUpdateError* E, TResolverResponse Response);
  /// Moves the source to the record of the change being applied (foRecord), so its values are
  /// the ones of the data store.
  void RefreshData(TFetchOptions Options);

  // What the resolver works from.
  const TDataPacket& Packet() const { return FPacket; }
  const std::vector<TDeltaChange>& Changes() const { return FChanges; }
  /// The change being applied (EDatabaseError when there is none).
  const TDeltaChange& Change() const;
  /// Makes the Index-th change the one being applied.
  void SelectChange(size_t Index);
  /// The errors by row of the packet (empty message: none), and the rows applied.
  const std::vector<std::pair<AnsiString, Integer>>& Errors() const { return FErrors; }
  Integer ErrorCount() const { return FErrorCount; }
  void MarkApplied() { FApplied.at(Change().Row) = true; }
  bool Applied(size_t Row) const { return FApplied[Row]; }
  /// The error packet: the delta with each failed row's error.
  Variant ErrorPacket() const;

private:
  TOwnerRef<TUpdateTree, EDatabaseError> FParent;
  TOwnerRef<TCustomResolver, EDatabaseError> FResolver;
  TDataSet* FSource = nullptr;
  TPacketDataSet* FDelta = nullptr;
  TPacketDataSet* FErrorDS = nullptr;
  std::unique_ptr<TPacketDataSet> FOwnDelta, FOwnErrorDS;
  WideString FName;
  void* FData = nullptr;
  TDataPacket FPacket;
  std::vector<TDeltaChange> FChanges;
  size_t FCurrent = size_t(-1);
  std::vector<std::pair<AnsiString, Integer>> FErrors;
  std::vector<bool> FApplied;
  Integer FErrorCount = 0;
  std::vector<std::unique_ptr<TUpdateTree>> FDetails;
};

/// Applies a delta record by record; a record that fails is reported and the others go on,
/// unless more than MaxErrors failed (MaxErrors -1: any number), when nothing is kept.
class TCustomResolver : public TPersistent {
  QW_CLASS(TCustomResolver, TPersistent)
public:
  explicit TCustomResolver(TBaseProvider* AProvider)
      : FProvider(AProvider, "The provider of this resolver has been freed") {}
  ~TCustomResolver() override;
  /// The provider has been freed (a resolver a script made for it): the resolver refuses from
  /// then on.
  void OwnerFreed() { FProvider.Release(); }
  TBaseProvider* Provider() const { return FProvider; }
  /// The tree of the delta being applied (nil outside ApplyUpdates).
  TUpdateTree* UpdateTree() const { return FUpdateTree.get(); }
  virtual Variant ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount);
  /// A packet of the source record Row (a packet of one record's key values) names, or Row
  /// itself without foRecord, foBlobs or foDetails; EUpdateError when no record holds those values.
  virtual Variant RowRequest(const Variant& Row, TFetchOptions Options);

  // The steps of applying, each a place for descendants to change.
  /// After a change failed with E: answers true when the change is to be tried again (the
  /// provider's OnUpdateError corrected it); otherwise logs the error and counts it, an abort
  /// bringing MaxErrors down to 0.
  virtual bool HandleUpdateError(TUpdateTree* Tree, EUpdateError* E, Integer& MaxErrors, Integer& ErrorCount);
  /// The change being applied went through.
  virtual void LogUpdateRecord(TUpdateTree* Tree) { Tree->MarkApplied(); }
  virtual void LogUpdateError(TUpdateTree* Tree, EUpdateError* E, TResolverResponse Response) {
    Tree->InitErrorPacket(E, Response);
  }
  virtual void BeginUpdate() {}
  virtual void EndUpdate(bool Commit) { (void)Commit; }
  /// Each kind of change as a descendant applies it (EAbstractError here).
  virtual void DoUpdate(TUpdateTree* Tree);
  virtual void DoDelete(TUpdateTree* Tree);
  virtual void DoInsert(TUpdateTree* Tree);
  /// Where a conflicting record's current values would be read: moves the source to it.
  virtual void InitializeConflictBuffer(TUpdateTree* Tree);
  /// Releases what InitTreeData kept with the tree and its details.
  virtual void FreeTreeData(TUpdateTree* Tree);
  /// Gives ADelta's fields the provider flags of the source fields of their names, so the
  /// key fields are known on both.
  virtual void InitKeyFields(TUpdateTree* Tree, TPacketDataSet* ADelta);
  /// Prepares the tree and its details before their changes are applied.
  virtual void InitTreeData(TUpdateTree* Tree);
  /// Before a tree's changes are applied.
  virtual void InternalBeforeResolve(TUpdateTree* Tree) { (void)Tree; }
  /// Applies the tree's change being applied, with the provider's events around it; false when
  /// it failed (and was logged).
  virtual bool InternalUpdateRecord(TUpdateTree* Tree);

protected:
  /// The dataset being resolved to: the tree's, else the provider's.
  TDataSet* Source() const;
  /// The fields (by packet column) that find the record of the tree's change under the
  /// provider's update mode.
  std::vector<size_t> WhereFields(TUpdateTree* Tree, TUpdateMode Mode) const;
  TField* SourceField(const AnsiString& Name) const;

private:
  friend class TUpdateTree;
  /// Applies the nested deltas of the tree's change to the detail datasets they came from.
  void ResolveDetails(TUpdateTree* Tree);
  TOwnerRef<TBaseProvider, EDatabaseError> FProvider;
  std::unique_ptr<TUpdateTree> FUpdateTree;
  TUpdateTree* FActive = nullptr;
  Integer FMaxErrors = -1, FErrorCount = 0;
};

/// Applies changes to the provider's dataset: finds the record and edits, inserts or deletes it.
class TDataSetResolver : public TCustomResolver {
  QW_CLASS(TDataSetResolver, TCustomResolver)
public:
  using TCustomResolver::TCustomResolver;
  void DoUpdate(TUpdateTree* Tree) override;
  void DoInsert(TUpdateTree* Tree) override;
  void DoDelete(TUpdateTree* Tree) override;
  void BeginUpdate() override;
  void EndUpdate(bool Commit) override;

private:
  void Find(TUpdateTree* Tree);
};

/// Applies changes as SQL statements the dataset runs (PSExecuteStatement): every value is a
/// parameter, so no value can change what a statement does.
class TSQLResolver : public TCustomResolver {
  QW_CLASS(TSQLResolver, TCustomResolver)
public:
  using TCustomResolver::TCustomResolver;
  TDataSetProvider* GetProvider() const;
  /// The statements of the tree's change into SQL (replacing its lines), their values added to
  /// Params in placeholder order. Alias, when given, qualifies the column names.
  void GenWhereSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, TUpdateMode Mode, const AnsiString& Alias);
  void GenInsertSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params);
  void GenDeleteSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias);
  void GenUpdateSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias);
  /// The select of the record of the tree's change, found as Mode says.
  void GenSelectSQL(TUpdateTree* Tree, TStrings* SQL, TParams* Params, const AnsiString& Alias,
                    TUpdateMode Mode = upWhereKeyOnly);
  /// Whether Field's value is written (pfInUpdate) and found (pfInWhere, pfInKey) under Mode.
  bool UseFieldInUpdate(TField* Field) const;
  bool UseFieldInWhere(TField* Field, TUpdateMode Mode) const;
  /// Generates the statement of the tree's change and runs it.
  void InternalDoUpdate(TUpdateTree* Tree, TUpdateKind UpdateKind);
  /// Runs a statement that changes one record: EUpdateError when it changed none, or more than
  /// one without poAllowMultiRecordUpdates.
  virtual void DoExecSQL(TStrings* SQL, TParams* Params);
  /// The datasets here run statements without answering rows: refreshing values from a select
  /// is refused (EUpdateError).
  virtual void DoGetValues(TStrings* SQL, TParams* Params, TDataSet* DataSet);
  /// A quoted name, refused (EUpdateError) when the name holds the quote character.
  AnsiString QuoteName(const AnsiString& Name) const;
  AnsiString TableName() const;

  void DoUpdate(TUpdateTree* Tree) override { InternalDoUpdate(Tree, ukModify); }
  void DoInsert(TUpdateTree* Tree) override { InternalDoUpdate(Tree, ukInsert); }
  void DoDelete(TUpdateTree* Tree) override { InternalDoUpdate(Tree, ukDelete); }
  void BeginUpdate() override;
  void EndUpdate(bool Commit) override;

private:
  AnsiString WhereText(TUpdateTree* Tree, TParams* Params, TUpdateMode Mode, const AnsiString& Alias) const;
  AnsiString Column(const AnsiString& Alias, const AnsiString& Name) const;
};

/// The provider as an application server of one process.
class TLocalAppServer : public TObject {
  QW_CLASS(TLocalAppServer, TObject)
public:
  explicit TLocalAppServer(TCustomProvider* AProvider) : FProvider(AProvider) {}
  TCustomProvider* Provider() const { return FProvider; }

private:
  TCustomProvider* FProvider;
};

}  // namespace qw
