// The buffer under the editor: gap buffer edits at the edges, the line index after every kind of
// edit (against a plain string as the model), loading with line-break and encoding rules, and the
// undo history's runs, groups and save point.
#include <gtest/gtest.h>

#include <random>

#include "components/editor/TextBuffer.h"

namespace qw::ed {
namespace {

/// Line starts of a plain string, as the index must answer them.
std::vector<Integer> StartsOf(const std::string& S) {
  // The list starts with 0, so an empty string still has one line. A break at the very end opens
  // one more, empty line: "a\n" gives 0 and 2.
  std::vector<Integer> R{0};
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == '\n') R.push_back(Integer(I + 1));
  return R;
}

// Compares the buffer with the model through its text, line count, line starts and ends, and the
// line of every position, including the one just past the last byte. A failed assertion leaves
// only this helper, so the calling test carries on.
void ExpectMatches(const TEditBuffer& B, const std::string& Model, const std::string& Why) {
  ASSERT_EQ(B.Text(0, B.Length()), Model) << Why;
  std::vector<Integer> Starts = StartsOf(Model);
  ASSERT_EQ(B.LineCount(), Integer(Starts.size())) << Why;
  for (Integer L = 0; L < B.LineCount(); ++L) {
    ASSERT_EQ(B.LineStart(L), Starts[size_t(L)]) << Why << ", line " << L;
    // A line ends at its break, not after it; the last line has no break and ends with the text.
    Integer End = L + 1 < B.LineCount() ? Starts[size_t(L) + 1] - 1 : Integer(Model.size());
    ASSERT_EQ(B.LineEnd(L), End) << Why << ", line " << L;
  }
  for (Integer P = 0; P <= Integer(Model.size()); ++P) {
    Integer Want = Integer(std::upper_bound(Starts.begin(), Starts.end(), P) - Starts.begin()) - 1;
    ASSERT_EQ(B.LineOf(P), Want) << Why << ", position " << P;
  }
}

// Insert selects the operation: an insertion uses Pos and Text, a deletion Pos and Count.
struct TEditCase {
  const char* Name;
  const char* Start;
  bool Insert;
  Integer Pos;
  const char* Text;  // inserted text
  Integer Count;     // deleted bytes
  const char* Result;
};

// Breaks before, at and after the edited place are covered separately, because starts behind an
// edit must shift and deleted ones must go. Deleting 5 bytes at 1 from "ab\ncd\nef" removes both
// breaks and leaves "aef", so the starts 0, 3, 6 shrink to 0 alone.
TEST(TextBuffer, EditsAtTheEdgesKeepTheLineIndex) {
  const TEditCase Cases[] = {
      {"insert into empty", "", true, 0, "abc", 0, "abc"},
      {"insert a break into empty", "", true, 0, "\n", 0, "\n"},
      {"insert at start", "a\nb", true, 0, "x\n", 0, "x\na\nb"},
      {"insert at end", "a\nb", true, 3, "\nc", 0, "a\nb\nc"},
      {"insert before a break", "a\nb", true, 1, "z", 0, "az\nb"},
      {"insert after a break", "a\nb", true, 2, "z\n", 0, "a\nz\nb"},
      {"insert many lines mid-line", "abc", true, 1, "1\n2\n3\n", 0, "a1\n2\n3\nbc"},
      {"delete everything", "a\nb\nc", false, 0, "", 5, ""},
      {"delete first line with its break", "a\nb\nc", false, 0, "", 2, "b\nc"},
      {"delete last break", "a\nb\n", false, 3, "", 1, "a\nb"},
      {"delete joining three lines", "ab\ncd\nef", false, 1, "", 5, "aef"},
      {"delete inside a line", "abcdef", false, 2, "", 2, "abef"},
  };
  for (const TEditCase& C : Cases) {
    TEditBuffer B;
    B.SetText(C.Start);
    if (C.Insert) B.Insert(C.Pos, C.Text);
    else B.Delete(C.Pos, C.Count);
    ExpectMatches(B, C.Result, C.Name);
  }
}

TEST(TextBuffer, RandomEditsAgreeWithAPlainString) {
  // A fixed seed: edits cluster around a moving point (typing) and jump now and then, so that the
  // pending shift of the index moves forward, back and far.
  std::mt19937 Rng(12345);
  TEditBuffer B;
  std::string Model;
  const char* Pieces[] = {"x", "\n", "ab", "a\nb", "\n\n", "line\n", "tail"};
  Integer Cursor = 0;
  for (int Step = 0; Step < 3000; ++Step) {
    // One step in ten jumps anywhere, the end of the text included; the remainder goes up to the
    // size itself.
    if (Rng() % 10 == 0) Cursor = Model.empty() ? 0 : Integer(Rng() % (Model.size() + 1));
    Cursor = std::min<Integer>(Cursor, Integer(Model.size()));
    // About two steps in three insert, so the text tends to grow; an empty text leaves nothing to
    // delete.
    if (Rng() % 3 != 0 || Model.empty()) {
      std::string T = Pieces[Rng() % std::size(Pieces)];
      B.Insert(Cursor, T);
      Model.insert(size_t(Cursor), T);
      // The point moves behind the inserted piece, as a caret does in typing; after a deletion it
      // stays where it is.
      Cursor += Integer(T.size());
    } else {
      Integer N = std::min<Integer>(Integer(Rng() % 5 + 1), Integer(Model.size()) - Cursor);
      // At the end of the text there is nothing to delete, so this step only sends the point back
      // to the start.
      if (N <= 0) {
        Cursor = 0;
        continue;
      }
      B.Delete(Cursor, N);
      Model.erase(size_t(Cursor), size_t(N));
    }
    // The full comparison visits every position, so it runs only now and then, and once more after
    // the loop.
    if (Step % 97 == 0) ExpectMatches(B, Model, "step " + std::to_string(Step));
  }
  ExpectMatches(B, Model, "the end");
}

// A CR LF pair is one break and a CR by itself is another, so "a\r\n\rb\n" has two breaks between
// a and b. The bytes FC DF are not valid UTF-8 and are read as Windows-1252, which makes the text
// two bytes longer than its source.
TEST(TextBuffer, LoadingNormalisesLineBreaksAndEncoding) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Text;
  } Cases[] = {
      {"CR LF", "a\r\nb\r\n", "a\nb\n"},
      {"lone CR", "a\rb", "a\nb"},
      {"mixed", "a\r\n\rb\n", "a\n\nb\n"},
      {"byte-order mark dropped", "\xEF\xBB\xBFx", "x"},
      {"UTF-8 kept", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"Windows-1252 read as such", "gr\xFC\xDF", "gr\xC3\xBC\xC3\x9F"},
  };
  for (const TCase& C : Cases) {
    TEditBuffer B;
    // The block is larger than the data, so the true length is passed to Adopt separately. Moving
    // the block in gives up the test's ownership of it.
    TBlock<char> Data = NewBlock<char>(C.Bytes.size() + 16);
    std::memcpy(Data.get(), C.Bytes.data(), C.Bytes.size());
    B.Adopt(std::move(Data), Integer(C.Bytes.size()));
    ExpectMatches(B, C.Text, C.Name);
  }
}

