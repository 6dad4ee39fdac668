/*
 * Starts an Xvfb server of its own and, over a single XCB connection to it, finds windows, reads
 * their geometry and pixels, and plays pointer and keyboard input through the XTEST extension. The
 * constructor can return early, without a usable connection, when the server does not start or
 * cannot be reached. The other methods that talk to the server use FConn unchecked, so they need a
 * constructor that ran to its end. Button and KeyEvent only queue their event; the methods built
 * on them end with Sync, which makes sure the server has taken the whole sequence.
 */
#include "XServer.h"

#include <poll.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cctype>

#include <cstdlib>
#include <cstring>

#include "platform/Gdi.h"
#include "platform/ImageFile.h"

namespace qwhost {

using namespace qw;

namespace {

template <class T>
struct TFree {
  // XCB allocates replies with malloc and leaves them to the caller, so they go back through free;
  // delete would not match.
  void operator()(T* P) const { std::free(P); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree<T>>;

}  // namespace

TXServer::TXServer(int Width, int Height) {
  TProcessStartInfo Info;
  // Xvfb picks a free display number itself and writes it out once it accepts connections.
  Info.Arguments = {"Xvfb",      "-displayfd", "1",
                    "-screen",   "0",          std::to_string(Width) + "x" + std::to_string(Height) + "x24",
                    "-nolisten", "tcp",        "-noreset"};
  // The display number arrives on descriptor 1, so it can only be read below if standard output is
  // captured.
  Info.CaptureOutput = true;
  Info.Hidden = true;
  try {
    FServer = std::make_unique<TProcess>(Info);
  } catch (const std::exception&) {
    return;  // no Xvfb here
  }
  // The line break marks the number as complete: output "99\n" becomes the display name ":99", and
  // a partly written number is never used.
  if (!FServer->WaitForOutput("\n", 20000)) return;
  FName = ":" + std::string(FServer->Output().c_str(), std::strcspn(FServer->Output().c_str(), "\n"));
  FConn = xcb_connect(FName.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
  // failed connection still has to be released.
  if (xcb_connection_has_error(FConn)) {
    xcb_disconnect(FConn);
    FConn = nullptr;
    return;
  }
  FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data->root;
}

TXServer::~TXServer() {
  if (FConn) xcb_disconnect(FConn);
  if (FServer) {
    FServer->Terminate(0);
    FServer->WaitFor(10000);
  }
}

// The 0 lets the server create an atom that does not exist yet, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t TXServer::Atom(const char* Name) {
  TReply<xcb_intern_atom_reply_t> R(
      xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, uint16_t(std::strlen(Name)), Name), nullptr));
  return R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Looks only at direct children of the root and compares WM_NAME byte for byte. Children come
// bottom to top, so of two windows with the same title the lower one is returned. A window
// destroyed during the search gives no reply and is passed over.
xcb_window_t TXServer::FindWindow(const std::string& Title) {
  TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(FConn, xcb_query_tree(FConn, FRoot), nullptr));
  if (!Tree) return 0;
  xcb_window_t* Kids = xcb_query_tree_children(Tree.get());
  for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
    TReply<xcb_get_property_reply_t> P(xcb_get_property_reply(
        FConn, xcb_get_property(FConn, 0, Kids[I], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (P && std::string(static_cast<const char*>(xcb_get_property_value(P.get())),
                         size_t(xcb_get_property_value_length(P.get()))) == Title)
      return Kids[I];
  }
  return 0;
}

xcb_window_t TXServer::WaitForWindow(const std::string& Title, int TimeoutMs) {
  // New and mapped windows are reported on the root window; each report wakes the wait.
  uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Events are selected before the first look, so a window that appears just after that look still
  // causes a report.
  xcb_change_window_attributes(FConn, FRoot, XCB_CW_EVENT_MASK, &Mask);
  Sync();
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (xcb_window_t W = FindWindow(Title); W && Viewable(W)) return W;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now()).count();
    // Tested after the search, so even a timeout of 0 looks once.
    if (Left <= 0) return 0;
    pollfd P{xcb_get_file_descriptor(FConn), POLLIN, 0};
    // An event can already have been read into XCB's own queue along with a reply, and then the
    // descriptor stays quiet. Capping the wait at 200 ms makes the loop look again anyway.
    poll(&P, 1, int(std::min<long long>(Left, 200)));
    while (xcb_generic_event_t* E = xcb_poll_for_event(FConn)) std::free(E);
  }
}

// Popups are recognised by override_redirect, the flag that keeps a window out of a window
// manager's hands, as menus and hints set it. The result is in stacking order, bottom first.
std::vector<xcb_window_t> TXServer::Popups() {
  std::vector<xcb_window_t> Out;
  TReply<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(FConn, xcb_query_tree(FConn, FRoot), nullptr));
  if (!Tree) return Out;
  xcb_window_t* Kids = xcb_query_tree_children(Tree.get());
  for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I) {
    TReply<xcb_get_window_attributes_reply_t> A(
        xcb_get_window_attributes_reply(FConn, xcb_get_window_attributes(FConn, Kids[I]), nullptr));
    if (A && A->override_redirect && A->map_state == XCB_MAP_STATE_VIEWABLE) Out.push_back(Kids[I]);
  }
  return Out;
}

