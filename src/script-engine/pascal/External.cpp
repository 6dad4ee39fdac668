/*
 * Lets a script call C routines of shared libraries: a Pascal declaration is parsed into a method
 * description, checked against what libffi can call here, and kept with a prepared call interface.
 * A table of type names, filled on demand, links both halves, giving the parser a type entry and
 * the launcher a native kind for the same name. LoadExternalProc joins the steps: it fills the
 * table if there is none, finds the routine's address, builds the launcher and binds it to its
 * library. A call then turns script values into native slots, runs the routine and copies var
 * results and the return value back.
 */
#include "script-engine/pascal/External.h"

#include <ffi.h>

#include <cstring>
#include <mutex>

#include "base/Exceptions.h"
#include "base/OnDemandLibrary.h"
#include "base/Format.h"
#include "base/Modules.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/pascal/Builtins.h"
#include "script-engine/parser/Parser.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw {

QW_CLASS_IMPL(TExternalMethodInfo, "dcExternal")
QW_CLASS_IMPL(TDCExternalProcLauncher, "dcExternal")

bool ScriptExternalCalls = true;

namespace {

// libffi, opened by the first call of an external routine (or the first that is prepared).
#define QW_FFI_FUNCTIONS(X, L) \
  X(L, ffi_call) \
  X(L, ffi_prep_cif) \
  X(L, ffi_type_double) \
  X(L, ffi_type_float) \
  X(L, ffi_type_pointer) \
  X(L, ffi_type_sint16) \
  X(L, ffi_type_sint32) \
  X(L, ffi_type_sint64) \
  X(L, ffi_type_sint8) \
  X(L, ffi_type_uint16) \
  X(L, ffi_type_uint32) \
  X(L, ffi_type_uint64) \
  X(L, ffi_type_uint8) \
  X(L, ffi_type_void)
extern TOnDemandLibrary LibFfi;
QW_ON_DEMAND_TABLE(LibFfi, QW_FFI_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibFfi, QW_FFI_FUNCTIONS, QW_LIBFFI_SONAME, "Calls of external routines")

// --- Type names --------------------------------------------------------------------------------

struct TExternalType {
  // Entry describes the type to the script engine, while Kind decides the libffi type and the
  // conversion code. They may differ in width or meaning: BOOL has the Integer entry but the
  // LongBool kind, so a script's true crosses as -1.
  TTypeEntry Entry;
  TNativeKind Kind;
};

// Lock guards both members below. The making and deleting of the table itself is guarded by
// TableCreation, because a lock inside the table cannot protect the table's own lifetime.
struct TTypeTable {
  std::mutex Lock;
  TNameMap<TExternalType> Names;
  // Each key is allocated on its own so that its characters stay put when the vector grows.
  // Strings held directly in the vector could move and leave the map's views dangling.
  std::vector<std::unique_ptr<AnsiString>> Keys;  // the map's keys point into these
};

// Returns a reference to the pointer, so the same accessor serves to test, set and clear it.
TTypeTable*& TypeTable() {
  static TTypeTable* Table = nullptr;
  return Table;
}

// Null both for an unknown name and while no table exists. The lock is released on return, so the
// result stays usable only as long as its entry does, and FreeExternalTypeNames destroys them all.
const TExternalType* FindType(std::string_view Name) {
  TTypeTable* T = TypeTable();
  if (!T) return nullptr;
  std::lock_guard G(T->Lock);
  auto It = T->Names.find(Name);
  return It == T->Names.end() ? nullptr : &It->second;
}

}  // namespace

static std::mutex TableCreation;

// The three spans are read in parallel and the shortest one sets how many names are added. The
// table is made here if needed, under a lock of its own that is released before the names go in.
void RegisterTypeNames(std::span<const char* const> Names, std::span<const TTypeEntry> Entries,
                       std::span<const TNativeKind> Kinds) {
  {
    std::lock_guard G(TableCreation);
    if (!TypeTable()) TypeTable() = new TTypeTable;
  }
  TTypeTable& T = *TypeTable();
  std::lock_guard G(T.Lock);
  for (size_t I = 0; I < Names.size() && I < Entries.size() && I < Kinds.size(); ++I) {
    // The first registration of a name wins: a later one changes neither its entry nor its kind,
    // and registering the same set twice is harmless.
    if (T.Names.contains(Names[I])) continue;
    T.Keys.push_back(std::make_unique<AnsiString>(Names[I]));
    T.Names.emplace(std::string_view(*T.Keys.back()), TExternalType{Entries[I], Kinds[I]});
  }
}

