// The VBScript tagger and language.
#include "editor/VBCrossInfo.h"

#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Startup.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TVBParameterInfo, "VBCrossInfo")
QW_CLASS_IMPL(TVBModuleInfo, "VBCrossInfo")
QW_CLASS_IMPL(TVBScriptTagger, "VBCrossInfo")
QW_CLASS_IMPL(TVBUnit, "VBCrossInfo")
QW_CLASS_IMPL(TVBCrossRefInfo, "VBCrossInfo")

namespace {
// Indexed by the ki... constants, so the order must follow that enumeration: kiFunction is 1,
// kiProcedure 2, kiVariable 3, kiConstant 8 and kiInterface 9. An empty entry means the language
// has no word for the role. The language object keeps a reference to this array, which therefore
// has to outlive it.
constexpr const char* VBKeywords[10] = {"", "function", "sub", "dim", "", "", "", "", "const", "interface"};
}  // namespace

// Serves both the parameter symbols and the headings of registered routines, so the two read
// alike. An array Items passed by reference gives "ByRef Items()".
void AppendVBParameter(Byte Flags, std::string_view Name, AnsiString& Out) {
  if (Flags & pfByRef) Out += "ByRef ";
  Out += Name;
  if (Flags & pfArrayParam) Out += "()";
}

AnsiString TVBParameterInfo::DeclarationText() {
  AnsiString Text;
  AppendVBParameter(FFlags, FName, Text);
  return Text;
}

void TVBCrossRefInfo::AppendParameterText(const TParamInfo& Param, AnsiString& Out) {
  AppendVBParameter(Param.Flags, Param.Name, Out);
}

WideString TVBModuleInfo::GetCategoryName(ISymbolInfo* Symbol) {
  if (Symbol && Supports(Symbol, IRoutineInfo::IID)) return u"Subs & Functions";
  return TScriptModuleInfo::GetCategoryName(Symbol);
}

TVBCrossRefInfo::TVBCrossRefInfo() : TVBCrossRefInfoBase(".vbs", VBKeywords) {}

// --- The tagger --------------------------------------------------------------------------------

TVBScriptTagger::TVBScriptTagger(const AnsiString& Text, IModuleInfo* Module) : TTagger(Text, Module) {
  InitVBScriptSyntax();
}

bool TVBScriptTagger::IsDeclarationStart() {
  return IsOneOf(ttKeyword, {"sub", "function", "default", "dim", "redim", "public", "private", "const"});
}

// program -> { sub | function | [default] dim | redim | const | (public | private | default) decl }
void TVBScriptTagger::ParseAll() {
  while (Peek()) {
    if (!SkipTo(ttKeyword, {"sub", "function", "default", "dim", "redim", "public", "private", "const"})) return;
    // Marks the place before the keyword is consumed. ParseRoutine, ParseVariable and ParseConst
    // give FMarkPos to their symbols, which thus point at the opening word, such as Public, and
    // not at the name.
    Mark();
    if (IsOneOf(ttKeyword, {"sub", "function"})) {
      Advance();
      ParseRoutine();
    } else if (IsOneOf(ttKeyword, {"dim", "redim"})) {
      ParseDim();
    } else if (IsOneOf(ttKeyword, {"const"})) {
      Advance();
      ParseConst();
    } else {
      // public, private or default, then what they qualify.
      Advance();
      // Copied at once, because the next look-ahead replaces FTokenText. "Public Total" is then
      // described as "Public Total".
      AnsiString Scope = FTokenText;
      // In "Public Default Function F" the word default is passed over, and function is read as
      // what Public qualifies.
      if (IsWord("default")) Advance();
      if (IsKind(ttIdentifier)) {
        ParseVariable(Scope);  // Public x: a variable
        continue;
      }
      if (!Advance()) return;
      AnsiString What = LowerCase(FTokenText);
      if (What == "sub" || What == "function") {
        ParseRoutine();
      } else if (What == "dim" || What == "redim") {
        ParseDimmed();
      } else if (What == "const") {
        ParseConst();
      }
    }
  }
}

void TVBScriptTagger::ParseDim() {
  Advance();
  ParseDimmed();
}

void TVBScriptTagger::ParseDimmed() {
  // The look-ahead for preserve replaces the token text: the keyword is taken first.
  AnsiString Keyword = FTokenText;
  // "ReDim Preserve Data(5)" is described as "Preserve Data()", since the last word read becomes
  // the keyword.
  if (SameName(Keyword, "redim") && IsWord("preserve")) {
    Advance();
    Keyword = FTokenText;
  }
  ParseVariable(Keyword);
}

