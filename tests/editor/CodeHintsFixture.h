// The fixture scripts of the code-hints tests: a project of each script language (the edited
// unit first, another unit of its project, a unit of another project), each unit parsed as last
// saved and the edited one shown in an editor source with its language's scheme; the names the
// scripts use from the script engine are registered by ScriptNames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>

#include "base/Component.h"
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
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/PascalRunner.h"

namespace qw::test {

using namespace crossinfo;

// Body for every name registered below. The tests look at names and signatures only, so calls need
// no effect.
inline void Nop(void*, std::span<Variant>, Variant&) {}

// An empty Result makes a procedure and other text a function returning that type. The first
// character is read directly, so Result must not be null.
inline TMethodTypeInfo Signature(std::vector<TParamInfo> Params, const char* Result = "") {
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
  // One slot for each digit; if a digit occurs twice, the later position wins.
  TPoint Marks[10];
  explicit TMarkedText(std::string_view Marked) {
    TPoint P{0, 0};
    for (size_t I = 0; I < Marked.size(); ++I) {
      if (Marked[I] == '`') {
        // Steps onto the digit and stores the position without advancing it, because neither
        // character reaches Text. A backtick must be followed by a digit; nothing checks this.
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
      // On a last line without a line break End is npos; substr then clamps the length to what is
      // left.
      size_t End = Marked.find('\n', From);
      std::string_view Line = Marked.substr(From, End - From);
      // A marked line loses its content but keeps its line break, so declarations below it stay on
      // the same line as in the text shown and the lines reported in hints still match.
      if (Line.find('`') == std::string_view::npos) Out += Line;
      Out += '\n';
      From = End == std::string_view::npos ? Marked.size() : End + 1;
    }
    return Out;
  }
};

// Puts a language's engine on top of cross-reference info made by the test, by overriding the one
// call through which the engine asks for it.
template <class Base>
class TTestHints : public Base {
public:
  TTestHints(TStrings* Lines, TEasyEditSource* Source, TUniCrossRefInfo* Info) : Base(Lines, Source), FInfo(Info) {}
  TUniCrossRefInfo* GetCrossInfo() override { return FInfo; }

private:
  // Borrowed, not owned: the info must outlive the engine.
  TUniCrossRefInfo* FInfo;
};

// One language: its info with the project's units parsed, the edited unit in an editor source
// with the language's scheme, and the engine over it.
struct TScriptView {
  std::unique_ptr<TUniCrossRefInfo> Info;
  std::unique_ptr<TEasyEditSource> Source = std::make_unique<TEasyEditSource>(nullptr);
  std::unique_ptr<TEasySyntaxParser> Parser = std::make_unique<TEasySyntaxParser>(nullptr);
  // Declared after Info and Source, so it is destroyed before them; the engine holds pointers to
  // both.
  std::unique_ptr<TUniCodeHints> Hints;
  std::unique_ptr<TMarkedText> Edited;

  TPoint Mark(Integer N) const { return Edited->Marks[N]; }
  // The character before the caret at a mark (what the editor hints hand the completion).
  TPoint Before(Integer N) const { return {std::max(Mark(N).X - 1, 0), Mark(N).Y}; }
};

// Text may contain caret marks. The project path groups units: names of a unit in another project
// are not offered.
struct TUnitSpec {
  const char* File;
  const char* Project;
  const char* Text;
};

// Builds the view in two passes: each unit is parsed from its saved form, then the first unit
// alone is shown in the editor source in full. Units must therefore not be empty, and the edited
// unit must come first.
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
    // The parser gets the text with marked lines blank, so half-typed input such as "Comp." cannot
    // disturb it. A name declared on a marked line would be unknown to the engine.
    T.Text = M.Saved(U.Text);
    Unit->Parse(T);
  }
  // Removes the marks from the shown text and keeps their positions, which then apply directly to
  // the lines of Source.
  V->Edited = std::make_unique<TMarkedText>(Units[0].Text);
  V->Parser->Scheme()->LoadFromFile(AnsiString(QW_LANGUAGES_DIR) + "/" + Scheme);
  V->Source->SetParser(V->Parser.get());
  V->Source->SetText(V->Edited->Text);
  V->Hints = std::make_unique<TTestHints<Hints>>(V->Source->Lines(), V->Source.get(), V->Info.get());
  // The engine finds the edited unit by this name, so it must equal the name given to AddUnit
  // above.
  V->Hints->FileName = Units[0].File;
  return V;
}