void RegisterExternalTypeNames() {
  using K = TNativeKind;
  // Handles are numbers as wide as an address here.
  const TTypeEntry Handle = TE<UInt64>();
  const TTypeEntry Int = TE<Integer>(), Card = TE<Cardinal>();
  struct TGroup {
    std::vector<const char*> Names;
    TTypeEntry Entry;
    TNativeKind Kind;
  };
  // Each row gives one entry and one kind to a set of synonyms. A Refused row lets a declaration
  // parse and leaves the rejection to the launcher, which can then name the parameter: Variant is
  // a known type here, yet the constructor refuses it.
  const TGroup Groups[] = {
      {{"PChar", "PAnsiChar"}, tePChar, K::PChar},
      {{"PWideChar"}, tePWideChar, K::PWideChar},
      {{"Array of const"}, teConstArray, K::Refused},
      {{"Pointer"}, tePointer, K::Pointer},
      {{"Byte", "UCHAR", "LOBYTE"}, TE<Byte>(), K::UInt8},
      {{"Word", "LANGID", "SECURITY_DESCRIPTOR_CONTROL", "LOWORD", "ATOM", "TAtom", "COLOR16"}, TE<Word>(), K::UInt16},
      {{"ShortInt"}, TE<std::int8_t>(), K::Int8},
      {{"SHORT"}, TE<std::int16_t>(), K::Int16},
      {{"LongWord",
        "Cardinal",
        "DWORD",
        "UINT",
        "ULONG",
        "LCID",
        "THandle",
        "SID_NAME_USE",
        "AUDIT_EVENT_TYPE",
        "SECURITY_INFORMATION",
        "HGLOBAL",
        "HLOCAL",
        "HINST",
        "HMODULE",
        "HRSRC",
        "HFILE",
        "COLORREF",
        "TColorRef",
        "HDWP",
        "HELPPOLY",
        "LCTYPE",
        "CALTYPE",
        "CALID",
        "REGSAM",
        "ACCESS_MASK"},
       Card,
       K::UInt32},
      {{"Integer", "WPARAM", "LPARAM", "LRESULT", "LCSCSTYPE", "LCSGAMUTMATCH", "FXPT16DOT16", "FXPT2DOT30"},
       Int,
       K::Int32},
      {{"LONGLONG", "TLargeInteger"}, TE<Int64>(), K::Int64},
      {{"BOOL"}, Int, K::LongBool},
      {{"SECURITY_CONTEXT_TRACKING_MODE", "Boolean"}, TE(BooleanTypeInfo()), K::Boolean},
      {{"HWND",  "HHOOK", "HGDIOBJ",      "HACCEL", "HBITMAP", "HBRUSH", "HCOLORSPACE", "HDC",
        "HGLRC", "HDESK", "HENHMETAFILE", "HFONT",  "HICON",   "HMENU",  "HMETAFILE",   "HPALETTE",
        "HPEN",  "HRGN",  "HSTR",         "HTASK",  "HWINSTA", "HKL",    "HKEY",        "HCURSOR"},
       Handle,
       K::UInt64},
      {{"TAclInformationClass", "TTokenType", "TTokenInformationClass", "_GET_FILEEX_INFO_LEVELS",
        "TGetFileExInfoLevels", "GET_FILEEX_INFO_LEVELS", "_FINDEX_INFO_LEVELS", "TFindexInfoLevels",
        "FINDEX_INFO_LEVELS", "_FINDEX_SEARCH_OPS", "TFindexSearchOps", "FINDEX_SEARCH_OPS"},
       Int,
       K::Int32},
      {{"TComStateFlag", "TOwnerDrawState"}, Int, K::Int32},
      {{"TComStateFlags"}, Card, K::UInt32},
      {{"WCHAR", "WideChar"}, TE<char16_t>(), K::UInt16},
      {{"Char"}, TE<char>(), K::UInt8},
      {{"ShortString", "String", "AnsiString"}, TE<AnsiString>(), K::String},
      {{"WideString"}, TE<WideString>(), K::WideString},
      {{"Single"}, TE<float>(), K::Single},
      {{"Double"}, TE<double>(), K::Double},
      {{"Extended"}, TE(TypeInfoExtended()), K::Double},
      {{"Currency"}, TE<Currency>(), K::Currency},
      {{"TDateTime"}, TE(TypeInfoTDateTime()), K::Double},
      {{"Variant", "OleVariant"}, TE<Variant>(), K::Refused},
      {{"TObject"}, TE<TObject*>(), K::Refused},
      {{"IUnknown"}, TE(TypeInfoIInterface()), K::Refused},
  };
  for (const TGroup& G : Groups) {
    std::vector<TTypeEntry> Entries(G.Names.size(), G.Entry);
    std::vector<TNativeKind> Kinds(G.Names.size(), G.Kind);
    RegisterTypeNames(G.Names, Entries, Kinds);
  }
}

