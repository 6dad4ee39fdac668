// Page controls and tree and list views: choosing pages by tabs and keys, the events around a
// change, the pages in form streams; expanding, collapsing and selecting nodes; list view
// selection, columns, check boxes and sorting; the items of both in form streams.
#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "ui/ComCtrls.h"
#include "platform/Input.h"
#include "platform/ScrollBars.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

TPoint Mid(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

// Fixture whose form is built but not shown. A test adds its controls first and calls Show only
// when it needs real input, so tests about streaming alone can work on a form that was never on
// screen.
class Pages : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 420, 320);
  }
  void TearDown() override {
    // The tests never delete the controls they create with this form as owner, so they go with the
    // form, which has to be gone before the base class tears down.
    F.reset();
    FormTest::TearDown();
  }
  // SetPageControl is what makes the sheet a page, so the order of AddSheet calls is the page
  // order. The form is the owner; the page control only holds the sheet.
  TTabSheet* AddSheet(TPageControl* PC, const char* Caption) {
    auto* S = new TTabSheet(F.get());
    S->SetCaption(Caption);
    S->SetPageControl(PC);
    return S;
  }
  /// A form read from a form stream's text (its class registered, with TForm's streaming).
  static TForm* FromText(const std::string& Text) {
    TStringStream In(Text);
    TMemoryStream Bin;
    ObjectTextToBinary(&In, &Bin);
    // The conversion leaves the stream at its end, so it must be rewound or ReadComponent would
    // find nothing to read.
    Bin.SetPosition(0);
    // With no owner given, the form belongs to the caller; each caller puts it in a unique_ptr.
    // ReadComponent fills this existing form instead of creating one.
    auto* Form = new TForm(nullptr, 0);
    Bin.ReadComponent(Form);
    return Form;
  }
  std::unique_ptr<TForm> F;
};

