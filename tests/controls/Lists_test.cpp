// The library's list box: the current item and its clicks, selection modes by mouse and keys,
// check boxes, columns, the wheel, incremental search, the window text, streaming and a picture of
// its looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/Lists.h"
#include "controls/ThemeParts.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Each test starts with a shown form and an empty, focused list box. The form owns the list, so L
// is valid only until TearDown resets F.
class XPLists : public XPControlTest<Initialize_XPLists> {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(20, 20, 400, 300);
    L = new TXPListBox(F.get());
    L->SetParent(F.get());
    L->SetBounds(10, 10, 200, 150);
    L->OnClick = TNotifyEvent([this](TObject*) { ++Clicks; });
    F->Show();
    // Injected keys and text go to the control with the focus, so the key tests depend on this
    // call.
    L->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The form goes first, so its controls are destroyed while everything the base class set up is
    // still in place.
    F.reset();
    XPControlTest::TearDown();
  }
  void Fill(std::initializer_list<const char*> Items) {
    for (const char* S : Items) L->Items()->Add(S);
  }
  /// The selected indexes as a string of digits.
  std::string Selection() {
    // One digit stands for one index, so this works only for lists of up to ten items; index 10
    // would come out as a colon. With rows 1 and 3 selected the result is "13".
    std::string S;
    for (Integer I = 0; I < L->Count(); ++I)
      if (L->Selected(I)) S += char('0' + I);
    return S;
  }
  // Gives the middle of a row in screen coordinates, as injected clicks need. The default X of 40
  // falls on the text, and the check box test passes 5 to hit the box instead.
  TPoint Row(Integer I, Integer X = 40) { return At(L, {X, L->GetItemPosition(I).Y + L->RowHeight() / 2}); }
  // Time moves only when a test calls Advance, so the pause that ends an incremental search does
  // not depend on the speed of the machine.
  TManualClockScope Clock;
  std::unique_ptr<TForm> F;
  TXPListBox* L = nullptr;
  int Clicks = 0;
};

TEST_F(XPLists, TheCurrentItemAndItsClicks) {
  Fill({"pear", "apple", "fig"});
  EXPECT_EQ(L->ItemIndex(), 0) << "the first item added becomes current";
  EXPECT_EQ(Clicks, 0) << "without a click";
  L->Clear();
  // Between BeginUpdate and EndUpdate the choice of a first current item is put off, so the index
  // stays -1 until the update ends.
  L->Items()->BeginUpdate();
  Fill({"b", "c"});
  EXPECT_EQ(L->ItemIndex(), -1);
  L->Items()->EndUpdate();
  EXPECT_EQ(L->ItemIndex(), 0);
  EXPECT_EQ(Clicks, 0);
  // The list holds b and c. Index 1 makes c current, 1000 is past the end and changes nothing, and
  // any negative index, here -5, leaves no current item. Only the first of these raises OnClick.
  struct {
    Integer Set, Current;
  } const Cases[] = {{1, 1}, {1000, 1}, {-5, -1}};
  for (auto C : Cases) {
    L->SetItemIndex(C.Set);
    EXPECT_EQ(L->ItemIndex(), C.Current) << C.Set;
  }
  EXPECT_EQ(Clicks, 1) << "one click for the one change to an item";
  // A sorted list keeps the current text current when an item goes before it.
  L->Clear();
  L->SetSorted(true);
  Fill({"m", "x"});
  // The current item is x at index 1. Adding "a" makes the list a, m, x, so the index has to move
  // to 2 to stay with the same text.
  L->SetItemIndex(1);
  L->Items()->Add("a");
  EXPECT_EQ(L->Items()->Strings(L->ItemIndex()), "x");
  EXPECT_EQ(L->Text(), "x") << "the control's text is the current item's";
  // A text that no item has clears the current item. The text m is then found at index 1 of a, m,
  // x.
  L->SetText("nothing");
  EXPECT_EQ(L->ItemIndex(), -1);
  L->SetText("m");
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_EQ(L->SelCount(), -1) << "without MultiSelect";
}

