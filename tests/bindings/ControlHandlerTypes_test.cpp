// Events whose arguments include a point or a rectangle answered by script routines: each routine
// sees its arguments, the record ones as record wrappers, and its var answers reach the control
// that fired the event.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "base/TypInfo.h"
#include "bindings/Units.h"
#include "script-engine/scripter/Events.h"
#include "ui/CheckLst.h"
#include "ui/ComCtrls.h"

namespace qw {

namespace {

using namespace bind;

/// A list view List with a column and an item, a tree view Tree, a tool bar Bar, a status bar
/// Status with an owner-drawn panel, a tab control Tabs with a tab, a header control Header with a
/// section, a rich edit Rich and a check list box Checks.
class HandlerTypes : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    List = Add<TListView>("List");
    List->Columns()->Add()->SetCaption("col");
    List->Items()->Add()->SetCaption("item");
    Add<TTreeView>("Tree");
    Add<TToolBar>("Bar");
    TStatusPanel* Panel = Add<TStatusBar>("Status")->Panels()->Add();
    Panel->SetText("panel");
    Panel->SetStyle(psOwnerDraw);
    Add<TTabControl>("Tabs")->Tabs()->Add("one");
    Add<THeaderControl>("Header")->Sections()->Add()->SetText("section");
    Add<TRichEdit>("Rich");
    Checks = Add<TCheckListBox>("Checks");
    F->Show();
    Pump();
  }
  struct TPrograms : test::BindingTest {
    using BindingTest::RunProgram;
  };
  static std::string RunProgram(const std::string& Program) { return TPrograms::RunProgram(Program); }
  /// The check list box draws its first item.
  static void DrawFirst() { Checks->DrawItem(0, TRect{1, 2, 33, 4}, {}); }
  TListView* List = nullptr;
  static inline TCheckListBox* Checks = nullptr;
};

}  // namespace

// A script routine can answer every published event of every class the control units register.
TEST_F(HandlerTypes, EveryEventOfTheControlUnitsCanBeAnswered) {
  std::vector<std::string> Unanswerable;
  for (const TUnit* U : {&Controls_2007(), &ComCtrls_2007(), &ActnList_2007(), &Buttons_2007(), &CheckLst_2007(),
                         &Tabs_2007(), &TabNotBk_2007(), &ToolWin_2007()})
    for (const TEntry& E : U->Entries)
      if (E.Kind == TKind::Class)
        for (const TPropInfo* P : GetPropList(E.Owner(), tkMethods))
          if (!FindHandlerInfo(static_cast<const TMethodTypeInfo*>(P->PropType)))
            Unanswerable.push_back(std::string(E.Owner()->ClassName()) + "." + std::string(P->Name) + ": " +
                                   std::string(P->PropType->Name));
  EXPECT_EQ(Unanswerable, std::vector<std::string>{});
}

