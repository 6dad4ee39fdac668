// The code-hints engine on fixture scripts of the four languages: completion lists at caret
// positions, parameter hints with the current argument, declaration hints and the word at a
// position. Each script is parsed as the user last saved it (the lines being typed blank) and
// shown in an editor source with its language's syntax scheme.
#include "CodeHintsFixture.h"
#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "editor/EditorHints.h"
#include "editor/Startup.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

using namespace crossinfo;
using namespace test;

// Drives the engine the way an editor would and turns its output into plain rows that can be
// compared. The script names are registered once for the whole suite, while each test opens its
// own script view, so parsed units and kept lists do not carry over between tests.
class CodeHints : public ::testing::Test {
protected:
  static void SetUpTestSuite() { test::ScriptNames::Register(); }
  static void TearDownTestSuite() { test::ScriptNames::Unregister(); }

  // The completion list at a mark: "insert text" per row.
  static std::vector<AnsiString> Completion(TScriptView& V, Integer Mark, bool Explicit, AnsiString* Prefix = nullptr) {
    ComPtr<ISymbolRefInfo> Ref;
    AnsiString P;
    // Splits the text before the caret into the symbol left of a dot, returned in Ref, and the
    // part of the word typed so far, returned in P.
    V.Hints->ResolveCompletionContext(Explicit, V.Before(Mark), Ref, P);
    if (Prefix) *Prefix = P;
    // A typed character that resolves to no symbol opens no list. An explicit request goes on with
    // a null Ref, which asks for everything visible at the caret.
    if (!Ref && !Explicit) return {};
    TStringList Insert, Display;
    // The fill itself takes no position, so the caret must be set first: it decides which
    // routine's locals are visible.
    V.Hints->CaretPos = V.Before(Mark);
    V.Hints->FillCompletionList(Ref.Get(), P, &Insert, &Display);
    EXPECT_EQ(Insert.Count(), Display.Count());
    std::vector<AnsiString> Rows;
    for (Integer I = 0; I < Insert.Count(); ++I) Rows.push_back(Insert.Strings(I));
    return Rows;
  }

  // The parameter hint at a mark: the hint text of each candidate ("|" for a line break, "*"
  // around the bold parameter), or "closed".
  static std::vector<AnsiString> ParamHint(TScriptView& V, Integer Mark) {
    ComPtr<TInterfaceList> Candidates(new TInterfaceList);
    TPoint HintPos{-1, -1};
    // Forgets the call of an earlier hint; otherwise asking again at the same place would answer 0
    // for unchanged and read as closed here.
    V.Hints->ResetParamHint();
    // The answer 2 means there is a hint to show. Both 0, unchanged, and 1, close it, are reported
    // as closed.
    if (V.Hints->UpdateParamHint(V.Mark(Mark), Candidates.Get(), HintPos) != 2) return {"closed"};
    std::vector<AnsiString> Hints;
    for (Integer I = 0; I < Candidates->GetCount(); ++I) Hints.push_back(HintOf(V, Candidates.Get(), I));
    return Hints;
  }

  static AnsiString HintOf(TScriptView& V, IInterfaceList* Candidates, Integer I) {
    AnsiString Text;
    // The two stars are the texts placed before and after the current parameter.
    V.Hints->GetSymbolHint(Candidates->Get(I).As<ISymbolRefInfo>().Get(), "*", Text, "*");
    // The replacement contains no line break, so each pass removes one and the loop ends.
    for (size_t P; (P = Text.find("\r\n")) != AnsiString::npos;) Text.replace(P, 2, "|");
    return Text;
  }

  // The declaration hints of the word at a mark.
  static std::vector<AnsiString> Declarations(TScriptView& V, Integer Mark) {
    TPoint Pos = V.Mark(Mark);
    AnsiString Word;
    // GetWordAt also moves Pos to the start of the word, and the search below uses the moved
    // position.
    V.Hints->GetWordAt(Pos, Word);
    ComPtr<TInterfaceList> Candidates(new TInterfaceList);
    // Only 2 counts as found; any other answer gives an empty result.
    if (V.Hints->FindDeclaration(Word, Pos, Candidates.Get()) != 2) return {};
    std::vector<AnsiString> Hints;
    for (Integer I = 0; I < Candidates->GetCount(); ++I) Hints.push_back(HintOf(V, Candidates.Get(), I));
    return Hints;
  }
};

