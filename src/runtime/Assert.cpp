/*
 * Routes failed assertions through one handler pointer shared by the whole program, which is never
 * null because installing nullptr puts the raising default back.
 */
#include "runtime/Assert.h"

#include "base/Exceptions.h"

namespace qw {

namespace {

void RaiseAssertion(std::string_view Message) { throw EAssertionFailed(AnsiString(Message)); }

TAssertErrorProc GAssertErrorProc = &RaiseAssertion;

}  // namespace

TAssertErrorProc SetAssertErrorProc(TAssertErrorProc Proc) {
  TAssertErrorProc Old = GAssertErrorProc;
  GAssertErrorProc = Proc ? Proc : &RaiseAssertion;
  return Old;
}

void AssertFailure(std::string_view Message) { GAssertErrorProc(Message); }

}  // namespace qw
