/*
 * Checks what the Pascal parser reports about a unit's text: its symbols, blocks, errors, folds
 * and classes. Most tests parse a short source into a module info, turn that into lines of text
 * and compare them with the expected list. Positions in those lines are written "@line:column",
 * both counted from 0, so moving text inside a source string changes the expected values. The test
 * for a whole language works on several units at once and looks up names across them instead.
 */
#include "editor/PascalCrossInfo.h"

#include <gtest/gtest.h>

#include "SymbolText.h"
#include "base/InterfaceList.h"
#include "script-engine/Startup.h"
#include "script-engine/pascal/PascalRunner.h"

namespace qw::crossinfo {
namespace {

// A unit with a function (parameters, locals, Result), a procedure, a global and a syntax error
// inside a routine that the compile goes on after.
constexpr const char* cUnit =
    "var Total: Integer;\n"                                 // 0
    "\n"                                                    // 1
    "function Add(A: Integer; var B: Integer): Integer;\n"  // 2
    "var Sum: Integer;\n"                                   // 3
    "    Text: String;\n"                                   // 4
    "begin\n"                                               // 5
    "  Sum := A + B;\n"                                     // 6
    "  Result := Sum;\n"                                    // 7
    "end;\n"                                                // 8
    "\n"                                                    // 9
    "procedure Broken;\n"                                   // 10
    "begin\n"                                               // 11
    "  Total := ;\n"                                        // 12
    "end;\n"                                                // 13
    "\n"                                                    // 14
    "procedure Show(S, T: String; var U);\n"                // 15
    "begin\n"                                               // 16
    "  Total := Total + 1;\n"                               // 17
    "end;\n"                                                // 18
    "\n"                                                    // 19
    "begin\n"                                               // 20
    "  Show('x', 'y', Total);\n"                            // 21
    "end.\n";                                               // 22

// Starts the script engine once for the whole suite, before the first parse, and shuts it down
// after the last test. The tests share this engine, while each one parses its own units.
class PascalUnits : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Initialize_dcscript();
    RegisterDelphiRunner();
  }
  static void TearDownTestSuite() { Finalize_dcscript(); }

  // Parses Text as a new unit and returns its module info. The reference taken by hand holds the
  // unit during ParseText. After Release the unit lives on only through references that others
  // took, so U must not be used from there on.
  ComPtr<IModuleInfo> Parse(const char* Text, std::vector<TUnitText::TComponentName> Form = {}) {
    auto* U = new TPascalUnit("/p/Unit1.pas");
    U->AddRef();
    TUnitText T;
    T.Text = Text;
    T.FormComponents = std::move(Form);
    ComPtr<IModuleInfo> M = U->ParseText(T);
    U->Release();
    return M;
  }
};

TEST_F(PascalUnits, RoutinesWithParametersAndLocalsVariablesBlocksAndErrors) {
  ComPtr<IModuleInfo> M = Parse(cUnit);
  EXPECT_EQ(DescribeModule(M.Get()),
            (std::vector<AnsiString>{
                "var Total @0:4 'Total : Integer'",
                "routine Add @2:9 '' (A : Integer, B : Integer) [Sum : Integer, Text : String] 5:0..8:0",
                "routine Broken @10:10 '' () [] 11:0..0:0",
                "routine Show @15:10 '' (S : String, T : String, U) [] 16:0..18:0",
            }))
      << "no main block, no Result; the routine with the error keeps what was read; each parameter of a group has "
         "the group's type";
  std::span<const TScriptError> Errors = M.As<IScriptErrorList>()->GetErrors();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].Line, 12);
  EXPECT_EQ(Errors[0].Column, 11);
  EXPECT_EQ(Errors[0].Message, "Expression expected but ; found");
  ComPtr<ICodeCollapsing> Blocks = M.As<ICodeCollapsing>();
  std::vector<AnsiString> Folds;
  for (Integer L = 0; L < 23; ++L)
    for (Integer S = Blocks->GetBlockStartCount(L), E = Blocks->GetBlockEndCount(L); S || E; S = E = 0)
      Folds.push_back(std::to_string(L) + (Blocks->GetBlockStartCount(L) ? " starts" : " ends"));
  EXPECT_EQ(Folds, (std::vector<AnsiString>{"2 starts", "8 ends", "15 starts", "18 ends"}));
  // Stops the test on a null result, because the next line calls GetName on it.
  ASSERT_TRUE(M->FindRoutineAt({2, 6}));
  EXPECT_EQ(M->FindRoutineAt({2, 6})->GetName(), u"Add");
}

