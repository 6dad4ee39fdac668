// A fixture for tests of the class library: the application and screen made once, and nothing
// left behind (forms, windows, messages, focus, capture, pressed keys, a scripted dialog mode).
#pragma once

#include <gtest/gtest.h>

#include "ui/Forms.h"

namespace qw::test {

class FormTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void TearDown() override;
  /// Handles every message waiting in the thread's queue.
  static void Pump();
  /// The screen point of a point in a control's client area.
  static TPoint At(TControl* Control, TPoint Client) { return Control->ClientToScreen(Client); }
  /// The centre of a control on the screen.
  static TPoint Centre(TControl* Control) {
    return Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2});
  }
};

}  // namespace qw::test
