// The library's combo box: the text rules of the list styles, completion by typing, the size and
// place of the open list, opening and closing by clicks and keys, streaming and a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "base/Clock.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/Combo.h"
#include "controls/ThemeParts.h"
#include "base/Threads.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"

namespace qw::test {
namespace {

/// The editable style and a list style, for what both must do alike.
struct TStyleCase {
  TComboBoxStyle Style;
  const char* Name;
};
// The editable style has an inner edit that takes focus and clicks, the list style handles them
// itself, so tests loop over both.
const TStyleCase EditableAndList[] = {{csDropDown, "editable"}, {csDropDownList, "list"}};

class XPCombo : public XPControlTest<Initialize_XPCombo> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
    C = new TXPComboBox(F.get());
    C->SetParent(F.get());
    C->SetBounds(10, 10, 150, 22);
    for (const char* S : {"Alpha", "Beta", "Gamma"}) C->Items()->Add(S);
    // Adding items must leave nothing chosen for the tests, so that a later index can only come
    // from what they do.
    C->SetItemIndex(-1);
    // Somewhere else to put the focus and to click, outside both the combo and its list.
    Other = new TEdit(F.get());
    Other->SetParent(F.get());
    Other->SetBounds(10, 200, 100, 22);
    F->Show();
    C->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The form and its combos go before the base class takes down what the fixture set up for
    // them.
    F.reset();
    XPControlTest::TearDown();
  }
  // Worked out on each call, because the button moves when the second button or another width
  // comes in.
  TPoint Button() { return At(C, {C->ButtonRect().Left + 3, 5}); }
  void ClickAt(TPoint P) {
    // A second between clicks keeps two of them at one spot from being taken for a double click.
    Clock->Advance(1000);
    InjectClick(mbLeft, P);
    Pump();
  }
  // Time moves only when a test advances it, so pauses in typing and between clicks are exact and
  // cost no waiting.
  TManualClockScope Clock;
  std::unique_ptr<TForm> F;
  TXPComboBox* C = nullptr;
  TEdit* Other = nullptr;
};

}  // namespace

/// A combo of another library whose list pops up as a list of its own.
class TOwnPopupList : public TXPPopupListBox {
  QW_CLASS(TOwnPopupList, TXPPopupListBox)
public:
  using TCreateArg = TXPCustomComboBox*;
  using TXPPopupListBox::TXPPopupListBox;
};
class TOwnListCombo : public TXPCustomComboBox {
  QW_CLASS(TOwnListCombo, TXPCustomComboBox)
public:
  using TXPCustomComboBox::TXPCustomComboBox;
  // The combo creates its list from the class returned here, so a descendant can replace the list
  // without touching the combo's own code.
  TClass GetPopupListBoxClass() override { return TOwnPopupList::StaticClass(); }
};
QW_CLASS_IMPL(TOwnPopupList, "XPCombo_test")
QW_CLASS_IMPL(TOwnListCombo, "XPCombo_test")

