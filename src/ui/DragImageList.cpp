/*
 * Draws one image of the list straight into a window and removes it by invalidating the rectangle
 * it covered. SetDragImage must choose an image before BeginDrag; moving, locking and showing work
 * only until EndDrag.
 */
#include "ui/DragImageList.h"

#include "platform/Gdi.h"
#include "platform/Window.h"

namespace qw {

QW_CLASS_IMPL(TDragImageList, "Controls")

TDragImageList::~TDragImageList() { Erase(); }

bool TDragImageList::SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY) {
  if (Index < 0 || Index >= Count()) return false;
  FDragIndex = Index;
  FHotspot = {HotSpotX, HotSpotY};
  return true;
}

TRect TDragImageList::ImageRect() const {
  if (!FShown) return {};
  // With the pointer at (100, 80) and hot spot (10, 5), the image's corner is (90, 75).
  const TPoint At = FPosition - FHotspot;
  return {At.X, At.Y, At.X + Width(), At.Y + Height()};
}

void TDragImageList::Paint() {
  if (!FWindow || FDragIndex < 0) return;
  // Set first, since ImageRect is empty while FShown is false.
  FShown = true;
  HDC DC = GetDC(FWindow);
  const TRect R = ImageRect();
  Draw(DC, R.Left, R.Top, FDragIndex);
  ReleaseDC(FWindow, DC);
}

void TDragImageList::Erase() {
  if (!FShown) return;
  // Taken before FShown is cleared, or it would be empty.
  const TRect R = ImageRect();
  FShown = false;
  if (FWindow) InvalidateRect(FWindow, &R, true);
}

bool TDragImageList::BeginDrag(HWND Window, Integer X, Integer Y) {
  if (FDragIndex < 0 || FDragIndex >= Count()) return false;
  EndDrag();
  // DragLock refuses unless this is set.
  FDragging = true;
  return DragLock(Window, X, Y);
}

bool TDragImageList::DragLock(HWND Window, Integer XPos, Integer YPos) {
  if (!FDragging) return false;
  Erase();
  FWindow = Window;
  FPosition = {XPos, YPos};
  Paint();
  return true;
}

void TDragImageList::DragUnlock() {
  // Needs FWindow, so it comes before the reset.
  Erase();
  FWindow = 0;
}

bool TDragImageList::DragMove(Integer X, Integer Y) {
  if (!FDragging) return false;
  // A hidden image stays hidden but keeps the new position for ShowDragImage.
  const bool Shown = FShown;
  Erase();
  FPosition = {X, Y};
  if (Shown) Paint();
  return true;
}

bool TDragImageList::EndDrag() {
  if (!FDragging) return false;
  DragUnlock();
  FDragging = false;
  return true;
}

void TDragImageList::HideDragImage() { Erase(); }

void TDragImageList::ShowDragImage() {
  if (FDragging && !FShown) Paint();
}

}  // namespace qw
