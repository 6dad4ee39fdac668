// The Colors page of the text editor's preferences.
#include "editor/TextColorsPage.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/Syntax.h"
#include "editor/TextDocumentIntf.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextSource.h"
#include "host-contract/ClientProcs.h"
#include "controls/PushButtons.h"
#include "controls/FlatButtons.h"
#include "controls/Combo.h"
#include "controls/Labels.h"
#include "controls/Lists.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TPreviewTextView, "TextColorsPage")
QW_CLASS_IMPL(TColorPickBox, "TextColorsPage")
QW_CLASS_IMPL(TTextPrefsForm_Colors, "TextColorsPage")

namespace {

// Where the sample text shows a selection and a search match (line, first and last column), and
// the debugger's marks.
constexpr Integer cSampleLine = 7;
// Both pairs name their last column inclusively: columns 11 to 16 are six characters. LoadSample
// therefore passes 16 + 1 = 17 as the selection's end, and 28 - 23 + 1 = 6 as the length of the
// search match.
constexpr TPoint cSelection[2] = {{11, cSampleLine}, {16, cSampleLine}};
constexpr TPoint cSearchMatch[2] = {{23, cSampleLine}, {28, cSampleLine}};
// Ties a line of the sample to a line style and to the element whose colours that style shows.
// LoadSample puts the marks on the lines, ShowPageStyles colours them and PickElementAt goes back
// from a marked line to the element, so one row here serves all three.
struct TSampleMark {
  Integer Line;
  const char* Style;
  Integer Element;
};
// In the order a click decides between them.
constexpr TSampleMark cSampleMarks[] = {{8, cInvalidBreakpointStyle, etInvBreakpoint},
                                        {9, cExecutionPointStyle, etExecPoint},
                                        {11, cBreakpointStyle, etEnaBreakpoint},
                                        {12, cDisabledBreakpointStyle, etDisBreakpoint},
                                        {13, cErrorLineStyle, etErrorLine}};

// Both columns count as inside: for the search match, column 28 is in and column 29 is out. The
// line is compared with the first point alone, so a range must begin and end on the same line.
bool Inside(TPoint P, const TPoint (&Range)[2]) { return P.Y == Range[0].Y && P.X >= Range[0].X && P.X <= Range[1].X; }

/// Whether an element may take the background of its own: the plain text, the selections, search
/// match, disabled and read-only text and the line marks.
bool HasOwnBackground(Integer E) { return E == 0 || (E >= etActiveSel && E <= etInvBreakpoint); }

}  // namespace

// ---- The preview and the colour box

TPreviewTextView::TPreviewTextView(TComponent* AOwner) : TTextView(AOwner) { BlockMode = bmStream; }

TColorPickBox::TColorPickBox(TComponent* AOwner) : TCustomControl(AOwner) {}

// ElementSelected fills the swatch through this, so that showing another element's colour is not
// taken for an edit. An equal colour returns early and saves the repaint.
void TColorPickBox::SetSelected(TColor Value) {
  if (Value == FSelected) return;
  FSelected = Value;
  Invalidate();
}

// The new colour is stored before OnChange fires, because the handlers take it from Selected() and
// not from an argument.
void TColorPickBox::Choose(TColor Value) {
  if (Value == FSelected) return;
  SetSelected(Value);
  OnChange(this);
}

// A disabled box is filled with the button face instead of its colour. FSelected keeps its value
// meanwhile, so the colour shows again once the box is enabled.
void TColorPickBox::Paint() {
  TCanvas* C = Canvas();
  C->Pen()->SetColor(Enabled() ? clWindowText : clGrayText);
  C->Brush()->SetColor(Enabled() ? FSelected : clBtnFace);
  C->Rectangle(0, 0, Width(), Height());
}

// The dialog starts from the present colour. Cancelling it changes nothing, and neither does
// confirming the same colour, as Choose compares before it fires OnChange.
void TColorPickBox::Click() {
  TCustomControl::Click();
  TColorDialog Dialog(this);
  Dialog.SetColor(FSelected);
  if (Dialog.Execute()) Choose(Dialog.Color());
}

