// Components freed at awkward moments: while a menu loop shows their items, from a handler that a
// shortcut runs, between a form's release and the message that frees it, during another form's
// modal loop; and references to freed components that must become nil. Run under the address
// sanitizer, a fault here shows as a use of freed memory.
#include <functional>
#include <memory>

#include "support/FormTestKit.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"
#include "platform/Input.h"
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

TEST_F(Lifetime, AReferenceToAFreedComponentBecomesNil) {
  // The referenced component has another owner than the one holding the reference, so only its
  // free notification can tell.
  struct TCase {
    const char* Name;
    std::function<TComponent*(TForm*, TComponent*)> Link;  // makes the referenced component
    std::function<TComponent*(TForm*)> Reference;
  };
  static TControl* Held;
  const TCase Cases[] = {
      {"a control's popup menu",
       [](TForm* F, TComponent* O) {
         auto* M = new TPopupMenu(O);
         auto* B = new TButton(F);
         B->SetParent(F);
         B->SetPopupMenu(M);
         Held = B;
         return M;
       },
       [](TForm*) -> TComponent* { return Held->PopupMenu(); }},
      {"a popup menu's popup component",
       [](TForm* F, TComponent* O) {
         auto* M = new TPopupMenu(F);
         auto* B = new TButton(O);
         B->SetParent(F);
         M->SetPopupComponent(B);
         Held = nullptr;
         F->SetPopupMenu(M);
         return B;
       },
       [](TForm* F) -> TComponent* { return F->PopupMenu()->PopupComponent(); }},
      {"a control's action",
       [](TForm* F, TComponent* O) {
         auto* A = new TAction(O);
         auto* B = new TButton(F);
         B->SetParent(F);
         B->SetAction(A);
         Held = B;
         return A;
       },
       [](TForm*) -> TComponent* { return Held->Action(); }},
      {"a form's menu",
       [](TForm* F, TComponent* O) {
         auto* M = new TMainMenu(O);
         AddItem(M->Items(), "&File");
         F->SetMenu(M);
         return M;
       },
       [](TForm* F) -> TComponent* { return F->Menu(); }},
      {"a label's focus control",
       [](TForm* F, TComponent* O) {
         auto* E = new TEdit(O);
         E->SetParent(F);
         auto* L = new TLabel(F);
         L->SetParent(F);
         L->SetFocusControl(E);
         Held = L;
         return E;
       },
       [](TForm*) -> TComponent* { return static_cast<TLabel*>(Held)->FocusControl(); }},
  };
  for (const TCase& C : Cases) {
    TForm* F = NewForm();
    auto Other = std::make_unique<TComponent>(nullptr);
    TComponent* Target = C.Link(F, Other.get());
    F->Show();
    Pump();
    ASSERT_EQ(C.Reference(F), Target) << C.Name;
    Free(Target);
    EXPECT_EQ(C.Reference(F), nullptr) << C.Name;
    F->Repaint();
    Free(F);
  }
}

TEST_F(Lifetime, ChildControlsGoWithTheirParent) {
  TComponent Owner(nullptr);
  auto* Panel = new TPanel(&Owner);
  auto* Inner = new TPanel(&Owner);
  Inner->SetParent(Panel);
  (new TLabel(&Owner))->SetParent(Inner);
  auto* Edit = new TEdit(&Owner);
  Edit->SetParent(Panel);
  auto* Kept = new TLabel(&Owner);  // never parented
  Free(Panel);
  ASSERT_EQ(Owner.ComponentCount(), 1) << "the children, grandchildren included, left their owner";
  EXPECT_EQ(Owner.Components(0), Kept);
}

TEST_F(Lifetime, AControlIsNeverInsideItselfAndControlsNestAtMostMaxNestingDeep) {
  TForm* F = NewForm();
  auto* Outer = new TPanel(F);
  Outer->SetParent(F);
  auto* Inner = new TPanel(F);
  Inner->SetParent(Outer);
  // Inside itself or one of its own controls, a control would be its own ancestor.
  EXPECT_THROW(Outer->SetParent(Inner), EInvalidOperation);
  EXPECT_THROW(F->SetParent(Inner), EInvalidOperation);
  EXPECT_THROW(Inner->InsertControl(Outer), EInvalidOperation);
  EXPECT_THROW(Outer->InsertControl(Outer), EInvalidOperation);
  EXPECT_EQ(Outer->Parent(), F) << "a refused parent leaves the control where it was";
  EXPECT_EQ(Inner->Parent(), Outer);
  // A chain as deep as allowed shows and is freed; one level more is refused.
  TWinControl* Last = Inner;
  for (Integer Depth = 3; Depth < TWinControl::MaxNesting; ++Depth) {
    auto* P = new TPanel(F);
    P->SetParent(Last);
    Last = P;
  }
  auto* Extra = new TLabel(F);
  EXPECT_THROW(Extra->SetParent(Last), EInvalidOperation);
  EXPECT_EQ(Extra->Parent(), nullptr);
  Extra->SetParent(Last->Parent());
  // A control brings the levels it holds.
  auto* Holder = new TPanel(F);
  (new TPanel(F))->SetParent(Holder);
  EXPECT_THROW(Holder->SetParent(Last->Parent()), EInvalidOperation);
  F->Show();
  EXPECT_TRUE(Last->HandleAllocated());
  Free(F);
}

