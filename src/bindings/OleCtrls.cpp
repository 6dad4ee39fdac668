// The ActiveX control support for scripts: the class-data and enumeration records, enumerated
// property descriptions, the event dispatcher, the font conversions and EmptyParam. There are no
// ActiveX controls or OLE fonts here: the conversions and the dispatcher raise the library's
// error saying so.
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "ui/Graphics.h"
#include "ui/OleCtnrs.h"

namespace qw {

namespace {

using namespace bind;

inline constexpr char cDataName[] = "__TControlData__Wrapper", cData2Name[] = "__TControlData2__Wrapper",
                      cEnumValueName[] = "__TEnumValue__Wrapper";
using WData = TRecordWrapper<TControlData, cDataName>;
using WData2 = TRecordWrapper<TControlData2, cData2Name>;
using WEnumValue = TRecordWrapper<TEnumValue, cEnumValueName>;

template <class W>
constexpr auto cEnumPropDescs = +[](W* Self) { return static_cast<TObject*>(Self->Record.EnumPropDescs); };

#define QW_CONTROL_DATA_FIELDS(W, R)                                        \
  RecordField<W, &R::EventCount>("EventCount", "Integer"),                  \
      RecordField<W, &R::Flags>("Flags", "Cardinal"),                       \
      RecordField<W, &R::Version>("Version", "Integer"),                    \
      RecordField<W, &R::FontCount>("FontCount", "Integer"),                \
      RecordField<W, &R::PictureCount>("PictureCount", "Integer"),          \
      RecordField<W, &R::Reserved>("Reserved", "Integer"),                  \
      RecordField<W, &R::InstanceCount>("InstanceCount", "Integer"),        \
      Property<W, cEnumPropDescs<W>>("EnumPropDescs", "TList")

const TEntry cEntries[] = {
    RecordType<WData>("TControlData"),
    RecordType<WData2>("TControlData2"),
    RecordType<WEnumValue>("TEnumValue"),
    Routine<&FontToOleFont>("FontToOleFont", "function(Font: TFont): Variant"),
    Routine<&OleFontToFont>("OleFontToFont", "procedure(const OleFont: Variant; Font: TFont)"),

    Constructor<TEnumPropDesc, +[](const TMetaClass*, Integer DispID, Integer ValueCount, const Variant&) {
      return new TEnumPropDesc(DispID, ValueCount, nullptr);
    }>("Create", "constructor(DispID: Integer; ValueCount: Integer; const TypeInfo: ITypeInfo)"),
    Method<TEnumPropDesc, &TEnumPropDesc::StringToValue>("StringToValue", "function(const S: string): Integer"),
    Method<TEnumPropDesc, &TEnumPropDesc::ValueToString>("ValueToString", "function(V: Integer): string"),
    // The IID comes in a GUID record; no record skips the call. The parameter block is never an
    // address a script gives: the dispatcher is handed none.
    Method<TEventDispatch, +[](TEventDispatch* Self, Integer DispID, const Variant& IID, Integer LocaleID, Word Flags,
                               Word, const Variant&, const Variant&, const Variant&) {
      return Integer(Self->Invoke(DispID, bind::RecordArg<WGuid>(IID), LocaleID, Flags, 0, nullptr, nullptr, nullptr));
    }>("Invoke",
       "function(DispID: Integer; IID: IDispatch; LocaleID: Integer; Flags: Word; var Params: Word; VarResult: "
       "Pointer; ExcepInfo: Pointer; ArgErr: Pointer): HRESULT"),

    Class<EOleCtrlError>(),
    Class<TEnumPropDesc>(),
    Class<TEventDispatch>(),

    QW_CONTROL_DATA_FIELDS(WData, TControlData),
    QW_CONTROL_DATA_FIELDS(WData2, TControlData2),
    RecordField<WData2, &TControlData2::FirstEventOfs>("FirstEventOfs", "Cardinal"),
    RecordField<WEnumValue, &TEnumValue::Value>("Value", "Integer"),
    RecordField<WEnumValue, &TEnumValue::Ident>("Ident", "string"),

    Variable<+[] { return OleEmptyParam(); }, +[](const Variant& Value) { OleEmptyParam() = Value; }>("EmptyParam"),
};

#undef QW_CONTROL_DATA_FIELDS

}  // namespace

const bind::TUnit& OleCtrls_2007() {
  static const bind::TUnit Unit{"OleCtrls_2007", cEntries};
  return Unit;
}

}  // namespace qw