// A failing call to the view counts as having no document rather than raising, so callers need
// just test the result. The page's constructor and LoadSample both go on without one.
ComPtr<IServerDocument> GetActiveTextDocument() {
  ComPtr<IServerDocumentView> View = GetClientCurrentView();
  ComPtr<IServerDocument> Doc;
  if (!View || FAILED(View->GetOwnerDocument(Doc.Put())) || !Doc) return {};
  if (!Supports(Doc.Get(), ITextDocument::IID)) return {};
  return Doc;
}

// ---- The page

TTextPrefsForm_Colors::TTextPrefsForm_Colors(TComponent* AOwner) : TTextPrefsForm_Base(AOwner) {
  SetName("TextPrefsForm_Colors");
  SetCaption("Colors");
  AddLabel(this, "Color &SpeedSetting:", 8, 6, 160);
  cbxSpeedSetting = new TXPComboBox(this);
  cbxSpeedSetting->SetName("cbxSpeedSetting");
  cbxSpeedSetting->SetParent(this);
  cbxSpeedSetting->SetStyle(csDropDownList);
  cbxSpeedSetting->SetBounds(8, 22, 160, 21);
  cbxSpeedSetting->OnChange = TNotifyEvent(&TTextPrefsForm_Colors::SchemeChanged, this);

  AddLabel(this, "&Element:", 8, 48, 160);
  lbxElements = new TXPListBox(this);
  lbxElements->SetName("lbxElements");
  lbxElements->SetParent(this);
  lbxElements->SetBounds(8, 64, 160, 130);
  // The row number in this list is the element number: SelectedElement returns the row as it
  // stands and it indexes PageStyles. The rows must stay in element order, so the list must not be
  // sorted or filtered.
  for (Integer E = 0; E < EditorElementCount; ++E) lbxElements->Items()->Add(AnsiString(ElementCaption(E)));
  lbxElements->OnClick = TNotifyEvent(&TTextPrefsForm_Colors::ElementSelected, this);

  auto Button = [&](const char* Name, const char* Caption, Integer Left, Integer Top, Integer Width,
                    void (TTextPrefsForm_Colors::*Click)(TObject*)) {
    auto* B = new TXPButton(this);
    B->SetName(Name);
    B->SetParent(this);
    B->SetCaption(Caption);
    B->SetBounds(Left, Top, Width, 21);
    if (Click) B->OnClick = TNotifyEvent(Click, this);
    return B;
  };
  // Lays out one colour row and hands its controls back through the reference parameters. With Top
  // 198 the label is at 198, the swatch and its button at 214 and the check box at 236, which
  // leaves room for the next row at 256.
  auto ColorRow = [&](const char* Caption, const char* BoxName, const char* CheckName, const char* ButtonName,
                      Integer Top, TColorPickBox*& Box, TXPCheckBox*& Check, TXPButton*& Revert) {
    AddLabel(this, Caption, 8, Top, 160);
    Box = new TColorPickBox(this);
    Box->SetName(BoxName);
    Box->SetParent(this);
    Box->SetBounds(8, Top + 16, 130, 20);
    Revert = Button(ButtonName, "...", 142, Top + 16, 26, nullptr);
    Revert->SetHint("Revert to default color");
    Check = AddCheck(this, CheckName, "Use default color", 8, Top + 38);
  };
  ColorRow("F&oreground Color:", "ecbForegroundColor", "chkForegroundColor", "btnForegroundColor", 198,
           ecbForegroundColor, chkForegroundColor, btnForegroundColor);
  ColorRow("B&ackground Color:", "ecbBackgroundColor", "chkBackgroundColor", "btnBackgroundColor", 256,
           ecbBackgroundColor, chkBackgroundColor, btnBackgroundColor);
  ecbForegroundColor->OnChange = TNotifyEvent(&TTextPrefsForm_Colors::ForegroundChanged, this);
  ecbBackgroundColor->OnChange = TNotifyEvent(&TTextPrefsForm_Colors::BackgroundChanged, this);
  chkForegroundColor->OnClick = TNotifyEvent(&TTextPrefsForm_Colors::DefaultForegroundClick, this);
  chkBackgroundColor->OnClick = TNotifyEvent(&TTextPrefsForm_Colors::DefaultBackgroundClick, this);

  AddLabel(this, "Text attributes:", 8, 316, 160);
  cbxBold = AddCheck(this, "cbxBold", "&Bold", 8, 332);
  cbxItalic = AddCheck(this, "cbxItalic", "&Italic", 8, 350);
  cbxUnderline = AddCheck(this, "cbxUnderline", "&Underline", 8, 368);
  for (TXPCheckBox* C : {cbxBold, cbxItalic, cbxUnderline}) {
    C->SetWidth(100);
    C->OnClick = TNotifyEvent(&TTextPrefsForm_Colors::StyleClick, this);
  }

  // The preview reaches down to the text attributes.
  Preview = new TPreviewTextView(this);
  Preview->SetName("Preview");
  Preview->SetParent(this);
  Preview->SetBounds(176, 0, ClientWidth() - 176, cbxUnderline->Top() + cbxUnderline->Height());
  Preview->SetAnchors({akLeft, akTop, akRight, akBottom});
  Preview->SetScrollBars(esbNone);
  Preview->BlockMode = bmStream;
  {
    // The options are changed in a local copy, which has no effect on the preview until SetOptions
    // hands it back.
    TEasyEditOptions O = Preview->Options();
    O.Include(eoPersistentBlocks);
    O.Include(eoThumbTracking);
    O.Exclude(eoWantTabs);
    O.Exclude(eoWantReturns);
    Preview->SetOptions(O);
  }
  // The preview has a parser of the page's own, because ShowPageStyles writes unsaved colours
  // straight into its scheme.
  PreviewParser = new TEasySyntaxParser(this);
  PreviewParser->SetName("PreviewParser");
  Preview->SetParser(PreviewParser);
  Preview->SetReadOnly(true);
  Preview->SetTabStop(false);
  Preview->SetCursor(crDefault);
  Preview->OnContextPopup = TContextPopupEvent(&TTextPrefsForm_Colors::PreviewContextPopup, this);
  Preview->OnMouseDown = TMouseEvent(&TTextPrefsForm_Colors::PreviewMouseDown, this);

  btnLoadColors = Button("btnLoadColors", "Load Colors", 176, 374, 90, &TTextPrefsForm_Colors::LoadColorsClick);
  btnSaveColors = Button("btnSaveColors", "Save Colors", 270, 374, 90, &TTextPrefsForm_Colors::SaveColorsClick);
  btnSelectLang =
      Button("btnSelectLang", "Select &Language...", 176, 350, 130, &TTextPrefsForm_Colors::SelectLanguageClick);
  btnEditSyntax = Button("btnEditSyntax", "Edit S&yntax...", 310, 350, 110, &TTextPrefsForm_Colors::EditSyntaxClick);
  const char* Filter = "Color Scheme Files (*.clr)|*.clr|All Files|*.*";
  OpenDialog = new TOpenDialog(this);
  OpenDialog->SetTitle("Load Color Scheme");
  OpenDialog->SetFilter(Filter);
  SaveDialog = new TSaveDialog(this);
  SaveDialog->SetTitle("Save Color Scheme As...");
  SaveDialog->SetFilter(Filter);

  {
    auto Guard = ScopedValue(Updating, true);
    // The custom scheme has to be row 0: SelectCustom picks it by that number, and LoadControls
    // falls back to it when the preferences name no scheme.
    cbxSpeedSetting->Items()->Add(cCustomSchemeName);
    for (const AnsiString& Name : ColorSchemeNames()) cbxSpeedSetting->Items()->Add(Name);
    cbxSpeedSetting->SetItemIndex(0);
    lbxElements->SetItemIndex(0);
  }
  // Languages are set up for text documents only.
  bool Text = false;
  if (ComPtr<IServerDocument> Doc = GetActiveTextDocument()) Text = Supports(Doc.Get(), ITextEditorCommands::IID);
  btnSelectLang->SetEnabled(Text);
  btnEditSyntax->SetEnabled(Text);
  DoShow();
}

