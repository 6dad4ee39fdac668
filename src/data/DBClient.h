// The client dataset: records in memory with a change log, indexes, ranges and keys, filters,
// aggregates, master-detail links, clones of its cursor, and data packets loaded from and saved to
// files (the XML packet format), or fetched from and applied back through a provider.
#pragma once

#include <memory>
#include <vector>

#include "base/OwnerRef.h"
#include "data/DB.h"
#include "data/DataPacket.h"

namespace qw {

class TCustomClientDataSet;
class TCustomProvider;
class TAggregates;

QW_ENUM(TDataPacketFormat, dfBinary, dfXML, dfXMLUTF8)
QW_ENUM(TReconcileAction, raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh)
QW_ENUM(TDataSetOption, doDisableInserts, doDisableDeletes, doDisableEdits, doNoResetCall)
QW_SET(TDataSetOptions, TDataSetOption)
QW_ENUM(TFetchOption, foRecord, foBlobs, foDetails)
QW_SET(TFetchOptions, TFetchOption)

inline constexpr TParamTypes AllParamTypes{ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult};
inline constexpr Integer AllRecords = -1;

/// The parameters whose types are among Types as a Variant array (Null when there are none): one
/// array per parameter of its name, value, data type, parameter type, size, precision and scale.
Variant PackageParams(TParams* Params, TParamTypes Types = AllParamTypes);
/// Replaces Dest's parameters by those packed in Source; an element that is no such array, or
/// names a type out of range, is refused (EDatabaseError "Invalid parameter packet").
void UnpackParams(const Variant& Source, TParams* Dest);

/// An error of the client's data packets, with the code of the failure.
class EDBClient : public EDatabaseError {
  QW_CLASS(EDBClient, EDatabaseError)
public:
  EDBClient(AnsiString Message, Word ErrorCode) : EDatabaseError(std::move(Message)), ErrorCode(ErrorCode) {}
  Word ErrorCode = 0;
};
/// An update the provider could not apply, as the reconcile handler sees it.
class EReconcileError : public EDBClient {
  QW_CLASS(EReconcileError, EDBClient)
public:
  EReconcileError(AnsiString NativeError, AnsiString Context, Word ErrorCode, Word PreviousError)
      : EDBClient(std::move(NativeError), ErrorCode), Context(std::move(Context)), PreviousError(PreviousError) {}
  AnsiString Context;
  Word PreviousError = 0;
};

QW_EVENT(TReconcileErrorEvent,
         void(TCustomClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind, TReconcileAction& Action),
         "procedure(DataSet: TCustomClientDataSet; E: EReconcileError; UpdateKind: TUpdateKind; var Action: "
         "TReconcileAction) of object");
class TAggregate;
QW_EVENT(TAggUpdateEvent, void(TAggregate* Agg), "procedure(Agg: TAggregate) of object");
QW_EVENT(TGetUsernameEvent, void(TObject* Sender, AnsiString& Username),
         "procedure(Sender: TObject; var Username: string) of object");
QW_EVENT(TRemoteEvent, void(TObject* Sender, Variant& OwnerData),
         "procedure(Sender: TObject; var OwnerData: OleVariant) of object");

/// A summary value over the records of a client dataset: "Sum(Amount)", "Max(Date) - Min(Date)".
class TAggregate : public TCollectionItem {
  QW_CLASS(TAggregate, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  /// An aggregate of Aggregates over ADataSet (nil: the dataset the collection belongs to). Its
  /// maker tells it OwnerFreed when ADataSet is freed first (a script's aggregate is told).
  TAggregate(TAggregates* Aggregates, TCustomClientDataSet* ADataSet);
  const AnsiString& Expression() const { return FExpression; }
  void SetExpression(const AnsiString& Value) { FExpression = Value; }
  const AnsiString& AggregateName() const { return FAggregateName; }
  void SetAggregateName(const AnsiString& Value) { FAggregateName = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool InUse() const { return FActive; }
  void SetInUse(bool Value) { FActive = Value; }
  TCustomClientDataSet* DataSet() const;
  /// The dataset it was made for has been freed.
  void OwnerFreed() { FDataSet.Release(); }
  TFieldType DataType() const;
  Integer DataSize() const { return 8; }
  void* AggHandle() const { return FAggHandle; }
  void SetAggHandle(void* Value) { FAggHandle = Value; }
  /// The value over the records in view (the range, the filter and the master's link apply);
  /// Null while the aggregate or the dataset's aggregates are inactive.
  Variant Value() const;

protected:
  AnsiString GetDisplayName() override { return FAggregateName.empty() ? FExpression : FAggregateName; }

private:
  AnsiString FExpression, FAggregateName;
  // The dataset it was made for (nil: its collection's); nil again once that has been freed.
  TOwnerRef<TCustomClientDataSet> FDataSet{nullptr, "The dataset of this aggregate has been freed"};
  void* FAggHandle = nullptr;
  bool FActive = false;
  bool FVisible = true;
};

class TAggregates : public TCollection {
  QW_CLASS(TAggregates, TCollection)
public:
  explicit TAggregates(TPersistent* Owner);
  /// The owner has been freed (aggregates a script made for it): they have none from then on.
  void OwnerFreed() { FOwner = nullptr; }
  TAggregate* Items(Integer Index) const { return static_cast<TAggregate*>(TCollection::Items(Index)); }
  TAggregate* Add() { return static_cast<TAggregate*>(TCollection::Add()); }
  TAggregate* Find(std::string_view DisplayName) const;
  Integer IndexOf(std::string_view DisplayName) const;
  TPersistent* GetOwner() override { return FOwner; }

private:
  TPersistent* FOwner;
};

/// The client dataset's records, shared by the clones of one cursor.
struct TClientStore;

/// An in-memory dataset with a change log.
/// The calls of an application server, each naming the provider it goes to.
struct IAppServer {
  virtual ~IAppServer() = default;
  virtual Variant AS_ApplyUpdates(const AnsiString& ProviderName, const Variant& Delta, Integer MaxErrors,
                                  Integer& ErrorCount, Variant& OwnerData) = 0;
  virtual Variant AS_GetRecords(const AnsiString& ProviderName, Integer Count, Integer& RecsOut, Integer Options,
                                const AnsiString& CommandText, Variant& Params, Variant& OwnerData) = 0;
  virtual Variant AS_DataRequest(const AnsiString& ProviderName, const Variant& Data) = 0;
  virtual Variant AS_GetProviderNames() = 0;
  virtual Variant AS_GetParams(const AnsiString& ProviderName, Variant& OwnerData) = 0;
  virtual Variant AS_RowRequest(const AnsiString& ProviderName, const Variant& Row, Integer RequestType,
                                Variant& OwnerData) = 0;
  virtual void AS_Execute(const AnsiString& ProviderName, const AnsiString& CommandText, Variant& Params,
                          Variant& OwnerData) = 0;
};

/// A connection to an application server whose providers client datasets use by name.
class TCustomRemoteServer : public TCustomConnection {
  QW_CLASS(TCustomRemoteServer, TCustomConnection)
public:
  using TCustomConnection::TCustomConnection;
  /// The server, connecting first.
  virtual IAppServer* GetServer() = 0;
  /// The names of the servers the connection can reach.
  virtual Variant GetServerList() { return Unassigned(); }
  TGetUsernameEvent OnGetUsername;
};

/// A remote server that stands for another one, its Connection.
class TConnectionBroker : public TCustomRemoteServer {
  QW_CLASS(TConnectionBroker, TCustomRemoteServer)
public:
  using TCustomRemoteServer::TCustomRemoteServer;
  TCustomRemoteServer* Connection() const { return FConnection; }
  void SetConnection(TCustomRemoteServer* Value);
  IAppServer* GetServer() override;
  Variant GetServerList() override { return FConnection ? FConnection->GetServerList() : Unassigned(); }

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return FConnection && FConnection->Connected(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomRemoteServer* FConnection = nullptr;
};

class TCustomClientDataSet : public TDataSet {
  QW_CLASS(TCustomClientDataSet, TDataSet)
public:
  explicit TCustomClientDataSet(TComponent* AOwner);
  ~TCustomClientDataSet() override;

  /// Makes an empty dataset of FieldDefs (or of the persistent fields) and opens it.
  void CreateDataSet();
  void EmptyDataSet();

  // Indexes
  const AnsiString& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const AnsiString& Value);
  const AnsiString& IndexName() const { return FIndexName; }
  void SetIndexName(const AnsiString& Value);
  TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
  TIndexDefs* PSGetIndexDefs() const override { return FIndexDefs.get(); }
  void AddIndex(std::string_view Name, std::string_view Fields, TIndexOptions Options, std::string_view DescFields = {},
                std::string_view CaseInsFields = {}, Integer GroupingLevel = 0);
  void DeleteIndex(std::string_view Name);
  void GetIndexNames(TStrings* List) const;
  Integer IndexFieldCount() const;
  TField* IndexFields(Integer Index) const;
  Integer GroupingLevel() const;
  /// Where the active record stands in its group of the index at Level.
  TGroupPosInds GetGroupState(Integer Level) const;

  // Keys and ranges
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(std::span<const Variant> KeyValues);
  void FindNearest(std::span<const Variant> KeyValues);
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(std::span<const Variant> StartValues, std::span<const Variant> EndValues);
  bool KeyExclusive() const;
  void SetKeyExclusive(bool Value);
  Integer KeyFieldCount() const;
  void SetKeyFieldCount(Integer Value);
  Word KeySize() const { return 0; }

  // The change log
  Integer ChangeCount() const;
  bool LogChanges() const { return FLogChanges; }
  void SetLogChanges(bool Value) { FLogChanges = Value; }
  Integer SavePoint() const { return ChangeCount(); }
  void SetSavePoint(Integer Value);
  /// Undoes the last change (of any record); with FollowChange the cursor goes to its record.
  bool UndoLastChange(bool FollowChange);
  /// Undoes every change of the active record.
  void RevertRecord();
  /// Takes every change as the original data: the log empties, deleted records go.
  void MergeChangeLog();
  void CancelUpdates();
  /// The changes as a data packet (original and changed records with their states).
  Variant Delta() const;
  TUpdateStatusSet StatusFilter() const { return FStatusFilter; }
  void SetStatusFilter(TUpdateStatusSet Value);
  /// Sends the changes to the provider; answers the number of errors, each reconciled through
  /// OnReconcileError (no more than MaxErrors; -1 for any number).
  Integer ApplyUpdates(Integer MaxErrors);
  /// Reconciles a provider's answer: the records it names failed, the others are merged.
  bool Reconcile(const Variant& Results);

  // Data packets
  Variant Data() const;
  void SetData(const Variant& Value);
  AnsiString XMLData() const;
  void SetXMLData(const AnsiString& Value);
  Integer DataSize() const;
  void AppendData(const Variant& Data, bool HitEOF);
  void LoadFromFile(std::string_view FileName = {});
  void SaveToFile(std::string_view FileName = {}, TDataPacketFormat Format = dfBinary);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream, TDataPacketFormat Format = dfBinary);
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }

