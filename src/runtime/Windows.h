// Services the user-interface code shares: objects that own a hidden utility window and hand its
// messages to an event, the monitor nearest a point, the stored size and position of forms, and
// the saving, narrowing and restoring of a device context's clip region.
#pragma once

#include <functional>

#include "base/Object.h"
#include "platform/Forward.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace qw {

class TCustomForm;
class TWinControl;
struct TMessage;

/// Owns a hidden utility window; its messages go to OnMessage, and those it leaves unhandled
/// to the default window procedure.
class TCustomWndProcObject : public TObject {
  QW_CLASS(TCustomWndProcObject, TObject)
public:
  TCustomWndProcObject();
  ~TCustomWndProcObject() override;

  void WndProc(TMessage& Message);

  HWND Handle = 0;
  std::function<void(TMessage& Message, bool& Handled)> OnMessage;
};

/// The monitor nearest the screen point; the record stays zero when there is none.
void GetMonitorInfoForPoint(TPoint P, MONITORINFO& Info);

/// The current user's key below which form placements are kept, one section per form class
/// (empty until the module sets it).
AnsiString GetFormsRegistryKey();
void SetFormsRegistryKey(std::string_view Key);
/// Applies the stored width and height (Size) and left and top (Position) of the form's class; a
/// placement that no monitor shows any more is centred on the nearest monitor's work area.
void LoadFormPlacement(TCustomForm* Form, bool Size, bool Position);
/// Bounds that no monitor shows are centred in the nearest monitor's work area (from its top left
/// corner when they are larger).
TRect OnSomeMonitor(TRect R);
void SaveFormPlacement(TCustomForm* Form, bool Size, bool Position);

/// Saves the clip region (nil when the context has none) and excludes the rectangle from it, or
/// narrows it to the rectangle.
void ClipRectSave(HDC DC, const TRect& R, HRGN& Saved, bool Exclude);
/// Saves the clip region, then combines the region with it in the mode (RGN_AND, ...).
void ClipRegionSave(HDC DC, HRGN Region, HRGN& Saved, int Mode);
/// Puts the saved region back (nil: no clipping) and frees it.
void ClipRegionRestore(HDC DC, HRGN Saved);
/// Lets the parent window paint, into the context, what lies behind the control.
void PaintParentBackground(TWinControl* Control, HDC DC);

/// The registry key under which the form designer's component pack keeps its own settings.
AnsiString GetComponentPackKey();
/// Forms the key anew from the current product key.
void RebuildComponentPackKey();
/// The key below which the component pack keeps its settings (empty until set).
AnsiString GetComponentPackBaseKey();
/// Sets the pack's base key and the key under which its report designer keeps its edit history.
void SetComponentPackKeys(std::string_view ABaseKey, std::string_view AReportDesignerKey);

}  // namespace qw
