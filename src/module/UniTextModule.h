// The code-insight layer of the module object: which script units code insight knows. Opening a
// script project registers (and parses) all its units, opening a single script document its unit
// alone; closing documents and projects, or a change of a project's documents, unregisters units
// no longer needed. Each unit registered for a project learns the project's path.
#pragma once

#include "module/TextModule.h"
#include "host-contract/Workspace.h"

namespace qw {

class TUniTextModule : public TAbstractTextModule {
  QW_CLASS(TUniTextModule, TAbstractTextModule)
public:
  /// Flags of UnregisterUnit.
  enum : Integer {
    uuKeepIfOpen = 0,
    uuIgnoreOpen = 1,     ///< do not check whether the host still has the document open
    uuIgnoreProject = 2,  ///< do not check whether the document belongs to a project
  };

  /// The layer below first, then the code-insight registrations.
  HRESULT ReceiveNotification(INotification* ANotification) override;

  /// Each logical document of the project that a language handles is registered and gets the
  /// project's path. Nil does nothing.
  virtual void RegisterProjectUnits(RT_Workspace::IProject* Project);
  /// Adds and parses the unit unless it is known already or no language handles it.
  virtual void RegisterUnit(const AnsiString& FileName);
  /// Unregisters (without the project check) every unit registered for the project. Nil does
  /// nothing.
  virtual void UnregisterProjectUnits(RT_Workspace::IProject* Project);
  /// Removes the unit unless it belongs to a real project or the host still has it open (the
  /// flags skip those checks).
  virtual void UnregisterUnit(const AnsiString& FileName, Integer Flags);
  /// The full path of the project of the workspace document of the file; empty when the
  /// workspace does not know the file or it has no project.
  virtual AnsiString GetProjectOfDocument(const AnsiString& FileName);

protected:
  using TAbstractTextModule::TAbstractTextModule;

private:
  void HandleCodeInsightNotification(INotification* ANotification);
};

}  // namespace qw
