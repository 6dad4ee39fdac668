// A private X server for display tests: Xvfb started on a free display number, and a connection
// of the test's own that presses keys and buttons through the test extension and reads pixels back.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Process.h"
#include "platform/Geometry.h"

namespace qwhost {

class TXServer {
public:
  /// Starts Xvfb with one screen of the size given; Ready() tells whether it runs.
  TXServer(int Width, int Height);
  ~TXServer();
  bool Ready() const { return FConn != nullptr; }
  /// ":N", for DISPLAY.
  const std::string& Name() const { return FName; }
  xcb_connection_t* Connection() const { return FConn; }

  /// The top-level window with that title (WM_NAME), 0 when there is none.
  xcb_window_t FindWindow(const std::string& Title);
  /// Waits until another program maps a window with that title; 0 after TimeoutMs.
  xcb_window_t WaitForWindow(const std::string& Title, int TimeoutMs);
  /// The mapped override-redirect windows (menus, hints, drop-downs).
  std::vector<xcb_window_t> Popups();
  /// A window's place on the screen.
  qw::TRect Geometry(xcb_window_t Window);
  bool Viewable(xcb_window_t Window);
  /// A window's pixels as 0x00RRGGBB, rows top to bottom.
  std::vector<qw::DWORD> Pixels(xcb_window_t Window, int& Width, int& Height);
  /// The screen's pixels in a rectangle, with whatever windows lie above others (pop-ups).
  std::vector<qw::DWORD> ScreenPixels(qw::TRect Rect);
  /// Writes pixels as Pixels and ScreenPixels give them to a PNG file.
  static bool SavePng(const std::vector<qw::DWORD>& Pixels, int Width, int Height, const std::string& File);

  // Input through the test extension, in screen coordinates; each call waits until the server
  // has handled it.
  void MoveTo(qw::TPoint P);
  void Click(qw::TPoint P, int Button = 1);
  void DoubleClick(qw::TPoint P);
  /// Presses the button at From, moves to To in a few steps and releases it there.
  void Drag(qw::TPoint From, qw::TPoint To, int Button = 1);
  /// Types the characters (a line break is the Return key).
  void Type(const std::string& Ascii);
  /// Presses a key with its modifiers and lets go of them: "Ctrl+F", "F9", "Shift+Down",
  /// "Ctrl+Shift+F", "Alt+F4", "Return", "Escape", "Ctrl+Space", "a". Keys are named as X names
  /// their key symbols (Page_Down, BackSpace, ...); PageDown, Enter, Esc, Del and Space are
  /// accepted too. Answers false (pressing nothing) for a name it does not know.
  bool Key(const std::string& Chord);
  /// Keyboard input goes to the window under the pointer again (as after the server's start),
  /// whichever window had the focus before.
  void FocusFollowsPointer();
  void Resize(xcb_window_t Window, int Width, int Height);
  void Close(xcb_window_t Window);
  void Sync();

private:
  xcb_keycode_t KeyOf(xcb_keysym_t Sym, bool& Shift);
  void Button(int Button, bool Down);
  void KeyEvent(xcb_keycode_t Code, bool Down);
  xcb_atom_t Atom(const char* Name);

  std::unique_ptr<qw::TProcess> FServer;
  std::string FName;
  xcb_connection_t* FConn = nullptr;
  xcb_window_t FRoot = 0;
};

}  // namespace qwhost
