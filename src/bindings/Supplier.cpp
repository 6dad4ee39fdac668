// Component suppliers for scripts: the supplier interface with its search results, statistics and
// errors, the supplier manager with its drag-and-drop payloads, the routines that name supplier
// parameters and write supplier links onto schematic components, the encoded-parameter classes
// and the units' constants.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/DeviceLibraryUnits.h"
#include "design/RT_Supplier.bind.h"
#include "design/RT_SupplierManager.bind.h"
#include "design/SupplierManager.h"
#include "base/SafeCall.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

using namespace bind;
using RT_Sch::ISch_Component;
using RT_SupplierManager::IDragDropDataSheets;
using RT_SupplierManager::IDragDropParameters;
using RT_SupplierManager::IDragDropSupplierSourceRelationships;
using RT_ClientServerInterface::IOptionsPage;

// -- The supplier classes ------------------------------------------------------------------------
//
// The module's result objects and suppliers count their references: their constructors answer
// them as interfaces, which scripts then hold. Their members call the interface operations they
// implement and raise what those fail with.

/// An interface result as scripts take it.
template <class I>
Variant ScriptValue(const ComPtr<I>& P) {
  // The Variant starts out empty and declared::Out fills it from the pointer. Answer uses this for
  // operations that yield an interface, and the thread entries use it for searches that hand back
  // a pointer directly.
  Variant V;
  declared::Out(V, P);
  return V;
}

/// Op of the interface I that C implements, called on Self: its result as scripts take it.
template <class I, auto Op, class C, class... A>
Variant Answer(C* Self, A&&... Args) {
  auto R = OleCheck(Op, static_cast<I*>(Self), std::forward<A>(Args)...);
  // The branch is chosen at compile time from the type of R. GetOptionsPage yields an interface
  // pointer and goes through ScriptValue, while RecordCount yields a number and is put into a
  // Variant as it is. With a plain if, both conversions would have to compile for each result
  // type.
  if constexpr (declared::IsComPtr<decltype(R)>::value) return ScriptValue(R);
  else return Variant(R);
}

// The new object is handed straight to NewInterfaceObject as an ISupplier, so no plain object
// pointer is kept here. ABrandIndex is passed on as given.
Variant NewSupplier(Integer ABrandIndex) { return NewInterfaceObject<ISupplier>(new TAbstractSupplier(ABrandIndex)); }
// The message comes first and the supplier's name second, in the order the Create entry declares
// them. Both are WideString, so swapping them would still compile.
Variant NewSearchError(const WideString& AErrorMessage, const WideString& ASupplierName) {
  return NewInterfaceObject<ISearchError>(new TSearchError(AErrorMessage, ASupplierName));
}
// The counts keep the order of the declared constructor: records first, then search results. The
// supplier's name arrives as an AnsiString to match the declared string, although the SupplierName
// entry declares a WideString result.
Variant NewSearchStatistics(Integer ARecordCount, Integer ASearchResultCount, const AnsiString& ASupplierName) {
  return NewInterfaceObject<ISearchStatistics>(new TSearchStatistics(ARecordCount, ASearchResultCount, ASupplierName));
}
// A script starts with a result object made without arguments and attaches an error or statistics
// afterwards through SetSearchError and SetSearchStatistics.
Variant NewSearchResults() { return NewInterfaceObject<ISupplierSearchResults>(new TSupplierSearchResults); }
// A supplier's worker is made by its supplier: scripts run on one thread and start none.
[[noreturn]] TObject* NoSupplierThread(const TMetaClass*, bool, const WideString&) {
  // Create stays registered for the thread class so that a script calling it gets this message.
  // The function has no return statement because the throw is its one way out, which [[noreturn]]
  // states.
  throw EScriptError("Scripts cannot start threads: a supplier's search thread is made by its supplier");
}

