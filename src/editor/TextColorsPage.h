// The "Colors" page of the text editor's preferences: the colours and font styles of the 32
// display elements and the colour scheme in use, with a read-only preview of the active
// document's language in which a click picks the element under the mouse. Colours can be saved
// to and loaded from colour-scheme files (".clr").
#pragma once

#include <array>

#include "components/editor/ElementStyles.h"
#include "editor/TextOptionPages.h"
#include "editor/TextView.h"

namespace qw {

class TEasySyntaxParser;
class TOpenDialog;
class TSaveDialog;
class TXPListBox;

/// The preview pane: selections are always stream selections.
class TPreviewTextView : public TTextView {
  QW_CLASS(TPreviewTextView, TTextView)
public:
  explicit TPreviewTextView(TComponent* AOwner);
  bool UseHostShortcuts() override { return false; }
};

/// A colour shown as a swatch; a click opens the colour dialog.
class TColorPickBox : public TCustomControl {
  QW_CLASS(TColorPickBox, TCustomControl)
public:
  explicit TColorPickBox(TComponent* AOwner);
  TColor Selected() const { return FSelected; }
  /// Sets the colour without firing OnChange.
  void SetSelected(TColor Value);
  /// Sets the colour as the user would: OnChange fires when it differs.
  void Choose(TColor Value);
  void Paint() override;
  void Click() override;
  TNotifyEvent OnChange;

private:
  TColor FSelected = clBlack;
};

class TTextPrefsForm_Colors : public TTextPrefsForm_Base {
  QW_CLASS(TTextPrefsForm_Colors, TTextPrefsForm_Base)
public:
  explicit TTextPrefsForm_Colors(TComponent* AOwner);
  ~TTextPrefsForm_Colors() override;

  void LoadControls() override;
  void DoGetStateControls() override;
  void DoSetDefaultState() override;
  bool DoGetModified() override;

  /// The combo's scheme was chosen: its colours become the page's.
  void SchemeChanged(TObject* Sender = nullptr);
  /// The element chosen in the list: its colours and styles into the controls.
  void ElementSelected(TObject* Sender = nullptr);
  /// Selects the element under a client point of the preview; -1 when none.
  Integer PickElementAt(TPoint Client);
  void LoadColorsClick(TObject* Sender);
  void SaveColorsClick(TObject* Sender);
  void SelectLanguageClick(TObject* Sender);
  void EditSyntaxClick(TObject* Sender);
  Integer SelectedElement() const;

  TPreviewTextView* Preview;
  TEasySyntaxParser* PreviewParser;
  TEditorElementStyles PageStyles{};
  std::array<bool, EditorElementCount> PageUseDefaultForeground{}, PageUseDefaultBackground{};

  TXPComboBox* cbxSpeedSetting;
  TXPListBox* lbxElements;
  TColorPickBox *ecbForegroundColor, *ecbBackgroundColor;
  TXPCheckBox *chkForegroundColor, *chkBackgroundColor, *cbxBold, *cbxItalic, *cbxUnderline;
  TXPButton *btnForegroundColor, *btnBackgroundColor, *btnLoadColors, *btnSaveColors, *btnSelectLang, *btnEditSyntax;
  TOpenDialog* OpenDialog;
  TSaveDialog* SaveDialog;

protected:
  void DoShow() override;

private:
  void UpdatePageCustomScheme();
  /// The page's colours into the preview after element E changed; the scheme becomes custom.
  void RefreshElement(Integer E);
  /// The page's styles into the preview's parser, colours and line styles.
  void ShowPageStyles();
  void LoadSample();
  void ForegroundChanged(TObject* Sender);
  void BackgroundChanged(TObject* Sender);
  void StyleClick(TObject* Sender);
  void DefaultForegroundClick(TObject* Sender);
  void DefaultBackgroundClick(TObject* Sender);
  void PreviewContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
  void PreviewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void SelectCustom();
  bool ChangingScheme = false;
  bool Updating = false;
};

/// The document of the client's current view when it is a text document; nil otherwise.
ComPtr<RT_ClientServerInterface::IServerDocument> GetActiveTextDocument();

}  // namespace qw
