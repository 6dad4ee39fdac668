// The display on an X server, through xcb: each shown top-level window is a native window that
// presents its part of the window's surface; the server's input enters through the input driver;
// the clipboard is the CLIPBOARD selection. A reader thread waits on the connection and wakes the
// display's thread, which turns the events into input when its queue is read.
//
// Windows with a caption are decorated by the window manager, so the native window holds what lies
// inside our frame and caption (the menu bar and the client area); pop-ups without a caption show
// whole, and tool pop-ups (menus, hints, drop-downs) bypass the window manager.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "base/OnDemandLibrary.h"
#include "base/Strings.h"
#include "platform/DisplayBackend.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw::ws {

namespace {

// The X client library, the keyboard's and the cursors' are opened with the first display, not
// with the program: a run without one (a script on the command line) does not load them.
#define QW_XCB_FUNCTIONS(X, L) \
  X(L, xcb_change_property) \
  X(L, xcb_change_window_attributes) \
  X(L, xcb_configure_window) \
  X(L, xcb_connect) \
  X(L, xcb_connection_has_error) \
  X(L, xcb_convert_selection) \
  X(L, xcb_create_gc) \
  X(L, xcb_create_window) \
  X(L, xcb_depth_next) \
  X(L, xcb_depth_visuals_iterator) \
  X(L, xcb_destroy_window) \
  X(L, xcb_disconnect) \
  X(L, xcb_flush) \
  X(L, xcb_format_next) \
  X(L, xcb_generate_id) \
  X(L, xcb_get_file_descriptor) \
  X(L, xcb_get_input_focus) \
  X(L, xcb_get_input_focus_reply) \
  X(L, xcb_get_maximum_request_length) \
  X(L, xcb_get_property) \
  X(L, xcb_get_property_reply) \
  X(L, xcb_get_property_value) \
  X(L, xcb_get_property_value_length) \
  X(L, xcb_get_selection_owner) \
  X(L, xcb_get_selection_owner_reply) \
  X(L, xcb_get_setup) \
  X(L, xcb_grab_pointer) \
  X(L, xcb_grab_pointer_reply) \
  X(L, xcb_intern_atom) \
  X(L, xcb_intern_atom_reply) \
  X(L, xcb_map_window) \
  X(L, xcb_poll_for_event) \
  X(L, xcb_put_image) \
  X(L, xcb_screen_allowed_depths_iterator) \
  X(L, xcb_send_event) \
  X(L, xcb_set_input_focus) \
  X(L, xcb_set_selection_owner) \
  X(L, xcb_setup_pixmap_formats_iterator) \
  X(L, xcb_setup_roots_iterator) \
  X(L, xcb_translate_coordinates) \
  X(L, xcb_translate_coordinates_reply) \
  X(L, xcb_ungrab_pointer) \
  X(L, xcb_unmap_window) \
  X(L, xcb_visualtype_next)
extern TOnDemandLibrary LibXcb;
QW_ON_DEMAND_TABLE(LibXcb, QW_XCB_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibXcb, QW_XCB_FUNCTIONS, QW_LIBXCB_SONAME, "The display")
#define QW_XKB_FUNCTIONS(X, L) \
  X(L, xkb_context_new) \
  X(L, xkb_context_unref) \
  X(L, xkb_keymap_key_get_syms_by_level) \
  X(L, xkb_keymap_unref) \
  X(L, xkb_state_key_get_layout) \
  X(L, xkb_state_key_get_one_sym) \
  X(L, xkb_state_key_get_utf32) \
  X(L, xkb_state_new) \
  X(L, xkb_state_unref) \
  X(L, xkb_state_update_mask)
#define QW_XKB_X11_FUNCTIONS(X, L) \
  X(L, xkb_x11_get_core_keyboard_device_id) \
  X(L, xkb_x11_keymap_new_from_device) \
  X(L, xkb_x11_setup_xkb_extension)
#define QW_XCB_CURSOR_FUNCTIONS(X, L) \
  X(L, xcb_cursor_context_free) \
  X(L, xcb_cursor_context_new) \
  X(L, xcb_cursor_load_cursor)
extern TOnDemandLibrary LibXkb, LibXkbX11, LibXcbCursor;
QW_ON_DEMAND_TABLE(LibXkb, QW_XKB_FUNCTIONS)
QW_ON_DEMAND_TABLE(LibXkbX11, QW_XKB_X11_FUNCTIONS)
QW_ON_DEMAND_TABLE(LibXcbCursor, QW_XCB_CURSOR_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibXkb, QW_XKB_FUNCTIONS, QW_LIBXKBCOMMON_SONAME, "The keyboard")
QW_ON_DEMAND_LIBRARY(LibXkbX11, QW_XKB_X11_FUNCTIONS, QW_LIBXKBCOMMON_X11_SONAME, "The keyboard")
QW_ON_DEMAND_LIBRARY(LibXcbCursor, QW_XCB_CURSOR_FUNCTIONS, QW_LIBXCB_CURSOR_SONAME, "The display's cursors")

constexpr WPARAM VK_PROCESSKEY = 0xE5;  // a key whose character the layout gives, not the key

struct TEventFree {
  void operator()(xcb_generic_event_t* E) const { std::free(E); }
};
using TEvent = std::unique_ptr<xcb_generic_event_t, TEventFree>;

template <class T>
struct TReplyFree {
  void operator()(T* R) const { std::free(R); }
};
template <class T>
using TReply = std::unique_ptr<T, TReplyFree<T>>;

/// What a top-level window looks like to the display, read under the window lock.
struct TWindowView {
  HWND Wnd = 0;
  bool Visible = false;
  TRect Rect;    // ours, on the screen
  TRect Insets;  // our frame and caption that the window manager's decoration replaces
  DWORD Style = 0, ExStyle = 0;
  HWND Owner = 0;
  std::string Title;
  std::shared_ptr<TPixelSurface> Surface;
};

/// A native window and what it was last told.
struct TNative {
  xcb_window_t Id = 0;
  bool Override = false, Decorated = false;
  bool Shown = false;     // mapped by us
  bool Viewable = false;  // the server reported it mapped
  TRect Geometry;         // content on the screen, as last sent or reported
  TRect Insets;
  std::string Title;
  HWND Owner = 0;
  TPixelSurface* Surface = nullptr;  // the surface last presented
  TRect Exposed;                     // surface coordinates still to present
  bool ParentIsRoot = true;
};

TRect Deflated(const TRect& R, const TRect& I) {
  return {R.Left + I.Left, R.Top + I.Top, R.Right - I.Right, R.Bottom - I.Bottom};
}

bool IsToolPopup(DWORD Style, DWORD ExStyle) {
  return (Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION && (ExStyle & WS_EX_TOOLWINDOW);
}

class TXDisplay : public TDisplayBackend {
public:
  explicit TXDisplay(xcb_connection_t* C);
  ~TXDisplay() override;
  bool Ready() const { return FReady; }

  bool Pump() override;
  void Flush(bool Wait) override;
  void PublishClipboard(const std::optional<std::string>& Text) override;
  std::optional<std::string> ImportClipboard() override;
  bool ForeignClipboard() override;

private:
  xcb_atom_t Atom(const char* Name);
  void Read();
  void Handle(xcb_generic_event_t* E);
  void AnswerSelection(const xcb_selection_request_event_t& R);
  // Windows
  std::vector<TWindowView> Snapshot();
  void Create(const TWindowView& V, TNative& N);
  void SetTitle(TNative& N, const std::string& Title);
  void SetSizeHints(const TWindowView& V, TNative& N);
  void Present(TNative& N, const TWindowView& V, TRect Area);
  HWND WindowOf(xcb_window_t Id);
  TNative* NativeOf(HWND Wnd);
  void Configured(HWND Wnd, TNative& N, TRect Geometry);
  void Focus(TNative& N);
  // Input
  void LoadKeymap();
  void Key(const xcb_key_press_event_t& E, bool Down);
  void Pointer(xcb_window_t Window, TPoint Root);
  void SetCursorShape();
  void SyncCapture();

  xcb_connection_t* FConn;
  xcb_screen_t* FScreen = nullptr;
  bool FReady = false;
  Cardinal FThread = 0;
  xcb_gcontext_t FGC = 0;
  size_t FMaxRequest = 0;
  bool FManaged = false;  // a window manager runs
  std::mutex FAtomLock;
  std::map<std::string, xcb_atom_t> FAtoms;
  // The reader. A thread that waits for a reply reads the events that came before it into the
  // connection's queue, where the reader's poll on the socket cannot see them: it pokes the reader.
  void Poke();
  int FWake = -1;
  std::atomic<bool> FStop{false};
  std::thread FReader;
  std::mutex FEventLock;
  std::deque<TEvent> FEvents;
  // Windows, touched under FLock by the flush and the display's thread
  std::recursive_mutex FLock;
  std::map<HWND, TNative> FNatives;
  std::map<xcb_window_t, HWND> FByNative;
  HWND FActive = 0;       // the active window the display was last told of
  HWND FFocusWanted = 0;  // to focus once it shows
  bool FDeactivating = false;
  xcb_window_t FPointerWindow = 0;
  HCURSOR FCursor = 0;
  xcb_window_t FCursorWindow = 0;
  xcb_window_t FGrab = 0;
  TCaretInfo FCaret{};
  // Keyboard
  xkb_context* FXkb = nullptr;
  xkb_keymap* FKeymap = nullptr;
  xkb_state* FKeyState = nullptr;
  int32_t FKeyboard = -1;
  std::map<xcb_keycode_t, int> FDownKeys;  // the virtual key each pressed key went in as
  // Cursors
  xcb_cursor_context_t* FCursors = nullptr;
  std::map<HCURSOR, xcb_cursor_t> FCursorIds;
  // Clipboard
  xcb_window_t FClipWindow = 0;
  std::mutex FClipLock;
  std::condition_variable FClipCond;
  std::optional<std::string> FClipText;
  std::optional<xcb_selection_notify_event_t> FClipReply;
};

// ---- Connection

TXDisplay::TXDisplay(xcb_connection_t* C) : FConn(C) {
  FScreen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
  if (!FScreen) return;
  // Our surfaces are 32-bit BGRX: the screen must take them as they are.
  const xcb_setup_t* Setup = xcb_get_setup(C);
  bool Format = false;
  for (auto F = xcb_setup_pixmap_formats_iterator(Setup); F.rem; xcb_format_next(&F))
    if (F.data->depth == FScreen->root_depth) Format = F.data->bits_per_pixel == 32;
  bool Visual = false;
  for (auto D = xcb_screen_allowed_depths_iterator(FScreen); D.rem; xcb_depth_next(&D))
    for (auto V = xcb_depth_visuals_iterator(D.data); V.rem; xcb_visualtype_next(&V))
      if (V.data->visual_id == FScreen->root_visual)
        Visual = V.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && V.data->red_mask == 0xFF0000 &&
                 V.data->green_mask == 0xFF00 && V.data->blue_mask == 0xFF;
  if (!Format || !Visual || FScreen->root_depth < 24 || Setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    std::fprintf(stderr, "quillwork: the display shows no 24-bit true colour; windows stay off screen\n");
    return;
  }
  FThread = UiThreadId();
  FMaxRequest = size_t(xcb_get_maximum_request_length(C)) * 4;
  FGC = xcb_generate_id(C);
  xcb_create_gc(C, FGC, FScreen->root, 0, nullptr);
  // A window manager announces itself on the root window.
  auto Check = TReply<xcb_get_property_reply_t>(xcb_get_property_reply(
      C, xcb_get_property(C, 0, FScreen->root, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
  FManaged = Check && xcb_get_property_value_length(Check.get()) == 4;
  // The screen is the root window; the work area the window manager's when it says.
  TRect Work;
  auto Area = TReply<xcb_get_property_reply_t>(xcb_get_property_reply(
      C, xcb_get_property(C, 0, FScreen->root, Atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr));
  if (Area && xcb_get_property_value_length(Area.get()) >= 16) {
    auto* V = static_cast<const uint32_t*>(xcb_get_property_value(Area.get()));
    Work = Bounds(Integer(V[0]), Integer(V[1]), Integer(V[2]), Integer(V[3]));
  }
  ConfigureScreen({{TRect(0, 0, FScreen->width_in_pixels, FScreen->height_in_pixels), Work}}, 32);
  // Keyboard, cursors, the clipboard's window.
  // Without the keyboard's libraries no key is read; without the cursors' the pointer keeps the
  // server's.
  FXkb = LibXkb.Open() && LibXkbX11.Open() ? xkb_context_new(XKB_CONTEXT_NO_FLAGS) : nullptr;
  if (FXkb && xkb_x11_setup_xkb_extension(C, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    LoadKeymap();
  if (LibXcbCursor.Open()) xcb_cursor_context_new(C, FScreen, &FCursors);
  FClipWindow = xcb_generate_id(C);
  uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(C, XCB_COPY_FROM_PARENT, FClipWindow, FScreen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &Mask);
  xcb_flush(C);
  FWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  FReader = std::thread([this] { Read(); });
  FReady = true;
}

TXDisplay::~TXDisplay() {
  if (FReader.joinable()) {
    FStop = true;
    Poke();
    FReader.join();
  }
  if (FWake >= 0) close(FWake);
  if (FCursors) xcb_cursor_context_free(FCursors);
  if (FKeyState) xkb_state_unref(FKeyState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  if (FXkb) xkb_context_unref(FXkb);
  xcb_disconnect(FConn);
}

void TXDisplay::Poke() {
  uint64_t One = 1;
  (void)!write(FWake, &One, sizeof One);
}

xcb_atom_t TXDisplay::Atom(const char* Name) {
  std::lock_guard<std::mutex> G(FAtomLock);  // the reader asks too
  if (auto It = FAtoms.find(Name); It != FAtoms.end()) return It->second;
  auto R = TReply<xcb_intern_atom_reply_t>(
      xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, uint16_t(std::strlen(Name)), Name), nullptr));
  xcb_atom_t A = R ? R->atom : xcb_atom_t(XCB_ATOM_NONE);
  FAtoms[Name] = A;
  return A;
}

// The reader: answers selection requests itself (another program is waiting), hands selection
// replies to the clipboard's waiter and queues the rest for the display's thread.
void TXDisplay::Read() {
  int Fd = xcb_get_file_descriptor(FConn);
  for (;;) {
    bool Queued = false;
    while (xcb_generic_event_t* Raw = xcb_poll_for_event(FConn)) {
      TEvent E(Raw);
      switch (E->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST: AnswerSelection(*reinterpret_cast<xcb_selection_request_event_t*>(E.get())); break;
        case XCB_SELECTION_NOTIFY: {
          std::lock_guard<std::mutex> G(FClipLock);
          FClipReply = *reinterpret_cast<xcb_selection_notify_event_t*>(E.get());
          FClipCond.notify_all();
          break;
        }
        default: {
          std::lock_guard<std::mutex> G(FEventLock);
          FEvents.push_back(std::move(E));
          Queued = true;
        }
      }
    }
    // A broken connection (the server ended) wakes the display's thread to find it so.
    if (Queued || xcb_connection_has_error(FConn)) WakeQueueOf(FThread);
    if (xcb_connection_has_error(FConn)) return;
    pollfd P[2] = {{Fd, POLLIN, 0}, {FWake, POLLIN, 0}};
    if (poll(P, 2, -1) < 0 && errno != EINTR) return;
    if (P[1].revents) {
      uint64_t Count;
      (void)!read(FWake, &Count, sizeof Count);
    }
    if (FStop) return;
  }
}

// ---- Windows

std::vector<TWindowView> TXDisplay::Snapshot() {
  std::vector<TWindowView> Out;
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  for (HWND H : TopLevels()) {
    TWnd* W = FindWnd(H);
    if (!W || W->Parent) continue;
    TWindowView V;
    V.Wnd = H;
    V.Visible = (W->Style & WS_VISIBLE) && W->Rect.Width() > 0 && W->Rect.Height() > 0;
    V.Rect = W->Rect;
    V.Style = W->Style;
    V.ExStyle = W->ExStyle;
    V.Owner = W->Owner;
    V.Title = W->Text;
    V.Surface = W->Surface;
    if ((W->Style & WS_CAPTION) == WS_CAPTION)
      V.Insets =
          FrameInsets(W->Style & ~(WS_VSCROLL | WS_HSCROLL), W->ExStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    Out.push_back(std::move(V));
  }
  return Out;
}

void TXDisplay::Create(const TWindowView& V, TNative& N) {
  N.Id = xcb_generate_id(FConn);
  N.Override = IsToolPopup(V.Style, V.ExStyle);
  N.Decorated = (V.Style & WS_CAPTION) == WS_CAPTION;
  N.Insets = V.Insets;
  N.Geometry = Deflated(V.Rect, V.Insets);
  uint32_t Values[] = {XCB_BACK_PIXMAP_NONE, N.Override ? 1u : 0u,
                       XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
                           XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                           XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                           XCB_EVENT_MASK_FOCUS_CHANGE};
  xcb_create_window(FConn, XCB_COPY_FROM_PARENT, N.Id, FScreen->root, int16_t(N.Geometry.Left), int16_t(N.Geometry.Top),
                    uint16_t(std::max(1, N.Geometry.Width())), uint16_t(std::max(1, N.Geometry.Height())), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, FScreen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, Values);
  FByNative[N.Id] = V.Wnd;
  xcb_atom_t Delete = Atom("WM_DELETE_WINDOW");
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &Delete);
  static constexpr char cClass[] = "quillwork\0Quillwork";
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof cClass, cClass);
  uint32_t Pid = uint32_t(getpid());
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &Pid);
  const char* Type = "_NET_WM_WINDOW_TYPE_NORMAL";
  if (N.Override) {
    Type = V.Owner ? "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU" : "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    if (V.ExStyle & WS_EX_TOPMOST && !(V.ExStyle & WS_EX_NOACTIVATE)) Type = "_NET_WM_WINDOW_TYPE_TOOLTIP";
  } else if ((V.Style & WS_POPUP) && V.Owner) {
    Type = "_NET_WM_WINDOW_TYPE_DIALOG";
  }
  xcb_atom_t TypeAtom = Atom(Type);
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &TypeAtom);
  if (!N.Override && !N.Decorated) {
    // Our own frame is all there is: the window manager adds none.
    uint32_t Motif[5] = {2, 0, 0, 0, 0};
    xcb_atom_t A = Atom("_MOTIF_WM_HINTS");
    xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, A, A, 32, 5, Motif);
  }
  // Windows that never take the focus say so.
  uint32_t Hints[9] = {1, (V.ExStyle & WS_EX_NOACTIVATE) ? 0u : 1u, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, Hints);
  SetSizeHints(V, N);
}

void TXDisplay::SetSizeHints(const TWindowView& V, TNative& N) {
  // Program-given position and size; a window without a sizing frame keeps its size.
  uint32_t H[18] = {};
  H[0] = 4 | 8;
  H[1] = uint32_t(N.Geometry.Left);
  H[2] = uint32_t(N.Geometry.Top);
  H[3] = uint32_t(N.Geometry.Width());
  H[4] = uint32_t(N.Geometry.Height());
  if (!(V.Style & WS_THICKFRAME)) {
    H[0] |= 16 | 32;
    H[5] = H[7] = uint32_t(N.Geometry.Width());
    H[6] = H[8] = uint32_t(N.Geometry.Height());
  }
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, H);
}

void TXDisplay::SetTitle(TNative& N, const std::string& Title) {
  N.Title = Title;
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                      uint32_t(Title.size()), Title.data());
  xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, XCB_ATOM_WM_NAME, Atom("UTF8_STRING"), 8,
                      uint32_t(Title.size()), Title.data());
}

