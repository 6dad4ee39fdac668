// Helpers shared by the Variant tests.
#pragma once

#include <string>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "base/Variant.h"

namespace qw::testing {

/// "Type text" of a value, e.g. "Integer 5".
inline std::string Show(const Variant& V) { return VarTypeAsText(VarType(V)) + " " + VarToStr(V); }

/// Runs Fn and answers "Class: message" of the exception it raised, or "" when it raised none.
template <class F>
std::string ErrorOf(F&& Fn) {
  try {
    Fn();
  } catch (const Exception& E) {
    return std::string(E.ClassName()) + ": " + E.Message;
  }
  return "";
}

/// Show of the value Fn answers, or "Class: message" of what it raised.
template <class F>
std::string Outcome(F&& Fn) {
  std::string Shown;
  std::string Error = ErrorOf([&] { Shown = Show(Fn()); });
  return Error.empty() ? Shown : Error;
}

/// Restores the module-wide Variant rules that a test changes.
struct TRulesGuard {
  TNullCompareRule Equality = NullEqualityRule, Magnitude = NullMagnitudeRule;
  bool Strict = NullStrictConvert;
  AnsiString NullText = NullAsStringValue;
  TBooleanToStringRule BoolRule = BooleanToStringRule;
  ~TRulesGuard() {
    NullEqualityRule = Equality;
    NullMagnitudeRule = Magnitude;
    NullStrictConvert = Strict;
    NullAsStringValue = NullText;
    BooleanToStringRule = BoolRule;
  }
};

/// A plain counted object, to watch references.
class TCounted : public TInterfacedObject {};

}  // namespace qw::testing
