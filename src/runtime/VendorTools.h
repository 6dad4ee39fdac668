// Finding the FPGA vendors' command-line tools: from the vendors' environment variables, the
// machine's settings and the vendors' own settings files. Each routine answers the path of an
// existing file or an empty text; none raises. Separators read from variables and settings may be
// "\" or "/"; the answers use "/". The extension of an executable is matched ignoring case.
#pragma once

#include <memory>

#include "base/Object.h"

namespace qw {

class TRegistry;

AnsiString FindXilinxExecutable(std::string_view ToolName);
/// The file in the folder's "data" below XILINX; shows an error box when it is missing.
AnsiString FindXilinxSPICoreFile(std::string_view FolderName, std::string_view FileName);
AnsiString FindAlteraExecutable(std::string_view ToolName);
AnsiString FindACTELExecutable(std::string_view ToolName);
/// The Designer "adm/" folder of the newest Actel installation, or empty.
AnsiString FindACTELAdminPath();
AnsiString FindLatticeExecutable(std::string_view ToolName);
/// The version in a Lattice settings file's name: the first run of digits, then the following
/// runs as decimals ("lsc_7_2.ini" gives 7.2).
Double ExtractVersionFromLatticeIniFileName(std::string_view FileName);
/// Whether the first settings file's name holds a newer version: the runs of digits compare as
/// numbers, one after the other ("lsc_10_0.ini" is newer than "lsc_9_1.ini").
bool LatticeIniFileIsNewer(std::string_view FileName, std::string_view Than);
/// The name of the newest "lsc_*.ini" in the folder (by LatticeIniFileIsNewer; the first found
/// of equal ones), empty when there is none.
AnsiString NewestLatticeIniFile(std::string_view Folder);
/// The value of the key in the newest "lsc_*.ini" of the folder LSC_INI_PATH names.
AnsiString ReadLatticeIniValue(std::string_view Key);

/// Locates one Actel tool through the machine's Libero and Designer settings.
class TActelInstallManager : public TObject {
  QW_CLASS(TActelInstallManager, TObject)
public:
  explicit TActelInstallManager(std::string_view ToolName);
  ~TActelInstallManager() override;

  AnsiString FindFullPath();
  AnsiString FindInKey(std::string_view Key);
  AnsiString ReadToolFolder();
  AnsiString BinTool(std::string_view ValueName);
  AnsiString FindFromInstallDef(std::string_view Key);

  const AnsiString& Version() const { return FVersion; }

private:
  std::unique_ptr<TRegistry> FRegistry;
  AnsiString FVersion;
  AnsiString FToolName;
};

}  // namespace qw
