// The control unit for scripts: its records, routines, members of controls and window controls,
// constants and variables, seen from scripts run against a form with a panel and a button.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "ui/ControlActions.h"
#include "platform/Gdi.h"
#include "ui/Docking.h"
#include "ui/DragImageList.h"
#include "ui/Menus.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

namespace {

using namespace bind;

/// A form (the script variable Form) holding a panel (Panel) at 10,20 with a button at 5,5 in it.
class Controls : public test::ControlScriptTest {
protected:
  void SetUp() override {
    ControlScriptTest::SetUp();
    Panel = Add<TPanel>("Panel");
    Panel->SetBounds(10, 20, 150, 100);
    Button = Add<TButton>("Button", Panel);
    Button->SetBounds(5, 5, 60, 25);
    RegisterVariable(
        "Form", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(Form, R); }, nullptr);
    RegisterVariable(
        "Panel", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(Form->Controls(0), R); }, nullptr);
    F->Show();
    Pump();
  }
  TPanel* Panel = nullptr;
  TButton* Button = nullptr;
};

using TCase = test::TScriptCase;

/// The unit's class members and interface methods, and its class properties (the record
/// wrappers' fields aside).
struct TMemberCounts {
  size_t Members = 0, InterfaceMethods = 0, Properties = 0;
};
TMemberCounts CountMembers(const TUnit& Unit) {
  TMemberCounts N;
  for (const TEntry& E : Unit.Entries) {
    if (E.Kind == TKind::Member) ++(E.Slot >= 0 ? N.InterfaceMethods : N.Members);
    else if (E.Kind == TKind::Property && E.Owner && !E.Owner()->InheritsFrom(TDCRecordWrapper::StaticClass()))
      ++N.Properties;
  }
  return N;
}

}  // namespace

TEST(ControlsUnit, RegistersWhatTheControlUnitDeclares) {
  const TTotals Totals = CountEntries(Controls_2007());
  EXPECT_EQ(Totals[size_t(TKind::RecordType)], 34u);
  EXPECT_EQ(Totals[size_t(TKind::Routine)], 36u);
  EXPECT_EQ(Totals[size_t(TKind::Event)], 17u);
  EXPECT_EQ(Totals[size_t(TKind::Interface)], 1u);
  EXPECT_EQ(Totals[size_t(TKind::Class)], 29u);
  EXPECT_EQ(Totals[size_t(TKind::Constant)], 239u);
  EXPECT_EQ(Totals[size_t(TKind::Variable)], 3u);
  const TMemberCounts Members = CountMembers(Controls_2007());
  EXPECT_EQ(Members.InterfaceMethods, 11u);
  EXPECT_EQ(Members.Members, 239u);
  EXPECT_EQ(Members.Properties, 106u);
}

TEST_F(Controls, ConstantsKeepTheirValuesAndTypes) {
  const struct {
    const char* Name;
    Integer Value;
    TVarType Type;
  } Cases[] = {
      {"CM_BASE", 45056, varWord},
      {"CM_ACTIVATE", 45056, varWord},
      {"CM_ISSHORTCUT", 45124, varWord},
      {"CM_INVALIDATEDOCKHOST", 45126, varWord},
      {"CM_UNTHEMECONTROL", 45134, varWord},
      {"CN_BASE", 48128, varWord},
      {"CN_NOTIFY", 48206, varWord},
      {"CN_PARENTNOTIFY", 48656, varWord},
      {"mrYesToAll", 10, varByte},
      {"crSize", -22, varSmallint},
      {"crSizeAll", -22, varSmallint},
      {"crNone", -1, varSmallint},
      {"csAligning", 14, varByte},
      {"csAlignWithMargins", 20, varByte},
      {"akBottom", 3, varByte},
      {"dmFindTarget", 5, varByte},
      {"imHanguel", 11, varByte},
      {"CTL3D_ALL", 65535, varWord},
  };
  for (const auto& C : Cases) {
    Variant V;
    GetRegisteredConstantValue(C.Name, V);
    EXPECT_EQ(V.Type(), C.Type) << C.Name;
    EXPECT_EQ(V.AsInteger(), C.Value) << C.Name;
  }
  // No cursor has the value -5, and no message CM_BASE + 69.
  for (const char* Name : {"crSizeNESW", "crIBeam"}) {
    Variant V;
    GetRegisteredConstantValue(Name, V);
    EXPECT_NE(V.AsInteger(), -5) << Name;
  }
}

