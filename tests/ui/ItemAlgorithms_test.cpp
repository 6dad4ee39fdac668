// The native algorithms of list views and tree views that run handlers while they work: sorts whose
// compare handler raises or answers at random, walks of a tree whose expand and collapse handlers
// add or delete nodes, and trees far deeper than the native stack. The items stay whole, each node
// is where its index says, and nothing deleted is touched.
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

class ItemAlgorithms : public OneFormTest {
protected:
  template <class T>
  T* Put() {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(0, 0, 200, 200);
    return C;
  }
  /// The tree's nodes in order, each checked against what the tree says of it: its index among
  /// its siblings, its place in Items, the count.
  static Strings CheckedNodes(TTreeNodes* Items) {
    Strings Texts;
    Integer At = 0;
    for (TTreeNode* N = Items->GetFirstNode(); N && At <= 1000; N = N->GetNext(), ++At) {
      Texts.push_back(N->Text());
      const Integer Siblings = N->Parent() ? N->Parent()->Count() : 0;
      EXPECT_TRUE(N->Parent() ? N->Parent()->Item(N->Index()) == N : N->Index() >= 0) << N->Text();
      EXPECT_TRUE(N->Parent() == nullptr || N->Index() < Siblings) << N->Text();
      EXPECT_EQ(Items->Item(At), N) << N->Text();
    }
    EXPECT_EQ(Items->Count(), At);
    // Back to front as well: the walk steps back from the node asked for last.
    for (Integer I = At - 1; I >= 0; --I) EXPECT_EQ(Items->Item(I)->Text(), Texts[size_t(I)]);
    return Texts;
  }
};

TEST_F(ItemAlgorithms, ASortWhoseCompareHandlerRaisesOrAnswersAtRandomLeavesTheItemsWhole) {
  // 40 items n39 .. n0; the handler raises at a call, or answers at random every time.
  struct TCase {
    const char* Name;
    Integer RaiseAt;  // 0: never
    bool Random;
  };
  const TCase Cases[] = {{"raises at the first call", 1, false},
                         {"raises part-way", 60, false},
                         {"raises near the end", 150, false},
                         {"answers at random", 0, true}};
  for (const TCase& C : Cases) {
    std::mt19937 Random(7);
    Integer Calls = 0;
    auto Answer = [&](const AnsiString& A, const AnsiString& B) {
      if (++Calls == C.RaiseAt) throw Exception("compare failed");
      return C.Random ? Integer(Random() % 3) - 1 : Integer(A < B ? -1 : A == B ? 0 : 1);
    };
    Strings Before;
    for (Integer I = 39; I >= 0; --I) Before.push_back("n" + std::to_string(I));

    auto* L = Put<TListView>();
    for (const std::string& S : Before) L->Items()->Add()->SetCaption(S);
    L->OnCompare = [&](TObject*, TListItem* A, TListItem* B, Integer, Integer& R) { R = Answer(A->Caption(), B->Caption()); };
    if (C.RaiseAt) EXPECT_THROW(L->AlphaSort(), Exception) << C.Name;
    else L->AlphaSort();
    Strings Items;
    for (Integer I = 0; I < L->Items()->Count(); ++I) Items.push_back(L->Items()->Item(I)->Caption());
    if (C.RaiseAt) EXPECT_EQ(Items, Before) << C.Name;
    EXPECT_EQ(std::set<std::string>(Items.begin(), Items.end()).size(), Before.size()) << C.Name;
    delete L;

    Calls = 0;
    auto* T = Put<TTreeView>();
    TTreeNode* P = T->Items()->Add(nullptr, "p");
    for (const std::string& S : Before) T->Items()->AddChild(P, S);
    T->OnCompare = [&](TObject*, TTreeNode* A, TTreeNode* B, Integer, Integer& R) { R = Answer(A->Text(), B->Text()); };
    if (C.RaiseAt) EXPECT_THROW(T->AlphaSort(true), Exception) << C.Name;
    else T->AlphaSort(true);
    Strings Nodes = CheckedNodes(T->Items());
    ASSERT_EQ(Nodes.size(), Before.size() + 1) << C.Name;
    if (C.RaiseAt) EXPECT_EQ(Strings(Nodes.begin() + 1, Nodes.end()), Before) << C.Name;
    EXPECT_EQ(std::set<std::string>(Nodes.begin(), Nodes.end()).size(), Before.size() + 1) << C.Name;
    delete T;
  }
}

