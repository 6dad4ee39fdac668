// The code-hints engine on fixture scripts of the four languages: completion lists at caret
// positions, parameter hints with the current argument, declaration hints and the word at a
// position. Each script is parsed as the user last saved it (the lines being typed blank) and
// shown in an editor source with its language's syntax scheme.
#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "base/Component.h"
#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/CodeHintsLanguages.h"
#include "editor/JSCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"
#include "script-engine/Startup.h"
#include "script-engine/bridge/dcscript.h"
#include "script-engine/pascal/dcDelphiRunner.h"

namespace qw {
namespace {

using namespace crossinfo;

void Nop(void*, std::span<Variant>, Variant&) {}

TMethodTypeInfo Signature(std::vector<TParamInfo> Params, const char* Result = "") {
  TMethodTypeInfo T;
  T.Kind = tkMethod;
  T.Params = std::move(Params);
  T.ResultType = Result;
  T.MethodKind = *Result ? mkFunction : mkProcedure;
  return T;
}

// A fixture text: "`" and a digit mark a caret position and are not part of the text.
struct TMarkedText {
  AnsiString Text;
  TPoint Marks[10];
  explicit TMarkedText(std::string_view Marked) {
    TPoint P{0, 0};
    for (size_t I = 0; I < Marked.size(); ++I) {
      if (Marked[I] == '`') {
        Marks[Marked[++I] - '0'] = P;
        continue;
      }
      Text += Marked[I];
      if (Marked[I] == '\n') P = {0, P.Y + 1};
      else ++P.X;
    }
  }
  // The text as last parsed: every line that holds a mark is blank.
  AnsiString Saved(std::string_view Marked) const {
    AnsiString Out;
    for (size_t From = 0; From < Marked.size();) {
      size_t End = Marked.find('\n', From);
      std::string_view Line = Marked.substr(From, End - From);
      if (Line.find('`') == std::string_view::npos) Out += Line;
      Out += '\n';
      From = End == std::string_view::npos ? Marked.size() : End + 1;
    }
    return Out;
  }
};

template <class Base>
class TTestHints : public Base {
public:
  TTestHints(TStrings* Lines, TEasyEditSource* Source, TUniCrossRefInfo* Info) : Base(Lines, Source), FInfo(Info) {}
  TUniCrossRefInfo* GetCrossInfo() override { return FInfo; }

private:
  TUniCrossRefInfo* FInfo;
};

// One language: its info with the project's units parsed, the edited unit in an editor source
// with the language's scheme, and the engine over it.
struct TScriptView {
  std::unique_ptr<TUniCrossRefInfo> Info;
  std::unique_ptr<TEasyEditSource> Source = std::make_unique<TEasyEditSource>(nullptr);
  std::unique_ptr<TEasySyntaxParser> Parser = std::make_unique<TEasySyntaxParser>(nullptr);
  std::unique_ptr<TUniCodeHints> Hints;
  std::unique_ptr<TMarkedText> Edited;

