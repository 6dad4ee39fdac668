// Docking: controls docked in window controls and floated out of them, the dock tree that lays
// a dock site out in zones, and the drag objects of dragging and docking.
#include "ui/Docking.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

namespace qw {

// Moves controls between dock sites and floating, and divides a site's client area among its
// docked controls. A move first asks the old site through DoUnDock, then DockDrop on the new site
// calls Dock to change host and parent and passes the control to the site's dock manager. The
// default manager is a tree of zones: a leaf holds a control, an inner zone splits its area into a
// row or column. A zone stores only where it ends; its start comes from the visible zone before
// it. Layout then places the controls.
QW_CLASS_IMPL(TDragDockObject, "Controls")
QW_CLASS_IMPL(TDragObjectEx, "Controls")
QW_CLASS_IMPL(TBaseDragControlObject, "Controls")
QW_CLASS_IMPL(TDragControlObject, "Controls")
QW_CLASS_IMPL(TDragControlObjectEx, "Controls")
QW_CLASS_IMPL(TDragDockObjectEx, "Controls")
QW_CLASS_IMPL(TDockZone, "Controls")
QW_CLASS_IMPL(TDockTree, "Controls")

bool FreedAtDragEnd(const TDragObject* Obj) {
  // Matches by run-time type, so classes derived from these three count too; a null object gives
  // false.
  return dynamic_cast<const TDragObjectEx*>(Obj) || dynamic_cast<const TDragControlObjectEx*>(Obj) ||
         dynamic_cast<const TDragDockObjectEx*>(Obj);
}

TDragDockObject::TDragDockObject() : FBrush(std::make_unique<TBrush>()) {
  FBrush->SetColor(clGray);
  FBrush->SetStyle(bsDiagCross);
}

TDragDockObject::~TDragDockObject() = default;

void TDragDockObject::SetBrush(TBrush* Value) { FBrush->Assign(Value); }

void TDragDockObject::AdjustDockRect(const TRect& ARect) {
  // An axis moves only when the pointer lies outside ARect on it, and then the left or top edge
  // goes to the pointer. With ARect from 100 to 200 and the pointer at 250, DX is 150; with the
  // pointer at 150 it is 0.
  const Integer DX = ARect.Left > DragPos.X || ARect.Right < DragPos.X ? DragPos.X - ARect.Left : 0;
  const Integer DY = ARect.Top > DragPos.Y || ARect.Bottom < DragPos.Y ? DragPos.Y - ARect.Top : 0;
  DockRect.Offset(DX, DY);
}

void TDragDockObject::InvertFrame(const TRect& R) {
  // Capped at half of each side so that opposite bars cannot overlap, since a pixel inverted twice
  // would vanish. A rectangle 6 high with a frame width of 4 gets bars of 3.
  const Integer W = std::min({GetFrameWidth(), R.Width() / 2, R.Height() / 2});
  if (W <= 0) return;
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, FBrush->Handle());
  PatBlt(DC, R.Left, R.Top, R.Width(), W, PATINVERT);
  PatBlt(DC, R.Left, R.Bottom - W, R.Width(), W, PATINVERT);
  // The side bars leave out the rows of the top and bottom bars, so the corners are inverted once
  // and not twice.
  PatBlt(DC, R.Left, R.Top + W, W, R.Height() - 2 * W, PATINVERT);
  PatBlt(DC, R.Right - W, R.Top + W, W, R.Height() - 2 * W, PATINVERT);
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
}

void TDragDockObject::DrawDragDockImage() {
  // The old frame has to go before the new one is drawn: both are inverted onto the screen, and
  // overlapping parts would cancel out.
  if (FFrameShown && GetEraseWhenMoving()) EraseDragDockImage();
  InvertFrame(DockRect);
  // Remembers where the frame was drawn, because DockRect may have moved by the time it is erased.
  EraseDockRect = DockRect;
  FFrameShown = true;
}

void TDragDockObject::EraseDragDockImage() {
  if (!FFrameShown) return;
  // Inverting the same rectangle a second time brings back the pixels that were there before.
  InvertFrame(EraseDockRect);
  FFrameShown = false;
}

