// What joins the form designer to the script module: the unit's code designer behind the
// designer's code link, and the engine's designer message bus behind the designer's broadcasts.
#pragma once

#include "components/designer/DesignDocument.h"

namespace qw {

class TCodeDesigner;

/// The designer's view of a script unit's code designer.
class TCodeDesignerLink : public TDesignCodeLink {
public:
  explicit TCodeDesignerLink(TCodeDesigner* ADesigner) : FDesigner(ADesigner) {}
  TCodeDesigner* CodeDesigner() const { return FDesigner; }
  void CreateMethod(const AnsiString& Name, const TMethodTypeInfo* EventType) override;
  void ShowMethod(const AnsiString& Name) override;
  void RenameMethod(const AnsiString& OldName, const AnsiString& NewName) override;
  void DeleteMethod(const AnsiString& Name) override;
  bool MethodExists(const AnsiString& Name) override;
  void GetMethods(const TMethodTypeInfo* EventType, TStrings* List) override;
  Integer GetMethodState(const AnsiString& Name) override;
  void ComponentInserted(TComponent* Component, const AnsiString& Name) override;
  void ComponentDeleted(TComponent* Component) override;
  void ComponentRenamed(TComponent* Component, const AnsiString& NewName) override;
  bool IsValidIdentifier(const AnsiString& Name) override;

private:
  TCodeDesigner* FDesigner;
};

/// Start-up of the designer in the module: its registrations, its broadcasts carried by the
/// engine's message bus.
void Initialize_FormDesigner();
void Finalize_FormDesigner();

}  // namespace qw