  TPoint Mark(Integer N) const { return Edited->Marks[N]; }
  // The character before the caret at a mark (what the editor hints hand the completion).
  TPoint Before(Integer N) const { return {std::max(Mark(N).X - 1, 0), Mark(N).Y}; }
};

struct TUnitSpec {
  const char* File;
  const char* Project;
  const char* Text;
};

template <class Hints, class Language>
std::unique_ptr<TScriptView> OpenScript(const char* Scheme, std::vector<TUnitSpec> Units) {
  auto V = std::make_unique<TScriptView>();
  V->Info = std::make_unique<Language>();
  for (const TUnitSpec& U : Units) {
    TUnit* Unit = V->Info->AddUnit(U.File);
    Unit->ProjectPath = Utf8ToWide(U.Project);
    TMarkedText M(U.Text);
    TUnitText T;
    T.FileName = U.File;
    T.Text = M.Saved(U.Text);
    Unit->Parse(T);
  }
  V->Edited = std::make_unique<TMarkedText>(Units[0].Text);
  V->Parser->Scheme()->LoadFromFile(AnsiString(QW_LANGUAGES_DIR) + "/" + Scheme);
  V->Source->SetParser(V->Parser.get());
  V->Source->SetText(V->Edited->Text);
  V->Hints = std::make_unique<TTestHints<Hints>>(V->Source->Lines(), V->Source.get(), V->Info.get());
  V->Hints->FileName = Units[0].File;
  return V;
}

// The four fixture projects. Each has the edited unit first, another unit of its project and a
// unit of another project; TComponent (with Make, Create, Owner) and Max are registered names.
constexpr const char* cPascalMain =
    "var Comp: TComponent;\n"                            // 0
    "    Count: Integer;\n"                              // 1
    "\n"                                                 // 2
    "function Add(A: Integer; B: Integer): Integer;\n"   // 3
    "var Sum: Integer;\n"                                // 4
    "begin\n"                                            // 5
    "  Sum := A + B;\n"                                  // 6
    "  Result := Sum;\n"                                 // 7
    "end;\n"                                             // 8
    "\n"                                                 // 9
    "procedure Run(Times: Integer);\n"                   // 10
    "var Twig: Integer;\n"                               // 11
    "begin\n"                                            // 12
    "  Comp.`1\n"                                        // 13
    "  Count := 0;\n"                                    // 14
    "  tw`2\n"                                           // 15
    "  Count := Add(Count, `3\n"                         // 16
    "  Count := 0;\n"                                    // 17
    "  Count := Max(Add(1, 2), `4\n"                     // 18
    "  Count := `5Twice(Times) + `6Sum;\n"               // 19
    "  `7Comp.Owner.`8\n"                                // 20
    "end;\n"                                             // 21
    "\n"                                                 // 22
    "begin\n"                                            // 23
    "  Run(1);\n"                                        // 24
    "end.\n";                                            // 25

std::unique_ptr<TScriptView> PascalScript() {
  return OpenScript<TPasCodeHints, TPascalCrossRefInfo>(
      "QuillPascal.syn", {{"/proj/Main.pas", "/proj/P.PrjScr", cPascalMain},
                          {"/proj/Tools.pas", "/proj/P.PrjScr",
                           "var Total: Integer;\n"
                           "function Twice(X: Integer): Integer;\n"
                           "begin\n"
                           "  Result := X * 2;\n"
                           "end;\n"},
                          {"/far/Far.pas", "/far/F.PrjScr", "procedure Twin;\nbegin\nend;\n"}});
}

constexpr const char* cVBMain =
    "Dim Count\n"                                        // 0
    "Function Add(ByVal A, ByVal B)\n"                   // 1
    "  Dim Sum\n"                                        // 2
    "  Add = A + B\n"                                    // 3
    "End Function\n"                                     // 4
    "Sub Run(Times)\n"                                   // 5
    "  Dim Twig\n"                                       // 6
    "  TComponent.`1\n"                                  // 7
    "  tw`2\n"                                           // 8
    "  Count = Add(Count, `3\n"                          // 9
    "  Count = Max(Add(1, 2), `4\n"                      // 10
    "  Count = `5Twice(Times)\n"                         // 11
    "  TComponent.\n"                                    // 12
    "  `7Ma`8\n"                                         // 13
    "End Sub\n";                                         // 14

std::unique_ptr<TScriptView> VBScript() {
  return OpenScript<TVBCodeHints, TVBCrossRefInfo>(
      "VBScript.syn", {{"/proj/Main.vbs", "/proj/P.PrjScr", cVBMain},
                       {"/proj/Tools.vbs", "/proj/P.PrjScr", "Dim Total\nFunction Twice(X)\n  Twice = X * 2\nEnd Function\n"},
                       {"/far/Far.vbs", "/far/F.PrjScr", "Sub Twin\nEnd Sub\n"}});
}

constexpr const char* cJSMain =
    "var count;\n"                                       // 0
    "function add(a, b) {\n"                             // 1
    "  var sum = a + b;\n"                               // 2
    "  return sum;\n"                                    // 3
    "}\n"                                                // 4
    "function run(times) {\n"                            // 5
    "  var twig, Twig;\n"                                // 6
    "  TComponent.`1\n"                                  // 7
    "  count = 0;\n"                                     // 8
    "  tw`2\n"                                           // 9
    "  count = add(count, `3\n"                          // 10
    "  count = Max(add(1, 2), `4\n"                      // 11
    "  count = `5twice(times);\n"                        // 12
    "}\n";                                               // 13

std::unique_ptr<TScriptView> JScript() {
  return OpenScript<TJSCodeHints, TJSCrossRefInfo>(
      "JScript.syn", {{"/proj/main.js", "/proj/P.PrjScr", cJSMain},
                      {"/proj/tools.js", "/proj/P.PrjScr", "var total;\nfunction twice(x) {\n  return x * 2;\n}\n"},
                      {"/far/far.js", "/far/F.PrjScr", "function twin() {\n}\n"}});
}

constexpr const char* cTclMain =
    "global count\n"                                     // 0
    "proc add {a b} {\n"                                 // 1
    "  set sum [expr $a + $b]\n"                         // 2
    "}\n"                                                // 3
    "proc run {times} {\n"                               // 4
    "  global twig\n"                                    // 5
    "  TComponent.`1\n"                                  // 6
    "  tw`2\n"                                           // 7
    "  add {1 `3\n"                                      // 8
    "  Max {1 `4\n"                                      // 9
    "  set count [`5twice $times]\n"                     // 10
    "  add `6{1\n"                                       // 11
    "  2 `7\n"                                           // 12
    "}\n";                                               // 13

std::unique_ptr<TScriptView> TclScript() {
  return OpenScript<TTclCodeHints, TTclCrossRefInfo>(
      "Tcl.syn", {{"/proj/main.tcl", "/proj/P.PrjScr", cTclMain},
                  {"/proj/tools.tcl", "/proj/P.PrjScr", "global total\nproc twice {x} {\n  expr $x * 2\n}\n"},
                  {"/far/far.tcl", "/far/F.PrjScr", "proc twin {} {\n}\n"}});
}

using TScriptMaker = std::unique_ptr<TScriptView> (*)();

class CodeHints : public ::testing::Test {
protected:
  static inline const TMethodTypeInfo MaxSig = Signature({{0, "A", "Integer"}, {0, "B", "Integer"}}, "Integer");
  static inline const TMethodTypeInfo MakeSig = Signature({{ParamFlag(pfVar), "Value", "Integer"}}, "Integer");
  static inline const TMethodTypeInfo CreateSig = Signature({{0, "AOwner", "TComponent"}});

