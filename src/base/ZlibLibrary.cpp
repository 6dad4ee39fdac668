/*
 * Defines LibZ from the function list and library name in the header.
 */
#include "base/ZlibLibrary.h"

namespace qw {

QW_ON_DEMAND_LIBRARY(LibZ, QW_ZLIB_FUNCTIONS, QW_LIBZ_SONAME, "Compression")

}  // namespace qw