// Explicit false stands for a list opened by a typed dot, true for one asked for by the user. In
// Pascal "tw" finds Twice in the other unit of the project and the local Twig, but not Twin, whose
// unit belongs to another project.
TEST_F(CodeHints, CompletionListsAtTheCaret) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    bool Explicit;
    std::vector<AnsiString> Rows;
  } Cases[] = {
      {"Pascal: a typed '.' after a variable of a registered class lists the class's members",
       &PascalScript,
       1,
       false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Pascal: a member chain resolves member by member",
       &PascalScript,
       8,
       false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Pascal: a partial word lists locals and the project's symbols, letter case ignored",
       &PascalScript,
       2,
       true,
       {"Twice", "Twig"}},
      {"VBScript: a registered class name lists its members",
       &VBScript,
       1,
       false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"VBScript: locals and the project's routines", &VBScript, 2, true, {"Twice", "Twig"}},
      {"JScript: names that differ in letter case stay two items", &JScript, 2, true, {"twice", "Twig", "twig"}},
      {"JScript: a registered class name lists its members",
       &JScript,
       1,
       false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Tcl: a registered class name lists its members",
       &TclScript,
       1,
       false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Tcl: globals of the routine and the project's routines", &TclScript, 2, true, {"twice", "twig"}},
  };
  for (const auto& C : Cases) {
    auto V = C.Script();
    EXPECT_EQ(Completion(*V, C.Mark, C.Explicit), C.Rows) << C.Why;
  }
}

// The list is kept between keystrokes, so it must follow each unit of the project that is parsed
// again: names a unit gained are offered, names it lost are not, a typed prefix still filters.
TEST_F(CodeHints, TheListFollowsAUnitParsedAgain) {
  auto V = PascalScript();
  // Ctrl+Space in Run with what is typed so far.
  auto Visible = [&](const AnsiString& Prefix) {
    // Passes a null symbol and the prefix directly, without resolving the context, so only the
    // filling of the list is under test.
    TStringList Insert, Display;
    V->Hints->CaretPos = V->Before(2);
    V->Hints->FillCompletionList(nullptr, Prefix, &Insert, &Display);
    std::vector<AnsiString> Rows;
    for (Integer I = 0; I < Insert.Count(); ++I) Rows.push_back(Insert.Strings(I));
    return Rows;
  };
  auto Listed = [](const std::vector<AnsiString>& Rows, const char* Name) {
    return std::find(Rows.begin(), Rows.end(), Name) != Rows.end();
  };
  std::vector<AnsiString> Before = Visible("");
  ASSERT_TRUE(Listed(Before, "Twice"));
  EXPECT_EQ(Visible("tw"), (std::vector<AnsiString>{"Twice", "Twig"}));
  // Widening back from "tw" to nothing must restore every row, so the narrowed rows may not
  // replace the full list.
  EXPECT_EQ(Visible(""), Before) << "the same context lists the same rows";

  TUnitText T;
  T.FileName = "/proj/Tools.pas";
  // Thrice takes the place of Twice and Total stays, so one name is lost and one gained and the
  // size of the list must not change.
  T.Text = "var Total: Integer;\nfunction Thrice(X: Integer): Integer;\nbegin\n  Result := X * 3;\nend;\n";
  V->Info->FindUnit(T.FileName)->Parse(T);
  std::vector<AnsiString> After = Visible("");
  EXPECT_TRUE(Listed(After, "Thrice"));
  EXPECT_FALSE(Listed(After, "Twice"));
  EXPECT_EQ(After.size(), Before.size());
  // Thrice begins with "th", so of the two earlier rows only the local Twig still matches.
  EXPECT_EQ(Visible("tw"), (std::vector<AnsiString>{"Twig"}));
}

