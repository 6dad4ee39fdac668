/*
 * Checks lists of "Name=value" items joined by "|", reached in three ways: through a
 * TParameterList object, through lookups that take the whole text, and through routines that
 * rewrite a caller's character buffer of a given size. The rewriting routines also normalise the
 * text, so an edit can change items it was not asked to touch. The later tests cover what happens
 * when space runs out, when a looked-up buffer changes its text, and when several threads look up
 * values at once.
 */
#include "runtime/Param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "runtime/Startup.h"

namespace qw {
namespace {

// Parses the text and writes it back, so the result shows which items survived and how they were
// trimmed.
AnsiString Parsed(std::string_view Text) {
  TParameterList L;
  L.SetState_FromString(Text);
  return L.GetState_ToString();
}

TEST(RtParam, ParsingKeepsNamedItemsAndNormalises) {
  struct {
    const char* Text;
    const char* Written;
  } const Cases[] = {
      {"A=1|B|C=x=y", "A=1|C=x=y"},  // an item without "=" is dropped; "=" in a value is kept
      {"  Name  =  v a l  ", "Name=v a l"},
      {"=5|X=2", "X=2"},  // an empty name is dropped
      {"   =5", ""},
      {"A=", "A= "},           // an empty value is written as one blank
      {"A=1|A=2", "A=1|A=2"},  // repeated names are all kept
      {"|||", ""},
      {"", ""},
      {"A=1|", "A=1"},
      {"A=\t1\t|\tB\t=2", "A=1|B=2"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Parsed(C.Text), C.Written) << C.Text;
  // The explicit length of 8 carries the zero and the text after it into the call; a plain literal
  // would already end at the zero.
  EXPECT_EQ(Parsed(std::string_view("A=1\0|B=2", 8)), "A=1") << "a string ends at its first zero";
}

TEST(RtParam, NamesMatchIgnoringLetterCaseAndControlEnds) {
  TParameterList L;
  L.SetState_FromString(" Path = /tmp/x |Mode=2");
  AnsiString V;
  // Parsing trims blanks around stored names, but a lookup trims only control characters from the
  // name it is given. "\tPath\r" therefore matches and " Path" does not.
  struct {
    const char* Name;
    bool Found;
  } const Lookups[] = {{"Path", true},   {"PATH", true},   {"path", true}, {"\tPath\r", true},
                       {" Path", false}, {"Path ", false}, {"Pat", false}, {"Paths", false}};
  for (const auto& C : Lookups) {
    EXPECT_EQ(L.GetState_ParameterAsString(C.Name, V), C.Found) << '"' << C.Name << '"';
    // A failed lookup clears V, so no value from an earlier round is left in it.
    EXPECT_EQ(V, C.Found ? "/tmp/x" : "") << C.Name;
  }
  L.SetState_FromString("Ä=1");
  EXPECT_FALSE(L.GetState_ParameterAsString("ä", V)) << "only ASCII letters fold";
}

TEST(RtParam, ListOperations) {
  // A name of blanks adds nothing, a repeated name is appended, and a value is cut at its first
  // zero, so "ab\0cd" is stored as ab.
  TParameterList L;
  L.SetState_AddParameter("  N  ", "  v  ");
  L.SetState_AddParameter("   ", "dropped");
  L.SetState_AddParameter("N", "second");
  L.SetState_AddParameterAsString("S", std::string_view("ab\0cd", 5));
  L.SetState_AddParameterAsBoolean("B", false);
  L.SetState_AddParameterAsInteger("I", -12);
  L.SetState_AddParameterAsDouble("D", 1.5);
  L.SetState_AddParameterAsDouble("E", 1e20);
  EXPECT_EQ(L.GetState_ToString(), "N=v|N=second|S=ab|B=False|I=-12|D=1.5|E=1E20");
  ASSERT_NE(L.GetState_ParameterByName("n"), nullptr);
  EXPECT_EQ(L.GetState_ParameterByName("n")->Value, "v");
  // Only the first item of that name goes, which makes the second one visible to the next lookup.
  EXPECT_TRUE(L.SetState_RemoveByName("N"));
  EXPECT_EQ(L.GetState_ParameterByName("N")->Value, "second");
  EXPECT_FALSE(L.SetState_RemoveByName("Missing"));
  AnsiChar* P = nullptr;
  EXPECT_TRUE(L.GetState_ParameterAsPChar("S", P));
  EXPECT_STREQ(P, "ab");
  // The getter hands over an array of its own, which the caller must release with delete[].
  delete[] P;
  EXPECT_FALSE(L.GetState_ParameterAsPChar("Missing", P));
  EXPECT_STREQ(P, "");
  L.ClearAllParameters();
  EXPECT_EQ(L.Count(), 0);
}

TEST(RtParam, NumericAndTruthGetters) {
  TParameterList L;
  L.SetState_FromString("W=70000|X=12x|H=$1F|Neg=-5|Big=2147483648|E=|R=2.5e1|C=1,5|T=true|U=TRUE|One=1|Abc=abc");
  // The marker 77 must survive all four failures: trailing text, a number one above the Integer
  // range, an empty value and a missing name.
  Integer I = 77;
  EXPECT_FALSE(L.GetState_ParameterAsLongInt("X", I));
  EXPECT_FALSE(L.GetState_ParameterAsLongInt("Big", I));
  EXPECT_FALSE(L.GetState_ParameterAsLongInt("E", I));
  EXPECT_FALSE(L.GetState_ParameterAsInteger("Missing", I));
  EXPECT_EQ(I, 77) << "untouched when nothing converts";
  EXPECT_TRUE(L.GetState_ParameterAsInteger("H", I));
  EXPECT_EQ(I, 31);
  Word W = 0;
  EXPECT_TRUE(L.GetState_ParameterAsWord("W", W));
  // The conversion wraps without an error: 70000 - 65536 = 4464.
  EXPECT_EQ(W, 4464) << "the low 16 bits of 70000";
  SmallInt S = 0;
  EXPECT_TRUE(L.GetState_ParameterAsSmallInt("Neg", S));
  EXPECT_EQ(S, -5);
  Single R = 0;
  EXPECT_TRUE(L.GetState_ParameterAsReal("R", R));
  EXPECT_EQ(R, 25.0f);
  EXPECT_FALSE(L.GetState_ParameterAsReal("C", R)) << "the decimal point is always '.'";
  EXPECT_FALSE(L.GetState_ParameterAsReal("Abc", R));
  Double D = 0;
  EXPECT_TRUE(L.GetState_ParameterAsDouble("R", D));
  EXPECT_EQ(D, 25.0);
  EXPECT_FALSE(L.GetState_ParameterAsDouble("Missing", D));
  // A value that is no number raises an exception here, while the Real getter above only returns
  // false. A missing name returns false in both.
  EXPECT_THROW(L.GetState_ParameterAsDouble("Abc", D), EConvertError);
  bool B = false;
  EXPECT_TRUE(L.GetState_ParameterAsBoolean("T", B));
  EXPECT_TRUE(B);
  EXPECT_TRUE(L.GetState_ParameterAsBoolean("U", B));
  EXPECT_TRUE(B);
  // The returned flag says that the name exists, not that its value is a truth value: "1" is found
  // and yields false.
  EXPECT_TRUE(L.GetState_ParameterAsBoolean("One", B));
  EXPECT_FALSE(B) << "only True counts";
  WordBool WB = 0;
  EXPECT_TRUE(L.GetState_ParameterAsWordBool("T", WB));
  // True in a WordBool has all bits set, which reads as -1 and not as 1.
  EXPECT_EQ(WB, -1);
}

TEST(RtParam, CachedLookupSeesAChangedBuffer) {
  char Buffer[64] = "Result=True|Path=/a/b|SelectedType=2";
  AnsiString V;
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "Path", V));
  EXPECT_EQ(V, "/a/b");
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "SelectedType", V));
  EXPECT_EQ(V, "2");
  // The address stays the same while the text changes, so a cache that compared only pointers
  // would still answer /a/b.
  std::strcpy(Buffer, "Result=False|Path=/c");
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "Path", V));
  EXPECT_EQ(V, "/c") << "the same buffer with a new text";
  EXPECT_FALSE(GetState_ParameterValue(Buffer, "SelectedType", V));
  EXPECT_EQ(V, "");
  // The old text in V shows that a null source clears the result as well.
  V = "x";
  EXPECT_FALSE(GetState_ParameterValue(nullptr, "Path", V));
  EXPECT_EQ(V, "");
  EXPECT_FALSE(GetState_ParameterValue("", "Path", V));
  EXPECT_TRUE(GetState_ParameterFromString(std::string_view("A=1\0B=2", 7), "A", V));
  // B lies behind the embedded zero, so it is not part of the list although the length of 7 covers
  // it.
  EXPECT_FALSE(GetState_ParameterFromString(std::string_view("A=1\0B=2", 7), "B", V));
  Finalize_Rt_Param();
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "Result", V)) << "usable again after finalisation";
  EXPECT_EQ(V, "False");
}