// One of the four sheets has no tab, so page indexes and tab indexes differ from there on: Colors
// is page 3 but tab 2. The expectations below depend on keeping the two apart.
TEST_F(Pages, TabsChooseThePageWithChangingAndChangeAroundIt) {
  auto* PC = new TPageControl(F.get());
  PC->SetParent(F.get());
  PC->SetAlign(alClient);
  TTabSheet* A = AddSheet(PC, "&General");
  TTabSheet* B = AddSheet(PC, "&Advanced");
  TTabSheet* Hidden = AddSheet(PC, "Hidden");
  TTabSheet* C = AddSheet(PC, "&Colors");
  Hidden->SetTabVisible(false);
  Strings Log;
  bool Allow = true;
  // Allow is captured by reference, so the test can switch to refusing later without a new
  // handler. ActivePage is still the old page in this event and already the new one in OnChange,
  // which is why the two log texts read "from" and "to".
  PC->OnChanging = [&](TObject*, bool& AllowChange) {
    Log.push_back("changing from " + PC->ActivePage()->Caption());
    AllowChange = Allow;
  };
  PC->OnChange = TNotifyEvent([&](TObject*) { Log.push_back("change to " + PC->ActivePage()->Caption()); });
  for (TTabSheet* S : {A, B, C}) {
    S->OnShow = TNotifyEvent([&Log, S](TObject*) { Log.push_back("show " + S->Caption()); });
    S->OnHide = TNotifyEvent([&Log, S](TObject*) { Log.push_back("hide " + S->Caption()); });
  }
  F->Show();
  Pump();
  EXPECT_EQ(PC->ActivePage(), A);  // the first page of a page control made in code
  EXPECT_EQ(PC->PageCount(), 4);
  EXPECT_EQ(C->TabIndex(), 2);  // the hidden page has no tab
  EXPECT_EQ(Hidden->TabIndex(), -1);
  EXPECT_EQ(A->BoundsRect(), PC->DisplayRect());
  // Showing the form may log events of its own; they are dropped so that the next comparison sees
  // the click alone.
  Log.clear();

  TRect Tab = PC->TabRect(1);
  InjectClick(mbLeft, At(PC, Mid(Tab)));
  Pump();
  EXPECT_EQ(PC->ActivePage(), B);
  EXPECT_TRUE(B->Visible());
  EXPECT_FALSE(A->Visible());
  // The order matters: permission is asked first, the new page is shown before the old one is
  // hidden, and OnChange comes last, when the switch is complete.
  EXPECT_EQ(Log, (Strings{"changing from &General", "show &Advanced", "hide &General", "change to &Advanced"}));

  // A refused change keeps the page.
  Allow = false;
  Log.clear();
  InjectClick(mbLeft, At(PC, Mid(PC->TabRect(0))));
  Pump();
  EXPECT_EQ(PC->ActivePage(), B);
  // After a refusal nothing follows the question: no show, no hide and no OnChange.
  EXPECT_EQ(Log, Strings{"changing from &Advanced"});
  Allow = true;

  // Ctrl+Tab goes round the visible tabs from where the focus is; the arrows move along them.
  PC->SetFocus();
  Pump();
  struct TStep {
    int Key;
    bool Shift, Ctrl;
    TTabSheet* Page;
  };
  // Each step starts from the page the one before left, the first from Advanced. Ctrl+Tab goes to
  // Colors, passing over Hidden, then wraps to General; with Shift it wraps back to Colors. Left
  // passes over Hidden again to Advanced, and Home takes the first tab.
  const TStep Steps[] = {{VK_TAB, false, true, C},
                         {VK_TAB, false, true, A},
                         {VK_TAB, true, true, C},
                         {VK_LEFT, false, false, B},
                         {VK_HOME, false, false, A}};
  for (const TStep& S : Steps) {
    InjectKeyStroke(S.Key, S.Shift, S.Ctrl);
    Pump();
    EXPECT_EQ(PC->ActivePage(), S.Page) << S.Key;
  }
  // Setting the page in code raises no events.
  Log.clear();
  PC->SetActivePage(C);
  // The page index counts the hidden sheet, unlike the TabIndex of 2 checked earlier.
  EXPECT_EQ(PC->ActivePageIndex(), 3);
  // "chang" matches both "changing from" and "change to". Show and hide entries are let through,
  // since the visible page does change here from General to Colors.
  for (const std::string& L : Log) EXPECT_EQ(L.find("chang"), std::string::npos) << L;
}

TEST_F(Pages, PageControlsReadAndWriteTheirPagesAndActivePage) {
  // ActivePage names Second before that object appears in the text, so the reader has to hold the
  // reference until the sheets exist and resolve it then.
  const char* Text = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  Caption = 'Pages'
  object Pages: TPageControl
    Left = 0
    Top = 0
    Width = 292
    Height = 166
    ActivePage = Second
    Align = alClient
    TabOrder = 0
    object First: TTabSheet
      Caption = 'First'
      object Edit1: TEdit
        Left = 8
        Top = 8
        Width = 121
        Height = 21
        TabOrder = 0
      end
    end
    object Second: TTabSheet
      Caption = 'Second'
      ImageIndex = 1
    end
  end
end
)";
  std::unique_ptr<TForm> Form(FromText(Text));
  auto* PC = static_cast<TPageControl*>(Form->FindComponent("Pages"));
  ASSERT_NE(PC, nullptr);
  ASSERT_EQ(PC->PageCount(), 2);
  EXPECT_EQ(PC->Pages(0)->Name(), "First");
  EXPECT_EQ(PC->ActivePage()->Name(), "Second");
  EXPECT_FALSE(PC->Pages(0)->Visible());
  EXPECT_EQ(PC->Pages(1)->ImageIndex(), 1);
  // The edit is found through the form, yet its parent is the sheet it was nested in: nesting in
  // the text decides the parent, not who can find the component by name.
  EXPECT_EQ(Form->FindComponent("Edit1")->GetParentComponent(), PC->Pages(0));
  std::string Out = ComponentText(Form.get());
  EXPECT_NE(Out.find("ActivePage = Second"), std::string::npos) << Out;
  EXPECT_LT(Out.find("object First: TTabSheet"), Out.find("object Second: TTabSheet"));
  // The search covers the whole output, so it also fails if the form or the edit writes Visible,
  // or if a sheet writes TabVisible.
  EXPECT_EQ(Out.find("Visible"), std::string::npos) << "pages do not write their visibility";
}

