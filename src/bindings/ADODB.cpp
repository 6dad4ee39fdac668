// ADO for scripts: connections, commands, datasets, tables, queries and stored procedures, their
// parameters, the data-link routines, the ADO event types and enumerations.
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/EventBinding.h"
#include "data/ADODB.h"
#include "data/ADOEngine.h"
#include "ui/Dialogs.h"

namespace qw {

namespace {

using namespace bind;
using WS = std::u16string_view;
using D = TCustomADODataSet;
using Conn = TADOConnection;

/// The data-link dialog: the connection string to edit, its password masked; a password left
/// masked keeps its value.
WideString PromptDataSource(Cardinal ParentHandle, const WideString& InitialString) {
  (void)ParentHandle;
  // The unmasked text is kept for the whole call, because the dialog only gets a masked copy and
  // the real values have to be recovered from here afterwards. The dialog and the connection
  // string helpers work on UTF-8, hence the conversion on the way in and the reverse one at the
  // end.
  const AnsiString Initial = WideToUtf8(InitialString);
  // Text is both the starting content of the input box and the place where the edited string
  // arrives, so it has to be a separate variable and not Initial itself.
  AnsiString Text = ado::MaskedConnectionString(Initial);
  // Cancelling hands back the caller's own wide string, untouched by masking, parsing or
  // conversion. Returning Text here instead would give the caller a connection string with the
  // mask in place of the password.
  if (!InputQuery("Data Link Properties", "Connection string:", Text)) return InitialString;
  // The edited text is split into key and value pairs so that single values can be tested and
  // replaced. Parts stays modifiable for that reason, while Old, split from the unmasked text in
  // the same way, only serves for looking values up.
  ado::TConnectionParts Parts = ado::ParseConnectionString(Text);
  const ado::TConnectionParts Old = ado::ParseConnectionString(Initial);
  // The binding is by reference, so an assignment to V changes Parts itself; with a copy the mask
  // would end up in the result. Suppose the initial string held Password=abc and the box showed
  // Password=***. If the user changes only the server, the password part still reads "***" and
  // "abc" is fetched from Old under the same key. If the user types a new password, the comparison
  // fails and the typed text stays. The test looks at the value alone, so it applies to whichever
  // key carries exactly three asterisks.
  for (auto& [K, V] : Parts)
    if (V == "***") V = ado::ConnectionValue(Old, K);
  // The result is put together from the parts and not from the typed text, since only the parts
  // have the masked values filled in. This has to come after the loop. It also means that
  // confirming without an edit returns a rebuilt string, while cancelling returns the original
  // one.
  return Utf8ToWide(ado::JoinConnectionString(Parts));
}

// Asks for the file name in a plain text box and returns what was typed. The name is not looked up
// on disk here, so a caller that needs an existing file has to check for itself. The parent handle
// is accepted to match the script declaration and has no effect on the dialog.
WideString PromptDataLinkFile(Cardinal ParentHandle, const WideString& InitialFile) {
  (void)ParentHandle;
  AnsiString Text = WideToUtf8(InitialFile);
  // Cancelling returns the name passed in, which is also the result of confirming without a
  // change, so a caller cannot tell the two apart. Clearing the box and confirming is different:
  // that returns an empty string.
  if (!InputQuery("Select Data Link File", "Data link file:", Text)) return InitialFile;
  return Utf8ToWide(Text);
}

// Turns the script's array argument into the bookmark list that FilterOnBookmarks takes. Order and
// duplicates are kept, because each value adds one entry: an array with three marks gives three
// bookmarks, even if two of them are the same. An argument without values gives an empty list,
// which is passed on as it is.
std::vector<TBookmark> BookmarksOf(const Variant& Values) {
  std::vector<TBookmark> Out;
  // Each element goes through its text form, so a bookmark has to reach the script, and come back
  // from it, as a string value.
  for (const Variant& V : ValuesOf(Values)) Out.push_back(VarToStr(V));
  return Out;
}

// Each entry joins a C++ callable with the name and declaration text for scripts, so a changed
// parameter must be changed in both. Captureless lambdas, made into function pointers by the plus
// sign, adapt calls whose types differ: views become strings, integers become enumerations, and
// sets pass through SetBits. MethodByCount entries also carry values matching their last
// parameters, such as arAll for CancelBatch. Properties given one function have only a getter.
// QW_C takes the name and the value from the same token, so they cannot drift apart, and types
// each constant as varByte. IndexDefs is listed for TADODataSet and TADOTable separately, although
// its accessors come from their common base.
const TEntry cEntries[] = {
    Routine<+[](WS FileName, WS Provider, WS Source) { CreateUDLFile(WideString(FileName), WideString(Provider), WideString(Source)); }>(
        "CreateUDLFile", "procedure(const FileName, ProviderName, DataSourceName: WideString)"),
    Routine<+[] { return DataLinkDir(); }>("DataLinkDir", "function: string"),
    Routine<+[](TStrings* Names) { GetProviderNames(Names); }>("GetProviderNames", "procedure(Names: TWideStrings)"),
    Routine<+[](Cardinal Parent, WS Initial) { return PromptDataSource(Parent, WideString(Initial)); }>(
        "PromptDataSource", "function(ParentHandle: Cardinal; InitialString: WideString): WideString"),
    Routine<+[](Cardinal Parent, WS Initial) { return PromptDataLinkFile(Parent, WideString(Initial)); }>(
        "PromptDataLinkFile", "function(ParentHandle: Cardinal; InitialFile: WideString): WideString"),
    Routine<+[](TStrings* Files, std::string_view Dir) { return GetDataLinkFiles(Files, AnsiString(Dir)); }>(
        "GetDataLinkFiles", "function(FileNames: TWideStrings; Directory: string): Integer"),

    // TADOBlobStream
    Constructor<TADOBlobStream, +[](const TMetaClass*, TBlobField* Field, TBlobStreamMode Mode) {
      // The class argument is left unnamed and has no influence: the object created is a
      // TADOBlobStream in every case. The lambda keeps no pointer to it, so responsibility for
      // freeing the stream leaves with the return value. Mode needs no cast here, unlike the
      // enumerations in the dataset entries, because the parameter is declared with the
      // enumeration type itself.
      return new TADOBlobStream(Field, Mode);
    }>("Create", "constructor(Field: TBlobField; Mode: TBlobStreamMode)"),
    Method<TADOBlobStream, &TADOBlobStream::Truncate>("Truncate", "procedure"),
    // TADOCommand
    MethodByCount<TADOCommand, +[](TADOCommand* C, bool DoAppend) { C->Initialize(DoAppend); }, true>(
        "Initialize", "procedure(DoAppend: Boolean)"),
    Method<TADOCommand, &TADOCommand::OpenConnection>("OpenConnection", "procedure"),
    Method<TADOCommand, +[](TADOCommand* C, WS Value) { C->SetCommandText(WideString(Value)); }>(
        "SetCommandText", "procedure(const Value: WideString)"),
    Method<TADOCommand, &TADOCommand::SetConnectionFlag>("SetConnectionFlag",
                                                         "function(Flag: Integer; Value: Boolean): Boolean"),
    Method<TADOCommand, &TADOCommand::Cancel>("Cancel", "procedure"),
    // TADOConnection
    Method<Conn, &Conn::CheckDisconnect>("CheckDisconnect", "procedure"),
    Method<Conn, &Conn::WaitForConnectComplete>("WaitForConnectComplete", "procedure"),
    Method<Conn, &Conn::BeginTrans>("BeginTrans", "function: Integer"),
    Method<Conn, &Conn::Cancel>("Cancel", "procedure"),
    Method<Conn, &Conn::CommitTrans>("CommitTrans", "procedure"),
    Method<Conn, &Conn::GetProcedureNames>("GetProcedureNames", "procedure(List: TWideStrings)"),
    Method<Conn, +[](Conn* C, WS Table, TStrings* List) { C->GetFieldNames(WideString(Table), List); }>(
        "GetFieldNames", "procedure(const TableName: WideString; List: TWideStrings)"),
    Method<Conn, +[](Conn* C, TStrings* List, bool System) { C->GetTableNames(List, System); }>(
        "GetTableNames", "procedure(List: TWideStrings; SystemTables: Boolean)"),
    Method<Conn, +[](Conn* C, WS User, WS Password) { C->Open(WideString(User), WideString(Password)); }>(
        "Open", "procedure(const UserID, Password: WideString)"),
    Method<Conn, +[](Conn* C, Integer Schema, const Variant& Restrictions, const Variant& SchemaID, TADODataSet* DS) {
      // The schema arrives as a plain ordinal and becomes the enumeration here. Scripts can name
      // it through the si constants further down in this table, for example siTables or siColumns.
      // Restrictions and SchemaID are handed on as variants without being examined, and the
      // dataset is the script's own object, which this call neither creates nor frees.
      C->OpenSchema(TSchemaInfo(Schema), Restrictions, SchemaID, DS);
    }>("OpenSchema",
       "procedure(const Schema: TSchemaInfo; const Restrictions, SchemaID: OleVariant; DataSet: TADODataSet)"),
    Method<Conn, &Conn::RollbackTrans>("RollbackTrans", "procedure"),
    // TADODataSet
    Method<TADODataSet, &TADODataSet::CreateDataSet>("CreateDataSet", "procedure"),
    Method<TADODataSet, &TADODataSet::GetIndexNames>("GetIndexNames", "procedure(List: TStrings)"),
    // TADOQuery, TADOStoredProc, TADOTable
    Method<TADOQuery, &TADOQuery::ExecSQL>("ExecSQL", "function: Integer"),
    Method<TADOStoredProc, &TADOStoredProc::ExecProc>("ExecProc", "procedure"),
    Method<TADOTable, &TADOTable::GetIndexNames>("GetIndexNames", "procedure(List: TStrings)"),
    // TCustomADODataSet
    Method<D, &D::DestroyLookupCursor>("DestroyLookupCursor", "procedure"),
    Method<D, &D::MasterChanged>("MasterChanged", "procedure(Sender: TObject)"),
    Method<D, &D::MasterDisabled>("MasterDisabled", "procedure(Sender: TObject)"),
    Method<D, &D::PrepareCursor>("PrepareCursor", "procedure"),
    TakesNil(Method<D, &D::SetConnection>("SetConnection", "procedure(const Value: TADOConnection)"), "Value"),
    Method<D, &D::SetConnectionFlag>("SetConnectionFlag", "function(Flag: Integer; Value: Boolean): Boolean"),
    TakesNil(Method<D, &D::SetDataSource>("SetDataSource", "procedure(const Value: TDataSource)"), "Value"),
    MethodByCount<D, +[](D* S, Integer A) { S->CancelBatch(TAffectRecords(A)); }, Integer(arAll)>(
        "CancelBatch", "procedure(AffectRecords: TAffectRecords)"),
    Method<D, &D::CancelUpdates>("CancelUpdates", "procedure"),
    MethodByCount<D, +[](D* S, D* Source, Integer Lock) { S->Clone(Source, TADOLockType(Lock)); },
                  Integer(ltUnspecified)>("Clone", "procedure(Source: TCustomADODataSet; LockType: TADOLockType)"),
    MethodByCount<D, +[](D* S, Integer A) { S->DeleteRecords(TAffectRecords(A)); }, Integer(arAll)>(
        "DeleteRecords", "procedure(AffectRecords: TAffectRecords)"),
    Method<D, +[](D* S, const Variant& Marks) { S->FilterOnBookmarks(BookmarksOf(Marks)); }>(
        "FilterOnBookmarks", "procedure(Bookmarks: array of const)"),
    Method<D, +[](D* S, WS File) { S->LoadFromFile(WideString(File)); }>("LoadFromFile",
                                                                          "procedure(const FileName: WideString)"),
    MethodByCount<D, +[](D* S, const Variant& Options) { S->Requery(TExecuteOptions::FromInteger(SetBits(Options))); },
                  0>("Requery", "procedure(Options: TExecuteOptions)"),
    MethodByCount<D, +[](D* S, WS File, Integer Format) { S->SaveToFile(WideString(File), TPersistFormat(Format)); },
                  cNoText, Integer(pfADTG)>("SaveToFile", "procedure(const FileName: WideString; Format: TPersistFormat)"),
    MethodByCount<D, +[](D* S, const Variant& Keys, Integer Option) { return S->Seek(Keys, TSeekOption(Option)); },
                  Integer(soFirstEQ)>("Seek", "function(const KeyValues: Variant; SeekOption: TSeekOption): Boolean"),
    Method<D, +[](D* S, const Variant& Options) { return S->Supports(TCursorOptions::FromInteger(SetBits(Options))); }>(
        "Supports", "function(CursorOptions: TCursorOptions): Boolean"),
    MethodByCount<D, +[](D* S, Integer A) { S->UpdateBatch(TAffectRecords(A)); }, Integer(arAll)>(
        "UpdateBatch", "procedure(AffectRecords: TAffectRecords)"),
    // TADOParameter
    Method<TADOParameter, &TADOParameter::AppendChunk>("AppendChunk", "procedure(Val: OleVariant)"),
    Method<TADOParameter, +[](TADOParameter* P, std::string_view File, Integer Type) {
      // File names for parameters are narrow strings here, whereas the dataset's LoadFromFile
      // takes a wide one; the declaration texts differ in the same way and should stay in step
      // with the lambdas. The field type comes as an ordinal, as it does in LoadFromStream below.
      P->LoadFromFile(AnsiString(File), TFieldType(Type));
    }>("LoadFromFile", "procedure(const FileName: string; DataType: TFieldType)"),
    Method<TADOParameter, +[](TADOParameter* P, TStream* S, Integer Type) { P->LoadFromStream(S, TFieldType(Type)); }>(
        "LoadFromStream", "procedure(Stream: TStream; DataType: TFieldType)"),
    // TParameters
    Method<TParameters, &TParameters::AddParameter>("AddParameter", "function: TADOParameter"),
    Method<TParameters, &TParameters::AssignValues>("AssignValues", "procedure(Value: TParameters)"),
    Method<TParameters, +[](TParameters* P, WS Name, Integer Type, Integer Dir, Integer Size, const Variant& Value) {
      // The arguments follow the order of the declaration text. Type, Dir and Size are three
      // integers in a row, so exchanging two of them in the lambda's parameter list would still
      // compile and would silently give a parameter the wrong type, direction or size. The pd
      // constants in this table supply the directions, for instance pdInput or pdReturnValue. The
      // new parameter is returned so that a script can go on setting it up.
      return P->CreateParameter(WideString(Name), TFieldType(Type), TParameterDirection(Dir), Size, Value);
    }>("CreateParameter",
       "function(const Name: WideString; DataType: TFieldType; Direction: TParameterDirection; Size: Integer; "
       "Value: OleVariant): TADOParameter"),
    Method<TParameters, +[](TParameters* P, WS Name) { return P->FindParam(WideString(Name)); }>(
        "FindParam", "function(const Value: WideString): TADOParameter"),
    Method<TParameters, +[](TParameters* P, TList* List, WS Names) { P->GetParamList(List, WideString(Names)); }>(
        "GetParamList", "procedure(List: TList; const ParamNames: WideString)"),
    Method<TParameters, &TParameters::IsEqual>("IsEqual", "function(Value: TParameters): Boolean"),
    Method<TParameters, +[](TParameters* P, WS Name) { return P->ParamByName(WideString(Name)); }>(
        "ParamByName", "function(const Value: WideString): TADOParameter"),
    Method<TParameters, +[](TParameters* P, WS SQL, bool DoCreate) { return P->ParseSQL(WideString(SQL), DoCreate); }>(
        "ParseSQL", "function(SQL: WideString; DoCreate: Boolean): WideString"),
    Method<TParameters, &TParameters::Refresh>("Refresh", "function: Boolean"),

    Event<TBeginTransCompleteEvent>("TBeginTransCompleteEvent"),
    Event<TConnectErrorEvent>("TConnectErrorEvent"),
    Event<TDisconnectEvent>("TDisconnectEvent"),
    Event<TEndOfRecordsetEvent>("TEndOfRecordsetEvent"),
    Event<TFetchProgressEvent>("TFetchProgressEvent"),
    Event<TFieldChangeCompleteEvent>("TFieldChangeCompleteEvent"),
    Event<TInfoMessageEvent>("TInfoMessageEvent"),
    Event<TRecordChangeCompleteEvent>("TRecordChangeCompleteEvent"),
    Event<TRecordsetErrorEvent>("TRecordsetErrorEvent"),
    Event<TRecordsetEvent>("TRecordsetEvent"),
    Event<TRecordsetReasonEvent>("TRecordsetReasonEvent"),
    Event<TWillChangeFieldEvent>("TWillChangeFieldEvent"),
    Event<TWillChangeRecordEvent>("TWillChangeRecordEvent"),
    Event<TWillConnectEvent>("TWillConnectEvent"),

    Class<EADOError>(), Class<TADOBlobStream>(), Class<TADOCommand>(), Class<TADOConnection>(),
    Class<TADODataSet>(), Class<TADOQuery>(), Class<TADOStoredProc>(), Class<TADOTable>(),
    Class<TCustomADODataSet>(), Class<TADOParameter>(), Class<TParameters>(), Class<TRDSConnection>(),

#define QW_C(Name) TypedConstant(#Name, Name, varByte)
    QW_C(cmUnknown), QW_C(cmRead), QW_C(cmWrite), QW_C(cmReadWrite), QW_C(cmShareDenyRead), QW_C(cmShareDenyWrite),
    QW_C(cmShareExclusive), QW_C(cmShareDenyNone),
    QW_C(coConnectUnspecified), QW_C(coAsyncConnect),
    QW_C(clUseServer), QW_C(clUseClient),
    QW_C(ctUnspecified), QW_C(ctOpenForwardOnly), QW_C(ctKeyset), QW_C(ctDynamic), QW_C(ctStatic),
    QW_C(esOK), QW_C(esErrorsOccured), QW_C(esCantDeny), QW_C(esCancel), QW_C(esUnwantedEvent),
    QW_C(eoAsyncExecute), QW_C(eoAsyncFetch), QW_C(eoAsyncFetchNonBlocking), QW_C(eoExecuteNoRecords),
    QW_C(ilUnspecified), QW_C(ilChaos), QW_C(ilReadUncommitted), QW_C(ilBrowse), QW_C(ilCursorStability),
    QW_C(ilReadCommitted), QW_C(ilRepeatableRead), QW_C(ilSerializable), QW_C(ilIsolated),
    QW_C(ltUnspecified), QW_C(ltReadOnly), QW_C(ltPessimistic), QW_C(ltOptimistic), QW_C(ltBatchOptimistic),
    QW_C(stClosed), QW_C(stOpen), QW_C(stConnecting), QW_C(stExecuting), QW_C(stFetching),
    QW_C(siAsserts), QW_C(siCatalogs), QW_C(siCharacterSets), QW_C(siCollations), QW_C(siColumns),
    QW_C(siCheckConstraints), QW_C(siConstraintColumnUsage), QW_C(siConstraintTableUsage), QW_C(siKeyColumnUsage),
    QW_C(siReferentialConstraints), QW_C(siTableConstraints), QW_C(siColumnsDomainUsage), QW_C(siIndexes),
    QW_C(siColumnPrivileges), QW_C(siTablePrivileges), QW_C(siUsagePrivileges), QW_C(siProcedures),
    QW_C(siSchemata), QW_C(siSQLLanguages), QW_C(siStatistics), QW_C(siTables), QW_C(siTranslations),
    QW_C(siProviderTypes), QW_C(siViews), QW_C(siViewColumnUsage), QW_C(siViewTableUsage),
    QW_C(siProcedureParameters), QW_C(siForeignKeys), QW_C(siPrimaryKeys), QW_C(siProcedureColumns),
    QW_C(siDBInfoKeywords), QW_C(siDBInfoLiterals), QW_C(siCubes), QW_C(siDimensions), QW_C(siHierarchies),
    QW_C(siLevels), QW_C(siMeasures), QW_C(siProperties), QW_C(siMembers), QW_C(siProviderSpecific),
    QW_C(xaCommitRetaining), QW_C(xaAbortRetaining),
    QW_C(cmdUnknown), QW_C(cmdText), QW_C(cmdTable), QW_C(cmdStoredProc), QW_C(cmdFile), QW_C(cmdTableDirect),
    QW_C(paSigned), QW_C(paNullable), QW_C(paLong),
    QW_C(pdUnknown), QW_C(pdInput), QW_C(pdOutput), QW_C(pdInputOutput), QW_C(pdReturnValue),
    QW_C(coHoldRecords), QW_C(coMovePrevious), QW_C(coAddNew), QW_C(coDelete), QW_C(coUpdate), QW_C(coBookmark),
    QW_C(coApproxPosition), QW_C(coUpdateBatch), QW_C(coResync), QW_C(coNotify), QW_C(coFind), QW_C(coSeek),
    QW_C(coIndex),
    QW_C(erAddNew), QW_C(erDelete), QW_C(erUpdate), QW_C(erUndoUpdate), QW_C(erUndoAddNew), QW_C(erUndoDelete),
    QW_C(erRequery), QW_C(erResynch), QW_C(erClose), QW_C(erMove), QW_C(erFirstChange), QW_C(erMoveFirst),
    QW_C(erMoveNext), QW_C(erMovePrevious), QW_C(erMoveLast),
    QW_C(fgUnassigned), QW_C(fgNone), QW_C(fgPendingRecords), QW_C(fgAffectedRecords), QW_C(fgFetchedRecords),
    QW_C(fgPredicate), QW_C(fgConflictingRecords),
    QW_C(moMarshalAll), QW_C(moMarshalModifiedOnly),
    QW_C(rsOK), QW_C(rsNew), QW_C(rsModified), QW_C(rsDeleted), QW_C(rsUnmodified), QW_C(rsInvalid),
    QW_C(rsMultipleChanges), QW_C(rsPendingChanges), QW_C(rsCanceled), QW_C(rsCantRelease),
    QW_C(rsConcurrencyViolation), QW_C(rsIntegrityViolation), QW_C(rsMaxChangesExceeded), QW_C(rsObjectOpen),
    QW_C(rsOutOfMemory), QW_C(rsPermissionDenied), QW_C(rsSchemaViolation), QW_C(rsDBDeleted),
    QW_C(arCurrent), QW_C(arFiltered), QW_C(arAll), QW_C(arAllChapters),
    QW_C(pfADTG), QW_C(pfXML),
    QW_C(soFirstEQ), QW_C(soLastEQ), QW_C(soAfterEQ), QW_C(soAfter), QW_C(soBeforeEQ), QW_C(soBefore),
#undef QW_C

    // The public properties.
    Property<TADOCommand, &TADOCommand::CommandObject>("CommandObject", "_Command"),
    Property<TADOCommand, &TADOCommand::Properties>("Properties", "Properties"),
    Property<TADOCommand, &TADOCommand::States>("States", "TObjectStates"),
    Property<Conn, &Conn::CommandCount>("CommandCount", "Integer"),
    Property<Conn, &Conn::Commands>("Commands", "TADOCommand"),
    Property<Conn, &Conn::DataSetsADO>("DataSets", "TCustomADODataSet"),
    Property<Conn, +[](Conn*) -> IInterface* { return nullptr; }>("Errors", "Errors"),
    Property<Conn, &Conn::InTransaction>("InTransaction", "Boolean"),
    Property<Conn, +[](Conn*) -> IInterface* { return nullptr; }>("Properties", "Properties"),
    Property<Conn, &Conn::State>("State", "TObjectStates"),
    Property<Conn, &Conn::Version>("Version", "WideString"),
    Property<TADODataSet, &D::IndexDefs, &D::SetIndexDefs>("IndexDefs", "TIndexDefs"),
    Property<TADOTable, &D::IndexDefs, &D::SetIndexDefs>("IndexDefs", "TIndexDefs"),
    Property<TADOQuery, &TADOQuery::RowsAffected>("RowsAffected", "Integer"),
    Property<D, &D::EnableBCD, &D::SetEnableBCD>("EnableBCD", "Boolean"),
    Property<D, &D::DesignerData, &D::SetDesignerData>("DesignerData", "string"),
    Property<D, &D::IndexName, +[](D* S, WS V) { S->SetIndexName(WideString(V)); }>("IndexName", "WideString"),
    Property<D, &D::IndexFieldCount>("IndexFieldCount", "Integer"),
    Property<D, &D::IndexFields, &D::SetIndexFields>("IndexFields", "TField"),
    Property<D, &D::FilterGroup, &D::SetFilterGroup>("FilterGroup", "TFilterGroup"),
    Property<D, &D::Properties>("Properties", "Properties"),
    Property<D, &D::RecordsetState>("RecordsetState", "TObjectStates"),
    Property<D, +[](D* S) { return Integer(S->RecordStatus().ToInteger()); }>("RecordStatus", "TRecordStatusSet"),
    Property<D, &D::Sort, +[](D* S, WS V) { S->SetSort(WideString(V)); }>("Sort", "WideString"),
    Property<TADOParameter, &TADOParameter::ParameterObject>("ParameterObject", "_Parameter"),
    Property<TADOParameter, &TADOParameter::Parameters>("Parameters", "TParameters"),
    Property<TADOParameter, &TADOParameter::Properties>("Properties", "Properties"),
    Property<TParameters, +[](TParameters* P, WS Name) { return P->ParamValues(WideString(Name)); },
             +[](TParameters* P, WS Name, const Variant& V) { P->SetParamValues(WideString(Name), V); }>("ParamValues",
                                                                                                        "Variant"),
    Property<TParameters, &TParameters::Command>("Command", "TADOCommand"),
    Property<TParameters, &TParameters::Items>("Items", "TADOParameter", true),
    Property<TParameters, &TParameters::ParameterCollection>("ParameterCollection", "Parameters"),
    Property<TRDSConnection, &TRDSConnection::AppServer>("AppServer", "OleVariant"),
    Property<TRDSConnection, &TRDSConnection::DataSpaceObject>("DataSpaceObject", "DataSpace"),

    // The published properties scripts set in code.
    Property<Conn, &Conn::ConnectionString, +[](Conn* C, WS V) { C->SetConnectionString(WideString(V)); }>(
        "ConnectionString", "WideString"),
    Property<Conn, &Conn::Provider, +[](Conn* C, WS V) { C->SetProvider(WideString(V)); }>("Provider", "WideString"),
    Property<Conn, &Conn::Connected, &Conn::SetConnected>("Connected", "Boolean"),
    Property<Conn, &Conn::LoginPrompt, &Conn::SetLoginPrompt>("LoginPrompt", "Boolean"),
    Property<Conn, &Conn::KeepConnection, &Conn::SetKeepConnection>("KeepConnection", "Boolean"),
    Property<Conn, &Conn::CommandTimeout, &Conn::SetCommandTimeout>("CommandTimeout", "Integer"),
    Property<Conn, &Conn::ConnectionTimeout, &Conn::SetConnectionTimeout>("ConnectionTimeout", "Integer"),
    Property<Conn, &Conn::CursorLocation, &Conn::SetCursorLocation>("CursorLocation", "TCursorLocation"),
    Property<Conn, &Conn::IsolationLevel, &Conn::SetIsolationLevel>("IsolationLevel", "TIsolationLevel"),
    Property<Conn, &Conn::Mode, &Conn::SetMode>("Mode", "TConnectMode"),
    Property<TADOCommand, &TADOCommand::Connection, &TADOCommand::SetConnection>("Connection", "TADOConnection"),
    Property<TADOCommand, &TADOCommand::ConnectionString,
             +[](TADOCommand* C, WS V) { C->SetConnectionString(WideString(V)); }>("ConnectionString", "WideString"),
    Property<TADOCommand, &TADOCommand::CommandText, +[](TADOCommand* C, WS V) { C->SetCommandText(WideString(V)); }>(
        "CommandText", "WideString"),
    Property<TADOCommand, &TADOCommand::CommandType, &TADOCommand::SetCommandType>("CommandType", "TCommandType"),
    Property<TADOCommand, &TADOCommand::Parameters>("Parameters", "TParameters"),
    Property<TADOCommand, &TADOCommand::ParamCheck, &TADOCommand::SetParamCheck>("ParamCheck", "Boolean"),
    Property<D, &D::Connection, &D::SetConnection>("Connection", "TADOConnection"),
    Property<D, &D::ConnectionString, +[](D* S, WS V) { S->SetConnectionString(WideString(V)); }>("ConnectionString",
                                                                                                 "WideString"),
    Property<D, &D::CommandText, +[](D* S, WS V) { S->SetCommandText(WideString(V)); }>("CommandText", "WideString"),
    Property<D, &D::CommandType, &D::SetCommandType>("CommandType", "TCommandType"),
    Property<D, &D::Parameters, &D::SetParameters>("Parameters", "TParameters"),
    Property<D, &D::CursorType, &D::SetCursorType>("CursorType", "TCursorType"),
    Property<D, &D::CursorLocation, &D::SetCursorLocation>("CursorLocation", "TCursorLocation"),
    Property<D, &D::LockType, &D::SetLockType>("LockType", "TADOLockType"),
    Property<D, &D::MaxRecords, &D::SetMaxRecords>("MaxRecords", "Integer"),
    Property<D, &D::DataSource, &D::SetDataSource>("DataSource", "TDataSource"),
    Property<TADOTable, &TADOTable::TableName, +[](TADOTable* T, WS V) { T->SetTableName(WideString(V)); }>(
        "TableName", "WideString"),
    Property<TADOTable, &TADOTable::ReadOnly, &TADOTable::SetReadOnly>("ReadOnly", "Boolean"),
    Property<TADOTable, &TADOTable::TableDirect, &TADOTable::SetTableDirect>("TableDirect", "Boolean"),
    Property<TADOQuery, &TADOQuery::SQL, &TADOQuery::SetSQL>("SQL", "TStrings"),
    Property<TADOStoredProc, &TADOStoredProc::ProcedureName,
             +[](TADOStoredProc* P, WS V) { P->SetProcedureName(WideString(V)); }>("ProcedureName", "WideString"),
    Property<TADOParameter, &TADOParameter::Name, +[](TADOParameter* P, WS V) { P->SetName(WideString(V)); }>("Name",
                                                                                                   "WideString"),
    Property<TADOParameter, &TADOParameter::Value, &TADOParameter::SetValue>("Value", "OleVariant"),
    Property<TADOParameter, &TADOParameter::DataType, &TADOParameter::SetDataType>("DataType", "TFieldType"),
    Property<TADOParameter, &TADOParameter::Direction, &TADOParameter::SetDirection>("Direction", "TParameterDirection"),
    Property<TADOParameter, &TADOParameter::Size, &TADOParameter::SetSize>("Size", "Integer"),
};

}  // namespace

// The way into this table from other source files, since cEntries is local to this one. The
// reference stays valid until the program's static objects are destroyed, so callers can keep it,
// and they must not free it.
const bind::TUnit& ADODB_2007() {
  // Built on the first call and shared by all later ones; the language guarantees that this
  // happens once even when several threads make the first call together. The entries have static
  // lifetime too, so they exist for as long as callers can use the unit. The name given here is
  // the unit's name as text and is separate from the function's name, so renaming one does not
  // rename the other.
  static const bind::TUnit Unit{"ADODB_2007", cEntries};
  return Unit;
}

}  // namespace qw
