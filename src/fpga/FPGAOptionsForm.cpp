/*
 * Lets the user edit a set of FPGA tool options in a grid inside a modal dialog.
 * ShowFPGAOptionsDialog saves the edit state of the options and hands the set to the frame; OK
 * copies the edited texts into the option values, any other close puts the saved state back. The
 * frame builds one inspector row per option that applies, and the inspector reports each change of
 * text through a callback, which writes it straight into the option. Rows are rebuilt when the
 * filter changes or values are reset, and UpdateDisplay has to follow a rebuild because new rows
 * start unlocked.
 */
#include "fpga/FPGAOptionsForm.h"

#include "base/Strings.h"
#include "runtime/Numbers.h"
#include "fpga/FPGAOptions.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/Lists.h"
#include "controls/Utils.h"
#include "ui/ExtCtrls.h"

namespace qw {

QW_CLASS_IMPL(TOptionInspector, "FPGAOptionsForm")
QW_CLASS_IMPL(TFPGAOptionsFrame, "FPGAOptionsForm")
QW_CLASS_IMPL(TFPGAOptionsForm, "FPGAOptionsForm")

namespace {

// Serves both as a pick item and as a marker in FEditValue: ApplyValues and the condition test
// replace it with the option's default value.
constexpr const char* cUnspecified = "Unspecified";
constexpr TColor cSilver = TColor(0x00C0C0C0);

bool IsUnspecified(std::string_view Text) { return SameText(Text, cUnspecified); }

}  // namespace

// Copies the text character by character and adds breaks of its own only at blanks, so a long word
// is never cut.
AnsiString WrapHintText(std::string_view Text) {
  AnsiString Result;
  size_t Line = 0;
  bool Wrap = false;
  for (char C : Text) {
    Result += C;
    // A break already in the text starts a new line, so the count and a pending wrap are dropped.
    if (C == '\r' || C == '\n') {
      Line = 0;
      Wrap = false;
      continue;
    }
    // The blank itself has been copied already and stays at the end of the old line; the break
    // goes after it.
    if (Wrap && (C == ' ' || C == '\t')) {
      Result += "\r\n";
      Line = 0;
      Wrap = false;
      continue;
    }
    // The count reaches 81 after the blank test of the same character, so the earliest blank that
    // can break a line is its 82nd character.
    if (++Line > 80) Wrap = true;
  }
  return Result;
}

// -- TOptionInspector -----------------------------------------------------------------------------

TOptionInspector::TOptionInspector(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 300, 200);
  SetShowHint(true);
}

// The sign is tested first because integer division rounds toward zero: a Y of -5 would otherwise
// give row 0. A Y of 40 gives 40 / 18 = row 2.
Integer TOptionInspector::RowAt(Integer Y) const {
  return Y >= 0 && size_t(Y / cRowHeight) < Rows.size() ? Y / cRowHeight : -1;
}

void TOptionInspector::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const Integer Row = RowAt(Y);
  // Category rows are built without a hint, so moving onto one clears the hint just as leaving the
  // rows does.
  SetHint(Row >= 0 ? Rows[size_t(Row)].Hint : AnsiString());
}

void TOptionInspector::WndProc(TMessage& Message) {
  if (Message.Msg != CM_HINTSHOW) return TCustomControl::WndProc(Message);
  // The hint of the row under the mouse, kept while the mouse stays on that row.
  auto& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
  const Integer Row = RowAt(Info.CursorPos.Y);
  // A nonzero result tells the sender of CM_HINTSHOW not to show a hint.
  if (Row < 0 || Rows[size_t(Row)].Hint.empty()) {
    Message.Result = 1;
    return;
  }
  Info.HintStr = Rows[size_t(Row)].Hint;
  const TPoint Origin = ClientToScreen({0, Row * cRowHeight});
  Info.CursorRect = Bounds(Origin.X, Origin.Y, ClientWidth(), cRowHeight);
  Message.Result = 0;
}

