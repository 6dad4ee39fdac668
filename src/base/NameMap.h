// Hash maps keyed by Pascal identifiers: ASCII letters compare without regard to case.
#pragma once

#include <string_view>
#include <unordered_map>

#include "base/Types.h"

namespace qw {

/// ASCII upper case of one character; other bytes stay as they are.
constexpr char UpCaseAscii(char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; }

/// Equality of two names with ASCII letters folded.
constexpr bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (UpCaseAscii(A[I]) != UpCaseAscii(B[I])) return false;
  return true;
}

/// Order of two names with ASCII letters folded (the class library's CompareText).
constexpr int CompareNames(std::string_view A, std::string_view B) {
  size_t N = A.size() < B.size() ? A.size() : B.size();
  for (size_t I = 0; I < N; ++I) {
    unsigned char X = UpCaseAscii(A[I]), Y = UpCaseAscii(B[I]);
    if (X != Y) return X < Y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view S) const noexcept {
    size_t H = 14695981039346656037ull;
    for (char C : S) H = (H ^ Byte(UpCaseAscii(C))) * 1099511628211ull;
    return H;
  }
};

struct TNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const noexcept { return SameName(A, B); }
};

/// Name → value. Keys are views: the named thing owns the text and outlives its entry.
template <class V>
using TNameMap = std::unordered_map<std::string_view, V, TNameHash, TNameEqual>;

}  // namespace qw