  // The provider
  const AnsiString& ProviderName() const { return FProviderName; }
  void SetProviderName(const AnsiString& Value);
  /// The provider to fetch from and apply to (found by ProviderName among the owner's components
  /// when not set).
  void SetProvider(TComponent* Provider);
  TCustomProvider* Provider() const;
  bool HasAppServer() const { return Provider() != nullptr; }
  /// The remote server whose provider ProviderName names (instead of a provider of the owner).
  TCustomRemoteServer* RemoteServer() const { return FRemoteServer; }
  void SetRemoteServer(TCustomRemoteServer* Value);
  TCustomRemoteServer* GetRemoteServer() const { return FRemoteServer; }
  TConnectionBroker* ConnectionBroker() const { return dynamic_cast<TConnectionBroker*>(FRemoteServer); }
  void SetConnectionBroker(TConnectionBroker* Value) { SetRemoteServer(Value); }
  /// The application server of the remote server (connecting it), nullptr without one.
  IAppServer* GetAppServer() const;
  Integer PacketRecords() const { return FPacketRecords; }
  void SetPacketRecords(Integer Value) { FPacketRecords = Value; }
  const AnsiString& CommandText() const { return FCommandText; }
  void SetCommandText(const AnsiString& Value) { FCommandText = Value; }
  TParams* Params() const { return FParams.get(); }
  bool FetchOnDemand() const { return FFetchOnDemand; }
  void SetFetchOnDemand(bool Value) { FFetchOnDemand = Value; }
  void FetchParams();
  /// Asks the provider for the active record again (its key values, or all its values without
  /// key fields, find it), between the row-request events: RefreshRecord takes all its values,
  /// FetchBlobs its blobs, FetchDetails its nested datasets. The record must have no pending change.
  void FetchBlobs() { FetchRow(TFetchOptions{foBlobs}); }
  void FetchDetails() { FetchRow(TFetchOptions{foDetails}); }
  void RefreshRecord() { FetchRow(TFetchOptions{foRecord}); }
  Integer GetNextPacket();
  Variant GetOptionalParam(std::string_view ParamName) const;
  void SetOptionalParam(std::string_view ParamName, const Variant& Value, bool IncludeInDelta = false);
  TDataSetOptions Options() const { return FOptions; }
  void SetOptions(TDataSetOptions Value) { FOptions = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  // Aggregates
  TAggregates* Aggregates() const { return FAggregates.get(); }
  bool AggregatesActive() const { return FAggregatesActive; }
  void SetAggregatesActive(bool Value) { FAggregatesActive = Value; }

  // Master-detail
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* Value);
  const AnsiString& MasterFields() const;
  void SetMasterFields(const AnsiString& Value);

