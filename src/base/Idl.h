// Declarations as data: the tables that the declaration compiler (tools/qwidl.py) generates from
// each .qwidl file. The script engine's registries read them to publish interfaces, operations by
// slot, properties, enumerations and constants; the recording fakes name their calls with them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "base/Guid.h"

namespace qw::idl {

/// What a parameter, result, field or constant holds. Enumerations, sets, records, interfaces and
/// classes are further named by their type name.
enum class TKind : Byte {
  Void,
  ShortInt,
  Byte,
  SmallInt,
  Word,
  Integer,
  Cardinal,
  Int64,
  UInt64,
  Boolean,
  WordBool,
  LongBool,
  AnsiChar,
  WideChar,
  Single,
  Double,
  Extended,
  Currency,
  DateTime,
  AnsiString,
  WideString,
  PAnsiChar,
  PWideChar,
  Pointer,
  Variant,
  GUID,
  Enum,
  Set,
  Record,
  Interface,
  Class,
  Untyped
};

/// The parameter modes of the declarations: by value, const, var, out.
enum class TParamMode : Byte { Value, Const, Var, Out };

/// Safecall operations answer a status code and carry their result in a trailing out
/// parameter; direct operations return their result.
enum class TCallConv : Byte { Safecall, Direct };

struct TParamDesc {
  const char* Name;
  /// The declared type name ("TCoord", "WideString"); the element type of an open array;
  /// nullptr for an untyped parameter.
  const char* TypeName;
  TKind Kind;
  TParamMode Mode;
  bool OpenArray;
};

struct TOperationDesc {
  /// "" for a slot whose operation the declarations leave unnamed.
  const char* Name;
  /// The absolute slot: 0 to 2 are IInterface's, an interface's own slots follow its parent's.
  Word Slot;
  TCallConv Conv;
  std::span<const TParamDesc> Params;
  /// nullptr for a procedure.
  const char* ResultType;
  TKind ResultKind;

  bool IsReserved() const { return !*Name; }
};

struct TPropertyDesc {
  const char* Name;
  const char* TypeName;
  TKind Kind;
  /// Names of the accessor operations (found in the interface or its parents); Setter is nullptr
  /// for a read-only property.
  const char* Getter;
  const char* Setter;
  /// The number of index parameters that the accessors take first.
  Byte IndexCount;
  bool IsDefault;
};

struct TInterfaceDesc {
  const char* Name;
  GUID IID;
  /// nullptr for IInterface.
  const TInterfaceDesc* Parent;
  /// The declaration unit; "System" for IInterface and IDispatch.
  const char* Unit;
  /// The first own slot (the parent's SlotCount).
  Word FirstSlot;
  /// Slots in all, the parents' included.
  Word SlotCount;
  /// Own operations in slot order, unnamed slots included: Ops[I].Slot == FirstSlot + I.
  std::span<const TOperationDesc> Ops;
  std::span<const TPropertyDesc> Props;

  /// The operation at an absolute slot, searching the parents; nullptr outside the table.
  const TOperationDesc* OpAt(Integer Slot) const;
  /// The named operation (ASCII case ignored) of this interface or, failing that, its parents.
  const TOperationDesc* FindOp(std::string_view Name) const;
  /// True when this interface is Other or derives from it.
  bool InheritsFrom(const TInterfaceDesc& Other) const;
};

struct TEnumDesc {
  const char* Name;
  /// Bytes of storage: 1 up to 256 values, else 2.
  Byte Size;
  /// Value names in ordinal order from 0.
  std::span<const char* const> Names;
  /// Display texts in ordinal order; empty when the declaration gives none.
  std::span<const char* const> Texts;

  /// The name of an ordinal, nullptr outside the range.
  const char* NameOf(Integer Ordinal) const;
  /// The ordinal of a value name (ASCII case ignored), -1 when unknown.
  Integer OrdinalOf(std::string_view Name) const;
};

struct TSetDesc {
  const char* Name;
  const char* ElementType;
  /// The elements are the ordinals 0 to Count - 1.
  Word Count;
  /// Bytes of the set's storage: bit I of byte K holds element 8 * K + I.
  Byte Size;
};

/// A size or offset for the metadata, which keeps them in two bytes: a record of more than 65535
/// bytes stops the build here instead of being described wrongly.
consteval Word MetaWord(std::size_t N) {
  if (N > 0xFFFF) throw "a declared record is larger than the metadata's 65535 bytes";
  return Word(N);
}

struct TFieldDesc {
  const char* Name;
  const char* TypeName;
  TKind Kind;
  /// Byte offset in the C++ record; fields of the case part overlap.
  Word Offset;
  /// Bytes of the whole field (all elements of a fixed array).
  Word Size;
  /// Elements of a fixed array, 1 for a plain field.
  Word Count;
};

struct TRecordDesc {
  const char* Name;
  Word Size;
  std::span<const TFieldDesc> Fields;
};

struct TConstDesc {
  const char* Name;
  const char* TypeName;
  TKind Kind;
  /// Ordinals, truth values (1 or 0), enumeration values and Currency (scaled by 10000).
  Int64 Int;
  /// Floating-point values (also Currency, unscaled).
  Double Float;
  /// Strings (UTF-8), and sets as the bytes of their storage.
  std::string_view Text;
};

/// Everything one declaration file declares.
struct TUnitDesc {
  const char* Name;
  std::span<const TInterfaceDesc* const> Interfaces;
  std::span<const TEnumDesc* const> Enums;
  std::span<const TSetDesc> Sets;
  std::span<const TRecordDesc> Records;
  std::span<const TConstDesc> Consts;

  const TInterfaceDesc* FindInterface(std::string_view Name) const;
  const TEnumDesc* FindEnum(std::string_view Name) const;
  const TConstDesc* FindConst(std::string_view Name) const;
};

/// The table of a declared interface: DescOf<IClient>() is Desc_IClient.
template <class I>
const TInterfaceDesc& DescOf();

/// The roots that every declared interface descends from.
extern const TInterfaceDesc Desc_IInterface;
extern const TInterfaceDesc Desc_IDispatch;

}  // namespace qw::idl
