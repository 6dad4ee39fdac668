// The common-controls unit for scripts: tree views, list views, page controls, tool bars and
// track bars filled and changed by scripts, with the unit's records and constants.
#include <gtest/gtest.h>

#include <fstream>

#include "ControlFixture.h"
#include "editor/TextPrinting.h"
#include "ui/Animate.h"
#include "ui/ComCtrls.h"
#include "ui/Hooks.h"

namespace qw {

namespace {

using namespace bind;

/// A tree view Tree, a list view List, a page control Pages with three sheets, a tool bar Bar
/// with two buttons, a track bar Track, a status bar Status and a rich edit Rich.
class CommonControls : public test::ControlScriptTest {
protected:
  // The base set-up runs first, because the form F shown at the end is not made here. The names
  // given to Add are those by which scripts find the controls, as in Obj('Tree'). Showing the form
  // and pumping come last, so scripts meet controls on a form already shown.
  void SetUp() override {
    ControlScriptTest::SetUp();
    Tree = Add<TTreeView>("Tree");
    Tree->SetBounds(0, 0, 120, 150);
    List = Add<TListView>("List");
    List->SetBounds(130, 0, 120, 150);
    Pages = Add<TPageControl>("Pages");
    Pages->SetBounds(0, 150, 200, 40);
    for (const char* Name : {"One", "Two", "Three"}) {
      auto* Sheet = Add<TTabSheet>(Name, Pages);
      Sheet->SetCaption(Name);
      Sheet->SetPageControl(Pages);
    }
    Bar = Add<TToolBar>("Bar");
    // The bar puts a new button before the earlier ones: after this loop Buttons[0] is Paste and
    // Buttons[1] is Cut. Scripts that use a button by its index depend on that order.
    for (const char* Name : {"Cut", "Paste"}) Add<TToolButton>(Name, Bar);
    Track = Add<TTrackBar>("Track");
    Status = Add<TStatusBar>("Status");
    Rich = Add<TRichEdit>("Rich");
    // The word stands twice, with a capital at position 0 and without at position 6, so a search
    // shows by its answer whether it minded the case.
    Rich->SetText("Hello hello");
    F->Show();
    Pump();
  }
  // GoogleTest makes a new fixture object for each test, so SetUp fills these pointers anew and
  // items one test adds do not reach the next. Within a test the cases share the controls, which
  // is why several loops clear them first.
  TTreeView* Tree = nullptr;
  TListView* List = nullptr;
  TPageControl* Pages = nullptr;
  TToolBar* Bar = nullptr;
  TTrackBar* Track = nullptr;
  TStatusBar* Status = nullptr;
  TRichEdit* Rich = nullptr;
};

}  // namespace

TEST(ComCtrlsUnit, RegistersWhatTheCommonControlsUnitDeclares) {
  // CountEntries answers one total for each kind, indexed by the kind's number. An entry added to
  // the unit or taken from it has to change its total here too.
  const TTotals Totals = CountEntries(ComCtrls_2007());
  EXPECT_EQ(Totals[size_t(TKind::RecordType)], 5u);
  EXPECT_EQ(Totals[size_t(TKind::Routine)], 4u);
  EXPECT_EQ(Totals[size_t(TKind::Event)], 48u);
  EXPECT_EQ(Totals[size_t(TKind::Class)], 63u);
  EXPECT_EQ(Totals[size_t(TKind::Constant)], 245u);
  EXPECT_EQ(Totals[size_t(TKind::Member)], 257u);
  EXPECT_EQ(Totals[size_t(TKind::Property)], 153u);
}

// A script prints a rich edit as the class library does: on the selected printer, as the job it
// names, through the layer that has the printers; a printer's refusal reaches the script.
TEST_F(CommonControls, ScriptsPrintRichEditsOnTheSelectedPrinter) {
  TScopedHooks Guard(&TUiHooks::PrintRichEdit, &PrintRichEdit);
  // One made-up printer, also the default, replaces the system's list, so the test does not depend
  // on the printers of the machine. Refresh has to follow this assignment for the new list to be
  // used.
  TextPrinters().ListSystemPrinters = [](AnsiString& Default) {
    Default = "Desk";
    return std::vector<AnsiString>{"Desk"};
  };
  TextPrinters().Refresh();
  std::vector<std::string> Jobs;
  AnsiString Refusal;
  // Takes the place of the real sending and notes printer, title and the first four bytes of the
  // file. PDF files begin with %PDF, so that entry shows the document was already written when it
  // was handed over. The returned text is the printer's refusal; Refusal is captured by reference,
  // so setting it later makes the next job fail.
  TextPrinters().Send = [&](const AnsiString& Printer, const AnsiString& File, const AnsiString& Title) {
    // Four spaces to start with: if the file cannot be opened or is shorter, the rest stays blank
    // and the comparison below fails plainly.
    std::string Head(4, ' ');
    std::ifstream(File.c_str(), std::ios::binary).read(Head.data(), 4);
    Jobs.push_back(Printer + " " + Title + " " + Head);
    return Refusal;
  };
  EXPECT_EQ(Run("begin Obj('Rich').Print('Job'); Result := 'sent' end"), "sent");
  EXPECT_EQ(Jobs, std::vector<std::string>{"Desk Job %PDF"});
  Refusal = "offline";
  EXPECT_EQ(Run("begin Obj('Rich').Print('Again') end"), "!The printer \"Desk\" did not print the document: offline.");
  // Send holds references to Jobs and Refusal, which end with the test, while the printers'
  // settings would stay behind. Both functions are therefore taken out, and Refresh follows so
  // that the made-up list is no longer in use.
  TextPrinters().ListSystemPrinters = nullptr;
  TextPrinters().Send = nullptr;
  TextPrinters().Refresh();
}

TEST_F(CommonControls, ConstantsKeepTheirValuesAndTypes) {
  // AsInteger can give the same number for several types, so the type is checked apart from the
  // value. The column widths -2 and -1 need a signed type, 5120 is too large for a byte and
  // 0x40046 (262214) too large for a word.
  const struct {
    const char* Name;
    Integer Value;
    TVarType Type;
  } Cases[] = {
      {"htToRight", 11, varByte},
      {"naInsert", 4, varByte},
      {"arDefault", 4, varByte},
      {"btNext", 0, varByte},
      {"btPrev", 1, varByte},
      {"dsNormal", 0, varByte},
      {"soHorizontal", 0, varByte},
      {"soVertical", 1, varByte},
      {"acoRtlReading", 6, varByte},
      {"ColumnHeaderWidth", -2, varShortInt},
      {"ColumnTextWidth", -1, varShortInt},
      {"CN_DROPDOWNCLOSED", 5120, varWord},
      {"CN_BANDCHANGE", 5120, varWord},
      {"ComCtlVersionIE3", 0x40046, varLongWord},
      {"ComCtlVersionIE6", 0x60000, varLongWord},
  };
  for (const auto& C : Cases) {
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type) << C.Name;
    EXPECT_EQ(V.AsInteger(), C.Value) << C.Name;
  }
}

