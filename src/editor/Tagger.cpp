// The tagger's token cursor and scope stack.
#include "editor/Tagger.h"

#include "base/NameMap.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"

namespace qw::crossinfo {

// Feeds a scanner one token at a time with a single token of lookahead. ReadToken fills the kind,
// text and position fields, and FConsumed tells whether that token is used up: Peek reads a new
// one only then, and Advance marks the token used without reading on, so its fields stay readable
// until the next Peek or Advance. Routines being read wait on the scope stack until EndRoutine
// files them in the module.
QW_CLASS_IMPL(TTagger, "Tagger")

TTagger::TTagger(const AnsiString& Text, IModuleInfo* Module) : TStringsParser(nullptr), FLines(new TStringList) {
  Supports(Module, FModule);
  FLines->SetText(Text);
  SetStrings(FLines.get());
}

// The line list is a member and is destroyed before the base parser, so the base has to let go of
// it first.
TTagger::~TTagger() { SetStrings(nullptr); }

void TTagger::Run() {
  FMarkRequested = false;
  FConsumed = true;
  FScopes.clear();
  // Empties the stack even when ParseAll throws, so no half-read routine is kept.
  TScopeExit Clear([&] { FScopes.clear(); });
  Reset();
  ParseAll();
}

bool TTagger::ReadToken() {
  for (;;) {
    Integer Kind = NextToken();
    if (Kind == ttEOF) {
      FTokenKind = ttEOF;
      return false;
    }
    if (Kind == ttComment || Kind == ttNone) continue;
    std::string_view Text = TokenView();
    if (Kind == ttIdentifier && LookupKeyword(Text)) Kind = ttKeyword;
    FTokenKind = Kind;
    FTokenText.assign(Text);
    FTokenPos = TPoint(GetTokenColumn(), GetPosition().Line - 1);
    return true;
  }
}

void TTagger::TakeMark() {
  if (!FMarkRequested) return;
  FMarkPos = FTokenPos;
  FMarkRequested = false;
}

bool TTagger::Peek() {
  if (FConsumed) {
    if (!ReadToken()) return false;
    FConsumed = false;
  }
  TakeMark();
  return true;
}

bool TTagger::Advance() {
  bool Read = true;
  if (FConsumed) Read = ReadToken();
  if (!Read) return false;
  TakeMark();
  // The end is exclusive: a 4-byte token at column 10 ends at column 14.
  FLastEnd = TPoint(FTokenPos.X + Integer(FTokenText.size()), FTokenPos.Y);
  FConsumed = true;
  return true;
}

// At the end of the text there is no token to mark, and the previous mark is returned.
TPoint TTagger::Mark() {
  FMarkRequested = true;
  Peek();
  return FMarkPos;
}

bool TTagger::IsKind(Integer Kind) { return Peek() && FTokenKind == Kind; }

bool TTagger::IsToken(Integer Kind, std::string_view Text) { return IsKind(Kind) && SameName(FTokenText, Text); }

bool TTagger::IsOneOf(Integer Kind, std::initializer_list<std::string_view> Words) {
  if (!IsKind(Kind)) return false;
  AnsiString Lower = LowerCase(FTokenText);
  for (std::string_view W : Words)
    if (Lower == W) return true;
  return false;
}

bool TTagger::SkipTo(Integer Kind, std::initializer_list<std::string_view> Words) {
  if (!Peek()) return false;
  for (;;) {
    if (FTokenKind == Kind)
      for (std::string_view W : Words)
        if (SameName(FTokenText, W)) {
          FConsumed = false;
          return true;
        }
    if (!Advance() || !Peek()) return false;
  }
}

ComPtr<ISymbolInfo> TTagger::PopScope() {
  if (FScopes.empty()) return {};
  ComPtr<ISymbolInfo> Top = std::move(FScopes.back());
  FScopes.pop_back();
  return Top;
}

void TTagger::AddVariable(ISymbolInfo* Symbol) {
  ComPtr<ISetRoutineInfo> Routine;
  if (ISymbolInfo* Top = TopScope(); Top && Supports(Top, Routine)) Routine->AddLocal(Symbol);
  else FModule->AddSymbol(Symbol);
}

void TTagger::EndRoutine() {
  ComPtr<ISymbolInfo> Routine = PopScope();
  if (!Routine) return;
  if (auto* R = dynamic_cast<TCompoundSymbolInfo*>(Routine.Get())) R->SetEndPosition(FLastEnd);
  FModule->AddSymbol(Routine.Get());
}

}  // namespace qw::crossinfo
