// The data-access core for scripts: datasets, fields, definitions, parameters, data sources and
// links, the decimal and time-stamp records, the unit's routines, events and constants.
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/EventBinding.h"
#include "data/DB.h"

namespace qw {

namespace bind {

// Builds the table through which scripts reach the data-access library and hands it out as one
// unit. Each row ties a script-visible name, mostly with a declaration text, to a library member
// or a small adapter lambda, and the helpers above the table convert what the two sides represent
// differently: arrays into lists, records into wrapper objects, sets into bits and enumerations
// into integers. Ownership is the shared concern, because an object a script makes may pass to a
// collection, dataset or exception that frees it, so the adapters record who frees it next.
// DB_2007 joins this table with the rows of DataSetMemberEntries on its first call and returns the
// same unit from then on.
std::vector<Variant> ValuesOf(const Variant& Values) {
  std::vector<Variant> List;
  // A value that is not an array counts as a list of one, so AppendRecord, InsertRecord and
  // SetFields also work when a single value arrives bare. A call with 7 gives the list {7}. Null
  // and unassigned values are not arrays either, so they give a list with one such element, not an
  // empty list.
  if (!VarIsArray(Values)) {
    List.push_back(Values);
    return List;
  }
  // The bounds come from the array itself, so an array indexed 0 to 2 and one indexed 1 to 3 both
  // give three elements in their order. When the high bound lies below the low one, as with 0 and
  // -1, the body does not run and the result is an empty list. Each element is fetched with a
  // single index, so the array is expected to have one dimension.
  for (Integer I = VarArrayLowBound(Values, 1), Hi = VarArrayHighBound(Values, 1); I <= Hi; ++I)
    List.push_back(VarArrayGet(Values, {I}));
  return List;
}

// Picks the exception object that an EUpdateError may keep as its cause. The result is null, the
// given object itself, or a new Exception with the same message, depending on whether the given
// object can still change hands. Both places that pass a script's exception into an update error
// go through here: the EUpdateError constructor and PSGetUpdateException in the provider-support
// rows.
Exception* UpdateErrorCause(TObject* Cause) {
  // The cast does two checks at once: a null Cause and an object that is not an Exception both
  // come out as null. The callers then pass on null, meaning an update error without a cause.
  auto* E = dynamic_cast<Exception*>(Cause);
  if (!E) return nullptr;
  // The order inside the condition matters. If the exception is already handed over, something
  // else frees it, so a copy is made and HandOver is not called again. Otherwise the comma
  // expression first tries HandOver and then asks whether it took effect; if it did not, the
  // script side still frees the object and a copy is needed as well. The copy is a plain Exception
  // holding just the message, so a more specific class and its extra fields are not carried over.
  if (IsHandedOver(E) || (HandOver(E), !IsHandedOver(E))) return new Exception(E->Message);
  // Reached when HandOver has just succeeded in the line above. The caller receives the script's
  // own object and from here on its new holder must free it, since the script's references no
  // longer do.
  return E;
}

}  // namespace bind

namespace {

using namespace bind;
using SV = std::string_view;
using DS = TDataSet;
using F = TField;

// A key with its value as a record scripts can hold, reached through WLookupEntry and the two
// RecordField rows for it near the end of the table. The TLookupList rows do not use it: Add takes
// the key and the value as two separate arguments.
struct TLookupListEntry {
  Variant Key;
  Variant Value;
};
// A named value with a flag, offered to scripts through WPacketAttr. A member added here stays
// invisible to scripts until it also gets a RecordField row, because those rows list the members
// one by one.
struct TPacketAttribute {
  AnsiString Name;
  // Declared to scripts as OleVariant, while the Value of TLookupListEntry is declared as Variant,
  // although both are held as the same native type. Keep the declaration text in its RecordField
  // row in mind when changing either one.
  Variant Value;
  // The initialiser gives a default-made record a definite false here. Without it the flag would
  // be indeterminate, as a bool has no constructor of its own, unlike the string and Variant
  // members before it.
  bool IncludeInDelta = false;
};

// These names are arrays and not literals written in place because C++ does not accept a string
// literal as a template argument, while a named array with static storage is allowed. The array
// itself, not its text, is part of the wrapper type, so two arrays with equal text would still
// give two unrelated wrapper types. Use one array per record type.
inline constexpr char cBcd[] = "__TBcd__Wrapper";
inline constexpr char cStamp[] = "__TSQLTimeStamp__Wrapper";
inline constexpr char cDateTimeRec[] = "__TDateTimeRec__Wrapper";
inline constexpr char cLookupEntry[] = "__TLookupListEntry__Wrapper";
inline constexpr char cPacketAttr[] = "__TPacketAttribute__Wrapper";
using WBcd = TRecordWrapper<TBcd, cBcd>;
using WStamp = TRecordWrapper<TSQLTimeStamp, cStamp>;
using WDateTimeRec = TRecordWrapper<TDateTimeRec, cDateTimeRec>;
using WLookupEntry = TRecordWrapper<TLookupListEntry, cLookupEntry>;
using WPacketAttr = TRecordWrapper<TPacketAttribute, cPacketAttr>;

/// A record value a script passes to a record property: a wrapper of the record, else nothing
/// changes.
template <class W>
const typename W::TRecord* RecordOrNull(const Variant& V) {
  // The work is split in two: RecordObject gets the object behind the script value, and the cast
  // below decides whether it is the wrapper wanted. Callers name the wrapper type they need, such
  // as WBcd for a decimal or WStamp for a time stamp.
  TObject* Obj = bind::detail::RecordObject(V);
  // A null object and a wrapper of another record type both give null here. Passing a time-stamp
  // wrapper where WBcd is asked for therefore yields null and does not reinterpret its bytes as a
  // decimal.
  auto* Wrapper = dynamic_cast<W*>(Obj);
  // The result points into the wrapper object and is not a copy, so it is valid just as long as
  // that wrapper lives. The setters in the table use it within the same statement, while the
  // script value is still at hand; storing the pointer for later would need a copy of the record.
  return Wrapper ? &Wrapper->Record : nullptr;
}

// For objects a native call has just made and that have no other owner, so that the script's
// references free them. PSGetUpdateException and the GetEnumerator row of TFields return their
// results this way. An object that belongs to a dataset or a list must not go through here, or it
// would get a second owner; rows such as FieldByName return the bare pointer for that reason.
Variant NewAsVariant(TObject* Obj) { return ScriptOwned(Obj); }

/// A collection item made by a script: its collection frees it when it has one, else the
/// script's references do.
template <class T>
T* Owned(T* Item, TObject* Collection) {
  // The constructor call has already put the item into the collection, which will free it along
  // with its other items. Without the hand-over the script's references would free it too, and it
  // would be destroyed twice. With a null collection the step is skipped, since the script is then
  // the sole owner and the item would otherwise leak.
  if (Collection) HandOverConstructed(Item);
  // Returned unchanged so that a constructor row can wrap its new expression in a single call. The
  // caller must give the same collection to the item's constructor and to this function, as the
  // TParam, TFieldDef and TIndexDef rows do.
  return Item;
}

/// Definitions a script makes for a dataset: they refuse once the dataset is freed.
template <class C>
C* AroundDataSet(C* Defs) {
  // The dataset is asked of the finished collection and not taken from the constructor argument,
  // because TFieldDefs is made from a TPersistent owner whereas TIndexDefs is made from a dataset.
  // Asking Defs covers both with one helper. OwnerFreed is given as a template argument, so the
  // type used for C must derive from TDefCollection.
  return MadeAround<&TDefCollection::OwnerFreed>(Defs, Defs->DataSet());
}

// The shared refusal for the TParam rows that take a raw buffer: GetData, SetData and SetBlobData.
// It always throws, and the noreturn attribute tells the compiler so; the callers can therefore
// write the check as a plain statement and go on below it with the accepted case.
[[noreturn]] void NoParamBuffer() {
  throw EScriptError("A parameter's data is read and written through its value; only a nil buffer is accepted");
}

/// The lines of a provider-support interface whose texts are Text.
#define QW_PROVIDER_SUPPORT(I, Text)                                                                              \
  Interface(#I, I::IID), InterfaceMethod<I, &I::PSEndTransaction>("PSEndTransaction", "procedure(Commit: Boolean)", 3), \
      InterfaceMethod<I, &I::PSExecute>("PSExecute", "procedure", 4),                                              \
      InterfaceMethod<I, &I::PSGetAttributes>("PSGetAttributes", "procedure(List: TList)", 6),                     \
      InterfaceMethod<I, &I::PSGetCommandText>("PSGetCommandText", "function: " Text, 7),                          \
      InterfaceMethod<I, &I::PSGetCommandType>("PSGetCommandType", "function: TPSCommandType", 8),                 \
      InterfaceMethod<I, &I::PSGetDefaultOrder>("PSGetDefaultOrder", "function: TIndexDef", 9),                    \
      InterfaceMethod<I, &I::PSGetKeyFields>("PSGetKeyFields", "function: " Text, 10),                             \
      InterfaceMethod<I, &I::PSGetParams>("PSGetParams", "function: TParams", 11),                                 \
      InterfaceMethod<I, &I::PSGetQuoteChar>("PSGetQuoteChar", "function: " Text, 12),                             \
      InterfaceMethod<I, &I::PSGetTableName>("PSGetTableName", "function: " Text, 13),                             \
      InterfaceMethod<I, +[](I* S, Exception* E, EUpdateError* Prev) {                                            \
        return NewAsVariant(S->PSGetUpdateException(UpdateErrorCause(E), Prev));                                   \
      }>("PSGetUpdateException", "function(E: Exception; Prev: EUpdateError): EUpdateError", 15),                  \
      InterfaceMethod<I, &I::PSInTransaction>("PSInTransaction", "function: Boolean", 16),                         \
      InterfaceMethod<I, &I::PSIsSQLBased>("PSIsSQLBased", "function: Boolean", 17),                               \
      InterfaceMethod<I, &I::PSIsSQLSupported>("PSIsSQLSupported", "function: Boolean", 18),                       \
      InterfaceMethod<I, &I::PSReset>("PSReset", "procedure", 19),                                                 \
      InterfaceMethod<I, &I::PSSetParams>("PSSetParams", "procedure(AParams: TParams)", 20),                       \
      InterfaceMethod<I, &I::PSSetCommandText>("PSSetCommandText", "procedure(const CommandText: " Text ")", 21),   \
      InterfaceMethod<I, &I::PSStartTransaction>("PSStartTransaction", "procedure", 22),                           \
      InterfaceMethod<I, &I::PSUpdateRecord>("PSUpdateRecord",                                                     \
                                             "function(UpdateKind: TUpdateKind; Delta: TDataSet): Boolean", 23)

/// An interface as a script value.
Variant InterfaceValue(IInterface* Intf) {
  // The holder keeps the interface through the conversion and lets go when the function returns,
  // by which time V has been filled. Do not shorten this to a temporary that ends before
  // InterfaceResultToVariant has run.
  ComPtr<IInterface> Held(Intf);
  Variant V;
  // The result comes back through the second argument, so V has to exist before the call. The
  // DBApplication and DBScreen variables run this function on each read, which means that a script
  // gets the interface current at that moment and not one remembered from when the table was
  // built.
  InterfaceResultToVariant(Held, V);
  return V;
}

// A plus before a lambda turns it into a function pointer, which lets it stand as a template
// argument. Members whose native types already suit scripts are named directly; a lambda appears
// where a type must be converted or ownership recorded. Property rows with one accessor are
// read-only, and those with two can also be written. TakesNil names the parameter that may be nil.
// The number closing an interface row is its method slot: 0 to 2 belong to IUnknown, so the first
// method has slot 3, and a wrong number would call another method.
const TEntry cEntries[] = {
    RecordType<WDateTimeRec>("TDateTimeRec"),
    RecordType<WLookupEntry>("TLookupListEntry"),
    RecordType<WPacketAttr>("TPacketAttribute"),

    // Routines
    Routine<+[](SV Fields, Integer& Pos) { return ExtractFieldName(Fields, Pos); }>(
        "ExtractFieldName", "function(const Fields: string; var Pos: Integer): string"),
    RoutineByCount<+[](SV Message, const Variant& Component) {
      // Component comes in as a Variant so that it may be a number as well as an object. An
      // ordinal such as 0 becomes a null component without being looked at as an object. For other
      // values the cast gives null when the object is not a TComponent. In both cases the error is
      // still raised with its message, just without a component to name. DatabaseError throws, so
      // nothing after this call would run.
      DatabaseError(Message, VarIsOrdinal(Component) ? nullptr : dynamic_cast<TComponent*>(bind::detail::RecordObject(Component)));
    }, 0>("DatabaseError",
                                                      "procedure(const Message: WideString; Component: TComponent)"),
    TakesNil(Routine<+[](SV Message, const Variant& Args, TComponent* Component) {
               // The text is finished before the error is raised: FormatScript fills the
               // placeholders from the script's array, and DatabaseError then gets a plain message
               // as in the row above. Here Component is already a typed pointer and nil is allowed
               // for it by TakesNil, so the ordinal test of DatabaseError is not needed.
               DatabaseError(FormatScript(Message, Args), Component);
             }>("DatabaseErrorFmt",
                "procedure(const Message: WideString; const Args: array of const; Component: TComponent)"),
             "Component"),
    Routine<+[](Integer VarType) { return Integer(VarTypeToDataType(VarType)); }>(
        "VarTypeToDataType", "function(VarType: Integer): TFieldType"),
    TakesNil(Routine<&GetFieldProperty>(
                 "GetFieldProperty",
                 "function(DataSet: TDataSet; Control: TComponent; const FieldName: WideString): TField"),
             "Control"),

    // The application, screen and session interfaces
    Interface("IDBApplication", IDBApplication::IID),
    InterfaceMethod<IDBApplication, &IDBApplication::GetTitle>("GetTitle", "function: string", 3),
    InterfaceMethod<IDBApplication, &IDBApplication::ProcessMessages>("ProcessMessages", "procedure", 4),
    InterfaceMethod<IDBApplication, &IDBApplication::SetTitle>("SetTitle", "procedure(const Value: string)", 5),
    InterfaceProperty<IDBApplication>("Title", "string", "GetTitle", "SetTitle"),
    Interface("IDBScreen", IDBScreen::IID),
    InterfaceMethod<IDBScreen, &IDBScreen::GetCursor>("GetCursor", "function: TDBScreenCursor", 3),
    InterfaceMethod<IDBScreen, &IDBScreen::SetCursor>("SetCursor", "procedure(Cursor: TDBScreenCursor)", 4),
    InterfaceProperty<IDBScreen>("Cursor", "TDBScreenCursor", "GetCursor", "SetCursor"),
    Interface("IDBSession", IDBSession::IID),
    InterfaceMethod<IDBSession, &IDBSession::AddPassword>("AddPassword", "procedure(const APassword: string)", 3),
    InterfaceMethod<IDBSession, &IDBSession::RemovePassword>("RemovePassword", "procedure(const APassword: string)",
                                                             4),
    InterfaceMethod<IDBSession, &IDBSession::RemoveAllPasswords>("RemoveAllPasswords", "procedure", 5),
    // The provider-support interfaces (slots 5 and 14, the statement and the index definitions, are
    // not given to scripts)
    QW_PROVIDER_SUPPORT(IProviderSupport, "string"),
    QW_PROVIDER_SUPPORT(IProviderSupport2, "WideString"),
    // Both read-only
    Variable<+[] { return InterfaceValue(DBApplication()); }>("DBApplication"),
    Variable<+[] { return InterfaceValue(DBScreen()); }>("DBScreen"),

    // TDataSet
    Method<DS, &DS::Open>("Open", "procedure"),
    Method<DS, &DS::Close>("Close", "procedure"),
    Method<DS, &DS::First>("First", "procedure"),
    Method<DS, &DS::Last>("Last", "procedure"),
    Method<DS, &DS::Next>("Next", "procedure"),
    Method<DS, &DS::Prior>("Prior", "procedure"),
    Method<DS, &DS::MoveBy>("MoveBy", "function(Distance: Integer): Integer"),
    Method<DS, &DS::Append>("Append", "procedure"),
    Method<DS, &DS::Insert>("Insert", "procedure"),
    Method<DS, &DS::Edit>("Edit", "procedure"),
    Method<DS, &DS::Post>("Post", "procedure"),
    Method<DS, &DS::Cancel>("Cancel", "procedure"),
    Method<DS, &DS::Delete>("Delete", "procedure"),
    Method<DS, +[](DS* D, const Variant& V) { D->AppendRecord(ValuesOf(V)); }>(
        "AppendRecord", "procedure(const Values: array of const)"),
    Method<DS, +[](DS* D, const Variant& V) { D->InsertRecord(ValuesOf(V)); }>(
        "InsertRecord", "procedure(const Values: array of const)"),
    Method<DS, +[](DS* D, const Variant& V) { D->SetFields(ValuesOf(V)); }>(
        "SetFields", "procedure(const Values: array of const)"),
    Method<DS, &DS::CheckBrowseMode>("CheckBrowseMode", "procedure"),
    Method<DS, &DS::ClearFields>("ClearFields", "procedure"),
    Method<DS, &DS::Refresh>("Refresh", "procedure"),
    Method<DS, &DS::UpdateRecord>("UpdateRecord", "procedure"),
    Method<DS, +[](DS* D) { return Integer(D->UpdateStatus()); }>("UpdateStatus", "function: TUpdateStatus"),
    Method<DS, &DS::IsEmpty>("IsEmpty", "function: Boolean"),
    Method<DS, &DS::DisableControls>("DisableControls", "procedure"),
    Method<DS, &DS::EnableControls>("EnableControls", "procedure"),
    Method<DS, &DS::ControlsDisabled>("ControlsDisabled", "function: Boolean"),
    Method<DS, &DS::FindFirst>("FindFirst", "function: Boolean"),
    Method<DS, &DS::FindLast>("FindLast", "function: Boolean"),
    Method<DS, &DS::FindNext>("FindNext", "function: Boolean"),
    Method<DS, &DS::FindPrior>("FindPrior", "function: Boolean"),
    Method<DS, +[](DS* D, SV Name) { return D->FieldByName(Name); }>("FieldByName",
                                                                    "function(const FieldName: WideString): TField"),
    Method<DS, +[](DS* D, SV Name) { return D->FindField(Name); }>("FindField",
                                                                  "function(const FieldName: WideString): TField"),
    Method<DS, +[](DS* D, TStrings* List) { D->GetFieldNames(List); }>("GetFieldNames", "procedure(List: TStrings)"),
    Method<DS, +[](DS* D) { return D->GetBookmark(); }>("GetBookmark", "function: TBookmark"),
    Method<DS, +[](DS* D, const AnsiString& B) { D->GotoBookmark(B); }>("GotoBookmark",
                                                                       "procedure(Bookmark: TBookmark)"),
    Method<DS, +[](DS*, const AnsiString&) {}>("FreeBookmark", "procedure(Bookmark: TBookmark)"),
    Method<DS, +[](DS* D, const AnsiString& B) { return D->BookmarkValid(B); }>(
        "BookmarkValid", "function(Bookmark: TBookmark): Boolean"),
    Method<DS, +[](DS* D, const AnsiString& A, const AnsiString& B) { return D->CompareBookmarks(A, B); }>(
        "CompareBookmarks", "function(Bookmark1, Bookmark2: TBookmark): Integer"),
    Method<DS, +[](DS* D, SV Fields, const Variant& Values, const Variant& Options) {
      // A set crosses from the script as a Variant; SetBits makes a bit pattern of it and
      // FromInteger turns that into the library's set type. Member n stands for bit n, so a set of
      // members 0 and 1 is 1 + 2 = 3 and an empty set is 0. The dsEditModes constant uses the same
      // form: 28 is 4 + 8 + 16, which is bits 2, 3 and 4. KeyValues goes on as it came, not
      // through ValuesOf, so Locate itself deals with a single value or an array of them.
      return D->Locate(Fields, Values, TLocateOptions::FromInteger(SetBits(Options)));
    }>("Locate", "function(const KeyFields: string; const KeyValues: Variant; Options: TLocateOptions): Boolean"),
    Method<DS, +[](DS* D, SV Fields, const Variant& Values, SV Result) { return D->Lookup(Fields, Values, Result); }>(
        "Lookup", "function(const KeyFields: string; const KeyValues: Variant; const ResultFields: string): Variant"),
    Method<DS, +[](DS* D, TDataSource* S) { return D->IsLinkedTo(S); }>("IsLinkedTo",
                                                                       "function(DataSource: TDataSource): Boolean"),
    Method<DS, &DS::IsSequenced>("IsSequenced", "function: Boolean"),
    Method<DS, &DS::CursorPosChanged>("CursorPosChanged", "procedure"),
    Method<DS, &DS::UpdateCursorPos>("UpdateCursorPos", "procedure"),
    Method<DS, +[](DS* D, TDataSet* Source) { return D->CopyFields(Source); }>("CopyFields",
                                                                              "function(Source: TDataSet): Integer"),
    Method<DS, +[](DS* D, Integer Mode) { D->Resync(TResyncMode::FromInteger(Cardinal(Mode))); }>(
        "Resync", "procedure(Mode: TResyncMode)"),

    // TField
    Method<F, &F::Clear>("Clear", "procedure"),
    Method<F, &F::FocusControl>("FocusControl", "procedure"),
    Method<F, &F::RefreshLookupList>("RefreshLookupList", "procedure"),
    Method<F, +[](F* Fld, const Variant& V) { Fld->Validate(V); }>("Validate", "procedure(Buffer: Pointer)"),
    Method<F, +[](F* Fld, SV C) { return !C.empty() && Fld->IsValidChar(C[0]); }>(
        "IsValidChar", "function(InputChar: Char): Boolean"),
    Method<F, +[](F* Fld) { return NewRecord<WBcd>(Fld->AsBCD()); }>("GetAsBCD", "function: IDispatch"),
    Method<F, +[](F* Fld) { return NewRecord<WStamp>(Fld->AsSQLTimeStamp()); }>("GetAsSQLTimeStamp",
                                                                                  "function: IDispatch"),
    Method<F, +[](F* Fld, const Variant& V) {
      // A value that is not a decimal wrapper leaves the field as it was, and no error tells the
      // script so. R points into the wrapper and is used at once. GetAsBCD builds a new record on
      // each call, so a script that changes Precision in the record it got must pass that record
      // back here for the field to change.
      if (auto* R = RecordOrNull<WBcd>(V)) Fld->SetAsBCD(*R);
    }>("SetAsBCD", "procedure(const Value: IDispatch)"),
    Method<F, +[](F* Fld, const Variant& V) {
      // The time-stamp counterpart of SetAsBCD, with the same quiet outcome for a foreign value: a
      // decimal wrapper fails the cast to WStamp and the field keeps its value. The declaration
      // says IDispatch because scripts hold the record as a wrapper object.
      if (auto* R = RecordOrNull<WStamp>(V)) Fld->SetAsSQLTimeStamp(*R);
    }>("SetAsSQLTimeStamp", "procedure(const Value: IDispatch)"),
    // TBlobField
    Method<TBlobField, +[](TBlobField* B, SV Name) { B->LoadFromFile(Name); }>("LoadFromFile",
                                                                              "procedure(const FileName: string)"),
    Method<TBlobField, +[](TBlobField* B, SV Name) { B->SaveToFile(Name); }>("SaveToFile",
                                                                            "procedure(const FileName: string)"),
    Method<TBlobField, &TBlobField::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TBlobField, &TBlobField::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    // TFieldDefs, TFields, TIndexDefs, TParams
    MethodByCount<TFieldDefs,
                  +[](TFieldDefs* D, SV Name, Integer Type, Integer Size, bool Required) {
                    // The row is registered by argument count, and the 0 and false after the
                    // function stand for Size and Required. Add('Id', ftInteger) thus becomes a
                    // call with size 0 and not required. Keep these defaults in the order of the
                    // last parameters. The type travels as an Integer and is cast here, since
                    // scripts see enumeration members as numeric constants.
                    D->Add(Name, TFieldType(Type), Size, Required);
                  },
                  0, false>("Add",
                            "procedure(const Name: string; DataType: TFieldType; Size: Integer; Required: Boolean)"),
    Method<TFieldDefs, +[](TFieldDefs* D, SV Name) { return D->Find(Name); }>("Find",
                                                                             "function(const Name: string): TFieldDef"),
    Method<TFieldDefs, &TFieldDefs::AddFieldDef>("AddFieldDef", "function: TFieldDef"),
    Method<TFieldDefs, &TFieldDefs::Update>("Update", "procedure"),
    Method<TFieldDef, &TFieldDef::AddChild>("AddChild", "function: TFieldDef"),
    TakesNil(MethodByCount<TFieldDef,
                           +[](TFieldDef* D, TComponent* Owner, TObjectField* Parent, const WideString& Name,
                               bool Children) { return D->CreateField(Owner, Parent, WideToUtf8(Name), Children); },
                           0, cNoText, true>("CreateField",
                                             "function(Owner: TComponent; ParentField: TObjectField; const FieldName: "
                                             "WideString; CreateChildren: Boolean): TField"),
             "ParentField"),
    Method<TFieldDef, &TFieldDef::HasChildDefs>("HasChildDefs", "function: Boolean"),
    Method<TFields, +[](TFields* L, SV Name) { return L->FieldByName(Name); }>("FieldByName",
                                                                              "function(const FieldName: string): TField"),
    Method<TFields, +[](TFields* L, SV Name) { return L->FindField(Name); }>("FindField",
                                                                            "function(const FieldName: string): TField"),
    Method<TFields, &TFields::FieldByNumber>("FieldByNumber", "function(FieldNo: Integer): TField"),
    Method<TFields, +[](TFields* L, TField* Fld) { return L->IndexOf(Fld); }>("IndexOf",
                                                                             "function(Field: TField): Integer"),
    Method<TFields, +[](TFields* L, TStrings* List) { L->GetFieldNames(List); }>("GetFieldNames",
                                                                                "procedure(List: TStrings)"),
    Method<TIndexDefs, +[](TIndexDefs* D, SV Name, SV Fields, const Variant& Options) {
      // The collection creates the definition itself, so there is no ownership step here, unlike
      // in the TIndexDef constructor row. Options takes the same way from script set to library
      // set as in Locate; a set of the members with ordinals 0 and 2 arrives as 1 + 4 = 5.
      D->Add(Name, Fields, TIndexOptions::FromInteger(SetBits(Options)));
    }>("Add", "procedure(const Name: string; const Fields: string; Options: TIndexOptions)"),
    Method<TIndexDefs, +[](TIndexDefs* D, SV Name) { return D->Find(Name); }>("Find",
                                                                             "function(const Name: string): TIndexDef"),
    Method<TDetailDataLink, +[](TDetailDataLink* L) { return L->GetDetailDataSet(); }>("GetDetailDataSet",
                                                                                      "function: TDataSet"),
    Method<TParams, +[](TParams* P, SV Name) { return P->ParamByName(Name); }>("ParamByName",
                                                                              "function(const Value: string): TParam"),
    Method<TParams, +[](TParams* P, SV Name) { return P->FindParam(Name); }>("FindParam",
                                                                            "function(const Value: string): TParam"),
    Method<TParams, +[](TParams* P, Integer Type, SV Name, Integer PT) {
      // Two of the three arguments are enumerations sent as integers and each is cast to its own
      // type. Both look alike to the compiler before the cast, so swapping Type and PT by mistake
      // would still compile. The new parameter belongs to the list that made it, which is why the
      // result is returned without Owned or NewAsVariant.
      return P->CreateParam(TFieldType(Type), Name, TParamType(PT));
    }>("CreateParam", "function(FldType: TFieldType; const ParamName: string; ParamType: TParamType): TParam"),
    Method<TParams, +[](TParams* P, SV SQL, bool DoCreate) { return P->ParseSQL(SQL, DoCreate); }>(
        "ParseSQL", "function(SQL: string; DoCreate: Boolean): string"),
    Method<TParam, &TParam::Clear>("Clear", "procedure"),
    Method<TParam, &TParam::AssignField>("AssignField", "procedure(Field: TField)"),
    Method<TParam, &TParam::AssignFieldValue>("AssignFieldValue", "procedure(Field: TField; const Value: Variant)"),
    // A parameter's data is its value: a buffer stands for nothing a script could fill or read,
    // so only nil is taken (GetData then copies nothing, SetData clears).
    Method<TParam, +[](TParam*, void* Buffer) {
      // With nil the call ends here and changes neither the parameter nor anything of the
      // script's. The TParam argument has no name because its value is not consulted.
      if (Buffer) NoParamBuffer();
    }>("GetData", "procedure(Buffer: Pointer)"),
    Method<TParam, +[](TParam* P, void* Buffer) {
      // The check stands before Clear so that a refused call leaves the parameter's value intact.
      // With the two steps reversed, a script that catches the error would find the value already
      // gone.
      if (Buffer) NoParamBuffer();
      // A nil buffer has the meaning of no data, so the outcome is the same as that of the Clear
      // method of TParam, also offered as a row of its own.
      P->Clear();
    }>("SetData", "procedure(Buffer: Pointer)"),
    Method<TParam, +[](TParam* P, void* Buffer, Integer Size) {
      // Both arguments have to agree that there is no data. SetBlobData(nil, 0) passes;
      // SetBlobData(nil, 5) is refused because it announces five bytes with no buffer to take them
      // from, and a non-nil buffer is refused whatever the size.
      if (Buffer || Size != 0) NoParamBuffer();
      // This assigns a blob of length zero and does not call Clear as SetData does. The
      // distinction is meant for the parameter's setter: SetAsBlob is the route that treats the
      // parameter as a blob, here with nothing in it.
      P->SetAsBlob(TBlobData());
    }>("SetBlobData", "procedure(Buffer: Pointer; Size: Integer)"),
    Method<TParam, &TParam::GetDataSize>("GetDataSize", "function: Integer"),
    Method<TParam, +[](TParam* P, SV Name, Integer Type) { P->LoadFromFile(Name, TFieldType(Type)); }>(
        "LoadFromFile", "procedure(const FileName: string; BlobType: TBlobType)"),
    Method<TParam, +[](TParam* P, TStream* Stream, Integer Type) { P->LoadFromStream(Stream, TFieldType(Type)); }>(
        "LoadFromStream", "procedure(Stream: TStream; BlobType: TBlobType)"),
    TakesNil(Constructor<TParam, +[](const TMetaClass*, TParams* Params,
                                     Integer Type) { return Owned(new TParam(Params, TParamType(Type)), Params); }>(
                 "Create", "constructor(AParams: TParams; AParamType: TParamType)"),
             "AParams"),
    Method<TParams, &TParams::AssignValues>("AssignValues", "procedure(Value: TParams)"),
    Method<TParams, &TParams::AddParam>("AddParam", "procedure(Value: TParam)"),
    Method<TParams, &TParams::RemoveParam>("RemoveParam", "procedure(Value: TParam)"),
    Method<TParams, +[](TParams* P, TList* List, SV Names) { P->GetParamList(List, Names); }>(
        "GetParamList", "procedure(List: TList; const ParamNames: string)"),
    Method<TParams, &TParams::IsEqual>("IsEqual", "function(Value: TParams): Boolean"),
    // TFields and their enumerator, the definitions' collections
    TakesNil(Constructor<TFields, &NewAround<TFields, TDataSet>>(
                 "Create", "constructor(ADataSet: TDataSet)"),
             "ADataSet"),
    // A list takes a field of its own dataset, or one the script made, which it then frees.
    Method<TFields, +[](TFields* L, TField* Field) {
      // Two kinds of field pass: one that has no dataset yet and one whose dataset is that of the
      // list. If the list was made with nil for its dataset, a field that has a dataset differs
      // from null and is refused. The throw comes before the list is touched, so after a refusal
      // neither the list nor the field's ownership has changed.
      if (Field->DataSet() && Field->DataSet() != L->DataSet())
        throw EScriptError("Field '%s' belongs to another dataset", {Field->FieldName()});
      // Adding comes before the hand-over on purpose. Should Add throw, the line below is not
      // reached and the script's references still free the field; handed over first, it would be
      // left without anyone to free it.
      L->Add(Field);
      // A field with an Owner is freed by that component, so it is left alone. One already handed
      // over must not be handed over a second time. What remains is a field the script made
      // without an owner: from now on the list frees it, and the script's references stop doing
      // so.
      if (!Field->Owner() && !IsHandedOver(Field)) HandOver(Field);
    }>("Add", "procedure(Field: TField)"),
    Method<TFields, +[](TFields* L, TField* Field) {
      // The list lets go of the field first, while it still counts as the list's. Taking it back
      // first would for a moment leave both the list and the script's references in charge of
      // freeing it.
      L->Remove(Field);
      // The reverse of the hand-over in Add. A field that the list was to free has no holder once
      // removed, so it returns to the script's references and is freed with the last of them. A
      // field that was not handed over, for instance one with an owner component, stays as it is.
      // The null test guards the ownership calls.
      if (Field && IsHandedOver(Field)) TakeBack(Field);
    }>("Remove", "procedure(Field: TField)"),
    Method<TFields, &TFields::Clear>("Clear", "procedure"),
    Method<TFields, +[](TFields* L, SV Name) { L->CheckFieldName(Name); }>("CheckFieldName",
                                                                         "procedure(const FieldName: WideString)"),
    Method<TFields, +[](TFields* L, SV Names) { L->CheckFieldNames(Names); }>(
        "CheckFieldNames", "procedure(const FieldNames: WideString)"),
    Method<TFields, +[](TFields* L) { return NewAsVariant(NewEnumerator<TFieldsEnumerator>(L)); }>(
        "GetEnumerator", "function: TFieldsEnumerator"),
    Constructor<TFieldsEnumerator, +[](const TMetaClass*, TFields* Fields) {
      // Makes the enumerator through the same helper as the GetEnumerator row of TFields, which in
      // addition wraps it with NewAsVariant because there it is a method result and not a
      // constructed object. GetCurrent and MoveNext are both routed through Walk instead of being
      // bound directly. As usual for enumerators of this library, MoveNext comes before the first
      // GetCurrent.
      return NewEnumerator<TFieldsEnumerator>(Fields);
    }>("Create", "constructor(AFields: TFields)"),
    Method<TFieldsEnumerator, &Walk<TFieldsEnumerator, &TFieldsEnumerator::GetCurrent>>("GetCurrent", "function: TField"),
    Method<TFieldsEnumerator, &Walk<TFieldsEnumerator, &TFieldsEnumerator::MoveNext>>("MoveNext", "function: Boolean"),
    Method<TDefCollection, +[](TDefCollection* C, SV Name) { return C->Find(Name); }>(
        "Find", "function(const AName: string): TNamedItem"),
    Method<TDefCollection, +[](TDefCollection* C, TStrings* List) { C->GetItemNames(List); }>(
        "GetItemNames", "procedure(List: TStrings)"),
    Method<TDefCollection, +[](TDefCollection* C, SV Name) { return C->IndexOf(Name); }>(
        "IndexOf", "function(const AName: string): Integer"),
    // A definition of no collection is the script's own.
    TakesNil(Constructor<TFieldDef, +[](const TMetaClass*, TFieldDefs* Owner, const WideString& Name, Integer Type,
                                        Integer Size, bool Required, Integer FieldNo) {
               // Owner is used twice: the constructor enters the definition into that collection,
               // and Owned then records that the collection frees it. With nil there is no
               // collection and the definition stays with the script. The name is declared as
               // WideString and comes in as such, so it is converted to UTF-8 for the library; the
               // index definition below takes its name as narrow text and needs no such step.
               return Owned(new TFieldDef(Owner, WideToUtf8(Name), TFieldType(Type), Size, Required, FieldNo), Owner);
             }>("Create", "constructor(Owner: TFieldDefs; const Name: WideString; DataType: TFieldType; Size: Integer; "
                          "Required: Boolean; FieldNo: Integer)"),
             "Owner"),
    TakesNil(Constructor<TIndexDef, +[](const TMetaClass*, TIndexDefs* Owner, SV Name, SV Fields, const Variant& Options) {
               // Follows the same ownership rule as TFieldDef: made with a collection it belongs
               // to that collection, made with nil it belongs to the script. Compare
               // TIndexDefs.Add, where the collection makes the item and the script gets no object
               // back.
               return Owned(new TIndexDef(Owner, Name, Fields, TIndexOptions::FromInteger(SetBits(Options))), Owner);
             }>("Create", "constructor(Owner: TIndexDefs; const Name, Fields: string; Options: TIndexOptions)"),
             "Owner"),
    Method<TIndexDefs, &TIndexDefs::AddIndexDef>("AddIndexDef", "function: TIndexDef"),
    Method<TIndexDefs, &TIndexDefs::Update>("Update", "procedure"),
    Method<TIndexDefs, +[](TIndexDefs* D, SV Fields) { return D->FindIndexForFields(Fields); }>(
        "FindIndexForFields", "function(const Fields: string): TIndexDef"),
    Method<TIndexDefs, +[](TIndexDefs* D, SV Fields, bool CaseInsensitive) {
      // Here the script states whether case is to be ignored, while FindIndexForFields has no such
      // argument. The result is a definition that belongs to the collection, so it is returned as
      // a bare pointer without any change of owner.
      return D->GetIndexForFields(Fields, CaseInsensitive);
    }>("GetIndexForFields", "function(const Fields: string; CaseInsensitive: Boolean): TIndexDef"),
    Constructor<TMasterDataLink, &NewAround<TMasterDataLink, TDataSet>>("Create", "constructor(DataSet: TDataSet)"),
    TakesNil(
        Constructor<EUpdateError,
                    +[](const TMetaClass*, SV NativeError, SV Context, Integer ErrCode, Integer PrevError, TObject* E) {
                      // The two texts are copied into strings of the exception's own, so they do
                      // not depend on the script's arguments after the call. The cause goes
                      // through UpdateErrorCause because the new error holds on to it. If a script
                      // makes two update errors from the same exception E and the first hand-over
                      // succeeds, the first error holds E itself and the second holds a new
                      // Exception with E's message. Reading OriginalException may therefore give
                      // an object other than the one passed in.
                      return new EUpdateError(AnsiString(NativeError), AnsiString(Context), ErrCode, PrevError,
                                              UpdateErrorCause(E));
                    }>("Create",
                       "constructor(NativeError, Context: string; ErrCode, PrevError: Integer; E: Exception)"),
        "E"),
    // Connections, flat lists and the designer
    Method<TCustomConnection, &TCustomConnection::GetDataSet>("GetDataSet", "function(Index: Integer): TDataSet"),
    Method<TCustomConnection, &TCustomConnection::GetDataSetCount>("GetDataSetCount", "function: Integer"),
    Method<TCustomConnection, &TCustomConnection::SetConnected>("SetConnected", "procedure(Value: Boolean)"),
    Method<TCustomConnection, &TCustomConnection::UnRegisterClient>("UnRegisterClient", "procedure(Client: TObject)"),
    Method<TCustomConnection, &TCustomConnection::Open>("Open", "procedure"),
    Method<TCustomConnection, &TCustomConnection::Close>("Close", "procedure"),
    Constructor<TDataSetDesigner, +[](const TMetaClass*, TDataSet* DataSet) {
      // The designer is tied to its dataset by the constructor, and the Designer property of
      // TDataSet is how a script reads it back. DataSet is not marked with TakesNil, in contrast
      // to the collection constructors, so the hand-over that follows needs no test for a missing
      // dataset.
      auto* Designer = new TDataSetDesigner(DataSet);
      HandOverConstructed(Designer);  // the dataset frees its designer
      // The script may keep using the object, but its references no longer decide how long it
      // lives. Once the dataset has freed its designer, the object is gone whatever the script
      // still holds.
      return Designer;
    }>("Create", "constructor(DataSet: TDataSet)"),
    Method<TDataSetDesigner, &TDataSetDesigner::BeginDesign>("BeginDesign", "procedure"),
    Method<TDataSetDesigner, +[](TDataSetDesigner* D, Integer Event, Integer Info) {
      // Info is a 32-bit Longint for scripts and is widened to the native integer size with its
      // sign kept, so -1 stays -1 on a 64-bit platform. Event comes as the number of one of the de
      // constants and is cast to the library's enumeration.
      D->DataEvent(TDataEvent(Event), NativeInt(Info));
    }>("DataEvent", "procedure(Event: TDataEvent; Info: Longint)"),
    Method<TDataSetDesigner, &TDataSetDesigner::EndDesign>("EndDesign", "procedure"),
    Method<TFieldDefList, +[](TFieldDefList* L, SV Name) { return L->FieldByName(Name); }>(
        "FieldByName", "function(const Name: WideString): TFieldDef"),
    Method<TFieldDefList, +[](TFieldDefList* L, SV Name) { return L->Find(Name); }>(
        "Find", "function(const Name: WideString): TFieldDef"),
    Method<TFieldList, +[](TFieldList* L, SV Name) { return L->FieldByName(Name); }>(
        "FieldByName", "function(const Name: WideString): TField"),
    Method<TFieldList, +[](TFieldList* L, SV Name) { return L->Find(Name); }>("Find",
                                                                             "function(const Name: WideString): TField"),
    Constructor<TFlatList, +[](const TMetaClass* Class, TDataSet* DataSet) -> TFlatList* {
      // One constructor row serves the whole TFlatList family, so the class the script named
      // decides what is made. InheritsFrom is also true for the class itself, so asking for
      // TFieldList gives a TFieldList. A class derived from it would be answered with a plain
      // TFieldList too, since the result type is fixed here.
      if (Class->InheritsFrom(TFieldList::StaticClass())) return new TFieldList(DataSet);
      // Tested second, but the order of the two tests has no effect: a class cannot descend from
      // both lists, as classes here have a single line of ancestors. A further kind of flat list
      // would need its own test before the throw.
      if (Class->InheritsFrom(TFieldDefList::StaticClass())) return new TFieldDefList(DataSet);
      // Reached for TFlatList itself, which names no kind of item to list. Nothing has been
      // allocated at this point, so the throw leaves nothing to free. The explicit return type on
      // the lambda is needed because the two returns above yield different pointer types.
      throw EScriptError("A flat list is made as a field list or a field definition list");
    }>("Create", "constructor(ADataSet: TDataSet)"),
    Method<TFlatList, &TFlatList::GetUpdated>("GetUpdated", "function: Boolean"),
    Method<TFlatList, &TFlatList::UpdateList>("UpdateList", "procedure"),
    Method<TFlatList, &TFlatList::Update>("Update", "procedure"),
    // TDataSource, TLookupList
    Method<TDataSource, &TDataSource::Edit>("Edit", "procedure"),
    Method<TDataSource, &TDataSource::IsLinkedTo>("IsLinkedTo", "function(DataSet: TDataSet): Boolean"),
    Constructor<TLookupList>(),
    // Collections a script makes for itself, owned by its references
    Constructor<TParams, &NewAround<TParams, TPersistent>>(
        "Create", "constructor(Owner: TPersistent)"),
    Constructor<TFieldDefs, +[](const TMetaClass*, TPersistent* Owner) { return AroundDataSet(new TFieldDefs(Owner)); }>(
        "Create", "constructor(AOwner: TPersistent)"),
    TakesNil(Constructor<TIndexDefs,
                         +[](const TMetaClass*, TDataSet* DataSet) { return AroundDataSet(new TIndexDefs(DataSet)); }>(
                 "Create", "constructor(ADataSet: TDataSet)"),
             "ADataSet"),
    Constructor<TCheckConstraints, +[](const TMetaClass*, TPersistent* Owner) { return new TCheckConstraints(Owner); }>(
        "Create", "constructor(Owner: TPersistent)"),
    Method<TLookupList, &TLookupList::Add>("Add", "procedure(const AKey, AValue: Variant)"),
    Method<TLookupList, &TLookupList::Clear>("Clear", "procedure"),
    Method<TLookupList, &TLookupList::ValueOfKey>("ValueOfKey", "function(const AKey: Variant): Variant"),

    Event<TConnectChangeEvent>("TConnectChangeEvent"),
    Event<TDataChangeEvent>("TDataChangeEvent"),
    Event<TDataOperation>("TDataOperation"),
    Event<TDataSetErrorEvent>("TDataSetErrorEvent"),
    Event<TDataSetNotifyEvent>("TDataSetNotifyEvent"),
    Event<TDefUpdateMethod>("TDefUpdateMethod"),
    Event<TFieldGetTextEvent>("TFieldGetTextEvent"),
    Event<TFieldNotifyEvent>("TFieldNotifyEvent"),
    Event<TFieldSetTextEvent>("TFieldSetTextEvent"),
    Event<TFilterRecordEvent>("TFilterRecordEvent"),
    Event<TUpdateErrorEvent>("TUpdateErrorEvent"),
    Event<TUpdateRecordEvent>("TUpdateRecordEvent"),

    Class<EDatabaseError>(), Class<EUpdateError>(), Class<TADTField>(), Class<TAggregateField>(),
    Class<TArrayField>(), Class<TAutoIncField>(), Class<TBCDField>(), Class<TBinaryField>(), Class<TBlobField>(),
    Class<TBooleanField>(), Class<TBytesField>(), Class<TCheckConstraint>(), Class<TCheckConstraints>(),
    Class<TCurrencyField>(), Class<TCustomConnection>(), Class<TDataLink>(), Class<TDataSet>(),
    Class<TDataSetDesigner>(), Class<TDataSetField>(),
    Class<TDataSource>(), Class<TDateField>(), Class<TDateTimeField>(), Class<TDefCollection>(),
    Class<TDetailDataLink>(), Class<TField>(), Class<TFieldDef>(), Class<TFieldDefList>(), Class<TFieldDefs>(),
    Class<TFieldList>(), Class<TFields>(), Class<TFieldsEnumerator>(), Class<TFlatList>(), Class<TFloatField>(),
    Class<TFMTBCDField>(),
    Class<TGraphicField>(), Class<TGuidField>(), Class<TIDispatchField>(), Class<TIndexDef>(), Class<TIndexDefs>(),
    Class<TIntegerField>(), Class<TInterfaceField>(), Class<TLargeintField>(), Class<TLookupList>(),
    Class<TMasterDataLink>(), Class<TMemoField>(), Class<TNamedItem>(), Class<TNumericField>(),
    Class<TObjectField>(), Class<TParam>(), Class<TParams>(), Class<TReferenceField>(), Class<TSmallintField>(),
    Class<TSQLTimeStampField>(), Class<TStringField>(), Class<TTimeField>(), Class<TVarBytesField>(),
    Class<TVariantField>(), Class<TWideDataSet>(), Class<TWideMemoField>(), Class<TWideStringField>(), Class<TWordField>(),

    // TFieldType
    TypedConstant("ftUnknown", ftUnknown, varByte),
    TypedConstant("ftString", ftString, varByte),
    TypedConstant("ftSmallint", ftSmallint, varByte),
    TypedConstant("ftInteger", ftInteger, varByte),
    TypedConstant("ftWord", ftWord, varByte),
    TypedConstant("ftBoolean", ftBoolean, varByte),
    TypedConstant("ftFloat", ftFloat, varByte),
    TypedConstant("ftCurrency", ftCurrency, varByte),
    TypedConstant("ftBCD", ftBCD, varByte),
    TypedConstant("ftDate", ftDate, varByte),
    TypedConstant("ftTime", ftTime, varByte),
    TypedConstant("ftDateTime", ftDateTime, varByte),
    TypedConstant("ftBytes", ftBytes, varByte),
    TypedConstant("ftVarBytes", ftVarBytes, varByte),
    TypedConstant("ftAutoInc", ftAutoInc, varByte),
    TypedConstant("ftBlob", ftBlob, varByte),
    TypedConstant("ftMemo", ftMemo, varByte),
    TypedConstant("ftGraphic", ftGraphic, varByte),
    TypedConstant("ftFmtMemo", ftFmtMemo, varByte),
    TypedConstant("ftParadoxOle", ftParadoxOle, varByte),
    TypedConstant("ftDBaseOle", ftDBaseOle, varByte),
    TypedConstant("ftTypedBinary", ftTypedBinary, varByte),
    TypedConstant("ftCursor", ftCursor, varByte),
    TypedConstant("ftFixedChar", ftFixedChar, varByte),
    TypedConstant("ftWideString", ftWideString, varByte),
    TypedConstant("ftLargeint", ftLargeint, varByte),
    TypedConstant("ftADT", ftADT, varByte),
    TypedConstant("ftArray", ftArray, varByte),
    TypedConstant("ftReference", ftReference, varByte),
    TypedConstant("ftDataSet", ftDataSet, varByte),
    TypedConstant("ftOraBlob", ftOraBlob, varByte),
    TypedConstant("ftOraClob", ftOraClob, varByte),
    TypedConstant("ftVariant", ftVariant, varByte),
    TypedConstant("ftInterface", ftInterface, varByte),
    TypedConstant("ftIDispatch", ftIDispatch, varByte),
    TypedConstant("ftGuid", ftGuid, varByte),
    TypedConstant("ftTimeStamp", ftTimeStamp, varByte),
    TypedConstant("ftFMTBcd", ftFMTBcd, varByte),
    TypedConstant("ftFixedWideChar", ftFixedWideChar, varByte),
    TypedConstant("ftWideMemo", ftWideMemo, varByte),
    TypedConstant("ftOraTimeStamp", ftOraTimeStamp, varByte),
    TypedConstant("ftOraInterval", ftOraInterval, varByte),
    // TDataSetState
    TypedConstant("dsInactive", dsInactive, varByte),
    TypedConstant("dsBrowse", dsBrowse, varByte),
    TypedConstant("dsEdit", dsEdit, varByte),
    TypedConstant("dsInsert", dsInsert, varByte),
    TypedConstant("dsSetKey", dsSetKey, varByte),
    TypedConstant("dsCalcFields", dsCalcFields, varByte),
    TypedConstant("dsFilter", dsFilter, varByte),
    TypedConstant("dsNewValue", dsNewValue, varByte),
    TypedConstant("dsOldValue", dsOldValue, varByte),
    TypedConstant("dsCurValue", dsCurValue, varByte),
    TypedConstant("dsBlockRead", dsBlockRead, varByte),
    TypedConstant("dsInternalCalc", dsInternalCalc, varByte),
    TypedConstant("dsOpening", dsOpening, varByte),
    // TDataEvent
    TypedConstant("deFieldChange", deFieldChange, varByte),
    TypedConstant("deRecordChange", deRecordChange, varByte),
    TypedConstant("deDataSetChange", deDataSetChange, varByte),
    TypedConstant("deDataSetScroll", deDataSetScroll, varByte),
    TypedConstant("deLayoutChange", deLayoutChange, varByte),
    TypedConstant("deUpdateRecord", deUpdateRecord, varByte),
    TypedConstant("deUpdateState", deUpdateState, varByte),
    TypedConstant("deCheckBrowseMode", deCheckBrowseMode, varByte),
    TypedConstant("dePropertyChange", dePropertyChange, varByte),
    TypedConstant("deFieldListChange", deFieldListChange, varByte),
    TypedConstant("deFocusControl", deFocusControl, varByte),
    TypedConstant("deParentScroll", deParentScroll, varByte),
    TypedConstant("deConnectChange", deConnectChange, varByte),
    TypedConstant("deReconcileError", deReconcileError, varByte),
    TypedConstant("deDisabledStateChange", deDisabledStateChange, varByte),
    // TUpdateStatus
    TypedConstant("usUnmodified", usUnmodified, varByte),
    TypedConstant("usModified", usModified, varByte),
    TypedConstant("usInserted", usInserted, varByte),
    TypedConstant("usDeleted", usDeleted, varByte),
    // TUpdateAction
    TypedConstant("uaFail", uaFail, varByte),
    TypedConstant("uaAbort", uaAbort, varByte),
    TypedConstant("uaSkip", uaSkip, varByte),
    TypedConstant("uaRetry", uaRetry, varByte),
    TypedConstant("uaApplied", uaApplied, varByte),
    // TUpdateRecordType
    TypedConstant("rtModified", rtModified, varByte),
    TypedConstant("rtInserted", rtInserted, varByte),
    TypedConstant("rtDeleted", rtDeleted, varByte),
    TypedConstant("rtUnmodified", rtUnmodified, varByte),
    // TUpdateMode
    TypedConstant("upWhereAll", upWhereAll, varByte),
    TypedConstant("upWhereChanged", upWhereChanged, varByte),
    TypedConstant("upWhereKeyOnly", upWhereKeyOnly, varByte),
    // TUpdateKind
    TypedConstant("ukModify", ukModify, varByte),
    TypedConstant("ukInsert", ukInsert, varByte),
    TypedConstant("ukDelete", ukDelete, varByte),
    // TFieldAttribute
    TypedConstant("faHiddenCol", faHiddenCol, varByte),
    TypedConstant("faReadonly", faReadonly, varByte),
    TypedConstant("faRequired", faRequired, varByte),
    TypedConstant("faLink", faLink, varByte),
    TypedConstant("faUnNamed", faUnNamed, varByte),
    TypedConstant("faFixed", faFixed, varByte),
    // TIndexOption
    TypedConstant("ixPrimary", ixPrimary, varByte),
    TypedConstant("ixUnique", ixUnique, varByte),
    TypedConstant("ixDescending", ixDescending, varByte),
    TypedConstant("ixCaseInsensitive", ixCaseInsensitive, varByte),
    TypedConstant("ixExpression", ixExpression, varByte),
    TypedConstant("ixNonMaintained", ixNonMaintained, varByte),
    // TFieldKind
    TypedConstant("fkData", fkData, varByte),
    TypedConstant("fkCalculated", fkCalculated, varByte),
    TypedConstant("fkLookup", fkLookup, varByte),
    TypedConstant("fkInternalCalc", fkInternalCalc, varByte),
    TypedConstant("fkAggregate", fkAggregate, varByte),
    // TProviderFlag
    TypedConstant("pfInUpdate", pfInUpdate, varByte),
    TypedConstant("pfInWhere", pfInWhere, varByte),
    TypedConstant("pfInKey", pfInKey, varByte),
    TypedConstant("pfHidden", pfHidden, varByte),
    // TAutoRefreshFlag
    TypedConstant("arNone", Int64(TAutoRefreshFlag::arNone), varByte),
    TypedConstant("arAutoInc", Int64(TAutoRefreshFlag::arAutoInc), varByte),
    TypedConstant("arDefault", Int64(TAutoRefreshFlag::arDefault), varByte),
    // TParamType
    TypedConstant("ptUnknown", ptUnknown, varByte),
    TypedConstant("ptInput", ptInput, varByte),
    TypedConstant("ptOutput", ptOutput, varByte),
    TypedConstant("ptInputOutput", ptInputOutput, varByte),
    TypedConstant("ptResult", ptResult, varByte),
    // TPSCommandType
    TypedConstant("ctUnknown", ctUnknown, varByte),
    TypedConstant("ctQuery", ctQuery, varByte),
    TypedConstant("ctTable", ctTable, varByte),
    TypedConstant("ctStoredProc", ctStoredProc, varByte),
    TypedConstant("ctSelect", ctSelect, varByte),
    TypedConstant("ctInsert", ctInsert, varByte),
    TypedConstant("ctUpdate", ctUpdate, varByte),
    TypedConstant("ctDelete", ctDelete, varByte),
    TypedConstant("ctDDL", ctDDL, varByte),
    // TBookmarkFlag
    TypedConstant("bfCurrent", bfCurrent, varByte),
    TypedConstant("bfBOF", bfBOF, varByte),
    TypedConstant("bfEOF", bfEOF, varByte),
    TypedConstant("bfInserted", bfInserted, varByte),
    // TGetMode
    TypedConstant("gmCurrent", gmCurrent, varByte),
    TypedConstant("gmNext", gmNext, varByte),
    TypedConstant("gmPrior", gmPrior, varByte),
    // TGetResult
    TypedConstant("grOK", grOK, varByte),
    TypedConstant("grBOF", grBOF, varByte),
    TypedConstant("grEOF", grEOF, varByte),
    TypedConstant("grError", grError, varByte),
    // TResyncModeItem
    TypedConstant("rmExact", Int64(TResyncModeItem::rmExact), varByte),
    TypedConstant("rmCenter", Int64(TResyncModeItem::rmCenter), varByte),
    // TDataAction
    TypedConstant("daFail", daFail, varByte),
    TypedConstant("daAbort", daAbort, varByte),
    TypedConstant("daRetry", daRetry, varByte),
    // TBlobStreamMode
    TypedConstant("bmRead", bmRead, varByte),
    TypedConstant("bmWrite", bmWrite, varByte),
    TypedConstant("bmReadWrite", bmReadWrite, varByte),
    // TLocateOption
    TypedConstant("loCaseInsensitive", loCaseInsensitive, varByte),
    TypedConstant("loPartialKey", loPartialKey, varByte),
    // TFilterOption
    TypedConstant("foCaseInsensitive", foCaseInsensitive, varByte),
    TypedConstant("foNoPartialCompare", foNoPartialCompare, varByte),
    // TGroupPosInd
    TypedConstant("gbFirst", gbFirst, varByte),
    TypedConstant("gbMiddle", gbMiddle, varByte),
    TypedConstant("gbLast", gbLast, varByte),

    // Sets: their bytes from the first to the one of the highest member
    TypedConstant("ftNonTextTypes", 1015001088, varInteger),
    BytesConstant("ftFixedSizeTypes", "\x10\x02\x00\x4E\xFC", 5),
    TypedConstant("dsEditModes", 28, varByte),
    TypedConstant("dsWriteModes", 2300, varWord),
    TypedConstant("ObjectFieldTypes", 1006632960, varInteger),
    TypedConstant("dsMaxStringSize", dsMaxStringSize, varWord),
    TypedConstant("dcrDefault", dcrDefault, varByte),
    TypedConstant("dcrHourGlass", dcrHourGlass, varByte),
    TypedConstant("dcrSQLWait", dcrSQLWait, varByte),
    TypedConstant("dcrOther", dcrOther, varByte),

    // Record fields
    RecordField<WBcd, &TBcd::Precision>("Precision", "Byte"),
    RecordField<WBcd, &TBcd::SignSpecialPlaces>("SignSpecialPlaces", "Byte"),
    RecordField<WStamp, &TSQLTimeStamp::Year>("Year", "Smallint"),
    RecordField<WStamp, &TSQLTimeStamp::Month>("Month", "Word"),
    RecordField<WStamp, &TSQLTimeStamp::Day>("Day", "Word"),
    RecordField<WStamp, &TSQLTimeStamp::Hour>("Hour", "Word"),
    RecordField<WStamp, &TSQLTimeStamp::Minute>("Minute", "Word"),
    RecordField<WStamp, &TSQLTimeStamp::Second>("Second", "Word"),
    RecordField<WStamp, &TSQLTimeStamp::Fractions>("Fractions", "Cardinal"),
    RecordField<WDateTimeRec, &TDateTimeRec::Date>("Date", "Integer"),
    RecordField<WDateTimeRec, &TDateTimeRec::Time>("Time", "Integer"),
    RecordField<WLookupEntry, &TLookupListEntry::Key>("Key", "Variant"),
    RecordField<WLookupEntry, &TLookupListEntry::Value>("Value", "Variant"),
    RecordField<WPacketAttr, &TPacketAttribute::Name>("Name", "string"),
    RecordField<WPacketAttr, &TPacketAttribute::Value>("Value", "OleVariant"),
    RecordField<WPacketAttr, &TPacketAttribute::IncludeInDelta>("IncludeInDelta", "Boolean"),

    // Properties of TDataSet
    Property<DS, &DS::Active, &DS::SetActive>("Active", "Boolean"),
    Property<DS, &DS::BOF>("BOF", "Boolean"),
    Property<DS, &DS::Eof>("Eof", "Boolean"),
    Property<DS, +[](DS* D) { return D->GetBookmark(); }, +[](DS* D, const AnsiString& B) { D->GotoBookmark(B); }>(
        "Bookmark", "TBookmarkStr"),
    Property<DS, &DS::CanModify>("CanModify", "Boolean"),
    Property<DS, &DS::DataSource>("DataSource", "TDataSource"),
    Property<DS, &DS::DefaultFields>("DefaultFields", "Boolean"),
    Property<DS, &DS::FieldCount>("FieldCount", "Integer"),
    Property<DS, &DS::FieldDefs, &DS::SetFieldDefs>("FieldDefs", "TFieldDefs"),
    Property<DS, &DS::Fields>("Fields", "TFields"),
    Property<DS, &DS::AggFields>("AggFields", "TFields"),
    Property<DS, +[](DS* D, SV Name) { return D->FieldValues(Name); },
             +[](DS* D, SV Name, const Variant& V) { D->SetFieldValues(Name, V); }>("FieldValues", "Variant", true),
    Property<DS, &DS::Found>("Found", "Boolean"),
    Property<DS, &DS::IsUniDirectional>("IsUniDirectional", "Boolean"),
    Property<DS, &DS::Modified>("Modified", "Boolean"),
    Property<DS, &DS::ObjectView, &DS::SetObjectView>("ObjectView", "Boolean"),
    Property<DS, &DS::RecordCount>("RecordCount", "Integer"),
    Property<DS, &DS::RecNo, &DS::SetRecNo>("RecNo", "Integer"),
    Property<DS, &DS::RecordSize>("RecordSize", "Word"),
    Property<DS, &DS::SparseArrays, &DS::SetSparseArrays>("SparseArrays", "Boolean"),
    Property<DS, +[](DS* D) { return Integer(D->State()); }>("State", "TDataSetState"),
    Property<DS, &DS::Filter, &DS::SetFilter>("Filter", "string"),
    Property<DS, &DS::Filtered, &DS::SetFiltered>("Filtered", "Boolean"),
    Property<DS, +[](DS* D) { return Integer(D->FilterOptions().ToInteger()); },
             +[](DS* D, const Variant& V) { D->SetFilterOptions(TFilterOptions::FromInteger(SetBits(V))); }>(
        "FilterOptions", "TFilterOptions"),
    Property<DS, &DS::AutoCalcFields, &DS::SetAutoCalcFields>("AutoCalcFields", "Boolean"),
    Property<DS, &DS::BlockReadSize, &DS::SetBlockReadSize>("BlockReadSize", "Integer"),
    // TField
    Property<F, &F::AsBoolean, &F::SetAsBoolean>("AsBoolean", "Boolean"),
    Property<F, &F::AsCurrency, &F::SetAsCurrency>("AsCurrency", "Currency"),
    Property<F, +[](F* Fld) { return VarFromDateTime(Fld->AsDateTime()); }, &F::SetAsDateTime>("AsDateTime",
                                                                                                "TDateTime"),
    Property<F, &F::AsFloat, &F::SetAsFloat>("AsFloat", "Double"),
    Property<F, &F::AsInteger, &F::SetAsInteger>("AsInteger", "Longint"),
    Property<F, &F::AsString, &F::SetAsString>("AsString", "string"),
    Property<F, &F::AsWideString, &F::SetAsWideString>("AsWideString", "WideString"),
    Property<F, &F::AsVariant, &F::SetAsVariant>("AsVariant", "Variant"),
    Property<F, +[](F* Fld) { return NewRecord<WBcd>(Fld->AsBCD()); },
             +[](F* Fld, const Variant& V) {
               // The property form of SetAsBCD, with the same outcome: a value of another kind is
               // passed over and the field keeps what it had. Keep the two in step. The declared
               // type is TBcd here and IDispatch in the method rows, but in both cases the script
               // holds a WBcd wrapper. Reading gives a fresh wrapper, so changing a member of it
               // does not reach the field until the record is assigned back.
               if (auto* R = RecordOrNull<WBcd>(V)) Fld->SetAsBCD(*R);
             }>("AsBCD", "TBcd"),
    Property<F, +[](F* Fld) { return NewRecord<WStamp>(Fld->AsSQLTimeStamp()); },
             +[](F* Fld, const Variant& V) {
               // Works as AsBCD does, with WStamp in place of WBcd. To change just the Hour of a
               // field, a script reads the record, sets Hour in it and assigns the record to the
               // property; setting Hour on the value read directly from the property changes a
               // temporary copy.
               if (auto* R = RecordOrNull<WStamp>(V)) Fld->SetAsSQLTimeStamp(*R);
             }>("AsSQLTimeStamp", "TSQLTimeStamp"),
    Property<TFMTBCDField, +[](TFMTBCDField* Fld) { return NewRecord<WBcd>(Fld->AsBCD()); },
               +[](TFMTBCDField* Fld, const Variant& V) {
                 // This class has a Value row of its own beside the general one of TField, which
                 // is declared as Variant. Here Value is the decimal record, read and written like
                 // AsBCD, so that the full precision is kept in the record and the number is not
                 // squeezed into a simple numeric type.
                 if (auto* R = RecordOrNull<WBcd>(V)) Fld->SetAsBCD(*R);
               }>("Value", "TBcd"),
      Property<TSQLTimeStampField, +[](TSQLTimeStampField* Fld) { return NewRecord<WStamp>(Fld->AsSQLTimeStamp()); },
               +[](TSQLTimeStampField* Fld, const Variant& V) {
                 // The same arrangement for time-stamp fields: their own Value is the record,
                 // while TField declares Value as a Variant. Assigning an ordinary date value here
                 // does nothing, because it is not a WStamp wrapper; AsDateTime is the property
                 // that takes such a value.
                 if (auto* R = RecordOrNull<WStamp>(V)) Fld->SetAsSQLTimeStamp(*R);
               }>("Value", "TSQLTimeStamp"),
    Property<F, &F::AttributeSet, &F::SetAttributeSet>("AttributeSet", "string"),
    Property<F, &F::Calculated, &F::SetCalculated>("Calculated", "Boolean"),
    Property<F, &F::CanModify>("CanModify", "Boolean"),
    Property<F, &F::CurValue>("CurValue", "Variant"),
    Property<F, &F::DataSet, &F::SetDataSet>("DataSet", "TDataSet"),
    Property<F, &F::DataSize>("DataSize", "Integer"),
    Property<F, +[](F* Fld) { return Integer(Fld->DataType()); }>("DataType", "TFieldType"),
    Property<F, &F::DisplayName>("DisplayName", "WideString"),
    Property<F, &F::DisplayText>("DisplayText", "string"),
    Property<F, &F::EditMask, &F::SetEditMask>("EditMask", "TEditMask"),
    Property<F, &F::FieldNo>("FieldNo", "Integer"),
    Property<F, &F::FullName>("FullName", "WideString"),
    Property<F, &F::IsIndexField>("IsIndexField", "Boolean"),
    Property<F, &F::IsNull>("IsNull", "Boolean"),
    Property<F, &F::Lookup, &F::SetLookup>("Lookup", "Boolean"),
    Property<F, &F::LookupList>("LookupList", "TLookupList"),
    Property<F, &F::NewValue, &F::SetNewValue>("NewValue", "Variant"),
    Property<F, &F::Offset>("Offset", "Integer"),
    Property<F, &F::OldValue>("OldValue", "Variant"),
    Property<F, &F::Size, &F::SetSize>("Size", "Integer"),
    Property<F, &F::Text, &F::SetText>("Text", "string"),
    Property<F, &F::Value, &F::SetValue>("Value", "Variant"),
    // The published properties of fields
    Property<F, &F::FieldName, &F::SetFieldName>("FieldName", "string"),
    Property<F, &F::DisplayLabel, &F::SetDisplayLabel>("DisplayLabel", "string"),
    Property<F, &F::DisplayWidth, &F::SetDisplayWidth>("DisplayWidth", "Integer"),
    Property<F, +[](F* Fld) { return Integer(Fld->FieldKind()); },
             +[](F* Fld, Integer K) { Fld->SetFieldKind(TFieldKind(K)); }>("FieldKind", "TFieldKind"),
    Property<F, &F::Required, &F::SetRequired>("Required", "Boolean"),
    Property<F, &F::ReadOnly, &F::SetReadOnly>("ReadOnly", "Boolean"),
    Property<F, &F::Visible, &F::SetVisible>("Visible", "Boolean"),
    Property<F, &F::DefaultExpression, &F::SetDefaultExpression>("DefaultExpression", "string"),
    Property<F, &F::CustomConstraint, &F::SetCustomConstraint>("CustomConstraint", "string"),
    Property<F, &F::ConstraintErrorMessage, &F::SetConstraintErrorMessage>("ConstraintErrorMessage", "string"),
    Property<F, &F::KeyFields, &F::SetKeyFields>("KeyFields", "string"),
    Property<F, &F::LookupDataSet, &F::SetLookupDataSet>("LookupDataSet", "TDataSet"),
    Property<F, &F::LookupKeyFields, &F::SetLookupKeyFields>("LookupKeyFields", "string"),
    Property<F, &F::LookupResultField, &F::SetLookupResultField>("LookupResultField", "string"),
    Property<F, +[](F* Fld) { return Integer(Fld->ProviderFlags().ToInteger()); },
             +[](F* Fld, const Variant& V) { Fld->SetProviderFlags(TProviderFlags::FromInteger(SetBits(V))); }>(
        "ProviderFlags", "TProviderFlags"),
    Property<TNumericField, &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat>("DisplayFormat", "string"),
    Property<TNumericField, &TNumericField::EditFormat, &TNumericField::SetEditFormat>("EditFormat", "string"),
    Property<TDateTimeField, &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat>("DisplayFormat",
                                                                                              "string"),
    Property<TBooleanField, &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues>("DisplayValues",
                                                                                           "string"),
    Property<F, &F::Origin, &F::SetOrigin>("Origin", "string"),
    Property<F, &F::LookupCache, &F::SetLookupCache>("LookupCache", "Boolean"),
    Property<TStringField, &TStringField::FixedChar, &TStringField::SetFixedChar>("FixedChar", "Boolean"),
    Property<TIntegerField, &TIntegerField::MaxValue, &TIntegerField::SetMaxValue>("MaxValue", "Longint"),
    Property<TIntegerField, &TIntegerField::MinValue, &TIntegerField::SetMinValue>("MinValue", "Longint"),
    Property<TFloatField, &TFloatField::IsCurrency, &TFloatField::SetCurrency>("Currency", "Boolean"),
    Property<TFloatField, &TFloatField::MaxValue, &TFloatField::SetMaxValue>("MaxValue", "Double"),
    Property<TFloatField, &TFloatField::MinValue, &TFloatField::SetMinValue>("MinValue", "Double"),
    Property<TFloatField, &TFloatField::Precision, &TFloatField::SetPrecision>("Precision", "Integer"),
    Property<TBCDField, &TBCDField::IsCurrency, &TBCDField::SetCurrency>("Currency", "Boolean"),
    Property<TBCDField, &TBCDField::Precision, &TBCDField::SetPrecision>("Precision", "Integer"),
    Property<TFMTBCDField, &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision>("Precision", "Integer"),
    Property<TBlobField, +[](TBlobField* Fld) { return Integer(Fld->BlobType()); },
             +[](TBlobField* Fld, Integer T) { Fld->SetBlobType(TFieldType(T)); }>("BlobType", "TBlobType"),
    Property<TAggregateField, &TAggregateField::Active, &TAggregateField::SetActive>("Active", "Boolean"),
    Property<TAggregateField, &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat>("DisplayFormat",
                                                                                                "string"),
    Property<TAggregateField, &TAggregateField::Expression, &TAggregateField::SetExpression>("Expression", "string"),
    Property<TBlobField, &TBlobField::BlobSize>("BlobSize", "Integer"),
    Property<TBlobField, &TBlobField::Modified, &TBlobField::SetModified>("Modified", "Boolean"),
    // TFields, TFieldDefs, TIndexDefs, TParams
    Property<TFields, &TFields::Count>("Count", "Integer"),
    Property<TFields, &TFields::DataSet>("DataSet", "TDataSet"),
    Property<TFields, &TFields::Fields>("Fields", "TField", true),
    Property<TFieldDefs, &TFieldDefs::Items>("Items", "TFieldDef", true),
    Property<TFieldDefs, &TFieldDefs::HiddenFields, &TFieldDefs::SetHiddenFields>("HiddenFields", "Boolean"),
    Property<TFieldDef, &TFieldDef::Name, &TFieldDef::SetName>("Name", "string"),
    Property<TFieldDef, +[](TFieldDef* D) { return Integer(D->DataType()); },
             +[](TFieldDef* D, Integer T) { D->SetDataType(TFieldType(T)); }>("DataType", "TFieldType"),
    Property<TFieldDef, &TFieldDef::Size, &TFieldDef::SetSize>("Size", "Integer"),
    Property<TFieldDef, &TFieldDef::Required, &TFieldDef::SetRequired>("Required", "Boolean"),
    Property<TFieldDef, &TFieldDef::FieldNo, &TFieldDef::SetFieldNo>("FieldNo", "Integer"),
    Property<TFieldDef, &TFieldDef::ParentDef>("ParentDef", "TFieldDef"),
    Property<TFieldDefs, &TFieldDefs::ParentDef>("ParentDef", "TFieldDef"),
    Property<TIndexDefs, &TIndexDefs::Items>("Items", "TIndexDef", true),
    Property<TCheckConstraints, &TCheckConstraints::Items>("Items", "TCheckConstraint", true),
    Property<TIndexDef, &TIndexDef::Fields, &TIndexDef::SetFields>("Fields", "string"),
    Property<TIndexDef, &TIndexDef::FieldExpression>("FieldExpression", "string"),
    // What the class library publishes of definitions, parameters and constraints, registered as
    // the scripts' own reading and writing of them.
    Property<TNamedItem, &TNamedItem::Name, &TNamedItem::SetName>("Name", "string"),
    Property<TFieldDef, +[](TFieldDef* D) { return Integer(D->Attributes().ToInteger()); },
             +[](TFieldDef* D, const Variant& V) { D->SetAttributes(TFieldAttributes::FromInteger(SetBits(V))); }>(
        "Attributes", "TFieldAttributes"),
    Property<TFieldDef, &TFieldDef::ChildDefs, &TFieldDef::SetChildDefs>("ChildDefs", "TFieldDefs"),
    Property<TFieldDef, &TFieldDef::Precision, &TFieldDef::SetPrecision>("Precision", "Integer"),
    Property<TIndexDef, &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields>("CaseInsFields", "string"),
    Property<TIndexDef, &TIndexDef::DescFields, &TIndexDef::SetDescFields>("DescFields", "string"),
    Property<TIndexDef, &TIndexDef::FieldExpression, &TIndexDef::SetExpression>("Expression", "string"),
    Property<TIndexDef, &TIndexDef::GroupingLevel, &TIndexDef::SetGroupingLevel>("GroupingLevel", "Integer"),
    Property<TIndexDef, +[](TIndexDef* D) { return Integer(D->Options().ToInteger()); },
             +[](TIndexDef* D, const Variant& V) { D->SetOptions(TIndexOptions::FromInteger(SetBits(V))); }>(
        "Options", "TIndexOptions"),
    Property<TParam, +[](TParam* P) { return Integer(P->DataType()); },
             +[](TParam* P, Integer T) { P->SetDataType(TFieldType(T)); }>("DataType", "TFieldType"),
    Property<TParam, &TParam::NumericScale, &TParam::SetNumericScale>("NumericScale", "Integer"),
    Property<TParam, +[](TParam* P) { return Integer(P->ParamType()); },
             +[](TParam* P, Integer T) { P->SetParamType(TParamType(T)); }>("ParamType", "TParamType"),
    Property<TParam, &TParam::Precision, &TParam::SetPrecision>("Precision", "Integer"),
    Property<TParam, &TParam::Size, &TParam::SetSize>("Size", "Integer"),
    Property<TCheckConstraint, +[](TCheckConstraint* C) { return C->CustomConstraint; },
             +[](TCheckConstraint* C, SV V) { C->CustomConstraint = AnsiString(V); }>("CustomConstraint", "string"),
    Property<TCheckConstraint, +[](TCheckConstraint* C) { return C->ErrorMessage; },
             +[](TCheckConstraint* C, SV V) { C->ErrorMessage = AnsiString(V); }>("ErrorMessage", "string"),
    Property<TCheckConstraint, +[](TCheckConstraint* C) { return C->FromDictionary; },
             +[](TCheckConstraint* C, SV V) { C->FromDictionary = AnsiString(V); }>("FromDictionary", "string"),
    Property<TCheckConstraint, +[](TCheckConstraint* C) { return C->ImportedConstraint; },
             +[](TCheckConstraint* C, SV V) { C->ImportedConstraint = AnsiString(V); }>("ImportedConstraint",
                                                                                          "string"),
    Property<TParams, &TParams::Items>("Items", "TParam", true),
    Property<TParams, +[](TParams* P, SV Name) { return P->ParamValues(Name); },
             +[](TParams* P, SV Name, const Variant& V) { P->SetParamValues(Name, V); }>("ParamValues", "Variant"),
    Property<TParam, &TParam::Name, &TParam::SetName>("Name", "string"),
    Property<TParam, &TParam::Value, &TParam::SetValue>("Value", "Variant"),
    Property<TParam, &TParam::AsString, &TParam::SetAsString>("AsString", "string"),
    Property<TParam, &TParam::AsInteger, &TParam::SetAsInteger>("AsInteger", "Longint"),
    Property<TParam, &TParam::AsFloat, &TParam::SetAsFloat>("AsFloat", "Double"),
    Property<TParam, &TParam::AsBoolean, &TParam::SetAsBoolean>("AsBoolean", "Boolean"),
    Property<TParam, &TParam::IsNull>("IsNull", "Boolean"),
    Property<TParam, &TParam::AsCurrency, &TParam::SetAsBCD>("AsBCD", "Currency"),
    Property<TParam, +[](TParam* P) { return NewRecord<WBcd>(P->AsFMTBCD()); },
             +[](TParam* P, const Variant& V) {
               // For parameters the decimal record is found under AsFMTBCD. AsBCD, in the row
               // before, is a Currency on TParam although the property of the same name on TField
               // is the record, so code moved from fields to parameters has to change the name. As
               // with fields, a value that is no decimal wrapper leaves the parameter unchanged.
               if (auto* R = RecordOrNull<WBcd>(V)) P->SetAsFMTBCD(*R);
             }>("AsFMTBCD", "TBcd"),
    Property<TParam, &TParam::AsString, &TParam::SetAsBlob>("AsBlob", "TBlobData"),
    Property<TParam, &TParam::AsCurrency, &TParam::SetAsCurrency>("AsCurrency", "Currency"),
    Property<TParam, +[](TParam* P) { return VarFromDateTime(P->AsDateTime()); },
             +[](TParam* P, const Variant& V) { P->SetAsDate(V.AsDouble()); }>("AsDate", "TDateTime"),
    Property<TParam, +[](TParam* P) { return VarFromDateTime(P->AsDateTime()); },
             +[](TParam* P, const Variant& V) { P->SetAsDateTime(V.AsDouble()); }>("AsDateTime", "TDateTime"),
    Property<TParam, +[](TParam* P) { return VarFromDateTime(P->AsDateTime()); },
             +[](TParam* P, const Variant& V) { P->SetAsTime(V.AsDouble()); }>("AsTime", "TDateTime"),
    Property<TParam, &TParam::AsInteger, &TParam::SetAsSmallInt>("AsSmallInt", "Longint"),
    Property<TParam, &TParam::AsInteger, &TParam::SetAsWord>("AsWord", "Longint"),
    Property<TParam, +[](TParam* P) { return NewRecord<WStamp>(P->AsSQLTimeStamp()); },
             +[](TParam* P, const Variant& V) {
               // Ignores foreign values like the other record setters. Several of the neighbouring
               // rows share one getter and differ just in the setter: AsDate, AsDateTime and
               // AsTime all read AsDateTime, while AsSmallInt and AsWord read AsInteger. For those
               // properties it is thus the write that selects the kind of parameter, and reading
               // AsTime gives the same value as reading AsDateTime. A new property of this sort
               // should pair the common getter with its own setter.
               if (auto* R = RecordOrNull<WStamp>(V)) P->SetAsSQLTimeStamp(*R);
             }>("AsSQLTimeStamp", "TSQLTimeStamp"),
    Property<TParam, &TParam::AsString, &TParam::SetAsMemo>("AsMemo", "string"),
    Property<TParam, &TParam::AsWideString, &TParam::SetAsWideString>("AsWideString", "WideString"),
    Property<TParam, &TParam::NativeStr, &TParam::SetNativeStr>("NativeStr", "string"),
    Property<TParam, &TParam::Text, &TParam::SetText>("Text", "string"),
    Property<TFieldsEnumerator, &Walk<TFieldsEnumerator, &TFieldsEnumerator::GetCurrent>>("Current", "TField"),
    Property<TDetailDataLink, &TDetailDataLink::DetailDataSet>("DetailDataSet", "TDataSet"),
    Property<TMasterDataLink, &TMasterDataLink::FieldNames, &TMasterDataLink::SetFieldNames>("FieldNames", "string"),
    Property<TMasterDataLink, &TMasterDataLink::Fields>("Fields", "TList"),
    Property<EUpdateError, +[](EUpdateError* E) { return E->Context; }>("Context", "string"),
    Property<EUpdateError, +[](EUpdateError* E) { return E->ErrorCode; }>("ErrorCode", "Integer"),
    Property<EUpdateError, +[](EUpdateError* E) { return E->PreviousError; }>("PreviousError", "Integer"),
    Property<EUpdateError, &EUpdateError::OriginalException>("OriginalException", "Exception"),
    Property<TDefCollection, &TDefCollection::DataSet>("DataSet", "TDataSet"),
    Property<TDefCollection, &TDefCollection::Updated, &TDefCollection::SetUpdated>("Updated", "Boolean"),
    Property<TFieldDef, &TFieldDef::InternalCalcField, &TFieldDef::SetInternalCalcField>("InternalCalcField",
                                                                                       "Boolean"),
    Property<TFlatList, &TFlatList::DataSet>("DataSet", "TDataSet"),
    Property<TFieldDefList, &TFieldDefList::FieldDefs>("FieldDefs", "TFieldDef", true),
    Property<TFieldList, &TFieldList::Fields>("Fields", "TField", true),
    Property<TParam, &TParam::Bound, &TParam::SetBound>("Bound", "Boolean"),
    Property<TCustomConnection, &TCustomConnection::Connected, &TCustomConnection::SetConnected>("Connected",
                                                                                              "Boolean"),
    Property<TCustomConnection, &TCustomConnection::LoginPrompt, &TCustomConnection::SetLoginPrompt>("LoginPrompt",
                                                                                                  "Boolean"),
    Property<TCustomConnection, &TCustomConnection::DataSetCount>("DataSetCount", "Integer"),
    Property<TCustomConnection, &TCustomConnection::DataSets>("DataSets", "TDataSet"),
    Property<DS, &DS::Designer>("Designer", "TDataSetDesigner"),
    Property<TDataSetDesigner, &TDataSetDesigner::DataSet>("DataSet", "TDataSet"),
    // TDataSource, TDataLink
    Property<TDataSource, &TDataSource::DataSet, &TDataSource::SetDataSet>("DataSet", "TDataSet"),
    Property<TDataSource, &TDataSource::Enabled, &TDataSource::SetEnabled>("Enabled", "Boolean"),
    Property<TDataSource, &TDataSource::AutoEdit, &TDataSource::SetAutoEdit>("AutoEdit", "Boolean"),
    Property<TDataSource, +[](TDataSource* S) { return Integer(S->State()); }>("State", "TDataSetState"),
    Property<TDataLink, &TDataLink::Active>("Active", "Boolean"),
    Property<TDataLink, &TDataLink::ActiveRecord, &TDataLink::SetActiveRecord>("ActiveRecord", "Integer"),
    Property<TDataLink, &TDataLink::BOF>("BOF", "Boolean"),
    Property<TDataLink, &TDataLink::BufferCount, &TDataLink::SetBufferCount>("BufferCount", "Integer"),
    Property<TDataLink, &TDataLink::DataSet>("DataSet", "TDataSet"),
    Property<TDataLink, &TDataLink::DataSource, &TDataLink::SetDataSource>("DataSource", "TDataSource"),
    Property<TDataLink, &TDataLink::Editing>("Editing", "Boolean"),
    Property<TDataLink, &TDataLink::Eof>("Eof", "Boolean"),
    Property<TDataLink, &TDataLink::ReadOnly, &TDataLink::SetReadOnly>("ReadOnly", "Boolean"),
    Property<TDataLink, &TDataLink::RecordCount>("RecordCount", "Integer"),
};

}  // namespace

namespace bind {
// Supplies further rows for the same unit as a span, which is a view and owns nothing. DB_2007
// copies the rows out of it during its first call. The declaration stands in namespace bind and
// outside the unnamed namespace above, because a function declared in an unnamed namespace could
// not be shared between source files.
std::span<const TEntry> DataSetMemberEntries();
}

// The way to the finished unit. The first call does all the work and later ones just return the
// stored result, so callers may ask as often as they like. It gives a const reference, since the
// rows are meant to be read and not altered once they are joined.
const bind::TUnit& DB_2007() {
  // A static local is initialised on the first pass through this line, and C++ makes other threads
  // wait until that is done, so the rows are joined once. The lambda lets the vector be filled
  // step by step and still be const afterwards. If the lambda throws, the variable counts as not
  // initialised and the next call tries again.
  static const std::vector<bind::TEntry> Entries = [] {
    // Starts as a copy of the whole table, its size taken from the array, so adding or removing a
    // row in cEntries needs no count to be updated anywhere. The table itself stays as it is.
    std::vector<bind::TEntry> All(std::begin(cEntries), std::end(cEntries));
    // The extra rows go behind those of cEntries and keep their own order. No test for duplicates
    // is made: a row present in both sources would appear twice in the unit. With an empty span
    // the loop does nothing and the unit holds cEntries alone.
    for (const bind::TEntry& E : bind::DataSetMemberEntries()) All.push_back(E);
    return All;
  }();
  // Has to come after Entries, from which it is built. Both are static, so the rows last as long
  // as the unit does; at program end static objects are destroyed in reverse order, the unit
  // before the rows. Turning Entries into an ordinary local would break this if the unit refers to
  // the rows without copying them.
  static const bind::TUnit Unit{"DB_2007", Entries};
  // Each call returns the same object, so its address identifies the unit and a caller can keep
  // the reference while the program runs.
  return Unit;
}

}  // namespace qw
