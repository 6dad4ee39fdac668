#include "bindings/HostUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HostFixture.h"
#include "base/NameMap.h"
#include "base/StringList.h"
#include "bindings/ScriptBindingUnits.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/bridge/FirstUse.h"

namespace qw::test {

namespace {

// The binding units are registered when a script first needs a name of theirs: a program that
// calls only the language's own routines runs without them, and once they came every name
// means what it would have meant had they been registered first. A registration put off after
// theirs tells whether they ran (it runs with them), without asking the registries.
int PendingRuns = 0;
void CountPendingRun() { ++PendingRuns; }
// It registers nothing, so only a look-up of a name of the units runs it.
constexpr TRegisteredNameIndex NoNames{};

class PendingBindings : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_ScriptBindings();
    PendingRuns = 0;
    RegisterOnFirstUse(&CountPendingRun, &NoNames);
  }
  /// A fresh engine with the units pending, as the module starts.
  void Restart() {
    TearDown();
    SetUp();
  }
};

TEST_F(PendingBindings, TheLanguagesOwnRoutinesRunWithoutTheUnits) {
  EXPECT_EQ(RunProgram("function Test;\nbegin\n  Randomize;\nend;\nbegin\nend."), "");
  EXPECT_EQ(ScriptBindingUnitsDone(), 0u);
  // A name of the units brings them, and the language's routine still answers as before.
  const struct {
    const char* Expression;
    const char* Expected;
  } Cases[] = {
      {"IntToStr(eLibIdentifierKind_FullPath)", "3"},
      {"cSysParamName_VHDLConfiguration", "Configuration"},
      {"IntToStr(Length('abc'))", "3"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
  EXPECT_GT(ScriptBindingUnitsDone(), 0u);
}

// A name is looked up before the units came, in a fresh engine: a constant, variable or global
// routine of theirs brings the units up to the first that registers it, a class (and what is then
// asked of it or of its objects) the units up to the last that adds to it, to an ancestor or to an
// interface its objects implement, any other name none; either way it means exactly what it means
// once they all registered.
TEST_F(PendingBindings, NamesLookedUpColdMeanWhatTheyMeanAfterEveryUnit) {
  enum TUnits { None, Some, All };
  const struct {
    const char* Expression;
    TUnits Units;
  } Cases[] = {
      {"Length('abcd')", None},          // the language's (a unit has a property of that name)
      {"Copy('abcdef', 2, 3)", None},    // the language's (units have methods of that name)
      {"NoUnitHasThisName", None},       // an error before and after
      {"IntToStr(soHorizontal)", Some},  // two units register it: the earlier one's value
      {"IntToStr(dsNormal)", Some},      // three units, the first with another value
      {"IntToStr(crHourGlass)", Some},
      {"FormatFloat('0.0', 2.5)", Some},                  // a global routine of the class library
      {"IntToStr(eLibIdentifierKind_FullPath)", Some},    // a constant a host unit registers by code
      {"TButton.ClassName", Some},                        // its ancestors are the control units'
      {"IntToStr(Ord(TBitBtn.Create(nil).Kind))", Some},  // a later unit registers its ancestor
      {"TStringList.Create.ClassName", Some},             // a later unit adds the members of its root
      {"IntToStr(TStringList.Create.Count)", Some},       // a property, asked after the interfaces
      {"TStringList.Create.Text", Some},
      {"TCoordRect.Right", Some},                 // two units' classes of one name, each a member
      {"TStringList.Create.NoSuchMember", Some},  // an error before and after
  };
  for (const auto& C : Cases) {
    Restart();
    const std::string Cold = Eval(C.Expression);
    const unsigned Done = ScriptBindingUnitsDone();
    EXPECT_EQ(Done == 0, C.Units == None) << C.Expression;
    EXPECT_EQ(Done == ScriptBindingUnitCount(), C.Units == All) << C.Expression;
    EXPECT_EQ(PendingRuns, C.Units == All ? 1 : 0) << C.Expression;
    Restart();
    ASSERT_NE(GetRegisteredConstantNames(), nullptr);  // every unit, as code insight asks
    EXPECT_EQ(ScriptBindingUnitsDone(), ScriptBindingUnitCount());
    EXPECT_EQ(Eval(C.Expression), Cold) << C.Expression;
  }
}

// A script's routine handling an object's event, before the units came: its class and the event
// type bring the units up to the last that changes them, and it runs as once they all registered.
TEST_F(PendingBindings, AnEventHandledColdRunsAsAfterEveryUnit) {
  const char* const Programs[] = {
      "var Clicks;\n"
      "procedure Clicked(Sender: TObject); begin Clicks := Clicks + Sender.Caption end;\n"
      "function Test; var B; begin Clicks := ''; B := TButton.Create(nil); B.Caption := 'Go';"
      " B.OnClick := Clicked; B.Click; B.OnClick := nil; B.Click; Result := Clicks; B.Free end;\nbegin\nend.",
      "var Clicks;\n"
      "procedure Clicked(Sender: TObject); begin Clicks := Clicks + Sender.Caption end;\n"
      "function Test; var A; begin Clicks := ''; A := TMenuItem.Create(nil); A.Caption := 'Save';"
      " A.OnClick := Clicked; A.Click; A.Click; Result := Clicks; A.Free end;\nbegin\nend.",
  };
  for (const char* Program : Programs) {
    Restart();
    const std::string Cold = RunProgram(Program);
    EXPECT_TRUE(Cold == "Go" || Cold == "SaveSave") << Cold;
    EXPECT_GT(ScriptBindingUnitsDone(), 0u) << Program;
    EXPECT_LT(ScriptBindingUnitsDone(), ScriptBindingUnitCount()) << Program;
    EXPECT_EQ(PendingRuns, 0) << Program;
    Restart();
    ASSERT_NE(GetRegisteredConstantNames(), nullptr);
    EXPECT_EQ(RunProgram(Program), Cold) << Program;
  }
}

// The table of the units' names, made when the program is built, holds every name of every kind
// that the units add to the registries (a name it missed would be answered as unknown).
TEST_F(PendingBindings, TheUnitsTableListsEveryNameTheyAdd) {
  const TRegisteredNameIndex* Table = BindingUnitNames();
  ASSERT_NE(Table, nullptr);
  Finalize_ScriptBindings();  // the units never run: what the registries hold without them
  std::vector<std::vector<AnsiString>> Before;
  for (int Kind = 0; Kind < rnKindCount; ++Kind) Before.push_back(RegisteredNamesOf(TRegisteredNameKind(Kind)));
  EXPECT_EQ(PendingRuns, 1);
  Restart();
  for (int Kind = 0; Kind < rnKindCount; ++Kind) {
    const std::vector<AnsiString> After = RegisteredNamesOf(TRegisteredNameKind(Kind));
    EXPECT_GE(After.size(), Before[size_t(Kind)].size());
    for (const AnsiString& Name : After)
      if (!std::ranges::binary_search(Before[size_t(Kind)], Name, [](const AnsiString& A, const AnsiString& B) {
            return CompareNames(A, B) < 0;
          }) &&
          Table->StepOf(TRegisteredNameKind(Kind), Name) == 0)
        ADD_FAILURE() << Name << " (kind " << Kind << ") is not in the table";
  }
  // The class library's and the host's units add thousands of constants, classes and routines.
  EXPECT_GT(RegisteredNamesOf(rnConstant).size(), Before[rnConstant].size() + 5000);
}

// The lists of names come in the order of a sorted string list that ignores case, the units'
// names from their table's order and those registered by code (before the units or after them)
// merged in: each list is the same as the one a sort of the names it holds makes, objects included.
TEST_F(PendingBindings, ListsOfNamesAreInTheOrderOfASort) {
  // Before and after the units, among their names: an underscore sorts before the letters here.
  RegisterConstant("zz_ByCode", Variant(1));
  RegisterVariable("A_ByCode", nullptr, nullptr);
  ASSERT_NE(BindingUnitNames(), nullptr);
  ASSERT_NE(GetRegisteredConstantNames(), nullptr);  // every unit registers
  RegisterConstant("crHourGlass_", Variant(2));
  RegisterConstant("CRHOURGLAS", Variant(3));
  RegisterConstant("_First", Variant(4));
  RegisterRoutine(
      nullptr, "IntToStr_", mkiRoutine, NewMethodTypeInfo("", "procedure"), {},
      [](void*, std::span<Variant>, Variant&) {}, ccRegister);
  RegisterScriptClass(TStringList::StaticClass());  // a second registration of a listed name
  const struct {
    const char* Kind;
    TRegisteredNameKind Names;
    TStringList* (*List)();
    size_t AtLeast;
  } Lists[] = {{"constants", rnConstant, GetRegisteredConstantNames, 5000},
               {"variables", rnVariable, GetRegisteredVariableNames, 1},
               {"classes", rnClass, GetRegisteredClassNames, 500},
               {"interfaces", rnInterface, GetRegisteredInterfaceNames, 100},
               {"routines", rnRoutine, GetRegisteredRoutineNames, 1000}};
  for (const auto& L : Lists) {
    TStringList* Listed = L.List();
    TStringList Sorted;  // the lines last first, then sorted
    for (Integer I = Listed->Count() - 1; I >= 0; --I) Sorted.AddObject(Listed->Strings(I), Listed->Objects(I));
    Sorted.Sort();
    EXPECT_EQ(size_t(Listed->Count()), RegisteredNamesOf(L.Names).size()) << L.Kind;
    EXPECT_TRUE(Listed->Sorted()) << L.Kind;
    EXPECT_GE(size_t(Listed->Count()), L.AtLeast) << L.Kind;
    ASSERT_EQ(Listed->Count(), Sorted.Count()) << L.Kind;
    for (Integer I = 0; I < Listed->Count(); ++I) {
      ASSERT_EQ(Listed->Strings(I), Sorted.Strings(I)) << L.Kind << " line " << I;
      ASSERT_EQ(Listed->Objects(I), Sorted.Objects(I)) << L.Kind << " line " << I;
    }
    // A listed list finds its lines as a sorted list does.
    Integer At = -1;
    EXPECT_TRUE(Listed->Find(Sorted.Strings(Sorted.Count() / 2), At)) << L.Kind;
    EXPECT_EQ(At, Sorted.Count() / 2) << L.Kind;
  }
  for (const char* Name : {"zz_ByCode", "crHourGlass_", "CRHOURGLAS", "_First"})
    EXPECT_GE(GetRegisteredConstantNames()->IndexOf(Name), 0) << Name;
  EXPECT_GE(GetRegisteredVariableNames()->IndexOf("A_ByCode"), 0);
  EXPECT_GE(GetRegisteredRoutineNames()->IndexOf("IntToStr_"), 0);
}

}  // namespace

}  // namespace qw::test