void TXDisplay::Present(TNative& N, const TWindowView& V, TRect Area) {
  if (!V.Surface) return;
  TPixelSurface& S = *V.Surface;
  TRect Content = Deflated(TRect(0, 0, V.Rect.Width(), V.Rect.Height()), N.Insets).Intersect(S.Bounds());
  Area = Area.Intersect(Content);
  if (Area.IsEmpty()) return;
  // The caret shows inverted, as in pictures of the window.
  TRect Caret;
  if (FCaret.Visible && (FCaret.Wnd == V.Wnd || IsChild(V.Wnd, FCaret.Wnd))) {
    TPoint O;
    ClientToScreen(FCaret.Wnd, &O);
    Caret = FCaret.Rect.Translated(O.X - V.Rect.Left, O.Y - V.Rect.Top);
  }
  // Rows go in requests the server accepts.
  size_t RowBytes = size_t(Area.Width()) * 4;
  Integer Rows = Integer(std::max<size_t>(1, (FMaxRequest - 64) / RowBytes));
  std::vector<DWORD> Buf;
  for (Integer Y0 = Area.Top; Y0 < Area.Bottom; Y0 += Rows) {
    Integer Y1 = std::min(Area.Bottom, Y0 + Rows);
    Buf.resize(size_t(Area.Width()) * size_t(Y1 - Y0));
    for (Integer Y = Y0; Y < Y1; ++Y) {
      DWORD* Out = Buf.data() + size_t(Y - Y0) * size_t(Area.Width());
      std::copy_n(S.Row(Y) + Area.Left, Area.Width(), Out);
      if (Y >= Caret.Top && Y < Caret.Bottom)
        for (Integer X = std::max(Caret.Left, Area.Left); X < std::min(Caret.Right, Area.Right); ++X)
          Out[X - Area.Left] ^= 0x00FFFFFF;
    }
    xcb_put_image(FConn, XCB_IMAGE_FORMAT_Z_PIXMAP, N.Id, FGC, uint16_t(Area.Width()), uint16_t(Y1 - Y0),
                  int16_t(Area.Left - N.Insets.Left), int16_t(Y0 - N.Insets.Top), 0, FScreen->root_depth,
                  uint32_t(Buf.size() * 4), reinterpret_cast<const uint8_t*>(Buf.data()));
  }
}

