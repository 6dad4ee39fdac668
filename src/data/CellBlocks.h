// The values of a store's rows in blocks: client datasets and ADO datasets keep their rows in it.
#pragma once

#include <bit>
#include <memory>
#include <vector>

#include "base/Variant.h"

namespace qw {

/// The values of the rows, FieldCount per row, in blocks that double in size: a new row moves
/// none, and a large store lies in large blocks (which the system may back with large pages).
class TCellBlocks {
public:
  explicit TCellBlocks(Integer FieldCount) : FFieldCount(size_t(FieldCount)) {}
  Variant* Row(Int64 Row) const {
    const UInt64 N = UInt64(Row >> cFirstBits) + 1;
    const int Block = std::bit_width(N) - 1;  // block B holds rows from First << B on
    const UInt64 Start = ((UInt64(1) << Block) - 1) << cFirstBits;
    return &FBlocks[size_t(Block)][size_t(UInt64(Row) - Start) * FFieldCount];
  }
  /// Makes room for row Row, the next one.
  void Reserve(Int64 Row) {
    const UInt64 N = UInt64(Row >> cFirstBits) + 1;
    const size_t Block = size_t(std::bit_width(N) - 1);
    if (Block < FBlocks.size()) return;
    const size_t Cells = (size_t(1) << (Block + cFirstBits)) * FFieldCount;
    FBlocks.push_back(std::make_unique<Variant[]>(Cells));
  }
  void Clear() { FBlocks.clear(); }
  Integer FieldCount() const { return Integer(FFieldCount); }

private:
  static constexpr int cFirstBits = 6;  // the first block holds 64 rows
  size_t FFieldCount;
  std::vector<std::unique_ptr<Variant[]>> FBlocks;
};

}  // namespace qw