namespace {

TEST_F(XPCombo, DescendantsChooseTheListThatPopsUp) {
  auto* Own = static_cast<TOwnListCombo*>(CreateComponent(TOwnListCombo::StaticClass(), F.get()));
  // The list must be made after the base constructors have run, since a virtual call from inside
  // them would not reach the override.
  EXPECT_TRUE(Own->PopupList()->Is<TOwnPopupList>());
  Own->Items()->Add("one");
  Own->Items()->Add("two");
  Own->SetItemIndex(1);
  EXPECT_EQ(Own->Text(), "two") << "the combo works through its own list";
  EXPECT_FALSE(Own->DropDownListStyle);
  EXPECT_FALSE(Own->ImmediateDropDown);
}

TEST_F(XPCombo, AListStyleTakesOnlyItemTexts) {
  C->SetStyle(csDropDownList);
  C->SetText("Beta");
  EXPECT_EQ(C->ItemIndex(), 1);
  // A refused text changes nothing: both the text and the index of Beta stay, rather than the
  // index falling to -1.
  C->SetText("Delta");
  EXPECT_EQ(C->Text(), "Beta") << "a text that is no item is refused";
  EXPECT_EQ(C->ItemIndex(), 1);
  C->SetText("beta");
  EXPECT_EQ(C->ItemIndex(), 1) << "a new combo compares case-sensitively, as CaseSensitive says";
  EXPECT_TRUE(C->CaseSensitive());
  EXPECT_TRUE(C->Items()->CaseSensitive());
  C->SetCaseSensitive(false);
  C->SetText("gamma");
  EXPECT_EQ(C->ItemIndex(), 2);
  // The count is held at 1 or more, so an open list has at least one row.
  C->SetDropDownCount(0);
  EXPECT_EQ(C->DropDownCount(), 1);
}

TEST_F(XPCombo, TypingCompletesFromTheItems) {
  InjectText("b");
  Pump();
  EXPECT_EQ(C->Text(), "Beta");
  // The caret stands after the one typed letter and "eta" is selected, so the next key overwrites
  // the proposal. The capital B comes from the item, not from the typed b.
  EXPECT_EQ(C->Edit()->SelStart(), 1);
  EXPECT_EQ(C->Edit()->SelLength(), 3) << "the completed rest is selected";
  EXPECT_EQ(C->ItemIndex(), 1);
  // The x replaces the selected "eta" and leaves the B, and as no item starts with "Bx" nothing is
  // added.
  InjectText("x");
  Pump();
  EXPECT_EQ(C->Text(), "Bx") << "a character that matches no item replaces the selection";
  // The list styles search what was typed since the last pause.
  C->SetStyle(csDropDownList);
  C->SetFocus();
  // Starting at Alpha makes the move to Beta visible.
  C->SetItemIndex(0);
  Clock->Advance(600);
  InjectText("b");
  Pump();
  EXPECT_EQ(C->ItemIndex(), 1);
  // The 600 milliseconds are longer than the pause that ends a search. Without them the letters
  // would join to "ba", which no item starts with, and Alpha would not be found.
  Clock->Advance(600);
  InjectText("a");
  Pump();
  EXPECT_EQ(C->ItemIndex(), 0) << "after a pause a is searched, not ba";
}

TEST_F(XPCombo, TheOpenListsSizeAndPlace) {
  C->SetDroppedDown(true);
  Pump();
  TXPPopupListBox* L = C->PopupList();
  EXPECT_TRUE(C->DroppedDown());
  EXPECT_EQ(L->ClientRect().Height(), 3 * L->RowHeight()) << "three items, three rows";
  EXPECT_EQ(L->Width(), C->Width()) << "never narrower than the combo";
  TRect R;
  GetWindowRect(L->Handle(), &R);
  // The list overlaps the combo's bottom edge by the height of one border.
  EXPECT_EQ(R.Top, C->ClientToScreen({0, C->Height()}).Y - GetSystemMetrics(SM_CYEDGE));
  C->SetDroppedDown(false);
  // The items change while the list is closed, and the same list object L is measured again after
  // it reopens.
  C->Items()->Clear();
  C->SetDroppedDown(true);
  EXPECT_EQ(L->ClientRect().Height(), L->RowHeight()) << "no items, one row";
  C->SetDroppedDown(false);
  C->Items()->Add(std::string(200, 'W'));
  const Integer ScreenRight = GetSystemMetrics(SM_CXSCREEN);
  // The combo's right edge comes to about 10 pixels from the screen's, so a list 400 wide starting
  // at the combo's left would run far past it.
  C->SetLeft(ScreenRight - F->Left() - 160);
  C->SetDroppedDown(true);
  GetWindowRect(L->Handle(), &R);
  EXPECT_EQ(L->Width(), 400) << "at most 400 pixels";
  EXPECT_EQ(R.Right, ScreenRight) << "moved left by what reached past the screen";
  C->SetDroppedDown(false);
}

TEST_F(XPCombo, ClicksOpenAndCloseTheList) {
  int Opened = 0, Closed = 0;
  C->OnDropDown = TNotifyEvent([&](TObject*) { ++Opened; });
  C->OnCloseUp = TNotifyEvent([&](TObject*) { ++Closed; });
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown());
  // The press closes the list and then also arrives at the combo's button, which has to remember
  // that it was the closing press. Otherwise the same click would open the list again, and Opened
  // would be 2.
  ClickAt(Button());
  EXPECT_FALSE(C->DroppedDown()) << "the button of an open list closes it and does not reopen it";
  EXPECT_EQ(Opened, 1);
  EXPECT_EQ(Closed, 1);
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown());
  ClickAt(At(C, {20, 5}));
  EXPECT_FALSE(C->DroppedDown()) << "a press in the combo's text closes it";
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown()) << "a later click on the button opens it again";
  ClickAt(At(Other, {5, 5}));
  EXPECT_FALSE(C->DroppedDown()) << "a press anywhere else closes it";
  // A press on the button of an open list that is released off it, then a press in the text:
  // the next button click opens the list.
  ClickAt(Button());
  Clock->Advance(1000);
  // The release lands on the other edit, so no click on the button completes and the note of the
  // closing press is still set, as ClosedByComboClick shows.
  InjectMouseDown(mbLeft, Button());
  InjectMouseMove(At(Other, {5, 5}));
  InjectMouseUp(mbLeft, At(Other, {5, 5}));
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_TRUE(C->ClosedByComboClick());
  // Sent directly to the inner edit, so the press is certain to reach it. It has to clear the
  // note, or the next button click would be taken for the end of the old one and swallowed.
  C->Edit()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  C->Edit()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ClickAt(Button());
  EXPECT_TRUE(C->DroppedDown()) << "the press in the text forgot the closing press";
  ClickAt(Button());
  // Choosing by a click in the list takes the item.
  ClickAt(Button());
  TXPPopupListBox* L = C->PopupList();
  // The point is halfway down the third row, given in screen coordinates because the list is a
  // window of its own.
  ClickAt(L->ClientToScreen({20, L->GetItemPosition(2).Y + L->RowHeight() / 2}));
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->Text(), "Gamma");
}