TEST_F(XPLists, SortingIsNaturalUnlessTurnedOff) {
  Fill({"item10", "item9", "Item1"});
  L->SetSorted(true);
  // Natural order compares runs of digits as numbers, so 9 comes before 10.
  EXPECT_EQ(L->Items()->Text(), "Item1\nitem9\nitem10\n");
  // Turning the option off sorts the list again at once. Compared character by character, item10
  // comes before item9 because 1 is less than 9.
  L->SetAlphaNumericSorting(false);
  EXPECT_EQ(L->Items()->Text(), "Item1\nitem10\nitem9\n");
}

// Reports its own destruction through a flag held by reference, so the flag has to outlive the
// object.
class TWatched : public TObject {
  QW_CLASS(TWatched, TObject)
public:
  explicit TWatched(bool& Freed) : FFreed(Freed) {}
  ~TWatched() override { FFreed = true; }
  bool& FFreed;
};
QW_CLASS_IMPL(TWatched, "XPLists_test")

TEST_F(XPLists, TheItemsObjectsSurviveDeleteAndClear) {
  // The flags are declared before the objects that refer to them. The objects are locals that the
  // list does not own, so freeing them from the list would be an error.
  bool Freed1 = false, Freed2 = false;
  TWatched A(Freed1), B(Freed2);
  L->Items()->AddObject("a", &A);
  L->Items()->AddObject("b", &B);
  EXPECT_EQ(L->Items()->Objects(1), &B);
  L->SetChecked(1, true);
  // The move puts b in front, so its object and its check have to turn up at index 0.
  L->Items()->Move(1, 0);
  EXPECT_EQ(L->Items()->Objects(0), &B) << "an item moves with its object";
  EXPECT_TRUE(L->Checked(0)) << "and its check";
  // This removes b alone, and Clear then removes a with the rest, so both ways of dropping an item
  // are covered.
  L->Items()->Delete(0);
  L->Clear();
  EXPECT_FALSE(Freed1);
  EXPECT_FALSE(Freed2);
}

TEST_F(XPLists, MouseSelectionInEachMode) {
  // In each case the first plain click sets the anchor. For the shift range, row 1 and then row 3
  // with Shift select rows 1, 2 and 3. ExtendedSelect has no effect without MultiSelect, as the
  // first case shows.
  struct {
    const char* Name;
    bool Multi, Extended;
    std::vector<std::pair<Integer, WPARAM>> Clicks;  // row and keys held
    std::string Selected;
  } const Cases[] = {
      {"single", false, true, {{1, 0}, {3, 0}}, "3"},
      {"extended, shift range", true, true, {{1, 0}, {3, MK_SHIFT}}, "123"},
      {"extended, ctrl adds", true, true, {{1, 0}, {3, MK_CONTROL}}, "13"},
      {"extended, ctrl toggles", true, true, {{1, 0}, {3, MK_CONTROL}, {1, MK_CONTROL}}, "3"},
      {"extended, a plain click starts again", true, true, {{1, 0}, {3, MK_SHIFT}, {4, 0}}, "4"},
      {"multiple, clicks toggle", true, false, {{1, 0}, {3, 0}, {1, 0}}, "3"},
  };
  Fill({"a", "b", "c", "d", "e", "f"});
  for (const auto& C : Cases) {
    L->SetMultiSelect(C.Multi);
    L->SetExtendedSelect(C.Extended);
    L->ClearSelection();
    // Every case starts from nothing selected and item 0 current. The last case expects "3"
    // without a 0, so making an item current does not select it in that mode.
    L->SetItemIndex(0);
    for (auto [I, Keys] : C.Clicks) {
      // Row answers screen coordinates, but mouse messages carry client coordinates.
      const TPoint P = L->ScreenToClient(Row(I));
      // The left button counts among the held keys while it goes down but not when it comes up, as
      // in messages from Windows.
      L->Perform(WM_LBUTTONDOWN, MK_LBUTTON | Keys, MAKELPARAM(P.X, P.Y));
      L->Perform(WM_LBUTTONUP, Keys, MAKELPARAM(P.X, P.Y));
    }
    EXPECT_EQ(Selection(), C.Selected) << C.Name;
  }
}

