// The OLE units: what they register, an empty container, and the one error of everything that
// needs OLE, which this system does not have.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/OleCtnrs.h"

namespace qw {

namespace {

using namespace bind;

// Each test gets the base class's script host plus the units below and a TOleContainer named Ole,
// which the scripts reach through Obj('Ole').
class OleScripts : public test::ControlScriptTest {
protected:
  // The base SetUp runs first because the registrations and Add build on it. Variants_2007
  // precedes the OLE units because the first registration of a name wins, and the EmptyParam row
  // expects the read-only one.
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Variants_2007());
    RegisterUnit(Forms_2007());
    RegisterUnit(Graphics_2007());
    RegisterUnit(OleCtnrs_2007());
    RegisterUnit(OleCtrls_2007());
    Add<TOleContainer>("Ole");
  }
  void TearDown() override {
    // OleEmptyParam() yields a global that outlives the test, so it is put back here to keep one
    // script's change from reaching the next test.
    OleEmptyParam() = EmptyParam;
    ControlScriptTest::TearDown();
  }
};

}  // namespace

// Counts the binding tables directly, without the fixture or a script, so adding or removing an
// entry means changing the number here.
TEST(OleUnits, RegisterWhatTheLibraryHas) {
  const TTotals C = CountEntries(OleCtnrs_2007());
  EXPECT_EQ(C[size_t(TKind::Interface)], 1u);
  EXPECT_EQ(C[size_t(TKind::RecordType)], 2u);
  EXPECT_EQ(C[size_t(TKind::Routine)], 1u);
  EXPECT_EQ(C[size_t(TKind::Member)], 4u + 23u + 1u);
  EXPECT_EQ(C[size_t(TKind::Class)], 2u);
  EXPECT_EQ(C[size_t(TKind::Constant)], 26u);
  EXPECT_EQ(C[size_t(TKind::Property)], 12u + 7u);  // and the records' fields
  const TTotals X = CountEntries(OleCtrls_2007());
  EXPECT_EQ(X[size_t(TKind::RecordType)], 3u);
  EXPECT_EQ(X[size_t(TKind::Routine)], 2u);
  EXPECT_EQ(X[size_t(TKind::Member)], 4u);
  EXPECT_EQ(X[size_t(TKind::Class)], 3u);
  EXPECT_EQ(X[size_t(TKind::Constant)], 0u);
  EXPECT_EQ(X[size_t(TKind::Variable)], 1u);
}

TEST_F(OleScripts, AnEmptyContainerAndTheMissingOle) {
  // A leading '!' marks an answer that is an error message. The string is a named local so that
  // the c_str() pointers taken by the rows stay valid through the loop.
  const std::string NoOle = std::string("!") + cNoOleText;
  // In the first row -1 fits a ShortInt (VarType 16) while -65536 needs an Integer (VarType 3).
  // The "40" is CreateType 4 followed by the untouched IconMetaPict 0, and "127" is 12 joined to
  // the text of 7.
  const test::TScriptCase Cases[] = {
      {"Format('%d %d %d %d', [ovPrimary, ovShow, VarType(ovShow), VarType(ovPrimary)])", "-65536 -1 16 3"},
      {"var C; begin C := TOleContainer(Obj('Ole')); Result := IntToStr(C.State) + ' ' + BoolToStr(C.Linked, True) +"
       " ' ' + IntToStr(C.ObjectVerbs.Count) + ' ' + BoolToStr(VarIsEmpty(C.OleObject), True) end",
       "0 False 0 True"},
      {"begin TOleContainer(Obj('Ole')).CreateObject('Word.Document', False) end", NoOle.c_str()},
      {"var I; begin I := TCreateInfo; I.CreateType := ctFromFile; I.FileName := 'a.doc';"
       " TOleContainer(Obj('Ole')).CreateObjectFromInfo(I) end",
       NoOle.c_str()},
      {"begin TOleContainer(Obj('Ole')).CreateObjectFromInfo(nil); Result := 'skipped' end", "skipped"},
      {"var I; begin I := TCreateInfo; I.CreateType := ctLinkFromData; Result := IntToStr(I.CreateType) +"
       " IntToStr(I.IconMetaPict) end",
       "40"},
      {"var D; begin D := TEnumPropDesc.Create(1, 0, nil); Result := IntToStr(D.StringToValue('12')) + D.ValueToString(7) end",
       "127"},
      {"begin FontToOleFont(TFont.Create) end", NoOle.c_str()},
      // The runtime's variants unit registers EmptyParam first (read-only); its registration is kept.
      {"begin EmptyParam := 5 end", "!EmptyParam is read-only"},
      {"var F; begin F := TOleForm.Create(TCustomForm(Obj(''))); F.AddContainer(Obj('Ole'));"
       " Result := BoolToStr(F.Form = Obj(''), True) end",
       "True"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
