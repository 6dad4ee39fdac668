// ADO: connections, commands and datasets on real database engines (ADOEngine.h: SQLite, the
// embedded default, and any ODBC data source). Values always travel as bound parameters. A
// dataset reads its rows whole (a static, client-side cursor); with a single base table whose
// key it knows it writes each posted record back, or keeps them for UpdateBatch.
#pragma once

#include <memory>
#include <vector>

#include "base/Streams.h"
#include "data/DB.h"

namespace qw {

namespace ado {
class TEngine;
class TRowReader;
struct TResult;
}  // namespace ado

class TADOConnection;
class TADOCommand;
class TCustomADODataSet;
class TADODataSet;
class TParameters;

QW_ENUM(TConnectMode, cmUnknown, cmRead, cmWrite, cmReadWrite, cmShareDenyRead, cmShareDenyWrite, cmShareExclusive,
        cmShareDenyNone)
QW_ENUM(TConnectOption, coConnectUnspecified, coAsyncConnect)
QW_ENUM(TCursorLocation, clUseServer, clUseClient)
QW_ENUM(TCursorType, ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic)
QW_ENUM(TEventStatus, esOK, esErrorsOccured, esCantDeny, esCancel, esUnwantedEvent)
QW_ENUM(TExecuteOption, eoAsyncExecute, eoAsyncFetch, eoAsyncFetchNonBlocking, eoExecuteNoRecords)
QW_SET(TExecuteOptions, TExecuteOption)
QW_ENUM(TIsolationLevel, ilUnspecified, ilChaos, ilReadUncommitted, ilBrowse, ilCursorStability, ilReadCommitted,
        ilRepeatableRead, ilSerializable, ilIsolated)
QW_ENUM(TADOLockType, ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic)
QW_ENUM(TObjectState, stClosed, stOpen, stConnecting, stExecuting, stFetching)
QW_SET(TObjectStates, TObjectState)
QW_ENUM(TSchemaInfo, siAsserts, siCatalogs, siCharacterSets, siCollations, siColumns, siCheckConstraints,
        siConstraintColumnUsage, siConstraintTableUsage, siKeyColumnUsage, siReferentialConstraints, siTableConstraints,
        siColumnsDomainUsage, siIndexes, siColumnPrivileges, siTablePrivileges, siUsagePrivileges, siProcedures,
        siSchemata, siSQLLanguages, siStatistics, siTables, siTranslations, siProviderTypes, siViews,
        siViewColumnUsage, siViewTableUsage, siProcedureParameters, siForeignKeys, siPrimaryKeys, siProcedureColumns,
        siDBInfoKeywords, siDBInfoLiterals, siCubes, siDimensions, siHierarchies, siLevels, siMeasures, siProperties,
        siMembers, siProviderSpecific)
QW_ENUM(TXactAttribute, xaCommitRetaining, xaAbortRetaining)
QW_SET(TXactAttributes, TXactAttribute)
QW_ENUM(TCommandType, cmdUnknown, cmdText, cmdTable, cmdStoredProc, cmdFile, cmdTableDirect)
QW_ENUM(TParameterAttribute, paSigned, paNullable, paLong)
QW_SET(TParameterAttributes, TParameterAttribute)
QW_ENUM(TParameterDirection, pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue)
QW_ENUM(TCursorOption, coHoldRecords, coMovePrevious, coAddNew, coDelete, coUpdate, coBookmark, coApproxPosition,
        coUpdateBatch, coResync, coNotify, coFind, coSeek, coIndex)
QW_SET(TCursorOptions, TCursorOption)
QW_ENUM(TEventReason, erAddNew, erDelete, erUpdate, erUndoUpdate, erUndoAddNew, erUndoDelete, erRequery, erResynch,
        erClose, erMove, erFirstChange, erMoveFirst, erMoveNext, erMovePrevious, erMoveLast)
QW_ENUM(TFilterGroup, fgUnassigned, fgNone, fgPendingRecords, fgAffectedRecords, fgFetchedRecords, fgPredicate,
        fgConflictingRecords)
QW_ENUM(TMarshalOption, moMarshalAll, moMarshalModifiedOnly)
QW_ENUM(TRecordStatus, rsOK, rsNew, rsModified, rsDeleted, rsUnmodified, rsInvalid, rsMultipleChanges,
        rsPendingChanges, rsCanceled, rsCantRelease, rsConcurrencyViolation, rsIntegrityViolation,
        rsMaxChangesExceeded, rsObjectOpen, rsOutOfMemory, rsPermissionDenied, rsSchemaViolation, rsDBDeleted)
QW_SET(TRecordStatusSet, TRecordStatus)
QW_ENUM(TAffectRecords, arCurrent, arFiltered, arAll, arAllChapters)
QW_ENUM(TPersistFormat, pfADTG, pfXML)
QW_ENUM(TSeekOption, soFirstEQ, soLastEQ, soAfterEQ, soAfter, soBeforeEQ, soBefore)

QW_EXCEPTION(EADOError, EDatabaseError)

// The engine's error objects: the message of the error an event reports (nil for none).
QW_EVENT(TWillConnectEvent,
         void(TADOConnection* Connection, WideString& ConnectionString, WideString& UserID, WideString& Password,
              TConnectOption& ConnectOptions, TEventStatus& EventStatus),
         "procedure(Connection: TADOConnection; var ConnectionString, UserID, Password: WideString; var "
         "ConnectOptions: TConnectOption; var EventStatus: TEventStatus) of object");
QW_EVENT(TConnectErrorEvent, void(TADOConnection* Connection, const ComPtr<IInterface>& Error, TEventStatus& EventStatus),
         "procedure(Connection: TADOConnection; const Error: Error; var EventStatus: TEventStatus) of object");
QW_EVENT(TDisconnectEvent, void(TADOConnection* Connection, TEventStatus& EventStatus),
         "procedure(Connection: TADOConnection; var EventStatus: TEventStatus) of object");
QW_EVENT(TBeginTransCompleteEvent,
         void(TADOConnection* Connection, Integer TransactionLevel, const ComPtr<IInterface>& Error, TEventStatus& EventStatus),
         "procedure(Connection: TADOConnection; TransactionLevel: Integer; const Error: Error; var EventStatus: "
         "TEventStatus) of object");
QW_EVENT(TInfoMessageEvent, void(TADOConnection* Connection, const ComPtr<IInterface>& Error, TEventStatus& EventStatus),
         "procedure(Connection: TADOConnection; const Error: Error; var EventStatus: TEventStatus) of object");
QW_EVENT(TEndOfRecordsetEvent, void(TCustomADODataSet* DataSet, WordBool& MoreData, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; var MoreData: WordBool; var EventStatus: TEventStatus) of object");
QW_EVENT(TFetchProgressEvent,
         void(TCustomADODataSet* DataSet, Integer Progress, Integer MaxProgress, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; Progress, MaxProgress: Integer; var EventStatus: TEventStatus) of "
         "object");
QW_EVENT(TFieldChangeCompleteEvent,
         void(TCustomADODataSet* DataSet, Integer FieldCount, const Variant& Fields, const ComPtr<IInterface>& Error,
              TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const FieldCount: Integer; const Fields: OleVariant; const Error: "
         "Error; var EventStatus: TEventStatus) of object");
QW_EVENT(TRecordChangeCompleteEvent,
         void(TCustomADODataSet* DataSet, TEventReason Reason, Integer RecordCount, const ComPtr<IInterface>& Error,
              TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const Reason: TEventReason; const RecordCount: Integer; const Error: "
         "Error; var EventStatus: TEventStatus) of object");
QW_EVENT(TRecordsetErrorEvent,
         void(TCustomADODataSet* DataSet, TEventReason Reason, const ComPtr<IInterface>& Error, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const Reason: TEventReason; const Error: Error; var EventStatus: "
         "TEventStatus) of object");
QW_EVENT(TRecordsetEvent, void(TCustomADODataSet* DataSet, const ComPtr<IInterface>& Error, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const Error: Error; var EventStatus: TEventStatus) of object");
QW_EVENT(TRecordsetReasonEvent, void(TCustomADODataSet* DataSet, TEventReason Reason, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const Reason: TEventReason; var EventStatus: TEventStatus) of object");
QW_EVENT(TWillChangeFieldEvent,
         void(TCustomADODataSet* DataSet, Integer FieldCount, const Variant& Fields, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const FieldCount: Integer; const Fields: OleVariant; var "
         "EventStatus: TEventStatus) of object");
QW_EVENT(TWillChangeRecordEvent,
         void(TCustomADODataSet* DataSet, TEventReason Reason, Integer RecordCount, TEventStatus& EventStatus),
         "procedure(DataSet: TCustomADODataSet; const Reason: TEventReason; const RecordCount: Integer; var "
         "EventStatus: TEventStatus) of object");

/// A connection to a database: the connection string's "Provider" chooses the engine ("SQLite",
/// the default, or "ODBC"). Datasets and commands on it share its engine and its transactions.
class TADOConnection : public TCustomConnection {
  QW_CLASS(TADOConnection, TCustomConnection)
public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  const WideString& ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const WideString& Value);
  /// The provider part of the connection string.
  WideString Provider() const;
  void SetProvider(const WideString& Value);
  WideString DefaultDatabase() const { return FDefaultDatabase; }
  void SetDefaultDatabase(const WideString& Value) { FDefaultDatabase = Value; }
  Integer ConnectionTimeout() const { return FConnectionTimeout; }
  void SetConnectionTimeout(Integer Value) { FConnectionTimeout = Value; }
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  TCursorLocation CursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }
  TIsolationLevel IsolationLevel() const { return FIsolationLevel; }
  void SetIsolationLevel(TIsolationLevel Value) { FIsolationLevel = Value; }
  TConnectMode Mode() const { return FMode; }
  void SetMode(TConnectMode Value) { FMode = Value; }
  bool KeepConnection() const { return FKeepConnection; }
  void SetKeepConnection(bool Value) { FKeepConnection = Value; }
  TXactAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TXactAttributes Value) { FAttributes = Value; }

  /// Connects with a user and password that go to the engine and are kept nowhere.
  void Open(const WideString& UserID, const WideString& Password);
  using TCustomConnection::Open;
  /// The nesting level of the new transaction (engines nest none: 1).
  Integer BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FTransLevel > 0; }
  /// Runs CommandText (parameters bound from Parameters in order); the rows it changed.
  Integer Execute(const WideString& CommandText, const std::vector<Variant>& Parameters = {});
  void GetTableNames(TStrings* List, bool SystemTables = false);
  void GetFieldNames(const WideString& TableName, TStrings* List);
  void GetProcedureNames(TStrings* List);
  /// Fills DataSet with the schema rows Schema lists (tables, columns, indexes, primary keys,
  /// procedures); EADOError for a schema the engine cannot list.
  void OpenSchema(TSchemaInfo Schema, const Variant& Restrictions, const Variant& SchemaID, TADODataSet* DataSet);
  void Cancel() {}
  void CheckDisconnect();
  void WaitForConnectComplete() {}
  Integer CommandCount() const { return Integer(FCommands.size()); }
  TADOCommand* Commands(Integer Index) const { return FCommands.at(size_t(Index)); }
  TCustomADODataSet* DataSetsADO(Integer Index) const;
  TObjectStates State() const;
  WideString Version() const;
  /// The engine (nullptr while not connected).
  ado::TEngine* Engine() const { return FEngine.get(); }
  /// Connects when not connected; the engine.
  ado::TEngine& CheckEngine();

  TWillConnectEvent OnWillConnect;
  TConnectErrorEvent OnConnectComplete;
  TDisconnectEvent OnDisconnect;
  TBeginTransCompleteEvent OnBeginTransComplete;
  TConnectErrorEvent OnCommitTransComplete, OnRollbackTransComplete;
  TInfoMessageEvent OnInfoMessage;

protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return FEngine != nullptr; }

private:
  friend class TADOCommand;
  void Connect(const WideString& UserID, const WideString& Password);
  WideString FConnectionString, FDefaultDatabase;
  std::unique_ptr<ado::TEngine> FEngine;
  std::vector<TADOCommand*> FCommands;
  Integer FConnectionTimeout = 15, FCommandTimeout = 30, FTransLevel = 0;
  TCursorLocation FCursorLocation = clUseClient;
  TIsolationLevel FIsolationLevel = ilCursorStability;
  TConnectMode FMode = cmUnknown;
  TXactAttributes FAttributes;
  bool FKeepConnection = true;
};

/// A parameter of a command or dataset: its value goes to the engine bound, never as text.
class TADOParameter : public TCollectionItem {
  QW_CLASS(TADOParameter, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  const WideString& Name() const { return FName; }
  void SetName(const WideString& Value) { FName = Value; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParameterDirection Direction() const { return FDirection; }
  void SetDirection(TParameterDirection Value) { FDirection = Value; }
  TParameterAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TParameterAttributes Value) { FAttributes = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Byte Precision() const { return FPrecision; }
  void SetPrecision(Byte Value) { FPrecision = Value; }
  Byte NumericScale() const { return FNumericScale; }
  void SetNumericScale(Byte Value) { FNumericScale = Value; }
  const Variant& Value() const { return FValue; }
  /// Sets the value; a parameter of unknown type takes the value's type.
  void SetValue(const Variant& Value);
  /// Appends Val to the value (text or bytes).
  void AppendChunk(const Variant& Val);
  void LoadFromFile(const AnsiString& FileName, TFieldType DataType);
  void LoadFromStream(TStream* Stream, TFieldType DataType);
  TParameters* Parameters() const;
  IInterface* ParameterObject() const { return nullptr; }
  IInterface* Properties() const { return nullptr; }
  void Assign(TPersistent* Source) override;

protected:
  AnsiString GetDisplayName() override;

private:
  WideString FName;
  Variant FValue = Null();
  TFieldType FDataType = ftUnknown;
  TParameterDirection FDirection = pdInput;
  TParameterAttributes FAttributes;
  Integer FSize = 0;
  Byte FPrecision = 0, FNumericScale = 0;
};

class TParameters : public TCollection {
  QW_CLASS(TParameters, TCollection)
public:
  explicit TParameters(TPersistent* Owner);
  TADOParameter* Items(Integer Index) const { return static_cast<TADOParameter*>(TCollection::Items(Index)); }
  TADOParameter* AddParameter() { return static_cast<TADOParameter*>(Add()); }
  TADOParameter* CreateParameter(const WideString& Name, TFieldType DataType, TParameterDirection Direction,
                              Integer Size, const Variant& Value);
  TADOParameter* FindParam(const WideString& Value) const;
  /// FindParam, raising "Parameter 'X' not found" when there is none.
  TADOParameter* ParamByName(const WideString& Value) const;
  Variant ParamValues(const WideString& Name) const { return ParamByName(Name)->Value(); }
  void SetParamValues(const WideString& Name, const Variant& Value) { ParamByName(Name)->SetValue(Value); }
  void AssignValues(TParameters* Value);
  bool IsEqual(TParameters* Value) const;
  void GetParamList(TList* List, const WideString& ParamNames) const;
  /// The SQL with each ":Name" as "?"; with DoCreate the parameters are made anew, one per name.
  WideString ParseSQL(const WideString& SQL, bool DoCreate);
  /// Makes the parameters anew from the owner's command text; whether it has any.
  bool Refresh();
  TADOCommand* Command() const;
  IInterface* ParameterCollection() const { return nullptr; }
  TPersistent* GetOwner() override { return FOwner; }
  /// The values for SQL's placeholders in order: ":Name" by name, "?" by position. The text for
  /// the engine comes back in Text.
  std::vector<Variant> ValuesFor(std::string_view SQL, AnsiString& Text) const;

private:
  TPersistent* FOwner;
};

/// A command that returns no rows: its text runs on the connection with its parameters bound.
class TADOCommand : public TComponent {
  QW_CLASS(TADOCommand, TComponent)
public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override;
  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  /// A connection string of the command's own (the command makes its own connection).
  WideString ConnectionString() const;
  void SetConnectionString(const WideString& Value);
  const WideString& CommandText() const { return FCommandText; }
  void SetCommandText(const WideString& Value);
  TCommandType CommandType() const { return FCommandType; }
  void SetCommandType(TCommandType Value) { FCommandType = Value; }
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  TExecuteOptions ExecuteOptions() const { return FExecuteOptions; }
  void SetExecuteOptions(TExecuteOptions Value) { FExecuteOptions = Value; }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value) { FPrepared = Value; }
  TParameters* Parameters() const { return FParameters.get(); }
  /// Runs the command; the rows it changed.
  Integer Execute();
  Integer RowsAffected() const { return FRowsAffected; }
  void Initialize(bool DoAppend = true) { (void)DoAppend; }
  void OpenConnection();
  bool SetConnectionFlag(Integer Flag, bool Value);
  void Cancel() {}
  IInterface* CommandObject() const { return nullptr; }
  IInterface* Properties() const { return nullptr; }
  TObjectStates States() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TADOConnection* FConnection = nullptr;
  std::unique_ptr<TADOConnection> FOwnConnection;
  WideString FCommandText;
  std::unique_ptr<TParameters> FParameters;
  TCommandType FCommandType = cmdText;
  TExecuteOptions FExecuteOptions;
  Integer FCommandTimeout = 30, FRowsAffected = 0;
  bool FParamCheck = true, FPrepared = false;
};

/// The dataset of ADO: the rows of a command text, a table or a stored procedure.
class TCustomADODataSet : public TWideDataSet {
  QW_CLASS(TCustomADODataSet, TWideDataSet)
public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  WideString ConnectionString() const;
  void SetConnectionString(const WideString& Value);
  const WideString& CommandText() const { return FCommandText; }
  void SetCommandText(const WideString& Value);
  TCommandType CommandType() const { return FCommandType; }
  void SetCommandType(TCommandType Value) { FCommandType = Value; }
  TParameters* Parameters() const { return FParameters.get(); }
  TCursorType CursorType() const { return FCursorType; }
  void SetCursorType(TCursorType Value) { FCursorType = Value; }
  TCursorLocation CursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }
  TADOLockType LockType() const { return FLockType; }
  void SetLockType(TADOLockType Value) { FLockType = Value; }
  Integer MaxRecords() const { return FMaxRecords; }
  void SetMaxRecords(Integer Value) { FMaxRecords = Value; }
  Integer CacheSize() const { return FCacheSize; }
  void SetCacheSize(Integer Value) { FCacheSize = Value; }
  TExecuteOptions ExecuteOptions() const { return FExecuteOptions; }
  void SetExecuteOptions(TExecuteOptions Value) { FExecuteOptions = Value; }
  bool EnableBCD() const { return FEnableBCD; }
  void SetEnableBCD(bool Value) { FEnableBCD = Value; }
  const AnsiString& DesignerData() const { return FDesignerData; }
  void SetDesignerData(const AnsiString& Value) { FDesignerData = Value; }
  /// The order of the rows: "Field [ASC|DESC], ..." (empty: as read).
  const WideString& Sort() const { return FSort; }
  void SetSort(const WideString& Value);
  /// The index whose fields order the rows and Seek searches.
  const WideString& IndexName() const { return FIndexName; }
  void SetIndexName(const WideString& Value);
  Integer IndexFieldCount() const;
  TField* IndexFields(Integer Index) const;
  void SetIndexFields(Integer Index, TField* Value);
  TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
  void SetIndexDefs(TIndexDefs* Value);
  TFilterGroup FilterGroup() const { return FFilterGroup; }
  void SetFilterGroup(TFilterGroup Value);
  TObjectStates RecordsetState() const;
  TRecordStatusSet RecordStatus() const;
  IInterface* Properties() const { return nullptr; }
  Integer RowsAffected() const { return FRowsAffected; }

  /// Writes the changes kept by a batch cursor (ltBatchOptimistic) to the database.
  void UpdateBatch(TAffectRecords AffectRecords = arAll);
  /// Drops the changes kept by a batch cursor: the rows are as read again.
  void CancelBatch(TAffectRecords AffectRecords = arAll);
  void CancelUpdates() { CancelBatch(arAll); }
  void DeleteRecords(TAffectRecords AffectRecords = arAll);
  /// Shares Source's rows (the same rows, its own cursor).
  void Clone(TCustomADODataSet* Source, TADOLockType LockType = ltUnspecified);
  /// Shows only the records of the bookmarks given.
  void FilterOnBookmarks(const std::vector<TBookmark>& Bookmarks);
  /// Reads the rows again, the cursor kept on the same record where it still exists.
  void Requery(TExecuteOptions Options = {});
  bool Seek(const Variant& KeyValues, TSeekOption SeekOption = soFirstEQ);
  bool Supports(TCursorOptions CursorOptions) const;
  /// Saves the rows as the class library's XML data packet (both formats).
  void SaveToFile(const WideString& FileName = {}, TPersistFormat Format = pfADTG);
  /// Opens the rows of a saved file, disconnected from any connection.
  void LoadFromFile(const WideString& FileName);
  void DestroyLookupCursor() {}
  void MasterChanged(TObject* Sender);
  void MasterDisabled(TObject* Sender);
  void PrepareCursor() {}
  bool SetConnectionFlag(Integer Flag, bool Value);
  /// The master's data source: the parameters named as its fields take their values, and the
  /// rows are read again as it moves.
  void SetDataSource(TDataSource* Value);
  TDataSource* GetDataSource() const override;
  void SetParameters(TParameters* Value) { FParameters->Assign(Value); }
  /// The table rows are written to: the TableName of a table, else the one base table of the
  /// columns (empty when there is none, or several).
  const AnsiString& UpdateTable() const { return FUpdateTable; }

  bool BookmarkValid(const TBookmark& Value) const override;
  Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) const override;

  TWillChangeFieldEvent OnWillChangeField;
  TFieldChangeCompleteEvent OnFieldChangeComplete;
  TWillChangeRecordEvent OnWillChangeRecord;
  TRecordChangeCompleteEvent OnRecordChangeComplete;
  TRecordsetReasonEvent OnWillChangeRecordset, OnWillMove;
  TRecordsetErrorEvent OnRecordsetChangeComplete, OnMoveComplete;
  TEndOfRecordsetEvent OnEndOfRecordset;
  TFetchProgressEvent OnFetchProgress;
  TRecordsetEvent OnFetchComplete;

  // Provider support: a provider reads and resolves through the same engine.
  Integer PSExecuteStatement(std::string_view SQL, TParams* Params) override;
  AnsiString PSGetTableName() const override { return FUpdateTable; }
  AnsiString PSGetQuoteChar() const override;
  void PSStartTransaction() override;
  void PSEndTransaction(bool Commit) override;
  bool PSInTransaction() const override;
  bool PSIsSQLBased() const override { return true; }
  bool PSIsSQLSupported() const override { return true; }

protected:
  /// The SQL text the dataset reads (a table's "select * from", a procedure's call).
  virtual AnsiString SelectText() const;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FRows != nullptr; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override;
  void InternalLast() override;
  TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalGotoBookmark(Int64 Bookmark) override;
  void InternalRefresh() override;
  Integer GetRecordCount() const override;
  Integer GetRecNo() const override;
  void SetRecNoImpl(Integer Value) override;
  bool GetCanModify() const override;
  TRecordBuffer* GetStateBuffer(TDataSetState State) const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// Reads the rows of the dataset's text into a new store.
  void ReadRows();
  /// Rows made by CreateDataSet: the field definitions, no engine.
  void CreateEmptyRows();
  ado::TEngine& Engine();
  TADOConnection* ActiveConnection();
  Integer FRowsAffected = 0;
  bool FReadOnly = false;

private:
  struct TRows;
  void ApplyRow(Int64 Row);
  void RebuildOrder();
  Integer Position(Int64 Row) const;
  std::vector<TField*> OrderFields(std::vector<bool>* Descending) const;
  TADOConnection* FConnection = nullptr;
  std::unique_ptr<TADOConnection> FOwnConnection;
  WideString FCommandText, FSort, FIndexName;
  std::unique_ptr<TParameters> FParameters;
  std::unique_ptr<TIndexDefs> FIndexDefs;
  std::shared_ptr<TRows> FRows;
  std::vector<Int64> FOrder;  // the rows in view, by number
  Integer FCursor = -1;       // place in FOrder; -1 before the first, size() after the last
  // A server-side forward-only cursor reads its rows as it moves, keeping none: FCursor is then
  // the number of the row the reader is on (-1 before the first), and FRows holds the columns.
  std::unique_ptr<ado::TRowReader> FReader;
  std::vector<Variant> FLastRow;  // Last's row, until GetRecord hands it over
  Int64 FLastNo = -1;             // its number
  bool FReaderAtEnd = false;      // the reader has given its last row (FCursor is one past it)
  bool FOffRow = false;           // the record asked for is not the reader's
  bool FForward = false;  // the cursor opened forward-only: ReadRows opens a reader
  bool ForwardOnly() const { return FReader != nullptr; }
  [[noreturn]] void ForwardOnlyError() const;
  TGetResult ForwardRecord(TRecordBuffer& Buffer, TGetMode GetMode);
  mutable std::unique_ptr<TRecordBuffer> FOldBuffer;
  std::vector<TField*> FIndexFieldList;
  class TMasterLink;
  std::unique_ptr<TMasterLink> FMasterLink;
  AnsiString FUpdateTable, FDesignerData;
  std::vector<Int64> FBookmarkFilter;
  TCommandType FCommandType = cmdText;
  TCursorType FCursorType = ctKeyset;
  TCursorLocation FCursorLocation = clUseClient;
  TADOLockType FLockType = ltOptimistic;
  TExecuteOptions FExecuteOptions;
  TFilterGroup FFilterGroup = fgNone;
  Integer FMaxRecords = 0, FCacheSize = 1;
  bool FEnableBCD = true;
};

class TADODataSet : public TCustomADODataSet {
  QW_CLASS(TADODataSet, TCustomADODataSet)
public:
  using TCustomADODataSet::TCustomADODataSet;
  /// Opens an empty dataset of the field definitions, on no connection.
  void CreateDataSet();
  void GetIndexNames(TStrings* List);
};

/// The rows of one table.
class TADOTable : public TCustomADODataSet {
  QW_CLASS(TADOTable, TCustomADODataSet)
public:
  explicit TADOTable(TComponent* AOwner);
  const WideString& TableName() const { return CommandText(); }
  void SetTableName(const WideString& Value) { SetCommandText(Value); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool TableDirect() const { return CommandType() == cmdTableDirect; }
  void SetTableDirect(bool Value) { SetCommandType(Value ? cmdTableDirect : cmdTable); }
  void GetIndexNames(TStrings* List);

protected:
  AnsiString SelectText() const override;
  void InternalInitFieldDefs() override;
};

/// The rows of an SQL text; ExecSQL runs a text that returns none.
class TADOQuery : public TCustomADODataSet {
  QW_CLASS(TADOQuery, TCustomADODataSet)
public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;
  TStrings* SQL() const { return FSQL.get(); }
  void SetSQL(TStrings* Value);
  /// Runs the SQL text; the rows it changed.
  Integer ExecSQL();

private:
  void SQLChanged(TObject* Sender);
  std::unique_ptr<TStringList> FSQL;
};

/// A stored procedure of an engine that has them (ODBC data sources; SQLite has none).
class TADOStoredProc : public TCustomADODataSet {
  QW_CLASS(TADOStoredProc, TCustomADODataSet)
public:
  explicit TADOStoredProc(TComponent* AOwner);
  const WideString& ProcedureName() const { return CommandText(); }
  void SetProcedureName(const WideString& Value) { SetCommandText(Value); }
  void ExecProc();

protected:
  AnsiString SelectText() const override;
};

/// The bytes of a blob field as a stream; what is written goes back to the field when the
/// stream is freed, while the record it was opened on is still being edited. Once the field or
/// its dataset has been freed, or the dataset edits no more (posted, cancelled, closed), writing
/// is refused (EDatabaseError) and freeing the stream writes nothing; its bytes stay readable.
class TADOBlobStream : public TMemoryStream {
  QW_CLASS(TADOBlobStream, TMemoryStream)
public:
  TADOBlobStream(TBlobField* Field, TBlobStreamMode Mode);
  ~TADOBlobStream() override;
  Integer Write(const void* Buffer, Integer Count) override;
  void SetSize(Int64 NewSize) override;
  void Truncate();

private:
  /// Whether what is written can still go back: the field is there and its record is edited.
  bool Editing() const;
  /// Refuses a write that cannot go back (a stream opened for reading writes its own bytes only).
  void CheckEditing() const;
  TBlobField* FField;
  TBlobStreamMode FMode;
  bool FModified = false;
  std::unique_ptr<TBlobFieldLink> FLink;
};

/// A connection to a remote data space of the platform's component services: not available on
/// this system; connecting says so.
class TRDSConnection : public TCustomConnection {
  QW_CLASS(TRDSConnection, TCustomConnection)
public:
  using TCustomConnection::TCustomConnection;
  const WideString& ComputerName() const { return FComputerName; }
  void SetComputerName(const WideString& Value) { FComputerName = Value; }
  const WideString& ServerName() const { return FServerName; }
  void SetServerName(const WideString& Value) { FServerName = Value; }
  Variant AppServer() const { return FAppServer; }
  IInterface* DataSpaceObject() const { return nullptr; }

protected:
  void DoConnect() override;

private:
  WideString FComputerName, FServerName;
  Variant FAppServer;
};

/// The ODBC drivers and the engines that need no driver, by name.
void GetProviderNames(TStrings* Names);
/// The folder of data-link files (QUILLWORK_HOME's "Data Links", or the home folder's).
AnsiString DataLinkDir();
/// Writes a data-link file: the text format of a "[oledb]" section and one connection string.
void CreateUDLFile(const WideString& FileName, const WideString& ProviderName, const WideString& DataSourceName);
/// The data-link files of Directory (DataLinkDir when empty); their number.
Integer GetDataLinkFiles(TStrings* FileNames, const AnsiString& Directory = {});
/// The connection string a data-link file holds.
WideString ReadDataLinkFile(const WideString& FileName);

}  // namespace qw
