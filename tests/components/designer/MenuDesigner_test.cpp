// The menu designer window on a designed form's main menu: items, submenus and separators are
// inserted where the selection is, captions and shortcuts are set, items are reordered (also by
// dragging one onto another) and deleted; each change is one step of the form's history, and the
// selected item is the form designer's selection.
#include <gtest/gtest.h>

#include "DesignerTestKit.h"
#include "components/designer/MenuDesignerForm.h"
#include "platform/Input.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class MenuDesigner : public DesignedFormTest {
protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Menu = static_cast<TMainMenu*>(Designer->InsertComponent(TMainMenu::StaticClass(), nullptr, {8, 8, 8, 8}));
    Doc().ClearHistory();
    Window = new TDCMenuDesigner(nullptr);
    Window->SetMenu(Menu, Designer.get());
    Window->Show();
    Pump();
  }
  void TearDown() override {
    Free(Window);
    DesignedFormTest::TearDown();
  }
  /// The menu as captions: "File(Open,-,Exit) Help".
  std::string Shape(TMenuItem* Item = nullptr) {
    Item = Item ? Item : Menu->Items();
    std::string S;
    for (Integer I = 0; I < Item->Count(); ++I) {
      if (I) S += Item == Menu->Items() ? " " : ",";
      S += Item->Items(I)->Caption();
      if (Item->Items(I)->Count()) S += "(" + Shape(Item->Items(I)) + ")";
    }
    return S;
  }
  void Caption(const char* Text) {
    Window->CaptionEdit()->SetText(Text);
    Window->ApplyCaption();
  }
  TMainMenu* Menu = nullptr;
  TDCMenuDesigner* Window = nullptr;
};

TEST_F(MenuDesigner, ItemsSubmenusAndSeparatorsAreMadeWhereTheSelectionIs) {
  TMenuItem* File = Window->InsertItem();
  ASSERT_TRUE(File);
  EXPECT_EQ(File->Owner(), Form) << "an item belongs to the form, so it is streamed and has a field";
  EXPECT_EQ(File->Name(), "MenuItem1");
  Caption("&File");
  Window->SelectItem(nullptr);
  Window->InsertItem();
  Caption("&Help");
  Window->SelectItem(File);
  Window->InsertSubmenu();
  Caption("&Open");
  Window->InsertItem();  // before Open
  Caption("&New");
  Window->SelectItem(nullptr);
  Window->SelectItem(File->Items(1));
  Window->InsertSeparator();
  EXPECT_EQ(Shape(), "&File(&New,-,&Open) &Help");
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{File->Items(1)}) << "the new item is selected";
  EXPECT_EQ(Window->MenuFolder()->Items()->Count(), 5);

  // Each insertion, with its place and caption, is one step.
  Designer->Undo();
  EXPECT_EQ(Shape(), "&File(&New,&Open) &Help");
  Designer->Undo();  // the caption
  Designer->Undo();  // the insertion before Open
  EXPECT_EQ(Shape(), "&File(&Open) &Help");
  Designer->Redo();
  EXPECT_EQ(Shape(), "&File(,&Open) &Help") << "back in its place";

  // The whole menu survives the form's text.
  const std::string Text = this->Text();
  EXPECT_NE(Text.find("object MenuItem1: TMenuItem"), std::string::npos) << Text;
}