// Draws the rows from the top down at a fixed height. Category rows fill the full width; option
// rows are split into caption and value at CaptionWidth, which is 45 percent of the client width,
// so 180 at a width of 400.
void TOptionInspector::Paint() {
  TCanvas* C = Canvas();
  const Integer W = ClientWidth(), Split = CaptionWidth();
  C->Brush()->SetColor(clWindow);
  C->FillRect(ClientRect());
  Integer Y = 0;
  for (const TInspectorRow& Row : Rows) {
    const TRect R{0, Y, W, Y + cRowHeight};
    if (Row.Kind == TInspectorRow::rkCategory) {
      C->Brush()->SetColor(clBtnFace);
      C->FillRect(R);
      C->Font()->SetColor(clWindowText);
      C->Font()->SetStyle(TFontStyles{fsBold});
      C->TextRect(R, 4, Y + 2, "- " + Row.Caption);
    } else {
      TColor Color = clWindowText;
      bool Bold = false;
      // The callback receives the default colour and weight by reference and changes only what
      // differs for this row.
      if (OnDrawRow) OnDrawRow(Row, Color, Bold);
      // A category row leaves the brush in the button colour, so it is set back for each option
      // row.
      C->Brush()->SetColor(clWindow);
      C->Font()->SetColor(Color);
      C->Font()->SetStyle(Bold ? TFontStyles{fsBold} : TFontStyles{});
      C->TextRect(TRect{0, Y, Split, Y + cRowHeight}, 16, Y + 2, Row.Caption);
      // The value cell starts one pixel right of the split, which leaves that column to the
      // vertical line drawn below.
      C->TextRect(TRect{Split + 1, Y, W, Y + cRowHeight}, Split + 4, Y + 2, Row.Text);
      C->Pen()->SetColor(clBtnFace);
      C->MoveTo(Split, Y);
      C->LineTo(Split, Y + cRowHeight);
    }
    C->Pen()->SetColor(clBtnFace);
    C->MoveTo(0, Y + cRowHeight - 1);
    C->LineTo(W, Y + cRowHeight - 1);
    Y += cRowHeight;
  }
}

void TOptionInspector::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // Only clicks in the value column reach EditRow. A click below the last row does too, and there
  // it closes the open editor without opening another.
  if (Button == mbLeft && X > CaptionWidth()) EditRow(Y / cRowHeight);
}

void TOptionInspector::CloseEditor() {
  if (!FEditor) return;
  TWinControl* Old = FEditor;
  // Both fields are cleared before the control is freed, so a change event raised while it goes
  // away finds FEditRow at -1 and is not reported.
  FEditor = nullptr;
  FEditRow = -1;
  Free(Old);
}

bool TOptionInspector::EditRow(Integer Index) {
  // The old editor goes first, even when the new row is then refused, so at most one editor exists
  // at a time.
  CloseEditor();
  if (Index < 0 || size_t(Index) >= Rows.size()) return false;
  const TInspectorRow& Row = Rows[size_t(Index)];
  if (Row.Kind == TInspectorRow::rkCategory || Row.ReadOnly) return false;
  if (OnEditing && !OnEditing(Row)) return false;
  // The bottom edge stops one pixel short of the row to keep its grid line visible: row 2 gets 36
  // to 53, and the line is drawn at 53.
  const TRect Cell{CaptionWidth() + 1, Index * cRowHeight, ClientWidth(), (Index + 1) * cRowHeight - 1};
  FEditRow = Index;
  if (Row.Kind == TInspectorRow::rkPick) {
    auto* Combo = new TXPComboBox(this);
    Combo->SetParent(this);
    Combo->SetStyle(csDropDownList);
    for (const AnsiString& Item : Row.Items) Combo->Items()->Add(Item);
    // The text is set before OnChange is attached, so filling the editor does not count as an edit
    // by the user.
    Combo->SetText(Row.Text);
    Combo->OnChange = TNotifyEvent([this, Combo](TObject*) {
      if (OnValueChanged && FEditRow >= 0) OnValueChanged(FEditRow, Combo->Text());
    });
    FEditor = Combo;
  } else {
    // Spin rows and text rows share this plain edit box.
    auto* Edit = new TXPEdit(this);
    Edit->SetParent(this);
    Edit->SetText(Row.Text);
    Edit->OnChange = TNotifyEvent([this, Edit](TObject*) {
      if (OnValueChanged && FEditRow >= 0) OnValueChanged(FEditRow, Edit->Text());
    });
    FEditor = Edit;
  }
  FEditor->SetBoundsRect(Cell);
  return true;
}

// -- TFPGAOptionsFrame ----------------------------------------------------------------------------

TFPGAOptionsFrame::TFPGAOptionsFrame(TComponent* AOwner) : TFrame(AOwner) {
  Inspector = new TOptionInspector(this);
  Inspector->SetParent(this);
  Inspector->SetAlign(alClient);
  // Disabled options are drawn silver and never bold; enabled ones are bold while FExplicit is
  // set. Rows without an option keep the defaults.
  Inspector->OnDrawRow = [](const TInspectorRow& Row, TColor& Color, bool& Bold) {
    if (!Row.Option) return;
    if (!Row.Option->FEnabled) {
      Color = cSilver;
      Bold = false;
    } else {
      Bold = Row.Option->FExplicit;
    }
  };
  Inspector->OnEditing = [](const TInspectorRow& Row) { return !Row.Option || Row.Option->FEnabled; };
  Inspector->OnValueChanged = [this](Integer Row, const AnsiString& Text) { OptionValueChanged(Row, Text); };
}

