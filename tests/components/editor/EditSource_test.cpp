// The editor source: edits through the source with undo and redo (runs, groups, the save point and
// the modified flag), marks and bookmarks that follow their lines, notifications, line fetches into
// caller buffers, and loading and saving with line breaks.
#include <gtest/gtest.h>

#include <cstring>

#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Exceptions.h"
#include "components/editor/EditSource.h"
#include "components/editor/TextBuffer.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

std::unique_ptr<TEasyEditSource> Source(std::string_view Text) {
  auto S = std::make_unique<TEasyEditSource>(nullptr);
  S->LineBreak = "\n";
  S->SetText(Text);
  return S;
}

TEST(EditSource, TypingUndoesAsOneStepAndRedoesExactly) {
  auto S = Source("begin\nend");
  TPoint P{5, 0};
  S->SetCaret(P);
  for (char C : std::string("  x")) P = S->Type(P, std::string(1, C), false);
  S->SetCaret(P);
  EXPECT_EQ(S->Text(), "begin  x\nend");
  EXPECT_TRUE(S->Modified());
  S->Undo();
  EXPECT_EQ(S->Text(), "begin\nend");
  EXPECT_EQ(S->Caret(), TPoint(5, 0)) << "undo puts the caret where the step began";
  EXPECT_FALSE(S->Modified()) << "back at the text as it was loaded";
  S->Redo();
  EXPECT_EQ(S->Text(), "begin  x\nend");
  EXPECT_EQ(S->Caret(), TPoint(8, 0)) << "redo puts it where the step ended";
}

TEST(EditSource, GroupedReplacementsUndoAsOneStepAndRedoExactly) {
  // Replacements that change the length of the text, including across line breaks: undoing the
  // group must give back exactly the text before it, and redoing exactly the text after it.
  auto S = Source("a-a\nb-a-b\n-a-");
  AnsiString Before = S->Text();
  S->BeginUndoGroup();
  for (Integer Pos; (Pos = Integer(S->Text().find('a'))) != Integer(AnsiString::npos);)
    S->Replace(S->PointOf(Pos), S->PointOf(Pos + 1), "xyz\nq");
  S->EndUndoGroup();
  AnsiString After = S->Text();
  ASSERT_NE(After, Before);
  S->Undo();
  EXPECT_EQ(S->Text(), Before);
  EXPECT_FALSE(S->CanUndo()) << "the whole replacement was one step";
  S->Redo();
  EXPECT_EQ(S->Text(), After);
  S->Undo();
  S->Undo();  // nothing left: the text stays
  EXPECT_EQ(S->Text(), Before);
}

TEST(EditSource, SavePointDecidesTheModifiedFlag) {
  auto S = Source("x");
  std::vector<TEasyEditSourceStates> Told;
  S->AddChangeHook(TSourceChangeHook([&](TObject*, const TSourceChange& C) {
    if (C.Kind == ckStates) Told.push_back(C.States);
  }));
  S->Insert({1, 0}, "y");
  S->SetModified(false);
  EXPECT_FALSE(S->Modified());
  S->Insert({2, 0}, "z");
  EXPECT_TRUE(S->Modified());
  S->Undo();
  EXPECT_FALSE(S->Modified()) << "undo back to the save point";
  S->Undo();
  EXPECT_TRUE(S->Modified()) << "undo past it";
  Integer ModifiedReports = 0;
  for (auto St : Told) ModifiedReports += St.Contains(csModifiedChanged);
  EXPECT_EQ(ModifiedReports, 5) << "every change of the flag is told once";
}

TEST(EditSource, ReadOnlySourcesDoNotChange) {
  auto S = Source("abc");
  S->SetReadOnly(true);
  S->Insert({0, 0}, "x");
  S->Delete({0, 0}, {1, 0});
  S->Type({1, 0}, "q", false);
  S->SelectAll();
  S->DeleteSelection();
  EXPECT_EQ(S->Text(), "abc");
  EXPECT_FALSE(S->CanUndo());
}