TTextPrefsForm_Colors::~TTextPrefsForm_Colors() = default;

// The constructor calls this as its last step, since the preview must exist before its font can be
// set. The sample's columns are fixed numbers, and a fixed-pitch font with no style keeps the text
// on an even grid.
void TTextPrefsForm_Colors::DoShow() {
  TFont* F = Preview->Font();
  F->SetName("Courier New");
  F->SetSize(10);
  F->SetStyle({});
  F->SetPitch(fpFixed);
  TTextPrefsForm_Base::DoShow();
}

// Gives -1 when no row is selected. The handlers test for that before they use the number as an
// index into the page's arrays.
Integer TTextPrefsForm_Colors::SelectedElement() const { return lbxElements->ItemIndex(); }

// Both callers hold ChangingScheme while they call this, so that SchemeChanged returns at once
// should the combo report the new row.
void TTextPrefsForm_Colors::SelectCustom() { cbxSpeedSetting->SetItemIndex(0); }

// Copies the preferences into the page's own members, where edits stay until DoGetStateControls
// writes them back. The controls are then filled from those members by way of SchemeChanged.
void TTextPrefsForm_Colors::LoadControls() {
  {
    auto Guard = ScopedValue(Updating, true);
    auto Busy = ScopedValue(ChangingScheme, true);
    // An empty name stands for the custom scheme in row 0. A name the list does not have gives -1
    // and leaves no row selected; UpdatePageCustomScheme treats the empty text that results like
    // the custom scheme.
    const Integer Index = cbxSpeedSetting->Items()->IndexOf(Preferences->ColorSpeedSetting);
    cbxSpeedSetting->SetItemIndex(Preferences->ColorSpeedSetting.empty() ? 0 : Index);
  }
  // These copies must be made before SchemeChanged runs. Under the custom scheme it stores
  // PageStyles as that scheme's colours; under a named scheme it replaces both sets of flags with
  // that scheme's defaults.
  PageStyles = Preferences->Styles;
  PageUseDefaultForeground = Preferences->UseDefaultForeground;
  PageUseDefaultBackground = Preferences->UseDefaultBackground;
  StoreCustomSchemeStyles("", Preferences->Styles);
  SchemeChanged();
  LoadSample();
}

