// The control library's units for scripts: what each registers, the adapters that turn records
// into wrappers and back, the fields, variables and constants, and the web browser's host
// interface, whose document-hosting calls this system cannot make.
#include <gtest/gtest.h>

#include <map>

#include "ControlFixture.h"
#include "bindings/controls/Units.h"
#include "controls/FlatButtons.h"
#include "controls/ButtonEdits.h"
#include "controls/CheckSet.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/ExtCtrls.h"
#include "controls/ExtEdits.h"
#include "controls/ExtPanels.h"
#include "controls/Lists.h"
#include "controls/PageControl.h"
#include "controls/SpeedButtons.h"
#include "controls/SpinEdits.h"
#include "script-engine/scripter/Events.h"

namespace qw {

namespace {

using namespace bind;

// Puts a raw interface pointer into a Variant that a script function can return. The conversion
// takes a counted pointer, so Held wraps Intf for the length of the call. CollapseOf and HostOf
// cast the control to the wanted interface before calling this, because a control can have several
// interface bases and the cast picks the right one.
Variant AsInterface(IInterface* Intf) {
  ComPtr<IInterface> Held(Intf);
  Variant V;
  InterfaceResultToVariant(Held, V);
  return V;
}

/// On the form: a check set Checks with the boxes a, b and c, a combo Combo, an edit Edit with
/// the text "12345", a list box List with four items, a page control Pages with two pages, a
/// history edit History, a flat button Flat and a web browser Browser; Collapse() answers a
/// collapse panel's interface and Host() the browser's host interface.
class XPControls : public test::ControlScriptTest {
protected:
  // The base class runs first because the steps after it use its form F. The types and graphics
  // units are registered ahead of the control units, and only then are the controls made that the
  // scripts look up by name with Obj.
  void SetUp() override {
    ControlScriptTest::SetUp();
    RegisterUnit(Types_2007());
    RegisterUnit(Graphics_2007());
    Initialize_XPControls_imp();
    Checks = Add<TXPCheckBoxesControl>("Checks");
    // Add answers the collection's general item type, hence the cast. The boxes get the indexes 0
    // to 2 in this order, which the check set test relies on.
    for (const char* Caption : {"a", "b", "c"})
      static_cast<TXPCheckBoxItem*>(Checks->CheckBoxes()->Add())->SetCaption(Caption);
    Combo = Add<TXPComboBox>("Combo");
    Edit = Add<TXPEdit>("Edit");
    Edit->SetTextValue("12345");
    List = Add<TXPListBox>("List");
    List->SetBounds(0, 0, 120, 100);
    // The comma text gives four items with the indexes 0 to 3. The bounds set just before give the
    // list an area for the item rectangles the tests read.
    List->Items()->SetCommaText("R1,R2,C1,C2");
    Pages = Add<TWinXPPageControl>("Pages");
    Pages->SetBounds(0, 0, 200, 120);
    for (const char* Caption : {"One", "Two"}) {
      // Each sheet is owned by the form and joins the control through SetPageControl. The order of
      // the loop makes "One" page 0 and "Two" page 1.
      auto* Sheet = new TWinXPTabSheet(F.get());
      Sheet->SetCaption(Caption);
      Sheet->SetPageControl(Pages);
    }
    History = Add<TXPHistoryEdit>("History");
    Flat = Add<TXPButton>("Flat");
    Browser = Add<TxpWebBrowser>("Browser");
    Panel = Add<TXPCollapsePanel>("Panel");
    // The functions are bound as template arguments and run without a fixture object, so they are
    // static, and so are the two pointers they read.
    RegisterNative<&CollapseOf>(nullptr, "Collapse", "function: IXPPanelCollapse");
    RegisterNative<&HostOf>(nullptr, "Host", "function: IDocHostUIHandler");
  }
  static Variant CollapseOf() { return AsInterface(static_cast<IXPPanelCollapse*>(Panel)); }
  static Variant HostOf() { return AsInterface(static_cast<IDocHostUIHandler*>(Browser)); }
  // Undoes SetUp in reverse: the control units are finalized while the base fixture still stands,
  // and the base goes last.
  void TearDown() override {
    Finalize_XPControls_imp();
    ControlScriptTest::TearDown();
  }
  TXPCheckBoxesControl* Checks = nullptr;
  TXPComboBox* Combo = nullptr;
  TXPEdit* Edit = nullptr;
  TXPListBox* List = nullptr;
  TWinXPPageControl* Pages = nullptr;
  TXPHistoryEdit* History = nullptr;
  TXPButton* Flat = nullptr;
  // Static because HostOf and CollapseOf have no fixture object to reach them through. Each SetUp
  // points both at the controls of its own form.
  static inline TxpWebBrowser* Browser = nullptr;
  static inline TXPCollapsePanel* Panel = nullptr;
};

}  // namespace

// A plain test without the fixture: the counts are read from the unit tables alone, so neither a
// form nor a script is needed. Adding or removing an entry in a unit means changing its row here.
TEST(XPControlsCounts, EveryUnitRegistersWhatItsUnitDeclares) {
  using K = TKind;
  // Interface methods count with the class members; record fields with the properties.
  const struct {
    const TUnit& Unit;
    // Holds just the kinds a unit is expected to have. Sums such as 24 + 13 keep class members and
    // interface methods apart for the reader, though they are compared as one total.
    std::map<K, size_t> Counts;
  } Cases[] = {
      {PathLabel_imp(), {{K::Class, 1}}},
      {WinXPButtons_imp(), {{K::Routine, 4}, {K::Member, 16}, {K::Class, 8}, {K::Constant, 2}}},
      {XPButton_imp(),
       {{K::Routine, 1}, {K::Member, 7}, {K::Event, 1}, {K::Class, 9}, {K::Constant, 10}, {K::Property, 4}}},
      {XPButtonSet_imp(), {{K::Event, 1}, {K::Class, 1}}},
      {XPCheckSet_imp(), {{K::Member, 2}, {K::Class, 4}, {K::Constant, 1}, {K::Property, 3}}},
      {XPCombo_imp(), {{K::Member, 7}, {K::Class, 3}, {K::Constant, 1}, {K::Field, 2}, {K::Property, 2}}},
      {XPEdits2_imp(),
       {{K::Routine, 5}, {K::Member, 38}, {K::Class, 9}, {K::Constant, 1}, {K::Property, 11}, {K::Variable, 8}}},
      {XPExtEdits_imp(), {{K::Member, 4}, {K::Class, 4}, {K::Constant, 1}, {K::Property, 1}, {K::Variable, 1}}},
      {XPGroups_imp(), {{K::Class, 4}, {K::Property, 1}}},
      {XPImages_imp(), {{K::Class, 2}}},
      {XPExtCtrls_imp(),
       {{K::Interface, 2},
        {K::RecordType, 2},
        {K::Member, 24 + 13},
        {K::Class, 11},
        {K::Constant, 40},
        {K::Property, 1 + 5 + 6},
        {K::Variable, 1}}},
      {XPLists_imp(), {{K::Member, 20}, {K::Class, 2}, {K::Constant, 9}, {K::Property, 8}}},
      {XPPageControl_imp(), {{K::Member, 22}, {K::Class, 4}, {K::Constant, 2}, {K::Property, 8}}},
      {XPPanels_imp(), {{K::Member, 5}, {K::Class, 2}, {K::Constant, 14}, {K::Property, 1}}},
      {XPProgress_imp(), {{K::Member, 2}, {K::Class, 1}, {K::Property, 1}}},
      {XPScrolls_imp(), {{K::Member, 7}, {K::Class, 2}, {K::Constant, 13}}},
      {XPSplitButton_imp(), {{K::Member, 2}, {K::Class, 2}}},
      {xpstatus_imp(), {{K::Member, 1}, {K::Class, 3}, {K::Property, 1}}},
      {XPTrack_imp(), {{K::Member, 2}, {K::Class, 1}}},
      {XPTypes_imp(), {{K::RecordType, 1}, {K::Constant, 8}, {K::Property, 2}}},
  };
  for (const auto& C : Cases) {
    const TTotals Totals = CountEntries(C.Unit);
    // Walks through every kind rather than the map's keys, so a kind missing from the map is
    // checked as well.
    for (size_t Kind = 0; Kind < cKindCount; ++Kind) {
      const auto It = C.Counts.find(K(Kind));
      // A kind absent from the row must count zero. A routine added to PathLabel_imp, whose row
      // names one class only, would therefore fail here with 1 against 0.
      EXPECT_EQ(Totals[Kind], It == C.Counts.end() ? 0u : It->second) << C.Unit.Name << " kind " << Kind;
    }
  }
}

TEST_F(XPControls, ClassesConstantsAndRecordTypesAreKnownByName) {
  // The record wrapper is looked up like any other class: a script that writes TPointF gets an
  // object whose class is registered as __TPointF__Wrapper.
  for (const char* Name : {"TPathLabel", "TCompressedBitmap", "TXPImageList", "TXPMultiButton", "_TWinControl",
                           "TxpWebBrowser", "TXStatusPanels", "TWinXPTabSheet", "__TPointF__Wrapper"})
    EXPECT_NE(FindRegisteredClass(Name), nullptr) << Name;
  // Several constants are joined into one text to check them together. Four names giving "3375"
  // means one digit each: 3, 3, 7 and 5. In the last case 0.1 has no exact binary form and shows
  // the rounding to Single, while 2.5 is exact and prints unchanged.
  const test::TScriptCase Cases[] = {
      {"CDefOpenOptions", "525060"},
      {"CMaxDropWidth", "400"},
      {"IntToStr(CHorzGap) + IntToStr(xbsMenuDropped) + IntToStr(cpBottom)", "833"},
      {"CMouseMsgSignature", "224"},
      {"IntToStr(SBButtonStartInterval) + ' ' + IntToStr(SBButtonRepeatInterval) + ' ' + IntToStr(GripperSize)",
       "200 30 20"},
      {"CDefaultAutoCompleteDelay", "500"},
      {"DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY", "512"},
      {"cXPPanelXPCloseBtn", "XPBUTTONCLOSE"},
      {"IntToStr(rdxHexadecimal) + IntToStr(ntFloat) + IntToStr(epkVerticalWavy) + IntToStr(pseEndButton)", "3375"},
      // The class library's tab positions came first and stand.
      {"IntToStr(tpTop) + IntToStr(tpBottom)", "01"},
      // Single-precision fields keep the nearest Single.
      {"var P; begin P := TPointF; P.X := 0.1; P.Y := 2.5; Result := FloatToStr(P.X) + ' ' + FloatToStr(P.Y) end",
       "0.100000001490116 2.5"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

TEST_F(XPControls, CheckSetsReachTheirBoxesAndItems) {
  // The cases run in order on the same controls, and the checks after the loop depend on what they
  // leave. In the first, box 2 is checked (1), box 0 is disabled (0) and box 1 was never touched
  // (0), which gives "100".
  const test::TScriptCase Cases[] = {
      {"var C; begin C := Obj('Checks'); C.Checked[2] := True; C.CBEnabled[0] := False;"
       " Result := IntToStr(Ord(C.Checked[2])) + IntToStr(Ord(C.CBEnabled[0])) + IntToStr(Ord(C.Checked[1])) end",
       "100"},
      // Writing an item through the collection assigns it: the first box takes the second's caption.
      {"var I; begin I := Obj('Checks').CheckBoxes; I[0] := I.Items[1]; Result := I[0].Caption + I[1].Caption end",
       "bb"},
      // An index out of range reaches the control's own handling: nothing is set, False is read.
      {"var C; begin C := Obj('Checks'); C.Checked[7] := True; Result := C.Checked[7] end", "False"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // Box 2 was checked by the first case and must still be so after the later item assignment and
  // the write to index 7.
  EXPECT_TRUE(Checks->Checked(2));
  EXPECT_EQ(Checks->CheckBoxes()->Items(0)->Caption(), "b");
  // Equal captions with two distinct items show that the assignment copied the content and did not
  // put the second item in the first one's place.
  EXPECT_NE(Checks->CheckBoxes()->Items(0), Checks->CheckBoxes()->Items(1));
}

TEST_F(XPControls, ComboFieldsAreOneByteEach) {
  // The script writes a number into a one-byte field. A write wider than that could spill into a
  // neighbouring field, so the other field is read back too: 0 for the untouched one, then 1,
  // giving "01".
  EXPECT_EQ(Answer("var C; begin C := Obj('Combo'); C.ImmediateDropDown := 1;"
                   " Result := IntToStr(C.DropDownListStyle) + IntToStr(C.ImmediateDropDown) end"),
            "01");
  // Reads the same fields from C++, so a script that merely agreed with itself would not pass.
  EXPECT_TRUE(Combo->ImmediateDropDown);
  EXPECT_FALSE(Combo->DropDownListStyle);
}

TEST_F(XPControls, RecordResultsAreNewWrappersEachCall) {
  // Taken before any script runs, so the expected values do not depend on what the scripts do to
  // their own rectangles.
  const TRect Item = List->ItemRect(1), Tab = Pages->TabRect(1);
  // In the first case A moves by 50 while B stays, so the difference is 50 only if the two calls
  // gave separate records. In the last, a point one pixel inside item 2 finds index 2, and nil in
  // place of a point finds nothing, -1.
  const struct {
    std::string Script, Result;
  } Cases[] = {
      {"var E, A, B; begin E := Obj('Edit'); A := E.GetCursorPos; B := E.GetCursorPos; A.X := A.X + 50;"
       " Result := IntToStr(A.X - B.X) + ' ' + IntToStr(Ord(B.Y = E.GetCursorPos.Y)) end",
       "50 1"},
      {"var L, T, A, B; begin L := Obj('List'); T := Obj('Pages'); A := L.ItemRect(1); A.Left := -9;"
       " B := T.TabRect(1); B.Left := -9; Result := IntToStr(L.ItemRect(1).Left) + ' ' +"
       " IntToStr(T.TabRect(1).Left) end",
       std::to_string(Item.Left) + " " + std::to_string(Tab.Left)},
      {"var L, P, R; begin L := Obj('List'); R := L.ItemRect(2); P := TPoint; P.X := R.Left + 1;"
       " P.Y := R.Top + 1; Result := IntToStr(L.ItemAtPos(P, True)) + ' ' + IntToStr(L.ItemAtPos(nil, True)) end",
       "2 -1"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The scripts set Left to -9 in their copies; the controls' own rectangles must not have
  // followed.
  EXPECT_EQ(List->ItemRect(1).Left, Item.Left);
  EXPECT_EQ(Pages->TabRect(1).Left, Tab.Left);
}

TEST_F(XPControls, ListAndPageProperties) {
  // An expected text that begins with an exclamation mark is the message of the error that ended
  // the script. "214" is state 2, checked 1 and four items; "Two12" is the caption of page 1, its
  // tab index 1 and the page count 2.
  const test::TScriptCase Cases[] = {
      {"var L; begin L := Obj('List'); L.State[1] := 2; L.Checked[3] := True;"
       " Result := IntToStr(L.State[1]) + IntToStr(Ord(L.Checked[3])) + IntToStr(L.Count) end",
       "214"},
      {"var P; begin P := Obj('Pages'); P.ActivePageIndex := 1;"
       " Result := P.Pages[1].Caption + IntToStr(P.Pages[1].TabIndex) + IntToStr(P.PageCount) end",
       "Two12"},
      {"Obj('Pages').Pages[5]", "!List index out of bounds (5)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The script's plain number 2 arrives in the list as the enumeration value cbGrayed.
  EXPECT_EQ(List->State(1), cbGrayed);
  EXPECT_EQ(Pages->ActivePageIndex(), 1);
}

TEST_F(XPControls, VariablesOfTheEditUnits) {
  // The registry key is a global that outlives this test, so its value is kept here and put back
  // below.
  const AnsiString Saved = XPHistoryEditRegKey;
  History->SetRegKey("Parts");
  EXPECT_EQ(Run("begin XPHistoryEditRegKey := 'Software\\Test\\' end"), "");
  AnsiString Key, Value;
  // The key is asked for after the script's write, although SetRegKey came earlier, so the global
  // must be read when the key is built.
  History->HistoryKey(Key, Value);
  // An expectation rather than an assertion: on failure the test goes on, and the saved key is
  // still restored on the next line.
  EXPECT_TRUE(Key.starts_with("Software\\Test")) << Key;
  XPHistoryEditRegKey = Saved;
  // The glyphs are the library's: a script copies a bitmap into one and cannot put another object
  // in its place; the hook handle is only read.
  const test::TScriptCase Cases[] = {
      {"var B; begin B := TBitmap.Create; B.SetSize(5, 3); G_ELLIPSISGLYPH := B;"
       " Result := IntToStr(G_ELLIPSISGLYPH.Width) + ' ' + IntToStr(Ord(G_ELLIPSISGLYPH = B)) end",
       "5 0"},
      {"begin G_FILENAMEGLYPH := TStringList.Create end", "!A bitmap is needed"},
      {"WHook", "0"},
      {"Hooks.Count", "0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The width reaches the library's own glyph, seen here without the script.
  EXPECT_EQ(GetEllipsisGlyph()->Width(), 5);
  // Only the presence of an error is checked, not its wording.
  EXPECT_NE(Answer("begin WHook := 1 end").find('!'), std::string::npos);
}

TEST_F(XPControls, InterfacesOfTheExtendedControls) {
  // The panel starts expanded so that the False read back in the first case can only come from the
  // script's write through the interface.
  Panel->SetExpanded(true);
  // The results are strings because the record size and E_POINTER are turned into text at run
  // time. A nil record is answered with that error code as a return value, whereas a record of the
  // wrong type raises a script error.
  const struct {
    std::string Script, Result;
  } Cases[] = {
      {"var C; begin C := Collapse; C.Expanded := False; Result := C.Expanded end", "False"},
      {"var I; begin I := TDocHostUIInfo; Result := IntToStr(Host.GetHostInfo(I)) + ' ' + IntToStr(I.cbSize) + ' ' +"
       " IntToStr(I.dwFlags) + ' ' + IntToStr(I.dwDoubleClick) end",
       "0 " + std::to_string(sizeof(TDocHostUIInfo)) + " 4 0"},
      // The short record would be written beyond its end: refused.
      {"Host.GetHostInfo(TDocHostInfo)", "!__TDocHostInfo__Wrapper is not a TDocHostUIInfo record"},
      {"Host.GetHostInfo(nil)", std::to_string(Integer(E_POINTER))},
      {"Host.ShowUI(0, nil, nil, nil, nil)",
       "!IDocHostUIHandler.ShowUI needs the operating system's document host, which this system does not have"},
      {"Host.HideUI",
       "!IDocHostUIHandler.HideUI needs the operating system's document host, which this system does not have"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The interface acted on the panel itself, not on a copy of its state.
  EXPECT_FALSE(Panel->GetExpanded());
}

// The painting and layout steps work on the records the script's wrappers hold; nil skips them.
TEST_F(XPControls, PaintingStepsWorkOnTheScriptsRecords) {
  // The button needs a size and a caption before the script runs, since CalculatePositions is
  // asked for a text rectangle with some width and a text position above zero.
  auto* Speed = Add<TXPSpeedButton>("Speed");
  Speed->SetBounds(0, 0, 80, 24);
  Speed->SetCaption("Run");
  Add<TXPCheckBox>("Box");
  Add<TXPSpinEdit>("Spin");
  // CalculatePositions gets T, G and B as empty records and fills them, so the script reads its
  // results from its own wrappers. "13" is a matching image (1) followed by part 3; "10" is a
  // digit accepted and a letter refused.
  const test::TScriptCase Cases[] = {
      {"var S, R, T, G, B; begin S := Obj('Speed'); R := S.BoundsRect; T := TPoint; G := TPoint; B := TRect;"
       " S.CalculatePositions(R, T, G, B); Result := IntToStr(Ord(B.Right > B.Left)) + IntToStr(Ord(T.X > 0)) end",
       "11"},
      {"begin Obj('Flat').InternalPaint(nil); Obj('Speed').RedrawInside(nil, 0) end", ""},
      {"Obj('Speed').RedrawInside(TPoint, 0)", "!__TPoint__Wrapper is not a TRect record"},
      {"IntToStr(Ord(Obj('Box').GetAlphaImage = GetCheckBoxAlphaImage)) + IntToStr(Obj('Box').GetPartId)", "13"},
      {"IntToStr(Ord(Obj('Spin').IsValidChar('5'))) + IntToStr(Ord(Obj('Spin').IsValidChar('x')))", "10"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// A script routine linked to the flat button's hover event hears the state.
TEST_F(XPControls, ScriptRoutinesAnswerHoverEvents) {
  // Static because the lambda below becomes a plain function pointer, which cannot capture a local
  // variable.
  static std::vector<std::string> Calls;
  // A static list keeps its entries when the test is repeated in one process, so it is emptied
  // first.
  Calls.clear();
  // The unary plus turns the lambda into the function pointer the target holds; the null after it
  // is the context pointer, which the lambda ignores.
  const TScriptCallTarget Hear{+[](void*, const char* Name, int Count, Variant* Args, Variant&) {
                                 // Notes the routine's name, the number of arguments and the first
                                 // argument as text, following it first if it is a reference.
                                 Calls.push_back(std::string(Name) + " " + std::to_string(Count) + " " +
                                                 std::string(VarToStr(DerefVariant(Args[0]))));
                               },
                               nullptr};
  // An assertion, because without the link nothing would be recorded and the checks below would
  // say nothing useful.
  ASSERT_TRUE(LinkEventByName(Flat, "OnMouseHover", false, "FlatHover", Hear));
  EXPECT_EQ(Run("begin Obj('Flat').DoMouseHover(msLeaved) end"), "");
  // Exactly one call is expected: the linked name, two arguments, and 1 for the state msLeaved.
  EXPECT_EQ(Calls, (std::vector<std::string>{"FlatHover 2 1"}));
}

}  // namespace qw