// A window's own geometry is relative to its parent, so the position comes from translating its
// origin to the root, while the size comes from the geometry reply.
TRect TXServer::Geometry(xcb_window_t Window) {
  TReply<xcb_get_geometry_reply_t> G(xcb_get_geometry_reply(FConn, xcb_get_geometry(FConn, Window), nullptr));
  TReply<xcb_translate_coordinates_reply_t> T(
      xcb_translate_coordinates_reply(FConn, xcb_translate_coordinates(FConn, Window, FRoot, 0, 0), nullptr));
  if (!G || !T) return {};
  return Bounds(T->dst_x, T->dst_y, G->width, G->height);
}

bool TXServer::Viewable(xcb_window_t Window) {
  TReply<xcb_get_window_attributes_reply_t> A(
      xcb_get_window_attributes_reply(FConn, xcb_get_window_attributes(FConn, Window), nullptr));
  return A && A->map_state == XCB_MAP_STATE_VIEWABLE;
}

namespace {

// R is in Window's own coordinates. The server refuses a rectangle that reaches outside the
// window, or a window that is not viewable, and the result is then empty.
std::vector<DWORD> ImageOf(xcb_connection_t* Conn, xcb_window_t Window, TRect R) {
  const int Width = R.Width(), Height = R.Height();
  if (Width <= 0 || Height <= 0) return {};
  xcb_get_image_cookie_t Asked = xcb_get_image(Conn, XCB_IMAGE_FORMAT_Z_PIXMAP, Window, int16_t(R.Left),
                                               int16_t(R.Top), uint16_t(Width), uint16_t(Height), ~0u);
  TReply<xcb_get_image_reply_t> I(xcb_get_image_reply(Conn, Asked, nullptr));
  if (!I) return {};
  std::vector<DWORD> Out(size_t(Width) * size_t(Height));
  std::memcpy(Out.data(), xcb_get_image_data(I.get()),
              std::min<size_t>(Out.size() * 4, size_t(xcb_get_image_data_length(I.get()))));
  // The top byte of a 24-bit pixel carries no colour; clearing it lets pixels be compared as plain
  // 0xRRGGBB values.
  for (DWORD& P : Out) P &= 0xFFFFFF;
  return Out;
}

}  // namespace

// Width and Height are set even when the image cannot be read, so a caller has to test the vector
// for being empty.
std::vector<DWORD> TXServer::Pixels(xcb_window_t Window, int& Width, int& Height) {
  TRect G = Geometry(Window);
  Width = G.Width();
  Height = G.Height();
  return ImageOf(FConn, Window, Bounds(0, 0, Width, Height));
}

std::vector<DWORD> TXServer::ScreenPixels(TRect Rect) { return ImageOf(FConn, FRoot, Rect); }