TEST_F(ItemAlgorithms, EachNodeKnowsItsPlaceAsNodesComeGoMoveAndAreSorted) {
  auto* T = Put<TTreeView>();
  TTreeNodes* N = T->Items();
  TTreeNode* A = N->Add(nullptr, "a");
  TTreeNode* C = N->Add(nullptr, "c");
  N->Insert(C, "b");
  N->AddFirst(A, "0");
  TTreeNode* C2 = N->AddChild(C, "c2");
  N->AddChildFirst(C, "c1");
  N->Insert(C2, "c15");
  EXPECT_EQ(CheckedNodes(N), (Strings{"0", "a", "b", "c", "c1", "c15", "c2"}));
  C2->MoveTo(A, naAddChild);
  N->Item(1)->getNextSibling()->Delete();  // b
  EXPECT_EQ(CheckedNodes(N), (Strings{"0", "a", "c2", "c", "c1", "c15"}));
  T->SetSortType(stText);
  N->Add(nullptr, "1");
  N->Item(5)->SetText("c3");  // c1
  EXPECT_EQ(CheckedNodes(N), (Strings{"0", "1", "a", "c2", "c", "c15", "c3"}));
  EXPECT_EQ(N->Item(6)->getPrevSibling()->Text(), "c15");
  EXPECT_EQ(N->Item(2)->getNextSibling()->Text(), "c");
  EXPECT_EQ(N->Item(3)->getNextSibling(), nullptr);
  EXPECT_THROW(N->Item(7), Exception);
  EXPECT_THROW(N->Item(-1), Exception);
}

