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

TTerminalBuffer Typed(const std::string& Text, Integer Columns, bool Transmit = false) {
  TTerminalBuffer B;
  B.SetColumns(Columns);
  for (char C : Text) B.AddChar(C, Transmit);
  return B;
}

TEST(TerminalBuffer, EditsOfTheText) {
  struct {
    std::string Typed;
    Integer Columns;
    std::vector<std::string> Lines;
    TTerminalCell Caret;
  } Cases[] = {
      {"OK\r\n", 20, {"OK\r", "\n", ""}, {0, 2}},
      {"A\x1F" "B", 20, {"AB"}, {2, 0}},  // 31 is ignored
      {"A\aB", 20, {"AB"}, {2, 0}},       // 7 beeps and stores nothing
      {"AB\r\b", 20, {"AB"}, {2, 0}},     // backspace after a return takes line and return
      {"ABC\b\b", 20, {"A"}, {1, 0}},
      {"\b\b", 20, {}, {0, 0}},
      {std::string(25, 'x'), 10, {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}, {5, 2}},
      {std::string(10, 'x'), 10, {std::string(10, 'x'), ""}, {0, 1}},
  };
  for (auto& C : Cases) {
    const TTerminalBuffer B = Typed(C.Typed, C.Columns);
    EXPECT_EQ(Lines(B), C.Lines) << C.Typed;
    EXPECT_EQ(B.CaretCell(), C.Caret) << C.Typed;
  }
  TTerminalBuffer B;
  EXPECT_EQ(B.AddChar('\a', false), TTerminalBuffer::tcBeep);
  EXPECT_EQ(B.AddChar('\x01', false), TTerminalBuffer::tcNone);
}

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
  B = Typed("ab\ncdefgh", 4);
  B.SetColumns(3);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"ab\n", "cde", "fgh", ""}));
  B = Typed("0123456789", 2);  // five full lines
  B.SetScrollBack(3);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"67", "89", ""}));
  B.SetColumns(4);
  EXPECT_EQ(Lines(B), (std::vector<std::string>{"6789", ""})) << "only the kept text is wrapped again";
}

TEST(TerminalBuffer, TheScrollBackIsCapped) {
  TTerminalBuffer B;
  B.SetColumns(8);
  B.SetScrollBack(100);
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