TEST(TextBuffer, StylesFollowTheTextAndNewTextIsUnstyled) {
  TEditBuffer B;
  B.SetText("abcd");
  const Byte S[] = {1, 2, 3, 4};
  B.SetStyles(0, S, 4);
  B.Insert(2, "xy");
  B.Delete(0, 1);
  // The insertion turns the styles 1 2 3 4 into 1 2 0 0 3 4, and deleting the first byte takes its
  // style along, leaving 2 0 0 3 4.
  Byte Out[5];
  B.GetStyles(Out, 0, 5);
  EXPECT_EQ(std::vector<Byte>(Out, Out + 5), (std::vector<Byte>{2, 0, 0, 3, 4}));
}

// ---- Undo history

TCaretState At(Integer X) { return {{X, 0}, {X, 0}, 0}; }

TEST(UndoHistory, TypingRunsMergeUntilSomethingBreaksThem) {
  TUndoHistory U;
  U.Record({true, 0, "a"}, At(0), TMergeKind::Typing);
  U.Record({true, 1, "b"}, At(1), TMergeKind::Typing);
  U.Record({true, 2, "c"}, At(2), TMergeKind::Typing);
  EXPECT_EQ(U.UndoCount(), 1) << "one run";
  // The run so far covers positions 0 to 2 and could only continue at 3.
  U.Record({true, 7, "d"}, At(7), TMergeKind::Typing);
  EXPECT_EQ(U.UndoCount(), 2) << "typing elsewhere starts a run";
  U.Record({true, 8, "\n"}, At(8), TMergeKind::Typing);
  EXPECT_EQ(U.UndoCount(), 3) << "a line break ends a run";
  U.SetSavePoint();
  U.Record({true, 9, "e"}, At(9), TMergeKind::Typing);
  EXPECT_EQ(U.UndoCount(), 4) << "nothing merges across the save point";
  // The first field is false for a deletion, and the position is where the deleted text began. The
  // change of kind also starts a new step.
  U.Record({false, 8, "x"}, At(9), TMergeKind::DeleteLeft);
  U.Record({false, 7, "y"}, At(8), TMergeKind::DeleteLeft);
  EXPECT_EQ(U.UndoCount(), 5) << "backspaces merge";
  const TUndoStep& S = U.Undo();
  ASSERT_EQ(S.Actions.size(), 1u);
  // The second backspace removed the byte before the first, so the merged action starts at 7 and
  // its text reads in document order, "yx".
  EXPECT_EQ(S.Actions[0].Pos, 7);
  EXPECT_EQ(S.Actions[0].Text, "yx");
}

