// Docking: the drag object of a control being docked or floated, and the control unit's globals
// that say how windows are made (the control whose window is being created, and whether the
// window system has the newer control styles).
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/OwnerRef.h"
#include "ui/Controls.h"

namespace qw {

/// What is dragged while a control is docked: the dock rectangle shown and where it would land.
class TDragDockObject : public TDragObject {
  QW_CLASS(TDragDockObject, TDragObject)
public:
  TDragDockObject();
  ~TDragDockObject() override;
  TRect DockRect;
  TRect EraseDockRect;
  TAlign DropAlign = alNone;
  TControl* DropOnControl = nullptr;
  bool Floating = false;
  /// The brush the frame of the dock rectangle is drawn with (a half-tone pattern).
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value);
  /// The width of the frame drawn round the dock rectangle.
  virtual Integer GetFrameWidth() { return 4; }
  Integer FrameWidth() { return GetFrameWidth(); }
  /// Whether the frame is taken away before it is drawn at a new place.
  virtual bool GetEraseWhenMoving() { return true; }
  bool EraseWhenMoving() { return GetEraseWhenMoving(); }
  /// Moves the dock rectangle (whose bounds ARect gives) so that the pointer (DragPos) is in it.
  virtual void AdjustDockRect(const TRect& ARect);
  /// Draws the frame of the dock rectangle on the screen, inverting what is there, and keeps
  /// the place; EraseDragDockImage inverts it back there.
  virtual void DrawDragDockImage();
  virtual void EraseDragDockImage();
  /// A docking control shows the frame, not a drag cursor.
  TCursor GetDragCursor(bool, Integer, Integer) override { return crDefault; }

private:
  void InvertFrame(const TRect& R);
  std::unique_ptr<TBrush> FBrush;
  bool FFrameShown = false;
};

/// A drag object the drag frees when it ends.
class TDragObjectEx : public TDragObject {
  QW_CLASS(TDragObjectEx, TDragObject)
};

/// The drag object of a control that is dragged: the end of the drag goes to the control.
class TBaseDragControlObject : public TDragObject {
  QW_CLASS(TBaseDragControlObject, TDragObject)
public:
  /// What the class reference's constructor takes: the control.
  using TCreateArg = TObject*;
  explicit TBaseDragControlObject(TObject* AControl) { Control = dynamic_cast<TControl*>(AControl); }
  /// The control has been freed (a drag object a script made for it): the end of the drag
  /// refuses from then on.
  void OwnerFreed() {
    Control = nullptr;
    FControlGone = true;
  }
  /// Tells the control the drag ended over Target (nil: nowhere) at X, Y.
  virtual void EndDrag(TObject* Target, Integer X, Integer Y);
  void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override {
    EndDrag(Accepted ? Target : nullptr, X, Y);
  }
  /// Over a target that accepts it, the control's own drag cursor.
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;

private:
  bool FControlGone = false;
};

class TDragControlObject : public TBaseDragControlObject {
  QW_CLASS(TDragControlObject, TBaseDragControlObject)
public:
  using TBaseDragControlObject::TBaseDragControlObject;
};

/// A control's drag object the drag frees when it ends.
class TDragControlObjectEx : public TDragControlObject {
  QW_CLASS(TDragControlObjectEx, TDragControlObject)
public:
  using TDragControlObject::TDragControlObject;
};

/// A dock drag object the drag frees when it ends.
class TDragDockObjectEx : public TDragDockObject {
  QW_CLASS(TDragDockObjectEx, TDragDockObject)
};

/// What places the controls docked in a dock site: their zones, the rectangles they take and
/// the place a new one would take, and the site's grabbers.
struct IDockManager : IInterface {
  static constexpr GUID IID{"{8619FD79-C281-11D1-AA60-00C04FA370E8}"};
  /// Changes between the two calls are laid out once, at the end.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  /// The rectangle Control takes in the site (client coordinates).
  virtual void GetControlBounds(TControl* Control, TRect& CtlBounds) = 0;
  /// Docks Control on the InsertAt side of DropCtl (nil: of the whole site).
  virtual void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) = 0;
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void PaintSite(HDC DC) = 0;
  /// The screen rectangle Client would take docked on the DropAlign side of DropCtl.
  virtual void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) = 0;
  virtual void RemoveControl(TControl* Control) = 0;
  /// Lays the docked controls out again (Force: also when nothing seems to have changed).
  virtual void ResetBounds(bool Force) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  /// The control the next insertion replaces, keeping its place (nil: none).
  virtual void SetReplacingControl(TControl* Control) = 0;
};

class TDockTree;

/// A part of a dock site: a docked control (a leaf), or children side by side (doVertical) or
/// one above the other (doHorizontal). A child's ZoneLimit is where it ends along its parent's
/// direction; it begins where the visible sibling before it ends.
class TDockZone : public TObject {
  QW_CLASS(TDockZone, TObject)
public:
  using TCreateArg = TObject*;
  explicit TDockZone(TObject* Tree);
  ~TDockZone() override;
  /// The tree has been freed (a zone a script made for it): the zone is of no tree from then on.
  void OwnerFreed() { FTree = nullptr; }

