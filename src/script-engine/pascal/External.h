// Routines of outside libraries that Pascal-syntax scripts declare and call: the parser of a
// routine's declaration written in Pascal syntax, the table of type names it accepts, and the
// launcher that calls the routine through libffi with this machine's C calling convention.
//
// Only what this machine can call is accepted, and that is checked when the launcher is made:
// the cdecl convention (the others do not exist here), parameters of numbers, Booleans,
// characters, strings (passed as NUL-terminated copies), PChar and Pointer (a script's memory
// block, a script object or nil, never a number) and var/out numbers. Results are numbers,
// Booleans, characters or PChar (copied into a string). The host may switch calls off.
#pragma once

#include <vector>

#include "script-engine/bridge/Bridge.h"

namespace qw {

/// Whether scripts may call routines of outside libraries (the host may switch it off).
extern bool ScriptExternalCalls;

/// How an accepted type crosses to native code.
enum class TNativeKind : Byte {
  None,
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Single,
  Double,
  Currency,
  Boolean,
  LongBool,
  PChar,
  PWideChar,
  Pointer,
  String,
  WideString,
  Refused  // known to the parser, but nothing crosses to native code in it
};

/// The routine's description that the declaration parser makes: the engine's method info, with
/// the parameter kind bytes (0 value, 1 var, 2 const, 32 out, plus 4 for an open array), the
/// type names and type entries, and the code address once it is known.
class TExternalMethodInfo : public TMethodInfo {
  QW_CLASS(TExternalMethodInfo, TMethodInfo)
public:
  void* Code = nullptr;
  bool OfObject = false;
  std::vector<Byte> ParamKinds;
  std::vector<AnsiString> ParamTypeNames;  // empty for an untyped parameter
  std::vector<TTypeEntry> ParamTypes;
  AnsiString ResultTypeName;
};

/// Parameter kind bytes.
inline constexpr Byte pkValue = 0, pkVar = 1, pkConst = 2, pkOut = 32, pkOpenArray = 4;
/// The calling-convention codes of a declaration.
inline constexpr Byte cvRegister = 0, cvPascal = 1, cvCdecl = 2, cvStdCall = 3, cvSafeCall = 4;

/// Parses "function(...): T; directives" or "procedure(...); directives". Raises Exception
/// with the errors of the declaration ("%s expected but %s found", "Unknown type: %s",
/// "Procedure can't have a result type").
std::unique_ptr<TExternalMethodInfo> ParseRoutineDeclaration(std::string_view Text);

/// Adds names with their type entries and native kinds to the type-name table.
void RegisterTypeNames(std::span<const char* const> Names, std::span<const TTypeEntry> Entries,
                       std::span<const TNativeKind> Kinds);
/// Fills the table with the names scripts may use (on the first LoadExternalProc).
void RegisterExternalTypeNames();
/// The type entry of a name (letter case ignored); nil when the table lacks it.
const TTypeEntry* LookupTypeByName(std::string_view Name);
TNativeKind NativeKindOfName(std::string_view Name);
/// Frees the table (the unit's shut-down).
void FreeExternalTypeNames();

/// A routine of an outside library as a script holds it.
class TDCExternalProcLauncher : public TObject {
  QW_CLASS(TDCExternalProcLauncher, TObject)
public:
  /// Parses Declaration and checks that this machine can call it; raises EScriptError for
  /// what it cannot (calling convention, parameter or result type).
  TDCExternalProcLauncher(void* Address, std::string_view Declaration);
  ~TDCExternalProcLauncher() override;
  TDCExternalProcLauncher(const TDCExternalProcLauncher&) = delete;
  TDCExternalProcLauncher& operator=(const TDCExternalProcLauncher&) = delete;

  TExternalMethodInfo& MethodInfo() const { return *FInfo; }
  /// Calls the routine with ArgCount arguments (Args, the last first); var and out arguments
  /// passed by reference get the routine's values back.
  void Call(int ArgCount, Variant* Args, Variant& Result);

  /// Ties the launcher to the script library it came from: calls check that it is still loaded.
  void BindLibrary(Int64 Library, HMODULE Module);

private:
  std::unique_ptr<TExternalMethodInfo> FInfo;
  struct TCif;
  std::unique_ptr<TCif> FCif;
};

/// Script library Module (a handle LoadLibrary gave the script): ProcName's address, and a new
/// launcher for Declaration. A missing module or routine raises EOSError naming it.
TDCExternalProcLauncher* LoadExternalProc(Cardinal Module, std::string_view ProcName, std::string_view Declaration);
/// V becomes a script object that owns the launcher.
void ExternalProcToVariant(TDCExternalProcLauncher* Launcher, Variant& V);
/// When Holder holds a launcher, calls it and answers true.
bool CallExternalProc(const Variant& Holder, int ArgCount, Variant* Args, Variant& Result);
/// The same for the virtual machine's outside-call hook, which keeps no result.
bool CallExternalProcStatement(const Variant& Holder, Integer ArgCount, Variant* ArgsLastFirst);

}  // namespace qw