TEST_F(CommonControls, ScriptsFillAndSortTrees) {
  // N[i] counts nodes in tree order through all levels, while R[i] counts the children of R. For
  // pqraba, p is put before all, q before r, and r holds a and b: N[0] to N[2] give p, q, r, R[0]
  // gives a, the next child is b and the one before R[1] is a. An error replaces the Result set so
  // far, so the case with the attached node answers only its message.
  const test::TScriptCase Cases[] = {
      {"var N, R; begin N := Obj('Tree').Items; R := N.Add(nil, 'pear'); N.AddChild(R, 'b'); N.AddChild(R, 'a');"
       " N.AddFirst(nil, 'apple'); Result := N.Count end",
       "4"},
      // AlphaSort without argument: the tree view sorts everything, a node or the nodes only their level.
      {"var N, R; begin N := Obj('Tree').Items; R := N.Add(nil, 'r'); N.AddChild(R, 'b'); N.AddChild(R, 'a');"
       " N.AlphaSort; Result := R[0].Text; R.AlphaSort; Result := Result + R[0].Text end",
       "ba"},
      {"var N, R; begin N := Obj('Tree').Items; R := N.Add(nil, 'r'); N.AddChild(R, 'b'); N.AddChild(R, 'a');"
       " N.Add(nil, 'q'); Obj('Tree').AlphaSort; Result := N[0].Text + N[1].Text + R[0].Text end",
       "qra"},
      {"var N, R; begin N := Obj('Tree').Items; R := N.Add(nil, 'x'); Result := R.AlphaSort(True, False) end", ""},
      {"var N, R, C; begin N := Obj('Tree').Items; R := N.Add(nil, 'r'); C := N.AddChild(R, 'c');"
       " R.Expand(False); Obj('Tree').Selected := C;"
       " Result := Format('%d %d %s %s', [C.Level, C.Index, C.Parent.Text, Obj('Tree').Selected.Text]) end",
       "1 0 r c"},
      // Nodes with data, first, last and inserted; a node of the tree cannot be attached again.
      {"var N, R, A; begin N := Obj('Tree').Items; R := N.AddObject(nil, 'r', nil); N.AddChildObject(R, 'b', nil);"
       " N.AddChildObjectFirst(R, 'a', nil); A := N.InsertObject(R, 'q', nil); N.AddObjectFirst(nil, 'p', nil);"
       " Result := N[0].Text + N[1].Text + N[2].Text + R[0].Text + R.GetNextChild(R[0]).Text"
       " + R.GetPrevChild(R[1]).Text end",
       "pqraba"},
      {"var N, R; begin N := Obj('Tree').Items; R := N.AddNode(nil, nil, 'r', nil, naAddChild);"
       " N.InsertNode(nil, R, 's', nil); Result := N[0].Text + N[1].Text; N.AddNode(R, nil, 'x', nil, naAdd) end",
       "!The node r is in a tree already"},
      {"var N, R; begin N := Obj('Tree').Items; R := N.Add(nil, 'r'); Result := R[0] end",
       "!List index out of bounds (0)"},
      {"var N, E, S; begin N := Obj('Tree').Items; N.AddChild(N.Add(nil, 'a'), 'b'); E := N.GetEnumerator;"
       " while E.MoveNext do S := S + E.Current.Text; Result := S end",
       "ab"},
      // A rectangle is a new record each time.
      {"var N, R, A, B; begin N := Obj('Tree').Items; R := N.Add(nil, 'r'); A := R.DisplayRect(True);"
       " B := R.DisplayRect(True); A.Left := -5; Result := (B.Left >= 0) and (B.Bottom > B.Top) end",
       "True"},
  };
  for (const auto& C : Cases) {
    // The cases share one tree and expect exact counts and indexes; a node left over from the case
    // before could take N[0] or add to a count.
    Tree->Items()->Clear();
    EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  }
}

