// Tcl's symbol information: the tagger reads proc with its arguments (defaults in braces) and the
// names a proc body declares global.
#pragma once

#include "editor/Tagger.h"
#include "editor/UniCrossInfo.h"

namespace qw::crossinfo {

/// Routines in the base's folder; parameters in none.
class TTclModuleInfo : public TScriptModuleInfo {
  QW_CLASS(TTclModuleInfo, TScriptModuleInfo)
public:
  WideString GetCategoryName(ISymbolInfo* Symbol) override;
};

class TTclTagger : public TTagger {
  QW_CLASS(TTclTagger, TTagger)
public:
  TTclTagger(const AnsiString& Text, IModuleInfo* Module);
  /// The 89 Tcl commands that are reserved words.
  static std::span<const char* const> Commands();

protected:
  bool IsDeclarationStart() override { return IsOneOf(ttKeyword, {"proc"}); }
  void ParseAll() override;

private:
  void ConfigureTokens();
  bool ParseStatement();
  void ParseProc();
  bool ParseParameter(ISetRoutineInfo* Routine);
  /// One word: a token, or a bracketed or braced group read whole.
  AnsiString ReadWord();
  AnsiString ReadBracketed(std::string_view Open, std::string_view Close);
  bool ParseGlobal();
};

using TTclUnitBase = TTaggedUnit<TTclModuleInfo, TTclTagger>;
class TTclUnit : public TTclUnitBase {
  QW_CLASS(TTclUnit, TTclUnitBase)
public:
  using TTclUnitBase::TTclUnitBase;
};

using TTclCrossRefInfoBase = TTaggedCrossRefInfo<TTclUnit>;
class TTclCrossRefInfo : public TTclCrossRefInfoBase {
  QW_CLASS(TTclCrossRefInfo, TTclCrossRefInfoBase)
public:
  TTclCrossRefInfo();
};

}  // namespace qw::crossinfo
