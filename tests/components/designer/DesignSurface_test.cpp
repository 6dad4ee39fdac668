// The designed form as a person works on it, through the input driver: clicks and bands select,
// drags move and resize on the grid as one undo step each, keys nudge, a pending class is placed
// by a click or a drawn rectangle into the container under the mouse, the designed controls never
// see the input, and a double-click writes the default handler.
#include <gtest/gtest.h>

#include "DesignerTestKit.h"
#include "components/designer/DesignCommands.h"
#include "components/designer/DesignSurface.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "support/WindowShot.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class DesignSurface : public DesignedFormTest {
protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    Designer->GridX = Designer->GridY = 8;
    Panel = static_cast<TPanel*>(Designer->InsertComponent(TPanel::StaticClass(), nullptr, {200, 40, 400, 240}));
    A = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 16, 96, 40}));
    B = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), nullptr, {16, 80, 96, 104}));
    Doc().ClearHistory();
    Designer->SelectComponent(Form);
    Pump();
  }
  /// A point of the form's client area on the screen.
  TPoint At(Integer X, Integer Y) { return Form->ClientToScreen({X, Y}); }
  void Drag(TPoint From, TPoint To) {
    InjectMouseMove(From);
    InjectMouseDown(mbLeft, From);
    Pump();
    // In a few steps, as a hand moves.
    for (Integer I = 1; I <= 4; ++I) {
      InjectMouseMove({From.X + (To.X - From.X) * I / 4, From.Y + (To.Y - From.Y) * I / 4});
      Pump();
    }
    InjectMouseUp(mbLeft, To);
    Pump();
  }
  void Click(TPoint P) {
    InjectClick(mbLeft, P);
    Pump();
  }
  TPanel* Panel = nullptr;
  TButton* A = nullptr;
  TButton* B = nullptr;
};

TEST_F(DesignSurface, ClicksShiftClicksAndBandsSelect) {
  bool Clicked = false;
  A->OnClick = TNotifyEvent([&](TObject*) { Clicked = true; });
  Click(At(40, 28));
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{A});
  EXPECT_FALSE(Clicked);  // the designed control never saw the click
  EXPECT_EQ(Designer->DesignSurface()->HandleCount(), 8);
  InjectKeyDown(VK_SHIFT);
  Click(At(40, 90));
  InjectKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Designer->Selection(), (std::vector<TComponent*>{A, B}));
  EXPECT_EQ(Designer->DesignSurface()->HandleCount(), 8);  // four corners each
  // A band over empty space and both buttons takes both, not the panel.
  Drag(At(4, 4), At(120, 120));
  EXPECT_EQ(Designer->Selection(), (std::vector<TComponent*>{A, B}));
  // A click on the form selects the form.
  Click(At(150, 300));
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Form});
}

TEST_F(DesignSurface, CtrlBandSelectsInsideAContainer) {
  TButton* Inner = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), Panel, {16, 16, 80, 40}));
  TButton* Other = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), Panel, {100, 120, 180, 150}));
  InjectKeyDown(VK_CONTROL);
  Drag(At(204, 44), At(300, 100));
  InjectKeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Inner});
  (void)Other;
}

TEST_F(DesignSurface, ADragMovesTheSelectionOnTheGridAsOneStep) {
  Designer->SetSelection({A, B});
  Drag(At(40, 28), At(40 + 21, 28 + 13));
  // The pressed button lands on the grid; the other keeps its distance.
  EXPECT_EQ(A->BoundsRect(), (TRect{40, 32, 120, 56}));
  EXPECT_EQ(B->BoundsRect(), (TRect{40, 96, 120, 120}));
  EXPECT_EQ(Doc().CommandCount(), 1);
  Designer->Undo();
  EXPECT_EQ(A->BoundsRect(), (TRect{16, 16, 96, 40}));
  EXPECT_EQ(B->BoundsRect(), (TRect{16, 80, 96, 104}));
  Designer->Redo();
  EXPECT_EQ(A->Left(), 40);
  // Locked controls stay.
  Designer->LockControls = true;
  Drag(At(60, 40), At(160, 140));
  EXPECT_EQ(A->Left(), 40);
}

