/*
 * Keeps the Pascal source of a script in step with what is done in the designer: it writes new
 * units, extends uses clauses, and adds, renames and removes event handlers and component fields.
 * TUnitCodeDesigner handles the unit as a whole; TDelphiCodeDesigner adds the form class "T" +
 * root name. Nearly all work runs on one shared parser over the source lines, whose position is
 * both input and result of the Find methods, so the order of calls matters. After an edit the
 * parser must be reset and places searched anew. Edits that depend on a component's name expect it
 * to bear its old name still.
 */
#include "module/PascalCodeDesigners.h"

#include <algorithm>
#include <array>

#include "base/Format.h"
#include "base/Persistent.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "script-engine/core/EngineRoutines.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw {

QW_CLASS_IMPL(TUnitCodeDesigner, "PascalCodeDesigners")
QW_CLASS_IMPL(TDelphiCodeDesigner, "PascalCodeDesigners")

namespace {

/// Saves the tokenizer's state and restores it when the scope ends.
using TParserStateSaver = TPairScope<TCustomDCParser, &TCustomDCParser::SaveState, &TCustomDCParser::RestoreState>;

// Without type data the handler counts as a procedure.
bool IsFunction(const TMethodTypeInfo* TypeData) {
  return TypeData && (TypeData->MethodKind == mkFunction || TypeData->MethodKind == mkSafeFunction);
}

// Source order: the line decides first, the column only within one line. Equal places are not
// before each other, which also makes it fit for sorting.
bool Before(const TPoint& A, const TPoint& B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

/// Whether only blanks stand before the current token on its line.
bool StartsLine(TStringsParser& P, TStrings* Lines) {
  const AnsiString Head = Lines->Strings(P.CurrentLine()).substr(0, size_t(P.GetTokenColumn()));
  return std::all_of(Head.begin(), Head.end(), [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

// The whole trimmed line must be the word, in any letter case; "private" with a comment behind it
// does not count.
bool IsPrivateLine(std::string_view Trimmed) { return SameText(Trimmed, "PRIVATE"); }

// Object Pascal wants the fields of a section ahead of its methods, so the first method line is as
// good a place for a new field as the private line.
bool IsFieldPlace(std::string_view Trimmed) {
  auto Starts = [&](std::string_view Word) { return SameText(Trimmed.substr(0, Word.size()), Word); };
  return IsPrivateLine(Trimmed) || Starts("FUNCTION") || Starts("PROCEDURE");
}

// The placeholders are filled by position, so a change in the number or order of "%s" needs the
// same change in the Format call that uses the template.
const char* const cUnitTemplate = "unit %s;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.\r\n";
const char* const cProgramTemplate = "program %s;\r\n\r\nbegin\r\n\r\nend.\r\n";
// Unit name, root name, ancestor, root name, root name.
const char* const cFreshFormTemplate =
    "unit %s;\r\n\r\ninterface\r\n\r\nuses\r\n"
    "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;\r\n\r\n"
    "type\r\n  T%s = class(%s)\r\n  private\r\n    { Private declarations }\r\n"
    "  public\r\n    { Public declarations }\r\n  end;\r\n\r\n"
    "var\r\n  %s: T%s;\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\nend.\r\n";
// Unit name, uses list, class name, ancestor, field lines, root name, class name.
const char* const cFormTemplate =
    "unit %s;\r\n\r\ninterface\r\n\r\nuses %s;\r\n\r\ntype\r\n  %s = class(%s)\r\n%s"
    "  private\r\n    {private declarations}\r\n  protected\r\n    {protected declarations}\r\n"
    "  public\r\n    {public declarations}\r\n  end;\r\n\r\n"
    "var\r\n  %s: %s;\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\nend.";

}  // namespace

// --- Shared routines -----------------------------------------------------------------------------

AnsiString FieldDeclarationText(TComponent* Component, const AnsiString& Name) {
  // An installed hook replaces the rules below altogether and also gets a null component or an
  // empty name.
  if (FieldDeclarationHook) return FieldDeclarationHook(Component, Name);
  if (!Component) return {};
  // An empty Name means the component's present one. The result has neither indent nor ";", as in
  // "Button1: TButton"; the callers add both.
  const AnsiString& Field = Name.empty() ? Component->Name() : Name;
  if (Field.empty()) return {};
  return Field + ": " + Component->ClassName();
}

AnsiString PascalTypeName(Integer TypeCode) {
  static constexpr std::array<const char*, 33> Names = {
      "TColor",    "",        "",         "Smallint", "Longint", "Single",   "Double",    "Currency", "TDateTime",
      "PWideChar", "Pointer", "Integer",  "WordBool", "Variant", "Pointer",  "PWideChar", "",         "ShortInt",
      "Byte",      "Word",    "Cardinal", "Variant",  "Variant", "Integer",  "Cardinal",  "Variant",  "HResult",
      "Pointer",   "Variant", "Variant",  "Variant",  "PChar",   "PWideChar"};
  // Codes run from -1 to 31 and the table starts at -1, so each index is one higher: code 3 reads
  // slot 4, "Longint". Codes outside the range, and the blank slots, give an empty name.
  if (TypeCode < -1 || TypeCode > 31) return {};
  return Names[size_t(TypeCode + 1)];
}

// --- TUnitCodeDesigner ---------------------------------------------------------------------------

TClass TUnitCodeDesigner::GetParserClass() { return TDelphiParser::StaticClass(); }

AnsiString TUnitCodeDesigner::GetTypeName(Integer TypeCode) { return PascalTypeName(TypeCode); }

// On success the parser stands on the word "uses", from where ReadUsesClause goes on. The parser
// only searches forward, so it is reset before each of the searches for the part words and the
// clause.
bool TUnitCodeDesigner::FindUsesClause(bool MainClause) {
  if (!ResetParser()) return false;
  TStringsParser& P = *Parser();
  const bool HasInterface = P.SkipToKeyword(kwInterface);
  const TPoint Interface = TokenPos();
  ResetParser();
  const bool HasImplementation = P.SkipToKeyword(kwImplementation);
  const TPoint Implementation = TokenPos();
  ResetParser();
  if (MainClause) {
    // The first clause, which must stand in the interface part; a program has only this one.
    if (!P.SkipToKeyword(kwUses)) return false;
    const TPoint Uses = TokenPos();
    // A missing part word sets no limit. In a unit whose only clause stands below
    // "implementation", that clause is found first but fails the second test, so the main clause
    // counts as absent.
    return (!HasInterface || Before(Interface, Uses)) && (!HasImplementation || Before(Uses, Implementation));
  }
  // Only a unit with both parts can have a second clause.
  if (!HasInterface || !HasImplementation) return false;
  P.SkipToKeyword(kwImplementation);
  return P.SkipToKeyword(kwUses);
}

void TUnitCodeDesigner::ReadUsesClause(TStrings* List) {
  TStringsParser& P = *Parser();
  // Stops on the ";" and leaves the parser there, because InsertUses needs that place. In an
  // unfinished clause it runs to the end of the source, which callers can tell by IsEOF.
  for (P.NextNonCommentToken(); !P.IsEOF() && !P.IsSymbol(';'); P.NextNonCommentToken())
    if (!P.IsSymbol(',')) List->Add(P.GetTokenText());
}

void TUnitCodeDesigner::GetUsedUnits(TStrings* List, bool MainClause) {
  List->Clear();
  if (FindUsesClause(MainClause)) ReadUsesClause(List);
}

void TUnitCodeDesigner::AddUsedUnits(TStrings* Units, bool MainClause) { InsertUses(Units, MainClause); }

void TUnitCodeDesigner::InsertUses(TStrings* Units, bool MainClause) {
  TStrings* S = GetStrings();
  if (!S) return;
  TStringList Chosen;
  ChooseUnitsToAdd(Units, MainClause, &Chosen);
  // An empty choice must end here: the code below cuts the last ", " off and would otherwise leave
  // an empty clause behind.
  if (Chosen.Count() == 0) return;
  TStringsParser& P = *Parser();
  TUpdateScope<TStrings> Update(*S);
  Integer Line;
  AnsiString Work, Rest;
  if (FindUsesClause(MainClause)) {
    TStringList Names;
    ReadUsesClause(&Names);
    if (P.IsEOF()) return;  // a clause without its ";" is being typed
    Line = P.CurrentLine();
    const AnsiString Text = S->Strings(Line);
    // The line is split at the ";". Adding Forms to "uses Windows;" makes Work "uses Windows,",
    // then "uses Windows,Forms, ", and finally "uses Windows,Forms; ".
    Work = Text.substr(0, size_t(P.GetTokenColumn())) + ",";
    Rest = Text.substr(size_t(P.GetSourceColumn()));  // what followed the ";" stays after it
  } else {
    // A new clause after the part's reserved word; a program's goes after its heading, or on
    // top of a script that has none.
    ResetParser();
    Integer After = -1;
    if (P.SkipToKeyword(MainClause ? kwInterface : kwImplementation)) {
      After = P.CurrentLine();
    } else if (!MainClause) {
      // Without an implementation part there is no place for a second clause, so nothing is
      // changed.
      return;
    } else {
      ResetParser();
      P.NextNonCommentToken();
      if (P.IsKeyword(kwProgram) || P.IsKeyword(kwLibrary)) {
        while (!P.IsEOF() && !P.IsSymbol(';')) P.NextNonCommentToken();
        if (!P.IsEOF()) After = P.CurrentLine();
      }
    }
    // The word gets a line of its own, and the blank line after it is filled with the names below.
    S->Insert(After + 1, "uses");
    S->Insert(After + 2, "");
    Line = After + 2;
    Work = "  ";
  }
  for (Integer I = 0; I < Chosen.Count(); ++I) {
    const AnsiString Name = Chosen.Strings(I);
    // The line is wrapped before it would pass 80 characters, counting the comma: with 70 in Work,
    // a name of 12 makes 83 and moves to a new line. A single longer name still gets its line.
    if (Work.size() + Name.size() + 1 > 80) {
      S->SetStrings(Line, Work);
      S->Insert(++Line, "");
      Work = "  ";
    }
    Work += Name + ", ";
  }
  // Drops the ", " behind the last name, which is there because Chosen is not empty.
  Work.resize(Work.size() - 2);
  Work += Rest.empty() ? "; " : ";" + Rest;
  S->SetStrings(Line, Work);
}

void TUnitCodeDesigner::RenameUnit(const AnsiString& OldName, const AnsiString& NewName) {
  // Names that differ only in letter case are still renamed, since this comparison is exact while
  // the one with the source ignores case.
  if (OldName == NewName || !ResetParser()) return;
  TStringsParser& P = *Parser();
  if (!P.SkipToKeyword(kwUnit)) return;
  P.NextNonCommentToken();
  // A heading that names some other unit is left alone.
  if (!SameText(P.TokenView(), OldName)) return;
  AnsiString Line = GetStrings()->Strings(P.CurrentLine());
  // The parser's column counts from 0, ReplaceAt's from 1. The token as written is passed as the
  // old text, so a different letter case in the source does no harm.
  ReplaceAt(Line, P.GetTokenColumn() + 1, P.TokenView(), NewName);
  GetStrings()->SetStrings(P.CurrentLine(), Line);
}

void TUnitCodeDesigner::InitUnitSource(const AnsiString& UnitName, bool) {
  // Replaces the whole text, so whatever the script held before is gone.
  if (GetStrings()) GetStrings()->SetText(Format(cUnitTemplate, {UnitName}));
}

void TUnitCodeDesigner::InitSource(const AnsiString& Name, bool Fresh, bool AsProgram) {
  if (!AsProgram) InitUnitSource(Name, Fresh);
  else if (GetStrings()) GetStrings()->SetText(Format(cProgramTemplate, {Name}));
}

// --- TDelphiCodeDesigner: templates ----------------------------------------------------------------

void TDelphiCodeDesigner::InitUnitSource(const AnsiString& UnitName, bool Fresh) {
  TComponent* Root = RootComponent;
  TStrings* S = GetStrings();
  // Without a root component there is no form class to write, so the plain unit is made.
  if (!Root || !S) {
    TUnitCodeDesigner::InitUnitSource(UnitName, Fresh);
    return;
  }
  const AnsiString& RootName = Root->Name();
  // A fresh form gets no field lines: only the class, its variable and the standard uses list. A
  // root named Form1 with ancestor TForm gives "TForm1 = class(TForm)".
  if (Fresh) {
    const AnsiString Ancestor =
        DefaultAncestorClassName.empty() ? AnsiString(Root->ClassName()) : DefaultAncestorClassName;
    S->SetText(Format(cFreshFormTemplate, {UnitName, RootName, Ancestor, RootName, RootName}));
    return;
  }
  // The unit of every component's class joins the standard ones.
  std::vector<AnsiString> Units = {"Windows",  "Messages", "SysUtils", "Classes",
                                   "Graphics", "Controls", "Forms",    "Dialogs"};
  AnsiString Fields;
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    TComponent* C = Root->Components(I);
    // Each further unit is added once, in the order its first component comes up; letter case does
    // not make a name different.
    const AnsiString Unit = C->ClassType()->UnitName();
    if (!Unit.empty() &&
        std::none_of(Units.begin(), Units.end(), [&](const AnsiString& U) { return SameText(U, Unit); }))
      Units.push_back(Unit);
    // One field to a line, ahead of "private": the form in which FindFieldDeclaration later looks
    // for it.
    Fields += "    " + C->Name() + ": " + C->ClassName() + ";\r\n";
  }
  AnsiString UsesList;
  Integer Run = 0;  // the width of the items since the last line break
  for (size_t I = 0; I < Units.size(); ++I) {
    if (I > 0) {
      UsesList += ", ";
      // The break comes before the first item after Run passes 60. The eight standard names add 9,
      // 10, 10, 9, 10, 10 and 7 up to Forms, which makes 65, so Dialogs starts the second line.
      if (Run > 60) {
        UsesList += "\r\n     ";
        Run = 0;
      }
    }
    UsesList += Units[I];
    Run += Integer(Units[I].size()) + 2;
  }
  const AnsiString ClassName = "T" + RootName;
  S->SetText(Format(cFormTemplate,
                    {UnitName, UsesList, ClassName, AnsiString(Root->ClassName()), Fields, RootName, ClassName}));
}

// --- TDelphiCodeDesigner: finding methods ------------------------------------------------------------

bool TDelphiCodeDesigner::IsMethodHeader() {
  TStringsParser& P = *Parser();
  // Constructors and destructors are not headers here, so the searches built on this test pass
  // over them.
  return P.IsKeyword(kwProcedure) || P.IsKeyword(kwFunction);
}

bool TDelphiCodeDesigner::FindMethodHeader(const AnsiString& Name, TPoint& Pos) {
  if (!ResetParser()) return false;
  // Starting below "implementation" keeps the declarations in the class from being taken for the
  // method. A failed search has used up the source, so a script without that word is reset and
  // scanned from the top.
  if (!Parser()->SkipToKeyword(kwImplementation)) ResetParser();
  return ScanForMethod(Name, Pos);
}

void TDelphiCodeDesigner::ReadMethodName(AnsiString& Name) {
  TStringsParser& P = *Parser();
  Name = P.NextNonCommentTokenString();
  // Only the form's own qualifier is dropped: for Form1, "TForm1.Click" yields "Click", while
  // "TOther.Click" yields "TOther" and so does not pass for a method of the form.
  if (RootComponent && SameText(Name, "T" + RootComponent->Name()) && P.PeekTokenString() == ".") {
    P.NextToken();
    Name = P.NextTokenString();
  }
}

bool TDelphiCodeDesigner::FindMethodName(const AnsiString& Name, TPoint& Pos) {
  // With the class declared, its declarations are skipped: the qualified method counts.
  TPoint Declaration;
  // This search moves the parser, so it must come before the reset that starts the scan.
  const bool Declared = FindClassDeclaration(Declaration);
  if (!ResetParser()) return false;
  TStringsParser& P = *Parser();
  TPoint Header;
  while (ScanForMethod(Name, Header)) {
    bool Qualified;
    {
      // The look-ahead is undone at the end of the block, which puts the parser back on the header
      // word for both the next scan and the steps below.
      TParserStateSaver Keep(P);
      P.NextNonCommentToken();
      Qualified = P.NextIsSymbol('.');
    }
    if (Declared && !Qualified) continue;
    P.NextNonCommentToken();
    // Pos is to be the method's own name, so for "TForm1.Click" the parser goes on over "." to
    // "Click".
    if (Qualified) {
      P.NextToken();
      P.NextToken();
    }
    Pos = TokenPos();
    return true;
  }
  return false;
}

bool TDelphiCodeDesigner::CheckMethodParams(const TMethodTypeInfo* TypeData) {
  // The wanted list comes from BuildHeader in the same "#" notation, so parameter names do not
  // matter, but order, types and var, const or out do.
  const AnsiString Wanted = BuildHeader({}, TypeData, false, true);
  TStringsParser& P = *Parser();
  P.NextNonCommentToken();
  // Expects the parser on the header word. NextIsSymbol moves on to the token it tests: after
  // "Click" that is already the "(", while after "TForm1" it is the ".", and two more steps lead
  // over the name.
  if (P.NextIsSymbol('.')) {
    P.NextToken();
    P.NextToken();
  }
  // The source's list with every name written as "#": "#: TObject; var #: Word".
  AnsiString Found;
  if (P.IsSymbol('(')) {
    bool AfterColon = false;
    for (P.NextNonCommentToken(); !P.IsEOF() && !P.IsSymbol(')'); P.NextNonCommentToken()) {
      const bool Punctuation = P.IsSymbol(':') || P.IsSymbol(',') || P.IsSymbol(';');
      // Before a colon, anything but keywords and punctuation is a parameter name. For "Sender:
      // TObject" this adds "#", then ": ", then the type as it stands.
      if (!AfterColon && P.Token() != ttKeyword && !Punctuation) {
        Found += "#";
      } else {
        Found += P.TokenView();
        if (!AfterColon) Found += " ";
      }
      AfterColon = P.IsSymbol(':');
    }
  }
  // A list still open at the end of the source never matches. A method without parameters matches
  // a header without a list, as both texts are empty. The result type is not compared.
  return !P.IsEOF() && SameText(Found, Wanted);
}

// --- TDelphiCodeDesigner: method bodies --------------------------------------------------------------

bool TDelphiCodeDesigner::IsBlockStart() {
  // try and case blocks end with "end" too.
  TStringsParser& P = *Parser();
  return P.IsKeyword(kwBegin) || P.IsKeyword(kwTry) || P.IsKeyword(kwCase);
}

Integer TDelphiCodeDesigner::GetBlockEndKind() { return Parser()->IsKeyword(kwEnd) ? 1 : 0; }

bool TDelphiCodeDesigner::FindBodyEnd(TPoint& EndPos) {
  // The inherited search does the work and its answer is passed on; only the end is moved, to
  // behind the semicolon.
  const bool Empty = TUnitCodeDesigner::FindBodyEnd(EndPos);
  Parser()->NextNonCommentToken();  // the ";" after "end"
  EndPos = PosAfterToken();
  return Empty;
}

void TDelphiCodeDesigner::SkipToUnitEnd() {
  TStringsParser& P = *Parser();
  // An "end;" is passed over; only "end" with a "." behind it stops the search, with the parser on
  // that "end". Without one it stops at the end of the source, so callers test IsEOF. The search
  // goes on from the parser's present place.
  for (P.NextToken(); !P.IsEOF(); P.NextToken())
    if (P.IsKeyword(kwEnd) && P.PeekNonCommentTokenString() == ".") return;
}

// --- TDelphiCodeDesigner: writing, renaming and removing handlers ------------------------------------

AnsiString TDelphiCodeDesigner::BuildHeader(const AnsiString& Name, const TMethodTypeInfo* TypeData, bool WithClass,
                                            bool SignatureOnly) {
  AnsiString Header;
  // Also covers missing type data, so that the code below need not test for null again.
  const bool HasParams = TypeData && !TypeData->Params.empty();
  if (!SignatureOnly) {
    Header = IsFunction(TypeData) ? "function " : "procedure ";
    if (WithClass && RootComponent && !RootComponent->Name().empty()) Header += "T" + RootComponent->Name() + ".";
    Header += Name;
    if (HasParams) Header += "(";
  }
  // A parameter with the flags and type of the one before it joins its entry: "X, Y: Integer".
  std::vector<AnsiString> Entries;
  const TParamInfo* Previous = nullptr;
  // The choice between the two lists yields a temporary vector that lives until the loop ends, so
  // Previous may point into it from one turn to the next.
  for (const TParamInfo& Param : HasParams ? TypeData->Params : std::vector<TParamInfo>{}) {
    const AnsiString Shown = SignatureOnly ? AnsiString("#") : Param.Name;
    if (Previous && Param.Flags == Previous->Flags && SameText(Param.TypeName, Previous->TypeName)) {
      AnsiString& Entry = Entries.back();
      // The name goes in front of the entry's colon: "X: Integer" becomes "X, Y: Integer", and "#:
      // Integer" becomes "#, #: Integer" in a signature.
      Entry.insert(Entry.find(':'), ", " + Shown);
    } else {
      AnsiString Entry;
      if (Param.Flags & ParamFlag(pfVar)) Entry = "var ";
      else if (Param.Flags & ParamFlag(pfConst)) Entry = "const ";
      else if (Param.Flags & ParamFlag(pfOut)) Entry = "out ";
      Entry += Shown + ": ";
      if (Param.Flags & ParamFlag(pfArray)) Entry += "Array of ";
      Entries.push_back(Entry + Param.TypeName);
    }
    Previous = &Param;
  }
  for (size_t I = 0; I < Entries.size(); ++I) Header += (I > 0 ? "; " : "") + Entries[I];
  if (!SignatureOnly) {
    if (HasParams) Header += ")";
    if (IsFunction(TypeData)) Header += ": " + TypeData->ResultType;
    Header += ";";
  }
  return Header;
}

void TDelphiCodeDesigner::GetMethodCode(const AnsiString& Name, const TMethodTypeInfo* TypeData, TStrings* Lines) {
  // The body stands outside the class, so its header carries the class name; the declaration made
  // by CreateMethod does not.
  Lines->Add(BuildHeader(Name, TypeData, true, false));
  Lines->Add("begin");
  Lines->Add("");
  Lines->Add("end;");
  Lines->Add("");
  TUnitCodeDesigner::GetMethodCode(Name, TypeData, Lines);
}

void TDelphiCodeDesigner::CreateMethod(const AnsiString& Name, const TMethodTypeInfo* TypeData) {
  TStrings* S = GetStrings();
  if (!S || !ResetParser()) return;
  TStringList Code;
  GetMethodCode(Name, TypeData, &Code);
  Integer Line;
  {
    TUpdateScope<TStrings> Update(*S);
    // The declaration goes in first because it pushes the lines below it down; the unit's end is
    // looked up only afterwards. Without a suitable class just the body is written.
    AddMethodDeclaration("    " + BuildHeader(Name, TypeData, false, false));
    ResetParser();
    SkipToUnitEnd();
    // A source without "end." takes the handler behind its last line.
    Line = Parser()->IsEOF() ? S->Count() : Parser()->CurrentLine();
    // Inserted first, so that it ends up after the handler.
    if (Line > 0 && !S->Strings(Line - 1).empty()) S->Insert(Line, "");
    for (Integer I = 0; I < Code.Count(); ++I) S->Insert(Line + I, Code.Strings(I));
  }
  ShowSource(0, Line + Code.Count() - 1);
}

void TDelphiCodeDesigner::RenameMethod(const AnsiString& OldName, const AnsiString& NewName) {
  TUnitCodeDesigner::RenameMethod(OldName, NewName);
  TPoint Pos;
  // Pos is the place of the name itself, with its column counted from 1 as ReplaceAt expects. When
  // the class has no such declaration, the work ends here.
  if (!FindMethodDeclaration(OldName, Pos)) return;
  AnsiString Line = GetStrings()->Strings(Pos.Y);
  ReplaceAt(Line, Pos.X, OldName, NewName);
  GetStrings()->SetStrings(Pos.Y, Line);
}

void TDelphiCodeDesigner::DeleteMethod(const AnsiString& Name) {
  TStrings* S = GetStrings();
  if (Name.empty() || !S) return;
  TUpdateScope<TStrings> Update(*S);
  TUnitCodeDesigner::DeleteMethod(Name);
  TPoint Pos;
  // The whole line goes, so a declaration is expected to have its line to itself.
  if (FindMethodDeclaration(Name, Pos)) S->Delete(Pos.Y);
  // No run of blank lines is left before the unit's end.
  if (!ResetParser()) return;
  SkipToUnitEnd();
  if (Parser()->IsEOF()) return;
  for (Integer Line = Parser()->CurrentLine();
       Line >= 2 && S->Strings(Line - 1).empty() && S->Strings(Line - 2).empty(); --Line)
    S->Delete(Line - 1);
}

bool TDelphiCodeDesigner::DeleteNextEmptyMethod() {
  // Searches on from the parser's present place, which must lie above "implementation";
  // declarations in the class are thereby left out.
  return Parser()->SkipToKeyword(kwImplementation) && TUnitCodeDesigner::DeleteNextEmptyMethod();
}

// --- TDelphiCodeDesigner: the form class ---------------------------------------------------------------

bool TDelphiCodeDesigner::FindClassDeclaration(TPoint& Pos) {
  if (!RootComponent || !ResetParser()) return false;
  TStringsParser& P = *Parser();
  // The search begins at the first "type" of the interface part; a source without either word has
  // no form class.
  if (!P.SkipToKeyword(kwInterface) || !P.SkipToKeyword(kwType)) return false;
  const AnsiString ClassName = "T" + RootComponent->Name();
  for (P.NextToken(); !P.IsEOF() && !P.IsKeyword(kwImplementation); P.NextToken()) {
    if (P.Token() != ttIdentifier || !SameText(P.TokenView(), ClassName)) continue;
    const TPoint At = TokenPos();
    bool Declares;
    {
      TParserStateSaver Keep(P);
      // Accepts only "TForm1 = class(TForm)", with a single ancestor; a forward "TForm1 = class;"
      // is passed over. The tests read token after token, so their order is the order in the
      // source.
      Declares = P.NextNonCommentTokenString() == "=" && (P.NextNonCommentToken(), P.IsKeyword(kwClass)) &&
                 P.NextNonCommentTokenString() == "(" && P.NextNonCommentToken() == ttIdentifier &&
                 P.NextNonCommentTokenString() == ")";
    }
    if (Declares) {
      // The look-ahead has been undone, so the parser stands on the class name, as FindClassBody
      // requires.
      Pos = At;
      return true;
    }
  }
  return false;
}

bool TDelphiCodeDesigner::FindClassBody(TPoint& Pos) {
  if (!FindClassDeclaration(Pos)) return false;
  TStringsParser& P = *Parser();
  // The fixed count holds because FindClassDeclaration accepts just this form. The parser ends on
  // the body's first token, which is "end" in an empty class.
  for (int I = 0; I < 6; ++I) P.NextNonCommentToken();  // "=", "class", "(", ancestor, ")", first
  if (P.IsEOF()) return false;
  Pos = TokenPos();
  return true;
}

// Indexes into the source lines, good only until a line is inserted or deleted.
struct TDelphiCodeDesigner::TClassLines {
  Integer Body = -1;        // the line of the body's first token
  Integer SectionEnd = -1;  // the line that starts with the first section's end, -1 when none does
  Integer ClassEnd = -1;    // the line of the class's "end"
};

bool TDelphiCodeDesigner::FindClassLines(TClassLines& Lines) {
  TPoint Body;
  if (!FindClassBody(Body)) return false;
  Lines.Body = Body.Y;
  TStringsParser& P = *Parser();
  // The first section ends at a visibility word or at the class's end; records nest their own ends.
  Integer Depth = 0;
  bool SectionEnded = false;
  // The first turn tests the token FindClassBody stopped on, so a class that is empty or opens
  // with a visibility word is handled too.
  for (;; P.NextNonCommentToken()) {
    if (P.IsEOF()) return false;
    // For "R: record X: Integer; end;" Depth goes to 1 and back to 0, so that "end" does not close
    // the class.
    if (P.IsKeyword(kwRecord)) {
      ++Depth;
      continue;
    }
    const bool Closes = P.IsKeyword(kwEnd) && Depth == 0;
    if (P.IsKeyword(kwEnd) && !Closes) {
      --Depth;
      continue;
    }
    const bool Visibility = Depth == 0 && (P.IsKeyword(kwPrivate) || P.IsKeyword(kwProtected) ||
                                           P.IsKeyword(kwPublic) || P.IsKeyword(kwPublished));
    if ((Closes || Visibility) && !SectionEnded) {
      SectionEnded = true;
      // When other text stands before the word on its line, SectionEnd stays -1, since a line
      // inserted above would land ahead of that text.
      if (StartsLine(P, GetStrings())) Lines.SectionEnd = P.CurrentLine();
    }
    if (Closes) {
      Lines.ClassEnd = P.CurrentLine();
      return true;
    }
  }
}

bool TDelphiCodeDesigner::InsertIntoClass(const AnsiString& Text, bool (*Fits)(std::string_view Trimmed),
                                          bool OrAtSectionEnd) {
  TClassLines Lines;
  if (!FindClassLines(Lines)) return false;
  TStrings* S = GetStrings();
  // Goes by whole lines, from the body's first to the one with the class's "end"; Text is put
  // above the first line that fits.
  for (Integer Y = Lines.Body; Y <= Lines.ClassEnd; ++Y)
    if (Fits(Trim(S->Strings(Y)))) {
      S->Insert(Y, Text);
      return true;
    }
  if (!OrAtSectionEnd || Lines.SectionEnd < 0) return false;
  S->Insert(Lines.SectionEnd, Text);
  return true;
}

bool TDelphiCodeDesigner::AddMethodDeclaration(const AnsiString& Header) {
  // Above "private"; a class without that line takes it at the end of its first section.
  return InsertIntoClass(Header, &IsPrivateLine, true);
}

bool TDelphiCodeDesigner::FindMethodDeclaration(const AnsiString& Name, TPoint& Pos) {
  TClassLines Lines;
  if (!FindClassLines(Lines)) return false;
  TStringsParser& P = *Parser();
  bool Found = false;
  for (Integer Y = Lines.Body; Y <= Lines.ClassEnd; ++Y) {
    P.SetLine(Y);
    P.SetSourceColumn(0);
    // The parser is set down on a line directly, so a lexer state left by earlier reading must not
    // carry over.
    P.SetLexerState(lsNormal);
    P.NextToken();
    if (P.CurrentLine() != Y) continue;  // a blank line: that token is a later line's
    // Only declarations above the private line count, as that is where AddMethodDeclaration puts
    // them.
    if (P.IsKeyword(kwPrivate)) break;
    if (P.Token() == ttKeyword && IsMethodHeader() && SameText(P.NextNonCommentTokenString(), Name)) {
      Pos = TokenPos();
      // The search goes on after a hit, so with several declarations of one name the last is
      // answered.
      Found = true;
    }
  }
  return Found;
}

Integer TDelphiCodeDesigner::FindFieldDeclaration(TComponent* Component) {
  // Uses the component's present name, so a rename must be handled before the component takes its
  // new one.
  const AnsiString Field = FieldDeclarationText(Component, {});
  TClassLines Lines;
  if (Field.empty() || !FindClassLines(Lines)) return -1;
  for (Integer Y = Lines.Body; Y <= Lines.ClassEnd; ++Y) {
    const AnsiString Text = Trim(GetStrings()->Strings(Y));
    if (IsPrivateLine(Text)) break;
    // The line must hold exactly this field, apart from blanks around it and letter case:
    // "Button1: TButton;" is found, "Button1, Button2: TButton;" is not.
    if (SameText(Text, Field + ";")) return Y;
  }
  return -1;
}

// Unlike FindFieldDeclaration this reads tokens, so it also finds names in a shared declaration,
// whatever their type and section.
bool TDelphiCodeDesigner::DeclaresField(const AnsiString& Name) {
  TPoint Body;
  if (Name.empty() || !FindClassBody(Body)) return false;
  TStringsParser& P = *Parser();
  // A field declaration starts the class's body, a section or follows a ";": names separated by
  // commas, then ":". Records nest their own fields; parentheses hold parameters.
  Integer Depth = 0, Parens = 0;
  bool Start = true, Found = false;
  for (;; P.NextNonCommentToken()) {
    if (P.IsEOF()) return false;
    if (P.IsSymbol('(')) ++Parens;
    else if (P.IsSymbol(')')) --Parens;
    if (Parens > 0 || P.IsSymbol(')')) {
      Start = false;
      continue;
    }
    if (P.IsKeyword(kwRecord)) ++Depth;
    // At depth 0 this is the class's own "end" and the name was not found; otherwise the same step
    // leaves one record.
    if (P.IsKeyword(kwEnd) && Depth-- == 0) return false;
    if (Depth > 0) continue;
    if (P.IsSymbol(';') || P.IsKeyword(kwPrivate) || P.IsKeyword(kwProtected) || P.IsKeyword(kwPublic) ||
        P.IsKeyword(kwPublished)) {
      Start = true;
      Found = false;
    } else if (Start && P.Token() == ttIdentifier) {
      // For "A, B: Integer" and the name B, A leaves Found false, the comma keeps the list going,
      // B sets Found, and the ":" confirms it as a field. In "procedure B;" the keyword has
      // already cleared Start.
      Found = Found || SameText(P.TokenView(), Name);
    } else if (Start && P.IsSymbol(':')) {
      if (Found) return true;
      Start = false;
    } else if (!(Start && P.IsSymbol(','))) {
      Start = false;
    }
  }
}

void TDelphiCodeDesigner::ComponentInserted(TComponent* Component, const AnsiString& Name) {
  // Name may differ from what the component bears at this moment; when empty, the component's own
  // name is used.
  const AnsiString Field = FieldDeclarationText(Component, Name);
  // A class with neither a private line nor a method takes the field where its published part
  // ends: a component without its field would be unknown to the unit's code.
  if (!Field.empty() && GetStrings()) InsertIntoClass("    " + Field + ";", &IsFieldPlace, true);
}

void TDelphiCodeDesigner::ComponentDeleted(TComponent* Component) {
  const Integer Line = FindFieldDeclaration(Component);
  // With no matching line the source stays as it is.
  if (Line >= 0) GetStrings()->Delete(Line);
}

void TDelphiCodeDesigner::ComponentRenamed(TComponent* Component, const AnsiString& NewName) {
  // The root has no field in its own class; its name lives in the class name, the variable and the
  // method headers.
  if (Component && Component == RootComponent) {
    RenameRoot(NewName);
    return;
  }
  const Integer Line = FindFieldDeclaration(Component);
  // The line is written anew with the standard indent instead of being patched.
  if (Line >= 0) GetStrings()->SetStrings(Line, "    " + FieldDeclarationText(Component, NewName) + ";");
}

void TDelphiCodeDesigner::RenameRoot(const AnsiString& NewName) {
  TStrings* S = GetStrings();
  if (!RootComponent || !S || !ResetParser()) return;
  // The root must still bear its old name here, as the class is looked up by it.
  const AnsiString OldName = RootComponent->Name();
  const AnsiString OldClass = "T" + OldName;
  TStringsParser& P = *Parser();
  // Every place is noted first and replaced last to first, so that no noted column moves.
  std::vector<TPoint> Places;  // the 1-based column of OldName
  TPoint Pos;
  // One column further, past the "T", so that the same replacement of OldName serves class names
  // and the variable alike.
  if (FindClassDeclaration(Pos)) Places.push_back({Pos.X + 1, Pos.Y});
  // "Form1: TForm1" in the interface part.
  ResetParser();
  if (P.SkipToKeyword(kwInterface))
    for (P.NextNonCommentToken(); !P.IsEOF() && !P.IsKeyword(kwImplementation); P.NextNonCommentToken()) {
      if (P.Token() != ttIdentifier || !SameText(P.TokenView(), OldName)) continue;
      const TPoint Variable = TokenPos();
      // Restores the parser at the end of each turn, also on continue, so the loop goes on from
      // the variable's name.
      TParserStateSaver Keep(P);
      if (P.NextNonCommentTokenString() != ":" || P.NextNonCommentToken() != ttIdentifier ||
          !SameText(P.TokenView(), OldClass))
        continue;
      Places.push_back(Variable);
      // In "  Form1: TForm1;" the class name starts at column 9 counted from 0; adding 2 gives 11,
      // the column of its "F" counted from 1.
      Places.push_back({P.GetTokenColumn() + 2, P.CurrentLine()});
    }
  // The qualifier of every method header "TForm1.".
  ResetParser();
  for (P.NextToken(); !P.IsEOF(); P.NextToken()) {
    if (P.Token() != ttKeyword || !IsMethodHeader()) continue;
    TParserStateSaver Keep(P);
    if (P.NextNonCommentToken() != ttIdentifier || !SameText(P.TokenView(), OldClass)) continue;
    const TPoint Qualifier = TokenPos();
    // Declarations inside the class have no qualifier and so are not noted.
    if (P.NextIsSymbol('.')) Places.push_back({Qualifier.X + 1, Qualifier.Y});
  }
  std::sort(Places.begin(), Places.end(), [](const TPoint& A, const TPoint& B) { return Before(B, A); });
  TUpdateScope<TStrings> Update(*S);
  for (const TPoint& Place : Places) {
    AnsiString Line = S->Strings(Place.Y);
    ReplaceAt(Line, Place.X, OldName, NewName);
    S->SetStrings(Place.Y, Line);
  }
}

}  // namespace qw
