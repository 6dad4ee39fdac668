// Preference locations: the key name under which the product keeps its settings ("\Verdane2004"
// unless the user's settings or the installation's "PrefFolder.ini" say otherwise), the locations
// of earlier installations, and the checks of the system's generation and word size.
#pragma once

#include "base/Object.h"

namespace qw {

/// The location of that name ("\" followed by a key name), looked up once per run: the user's
/// "Software\Verdane2004\Preference Location", then "PrefFolder.ini", then "\Verdane2004".
AnsiString GetPreferenceLocation(std::string_view LocationName);
AnsiString GetApplicationLocation();
AnsiString GetUpdatesLocation();
/// The entry of the section "Preference Location" of "PrefFolder.ini", with "\" before it.
bool ReadPrefFolderLocation(std::string_view LocationName, AnsiString& Location);
/// "\Software\" followed by the installed-updates key name of "PrefFolder.ini" or the default.
AnsiString GetInstalledUpdatesKey();

/// One earlier installation: its display name and "\" followed by its application key name.
class TPrevSettings : public TObject {
  QW_CLASS(TPrevSettings, TObject)
public:
  AnsiString Name;
  AnsiString Application;
};

/// The earlier installations of "PrefFolder.ini" ("Previous Locations": Name1/Application1, ...),
/// read once per run.
Integer GetPreviousLocationCount();
/// The entry of that 0-based index, nil outside the list.
TPrevSettings* GetPreviousLocation(Integer Index);

/// Forgets the cached locations and the previous-location list (the runtime's start and end).
void ResetPreferenceLocations();

/// The system's version as the generation checks read it. This system stands in for a current
/// one: version 6.1.
struct TSystemVersion {
  Integer Major = 6, Minor = 1;
};
TSystemVersion GetSystemVersion();
bool UnderWin2000(TSystemVersion V = GetSystemVersion());
bool UnderXP(TSystemVersion V = GetSystemVersion());
bool UnderVista(TSystemVersion V = GetSystemVersion());
/// True on a 64-bit system, where the vendors' 64-bit tools run.
bool Under64bitOS();

}  // namespace qw