TEST_F(ItemAlgorithms, ExpandAndCollapseWalksSurviveHandlersThatChangeTheTree) {
  // root { a { a1 { a11 } }, b { b1 } }, c; the case walks the tree while a handler, told of the
  // node named, does what the case says; each node a walk comes to is told once.
  struct TCase {
    const char* Name;
    std::function<void(TTreeView*)> Walk;
    bool Expanding;
    const char* At;
    std::function<void(TTreeNodes*, TTreeNode*)> Do;
    Strings Told;
    std::string Left;
  };
  auto Find = [](TTreeNodes* N, const std::string& Text) {
    for (TTreeNode* P = N->GetFirstNode(); P; P = P->GetNext())
      if (P->Text() == Text) return P;
    return static_cast<TTreeNode*>(nullptr);
  };
  const std::string All = "root\r\n\ta\r\n\t\ta1\r\n\t\t\ta11\r\n\tb\r\n\t\tb1\r\nc\r\n";
  auto FullExpand = [](TTreeView* T) { T->FullExpand(); };
  auto FullCollapse = [](TTreeView* T) { T->FullCollapse(); };
  auto ExpandRoot = [&](TTreeView* T) { Find(T->Items(), "root")->Expand(true); };
  auto CollapseRoot = [&](TTreeView* T) { Find(T->Items(), "root")->Collapse(true); };
  auto Clear = [](TTreeNodes* N, TTreeNode*) { N->Clear(); };
  auto DeleteIt = [](TTreeNodes*, TTreeNode* Node) { Node->Delete(); };
  auto DeleteParent = [](TTreeNodes*, TTreeNode* Node) { Node->Parent()->Delete(); };
  const TCase Cases[] = {
      {"full expand, a clears the tree", FullExpand, true, "a", Clear, {"root", "a"}, ""},
      {"full expand, a deletes itself", FullExpand, true, "a", DeleteIt, {"root", "a", "b"},
       "root\r\n\tb\r\n\t\tb1\r\nc\r\n"},
      {"full expand, a1 deletes its parent", FullExpand, true, "a1", DeleteParent, {"root", "a", "a1", "b"},
       "root\r\n\tb\r\n\t\tb1\r\nc\r\n"},
      {"expand under root, root deletes itself", ExpandRoot, true, "root", DeleteIt, {"root"}, "c\r\n"},
      {"expand under root, a adds a child to b", ExpandRoot, true, "a",
       [&](TTreeNodes* N, TTreeNode*) { N->AddChild(N->AddChild(Find(N, "b"), "b2"), "b21"); },
       {"root", "a", "a1", "b", "b2"}, "root\r\n\ta\r\n\t\ta1\r\n\t\t\ta11\r\n\tb\r\n\t\tb1\r\n\t\tb2\r\n\t\t\tb21\r\nc\r\n"},
      {"expand under root, a moves b away", ExpandRoot, true, "a",
       [&](TTreeNodes* N, TTreeNode*) { Find(N, "b")->MoveTo(Find(N, "c"), naAddChild); }, {"root", "a", "a1"},
       "root\r\n\ta\r\n\t\ta1\r\n\t\t\ta11\r\nc\r\n\tb\r\n\t\tb1\r\n"},
      {"full collapse, a1 clears the tree", FullCollapse, false, "a1", Clear, {"a1"}, ""},
      {"full collapse, a1 deletes its parent", FullCollapse, false, "a1", DeleteParent, {"a1", "b", "root"},
       "root\r\n\tb\r\n\t\tb1\r\nc\r\n"},
      {"collapse under root, b deletes root", CollapseRoot, false, "b", DeleteParent, {"a1", "a", "b"}, "c\r\n"},
  };
  for (const TCase& C : Cases) {
    auto* T = Put<TTreeView>();
    TTreeNodes* N = T->Items();
    TTreeNode* Root = N->Add(nullptr, "root");
    N->AddChild(N->AddChild(N->AddChild(Root, "a"), "a1"), "a11");
    N->AddChild(N->AddChild(Root, "b"), "b1");
    N->Add(nullptr, "c");
    ASSERT_EQ(N->TextOf(), All);
    // Selecting a11 shows it: the collapsing walks move the selection up as they go.
    if (!C.Expanding) T->SetSelected(Find(N, "a11"));
    if (!C.Expanding) T->FullExpand();
    Strings Told;
    auto Tell = [&](TObject*, TTreeNode* Node) {
      Told.push_back(Node->Text());
      if (Node->Text() == C.At) C.Do(N, Node);
    };
    if (C.Expanding) T->OnExpanded = Tell;
    else T->OnCollapsed = Tell;
    C.Walk(T);
    EXPECT_EQ(Told, C.Told) << C.Name;
    EXPECT_EQ(N->TextOf(), C.Left) << C.Name;
    CheckedNodes(N);
    if (TTreeNode* S = T->Selected()) EXPECT_EQ(Find(N, S->Text()), S) << C.Name;
    T->Repaint();
    T->OnExpanded = nullptr;
    T->OnCollapsed = nullptr;
    delete T;
  }
}

TEST_F(ItemAlgorithms, ATreeDeeperThanTheStackIsWalkedStreamedAndDeleted) {
  // Each node the child of the one before, as `P := Items.AddChild(P, ...)` in a loop makes.
  constexpr Integer Depth = 300000;
  auto* T = Put<TTreeView>();
  TTreeNodes* N = T->Items();
  TTreeNode* P = nullptr;
  for (Integer I = 0; I < Depth; ++I) P = N->AddChild(P, "n");
  EXPECT_EQ(N->Count(), Depth);
  N->GetFirstNode()->Expand(true);
  EXPECT_TRUE(P->IsVisible());
  T->FullCollapse();
  EXPECT_FALSE(N->GetFirstNode()->Expanded());
  // Through the binary form and back.
  auto* Copy = Put<TTreeView>();
  Copy->Items()->Assign(N);
  EXPECT_EQ(Copy->Items()->Count(), Depth);
  EXPECT_EQ(Copy->Items()->Item(Depth - 1)->Level(), Depth - 1);
  // Deleted node by node, each told to OnDeletion; the copy goes with its view.
  Integer Told = 0;
  T->OnDeletion = [&](TObject*, TTreeNode*) { ++Told; };
  N->Clear();
  EXPECT_EQ(Told, Depth);
  EXPECT_EQ(N->Count(), 0);
  delete Copy;
  delete T;
}

}  // namespace
}  // namespace qw::test
