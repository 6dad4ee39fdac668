/*
 * Runs short texts through TParser on a string stream and compares tokens, positions and error
 * messages. The parser already holds its first token once it is constructed, so a test looks at
 * the current token first and calls NextToken() to go on. When the parser is destroyed, it leaves
 * the stream at the start of its current token, so that other code can read on from there.
 */
#include "base/Parser.h"

#include <gtest/gtest.h>

#include "support/MessageOf.h"

#include "base/Exceptions.h"
#include "base/Streams.h"

namespace qw {
namespace {

/// Each token of Text as "<kind>:<text>@<line>.<column>", kinds by number, other characters
/// as themselves.
std::string Tokens(std::string_view Text) {
  TStringStream S(Text);
  TParser P(&S);
  std::string Out;
  for (; P.Token() != toEOF; P.NextToken()) {
    const char T = P.Token();
    // Kinds below the blank are token classes and print as a digit, so an integer starts with "3".
    // Other kinds are the character itself, which is why '=' prints as "=:=".
    Out += T < ' ' ? std::string(1, char('0' + T)) : std::string(1, T);
    Out += ":" + P.TokenString();
    // FloatType() is zero without a suffix. TokenString() leaves the suffix out, so "1.5e2c" comes
    // together only here.
    if (P.FloatType()) Out += P.FloatType();
    Out += "@" + std::to_string(P.SourceLine()) + "." + std::to_string(P.SourceColumn()) + " ";
  }
  return Out;
}

TEST(Parser, SplitsTextIntoTokensWithTheirLines) {
  // Adjacent quoted parts and character codes form one token: 'it''s'#65'b' is it's, then A (65),
  // then b. A blank ends the token, as the row with #$263A shows, and that code gives kind 5
  // instead of 2.
  const struct {
    const char* Text;
    const char* Tokens;
  } Cases[] = {
      {"object Form1: TForm1", "1:object@1.1 1:Form1@1.8 :::@1.13 1:TForm1@1.15 "},
      {"  X = -12\n  Y = 1.5e2c", "1:X@1.3 =:=@1.5 3:-12@1.7 1:Y@2.3 =:=@2.5 4:1.5e2c@2.7 "},
      {"'it''s'#65'b'", "2:it'sAb@1.1 "},
      {"#$263A 'x'", "5:\u263A@1.1 2:x@1.8 "},
      {"$FF (a)", "3:$FF@1.1 (:(@1.5 1:a@1.6 ):)@1.7 "},
      {"", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(Tokens(C.Text), C.Tokens) << C.Text;
}

TEST(Parser, NumbersAndIdentifiers) {
  TStringStream S("Panel1.Button1 = 42 2.5d");
  TParser P(&S);
  EXPECT_EQ(P.TokenComponentIdent(), "Panel1.Button1");
  // TokenComponentIdent() stops on the last identifier of the dotted name, so one step leads to
  // the equals sign.
  P.NextToken();
  P.CheckToken('=');
  P.NextToken();
  EXPECT_EQ(P.TokenInt(), 42);
  P.NextToken();
  EXPECT_DOUBLE_EQ(P.TokenFloat(), 2.5);
  EXPECT_EQ(P.FloatType(), 'd');
  // The offset counts from zero and points to the start of the current token: "2.5d" follows 20
  // characters.
  EXPECT_EQ(P.SourcePos(), 20);
}

TEST(Parser, ErrorsNameTheLine) {
  const struct {
    const char* Text;
    void (*Step)(TParser&);
    const char* Message;
  } Cases[] = {
      {"a\n12",
       [](TParser& P) {
         P.NextToken();
         P.CheckToken(toString);
       },
       "String expected on line 2"},
      {"12", [](TParser& P) { P.CheckToken(toSymbol); }, "Identifier expected on line 1"},
      {"a", [](TParser& P) { P.CheckToken('='); }, "'=' expected on line 1"},
      {"a", [](TParser& P) { P.CheckTokenSymbol("end"); }, "end expected on line 1"},
      {"\n\n'open", [](TParser&) {}, "Invalid string constant on line 3"},
      {"#99999", [](TParser&) {}, "Invalid string constant on line 1"},
      {"1.2.3", [](TParser& P) { P.TokenFloat(); }, "'1.2.3' is not a valid floating point value on line 1"},
      {"a.", [](TParser& P) { P.TokenComponentIdent(); }, "Identifier expected on line 1"},
      {"{41 4}",
       [](TParser& P) {
         // The last 4 has no second digit, so it makes no byte.
         TMemoryStream M;
         P.HexToBinary(&M);
       },
       "Invalid binary value on line 1"},
      {"{41",
       [](TParser& P) {
         TMemoryStream M;
         P.HexToBinary(&M);
       },
       "'}' expected on line 1"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(MessageOf<EParserError>([&] {
                // The parser is built inside the guarded call because the cases with an empty step
                // already fail while the first token is read.
                TStringStream S(C.Text);
                TParser P(&S);
                C.Step(P);
              }),
              C.Message)
        << C.Text;
}

TEST(Parser, LeavesTheStreamAtTheCurrentToken) {
  TStringStream S("{41 42} rest");
  {
    TParser P(&S);
    TMemoryStream M;
    P.HexToBinary(&M);
    EXPECT_EQ(M.Size(), 2);
    EXPECT_TRUE(P.TokenSymbolIs("REST"));
  }
  // Checked after the block, since the parser's destructor sets the position. The brace pair takes
  // offsets 0 to 6 and the blank offset 7.
  EXPECT_EQ(S.Position(), 8);  // where "rest" starts
}

}  // namespace
}  // namespace qw