// Picks the sample by language. Without an active text document it is C; otherwise the extension
// and file name decide, and an unknown language becomes "default". A missing sample falls back to
// "default.text", and if that is missing too the preview is left with empty text.
void TTextPrefsForm_Colors::LoadSample() {
  TLanguageManager* Languages = GetLanguageManager();
  Languages->Load();
  AnsiString Language = "C";
  AnsiString Extension = "c", FileName;
  if (ComPtr<IServerDocument> Doc = GetActiveTextDocument()) {
    FileName = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc));
    Extension = ExtractFileExt(FileName);
    // ExtractFileExt keeps the dot, so ".pas" is cut to "pas" for the language lookup. A name
    // without an extension stays empty.
    if (!Extension.empty()) Extension.erase(0, 1);
    Language = Languages->GetLanguageOfExtension(Extension, FileName);
    if (Language.empty()) Language = "default";
  }
  Preview->Extension = Extension;
  Preview->FileName = FileName;
  const AnsiString Folder = Languages->GetSystemFolder();
  AnsiString Sample = Folder + Language + ".text";
  if (!FileExists(Sample)) Sample = Folder + "default.text";
  TEasyEditSource* S = Preview->EditSource();
  // The source is opened for writing just long enough to replace the text. The preview must be
  // read-only again afterwards, since a click in it is meant to pick an element.
  S->SetReadOnly(false);
  if (FileExists(Sample)) S->LoadFromFile(Sample);
  else S->SetText("");
  S->SetReadOnly(true);

  const AnsiString Scheme = Languages->GetSyntaxFileName(Language);
  if (!Scheme.empty() && FileExists(Scheme)) PreviewParser->Scheme()->LoadFromFile(Scheme);
  ApplyColorsToSyntaxScheme(PreviewParser, Preferences->Styles);
  Preview->ApplyLineStyleColors(Preferences->ColorSpeedSetting);

  for (const TSampleMark& M : cSampleMarks) AddLineStyle(Preview, M.Style, M.Line);
  Preview->RemoveHighlights();
  // A short or empty sample has no such line, and then neither the search match nor the selection
  // is placed. PickElementAt still tests their columns by number.
  if (IsValidLineIndex(Preview, cSampleLine)) {
    Preview->AddHighlight(cSearchMatch[0], cSearchMatch[1].X - cSearchMatch[0].X + 1, etSearchMatch);
    S->SetSelection(cSelection[0], {cSelection[1].X + 1, cSampleLine});
  }
  ShowPageStyles();
}

