/*
 * Feeds small Pascal scripts to THalCompiler and checks what comes out: the disassembled
 * instructions with their constants, error texts and positions, the identifier table, saved
 * images, and the globals left after TBinProg has run the program. Listing tests go through
 * Compile or BodyListing and then Check, which compares exact text, so a change in slot numbering,
 * constant order or instruction choice shows up as a failure. TFakeSite plays the host program,
 * and its fields are set before compiling because the compiler asks it questions while it works.
 * Most tests build a new compiler for each source, so numbering starts afresh. The last test
 * compiles damaged scripts, both in compile-only mode and in full.
 */
#include "script-engine/pascal/Compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "base/Dispatch.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/IdentList.h"
#include "support/Mutate.h"

namespace qw {
namespace {

// A runner that gives the machine the compiler's identifier table.
struct TIdentSite : TBinProgSite {
  // The list is borrowed, not copied, so the compiler that owns the identifiers must stay alive as
  // long as this site is in use.
  explicit TIdentSite(TIdentList* List) : List(List) {}
  TIdentList* Identifiers() override { return List; }
  TIdentList* List;
};

// A runner and script component for the compiler: each answer is a field; errors are recorded.
class TFakeSite : public TCompilerSite {
public:
  // With these defaults the site changes little: errors are recorded but not taken over, names are
  // not strict, and code is generated. A test switches on just the answer it is about. Component
  // starts true because the named-item and strict-name tests need a script component to be
  // present.
  bool Silent = false, Handles = false, CompileOnlyMode = false, Component = true, Strict = false, EqualsAssign = false;
  // Compared without regard to case, so the entries may be spelled as a script would write them.
  std::vector<AnsiString> NamedItems;
  // Keys must be in upper case, here and in Resolved, because the lookups convert the asked name
  // with UpperCase and then search for an exact match. A key such as "Now" would not be found.
  std::map<AnsiString, TNativeShape> GlobalNames;
  std::map<AnsiString, Variant> Resolved;
  // Gets one entry for each HandleError call, so its size tells how often the compiler reported an
  // error.
  std::vector<AnsiString> Handled;