TEST(UndoHistory, MergingOffAndGroups) {
  TUndoHistory U;
  U.MergeRuns = false;
  U.Record({true, 0, "a"}, At(0), TMergeKind::Typing);
  U.Record({true, 1, "b"}, At(1), TMergeKind::Typing);
  EXPECT_EQ(U.UndoCount(), 2);
  U.BeginGroup();
  U.Record({false, 0, "a"}, At(2));
  U.BeginGroup();
  U.Record({true, 0, "Q"}, At(2));
  U.EndGroup();
  // The inner EndGroup must not close the outer group; this record still joins it, which gives the
  // step its three actions.
  U.Record({true, 1, "R"}, At(2));
  U.EndGroup();
  EXPECT_EQ(U.UndoCount(), 3) << "nested groups are one step";
  EXPECT_EQ(U.Undo().Actions.size(), 3u);
}

TEST(UndoHistory, SavePointAndRedo) {
  TUndoHistory U;
  EXPECT_TRUE(U.AtSavePoint());
  U.Record({true, 0, "a"}, At(0));
  U.Record({true, 1, "b"}, At(1));
  EXPECT_FALSE(U.AtSavePoint());
  U.SetSavePoint();
  U.Undo();
  EXPECT_FALSE(U.AtSavePoint());
  U.Redo();
  EXPECT_TRUE(U.AtSavePoint()) << "redo returns to the saved text";
  U.Undo();
  // Recorded in place of the undone "b". The save point was set after "b", so no undo or redo can
  // lead back to it.
  U.Record({true, 1, "c"}, At(1));
  EXPECT_FALSE(U.CanRedo()) << "a new change drops the redo steps";
  U.Undo();
  EXPECT_FALSE(U.AtSavePoint()) << "the saved state is no longer reachable";
  // A new history counts as being at its save point, as the first check shows, so an emptied one
  // must not be mistaken for that.
  U.Clear(false);
  EXPECT_FALSE(U.AtSavePoint()) << "clearing a modified text keeps it modified";
}

}  // namespace
}  // namespace qw::ed
