// List boxes, check list boxes and combo boxes through what every list control shares: the
// current item, adding, copying, moving and deleting items, selecting all or none.
#include <functional>
#include <memory>

#include "support/FormTestKit.h"
#include "ui/CheckLst.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class ListControls : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  template <class T>
  T* Put() {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(10, 10, 120, 100);
    return C;
  }
  std::unique_ptr<TForm> F;
};

/// The items of a list box or combo box.
TStrings* ItemsOf(TCustomListControl* C) {
  if (auto* L = dynamic_cast<TCustomListBox*>(C)) return L->Items();
  return static_cast<TCustomComboBox*>(C)->Items();
}

/// The items as "a b c", each with the letter of its object after a colon when it has one.
std::string Listed(TCustomListControl* C, TObject* const* Objects) {
  std::string S;
  TStrings* Items = ItemsOf(C);
  for (Integer I = 0; I < Items->Count(); ++I) {
    if (!S.empty()) S += ' ';
    S += Items->Strings(I);
    for (Integer K = 0; K < 4; ++K)
      if (Items->Objects(I) == Objects[K]) S += ":" + std::string(1, char('A' + K));
  }
  return S;
}

TEST_F(ListControls, SelectedItemsAreCopiedMovedAndDeletedWithTheirObjects) {
  TObject Objects[4];
  TObject* const Obj[4] = {&Objects[0], &Objects[1], &Objects[2], &Objects[3]};
  enum TSource { ListBox, MultiListBox, CheckListBox, Combo, ListCombo };
  struct TCase {
    const char* Name;
    TSource Source;
    std::vector<Integer> Selected;  // the current item, or the items selected in a multi-select list
    std::function<void(TCustomListControl* Src, TCustomListControl* Dst)> Act;
    const char *Src, *Dst;
    Integer ItemIndex;
  };
  const auto Copy = [](TCustomListControl* S, TCustomListControl* D) { S->CopySelection(D); };
  const auto Move = [](TCustomListControl* S, TCustomListControl* D) { S->MoveSelection(D); };
  const auto Delete = [](TCustomListControl* S, TCustomListControl*) { S->DeleteSelected(); };
  const TCase Cases[] = {
      {"the current item of a list box is copied", ListBox, {1}, Copy, "a:A b:B c:C d:D", "b:B", 1},
      {"a list box moves its current item", ListBox, {1}, Move, "a:A c:C d:D", "b:B", -1},
      {"a multi-select list box moves all its selected items", MultiListBox, {0, 2}, Move, "b:B d:D", "a:A c:C", -1},
      {"nothing selected, nothing copied", MultiListBox, {}, Copy, "a:A b:B c:C d:D", "", -1},
      {"copied into itself, the copies are not copied again",
       MultiListBox,
       {0, 3},
       [](TCustomListControl* S, TCustomListControl*) { S->CopySelection(S); },
       "a:A b:B c:C d:D a:A d:D",
       "",
       -1},
      {"moved with no destination, nothing is lost",
       ListBox,
       {2},
       [](TCustomListControl* S, TCustomListControl*) {
         S->MoveSelection(nullptr);
         S->CopySelection(nullptr);
       },
       "a:A b:B c:C d:D",
       "",
       2},
      {"select all then delete empties a multi-select list",
       MultiListBox,
       {},
       [](TCustomListControl* S, TCustomListControl*) {
         S->SelectAll();
         S->DeleteSelected();
       },
       "",
       "",
       -1},
      {"select all selects nothing more in a single-select list",
       ListBox,
       {3},
       [](TCustomListControl* S, TCustomListControl* D) {
         S->SelectAll();
         S->MoveSelection(D);
       },
       "a:A b:B c:C",
       "d:D",
       -1},
      {"clearing the selection leaves nothing to delete",
       MultiListBox,
       {1, 2},
       [](TCustomListControl* S, TCustomListControl*) {
         S->ClearSelection();
         S->DeleteSelected();
       },
       "a:A b:B c:C d:D",
       "",
       -1},
      {"a check list box deletes its current item", CheckListBox, {0}, Delete, "b:B c:C d:D", "", -1},
      {"a combo box copies its chosen item", Combo, {2}, Copy, "a:A b:B c:C d:D", "c:C", 2},
      {"a combo box moves its chosen item", Combo, {3}, Move, "a:A b:B c:C", "d:D", -1},
      {"a combo box with nothing chosen deletes nothing",
       Combo,
       {},
       [](TCustomListControl* S, TCustomListControl*) {
         S->ClearSelection();
         S->DeleteSelected();
       },
       "a:A b:B c:C d:D",
       "",
       -1},
      {"the chosen item deleted from a list-only combo box", ListCombo, {1}, Delete, "a:A c:C d:D", "", -1},
  };
  for (const TCase& C : Cases) {
    TCustomListControl* Src = nullptr;
    switch (C.Source) {
      case ListBox: Src = Put<TListBox>(); break;
      case MultiListBox: Src = Put<TListBox>(); break;
      case CheckListBox: Src = Put<TCheckListBox>(); break;
      case Combo: Src = Put<TComboBox>(); break;
      case ListCombo: {
        auto* Box = Put<TComboBox>();
        Box->SetStyle(csDropDownList);
        Src = Box;
        break;
      }
    }
    auto* Multi = dynamic_cast<TCustomMultiSelectListControl*>(Src);
    if (C.Source == MultiListBox) Multi->SetMultiSelect(true);
    for (Integer I = 0; I < 4; ++I) Src->AddItem(std::string(1, char('a' + I)), Obj[I]);
    for (Integer I : C.Selected) {
      if (C.Source == MultiListBox) static_cast<TListBox*>(Src)->SetSelected(I, true);
      else Src->SetItemIndex(I);
    }
    TListBox* Dst = Put<TListBox>();
    C.Act(Src, Dst);
    EXPECT_EQ(Listed(Src, Obj), C.Src) << C.Name;
    EXPECT_EQ(Listed(Dst, Obj), C.Dst) << C.Name;
    EXPECT_EQ(Src->ItemIndex(), C.ItemIndex) << C.Name;
    EXPECT_EQ(Src->GetCount(), ItemsOf(Src)->Count()) << C.Name;
    if (C.Source == ListCombo) {
      EXPECT_EQ(Src->Text(), "") << C.Name;
    }
    delete Dst;
    delete Src;
  }
}