TEST_F(Lifetime, AnActionMayFreeItselfWithItsOwnerWhenItRuns) {
  // A document's action closes the document, which owns it, from a button of another form.
  TForm* F = NewForm();
  auto* Button = new TButton(F);
  Button->SetParent(F);
  auto* Document = new TComponent(nullptr);
  auto* Close = new TAction(Document);
  Close->SetOnExecute(TNotifyEvent([&Document](TObject*) { FreeAndNil(Document); }));
  Button->SetAction(Close);
  F->Show();
  Pump();
  InjectClick(mbLeft, Centre(Button));
  Pump();
  EXPECT_EQ(Document, nullptr);
  EXPECT_EQ(Button->Action(), nullptr);
  Free(F);
}

TEST_F(Lifetime, ASplitterLetsGoOfAControlFreedWhileItIsDragged) {
  TForm* F = NewForm();
  auto* Side = new TPanel(F);
  Side->SetParent(F);
  Side->SetAlign(alLeft);
  Side->SetWidth(80);
  auto* Splitter = new TSplitter(F);
  Splitter->SetParent(F);
  Splitter->SetLeft(100);
  bool Moved = false;
  Splitter->OnMoved = TNotifyEvent([&Moved](TObject*) { Moved = true; });
  F->Show();
  Pump();
  TPoint P = Centre(Splitter);
  InjectMouseMove(P);
  InjectMouseDown(mbLeft, P);
  Pump();
  Free(Side);
  InjectMouseMove({P.X + 20, P.Y});
  InjectMouseUp(mbLeft, {P.X + 20, P.Y});
  Pump();
  EXPECT_TRUE(Moved);
  Free(F);
}

TEST_F(Lifetime, AMenuLoopOutlivesTheFormOrTheItemsItShows) {
  // As the menu opens (a right click on the form, a key on its bar), its form is released, or a
  // timer fills the menu anew; then the pointer moves over the old item and clicks it. The
  // released form goes once the loop is over; a loop whose items are freed ends.
  struct TCase {
    bool ByBar, ByTimer;
  };
  for (TCase C : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    std::string Name = std::string(C.ByBar ? "bar" : "popup") + (C.ByTimer ? ", refilled" : ", released");
    TForm* F = NewForm();
    bool Clicked = false;
    TNotifyEvent Click([&Clicked](TObject*) { Clicked = true; });
    TMenuItem* Parent;
    TPopupMenu* Popup = nullptr;
    TMenuItem* Opening = nullptr;
    if (C.ByBar) {
      auto* Main = new TMainMenu(F);
      Opening = Parent = AddItem(Main->Items(), "&File");
      F->SetMenu(Main);
    } else {
      Popup = new TPopupMenu(F);
      Parent = Popup->Items();
      F->SetPopupMenu(Popup);
    }
    TMenuItem* Item = AddItem(Parent, "&Open", Click);
    F->Show();
    Pump();
    TPoint At = Centre(F);
    TPoint O = F->ClientToScreen({0, 0});
    TRect R = MenuItemScreenRect(Item, C.ByBar ? TPoint(O.X, O.Y) : At);
    ASSERT_FALSE(R.IsEmpty()) << Name;
    auto ClickTheItem = [R] {
      InjectMouseMove(CentreOf(R));
      InjectClick(mbLeft, CentreOf(R));
      InjectKeyStroke(VK_ESCAPE);
      InjectKeyStroke(VK_ESCAPE);
    };
    auto* Timer = new TTimer(F);
    Timer->SetEnabled(false);
    Timer->SetInterval(1);
    Timer->SetOnTimer(TNotifyEvent([&](TObject*) {
      Timer->SetEnabled(false);
      Parent->Clear();
      AddItem(Parent, "&Open", Click);
      ClickTheItem();
    }));
    TNotifyEvent Opened([&](TObject*) {
      if (C.ByTimer) {
        Timer->SetEnabled(true);
        return;
      }
      F->Release();
      ClickTheItem();
    });
    if (C.ByBar) {
      Opening->OnClick = Opened;
      InjectKeyStroke('F', false, false, true);
    } else {
      Popup->OnPopup = Opened;
      InjectClick(mbRight, At);
    }
    Pump();
    EXPECT_FALSE(Clicked) << Name;
    EXPECT_EQ(Screen->CustomFormCount(), C.ByTimer ? 1 : 0) << Name;
    if (C.ByTimer) Free(F);
  }
}

TEST_F(Lifetime, AShortcutsHandlersMayFreeTheItemOrTheFocusedControl) {
  // A list of recent files is filled anew as its menu opens (a shortcut clicks the parents too)
  // and as one of them is clicked; another item frees the control that has the focus and got the
  // key.
  TForm* F = NewForm();
  auto* Edit = new TEdit(F);
  Edit->SetParent(F);
  auto* Menu = new TMainMenu(F);
  TMenuItem* Recent = AddItem(Menu->Items(), "&Recent");
  Integer Filled = 0, Opened = 0;
  std::function<void()> Fill = [&] {
    Recent->Clear();
    AddItem(Recent, "&1 a.pas", TNotifyEvent([&](TObject*) {
              ++Opened;
              Fill();
            }))
        ->SetShortCut(ShortCut('R', {ssCtrl}));
    AddItem(Recent, "&Close edit", TNotifyEvent([&Edit](TObject*) { FreeAndNil(Edit); }))
        ->SetShortCut(ShortCut('E', {ssCtrl}));
    ++Filled;
  };
  Fill();
  Recent->OnClick = TNotifyEvent([&](TObject*) { Fill(); });
  F->SetMenu(Menu);
  F->Show();
  Edit->SetFocus();
  Pump();
  InjectKeyStroke('R', false, true);
  Pump();
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Filled, 3) << "once as the menu opens, once by the item";
  InjectKeyStroke('E', false, true);
  Pump();
  EXPECT_EQ(Edit, nullptr);
  EXPECT_EQ(F->ActiveControl(), nullptr);
  Free(F);
}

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
