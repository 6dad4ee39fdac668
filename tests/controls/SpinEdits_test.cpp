// The up-down and the spin edits: auto-repeat timing, steps by mouse, keys and wheel, limits,
// typed input, read-only edits, streaming and their painted looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/Clock.h"
#include "base/FormStreams.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/SpeedButtons.h"
#include "controls/SpinEdits.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

class XPSpinEdits : public XPFormTest {
protected:
  // The form is both owner and parent, so a test need not delete what it adds. Everything lands at
  // (10, 10); controls to be used side by side have to be moved apart.
  template <class T>
  T* Add() {
    auto* C = new T(Form.get());
    C->SetParent(Form.get());
    C->SetLeft(10);
    C->SetTop(10);
    return C;
  }
};

TEST_F(XPSpinEdits, HoldingAHalfRepeats) {
  // The repeat runs on this clock: steps fall due when Advance is called and arrive with the Pump
  // after it. Real time spent in the test adds none.
  TManualClockScope Clock;
  auto* U = Add<TXPUpDown>();
  U->SetKind(udkVertical);
  std::vector<char> Steps;
  U->OnUpClick = TNotifyEvent([&](TObject*) { Steps.push_back('u'); });
  U->OnDownClick = TNotifyEvent([&](TObject*) { Steps.push_back('d'); });
  Form->Show();
  Pump();
  // A vertical up-down is 16 x 32 and splits at 16, so y = 4 lies in the up half and y = 28 in the
  // down half.
  const TPoint Up{8, 4}, Down{8, 28};
  InjectMouseMove(U->Handle(), Up);
  InjectMouseDown(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_TRUE(U->UpPressed());
  // Fifteen moves of 50 ms make 750 ms. The first step comes at 500 ms and the next ones 100 ms
  // apart, so the fourth would fall at 800. The press itself adds none.
  for (int Ms = 0; Ms < 750; Ms += 50) {
    Clock->Advance(50);
    Pump();
  }
  EXPECT_EQ(Steps, std::vector<char>({'u', 'u', 'u'})) << "at 500, 600 and 700 ms";
  // Off the half the repeat pauses, and goes on when the mouse comes back.
  InjectMouseMove(U->Handle(), Down);
  Pump();
  // The move has to be pumped before the clock goes on, or the control would not yet know that the
  // pointer has left the half.
  Clock->Advance(300);
  Pump();
  EXPECT_EQ(Steps.size(), 3u);
  InjectMouseMove(U->Handle(), Up);
  Pump();
  // One interval of 100 ms is enough: the first delay of 500 ms is not waited for again.
  Clock->Advance(100);
  Pump();
  EXPECT_EQ(Steps.size(), 4u);
  // The clock stands still here, so this step comes from the release and not from the repeat.
  InjectMouseUp(mbLeft, U->Handle(), Up);
  Pump();
  EXPECT_EQ(Steps.size(), 5u) << "one more step on release";
  EXPECT_FALSE(U->UpPressed());
  // Released over the other half: one step there.
  Steps.clear();
  // No time passes between press and release, so the single 'd' shows that the half under the
  // pointer at the release decides, not the half that was pressed.
  InjectMouseDown(mbLeft, U->Handle(), Up);
  InjectMouseMove(U->Handle(), Down);
  InjectMouseUp(mbLeft, U->Handle(), Down);
  Pump();
  EXPECT_EQ(Steps, std::vector<char>({'d'}));
  // A double click is two clicks.
  Steps.clear();
  // A second goes by so that the earlier press cannot pair with the clicks below, which themselves
  // follow each other with no time between them.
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
  EXPECT_EQ(U.Width(), 32);
  EXPECT_EQ(U.Height(), 16);
  U.SetKind(udkVertical);
  EXPECT_EQ(U.Width(), 16);
  EXPECT_EQ(U.Height(), 32);
  EXPECT_EQ(U.UpRect(), TRect(0, 0, 16, 16));
  // 33 - 33 / 2 = 33 - 16 = 17: the down half keeps 16 rows, 17 to 32, and the odd row stays above
  // it.
  U.SetHeight(33);
  EXPECT_EQ(U.DownRect(), TRect(0, 17, 16, 33)) << "the down half starts at Height - Height / 2";
}

TEST_F(XPSpinEdits, LimitsAndSteps) {
  // Min and Max both 0 switch the limits off, while another equal pair, such as 5 and 5, is a real
  // range of one value. 90 + 30 = 120 stops at 100. Without limits, 2147483640 + 10 would pass the
  // largest 32-bit integer, so the step stops there instead of wrapping to a negative number.
  struct {
    Integer Min, Max, Increment, Start;
    bool Up;
    Integer Result;
  } const Cases[] = {
      {0, 0, 1, -50, true, -49},    // no limits
      {5, 5, 1, 7, true, 5},        // every value becomes 5
      {0, 100, 1, 100, true, 100},  // no wrap at the maximum
      {0, 100, 1, 0, false, 0},     // nor at the minimum
      {0, 100, 30, 90, true, 100},
      {0, 0, 10, 2147483640, true, 2147483647},  // no limits: the integer's own
      {0, 0, 10, -2147483640, false, -2147483647 - 1},
  };
  for (const auto& C : Cases) {
    TXPSpinEdit E(nullptr);
    E.SetMinValue(C.Min);
    E.SetMaxValue(C.Max);
    E.SetIncrement(C.Increment);
    E.SetValue(C.Start);
    // Stepping through the inner button needs no mouse, timer or window, which leaves just the
    // arithmetic to check.
    if (C.Up) E.Button()->StepUp();
    else E.Button()->StepDown();
    EXPECT_EQ(E.Value(), C.Result) << C.Min << ".." << C.Max << " from " << C.Start;
  }
  TXPWideSpinEdit W(nullptr);
  W.SetText("9223372036854775807");
  EXPECT_EQ(W.Value(), 9223372036854775807);
  W.Button()->StepUp();
  EXPECT_EQ(W.Value(), 9223372036854775807);
  // 4294967296 is 2^32. Cut to 32 bits, the range would read 0..4 and the value 1 would pass;
  // compared in full, 1 lies below the minimum and is raised to it.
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
  Other->SetTop(60);
  E->SetMaxValue(100);
  Form->Show();
  E->SetFocus();
  Pump();
  E->SelectAll();
  InjectText("999");
  Pump();
  EXPECT_EQ(E->Text(), "999") << "not while typing";
  Other->SetFocus();
  Pump();
  EXPECT_EQ(E->Text(), "100");
  E->SetFocus();
  E->SelectAll();
  // With everything selected, Delete empties the edit. Value then reads 0 without writing a "0"
  // into the text.
  InjectKeyStroke(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "");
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
  // Up clicks alone are counted, so the rows that step down expect 0 although their text becomes
  // "-1".
  E->Button()->OnUpClick = TNotifyEvent([&](TObject*) { ++Ups; });
  struct {
    bool EditorEnabled, ReadOnly;
    const char* Typed;
    int Key, Wheel;
    const char* Text;
    Integer UpClicks;
  } const Cases[] = {
      {true, false, "12.5", 0, 0, "125", 0},  // integer spin edits refuse the separator
      {true, false, "+-7x", 0, 0, "+-7", 0},       {true, false, "", VK_UP, 0, "1", 1},
      {true, false, "", VK_DOWN, 0, "-1", 0},      {true, false, "", 0, WHEEL_DELTA, "1", 1},
      {true, false, "", 0, -WHEEL_DELTA, "-1", 0}, {false, false, "5", 0, 0, "0", 0},  // the editor is off: no digits
      {false, false, "\b", 0, 0, "0", 0},                                              // nor Backspace
      {false, false, "", VK_UP, 0, "1", 1},                                            // but the arrows step
      {true, true, "", VK_UP, 0, "0", 0},                                              // read-only: no step, no event
      {true, true, "", 0, WHEEL_DELTA, "0", 0},
  };
  for (const auto& C : Cases) {
    // One edit serves all rows, and the row before may have left it read-only, so that is lifted
    // before the text goes back to "0".
    E->SetReadOnly(false);
    E->SetText("0");
    E->SelectAll();
    // With the editor off, the caret has to stand behind the "0": an accepted "5" would give "05"
    // and an accepted Backspace an empty text, so an unchanged "0" proves both were refused.
    if (*C.Typed) E->SetSelStart(1);
    if (*C.Typed && C.EditorEnabled) E->SetText("");
    E->SetEditorEnabled(C.EditorEnabled);
    E->SetReadOnly(C.ReadOnly);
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
  E->SetSelStart(0);
  InjectKeyStroke(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "2");
}

TEST_F(XPSpinEdits, StreamsItsProperties) {
  auto* E = Add<TXPWideSpinEdit>();
  E->SetName("Big");
  // The limits and the value lie beyond 32 bits, so a property cut to 32 bits on its way through
  // the stream would come back changed.
  E->SetMinValue(-5000000000);
  E->SetMaxValue(5000000000);
  E->SetIncrement(1000);
  E->SetValue(4000000000);
  E->SetEditorEnabled(false);
  TStringStream S("");
  S.WriteComponent(E);
  // Writing leaves the position at the end, and reading starts at the position, so it has to go
  // back to 0.
  S.SetPosition(0);
  TXPWideSpinEdit Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Value(), 4000000000);
  EXPECT_EQ(Copy.MinValue(), -5000000000);
  EXPECT_EQ(Copy.MaxValue(), 5000000000);
  EXPECT_EQ(Copy.Increment(), 1000);
  EXPECT_FALSE(Copy.EditorEnabled());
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

TEST_F(XPSpinEdits, AFormFileMakesTheControls) {
  TStringStream Text(
      "object Options: TForm\n"
      "  Left = 0\n  Top = 0\n  Width = 300\n  Height = 200\n"
      "  object Name: TXPEdit\n    Left = 8\n    Top = 8\n    Width = 150\n    Height = 21\n"
      "    NumberType = ntUnsignedInt\n    NumberRadix = rdxHexadecimal\n    MaxLength = 4\n"
      "    OEMConvert = True\n    Text = 'BEEF'\n  end\n"
      "  object Count: TXPSpinEdit\n    Left = 8\n    Top = 40\n    Width = 80\n    Height = 21\n"
      "    MaxValue = 10\n    MinValue = 1\n    Value = 7\n    EditorEnabled = False\n  end\n"
      "  object Big: TXPWideSpinEdit\n    Left = 8\n    Top = 70\n    Width = 160\n    Height = 21\n"
      "    Increment = 4294967296\n    Value = 8589934592\n  end\n"
      "  object Arrows: TXPUpDown\n    Left = 200\n    Top = 8\n    Width = 16\n    Height = 32\n"
      "    Kind = udkVertical\n  end\n"
      "  object Run: TXPSpeedButton\n    Left = 200\n    Top = 50\n    Width = 37\n    Height = 24\n"
      "    Down = True\n    GroupIndex = 1\n    Style = xssDropDown\n    Caption = 'Run'\n  end\n"
      "end\n");
  TStringStream Binary("");
  // The path of a form file: the text becomes binary, the stream is rewound, and reading it into
  // an empty form creates the child controls that the text names.
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  Form.reset(new TForm(Application, 0));
  Binary.ReadComponent(Form.get());
  auto* Name = static_cast<TXPEdit*>(Form->FindComponent("Name"));
  ASSERT_NE(Name, nullptr);
  EXPECT_EQ(Name->Text(), "BEEF");
  // The hexadecimal radix makes the letters digits, so "BEEF" is 48879. Loading a text does not
  // count as an edit.
  EXPECT_EQ(Name->NumberValue(), 0xBEEF);
  EXPECT_FALSE(Name->Modified());
  auto* Count = static_cast<TXPSpinEdit*>(Form->FindComponent("Count"));
  ASSERT_NE(Count, nullptr);
  EXPECT_EQ(Count->Value(), 7);
  EXPECT_FALSE(Count->EditorEnabled());
  // 7 goes to 8, 9 and 10, and the fourth step stays at 10. EditorEnabled = False does not stop
  // the steps.
  Count->Button()->StepUp();
  Count->Button()->StepUp();
  Count->Button()->StepUp();
  Count->Button()->StepUp();
  EXPECT_EQ(Count->Value(), 10) << "the limits read from the file";
  auto* Big = static_cast<TXPWideSpinEdit*>(Form->FindComponent("Big"));
  ASSERT_NE(Big, nullptr);
  // 2 * 2^32 + 2^32 = 3 * 2^32: right only if both the value and the increment were read as 64-bit
  // numbers.
  Big->Button()->StepUp();
  EXPECT_EQ(Big->Value(), 12884901888);
  EXPECT_EQ(static_cast<TXPUpDown*>(Form->FindComponent("Arrows"))->Kind(), udkVertical);
  auto* Run = static_cast<TXPSpeedButton*>(Form->FindComponent("Run"));
  ASSERT_NE(Run, nullptr);
  EXPECT_TRUE(Run->Down());
  EXPECT_EQ(Run->Width(), 37) << "a loaded drop-down button keeps its width";
}

TEST_F(XPSpinEdits, TheUpDownSitsInsideTheFrame) {
  for (bool Themed : {false, true}) {
    NewForm(Themed);
    auto* E = Add<TXPSpinEdit>();
    Form->Show();
    Pump();
    const TRect B = E->Button()->BoundsRect();
    // From the right edge inwards come the frame, the button, the inner margin and the text. The
    // widths are asked of the control, so the same checks serve both looks.
    EXPECT_EQ(B.Right, E->ClientWidth() - E->FrameWidth()) << Themed;
    EXPECT_EQ(B.Top, E->FrameWidth()) << Themed;
    EXPECT_EQ(E->GetEditorBounds().Right, B.Left - E->InnerMargin()) << Themed;
  }
}

TEST_F(XPSpinEdits, GalleryInBothLooks) {
  TManualClockScope Clock;  // no repeat while the picture is taken
  for (bool Themed : {false, true}) {
    NewForm(Themed, Themed ? "Spin edits (themed)" : "Spin edits (classic)");
    auto UpDown = [&](Integer X, Integer Y, bool Flat) {
      auto* U = new TXPUpDown(Form.get());
      U->SetParent(Form.get());
      U->SetKind(udkVertical);
      U->SetBounds(X, Y, 20, 36);
      U->SetFlat(Flat);
      return U;
    };
    // Normal, hot, pressed and disabled, with a face and flat.
    TXPUpDown* Faces[2][4];
    // Flat serves as index and as number: flat ones start 160 pixels further right and states
    // stand 30 apart, so the flat pressed one is at 10 + 160 + 60 = 230.
    for (bool Flat : {false, true})
      for (Integer State = 0; State < 4; ++State) Faces[Flat][State] = UpDown(10 + 160 * Flat + 30 * State, 10, Flat);
    auto* Horizontal = new TXPUpDown(Form.get());
    Horizontal->SetParent(Form.get());
    Horizontal->SetBounds(10, 60, 40, 18);
    auto* Spin = new TXPSpinEdit(Form.get());
    Spin->SetParent(Form.get());
    Spin->SetBounds(10, 100, 120, 21);
    Spin->SetValue(42);
    auto* Disabled = new TXPSpinEdit(Form.get());
    Disabled->SetParent(Form.get());
    Disabled->SetBounds(150, 100, 120, 21);
    Disabled->SetValue(7);
    Disabled->SetEnabled(false);
    Form->Show();
    Pump();
    // Hot and pressed through their messages: the real pointer is over one control at a time.
    const LPARAM Point = 10 | (8 << 16);
    for (bool Flat : {false, true}) {
      Faces[Flat][3]->SetEnabled(false);
      // The one to be pressed is entered and moved over like the hot one, and gets its button
      // press after that.
      for (Integer State : {1, 2}) {
        Faces[Flat][State]->Perform(CM_MOUSEENTER, 0, 0);
        Faces[Flat][State]->Perform(WM_MOUSEMOVE, 0, Point);
      }
      Faces[Flat][2]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Point);
    }
    Pump();
    SaveGallery("controls-spinedits");
    TWindowShot Shot(Form->Handle());
    ASSERT_TRUE(Shot.Valid());
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    TXPUpDown* const* Flat = Faces[1];
    TXPUpDown* const* Face = Faces[0];
    // A COLORREF holds blue, green and red from the high byte down, so 0xB59285 is red 0x85, green
    // 0x92, blue 0xB5. The point {2, 2} lies inside the frame and {0, 0} on it.
    EXPECT_EQ(Shot.At(Flat[2], {2, 2}), COLORREF(0xB59285)) << "the flat pressed fill";
    EXPECT_EQ(Shot.At(Flat[2], {0, 0}), COLORREF(0x6A240A)) << "its frame";
    EXPECT_EQ(Shot.At(Flat[1], {2, 2}), COLORREF(0xD2BDB6)) << "the flat hot fill";
    EXPECT_EQ(Shot.At(Flat[0], {2, 2}), Sys(clBtnFace));
    EXPECT_EQ(Shot.Count(Flat[3], Sys(clWindowText)), 0) << "disabled arrows are not black";
    EXPECT_GT(Shot.Count(Flat[0], Sys(clWindowText)), 20) << "two arrows";
    const COLORREF Arrow = Sys(Themed ? TColor(0x6D4D2F) : clBtnText);
    EXPECT_GT(Shot.Count(Face[0], Arrow), 20);
    const TPoint Sample = Themed ? TPoint{3, 3} : TPoint{0, 0};  // the fill, or the sunken edge
    EXPECT_NE(Shot.At(Face[2], Sample), Shot.At(Face[0], Sample)) << "pressed looks different";
    if (Themed) {
      EXPECT_NE(Shot.At(Face[1], {3, 3}), Shot.At(Face[0], {3, 3})) << "hot looks different";
    }
    EXPECT_GT(Shot.Count(Horizontal, Arrow), 20);
    EXPECT_TRUE(Spin->Button()->Visible());
    // Ends the presses begun with WM_LBUTTONDOWN before the next round replaces the form.
    for (bool F : {false, true}) Faces[F][2]->Perform(WM_LBUTTONUP, 0, Point);
  }
}

}  // namespace
}  // namespace qw::test
