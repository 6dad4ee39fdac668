// The test host's output generators and the outputers through which scripts reach them. A
// project's outputer (IProject.DM_Outputers, by generator name) keeps the parameters a script set
// and, when asked to generate, makes a new generator of its kind, hands it the project, the
// document, the parameters and the output folder, runs it and releases it. The host reports the
// generator that is running to the module (ClientAPI_GetCurrentOutputGenerator).
//
// "Bill of Materials" lists the components of the project's sheets as a comma-separated file:
// designator, library reference, sheet and one column per component parameter its "Columns"
// setting names (by default "Value").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/OutputGenerator.h"
#include "host-contract/RT_Workspace.fakes.h"

namespace qwhost {

class THostProject;

/// The bill of materials' settings, exchanged as "Record=BillOfMaterials|Columns=<names>" with the
/// column names separated by commas.
class TBomSettings : public qw::TOutputSettings {
public:
  using qw::TOutputSettings::TOutputSettings;
  void SetState_Default() override;
  void Export_ToParameters(qw::AnsiString& AParameters) override;
  void Import_FromParameters(std::string_view AParameters) override;
  std::vector<std::string> Columns;
};

class TBomGenerator : public qw::TOutputGenerator {
public:
  static constexpr const char* cName = "Bill of Materials";
  TBomGenerator();
};

/// The rows of the bill of materials of the sheet files, in their order and each sheet's order of
/// components, with a heading: the sheets open in the host's schematic editor as they are there,
/// the others as their files hold them. A sheet that cannot be read raises.
std::string BillOfMaterials(const std::vector<std::string>& Sheets, const std::vector<std::string>& Columns);

/// The names of the generators the host has, and a new generator of a name (case ignored; nil for
/// one it does not have).
std::vector<std::string> OutputGeneratorNames();
qw::ComPtr<qw::IOutputGenerator> MakeOutputGenerator(std::string_view Name);

/// The generator the host reports as running (nil when none is).
qw::IInterface* CurrentOutputGenerator();
void SetCurrentOutputGenerator(qw::IInterface* Generator);

/// One output of a project: a generator by name, the parameters scripts set for it and the
/// document it works on (the project's file unless set).
class THostOutputer : public qw::RT_Workspace::TFakeIOutputer {
public:
  THostOutputer(THostProject& Project, std::string GeneratorName);
  /// Runs a new generator into Folder (made when missing) with the outputer's parameters, then
  /// those of Overrides (a parameter string) over them. False, with a message in the host's
  /// panel, when the generator failed or wrote nothing.
  bool Generate(const std::string& Folder, std::string_view Overrides, const std::string& TargetFileName = {});

  const std::string GeneratorName;
  /// The parameters, in the order they were added.
  std::vector<std::pair<std::string, std::string>> Parameters;
  std::string DocumentPath;
  /// The files the generator reported it wrote, over every run.
  std::vector<std::string> GeneratedFiles;

private:
  THostProject& FProject;
};

}  // namespace qwhost