TEST(EditSource, MarksAndBookmarksFollowTheirLines) {
  auto S = Source("zero\none\ntwo\nthree");
  S->AddLineStyle(2, 4);  // a breakpoint on "two"
  S->SetBookmark(3, {2, 2});
  S->Insert({0, 0}, "new\n");  // a line above: everything moves down
  EXPECT_TRUE(S->HasLineStyle(3, 4));
  TPoint B;
  ASSERT_TRUE(S->GetBookmark(3, B));
  EXPECT_EQ(B, TPoint(2, 3));
  S->Insert({0, 3}, "pushed\n");  // a break at the line's start pushes the line and its marks
  EXPECT_TRUE(S->HasLineStyle(4, 4));
  EXPECT_FALSE(S->HasLineStyle(3, 4));
  S->Delete({2, 4}, {1, 5});  // joining "two" with "three": the mark stays on the joined line
  EXPECT_EQ(S->LineText(4), "twhree");
  EXPECT_TRUE(S->HasLineStyle(4, 4));
  S->Delete({0, 3}, {0, 4});  // "pushed" and its break: the marked line moves up
  EXPECT_TRUE(S->HasLineStyle(3, 4));
  ASSERT_TRUE(S->GetBookmark(3, B));
  EXPECT_EQ(B, TPoint(2, 3));
  S->Insert({6, 3}, "\nlast");
  S->Delete({0, 3}, {0, 4});  // a whole line goes with its marks
  EXPECT_EQ(S->LineText(3), "last");
  EXPECT_FALSE(S->HasLineStyle(3, 4));
  EXPECT_EQ(S->BookmarkOnLine(3), 3) << "a bookmark in deleted text moves to where the text was";
}

TEST(EditSource, ErrorMarksMoveWithTheirTextAndGoWithANewText) {
  auto S = Source("begin\n  x := ;\nend");
  std::vector<std::pair<Integer, Integer>> Told;
  TSourceChangeHook Hook([&](TObject*, const TSourceChange& C) {
    if (C.Kind == ckMarks) Told.push_back({C.FirstLine, C.LastLine});
  });
  S->AddChangeHook(Hook);
  S->AddErrorMark({7, 1}, 1, "Expression expected");
  S->AddErrorMark({0, 2}, 0, "Unexpected end");  // an empty stretch still marks a character
  S->AddErrorMark({2, 9}, 3, "Past the end");    // a line beyond the text marks the last one
  EXPECT_EQ(Told, (std::vector<std::pair<Integer, Integer>>{{1, 1}, {2, 2}, {2, 2}}));
  ASSERT_EQ(S->ErrorMarks().size(), 3u);
  EXPECT_EQ(S->ErrorMarks()[1].Length, 1);
  EXPECT_EQ(S->ErrorMarks()[2].Pos, TPoint(2, 2));
  S->Insert({0, 0}, "// unit\n");
  S->Insert({2, 2}, "y");  // before the mark on its line: the mark moves right
  ASSERT_NE(S->ErrorMarkAt({8, 2}), nullptr);
  EXPECT_EQ(S->ErrorMarkAt({8, 2})->Message, "Expression expected");
  EXPECT_EQ(S->ErrorMarkAt({7, 2}), nullptr);
  EXPECT_EQ(S->ErrorMarkAt({9, 2}), nullptr);
  EXPECT_EQ(S->ErrorMarkAt({3, 3})->Message, "Past the end") << "the last added mark of a place wins";
  Told.clear();
  S->ClearErrorMarks();
  EXPECT_TRUE(S->ErrorMarks().empty());
  EXPECT_EQ(Told, (std::vector<std::pair<Integer, Integer>>{{2, 3}})) << "one repaint of the lines they were on";
  S->AddErrorMark({0, 1}, 2, "gone");
  S->SetText("other");
  EXPECT_TRUE(S->ErrorMarks().empty()) << "a new text has no errors of the old one";
  S->RemoveChangeHook(Hook);
}

TEST(EditSource, LineFetchesNeverWritePastTheCallersBuffer) {
  auto S = Source("a long line of text\nxy");
  struct TCase {
    Integer Line, Size, Result;
    const char* Text;
  } Cases[] = {
      {0, 64, 19, "a long line of text"},
      {0, 7, 6, "a long"},    // cut to the buffer, ended with a zero
      {1, 3, 2, "xy"},        // just fits
      {1, 1, 0, ""},          // room for the zero only
      {0, 0, -1, nullptr},    // no room at all: untouched
      {-1, 64, -1, nullptr},  // no such line: untouched
      {2, 64, -1, nullptr},
  };
  for (const TCase& C : Cases) {
    char Buf[80];
    std::memset(Buf, '#', sizeof Buf);
    EXPECT_EQ(S->GetLineText(C.Line, Buf, C.Size), C.Result) << C.Line << "/" << C.Size;
    if (C.Text) EXPECT_STREQ(Buf, C.Text);
    else EXPECT_EQ(Buf[0], '#');
    for (Integer I = std::max(C.Size, 0); I < Integer(sizeof Buf); ++I) ASSERT_EQ(Buf[I], '#') << "byte " << I;
  }
}

