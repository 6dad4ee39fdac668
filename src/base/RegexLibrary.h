// PCRE2 (8-bit code units), the regular expressions of searches, opened by the first expression
// that is compiled. Its functions are declared here under their own names in namespace qw,
// standing in for the library's declarations: code that includes this header calls them as usual.
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include "base/OnDemandLibrary.h"

#define QW_PCRE2_FUNCTIONS(X, L) \
  X(L, pcre2_code_free_8) \
  X(L, pcre2_compile_8) \
  X(L, pcre2_compile_context_create_8) \
  X(L, pcre2_compile_context_free_8) \
  X(L, pcre2_get_error_message_8) \
  X(L, pcre2_get_ovector_count_8) \
  X(L, pcre2_get_ovector_pointer_8) \
  X(L, pcre2_jit_compile_8) \
  X(L, pcre2_jit_stack_assign_8) \
  X(L, pcre2_jit_stack_create_8) \
  X(L, pcre2_jit_stack_free_8) \
  X(L, pcre2_match_8) \
  X(L, pcre2_match_context_create_8) \
  X(L, pcre2_match_context_free_8) \
  X(L, pcre2_match_data_create_8) \
  X(L, pcre2_match_data_create_from_pattern_8) \
  X(L, pcre2_match_data_free_8) \
  X(L, pcre2_pattern_info_8) \
  X(L, pcre2_set_newline_8)

namespace qw {

extern TOnDemandLibrary LibPcre2;
QW_ON_DEMAND_TABLE(LibPcre2, QW_PCRE2_FUNCTIONS)

}  // namespace qw