  void HandleError(TObject*, const EXCEPINFO& Info, Integer Column, Integer Line, bool& Done) override {
    Handled.push_back(Format("%d:%d %s", {Line, Column, WideToUtf8(Info.Description)}));
    Done = Handles;
  }
  bool IsSilent() override { return Silent; }
  bool CompileOnly() override { return CompileOnlyMode; }
  bool HasScriptComponent() override { return Component; }
  bool HasNamedItem(std::string_view Name) override {
    for (const AnsiString& N : NamedItems)
      if (SameText(N, Name)) return true;
    return false;
  }
  bool StrictNames() override { return Strict; }
  // Here 0 is a valid number for a host variable and -1 means there is none, so a caller has to
  // test for a negative value, not for zero. StrictNamesAndEqualsAsAssignment relies on HostVar
  // being known this way.
  Integer GetUserVarID(std::string_view Name) override { return SameText(Name, "HostVar") ? 0 : -1; }
  bool EqualsAssigns() override { return EqualsAssign; }
  bool IsIdentifierSymbol(char) override { return false; }
  // On a miss the function returns false and leaves Shape as it was, so its content counts only
  // after a true result. ResolveIdentifier treats Value the same way.
  bool FindGlobalName(std::string_view Name, TNativeShape& Shape) override {
    auto It = GlobalNames.find(UpperCase(Name));
    if (It == GlobalNames.end()) return false;
    Shape = It->second;
    return true;
  }
  bool ResolveIdentifier(std::string_view Name, Variant& Value) override {
    auto It = Resolved.find(UpperCase(Name));
    if (It == Resolved.end()) return false;
    Value = It->second;
    return true;
  }
  // "mil" after a number: thousandths of an inch in millimetres; "x" is taken and changes nothing.
  bool CheckConstantSuffix(std::string_view Suffix, Variant& Value) override {
    // Returning true means the suffix belongs to the number, whether or not Value changed. For
    // "10mil" the value becomes 10 * 0.0254 = 0.254; for "3x" it stays 3. Any other suffix gets
    // false.
    if (SameText(Suffix, "mil")) {
      Value = Value.AsDouble() * 0.0254;
      return true;
    }
    return SameText(Suffix, "x");
  }
};

// The whole listing, one instruction a line, then the constants ("#n = text").
AnsiString Listing(THalCompiler& C) {
  // Instruction lines start with their index and constant lines with "#", and BodyListing depends
  // on that difference to sort them. Strings are written without quotes, so the text alone does
  // not tell the constant 3 from the constant '3'.
  AnsiString Text = Disassemble(C.Code());
  const auto& Consts = C.Program().Constants;
  for (size_t I = 0; I < Consts.size(); ++I) Text += "#" + std::to_string(I) + " = " + Consts[I].AsString() + "\n";
  return Text;
}

// Compile errors leave this function as exceptions, which is what the EXPECT_THROW and
// EXPECT_NO_THROW checks are after. ValidateProgram runs before the listing is made, so an
// expected listing is matched only by a program that also passes validation.
AnsiString Compile(const AnsiString& Source, TCompilerSite* Site = nullptr) {
  THalCompiler C(Source, "", Site, nullptr);
  C.Compile();
  ValidateProgram(C.Program());
  return Listing(C);
}

// The listing of a main block over the globals a, b and c: the instructions between the main
// block's entry and its halt (indices as in the whole program), then the constants.
AnsiString BodyListing(const AnsiString& Body, TCompilerSite* Site = nullptr) {
  // The order of the declaration fixes the slots: a, b and c become g0, g1 and g2, and the first
  // temporary is s3. The body starts at index 2, after the entry instruction and the main block's
  // Enter.
  AnsiString Whole = Compile("var a, b, c;\nbegin\n" + Body + "\nend.", Site);
  AnsiString Out;
  bool In = false;
  size_t At = 0;
  while (At < Whole.size()) {
    size_t End = Whole.find('\n', At);
    AnsiString Line = Whole.substr(At, End - At);
    // Depends on each line, the last one included, ending in a newline. Without it find would
    // return npos, End + 1 would wrap round to 0, and the loop would start over from the top.
    At = End + 1;
    // The main block is recognised by -1 as the second operand of its Enter; the initialization
    // block that follows has "Enter 0, 0". The Enter line itself is left out, because its frame
    // size is of no interest to the expression tests.
    if (Line.find(": Enter") != AnsiString::npos && Line.find(", -1") != AnsiString::npos) {
      In = true;
      continue;
    }
    // Cleared before the line is copied, so the Halt is dropped too. An exit in the body does not
    // end the copy early, since it compiles to Return and not to Halt.
    if (In && Line.find(": Halt") != AnsiString::npos) In = false;
    // Constants come after the last instruction, when In is already false, so they are let through
    // by their first character. A "#0" used as an operand does not match, as instruction lines
    // begin with a number.
    if (In || Line[0] == '#') Out += Line + "\n";
  }
  return Out;
}

// One row of a table: Form says what the case shows and appears in the failure message, Source is
// the script text, and Listing is the exact text expected, with a newline after each line.
struct TGolden {
  const char* Form;
  const char* Source;
  const char* Listing;
};

// With QW_PRINT_LISTINGS set, a failing case prints its listing in the table's form.
void Check(const TGolden& G, const AnsiString& Actual) {
  EXPECT_EQ(Actual, G.Listing) << G.Form << "\n" << G.Source;
  // Newlines are printed as the two characters \n, so the listing comes out as a single string
  // literal that can be pasted into the table. Quotes and backslashes inside a listing are printed
  // unchanged and would need escaping by hand.
  if (Actual != G.Listing && std::getenv("QW_PRINT_LISTINGS")) {
    std::cout << "LISTING " << G.Form << ": \"";
    for (char Ch : Actual) std::cout << (Ch == '\n' ? AnsiString("\\n") : AnsiString(1, Ch));
    std::cout << "\"\n";
  }
}

// In a listing g is a global, s a slot of the current frame, # a constant, n a name and @ the
// index of a jump target. Indices have gaps where an instruction carries operands in brackets: up
// to three of them take one more index, and four take two. Thus a CallName at 3 with [n0, s3] is
// followed by index 5. Constants are not merged: "shl 1 shr 1" adds the value 1 twice, as #2 and
// #3.
TEST(Compiler, StatementAndExpressionForms) {
  // A Skip instruction passes over the Jump after it when its comparison holds. In "case a of
  // 5..10, 1" the value 7 passes the jump at 4, fails "greater than 10" at 5, and so takes the
  // jump at 6 to the body at 12. The value 1 fails the lower bound at 3, goes to 9, fails "not
  // equal 1" there and reaches 12 by the jump at 10. A LeaveJump stands where control goes back to
  // the head of a while loop or out by break.
  const TGolden Cases[] = {
      {"constant folding: 2 + 3 * 4 is one load", "a := 2 + 3 * 4", "2: LoadInteger g0, 14\n"},
      {"a whole real is stored as an Integer", "a := 2.0", "2: LoadInteger g0, 2\n"},
      {"other constants go through the table", "a := 'x' + 'y'; b := 2.5",
       "2: LoadConst g0, #0\n3: LoadConst g1, #1\n#0 = xy\n#1 = 2.5\n"},
      {"a Boolean constant", "a := not False", "2: LoadBoolean s3, 1\n3: Assign g0, s3\n"},
      {"copy of a variable", "a := b", "2: Assign g0, g1\n"},
      {"x := x + 1 is one increment", "a := a + 1", "2: Increment g0\n"},
      {"y := x + 1: copy, increment, store", "b := a + 1", "2: Assign s3, g0\n3: Increment s3\n4: Assign g1, s3\n"},
      {"x := x * 3 takes the constant source", "a := a * 3", "2: MulK g0, #0\n#0 = 3\n"},
      {"x / 4 multiplies by 0.25", "a := b / 4", "2: Assign s3, g1\n3: MulK s3, #0\n4: Assign g0, s3\n#0 = 0.25\n"},
      {"a variable right operand is used in place", "a := b - c",
       "2: Assign s3, g1\n3: Sub s3, g2\n4: Assign g0, s3\n"},
      {"a constant left operand is loaded", "a := 10 - b",
       "2: Assign s3, g1\n3: LoadInteger s4, 10\n4: Sub s4, s3\n5: Assign g0, s4\n"},
      {"operators bind by level", "a := b + c * 2 < 7",
       "2: Assign s3, g1\n3: Assign s4, g2\n4: MulK s4, #0\n5: Add s3, s4\n6: LessK s3, #1\n7: Assign g0, s3\n#0 = "
       "2\n#1 = 7\n"},
      {"div mod shl shr xor like", "a := b div 2 mod 3 shl 1 shr 1 xor c like 'x*'",
       "2: Assign s3, g1\n3: IntDivK s3, #0\n4: ModK s3, #1\n5: ShlK s3, #2\n6: ShrK s3, #3\n7: Assign s4, g2\n"
       "8: LikeK s4, #4\n9: Xor s3, s4\n10: Assign g0, s3\n#0 = 2\n#1 = 3\n#2 = 1\n#3 = 1\n#4 = x*\n"},
      {"not and negation of a variable", "a := not b; a := -b",
       "2: Assign s3, g1\n3: Not s3\n4: Assign g0, s3\n5: Assign s4, g1\n6: Negate s4\n7: Assign g0, s4\n"},
      {"and skips its right operand", "a := b and c",
       "2: Assign s3, g1\n3: JumpIfFalse s3, @5\n4: And s3, g2\n5: Assign g0, s3\n"},
      {"|| skips its right operand", "a := b || c",
       "2: Assign s3, g1\n3: JumpIfTrue s3, @5\n4: Or s3, g2\n5: Assign g0, s3\n"},
      {"a constant True left of and is loaded after the right operand", "a := True and b",
       "2: Assign s3, g1\n3: LoadBoolean s4, 1\n4: And s4, s3\n5: Assign g0, s4\n"},
      {"a constant False left of and drops the right operand", "a := False and F(b)",
       "2: LoadBoolean s3, 0\n3: Assign g0, s3\n"},
      {"a constant True left of or drops the right operand", "a := True or F(b)",
       "2: LoadBoolean s3, 1\n3: Assign g0, s3\n"},
      {"between", "a := b between 1 and c",
       "2: Assign s3, g1\n3: Assign s4, g2\n4: LoadInteger s5, 1\n5: Between s3, s5 [s4]\n7: Assign g0, s3\n"},
      {"between with a constant tested value", "a := 3 between b and c",
       "2: Assign s3, g1\n3: Assign s4, g2\n4: LoadInteger s5, 3\n5: Between s5, s3 [s4]\n7: Assign g0, s5\n"},
      {"constant between folds", "a := 3 between 1 and 3", "2: LoadBoolean s3, 1\n3: Assign g0, s3\n"},
      {"array constructor", "a := [1, b]",
       "2: NewArray s3, 2\n3: LoadInteger s4, 1\n4: InitElement 0, s4 [s3]\n6: Assign s5, g1\n7: InitElement 1, s5 "
       "[s3]\n9: Assign g0, s3\n"},
      {"index read and write", "a[1] := b[c]; a[1, 2] := 0",
       "2: LoadInteger s3, 1\n3: Assign s5, g2\n4: IndexRead s5, g1\n5: IndexWrite s3, g0 [s5]\n7: LoadInteger s6, "
       "1\n8: LoadInteger s7, 2\n9: LoadInteger s8, 0\n10: MultiIndexWrite 2, g0 [s6, s7, s8]\n"},
      {"a condition ending in a comparison skips over the jump",
       "if b[a] = 1 then c := 2; while a + 1 < b do a := a + 2",
       "2: Assign s4, g0\n3: IndexRead s4, g1\n4: SkipEqualK s4, #0\n5: Jump @7\n6: LoadInteger g2, 2\n7: Assign s4, "
       "g0\n"
       "8: Increment s4\n9: SkipLess s4, g1\n10: Jump @13\n11: AddK g0, #1\n12: LeaveJump @7\n#0 = 1\n#1 = 2\n"},
      {"an element is written at a variable index unless the value calls out", "b[a] := a * 2; b[a] := Foo",
       "2: Assign s4, g0\n3: MulK s4, #0\n4: IndexWrite g0, g1 [s4]\n6: Assign s5, g0\n7: GetName s6, n0\n8: "
       "PopObject\n"
       "9: IndexWrite s5, g1 [s6]\n#0 = 2\n"},
      {"V := V op E with E computed first when it calls nothing", "a := a - b * c; a := a - Foo",
       "2: Assign s4, g1\n3: Mul s4, g2\n4: Sub g0, s4\n5: Assign s5, g0\n6: GetName s6, n0\n7: PopObject\n8: Sub s5, "
       "s6\n"
       "9: Assign g0, s5\n"},
      {"an element is read from the variable itself unless its index calls out", "c := b[a + 1]; c := b[Foo(a)]",
       "2: Assign s4, g0\n3: Increment s4\n4: IndexRead s4, g1\n5: Assign g2, s4\n6: Assign s5, g1\n7: MakeRef s6, g0\n"
       "8: CallName s7, 1 [n0, s6]\n10: PopObject\n11: IndexRead s7, s5\n12: Assign g2, s7\n"},
      {"math routines fold or run", "a := Sqr(3); a := Cos(b)",
       "2: LoadInteger g0, 9\n3: Assign s3, g1\n4: Cos s3\n5: Assign g0, s3\n"},
      {"pi and declared constants", "a := pi * 0", "2: LoadInteger g0, 0\n"},
      {"if with a variable compared to a constant is a compare-and-skip", "if a > 5 then b := 1",
       "2: SkipGreaterK g0, #0\n3: Jump @5\n4: LoadInteger g1, 1\n#0 = 5\n"},
      {"if with two variables", "if a <= b then c := 1 else c := 2",
       "2: SkipLessEqual g0, g1\n3: Jump @6\n4: LoadInteger g2, 1\n5: Jump @7\n6: LoadInteger g2, 2\n"},
      {"if on another condition", "if a and b then c := 1",
       "2: Assign s3, g0\n3: JumpIfFalse s3, @5\n4: And s3, g1\n5: JumpIfNot s3, @7\n6: LoadInteger g2, 1\n"},
      {"while", "while a < 10 do a := a + 1",
       "2: SkipLessK g0, #0\n3: Jump @6\n4: Increment g0\n5: LeaveJump @2\n#0 = 10\n"},
      {"repeat", "repeat a := a + 1 until a = b",
       "2: Increment g0\n3: Assign s3, g0\n4: Equal s3, g1\n5: JumpIfNot s3, @2\n"},
      {"for to an integer literal", "for a := 1 to 10 do b := b + a",
       "2: LoadInteger g0, 1\n3: LeaveJump @6\n4: Add g1, g0\n5: Increment g0\n6: SkipGreaterImm g0, 10\n7: Jump @4\n"},
      {"for downto a variable", "for a := 10 downto b do c := a",
       "2: LoadInteger g0, 10\n3: Assign s3, g1\n4: LeaveJump @7\n5: Assign g2, g0\n6: Decrement g0\n7: SkipLess g0, "
       "s3\n8: Jump @5\n"},
      {"break and continue", "while True do begin if a then break; continue end",
       "2: LoadBoolean s3, 1\n3: JumpIfNot s3, @9\n4: Assign s4, g0\n5: JumpIfNot s4, @7\n6: LeaveJump @9\n7: "
       "LeaveJump @2\n8: LeaveJump @2\n"},
      {"case with a range followed by a value, and else", "case a of 5..10, 1: b := 1; 2: b := 2 else b := 3 end",
       "2: Assign s3, g0\n3: SkipGreaterEqualK s3, #0\n4: Jump @9\n5: SkipGreaterK s3, #1\n6: Jump @12\n7: "
       "SkipNotEqualK s3, #2\n"
       "8: Jump @12\n9: SkipNotEqualK s3, #3\n10: Jump @12\n11: Jump @14\n12: LoadInteger g1, 1\n13: Jump @20\n"
       "14: SkipNotEqualK s3, #4\n15: Jump @17\n16: Jump @19\n17: LoadInteger g1, 2\n18: Jump @20\n19: LoadInteger g1, "
       "3\n"
       "#0 = 5\n#1 = 10\n#2 = 5\n#3 = 1\n#4 = 2\n"},
      {"with over two objects pushes two and pops two", "with a, b do c := 1",
       "2: Assign s3, g0\n3: PushWith s3\n4: Assign s4, g1\n5: PushWith s4\n6: Try @9, 0\n7: LoadInteger g2, 1\n"
       "8: ClearPending\n9: LeaveTry\n10: PopWith\n11: PopWith\n12: EndFinally\n"},
      {"try finally", "try a := 1 finally a := 2 end",
       "2: Try @5, 0\n3: LoadInteger g0, 1\n4: ClearPending\n5: LeaveTry\n6: LoadInteger g0, 2\n7: EndFinally\n"},
      {"try except", "try a := 1 except a := 3 end",
       "2: Try @6, 1\n3: LoadInteger g0, 1\n4: LeaveTry\n5: LeaveJump @7\n6: LoadInteger g0, 3\n"},
      {"raise, exit", "raise('x'); raise; exit", "2: LoadConst s3, #0\n3: Raise s3\n4: Raise -\n5: Return\n#0 = x\n"},
      {"Inc and Dec", "Inc(a); Dec(a, b)", "2: Increment g0\n3: Assign s3, g1\n4: SubStep g0, s3\n"},
      {"late-bound call passes a lone variable by reference", "Foo(a); Foo(a + 0)",
       "2: MakeRef s3, g0\n3: CallName s4, 1 [n0, s3]\n5: PopObject\n6: Assign s5, g0\n7: AddK s5, #0\n"
       "8: CallName s6, 1 [n0, s5]\n10: PopObject\n#0 = 0\n"},
      {"late-bound member chain and property write", "a := Obj.Items[2].Count; Obj.Caption := 'x'",
       "2: GetName s3, n0\n3: LoadInteger s4, 2\n4: CallNameOn s5, 1 [n1, s4]\n6: GetNameOn s6, n2\n7: PopObject\n"
       "8: Assign g0, s6\n9: GetName s7, n0\n10: LoadConst s8, #0\n11: SetName n3, 1 [s8]\n#0 = x\n"},
      {"member chain on a variable", "a.Show(1)",
       "2: PushObject g0\n3: LoadInteger s3, 1\n4: CallNameOn s4, 1 [n0, s3]\n6: PopObject\n"},
      {"Evaluate, UseUnit, UnloadUnit", "Evaluate 'a'; UseUnit 'u'; a := Evaluate(b)",
       "2: LoadConst s3, #0\n3: Evaluate s3\n4: LoadConst s4, #1\n5: UseUnit s4\n6: Assign s5, g1\n7: Evaluate s5\n8: "
       "Assign g0, s5\n#0 = a\n#1 = u\n"},
      {"out keeps the rest of its line", "out  writes this; too\na := 1", "2: Out n0\n3: LoadInteger g0, 1\n"},
      {"external routine held in a variable", "a(1, b)",
       "2: PushEmpty\n3: LoadInteger s3, 1\n4: Assign s4, g1\n5: CallExternal g0, 2 [s3, s4]\n7: Pop s5\n"},
  };
  // Each body is compiled as a program of its own, so temporaries begin again at s3 and constants
  // at #0 in each row.
  for (const TGolden& G : Cases) Check(G, BodyListing(G.Source));
}

// These cases compare whole programs. Index 0 is a LeaveJump over the routines to the main block,
// or a Nop when the program has none. After the main block's Halt comes the initialization block,
// which creates the global arrays and ends in its own Halt.
TEST(Compiler, ProgramStructure) {
  // Arguments lie below the frame: the last parameter is s-1, the one before it s-2, and a
  // function's result lies below the first parameter. In P(x, y) x is s-2 and y is s-1; in F(x, y)
  // the result is s-3. The caller therefore does PushEmpty to make room for the result, pushes the
  // arguments, calls, and then pops the result. A parameter declared var is pushed with PushRef
  // and read as r1. For P(1) the missing y is supplied by PushConst #0, the default 4.
  const TGolden Cases[] = {
      {"an empty main block is five instructions", "begin end.",
       "0: Nop\n1: Enter 1, -1\n2: Halt\n3: Enter 0, 0\n4: Halt\n"},
      {"routines with parameters, defaults and a result",
       "var a;\n"
       "procedure P(x, y: Integer = 4); begin a := x + y; end;\n"
       "function F(var x): Integer; begin Result := x * 2; x := 0 end;\n"
       "begin P(1); P(1, 2); a := F(a); end.",
       "0: LeaveJump @12\n1: Enter 1, 5\n2: Assign s0, s-2\n3: Add s0, s-1\n4: Assign g0, s0\n5: Return\n6: Enter 1, "
       "2\n7: Assign s0, r1\n8: MulK s0, #1\n9: Assign s-2, s0\n10: LoadInteger r1, 0\n11: Return\n12: Enter 3, "
       "-1\n13: LoadInteger s1, 1\n14: Push s1\n15: PushConst #0\n16: Call @1\n17: LoadInteger s1, 1\n18: Push s1\n19: "
       "LoadInteger s1, 2\n20: Push s1\n21: Call @1\n22: PushEmpty\n23: PushRef g0\n24: Call @6\n25: Pop s1\n26: "
       "Assign g0, s1\n27: Halt\n28: Enter 0, 0\n29: Halt\n#0 = 4\n#1 = 2\n"},
      {"a variable argument is pushed as it stands, an expression through a temporary that serves again",
       "var a, b;\nfunction F(x, y); begin Result := x end;\nbegin a := F(b, b + 1) end.",
       "0: LeaveJump @4\n1: Enter 0, 3\n2: Assign s-3, s-2\n3: Return\n4: Enter 4, -1\n5: PushEmpty\n6: Push g1\n7: "
       "Assign s2, g1\n"
       "8: Increment s2\n9: Push s2\n10: Call @1\n11: Pop s2\n12: Assign g0, s2\n13: Halt\n14: Enter 0, 0\n15: Halt\n"},
      {"a forward declaration is taken up by the body",
       "procedure Q; forward;\nprocedure P; begin Q end;\nprocedure Q; begin end;\nbegin P end.",
       "0: LeaveJump @6\n1: Enter 0, 1\n2: Call @4\n3: Return\n4: Enter 0, 2\n5: Return\n6: Enter 1, -1\n7: Call "
       "@1\n8: Halt\n9: Enter 0, 0\n10: Halt\n"},
      {"global and local arrays are created at entry and in the initialization block",
       "var g: array[1..3] of Integer;\nprocedure P; var l: array[0..1, 2..4] of Integer; begin l[0, 2] := g[1] "
       "end;\nbegin end.",
       "0: LeaveJump @12\n1: Enter 5, 2\n2: NewArrayDims s0, 2 [0, 1, 2, 4]\n5: LoadInteger s1, 0\n6: LoadInteger s2, "
       "2\n7: LoadInteger s4, 1\n8: IndexRead s4, g0\n9: MultiIndexWrite 2, s0 [s1, s2, s4]\n11: Return\n12: Enter 2, "
       "-1\n13: Halt\n14: Enter 0, 0\n15: NewArrayDims g0, 1 [1, 3]\n17: Halt\n"},
      {"goto and labels", "label L;\nvar a;\nbegin goto L; a := 1; L: a := 2 end.",
       "0: Nop\n1: Enter 2, -1\n2: LeaveJump @4\n3: LoadInteger g0, 1\n4: LoadInteger g0, 2\n5: Halt\n6: Enter 0, "
       "0\n7: Halt\n"},
      {"methods of a class name space reach its fields",
       "type TForm1 = class(TForm)\n  Button1: TButton;\n  procedure Click(Sender: TObject);\nprivate\n  Count: "
       "Integer;\nend;\n"
       "procedure TForm1.Click(Sender: TObject); begin Count := Count + 1 end;\nbegin end.",
       "0: LeaveJump @4\n1: Enter 0, 1\n2: Increment g0\n3: Return\n4: Enter 2, -1\n5: Halt\n6: Enter 0, 0\n7: Halt\n"},
      {"a repeated constant keeps its first value; the compiler's own symbol is defined",
       "const A = 1;\nconst A = 2;\nvar v;\nbegin v := A; {$IFDEF RODADADO} v := 3 {$ELSE} v := 4 {$ENDIF} end.",
       "0: Nop\n1: Enter 2, -1\n2: LoadInteger g0, 1\n3: LoadInteger g0, 3\n4: Halt\n5: Enter 0, 0\n6: Halt\n"},
      {"a jump onto a jump that leaves protected blocks leaves them too",
       "var a;\nbegin while a do try if a then a := 1 else a := 2; break finally a := 3 end end.",
       "0: Nop\n1: Enter 4, -1\n2: Assign s1, g0\n3: JumpIfNot s1, @16\n4: Try @12, 0\n5: Assign s2, g0\n6: JumpIfNot "
       "s2, @9\n7: LoadInteger g0, 1\n8: LeaveJump @16\n9: LoadInteger g0, 2\n10: LeaveJump @16\n11: ClearPending\n12: "
       "LeaveTry\n13: LoadInteger g0, 3\n14: EndFinally\n15: LeaveJump @2\n16: Halt\n17: Enter 0, 0\n18: Halt\n"},
  };
  // Uses Compile and not BodyListing, because the routines and the initialization block are part
  // of what is compared.
  for (const TGolden& G : Cases) Check(G, Compile(G.Source));
}


// --- Errors -----------------------------------------------------------------------------------

struct TErrorCase {
  const char* Source;
  // The bare message; the test passes it through CompileErrorText to add the position before
  // comparing.
  const char* Message;
  // A negative Line marks a source that must compile, and then Message and Column are not looked
  // at.
  Integer Line, Column;  // 0-based: the failing construct
};

// A compilation that makes code reports an error where the scan stands: the column after the
// token read last (the host shows that position); the errors found once the whole text is read
// (labels, forward routines) name the place they are about.
TEST(Compiler, ErrorsAreReportedWhereTheScanStands) {
  const TErrorCase Cases[] = {
      {"var a;\nbegin\n  a := 1 +\nend.", "Expression expected but end found", 3, 3},
      {"var a;\nbegin\n  a := 1 / 0;\nend.", "Division by zero", 2, 13},
      {"var a;\nbegin\n  a := 'x' * 2\nend.", "Operator not applicable to this operand type", 3, 3},
      {"procedure P; begin end;\nvar a;\nbegin\n  a := P;\nend.", "Invalid procedure usage", 3, 9},
      {"begin\n  x y;\nend.", "; expected", 1, 5},
      {"begin\n  if 1 then\n  begin end\n  until\nend.", "Unknown identifier: until", 3, 7},
      {"begin\n  break\nend.", "Break outside of loop", 1, 7},
      {"begin while 1 do ;\n  continue\nend.", "Continue outside of loop", 1, 10},
      {"begin\n  goto L\nend.", "Label <L> not defined", 1, 8},
      {"label L;\nbegin\n  goto L\nend.", "Label declared and referenced, but not set", 2, 7},
      {"var a, a;\nbegin end.", "Identifier redeclared: 'a'", 0, 9},
      {"var a: array[3..1] of Integer;\nbegin end.", "Low bound exceeds high bound", 0, 18},
      {"var a: array[1..'z'] of Integer;\nbegin end.", "Ordinal type expected", 0, 20},
      {"const c: Integer = 1;\nbegin end.", "Typed constants aren't supported", 0, 8},
      {"var x;\nconst c = x;\nbegin end.", "Constant expression expected", 1, 12},
      {"procedure P(var a = 1);\nbegin end;\nbegin end.", "Default parameter 'a' must be by value or const", 0, 19},
      {"procedure P(a = 1; b);\nbegin end;\nbegin end.", "Default value required for 'b'", 0, 21},
      {"procedure P: Integer;\nbegin end;\nbegin end.", "Procedure can't have a result type", 0, 21},
      {"procedure P(a, b = 2); begin end;\nbegin\n  P\nend.", "Bad parameters count", 3, 3},
      {"procedure P; forward;\nbegin\n  P\nend.", "Procedure P not found", 2, 3},
      {"procedure P;\nvar x;\n  procedure Q; begin x := 1 end;\nbegin end;\nbegin end.",
       "Can't access top level variable", 2, 22},
      {"var a;\nbegin\n  for a := 1 of 3 do\nend.", "TO or  DOWNTO expected", 2, 15},
      {"var a;\nbegin\n  try a := 1 end\nend.", "EXCEPT or FINALLY expected", 2, 16},
      {"var a;\nbegin\n  case a of 1 2 end\nend.", ", or  : expected", 2, 15},
      {"begin\n  a := 'open\nend.", "Unterminated string", 1, 12},
      {"begin\n  a := 9223372036854775808\nend.", "Invalid constant", 1, 26},
      {"begin\n  a := $10000000000000000\nend.", "Invalid constant", 1, 25},
      {"type T = class property X; end;\nbegin end.", "Properties are not supported", 0, 23},
      {"type T = array of Integer;\nbegin end.", "Only class declarations allowed", 0, 14},
      {"initialization\nbegin end.", "Error in declaration block", 0, 14},
      {"procedure P; cdecl; foo begin end;\nbegin end.", "Unknown directive : foo", 0, 23},
      {"var a;\nprocedure P;", "Unexpected end of file", 1, 12},
      {"type T class end;\nbegin end.", "T declaration  error", 0, 12},
      {"program ;\nbegin end.", "Program name expected", 0, 9},
      {"label L, L;\nbegin end.", "Label <L> already defined", 0, 10},
      {"label L L;\nbegin end.", "',' or  ';' expected", 0, 9},
      {"function F(Result): Integer; begin end;\nbegin end.", "Identifier redeclared: 'Result'", 0, 28},
      {"begin\n  a := 1; { not closed\nend.", "Unterminated comment", 2, 4},
      {"begin\n  a := 1; (* not closed\nend.", "Unterminated comment", 2, 4},
      {"var a: array[0..4095, 0..4096] of Integer;\nbegin end.", "Error creating variant or safe array", 0, 30},
      {"begin\n  {$I missing.inc}\nend.", "File missing.inc not found", 1, 18},  // one position, the compiler's
      {"procedure P(a = 1; b, c = 2); begin end;\nbegin\n  P(10)\nend.", "Bad parameters count", 2, 7},
      {"procedure P; begin a := 1 end;\nbegin end.", "", -1, -1},  // compiles: a is late-bound
      // An `end` with text after it would drop that text; one that ends the text closes a unit.
      {"procedure A; begin end;\nend;\nprocedure B; begin end;\nbegin\n  A\nend.", "Declaration expected but end found",
       1, 3},
      {"var a;\nend begin a := 1 end.", "Declaration expected but end found", 1, 3},
      {"procedure A; begin end;\nend.\nnotes after the end", "", -1, -1},
      {"procedure A; begin end;\nend; { the last word }\n", "", -1, -1},
      {"unit U;\ninterface\nimplementation\nend", "", -1, -1},
  };
  for (const TErrorCase& C : Cases) {
    // With no site there is nobody to take the error, so it arrives here as an ECompilerError.
    THalCompiler Compiler(C.Source, "", nullptr, nullptr);
    if (C.Line < 0) {
      EXPECT_NO_THROW(Compiler.Compile()) << C.Source;
      continue;
    }
    try {
      Compiler.Compile();
      // Reached when Compile returns normally, which is wrong for these sources. An exception of
      // another type is not caught here and fails the test at once.
      ADD_FAILURE() << "compiled: " << C.Source;
    } catch (const ECompilerError& E) {
      // Comparing the finished text checks the message and both coordinates together.
      // CompileErrorText takes the column before the line.
      EXPECT_EQ(E.Message, CompileErrorText(C.Message, C.Column, C.Line)) << C.Source;
    }
  }
}

// A handler that takes the error, or a silent runner, ends the compilation with the silent abort.
TEST(Compiler, ErrorsGoThroughTheRunner) {
  // Tries the four combinations of the two switches. The error is the same each time; what differs
  // is the exception type that ends the compilation.
  for (bool Handles : {false, true}) {
    for (bool Silent : {false, true}) {
      TFakeSite Site;
      Site.Handles = Handles;
      Site.Silent = Silent;
      THalCompiler C("begin\n  a := ;\nend.", "", &Site, nullptr);
      bool Aborted = false, Raised = false;
      try {
        C.Compile();
      } catch (const EAbort&) {
        Aborted = true;
      } catch (const ECompilerError&) {
        Raised = true;
      }
      // EAbort is expected in three of the four combinations, and ECompilerError in the one where
      // the site neither handles the error nor is silent. Two flags are kept so that a compilation
      // that raises nothing fails as well.
      EXPECT_EQ(Aborted, Handles || Silent);
      EXPECT_EQ(Raised, !Handles && !Silent);
      // Silence does not bypass the handler: it is called exactly once in each combination. The
      // assertion also protects the access to element 0 below.
      ASSERT_EQ(Site.Handled.size(), 1u);
      EXPECT_EQ(Site.Handled[0], "1:8 Expression expected but ; found");  // after the ";"
    }
  }
}

// --- Mended faults ----------------------------------------------------------------------------

TEST(Compiler, IfWithoutElseEndsAtAnyTokenButElse) {
  // Here the if statement is followed by until, except, finally and end, and inside a case by an
  // else with and without a semicolon before it. The test asks that these sources compile to valid
  // programs; which statement an else is attached to is not checked.
  const char* Sources[] = {
      "var a;\nbegin repeat if a then a := 1 until a end.",
      "var a;\nbegin try if a then a := 1 except a := 2 end end.",
      "var a;\nbegin try if a then a := 1 finally a := 2 end end.",
      "var a;\nbegin case a of 1: if a then a := 1 else a := 2 end end.",
      "var a;\nbegin case a of 1: if a then a := 1; else a := 2 end end.",
      "var a;\nbegin if a then end.",
  };
  for (const char* S : Sources) EXPECT_NO_THROW(Compile(S)) << S;
}

// A group gives its default to its last name, and defaults belong to the last parameters: in
// P(a = 1; b, c = 2) only c has one, so b never receives a's.
TEST(Compiler, DefaultsBelongToTheirOwnParameters) {
  // Defaults lists the expected values in parameter order and covers the last parameters only, so
  // one entry for a three-parameter routine belongs to the third. In the first row the 1 given to
  // a is dropped, because b after it has no default.
  struct TCase {
    const char* Heading;
    std::vector<Variant> Defaults;
  } Cases[] = {
      {"procedure P(a = 1; b, c = 2);", {Variant(2)}},
      {"procedure P(a, b = 1; c = 2);", {Variant(1), Variant(2)}},
      {"procedure P(a = 1; b = 2; c = 3);", {Variant(1), Variant(2), Variant(3)}},
      {"procedure P(a, b, c);", {}},
  };
  for (const TCase& C : Cases) {
    THalCompiler Compiler(AnsiString(C.Heading) + " begin end;\nbegin end.", "", nullptr, nullptr);
    Compiler.Compile();
    Integer Index;
    ASSERT_TRUE(Compiler.Identifiers().Find("P", Index)) << C.Heading;
    // The identifier keeps positions in the compiler's constant table, not values, so each number
    // has to be looked up through Constants() before it can be compared.
    const std::vector<Integer>& Numbers = Compiler.Identifiers().Items(Index)->Defaults;
    // Has to stop the test on a mismatch, since the loop below uses one index for both vectors.
    ASSERT_EQ(Numbers.size(), C.Defaults.size()) << C.Heading;
    for (size_t I = 0; I < Numbers.size(); ++I)
      EXPECT_TRUE(Compiler.Constants().Value(Numbers[I]) == C.Defaults[I]) << C.Heading;
  }
}

// --- The script component -----------------------------------------------------------------------

TEST(Compiler, ScriptComponentNames) {
  // The site supplies names the script does not declare: Board as a named object, three native
  // functions, and Width as a constant. One site serves the whole test, as the compiler is given
  // its answers and the test changes nothing in between.
  TFakeSite Site;
  Site.NamedItems = {"Board"};
  // In the expected listings the first number in a CallNative's brackets is the argument count:
  // [0] for Now, [2, ...] for Max2 and [3, ...] for Sum with three arguments.
  Site.GlobalNames = {
      {"MAX2", TNativeShape::TwoTexts}, {"NOW", TNativeShape::Variant}, {"SUM", TNativeShape::EachText}};
  // The listing holds 640 div 2 = 320 as a plain load, which shows that the value is taken during
  // compilation and folded like a literal.
  Site.Resolved = {{"WIDTH", Variant(640)}};
  const TGolden Cases[] = {
      {"a global object given to the script is not declared again", "", ""},
      {"native call with its signature's arguments", "a := Max2(1, b)",
       "2: LoadInteger s3, 1\n3: Assign s4, g1\n4: CallNative s5, n0 [2, s3, s4]\n6: Assign g0, s5\n"},
      {"native call without arguments", "a := Now", "2: CallNative s3, n0 [0]\n4: Assign g0, s3\n"},
      {"native call with a variable argument count", "a := Sum(1, 2, 3)",
       "2: LoadInteger s3, 1\n3: LoadInteger s4, 2\n4: LoadInteger s5, 3\n5: CallNative s6, n0 [3, s3, s4, s5]\n8: "
       "Assign g0, s6\n"},
      {"a resolved identifier is a constant", "a := Width div 2", "2: LoadInteger g0, 320\n"},
      {"a number suffix changes the constant", "a := 10mil", "2: LoadConst g0, #0\n#0 = 0.254\n"},
      {"a suffix that keeps the value is only consumed", "a := 3x + 1", "2: LoadInteger g0, 4\n"},
  };
  // Starts at 1 because row 0 has no source; what it describes is checked by the separate program
  // below.
  for (size_t I = 1; I < std::size(Cases); ++I) Check(Cases[I], BodyListing(Cases[I].Source, &Site));

  // Board is named in the var section, but the site already has it, so no variable is made for it.
  // That leaves x as the first global, at GlobalBase, and Board.Open compiles to a late-bound
  // lookup by name. With one global in the frame the first temporary is s1.
  THalCompiler C("var Board, x;\nbegin Board.Open end.", "", &Site, nullptr);
  C.Compile();
  EXPECT_EQ(C.Identifiers().FindItem("Board"), nullptr);
  ASSERT_NE(C.Identifiers().FindItem("x"), nullptr);
  EXPECT_EQ(C.Identifiers().FindItem("x")->Value, GlobalBase);
  EXPECT_NE(Disassemble(C.Code()).find("2: GetName s1, n0\n3: GetNameOn s2, n1\n4: PopObject\n"), AnsiString::npos)
      << Disassemble(C.Code());
}

// Under strict names an unknown name is refused at compile time, where it would otherwise be left
// for late binding. Board passes because the site lists it and HostVar because GetUserVarID
// answers 0, while Missing is known to nobody.
TEST(Compiler, StrictNamesAndEqualsAsAssignment) {
  TFakeSite Site;
  Site.Strict = true;
  Site.NamedItems = {"Board"};
  EXPECT_NO_THROW(Compile("begin Board.Open; HostVar := 1 end.", &Site));
  EXPECT_THROW(Compile("begin Missing(1) end.", &Site), ECompilerError);
  // Strict stays true here, so this shows that the strict check also needs a script component.
  Site.Component = false;
  EXPECT_NO_THROW(Compile("begin Missing(1) end.", &Site)) << "no component: nothing to check against";

  TFakeSite Equals;
  // With this switch "=" assigns where a statement begins, for a variable and for a property
  // alike, but still compares inside a condition: "if a = 1" becomes a SkipEqualK and leaves a
  // unchanged.
  Equals.EqualsAssign = true;
  EXPECT_EQ(BodyListing("a = 5; Obj.Tag = a; if a = 1 then b = 2", &Equals),
            "2: LoadInteger g0, 5\n3: GetName s3, n0\n4: Assign s4, g0\n5: SetName n1, 1 [s4]\n"
            "7: SkipEqualK g0, #0\n8: Jump @10\n9: LoadInteger g1, 2\n#0 = 1\n");
}

// --- Code insight ---------------------------------------------------------------------------------

TEST(Compiler, CompileOnlyCollectsEveryErrorAndTheIdentifiers) {
  const char* Source =
      "unit Sample;\n"                    // 0
      "interface\n"                       // 1
      "var Shared;\n"                     // 2
      "procedure First(a, b = 2);\n"      // 3
      "begin\n"                           // 4
      "  Shared := a + b;\n"              // 5
      "end;\n"                            // 6
      "procedure Second;\n"               // 7
      "begin\n"                           // 8
      "  Shared := 1 +;\n"                // 9
      "end;\n"                            // 10
      "procedure Fourth;\n"               // 11
      "begin\n"                           // 12
      "  Inc(Nothing);\n"                 // 13
      "end;\n"                            // 14
      "function Third(x): Integer;\n"     // 15
      "var k: array[0..9] of Integer;\n"  // 16
      "begin\n"                           // 17
      "  for k := 1 to x do\n"            // 18
      "    Result := Result + k;\n"       // 19
      "end;\n"                            // 20
      "begin\n"                           // 21
      "  if Shared then\n"                // 22
      "  begin\n"                         // 23
      "    Shared := 1;\n"                // 24
      "  end;\n"                          // 25
      "  Shared := ;\n"                   // 26
      "end.\n";
  TFakeSite Site;
  Site.CompileOnlyMode = true;
  Site.Silent = true;
  THalCompiler C(Source, "", &Site, nullptr);
  EXPECT_THROW(C.Compile(), EAbort) << "an error in the main block ends the compilation";
  // Recorded errors mark the offending token itself, not the place behind it as the raised
  // messages do. In "  Shared := 1 +;" the semicolon is at column 15 with length 1, and in "
  // Inc(Nothing);" the name is at column 6 with length 7.
  struct TExpected {
    Integer Line, Column, Length;
    const char* Message;
  } Expected[] = {
      {9, 15, 1, "Expression expected but ; found"},
      {13, 6, 7, "Variable <Nothing> not defined"},
      {26, 12, 1, "Expression expected but ; found"},
  };
  // An assertion, because the loop reads as many recorded errors as there are expected ones.
  ASSERT_EQ(C.Errors().size(), std::size(Expected));
  for (size_t I = 0; I < std::size(Expected); ++I) {
    const TScriptError& E = C.Errors()[I];
    EXPECT_EQ(E.Line, Expected[I].Line) << I;
    EXPECT_EQ(E.Column, Expected[I].Column) << I;
    EXPECT_EQ(E.Length, Expected[I].Length) << I;
    EXPECT_EQ(E.Message, Expected[I].Message) << I;
  }
  EXPECT_TRUE(C.Code().empty()) << "no code in the compile-only mode";

  TIdentList& Ids = C.Identifiers();
  AnsiString Names;
  for (Integer I = 0; I < Ids.Count(); ++I) Names += Ids.Items(I)->Name + ";";
  // The table is ordered by name without regard to case, which is why Third.k comes before
  // Third.RESULT. Parameters and locals carry their routine's name as a prefix. The leading
  // semicolon comes from a first item with an empty name. Second and Fourth are present although
  // their bodies failed.
  EXPECT_EQ(Names, ";First;First.a;First.b;Fourth;Second;Shared;Third;Third.k;Third.RESULT;Third.x;");
  TIdentListItem* First = Ids.FindItem("first");
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(First->Kind, ikProcedure);
  ASSERT_EQ(First->Parameters.size(), 2u);
  EXPECT_EQ(First->Defaults.size(), 1u);
  EXPECT_EQ(C.Constants().Value(First->Defaults[0]).AsInteger(), 2);
  // Declaration and body positions are 0-based. The column is that of the name, not of the
  // keyword: "procedure " is ten characters long, so First is at 10.
  EXPECT_EQ(First->DeclLine, 3);
  EXPECT_EQ(First->DeclColumn, 10);
  EXPECT_EQ(First->BodyBeginLine, 4);
  EXPECT_EQ(First->BodyEndLine, 6);
  TIdentListItem* Third = Ids.FindItem("Third");
  EXPECT_EQ(Third->Kind, ikFunction);
  EXPECT_EQ(Third->TypeName, "Integer");
  // Third has one parameter, which takes -1, so the result has the next place below it.
  EXPECT_EQ(Ids.FindItem("Third.RESULT")->Value, -2);
  ASSERT_TRUE(Ids.FindItem("Third.k")->ArrayBounds);
  EXPECT_EQ((*Ids.FindItem("Third.k")->ArrayBounds)[0].High, 9);
  // Routines First (3-6) and Third (15-20), the if of the main block (22-25); not the for (18-19).
  EXPECT_EQ(C.BlockStarts(), (std::vector<Integer>{3, 15, 22}));
  // Second and Fourth are missing from both lists, since their bodies were abandoned at an error,
  // and so are the lines of the main block itself.
  EXPECT_EQ(C.BlockEnds(), (std::vector<Integer>{6, 20, 25}));
}

// The error is inside Inner while Outer is still open, so recovery has to leave both scopes before
// it reads on. If it stayed inside Outer, After would not be entered as a global routine and
// "After.a" would not be found.
TEST(Compiler, CompileOnlyGoesOnAfterAnErrorInANestedRoutine) {
  TFakeSite Site;
  Site.CompileOnlyMode = true;
  Site.Silent = true;
  THalCompiler C(
      "procedure Outer;\n  procedure Inner; begin x := ; end;\nbegin end;\nprocedure After(a); begin end;\nbegin end.",
      "", &Site, nullptr);
  // Returns normally in spite of the error: in this mode an error in a routine is recorded and
  // passed over, and the main block here is correct.
  C.Compile();
  ASSERT_EQ(C.Errors().size(), 1u);
  EXPECT_EQ(C.Errors()[0].Line, 1);
  ASSERT_NE(C.Identifiers().FindItem("After.a"), nullptr) << "the next routine is compiled at the global level";
}

// Code insight finds the block lines by search: they are sorted also when an error in the main
// block ends the compilation (nested blocks end, and are recorded, inner first).
TEST(Compiler, CompileOnlyBlockLinesAreSortedThoughTheMainBlockFails) {
  TFakeSite Site;
  Site.CompileOnlyMode = true;
  Site.Silent = true;
  THalCompiler C(
      "procedure P;\nbegin\n  while 1 do\n  begin\n    if 1 then\n    begin\n      P\n    end;\n  end;\nend;\n"
      "begin\n  x := ;\nend.",
      "", &Site, nullptr);
  EXPECT_THROW(C.Compile(), EAbort);
  EXPECT_EQ(C.BlockStarts(), (std::vector<Integer>{0, 2, 4}));
  EXPECT_EQ(C.BlockEnds(), (std::vector<Integer>{7, 8, 9}));
}

// Code insight reads on past a stray `end`: the error is where the `end` stands, and the routines
// after it are known.
TEST(Compiler, CompileOnlyGoesOnAfterAStrayEnd) {
  TFakeSite Site;
  Site.CompileOnlyMode = true;
  Site.Silent = true;
  THalCompiler C("procedure A; begin end;\nend;\nprocedure B(x); begin end;\nbegin end.", "", &Site, nullptr);
  C.Compile();
  ASSERT_EQ(C.Errors().size(), 1u);
  EXPECT_EQ(C.Errors()[0].Line, 1);
  // Column 0 is the start of the stray "end". The full compilation of the same kind of source
  // reports column 3, behind the word.
  EXPECT_EQ(C.Errors()[0].Column, 0);
  EXPECT_EQ(C.Errors()[0].Message, "Declaration expected but end found");
  // Finding the parameter, and not just B, shows that the routine after the stray "end" was really
  // parsed.
  EXPECT_NE(C.Identifiers().FindItem("B.x"), nullptr);
}

// --- Images ---------------------------------------------------------------------------------------

TEST(Compiler, SavedProgramKeepsDefaultsAndArrayBounds) {
  // Goes through two ways of keeping a compilation: the program image, loaded with
  // FromSavedProgram, and the compiler's own state, written by SaveToStream and read by a
  // constructor. Both have to give back the same instructions.
  TMemoryStream Out;
  THalCompiler C("var m: array[1..2, 0..5] of Integer;\nprocedure P(a; b = 'x'); begin end;\nbegin P(1) end.", "",
                 nullptr, &Out);
  C.Compile();
  // The length is passed explicitly because the image is binary and may contain zero bytes, at
  // which a plain C string would end.
  EXPECT_EQ(std::string(static_cast<const char*>(Out.Memory()), size_t(Out.Size())), C.Program().Bytes)
      << "the output receives the program image";
  TProgramImage Image;
  auto Loaded = THalCompiler::FromSavedProgram(C.SavedProgram(), nullptr, Image);
  EXPECT_EQ(Image.Code, C.Code());
  TIdentListItem* P = Loaded->Identifiers().FindItem("P");
  // The default has to survive as a reference into the loaded constant table, so its value is read
  // through Loaded and not through the original compiler.
  ASSERT_NE(P, nullptr);
  ASSERT_EQ(P->Defaults.size(), 1u);
  EXPECT_EQ(Loaded->Constants().Value(P->Defaults[0]).AsString(), "x");
  EXPECT_EQ(P->Parameters.size(), 2u);
  TIdentListItem* M = Loaded->Identifiers().FindItem("m");
  ASSERT_TRUE(M && M->ArrayBounds);
  ASSERT_EQ(M->ArrayBounds->size(), 2u);
  // Element 1 is the second dimension, 0..5. A low bound of 0 beside the first dimension's 1 shows
  // that bounds are kept separately for each dimension.
  EXPECT_EQ((*M->ArrayBounds)[1].Low, 0);
  EXPECT_EQ((*M->ArrayBounds)[1].High, 5);

  TMemoryStream State;
  C.SaveToStream(State);
  // Writing leaves the stream at its end, so it must be rewound before the constructor can read
  // from it.
  State.SetPosition(0);
  THalCompiler Rebuilt(State, nullptr);
  EXPECT_EQ(Rebuilt.Code(), C.Code());
  EXPECT_EQ(Rebuilt.Identifiers().Count(), C.Identifiers().Count());
  // The slot counter belongs to the state as well as the code and the identifiers, so the rebuilt
  // compiler must agree on how many slots are taken.
  EXPECT_EQ(Rebuilt.SlotCounter(), C.SlotCounter());
}

// --- Compiled and run -----------------------------------------------------------------------------

struct TRunCase {
  const char* Name;
  const char* Source;
  // Expected values in order of declaration, starting with global 0. The list may be shorter than
  // the script's globals, and those beyond it are not checked: several array cases give only the
  // result r and leave out the array.
  std::vector<Variant> Globals;
};

TEST(Compiler, CompiledProgramsRun) {
  // Sample results: with a = 7, a * 3 - 2 * (a + 1) div 4 is 21 - 16 div 4 = 17. A finished for
  // loop leaves its variable one step past the limit, so "3 downto 1" ends at 0 and "0 to 12" at
  // 13. In the case with Bump, a[Bump] yields the old 1 although Bump stores 5 in that element,
  // and the a[0] read afterwards gives 5, so r is 6.
  const TRunCase Cases[] = {
      {"arithmetic and folding", "var a, b; begin a := 7; b := a * 3 - 2 * (a + 1) div 4; a := a / 2 end.", {3.5, 17}},
      {"loops",
       "var i, s, t; begin for i := 1 to 10 do s := s + i; for i := 3 downto 1 do t := t * 10 + i; end.",
       {Variant(0), 55, 321}},
      {"while, repeat, break and continue",
       "var i, n; begin i := 0; while True do begin i := i + 1; if i mod 2 = 0 then continue; if i > 7 then break; "
       "n := n + 1 end; repeat i := i - 1 until i < 5 end.",
       {4, 4}},
      {"case with ranges and else",
       "var a, r; begin r := ''; for a := 0 to 12 do case a of 5..10, 1: r := r + 'x'; 2, 3: r := r + 'y' "
       "else r := r + '.' end end.",
       {13, ".xyy.xxxxxx.."}},
      {"recursion, defaults and var parameters",
       "var a, b;\nfunction Fact(n): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1) end;\n"
       "procedure Swap(var x, y; z = 0); var t; begin t := x; x := y + z; y := t end;\n"
       "begin a := Fact(10); b := 5; Swap(a, b); Swap(a, b, 1) end.",
       {3628801, 5}},
      {"calls one step from the caller's variable, 5000 deep past where the stack grows, and string results",
       "var a, b;\nfunction Sum(n): Integer; begin if n = 0 then Result := 0 else Result := Sum(n - 1) + n end;\n"
       "function Tail(n): String; begin if n = 0 then Result := '' else Result := Tail(n - 1) + 'x' end;\n"
       "begin a := Sum(5000); b := Tail(3000) end.",
       {12502500, AnsiString(3000, 'x')}},
      {"short-circuit with a constant left operand",
       "var calls, r, s;\nfunction Hit: Integer; begin calls := calls + 1; Result := True end;\n"
       "begin r := False and Hit; s := True and Hit; r := r or (True or Hit) end.",
       {1, true, true}},
      {"between and like", "var a, b; begin a := 4 between 1 and 4; b := 'abc' like 'A*' end.", {true, true}},
      {"exceptions and finally",
       "var log;\nprocedure Fail; begin raise('boom') end;\n"
       "begin log := ''; try try Fail; log := log + 'no' finally log := log + 'f' end except log := log + 'e' end end.",
       {"fe"}},
      {"the temporaries of an argument serve again once it is pushed; the frame keeps room for them",
       "var x, r, s;\nfunction G(v): Integer; begin Result := v * 10 end;\n"
       "function F(a, b): Integer; begin Result := a - b end;\n"
       "procedure Store(v); begin s := v end;\nprocedure P(v); begin Store(v * 2) end;\n"
       "begin x := 1; r := F(G(x + 1) + G(2), G(3) * 2) + G(4); P(21) end.",
       {1, 20, 42}},
      {"integer literals past 32 bits are Int64; eight hex digits stay an Integer",
       "const Big = 5000000000;\nvar a, b, c, d, e;\n"
       "begin a := 9000000000; b := a + 1; c := $FFFFFFFF; d := $100000000; e := Big * 2 end.",
       {Variant(9000000000LL), Variant(9000000001LL), -1, Variant(4294967296LL), Variant(10000000000LL)}},
      {"string indexing", "var s, c; begin s := 'abc'; c := s[2]; s[1] := 'X' end.", {"Xbc", "b"}},
      // A string is shared by the variables it was assigned to, by value parameters and by the
      // constant it came from: a write to a character changes only the variable written.
      {"a character written changes the string of that variable alone",
       "var s, t, u, v, w; a: array[0..0] of string;\n"
       "procedure ByValue(x); begin x[1] := 'v'; u := x end;\nprocedure ByRef(var x); begin x[2] := 'r' end;\n"
       "begin s := 'abc'; t := s; a[0] := s; s[1] := 'X'; ByValue(s); ByRef(t); v := 'abc'; w := a[0] end.",
       {"Xbc", "arc", "vbc", "abc", "abc"}},
      {"an index that changes the array reads the element as it was",
       "var r; a: array[0..1] of Integer;\nfunction Bump; begin a[0] := 5; Result := 0 end;\n"
       "begin a[0] := 1; r := a[Bump] + a[0] end.",
       {6}},
      {"an array stored into its own element is the array as it was",
       "var r; a: array[0..1] of Integer;\nbegin a[0] := 7; a[1] := a; a[0] := 8; r := a[1]; r := r[0] + a[0] end.",
       {15}},
      {"appending to a string leaves its copies alone",
       "var s, t, i; begin s := ''; for i := 1 to 3 do begin s := s + 'x'; if i = 2 then t := s end; s := s + s end.",
       {"xxxxxx", "xx"}},
  };
  for (const TRunCase& C : Cases) {
    THalCompiler Compiler(C.Source, "", nullptr, nullptr);
    Compiler.Compile();
    // Gives the running program access to the identifiers of the compiler that produced it. Both
    // are declared in the loop body, compiler first, so the site is destroyed before the list it
    // points to.
    TIdentSite Site{&Compiler.Identifiers()};
    TBinProg Prog(Compiler.Program(), &Site);
    try {
      Prog.RunProgram();
    } catch (const Exception& E) {
      // A script that raises is recorded as a failure together with its disassembly, and the
      // remaining cases still run. Its globals are not compared, as they would be left half
      // computed.
      ADD_FAILURE() << C.Name << ": " << E.Message << "\n" << Disassemble(Compiler.Code());
      continue;
    }
    // The type is compared as well as the value, so a result that is numerically right but of the
    // wrong kind is still a failure. That matters for the Int64 and Integer literals, where
    // $FFFFFFFF has to be the Integer -1.
    for (size_t I = 0; I < C.Globals.size(); ++I)
      EXPECT_TRUE(VariantsEqual(Prog.Global(Integer(I)), C.Globals[I]) &&
                  Prog.Global(Integer(I)).Type() == C.Globals[I].Type())
          << C.Name << ": global " << I << " is " << Prog.Global(Integer(I)).AsString();
  }
}

// An instruction carries the position of the construct it was compiled from, not of the token read
// after it: a run-time error in the last statement of a block is on that statement's line.
TEST(Compiler, RunTimeErrorsPointAtTheirStatement) {
  THalCompiler C("var a, b;\nbegin\n  b := 0;\n  a := 1 div b\nend.", "", nullptr, nullptr);
  C.Compile();
  TBinProg Prog(C.Program());
  EXPECT_ANY_THROW(Prog.RunProgram());
  // Must stop the test when no instruction was recorded, because a negative ErrorIP converted to
  // size_t would index far outside the code.
  ASSERT_GE(Prog.ErrorIP, 0);
  EXPECT_EQ(C.Code()[size_t(Prog.ErrorIP)].Line, 3);
  EXPECT_EQ(C.Code()[size_t(Prog.ErrorIP)].Column, 14);
}

TEST(Compiler, IncludeFilesAreFoundBesideTheScript) {
  namespace fs = std::filesystem;
  // The process number in the directory name keeps test runs that happen at the same time from
  // writing to or deleting each other's files.
  const fs::path Dir = fs::temp_directory_path() / ("qw-compiler-include-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  // The stream is a temporary, so it is closed and its text is on disk by the end of this
  // statement, before the compiler looks for the file.
  std::ofstream(Dir / "common.pas") << "const Answer = 42;\n";
  // main.pas is not created; its path only tells the compiler in which directory to search. The
  // directive says "common" without an extension, so the test also shows that common.pas is found
  // for it.
  THalCompiler C("{$I common}\nvar v;\nbegin v := Answer end.", (Dir / "main.pas").string(), nullptr, nullptr);
  C.Compile();
  // A constant takes no variable slot, so v is g0, and the included 42 is loaded directly.
  EXPECT_NE(Disassemble(C.Code()).find("LoadInteger g0, 42"), AnsiString::npos) << Disassemble(C.Code());
  fs::remove_all(Dir);
}

// Damaged scripts compile or are refused with a compile error, in both modes; none crashes, hangs
// or exhausts the stack, and what compiles is a valid image.
TEST(Compiler, DamagedScriptsAreRefusedOrCompiled) {
  // Packs many constructs into one script, so that a small change can land in any of several
  // parser paths. The text is compiled but not run in this test.
  const std::string Seed =
      "unit U;\nconst K = 3; S = 'a''b'#13;\ntype T = class(TForm) private F: Integer; procedure M(x); end;\n"
      "label L;\nvar a, b: array[1..2] of Integer; c;\n"
      "procedure T.M(x); begin F := x end;\n"
      "function G(var p; q = 1): Integer; var t; begin Result := p + q; p := 0 end;\n"
      "begin\n  for c := 1 to K do a[c] := G(c) * 2 div 1;\n  if (c > 1) and not (c = 2) | (b between 1 and 2) then c "
      ":= -c else\n"
      "  case c of 1..2: c := 0; 3: begin end else c := 1 end;\n  while c < 3 do begin Inc(c); if c = 2 then break "
      "end;\n"
      "  repeat Dec(c) until c <= 0;\n  try Obj.Items[1].Caption := S; with Obj do Show finally exit end;\n"
      "  goto L; L: raise('x')\nend.\n";
  // Mostly tokens that open, close or separate constructs, along with beginnings that are left
  // unfinished: a lone quote, a "$" without digits and "1e" without an exponent.
  const std::vector<std::string> Pieces = {
      "begin",    "end",  "(",          ")",        "[",  "]",   ";",       ":=",     "if",
      "then",     "else", "case",       "of",       "..", "try", "finally", "except", "procedure P;",
      "function", "var",  "{$IFDEF X}", "{$ENDIF}", "'",  "$",   "1e",      ",",      "."};
  TFakeSite Site;
  Site.CompileOnlyMode = true;
  Site.Silent = true;
  // Each text is compiled twice. The compile-only pass comes first and may end in EAbort, which is
  // swallowed so that the second pass still runs. An error from the full compilation is not caught
  // in the lambda but passes out to FuzzReader.
  int Refused = test::FuzzReader(test::TMutator(Seed, 20261213, Pieces), 3000, [&](const std::string& Text) {
    THalCompiler Insight(Text, "", &Site, nullptr);
    try {
      Insight.Compile();
    } catch (const EAbort&) {}
    THalCompiler C(Text, "", nullptr, nullptr);
    C.Compile();
    // Reached only when the full compilation succeeded, so a damaged text that is accepted must
    // still produce a valid program.
    ValidateProgram(C.Program());
  });
  // At least one text has to be refused; otherwise the changes would not have exercised the error
  // paths.
  EXPECT_GT(Refused, 0);
  // Nesting 5000 deep has to end in an ordinary compile error and not in an exhausted stack.
  // Parentheses and repeated minus signs are tried separately, as both can nest without limit in
  // the source.
  EXPECT_THROW(Compile("var a; begin a := " + std::string(5000, '(') + "1" + std::string(5000, ')') + " end."),
               ECompilerError);
  EXPECT_THROW(Compile("var a; begin a := " + std::string(5000, '-') + "1 end."), ECompilerError);
  // The undamaged script must compile. If it did not, most changed texts would stop at the same
  // early error and the loop above would prove little.
  EXPECT_NO_THROW(Compile(Seed));
}

}  // namespace
}  // namespace qw