  static void SetUpTestSuite() {
    Initialize_dcscript();
    RegisterDelphiRunner();
    TTypeEntry Int = TE<Integer>();
    RegisterRoutine(nullptr, "Max", mkiRoutine, &MaxSig, {Int, Int, Int}, &Nop, ccRegister);
    TClass Component = TComponent::StaticClass();
    RegisterScriptClasses({TPersistent::StaticClass(), Component});
    RegisterRoutine(Component, "Make", mkiClassMethod, &MakeSig, {Int, Int}, &Nop, ccRegister);
    RegisterRoutine(Component, "Create", mkiConstructor, &CreateSig, {TE(Component)}, &Nop, ccRegister);
    RegisterSimpleProperty(Component, "Owner", &Nop, nullptr, "TComponent");
  }
  static void TearDownTestSuite() { Finalize_dcscript(); }

  // The completion list at a mark: "insert text" per row.
  static std::vector<AnsiString> Completion(TScriptView& V, Integer Mark, bool Explicit, AnsiString* Prefix = nullptr) {
    ComPtr<ISymbolRefInfo> Ref;
    AnsiString P;
    V.Hints->ResolveCompletionContext(Explicit, V.Before(Mark), Ref, P);
    if (Prefix) *Prefix = P;
    if (!Ref && !Explicit) return {};
    TStringList Insert, Display;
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
    V.Hints->ResetParamHint();
    if (V.Hints->UpdateParamHint(V.Mark(Mark), Candidates.Get(), HintPos) != 2) return {"closed"};
    std::vector<AnsiString> Hints;
    for (Integer I = 0; I < Candidates->GetCount(); ++I) Hints.push_back(HintOf(V, Candidates.Get(), I));
    return Hints;
  }

