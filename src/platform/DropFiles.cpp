/*
 * Keeps dropped file lists in a table keyed by handle, guarded by one mutex. InjectDropFiles adds
 * an entry and sends WM_DROPFILES with its handle; the receiver reads names and point through the
 * query calls. An entry stays until DragFinish erases it, and OpenDropHandles counts those still
 * held.
 */
#include "platform/DropFiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Messages.h"
#include "platform/Window.h"

namespace qw {

namespace {

struct TDrop {
  std::vector<std::string> Files;
  TPoint Point;
};

std::mutex GLock;
std::map<HDROP, TDrop> GDrops;
HDROP GNext = 1;

}  // namespace

void DragAcceptFiles(HWND Wnd, BOOL Accept) {
  const LongInt Ex = GetWindowLong(Wnd, GWL_EXSTYLE);
  SetWindowLong(Wnd, GWL_EXSTYLE, Accept ? Ex | LongInt(WS_EX_ACCEPTFILES) : Ex & ~LongInt(WS_EX_ACCEPTFILES));
}

UINT DragQueryFile(HDROP Drop, UINT Index, char* Buffer, UINT Size) {
  std::lock_guard<std::mutex> G(GLock);
  auto It = GDrops.find(Drop);
  if (It == GDrops.end()) return 0;
  const auto& Files = It->second.Files;
  if (Index == 0xFFFFFFFFu) return UINT(Files.size());
  if (Index >= Files.size()) return 0;
  const std::string& F = Files[Index];
  if (Buffer && Size > 0) {
    // With Size 4 and the name "a.txt", N is 3: "a.t" and the zero fill the buffer, and 3 is
    // returned, not 5.
    const size_t N = std::min<size_t>(F.size(), Size - 1);
    std::memcpy(Buffer, F.data(), N);
    Buffer[N] = '\0';
    return UINT(N);
  }
  return UINT(F.size());
}

BOOL DragQueryPoint(HDROP Drop, TPoint* Point) {
  std::lock_guard<std::mutex> G(GLock);
  auto It = GDrops.find(Drop);
  if (It == GDrops.end() || !Point) return 0;
  *Point = It->second.Point;
  return 1;
}

void DragFinish(HDROP Drop) {
  std::lock_guard<std::mutex> G(GLock);
  GDrops.erase(Drop);
}

size_t OpenDropHandles() {
  std::lock_guard<std::mutex> G(GLock);
  return GDrops.size();
}

bool InjectDropFiles(HWND Wnd, const std::vector<std::string>& Files, TPoint Client) {
  if (!IsWindow(Wnd) || !(GetWindowLong(Wnd, GWL_EXSTYLE) & LongInt(WS_EX_ACCEPTFILES))) return false;
  HDROP Drop;
  {
    std::lock_guard<std::mutex> G(GLock);
    Drop = GNext++;
    GDrops[Drop] = {Files, Client};
  }
  // Sent after the lock is released, because the handler calls DragQueryFile and DragFinish, which
  // take the same non-recursive mutex.
  SendMessage(Wnd, WM_DROPFILES, WPARAM(Drop), 0);
  return true;
}

}  // namespace qw