TEST_F(MenuDesigner, ShortcutsReorderingAndDeleteAreStepsOfTheHistory) {
  TMenuItem* A = Window->InsertItem();
  Caption("A");
  Window->SelectItem(nullptr);
  Window->InsertItem();
  Caption("B");
  Window->SelectItem(nullptr);
  TMenuItem* C = Window->InsertItem();
  Caption("C");
  ASSERT_EQ(Shape(), "A B C");

  Window->SelectItem(A);
  Window->ShortCutEdit()->SetText("Ctrl+S");
  Window->ApplyShortCut();
  EXPECT_EQ(A->ShortCut(), TextToShortCut("Ctrl+S"));
  EXPECT_EQ(Window->ShortCutEdit()->Text(), ShortCutToText(A->ShortCut()));

  Window->MoveItem(1);
  EXPECT_EQ(Shape(), "B A C");
  Window->MoveItem(5);  // past the end: nothing
  EXPECT_EQ(Shape(), "B A C");

  // Dragging C onto B puts C in B's place.
  Pump();
  TTreeView* Tree = Window->MenuFolder();
  auto NodeAt = [&](TMenuItem* Item) {
    for (Integer I = 0; I < Tree->Items()->Count(); ++I)
      if (Tree->Items()->Item(I)->Data() == Item) {
        TRect R = Tree->Items()->Item(I)->DisplayRect(true);
        return Tree->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
      }
    return TPoint{};
  };
  const TPoint From = NodeAt(C), To = NodeAt(Menu->Items()->Items(0));
  InjectMouseMove(From);
  InjectMouseDown(mbLeft, From);
  Pump();
  InjectMouseMove(To);
  InjectMouseUp(mbLeft, To);
  Pump();
  EXPECT_EQ(Shape(), "C B A");

  Window->SelectItem(A);
  Window->DeleteItem();
  EXPECT_EQ(Shape(), "C B");
  Designer->Undo();
  EXPECT_EQ(Shape(), "C B A") << "the item comes back in its place";
  EXPECT_EQ(Menu->Items()->Items(2)->ShortCut(), TextToShortCut("Ctrl+S"));
  Designer->Undo();
  Designer->Undo();
  EXPECT_EQ(Shape(), "A B C");
  Designer->Undo();
  // The delete's undo made the item anew from the form text, so A itself is gone.
  EXPECT_EQ(Menu->Items()->Items(0)->ShortCut(), TShortCut(0));
  EXPECT_EQ(Window->MenuFolder()->Items()->Count(), 3) << "the tree follows undo";
}

TEST_F(MenuDesigner, AShortcutItCannotReadIsRefusedAndTheOldOneKept) {
  TMenuItem* A = Window->InsertItem();
  Caption("A");
  Window->ShortCutEdit()->SetText("Ctrl+S");
  Window->ApplyShortCut();
  ASSERT_EQ(A->ShortCut(), TextToShortCut("Ctrl+S"));
  Window->SelectItem(nullptr);
  TMenuItem* B = Window->InsertItem();
  Caption("B");
  const struct {
    TMenuItem* Item;
    const char* Typed;
    TShortCut Kept;
  } Cases[] = {{A, "Ctrl+Foo", TextToShortCut("Ctrl+S")}, {B, "Strg+S", 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Window->SelectItem(C.Item);
    const std::string Before = Text();
    TDialogScript Answers({TDialogAnswer{mrOk}});
    Window->ShortCutEdit()->SetText(C.Typed);
    Window->ApplyShortCut();
    ASSERT_EQ(Answers.Requests().size(), 1u) << "a message says why";
    EXPECT_NE(Answers.Requests()[0].Text.find(C.Typed), std::string::npos) << Answers.Requests()[0].Text;
    EXPECT_EQ(C.Item->ShortCut(), C.Kept);
    EXPECT_EQ(Window->ShortCutEdit()->Text(), C.Kept ? ShortCutToText(C.Kept) : AnsiString())
        << "the box shows the shortcut the item has";
    EXPECT_EQ(Text(), Before) << "nothing changed";
  }
}

TEST_F(MenuDesigner, TheWindowLetsGoOfADesignerThatGoesFirst) {
  Window->InsertItem();
  // A form document frees its designer before its form: the window must not call on it after.
  Designer.reset();
  EXPECT_EQ(Window->Menu(), nullptr);
  EXPECT_FALSE(Window->Visible());
  Window->SetMenu(nullptr, nullptr);
  Free(std::exchange(Window, nullptr));
}

TEST_F(MenuDesigner, AMenuFreedUnderTheWindowLeavesItEmpty) {
  Window->InsertItem();
  Designer->SelectComponent(Menu);
  Designer->DeleteSelection();
  EXPECT_EQ(Window->Menu(), nullptr);
  EXPECT_EQ(Window->MenuFolder()->Items()->Count(), 0);
  EXPECT_EQ(Window->InsertItem(), nullptr);
}

}  // namespace
}  // namespace qw::test