/// The byte a script reads for a truth value field: 0 or 1.
Byte VisibleOf(TEncodedParameter* P) { return P->Visible ? 1 : 0; }
// A nonzero byte counts as true, so a script that writes 2 reads back 1 through VisibleOf.
void SetVisible(TEncodedParameter* P, Byte Value) { P->Visible = Value != 0; }
/// A field read and written through adapters.
template <class C, auto Get, auto Set>
constexpr TEntry AdaptedField(const char* Name, const char* TypeName) {
  // The entry is first built as a property, which brings the getter and setter calls with it, and
  // then its kind is changed to Field. Scripts thus see a field although an access runs Get or
  // Set.
  TEntry E = Property<C, Get, Set>(Name, TypeName);
  E.Kind = TKind::Field;
  return E;
}

// A method entry binds a callable to the name and the Pascal declaration that scripts know. The
// declaration is plain text, so the compiler cannot compare it with the callable: a changed
// parameter list must be changed in both places, in the same order. The plus sign before a lambda
// turns it into a function pointer, which is the form the templates take as an argument.
const TEntry cSupplierEntries[] = {
    // TAbstractSupplier
    Method<TAbstractSupplier, &Answer<ISupplier, &ISupplier::GetOptionsPage, TAbstractSupplier>>(
        "GetOptionsPage", "function: IOptionsPage"),
    HostConstructor<TAbstractSupplier, &NewSupplier>("Create", "constructor(BrandIndex: Integer)"),
    Method<TAbstractSupplier,
           +[](TAbstractSupplier* S, const WideString& Keywords, Integer RecordCount, Integer StartRecord,
               const WideString& Options, Cardinal Handle) {
             // The search operation is called directly and its status goes to OleCheck, which
             // raises on failure; on success the script gets no value, as the entry is declared a
             // procedure. The other two background searches of the supplier work the same way.
             OleCheck(S->BackgroundSearchByKeyword(Keywords, RecordCount, StartRecord, Options, Handle));
           }>("BackgroundSearchByKeyword",
              "procedure(const Keywords: WideString; RecordCount: Integer; StartRecord: Integer; "
              "const Options: WideString; Handle: HWND)"),
    Method<TAbstractSupplier,
           +[](TAbstractSupplier* S, const WideString& PartNumber, TSkipOptionSet SkipOptions, Cardinal Handle) {
             OleCheck(S->BackgroundSearchBySupplierPartNumber(PartNumber, SkipOptions, Handle));
           }>("BackgroundSearchBySupplierPartNumber",
              "procedure(const SupplierPartNumber: WideString; SkipOptions: TSkipOptionSet; Handle: HWND)"),
    Method<TAbstractSupplier, +[](TAbstractSupplier* S, const WideString& PartNumber, Cardinal Handle) {
      OleCheck(S->BackgroundSearchByManufacturerPartNumber(PartNumber, Handle));
    }>("BackgroundSearchByManufacturerPartNumber", "procedure(const ManufacturerPartNumber: WideString; Handle: HWND)"),
    Method<TAbstractSupplier, +[](TAbstractSupplier* S, const WideString& PartNumber, TSkipOptionSet SkipOptions) {
      // Answer takes its arguments as a deduced pack, which gives the binding no fixed signature.
      // The lambda fixes the types for the script call and lets C be deduced from S.
      return Answer<ISupplier, &ISupplier::SearchBySupplierPartNumber>(S, PartNumber, SkipOptions);
    }>("SearchBySupplierPartNumber",
       "function(const SupplierPartNumber: WideString; SkipOptions: TSkipOptionSet): ISupplierSourceRelationship"),
    Method<TAbstractSupplier, +[](TAbstractSupplier* S, const WideString& PartNumber) {
      return Answer<ISupplier, &ISupplier::SearchByManufacturerPartNumber>(S, PartNumber);
    }>("SearchByManufacturerPartNumber",
       "function(const ManufacturerPartNumber: WideString): ISupplierSearchResults"),
    Method<TAbstractSupplier, +[](TAbstractSupplier* S, const WideString& Keywords, Integer RecordCount,
                                  Integer StartRecord, const WideString& Options) {
      // This form takes no window handle and hands its result set back from the call itself,
      // unlike the background form, which declares no result.
      return Answer<ISupplier, &ISupplier::SearchByKeyword>(S, Keywords, RecordCount, StartRecord, Options);
    }>("SearchByKeyword",
       "function(const Keywords: WideString; RecordCount: Integer; StartRecord: Integer; "
       "const Options: WideString): ISupplierSearchResults"),
    // TSearchError
    Method<TSearchError, &Answer<ISearchError, &ISearchError::ErrorMessage, TSearchError>>("ErrorMessage",
                                                                                           "function: WideString"),
    Method<TSearchError, &Answer<ISearchError, &ISearchError::SupplierName, TSearchError>>("SupplierName",
                                                                                           "function: WideString"),
    HostConstructor<TSearchError, &NewSearchError>(
        "Create", "constructor(AErrorMessage: WideString; ASupplierName: WideString)"),
    // TSearchStatistics
    Method<TSearchStatistics, &Answer<ISearchStatistics, &ISearchStatistics::RecordCount, TSearchStatistics>>(
        "RecordCount", "function: Integer"),
    Method<TSearchStatistics, &Answer<ISearchStatistics, &ISearchStatistics::SearchResultCount, TSearchStatistics>>(
        "SearchResultCount", "function: Integer"),
    Method<TSearchStatistics, &Answer<ISearchStatistics, &ISearchStatistics::SupplierName, TSearchStatistics>>(
        "SupplierName", "function: WideString"),
    HostConstructor<TSearchStatistics, &NewSearchStatistics>(
        "Create", "constructor(ARecordCount: Integer; ASearchResultCount: Integer; ASupplierName: string)"),
    // TSupplierSearchResults
    Method<TSupplierSearchResults, +[](TSupplierSearchResults* R, Integer I) {
      // The index is passed on as the script gave it. If the operation refuses it, the failure is
      // raised by OleCheck inside Answer and the script gets no value.
      return Answer<ISupplierSearchResults, &ISupplierSearchResults::GetSupplierSourceRelationship>(R, I);
    }>("GetSupplierSourceRelationship", "function(I: Integer): ISupplierSourceRelationship"),
    Method<TSupplierSearchResults,
           &Answer<ISupplierSearchResults, &ISupplierSearchResults::GetSearchError, TSupplierSearchResults>>(
        "GetSearchError", "function: ISearchError"),
    Method<TSupplierSearchResults,
           &Answer<ISupplierSearchResults, &ISupplierSearchResults::GetSearchStatistics, TSupplierSearchResults>>(
        "GetSearchStatistics", "function: ISearchStatistics"),
    Method<TSupplierSearchResults, +[](TSupplierSearchResults* R, const Variant& Value) {
      // ScriptInterface converts the script's value to the wanted interface and holds it in a
      // temporary. Get lends the raw pointer, and the temporary lasts until the end of this
      // statement, so the call has to stay inside the same expression as the conversion.
      OleCheck(R->SetSearchError(ScriptInterface<ISearchError>(Value).Get()));
    }>("SetSearchError", "procedure(Value: ISearchError)"),
    Method<TSupplierSearchResults, +[](TSupplierSearchResults* R, const Variant& Value) {
      // As with the error, the pointer is borrowed from a temporary for the length of the call,
      // and the setter's status goes to OleCheck.
      OleCheck(R->SetSearchStatistics(ScriptInterface<ISearchStatistics>(Value).Get()));
    }>("SetSearchStatistics", "procedure(Value: ISearchStatistics)"),
    HostConstructor<TSupplierSearchResults, &NewSearchResults>("Create", "constructor"),
    // TSupplierThread: the searches are the concrete supplier's.
    Method<TSupplierThread, +[](TSupplierThread* T, const WideString& Keywords, Integer RecordCount,
                                Integer StartRecord, const WideString& Options, Cardinal Handle) {
      // The thread's searches return an interface pointer and no status, so the result goes to
      // ScriptValue without OleCheck. That is the difference from the supplier's entry of the same
      // name, which goes through Answer.
      return ScriptValue(T->SearchByKeyword(Keywords, RecordCount, StartRecord, Options, Handle));
    }>("SearchByKeyword",
       "function(Keywords: WideString; RecordCount: Integer; StartRecord: Integer; Options: WideString; "
       "Handle: HWND): ISupplierSearchResults"),
    Method<TSupplierThread,
           +[](TSupplierThread* T, const WideString& PartNumber, TSkipOptionSet SkipOptions, Cardinal Handle) {
             return ScriptValue(T->SearchBySupplierPartNumber(PartNumber, SkipOptions, Handle));
           }>("SearchBySupplierPartNumber",
              "function(SupplierPartNumber: WideString; SkipOptions: TSkipOptionSet; Handle: HWND): "
              "ISupplierSourceRelationship"),
    Method<TSupplierThread, +[](TSupplierThread* T, const WideString& PartNumber, Cardinal Handle) {
      return ScriptValue(T->SearchByManufacturerPartNumber(PartNumber, Handle));
    }>("SearchByManufacturerPartNumber",
       "function(ManufacturerPartNumber: WideString; Handle: HWND): ISupplierSearchResults"),
    Constructor<TSupplierThread, &NoSupplierThread>("Create",
                                                    "constructor(CreateSuspended: Boolean; ASupplierName: WideString)"),
    Method<TSupplierThread, +[](TSupplierThread* T, const WideString& Keywords, Integer RecordCount,
                                Integer StartRecord, const WideString& Options, Cardinal Handle) {
      // The thread's method is called as a plain statement, with no status for OleCheck to test;
      // the supplier's entry of this name does test one.
      T->BackgroundSearchByKeyword(Keywords, RecordCount, StartRecord, Options, Handle);
    }>("BackgroundSearchByKeyword",
       "procedure(const Keywords: WideString; RecordCount: Integer; StartRecord: Integer; "
       "const Options: WideString; Handle: HWND)"),
    Method<TSupplierThread,
           +[](TSupplierThread* T, const WideString& PartNumber, TSkipOptionSet SkipOptions, Cardinal Handle) {
             T->BackgroundSearchBySupplierPartNumber(PartNumber, SkipOptions, Handle);
           }>("BackgroundSearchBySupplierPartNumber",
              "procedure(const SupplierPartNumber: WideString; SkipOptions: TSkipOptionSet; Handle: HWND)"),
    Method<TSupplierThread, +[](TSupplierThread* T, const WideString& PartNumber, Cardinal Handle) {
      T->BackgroundSearchByManufacturerPartNumber(PartNumber, Handle);
    }>("BackgroundSearchByManufacturerPartNumber", "procedure(const ManufacturerPartNumber: WideString; Handle: HWND)"),

    Class<TAbstractSupplier>(),
    Class<TSearchByKeywordArgs>(),
    Class<TSearchByManufacturerPartNumberArgs>(),
    Class<TSearchBySupplierPartNumberArgs>(),
    Class<TSearchError>(),
    Class<TSearchStatistics>(),
    Class<TSupplierSearchResults>(),
    Class<TSupplierThread>(),

    Field<TSearchByKeywordArgs, &TSearchByKeywordArgs::Keywords>("Keywords", "WideString"),
    Field<TSearchByKeywordArgs, &TSearchByKeywordArgs::RecordCount>("RecordCount", "Integer"),
    Field<TSearchByKeywordArgs, &TSearchByKeywordArgs::StartRecord>("StartRecord", "Integer"),
    Field<TSearchByKeywordArgs, &TSearchByKeywordArgs::Options>("Options", "WideString"),
    Field<TSearchByManufacturerPartNumberArgs, &TSearchByManufacturerPartNumberArgs::ManufacturerPartNumber>(
        "ManufacturerPartNumber", "WideString"),
    Field<TSearchBySupplierPartNumberArgs, &TSearchBySupplierPartNumberArgs::PartNumber>("PartNumber", "WideString"),
    Field<TSearchBySupplierPartNumberArgs, &TSearchBySupplierPartNumberArgs::SkipOptions>("SkipOptions",
                                                                                         "TSkipOptionSet"),

    Property<TSupplierThread, +[](TSupplierThread* T) { return T->SupplierName(); }>("SupplierName", "WideString"),
};
// The unit pairs its name with the table above. Initialize_Rt_Supplier_imp registers it by
// address, so both it and the table are given static lifetime.
const TUnit cSupplierUnit{"Rt_Supplier_imp", cSupplierEntries};