// The entry belongs to the table, so a caller that keeps it must copy it, as the declaration
// parser does.
const TTypeEntry* LookupTypeByName(std::string_view Name) {
  const TExternalType* T = FindType(Name);
  return T ? &T->Entry : nullptr;
}

TNativeKind NativeKindOfName(std::string_view Name) {
  const TExternalType* T = FindType(Name);
  return T ? T->Kind : TNativeKind::None;
}

// Pointers obtained from LookupTypeByName end here. Finished launchers do not look names up again,
// since they hold their own list of kinds. A later registration starts a new table.
void FreeExternalTypeNames() {
  std::lock_guard G(TableCreation);
  delete TypeTable();
  TypeTable() = nullptr;
}

// --- The declaration parser --------------------------------------------------------------------

std::unique_ptr<TExternalMethodInfo> ParseRoutineDeclaration(std::string_view Text) {
  // No routine name may stand after the keyword: "function(X: Integer): Integer; cdecl" parses,
  // while "function Foo(X: Integer)" fails at Foo. Even a bare "procedure" needs a following "(",
  // ":" or ";".
  auto Info = std::make_unique<TExternalMethodInfo>();
  Info->Kind = mkiRoutine;
  // Without a directive the routine is called in the platform's C convention, the one this
  // machine has, so that declarations written without one work unchanged.
  Info->CallConv = cvCdecl;
  TStringList Lines;
  Lines.Add(AnsiString(Text));
  TDelphiParser P;
  P.SetStrings(&Lines);
  P.NextNonCommentToken();
  bool IsFunction = P.IsKeyword(kwFunction);
  if (!IsFunction && !P.IsKeyword(kwProcedure))
    throw Exception(Format("%s expected but %s found", {"PROCEDURE or FUNCTION", P.GetTokenText()}));
  P.NextNonCommentToken();
  if (!P.IsSymbol('(') && !P.IsSymbol(':') && !P.IsSymbol(';'))
    P.ErrorFmt("%s expected but %s found", {"'(', ':' or ';'", P.GetTokenText()});

  if (P.IsSymbol('(')) {
    // These four variables describe the parameter group being read. Names starts at 1 and each
    // comma adds one, so "A, B: Integer" reaches the type with Names = 2 and yields two
    // parameters.
    Byte Kind = pkValue;
    Integer Names = 1;
    AnsiString TypeName;
    bool Pending = false;
    // Adds the group read so far, one descriptor per name, and resets the state. It does nothing
    // unless Pending is set, which is why it can run after the type, again at ";" and once more
    // after the loop without adding a parameter twice.
    auto AddGroup = [&] {
      if (!Pending) return;
      const TTypeEntry* Entry = nullptr;
      if (!TypeName.empty() && !(Entry = LookupTypeByName(TypeName)))
        throw Exception(Format("Unknown type: %s", {TypeName}));
      // Only var and out go by reference; a const parameter is passed like a value.
      const Byte Flags = (Kind & (pkVar | pkOut)) ? cParamByRef : 0;
      for (Integer I = 0; I < Names; ++I) {
        ++Info->ParamCount;
        TParamDescriptor& D = Info->Params.emplace_back();
        if (Entry) {
          InitParamDescriptor(GetTypeConverter(*Entry), D, Flags, Info->StackSize, *Entry);
        } else {
          // An untyped parameter has no converter to size it, so it is entered by hand as 4 bytes.
          // The launcher does not use these sizes; it works from the kinds and type names below.
          D.Size = 4;
          D.Flags = Flags;
          Info->StackSize += 4;
        }
        // These three lists grow together, so one index finds a parameter's kind, type name and
        // entry.
        Info->ParamKinds.push_back(Kind);
        Info->ParamTypeNames.push_back(TypeName);
        Info->ParamTypes.push_back(Entry ? *Entry : teNone);
      }
      Kind = pkValue;
      Names = 1;
      TypeName.clear();
      Pending = false;
    };
    for (;;) {
      P.NextNonCommentToken();
      if (P.IsEOF() || P.IsSymbol(')')) break;
      if (P.IsKeyword(kwVar) || P.IsKeyword(kwOut) || P.IsKeyword(kwConst)) {
        Kind = P.IsKeyword(kwVar) ? pkVar : P.IsKeyword(kwOut) ? pkOut : pkConst;
        // Set already at the keyword, because an untyped parameter such as "var Buf" never reaches
        // a colon and would otherwise be dropped.
        Pending = true;
      } else if (P.IsSymbol(':')) {
        Pending = true;
        P.NextNonCommentToken();
        if (P.IsKeyword(kwArray)) {
          // The flag is added to the kind already read: "const A: array of Integer" gives 2 | 4 =
          // 6. The type name becomes that of the element, or "Array of Const", which the table
          // finds regardless of letter case.
          Kind |= pkOpenArray;
          P.NextNonCommentToken();  // of
          P.NextNonCommentToken();
          TypeName = P.IsKeyword(kwConst) ? AnsiString("Array of Const") : P.GetTokenText();
        } else {
          TypeName = P.GetTokenText();
        }
        // The default is skipped up to the ";" or ")" that ends it. In "(A: Integer = 5; B:
        // Integer)" the skip stops at ";", A is added and the loop goes on with B. If it stops at
        // ")" or at the end of the text, the list is over and the loop must be left here, as its
        // closing token is already consumed.
        if (P.PeekNonCommentTokenString() == "=") {  // a default value is not kept
          do P.NextNonCommentToken();
          while (!P.IsEOF() && !P.IsSymbol(';') && !P.IsSymbol(')'));
          AddGroup();
          if (!P.IsSymbol(';')) break;
        } else {
          AddGroup();
        }
      } else if (P.IsSymbol(';')) {
        AddGroup();
      } else if (P.IsSymbol(',')) {
        ++Names;
      }
    }
    // Catches a last group that had no type, such as "(var Buf)", where ")" ended the loop before
    // anything added it.
    AddGroup();
    P.NextNonCommentToken();
  }

  if (P.IsSymbol(':')) {
    if (!IsFunction) P.ErrorFmt("Procedure can't have a result type", {});
    P.NextNonCommentToken();
    const AnsiString Name = P.GetTokenText();
    const TTypeEntry* Entry = LookupTypeByName(Name);
    if (!Entry) P.ErrorFmt("Unknown type: %s", {Name});
    Info->ResultType = *Entry;
    Info->ResultTypeName = Name;
    P.NextNonCommentToken();
  }
  // Reads all remaining tokens and skips those it does not know. If several conventions are given,
  // the last one counts. "of" alone marks a method type; the word after it is not checked.
  for (; !P.IsEOF(); P.NextNonCommentToken()) {
    if (P.IsKeyword(kwCdecl)) Info->CallConv = cvCdecl;
    else if (P.IsKeyword(kwPascal)) Info->CallConv = cvPascal;
    else if (P.IsKeyword(kwRegister)) Info->CallConv = cvRegister;
    else if (P.IsKeyword(kwStdcall)) Info->CallConv = cvStdCall;
    else if (P.IsKeyword(kwSafecall)) Info->CallConv = cvSafeCall;
    else if (P.IsKeyword(kwOf)) Info->OfObject = true;
  }
  return Info;
}

