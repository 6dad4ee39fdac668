// List boxes, check list boxes, combo boxes and list views through what every list control
// shares: the current item, adding, copying, moving and deleting items, selecting all or none.
#include <algorithm>
#include <functional>
#include <memory>

#include "support/FormTestKit.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/ScrollBars.h"
#include "platform/Screenshot.h"
#include "ui/CheckLst.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class ListControls : public OneFormTest {
protected:
  template <class T>
  T* Put() {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(10, 10, 120, 100);
    return C;
  }
};

/// The caption and object of item I of a list box, combo box or list view.
std::pair<AnsiString, void*> ItemOf(TCustomListControl* C, Integer I) {
  if (auto* V = dynamic_cast<TCustomListView*>(C)) return {V->Items()->Item(I)->Caption(), V->Items()->Item(I)->Data()};
  TStrings* Items = dynamic_cast<TCustomListBox*>(C) ? static_cast<TCustomListBox*>(C)->Items()
                                                     : static_cast<TCustomComboBox*>(C)->Items();
  return {Items->Strings(I), Items->Objects(I)};
}

/// The items as "a b c", each with the letter of its object after a colon when it has one.
std::string Listed(TCustomListControl* C, TObject* const* Objects) {
  std::string S;
  for (Integer I = 0; I < C->GetCount(); ++I) {
    const auto [Caption, Object] = ItemOf(C, I);
    if (!S.empty()) S += ' ';
    S += Caption;
    for (Integer K = 0; K < 4; ++K)
      if (Object == Objects[K]) S += ":" + std::string(1, char('A' + K));
  }
  return S;
}

