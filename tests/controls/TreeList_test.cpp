// The library's tree list as a person uses it: dragging a rectangle of cells, the right button on
// the selection, copying the cells, the selection colourings, edits that did or did not change a
// cell, scrolling while the mouse is outside; and its cells edited in Unicode through the input
// driver with the library's edit, combo and button edit, posted and cancelled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/GridCombo.h"
#include "controls/TreeList.h"
#include "ControlsTestKit.h"

namespace qw::test {
namespace {

class XPTreeListTest : public XPFormTest {
protected:
  static void SetUpTestSuite() {
    XPFormTest::SetUpTestSuite();
    Initialize_XPDXCombo();
  }
  static void TearDownTestSuite() {
    Finalize_XPDXCombo();
    XPFormTest::TearDownTestSuite();
  }
  void SetUp() override {
    XPFormTest::SetUp();
    Form->SetBounds(20, 20, 420, 300);
    G = Put<TXPTreeList>(10, 10, 390, 220);
    for (const char* C : {"A", "B", "C"}) G->CreateColumn()->SetCaption(C);
    for (Integer R = 0; R < 6; ++R) {
      std::vector<AnsiString> Texts;
      for (Integer C = 0; C < 3; ++C) Texts.push_back("r" + std::to_string(R) + "c" + std::to_string(C));
      G->Add()->SetTexts(Texts);
    }
    ShowForm();
    G->SetFocus();
    Pump();
  }
  /// The centre of the cell of a row in a shown column, on the screen.
  TPoint Cell(Integer Row, Integer Column) {
    TRect R = G->CellRect(G->Items(Row), G->VisibleColumns(Column));
    return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  void Drag(TPoint From, TPoint To) {
    InjectMouseDown(mbLeft, From);
    InjectMouseMove(To);
    InjectMouseUp(mbLeft, To);
    Pump();
  }
  /// Each step runs once the one before has been handled, as a person types.
  void Keys(std::initializer_list<std::function<void()>> Steps) {
    for (const auto& Do : Steps) {
      Do();
      Pump();
    }
  }
  /// Keys with Shift held down while they are handled.
  void Shifted(std::initializer_list<std::function<void()>> Steps) {
    InjectKeyDown(VK_SHIFT);
    Keys(Steps);
    InjectKeyUp(VK_SHIFT);
    Pump();
  }
  /// Types UTF-8 text a character at a time.
  void Type(std::string_view Text) {
    for (size_t I = 0; I < Text.size();) {
      size_t N = 1;
      while (I + N < Text.size() && (Byte(Text[I + N]) & 0xC0) == 0x80) ++N;
      const std::string C(Text.substr(I, N));
      Keys({[C] { InjectText(C); }});
      I += N;
    }
  }
  std::vector<std::string> SelectedTexts() {
    std::vector<std::string> R;
    for (Integer Row = 0; Row < Integer(G->GetRowList().size()); ++Row)
      for (Integer Col = 0; Col < G->GetSelectedColumnCount(); ++Col) {
        AnsiString S;
        G->GetSelectionCellText(Col, Row, S);
        R.push_back(S);
      }
    return R;
  }
  TXPTreeList* G = nullptr;
};

TEST_F(XPTreeListTest, DraggingSelectsARectangleAndOnlyASingleCellClickOpensTheEditor) {
  Drag(Cell(1, 0), Cell(3, 1));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::string>{"r1c0", "r1c1", "r2c0", "r2c1", "r3c0", "r3c1"}));
  EXPECT_FALSE(G->Editing()) << "the release after a range opens no editor";
  EXPECT_EQ(G->FocusedNode(), G->Items(3));

  // A click on one cell is a plain click: a one-cell selection, and the editor opens.
  InjectClick(mbLeft, Cell(5, 2));
  Pump();
  EXPECT_EQ(SelectedTexts(), (std::vector<std::string>{"r5c2"}));
  EXPECT_TRUE(G->Editing());
  Keys({[] { InjectKeyStroke(VK_ESCAPE); }});
  EXPECT_FALSE(G->Editing());

