// The print options dialog, the mask-level fader and opening a document at a position.
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "editor/InputDialogKit.h"
#include "editor/TextDocumentIntf.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextPrinting.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation_Navigation.h"
#include "runtime/Dialogs.h"
#include "runtime/Numbers.h"
#include "runtime/System.h"
#include "controls/PushButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/Groups.h"
#include "controls/Labels.h"
#include "controls/Track.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;

// Builds the print options dialog, a pop-up slider for a window's mask level, and the jump to a
// position in a document. ShowPrintOptions copies the preferences into the dialog's controls, runs
// it modally, and copies the controls back only when it ends with mrOk. The printer choice works
// differently: the combo box changes the shared TextPrinters() selection at once, so a cancelled
// dialog has to put the former index back. The fader likewise writes straight into its window and
// frees itself when it loses activation. OpenTextDocumentAtPosition stands apart from both and
// works through the host's client interfaces.
QW_CLASS_IMPL(TPrintForm, "TextPrintDialog")
QW_PUBLISHED(TTextFaderControl, "TextPrintDialog", Message(WM_ACTIVATE, &TTextFaderControl::WMActivate))

// ---- Print options

TPrintForm::TPrintForm(TComponent* AOwner) : TServerDialog(AOwner, 0) {
  // The constructor only lays out and wires the controls; ShowPrintOptions fills in values and
  // printer names before the dialog is shown.
  SetName("PrintForm");
  SetCaption("Print Options");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(372);
  SetClientHeight(286);
  // The buttons stand 80 pixels apart and are 75 wide, which leaves a gap of 5: 124 to 199, 204 to
  // 279, 284 to 359.
  auto Button = [&](const char* Name, const char* Caption, Integer Left, TModalResult Result) {
    auto* B = PlaceControl<TXPBitBtn>(this, this, Name, Left, 252, 75, 25);
    B->SetCaption(Caption);
    B->SetModalResult(Result);
    return B;
  };
  OkButton = Button("OkButton", "OK", 124, mrOk);
  OkButton->SetDefault(true);
  // Print closes the dialog with mrOk just as OK does; the PrintNow flag set by its click handler
  // is what tells the two apart.
  PrintButton = Button("PrintButton", "&Print", 204, mrOk);
  PrintButton->OnClick = TNotifyEvent(&TPrintForm::PrintButtonClick, this);
  CancelButton = Button("CancelButton", "Cancel", 284, mrCancel);
  CancelButton->SetCancel(true);

  FileToPrintGroup = PlaceControl<TXPGroupBox>(this, this, "FileToPrintGroup", 8, 4, 356, 64);
  FileToPrintGroup->SetCaption("&File To Print");
  lblFileName = PlaceControl<TXPLabel>(this, FileToPrintGroup, "lblFileName", 10, 18, 336, 16);
  PrintSelCheck = PlaceControl<TXPCheckBox>(this, FileToPrintGroup, "PrintSelCheck", 10, 38, 200, 17);
  PrintSelCheck->SetCaption("Print &selected block");

  OptionsGroup = PlaceControl<TXPGroupBox>(this, this, "OptionsGroup", 8, 72, 356, 104);
  OptionsGroup->SetCaption("Opt&ions");
  // The boxes are children of OptionsGroup, so Left and Top count from the group's corner. At 165
  // wide, the left column ends at 175, clear of the right one at 180.
  auto Check = [&](const char* Name, const char* Caption, Integer Left, Integer Top) {
    auto* C = PlaceControl<TXPCheckBox>(this, OptionsGroup, Name, Left, Top, 165, 17);
    C->SetCaption(Caption);
    return C;
  };
  HeaderCheck = Check("HeaderCheck", "Header/page &number", 10, 18);
  LineNumbersCheck = Check("LineNumbersCheck", "&Line numbers", 10, 38);
  SyntaxPrintCheck = Check("SyntaxPrintCheck", "Synta&x print", 10, 58);
  WrapLinesCheck = Check("WrapLinesCheck", "&Wrap lines", 180, 18);
  UseColorCheck = Check("UseColorCheck", "Us&e color", 180, 38);
  ShowPrintProgress = Check("ShowPrintProgress", "Show print pro&gress", 180, 58);
  Label1 = PlaceControl<TXPLabel>(this, OptionsGroup, "Label1", 10, 81, 130, 16);
  Label1->SetCaption("Left &margin (inches):");
  MarginEdit = PlaceControl<TXPEdit>(this, OptionsGroup, "MarginEdit", 145, 78, 60, 21);
  MarginEdit->SetText("");
  // A lambda wraps the handler because MarginEditExit returns a bool, while the event expects no
  // result.
  MarginEdit->OnExit = [this](TObject* Sender) { MarginEditExit(Sender); };

  ChoosePrinterGroup = PlaceControl<TXPGroupBox>(this, this, "ChoosePrinterGroup", 8, 180, 356, 62);
  ChoosePrinterGroup->SetCaption("Choose Prin&ter");
  ChoosePrinterCombo = PlaceControl<TXPComboBox>(this, ChoosePrinterGroup, "ChoosePrinterCombo", 10, 24, 240, 21);
  // A pure drop-down list admits no typed text, so the item index identifies the printer.
  ChoosePrinterCombo->SetStyle(csDropDownList);
  ChoosePrinterCombo->OnChange = TNotifyEvent(&TPrintForm::ChoosePrinterComboChange, this);
  SetupButton = PlaceControl<TXPBitBtn>(this, ChoosePrinterGroup, "SetupButton", 258, 22, 88, 25);
  SetupButton->SetCaption("P&roperties...");
  SetupButton->OnClick = TNotifyEvent(&TPrintForm::SetupButtonClick, this);
}

