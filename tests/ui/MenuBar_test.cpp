// A form's main menu bar opened from the keyboard (Alt with a letter, F10, Alt alone) and with the
// mouse, answered through the input driver; and system colour changes reaching a form's controls.
#include <memory>

#include "support/FormTestKit.h"
#include "ui/ActnList.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

/// A form with "&File" (Open, Exit) and "&Edit" (Cut, Copy, Paste) on its bar, an edit that has
/// the focus, and an action on Alt+F; every click and the action are logged.
class MenuBar : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(100, 100, 400, 300);
    Edit = new TEdit(F.get());
    Edit->SetParent(F.get());
    Edit->SetBounds(10, 10, 200, 24);
    auto* Menu = new TMainMenu(F.get());
    File = Add(Menu->Items(), "&File");
    Open = Add(File, "&Open");
    Add(File, "E&xit");
    Add(Add(Menu->Items(), "&Edit"), {"Cu&t", "&Copy", "&Paste"});
    F->SetMenu(Menu);
    auto* Actions = new TActionList(F.get());
    AltF = new TAction(F.get());
    AltF->SetActionList(Actions);
    AltF->SetOnExecute(TNotifyEvent([this](TObject*) { Log.push_back("action"); }));
    F->Show();
    Edit->SetFocus();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }

  TMenuItem* Add(TMenuItem* Parent, const char* Caption) {
    auto* Item = new TMenuItem(F.get());
    Item->SetCaption(Caption);
    Item->OnClick = TNotifyEvent([this, Item](TObject*) { Log.push_back(StripHotkey(Item->Caption())); });
    Parent->Add(Item);
    return Item;
  }
  void Add(TMenuItem* Parent, std::initializer_list<const char*> Captions) {
    for (const char* C : Captions) Add(Parent, C);
  }

  /// The bar in screen coordinates: the band just above the client area.
  TRect Bar() const {
    TPoint O = F->ClientToScreen({0, 0});
    return {O.X, O.Y - MenuBarHeight(), O.X + F->ClientWidth(), O.Y};
  }

  std::unique_ptr<TForm> F;
  TEdit* Edit = nullptr;
  TMenuItem* File = nullptr;
  TMenuItem* Open = nullptr;
  TAction* AltF = nullptr;
  Strings Log;
};

/// A key of a case: a stroke, with Alt held when asked; VK_MENU alone is Alt pressed and released.
struct TKey {
  int Key;
  bool Alt = false;
};

TEST_F(MenuBar, TheKeyboardOpensTheBarAndTheMenuLoopAnswersIt) {
  struct TCase {
    const char* Name;
    std::vector<TKey> Keys;
    Strings Expected;
  };
  const TCase Cases[] = {
      {"Alt+E drops Edit with its first item selected", {{'E', true}, {VK_DOWN}, {VK_RETURN}}, {"Edit", "Copy"}},
      {"an accelerator in the dropped menu chooses its item", {{'E', true}, {'P'}}, {"Edit", "Paste"}},
      {"Escape goes back to the bar, where Down drops the menu again",
       {{'E', true}, {VK_ESCAPE}, {VK_DOWN}, {VK_RETURN}},
       {"Edit", "Edit", "Cut"}},
      {"Escape on the bar leaves the menu", {{'E', true}, {VK_ESCAPE}, {VK_ESCAPE}}, {"Edit"}},
      {"Right from the last bar item wraps to the first",
       {{'E', true}, {VK_RIGHT}, {VK_RETURN}},
       {"Edit", "File", "Open"}},
      {"F10 selects File; Right moves to Edit; Down drops it",
       {{VK_F10}, {VK_RIGHT}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}},
       {"Edit", "Copy"}},
      {"F10 then Enter drops File", {{VK_F10}, {VK_RETURN}, {VK_RETURN}}, {"File", "Open"}},
      {"Alt alone selects the bar; Escape cancels", {{VK_MENU}, {VK_ESCAPE}}, {}},
      {"Alt alone, then a letter drops its item", {{VK_MENU}, {'E'}, {VK_RETURN}}, {"Edit", "Cut"}},
      {"Alt alone twice leaves the menu", {{VK_MENU}, {VK_MENU}}, {}},
      {"Alt with a letter no bar item has opens nothing", {{'Z', true}}, {}},
      {"a shortcut of an action wins over the bar's accelerator", {{'F', true}}, {"action"}},
  };
  AltF->SetShortCut(ShortCut(Word('F'), TShiftState{ssAlt}));
  for (const TCase& C : Cases) {
    Log.clear();
    Edit->SetText("");
    for (const TKey& K : C.Keys) InjectKeyStroke(K.Key, false, false, K.Alt);
    // Typed after the menu closed, the text shows the loop ended and the focus is back.
    InjectText("q");
    Pump();
    EXPECT_EQ(Log, C.Expected) << C.Name;
    EXPECT_EQ(Edit->Text(), "q") << C.Name;
    EXPECT_TRUE(Edit->Focused()) << C.Name;
  }
}

