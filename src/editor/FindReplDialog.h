// The find and replace dialog: one dialog for the four searches (find and replace in the
// document, find and replace in files), a page each, with the search options, where to search
// and histories of the texts entered.
#pragma once

#include <vector>

#include "editor/SearchSettings.h"
#include "server/ModuleForms.h"
#include "ui/StdCtrls.h"

namespace qw {

class TButton;
class TFindReplInFilesSettings;
class TGroupBox;
class TPageControl;
class TRadioGroup;
class TTabSheet;

/// An edit with a drop-down list of the texts entered before, kept in the user's settings under
/// a key made of its form's and its own name.
class THistoryEdit : public TComboBox {
  QW_CLASS(THistoryEdit, TComboBox)
public:
  explicit THistoryEdit(TComponent* AOwner);
  /// The most texts a list keeps.
  static constexpr Integer cMaxItems = 20;
  void LoadHistory();
  /// Moves the current text to the top of the list and stores the list.
  void AddToHistory();

private:
  AnsiString HistoryKey() const;
};

/// Editor command codes the dialog answers.
inline constexpr Integer cmdFind = 26, cmdReplace = 27, cmdFindInFiles = 68, cmdReplaceInFiles = 69, cmdReplaceAll = 70,
                         cmdReplaceAllInFiles = 71;
/// The editor control's messages to its dialogs: set up for a command (LParam the code), and
/// tell the command to run (LParam points to the byte that takes it).
inline constexpr UINT WM_FINDREPL_SETUP = 857, WM_FINDREPL_COMMAND = 859;

class TFindReplDlgForm : public TServerDialog {
  QW_CLASS(TFindReplDlgForm, TServerDialog)
public:
  explicit TFindReplDlgForm(TComponent* AOwner);

  void SetupForFind(bool ShowDocumentPage, const std::vector<AnsiString>& OpenFiles,
                    const std::vector<AnsiString>& ProjectFiles);
  void SetupForReplace(bool ShowDocumentPage, const std::vector<AnsiString>& OpenFiles,
                       const std::vector<AnsiString>& ProjectFiles);
  void SelectPageForCommand(Integer Code);
  /// The find-in-files or replace-in-files page from and to a request's settings.
  void LoadSettingsToDialog(const TFindReplInFilesSettings& Settings, bool IsReplace);
  void ApplyDialogToSettings(TFindReplInFilesSettings& Settings, bool IsReplace);
  /// Closing with OK or All needs a text to find (and a mask to search folders); the page's
  /// values are then stored in the settings and the histories.
  bool CloseQuery() override;
  /// The file mask a search takes from the folder and the mask fields: each mask without a folder
  /// of its own is looked for in Folder ("*.*" when no mask is given); without a folder, the masks
  /// as they are.
  static AnsiString JoinFolderAndMask(const AnsiString& Folder, const AnsiString& Mask);
  /// The folder and mask fields for a file mask: the folder its masks share, if they share one.
  static void SplitFolderAndMask(const AnsiString& FileMask, AnsiString& Folder, AnsiString& Mask);

  /// The dialog's own copy of the module's search settings.
  TTextEditorSearchSettings SearchSettings;

  TPageControl* pgcModes = nullptr;
  TTabSheet *tshFind = nullptr, *tshReplace = nullptr, *tshFindInFiles = nullptr, *tshReplaceInFiles = nullptr;
  TButton *btnOK = nullptr, *btnReplaceAll = nullptr, *btnCancel = nullptr;

  THistoryEdit* hedFTextToFind = nullptr;
  TCheckBox *chxFCaseSens = nullptr, *chxFWholeWords = nullptr, *chxFRegExpr = nullptr, *chxFSearchHidden = nullptr,
            *chxFWrapSearch = nullptr;
  TRadioButton *rbnFForward = nullptr, *rbnFBackward = nullptr;
  TRadioGroup *rgpFScope = nullptr, *rgpFOrigin = nullptr;

