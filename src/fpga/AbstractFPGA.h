// The stage that runs one FPGA vendor command-line tool on the design's files, and the discovery
// of the vendors' tools and their accepted versions.
//
// A stage derives its input, output and report files from the flow's base path, writes the tool's
// command file and parameters from its option set, runs the tool in the folder of its input file
// (the host's own folder stays), and turns the tool's lines into output lines and messages. A run
// fails when the tool leaves no output, reports an error line or ends with a non-zero exit code.
//
// Placeholders are replaced by each vendor's ReplaceLine; values that come from names of files,
// projects and devices are quoted for where the line goes: a command line or a tool script.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "runtime/Paths.h"
#include "fpga/FlowReports.h"
#include "fpga/ProcessFlow.h"

namespace qw {

class TConsoleAppWrapper;
class TFPGAOptions;
class TFPGAOption_Abstract;

using RT_SoftDevices::ITesselDriver;

enum TReportLevel : Byte { eReportLevelNoReport, eReportLevelInfo, eReportLevelWarning, eReportLevelError };

/// Where a line with placeholders goes.
enum TLineTarget : Byte {
  ltCommandLine,  // the tool's parameters
  ltScript,       // the command file or script the tool reads
  ltFileName      // a file's name: values as they are
};

/// A value as one word of a command line: as it is when it holds only plain characters, else in
/// double quotes (quotes inside escaped as the command-line splitter reads them).
AnsiString QuoteForCommandLine(std::string_view Value, bool Always = false);
/// A value as a Tcl word, bare or inside double quotes: every character Tcl would read
/// specially (blanks, quotes, "$", "[", "]", braces, ";", "\") escaped with a backslash, and
/// line breaks, tabs, vertical tabs and form feeds written as Tcl's escapes ("\n", "\v"...), so
/// a value never ends a word or a line; an empty value is the empty word "{}".
AnsiString QuoteForTcl(std::string_view Value);
/// A value quoted for where its line goes: as a command-line word, as a Tcl word, or as it is in
/// a file name.
AnsiString QuoteFor(TLineTarget Target, std::string_view Value);

/// A placeholder of a tool line and the value that replaces it.
struct TPlaceholder {
  std::string_view Name;
  AnsiString Value;
};
/// Replaces the placeholders of Table in one pass over Line, without regard to case; where two
/// begin at one place the longer one is replaced. A value is never searched again, so it cannot
/// bring in a placeholder of its own.
AnsiString ReplacePlaceholders(std::string_view Line, std::span<const TPlaceholder> Table);
/// Replaces Placeholder without regard to case at every occurrence.
AnsiString ReplacePlaceholder(std::string_view Line, std::string_view Placeholder, std::string_view Value);
/// Raises EProcessFlowError when a line for a tool's command file holds a line break: a value
/// must never add a line of its own to the file.
void CheckCommandFileLine(std::string_view Line);

class TFlowStage_VendorProcess : public TProcessFlowStage {
  QW_CLASS(TFlowStage_VendorProcess, TProcessFlowStage)
public:
  TFlowStage_VendorProcess(std::string_view AInputExt, std::string_view AOutputExt, std::string_view AReportExts,
                           std::string_view AName, std::string_view ACaption, std::string_view ADescription,
                           std::string_view AnApplicationName, std::string_view AnApplicationPath,
                           ITesselDriver* ADriver);
  ~TFlowStage_VendorProcess() override;

  virtual bool ShouldIgnoreLine(std::string_view ALine);
  virtual TReportLevel ProcessReportLine(const AnsiString& S);
  virtual AnsiString InputFile();
  virtual AnsiString OutputFile();
  /// The command-file lines from the options, each passed through ReplaceLine.
  virtual bool SetCommands(std::vector<AnsiString>& Commands);
  virtual AnsiString Parameters();
  virtual AnsiString ReplaceLine(const AnsiString& ALine, TLineTarget Target);
  virtual AnsiString GetStartupClock() { return {}; }
  virtual AnsiString GetUserID() { return "0xFFFFFFFF"; }
  /// The file of the stage's default options (empty: none).
  virtual AnsiString DefaultOptionsFileName() { return FOptionsFile; }
  virtual AnsiString ConstraintsFile_Merged();
  virtual AnsiString ConstraintsFile_Build();
  virtual void LoadDefaultOptions();
  virtual void LoadProjectOptions();
  virtual void MergeConstraintFiles();

