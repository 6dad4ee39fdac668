/*
 * Builds folder paths from two roots: the system's shell folders, asked for by number, and the
 * host program's folder. The product's folders extend each other by plain concatenation, so each
 * step relies on the one before ending with a delimiter. These routines keep no state and work the
 * path out afresh on each call.
 */
#include "rtl/Rt_Util_SpecialFolders.h"

#include "base/Files.h"
#include "base/SpecialFolders.h"
#include "rtl/rt_StrUtils.h"

namespace qw {

namespace {

/// The product's key name, appended to application-data folders without a further delimiter.
constexpr std::string_view ProductKeyName = "/Verdane2004";

}  // namespace

AnsiString SpecialFolder_ByCSIDL(Integer CSIDL) {
  AnsiString Path;
  // The result flag decides, so whatever a failed lookup left in Path is dropped.
  return SHGetSpecialFolderPath(Path, CSIDL, false) ? Path : AnsiString();
}

AnsiString SpecialFolder_CommonDocumnetTemplates() { return SpecialFolder_ByCSIDL(21); }
AnsiString SpecialFolder_ApplicationData() { return SpecialFolder_ByCSIDL(26); }
AnsiString SpecialFolder_WindowsFolder() { return SpecialFolder_ByCSIDL(36); }
AnsiString SpecialFolder_SystemFolder() { return SpecialFolder_ByCSIDL(37); }
AnsiString SpecialFolder_TemplatesForAllUsers() { return SpecialFolder_ByCSIDL(45); }

AnsiString SpecialFolder_VerdaneOrrery() { return AddTrailingBackslash(ProgramFolder()); }
AnsiString SpecialFolder_VerdaneSystem() { return SpecialFolder_VerdaneOrrery() + "System/"; }
AnsiString SpecialFolder_VerdaneSystemTemplates() { return SpecialFolder_VerdaneSystem() + "Templates/"; }
AnsiString SpecialFolder_DesignTemplates() { return SpecialFolder_VerdaneOrrery() + "Templates/"; }
AnsiString SpecialFolder_VerdaneLibrary() { return SpecialFolder_VerdaneOrrery() + "Library/"; }
AnsiString SpecialFolder_VerdaneConstraintFiles() { return AddTrailingBackslash(SpecialFolder_VerdaneLibrary()) + "FPGA/"; }

AnsiString SpecialFolder_VerdaneApplicationData() {
  const AnsiString Folder = SpecialFolder_ApplicationData() + AnsiString(ProductKeyName);
  // The path is returned whether or not CreateDir succeeds, so a caller that writes there must
  // still handle a missing folder.
  if (!DirectoryExists(Folder)) CreateDir(Folder);
  return Folder;
}

}  // namespace qw
