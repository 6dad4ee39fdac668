// A fixture for tests of the class library: the application and screen made once, and nothing
// left behind (forms, windows, messages, focus, capture, pressed keys, a scripted dialog mode).
#pragma once

#include <gtest/gtest.h>

#include <memory>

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

/// The same, with a form F of 400 by 300 made for each test and freed after it.
class OneFormTest : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetBounds(10, 10, 400, 300);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  std::unique_ptr<TForm> F;
};

}  // namespace qw::test