TEST_F(CommonControls, ScriptsFillListViews) {
  // Traced for baba3: the list holds a and b; AddItem(L[0]) appends a copy of a, giving a, b, a;
  // AddItem(L[1], 0) puts a copy of b in front, giving b, a, b, a. The first copy, I, has moved
  // from index 2 to 3, since an item's index follows its place.
  const test::TScriptCase Cases[] = {
      {"var L, I; begin L := Obj('List').Items; I := L.Add; I.Caption := 'one'; I.SubItems.Add('1');"
       " L.Add.Caption := 'two'; Result := L[1].Caption + L.Item[0].SubItems[0] + IntToStr(L.Count) end",
       "two12"},
      // AddItem with the item alone appends, with an index inserts there.
      {"var L, I; begin L := Obj('List').Items; L.Add.Caption := 'a'; L.Add.Caption := 'b';"
       " I := L.AddItem(L[0]); L.AddItem(L[1], 0); Result := L[0].Caption + L[1].Caption + L[2].Caption + L[3].Caption"
       " + IntToStr(I.Index) end",
       "baba3"},
      {"var L; begin L := Obj('List').Items; L.Add; Obj('List').Selected := L[0]; Result := L[0].Selected end", "True"},
      {"var L; begin L := Obj('List').Items; Result := L[0] end", "!List index out of bounds (0)"},
  };
  for (const auto& C : Cases) {
    List->Items()->Clear();
    EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  }
}

TEST_F(CommonControls, PagesToolBarsAndTrackBars) {
  // The first answer is the new index 1 plus the page count 3; going back from page 0 wraps round
  // to Three. In the hit tests 136 is 8 + 128, bits 3 and 7, and 1024 is bit 10. The digits of 102
  // are a tab that can be shown, image index 0 and a left edge of 2. For the status bar, 108 means
  // that the system font is in use, that setting a size ends that, and that switching it on again
  // brings back size 8.
  const test::TScriptCase Cases[] = {
      // SelectNextPage with one argument checks the tabs' visibility.
      {"var P; begin P := Obj('Pages'); P.ActivePageIndex := 0; P.SelectNextPage(True);"
       " Result := P.ActivePageIndex + P.PageCount end",
       "4"},
      {"var P; begin P := Obj('Pages'); P.ActivePageIndex := 0; P.SelectNextPage(False, False);"
       " Result := P.Pages[P.ActivePageIndex].Caption end",
       "Three"},
      {"var P; begin P := Obj('Pages'); P.SelectNextPage end", ""},
      {"var P, A, B; begin P := Obj('Pages'); A := P.TabRect(1); B := P.TabRect(1); A.Left := -1;"
       " Result := (B.Left > 0) and (B.Right > B.Left) end",
       "True"},
      // Hit tests answer THitTest bits: on a tab's label (htOnItem, htOnLabel), left of the control.
      {"var P, R; begin P := Obj('Pages'); R := P.TabRect(1); P.ScrollTabs(1); Result := IntToStr(P.RowCount)"
       " + ' ' + IntToStr(P.GetHitTestInfoAt(R.Left + 3, R.Top + 3)) + ' ' + IntToStr(P.GetHitTestInfoAt(-1, 5))"
       " + ' ' + IntToStr(Ord(P.CanShowTab(0))) + IntToStr(P.GetImageIndex(1)) + IntToStr(P.TabRect(0).Left) end",
       "1 136 1024 102"},
      {"var S; begin S := Obj('Status'); Result := IntToStr(Ord(S.UseSystemFont)); S.Font.Size := 14;"
       " Result := Result + IntToStr(Ord(S.UseSystemFont)); S.UseSystemFont := True;"
       " Result := Result + IntToStr(S.Font.Size) end",
       "108"},
      {"var B, E, S; begin B := Obj('Bar'); E := B.GetEnumerator; while E.MoveNext do S := S + E.Current.Name;"
       " Result := S + IntToStr(B.ButtonCount) + IntToStr(B.Buttons[1].Index) end",
       "PasteCut21"},  // a new button goes first
      {"var T; begin T := Obj('Track'); T.Max := 20; T.Position := 15; T.Changed; Result := T.Position end", "15"},
  };
  Integer Changes = 0;
  Track->OnChange = [&](TObject*) { ++Changes; };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The script sets Position and also calls Changed; the test fixes only that the event came, not
  // how often.
  EXPECT_GE(Changes, 1);
}