TEST_F(XPLists, KeysMoveByRowsOrColumns) {
  // Forty items are more than one page holds, so End, Page Down and Page Up really have a distance
  // to go.
  for (int I = 0; I < 40; ++I) L->Items()->Add(AnsiString("item") + std::to_string(I));
  const Integer Rows = L->PageItems();
  ASSERT_GT(Rows, 3);
  // Left and right do nothing in a single column. A page key moves one row less than a page: with
  // ten rows, Page Down goes from 0 to 9 and Page Up from 10 to 1. The expression for Page Up
  // stops at 0 when the page is longer than the way back.
  struct {
    Integer From;
    int Key;
    Integer To;
  } const Single[] = {{3, VK_LEFT, 3},        {3, VK_RIGHT, 3},
                      {0, VK_LEFT, 0},        {3, VK_UP, 2},
                      {1, VK_UP, 0},          {3, VK_DOWN, 4},
                      {0, VK_END, 39},        {39, VK_HOME, 0},
                      {0, VK_NEXT, Rows - 1}, {10, VK_PRIOR, 10 - Rows + 1 < 0 ? 0 : 10 - Rows + 1}};
  for (auto C : Single) {
    L->SetItemIndex(C.From);
    // The key is only queued here; the list handles it during Pump, so the index can be checked
    // only after that.
    InjectKeyStroke(C.Key);
    Pump();
    EXPECT_EQ(L->ItemIndex(), C.To) << "single column, from " << C.From << " key " << C.Key;
  }
  L->SetColumns(3);
  Pump();
  const Integer PerColumn = L->RowsPerColumn();
  // With columns a page is everything that shows, that is, the rows of all three columns.
  EXPECT_EQ(L->PageItems(), 3 * PerColumn);
  // Index 5 has to lie in the first column for what follows. Right then adds one full column, and
  // left would go below zero and so stops at 0.
  L->SetItemIndex(5);
  InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_EQ(L->ItemIndex(), 5 + PerColumn);
  L->SetItemIndex(5);
  InjectKeyStroke(VK_LEFT);
  Pump();
  EXPECT_EQ(L->ItemIndex(), 0) << "left from the first column goes to the first item";
  // The item at a point of the second column.
  const TPoint P = L->GetItemPosition(PerColumn + 2);
  // The small offsets put the point inside the item's cell and not on its corner.
  EXPECT_EQ(L->ItemAtPos({P.X + 5, P.Y + 2}, true), PerColumn + 2);
}

TEST_F(XPLists, ShiftAndArrowsExtendTheSelection) {
  Fill({"a", "b", "c", "d", "e"});
  L->SetMultiSelect(true);
  L->SetItemIndex(1);
  // Going up and back down returns to item 1 by plain keys, which selects it and makes it the
  // anchor of the range that Shift extends below.
  InjectKeyStroke(VK_UP);
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Selection(), "1");
  // The second argument holds Shift. With the anchor at 1, two steps down reach 3 and select 1 to
  // 3.
  InjectKeyStroke(VK_DOWN, true);
  InjectKeyStroke(VK_DOWN, true);
  Pump();
  EXPECT_EQ(Selection(), "123");
  // Moving back towards the anchor shrinks the range, so item 3 is dropped and 1 and 2 remain.
  InjectKeyStroke(VK_UP, true);
  Pump();
  EXPECT_EQ(Selection(), "12");
  EXPECT_EQ(L->SelCount(), 2);
}

TEST_F(XPLists, TheWheelScrollsLinesOrAPage) {
  for (int I = 0; I < 60; ++I) L->Items()->Add(AnsiString("row") + std::to_string(I));
  auto Wheel = [&](int Delta, WPARAM Keys) {
    // The wheel message carries a signed 16-bit distance in the high word and the held keys in the
    // low word. The casts cut -120 to its 16 bits, so its sign cannot run into other bits.
    L->Perform(WM_MOUSEWHEEL, (WPARAM(Word(SmallInt(Delta))) << 16) | Keys, 0);
  };
  Wheel(-120, 0);
  // One notch is 120 and scrolls three rows.
  EXPECT_EQ(L->TopIndex(), 3);
  Wheel(-120, MK_CONTROL);
  EXPECT_EQ(L->TopIndex(), 3 + L->PageItems() - 1) << "Ctrl alone: a page less one row";
  Wheel(240, 0);
  // Two notches back are six rows, counted from the position the page scroll reached. The sum
  // stays at 0 or above only if a page has at least four rows.
  EXPECT_EQ(L->TopIndex(), L->PageItems() - 1 + 3 - 6);
  // One hundred notches would be 300 rows, far more than the 60 there are, so both ends of the
  // range are tested for clamping. The distance still fits in 16 bits.
  Wheel(12000, 0);
  EXPECT_EQ(L->TopIndex(), 0);
  Wheel(-12000, 0);
  EXPECT_EQ(L->TopIndex(), 60 - L->PageItems()) << "the last page is full";
}

