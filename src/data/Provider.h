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
  bool HasCurValues() const { return false; }
  bool HasMergeConflicts() const { return false; }

private:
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

class TDataPacketWriter : public TCustomPacketWriter {
  QW_CLASS(TDataPacketWriter, TCustomPacketWriter)
public:
  TGetRecordOptions PacketOptions() const { return FPacketOptions; }
  void SetPacketOptions(TGetRecordOptions Value) { FPacketOptions = Value; }
  TProviderOptions Options() const { return FOptions; }
  void SetOptions(TProviderOptions Value) { FOptions = Value; }
  bool Constraints() const { return FConstraints; }
  void SetConstraints(bool Value) { FConstraints = Value; }
  /// A packet of DataSet from its current record on, at most RecsOut records (-1: all); RecsOut
  /// answers how many were written.
  Variant GetDataPacket(TDataSet* DataSet, Integer& RecsOut);
  void Reset() { FAttributes.clear(); }
  void AddAttributes(const std::vector<TDataPacket::TParam>& List) {
    FAttributes.insert(FAttributes.end(), List.begin(), List.end());
  }

private:
  TGetRecordOptions FPacketOptions;
  TProviderOptions FOptions;
  bool FConstraints = true;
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
  /// Moves Source to the record whose key fields (those flagged pfInKey, else all of Delta's)
  /// hold Delta's values.
  bool LocateRecord(TDataSet* Source, TDataSet* Delta);
  /// Writes Delta's values (only the key fields, or only the blobs, when asked) into Source's
  /// active record.
  void UpdateRecord(TDataSet* Source, TDataSet* Delta, bool BlobsOnly, bool KeyOnly);
  /// A packet of the provider's records, as GetRecords makes it.
  void CreateDataPacket(TGetRecordOptions PacketOpts, TProviderOptions ProvOpts, Integer& RecsOut, Variant& Data);

protected:
  virtual std::unique_ptr<TCustomResolver> CreateResolver() = 0;
  /// The dataset changes are applied to.
  virtual TDataSet* SourceDataSet() const = 0;
  Variant InternalApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount) override;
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
};

using TProvider = TDataSetProvider;

/// Applies a delta record by record; a record that fails is reported and the others go on,
/// unless more than MaxErrors failed (MaxErrors -1: any number), when nothing is kept.
class TCustomResolver : public TPersistent {
  QW_CLASS(TCustomResolver, TPersistent)
public:
  explicit TCustomResolver(TBaseProvider* AProvider) : FProvider(AProvider) {}
  TBaseProvider* Provider() const { return FProvider; }
  Variant ApplyUpdates(const Variant& Delta, Integer MaxErrors, Integer& ErrorCount);

protected:
  /// One change: the original values (Null for an insert) and the new ones (Empty: unchanged).
  struct TChange {
    TUpdateKind Kind;
    std::vector<Variant> Old, New;
  };
  virtual void BeginUpdate() {}
  virtual void EndUpdate(bool Commit) { (void)Commit; }
  virtual void DoUpdate(const TDataPacket& Packet, const TChange& Change) = 0;
  virtual void DoInsert(const TDataPacket& Packet, const TChange& Change) = 0;
  virtual void DoDelete(const TDataPacket& Packet, const TChange& Change) = 0;
  /// The dataset being resolved to: the provider's, or the detail dataset of a nested delta.
  TDataSet* Source() const { return FSource ? FSource : FProvider->SourceDataSet(); }
  /// The fields that find the record under the provider's update mode.
  std::vector<size_t> WhereFields(const TDataPacket& Packet, const TChange& Change) const;
  TField* SourceField(const AnsiString& Name) const;

private:
  /// Resolves the records of Packet into Result's errors; Nested: a failure ends the nested
  /// delta and fails its master's record.
  void ResolveRows(const TDataPacket& Packet, TDataPacket& Result, Integer& MaxErrors, Integer& ErrorCount, bool Nested);
  /// Resolves the nested deltas of an applied record against the detail datasets they came from.
  void ResolveNested(const TDataPacket& Packet, const TChange& Change);
  TBaseProvider* FProvider;
  TDataSet* FSource = nullptr;
};

/// Applies changes to the provider's dataset: finds the record and edits, inserts or deletes it.
class TDataSetResolver : public TCustomResolver {
  QW_CLASS(TDataSetResolver, TCustomResolver)
public:
  using TCustomResolver::TCustomResolver;

protected:
  void DoUpdate(const TDataPacket& Packet, const TChange& Change) override;
  void DoInsert(const TDataPacket& Packet, const TChange& Change) override;
  void DoDelete(const TDataPacket& Packet, const TChange& Change) override;
  void BeginUpdate() override;
  void EndUpdate(bool Commit) override;

private:
  void Find(const TDataPacket& Packet, const TChange& Change);
};

/// Applies changes as SQL statements the dataset runs (PSExecuteStatement): every value is a
/// parameter, so no value can change what a statement does.
class TSQLResolver : public TCustomResolver {
  QW_CLASS(TSQLResolver, TCustomResolver)
public:
  using TCustomResolver::TCustomResolver;
  /// The statement of a change and its parameters, in placeholder order.
  AnsiString GenInsertSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const;
  AnsiString GenUpdateSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const;
  AnsiString GenDeleteSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const;
  AnsiString GenWhereSQL(const TDataPacket& Packet, const TChange& Change, TParams* Params) const;
  /// A quoted name, refused (EUpdateError) when the name holds the quote character.
  AnsiString QuoteName(const AnsiString& Name) const;
  AnsiString TableName() const;

protected:
  void DoUpdate(const TDataPacket& Packet, const TChange& Change) override;
  void DoInsert(const TDataPacket& Packet, const TChange& Change) override;
  void DoDelete(const TDataPacket& Packet, const TChange& Change) override;
  void BeginUpdate() override;
  void EndUpdate(bool Commit) override;

private:
  void Run(const AnsiString& SQL, TParams* Params);
  friend class TCustomResolver;
};

/// The records of one dataset in a delta, with those of its nested datasets.
class TUpdateTree : public TObject {
  QW_CLASS(TUpdateTree, TObject)
public:
  TUpdateTree(TUpdateTree* AParent, TCustomResolver* AResolver) : FParent(AParent), FResolver(AResolver) {}
  TUpdateTree* Parent() const { return FParent; }
  TCustomResolver* Resolver() const { return FResolver; }
  TDataSet* Source() const { return FSource; }
  void SetSource(TDataSet* Value) { FSource = Value; }
  TPacketDataSet* Delta() const { return FDelta; }
  void SetDelta(TPacketDataSet* Value) { FDelta = Value; }
  TPacketDataSet* ErrorDS() const { return FErrorDS; }
  void SetErrorDS(TPacketDataSet* Value) { FErrorDS = Value; }
  Integer DetailCount() const { return 0; }
  bool HasErrors() const { return false; }
  bool IsNested() const { return FParent != nullptr; }
  const WideString& Name() const { return FName; }
  void SetName(const WideString& Value) { FName = Value; }
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  void Clear() {}

private:
  TUpdateTree* FParent;
  TCustomResolver* FResolver;
  TDataSet* FSource = nullptr;
  TPacketDataSet* FDelta = nullptr;
  TPacketDataSet* FErrorDS = nullptr;
  WideString FName;
  void* FData = nullptr;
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
