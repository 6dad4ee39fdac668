/*
 * Finds, writes, renames and deletes event handlers in the text of a script unit. The base class
 * holds the searching and editing, while the language classes supply the hooks it asks: what
 * starts a method, what opens and closes a block, and how a new handler looks. A search restarts
 * the tokenizer through ResetParser and leaves it on the method found, and FindBodyEnd reads on
 * from there, so it must follow a successful search. Reading ahead is wrapped in a saved state,
 * which lets a scan go on from the header it stopped at.
 */
#include "module/CodeDesigners.h"

#include <algorithm>
#include <array>

#include "base/Format.h"
#include "base/Persistent.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "module/PascalCodeDesigners.h"
#include "module/Startup.h"
#include "script-engine/core/EngineRoutines.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw {

QW_PUBLISHED(TStringsCodeDesigner, "CodeDesigners",
             Property("Link", &TStringsCodeDesigner::Link, &TStringsCodeDesigner::SetLink),
             Property("PropName", &TStringsCodeDesigner::PropName, &TStringsCodeDesigner::SetPropName),
             Event("OnGetMethodCode", &TStringsCodeDesigner::OnGetMethodCode),
             Property("Version", &TStringsCodeDesigner::Version).Stored(false))
QW_CLASS_IMPL(TScriptCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(TVbsCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(TJsCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(TPerlCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(TPythonCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(TSqlCodeDesigner, "CodeDesigners")
QW_CLASS_IMPL(THTMLCodeDesigner, "CodeDesigners")

namespace {

/// Saves the tokenizer's state and restores it when the scope ends.
using TParserStateSaver = TPairScope<TCustomDCParser, &TCustomDCParser::SaveState, &TCustomDCParser::RestoreState>;

bool IsFunction(const TMethodTypeInfo* TypeData) {
  return TypeData && (TypeData->MethodKind == mkFunction || TypeData->MethodKind == mkSafeFunction);
}

size_t ParamCount(const TMethodTypeInfo* TypeData) { return TypeData ? TypeData->Params.size() : 0; }

/// The characters a used unit's name is made of: ".", "0" to ":", "A" to "Z", "\", "_" and
/// "a" to "z".
bool IsUnitNameChar(char C) {
  return C == '.' || (C >= '0' && C <= ':') || (C >= 'A' && C <= 'Z') || C == '\\' || C == '_' ||
         (C >= 'a' && C <= 'z');
}

}  // namespace

// --- TStringsCodeDesigner ---------------------------------------------------------------------

TStringsCodeDesigner::TStringsCodeDesigner(TComponent* AOwner) : TCodeDesigner(AOwner) {}

TStringsCodeDesigner::~TStringsCodeDesigner() {
  // Without this a link that outlives the designer would call LinkFreed with a dangling pointer.
  // The lines themselves are not owned and stay.
  if (FLink) qw::RemoveFreeNotification(FLink, {&LinkFreed, this});
  delete FParser;
}

TStringsParser* TStringsCodeDesigner::Parser() {
  // Made on first use: the language's class is not known while the base is being built.
  if (!FParserMade) {
    // Set before the class is checked, so a language without a suitable tokenizer is asked once
    // and gets nullptr from then on.
    FParserMade = true;
    if (TClass C = GetParserClass(); C && C->InheritsFrom(TStringsParser::StaticClass()))
      FParser = static_cast<TStringsParser*>(CreateComponent(C, nullptr));
  }
  return FParser;
}

void TStringsCodeDesigner::SetLink(TPersistent* Value) {
  if (Value == FLink) return;
  if (FLink) qw::RemoveFreeNotification(FLink, {&LinkFreed, this});
  FLink = Value;
  if (FLink) AddFreeNotification(FLink, {&LinkFreed, this});
  UpdateLink();
}

void TStringsCodeDesigner::SetPropName(const AnsiString& Value) {
  if (Value == FPropName) return;
  FPropName = Value;
  UpdateLink();
}

void TStringsCodeDesigner::LinkFreed(void* Data, TObject*) {
  auto* Self = static_cast<TStringsCodeDesigner*>(Data);
  // Cleared first, so that UpdateLink does not read properties of the object that is going away.
  Self->FLink = nullptr;
  Self->UpdateLink();  // the lines went with their holder
}

// Both setters come here, so Link and PropName may be set in either order. Whatever is missing or
// not a TStrings leaves the designer without lines, replacing any set before.
void TStringsCodeDesigner::UpdateLink() {
  TStrings* Lines = nullptr;
  if (FLink && !FPropName.empty())
    if (const TPropInfo* Info = GetPropInfo(FLink, FPropName); Info && PropType(Info) == tkClass)
      Lines = dynamic_cast<TStrings*>(GetObjectProp(FLink, Info));
  SetStrings(Lines);
}

void TStringsCodeDesigner::SetStrings(TStrings* Strings) { FStrings = Strings; }

bool TStringsCodeDesigner::ResetParser() {
  TStringsParser* P = Parser();
  if (!P || !FStrings) return false;
  P->SetStrings(FStrings);
  P->Reset();
  return true;
}

TPoint TStringsCodeDesigner::TokenPos() { return {FParser->GetTokenColumn() + 1, FParser->CurrentLine()}; }

// Together with TokenPos this spans a token: "function" at the start of a line gives X = 1 before
// it and X = 8 after it, so the text lies from X - 1 up to the second X.
TPoint TStringsCodeDesigner::PosAfterToken() { return {FParser->GetSourceColumn(), FParser->CurrentLine()}; }

bool TStringsCodeDesigner::SameMethodName(std::string_view A, std::string_view B) { return SameText(A, B); }

// --- Finding methods ---------------------------------------------------------------------------

bool TStringsCodeDesigner::ScanForMethod(const AnsiString& Name, TPoint& Pos) {
  TStringsParser& P = *FParser;
  for (;;) {
    // Reads a token before looking at one, so a repeated call moves past the header found last
    // time.
    P.NextToken();
    if (P.IsEOF()) return false;
    if (P.Token() != ttKeyword || !IsMethodHeader()) continue;
    AnsiString Found;
    {
      // Puts the tokenizer back on the header keyword, so that Pos and the caller's next step
      // start there and not at the name.
      TParserStateSaver Keep(P);
      ReadMethodName(Found);
    }
    if (Name.empty() || SameMethodName(Found, Name)) {
      Pos = TokenPos();
      return true;
    }
  }
}

bool TStringsCodeDesigner::FindMethodHeader(const AnsiString& Name, TPoint& Pos) {
  return ResetParser() && ScanForMethod(Name, Pos);
}

bool TStringsCodeDesigner::FindMethodName(const AnsiString& Name, TPoint& Pos) {
  if (!FindMethodHeader(Name, Pos)) return false;
  FParser->NextNonCommentToken();
  Pos = TokenPos();
  return true;
}

void TStringsCodeDesigner::ReadMethodName(AnsiString& Name) { Name = FParser->NextNonCommentTokenString(); }

bool TStringsCodeDesigner::MethodExists(const AnsiString& Name) {
  TPoint Pos;
  return FindMethodName(Name, Pos);
}

void TStringsCodeDesigner::ShowMethod(const AnsiString& Name) {
  TPoint Pos, Show;
  if (!FindMethodName(Name, Pos)) return;
  GetShowPosition(Pos, Show);
  ShowSource(Show.X, Show.Y);
}

void TStringsCodeDesigner::GetMethods(const TMethodTypeInfo* TypeData, TStrings* List) {
  if (!ResetParser()) return;
  TStringsParser& P = *FParser;
  TPoint Pos;
  while (ScanForMethod({}, Pos)) {
    TParserStateSaver Keep(P);
    if (TypeData) {
      // The check reads into the parameters, and ReadMethodName needs the header keyword again. On
      // a mismatch the continue unwinds both states, and the scan goes on from this header.
      TParserStateSaver AtHeader(P);
      if (!CheckMethodParams(TypeData)) continue;
    }
    AnsiString Name;
    ReadMethodName(Name);
    List->Add(Name);
  }
}

// --- Method bodies -----------------------------------------------------------------------------

bool TStringsCodeDesigner::FindBodyEnd(TPoint& EndPos) {
  // Started at the name, the result tells whether the body is empty. Started at the header
  // keyword, the name may be counted as a body token, and only EndPos is of use.
  TStringsParser& P = *FParser;
  // The parameter list, when one follows.
  if (P.PeekNonCommentTokenString() == "(") {
    P.NextNonCommentToken();
    while (!P.IsEOF() && !P.IsSymbol(')')) P.NextToken();
  }
  SkipHeaderEnd();
  while (!P.IsEOF() && !IsBlockStart()) P.NextToken();
  // Every token of the body counts, comments too; the closing token is not part of it.
  Integer Depth = 1, Count = -1;
  // In "F() { }" the "}" brings Count from -1 to 0 and Depth to 0: empty. One more token makes
  // Count 1. Where IsBlockStart holds for every token, as in VBScript and Python, Depth only grows
  // and the body ends at kind 2 alone.
  while (Depth > 0 && !P.IsEOF()) {
    P.NextToken();
    ++Count;
    const Integer Kind = GetBlockEndKind();
    if (Kind == 2) break;
    if (Kind == 1) --Depth;
    else if (IsBlockStart()) ++Depth;
  }
  EndPos = PosAfterToken();
  return !P.IsEOF() && Count <= 0;
}

// Returns 1 for no such method, 0 for an empty body and 2 for one with content or without an end.
Integer TStringsCodeDesigner::GetMethodState(const AnsiString& Name) {
  TPoint Pos;
  if (!FindMethodName(Name, Pos)) return 1;
  TParserStateSaver Keep(*FParser);
  TPoint End;
  return FindBodyEnd(End) ? 0 : 2;
}

// --- Writing and removing handlers ---------------------------------------------------------------

void TStringsCodeDesigner::GetMethodCode(const AnsiString& Name, const TMethodTypeInfo*, TStrings* Lines) {
  if (OnGetMethodCode) OnGetMethodCode(this, Name, Lines);
}

void TStringsCodeDesigner::CreateMethod(const AnsiString& Name, const TMethodTypeInfo* TypeData) {
  if (!FStrings) return;
  TStringList Code;
  GetMethodCode(Name, TypeData, &Code);
  if (Code.Count() == 0) return;  // a language without handlers
  {
    TUpdateScope<TStrings> Update(*FStrings);
    const Integer Count = FStrings->Count();
    // One blank line parts the new handler from the text above; a text that already ends in one
    // gets no second.
    if (Count > 0 && !FStrings->Strings(Count - 1).empty()) FStrings->Add("");
    FStrings->AddStrings(&Code);
  }
  ShowSource(0, FStrings->Count() - 2);
}

void TStringsCodeDesigner::RenameMethod(const AnsiString& OldName, const AnsiString& NewName) {
  TPoint Pos;
  if (!FindMethodName(OldName, Pos)) return;
  AnsiString Line = FStrings->Strings(Pos.Y);
  ReplaceAt(Line, Pos.X, OldName, NewName);
  FStrings->SetStrings(Pos.Y, Line);
}

void TStringsCodeDesigner::DeleteMethod(const AnsiString& Name) {
  TPoint Start, End;
  // ScanForMethod takes an empty name as any method, so it must be refused here or the first
  // method in the text would go.
  if (Name.empty() || !FindMethodHeader(Name, Start)) return;
  bool Unterminated;
  {
    // The state goes back before the lines change: a position on an edited line would be stale.
    TParserStateSaver Keep(*FParser);
    FindBodyEnd(End);
    // Asked inside the scope, since restoring the state takes the tokenizer away from the end of
    // the text.
    Unterminated = FParser->IsEOF();
  }
  if (Unterminated) return;          // the rest of the text is no part of the method
  const Integer From = Start.X - 1;  // 0-based column of the header keyword
  TUpdateScope<TStrings> Update(*FStrings);
  if (Start.Y == End.Y) {
    AnsiString Line = FStrings->Strings(Start.Y);
    // "a; function F(){} b" has Start.X 4 and End.X 17, so 14 characters go from offset 3 and the
    // text on both sides stays. The line is kept even when nothing is left on it.
    Line.erase(size_t(From), size_t(std::max(End.X - From, 0)));
    FStrings->SetStrings(Start.Y, Line);
    return;
  }
  AnsiString Last = FStrings->Strings(End.Y);
  Last.erase(0, size_t(End.X));
  if (Last.empty()) FStrings->Delete(End.Y);
  else FStrings->SetStrings(End.Y, Last);
  for (Integer Y = End.Y - 1; Y > Start.Y; --Y) FStrings->Delete(Y);
  AnsiString First = FStrings->Strings(Start.Y).substr(0, size_t(From));
  if (First.empty()) FStrings->Delete(Start.Y);
  else FStrings->SetStrings(Start.Y, First);
}

bool TStringsCodeDesigner::DeleteNextEmptyMethod() {
  TStringsParser& P = *FParser;
  // Deleting goes by name and takes the first method of that name: an empty method whose name
  // an earlier method bears is left alone, or the earlier one would go in its place.
  std::vector<AnsiString> Seen;
  TPoint Pos;
  while (ScanForMethod({}, Pos)) {
    AnsiString Name;
    bool Empty;
    {
      TParserStateSaver Keep(P);
      ReadMethodName(Name);
      TPoint End;
      Empty = FindBodyEnd(End);
    }
    const bool Earlier =
        std::any_of(Seen.begin(), Seen.end(), [&](const AnsiString& S) { return SameMethodName(S, Name); });
    if (Empty && !Earlier) {
      // DeleteMethod restarts the tokenizer and changes the lines, so this scan cannot go on;
      // DeleteEmptyMethods begins again from the top.
      DeleteMethod(Name);
      return true;
    }
    Seen.push_back(Name);
  }
  return false;
}

void TStringsCodeDesigner::DeleteEmptyMethods() {
  if (!FStrings) return;
  for (;;) {
    if (!ResetParser()) return;
    const AnsiString Before = FStrings->Text();
    // Each round removes at most one method. The comparison ends the loop if a round changed
    // nothing, which would otherwise repeat forever.
    if (!DeleteNextEmptyMethod() || FStrings->Text() == Before) return;
  }
}

// --- Identifiers, used units, templates ---------------------------------------------------------

bool TStringsCodeDesigner::IsValidIdentifier(const AnsiString& Name) {
  if (!IsValidIdent(Name)) return false;
  if (TStringsParser* P = Parser()) {
    TStringList* Words = P->Keywords();
    for (Integer I = 0; I < Words->Count(); ++I)
      if (SameText(Trim(Words->Strings(I)), Name)) return false;
  }
  return true;
}

void TStringsCodeDesigner::GetUsedUnits(TStrings* List, bool) {
  if (!FStrings || GetCommentPrefix().empty()) return;
  const AnsiString Prefix = GetUseUnitPrefix();
  for (Integer I = 0; I < FStrings->Count(); ++I) {
    const AnsiString Line = FStrings->Strings(I);
    if (Line.compare(0, Prefix.size(), Prefix) != 0) continue;
    // AddUsedUnits writes a second space after the prefix, and Trim removes it: "'USEUNIT  Unit1"
    // yields "Unit1".
    const AnsiString Rest = Trim(std::string_view(Line).substr(Prefix.size()));
    const auto End = std::find_if_not(Rest.begin(), Rest.end(), IsUnitNameChar);
    if (End != Rest.begin()) List->Add(AnsiString(Rest.begin(), End));
  }
}

void TStringsCodeDesigner::ChooseUnitsToAdd(TStrings* Units, bool MainClause, TStrings* Chosen) {
  TStringList Used;
  GetUsedUnits(&Used, MainClause);
  auto Has = [](TStrings* List, const AnsiString& Name) {
    for (Integer I = 0; I < List->Count(); ++I)
      if (SameText(List->Strings(I), Name)) return true;
    return false;
  };
  for (Integer I = 0; I < Units->Count(); ++I) {
    const AnsiString Name = Units->Strings(I);
    // Looking in Chosen as well drops repeats within Units: with A in use, the list A, b, B adds
    // only b.
    if (!Has(&Used, Name) && !Has(Chosen, Name)) Chosen->Add(Name);
  }
}

void TStringsCodeDesigner::AddUsedUnits(TStrings* Units, bool MainClause) {
  if (!FStrings || GetCommentPrefix().empty()) return;
  TStringList Chosen;
  ChooseUnitsToAdd(Units, MainClause, &Chosen);
  TUpdateScope<TStrings> Update(*FStrings);
  // Each line goes in at the top, so the units end up in reverse: A then B puts B's line above
  // A's.
  for (Integer I = 0; I < Chosen.Count(); ++I) FStrings->Insert(0, GetUseUnitPrefix() + " " + Chosen.Strings(I));
}

void TStringsCodeDesigner::InitSource(const AnsiString& Name, bool Fresh, bool) { InitUnitSource(Name, Fresh); }

// --- TScriptCodeDesigner ----------------------------------------------------------------------------

bool TScriptCodeDesigner::CheckMethodParams(const TMethodTypeInfo* TypeData) {
  TStringsParser& P = *Parser();
  P.NextToken();  // the name
  P.NextToken();
  // Names and types are not compared, only the number: "(Sender, Key)" holds two tokens besides
  // the comma and fits an event with two parameters. No parentheses count as none.
  size_t Count = 0;
  if (P.IsSymbol('(')) {
    for (P.NextToken(); !P.IsEOF() && !P.IsSymbol(')'); P.NextToken())
      if (!P.IsSymbol(',')) ++Count;
  }
  return Count == ParamCount(TypeData);
}

void TScriptCodeDesigner::BuildMethodHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData,
                                            AnsiString& Header) {
  // The keyword brings its own space. With Sender as parameter VBScript gets "Sub F(Sender)";
  // without parameters it gets "Sub F" and JScript "function F()".
  Header = GetMethodKeyword(TypeData) + Name;
  if (ParamCount(TypeData) == 0) {
    if (EmptyParentheses()) Header += "()";
    return;
  }
  Header += "(";
  for (size_t I = 0; I < TypeData->Params.size(); ++I) {
    if (I > 0) Header += ", ";
    Header += TypeData->Params[I].Name;
  }
  Header += ")";
}

// --- VBScript -------------------------------------------------------------------------------------

TClass TVbsCodeDesigner::GetParserClass() { return TVBScriptParser::StaticClass(); }

bool TVbsCodeDesigner::IsMethodHeader() {
  TStringsParser& P = *Parser();
  const std::string_view Word = P.TokenView();
  if (!SameText(Word, "function") && !SameText(Word, "sub")) return false;
  // Only at the start of its line: "End Sub" and "Exit Function" are no headers.
  const AnsiString Before = GetStrings()->Strings(P.CurrentLine()).substr(0, size_t(P.GetTokenColumn()));
  // The cast keeps characters above 127 from turning negative and passing as blanks.
  return std::all_of(Before.begin(), Before.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

Integer TVbsCodeDesigner::GetBlockEndKind() {
  TStringsParser& P = *Parser();
  if (!SameText(P.TokenView(), "END")) return 0;
  // Peeking leaves the tokenizer on "End". "End If" and the like give 0, so inner blocks do not
  // end the method.
  const AnsiString Next = P.PeekTokenString();
  return SameText(Next, "SUB") || SameText(Next, "FUNCTION") ? 2 : 0;
}

bool TVbsCodeDesigner::FindBodyEnd(TPoint& EndPos) {
  const bool Empty = TScriptCodeDesigner::FindBodyEnd(EndPos);
  // The base stops on "End". Taking the next word in makes DeleteMethod remove the whole "End
  // Sub"; the emptiness was settled before this step.
  Parser()->NextNonCommentToken();  // "Sub" or "Function" after "End"
  EndPos = PosAfterToken();
  return Empty;
}

AnsiString TVbsCodeDesigner::GetMethodKeyword(const TMethodTypeInfo* TypeData) {
  return IsFunction(TypeData) ? "Function " : "Sub ";
}

void TVbsCodeDesigner::GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) {
  AnsiString Header;
  BuildMethodHeader(Name, TypeData, Header);
  Lines->Add(Header);
  Lines->Add("");
  Lines->Add(IsFunction(TypeData) ? "End Function" : "End Sub");
  TScriptCodeDesigner::GetMethodCode(Name, TypeData, Lines);
}

AnsiString TVbsCodeDesigner::GetTypeName(Integer TypeCode) {
  // By OLE variant type code, from -1 (a colour) to 31.
  static constexpr std::array<const char*, 33> Names = {
      "Color",   "",        "",        "Integer", "Long",    "Single",  "Double",  "Currency", "Date",
      "String",  "Pointer", "Integer", "Boolean", "Variant", "Pointer", "Decimal", "",         "Byte",
      "Byte",    "Integer", "Long",    "Variant", "Variant", "Integer", "Integer", "Variant",  "Longint",
      "Variant", "Variant", "Variant", "Variant", "String",  "String"};
  if (TypeCode < -1 || TypeCode > 31) return {};
  // The table starts at -1, so codes are shifted by one: 8 reads entry 9, "String". Codes 0, 1 and
  // 15 have an empty name.
  return Names[size_t(TypeCode + 1)];
}

// --- JScript and Perl ------------------------------------------------------------------------------

TClass TJsCodeDesigner::GetParserClass() { return TJavaScriptParser::StaticClass(); }

bool TJsCodeDesigner::IsMethodHeader() { return Parser()->TokenView() == "function"; }

bool TJsCodeDesigner::IsBlockStart() { return Parser()->IsSymbol('{'); }

// Kind 1 closes one level only: in "{ if (a) { } }" Depth goes 1, 2, 1, 0 and the last brace ends
// the body.
Integer TJsCodeDesigner::GetBlockEndKind() { return Parser()->IsSymbol('}') ? 1 : 0; }

void TJsCodeDesigner::GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) {
  AnsiString Header;
  BuildMethodHeader(Name, TypeData, Header);
  Lines->Add(Header);
  Lines->Add("{");
  Lines->Add("");
  Lines->Add("}");
  TScriptCodeDesigner::GetMethodCode(Name, TypeData, Lines);
}

TClass TPerlCodeDesigner::GetParserClass() { return TPerlParser::StaticClass(); }

bool TPerlCodeDesigner::IsMethodHeader() { return Parser()->TokenView() == "sub"; }

void TPerlCodeDesigner::BuildMethodHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData, AnsiString& Header) {
  Header = GetMethodKeyword(TypeData) + Name + " ";
  // Gives "sub F # Sender, Key". The comment takes the rest of the line, so the brace has to come
  // on the next one, as the inherited GetMethodCode writes it.
  for (size_t I = 0; I < ParamCount(TypeData); ++I) Header += (I > 0 ? ", " : "# ") + TypeData->Params[I].Name;
}

// --- Python --------------------------------------------------------------------------------------

TClass TPythonCodeDesigner::GetParserClass() { return TPythonParser::StaticClass(); }

bool TPythonCodeDesigner::IsMethodHeader() { return SameText(Parser()->TokenView(), "def"); }

// The mark is a comment to Python, so FindBodyEnd has to read every token and not skip comments.
Integer TPythonCodeDesigner::GetBlockEndKind() { return SameText(Parser()->TokenView(), "#def") ? 2 : 0; }

void TPythonCodeDesigner::SkipHeaderEnd() {
  // The ":" that ends the header is not part of the body.
  TStringsParser& P = *Parser();
  // Left unread, the colon would count as a body token and no handler would be found empty.
  if (P.PeekNonCommentTokenString() == ":") P.NextNonCommentToken();
}

void TPythonCodeDesigner::GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) {
  AnsiString Header;
  BuildMethodHeader(Name, TypeData, Header);
  Lines->Add(Header + ":");
  Lines->Add("");
  // FindBodyEnd knows the end of the method by this line alone; without it the search would run on
  // into the text below.
  Lines->Add("#def");
  TScriptCodeDesigner::GetMethodCode(Name, TypeData, Lines);
}

// --- SQL and HTML --------------------------------------------------------------------------------

TClass TSqlCodeDesigner::GetParserClass() { return TSqlParser::StaticClass(); }

TClass THTMLCodeDesigner::GetParserClass() { return THTMLParser::StaticClass(); }

void THTMLCodeDesigner::InitUnitSource(const AnsiString& UnitName, bool Fresh) {
  // Existing text is left alone, because SetText below replaces all the lines.
  if (!Fresh || !GetStrings()) return;
  GetStrings()->SetText(
      Format("<html>\r\n\r\n<head>\r\n<title>%s</title>\r\n</head>\r\n\r\n<body>\r\n</body>\r\n</html>", {UnitName}));
}

// --- Registration --------------------------------------------------------------------------------

void RegisterCodeDesigners() {
  // Units without a designed root, then forms, for the plain extensions and again for the
  // script-project ones; SQL and HTML have unit designers only.
  struct TGroup {
    const char* Vbs;
    const char* Js;
    const char* Pas;
    const char* Pl;
    const char* Py;
  };
  for (const TGroup& G :
       {TGroup{"vbs", "js", "pas", "pl", "py"}, TGroup{"scrvbs", "scrjs", "scrpas", "scrpl", "scrpy"}}) {
    RegisterUnitCodeDesigner(TVbsCodeDesigner::StaticClass(), G.Vbs);
    RegisterUnitCodeDesigner(TJsCodeDesigner::StaticClass(), G.Js);
    RegisterUnitCodeDesigner(TUnitCodeDesigner::StaticClass(), G.Pas);
    RegisterUnitCodeDesigner(TPerlCodeDesigner::StaticClass(), G.Pl);
    RegisterUnitCodeDesigner(TPythonCodeDesigner::StaticClass(), G.Py);
    // Pascal is the only language here with separate classes for units and for forms.
    RegisterCodeDesigner(TDelphiCodeDesigner::StaticClass(), G.Pas);
    RegisterCodeDesigner(TVbsCodeDesigner::StaticClass(), G.Vbs);
    RegisterCodeDesigner(TJsCodeDesigner::StaticClass(), G.Js);
    RegisterCodeDesigner(TPerlCodeDesigner::StaticClass(), G.Pl);
    RegisterCodeDesigner(TPythonCodeDesigner::StaticClass(), G.Py);
  }
  RegisterUnitCodeDesigner(TSqlCodeDesigner::StaticClass(), "sql");
  RegisterUnitCodeDesigner(THTMLCodeDesigner::StaticClass(), "html");
  RegisterUnitCodeDesigner(THTMLCodeDesigner::StaticClass(), "htm");
}

void Initialize_CodeDesigners() { RegisterCodeDesigners(); }

}  // namespace qw