TEST_F(XPLists, TypingFindsItemsByPrefix) {
  Fill({"Banana", "ab-first", "Apple", "AB-second", "cherry"});
  L->SetItemIndex(1);
  InjectText("ab");
  Pump();
  // Item 1 also starts with ab, but the search goes on past the item that was current and ends at
  // 3.
  EXPECT_EQ(L->ItemIndex(), 3) << "the next item starting with ab, ignoring case";
  EXPECT_EQ(L->SearchText(), "ab");
  // Without this pause the c would be added to the text already typed, and nothing starts with
  // abc.
  Clock->Advance(600);
  InjectText("c");
  Pump();
  EXPECT_EQ(L->ItemIndex(), 4) << "a pause starts a new search";
  Clock->Advance(600);
  // The search starts behind item 4, the last one, so it has to wrap round to the top of the list
  // to find anything.
  InjectText("ax");
  Pump();
  EXPECT_EQ(L->ItemIndex(), 2) << "a finds ab-first, then without an item for ax the next for a";
  EXPECT_EQ(L->FindItemByPrefix("zz", false, 0), -1);
}

TEST_F(XPLists, CheckBoxesCycleWithoutTouchingTheSelection) {
  Fill({"one", "two", "three"});
  L->SetUseCheckBoxes(true);
  L->SetAllowGrayed(true);
  Pump();
  int Checks = 0;
  L->OnClickCheck = TNotifyEvent([&](TObject*) { ++Checks; });
  // The boxes start unchecked. With AllowGrayed a click goes to grayed, then checked, then back to
  // unchecked.
  const TCheckBoxState Cycle[] = {cbGrayed, cbChecked, cbUnchecked};
  for (TCheckBoxState S : Cycle) {
    // Moving the clock on keeps the clicks on this one spot apart as separate single clicks.
    Clock->Advance(1000);
    InjectClick(mbLeft, Row(2, 5));
    Pump();
    EXPECT_EQ(L->State(2), S);
  }
  EXPECT_EQ(Checks, 3);
  EXPECT_EQ(L->ItemIndex(), 0) << "a check-box click does not select";
  // Item 0 became current when Fill added it, and the clicks on row 2 left it so. That is why
  // Space acts on item 0.
  InjectKeyStroke(VK_SPACE);
  Pump();
  EXPECT_TRUE(L->Checked(0)) << "Space checks the current item";
  L->SetChecked(7, true);
  EXPECT_FALSE(L->Checked(7)) << "an index outside the list is ignored";
}

}  // namespace

