// The OLE container for scripts: the container control, the in-place frame form and its
// interface, the creation and verb records and the unit's constants. There is no OLE here: the
// container stays empty, and what needs an OLE object raises the library's error saying so.
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "base/Streams.h"
#include "bindings/Units.h"
#include "ui/Forms.h"
#include "ui/OleCtnrs.h"

namespace qw {

namespace {

using namespace bind;
using namespace ole;

// Builds the table that lets scripts reach the OLE container unit, and hands it out through one
// accessor. The table ties script names and Pascal-style declarations to C++ members; small
// lambdas stand in where the two signatures differ, as with interface pointers and record
// arguments. A creation record reaches scripts inside a wrapper object: its properties edit the
// wrapped record, and CreateObjectFromInfo unwraps that record again before calling the container.
// Interface-valued properties go through one helper, so a missing interface looks the same to
// scripts whichever property gave it.
Variant InterfaceOf(IInterface* Intf) {
  // A null pointer becomes an empty Variant. Without this test the Variant would be built from the
  // null pointer itself, and a script would have to tell that case apart from an empty value.
  if (!Intf) return Variant();
  return Variant(Intf);
}

// These names are template arguments. A string literal cannot be one, so each name needs an array
// with static storage. The array's identity is part of the wrapper's type, which is why two
// records must not share one.
inline constexpr char cCreateInfoName[] = "__TCreateInfo__Wrapper", cVerbInfoName[] = "__TVerbInfo__Wrapper";
using WCreateInfo = TRecordWrapper<TCreateInfo, cCreateInfoName>;
using WVerbInfo = TRecordWrapper<TVerbInfo, cVerbInfoName>;
using C = TOleContainer;

// The declaration strings are the script's view and can differ from the C++ signature:
// CreateObjectFromInfo is declared with an IDispatch, receives a Variant, and takes the
// WCreateInfo record out of it. When you change a bound member, change its string as well, since
// the compiler does not compare the two. A Property given one function has no setter here; among
// the container's own properties only Modified has one. The type code beside a constant sets the
// width scripts see: ovPrimary is an Integer while the other verbs are ShortInt.
const TEntry cEntries[] = {
    Interface("IVCLFrameForm", IVCLFrameForm::IID),

    RecordType<WCreateInfo>("TCreateInfo"),
    RecordType<WVerbInfo>("TVerbInfo"),
    Routine<&DestroyMetaPict>("DestroyMetaPict", "procedure(MetaPict: Cardinal)"),

    InterfaceMethod<IVCLFrameForm, &IVCLFrameForm::AddContainer>("AddContainer", "procedure(Instance: TOleContainer)", 15),
    InterfaceMethod<IVCLFrameForm, &IVCLFrameForm::RemoveContainer>("RemoveContainer",
                                                                    "procedure(Instance: TOleContainer)", 16),
    InterfaceMethod<IVCLFrameForm, &IVCLFrameForm::ClearBorderSpace>("ClearBorderSpace", "procedure", 17),
    InterfaceMethod<IVCLFrameForm, &IVCLFrameForm::Form>("Form", "function: TCustomForm", 18),

    Method<C, &C::Changed>("Changed", "procedure"),
    Method<C, &C::ChangeIconDialog>("ChangeIconDialog", "function: Boolean"),
    Method<C, &C::Close>("Close", "procedure"),
    Method<C, &C::Copy>("Copy", "procedure"),
    Method<C, &C::CreateLinkToFile>("CreateLinkToFile", "procedure(const FileName: string; Iconic: Boolean)"),
    Method<C, &C::CreateObject>("CreateObject", "procedure(const OleClassName: string; Iconic: Boolean)"),
    Method<C, &C::CreateObjectFromFile>("CreateObjectFromFile", "procedure(const FileName: string; Iconic: Boolean)"),
    Method<C, +[](C* Self, const Variant& Info) { Self->CreateObjectFromInfo(bind::RecordArg<WCreateInfo>(Info)); }>(
        "CreateObjectFromInfo", "procedure(CreateInfo: IDispatch)"),
    Method<C, &C::DestroyObject>("DestroyObject", "procedure"),
    Method<C, &C::DoVerb>("DoVerb", "procedure(Verb: Integer)"),
    Method<C, &C::GetIconMetaPict>("GetIconMetaPict", "function: Cardinal"),
    Method<C, &C::InsertObjectDialog>("InsertObjectDialog", "function: Boolean"),
    Method<C, &C::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<C, &C::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<C, &C::ObjectPropertiesDialog>("ObjectPropertiesDialog", "function: Boolean"),
    Method<C, &C::Paste>("Paste", "procedure"),
    Method<C, &C::PasteSpecialDialog>("PasteSpecialDialog", "function: Boolean"),
    Method<C, &C::Run>("Run", "procedure"),
    Method<C, &C::SaveAsDocument>("SaveAsDocument", "procedure(const FileName: string)"),
    Method<C, &C::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Method<C, &C::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<C, &C::UpdateObject>("UpdateObject", "procedure"),
    Method<C, &C::UpdateVerbs>("UpdateVerbs", "procedure"),
    Constructor<TOleForm, &NewAround<TOleForm, TCustomForm>>("Create", "constructor(Form: TCustomForm)"),

    Class<TOleContainer>(),
    Class<TOleForm>(),

    TypedConstant("ovShow", ovShow, varShortInt),
    TypedConstant("ovOpen", ovOpen, varShortInt),
    TypedConstant("ovHide", ovHide, varShortInt),
    TypedConstant("ovUIActivate", ovUIActivate, varShortInt),
    TypedConstant("ovInPlaceActivate", ovInPlaceActivate, varShortInt),
    TypedConstant("ovDiscardUndoState", ovDiscardUndoState, varShortInt),
    TypedConstant("ovPrimary", ovPrimary, varInteger),
    TypedConstant("aaManual", aaManual, varByte),
    TypedConstant("aaGetFocus", aaGetFocus, varByte),
    TypedConstant("aaDoubleClick", aaDoubleClick, varByte),
    TypedConstant("smClip", smClip, varByte),
    TypedConstant("smCenter", smCenter, varByte),
    TypedConstant("smScale", smScale, varByte),
    TypedConstant("smStretch", smStretch, varByte),
    TypedConstant("smAutoSize", smAutoSize, varByte),
    TypedConstant("osEmpty", osEmpty, varByte),
    TypedConstant("osLoaded", osLoaded, varByte),
    TypedConstant("osRunning", osRunning, varByte),
    TypedConstant("osOpen", osOpen, varByte),
    TypedConstant("osInPlaceActive", osInPlaceActive, varByte),
    TypedConstant("osUIActive", osUIActive, varByte),
    TypedConstant("ctNewObject", ctNewObject, varByte),
    TypedConstant("ctFromFile", ctFromFile, varByte),
    TypedConstant("ctLinkToFile", ctLinkToFile, varByte),
    TypedConstant("ctFromData", ctFromData, varByte),
    TypedConstant("ctLinkFromData", ctLinkFromData, varByte),

    Property<WCreateInfo, +[](WCreateInfo* W) { return Byte(W->Record.CreateType); },
             +[](WCreateInfo* W, Integer Value) {
               // The value arrives as a full Integer, so -1 or 300 reaches this test as it is
               // instead of first being cut down to a byte. Both ends are accepted: ctNewObject
               // and ctLinkFromData pass. The throw comes before the assignment, so a refused
               // value leaves the record's earlier type in place. The test relies on the creation
               // types being consecutive; one added after ctLinkFromData would be refused until
               // the upper bound is moved.
               if (Value < ctNewObject || ctLinkFromData < Value) throw EScriptError("Invalid creation type %d", {Value});
               // The cast itself checks nothing, so it has to stay behind the range test.
               W->Record.CreateType = TCreateType(Value);
             }>("CreateType", "TCreateType"),
    RecordField<WCreateInfo, &TCreateInfo::ShowAsIcon>("ShowAsIcon", "Boolean"),
    RecordField<WCreateInfo, &TCreateInfo::IconMetaPict>("IconMetaPict", "Cardinal"),
    RecordField<WCreateInfo, &TCreateInfo::FileName>("FileName", "WideString"),
    Property<WCreateInfo, +[](WCreateInfo* W) { return InterfaceOf(W->Record.DataObject.Get()); }>("DataObject",
                                                                                                      "IDataObject"),
    RecordField<WVerbInfo, &TVerbInfo::Verb>("Verb", "Smallint"),
    RecordField<WVerbInfo, &TVerbInfo::Flags>("Flags", "Word"),

    Property<C, &C::CanPaste>("CanPaste", "Boolean"),
    Property<C, &C::Linked>("Linked", "Boolean"),
    Property<C, &C::Modified, &C::SetModified>("Modified", "Boolean"),
    Property<C, &C::NewInserted>("NewInserted", "Boolean"),
    Property<C, &C::ObjectVerbs>("ObjectVerbs", "TStrings"),
    Property<C, &C::OleClassName>("OleClassName", "string"),
    Property<C, &C::OleObject>("OleObject", "Variant"),
    Property<C, +[](C* Self) { return InterfaceOf(Self->OleObjectInterface().Get()); }>("OleObjectInterface",
                                                                                          "IOleObject"),
    Property<C, &C::PrimaryVerb>("PrimaryVerb", "Integer"),
    Property<C, &C::SourceDoc>("SourceDoc", "string"),
    Property<C, &C::State>("State", "TObjectState"),
    Property<C, +[](C* Self) { return InterfaceOf(Self->StorageInterface().Get()); }>("StorageInterface",
                                                                                        "IStorage"),
};

}  // namespace

// The table above is private to this file, so other code gets at it through this function. The
// unit is built on the first call, and later calls return a reference to that same object, which
// callers may keep but do not own.
const bind::TUnit& OleCtnrs_2007() {
  static const bind::TUnit Unit{"OleCtnrs_2007", cEntries};
  return Unit;
}

}  // namespace qw
