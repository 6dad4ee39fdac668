// A script project as the test host opens it: three Pascal-syntax units, a VBScript and a Tcl
// file, each an open document, registered with the four languages and parsed on the thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostFixture.h"
#include "base/Component.h"
#include "support/TestSupport.h"
#include "SymbolText.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/JSCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TclCrossInfo.h"
#include "editor/VBCrossInfo.h"

namespace qw::crossinfo {
namespace {

// One file of the project and what its parse must give. Symbols has the form written by Describe,
// with lines and columns counted from 0: Count stands in the second line of Main.pas at column 4,
// hence @1:4.
struct TProjectFile {
  const char* Path;
  const char* Text;
  std::vector<AnsiString> Symbols;
  std::vector<AnsiString> Errors;  // "line:column message"
  // Lines on which a collapsible block starts or ends. The block of a routine starts at its
  // heading, not at its begin: Run gives 3 and 8, while its symbol says 5:0..8:0.
  std::vector<Integer> BlockStarts, BlockEnds;
};

// Broken.pas shows how the parser recovers: Bad stays in the list with an end of 0:0 and no
// collapsible block, and Good after it is read in full. Within a unit the variables come before
// the routines and are sorted by name, so Last precedes Total. The VBScript and Tcl files expect
// no blocks.
const TProjectFile cProject[] = {
    {"/proj/Main.pas",
     "uses Tools;\n"
     "var Count: Integer;\n"
     "\n"
     "procedure Run(Times: Integer);\n"
     "var I: Integer;\n"
     "begin\n"
     "  for I := 1 to Times do\n"
     "    Count := Count + 1;\n"
     "end;\n"
     "\n"
     "begin\n"
     "  Run(3);\n"
     "end.\n",
     {"var Count @1:4 'Count : Integer'", "routine Run @3:10 '' (Times : Integer) [I : Integer] 5:0..8:0"},
     {},
     {3},
     {8}},
    {"/proj/Tools.pas",
     "const Limit = 10;\n"
     "var Total, Last: Integer;\n"
     "\n"
     "function Twice(X: Integer): Integer;\n"
     "begin\n"
     "  Result := X * 2;\n"
     "end;\n",
     {"var Last @1:11 'Last : Integer'", "var Total @1:4 'Total : Integer'",
      "routine Twice @3:9 '' (X : Integer) [] 4:0..6:0"},
     {},
     {3},
     {6}},
    {"/proj/Broken.pas",
     "var Flag: Boolean;\n"
     "procedure Bad;\n"
     "begin\n"
     "  Flag := ;\n"
     "end;\n"
     "procedure Good;\n"
     "var Local: String;\n"
     "begin\n"
     "  Local := 'x';\n"
     "end;\n",
     {"var Flag @0:4 'Flag : Boolean'", "routine Bad @1:10 '' () [] 2:0..0:0",
      "routine Good @5:10 '' () [Local : String] 7:0..9:0"},
     {"3:10 Expression expected but ; found"},
     {5},
     {9}},
    {"/proj/Report.vbs",
     "Const Title = \"Report\"\n"
     "Dim Lines\n"
     "Sub Print(ByVal Text)\n"
     "  Dim Prefix\n"
     "End Sub\n",
     {"const Title @0:0 'Const Title'", "var Lines @1:0 'Dim Lines'",
      "routine Print @2:0 'Sub Print' (ByVal Text) [Dim Prefix] 3:2..4:7"},
     {},
     {},
     {}},
    {"/proj/build.tcl",
     "proc build {target {mode release}} {\n"
     "  global outdir\n"
     "  puts $target\n"
     "}\n",
     {"var outdir @1:9 'global outdir'", "routine build @0:0 'proc build' (target, {mode release}) [] 1:2..3:1"},
     {},
     {},
     {}},
};

class ScriptProject : public test::HostFixture {
protected:
  // Every test starts with a new registry whose units are all parsed. A failed assertion in here
  // keeps the test body from running.
  void SetUp() override {
    HostFixture::SetUp();
    Registry = ComPtr<TGlobalCrossInfo>(new TGlobalCrossInfo);
    // The fixture keeps no pointers to the languages and deletes none; from here on they are
    // reached through the registry.
    for (TCrossInfo* Info : std::initializer_list<TCrossInfo*>{new TPascalCrossRefInfo, new TVBCrossRefInfo,
                                                               new TJSCrossRefInfo, new TTclCrossRefInfo})
      Registry->AddCrossInfo(Info);
    // Added before the first unit, so Told also records the parses of SetUp; a test that counts
    // calls has to clear it first.
    Registry->AddUnitParsedHandler(TUnitParsedEvent([this](const AnsiString& F, IModuleInfo*) { Told.push_back(F); }));
    for (const TProjectFile& F : cProject) {
      OpenDocument(F.Path, F.Text);
      Registry->AddUnit(F.Path);
      Registry->ParseNow(F.Path);
    }
    // Waits in a second loop, after every unit has been handed over for parsing, so that units can
    // be pending together.
    for (const TProjectFile& F : cProject) ASSERT_TRUE(Registry->WaitForUnit(UnitOf(F.Path))) << F.Path;
  }
  // Goes back through SetUp in reverse. Parsing stops while the registry, the documents and Told
  // still exist, and the registry goes before the host it reads from.
  void TearDown() override {
    Registry->StopParsing();
    Registry = nullptr;
    HostFixture::TearDown();
  }
  // The path picks the language and the language finds the unit. Neither result is tested, so the
  // path must belong to one of the four languages and its unit must have been added.
  TUnit* UnitOf(const char* Path) { return Registry->FindCrossInfo(Path)->FindUnit(Path); }
  ComPtr<IModuleInfo> ModuleOf(const char* Path) { return Registry->FindCrossInfo(Path)->GetModuleInfo(Path); }

