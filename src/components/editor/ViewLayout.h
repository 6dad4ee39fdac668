// Measured lines of an editor view: where each byte of a line starts on screen, kept for the lines
// painted lately and dropped when their text, the font or the tabs change. Private to
// src/components/editor/.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Types.h"

namespace qw::ed {

/// Where the bytes of a line start on screen. A long line is measured only as far as a view can
/// show it (Limit pixels); beyond that each byte is reckoned one character wide.
struct TLineLayout {
  std::vector<Integer> X;  // X[i]: left edge of byte i from the text's left; X.back(): the measured end
  Integer Cells = 0;       // character cells of the measured bytes, tabs expanded
  Integer Length = 0;      // the line's bytes
  Integer CharWidth = 1;
  Int64 Limit = 0;
  Integer Measured() const { return Integer(X.size()) - 1; }
  bool Complete() const { return Measured() >= Length; }
  /// The left edge of byte Col (its end for Col = Length, one character each after it).
  Int64 At(Int64 Col) const {
    if (Col <= 0) return 0;
    if (Col <= Measured()) return X[size_t(Col)];
    return Int64(X.back()) + (Col - Measured()) * CharWidth;
  }
  Int64 Width() const { return At(Length); }
};

class TLayoutCache {
public:
  const TLineLayout* Find(Integer Line) const {
    auto It = FLines.find(Line);
    return It == FLines.end() ? nullptr : &It->second;
  }
  const TLineLayout& Store(Integer Line, TLineLayout&& L) {
    if (FLines.size() > 4096) FLines.clear();  // a screenful is a few dozen lines
    return FLines[Line] = std::move(L);
  }
  void Invalidate(Integer First, Integer Last) {
    if (Last - First > 64) {
      std::erase_if(FLines, [&](const auto& E) { return E.first >= First && E.first <= Last; });
      return;
    }
    for (Integer L = First; L <= Last; ++L) FLines.erase(L);
  }
  void Clear() { FLines.clear(); }

private:
  std::unordered_map<Integer, TLineLayout> FLines;
};

}  // namespace qw::ed