// Every handler logs what it was given and answers through its var parameters; the test routine
// assigns it, has the control fire the event, and tells what the control got back. R is a
// rectangle (10, 20, 30, 40) and P a point (7, 8), both the script's own wrappers.
TEST_F(HandlerTypes, ScriptsAnswerEventsWithPointsAndRectangles) {
  const std::string Handlers =
      "var Log, R, P, H;\n"
      "procedure Rect(Sender; ARect; var DefaultDraw);"
      " begin Log := Log + Sender.Name + IntToStr(ARect.Left + ARect.Bottom); DefaultDraw := False end;\n"
      "procedure RectStage(Sender; ARect; Stage; var DefaultDraw);"
      " begin Log := Log + IntToStr(ARect.Top) + IntToStr(Ord(Stage)); DefaultDraw := False end;\n"
      "procedure DrawItem(Sender; Item; Rect; State); begin Log := Item.Caption + IntToStr(Rect.Right) end;\n"
      "procedure ColumnClick(Sender; Column; Point); begin Log := Column.Caption + IntToStr(Point.X) end;\n"
      "procedure Find(Sender; Find; S; Position; Data; Start; Direction; Wrap; var Index);"
      " begin Log := S + IntToStr(Position.Y); Index := 42 end;\n"
      "procedure Resize(Sender; Rect); begin Log := IntToStr(Rect.Right - Rect.Left) end;\n"
      "procedure Panel(Bar; Panel; Rect); begin Log := Panel.Text + IntToStr(Rect.Top) end;\n"
      "procedure Section(Header; Section; Rect; Pressed);"
      " begin Log := Section.Text + IntToStr(Rect.Left) + IntToStr(Ord(Pressed)) end;\n"
      "procedure Tab(Control; Index; Rect; Active); begin Log := IntToStr(Index) + IntToStr(Rect.Bottom) end;\n"
      "procedure Popup(Sender; MousePos; var Handled); begin Log := IntToStr(MousePos.X); Handled := True end;\n"
      "procedure Wheel(Sender; Shift; Delta; MousePos; var Handled);"
      " begin Log := IntToStr(Delta) + IntToStr(MousePos.Y); Handled := True end;\n"
      "procedure WheelDown(Sender; Shift; MousePos; var Handled); begin Log := IntToStr(MousePos.X); Handled := True "
      "end;\n"
      "procedure Setup; begin Log := ''; R := Obj('Rich').ClientRect; R.Left := 10; R.Top := 20; R.Right := 30;"
      " R.Bottom := 40; P := Obj('List').ClientOrigin; P.X := 7; P.Y := 8 end;\n";
  const struct {
    const char* Event;
    const char* Body;
    const char* Result;
  } Cases[] = {
      {"TLVCustomDrawEvent",
       "L := Obj('List'); L.OnCustomDraw := Rect; Result := IntToStr(Ord(L.CustomDraw(R, cdPrePaint)))", "0List50"},
      {"TLVAdvancedCustomDrawEvent",
       "L := Obj('List'); L.OnAdvancedCustomDraw := RectStage; Result := IntToStr(Ord(L.CustomDraw(R, cdPostPaint)))",
       "0201"},
      {"TTVCustomDrawEvent",
       "L := Obj('Tree'); L.OnCustomDraw := Rect; Result := IntToStr(Ord(L.CustomDraw(R, cdPrePaint)))", "0Tree50"},
      {"TTVAdvancedCustomDrawEvent",
       "L := Obj('Tree'); L.OnAdvancedCustomDraw := RectStage; Result := IntToStr(Ord(L.CustomDraw(R, cdPreErase)))",
       "0202"},
      {"TTBCustomDrawEvent",
       "L := Obj('Bar'); L.OnCustomDraw := Rect; Result := IntToStr(Ord(L.CustomDraw(R, cdPrePaint)))", "0Bar50"},
      {"TTBAdvancedCustomDrawEvent",
       "L := Obj('Bar'); L.OnAdvancedCustomDraw := RectStage; Result := IntToStr(Ord(L.CustomDraw(R, cdPostErase)))",
       "0203"},
      {"TLVDrawItemEvent", "L := Obj('List'); L.OnDrawItem := DrawItem; L.DrawItem(L.Items[0], R, 0); Result := ''",
       "item30"},
      {"TLVColumnRClickEvent",
       "L := Obj('List'); L.OnColumnRightClick := ColumnClick; L.ColRightClick(L.Columns[0], P);"
       " Result := ''",
       "col7"},
      {"TLVOwnerDataFindEvent",
       "L := Obj('List'); L.OnDataFind := Find;"
       " Result := IntToStr(L.OwnerDataFind(ifExactString, 'it', P, nil, 0, sdAll, False))",
       "42it8"},
      {"TRichEditResizeEvent", "L := Obj('Rich'); L.OnResizeRequest := Resize; L.RequestSize(R); Result := ''", "20"},
      {"TDrawPanelEvent", "L := Obj('Status'); L.OnDrawPanel := Panel; L.DrawPanel(L.Panels[0], R); Result := ''",
       "panel21"},
      {"TDrawSectionEvent",
       "L := Obj('Header'); L.OnDrawSection := Section; L.DrawSection(L.Sections[0], R, True);"
       " Result := ''",
       "section101"},
      {"TDrawTabEvent", "L := Obj('Tabs'); L.OnDrawTab := Tab; L.DrawTab(0, R, True); Result := ''", "040"},
      {"TContextPopupEvent",
       "L := Obj('List'); L.OnContextPopup := Popup; H := False; L.DoContextPopup(P, H); Result := IntToStr(Ord(H))",
       "17"},
      {"TMouseWheelEvent", "L := Obj(''); L.OnMouseWheel := Wheel; Result := IntToStr(Ord(L.DoMouseWheel(0, -120, P)))",
       "1-1208"},
      {"TMouseWheelUpDownEvent",
       "L := Obj(''); L.OnMouseWheelDown := WheelDown; Result := IntToStr(Ord(L.DoMouseWheelDown(0, P)))", "17"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Event);
    const std::string Test =
        std::string("function Test; var L; begin Setup; ") + C.Body + "; Result := Result + Log end";
    EXPECT_EQ(RunProgram(Handlers + Test + ";\nbegin\nend."), C.Result);
  }
}

// The check list box's owner-drawn items: the handler sees the item's rectangle, beside the box.
TEST_F(HandlerTypes, ScriptsDrawCheckListBoxItems) {
  Checks->Items()->Add("first");
  Checks->SetStyle(lbOwnerDrawFixed);
  RegisterNative<&DrawFirst>(nullptr, "DrawFirst", "procedure");
  EXPECT_EQ(RunProgram("var Log;\n"
                       "procedure Draw(Control; Index; Rect; State);"
                       " begin Log := Control.Name + IntToStr(Index) + IntToStr(Rect.Right) end;\n"
                       "function Test; begin Obj('Checks').OnDrawItem := Draw; DrawFirst; Result := Log end;\n"
                       "begin\nend."),
            "Checks033");
}

}  // namespace qw