TEST_F(Controls, RecordsStartEmptyAndKeepTheirFieldsApart) {
  const TCase Cases[] = {
      // A new record is all zero: numbers, Booleans, first enumeration values, nil objects.
      {"var R; begin R := TCMDrag; Result := IntToStr(R.Msg + R.DragMessage + R.Reserved1 + R.Reserved2 + R.Result) "
       "end",
       "0"},
      {"var R; begin R := TCMControlChange; Result := (R.Control = nil) and (R.Inserting = 0) end", "True"},
      {"var R; begin R := TAlignInfo; Result := IntToStr(R.Align) + IntToStr(R.ControlIndex) end", "00"},
      // Two records of one type are independent.
      {"var A, B; begin A := TCMEnter; B := TCMEnter; A.Msg := 7; Result := IntToStr(A.Msg) + IntToStr(B.Msg) end",
       "70"},
      // A byte or word part changes only its own bits of the message word.
      {"var R; begin R := TCMDrag; R.DragMessage := dmDragDrop; R.Reserved2 := 65535; R.Reserved1 := 255;"
       " R.Reserved1 := 1; Result := Format('%d %d %d', [R.DragMessage, R.Reserved1, R.Reserved2]) end",
       "3 1 65535"},
      {"var R; begin R := TCMMouseWheel; R.WheelDelta := -120; R.Unused := 9; R.XPos := -3; R.YPos := 4;"
       " Result := Format('%d %d %d %d', [R.WheelDelta, R.Unused, R.XPos, R.YPos]) end",
       "-120 9 -3 4"},
      {"var R; begin R := TCMDialogKey; R.Unused := 2; R.CharCode := 65; R.KeyData := -1;"
       " Result := Format('%d %d %d', [R.CharCode, R.Unused, R.KeyData]) end",
       "65 2 -1"},
      {"var R; begin R := TCMActivate; R.Result := -2; Result := IntToStr(R.Result) end", "-2"},
      // Objects and message parameters keep their full width.
      {"var R; begin R := TCMUnDockClient; R.Client := Panel; R.NewTarget := Form;"
       " Result := (R.Client = Panel) and (R.NewTarget = Form) end",
       "True"},
      {"var R; begin R := TDockNotifyRec; R.MsgLParam := 65536; R.MsgLParam := R.MsgLParam * 65536 * 256;"
       " Result := R.MsgLParam end",
       "1099511627776"},
      {"var R; begin R := TCreateParams; R.Style := 65536 * 3; R.Width := 5;"
       " Result := IntToStr(R.Width) + ' ' + IntToStr(R.Style) end",
       "5 196608"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Controls, RoutinesAndTheirRecordArguments) {
  const TCase Cases[] = {
      {"IsPositiveResult(mrYesToAll) and IsNegativeResult(mrNoToAll) and IsAbortResult(mrCancel)", "True"},
      {"IsAnAllResult(mrOk)", "False"},
      {"StripAllFromResult(mrYesToAll)", "6"},
      {"CursorToString(crHourGlass) + ' ' + IntToStr(StringToCursor('crHandPoint'))", "crHourGlass -21"},
      {"GetShortHint('Open|Opens a file') + '/' + GetLongHint('Open|Opens a file')", "Open/Opens a file"},
      {"IsDragObject(Form)", "False"},
      {"FindVCLWindow(nil)", ""},
      {"FindDragTarget(Unassigned, False)", ""},
      // Only a point wrapper is a point: another object, or a record of another type, is refused.
      {"FindVCLWindow(TStringList.Create)", "!Interface not supported"},
      {"FindVCLWindow(TCMDrag)", "!Interface not supported"},
      {"Imm32IsIME(0)", "!The input method is not available on this system"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Run("var C; begin if IdentToCursor('crDrag', C) then Result := C end"), "-12");
}

TEST_F(Controls, PropertiesOfControls) {
  const TCase Cases[] = {
      {"IntToStr(Panel.ControlCount) + Panel.Controls[0].ClassName", "1TButton"},
      {"Panel.Parent = Form", "True"},
      {"Panel.Controls[1]", "!List index out of bounds (1)"},
      {"Panel.Controls[0].Controls[0]", "!List index out of bounds (0)"},
      {"IntToStr(Panel.BoundsRect.Left) + ',' + IntToStr(Panel.BoundsRect.Bottom)", "10,120"},
      {"Panel.Anchors", "3"},
      {"Panel.Visible and Panel.Enabled and Panel.Showing", "True"},
      {"Format('%d %d %d %d', [Panel.ExplicitLeft, Panel.ExplicitTop, Panel.ExplicitWidth, Panel.ExplicitHeight])",
       "10 20 150 100"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Script), C.Result) << C.Script;
  // A rectangle read is a copy: the panel moves only when one is assigned back; Null changes nothing.
  EXPECT_EQ(Run("var A, B; begin A := Panel.BoundsRect; B := Panel.BoundsRect; A.Left := 30;"
                " Result := IntToStr(B.Left) + IntToStr(Panel.Left); Panel.BoundsRect := A;"
                " Panel.BoundsRect := Unassigned; Panel.BoundsRect := nil; Result := Result + ' ' + "
                "IntToStr(Panel.Left) end"),
            "1010 30");
  EXPECT_EQ(Panel->Left(), 30);
  EXPECT_EQ(Run("begin Panel.Anchors := 12; Result := Panel.Anchors end"), "12");
  EXPECT_EQ(Panel->Anchors(), (TAnchors{akRight, akBottom}));
  EXPECT_EQ(Run("begin Panel.BoundsRect := TStringList.Create end"), "!Interface not supported");
  // Alignment moves the panel; its explicit bounds stay those it was given.
  EXPECT_EQ(Run("begin Panel.Align := alClient; Result := Format('%d %d', [Panel.Left, Panel.ExplicitLeft]) end"),
            "0 30");
}

TEST_F(Controls, MethodsReachTheControlsAndTheirOverrides) {
  // Points convert there and back; each answer is a new record.
  EXPECT_EQ(Eval("Panel.ClientToScreen(nil)"), "");
  const std::string Point = "var P, S, C; begin P := Panel.ScreenToClient(Panel.ClientOrigin); ";
  EXPECT_EQ(Run(Point + "Result := IntToStr(P.X) + ',' + IntToStr(P.Y) end"), "0,0");
  EXPECT_EQ(Run(Point + "P.X := 7; P.Y := 8; S := Panel.ClientToScreen(P); C := Panel.ScreenToClient(S);"
                        " Result := IntToStr(C.X) + ',' + IntToStr(C.Y) end"),
            "7,8");
  EXPECT_EQ(Run(Point + "P.X := 1; P.Y := 2; C := Panel.ClientToParent(P); S := Panel.ClientToParent(P, Form);"
                        " Result := Format('%d,%d %d,%d', [C.X, C.Y, S.X, S.Y]) end"),
            "11,22 11,22");
  // ControlAtPos wants at least the point and AllowDisabled.
  EXPECT_EQ(Run(Point + "P.X := 10; P.Y := 10; Result := Panel.ControlAtPos(P) end"), "");
  EXPECT_EQ(Run(Point + "P.X := 10; P.Y := 10; Result := Panel.ControlAtPos(P, False) end"), "");
  EXPECT_EQ(Run(Point + "P.X := 10; P.Y := 10; Result := Panel.ControlAtPos(P, False, True).ClassName end"), "TButton");
  // All levels: into the panel, among window controls only when they are allowed.
  EXPECT_EQ(Run(Point + "P.X := 20; P.Y := 30; Result := Form.ControlAtPos(P, False, True, True).ClassName end"),
            "TButton");
  EXPECT_EQ(Run(Point + "P.X := 20; P.Y := 30; Result := Form.ControlAtPos(P, False, False, True) end"), "");
  // SetBounds, Hide and Show reach the control; Perform passes parameters of full width.
  EXPECT_EQ(Run("begin Panel.SetBounds(1, 2, 40, 50); Panel.Hide end"), "");
  EXPECT_EQ(Panel->BoundsRect(), TRect(1, 2, 41, 52));
  EXPECT_FALSE(Panel->Visible());
  EXPECT_EQ(Run("begin Panel.Show end"), "");
  EXPECT_TRUE(Panel->Visible());
  bool Clicked = false;
  Button->OnClick = [&](TObject*) { Clicked = true; };
  EXPECT_EQ(Run("begin Panel.Controls[0].Click end"), "");
  EXPECT_TRUE(Clicked);
}

// The window's own steps, the left-to-right answers and the tab order, as scripts see them.
TEST_F(Controls, WindowStepsAndLayoutQuestions) {
  const test::TScriptCase Cases[] = {
      {"Panel.GetAction", ""},
      {"Panel.IsRightToLeft or Panel.UseRightToLeftReading or Panel.UseRightToLeftAlignment", "False"},
      {"IntToStr(Panel.DrawTextBiDiModeFlags(37)) + IntToStr(Panel.DrawTextBiDiModeFlagsReadingOnly)", "370"},
      // The creation parameters a window control would use, in a record of the script's.
      {"var P; begin P := TCreateParams; Panel.CreateParams(P); Result := (P.Width = 150) and (P.Style <> 0) end",
       "True"},
      {"begin Panel.CreateParams(nil); Result := 1 end", "1"},
      // Destroying the window leaves the control, which makes a new one when asked.
      {"var B; begin Panel.DestroyHandle; B := Panel.HandleAllocated; Panel.HandleNeeded;"
       " Result := Format('%s %s', [BoolToStr(B, True), BoolToStr(Panel.HandleAllocated, True)]) end",
       "False True"},
      {"begin Panel.ChangeScale(2, 1); Result := Panel.Width end", "150"},  // forms are not scaled
      // A control's drag object made by a script, of the class it names.
      {"var D; begin D := TDragControlObjectEx.Create(Panel); Result := D.ClassName + ' ' + D.Control.Name;"
       " D.EndDrag(nil, 1, 2); D.Free end",
       "TDragControlObjectEx Panel"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // The tab order, the panel's own inside it, goes into the script's list (nil: nowhere).
  static TList Order;
  Order.Clear();
  RegisterVariable(
      "Order", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(&Order, R); }, nullptr);
  EXPECT_EQ(Run("begin Form.GetTabOrderList(Order) end"), "");
  EXPECT_EQ(Run("begin Form.GetTabOrderList(nil) end"), "!GetTabOrderList: List needs an object, not nil");
  ASSERT_EQ(Order.Count(), 2);
  EXPECT_EQ(Order[0], Panel);
  EXPECT_EQ(Order[1], Button);
}

TEST_F(Controls, TheMouseTakesOnlyMouseObjectsAndComesBack) {
  TMouse* Own = Mouse;
  EXPECT_EQ(Run("begin Mouse := TStringList.Create end"), "!TStringList is not a TMouse");
  EXPECT_EQ(Run("begin Mouse := nil end"), "!The mouse cannot be nil");
  EXPECT_EQ(Mouse, Own);
  // A script's mouse serves while the script holds it; the library's own comes back after.
  EXPECT_EQ(Run("var M; begin M := TMouse.Create; Mouse := M; Result := Mouse = M end"), "True");
  EXPECT_EQ(Mouse, Own);
  // The control whose window is being made is the library's: a script's write changes nothing.
  Run("begin CreationControl := Form end");
  EXPECT_EQ(CreationControl, nullptr);
  EXPECT_EQ(Run("begin NewStyleControls := False; Result := NewStyleControls end"), "False");
  EXPECT_FALSE(NewStyleControls);
  NewStyleControls = true;
}

// A control action keeps its menus until they go.
TEST_F(Controls, ControlActionsHoldTheirMenus) {
  auto* Menu = Add<TPopupMenu>("Menu");
  EXPECT_EQ(Run("var A; begin A := TControlAction.Create(Form); A.Name := 'Act'; A.PopupMenu := Obj('Menu');"
                " A.DropdownMenu := Obj('Menu'); A.EnableDropdown := True;"
                " Result := A.PopupMenu.Name + BoolToStr(A.EnableDropdown, True) end"),
            "MenuTrue");
  auto* Action = dynamic_cast<TCustomControlAction*>(F->FindComponent("Act"));
  ASSERT_NE(Action, nullptr);
  EXPECT_EQ(Action->DropdownMenu(), Menu);
  delete Menu;
  EXPECT_EQ(Action->PopupMenu(), nullptr);
  EXPECT_EQ(Action->DropdownMenu(), nullptr);
}

// Margins and padding: the sides, the bounds with margins, the class defaults.
TEST_F(Controls, MarginsAndPadding) {
  const TCase Cases[] = {
      {"var M; begin M := TMargins.Create(Panel); Result := M.Left + M.Bottom; M.Free end", "6"},
      {"Panel.Padding.Left + Panel.Padding.Bottom", "0"},
      {"begin TPadding.InitDefaults(Panel.Margins); Result := Panel.Margins.Top end", "0"},
      {"begin TMargins.InitDefaults(Panel.Margins); Result := Panel.Margins.Top end", "3"},
      // Aligned with margins, the control sits inside the rectangle it is given.
      {"begin Panel.AlignWithMargins := True; Panel.Margins.SetControlBounds(0, 0, 100, 50, False);"
       " Result := Format('%d %d %d %d', [Panel.Left, Panel.Top, Panel.Width, Panel.Height]) end",
       "3 3 94 44"},
      {"Format('%d %d %d', [Panel.Margins.ControlLeft, Panel.Margins.ControlWidth, Panel.Margins.GetControlBound(3)])",
       "0 100 50"},
      {"begin Panel.Margins.SetBounds(1, 2, 3, 4); Result := Panel.Margins.ControlTop end", "1"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  // Padding keeps an aligned child off the parent's edges.
  EXPECT_EQ(Run("begin Panel.Padding.Left := 8; Panel.Controls[0].Align := alLeft; Result := Panel.Controls[0].Left "
                "end"),
            "9");  // inside the panel's bevel
}

// Docking through scripts: the form as a dock site with a dock tree, the panel and the button
// docked in it, the dock manager as an interface.
TEST_F(Controls, DockingThroughScripts) {
  const TCase Cases[] = {
      {"begin Form.UseDockManager := True; Form.DockSite := True; Result := Panel.ManualDock(Form) end", "True"},
      {"begin Result := Panel.Controls[0].ManualDock(Form, Panel, alRight) end", "True"},
      {"Format('%d %s %s', [Form.DockClientCount, Form.DockClients[1].ClassName, BoolToStr(Panel.HostDockSite = Form, "
       "True)])",
       "2 TButton True"},
      {"Form.DockClients[2]", "!List index out of bounds (2)"},
      // Side by side under their grabbers: the panel takes the left half.
      {"Format('%d %d %s', [Panel.Left, Panel.Top, BoolToStr(Abs(Panel.Width * 2 - Form.ClientWidth) <= 1, True)])",
       "0 12 True"},
      {"var R; begin R := Panel.BoundsRect; Form.DockManager.GetControlBounds(Form.DockClients[1], R);"
       " Result := Format('%d %s', [R.Top, BoolToStr(Abs(R.Left * 2 - Form.ClientWidth) <= 1, True)]) end",
       "0 True"},
      {"Panel.ManualFloat(nil)", "False"},
      {"begin Panel.UndockWidth := 40; Panel.LRDockWidth := 7; Result := Format('%d %d %s', [Panel.UndockWidth, "
       "Panel.LRDockWidth, BoolToStr(Panel.TBDockHeight = Panel.Height, True)]) end",
       "40 7 True"},
      // The dock manager read and written back stays; nil takes it away.
      {"var D; begin D := Form.DockManager; D.ResetBounds(True); Form.DockManager := D; Result := "
       "Form.DockManager.ClassName end",
       "TDockTree"},
      {"var D; begin D := TDockTree.Create(Panel); Result := D.ClassName end", "TDockTree"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  EXPECT_EQ(Run("var R; begin R := Form.BoundsRect; Result := Form.DockClients[1].ManualFloat(R) end"), "True");
  EXPECT_EQ(Button->HostDockSite(), nullptr);
  EXPECT_TRUE(Button->Floating());
  EXPECT_EQ(Form->DockClientCount(), 1);
  EXPECT_EQ(Run("begin Form.DockManager := nil end"), "");
  EXPECT_EQ(Eval("Form.DockManager"), "");
  EXPECT_EQ(Form->DockManager(), nullptr);
}

// A control action's menus and hint through the panel's action link, a drag image list and a
// panning window made by scripts.
TEST_F(Controls, ActionLinksDragImagesAndPanning) {
  auto* Action = new TControlAction(F.get());
  auto* Menu = Add<TPopupMenu>("Menu");
  Add<TPopupMenu>("Other");
  Action->SetPopupMenu(Menu);
  Action->SetHint("Save");
  Panel->SetAction(Action);
  Panel->SetPopupMenu(Menu);
  static TControlActionLink* Link = nullptr;
  Link = Panel->ActionLink();
  RegisterVariable(
      "Link", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(Link, R); }, nullptr);
  const TCase Cases[] = {
      {"Link.IsPopupMenuLinked and Link.IsDropdownMenuLinked and Link.IsEnableDropdownLinked", "True"},
      {"var H; begin H := 'Save'; Link.DoShowHint(H); Result := H end", "Save"},
      {"begin Link.SetPopupMenu(Obj('Other')); Result := Panel.PopupMenu.Name end", "Other"},
      {"Link.IsPopupMenuLinked", "False"},
      {"var L; begin L := TDragImageList.Create(Form); Result := BoolToStr(L.SetDragImage(0, 1, 1), True) + ' ' +"
       " BoolToStr(L.Dragging, True) + ' ' + IntToStr(L.DragHotspot.X) end",
       "False False 0"},
      {"var L, P; begin L := TDragImageList.Create(Form); P := L.DragHotspot; P.X := 4; L.DragHotspot := P;"
       " L.DragCursor := crDrag; Result := Format('%d %d %s', [L.DragHotspot.X, L.DragCursor, BoolToStr(L.EndDrag, "
       "True)]) end",
       "4 -12 False"},
      {"var W; begin W := TCustomPanningWindow.Create(Form); Result := BoolToStr(W.StartPanning(0, Panel), True) + ' ' "
       "+ BoolToStr(W.GetIsPanning, True) end",
       "False False"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

// Text buffers in script strings, the reading order, drag objects made by scripts, the mouse's
// panning window and painting onto a canvas.
TEST_F(Controls, TextDragObjectsMouseAndPainting) {
  static TBitmap* Shot = nullptr;
  TBitmap B;
  B.SetSize(200, 150);
  Shot = &B;
  RegisterVariable(
      "Shot", [](void*, std::span<Variant>, Variant& R) { ScriptObjectToVariant(Shot->Canvas(), R); }, nullptr);
  Panel->SetCaption("Hello");
  const TCase Cases[] = {
      {"var S; begin Result := IntToStr(Panel.GetTextBuf(S, 4)) + S end", "3Hel"},
      {"var S; begin Result := IntToStr(Panel.GetTextBuf(S, 100000000)) + S end", "5Hello"},
      {"var S; begin S := 'x'; Result := IntToStr(Panel.GetTextBuf(S, -3)) + S end", "0"},
      {"begin Panel.SetTextBuf('Bye'); Result := Panel.GetTextLen end", "3"},
      {"begin Form.BiDiMode := 1; Result := IntToStr(Panel.BiDiMode) + BoolToStr(Panel.IsRightToLeft, True) end",
       "1False"},
      {"begin Form.BiDiMode := 7 end", "!7 is not a TBiDiMode"},
      {"var D, E; begin D := TDragControlObject.Create(Panel); D.RightClickCancels := True; D.DragTarget := Panel;"
       " E := TDragControlObject.Create(Obj('Button')); E.Assign(D); Result := Format('%s %s %s %d %d', [E.GetName, "
       "E.Control.Name, E.DragTarget.Name, D.GetDragCursor(True, 0, 0), D.GetDragCursor(False, 0, 0)]) end",
       "TDragControlObject Panel Panel -12 -13"},
      {"var D; begin D := TDragControlObject.Create(Panel); D.DragTarget := TStringList.Create end",
       "!The drag target must be a control, not TStringList"},
      {"var D; begin D := TDragControlObject.Create(Panel); D.DragTarget := 1234 end",
       "!A pointer parameter takes an object or nil, not a value of type Integer"},
      {"var D, M; begin D := TDragControlObject.Create(Panel); M := TCMDrag; M.Msg := 514; D.WndProc(M); "
       "Result := BoolToStr(D.Dropped or D.Cancelling or (D.Instance = 0), True) + FloatToStr(D.MouseDeltaX) end",
       "False0"},
      {"begin Mouse.CreatePanningWindow; Result := BoolToStr(Mouse.PanningWindow <> nil, True) + "
       "BoolToStr(Mouse.IsPanning, True) + BoolToStr(Mouse.RegWheelMessage > 0, True); Mouse.PanningWindow := nil "
       "end",
       "TrueFalseTrue"},
      {"begin Mouse.SettingChanged(0); Result := Mouse.WheelScrollLines end", "3"},
      {"begin Panel.PaintTo(Panel, 0, 0) end", "!TPanel is not a TCanvas"},
      {"var W, B; begin B := Panel.Controls[0]; Result := BoolToStr(B.GetDeviceContext(W) <> 0, True) + "
       "BoolToStr(W = B.Handle, True) end",
       "TrueTrue"},
      {"Form.MouseInClient", "False"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  Panel->SetColor(clRed);
  EXPECT_EQ(Run("begin Panel.PaintTo(Shot, 3, 4) end"), "");
  EXPECT_EQ(GetPixel(B.Canvas()->Handle(), 3 + 100, 4 + 60), COLORREF(ColorToRGB(clRed)));
  EXPECT_EQ(Mouse->PanningWindow(), nullptr);
}

// The window control's helpers over its children and the controls' smaller questions.
TEST_F(Controls, ChildrenAndEdges) {
  const TCase Cases[] = {
      {"Panel.FindChildControl('button').Name + ' ' + BoolToStr(Panel.FindChildControl('None') = nil, True)",
       "Button True"},
      {"var R; begin R := Panel.GetControlExtents; Result := Format('%d %d %d %d', [R.Left, R.Top, R.Right, R.Bottom]) "
       "end",
       "5 5 65 30"},
      {"begin Panel.ScrollBy(2, 3); Result := Format('%d %d', [Panel.Controls[0].Left, Panel.Controls[0].Top]) end",
       "7 8"},
      // Flipped, the button keeps its distance from the other side.
      {"begin Panel.FlipChildren(False); Result := Panel.ClientWidth - Panel.Controls[0].Left - "
       "Panel.Controls[0].Width end",
       "7"},
      {"var P; begin P := Panel.ClientOrigin; P.X := 2; P.Y := 50; Result := Panel.GetDockEdge(P) = alLeft end",
       "True"},
      {"var P; begin P := Panel.ClientOrigin; P.X := 140; P.Y := 50; Result := Panel.GetDockEdge(P) = alRight end",
       "True"},
      {"var P; begin P := Panel.ClientOrigin; P.X := 70; P.Y := 200; Result := Panel.GetDockEdge(P) = alBottom end",
       "True"},
      {"var H, M; begin H := THintWindow.Create(Form); M := TCMActivate; M.Msg := CM_DEACTIVATE;"
       " Result := BoolToStr(H.IsHintMsg(M), True); M.Msg := CM_MOUSEENTER; Result := Result + "
       "BoolToStr(H.IsHintMsg(M), "
       "True) end",
       "TrueFalse"},
      {"Panel.IsQualifyingSite(Panel.Controls[0])", "False"},
      {"Panel.GetPopupMenu = nil", "True"},
      {"var D, A; begin D := TDragDockObject.Create; A := True; Panel.DockOver(D, 0, 0, dsDragMove, A); D.Free;"
       " Result := A end",
       "False"},
      // A dock drag with no target floats at the pointer at the control's floating size.
      {"var D, P; begin D := TDragDockObject.Create; P := Panel.ClientOrigin; P.X := 30; P.Y := 40; D.DragPos := P;"
       " Panel.UndockWidth := 50; Panel.UndockHeight := 20; Panel.DockTrackNoTarget(D, 0, 0);"
       " Result := Format('%d %d %d %d %d %s', [D.DockRect.Left, D.DockRect.Top, D.DockRect.Right, D.DockRect.Bottom,"
       " D.GetFrameWidth, BoolToStr(D.EraseWhenMoving, True)]); D.Free end",
       "30 40 80 60 4 True"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
}

}  // namespace qw