TEST_F(ListControls, SelectedItemsAreCopiedMovedAndDeletedWithTheirObjects) {
  TObject Objects[4];
  TObject* const Obj[4] = {&Objects[0], &Objects[1], &Objects[2], &Objects[3]};
  enum TSource { ListBox, MultiListBox, CheckListBox, Combo, ListCombo, ListView, MultiListView };
  struct TCase {
    const char* Name;
    TSource Source;
    std::vector<Integer> Selected;  // the current item, or the items selected in a multi-select list
    std::function<void(TCustomListControl* Src, TCustomListControl* Dst)> Act;
    const char *Src, *Dst;
    Integer ItemIndex;
  };
  const auto Copy = [](TCustomListControl* S, TCustomListControl* D) { S->CopySelection(D); };
  const auto Move = [](TCustomListControl* S, TCustomListControl* D) { S->MoveSelection(D); };
  const auto Delete = [](TCustomListControl* S, TCustomListControl*) { S->DeleteSelected(); };
  const auto SelectAllThenDelete = [](TCustomListControl* S, TCustomListControl*) {
    S->SelectAll();
    S->DeleteSelected();
  };
  const auto ClearThenDelete = [](TCustomListControl* S, TCustomListControl*) {
    S->ClearSelection();
    S->DeleteSelected();
  };
  const TCase Cases[] = {
      {"the current item of a list box is copied", ListBox, {1}, Copy, "a:A b:B c:C d:D", "b:B", 1},
      {"a list box moves its current item", ListBox, {1}, Move, "a:A c:C d:D", "b:B", -1},
      {"a multi-select list box moves all its selected items", MultiListBox, {0, 2}, Move, "b:B d:D", "a:A c:C", -1},
      {"nothing selected, nothing copied", MultiListBox, {}, Copy, "a:A b:B c:C d:D", "", -1},
      {"copied into itself, the copies are not copied again",
       MultiListBox,
       {0, 3},
       [](TCustomListControl* S, TCustomListControl*) { S->CopySelection(S); },
       "a:A b:B c:C d:D a:A d:D",
       "",
       -1},
      {"moved with no destination, nothing is lost",
       ListBox,
       {2},
       [](TCustomListControl* S, TCustomListControl*) {
         S->MoveSelection(nullptr);
         S->CopySelection(nullptr);
       },
       "a:A b:B c:C d:D",
       "",
       2},
      {"select all then delete empties a multi-select list", MultiListBox, {}, SelectAllThenDelete, "", "", -1},
      {"select all selects nothing more in a single-select list",
       ListBox,
       {3},
       [](TCustomListControl* S, TCustomListControl* D) {
         S->SelectAll();
         S->MoveSelection(D);
       },
       "a:A b:B c:C",
       "d:D",
       -1},
      {"clearing the selection leaves nothing to delete",
       MultiListBox,
       {1, 2},
       ClearThenDelete,
       "a:A b:B c:C d:D",
       "",
       -1},
      {"a check list box deletes its current item", CheckListBox, {0}, Delete, "b:B c:C d:D", "", -1},
      {"a combo box copies its chosen item", Combo, {2}, Copy, "a:A b:B c:C d:D", "c:C", 2},
      {"a combo box moves its chosen item", Combo, {3}, Move, "a:A b:B c:C", "d:D", -1},
      {"a combo box with nothing chosen deletes nothing", Combo, {}, ClearThenDelete, "a:A b:B c:C d:D", "", -1},
      {"the chosen item deleted from a list-only combo box", ListCombo, {1}, Delete, "a:A c:C d:D", "", -1},
      {"a list view copies its selected item's caption and data", ListView, {2}, Copy, "a:A b:B c:C d:D", "c:C", 2},
      {"a multi-select list view moves its selected items", MultiListView, {1, 3}, Move, "a:A c:C", "b:B d:D", -1},
      {"a list view selects all only when it may select several",
       ListView,
       {0},
       SelectAllThenDelete,
       "b:B c:C d:D",
       "",
       -1},
      {"a multi-select list view deletes everything once all are selected",
       MultiListView,
       {},
       SelectAllThenDelete,
       "",
       "",
       -1},
      {"a list view's selection cleared",
       MultiListView,
       {0, 1},
       [](TCustomListControl* S, TCustomListControl* D) {
         S->ClearSelection();
         S->MoveSelection(D);
       },
       "a:A b:B c:C d:D",
       "",
       -1},
  };
  for (const TCase& C : Cases) {
    TCustomListControl* Src = nullptr;
    switch (C.Source) {
      case ListBox: Src = Put<TListBox>(); break;
      case MultiListBox: Src = Put<TListBox>(); break;
      case CheckListBox: Src = Put<TCheckListBox>(); break;
      case Combo: Src = Put<TComboBox>(); break;
      case ListCombo: {
        auto* Box = Put<TComboBox>();
        Box->SetStyle(csDropDownList);
        Src = Box;
        break;
      }
      case ListView:
      case MultiListView: Src = Put<TListView>(); break;
    }
    auto* Multi = dynamic_cast<TCustomMultiSelectListControl*>(Src);
    if (C.Source == MultiListBox || C.Source == MultiListView) Multi->SetMultiSelect(true);
    for (Integer I = 0; I < 4; ++I) Src->AddItem(std::string(1, char('a' + I)), Obj[I]);
    for (Integer I : C.Selected) {
      if (C.Source == MultiListBox) static_cast<TListBox*>(Src)->SetSelected(I, true);
      else if (C.Source == MultiListView) static_cast<TListView*>(Src)->Items()->Item(I)->SetSelected(true);
      else Src->SetItemIndex(I);
    }
    TListBox* Dst = Put<TListBox>();
    C.Act(Src, Dst);
    EXPECT_EQ(Listed(Src, Obj), C.Src) << C.Name;
    EXPECT_EQ(Listed(Dst, Obj), C.Dst) << C.Name;
    EXPECT_EQ(Src->ItemIndex(), C.ItemIndex) << C.Name;
    if (C.Source == ListCombo) {
      EXPECT_EQ(Src->Text(), "") << C.Name;
    }
    delete Dst;
    delete Src;
  }
}