// Each typed letter filters the rows kept for the letters before it; a list given the rows where
// they are kept (as the editor's list is) shows what a list of copies shows, for every step of
// typing, taking back and retyping, and keeps its rows after the unit they came from is parsed
// again.
TEST_F(CodeHints, TypedLettersNarrowTheListKeptForTheLettersBefore) {
  auto V = PascalScript();
  V->Hints->CaretPos = V->Before(2);
  auto Copied = [&](const AnsiString& Prefix) {
    // A second engine of the same view, asked once: no list of its own to narrow.
    TTestHints<TPasCodeHints> Fresh(V->Source->Lines(), V->Source.get(), V->Info.get());
    // The fresh engine needs the same file and caret, or it would answer for another context and
    // the comparison would mean nothing.
    Fresh.FileName = V->Hints->FileName;
    Fresh.CaretPos = V->Hints->CaretPos;
    TStringList Insert, Display;
    Fresh.FillCompletionList(nullptr, Prefix, &Insert, &Display);
    std::vector<std::pair<AnsiString, AnsiString>> Rows;
    for (Integer I = 0; I < Insert.Count(); ++I) Rows.emplace_back(Insert.Strings(I), Display.Strings(I));
    return Rows;
  };
  // Reads both texts of each row, so a display text that slipped against its insert text is
  // noticed as well.
  auto Shown = [](TCompletionTexts& Insert, TCompletionTexts& Display) {
    EXPECT_EQ(Insert.Count(), Display.Count());
    std::vector<std::pair<AnsiString, AnsiString>> Rows;
    for (Integer I = 0; I < Insert.Count(); ++I) Rows.emplace_back(Insert.Strings(I), Display.Strings(I));
    return Rows;
  };
  // The same two lists serve every step below, so each fill starts from the rows the step before
  // left behind.
  TCompletionTexts Insert(false), Display;
  // Typing "twi", taking letters back, a letter that keeps nothing, the same letters in capitals.
  const char* Steps[] = {"", "t", "tw", "twi", "tw", "twx", "t", "TW", "TwI", "", "c"};
  // After "twx", which matches nothing, "t" must bring rows back, and "c" after the empty prefix
  // must not reuse rows kept for "t".
  for (const char* Prefix : Steps) {
    V->Hints->FillCompletionList(nullptr, Prefix, &Insert, &Display);
    EXPECT_EQ(Shown(Insert, Display), Copied(Prefix)) << "typed: " << Prefix;
  }
  V->Hints->FillCompletionList(nullptr, "tw", &Insert, &Display);
  const auto Before = Shown(Insert, Display);
  ASSERT_FALSE(Before.empty());
  TUnitText T;
  T.FileName = "/proj/Tools.pas";
  T.Text = "var Total: Integer;\nfunction Thrice(X: Integer): Integer;\nbegin\n  Result := X * 3;\nend;\n";
  // The unit drops Twice while the lists still show it. The shown rows must therefore not depend
  // on the symbols of the previous parse.
  V->Info->FindUnit(T.FileName)->Parse(T);
  EXPECT_EQ(Shown(Insert, Display), Before) << "the rows shown stay until the list is filled again";
  V->Hints->FillCompletionList(nullptr, "tw", &Insert, &Display);
  EXPECT_EQ(Shown(Insert, Display), Copied("tw"));
  // Rows in these lists cannot be removed one by one; trying to do so raises an exception.
  EXPECT_THROW(Insert.Delete(0), EStringListError);
}

// Everything visible is one list in name order, whatever unit a name comes from: names that
// agree in their first 16 letters are ordered by the rest, capitals first where only the letter
// case differs, and a row listed alike in an earlier unit hides the later one. A second view of
// the same project lists the same rows.
TEST_F(CodeHints, TheWholeListIsInNameOrderAcrossUnits) {
  // Each case carries its own functions to open the script and to build a second engine, because
  // the engine type differs by language. The lambdas capture nothing, so they convert to plain
  // function pointers.
  struct TCase {
    const char* Why;
    std::unique_ptr<TScriptView> (*Open)();
    std::vector<AnsiString> Rows;  // starting with "alphabeta"
    std::unique_ptr<TUniCodeHints> (*SecondView)(TScriptView& V);
  };
  // The names share "AlphaBetaGammaDelta", 19 letters, so comparing 16 cannot order them. Pascal
  // declares five names and lists four, since the spelling in Main.pas hides the capitals in
  // Tools.pas. JScript declares four and lists three, because only the exact repeat in tools.js is
  // dropped.
  const TCase Cases[] = {
      {"Pascal syntax: letter case ignored, the first unit's row kept",
       [] {
         return OpenScript<TPasCodeHints, TPascalCrossRefInfo>(
             "QuillPascal.syn",
             {{"/o/Main.pas", "/o/P.PrjScr", "var AlphaBetaGammaDeltaZ: Integer;\n    alphabetagammadeltaA: Integer;\n"},
              {"/o/Tools.pas", "/o/P.PrjScr", "var ALPHABETAGAMMADELTAA: Integer;\n    AlphaBetaGammaDeltaM: Integer;\n"},
              {"/o/More.pas", "/o/P.PrjScr", "var AlphaBetaGammaDeltaB: Integer;\n"}});
       },
       {"alphabetagammadeltaA", "AlphaBetaGammaDeltaB", "AlphaBetaGammaDeltaM", "AlphaBetaGammaDeltaZ"},
       [](TScriptView& V) -> std::unique_ptr<TUniCodeHints> {
         return std::make_unique<TTestHints<TPasCodeHints>>(V.Source->Lines(), V.Source.get(), V.Info.get());
       }},
      {"JScript: names differing in letter case are two rows, capitals first",
       [] {
         return OpenScript<TJSCodeHints, TJSCrossRefInfo>(
             "JScript.syn",
             {{"/o/main.js", "/o/P.PrjScr", "var alphabetagammadeltaA;\nvar AlphaBetaGammaDeltaZ;\n"},
              {"/o/tools.js", "/o/P.PrjScr", "var AlphaBetaGammaDeltaA;\nvar alphabetagammadeltaA;\n"}});
       },
       {"AlphaBetaGammaDeltaA", "alphabetagammadeltaA", "AlphaBetaGammaDeltaZ"},
       [](TScriptView& V) -> std::unique_ptr<TUniCodeHints> {
         return std::make_unique<TTestHints<TJSCodeHints>>(V.Source->Lines(), V.Source.get(), V.Info.get());
       }},
  };
  for (const TCase& C : Cases) {
    auto V = C.Open();
    auto Listed = [&](TUniCodeHints& Hints) {
      TStringList Insert, Display;
      // The start of the text lies outside any routine, so no locals can mix into the rows.
      Hints.CaretPos = {0, 0};
      Hints.FillCompletionList(nullptr, "alphabeta", &Insert, &Display);
      std::vector<AnsiString> Rows;
      for (Integer I = 0; I < Insert.Count(); ++I) Rows.push_back(Insert.Strings(I));
      return Rows;
    };
    EXPECT_EQ(Listed(*V->Hints), C.Rows) << C.Why;
    auto Second = C.SecondView(*V);
    // The second engine shares the parsed info but has no file yet; the name tells it which unit
    // it is editing.
    Second->FileName = V->Hints->FileName;
    EXPECT_EQ(Listed(*Second), C.Rows) << C.Why << " (second view)";
  }
}

