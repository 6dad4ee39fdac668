// The host's design-data workspace: its preferences (lock files on, warnings in the messages
// panel), the messages panel, the free-documents project and the projects named on the command
// line; and the workspace library through which the module finds it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostOutputs.h"
#include "host-contract/RT_Workspace.fakes.h"

namespace qwhost {

class TMessages;

class THostProject;

/// A document of a project (or a free document).
class THostDocument : public qw::RT_Workspace::TFakeIDocument {
public:
  THostDocument(const std::string& Path, THostProject* Project);
  const std::string Path;
};

/// A project file on disk: its documents are the "DocumentPath" values of its sections
/// "Document1", "Document2", ... (paths relative to the project's folder), its parameters the
/// "Name" and "Value" of its sections "Parameter1", ...; its output folder is "Project Outputs"
/// beside it. DM_Outputers answers the project's outputer of a generator the host has (by name,
/// case ignored; the same one each time), nil for any other name.
class THostProject : public qw::RT_Workspace::TFakeIProject {
public:
  explicit THostProject(const std::string& Path);
  THostDocument& AddDocument(const std::string& Path);
  std::vector<std::unique_ptr<THostDocument>> Documents;
  std::vector<std::unique_ptr<qw::RT_Workspace::TFakeIParameter>> Parameters;
  std::vector<std::unique_ptr<THostOutputer>> Outputers;
};

class THostMessagesManager : public qw::RT_Workspace::TFakeIMessagesManager {
public:
  explicit THostMessagesManager(TMessages& Messages) : FMessages(Messages) {}
  qw::HRESULT AddMessage(const qw::WideString& MessageClass, const qw::WideString& MessageText,
                         const qw::WideString& MessageSource, const qw::WideString& MessageDocument,
                         const qw::WideString& MessageCallBackProcess, const qw::WideString& MessageCallBackParameters,
                         qw::Integer ImageIndex, qw::Boolean ReplaceLastMessageIfSameClass, qw::Integer AReserved1,
                         qw::Integer AReserved2) override;
  /// The message described by a parameter string ("Class=...|Text=..."): its values are decoded,
  /// so the panel shows a tool's line as the tool wrote it.
  qw::HRESULT AddMessageParametric(qw::AnsiChar* MessageParams, qw::AnsiChar* MessageCallBackParameters) override;

private:
  TMessages& FMessages;
};

class THostWorkspace : public qw::RT_Workspace::TFakeIWorkspace {
public:
  explicit THostWorkspace(TMessages& Messages);
  ~THostWorkspace();
  qw::RT_Workspace::TFakeIWorkspacePreferences Preferences;
  THostMessagesManager MessagesManager;
  THostProject FreeDocuments{"Free Documents"};
  std::vector<std::unique_ptr<THostProject>> Projects;

  void AddProject(const std::string& Path);
  /// The workspace's document of the path (case ignored), or nullptr.
  THostDocument* FindDocument(const std::string& Path);
  /// Adds a file that no project holds to the free documents.
  void AddFreeDocument(const std::string& Path);
  /// Whether the host has a document of that file open (a free document counts as loaded then).
  std::function<bool(const std::string&)> IsOpen;
  /// Loads the workspace library from the program's folder and hands it this workspace; false
  /// when the library is missing.
  bool Publish();

private:
  void* FLibrary = nullptr;
  void (*FSetWorkspace)(qw::IInterface*) = nullptr;
};

}  // namespace qwhost
