// The Tool Palette panel: the component classes registered with the form designer, grouped in
// collapsible categories, for placing on a script form or data module. A click arms the active
// designer with the class for its next click on the form, a double-click inserts one at once into
// the form activated last. The panel keeps its options and the categories' states in the host's
// options store.
#pragma once

#include "server/ServerImplementation_Views.h"
#include "controls/Palette.h"

namespace qw {

class TMenuItem;
class TPanel;
class TPopupMenu;
class TXPCustomPaletteItem;
class TXPSpeedButton;
class TXPToolPalette;

/// The palette settings of the module.
class TToolPaletteOptions : public TObject {
  QW_CLASS(TToolPaletteOptions, TObject)
public:
  static constexpr Integer DefaultOptions = 206;
  /// The palette options, one bit each in the order of TXPPaletteOption.
  Integer Options = DefaultOptions;
  /// 0 small, 1 medium, 2 large (16, 24 and 32 pixels).
  Integer GlyphSize = 1;

  bool Has(TXPPaletteOption Bit) const { return (Options >> Integer(Bit)) & 1; }
  void SetOption(TXPPaletteOption Bit, bool Value);
  TXPPaletteOptions PaletteOptions() const;
  /// Read from and written to the section "Tool Palette Preferences" of the module's options.
  void Load();
  void Save() const;
};

/// The module's palette settings, made and loaded on first use.
TToolPaletteOptions& GetToolPaletteOptions();
/// Saves and frees them (when the module goes).
void FreeToolPaletteOptions();

class TForm_ComponentPalette : public TServerPanelForm {
  QW_CLASS(TForm_ComponentPalette, TServerPanelForm)
public:
  explicit TForm_ComponentPalette(TComponent* AOwner);
  ~TForm_ComponentPalette() override;

  TXPToolPalette* ComponentPalette = nullptr;
  TPanel* TopPanel = nullptr;
  TXPSpeedButton *btnCategories = nullptr, *btnMouse = nullptr;
  TPopupMenu *PaletteMenu = nullptr, *CategoriesMenu = nullptr;
  TMenuItem *ButtonSize1 = nullptr, *IncludeCaptions1 = nullptr, *Small1 = nullptr, *Medium1 = nullptr,
            *Large1 = nullptr, *Options1 = nullptr, *AutoCollapseCategories1 = nullptr, *UseGradient1 = nullptr,
            *VerticalFlowLayout1 = nullptr, *CollapseAll1 = nullptr, *ExpandAll1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void btnCategoriesClick(TObject* Sender);
  void btnMouseClick(TObject* Sender);
  void ComponentPaletteClearSelection(TObject* Sender);
  void ComponentPaletteItemClick(TObject* Sender, TXPCustomPaletteItem* Item);
  void ComponentPaletteItemDblClick(TObject* Sender, TXPCustomPaletteItem* Item);
  void IncludeCaptions1Click(TObject* Sender);
  void Small1Click(TObject* Sender);
  void Medium1Click(TObject* Sender);
  void Large1Click(TObject* Sender);
  void AutoCollapseCategories1Click(TObject* Sender);
  void UseGradient1Click(TObject* Sender);
  void VerticalFlowLayout1Click(TObject* Sender);
  void CollapseAll1Click(TObject* Sender);
  void ExpandAll1Click(TObject* Sender);
  void CategoryMenuClick(TObject* Sender);

  /// The stored options onto the palette and the menu's marks.
  void ApplyOptions();
  void SetOption(TXPPaletteOption Bit, bool Value);
  void RestoreCategoryStates();
  void SaveCategoryStates();

protected:
  void DefaultHandler(void* Message) override;
  /// The host's shortcuts (Ctrl+S among them) reach the host from the palette.
  bool IsShortCut(TMessage& Message) override;
  void WndProc(TMessage& Message) override;

private:
  void SetGlyphSize(Integer Size);
};

/// Puts the palette's choices through to the form designer (once, at the module's start).
void InstallToolPaletteHooks();

}  // namespace qw