// The four fixture projects. Each has the edited unit first, another unit of its project and a
// unit of another project; TComponent (with Make, Create, Owner) and Max are registered names.
inline constexpr const char* cPascalMain =
    "var Comp: TComponent;\n"                           // 0
    "    Count: Integer;\n"                             // 1
    "\n"                                                // 2
    "function Add(A: Integer; B: Integer): Integer;\n"  // 3
    "var Sum: Integer;\n"                               // 4
    "begin\n"                                           // 5
    "  Sum := A + B;\n"                                 // 6
    "  Result := Sum;\n"                                // 7
    "end;\n"                                            // 8
    "\n"                                                // 9
    "procedure Run(Times: Integer);\n"                  // 10
    "var Twig: Integer;\n"                              // 11
    "begin\n"                                           // 12
    "  Comp.`1\n"                                       // 13
    "  Count := 0;\n"                                   // 14
    "  tw`2\n"                                          // 15
    "  Count := Add(Count, `3\n"                        // 16
    "  Count := 0;\n"                                   // 17
    "  Count := Max(Add(1, 2), `4\n"                    // 18
    "  Count := `5Twice(Times) + `6Sum;\n"              // 19
    "  `7Comp.Owner.`8\n"                               // 20
    "end;\n"                                            // 21
    "\n"                                                // 22
    "begin\n"                                           // 23
    "  Run(1);\n"                                       // 24
    "end.\n";                                           // 25