TEST_F(XPCombo, HoveringThenEnterKeepsTheText) {
  C->SetItemIndex(0);
  C->SetDroppedDown(true);
  Pump();
  TXPPopupListBox* L = C->PopupList();
  // Hovering moves the list's own index to 2 but must leave the combo's item alone, so Enter
  // closes the list without taking Gamma.
  InjectMouseMove(L->ClientToScreen({20, L->GetItemPosition(2).Y + L->RowHeight() / 2}));
  Pump();
  EXPECT_EQ(L->ItemIndex(), 2);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->Text(), "Alpha");
  // Keys move in the open list and reach the combo.
  C->SetDroppedDown(true);
  // Down starts from the combo's item 0 and not from the row hovered before, so one step gives
  // Beta.
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(C->Text(), "Beta");
}

LRESULT CountingHook(int Code, WPARAM W, LPARAM L);
int GHookCalls = 0;
// A hook procedure is a plain function with no room for an object, so the count and the handle it
// passes on are globals.
HHOOK GHook = 0;
LRESULT CountingHook(int Code, WPARAM W, LPARAM L) {
  ++GHookCalls;
  return CallNextHookEx(GHook, Code, W, L);
}

TEST_F(XPCombo, TheMouseHookPassesEveryMessageOn) {
  // Installed before the list opens. Windows calls the newest hook first, so this one hears of a
  // message only if the hook set after it passes the message on.
  GHook = SetWindowsHookEx(WH_MOUSE, CountingHook, 0, GetCurrentThreadId());
  C->SetDroppedDown(true);
  Pump();
  // Forgets what opening the list caused, so that only the moves below count.
  GHookCalls = 0;
  InjectMouseMove(At(Other, {5, 5}));
  InjectMouseMove(At(Other, {8, 8}));
  Pump();
  // Waiting mouse moves can be merged into one, so two injected moves promise only a single call.
  EXPECT_GE(GHookCalls, 1) << "moves outside the list reach the other hooks too";
  C->SetDroppedDown(false);
  // Removed before the test ends, so later tests in this thread don't run through CountingHook.
  UnhookWindowsHookEx(GHook);
}

/// A combo that counts the runs of its second button's virtual handler.
class TCountingCombo : public TXPComboBox {
public:
  using TXPComboBox::TXPComboBox;
  // Counts instead of calling the inherited method, so Runs shows that the virtual handler was
  // reached.
  void Button2Click() override { ++Runs; }
  int Runs = 0;
};

TEST_F(XPCombo, TheSecondButton) {
  const TRect Before = C->ButtonRect();
  C->SetShowButton2(true);
  Pump();
  // Both rectangles are read after the change, because the new button takes the right edge and
  // pushes the drop-down button left by its own width.
  const TRect B = C->ButtonRect(), B2 = C->Button2Rect();
  EXPECT_EQ(B2.Right, C->ClientWidth()) << "at the right edge";
  EXPECT_EQ(B2.Width(), Before.Width());
  EXPECT_EQ(B.Right, B2.Left) << "the drop-down button stands left of it";
  EXPECT_LE(C->Edit()->Left() + C->Edit()->Width(), B.Left) << "the text makes room";
  int Clicks = 0, Opened = 0;
  C->OnButton2Click = TNotifyEvent([&](TObject*) { ++Clicks; });
  C->OnDropDown = TNotifyEvent([&](TObject*) { ++Opened; });
  // The place is looked up for each click, since a change of style may lay the combo out anew.
  auto Second = [&] { return At(C, {C->Button2Rect().Left + 4, 6}); };
  for (const auto& S : EditableAndList) {
    SCOPED_TRACE(S.Name);
    C->SetStyle(S.Style);
    Clicks = Opened = 0;
    ClickAt(Second());
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Opened, 0) << "the second button does not open the list";
    EXPECT_FALSE(C->DroppedDown());
    C->SetFocus();
    // The third argument holds Ctrl down. The combo needs the focus for it, which the line before
    // makes sure of in both styles.
    InjectKeyStroke(VK_RETURN, false, true);
    Pump();
    EXPECT_EQ(Clicks, 2) << "Ctrl+Enter clicks it";
    // A press on it closes an open list; the next click on the drop-down button opens it again.
    ClickAt(Button());
    EXPECT_TRUE(C->DroppedDown());
    // The press that closes the list comes from the second button, so it must not be remembered as
    // a closing press of the drop-down button.
    ClickAt(Second());
    EXPECT_FALSE(C->DroppedDown());
    ClickAt(Button());
    EXPECT_TRUE(C->DroppedDown()) << "the second button's press leaves the next click free";
    ClickAt(Button());
    EXPECT_FALSE(C->DroppedDown());
  }
  // Without a handler the virtual one runs; a hidden button takes no clicks.
  auto* V = new TCountingCombo(F.get());
  V->SetParent(F.get());
  V->SetBounds(10, 60, 150, 22);
  V->SetShowButton2(true);
  Pump();
  ClickAt(At(V, {V->Button2Rect().Left + 4, 6}));
  EXPECT_EQ(V->Runs, 1);
  // Hiding the button empties its rectangle and lets the drop-down button return to the right
  // edge.
  V->SetShowButton2(false);
  EXPECT_EQ(V->Button2Rect().Width(), 0);
  EXPECT_EQ(V->ButtonRect().Right, V->ClientWidth());
}

