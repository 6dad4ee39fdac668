// Deleting list items and tree nodes whose OnDeletion handlers change the list they are told from:
// every item is told once, none is freed twice or used after it was freed, no loop is left
// waiting for an item that stays.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

class ItemDeletion : public OneFormTest {
protected:
  template <class T>
  T* Put() {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(0, 0, 200, 200);
    return C;
  }
  static Strings Sorted(Strings S) {
    std::sort(S.begin(), S.end());
    return S;
  }
};

TEST_F(ItemDeletion, AListViewSurvivesHandlersThatChangeItsItems) {
  // Four items a0..a3; the case deletes one of them (or clears the list) while the handler,
  // told of a1, does what the case says.
  struct TCase {
    const char* Name;
    std::function<void(TListItems*)> Start;
    std::function<void(TListItems*, TListItem*)> OnA1;
    Strings Told;     // in any order
    Strings Left;     // captions left, in order
  };
  const TCase Cases[] = {
      {"a1's handler clears the list", [](TListItems* I) { I->Delete(1); },
       [](TListItems* I, TListItem*) { I->Clear(); }, {"a0", "a1", "a2", "a3"}, {}},
      {"a1's handler deletes a1 again", [](TListItems* I) { I->Delete(1); },
       [](TListItems*, TListItem* Item) { Item->Delete(); }, {"a1"}, {"a0", "a2", "a3"}},
      {"a1's handler deletes the item before it", [](TListItems* I) { I->Delete(1); },
       [](TListItems* I, TListItem*) { I->Delete(0); }, {"a0", "a1"}, {"a2", "a3"}},
      {"a1's handler cuts the list to one item", [](TListItems* I) { I->Delete(1); },
       [](TListItems* I, TListItem*) { I->SetCount(1); }, {"a1", "a2", "a3"}, {"a0"}},
      {"clearing, a1's handler clears again", [](TListItems* I) { I->Clear(); },
       [](TListItems* I, TListItem*) { I->Clear(); }, {"a0", "a1", "a2", "a3"}, {}},
  };
  for (const TCase& C : Cases) {
    auto* L = Put<TListView>();
    for (Integer I = 0; I < 4; ++I) L->Items()->Add()->SetCaption("a" + std::to_string(I));
    L->Items()->Item(1)->SetFocused(true);
    Strings Told;
    L->OnDeletion = [&](TObject*, TListItem* Item) {
      Told.push_back(Item->Caption());
      if (Item->Caption() == "a1") C.OnA1(L->Items(), Item);
    };
    C.Start(L->Items());
    Strings Left;
    for (Integer I = 0; I < L->Items()->Count(); ++I) Left.push_back(L->Items()->Item(I)->Caption());
    EXPECT_EQ(Sorted(Told), C.Told) << C.Name;
    EXPECT_EQ(Left, C.Left) << C.Name;
    EXPECT_EQ(L->ItemFocused(), nullptr) << C.Name;
    L->OnDeletion = nullptr;
    delete L;
  }
}

TEST_F(ItemDeletion, ATreeViewSurvivesHandlersThatChangeItsNodes) {
  // root { a { a1, a2 }, b }, c; the case deletes a node (or clears the tree) while the handler,
  // told of a1, does what the case says.
  struct TCase {
    const char* Name;
    const char* Deleted;  // null: the tree is cleared
    std::function<void(TTreeNodes*, TTreeNode*)> OnA1;
    Strings Told;
    std::string Left;  // the tree as text
  };
  auto Find = [](TTreeNodes* N, const std::string& Text) {
    for (TTreeNode* P = N->GetFirstNode(); P; P = P->GetNext())
      if (P->Text() == Text) return P;
    return static_cast<TTreeNode*>(nullptr);
  };
  const TCase Cases[] = {
      {"a1's handler clears the tree while a1 is deleted", "a1",
       [](TTreeNodes* N, TTreeNode*) { N->Clear(); }, {"a", "a1", "a2", "b", "c", "root"}, ""},
      {"a1's handler clears the tree while its grandparent is deleted", "root",
       [](TTreeNodes* N, TTreeNode*) { N->Clear(); }, {"a", "a1", "a2", "b", "c", "root"}, ""},
      {"a1's handler deletes its parent", "a1",
       [&](TTreeNodes* N, TTreeNode*) { N->Delete(Find(N, "a")); }, {"a", "a1", "a2"},
       "root\r\n\tb\r\nc\r\n"},
      {"a1's handler deletes a1 again", "a1", [](TTreeNodes*, TTreeNode* Node) { Node->Delete(); }, {"a1"},
       "root\r\n\ta\r\n\t\ta2\r\n\tb\r\nc\r\n"},
      {"a1's handler deletes its parent's children", "a",
       [](TTreeNodes*, TTreeNode* Node) { Node->Parent()->DeleteChildren(); }, {"a", "a1", "a2"},
       "root\r\n\tb\r\nc\r\n"},
      {"clearing, a1's handler clears again", nullptr, [](TTreeNodes* N, TTreeNode*) { N->Clear(); },
       {"a", "a1", "a2", "b", "c", "root"}, ""},
  };
  for (const TCase& C : Cases) {
    auto* T = Put<TTreeView>();
    TTreeNodes* N = T->Items();
    TTreeNode* Root = N->Add(nullptr, "root");
    TTreeNode* A = N->AddChild(Root, "a");
    N->AddChild(A, "a1");
    N->AddChild(A, "a2");
    N->AddChild(Root, "b");
    N->Add(nullptr, "c");
    Root->Expand(true);
    T->SetSelected(Find(N, "a1"));
    Strings Told;
    T->OnDeletion = [&](TObject*, TTreeNode* Node) {
      Told.push_back(Node->Text());
      if (Node->Text() == "a1") C.OnA1(N, Node);
    };
    if (C.Deleted) N->Delete(Find(N, C.Deleted));
    else N->Clear();
    EXPECT_EQ(Sorted(Told), C.Told) << C.Name;
    EXPECT_EQ(N->TextOf(), C.Left) << C.Name;
    // What the view still points at is a node of the tree.
    if (TTreeNode* S = T->Selected()) EXPECT_EQ(Find(N, S->Text()), S) << C.Name;
    T->Repaint();
    T->OnDeletion = nullptr;
    delete T;
  }
}

}  // namespace
}  // namespace qw::test
