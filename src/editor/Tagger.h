// TTagger: the base of the light declaration scanners that read VBScript, JScript and Tcl units.
// A tagger walks the token stream of one text with a cursor (Peek looks, Advance consumes, Mark
// records where a declaration starts) and files what it recognises into a module; a routine
// being read sits on the scope stack so that its parameters and locals go to it. Taggers never
// report errors: what fits no rule is skipped.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "editor/CrossInfoClasses.h"
#include "script-engine/parser/Parser.h"

namespace qw {
class TStringList;
}

namespace qw::crossinfo {

class TTagger : public TStringsParser {
  QW_CLASS(TTagger, TStringsParser)
public:
  /// A tagger over Text that fills Module. Descendants set up their token rules.
  TTagger(const AnsiString& Text, IModuleInfo* Module);
  ~TTagger() override;

  /// Reads the whole text into the module.
  void Run();

protected:
  /// The current token starts a declaration (the end of a routine that lacks its end).
  virtual bool IsDeclarationStart() { return false; }
  virtual void ParseAll() = 0;

  // The cursor.
  /// Reads the next token that is not a comment; false at the end of the text.
  bool ReadToken();
  /// Whether a current token is available (read one when the last was consumed).
  bool Peek();
  /// Consumes the current token (reading it first when the last was consumed already); false
  /// only when that read hit the end. TokenText then holds the consumed token.
  bool Advance();
  /// The position of the next unconsumed token: where a declaration starts.
  TPoint Mark();
  bool IsKind(Integer Kind);
  /// IsKind and the text equals Text without regard to letter case.
  bool IsToken(Integer Kind, std::string_view Text);
  /// IsKind and the lower-case text is one of Words (given in lower case).
  bool IsOneOf(Integer Kind, std::initializer_list<std::string_view> Words);
  /// Skips to the next token of Kind whose text is one of Words (any case), leaving it
  /// unconsumed; false at the end of the text.
  bool SkipTo(Integer Kind, std::initializer_list<std::string_view> Words);

  // The scope stack.
  void PushScope(ISymbolInfo* Symbol) { FScopes.emplace_back(Symbol); }
  ISymbolInfo* TopScope() const { return FScopes.empty() ? nullptr : FScopes.back().Get(); }
  ComPtr<ISymbolInfo> PopScope();

  /// Adds Symbol to the routine on top of the scope stack as a local, else to the module.
  void AddVariable(ISymbolInfo* Symbol);
  /// Pops the routine, gives it its end (the end of the last consumed token) and files it.
  void EndRoutine();

  ISetModuleInfo* Module() const { return FModule.Get(); }

  Integer FTokenKind = ttEOF;
  AnsiString FTokenText;
  TPoint FTokenPos;
  TPoint FMarkPos;
  TPoint FLastEnd;
  bool FConsumed = true;
  bool FMarkRequested = false;

private:
  void TakeMark();

  std::vector<ComPtr<ISymbolInfo>> FScopes;
  ComPtr<ISetModuleInfo> FModule;
  std::unique_ptr<TStringList> FLines;
};

}  // namespace qw::crossinfo