// Finds the first node with this text in the tree's item order, at any depth, or null when there
// is none. Most callers use the result unchecked, so the texts in a test need to be unique and
// present.
TTreeNode* Node(TTreeView* T, const char* Text) {
  for (Integer I = 0; I < T->Items()->Count(); ++I)
    if (T->Items()->Item(I)->Text() == Text) return T->Items()->Item(I);
  return nullptr;
}

TEST_F(Pages, TreeViewsExpandCollapseAndSelectByKeysAndClicks) {
  auto* T = new TTreeView(F.get());
  T->SetParent(F.get());
  T->SetBounds(10, 10, 200, 200);
  TTreeNode* Fruit = T->Items()->Add(nullptr, "Fruit");
  T->Items()->AddChild(Fruit, "Apple");
  TTreeNode* Pear = T->Items()->AddChild(Fruit, "Pear");
  T->Items()->AddChild(Pear, "Williams");
  T->Items()->Add(nullptr, "Vegetables");
  Strings Log;
  // The node passed here is the one about to be selected, not the one being left: moving from
  // Fruit to Apple logs "changing Apple". OnChange may get a null node when nothing is selected,
  // logged as "-".
  T->OnChanging = [&](TObject*, TTreeNode* N, bool&) { Log.push_back("changing " + N->Text()); };
  T->OnChange = [&](TObject*, TTreeNode* N) { Log.push_back("change " + (N ? N->Text() : AnsiString("-"))); };
  T->OnExpanding = [&](TObject*, TTreeNode* N, bool&) { Log.push_back("expanding " + N->Text()); };
  T->OnExpanded = [&](TObject*, TTreeNode* N) { Log.push_back("expanded " + N->Text()); };
  T->OnCollapsing = [&](TObject*, TTreeNode* N, bool&) { Log.push_back("collapsing " + N->Text()); };
  T->OnCollapsed = [&](TObject*, TTreeNode* N) { Log.push_back("collapsed " + N->Text()); };
  F->Show();
  T->SetFocus();
  Pump();
  struct TStep {
    int Key;
    const char* Selected;
    Strings Events;
  };
  // The steps build on each other. Right expands a collapsed node, but on an expanded one it moves
  // to the first child; the numeric pad's star expands Pear so that Down can reach Williams; Left
  // on a leaf goes to its parent; End takes the last visible row.
  const TStep Steps[] = {
      {VK_DOWN, "Fruit", {"changing Fruit", "change Fruit"}},
      {VK_RIGHT, "Fruit", {"expanding Fruit", "expanded Fruit"}},
      {VK_RIGHT, "Apple", {"changing Apple", "change Apple"}},
      {VK_DOWN, "Pear", {"changing Pear", "change Pear"}},
      {VK_MULTIPLY, "Pear", {"expanding Pear", "expanded Pear"}},
      {VK_DOWN, "Williams", {"changing Williams", "change Williams"}},
      {VK_LEFT, "Pear", {"changing Pear", "change Pear"}},
      {VK_END, "Vegetables", {"changing Vegetables", "change Vegetables"}},
  };
  for (const TStep& S : Steps) {
    Log.clear();
    InjectKeyStroke(S.Key);
    Pump();
    // An assertion that stops the test, because the next line dereferences the selection.
    ASSERT_NE(T->Selected(), nullptr);
    EXPECT_EQ(T->Selected()->Text(), S.Selected) << S.Key;
    EXPECT_EQ(Log, S.Events) << S.Key;
  }
  // Collapsing a node that hides the selection moves it up.
  T->SetSelected(Node(T, "Williams"));
  Log.clear();
  Fruit->Collapse(false);
  EXPECT_EQ(T->Selected(), Fruit);
  // The selection moves between the two collapse events: once collapsing is allowed, Fruit takes
  // over from the hidden Williams, and only then is the collapse reported as done.
  EXPECT_EQ(Log, (Strings{"collapsing Fruit", "changing Fruit", "change Fruit", "collapsed Fruit"}));
  // The button in front of a node toggles it; a row is found by its height.
  TRect R = Fruit->DisplayRect(false);
  // Half an indent from the left edge lies over the button of a top-level node, not over its text.
  // Fruit was collapsed just above, so this click expands it.
  InjectClick(mbLeft, At(T, {T->Indent() / 2, R.Top + R.Height() / 2}));
  Pump();
  EXPECT_TRUE(Fruit->Expanded());
  // One row height below the top of Fruit, plus 2 pixels to be inside the row, is the next visible
  // node. This holds only because the click has expanded Fruit.
  EXPECT_EQ(T->GetNodeAt(60, R.Top + T->ItemHeight() + 2)->Text(), "Apple");
  // Deleting the selected node selects its neighbour.
  T->SetSelected(Node(T, "Apple"));
  // Four nodes remain: Fruit, Pear, Williams and Vegetables. Pear moves up to absolute index 1,
  // right after its parent, and stays at level 1.
  Node(T, "Apple")->Delete();
  EXPECT_EQ(T->Selected(), Pear);
  EXPECT_EQ(T->Items()->Count(), 4);
  EXPECT_EQ(Pear->AbsoluteIndex(), 1);
  EXPECT_EQ(Pear->Level(), 1);
}