/// A list box of another library that brings its own scroll bars and frame.
class TOwnBar : public TCustomXPScrollBar {
  QW_CLASS(TOwnBar, TCustomXPScrollBar)
public:
  using TCustomXPScrollBar::TCustomXPScrollBar;
};
class TOwnFrameList : public TCustomXPListBox {
  QW_CLASS(TOwnFrameList, TCustomXPListBox)
public:
  using TCustomXPListBox::TCustomXPListBox;
  // The list asks this virtual method for the class of its bars, so one override changes both the
  // vertical and the horizontal one.
  TClass GetScrollBarClass() override { return TOwnBar::StaticClass(); }
  // The base method is not called here or in NCPaint, so the two overrides do nothing but count
  // how often the list reaches them.
  void NCCalcSize(TMessage&) override { ++Calculated; }
  bool NCPaint() override { return ++Painted, true; }
  // The test asks only that both are above zero, as Windows may send frame messages more often
  // than the test provokes them.
  int Calculated = 0, Painted = 0;
};
/// A list box whose rows keep off the edges of its face: 8 pixels left, 6 top, 5 right, 4 bottom.
/// It paints its whole face in a marker colour first, so whatever a row paints over a margin shows.
class TMarginList : public TCustomXPListBox {
  QW_CLASS(TMarginList, TCustomXPListBox)
public:
  using TCustomXPListBox::TCustomXPListBox;
  TRect GetItemsClientRect() override {
    const TRect C = ClientRect();
    // A client area of 150 by 100 gives an area from (8, 6) to (145, 96), which is 137 wide and 90
    // high. XPListMargins works with these numbers.
    return {C.Left + 8, C.Top + 6, C.Right - 5, C.Bottom - 4};
  }
  void DoDrawEmptySpace() override {
    Canvas()->Brush()->SetColor(clFuchsia);
    // The marker has to be laid down before the base call, or it would cover the empty space that
    // the base method paints inside the margins.
    Canvas()->FillRect(ClientRect());
    TCustomXPListBox::DoDrawEmptySpace();
  }
};
QW_CLASS_IMPL(TOwnBar, "XPLists_test")
QW_CLASS_IMPL(TOwnFrameList, "XPLists_test")
QW_CLASS_IMPL(TMarginList, "XPLists_test")

