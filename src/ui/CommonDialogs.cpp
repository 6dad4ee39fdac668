// The font, colour, print, printer set-up, find and replace dialogs: answered through the
// dialog service or shown as our own forms; and the registration of the dialog classes.
#include <algorithm>
#include <memory>

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "ui/ComCtrls.h"
#include "ui/DialogKit.h"
#include "ui/Dialogs.h"
#include "ui/FileTypeDialogs.h"
#include "ui/TaskDialogs.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "ui/StdCtrls.h"
#include "ui/Startup.h"

namespace qw {

using namespace dialogkit;

// Each class publishes what it adds to its ancestor, as TReplaceDialog does with ReplaceText and
// OnReplace. TSaveDialog and TPrinterSetupDialog list nothing and use the plain QW_CLASS_IMPL.
QW_PUBLISHED(TCommonDialog, "Dialogs", Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(true),
             Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0),
             Event("OnClose", &TCommonDialog::OnClose), Event("OnShow", &TCommonDialog::OnShow))

QW_PUBLISHED(TOpenDialog, "Dialogs", Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt),
             Property("FileEditStyle", &TOpenDialog::FileEditStyle, &TOpenDialog::SetFileEditStyle).Default(fsEdit),
             Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName),
             Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter),
             Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1),
             Property("HistoryList", &TOpenDialog::HistoryList, &TOpenDialog::SetHistoryList),
             Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir),
             Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
                 .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}),
             Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle),
             Event("OnCanClose", &TOpenDialog::OnCanClose), Event("OnFolderChange", &TOpenDialog::OnFolderChange),
             Event("OnSelectionChange", &TOpenDialog::OnSelectionChange),
             Event("OnTypeChange", &TOpenDialog::OnTypeChange))
QW_CLASS_IMPL(TSaveDialog, "Dialogs")
QW_PUBLISHED(
    TFontDialog, "Dialogs", Property("Font", &TFontDialog::Font, &TFontDialog::SetFont),
    Property("Device", &TFontDialog::Device, &TFontDialog::SetDevice).Default(fdScreen),
    Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize).Default(0),
    Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize).Default(0),
    Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions).Default(TFontDialogOptions{fdEffects}),
    Event("OnApply", &TFontDialog::OnApply))
