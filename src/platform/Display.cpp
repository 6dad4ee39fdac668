// The choice of display at start, and the damage that drawing leaves for it to present.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Display.h"
#include "platform/DisplayBackend.h"
#include "platform/GdiObjects.h"
#include "platform/UiClock.h"
#include "platform/Window.h"

namespace qw {

namespace {

std::unique_ptr<ws::TDisplayBackend> gOwned;
std::atomic<ws::TDisplayBackend*> gDisplay{nullptr};
std::atomic<bool> gLost{false};
std::atomic<Cardinal> gLostThread{0};  // the thread of the display that went away
std::mutex gDamageLock;

}  // namespace

namespace ws {

TDisplayBackend* Display() { return gDisplay.load(std::memory_order_acquire); }

void PumpDisplay() {
  TDisplayBackend* D = Display();
  if (!D || D->Pump()) return;
  // The display is gone (on its own thread here). Nothing is drawn to it or read from it any
  // more; the back end stays until StopDisplay, as other threads may still hold it. The quit
  // ends the loops waiting for input that cannot come.
  gDisplay.store(nullptr, std::memory_order_release);
  gLostThread = UiThreadId();
  gLost = true;
  std::fprintf(stderr, "quillwork: the connection to the display was lost\n");
  PostQuitMessage(1);
}

bool QuitInsteadOfWaiting() {
  if (!gLost || gLostThread != UiThreadId()) return false;
  PostQuitMessage(1);
  return true;
}

void NoteDamage(TPixelSurface& Surface, const TRect& R) {
  std::lock_guard<std::mutex> G(gDamageLock);
  Surface.Damage = Surface.Damage.Union(R.Intersect(Surface.Bounds()));
}

TRect TakeDamage(TPixelSurface& Surface) {
  std::lock_guard<std::mutex> G(gDamageLock);
  TRect R = Surface.Damage;
  Surface.Damage = {};
  return R;
}

}  // namespace ws

bool StartDisplay() {
  if (gDisplay) return true;
  gLost = false;
  gLostThread = 0;
  const char* Headless = std::getenv("QUILLWORK_HEADLESS");
  if (Headless && std::strcmp(Headless, "1") == 0) return false;
  const char* Name = std::getenv("DISPLAY");
  if (!Name || !*Name) return false;
  gOwned = ws::OpenXDisplay();
  gDisplay.store(gOwned.get(), std::memory_order_release);
  return gOwned != nullptr;
}

void StopDisplay() {
  gDisplay.store(nullptr, std::memory_order_release);
  gOwned.reset();
}

bool DisplayLost() { return gLost; }

void FlushDisplay() {
  if (ws::TDisplayBackend* D = ws::Display()) D->Flush(true);
}

}  // namespace qw
