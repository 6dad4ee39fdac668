// The input and the marks of a designed form. One thread-wide mouse and keyboard hook eats the
// input of every designed window (the designed controls never see a click or a key) and hands it,
// in order, to the surface it belongs to; a press, drags and the release run as a small state
// machine. The surface draws the grid on the designed form, the grab handles (small windows of its
// own above the designed controls), the rubber band, the icons of the non-visual components and
// the position and size while a drag runs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Strings.h"
#include "platform/Forward.h"
#include "platform/Geometry.h"

namespace qw {

class TComponent;
class TDCFormDesigner;
class THintWindow;
class TWinControl;
struct TMessage;

/// Where a grab handle sits: corners and edge middles, clockwise from the top left.
enum class THandlePos { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

class TDesignSurface {
public:
  explicit TDesignSurface(TDCFormDesigner& Designer);
  ~TDesignSurface();
  TDesignSurface(const TDesignSurface&) = delete;
  TDesignSurface& operator=(const TDesignSurface&) = delete;

  /// Starts taking the input of Surface's windows (nil stops).
  void Attach(TWinControl* Surface);

  // --- What the designer tells the surface
  void SelectionChanged();
  void ComponentInserted(TComponent* Component);
  void ComponentRemoving(TComponent* Component);
  void ComponentChanged(TComponent* Component);
  void SettingsChanged();

  // --- Input, in the surface's client coordinates
  void MouseDown(TPoint P, bool Shift, bool Ctrl, bool Right);
  void MouseMove(TPoint P);
  void MouseUp(TPoint P);
  void DoubleClick(TPoint P);
  /// A press somewhere else: the next press on the surface starts no double click.
  void PressedElsewhere() { FLastPress = -1; }
  /// A key while the surface has the focus; true when the designer used it.
  bool KeyDown(Word Key, bool Shift, bool Ctrl);
  /// A press hit this grab handle of the single selected component.
  bool HandleAt(TPoint P, THandlePos& Pos) const;
  /// A press here sizes the designed form itself (its handles, its right and bottom edges).
  bool RootEdgeAt(TPoint P, THandlePos& Pos) const;

  bool Dragging() const { return FState != TState::Idle; }
  /// What the drag shows next to the pointer: "X, Y" while moving, "W x H" while sizing.
  AnsiString DragInfo() const;
  /// The grab handles shown (their windows), for tests.
  Integer HandleCount() const;
  /// The icon window of a non-visual component; 0 when none.
  HWND IconOf(const TComponent* Component) const;

  /// The surface a window belongs to (its handles and icons included); nil when none.
  static TDesignSurface* SurfaceOf(HWND Wnd);
  /// Handles one message the hook took for this surface.
  void Dispatch(UINT Msg, TPoint Screen, WPARAM Key, bool Shift, bool Ctrl);

private:
  enum class TState { Idle, Pressed, Moving, Sizing, Band, Creating };
  struct TMoved {
    TComponent* Component;
    TRect Old;
  };
  struct TIcon;

  TPoint Snap(TPoint P) const;
  /// The places of the designed form's handles (Right, BottomRight, Bottom); false when the root
  /// is no window of the surface.
  bool RootHandles(TPoint (&P)[8]) const;
  void BeginMove();
  void MoveTo(TPoint P);
  void SizeTo(TPoint P);
  void ShowBand(const TRect& R);
  void HideBand();
  void ShowInfo(TPoint P);
  void HideInfo();
  void EndDrag(bool Commit);
  void PlaceHandles();
  void HideHandles(size_t From);
  HWND MakeMarker(bool Handle);
  void MakeIcon(TComponent* Component);
  /// Makes the icon's window on the surface's window.
  void ShowIcon(TIcon& Icon);
  /// Destroys the windows of the handles, the band and the icons (the icons are kept).
  void DestroyMarks();
  /// Puts the icons, then the shown handles, above the surface's other windows.
  void RaiseMarks();
  void DropIcon(TComponent* Component);
  void PlaceIcon(TIcon& Icon);
  void SurfaceMessage(TMessage& Message);
  void PaintGrid(HDC DC);
  TRect BandRect(bool Creating) const;

  TDCFormDesigner& FDesigner;
  TWinControl* FSurface = nullptr;
  std::function<void(TMessage&)> FOldSurfaceProc;
  TState FState = TState::Idle;
  TPoint FStart, FLast;
  bool FShift = false, FCtrl = false;
  TComponent* FPressed = nullptr;
  THandlePos FHandle = THandlePos::TopLeft;
  TWinControl* FContainer = nullptr;
  std::vector<TMoved> FMoved;
  std::vector<HWND> FHandles;
  std::vector<HWND> FBand;
  std::vector<std::unique_ptr<TIcon>> FIcons;
  THintWindow* FInfo = nullptr;
  Int64 FLastPress = -1;
  bool FRaiseQueued = false;
  TPoint FLastPressAt;
};

}  // namespace qw