TEST_F(ListControls, CheckStatesStayWithTheirItems) {
  auto* L = Put<TCheckListBox>();
  for (const char* S : {"a", "b", "c"}) L->AddItem(S, nullptr);
  L->SetChecked(2, true);
  L->SetMultiSelect(true);
  L->SetSelected(0, true);
  L->SetSelected(1, true);
  L->DeleteSelected();
  ASSERT_EQ(L->Count(), 1);
  EXPECT_EQ(L->Items()->Strings(0), "c");
  EXPECT_TRUE(L->Checked(0));
}

TEST_F(ListControls, SelectionCountFollowsMultiSelect) {
  auto* L = Put<TListBox>();
  TCustomMultiSelectListControl* M = L;
  for (const char* S : {"a", "b", "c"}) M->AddItem(S, nullptr);
  M->SetItemIndex(1);
  // One item at a time: no count to give.
  EXPECT_EQ(M->SelCount(), -1);
  M->SetMultiSelect(true);
  EXPECT_TRUE(L->MultiSelect());
  M->SelectAll();
  EXPECT_EQ(M->SelCount(), 3);
  M->ClearSelection();
  EXPECT_EQ(M->SelCount(), 0);
  // Out of range, nothing is current.
  M->SetItemIndex(7);
  EXPECT_EQ(M->ItemIndex(), -1);
}

// A double click on a list view or a tree view reaches OnDblClick (a dialog of icons takes its
// item that way); on a tree node's text it also unfolds the node.
TEST_F(ListControls, ADoubleClickReachesOnDblClick) {
  auto* List = Put<TListView>();
  List->AddItem("first", nullptr);
  auto* Tree = Put<TTreeView>();
  Tree->SetLeft(140);
  TTreeNode* Root = Tree->Items()->Add(nullptr, "root");
  Tree->Items()->AddChild(Root, "child");
  Integer Clicks = 0;
  const TNotifyEvent Count([&](TObject*) { ++Clicks; });
  List->OnDblClick = Count;
  Tree->OnDblClick = Count;
  F->Show();
  Pump();
  for (TWinControl* C : {static_cast<TWinControl*>(List), static_cast<TWinControl*>(Tree)}) {
    Clicks = 0;
    const TRect Text = Root->DisplayRect(true);
    const TPoint At = C == Tree ? TPoint{(Text.Left + Text.Right) / 2, (Text.Top + Text.Bottom) / 2} : TPoint{30, 8};
    for (int Press = 0; Press < 2; ++Press) InjectClick(mbLeft, C->Handle(), At);
    Pump();
    EXPECT_EQ(Clicks, 1) << C->ClassName();
  }
  EXPECT_TRUE(Root->Expanded()) << "the double click unfolds the node";
}

// A turn of the wheel scrolls the list under the pointer while another control keeps the
// keyboard; over a disabled form it does nothing there.
TEST_F(ListControls, TheWheelScrollsTheListUnderThePointer) {
  auto* List = Put<TListBox>();
  for (Integer I = 0; I < 50; ++I) List->Items()->Add(IntToStr(I));
  auto* Edit = Put<TEdit>();
  Edit->SetTop(150);
  F->Show();
  Edit->SetFocus();
  Pump();
  InjectWheel(-WHEEL_DELTA, Centre(List));
  Pump();
  EXPECT_EQ(List->TopIndex(), 3);
  EXPECT_TRUE(Edit->Focused());
  EnableWindow(F->Handle(), false);
  InjectWheel(WHEEL_DELTA, Centre(List));
  Pump();
  EXPECT_EQ(List->TopIndex(), 3);
  EnableWindow(F->Handle(), true);
}

