// TScreen and TMonitor: the forms and data modules of the application in z-order, the active
// form and control, cursors, fonts and the monitors of the virtual screen.
#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Threads.h"
#include "platform/Fonts.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Startup.h"

namespace qw {

// Keeps the application's registry of live forms and data modules, and answers questions about
// focus, cursors, fonts and monitors. Forms enter at the back of one list and move to the front as
// they gain focus, so the list order doubles as the activation order. Monitor objects are a cache
// keyed by system handles, compared with the system before each lookup, while sizes and work areas
// are asked for afresh on each call. The start-up and shutdown functions at the end create and
// destroy the two globals, Application and Screen, in a fixed order.
QW_CLASS_IMPL(TScreen, "Forms")
QW_CLASS_IMPL(TMonitor, "Forms")

TScreen* Screen = nullptr;

// ---- TMonitor

TRect TMonitor::BoundsRect() const {
  MONITORINFO MI;
  GetMonitorInfo(FHandle, &MI);
  return MI.rcMonitor;
}

TRect TMonitor::WorkareaRect() const {
  MONITORINFO MI;
  GetMonitorInfo(FHandle, &MI);
  return MI.rcWork;
}

bool TMonitor::Primary() const {
  MONITORINFO MI;
  GetMonitorInfo(FHandle, &MI);
  return MI.dwFlags & MONITORINFOF_PRIMARY;
}

// ---- TScreen

namespace {

/// The system cursor each of the library's cursors shows.
HCURSOR SystemCursor(TCursor C) {
  switch (C) {
    case crArrow:
    case crDefault: return LoadCursor(0, IDC_ARROW);
    case crCross: return LoadCursor(0, IDC_CROSS);
    case crIBeam: return LoadCursor(0, IDC_IBEAM);
    case crSizeNESW: return LoadCursor(0, IDC_SIZENESW);
    case crSizeNS:
    case crVSplit: return LoadCursor(0, IDC_SIZENS);
    case crSizeNWSE: return LoadCursor(0, IDC_SIZENWSE);
    case crSizeWE:
    case crHSplit: return LoadCursor(0, IDC_SIZEWE);
    case crUpArrow: return LoadCursor(0, IDC_UPARROW);
    case crHourGlass:
    case crSQLWait: return LoadCursor(0, IDC_WAIT);
    case crNo:
    case crNoDrop: return LoadCursor(0, IDC_NO);
    case crAppStart: return LoadCursor(0, IDC_APPSTARTING);
    case crHelp: return LoadCursor(0, IDC_HELP);
    case crHandPoint: return LoadCursor(0, IDC_HAND);
    case crSizeAll: return LoadCursor(0, IDC_SIZEALL);
    case crDrag:
    case crMultiDrag: return LoadCursor(0, IDC_ARROW);
    // Zero means there is no built-in match; Cursors() then falls back to the arrow.
    default: return 0;
  }
}

std::unique_ptr<TFont> SystemFont(const char* Name, Integer Height) {
  auto F = std::make_unique<TFont>();
  F->SetName(Name);
  F->SetHeight(Height);
  return F;
}

}  // namespace

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner),
      FHintFont(SystemFont("Tahoma", -11)),
      FIconFont(SystemFont("Tahoma", -11)),
      FMenuFont(SystemFont("Tahoma", -11)) {
  FHintFont->SetColor(clInfoText);
}

TScreen::~TScreen() = default;

Integer TScreen::FormCount() const {
  return Integer(std::count_if(FCustomForms.begin(), FCustomForms.end(), [](TCustomForm* F) { return F->Is<TForm>(); }));
}

// Counts only the TForm entries, so Index differs from the one CustomForms takes. With a TForm, a
// plain custom form and a second TForm listed, Index 1 skips the middle entry and gives the third.
// A negative Index never meets zero and ends in the error.
TForm* TScreen::Forms(Integer Index) const {
  Integer Left = Index;
  for (TCustomForm* F : FCustomForms)
    if (F->Is<TForm>() && Left-- == 0) return static_cast<TForm*>(F);
  TList::Error("List index out of bounds (%d)", Index);
  return nullptr;
}

