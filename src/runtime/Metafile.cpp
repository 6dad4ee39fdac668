// Recorded pages and their handle table.
#include "runtime/Metafile.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/Gdi.h"

namespace qw {

QW_CLASS_IMPL(TPageMetafile, "RT_Metafile")
QW_CLASS_IMPL(TPageCanvas, "RT_Metafile")

namespace {
// Guards the table only: a metafile returned by FromHandle can still be destroyed by its owner
// after the lock is released.
std::mutex GLock;
std::map<Cardinal, TPageMetafile*> GMetafiles;
std::atomic<Cardinal> GNextHandle{1};
}  // namespace

TPageMetafile::TPageMetafile() : FHandle(GNextHandle++), FPicture(std::make_unique<TBitmap>()) {
  FPicture->SetSize(FWidth, FHeight);
  std::lock_guard Guard(GLock);
  GMetafiles[FHandle] = this;
}

TPageMetafile::~TPageMetafile() {
  std::lock_guard Guard(GLock);
  GMetafiles.erase(FHandle);
}

TPageMetafile* TPageMetafile::FromHandle(Cardinal AHandle) {
  std::lock_guard Guard(GLock);
  auto It = GMetafiles.find(AHandle);
  return It == GMetafiles.end() ? nullptr : It->second;
}

// Negative sizes count as 0. Size the page before creating a TPageCanvas on it, because an
// existing canvas keeps the handle of the bitmap that is replaced here.
void TPageMetafile::SetSize(Integer AWidth, Integer AHeight) {
  FWidth = std::max(AWidth, 0);
  FHeight = std::max(AHeight, 0);
  FPicture = std::make_unique<TBitmap>();
  FPicture->SetSize(FWidth, FHeight);
}

void TPageMetafile::Draw(TCanvas* ACanvas, const TRect& ARect) { ACanvas->StretchDraw(ARect, FPicture.get()); }

TPageCanvas::TPageCanvas(TPageMetafile* AMetafile, HDC /*AReference*/) : FMetafile(AMetafile) {
  // The canvas borrows the picture's device handle, so drawing lands directly in the bitmap.
  SetHandle(FMetafile->Picture()->Canvas()->Handle());
}

// Lets go of the borrowed handle, which belongs to the picture's own canvas.
TPageCanvas::~TPageCanvas() { SetHandle(0); }

}  // namespace qw