void TFPGAOptionsFrame::WndProc(TMessage& Message) {
  // The parent's background is painted in place of the normal erase, and a result of 1 tells
  // Windows that the background is done.
  if (Message.Msg != WM_ERASEBKGND) return TFrame::WndProc(Message);
  XPPaintParentBackground(this, HDC(Message.WParam));
  Message.Result = 1;
}

void TFPGAOptionsFrame::SetOptions(TFPGAOptions* Options, std::string_view DeviceName, std::string_view ToolVersion) {
  // Only the pointer is kept, so the option set must outlive the frame's use of it.
  FOptions = Options;
  FDeviceName = DeviceName;
  FToolVersion = ToolVersion;
  ShowAllOptions();
  UpdateDisplay();
}

void TFPGAOptionsFrame::ShowAllOptions() {
  FShowAdvanced = true;
  BuildRows(false);
}

void TFPGAOptionsFrame::ShowBasicOptions() {
  FShowAdvanced = false;
  BuildRows(false);
}

void TFPGAOptionsFrame::ResetToDefaults() {
  BuildRows(true);
  UpdateDisplay();
}

// Rebuilds the whole grid from the option set. The editor is closed first because it belongs to a
// row index that is about to lose its meaning.
void TFPGAOptionsFrame::BuildRows(bool Reset) {
  Inspector->CloseEditor();
  Inspector->Rows.clear();
  FCategoryRows.clear();
  if (FOptions) {
    for (Integer I = 0; I < FOptions->Count(); ++I) {
      TFPGAOption_Abstract* O = FOptions->Items(I);
      // Skipped options get no row, and since AddOptionRow does the resetting, Reset leaves them
      // untouched as well.
      if (!O->AppliesToDevice(FDeviceName) || !O->AppliesToToolVersion(FToolVersion)) continue;
      if (!FShowAdvanced && O->FAdvanced) continue;
      AddOptionRow(O->FSection, O, Reset);
    }
  }
  Inspector->Invalidate();
}

// Adds one option at the end of its section and creates the section's category row when it is the
// first one there.
void TFPGAOptionsFrame::AddOptionRow(const AnsiString& Section, TFPGAOption_Abstract* O, bool Reset) {
  // Rows of a section stay together below its category row.
  const AnsiString Key = UpperCase(Section);
  // The key is in upper case, so sections that differ only in case share one category row, which
  // shows the spelling met first.
  auto Category = FCategoryRows.find(Key);
  size_t At;
  if (Category == FCategoryRows.end()) {
    TInspectorRow Head;
    Head.Caption = Section;
    Inspector->Rows.push_back(Head);
    FCategoryRows[Key] = Integer(Inspector->Rows.size() - 1);
    At = Inspector->Rows.size();
  } else {
    // Starts below the category row and runs on to the next category or the end of the list, which
    // is where the section ends.
    At = size_t(Category->second) + 1;
    while (At < Inspector->Rows.size() && Inspector->Rows[At].Kind != TInspectorRow::rkCategory) ++At;
  }
  // The reset comes before the row text is worked out, so the tests below already see the default
  // value and the cleared stored mark.
  if (Reset) {
    O->FEditValue = O->GetDefaultValue();
    O->FStored = false;
  }
  const bool Choice = O->FKind == eFPGAOption_Boolean || O->FKind == eFPGAOption_Enum;
  // A boolean or enum reads "Unspecified" only when nothing is stored, it has no default entry and
  // its edited value still equals the default. FEditValue itself is left as it is.
  const bool ShowAsUnspecified =
      Choice && !O->FStored && !O->HasDefaultEntry() && O->FEditValue == O->GetDefaultValue();
  TInspectorRow Row;
  Row.Caption = O->FId;
  Row.Option = O;
  Row.Text = ShowAsUnspecified ? AnsiString(cUnspecified) : O->FEditValue;
  O->FExplicit = IsUnspecified(Row.Text) ? false : O->FStored;
  switch (O->FKind) {
    case eFPGAOption_Integer: {
      Row.Kind = TInspectorRow::rkSpin;
      Str2Double(O->GetMinValue(), Row.MinValue);
      Str2Double(O->GetMaxValue(), Row.MaxValue);
      Row.Hint = O->FTooltip;
      break;
    }
    case eFPGAOption_Boolean:
      Row.Kind = TInspectorRow::rkPick;
      Row.Items = {cUnspecified, "False", "True"};
      Row.Hint = WrapHintText(O->FTooltip);
      break;
    case eFPGAOption_Enum:
      Row.Kind = TInspectorRow::rkPick;
      Row.Items = {cUnspecified};
      for (const AnsiString& V : CommaTextItems(O->GetValuesText())) Row.Items.push_back(V);
      Row.Hint = WrapHintText(O->FTooltip);
      break;
    default: Row.Kind = TInspectorRow::rkText; Row.Hint = WrapHintText(O->FTooltip);
  }
  // Example: with categories at rows 0 and 3, a new option of the first section is inserted at 3,
  // and the second category moves to 4.
  Inspector->Rows.insert(Inspector->Rows.begin() + std::ptrdiff_t(At), Row);
  // Category rows after the insertion moved down by one.
  for (auto& [Name, Index] : FCategoryRows)
    if (size_t(Index) >= At) ++Index;
}