// Mark 8 stands after "Ma", one line below "TComponent.". If the line break were skipped, the word
// would count as a member and the list would offer Make instead of the routine Max.
TEST_F(CodeHints, ALineBreakEndsTheExpressionWhereTheLanguageSaysSo) {
  // VBScript: "TComponent." on the line before does not qualify the word typed here.
  auto VB = VBScript();
  AnsiString Prefix;
  std::vector<AnsiString> Rows = Completion(*VB, 8, true, &Prefix);
  EXPECT_EQ(Prefix, "Ma");
  EXPECT_NE(std::find(Rows.begin(), Rows.end(), "Max"), Rows.end()) << "the registered routine, not a member";
  EXPECT_EQ(std::find(Rows.begin(), Rows.end(), "Make"), Rows.end());
}

TEST_F(CodeHints, CompletionRowsShowTheKindColouredAndTheNameBold) {
  auto V = PascalScript();
  ComPtr<ISymbolRefInfo> Ref;
  AnsiString Prefix;
  V->Hints->ResolveCompletionContext(false, V->Before(1), Ref, Prefix);
  TStringList Insert, Display;
  V->Hints->FillCompletionList(Ref.Get(), "", &Insert, &Display);
  // The members come in name order, Create, Make, Name, Owner, Tag, so rows 0, 1 and 3 below are
  // the constructor, the class function and the property.
  ASSERT_EQ(Insert.Count(), 5);
  // In a row \x05 and six hex digits start a colour, \x02 starts bold and \x01 ends either. The
  // literals are split where a hex digit follows an escape, as in "\x02" "Create", because the
  // compiler would otherwise read that digit as part of the escape.
  EXPECT_EQ(Display.Strings(1),
            "\x05"
            "808080class function\x01\t\x02Make\x01(var Value : Integer) : Integer;")
      << "a class function: both words in the function colour";
  EXPECT_EQ(Display.Strings(0),
            "\x05"
            "00FF00constructor\x01\t\x02"
            "Create\x01(AOwner : TComponent);");
  EXPECT_EQ(Display.Strings(3),
            "\x05"
            "800000property\x01\t\x02Owner\x01 : TComponent;");

  // The first word becomes the coloured kind in lower case and the next the bold name, with the
  // rest unchanged. Without a kind word, as in "Count : Integer", the column before the tab stays
  // empty; a lone "class" gives an empty bold name.
  const struct {
    const char* Description;
    const char* Text;
  } Rows[] = {
      {"Count : Integer",
       "\t\x02"
       "Count\x01 : Integer"},
      {"procedure Run(Times : Integer);",
       "\x05"
       "808000procedure\x01\t\x02Run\x01(Times : Integer);"},
      {"var X",
       "\x05"
       "000080var\x01\t\x02X\x01"},
      {"class TThing",
       "\x05"
       "000000class\x01\t\x02TThing\x01"},
      {"Function Big",
       "\x05"
       "808080function\x01\t\x02"
       "Big\x01"},
      {"class",
       "\x05"
       "000000class\x01\t\x02\x01"},
  };
  for (const auto& R : Rows) {
    AnsiString Text;
    V->Hints->FormatListItem(R.Description, Text);
    EXPECT_EQ(Text, R.Text) << R.Description;
  }
}

