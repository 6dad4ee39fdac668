/*
 * Tests TTextParser with a small language added to the global cross-info registry. The parser
 * finds the language by its file name, asks it for the kind of each identifier and stores that
 * kind in the token's style; GetIdentifierFont later turns the style into a font and colour. For
 * code collapsing it passes its current line to an ICodeCollapsing object. The registry is shared,
 * so the fixture adds the language before each test and removes it afterwards.
 */
#include "module/ScriptEditors.h"

#include <gtest/gtest.h>

#include "base/Strings.h"
#include "components/editor/ElementStyles.h"
#include "editor/CrossInfoClasses.h"
#include "editor/CrossInfoInterfaces.h"
#include "editor/GlobalCrossInfo.h"
#include "support/FormTestKit.h"

namespace qw {
namespace {

using namespace crossinfo;

/// A language that declares "Beep" as a routine and "MaxCount" as a constant, for files ending
/// in ".qwlang".
class TFixedLanguage : public TCrossInfo {
public:
  // These tests only look up names, so the language offers neither units nor module information.
  TUnit* CreateUnit(const AnsiString&) override { return nullptr; }
  bool HandlesFile(std::string_view FileName) override { return FileName.ends_with(".qwlang"); }
  ComPtr<IModuleInfo> GetModuleInfo(std::string_view) override { return nullptr; }
  // Kind is written only for a known name; otherwise the result is false and Kind keeps its value.
  bool GetSymbolKind(const WideString& Name, const WideString&, Integer& Kind) override {
    if (Name == u"Beep") Kind = skRoutine;
    else if (Name == u"MaxCount") Kind = skConstant;
    else return false;
    return true;
  }
};

class ScriptParser : public test::FormTest {
protected:
  void SetUp() override {
    Language = new TFixedLanguage;
    GetGlobalCrossInfo()->AddCrossInfo(Language);
    Parser = new TTextParser(nullptr);
    Parser->SetFileName("/scripts/Unit1.qwlang");
  }
  void TearDown() override {
    // The parser goes first, while the language it looks up is still registered.
    Free(Parser);
    GetGlobalCrossInfo()->RemoveCrossInfo(Language);
    test::FormTest::TearDown();
  }
  TFixedLanguage* Language = nullptr;
  TTextParser* Parser = nullptr;
};

TEST_F(ScriptParser, IdentifiersTakeTheKindOfTheSymbolTheyName) {
  constexpr Integer cIdentifier = 10, cKeyword = 11;
  // The identifier flag is 128, and the symbol kind replaces what is added to it: 130 is 128 + 2
  // and becomes 128 + skRoutine for Beep. Without the flag, as in style 5, or for another token
  // kind, the style must stay as it was.
  const struct {
    const char* Name;
    Integer Kind;
    Integer Style;
    const char* Text;
    Integer After;
  } Cases[] = {
      {"a routine of the language", cIdentifier, 130, "Beep", 128 + skRoutine},
      {"a constant", cIdentifier, 130, "MaxCount", 128 + skConstant},
      {"a name nobody declares", cIdentifier, 130, "Other", 130},
      {"a style without the identifier flag", cIdentifier, 5, "Beep", 5},
      {"a keyword", cKeyword, 130, "Beep", 130},
  };
  for (const auto& C : Cases) {
    Integer Style = C.Style;
    ASSERT_TRUE(Parser->OnTokenParsing);
    // Calling through the event also checks that the parser has connected a handler to it.
    Parser->OnTokenParsing(Parser, C.Kind, Style, C.Text);
    EXPECT_EQ(Style, C.After) << C.Name;
  }
  // A new file name must make the parser drop the language it found for the old one.
  Parser->SetFileName("/scripts/Unit1.other");
  Integer Style = 130;
  Parser->ClassifyToken(Parser, cIdentifier, Style, "Beep");
  EXPECT_EQ(Style, 130) << "no language handles the file";
}

TEST_F(ScriptParser, ClassifiedIdentifiersAreDrawnInTheStyleOfTheirKind) {
  TEditorElementStyle* Routine = EditorGlobalStyles().Find("tfunction");
  ASSERT_NE(Routine, nullptr);
  // The kind counts only together with the flag: 128 + 13 takes the tfunction style, while a bare
  // 13 is left alone, as are kinds 12 and 19.
  const struct {
    Integer Style;
    bool Styled;
  } Cases[] = {{128 + 13, true}, {128 + 12, false}, {128 + 19, false}, {13, false}};
  for (const auto& C : Cases) {
    // 99 and clFuchsia are markers: if they survive the call, the parser has left both outputs
    // untouched.
    Byte FontStyle = 99;
    TColor Color = clFuchsia;
    Parser->GetIdentifierFont(Parser, C.Style, FontStyle, Color);
    EXPECT_EQ(Color, C.Styled ? Routine->ForegroundColor : clFuchsia) << C.Style;
    EXPECT_EQ(FontStyle, C.Styled ? Routine->FontStyle : 99) << C.Style;
  }
}

TEST_F(ScriptParser, BlocksComeFromTheParsedUnitWhileItIsThere) {
  // Both bases declare QueryInterface, AddRef and Release, so one override of each serves both and
  // leads to the single reference count in TInterfacedObject.
  struct TBlocks : TInterfacedObject, ICodeCollapsing {
    HRESULT QueryInterface(const GUID& IID, void** Obj) override { return TInterfacedObject::QueryInterface(IID, Obj); }
    Integer AddRef() override { return TInterfacedObject::AddRef(); }
    Integer Release() override { return TInterfacedObject::Release(); }
    Integer GetBlockStartCount(Integer Line) override { return Line == 2 ? 1 : 0; }
    // Starts and ends differ in line and in count, so a parser that mixed them up would fail.
    Integer GetBlockEndCount(Integer Line) override { return Line == 5 ? 2 : 0; }
  };
  Parser->CurrentLine = 2;
  EXPECT_EQ(Parser->GetBlockStartCount(), 0) << "no unit: no blocks";
  Parser->CodeCollapsing = ComPtr<ICodeCollapsing>(new TBlocks);
  EXPECT_EQ(Parser->GetBlockStartCount(), 1);
  Parser->CurrentLine = 5;
  EXPECT_EQ(Parser->GetBlockEndCount(), 2);
  Parser->CodeCollapsing = nullptr;
}

}  // namespace
}  // namespace qw
