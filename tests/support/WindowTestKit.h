// Window classes that record the messages their windows get, for message-order tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Window.h"

namespace qw::test {

/// "Class:MESSAGE" lines of the messages a test watches, in arrival order.
std::vector<std::string>& MessageLog();
/// Messages that go into the log (the rest pass unrecorded).
void WatchMessages(std::initializer_list<UINT> Messages);
/// Registers (once) a recording class of this name; its procedure ends in DefWindowProc.
const char* RecordingClass(const char* Name, UINT Style = 0);
/// The name of a message number, for the log.
std::string MessageName(UINT Msg);
/// Takes and dispatches every message waiting in the calling thread's queue.
void PumpMessages();

}  // namespace qw::test

#include <gtest/gtest.h>

namespace qw::test {

/// Leaves no window, message, focus or capture behind for the next test.
class WindowTest : public ::testing::Test {
protected:
  void TearDown() override;
  /// A recording top-level window (visible unless asked otherwise).
  HWND Top(const char* Class = "Top", TRect R = {100, 100, 400, 300}, DWORD Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND Child(HWND Parent, const char* Class, TRect R, DWORD Style = WS_VISIBLE, int Id = 0);
};

}  // namespace qw::test
