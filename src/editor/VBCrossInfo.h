// VBScript's symbol information: the tagger reads Sub and Function with their parameters and
// locals, Dim and ReDim variables (the first name of a statement), constants, and variables
// declared Public or Private.
#pragma once

#include "editor/Tagger.h"
#include "base/NameMap.h"
#include "editor/UniCrossInfo.h"

namespace qw::crossinfo {

/// Appends "ByRef " when Flags pass by reference, the name, and "()" for an array.
void AppendVBParameter(Byte Flags, std::string_view Name, AnsiString& Out);

/// "ByRef " before the name when passed by reference, "()" after it for an array.
class TVBParameterInfo : public TParameterInfo {
  QW_CLASS(TVBParameterInfo, TParameterInfo)
public:
  AnsiString DeclarationText() override;
};

class TVBModuleInfo : public TScriptModuleInfo {
  QW_CLASS(TVBModuleInfo, TScriptModuleInfo)
public:
  WideString GetCategoryName(ISymbolInfo* Symbol) override;
};

class TVBScriptTagger : public TTagger {
  QW_CLASS(TVBScriptTagger, TTagger)
public:
  TVBScriptTagger(const AnsiString& Text, IModuleInfo* Module);

protected:
  bool IsDeclarationStart() override;
  void ParseAll() override;

private:
  bool IsWord(std::string_view Word) { return Peek() && SameName(FTokenText, Word); }
  void ParseRoutine();
  void ParseParameter(ISetRoutineInfo* Routine);
  /// Keyword: the word that opened the declaration, as written.
  void ParseVariable(AnsiString Keyword);
  void ParseConst();
  /// At dim or redim: consumes it and declares the variable.
  void ParseDim();
  /// dim or redim just consumed: an optional preserve after redim, then the variable, described
  /// by the last of these words as written.
  void ParseDimmed();
};

using TVBUnitBase = TTaggedUnit<TVBModuleInfo, TVBScriptTagger>;
class TVBUnit : public TVBUnitBase {
  QW_CLASS(TVBUnit, TVBUnitBase)
public:
  using TVBUnitBase::TVBUnitBase;
};

using TVBCrossRefInfoBase = TTaggedCrossRefInfo<TVBUnit>;
class TVBCrossRefInfo : public TVBCrossRefInfoBase {
  QW_CLASS(TVBCrossRefInfo, TVBCrossRefInfoBase)
public:
  TVBCrossRefInfo();
  TParameterInfo* NewParameterInfo() override { return new TVBParameterInfo; }
  void AppendParameterText(const TParamInfo& Param, AnsiString& Out) override;
};

}  // namespace qw::crossinfo
