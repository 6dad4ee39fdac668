// What the runtime library asks of the units above it and beside it (the control library, the
// module): one table (see base/Hooks.h for how tables are installed). Every entry is nil until a
// unit installs it; nil means the behaviour each entry names.
#pragma once

#include "base/Hooks.h"
#include "ui/Forward.h"

namespace qw {

class TServerDialog;

/// What the base forms use of the control library, which sits beside this library and fills these
/// entries at its start-up (each of its units its own). While an entry is empty the base forms go
/// without it.
struct TFormsControlLibrary {
  /// Gives a dialog the library's window frame (the library does so only in its own-skin drawing
  /// mode); called once the dialog's form stream is read, before it is placed.
  void (*ApplyXPThemeToForm)(TServerDialog* AForm) = nullptr;
  /// Whether visual styles are on: a dialog then takes the button face colour.
  bool (*VisualStylesActive)() = nullptr;
  /// The library's page control and tab sheet: help looks for topics in both, and asks a page
  /// control for its active page.
  TClass PageControlClass = nullptr;
  TClass TabSheetClass = nullptr;
  /// The active page of a page control of PageControlClass; nil when no page is active.
  TControl* (*ActivePage)(TControl* APageControl) = nullptr;
};

struct TRtlHooks {
  /// Run when the server module has been created (OnModuleCreated, then OnModuleCreated2) and
  /// when it is being destroyed (OnModuleDestroying, then OnModuleDestroying2). Nil: nothing.
  void (*OnModuleCreated)() = nullptr;
  void (*OnModuleCreated2)() = nullptr;
  void (*OnModuleDestroying)() = nullptr;
  void (*OnModuleDestroying2)() = nullptr;
  TFormsControlLibrary FormsControlLibrary;
  /// Where the control library's link labels go: a link in the host's navigation, and in a new
  /// task page of the host. Nil: a click on a link does nothing.
  void (*Navigate)(const AnsiString& Link) = nullptr;
  void (*NavigateInNewWindow)(const AnsiString& Link) = nullptr;
};

inline const TRtlHooks& RtlHooks() { return InstalledHooks<TRtlHooks>; }

}  // namespace qw
