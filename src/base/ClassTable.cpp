// The table of published members of a class, and property access through it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Currency.h"
#include "base/Events.h"
#include "base/Published.h"
#include "base/TypInfo.h"
#include "base/Strings.h"
#include "base/Variant.h"

namespace qw {

namespace {

// Counts the classes from C up to the root, both included; nil gives 0. A descendant is always
// deeper than its ancestor.
int Depth(TClass C) {
  int D = 0;
  for (; C; C = C->ClassParent()) ++D;
  return D;
}

}  // namespace

// Starts a table as a copy of the parent's lists. They hold pointers to entries that the parent's
// table owns, so the parent must have its members already and must outlive this table. It has to
// run before the Add calls, since the assignments replace whatever the lists held. The sorted list
// is not copied; Finish builds it.
void TClassTable::Inherit(const TClassTable& Parent) {
  FProps = Parent.FProps;
  FPropIndex = Parent.FPropIndex;
  FDeclared = Parent.FDeclared;
  FMethods = Parent.FMethods;
  FMethodIndex = Parent.FMethodIndex;
  FFields = Parent.FFields;
  FFieldIndex = Parent.FFieldIndex;
  FMessages = Parent.FMessages;
}

void TClassTable::AddProp(const TPropInfo& Prop, bool Published) {
  // The lists and indexes keep the address of this copy, so FOwnProps must not move its elements
  // as it grows.
  TPropInfo& Own = FOwnProps.emplace_back(Prop);
  FDeclared[Own.Name] = &Own;
  // A property that is only declared can be found by FindDeclaredProp, for a descendant to publish
  // later, but stays out of the published lists.
  if (!Published) return;
  auto It = FPropIndex.find(Own.Name);
  if (It != FPropIndex.end()) {
    // A redeclared property takes over its ancestor's slot. If the ancestor's has NameIndex 4,
    // FProps[4] now points to the new entry, and the count and the order of the others stay as
    // they were. Only this table changes; the parent's still points to its own entry.
    Own.NameIndex = It->second->NameIndex;
    FProps[size_t(Own.NameIndex)] = &Own;
    It->second = &Own;
    return;
  }
  Own.NameIndex = SmallInt(FProps.size());
  FProps.push_back(&Own);
  FPropIndex.emplace(Own.Name, &Own);
}

void TClassTable::AddMethod(const TMethodEntry& Method) {
  const TMethodEntry& Own = FOwnMethods.emplace_back(Method);
  // Newest first, so FindMethodByCode meets a class's own entry before an inherited one with the
  // same code.
  FMethods.insert(FMethods.begin(), &Own);
  FMethodIndex[Own.Name] = &Own;
}

void TClassTable::AddField(const TFieldEntry& Field) {
  const TFieldEntry& Own = FOwnFields.emplace_back(Field);
  FFields.push_back(&Own);
  // A field of an inherited name hides the older one in lookups by name, though FFields lists
  // both.
  FFieldIndex[Own.Name] = &Own;
}

void TClassTable::AddMessage(const TMessageEntry& Message) { FMessages.push_back(Message); }

// Has to run after the last member is added: FindMessage searches by halves and relies on the
// order made here, and SortedProps would miss later properties.
void TClassTable::Finish() {
  // FProps itself keeps its order, because NameIndex is a position in it.
  FSorted = FProps;
  std::stable_sort(FSorted.begin(), FSorted.end(),
                   [](const TPropInfo* A, const TPropInfo* B) { return CompareNames(A->Name, B->Name) < 0; });
  // By number; for one number the most derived handler first.
  std::stable_sort(FMessages.begin(), FMessages.end(), [](const TMessageEntry& A, const TMessageEntry& B) {
    if (A.Msg != B.Msg) return A.Msg < B.Msg;
    return Depth(A.Owner) > Depth(B.Owner);
  });
}

const TPropInfo* TClassTable::FindProp(std::string_view Name) const {
  auto It = FPropIndex.find(Name);
  return It == FPropIndex.end() ? nullptr : It->second;
}

const TPropInfo* TClassTable::FindDeclaredProp(std::string_view Name) const {
  auto It = FDeclared.find(Name);
  return It == FDeclared.end() ? nullptr : It->second;
}

// Publishes again a property that an ancestor declared, with a new default or stored rule where
// one was given. It works on a copy, so the ancestor's entry keeps its own settings.
void published::TPropertyRedecl::Publish(TClassTable& Table) const {
  // Looks among all declared properties, not just the published ones.
  const TPropInfo* Declared = Table.FindDeclaredProp(FName);
  if (!Declared)
    throw EPropertyError("%s publishes property %s, which no ancestor declares", {Table.Class->ClassName(), FName});
  TPropInfo Info = *Declared;
  if (FNewDefault) {
    if (!(tkOrdinals & TypeKind(Info.PropType->Kind)))
      throw EPropertyError("%s gives property %s a default; only ordinal and set properties have one",
                           {Table.Class->ClassName(), FName});
    Info.Default = FDefault;
  }
  if (FNewStored) {
    // All three parts are replaced together. IsStoredProp prefers StoredProc, so an inherited one
    // left in place would override a new constant.
    Info.StoredValue = FStored.StoredValue;
    Info.StoredProc = FStored.StoredProc;
    std::memcpy(Info.Stored, FStored.Stored, sizeof Info.Stored);
  }
  Info.Owner = Table.Class;
  Table.AddProp(Info);
}

const TMethodEntry* TClassTable::FindMethod(std::string_view Name) const {
  auto It = FMethodIndex.find(Name);
  return It == FMethodIndex.end() ? nullptr : It->second;
}

// Walks the list from the front; when several entries share the code, the one added last wins. Nil
// code matches nothing, even an entry without code.
const TMethodEntry* TClassTable::FindMethodByCode(const void* Code) const {
  if (!Code) return nullptr;
  for (const TMethodEntry* M : FMethods)
    if (M->Code == Code) return M;
  return nullptr;
}

const TFieldEntry* TClassTable::FindField(std::string_view Name) const {
  auto It = FFieldIndex.find(Name);
  return It == FFieldIndex.end() ? nullptr : It->second;
}

const TMessageEntry* TClassTable::FindMessage(Cardinal Msg) const {
  // Finds the first entry of that number, which by the order of Finish belongs to the most derived
  // class that handles it.
  auto It = std::lower_bound(FMessages.begin(), FMessages.end(), Msg,
                             [](const TMessageEntry& E, Cardinal M) { return E.Msg < M; });
  return It != FMessages.end() && It->Msg == Msg ? &*It : nullptr;
}

// Finds the handler that From's own one overrides. Entries of one number lie side by side, most
// derived first, so the first owned by a true ancestor of From is the nearest. If A, B and C, each
// derived from the one before, all handle the message, a search in C's table from B passes over C
// and B and answers A's.
const TMessageEntry* TClassTable::FindMessageAbove(Cardinal Msg, TClass From) const {
  for (const TMessageEntry* E = FindMessage(Msg); E && E != FMessages.data() + FMessages.size() && E->Msg == Msg; ++E)
    if (E->Owner != From && From->InheritsFrom(E->Owner)) return E;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Property access

namespace {

[[noreturn]] void InvalidType(const TPropInfo* Prop) {
  throw EPropertyConvertError("Invalid property type: %s", {Prop->PropType->Name});
}

// The setters call this before SetProc, which is null for a read-only property.
void CheckWritable(const TPropInfo* Prop) {
  if (!Prop->SetProc) throw EPropertyError("Property %s is read-only", {AnsiString(Prop->Name)});
}

// The kinds whose accessors exchange their value as an Int64. Class properties are not among them,
// as theirs exchange a pointer.
bool IsOrdinalKind(TTypeKind Kind) {
  switch (Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: return true;
    default: return false;
  }
}

// Currency shares the kind tkFloat with the other floating types, but its accessors exchange a
// Currency and not a double, so the two must be told apart before either is called.
bool IsCurrency(const TPropInfo* Prop) {
  return Prop->PropType->Kind == tkFloat && static_cast<const TFloatTypeInfo*>(Prop->PropType)->FloatType == ftCurr;
}

}  // namespace

const TPropInfo* GetPropInfo(TClass AClass, std::string_view PropName) {
  return AClass ? AClass->Table().FindProp(PropName) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view PropName) {
  return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

// Picks the published properties whose kind is in Kinds, in name order when Sorted and otherwise
// in table order. A nil class gives an empty list.
std::vector<const TPropInfo*> GetPropList(TClass AClass, TTypeKinds Kinds, bool Sorted) {
  std::vector<const TPropInfo*> Result;
  if (!AClass) return Result;
  const TClassTable& T = AClass->Table();
  for (const TPropInfo* P : Sorted ? T.SortedProps() : T.Props())
    if (Kinds & TypeKind(P->PropType->Kind)) Result.push_back(P);
  return Result;
}

bool IsPublishedProp(TClass AClass, std::string_view PropName) { return GetPropInfo(AClass, PropName) != nullptr; }

bool IsStoredProp(const TObject* Instance, const TPropInfo* Prop) {
  // The function decides when there is one; the constant counts only without it.
  return Prop->StoredProc ? Prop->StoredProc(*Prop, Instance) : Prop->StoredValue;
}

TTypeKind PropType(const TPropInfo* Prop) { return Prop->PropType->Kind; }

Int64 GetOrdProp(const TObject* Instance, const TPropInfo* Prop) {
  TTypeKind Kind = Prop->PropType->Kind;
  // An object is answered as its address. SetOrdProp has no counterpart and refuses class
  // properties.
  if (Kind == tkClass) return Int64(reinterpret_cast<NativeInt>(GetObjectProp(Instance, Prop)));
  if (!IsOrdinalKind(Kind)) InvalidType(Prop);
  Int64 Value = 0;
  // The getter writes through an untyped pointer, so the kind has to be checked first and the
  // variable must have the type that goes with it. The other getters and setters here follow the
  // same rule.
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetOrdProp(TObject* Instance, const TPropInfo* Prop, Int64 Value) {
  if (!IsOrdinalKind(Prop->PropType->Kind)) InvalidType(Prop);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

AnsiString GetEnumProp(const TObject* Instance, const TPropInfo* Prop) {
  return GetEnumName(Prop->PropType, GetOrdProp(Instance, Prop));
}

void SetEnumProp(TObject* Instance, const TPropInfo* Prop, std::string_view Value) {
  Integer Data = GetEnumValue(Prop->PropType, Value);
  // A negative answer means that the type has no such name.
  if (Data < 0) throw EPropertyConvertError("Invalid enumeration name: %s", {AnsiString(Value)});
  SetOrdProp(Instance, Prop, Data);
}

AnsiString GetSetProp(const TObject* Instance, const TPropInfo* Prop, bool Brackets) {
  return SetToString(Prop->PropType, GetOrdProp(Instance, Prop), Brackets);
}

void SetSetProp(TObject* Instance, const TPropInfo* Prop, std::string_view Value) {
  SetOrdProp(Instance, Prop, StringToSet(Prop->PropType, Value));
}

Int64 GetInt64Prop(const TObject* Instance, const TPropInfo* Prop) { return GetOrdProp(Instance, Prop); }

void SetInt64Prop(TObject* Instance, const TPropInfo* Prop, Int64 Value) { SetOrdProp(Instance, Prop, Value); }

double GetFloatProp(const TObject* Instance, const TPropInfo* Prop) {
  if (Prop->PropType->Kind != tkFloat) InvalidType(Prop);
  // Raw counts ten-thousandths: 125000 is 12.5.
  if (IsCurrency(Prop)) return double(GetCurrencyProp(Instance, Prop).Raw()) / 10000.0;
  double Value = 0;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value) {
  if (Prop->PropType->Kind != tkFloat) InvalidType(Prop);
  CheckWritable(Prop);
  if (IsCurrency(Prop)) {
    // The cast cuts off the fraction, so half a unit is added away from zero first: 1.23456
    // becomes 12346.1 and then 12346, and -1.23456 becomes -12346.
    Currency C = Currency::FromRaw(Int64(Value * 10000.0 + (Value < 0 ? -0.5 : 0.5)));
    Prop->SetProc(*Prop, Instance, &C);
    return;
  }
  Prop->SetProc(*Prop, Instance, &Value);
}

Currency GetCurrencyProp(const TObject* Instance, const TPropInfo* Prop) {
  // GetFloatProp and this function call each other, but each only for the type the other reads
  // directly, so the calls go one level deep. A property that is not a float at all is refused in
  // GetFloatProp.
  if (!IsCurrency(Prop)) {
    double Value = GetFloatProp(Instance, Prop);
    return Currency::FromRaw(Int64(Value * 10000.0 + (Value < 0 ? -0.5 : 0.5)));
  }
  Currency Value;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetCurrencyProp(TObject* Instance, const TPropInfo* Prop, Currency Value) {
  // SetFloatProp checks the kind and the setter on this path.
  if (!IsCurrency(Prop)) return SetFloatProp(Instance, Prop, double(Value.Raw()) / 10000.0);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

// Reads a string property of either width as UTF-8. The narrow and wide getters hand over to each
// other for the kind they don't read themselves, and the setters do likewise, so a conversion
// happens only when the widths differ.
AnsiString GetStrProp(const TObject* Instance, const TPropInfo* Prop) {
  switch (Prop->PropType->Kind) {
    case tkString:
    case tkLString: {
      AnsiString Value;
      Prop->GetProc(*Prop, Instance, &Value);
      return Value;
    }
    case tkWString: return WideToUtf8(GetWideStrProp(Instance, Prop));
    default: InvalidType(Prop);
  }
}

void SetStrProp(TObject* Instance, const TPropInfo* Prop, const AnsiString& Value) {
  switch (Prop->PropType->Kind) {
    case tkString:
    case tkLString:
      CheckWritable(Prop);
      Prop->SetProc(*Prop, Instance, &Value);
      break;
    // The check for a read-only property is made in SetWideStrProp.
    case tkWString: SetWideStrProp(Instance, Prop, Utf8ToWide(Value)); break;
    default: InvalidType(Prop);
  }
}

WideString GetWideStrProp(const TObject* Instance, const TPropInfo* Prop) {
  switch (Prop->PropType->Kind) {
    case tkWString: {
      WideString Value;
      Prop->GetProc(*Prop, Instance, &Value);
      return Value;
    }
    case tkString:
    case tkLString: return Utf8ToWide(GetStrProp(Instance, Prop));
    default: InvalidType(Prop);
  }
}

void SetWideStrProp(TObject* Instance, const TPropInfo* Prop, const WideString& Value) {
  switch (Prop->PropType->Kind) {
    case tkWString:
      CheckWritable(Prop);
      Prop->SetProc(*Prop, Instance, &Value);
      break;
    case tkString:
    case tkLString: SetStrProp(Instance, Prop, WideToUtf8(Value)); break;
    default: InvalidType(Prop);
  }
}

TObject* GetObjectProp(const TObject* Instance, const TPropInfo* Prop) {
  if (Prop->PropType->Kind != tkClass) InvalidType(Prop);
  // Starts as nil, so a getter that writes nothing gives no object.
  TObject* Value = nullptr;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value) {
  if (Prop->PropType->Kind != tkClass) InvalidType(Prop);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

TClosure GetMethodProp(const TObject* Instance, const TPropInfo* Prop) {
  if (Prop->PropType->Kind != tkMethod) InvalidType(Prop);
  TClosure Value;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TClosure& Value) {
  if (Prop->PropType->Kind != tkMethod) InvalidType(Prop);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

ComPtr<IInterface> GetInterfaceProp(const TObject* Instance, const TPropInfo* Prop) {
  if (Prop->PropType->Kind != tkInterface) InvalidType(Prop);
  ComPtr<IInterface> Value;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetInterfaceProp(TObject* Instance, const TPropInfo* Prop, const ComPtr<IInterface>& Value) {
  if (Prop->PropType->Kind != tkInterface) InvalidType(Prop);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

Variant GetVariantProp(const TObject* Instance, const TPropInfo* Prop) {
  if (Prop->PropType->Kind != tkVariant) InvalidType(Prop);
  Variant Value;
  Prop->GetProc(*Prop, Instance, &Value);
  return Value;
}

void SetVariantProp(TObject* Instance, const TPropInfo* Prop, const Variant& Value) {
  if (Prop->PropType->Kind != tkVariant) InvalidType(Prop);
  CheckWritable(Prop);
  Prop->SetProc(*Prop, Instance, &Value);
}

namespace {

// Turns a failed lookup into an exception. A nil Instance ends here too, since GetPropInfo answers
// nullptr for it.
const TPropInfo* PropByName(const TObject* Instance, std::string_view PropName) {
  const TPropInfo* Prop = GetPropInfo(Instance, PropName);
  if (!Prop) throw EPropertyError("Property %s does not exist", {AnsiString(PropName)});
  return Prop;
}

}  // namespace

// Reads a property of a kind known only at run time by handing over to the getter for that kind.
// PreferStrings matters only for enumerations and sets, which then come as names instead of
// numbers.
Variant GetPropValue(const TObject* Instance, std::string_view PropName, bool PreferStrings) {
  const TPropInfo* Prop = PropByName(Instance, PropName);
  switch (Prop->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: return Variant(Integer(GetOrdProp(Instance, Prop)));
    // The object's address as a number, so the Variant holds no object.
    case tkClass: return Variant(Int64(GetOrdProp(Instance, Prop)));
    case tkEnumeration:
      if (PreferStrings) return Variant(GetEnumProp(Instance, Prop));
      // The type bool has the kind tkEnumeration too, but comes as a Boolean and not as 0 or 1.
      if (Prop->PropType == TypeInfo<bool>()) return Variant(GetOrdProp(Instance, Prop) != 0);
      return Variant(Integer(GetOrdProp(Instance, Prop)));
    case tkSet:
      if (PreferStrings) return Variant(GetSetProp(Instance, Prop));
      return Variant(Integer(GetOrdProp(Instance, Prop)));
    case tkFloat:
      if (IsCurrency(Prop)) return Variant(GetCurrencyProp(Instance, Prop));
      return Variant(GetFloatProp(Instance, Prop));
    // Gives the name of the event's type, not the handler that is assigned.
    case tkMethod: return Variant(Prop->PropType->Name);
    case tkString:
    case tkLString: return Variant(GetStrProp(Instance, Prop));
    case tkWString: return Variant(GetWideStrProp(Instance, Prop));
    case tkVariant: return GetVariantProp(Instance, Prop);
    case tkInt64: return Variant(GetInt64Prop(Instance, Prop));
    case tkInterface: return Variant(GetInterfaceProp(Instance, Prop));
    default: InvalidType(Prop);
  }
}

// Converts Value to what the property's kind needs and hands it to the setter for that kind, which
// refuses read-only properties.
void SetPropValue(TObject* Instance, std::string_view PropName, const Variant& Value) {
  const TPropInfo* Prop = PropByName(Instance, PropName);
  auto Ranged = [&](Int64 Min, Int64 Max) {
    // Whole numbers are read as Int64, so large ones don't lose digits in a double. Other values
    // are cut towards zero: 3.9 gives 3 and -3.9 gives -3. The limits are tested after that, so
    // with a range of 0 to 255 the value 255.9 passes as 255 and 256 raises ERangeError.
    Int64 Result = VarIsOrdinal(Value) ? Value.AsInt64() : Int64(std::trunc(Value.AsDouble()));
    if (Result < Min || Result > Max) throw ERangeError("Range check error");
    return Result;
  };
  // Used only in the integer, character and enumeration cases below.
  const TOrdinalTypeInfo* Ord = OrdinalData(Prop->PropType);
  switch (Prop->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkInt64: SetOrdProp(Instance, Prop, Ranged(Ord->MinValue, Ord->MaxValue)); break;
    case tkEnumeration:
      // Text is taken as the name of a value, a Boolean as 1 or 0, and the rest as a number within
      // the type's range.
      if (VarIsStr(Value)) SetEnumProp(Instance, Prop, VarToStr(Value));
      else if (Value.Type() == varBoolean) SetOrdProp(Instance, Prop, Value.AsBoolean() ? 1 : 0);
      else SetOrdProp(Instance, Prop, Ranged(Ord->MinValue, Ord->MaxValue));
      break;
    case tkSet:
      // A whole number is taken as the set's ordinal value, and anything else as its text form.
      if (VarIsOrdinal(Value)) SetOrdProp(Instance, Prop, Value.AsInt64());
      else SetSetProp(Instance, Prop, VarToStr(Value));
      break;
    case tkFloat:
      // Currency has its own path, so that the value does not pass through a double.
      if (IsCurrency(Prop)) SetCurrencyProp(Instance, Prop, Value.AsCurrency());
      else SetFloatProp(Instance, Prop, Value.AsDouble());
      break;
    case tkString:
    case tkLString: SetStrProp(Instance, Prop, VarToStr(Value)); break;
    case tkWString: SetWideStrProp(Instance, Prop, VarToWideStr(Value)); break;
    case tkVariant: SetVariantProp(Instance, Prop, Value); break;
    // Class, method and interface properties end here: GetPropValue reads them, but they cannot be
    // set from a Variant.
    default: InvalidType(Prop);
  }
}

}  // namespace qw
