/*
 * Ties each script language to its cross-reference info and to the few syntax rules that need
 * code. Every GetCrossInfo searches the global registry again by class, so nothing is cached here
 * and the answer is null until a matching info is registered. The engines derived from
 * TScriptingCodeHints also own a hover helper, which is asked first when the object is queried for
 * an interface.
 */
#include "editor/CodeHintsLanguages.h"

#include "base/Strings.h"

#include "editor/CodeHintsScripting.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/JSCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"

namespace qw {

using namespace crossinfo;

QW_CLASS_IMPL(TScriptingCodeHints, "ScriptingCodeHints")
QW_CLASS_IMPL(TPasCodeHints, "PascalCodeHints")
QW_CLASS_IMPL(TVBCodeHints, "VBCodeHints")
QW_CLASS_IMPL(TJSCodeHints, "JSCodeHints")
QW_CLASS_IMPL(TTclCodeHints, "TclCodeHints")

namespace {

/// The single info of a language, as its unit registered it with the global registry.
template <class Info>
TUniCrossRefInfo* LanguageInfo() {
  if (!GlobalCrossInfoExists()) return nullptr;
  TGlobalCrossInfo* G = GetGlobalCrossInfo();
  for (Integer I = 0; I < G->GetCrossInfoCount(); ++I)
    if (auto* L = dynamic_cast<Info*>(G->GetCrossInfo(I))) return L;
  return nullptr;
}

}  // namespace

TScriptingCodeHints::TScriptingCodeHints(TStrings* ALines, TEasyEditSource* ASource)
    : TUniCodeHints(ALines, ASource),
      FCustomHint(std::make_unique<TScriptingCodeHintsHelper>(static_cast<IInterface*>(this))) {}

// Defined here because the header only forward-declares the helper, and unique_ptr needs the
// complete type to delete it.
TScriptingCodeHints::~TScriptingCodeHints() = default;

void* TScriptingCodeHints::InterfaceOf(const GUID& IID) {
  if (void* P = FCustomHint->Interface(IID)) return P;
  return TUniCodeHints::InterfaceOf(IID);
}

bool TScriptingCodeHints::NeedsParentheses(const AnsiString& DisplayText, bool& HasParams) {
  const AnsiString Open = OpenParen();
  size_t P = DisplayText.find(Open);
  if (P == AnsiString::npos) return false;
  // With round brackets, "Beep()" has the closing one right after the opening one and gives false,
  // while "Sin(X)" gives true. A text that ends at the opening bracket also gives true.
  HasParams = DisplayText.compare(P + Open.size(), CloseParen().size(), CloseParen()) != 0;
  return true;
}

TUniCrossRefInfo* TPasCodeHints::GetCrossInfo() { return LanguageInfo<TPascalCrossRefInfo>(); }

bool TPasCodeHints::KeywordNamesObject(std::string_view Word) { return SameText(Word, "Self"); }
TUniCrossRefInfo* TVBCodeHints::GetCrossInfo() { return LanguageInfo<TVBCrossRefInfo>(); }
TUniCrossRefInfo* TJSCodeHints::GetCrossInfo() { return LanguageInfo<TJSCrossRefInfo>(); }
TUniCrossRefInfo* TTclCodeHints::GetCrossInfo() { return LanguageInfo<TTclCrossRefInfo>(); }

void TPasCodeHints::FormatRoutineHint(IRoutineInfo* Routine, const AnsiString& ParamText, AnsiString& Text) {
  Text = WideToUtf8(Routine->GetDescription());
  // The cut at "(" turns "function Add(A: Integer): Integer;" into "function Add", dropping the
  // result type; a header without brackets loses only what starts at its first ";".
  if (!Text.empty()) {
    Text = Text.substr(0, Text.find('('));
    Text = Text.substr(0, Text.find(';'));
  } else {
    WideString Name;
    Routine->SafeGetName(&Name);
    Text = (Routine->GetResultType().empty() ? "procedure " : "function ") + WideToUtf8(Name);
  }
  // ParamText carries the bold markup, so only the text around it is escaped; escaping the whole
  // would show the markup literally.
  if (!ParamText.empty()) Text = EscapeHintRtf(Text + OpenParen()) + ParamText + EscapeHintRtf(CloseParen());
  Text += ';';
}

}  // namespace qw