// The bold parameter is found by counting separators back to the bracket that opens the call. In
// "Max(Add(1, 2), " the comma inside Add is skipped and one remains, so B is current. Where a
// candidate has too few parameters, as Max(X) in Tools.vbs, nothing is bold. The number after a
// file name counts lines from 1.
TEST_F(CodeHints, ParameterHintsMarkTheCurrentArgument) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    std::vector<AnsiString> Hints;
  } Cases[] = {
      {"Pascal: the second argument of a unit's routine",
       &PascalScript,
       3,
       {"function Add(A : Integer; *B : Integer*);|Main.pas (4)"}},
      {"Pascal: a nested call's separators do not count; a registered routine has no file line",
       &PascalScript,
       4,
       {"function Max(A : Integer; *B : Integer*);"}},
      {"VBScript", &VBScript, 3, {"function Add(ByVal A, *ByVal B*)|Main.vbs (2)"}},
      {"VBScript: the registered routine and a unit's routine of the same name",
       &VBScript,
       4,
       {"function Max(A, *B*)", "function Max(X)|Tools.vbs (5)"}},
      {"JScript", &JScript, 3, {"function add(a, *b*)|main.js (2)"}},
      {"Tcl: braces hold the arguments, blanks separate them", &TclScript, 3, {"proc add\\{a  *b*\\}|main.tcl (2)"}},
      {"Tcl: a registered routine", &TclScript, 4, {"proc Max\\{A  *B*\\}"}},
      {"Tcl: a line break ends the expression read backwards", &TclScript, 7, {"closed"}},
  };
  for (const auto& C : Cases) {
    auto V = C.Script();
    EXPECT_EQ(ParamHint(*V, C.Mark), C.Hints) << C.Why;
  }
}

// The engine remembers the call it shows between these updates, so their order matters and none of
// them resets it. Each answer depends on the one before: 2 shows or changes the hint, 0 leaves it,
// 1 closes it.
TEST_F(CodeHints, AParameterHintFollowsItsCallOnly) {
  auto V = PascalScript();
  ComPtr<TInterfaceList> Candidates(new TInterfaceList);
  TPoint HintPos{-1, -1};
  TPoint Caret = V->Mark(3);
  EXPECT_EQ(V->Hints->UpdateParamHint(Caret, Candidates.Get(), HintPos), 2);
  EXPECT_EQ(HintPos, (TPoint{11, 16})) << "the routine name's start";
  EXPECT_EQ(V->Hints->HintParamIndex, 2);
  EXPECT_EQ(V->Hints->UpdateParamHint(Caret, Candidates.Get(), HintPos), 0) << "nothing changed";
  // Two columns back is column 20, just before the comma, so no separator lies between the bracket
  // and the caret. The parameter index counts from 1.
  EXPECT_EQ(V->Hints->UpdateParamHint({Caret.X - 2, Caret.Y}, Candidates.Get(), HintPos), 2) << "the first argument";
  EXPECT_EQ(V->Hints->HintParamIndex, 1);
  EXPECT_EQ(V->Hints->UpdateParamHint(V->Mark(4), Candidates.Get(), HintPos), 1)
      << "another call closes the hint instead of switching to it";
  EXPECT_EQ(V->Hints->UpdateParamHint({2, 14}, Candidates.Get(), HintPos), 1) << "outside any call";
}

TEST_F(CodeHints, TheWalkBackSkipsCommentsAndStopsAfterAHundredLines) {
  auto Call = [](Integer LinesBetween) {
    AnsiString Text = "procedure Run;\nbegin\n  Max(1 +\n";
    for (Integer I = 0; I < LinesBetween; ++I) Text += "    { note } 2 +\n";
    return Text + "    3, `1\nend;\n";
  };
  // In the last case the commas inside the braces, the quoted string and the (* *) comment must
  // not count. Only the one after the string does, which makes B the current parameter.
  const struct {
    const char* Why;
    AnsiString Text;
    std::vector<AnsiString> Hint;
  } Cases[] = {
      {"the call 99 lines above the caret", Call(98), {"function Max(A : Integer; *B : Integer*);"}},
      {"the call 100 lines above: the walk ends before it", Call(99), {"closed"}},
      {"comments and strings between the arguments",
       "begin\n  Max({ a, b } 'x,y', (* , *) `1\nend.\n",
       {"function Max(A : Integer; *B : Integer*);"}},
  };
  for (const auto& C : Cases) {
    // The unit stands alone with an empty project path; the registered Max is still found, as it
    // belongs to no unit.
    auto V = OpenScript<TPasCodeHints, TPascalCrossRefInfo>("QuillPascal.syn", {{"/p/a.pas", "", C.Text.c_str()}});
    EXPECT_EQ(ParamHint(*V, 1), C.Hint) << C.Why;
  }
}

