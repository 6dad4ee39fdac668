// Drag objects an OnStartDrag handler hands out: the Ex kinds die with the drag, the others stay
// with whoever made them; a control's drag object passes the end of the drag to its control.
#include <memory>

#include "support/FormTestKit.h"
#include "platform/Input.h"
#include "ui/Docking.h"
#include "ui/ExtCtrls.h"

namespace qw::test {
namespace {

int gFreed = 0;
/// Drag objects that count their ends.
template <class Base>
struct TCounted : Base {
  using Base::Base;
  ~TCounted() override { ++gFreed; }
};

class DragObjects : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    Panel = new TPanel(F.get());
    Panel->SetParent(F.get());
    F->Show();
    Pump();
    gFreed = 0;
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  /// A drag of the panel with Obj as its drag object, ended without a drop.
  void DragWith(TDragObject* Obj) {
    Panel->OnStartDrag = [Obj](TObject*, TDragObject*& DragObject) { DragObject = Obj; };
    Panel->BeginDrag(true);
    Panel->EndDrag(false);
  }
  std::unique_ptr<TForm> F;
  TPanel* Panel = nullptr;
};

TEST_F(DragObjects, TheExKindsDieWithTheDrag) {
  DragWith(new TCounted<TDragObjectEx>);
  DragWith(new TCounted<TDragControlObjectEx>(Panel));
  DragWith(new TCounted<TDragDockObjectEx>);
  EXPECT_EQ(gFreed, 3);
  TCounted<TDragControlObject> Kept(Panel);
  DragWith(&Kept);
  EXPECT_EQ(gFreed, 3);
  EXPECT_EQ(Kept.Control, Panel);
}

TEST_F(DragObjects, AControlsDragObjectEndsTheDragOfItsControl) {
  TObject* EndedOver = Panel;
  Integer EndX = 0;
  Panel->OnEndDrag = [&](TObject*, TObject* Target, Integer X, Integer) {
    EndedOver = Target;
    EndX = X;
  };
  TDragControlObject Obj(Panel);
  Obj.EndDrag(nullptr, 12, 3);
  EXPECT_EQ(EndedOver, nullptr);
  EXPECT_EQ(EndX, 12);
}

// While a drag lasts, the window with the mouse hands its messages to the drag object: the left
// button drops on the target under the pointer, Esc (and the right button when it cancels) ends
// the drag without a drop.
TEST_F(DragObjects, TheDragObjectHandlesTheDragsMessages) {
  auto* Target = new TPanel(F.get());
  Target->SetParent(F.get());
  Target->SetBounds(120, 10, 60, 40);
  Panel->SetBounds(0, 0, 100, 80);
  TObject* Dropped = nullptr;
  Target->OnDragOver = [](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; };
  Target->OnDragDrop = [&](TObject*, TObject* Source, Integer, Integer) { Dropped = Source; };
  struct TCase {
    UINT Msg;
    WPARAM Key;
    bool RightClickCancels, Ends, Cancels;
  };
  const TCase Cases[] = {
      {WM_LBUTTONUP, 0, false, true, false},
      {WM_KEYDOWN, VK_ESCAPE, false, true, true},
      {WM_RBUTTONUP, 0, true, true, true},
      {WM_RBUTTONUP, 0, false, false, false},
      {WM_KEYDOWN, WPARAM('A'), false, false, false},
  };
  for (const TCase& C : Cases) {
    Dropped = nullptr;
    TDragControlObject Obj(Panel);
    Obj.RightClickCancels = C.RightClickCancels;
    Panel->OnStartDrag = [&Obj](TObject*, TDragObject*& DragObject) { DragObject = &Obj; };
    SetCursorPos(At(Panel, {25, 20}).X, At(Panel, {25, 20}).Y);
    Panel->BeginDrag(true);
    ASSERT_EQ(ActiveDragObject(), &Obj);
    EXPECT_NE(Obj.DragHandle, HWND(0));
    EXPECT_DOUBLE_EQ(Obj.MouseDeltaX, 0.25);
    EXPECT_DOUBLE_EQ(Obj.MouseDeltaY, 0.25);
    // The pointer moves over the target, in the client coordinates of the drag's window.
    TPoint P = At(Target, {10, 5});
    ScreenToClient(Obj.DragHandle, &P);
    const LPARAM Pos = MAKELPARAM(P.X, P.Y);
    TMessage Move{WM_MOUSEMOVE, 0, Pos, 0};
    Obj.WndProc(Move);
    EXPECT_EQ(Obj.DragTarget, Target);
    EXPECT_EQ(Obj.DragTargetPos, TPoint(10, 5));
    TMessage M{C.Msg, C.Key, Pos, 0};
    Obj.WndProc(M);
    EXPECT_EQ(DragActive(), !C.Ends) << C.Msg;
    EXPECT_EQ(Obj.Cancelling, C.Cancels) << C.Msg;
    EXPECT_EQ(Dropped, C.Ends && !C.Cancels ? Panel : nullptr) << C.Msg;
    Panel->EndDrag(false);
  }
}

TEST_F(DragObjects, CursorsNamesAndCopies) {
  Panel->SetDragCursor(crHandPoint);
  TDragObject Plain;
  TDragControlObject OfPanel(Panel);
  TDragDockObject Dock;
  struct TCase {
    TDragObject* Obj;
    TCursor Accepted, Refused;
    const char* Name;
  } Cases[] = {{&Plain, crDrag, crNoDrop, "TDragObject"},
               {&OfPanel, crHandPoint, crNoDrop, "TDragControlObject"},
               {&Dock, crDefault, crDefault, "TDragDockObject"}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(C.Obj->GetDragCursor(true, 0, 0), C.Accepted) << C.Name;
    EXPECT_EQ(C.Obj->GetDragCursor(false, 0, 0), C.Refused) << C.Name;
    EXPECT_EQ(C.Obj->GetName(), C.Name);
    EXPECT_EQ(C.Obj->GetDragImages(), nullptr);
  }
  EXPECT_NE(Plain.Instance(), nullptr);
  OfPanel.DragTarget = Panel;
  OfPanel.DragTargetPos = {3, 4};
  OfPanel.MouseDeltaX = 0.5;
  OfPanel.Cancelling = true;
  Plain.Assign(&OfPanel);
  EXPECT_EQ(Plain.Control, Panel);
  EXPECT_EQ(Plain.DragTarget, Panel);
  EXPECT_EQ(Plain.DragTargetPos, TPoint(3, 4));
  EXPECT_DOUBLE_EQ(Plain.MouseDeltaX, 0.5);
  EXPECT_TRUE(Plain.Cancelling);
  // Messages reach only the object of the drag in progress.
  TMessage Up{WM_LBUTTONUP, 0, 0, 0};
  Plain.WndProc(Up);
  EXPECT_FALSE(Plain.Dropped);
}

}  // namespace
}  // namespace qw::test