QW_PUBLISHED(TColorDialog, "Dialogs",
             Property("Color", &TColorDialog::Color, &TColorDialog::SetColor).As(TypeInfoTColor()).Default(clBlack),
             Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors),
             Property("Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions{}))
QW_PUBLISHED(TPrintDialog, "Dialogs",
             Property("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false),
             Property("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(0),
             Property("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0),
             Property("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0),
             Property("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0),
             Property("Options", &TPrintDialog::Options, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{}),
             Property("PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false),
             Property("PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages),
             Property("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0))
QW_CLASS_IMPL(TPrinterSetupDialog, "Dialogs")
QW_PUBLISHED(TFindDialog, "Dialogs", Property("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText),
             Property("Options", &TFindDialog::Options, &TFindDialog::SetOptions).Default(TFindOptions{frDown}),
             Event("OnFind", &TFindDialog::OnFind))
QW_PUBLISHED(TReplaceDialog, "Dialogs",
             Property("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText),
             Event("OnReplace", &TReplaceDialog::OnReplace))

namespace {

/// The sizes a font dialog offers.
constexpr Integer cFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

/// The sixteen colours of the font dialog's colour box, with their names.
struct TNamedColor {
  TColor Color;
  const char* Name;
};
// The order is part of the contract: the font dialog fills its colour box from this table and uses
// the box's ItemIndex as an index back into it, so item 9 must be clRed.
constexpr TNamedColor cFontColors[] = {
    {clBlack, "Black"},   {clMaroon, "Maroon"},   {clGreen, "Green"}, {clOlive, "Olive"},
    {clNavy, "Navy"},     {clPurple, "Purple"},   {clTeal, "Teal"},   {clGray, "Gray"},
    {clSilver, "Silver"}, {clRed, "Red"},         {clLime, "Lime"},   {clYellow, "Yellow"},
    {clBlue, "Blue"},     {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},   {clWhite, "White"}};

/// The colour dialog's basic colours: six shades of eight hues, then greys.
std::vector<TColor> BasicColors() {
  // Gives 48 colours: five rows of the eight hues, then one row of eight greys. The colour dialog
  // lays them out eight to a row, so the total must stay a multiple of eight.
  std::vector<TColor> Result;
  const Integer Hues[8][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                              {0, 255, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255}};
  const Integer Light[5] = {255, 192, 128, 64, 32};  // 255: full; others: darker or paler
  for (Integer Row = 0; Row < 5; ++Row)
    for (auto& H : Hues) {
      Integer C[3];
      // Row 0 is halfway to white, row 1 the pure hue, and rows 2 to 4 scale it by 128, 64 and 32
      // over 255. Orange (255, 128, 0) becomes (255, 191, 127) in row 0 and (128, 64, 0) in row 2.
      for (Integer K = 0; K < 3; ++K) C[K] = Row == 0 ? (H[K] + 255) / 2 : Row == 1 ? H[K] : H[K] * Light[Row] / 255;
      // A TColor keeps red in the lowest byte, so pure orange is 0x0080FF.
      Result.push_back(TColor(C[0] | (C[1] << 8) | (C[2] << 16)));
    }
  for (Integer G = 0; G < 8; ++G) {
    // Integer steps from black to white: 0, 36, 72, 109, 145, 182, 218, 255.
    Integer V = G * 255 / 7;
    Result.push_back(TColor(V | (V << 8) | (V << 16)));
  }
  return Result;
}

}  // namespace

// ---- TFontDialog

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

// Returns true only after handing a help request to Application. Without a help context or an
// Application the message counts as not handled.
bool TCommonDialog::MessageHook(TMessage& Msg) {
  // Registering the same string gives the same message number for the whole session, so asking
  // once and keeping it is enough.
  static const UINT HelpMsg = RegisterWindowMessage("commdlg_help");
  if (Msg.Msg != HelpMsg || FHelpContext == 0 || !Application) return false;
  Application->HelpContext(FHelpContext);
  return true;
}

LongBool TCommonDialog::TaskModalDialog(TDialogFunc DialogFunc, void* DialogData) {
  return DialogFunc ? DialogFunc(DialogData) : LongBool(0);
}

// Edits a working copy of the font, so FFont changes only on OK or Apply. When the dialog service
// answers, no form is built, and an answer other than mrOk changes nothing.
bool TFontDialog::Execute() {
  DoShow();
  // Runs DoClose on every way out, exceptions included. It is declared before the form, so the
  // form is already destroyed when DoClose runs.
  TScopeExit Closing([this] { DoClose(); });
  TDialogAnswer A;
  if (DialogServiceAnswer({dkFont, "Font", FFont->Name()}, "Font dialog: " + FFont->Name(), A)) {
    if (A.Result != mrOk) return false;
    // An empty name in the answer keeps the present font name. Apply comes afterwards and so has
    // the last word on the dialog's state.
    if (!A.Text.empty()) FFont->SetName(A.Text);
    if (A.Apply) A.Apply(this);
    return true;
  }
  bool Effects = FOptions.Contains(fdEffects);
  std::unique_ptr<TForm> Form(NewDialogForm("Font", 430, Effects ? 290 : 230));
  TFont Work;
  Work.Assign(FFont.get());
  auto* Names = Put<TListBox>(Form.get(), 8, 24, 170, 150, "FontList");
  PutLabel(Form.get(), 8, 6, "&Font:", Names);
  auto* Styles = Put<TListBox>(Form.get(), 186, 24, 110, 150, "StyleList");
  PutLabel(Form.get(), 186, 6, "Font st&yle:", Styles);
  auto* SizeEdit = Put<TEdit>(Form.get(), 304, 24, 40, 21, "SizeEdit");
  PutLabel(Form.get(), 304, 6, "&Size:", SizeEdit);
  auto* Sizes = Put<TListBox>(Form.get(), 304, 48, 40, 126, "SizeList");
  auto* OK = PutButton(Form.get(), 350, 24, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), 350, 54, "Cancel", mrCancel, "CancelButton", false, true);
  TButton* ApplyBtn = nullptr;
  if (FOptions.Contains(fdApplyButton)) ApplyBtn = PutButton(Form.get(), 350, 84, "&Apply", mrNone, "ApplyButton");
  // These three stay null when fdEffects is off, and the button above stays null without
  // fdApplyButton. Code further down has to test them before use.
  TCheckBox* Strike = nullptr;
  TCheckBox* Under = nullptr;
  TComboBox* Colors = nullptr;
  Integer SampleTop = 184;
  if (Effects) {
    auto* Group = Put<TGroupBox>(Form.get(), 8, 184, 170, 96, "EffectsGroup");
    Group->SetCaption("Effects");
    Strike = Put<TCheckBox>(Group, 10, 18, 150, 17, "StrikeOutCheck");
    Strike->SetCaption("Stri&keout");
    Under = Put<TCheckBox>(Group, 10, 38, 150, 17, "UnderlineCheck");
    Under->SetCaption("&Underline");
    Colors = Put<TComboBox>(Group, 10, 64, 150, 21, "ColorCombo");
    Colors->SetStyle(csDropDownList);
    for (auto& C : cFontColors) Colors->Items()->Add(C.Name);
    SampleTop = 184;
  }
  auto* Sample =
      Put<TPanel>(Form.get(), Effects ? 186 : 8, SampleTop + 8, Effects ? 236 : 414, Effects ? 88 : 34, "SamplePanel");
  Sample->SetBevelOuter(bvLowered);
  Sample->SetCaption("AaBbYyZz");
  // The sample must stop following its parent's font before Show gives it the working font.
  Sample->SetParentFont(false);

  if (Screen) Names->Items()->Assign(Screen->Fonts());
  // The list position encodes the style: add 2 for bold and 1 for italic, so "Bold Italic" is 3.
  // Load and Read both depend on this order.
  for (const char* S : {"Regular", "Italic", "Bold", "Bold Italic"}) Styles->Items()->Add(S);
  for (Integer S : cFontSizes) {
    // A limit of zero means no limit on that side. With fdLimitSize, a minimum of 10 and a maximum
    // of 14, the list holds 10, 11, 12 and 14.
    if ((FOptions.Contains(fdLimitSize) && FMinFontSize && S < FMinFontSize) ||
        (FOptions.Contains(fdLimitSize) && FMaxFontSize && S > FMaxFontSize))
      continue;
    Sizes->Items()->Add(IntToStr(S));
  }
  // Filling the controls can fire their change handlers. While this is true Read does nothing, so
  // half-filled controls cannot overwrite Work.
  bool Loading = true;
  auto Show = [&] {
    Sample->Font()->Assign(&Work);
    Sample->Invalidate();
  };
  auto Load = [&] {
    // A font that is not in the list gives index -1, hence no selection. Read then leaves the name
    // in Work as it is.
    Names->SetItemIndex(Names->Items()->IndexOf(Work.Name()));
    TFontStyles St = Work.Style();
    Styles->SetItemIndex((St.Contains(fsBold) ? 2 : 0) + (St.Contains(fsItalic) ? 1 : 0));
    SizeEdit->SetText(IntToStr(Work.Size()));
    // A size outside the list, such as 13, selects no row but still shows in the edit.
    Sizes->SetItemIndex(Sizes->Items()->IndexOf(IntToStr(Work.Size())));
    if (Strike) Strike->SetChecked(St.Contains(fsStrikeOut));
    if (Under) Under->SetChecked(St.Contains(fsUnderline));
    if (Colors) {
      // Stays -1 when the font's colour is none of the sixteen, and Read then keeps that colour.
      // Both sides go through ColorToRGB, so a system colour matches the named one with equal RGB.
      Integer Index = -1;
      for (size_t I = 0; I < std::size(cFontColors); ++I)
        if (ColorToRGB(cFontColors[I].Color) == ColorToRGB(Work.Color())) Index = Integer(I);
      Colors->SetItemIndex(Index);
    }
    Show();
  };
  auto Read = [&] {
    if (Loading) return;
    if (Names->ItemIndex() >= 0) Work.SetName(Names->Items()->Strings(Names->ItemIndex()));
    // Starts empty, so the style is rebuilt from the controls each time instead of being added to
    // the old one.
    TFontStyles St;
    if (Styles->ItemIndex() >= 2) St.Include(fsBold);
    if (Styles->ItemIndex() == 1 || Styles->ItemIndex() == 3) St.Include(fsItalic);
    if (Strike && Strike->Checked()) St.Include(fsStrikeOut);
    if (Under && Under->Checked()) St.Include(fsUnderline);
    Work.SetStyle(St);
    Integer Size;
    // Empty, half-typed or non-positive text keeps the last good size, so the sample stays usable
    // during typing. The complaint waits until OK.
    if (TryStrToInt(Trim(SizeEdit->Text()), Size) && Size > 0) Work.SetSize(Size);
    if (Colors && Colors->ItemIndex() >= 0) Work.SetColor(cFontColors[size_t(Colors->ItemIndex())].Color);
    Show();
  };
  TNotifyEvent Changed([&](TObject*) { Read(); });
  Names->OnClick = Changed;
  Styles->OnClick = Changed;
  // Read takes the size from the edit alone, so a choice in the list has to be copied there first.
  Sizes->OnClick = [&](TObject*) {
    if (Sizes->ItemIndex() >= 0) SizeEdit->SetText(Sizes->Items()->Strings(Sizes->ItemIndex()));
    Read();
  };
  SizeEdit->OnChange = Changed;
  if (Strike) Strike->OnClick = Changed;
  if (Under) Under->OnClick = Changed;
  if (Colors) Colors->OnChange = Changed;
  // Setting the modal result back to mrNone takes away the button's mrOk, which keeps the form
  // open after a bad size. The limits are checked again here because the edit accepts sizes the
  // list leaves out.
  OK->OnClick = [&](TObject*) {
    Integer Size;
    bool Valid = TryStrToInt(Trim(SizeEdit->Text()), Size) && Size > 0;
    if (Valid && FOptions.Contains(fdLimitSize))
      Valid = (!FMinFontSize || Size >= FMinFontSize) && (!FMaxFontSize || Size <= FMaxFontSize);
    if (!Valid) {
      Form->SetModalResult(mrNone);
      MessageDlg("Size must be between " + IntToStr(FMinFontSize ? FMinFontSize : 1) + " and " +
                     IntToStr(FMaxFontSize ? FMaxFontSize : 1638) + ".",
                 mtWarning, {mbOK}, 0);
    }
  };
  // FFont is set before Apply is called, so a handler reading the dialog's font sees the new one.
  // A later Cancel returns false but does not bring the earlier font back.
  if (ApplyBtn)
    ApplyBtn->OnClick = [&](TObject*) {
      FFont->Assign(&Work);
      Apply(Form->Handle());
    };
  Load();
  // From here on, user changes reach Work. This must follow Load.
  Loading = false;
  Form->SetActiveControl(Names);
  if (Form->ShowModal() != mrOk) return false;
  FFont->Assign(&Work);
  return true;
}

// ---- TColorDialog

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

// Works on Chosen and copies it to FColor only on OK. In a service answer the colour is stored
// before Apply runs, so Apply can still replace it.
bool TColorDialog::Execute() {
  DoShow();
  TScopeExit Closing([this] { DoClose(); });
  TDialogAnswer A;
  if (DialogServiceAnswer({dkColor, "Color", ColorToString(FColor)}, "Color dialog: " + ColorToString(FColor), A)) {
    if (A.Result != mrOk) return false;
    FColor = A.Color;
    if (A.Apply) A.Apply(this);
    return true;
  }
  // Basic colours above, the sixteen custom colours (ColorA..ColorP) below.
  std::vector<TColor> Cells = BasicColors();
  // Custom slots with no entry, or with text that is no number, stay white.
  std::vector<TColor> Custom(16, clWhite);
  for (Integer I = 0; I < 16; ++I) {
    AnsiString V = FCustomColors->Values(AnsiString("Color") + char('A' + I));
    Integer RGB;
    // The values are hexadecimal digits without a prefix, and "$" makes the conversion read them
    // so. "ColorC=0000FF" gives 255 in slot 2, which is red because red is the low byte.
    if (!V.empty() && TryStrToInt("$" + V, RGB)) Custom[size_t(I)] = TColor(RGB);
  }
  constexpr Integer Cell = 22, Cols = 8;
  // 48 basic colours make 6 rows. Two more rows hold the custom colours, so the grid is 8 * 22 =
  // 176 wide and 8 * 22 + 18 = 194 high.
  Integer BasicRows = Integer(Cells.size()) / Cols;
  std::unique_ptr<TForm> Form(NewDialogForm("Color", Cols * Cell + 16, (BasicRows + 2) * Cell + 110));
  PutLabel(Form.get(), 8, 6, "&Basic colors:");
  auto* Grid = Put<TPaintBox>(Form.get(), 8, 24, Cols * Cell, (BasicRows + 2) * Cell + 18, "ColorGrid");
  auto* Current = Put<TPanel>(Form.get(), 8, (BasicRows + 2) * Cell + 48, 60, 26, "ColorPanel");
  Current->SetBevelOuter(bvLowered);
  Current->SetParentColor(false);
  PutButton(Form.get(), Cols * Cell + 8 - 160, (BasicRows + 2) * Cell + 80, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), Cols * Cell + 8 - 80, (BasicRows + 2) * Cell + 80, "Cancel", mrCancel, "CancelButton", false,
            true);
  TColor Chosen = FColor;
  // One index runs through both blocks, the custom colours starting after the basic ones. The
  // custom block is moved down 18 pixels to leave room for its caption. With 48 basic colours,
  // index 50 is custom slot 2 at left 44, top 6 * 22 + 18 = 150.
  auto CellRect = [&](Integer Index) {
    bool IsCustom = Index >= Integer(Cells.size());
    Integer I = IsCustom ? Index - Integer(Cells.size()) : Index;
    Integer Top = IsCustom ? BasicRows * Cell + 18 : 0;
    return TRect((I % Cols) * Cell, Top + (I / Cols) * Cell, (I % Cols + 1) * Cell, Top + (I / Cols + 1) * Cell);
  };
  // Must split the index at the same point as CellRect, or a click would pick another colour than
  // the one drawn there.
  auto ColorOf = [&](Integer Index) {
    return Index < Integer(Cells.size()) ? Cells[size_t(Index)] : Custom[size_t(Index) - Cells.size()];
  };
  Integer Total = Integer(Cells.size()) + 16;
  Grid->OnPaint = [&](TObject*) {
    TCanvas* C = Grid->Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect({0, 0, Grid->Width(), Grid->Height()});
    C->Font()->Assign(Form->Font());
    // The clear brush lets the caption be drawn without a filled box behind it. It has to be solid
    // again before the cells are filled.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(0, BasicRows * Cell + 2, "&Custom colors:");
    C->Brush()->SetStyle(bsSolid);
    for (Integer I = 0; I < Total; ++I) {
      TRect R = CellRect(I);
      // The mark goes by colour, not by cell, so equal colours are all framed. Choosing white
      // marks the last grey and each white custom slot.
      bool Sel = ColorToRGB(ColorOf(I)) == ColorToRGB(Chosen);
      R.Inflate(-3, -3);
      TRect E = R;
      // BF_ADJUST shrinks E to the inside of the sunken edge, so the fill below does not paint
      // over the edge. R keeps the outer size for the selection frame.
      DrawEdge(C->Handle(), E, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      C->Brush()->SetColor(ColorOf(I));
      C->FillRect(E);
      if (Sel) {
        // After shrinking by 3 and growing by 2, the frame lies one pixel inside the cell and
        // clear of its neighbours.
        R.Inflate(2, 2);
        C->Brush()->SetColor(clBlack);
        C->FrameRect(R);
      }
    }
  };
  // Keeps Chosen, the preview panel and the grid's mark in step, so a change of colour should go
  // through here.
  auto Pick = [&](TColor C) {
    Chosen = C;
    Current->SetColor(C);
    Grid->Invalidate();
  };
  Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    // Uses the same rectangles as the painting. A click in the caption gap between the two blocks
    // finds no cell and leaves the choice alone.
    for (Integer I = 0; I < Total; ++I)
      if (CellRect(I).Contains({X, Y})) Pick(ColorOf(I));
  };
  // Accepts whatever Chosen holds, the same as OK.
  Grid->OnDblClick = [&](TObject*) { Form->SetModalResult(mrOk); };
  // Shows the starting colour in the panel and marks it in the grid before the form appears.
  Pick(FColor);
  if (Form->ShowModal() != mrOk) return false;
  FColor = Chosen;
  return true;
}

// ---- TPrintDialog and TPrinterSetupDialog

bool TPrintDialog::Execute() {
  // Unlike the font and colour dialogs, a service answer here has its options and Apply taken
  // whatever its result; the result only decides the return value. With our own form, the fields
  // are written only after OK.
  DoShow();
  TScopeExit Closing([this] { DoClose(); });
  TDialogAnswer A;
  if (DialogServiceAnswer({dkPrint, "Print", ""}, "Print dialog", A)) {
    // A negative value means the answer carries no options, so the present ones stay.
    if (A.Options >= 0) FOptions = TPrintDialogOptions::FromInteger(Cardinal(A.Options));
    if (A.Apply) A.Apply(this);
    return A.Result == mrOk;
  }
  std::unique_ptr<TForm> Form(NewDialogForm("Print", 360, 230));
  PutLabel(Form.get(), 8, 10, "Printer: (no printer installed)");
  auto* Range = Put<TRadioGroup>(Form.get(), 8, 34, 200, 110, "RangeGroup");
  Range->SetCaption("Print range");
  Range->Items()->Add("&All");
  Range->Items()->Add("S&election");
  Range->Items()->Add("&Pages");
  // The group's items stand in the order of TPrintRange, so the enum value serves as the index,
  // and line order in the group must not change on its own.
  Range->SetItemIndex(FPrintRange);
  auto* From = Put<TEdit>(Form.get(), 90, 118, 40, 21, "FromEdit");
  From->SetText(IntToStr(FFromPage));
  auto* To = Put<TEdit>(Form.get(), 160, 118, 40, 21, "ToEdit");
  To->SetText(IntToStr(FToPage));
  PutLabel(Form.get(), 70, 121, "&from:", From);
  PutLabel(Form.get(), 138, 121, "&to:", To);
  auto* Copies = Put<TEdit>(Form.get(), 290, 44, 40, 21, "CopiesEdit");
  // A copy count of zero, the published default, is shown as 1.
  Copies->SetText(IntToStr(std::max(FCopies, 1)));
  auto* Spin = Put<TUpDown>(Form.get(), 330, 44, 17, 21, "CopiesUpDown");
  // The range is set before the position, so the position is set against the right limits. The
  // up-down then takes the edit as its partner, and the accepted count is read from it, not from
  // the edit's text.
  Spin->SetMin(1);
  Spin->SetMax(9999);
  Spin->SetPosition(std::max(FCopies, 1));
  Spin->SetAssociate(Copies);
  PutLabel(Form.get(), 220, 48, "Number of &copies:", Copies);
  auto* Collate = Put<TCheckBox>(Form.get(), 220, 74, 120, 17, "CollateCheck");
  Collate->SetCaption("C&ollate");
  Collate->SetChecked(FCollate);
  TCheckBox* ToFile = nullptr;
  // Without poPrintToFile there is no box, ToFile stays null and FPrintToFile keeps its value.
  // With poDisablePrintToFile as well, the box shows the setting but is greyed.
  if (FOptions.Contains(poPrintToFile)) {
    ToFile = Put<TCheckBox>(Form.get(), 220, 100, 120, 17, "PrintToFileCheck");
    ToFile->SetCaption("Print to fi&le");
    ToFile->SetChecked(FPrintToFile);
    ToFile->SetEnabled(!FOptions.Contains(poDisablePrintToFile));
  }
  auto* OK = PutButton(Form.get(), 196, 196, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), 277, 196, "Cancel", mrCancel, "CancelButton", false, true);
  // Selection and pages are offered when the options say so.
  if (!FOptions.Contains(poSelection) && Range->ItemIndex() == prSelection) Range->SetItemIndex(prAllPages);
  // The radio buttons themselves stay clickable, which is why the OK handler tests the options
  // once more.
  if (!FOptions.Contains(poPageNums) && Range->ItemIndex() == prPageNums) Range->SetItemIndex(prAllPages);
  From->SetEnabled(FOptions.Contains(poPageNums));
  To->SetEnabled(FOptions.Contains(poPageNums));
  OK->OnClick = [&](TObject*) {
    // A selection that is not offered turns into all pages and the dialog still closes, whereas a
    // bad page range below keeps it open.
    if (Range->ItemIndex() == prSelection && !FOptions.Contains(poSelection)) Range->SetItemIndex(prAllPages);
    if (Range->ItemIndex() == prPageNums) {
      Integer F, T;
      // The tests run left to right, so F and T are compared only after both have converted. With
      // pages 1 to 10 allowed, 3 to 12 fails on the maximum and 5 to 3 fails on the order.
      if (!FOptions.Contains(poPageNums) || !TryStrToInt(From->Text(), F) || !TryStrToInt(To->Text(), T) ||
          F < FMinPage || T > FMaxPage || F > T) {
        Form->SetModalResult(mrNone);
        MessageDlg("This value is not within the page range.\nEnter a number between " + IntToStr(FMinPage) + " and " +
                       IntToStr(FMaxPage) + ".",
                   mtWarning, {mbOK}, 0);
      }
    }
  };
  if (Form->ShowModal() != mrOk) return false;
  // With no button chosen the index is -1, which is raised to 0, the first item, "All".
  FPrintRange = TPrintRange(std::max(Range->ItemIndex(), 0));
  TryStrToInt(From->Text(), FFromPage);
  TryStrToInt(To->Text(), FToPage);
  FCopies = Spin->Position();
  FCollate = Collate->Checked();
  if (ToFile) FPrintToFile = ToFile->Checked();
  return true;
}

// Apply runs for every service answer, also a cancelled one, and the return value reports whether
// the result was mrOk.
bool TPrinterSetupDialog::Execute() {
  DoShow();
  TScopeExit Closing([this] { DoClose(); });
  TDialogAnswer A;
  if (DialogServiceAnswer({dkPrinterSetup, "Print Setup", ""}, "Print setup dialog", A)) {
    if (A.Apply) A.Apply(this);
    return A.Result == mrOk;
  }
  std::unique_ptr<TForm> Form(NewDialogForm("Print Setup", 330, 170));
  PutLabel(Form.get(), 8, 10, "Printer: (no printer installed)");
  auto* Paper = Put<TComboBox>(Form.get(), 60, 40, 130, 21, "PaperCombo");
  Paper->SetStyle(csDropDownList);
  for (const char* P : {"A4", "Letter", "Legal", "A3", "A5"}) Paper->Items()->Add(P);
  Paper->SetItemIndex(0);
  PutLabel(Form.get(), 8, 44, "Si&ze:", Paper);
  auto* Orientation = Put<TRadioGroup>(Form.get(), 200, 34, 122, 70, "OrientationGroup");
  Orientation->SetCaption("Orientation");
  Orientation->Items()->Add("P&ortrait");
  Orientation->Items()->Add("L&andscape");
  Orientation->SetItemIndex(0);
  PutButton(Form.get(), 166, 136, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), 247, 136, "Cancel", mrCancel, "CancelButton", false, true);
  return Form->ShowModal() == mrOk;
}

// ---- Find and replace

/// The modeless form of a find or replace dialog.
class TFindReplaceForm : public TForm {
  QW_CLASS(TFindReplaceForm, TForm)
public:
  // The dialog becomes the form's owner and the place where its text, options and position are
  // kept.
  explicit TFindReplaceForm(TFindDialog* Dialog);
  /// Shows the dialog's text and options in the controls.
  void Load();

private:
  /// Takes the controls' text and options into the dialog.
  void Store();
  void Changed();
  // Not owned by the form. The dialog deletes the form in its own destructor, so this pointer
  // outlives the form's use of it.
  TFindDialog* FDialog;
  TEdit* FFind = nullptr;
  // Null in a find dialog, as are the two replace buttons. The check boxes and the direction group
  // are null when their options hide them.
  TEdit* FReplace = nullptr;
  TCheckBox* FWholeWord = nullptr;
  TCheckBox* FMatchCase = nullptr;
  TRadioGroup* FDirection = nullptr;
  TButton* FFindNext = nullptr;
  TButton* FReplaceOne = nullptr;
  TButton* FReplaceAll = nullptr;
};

QW_CLASS_IMPL(TFindReplaceForm, "Dialogs")

TFindReplaceForm::TFindReplaceForm(TFindDialog* Dialog) : TForm(Dialog, 0), FDialog(Dialog) {
  // The kind of dialog and the hide and disable options shape the form once, here. Load later
  // refreshes only texts and checks, so changing those options does not alter a form that already
  // exists.
  bool Replace = Dialog->IsReplace();
  TFindOptions O = Dialog->Options();
  SetBorderStyle(bsDialog);
  SetCaption(Replace ? "Replace" : "Find");
  SetClientWidth(360);
  SetClientHeight(Replace ? 130 : 100);
  // A negative coordinate means not set. With both negative the form is centred; with a left of
  // 200 and a top of -1 only the left is applied.
  SetPosition(Dialog->FLeft >= 0 || Dialog->FTop >= 0 ? poDesigned : poScreenCenter);
  if (Dialog->FLeft >= 0) SetLeft(Dialog->FLeft);
  if (Dialog->FTop >= 0) SetTop(Dialog->FTop);
  FFind = Put<TEdit>(this, 90, 10, 180, 21, "FindEdit");
  PutLabel(this, 8, 14, "Fi&nd what:", FFind);
  // The top of the first check box. The second line of input in a replace dialog pushes it from 44
  // to 72.
  Integer Y = 44;
  if (Replace) {
    FReplace = Put<TEdit>(this, 90, 38, 180, 21, "ReplaceEdit");
    PutLabel(this, 8, 42, "Re&place with:", FReplace);
    Y = 72;
  }
  if (!O.Contains(frHideWholeWord)) {
    FWholeWord = Put<TCheckBox>(this, 8, Y, 150, 17, "WholeWordCheck");
    FWholeWord->SetCaption("Match &whole word only");
    FWholeWord->SetEnabled(!O.Contains(frDisableWholeWord));
  }
  if (!O.Contains(frHideMatchCase)) {
    FMatchCase = Put<TCheckBox>(this, 8, Y + 22, 150, 17, "MatchCaseCheck");
    FMatchCase->SetCaption("Match &case");
    FMatchCase->SetEnabled(!O.Contains(frDisableMatchCase));
  }
  // Without the group FDirection is null and Store leaves frDown as the caller set it.
  if (!Replace && !O.Contains(frHideUpDown)) {
    FDirection = Put<TRadioGroup>(this, 164, Y - 8, 106, 46, "DirectionGroup");
    FDirection->SetCaption("Direction");
    FDirection->SetColumns(2);
    FDirection->Items()->Add("&Up");
    FDirection->Items()->Add("&Down");
    FDirection->SetEnabled(!O.Contains(frDisableUpDown));
  }
  FFindNext = PutButton(this, 278, 8, "&Find Next", mrNone, "FindNextButton", true);
  Integer ButtonY = 38;
  if (Replace) {
    FReplaceOne = PutButton(this, 278, 38, "&Replace", mrNone, "ReplaceButton");
    FReplaceAll = PutButton(this, 278, 68, "Replace &All", mrNone, "ReplaceAllButton");
    ButtonY = 98;
  }
  auto* Cancel = PutButton(this, 278, ButtonY, "Cancel", mrNone, "CancelButton", false, true);
  // Stores the controls first, then leaves exactly one command flag in the options, so a handler
  // can tell Replace from Replace All. The button handlers copy this lambda, since the local one
  // ends with the constructor.
  auto Run = [this](TFindOption What) {
    Store();
    TFindOptions Opts = FDialog->FOptions - TFindOptions{frFindNext, frReplace, frReplaceAll};
    Opts.Include(What);
    FDialog->FOptions = Opts;
    if (What == frFindNext) FDialog->Find();
    else FDialog->Replace();
  };
  FFindNext->OnClick = [Run](TObject*) { Run(frFindNext); };
  if (FReplaceOne) FReplaceOne->OnClick = [Run](TObject*) { Run(frReplace); };
  if (FReplaceAll) FReplaceAll->OnClick = [Run](TObject*) { Run(frReplaceAll); };
  Cancel->OnClick = [this](TObject*) { Close(); };
  FFind->OnChange = [this](TObject*) { Changed(); };
  // Hiding instead of freeing keeps FForm valid, so the next Execute can reuse it. The texts and
  // the position are saved before DoClose, so an OnClose handler sees the final state.
  OnClose = [this](TObject*, TCloseAction& Action) {
    Action = caHide;
    Store();
    FDialog->FLeft = Left();
    FDialog->FTop = Top();
    FDialog->DoClose();
  };
  // Comes last because it needs the controls to exist.
  Load();
}

void TFindReplaceForm::Load() {
  TFindOptions O = FDialog->FOptions;
  FFind->SetText(FDialog->FFindText);
  if (FReplace) FReplace->SetText(FDialog->FReplaceText);
  if (FWholeWord) FWholeWord->SetChecked(O.Contains(frWholeWord));
  if (FMatchCase) FMatchCase->SetChecked(O.Contains(frMatchCase));
  if (FDirection) FDirection->SetItemIndex(O.Contains(frDown) ? 1 : 0);
  // Called outright, so the buttons are right even if setting the text raised no OnChange.
  Changed();
}

void TFindReplaceForm::Store() {
  FDialog->FFindText = FFind->Text();
  if (FReplace) FDialog->FReplaceText = FReplace->Text();
  // A reference, so the flags change in the dialog itself. A flag whose control was not created is
  // left alone.
  TFindOptions& O = FDialog->FOptions;
  if (FWholeWord) FWholeWord->Checked() ? O.Include(frWholeWord) : O.Exclude(frWholeWord);
  if (FMatchCase) FMatchCase->Checked() ? O.Include(frMatchCase) : O.Exclude(frMatchCase);
  if (FDirection) FDirection->ItemIndex() == 1 ? O.Include(frDown) : O.Exclude(frDown);
}

// With an empty search text the find and replace buttons are disabled, so Run cannot start from
// them.
void TFindReplaceForm::Changed() {
  bool Any = !FFind->Text().empty();
  FFindNext->SetEnabled(Any);
  if (FReplaceOne) FReplaceOne->SetEnabled(Any);
  if (FReplaceAll) FReplaceAll->SetEnabled(Any);
}

TFindDialog::TFindDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

// The close handler is removed first, since it would write into this dialog and call DoClose
// during its destruction.
TFindDialog::~TFindDialog() {
  if (FForm) {
    FForm->OnClose = nullptr;
    delete FForm;
    FForm = nullptr;
  }
}

// Null until Execute has shown our own form; a service answer does not create one.
TForm* TFindDialog::Form() const { return FForm; }

void TFindDialog::SetFindText(const AnsiString& Value) {
  FFindText = Value;
  // Load refreshes every control from the dialog's fields, not just the search text.
  if (FForm) FForm->Load();
}

// Kept for a form made later, and applied at once to an existing one. poDesigned stops centring
// from overriding the coordinates, and the size is kept.
void TFindDialog::SetPosition(const TPoint& Value) {
  FLeft = Value.X;
  FTop = Value.Y;
  if (FForm) {
    FForm->SetPosition(poDesigned);
    FForm->SetBounds(FLeft, FTop, FForm->Width(), FForm->Height());
  }
}

// Plays a service answer as one button press: mrOk is Find Next, mrYes is Replace, mrAll is
// Replace All, and other results do nothing. The flag is set before the event so handlers can read
// it, and DoClose follows in each case.
void TFindDialog::Answered(const TDialogAnswer& A) {
  FFindText = A.Text;
  FReplaceText = A.ReplaceText;
  if (A.Options >= 0) FOptions = TFindOptions::FromInteger(Cardinal(A.Options));
  if (A.Apply) A.Apply(this);
  // Comes after Apply, so a command flag left by the answer or by Apply cannot mix with the one
  // chosen below.
  FOptions = FOptions - TFindOptions{frFindNext, frReplace, frReplaceAll};
  switch (A.Result) {
    case mrOk:
      FOptions.Include(frFindNext);
      Find();
      break;
    case mrYes:
      FOptions.Include(frReplace);
      Replace();
      break;
    case mrAll:
      FOptions.Include(frReplaceAll);
      Replace();
      break;
    default: break;
  }
  DoClose();
}

// Returns true at once, because the form is modeless and results arrive through Find and Replace.
// There is no scope exit for DoClose here: Answered or the form's close handler calls it.
bool TFindDialog::Execute() {
  AnsiString Caption = IsReplace() ? "Replace" : "Find";
  DoShow();
  TDialogAnswer A;
  if (DialogServiceAnswer({IsReplace() ? dkReplace : dkFind, Caption, FFindText}, Caption + " dialog: " + FFindText,
                          A)) {
    Answered(A);
    return true;
  }
  // The form is made once and then reused, with its controls refreshed from the dialog.
  if (!FForm) FForm = new TFindReplaceForm(this);
  else FForm->Load();
  FForm->Show();
  if (FForm->HandleAllocated()) SetActiveWindow(FForm->Handle());
  return true;
}

void TFindDialog::CloseDialog() {
  // A hidden form is not closed again, so DoClose does not run a second time.
  if (FForm && FForm->Visible()) FForm->Close();
}

// ---- Registration

void Initialize_Dialogs() {
  // TFindReplaceForm is not listed, as TFindDialog::Execute creates it directly.
  RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TFontDialog::StaticClass(),
                   TColorDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass(),
                   TFindDialog::StaticClass(), TReplaceDialog::StaticClass(), TPageSetupDialog::StaticClass(),
                   TFileOpenDialog::StaticClass(), TFileSaveDialog::StaticClass(), TTaskDialog::StaticClass()});
}

}  // namespace qw
