/*
 * Fits forms, fonts, help, colours and errors to the host program. Start-up asks the host's
 * translation manager once whether it has data and keeps the answer for later queries. Application
 * exceptions are sorted by class: serious ones are reported to the host and handled there, the
 * others are shown to the user as a message.
 */
#include "rtl/Rt_forms_Hooks.h"

#include <cstdint>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "platform/Gdi.h"
#include "rtl/ClientProcs.h"
#include "rtl/RT_ClientServerInterface.h"
#include "rtl/Rt_Util_Dialogs.h"
#include "rtl/Rt_forms_Help.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

bool Translation = false;
Integer ReadingDepth = 0;

ComPtr<ITranslationManager> TranslationManager() {
  return ClientProcs::GetTranslationManager();
}

}  // namespace

// -- Centring -------------------------------------------------------------------------------------

void CenterWindowOnRect(HWND AWnd, const TRect& AMonitor) {
  TRect R;
  if (!GetWindowRect(AWnd, &R)) return;
  // Adding both edges before halving keeps the result right on a monitor that does not start at 0:
  // edges 1920 and 3840 with a window 400 wide give (5760 - 400) / 2 = 2680.
  const Integer Left = (AMonitor.Left + AMonitor.Right - R.Width()) / 2;
  const Integer Top = (AMonitor.Top + AMonitor.Bottom - R.Height()) / 2;
  // SWP_NOSIZE makes the two zero sizes ignored; the other flags leave activation and stacking
  // order as they were.
  SetWindowPos(AWnd, 0, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CenterOnActiveMonitor(TCustomForm* AForm) {
  HWND Active = GetActiveWindow();
  // Without an active window there is no monitor to choose, and the form stays where it is.
  HMONITOR Monitor = Active ? MonitorFromWindow(Active, MONITOR_DEFAULTTONEAREST) : HMONITOR(0);
  MONITORINFO Info;
  if (!Monitor || !GetMonitorInfo(Monitor, &Info)) return;
  const TRect& M = Info.rcMonitor;
  AForm->SetBounds((M.Left + M.Right - AForm->Width()) / 2, (M.Top + M.Bottom - AForm->Height()) / 2,
                   AForm->Width(), AForm->Height());
}

// -- HTML Help ------------------------------------------------------------------------------------

Integer HtmlHelpCall(HWND, const AnsiChar* AFile, Integer ACommand, const AnsiChar* AData) {
  if (ACommand != 0) return -1;  // no HTML Help viewer on this system
  AnsiString Params = "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter";
  SendProcessLauncherMessage("Client:CustomizeResources", Params.data(), 0, nullptr);
  // Null pointers become empty texts, and the file name is cut to 255 characters before the topic
  // is joined to it with "::".
  const AnsiString File = AnsiString(AFile ? AFile : "").substr(0, 255);
  ShowDynamicHelp(File + "::" + (AData ? AData : ""), true);
  return 0;
}

// -- Fonts ----------------------------------------------------------------------------------------

bool HostUsesSystemFont() {
  ComPtr<IClient> C = Client();
  if (!C) return false;
  Boolean UseSysFont = false;
  WideString Name;
  Integer Size = 0;
  TFontStyles Style;
  TColor Color = 0;
  TFontCharset Charset = 0;
  // The call fills all six values, but just the flag is used. A missing client or a failed query
  // counts as no system font.
  if (FAILED(C->QuerySystemFont(eGetFont, UseSysFont, Name, Size, Style, Color, Charset))) return false;
  return UseSysFont;
}

void UpdateFontsForLocale(TComponent* AComponent) {
  if (!AComponent) return;
  for (const TPropInfo* Prop : GetPropList(AComponent->ClassType(), TypeKind(tkClass), false)) {
    // The property list holds every class-typed property, so the cast filters out empty ones and
    // objects that are not fonts.
    auto* Font = dynamic_cast<TFont*>(GetObjectProp(AComponent, Prop));
    if (!Font) continue;
    TLogFontA Log{};
    if (GetObject(Font->Handle(), sizeof(Log), &Log) == 0) continue;
    // A nonzero answer is taken to mean that the host changed Log, and only then is a new font
    // made from it.
    if (ClientProcs::ClientAPI_UpdateFont(Log) != 0) Font->SetHandle(CreateFontIndirect(Log));
  }
  // The recursion follows the component list, so fonts of nested components are reached as well.
  for (Integer I = 0; I < AComponent->ComponentCount(); ++I) UpdateFontsForLocale(AComponent->Components(I));
}

bool TranslationAvailable() { return Translation; }
Integer FormReadingDepth() { return ReadingDepth; }

// -- Colours --------------------------------------------------------------------------------------

AnsiString ModuleColorToString(Integer AColor) {
  // The unsigned copy keeps the shift from dragging the sign bit along; a signed value would never
  // compare equal to 0x80.
  const auto Value = Cardinal(AColor);
  // Swaps the top byte 0x80 for 0xFF and keeps the rest: 0x8000000F becomes 0xFF00000F. Other
  // values pass unchanged.
  if ((Value >> 24) == 0x80) return ColorToString(TColor((Value & 0x00FFFFFF) | 0xFF000000));
  return ColorToString(TColor(AColor));
}

// -- Errors ---------------------------------------------------------------------------------------

AnsiString ExceptionCodeName(Cardinal ACode) {
  static constexpr struct {
    Cardinal Code;
    const char* Name;
  } Names[] = {
      {0xC0000005, "Access Violation"},        {0xC0000006, "In Page Error"},
      {0xC0000008, "Invalid Handle"},          {0xC0000017, "No Memory"},
      {0xC000001D, "Illegal Instruction"},     {0xC0000025, "Noncontinuable Exception"},
      {0xC0000026, "Invalid Disposition"},     {0xC000008C, "Array Bounds Exceeded"},
      {0xC000008D, "Float Denormal Operand"},  {0xC000008E, "Float Divide By Zero"},
      {0xC000008F, "Float Inexact Result"},    {0xC0000090, "Float Invalid Operation"},
      {0xC0000091, "Float Overflow"},          {0xC0000092, "Float Stack Check"},
      {0xC0000093, "Float Underflow"},         {0xC0000094, "Integer Divide By Zero"},
      {0xC0000095, "Integer Overflow"},        {0xC0000096, "Privileged Instruction"},
      {0xC00000FD, "Stack Overflow"},
  };
  for (const auto& N : Names)
    if (N.Code == ACode) return N.Name;
  // Codes outside the table are shown in hex, so 0xC0000135 gives "Error (C0000135)".
  return "Error (" + IntToHex(Int64(ACode), 8) + ")";
}

bool IsSeriousException(const Exception& E) {
  if (E.Is<EExternal>() || E.Is<EHeapException>() || E.Is<EOSError>() || E.Is<EResNotFound>() ||
      E.Is<EListError>() || E.Is<EStringListError>() || E.Is<EInvalidOperation>() || E.Is<EThread>())
    return true;
  // These two are matched by class name up the parent chain, so their types need not be known here
  // and descendants count too.
  for (TClass C = E.ClassType(); C; C = C->ClassParent())
    if (C->ClassNameIs("EOleError") || C->ClassNameIs("EPTStgException")) return true;
  return false;
}

void ReportErrorToHost(const AnsiString& AMessage, const void* AAddress) {
  // The crash report: what is known here of the failure, in the host's report layout.
  const AnsiString Report = "Exception message: " + AMessage + "\nAddress: " +
                            IntToHex(Int64(reinterpret_cast<std::uintptr_t>(AAddress)), 8) + "\n";
  ClientProcs::ClientAPI_SetErrorInfo(Utf8ToWide(AMessage), Utf8ToWide(Report), const_cast<void*>(AAddress));
}

void HandleApplicationException(TObject*, Exception& E) {
  if (IsSeriousException(E)) {
    // The details go to the host first, so that they are in place when it is asked to handle the
    // exception. No address is known here, so null is passed.
    ReportErrorToHost(E.Message, nullptr);
    ClientProcs::ClientAPI_HandleException(WideString());
    return;
  }
  ShowError(E.Message);
}

// -- Installation ---------------------------------------------------------------------------------

void Initialize_Rt_forms() {
  if (ComPtr<ITranslationManager> Manager = TranslationManager()) {
    LongBool Has = 0;
    // A missing manager or a failed call leaves Translation as it was, which is false at first
    // start.
    if (SUCCEEDED(Manager->HasTranslationData(&Has))) Translation = Has != 0;
  }
}

void Finalize_Rt_forms() {
  ReadingDepth = 0;
}

}  // namespace qw