TEST_F(MenuBar, TheBarShowsTheSelectedItemWhileTheLoopRuns) {
  Integer Seen = -2;
  File->OnClick = TNotifyEvent([&](TObject*) { Seen = MenuBarHotIndex(F->Menu()); });
  InjectKeyStroke(VK_F10);
  InjectKeyStroke(VK_RETURN);
  InjectKeyStroke(VK_ESCAPE);
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Seen, 0);
  EXPECT_EQ(MenuBarHotIndex(F->Menu()), -1);
}

TEST_F(MenuBar, AClickOnTheBarDropsTheMenuAndAClickOnAnItemChoosesIt) {
  TRect B = Bar();
  ASSERT_EQ(MenuBarItemAt(F->Menu(), B, {B.Left + 5, B.Top + 5}), 0);
  TRect Item = MenuItemScreenRect(Open, {B.Left, B.Bottom});
  ASSERT_FALSE(Item.IsEmpty());
  InjectClick(mbLeft, {B.Left + 5, B.Top + 5});
  InjectClick(mbLeft, {(Item.Left + Item.Right) / 2, (Item.Top + Item.Bottom) / 2});
  Pump();
  EXPECT_EQ(Log, (Strings{"File", "Open"}));
}

// A second main menu merged into the form's: its items stand on the bar by group index (one of
// the same group replaces the form's), the keyboard reaches them, and unmerging or freeing it
// gives the bar back.
TEST_F(MenuBar, AMergedMenuStandsOnTheBarByGroup) {
  auto* Child = new TMainMenu(F.get());
  TMenuItem* Table = Add(Child->Items(), "&Table");
  Add(Table, "&Insert");
  Table->SetGroupIndex(1);
  TMenuItem* Edit2 = Add(Child->Items(), "&Window");
  Edit2->SetGroupIndex(4);
  F->Menu()->Items()->Items(1)->SetGroupIndex(4);  // the form's Edit, replaced by Window
  auto Captions = [this] {
    Strings S;
    for (TMenuItem* I : F->Menu()->MergedItems()) S.push_back(StripHotkey(I->Caption()));
    return S;
  };
  static_cast<TMainMenu*>(F->Menu())->Merge(Child);
  EXPECT_EQ(Captions(), (Strings{"File", "Table", "Window"}));
  EXPECT_EQ(F->Menu()->Items()->Count(), 2);
  EXPECT_EQ(MenuBarAccelItem(F->Menu(), 'T'), 1);
  InjectKeyStroke('T', false, false, true);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(Log, (Strings{"Table", "Insert"}));
  static_cast<TMainMenu*>(F->Menu())->Unmerge(static_cast<TMainMenu*>(F->Menu()));
  EXPECT_EQ(Captions().size(), 3u);
  Free(Child);
  EXPECT_EQ(Captions(), (Strings{"File", "Edit"}));
}

// Read right to left, the bar lays its items from its right edge.
TEST_F(MenuBar, ARightToLeftMenuStartsAtTheRight) {
  TRect B = Bar();
  F->Menu()->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(MenuBarItemAt(F->Menu(), B, {B.Right - 5, B.Top + 5}), 0);
  EXPECT_EQ(MenuBarItemAt(F->Menu(), B, {B.Left + 5, B.Top + 5}), -1);
  F->Menu()->SetParentBiDiMode(true);
  EXPECT_EQ(MenuBarItemAt(F->Menu(), B, {B.Left + 5, B.Top + 5}), 0);
}

class SysColors : public FormTest {};

TEST_F(SysColors, AChangeOfTheScreensColoursReachesEveryControlAndRepaintsTheForm) {
  TForm F(Application, 0);
  F.SetBounds(100, 100, 300, 200);
  auto* Panel = new TPanel(&F);
  Panel->SetParent(&F);
  Panel->SetBounds(10, 10, 100, 50);
  auto* Label = new TLabel(&F);
  Label->SetParent(Panel);
  Label->SetCaption("label");
  Strings Seen;
  for (auto [C, Name] : {std::pair<TControl*, const char*>{Panel, "panel"}, {Label, "label"}}) {
    C->SetWindowProc([Name, &Seen, Old = C->WindowProc()](TMessage& M) {
      if (M.Msg == CM_SYSCOLORCHANGE) Seen.push_back(Name);
      Old(M);
    });
  }
  F.Show();
  Pump();
  auto FormPixel = [&] {
    HDC DC = GetDC(F.Handle());
    COLORREF C = GetPixel(DC, 250, 150);
    ReleaseDC(F.Handle(), DC);
    return C;
  };
  const int Element = COLOR_BTNFACE;
  const COLORREF Old = GetSysColor(Element), New = 0x3060C0;
  ASSERT_EQ(FormPixel(), Old);
  struct TRestore {
    int Element;
    COLORREF Color;
    ~TRestore() { SetSysColors(1, &Element, &Color); }
  } Restore{Element, Old};
  SetSysColors(1, &Element, &New);
  Pump();
  EXPECT_EQ(Seen, (Strings{"panel", "label"}));
  EXPECT_EQ(FormPixel(), New) << "the form's brush follows the system colour";
}

}  // namespace
}  // namespace qw::test
