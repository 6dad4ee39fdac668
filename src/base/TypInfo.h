// Run-time type information: type descriptors, published properties and their access.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/NameMap.h"
#include "base/Set.h"

namespace qw {

class TClosure;
class Variant;
class Currency;
struct TClosureTarget;

enum TOrdType : Byte { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType : Byte { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
enum TMethodKind : Byte {
  mkProcedure,
  mkFunction,
  mkConstructor,
  mkDestructor,
  mkClassProcedure,
  mkClassFunction,
  mkSafeProcedure,
  mkSafeFunction
};
enum TParamFlag : Byte { pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut };
/// A set of TParamFlag, one bit per flag.
using TParamFlags = Byte;
constexpr TParamFlags ParamFlag(TParamFlag F) { return TParamFlags(1u << F); }
enum TIntfFlag : Byte { ifHasGuid, ifDispInterface, ifDispatch };
/// A set of TTypeKind, one bit per kind.
using TTypeKinds = std::uint32_t;
constexpr TTypeKinds TypeKind(TTypeKind K) { return TTypeKinds(1u) << K; }
inline constexpr TTypeKinds tkAny = 0x3FFFF;
inline constexpr TTypeKinds tkMethods = TypeKind(tkMethod);
inline constexpr TTypeKinds tkProperties = tkAny & ~tkMethods;
inline constexpr TTypeKinds tkOrdinals = TypeKind(tkInteger) | TypeKind(tkChar) | TypeKind(tkEnumeration) |
                                         TypeKind(tkSet) | TypeKind(tkWChar) | TypeKind(tkInt64);

/// tkInteger, tkChar, tkWChar, tkEnumeration, tkInt64.
struct TOrdinalTypeInfo : TTypeInfo {
  TOrdType OrdType = otSLong;
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
};

/// tkEnumeration: value I is named Names[I].
struct TEnumTypeInfo : TOrdinalTypeInfo {
  std::vector<std::string_view> Names;
  const char* UnitName = "";
};

/// tkSet: a set of CompType's values, bit N for value N.
struct TSetTypeInfo : TTypeInfo {
  TOrdType OrdType = otULong;
  const TTypeInfo* CompType = nullptr;
};

struct TFloatTypeInfo : TTypeInfo {
  TFloatType FloatType = ftDouble;
};

struct TParamInfo {
  TParamFlags Flags = 0;
  std::string Name;
  std::string TypeName;
};

/// tkMethod: the signature of an event type.
struct TMethodTypeInfo : TTypeInfo {
  TMethodKind MethodKind = mkProcedure;
  std::vector<TParamInfo> Params;
  std::string ResultType;  // empty for a procedure
};

/// tkInterface.
struct TInterfaceTypeInfo : TTypeInfo {
  const TTypeInfo* Parent = nullptr;
  Byte IntfFlags = 0;  // bits of TIntfFlag
  GUID Guid;
  const char* UnitName = "";
};

// Built-in type descriptors, found through TypeInfo<T>().
const TTypeInfo* TypeInfoOf(bool*);
const TTypeInfo* TypeInfoOf(char*);
const TTypeInfo* TypeInfoOf(char16_t*);
const TTypeInfo* TypeInfoOf(std::int8_t*);
const TTypeInfo* TypeInfoOf(std::uint8_t*);
const TTypeInfo* TypeInfoOf(std::int16_t*);
const TTypeInfo* TypeInfoOf(std::uint16_t*);
const TTypeInfo* TypeInfoOf(std::int32_t*);
const TTypeInfo* TypeInfoOf(std::uint32_t*);
const TTypeInfo* TypeInfoOf(std::int64_t*);
const TTypeInfo* TypeInfoOf(std::uint64_t*);
const TTypeInfo* TypeInfoOf(long long*);
const TTypeInfo* TypeInfoOf(unsigned long long*);
const TTypeInfo* TypeInfoOf(float*);
const TTypeInfo* TypeInfoOf(double*);
const TTypeInfo* TypeInfoOf(Currency*);
const TTypeInfo* TypeInfoOf(AnsiString*);
const TTypeInfo* TypeInfoOf(WideString*);
const TTypeInfo* TypeInfoOf(Variant*);
/// Descriptors of the named aliases of the built-in types (TDateTime is a double here).
const TTypeInfo* TypeInfoTDateTime();
const TTypeInfo* TypeInfoExtended();

/// The descriptor of T: a built-in type, a class pointer, an enumeration declared with
/// QW_ENUM, or any type with a static TypeInfo() (event types, sets, interfaces).
template <class T>
const TTypeInfo* TypeInfo() {
  using U = std::remove_cv_t<T>;
  if constexpr (requires { U::TypeInfo(); }) return U::TypeInfo();
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<TObject, std::remove_pointer_t<U>>)
    return std::remove_pointer_t<U>::StaticClass();
  else return TypeInfoOf(static_cast<U*>(nullptr));
}

/// Makes an enumeration descriptor from the names as written in the declaration
/// ("taLeftJustify, taRightJustify, taCenter"); Size is the enumeration's size in bytes.
const TEnumTypeInfo* NewEnumTypeInfo(const char* Name, const char* NameList, size_t Size, const char* UnitName = "");
const TSetTypeInfo* NewSetTypeInfo(const char* Name, const TTypeInfo* CompType);
/// An integer type under its own name ("TColor"), so that it can have identifiers.
const TOrdinalTypeInfo* NewIntegerTypeInfo(const char* Name, TOrdType OrdType, Int64 Min, Int64 Max);
/// A method type from its Pascal declaration ("procedure(Sender: TObject) of object").
const TMethodTypeInfo* NewMethodTypeInfo(const char* Name, std::string_view Declaration);
const TInterfaceTypeInfo* NewInterfaceTypeInfo(const char* Name, const TTypeInfo* Parent, const GUID& Guid,
                                               const char* UnitName = "");
/// IInterface's descriptor, the type of interface properties whose interface declares none.
const TTypeInfo* TypeInfoIInterface();
template <class I>
const TTypeInfo* TypeInfoOf(ComPtr<I>*) {
  if constexpr (requires { I::TypeInfo(); }) return I::TypeInfo();
  else return TypeInfoIInterface();
}

/// The number of names in an enumeration's declaration text.
constexpr std::size_t CountEnumNames(std::string_view List) {
  std::size_t N = 0;
  bool InName = false;
  for (char C : List) {
    if (C == ',') InName = false;
    else if (C > ' ' && !InName) InName = true, ++N;
  }
  return N;
}

/// Declares an enumeration and its type descriptor in one line (at namespace scope).
#define QW_ENUM(Name, ...)                \
  enum Name : ::qw::Byte { __VA_ARGS__ }; \
  QW_ENUM_INFO(Name, __VA_ARGS__)
/// The descriptor of an enumeration declared elsewhere; the names in declaration order.
#define QW_ENUM_INFO(Name, ...)                                                                          \
  constexpr std::size_t EnumCount(Name*) { return ::qw::CountEnumNames(#__VA_ARGS__); }                  \
  inline const ::qw::TTypeInfo* TypeInfoOf(Name*) {                                                      \
    static const ::qw::TTypeInfo* const Info = ::qw::NewEnumTypeInfo(#Name, #__VA_ARGS__, sizeof(Name)); \
    return Info;                                                                                         \
  }
/// Declares a set type of a QW_ENUM enumeration and its descriptor:
/// `QW_SET(TAnchors, TAnchorKind)` is Pascal's `TAnchors = set of TAnchorKind`.
#define QW_SET(Name, Element)                                                                          \
  using Name = ::qw::Set<Element, EnumCount(static_cast<Element*>(nullptr))>;                          \
  inline const ::qw::TTypeInfo* TypeInfoOf(Name*) {                                                    \
    static const ::qw::TTypeInfo* const Info = ::qw::NewSetTypeInfo(#Name, ::qw::TypeInfo<Element>()); \
    return Info;                                                                                       \
  }

/// The ordinal descriptor (tkInteger, tkChar, tkWChar, tkEnumeration, tkInt64), or nullptr.
const TOrdinalTypeInfo* OrdinalData(const TTypeInfo* Info);
const TEnumTypeInfo* EnumData(const TTypeInfo* Info);
/// The name of enumeration value Value ("" when out of range); the decimal text of an integer.
AnsiString GetEnumName(const TTypeInfo* Info, Int64 Value);
/// The value named Name (letter case ignored), or -1. Integer types take decimal text.
Integer GetEnumValue(const TTypeInfo* Info, std::string_view Name);
/// "[akLeft,akTop]" style text of a set value (without brackets unless asked for).
AnsiString SetToString(const TTypeInfo* SetInfo, Int64 Value, bool Brackets = false);
/// The set value of element names separated by commas, brackets optional; raises
/// EPropertyConvertError for an unknown name.
Int64 StringToSet(const TTypeInfo* SetInfo, std::string_view Text);

/// The Pascal text of a method type ("procedure(Sender: TObject; var Key: Char) of object").
AnsiString MethodTypeToText(const TMethodTypeInfo& Info);
/// Parses a method type's Pascal text into Info's kind, parameters and result; raises
/// EParserError on malformed text.
void ParseMethodType(std::string_view Text, TMethodTypeInfo& Info);

/// One identifier of an integer type, such as a colour constant.
struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};
using TIdentToInt = bool (*)(std::string_view Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, AnsiString& Ident);
/// Lets form streams and the object inspector show values of IntegerType as identifiers.
void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType);
TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType);
/// Lookups in an identifier map (names without regard to case).
bool IdentToInt(std::string_view Ident, Integer& Int, std::span<const TIdentMapEntry> Map);
bool IntToIdent(Integer Int, AnsiString& Ident, std::span<const TIdentMapEntry> Map);

// ---------------------------------------------------------------------------------------
// Published members

/// Default of a property that has none ("nodefault").
inline constexpr Int64 NoDefault = Int64(Integer(0x80000000));

/// One published property. Values cross the typed accessors in one transport type per kind:
/// Int64 for the ordinal kinds (sets as their bits), double for floats (Currency for ftCurr),
/// AnsiString, WideString, Variant, TObject* for classes, TClosure for methods,
/// ComPtr<IInterface> for interfaces.
struct TPropInfo {
  using TGetProc = void (*)(const TPropInfo& Prop, const TObject* Instance, void* Out);
  using TSetProc = void (*)(const TPropInfo& Prop, TObject* Instance, const void* In);
  using TStoredProc = bool (*)(const TPropInfo& Prop, const TObject* Instance);

  const TTypeInfo* PropType = nullptr;
  TGetProc GetProc = nullptr;
  TSetProc SetProc = nullptr;        // nullptr: read-only
  TStoredProc StoredProc = nullptr;  // nullptr: StoredValue says
  bool StoredValue = true;
  Int64 Default = NoDefault;
  SmallInt NameIndex = 0;  // position in the declaration order of the class and its ancestors
  std::string_view Name;
  TClass Owner = nullptr;  // the declaring class
  // The accessors as the declaration gave them (member pointers or functions).
  alignas(void*) unsigned char Getter[16] = {};
  alignas(void*) unsigned char Setter[16] = {};
  alignas(void*) unsigned char Stored[16] = {};
};

/// A published method: its name and its code, the identity of its event handlers.
struct TMethodEntry {
  std::string_view Name;
  const TClosureTarget* Code = nullptr;
  TClass Owner = nullptr;
};

/// A published field: a component reference that the owner's SetReference fills by name.
struct TFieldEntry {
  std::string_view Name;
  TClass FieldClass = nullptr;
  void (*SetProc)(const TFieldEntry& Field, TObject* Instance, TObject* Value) = nullptr;
  alignas(void*) unsigned char Member[16] = {};
};

/// A message handler by number.
struct TMessageEntry {
  Cardinal Msg = 0;
  TClass Owner = nullptr;
  void (*CallProc)(const TMessageEntry& Entry, TObject* Instance, void* Message) = nullptr;
  alignas(void*) unsigned char Handler[16] = {};
};

/// Everything a class publishes, inherited members included, built once per class.
class TClassTable {
public:
  explicit TClassTable(TClass AClass) : Class(AClass) {}
  TClassTable(const TClassTable&) = delete;
  TClassTable& operator=(const TClassTable&) = delete;

  const TClass Class;

  /// Properties in declaration order, those of the ancestors first; a property published
  /// again by a descendant keeps its ancestor's place, one an ancestor declared unpublished
  /// takes the place where the descendant publishes it.
  std::span<const TPropInfo* const> Props() const { return FProps; }
  /// Properties sorted by name.
  std::span<const TPropInfo* const> SortedProps() const { return FSorted; }
  const TPropInfo* FindProp(std::string_view Name) const;
  /// The nearest declaration of property Name, published or not, for a descendant that
  /// publishes it by name; nullptr when neither the class nor an ancestor declares it.
  const TPropInfo* FindDeclaredProp(std::string_view Name) const;
  const TMethodEntry* FindMethod(std::string_view Name) const;
  const TMethodEntry* FindMethodByCode(const void* Code) const;
  const TFieldEntry* FindField(std::string_view Name) const;
  std::span<const TFieldEntry* const> Fields() const { return FFields; }
  const TMessageEntry* FindMessage(Cardinal Msg) const;
  /// The next handler of Msg above class From (for `inherited` in a handler).
  const TMessageEntry* FindMessageAbove(Cardinal Msg, TClass From) const;

  // Filled by the class's describer (base/Published.h). An unpublished property is neither
  // listed nor found by name for the class: it waits for a descendant to publish it.
  void AddProp(const TPropInfo& Prop, bool Published = true);
  void AddMethod(const TMethodEntry& Method);
  void AddField(const TFieldEntry& Field);
  void AddMessage(const TMessageEntry& Message);

private:
  friend class TMetaClass;
  void Inherit(const TClassTable& Parent);
  void Finish();

  std::vector<const TPropInfo*> FProps, FSorted;
  TNameMap<const TPropInfo*> FPropIndex;
  TNameMap<const TPropInfo*> FDeclared;       // the nearest declaration of each name, published or not
  std::vector<const TMethodEntry*> FMethods;  // own first, then inherited
  TNameMap<const TMethodEntry*> FMethodIndex;
  std::vector<const TFieldEntry*> FFields;
  TNameMap<const TFieldEntry*> FFieldIndex;
  std::vector<TMessageEntry> FMessages;  // sorted by number, then descendant first
  std::deque<TPropInfo> FOwnProps;
  std::deque<TMethodEntry> FOwnMethods;
  std::deque<TFieldEntry> FOwnFields;
};

/// Adds the members to the class's table: `Publish<TXPLabel>(Table, Property(...), ...)`.
template <class Self, class... Members>
void Publish(TClassTable& Table, Members&&... Items) {
  (Items.template AddTo<Self>(Table), ...);
}

// ---------------------------------------------------------------------------------------
// Property access

QW_EXCEPTION(EPropertyError, Exception)
QW_EXCEPTION(EPropertyConvertError, Exception)

const TPropInfo* GetPropInfo(TClass AClass, std::string_view PropName);
const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view PropName);
/// The properties of the kinds asked for, sorted by name or in declaration order.
std::vector<const TPropInfo*> GetPropList(TClass AClass, TTypeKinds Kinds = tkAny, bool Sorted = true);
bool IsPublishedProp(TClass AClass, std::string_view PropName);
bool IsStoredProp(const TObject* Instance, const TPropInfo* Prop);
TTypeKind PropType(const TPropInfo* Prop);

Int64 GetOrdProp(const TObject* Instance, const TPropInfo* Prop);
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, Int64 Value);
AnsiString GetEnumProp(const TObject* Instance, const TPropInfo* Prop);
void SetEnumProp(TObject* Instance, const TPropInfo* Prop, std::string_view Value);
AnsiString GetSetProp(const TObject* Instance, const TPropInfo* Prop, bool Brackets = false);
void SetSetProp(TObject* Instance, const TPropInfo* Prop, std::string_view Value);
Int64 GetInt64Prop(const TObject* Instance, const TPropInfo* Prop);
void SetInt64Prop(TObject* Instance, const TPropInfo* Prop, Int64 Value);
double GetFloatProp(const TObject* Instance, const TPropInfo* Prop);
void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value);
/// A Currency property's exact value (others through their float value).
Currency GetCurrencyProp(const TObject* Instance, const TPropInfo* Prop);
void SetCurrencyProp(TObject* Instance, const TPropInfo* Prop, Currency Value);
/// String and wide-string properties, converted between UTF-8 and UTF-16 as needed.
AnsiString GetStrProp(const TObject* Instance, const TPropInfo* Prop);
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const AnsiString& Value);
WideString GetWideStrProp(const TObject* Instance, const TPropInfo* Prop);
void SetWideStrProp(TObject* Instance, const TPropInfo* Prop, const WideString& Value);
TObject* GetObjectProp(const TObject* Instance, const TPropInfo* Prop);
/// Raises EInvalidCast when Value is not of the property's class.
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value);
TClosure GetMethodProp(const TObject* Instance, const TPropInfo* Prop);
void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TClosure& Value);
ComPtr<IInterface> GetInterfaceProp(const TObject* Instance, const TPropInfo* Prop);
/// Raises EIntfCastError when Value does not support the property's interface.
void SetInterfaceProp(TObject* Instance, const TPropInfo* Prop, const ComPtr<IInterface>& Value);
Variant GetVariantProp(const TObject* Instance, const TPropInfo* Prop);
void SetVariantProp(TObject* Instance, const TPropInfo* Prop, const Variant& Value);

/// Property value as a Variant: ordinals as integers (Boolean as Boolean), enumerations and sets
/// as their names when PreferStrings, floats as doubles, strings, variants; nil objects Null.
Variant GetPropValue(const TObject* Instance, std::string_view PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, std::string_view PropName, const Variant& Value);

}  // namespace qw
