#include "base/Format.h"

#include <cstdio>

namespace qw {

// Placeholder: %s and %d only, until the full formatter lands.
AnsiString Format(std::string_view Fmt, TVarRecs Args) {
  AnsiString Out;
  auto It = Args.begin();
  for (size_t I = 0; I < Fmt.size(); ++I) {
    if (Fmt[I] != '%' || I + 1 >= Fmt.size()) { Out += Fmt[I]; continue; }
    char C = Fmt[++I];
    if (C == '%') { Out += '%'; continue; }
    if (It == Args.end()) break;
    const TVarRec& A = *It++;
    switch (A.VType) {
      case TVarRec::vtInteger: Out += std::to_string(A.VInteger); break;
      case TVarRec::vtInt64: Out += std::to_string(A.VInt64); break;
      case TVarRec::vtAnsiString: Out += *A.VAnsiString; break;
      case TVarRec::vtPChar: Out += A.VPChar ? A.VPChar : ""; break;
      default: break;
    }
  }
  return Out;
}

}  // namespace qw