// Under the custom scheme the page's present colours are stored as that scheme's. Under a named
// scheme the colours are left alone and just the flags are reset: no foreground follows the plain
// text, and the backgrounds follow it as the default table says.
void TTextPrefsForm_Colors::UpdatePageCustomScheme() {
  const AnsiString Name = cbxSpeedSetting->Text();
  if (Name.empty() || Name == cCustomSchemeName) {
    StoreCustomSchemeStyles("", PageStyles);
  } else {
    PageUseDefaultForeground.fill(false);
    PageUseDefaultBackground = DefaultUseDefaultBackground();
  }
}

// The custom scheme is stored before the lookup, so looking it up returns the colours just shown
// instead of older ones. When the name finds no scheme, PageStyles stays as it was and is shown
// again.
void TTextPrefsForm_Colors::SchemeChanged(TObject*) {
  if (ChangingScheme) return;
  UpdatePageCustomScheme();
  if (const TEditorElementStyles* Styles = FindSchemeStyles(cbxSpeedSetting->Text())) PageStyles = *Styles;
  ShowPageStyles();
  ElementSelected();
}

// The preview takes its colours from several places: the parser's scheme and font table, the
// pane's background, the edit colours and the line styles. All are written from PageStyles
// together, so call this after any change to PageStyles.
void TTextPrefsForm_Colors::ShowPageStyles() {
  ApplyColorsToSyntaxScheme(PreviewParser, PageStyles);
  // Every font-table entry named like an element shows that element.
  for (const auto& Font : PreviewParser->Scheme()->FontTable)
    if (const Integer E = FindElement(Font->GlobalAttrID); E > 0) {
      Font->Color = PageStyles[size_t(E)].ForegroundColor;
      Font->BackgroundColor = PageStyles[size_t(E)].BackgroundColor;
      Font->FontStyle = PageStyles[size_t(E)].FontStyle;
    }
  // The font entries above were written directly, so the scheme has to be told of the change
  // before the preview is redrawn.
  PreviewParser->Scheme()->Changed();
  Preview->SetColor(PageStyles[0].BackgroundColor);
  ApplyEditColors(Preview->Colors(), PageStyles);
  for (const TSampleMark& M : cSampleMarks)
    if (const Integer I = Preview->FindLineStyle(M.Style); I >= 0) {
      Preview->LineStyle(I).TextColor = PageStyles[size_t(M.Element)].ForegroundColor;
      Preview->LineStyle(I).BackColor = PageStyles[size_t(M.Element)].BackgroundColor;
    }
  Preview->Invalidate();
}

// Updating stays true while the controls are filled. The change handlers return at once during
// that time, so a control set from here cannot write back into PageStyles or turn the scheme into
// the custom one.
void TTextPrefsForm_Colors::ElementSelected(TObject*) {
  if (Updating) return;
  auto Guard = ScopedValue(Updating, true);
  const Integer E = SelectedElement();
  if (E < 0) return;
  const TEditorElementStyle& S = PageStyles[size_t(E)];
  ecbForegroundColor->SetSelected(S.ForegroundColor);
  chkForegroundColor->SetChecked(PageUseDefaultForeground[size_t(E)]);
  // Element 0 is the plain text, whose colours the others can follow. It has nothing to follow
  // itself, so both of its default boxes are disabled.
  chkForegroundColor->SetEnabled(E > 0);
  ecbBackgroundColor->SetSelected(S.BackgroundColor);
  chkBackgroundColor->SetChecked(PageUseDefaultBackground[size_t(E)]);
  chkBackgroundColor->SetEnabled(E > 0 && HasOwnBackground(E));
  cbxBold->SetChecked(S.FontStyle & efsBold);
  cbxItalic->SetChecked(S.FontStyle & efsItalic);
  cbxUnderline->SetChecked(S.FontStyle & efsUnderline);
  // A colour that follows the plain text cannot be edited. The check boxes are read after they
  // were set above, so ticking "Use default color" disables the swatch and the button beside it on
  // the next fill.
  const bool OwnForeground = !chkForegroundColor->Checked(), OwnBackground = !chkBackgroundColor->Checked();
  ecbForegroundColor->SetEnabled(OwnForeground);
  btnForegroundColor->SetEnabled(OwnForeground);
  ecbBackgroundColor->SetEnabled(HasOwnBackground(E) && OwnBackground);
  btnBackgroundColor->SetEnabled(HasOwnBackground(E) && OwnBackground);
}

