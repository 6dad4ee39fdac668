// The terminal's text: control characters, backspace, wrapping and re-wrapping, the caret cell,
// selections across lines and the capped scroll-back.
#include <gtest/gtest.h>

#include "instruments/InstrumentComms.h"

namespace qw::test {
namespace {

std::vector<std::string> Lines(const TTerminalBuffer& B) {
  std::vector<std::string> R;
  for (Integer I = 0; I < B.LineCount(); ++I) R.push_back(B.Line(I));
  return R;
}

// The width is set before the first character, so the text wraps as it arrives and not in a later
// re-wrap.
TTerminalBuffer Typed(const std::string& Text, Integer Columns, bool Transmit = false) {
  TTerminalBuffer B;
  B.SetColumns(Columns);
  for (char C : Text) B.AddChar(C, Transmit);
  return B;
}

TEST(TerminalBuffer, EditsOfTheText) {
  // Caret is column, then line. A return and a line feed each end a line and stay in it as its
  // last character, so "\r\n" makes two ends. The literal with \x1F is split because a B right
  // after it would be read as another hex digit.
  struct {
    std::string Typed;
    Integer Columns;
    std::vector<std::string> Lines;
    TTerminalCell Caret;
  } Cases[] = {
      {"OK\r\n", 20, {"OK\r", "\n", ""}, {0, 2}},
      {"A\x1F"
       "B",
       20,
       {"AB"},
       {2, 0}},                        // 31 is ignored
      {"A\aB", 20, {"AB"}, {2, 0}},    // 7 beeps and stores nothing
      {"AB\r\b", 20, {"AB"}, {2, 0}},  // backspace after a return takes line and return
      {"ABC\b\b", 20, {"A"}, {1, 0}},
      {"\b\b", 20, {}, {0, 0}},
      {std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}, {5, 2}},
      {std::string(10, 'x'), 10, {std::string(10, 'x'), ""}, {0, 1}},
  };
  // A full line moves the caret on at once: ten characters in ten columns leave an empty second
  // line with the caret at its start.
  for (auto& C : Cases) {
    const TTerminalBuffer B = Typed(C.Typed, C.Columns);
    EXPECT_EQ(Lines(B), C.Lines) << C.Typed;
    EXPECT_EQ(B.CaretCell(), C.Caret) << C.Typed;
  }
  TTerminalBuffer B;
  EXPECT_EQ(B.AddChar('\a', false), TTerminalBuffer::tcBeep);
  EXPECT_EQ(B.AddChar('\x01', false), TTerminalBuffer::tcNone);
}

// Attributes run beside the text, one for each character of a line, so the same index serves both.
TEST(TerminalBuffer, AttributesTellTransmittedFromReceived) {
  TTerminalBuffer B;
  B.SetColumns(20);
  B.AddChar('R', false);
  B.AddChar('T', true);
  B.AddChar('\r', true);
  EXPECT_FALSE(TTerminalBuffer::IsTransmitted(B.Attributes(0)[0]));
  EXPECT_TRUE(TTerminalBuffer::IsTransmitted(B.Attributes(0)[1]));
  EXPECT_EQ(B.Attributes(0)[2], '\r') << "a control character is its own attribute";
}

TEST(TerminalBuffer, AResizeReWrapsWhatIsKept) {
  TTerminalBuffer B = Typed(std::string(25, 'x'), 10);
  B.SetColumns(20);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{std::string(20, 'x'), std::string(5, 'x')}));
  // At width 4 this is "ab\n", "cdef", "gh". The re-wrap joins the wrapped pieces again but keeps
  // the break after the line feed.
  B = Typed("ab\ncdefgh", 4);
  B.SetColumns(3);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"ab\n", "cde", "fgh", ""}));
  B = Typed("0123456789", 2);  // five full lines
  // The empty line after the five full ones counts too, so a limit of three leaves two lines of
  // text.
  B.SetScrollBack(3);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"67", "89", ""}));
  B.SetColumns(4);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"6789", ""})) << "only the kept text is wrapped again";
}

TEST(TerminalBuffer, TheScrollBackIsCapped) {
  TTerminalBuffer B;
  B.SetColumns(8);
  B.SetScrollBack(100);
  // Letters only, so nothing but the width ends a line. 10000 characters make 1250 full lines and
  // an empty one; 100 stay and 1151 are dropped.
  for (Integer I = 0; I < 10000; ++I) B.AddChar(char('a' + I % 26), false);
  EXPECT_EQ(B.LineCount(), 100);
  EXPECT_EQ(B.Dropped(), 10000 / 8 + 1 - 100);
}