TEST_F(Pages, TreeNodesSortAndMoveAndKeepTheirShapeInFormStreams) {
  auto* T = new TTreeView(F.get());
  T->SetName("Tree");
  T->SetParent(F.get());
  // Sorting is on before any node is added, so each one is placed as it arrives: Alpha goes before
  // beta and "one" before "two", though both were added second.
  T->SetSortType(stText);
  TTreeNode* B = T->Items()->Add(nullptr, "beta");
  T->Items()->Add(nullptr, "Alpha");
  T->Items()->AddChild(B, "two");
  TTreeNode* One = T->Items()->AddChild(B, "one");
  One->SetImageIndex(3);
  One->SetSelectedIndex(4);
  // TextOf writes one node per line with a tab for each level, so comparing these strings checks
  // order and nesting together.
  EXPECT_EQ(T->Items()->TextOf(), "Alpha\r\nbeta\r\n\tone\r\n\ttwo\r\n");
  One->MoveTo(T->Items()->GetFirstNode(), naAddChild);
  EXPECT_EQ(T->Items()->TextOf(), "Alpha\r\n\tone\r\nbeta\r\n\ttwo\r\n");

  F->SetName("TreeForm");
  std::string Text = ComponentText(F.get());
  EXPECT_NE(Text.find("Items.Data = {"), std::string::npos) << Text;
  std::unique_ptr<TForm> Copy(FromText(Text));
  auto* T2 = static_cast<TTreeView*>(Copy->FindComponent("Tree"));
  ASSERT_NE(T2, nullptr);
  EXPECT_EQ(T2->Items()->TextOf(), T->Items()->TextOf());
  // Image indexes do not appear in TextOf, so the equal texts above say nothing of them and they
  // are checked on the node itself.
  TTreeNode* One2 = Node(T2, "one");
  EXPECT_EQ(One2->ImageIndex(), 3);
  EXPECT_EQ(One2->SelectedIndex(), 4);
  EXPECT_EQ(One2->Parent()->Text(), "Alpha");
}

