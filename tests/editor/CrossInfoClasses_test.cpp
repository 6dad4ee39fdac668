/*
 * Exercises the symbol model by building modules and routines by hand, then checks listing order,
 * name lookup, lookup by position, explorer categories and images, and binary search in a string
 * list. The helpers return owning pointers, and the tests pass the raw pointer of a temporary to
 * the module. Symbols are read back after that temporary is gone, so the tests also depend on the
 * module holding its own reference. Each test starts from a new module, routine or list, so no
 * state carries over between them.
 */
#include "editor/CrossInfoClasses.h"

#include <gtest/gtest.h>

#include "base/InterfaceList.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/Tagger.h"

namespace qw::crossinfo {
namespace {

// Start is used both as the position and as the block start, so one point places the routine. A
// non-empty Result is what makes it a function in the image test.
ComPtr<ISymbolInfo> Routine(const char* Name, TPoint Start, TPoint End, const char* Result = "") {
  auto* R = new TSetRoutineInfo;
  // Takes ownership before any setter runs. R stays usable for the class's own setters only while
  // Keep holds the object.
  ComPtr<ISymbolInfo> Keep(Intf(R));
  R->SetName(AnsiString(Name));
  R->SetPosition(Start);
  R->SetBlockStart(Start);
  R->SetEndPosition(End);
  R->SetResultType(Result);
  return Keep;
}

template <class T>
ComPtr<ISymbolInfo> Symbol(const char* Name) {
  auto* S = new T;
  ComPtr<ISymbolInfo> Keep(Intf(S));
  S->SetName(AnsiString(Name));
  return Keep;
}

ComPtr<TModuleInfo> NewModule() {
  ComPtr<TModuleInfo> M(new TModuleInfo);
  M->SetName("unit.vbs");
  return M;
}

TEST(SymbolModel, AModuleListsConstantsVariablesRoutinesThenOthers) {
  ComPtr<TModuleInfo> M = NewModule();
  // Added as routine, variable, struct, constant but expected as constant, variable, routine,
  // struct, so the order must come from the kind and not from insertion.
  M->AddSymbol(Routine("Run", {0, 5}, {3, 9}).Get());
  M->AddSymbol(Symbol<TVariableInfo>("Count").Get());
  M->AddSymbol(Symbol<TStructInfo>("Shape").Get());
  M->AddSymbol(Symbol<TConstInfo>("Limit").Get());
  std::vector<AnsiString> Names;
  for (Integer I = 0; I < M->GetCount(); ++I) Names.push_back(WideToUtf8(M->GetItem(I)->GetName()));
  EXPECT_EQ(Names, (std::vector<AnsiString>{"Limit", "Count", "Run", "Shape"}));
  EXPECT_EQ(M->GetRoutineCount(), 1);
  EXPECT_EQ(M->GetVariableCount(), 1);
  // Four symbols make 3 the last valid index; an index past the end or below zero answers null.
  EXPECT_FALSE(M->GetItem(4));
  EXPECT_FALSE(M->GetRoutine(-1));
}

TEST(SymbolModel, KindsFollowTheListOrderAndQualifiers) {
  ComPtr<TModuleInfo> M = NewModule();
  Integer Kind = -7;
  EXPECT_FALSE(M->GetSymbolKind(u"x", u"", Kind));
  EXPECT_EQ(Kind, -7) << "left alone when nothing answers";
  M->AddSymbol(Routine("Both", {0, 1}, {0, 4}).Get());
  M->AddSymbol(Symbol<TConstInfo>("BOTH").Get());  // the constants are searched first
  // The qualifier is part of the stored name: looking up Local with qualifier Run matches this
  // entry, while Run alone matches nothing.
  M->AddSymbol(Symbol<TVariableInfo>("Run.Local").Get());
  M->AddSymbol(Symbol<TVariableInfo>("Local").Get());
  M->AddSymbol(Symbol<TStructInfo>("Other").Get());
  const struct {
    const char16_t *Name, *Qualifier;
    bool Found;
    Integer Kind;
  } Cases[] = {
      {u"both", u"", true, skConstant}, {u"Local", u"Run", true, skVariable}, {u"local", u"", true, skVariable},
      {u"Local", u"Other", false, 0},   {u"other", u"", true, skVariable},    {u"Run", u"", false, 0},
  };
  for (const auto& C : Cases) {
    // Reset for each case, because a failed lookup leaves it untouched and those rows expect 0.
    Integer K = 0;
    EXPECT_EQ(M->GetSymbolKind(C.Name, C.Qualifier, K), C.Found) << WideToUtf8(C.Name);
    EXPECT_EQ(K, C.Kind) << WideToUtf8(C.Name);
  }
}

TEST(SymbolModel, RoutinesAreFoundByTheirBlocks) {
  ComPtr<TModuleInfo> M = NewModule();
  // B is added ahead of A although its block lies lower, so lookup can't rely on insertion order.
  M->AddSymbol(Routine("B", {0, 10}, {7, 14}).Get());
  M->AddSymbol(Routine("A", {0, 2}, {7, 6}).Get());
  M->AddSymbol(Routine("Open", {0, 20}, {0, 0}).Get());  // its end was never recorded
  M->AddSymbol(Routine("A", {0, 2}, {7, 6}).Get());      // the same block again
  EXPECT_EQ(M->GetRoutineCount(), 4);
  EXPECT_EQ(M->Blocks().Count(), 3) << "a block is listed once";
  // Y is compared before X: {0, 8} lies after A's end {7, 6} and before B's start {0, 10}, so it
  // finds nothing. Both ends of a block are inclusive, and Open reaches past its start because it
  // has no end.
  const struct {
    TPoint At;
    const char16_t* Routine;
  } Cases[] = {
      {{0, 2}, u"A"},  {{3, 4}, u"A"},     {{7, 6}, u"A"},     {{0, 8}, nullptr}, {{0, 10}, u"B"},
      {{2, 14}, u"B"}, {{0, 20}, u"Open"}, {{1, 21}, u"Open"}, {{0, 0}, nullptr},
  };
  for (const auto& C : Cases) {
    ComPtr<IRoutineInfo> R = M->FindRoutineAt(C.At);
    EXPECT_EQ(R ? R->GetName() : WideString(u"-"), C.Routine ? WideString(C.Routine) : WideString(u"-"))
        << C.At.X << "," << C.At.Y;
  }
}

TEST(SymbolModel, SearchesAnswerReferencesToTheModule) {
  ComPtr<TModuleInfo> M = NewModule();
  M->AddSymbol(Routine("Paint", {0, 1}, {0, 3}).Get());
  M->AddSymbol(Symbol<TVariableInfo>("paint").Get());
  ComPtr<TInterfaceList> Found(new TInterfaceList);
  M->FindSymbols(u"PAINT", Found.Get());
  ASSERT_EQ(Found->GetCount(), 2);
  ComPtr<ISymbolRefInfo> Ref = Found->Get(0).As<ISymbolRefInfo>();
  EXPECT_EQ(Ref->GetSymbol()->GetName(), u"paint") << "variables come before routines";
  EXPECT_EQ(Ref->GetModule()->GetName(), u"unit.vbs");
  // Emptied so that the count of 1 below belongs to the second search alone.
  Found->Clear();
  M->FindRoutines(u"paint", Found.Get());
  EXPECT_EQ(Found->GetCount(), 1);
}

TEST(SymbolModel, ExplorerFoldersAndImages) {
  ComPtr<TModuleInfo> M = NewModule();
  const struct {
    ComPtr<ISymbolInfo> Symbol;
    const char16_t *Category, *Image;
  } Cases[] = {
      {Routine("F", {0, 0}, {0, 0}, "Integer"), u"Routines", u"CODEEXPLORER_FUNCTION"},
      {Routine("P", {0, 0}, {0, 0}), u"Routines", u"CODEEXPLORER_ROUTINE"},
      {Symbol<TParameterInfo>("A"), u"Parameters", u"CODEEXPLORER_PARAM"},
      {Symbol<TConstInfo>("C"), u"Constants", u"CODEEXPLORER_CONST"},
      {Symbol<TVariableInfo>("V"), u"Variables", u"CODEEXPLORER_VAR"},
      {Symbol<TStructInfo>("S"), u"", u""},
      {nullptr, u"", u"CODEEXPLORER_FOLDER"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(M->GetCategoryName(C.Symbol.Get()), C.Category);
    EXPECT_EQ(M->GetImageName(C.Symbol.Get()), C.Image);
  }
}

TEST(SymbolModel, ARoutineListsItsParametersThenItsLocals) {
  auto* R = new TSetRoutineInfo;
  ComPtr<ISymbolInfo> Keep(Intf(R));
  R->AddParam(Symbol<TParameterInfo>("A").Get());
  R->AddLocal(Symbol<TVariableInfo>("L").Get());
  R->AddParam(Symbol<TParameterInfo>("B").Get());
  ComPtr<ISymbolList> List = Keep.As<ISymbolList>();
  ASSERT_EQ(List->GetCount(), 3);
  EXPECT_EQ(List->GetItem(0)->GetName(), u"A");
  EXPECT_EQ(List->GetItem(1)->GetName(), u"B");
  EXPECT_EQ(List->GetItem(2)->GetName(), u"L");
  EXPECT_EQ(R->GetParam(1)->GetName(), u"B");
  // Index 2 is L in the combined list, but GetParam counts parameters only and there are two.
  EXPECT_FALSE(R->GetParam(2));
  EXPECT_EQ(R->GetBlockStart(), NoPosition) << "neither recorded";
  R->SetPosition({4, 2});
  EXPECT_EQ(R->GetBlockStart(), TPoint(4, 2)) << "the position stands in for an unrecorded block start";
  WideString Name;
  EXPECT_EQ(Keep->SafeGetName(&Name), S_OK);
  EXPECT_EQ(Name, u"");
}

TEST(SymbolModel, FindSortedIndexIgnoresCase) {
  TStringList L;
  for (const char* S : {"alpha", "Beta", "delta"}) L.Add(S);
  EXPECT_EQ(FindSortedIndex(&L, "BETA"), 1);
  // A missing key gives its insertion point: "c" falls between Beta at 1 and delta at 2, hence 2,
  // and "zeta" gives 3, the count. The result alone doesn't tell a match from a gap, so a caller
  // must check the range and compare the entry.
  EXPECT_EQ(FindSortedIndex(&L, "c"), 2);
  EXPECT_EQ(FindSortedIndex(&L, "zeta"), 3);
  TStringList Empty;
  EXPECT_EQ(FindSortedIndex(&Empty, "x"), 0);
}

}  // namespace
}  // namespace qw::crossinfo
