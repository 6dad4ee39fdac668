// The JScript tagger and language.
#include "editor/JSCrossInfo.h"

#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Startup.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TJSParameterInfo, "JSCrossInfo")
QW_CLASS_IMPL(TJSVariableInfo, "JSCrossInfo")
QW_CLASS_IMPL(TJSModuleInfo, "JSCrossInfo")
QW_CLASS_IMPL(TJSScriptTagger, "JSCrossInfo")
QW_CLASS_IMPL(TJSUnit, "JSCrossInfo")
QW_CLASS_IMPL(TJSCrossRefInfo, "JSCrossInfo")

namespace {
constexpr const char* JSKeywords[10] = {"", "function", "function", "var", "", "", "", "", "const", "interface"};
}  // namespace

AnsiString TJSVariableInfo::DeclarationText() { return "var " + FName; }

// The null test must come first, since Supports is handed the pointer. A null Symbol and anything
// that is not a routine get the base class's category.
WideString TJSModuleInfo::GetCategoryName(ISymbolInfo* Symbol) {
  if (Symbol && Supports(Symbol, IRoutineInfo::IID)) return u"Functions";
  return TScriptModuleInfo::GetCategoryName(Symbol);
}

TJSCrossRefInfo::TJSCrossRefInfo() : TJSCrossRefInfoBase(".js", JSKeywords) {}

// --- The tagger --------------------------------------------------------------------------------

TJSScriptTagger::TJSScriptTagger(const AnsiString& Text, IModuleInfo* Module) : TTagger(Text, Module) {
  InitJavaScriptSyntax();
  // JScript tells case apart: "var" declares, "Var" is an ordinary identifier.
  SetCaseSensitive(true);
}

bool TJSScriptTagger::IsDeclarationStart() { return IsOneOf(ttKeyword, {"function", "var"}); }

// program -> { function | var variable {variable} }
void TJSScriptTagger::ParseAll() {
  // Each pass consumes at least the keyword it stopped at, so the loop moves on even when nothing
  // usable follows.
  while (Peek()) {
    if (!SkipTo(ttKeyword, {"function", "var"})) return;
    Mark();
    // Read before Advance, which replaces the current token.
    bool Function = IsOneOf(ttKeyword, {"function"});
    Advance();
    if (Function) ParseFunction();
    else
      while (ParseVariable()) {}
  }
}

// function -> qualified-name ["(" {param [","]} ")"] "{" body "}"; a nested function ends it.
void TJSScriptTagger::ParseFunction() {
  auto* Obj = new TSetRoutineInfo;
  ComPtr<ISymbolInfo> Routine(Intf(Obj));
  // ParseAll set the mark at the "function" keyword, so that is the routine's position, not its
  // name.
  Obj->SetPosition(FMarkPos);
  Obj->SetName(ReadQualifiedName());
  PushScope(Routine.Get());
  if (IsSymbol("(")) {
    Advance();
    while (Peek() && !IsSymbol(")")) ParseParameter(Obj);
    if (Peek()) Advance();
  }
  // Counts open braces. In "{ if (x) { y; } }" it goes 1, 2, 1, and the last brace, met at 1, is
  // consumed and ends the function.
  Integer Depth = 0;
  while (Peek()) {
    if (IsSymbol("{")) {
      Advance();
      // Marked after the brace is consumed, and only for the outermost one.
      if (Depth == 0) Obj->SetBlockStart(Mark());
      ++Depth;
    } else if (IsSymbol("}")) {
      Advance();
      if (Depth == 1) break;
      --Depth;
    } else if (IsOneOf(ttKeyword, {"var"})) {
      Mark();
      Advance();
      while (ParseVariable()) {}
    } else if (IsDeclarationStart()) {
      // The keyword is left unread, so that ParseAll finds it and starts the next function there.
      // "var" was handled above.
      break;
    } else {
      Advance();
    }
  }
  EndRoutine();
}

AnsiString TJSScriptTagger::ReadQualifiedName() {
  Advance();
  AnsiString Name = FTokenText;
  // Each pass takes a dot and the name after it: "Foo.prototype.bar" is read as one name in three
  // steps.
  while (IsSymbol(".")) {
    Advance();
    Advance();
    Name += '.' + FTokenText;
  }
  return Name;
}

void TJSScriptTagger::ParseParameter(ISetRoutineInfo* Routine) {
  auto* Obj = new TParameterInfo;
  ComPtr<ISymbolInfo> Param(Intf(Obj));
  Obj->SetPosition(Mark());
  // Consumes a token whatever it is, which keeps the caller's loop moving towards ")" or the end
  // of the text.
  Advance();
  Obj->SetName(FTokenText);
  Obj->SetDescription(FTokenText);
  Routine->AddParam(Param.Get());
  if (IsSymbol(",")) Advance();
}

// variable -> identifier [initializer] ("," | ";")
bool TJSScriptTagger::ParseVariable() {
  if (!IsKind(ttIdentifier)) return false;
  auto* Obj = new TJSVariableInfo;
  ComPtr<ISymbolInfo> Var(Intf(Obj));
  Obj->SetPosition(Mark());
  Advance();
  Obj->SetName(FTokenText);
  // A comma is consumed, so that the caller's next call sees the following name. A semicolon is
  // left in place: it is no identifier, so the next call returns false and ends the list.
  if (SkipTo(ttSymbol, {",", ";"}) && FTokenText == ",") Advance();
  AddVariable(Var.Get());
  return true;
}

}  // namespace qw::crossinfo

namespace {
// Filled by registration and handed back for removal, so both calls must use this same variable.
qw::crossinfo::TCrossInfo* JSCrossInfoInfo = nullptr;
}

void qw::Initialize_JSCrossInfo() { crossinfo::RegisterCrossInfo(JSCrossInfoInfo, new crossinfo::TJSCrossRefInfo); }
void qw::Finalize_JSCrossInfo() { crossinfo::UnregisterCrossInfo(JSCrossInfoInfo); }