bool TXServer::SavePng(const std::vector<DWORD>& Pixels, int Width, int Height, const std::string& File) {
  if (Pixels.empty() || Pixels.size() != size_t(Width) * size_t(Height)) return false;
  BITMAPINFO BI;
  BI.bmiHeader.biWidth = Width;
  // A negative height means the top row comes first, which is the order the X image has.
  BI.bmiHeader.biHeight = -Height;
  BI.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HBITMAP Shot = CreateDIBSection(0, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
  std::copy(Pixels.begin(), Pixels.end(), static_cast<DWORD*>(Bits));
  const bool Saved = SaveBitmapToPNG(Shot, File, true);
  DeleteObject(Shot);
  return Saved;
}

// The focus itself is of no interest. The server handles a connection's requests in order, so this
// reply proves the earlier ones were handled. It does not show that the program under test has
// reacted to them.
void TXServer::Sync() {
  xcb_flush(FConn);
  std::free(xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr));
}

void TXServer::MoveTo(TPoint P) {
  xcb_test_fake_input(FConn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, FRoot, int16_t(P.X), int16_t(P.Y), 0);
  Sync();
}

void TXServer::Button(int Button, bool Down) {
  xcb_test_fake_input(FConn, Down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, uint8_t(Button), XCB_CURRENT_TIME, XCB_NONE,
                      0, 0, 0);
}

void TXServer::Click(TPoint P, int Button) {
  MoveTo(P);
  // The parameter hides the method of the same name, hence the explicit this.
  this->Button(Button, true);
  this->Button(Button, false);
  Sync();
}

// No pause separates the two clicks, so they fall well within a double-click interval.
void TXServer::DoubleClick(TPoint P) {
  MoveTo(P);
  for (int I = 0; I < 2; ++I) {
    Button(1, true);
    Button(1, false);
  }
  Sync();
}

void TXServer::Drag(TPoint From, TPoint To, int Button) {
  MoveTo(From);
  this->Button(Button, true);
  Sync();
  constexpr int cSteps = 8;
  // Multiplying before dividing keeps the steps even and ends exactly on To: from 0 to 20 the
  // positions are 2, 5, 7, 10, 12, 15, 17, 20. Each MoveTo syncs, so the server takes the steps
  // one by one.
  for (int I = 1; I <= cSteps; ++I)
    MoveTo({From.X + (To.X - From.X) * I / cSteps, From.Y + (To.Y - From.Y) * I / cSteps});
  this->Button(Button, false);
  Sync();
}