// --- The launcher ------------------------------------------------------------------------------

namespace {

// Null means the kind cannot cross to native code, and the constructor relies on that to reject
// None and Refused. Strings map to a pointer because a copy's address is passed, and Currency to a
// 64-bit integer because its raw value is.
ffi_type* FfiTypeOf(TNativeKind Kind) {
  switch (Kind) {
    case TNativeKind::Int8: return &ffi_type_sint8;
    case TNativeKind::UInt8:
    case TNativeKind::Boolean: return &ffi_type_uint8;
    case TNativeKind::Int16: return &ffi_type_sint16;
    case TNativeKind::UInt16: return &ffi_type_uint16;
    case TNativeKind::Int32:
    case TNativeKind::LongBool: return &ffi_type_sint32;
    case TNativeKind::UInt32: return &ffi_type_uint32;
    case TNativeKind::Int64:
    case TNativeKind::Currency: return &ffi_type_sint64;
    case TNativeKind::UInt64: return &ffi_type_uint64;
    case TNativeKind::Single: return &ffi_type_float;
    case TNativeKind::Double: return &ffi_type_double;
    case TNativeKind::PChar:
    case TNativeKind::PWideChar:
    case TNativeKind::Pointer:
    case TNativeKind::String:
    case TNativeKind::WideString: return &ffi_type_pointer;
    default: return nullptr;
  }
}

// Depends on the order of TNativeKind: everything from Int8 to LongBool, floating-point numbers,
// Currency and Boolean included, counts as a number. A new kind placed inside that range becomes
// legal for var parameters and needs cases in StoreNumber and LoadNumber.
bool IsNumeric(TNativeKind Kind) { return Kind >= TNativeKind::Int8 && Kind <= TNativeKind::LongBool; }

const char* ConventionName(Byte Code) {
  switch (Code) {
    case cvRegister: return "register";
    case cvPascal: return "pascal";
    case cvStdCall: return "stdcall";
    case cvSafeCall: return "safecall";
    default: return "cdecl";
  }
}

/// One native value: the slot libffi reads (and, for a var parameter, the routine writes).
union TNativeSlot {
  std::int64_t I64;
  std::uint64_t U64;
  double D;
  float F;
  void* P;
  Byte Bytes[8];
};

// Clears the whole slot, then puts the value at its start in the exact width libffi reads for that
// kind. Integers that do not fit are cut to their low bits without an error: 300 stored as UInt8
// becomes 44, and -1 becomes 255.
void StoreNumber(TNativeKind Kind, const Variant& V, TNativeSlot& S) {
  S.U64 = 0;
  switch (Kind) {
    case TNativeKind::Int8: {
      std::int8_t X = std::int8_t(V.AsInt64());
      std::memcpy(&S, &X, 1);
      break;
    }
    case TNativeKind::UInt8: {
      std::uint8_t X = std::uint8_t(V.AsInt64());
      std::memcpy(&S, &X, 1);
      break;
    }
    case TNativeKind::Int16: {
      std::int16_t X = std::int16_t(V.AsInt64());
      std::memcpy(&S, &X, 2);
      break;
    }
    case TNativeKind::UInt16: {
      std::uint16_t X = std::uint16_t(V.AsInt64());
      std::memcpy(&S, &X, 2);
      break;
    }
    case TNativeKind::Int32: {
      std::int32_t X = std::int32_t(V.AsInt64());
      std::memcpy(&S, &X, 4);
      break;
    }
    case TNativeKind::UInt32: {
      std::uint32_t X = std::uint32_t(V.AsInt64());
      std::memcpy(&S, &X, 4);
      break;
    }
    case TNativeKind::LongBool: {
      std::int32_t X = V.AsBoolean() ? -1 : 0;
      std::memcpy(&S, &X, 4);
      break;
    }
    case TNativeKind::Boolean: S.Bytes[0] = V.AsBoolean() ? 1 : 0; break;
    case TNativeKind::Int64: S.I64 = V.AsInt64(); break;
    case TNativeKind::UInt64: S.U64 = std::uint64_t(V.AsInt64()); break;
    case TNativeKind::Currency: S.I64 = V.AsCurrency().Raw(); break;
    case TNativeKind::Single: S.F = float(V.AsDouble()); break;
    case TNativeKind::Double: S.D = V.AsDouble(); break;
    default: break;
  }
}

/// The script value of a native number; Wide tells a 64-bit return register (libffi widens
/// small integer results to a whole register).
Variant LoadNumber(TNativeKind Kind, const void* P, bool Wide) {
  // The argument serves only to choose the type. A wide source is read as 8 bytes and cut down, so
  // an Int8 result of -1 held as a full register of one bits comes out as -1 again; otherwise just
  // the type's own bytes are read.
  auto Get = [&](auto X) {
    if (Wide) {
      std::uint64_t R;
      std::memcpy(&R, P, 8);
      return decltype(X)(R);
    }
    std::memcpy(&X, P, sizeof X);
    return X;
  };
  switch (Kind) {
    case TNativeKind::Int8: return Variant(Integer(Get(std::int8_t{})));
    case TNativeKind::UInt8: return Variant(Integer(Get(std::uint8_t{})));
    case TNativeKind::Int16: return Variant(Integer(Get(std::int16_t{})));
    case TNativeKind::UInt16: return Variant(Integer(Get(std::uint16_t{})));
    case TNativeKind::Int32: return Variant(Integer(Get(std::int32_t{})));
    case TNativeKind::UInt32: return Variant(Cardinal(Get(std::uint32_t{})));
    case TNativeKind::LongBool: return Variant(Get(std::int32_t{}) != 0);
    case TNativeKind::Boolean: return Variant((Get(std::uint8_t{}) & 0xFF) != 0);
    case TNativeKind::Int64: return Variant(Int64(Get(std::int64_t{})));
    // Values above the Int64 maximum reach the script as negative numbers. StoreNumber casts them
    // back, so the 64 bits survive a round trip.
    case TNativeKind::UInt64: return Variant(Int64(Get(std::uint64_t{})));
    case TNativeKind::Currency: return Variant(Currency::FromRaw(Int64(Get(std::int64_t{}))));
    case TNativeKind::Single: {
      float F;
      std::memcpy(&F, P, 4);
      return Variant(double(F));
    }
    case TNativeKind::Double: {
      double D;
      std::memcpy(&D, P, 8);
      return Variant(D);
    }
    default: return Variant();
  }
}

/// The address a PChar, PWideChar, Pointer or untyped argument passes: nil, a script's memory
/// block, or (Pointer and untyped only) a script object; never a number taken as an address.
void* AddressArgument(const Variant& V, bool AllowObject) {
  // Each case either returns or ends at the throw below, which therefore also handles an object
  // where AllowObject is false and text passed to a Pointer parameter.
  switch (V.Type()) {
    case varNull:
    case varEmpty: return nullptr;
    case varDispatch:
      if (AllowObject) return VariantToPointer(V);
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: {
      const Int64 H = V.AsInt64();
      if (H == 0) return nullptr;
      // The range is tested before the cast to Integer, since 4294967297 would otherwise shrink to
      // 1 and could match an unrelated block.
      if (H < 0 || H > std::numeric_limits<Integer>::max() || !IsScriptBlock(Integer(H)))
        throw EScriptError("%d is not a memory block of the script", {H});
      std::span<Byte> B = ScriptBlock(Integer(H));
      return B.data();
    }
    default: break;
  }
  throw EScriptError("A value of this type cannot be passed as an address");
}

}  // namespace

