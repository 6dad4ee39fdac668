// The text editor's pages in the host's preferences dialog: "General" (editing, tabs, key mapping,
// find) and "Display" (visual options, syntax highlighting, outlining, the font). Both edit the
// module's preferences directly; storing any page stores every option.
#pragma once

#include <memory>
#include <vector>

#include "server/ServerImplementation_Options.h"

namespace qw {

class TFont;
class TTextEditorPreferences;
class TServerModule;
class TXPButton;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPGroupBox;
class TXPLabel;
class TXPRadioButton;
class TXPSpinEdit;
class TPopupMenu;

/// The common base of the text editor's pages.
class TTextPrefsForm_Base : public TOptionsForm {
  QW_CLASS(TTextPrefsForm_Base, TOptionsForm)
public:
  explicit TTextPrefsForm_Base(TComponent* AOwner);
  /// The module's preferences, which the page edits.
  TTextEditorPreferences* Preferences;

  /// Stores every option of the module's preferences.
  void DoGetStateControls() override;
  /// The system notification that makes the module reload its preferences.
  Integer DoGetNotificationCode() override { return 2; }

protected:
  /// A check box bound to a boolean option: loaded and stored with the page's table.
  struct TBoundCheck {
    TXPCheckBox* Check;
    bool TTextEditorPreferences::*Option;
  };
  TXPGroupBox* AddGroup(const char* Caption, Integer Left, Integer Top, Integer Width, Integer Height);
  TXPCheckBox* AddCheck(TWinControl* Parent, const char* Name, const char* Caption, Integer Left, Integer Top,
                        bool TTextEditorPreferences::*Option = nullptr);
  TXPLabel* AddLabel(TWinControl* Parent, const char* Caption, Integer Left, Integer Top, Integer Width = 90);
  void LoadChecks(const TTextEditorPreferences& From);
  void StoreChecks(TTextEditorPreferences& To);
  std::vector<TBoundCheck> FChecks;
};

class TTextPrefsForm_General : public TTextPrefsForm_Base {
  QW_CLASS(TTextPrefsForm_General, TTextPrefsForm_Base)
public:
  explicit TTextPrefsForm_General(TComponent* AOwner);
  /// The tab-stop edit loses the focus while the page goes: its check must not run then.
  ~TTextPrefsForm_General() override;

  void LoadControls() override;
  void DoGetStateControls() override;
  void DoSetDefaultState() override;
  /// The key-mapping list holds no modified state of its own.
  bool DoGetModified() override;
  void ResetModified() override;

  /// Checks the tab-stop text; false after the error box, with the focus back in the edit.
  bool CheckTabStopEdit();
  /// Takes another editor's settings ("Brindle" or "VisualStudio") into the page's controls; the
  /// module's preferences stay as they were until the page is stored.
  void ImportFrom(const AnsiString& Editor);

  TXPEdit* TabStopEdit;
  TXPSpinEdit* BlockIndentEdit;
  TXPComboBox* cbKeyMapping;
  TXPButton* ImportButton;
  TPopupMenu* ImportMenu;

private:
  void ShowOptions(const TTextEditorPreferences& From);
  void TabStopEditExit(TObject* Sender);
  void ImportButtonClick(TObject* Sender);
  void ImportBrindleClick(TObject* Sender);
  void ImportVisualStudioClick(TObject* Sender);
  AnsiString FLoadedKeyMapping;
};

class TTextPrefsForm_Display : public TTextPrefsForm_Base {
  QW_CLASS(TTextPrefsForm_Display, TTextPrefsForm_Base)
public:
  explicit TTextPrefsForm_Display(TComponent* AOwner);
  ~TTextPrefsForm_Display() override;

  void LoadControls() override;
  void DoGetStateControls() override;
  void DoSetDefaultState() override;
  bool DoGetModified() override;
  void ResetModified() override;

  /// Enables the controls that depend on another's tick.
  void UpdateEnabling();
  /// The font dialog on the working copy of the font.
  void ChangeFontClick(TObject* Sender);
  /// The working copy of the editor font.
  TFont& EditFont() { return *FEditFont; }
  void SetEditFont(const TFont& Font);

  TXPCheckBox *ShowLineNumbersCheck, *chkLineNumbersOnGutter, *chkAllLineNumbers, *WrapCheck, *VisibleMarginCheck,
      *chkOutlining, *chkShowOutlines, *chkCollapseButtonOnGutter;
  TXPRadioButton *MarginWrapRadio, *WindowWrapRadio;
  TXPLabel* MarginLabel;
  TXPSpinEdit* MarginEdit;
  TXPLabel* txtCurrentFont;
  TXPButton* ChangeFont;

private:
  void ShowOptions(const TTextEditorPreferences& From);
  void ShowFont();
  void DependencyClick(TObject* Sender);
  std::unique_ptr<TFont> FEditFont;
  AnsiString FLoadedFontName;
  Integer FLoadedFontSize = 0;
};

/// The first fault of a tab-stop list ("4, 8,12"): empty when it is a list of ascending integers.
AnsiString TabStopsError(const AnsiString& Text);

/// Registers the text editor's option pages "General", "Display" and "Colors" with a module.
void RegisterTextOptionsPages(TServerModule& Module);

}  // namespace qw
