#include "XServer.h"

#include <poll.h>
#include <xcb/xtest.h>

#include <chrono>

#include <cstdlib>
#include <cstring>

namespace qwhost {

using namespace qw;

namespace {

template <class T>
struct TFree {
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
  Info.CaptureOutput = true;
  Info.Hidden = true;
  try {
    FServer = std::make_unique<TProcess>(Info);
  } catch (const std::exception&) {
    return;  // no Xvfb here
  }
  if (!FServer->WaitForOutput("\n", 20000)) return;
  FName = ":" + std::string(FServer->Output().c_str(), std::strcspn(FServer->Output().c_str(), "\n"));
  FConn = xcb_connect(FName.c_str(), nullptr);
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

xcb_atom_t TXServer::Atom(const char* Name) {
  TReply<xcb_intern_atom_reply_t> R(
      xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, uint16_t(std::strlen(Name)), Name), nullptr));
  return R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
}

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
  xcb_change_window_attributes(FConn, FRoot, XCB_CW_EVENT_MASK, &Mask);
  Sync();
  auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (xcb_window_t W = FindWindow(Title); W && Viewable(W)) return W;
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - std::chrono::steady_clock::now()).count();
    if (Left <= 0) return 0;
    pollfd P{xcb_get_file_descriptor(FConn), POLLIN, 0};
    poll(&P, 1, int(std::min<long long>(Left, 200)));
    while (xcb_generic_event_t* E = xcb_poll_for_event(FConn)) std::free(E);
  }
}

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

std::vector<DWORD> TXServer::Pixels(xcb_window_t Window, int& Width, int& Height) {
  TRect G = Geometry(Window);
  Width = G.Width();
  Height = G.Height();
  TReply<xcb_get_image_reply_t> I(xcb_get_image_reply(
      FConn, xcb_get_image(FConn, XCB_IMAGE_FORMAT_Z_PIXMAP, Window, 0, 0, uint16_t(Width), uint16_t(Height), ~0u),
      nullptr));
  if (!I) return {};
  std::vector<DWORD> Out(size_t(Width) * size_t(Height));
  std::memcpy(Out.data(), xcb_get_image_data(I.get()),
              std::min<size_t>(Out.size() * 4, size_t(xcb_get_image_data_length(I.get()))));
  for (DWORD& P : Out) P &= 0xFFFFFF;
  return Out;
}

void TXServer::Sync() {
  xcb_flush(FConn);
  std::free(xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr));
}

void TXServer::MoveTo(TPoint P) {
  xcb_test_fake_input(FConn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, FRoot, int16_t(P.X), int16_t(P.Y), 0);
  Sync();
}

void TXServer::Click(TPoint P, int Button) {
  MoveTo(P);
  xcb_test_fake_input(FConn, XCB_BUTTON_PRESS, uint8_t(Button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(FConn, XCB_BUTTON_RELEASE, uint8_t(Button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  Sync();
}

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
    xcb_keycode_t Code = KeyOf(xcb_keysym_t(Byte(C)), Shift);  // Latin-1 keysyms are the characters
    if (!Code) continue;
    if (Shift) xcb_test_fake_input(FConn, XCB_KEY_PRESS, ShiftKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_PRESS, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_RELEASE, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (Shift) xcb_test_fake_input(FConn, XCB_KEY_RELEASE, ShiftKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  Sync();
}

void TXServer::Press(xcb_keysym_t Key) {
  bool Unused;
  if (xcb_keycode_t Code = KeyOf(Key, Unused)) {
    xcb_test_fake_input(FConn, XCB_KEY_PRESS, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_RELEASE, Code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  Sync();
}

void TXServer::Resize(xcb_window_t Window, int Width, int Height) {
  uint32_t Size[] = {uint32_t(Width), uint32_t(Height)};
  xcb_configure_window(FConn, Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Size);
  Sync();
}

void TXServer::Close(xcb_window_t Window) {
  xcb_client_message_event_t M{};
  M.response_type = XCB_CLIENT_MESSAGE;
  M.format = 32;
  M.window = Window;
  M.type = Atom("WM_PROTOCOLS");
  M.data.data32[0] = Atom("WM_DELETE_WINDOW");
  xcb_send_event(FConn, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&M));
  Sync();
}

}  // namespace qwhost
