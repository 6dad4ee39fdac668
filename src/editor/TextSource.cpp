// The editor window's source and its brackets manager.
#include "editor/TextSource.h"

#include <algorithm>

#include "base/Strings.h"
#include "components/editor/Search.h"
#include "components/editor/SyntaxParser.h"
#include "editor/GotoLine.h"

namespace qw {

QW_CLASS_IMPL(TTextSource, "TextSource")

namespace {

bool Before(TPoint A, TPoint B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }
// {-1, -1} stands for "no position" throughout the pair search.
bool Valid(TPoint P) { return P.X >= 0 && P.Y >= 0; }

// The row is the bracket kind, and kind K belongs to the option bit 1 << K: row 2, the square
// brackets, goes with bkSquare = 4.
constexpr char cBrackets[4][2] = {{'{', '}'}, {'(', ')'}, {'[', ']'}, {'<', '>'}};

}  // namespace

char OpeningBracketOf(Integer Kind) { return cBrackets[Kind][0]; }
char ClosingBracketOf(Integer Kind) { return cBrackets[Kind][1]; }

// ---- TBracketsList

void TBracketsList::Add(const TBracketItem& Item) {
  TPoint At{Item.Column, Item.Line};
  // The insertion point keeps the list sorted, which the binary search relies on. An item already
  // at that position is not replaced, so a line must be removed before it is scanned again.
  FItems.insert(FItems.begin() + IndexOfFirstAtOrAfter(At), Item);
}

void TBracketsList::RemoveLines(Integer First, Integer Last) {
  std::erase_if(FItems, [&](const TBracketItem& I) { return I.Line >= First && I.Line <= Last; });
}

Integer TBracketsList::IndexOfFirstAtOrAfter(TPoint Pos) const {
  auto It = std::lower_bound(FItems.begin(), FItems.end(), Pos, [](const TBracketItem& I, TPoint P) {
    return Before({I.Column, I.Line}, P);
  });
  return Integer(It - FItems.begin());
}

Integer TBracketsList::IndexAt(TPoint Pos) const {
  Integer I = IndexOfFirstAtOrAfter(Pos);
  return I < Count() && FItems[size_t(I)].Column == Pos.X && FItems[size_t(I)].Line == Pos.Y ? I : -1;
}

// ---- TBracketsManager

TBracketsManager::TBracketsManager(TTextSource* Source, Byte Kinds) : FSource(Source) {
  // Fills the character sets only. The lists stay empty until UpdateBracketLists runs.
  for (Integer K = 0; K < 4; ++K)
    if (Kinds & (1 << K)) {
      FAll.Include(OpeningBracketOf(K));
      FAll.Include(ClosingBracketOf(K));
      FOpening.Include(OpeningBracketOf(K));
    }
}

void TBracketsManager::UpdateBracketLists(Integer FirstLine, Integer LastLine, Byte Kinds) {
  if (!FSource->Parser()) return;
  LastLine = std::min(LastLine, FSource->LineCount() - 1);
  for (Integer K = 0; K < 4; ++K) {
    if (!(Kinds & (1 << K))) continue;
    TBracketsList& List = FLists[size_t(K)];
    List.RemoveLines(FirstLine, LastLine);
    const char Open = OpeningBracketOf(K), Close = ClosingBracketOf(K);
    for (Integer Line = std::max(FirstLine, 0); Line <= LastLine; ++Line) {
      const AnsiString Text = FSource->LineText(Line);
      // The stack starts empty for every line, so brackets pair up within a line only. In "}
      // {a{b}" the closer at column 0 finds no opener, the one at 6 takes the opener at 4, and the
      // opener at 2 is left over: the list gets 0 and 2.
      std::vector<Integer> Stack;
      for (Integer Col = 0; Col < Integer(Text.size()); ++Col) {
        const char C = Text[size_t(Col)];
        if ((C != Open && C != Close) || IsInStringOrComment(FSource, Col + 1, Line)) continue;
        if (C == Open) Stack.push_back(Col);
        else if (!Stack.empty()) Stack.pop_back();
        else List.Add({Col, Line, false});
      }
      for (Integer Col : Stack) List.Add({Col, Line, true});
    }
  }
}

// Pairs that close on their own line are not in the list and are found by scanning the text; pairs
// across lines come from the list.
void TBracketsManager::FindEnclosingPair(const TBracketsList& List, TPoint Position, char Close, char Open,
                                         TPoint& BestOpen, TPoint& BestClose) {
  const Integer Line = Position.Y;
  const AnsiString Text = Line >= 0 && Line < FSource->LineCount() ? FSource->LineText(Line) : AnsiString();
  const Integer Length = Integer(Text.size());
  auto Skipped = [&](Integer Col) { return IsInStringOrComment(FSource, Col + 1, Line); };

  // Backward on the line for the opener.
  Integer C = -1;
  // Position lies between characters, so the scan starts at the one before it. Depth counts
  // closers still waiting for an opener: in "(a(b)c" from column 6 the inner pair cancels out and
  // C becomes 0.
  for (Integer Col = std::min(Position.X - 1, Length - 1), Depth = 0; Col >= 0; --Col) {
    const char Ch = Text[size_t(Col)];
    if ((Ch != Open && Ch != Close) || Skipped(Col)) continue;
    if (Ch == Close) ++Depth;
    else if (Depth == 0) {
      C = Col;
      break;
    } else --Depth;
  }

  Integer I;
  // An opener found in the list has no partner on its line, so the list search goes on from it.
  // One that is not listed gives -1 and is matched by the forward scan.
  if (C >= 0) I = List.IndexAt({C, Line});
  else {
    const Integer N = List.IndexOfFirstAtOrAfter(Position);
    // With no unmatched bracket at or after Position there can be no closer on a later line, so
    // the list search is skipped.
    I = N == List.Count() ? -1 : N - 1;
  }

  TPoint CandOpen{-1, -1}, CandClose{-1, -1};
  if (I < 0 && C >= 0) {
    // Forward on the line for the closer.
    for (Integer Col = std::max(Position.X, 0), Depth = 0; Col < Length; ++Col) {
      const char Ch = Text[size_t(Col)];
      if ((Ch != Open && Ch != Close) || Skipped(Col)) continue;
      if (Ch == Open) ++Depth;
      else if (Depth == 0) {
        CandOpen = {C, Line};
        CandClose = {Col, Line};
        break;
      } else --Depth;
    }
  }
  // An opener left open on its line: its closer lies on a later line of the list.
  for (Integer J = I; J >= 0 && !Valid(CandOpen); --J) {
    const TBracketItem& Item = List[J];
    if (!Item.Opening) continue;
    // Openers met on the way each use up one closer. After the opener, the items "open, close,
    // close" make the second closer the partner.
    Integer Extra = 0, Closers = 0;
    for (Integer K = List.IndexOfFirstAtOrAfter({Item.Column + 1, Item.Line}); K < List.Count(); ++K) {
      if (List[K].Opening) {
        ++Extra;
        continue;
      }
      if (Closers < Extra) {
        ++Closers;
        continue;
      }
      const TPoint Closer{List[K].Column, List[K].Line};
      // A pair that ends before Position does not enclose it; the outer loop then tries an earlier
      // opener.
      if (!Before(Closer, Position)) {
        CandOpen = {Item.Column, Item.Line};
        CandClose = Closer;
      }
      break;
    }
  }
  if (!Valid(CandOpen) || !Valid(CandClose)) return;
  // The innermost pair wins.
  if (!Valid(BestOpen) || !Valid(BestClose) || (!Before(CandOpen, BestOpen) && Before(CandClose, BestClose))) {
    BestOpen = CandOpen;
    BestClose = CandClose;
  }
}

bool TBracketsManager::FindBracketPairAtCaret(TPoint& Open, TPoint& Close) {
  TPoint Caret = FSource->Caret();
  const AnsiString Text = FSource->LineText(Caret.Y);
  if (Caret.X < 1 || Caret.X > Integer(Text.size())) return false;
  const char Ch = Text[size_t(Caret.X - 1)];
  Integer Kind = -1;
  for (Integer K = 0; K < 4; ++K)
    if (Ch == OpeningBracketOf(K) || Ch == ClosingBracketOf(K)) Kind = K;
  if (Kind < 0) return false;
  Open = Close = {-1, -1};
  // A closing bracket is found as the end of its pair.
  if (!FOpening.Contains(Ch)) --Caret.X;
  // In "(a)" with the caret at 3, the step back to 2 puts the closer after the position, so the
  // pair is 0 and 2.
  FindEnclosingPair(FLists[size_t(Kind)], Caret, ClosingBracketOf(Kind), OpeningBracketOf(Kind), Open, Close);
  return Valid(Open) && Valid(Close);
}

// ---- TTextSource

TTextSource::TTextSource(TComponent* AOwner) : TEasyEditSource(AOwner) {
  TEasySearchSettings& S = *SearchSettings();
  S.ShowNotFound = true;
  S.InReplace = false;
  S.Direction = sdForward;
  S.Scope = ssGlobal;
  S.Origin = soFromCursor;
  S.WrapSearch = false;
  WordDelimiters = DefaultWordDelimiters();
  SetTabStops("4,8");
  AddChangeHook(TSourceChangeHook(&TTextSource::SourceChangedHook, this));
}

// Takes out the hook the constructor added; the source would otherwise keep a callback into a
// destroyed object.
TTextSource::~TTextSource() { RemoveChangeHook(TSourceChangeHook(&TTextSource::SourceChangedHook, this)); }

TBracketsManager& TTextSource::BracketsManager() {
  if (!FBrackets) FBrackets = std::make_unique<TBracketsManager>(this, GetBracketOptions());
  return *FBrackets;
}

void TTextSource::UpdateBrackets(Integer FirstLine, Integer LastLine) {
  BracketsManager().UpdateBracketLists(FirstLine, LastLine, GetBracketOptions());
}

void TTextSource::SourceChangedHook(TObject*, const TSourceChange& Change) {
  if (Change.Kind == ckText || Change.Kind == ckReset) {
    // The old range is dropped at the next text change, not when the states are told, so that the
    // pane can still read it while it handles them.
    if (FStatesTold) {
      FFirstChanged = 2147483647;
      FLastChanged = -1;
      FStatesTold = false;
    }
    const bool Whole = Change.Kind == ckReset;
    FFirstChanged = std::min(FFirstChanged, Whole ? 0 : Change.FirstLine);
    FLastChanged = std::max(FLastChanged, Whole || Change.LinesDelta != 0 ? LineCount() - 1 : Change.LastLine);
    return;
  }
  // The scan skips strings and comments by their style, so it waits for the new styles and does
  // not run on the text change.
  if (Change.Kind == ckStyles) {
    UpdateBrackets(Change.FirstLine, Change.LastLine);
    return;
  }
  if (Change.Kind != ckStates) return;
  FStatesTold = true;
  if (Change.States.Contains(csModifiedChanged) && UpdateCount() == 0) OnModifiedChanged(this);
}

// ---- Go to line, strings and comments

bool GoToLineIndex(TEasyEditSource* Source, Integer Line) {
  if (Line < 0 || Line >= Source->LineCount()) return false;
  Source->SetCaret({Source->Caret().X, Line});
  return true;
}

void GoToLineWithDialog(TEasyEditSource* Source) {
  Integer Line = Source->Caret().Y;
  while (ShowGotoLineDialog(Source, Line))
    if (GoToLineIndex(Source, Line)) return;
}

bool IsInStringOrComment(TEasyEditSource* Source, Integer Column, Integer Line) {
  TEasySyntaxParser* Parser = Source->Parser();
  // Without a parser nothing counts as a string or comment. Column 0, the caret at the start of a
  // line, has no character before it.
  if (!Parser || Column < 1) return false;
  const AnsiString Name = Parser->StyleName(Source->StyleAt({Column - 1, Line}));
  return SameText(Name, "tstring") || SameText(Name, "tcomment");
}

}  // namespace qw
