// How the module's forms fit into the host: texts of form streams translated by the host, fonts
// that follow the host's language, dialogs centred on the monitor where the user works, help
// topics shown in the host's knowledge centre, and errors handed to the host's error reporting.
// The lower layers offer an explicit hook for each (the form-stream reading of base/Hooks.h, the
// form showing, control insertion and colour names of ui/Hooks.h, the safecall boundary's raise
// hook), and the control library's link labels go through host-contract/Hooks.h; Initialize_Rt_forms
// (host-contract/Startup.h) installs them and Finalize_Rt_forms puts the previous ones back.
#pragma once

#include "base/Types.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace qw {

class TComponent;
class TCustomForm;
class TFont;
class Exception;

/// Places the form in the middle of the monitor nearest the active window; false (and nothing
/// done) without one.
bool CenterOnActiveMonitor(TCustomForm* AForm);

/// The HTML Help entry: command 0 shows the file's page in the host's knowledge centre; other
/// commands have no viewer here and answer -1.
Integer HtmlHelpCall(HWND AWnd, const AnsiChar* AFile, Integer ACommand, const AnsiChar* AData);

/// Lets the host change every set font of the component's published properties, and of the
/// components it owns, for its language.
void UpdateFontsForLocale(TComponent* AComponent);
/// The host's answer whether it uses its system font (false without a client); when it does, Into
/// (when given) takes the host's font.
bool HostUsesSystemFont(TFont* Into = nullptr);
/// The host's translation manager holds translations (read at start-up).
bool TranslationAvailable();
/// Form streams being read at the moment.
Integer FormReadingDepth();

/// The name of an operating-system exception code ("Access Violation", "Error (C0000123)").
AnsiString ExceptionCodeName(Cardinal ACode);
/// The application's exception handler: serious kinds go to the host's error reporting and its
/// exception handling, the others to an error box.
void HandleApplicationException(TObject* Sender, Exception& E);
/// Whether an exception is of a serious kind (hardware, heap, system, resources, lists, invalid
/// operations, threads, OLE and storage errors).
bool IsSeriousException(const Exception& E);
/// Hands the message, a report and the address to the host, for an exception that leaves an
/// interface method.
void ReportErrorToHost(const AnsiString& AMessage, const void* AAddress);

/// System colours in the form with top byte FF hexadecimal as the class library's system colours
/// (top byte 80 hexadecimal), so that both forms have one name; other colours unchanged.
TColor MapSystemColorForm(TColor AColor);
/// Whether the hooks are installed.
bool FormHooksInstalled();

}  // namespace qw
