// Docking: controls docked into a dock site with a dock tree, side by side or one above the
// other with a grabber above each, floated out again, refused by the site's OnUnDock, and the
// tree kept in a stream.
#include <memory>

#include "base/Streams.h"
#include "support/FormTestKit.h"
#include "ui/Docking.h"
#include "ui/ExtCtrls.h"

namespace qw::test {
namespace {

constexpr Integer G = TDockTree::cGrabberSize;

class Docking : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(100, 100, 400, 300);
    Site = NewPanel("Site", F.get());
    Site->SetBounds(0, 0, 200, 100);
    Site->SetUseDockManager(true);
    Site->SetDockSite(true);
    A = NewPanel("A", F.get());
    B = NewPanel("B", F.get());
    C = NewPanel("C", F.get());
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  TPanel* NewPanel(const char* Name, TWinControl* Parent) {
    auto* P = new TPanel(F.get());
    P->SetName(Name);
    P->SetBevelOuter(bvNone);
    P->SetParent(Parent);
    P->SetBounds(250, 10, 50, 40);
    return P;
  }
  std::unique_ptr<TForm> F;
  TPanel *Site = nullptr, *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(Docking, TheTreeLaysDockedControlsOutInZones) {
  ASSERT_NE(Site->DockManager(), nullptr);
  ASSERT_TRUE(A->ManualDock(Site));
  EXPECT_EQ(A->HostDockSite(), Site);
  EXPECT_EQ(A->Parent(), Site);
  EXPECT_EQ(A->BoundsRect(), TRect(0, G, 200, 100));
  // B to the right of A: side by side, half each.
  ASSERT_TRUE(B->ManualDock(Site, A, alRight));
  EXPECT_EQ(A->BoundsRect(), TRect(0, G, 100, 100));
  EXPECT_EQ(B->BoundsRect(), TRect(100, G, 200, 100));
  // C above B: B's column splits in two.
  ASSERT_TRUE(C->ManualDock(Site, B, alTop));
  EXPECT_EQ(C->BoundsRect(), TRect(100, G, 200, 50));
  EXPECT_EQ(B->BoundsRect(), TRect(100, 50 + G, 200, 100));
  EXPECT_EQ(Site->DockClientCount(), 3);
  EXPECT_EQ(Site->DockClients(2), C);
  EXPECT_THROW(Site->DockClients(3), EListError);
  // The zones as the tree keeps them.
  auto* Tree = dynamic_cast<TDockTree*>(Site->DockManager());
  ASSERT_NE(Tree, nullptr);
  TDockZone* Top = Tree->TopZone();
  EXPECT_EQ(Top->Orientation(), doVertical);
  EXPECT_EQ(Top->ChildCount(), 2);
  TDockZone* Right = Top->Children(1);
  EXPECT_EQ(Right->Orientation(), doHorizontal);
  EXPECT_EQ(Right->FirstVisibleChild()->ChildControl(), C);
  EXPECT_EQ(Right->FirstVisibleChild()->NextVisible()->ChildControl(), B);
  EXPECT_EQ(Right->LimitBegin(), 100);
  EXPECT_EQ(Right->LimitSize(), 100);
  // A hidden control leaves its zone to its neighbours.
  C->SetVisible(false);
  Tree->ResetBounds(true);
  EXPECT_EQ(Right->VisibleChildCount(), 1);
  EXPECT_EQ(B->BoundsRect(), TRect(100, G, 200, 100));
  C->SetVisible(true);
  // Moving a zone's limit moves the border between it and the next.
  Top->Children(0)->ExpandZoneLimit(60);
  Tree->ResetBounds(false);
  EXPECT_EQ(A->BoundsRect(), TRect(0, G, 60, 100));
  EXPECT_EQ(C->Left(), 60);
  // The grabber is the hit for the control's caption area.
  Integer Flag = 0;
  EXPECT_EQ(Tree->HitTest({10, 3}, Flag), A);
  EXPECT_EQ(Flag, Integer(HTCAPTION));
  EXPECT_EQ(Tree->HitTest({10, 40}, Flag), A);
  EXPECT_EQ(Flag, Integer(HTCLIENT));
}

TEST_F(Docking, FloatingAndRefusingToLetGo) {
  ASSERT_TRUE(A->ManualDock(Site));
  ASSERT_TRUE(B->ManualDock(Site, A, alBottom));
  EXPECT_EQ(A->BoundsRect(), TRect(0, G, 200, 50));
  // The site may refuse.
  bool Allow = false;
  TControl* Asked = nullptr;
  Site->OnUnDock = [&](TObject*, TControl* Client, TWinControl*, bool& Allowed) {
    Asked = Client;
    Allowed = Allow;
  };
  EXPECT_FALSE(B->ManualDock(nullptr));
  EXPECT_EQ(Asked, B);
  EXPECT_EQ(B->HostDockSite(), Site);
  // Floated, the control leaves the site and its neighbour takes the whole of it.
  Allow = true;
  EXPECT_TRUE(B->ManualFloat({300, 300, 350, 340}));
  EXPECT_EQ(B->HostDockSite(), nullptr);
  EXPECT_EQ(B->Parent(), nullptr);
  EXPECT_TRUE(B->Floating());
  EXPECT_EQ(B->BoundsRect(), TRect(300, 300, 350, 340));
  EXPECT_EQ(Site->DockClientCount(), 1);
  EXPECT_EQ(A->BoundsRect(), TRect(0, G, 200, 100));
  // A docked control freed leaves the site's list and tree.
  delete A;
  A = nullptr;
  EXPECT_EQ(Site->DockClientCount(), 0);
  delete B;
  B = nullptr;
}

TEST_F(Docking, TheTreeTravelsInAStream) {
  ASSERT_TRUE(A->ManualDock(Site));
  ASSERT_TRUE(B->ManualDock(Site, A, alLeft));
  TMemoryStream Saved;
  Site->DockManager()->SaveToStream(&Saved);
  // A new tree over the same site reads the layout back: B left of A.
  ComPtr<IDockManager> Fresh(new TDockTree(Site));
  Saved.SetPosition(0);
  Fresh->LoadFromStream(&Saved);
  Site->SetDockManager(Fresh.Get());
  Fresh->ResetBounds(false);
  EXPECT_EQ(B->BoundsRect(), TRect(0, G, 100, 100));
  EXPECT_EQ(A->BoundsRect(), TRect(100, G, 200, 100));
  // What is not a saved tree is refused, and the tree stays as it was.
  TMemoryStream Junk;
  const char Bytes[] = "not a dock tree at all";
  Junk.WriteBuffer(Bytes, sizeof Bytes);
  Junk.SetPosition(0);
  EXPECT_THROW(Fresh->LoadFromStream(&Junk), EReadError);
  TRect R;
  Fresh->GetControlBounds(A, R);
  EXPECT_EQ(R, TRect(100, 0, 200, 100));
}

TEST_F(Docking, TheDockFrameKeepsThePointerInsideAndIsErasedWhereItWasDrawn) {
  TDragDockObject D;
  D.DragPos = {100, 100};
  struct TCase {
    TRect Dock, Moved;
  };
  const TCase Cases[] = {
      {{90, 90, 140, 130}, {90, 90, 140, 130}},      // the pointer is inside: it stays
      {{120, 110, 170, 150}, {100, 100, 150, 140}},  // beyond the pointer: moved to it
      {{10, 95, 60, 135}, {100, 95, 150, 135}},
  };
  for (const TCase& C : Cases) {
    D.DockRect = C.Dock;
    D.AdjustDockRect(D.DockRect);
    EXPECT_EQ(D.DockRect, C.Moved);
  }
  // The frame drawn is remembered; moved, the old one goes first.
  D.DrawDragDockImage();
  EXPECT_EQ(D.EraseDockRect, Cases[2].Moved);
  D.DockRect = {0, 0, 30, 30};
  D.DrawDragDockImage();
  EXPECT_EQ(D.EraseDockRect, TRect(0, 0, 30, 30));
  D.EraseDragDockImage();
  D.EraseDragDockImage();  // nothing shown: nothing to erase
  EXPECT_EQ(D.FrameWidth(), 4);
  EXPECT_TRUE(D.EraseWhenMoving());
}

}  // namespace
}  // namespace qw::test
