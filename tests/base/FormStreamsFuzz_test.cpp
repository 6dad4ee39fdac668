// Damaged form streams, binary and text, are refused with the library's errors: no crash, no
// allocation from a forged length, no unbounded recursion.
#include <gtest/gtest.h>

#include <memory>

#include "support/Mutate.h"
#include "TestComponents.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Streams.h"

namespace qw::test {
namespace {

// Gives mutations many kinds of value to land in, from sets and floats to a collection, a
// reference and binary data. Button1 sits inside Panel1, so damage can also strike a nested child.
constexpr const char* SeedText =
    "object TestForm1: TTestForm\n"
    "  Tag = 7\n"
    "  object Panel1: TTestControl\n"
    "    Layout = tlClient\n"
    "    Styles = [tsBold, tsUnderline]\n"
    "    Caption = 'Main '#8364' panel'\n"
    "    Ratio = 0.25\n"
    "    Price = 123456c\n"
    "    Stamp = 45000.5d\n"
    "    Font.Size = 12\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'First'\n"
    "      end>\n"
    "    object Button1: TTestControl [0]\n"
    "      Big = 10000000000\n"
    "      Lines.Strings = (\n"
    "        'one'\n"
    "        'two')\n"
    "      Buddy = Panel1\n"
    "      Extra = 'variant text'\n"
    "      Data = {000102030405}\n"
    "    end\n"
    "  end\n"
    "end\n";

// Brackets that need a partner, words that open or close a block, and numbers too large for their
// type: 1e99999 is past the range of a double, 99999999999999999999 past a signed 64-bit integer.
const std::vector<std::string> TextTokens = {"(",
                                             "((((",
                                             ")",
                                             "<",
                                             ">",
                                             "[",
                                             "]",
                                             "{",
                                             "}",
                                             "'",
                                             "#",
                                             "#$FFFF",
                                             "#99999999999",
                                             "$FFFFFFFFFFFFFFFFF",
                                             "1e99999",
                                             "object X: Y\n",
                                             "item",
                                             "end",
                                             "inherited",
                                             "=",
                                             ".",
                                             "+",
                                             "-",
                                             "99999999999999999999"};

std::string TextToBinary(std::string_view Text) {
  TStringStream In(Text), Out;
  ObjectTextToBinary(&In, &Out);
  return Out.DataString();
}

class FormStreamsFuzz : public testing::Test {
protected:
  void SetUp() override { RegisterTestClasses(); }
};

TEST_F(FormStreamsFuzz, DamagedBinaryStreamsAreRefusedByTheReaders) {
  std::string Binary = TextToBinary(SeedText);
  FuzzReader(TMutator(Binary, 1), 1500, [](const std::string& Input) {
    TStringStream In(Input), Out;
    ObjectBinaryToText(&In, &Out);
  });
  FuzzReader(TMutator(Binary, 2), 1500, [](const std::string& Input) {
    TStringStream In(Input);
    TTestForm Form(nullptr);
    In.ReadComponent(&Form);
  });
  FuzzReader(TMutator(Binary, 3), 500, [](const std::string& Input) {
    TStringStream In(Input);
    // With no root given the reader makes one and the caller owns it, so a damaged stream that
    // still reads through must not leak its component.
    std::unique_ptr<TComponent> Root(In.ReadComponent(nullptr));
  });
  // An error handler that goes on after every error takes the reader through its recovery paths.
  FuzzReader(TMutator(Binary, 4), 1500, [](const std::string& Input) {
    TStringStream In(Input);
    // OnError belongs to the reader, so this pass sets up its own TReader instead of calling
    // In.ReadComponent.
    TReader Reader(&In);
    Reader.OnError = [](TReader*, const AnsiString&, bool& Handled) { Handled = true; };
    TTestForm Form(nullptr);
    Reader.ReadRootComponent(&Form);
  });
}

TEST_F(FormStreamsFuzz, DamagedResourceHeadersAreRefused) {
  TStringStream Text(SeedText), Resource;
  ObjectTextToResource(&Text, &Resource);
  FuzzReader(TMutator(Resource.DataString(), 5), 1000, [](const std::string& Input) {
    TStringStream In(Input), Out;
    ObjectResourceToText(&In, &Out);
  });
}

TEST_F(FormStreamsFuzz, DamagedTextFormsAreRefusedByTheParser) {
  FuzzReader(TMutator(SeedText, 6, TextTokens), 2000, [](const std::string& Input) {
    TStringStream In(Input), Out;
    // The format check sees the same damaged bytes first and has to leave the position where the
    // parser can start.
    TestStreamFormat(&In);
    ObjectTextToResource(&In, &Out);
  });
}

TEST_F(FormStreamsFuzz, DeepNestingIsAnErrorNotAStackOverflow) {
  // Each parenthesis opens a list inside the one before, 200000 deep, and none is closed. The
  // parser has to give up with an Exception, since a call per level without a limit would use up
  // the stack.
  std::string Text = "object A: TTestForm\n  Tag = " + std::string(200000, '(') + "\nend\n";
  TStringStream In(Text), Out;
  EXPECT_THROW(ObjectTextToBinary(&In, &Out), Exception);
  // Built by hand, each name behind its length byte: 9 for TTestForm, 1 for A, 3 for Tag. The
  // literal is split before A because A is a hex digit and would otherwise join the escape in
  // front of it.
  std::string Binary =
      "TPF0\x09TTestForm\x01"
      "A\x03Tag" +
      std::string(200000, '\x01');
  TStringStream BinIn(Binary), BinOut;
  EXPECT_THROW(ObjectBinaryToText(&BinIn, &BinOut), Exception);
  TStringStream FormIn(Binary);
  TTestForm Form(nullptr);
  EXPECT_THROW(FormIn.ReadComponent(&Form), Exception);

  std::string Nested =
      "TPF0\x09TTestForm\x01"
      "A\x00";
  // The length 15 counts the length byte, 12 letters and two zero bytes. It is passed because a
  // plain literal would end at the first zero.
  for (int I = 0; I < 100000; ++I) Nested += std::string("\x0CTTestControl\x00\x00", 15);
  // Runs with a root to read into and with none. The casts give both elements one type, which the
  // braced list needs.
  for (TComponent* Root : {static_cast<TComponent*>(&Form), static_cast<TComponent*>(nullptr)}) {
    TStringStream In(Nested), Out;
    EXPECT_THROW(ObjectBinaryToText(&In, &Out), Exception);
    In.SetPosition(0);
    EXPECT_THROW(In.ReadComponent(Root), Exception);
  }
}

}  // namespace
}  // namespace qw::test
