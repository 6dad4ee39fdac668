// The code hints of the script languages: each is the engine of CodeHints.h with its language's
// cross-reference info and syntax table. Pascal syntax, VBScript and JScript share
// TScriptingCodeHints (brackets appended to an accepted routine); Tcl has its own brackets and
// words separated by blanks.
#pragma once

#include <memory>

#include "editor/CodeHints.h"

namespace qw {

class TScriptingCodeHintsHelper;

/// The script languages with a debugger: evaluate-on-hover (ICustomHint, through an aggregated
/// helper) while a script is paused.
class TScriptingCodeHints : public TUniCodeHints {
  QW_CLASS(TScriptingCodeHints, TUniCodeHints)
public:
  TScriptingCodeHints(TStrings* ALines, TEasyEditSource* ASource);
  ~TScriptingCodeHints() override;
  /// A row whose text holds an opening bracket is a routine: HasParams unless the bracket closes
  /// at once.
  bool NeedsParentheses(const AnsiString& DisplayText, bool& HasParams) override;
  TScriptingCodeHintsHelper* CustomHint() const { return FCustomHint.get(); }

protected:
  void* InterfaceOf(const GUID& IID) override;

private:
  std::unique_ptr<TScriptingCodeHintsHelper> FCustomHint;
};

class TPasCodeHints : public TScriptingCodeHints {
  QW_CLASS(TPasCodeHints, TScriptingCodeHints)
public:
  using TScriptingCodeHints::TScriptingCodeHints;
  crossinfo::TUniCrossRefInfo* GetCrossInfo() override;
  AnsiString HintParamSeparator() override { return ";"; }
  AnsiString Terminators() override { return ";\x01="; }
  bool KeywordNamesObject(std::string_view Word) override;
  /// The header cut before its parameter list, then the parameters, then ";".
  void FormatRoutineHint(crossinfo::IRoutineInfo* Routine, const AnsiString& ParamText, AnsiString& Text) override;
};

class TVBCodeHints : public TScriptingCodeHints {
  QW_CLASS(TVBCodeHints, TScriptingCodeHints)
public:
  using TScriptingCodeHints::TScriptingCodeHints;
  crossinfo::TUniCrossRefInfo* GetCrossInfo() override;
  AnsiString Terminators() override { return ";\x01\r\n"; }
  Integer SyntaxFlags() override { return 2; }
};

class TJSCodeHints : public TScriptingCodeHints {
  QW_CLASS(TJSCodeHints, TScriptingCodeHints)
public:
  using TScriptingCodeHints::TScriptingCodeHints;
  crossinfo::TUniCrossRefInfo* GetCrossInfo() override;
  bool CaseSensitive() override { return true; }
  AnsiString Terminators() override { return ";\x01{\x01}"; }
};

class TTclCodeHints : public TUniCodeHints {
  QW_CLASS(TTclCodeHints, TUniCodeHints)
public:
  using TUniCodeHints::TUniCodeHints;
  crossinfo::TUniCrossRefInfo* GetCrossInfo() override;
  AnsiString OpenParen() override { return "{"; }
  AnsiString CloseParen() override { return "}"; }
  AnsiString ArgSeparator() override { return " "; }
  AnsiString HintParamSeparator() override { return " "; }
  AnsiString Terminators() override { return ";\x01\r\n"; }
  Integer SyntaxFlags() override { return 3; }
};

}  // namespace qw