void TBaseDragControlObject::EndDrag(TObject* Target, Integer X, Integer Y) {
  // A control that was freed during the drag raises an error, while a drag object that simply has
  // no control ends quietly.
  if (FControlGone) throw EInvalidOperation("The control of this drag object has been freed");
  if (Control) Control->DoEndDrag(Target, X, Y);
}

TCursor TBaseDragControlObject::GetDragCursor(bool Accepted, Integer X, Integer Y) {
  return Accepted && Control ? Control->DragCursor() : TDragObject::GetDragCursor(Accepted, X, Y);
}

TWinControl* CreationControl = nullptr;
bool NewStyleControls = true;

namespace {

/// A client rectangle of Site in screen coordinates.
TRect SiteToScreen(TWinControl* Site, const TRect& R) {
  const TPoint Origin = Site->ClientOrigin();
  TRect Result = R;
  Result.Offset(Origin.X, Origin.Y);
  return Result;
}

}  // namespace

// ---- Docked controls

void TControl::SetHostDockSite(TWinControl* Value) { Dock(Value, BoundsRect()); }

bool TControl::Floating() const {
  // Without a host site, only ManualFloat makes a control count as floating. With one, the control
  // floats when its host is of the class used for floating sites.
  if (!FHostDockSite) return FFloatedAlone;
  return FFloatingDockSiteClass && FHostDockSite->InheritsFrom(FFloatingDockSiteClass);
}

// Changes the host site in a fixed order: the client lists first, then bounds and parent through
// DoDock, then the host field, then the notices to the new and the old site. During DoDock
// FHostDockSite still names the old site. Docking into the current site only sets new bounds and
// sends no notices.
void TControl::Dock(TWinControl* NewDockSite, const TRect& ARect) {
  TWinControl* Previous = FHostDockSite;
  if (Previous != NewDockSite) {
    if (Previous) std::erase(Previous->FDockClients, this);
    if (NewDockSite) NewDockSite->FDockClients.push_back(this);
  }
  TRect R = ARect;
  {
    auto Docking = ScopedInclude(FControlState, csDocking);
    DoDock(NewDockSite, R);
  }
  FFloatedAlone = false;
  if (Previous == NewDockSite) return;
  FHostDockSite = NewDockSite;
  // Told before the old site is, and by default this is the step that makes the new site the
  // control's parent.
  if (NewDockSite) NewDockSite->DoAddDockClient(this, R);
  if (Previous) Previous->DoRemoveDockClient(this);
}

void TControl::DoDock(TWinControl* NewDockSite, TRect& ARect) {
  // Only undocking clears the parent here; a new site sets itself as parent later, in
  // DoAddDockClient.
  if (!NewDockSite) SetParent(nullptr);
  SetBoundsRect(ARect);
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  if (!NewDockSite) {
    // Floats where it is, at its floating size.
    TRect R;
    // A managed control starts from its whole zone, which includes the grabber bar above it;
    // others start from their own bounds. Only the top left corner is used, as the size comes from
    // the undocked width and height.
    if (FHostDockSite && FHostDockSite->UseDockManager() && FHostDockSite->DockManager()) {
      FHostDockSite->DockManager()->GetControlBounds(this, R);
      R = SiteToScreen(FHostDockSite, R);
    } else {
      R = BoundsRect();
      if (FParent) R = SiteToScreen(FParent, R);
    }
    return ManualFloat({R.Left, R.Top, R.Left + UndockWidth(), R.Top + UndockHeight()});
  }
  // The old site may veto the move, so it is asked before anything changes.
  if (FHostDockSite && !FHostDockSite->DoUnDock(NewDockSite, this)) return false;
  TDragDockObject Source;
  Source.Control = this;
  Source.DropAlign = ControlSide;
  Source.DropOnControl = DropControl;
  const TRect Own = BoundsRect();
  Source.DockRect = FParent ? SiteToScreen(FParent, Own) : Own;
  // The manager replaces the control's own rectangle with the area it would get beside
  // DropControl, in screen coordinates as DockDrop expects.
  if (NewDockSite->UseDockManager() && NewDockSite->DockManager())
    NewDockSite->DockManager()->PositionDockRect(this, DropControl, ControlSide, Source.DockRect);
  NewDockSite->DockDrop(&Source, 0, 0);
  return true;
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
  if (FHostDockSite && !FHostDockSite->DoUnDock(nullptr, this)) return false;
  Dock(nullptr, ScreenPos);
  // Set after Dock, which clears the flag each time it runs.
  FFloatedAlone = true;
  return true;
}