  static AnsiString HintOf(TScriptView& V, IInterfaceList* Candidates, Integer I) {
    AnsiString Text;
    V.Hints->GetSymbolHint(Candidates->Get(I).As<ISymbolRefInfo>().Get(), "*", Text, "*");
    for (size_t P; (P = Text.find("\r\n")) != AnsiString::npos;) Text.replace(P, 2, "|");
    return Text;
  }

  // The declaration hints of the word at a mark.
  static std::vector<AnsiString> Declarations(TScriptView& V, Integer Mark) {
    TPoint Pos = V.Mark(Mark);
    AnsiString Word;
    V.Hints->GetWordAt(Pos, Word);
    ComPtr<TInterfaceList> Candidates(new TInterfaceList);
    if (V.Hints->FindDeclaration(Word, Pos, Candidates.Get()) != 2) return {};
    std::vector<AnsiString> Hints;
    for (Integer I = 0; I < Candidates->GetCount(); ++I) Hints.push_back(HintOf(V, Candidates.Get(), I));
    return Hints;
  }
};

TEST_F(CodeHints, CompletionListsAtTheCaret) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    bool Explicit;
    std::vector<AnsiString> Rows;
  } Cases[] = {
      {"Pascal: a typed '.' after a variable of a registered class lists the class's members", &PascalScript, 1, false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Pascal: a member chain resolves member by member", &PascalScript, 8, false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Pascal: a partial word lists locals and the project's symbols, letter case ignored", &PascalScript, 2, true,
       {"Twice", "Twig"}},
      {"VBScript: a registered class name lists its members", &VBScript, 1, false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"VBScript: locals and the project's routines", &VBScript, 2, true, {"Twice", "Twig"}},
      {"JScript: names that differ in letter case stay two items", &JScript, 2, true, {"twice", "Twig", "twig"}},
      {"JScript: a registered class name lists its members", &JScript, 1, false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Tcl: a registered class name lists its members", &TclScript, 1, false,
       {"Create", "Make", "Name", "Owner", "Tag"}},
      {"Tcl: globals of the routine and the project's routines", &TclScript, 2, true, {"twice", "twig"}},
  };
  for (const auto& C : Cases) {
    auto V = C.Script();
    EXPECT_EQ(Completion(*V, C.Mark, C.Explicit), C.Rows) << C.Why;
  }
}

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
  ASSERT_EQ(Insert.Count(), 5);
  EXPECT_EQ(Display.Strings(1), "\x05" "808080class function\x01\t\x02Make\x01(var Value : Integer) : Integer;")
      << "a class function: both words in the function colour";
  EXPECT_EQ(Display.Strings(0), "\x05" "00FF00constructor\x01\t\x02" "Create\x01(AOwner : TComponent);");
  EXPECT_EQ(Display.Strings(3), "\x05" "800000property\x01\t\x02Owner\x01 : TComponent;");

  const struct {
    const char* Description;
    const char* Text;
  } Rows[] = {
      {"Count : Integer", "\t\x02" "Count\x01 : Integer"},
      {"procedure Run(Times : Integer);", "\x05" "808000procedure\x01\t\x02Run\x01(Times : Integer);"},
      {"var X", "\x05" "000080var\x01\t\x02X\x01"},
      {"class TThing", "\x05" "000000class\x01\t\x02TThing\x01"},
      {"Function Big", "\x05" "808080function\x01\t\x02" "Big\x01"},
  };
  for (const auto& R : Rows) {
    AnsiString Text;
    V->Hints->FormatListItem(R.Description, Text);
    EXPECT_EQ(Text, R.Text) << R.Description;
  }
}