TEST_F(PascalUnits, KindsNamesAndFolders) {
  ComPtr<IModuleInfo> M = Parse(cUnit);
  // Locals and parameters are found only with their routine as the qualifier: Sum is a variable
  // under Add but unknown without it. Names match without regard to case, as "add" shows, and the
  // implicit Result stays unknown even under Add.
  const struct {
    const char16_t *Name, *Qualifier;
    Integer Kind;  // 0: unknown
  } Cases[] = {
      {u"Total", u"", skVariable}, {u"add", u"", skRoutine},   {u"Sum", u"Add", skVariable}, {u"Sum", u"", 0},
      {u"Result", u"Add", 0},      {u"A", u"Add", skVariable}, {u"ShowMessage", u"", 0},     {u"Show", u"", skRoutine},
  };
  for (const auto& C : Cases) {
    // Starts at 0 for each case, so a lookup that finds nothing and leaves Kind alone still
    // compares equal to the "unknown" entries.
    Integer Kind = 0;
    M->GetSymbolKind(C.Name, C.Qualifier, Kind);
    EXPECT_EQ(Kind, C.Kind) << WideToUtf8(C.Qualifier) << "." << WideToUtf8(C.Name);
  }
  // The three searches add to one list. The first finds the global Total and the second the
  // routine Add, while the third adds nothing because Add is not a variable, which makes 2.
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  M->FindSymbols(u"total", Found.Get());
  M->FindSymbols(u"Add", Found.Get());
  M->FindVariables(u"Add", Found.Get());
  ASSERT_EQ(Found->GetCount(), 2);
  ComPtr<ICodeExplorerInfo> Explorer = M.As<ICodeExplorerInfo>();
  EXPECT_EQ(Explorer->GetCategoryName(M->GetRoutine(0).Get()), u"Procedures & Functions");
  EXPECT_EQ(Explorer->GetCategoryName(M->GetVariable(0).Get()), u"Variables");
  // Add has the parameters A and B and the locals Sum and Text, so a count of 2 shows that the
  // locals are left out.
  ComPtr<IRoutineInfo> Add = M->GetRoutine(0);
  EXPECT_EQ(Add.As<ISymbolList>()->GetCount(), 2) << "a Pascal routine lists its parameters only";
  EXPECT_EQ(Explorer->GetCategoryName(Add->GetParam(0).Get()), u"");
}

// Components come from the form and not from the unit's text, so they have no place in the source
// and are listed at -1:-1.
TEST_F(PascalUnits, TheFormAndItsComponentsAreVariables) {
  ComPtr<IModuleInfo> M = Parse("begin end.", {{"Form1", "TForm"}, {"Button1", "TButton"}});
  EXPECT_EQ(DescribeModule(M.Get()),
            (std::vector<AnsiString>{"var Form1 @-1:-1 'Form1 : TForm'", "var Button1 @-1:-1 'Button1 : TButton'"}));
  // Searching for variables does find a component, again without regard to case, although the kind
  // lookup below does not.
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  M->FindVariables(u"button1", Found.Get());
  EXPECT_EQ(Found->GetCount(), 1);
  Integer Kind = 0;
  EXPECT_FALSE(M->GetSymbolKind(u"Button1", u"", Kind)) << "components are not in the kind index";

  // A form unit declares the form's variable itself: it is listed once, as the unit has it.
  M = Parse("var Form1: TForm1;\nbegin end.", {{"Form1", "TForm"}, {"Button1", "TButton"}});
  // Form1 has the position and the type TForm1 from the unit's text, not the TForm passed with the
  // components. Button1 is not declared there and is still added.
  EXPECT_EQ(DescribeModule(M.Get()),
            (std::vector<AnsiString>{"var Form1 @0:4 'Form1 : TForm1'", "var Button1 @-1:-1 'Button1 : TButton'"}));
}

// Follows one name index through adding, parsing, removing and reparsing units. Shared is declared
// in both units and OnlyA in one, which tells a name that is gone from one that another unit still
// holds.
TEST_F(PascalUnits, TheLanguageKeepsTheNamesOfAllItsUnits) {
  TPascalCrossRefInfo Info;
  TUnit* A = Info.AddUnit("/p/A.pas");
  TUnit* B = Info.AddUnit("/p/B.Instrument");
  // The extension is compared without regard to case, but it has to match in full: ".PAS" is
  // accepted and ".pa" is not.
  EXPECT_TRUE(Info.HandlesFile("/p/C.PAS"));
  EXPECT_FALSE(Info.HandlesFile("/p/C.pa"));
  // Hides the fixture's Parse inside this test. UnitChanged follows each parse, so that Info
  // learns of the names the unit has now.
  auto Parse = [&](TUnit* U, const char* Text) {
    TUnitText T;
    T.Text = Text;
    U->Parse(T);
    Info.UnitChanged(U);
  };
  Parse(A, "var Shared, OnlyA: Integer;\nprocedure RunA; begin end;\nbegin end.");
  Parse(B, "var Shared: Integer;\nbegin end.");
  Integer Kind = 0;
  EXPECT_TRUE(Info.GetSymbolKind(u"RunA", u"", Kind));
  EXPECT_EQ(Kind, skRoutine);
  EXPECT_TRUE(Info.GetSymbolKind(u"onlya", u"", Kind));
  EXPECT_EQ(Kind, skVariable);
  Info.RemoveUnit("/p/A.pas");
  EXPECT_FALSE(Info.GetSymbolKind(u"OnlyA", u"", Kind)) << "declared only in the removed unit";
  EXPECT_TRUE(Info.GetSymbolKind(u"Shared", u"", Kind)) << "still declared in another unit";
  // The new text of B declares nothing, and A is already removed, so no unit is left that declares
  // Shared.
  Parse(B, "begin end.");
  EXPECT_FALSE(Info.GetSymbolKind(u"Shared", u"", Kind)) << "a new parse replaces the unit's names";
}