bool TControl::ReplaceDockedControl(TControl* Control, TWinControl* NewDockSite, TControl* DropControl,
                                    TAlign ControlSide) {
  TWinControl* Site = Control ? Control->FHostDockSite : nullptr;
  if (!Site) return false;
  IDockManager* Manager = Site->UseDockManager() ? Site->DockManager() : nullptr;
  if (Manager) Manager->SetReplacingControl(Control);
  // Read before the move below changes the control's bounds, so this control can be given the same
  // place.
  const TRect Place = Control->BoundsRect();
  const bool Moved = Control->ManualDock(NewDockSite, DropControl, ControlSide);
  if (!Moved) {
    if (Manager) Manager->SetReplacingControl(nullptr);
    return false;
  }
  if (FHostDockSite && !FHostDockSite->DoUnDock(Site, this)) return false;
  TDragDockObject Source;
  Source.Control = this;
  Source.DockRect = SiteToScreen(Site, Place);
  Site->DockDrop(&Source, 0, 0);
  return true;
}

// ---- Dock sites

void TWinControl::SetDockSite(bool Value) {
  if (FDockSite == Value) return;
  // Assigned before the manager is made, because CreateDockManager creates one only for a dock
  // site. Clearing the flag passes null and so releases the manager.
  FDockSite = Value;
  SetDockManager(Value && FUseDockManager ? CreateDockManager() : nullptr);
}

void TWinControl::SetUseDockManager(bool Value) {
  if (FUseDockManager == Value) return;
  FUseDockManager = Value;
  if (FDockSite) SetDockManager(Value ? CreateDockManager() : nullptr);
}

void TWinControl::SetDockManager(IDockManager* Value) {
  if (Value == FDockManager) return;
  // The new manager is referenced before the old one is released, and the field is switched before
  // Release, so code run by that release does not find the old manager here.
  if (Value) Value->AddRef();
  if (IDockManager* Old = std::exchange(FDockManager, Value)) Old->Release();
}

IDockManager* TWinControl::CreateDockManager() {
  // A new tree gets its reference from SetDockManager. An existing manager is returned as it is,
  // and setting it again then changes nothing.
  if (!FDockManager && FDockSite && FUseDockManager) return new TDockTree(this);
  return FDockManager;
}

TControl* TWinControl::DockClients(Integer Index) const {
  if (Index < 0 || Index >= DockClientCount()) throw EListError("List index out of bounds (%d)", {Index});
  return FDockClients[size_t(Index)];
}

Integer TWinControl::VisibleDockClientCount() const {
  return Integer(std::ranges::count_if(FDockClients, [](TControl* C) { return C->Visible(); }));
}

void TWinControl::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
  if (!Source || !Source->Control) return;
  TControl* Client = Source->Control;
  {
    TAlignScope Align(*this);
    TRect R = Source->DockRect;
    // DockRect is in screen coordinates and Dock needs client coordinates. A site with neither
    // parent nor handle has no screen position to subtract; PositionDockRect leaves its rectangle
    // unconverted in the same case.
    if (FParent || FHandle) {
      const TPoint Origin = ClientOrigin();
      R.Offset(-Origin.X, -Origin.Y);
    }
    Client->Dock(this, R);
    // Comes after Dock, so the control already has this site as its parent when the manager places
    // it, and the zone's bounds replace the dropped ones.
    if (FUseDockManager && FDockManager) FDockManager->InsertControl(Client, Source->DropAlign, Source->DropOnControl);
  }
  OnDockDrop(this, Source, X, Y);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool Allow = true;
  OnUnDock(this, Client, NewTarget, Allow);
  // The zone is given up only when the handler allowed it and the control leaves this site. For a
  // move within the site it stays, and InsertControl removes it when it finds the control already
  // in the tree.
  if (Allow && NewTarget != this && FUseDockManager && FDockManager) FDockManager->RemoveControl(Client);
  return Allow;
}

void TWinControl::DoAddDockClient(TControl* Client, const TRect&) { Client->SetParent(this); }

void TWinControl::DoRemoveDockClient(TControl*) {}

// ---- Zones

TDockZone::TDockZone(TObject* Tree) : FTree(dynamic_cast<TDockTree*>(Tree)) {}