TEST_F(CodeHints, ParameterHintsMarkTheCurrentArgument) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    std::vector<AnsiString> Hints;
  } Cases[] = {
      {"Pascal: the second argument of a unit's routine", &PascalScript, 3,
       {"function Add(A; *B*);|Main.pas (4)"}},
      {"Pascal: a nested call's separators do not count; a registered routine has no file line", &PascalScript, 4,
       {"function Max(A : Integer; *B : Integer*);"}},
      {"VBScript", &VBScript, 3, {"function Add(ByVal A, *ByVal B*)|Main.vbs (2)"}},
      {"VBScript: a registered routine", &VBScript, 4, {"function Max(A, *B*)"}},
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

TEST_F(CodeHints, AParameterHintFollowsItsCallOnly) {
  auto V = PascalScript();
  ComPtr<TInterfaceList> Candidates(new TInterfaceList);
  TPoint HintPos{-1, -1};
  TPoint Caret = V->Mark(3);
  EXPECT_EQ(V->Hints->UpdateParamHint(Caret, Candidates.Get(), HintPos), 2);
  EXPECT_EQ(HintPos, (TPoint{11, 16})) << "the routine name's start";
  EXPECT_EQ(V->Hints->HintParamIndex, 2);
  EXPECT_EQ(V->Hints->UpdateParamHint(Caret, Candidates.Get(), HintPos), 0) << "nothing changed";
  EXPECT_EQ(V->Hints->UpdateParamHint({Caret.X - 2, Caret.Y}, Candidates.Get(), HintPos), 2) << "the first argument";
  EXPECT_EQ(V->Hints->HintParamIndex, 1);
  EXPECT_EQ(V->Hints->UpdateParamHint(V->Mark(4), Candidates.Get(), HintPos), 1)
      << "another call closes the hint instead of switching to it";
  EXPECT_EQ(V->Hints->UpdateParamHint({2, 14}, Candidates.Get(), HintPos), 1) << "outside any call";
}

TEST_F(CodeHints, DeclarationHints) {
  const struct {
    const char* Why;
    TScriptMaker Script;
    Integer Mark;
    std::vector<AnsiString> Hints;
  } Cases[] = {
      {"Pascal: another unit's routine, with its file and line", &PascalScript, 5, {"function Twice(X);|Tools.pas (2)"}},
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
  EXPECT_EQ(V->Hints->FindDeclaration("Add", {10, 3}, Candidates.Get()), 1) << "a name on its own declaration's line";
}

TEST_F(CodeHints, WordAtAPosition) {
  auto V = PascalScript();
  const struct {
    TPoint Pos;
    const char* Word;
    Integer Start;
  } Cases[] = {
      {{6, 0}, "Comp", 4},       // inside
      {{8, 0}, "Comp", 4},       // on the colon just after the name
      {{4, 0}, "Comp", 4},       // first character
      {{-3, 0}, "", 0},          // before the line
      {{40, 0}, "", 40},         // past its end
      {{2, 14}, "Count", 2},
  };
  for (const auto& C : Cases) {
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
  EXPECT_TRUE(Pas->Hints->NeedsParentheses("\tRun\x01(Times : Integer);", HasParams));
  EXPECT_TRUE(HasParams);
  EXPECT_TRUE(Pas->Hints->NeedsParentheses("\tGo\x01();", HasParams));
  EXPECT_FALSE(HasParams);
  EXPECT_FALSE(Pas->Hints->NeedsParentheses("\tCount\x01 : Integer", HasParams));
  EXPECT_FALSE(Tcl->Hints->NeedsParentheses("\tadd\x01{a b}", HasParams)) << "Tcl appends no brackets";
}

}  // namespace
}  // namespace qw
