// Outlines: finding the regions, collapsing them, and mapping lines to shown rows.
#include "components/editor/Folding.h"

#include <algorithm>

namespace qw::ed {

// Keeps foldable regions sorted by start line and derives from them a merged list of hidden line
// spans. Rebuild finds regions from block counts or indentation; the line and row queries then
// read only the spans, by binary search. Any change to a region or its collapsed flag must
// therefore end in UpdateSpans, or the rows shown no longer match the regions. Between rebuilds,
// LinesInserted and LinesRemoved keep the regions in step with edits.
void TFolding::Clear() {
  FRegions.clear();
  FSpans.clear();
}

void TFolding::Rebuild(Integer LineCount, const TBlockCounts& Counts, const TIndentOf& Indent) {
  std::vector<Integer> Collapsed;
  // FRegions is sorted by start, so this list comes out ascending, as the binary_search below
  // needs.
  for (const TOutline& R : FRegions)
    if (R.Collapsed) Collapsed.push_back(R.Start);
  FRegions.clear();
  Integer Starts = -1, Ends = 0;
  if (LineCount > 0 && Counts) Counts(0, Starts, Ends);
  if (Starts >= 0) {
    std::vector<Integer> Open;
    for (Integer L = 0; L < LineCount; ++L) {
      if (L > 0) Counts(L, Starts, Ends);
      Starts = std::max(Starts, 0);
      Ends = std::max(Ends, 0);
      Integer Same = std::min(Starts, Ends);  // a block that begins and ends on one line
      // Only the surplus counts: one start and one end on a line leave Open as it was, while one
      // start and two ends close one block. Ends without an open block are ignored.
      for (Integer I = Same; I < Ends && !Open.empty(); ++I) {
        Integer S = Open.back();
        Open.pop_back();
        if (L > S) FRegions.push_back({S, L, false});
      }
      for (Integer I = Same; I < Starts; ++I) Open.push_back(L);
    }
  } else {
    // By indentation: a line followed by more deeply indented lines heads a region that runs to
    // the last of them.
    std::vector<std::pair<Integer, Integer>> Open;  // (indent, header line)
    Integer PrevLine = -1, PrevIndent = 0;
    for (Integer L = 0; L < LineCount; ++L) {
      Integer I = Indent(L);
      if (I < 0) continue;
      if (PrevLine >= 0 && I > PrevIndent) {
        Open.emplace_back(PrevIndent, PrevLine);
      } else {
        while (!Open.empty() && Open.back().first >= I) {
          FRegions.push_back({Open.back().second, PrevLine, false});
          Open.pop_back();
        }
      }
      PrevLine = L;
      PrevIndent = I;
    }
    while (!Open.empty()) {
      FRegions.push_back({Open.back().second, PrevLine, false});
      Open.pop_back();
    }
  }
  // Regions were added as they closed, inner ones first. RegionAt, RegionHolding and UpdateSpans
  // need them by start, the longer first on a tie.
  std::sort(FRegions.begin(), FRegions.end(), [](const TOutline& A, const TOutline& B) {
    return A.Start != B.Start ? A.Start < B.Start : A.End > B.End;
  });
  for (TOutline& R : FRegions) R.Collapsed = std::binary_search(Collapsed.begin(), Collapsed.end(), R.Start);
  UpdateSpans();
}

const TOutline* TFolding::RegionAt(Integer Line) const {
  auto It = std::lower_bound(FRegions.begin(), FRegions.end(), Line,
                             [](const TOutline& R, Integer L) { return R.Start < L; });
  return It != FRegions.end() && It->Start == Line ? &*It : nullptr;
}

const TOutline* TFolding::RegionHolding(Integer Line) const {
  const TOutline* Best = nullptr;
  for (const TOutline& R : FRegions) {
    if (R.Start > Line) break;
    if (R.End >= Line) Best = &R;  // later ones start later: inner
  }
  return Best;
}

// Only the flag changes, never Start or End, so the sort order holds. The result is true even if
// the region was already in that state.
bool TFolding::SetCollapsed(Integer Line, bool Collapsed) {
  auto* R = const_cast<TOutline*>(RegionAt(Line));
  if (!R) return false;
  if (R->Collapsed != Collapsed) {
    R->Collapsed = Collapsed;
    UpdateSpans();
  }
  return true;
}

void TFolding::CollapseAll() {
  for (TOutline& R : FRegions) R.Collapsed = true;
  UpdateSpans();
}

void TFolding::ExpandAll() {
  for (TOutline& R : FRegions) R.Collapsed = false;
  UpdateSpans();
}

void TFolding::UpdateSpans() {
  FSpans.clear();
  Integer Hidden = 0;
  for (const TOutline& R : FRegions) {
    if (!R.Collapsed || R.End <= R.Start) continue;
    Integer First = R.Start + 1, Last = R.End;
    // Collapsed 2..10 gives the span 3..10; a collapsed 10..14 has its header in there and
    // stretches it to 3..14. A region starting at 11 keeps a visible header, so two spans never
    // touch.
    if (!FSpans.empty() && R.Start <= FSpans.back().Last) {  // its header is hidden already
      if (Last > FSpans.back().Last) {
        Hidden += Last - FSpans.back().Last;
        FSpans.back().Last = Last;
      }
      continue;
    }
    FSpans.push_back({First, Last, Hidden});
    Hidden += Last - First + 1;
  }
}

namespace {

/// The last span starting at or before Line, or -1.
template <class S>
Integer SpanBefore(const std::vector<S>& Spans, Integer Line) {
  auto It = std::upper_bound(Spans.begin(), Spans.end(), Line, [](Integer L, const S& Sp) { return L < Sp.First; });
  return Integer(It - Spans.begin()) - 1;
}

}  // namespace

bool TFolding::IsHidden(Integer Line) const {
  Integer K = SpanBefore(FSpans, Line);
  return K >= 0 && Line <= FSpans[size_t(K)].Last;
}

Integer TFolding::VisibleLine(Integer Line) const {
  Integer K = SpanBefore(FSpans, Line);
  // Spans never touch, so the line before First is itself visible.
  return K >= 0 && Line <= FSpans[size_t(K)].Last ? FSpans[size_t(K)].First - 1 : Line;
}

Integer TFolding::RowOfLine(Integer Line) const {
  Integer K = SpanBefore(FSpans, Line);
  if (K < 0) return Line;
  const TSpan& S = FSpans[size_t(K)];
  if (Line <= S.Last) return S.First - 1 - S.HiddenBefore;
  return Line - S.HiddenBefore - (S.Last - S.First + 1);
}

Integer TFolding::LineOfRow(Integer Row) const {
  // Span k hides its lines before the row First - HiddenBefore.
  auto It = std::upper_bound(FSpans.begin(), FSpans.end(), Row,
                             [](Integer R, const TSpan& S) { return R < S.First - S.HiddenBefore; });
  if (It == FSpans.begin()) return Row;
  const TSpan& S = *(It - 1);
  // The inverse for visible lines: with the same spans, row 4 gives 4 + 0 + 8 = 12 and row 5 gives
  // 5 + 8 + 3 = 16.
  return Row + S.HiddenBefore + (S.Last - S.First + 1);
}

Integer TFolding::RowCount(Integer LineCount) const {
  if (FSpans.empty()) return LineCount;
  const TSpan& S = FSpans.back();
  return LineCount - S.HiddenBefore - (S.Last - S.First + 1);
}

void TFolding::LinesInserted(Integer Line, Integer Count) {
  if (Count <= 0 || FRegions.empty()) return;
  for (TOutline& R : FRegions) {
    // Inserting at the header moves the whole region down; inserting further in, up to End, only
    // lengthens it.
    if (R.Start >= Line) R.Start += Count;
    if (R.End >= Line) R.End += Count;
  }
  UpdateSpans();
}

void TFolding::LinesRemoved(Integer Line, Integer Count) {
  if (Count <= 0 || FRegions.empty()) return;
  Integer Past = Line + Count;
  std::vector<TOutline> Kept;
  for (TOutline R : FRegions) {
    // A region whose header is removed goes, along with its collapsed state.
    if (R.Start >= Line && R.Start < Past) continue;
    if (R.Start >= Past) R.Start -= Count;
    if (R.End >= Past) R.End -= Count;
    else if (R.End >= Line) R.End = Line - 1;
    if (R.End > R.Start) Kept.push_back(R);
  }
  FRegions = std::move(Kept);
  UpdateSpans();
}

}  // namespace qw::ed