TDockZone::~TDockZone() {
  // A zone owns its child zones but not its control, so a zone must be taken out of its parent's
  // list before it is deleted, and its children moved out if they are to survive.
  for (TDockZone* Child : FChildren) delete Child;
}

Integer TDockZone::VisibleChildCount() const {
  return Integer(std::ranges::count_if(FChildren, [](TDockZone* Z) { return Z->Visible(); }));
}

// A leaf follows its control; an inner zone is visible while at least one child is. A zone with
// neither control nor children is therefore hidden and takes no space.
bool TDockZone::Visible() const {
  if (FChildControl) return FChildControl->Visible();
  return VisibleChildCount() > 0;
}

Integer TDockZone::Index() const {
  if (!FParentZone) return 0;
  const auto& List = FParentZone->FChildren;
  return Integer(std::ranges::find(List, this) - List.begin());
}

TDockZone* TDockZone::Sibling(Integer Step, bool VisibleOnly) const {
  if (!FParentZone) return nullptr;
  const auto& List = FParentZone->FChildren;
  // Step is 1 or -1 and gives the direction; the walk stops at either end of the list.
  for (Integer I = Index() + Step; I >= 0 && I < Integer(List.size()); I += Step)
    if (!VisibleOnly || List[size_t(I)]->Visible()) return List[size_t(I)];
  return nullptr;
}

TDockZone* TDockZone::NextVisible() const { return Sibling(1, true); }
TDockZone* TDockZone::PrevVisible() const { return Sibling(-1, true); }

TDockZone* TDockZone::FirstVisibleChild() const {
  for (TDockZone* Z : FChildren)
    if (Z->Visible()) return Z;
  return nullptr;
}

// Starts where the previous visible zone ends, so hiding a zone lets the next one grow over it
// without any limit being changed. The first visible zone starts at the parent's left or top edge.
Integer TDockZone::LimitBegin() const {
  if (!FParentZone) return 0;
  if (TDockZone* Prev = PrevVisible()) return Prev->ZoneLimit();
  const TRect R = FParentZone->Bounds();
  return FParentZone->FOrientation == doVertical ? R.Left : R.Top;
}

Integer TDockZone::ZoneLimit() const {
  if (!FParentZone) {
    const TRect R = Bounds();
    return FOrientation == doVertical ? R.Right : R.Bottom;
  }
  // The stored limit counts only while a visible zone follows. The last visible one reaches the
  // parent's edge: in a row 300 wide whose first zone has limit 100, the zones span 0 to 100 and
  // 100 to 300, whatever the second one's limit is.
  if (NextVisible()) return FZoneLimit;
  const TRect R = FParentZone->Bounds();
  return FParentZone->FOrientation == doVertical ? R.Right : R.Bottom;
}

// Worked out from the top down in the site's client coordinates: the top zone is the whole client
// area, and every zone below narrows its parent's rectangle in the parent's direction only.
// Vertical orientation means children side by side, horizontal means one above the other.
TRect TDockZone::Bounds() const {
  if (!FParentZone) return FTree && FTree->FDockSite ? FTree->FDockSite->ClientRect() : TRect();
  TRect R = FParentZone->Bounds();
  if (FParentZone->FOrientation == doVertical) {
    R.Left = LimitBegin();
    R.Right = ZoneLimit();
  } else {
    R.Top = LimitBegin();
    R.Bottom = ZoneLimit();
  }
  return R;
}

void TDockZone::ExpandZoneLimit(Integer NewLimit) {
  if (!FParentZone) return;
  Integer Low = LimitBegin(), High = NewLimit;
  if (TDockZone* Next = NextVisible()) High = Next->ZoneLimit();
  // The limit stays between this zone's start and the end of the next visible one, so neither gets
  // a negative length. The inner max keeps the upper bound from falling below the lower, which
  // std::clamp requires.
  FZoneLimit = std::clamp(NewLimit, Low, std::max(Low, High));
}