TEST_F(CommonControls, RecordsOfTheUnit) {
  // Fields a script has not set read as zero: SelectedIndex adds nothing, so 3 + 0 + 2 gives 5.
  const test::TScriptCase Cases[] = {
      {"var R; begin R := TNodeInfo; R.ImageIndex := 3; R.Count := 2;"
       " Result := IntToStr(R.ImageIndex + R.SelectedIndex + R.Count) end",
       "5"},
      {"var R; begin R := TNodeDataInfo; R.TextLen := 255; Result := R.TextLen end", "255"},
      {"var R; begin R := TConversionFormat; R.Extension := 'rtf'; Result := R.Extension end", "rtf"},
      {"var R; begin R := TRichEditStreamInfo; R.Stream := TMemoryStream.Create; Result := R.Stream.ClassName end",
       "TMemoryStream"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(CommonControls, StatusBarsAndRichEdits) {
  // A case may be a whole body or a bare expression. For aacbc the panels are a, c, b after
  // Insert(1); AddItem(P[0], 0) puts a copy of a in front, and AddItem(P[2], -1) appends a copy of
  // c, as -1 means the end. FindText without options finds Hello at 0, and with stMatchCase, or
  // its bit 2, hello at 6. CreateSection and CreatePanel add to the control, whereas
  // CreateSections and CreatePanels answer collections that are empty.
  const test::TScriptCase Cases[] = {
      {"var P; begin P := Obj('Status').Panels; P.Add.Text := 'a'; P.Add.Text := 'b'; P.Insert(1).Text := 'c';"
       " P.AddItem(P[0], 0); P.AddItem(P[2], -1); Result := P[0].Text + P[1].Text + P[2].Text + P[3].Text + P[4].Text"
       " end",
       "aacbc"},
      {"begin Obj('Status').SimplePanel := True; Obj('Status').SimpleText := 'Ready';"
       " Result := Obj('Status').SimpleText end",
       "Ready"},
      // Set arguments come as a set or as its bits.
      {"IntToStr(Obj('Rich').FindText('hello', 0, 11, 0)) + IntToStr(Obj('Rich').FindText('hello', 0, 11, "
       "[stMatchCase]))",
       "06"},
      {"Obj('Rich').FindText('hello', 0, 11, 2)", "6"},
      {"Obj('Rich').Paragraph.Numbering", "0"},
      {"var A, P; begin A := TTextAttributes.Create(Obj('Rich'), atDefaultText); A.Size := 20;"
       " P := TParaAttributes.Create(Obj('Rich')); Result := IntToStr(Obj('Rich').DefAttributes.Size)"
       " + IntToStr(P.Alignment); A.Free; P.Free end",
       "200"},
      {"var H, S; begin H := THeaderControl.Create(Obj('')); S := H.CreateSection; S.Text := 'a';"
       " H.CreateSection.Text := 'b'; Result := IntToStr(H.Sections.Count) + H.Sections[1].Text"
       " + IntToStr(H.CreateSections.Count) end",
       "2b0"},
      {"var B; begin B := TStatusBar.Create(Obj('')); B.CreatePanel.Text := 'p';"
       " Result := B.Panels[0].Text + IntToStr(B.CreatePanels.Count) end",
       "p0"},
      {"var P; begin P := Obj('Status').Panels.Add; P.ParentBiDiModeChanged;"
       " Result := P.UseRightToLeftAlignment or P.UseRightToLeftReading end",
       "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(CommonControls, CalendarsPickersHotKeysAndScrollers) {
  // BoldDays sets bit d - 1 for day d: days 1, 2 and 31 give 1 + 2 + 1073741824 = 1073741827,
  // handed back in I. The parts of 12550 are 1 for the accepted colour, 255 read back and 0 for
  // the refused index 6. The picker keeps date and time together, so the date still reads
  // 2024-05-06 after Kind is set to dtkTime; the final 0 is DroppedDown.
  const test::TScriptCase Cases[] = {
      {"var P; begin P := TDateTimePicker.Create(Obj('')); P.Parent := Obj(''); P.DateTime := EncodeDate(2024, 5, 6)"
       " + 0.5; P.Kind := dtkTime; Result := FormatDateTime('yyyy-mm-dd hh', P.Date + P.Time) + "
       "IntToStr(Ord(P.DroppedDown))"
       " end",
       "2024-05-06 120"},
      {"var C; begin C := TMonthCalendar.Create(Obj('')); C.MinDate := EncodeDate(2024, 1, 1);"
       " C.CheckValidDate(EncodeDate(2023, 1, 1)) end",
       "!Date is less than minimum of 1/1/2024"},
      {"var C, I; begin C := TMonthCalendar.Create(Obj('')); I := 0; C.BoldDays([1, 2, 31], I); Result := I end",
       "1073741827"},
      {"var C; begin C := TMonthCalendar.Create(Obj('')); Result := C.MsgSetCalColors(1, 255);"
       " Result := IntToStr(Ord(Result)) + IntToStr(C.CalColors.TextColor) + IntToStr(Ord(C.MsgSetCalColors(6, 0)))"
       " end",
       "12550"},
      {"var C; begin C := TMonthCalendar.Create(Obj('')); Result := C.MsgSetDateTime(nil) end", "False"},
      {"var H; begin H := THotKey.Create(Obj('')); H.HotKey := 16459; Result := H.HotKey end", "16459"},
      {"var S, D; begin S := TPageScroller.Create(Obj('')); D := 5; S.Scroll(1, 1, 2, soVertical, D);"
       " Result := IntToStr(D) + IntToStr(S.GetButtonState(sbFirst)) end",
       "51"},
      // Bands hold controls; the last band of a row takes the rest of it.
      {"var C, B, E; begin C := TCoolBar.Create(Obj('')); C.Parent := Obj(''); E := TTrackBar.Create(Obj(''));"
       " B := C.Bands.Add; B.Control := E; B.MinHeight := 60; C.Bands.Add.Break := False;"
       " Result := IntToStr(Ord(C.Bands[1].Break)) + ' ' + IntToStr(C.Bands[0].Height) + ' '"
       " + IntToStr(Ord(C.Bands.FindBand(E) = B)) + ' ' + C.Bands.CoolBar.ClassName end",
       "0 60 1 TCoolBar"},
      {"var C; begin C := TCoolBar.Create(Obj('')); Result := C.Bands[0] end", "!List index out of bounds (0)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// Extended combo boxes: items with their images, the strings that make them, the styles.
TEST_F(CommonControls, ExtendedComboBoxesHoldItemsWithImages) {
  const test::TScriptCase Cases[] = {
      {"var C, I; begin C := TComboBoxEx.Create(Obj('')); C.Parent := Obj('');"
       " I := C.ItemsEx.AddItem('one', 1, 2, -1, 3, nil); C.ItemsEx.Add.Caption := 'two';"
       " C.ItemsEx.Insert(0).Caption := 'zero'; C.ItemIndex := 2;"
       " Result := C.Text + IntToStr(C.ItemsEx.Count) + C.ItemsEx.ComboItems[1].Caption"
       " + IntToStr(I.SelectedImageIndex + I.Indent) end",
       "two3one5"},
      {"var C; begin C := TComboBoxEx.Create(Obj('')); Result := C.ItemsEx.ComboItems[0] end",
       "!List index out of bounds (0)"},
      {"var C, I; begin C := TComboBoxEx.Create(Obj('')); I := C.ItemsEx.Add;"
       " I.SetOverlayImageIndex(1); I.SetSelectedImageIndex(4); C.ItemsEx.SetItem(0);"
       " Result := IntToStr(I.OverlayImageIndex) + IntToStr(I.SelectedImageIndex) end",
       "14"},
      {"var C; begin C := TComboBoxEx.Create(Obj('')); C.Style := csExDropDownList;"
       " C.StyleEx := [csExNoEditImage, csExCaseSensitive]; C.AutoCompleteOptions := [acoAutoSuggest];"
       " C.DropDownCount := 12;"
       " Result := IntToStr(C.Style) + IntToStr(C.StyleEx) + IntToStr(C.AutoCompleteOptions)"
       " + IntToStr(C.DropDownCount) + C.SelText end",
       "23112"},
      {"var C, S; begin C := TComboBoxEx.Create(Obj('')); S := TComboBoxExStrings.Create(C);"
       " S.AddItem('b', 0, 0, -1, 0, nil); S.SortType := stText; S.Add('a');"
       " Result := S.ItemsEx.ComboItems[0].Caption + C.ItemsEx.ComboItems[1].Caption + IntToStr(S.SortType) end",
       "ab2"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// Scripts make animation controls and set their clips, but playing one is a clear script error.
TEST_F(CommonControls, AnimationsAnswerThatNoClipCanPlay) {
  // The file name and number are kept, and 7 + 0 shows that there are no frames. Active, Open and
  // Play lead to the same error, while Stop and Reset may be called without a clip and leave Open
  // false.
  const test::TScriptCase Cases[] = {
      {"var A; begin A := TAnimate.Create(Obj('')); A.FileName := 'find.avi'; A.ResId := 7;"
       " Result := A.FileName + IntToStr(A.ResId + A.FrameCount) end",
       "find.avi7"},
      {"var A; begin A := TAnimate.Create(Obj('')); A.Active := True end",
       "!Animations cannot be played: there is no video clip player on this system"},
      {"var A; begin A := TAnimate.Create(Obj('')); A.Open := True end",
       "!Animations cannot be played: there is no video clip player on this system"},
      {"var A; begin A := TAnimate.Create(Obj('')); A.Play(1, 2, 0) end",
       "!Animations cannot be played: there is no video clip player on this system"},
      {"var A; begin A := TAnimate.Create(Obj('')); A.Stop; A.Reset; Result := A.Open end", "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// List views searched, walked and scrolled by scripts; records in and out; work areas.
TEST_F(CommonControls, ScriptsSearchAndWalkListViews) {
  // FindCaption, with its fourth argument False, starts after the given index: from 0 it finds
  // apricot, and from 2 it goes round to apple only when the last argument is True, otherwise it
  // answers nil. For 10-10, assigning nil to Rect keeps the rectangle, the item lies in area 0,
  // and after Delete its area is -1 and the count 0. In 3123 the last 3 shows that AddItem copies
  // the subitem images too.
  const test::TScriptCase Cases[] = {
      {"var L, S; begin L := Obj('List'); S := L.Items; S.Add.Caption := 'apple'; S.Add.Caption := 'banana';"
       " S.Add.Caption := 'apricot'; Result := L.FindCaption(0, 'ap', True, False, False).Caption"
       " + L.FindCaption(2, 'ap', True, False, True).Caption + IntToStr(Ord(L.FindCaption(2, 'ap', True, False,"
       " False) = nil)) end",
       "apricotapple1"},
      // Cut and Selected are two flags of one item; GetNextItem asks for all the states given.
      {"var L, S; begin L := Obj('List'); S := L.Items; S.Add; S.Add; S.Add; S[1].Cut := True; S[2].Selected := True;"
       " S[2].Cut := True; Result := IntToStr(Ord(S[1].Selected)) + IntToStr(L.GetNextItem(nil, sdAll, [isCut]).Index)"
       " + IntToStr(L.GetNextItem(nil, sdAll, [isCut, isSelected]).Index) end",
       "012"},
      {"var L; begin L := Obj('List'); L.Items.Add; Result := IntToStr(Ord(L.GetNearestItem(nil, sdAll) = nil))"
       " + IntToStr(L.GetNearestItem(L.Items[0].GetPosition, sdAll).Index) end",
       "10"},
      {"Obj('List').GetNearestItem(Obj('List'), sdAll)", "!Interface not supported"},
      // Each reading of a record property is a record of its own.
      {"var L, A, B; begin L := Obj('List'); A := L.ViewOrigin; B := L.ViewOrigin; A.Y := 7;"
       " Result := IntToStr(B.Y) + IntToStr(L.ViewOrigin.Y) end",
       "00"},
      {"var L, W; begin L := Obj('List'); L.Items.Add; W := L.WorkAreas.Add; W.Rect := L.Items[0].DisplayRect(0);"
       " W.Rect := nil; Result := IntToStr(Ord(W.Rect.Right > 0)) + IntToStr(L.Items[0].WorkArea);"
       " L.WorkAreas.Delete(0); Result := Result + IntToStr(L.Items[0].WorkArea) + IntToStr(L.WorkAreas.Count) end",
       "10-10"},
      {"Obj('List').WorkAreas[0]", "!List index out of bounds (0)"},
      {"var I; begin I := Obj('List').Items.Add; I.SubItems.Add('s'); I.SubItemImages[0] := 3; I.OverlayIndex := 1;"
       " I.Indent := 2; Result := IntToStr(I.SubItemImages[0]) + IntToStr(I.OverlayIndex) + IntToStr(I.Indent)"
       " + IntToStr(Obj('List').Items.AddItem(I).SubItemImages[0]) end",
       "3123"},
      {"var I; begin I := Obj('List').Items.Add; I.SubItemImages[0] := 3 end", "!List index out of bounds (0)"},
      {"var L, S; begin L := Obj('List'); S := L.Items; S.Add.Caption := 'x'; S[0].DropTarget := True;"
       " Result := L.DropTarget.Caption + IntToStr(Ord(S[0].Deleting)) + IntToStr(Ord(L.CanChange(S[0], 2)))"
       " + IntToStr(Ord(L.StringWidth('abc') > 0)) end",
       "x011"},
  };
  for (const auto& C : Cases) {
    List->Items()->Clear();
    // Clearing the items is not enough: an area left by a case that stopped halfway would keep
    // WorkAreas[0] from failing as expected.
    List->WorkAreas()->Clear();
    EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  }
}

// Opens RunProgram to tests of other fixtures, which call it without an object. It takes a whole
// program, needed where a script assigns its own procedures as event handlers.
struct TPrograms : test::BindingTest {
  using BindingTest::RunProgram;
};

// An event's enumeration arguments come from the caller's variables: a handler reads them at
// their own size (read as integers, the bytes after a one-byte stage reached the script).
TEST_F(CommonControls, EventsPassEnumerationsAtTheirOwnSize) {
  // Param is the zero-based place of the stage among the event's parameters. In the item events it
  // follows Sender, Item and State and is 3; the subitem event has SubItem as well, which makes it
  // 4.
  struct TCase {
    const TTypeInfo* Event;
    size_t Param;
  };
  const TCase Cases[] = {{TLVAdvancedCustomDrawItemEvent::TypeInfo(), 3},
                         {TLVAdvancedCustomDrawSubItemEvent::TypeInfo(), 4},
                         {TTVAdvancedCustomDrawItemEvent::TypeInfo(), 3}};
  for (const TCase& C : Cases) {
    // The cast holds only for type infos of methods, so the table may list nothing but events. The
    // two assertions come before the indexing and end the test, since a missing Info or too short
    // a list could not be read.
    const TEventInfo* E = FindEventInfo(static_cast<const TMethodTypeInfo*>(C.Event));
    ASSERT_TRUE(E && E->Info) << C.Event->Name;
    ASSERT_GT(E->Info->Params.size(), C.Param) << C.Event->Name;
    EXPECT_EQ(E->Info->Params[C.Param].Size, Integer(sizeof(TControlDrawStage))) << C.Event->Name;
  }
  // Log is emptied after Items.Add, so that only the three direct calls count. They pass the
  // stages numbered 1, 2 and 3, and 123 shows that each arrived with its own value and in order.
  // The main block is empty; the answer is what Test returns.
  const std::string Program =
      "var Log;\n"
      "procedure DrawItem(Sender; Item; State; Stage; var DefaultDraw); begin Log := Log + IntToStr(Ord(Stage)) end;\n"
      "procedure DrawSub(Sender; Item; SubItem; State; Stage; var DefaultDraw);"
      " begin Log := Log + IntToStr(Ord(Stage)) end;\n"
      "function Test; var L, A; begin L := Obj('List'); L.OnAdvancedCustomDrawItem := DrawItem;"
      " L.OnAdvancedCustomDrawSubItem := DrawSub; A := L.Items.Add; Log := '';"
      " L.CustomDrawItem(A, 0, cdPostPaint); L.CustomDrawSubItem(A, 1, 0, cdPreErase);"
      " L.CustomDrawSubItem(A, 1, 0, cdPostErase); Result := Log end;\nbegin\nend.";
  EXPECT_EQ(TPrograms::RunProgram(Program), "123");
}

// Scripts' handlers draw items, end edits and feed owner-data list views; items placed by scripts.
TEST_F(CommonControls, ScriptsDrawEditAndFeedListAndTreeViews) {
  // These declarations go in front of every case, so its script can name the handlers and read
  // Log. DrawItem leaves the default drawing to item 0 only, DrawNode refuses both images and
  // drawing, and Edited changes the text before it is stored, all through var parameters; FillRow
  // writes to the item itself.
  const std::string Handlers =
      "var Log;\n"
      "procedure DrawItem(Sender; Item; State; var DefaultDraw); begin Log := Log + Item.Caption;"
      " DefaultDraw := Item.Index = 0 end;\n"
      "procedure DrawNode(Sender; Node; State; Stage; var PaintImages, DefaultDraw); begin PaintImages := False;"
      " DefaultDraw := False end;\n"
      "procedure Edited(Sender; Item; var S); begin S := UpperCase(S) end;\n"
      "procedure FillRow(Sender, Item); begin Item.Caption := 'row ' + IntToStr(Item.Index) end;\n";
  // In 10ab10 item 0 keeps the default drawing, item 1 does not, Log has both captions, and a
  // plain handler counts for pre-paint but not post-paint; the tree's advanced one counts for
  // post-paint. In 110LOW0 Edit(nil) ends the editing with the handler's text, and a read-only
  // list refuses a new edit. With OwnerData, FillRow supplies the caption of row 321; the hint and
  // the search, which have no handler, answer 0 and -1. P is a copy, so the item moves to 5 only
  // through SetPosition.
  const test::TScriptCase Cases[] = {
      {"var L, A, B; begin L := Obj('List'); L.OnCustomDrawItem := DrawItem; A := L.Items.Add; A.Caption := 'a';"
       " B := L.Items.Add; B.Caption := 'b'; Log := ''; Result := IntToStr(Ord(L.CustomDrawItem(A, 0, cdPrePaint)))"
       " + IntToStr(Ord(L.CustomDrawItem(B, [cdsSelected], cdPrePaint))) + Log"
       " + IntToStr(Ord(L.IsCustomDrawn(dtItem, cdPrePaint))) + IntToStr(Ord(L.IsCustomDrawn(dtItem, cdPostPaint)))"
       " end",
       "10ab10"},
      {"var T, N, P; begin T := Obj('Tree'); T.OnAdvancedCustomDrawItem := DrawNode; N := T.Items.Add(nil, 'n');"
       " P := True; Result := IntToStr(Ord(T.CustomDrawItem(N, 0, cdPrePaint, P))) + IntToStr(Ord(P))"
       " + IntToStr(Ord(T.IsCustomDrawn(dtItem, cdPostPaint))) + IntToStr(Ord(T.CustomDraw(nil, cdPrePaint)))"
       " end",
       "0011"},
      {"var L, I; begin L := Obj('List'); L.OnEdited := Edited; I := L.Items.Add; I.Caption := 'low';"
       " Result := IntToStr(Ord(I.EditCaption)) + IntToStr(Ord(L.IsEditing)); L.Edit(nil);"
       " Result := Result + IntToStr(Ord(L.IsEditing)) + I.Caption; I.EditCaption; I.CancelEdit;"
       " L.ReadOnly := True; Result := Result + IntToStr(Ord(I.EditCaption)) end",
       "110LOW0"},
      {"var T, N; begin T := Obj('Tree'); N := T.Items.Add(nil, 'n'); Result := IntToStr(Ord(N.EditText));"
       " N.EndEdit(True); Result := Result + IntToStr(Ord(T.IsEditing)) + N.Text end",
       "10n"},
      {"var L; begin L := Obj('List'); L.OwnerData := True; L.OnData := FillRow; L.Items.Count := 500;"
       " Result := L.Items[321].Caption + ' of ' + IntToStr(L.Items.Count) + IntToStr(Ord(L.OwnerDataHint(0, 3)))"
       " + IntToStr(L.OwnerDataFind(ifData, '', nil, nil, 0, sdAll, False)); L.OwnerData := False end",
       "row 321 of 5000-1"},
      {"var L, I, P; begin L := Obj('List'); L.ViewStyle := vsIcon; I := L.Items.Add; L.Items.Add; I.Left := 30;"
       " I.Top := 40; P := I.Position; Result := IntToStr(P.X) + ',' + IntToStr(P.Y); P.X := 5; I.SetPosition(P);"
       " Result := Result + ' ' + IntToStr(I.GetPosition.X); L.Arrange(arDefault);"
       " Result := Result + ' ' + IntToStr(I.Left); L.ViewStyle := vsReport end",
       "30,40 5 0"},
      {"var L; begin L := Obj('List'); L.HotTrack := True; L.HotTrackStyles := [htUnderlineHot, htHandPoint];"
       " L.FlatScrollBars := True; L.FullDrag := True; Result := IntToStr(L.HotTrackStyles)"
       " + IntToStr(Ord(L.HotTrack and L.FlatScrollBars and L.FullDrag)) + '[' + L.GetSearchString + ']' end",
       "51[]"},
  };
  for (const auto& C : Cases) {
    // Only items and nodes are cleared here. Settings and handlers stay on the controls, so the
    // cases that turn on OwnerData or change ViewStyle put them back at their end.
    List->Items()->Clear();
    Tree->Items()->Clear();
    EXPECT_EQ(TPrograms::RunProgram(Handlers + "function Test;\n" + C.Script + ";\nbegin\nend."), C.Result) << C.Script;
  }
}

TEST_F(CommonControls, TheTreeViewsErrorIsAClassOfTheUnit) {
  EXPECT_EQ(Answer("ETreeViewError.ClassName"), "ETreeViewError");
  EXPECT_EQ(Answer("var N; begin N := Obj('Tree').Items; N.Add(nil, 'r'); Result := N[3].Text end"),
            "!List index out of bounds (3)");
}

TEST_F(CommonControls, ScriptsSelectTreeNodes) {
  // In 1bab0 one node, b, is selected and the next to select is a; ClearSelection(True) keeps b as
  // Selected, and without the argument the count falls to 0. Cut and DropTarget are marks of their
  // own, so Selected stays 0. Position goes back to 0 before loading, because saving leaves the
  // stream at its end; b at level 1 shows that the levels are kept.
  const test::TScriptCase Cases[] = {
      {"var T, N, A, B; begin T := Obj('Tree'); N := T.Items; A := N.Add(nil, 'a'); B := N.Add(nil, 'b');"
       " T.Select(B, 0); Result := IntToStr(T.SelectionCount) + T.Selections[0].Text + T.FindNextToSelect.Text;"
       " T.ClearSelection(True); Result := Result + T.Selected.Text; T.ClearSelection;"
       " Result := Result + IntToStr(T.SelectionCount) end",
       "1bab0"},
      {"var T; begin T := Obj('Tree'); T.Subselect(T.Items.Add(nil, 'a')) end",
       "!Multiselect mode must be on for this feature"},
      {"var T, L; begin T := Obj('Tree'); T.Selected := T.Items.Add(nil, 'a'); L := TList.Create;"
       " Result := T.GetSelections(L).Text + IntToStr(L.Count); L.Free end",
       "a1"},
      {"var T, A; begin T := Obj('Tree'); A := T.Items.Add(nil, 'a'); A.Cut := True; A.DropTarget := True;"
       " Result := IntToStr(Ord(A.Selected)) + T.DropTarget.Text + IntToStr(Ord(A.Deleting)) end",
       "0a0"},
      {"var T, S; begin T := Obj('Tree'); T.Items.AddChild(T.Items.Add(nil, 'a'), 'b'); S := TMemoryStream.Create;"
       " T.SaveToStream(S); T.Items.Clear; S.Position := 0; T.LoadFromStream(S); S.Free;"
       " Result := T.Items[1].Text + IntToStr(T.Items[1].Level) end",
       "b1"},
  };
  for (const auto& C : Cases) {
    Tree->Items()->Clear();
    EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  }
}

// Tool bars asked about their rows and customizing; rich edits' page rectangles and notices.
TEST_F(CommonControls, ToolBarsAndRichEditsAnswerTheirQuestions) {
  Integer Refused = -1, SelectionChanges = 0;
  // Refuses deletion: DoQueryDelete(1) answers 0 and the index is noted, where -1 would mean that
  // the handler was not called. No handler is set for insertion, and DoQueryInsert answers 1.
  Bar->OnCustomizeCanDelete = [&](TToolBar*, Integer Index, bool& Allow) {
    Refused = Index;
    Allow = false;
  };
  Rich->OnSelectionChange = [&](TObject*) { ++SelectionChanges; };
  // Setting Tab[3] raises TabCount from 2 to 4; places not set, even Tab[5] past the count, read
  // 0, and 32 is beyond the bounds. Assigning nil to PageRect keeps the old rectangle. In
  // 110100116 the first four digits are the default drawing, the button's, no custom drawing and
  // the gradient bar; then come 0 and 0 for a button without state, whose F is unchanged, and 1
  // and 16 for a hot one, which sets F.
  const test::TScriptCase Cases[] = {
      {"var B; begin B := Obj('Bar'); B.CustomizeKeyName := 'Tools'; Result := B.CustomizeKeyName"
       " + IntToStr(B.RowCount) + IntToStr(Ord(B.DoQueryInsert(0))) + IntToStr(Ord(B.DoQueryDelete(1))) end",
       "Tools110"},
      {"var B; begin B := Obj('Bar'); B.Buttons[0].RefreshControl; B.Buttons[0].UpdateControl;"
       " Result := B.Buttons[0].CheckMenuDropdown end",
       "False"},
      {"var R; begin R := Obj('Rich'); R.PageRect := Obj('Pages').TabRect(0); R.PageRect := nil;"
       " Result := IntToStr(Ord(R.PageRect.Right = Obj('Pages').TabRect(0).Right)); R.SelectionChange end",
       "1"},
      {"var P; begin P := Obj('Rich').Paragraph; P.TabCount := 2; P.Tab[1] := 72; P.Tab[3] := 9;"
       " Result := IntToStr(P.TabCount) + ' ' + IntToStr(P.Tab[0]) + ' ' + IntToStr(P.Tab[1]) + ' ' + "
       "IntToStr(P.Tab[5])"
       " end",
       "4 0 72 0"},
      {"Obj('Rich').Paragraph.Tab[32]", "!List index out of bounds (32)"},
      // Without handlers the defaults draw; a gradient draws hot and pressed buttons only.
      {"var B, F; begin B := Obj('Bar'); F := 0; Result := IntToStr(Ord(B.CustomDraw(nil, cdPrePaint)))"
       " + IntToStr(Ord(B.CustomDrawButton(B.Buttons[0], 0, cdPrePaint, F))) + IntToStr(Ord(B.IsCustomDrawn(dtItem,"
       " cdPrePaint))) + IntToStr(Ord(B.GradientDrawToolBar(B.Buttons[0].BoundsRect)))"
       " + IntToStr(Ord(B.GradientDrawButton(B.Buttons[0], 0, F))) + IntToStr(F)"
       " + IntToStr(Ord(B.GradientDrawButton(B.Buttons[0], [cdsHot], F))) + IntToStr(F) end",
       "110100116"},
      {"var B; begin B := Obj('Bar'); B.InitMenu(B.Buttons[1]); Result := B.Buttons[1].Name;"
       " B.CancelMenu; Result := Result + IntToStr(Ord(B.TrackMenu(B.Buttons[1]))); B.Buttons[0].BeginUpdate;"
       " B.Buttons[0].EndUpdate end",
       "Cut0"},
      {"var A; begin A := Obj('Rich').SelAttributes; A.Charset := 238; A.Pitch := 2; A.Protected := True;"
       " Result := IntToStr(A.Charset) + IntToStr(A.Pitch) + IntToStr(Ord(A.Protected)) end",
       "23821"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Refused, 1);
  // Exactly one, from the script's own call of SelectionChange; changing the character set, pitch
  // and protection in the last case raises none.
  EXPECT_EQ(SelectionChanges, 1);
}

}  // namespace qw
