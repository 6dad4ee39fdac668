// The image list a drag shows under the pointer: one of its images, held at a hot spot, drawn
// in a window while the drag lasts and locked to that window.
#pragma once

#include "ui/Controls.h"
#include "ui/ImgList.h"

namespace qw {

class TDragImageList : public TImageList {
  QW_CLASS(TDragImageList, TImageList)
public:
  using TImageList::TImageList;
  ~TDragImageList() override;

  /// Chooses the image dragged and the point of it that follows the pointer; false for an
  /// index outside the list.
  bool SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY);
  /// Starts the drag in Window's client area at X, Y (the pointer); false without a drag image.
  bool BeginDrag(HWND Window, Integer X, Integer Y);
  /// Moves the image with the pointer; false when no drag is going on.
  bool DragMove(Integer X, Integer Y);
  /// Locks the image to Window at XPos, YPos and shows it there; false when no drag is going on.
  bool DragLock(HWND Window, Integer XPos, Integer YPos);
  void DragUnlock();
  /// Ends the drag and takes the image away; false when no drag was going on.
  bool EndDrag();
  void HideDragImage();
  void ShowDragImage();

  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  TPoint DragHotspot() const { return FHotspot; }
  void SetDragHotspot(const TPoint& Value) { FHotspot = Value; }
  bool Dragging() const { return FDragging; }
  /// The image's rectangle in the drag window while it is shown (empty otherwise).
  TRect ImageRect() const;

private:
  void Paint();
  void Erase();
  Integer FDragIndex = -1;
  TPoint FHotspot;
  TPoint FPosition;
  TCursor FDragCursor = crNone;
  HWND FWindow = 0;
  bool FDragging = false;
  bool FShown = false;
};

}  // namespace qw