namespace {

TEST_F(XPLists, DescendantsChooseTheirScrollBarsAndFrame) {
  TOwnFrameList* Own = static_cast<TOwnFrameList*>(CreateComponent(TOwnFrameList::StaticClass(), F.get()));
  // The bars are checked before the list has a parent, so their class does not depend on a window
  // being there.
  EXPECT_TRUE(Own->VertScrollBar()->Is<TOwnBar>());
  EXPECT_TRUE(Own->HorzScrollBar()->Is<TOwnBar>());
  Own->SetParent(F.get());
  Own->SetBounds(220, 10, 150, 100);
  // Ten rows do not fit into a height of 100, so the vertical bar has to appear and work for the
  // list.
  for (const char* S : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}) Own->Items()->Add(S);
  Pump();
  EXPECT_TRUE(Own->VertScrollBar()->Visible()) << "the new bars serve the list";
  // Size, place and order stay as they are. SWP_FRAMECHANGED alone makes Windows send
  // WM_NCCALCSIZE, which it otherwise sends on a change of size.
  SetWindowPos(Own->Handle(), 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // A first parameter of 1 asks for the whole frame to be painted.
  Own->Perform(WM_NCPAINT, 1, 0);
  EXPECT_GT(Own->Calculated, 0);
  EXPECT_GT(Own->Painted, 0);
}

class XPListMargins : public XPLists {
protected:
  void SetUp() override {
    // The base set-up has to run first, because it creates the form that owns M. Its own list L
    // stays on the form, to the left of M.
    XPLists::SetUp();
    M = new TMarginList(F.get());
    // Without a border the client area is the full 150 by 100, and the numbers in the tests below
    // rely on that.
    M->SetBorderStyle(bsNone);
    M->SetParent(F.get());
    M->SetBounds(220, 10, 150, 100);
    Pump();
  }
  TMarginList* M = nullptr;
};

TEST_F(XPListMargins, RowsAndHitTestsStartInsideTheMargins) {
  for (int I = 0; I < 20; ++I) M->Items()->Add(AnsiString("item ") + std::to_string(I));
  Pump();
  const Integer H = M->RowHeight();
  ASSERT_TRUE(M->VertScrollBar()->Visible());
  EXPECT_EQ(M->GetItemPosition(0), TPoint(8, 6));
  EXPECT_EQ(M->GetItemPosition(2), TPoint(8, 6 + 2 * H));
  // The height of 100 less 6 above and 4 below leaves 90.
  EXPECT_EQ(M->AreaHeight(), 90);
  EXPECT_EQ(M->PageItems(), 90 / H) << "the page counts the rows between the margins";
  // Only the left margin of 8 is taken off besides the bar. The right margin of 5 is not, since
  // the bar lies over it.
  EXPECT_EQ(M->AreaWidth(), 150 - M->VertScrollBar()->Width() - 8) << "the bar covers the right margin";
  EXPECT_EQ(M->VertScrollBar()->PageSize(), 90 / H);
  // The points sit on both sides of each border. The last pixel before the bar still belongs to
  // row 0, Y = 6 + H - 1 is the last line of row 0, and Y = 6 + H is the first of row 1.
  struct {
    TPoint At;
    Integer Item;
  } const Hits[] = {
      {{8, 6}, 0},          {{149 - M->VertScrollBar()->Width(), 6}, 0},
      {{8, 5}, -1},  // the top margin, above the first row
      {{8, 6 + H - 1}, 0},  {{8, 6 + H}, 1},
      {{40, 6 + 3 * H}, 3},
  };
  for (const auto& C : Hits) EXPECT_EQ(M->ItemAtPos(C.At, true), C.Item) << C.At.X << "," << C.At.Y;
  // After scrolling, item 4 takes the place that item 0 had, so positions and hit tests both have
  // to count from the top item.
  M->SetTopIndex(4);
  EXPECT_EQ(M->GetItemPosition(4), TPoint(8, 6));
  EXPECT_EQ(M->ItemAtPos({8, 6}, true), 4);
  EXPECT_EQ(M->ItemAtPos({8, 6 + H}, true), 5);
  // A click on the first row's text makes it current.
  M->SetFocus();
  // Y = 7 is one pixel below the first line inside the top margin, so the click meets the top row,
  // which now shows item 4.
  M->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 7));
  M->Perform(WM_LBUTTONUP, 0, MAKELPARAM(30, 7));
  EXPECT_EQ(M->ItemIndex(), 4);
  // The check column starts at the left margin.
  M->SetUseCheckBoxes(true);
  const Integer Shift = M->GetTextShift();
  // The check column is GetTextShift pixels wide. Its last pixel still counts as the box, and the
  // next one belongs to the text.
  EXPECT_TRUE(M->IsPointOnCheckBox({8 + Shift - 1, 10}));
  EXPECT_FALSE(M->IsPointOnCheckBox({8 + Shift, 10}));
  // Columns divide the width between the margins.
  M->SetUseCheckBoxes(false);
  M->SetColumns(2);
  Pump();
  // In columns there is no vertical bar, so here both side margins are taken off: 150 - 8 - 5 =
  // 137.
  EXPECT_EQ(M->AreaWidth(), 150 - 8 - 5);
  const Integer Rows = M->RowsPerColumn(), Col = M->GetColumnWidth();
  // Half of 137 is 68 after whole division, so one pixel remains unused at the right.
  EXPECT_EQ(Col, (150 - 13) / 2);
  // The item one column's worth of rows after the top item heads the second column. The pixel just
  // left of that column still belongs to the first.
  EXPECT_EQ(M->GetItemPosition(M->TopIndex() + Rows), TPoint(8 + Col, 6));
  EXPECT_EQ(M->ItemAtPos({8 + Col, 6}, true), M->TopIndex() + Rows);
  EXPECT_EQ(M->ItemAtPos({8 + Col - 1, 6}, true), M->TopIndex());
}