TEST_F(ListControls, AListViewPaintsItsItemsOnItsOwnCanvas) {
  auto* V = Put<TListView>();
  V->SetViewStyle(vsList);
  V->SetHideSelection(false);
  V->AddItem("chosen", nullptr);
  V->SetItemIndex(0);
  F->Show();
  Pump();
  // The selected item's row is highlighted, the rest of the view has the window colour.
  HBITMAP Shot = CaptureWindow(F->Handle());
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot);
  TRect W;
  GetWindowRect(F->Handle(), &W);
  auto Count = [&](TRect R, TColor Colour) {
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) {
        const TPoint S = V->ClientToScreen({X, Y});
        N += GetPixel(DC, S.X - W.Left, S.Y - W.Top) == COLORREF(ColorToRGB(Colour));
      }
    return N;
  };
  const Integer RowH = V->RowHeight();
  EXPECT_GT(Count({0, 0, 40, RowH}, clHighlight), 0);
  EXPECT_EQ(Count({0, RowH + 2, 40, RowH + 12}, clHighlight), 0);
  EXPECT_GT(Count({0, RowH + 2, 40, RowH + 12}, clWindow), 0);
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

// A list far longer than 32,767 rows: its thumb can still be taken with the mouse, and dragging
// it scrolls through the whole list, however many rows the positions count.
TEST_F(ListControls, TheScrollBarsThumbDragsThroughAListOfFiftyThousandRows) {
  auto* List = Put<TListBox>();
  List->SetBounds(10, 10, 160, 200);
  {
    TUpdateScope<TStrings> Update(*List->Items());
    for (Integer I = 0; I < 50000; ++I) List->Items()->Add(IntToStr(I));
  }
  F->Show();
  Pump();
  const int SB = GetSystemMetrics(SM_CXVSCROLL);
  const TPoint Bar = List->ClientToScreen({List->ClientWidth(), 0});  // the bar's top left
  const int Track = List->ClientHeight() - 2 * SB;
  const Integer Last = 50000 - List->ClientHeight() / List->ItemHeight();
  struct TCase {
    const char* Name;
    int To;  // where the mouse goes, from the top of the track
    bool Escape;
    Integer FromTop, ToTop;  // the top row expected, within Slack
  };
  const TCase Cases[] = {
      {"to the end of the track", Track, false, Last, Last},
      {"half way down", Track / 2, false, 22000, 28000},
      {"Escape puts it back", Track, true, 0, 0},
  };
  for (const TCase& C : Cases) {
    List->SetTopIndex(0);
    Pump();
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(List->Handle(), SB_VERT, &Info);
    ASSERT_GT(Info.nMax, 32767) << C.Name;
    const TPoint Grab(Bar.X + SB / 2, Bar.Y + SB + SB / 2);  // the thumb is at least a bar wide
    InjectMouseDown(mbLeft, Grab);
    InjectMouseMove({Grab.X, Grab.Y + C.To / 3});
    InjectMouseMove({Grab.X, Grab.Y + C.To});
    if (C.Escape) InjectKeyStroke(VK_ESCAPE);
    InjectMouseUp(mbLeft, {Grab.X, Grab.Y + C.To});
    Pump();
    EXPECT_GE(List->TopIndex(), C.FromTop) << C.Name;
    EXPECT_LE(List->TopIndex(), C.ToTop) << C.Name;
  }
}

