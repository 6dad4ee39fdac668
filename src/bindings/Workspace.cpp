// The design-data workspace for scripts: the interfaces and constants of RT_Workspace.qwidl (the
// generated table), the global routines through which scripts enter the model, the violation
// record and the IStrings adapter over a script's string list.
#include "base/Published.h"
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/Dependents.h"
#include "bindings/HostUnits.h"
#include "host-contract/RT_Workspace.bind.h"
#include "host-contract/Workspace.h"

namespace qw {

/// The violation record as scripts hold it: level, group and description.
class TViolationTypeDescriptionWrapper : public TRecordWrapperOf<TViolationTypeDescription> {
  QW_CLASS(TViolationTypeDescriptionWrapper, TDCRecordWrapper)
public:
  // Scripts see the level as its ordinal: the getter casts the enumeration to Integer and the
  // setter casts back, so renumbering TErrorLevel changes what existing scripts read and write.
  // The group below works the same way.
  Integer getDefaultLevel() const { return Integer(Record.DefaultLevel); }
  void setDefaultLevel(Integer V) { Record.DefaultLevel = TErrorLevel(V); }
  Integer getGroup() const { return Integer(Record.Group); }
  void setGroup(Integer V) { Record.Group = TErrorGroup(V); }
  AnsiString getDescription() const { return Record.Description; }
  void setDescription(const AnsiString& V) { Record.Description = V; }
};
// Each property pairs a getter with its setter, so scripts reach Record only through these
// methods. The same six methods are listed again in cEntries as plain methods, so an accessor that
// is renamed or retyped has to change in both places.
QW_PUBLISHED(TViolationTypeDescriptionWrapper, "RT_Workspace",
             Property("DefaultLevel", &TViolationTypeDescriptionWrapper::getDefaultLevel,
                      &TViolationTypeDescriptionWrapper::setDefaultLevel),
             Property("Group", &TViolationTypeDescriptionWrapper::getGroup,
                      &TViolationTypeDescriptionWrapper::setGroup),
             Property("Description", &TViolationTypeDescriptionWrapper::getDescription,
                      &TViolationTypeDescriptionWrapper::setDescription))

namespace {

using namespace bind;
using W = TViolationTypeDescriptionWrapper;

/// A new wrapper's dispatch; the script's references decide its life.
Variant NewRecord(W* Wrapper) {
  // Disp is destroyed only after the returned Variant has been built from it, so the new wrapper
  // has a holder during the hand-over.
  ComPtr<IDispatch> Disp(Wrapper->Dispatch());
  return Variant(Disp.Get());
}

// Puts a typed interface pointer into the Variant that a script receives. The four routines that
// return an interface go through it, since their own result is a ComPtr and not a Variant.
template <class I>
Variant Intf(const ComPtr<I>& P) {
  Variant V;
  declared::Out(V, P);
  return V;
}

TEntry ViolationRecordType() {
  TEntry E{TKind::RecordType, "TViolationTypeDescription"};
  // The invoker ignores the instance and the arguments: every call makes a separate wrapper, so
  // two records made by a script never share their fields.
  E.Invoker = [](void*, std::span<Variant>, Variant& Result) { Result = NewRecord(new W); };
  return E;
}

// Each entry ties a script name and a Pascal signature to a C++ function, and the signature text
// has to follow the function's parameters in order and kind. The unary plus turns a captureless
// lambda into a plain function pointer for use as a template argument. Lambdas stand where a type
// must be adapted, as in IsFreeDocument, where the comparison with 0 makes a bool of the result.
const TEntry cEntries[] = {
    ViolationRecordType(),
    Routine<+[] { return Intf(WSMServer()); }>("WSMServer", "function: IWSM_ServerInterface"),
    Routine<+[] { return Intf(GetReleaseManager()); }>("GetReleaseManager", "function: IReleaseManager"),
    Routine<+[] { return Intf(GetWorkspace()); }>("GetWorkspace", "function: IWorkspace"),
    Routine<+[](const WideString& Path) { return Intf(GetProjectOfDocument(Path)); }>(
        "GetProjectOfDocument", "function(const ADocPath: WideString): IProject"),
    Routine<&IsBusConnector>("IsBusConnector", "function(ADesignItemID: string): Boolean"),
    Routine<&IsHarnessIdString>("IsHarnessIdString", "function(S: string): Boolean"),
    Routine<&CleanHarnessItemID>("CleanHarnessItemID", "function(S: string): string"),
    Routine<&ChainHarnessStrings>("ChainHarnessStrings", "function(AString1: string; AString2: string): string"),
    Routine<&ExtractHarnessIdAndInstanceName>(
        "ExtractHarnessIdAndInstanceName",
        "procedure(AEntryName: string; var AHarnessId: string; var AHarnessInstanceName: string)"),
    Routine<+[](TErrorKind Kind) {
      auto* Wrapper = new W;
      // V takes hold of the wrapper before the record is filled. If FillViolationTypeDescription
      // throws, V's destructor drops that hold, and the raw pointer stays usable below because V
      // lives until the return.
      Variant V = NewRecord(Wrapper);
      FillViolationTypeDescription(Kind, Wrapper->Record);
      return V;
    }>("GetViolationTypeInformation", "function(ErrorKind: TErrorKind): IDispatch"),
    Routine<&GetViolationTypeDescription>("GetViolationTypeDescription", "function(ErrorKind: TErrorKind): string"),
    Routine<&GetViolationTypeDefaultLevel>("GetViolationTypeDefaultLevel",
                                           "function(ErrorKind: TErrorKind): TErrorLevel"),
    Routine<&GetViolationTypeGroup>("GetViolationTypeGroup", "function(ErrorKind: TErrorKind): TErrorGroup"),
    Routine<+[](TErrorLevel Level) { return Integer(GetErrorLevelColor(Level)); }>(
        "GetErrorLevelColor", "function(ErrorLevel: TErrorLevel): TColor"),
    Routine<+[](const WideString& Name) { return IsFreeDocument(Name) != 0; }>(
        "IsFreeDocument", "function(const Filename: WideString): LongBool"),
    Routine<&GetVariantGraphicsFromString>(
        "GetVariantGraphicsFromString", "function(const Value: string; Default: TVariantGraphics): TVariantGraphics"),
    Routine<+[](const Variant& Variant_, std::string_view Name, AnsiString& Value) {
      // The object made from Variant_ is a temporary that lasts until the end of the full
      // expression, so the pointer from Get() stays usable for the whole call. The text comes back
      // through Value and the Boolean is the function result.
      return GetVariantParameterValue(ScriptInterface<IProjectVariant>(Variant_).Get(), Name, Value);
    }>("GetVariantParameterValue",
       "function(const AProjectVariant: IProjectVariant; const AParameterName: string; var AValue: string): Boolean"),
    Routine<+[](const Variant& Project, std::string_view Name) {
      return IsVariantParameterName(ScriptInterface<IProject>(Project).Get(), Name);
    }>("IsVariantParameterName", "function(const AProject: IProject; const AParameterName: string): Boolean"),
    // The adapter answers as an IStrings: its references decide its life.
    HostConstructor<TStringsAdapter,
                    +[](TStrings* Strings) {
                      // The adapter is handed to MakeAround together with the list it reads and
                      // its OwnerFreed member, and only the result of that is turned into the
                      // IStrings given to the script.
                      return NewInterfaceObject<IStrings>(
                          MadeAround<&TStringsAdapter::OwnerFreed>(new TStringsAdapter(Strings), Strings));
                    }>(
        "Create", "constructor(AStrings: TStrings)"),
    Method<W, &W::setDefaultLevel>("setDefaultLevel", "procedure(Value: TErrorLevel)"),
    Method<W, &W::getDefaultLevel>("getDefaultLevel", "function: TErrorLevel"),
    Method<W, &W::setGroup>("setGroup", "procedure(Value: TErrorGroup)"),
    Method<W, &W::getGroup>("getGroup", "function: TErrorGroup"),
    Method<W, &W::setDescription>("setDescription", "procedure(const Value: string)"),
    Method<W, &W::getDescription>("getDescription", "function: string"),
    Class<TStringsAdapter>(),
    // The document kind of the host's autorouter, which the declarations leave out.
    TextConstant("cDocKind_Router", "ROUTER"),
};

const TUnit cUnit{"RT_Workspace_imp", cEntries};

}  // namespace

// Two tables describe this unit: this one is generated from the interface declarations, while
// RT_Workspace_imp returns the hand-written entries above. Both are returned by reference, so
// callers have nothing to free.
const bind::TDeclaredUnit& RT_Workspace_Declared() { return idl::Bind_RT_Workspace; }
const bind::TUnit& RT_Workspace_imp() { return cUnit; }

}  // namespace qw
