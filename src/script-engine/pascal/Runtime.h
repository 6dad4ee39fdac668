// Runtime support of the Pascal-syntax engine: the routines that the compiler, the virtual
// machine, the runner and the evaluator share. Equality and matching of script values, element
// access, the constant and identifier sections of the compiled image, the texts of dispatch
// failures and the reporting of compile errors.
#pragma once

#include <span>
#include <string_view>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/Variant.h"

namespace qw {

class TReader;
class TWriter;
class TIdentList;

/// The `like` operator: "*" any run, "?" one character, letter case ignored.
bool ScriptLike(std::string_view Text, std::string_view Mask);
/// Null 0; Smallint and Integer their value; Dispatch the interface pointer's value; else -1.
Int64 VariantOrdinal(const Variant& V);
/// Equality of script values: wrapped objects by identity, Empty equals only Empty, Null,
/// Smallint, Integer and Dispatch by VariantOrdinal, anything else by the Variant equality.
bool VariantsEqual(const Variant& A, const Variant& B);
/// Result := Boolean(Negate xor VariantsEqual(A, B)): the "=" and "<>" operators.
void CompareEqual(Variant& Result, const Variant& A, const Variant& B, bool Negate);
/// Result := an array of Variants with bounds 0 .. Count - 1.
void MakeVariantArray(Variant& Result, Integer Count);
/// Stores Value at Array[Indices[0], .., Indices[Count - 1]].
void VarArrayPutIndexed(Variant& Array, const Variant& Value, std::span<const Integer> Indices);
/// Result := the character of Text at the 1-based Position, or an empty text outside 1 .. Length.
void CharAt(std::string_view Text, Integer Position, Variant& Result);

struct IDispatch;
struct EXCEPINFO;

/// Calls the member Name of Disp. Params holds ArgCount arguments, the last argument first (the
/// order of DISPPARAMS); a property put (Flags 4) names its value, Params[0], as the put value.
/// Nothing happens for a nil Disp. An unknown name leaves Code unchanged; otherwise Code is the
/// result of Invoke and Found tells whether it succeeded.
void InvokeByName(IDispatch* Disp, std::u16string_view Name, Variant* Params, Variant& Result, bool& Found,
                  HRESULT& Code, EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount);
/// InvokeByName with the member's identifier known: Code is the result of Invoke and Found
/// tells whether it succeeded.
void InvokeDispID(IDispatch* Disp, Integer Id, Variant* Params, Variant& Result, bool& Found, HRESULT& Code,
                  EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount);
/// A method call or property read; on failure ErrorText is the callee's description (maybe empty).
bool InvokeMember(IDispatch* Disp, std::u16string_view Name, Integer ArgCount, AnsiString& ErrorText, Variant& Result,
                  Variant* Params);
/// Reads the default indexed property (DISPID 0) with one index; answers Invoke's result.
HRESULT GetDefaultIndexed(IDispatch* Disp, const Variant& Index, Variant& Result);

/// A name the compiler left to run time: tried on the `with` objects from the innermost (the
/// last of WithObjects), then on the global items from the last added; the first object that
/// finds the name or fails ends the search. A method call or read (Flags 3) of
/// "ExceptionMessage" that no object answered gives *ExceptionMessage when one is given.
void ResolveDispatchName(std::span<const ComPtr<IDispatch>> WithObjects, std::span<IDispatch* const> GlobalItems,
                         const AnsiString* ExceptionMessage, std::u16string_view Name, Variant* Params, Variant& Result,
                         bool& Found, HRESULT& Code, EXCEPINFO* ExcepInfo, Word Flags, Integer ArgCount);

/// Failure code of an object that did not know a name.
inline constexpr HRESULT DispUnknownIdentifier = 1001;
bool IsDispatchError(HRESULT Code);
AnsiString DispatchErrorText(HRESULT Code);

/// A constant of the compiled image, in the writer's Variant encoding.
void WriteConstValue(TWriter& Writer, const Variant& Value);
/// An 8-bit integer becomes an Integer, a UTF-8 text a byte string; the rest as the reader reads it.
void ReadConstValue(TReader& Reader, Variant& Value);
/// The identifier-table section of the compiled image.
void WriteIdentList(TWriter& Writer, TIdentList& List);
void ReadIdentList(TReader& Reader, TIdentList& List);

class TBinProg;
class TBinProgSite;

// The debugger object, as the program reaches it: through the runner's GetDebugger. Each does
// nothing, or answers false, when the runner gives no debugger object.
bool IsStepping(TBinProgSite& Runner);
void SetStepping(TBinProgSite& Runner, bool Value);
bool IsTerminated(TBinProgSite& Runner);
/// True: the program pauses here until the user resumes or ends the run.
void SetPaused(TBinProgSite& Runner, bool Value);
/// Runs the program's loop from where it stands (the runner's Resume).
void ResumeRun(TBinProg& Program);

/// A compile or run-time error of a script that no runner took.
QW_EXCEPTION(ECompilerError, Exception)
/// "Error at Line: %d  Char: %d\r\n%s".
AnsiString CompileErrorText(std::string_view Message, Integer Column, Integer Line);

/// What RaiseCompileError asks of the runner that owns a compiler or a program.
class TCompileErrorSite {
public:
  /// Stores line, column and description as the last error and lets the script component's error
  /// handling see it; Handled set means the error was taken care of.
  virtual void HandleError(TObject* Sender, const EXCEPINFO& Info, Integer Column, Integer Line, bool& Handled) = 0;
  /// The runner's own silent flag or its script component's silent run.
  virtual bool IsSilent() = 0;

protected:
  ~TCompileErrorSite() = default;
};

/// Reports a compile error (or a run-time error at a recorded position) through Runner: ends with
/// the silent EAbort when the runner handled it or is silent, otherwise (also without a runner)
/// with ECompilerError carrying CompileErrorText.
[[noreturn]] void RaiseCompileError(TObject* Sender, TCompileErrorSite* Runner, std::string_view Message,
                                    Integer Column, Integer Line);

}  // namespace qw
