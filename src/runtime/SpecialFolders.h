// The folders and registry keys the module reads and writes, named through one family of routines:
// the system's shell folders by number, the product's folders below the installation folder, the
// product's application-data folders and registry keys, and the settings of earlier installations.
// Folders built from the installation folder end with "/"; shell and application-data folders do
// not. A shell folder that has no counterpart here is empty. Registry keys keep "\" between keys.
#pragma once

#include "base/Types.h"

namespace qw {

/// The shell folder of that number, not created; empty when there is none.
AnsiString SpecialFolder_ByCSIDL(Integer CSIDL);
AnsiString SpecialFolder_Desktop();
AnsiString SpecialFolder_Internet();
AnsiString SpecialFolder_Programs();
AnsiString SpecialFolder_ControlPanel();
AnsiString SpecialFolder_InstalledPrinters();
AnsiString SpecialFolder_MyDocuments();
AnsiString SpecialFolder_Favorites();
AnsiString SpecialFolder_UserStartMenuItems();
AnsiString SpecialFolder_Recent();
AnsiString SpecialFolder_SendTo();
AnsiString SpecialFolder_RecycleBin();
AnsiString SpecialFolder_StartMenuItems();
AnsiString SpecialFolder_MyMusic();
AnsiString SpecialFolder_DesktopLocation();
AnsiString SpecialFolder_MyComputer();
AnsiString SpecialFolder_NetworkRoot();
AnsiString SpecialFolder_MyNetworkPlaces();
AnsiString SpecialFolder_Fonts();
AnsiString SpecialFolder_CommonDocumnetTemplates();
AnsiString SpecialFolder_CommonStartup();
AnsiString SpecialFolder_CommonStartupPrograms();
AnsiString SpecialFolder_UserStartup();
AnsiString SpecialFolder_AllUserDesktop();
AnsiString SpecialFolder_ApplicationData();
AnsiString SpecialFolder_Printers();
AnsiString SpecialFolder_LocalApplicationData();
AnsiString SpecialFolder_NonLocalizedStartupProgams();
AnsiString SpecialFolder_NonLocalizedStartupPrograms();
AnsiString SpecialFolder_CommonFavorites();
AnsiString SpecialFolder_InternetTemporaryFiles();
AnsiString SpecialFolder_InternetCookies();
AnsiString SpecialFolder_InternetHistory();
AnsiString SpecialFolder_AllUserApplicationData();
AnsiString SpecialFolder_WindowsFolder();
AnsiString SpecialFolder_SystemFolder();
AnsiString SpecialFolder_ProgramFiles();
AnsiString SpecialFolder_MyPictures();
AnsiString SpecialFolder_Profile();
AnsiString SpecialFolder_CommonProgramFiles();
AnsiString SpecialFolder_TemplatesForAllUsers();
AnsiString SpecialFolder_AllUserDocuments();
AnsiString SpecialFolder_AllUserAdminTools();
AnsiString SpecialFolder_AdminTools();

/// The installation folder (the host program's folder, with "/" at the end). A host or a test
/// may name another one; "" goes back to the program's folder.
void SetInstallationFolder(std::string_view Folder);
AnsiString SpecialFolder_VerdaneOrrery();
AnsiString SpecialFolder_VerdaneSystem();
AnsiString SpecialFolder_VerdaneSystemResources();
AnsiString SpecialFolder_VerdaneSystemTextures();
AnsiString SpecialFolder_VerdaneSystemDesktopLayouts();
AnsiString SpecialFolder_VerdaneSystemButtons();
AnsiString SpecialFolder_VerdaneSystemDocumentImages();
AnsiString SpecialFolder_VerdaneSystemDocumentIcons();
AnsiString SpecialFolder_VerdaneSystemNavImages();
AnsiString SpecialFolder_VerdaneSystemNavPages();
AnsiString SpecialFolder_VerdaneSystemTasksPages();
AnsiString SpecialFolder_VerdaneSystemTemplates();
AnsiString SpecialFolder_VerdaneSystemUninstall();
/// The resources of the user's language when the host follows the system's language, else the
/// System folder.
AnsiString SpecialFolder_VerdaneLocalResources();
AnsiString SpecialFolder_VerdaneLocalHelp();
AnsiString SpecialFolder_VerdaneHelp();
AnsiString SpecialFolder_VerdaneScripts();
AnsiString SpecialFolder_DesignTemplates();
AnsiString SpecialFolder_DesignExamples();
AnsiString SpecialFolder_VerdaneLibrary();
AnsiString SpecialFolder_VerdaneLibraryIntegrated();
AnsiString SpecialFolder_VerdaneLibraryPld();
AnsiString SpecialFolder_VerdaneLibrarySoftwarePlatform();
AnsiString SpecialFolder_VerdaneLibraryVHDL();
AnsiString SpecialFolder_VerdaneLibraryVHDLModels();
AnsiString SpecialFolder_VerdaneLibraryVerificVHDL93();
AnsiString SpecialFolder_VerdaneLibraryVerificVHDL87();
AnsiString SpecialFolder_VerdaneLibraryVHDL93();
AnsiString SpecialFolder_VerdaneLibraryVHDL87();
AnsiString SpecialFolder_VerdaneSynthesisLibrary();
AnsiString SpecialFolder_VerdaneLibraryEDIF();
AnsiString SpecialFolder_VerdaneLibraryLMF();
AnsiString SpecialFolder_VerdaneConstraintFiles();
AnsiString SpecialFolder_VerdaneDeviceConstraintFiles();
AnsiString SpecialFolder_VerdaneDeviceImages();

/// User and application-data folders; those the product owns are made when missing.
AnsiString SpecialFolder_MyDesigns();
AnsiString SpecialFolder_VerdaneApplicationData();
AnsiString SpecialFolder_VerdaneLocalApplicationData();
AnsiString SpecialFolder_VerdaneAllUserApplicationData();
AnsiString SpecialFolder_VerdaneBrindleApplicationData();
AnsiString SpecialFolder_VerdaneViewConfigurationsApplicationData();
AnsiString SpecialFolder_VerdaneMeshAllUserApplicationData();
AnsiString SpecialFolder_Recovery();
AnsiString SpecialFolder_CommonApplicationData();
AnsiString SpecialFolder_CommonLocalApplicationData();
AnsiString SpecialFolder_CommonAllUserApplicationData();
AnsiString SpecialFolder_WebUpdateDownloadLocation();
/// The temporary folder as the system gives it (with "/" at the end), and in its long form.
AnsiString SpecialFolder_Temporary();
AnsiString SpecialFolder_TemporarySlash();

/// "Software" followed by the product's key name ("Software\Verdane2004"), and its "\Orrery" key
/// where the module keeps its own settings.
AnsiString SpecialKey_SoftwareVerdaneApp();
AnsiString SpecialKey_SoftwareVerdaneAppKelvo();

/// The settings of earlier installations by 0-based index; empty outside the list.
Integer GetPrevSettings_Count();
AnsiString GetPrevSettings_Name(Integer Index);
AnsiString GetPrevSettings_SpecialKey_SoftwareVerdaneApp(Integer Index);
AnsiString GetPrevSettings_SpecialKey_SoftwareVerdaneAppKelvo(Integer Index);
AnsiString GetPrevSettings_SpecialFolder_VerdaneApplicationData(Integer Index);

/// The system's default locale identifier (a Windows-style LCID made from the process locale).
Integer GetSystemLocaleID();
/// That identifier with the sub-language bits (10 to 15) cleared.
Integer GetLocaleID();
/// The identifier mapped through "LanguageMappings.dat" of the resources folder (read once).
Integer GetMappedLocaleID();
/// Reads "LanguageMappings.dat" (lines "source=target", both decimal); false when it is missing.
bool LoadLanguageMappings();
/// Forgets the language mappings (the runtime's end).
void FreeLanguageMappings();

}  // namespace qw