TEST_F(ListControls, CheckStatesStayWithTheirItems) {
  auto* L = Put<TCheckListBox>();
  for (const char* S : {"a", "b", "c"}) L->AddItem(S, nullptr);
  L->SetChecked(2, true);
  L->SetMultiSelect(true);
  L->SetSelected(0, true);
  L->SetSelected(1, true);
  L->DeleteSelected();
  ASSERT_EQ(L->Count(), 1);
  EXPECT_EQ(L->Items()->Strings(0), "c");
  EXPECT_TRUE(L->Checked(0));
}

TEST_F(ListControls, SelectionCountFollowsMultiSelect) {
  auto* L = Put<TListBox>();
  TCustomMultiSelectListControl* M = L;
  for (const char* S : {"a", "b", "c"}) M->AddItem(S, nullptr);
  M->SetItemIndex(1);
  // One item at a time: no count to give.
  EXPECT_EQ(M->SelCount(), -1);
  M->SetMultiSelect(true);
  EXPECT_TRUE(L->MultiSelect());
  M->SelectAll();
  EXPECT_EQ(M->SelCount(), 3);
  M->ClearSelection();
  EXPECT_EQ(M->SelCount(), 0);
  // Out of range, nothing is current.
  M->SetItemIndex(7);
  EXPECT_EQ(M->ItemIndex(), -1);
}

}  // namespace
}  // namespace qw::test