TEST_F(Pages, TreeNodesAreWrittenInTheClassLibrarysBinaryLayout) {
  // A count of top nodes, then each node: its record's size, its image, selected image, state
  // and overlay indexes, a data slot, its child count and its text as a short string.
  auto* T = new TTreeView(F.get());
  T->SetName("Tree");
  T->SetParent(F.get());
  TTreeNode* N = T->Items()->Add(nullptr, "ab");
  N->SetImageIndex(1);
  F->SetName("LayoutForm");
  std::string Text = ComponentText(F.get());
  size_t At = Text.find("Items.Data = {");
  ASSERT_NE(At, std::string::npos) << Text;
  std::string Hex;
  // The form text may break the hex over indented lines; dropping white space makes the comparison
  // independent of the layout.
  for (size_t I = Text.find('{', At) + 1; I < Text.size() && Text[I] != '}'; ++I)
    if (!std::isspace(static_cast<unsigned char>(Text[I]))) Hex += Text[I];
  // Numbers are four bytes, low byte first. 1B is 27: six fields of 4 bytes make 24, plus the
  // length byte and two characters; the size field does not count itself. FFFFFFFF is -1, an index
  // that was not set.
  EXPECT_EQ(Hex,
            "01000000"  // one top node
            "1B000000"  // its record: 24 bytes, the length byte and 2 characters
            "01000000"
            "00000000"  // image and selected index
            "FFFFFFFF"
            "FFFFFFFF"  // state and overlay index
            "00000000"
            "00000000"  // data, children
            "026162");  // "ab"
}

TEST_F(Pages, ListViewsSelectByClicksAndKeysInTheReportView) {
  auto* L = new TListView(F.get());
  L->SetParent(F.get());
  L->SetBounds(10, 10, 300, 200);
  L->SetViewStyle(vsReport);
  L->SetMultiSelect(true);
  L->SetRowSelect(true);
  for (const char* C : {"Name", "Size"}) {
    TListColumn* Col = L->Columns()->Add();
    Col->SetCaption(C);
    Col->SetWidth(100);
  }
  for (const char* N : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    TListItem* I = L->Items()->Add();
    I->SetCaption(N);
    I->SubItems()->Add("1 KB");
  }
  Strings Log;
  L->OnSelectItem = [&](TObject*, TListItem* I, bool Sel) { Log.push_back((Sel ? "+" : "-") + I->Caption()); };
  L->OnColumnClick = [&](TObject*, TListColumn* C) { Log.push_back("column " + C->Caption()); };
  F->Show();
  L->SetFocus();
  Pump();
  // Worked out at each call, so the point follows the row's current place.
  auto RowPoint = [&](Integer I) { return At(L, Mid(L->Items()->Item(I)->DisplayRect())); };
  InjectClick(mbLeft, RowPoint(1));
  Pump();
  EXPECT_EQ(Log, Strings{"+b.txt"});
  // Shift is held by separate down and up calls around the click, which extends the selection from
  // b.txt to d.txt, three rows. It must be released before the Up key below, which is meant as a
  // plain Up.
  InjectKeyDown(VK_SHIFT);
  InjectClick(mbLeft, RowPoint(3));
  InjectKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(L->SelCount(), 3);
  EXPECT_EQ(L->ItemFocused()->Caption(), "d.txt");
  Log.clear();
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(L->SelCount(), 1);
  EXPECT_EQ(L->Selected()->Caption(), "c.txt");
  // Plain Up moves the focus from d.txt to c.txt and reduces the selection to it, so only the two
  // rows that lose their selection are reported.
  EXPECT_EQ(Log, (Strings{"-b.txt", "-d.txt"}));  // c.txt stays selected: no event for it
  Log.clear();
  // With two columns of 100 pixels, x = 150 is in the second one, and y = 5 is in the header above
  // the rows.
  InjectClick(mbLeft, At(L, {150, 5}));
  Pump();
  EXPECT_EQ(Log, Strings{"column Size"});
  // With RowSelect the whole row finds its item; without, only the first column does.
  Integer Y = L->Items()->Item(0)->DisplayRect().Top + 2;
  ASSERT_NE(L->GetItemAt(150, Y), nullptr);
  EXPECT_EQ(L->GetItemAt(150, Y)->Caption(), "a.txt");
  // x = 250 is inside the 300 pixel control but past the 200 pixels of columns, so even a whole
  // row does not reach it.
  EXPECT_EQ(L->GetItemAt(250, Y), nullptr);
  L->SetRowSelect(false);
  EXPECT_EQ(L->GetItemAt(150, Y), nullptr);
  EXPECT_EQ(L->GetItemAt(50, Y)->Caption(), "a.txt");
}

