// The runtime's assertion failure: a broken expectation that the caller may survive.
#pragma once

#include <string_view>

namespace qw {

/// Handles a failed assertion. The default raises EAssertionFailed with the message; a handler
/// that returns lets the caller go on with the fallback result it documents.
using TAssertErrorProc = void (*)(std::string_view Message);

/// Installs a handler (nullptr restores the default) and returns the previous one.
TAssertErrorProc SetAssertErrorProc(TAssertErrorProc Proc);

/// Reports a failed assertion through the current handler.
void AssertFailure(std::string_view Message = "Assertion failure");

}  // namespace qw
