// THalCompiler: the single-pass compiler of the Pascal-syntax language. It reads the tokens of one
// script once, keeps its symbol tables and emits the instructions of dcInstructions as it goes,
// folding constants and rewriting small instruction patterns on the way; at the end it resolves
// labels, threads jumps and writes the program image. In the compile-only mode (code insight) it
// emits nothing, collects the errors of each declaration and goes on, and keeps the identifier
// table and the lines where multi-line blocks start and end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Variant.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/Instructions.h"
#include "script-engine/pascal/Runtime.h"

namespace qw {

class TStream;
class TIdentList;
class TIDLabelList;
class TConstList;
class TDeclConstList;

/// What the compiler asks of the runner that owns it and of the runner's script component. A
/// compiler without a site compiles in the normal mode, declares every variable, resolves only
/// through the engine's registries and raises ECompilerError for the first error.
class TCompilerSite : public TCompileErrorSite {
public:
  /// Code insight's mode: no code, errors collected per declaration.
  virtual bool CompileOnly() = 0;
  /// The runner has a script component; without one, the component's calls below are not made.
  virtual bool HasScriptComponent() = 0;
  /// A global object given to the script under Name.
  virtual bool HasNamedItem(std::string_view Name) = 0;
  /// Names the compiler would leave to run time are checked now.
  virtual bool StrictNames() = 0;
  /// The component's host variable of that name, -1 when none.
  virtual Integer GetUserVarID(std::string_view Name) = 0;
  /// "=" alone assigns in statements.
  virtual bool EqualsAssigns() = 0;
  /// A symbol character that the component counts as an identifier.
  virtual bool IsIdentifierSymbol(char C) = 0;
  /// A global name of the component: the call shape of its native routine.
  virtual bool FindGlobalName(std::string_view Name, TNativeShape& Shape) = 0;
  /// A value the component's identifier resolver supplies; the compiler takes it as a constant.
  virtual bool ResolveIdentifier(std::string_view Name, Variant& Value) = 0;
  /// The component's suffix handler: true when Suffix, written after a number, is one of its
  /// suffixes; Value may then be changed.
  virtual bool CheckConstantSuffix(std::string_view Suffix, Variant& Value) = 0;

protected:
  ~TCompilerSite() = default;
};

/// One error of a compile-only compilation (positions 0-based).
struct TScriptError {
  Integer Column = 0;
  Integer Line = 0;
  Integer Length = 0;
  AnsiString Message;
};

class THalCompiler {
public:
  /// A compiler over Source. Output receives the program image of a normal compilation; it may be
  /// nil (the image is then only kept in memory).
  THalCompiler(std::string_view Source, AnsiString FileName, TCompilerSite* Runner, TStream* Output);
  /// A compiler rebuilt from a compiler-state image: tables and code, no source.
  THalCompiler(TStream& State, TCompilerSite* Runner);
  /// A compiler rebuilt from a saved program (compiler state, program image, identifier details);
  /// Image receives the program image.
  static std::unique_ptr<THalCompiler> FromSavedProgram(std::string_view Bytes, TCompilerSite* Runner,
                                                        TProgramImage& Image, size_t* Consumed = nullptr);
  ~THalCompiler();
  THalCompiler(const THalCompiler&) = delete;
  THalCompiler& operator=(const THalCompiler&) = delete;

  /// Compiles the whole source. Errors end the compilation through RaiseCompileError, except in
  /// the compile-only mode, where an error inside a declaration is collected and the next
  /// routine is compiled; an error in the main block is collected too and then ends it.
  void Compile();
  /// The compiler-state image.
  void SaveToStream(TStream& Stream);
  /// The saved program: compiler state, program image and the identifiers' defaults and bounds.
  std::string SavedProgram();

  TIdentList& Identifiers() { return *FIdents; }
  TIdentList& LabelNames() { return *FLabelNames; }
  TConstList& Constants() { return *FConsts; }
  TDeclConstList& DeclaredConstants() { return *FDeclConsts; }
  const std::vector<TScriptError>& Errors() const { return FErrors; }
  /// Sorted lines (0-based, duplicates kept) at which blocks spanning more than one line start
  /// and end.
  const std::vector<Integer>& BlockStarts() const { return FBlockStarts; }
  const std::vector<Integer>& BlockEnds() const { return FBlockEnds; }
  /// The program image of the last normal compilation.
  const TProgramImage& Program() const { return FImage; }
  const std::vector<TProgItem>& Code() const { return FCode; }
  const std::vector<AnsiString>& Names() const { return FNames; }
  Integer GlobalCount() const { return FGlobalCount; }
  Integer SlotCounter() const { return FSlotCounter; }
  const AnsiString& FileName() const { return FFileName; }

private:
  class TCompilation;
  friend class TCompilation;
  explicit THalCompiler(TCompilerSite* Runner);
  TCompilerStateImage StateImage();
  void LoadState(TCompilerStateImage& State);

  TCompilerSite* FRunner;
  AnsiString FSource;
  AnsiString FFileName;
  TStream* FOutput = nullptr;
  std::unique_ptr<TIdentList> FIdents;
  std::unique_ptr<TIdentList> FLabelNames;
  std::unique_ptr<TConstList> FConsts;
  std::unique_ptr<TIDLabelList> FLabels;
  std::unique_ptr<TDeclConstList> FDeclConsts;
  std::vector<TProgItem> FCode;
  std::vector<AnsiString> FNames;
  std::vector<TScriptError> FErrors;
  std::vector<Integer> FBlockStarts, FBlockEnds;
  TProgramImage FImage;
  Integer FGlobalCount = 0;
  Integer FSlotCounter = 0;
  Integer FInitBlock = 0;
};

}  // namespace qw
