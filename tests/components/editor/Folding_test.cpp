// Outlines: regions by indentation and by a parser's block counts, collapsing and the mapping of
// lines to shown rows, regions that follow edits, and the source's rule that the caret never
// stays hidden.
#include <gtest/gtest.h>

#include <algorithm>

#include "components/editor/EditSource.h"
#include "components/editor/Folding.h"
#include "components/editor/SyntaxParser.h"

namespace qw {
namespace {

using namespace ed;

/// "a(b,c)": regions as text, for short expectations.
std::string Show(const TFolding& F) {
  std::string R;
  for (const TOutline& O : F.Regions())
    R += (R.empty() ? "" : " ") + std::to_string(O.Start) + "-" + std::to_string(O.End) + (O.Collapsed ? "c" : "");
  return R;
}

TEST(Folding, RegionsByIndentation) {
  struct TCase {
    std::vector<Integer> Indents;  // -1: a blank line
    const char* Regions;
  } Cases[] = {
      {{0, 2, 2, 0}, "0-2"},
      {{0, 2, 4, 4, 2, 0}, "0-4 1-3"},
      {{0, 2, -1, 2, 0, 2}, "0-3 4-5"},  // a blank line inside a body does not end it
      {{0, 0, 0}, ""},
      {{2, 4, 0}, "0-1"},
  };
  for (const TCase& C : Cases) {
    TFolding F;
    F.Rebuild(Integer(C.Indents.size()), {}, [&](Integer L) { return C.Indents[size_t(L)]; });
    EXPECT_EQ(Show(F), C.Regions);
  }
}

TEST(Folding, RegionsByBlockCounts) {
  // Starts and ends per line; blocks that begin and end on one line make no region.
  std::vector<std::pair<Integer, Integer>> Counts = {{1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 0}};
  TFolding F;
  F.Rebuild(Integer(Counts.size()),
            [&](Integer L, Integer& S, Integer& E) {
              S = Counts[size_t(L)].first;
              E = Counts[size_t(L)].second;
            },
            {});
  EXPECT_EQ(Show(F), "0-5 2-3") << "an unclosed start at the end makes no region";
}

TEST(Folding, CollapsedRegionsHideTheirBodies) {
  TFolding F;
  std::vector<Integer> Indents = {0, 2, 4, 2, 0, 2, 2, 0};
  F.Rebuild(8, {}, [&](Integer L) { return Indents[size_t(L)]; });
  ASSERT_EQ(Show(F), "0-3 1-2 4-6");
  F.SetCollapsed(1, true);
  F.SetCollapsed(4, true);
  struct TRow {
    Integer Line, Row;
    bool Hidden;
  } Rows[] = {{0, 0, false}, {1, 1, false}, {2, 1, true}, {3, 2, false},
              {4, 3, false}, {5, 3, true},  {6, 3, true}, {7, 4, false}};
  for (const TRow& R : Rows) {
    EXPECT_EQ(F.IsHidden(R.Line), R.Hidden) << R.Line;
    EXPECT_EQ(F.RowOfLine(R.Line), R.Row) << R.Line;
    if (!R.Hidden) {
      EXPECT_EQ(F.LineOfRow(R.Row), R.Line) << R.Row;
    }
  }
  EXPECT_EQ(F.RowCount(8), 5);
  F.SetCollapsed(0, true);  // the outer region hides the inner one with it
  EXPECT_EQ(F.RowCount(8), 3);
  EXPECT_EQ(F.LineOfRow(1), 4);
  F.ExpandAll();
  EXPECT_EQ(F.RowCount(8), 8);
}

TEST(Folding, RegionsFollowLineEdits) {
  TFolding F;
  std::vector<Integer> Indents = {0, 2, 2, 0, 2, 0};
  F.Rebuild(6, {}, [&](Integer L) { return Indents[size_t(L)]; });
  F.SetCollapsed(3, true);
  F.LinesInserted(1, 2);
  EXPECT_EQ(Show(F), "0-4 5-6c");
  F.LinesRemoved(0, 1);  // the header of the first region goes, and the region with it
  EXPECT_EQ(Show(F), "4-5c");
  F.LinesRemoved(5, 1);  // the body of the second goes: nothing left to fold
  EXPECT_EQ(Show(F), "");
}

/// A parser that reports blocks between lines holding "{" and "}".
class TBraceParser : public TEasySyntaxParser {
public:
  using TEasySyntaxParser::TEasySyntaxParser;
  TEasyEditSource* Source = nullptr;
  Integer GetBlockStartCount() override { return Count('{'); }
  Integer GetBlockEndCount() override { return Count('}'); }

private:
  Integer Count(char C) {
    AnsiString Line = Source->LineText(CurrentLine);
    return Integer(std::count(Line.begin(), Line.end(), C));
  }
};

TEST(Folding, TheSourceAsksItsParserAndKeepsTheCaretShown) {
  TEasyEditSource S(nullptr);
  TBraceParser P(nullptr);
  P.Source = &S;
  S.SetParser(&P);
  S.SetText("a {\n b\n c {\n  d\n }\n}\ne");
  S.RebuildOutlines();
  EXPECT_EQ(Show(S.Folding()), "0-5 2-4");
  S.SetCaret({1, 3});
  S.SetOutlineCollapsed(2, true);
  EXPECT_EQ(S.Caret(), TPoint(0, 2)) << "the caret goes to the collapsed header";
  EXPECT_FALSE(S.IsLineVisible(3));
  S.SetCaret({0, 4});  // moving into a hidden line opens its region
  EXPECT_TRUE(S.IsLineVisible(4));
  EXPECT_EQ(Show(S.Folding()), "0-5 2-4");
  S.CollapseAllOutlines();
  EXPECT_EQ(S.Caret(), TPoint(0, 0));
  S.SetOptions(S.Options() - TSourceOptions{soAllowHiddenLines});
  EXPECT_TRUE(S.IsLineVisible(3)) << "outlining off shows every line";
}

}  // namespace
}  // namespace qw