  // The right button inside the selection keeps it for the context menu; outside it moves.
  Drag(Cell(0, 1), Cell(2, 2));
  InjectClick(mbRight, Cell(1, 2));
  Pump();
  EXPECT_EQ(G->GetRowList().size(), 3u);
  EXPECT_EQ(G->GetSelectedColumnCount(), 2);
  InjectClick(mbRight, Cell(4, 0));
  Pump();
  EXPECT_EQ(G->FocusedNode(), G->Items(4));
  EXPECT_EQ(G->GetRowList().size(), 1u);
}

TEST_F(XPTreeListTest, CtrlCCopiesTheCellsAsUnicodeTextAndOpensNoEditor) {
  G->Items(0)->SetStrings(1, "Ωmega");
  Drag(Cell(0, 1), Cell(1, 2));
  Keys({[] { InjectKeyStroke('C', false, true); }});
  EXPECT_FALSE(G->Editing());
  ASSERT_TRUE(OpenClipboard(0));
  const std::string Wide = GetClipboardData(CF_UNICODETEXT);
  const std::string Text = GetClipboardData(CF_TEXT);
  CloseClipboard();
  const WideString Expected = u"Ωmega\tr0c2\r\nr1c1\tr1c2\r\n";
  ASSERT_GE(Wide.size(), Expected.size() * 2);
  EXPECT_EQ(WideString(reinterpret_cast<const WideChar*>(Wide.data()), Expected.size()), Expected)
      << "every character reaches the program that pastes";
  EXPECT_EQ(std::string(Text.c_str()), WideToUtf8(Expected));
}

TEST_F(XPTreeListTest, SelectionColoursFollowTheDrawStyle) {
  // Rows 1 to 3 selected; the corners read like text are (1, 2) and (3, 0).
  G->SetFocusedNode(G->Items(1));
  G->SetFocusedColumn(2);
  Shifted({[] { InjectKeyStroke(VK_DOWN); }, [] { InjectKeyStroke(VK_DOWN); }, [] { InjectKeyStroke(VK_LEFT); },
           [] { InjectKeyStroke(VK_LEFT); }});
  ASSERT_EQ(G->GetRowList().size(), 3u);
  auto ColourOf = [&](Integer Row, Integer Column) {
    TFont Font;
    TColor Back = clWindow;
    G->GetCellColors(G->Items(Row), G->VisibleColumns(Column), &Font, Back, false);
    return Back;
  };
  struct TCase {
    const char* Name;
    bool Rectangular;
    Integer Row, Column;
    TColor Expected;
  };
  const TCase Cases[] = {
      {"rectangle: inside", true, 2, 1, clHotLight},
      {"rectangle: a column in range outside the selected rows", true, 4, 1, TColor(0xE8E8E8)},
      {"like text: the first row from its column on", false, 1, 2, clHotLight},
      {"like text: the first row before its column", false, 1, 1, TColor(0xE8E8E8)},
      {"like text: a middle row whole", false, 2, 0, clHotLight},
      {"like text: the last row up to its column", false, 3, 0, clHotLight},
      {"like text: the last row after its column", false, 3, 2, TColor(0xE8E8E8)},
  };
  for (const TCase& C : Cases) {
    G->SetRectangularSelection(C.Rectangular);
    EXPECT_EQ(ColourOf(C.Row, C.Column), C.Expected) << C.Name;
  }
  G->SetShowOddRowColor(true);
  G->SetSelectionDrawStyle(sdsSpreadsheet);
  EXPECT_EQ(ColourOf(5, 0), G->OddRowColor()) << "odd rows are shaded";
  EXPECT_EQ(ColourOf(4, 0), clWindow);
}

TEST_F(XPTreeListTest, DraggingOutsideScrollsOnATimerThatHasAFloor) {
  TManualClockScope Clock;
  for (Integer R = 0; R < 60; ++R) G->Add()->SetTexts({"x" + std::to_string(R)});
  G->SetHeight(150);  // room on the form below it
  Pump();
  const TRect Window = G->BoundsRect();
  const TPoint Below = Form->ClientToScreen({Window.Left + 50, Window.Bottom + 60});
  InjectMouseDown(mbLeft, Cell(1, 0));
  Pump();  // the press takes the mouse: the move outside comes to the grid
  InjectMouseMove(Below);
  Pump();
  const Integer Top = G->TopIndex();
  EXPECT_GT(Top, 0) << "the move outside scrolls a line";
  Pump();
  EXPECT_EQ(G->TopIndex(), Top) << "far outside the timer still waits between lines";
  Clock->Advance(TXPTreeList::cMinAutoScrollInterval);
  Pump();
  EXPECT_EQ(G->TopIndex(), Top + 1);
  InjectMouseUp(mbLeft, Below);
  Pump();
  Clock->Advance(1000);
  Pump();
  EXPECT_EQ(G->TopIndex(), Top + 1) << "the release stops the timer";
}

TEST_F(XPTreeListTest, UnicodeCellsAreEditedWithTheLibrarysEditorsAndPostedOrCancelled) {
  G->SetEnableUnicodeSupport(true);
  G->SetOptions({aoEditing, aoImmediateEditor});
  G->Columns(0)->SetCharCase(ecUpperCase);
  G->Columns(1)->SetEditKind(ekPick);
  G->Columns(1)->Items()->SetText("abcdef\nxyz");
  G->Columns(2)->SetEditKind(ekButton);
  std::vector<std::string> Changed;
  G->OnEditedAndChanged = TXPTreeListEditedAndChanged(
      [&](TObject*, TdxTreeListNode* N) { Changed.push_back(N->Strings(0) + "|" + N->Strings(1)); });
  Integer EditChanges = 0, Buttons = 0;
  G->OnEditChange = TNotifyEvent([&](TObject*) { ++EditChanges; });
  G->OnEditButtonClick = TdxTreeListNodeEvent([&](TObject*, TdxTreeListNode*) { ++Buttons; });
  G->SetFocusedNode(G->Items(0));
  G->SetFocusedColumn(0);

  // Typing opens the library's edit with what was typed; ASCII letters go to capitals, the rest
  // stays as typed. Enter posts.
  Type("éa");
  ASSERT_TRUE(G->Editing());
  EXPECT_TRUE(G->InplaceEditor()->Control()->InheritsFrom(TdxInplaceTreeListTextEditW::StaticClass()));
  EXPECT_EQ(EditChanges, 2) << "each typed character is a change the grid hears of";
  EXPECT_TRUE(G->InplaceEditor()->GetModified());
  Keys({[] { InjectKeyStroke(VK_RETURN); }});
  EXPECT_EQ(G->Items(0)->Strings(0), "éA");

  // An edit that changes one non-ASCII character is a change; one that changes nothing, or is
  // cancelled, is not.
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_HOME); }});
  Shifted({[] { InjectKeyStroke(VK_RIGHT); }});
  Type("è");
  Keys({[] { InjectKeyStroke(VK_RETURN); }});
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_RETURN); }});
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_END); }});
  Type("zz");
  Keys({[] { InjectKeyStroke(VK_ESCAPE); }});
  EXPECT_EQ(G->Items(0)->Strings(0), "èA");
  EXPECT_EQ(Changed, (std::vector<std::string>{"éA|r0c1", "èA|r0c1"}));

  // The pick column completes from its list: a and b show abcdef with cdef selected.
  G->SetFocusedColumn(1);
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_BACK); }});
  ASSERT_TRUE(G->Editing());
  auto* Combo = dynamic_cast<TXPDXCustomComboBox*>(G->InplaceEditor()->Control());
  ASSERT_NE(Combo, nullptr);
  Type("ab");
  EXPECT_EQ(Combo->UnicodeText(), u"abcdef");
  EXPECT_EQ(Combo->SelStart(), 2);
  EXPECT_EQ(Combo->SelLength(), 4);
  // Alt+Down opens the list, Down moves in it, Enter takes the item and Enter again posts.
  Keys({[] { InjectKeyStroke(VK_DOWN, false, false, true); }});
  EXPECT_TRUE(Combo->DroppedDown());
  Keys({[] { InjectKeyStroke(VK_DOWN); }, [] { InjectKeyStroke(VK_RETURN); }});
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_TRUE(G->Editing());
  Keys({[] { InjectKeyStroke(VK_RETURN); }});
  EXPECT_EQ(G->Items(0)->Strings(1), "xyz");

  // The button column: Ctrl+Enter clicks the button and the editor stays; Escape cancels.
  G->SetFocusedColumn(2);
  Keys({[] { InjectKeyStroke(VK_F2); }, [] { InjectKeyStroke(VK_RETURN, false, true); }});
  EXPECT_EQ(Buttons, 1);
  ASSERT_TRUE(G->Editing());
  EXPECT_TRUE(G->InplaceEditor()->Control()->InheritsFrom(TXPDXButtonEdit::StaticClass()));
  Type("!");
  Keys({[] { InjectKeyStroke(VK_ESCAPE); }});
  EXPECT_FALSE(G->Editing());
  EXPECT_EQ(G->Items(0)->Strings(2), "r0c2");
}

