// The VBScript, JScript and Tcl taggers, each read through its language's unit: the module a text
// gives, written out as one line per symbol and compared with a table.
#include <gtest/gtest.h>

#include "base/Strings.h"
#include "editor/JSCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"
#include "SymbolText.h"

namespace qw::crossinfo {
namespace {

// Parses one text with the unit of a language and returns the module's symbols as Describe writes
// them, in the module's order.
template <class Unit>
std::vector<AnsiString> Tag(const char* FileName, const char* Text) {
  auto* U = new Unit(FileName);
  // The unit is reference counted: it is held during the parse and given back with Release, not
  // deleted. The module is read after that, so it must not depend on this reference.
  U->AddRef();
  TUnitText T;
  T.Text = Text;
  ComPtr<IModuleInfo> M = U->ParseText(T);
  U->Release();
  std::vector<AnsiString> Lines;
  for (Integer I = 0; I < M->GetCount(); ++I) Lines.push_back(Describe(M->GetItem(I).Get()));
  return Lines;
}

struct TCase {
  const char* Why;
  const char* Text;
  std::vector<AnsiString> Module;
};

TEST(VBScriptTagger, Declarations) {
  // A body starts at the first token after the header, so "  x = 1" gives 1:2. Without its own
  // end, A stops at 1:7, behind "  Dim t". In the cut-off text the last token also serves as the
  // body: "b" at 0:14, up to the end of the text at 0:15. Array bounds are left out, so x(10)
  // reads x().
  const TCase Cases[] = {
      {"an empty text", "", {}},
      {"Public Sub is positioned at Public and described by its keyword",
       "Public Sub A()\n  x = 1\nEnd Sub\n",
       {"routine A @0:0 'Sub A' () [] 1:2..2:7"}},
      {"a Sub without its end ends at the next Public declaration",
       "Sub A(ByRef a, ByVal b)\n  Dim t\nPublic Function F\nEnd Function\n",
       {"routine A @0:0 'Sub A' (ByRef a, ByVal b) [Dim t] 1:2..1:7", "routine F @2:0 'Function F' () [] 3:0..3:12"}},
      {"Dim declares the first name only; ReDim keeps its word, or Preserve after it",
       "Dim a, b\nReDim Preserve x(10)\nReDim arr(5)\nPrivate ReDim y(2)\nSub S\n  ReDim z(1)\nEnd Sub\n",
       {"var a @0:0 'Dim a'", "var x @1:0 'Preserve x()'", "var arr @2:0 'ReDim arr()'", "var y @3:0 'ReDim y()'",
        "routine S @4:0 'Sub S' () [ReDim z()] 5:2..6:7"}},
      {"constants, also public ones; Public x is a variable",
       "Const Pi = 3\nPublic Const E = 2\nPublic x\nPrivate y(3)\n",
       {"const Pi @0:0 'Const Pi'", "const E @1:0 'Const E'", "var x @2:0 'Public x'", "var y @3:0 'Private y()'"}},
      {"a parameter list cut off by the end of the text",
       "Function G(a, b",
       {"routine G @0:0 'Function G' (a, b) [] 0:14..0:15"}},
      {"comments and strings hide keywords; End If does not end the routine",
       "' Sub Hidden\nSub S\n  If a Then\n  End If\n  s = \"Dim q\"\nEnd Sub\n",
       {"routine S @1:0 'Sub S' () [] 2:2..5:7"}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Tag<TVBUnit>("a.vbs", C.Text), C.Module) << C.Why;
}

TEST(JScriptTagger, Declarations) {
  // A module variable is positioned at its name, not at the keyword, which puts "b" at 0:11.
  // Routines have an empty description here. A keyword in other letter case is a plain word, so
  // the last text declares nothing.
  const TCase Cases[] = {
      {"every name of a var statement", "var a = 1, b = f(2);\n", {"var a @0:4 'var a'", "var b @0:11 'var b'"}},
      {"a dotted function name with its parameter and local",
       "function ns.util.f(x) {\n  var y;\n  if (x) { y = 1; }\n}\n",
       {"routine ns.util.f @0:0 '' (x) [var y] 1:2..3:1"}},
      {"a nested function ends the outer one and stands on its own",
       "function outer(a, b) {\n  function inner() { return 1; }\n}\n",
       {"routine outer @0:0 '' (a, b) [] 1:2..0:22", "routine inner @1:2 '' () [] 1:21..1:32"}},
      {"keywords keep their letter case", "Var x;\nFUNCTION f() {}\n", {}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Tag<TJSUnit>("a.js", C.Text), C.Module) << C.Why;
}

TEST(TclTagger, Declarations) {
  // In the second text the semicolon ends the global statement, so "set" and "x" are not declared;
  // on the next line g1 is already known and $v is passed over. A global found inside a procedure
  // is listed before that procedure.
  const TCase Cases[] = {
      {"arguments with a default; global declares a module variable",
       "proc p {a {b 2}} {\n  global g\n  set x 1\n}\n",
       {"var g @1:9 'global g'", "routine p @0:0 'proc p' (a, {b 2}) [] 1:2..3:1"}},
      {"global declares the names of its own statement only",
       "proc q {} {\n  global g1 g2; set x 1\n  global g1 $v\n}\n",
       {"var g1 @1:9 'global g1'", "var g2 @1:12 'global g2'", "routine q @0:0 'proc q' () [] 1:2..3:1"}},
      {"a bracketed name is read whole",
       "proc [name x] {} {\n}\n",
       {"routine name x @0:0 'proc name x' () [] 1:0..1:1"}},
      {"an argument list cut off by the end of the text",
       "proc r {a b",
       {"routine r @0:0 'proc r' (a, b) [] 0:10..0:11"}},
      {"proc in any letter case", "Proc s {} {}\n", {"routine s @0:0 'proc s' () [] 0:11..0:12"}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Tag<TTclUnit>("a.tcl", C.Text), C.Module) << C.Why;
}

TEST(Taggers, LanguagesOwnTheirExtensionsOnly) {
  TVBCrossRefInfo VB;
  TJSCrossRefInfo JS;
  TTclCrossRefInfo Tcl;
  // The whole extension counts, in any letter case: ".vb" and ".jsx" resemble known ones and still
  // belong to none of the three.
  const struct {
    const char* File;
    bool VB, JS, Tcl;
  } Cases[] = {
      {"/p/a.vbs", true, false, false},  {"/p/A.VBS", true, false, false}, {"/p/a.js", false, true, false},
      {"/p/a.tcl", false, false, true},  {"/p/a.vb", false, false, false}, {"/p/noext", false, false, false},
      {"/p/a.jsx", false, false, false},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(VB.HandlesFile(C.File), C.VB) << C.File;
    EXPECT_EQ(JS.HandlesFile(C.File), C.JS) << C.File;
    EXPECT_EQ(Tcl.HandlesFile(C.File), C.Tcl) << C.File;
  }
  // Adding or dropping a command means changing this count too.
  EXPECT_EQ(TTclTagger::Commands().size(), 89u);
}

}  // namespace
}  // namespace qw::crossinfo
