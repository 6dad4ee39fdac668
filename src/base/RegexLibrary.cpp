/*
 * Defines LibPcre2, the on-demand library object behind the listed PCRE2 functions.
 */
#include "base/RegexLibrary.h"

namespace qw {

QW_ON_DEMAND_LIBRARY(LibPcre2, QW_PCRE2_FUNCTIONS, QW_LIBPCRE2_SONAME, "Regular expressions")

}  // namespace qw