// Defined here so that the header does not need ffi.h. The prepared ffi_cif keeps pointers to the
// ArgTypes array and to ResultType, so neither may change once ffi_prep_cif has run.
struct TDCExternalProcLauncher::TCif {
  ffi_cif Cif{};
  std::vector<ffi_type*> ArgTypes;
  ffi_type* ResultType = &ffi_type_void;
  std::vector<TNativeKind> Kinds;
  TNativeKind ResultKind = TNativeKind::None;
  /// The script library the routine comes from (0: none), checked on every call.
  Int64 Library = 0;
  // The module seen at binding time. Call compares it with what the library number names now, so a
  // freed library, or another one under the same number, is noticed.
  HMODULE Module = nullptr;
};

// Does all checks that depend on the declaration alone, so Call only has to deal with the values.
// A throw at any point leaves nothing behind, because both members are owned by smart pointers.
TDCExternalProcLauncher::TDCExternalProcLauncher(void* Address, std::string_view Declaration)
    : FInfo(ParseRoutineDeclaration(Declaration)), FCif(std::make_unique<TCif>()) {
  FInfo->Code = Address;
  TExternalMethodInfo& M = *FInfo;
  if (M.CallConv != cvCdecl)
    throw EScriptError("The calling convention %s does not exist on this machine: declare the routine cdecl",
                       {AnsiString(ConventionName(M.CallConv))});
  if (M.OfObject) throw EScriptError("A routine of an outside library cannot be a method (of object)");
  for (Integer I = 0; I < M.ParamCount; ++I) {
    const Byte Kind = M.ParamKinds[size_t(I)];
    const AnsiString& Name = M.ParamTypeNames[size_t(I)];
    // An untyped parameter counts as a Pointer. It passes the address of a block or object
    // directly, without the extra level of indirection a var number gets.
    TNativeKind Native = Name.empty() ? TNativeKind::Pointer : NativeKindOfName(Name);
    // Tested before the type, because the element type alone may look acceptable: "array of
    // Integer" arrives here with the kind Int32.
    if (Kind & pkOpenArray)
      throw EScriptError("Parameter %d: open arrays cannot be passed to an outside routine", {I + 1});
    if (!FfiTypeOf(Native))
      throw EScriptError("Parameter %d: the type %s cannot be passed to an outside routine", {I + 1, Name});
    const bool ByRef = (Kind & (pkVar | pkOut)) != 0;
    // Call writes back through LoadNumber, which handles numbers only, so "var S: String" is
    // refused. Untyped parameters are exempt, as they have nothing to write back.
    if (ByRef && !Name.empty() && !IsNumeric(Native))
      throw EScriptError("Parameter %d: only numbers can be var or out parameters of an outside routine", {I + 1});
    // For a var number the two lists differ on purpose: Kinds keeps Int32, say, while ArgTypes
    // says pointer. Call recognises by-reference parameters by that pair.
    FCif->Kinds.push_back(Native);
    FCif->ArgTypes.push_back(ByRef ? &ffi_type_pointer : FfiTypeOf(Native));
  }
  if (M.ResultType != teNone) {
    FCif->ResultKind = NativeKindOfName(M.ResultTypeName);
    // A string result is taken as a pointer to NUL-terminated text, which Call copies. Pointer is
    // refused just below, as an address has no script value to become.
    if (FCif->ResultKind == TNativeKind::String) FCif->ResultKind = TNativeKind::PChar;
    if (FCif->ResultKind == TNativeKind::WideString) FCif->ResultKind = TNativeKind::PWideChar;
    if (FCif->ResultKind == TNativeKind::Pointer || !FfiTypeOf(FCif->ResultKind))
      throw EScriptError("The result type %s cannot come back from an outside routine", {M.ResultTypeName});
    FCif->ResultType = FfiTypeOf(FCif->ResultKind);
  }
  // Must come after the loop, since libffi stores the address of the ArgTypes data and a further
  // push_back could move it.
  if (ffi_prep_cif(&FCif->Cif, FFI_DEFAULT_ABI, unsigned(FCif->ArgTypes.size()), FCif->ResultType,
                   FCif->ArgTypes.data()) != FFI_OK)
    throw EScriptError("The routine's declaration cannot be called on this machine");
}

