// What the module registers with the form designer of script forms: the class library's
// components on their palette pages, the page-control editors (New, Next and Previous Page, and
// the active-page list), the designer's option classes, and then the control library's and the
// instrument controls' own.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Persistent.h"
#include "components/designer/DesignEditors.h"
#include "script-engine/core/Hub.h"

namespace qw {

class TPageControl;
class TPopupMenu;

/// New Page, Next Page and Previous Page on a page control or one of its tab sheets.
class TPageControlEditor : public TDCDsgnDefaultEditor {
  QW_CLASS(TPageControlEditor, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override { return 3; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
  /// The page control edited: the component, or the page control of the edited tab sheet.
  TPageControl* PageControl() const;
};

/// The active page of a page control: one of its own tab sheets.
class TActivePageProperty : public TDCDsgnComponentProperty {
  QW_CLASS(TActivePageProperty, TDCDsgnComponentProperty)
public:
  Integer GetAttributes() override { return paValueList; }
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

/// The Tool Palette's stored settings as an option page of the designer's environment.
class TPaletteOptions : public TPersistent {
  QW_CLASS(TPaletteOptions, TPersistent)
public:
  bool AutoCollapseCategories() const;
  void SetAutoCollapseCategories(bool Value);
  bool IncludeCaptions() const;
  void SetIncludeCaptions(bool Value);
  bool VerticalLayout() const;
  void SetVerticalLayout(bool Value);
  bool Gradient() const;
  void SetGradient(bool Value);
  /// 0 small, 1 medium, 2 large.
  Integer GlyphSize() const;
  void SetGlyphSize(Integer Value);
};

/// What the designer of a newly opened form starts with when the host offers no designer
/// options: its grid, snapping, captions and hints.
class TNewFormOptions : public TPersistent {
  QW_CLASS(TNewFormOptions, TPersistent)
public:
  Integer GridStepX = 8, GridStepY = 8;
  bool SnapToGrid = true, ShowGrid = true, ShowCaptions = false, ShowHints = true;
};
/// The module's new-form options.
TNewFormOptions& NewFormOptions();

/// The designer's context menu: the verbs of the selected component's editor, shown where the
/// right button was released over the designed form.
class TDesignerVerbMenu : public TMessageAnswer {
  QW_CLASS(TDesignerVerbMenu, TMessageAnswer)
public:
  TDesignerVerbMenu();
  ~TDesignerVerbMenu() override;
  /// Fills the menu with the verbs for Designer's selected component; false when there are none.
  bool Fill(TDCFormDesigner* Designer);
  TPopupMenu* Menu() const { return FMenu.get(); }
  void DMDesignerContextMenu(TMessage& Message);

private:
  std::unique_ptr<TPopupMenu> FMenu;
};
/// The module's verb menu: made at start-up, freed at the end.
void InstallDesignerVerbMenu();
void FreeDesignerVerbMenu();

/// One palette page of the class library's components.
struct TStandardPage {
  const char* Name;
  std::vector<TClass> Classes;
};
/// The class library's palette pages, in palette order.
const std::vector<TStandardPage>& StandardPalettePages();

void RegisterStandardComponents();
void RegisterPageControlEditors();
/// The parameter under which the designer's option classes stand in the class registry with
/// named parameters (the option pages of the designer's environment), and its value.
inline constexpr std::string_view cEnvironmentOptions = "Environment.Options";
inline constexpr Integer cEnvironmentOptionsValue = 123;
/// Registers the designer's option classes there.
void RegisterDesignerOptionClasses();
/// Everything above, then the control library's and the instrument controls' registrations.
void RegisterDesignComponents();

}  // namespace qw
