// Calling procedures that another program exports by name: what the wrappers that the declaration
// compiler (tools/qwidl.py) generates from a `procedures` block need. Texts go to the procedure as
// zero-terminated copies and come back through buffers of a size the procedure is told.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/Types.h"

namespace qw::idl {

/// Finds a procedure by name; nullptr when there is none of that name.
using TProcLookup = void* (*)(const char* Name);

/// A zero-terminated copy of a text argument, alive until the end of the call's expression.
class TTextArg {
public:
  explicit TTextArg(std::string_view S) : FText(S) {}
  operator const char*() const { return FText.c_str(); }

private:
  AnsiString FText;
};

/// A buffer of Size bytes (at least one) holding Initial, cut to fit, for a text the procedure
/// reads and rewrites or only writes. It is freed also when the procedure raises.
class TTextBuffer {
public:
  TTextBuffer(std::string_view Initial, Integer Size)
      : FSize(std::max<Integer>(Size, 1)), FData(std::make_unique<char[]>(std::size_t(FSize))) {
    std::size_t N = std::min(Initial.size(), std::size_t(FSize) - 1);
    if (N > 0) std::memcpy(FData.get(), Initial.data(), N);  // the rest stays zero
  }
  char* Data() { return FData.get(); }
  Integer Size() const { return FSize; }
  /// The text the procedure left, ended inside the buffer whatever it wrote.
  AnsiString Text() {
    FData[std::size_t(FSize) - 1] = 0;
    return AnsiString(FData.get());
  }

private:
  Integer FSize;
  std::unique_ptr<char[]> FData;
};

}  // namespace qw::idl