// The expected numbers count from 1: Twice is on the second line of Tools.pas and is reported as
// (2). Sum at mark 6 sits in Run but is declared inside Add, so the search finds nothing.
TEST_F(CodeHints, DeclarationHints) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    std::vector<AnsiString> Hints;
  } Cases[] = {
      {"Pascal: another unit's routine, with its file and line",
       &PascalScript,
       5,
       {"function Twice(X : Integer);|Tools.pas (2)"}},
      {"Pascal: a local of another routine is not seen; the module-level search finds nothing", &PascalScript, 6, {}},
      {"Pascal: a variable", &PascalScript, 7, {"Comp|Main.pas (1)"}},
      {"VBScript", &VBScript, 5, {"function Twice(X)|Tools.vbs (2)"}},
      {"JScript", &JScript, 5, {"function twice(x)|tools.js (2)"}},
      {"Tcl", &TclScript, 5, {"proc twice\\{x\\}|tools.tcl (2)"}},
  };
  for (const auto& C : Cases) {
    auto V = C.Script();
    EXPECT_EQ(Declarations(*V, C.Mark), C.Hints) << C.Why;
  }
  auto V = PascalScript();
  ComPtr<TInterfaceList> Candidates(new TInterfaceList);
  // Column 10 lies inside Add on the line that declares it. The answer is 1 and not 2, so no hint
  // appears that would only repeat the line.
  EXPECT_EQ(V->Hints->FindDeclaration("Add", {10, 3}, Candidates.Get()), 1) << "a name on its own declaration's line";
}

// In "var Comp: TComponent;" the name covers columns 4 to 7. Column 8 still yields it, so a caret
// right behind a word finds that word.
TEST_F(CodeHints, WordAtAPosition) {
  auto V = PascalScript();
  const struct {
    TPoint Pos;
    const char* Word;
    Integer Start;
  } Cases[] = {
      {{6, 0}, "Comp", 4},  // inside
      {{8, 0}, "Comp", 4},  // on the colon just after the name
      {{4, 0}, "Comp", 4},  // first character
      {{-3, 0}, "", 0},     // before the line
      {{40, 0}, "", 40},    // past its end
      {{2, 14}, "Count", 2},
  };
  for (const auto& C : Cases) {
    // A copy is passed because the call changes it: to the start of the word, to 0 for a column
    // before the line, and not at all past its end.
    TPoint Pos = C.Pos;
    AnsiString Word;
    V->Hints->GetWordAt(Pos, Word);
    EXPECT_EQ(Word, C.Word) << C.Pos.X << "," << C.Pos.Y;
    EXPECT_EQ(Pos.X, C.Start) << C.Pos.X << "," << C.Pos.Y;
  }
}

TEST_F(CodeHints, TypedCharactersAndAcceptedRows) {
  auto Pas = PascalScript();
  auto Tcl = TclScript();
  // The answers are 0 for nothing, 1 for a parameter hint and 2 for a completion list. A dot opens
  // the list in both languages, whereas brackets and commas matter only to Pascal, and braces and
  // blanks only to Tcl.
  const struct {
    char Ch;
    Integer Pascal, Tcl;
  } Cases[] = {{'(', 1, 0}, {',', 1, 0}, {'.', 2, 2}, {'{', 0, 1}, {' ', 0, 1}, {'a', 0, 0}, {';', 0, 0}};
  for (const auto& C : Cases) {
    EXPECT_EQ(Pas->Hints->ClassifyTypedChar(C.Ch), C.Pascal) << C.Ch;
    EXPECT_EQ(Tcl->Hints->ClassifyTypedChar(C.Ch), C.Tcl) << C.Ch;
  }
  EXPECT_TRUE(Pas->Hints->IsDelimiter('('));
  EXPECT_FALSE(Pas->Hints->IsDelimiter('_'));
  bool HasParams = false;
  // The argument is a display row, so the routine is recognized by the bracket right after the
  // name's end mark. HasParams then separates "(Times : Integer)" from an empty "()", which needs
  // brackets but no arguments.
  EXPECT_TRUE(Pas->Hints->NeedsParentheses("\tRun\x01(Times : Integer);", HasParams));
  EXPECT_TRUE(HasParams);
  EXPECT_TRUE(Pas->Hints->NeedsParentheses("\tGo\x01();", HasParams));
  EXPECT_FALSE(HasParams);
  EXPECT_FALSE(Pas->Hints->NeedsParentheses("\tCount\x01 : Integer", HasParams));
  EXPECT_FALSE(Tcl->Hints->NeedsParentheses("\tadd\x01{a b}", HasParams)) << "Tcl appends no brackets";
}