void TXDisplay::Flush(bool Wait) {
  if (!FReady) return;
  std::lock_guard<std::recursive_mutex> G(FLock);
  std::vector<TWindowView> Views = Snapshot();
  // The caret moved or blinked: its old and new places are presented again.
  TCaretInfo Caret = GetCaretInfo();
  auto CaretArea = [&](const TCaretInfo& C) -> std::pair<HWND, TRect> {
    if (!C.Visible || !IsWindow(C.Wnd)) return {0, {}};
    TPoint O;
    ClientToScreen(C.Wnd, &O);
    HWND Top = TopLevelOf(C.Wnd);
    TRect Win;
    GetWindowRect(Top, &Win);
    return {Top, C.Rect.Translated(O.X - Win.Left, O.Y - Win.Top)};
  };
  bool CaretMoved = Caret.Wnd != FCaret.Wnd || Caret.Rect != FCaret.Rect || Caret.Visible != FCaret.Visible;
  std::pair<HWND, TRect> OldCaret = CaretMoved ? CaretArea(FCaret) : std::pair<HWND, TRect>{};
  std::pair<HWND, TRect> NewCaret = CaretMoved ? CaretArea(Caret) : std::pair<HWND, TRect>{};
  FCaret = Caret;
  // Windows that went away, or are no longer top-level.
  for (auto It = FNatives.begin(); It != FNatives.end();) {
    bool Alive = std::any_of(Views.begin(), Views.end(), [&](const TWindowView& V) { return V.Wnd == It->first; });
    if (Alive) {
      ++It;
      continue;
    }
    xcb_destroy_window(FConn, It->second.Id);
    FByNative.erase(It->second.Id);
    if (FGrab == It->second.Id) FGrab = 0;
    It = FNatives.erase(It);
  }
  // Owners first, so that an owned window can name its owner's native window.
  std::stable_sort(Views.begin(), Views.end(),
                   [](const TWindowView& A, const TWindowView& B) { return !A.Owner && B.Owner; });
  for (const TWindowView& V : Views) {
    auto It = FNatives.find(V.Wnd);
    if (It == FNatives.end()) {
      if (!V.Visible) continue;  // made when it first shows
      It = FNatives.emplace(V.Wnd, TNative{}).first;
      Create(V, It->second);
    }
    TNative& N = It->second;
    TRect Geometry = Deflated(V.Rect, V.Insets);
    if (Geometry != N.Geometry || V.Insets != N.Insets) {
      N.Geometry = Geometry;
      N.Insets = V.Insets;
      uint32_t G4[] = {uint32_t(Geometry.Left), uint32_t(Geometry.Top), uint32_t(std::max(1, Geometry.Width())),
                       uint32_t(std::max(1, Geometry.Height()))};
      xcb_configure_window(
          FConn, N.Id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
          G4);
      SetSizeHints(V, N);
    }
    if (V.Title != N.Title) SetTitle(N, V.Title);
    if (V.Owner != N.Owner) {
      N.Owner = V.Owner;
      if (TNative* O = NativeOf(V.Owner))
        xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, N.Id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &O->Id);
    }
    if (V.Visible != N.Shown) {
      N.Shown = V.Visible;
      if (V.Visible) {
        xcb_map_window(FConn, N.Id);
        uint32_t Above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(FConn, N.Id, XCB_CONFIG_WINDOW_STACK_MODE, &Above);
        N.Exposed = TRect(0, 0, V.Rect.Width(), V.Rect.Height());
      } else {
        xcb_unmap_window(FConn, N.Id);
        N.Viewable = false;
      }
    }
    if (!N.Shown) continue;
    TRect Area = N.Exposed;
    N.Exposed = {};
    if (V.Surface) {
      Area = Area.Union(TakeDamage(*V.Surface));
      if (V.Surface.get() != N.Surface) Area = V.Surface->Bounds();  // resized: all of it
      N.Surface = V.Surface.get();
    }
    if (OldCaret.first == V.Wnd) Area = Area.Union(OldCaret.second);
    if (NewCaret.first == V.Wnd) Area = Area.Union(NewCaret.second);
    Present(N, V, Area);
  }
  // The active window takes the display's focus when the program activates it.
  if (std::shared_ptr<TThreadQueue> Q = QueueOf(FThread)) {
    HWND Active = Q->Active;
    if (Active != FActive) {
      FActive = Active;
      if (TNative* N = NativeOf(Active); N && !N->Override) {
        if (N->Viewable) Focus(*N);
        else FFocusWanted = Active;
      }
    }
  }
  SyncCapture();
  SetCursorShape();
  if (Wait) {
    // A round trip: the server has handled everything sent before it.
    std::free(xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr));
  } else {
    xcb_flush(FConn);
  }
  Poke();
}

