// The designer component a document holds: the settings and events a document sets, around the
// inner form designer. A non-visual root (a data module) is shown on a wrapper window, a form of
// the designer's own whose class the host may replace.
#pragma once

#include <memory>

#include "components/designer/FormDesigner.h"
#include "ui/Forms.h"

namespace qw {

class TDesignCodeLink;

/// The window that shows a data module: its components as icons on a plain client area.
class TDCDataModuleWrapper : public TForm {
  QW_CLASS(TDCDataModuleWrapper, TForm)
public:
  explicit TDCDataModuleWrapper(TComponent* AOwner);
  TDataModule* DataModule() const { return FDataModule; }
  void SetDataModule(TDataModule* Value) { FDataModule = Value; }

private:
  TDataModule* FDataModule = nullptr;
};

/// The class of the wrapper windows the designer makes; a host may put a descendant of its own.
TClass& DataModuleWrapperClass();

class TDCLiteDesigner : public TComponent {
  QW_CLASS(TDCLiteDesigner, TComponent)
public:
  explicit TDCLiteDesigner(TComponent* AOwner);
  ~TDCLiteDesigner() override;

  TDCFormDesigner* FormDesigner() const { return FDesigner.get(); }

  /// The designed root. A form is its own surface; a data module gets a wrapper window.
  TComponent* DesignedComponent() const { return FDesigner->Root(); }
  void SetDesignedComponent(TComponent* Value);
  /// The wrapper of a designed data module; nil for a form.
  TDCDataModuleWrapper* DataModuleWrapper() const { return FWrapper; }

  TDesignCodeLink* CodeDesigner() const { return FCodeDesigner; }
  void SetCodeDesigner(TDesignCodeLink* Value);

  // Settings
  bool ShowPalette = false;
  bool ShowInspector = false;
  /// The designed form's window is made again when designing starts, as a child of its host.
  bool NeedRecreateWnd = true;
  TDCFormDesignerOptions Options() const { return FDesigner->Options; }
  void SetOptions(TDCFormDesignerOptions Value) { FDesigner->Options = Value; }
  Integer GridStepX() const { return FDesigner->GridX; }
  void SetGridStepX(Integer Value);
  Integer GridStepY() const { return FDesigner->GridY; }
  void SetGridStepY(Integer Value);
  bool SnapToGrid() const { return FDesigner->SnapToGrid; }
  void SetSnapToGrid(bool Value) { FDesigner->SnapToGrid = Value; }
  bool ShowGrid() const { return FDesigner->ShowGrid; }
  void SetShowGrid(bool Value);
  bool ShowCaptions() const { return FDesigner->ShowCaptions; }
  void SetShowCaptions(bool Value);
  bool ShowHints() const { return FDesigner->ShowHints; }
  void SetShowHints(bool Value) { FDesigner->ShowHints = Value; }

  // Events (those of the inner designer)
  TNotifyEvent& OnChange() { return FDesigner->OnChange; }
  TGetRootClassNameEvent& OnGetRootClassName() { return FDesigner->OnGetRootClassName; }
  TDesignComponentEvent& OnAfterInsertComponent() { return FDesigner->OnAfterInsertComponent; }
  TDesignComponentEvent& OnDeleteComponent() { return FDesigner->OnDeleteComponent; }
  /// The inner designer's activation callback.
  TNotifyEvent& OnActivated() { return FDesigner->OnActivated; }
  TLoadFailure& OnLoadFailure() { return FDesigner->OnLoadFailure; }

  bool Active() const { return FDesigner->Active(); }
  void SetActive(bool Value);

  // Calls
  bool CheckReferencedMethods(const TDesignAsk& Ask) { return FDesigner->CheckReferencedMethods(Ask); }
  void SaveToFile(const AnsiString& FileName) { FDesigner->SaveToFile(FileName); }
  void SaveToStream(TStream& Stream, bool AsText = true) { FDesigner->SaveToStream(Stream, AsText); }
  /// Reads form text into the root; answers the root name the text declares.
  AnsiString LoadFromStream(TStream& Stream) { return FDesigner->LoadFromStream(Stream); }
  void AddDataModule(TComponent* Module) { FDesigner->AddReferencedModule(Module); }
  TComponent* InsertComponent(const AnsiString& ClassName) { return FDesigner->InsertComponentByClassName(ClassName); }
  void GetComponentNamesByClass(const AnsiString& ClassName, const std::function<void(const AnsiString&)>& Proc);
  TComponent* FindComponentByName(const AnsiString& Name) const { return FDesigner->GetComponent(Name); }

private:
  std::unique_ptr<TDCFormDesigner> FDesigner;
  TDCDataModuleWrapper* FWrapper = nullptr;
  TDesignCodeLink* FCodeDesigner = nullptr;
};

}  // namespace qw