TEST_F(Pages, ListViewsToggleCheckBoxesSortAndKeepTheirItemsInFormStreams) {
  auto* L = new TListView(F.get());
  L->SetName("List");
  L->SetParent(F.get());
  L->SetViewStyle(vsList);
  L->SetCheckboxes(true);
  for (const char* N : {"pear", "Apple", "fig"}) {
    TListItem* I = L->Items()->Add();
    I->SetCaption(N);
    I->SubItems()->Add(AnsiString(N) + " sub");
    // The count already includes the new item, so the images are 1, 2 and 3, a different one for
    // each item to carry through sorting and streaming.
    I->SetImageIndex(Integer(L->Items()->Count()));
  }
  F->Show();
  L->SetFocus();
  Pump();
  // The focus starts on the first item; space checks the focused one.
  InjectKeyStroke(VK_SPACE);
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_SPACE);
  InjectKeyStroke(VK_SPACE);
  Pump();
  // The first space checked pear. Apple got two, on and off again, which shows that the key
  // toggles and does not just set the mark.
  EXPECT_TRUE(L->Items()->Item(0)->Checked());
  EXPECT_FALSE(L->Items()->Item(1)->Checked());
  L->SetSortType(stText);
  const char* Sorted[] = {"Apple", "fig", "pear"};
  for (Integer I = 0; I < 3; ++I) EXPECT_EQ(L->Items()->Item(I)->Caption(), Sorted[I]);
  // This renames Apple, which moves from index 0 to 2 behind fig and pear. Its subitem still reads
  // "Apple sub", so the comparison after streaming also shows that subitems stay with their item.
  L->Items()->Item(0)->SetCaption("zucchini");  // a sorted list keeps its order as captions change
  EXPECT_EQ(L->Items()->Item(2)->Caption(), "zucchini");

  F->SetName("ListForm");
  std::string Text = ComponentText(F.get());
  EXPECT_NE(Text.find("Items.Data = {"), std::string::npos) << Text;
  std::unique_ptr<TForm> Copy(FromText(Text));
  auto* L2 = static_cast<TListView*>(Copy->FindComponent("List"));
  ASSERT_NE(L2, nullptr);
  ASSERT_EQ(L2->Items()->Count(), 3);
  for (Integer I = 0; I < 3; ++I) {
    EXPECT_EQ(L2->Items()->Item(I)->Caption(), L->Items()->Item(I)->Caption());
    EXPECT_EQ(L2->Items()->Item(I)->SubItems()->Text(), L->Items()->Item(I)->SubItems()->Text());
    EXPECT_EQ(L2->Items()->Item(I)->ImageIndex(), L->Items()->Item(I)->ImageIndex());
  }
}