Integer TFPGAOptionsFrame::RowOf(std::string_view OptionId) const {
  for (size_t I = 0; I < Inspector->Rows.size(); ++I)
    if (Inspector->Rows[I].Option && SameText(Inspector->Rows[I].Option->FId, OptionId)) return Integer(I);
  return -1;
}

void TFPGAOptionsFrame::OptionValueChanged(Integer Row, const AnsiString& Text) {
  if (Row < 0 || size_t(Row) >= Inspector->Rows.size()) return;
  TInspectorRow& R = Inspector->Rows[size_t(Row)];
  if (!R.Option) return;
  // The row and the option are updated in place. Rebuilding the rows here would free the editor
  // whose change event is still running.
  R.Text = Text;
  R.Option->FEditValue = Text;
  R.Option->FExplicit = !IsUnspecified(Text);
  UpdateDisplay();
}

// Works out FEnabled for the whole set, including options without a row, because a condition may
// name one of those. All conditions of an option must hold; one that has no "=" or names an
// unknown option counts as not met.
void TFPGAOptionsFrame::UpdateEnabledStates() {
  if (!FOptions) return;
  for (Integer I = 0; I < FOptions->Count(); ++I) {
    TFPGAOption_Abstract* O = FOptions->Items(I);
    O->FEnabled = true;
    for (const AnsiString& Line : O->FConditions) {
      bool Holds = false;
      const size_t NotEqual = Line.find("!=");
      // "!=" is looked for first, since a search for "=" alone would also find its second
      // character. For "Mode != Fast" the position is 5, so the left side is "Mode" and the right
      // side starts at 7 and trims to "Fast".
      const size_t Equal = NotEqual == AnsiString::npos ? Line.find('=') : NotEqual;
      if (Equal != AnsiString::npos) {
        const AnsiString Left = Trim(Line.substr(0, Equal));
        const AnsiString Right = Trim(Line.substr(Equal + (NotEqual == AnsiString::npos ? 1 : 2)));
        if (TFPGAOption_Abstract* Other = FOptions->FindOption(Left)) {
          const AnsiString Value = IsUnspecified(Other->FEditValue) ? Other->GetDefaultValue() : Other->FEditValue;
          // Equality of the texts is compared with the wanted outcome: for "!=" the right side is
          // false, so the condition holds when the texts differ.
          Holds = SameText(Value, Right) == (NotEqual == AnsiString::npos);
        }
      }
      if (!Holds) {
        O->FEnabled = false;
        break;
      }
    }
  }
}

void TFPGAOptionsFrame::UpdateDisplay() {
  // The states must be fresh before they are copied into the rows' ReadOnly marks.
  UpdateEnabledStates();
  for (TInspectorRow& Row : Inspector->Rows)
    if (Row.Option) Row.ReadOnly = !Row.Option->FEnabled;
  Inspector->Invalidate();
}

// Covers all options of the set, also those without a row. Only FValue is written; the edited text
// stays.
void TFPGAOptionsFrame::ApplyValues() {
  if (!FOptions) return;
  for (Integer I = 0; I < FOptions->Count(); ++I) {
    TFPGAOption_Abstract* O = FOptions->Items(I);
    O->FValue = IsUnspecified(O->FEditValue) ? O->GetDefaultValue() : O->FEditValue;
  }
}