TEST_F(CodeHints, EachLanguageByItsExtensions) {
  Initialize_CodeHints();
  TEasyEditSource Source(nullptr);
  const struct {
    const char* File;
    const char* Class;  // nullptr: no code insight
    bool Evaluates;
  } Cases[] = {
      {"/p/a.pas", "TPasCodeHints", true},  {"/p/B.INSTRUMENT", "TPasCodeHints", true},
      {"/p/a.VBS", "TVBCodeHints", true},   {"/p/a.js", "TJSCodeHints", true},
      {"/p/a.tcl", "TTclCodeHints", false}, {"/p/a.txt", nullptr, false},
  };
  for (const auto& C : Cases) {
    std::unique_ptr<TCodeHints> H = CreateCodeHints(C.File, Source.Lines(), &Source);
    // Compares only whether an engine exists; stopping here on a mismatch keeps the checks below
    // from using a null pointer.
    ASSERT_EQ(H != nullptr, C.Class != nullptr) << C.File;
    if (!H) continue;
    EXPECT_STREQ(H->ClassName(), C.Class) << C.File;
    // Support for ICustomHint is asked of the object at run time; the Tcl engine is the one here
    // that does not offer it.
    EXPECT_EQ(Supports(static_cast<TObject*>(H.get()), ICustomHint::IID), C.Evaluates) << C.File;
  }
  Finalize_CodeHints();
}

// A form unit: its class, of a registered ancestor, holds a component, a handler and a private
// field; the unit's variable of the class and the class's methods see them all.
constexpr const char* cFormUnit =
    "unit Unit1;\n"                                      // 0
    "\n"                                                 // 1
    "interface\n"                                        // 2
    "\n"                                                 // 3
    "uses Forms, StdCtrls;\n"                            // 4
    "\n"                                                 // 5
    "type\n"                                             // 6
    "  TForm1 = class(TForm)\n"                          // 7
    "    Button1: TButton;\n"                            // 8
    "    procedure Button1Click(Sender: TObject);\n"     // 9
    "  private\n"                                        // 10
    "    FClicks: Integer;\n"                            // 11
    "  end;\n"                                           // 12
    "\n"                                                 // 13
    "var\n"                                              // 14
    "  Form1: TForm1;\n"                                 // 15
    "\n"                                                 // 16
    "implementation\n"                                   // 17
    "\n"                                                 // 18
    "procedure TForm1.Button1Click(Sender: TObject);\n"  // 19
    "var Before: Integer;\n"                             // 20
    "begin\n"                                            // 21
    "  Self.`1\n"                                        // 22
    "  Button1.`2\n"                                     // 23
    "  `6Button1.Caption := 'x';\n"                      // 24
    "  `3\n"                                             // 25
    "end;\n"                                             // 26
    "\n"                                                 // 27
    "procedure ShowForm;\n"                              // 28
    "begin\n"                                            // 29
    "  Form1.`4\n"                                       // 30
    "  ;Form1.Button1.`5\n"                              // 31
    "end;\n"                                             // 32
    "\n"                                                 // 33
    "end.\n";                                            // 34

// Adds scripts that declare classes of their own. Its suite set-up hides the inherited one instead
// of extending it, so it must register the common names itself; the inherited tear-down still
// applies.
class UnitClasses : public CodeHints {
protected:
  static void SetUpTestSuite() {
    test::ScriptNames::Register();
    // TForm and TButton must be registered for the unit's classes to have a known ancestor;
    // members such as Caption come from them.
    RegisterScriptClasses({TForm::StaticClass(), TButton::StaticClass()});
  }

  static std::unique_ptr<TScriptView> FormUnit(const char* Text = cFormUnit) {
    return OpenScript<TPasCodeHints, TPascalCrossRefInfo>("QuillPascal.syn", {{"/proj/Unit1.pas", "", Text}});
  }
};