  THistoryEdit *hedRTextToFind = nullptr, *hedRReplWith = nullptr;
  TCheckBox *chxRCaseSens = nullptr, *chxRWholeWords = nullptr, *chxRRegExpr = nullptr, *chxRPromptRepl = nullptr,
            *chxRSearchHidden = nullptr;
  TRadioButton *rbnRForward = nullptr, *rbnRBackward = nullptr;
  TRadioGroup *rgpRScope = nullptr, *rgpROrigin = nullptr;

  THistoryEdit* hedF2TextToFind = nullptr;
  TCheckBox *chxF2CaseSens = nullptr, *chxF2WholeWords = nullptr, *chxF2RegExpr = nullptr, *chxF2SearchHidden = nullptr;
  TRadioButton *rbnF2FindInProject = nullptr, *rbnF2FindInOpened = nullptr, *rbnF2FindInDirs = nullptr;
  TGroupBox* gbxF2DirOptions = nullptr;
  TLabel* lblF2Folder = nullptr;
  THistoryEdit* hedF2Folder = nullptr;
  TLabel* lblF2FileMask = nullptr;
  THistoryEdit* hedF2FileMask = nullptr;
  TButton* btnF2Browse = nullptr;
  TCheckBox* chxF2IncludeSubdirs = nullptr;

  THistoryEdit *hedR2TextToFind = nullptr, *hedR2ReplWith = nullptr;
  TCheckBox *chxR2CaseSens = nullptr, *chxR2WholeWords = nullptr, *chxR2RegExpr = nullptr, *chxR2PromptRepl = nullptr,
            *chxR2SearchHidden = nullptr;
  TRadioButton *rbnR2FindInProject = nullptr, *rbnR2FindInOpened = nullptr, *rbnR2FindInDirs = nullptr;
  TCheckBox* chxR2OpenInEditor = nullptr;
  TGroupBox* gbxR2DirOptions = nullptr;
  TLabel* lblR2Folder = nullptr;
  THistoryEdit* hedR2Folder = nullptr;
  TLabel* lblR2FileMask = nullptr;
  THistoryEdit* hedR2FileMask = nullptr;
  TButton* btnR2Browse = nullptr;
  TCheckBox* chxR2IncludeSubdirs = nullptr;

  /// The page-change step: the buttons for the page, the values of its sibling page, the focus.
  void PageChange(TObject* Sender);
  void WhereClick(TObject* Sender);
  void BrowseClick(TObject* Sender);
  /// Selects an enabled where-button when the selected one is disabled (or none is selected),
  /// and lets the folder options follow.
  void FixWhereButtons();

private:
  void Setup(bool ShowDocumentPage, TTabSheet* DocumentPage, TTabSheet* FilesPage,
             const std::vector<AnsiString>& OpenFiles, const std::vector<AnsiString>& ProjectFiles);
  void FillFromSettings();
  /// Checks the active page's fields; false after telling the user what is missing.
  bool FieldsValid();
  void StoreActivePage();
};

class TFindInFilesDlg : public TFindReplDlgForm {
  QW_CLASS(TFindInFilesDlg, TFindReplDlgForm)
public:
  using TFindReplDlgForm::TFindReplDlgForm;
  void WMSetup(TMessage& Message);
  void WMCommand(TMessage& Message);
};

class TReplaceInFilesDlg : public TFindReplDlgForm {
  QW_CLASS(TReplaceInFilesDlg, TFindReplDlgForm)
public:
  using TFindReplDlgForm::TFindReplDlgForm;
  void WMSetup(TMessage& Message);
  void WMCommand(TMessage& Message);
};

/// Shows the dialog for a find (or replace) in files with the document page hidden, filled from
/// Settings; on OK (or Replace All) the page goes back into Settings and the answer is true.
bool ShowFindReplInFilesDialog(TFindReplInFilesSettings& Settings, bool IsReplace,
                               const std::vector<AnsiString>& OpenFiles, const std::vector<AnsiString>& ProjectFiles);

}  // namespace qw