void TPrintForm::PrintButtonClick(TObject*) { PrintNow = true; }

// Only tests whether the text parses; the parsed value is dropped, and ShowPrintOptions parses the
// text again when it stores the margin. The focus goes back only to an edit that is visible and
// can take it.
bool TPrintForm::MarginEditExit(TObject*) {
  Double Value = 0;
  if (Str2Real(MarginEdit->Text(), Value)) return true;
  ShowError("Please enter a number");
  if (MarginEdit->Showing() && MarginEdit->CanFocus()) MarginEdit->SetFocus();
  return false;
}

// Combo index and printer index are the same because FillPrinters adds the names in list order: 0
// is the PDF file, 1 the first system printer. SetSelected ignores an index outside the list, such
// as -1 for no item.
void TPrintForm::ChoosePrinterComboChange(TObject*) { TextPrinters().SetSelected(ChoosePrinterCombo->ItemIndex()); }

void TPrintForm::SetupButtonClick(TObject*) {
  SetEnabled(false);
  // Declared first, so it runs last, even when an exception leaves the method: the dialog is
  // enabled again and the combo box is refilled from the list that Refresh has just read.
  TScopeExit Back([this] {
    SetEnabled(true);
    FillPrinters();
  });
  TApplicationWindowScope Owner(Handle());
  TPrinterSetupDialog Setup(this);
  Setup.Execute();
  // The list is read again whether or not the setup dialog was cancelled. Refresh also resets the
  // selection to the system's default printer, or to the PDF file when the list holds no default.
  TextPrinters().Refresh();
}

// Rebuilds the items from scratch, so it can be called repeatedly; the selection is set last
// because the index needs its item to exist.
void TPrintForm::FillPrinters() {
  ChoosePrinterCombo->Items()->Clear();
  for (const AnsiString& Name : TextPrinters().Names()) ChoosePrinterCombo->Items()->Add(Name);
  ChoosePrinterCombo->SetItemIndex(TextPrinters().Selected());
}