// Checks that names are present or absent rather than the whole list, because the registered
// classes add members of their own. Before is a local of Button1Click: it must appear in the plain
// list there, but never after a dot.
TEST_F(UnitClasses, MembersOfTheUnitsClassAndOfItsRegisteredAncestor) {
  const struct {
    const char* Why;
    Integer Mark;
    bool Explicit;
    std::vector<const char*> Listed, NotListed;
  } Cases[] = {
      {"the form's variable: its component, handler and field, and the ancestor's members",
       4,
       false,
       {"Button1", "Button1Click", "FClicks", "Caption", "Name"},
       {"Form1", "Before"}},
      {"a component of the form: the members of its registered class", 5, false, {"Caption", "Name"}, {"Button1"}},
      {"Self in a method of the class", 1, false, {"Button1", "Button1Click", "FClicks", "Caption"}, {"Before"}},
      {"a field named bare in a method of the class", 2, false, {"Caption", "Name"}, {"Button1", "FClicks"}},
      {"a method lists its locals, Self and the class's own members",
       3,
       true,
       {"Before", "Self", "Sender", "Button1", "FClicks", "Form1"},
       {}},
  };
  // One view serves all cases, since asking for a list does not change the script.
  auto V = FormUnit();
  for (const auto& C : Cases) {
    std::vector<AnsiString> Rows = Completion(*V, C.Mark, C.Explicit);
    auto Has = [&](const char* Name) { return std::find(Rows.begin(), Rows.end(), Name) != Rows.end(); };
    for (const char* Name : C.Listed) EXPECT_TRUE(Has(Name)) << C.Why << ": " << Name;
    for (const char* Name : C.NotListed) EXPECT_FALSE(Has(Name)) << C.Why << ": " << Name;
  }
  EXPECT_EQ(Declarations(*V, 6), (std::vector<AnsiString>{"Button1|Unit1.pas (9)"}))
      << "a field named in a method is declared in its class";
}

// The designer writes a component it places into the form's class: the next parse of the unit
// lists it, with the members of its class.
TEST_F(UnitClasses, AFieldAddedToTheClassIsKnownAfterTheNextParse) {
  auto V = FormUnit();
  AnsiString Text = cFormUnit;
  // With its four leading blanks the search text matches only the declaration inside the class;
  // the implementation starts with "procedure TForm1." and is not touched.
  Text.insert(Text.find("    procedure Button1Click"), "    Button2: TButton;\n");
  TMarkedText Edited(Text);
  TUnitText T;
  T.FileName = "/proj/Unit1.pas";
  T.Text = Edited.Saved(Text);
  auto Listed = [&] {
    // The editor source keeps the old text, so mark 4 now lies one line above its place in the
    // parsed text. That line is still within ShowForm, and Form1 is a variable of the whole unit.
    std::vector<AnsiString> Rows = Completion(*V, 4, false);
    return std::find(Rows.begin(), Rows.end(), "Button2") != Rows.end();
  };
  // The name must be missing first, so that its later appearance can only come from the new parse.
  ASSERT_FALSE(Listed());
  V->Info->FindUnit(T.FileName)->Parse(T);
  EXPECT_TRUE(Listed());
}

// Classes that derive from each other within the unit list their ancestors' members; a class
// named like the registered class it derives from, or a circle of ancestors, ends the walk.
TEST_F(UnitClasses, AncestorsDeclaredInTheUnit) {
  // TButton names itself as ancestor, which must lead to the registered class and not back to
  // itself, while TA and TB name each other and the walk has to end. The leading ";" on the later
  // lines cuts off the unfinished "D." or "B." above, since a Pascal expression continues across
  // line breaks.
  auto V = FormUnit(
      "type\n"
      "  TBase = class(TForm)\n"
      "    Shared: Integer;\n"
      "  end;\n"
      "  TDerived = class(TBase)\n"
      "    Own: Integer;\n"
      "  end;\n"
      "  TButton = class(TButton)\n"
      "    Extra: Integer;\n"
      "  end;\n"
      "  TA = class(TB) InA: Integer; end;\n"
      "  TB = class(TA) InB: Integer; end;\n"
      "var D: TDerived; B: TButton; A: TA;\n"
      "begin\n"
      "  D.`1\n"
      "  ;B.`2\n"
      "  ;A.`3\n"
      "end.\n");
  // D reaches Caption through two steps, TBase and then the registered TForm. A collects the
  // fields of both classes in the circle.
  const struct {
    Integer Mark;
    std::vector<const char*> Listed;
  } Cases[] = {{1, {"Own", "Shared", "Caption"}}, {2, {"Extra", "Caption"}}, {3, {"InA", "InB"}}};
  for (const auto& C : Cases) {
    std::vector<AnsiString> Rows = Completion(*V, C.Mark, false);
    for (const char* Name : C.Listed)
      EXPECT_NE(std::find(Rows.begin(), Rows.end(), Name), Rows.end()) << C.Mark << ": " << Name;
  }
}

}  // namespace
}  // namespace qw