TEST_F(XPTreeListTest, CellTextsAreReachedBySelectionOrByPositionAndOutOfRangeIsEmpty) {
  G->Columns(1)->SetVisibleIndex(2);  // shown as A, C, B
  Drag(Cell(1, 1), Cell(2, 2));
  struct TCase {
    const char* Name;
    bool BySelection;
    Integer Col, Row;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"selection: first column is the shown C", true, 0, 0, "r1c2"},
      {"selection: second row, second column", true, 1, 1, "r2c1"},
      {"selection: a column past it", true, 2, 0, ""},
      {"selection: a row past it", true, 0, 2, ""},
      {"position: column 1 of node 3", false, 1, 3, "r3c1"},
      {"position: no such node", false, 0, 6, ""},
      {"position: no such column", false, 3, 0, ""},
  };
  for (const TCase& C : Cases) {
    AnsiString S = "stale";
    if (C.BySelection) G->GetSelectionCellText(C.Col, C.Row, S);
    else G->GetCellText(C.Col, C.Row, S);
    EXPECT_EQ(S, C.Expected) << C.Name;
  }
  G->SetSelectionCellText(1, 0, "new");
  G->SetSelectionCellText(5, 0, "ignored");
  G->SetCellText(0, 5, "last");
  EXPECT_EQ(G->Items(1)->Strings(1), "new");
  EXPECT_EQ(G->Items(5)->Strings(0), "last");

  // Cell updates nest, and sorting waits for the outermost end.
  G->Columns(0)->SetSorted(soDescending);
  G->BeginCellUpdate();
  G->BeginCellUpdate();
  G->SetCellText(0, 0, "zz");
  G->EndCellUpdate();
  EXPECT_EQ(G->Items(0)->Strings(0), "zz") << "not sorted inside the update";
  EXPECT_FALSE(G->Options().Contains(aoAutoSortRefresh));
  G->EndCellUpdate();
  EXPECT_TRUE(G->Options().Contains(aoAutoSortRefresh));
  G->Items(3)->SetStrings(0, "zzz");
  EXPECT_EQ(G->Items(0)->Strings(0), "zzz") << "sorted again once the update is over";
}

TEST_F(XPTreeListTest, TheComboReportsTheCaseSensitivityItsListUses) {
  auto* Combo = Put<TXPDXCombobox>(10, 240, 150, 21);
  Combo->Items()->SetText("Alpha\nbeta");
  Combo->SetStyle(csDropDownList);
  EXPECT_FALSE(Combo->CaseSensitive()) << "the combo and its list start in agreement";
  EXPECT_FALSE(Combo->Items()->CaseSensitive());
  Combo->SetText("ALPHA");
  EXPECT_EQ(Combo->ItemIndex(), 0) << "letter case ignored";
  Combo->SetItemIndex(-1);
  Combo->SetCaseSensitive(true);
  EXPECT_TRUE(Combo->Items()->CaseSensitive());
  Combo->SetText("ALPHA");
  EXPECT_EQ(Combo->ItemIndex(), -1) << "letter case counts: no such item";
  EXPECT_EQ(Combo->UnicodeText(), u"");
  Combo->SetText("Alpha");
  EXPECT_EQ(Combo->ItemIndex(), 0);
}

}  // namespace
}  // namespace qw::test
