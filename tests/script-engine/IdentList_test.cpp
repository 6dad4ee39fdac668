/*
 * Checks the tables a Pascal script compiler keeps: identifiers, labels, constants and declared
 * constants. Identifiers get the most attention, first for lookup and sorted insertion, then for
 * the binary image, which is written through a TWriter and read back through a TReader. The
 * remaining tests cover label states, constant indices and the way a name is looked for in ever
 * wider scopes. Each test builds its own lists, so none depends on another.
 */
#include "script-engine/pascal/IdentList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "base/Strings.h"

namespace qw {
namespace {

TEST(IdentList, NamesIgnoreLetterCaseAndAreAddedOnce) {
  TIdentList L;
  TIdentListItem* Var = L.AddIdentifier("MyVar", 7);
  EXPECT_EQ(L.AddIdentifier("MYVAR", 9), Var);  // present: the first item stays
  L.AddIdentifier("Alpha", 1);
  EXPECT_EQ(L.Count(), 2);
  Integer Value = 0;
  EXPECT_TRUE(L.FindValue("myvar", Value));
  EXPECT_EQ(Value, 7);
  EXPECT_FALSE(L.FindValue("other", Value));
  EXPECT_EQ(L.Strings(0), "Alpha");  // sorted
  // Without sorting, Beta is appended behind MyVar, where a binary search could miss it.
  L.SetSorted(false);
  L.AddIdentifier("Beta", 2);
  EXPECT_TRUE(L.FindValue("BETA", Value));  // a linear search now
  EXPECT_EQ(Value, 2);
}

// Names that come in order are appended without a search; the list ends the same whatever the
// order, with each name once.
TEST(IdentList, AnyOrderOfAddingGivesOneSortedList) {
  // The third order repeats "a" and "Z" in the other case. The spelling added first stays, so the
  // result still shows "a" and "Z".
  const std::vector<std::vector<const char*>> Orders = {
      {"a", "A.X", "b", "B_", "Z"}, {"Z", "B_", "b", "A.X", "a"}, {"b", "a", "Z", "A.X", "B_", "A", "z"}};
  for (const auto& Order : Orders) {
    TIdentList L;
    for (const char* Name : Order) {
      Integer Before = L.Count();
      TIdentListItem* Item = L.AddIdentifier(Name, 0);
      EXPECT_EQ(Item, L.FindItem(Name));
      EXPECT_LE(L.Count(), Before + 1);
    }
    AnsiString Text;
    for (Integer I = 0; I < L.Count(); ++I) Text += L.Strings(I) + " ";
    EXPECT_EQ(Text, "a A.X b B_ Z ");
    // Strictly less, so this catches a duplicate that differs only in case as well as a wrong
    // order.
    for (Integer I = 1; I < L.Count(); ++I) EXPECT_LT(CompareText(L.Strings(I - 1), L.Strings(I)), 0) << Text;
  }
}

TEST(IdentList, ItemsDescribeRoutines) {
  TIdentList L;
  TIdentListItem* F = L.AddIdentifier("Sum", 12);
  F->Kind = ikFunction;
  F->Parameters = {{"A", pmValue}, {"B", pmVar}, {"C", pmConst}};
  EXPECT_TRUE(F->HasParameters());
  // Parameter indices start at 0, so 1 is B. With three parameters, 3 is the first index out of
  // range and raises.
  EXPECT_EQ(F->ParameterMode(1), pmVar);
  EXPECT_THROW(F->ParameterMode(3), std::out_of_range);
  EXPECT_FALSE(L.AddIdentifier("X", 0)->HasParameters());
}

// The image of one function with a var parameter, byte by byte: filer integers and strings.
TEST(IdentList, ImageFormat) {
  TIdentList L;
  TIdentListItem* F = L.AddIdentifier("A", 5);
  F->Kind = ikFunction;
  F->Parameters = {{"X", pmVar}};
  TStringStream Stream;
  {
    // The writer is scoped because it buffers its output; its destruction flushes the rest before
    // the stream is read.
    TWriter W(&Stream);
    L.SaveToWriter(W);
  }
  // Pins the layout itself: a round trip would still succeed if writer and reader changed
  // together.
  const std::string Want = {2, 1, 6, 1, 'A', 2, 5, 2, 2, 2, 1, 6, 1, 'X', 2, 1};
  EXPECT_EQ(Stream.DataString(), Want);
}

TEST(IdentList, ImageRoundTripAndFaultyImages) {
  TIdentList L;
  for (auto [Name, Value] : {std::pair{"Main", -1}, {"Count", 0x200003}, {"Proc", 40}}) L.AddIdentifier(Name, Value);
  TIdentListItem* P = L.FindItem("Proc");
  P->Kind = ikProcedure;
  P->Parameters = {{"S", pmConst}, {"Out1", pmVar}};
  // Defaults, DeclLine and ArrayBounds are filled in so that the checks after loading show they
  // are dropped, not merely that they were unset.
  P->Defaults = {3};
  P->DeclLine = 10;
  L.FindItem("Count")->ArrayBounds = std::make_unique<std::vector<TArrayBound>>(std::vector<TArrayBound>{{0, 9}});
  TStringStream Stream;
  {
    TWriter W(&Stream);
    L.SaveToWriter(W);
  }
  std::string Image = Stream.DataString();

  TIdentList Back;
  // Loading must replace the contents, not merge with them: the count afterwards is 3, not 4.
  Back.AddIdentifier("Stale", 1);
  {
    TStringStream In(Image);
    TReader R(&In);
    Back.LoadFromReader(R);
  }
  ASSERT_EQ(Back.Count(), 3);
  for (Integer I = 0; I < 3; ++I) {
    TIdentListItem* A = L.Items(I);
    TIdentListItem* B = Back.Items(I);
    EXPECT_EQ(B->Name, A->Name);
    EXPECT_EQ(B->Value, A->Value);
    EXPECT_EQ(B->Kind, A->Kind);
    ASSERT_EQ(B->Parameters.size(), A->Parameters.size());
    for (size_t K = 0; K < A->Parameters.size(); ++K) {
      EXPECT_EQ(B->Parameters[K].Name, A->Parameters[K].Name);
      EXPECT_EQ(B->Parameters[K].Mode, A->Parameters[K].Mode);
    }
    EXPECT_TRUE(B->Defaults.empty());  // not part of the image
    EXPECT_EQ(B->ArrayBounds, nullptr);
    EXPECT_EQ(B->DeclLine, 0);
  }

  // A cut image raises and leaves the list as it was.
  TIdentList Kept;
  Kept.AddIdentifier("Kept", 1);
  // The cut falls near the end, when earlier items have already been read. The loader may
  // therefore change the list only after the whole image has been read.
  TStringStream Cut(Image.substr(0, Image.size() - 3));
  {
    TReader R(&Cut);
    EXPECT_THROW(Kept.LoadFromReader(R), Exception);
  }
  ASSERT_EQ(Kept.Count(), 1);
  EXPECT_EQ(Kept.Strings(0), "Kept");
}

TEST(LabelList, ReferencedAndDefinedLabels) {
  TIDLabelList L;
  EXPECT_EQ(L.BreakLabel, -1);
  EXPECT_EQ(L.ContinueLabel, -1);
  // Both calls draw from one sequence, hence 0 and 1; they differ only in the Referenced mark.
  Integer Jump = L.NewLabel(), Declared = L.NewUnreferencedLabel();
  EXPECT_EQ(Jump, 0);
  EXPECT_EQ(Declared, 1);
  EXPECT_TRUE(L.Labels(Jump)->Referenced);
  EXPECT_FALSE(L.Labels(Declared)->Referenced);
  L.MarkReferenced(Declared);
  // Defining is independent of referencing: Jump stays referenced but undefined, while this label
  // gets both marks and its instruction index.
  L.DefineLabel(Declared, 42);
  EXPECT_TRUE(L.Labels(Declared)->Referenced);
  EXPECT_TRUE(L.Labels(Declared)->Defined);
  EXPECT_EQ(L.Labels(Declared)->InstructionIndex, 42);
  EXPECT_FALSE(L.Labels(Jump)->Defined);
}

TEST(ConstList, EqualValuesAreNotMerged) {
  TConstList C;
  EXPECT_EQ(C.AddConst(Variant("x")), 0);
  // The index is the position in the list, so an equal value still takes a new one.
  EXPECT_EQ(C.AddConst(Variant("x")), 1);
  EXPECT_EQ(C.AddConst(Variant(2.5)), 2);
  EXPECT_EQ(C.Value(1).AsString(), "x");
}

TEST(DeclConstList, ScopedLookups) {
  TDeclConstList D;
  Variant V;
  // PI is there without having been added.
  D.GetValue("PI", V);
  EXPECT_DOUBLE_EQ(V.AsDouble(), 3.14159265358979323846);
  D.Add("Unit1.Form1.X", Variant(1));
  D.Add("Unit1.Y", Variant(2));
  D.Add("Z", Variant(3));
  D.Add("z", Variant(4));  // present: unchanged
  D.GetValue("Z", V);
  EXPECT_EQ(V.AsInteger(), 3);
  // V still holds 3 from the lookup before, and a miss must overwrite it with an empty variant.
  D.GetValue("missing", V);
  EXPECT_TRUE(VarIsEmpty(V));
  // A lookup widens outwards only. From "Unit1.Form1." the name Y is found as Unit1.Y and Z
  // without a scope, but from "Unit1." the X inside Form1 stays out of reach.
  struct Case {
    const char* Scope;
    const char* Name;
    Integer Want;  // -1: not found
  } Cases[] = {
      {"Unit1.Form1.", "X", 1}, {"Unit1.Form1.", "Y", 2}, {"Unit1.Form1.", "Z", 3}, {"Unit1.", "X", -1}, {"", "Y", -1},
      {"unit1.form1.", "x", 1}};
  for (const Case& C : Cases) {
    V = Variant();
    bool Found = D.FindScoped(C.Scope, C.Name, V);
    EXPECT_EQ(Found, C.Want >= 0) << C.Scope << C.Name;
    if (Found) {
      EXPECT_EQ(V.AsInteger(), C.Want) << C.Scope << C.Name;
    }
  }
  // Drops the innermost part and keeps the dot before it, with or without a trailing dot: "A.B."
  // and "A.B" both become "A.". A single part leaves an empty scope.
  for (auto [In, Want] : {std::pair{"A.B.", "A."}, {"A.", ""}, {"A.B", "A."}, {"AB", ""}, {"", ""}}) {
    AnsiString S = In;
    TDeclConstList::StripScope(S);
    EXPECT_EQ(S, Want) << In;
  }
}

}  // namespace
}  // namespace qw
