// The data modules of the open script projects. A data module (a unit whose form file describes a
// non-visual root) must exist in memory even while its own document is closed, so that the forms
// of its project can refer to its components in the designer. The manager keeps one record per
// data-module unit with the projects that hold it, loads the data modules when a script project
// opens (and for every script project when the module starts), follows renames, re-synchronises a
// project after its documents changed and frees a record when its last project closes.
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/Exceptions.h"
#include "platform/Forward.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/Workspace.h"

namespace qw {

class TCodeDesigner;
class TDCLiteDesigner;
class TCodeDesignerLink;
class TCustomWndProcObject;
class TDataModule;
class TStringList;
struct TMessage;

/// Raised for a data-module unit that the module cannot take.
QW_EXCEPTION(EDataModuleError, Exception)

/// One data-module unit: its loaded root, the form designer and code designer that serve it, and
/// the projects that hold it.
class TDataModuleDocumentData : public TObject {
  QW_CLASS(TDataModuleDocumentData, TObject)
public:
  /// Refuses (EDataModuleError) a unit of a language without a code designer.
  explicit TDataModuleDocumentData(const AnsiString& AFileName);
  ~TDataModuleDocumentData() override;

  AnsiString FileName;
  TDataModule* DataModule() const { return FDataModule; }
  TDCLiteDesigner* LiteDesigner() const { return FLiteDesigner.get(); }
  TCodeDesigner* CodeDesigner() const { return FCodeDesigner.get(); }
  /// The designer's way to the code designer.
  TCodeDesignerLink* CodeLink() const { return FCodeLink.get(); }
  /// Full paths of the script projects that hold the unit (sorted, case ignored, no doubles).
  TStringList* Projects() const { return FProjects.get(); }
  bool Loaded() const { return FLoaded; }

  void AddProject(const AnsiString& Path);
  void RemoveProject(const AnsiString& Path);
  bool HasProjects() const;
  /// Once: reads the unit's form file into the data module (FromFile), or names an empty one
  /// after the unit's number when there is no form text.
  void Load(bool FromFile);

private:
  TDataModule* FDataModule = nullptr;
  std::unique_ptr<TDCLiteDesigner> FLiteDesigner;
  std::unique_ptr<TCodeDesigner> FCodeDesigner;
  std::unique_ptr<TCodeDesignerLink> FCodeLink;
  std::unique_ptr<TStringList> FProjects;
  bool FLoaded = false;
};

class TDataModuleManager : public TObject {
  QW_CLASS(TDataModuleManager, TObject)
public:
  TDataModuleManager();
  ~TDataModuleManager() override;

  /// The record of the unit (case ignored); nil when none.
  TDataModuleDocumentData* FindData(const AnsiString& FileName) const;
  /// The records of the project's logical documents, in document order.
  std::vector<TDataModuleDocumentData*> GetProjectData(RT_Workspace::IProject* Project) const;
  /// The unit's record, made when there is none (with OnlyDataModules only for a data-module
  /// unit), now also held by ProjectPath; nil when there is none.
  TDataModuleDocumentData* AddData(const AnsiString& FileName, const AnsiString& ProjectPath, bool OnlyDataModules);
  void LoadDataModule(const AnsiString& FileName, bool FromFile);
  /// Loads the data modules of every script project of the workspace.
  void ScanScriptProjects();
  /// Records and loads the project's data-module units. A unit that cannot be taken is shown to
  /// the user and the others still load.
  void LoadProject(RT_Workspace::IProject* Project);
  /// The host's notifications: project opened, renamed, changed or closing, and shut-down.
  void HandleNotification(INotification* Notification);

  Integer Count() const { return Integer(FItems.size()); }
  TDataModuleDocumentData* Items(Integer Index) const { return FItems[size_t(Index)].get(); }
  TStringList* PendingProjects() const { return FPendingProjects.get(); }
  bool ShuttingDown() const { return FShuttingDown; }
  /// The window the project synchronisations are posted to.
  HWND WindowHandle() const;

private:
  void WndProc(TMessage& Message, bool& Handled);
  void SyncProject(RT_Workspace::IProject* Project);
  void ReleaseProject(RT_Workspace::IProject* Project);
  /// Drops the project from every record, last to first, and frees the records left without one;
  /// with Keep, records of Keep's files stay untouched.
  void DropProject(const AnsiString& Path, const TStringList* Keep);

  std::vector<std::unique_ptr<TDataModuleDocumentData>> FItems;
  std::unique_ptr<TCustomWndProcObject> FWindow;
  std::unique_ptr<TStringList> FPendingProjects;
  bool FShuttingDown = false;
};

/// The unit's name without extension: Prefix and the decimal digits that end it, or Prefix and
/// "1" when it ends in none (Unit12.pas gives DataModule12).
AnsiString MakeDataModuleName(const AnsiString& FileName, const AnsiString& Prefix);
/// The unit's form file exists and describes a data module.
bool IsDataModuleUnit(const AnsiString& UnitFileName);

}  // namespace qw
