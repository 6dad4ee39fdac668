// The option dialog of a vendor-tool stage: the options that apply to the target device, grouped
// by section in a property grid with a value editor fitting each kind; options whose conditions
// do not hold are greyed and locked, values that will be stored are bold, advanced options are
// shown on request and "Set To Defaults" resets every value.
//
// Cancel leaves the option set as it was before the dialog (values, edits, stored and explicit
// marks); options the device filter hides keep their stored values when the set is saved.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace qw {

class TFPGAOptions;
class TFPGAOption_Abstract;
class TPanel;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;

/// One row of the grid: a section or an option.
struct TInspectorRow {
  enum TKind { rkCategory, rkSpin, rkPick, rkText };
  TKind Kind = rkCategory;
  AnsiString Caption;
  AnsiString Text;
  std::vector<AnsiString> Items;      // pick rows
  Double MinValue = 0, MaxValue = 0;  // spin rows
  AnsiString Hint;
  TFPGAOption_Abstract* Option = nullptr;
  bool ReadOnly = false;
};

/// A property grid: category rows and option rows of a caption and a value; a click on an
/// editable value opens an editor of the row's kind in place.
class TOptionInspector : public TCustomControl {
  QW_CLASS(TOptionInspector, TCustomControl)
public:
  explicit TOptionInspector(TComponent* AOwner);

  std::vector<TInspectorRow> Rows;
  /// The colour and boldness of a row's caption and value.
  std::function<void(const TInspectorRow& Row, TColor& Color, bool& Bold)> OnDrawRow;
  /// Whether the row may be edited now.
  std::function<bool(const TInspectorRow& Row)> OnEditing;
  /// The text now in a row's editor.
  std::function<void(Integer Row, const AnsiString& Text)> OnValueChanged;

  static constexpr Integer cRowHeight = 18;
  Integer CaptionWidth() { return ClientWidth() * 45 / 100; }
  /// The row at a client height; -1 below the last one.
  Integer RowAt(Integer Y) const;
  /// Opens the editor of a row when it may be edited; false otherwise.
  bool EditRow(Integer Index);
  void CloseEditor();
  TWinControl* Editor() const { return FEditor; }

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  /// Each row shows its own hint: the hint is the one of the row under the mouse.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

private:
  TWinControl* FEditor = nullptr;
  Integer FEditRow = -1;
};

/// The frame that shows one option set in the grid.
class TFPGAOptionsFrame : public TFrame {
  QW_CLASS(TFPGAOptionsFrame, TFrame)
public:
  explicit TFPGAOptionsFrame(TComponent* AOwner);

  TOptionInspector* Inspector;

  void SetOptions(TFPGAOptions* Options, std::string_view DeviceName, std::string_view ToolVersion);
  void ShowAllOptions();
  void ShowBasicOptions();
  void ResetToDefaults();
  /// Every option takes its edited value ("Unspecified" gives its default).
  void ApplyValues();
  void UpdateEnabledStates();
  void UpdateDisplay();
  /// The text now in the row's editor.
  void OptionValueChanged(Integer Row, const AnsiString& Text);
  /// The row that shows the option; -1 when it is not shown.
  Integer RowOf(std::string_view OptionId) const;
  bool ShowAdvanced() const { return FShowAdvanced; }

private:
  AnsiString FDeviceName, FToolVersion;
  TFPGAOptions* FOptions = nullptr;
  bool FShowAdvanced = false;
  std::map<AnsiString, Integer> FCategoryRows;

  void BuildRows(bool Reset);
  void AddOptionRow(const AnsiString& Section, TFPGAOption_Abstract* Option, bool Reset);

protected:
  /// The frame's background is its parent's.
  void WndProc(TMessage& Message) override;
};

/// The dialog around the frame.
class TFPGAOptionsForm : public TForm {
  QW_CLASS(TFPGAOptionsForm, TForm)
public:
  explicit TFPGAOptionsForm(TComponent* AOwner);

  TPanel* Panel_Frame;
  TXPBitBtn* Button_Cancel;
  TXPBitBtn* Button_OK;
  TXPCheckBox* Check_AdvancedMode;
  TXPBitBtn* Button_Defaults;
  TFPGAOptionsFrame* Frame;

  void Check_AdvancedModeClick(TObject* Sender);
  void Button_DefaultsClick(TObject* Sender);
};

/// Shows the dialog for the option set; true when it was closed with OK (the values applied).
/// Cancel restores every option to its state before the dialog.
bool ShowFPGAOptionsDialog(std::string_view Caption, TFPGAOptions& Options, std::string_view DeviceName,
                           std::string_view ToolVersion);

/// A tooltip with line breaks after the first blank or tab past 80 characters of a line.
AnsiString WrapHintText(std::string_view Text);

}  // namespace qw