// Defaulted here rather than in the header because deleting TCif needs its full definition.
TDCExternalProcLauncher::~TDCExternalProcLauncher() = default;

// A launcher that is never bound keeps library number 0, and Call then skips the library check.
// Binding does not keep the library loaded.
void TDCExternalProcLauncher::BindLibrary(Int64 Library, HMODULE Module) {
  FCif->Library = Library;
  FCif->Module = Module;
}

// Result is cleared first, so it is empty after any error. Arguments are converted before the
// routine runs; if one conversion fails, the routine is not called and no argument is changed.
void TDCExternalProcLauncher::Call(int ArgCount, Variant* Args, Variant& Result) {
  VarClear(Result);
  if (!ScriptExternalCalls) throw EScriptError("Calls into outside libraries are switched off");
  if (FCif->Library != 0 && ScriptLibraryModule(FCif->Library) != FCif->Module)
    throw EScriptError("The library of this routine has been freed");
  if (!FInfo->Code) throw EScriptError("The routine has no address");
  const Integer N = FInfo->ParamCount;
  if (ArgCount != N) throw EScriptError("The routine takes %d arguments, not %d", {N, ArgCount});
  // These vectors have their final size from the start, because libffi and the routine receive
  // addresses of their elements.
  std::vector<TNativeSlot> Slots(static_cast<size_t>(N));
  std::vector<void*> Pointers(static_cast<size_t>(N));  // for var parameters: the address of the slot
  std::vector<void*> Values(static_cast<size_t>(N));
  std::vector<AnsiString> Texts;
  std::vector<WideString> WideTexts;
  // At most one text is added per parameter, so this capacity suffices. Growth during the loop
  // would move the strings and could invalidate addresses already stored in S.P.
  Texts.reserve(size_t(N));
  WideTexts.reserve(size_t(N));
  for (Integer P = 0; P < N; ++P) {
    const size_t K = size_t(P);
    // Arguments lie last first: with three of them, parameter 0 is Args[2] and parameter 2 is
    // Args[0].
    const Variant& V = DerefVariant(Args[ArgCount - 1 - P]);
    const TNativeKind Kind = FCif->Kinds[K];
    TNativeSlot& S = Slots[K];
    S.U64 = 0;
    switch (Kind) {
      // The routine gets a copy that lives until Call returns. Anything it writes there is lost,
      // and it must not keep the address.
      case TNativeKind::String: S.P = Texts.emplace_back(V.AsString()).data(); break;
      case TNativeKind::WideString: S.P = WideTexts.emplace_back(V.AsWideString()).data(); break;
      case TNativeKind::PChar:
        // Text is passed as a copy; any other value must be nil or a memory block, which the
        // routine can fill for the script.
        if (V.Type() == varString || V.Type() == varOleStr) S.P = Texts.emplace_back(V.AsString()).data();
        else S.P = AddressArgument(V, false);
        break;
      case TNativeKind::PWideChar:
        if (V.Type() == varString || V.Type() == varOleStr) S.P = WideTexts.emplace_back(V.AsWideString()).data();
        else S.P = AddressArgument(V, false);
        break;
      case TNativeKind::Pointer: S.P = AddressArgument(V, true); break;
      default: StoreNumber(Kind, V, S); break;
    }
    const bool ByRef = FCif->ArgTypes[K] == &ffi_type_pointer && IsNumeric(Kind);
    if (ByRef) {
      // libffi wants the address of each argument's value, and here that value is itself a
      // pointer. For "var N: Integer" holding 5, the slot holds 5, Pointers[K] points to the slot
      // and Values[K] to Pointers[K]; the routine receives the slot's address and may overwrite
      // the 5.
      Pointers[K] = &S;
      Values[K] = &Pointers[K];
    } else {
      Values[K] = &S;
    }
  }
  // The 8-byte union gives libffi room for a whole register, which it may fill even for a one-byte
  // result.
  TNativeSlot Out;
  Out.U64 = 0;
  ffi_call(&FCif->Cif, reinterpret_cast<void (*)()>(FInfo->Code), &Out, Values.data());
  for (Integer P = 0; P < N; ++P) {
    const size_t K = size_t(P);
    Variant& A = Args[ArgCount - 1 - P];
    // Pointers[K] is null for parameters passed by value. An argument that is no reference to a
    // variable, such as a constant, has nowhere to take the new value, so it is dropped. The
    // routine wrote just the declared width, hence the false for Wide.
    if (Pointers[K] && A.Type() == (varByRef | varVariant))
      DerefVariant(A) = LoadNumber(FCif->Kinds[K], &Slots[K], false);
  }
  switch (FCif->ResultKind) {
    case TNativeKind::None: break;
    // A null pointer gives an empty string. The text is copied, and the routine's own memory is
    // not freed here.
    case TNativeKind::PChar: Result = Variant(AnsiString(Out.P ? static_cast<const char*>(Out.P) : "")); break;
    case TNativeKind::PWideChar: Result = Variant(WideString(Out.P ? static_cast<const char16_t*>(Out.P) : u"")); break;
    default:
      Result = LoadNumber(FCif->ResultKind, &Out,
                          FCif->ResultKind != TNativeKind::Single && FCif->ResultKind != TNativeKind::Double);
  }
}