TEST_F(XPCombo, HotTrackUnderlinesATransparentCombo) {
  struct {
    // The underline needs both properties. The rows with only one of them show that neither is
    // enough.
    bool Transparent, HotTrack, Underlined;
  } const Cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& K : Cases) {
    SCOPED_TRACE(testing::Message() << "transparent " << K.Transparent << ", hot track " << K.HotTrack);
    C->SetTransparent(K.Transparent);
    C->SetHotTrack(K.HotTrack);
    // The message is sent directly, so the real pointer plays no part. The combo becomes hot in
    // each row, and only the underline depends on the properties.
    C->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(C->Hot());
    EXPECT_EQ(C->Font()->Style().Contains(fsUnderline), K.Underlined);
    C->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(C->Font()->Style().Contains(fsUnderline));
  }
  // The open list never underlines, and the font stays plain while it is open.
  C->SetTransparent(true);
  C->SetHotTrack(true);
  C->Perform(CM_MOUSEENTER, 0, 0);
  C->SetDroppedDown(true);
  // The underline was put on by the message before, so opening has to remove it and not merely
  // refrain from adding it.
  EXPECT_FALSE(C->Font()->Style().Contains(fsUnderline)) << "opening takes the underline away";
  EXPECT_FALSE(C->PopupList()->Font()->Style().Contains(fsUnderline));
  // Entering again with the list open must not bring the underline back.
  C->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_FALSE(C->Font()->Style().Contains(fsUnderline));
  C->SetDroppedDown(false);
}

TEST_F(XPCombo, ATransparentComboShowsItsParent) {
  for (bool Themed : {false, true}) {
    SCOPED_TRACE(Themed ? "themed" : "classic");
    SetXPThemesEnabled(Themed);
    // A strong colour unlike the usual system ones, so that a background painted by the combo
    // itself would stand out.
    const TColor Ground = TColor(0x40C0F0);
    auto* P = new TPanel(F.get());
    P->SetParent(F.get());
    P->SetBounds(200, 10, 180, 100);
    P->SetColor(Ground);
    P->SetBevelOuter(bvNone);
    auto Make = [&](Integer Y, TComboBoxStyle Style) {
      auto* T = new TXPComboBox(F.get());
      T->SetParent(P);
      T->SetBounds(10, Y, 150, 22);
      for (const char* S : {"Alpha", "Beta"}) T->Items()->Add(S);
      T->SetStyle(Style);
      T->SetItemIndex(1);
      T->SetTransparent(true);
      return T;
    };
    TXPComboBox* Editable = Make(10, csDropDown);
    TXPComboBox* List = Make(40, csDropDownList);
    // The disabled combo draws its text in another colour, but the ground behind it must still be
    // the panel's.
    TXPComboBox* Off = Make(70, csDropDown);
    Off->SetEnabled(false);
    // The focus goes elsewhere, as a focused list style fills its text area with the highlight
    // colour and would cover the panel.
    Other->SetFocus();
    Pump();
    {
      const TWindowShot Shot(F->Handle());
      for (TXPComboBox* T : {Editable, List, Off}) {
        // Four pixels before the button and two from the top is a spot that a short text like Beta
        // leaves free, so only the ground can show there.
        const Integer TextRight = T->ButtonRect().Left - 4;
        EXPECT_EQ(Shot.At(T, {TextRight, 2}), SysRGB(Ground)) << "no fill of its own";
        // Counts the pixels clearly different from the panel, each comparison adding 0 or 1. The
        // loops leave out the rim so that a frame isn't taken for text.
        int Ink = 0;
        for (Integer X = 2; X < TextRight; ++X)
          for (Integer Y = 3; Y < T->ClientHeight() - 3; ++Y)
            Ink += ColorDistance(Shot.At(T, {X, Y}), SysRGB(Ground)) > 120;
        EXPECT_GT(Ink, 15) << "its text over the parent";
      }
      const TRect B = Editable->ButtonRect();
      // A little inside the button's corner, to meet its face and not its border or its arrow.
      const COLORREF Middle = Shot.At(Editable, {B.Left + 3, B.Top + 3});
      if (Themed) EXPECT_EQ(Middle, SysRGB(Ground)) << "the themed button hides until the combo is hot";
      else EXPECT_NE(Middle, SysRGB(Ground)) << "the classic button always shows";
    }
    Editable->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    {
      const TWindowShot Shot(F->Handle());
      const TRect B = Editable->ButtonRect();
      EXPECT_NE(Shot.At(Editable, {B.Left + 3, B.Top + 3}), SysRGB(Ground)) << "a hot combo shows its button";
    }
    Editable->Perform(CM_MOUSELEAVE, 0, 0);
    // The panel goes before the next look builds its own at the same place.
    delete P;
  }
}

