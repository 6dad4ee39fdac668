// Outlines: the foldable regions of the text (from the parser's block counts, or by indentation
// when it has none), their collapsed state, and the mapping between lines and the rows shown when
// collapsed regions hide their bodies.
#pragma once

#include <functional>
#include <vector>

#include "base/Types.h"

namespace qw::ed {

/// A foldable region: its header line Start and its last line End; collapsing hides
/// Start + 1 .. End.
struct TOutline {
  Integer Start = 0;
  Integer End = 0;
  bool Collapsed = false;
};

class TFolding {
public:
  /// The number of blocks that begin and end on a line; Start < 0 for the first line means that
  /// there is no block information.
  using TBlockCounts = std::function<void(Integer Line, Integer& Starts, Integer& Ends)>;
  /// The indentation of a line in cells, -1 for a blank line.
  using TIndentOf = std::function<Integer(Integer Line)>;

  /// Finds the regions again; a region that starts where a collapsed one started stays collapsed.
  void Rebuild(Integer LineCount, const TBlockCounts& Counts, const TIndentOf& Indent);
  void Clear();

  const std::vector<TOutline>& Regions() const { return FRegions; }
  /// The region whose header is Line, or nullptr.
  const TOutline* RegionAt(Integer Line) const;
  /// The innermost region holding Line (header or body), or nullptr.
  const TOutline* RegionHolding(Integer Line) const;
  /// Collapses or expands the region headed by Line; false when there is none.
  bool SetCollapsed(Integer Line, bool Collapsed);
  void CollapseAll();
  void ExpandAll();
  bool AnyCollapsed() const { return !FSpans.empty(); }

  /// Whether Line lies inside a collapsed region's body.
  bool IsHidden(Integer Line) const;
  /// Rows shown for LineCount lines.
  Integer RowCount(Integer LineCount) const;
  /// The row showing Line (a hidden line answers its region's header row).
  Integer RowOfLine(Integer Line) const;
  Integer LineOfRow(Integer Row) const;
  /// The header of the collapsed region hiding Line, or Line itself.
  Integer VisibleLine(Integer Line) const;

  /// Lines were inserted before Line, or removed from Line on.
  void LinesInserted(Integer Line, Integer Count);
  void LinesRemoved(Integer Line, Integer Count);

private:
  void UpdateSpans();

  std::vector<TOutline> FRegions;  // by Start, outer before inner
  // Hidden spans [First, Last] (merged, ascending) and hidden lines before each span.
  struct TSpan {
    Integer First, Last, HiddenBefore;
  };
  std::vector<TSpan> FSpans;
};

}  // namespace qw::ed
