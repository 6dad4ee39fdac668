/*
 * Builds the run-time descriptors of types and converts enumeration, set and integer values and
 * method signatures to and from text. Built-in types have function-local static descriptors, while
 * the New... functions fill one on the heap and pass it to Keep, so callers hold plain pointers
 * and free nothing. Name and set conversions reach a descriptor's details through OrdinalData and
 * EnumData, which check Kind before they cast. Method declarations are read by a lexer that looks
 * one token ahead. The kept descriptors and the registered integer identifiers are two shared
 * lists, each with its own lock.
 */
#include "base/TypInfo.h"

#include <charconv>
#include <memory>
#include <mutex>

#include "base/Currency.h"

namespace qw {

QW_CLASS_IMPL(EPropertyError, "TypInfo")
QW_CLASS_IMPL(EPropertyConvertError, "TypInfo")

namespace {

// Descriptors made at run time live as long as the program (each freed as its own kind).
std::mutex KeptLock;
// A function-local static, so the list exists even when a descriptor is made during static
// initialization elsewhere. Callers hold KeptLock.
std::vector<std::shared_ptr<const void>>& Kept() {
  static std::vector<std::shared_ptr<const void>> List;
  return List;
}

template <class T>
T* Keep(std::unique_ptr<T> Info) {
  T* Raw = Info.get();
  std::lock_guard Guard(KeptLock);
  // The shared_ptr is built as shared_ptr<T> first, so its deleter remembers T even after
  // conversion to const void.
  Kept().push_back(std::shared_ptr<T>(std::move(Info)));
  return Raw;
}

TOrdinalTypeInfo Ordinal(TTypeKind Kind, const char* Name, TOrdType OrdType, Int64 Min, Int64 Max) {
  TOrdinalTypeInfo Info;
  Info.Kind = Kind;
  Info.Name = Name;
  Info.OrdType = OrdType;
  Info.MinValue = Min;
  Info.MaxValue = Max;
  return Info;
}

TFloatTypeInfo Float(const char* Name, TFloatType FloatType) {
  TFloatTypeInfo Info;
  Info.Kind = tkFloat;
  Info.Name = Name;
  Info.FloatType = FloatType;
  return Info;
}

std::string_view Trim(std::string_view S) {
  while (!S.empty() && Byte(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && Byte(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

// The answer is an unsigned type: 1 byte gives otUByte, 2 give otUWord, and anything larger gives
// otULong.
TOrdType OrdTypeOfSize(size_t Size) { return Size <= 1 ? otUByte : Size == 2 ? otUWord : otULong; }

}  // namespace

const TTypeInfo* TypeInfoOf(bool*) {
  static const TEnumTypeInfo Info = [] {
    TEnumTypeInfo I;
    // Ordinal returns only the base part, so it is assigned to the base of I. The limits 0 and 1
    // must match the positions in Names.
    static_cast<TOrdinalTypeInfo&>(I) = Ordinal(tkEnumeration, "Boolean", otUByte, 0, 1);
    I.Names = {"False", "True"};
    I.UnitName = "System";
    return I;
  }();
  return &Info;
}

// The static is built on the first call and its address stays the same, so a type can be
// recognised by its descriptor pointer, as FindIntConsts does.
#define QW_ORDINAL_INFO(CType, Kind, Name, OrdType, Min, Max)                    \
  const TTypeInfo* TypeInfoOf(CType*) {                                          \
    static const TOrdinalTypeInfo Info = Ordinal(Kind, Name, OrdType, Min, Max); \
    return &Info;                                                                \
  }
QW_ORDINAL_INFO(char, tkChar, "Char", otUByte, 0, 255)
QW_ORDINAL_INFO(char16_t, tkWChar, "WideChar", otUWord, 0, 65535)
QW_ORDINAL_INFO(std::int8_t, tkInteger, "ShortInt", otSByte, -128, 127)
QW_ORDINAL_INFO(std::uint8_t, tkInteger, "Byte", otUByte, 0, 255)
QW_ORDINAL_INFO(std::int16_t, tkInteger, "SmallInt", otSWord, -32768, 32767)
QW_ORDINAL_INFO(std::uint16_t, tkInteger, "Word", otUWord, 0, 65535)
QW_ORDINAL_INFO(std::int32_t, tkInteger, "Integer", otSLong, -2147483648LL, 2147483647LL)
QW_ORDINAL_INFO(std::uint32_t, tkInteger, "Cardinal", otULong, 0, 4294967295LL)
QW_ORDINAL_INFO(std::int64_t, tkInt64, "Int64", otSLong, INT64_MIN, INT64_MAX)
QW_ORDINAL_INFO(std::uint64_t, tkInt64, "UInt64", otULong, 0, INT64_MAX)
#undef QW_ORDINAL_INFO
// long long is a type of its own beside int64_t (long); both are Int64 to scripts and streams.
const TTypeInfo* TypeInfoOf(long long*) { return TypeInfoOf(static_cast<std::int64_t*>(nullptr)); }
const TTypeInfo* TypeInfoOf(unsigned long long*) { return TypeInfoOf(static_cast<std::uint64_t*>(nullptr)); }

// Fn is the whole function declarator, because TDateTime and Extended are reached through
// functions of their own and not through a TypeInfoOf overload.
#define QW_FLOAT_INFO(Fn, Name, FloatType)                     \
  const TTypeInfo* Fn {                                        \
    static const TFloatTypeInfo Info = Float(Name, FloatType); \
    return &Info;                                              \
  }
QW_FLOAT_INFO(TypeInfoOf(float*), "Single", ftSingle)
QW_FLOAT_INFO(TypeInfoOf(double*), "Double", ftDouble)
QW_FLOAT_INFO(TypeInfoOf(Currency*), "Currency", ftCurr)
QW_FLOAT_INFO(TypeInfoTDateTime(), "TDateTime", ftDouble)
QW_FLOAT_INFO(TypeInfoExtended(), "Extended", ftExtended)
#undef QW_FLOAT_INFO

const TTypeInfo* TypeInfoOf(AnsiString*) {
  static const TTypeInfo Info{tkLString, "string"};
  return &Info;
}

const TTypeInfo* TypeInfoOf(WideString*) {
  static const TTypeInfo Info{tkWString, "WideString"};
  return &Info;
}

const TTypeInfo* TypeInfoOf(Variant*) {
  static const TTypeInfo Info{tkVariant, "Variant"};
  return &Info;
}

// The names are views into NameList and are not copied, so that text must outlive the descriptor;
// QW_ENUM_INFO passes a string literal. A name's position is its value, which fits enumerations
// that count up from 0 without gaps.
const TEnumTypeInfo* NewEnumTypeInfo(const char* Name, const char* NameList, size_t Size, const char* UnitName) {
  auto Info = std::make_unique<TEnumTypeInfo>();
  Info->Kind = tkEnumeration;
  Info->Name = Name;
  Info->UnitName = UnitName;
  std::string_view Rest(NameList);
  while (!Rest.empty()) {
    size_t Comma = Rest.find(',');
    std::string_view Item = Trim(Rest.substr(0, Comma));
    // Blank items are dropped, so a trailing comma adds no name and shifts no value.
    if (!Item.empty()) Info->Names.push_back(Item);
    Rest = Comma == std::string_view::npos ? std::string_view() : Rest.substr(Comma + 1);
  }
  Info->OrdType = OrdTypeOfSize(Size);
  Info->MinValue = 0;
  // Three names give a maximum of 2; an empty list gives -1, a range that holds nothing.
  Info->MaxValue = Int64(Info->Names.size()) - 1;
  return Keep(std::move(Info));
}

const TSetTypeInfo* NewSetTypeInfo(const char* Name, const TTypeInfo* CompType) {
  auto Info = std::make_unique<TSetTypeInfo>();
  Info->Kind = tkSet;
  Info->Name = Name;
  Info->CompType = CompType;
  const TOrdinalTypeInfo* Comp = OrdinalData(CompType);
  // One bit is needed for each value from 0 to the maximum. Boolean needs 2 bits and gets otUByte,
  // an enumeration of 9 names needs 9 and gets otUWord, and an element type without ordinal data
  // is given 32 and so otULong.
  Int64 Bits = Comp ? Comp->MaxValue + 1 : 32;
  Info->OrdType = Bits <= 8 ? otUByte : Bits <= 16 ? otUWord : otULong;
  return Keep(std::move(Info));
}

const TOrdinalTypeInfo* NewIntegerTypeInfo(const char* Name, TOrdType OrdType, Int64 Min, Int64 Max) {
  return Keep(std::make_unique<TOrdinalTypeInfo>(Ordinal(tkInteger, Name, OrdType, Min, Max)));
}

const TMethodTypeInfo* NewMethodTypeInfo(const char* Name, std::string_view Declaration) {
  auto Info = std::make_unique<TMethodTypeInfo>();
  Info->Kind = tkMethod;
  Info->Name = Name;
  // If the text is malformed this raises before Keep is reached, and the unique_ptr frees the
  // unfinished descriptor.
  ParseMethodType(Declaration, *Info);
  return Keep(std::move(Info));
}

const TInterfaceTypeInfo* NewInterfaceTypeInfo(const char* Name, const TTypeInfo* Parent, const GUID& Guid,
                                               const char* UnitName) {
  auto Info = std::make_unique<TInterfaceTypeInfo>();
  Info->Kind = tkInterface;
  Info->Name = Name;
  Info->Parent = Parent;
  Info->Guid = Guid;
  // A GUID equal to a default-constructed one counts as having no id, which leaves the flag clear.
  Info->IntfFlags = Guid == GUID() ? 0 : Byte(1u << ifHasGuid);
  Info->UnitName = UnitName;
  return Keep(std::move(Info));
}

const TTypeInfo* TypeInfoIInterface() {
  static const TTypeInfo* const Info = NewInterfaceTypeInfo("IInterface", nullptr, IInterface::IID, "System");
  return Info;
}

// The casts rely on each descriptor's Kind matching the struct it was built as. tkSet is left out
// because TSetTypeInfo does not derive from TOrdinalTypeInfo.
const TOrdinalTypeInfo* OrdinalData(const TTypeInfo* Info) {
  if (!Info) return nullptr;
  switch (Info->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkInt64: return static_cast<const TOrdinalTypeInfo*>(Info);
    default: return nullptr;
  }
}

const TEnumTypeInfo* EnumData(const TTypeInfo* Info) {
  return Info && Info->Kind == tkEnumeration ? static_cast<const TEnumTypeInfo*>(Info) : nullptr;
}

AnsiString GetEnumName(const TTypeInfo* Info, Int64 Value) {
  if (const TEnumTypeInfo* E = EnumData(Info)) {
    // The range is checked while Value is still signed, so a negative value cannot turn into a
    // huge index.
    if (Value < 0 || Value >= Int64(E->Names.size())) return {};
    return AnsiString(E->Names[size_t(Value)]);
  }
  if (OrdinalData(Info)) return std::to_string(Value);
  return {};
}

// For an integer type the text "-1" also yields -1, so that answer alone does not tell a value
// from a failure.
Integer GetEnumValue(const TTypeInfo* Info, std::string_view Name) {
  if (const TEnumTypeInfo* E = EnumData(Info)) {
    for (size_t I = 0; I < E->Names.size(); ++I)
      if (SameName(E->Names[I], Name)) return Integer(I);
    return -1;
  }
  if (OrdinalData(Info)) {
    Integer Value = 0;
    std::string_view T = Trim(Name);
    auto [End, Err] = std::from_chars(T.data(), T.data() + T.size(), Value);
    // The whole trimmed text must be a number that fits: "12" gives 12, while "12x", "+5" and a
    // number too large for Integer fall through to -1.
    if (Err == std::errc() && End == T.data() + T.size()) return Value;
  }
  return -1;
}

AnsiString SetToString(const TTypeInfo* SetInfo, Int64 Value, bool Brackets) {
  const TTypeInfo* Comp =
      SetInfo && SetInfo->Kind == tkSet ? static_cast<const TSetTypeInfo*>(SetInfo)->CompType : nullptr;
  AnsiString Result;
  for (int I = 0; I < 64; ++I) {
    // The shift is done unsigned so that bit 63 is tested like the others. Value 5 has bits 0 and
    // 2 set, so it names elements 0 and 2.
    if (!(UInt64(Value) >> I & 1)) continue;
    if (!Result.empty()) Result += ',';
    Result += GetEnumName(Comp, I);
  }
  return Brackets ? "[" + Result + "]" : Result;
}

Int64 StringToSet(const TTypeInfo* SetInfo, std::string_view Text) {
  const TTypeInfo* Comp =
      SetInfo && SetInfo->Kind == tkSet ? static_cast<const TSetTypeInfo*>(SetInfo)->CompType : nullptr;
  std::string_view Rest = Trim(Text);
  // Each bracket is removed on its own, so "[a,b", "a,b]" and "[a,b]" read alike.
  if (!Rest.empty() && Rest.front() == '[') Rest.remove_prefix(1);
  if (!Rest.empty() && Rest.back() == ']') Rest.remove_suffix(1);
  Int64 Result = 0;
  while (!Rest.empty()) {
    size_t Comma = Rest.find(',');
    std::string_view Item = Trim(Rest.substr(0, Comma));
    // Rest moves on before Item is examined; otherwise the continue below would loop forever on a
    // blank item.
    Rest = Comma == std::string_view::npos ? std::string_view() : Rest.substr(Comma + 1);
    if (Item.empty()) continue;
    Integer Element = GetEnumValue(Comp, Item);
    // This catches unknown names (-1) as well as elements with no bit in an Int64. Without a set
    // descriptor Comp is null and any named item ends here.
    if (Element < 0 || Element > 63) throw EPropertyConvertError("Invalid property element: %s", {AnsiString(Item)});
    // The 1 is widened first because shifting a plain int would be undefined for high elements.
    // Elements 0 and 2 give 1 | 4 = 5, and a repeated name changes nothing.
    Result |= Int64(1) << Element;
  }
  return Result;
}

// ---------------------------------------------------------------------------------------
// Identifiers of integer types

namespace {

struct TIntConsts {
  const TTypeInfo* Type;
  TIdentToInt IdentToIntFn;
  TIntToIdent IntToIdentFn;
};

std::mutex IntConstsLock;
std::vector<TIntConsts>& IntConsts() {
  static std::vector<TIntConsts> List;
  return List;
}

// Types are compared by descriptor address, not by name, and the search runs in order of
// registration.
const TIntConsts* FindIntConsts(const TTypeInfo* Type) {
  std::lock_guard Guard(IntConstsLock);
  for (const TIntConsts& C : IntConsts())
    if (C.Type == Type) return &C;
  return nullptr;
}

}  // namespace

// Nothing checks for an earlier entry: a second registration of the same type is stored, but
// lookups keep finding the first.
void RegisterIntegerConsts(const TTypeInfo* IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
  std::lock_guard Guard(IntConstsLock);
  IntConsts().push_back({IntegerType, IdentToIntFn, IntToIdentFn});
}

TIdentToInt FindIdentToInt(const TTypeInfo* IntegerType) {
  const TIntConsts* C = FindIntConsts(IntegerType);
  return C ? C->IdentToIntFn : nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* IntegerType) {
  const TIntConsts* C = FindIntConsts(IntegerType);
  return C ? C->IntToIdentFn : nullptr;
}

// Int is written only on success, so the caller's value survives a failed lookup.
bool IdentToInt(std::string_view Ident, Integer& Int, std::span<const TIdentMapEntry> Map) {
  for (const TIdentMapEntry& E : Map)
    if (SameName(E.Name, Ident)) {
      Int = E.Value;
      return true;
    }
  return false;
}

// When several names share a value the first in Map wins, so the map's order decides which
// identifier is shown. Ident is untouched on failure.
bool IntToIdent(Integer Int, AnsiString& Ident, std::span<const TIdentMapEntry> Map) {
  for (const TIdentMapEntry& E : Map)
    if (E.Value == Int) {
      Ident = E.Name;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------
// Method types as Pascal text

namespace {

// Splits a declaration into tokens and holds the current one; an empty token means the end. Tokens
// are views into the text given, which must outlive the lexer and any token taken from it.
class TSignatureLexer {
public:
  explicit TSignatureLexer(std::string_view Text) : FText(Text) { Next(); }

  std::string_view Token() const { return FToken; }
  bool Is(std::string_view S) const { return SameName(FToken, S); }
  bool AtEnd() const { return FToken.empty(); }

  // A token is a run of identifier characters, with dots joined in so that "System.TObject" stays
  // whole, or else one single character. "(var Key: Char)" yields "(", "var", "Key", ":", "Char"
  // and ")".
  void Next() {
    while (FPos < FText.size() && Byte(FText[FPos]) <= ' ') ++FPos;
    size_t Start = FPos;
    if (FPos >= FText.size()) {
      FToken = {};
      return;
    }
    char C = FText[FPos];
    if (IsIdentChar(C)) {
      while (FPos < FText.size() && (IsIdentChar(FText[FPos]) || FText[FPos] == '.')) ++FPos;
    } else {
      ++FPos;
    }
    FToken = FText.substr(Start, FPos - Start);
  }

  std::string_view Ident() {
    // AtEnd comes first because an empty token has no first character. Digits may start a token
    // but not an identifier.
    if (AtEnd() || !IsIdentChar(FToken[0]) || (FToken[0] >= '0' && FToken[0] <= '9')) Fail("Identifier expected");
    std::string_view Result = FToken;
    Next();
    return Result;
  }

  void Expect(std::string_view S) {
    if (!Is(S)) Fail("'" + std::string(S) + "' expected");
    Next();
  }

  // Consumes the token only when it matches, so the parser can try alternatives one after another
  // without backing up.
  bool Accept(std::string_view S) {
    if (!Is(S)) return false;
    Next();
    return true;
  }

  [[noreturn]] void Fail(const std::string& What) const {
    throw EParserError("%s in method type \"%s\"", {What, AnsiString(FText)});
  }

private:
  static bool IsIdentChar(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
  }

  std::string_view FText;
  size_t FPos = 0;
  std::string_view FToken;
};

}  // namespace

// Results are written into Info as they are read, so after an exception it may be partly filled.
// Its Name and Kind are left alone.
void ParseMethodType(std::string_view Text, TMethodTypeInfo& Info) {
  TSignatureLexer Lex(Text);
  bool IsClass = Lex.Accept("class");
  bool IsFunction = false;
  if (Lex.Accept("procedure")) {
    Info.MethodKind = IsClass ? mkClassProcedure : mkProcedure;
  } else if (Lex.Accept("function")) {
    Info.MethodKind = IsClass ? mkClassFunction : mkFunction;
    IsFunction = true;
  } else if (!IsClass && Lex.Accept("constructor")) {
    Info.MethodKind = mkConstructor;
  } else if (!IsClass && Lex.Accept("destructor")) {
    Info.MethodKind = mkDestructor;
  } else {
    Lex.Fail("'procedure' or 'function' expected");
  }
  // Info may hold an earlier signature, and the parameters below are appended.
  Info.Params.clear();
  Info.ResultType.clear();
  if (Lex.Accept("(")) {
    while (!Lex.Is(")")) {
      TParamFlags Flags = 0;
      if (Lex.Accept("var")) Flags = ParamFlag(pfVar);
      else if (Lex.Accept("const")) Flags = ParamFlag(pfConst);
      else if (Lex.Accept("out")) Flags = ParamFlag(pfOut);
      // Names come before their shared type, so a group is stored untyped and completed from First
      // on. In "(X, Y: Integer; const S: string)" the first group fills entries 0 and 1, and the
      // second starts at 2.
      size_t First = Info.Params.size();
      do {
        TParamInfo Param;
        Param.Flags = Flags;
        Param.Name = Lex.Ident();
        Info.Params.push_back(std::move(Param));
      } while (Lex.Accept(","));
      if (Lex.Accept(":")) {
        TParamFlags More = 0;
        if (Lex.Accept("array")) {
          Lex.Expect("of");
          More = ParamFlag(pfArray);
        }
        std::string TypeName(Lex.Ident());
        for (size_t I = First; I < Info.Params.size(); ++I) {
          Info.Params[I].Flags |= More;
          Info.Params[I].TypeName = TypeName;
        }
      } else if (!(Flags & (ParamFlag(pfVar) | ParamFlag(pfConst) | ParamFlag(pfOut)))) {
        Lex.Fail("':' expected");  // only var, const and out parameters may be untyped
      }
      // Without a semicolon the list must close. With one, the loop condition looks again, so a
      // semicolon just before ")" is accepted.
      if (!Lex.Accept(";")) break;
    }
    Lex.Expect(")");
  }
  if (IsFunction) {
    Lex.Expect(":");
    Info.ResultType = Lex.Ident();
  }
  if (Lex.Accept("of")) Lex.Expect("object");
  while (Lex.Accept(";")) {
    if (Lex.Accept("safecall")) {
      // Only a plain procedure or function has a safecall kind; other kinds accept the word and
      // stay as they are.
      if (Info.MethodKind == mkProcedure) Info.MethodKind = mkSafeProcedure;
      else if (Info.MethodKind == mkFunction) Info.MethodKind = mkSafeFunction;
    } else if (!Lex.AtEnd()) {
      Lex.Ident();  // other calling conventions change nothing here
    }
  }
  if (!Lex.AtEnd()) Lex.Fail("End of declaration expected");
}

AnsiString MethodTypeToText(const TMethodTypeInfo& Info) {
  // Indexed by TMethodKind, so the order must follow that enumeration. The last two entries are
  // the safecall kinds, whose directive is appended at the end.
  static const char* const Kinds[] = {"procedure",       "function",       "constructor", "destructor",
                                      "class procedure", "class function", "procedure",   "function"};
  AnsiString Result = Kinds[Info.MethodKind];
  if (!Info.Params.empty()) {
    Result += '(';
    for (size_t I = 0; I < Info.Params.size(); ++I) {
      // Each parameter is written with its own modifier and type, so a parsed "X, Y: Integer"
      // comes back as "X: Integer; Y: Integer".
      const TParamInfo& P = Info.Params[I];
      if (I) Result += "; ";
      if (P.Flags & ParamFlag(pfVar)) Result += "var ";
      else if (P.Flags & ParamFlag(pfConst)) Result += "const ";
      else if (P.Flags & ParamFlag(pfOut)) Result += "out ";
      Result += P.Name;
      // An untyped parameter has an empty TypeName and is written as its modifier and name alone,
      // which ParseMethodType accepts.
      if (!P.TypeName.empty()) {
        Result += ": ";
        if (P.Flags & ParamFlag(pfArray)) Result += "array of ";
        Result += P.TypeName;
      }
    }
    Result += ')';
  }
  if (!Info.ResultType.empty()) Result += ": " + Info.ResultType;
  // Written for every method type, even when the parsed declaration left out the optional "of
  // object".
  Result += " of object";
  if (Info.MethodKind == mkSafeProcedure || Info.MethodKind == mkSafeFunction) Result += "; safecall";
  return Result;
}

}  // namespace qw