TEST_F(XPListMargins, PaintingStaysBetweenTheMargins) {
  // A row wider than the list scrolled sideways reaches past both side margins.
  M->Items()->Add("a row of text far wider than the list box is");
  M->Items()->Add("two");
  M->Items()->Add("three");
  // The short item "two" is selected, so the checks below can find plain highlight colour beside
  // its text.
  M->SetItemIndex(1);
  M->SetFocus();
  Pump();
  // If the long row fitted, the offset set next would have nothing to scroll and the test would
  // prove nothing.
  ASSERT_GT(M->ItemsWidth(), M->AreaWidth());
  M->SetHorzOffset(10);
  Pump();
  // The right edge is 150 - 5 = 145, as three rows need no vertical bar. At the bottom only the
  // bar's height is taken off and not the margin as well.
  const TRect A(8, 6, 145, 100 - M->HorzScrollBar()->Height());
  EXPECT_EQ(M->ItemsArea(), A) << "the bottom bar covers the bottom margin";
  const TWindowShot Shot(F->Handle());
  const COLORREF Marker = SysRGB(clFuchsia);
  int Stray = 0;
  // The scan stops above the bottom bar and looks only at points outside the area: the top six
  // lines, the left eight columns and the right five. Each pixel there that has lost the marker
  // colour adds one.
  for (Integer Y = 0; Y < A.Bottom; ++Y)
    for (Integer X = 0; X < 150; ++X)
      if (!A.Contains(TPoint(X, Y))) Stray += Shot.At(M, {X, Y}) != Marker;
  EXPECT_EQ(Stray, 0) << "nothing painted in the margins";
  const Integer Mid = M->GetItemPosition(1).Y + M->RowHeight() / 2;  // past the short text
  EXPECT_EQ(Shot.At(M, {A.Left + 40, Mid}), SysRGB(clHighlight)) << "the selected row fills the area's width";
  // The right edge of the area is exclusive, so this is its last column. Together with the point
  // near the left it shows that the highlight spans the area although the row is scrolled
  // sideways.
  EXPECT_EQ(Shot.At(M, {A.Right - 1, Mid}), SysRGB(clHighlight));
  // The last line of the area lies below the third row. The window colour there shows that the
  // list painted over the marker inside the margins.
  EXPECT_EQ(Shot.At(M, {A.Left + 2, A.Bottom - 1}), SysRGB(clWindow)) << "the space below the rows";
}

TEST_F(XPLists, ItemChecksAreDrawnByStyle) {
  Fill({"one", "two"});
  std::vector<Integer> Owned;
  // Notes which items are handed to the owner for drawing. The test never pumps messages, so
  // queued painting does not add entries of its own.
  L->OnDrawItem = TDrawItemEvent([&](TWinControl*, Integer Index, TRect, TOwnerDrawState) { Owned.push_back(Index); });
  EXPECT_EQ(L->GetItemHeight(1), L->RowHeight());
  L->DrawItemCheck(0);
  EXPECT_TRUE(Owned.empty()) << "no check boxes: nothing drawn";
  L->SetUseCheckBoxes(true);
  L->DrawItemCheck(0);
  EXPECT_TRUE(Owned.empty()) << "the standard style draws the box itself";
  L->SetStyle(lbOwnerDrawFixed);
  // Item 1 reaches the handler and is recorded. Index 5 is past the end of the two items and must
  // not reach it, so exactly one entry is expected.
  L->DrawItemCheck(1);
  L->DrawItemCheck(5);
  EXPECT_EQ(Owned, std::vector<Integer>{1}) << "owner-drawn items draw their own box; no item 5";
}

TEST_F(XPLists, StreamsItsItemsAndProperties) {
  Fill({"alpha", "beta"});
  L->SetName("List");
  L->SetColumns(2);
  L->SetUseCheckBoxes(true);
  L->SetScrollBars(pssVertical);
  L->SetMultiSelect(true);
  TStringStream S("");
  S.WriteComponent(L);
  S.SetPosition(0);
  // The copy has neither owner nor parent, so the items and settings have to be held by the
  // component without the help of a window.
  TXPListBox Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Items()->Text(), "alpha\nbeta\n");
  EXPECT_EQ(Copy.Columns(), 2);
  EXPECT_TRUE(Copy.UseCheckBoxes());
  EXPECT_EQ(Copy.ScrollBars(), pssVertical);
  EXPECT_TRUE(Copy.MultiSelect());
}