// routine -> name [ "(" { param [","] } ")" ] body (end sub | end function)
void TVBScriptTagger::ParseRoutine() {
  // Expects sub or function to be consumed, its text still in FTokenText and FMarkPos set by the
  // caller.
  auto* Obj = new TSetRoutineInfo;
  ComPtr<ISymbolInfo> Routine(Intf(Obj));
  Obj->SetPosition(FMarkPos);
  AnsiString Keyword = FTokenText;  // sub or function as written
  Advance();
  Obj->SetName(FTokenText);
  Obj->SetDescription(Keyword + ' ' + FTokenText);
  // The routine is the current scope from here to EndRoutine, so variables found in the body
  // become its locals. The loop below is left by break or at the end of the text, never by return,
  // so that EndRoutine always runs.
  PushScope(Routine.Get());
  if (IsKind(ttSymbol) && FTokenText == "(") {
    Advance();
    while (Peek() && !(FTokenKind == ttSymbol && FTokenText == ")")) ParseParameter(Obj);
    if (Peek()) Advance();
  }
  Obj->SetBlockStart(Mark());
  while (Peek()) {
    if (!SkipTo(ttKeyword, {"end", "dim", "redim", "public", "private"})) break;
    if (IsOneOf(ttKeyword, {"end"})) {
      Advance();
      // Only "End Sub" and "End Function" close the routine. After "End If" the search goes on,
      // while an End directly before a new declaration counts as the routine's end and leaves that
      // declaration for ParseAll.
      if (IsOneOf(ttKeyword, {"sub", "function"})) {
        Advance();
        break;
      }
      if (IsDeclarationStart()) break;
    } else if (IsOneOf(ttKeyword, {"dim", "redim"})) {
      // Gives the local variable its own position; otherwise it would carry the routine's.
      Mark();
      ParseDim();
    } else {
      break;  // public or private: the routine lacks its end
    }
  }
  EndRoutine();
}

// param -> [byval | byref] name ["()"]
void TVBScriptTagger::ParseParameter(ISetRoutineInfo* Routine) {
  auto* Obj = new TParameterInfo;
  ComPtr<ISymbolInfo> Param(Intf(Obj));
  Obj->SetPosition(Mark());
  AnsiString Description;
  // The passing word goes into the description as written, so "ByVal Items()" keeps its ByVal.
  if (IsWord("byval") || IsWord("byref")) {
    Advance();
    Description = FTokenText + ' ';
  }
  Advance();
  Obj->SetName(FTokenText);
  Description += FTokenText;
  if (IsKind(ttSymbol) && FTokenText == "(") {
    // Two steps, one for each parenthesis of the empty pair after an array parameter.
    Advance();
    Advance();
    Description += "()";
  }
  Obj->SetDescription(Description);
  Routine->AddParam(Param.Get());
  if (IsKind(ttSymbol) && FTokenText == ",") Advance();
}

// variable -> name ["(" ... ")"] [","]; only the first name of a statement is declared.
void TVBScriptTagger::ParseVariable(AnsiString Keyword) {
  auto* Obj = new TVariableInfo;
  ComPtr<ISymbolInfo> Var(Intf(Obj));
  Obj->SetPosition(FMarkPos);
  Advance();
  Obj->SetName(FTokenText);
  AnsiString Description = Keyword + ' ' + FTokenText;
  if (IsKind(ttSymbol) && FTokenText == "(") {
    // Bounds are skipped and not kept: "Dim Grid(3, 4)" is described as "Dim Grid()".
    SkipTo(ttSymbol, {")"});
    Advance();
    Description += "()";
  }
  Obj->SetDescription(Description);
  if (IsKind(ttSymbol) && FTokenText == ",") Advance();
  AddVariable(Var.Get());
}

// const -> name ...; constants are always module symbols.
void TVBScriptTagger::ParseConst() {
  auto* Obj = new TConstInfo;
  ComPtr<ISymbolInfo> Const(Intf(Obj));
  Obj->SetPosition(FMarkPos);
  Advance();
  Obj->SetName(FTokenText);
  Obj->SetDescription("Const " + FTokenText);
  // Added to the module directly and not through AddVariable, so the current scope plays no part.
  // The value after the name is left for ParseAll to skip.
  Module()->AddSymbol(Const.Get());
}

}  // namespace qw::crossinfo

namespace {
// Shared by the two functions below, so that the language registered at startup is the one taken
// out at shutdown.
qw::crossinfo::TCrossInfo* VBCrossInfoInfo = nullptr;
}

void qw::Initialize_VBCrossInfo() { crossinfo::RegisterCrossInfo(VBCrossInfoInfo, new crossinfo::TVBCrossRefInfo); }
void qw::Finalize_VBCrossInfo() { crossinfo::UnregisterCrossInfo(VBCrossInfoInfo); }