void TDockZone::ResetChildren() {
  if (FChildren.empty()) return;
  const TRect R = Bounds();
  const Integer Begin = FOrientation == doVertical ? R.Left : R.Top;
  const Integer Length = (FOrientation == doVertical ? R.Width() : R.Height());
  const Integer Count = VisibleChildCount();
  Integer N = 0;
  // Multiplying before dividing makes the last share end exactly at the edge: a length of 100 for
  // three zones gives 33, 66 and 100. The product is 64 bits wide to avoid overflow. Hidden zones
  // keep their old limits.
  for (TDockZone* Z : FChildren)
    if (Z->Visible()) Z->FZoneLimit = Begin + Integer(Int64(Length) * ++N / std::max(Count, 1));
}

void TDockZone::ResetZoneLimits() {
  // Parents go first, because the children's shares are computed from the parent's new bounds.
  ResetChildren();
  for (TDockZone* Z : FChildren) Z->ResetZoneLimits();
}

void TDockZone::Update() {
  if (FChildControl) {
    if (!FChildControl->Visible()) return;
    TRect R = Bounds();
    // Takes the grabber bar off the top, so the control fills only the rest of its zone.
    if (FTree) FTree->AdjustDockRect(FChildControl, R);
    FChildControl->SetBoundsRect(R);
    return;
  }
  for (TDockZone* Z : FChildren) Z->Update();
}

// ---- The dock tree

TDockTree::TDockTree(TObject* DockSite)
    : FDockSite(dynamic_cast<TWinControl*>(DockSite), "The dock site of this dock tree has been freed"),
      FTopZone(new TDockZone(this)) {}

TDockTree::~TDockTree() { delete FTopZone; }

TDockZone* TDockTree::FindControlZone(TControl* Control) const {
  // Inner zones hold a null control, so a search for null would match the first of them.
  if (!Control) return nullptr;
  auto Find = [Control](auto& Self, TDockZone* Z) -> TDockZone* {
    if (Z->FChildControl == Control) return Z;
    for (TDockZone* Child : Z->FChildren)
      if (TDockZone* Found = Self(Self, Child)) return Found;
    return nullptr;
  };
  return Find(Find, FTopZone);
}

void TDockTree::Layout() {
  // While updates are held back, the layout is only noted as due; EndUpdate runs it once when the
  // count returns to zero. An EndUpdate too many is ignored.
  if (FUpdateCount) {
    FPending = true;
    return;
  }
  FPending = false;
  if (!FDockSite) return;
  FTopZone->Update();
  FDockSite->Invalidate();
}

void TDockTree::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending) Layout();
}

void TDockTree::ResetBounds(bool Force) {
  // Force shares the space evenly again at every level; otherwise the stored limits hold and the
  // controls are only placed anew.
  if (Force) FTopZone->ResetZoneLimits();
  Layout();
}

TDockOrientation TDockTree::ReferenceFromOrient(TAlign Orient) const {
  // Sides other than left and right, alNone and alClient included, stack the controls one above
  // the other.
  return Orient == alLeft || Orient == alRight ? doVertical : doHorizontal;
}