TEST_F(XPLists, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    SetXPThemesEnabled(Themed);
    std::unique_ptr<TForm> G(new TForm(Application, 0));
    G->SetCaption(Themed ? "List boxes (themed)" : "List boxes (classic)");
    G->SetBounds(20, 20, 520, 200);
    // Twelve items are more than the height of 140 shows in one column, so the plain list needs
    // its bar, while two columns hold them all.
    auto Add = [&](const char* Name, Integer X) {
      auto* B = new TXPListBox(G.get());
      B->SetName(Name);
      B->SetParent(G.get());
      B->SetBounds(X, 10, 120, 140);
      for (int I = 0; I < 12; ++I) B->Items()->Add(AnsiString("Item ") + std::to_string(I));
      return B;
    };
    auto* Plain = Add("Plain", 10);
    Plain->SetItemIndex(2);
    auto* Checks = Add("Checks", 135);
    Checks->SetUseCheckBoxes(true);
    Checks->SetAllowGrayed(true);
    Checks->SetChecked(0, true);
    Checks->SetState(1, cbGrayed);
    auto* Off = Add("Off", 260);
    Off->SetItemIndex(1);
    Off->SetEnabled(false);
    auto* Cols = Add("Cols", 385);
    Cols->SetColumns(2);
    Cols->SetMultiSelect(true);
    Cols->SetSelected(0, true);
    // Item 8 stands for the second column. The pixel check further down looks at it only if it
    // shows on the page.
    Cols->SetSelected(8, true);
    G->Show();
    Plain->SetFocus();
    Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-lists-themed.png" : "/controls-lists-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(G->Handle(), Png));
    const TWindowShot Shot(G->Handle());
    auto Pixel = [&](const char* Name, TPoint P) { return Shot.At(static_cast<TControl*>(G->FindComponent(Name)), P); };
    auto Sys = SysRGB;
    // Gives the middle line of a row in the list's own coordinates, to go with Pixel.
    auto RowY = [&](const char* Name, Integer I) {
      auto* C = static_cast<TCustomXPListBox*>(G->FindComponent(Name));
      return C->GetItemPosition(I).Y + C->RowHeight() / 2;
    };
    // The same checks run for both looks, so this adds the look to any failure message.
    SCOPED_TRACE(Themed ? "themed" : "classic");
    // X = 90 lies to the right of the short captions, so the pixel shows the row's background and
    // not its text.
    EXPECT_EQ(Pixel("Plain", {90, RowY("Plain", 2)}), Sys(clHighlight)) << "the selected row";
    EXPECT_EQ(Pixel("Plain", {90, RowY("Plain", 3)}), Sys(clWindow));
    EXPECT_TRUE(Plain->VertScrollBar()->Visible()) << "more items than rows";
    EXPECT_EQ(Pixel("Off", {90, RowY("Off", 1)}), Sys(clBtnShadow)) << "a disabled selected row";
    EXPECT_EQ(Pixel("Off", {90, RowY("Off", 3)}), Sys(clBtnHighlight)) << "a disabled row";
    auto* C = static_cast<TCustomXPListBox*>(G->FindComponent("Cols"));
    EXPECT_EQ(Pixel("Cols", {C->GetColumnWidth() - 4, RowY("Cols", 0)}), Sys(clHighlight));
    const TPoint Second = C->GetItemPosition(8);
    if (8 < C->PageItems()) {
      EXPECT_EQ(Pixel("Cols", {Second.X + C->GetColumnWidth() - 4, Second.Y + C->RowHeight() / 2}), Sys(clHighlight));
    }
    EXPECT_FALSE(C->VertScrollBar()->Visible()) << "columns scroll sideways";
    EXPECT_FALSE(C->HorzScrollBar()->Parent()->Visible()) << "two columns hold the items: no bar";
    EXPECT_EQ(Pixel("Cols", {5, C->AreaHeight() - 1}), Sys(clWindow)) << "the space below the rows";
    int Marks = 0;
    const COLORREF Mark = Themed ? Sys(xp::cThemeMark) : Sys(clWindowText);
    // Covers the check column of the first row, whose item is checked. The colour of the mark
    // depends on the look, so it is chosen above.
    for (Integer Y = 0; Y < Checks->RowHeight(); ++Y)
      for (Integer X = 0; X < Checks->GetTextShift(); ++X) Marks += Pixel("Checks", {X, Y}) == Mark;
    EXPECT_GT(Marks, 8) << "the first item's check mark";
    TRect PW;
    GetWindowRect(Plain->Handle(), &PW);
    // The frame lies outside the client area, where Pixel does not reach. The pixel is therefore
    // read in screen coordinates, at the window's left edge and 20 pixels down.
    const COLORREF Frame = Shot.ScreenPixel({PW.Left, PW.Top + 20});
    if (Themed) EXPECT_EQ(Frame, COLORREF(0xB99D7F)) << "the themed frame";
    else EXPECT_NE(Frame, COLORREF(0xB99D7F));
  }
}

}  // namespace
}  // namespace qw::test
