/*
 * Gives the user interface its window and drawing helpers: a message window driven by a callback,
 * form placements kept in the registry, clip regions saved and restored in pairs, and background
 * painting through the parent. Loading and saving placements both depend on the forms key being
 * set first. That key and the component pack's keys are module-wide texts, emptied by
 * Finalize_Rt_Util_Windows.
 */
#include "runtime/Windows.h"

#include <algorithm>

#include "base/Registry.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "runtime/Preferences.h"
#include "runtime/Startup.h"
#include "ui/Controls.h"
#include "ui/Forms.h"

namespace qw {

QW_CLASS_IMPL(TCustomWndProcObject, "Rt_Util")

TCustomWndProcObject::TCustomWndProcObject() {
  // The callback holds this, so the object must stay at its address while the window exists.
  Handle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

TCustomWndProcObject::~TCustomWndProcObject() {
  // The messages of the window's end go to the default procedure: whoever set the event may be
  // gone already.
  OnMessage = nullptr;
  if (Handle) DeallocateHWnd(Handle);
  Handle = 0;
}

// A handler that sets Handled must also fill in Message.Result, because the default procedure is
// then skipped.
void TCustomWndProcObject::WndProc(TMessage& Message) {
  bool Handled = false;
  if (OnMessage) OnMessage(Message, Handled);
  if (!Handled) Message.Result = DefWindowProc(Handle, Message.Msg, Message.WParam, Message.LParam);
}

void GetMonitorInfoForPoint(TPoint P, MONITORINFO& Info) {
  Info = MONITORINFO{};
  Info.cbSize = 0;
  if (const HMONITOR Monitor = MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST)) {
    Info.cbSize = sizeof(MONITORINFO);
    GetMonitorInfo(Monitor, &Info);
  }
}

namespace {

// The keys outlive the units' shut-down at process exit, which clears them after the library's
// static objects are gone.
AnsiString& FormsKey = *new AnsiString;

}  // namespace

AnsiString GetFormsRegistryKey() { return FormsKey; }
void SetFormsRegistryKey(std::string_view Key) { FormsKey = Key; }

// A rectangle that touches a monitor even partly is returned unchanged. Otherwise a 400 by 300
// one, with a nearest work area of 1920 by 1040 at 0,0, moves to left 760, top 370. At 2000 wide
// the centring would give -40, which max raises to the work area's left edge.
TRect OnSomeMonitor(TRect R) {
  if (MonitorFromRect(&R, MONITOR_DEFAULTTONULL)) return R;
  MONITORINFO Info;
  if (!GetMonitorInfo(MonitorFromRect(&R, MONITOR_DEFAULTTONEAREST), &Info)) return R;
  const TRect& Work = Info.rcWork;
  const Integer W = R.Width(), H = R.Height();
  const Integer Left = std::max(Work.Left, Work.Left + (Work.Width() - W) / 2);
  const Integer Top = std::max(Work.Top, Work.Top + (Work.Height() - H) / 2);
  return {Left, Top, Left + W, Top + H};
}

// The form's present bounds are the defaults, so missing values and a group not asked for leave
// them as they are. The monitor check runs even when no key is set.
void LoadFormPlacement(TCustomForm* Form, bool Size, bool Position) {
  Integer Width = Form->Width(), Height = Form->Height(), Left = Form->Left(), Top = Form->Top();
  if (!FormsKey.empty()) {
    TRegistryIniFile Settings(FormsKey, KEY_READ);
    const AnsiString Section = Form->ClassName();
    if (Size) {
      Width = Settings.ReadInteger(Section, "Width", Width);
      Height = Settings.ReadInteger(Section, "Height", Height);
    }
    if (Position) {
      Left = Settings.ReadInteger(Section, "Left", Left);
      Top = Settings.ReadInteger(Section, "Top", Top);
    }
  }
  const TRect R = OnSomeMonitor({Left, Top, Left + Width, Top + Height});
  Form->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

// The section is the class name, so forms of one class share a placement and the last one saved
// wins.
void SaveFormPlacement(TCustomForm* Form, bool Size, bool Position) {
  if (FormsKey.empty()) return;
  TRegistryIniFile Settings(FormsKey);
  const AnsiString Section = Form->ClassName();
  if (Size) {
    Settings.WriteInteger(Section, "Width", Form->Width());
    Settings.WriteInteger(Section, "Height", Form->Height());
  }
  if (Position) {
    Settings.WriteInteger(Section, "Left", Form->Left());
    Settings.WriteInteger(Section, "Top", Form->Top());
  }
}

namespace {

// GetClipRgn copies into an existing region, hence the empty one made first. It answers 1 only
// when the context has a clip region; otherwise the copy is freed and Saved becomes nil.
void SaveClipRegion(HDC DC, HRGN& Saved) {
  Saved = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(DC, Saved) != 1) {
    DeleteObject(Saved);
    Saved = 0;
  }
}

}  // namespace

void ClipRectSave(HDC DC, const TRect& R, HRGN& Saved, bool Exclude) {
  SaveClipRegion(DC, Saved);
  if (Exclude) ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  else IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
}

void ClipRegionSave(HDC DC, HRGN Region, HRGN& Saved, int Mode) {
  SaveClipRegion(DC, Saved);
  ExtSelectClipRgn(DC, Region, Mode);
}

void ClipRegionRestore(HDC DC, HRGN Saved) {
  // Selecting copies the region, so the saved one can be freed afterwards. The handle is dead
  // after this call, so each save allows one restore.
  SelectClipRgn(DC, Saved);
  if (Saved) DeleteObject(Saved);
}

void PaintParentBackground(TWinControl* Control, HDC DC) {
  const HWND Parent = GetParent(Control->Handle());
  if (!Parent) return;
  TDCSaver Saver(DC);
  // Moves the origin so that the parent's drawing lines up with the control: with Left 20 and Top
  // 10, what the parent draws at 20,10 lands at 0,0. SendMessage returns only after the parent has
  // painted, so the origin can then be moved back.
  OffsetWindowOrgEx(DC, Control->Left(), Control->Top(), nullptr);
  SendMessage(Parent, WM_ERASEBKGND, WPARAM(DC), 0);
  SendMessage(Parent, WM_PAINT, WPARAM(DC), 0);
  OffsetWindowOrgEx(DC, -Control->Left(), -Control->Top(), nullptr);
}

namespace {

AnsiString& ComponentPackKey = *new AnsiString;
AnsiString& ComponentPackBaseKey = *new AnsiString;

}  // namespace

void RebuildComponentPackKey() {
  ComponentPackKey = "Software" + GetApplicationLocation() + "(Larkspur)\\ReportDesigner4.11";
}

AnsiString GetComponentPackBaseKey() { return ComponentPackBaseKey; }

// An empty report designer key makes the next GetComponentPackKey build the default one.
void SetComponentPackKeys(std::string_view ABaseKey, std::string_view AReportDesignerKey) {
  ComponentPackBaseKey = ABaseKey;
  ComponentPackKey = AReportDesignerKey;
}

AnsiString GetComponentPackKey() {
  if (ComponentPackKey.empty()) RebuildComponentPackKey();
  return ComponentPackKey;
}

// The texts are emptied but not destroyed, so later calls still work: placements are no longer
// saved, and GetComponentPackKey would build its key again.
void Finalize_Rt_Util_Windows() {
  FormsKey.clear();
  ComponentPackKey.clear();
  ComponentPackBaseKey.clear();
}

}  // namespace qw