TEST_F(XPCombo, OwnerDrawnItemsGoThroughTheCombosOnDrawItem) {
  std::vector<Integer> Drawn;
  // Set while the combo still has its editable style: the handler has to survive the change of
  // style and the opening that follow.
  C->SetOnDrawItem(TDrawItemEvent([&](TWinControl* Control, Integer Index, TRect, TOwnerDrawState) {
    // The handler is told the list is the control being drawn, so its drawing goes to the list's
    // canvas.
    EXPECT_EQ(Control, C->PopupList());
    Drawn.push_back(Index);
  }));
  C->SetStyle(csOwnerDrawFixed);
  C->SetDroppedDown(true);
  Pump();
  // Index 2 is the last item, so finding it shows that drawing didn't stop at the first or the
  // selected row.
  EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), 2), Drawn.end()) << "every item through the handler";
  EXPECT_TRUE(bool(C->GetOnDrawItem()));
  C->SetDroppedDown(false);
  // The combo hands its handler on to the list, so clearing it must clear the list's too, or the
  // list would go on calling a handler whose Drawn is gone.
  C->SetOnDrawItem(nullptr);
  EXPECT_FALSE(bool(C->PopupList()->OnDrawItem));
}

TEST_F(XPCombo, StreamsItsProperties) {
  C->SetName("Combo");
  C->SetStyle(csDropDownList);
  C->SetItemIndex(2);
  C->SetDropDownCount(5);
  C->SetAutoDropWidth(false);
  C->SetShowButton2(true);
  C->SetHotTrack(true);
  C->SetTransparent(true);
  TStringStream S("");
  S.WriteComponent(C);
  // Writing leaves the position at the end, so without going back the read would find nothing.
  S.SetPosition(0);
  // The copy has no owner and no window, so its properties have to be restored without a handle.
  TXPComboBox Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Style(), csDropDownList);
  EXPECT_EQ(Copy.Items()->Count(), 3);
  // The list style accepts only texts of its items, so the index can return only once the three
  // items are there.
  EXPECT_EQ(Copy.ItemIndex(), 2);
  EXPECT_EQ(Copy.Text(), "Gamma");
  EXPECT_EQ(Copy.DropDownCount(), 5);
  EXPECT_FALSE(Copy.AutoDropWidth());
  EXPECT_TRUE(Copy.ShowButton2());
  EXPECT_TRUE(Copy.HotTrack());
  EXPECT_TRUE(Copy.Transparent());
}

TEST_F(XPCombo, TheEditPartsPropertiesStreamWithTheirDefaults) {
  // Written is the exact line expected in the form text, Set makes the change, and Kept looks for
  // it in a copy read back from the stream.
  struct Row {
    const char* Written;
    std::function<void(TXPComboBox*)> Set;
    std::function<bool(TXPComboBox&)> Kept;
  };
  const Row Rows[] = {
      {"ShowButton = False", [](TXPComboBox* B) { B->SetShowButton(false); },
       [](TXPComboBox& B) { return !B.ShowButton() && B.ButtonRect().Width() == 0; }},
      {"AutoSize = False", [](TXPComboBox* B) { B->SetAutoSize(false); }, [](TXPComboBox& B) { return !B.AutoSize(); }},
      {"BorderStyle = bsNone", [](TXPComboBox* B) { B->SetBorderStyle(bsNone); },
       [](TXPComboBox& B) { return B.BorderStyle() == bsNone; }},
      {"CharCase = ecUpperCase", [](TXPComboBox* B) { B->SetCharCase(ecUpperCase); },
       [](TXPComboBox& B) { return B.CharCase() == ecUpperCase; }},
      {"HideSelection = False", [](TXPComboBox* B) { B->SetHideSelection(false); },
       [](TXPComboBox& B) { return !B.HideSelection(); }},
      {"MaxLength = 12", [](TXPComboBox* B) { B->SetMaxLength(12); },
       [](TXPComboBox& B) { return B.MaxLength() == 12; }},
      {"OEMConvert = True", [](TXPComboBox* B) { B->SetOEMConvert(true); },
       [](TXPComboBox& B) { return B.OEMConvert(); }},
      {"ImeMode = imClose", [](TXPComboBox* B) { B->SetImeMode(imClose); },
       [](TXPComboBox& B) { return B.ImeMode() == imClose; }},
      {"ImeName = 'Pinyin'", [](TXPComboBox* B) { B->SetImeName("Pinyin"); },
       [](TXPComboBox& B) { return B.ImeName() == "Pinyin"; }},
  };
  TXPComboBox Plain(nullptr);
  const std::string PlainText = ComponentText(&Plain);
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Written);
    // The part before the first space is the property's name: "MaxLength = 12" gives MaxLength.
    const std::string Name = std::string(R.Written).substr(0, std::string(R.Written).find(' '));
    // The " =" after the name matters, since a bare ShowButton would also match a line for
    // ShowButton2.
    EXPECT_EQ(PlainText.find(Name + " ="), std::string::npos) << "the default is not written";
    TXPComboBox B(nullptr);
    R.Set(&B);
    EXPECT_NE(ComponentText(&B).find(R.Written), std::string::npos);
    TMemoryStream S;
    S.WriteComponent(&B);
    S.SetPosition(0);
    TXPComboBox Copy(nullptr);
    S.ReadComponent(&Copy);
    EXPECT_TRUE(R.Kept(Copy));
  }
  // Leaving a default out of the stream is right only if a new combo starts with that very value,
  // so the defaults themselves are checked too.
  EXPECT_TRUE(Plain.AutoSize());
  EXPECT_TRUE(Plain.ShowButton());
  EXPECT_TRUE(Plain.HideSelection());
  EXPECT_EQ(Plain.ImeMode(), imDontCare);
}