// -- TFPGAOptionsForm -----------------------------------------------------------------------------

TFPGAOptionsForm::TFPGAOptionsForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetCaption("FPGA Options");
  SetBounds(100, 100, 520, 420);
  Panel_Frame = new TPanel(this);
  Panel_Frame->SetParent(this);
  // The panel spans 8 to 504, and the Cancel button ends at 424 + 80 = 504 to line up with it.
  Panel_Frame->SetBounds(8, 8, 496, 340);
  Frame = new TFPGAOptionsFrame(this);
  Frame->SetParent(Panel_Frame);
  Frame->SetAlign(alClient);
  Check_AdvancedMode = new TXPCheckBox(this);
  Check_AdvancedMode->SetParent(this);
  Check_AdvancedMode->SetCaption("Show Advanced Options");
  Check_AdvancedMode->SetBounds(8, 358, 170, 22);
  Check_AdvancedMode->OnClick = TNotifyEvent(&TFPGAOptionsForm::Check_AdvancedModeClick, this);
  Button_Defaults = new TXPBitBtn(this);
  Button_Defaults->SetParent(this);
  Button_Defaults->SetCaption("Set To Defaults");
  Button_Defaults->SetBounds(184, 356, 110, 26);
  Button_Defaults->OnClick = TNotifyEvent(&TFPGAOptionsForm::Button_DefaultsClick, this);
  Button_OK = new TXPBitBtn(this);
  Button_OK->SetParent(this);
  Button_OK->SetCaption("OK");
  Button_OK->SetBounds(334, 356, 80, 26);
  // The modal result is what ShowModal returns, so this button needs no click handler.
  Button_OK->SetModalResult(mrOk);
  Button_Cancel = new TXPBitBtn(this);
  Button_Cancel->SetParent(this);
  Button_Cancel->SetCaption("Cancel");
  Button_Cancel->SetBounds(424, 356, 80, 26);
  Button_Cancel->SetModalResult(mrCancel);
}

void TFPGAOptionsForm::Check_AdvancedModeClick(TObject*) {
  if (Check_AdvancedMode->Checked()) Frame->ShowAllOptions();
  else Frame->ShowBasicOptions();
  // The rebuilt rows are all unlocked, so the locks have to be set again.
  Frame->UpdateDisplay();
}

void TFPGAOptionsForm::Button_DefaultsClick(TObject*) { Frame->ResetToDefaults(); }

bool ShowFPGAOptionsDialog(std::string_view Caption, TFPGAOptions& Options, std::string_view DeviceName,
                           std::string_view ToolVersion) {
  // FValue is not saved because only ApplyValues writes it, and that runs after OK.
  struct TSaved {
    AnsiString EditValue;
    bool Explicit, Stored;
  };
  std::vector<TSaved> Saved;
  for (Integer I = 0; I < Options.Count(); ++I) {
    TFPGAOption_Abstract* O = Options.Items(I);
    // Options the dialog does not show keep what the project holds for them.
    if (!O->AppliesToDevice(DeviceName) || !O->AppliesToToolVersion(ToolVersion)) O->FExplicit = O->FStored;
    // Entries are matched to options by index, so the set must keep its count and order while the
    // dialog is open.
    Saved.push_back({O->FEditValue, O->FExplicit, O->FStored});
  }
  // The pointer deletes the form when the function returns.
  std::unique_ptr<TFPGAOptionsForm> Form(new TFPGAOptionsForm(Application));
  Form->SetCaption(AnsiString(Caption));
  Form->Frame->SetOptions(&Options, DeviceName, ToolVersion);
  Form->Check_AdvancedMode->SetChecked(Options.FAdvancedOptionsEnabled);
  // SetOptions has listed the advanced options too, so the rows are built again to fit the setting
  // kept in the set.
  if (Options.FAdvancedOptionsEnabled) Form->Frame->ShowAllOptions();
  else Form->Frame->ShowBasicOptions();
  Form->Frame->UpdateDisplay();
  if (Form->ShowModal() == mrOk) {
    Form->Frame->ApplyValues();
    Options.FAdvancedOptionsEnabled = Form->Check_AdvancedMode->Checked();
    return true;
  }
  for (Integer I = 0; I < Options.Count(); ++I) {
    TFPGAOption_Abstract* O = Options.Items(I);
    O->FEditValue = Saved[size_t(I)].EditValue;
    O->FExplicit = Saved[size_t(I)].Explicit;
    O->FStored = Saved[size_t(I)].Stored;
  }
  return false;
}

}  // namespace qw
