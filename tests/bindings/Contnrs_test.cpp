#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

class Contnrs : public test::BindingTest {};

}  // namespace

TEST_F(Contnrs, TheUnitsTotals) {
  const bind::TTotals T = bind::CountEntries(Contnrs_2007());
  EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 1u);
  EXPECT_EQ(T[size_t(bind::TKind::Member)], 45u);
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 12u);
  EXPECT_EQ(T[size_t(bind::TKind::Constant)], 8u);
  EXPECT_EQ(T[size_t(bind::TKind::Property)], 6u + 1u);  // and the bucket record's count
  EXPECT_EQ(Run("var B; begin B := TBucket; Result := IntToStr(bl2) + IntToStr(bl256) + IntToStr(B.Count) end"), "070");
}

TEST_F(Contnrs, AnOwningListTakesTheScriptsObjects) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // The list keeps an object the script dropped, and frees it with itself.
      {"var L; begin L := TObjectList.Create; L.Add(TStringList.Create); L[0].Add('kept');"
       " Result := L.Items[0].Text + IntToStr(L.Count); L.Free end",
       "kept\n1"},
      {"var L, S; begin L := TObjectList.Create; S := TStringList.Create; L.Add(S); S.Free end",
       "!TStringList is not the script's to free"},
      // Extracted, the object is the script's again.
      {"var L, S; begin L := TObjectList.Create; S := TStringList.Create; L.Add(S); L.Extract(S); L.Free;"
       " S.Add('alive'); Result := S.Text; S.Free end",
       "alive\n"},
      // Not owning, the list leaves the object alive when it removes it.
      {"var L, S; begin L := TObjectList.Create; S := TStringList.Create; L.Add(S); L.OwnsObjects := False;"
       " L.Remove(S); S.Add('alive'); Result := S.Text + IntToStr(L.Count) end",
       "alive\n0"},
      // Removing from an owning list frees the object; the script's variable then holds nothing.
      {"var L, S; begin L := TObjectList.Create; S := TStringList.Create; L.Add(S); L.Remove(S); S.Add('x') end",
       "!The object has been freed: Add"},
      // An object that belongs to another (a collection's item here) is not the owning list's to take.
      {"var C, L; begin C := TCollection.Create(TCollectionItem); L := TObjectList.Create; L.Add(C.Add) end",
       "!TCollectionItem is not the script's to give to a list that owns its objects"},
      {"var A, L; begin A := TList.Create; A.Add(A); L := TObjectList.Create; L.Assign(A) end",
       "!A list that owns its objects takes them one by one"},
      // An object freed behind a list that does not own it is never reached through the list.
      {"var L, S; begin L := TObjectList.Create; L.OwnsObjects := False; S := TStringList.Create; L.Add(S); S.Free;"
       " Result := L[0].Text end",
       "!The object is nil: Text"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Contnrs, StacksQueuesAndBucketLists) {
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var S, A, B; begin S := TObjectStack.Create; A := TStringList.Create; B := TList.Create; S.Push(A); S.Push(B);"
       " Result := S.Pop.ClassName + IntToStr(S.Count) + S.Peek.ClassName end",
       "TList1TStringList"},
      {"var Q, A, B; begin Q := TObjectQueue.Create; A := TStringList.Create; B := TList.Create; Q.Push(A); Q.Push(B);"
       " Result := Q.Pop.ClassName + BoolToStr(Q.AtLeast(1), True) end",
       "TStringListTrue"},
      // A plain stack or queue the script made keeps numbers; the object kinds take objects only.
      {"var S; begin S := TStack.Create; S.Push(1); S.Push(2); S.PushItem(3);"
       " Result := IntToStr(S.Pop) + IntToStr(S.Peek) + IntToStr(S.Count) end",
       "322"},
      {"var Q; begin Q := TQueue.Create; Q.Push(1); Q.Push(2); Result := IntToStr(Q.Pop) + IntToStr(Q.Count) end",
       "11"},
      {"var S; begin S := TObjectStack.Create; S.PushItem(1) end",
       "!A pointer parameter takes an object or nil, not a value of type Integer"},
      {"var L, K, V; begin L := TObjectBucketList.Create(bl16); K := TList.Create; V := TStringList.Create;"
       " L.Data[K] := V; V.Add('v'); Result := L.Data[K].Text + BoolToStr(L.Exists(K), True) end",
       "v\nTrue"},
      {"var L, K; begin L := TObjectBucketList.Create(bl16); K := TList.Create; Result := L.Data[K] end",
       "!Item not found in the bucket list"},
      {"var L; begin L := TIntegerBucketList.Create(bl4); L.Add(5, 50); L.Data[6] := 60;"
       " Result := IntToStr(L.Data[5] + L.Data[6]) + IntToStr(L.Remove(5)) end",
       "11050"},
      {"var L, K; begin L := TBucketList.Create(bl8); K := TList.Create; L.Add(K, nil); L.Add(K, nil) end",
       "!Duplicate item in the bucket list"},
      {"begin TBucketList.Create(9) end", "!9 is not a bucket list size"},
      {"begin RaiseListError('Bad index %d', [4]) end", "!Bad index 4"},
      // The lists' own steps: where an item is, and putting and taking it by its place.
      {"var L, K, V, B, I; begin L := TBucketList.Create(bl8); K := TList.Create; V := TStringList.Create;"
       " L.AddItem(L.BucketFor(K), K, V); if L.FindItem(K, B, I) then Result := IntToStr(I) +"
       " BoolToStr(B = L.BucketFor(K), True); Result := Result + L.DeleteItem(B, I).ClassName +"
       " BoolToStr(L.Exists(K), True) end",
       "0TrueTStringListFalse"},
      {"var L; begin L := TBucketList.Create(bl2); L.AddItem(4, nil, nil) end", "!Bucket index out of bounds (4)"},
      {"var L; begin L := TBucketList.Create(bl2); L.DeleteItem(0, 0) end", "!List index out of bounds (0)"},
      {"var S, A, B; begin S := TObjectStack.Create; A := TStringList.Create; B := TList.Create; S.PushItem(A);"
       " S.PushItem(B); Result := S.PeekItem.ClassName + S.PopItem.ClassName + IntToStr(S.Count) end",
       "TListTList1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

}  // namespace qw
