// Measured lines of an editor view: where each byte of a line starts on screen, kept for the lines
// painted lately and dropped when their text, the font or the tabs change. Private to
// src/components/editor/.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Types.h"

namespace qw::ed {

struct TLineLayout {
  std::vector<Integer> X;  // X[i]: left edge of byte i from the text's left; X[length]: the end
  Integer Cells = 0;       // character cells, tabs expanded
  Integer Width() const { return X.empty() ? 0 : X.back(); }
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
