// The palette and the tool palette as a person and the form designer use them: categories found by
// caption and laid out as lists and grids, sorting, one selection across the palette, clicks,
// hot tracking, the wheel, and the tool palette's registered classes, its glyph sizes and what it
// tells the designer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Hooks.h"
#include "base/StringList.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/ToolPalette.h"
#include "controls/Startup.h"
#include "controls/Palette.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "ControlsTestKit.h"

namespace qw::test {
namespace {

// Shared ground for the palette tests: a form of known size and a palette filled from a table of
// captions. Tests send real mouse input or call the palette directly, and then pump the message
// queue, because selection, hot tracking and layout are read after the posted messages have run.
class XPPaletteTest : public XPFormTest {
protected:
  // Hides the base fixture's static function, so that one has to be called by hand.
  // XPToolPaletteTest inherits this version, which means the two initialisers run once for each of
  // the two suites and have to bear a second call.
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    Initialize_XPExtPanels();
    Initialize_XPPalette();
  }
  void SetUp() override {
    XPFormTest::SetUp();
    // Leaves a strip free to the right of and below the 200 x 300 palette that Make puts at (10,
    // 10); the hot tracking test moves the mouse there to leave the palette.
    Form->SetBounds(20, 20, 300, 400);
  }
  /// A palette of the form with items of these captions in these categories, shown.
  template <class TPalette = TXPCustomPalette>
  TPalette* Make(std::vector<std::pair<const char*, std::vector<const char*>>> Categories) {
    auto* P = Put<TPalette>(10, 10, 200, 300);
    // The form is shown before anything is added, so the categories and items join a palette that
    // is already on screen. The Pump at the end lets the pending messages run before a test
    // measures anything.
    ShowForm();
    for (auto& [Caption, Items] : Categories) {
      // AddCategory gives back the existing category when the caption matches without regard to
      // case, so two table entries such as "One" and "ONE" would fill one category.
      TXPCustomPaletteCategory* C = P->AddCategory(Caption);
      for (const char* I : Items) {
        auto* Item = new TXPCustomPaletteItem(C);
        Item->Setup(I, I, nullptr);
        C->AddItem(Item);
      }
    }
    Pump();
    return P;
  }
  // The answer is in screen coordinates, which the injected mouse input works with. A control 200
  // wide and 300 high gives its client point (100, 150), converted.
  static TPoint Centre(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }
  // Keeps the palette's own order, so comparing the result checks the sorting as well as the
  // names.
  static std::vector<std::string> Captions(TXPCustomPalette* P) {
    std::vector<std::string> R;
    for (Integer I = 0; I < P->CategoryCount(); ++I) R.push_back(P->Categories(I)->Caption());
    return R;
  }
};

TEST_F(XPPaletteTest, CategoriesAreFoundByCaptionAndStackedWithTheirItemsInAList) {
  auto* P = Make({{"Standard", {"a", "b", "c"}}, {"Extra", {"d"}}});
  EXPECT_EQ(P->AddCategory("STANDARD"), P->Categories(0)) << "letter case makes no new category";
  EXPECT_EQ(P->FindCategory("extra"), P->Categories(1));
  EXPECT_EQ(P->FindCategory("none"), nullptr);
  EXPECT_EQ(P->Categories(0)->Color(), clMaroon);
  EXPECT_EQ(P->Categories(1)->Color(), clGreen);

  TXPCustomPaletteCategory* C = P->Categories(0);
  // A is the height of a list row: the glyph plus 2, so glyphs of 16 give rows of 18. The
  // positions below are built from these values, not from fixed pixels, and hold when the font or
  // a default changes.
  const Integer M = P->Margin(), G = P->Gap(), H = C->GetCaptionHeight(), A = P->GlyphHeight() + 2;
  // The expected bottom is taken from the category itself, so this line checks the left, top and
  // right edges; the height has its own check further down.
  EXPECT_EQ(C->BoundsRect(), TRect(M, M, P->ClientWidth() - M, C->Top() + C->Height()));
  for (Integer I = 0; I < C->ItemCount(); ++I)
    EXPECT_EQ(C->Items(I)->BoundsRect(), TRect(M, H + M + I * (A + G), C->Width() - M, H + M + I * (A + G) + A)) << I;
  EXPECT_EQ(C->Height(), M + C->Items(2)->Top() + A) << "the category is as high as its items";
  EXPECT_EQ(P->Categories(1)->Top(), C->Top() + C->Height() + G);

  // Collapsed, a category is its caption bar and the next one moves up.
  P->CollapseAll();
  Pump();
  EXPECT_EQ(C->Height(), H);
  // One margin above the first category, its bare caption bar, then one gap.
  EXPECT_EQ(P->Categories(1)->Top(), M + H + G);
  // Finds the category in another letter case and expands it again; the height must return to
  // exactly the value it had before the collapse.
  P->ShowCategory("standard");
  Pump();
  EXPECT_EQ(C->Height(), M + C->Items(2)->Top() + A);
  auto Names = std::make_unique<TStringList>();
  P->GetCategoryNames(Names.get());
  // The names come in palette order and in the case they were first added with, although other
  // spellings were used to look them up.
  EXPECT_EQ(Names->Text(), "Standard\nExtra\n");
}

TEST_F(XPPaletteTest, TheGridLayoutFillsLanesOfSquareCellsAndANarrowCategoryKeepsOne) {
  auto* P = Make({{"Grid", {"a", "b", "c"}}});
  // Taking xpoListLayout out of the options is what selects the grid; the other options stay as
  // they were.
  P->SetOptions(P->Options() - TXPPaletteOptions{xpoListLayout});
  P->SetItemHeight(40);
  Pump();
  TXPCustomPaletteCategory* C = P->Categories(0);
  const Integer M = P->Margin(), G = P->Gap(), H = C->GetCaptionHeight();
  // N cells need N * 40 + (N - 1) * G pixels, so one gap is added to the room before dividing by
  // the pitch. With 128 pixels of room and a gap of 1, 129 / 41 gives 3 lanes, which take 122.
  const Integer Lanes = (C->Width() - 2 * M + G) / (40 + G);
  // With a single lane the second item would stand below the first, and the next check would be
  // about the wrong place.
  ASSERT_GE(Lanes, 2);
  // The second cell begins one pitch to the right, 40 plus a gap of 1. Its width is 40 too
  // although just the item height was set: grid cells are square.
  EXPECT_EQ(C->Items(1)->BoundsRect(), TRect(M + 41, H + M, M + 81, H + M + 40));
  P->SetWidth(40);
  Pump();
  for (Integer I = 0; I < 3; ++I) EXPECT_EQ(C->Items(I)->Left(), M) << "one lane";
  // Two pitches of 41 below the first row, so the items are stacked and not drawn over each other.
  EXPECT_EQ(C->Items(2)->Top(), H + M + 2 * 41);
  // Cells and gaps that take no room (or less than none) make one lane too.
  for (auto [Height, Gap] : {std::pair{0, 0}, std::pair{5, -5}, std::pair{0, -3}}) {
    // The width goes back to 200 so that the single lane comes from the cell and gap, not from a
    // narrow palette. Their sums are 0, 0 and -3, none of which can serve as the divisor of a lane
    // count.
    P->SetWidth(200);
    P->SetItemHeight(Height);
    P->SetGap(Gap);
    Pump();
    for (Integer I = 0; I < 3; ++I) EXPECT_EQ(C->Items(I)->Left(), P->Margin()) << Height << "," << Gap;
  }
}

// Without captions the palette shows square icons; every category must make room for its items,
// whatever order the options, glyph size and item size are switched in.
TEST_F(XPPaletteTest, WithoutCaptionsEveryCategoryIsAsLargeAsItsGridOfIcons) {
  auto* P = Make({{"One", {"a", "b", "c", "d", "e"}}, {"Two", {"f", "g"}}, {"Three", {"h", "i", "j"}}});
  P->SetGlyphWidth(24);
  P->SetGlyphHeight(24);
  // The options change after the glyph size and before the item size, so the layout has to be
  // worked out again at each later setter and must not keep heights from an earlier state.
  P->SetOptions((P->Options() - TXPPaletteOptions{xpoListLayout, xpoShowItemCaptions}) + TXPPaletteOptions{xpoShowTooltips});
  P->SetItemWidth(26);
  P->SetItemHeight(26);
  Pump();
  // Carries the bottom edge of the previous category through the loop; each category has to start
  // at or below it.
  Integer Bottom = 0;
  for (Integer I = 0; I < P->CategoryCount(); ++I) {
    TXPCustomPaletteCategory* C = P->Categories(I);
    SCOPED_TRACE(C->Caption());
    EXPECT_GE(C->Top(), Bottom) << "the categories do not overlap";
    Bottom = C->Top() + C->Height();
    // Takes the maximum over all items, so the result does not depend on which item ends up in the
    // last row.
    Integer Lowest = 0;
    for (Integer J = 0; J < C->ItemCount(); ++J) Lowest = std::max(Lowest, C->Items(J)->Top() + C->Items(J)->Height());
    // Equality catches both failures: a category too low cuts off its last row, one too high
    // leaves a hole before the next.
    EXPECT_EQ(C->Height(), P->Margin() + Lowest) << "the category is as high as its grid, no higher";
    for (Integer J = 0; J < C->ItemCount(); ++J) {
      TXPCustomPaletteItem* Item = C->Items(J);
      EXPECT_EQ(Item->Height(), 26) << J;
      EXPECT_EQ(Item->Width(), 26) << J;
      EXPECT_LE(Item->Top() + Item->Height(), C->Height()) << J << ": the item lies inside its category";
      EXPECT_GE(Item->Top(), C->GetCaptionHeight()) << J;
    }
  }
  // What the person sees: each category's first icon is painted in the window.
  for (Integer I = 0; I < P->CategoryCount(); ++I) {
    TXPCustomPaletteItem* Item = P->Categories(I)->Items(0);
    EXPECT_TRUE(Item->Visible());
    EXPECT_TRUE(Item->ShowHint()) << "its name shows as a tooltip";
    // The lookup goes by screen position, so it finds the icon if nothing else lies over its
    // centre and its category is large enough to contain it. Correct bounds alone would not show
    // that.
    const TPoint Pt = Item->ClientToScreen({Item->Width() / 2, Item->Height() / 2});
    EXPECT_EQ(FindDragTarget(Pt, true), Item) << P->Categories(I)->Caption();
  }
}

TEST_F(XPPaletteTest, SortedCategoriesAndItemsFollowTheirCaptionsAndTheCompareEvents) {
  auto* P = Make({{"beta", {"y", "X", "z"}}, {"Alpha", {}}, {"gamma", {}}});
  // Switching the options on sorts at once; no sort call is needed before the order is read.
  P->SetOptions(P->Options() + TXPPaletteOptions{xpoSortCategories, xpoSortItems});
  EXPECT_EQ(Captions(P), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  TXPCustomPaletteCategory* Beta = P->FindCategory("beta");
  EXPECT_EQ(Beta->Items(0)->Caption(), "X");
  EXPECT_LT(Beta->Items(0)->Top(), Beta->Items(1)->Top()) << "the items are placed in the new order";
  // The handler receives the result of the built-in comparison in Compare and may change it.
  // Negating it turns "Alpha before beta" into the opposite, so the whole order is reversed.
  P->OnCompareCategories = TXPPaletteCompareCategoriesEvent(
      [](TObject*, TXPCustomPaletteCategory*, TXPCustomPaletteCategory*, Integer& Compare) { Compare = -Compare; });
  P->SortCategories();
  EXPECT_EQ(Captions(P), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
}

TEST_F(XPPaletteTest, ACompareEventThatRaisesLeavesTheCategoriesAsTheyWere) {
  std::vector<std::pair<const char*, std::vector<const char*>>> Categories;
  std::vector<std::string> Names;
  // 7 and 40 share no factor, so the 40 names are all different but well mixed: 39 * 7 % 40 gives
  // "c33", the next is "c26", and the last is "c0".
  for (Integer I = 39; I >= 0; --I) Names.push_back("c" + std::to_string(I * 7 % 40));
  // The table holds pointers into the strings of Names, so Names has to be complete before this
  // loop and must not change while the table is in use.
  for (const std::string& N : Names) Categories.push_back({N.c_str(), {}});
  auto* P = Make(Categories);
  // Calls is raised before it is compared, so a RaiseAt of 0 is never met and the sorts before the
  // loop run to the end.
  Integer Calls = 0, RaiseAt = 0;
  P->OnCompareCategories = TXPPaletteCompareCategoriesEvent(
      [&](TObject*, TXPCustomPaletteCategory*, TXPCustomPaletteCategory*, Integer&) {
        if (++Calls == RaiseAt) throw Exception("compare failed");
      });
  P->SortCategories();
  const std::vector<std::string> Sorted = Captions(P);
  // Back to the first order, and sorted again with the event raising at each call in turn.
  P->OnCompareCategories = TXPPaletteCompareCategoriesEvent(
      [&](TObject*, TXPCustomPaletteCategory* A, TXPCustomPaletteCategory* B, Integer& Compare) {
        if (++Calls == RaiseAt) throw Exception("compare failed");
        // Orders by position in Names, so sorting restores the first order: "c33" at 0 against
        // "c26" at 1 gives -1.
        Compare = Integer(std::find(Names.begin(), Names.end(), A->Caption()) - Names.begin()) -
                  Integer(std::find(Names.begin(), Names.end(), B->Caption()) - Names.begin());
      });
  P->SortCategories();
  ASSERT_EQ(Captions(P), Names);
  Calls = 0;
  P->SortCategories();
  // Counts the comparisons of a sort that starts from the order in Names. Each run in the loop
  // starts from that same order, so each call number up to this count is reached and the exception
  // does come.
  const Integer AllCalls = Calls;
  for (RaiseAt = 1; RaiseAt <= AllCalls; ++RaiseAt) {
    Calls = 0;
    EXPECT_THROW(P->SortCategories(), Exception) << RaiseAt;
    // This is also the precondition of the next round: if one failed sort moved, lost or doubled a
    // category, the later rounds would start from something else.
    EXPECT_EQ(Captions(P), Names) << "raised at call " << RaiseAt;
  }
  // Shows that the built-in order differs from Names, so the order asserted above really came from
  // the handler.
  EXPECT_NE(Sorted, Names);
}

TEST_F(XPPaletteTest, OneItemIsSelectedAcrossThePaletteAndOnlyAReleaseOnTheItemClicks) {
  auto* P = Make({{"One", {"a", "b"}}, {"Two", {"c"}}});
  std::vector<std::string> Clicks;
  P->OnItemClick = TXPPaletteItemEvent([&](TObject*, TXPCustomPaletteItem* I) { Clicks.push_back(I->Caption()); });
  P->OnItemDblClick =
      TXPPaletteItemEvent([&](TObject*, TXPCustomPaletteItem* I) { Clicks.push_back("double " + I->Caption()); });
  TXPCustomPaletteItem* A = P->Categories(0)->Items(0);
  TXPCustomPaletteItem* C = P->Categories(1)->Items(0);
  InjectClick(mbLeft, Centre(A));
  Pump();
  EXPECT_TRUE(A->Selected());
  EXPECT_EQ(A->DrawState(), cPaletteItemSelected);
  InjectClick(mbLeft, Centre(C));
  Pump();
  EXPECT_TRUE(C->Selected());
  EXPECT_FALSE(A->Selected()) << "the other category's item is deselected";
  // Pressed on one item and released on another: no click, the selection stays.
  TXPCustomPaletteItem* B = P->Categories(0)->Items(1);
  // Button down and up are sent separately here, with a Pump between them, so that the pressed
  // state can be seen before the release.
  InjectMouseDown(mbLeft, Centre(A));
  Pump();
  EXPECT_EQ(A->DrawState(), cPaletteItemPressed);
  InjectMouseUp(mbLeft, Centre(B));
  Pump();
  EXPECT_FALSE(A->Selected());
  EXPECT_EQ(A->DrawState(), cPaletteItemNormal);
  EXPECT_TRUE(C->Selected());
  // Two clicks on one spot in quick succession: the first is reported as a click, the second as a
  // double click and not as a further click. That gives "b" and "double b" in the list, while the
  // press dragged from a to b adds nothing.
  InjectClick(mbLeft, Centre(B));
  InjectClick(mbLeft, Centre(B));
  Pump();
  EXPECT_EQ(Clicks, (std::vector<std::string>{"a", "c", "b", "double b"}));
  std::vector<bool> Cleared;
  // Records the selection at the moment of the event. One false entry means the event fired once
  // and the item was already deselected by then.
  P->OnClearSelection = TNotifyEvent([&](TObject*) { Cleared.push_back(B->Selected()); });
  P->PostClearSelection();
  EXPECT_TRUE(Cleared.empty()) << "the clearing waits for the queue";
  Pump();
  EXPECT_EQ(Cleared, (std::vector<bool>{false}));
}

TEST_F(XPPaletteTest, OnlyItemsWhoseHotStateChangedAreReported) {
  auto* P = Make({{"One", {"a", "b"}}});
  std::vector<std::string> Hot;
  P->OnHotChanged = TXPPaletteItemEvent(
      [&](TObject*, TXPCustomPaletteItem* I) { Hot.push_back(I->Caption() + (I->Hot() ? "+" : "-")); });
  TXPCustomPaletteItem* A = P->Categories(0)->Items(0);
  TXPCustomPaletteItem* B = P->Categories(0)->Items(1);
  InjectMouseMove(Centre(A));
  Pump();
  InjectMouseMove(Centre(B));
  Pump();
  // The order is part of the check: the item entered is reported before the one left, so a handler
  // briefly sees two changes with the new hot item first.
  EXPECT_EQ(Hot, (std::vector<std::string>{"a+", "b+", "a-"}));
  Hot.clear();
  A->UpdateHot();
  EXPECT_TRUE(Hot.empty()) << "an item that was not hot and is not under the mouse says nothing";
  // Form point (250, 350) lies outside the palette, which covers 10 to 210 across and 10 to 310
  // down.
  InjectMouseMove(Form->ClientToScreen({250, 350}));
  Pump();
  EXPECT_EQ(Hot, (std::vector<std::string>{"b-"}));
}

TEST_F(XPPaletteTest, TheWheelScrollsByWholeNotchesAndIsAlwaysAnswered) {
  std::vector<const char*> Many(30, "item");
  auto* P = Make({{"Long", Many}});
  // Without content higher than the window there would be nothing to scroll, and the moves
  // expected below could not happen.
  ASSERT_GT(P->Categories(0)->Height(), P->ClientHeight());
  // The value 3 stands if the system call does not fill it in.
  UINT Lines = 3;
  SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
  struct TCase {
    SmallInt Delta;
    Integer Moved;
  };
  // Deltas short of a full notch of 120 move nothing. The downward step comes before the upward
  // one because the bar starts at the top; with 3 lines it goes 30 down and then 30 back.
  const TCase Cases[] = {{60, 0}, {-119, 0}, {-120, 10 * Integer(Lines)}, {120, -10 * Integer(Lines)}};
  for (const TCase& C : Cases) {
    const Integer Before = P->VertScrollBar()->Position();
    // The delta travels in the high word of the parameter. The cast to Word keeps a negative delta
    // to 16 bits, so -120 is sent as 0xFF88 without spilling its sign into the bits above. The
    // result must be 1 even when nothing scrolled.
    EXPECT_EQ(P->Perform(WM_MOUSEWHEEL, WPARAM(Word(C.Delta)) << 16, 0), 1) << C.Delta;
    EXPECT_EQ(P->VertScrollBar()->Position() - Before, C.Moved) << C.Delta;
  }
}

// ---- The tool palette

class XPToolPaletteTest : public XPPaletteTest {
protected:
  // Class registrations and the pending class name are shared by the whole process, so they are
  // undone here or the next test would find them. A test that registers another class has to add
  // it to this list; the loop runs whether or not a test registered these four.
  void TearDown() override {
    for (TClass C : {TPanel::StaticClass(), TEdit::StaticClass(), TStringList::StaticClass(), TMemo::StaticClass()})
      UnregisterClassItem(C);
    PendingInsertClassName().clear();
    XPPaletteTest::TearDown();
  }
};

TEST_F(XPToolPaletteTest, RegisteredComponentsWithIconsFillOneCategoryPerPage) {
  // Four registrations, two items: TMemo is left out for its cClassNoIcon flag and TStringList
  // because it is not a component. "STANDARD" falls into the existing page, so a single category
  // remains, with its items in the order of registration.
  RegisterClassItem(TPanel::StaticClass(), cClassOnPalette, "Standard");
  RegisterClassItem(TMemo::StaticClass(), cClassOnPalette | cClassNoIcon, "Standard");
  RegisterClassItem(TStringList::StaticClass(), cClassOnPalette, "Standard");
  RegisterClassItem(TEdit::StaticClass(), cClassOnPalette, "STANDARD");
  auto* P = Make<TXPToolPalette>({});
  P->AddRegisteredComponents();
  Pump();
  ASSERT_EQ(P->CategoryCount(), 1);
  TXPCustomPaletteCategory* C = P->Categories(0);
  ASSERT_EQ(C->ItemCount(), 2);
  EXPECT_EQ(C->Items(0)->Caption(), "TPanel");
  EXPECT_EQ(C->Items(0)->Hint(), "TPanel");
  EXPECT_EQ(C->Items(1)->Caption(), "TEdit");
  EXPECT_FALSE(C->Items(0)->Glyph()->Empty()) << "the default component bitmap";
  EXPECT_EQ(P->GlyphWidth(), 24);
  P->SetGlyphSize(pisSmall);
  EXPECT_EQ(P->GlyphWidth(), 16);
  EXPECT_EQ(P->GlyphHeight(), 16);
  Pump();
  // The smaller glyph changes the row height as well: 16 + 2 = 18.
  EXPECT_EQ(C->Items(0)->Height(), 18);
}

TEST_F(XPToolPaletteTest, ClicksArmTheDesignerWithATypedMessageAndAnInsertionClearsTheSelection) {
  // The hook below is a lambda without captures, so what it hears goes to a static variable. It is
  // emptied first because it would keep its content if the test were repeated in one run.
  static std::vector<std::string> Heard;
  Heard.clear();
  TScopedHooks<TToolPaletteHooks> Designer(&TToolPaletteHooks::ClassSelected, [](TDesignClassSelected& M) {
    // Each message becomes one string, so a single comparison covers the class name, the insertion
    // mode and whether a sender was given.
    Heard.push_back(M.ClassName + (M.InsertNow ? " now" : " next") + (M.Sender ? "" : " nobody"));
    M.Handled = true;
  });
  auto* P = Make<TXPToolPalette>({});
  TXPToolPaletteItem* Item = P->AddComponent("Standard", TPanel::StaticClass(), 7);
  Pump();
  EXPECT_EQ(Item->Data(), 7);
  InjectClick(mbLeft, Centre(Item));
  Pump();
  EXPECT_EQ(PendingInsertClassName(), "TPanel");
  // The second click on the same item asks for the component at once, where the first one merely
  // arms the designer for the next place clicked.
  InjectClick(mbLeft, Centre(Item));
  Pump();
  EXPECT_EQ(Heard, (std::vector<std::string>{"TPanel next", "TPanel now"}));

  std::vector<std::string> SeenOnClear;
  // Reads the pending class from inside the event, since a look at it afterwards could not tell
  // which of the two was cleared first.
  P->OnClearSelection = TNotifyEvent([&](TObject*) { SeenOnClear.push_back(PendingInsertClassName()); });
  NotifyComponentInserted(nullptr);
  EXPECT_TRUE(Item->Selected()) << "the designer finishes its insertion first";
  Pump();
  EXPECT_FALSE(Item->Selected());
  EXPECT_EQ(SeenOnClear, (std::vector<std::string>{""})) << "the pending class is gone before the event";
}

}  // namespace
}  // namespace qw::test
