// Components freed at awkward moments: while a menu loop shows their items, from a handler that a
// shortcut runs, between a form's release and the message that frees it, during another form's
// modal loop; and references to freed components that must become nil. Run under the address
// sanitizer, a fault here shows as a use of freed memory.
#include <functional>
#include <memory>

#include "FormTestKit.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"
#include "ui/Input.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class Lifetime : public FormTest {
protected:
  static TForm* NewForm(TPoint At = {100, 100}) {
    auto* F = new TForm(Application, 0);
    F->SetBounds(At.X, At.Y, 300, 200);
    return F;
  }
  static TMenuItem* AddItem(TMenuItem* Parent, const char* Caption, TNotifyEvent OnClick = {}) {
    auto* Item = new TMenuItem(Parent->Owner());
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    Parent->Add(Item);
    return Item;
  }
  static TPoint CentreOf(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
};

TEST_F(Lifetime, AFormReleasedBeforeItHasAWindowIsFreedOnce) {
  // Released twice, or freed by its owner before the message comes: nothing is freed twice.
  for (bool FreedFirst : {false, true}) {
    TForm* F = NewForm();
    bool Destroyed = false;
    F->OnDestroy = TNotifyEvent([&Destroyed](TObject*) { Destroyed = true; });
    F->Release();
    if (FreedFirst) Free(F);
    else F->Release();
    Pump();
    EXPECT_TRUE(Destroyed) << FreedFirst;
  }
}

TEST_F(Lifetime, AFormFreedDuringAnotherFormsModalLoopIsNotFocusedAgainAfterIt) {
  TForm* A = NewForm();
  A->Show();
  A->SetFocus();
  Pump();
  TForm* Modal = NewForm({200, 150});
  A->Release();
  PostMessage(Modal->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(Modal->ShowModal(), mrCancel);
  TForm* B = NewForm({300, 200});
  B->Show();
  B->SetFocus();
  Pump();
  EXPECT_EQ(Screen->ActiveCustomForm(), B);
  Free(Modal);
  Free(B);
}

}  // namespace
}  // namespace qw::test