// A variable owner-drawn style asks each item's height as it comes, then draws, scrolls and hit-tests
// the items at those heights; a fixed style asks nothing. Item I is 10 + 5 * I high.
TEST_F(ListControls, AVariableStyleLaysItemsOutAtTheirMeasuredHeights) {
  std::vector<Integer> Measured;
  const TMeasureItemEvent Measure([&](TWinControl*, Integer Index, Integer& Height) {
    Measured.push_back(Index);
    Height = 10 + 5 * Index;
  });
  std::vector<std::pair<Integer, TRect>> Drawn;
  const TDrawItemEvent Draw([&](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    Drawn.push_back({Index, Rect});
  });
  struct TCase {
    TListBoxStyle Style;
    std::vector<Integer> Tops;  // of items 0 to 3
    Integer ItemAt12, ItemAt30, TopFor5;
  };
  const TCase Cases[] = {
      {lbOwnerDrawVariable, {0, 10, 25, 45}, 1, 2, 3},
      {lbOwnerDrawFixed, {0, 16, 32, 48}, 0, 1, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Style == lbOwnerDrawFixed ? "fixed" : "variable");
    auto* List = Put<TListBox>();
    List->OnMeasureItem = Measure;
    List->OnDrawItem = Draw;
    List->SetStyle(Case.Style);
    Measured.clear();
    for (const char* S : {"a", "b", "c", "d"}) List->Items()->Add(S);
    EXPECT_EQ(Measured, Case.Style == lbOwnerDrawFixed ? std::vector<Integer>{} : std::vector<Integer>({0, 1, 2, 3}));
    F->Show();
    Drawn.clear();
    List->Repaint();
    Pump();
    for (Integer I = 0; I < 4; ++I) {
      const TRect R = List->ItemRect(I);
      EXPECT_EQ(R.Top, Case.Tops[size_t(I)]) << I;
      EXPECT_EQ(R.Height(), Case.Style == lbOwnerDrawFixed ? 16 : 10 + 5 * I) << I;
      const auto It = std::find_if(Drawn.begin(), Drawn.end(), [&](const auto& D) { return D.first == I; });
      ASSERT_NE(It, Drawn.end()) << I;
      EXPECT_EQ(It->second, R) << "item " << I << " is drawn where ItemRect says";
    }
    EXPECT_EQ(List->ItemAtPos({5, 12}, true), Case.ItemAt12);
    EXPECT_EQ(List->ItemAtPos({5, 30}, true), Case.ItemAt30);
    // Two more items (30 and 35 high): choosing the last one scrolls until it shows whole.
    List->Items()->Add("e");
    List->Items()->Add("f");
    ASSERT_GE(List->ClientHeight(), 90);
    ASSERT_LT(List->ClientHeight(), 110);
    List->SetItemIndex(5);
    EXPECT_EQ(List->TopIndex(), Case.TopFor5);
    EXPECT_EQ(List->ItemAtPos({5, List->ItemRect(5).Top}, true), 5);
    delete List;
  }
}

// A combo box of a variable owner-drawn style measures the items of its list as it drops down; the
// list is drawn and picked from at those heights.
TEST_F(ListControls, AVariableComboBoxListTakesItsItemsMeasuredHeights) {
  auto* C = Put<TComboBox>();
  C->SetStyle(csOwnerDrawVariable);
  for (const char* S : {"a", "b", "c"}) C->Items()->Add(S);
  std::vector<Integer> Measured;
  C->OnMeasureItem = [&](TWinControl*, Integer Index, Integer& Height) {
    Measured.push_back(Index);
    Height = 10 + 5 * Index;
  };
  std::vector<TRect> Drawn(3);
  C->OnDrawItem = [&](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) { Drawn.at(size_t(Index)) = Rect; };
  F->Show();
  Pump();
  C->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(Measured, std::vector<Integer>({0, 1, 2}));
  for (Integer I = 0; I < 3; ++I) {
    EXPECT_EQ(Drawn[size_t(I)].Top, std::vector<Integer>({0, 10, 25})[size_t(I)]) << I;
    EXPECT_EQ(Drawn[size_t(I)].Height(), 10 + 5 * I) << I;
  }
  // A release 20 pixels into the list (past the first item, 10 high) picks the second.
  TRect W;
  GetWindowRect(C->Handle(), &W);
  const TPoint At = C->ScreenToClient({W.Left + 20, W.Bottom + 1 + 20});
  C->Perform(WM_LBUTTONUP, 0, PointToLParam(At));
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->ItemIndex(), 1);
}

}  // namespace
}  // namespace qw::test