// Tools.pas shares the project and supplies Twice. Twin in Far.pas also starts with "tw" but
// belongs to another project, so a list that contains it has crossed the project border.
inline std::unique_ptr<TScriptView> PascalScript() {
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

inline constexpr const char* cVBMain =
    "Dim Count\n"                       // 0
    "Function Add(ByVal A, ByVal B)\n"  // 1
    "  Dim Sum\n"                       // 2
    "  Add = A + B\n"                   // 3
    "End Function\n"                    // 4
    "Sub Run(Times)\n"                  // 5
    "  Dim Twig\n"                      // 6
    "  TComponent.`1\n"                 // 7
    "  tw`2\n"                          // 8
    "  Count = Add(Count, `3\n"         // 9
    "  Count = Max(Add(1, 2), `4\n"     // 10
    "  Count = `5Twice(Times)\n"        // 11
    "  TComponent.\n"                   // 12
    "  `7Ma`8\n"                        // 13
    "End Sub\n";                        // 14

// Tools.vbs declares a Max of its own, with one parameter, beside the registered routine of that
// name; a parameter hint must then offer both.
inline std::unique_ptr<TScriptView> VBScript() {
  return OpenScript<TVBCodeHints, TVBCrossRefInfo>(
      "VBScript.syn", {{"/proj/Main.vbs", "/proj/P.PrjScr", cVBMain},
                       {"/proj/Tools.vbs", "/proj/P.PrjScr",
                        "Dim Total\nFunction Twice(X)\n  Twice = X * 2\nEnd Function\nFunction Max(X)\nEnd Function\n"},
                       {"/far/Far.vbs", "/far/F.PrjScr", "Sub Twin\nEnd Sub\n"}});
}

// twig and Twig are two variables here, since JScript tells letter case apart; the list must keep
// both.
inline constexpr const char* cJSMain =
    "var count;\n"                   // 0
    "function add(a, b) {\n"         // 1
    "  var sum = a + b;\n"           // 2
    "  return sum;\n"                // 3
    "}\n"                            // 4
    "function run(times) {\n"        // 5
    "  var twig, Twig;\n"            // 6
    "  TComponent.`1\n"              // 7
    "  count = 0;\n"                 // 8
    "  tw`2\n"                       // 9
    "  count = add(count, `3\n"      // 10
    "  count = Max(add(1, 2), `4\n"  // 11
    "  count = `5twice(times);\n"    // 12
    "}\n";                           // 13

inline std::unique_ptr<TScriptView> JScript() {
  return OpenScript<TJSCodeHints, TJSCrossRefInfo>(
      "JScript.syn", {{"/proj/main.js", "/proj/P.PrjScr", cJSMain},
                      {"/proj/tools.js", "/proj/P.PrjScr", "var total;\nfunction twice(x) {\n  return x * 2;\n}\n"},
                      {"/far/far.js", "/far/F.PrjScr", "function twin() {\n}\n"}});
}

// Arguments sit in braces instead of parentheses. Mark 7 follows an unclosed "add {1" on the line
// above, which a backward search must not reach.
inline constexpr const char* cTclMain =
    "global count\n"                  // 0
    "proc add {a b} {\n"              // 1
    "  set sum [expr $a + $b]\n"      // 2
    "}\n"                             // 3
    "proc run {times} {\n"            // 4
    "  global twig\n"                 // 5
    "  TComponent.`1\n"               // 6
    "  tw`2\n"                        // 7
    "  add {1 `3\n"                   // 8
    "  Max {1 `4\n"                   // 9
    "  set count [`5twice $times]\n"  // 10
    "  add `6{1\n"                    // 11
    "  2 `7\n"                        // 12
    "}\n";                            // 13

inline std::unique_ptr<TScriptView> TclScript() {
  return OpenScript<TTclCodeHints, TTclCrossRefInfo>(
      "Tcl.syn", {{"/proj/main.tcl", "/proj/P.PrjScr", cTclMain},
                  {"/proj/tools.tcl", "/proj/P.PrjScr", "global total\nproc twice {x} {\n  expr $x * 2\n}\n"},
                  {"/far/far.tcl", "/far/F.PrjScr", "proc twin {} {\n}\n"}});
}

using TScriptMaker = std::unique_ptr<TScriptView> (*)();

/// Starts the script engine with the names the fixture scripts use.
struct ScriptNames {
  // The signatures are handed over by address, and static storage keeps those addresses valid
  // after Register returns.
  static inline const TMethodTypeInfo MaxSig = Signature({{0, "A", "Integer"}, {0, "B", "Integer"}}, "Integer");
  // The var flag has to show up in the displayed row, as "(var Value : Integer)".
  static inline const TMethodTypeInfo MakeSig = Signature({{ParamFlag(pfVar), "Value", "Integer"}}, "Integer");
  static inline const TMethodTypeInfo CreateSig = Signature({{0, "AOwner", "TComponent"}});

  static void Register() {
    // The engine is initialized before any name is registered, and Unregister finalizes it again.
    Initialize_dcscript();
    RegisterDelphiRunner();
    TTypeEntry Int = TE<Integer>();
    // The type list has an entry for each parameter and one for a result: three for Max(A, B), two
    // for Make(Value), one for Create, which has no result type.
    RegisterRoutine(nullptr, "Max", mkiRoutine, &MaxSig, {Int, Int, Int}, &Nop, ccRegister);
    TClass Component = TComponent::StaticClass();
    // Registering the class also brings its own properties; Name and Tag appear in the expected
    // member lists although they are not registered by hand.
    RegisterScriptClasses({TPersistent::StaticClass(), Component});
    RegisterRoutine(Component, "Make", mkiClassMethod, &MakeSig, {Int, Int}, &Nop, ccRegister);
    RegisterRoutine(Component, "Create", mkiConstructor, &CreateSig, {TE(Component)}, &Nop, ccRegister);
    // There is a getter but no setter. The type is given by name, which is what lets a chain such
    // as Comp.Owner. continue with the members of TComponent.
    RegisterSimpleProperty(Component, "Owner", &Nop, nullptr, "TComponent");
  }
  static void Unregister() { Finalize_dcscript(); }
};

}  // namespace qw::test
