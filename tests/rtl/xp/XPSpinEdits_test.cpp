// The up-down and the spin edits: auto-repeat timing, steps by mouse, keys and wheel, limits,
// typed input, read-only edits, streaming and their painted looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "rtl/xp/Startup.h"
#include "rtl/xp/XPSpinEdits.h"
#include "rtl/xp/XPUtils.h"
#include "XPTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Gives each test an empty form; Add puts controls on it. The form is shown by the test itself,
// after the setup that must come first.
class XPSpinEdits : public FormTest {
protected:
  // The library's parts are initialized once for all tests here, the common helpers before the
  // edits and the spin edits.
  static void SetUpTestSuite() {
    FormTest::SetUpTestSuite();
    Initialize_XPUtils();
    Initialize_XPEdits();
    Initialize_XPSpinEdits();
  }
  static void TearDownTestSuite() {
    Finalize_XPEdits();
    Finalize_XPUtils();
  }
  void SetUp() override {
    Form.reset(new TForm(Application, 0));
    Form->SetBounds(10, 10, 300, 150);
  }
  void TearDown() override {
    // The form goes first, then the look is set back, because some tests leave the themes switched
    // on.
    Form.reset();
    SetXPThemesEnabled(false);
    FormTest::TearDown();
  }
  // The form owns the new control. Each one lands at the same place, so a test with two of them
  // has to move one.
  template <class T>
  T* Add() {
    auto* C = new T(Form.get());
    C->SetParent(Form.get());
    C->SetLeft(10);
    C->SetTop(10);
    return C;
  }
  std::unique_ptr<TForm> Form;
};