/// A form whose combo's button click is named in its form file.
class TComboHostForm : public TForm {
  QW_CLASS(TComboHostForm, TForm)
public:
  explicit TComboHostForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  // Collects the senders instead of counting, so a test sees both how often and for whom it ran.
  void PickClick(TObject* Sender) { Senders.push_back(Sender); }
  std::vector<TObject*> Senders;
};

}  // namespace

// Publishing the method under its name lets the reader turn the text PickClick into a handler and
// the writer find the name again.
QW_PUBLISHED(TComboHostForm, "XPCombo_test", Method("PickClick", &TComboHostForm::PickClick))

namespace {

TEST_F(XPCombo, OnButtonClickTakesTheDropDownButtonsClick) {
  // Read from a form file and written back under its handler's name.
  TStringStream Text(R"(object ComboHost: TComboHostForm
  Left = 20
  Top = 20
  Width = 300
  Height = 120
  object Pick: TXPComboBox
    Left = 10
    Top = 10
    Width = 150
    Items.Strings = (
      'Alpha'
      'Beta')
    OnButtonClick = PickClick
  end
end
)");
  TMemoryStream Binary;
  // ReadComponent takes the binary form, so the text is converted first and the result rewound.
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  std::unique_ptr<TComboHostForm> H(new TComboHostForm(Application));
  // The reader fills the form that exists already, which is also the object PickClick is looked up
  // on.
  Binary.ReadComponent(H.get());
  auto* Pick = static_cast<TXPComboBox*>(H->FindComponent("Pick"));
  ASSERT_NE(Pick, nullptr);
  ASSERT_TRUE(bool(Pick->OnButtonClick));
  EXPECT_NE(ComponentText(H.get()).find("OnButtonClick = PickClick"), std::string::npos);
  H->Show();
  Pump();
  for (const auto& S : EditableAndList) {
    SCOPED_TRACE(S.Name);
    Pick->SetStyle(S.Style);
    // Cleared per style, so the single sender expected below belongs to this click.
    H->Senders.clear();
    ClickAt(At(Pick, {Pick->ButtonRect().Left + 3, 5}));
    ASSERT_EQ(H->Senders.size(), 1u);
    EXPECT_EQ(H->Senders[0], Pick);
    EXPECT_FALSE(Pick->DroppedDown()) << "the handler replaces the opening";
    Pick->SetFocus();
    // The fourth argument holds Alt down. The key opens the list by itself, so the handler must
    // not run again.
    InjectKeyStroke(VK_DOWN, false, false, true);
    Pump();
    EXPECT_TRUE(Pick->DroppedDown()) << "Alt+Down still opens the list";
    EXPECT_EQ(H->Senders.size(), 1u);
    Pick->SetDroppedDown(false);
  }
  // The loop ended with the list style, whose text area opens the list and isn't the button, so
  // the handler stays out of it.
  ClickAt(At(Pick, {20, 5}));
  EXPECT_TRUE(Pick->DroppedDown()) << "a click on a list style's text still opens its list";
  EXPECT_EQ(H->Senders.size(), 1u);
  Pick->SetDroppedDown(false);
}

TEST_F(XPCombo, WithoutItsButton) {
  // Kept from before the change, because the button's rectangle is empty once it is hidden and the
  // old place is still needed.
  const TRect Was = C->ButtonRect();
  C->SetShowButton(false);
  Pump();
  EXPECT_EQ(C->ButtonRect().Width(), 0);
  EXPECT_GT(C->Edit()->Left() + C->Edit()->Width(), Was.Left) << "the text takes the button's place";
  {
    const TWindowShot Shot(F->Handle());
    EXPECT_EQ(Shot.At(C, {Was.Left + 3, Was.Top + 3}), SysRGB(clWindow)) << "no button is drawn";
  }
  // An editable combo treats this spot as text, so the click sets the caret. The same click
  // further down opens the list, as a list style has no text to edit.
  ClickAt(At(C, {Was.Left + 3, 5}));
  EXPECT_FALSE(C->DroppedDown()) << "where the button was is text";
  C->SetFocus();
  InjectKeyStroke(VK_DOWN, false, false, true);
  Pump();
  EXPECT_TRUE(C->DroppedDown()) << "Alt+Down opens the list";
  C->SetDroppedDown(false);
  C->SetStyle(csDropDownList);
  ClickAt(At(C, {Was.Left + 3, 5}));
  EXPECT_TRUE(C->DroppedDown()) << "a list style opens anywhere";
  C->SetDroppedDown(false);
  C->SetShowButton2(true);
  EXPECT_EQ(C->Button2Rect().Right, C->ClientWidth()) << "the second button keeps the right edge";
  EXPECT_EQ(C->ButtonRect().Width(), 0);
  // With both buttons back, the drop-down button returns to the left of the second one.
  C->SetShowButton(true);
  EXPECT_EQ(C->ButtonRect().Right, C->Button2Rect().Left);
}

TEST_F(XPCombo, TypedTextTakesMaxLengthAndCharCase) {
  struct {
    Integer MaxLength;
    TEditCharCase Case;
    bool AutoComplete;
    const char* Typed;
    const char* Text;
    const char* Why;
  } const Rows[] = {
      {3, ecNormal, false, "abcdef", "abc", "typing stops at the limit"},
      {0, ecNormal, false, "abcdef", "abcdef", "0 is no limit"},
      {0, ecUpperCase, false, "abc", "ABC", "typed letters turn upper case"},
      {3, ecLowerCase, true, "XYZW", "xyz", "what completes nothing is typed as usual"},
      {2, ecUpperCase, true, "g", "GAMMA", "a completion shows the whole item, in the combo's case"},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Why);
    // Each row starts empty, so the text of the row before neither uses up the limit nor takes
    // part in completion.
    C->SetText("");
    C->SetMaxLength(R.MaxLength);
    C->SetCharCase(R.Case);
    C->SetAutoComplete(R.AutoComplete);
    C->SetFocus();
    InjectText(R.Typed);
    Pump();
    EXPECT_EQ(C->Text(), R.Text);
  }
  // A new case turns the text that is there, quietly: the item stays current.
  int Changes = 0;
  C->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  C->SetCharCase(ecNormal);
  C->SetItemIndex(1);
  // No item is spelled "BETA", so looking the new text up again would lose the index. The case has
  // to change without a search and without OnChange.
  C->SetCharCase(ecUpperCase);
  EXPECT_EQ(C->Text(), "BETA");
  EXPECT_EQ(C->ItemIndex(), 1);
  EXPECT_EQ(Changes, 0);
  // A list style shows an item's own text.
  C->SetCharCase(ecNormal);
  C->SetStyle(csDropDownList);
  C->SetItemIndex(2);
  // Choosing the item may have raised OnChange, so the count starts again before the step that
  // must stay silent.
  Changes = 0;
  C->SetCharCase(ecLowerCase);
  EXPECT_EQ(C->Text(), "Gamma");
  EXPECT_EQ(C->ItemIndex(), 2);
  EXPECT_EQ(Changes, 0);
}

