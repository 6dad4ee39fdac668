// Test helper: the message of the exception a call raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qw {

/// The Message of the E that Call raises; an empty text and a test failure when it raises none.
template <class E, class F>
std::string MessageOf(F&& Call) {
  try {
    Call();
  } catch (const E& Raised) {
    return Raised.Message;
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

}  // namespace qw
