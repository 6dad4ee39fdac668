// Providers and resolvers for scripts.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/DataUnits.h"
#include "bindings/EventBinding.h"
#include "data/Provider.h"

namespace qw {

namespace {

using namespace bind;
using P = TDataSetProvider;

// Registers a compact set of provider, resolver and packet classes for scripts, with their events,
// constants, properties and a few methods. The entries sit in one constant table, and a unit
// object built on first use passes that table to the binding layer. Calls go straight to a member
// where the signatures fit, and otherwise through a lambda that adapts the arguments. Option sets
// are read as integers and written back from Variants, while the InformixLob global is reached
// through a pair of accessor functions.
bool GetInformixLob() { return InformixLob; }
// Changes the global for the whole program, not for a single provider. The Variable entry that
// closes the table takes the address of this function and its getter, so both must remain plain
// functions.
void SetInformixLob(bool Value) { InformixLob = Value; }

// Lambdas carry a unary plus to become function pointers, which template arguments require, so
// they cannot capture anything. A declaration text has to agree with the adapter beside it in the
// number, order and direction of its parameters. Enum members are registered as varByte and the
// option masks, such as ResetOption, as varInteger. A new option or response value needs its own
// TypedConstant line before scripts can use its name.
const TEntry cEntries[] = {
    // TCustomProvider
    Method<TCustomProvider, +[](TCustomProvider* Prov, const Variant& Delta, Integer MaxErrors, Integer& Errors) {
      // Errors is a reference that fills the script's out parameter ErrorCount, while the returned
      // Variant becomes the function result. The declaration has three parameters and no
      // OwnerData, so a script passes just the delta and the error limit besides the counter.
      return Prov->ApplyUpdates(Delta, MaxErrors, Errors);
    }>("ApplyUpdates", "function(const Delta: OleVariant; MaxErrors: Integer; out ErrorCount: Integer): OleVariant"),
    Method<TCustomProvider, +[](TCustomProvider* Prov, Integer Count, Integer& RecsOut, Integer Options) {
      // This form takes neither command text nor parameters, so a script can choose just the
      // record count and the options. Options is passed on as an integer mask, for which scripts
      // can combine the registered constants ResetOption, MetaDataOption, XMLOption and
      // XMLUTF8Option. RecsOut returns through its reference.
      return Prov->GetRecords(Count, RecsOut, Options);
    }>("GetRecords", "function(Count: Integer; out RecsOut: Integer; Options: Integer): OleVariant"),
    Method<TCustomProvider, &TCustomProvider::DataRequest>("DataRequest", "function(Input: OleVariant): OleVariant"),
    // TDataPacketWriter
    Method<TDataPacketWriter, &TDataPacketWriter::Reset>("Reset", "procedure"),
    // TPacketDataSet
    Method<TPacketDataSet, +[](TPacketDataSet* D) { return Integer(D->UpdateKind()); }>("UpdateKind",
                                                                                        "function: TUpdateKind"),
    Method<TPacketDataSet, &TPacketDataSet::HasCurValues>("HasCurValues", "function: Boolean"),
    Method<TPacketDataSet, &TPacketDataSet::HasMergeConflicts>("HasMergeConflicts", "function: Boolean"),

    Event<TAfterUpdateRecordEvent>("TAfterUpdateRecordEvent"),
    Event<TBeforeUpdateRecordEvent>("TBeforeUpdateRecordEvent"),
    Event<TGetTableNameEvent>("TGetTableNameEvent"),
    Event<TProviderDataEvent>("TProviderDataEvent"),
    Event<TResolverErrorEvent>("TResolverErrorEvent"),

    Class<EDSWriter>(), Class<TBaseProvider>(), Class<TCustomPacketWriter>(), Class<TCustomProvider>(),
    Class<TCustomResolver>(), Class<TDataPacketWriter>(), Class<TDataSetProvider>(), Class<TDataSetResolver>(),
    Class<TLocalAppServer>(), Class<TPacketDataSet>(), Class<TSQLResolver>(), Class<TUpdateTree>(),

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
    Property<P, &P::DataSet, &P::SetDataSet>("DataSet", "TDataSet"),
    Property<P, &P::ResolveToDataSet, &P::SetResolveToDataSet>("ResolveToDataSet", "Boolean"),
    Property<P, &P::Params>("Params", "TParams"),
    Property<TPacketDataSet, &TPacketDataSet::NewValuesModified>("NewValuesModified", "Boolean"),
    Property<TPacketDataSet, &TPacketDataSet::StreamMetaData, &TPacketDataSet::SetStreamMetaData>("StreamMetaData",
                                                                                                  "Boolean"),
    Property<TPacketDataSet, &TPacketDataSet::UseCurValues, &TPacketDataSet::SetUseCurValues>("UseCurValues",
                                                                                              "Boolean"),

    Variable<&GetInformixLob, &SetInformixLob>("InformixLob"),
};

}  // namespace

// The single way out of this code to the binding layer, as the table and the accessors sit in an
// unnamed namespace.
const bind::TUnit& Provider_2007() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and repeated calls give the same unit.
  static const bind::TUnit Unit{"Provider_2007", cEntries};
  return Unit;
}

}  // namespace qw