// Object arguments reach the list a script made, or nil.
void ForDataSheet(const AnsiString& URL, TEncodedParameterList* List, ISch_Component* Component) {
  // The wrapper gives HostRoutine one fixed parameter list and is registered under the routine's
  // own name, GetEncodedParametersForDataSheet. The script's list is passed by pointer and the
  // entry is a procedure, so results can come back through that list alone.
  GetEncodedParametersForDataSheet(URL, List, Component);
}

// The name routines come in two directions: Encode entries take an index and give a parameter
// name, Decode entries take a name and give an Integer. TEncodedParameter is created through a
// lambda that ignores the metaclass and makes that exact class, and its Visible field goes through
// VisibleOf and SetVisible.
const TEntry cManagerEntries[] = {
    HostRoutine<&IsCompulsorySourceRelationshipAttribute>("IsCompulsorySourceRelationshipAttribute",
                                                          "function(A: TSourceRelationshipAttribute): Boolean"),
    HostRoutine<&SupplierManager>("SupplierManager", "function: ISupplierManager"),
    HostRoutine<&EncodeSupplierNameParameterName>("EncodeSupplierNameParameterName", "function(I: Integer): string"),
    HostRoutine<&DecodeSupplierNameParameterName>("DecodeSupplierNameParameterName", "function(Name: string): Integer"),
    HostRoutine<&EncodeSupplierPartNumberParameterName>("EncodeSupplierPartNumberParameterName",
                                                        "function(I: Integer): string"),
    HostRoutine<&DecodeSupplierPartNumberParameterName>("DecodeSupplierPartNumberParameterName",
                                                        "function(Name: string): Integer"),
    HostRoutine<&DecodeSupplierCurrencyParameterName>("DecodeSupplierCurrencyParameterName",
                                                      "function(Name: string): Integer"),
    HostRoutine<&EncodeManufacturerNameParameterName>("EncodeManufacturerNameParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeManufacturerPartNumberParameterName>("EncodeManufacturerPartNumberParameterName",
                                                            "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierStockParameterName>("EncodeSupplierStockParameterName", "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierUnitPriceParameterName>("EncodeSupplierUnitPriceParameterName",
                                                       "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierSubtotalParameterName>("EncodeSupplierSubtotalParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierOrderQtyParameterName>("EncodeSupplierOrderQtyParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&EncodeSupplierCurrencyParameterName>("EncodeSupplierCurrencyParameterName",
                                                      "function(I: Integer): string"),
    HostRoutine<&ForDataSheet>(
        "GetEncodedParametersForDataSheet",
        "procedure(DataSheetURL: string; ParamList: TEncodedParameterList; ASchComponent: ISch_Component)"),
    HostRoutine<&GetEncodedParametersForSupplierParameters>(
        "GetEncodedParametersForSupplierParameters",
        "procedure(Parameters: IDragDropParameters; ParamList: TEncodedParameterList)"),
    HostRoutine<&GetEncodedParametersForSourceRelationship>(
        "GetEncodedParametersForSourceRelationship",
        "procedure(I: Integer; SourceRelationship: ISupplierSourceRelationship; ParamList: TEncodedParameterList; "
        "AddParameters: Boolean)"),
    HostRoutine<&IsEncodedParameterForSourceRelationship>(
        "IsEncodedParameterForSourceRelationship", "function(I: Integer; ParameterName: string): Boolean"),
    HostRoutine<&DecodeParameterForSourceRelationship>("DecodeParameterForSourceRelationship",
                                                       "function(ParameterName: string): Integer"),
    HostRoutine<&GetEncodedParameterName>("GetEncodedParameterName",
                                          "function(ParameterName: string; I: Integer): string"),
    HostRoutine<&ChangeEncodedParameterIndex>(
        "ChangeEncodedParameterIndex",
        "function(ParameterName: string; PreviousIndex: Integer; NewIndex: Integer): string"),
    HostRoutine<&GetPricingParameterValueForSourceRelationship>(
        "GetPricingParameterValueForSourceRelationship",
        "function(SourceRelationship: ISupplierSourceRelationship): string"),
    HostRoutine<&AddDataSheetsToSchComponent>(
        "AddDataSheetsToSchComponent",
        "procedure(const ADragDropDataSheets: IDragDropDataSheets; ASchComponent: ISch_Component)"),
    HostRoutine<&AddDataSheetToSchComponent>("AddDataSheetToSchComponent",
                                             "procedure(const DataSheetURL: string; ASchComponent: ISch_Component)"),
    HostRoutine<&AddSourceRelationshipsToSchComponent>(
        "AddSourceRelationshipsToSchComponent",
        "procedure(const DragDropSupplierSourceRelationships: IDragDropSupplierSourceRelationships; "
        "ASchComponent: ISch_Component; const AddParameters: Boolean)"),
    HostRoutine<&AddSourceRelationshipToSchComponent>(
        "AddSourceRelationshipToSchComponent",
        "function(const ASourceRelationship: ISupplierSourceRelationship; ASchComponent: ISch_Component; "
        "const AddParameters: Boolean): Integer"),
    HostRoutine<&AddSupplierParametersToSchComponent>(
        "AddSupplierParametersToSchComponent",
        "procedure(const ADragDropParameters: IDragDropParameters; ASchComponent: ISch_Component)"),
    HostRoutine<&RemoveSourceRelationshipFromSchComponent>(
        "RemoveSourceRelationshipFromSchComponent", "procedure(ASchComponent: ISch_Component; AIndex: Integer)"),

    Constructor<TEncodedParameter, +[](const TMetaClass*, std::string_view AName, std::string_view AValue,
                                       bool AVisible) { return new TEncodedParameter(AName, AValue, AVisible); }>(
        "Create", "constructor(const AName: string; const AValue: string; AVisible: Boolean)"),
    Method<TEncodedParameterList, &TEncodedParameterList::GetState_AsOrdinaryParameterList>(
        "GetState_AsOrdinaryParameterList", "procedure(ParameterList: TParameterList)"),
    Method<TEncodedParameterList, &TEncodedParameterList::GetState_ParameterByName>(
        "GetState_ParameterByName", "function(const AName: string): TEncodedParameter"),
    Method<TEncodedParameterList, &TEncodedParameterList::GetState_ParameterAsString>(
        "GetState_ParameterAsString", "function(const Name: string; var Value: string): Boolean"),
    Method<TEncodedParameterList, &TEncodedParameterList::SetState_AddEncodedParameter>(
        "SetState_AddEncodedParameter", "procedure(const AName: string; const AValue: string; Visible: Boolean)"),

    Class<TEncodedParameter>(),
    Class<TEncodedParameterList>(),

    AdaptedField<TEncodedParameter, &VisibleOf, &SetVisible>("Visible", "Boolean"),

    // The list keeps owning the item it hands out.
    Property<TEncodedParameterList, +[](TEncodedParameterList* L, Integer Index) { return L->EncodedParameter(Index); }>(
        "EncodedParameter", "TEncodedParameter"),
};
const TUnit cManagerUnit{"Rt_SupplierManager_imp", cManagerEntries};

// One flag for each unit records that its registration ran to the end. The initializers test and
// set them; Finalize_Rt_Supplier_imp clears both.
bool RegisteredSupplier = false, RegisteredManager = false;

}  // namespace

// Turns a unit's description into script constants, enumerations first and named constants after
// them. ByteEnums picks the type the enumeration members get: Byte when it is true, unsigned when
// it is false. The initializers below pass the description alone and so rely on the parameter's
// default.
void RegisterSmallestConstants(const idl::TUnitDesc& Unit, bool ByteEnums) {
  // A member's value is its position in Names, so the order of that list matters: the first name
  // registers as 0 and the third as 2. In the Byte form the positions have to stay below 256 to
  // keep distinct values.
  for (const idl::TEnumDesc* E : Unit.Enums)
    for (size_t I = 0; I < E->Names.size(); ++I)
      RegisterConstant(E->Names[I], ByteEnums ? Variant(Byte(I)) : Variant(unsigned(I)));
  for (const idl::TConstDesc& C : Unit.Consts) {
    // The test treats the kinds from ShortInt to UInt64 as one unbroken run of integer types. A
    // kind added to the enumeration between those two would count as an integer here.
    const bool Ordinal = C.Kind >= idl::TKind::ShortInt && C.Kind <= idl::TKind::UInt64;
    // A nonnegative integer such as 5 goes through Constant and ConstantValue, the path of
    // constants written in a table. A negative integer such as -1, or a constant of another kind,
    // goes to DeclaredConstantValue with its whole description. The kind is tested first, so C.Int
    // is read just for integer kinds.
    RegisterConstant(C.Name, Ordinal && C.Int >= 0 ? ConstantValue(Constant(C.Name, C.Int).Value)
                                                   : DeclaredConstantValue(C));
  }
}

// These four accessors give out the declared descriptions and the hand-written tables separately.
// They return references to static objects and leave the registration flags alone.
const TDeclaredUnit& Rt_Supplier_Declared() { return idl::Bind_RT_Supplier; }
const TUnit& Rt_Supplier_imp() { return cSupplierUnit; }
const TDeclaredUnit& Rt_SupplierManager_Declared() { return idl::Bind_RT_SupplierManager; }
const TUnit& Rt_SupplierManager_imp() { return cManagerUnit; }

void Initialize_Rt_Supplier_imp() {
  // A second call does nothing while the flag is set, so the unit can be initialized from several
  // places without being registered twice.
  if (RegisteredSupplier) return;
  // The declared description and the hand-written entries are registered in one call, and the
  // constants of the same description follow.
  RegisterDeclaredUnitAround(idl::Bind_RT_Supplier, &cSupplierUnit);
  RegisterSmallestConstants(*idl::Bind_RT_Supplier.Unit);
  // The flag is set last: if one of the steps above throws, it stays false and the next call
  // starts over.
  RegisteredSupplier = true;
}

void Initialize_Rt_SupplierManager_imp() {
  // This guard is separate from the supplier's, so initializing one unit leaves the other to its
  // own call.
  if (RegisteredManager) return;
  RegisterDeclaredUnitAround(idl::Bind_RT_SupplierManager, &cManagerUnit);
  RegisterSmallestConstants(*idl::Bind_RT_SupplierManager.Unit);
  RegisteredManager = true;
}

// One finalizer resets both units. It clears the flags and nothing else, so the next call of
// either initializer goes through the registration again.
void Finalize_Rt_Supplier_imp() { RegisteredSupplier = RegisteredManager = false; }

}  // namespace qw