TEST(TerminalBuffer, SelectionsRunInReadingOrderAcrossLines) {
  const TTerminalBuffer B = Typed("hello\r\nworld", 20);
  EXPECT_EQ(B.TextBetween({2, 0}, {3, 2}), "llo\r\nwor");
  EXPECT_EQ(B.TextBetween({3, 2}, {2, 0}), "llo\r\nwor") << "either way round";
  EXPECT_EQ(B.TextBetween({1, 2}, {1, 2}), "");
  EXPECT_EQ(B.Text(), "hello\r\nworld");
}

}  // namespace
}  // namespace qw::test

#include "InstrumentTestKit.h"
#include "base/StringList.h"

namespace qw::test {
namespace {

// Adds nothing to the base fixture; it groups the tests that need the real control on a form.
class Terminal : public InstrumentTest {};

TEST_F(Terminal, TypedKeysAreTransmittedAndEchoedInTheirColour) {
  auto* T = Put<TInstrumentTerminal>(nullptr, 10, 10, 300, 120);
  std::string Sent;
  T->OnTransmitChar = TTransmitCharEvent([&](TObject*, char C) { Sent += C; });
  ShowForm();
  T->SetFocus();
  WideChar Key = u'A';
  T->KeyPress(Key);
  // Text put in as received is shown but not sent, so Sent stays at "A".
  T->PutString("rx", false);
  EXPECT_EQ(Sent, "A");
  EXPECT_EQ(T->Buffer().Text(), "Arx");
  // An empty option set turns the echo off; the character is still transmitted.
  T->SetOptions({});
  T->PutChar('B', true);
  EXPECT_EQ(Sent, "AB");
  EXPECT_EQ(T->Buffer().Text(), "Arx") << "without echo nothing is shown";
  TStringList Lines;
  T->GetLines(&Lines);
  EXPECT_EQ(Lines.Text(), "Arx\n");
  T->Repaint();
  // The echoed A in the transmit colour, the received r in the receive colour.
  auto Shot = NewBitmap32(T->Width(), T->Height());
  BitBlt(Shot->Canvas()->Handle(), 0, 0, T->Width(), T->Height(), T->Canvas()->Handle(), 0, 0, SRCCOPY);
  // The first character cell, where the echoed A stands.
  const TRect A = Bounds(T->TextArea().Left, T->TextArea().Top, T->CellSize().cx, T->CellSize().cy);
  Integer Green = 0;
  for (Integer Y = A.Top; Y < A.Bottom; ++Y)
    for (Integer X = A.Left; X < A.Right; ++X) {
      // A TColor has red in its low byte, green in the next and blue above. Only clearly green
      // pixels count, so the exact shade does not matter.
      const TColor C = PixelOf(Shot.get(), X, Y);
      Green += ((C >> 8) & 0xFF) > 0x60 && (C & 0xFF) < 0x40 && (C >> 16) < 0x40;
    }
  EXPECT_GT(Green, 5);
}

TEST_F(Terminal, AResizeReWrapsAndTheWheelScrolls) {
  auto* T = Put<TInstrumentTerminal>(nullptr, 10, 10, 300, 120);
  ShowForm();
  const Integer Cols = T->Buffer().Columns();
  // Thirty full lines and the empty one after them make 31.
  T->PutString(std::string(size_t(Cols) * 30, 'x'), false);
  EXPECT_EQ(T->Buffer().LineCount(), 31);
  EXPECT_EQ(T->TopLine(), 31 - T->VisibleRows()) << "the last line in view";
  T->SetBounds(10, 10, 600, 120);
  EXPECT_GT(T->Buffer().Columns(), Cols);
  EXPECT_LT(T->Buffer().LineCount(), 31);
  // Fills the wider window again, so that there is enough text above to scroll through.
  T->PutString(std::string(size_t(T->Buffer().Columns()) * 30, 'y'), false);
  const Integer Top = T->TopLine();
  T->DoMouseWheel({ssCtrl}, 120, {0, 0});
  EXPECT_EQ(T->TopLine(), Top - (T->VisibleRows() - 1)) << "Ctrl scrolls a page less a line";
  // Without Ctrl, one wheel step of 120 moves three lines.
  T->DoMouseWheel({}, 120, {0, 0});
  EXPECT_EQ(T->TopLine(), Top - (T->VisibleRows() - 1) - 3);
  T->SetSelection({2, 0}, {1, 1});
  EXPECT_EQ(T->SelectedText().size(), size_t(T->Buffer().Columns() - 2 + 1));
}

}  // namespace
}  // namespace qw::test