TEST_F(Pages, ListsScrollByTheBarTheWheelAndTheKeysThatMoveTheFocus) {
  // A tree view, a report list view and a list box of 30 rows each, scrolled alike: the bar's
  // requests, three lines a notch of the wheel, and the rows a key moves to brought into view.
  constexpr Integer N = 30;
  auto* T = new TTreeView(F.get());
  auto* L = new TListView(F.get());
  auto* B = new TListBox(F.get());
  L->SetViewStyle(vsReport);
  L->Columns()->Add()->SetCaption("Name");
  for (Integer I = 0; I < N; ++I) {
    AnsiString Caption = "row " + std::to_string(I);
    T->Items()->Add(nullptr, Caption);
    L->Items()->Add()->SetCaption(Caption);
    B->Items()->Add(Caption);
  }
  // Each control names its first visible row in its own way; Top reduces that to a row number so
  // that one set of steps serves all three.
  struct TList {
    TWinControl* Control;
    std::function<Integer()> Top;
  };
  const TList Lists[] = {
      {T, [T] { return T->TopItem() ? T->TopItem()->AbsoluteIndex() : 0; }},
      {L, [L] { return L->TopItem()->Index(); }},
      {B, [B] { return B->TopIndex(); }},
  };
  Integer X = 10;
  for (const TList& List : Lists) {
    List.Control->SetParent(F.get());
    List.Control->SetBounds(X, 10, 120, 150);
    X += 130;
  }
  F->Show();
  Pump();
  for (const TList& List : Lists) {
    SCOPED_TRACE(List.Control->ClassName());
    HWND H = List.Control->Handle();
    SCROLLINFO SI;
    SI.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(H, SB_VERT, &SI));
    // Last is the highest row that can stand at the top with the view still full: with 10 rows in
    // view it is 20, showing rows 20 to 29.
    Integer Page = Integer(SI.nPage), Last = N - Page;
    ASSERT_GT(Page, 3);
    // A page under 22 rows leaves Last at 9 or more, so the thumb positions 5 and 7 and the three
    // wheel lines are not cut off at the end.
    ASSERT_LT(Page, N - 8);
    EXPECT_EQ(SI.nMax, N - 1);
    struct TStep {
      int Code, Thumb;
      Integer Top;
    };
    // Each result is the start of the next request. With a page of 10 the top row goes 1, 11, 10,
    // then 5 and 7 by the thumb, stays at 7, then 20, 20, 10, 0, 0; a line past either end changes
    // nothing.
    const TStep Steps[] = {
        {SB_LINEDOWN, 0, 1},      {SB_PAGEDOWN, 0, 1 + Page}, {SB_LINEUP, 0, Page},
        {SB_THUMBPOSITION, 5, 5}, {SB_THUMBTRACK, 7, 7},      {SB_ENDSCROLL, 0, 7},
        {SB_BOTTOM, 0, Last},     {SB_LINEDOWN, 0, Last},     {SB_PAGEUP, 0, Last - Page},
        {SB_TOP, 0, 0},           {SB_LINEUP, 0, 0},
    };
    for (const TStep& S : Steps) {
      // The thumb position travels in the high word and has a meaning only for the two thumb
      // requests. SendMessage returns after the control has handled it, so no Pump is needed.
      SendMessage(H, WM_VSCROLL, MAKEWPARAM(S.Code, S.Thumb), 0);
      EXPECT_EQ(List.Top(), S.Top) << "request " << S.Code;
      ASSERT_TRUE(GetScrollInfo(H, SB_VERT, &SI));
      // The bar must agree with the view: a control that scrolled its rows without updating the
      // bar would pass the check on Top and fail here.
      EXPECT_EQ(SI.nPos, S.Top) << "request " << S.Code;
    }
    List.Control->SetFocus();
    Pump();
    // The steps ended at the top, so the list starts from row 0. A negative delta turns the wheel
    // towards the user and scrolls down, one notch to row 3.
    InjectWheel(-WHEEL_DELTA, Centre(List.Control));
    Pump();
    EXPECT_EQ(List.Top(), 3);
    InjectWheel(WHEEL_DELTA, Centre(List.Control));
    Pump();
    EXPECT_EQ(List.Top(), 0);
    InjectKeyStroke(VK_END);
    Pump();
    // End moves the focus to row 29, and the list scrolls just far enough to show it, which puts
    // Last at the top.
    EXPECT_EQ(List.Top(), Last);
    InjectKeyStroke(VK_HOME);
    Pump();
    EXPECT_EQ(List.Top(), 0);
  }
}

}  // namespace
}  // namespace qw::test