// The caller owns the returned launcher until it hands it on, for example to
// ExternalProcToVariant. The address is looked up before the declaration is parsed, so a missing
// routine is reported ahead of a faulty declaration.
TDCExternalProcLauncher* LoadExternalProc(Cardinal Module, std::string_view ProcName, std::string_view Declaration) {
  if (!ScriptExternalCalls) throw EScriptError("Calls into outside libraries are switched off");
  {
    std::unique_lock G(TableCreation);
    const bool Missing = !TypeTable();
    // Released before registering because RegisterTypeNames locks the same mutex, which is not
    // recursive. Two threads may both find the table missing; the second then adds nothing, as
    // names already present are skipped.
    G.unlock();
    if (Missing) RegisterExternalTypeNames();
  }
  HMODULE M = ScriptLibraryModule(Module);
  if (!M) throw EOSError(Format("The library handle %d names no library the script loaded", {Module}), 6);
  void* Address = GetProcAddress(M, ProcName);
  if (!Address)
    throw EOSError(Format("The library %s has no routine %s", {GetModuleFileName(M), AnsiString(ProcName)}), 127);
  auto* L = new TDCExternalProcLauncher(Address, Declaration);
  L->BindLibrary(Module, M);
  return L;
}

// The launcher is first wrapped, then the wrapper is asked to take ownership, after which the
// caller must not delete it. Release only balances the reference that QueryInterface added.
void ExternalProcToVariant(TDCExternalProcLauncher* Launcher, Variant& V) {
  ScriptObjectToVariant(Launcher, V);
  ComPtr<IDispatch> D;
  VariantToDispatch(V, D);
  IDCompWrapper* W = nullptr;
  if (D && SUCCEEDED(D->QueryInterface(IDCompWrapper::IID, reinterpret_cast<void**>(&W)))) {
    W->TakeOwnership();
    W->Release();
  }
}

// False means only that Holder holds no launcher; Args and Result are then untouched and the
// caller may try another kind of call. A failing call raises an exception instead.
bool CallExternalProc(const Variant& Holder, int ArgCount, Variant* Args, Variant& Result) {
  auto* L = dynamic_cast<TDCExternalProcLauncher*>(ScriptVariantToObject(DerefVariant(Holder)));
  if (!L) return false;
  L->Call(ArgCount, Args, Result);
  return true;
}

bool CallExternalProcStatement(const Variant& Holder, Integer ArgCount, Variant* ArgsLastFirst) {
  Variant Ignored;
  return CallExternalProc(Holder, ArgCount, ArgsLastFirst, Ignored);
}

}  // namespace qw
