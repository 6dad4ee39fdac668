// zlib, the deflate compression of streams and images, opened by the first stream that is
// compressed or expanded. Its functions are declared here under their own names in namespace qw,
// standing in for the library's declarations: code that includes this header calls them as usual.
#pragma once

#include <zlib.h>

#include "base/OnDemandLibrary.h"

#define QW_ZLIB_FUNCTIONS(X, L) \
  X(L, compress2) \
  X(L, compressBound) \
  X(L, inflate) \
  X(L, inflateEnd) \
  X(L, inflateInit_)

namespace qw {

extern TOnDemandLibrary LibZ;
QW_ON_DEMAND_TABLE(LibZ, QW_ZLIB_FUNCTIONS)

}  // namespace qw