TEST_F(XPCombo, HideSelectionHidesItWhileUnfocused) {
  struct {
    bool Hide, Focused, Shown;
  } const Rows[] = {{true, true, true}, {true, false, false}, {false, false, true}};
  for (const auto& R : Rows) {
    SCOPED_TRACE(testing::Message() << "HideSelection " << R.Hide << ", focused " << R.Focused);
    C->SetHideSelection(R.Hide);
    C->SetText("Gamma");
    // Selected pixels in the highlight colour are what the picture is searched for, so the
    // selection is renewed for each row after the text is set.
    C->Edit()->SelectAll();
    if (R.Focused) C->SetFocus();
    else Other->SetFocus();
    Pump();
    const TWindowShot Shot(F->Handle());
    // More than 20 pixels counts as a visible selection. Comparing that answer with Shown lets one
    // line check both outcomes.
    EXPECT_EQ(Shot.Count(C->Edit(), SysRGB(clHighlight)) > 20, R.Shown);
  }
}

TEST_F(XPCombo, HeightFollowsTheFont) {
  struct {
    bool Themed;
    TBorderStyle Border;
    Integer Frame;  // what the height has beyond the font's, frame included
    bool ClientEdge;
  } const Looks[] = {{false, bsSingle, 4 + 2 * GetSystemMetrics(SM_CYEDGE), true},
                     {false, bsNone, 4, false},
                     {true, bsSingle, 8, true},
                     {true, bsNone, 8, false}};
  for (const auto& L : Looks) {
    SCOPED_TRACE(testing::Message() << (L.Themed ? "themed, " : "classic, ")
                                    << (L.Border == bsNone ? "no frame" : "framed"));
    SetXPThemesEnabled(L.Themed);
    auto* B = new TXPComboBox(F.get());
    // The border is set before the parent, so the window is created with it.
    B->SetBorderStyle(L.Border);
    B->SetParent(F.get());
    // The height of 40 is only a start: with AutoSize on, the font change must replace it.
    B->SetBounds(200, 10, 150, 40);
    B->Font()->SetSize(14);
    Pump();
    // Measures on each call, since the font size goes from 14 to 16 and 15 and every expected
    // height follows the current one.
    auto FontHeight = [&] {
      B->Canvas()->SetFont(B->Font());
      TEXTMETRIC TM{};
      GetTextMetrics(B->Canvas()->Handle(), &TM);
      return Integer(TM.tmHeight);
    };
    EXPECT_EQ(B->Height(), FontHeight() + L.Frame);
    // A client area narrower than the control means that an edge is taken from it.
    EXPECT_EQ(B->ClientWidth() < B->Width(), L.ClientEdge) << "BorderStyle bsNone has no frame";
    EXPECT_GE(B->Edit()->Height(), FontHeight()) << "the text has a whole line";
    // AutoSize off keeps a taller combo and only grows a lower one.
    B->SetAutoSize(false);
    B->SetHeight(60);
    B->Font()->SetSize(16);
    EXPECT_EQ(B->Height(), 60);
    // 8 pixels can't hold a line, so the next font change has to raise the combo to the full
    // height even with AutoSize off.
    B->SetHeight(8);
    B->Font()->SetSize(15);
    EXPECT_EQ(B->Height(), FontHeight() + L.Frame);
    B->SetHeight(60);
    B->SetAutoSize(true);
    EXPECT_EQ(B->Height(), FontHeight() + L.Frame) << "turning it on takes the font's height again";
    delete B;
  }
}

