// Drag objects an OnStartDrag handler hands out: the Ex kinds die with the drag, the others stay
// with whoever made them; a control's drag object passes the end of the drag to its control.
#include <memory>

#include "support/FormTestKit.h"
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

}  // namespace
}  // namespace qw::test
