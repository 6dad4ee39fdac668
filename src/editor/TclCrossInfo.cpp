// The Tcl tagger and language.
#include "editor/TclCrossInfo.h"

#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Startup.h"
#include "script-engine/parser/ParserChars.h"

namespace qw::crossinfo {

// Finds the procs of a Tcl text and files them as routines with their parameters, along with the
// variables their bodies declare global. ParseAll walks the top-level tokens and hands each proc
// to ParseProc, which reads the name and arguments, then counts braces through the body while
// ParseGlobal picks out the global names. A token that ends a list stays unconsumed, so the caller
// meets it next. A routine is filed once its body has been read, a global name as soon as it is
// met.
QW_CLASS_IMPL(TTclModuleInfo, "TclCrossInfo")
QW_CLASS_IMPL(TTclTagger, "TclCrossInfo")
QW_CLASS_IMPL(TTclUnit, "TclCrossInfo")
QW_CLASS_IMPL(TTclCrossRefInfo, "TclCrossInfo")

namespace {

constexpr const char* TclKeywords[10] = {"", "proc", "proc", "global", "", "", "", "", "const", "interface"};

constexpr const char* TclCommands[] = {
    "after",     "append",   "array",   "bgerror",  "binary",      "break",    "case",     "catch",     "cd",
    "clock",     "close",    "concat",  "continue", "dde",         "dict",     "encoding", "eof",       "error",
    "eval",      "exec",     "exit",    "fblocked", "fconfigure",  "fcopy",    "file",     "fileevent", "flush",
    "for",       "foreach",  "format",  "gets",     "glob",        "global",   "history",  "http",      "if",
    "incr",      "info",     "interp",  "join",     "lappend",     "lindex",   "linsert",  "list",      "llength",
    "load",      "lrange",   "lrepeat", "lreplace", "lsearch",     "lset",     "lsort",    "memory",    "msgcat",
    "namespace", "open",     "package", "pid",      "pkg_mkIndex", "proc",     "puts",     "pwd",       "read",
    "regexp",    "registry", "regsub",  "rename",   "resource",    "return",   "scan",     "seek",      "set",
    "socket",    "source",   "split",   "string",   "subst",       "switch",   "tell",     "time",      "trace",
    "unknown",   "unset",    "update",  "uplevel",  "upvar",       "variable", "vwait",    "while"};
static_assert(std::size(TclCommands) == 89);

}  // namespace

std::span<const char* const> TTclTagger::Commands() { return TclCommands; }

// A null symbol goes to the base; a parameter gets the empty name.
WideString TTclModuleInfo::GetCategoryName(ISymbolInfo* Symbol) {
  if (Symbol && Supports(Symbol, IParameterInfo::IID)) return {};
  return TScriptModuleInfo::GetCategoryName(Symbol);
}

TTclCrossRefInfo::TTclCrossRefInfo() : TTclCrossRefInfoBase(".tcl", TclKeywords) {}

// --- The tagger --------------------------------------------------------------------------------

TTclTagger::TTclTagger(const AnsiString& Text, IModuleInfo* Module) : TTagger(Text, Module) { ConfigureTokens(); }

// The command words; the default rules; strings in double quotes with backslash escapes; names
// that start with "$", a letter or an underscore (so $name is one token).
void TTclTagger::ConfigureTokens() {
  // ParseGlobal relies on this list: it recognises global by its keyword kind, and a keyword ends
  // the names it reads.
  SetKeywords(TclCommands);
  InitDefaultSyntax();
  SetCharHandler({'"'}, &ScanCString);
  SetCharHandler(chars::IdentStart + TSysCharSet{'$'}, &ScanIdentifier);
  SetCaseSensitive(true);
}

void TTclTagger::ParseAll() {
  while (ParseStatement()) {}
}

// Consumes at least one token whenever it returns true, so the loop in ParseAll comes to an end.
// Braces count as plain tokens here, so a proc inside a namespace block is found too.
bool TTclTagger::ParseStatement() {
  if (!Peek()) return false;
  if (SameText(FTokenText, "proc")) ParseProc();
  else Advance();
  return true;
}

// proc -> "proc" name "{" {param} "}" "{" body "}"
void TTclTagger::ParseProc() {
  // Marked before proc is consumed, so the routine's position is that word and not its name.
  Mark();
  Advance();
  auto* Obj = new TSetRoutineInfo;
  ComPtr<ISymbolInfo> Routine(Intf(Obj));
  Obj->SetPosition(FMarkPos);
  AnsiString Name = ReadWord();
  Obj->SetName(Name);
  Obj->SetDescription("proc " + Name);
  PushScope(Routine.Get());
  Advance();  // the brace that opens the arguments
  while (ParseParameter(Obj)) {}
  Advance();  // the arguments' closing brace
  Advance();  // the body's opening brace
  // Looks at the body's first token without consuming it. In an empty body that is the closing
  // brace, which the loop below must still see.
  Obj->SetBlockStart(Mark());
  Integer Depth = 1;
  while (Peek()) {
    if (FTokenText == "{") {
      Advance();
      ++Depth;
    } else if (FTokenText == "}") {
      Advance();
      // The brace is already consumed, so EndRoutine ends the routine just after it. For the body
      // { if {a} {b} } the depth runs 1, 2, 1, 2, 1 and the last brace leaves here.
      if (Depth == 1) break;
      --Depth;
    } else if (!ParseGlobal()) {
      Advance();
    }
  }
  EndRoutine();
}

// param -> name | "{" name default "}"
bool TTclTagger::ParseParameter(ISetRoutineInfo* Routine) {
  // The brace that closes the arguments ends the list and is left for ParseProc to consume.
  if (!Peek() || (FTokenKind != ttIdentifier && FTokenText != "{")) return false;
  auto* Obj = new TParameterInfo;
  ComPtr<ISymbolInfo> Param(Intf(Obj));
  Obj->SetPosition(Mark());
  if (FTokenKind == ttIdentifier) {
    AnsiString Name = ReadWord();
    Obj->SetName(Name);
    Obj->SetDescription(Name);
  } else {
    Advance();
    AnsiString Name = ReadWord();
    AnsiString Default = ReadWord();
    Obj->SetName(Name);
    Obj->SetDescription("{" + Name + " " + Default + "}");
    Advance();
  }
  Routine->AddParam(Param.Get());
  return true;
}

AnsiString TTclTagger::ReadWord() {
  if (!Advance()) return {};
  if (FTokenText == "[") return ReadBracketed("[", "]");
  if (FTokenText == "{") return ReadBracketed("{", "}");
  return FTokenText;
}

// Expects the opening mark to be consumed already. Inner marks are kept, the outer pair is dropped
// and tokens are joined by single blanks: {a {b c}} gives "a { b c }". If the text ends first, the
// words read so far are returned.
AnsiString TTclTagger::ReadBracketed(std::string_view Open, std::string_view Close) {
  AnsiString Word;
  Integer Depth = 1;
  while (Advance()) {
    if (FTokenText == Close && Depth == 1) break;
    if (FTokenText == Open) ++Depth;
    else if (FTokenText == Close) --Depth;
    if (!Word.empty()) Word += ' ';
    Word += FTokenText;
  }
  return Word;
}

// global -> "global" {name}: the names of one statement, which ends with its line, a ";" or the
// brace or bracket that closes it.
bool TTclTagger::ParseGlobal() {
  if (!IsToken(ttKeyword, "global")) return false;
  Advance();
  Integer Line = FTokenPos.Y;
  while (Peek() && FTokenKind != ttKeyword && FTokenPos.Y == Line) {
    // A $name is one identifier token, so the prefix has to be tested to keep a variable's value
    // from being taken for a name.
    if (FTokenKind != ttIdentifier || FTokenText.starts_with('$')) break;
    TPoint At = Mark();
    Advance();
    AnsiString Name = FTokenText;
    Integer Kind;
    // A name the module knows already (the engine's registered names included) stays as it is.
    if (Module()->GetSymbolKind(Utf8ToWide(Name), {}, Kind)) continue;
    auto* Obj = new TVariableInfo;
    ComPtr<ISymbolInfo> Var(Intf(Obj));
    Obj->SetName(Name);
    Obj->SetPosition(At);
    Obj->SetDescription("global " + Name);
    // Filed in the module directly, since AddVariable would make it a local of the proc on the
    // scope stack.
    Module()->AddSymbol(Var.Get());
  }
  return true;
}

}  // namespace qw::crossinfo

namespace {
qw::crossinfo::TCrossInfo* TclCrossInfoInfo = nullptr;
}

void qw::Initialize_TclCrossInfo() { crossinfo::RegisterCrossInfo(TclCrossInfoInfo, new crossinfo::TTclCrossRefInfo); }
void qw::Finalize_TclCrossInfo() { crossinfo::UnregisterCrossInfo(TclCrossInfoInfo); }