TEST(EditSource, LoadAndSaveKeepTheLines) {
  test::TTempFolder Dir;
  struct TCase {
    const char* File;
    const char* Break;
    const char* Saved;
  } Cases[] = {
      {"a\r\nb\r\n", "\r\n", "a\r\nb\r\n"},
      {"a\nb", "\r\n", "a\r\nb"},
      {"a\rb\n", "\n", "a\nb\n"},
      {"", "\n", ""},
  };
  for (const TCase& C : Cases) {
    std::string Path = Dir.Path("f.txt");
    {
      TFileStream F(Path, fmCreate);
      F.WriteBuffer(C.File, Integer(std::strlen(C.File)));
    }
    TEasyEditSource S(nullptr);
    S.LineBreak = C.Break;
    S.LoadFromFile(Path);
    S.SaveToFile(Path);
    TEasyEditSource Again(nullptr);
    Again.LoadFromFile(Path);
    EXPECT_EQ(S.LineCount(), Again.LineCount()) << C.File;
    for (Integer L = 0; L < S.LineCount(); ++L) EXPECT_EQ(S.LineText(L), Again.LineText(L));
    TFileStream F(Path, fmOpenRead);
    std::string Bytes(size_t(F.Size()), '\0');
    if (!Bytes.empty()) F.ReadBuffer(Bytes.data(), Integer(Bytes.size()));
    EXPECT_EQ(Bytes, C.Saved);
  }
}

TEST(EditSource, WatchersHearTextChangesWithTheirLines) {
  auto S = Source("one\ntwo\nthree");
  std::vector<TSourceChange> Seen;
  TSourceChangeHook Hook([&](TObject*, const TSourceChange& C) {
    if (C.Kind == ckText) Seen.push_back(C);
  });
  S->AddChangeHook(Hook);
  S->Insert({1, 1}, "x\ny");
  S->Delete({0, 0}, {0, 1});
  S->RemoveChangeHook(Hook);
  S->Insert({0, 0}, "unheard");
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].FirstLine, 1);
  EXPECT_EQ(Seen[0].LastLine, 2);
  EXPECT_EQ(Seen[0].LinesDelta, 1);
  EXPECT_EQ(Seen[1].FirstLine, 0);
  EXPECT_EQ(Seen[1].LinesDelta, -1);
}

TEST(EditSource, ColumnSelectionCoversCellsOnEveryLine) {
  auto S = Source("a\tbcdef\nabcdefgh\nab");
  S->SetTabStops("4");
  S->SetSelection({2, 1}, {6, 2}, selColumn);  // cells 2..6 of lines 1 and 2 ("ab" is short)
  EXPECT_EQ(S->SelText(), "cdef\n");
  S->SetSelection({1, 0}, {4, 1}, selColumn);  // cells 1..4: the tab covers cells 1 to 3
  EXPECT_EQ(S->SelText(), "\t\nbcd");
  S->DeleteSelection();
  EXPECT_EQ(S->Text(), "abcdef\naefgh\nab");
}

TEST(EditSource, LinesAsAStringListEditThroughTheSource) {
  auto S = Source("one\ntwo");
  TStrings* L = S->Lines();
  EXPECT_EQ(L->Count(), 2);
  EXPECT_EQ(L->Strings(1), "two");
  L->SetStrings(0, "ONE");
  L->Insert(1, "middle");
  L->Add("last");
  L->Delete(0);
  EXPECT_EQ(S->Text(), "middle\ntwo\nlast");
  EXPECT_TRUE(S->CanUndo()) << "changes through the list are undone like any other";
  EXPECT_THROW(L->Strings(7), EStringListError);
  L->SetText("a\r\nb");
  EXPECT_EQ(S->LineCount(), 2);
}

}  // namespace
}  // namespace qw