  // Clones
  /// Shares Source's records with this dataset; Reset drops Source's index, range and filter,
  /// KeepSettings keeps this dataset's own.
  void CloneCursor(TCustomClientDataSet* Source, bool Reset, bool KeepSettings = false);
  TCustomClientDataSet* CloneSource() const { return FCloneSource; }
  bool GetIsClone() const { return FCloneSource != nullptr; }

  bool Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  Variant Lookup(std::string_view KeyFields, const Variant& KeyValues, std::string_view ResultFields) override;
  bool BookmarkValid(const TBookmark& Value) const override;
  Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const override;
  void GotoCurrent(TCustomClientDataSet* DataSet);
  bool ConstraintsDisabled() const { return FConstraintsDisabled > 0; }
  void DisableConstraints() { ++FConstraintsDisabled; }
  void EnableConstraints() {
    if (FConstraintsDisabled > 0) --FConstraintsDisabled;
  }

  /// Sends Data to the provider's own request handler and answers what it returns.
  Variant DataRequest(const Variant& Data);
  /// Runs the provider's command with the dataset's parameters.
  void Execute();

  TReconcileErrorEvent OnReconcileError;
  TRemoteEvent BeforeApplyUpdates, AfterApplyUpdates, BeforeGetRecords, AfterGetRecords, BeforeGetParams,
      AfterGetParams, BeforeRowRequest, AfterRowRequest, BeforeExecute, AfterExecute;