void TDockTree::InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) {
  if (!Control) return;
  if (TControl* Replaced = std::exchange(FReplacingControl, nullptr)) {
    if (TDockZone* Z = FindControlZone(Replaced)) {
      if (TDockZone* Old = FindControlZone(Control); Old && Old != Z) RemoveControl(Control);
      Z->FChildControl = Control;
      Layout();
      return;
    }
  }
  // A control may have only one zone, so inserting it again moves it.
  if (FindControlZone(Control)) RemoveControl(Control);
  // The first control goes straight into the top zone, without an inner zone around it.
  if (!FTopZone->FChildControl && FTopZone->FChildren.empty()) {
    FTopZone->FChildControl = Control;
    Layout();
    return;
  }
  // Looked up after the removal above, since that can merge or delete zones. Without a usable drop
  // control the new one goes beside everything in the site.
  TDockZone* Target = DropCtl && DropCtl != Control ? FindControlZone(DropCtl) : nullptr;
  if (!Target) Target = FTopZone;
  const TDockOrientation Orient = ReferenceFromOrient(InsertAt);
  // Anything but left or top goes after the target, so alClient ends up below it.
  const bool Before = InsertAt == alLeft || InsertAt == alTop;
  auto* Leaf = new TDockZone(this);
  Leaf->FChildControl = Control;
  TDockZone* Parent = Target->FParentZone;
  // The top zone has no parent, so dropping beside it takes the other branch even when its
  // direction already matches.
  if (Parent && Parent->FOrientation == Orient) {
    // A new neighbour in the same row or column: it takes half of the target's length.
    const Integer Begin = Target->LimitBegin(), End = Target->ZoneLimit(), Middle = (Begin + End) / 2;
    Parent->FChildren.insert(Parent->FChildren.begin() + Target->Index() + (Before ? 0 : 1), Leaf);
    Leaf->FParentZone = Parent;
    // For a target from 100 to 300 the middle is 200. Before it, the new zone ends at 200 and the
    // target keeps 300; after it, the target ends at 200 and the new zone at 300.
    if (Before) {
      Leaf->FZoneLimit = Middle;
    } else {
      Target->FZoneLimit = Middle;
      Leaf->FZoneLimit = End;
    }
  } else {
    // The target becomes a row or column of what it held and the new control.
    auto* Moved = new TDockZone(this);
    // The contents move into a new zone while Target itself stays, so its parent's list, its limit
    // and FTopZone remain valid.
    Moved->FChildControl = std::exchange(Target->FChildControl, nullptr);
    Moved->FChildren = std::move(Target->FChildren);
    Moved->FOrientation = Target->FOrientation;
    for (TDockZone* Z : Moved->FChildren) Z->FParentZone = Moved;
    Target->FChildren = Before ? std::vector{Leaf, Moved} : std::vector{Moved, Leaf};
    Target->FOrientation = Orient;
    Leaf->FParentZone = Moved->FParentZone = Target;
    // Halves the target between the two, then the moved zones are shared evenly inside their
    // smaller area, because their old limits were measured for the whole of it.
    Target->ResetChildren();
    Moved->ResetZoneLimits();
  }
  Layout();
}

void TDockTree::RemoveControl(TControl* Control) {
  TDockZone* Z = FindControlZone(Control);
  if (!Z) return;
  // The top zone is emptied but not deleted, as the tree needs one at all times.
  if (Z == FTopZone) {
    Z->FChildControl = nullptr;
    Layout();
    return;
  }
  TDockZone* Parent = Z->FParentZone;
  // The zone before takes the space (the one after simply begins earlier).
  if (TDockZone* Prev = Z->PrevVisible(); Prev && Z->NextVisible()) Prev->FZoneLimit = Z->FZoneLimit;
  std::erase(Parent->FChildren, Z);
  delete Z;
  if (Parent->FChildren.size() == 1) {
    // A row or column of one is that one.
    TDockZone* Only = Parent->FChildren.front();
    // The parent takes over the contents of its last child but keeps its own limit, so the space
    // it fills in its own row or column stays the same.
    Parent->FChildren = std::move(Only->FChildren);
    Parent->FChildControl = Only->FChildControl;
    Parent->FOrientation = Only->FOrientation;
    for (TDockZone* C : Parent->FChildren) C->FParentZone = Parent;
    // The children now belong to Parent, and the destructor of Only must not delete them.
    Only->FChildren.clear();
    delete Only;
  }
  Layout();
}

void TDockTree::GetControlBounds(TControl* Control, TRect& CtlBounds) {
  TDockZone* Z = FindControlZone(Control);
  CtlBounds = Z ? Z->Bounds() : TRect();
}

void TDockTree::PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) {
  if (!FDockSite) return;
  TDockZone* Z = DropCtl && DropCtl != Client ? FindControlZone(DropCtl) : nullptr;
  // Without a drop zone the whole client area is offered. Otherwise it is the half on the chosen
  // side: for a zone from 0 to 200, alLeft gives 0 to 100, and an alignment that is not a side
  // gives the full zone.
  TRect R = Z ? Z->Bounds() : FDockSite->ClientRect();
  if (Z) {
    const Integer MidX = (R.Left + R.Right) / 2, MidY = (R.Top + R.Bottom) / 2;
    switch (DropAlign) {
      case alLeft: R.Right = MidX; break;
      case alRight: R.Left = MidX; break;
      case alTop: R.Bottom = MidY; break;
      case alBottom: R.Top = MidY; break;
      default: break;
    }
  }
  DockRect = FDockSite->HandleAllocated() || FDockSite->Parent() ? SiteToScreen(FDockSite, R) : R;
}

void TDockTree::AdjustDockRect(TControl*, TRect& ARect) {
  // A zone lower than the grabber leaves the control a height of zero, not a negative one.
  ARect.Top = std::min(ARect.Top + cGrabberSize, ARect.Bottom);
}

