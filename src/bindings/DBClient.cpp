// The client dataset and its aggregates for scripts.
#include "base/Lists.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "data/DBClient.h"
#include "data/SConnect.h"
#include "script-engine/core/Hub.h"

namespace qw {

namespace {

using namespace bind;
using SV = std::string_view;
using C = TCustomClientDataSet;

/// A connection's application server as scripts call it, late bound: the provider calls
/// (AS_GetRecords, ...) and the server's own methods, by name, their var parameters written back.
/// It follows the connection (connecting it when called); once the connection is freed, a call
/// says so.
class TAppServerDispatch : public TAppServerDispatchBase {
public:
  // Making the wrapper only stores the connection. GetServer is first called in App, so a script
  // can read an application server property and pass the value around without bringing the
  // connection up.
  explicit TAppServerDispatch(TCustomRemoteServer* Server) : FServer(Server) {}
  // Gives nullptr once the connection has been freed. ServerOfAppServer relies on that to reject a
  // wrapper that has outlived its connection.
  TCustomRemoteServer* Server() const { return FServer.Get(); }

protected:
  // The server is looked up anew on each call and is not cached here, so a wrapper that a script
  // has kept for long follows the connection through a disconnect and reconnect. The two failures
  // have separate messages, because a freed connection can never work again while one without a
  // server may get one later.
  IAppServer* App() override {
    // This test has to come before GetServer, which would otherwise be called through a null
    // pointer.
    if (!FServer.Get()) throw EOleError("The connection of this application server has been freed");
    IAppServer* Server = FServer.Get()->GetServer();
    if (!Server) throw EOleError("The connection has no application server");
    return Server;
  }

private:
  // Watched rather than a plain pointer, because the variant that holds this object can live
  // longer than the connection. The wrapper does not own the connection and never frees it.
  TWatchedPtr<TCustomRemoteServer> FServer;
};

// Getter shared by client datasets, which pass the result of GetRemoteServer, and by connections,
// which pass themselves. Each call makes a new wrapper, so two reads of the same property give
// different objects; what identifies the server is the connection inside the wrapper, and that is
// what ServerOfAppServer compares by. No connection gives Null, which the setters accept back as
// "none".
Variant AppServerOf(TCustomRemoteServer* Server) {
  if (!Server) return Null();
  // The ComPtr holds the object while the Variant is built and lets go when the function returns;
  // after that the returned Variant keeps the wrapper alive.
  ComPtr<IDispatch> D(new TAppServerDispatch(Server));
  return Variant(D.Get());
}

/// The connection whose application server Value is (nil for Null); EScriptError for a value
/// that is no application server of a connection.
TCustomRemoteServer* ServerOfAppServer(const Variant& Value) {
  // Scripts may pass a variable by reference, so the type tests below must look at the value it
  // refers to and not at the reference.
  const Variant& V = DerefVariant(Value);
  // Null and Empty both mean "no connection". This makes reading and writing symmetrical: the Null
  // that AppServerOf gives for a dataset without a connection can be assigned to another dataset
  // and clears its connection too.
  if (VarIsNull(V) || VarIsEmpty(V)) return nullptr;
  // The variant's type is tested first, so AsInterface is only asked of a dispatch value. The cast
  // then singles out the wrappers made by AppServerOf; a dispatch object of another kind yields
  // nullptr and is refused below.
  auto* D = V.Type() == varDispatch ? dynamic_cast<TAppServerDispatch*>(V.AsInterface()) : nullptr;
  // A wrapper whose connection has been freed is refused here as well. Returning nullptr for it
  // would look like Null to the callers: a dataset would silently lose its connection, and
  // SetRemoteAppServer would disconnect.
  if (!D || !D->Server()) throw EScriptError("The value is not the application server of a connection");
  return D->Server();
}

// A connection's application server cannot be exchanged for another, so this setter knows three
// cases. Null disconnects, the connection's own server is accepted and changes nothing, and the
// server of a second connection raises an error. For example, giving A the value read from A has
// no effect, while giving A the value read from B throws and leaves both connections as they were.
void SetRemoteAppServer(TCustomRemoteServer* Self, const Variant& Value) {
  // Runs before anything is changed, so a value of the wrong kind throws while the connection is
  // still in its old state.
  TCustomRemoteServer* Given = ServerOfAppServer(Value);
  if (!Given) return Self->SetConnected(false);
  if (Given != Self) throw EScriptError("The application server belongs to another connection");
}

// One layout serves two script records, TCDSKeyBuffer and TKeyBuffer, through the wrappers WCDSKey
// and WKey. A field added here reaches scripts only when it gets a RecordField entry for both
// wrappers in the table below.
struct TCDSKeyBuffer {
  bool Modified = false;
  bool Exclusive = false;
  Integer FieldCount = 0;
};
// Shared in the same way by TCDSRecInfo and TRecInfo. RecordNumber is bound directly as a field,
// but BookmarkFlag is an enumeration and goes through a pair of lambdas that cast it to Integer
// and back, once for each wrapper.
struct TCDSRecInfo {
  Integer RecordNumber = 0;
  TBookmarkFlag BookmarkFlag = bfCurrent;
};
// Carries two plain pointers and has no destructor, so the record owns neither the dataset nor the
// error: whoever fills it must keep both alive for as long as a script may read them. UpdateKind
// crosses to scripts as an Integer, like BookmarkFlag above.
struct TReconcileInfo {
  TDataSet* DataSet = nullptr;
  TUpdateKind UpdateKind = ukModify;
  EReconcileError* ReconcileError = nullptr;
};
// These are named arrays because a string literal cannot be a template argument. Each array also
// makes its wrapper a type of its own: WCDSKey and WKey hold the same TCDSKeyBuffer, yet cCDSKey
// and cKey keep them apart, so that each can be registered under its own script name and have its
// own field entries.
inline constexpr char cCDSKey[] = "__TCDSKeyBuffer__Wrapper";
inline constexpr char cCDSRec[] = "__TCDSRecInfo__Wrapper";
inline constexpr char cKey[] = "__TKeyBuffer__Wrapper";
inline constexpr char cRec[] = "__TRecInfo__Wrapper";
inline constexpr char cReconcile[] = "__TReconcileInfo__Wrapper";
using WCDSKey = TRecordWrapper<TCDSKeyBuffer, cCDSKey>;
using WCDSRec = TRecordWrapper<TCDSRecInfo, cCDSRec>;
using WKey = TRecordWrapper<TCDSKeyBuffer, cKey>;
using WRec = TRecordWrapper<TCDSRecInfo, cRec>;
using WReconcile = TRecordWrapper<TReconcileInfo, cReconcile>;

// The provider calls and their events, protected in the library.
struct CA : TCustomClientDataSet {
  using TCustomClientDataSet::AddDataPacket;
  using TCustomClientDataSet::CheckProviderEOF;
  using TCustomClientDataSet::DoAfterApplyUpdates;
  using TCustomClientDataSet::DoAfterExecute;
  using TCustomClientDataSet::DoAfterGetParams;
  using TCustomClientDataSet::DoAfterGetRecords;
  using TCustomClientDataSet::DoAfterRowRequest;
  using TCustomClientDataSet::DoApplyUpdates;
  using TCustomClientDataSet::DoBeforeApplyUpdates;
  using TCustomClientDataSet::DoBeforeExecute;
  using TCustomClientDataSet::DoBeforeGetParams;
  using TCustomClientDataSet::DoBeforeGetRecords;
  using TCustomClientDataSet::DoBeforeRowRequest;
  using TCustomClientDataSet::DoExecute;
  using TCustomClientDataSet::DoGetRecords;
  using TCustomClientDataSet::DoRowRequest;
  using TCustomClientDataSet::FetchMoreData;
  using TCustomClientDataSet::SetProviderEOF;
};

// Everything this unit offers to scripts, one entry per item. The quoted declaration is what the
// script side sees, and it must agree with the C++ callable beside it in the number, order and
// kind of parameters; change the two together. Members whose types fit are bound directly. A
// lambda stands in where something has to be converted, such as enumerations and sets passed as
// integers, open arrays unpacked by ValuesOf, or an overload or default argument that a member
// pointer cannot express. The plus sign turns the lambda into a plain function pointer.
const TEntry cEntries[] = {
    RecordType<WCDSKey>("TCDSKeyBuffer"),
    RecordType<WCDSRec>("TCDSRecInfo"),
    RecordType<WKey>("TKeyBuffer"),
    RecordType<WRec>("TRecInfo"),
    RecordType<WReconcile>("TReconcileInfo"),

    // The errors, aggregates and blob streams a script makes
    Constructor<EDBClient, +[](const TMetaClass*, SV Message, Integer ErrorCode) {
      // The script's Integer is narrowed to a Word, which keeps the low 16 bits: 65537 arrives as
      // 1 and -1 as 65535. The ErrorCode property widens the stored code to Integer again when a
      // script reads it.
      return new EDBClient(AnsiString(Message), Word(ErrorCode));
    }>("Create", "constructor(Message: string; ErrorCode: DBResult)"),
    Constructor<EReconcileError, +[](const TMetaClass*, SV NativeError, SV Context, Integer ErrorCode,
                                     Integer PreviousError) {
      // Both codes are narrowed in the same way as for EDBClient. Mind the order, which follows
      // the script declaration: the two texts come first, then the current code, then the previous
      // one.
      return new EReconcileError(AnsiString(NativeError), AnsiString(Context), Word(ErrorCode), Word(PreviousError));
    }>("Create", "constructor(NativeError, Context: string; ErrorCode, PreviousError: DBResult)"),
    // An aggregate of no collection is the script's own; one of no dataset takes its collection's.
    TakesNil(Constructor<TAggregate, +[](const TMetaClass*, TAggregates* Aggregates, C* DataSet) {
               // Told when the dataset it was made for is freed first.
               auto* Agg = MadeAround<&TAggregate::OwnerFreed>(new TAggregate(Aggregates, DataSet), DataSet);
               // An aggregate made inside a collection must leave the script's ownership, or it
               // would be freed twice, once by the script side and once by the collection. With a
               // nil collection this step is skipped and the script remains the owner. The tie to
               // DataSet is set up before this line and so applies in both cases.
               if (Aggregates) HandOverConstructed(Agg);  // the collection frees its items
               return Agg;
             }>("Create", "constructor(Aggregates: TAggregates; ADataSet: TCustomClientDataSet)"),
             "Aggregates, ADataSet"),
    Constructor<TAggregates, &NewAround<TAggregates, TPersistent>>(
        "Create", "constructor(Owner: TPersistent)"),
    Constructor<TClientBlobStream, +[](const TMetaClass*, TBlobField* Field, Integer Mode) {
      // Mode arrives as the ordinal of a TBlobStreamMode and is cast back. The same convention
      // holds wherever the table takes an enumeration, as with the packet format of SaveToFile and
      // SaveToStream.
      return new TClientBlobStream(Field, TBlobStreamMode(Mode));
    }>("Create", "constructor(Field: TBlobField; Mode: TBlobStreamMode)"),
    Method<TClientBlobStream, &TClientBlobStream::Truncate>("Truncate", "procedure"),
    // TAggregate, TAggregates
    Method<TAggregate, &TAggregate::Value>("Value", "function: Variant"),
    Method<TAggregates, &TAggregates::Add>("Add", "function: TAggregate"),
    Method<TAggregates, &TAggregates::Clear>("Clear", "procedure"),
    Method<TAggregates, +[](TAggregates* A, SV Name) { return A->Find(Name); }>(
        "Find", "function(const DisplayName: string): TAggregate"),
    Method<TAggregates, +[](TAggregates* A, SV Name) { return A->IndexOf(Name); }>(
        "IndexOf", "function(const DisplayName: string): Integer"),
    // TCustomClientDataSet
    Method<C, &C::GetIsClone>("GetIsClone", "function: Boolean"),
    TakesNil(Method<C, &C::SetProvider>("SetProvider", "procedure(Provider: TComponent)"), "Provider"),
    MethodByCount<C,
                  +[](C* D, SV Name, SV Fields, const Variant& Options, SV Desc, SV CaseIns, Integer Level) {
                    // Options reaches this as a script set, which SetBits turns into a bit mask
                    // and FromInteger into the C++ set. The values listed after the lambda line up
                    // with its last parameters and stand in for those a script leaves out: a call
                    // with only a name, fields and options runs with no descending fields, no
                    // case-insensitive fields and grouping level 0. The other MethodByCount
                    // entries work alike, so a change to a lambda's parameter list must be matched
                    // in its trailing values.
                    D->AddIndex(Name, Fields, TIndexOptions::FromInteger(SetBits(Options)), Desc, CaseIns, Level);
                  },
                  cNoText, cNoText, 0>("AddIndex",
                             "procedure(const Name, Fields: string; Options: TIndexOptions; const DescFields: string;"
                             " const CaseInsFields: string; const GroupingLevel: Integer)"),
    Method<C, +[](C* D, const Variant& Data, bool HitEOF) { D->AppendData(Data, HitEOF); }>(
        "AppendData", "procedure(const Data: OleVariant; HitEOF: Boolean)"),
    Method<C, &C::ApplyRange>("ApplyRange", "procedure"),
    Method<C, &C::ApplyUpdates>("ApplyUpdates", "function(MaxErrors: Integer): Integer"),
    Method<C, &C::CancelRange>("CancelRange", "procedure"),
    Method<C, &C::CancelUpdates>("CancelUpdates", "procedure"),
    Method<C, &C::CreateDataSet>("CreateDataSet", "procedure"),
    MethodByCount<C, +[](C* D, C* Source, bool Reset, bool Keep) { D->CloneCursor(Source, Reset, Keep); }, false>(
        "CloneCursor", "procedure(Source: TCustomClientDataSet; Reset: Boolean; KeepSettings: Boolean)"),
    Method<C, &C::ConstraintsDisabled>("ConstraintsDisabled", "function: Boolean"),
    Method<C, +[](C* D, SV Name) { D->DeleteIndex(Name); }>("DeleteIndex", "procedure(const Name: string)"),
    Method<C, &C::DisableConstraints>("DisableConstraints", "procedure"),
    Method<C, &C::EnableConstraints>("EnableConstraints", "procedure"),
    Method<C, &C::EditKey>("EditKey", "procedure"),
    Method<C, &C::EditRangeEnd>("EditRangeEnd", "procedure"),
    Method<C, &C::EditRangeStart>("EditRangeStart", "procedure"),
    Method<C, &C::EmptyDataSet>("EmptyDataSet", "procedure"),
    Method<C, &C::FetchBlobs>("FetchBlobs", "procedure"),
    Method<C, &C::FetchDetails>("FetchDetails", "procedure"),
    Method<C, &C::RefreshRecord>("RefreshRecord", "procedure"),
    Method<C, &C::FetchParams>("FetchParams", "procedure"),
    Method<C, +[](C* D, const Variant& V) { return D->FindKey(ValuesOf(V)); }>(
        "FindKey", "function(const KeyValues: array of const): Boolean"),
    Method<C, +[](C* D, const Variant& V) { D->FindNearest(ValuesOf(V)); }>(
        "FindNearest", "procedure(const KeyValues: array of const)"),
    Method<C, +[](C* D, Integer Level) { return Integer(D->GetGroupState(Level).ToInteger()); }>(
        "GetGroupState", "function(Level: Integer): TGroupPosInds"),
    Method<C, &C::GetIndexNames>("GetIndexNames", "procedure(List: TStrings)"),
    Method<C, &C::GetNextPacket>("GetNextPacket", "function: Integer"),
    Method<C, +[](C* D, SV Name) { return D->GetOptionalParam(Name); }>(
        "GetOptionalParam", "function(const ParamName: string): OleVariant"),
    Method<C, &C::GotoCurrent>("GotoCurrent", "procedure(DataSet: TCustomClientDataSet)"),
    Method<C, &C::GotoKey>("GotoKey", "function: Boolean"),
    Method<C, &C::GotoNearest>("GotoNearest", "procedure"),
    MethodByCount<C, +[](C* D, SV Name) { D->LoadFromFile(Name); }, cNoText>("LoadFromFile",
                                                                        "procedure(const FileName: string)"),
    Method<C, &C::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<C, &C::MergeChangeLog>("MergeChangeLog", "procedure"),
    Method<C, &C::Reconcile>("Reconcile", "function(const Results: OleVariant): Boolean"),
    Method<C, &C::RevertRecord>("RevertRecord", "procedure"),
    MethodByCount<C, +[](C* D, SV Name, Integer Format) { D->SaveToFile(Name, TDataPacketFormat(Format)); }, cNoText,
                  Integer(dfBinary)>("SaveToFile",
                                     "procedure(const FileName: string; Format: TDataPacketFormat)"),
    MethodByCount<C, +[](C* D, TStream* S, Integer Format) { D->SaveToStream(S, TDataPacketFormat(Format)); },
                  Integer(dfBinary)>("SaveToStream", "procedure(Stream: TStream; Format: TDataPacketFormat)"),
    Method<C, &C::SetKey>("SetKey", "procedure"),
    MethodByCount<C, +[](C* D, SV Name, const Variant& V, bool InDelta) { D->SetOptionalParam(Name, V, InDelta); },
                  false>("SetOptionalParam",
                         "procedure(const ParamName: string; const Value: OleVariant; IncludeInDelta: Boolean)"),
    Method<C, +[](C* D, const Variant& S, const Variant& E) { D->SetRange(ValuesOf(S), ValuesOf(E)); }>(
        "SetRange", "procedure(const StartValues, EndValues: array of const)"),
    Method<C, &C::SetRangeEnd>("SetRangeEnd", "procedure"),
    Method<C, &C::SetRangeStart>("SetRangeStart", "procedure"),
    Method<C, &C::UndoLastChange>("UndoLastChange", "function(FollowChange: Boolean): Boolean"),
    Method<C, &CA::DoAfterApplyUpdates>("DoAfterApplyUpdates", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoBeforeApplyUpdates>("DoBeforeApplyUpdates", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoApplyUpdates>(
        "DoApplyUpdates", "function(Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer): OleVariant"),
    Method<C, &CA::DoAfterGetParams>("DoAfterGetParams", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoBeforeGetParams>("DoBeforeGetParams", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoAfterGetRecords>("DoAfterGetRecords", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoBeforeGetRecords>("DoBeforeGetRecords", "procedure(var OwnerData: OleVariant)"),
    Method<C, +[](C* D, Integer Count, Integer& RecsOut, Integer Options, SV CommandText, const Variant& Params) {
      // A list without an owner that lives only for this call. Its address is passed even when the
      // script gives no parameters, so DoGetRecords sees an empty list and not a null pointer.
      // Whatever the call changes in the list is dropped on return, since Params is declared as a
      // value and is not packed again.
      TParams Given(nullptr);
      // Empty and Null both stand for "no parameters" and must not reach UnpackParams, which is
      // there for a packed list.
      if (!VarIsEmpty(Params) && !VarIsNull(Params)) UnpackParams(Params, &Given);
      // DoGetRecords is protected, and naming it through CA is what makes it reachable. The using
      // declaration leaves it a member of TCustomClientDataSet, so the pointer has the base
      // class's type and can be applied to any client dataset; no CA object is ever needed. The
      // other entries written with CA rest on the same rule. RecsOut is a reference, which lets
      // the count travel back to the script's out parameter.
      return (D->*(&CA::DoGetRecords))(Count, RecsOut, Options, AnsiString(CommandText), &Given);
    }>("DoGetRecords", "function(Count: Integer; out RecsOut: Integer; Options: Integer;"
                       " const CommandText: WideString; Params: OleVariant): OleVariant"),
    Method<C, &CA::DoAfterRowRequest>("DoAfterRowRequest", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoBeforeRowRequest>("DoBeforeRowRequest", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoRowRequest>("DoRowRequest", "function(Row: OleVariant; RequestType: Integer): OleVariant"),
    Method<C, &CA::DoAfterExecute>("DoAfterExecute", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoBeforeExecute>("DoBeforeExecute", "procedure(var OwnerData: OleVariant)"),
    Method<C, &CA::DoExecute>("DoExecute", "procedure(Input: OleVariant)"),
    Method<C, &CA::AddDataPacket>("AddDataPacket", "procedure(const Data: OleVariant; HitEOF: Boolean)"),
    // Detail records arrive with their master's packet: nothing is left to fetch for them.
    Method<C, +[](C*) {}>("CheckDetailRecords", "procedure"),
    Method<C, &CA::CheckProviderEOF>("CheckProviderEOF", "procedure"),
    Method<C, +[](C*) {}>("DestroyLookupCursor", "procedure"),
    Method<C, &CA::FetchMoreData>("FetchMoreData", "function(All: Boolean): Boolean"),
    Method<C, +[](C* D, TAggregates* Value) { D->Aggregates()->Assign(Value); }>("SetAggregates",
                                                                                 "procedure(Value: TAggregates)"),
    Method<C, +[](C* D, SV Text) { D->SetCommandText(AnsiString(Text)); }>("SetCommandText",
                                                                          "procedure(Value: WideString)"),
    Method<C, &CA::SetProviderEOF>("SetProviderEOF", "procedure(Value: Boolean)"),
    Method<C, &C::GetRemoteServer>("GetRemoteServer", "function: TCustomRemoteServer"),
    TakesNil(Method<C, &C::SetRemoteServer>("SetRemoteServer", "procedure(Value: TCustomRemoteServer)"), "Value"),
    Method<C, &C::DataRequest>("DataRequest", "function(Data: OleVariant): OleVariant"),
    Method<C, &C::Execute>("Execute", "procedure"),
    // The index's fields come from its definition; an unknown name says so.
    Method<C, +[](C* D, SV Name) { D->IndexDefs()->Find(Name); }>("GetIndexInfo", "procedure(IndexName: string)"),
    Method<C, +[](C*, void*, void*, void*) {
      // The method is still declared, so a script that mentions it finds the name and gets this
      // explanation when it makes the call. The three pointers are never looked at.
      throw EScriptError("The conflict buffers of a provider's delta are not given to scripts");
    }>("SetAltRecBuffers", "procedure(Old, New, Cur: PChar)"),

    RoutineByCount<+[](TParams* Params, const Variant& Types) {
      // Types is a set passed as a bit mask in which bit n stands for the member with ordinal n; a
      // mask of 5, for example, selects ordinals 0 and 2. When a script leaves it out, the value
      // after the lambda selects all parameter types. Scripts see the constant AllParamTypes as
      // 31, which is bits 0 to 4, so that entry has to be kept in step if the enumeration grows.
      return PackageParams(Params, TParamTypes::FromInteger(SetBits(Types)));
    }, Integer(AllParamTypes.ToInteger())>("PackageParams", "function(Params: TParams; Types: TParamTypes): OleVariant"),
    Routine<&UnpackParams>("UnpackParams", "procedure(const Source: OleVariant; Dest: TParams)"),

    Method<C, +[](C* D) { return AppServerOf(D->GetRemoteServer()); }>("GetAppServer", "function: IAppServer"),
    Method<C, +[](C* D, const Variant& Value) { D->SetRemoteServer(ServerOfAppServer(Value)); }>(
        "SetAppServer", "procedure(Value: IAppServer)"),

    // TCustomRemoteServer
    Method<TCustomRemoteServer, &AppServerOf>("GetAppServer", "function: Variant"),
    Method<TCustomRemoteServer, &SetRemoteAppServer>("SetAppServer", "procedure(Value: Variant)"),
    Method<TCustomRemoteServer, &AppServerOf>("GetServer", "function: IAppServer"),
    Method<TCustomRemoteServer, &TCustomRemoteServer::GetServerList>("GetServerList", "function: OleVariant"),

    Event<TAggUpdateEvent>("TAggUpdateEvent"),
    Event<TGetUsernameEvent>("TGetUsernameEvent"),
    Event<TReconcileErrorEvent>("TReconcileErrorEvent"),
    Event<TRemoteEvent>("TRemoteEvent"),

    Class<EDBClient>(),
    Class<EReconcileError>(),
    Class<TAggregate>(),
    Class<TAggregates>(),
    Class<TClientBlobStream>(),
    Class<TClientDataSet>(),
    Class<TConnectionBroker>(),
    Class<TCustomClientDataSet>(),
    Class<TCustomRemoteServer>(),

    // TDataPacketFormat
    TypedConstant("dfBinary", dfBinary, varByte),
    TypedConstant("dfXML", dfXML, varByte),
    TypedConstant("dfXMLUTF8", dfXMLUTF8, varByte),
    // TReconcileAction
    TypedConstant("raSkip", raSkip, varByte),
    TypedConstant("raAbort", raAbort, varByte),
    TypedConstant("raMerge", raMerge, varByte),
    TypedConstant("raCorrect", raCorrect, varByte),
    TypedConstant("raCancel", raCancel, varByte),
    TypedConstant("raRefresh", raRefresh, varByte),
    // TDataSetOption
    TypedConstant("doDisableInserts", doDisableInserts, varByte),
    TypedConstant("doDisableDeletes", doDisableDeletes, varByte),
    TypedConstant("doDisableEdits", doDisableEdits, varByte),
    TypedConstant("doNoResetCall", doNoResetCall, varByte),
    // TFetchOption
    TypedConstant("foRecord", foRecord, varByte),
    TypedConstant("foBlobs", foBlobs, varByte),
    TypedConstant("foDetails", foDetails, varByte),

    TypedConstant("AllParamTypes", 31, varByte),
    TypedConstant("AllRecords", -1, varShortInt),

    RecordField<WCDSKey, &TCDSKeyBuffer::Modified>("Modified", "Boolean"),
    RecordField<WCDSKey, &TCDSKeyBuffer::Exclusive>("Exclusive", "Boolean"),
    RecordField<WCDSKey, &TCDSKeyBuffer::FieldCount>("FieldCount", "Integer"),
    RecordField<WCDSRec, &TCDSRecInfo::RecordNumber>("RecordNumber", "Integer"),
    Property<WCDSRec, +[](WCDSRec* W) { return Integer(W->Record.BookmarkFlag); },
             +[](WCDSRec* W, Integer V) { W->Record.BookmarkFlag = TBookmarkFlag(V); }>("BookmarkFlag", "TBookmarkFlag"),
    RecordField<WKey, &TCDSKeyBuffer::Modified>("Modified", "Boolean"),
    RecordField<WKey, &TCDSKeyBuffer::Exclusive>("Exclusive", "Boolean"),
    RecordField<WKey, &TCDSKeyBuffer::FieldCount>("FieldCount", "Integer"),
    RecordField<WRec, &TCDSRecInfo::RecordNumber>("RecordNumber", "Integer"),
    Property<WRec, +[](WRec* W) { return Integer(W->Record.BookmarkFlag); },
             +[](WRec* W, Integer V) { W->Record.BookmarkFlag = TBookmarkFlag(V); }>("BookmarkFlag", "TBookmarkFlag"),
    RecordField<WReconcile, &TReconcileInfo::DataSet>("DataSet", "TDataSet"),
    Property<WReconcile, +[](WReconcile* W) { return Integer(W->Record.UpdateKind); },
             +[](WReconcile* W, Integer V) { W->Record.UpdateKind = TUpdateKind(V); }>("UpdateKind", "TUpdateKind"),
    RecordField<WReconcile, &TReconcileInfo::ReconcileError>("ReconcileError", "EReconcileError"),

    Property<EDBClient, +[](EDBClient* E) { return Integer(E->ErrorCode); }>("ErrorCode", "DBResult"),
    Property<EReconcileError, +[](EReconcileError* E) { return E->Context; }>("Context", "string"),
    Property<EReconcileError, +[](EReconcileError* E) { return Integer(E->PreviousError); }>("PreviousError",
                                                                                            "DBResult"),
    Property<TAggregate, &TAggregate::InUse, &TAggregate::SetInUse>("InUse", "Boolean"),
    Property<TAggregate, &TAggregate::DataSet>("DataSet", "TCustomClientDataSet"),
    Property<TAggregate, &TAggregate::DataSize>("DataSize", "Integer"),
    Property<TAggregate, +[](TAggregate* A) { return Integer(A->DataType()); }>("DataType", "TFieldType"),
    Property<TAggregate, &TAggregate::Expression, &TAggregate::SetExpression>("Expression", "string"),
    Property<TAggregate, &TAggregate::AggregateName, &TAggregate::SetAggregateName>("AggregateName", "string"),
    Property<TAggregate, &TAggregate::Active, &TAggregate::SetActive>("Active", "Boolean"),
    Property<TAggregate, &TAggregate::Visible, &TAggregate::SetVisible>("Visible", "Boolean"),
    Property<TAggregates, &TAggregates::Items>("Items", "TAggregate", true),
    Property<C, &C::Active, &C::SetActive>("Active", "Boolean"),
    Property<C, &C::ProviderName, &C::SetProviderName>("ProviderName", "string"),
    Property<C, &C::FileName, &C::SetFileName>("FileName", "string"),
    Property<C, &C::IndexFieldNames, &C::SetIndexFieldNames>("IndexFieldNames", "WideString"),
    Property<C, &C::IndexName, &C::SetIndexName>("IndexName", "string"),
    Property<C, &C::IndexDefs>("IndexDefs", "TIndexDefs"),
    Property<C, &C::MasterSource, &C::SetMasterSource>("MasterSource", "TDataSource"),
    Property<C, &C::MasterFields, &C::SetMasterFields>("MasterFields", "WideString"),
    Property<C, &C::PacketRecords, &C::SetPacketRecords>("PacketRecords", "Integer"),
    Property<C, &C::FetchOnDemand, &C::SetFetchOnDemand>("FetchOnDemand", "Boolean"),
    Property<C, &C::HasAppServer>("HasAppServer", "Boolean"),
    Property<C, +[](C* D) { return AppServerOf(D->GetRemoteServer()); },
             +[](C* D, const Variant& Value) { D->SetRemoteServer(ServerOfAppServer(Value)); }>("AppServer",
                                                                                               "IAppServer"),
    Property<TCustomRemoteServer, &AppServerOf>("AppServer", "Variant"),
    Property<C, &C::RemoteServer, &C::SetRemoteServer>("RemoteServer", "TCustomRemoteServer"),
    Property<C, &C::ConnectionBroker, &C::SetConnectionBroker>("ConnectionBroker", "TConnectionBroker"),
    Property<TConnectionBroker, &TConnectionBroker::Connection, &TConnectionBroker::SetConnection>(
        "Connection", "TCustomRemoteServer"),
    Property<C, &C::ChangeCount>("ChangeCount", "Integer"),
    Property<C, &C::CloneSource>("CloneSource", "TCustomClientDataSet"),
    Property<C, &C::Data, &C::SetData>("Data", "OleVariant"),
    Property<C, &C::XMLData, &C::SetXMLData>("XMLData", "string"),
    Property<C, &C::DataSize>("DataSize", "Integer"),
    Property<C, &C::Delta>("Delta", "OleVariant"),
    Property<C, &C::GroupingLevel>("GroupingLevel", "Integer"),
    Property<C, &C::IndexFieldCount>("IndexFieldCount", "Integer"),
    Property<C, &C::IndexFields>("IndexFields", "TField"),
    Property<C, &C::KeyExclusive, &C::SetKeyExclusive>("KeyExclusive", "Boolean"),
    Property<C, &C::KeyFieldCount, &C::SetKeyFieldCount>("KeyFieldCount", "Integer"),
    Property<C, &C::KeySize>("KeySize", "Word"),
    Property<C, &C::LogChanges, &C::SetLogChanges>("LogChanges", "Boolean"),
    Property<C, &C::SavePoint, &C::SetSavePoint>("SavePoint", "Integer"),
    Property<C, +[](C* D) { return Integer(D->StatusFilter().ToInteger()); },
             +[](C* D, const Variant& V) { D->SetStatusFilter(TUpdateStatusSet::FromInteger(SetBits(V))); }>(
        "StatusFilter", "TUpdateStatusSet"),
    Property<C, &C::Aggregates>("Aggregates", "TAggregates"),
    Property<C, &C::AggregatesActive, &C::SetAggregatesActive>("AggregatesActive", "Boolean"),
    Property<C, &C::ReadOnly, &C::SetReadOnly>("ReadOnly", "Boolean"),
    Property<C, &C::CommandText, &C::SetCommandText>("CommandText", "WideString"),
    Property<C, &C::Params>("Params", "TParams"),
    Property<TClientDataSet, &TDataSet::Constraints, &TDataSet::SetConstraints>("Constraints", "TCheckConstraints"),
    // The aggregates in use at a grouping level: all of them are over the whole dataset (level 0).
    Property<C, +[](C* D, Integer Level) {
      // Each read builds a new list, a snapshot of the moment: aggregates added or switched off
      // later do not alter a list already handed out, and a script that edits its list does not
      // touch the dataset.
      auto* List = new TList;
      // When the level is not 0, or the dataset's aggregates are switched off, the result is an
      // empty list and not nil, so scripts can read its Count without a test. With three
      // aggregates of which one is not in use, level 0 gives a list of two and level 1 a list of
      // none.
      if (Level == 0 && D->AggregatesActive())
        for (Integer I = 0; I < D->Aggregates()->Count(); ++I)
          if (TAggregate* A = D->Aggregates()->Items(I); A->InUse()) List->Add(A);
      // Passes the list itself to the script side, which has to free it, as nothing here keeps a
      // pointer to it. The aggregates in it are only referred to: a TList does not free its items,
      // and they stay with their collection.
      return ScriptOwned(List);
    }>("ActiveAggs", "TList"),
    Property<TAggregate, &TAggregate::AggHandle, &TAggregate::SetAggHandle>("AggHandle", "hDSAggregate"),
    Property<C, &C::IndexFieldCount>("IndexFieldCount", "Integer"),
};

}  // namespace

// The way in to this unit for the rest of the program, since cEntries sits in an unnamed namespace
// and cannot be named from outside.
const bind::TUnit& DBClient_2007() {
  // Built on the first call, and the language guarantees that this happens once even if several
  // threads arrive together. Later calls return the same object, so callers may keep the
  // reference.
  static const bind::TUnit Unit{"DBClient_2007", cEntries};
  return Unit;
}

}  // namespace qw