void TTextPrefsForm_Colors::RefreshElement(Integer E) {
  {
    // The switch to the custom scheme must come before UpdatePageCustomScheme. With a named scheme
    // still selected, that method would reset the flags, among them one the user has just clicked.
    auto Busy = ScopedValue(ChangingScheme, true);
    SelectCustom();
    UpdatePageCustomScheme();
  }
  // The elements that follow the plain text take its new colours.
  if (E == 0)
    for (size_t I = 1; I < EditorElementCount; ++I) {
      // If the plain text turns from black to navy, an element whose foreground flag is set turns
      // navy too, while one with the flag clear keeps its colour. The loop starts at 1 because
      // element 0 is the source.
      if (PageUseDefaultForeground[I]) PageStyles[I].ForegroundColor = PageStyles[0].ForegroundColor;
      if (PageUseDefaultBackground[I]) PageStyles[I].BackgroundColor = PageStyles[0].BackgroundColor;
    }
  ShowPageStyles();
  // The custom scheme holds what the preview shows.
  StoreCustomSchemeStyles("", PageStyles);
  ElementSelected();
}

// Runs when the user picks a colour, and the swatch already holds it. Updating filters out fills
// made by ElementSelected, and -1 means that no element is selected to receive the colour.
void TTextPrefsForm_Colors::ForegroundChanged(TObject*) {
  const Integer E = SelectedElement();
  if (Updating || E < 0) return;
  PageStyles[size_t(E)].ForegroundColor = ecbForegroundColor->Selected();
  RefreshElement(E);
  DoSetModified(true);
}

void TTextPrefsForm_Colors::BackgroundChanged(TObject*) {
  const Integer E = SelectedElement();
  if (Updating || E < 0) return;
  PageStyles[size_t(E)].BackgroundColor = ecbBackgroundColor->Selected();
  RefreshElement(E);
  DoSetModified(true);
}

void TTextPrefsForm_Colors::StyleClick(TObject*) {
  const Integer E = SelectedElement();
  if (Updating || E < 0) return;
  // The byte is built anew from the three boxes, so bold and underline ticked give efsBold |
  // efsUnderline. Any other bit it held before is dropped.
  PageStyles[size_t(E)].FontStyle = Byte((cbxBold->Checked() ? efsBold : 0) | (cbxItalic->Checked() ? efsItalic : 0) |
                                         (cbxUnderline->Checked() ? efsUnderline : 0));
  RefreshElement(E);
}

// Ticking the box copies the plain text's colour at once. Clearing it leaves the colour as it is,
// so the element starts its own colour from the one it followed.
void TTextPrefsForm_Colors::DefaultForegroundClick(TObject*) {
  const Integer E = SelectedElement();
  if (Updating || E < 0) return;
  PageUseDefaultForeground[size_t(E)] = chkForegroundColor->Checked();
  if (chkForegroundColor->Checked()) PageStyles[size_t(E)].ForegroundColor = PageStyles[0].ForegroundColor;
  RefreshElement(E);
}

void TTextPrefsForm_Colors::DefaultBackgroundClick(TObject*) {
  const Integer E = SelectedElement();
  if (Updating || E < 0) return;
  PageUseDefaultBackground[size_t(E)] = chkBackgroundColor->Checked();
  if (chkBackgroundColor->Checked()) PageStyles[size_t(E)].BackgroundColor = PageStyles[0].BackgroundColor;
  RefreshElement(E);
}

