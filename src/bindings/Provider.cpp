// Providers and resolvers for scripts.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "base/Lists.h"
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "base/VarArray.h"
#include "data/Provider.h"

namespace qw {

namespace {

using namespace bind;
using P = TDataSetProvider;

using SV = std::string_view;
using CP = TCustomProvider;

// Gives scripts access to the provider, resolver, packet writer and update tree classes through
// one table of entries, in which a script-side name and Pascal declaration stand beside a member
// pointer or a small adapter lambda. A script call reaches the adapter, which turns Variants,
// integers and strings into native sets, enums, records and parameter collections, forwards to the
// object, and hands results back through the return value or reference arguments. The helpers
// ahead of the table do the conversions that several adapters share. The table reaches the binding
// layer through the unit object built at the end.
TObject* GetObjectProperty(TPersistent* Instance, SV PropName) {
  // The lookup is skipped for a nil instance, so Prop is null both for a missing object and for a
  // name the lookup does not find.
  const TPropInfo* Prop = Instance ? GetPropInfo(Instance, PropName) : nullptr;
  // A non-null Prop implies a non-null Instance, so this single test covers both cases, and the
  // script gets nil instead of an exception.
  return Prop ? GetObjectProp(Instance, Prop) : nullptr;
}

// Works like GetObjectProperty but falls back to an empty string. A script therefore cannot tell a
// missing object or property from one whose text is empty.
WideString GetStringProperty(TPersistent* Instance, SV PropName) {
  const TPropInfo* Prop = Instance ? GetPropInfo(Instance, PropName) : nullptr;
  return Prop ? GetWideStrProp(Instance, Prop) : WideString();
}

// Copies the strings in list order into a Variant array. A nil list gives the same result as an
// empty one, because the loop is skipped and VarArrayOf gets no items. The table registers this
// one function under two script names, so a change here affects both VarArrayFromStrings and
// VarArrayFromWideStrings.
Variant VarArrayFromStrings(TStrings* Strings) {
  std::vector<Variant> Items;
  if (Strings)
    for (Integer I = 0; I < Strings->Count(); ++I) Items.emplace_back(Strings->Strings(I));
  return VarArrayOf(Items);
}

// The Variable entry at the end of the table takes a getter and a setter as template arguments, so
// the global needs this pair of plain functions around it.
bool GetInformixLob() { return InformixLob; }
// Writes the shared global itself, so a script's assignment applies to the whole program and not
// to one provider.
void SetInformixLob(bool Value) { InformixLob = Value; }

// The name has to be a named array with static storage: a string literal cannot be passed as a
// template argument, and TRecordWrapper takes the name as one.
inline constexpr char cPutFieldInfo[] = "__TPutFieldInfo__Wrapper";
using WPutFieldInfo = TRecordWrapper<TPutFieldInfo, cPutFieldInfo>;

using R = TCustomResolver;
using W = TDataPacketWriter;
using SQ = TSQLResolver;
using UT = TUpdateTree;

// The calls that work on a tree need one.
UT& Tree(UT* T) {
  // DatabaseError throws, so the dereference below is reached just with a real tree. Adapters
  // write &Tree(T) in their argument list, which makes the test run before the native method
  // starts and leaves the resolver's state untouched when the script passes nil.
  if (!T) DatabaseError("An update tree is needed, not nil");
  return *T;
}

// TInfoArray crosses as an array of TPutFieldInfo records (anything else in it is skipped).
TInfoArray InfoFrom(const Variant& Value) {
  // Starts out empty and is returned that way when the value holds no usable records, so the
  // callers need no separate case for a missing list.
  TInfoArray Info;
  // A var argument can arrive as a reference to another Variant. The array test and the element
  // reads below have to work on the value behind it.
  const Variant& V = DerefVariant(Value);
  // A value that is no array, such as an unassigned Variant, counts as an empty list and raises no
  // error.
  if (!VarIsArray(V)) return Info;
  // Both bounds come from the array and are inclusive, so 0..2 and 1..3 each give three passes.
  // Skipped elements leave no gap: an array holding a record, the number 7 and another record
  // gives an Info of size two, with the last record at index 1 instead of 2. Positions in Info
  // therefore need not match those in the script's array.
  for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    if (auto* Wrapper = dynamic_cast<WPutFieldInfo*>(bind::detail::RecordObject(VarArrayGet(V, {I}))))
      Info.push_back(Wrapper->Record);
  return Info;
}

// The reverse of InfoFrom, keeping the order. A new wrapper is made for each element, so the
// script receives fresh record objects and not the ones it passed in, and references it kept to
// the old ones do not show the new values.
Variant InfoTo(const TInfoArray& Info) {
  std::vector<Variant> Items;
  for (const TPutFieldInfo& I : Info) Items.push_back(NewRecord<WPutFieldInfo>(I));
  return VarArrayOf(Items);
}

// The parameters a packet carries, for the calls that take them as one.
struct TGivenParams {
  // The collection lives inside the struct, so the address passed to the provider stays valid just
  // as long as the struct does. The adapters keep it in a named local for that reason, which
  // covers the whole native call.
  TParams Params{nullptr};
  explicit TGivenParams(const Variant& Packed) {
    // Empty and Null both mean that the script gave no parameters. The collection then stays
    // empty, and the provider still receives a valid pointer to it, not a null one. Other values
    // must be in the packed form that UnpackParams reads.
    if (!VarIsEmpty(Packed) && !VarIsNull(Packed)) UnpackParams(Packed, &Params);
  }
};

// Makes the entry for a hook that takes just OwnerData. The method called and the name shown to
// scripts come from the same token, so they cannot drift apart: QW_REMOTE_STEP(DoBeforeExecute)
// calls P->DoBeforeExecute and registers "DoBeforeExecute". OwnerData is a non-const reference,
// which lets the hook change the script's variable. Inside the lambda, P is the parameter and
// hides the type alias of that name.
#define QW_REMOTE_STEP(Name) \
  Method<CP, +[](CP* P, Variant& OwnerData) { P->Name(OwnerData); }>(#Name, "procedure(var OwnerData: OleVariant)")

// The unary plus turns a lambda into a plain function pointer, which can be a template argument;
// this works just for lambdas without captures, so adapters get what they need through parameters.
// The adapter's parameter list and the declaration text beside it describe the same call and have
// to be changed together. Sets mostly arrive as a Variant read with SetBits, enums as an Integer
// that is cast.
const TEntry cEntries[] = {
    Interface("IProviderContainer", IProviderContainer::IID),
    InterfaceMethod<IProviderContainer, &IProviderContainer::RegisterProvider>(
        "RegisterProvider", "procedure(Prov: TCustomProvider)", 3),
    InterfaceMethod<IProviderContainer, &IProviderContainer::UnRegisterProvider>(
        "UnRegisterProvider", "procedure(Prov: TCustomProvider)", 4),
    RecordType<WPutFieldInfo>("TPutFieldInfo"),
    Routine<&GetObjectProperty>("GetObjectProperty",
                                "function(Instance: TPersistent; const PropName: string): TObject"),
    Routine<&GetStringProperty>("GetStringProperty",
                                "function(Instance: TPersistent; const PropName: string): WideString"),
    Routine<&VarArrayFromStrings>("VarArrayFromStrings", "function(Strings: TStrings): Variant"),
    Routine<&VarArrayFromStrings>("VarArrayFromWideStrings", "function(Strings: TWideStrings): Variant"),

    // TCustomProvider
    Method<CP, +[](CP* P, const Variant& Delta, Integer MaxErrors, Integer& Errors) {
      // Errors is a reference and carries the out parameter ErrorCount, while the function result
      // is the Variant the provider returns.
      return P->DoApplyUpdates(Delta, MaxErrors, Errors);
    }>("DoApplyUpdates",
       "function(const Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer): OleVariant"),
    Method<CP, +[](CP* P, Integer Count, Integer& RecsOut, Integer Options, SV CommandText, const Variant& Params) {
      // Params is unpacked before the provider is called, so a packet that cannot be read fails
      // before any records are fetched. Options stays a plain integer on this path and is passed
      // through undecoded.
      TGivenParams Given(Params);
      return P->DoGetRecords(Count, RecsOut, Options, CommandText, &Given.Params);
    }>("DoGetRecords", "function(Count: Integer; out RecsOut: Integer; Options: Integer;"
                       " const CommandText: WideString; const Params: OleVariant): OleVariant"),
    Method<CP, +[](CP* P, const Variant& Delta, Integer MaxErrors, Integer& Errors) {
      return P->InternalApplyUpdates(Delta, MaxErrors, Errors);
    }>("InternalApplyUpdates",
       "function(const Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer): OleVariant"),
    Method<CP, +[](CP* P, Integer Count, Integer& RecsOut, Integer Options, SV CommandText, const Variant& Params) {
      TGivenParams Given(Params);
      // Unlike DoGetRecords, this call takes a real set, so the integer mask is decoded here. The
      // cast to Cardinal makes the mask unsigned first, so its top bit is treated as a bit and not
      // as a sign.
      return P->InternalGetRecords(Count, RecsOut, TGetRecordOptions::FromInteger(Cardinal(Options)), CommandText,
                                   &Given.Params);
    }>("InternalGetRecords", "function(Count: Integer; out RecsOut: Integer; Options: TGetRecordOptions;"
                             " const CommandText: WideString; var Params: OleVariant): OleVariant"),
    Method<CP, +[](CP* P, const Variant& Key, Integer Options) { return P->InternalRowRequest(Key, Options); }>(
        "InternalRowRequest", "function(const Row: OleVariant; Options: TFetchOptions): OleVariant"),
    Method<CP, +[](CP* P, SV CommandText, const Variant& Params) {
      // Given has to be a named local declared ahead of the call, since the provider works on its
      // address until InternalExecute returns.
      TGivenParams Given(Params);
      P->InternalExecute(CommandText, &Given.Params);
    }>("InternalExecute", "procedure(const CommandText: WideString; var Params: OleVariant)"),
    MethodByCount<CP, +[](CP* P, const Variant& Types) {
      // Types is optional for scripts: the value after the lambda stands in when it is left out
      // and selects all parameter types. It is written as an integer because the adapter reads its
      // argument as set bits, so a given and a defaulted value take the same route.
      return P->InternalGetParams(TParamTypes::FromInteger(SetBits(Types)));
    }, Integer(AllParamTypes.ToInteger())>("InternalGetParams", "function(Types: TParamTypes): OleVariant"),
    QW_REMOTE_STEP(DoAfterApplyUpdates),
    QW_REMOTE_STEP(DoBeforeApplyUpdates),
    QW_REMOTE_STEP(DoAfterExecute),
    QW_REMOTE_STEP(DoBeforeExecute),
    QW_REMOTE_STEP(DoAfterGetParams),
    QW_REMOTE_STEP(DoBeforeGetParams),
    QW_REMOTE_STEP(DoAfterGetRecords),
    QW_REMOTE_STEP(DoBeforeGetRecords),
    QW_REMOTE_STEP(DoAfterRowRequest),
    QW_REMOTE_STEP(DoBeforeRowRequest),
    Method<CP, +[](CP* P, const Variant& Delta, Integer MaxErrors, Integer& Errors, Variant&) {
      // The last parameter has no name because OwnerData is accepted to match the script
      // declaration but is not forwarded. The script's variable comes back unchanged from this
      // adapter.
      return P->ApplyUpdates(Delta, MaxErrors, Errors);
    }>("ApplyUpdates", "function(const Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer;"
                       " var OwnerData: OleVariant): OleVariant"),
    Method<CP, +[](CP* P, Integer Count, Integer& RecsOut, Integer Options, SV CommandText, const Variant& Params,
                   Variant&) {
      // The script's packed parameters become a collection for the length of this call, as in
      // DoGetRecords. OwnerData is again taken and left alone.
      TGivenParams Given(Params);
      return P->GetRecords(Count, RecsOut, Options, CommandText, &Given.Params);
    }>("GetRecords", "function(Count: Integer; out RecsOut: Integer; Options: Integer; const CommandText: WideString;"
                     " var Params, OwnerData: OleVariant): OleVariant"),
    Method<CP, +[](CP* P, const Variant& Row, Integer RequestType, Variant&) {
      // RequestType goes on as an integer mask. The resolver's RowRequest further down takes a set
      // instead, so the two entries of the same name expect different argument forms.
      return P->RowRequest(Row, RequestType);
    }>("RowRequest", "function(const Row: OleVariant; RequestType: Integer; var OwnerData: OleVariant): OleVariant"),
    Method<CP, +[](CP* P, SV CommandText, const Variant& Params, Variant&) {
      // Same pattern as InternalExecute, with an unnamed OwnerData added to satisfy the
      // declaration.
      TGivenParams Given(Params);
      P->Execute(CommandText, &Given.Params);
    }>("Execute", "procedure(const CommandText: WideString; var Params, OwnerData: OleVariant)"),
    Method<CP, +[](CP* P, Variant&) { return P->GetParams(AllParamTypes); }>(
        "GetParams", "function(var OwnerData: OleVariant): OleVariant"),
    Method<CP, &CP::DataRequest>("DataRequest", "function(Input: OleVariant): OleVariant"),
    // TBaseProvider
    Method<TBaseProvider, &TBaseProvider::Resolver>("CreateResolver", "function: TCustomResolver"),
    Method<TBaseProvider, +[](TBaseProvider* P, const Variant& PacketOpts, const Variant& ProvOpts, Integer& RecsOut,
                              Variant& Data) {
      // Both option sets arrive as Variants and go through SetBits to an integer and from there to
      // their own set type; the two types are distinct, so the decoders must not be swapped.
      // RecsOut and Data are references, so what the provider stores in them reaches the script's
      // variables.
      P->CreateDataPacket(TGetRecordOptions::FromInteger(SetBits(PacketOpts)),
                          TProviderOptions::FromInteger(SetBits(ProvOpts)), RecsOut, Data);
    }>("CreateDataPacket", "procedure(PacketOpts: TGetRecordOptions; ProvOpts: TProviderOptions;"
                           " var RecsOut: Integer; var Data: OleVariant)"),
    Method<TBaseProvider, &TBaseProvider::DoBeforeCommit>(
        "DoBeforeCommit",
        "procedure(Delta: TPacketDataSet; ErrorCount, MaxErrors: Integer; const ResultVar: OleVariant)"),
    Method<TBaseProvider, &TBaseProvider::DoOnGetData>("DoOnGetData", "procedure(var Data: OleVariant)"),
    Method<TBaseProvider, +[](TBaseProvider* P, TDataSet* Source, TCustomClientDataSet* Delta, Integer Kind,
                              bool& Applied) {
      // The cast does no range check, so Kind has to be the ordinal of a TUpdateKind member.
      // Applied is passed by reference, which lets the hook report to the script that it has dealt
      // with the record itself.
      P->DoBeforeUpdateRecord(Source, Delta, TUpdateKind(Kind), Applied);
    }>("DoBeforeUpdateRecord", "procedure(SourceDS: TDataSet; DeltaDS: TCustomClientDataSet;"
                               " UpdateKind: TUpdateKind; var Applied: Boolean)"),
    Method<TBaseProvider, +[](TBaseProvider* P, TDataSet* Source, TCustomClientDataSet* Delta, Integer Kind) {
      // Takes the same ordinal for Kind as DoBeforeUpdateRecord, but has no Applied argument, so
      // nothing is handed back to the script.
      P->DoAfterUpdateRecord(Source, Delta, TUpdateKind(Kind));
    }>("DoAfterUpdateRecord",
       "procedure(SourceDS: TDataSet; DeltaDS: TCustomClientDataSet; UpdateKind: TUpdateKind)"),
    Method<TBaseProvider, &TBaseProvider::LocateRecord>("LocateRecord",
                                                        "function(Source, Delta: TDataSet): Boolean"),
    Method<TBaseProvider, &TBaseProvider::UpdateRecord>(
        "UpdateRecord", "procedure(Source, Delta: TDataSet; BlobsOnly, KeyOnly: Boolean)"),
    // Details travel with their master's records: there is nothing to fetch apart.
    Method<TBaseProvider, +[](TBaseProvider*, TDataSet*, TDataSet*) {}>("FetchDetails",
                                                                       "procedure(Source, Delta: TDataSet)"),
    // TDataSetProvider
    Method<P, +[](P* Prov, TDataSet* DataSet, WideString& TableName) { Prov->DoGetTableName(DataSet, TableName); }>(
        "DoGetTableName", "procedure(DataSet: TDataSet; var TableName: WideString)"),
    Method<P, +[](P* Prov, TDataSet* DataSet, TList* List) {
      // The list receives one parameter (name and value) per attribute, kept by the provider.
      std::vector<TDataPacket::TParam> Attributes;
      // The native method fills a vector, while scripts expect a TList of objects. The steps below
      // bridge the two by turning the entries into TParam objects that have an owner.
      Prov->DoGetProviderAttributes(DataSet, Attributes);
      TParams* Kept = Prov->AttributeParams();
      // Clearing frees the parameters made by an earlier call on the same provider. A list filled
      // by that call then holds pointers to freed objects, so a script has to finish with one
      // result before asking for the next. Without this step the parameters would pile up over
      // repeated calls.
      Kept->Clear();
      for (const auto& A : Attributes) {
        // The attribute's value is a Variant with no field type given here, so the parameter
        // starts as ftUnknown and receives its value in the next step.
        TParam* Param = Kept->CreateParam(ftUnknown, A.Name, ptInput);
        Param->SetValue(A.Value);
        // The list gets a bare pointer and does not own the parameter, so it must not free its
        // items. A nil list is accepted: the parameters are still created and kept on the
        // provider, they are just not reported.
        if (List) List->Add(Param);
      }
    }>("DoGetProviderAttributes", "procedure(DataSet: TDataSet; List: TList)"),
    Method<P, +[](P* Prov, TUpdateTree* Tree, TDataSet* Source, TDataSet* Delta, Integer Mode) {
      // Tree is the lambda's own parameter here and hides the helper function of that name. The
      // pointer therefore goes to the provider as given, nil included, and no update tree error is
      // raised at this point.
      return Prov->GetDataSetFromDelta(Tree, Source, Delta, TUpdateMode(Mode));
    }>("GetDataSetFromDelta",
       "function(ATree: TUpdateTree; Source, Delta: TDataSet; Mode: TUpdateMode): TDataSet"),
    Method<P, +[](P* Prov, TDataSet* Source, TDataSet* Delta, Integer) { return Prov->LocateRecord(Source, Delta); }>(
        "FindRecord", "function(Source, Delta: TDataSet; UpdateMode: TUpdateMode): Boolean"),
    Method<P, +[](P* Prov, SV Text) { Prov->SetCommandText(AnsiString(Text)); }>(
        "SetCommandText", "procedure(const CommandText: WideString)"),
    Method<P, &P::SetParams>("SetParams", "procedure(Values: OleVariant)"),
    // TPacketDataSet
    Method<TPacketDataSet, &TPacketDataSet::AssignCurValues>("AssignCurValues", "procedure(Source: TDataSet)"),
    Method<TPacketDataSet, +[](TPacketDataSet* D, TPacketDataSet* Source) {
      // The data moves as a packet from one dataset to the other. With a nil source nothing is
      // done and the dataset keeps its present contents.
      if (Source) D->SetData(Source->Data());
    }>("CreateFromDelta", "procedure(Source: TPacketDataSet)"),

    // TCustomResolver
    Method<R, +[](R* Self, UT* T, EUpdateError* E, Integer& MaxErrors, Integer& ErrorCount) {
      // MaxErrors and ErrorCount are both references, so the resolver can adjust the script's
      // counters while the Boolean result travels separately.
      return Self->HandleUpdateError(&Tree(T), E, MaxErrors, ErrorCount);
    }>("HandleUpdateError",
       "function(Tree: TUpdateTree; E: EUpdateError; var MaxErrors, ErrorCount: Integer): Boolean"),
    Method<R, +[](R* Self, UT* T) { Self->LogUpdateRecord(&Tree(T)); }>("LogUpdateRecord",
                                                                         "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T, EUpdateError* E, Integer Response) {
      // Response must be the ordinal of a TResolverResponse member, such as the rrSkip or rrApply
      // constants registered further down, because the cast accepts any integer.
      Self->LogUpdateError(&Tree(T), E, TResolverResponse(Response));
    }>("LogUpdateError", "procedure(Tree: TUpdateTree; E: EUpdateError; Response: TResolverResponse)"),
    Method<R, &R::BeginUpdate>("BeginUpdate", "procedure"),
    Method<R, +[](R* Self) { Self->EndUpdate(true); }>("EndUpdate", "procedure"),
    Method<R, +[](R* Self, UT* T) { Self->DoUpdate(&Tree(T)); }>("DoUpdate", "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T) { Self->DoDelete(&Tree(T)); }>("DoDelete", "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T) { Self->DoInsert(&Tree(T)); }>("DoInsert", "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T) { Self->InitializeConflictBuffer(&Tree(T)); }>("InitializeConflictBuffer",
                                                                                  "procedure(Tree: TUpdateTree)"),
    Method<R, &R::ApplyUpdates>(
        "ApplyUpdates", "function(const Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer): OleVariant"),
    Method<R, +[](R* Self, UT* T) { Self->FreeTreeData(&Tree(T)); }>("FreeTreeData", "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T, TPacketDataSet* Delta) { Self->InitKeyFields(&Tree(T), Delta); }>(
        "InitKeyFields", "procedure(Tree: TUpdateTree; ADelta: TPacketDataSet)"),
    Method<R, +[](R* Self, UT* T) { Self->InitTreeData(&Tree(T)); }>("InitTreeData", "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T) { Self->InternalBeforeResolve(&Tree(T)); }>("InternalBeforeResolve",
                                                                               "procedure(Tree: TUpdateTree)"),
    Method<R, +[](R* Self, UT* T) { return Self->InternalUpdateRecord(&Tree(T)); }>(
        "InternalUpdateRecord", "function(Tree: TUpdateTree): Boolean"),
    Method<R, +[](R* Self, const Variant& Row, const Variant& Options) {
      // Here the options come as a set, so they are decoded before the call, in contrast to the
      // integer RequestType of the provider's method.
      return Self->RowRequest(Row, TFetchOptions::FromInteger(SetBits(Options)));
    }>("RowRequest", "function(Row: OleVariant; Options: TFetchOptions): OleVariant"),

    // TDataPacketWriter
    Method<W, +[](W* Self, const Variant& Info) { 
      // Without a record the column is not added.
      TObject* Obj = bind::detail::RecordObject(Info);
      if (!Obj) return;
      // The cast is kept apart from the test above so that two cases stay distinct: no record at
      // all ends quietly, while a record of another type is an error.
      auto* Wrapper = dynamic_cast<WPutFieldInfo*>(Obj);
      // WrongRecord is given the expected class for its report. It must not return, because the
      // next line dereferences Wrapper, which is null here. InfoFrom is more lenient and skips
      // such a record.
      if (!Wrapper) bind::detail::WrongRecord(Info, WPutFieldInfo::StaticClass());
      Self->AddColumn(Wrapper->Record);
    }>(
        "AddColumn", "procedure(const Info: IDispatch)"),
    Method<W, &W::AddConstraints>("AddConstraints", "procedure(DataSet: TDataSet)"),
    Method<W, &W::AddDataSetAttributes>("AddDataSetAttributes", "procedure(DataSet: TDataSet)"),
    Method<W, +[](W* Self, const Variant& Info) { Self->AddFieldLinks(InfoFrom(Info)); }>(
        "AddFieldLinks", "procedure(const Info: TInfoArray)"),
    Method<W, +[](W* Self, TDataSet* DataSet, const Variant& Info) { Self->AddIndexDefs(DataSet, InfoFrom(Info)); }>(
        "AddIndexDefs", "procedure(DataSet: TDataSet; const Info: TInfoArray)"),
    MethodByCount<W, +[](W* Self, TDataSet* DataSet, const Variant& Info, bool IsReference) {
      // The list is a local copy built from the script's records. Info is const here, so changes
      // made to the list while writing are dropped, unlike in WriteDataSet. The false after the
      // lambda is the value of IsReference when a script leaves it out.
      TInfoArray Given = InfoFrom(Info);
      Self->WriteMetaData(DataSet, Given, IsReference);
    }, false>("WriteMetaData", "procedure(DataSet: TDataSet; const Info: TInfoArray; IsReference: Boolean)"),
    Method<W, +[](W* Self, TDataSet* DataSet, Variant& Info, Integer RecsOut) {
      // Info is an in and out argument, so the call takes three steps: read the script's records,
      // write the dataset, and turn the resulting list back into records.
      TInfoArray Given = InfoFrom(Info);
      // The count is held in a local because Info still has to be updated after the write and
      // before the return. If the write throws, the script's Info keeps its old value.
      const Integer Written = Self->WriteDataSet(DataSet, Given, RecsOut);
      // Replaces the whole array with new records. Elements that InfoFrom skipped do not come
      // back: if the write leaves the list alone, an array of a record, 7 and a record returns
      // with two elements, and a value that was no array returns as an empty one.
      Info = InfoTo(Given);
      return Written;
    }>("WriteDataSet", "function(DataSet: TDataSet; var Info: TInfoArray; RecsOut: Integer): Integer"),
    Method<W, +[](W* Self, TDataSet* DataSet, Integer& RecsOut, Variant& Data) {
      // RecsOut is declared var and not out, so the value the script puts in it reaches the
      // writer, and the writer's own value replaces it. Data carries the packet back.
      Self->GetDataPacket(DataSet, RecsOut, Data);
    }>("GetDataPacket", "procedure(DataSet: TDataSet; var RecsOut: Integer; out Data: OleVariant)"),
    Method<W, &W::Reset>("Reset", "procedure"),

    // TSQLResolver: the statements are built with their values as parameters.
    Method<SQ, &SQ::GetProvider>("GetProvider", "function: TDataSetProvider"),
    Method<SQ, +[](SQ* Self, UT* T, TStrings* SQL, TParams* Params, Integer Mode, SV Alias) {
      // SQL and Params are the script's own objects and are passed on directly, so the generated
      // text and its parameters end up there and there is nothing to convert back. Mode comes
      // before Alias in this call.
      Self->GenWhereSQL(&Tree(T), SQL, Params, TUpdateMode(Mode), AnsiString(Alias));
    }>("GenWhereSQL", "procedure(Tree: TUpdateTree; SQL: TWideStrings; Params: TParams; GenUpdateMode: TUpdateMode;"
                      " Alias: string)"),
    Method<SQ, +[](SQ* Self, UT* T, TStrings* SQL, TParams* Params) { Self->GenInsertSQL(&Tree(T), SQL, Params); }>(
        "GenInsertSQL", "procedure(Tree: TUpdateTree; SQL: TWideStrings; Params: TParams)"),
    Method<SQ, +[](SQ* Self, UT* T, TStrings* SQL, TParams* Params, SV Alias) {
      // No mode is taken here, in contrast to GenWhereSQL and GenSelectSQL. Alias is a string view
      // in the adapter and is converted to the AnsiString the resolver expects.
      Self->GenDeleteSQL(&Tree(T), SQL, Params, AnsiString(Alias));
    }>("GenDeleteSQL", "procedure(Tree: TUpdateTree; SQL: TWideStrings; Params: TParams; Alias: string)"),
    Method<SQ, +[](SQ* Self, UT* T, TStrings* SQL, TParams* Params, SV Alias) {
      Self->GenUpdateSQL(&Tree(T), SQL, Params, AnsiString(Alias));
    }>("GenUpdateSQL", "procedure(Tree: TUpdateTree; SQL: TWideStrings; Params: TParams; Alias: string)"),
    MethodByCount<SQ, +[](SQ* Self, UT* T, TStrings* SQL, TParams* Params, SV Alias, Integer Mode) {
      // Mode comes after Alias here, the reverse of GenWhereSQL, so the two argument lists cannot
      // be copied from one another. Being last, it can be left out by a script, and upWhereKeyOnly
      // is then used.
      Self->GenSelectSQL(&Tree(T), SQL, Params, AnsiString(Alias), TUpdateMode(Mode));
    }, Integer(upWhereKeyOnly)>("GenSelectSQL", "procedure(Tree: TUpdateTree; SQL: TWideStrings; Params: TParams;"
                                                " Alias: string; Mode: TUpdateMode)"),
    Method<SQ, &SQ::UseFieldInUpdate>("UseFieldInUpdate", "function(Field: TField): Boolean"),
    Method<SQ, +[](SQ* Self, TField* Field, Integer Mode) { return Self->UseFieldInWhere(Field, TUpdateMode(Mode)); }>(
        "UseFieldInWhere", "function(Field: TField; Mode: TUpdateMode): Boolean"),
    Method<SQ, +[](SQ* Self, UT* T, Integer Kind) { Self->InternalDoUpdate(&Tree(T), TUpdateKind(Kind)); }>(
        "InternalDoUpdate", "procedure(Tree: TUpdateTree; UpdateKind: TUpdateKind)"),
    Method<SQ, &SQ::DoExecSQL>("DoExecSQL", "procedure(SQL: TWideStrings; Params: TParams)"),
    Method<SQ, &SQ::DoGetValues>("DoGetValues", "procedure(SQL: TWideStrings; Params: TParams; DataSet: TDataSet)"),

    // TUpdateTree
    Method<UT, &UT::Clear>("Clear", "procedure"),
    Method<UT, &UT::DoUpdates>("DoUpdates", "function: Boolean"),
    Method<UT, &UT::InitData>("InitData", "procedure(ASource: TDataSet)"),
    Method<UT, &UT::InitDelta>("InitDelta", "procedure(const ADelta: OleVariant)"),
    Method<UT, +[](UT* Self, EUpdateError* E, Integer Response) {
      // The tree is the object the method is called on, so no Tree check is needed; just the
      // response ordinal has to be converted.
      Self->InitErrorPacket(E, TResolverResponse(Response));
    }>("InitErrorPacket", "procedure(E: EUpdateError; Response: TResolverResponse)"),
    Method<UT, +[](UT* Self, const Variant& Options) {
      // Options is a script set and takes the usual two steps, SetBits and then FromInteger, to
      // become TFetchOptions.
      Self->RefreshData(TFetchOptions::FromInteger(SetBits(Options)));
    }>("RefreshData", "procedure(Options: TFetchOptions)"),

    // Constructors
    Constructor<EDSWriter, +[](const TMetaClass*, SV Message, Integer Status) {
      // The metaclass argument is ignored, so the object made is an EDSWriter whatever class
      // reference the script calls Create on.
      return new EDSWriter(AnsiString(Message), Status);
    }>("Create", "constructor(ErrMsg: string; Status: Integer)"),
    Constructor<TCustomPacketWriter>(),
    Method<TCustomPacketWriter, +[](TCustomPacketWriter* W, Integer Area, SV Name, const Variant& Value, bool InDelta) {
      // W is the parameter here and hides the alias for TDataPacketWriter: the method is
      // registered on TCustomPacketWriter. Area must be an ordinal of TPcktAttrArea, as the cast
      // does not check it.
      W->AddAttribute(TPcktAttrArea(Area), Name, Value, InDelta);
    }>("AddAttribute",
       "procedure(Area: TPcktAttrArea; const ParamName: string; const Value: OleVariant; IncludeInDelta: Boolean)"),
    Constructor<TCustomResolver, &NewAround<TCustomResolver, TBaseProvider>>("Create",
                                                                            "constructor(AProvider: TBaseProvider)"),
    Constructor<TDataSetResolver, &NewAround<TDataSetResolver, P>>("Create", "constructor(AProvider: TDataSetProvider)"),
    Constructor<TSQLResolver, &NewAround<TSQLResolver, P>>("Create", "constructor(AProvider: TDataSetProvider)"),
    Constructor<TLocalAppServer, +[](const TMetaClass*, CP* Prov) { return new TLocalAppServer(Prov); }>(
        "Create", "constructor(AProvider: TCustomProvider)"),
    TakesNil(Constructor<TUpdateTree,
                         +[](const TMetaClass*, TUpdateTree* Parent, TCustomResolver* Resolver) {
                           // The tree is built around two objects it is handed from outside, and
                           // each is tied to it with its own callback member, ParentFreed for this
                           // one. TakesNil names AParent alone, so Parent may be null here, as for
                           // the topmost tree.
                           auto* Tree = MadeAround<&TUpdateTree::ParentFreed>(new TUpdateTree(Parent, Resolver), Parent);
                           // Ties the same tree to its resolver with ResolverFreed. Each callback
                           // has to stay paired with its own object, since mixing them up would
                           // drop the wrong link.
                           return MadeAround<&TUpdateTree::ResolverFreed>(Tree, Resolver);
                         }>("Create", "constructor(AParent: TUpdateTree; AResolver: TCustomResolver)"),
             "AParent"),

    // TPacketDataSet
    Method<TPacketDataSet, +[](TPacketDataSet* D) { return Integer(D->UpdateKind()); }>("UpdateKind",
                                                                                        "function: TUpdateKind"),
    Method<TPacketDataSet, &TPacketDataSet::HasCurValues>("HasCurValues", "function: Boolean"),
    Method<TPacketDataSet, &TPacketDataSet::HasMergeConflicts>("HasMergeConflicts", "function: Boolean"),
    MethodByCount<TPacketDataSet, &TPacketDataSet::InitAltRecBuffers, true>(
        "InitAltRecBuffers", "procedure(CheckModified: Boolean)"),

    Event<TAfterUpdateRecordEvent>("TAfterUpdateRecordEvent"),
    Event<TBeforeUpdateRecordEvent>("TBeforeUpdateRecordEvent"),
    Event<TGetTableNameEvent>("TGetTableNameEvent"),
    Event<TProviderDataEvent>("TProviderDataEvent"),
    Event<TResolverErrorEvent>("TResolverErrorEvent"),
    Event<TBeforeCommitEvent>("TBeforeCommitEvent"),
    Event<TDataRequestEvent>("TDataRequestEvent"),
    Event<TGetDSProps>("TGetDSProps"),
    Event<TGetParamsEvent>("TGetParamsEvent"),
    Event<TOnValidate>("TOnValidate"),

    Class<EDSWriter>(), Class<TBaseProvider>(), Class<TCustomPacketWriter>(), Class<TCustomProvider>(),
    Class<TCustomResolver>(), Class<TDataPacketWriter>(), Class<TDataSetProvider>(), Class<TDataSetResolver>(),
    Class<TLocalAppServer>(), Class<TPacketDataSet>(), Class<TProvider>(), Class<TSQLResolver>(),
    Class<TUpdateTree>(),

    // TGetRecordOption
    TypedConstant("grMetaData", grMetaData, varByte),
    TypedConstant("grReset", grReset, varByte),
    TypedConstant("grXML", grXML, varByte),
    TypedConstant("grXMLUTF8", grXMLUTF8, varByte),
    // TProviderOption
    TypedConstant("poFetchBlobsOnDemand", poFetchBlobsOnDemand, varByte),
    TypedConstant("poFetchDetailsOnDemand", poFetchDetailsOnDemand, varByte),
    TypedConstant("poIncFieldProps", poIncFieldProps, varByte),
    TypedConstant("poCascadeDeletes", poCascadeDeletes, varByte),
    TypedConstant("poCascadeUpdates", poCascadeUpdates, varByte),
    TypedConstant("poReadOnly", poReadOnly, varByte),
    TypedConstant("poAllowMultiRecordUpdates", poAllowMultiRecordUpdates, varByte),
    TypedConstant("poDisableInserts", poDisableInserts, varByte),
    TypedConstant("poDisableEdits", poDisableEdits, varByte),
    TypedConstant("poDisableDeletes", poDisableDeletes, varByte),
    TypedConstant("poNoReset", poNoReset, varByte),
    TypedConstant("poAutoRefresh", poAutoRefresh, varByte),
    TypedConstant("poPropogateChanges", poPropogateChanges, varByte),
    TypedConstant("poAllowCommandText", poAllowCommandText, varByte),
    TypedConstant("poRetainServerOrder", poRetainServerOrder, varByte),
    TypedConstant("poUseQuoteChar", poUseQuoteChar, varByte),

    TypedConstant("ResetOption", ResetOption, varInteger),
    TypedConstant("MetaDataOption", MetaDataOption, varInteger),
    TypedConstant("XMLOption", XMLOption, varInteger),
    TypedConstant("XMLUTF8Option", XMLUTF8Option, varInteger),
    // TResolverResponse
    TypedConstant("rrSkip", rrSkip, varByte),
    TypedConstant("rrAbort", rrAbort, varByte),
    TypedConstant("rrMerge", rrMerge, varByte),
    TypedConstant("rrApply", rrApply, varByte),
    TypedConstant("rrIgnore", rrIgnore, varByte),

    Property<EDSWriter, +[](EDSWriter* E) { return E->ErrorCode; }>("ErrorCode", "Integer"),
    Property<TBaseProvider, &TBaseProvider::Resolver>("Resolver", "TCustomResolver"),
    Property<TBaseProvider, +[](TBaseProvider* B) { return Integer(B->Options().ToInteger()); },
             +[](TBaseProvider* B, const Variant& V) { B->SetOptions(TProviderOptions::FromInteger(SetBits(V))); }>(
        "Options", "TProviderOptions"),
    Property<TBaseProvider, +[](TBaseProvider* B) { return Integer(B->UpdateMode()); },
             +[](TBaseProvider* B, Integer M) { B->SetUpdateMode(TUpdateMode(M)); }>("UpdateMode", "TUpdateMode"),
    Property<TCustomProvider, &TCustomProvider::Data>("Data", "OleVariant"),
    Property<TCustomProvider, &TCustomProvider::Exported, &TCustomProvider::SetExported>("Exported", "Boolean"),
    Property<TCustomResolver, &TCustomResolver::Provider>("Provider", "TBaseProvider"),
    Property<TCustomResolver, &TCustomResolver::UpdateTree>("UpdateTree", "TUpdateTree"),
    Property<W, &W::Constraints, &W::SetConstraints>("Constraints", "Boolean"),
    Property<W, +[](W* Self) { return Self->PacketOptions(); },
             +[](W* Self, const Variant& V) { Self->SetPacketOptions(TGetRecordOptions::FromInteger(SetBits(V))); }>(
        "PacketOptions", "TGetRecordOptions"),
    Property<W, +[](W* Self) { return Self->Options(); },
             +[](W* Self, const Variant& V) { Self->SetOptions(TProviderOptions::FromInteger(SetBits(V))); }>(
        "Options", "TProviderOptions"),
    Property<P, &P::DataSet, &P::SetDataSet>("DataSet", "TDataSet"),
    Property<P, &P::ResolveToDataSet, &P::SetResolveToDataSet>("ResolveToDataSet", "Boolean"),
    Property<P, &P::ActiveUpdateException>("ActiveUpdateException", "Exception"),
    Property<P, &P::OwnerData, &P::SetOwnerData>("OwnerData", "OleVariant"),
    Property<P, &P::Params>("Params", "TParams"),
    Property<TPacketDataSet, &TPacketDataSet::NewValuesModified>("NewValuesModified", "Boolean"),
    Property<TPacketDataSet, &TPacketDataSet::StreamMetaData, &TPacketDataSet::SetStreamMetaData>("StreamMetaData",
                                                                                                  "Boolean"),
    Property<TPacketDataSet, &TPacketDataSet::UseCurValues, &TPacketDataSet::SetUseCurValues>("UseCurValues",
                                                                                              "Boolean"),

    Property<UT, &UT::Data, &UT::SetData>("Data", "Pointer"),
    Property<UT, &UT::Delta, &UT::SetDelta>("Delta", "TPacketDataSet"),
    Property<UT, &UT::DetailCount>("DetailCount", "Integer"),
    Property<UT, &UT::Details>("Details", "TUpdateTree"),
    Property<UT, &UT::ErrorDS, &UT::SetErrorDS>("ErrorDS", "TPacketDataSet"),
    Property<UT, &UT::HasErrors>("HasErrors", "Boolean"),
    Property<UT, &UT::IsNested>("IsNested", "Boolean"),
    Property<UT, &UT::Name, &UT::SetName>("Name", "WideString"),
    Property<UT, &UT::Parent>("Parent", "TUpdateTree"),
    Property<UT, &UT::Resolver>("Resolver", "TCustomResolver"),
    Property<UT, &UT::Source, &UT::SetSource>("Source", "TDataSet"),

    RecordField<WPutFieldInfo, &TPutFieldInfo::FieldNo>("FieldNo", "Integer"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::Field>("Field", "TField"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::DataSet>("DataSet", "TDataSet"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::Size>("Size", "Integer"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::IsDetail>("IsDetail", "Boolean"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::Opened>("Opened", "Boolean"),
    RecordField<WPutFieldInfo, &TPutFieldInfo::LocalFieldIndex>("LocalFieldIndex", "Integer"),

    Variable<&GetInformixLob, &SetInformixLob>("InformixLob"),
};

}  // namespace

// Gives the binding layer the unit that joins the script-side unit name to the table above.
const bind::TUnit& Provider_2007() {
  // A local static is built once, on the first call, and later calls return the same object, so
  // callers may keep the reference.
  static const bind::TUnit Unit{"Provider_2007", cEntries};
  return Unit;
}

}  // namespace qw