TEST_F(XPSpinEdits, HoldingAHalfRepeats) {
  TManualClockScope Clock;
  auto* U = Add<TXPUpDown>();
  U->SetKind(udkVertical);
  std::vector<char> Steps;
  U->OnUpClick = TNotifyEvent([&](TObject*) { Steps.push_back('u'); });
  U->OnDownClick = TNotifyEvent([&](TObject*) { Steps.push_back('d'); });
  Form->Show();
  Pump();
  // A vertical up-down is 16 by 32 pixels, so y 4 lies in the upper half and y 28 in the lower.
  const TPoint Up{8, 4}, Down{8, 28};
  InjectMouseMove(U->Handle(), Up);
  InjectMouseDown(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_TRUE(U->UpPressed());
  // Time moves in steps of 50 ms with messages handled after each, up to 750 ms. The press itself
  // makes no step; the first comes at 500 ms and then one every 100 ms.
  for (int Ms = 0; Ms < 750; Ms += 50) {
    Clock->Advance(50);
    Pump();
  }
  EXPECT_EQ(Steps, std::vector<char>({'u', 'u', 'u'})) << "at 500, 600 and 700 ms";
  // Off the half the repeat pauses, and goes on when the mouse comes back.
  InjectMouseMove(U->Handle(), Down);
  Pump();
  // Long enough for three repeats, yet none happens while the mouse is off the pressed half.
  Clock->Advance(300);
  Pump();
  EXPECT_EQ(Steps.size(), 3u);
  InjectMouseMove(U->Handle(), Up);
  Pump();
  Clock->Advance(100);
  Pump();
  EXPECT_EQ(Steps.size(), 4u);
  InjectMouseUp(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_EQ(Steps.size(), 5u) << "one more step on release";
  EXPECT_FALSE(U->UpPressed());
  // Released over the other half: one step there.
  Steps.clear();
  // The half under the mouse at release decides: pressing up and letting go over down gives one
  // down step and no up step.
  InjectMouseDown(mbLeft, U->Handle(), Up);
  InjectMouseMove(U->Handle(), Down);
  InjectMouseUp(mbLeft, U->Handle(), Down);
  Pump();
  EXPECT_EQ(Steps, std::vector<char>({'d'}));
  // A double click is two clicks.
  Steps.clear();
  // Keeps the next click apart from the release before it, so that just the two clicks below form
  // the double click.
  Clock->Advance(1000);
  InjectClick(mbLeft, U->Handle(), Up);
  InjectClick(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_EQ(Steps, std::vector<char>({'u', 'u'}));
  // A disabled half neither steps nor tells.
  Steps.clear();
  Clock->Advance(1000);
  U->SetUpEnabled(false);
  EXPECT_EQ(U->HalfState(true), 3);
  InjectClick(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_TRUE(Steps.empty());
}

TEST_F(XPSpinEdits, KindSetsTheSize) {
  TXPUpDown U(nullptr);
  // A new up-down is horizontal; changing the kind exchanges width and height.
  EXPECT_EQ(U.Width(), 32);
  EXPECT_EQ(U.Height(), 16);
  U.SetKind(udkVertical);
  EXPECT_EQ(U.Width(), 16);
  EXPECT_EQ(U.Height(), 32);
  EXPECT_EQ(U.UpRect(), TRect(0, 0, 16, 16));
  // 33 / 2 is 16 in integers, so the down half is 16 rows high and starts at 33 - 16 = 17.
  U.SetHeight(33);
  EXPECT_EQ(U.DownRect(), TRect(0, 17, 16, 33)) << "the down half starts at Height - Height / 2";
}

TEST_F(XPSpinEdits, LimitsAndSteps) {
  // Each row sets limits, increment and start value, makes one step and names the value expected
  // after it.
  struct {
    Integer Min, Max, Increment, Start;
    bool Up;
    Integer Result;
  } const Cases[] = {
      {0, 0, 1, -50, true, -49},                  // no limits
      {5, 5, 1, 7, true, 5},                      // every value becomes 5
      {0, 100, 1, 100, true, 100},                // no wrap at the maximum
      {0, 100, 1, 0, false, 0},                   // nor at the minimum
      {0, 100, 30, 90, true, 100},
      {0, 0, 10, 2147483640, true, 2147483647},   // no limits: the integer's own
      {0, 0, 10, -2147483640, false, -2147483647 - 1},
  };
  for (const auto& C : Cases) {
    // The edit has neither owner nor window; values and steps work without them.
    TXPSpinEdit E(nullptr);
    E.SetMinValue(C.Min);
    E.SetMaxValue(C.Max);
    E.SetIncrement(C.Increment);
    // The limits come first, so that the start value is judged by them.
    E.SetValue(C.Start);
    if (C.Up) E.Button()->StepUp();
    else E.Button()->StepDown();
    EXPECT_EQ(E.Value(), C.Result) << C.Min << ".." << C.Max << " from " << C.Start;
  }
  TXPWideSpinEdit W(nullptr);
  W.SetText("9223372036854775807");
  EXPECT_EQ(W.Value(), 9223372036854775807);
  // The step at the top of the 64-bit range stays there instead of overflowing.
  W.Button()->StepUp();
  EXPECT_EQ(W.Value(), 9223372036854775807);
  // Both limits lie above 32 bits. Cut to 32 bits they would read 0 and 4, and the value 1 would
  // wrongly count as inside.
  W.SetMinValue(4294967296);
  W.SetMaxValue(4294967300);
  W.SetValue(1);
  EXPECT_EQ(W.Value(), 4294967296) << "64-bit comparisons";
  W.SetText("junk");
  EXPECT_EQ(W.Value(), 4294967296) << "text that is no number reads as the minimum";
}

TEST_F(XPSpinEdits, TypedTextIsClampedWhenTheFocusLeaves) {
  auto* E = Add<TXPSpinEdit>();
  auto* Other = Add<TXPEdit>();
  // Both edits were placed at the same spot; this one moves out of the way.
  Other->SetTop(60);
  E->SetMaxValue(100);
  Form->Show();
  E->SetFocus();
  Pump();
  // The whole text is selected, so the typed digits replace it instead of being added.
  E->SelectAll();
  InjectText("999");
  Pump();
  EXPECT_EQ(E->Text(), "999") << "not while typing";
  // Moving the focus is what applies the limit: 999 becomes 100 only now.
  Other->SetFocus();
  Pump();
  EXPECT_EQ(E->Text(), "100");
  E->SetFocus();
  E->SelectAll();
  InjectKeyStroke(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "");
  // An empty text reads as 0, but the edit does not write that 0 back when the focus leaves.
  EXPECT_EQ(E->Value(), 0);
  Other->SetFocus();
  Pump();
  EXPECT_EQ(E->Text(), "") << "an empty text stays empty";
}

TEST_F(XPSpinEdits, KeysAndWheel) {
  auto* E = Add<TXPSpinEdit>();
  Form->Show();
  E->SetFocus();
  Pump();
  Integer Ups = 0;
  // Counts the event and not the step, so a row can tell a value that changed from an event that
  // fired.
  E->Button()->OnUpClick = TNotifyEvent([&](TObject*) { ++Ups; });
  // Typed, Key and Wheel are the possible inputs; an empty text or a zero means that this one is
  // not sent.
  struct {
    bool EditorEnabled, ReadOnly;
    const char* Typed;
    int Key, Wheel;
    const char* Text;
    Integer UpClicks;
  } const Cases[] = {
      {true, false, "12.5", 0, 0, "125", 0},  // integer spin edits refuse the separator
      {true, false, "+-7x", 0, 0, "+-7", 0},
      {true, false, "", VK_UP, 0, "1", 1},
      {true, false, "", VK_DOWN, 0, "-1", 0},
      {true, false, "", 0, WHEEL_DELTA, "1", 1},
      {true, false, "", 0, -WHEEL_DELTA, "-1", 0},
      {false, false, "5", 0, 0, "0", 0},       // the editor is off: no digits
      {false, false, "\b", 0, 0, "0", 0},      // nor Backspace
      {false, false, "", VK_UP, 0, "1", 1},    // but the arrows step
      {true, true, "", VK_UP, 0, "0", 0},      // read-only: no step, no event
      {true, true, "", 0, WHEEL_DELTA, "0", 0},
  };
  for (const auto& C : Cases) {
    // The settings of the previous row are undone before the text is set again.
    E->SetReadOnly(false);
    E->SetText("0");
    E->SelectAll();
    // Puts the caret behind the 0, so that a Backspace which got through would have something to
    // delete.
    if (*C.Typed) E->SetSelStart(1);
    // Where typing is allowed the field starts empty, and the result is exactly what was let
    // through.
    if (*C.Typed && C.EditorEnabled) E->SetText("");
    E->SetEditorEnabled(C.EditorEnabled);
    E->SetReadOnly(C.ReadOnly);
    // Reset after the preparation, so that only the injected input is counted.
    Ups = 0;
    if (*C.Typed) InjectText(C.Typed);
    if (C.Key) InjectKeyStroke(C.Key);
    if (C.Wheel) InjectWheel(C.Wheel, E->Handle(), {5, 5});
    Pump();
    EXPECT_EQ(E->Text(), C.Text) << C.Typed << " " << C.Key << " " << C.Wheel;
    EXPECT_EQ(Ups, C.UpClicks) << C.Typed << " " << C.Key << " " << C.Wheel;
  }
  // Delete and paste still edit with the editor off: they are no typed characters.
  E->SetReadOnly(false);
  E->SetEditorEnabled(false);
  E->SetText("42");
  // With the caret before the 4, Delete leaves the 2.
  E->SetSelStart(0);
  InjectKeyStroke(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "2");
}

TEST_F(XPSpinEdits, StreamsItsProperties) {
  auto* E = Add<TXPWideSpinEdit>();
  E->SetName("Big");
  // The limits and the value lie outside the 32-bit range, so a stream that kept only 32 bits
  // would be noticed.
  E->SetMinValue(-5000000000);
  E->SetMaxValue(5000000000);
  E->SetIncrement(1000);
  // Set after the limits, between which it lies.
  E->SetValue(4000000000);
  E->SetEditorEnabled(false);
  TStringStream S("");
  S.WriteComponent(E);
  S.SetPosition(0);
  TXPWideSpinEdit Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Value(), 4000000000);
  EXPECT_EQ(Copy.MinValue(), -5000000000);
  EXPECT_EQ(Copy.MaxValue(), 5000000000);
  EXPECT_EQ(Copy.Increment(), 1000);
  EXPECT_FALSE(Copy.EditorEnabled());
  // The up-down is streamed on its own, with a kind that a new one does not have.
  auto* U = Add<TXPUpDown>();
  U->SetName("Arrows");
  U->SetKind(udkVertical);
  U->SetFlat(true);
  TStringStream S2("");
  S2.WriteComponent(U);
  S2.SetPosition(0);
  TXPUpDown UCopy(nullptr);
  S2.ReadComponent(&UCopy);
  EXPECT_EQ(UCopy.Kind(), udkVertical);
  EXPECT_TRUE(UCopy.Flat());
}

TEST_F(XPSpinEdits, TheUpDownSitsInsideTheFrame) {
  for (bool Themed : {false, true}) {
    SetXPThemesEnabled(Themed);
    // The form is made anew after the look has changed, so the edit is created and laid out under
    // the current look.
    Form.reset(new TForm(Application, 0));
    Form->SetBounds(10, 10, 300, 150);
    auto* E = Add<TXPSpinEdit>();
    Form->Show();
    Pump();
    const TRect B = E->Button()->BoundsRect();
    // Positions are measured from the frame width the edit reports, so one set of checks holds for
    // both looks. The text area ends one inner margin before the button.
    EXPECT_EQ(B.Right, E->ClientWidth() - E->FrameWidth()) << Themed;
    EXPECT_EQ(B.Top, E->FrameWidth()) << Themed;
    EXPECT_EQ(E->GetEditorBounds().Right, B.Left - E->InnerMargin()) << Themed;
  }
}

/// The up-downs and spin edits in every state, in one look.
std::unique_ptr<TForm> SpinGallery(bool Themed, void (*Pump)()) {
  // Chosen before the form exists, so that its controls are created in this look.
  SetXPThemesEnabled(Themed);
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  F->SetCaption(Themed ? "Spin edits (themed)" : "Spin edits (classic)");
  F->SetBounds(20, 20, 360, 200);
  auto UpDown = [&](const char* Name, Integer X, Integer Y, bool Flat) {
    auto* U = new TXPUpDown(F.get());
    U->SetName(Name);
    U->SetParent(F.get());
    // The kind sets a size of its own, so the bounds have to follow it.
    U->SetKind(udkVertical);
    U->SetBounds(X, Y, 20, 36);
    U->SetFlat(Flat);
    return U;
  };
  Integer X = 10;
  for (bool Flat : {false, true}) {
    // The name is built from the look and the state, such as FlatHot; the checks find the controls
    // by it later.
    const std::string P = Flat ? "Flat" : "Face";
    UpDown((P + "Normal").c_str(), X, 10, Flat);
    UpDown((P + "Hot").c_str(), X + 30, 10, Flat)->Perform(CM_MOUSEENTER, 0, 0);
    UpDown((P + "Pressed").c_str(), X + 60, 10, Flat);
    UpDown((P + "Disabled").c_str(), X + 90, 10, Flat)->SetEnabled(false);
    // The second group starts at 170, clear of the first, whose last control ends at 120.
    X += 160;
  }
  auto* H = new TXPUpDown(F.get());
  H->SetName("Horizontal");
  H->SetParent(F.get());
  H->SetBounds(10, 60, 40, 18);
  auto* S = new TXPSpinEdit(F.get());
  S->SetName("Spin");
  S->SetParent(F.get());
  S->SetBounds(10, 100, 120, 21);
  S->SetValue(42);
  auto* D = new TXPSpinEdit(F.get());
  D->SetName("SpinDisabled");
  D->SetParent(F.get());
  D->SetBounds(150, 100, 120, 21);
  D->SetValue(7);
  D->SetEnabled(false);
  F->Show();
  // Handles the waiting messages of the new window before the states are set by hand.
  Pump();
  // Hot and pressed through their messages: the real pointer is over one control at a time.
  const LPARAM Point = 10 | (8 << 16);
  for (const char* Name : {"FaceHot", "FlatHot", "FacePressed", "FlatPressed"}) {
    auto* U = static_cast<TXPUpDown*>(F->FindComponent(Name));
    U->Perform(CM_MOUSEENTER, 0, 0);
    U->Perform(WM_MOUSEMOVE, 0, Point);
    // Pressed controls first get the same enter and move messages as the hot ones, then the button
    // press.
    if (std::string_view(Name).ends_with("Pressed")) U->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Point);
  }
  Pump();
  return F;
}

TEST_F(XPSpinEdits, GalleryInBothLooks) {
  TManualClockScope Clock;  // no repeat while the picture is taken
  for (bool Themed : {false, true}) {
    // Pump belongs to the fixture, so the free function receives it as a pointer.
    std::unique_ptr<TForm> F = SpinGallery(Themed, &FormTest::Pump);
    std::string Png = std::string(QW_DOCS_IMAGES) + (Themed ? "/xp-spinedits-themed.png" : "/xp-spinedits-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
    HBITMAP Shot = CaptureWindow(F->Handle());
    ASSERT_NE(Shot, HBITMAP(0));
    HDC DC = CreateCompatibleDC(0);
    HGDIOBJ Old = SelectObject(DC, Shot);
    TRect W;
    GetWindowRect(F->Handle(), &W);
    // The capture starts at the window's corner, frame included. A point of a control is therefore
    // turned into screen coordinates and the corner is subtracted.
    auto Pixel = [&](const char* Name, TPoint P) {
      TPoint S = static_cast<TControl*>(F->FindComponent(Name))->ClientToScreen(P);
      return GetPixel(DC, S.X - W.Left, S.Y - W.Top);
    };
    // Counts the pixels of one colour over a whole control. That finds the arrows without fixing
    // their exact shape or place.
    auto Count = [&](const char* Name, COLORREF Wanted) {
      auto* C = static_cast<TControl*>(F->FindComponent(Name));
      int N = 0;
      for (Integer Y = 0; Y < C->Height(); ++Y)
        for (Integer X = 0; X < C->Width(); ++X) N += Pixel(Name, {X, Y}) == Wanted;
      return N;
    };
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    // A COLORREF holds blue, green and red from high to low, so 0xB59285 is red 85, green 92 and
    // blue B5 in hexadecimal.
    EXPECT_EQ(Pixel("FlatPressed", {2, 2}), COLORREF(0xB59285)) << "the flat pressed fill";
    EXPECT_EQ(Pixel("FlatPressed", {0, 0}), COLORREF(0x6A240A)) << "its frame";
    EXPECT_EQ(Pixel("FlatHot", {2, 2}), COLORREF(0xD2BDB6)) << "the flat hot fill";
    EXPECT_EQ(Pixel("FlatNormal", {2, 2}), Sys(clBtnFace));
    EXPECT_EQ(Count("FlatDisabled", Sys(clWindowText)), 0) << "disabled arrows are not black";
    EXPECT_GT(Count("FlatNormal", Sys(clWindowText)), 20) << "two arrows";
    EXPECT_GT(Count("FaceNormal", Sys(Themed ? TColor(0x6D4D2F) : clBtnText)), 20);
    const TPoint Face = Themed ? TPoint{3, 3} : TPoint{0, 0};  // the fill, or the sunken edge
    EXPECT_NE(Pixel("FacePressed", Face), Pixel("FaceNormal", Face)) << "pressed looks different";
    if (Themed) {
      EXPECT_NE(Pixel("FaceHot", {3, 3}), Pixel("FaceNormal", {3, 3})) << "hot looks different";
    }
    EXPECT_GT(Count("Horizontal", Sys(Themed ? TColor(0x6D4D2F) : clBtnText)), 20);
    auto* Spin = static_cast<TXPSpinEdit*>(F->FindComponent("Spin"));
    EXPECT_TRUE(Spin->Button()->Visible());
    // The bitmap must be out of the device context before either is deleted.
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Shot);
    // Ends the presses that SpinGallery began by message, at the same point, before the form is
    // freed.
    for (const char* Name : {"FacePressed", "FlatPressed"})
      static_cast<TXPUpDown*>(F->FindComponent(Name))->Perform(WM_LBUTTONUP, 0, 10 | (8 << 16));
  }
}

}  // namespace
}  // namespace qw::test