bool ShowPrintOptions(TTextView* Pane, const AnsiString& Title, bool HasSelection, bool& PrintNow, bool& PrintSelected,
                      TTextEditorPreferences& Preferences) {
  // Remembered before the dialog runs, since both the combo box and the setup button change the
  // shared selection while it is open.
  const Integer Former = TextPrinters().Selected();
  auto D = NewDialog<TPrintForm>(Pane);
  D->Preferences = &Preferences;
  D->PrintSelected = PrintSelected;
  D->Title = Title;
  D->HasSelection = HasSelection;
  D->PrintSelCheck->SetEnabled(HasSelection);
  D->PrintSelCheck->SetChecked(PrintSelected);
  D->HeaderCheck->SetChecked(Preferences.PrintHeader);
  D->LineNumbersCheck->SetChecked(Preferences.PrintLineNumbers);
  D->SyntaxPrintCheck->SetChecked(Preferences.PrintSyntax);
  D->UseColorCheck->SetChecked(Preferences.PrintInColour);
  D->ShowPrintProgress->SetChecked(Preferences.ShowPrintProgress);
  D->WrapLinesCheck->SetChecked(Preferences.WrapLinesForPrinting);
  D->lblFileName->SetCaption(Title);
  D->MarginEdit->SetText(GetStringFromReal(Single(Preferences.PrintIndent)));
  D->PrintNow = false;
  D->FillPrinters();
  if (D->ShowModal() != mrOk) {
    TextPrinters().SetSelected(Former);
    return false;
  }
  D->PrintSelected = D->PrintSelCheck->Checked();
  // From here on the caller's preferences change; a cancelled dialog has returned above and left
  // them, PrintNow and PrintSelected untouched.
  Preferences.PrintHeader = D->HeaderCheck->Checked();
  Preferences.PrintLineNumbers = D->LineNumbersCheck->Checked();
  Preferences.PrintSyntax = D->SyntaxPrintCheck->Checked();
  Preferences.PrintInColour = D->UseColorCheck->Checked();
  Preferences.ShowPrintProgress = D->ShowPrintProgress->Checked();
  Preferences.WrapLinesForPrinting = D->WrapLinesCheck->Checked();
  Double Indent = 0;
  // Text that is not a number keeps the former indent instead of storing the 0 that Indent starts
  // with.
  if (Str2Real(D->MarginEdit->Text(), Indent)) Preferences.PrintIndent = Indent;
  PrintNow = D->PrintNow;
  PrintSelected = D->PrintSelected;
  return true;
}

// ---- The fader

TTextFaderControl::TTextFaderControl(TComponent* AOwner, TTextWindow* AWindow) : TForm(AOwner, 0), Window(AWindow) {
  SetName("TextFaderControl");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetKeyPreview(true);
  OnClose = TCloseEvent(&TTextFaderControl::FormClose, this);
  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(alClient);
  Panel1->SetCaption("");
  Panel2 = new TPanel(this);
  Panel2->SetName("Panel2");
  Panel2->SetParent(Panel1);
  Panel2->SetAlign(alTop);
  Panel2->SetHeight(20);
  Panel2->SetCaption("Mask Level");
  Panel2->Font()->SetStyle({fsBold});
  TeThemeTrackBar1 = new TXPTrackBar(this);
  TeThemeTrackBar1->SetName("TeThemeTrackBar1");
  TeThemeTrackBar1->SetParent(Panel1);
  TeThemeTrackBar1->SetOrientation(trVertical);
  // The range comes before the position, because a track bar keeps its position within its current
  // range.
  TeThemeTrackBar1->SetMin(10);
  TeThemeTrackBar1->SetMax(100);
  TeThemeTrackBar1->SetFrequency(5);
  TeThemeTrackBar1->SetTickMarks(tmBoth);
  TeThemeTrackBar1->SetShowHint(true);
  TeThemeTrackBar1->SetTabStop(false);
  TeThemeTrackBar1->SetPosition(Window->MaskLevel);
  // Attached after SetPosition, so that showing the initial level does not write it back and
  // repaint the panes.
  TeThemeTrackBar1->OnChange = TNotifyEvent(&TTextFaderControl::TrackBarChange, this);
}