  /// The change log's kinds of records (the data packet's row states).
  static constexpr Byte rsOriginal = 1, rsDeleted = 2, rsInserted = 4, rsModified = 8;

protected:
  void InternalOpen() override;
  void DoBeforeClose() override;
  void InternalClose() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecordBuffer& Buffer) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalCancel() override;
  void InternalGotoBookmark(Int64 Bookmark) override;
  Integer GetRecordCount() const override;
  Integer GetRecNo() const override;
  void SetRecNoImpl(Integer Value) override;
  bool GetCanModify() const override;
  TDataSource* GetDataSource() const override { return MasterSource(); }
  TRecordBuffer* GetStateBuffer(TDataSetState State) const override;
  void SetFiltered_(bool Value) override;
  void SetFilterText(const AnsiString& Value) override;
  void DoOnNewRecord() override;
  void OpenCursor(bool InfoQuery) override;
  void DataSetFieldChanged() override;
  void DoAfterPost() override;
  void DoAfterDelete() override;

  // The calls to the provider, each between its two events.
  virtual void DoBeforeApplyUpdates(Variant& OwnerData) { Fire(BeforeApplyUpdates, OwnerData); }
  virtual void DoAfterApplyUpdates(Variant& OwnerData) { Fire(AfterApplyUpdates, OwnerData); }
  virtual Variant DoApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount);
  virtual void DoBeforeGetParams(Variant& OwnerData) { Fire(BeforeGetParams, OwnerData); }
  virtual void DoAfterGetParams(Variant& OwnerData) { Fire(AfterGetParams, OwnerData); }
  virtual void DoBeforeGetRecords(Variant& OwnerData) { Fire(BeforeGetRecords, OwnerData); }
  virtual void DoAfterGetRecords(Variant& OwnerData) { Fire(AfterGetRecords, OwnerData); }
  virtual Variant DoGetRecords(Integer Count, Integer& RecsOut, Integer Options, const AnsiString& CommandText,
                               TParams* Params);
  virtual void DoBeforeRowRequest(Variant& OwnerData) { Fire(BeforeRowRequest, OwnerData); }
  virtual void DoAfterRowRequest(Variant& OwnerData) { Fire(AfterRowRequest, OwnerData); }
  virtual Variant DoRowRequest(const Variant& Row, Integer RequestType);
  virtual void DoBeforeExecute(Variant& OwnerData) { Fire(BeforeExecute, OwnerData); }
  virtual void DoAfterExecute(Variant& OwnerData) { Fire(AfterExecute, OwnerData); }
  virtual void DoExecute(const Variant& Input);
  /// Adds the records of a packet the provider sent; HitEOF tells there are no more.
  virtual void AddDataPacket(const Variant& Data, bool HitEOF) { AppendData(Data, HitEOF); }
  /// Fetches the next packet (every one left with All); answers whether records came.
  bool FetchMoreData(bool All);
  bool ProviderEOF() const { return FProviderEOF; }
  void SetProviderEOF(bool Value) { FProviderEOF = Value; }
  /// Fetches what the provider still holds when the dataset is to be complete.
  void CheckProviderEOF();

  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Fire(const TRemoteEvent& Event, Variant& OwnerData) {
    if (Event.Assigned()) Event(this, OwnerData);
  }
  TCustomProvider* RequireProvider();
  void FetchRow(TFetchOptions Options);
  struct TIndex;
  struct TKey;
  struct TView;
  void LoadPacket(const TDataPacket& Packet, bool KeepDefs = false);
  /// Adds the packet's records to the store, unchanged, by field name.
  void AddRows(const TDataPacket& Packet);
  /// Takes a packet of records from the provider between the get-records events: the first with
  /// its metadata (loaded whole), else the next (added); notes whether the provider has more.
  /// The count of records taken.
  Integer FetchPacket(bool First);
  /// Of a nested dataset: takes the records of the master's active record.
  void LoadNested();
  /// Of a nested dataset: writes its records, with their changes, into the master's field.
  void NestedChanged();
  /// Takes a row's changes as its original data, with those of its nested datasets.
  void MergeRow(Int64 Row);
  TDataPacket MakePacket(bool WithChanges, TUpdateStatusSet Only) const;
  void RequireOpen() const;
  TView& View() const;
  void Reindex();
  void RefuseReorder() const;
  void UpdateRange();
  void MasterChanged();
  void MasterDisabled();
  bool Accepts(Int64 Row) const;
  bool RowFilter(Int64 Row) const;
  Integer FindPosition(Int64 Row) const;
  void LogChange(Byte Kind, Int64 Row, Integer NaturalPos);
  void UndoChange();
  bool KeySearch(const TKey& Key, bool Nearest);
  TKey& KeyFor(TDataSetState Purpose, bool Edit);
  void ApplyIndex(TIndex* Index);
  std::unique_ptr<TIndex> MakeIndex(std::string_view Fields, std::string_view Desc, std::string_view CaseIns,
                                    bool Descending, bool CaseInsensitive);
  Variant AggregateValue(const TAggregate& Agg) const;
  friend class TAggregate;

  std::shared_ptr<TClientStore> FStore;
  std::unique_ptr<TView> FView;
  std::unique_ptr<TIndexDefs> FIndexDefs;
  std::unique_ptr<TParams> FParams;
  std::unique_ptr<TAggregates> FAggregates;
  std::unique_ptr<TMasterDataLink> FMasterLink;
  std::unique_ptr<TKey> FKeys[2];  // the key or the range's start, and the range's end
  mutable std::unique_ptr<TRecordBuffer> FStateBuffer;
  TCustomClientDataSet* FCloneSource = nullptr;
  TComponent* FProvider = nullptr;
  AnsiString FIndexFieldNames, FIndexName, FFileName, FProviderName, FCommandText;
  TUpdateStatusSet FStatusFilter;
  TDataSetOptions FOptions;
  Integer FPacketRecords = -1;
  Integer FConstraintsDisabled = 0;
  Integer FKeyPurpose = 0;  // which key dsSetKey edits: 0 the key or range start, 1 the range end
  bool FLogChanges = true;
  bool FReadOnly = false;
  bool FFetchOnDemand = true;
  bool FAggregatesActive = false;
  bool FRangeActive = false;
  bool FProviderEOF = true;
  bool FWritingBack = false;
  AnsiString FNestedText;  // of a nested dataset: the master's value it shows
  TCustomRemoteServer* FRemoteServer = nullptr;
  mutable std::unique_ptr<TCustomProvider> FRemoteProvider;
};

class TClientDataSet : public TCustomClientDataSet {
  QW_CLASS(TClientDataSet, TCustomClientDataSet)
public:
  using TCustomClientDataSet::TCustomClientDataSet;
};

}  // namespace qw