// A control let go of outside its container goes to the container under the pointer, where it
// was dropped, as one undo step (undo puts it back in its place among its old siblings); let go
// of beyond the form, it stays on the form, in sight.
TEST_F(DesignSurface, AControlDraggedOutOfItsContainerGoesWhereItIsDroppedAndStaysInSight) {
  auto* Inner = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), Panel, {16, 16, 96, 40}));
  auto* Behind = static_cast<TButton*>(Designer->InsertComponent(TButton::StaticClass(), Panel, {100, 100, 180, 124}));
  Behind->SendToBack();
  Doc().ClearHistory();
  const Integer Right = Form->ClientWidth();
  // The button lies at 216, 56 on the form; each case presses it at a point of its own (the same
  // point pressed twice in a row would be a double click).
  struct TCase {
    const char* What;
    TPoint From, To;
    TRect Bounds;
  };
  const TCase Cases[] = {
      {"onto the form beside the panel", {240, 68}, {120, 68}, {96, 56, 176, 80}},
      {"beyond the form's right edge", {260, 62}, {Right + 100, 62}, {Right - 80, 56, Right, 80}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Designer->SelectComponent(Form);
    Drag(At(C.From.X, C.From.Y), At(C.To.X, C.To.Y));
    EXPECT_EQ(Inner->Parent(), Form);
    EXPECT_EQ(Inner->BoundsRect(), C.Bounds);
    EXPECT_EQ(Doc().CommandCount(), 1);
    EXPECT_NE(Text().find("\n  object Button3: TButton\n"), std::string::npos) << Text();
    Designer->Undo();
    EXPECT_EQ(Inner->Parent(), Panel);
    EXPECT_EQ(Inner->BoundsRect(), (TRect{16, 16, 96, 40}));
    EXPECT_EQ(Panel->Controls(0), Behind) << "back in its place among the panel's controls";
    EXPECT_EQ(Panel->Controls(1), Inner);
    Designer->Redo();
    EXPECT_EQ(Inner->Parent(), Form);
    EXPECT_EQ(Inner->BoundsRect(), C.Bounds);
    Designer->Undo();
    Doc().ClearHistory();
  }
  // Inside its container it only moves.
  Drag(At(224, 76), At(264, 108));
  EXPECT_EQ(Inner->Parent(), Panel);
  EXPECT_EQ(Inner->BoundsRect(), (TRect{56, 48, 136, 72}));
}

TEST_F(DesignSurface, AGrabHandleResizesFromItsSide) {
  Click(At(40, 28));
  // The bottom-right handle sits on the corner.
  Drag(At(96, 40), At(130, 60));
  EXPECT_EQ(A->BoundsRect(), (TRect{16, 16, 128, 64}));
  Designer->Undo();
  // The left handle moves the left edge only.
  Drag(At(16, 28), At(2, 28));
  EXPECT_EQ(A->BoundsRect(), (TRect{0, 16, 96, 40}));
  EXPECT_EQ(Doc().CommandCount(), 1);
}

// The designed form itself is sized by dragging its right or bottom edge or its corner, one undo
// step each; a press there never starts a band or moves a control.
TEST_F(DesignSurface, TheFormIsSizedFromItsRightAndBottomEdges) {
  const Integer W = Form->ClientWidth(), H = Form->ClientHeight();
  const struct {
    TPoint From;
    Integer DX, DY;
    Integer Width, Height;
  } Cases[] = {
      {{W - 1, 300}, 40, 30, W + 40, H},        // the right edge: the width only
      {{100, H - 1}, 40, 30, W, H + 30},        // the bottom edge: the height only
      {{W - 1, H - 1}, -64, -48, W - 64, H - 48},  // the corner: both, smaller too
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.From.X * 1000 + C.From.Y);
    Drag(At(C.From.X, C.From.Y), At(C.From.X + C.DX, C.From.Y + C.DY));
    EXPECT_EQ(Form->ClientWidth(), C.Width);
    EXPECT_EQ(Form->ClientHeight(), C.Height);
    EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Form});
    EXPECT_EQ(A->BoundsRect(), (TRect{16, 16, 96, 40})) << "no control moved";
    Designer->Undo();
    EXPECT_EQ(Form->ClientWidth(), W);
    EXPECT_EQ(Form->ClientHeight(), H);
  }
  // A release away from the press with no move between (the moves merged away) ends the drag
  // where the release is.
  InjectMouseMove(At(W - 1, 200));
  InjectMouseDown(mbLeft, At(W - 1, 200));
  Pump();
  InjectMouseUp(mbLeft, At(W - 1 + 40, 200));
  Pump();
  EXPECT_EQ(Form->ClientWidth(), W + 40);
  Designer->Undo();
  // With the form selected its handles show on those edges.
  Click(At(150, 300));
  EXPECT_EQ(Designer->DesignSurface()->HandleCount(), 3);
}