// Class types as declared: fields of every section, methods with their headings, properties
// with their index parameters; forward declarations and class references are no classes.
TEST_F(PascalUnits, ClassesAreFoundWithTheirMembersAsDeclared) {
  ComPtr<IModuleInfo> M = Parse(
      "type\n"                                                                       // 0
      "  TShapeRef = class of TShape;\n"                                             // 1
      "  TShape = class;\n"                                                          // 2
      "  TPair = packed record\n"                                                    // 3
      "    X, Y: Integer; { the corner }\n"                                          // 4
      "  end;\n"                                                                     // 5
      "  TShape = class(Classes.TComponent)\n"                                       // 6
      "    Origin: TPair;\n"                                                         // 7
      "    procedure Draw(Canvas: TCanvas; const Scale: Double = 1.0); virtual; abstract;\n"  // 8
      "  strict private\n"                                                           // 9
      "    FTags: array[0..3] of string;\n"                                          // 10
      "    FBox: record Left, Top: Integer; end;\n"                                  // 11
      "  public\n"                                                                   // 12
      "    class function Count: Integer;\n"                                         // 13
      "    constructor Create(AOwner: TComponent); override;\n"                      // 14
      "    function Area(var Exact: Boolean; out Text: string): Double;\n"           // 15
      "    property Tags[Index: Integer]: string read GetTag write SetTag; default;\n"  // 16
      "    property Title: string read FTitle;\n"                                    // 17
      "  end;\n"                                                                     // 18
      "  TSquare = class(TShape);\n"                                                 // 19
      "begin end.\n");
  // Lists a class as one line with its name, position and ancestor, followed by a line for each
  // member. The result is empty unless exactly one symbol has the name, so a forward declaration
  // counted as a second TShape would fail the test too.
  auto Members = [&](const char16_t* Name) {
    ComPtr<TInterfaceList> Found(new TInterfaceList);
    M->FindSymbols(Name, Found.Get());
    std::vector<AnsiString> Lines;
    if (Found->GetCount() != 1) return Lines;
    // The search returns references to symbols, so the class itself is fetched through GetSymbol.
    // The cast is needed for ParentName.
    ComPtr<ISymbolInfo> Class = Found->Get(0).As<ISymbolRefInfo>()->GetSymbol();
    auto* Info = dynamic_cast<TPasClassInfo*>(Class.Get());
    Lines.push_back(WideToUtf8(Class->GetName()) + " @" + Pos(Class->GetPosition()) + " (" + Info->ParentName() + ")");
    for (Integer I = 0; I < Info->GetCount(); ++I) Lines.push_back(Describe(Info->GetItem(I).Get()));
    return Lines;
  };
  // The ancestor loses its unit prefix: Classes.TComponent becomes TComponent. Headings keep
  // const, var and out but drop default values and directives such as virtual, and properties drop
  // their read and write parts. A method declared here has no body, so its block starts at its
  // name and ends at 0:0. FBox is a single field whose type is the whole nested record, so Left
  // and Top are not members of TShape.
  EXPECT_EQ(Members(u"tshape"),
            (std::vector<AnsiString>{
                "TShape @6:2 (TComponent)",
                "var Origin @7:4 'Origin : TPair'",
                "routine Draw @8:14 'procedure Draw(Canvas : TCanvas, const Scale : Double);' (Canvas : TCanvas, const "
                "Scale : Double) [] 8:14..0:0",
                "var FTags @10:4 'FTags : array[0..3] of string'",
                "var FBox @11:4 'FBox : record Left, Top: Integer; end'",
                "routine Count @13:19 'class function Count : Integer;' () [] 13:19..0:0",
                "routine Create @14:16 'constructor Create(AOwner : TComponent);' (AOwner : TComponent) [] 14:16..0:0",
                "routine Area @15:13 'function Area(var Exact : Boolean, out Text : string) : Double;' (var Exact : "
                "Boolean, out Text : string) [] 15:13..0:0",
                "var Tags @16:13 'property Tags [Index: Integer] : string;'",
                "var Title @17:13 'property Title : string;'",
            }));
  // X and Y share one declaration, yet each is listed at its own column, 4 and 7, with the type
  // Integer. The comment in braces leaves no trace.
  EXPECT_EQ(Members(u"TPair"), (std::vector<AnsiString>{"TPair @3:2 ()", "var X @4:4 'X : Integer'",
                                                         "var Y @4:7 'Y : Integer'"}))
      << "a record has no ancestor";
  // "class(TShape);" has no end of its own but names an ancestor, so it counts as a full class
  // without members, unlike the bare "class;" of a forward declaration.
  EXPECT_EQ(Members(u"TSquare"), (std::vector<AnsiString>{"TSquare @19:2 (TShape)"}));
  EXPECT_EQ(Members(u"TShapeRef"), (std::vector<AnsiString>{}));
}

}  // namespace
}  // namespace qw::crossinfo