TEST_F(XPCombo, GetAutoWidthShowsTheWholeTextAndTheButtons) {
  TXPComboBox Loose(nullptr);
  Loose.SetWidth(77);
  EXPECT_EQ(Loose.GetAutoWidth(), 77) << "without a window, the current width";
  // At its auto width the text does not scroll; a pixel less and it does.
  auto* Wide = new TXPComboBox(F.get());
  Wide->SetParent(F.get());
  Wide->SetBounds(10, 100, 300, C->Height());
  for (TXPComboBox* B : {C, Wide}) B->SetText("Gamma Delta");
  const Integer W = C->GetAutoWidth();
  for (Integer Less : {0, 1}) {
    SCOPED_TRACE(testing::Message() << Less << " less");
    C->SetWidth(W - Less);
    // 11 is the length of "Gamma Delta". A caret at the end scrolls the edit as soon as the text
    // doesn't fit, which turns one missing pixel into a visible shift.
    for (TXPComboBox* B : {C, Wide}) B->Edit()->SetSelStart(11);
    // Without the focus there is no blinking caret to disturb the comparison.
    Other->SetFocus();
    Pump();
    const TWindowShot Shot(F->Handle());
    bool Same = true;
    // The first 12 columns are enough: a scrolled text is shifted there already, so the two edits
    // match only at the full auto width.
    for (Integer Y = 0; Y < C->Edit()->Height(); ++Y)
      for (Integer X = 0; X < 12; ++X) Same = Same && Shot.At(C->Edit(), {X, Y}) == Shot.At(Wide->Edit(), {X, Y});
    EXPECT_EQ(Same, Less == 0);
  }
  // Each button that shows adds its width.
  const Integer Button = C->ButtonRect().Width();
  struct {
    bool Show, Show2;
    Integer Buttons;
  } const Rows[] = {{true, false, 1}, {false, false, 0}, {true, true, 2}, {false, true, 1}};
  C->SetShowButton(false);
  // The width for the text alone, as the second button hasn't been shown yet. Both buttons are
  // equally wide, so each one that shows adds Button once.
  const Integer Bare = C->GetAutoWidth();
  for (const auto& R : Rows) {
    C->SetShowButton(R.Show);
    C->SetShowButton2(R.Show2);
    EXPECT_EQ(C->GetAutoWidth(), Bare + R.Buttons * Button) << R.Show << R.Show2;
  }
}

TEST_F(XPCombo, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    SetXPThemesEnabled(Themed);
    // The form is made after the themes are switched, and each look gets its own.
    std::unique_ptr<TForm> G(new TForm(Application, 0));
    G->SetCaption(Themed ? "Combo boxes (themed)" : "Combo boxes (classic)");
    G->SetBounds(20, 20, 360, 140);
    auto Add = [&](const char* Name, Integer Y, TComboBoxStyle Style) {
      auto* B = new TXPComboBox(G.get());
      B->SetName(Name);
      B->SetParent(G.get());
      B->SetBounds(10, Y, 160, 22);
      for (const char* S : {"Alpha", "Beta", "Gamma"}) B->Items()->Add(S);
      B->SetStyle(Style);
      B->SetItemIndex(1);
      return B;
    };
    Add("Editable", 10, csDropDown);
    auto* List = Add("List", 40, csDropDownList);
    Add("Off", 70, csDropDownList)->SetEnabled(false);
    G->Show();
    // The focus is needed for the picture: only then does the list style fill its text area with
    // the highlight colour.
    List->SetFocus();
    Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-combo-themed.png" : "/controls-combo-classic.png");
    // Each run writes the picture into the documentation's image folder again, replacing the one
    // that was there.
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    auto Pixel = [&](const char* Name, TPoint P) { return Shot.At(static_cast<TControl*>(G->FindComponent(Name)), P); };
    auto Sys = SysRGB;
    SCOPED_TRACE(Themed ? "themed" : "classic");
    // Five pixels before the button the short word Beta has ended, so the background is what gets
    // sampled.
    EXPECT_EQ(Pixel("List", {List->ButtonRect().Left - 5, 9}), Sys(clHighlight)) << "a focused list style";
    // The three combos have one size, so the list's button rectangle serves for the editable one
    // as well.
    EXPECT_EQ(Pixel("Editable", {List->ButtonRect().Left - 5, 9}), Sys(clWindow));
    const TRect B = List->ButtonRect();
    if (Themed) {
      // The themed button is recognised by the border at its left edge, the classic one by the
      // light line one pixel inside its corner.
      EXPECT_EQ(Pixel("Editable", {B.Left, B.Top + 8}), Sys(xp::cThemeBorder)) << "the themed button";
    } else {
      EXPECT_EQ(Pixel("Editable", {B.Left + 1, B.Top + 1}), Sys(clBtnHighlight)) << "the raised button";
    }
  }
}

}  // namespace
}  // namespace qw::test