// The places are tried from the most specific to the least: search match, selection, line marks,
// then the text's own font. On the sample line, column 25 gives the search match and column 12 the
// active selection.
Integer TTextPrefsForm_Colors::PickElementAt(TPoint Client) {
  TEasyEditSource* S = Preview->EditSource();
  const TPoint P = Preview->ClientToText(Client);
  Integer E = -1;
  if (Inside(P, cSearchMatch)) E = etSearchMatch;
  else if (Inside(P, cSelection)) E = etActiveSel;
  else
    for (const TSampleMark& M : cSampleMarks)
      if (HasLineStyle(Preview, P.Y, M.Style)) {
        E = M.Element;
        break;
      }
  if (E < 0 && IsValidLineIndex(Preview, P.Y)) {
    // Text without a font, or with an unnamed one, is looked up as "tnone". A point below the last
    // line skips this step, gives -1 and leaves the list's selection alone.
    const TAttrItem* Font = PreviewParser->FontOf(S->StyleAt(P));
    E = FindElement(Font && !Font->GlobalAttrID.empty() ? Font->GlobalAttrID : AnsiString("tnone"));
  }
  if (E < 0) return -1;
  lbxElements->SetItemIndex(E);
  ElementSelected();
  return E;
}

// Reporting the event as handled keeps the editor's own popup menu from opening over the preview.
void TTextPrefsForm_Colors::PreviewContextPopup(TObject*, TPoint, bool& Handled) { Handled = true; }

void TTextPrefsForm_Colors::PreviewMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  PickElementAt({X, Y});
}

bool TTextPrefsForm_Colors::DoGetModified() {
  // What the page holds decides, not the controls, which show one element at a time.
  return Preferences->ColorSpeedSetting != cbxSpeedSetting->Text() || PageStyles != Preferences->Styles ||
         PageUseDefaultForeground != Preferences->UseDefaultForeground ||
         PageUseDefaultBackground != Preferences->UseDefaultBackground;
}

// The counterpart of LoadControls: the page's members go back into the preferences. A scheme name
// longer than 255 bytes is cut to its first 255.
void TTextPrefsForm_Colors::DoGetStateControls() {
  Preferences->ColorSpeedSetting = cbxSpeedSetting->Text().substr(0, 255);
  Preferences->Styles = PageStyles;
  Preferences->UseDefaultForeground = PageUseDefaultForeground;
  Preferences->UseDefaultBackground = PageUseDefaultBackground;
  TTextPrefsForm_Base::DoGetStateControls();
}

void TTextPrefsForm_Colors::DoSetDefaultState() {
  {
    // The row is set with SchemeChanged held back, and the method is then called once by hand, so
    // the scheme is applied one time whether or not the combo reports the change.
    auto Busy = ScopedValue(ChangingScheme, true);
    cbxSpeedSetting->SetItemIndex(cbxSpeedSetting->Items()->IndexOf("Default"));
  }
  SchemeChanged();
}

void TTextPrefsForm_Colors::LoadColorsClick(TObject*) {
  if (!OpenDialog->Execute()) return;
  {
    // The page must be on the custom scheme before SchemeChanged runs below. That way the loaded
    // colours are stored as the custom scheme, and the flags from the file are kept; under a named
    // scheme they would be reset.
    auto Busy = ScopedValue(ChangingScheme, true);
    SelectCustom();
  }
  LoadColorSchemeFile(OpenDialog->FileName(), PageStyles, PageUseDefaultForeground, PageUseDefaultBackground);
  SchemeChanged();
}

// Writes what the page holds at this moment, including edits that have not yet gone into the
// preferences.
void TTextPrefsForm_Colors::SaveColorsClick(TObject*) {
  if (SaveDialog->Execute())
    SaveColorSchemeFile(SaveDialog->FileName(), PageStyles, PageUseDefaultForeground, PageUseDefaultBackground);
}

void TTextPrefsForm_Colors::SelectLanguageClick(TObject*) {
  SendProcessLauncherMessage("TextEdit:SetupLanguage", nullptr, 0, GetClientCurrentView().Get());
}

void TTextPrefsForm_Colors::EditSyntaxClick(TObject*) {
  char Params[256] = {};
  SendProcessLauncherMessage("TextEdit:EditSyntax", Params, 256, GetClientCurrentView().Get());
}

}  // namespace qw