void TDockTree::AdjustFrameRect(TControl*, TRect& ARect) { ARect.Top -= cGrabberSize; }

bool TDockTree::ZoneCaptionHitTest(TDockZone* Zone, const TPoint& MousePos, Integer& HTFlag) {
  if (!Zone || !Zone->FChildControl || !Zone->Visible()) return false;
  TRect R = Zone->Bounds();
  R.Bottom = std::min(R.Top + cGrabberSize, R.Bottom);
  if (!R.Contains(MousePos)) return false;
  HTFlag = Integer(HTCAPTION);
  return true;
}

TControl* TDockTree::HitTest(const TPoint& MousePos, Integer& HTFlag) {
  HTFlag = Integer(HTNOWHERE);
  auto Find = [&](auto& Self, TDockZone* Z) -> TControl* {
    if (!Z->Visible()) return nullptr;
    if (Z->FChildControl) {
      // The grabber is tested first because the zone's bounds contain it too, and the answer would
      // otherwise be the client area.
      if (ZoneCaptionHitTest(Z, MousePos, HTFlag)) return Z->FChildControl;
      if (Z->Bounds().Contains(MousePos)) {
        HTFlag = Integer(HTCLIENT);
        return Z->FChildControl;
      }
      return nullptr;
    }
    for (TDockZone* Child : Z->FChildren)
      if (TControl* Found = Self(Self, Child)) return Found;
    return nullptr;
  };
  return Find(Find, FTopZone);
}

void TDockTree::ShowHint(const TPoint& CursorPos, TRect& CursorRect, AnsiString& HintStr) {
  Integer Flag = 0;
  TControl* Control = HitTest(CursorPos, Flag);
  // Away from a grabber both output parameters keep what the caller put there.
  if (!Control || Flag != Integer(HTCAPTION)) return;
  TDockZone* Z = FindControlZone(Control);
  CursorRect = Z->Bounds();
  CursorRect.Bottom = std::min(CursorRect.Top + cGrabberSize, CursorRect.Bottom);
  HintStr = Control->Caption();
  if (HintStr.empty()) HintStr = Control->Name();
}

void TDockTree::PaintDockFrame(TCanvas* Canvas, TControl*, const TRect& ARect) {
  // Two raised lines across the grabber bar.
  for (Integer Y : {ARect.Top + cGrabberSize / 2 - 2, ARect.Top + cGrabberSize / 2 + 1}) {
    Canvas->Pen()->SetColor(clBtnHighlight);
    Canvas->MoveTo(ARect.Left + 2, Y);
    Canvas->LineTo(ARect.Right - 2, Y);
    Canvas->Pen()->SetColor(clBtnShadow);
    Canvas->MoveTo(ARect.Left + 2, Y + 1);
    Canvas->LineTo(ARect.Right - 2, Y + 1);
  }
}

void TDockTree::PaintSite(HDC DC) {
  TCanvas Canvas;
  Canvas.SetHandle(DC);
  auto Paint = [&](auto& Self, TDockZone* Z) -> void {
    if (!Z->Visible()) return;
    if (Z->FChildControl) {
      TRect R = Z->Bounds();
      R.Bottom = std::min(R.Top + cGrabberSize, R.Bottom);
      PaintDockFrame(&Canvas, Z->FChildControl, R);
    }
    for (TDockZone* Child : Z->FChildren) Self(Self, Child);
  };
  Paint(Paint, FTopZone);
  // The device context belongs to the caller, so the canvas lets go of it before it is destroyed.
  Canvas.SetHandle(0);
}

void TDockTree::MouseDown(TMouseButton Button, Integer X, Integer Y) {
  Integer Flag = 0;
  TControl* Control = HitTest({X, Y}, Flag);
  if (Button == mbLeft && Control && Flag == Integer(HTCAPTION)) Control->BeginDrag(false);
}

void TDockTree::MouseMove(Integer, Integer) {}

void TDockTree::MouseUp(TMouseButton, Integer, Integer) {}