  ComPtr<TGlobalCrossInfo> Registry;
  std::vector<AnsiString> Told;
};

TEST_F(ScriptProject, EveryUnitHasItsSymbolInformation) {
  for (const TProjectFile& F : cProject) {
    ComPtr<IModuleInfo> M = ModuleOf(F.Path);
    ASSERT_TRUE(M) << F.Path;
    EXPECT_EQ(WideToUtf8(M->GetName()), F.Path);
    EXPECT_EQ(DescribeModule(M.Get()), F.Symbols) << F.Path;
    std::vector<AnsiString> Errors;
    std::vector<Integer> Starts, Ends;
    // A module without this interface leaves the list empty, which is what the table holds for a
    // file with no errors; the blocks below work the same way.
    if (ComPtr<IScriptErrorList> E; Supports(M, E))
      for (const TScriptError& Err : E->GetErrors())
        Errors.push_back(std::to_string(Err.Line) + ":" + std::to_string(Err.Column) + " " + Err.Message);
    // The longest text has 13 lines, so 20 covers each file and also asks for lines beyond its
    // end.
    if (ComPtr<ICodeCollapsing> C; Supports(M, C))
      for (Integer Line = 0; Line < 20; ++Line) {
        if (C->GetBlockStartCount(Line)) Starts.push_back(Line);
        if (C->GetBlockEndCount(Line)) Ends.push_back(Line);
      }
    EXPECT_EQ(Errors, F.Errors) << F.Path;
    EXPECT_EQ(Starts, F.BlockStarts) << F.Path;
    EXPECT_EQ(Ends, F.BlockEnds) << F.Path;
  }
  Integer Kind = 0;
  TCrossInfo* Pascal = Registry->FindCrossInfo("/proj/Main.pas");
  EXPECT_TRUE(Pascal->GetSymbolKind(u"Twice", u"", Kind));
  EXPECT_EQ(Kind, skRoutine) << "declared in another unit of the language";
}

TEST_F(ScriptProject, AnEditIsParsedAgainOnTheThreadAndTheOtherUnitsStayAsTheyWere) {
  std::vector<ComPtr<IModuleInfo>> Before;
  // Holding the old modules keeps their addresses in use, so a unit parsed again could not get a
  // new module at the same address and pass the comparison below.
  for (const TProjectFile& F : cProject) Before.push_back(ModuleOf(F.Path));
  Told.clear();
  OpenDocument("/proj/Tools.pas", "var Total: Integer;\nprocedure Reset;\nbegin\n  Total := 0;\nend;\n");
  Registry->ScheduleParse("/proj/Tools.pas");
  // Calls the tick by hand, so the scheduled parse does not depend on a real timer.
  Registry->TimerTick(nullptr);
  ASSERT_TRUE(Registry->WaitForUnit(UnitOf("/proj/Tools.pas")));
  // Exactly one entry: the edited unit was reported once and no other unit at all.
  EXPECT_EQ(Told, (std::vector<AnsiString>{"/proj/Tools.pas"}));
  EXPECT_EQ(DescribeModule(ModuleOf("/proj/Tools.pas").Get()),
            (std::vector<AnsiString>{"var Total @0:4 'Total : Integer'", "routine Reset @1:10 '' () [] 2:0..4:0"}));
  for (size_t I = 0; I < std::size(cProject); ++I)
    if (AnsiString(cProject[I].Path) != "/proj/Tools.pas") {
      EXPECT_EQ(ModuleOf(cProject[I].Path), Before[I]) << cProject[I].Path << " was not parsed again";
    }
  Integer Kind = 0;
  EXPECT_FALSE(Registry->FindCrossInfo("/proj/Main.pas")->GetSymbolKind(u"Twice", u"", Kind))
      << "the edit removed it from the language's names";
}

TEST_F(ScriptProject, DeclarationsAreFoundFromTheirUses) {
  const struct {
    const char* File;
    Integer Line, Column;  // where the identifier is used
    const char* Target;    // empty: no declaration
    Integer TargetLine, TargetColumn;
  } Cases[] = {
      {"/proj/Main.pas", 11, 3, "/proj/Main.pas", 3, 10},  // Run -> the procedure
      {"/proj/Main.pas", 6, 6, "/proj/Main.pas", 4, 4},    // I -> the routine's local
      {"/proj/Main.pas", 7, 6, "/proj/Main.pas", 1, 4},    // Count -> the unit's variable
      {"/proj/Main.pas", 6, 18, "/proj/Main.pas", 3, 14},  // Times -> the parameter
      {"/proj/Main.pas", 0, 6, "", 0, 0},                  // a unit name declares nothing here
      {"/proj/Report.vbs", 2, 6, "/proj/Report.vbs", 2, 0},
      {"/proj/Report.vbs", 9, 0, "", 0, 0},  // beyond the text
  };
  for (const auto& C : Cases) {
    // Starts from values no answer could have. A failed search must clear File, since it is
    // compared with an empty text then; Target is checked only after a success.
    TPoint Target{-9, -9};
    AnsiString File = "stale";
    // The table gives line before column, but a TPoint takes the column first.
    bool Found = Registry->FindCrossInfo(C.File)->FindDeclaration(C.File, TPoint(C.Column, C.Line), Target, File, true);
    EXPECT_EQ(Found, *C.Target != 0) << C.File << " " << C.Line << ":" << C.Column;
    EXPECT_EQ(File, C.Target) << C.File << " " << C.Line << ":" << C.Column;
    if (Found) {
      EXPECT_EQ(Target, TPoint(C.TargetColumn, C.TargetLine)) << C.File << " " << C.Line << ":" << C.Column;
    }
  }
}

// The designer of an open form answers its root; the unit reads the names on the main thread.
class TDesignedDocument : public TInterfacedObjectNoRef, public IScriptDesignerDocument {
  // The test keeps this object on its stack, so releasing the last reference must not delete it.
  QW_INTERFACES(TInterfacedObjectNoRef, IScriptDesignerDocument)
public:
  TComponent* Root = nullptr;
  HRESULT GetDesigner(TComponent** Result) override {
    *Result = Root;
    return S_OK;
  }
};

TEST_F(ScriptProject, AnOpenFormsComponentsAreReadWhenTheJobIsQueued) {
  test::TTempFolder Temp;
  AnsiString Unit = Temp.Path("Dialog.pas");
  // The stream is a temporary and closes at the end of the statement, so the form file is complete
  // on disk before the parse looks for it.
  std::ofstream(Temp.Path("Dialog.dfm")) << "object Dialog: TForm end";
  OpenDocument(Unit, "var Shown: Boolean;\nbegin end.");
  TComponent Root(nullptr);
  Root.SetName("Dialog");
  // Owned by Root, which frees it and the components below it when the test ends.
  auto* Button = new TComponent(&Root);
  Button->SetName("OkButton");
  new TComponent(Button);  // unnamed, owned by a component: its own components are read too
  auto* Inner = new TComponent(Button);
  Inner->SetName("Inner");
  TDesignedDocument Designer;
  Designer.Root = &Root;
  // Must come before the parse, which asks the document for its designer.
  AnswerFor(Unit, IScriptDesignerDocument::IID, static_cast<IScriptDesignerDocument*>(&Designer));
  Registry->AddUnit(Unit);
  Registry->ParseNow(Unit);
  ASSERT_TRUE(Registry->WaitForUnit(UnitOf(Unit.c_str())));
  // Components have no place in the text, hence @-1:-1. The unnamed one gives no line.
  EXPECT_EQ(DescribeModule(ModuleOf(Unit.c_str()).Get()),
            (std::vector<AnsiString>{"var Shown @0:4 'Shown : Boolean'", "var Dialog @-1:-1 'Dialog : TForm'",
                                     "var OkButton @-1:-1 'OkButton : TComponent'",
                                     "var Inner @-1:-1 'Inner : TComponent'"}));
  // The designer still answers with the same root, so only the missing file can account for the
  // components going away.
  std::filesystem::remove(Temp.Path("Dialog.dfm"));
  Registry->ParseNow(Unit);
  ASSERT_TRUE(Registry->WaitForUnit(UnitOf(Unit.c_str())));
  EXPECT_EQ(ModuleOf(Unit.c_str())->GetCount(), 1) << "no form file beside the unit: no components";
}

}  // namespace
}  // namespace qw::crossinfo