TEST_F(DesignSurface, ArrowKeysMoveByTheGridOrAPixelAndShiftResizes) {
  Click(At(40, 28));
  struct TCase {
    Integer Key;
    bool Shift, Ctrl;
    TRect Expected;
  };
  const TCase Cases[] = {
      {VK_RIGHT, false, false, {24, 16, 104, 40}}, {VK_DOWN, false, true, {16, 17, 96, 41}},
      {VK_LEFT, false, true, {15, 16, 95, 40}},     {VK_RIGHT, true, false, {16, 16, 104, 40}},
      {VK_DOWN, true, true, {16, 16, 96, 41}},
  };
  for (const TCase& C : Cases) {
    InjectKeyStroke(C.Key, C.Shift, C.Ctrl);
    Pump();
    EXPECT_EQ(A->BoundsRect(), C.Expected) << C.Key << C.Shift << C.Ctrl;
    Designer->Undo();
  }
  // Delete takes it away; Ctrl+Z brings it back.
  InjectKeyStroke(VK_DELETE);
  Pump();
  EXPECT_EQ(Form->FindComponent("Button1"), nullptr);
  InjectKeyStroke('Z', false, true);
  Pump();
  EXPECT_NE(Form->FindComponent("Button1"), nullptr);
}

// Characters typed with a control selected are no keys: '.' is not Delete, '%' to '(' are not the
// arrows. Typed on the keyboard or given by a layout, none changes the form or its selection.
TEST_F(DesignSurface, TypedCharactersLeaveTheFormAsItWas) {
  Click(At(40, 28));
  ASSERT_EQ(Designer->Selection(), std::vector<TComponent*>{A});
  const std::string Before = Text();
  std::string Printable;
  for (char C = ' '; C <= '~'; ++C) Printable += C;
  InjectText(Printable);
  Pump();
  for (char C : Printable) InjectChar(char32_t(C));
  Pump();
  EXPECT_EQ(Text(), Before);
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{A});
  EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(DesignSurface, APendingClassIsPlacedByAClickOrADrawnRectangleIntoTheContainerUnderIt) {
  Designer->PendingClassName = "TEdit";
  Click(At(212, 60));
  auto* E1 = dynamic_cast<TEdit*>(Form->FindComponent("Edit1"));
  ASSERT_NE(E1, nullptr);
  EXPECT_EQ(E1->Parent(), Panel);
  EXPECT_EQ(E1->Left(), 16);  // 212 snaps to 216: 16 inside the panel
  EXPECT_TRUE(Designer->PendingClassName.empty());
  Designer->PendingClassName = "TEdit";
  Drag(At(20, 200), At(140, 230));
  auto* E2 = dynamic_cast<TEdit*>(Form->FindComponent("Edit2"));
  ASSERT_NE(E2, nullptr);
  EXPECT_EQ(E2->Parent(), Form);
  // The drawn rectangle, on the grid; an edit keeps its own height.
  EXPECT_EQ(E2->Left(), 24);
  EXPECT_EQ(E2->Top(), 200);
  EXPECT_EQ(E2->Width(), 120);
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{E2});
  // A non-visual component shows as an icon with its name, and can be dragged.
  Designer->PendingClassName = "TTimer";
  Click(At(300, 300));
  TComponent* Timer = Form->FindComponent("Timer1");
  ASSERT_NE(Timer, nullptr);
  EXPECT_NE(Designer->DesignSurface()->IconOf(Timer), HWND(0));
  Drag(At(310, 310), At(350, 310));
  EXPECT_EQ(DesignBounds(Timer).Left, 344);
}

