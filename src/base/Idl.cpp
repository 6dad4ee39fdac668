/*
 * Describes IInterface and IDispatch as constant tables and implements the lookups over such
 * descriptions. An interface description refers to its operations, these to their parameters, and
 * it links to its parent, so it lists only the operations it adds itself. Lookups of operations
 * climb that chain from the most derived interface upwards. Names are compared with SameText, and
 * the pointers handed out lead into the descriptions, so callers must not free them.
 */
#include "base/Idl.h"

#include "base/Strings.h"

namespace qw::idl {
namespace {

constexpr TParamDesc QueryParams[] = {
    {"IID", "TGUID", TKind::GUID, TParamMode::Const, false},
    {"Obj", nullptr, TKind::Untyped, TParamMode::Out, false},
};
// The number after each name is its slot. Entries must stand in slot order without gaps, because
// OpAt finds them by position.
constexpr TOperationDesc InterfaceOps[] = {
    {"QueryInterface", 0, TCallConv::Direct, QueryParams, "HRESULT", TKind::Integer},
    {"_AddRef", 1, TCallConv::Direct, {}, "Integer", TKind::Integer},
    {"_Release", 2, TCallConv::Direct, {}, "Integer", TKind::Integer},
};

constexpr TParamDesc TypeInfoCountParams[] = {
    {"Count", "Integer", TKind::Integer, TParamMode::Out, false},
};
constexpr TParamDesc TypeInfoParams[] = {
    {"Index", "Integer", TKind::Integer, TParamMode::Value, false},
    {"LocaleID", "Integer", TKind::Integer, TParamMode::Value, false},
    {"TypeInfo", nullptr, TKind::Untyped, TParamMode::Out, false},
};
constexpr TParamDesc IDsOfNamesParams[] = {
    {"IID", "TGUID", TKind::GUID, TParamMode::Const, false},
    {"Names", "Pointer", TKind::Pointer, TParamMode::Value, false},
    {"NameCount", "Integer", TKind::Integer, TParamMode::Value, false},
    {"LocaleID", "Integer", TKind::Integer, TParamMode::Value, false},
    {"DispIDs", "Pointer", TKind::Pointer, TParamMode::Value, false},
};
constexpr TParamDesc InvokeParams[] = {
    {"DispID", "Integer", TKind::Integer, TParamMode::Value, false},
    {"IID", "TGUID", TKind::GUID, TParamMode::Const, false},
    {"LocaleID", "Integer", TKind::Integer, TParamMode::Value, false},
    {"Flags", "Word", TKind::Word, TParamMode::Value, false},
    {"Params", nullptr, TKind::Untyped, TParamMode::Var, false},
    {"VarResult", "Pointer", TKind::Pointer, TParamMode::Value, false},
    {"ExcepInfo", "Pointer", TKind::Pointer, TParamMode::Value, false},
    {"ArgErr", "Pointer", TKind::Pointer, TParamMode::Value, false},
};
// Slots go on from 3, since the inherited operations take 0 to 2.
constexpr TOperationDesc DispatchOps[] = {
    {"GetTypeInfoCount", 3, TCallConv::Direct, TypeInfoCountParams, "HRESULT", TKind::Integer},
    {"GetTypeInfo", 4, TCallConv::Direct, TypeInfoParams, "HRESULT", TKind::Integer},
    {"GetIDsOfNames", 5, TCallConv::Direct, IDsOfNamesParams, "HRESULT", TKind::Integer},
    {"Invoke", 6, TCallConv::Direct, InvokeParams, "HRESULT", TKind::Integer},
};

}  // namespace

const TInterfaceDesc Desc_IInterface{
    "IInterface", GUID("{00000000-0000-0000-C000-000000000046}"), nullptr, "System", 0, 3, InterfaceOps, {}};
// The numbers are the first slot of its own and the slot total with the inherited ones: 3 + 4 = 7.
const TInterfaceDesc Desc_IDispatch{
    "IDispatch", GUID("{00020400-0000-0000-C000-000000000046}"), &Desc_IInterface, "System", 3, 7, DispatchOps, {}};

// Slot 1 of IDispatch lies outside its own range of 3 to 6, so the parent answers with _AddRef. A
// negative slot or one past the last gives nullptr.
const TOperationDesc* TInterfaceDesc::OpAt(Integer Slot) const {
  for (const TInterfaceDesc* I = this; I; I = I->Parent)
    if (Slot >= I->FirstSlot && Slot < I->FirstSlot + Integer(I->Ops.size()))
      return &I->Ops[std::size_t(Slot - I->FirstSlot)];
  return nullptr;
}

// The most derived interface is searched first, so a name it declares again hides the parent's.
const TOperationDesc* TInterfaceDesc::FindOp(std::string_view Name) const {
  if (Name.empty()) return nullptr;
  for (const TInterfaceDesc* I = this; I; I = I->Parent)
    for (const TOperationDesc& Op : I->Ops)
      if (SameText(Op.Name, Name)) return &Op;
  return nullptr;
}

// An interface inherits from itself. Comparing the IID as well lets two separate descriptions of
// one interface count as the same.
bool TInterfaceDesc::InheritsFrom(const TInterfaceDesc& Other) const {
  for (const TInterfaceDesc* I = this; I; I = I->Parent)
    if (I == &Other || I->IID == Other.IID) return true;
  return false;
}

const char* TEnumDesc::NameOf(Integer Ordinal) const {
  // The sign is tested before the cast, which would turn a negative ordinal into a huge index.
  if (Ordinal < 0 || std::size_t(Ordinal) >= Names.size()) return nullptr;
  return Names[std::size_t(Ordinal)];
}

// The first match wins; -1 means unknown, and NameOf answers nullptr for it.
Integer TEnumDesc::OrdinalOf(std::string_view Name) const {
  for (std::size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], Name)) return Integer(I);
  return -1;
}

const TInterfaceDesc* TUnitDesc::FindInterface(std::string_view Name) const {
  for (const TInterfaceDesc* I : Interfaces)
    if (SameText(I->Name, Name)) return I;
  return nullptr;
}

const TEnumDesc* TUnitDesc::FindEnum(std::string_view Name) const {
  for (const TEnumDesc* E : Enums)
    if (SameText(E->Name, Name)) return E;
  return nullptr;
}

const TConstDesc* TUnitDesc::FindConst(std::string_view Name) const {
  // Constants are stored by value, unlike the interfaces and enums, so the loop needs a reference:
  // the address of a copy would dangle.
  for (const TConstDesc& C : Consts)
    if (SameText(C.Name, Name)) return &C;
  return nullptr;
}

}  // namespace qw::idl