// Applies the level while the slider moves. Invalidate only marks a pane for painting;
// UpdateWindow makes it paint at once. The handle test keeps a pane that has no window yet from
// having one created just for this. FirstPane and SecondPane must both return a pane.
void TTextFaderControl::TrackBarChange(TObject*) {
  Window->MaskLevel = TeThemeTrackBar1->Position();
  for (TTextView* Pane : {Window->FirstPane(), Window->SecondPane()}) {
    Pane->Invalidate();
    if (Pane->HandleAllocated()) UpdateWindow(Pane->Handle());
  }
}

// The inherited handling runs first, as Close starts the form's end. Only the low word of WParam
// holds the activation state; the high word tells whether the window is minimized.
void TTextFaderControl::WMActivate(TMessage& Message) {
  InheritedMessage(StaticClass(), &Message);
  if (LOWORD(Message.WParam) == WA_INACTIVE) Close();
}

// caFree makes closing destroy the form, so a pointer obtained from ShowFader must not be used
// once the fader has lost activation.
void TTextFaderControl::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

TTextFaderControl* ShowFader(TTextWindow* Window) {
  auto* Fader = new TTextFaderControl(Application, Window);
  TPoint Mouse;
  GetCursorPos(&Mouse);
  // With the mouse at (500, 400) the form covers 410 to 500 across and 220 to 400 down.
  Fader->SetBounds(Mouse.X - 90, Mouse.Y - 180, 90, 180);
  // (90 - 48) / 2 = 21 centres the bar across the form; its top at 23 clears the caption panel,
  // which is 20 high.
  Fader->TeThemeTrackBar1->SetBounds((90 - 48) / 2, 23, 48, 141);
  Fader->Show();
  return Fader;
}

// ---- Opening a document at a position

void OpenTextDocumentAtPosition(const AnsiString& FileName, TPoint Position, bool Center) {
  if (FileName.empty()) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  const WideString Path = Utf8ToWide(FileName);
  const WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path);
  // A document that is already open is fetched by its path rather than opened a second time; Kind
  // matters only for opening.
  ComPtr<IServerDocument> Document = OleCheck(&IClient::IsDocumentOpen, C, Path)
                                         ? OleCheck(&IClient::GetDocumentByPath, C, Path)
                                         : OleCheck(&IClient::OpenDocument, C, Kind, Path);
  if (!Document) return;
  // The place being left is announced before the history is disabled, and the new place at the end
  // after it is enabled again. Showing the document and moving the caret fall in between, with the
  // history off.
  if (ComPtr<IServerDocumentView> Current = OleCheck(&IClient::GetCurrentView, C))
    BroadcastEventNavigated(Cardinal(OleCheck(&IServerDocumentView::GetHandle, Current)), 0);
  ComPtr<INavigationSystem> Navigation = OleCheck(&IClient::GetNavigationSystem, C);
  if (Navigation) OleCheck(Navigation->DisableHistory());
  {
    // The inner block exists for this guard: the history is enabled again at its closing brace,
    // before the final broadcast, and also when ShowDocument raises.
    TScopeExit Enable([&] {
      if (Navigation) Navigation->EnableHistory();
    });
    OleCheck(C->ShowDocument(Document.Get()));
    ComPtr<ITextDocument> Text;
    // A document that does not offer ITextDocument is still shown, but no caret is moved.
    if (Supports(Document.Get(), ITextDocument::IID, reinterpret_cast<void**>(Text.Put())))
      Text->SetCaretPos(Position.X, Position.Y, Center);
  }
  if (ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Document, 0))
    BroadcastEventNavigated(Cardinal(OleCheck(&IServerDocumentView::GetHandle, View)), 0);
}

}  // namespace qw
