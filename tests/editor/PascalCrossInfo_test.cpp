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

class PascalUnits : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Initialize_dcscript();
    RegisterDelphiRunner();
  }
  static void TearDownTestSuite() { Finalize_dcscript(); }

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
  ASSERT_TRUE(M->FindRoutineAt({2, 6}));
  EXPECT_EQ(M->FindRoutineAt({2, 6})->GetName(), u"Add");
}

TEST_F(PascalUnits, KindsNamesAndFolders) {
  ComPtr<IModuleInfo> M = Parse(cUnit);
  const struct {
    const char16_t *Name, *Qualifier;
    Integer Kind;  // 0: unknown
  } Cases[] = {
      {u"Total", u"", skVariable}, {u"add", u"", skRoutine},   {u"Sum", u"Add", skVariable}, {u"Sum", u"", 0},
      {u"Result", u"Add", 0},      {u"A", u"Add", skVariable}, {u"ShowMessage", u"", 0},     {u"Show", u"", skRoutine},
  };
  for (const auto& C : Cases) {
    Integer Kind = 0;
    M->GetSymbolKind(C.Name, C.Qualifier, Kind);
    EXPECT_EQ(Kind, C.Kind) << WideToUtf8(C.Qualifier) << "." << WideToUtf8(C.Name);
  }
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  M->FindSymbols(u"total", Found.Get());
  M->FindSymbols(u"Add", Found.Get());
  M->FindVariables(u"Add", Found.Get());
  ASSERT_EQ(Found->GetCount(), 2);
  ComPtr<ICodeExplorerInfo> Explorer = M.As<ICodeExplorerInfo>();
  EXPECT_EQ(Explorer->GetCategoryName(M->GetRoutine(0).Get()), u"Procedures & Functions");
  EXPECT_EQ(Explorer->GetCategoryName(M->GetVariable(0).Get()), u"Variables");
  ComPtr<IRoutineInfo> Add = M->GetRoutine(0);
  EXPECT_EQ(Add.As<ISymbolList>()->GetCount(), 2) << "a Pascal routine lists its parameters only";
  EXPECT_EQ(Explorer->GetCategoryName(Add->GetParam(0).Get()), u"");
}

TEST_F(PascalUnits, TheFormAndItsComponentsAreVariables) {
  ComPtr<IModuleInfo> M = Parse("begin end.", {{"Form1", "TForm"}, {"Button1", "TButton"}});
  EXPECT_EQ(DescribeModule(M.Get()),
            (std::vector<AnsiString>{"var Form1 @-1:-1 'Form1 : TForm'", "var Button1 @-1:-1 'Button1 : TButton'"}));
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  M->FindVariables(u"button1", Found.Get());
  EXPECT_EQ(Found->GetCount(), 1);
  Integer Kind = 0;
  EXPECT_FALSE(M->GetSymbolKind(u"Button1", u"", Kind)) << "components are not in the kind index";

  // A form unit declares the form's variable itself: it is listed once, as the unit has it.
  M = Parse("var Form1: TForm1;\nbegin end.", {{"Form1", "TForm"}, {"Button1", "TButton"}});
  EXPECT_EQ(DescribeModule(M.Get()),
            (std::vector<AnsiString>{"var Form1 @0:4 'Form1 : TForm1'", "var Button1 @-1:-1 'Button1 : TButton'"}));
}

TEST_F(PascalUnits, TheLanguageKeepsTheNamesOfAllItsUnits) {
  TPascalCrossRefInfo Info;
  TUnit* A = Info.AddUnit("/p/A.pas");
  TUnit* B = Info.AddUnit("/p/B.Instrument");
  EXPECT_TRUE(Info.HandlesFile("/p/C.PAS"));
  EXPECT_FALSE(Info.HandlesFile("/p/C.pa"));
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
  Parse(B, "begin end.");
  EXPECT_FALSE(Info.GetSymbolKind(u"Shared", u"", Kind)) << "a new parse replaces the unit's names";
}

}  // namespace
}  // namespace qw::crossinfo