TEST(RtParam, ShortValuesAreCutTo255Characters) {
  // The value of 300 characters is longer than a short string holds, and the item after it shows
  // that the cut does not come from the end of the text.
  const AnsiString Long(300, 'v');
  const AnsiString Text = "Name=" + Long + "|Next=1";
  AnsiString V;
  EXPECT_TRUE(GetState_Parameter(Text.c_str(), "Name", V));
  EXPECT_EQ(V, AnsiString(255, 'v'));
  EXPECT_TRUE(GetState_ParameterValue(Text.c_str(), "Name", V));
  EXPECT_EQ(V, Long) << "the long form keeps the value whole";
  TParameterList L;
  L.SetState_FromString(Text);
  EXPECT_TRUE(L.GetState_ParameterAsShortString("Name", V));
  EXPECT_EQ(V.size(), 255u);
}

TEST(RtParam, BufferRoutinesNeverWritePastTheBuffer) {
  // A guard zone after the buffer shows any write beyond it.
  struct TGuarded {
    // The two arrays lie next to each other, so a write to Buffer[16] would change Guard[0].
    char Buffer[16];
    char Guard[16];
  } G;
  std::memset(G.Guard, '#', sizeof G.Guard);
  auto GuardIntact = [&] { return std::string_view(G.Guard, sizeof G.Guard) == std::string(16, '#'); };

  std::strcpy(G.Buffer, "A=1|B=2");
  // Sixteen bytes hold 15 characters and the ending zero. The text grows to 11 characters here;
  // adding "|D=4444" would make 18, so the next call must refuse.
  EXPECT_TRUE(SetState_Parameter(G.Buffer, sizeof G.Buffer, "C", "3"));
  EXPECT_STREQ(G.Buffer, "A=1|B=2|C=3");
  EXPECT_FALSE(SetState_Parameter(G.Buffer, sizeof G.Buffer, "D", "4444"));
  EXPECT_STREQ(G.Buffer, "A=1|B=2|C=3") << "too long: the buffer keeps its text";
  // "A=12345|B=2|C=3" has exactly 15 characters and just fits. One more digit, as tried below,
  // would leave no place for the zero.
  EXPECT_TRUE(SetState_Parameter(G.Buffer, sizeof G.Buffer, "A", "12345"));
  EXPECT_STREQ(G.Buffer, "A=12345|B=2|C=3");
  EXPECT_FALSE(SetState_ParameterPChar(G.Buffer, sizeof G.Buffer, "A", "123456"));
  EXPECT_TRUE(SetState_RemoveParameter(G.Buffer, sizeof G.Buffer, "B"));
  EXPECT_STREQ(G.Buffer, "A=12345|C=3");
  EXPECT_TRUE(GuardIntact());

  // A buffer without an ending zero is read only up to its size.
  std::memcpy(G.Buffer, "K=xxxxxxxxxxxxxx", 16);
  EXPECT_FALSE(SetState_RemoveParameter(G.Buffer, sizeof G.Buffer, "Z")) << "no room for the zero";
  EXPECT_EQ(std::string_view(G.Buffer, 16), "K=xxxxxxxxxxxxxx");
  std::memcpy(G.Buffer, "K= xxxxxxxxxxxx ", 16);
  // Trimming the two blanks leaves 14 characters, so the zero now fits. The result is true
  // although there is no item Z: it tells that the text could be written back, not that something
  // was removed.
  EXPECT_TRUE(SetState_RemoveParameter(G.Buffer, sizeof G.Buffer, "Z"));
  EXPECT_STREQ(G.Buffer, "K=xxxxxxxxxxxx");
  EXPECT_TRUE(GuardIntact());

  char Value[4];
  // Four bytes take "abc" and its zero, but not "abcd".
  EXPECT_TRUE(GetState_ParameterPChar("A=abc|B=abcd", "A", Value, sizeof Value));
  EXPECT_STREQ(Value, "abc");
  EXPECT_FALSE(GetState_ParameterPChar("A=abc|B=abcd", "B", Value, sizeof Value));
  EXPECT_STREQ(Value, "") << "a value that does not fit is not cut";
  EXPECT_FALSE(GetState_ParameterPChar("A=abc", "A", nullptr, 10));

  TParameterList L;
  L.SetState_FromString("Name=value");
  char Small[8] = "old";
  // The text needs 11 bytes with its zero. A read that does not fit empties the target, whereas a
  // refused edit above kept the old text.
  EXPECT_FALSE(L.GetState(Small, sizeof Small));
  EXPECT_STREQ(Small, "");
  char Big[16];
  EXPECT_TRUE(L.GetState(Big, sizeof Big));
  EXPECT_STREQ(Big, "Name=value");
}

