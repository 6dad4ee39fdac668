// The folders the module reads and writes, named through one family of routines: the system's
// shell folders by number, the product's folders below the installation folder and the product's
// application-data folders. Folders built from the installation folder end with "/"; shell and
// application-data folders do not. A shell folder that has no counterpart here is empty.
#pragma once

#include "base/Types.h"

namespace qw {

/// The shell folder of that number, not created; empty when there is none.
AnsiString SpecialFolder_ByCSIDL(Integer CSIDL);
AnsiString SpecialFolder_CommonDocumnetTemplates();
AnsiString SpecialFolder_ApplicationData();
AnsiString SpecialFolder_WindowsFolder();
AnsiString SpecialFolder_SystemFolder();
AnsiString SpecialFolder_TemplatesForAllUsers();

/// The installation folder: the host program's folder.
AnsiString SpecialFolder_VerdaneOrrery();
AnsiString SpecialFolder_VerdaneSystem();
AnsiString SpecialFolder_VerdaneSystemTemplates();
AnsiString SpecialFolder_DesignTemplates();
AnsiString SpecialFolder_VerdaneLibrary();
AnsiString SpecialFolder_VerdaneConstraintFiles();
/// The product's folder in the user's application data, created when missing.
AnsiString SpecialFolder_VerdaneApplicationData();

}  // namespace qw