  /// The section of the project's option storage: the stage name and the tool name.
  AnsiString OptionKey() const { return Name() + FApplicationName; }
  TFPGAOptions& Options() { return *FOptions; }
  ITesselDriver* Driver() const { return FDriver.Get(); }
  /// The driver's device name; empty without a driver.
  AnsiString DeviceName();
  const AnsiString& ApplicationName() const { return FApplicationName; }
  const AnsiString& ApplicationPath() const { return FApplicationPath; }
  /// The base path's file name without its extension: the project name the tools are given.
  AnsiString ProjectName() const;
  bool ErrorsFound() const { return FErrorsFound; }

protected:
  AnsiString FApplicationName;
  AnsiString FApplicationPath;
  AnsiString FInputExt;
  AnsiString FOutputExt;
  AnsiString FConstraintsExt;
  AnsiString FOptionsFile;
  std::vector<AnsiString> FReportExts;
  ComPtr<ITesselDriver> FDriver;
  std::unique_ptr<TFPGAOptions> FOptions;
  std::vector<AnsiString> FIgnoredMessages;
  TConsoleAppWrapper* FConsoleApp = nullptr;
  bool FErrorsFound = false;

  TFlowRunResult Execute(IProcessFlowRunner* Runner) override;
  /// Runs the tool and answers its exit code.
  virtual Cardinal RunTool();
  /// RunTool under the host's busy cursor, which ends also when the run raises.
  Cardinal RunToolBusy();
  /// Runs a program in a folder with its lines going to ProcessReportLine; answers the exit code.
  Cardinal RunProgram(const AnsiString& Path, const AnsiString& Params, const AnsiString& Folder);
  /// Runs the stage (Run, the vendor stage's run by default) after deleting its report, then
  /// hands the report to Parse when it exists and the run succeeded or AfterFailure is set.
  TFlowRunResult RunAndSummarize(IProcessFlowRunner* Runner, const AnsiString& Report,
                                 TSummaryLines (*Parse)(const std::vector<AnsiString>&), const char* Section,
                                 bool AfterFailure, const std::function<TFlowRunResult()>& Run = nullptr);
  /// Whether the option "Skip Timing Analysis" exists and is not "True".
  bool TimingAnalysisWanted();
  /// Moves an existing file to its backup name (".~" before its extension).
  static void BackupFile(const AnsiString& FileName);
  void ReportToolMessage(const AnsiString& Line, TReportLevel Level);

  AnsiString NodeInputDescription() override;
  AnsiString NodeOutputDescription() override;
  void NodeStop() override;
  void NodeProjectChanged(const AnsiString& Path) override;
  bool NodeCanEditProperties() override;
  void NodeEditProperties() override;
  Integer NodeReportCount() override { return Integer(FReportExts.size()); }
  AnsiString NodeReportPath(Integer Index) override;
  bool NodeOutputExists() override;
  TDateTime NodeOutputDate() override;
};

/// The lines of a text file; empty when it cannot be read.
std::vector<AnsiString> FileLines(const AnsiString& FileName);
/// Sets the file's modification time to now without touching its contents.
void TouchFile(const AnsiString& FileName);

/// The device manager's string Key of the family's record; Default when there is no device
/// manager, no record or no such key.
AnsiString FamilyString(std::string_view FamilyName, std::string_view Key, std::string_view Default);

/// The backup name of a file: ".~" put before its extension (design.ncd gives design.~.ncd).
AnsiString BackupFileName(std::string_view FileName);

// Tool discovery. The accepted versions are listed one per line in the host's System folder; a
// missing list accepts nothing.
AnsiString XilinxToolsDescriptor();
bool XilinxToolsPresent();
bool XilinxToolsUpToDate(AnsiString& CurrentVersion);
Double XilinxGetVersion();
AnsiString AlteraToolsDescriptor();
bool AlteraToolsPresent();
bool AlteraToolsUpToDate(AnsiString& CurrentVersion);
AnsiString ACTELToolsDescriptor();
bool ACTELToolsPresent();
bool ACTELToolsUpToDate(AnsiString& CurrentVersion);
AnsiString LatticeToolsDescriptor();
bool LatticeToolsPresent();
bool LatticeToolsUpToDate(AnsiString& CurrentVersion);
Double LatticeGetVersion();
Double ParseLatticeVersion(std::string_view S);

}  // namespace qw