  TDockTree* Tree() const { return FTree; }
  TDockZone* ParentZone() const { return FParentZone; }
  TDockOrientation Orientation() const { return FOrientation; }
  Integer ChildCount() const { return Integer(FChildren.size()); }
  TDockZone* Children(Integer Index) const { return FChildren[size_t(Index)]; }
  Integer VisibleChildCount() const;
  TControl* ChildControl() const { return FChildControl; }
  /// A leaf whose control is visible, or a zone with a visible child.
  bool Visible() const;
  /// Where the zone begins and how long it is along its parent's direction.
  Integer LimitBegin() const;
  Integer LimitSize() const { return ZoneLimit() - LimitBegin(); }
  /// Where the zone ends along its parent's direction (the site's edge for the last one).
  Integer ZoneLimit() const;
  void SetZoneLimit(Integer Value) { FZoneLimit = Value; }
  /// The zone's rectangle in the site's client area.
  TRect Bounds() const;

  /// Moves the zone's end to NewLimit and shares the change with the visible sibling after it.
  void ExpandZoneLimit(Integer NewLimit);
  TDockZone* FirstVisibleChild() const;
  TDockZone* NextVisible() const;
  TDockZone* PrevVisible() const;
  /// Shares the zone's length evenly among its visible children.
  void ResetChildren();
  /// ResetChildren all the way down.
  void ResetZoneLimits();
  /// Lays the zone's controls out in their rectangles.
  void Update();

private:
  friend class TDockTree;
  TDockZone* Sibling(Integer Step, bool VisibleOnly) const;
  Integer Index() const;
  TDockTree* FTree;
  TDockZone* FParentZone = nullptr;
  std::vector<TDockZone*> FChildren;  // owned
  TControl* FChildControl = nullptr;
  TDockOrientation FOrientation = doNoOrient;
  Integer FZoneLimit = 0;
};

/// The dock manager of a dock site: a tree of zones, each docked control with a grabber bar
/// above it.
class TDockTree : public TInterfacedObject, public IDockManager {
  QW_CLASS(TDockTree, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IDockManager)
public:
  using TCreateArg = TObject*;
  explicit TDockTree(TObject* DockSite);
  ~TDockTree() override;
  /// The height of the grabber bar above each docked control.
  static constexpr Integer cGrabberSize = 12;

  TWinControl* DockSite() const { return FDockSite; }
  /// The dock site has been freed (a tree a script made for it): the tree refuses from then on.
  void OwnerFreed() { FDockSite.Release(); }
  TDockZone* TopZone() const { return FTopZone; }
  /// The zone of a docked control (nil: not docked here).
  TDockZone* FindControlZone(TControl* Control) const;

  void BeginUpdate() override { ++FUpdateCount; }
  void EndUpdate() override;
  void GetControlBounds(TControl* Control, TRect& CtlBounds) override;
  void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) override;
  void LoadFromStream(TStream* Stream) override;
  void PaintSite(HDC DC) override;
  void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) override;
  void RemoveControl(TControl* Control) override;
  void ResetBounds(bool Force) override;
  void SaveToStream(TStream* Stream) override;
  void SetReplacingControl(TControl* Control) override { FReplacingControl = Control; }

  /// The control's rectangle inside its zone: the zone without the grabber bar.
  virtual void AdjustDockRect(TControl* Control, TRect& ARect);
  /// The frame round a docked control: its zone's rectangle from the control's.
  virtual void AdjustFrameRect(TControl* Control, TRect& ARect);
  /// The docked control under a client point; HTFlag says where (HTCAPTION: its grabber,
  /// HTCLIENT: the control, HTNOWHERE: none).
  virtual TControl* HitTest(const TPoint& MousePos, Integer& HTFlag);
  virtual void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect);
  /// The direction children take for a dock on Orient's side (doVertical: side by side).
  virtual TDockOrientation ReferenceFromOrient(TAlign Orient) const;
  /// Whether MousePos is on the grabber of Zone (HTFlag HTCAPTION then).
  virtual bool ZoneCaptionHitTest(TDockZone* Zone, const TPoint& MousePos, Integer& HTFlag);
  /// The hint for the point: the name of the docked control whose grabber is under it.
  virtual void ShowHint(const TPoint& CursorPos, TRect& CursorRect, AnsiString& HintStr);
  /// Mouse messages of the site: a double click on a grabber floats its control.
  virtual void MouseDown(TMouseButton Button, Integer X, Integer Y);
  virtual void MouseMove(Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, Integer X, Integer Y);
  virtual void WndProc(TMessage& Message);

private:
  friend class TDockZone;
  void Layout();
  TOwnerRef<TWinControl> FDockSite;
  TDockZone* FTopZone;
  TControl* FReplacingControl = nullptr;
  Integer FUpdateCount = 0;
  bool FPending = false;
};

/// Whether a drag frees Obj when it ends: the Ex drag objects an OnStartDrag handler hands out.
bool FreedAtDragEnd(const TDragObject* Obj);

/// The control whose window is being created, while it is.
extern TWinControl* CreationControl;
/// Whether windows get the newer control styles (always so here).
extern bool NewStyleControls;

}  // namespace qw