void TDockTree::WndProc(TMessage& Message) {
  // The position is packed as two signed 16-bit halves; the cast keeps coordinates left of or
  // above the client area negative, so 0xFFFF reads as -1.
  const Integer X = SmallInt(Message.LParam & 0xFFFF), Y = SmallInt((Message.LParam >> 16) & 0xFFFF);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: MouseDown(mbLeft, X, Y); break;
    case WM_MOUSEMOVE: MouseMove(X, Y); break;
    case WM_LBUTTONUP: MouseUp(mbLeft, X, Y); break;
    case WM_LBUTTONDBLCLK: {
      // A double click on a grabber floats its control.
      Integer Flag = 0;
      TControl* Control = HitTest({X, Y}, Flag);
      if (Control && Flag == Integer(HTCAPTION)) Control->ManualDock(nullptr);
      break;
    }
    default: break;
  }
}

// The tree as a stream: a mark, then each zone before its children: its direction, its limit,
// the number of its children and the name of its control.
namespace {
constexpr Integer cTreeMark = 0x444B5451;  // "QTKD"
void WriteInt(TStream* S, Integer V) { S->WriteBuffer(&V, sizeof V); }
Integer ReadInt(TStream* S) {
  Integer V = 0;
  S->ReadBuffer(&V, sizeof V);
  return V;
}
}  // namespace

void TDockTree::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  WriteInt(Stream, cTreeMark);
  auto Save = [&](auto& Self, TDockZone* Z) -> void {
    WriteInt(Stream, Integer(Z->FOrientation));
    WriteInt(Stream, Z->FZoneLimit);
    WriteInt(Stream, Z->ChildCount());
    // Controls are stored by name alone, and LoadFromStream finds them by that name among the
    // site's own. An inner zone stores an empty name.
    const AnsiString Name = Z->FChildControl ? Z->FChildControl->Name() : AnsiString();
    WriteInt(Stream, Integer(Name.size()));
    Stream->WriteBuffer(Name.data(), Integer(Name.size()));
    for (TDockZone* Child : Z->FChildren) Self(Self, Child);
  };
  Save(Save, FTopZone);
}

void TDockTree::LoadFromStream(TStream* Stream) {
  if (!Stream || !FDockSite) return;
  if (ReadInt(Stream) != cTreeMark) throw EReadError("Invalid dock tree stream");
  auto FindClient = [&](const AnsiString& Name) -> TControl* {
    if (Name.empty()) return nullptr;
    // Docked clients are searched before ordinary children, and case is ignored. A name that is
    // not found leaves its zone without a control, hidden and taking no space.
    for (Integer I = 0; I < FDockSite->DockClientCount(); ++I)
      if (SameText(FDockSite->DockClients(I)->Name(), Name)) return FDockSite->DockClients(I);
    for (Integer I = 0; I < FDockSite->ControlCount(); ++I)
      if (SameText(FDockSite->Controls(I)->Name(), Name)) return FDockSite->Controls(I);
    return nullptr;
  };
  auto Load = [&](auto& Self, TDockZone* Parent, Integer Depth) -> TDockZone* {
    // Limits the recursion, so a damaged stream cannot exhaust the stack.
    if (Depth > 256) throw EReadError("Invalid dock tree stream");
    auto* Z = new TDockZone(this);
    Z->FParentZone = Parent;
    try {
      const Integer Orient = ReadInt(Stream);
      // Checked before the cast, so only the declared directions reach the layout code.
      if (Orient < doNoOrient || Orient > doVertical) throw EReadError("Invalid dock tree stream");
      Z->FOrientation = TDockOrientation(Orient);
      Z->FZoneLimit = ReadInt(Stream);
      const Integer Count = ReadInt(Stream), Length = ReadInt(Stream);
      if (Count < 0 || Length < 0 || Length > 1024) throw EReadError("Invalid dock tree stream");
      AnsiString Name(size_t(Length), '\0');
      Stream->ReadBuffer(Name.data(), Length);
      Z->FChildControl = FindClient(Name);
      for (Integer I = 0; I < Count; ++I) Z->FChildren.push_back(Self(Self, Z, Depth + 1));
    } catch (...) {
      // Deletes the children read so far as well; each level does this for its own zone while the
      // error passes up.
      delete Z;
      throw;
    }
    return Z;
  };
  TDockZone* Top = Load(Load, nullptr, 0);
  // The new tree is complete before the old one is replaced, so a failed read leaves the current
  // layout as it was.
  delete std::exchange(FTopZone, Top);
  Layout();
}

}  // namespace qw