TCustomForm* TScreen::CustomForms(Integer Index) const {
  if (Index < 0 || Index >= CustomFormCount()) TList::Error("List index out of bounds (%d)", Index);
  return FCustomForms[size_t(Index)];
}

TDataModule* TScreen::DataModules(Integer Index) const {
  if (Index < 0 || Index >= DataModuleCount()) TList::Error("List index out of bounds (%d)", Index);
  return FDataModules[size_t(Index)];
}

// Null when no form is active, and also when the active one is a custom form that is not a TForm.
TForm* TScreen::ActiveForm() const { return dynamic_cast<TForm*>(FActiveCustomForm); }

void TScreen::AddForm(TCustomForm* Form) {
  FCustomForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  // The list holds plain pointers, so a form must be taken out before its memory goes.
  std::erase(FCustomForms, Form);
  if (FActiveCustomForm == Form) {
    FActiveCustomForm = nullptr;
    FActiveControl = nullptr;
    OnActiveFormChange(this);
  }
  if (FFocusedForm == Form) FFocusedForm = nullptr;
}

void TScreen::AddDataModule(TDataModule* Module) { FDataModules.push_back(Module); }
void TScreen::RemoveDataModule(TDataModule* Module) { std::erase(FDataModules, Module); }

void TScreen::FormFocused(TCustomForm* Form, TWinControl* Control) {
  // A form that has left the screen (it is being destroyed) becomes neither active nor listed
  // again, whatever its windows hear while they go.
  auto Listed = std::find(FCustomForms.begin(), FCustomForms.end(), Form);
  if (Listed == FCustomForms.end()) return;
  // Both comparisons have to be made before the fields are overwritten below.
  bool FormChanged = FActiveCustomForm != Form;
  bool ControlChanged = FActiveControl != Control;
  FActiveControl = Control;
  FActiveCustomForm = Form;
  // Moves the form to the front and keeps the others in order: A, B, C with C focused becomes C,
  // A, B. Indexes into the list therefore shift with focus. The events come last, so handlers see
  // the new state.
  std::rotate(FCustomForms.begin(), Listed, Listed + 1);
  if (ControlChanged) OnActiveControlChange(this);
  if (FormChanged) OnActiveFormChange(this);
}

void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  TPoint P;
  GetCursorPos(&P);
  if (Value == crDefault) {
    // The window under the pointer picks its own cursor again.
    if (HWND W = WindowFromPoint(P)) SendMessage(W, WM_SETCURSOR, WPARAM(W), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  } else {
    ::qw::SetCursor(Cursors(Value));
  }
}

HCURSOR TScreen::Cursors(Integer Index) const {
  // Registered cursors are searched first, so an entry can override a built-in one with the same
  // index.
  for (const auto& [I, H] : FCursorList)
    if (I == Index) return H;
  if (HCURSOR H = SystemCursor(TCursor(Index))) return H;
  return LoadCursor(0, IDC_ARROW);
}

void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  // Dropping the old entry first keeps at most one per index. A null Handle just removes it, which
  // brings the built-in cursor back. Replaced handles are not destroyed here.
  std::erase_if(FCursorList, [&](const auto& E) { return E.first == Index; });
  if (Handle) FCursorList.emplace_back(Index, Handle);
}

// Built on the first call and kept, so fonts installed later do not appear. The screen owns the
// list.
TStrings* TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    for (const std::string& Name : KnownFaceNames()) FFonts->Add(Name);
    FFonts->SetSorted(true);
  }
  return FFonts.get();
}

