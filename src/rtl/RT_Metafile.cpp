// Recorded pages and their handle table.
#include "rtl/RT_Metafile.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/Gdi.h"

namespace qw {

QW_CLASS_IMPL(TMetafile, "RT_Metafile")
QW_CLASS_IMPL(TMetafileCanvas, "RT_Metafile")

namespace {
// Guards GMetafiles, whose pointers are not owned; GNextHandle is atomic because constructors take
// a number before they lock.
std::mutex GLock;
std::map<Cardinal, TMetafile*> GMetafiles;
std::atomic<Cardinal> GNextHandle{1};
}  // namespace

TMetafile::TMetafile() : FHandle(GNextHandle++), FPicture(std::make_unique<TBitmap>()) {
  FPicture->SetSize(FWidth, FHeight);
  std::lock_guard Guard(GLock);
  GMetafiles[FHandle] = this;
}

TMetafile::~TMetafile() {
  std::lock_guard Guard(GLock);
  GMetafiles.erase(FHandle);
}

// The lock covers just the lookup, so the caller must keep the metafile alive while using the
// pointer.
TMetafile* TMetafile::FromHandle(Cardinal AHandle) {
  std::lock_guard Guard(GLock);
  auto It = GMetafiles.find(AHandle);
  return It == GMetafiles.end() ? nullptr : It->second;
}

// A new bitmap replaces the old one, so earlier drawing is dropped and a TMetafileCanvas has to be
// created after this call. Negative sizes become 0.
void TMetafile::SetSize(Integer AWidth, Integer AHeight) {
  FWidth = std::max(AWidth, 0);
  FHeight = std::max(AHeight, 0);
  FPicture = std::make_unique<TBitmap>();
  FPicture->SetSize(FWidth, FHeight);
}

void TMetafile::Draw(TCanvas* ACanvas, const TRect& ARect) { ACanvas->StretchDraw(ARect, FPicture.get()); }

// Borrows the handle of the picture's canvas, so drawing lands directly in the bitmap.
TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC /*AReference*/) : FMetafile(AMetafile) {
  SetHandle(FMetafile->Picture()->Canvas()->Handle());
}

TMetafileCanvas::~TMetafileCanvas() { SetHandle(0); }

}  // namespace qw
