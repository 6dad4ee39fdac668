// The choice of display at start, and the damage that drawing leaves for it to present.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Display.h"
#include "platform/DisplayBackend.h"
#include "platform/GdiObjects.h"

namespace qw {

namespace {

std::unique_ptr<ws::TDisplayBackend> gOwned;
std::atomic<ws::TDisplayBackend*> gDisplay{nullptr};
std::mutex gDamageLock;

}  // namespace

namespace ws {

TDisplayBackend* Display() { return gDisplay.load(std::memory_order_acquire); }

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

void FlushDisplay() {
  if (ws::TDisplayBackend* D = ws::Display()) D->Flush(true);
}

}  // namespace qw