// Rebuilds the cache only if the handles or their order changed. Otherwise the TMonitor objects
// stay, and pointers given out earlier remain valid; a rebuild destroys them all, so callers
// should not hold on to them.
void TScreen::UpdateMonitors() {
  std::vector<HMONITOR> Handles;
  EnumDisplayMonitors([&](HMONITOR M, const TRect&) {
    Handles.push_back(M);
    return BOOL(1);
  });
  bool Same = Handles.size() == FMonitors.size();
  // Equal sizes are checked first, which keeps the index into FMonitors in range.
  for (size_t I = 0; Same && I < Handles.size(); ++I) Same = FMonitors[I]->FHandle == Handles[I];
  if (Same) return;
  FMonitors.clear();
  for (size_t I = 0; I < Handles.size(); ++I) {
    auto M = std::make_unique<TMonitor>();
    M->FHandle = Handles[I];
    M->FNum = Integer(I);
    FMonitors.push_back(std::move(M));
  }
}

Integer TScreen::MonitorCount() {
  UpdateMonitors();
  return Integer(FMonitors.size());
}

TMonitor* TScreen::Monitors(Integer Index) {
  UpdateMonitors();
  if (Index < 0 || Index >= Integer(FMonitors.size())) TList::Error("List index out of bounds (%d)", Index);
  return FMonitors[size_t(Index)].get();
}

TMonitor* TScreen::PrimaryMonitor() {
  UpdateMonitors();
  for (auto& M : FMonitors)
    if (M->Primary()) return M.get();
  // With no monitor flagged as primary, the first one stands in; null only if there are none.
  return FMonitors.empty() ? nullptr : FMonitors.front().get();
}

namespace {

DWORD DefaultFlags(TMonitorDefaultTo D) {
  return D == mdNull ? MONITOR_DEFAULTTONULL : D == mdPrimary ? MONITOR_DEFAULTTOPRIMARY : MONITOR_DEFAULTTONEAREST;
}

}  // namespace

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default) {
  // The qualified name is needed because the member hides the system function of the same name.
  // With mdNull and a point outside the monitors the handle is null, nothing matches and the
  // result is null.
  HMONITOR H = ::qw::MonitorFromPoint(Point, DefaultFlags(Default));
  UpdateMonitors();
  for (auto& M : FMonitors)
    if (M->FHandle == H) return M.get();
  return nullptr;
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) {
  HMONITOR H = ::qw::MonitorFromRect(&Rect, DefaultFlags(Default));
  UpdateMonitors();
  for (auto& M : FMonitors)
    if (M->FHandle == H) return M.get();
  return nullptr;
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) {
  HMONITOR H = ::qw::MonitorFromWindow(Handle, DefaultFlags(Default));
  UpdateMonitors();
  for (auto& M : FMonitors)
    if (M->FHandle == H) return M.get();
  return nullptr;
}

// Size of the primary monitor only; DesktopRect spans them all.
Integer TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::DesktopRect() const {
  // The origin can be negative, as when a monitor lies left of the primary one.
  return Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect TScreen::WorkAreaRect() const {
  TRect R;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
  return R;
}

// ---- Start-up

void Initialize_Forms() {
  // Existing objects are kept, so a repeated call does not replace them.
  if (!Application) Application = new TApplication(nullptr);
  if (!Screen) Screen = new TScreen(nullptr);
  Application->Handle();
  // Work queued for the main thread wakes its message loop.
  SetWakeMainThread([] { PostThreadMessage(MainThreadID(), WM_NULL, 0, 0); });
  RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TDataModule::StaticClass(), TScrollBox::StaticClass()});
}

void Finalize_Forms() {
  // Unhooked first, so work queued during the teardown no longer posts messages.
  SetWakeMainThread(nullptr);
  // FreeAndNil clears only these local copies, so the globals still point at their objects while
  // the destructors run. Screen goes second and is still there while Application is being
  // destroyed.
  TApplication* A = Application;
  TScreen* S = Screen;
  FreeAndNil(A);
  Application = nullptr;
  FreeAndNil(S);
  Screen = nullptr;
}

}  // namespace qw