void TXServer::KeyEvent(xcb_keycode_t Code, bool Down) {
  xcb_test_fake_input(FConn, Down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Searches the server's current key map for the first key that gives Sym, either plain or with
// Shift. Shift is written only when a key is found; 0 means none, as real keycodes start at 8.
xcb_keycode_t TXServer::KeyOf(xcb_keysym_t Sym, bool& Shift) {
  const xcb_setup_t* Setup = xcb_get_setup(FConn);
  uint8_t Count = uint8_t(Setup->max_keycode - Setup->min_keycode + 1);
  TReply<xcb_get_keyboard_mapping_reply_t> M(
      xcb_get_keyboard_mapping_reply(FConn, xcb_get_keyboard_mapping(FConn, Setup->min_keycode, Count), nullptr));
  if (!M) return 0;
  xcb_keysym_t* Syms = xcb_get_keyboard_mapping_keysyms(M.get());
  for (int K = 0; K < Count; ++K)
    for (int L = 0; L < std::min<int>(2, M->keysyms_per_keycode); ++L)
      if (Syms[K * M->keysyms_per_keycode + L] == Sym) {
        Shift = L == 1;
        return xcb_keycode_t(Setup->min_keycode + K);
      }
  return 0;
}

void TXServer::Type(const std::string& Ascii) {
  bool Unused;
  xcb_keycode_t ShiftKey = KeyOf(0xFFE1, Unused);  // Shift_L
  for (char C : Ascii) {
    bool Shift = false;
    // Latin-1 keysyms are the characters; a line break is Return.
    xcb_keycode_t Code = KeyOf(C == '\n' ? 0xFF0D : xcb_keysym_t(Byte(C)), Shift);
    // A character that no key gives is skipped without notice, and the rest is still typed.
    if (!Code) continue;
    if (Shift) KeyEvent(ShiftKey, true);
    KeyEvent(Code, true);
    KeyEvent(Code, false);
    if (Shift) KeyEvent(ShiftKey, false);
  }
  Sync();
}

namespace {

/// The key symbols of the named keys.
struct TNamedKey {
  const char* Name;
  xcb_keysym_t Sym;
};
// Names are matched exactly, case included, so common spellings of one key each have an entry.
constexpr TNamedKey cNamedKeys[] = {
    {"Return", 0xFF0D},    {"Enter", 0xFF0D},     {"Escape", 0xFF1B},    {"Esc", 0xFF1B},
    {"Tab", 0xFF09},       {"BackSpace", 0xFF08}, {"Delete", 0xFFFF},    {"Del", 0xFFFF},
    {"Insert", 0xFF63},    {"Home", 0xFF50},      {"End", 0xFF57},       {"Left", 0xFF51},
    {"Up", 0xFF52},        {"Right", 0xFF53},     {"Down", 0xFF54},      {"Page_Up", 0xFF55},
    {"PageUp", 0xFF55},    {"Page_Down", 0xFF56}, {"PageDown", 0xFF56},  {"space", 0x20},
    {"Space", 0x20},       {"Pause", 0xFF13},     {"Menu", 0xFF67},
};

}  // namespace

// Presses the modifiers in the order named, taps the last part, then releases them in reverse. An
// unknown modifier or key returns false before any event is sent, so no key stays down.
bool TXServer::Key(const std::string& Chord) {
  std::vector<std::string> Parts;
  for (size_t From = 0;;) {
    // "Ctrl++" names the plus key.
    size_t At = Chord.find('+', From + 1);
    // Because the search starts one character into the part, "Ctrl++" splits at index 4 and leaves
    // "+" as the last part.
    Parts.push_back(Chord.substr(From, At == std::string::npos ? std::string::npos : At - From));
    if (At == std::string::npos) break;
    From = At + 1;
  }
  bool Unused;
  std::vector<xcb_keycode_t> Held;
  for (size_t I = 0; I + 1 < Parts.size(); ++I) {
    xcb_keysym_t Sym = Parts[I] == "Ctrl" ? 0xFFE3 : Parts[I] == "Shift" ? 0xFFE1 : Parts[I] == "Alt" ? 0xFFE9 : 0;
    xcb_keycode_t Code = Sym ? KeyOf(Sym, Unused) : 0;
    if (!Code) return false;
    Held.push_back(Code);
  }
  const std::string& Name = Parts.back();
  xcb_keysym_t Sym = 0;
  // Lowering the letter makes "Ctrl+A" and "Ctrl+a" the same chord. Function keys count up from
  // 0xFFBE, so "F5" gives 0xFFBE + 5 - 1 = 0xFFC2.
  if (Name.size() == 1) Sym = xcb_keysym_t(Byte(std::tolower(Byte(Name[0]))));
  else if (Name.size() >= 2 && Name[0] == 'F' && std::isdigit(Byte(Name[1]))) Sym = 0xFFBE + std::stoi(Name.substr(1)) - 1;
  for (const TNamedKey& K : cNamedKeys)
    if (Name == K.Name) Sym = K.Sym;
  bool Shift = false;
  xcb_keycode_t Code = Sym ? KeyOf(Sym, Shift) : 0;
  if (!Code) return false;
  for (xcb_keycode_t H : Held) KeyEvent(H, true);
  KeyEvent(Code, true);
  KeyEvent(Code, false);
  for (auto It = Held.rbegin(); It != Held.rend(); ++It) KeyEvent(*It, false);
  Sync();
  return true;
}

// Keys then go to whichever top-level window is under the pointer, so move the pointer there
// before typing.
void TXServer::FocusFollowsPointer() {
  xcb_set_input_focus(FConn, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
  Sync();
}

void TXServer::Resize(xcb_window_t Window, int Width, int Height) {
  // The values must follow the order of the mask bits, width before height.
  uint32_t Size[] = {uint32_t(Width), uint32_t(Height)};
  xcb_configure_window(FConn, Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Size);
  Sync();
}

// Asks the window's owner to close it, as a window manager's close button does. The owner decides,
// so the window may still exist when this returns.
void TXServer::Close(xcb_window_t Window) {
  xcb_client_message_event_t M{};
  M.response_type = XCB_CLIENT_MESSAGE;
  M.format = 32;
  M.window = Window;
  M.type = Atom("WM_PROTOCOLS");
  M.data.data32[0] = Atom("WM_DELETE_WINDOW");
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  xcb_send_event(FConn, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&M));
  Sync();
}

}  // namespace qwhost