HWND TXDisplay::WindowOf(xcb_window_t Id) {
  auto It = FByNative.find(Id);
  return It == FByNative.end() ? 0 : It->second;
}

TNative* TXDisplay::NativeOf(HWND Wnd) {
  auto It = FNatives.find(Wnd);
  return It == FNatives.end() ? nullptr : &It->second;
}

void TXDisplay::Focus(TNative& N) {
  if (FManaged) {
    // Ask the window manager, as an application does.
    xcb_client_message_event_t M{};
    M.response_type = XCB_CLIENT_MESSAGE;
    M.format = 32;
    M.window = N.Id;
    M.type = Atom("_NET_ACTIVE_WINDOW");
    M.data.data32[0] = 1;
    xcb_send_event(FConn, 0, FScreen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&M));
  } else {
    uint32_t Above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(FConn, N.Id, XCB_CONFIG_WINDOW_STACK_MODE, &Above);
    xcb_set_input_focus(FConn, XCB_INPUT_FOCUS_PARENT, N.Id, XCB_CURRENT_TIME);
  }
}

// The window manager or another program moved or sized a native window: ours follows, and the
// window re-aligns as for any resize.
void TXDisplay::Configured(HWND Wnd, TNative& N, TRect Geometry) {
  if (Geometry == N.Geometry) return;
  N.Geometry = Geometry;
  TRect R(Geometry.Left - N.Insets.Left, Geometry.Top - N.Insets.Top, Geometry.Right + N.Insets.Right,
          Geometry.Bottom + N.Insets.Bottom);
  SetWindowPos(Wnd, 0, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Input

void TXDisplay::LoadKeymap() {
  FKeyboard = xkb_x11_get_core_keyboard_device_id(FConn);
  xkb_keymap* Map =
      FKeyboard >= 0 ? xkb_x11_keymap_new_from_device(FXkb, FConn, FKeyboard, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (!Map) return;
  if (FKeyState) xkb_state_unref(FKeyState);
  if (FKeymap) xkb_keymap_unref(FKeymap);
  FKeymap = Map;
  FKeyState = xkb_state_new(Map);
}

// The virtual key of a key's unshifted symbol, as the platform names keys; 0 for none.
int VirtualKeyOf(xkb_keysym_t S) {
  if (S >= XKB_KEY_a && S <= XKB_KEY_z) return int('A' + (S - XKB_KEY_a));
  if (S >= XKB_KEY_A && S <= XKB_KEY_Z) return int(S);
  if (S >= XKB_KEY_0 && S <= XKB_KEY_9) return int(S);
  if (S >= XKB_KEY_F1 && S <= XKB_KEY_F12) return VK_F1 + int(S - XKB_KEY_F1);
  if (S >= XKB_KEY_KP_0 && S <= XKB_KEY_KP_9) return VK_NUMPAD0 + int(S - XKB_KEY_KP_0);
  struct TPair {
    xkb_keysym_t Sym;
    int Key;
  };
  static constexpr TPair cKeys[] = {{XKB_KEY_BackSpace, VK_BACK},     {XKB_KEY_Tab, VK_TAB},
                                    {XKB_KEY_ISO_Left_Tab, VK_TAB},   {XKB_KEY_Return, VK_RETURN},
                                    {XKB_KEY_KP_Enter, VK_RETURN},    {XKB_KEY_Escape, VK_ESCAPE},
                                    {XKB_KEY_space, VK_SPACE},        {XKB_KEY_Delete, VK_DELETE},
                                    {XKB_KEY_KP_Delete, VK_DELETE},   {XKB_KEY_Insert, VK_INSERT},
                                    {XKB_KEY_KP_Insert, VK_INSERT},   {XKB_KEY_Home, VK_HOME},
                                    {XKB_KEY_KP_Home, VK_HOME},       {XKB_KEY_End, VK_END},
                                    {XKB_KEY_KP_End, VK_END},         {XKB_KEY_Prior, VK_PRIOR},
                                    {XKB_KEY_KP_Prior, VK_PRIOR},     {XKB_KEY_Next, VK_NEXT},
                                    {XKB_KEY_KP_Next, VK_NEXT},       {XKB_KEY_Left, VK_LEFT},
                                    {XKB_KEY_KP_Left, VK_LEFT},       {XKB_KEY_Right, VK_RIGHT},
                                    {XKB_KEY_KP_Right, VK_RIGHT},     {XKB_KEY_Up, VK_UP},
                                    {XKB_KEY_KP_Up, VK_UP},           {XKB_KEY_Down, VK_DOWN},
                                    {XKB_KEY_KP_Down, VK_DOWN},       {XKB_KEY_Shift_L, VK_SHIFT},
                                    {XKB_KEY_Shift_R, VK_SHIFT},      {XKB_KEY_Control_L, VK_CONTROL},
                                    {XKB_KEY_Control_R, VK_CONTROL},  {XKB_KEY_Alt_L, VK_MENU},
                                    {XKB_KEY_Alt_R, VK_MENU},         {XKB_KEY_Meta_L, VK_MENU},
                                    {XKB_KEY_Meta_R, VK_MENU},        {XKB_KEY_Super_L, VK_LWIN},
                                    {XKB_KEY_Super_R, VK_RWIN},       {XKB_KEY_Menu, VK_APPS},
                                    {XKB_KEY_Caps_Lock, VK_CAPITAL},  {XKB_KEY_Num_Lock, VK_NUMLOCK},
                                    {XKB_KEY_Scroll_Lock, VK_SCROLL}, {XKB_KEY_Pause, VK_PAUSE},
                                    {XKB_KEY_Print, VK_SNAPSHOT},     {XKB_KEY_KP_Multiply, VK_MULTIPLY},
                                    {XKB_KEY_KP_Add, VK_ADD},         {XKB_KEY_KP_Subtract, VK_SUBTRACT},
                                    {XKB_KEY_KP_Decimal, VK_DECIMAL}, {XKB_KEY_KP_Divide, VK_DIVIDE},
                                    {XKB_KEY_semicolon, VK_OEM_1},    {XKB_KEY_equal, VK_OEM_PLUS},
                                    {XKB_KEY_comma, VK_OEM_COMMA},    {XKB_KEY_minus, VK_OEM_MINUS},
                                    {XKB_KEY_period, VK_OEM_PERIOD},  {XKB_KEY_slash, VK_OEM_2},
                                    {XKB_KEY_grave, VK_OEM_3},        {XKB_KEY_bracketleft, VK_OEM_4},
                                    {XKB_KEY_backslash, VK_OEM_5},    {XKB_KEY_bracketright, VK_OEM_6},
                                    {XKB_KEY_apostrophe, VK_OEM_7}};
  for (const TPair& P : cKeys)
    if (P.Sym == S) return P.Key;
  return 0;
}

void TXDisplay::Key(const xcb_key_press_event_t& E, bool Down) {
  if (!FKeyState) return;
  // The event's own modifier and group state is the one that counts for this key.
  xkb_state_update_mask(FKeyState, E.state & 0xFF, 0, 0, 0, 0, (E.state >> 13) & 3);
  if (!Down) {
    auto It = FDownKeys.find(E.detail);
    if (It == FDownKeys.end()) return;
    int Key = It->second;
    FDownKeys.erase(It);
    InjectKeyUp(Key);
    return;
  }
  const xkb_keysym_t* Syms = nullptr;
  xkb_layout_index_t Layout = xkb_state_key_get_layout(FKeyState, E.detail);
  int Count = xkb_keymap_key_get_syms_by_level(FKeymap, E.detail, Layout == XKB_LAYOUT_INVALID ? 0 : Layout, 0, &Syms);
  int Vk = Count > 0 ? VirtualKeyOf(Syms[0]) : 0;
  // Keypad keys give digits only with Num Lock; otherwise the key's symbol names it.
  if (xkb_keysym_t Now = xkb_state_key_get_one_sym(FKeyState, E.detail);
      Now >= XKB_KEY_KP_Home && Now <= XKB_KEY_KP_Delete)
    Vk = VirtualKeyOf(Now);
  char32_t Char = xkb_state_key_get_utf32(FKeyState, E.detail);
  bool Ctrl = E.state & XCB_MOD_MASK_CONTROL, Alt = E.state & XCB_MOD_MASK_1;
  bool Typed = Char >= 0x20 && Char != 0x7F && !Ctrl && !Alt;
  if (Typed) {
    Byte State[256] = {};
    if (E.state & XCB_MOD_MASK_SHIFT) State[VK_SHIFT] = 0x80;
    if (E.state & XCB_MOD_MASK_LOCK) State[VK_CAPITAL] = 1;
    // A character the key does not give on the US layout comes as itself.
    if (!Vk || KeyChar(UINT(Vk), State) != Char) {
      FDownKeys[E.detail] = int(VK_PROCESSKEY);
      InjectKeyDown(int(VK_PROCESSKEY));
      InjectChar(Char);
      return;
    }
  }
  if (!Vk) return;
  FDownKeys[E.detail] = Vk;
  InjectKeyDown(Vk);
}

void TXDisplay::Pointer(xcb_window_t Window, TPoint Root) {
  FPointerWindow = Window;
  // The window under the pointer comes first among ours there, whatever our order says.
  HWND Top = WindowOf(Window);
  if (!Top) return;
  TRect R;
  GetWindowRect(Top, &R);
  if (!R.Contains(Root)) return;
  HWND Hit = WindowFromPoint(Root);
  if (Hit && (Hit == Top || IsChild(Top, Hit))) return;
  if (Hit && TopLevelOf(Hit) && (GetWindowLongPtr(TopLevelOf(Hit), GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
  std::lock_guard<std::recursive_mutex> G(WindowLock());
  auto& L = TopLevels();
  L.erase(std::remove(L.begin(), L.end(), Top), L.end());
  L.insert(L.begin(), Top);
}

void TXDisplay::SetCursorShape() {
  HCURSOR Cursor = GetCursor();
  if (!FPointerWindow || (Cursor == FCursor && FPointerWindow == FCursorWindow) || !FCursors) return;
  FCursor = Cursor;
  FCursorWindow = FPointerWindow;
  auto It = FCursorIds.find(Cursor);
  if (It == FCursorIds.end()) {
    const char* Name = "left_ptr";
    switch (Cursor) {
      case IDC_IBEAM: Name = "xterm"; break;
      case IDC_WAIT: Name = "watch"; break;
      case IDC_APPSTARTING: Name = "left_ptr_watch"; break;
      case IDC_CROSS: Name = "crosshair"; break;
      case IDC_UPARROW: Name = "sb_up_arrow"; break;
      case IDC_SIZENWSE: Name = "bottom_right_corner"; break;
      case IDC_SIZENESW: Name = "bottom_left_corner"; break;
      case IDC_SIZEWE: Name = "sb_h_double_arrow"; break;
      case IDC_SIZENS: Name = "sb_v_double_arrow"; break;
      case IDC_SIZEALL: Name = "fleur"; break;
      case IDC_NO: Name = "circle"; break;
      case IDC_HAND: Name = "hand2"; break;
      case IDC_HELP: Name = "question_arrow"; break;
      default: break;
    }
    It = FCursorIds.emplace(Cursor, xcb_cursor_load_cursor(FCursors, Name)).first;
  }
  xcb_change_window_attributes(FConn, FPointerWindow, XCB_CW_CURSOR, &It->second);
}

// A window that captures the mouse with no button down (a menu) sees presses anywhere, as the
// platform's menus do: the pointer is grabbed while it captures.
void TXDisplay::SyncCapture() {
  std::shared_ptr<TThreadQueue> Q = QueueOf(FThread);
  HWND Capture = Q ? Q->Capture : 0;
  TNative* N = Capture ? NativeOf(TopLevelOf(Capture)) : nullptr;
  xcb_window_t Want = N && N->Shown ? N->Id : 0;
  if (Want == FGrab) return;
  if (FGrab) xcb_ungrab_pointer(FConn, XCB_CURRENT_TIME);
  FGrab = 0;
  if (!Want) return;
  auto R = TReply<xcb_grab_pointer_reply_t>(xcb_grab_pointer_reply(
      FConn,
      xcb_grab_pointer(FConn, 1, Want,
                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
      nullptr));
  if (R && R->status == XCB_GRAB_STATUS_SUCCESS) FGrab = Want;
}

// Keys and buttons; the pointer's moves are not among them (they only say where it is, and a
// move waiting in the queue gives way to the next).
bool IsKeyOrButton(const xcb_generic_event_t& E) {
  switch (E.response_type & 0x7F) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return true;
    default: return false;
  }
}

// The pointer's moves, and its entering and leaving windows.
bool IsPointer(const xcb_generic_event_t& E) {
  switch (E.response_type & 0x7F) {
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: return true;
    default: return false;
  }
}

bool TXDisplay::Pump() {
  if (!FReady || UiThreadId() != FThread) return true;
  if (xcb_connection_has_error(FConn)) return false;
  bool Any = false;
  for (;;) {
    TEvent E;
    {
      std::lock_guard<std::mutex> G(FEventLock);
      if (FEvents.empty()) break;
      // Keys and buttons go into the queue one at a time, the next once the input before it was
      // taken, so that each goes where the focus and the pointer are when it is taken: the keys
      // and clicks after one that opens a modal window reach that window, not those it disabled.
      // The pointer's moves wait for a press before them to be taken, so that a drag's moves
      // reach the window that captured the pointer at the press.
      if (IsKeyOrButton(*FEvents.front()) ? InputWaiting(MyQueue())
                                          : IsPointer(*FEvents.front()) && ButtonWaiting(MyQueue()))
        break;
      E = std::move(FEvents.front());
      FEvents.pop_front();
    }
    Handle(E.get());
    Any = true;
  }
  if (Any) Poke();  // handling may have waited for replies
  // The focus left for another program's window: the application becomes inactive.
  if (FDeactivating) {
    FDeactivating = false;
    auto F = TReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr));
    std::lock_guard<std::recursive_mutex> G(FLock);
    if (F && !WindowOf(F->focus) && GetActiveWindow()) {
      FActive = 0;
      SetActiveWindow(0);
    }
    Poke();
  }
  return true;
}

void TXDisplay::Handle(xcb_generic_event_t* E) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  auto Mouse = [](uint8_t Detail) { return Detail == 1 ? mbLeft : Detail == 3 ? mbRight : mbMiddle; };
  switch (E->response_type & 0x7F) {
    case XCB_EXPOSE: {
      auto* X = reinterpret_cast<xcb_expose_event_t*>(E);
      if (TNative* N = NativeOf(WindowOf(X->window)))
        N->Exposed = N->Exposed.Union(Bounds(X->x + N->Insets.Left, X->y + N->Insets.Top, X->width, X->height));
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      auto* X = reinterpret_cast<xcb_configure_notify_event_t*>(E);
      HWND Wnd = WindowOf(X->window);
      TNative* N = NativeOf(Wnd);
      if (!N) break;
      TPoint At(X->x, X->y);
      // A real event under a reparenting window manager is relative to its frame.
      if (!(E->response_type & 0x80) && !N->ParentIsRoot) {
        auto T = TReply<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply(
            FConn, xcb_translate_coordinates(FConn, X->window, FScreen->root, 0, 0), nullptr));
        if (T) At = TPoint(T->dst_x, T->dst_y);
      }
      Poke();
      Configured(Wnd, *N, Bounds(At.X, At.Y, X->width, X->height));
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      auto* X = reinterpret_cast<xcb_reparent_notify_event_t*>(E);
      if (TNative* N = NativeOf(WindowOf(X->window))) N->ParentIsRoot = X->parent == FScreen->root;
      break;
    }
    case XCB_MAP_NOTIFY: {
      auto* X = reinterpret_cast<xcb_map_notify_event_t*>(E);
      HWND Wnd = WindowOf(X->window);
      if (TNative* N = NativeOf(Wnd)) {
        N->Viewable = true;
        if (FFocusWanted == Wnd) {
          FFocusWanted = 0;
          Focus(*N);
        }
      }
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      auto* X = reinterpret_cast<xcb_unmap_notify_event_t*>(E);
      if (TNative* N = NativeOf(WindowOf(X->window))) N->Viewable = false;
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* X = reinterpret_cast<xcb_client_message_event_t*>(E);
      if (X->type == Atom("WM_PROTOCOLS") && X->data.data32[0] == Atom("WM_DELETE_WINDOW"))
        if (HWND Wnd = WindowOf(X->window)) PostMessage(Wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
    case XCB_FOCUS_IN: {
      auto* X = reinterpret_cast<xcb_focus_in_event_t*>(E);
      if (X->mode == XCB_NOTIFY_MODE_GRAB || X->mode == XCB_NOTIFY_MODE_UNGRAB) break;
      HWND Wnd = WindowOf(X->event);
      if (!Wnd) break;
      FDeactivating = false;
      // A disabled window (behind a modal one) hands the focus back to the active window.
      if (!IsWindowEnabled(Wnd)) {
        if (TNative* N = NativeOf(GetActiveWindow()); N && N->Viewable) Focus(*N);
        break;
      }
      if (GetActiveWindow() != Wnd) {
        FActive = Wnd;
        SetActiveWindow(Wnd);
      }
      break;
    }
    case XCB_FOCUS_OUT: {
      auto* X = reinterpret_cast<xcb_focus_out_event_t*>(E);
      if (X->mode == XCB_NOTIFY_MODE_NORMAL && X->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
          X->detail != XCB_NOTIFY_DETAIL_POINTER)
        FDeactivating = true;
      break;
    }
    case XCB_MOTION_NOTIFY: {
      auto* X = reinterpret_cast<xcb_motion_notify_event_t*>(E);
      Pointer(X->event, {X->root_x, X->root_y});
      InjectMouseMove(TPoint(X->root_x, X->root_y));
      break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      auto* X = reinterpret_cast<xcb_enter_notify_event_t*>(E);
      if ((E->response_type & 0x7F) == XCB_ENTER_NOTIFY) Pointer(X->event, {X->root_x, X->root_y});
      InjectMouseMove(TPoint(X->root_x, X->root_y));
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      auto* X = reinterpret_cast<xcb_button_press_event_t*>(E);
      bool Down = (E->response_type & 0x7F) == XCB_BUTTON_PRESS;
      TPoint At(X->root_x, X->root_y);
      Pointer(X->event, At);
      if (X->detail == 4 || X->detail == 5) {
        if (Down) InjectWheel(X->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA, At);
      } else if (X->detail <= 3) {
        TPoint Now;
        GetCursorPos(&Now);
        if (Now != At) InjectMouseMove(At);
        if (Down) InjectMouseDown(Mouse(X->detail), At);
        else InjectMouseUp(Mouse(X->detail), At);
      }
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      Key(*reinterpret_cast<xcb_key_press_event_t*>(E), (E->response_type & 0x7F) == XCB_KEY_PRESS);
      break;
    case XCB_MAPPING_NOTIFY: LoadKeymap(); break;
    default: break;
  }
}

// ---- Clipboard

void TXDisplay::PublishClipboard(const std::optional<std::string>& Text) {
  if (!FReady) return;
  {
    std::lock_guard<std::mutex> G(FClipLock);
    FClipText = Text;
  }
  if (Text) xcb_set_selection_owner(FConn, FClipWindow, Atom("CLIPBOARD"), XCB_CURRENT_TIME);
  xcb_flush(FConn);
}

bool TXDisplay::ForeignClipboard() {
  if (!FReady) return false;
  auto R = TReply<xcb_get_selection_owner_reply_t>(
      xcb_get_selection_owner_reply(FConn, xcb_get_selection_owner(FConn, Atom("CLIPBOARD")), nullptr));
  Poke();
  return R && R->owner != XCB_NONE && R->owner != FClipWindow;
}

std::optional<std::string> TXDisplay::ImportClipboard() {
  if (!ForeignClipboard()) return std::nullopt;
  xcb_atom_t Property = Atom("QUILLWORK_SELECTION");
  for (xcb_atom_t Target : {Atom("UTF8_STRING"), xcb_atom_t(XCB_ATOM_STRING)}) {
    {
      std::lock_guard<std::mutex> G(FClipLock);
      FClipReply.reset();
    }
    xcb_convert_selection(FConn, FClipWindow, Atom("CLIPBOARD"), Target, Property, XCB_CURRENT_TIME);
    xcb_flush(FConn);
    std::unique_lock<std::mutex> Lock(FClipLock);
    // The owner answers at once or not at all.
    if (!FClipCond.wait_for(Lock, std::chrono::seconds(1), [&] { return FClipReply.has_value(); })) return std::nullopt;
    if (FClipReply->property == XCB_NONE) continue;
    Lock.unlock();
    auto P = TReply<xcb_get_property_reply_t>(xcb_get_property_reply(
        FConn, xcb_get_property(FConn, 1, FClipWindow, Property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1000000), nullptr));
    Poke();
    if (!P || P->type == Atom("INCR")) return std::nullopt;
    std::string Bytes(static_cast<const char*>(xcb_get_property_value(P.get())),
                      size_t(xcb_get_property_value_length(P.get())));
    if (Target == XCB_ATOM_STRING) {  // Latin-1
      WideString W;
      for (char B : Bytes) W += char16_t(Byte(B));
      Bytes = WideToUtf8(W);
    }
    return Bytes;
  }
  return std::nullopt;
}

void TXDisplay::AnswerSelection(const xcb_selection_request_event_t& R) {
  xcb_selection_notify_event_t N{};
  N.response_type = XCB_SELECTION_NOTIFY;
  N.time = R.time;
  N.requestor = R.requestor;
  N.selection = R.selection;
  N.target = R.target;
  N.property = XCB_NONE;
  std::optional<std::string> Text;
  {
    std::lock_guard<std::mutex> G(FClipLock);
    Text = FClipText;
  }
  xcb_atom_t Property = R.property ? R.property : R.target;
  if (Text && R.selection == Atom("CLIPBOARD")) {
    if (R.target == Atom("TARGETS")) {
      xcb_atom_t Targets[] = {Atom("TARGETS"), Atom("UTF8_STRING"), XCB_ATOM_STRING, Atom("TEXT")};
      xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, R.requestor, Property, XCB_ATOM_ATOM, 32, 4, Targets);
      N.property = Property;
    } else if (R.target == Atom("UTF8_STRING") || R.target == Atom("TEXT")) {
      xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, R.requestor, Property, Atom("UTF8_STRING"), 8,
                          uint32_t(Text->size()), Text->data());
      N.property = Property;
    } else if (R.target == XCB_ATOM_STRING) {
      std::string Latin;
      for (char16_t U : Utf8ToWide(*Text)) Latin += U < 256 ? char(U) : '?';
      xcb_change_property(FConn, XCB_PROP_MODE_REPLACE, R.requestor, Property, XCB_ATOM_STRING, 8,
                          uint32_t(Latin.size()), Latin.data());
      N.property = Property;
    }
  }
  xcb_send_event(FConn, 0, R.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&N));
  xcb_flush(FConn);
}

}  // namespace

std::unique_ptr<TDisplayBackend> OpenXDisplay() {
  if (!LibXcb.Open()) {
    std::fprintf(stderr, "No display: %s\n", LibXcb.Error().c_str());
    return nullptr;
  }
  xcb_connection_t* C = xcb_connect(nullptr, nullptr);
  if (!C || xcb_connection_has_error(C)) {
    if (C) xcb_disconnect(C);
    return nullptr;
  }
  auto D = std::make_unique<TXDisplay>(C);
  if (!D->Ready()) return nullptr;
  return D;
}

}  // namespace qw::ws