// A non-visual component's name shows whole under its icon: ink in the caption strip, none on its
// first and last columns (a clipped name runs over both).
TEST_F(DesignSurface, ANonVisualComponentsNameShowsWholeUnderItsIcon) {
  TComponent* Dialog = Designer->InsertComponent(TOpenDialog::StaticClass(), nullptr, {300, 280, 300, 280});
  ASSERT_NE(Dialog, nullptr);
  ASSERT_EQ(Dialog->Name(), "OpenDialog1");
  HWND Icon = Designer->DesignSurface()->IconOf(Dialog);
  ASSERT_NE(Icon, HWND(0));
  Pump();
  TWindowShot Shot(Form->Handle());
  ASSERT_TRUE(Shot.Valid());
  TRect R;
  GetWindowRect(Icon, &R);
  const COLORREF Face = ColorToRGB(clBtnFace);
  Integer Ink = 0;
  for (Integer Y = R.Top + 30; Y < R.Bottom; ++Y) {
    EXPECT_EQ(Shot.ScreenPixel({R.Left, Y}), Face) << "the left end, row " << Y - R.Top;
    EXPECT_EQ(Shot.ScreenPixel({R.Right - 1, Y}), Face) << "the right end, row " << Y - R.Top;
    for (Integer X = R.Left; X < R.Right; ++X) Ink += Shot.ScreenPixel({X, Y}) != Face;
  }
  EXPECT_GT(Ink, 20) << "the name shows";
  // Its text stays as high as a line of the designer's small font.
  EXPECT_LE(R.Height(), 28 + 20);
}

// The surface's window made anew (the form's editor window moves into the program's frame when it
// opens) keeps the icons and the handles: they show on the new window and are picked as before.
TEST_F(DesignSurface, TheIconsAndHandlesFollowTheFormsWindowMadeAnew) {
  TComponent* Timer = Designer->InsertComponent(TTimer::StaticClass(), nullptr, {300, 280, 300, 280});
  ASSERT_NE(Timer, nullptr);
  // A control under the icon's name: its window is made after the icon's.
  Designer->InsertComponent(TButton::StaticClass(), nullptr, {280, 300, 360, 340});
  Click(At(40, 28));
  ASSERT_EQ(Designer->Selection(), std::vector<TComponent*>{A});
  const HWND Old = Form->Handle();
  Form->RecreateWnd();
  Pump();
  ASSERT_NE(Form->Handle(), Old);
  const HWND Icon = Designer->DesignSurface()->IconOf(Timer);
  ASSERT_TRUE(IsWindow(Icon));
  EXPECT_EQ(GetParent(Icon), Form->Handle());
  EXPECT_TRUE(IsWindowVisible(Icon));
  EXPECT_EQ(WindowFromPoint(At(314, 316)), Icon) << "the icon stays above the control";
  EXPECT_EQ(Designer->DesignSurface()->HandleCount(), 8) << "the selected button keeps its handles";
  Click(At(310, 290));
  EXPECT_EQ(Designer->Selection(), std::vector<TComponent*>{Timer}) << "a click on the icon selects its component";
}

TEST_F(DesignSurface, ADoubleClickWritesAndShowsTheDefaultHandler) {
  InjectClick(mbLeft, At(40, 28));
  InjectClick(mbLeft, At(40, 28));
  Pump();
  EXPECT_EQ(Code.Calls.back(), "show Button1Click");
  EXPECT_EQ(VarToStr(Doc().GetValue(A, "OnClick")), "Button1Click");
  // The second double-click finds the handler.
  Code.Calls.clear();
  Designer->EditComponent(A);
  EXPECT_EQ(Code.Calls, std::vector<std::string>{"show Button1Click"});
}

TEST_F(DesignSurface, DragInfoShowsThePositionOrTheSize) {
  Click(At(24, 20));
  ResetInput();  // the next press, elsewhere, is no double click
  InjectMouseMove(At(40, 28));
  InjectMouseDown(mbLeft, At(40, 28));
  InjectMouseMove(At(60, 28));
  Pump();
  EXPECT_EQ(Designer->DesignSurface()->DragInfo(), "40, 16");
  InjectMouseUp(mbLeft, At(60, 28));
  Pump();
  ResetInput();
  InjectMouseMove(At(120, 40));
  InjectMouseDown(mbLeft, At(120, 40));
  InjectMouseMove(At(144, 64));
  Pump();
  EXPECT_EQ(Designer->DesignSurface()->DragInfo(), "104 x 48");
  InjectKeyStroke(VK_ESCAPE);
  InjectMouseUp(mbLeft, At(140, 60));
  Pump();
}

}  // namespace
}  // namespace qw::test