TEST(RtParam, RewritingFollowsTheFirstMatch) {
  char Buffer[64] = "A=1|A=2";
  // The first A is changed where it stands and the new value is trimmed; the second A stays as it
  // was.
  SetState_Parameter(Buffer, sizeof Buffer, "A", " 3 ");
  EXPECT_STREQ(Buffer, "A=3|A=2");
  SetState_RemoveParameter(Buffer, sizeof Buffer, "a");
  EXPECT_STREQ(Buffer, "A=2");
  char Empty[64] = "";
  SetState_Parameter(Empty, sizeof Empty, "N", "v");
  EXPECT_STREQ(Empty, "N=v");
  // Even a call that adds nothing rewrites the buffer: the blanks, the item without "=" and the
  // item without a name all go.
  char Normalised[64] = " X = 1 |junk|=y";
  EXPECT_TRUE(SetState_Parameter(Normalised, sizeof Normalised, "   ", "lost"));
  EXPECT_STREQ(Normalised, "X=1") << "rewritten, nothing gained";
  AnsiString S = "P=1";
  // An empty value is stored as a single blank.
  SetState_ParameterInString(S, "Q", "");
  EXPECT_EQ(S, "P=1|Q= ");
}

TEST(RtParam, EscapingOfBarsAndEqualSigns) {
  EXPECT_EQ(EncodeParameterString("a|b=c"), "a[]b{}c");
  EXPECT_EQ(DecodeParameterString("a[]b{}c"), "a|b=c");
  EXPECT_EQ(DecodeParameterString(EncodeParameterString("x[]y{}")), "x|y=") << "no escape for the escapes";
  const AnsiString Value = "a|b=c";
  char Buffer[64] = "";
  // Without the encoding the bar would end the value at "a", and "b=c" would be read as an item of
  // its own.
  SetState_Parameter(Buffer, sizeof Buffer, "Text", EncodeParameterString(Value));
  SetState_Parameter(Buffer, sizeof Buffer, "After", "1");
  AnsiString V;
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "Text", V));
  EXPECT_EQ(DecodeParameterString(V), Value);
  EXPECT_TRUE(GetState_ParameterValue(Buffer, "After", V));
  EXPECT_EQ(V, "1");
}

TEST(RtParam, CachedLookupsFromSeveralThreads) {
  constexpr int Threads = 4, Rounds = 2000;
  std::vector<std::thread> Workers;
  // Each thread counts its errors in its own element, so no lock is needed, and the totals are
  // read only after the joins.
  std::vector<int> Wrong(Threads, 0);
  for (int T = 0; T < Threads; ++T)
    Workers.emplace_back([T, &Wrong] {
      // Each thread uses a text with its own Id and length, so an answer taken from another
      // thread's text shows up as a wrong number. Own outlives the loop, which keeps the pointer
      // valid for every call.
      const AnsiString Own = "Id=" + std::to_string(T) + "|Pad=" + std::string(size_t(50 * T), 'p');
      for (int R = 0; R < Rounds; ++R) {
        AnsiString V;
        if (!GetState_ParameterValue(Own.c_str(), "Id", V) || V != std::to_string(T)) ++Wrong[size_t(T)];
      }
    });
  for (auto& W : Workers) W.join();
  for (int T = 0; T < Threads; ++T) EXPECT_EQ(Wrong[size_t(T)], 0) << T;
}

}  // namespace
}  // namespace qw
