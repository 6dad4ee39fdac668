// JScript's symbol information: the tagger reads functions (with dotted names) with their
// parameters and var locals, and module-level var declarations.
#pragma once

#include "editor/Tagger.h"
#include "editor/UniCrossInfo.h"

namespace qw::crossinfo {

/// Its name.
class TJSParameterInfo : public TParameterInfo {
  QW_CLASS(TJSParameterInfo, TParameterInfo)
public:
  AnsiString DeclarationText() override { return FName; }
};

/// "var " and its name.
class TJSVariableInfo : public TVariableInfo {
  QW_CLASS(TJSVariableInfo, TVariableInfo)
public:
  AnsiString DeclarationText() override;
};

class TJSModuleInfo : public TScriptModuleInfo {
  QW_CLASS(TJSModuleInfo, TScriptModuleInfo)
public:
  WideString GetCategoryName(ISymbolInfo* Symbol) override;
};

class TJSScriptTagger : public TTagger {
  QW_CLASS(TJSScriptTagger, TTagger)
public:
  TJSScriptTagger(const AnsiString& Text, IModuleInfo* Module);

protected:
  bool IsDeclarationStart() override;
  void ParseAll() override;

private:
  bool IsSymbol(std::string_view S) { return IsKind(ttSymbol) && FTokenText == S; }
  void ParseFunction();
  AnsiString ReadQualifiedName();
  void ParseParameter(ISetRoutineInfo* Routine);
  /// Declares the identifier at the cursor; false when there is none.
  bool ParseVariable();
};

using TJSUnitBase = TTaggedUnit<TJSModuleInfo, TJSScriptTagger>;
class TJSUnit : public TJSUnitBase {
  QW_CLASS(TJSUnit, TJSUnitBase)
public:
  using TJSUnitBase::TJSUnitBase;
};

using TJSCrossRefInfoBase = TTaggedCrossRefInfo<TJSUnit>;
class TJSCrossRefInfo : public TJSCrossRefInfoBase {
  QW_CLASS(TJSCrossRefInfo, TJSCrossRefInfoBase)
public:
  TJSCrossRefInfo();
  TParameterInfo* NewParameterInfo() override { return new TJSParameterInfo; }
};

}  // namespace qw::crossinfo
