// The editor pane: set-up, preferences, languages, bracket matching, the delayed text-changed
// event, commenting and outlines, and the gutter marks.
#include "editor/TextView.h"

#include <cmath>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/Print.h"
#include "components/editor/Search.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/FindReplInFiles.h"
#include "editor/AutoScroll.h"
#include "editor/CrossInfoClasses.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Syntax.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextPrinting.h"
#include "editor/TextSource.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Dialogs.h"
#include "runtime/System.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;
using crossinfo::GetGlobalCrossInfo;
using crossinfo::TCrossInfo;

// Routes four window messages to the pane. The key and context menu handlers may end a message
// themselves; the other two pass it on to the control after their own work.
QW_PUBLISHED(TTextView, "TextView", Message(WM_SYSKEYDOWN, &TTextView::WMSysKeyDown),
             Message(WM_CONTEXTMENU, &TTextView::WMContextMenu),
             Message(WM_CAPTURECHANGED, &TTextView::WMCaptureChanged),
             Message(WM_MBUTTONDOWN, &TTextView::WMMButtonDown))
QW_CLASS_IMPL(TSpecialSymbols, "TextView")

namespace {

class TTextCodeTemplates : public TEasyCodeTemplates {
  QW_CLASS(TTextCodeTemplates, TEasyCodeTemplates)
public:
  // The hint list marks the part between characters 2 and 1.
  AnsiString EntryText(const TEasyCodeTemplate& Template) const override {
    return Template.Desc + "\t\x02" + Template.Name + "\x01";
  }
};

// Owner commands of the pane's key map.
constexpr Word ecJumpToDeclarationUp = ecUserCommand, ecJumpToDeclarationDown = ecUserCommand + 1;

// One row of the table below. CreateLineStyles turns it into a line style of the pane and looks
// for Bitmap in the button folder. With IgnoreColors set, the two colours are placeholders.
struct TGutterStyle {
  const char* Name;
  TColor Text, Back;
  bool IgnoreColors;
  const char* Bitmap;
};

// In display priority: a line shows the first style it carries.
constexpr TGutterStyle cGutterStyles[] = {
    {cErrorLineStyle, clWindow, clMaroon, false, "TextError.bmp"},
    {cExecutionPointStyle, clWindow, clBlue, false, "TextExecution.bmp"},
    // The execution point on a breakpoint reads as the execution point; its bitmap tells the rest.
    {cExecutionBreakpointStyle, clWindow, clBlue, false, "TextExecutionOnBreakEnabled.bmp"},
    {cExecutionDisabledBreakpointStyle, clWindow, clBlue, false, "TextExecutionOnBreakDisabled.bmp"},
    {cBreakpointStyle, clWindow, clRed, false, "TextBreakpoint.bmp"},
    {cDisabledBreakpointStyle, clRed, clLime, false, "TextDisabledBreakpoint.bmp"},
    {cInvalidBreakpointStyle, clWindow, clOlive, false, "TextInvalidBreakpoint.bmp"},
    {cCodePointStyle, 0, 0, true, "TextCodePoint.bmp"},
};

/// The line styles that take their colours from the scheme's elements. The current line of a
/// paused script is one colour, whether a breakpoint sits on it or not.
constexpr std::pair<const char*, const char*> cMarkElements[] = {{cErrorLineStyle, "terrorline"},
                                                                 {cExecutionPointStyle, "texecpoint"},
                                                                 {cExecutionBreakpointStyle, "texecpoint"},
                                                                 {cExecutionDisabledBreakpointStyle, "texecpoint"},
                                                                 {cBreakpointStyle, "tenabreakpoint"},
                                                                 {cDisabledBreakpointStyle, "tdisbreakpoint"},
                                                                 {cInvalidBreakpointStyle, "tinvbreakpoint"}};

// Writes the option in both cases, so a preference that was switched off also clears what an
// earlier call had set.
void Toggle(TEasyEditOptions& O, TEasyEditOption Option, bool On) {
  if (On) O.Include(Option);
  else O.Exclude(Option);
}
void Toggle(TSourceOptions& O, TSourceOption Option, bool On) {
  if (On) O.Include(Option);
  else O.Exclude(Option);
}

// The scheme may lack a font for an id; that role is then passed over.
void SetFontOf(TAttrItem* Font, const TEditorElementStyle& Style) {
  if (!Font) return;
  Font->Color = Style.ForegroundColor;
  Font->FontStyle = Style.FontStyle;
  Font->BackgroundColor = Style.BackgroundColor;
}

}  // namespace

QW_CLASS_IMPL(TTextCodeTemplates, "TextView")

void ApplyColorsToSyntaxScheme(TEasySyntaxParser* Parser, const TEditorElementStyles& Styles) {
  const TEditorElementStyle& Plain = Styles[etNone];
  Parser->SetDefaultAttr({Plain.ForegroundColor, Plain.BackgroundColor, Plain.FontStyle});
  TSyntaxScheme* Scheme = Parser->Scheme();
  auto Font = [&](Integer Id, Integer Element) { SetFontOf(Scheme->FindFont(Id), Styles[size_t(Element)]); };
  // Sets colours by role, block by block, and keyword sets come last: a font id shared between a
  // keyword set and another role of the block ends with the keyword colours.
  for (const auto& B : Scheme->SyntaxBlocks) {
    Font(B->FIText, etWhitespace);
    Font(B->FISymbol, etWhitespace);
    Font(B->FIIntNum, etInteger);
    Font(B->FIHexNum, etInteger);
    Font(B->FIFloatNum, etFloat);
    Font(B->FIDirective, etDirective);
    Font(B->FIIdentifier, etIdent);
    for (const auto& T : B->SingleLineCommentDelimiters) Font(T->FontID, etComment);
    for (const auto& T : B->MultiLineCommentDelimiters) Font(T->FontID, etComment);
    for (const auto& T : B->FullLineCommentDelimiters) Font(T->FontID, etComment);
    for (const auto& T : B->SingleLineStringDelimiters) Font(T->FontID, etString);
    for (const auto& T : B->MultiLineStringDelimiters) Font(T->FontID, etString);
    for (const auto& K : B->KeywordSets) Font(K->FontID, etResword);
  }
  // Told once, after the last font, so that the scheme is not announced as changed while it is
  // half recoloured.
  Scheme->Changed();
}

// ---- Formatting marks

void TSpecialSymbols::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSpecialSymbols*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // FOwner is not copied: the symbols go on repainting their own pane, not that of the source.
  std::copy(std::begin(S->FSymbols), std::end(S->FSymbols), FSymbols);
  Changed();
}

void TSpecialSymbols::Set(size_t Index, char Value) {
  // Setting the same value again causes no repaint.
  if (FSymbols[Index] == Value) return;
  FSymbols[Index] = Value;
  Changed();
}

void TSpecialSymbols::Changed() {
  if (FOwner) FOwner->Invalidate();
}

TLanguageDialogs& LanguageDialogs() {
  // One object for the whole module, made on the first call. Its dialogs may be unset, which the
  // language methods check before they call them.
  static TLanguageDialogs Dialogs;
  return Dialogs;
}

// ---- Construction

TTextView::TTextView(TComponent* AOwner) : TEasyEdit(AOwner), FSpecialSymbols(std::make_unique<TSpecialSymbols>(this)) {
  OnContextPopup = TContextPopupEvent(&TTextView::ContextPopup, this);
  {
    TEasyEditOptions O = Options();
    O.Include(eoDblClickBetweenBrackets);
    SetOptions(O);
  }
  // Affects the numbers shown; line indexes in the code stay zero-based.
  LineNumberStart = 1;
  SetupView();
}

TTextView::~TTextView() = default;

void TTextView::SetupView() {
  MaxScrollWidth = 1024;
  BlockMode = bmBoth;
  // The marks and ApplyLineStyleColors find line styles by name and pass over missing ones, so the
  // styles have to exist before either can take effect.
  CreateLineStyles();
  InitKeyBindings();
  {
    TEasyEditOptions O = Options();
    O.Include(eoWantTabs);
    SetOptions(O);
  }
  FBracketMarked = false;
}

void TTextView::CreateLineStyles() {
  const AnsiString Folder = IncludeTrailingPathDelimiter(ProgramFolder()) + "System/Buttons/";
  // The table order is kept, because the place of a style decides which one a line with several
  // styles shows.
  for (const TGutterStyle& S : cGutterStyles) {
    TEasyLineStyle Style;
    Style.Name = S.Name;
    Style.TextColor = S.Text;
    Style.BackColor = S.Back;
    Style.IgnoreColors = S.IgnoreColors;
    // A missing bitmap leaves the style with a drawn mark: the pane opens in every case.
    AddLineStyleWithBitmap(Style, Folder + S.Bitmap);
  }
}

// A descendant that answers with another class must derive it from TTextEditorPreferences, since
// Preferences() casts the new object without a check.
TClass TTextView::GetPreferencesClass() const { return TTextEditorPreferences::StaticClass(); }
TClass TTextView::GetEditSourceClass() const { return TTextSource::StaticClass(); }
TClass TTextView::GetCodeTemplatesClass() const { return TTextCodeTemplates::StaticClass(); }

char TTextView::GetSpecialSymbol(Integer Kind) {
  switch (Kind) {
    case 0: return FSpecialSymbols->SpaceChar();
    case 1: return FSpecialSymbols->TabChar();
    case 2: return FSpecialSymbols->EOLString();
    case 3: return FSpecialSymbols->EOFString();
    default: return 0;
  }
}

// Null when the pane has some other kind of source. Bracket matching and commenting then do
// nothing.
TTextSource* TTextView::TextSource() const { return dynamic_cast<TTextSource*>(EditSource()); }

TTextEditorPreferences& TTextView::Preferences() {
  // Made on first use, when a descendant's class hook answers.
  if (!FPreferences) FPreferences.reset(static_cast<TTextEditorPreferences*>(GetPreferencesClass()->Create()));
  return *FPreferences;
}

// ---- Preferences

void TTextView::AssignPreferences(const TTextEditorPreferences& Source) {
  Preferences().Assign(Source);
  ApplyPreferencesToView();
}

// Pushes the stored preferences into the view, its source, the colours and the print settings.
// Changing a field of Preferences() shows no effect until this has run, and running it again with
// the same values is how a dialog's changes are taken over.
void TTextView::ApplyPreferencesToView() {
  const TTextEditorPreferences& P = Preferences();
  TEasyEditSource* S = EditSource();
  SetShowLineNumbers(P.ShowLineNumbers);
  SetLineNumbersOnGutter(P.LineNumbersOnGutter);
  SetAllLineNumbers(P.ShowAllLineNumbers);

  // The present set is read, changed and written back in one go. Options not named here, such as
  // the eoWantTabs that SetupView includes, keep their state.
  TEasyEditOptions O = Options();
  Toggle(O, eoDoubleClickLine, P.DoubleClickLine);
  Toggle(O, eoBlockCaretInOverwrite, P.OverwriteCursorAsBlock);
  // The preference states the opposite of the option. CursorOnTabs below is turned round in the
  // same way.
  Toggle(O, eoEnableDragging, !P.DisableDragging);
  Toggle(O, eoShowSpecialSymbols, P.UseSpecialSymbols);
  Toggle(O, eoHighlightBrackets, P.HighlightBrackets);
  Toggle(O, eoWrapAtMargin, P.WrapAtMargin);
  Toggle(O, eoShowMargin, P.VisibleMargin);
  Toggle(O, eoPersistentBlocks, P.PersistentBlocks);
  Toggle(O, eoOverwriteBlocks, P.OverwriteBlocks);
  Toggle(O, eoFindTextAtCursor, P.FindTextAtCursor);
  Toggle(O, eoSelectFoundText, P.SelectFoundText);
  Toggle(O, eoKeepSelectionType, SameText(P.KeyMapping, "Borland Classic"));
  SetOptions(O);
  // The byte is built from nothing, so a flag that is not listed here is cleared.
  SetFlags2(Byte((P.FindTextUsingSelected ? ef2FindTextUsingSelected : 0) |
                 (P.PaintLineModificators ? ef2PaintLineModificators : 0) |
                 (P.EmulateUltraEdit ? ef2AdvancedBlocks : 0) | (P.SmartHomeKey ? ef2SmartHome : 0)));

  TSourceOptions SO = S->Options();
  Toggle(SO, soAutoIndent, P.AutoIndentMode);
  Toggle(SO, soSmartTab, P.SmartTab);
  Toggle(SO, soBackspaceUnindents, P.BackspaceUnindents);
  Toggle(SO, soGroupUndo, P.GroupUndo);
  Toggle(SO, soBeyondEof, P.CursorBeyondEOF);
  Toggle(SO, soBeyondEol, P.CursorBeyondEOL);
  Toggle(SO, soUseTab, P.UseTabCharacter);
  Toggle(SO, soCursorThroughTabs, !P.CursorOnTabs);
  Toggle(SO, soOptimalFill, P.OptimalFill);
  Toggle(SO, soAllowHiddenLines, P.Outlining);
  Toggle(SO, soUndoOnlyChanges, P.CompressUndoMotion);
  Toggle(SO, soExtendedLiveSpell, P.UnderlineErrors);
  Toggle(SO, soUndoAfterSave, P.UndoAfterSave);
  S->SetOptions(SO);

  Font()->Assign(&P.Font());

  // A named scheme wins over the pane's own style table; the table goes into the global styles
  // only when no scheme is named.
  if (!P.ColorSpeedSetting.empty()) {
    ApplyColorScheme(P.ColorSpeedSetting);
  } else {
    TEditorGlobalStyles& G = EditorGlobalStyles();
    G.Assign(P.Styles);
    G.BackgroundColor = P.Styles[etNone].BackgroundColor;
    G.Changed();
  }
  // Comes after the scheme choice but looks the scheme up by itself. If the name is not found, the
  // gutter marks keep the colours they have.
  ApplyLineStyleColors(P.ColorSpeedSetting);
  ApplyEditorColors(Colors(), P.Styles);
  if (TEasySyntaxParser* Parser = S->Parser()) Parser->SetUseGlobalOptions(true);

  TEasyPrintSettings& Print = PrintSettings();
  auto PrintOption = [&](TPrintOption Option, bool On) {
    if (On) Print.Options.Include(Option);
    else Print.Options.Exclude(Option);
  };
  PrintOption(peHeader, P.PrintHeader);
  PrintOption(peLineNumbers, P.PrintLineNumbers);
  PrintOption(peSyntax, P.PrintSyntax);
  PrintOption(peInColour, P.PrintInColour);
  PrintOption(peShowProgress, P.ShowPrintProgress);
  PrintOption(peWrapLines, P.WrapLinesForPrinting);
  // The print settings measure in points.
  Print.Indent = Integer(std::lround(P.PrintIndent * 72));

  TCollapseOptions CO = CollapseOptions();
  if (P.UseOutLines) CO.Include(coPaintLines);
  else CO.Exclude(coPaintLines);
  if (P.OutlineButtonsOnGutter) CO.Include(coButtonsOnGutter);
  else CO.Exclude(coButtonsOnGutter);
  SetCollapseOptions(CO);

  S->LineBreak = P.UnixEOL ? "\n" : "\r\n";
  // KeyPress reads these bits after a character was typed: 1 runs the smart indent, 2 marks the
  // bracket pair.
  TypingFlags = Byte((P.SmartIndentMode ? 1 : 0) | (P.HighlightBlocks ? 2 : 0));
  WordWrap = P.WordWrap;
  BlockIndent = P.BlockIndent;
  SetMarginPos(P.MarginWidth);
  S->SetTabStops(P.TabStops);
  // A name without a key map, for example one taken over from another editor, leaves the present
  // mapping in force.
  if (FindKeyMap(P.KeyMapping)) SetKeyMapping(P.KeyMapping);
  // One overwrite state serves every pane: the last to apply its preferences decides it.
  SetEditorOverwriteMode(!P.InsertMode);
}

void TTextView::ApplyLineStyleColors(std::string_view SchemeName) {
  const TEditorElementStyles* Styles = FindSchemeStyles(SchemeName);
  if (!Styles) return;
  for (auto [StyleName, Element] : cMarkElements) {
    // Either lookup may fail, for a pane without that line style or an unknown element. Such a
    // pair is skipped and the rest are still coloured.
    const Integer Index = FindLineStyle(StyleName), E = FindElement(Element);
    if (Index < 0 || E < 0) continue;
    LineStyle(Index).TextColor = (*Styles)[size_t(E)].ForegroundColor;
    LineStyle(Index).BackColor = (*Styles)[size_t(E)].BackgroundColor;
  }
  Invalidate();
}

// ---- Languages

AnsiString TTextView::GetLanguageName() { return GetLanguageManager()->GetLanguageOfExtension(Extension, FileName); }

void TTextView::PrepareSyntaxParser(TEasySyntaxParser* Parser) {
  if (!Parser) return;
  TLanguageManager* Languages = GetLanguageManager();
  Languages->Load();
  const AnsiString Scheme = Languages->GetSyntaxFileName(GetLanguageName());
  // When the language has no scheme file, the parser keeps the scheme it has.
  if (!Scheme.empty() && FileExists(Scheme)) Parser->Scheme()->LoadFromFile(Scheme);
  // Has to follow the load, because the fonts just read from the file are the ones to recolour.
  ApplyColorsToSyntaxScheme(Parser, Preferences().Styles);
}

void TTextView::LoadCodeTemplates() {
  TLanguageManager* Languages = GetLanguageManager();
  Languages->Load();
  const AnsiString File = Languages->GetTemplateFileName(GetLanguageName());
  // Clearing matters when the file type changed: the templates of the previous language would
  // otherwise stay on offer.
  if (!File.empty() && FileExists(File)) CodeTemplates()->LoadFromFile(File);
  else CodeTemplates()->Clear();
}

bool TTextView::ShowLanguageSetup() {
  TLanguageManager* Languages = GetLanguageManager();
  Languages->Load();
  // The dialog is a callable that may be empty, so its absence is reported instead of called.
  const auto& Dialog = LanguageDialogs().ShowLanguageSetup;
  if (!Dialog) {
    ShowError("The language set-up is not available.");
    return false;
  }
  const bool Applied = Dialog(this, Extension);
  // Saved whatever the dialog answered; the result only tells the caller whether it was applied.
  Languages->Save();
  return Applied;
}

bool TTextView::EditLanguageSyntax() {
  TLanguageManager* Languages = GetLanguageManager();
  Languages->Load();
  const AnsiString Language = GetLanguageName();
  if (Language.empty()) ShowError("No language is associated with " + Extension + " files.");
  const AnsiString Scheme = Languages->GetSyntaxFileName(Language);
  if (Scheme.empty() || !FileExists(Scheme)) return false;
  const auto& Dialog = LanguageDialogs().EditSyntaxScheme;
  if (!Dialog) {
    ShowError("The syntax editor is not available.");
    return false;
  }
  // The dialog gets two names: the scheme file in use and the user's own file for that language.
  const bool Edited = Dialog(this, Scheme, Languages->GetUserSyntaxFileName(Language));
  Languages->Save();
  return Edited;
}

// ---- Words, comments, outlines, search

AnsiString TTextView::GetWordAtCaret() {
  TEasyEditSource* S = EditSource();
  AnsiString Word = S->WordAtCaret();
  TEasySyntaxParser* Parser = S->Parser();
  // The word at the caret comes without its directive prefix. With "#" as the prefix, "include"
  // styled as a directive is returned as "#include".
  if (!Word.empty() && Parser && SameText(Parser->StyleName(S->StyleAt(S->Caret())), "tdirective"))
    Word = GetDirectivePrefix() + Word;
  return Word;
}

namespace {

/// Applies Change to every selected line, or to the caret line alone.
template <class TChange>
void ForEachSelectedLine(TEasyEditSource* S, TChange Change) {
  if (S->HasSelection()) {
    TPoint A = S->SelStart(), B = S->SelEnd();
    // In a column selection the anchor may lie below the caret, so the rows are ordered by hand.
    // The end column 1 is there to keep the last row: with 0, the next step would drop it.
    if (S->SelKind() == selColumn) {
      A = {0, std::min(S->Anchor().Y, S->Caret().Y)};
      B = {1, std::max(S->Anchor().Y, S->Caret().Y)};
    }
    const Integer Last = B.X == 0 && B.Y > A.Y ? B.Y - 1 : B.Y;
    S->BeginUpdate();
    // Groups the edits, so that one undo takes back the change to the whole selection.
    S->BeginUndoGroup();
    for (Integer Line = A.Y; Line <= Last; ++Line) Change(Line);
    S->EndUndoGroup();
    S->EndUpdate();
    return;
  }
  S->BeginUpdate();
  const TPoint Caret = S->Caret();
  S->SelectLine();
  Change(Caret.Y);
  S->ClearSelection();
  S->EndUpdate();
}

}  // namespace

void TTextView::CommentOutLines() {
  TTextSource* S = TextSource();
  if (!S || S->CommentString.empty()) return;
  const AnsiString Comment = S->CommentString;
  // The string goes in at column 0, before any indentation, where UncommentLines looks for it.
  // Empty lines get it too.
  ForEachSelectedLine(S, [&](Integer Line) { S->Insert({0, Line}, Comment); });
}

void TTextView::UncommentLines() {
  TTextSource* S = TextSource();
  if (!S || S->CommentString.empty()) return;
  const AnsiString Comment = S->CommentString;
  ForEachSelectedLine(S, [&](Integer Line) {
    // Takes off one copy, and only at column 0: with "//", the line "////x" becomes "//x", while
    // an indented comment stays as it is.
    if (S->LineText(Line).starts_with(Comment)) S->Delete({0, Line}, {Integer(Comment.size()), Line});
  });
}

void TTextView::CollapseViewOutlines() {
  TEasyEditSource* S = EditSource();
  S->BeginUpdate();
  S->CollapseAllOutlines();
  S->EndUpdate();
}

void TTextView::ExpandViewOutlines() {
  TEasyEditSource* S = EditSource();
  S->BeginUpdate();
  S->ExpandAllOutlines();
  S->EndUpdate();
}

void TTextView::SearchAgainSilently() {
  // These settings are not put back afterwards, so later searches start from them.
  TEasySearchSettings* St = EasySearchSettings();
  St->InReplace = false;
  St->ShowNotFound = false;
  St->Direction = sdForward;
  FindAgain(false);
}

// ---- Printing

namespace {
constexpr const char* cNoPrinters = "There are no printers setup on your computer.";
}

bool TTextView::Print(const AnsiString& Title) {
  // Cleared first, so that it is false on every early return. A true result means the options were
  // accepted; this flag tells whether the text was printed as well.
  FPrintedByDialog = false;
  if (TextPrinters().Count() == 0) {
    ShowError(cNoPrinters);
    return false;
  }
  TEasyPrintSettings& Settings = PrintSettings();
  // Both values go into the dialog and are read again after it. Selected starts from the scope set
  // last.
  bool PrintNow = false, Selected = Settings.Scope == pscSelection;
  if (!ShowPrintOptions(this, Title, HasSelection(), PrintNow, Selected, Preferences())) return false;
  Settings.Scope = Selected ? pscSelection : pscAll;
  ApplyPreferencesToView();  // the dialog changed the print options
  if (PrintNow) {
    PrintText(Title);
    FPrintedByDialog = true;
  }
  return true;
}

void TTextView::PrintText(const AnsiString& Title) {
  if (TextPrinters().Count() == 0) {
    ShowError(cNoPrinters);
    return;
  }
  TEasyPrintSettings& Settings = PrintSettings();
  // Without a selection the whole text is printed, but for this call alone: the guard restores the
  // chosen scope when the method ends, and the next one does the same for the header.
  auto Scope = ScopedValue(Settings.Scope, HasSelection() ? Settings.Scope : pscAll);
  auto Header = ScopedValue(Settings.Header, Title + " " + GetCurrentDateString() + " " + GetCurrentTimeString());
  TextPrinters().Print(EditSource(), Settings, Title, Settings.Options.Contains(peShowProgress));
}

// ---- Highlights

void TTextView::AddHighlightRect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  FHighlightRects.push_back({Left - 1, Top - 1, Right, Bottom});
}

void TTextView::SetHighlightMode(Byte Mode) {
  if (Mode == FHighlightMode) return;
  FHighlightMode = Mode;
  Invalidate();
}

// ---- Brackets

void TTextView::UpdateBracketMatch() {
  // The old marks go first, so that none stay behind when the caret has left every pair.
  SetBracketMarks({-1, -1}, {-1, -1});
  TTextSource* S = TextSource();
  if (!S) return;
  // The same pair is handed through the four kinds, and a later kind replaces it only with a pair
  // lying inside. Between the square brackets of "([x])" the result is therefore the square pair.
  TPoint Open{-1, -1}, Close{-1, -1};
  for (Integer K = 0; K < 4; ++K)
    S->BracketsManager().FindEnclosingPair(S->BracketsManager().List(K), S->Caret(), ClosingBracketOf(K),
                                           OpeningBracketOf(K), Open, Close);
  if (Open.X >= 0 && Open.Y >= 0 && Close.X >= 0 && Close.Y >= 0) SetBracketMarks(Open, Close);
}

bool TTextView::SelectBracketBlock() {
  TTextSource* S = TextSource();
  if (!S) return false;
  const TPoint Caret = S->Caret();
  const AnsiString Line = S->LineText(Caret.Y);
  if (Caret.X < 1 || Caret.X > Integer(Line.size())) return false;
  // Works behind an opening bracket only; a caret behind a closing one selects nothing.
  if (!S->BracketsManager().OpeningBrackets().Contains(Line[size_t(Caret.X - 1)])) return false;
  TPoint Open, Close;
  if (!S->BracketsManager().FindBracketPairAtCaret(Open, Close)) return false;
  // The selection holds the text between the brackets, not the brackets: in "(ab)" it runs from
  // column 1 to 3.
  S->SetSelection({Open.X + 1, Open.Y}, Close);
  return true;
}

void TTextView::MarkBracketOnTyping(char Key) {
  TTextSource* S = TextSource();
  if (!S || !S->BracketsManager().AllBrackets().Contains(Key)) return;
  const TPoint Caret = S->Caret();
  // The caret stands behind the character just typed, so its zero-based column is also that
  // character's one-based column, which is what the function expects.
  if (IsInStringOrComment(S, Caret.X, Caret.Y)) return;
  TPoint Open, Close;
  if (!S->BracketsManager().FindBracketPairAtCaret(Open, Close)) return;
  AddHighlight(Open, 1, etBraces);
  AddHighlight(Close, 1, etBraces);
  BracketMarked(Open);
  // As long as this is set, the next state change of the source takes the highlights away again.
  FBracketMarked = true;
}

// ---- Typing, the gutter, the text-changed pause

bool TTextView::OfferKeyToHost(Word Key, bool Alt, bool Shift, bool Ctrl) {
  ComPtr<IClient> C = Client();
  if (!C) return false;
  ComPtr<IGUIManager> Gui = OleCheck(&IClient::GetGUIManager, C);
  // False means that the host does not want the key, and the caller goes on with its own handling.
  if (!Gui ||
      !OleCheck(&IGUIManager::AddKeyToBuffer, Gui, Integer(Key), LongBool(Alt), LongBool(Shift), LongBool(Ctrl)))
    return false;
  // Makes KeyPress swallow the character that follows the same key stroke; otherwise the host's
  // command would run and the letter would be typed too.
  FKeyTaken = true;
  OleCheck(Gui->LaunchCurrentHotkey());
  return true;
}

void TTextView::KeyDown(Word& Key, TShiftState Shift) {
  // Starts afresh with every key, or a command the host ran earlier would swallow this character.
  FKeyTaken = false;
  TEasyEdit::KeyDown(Key, Shift);
  // A key the control used (its key map ran a command: a motion, undo, find) is not offered
  // again; the host would run its own command of the same key a second time.
  const Word Code = Key;
  // The key reads 0 once the control has used it. During a system key the host was asked before,
  // so it is not asked twice.
  if (FInSysKey || !UseHostShortcuts() || Code == 0) return;
  const bool Alt = Shift.Contains(ssAlt), Shifted = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  // Plain digits and letters are typing; the host sees them only with a modifier.
  const bool Typing = (Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z');
  // Other keys, such as the function keys, are offered without a modifier as well.
  if (Typing && !Alt && !Shifted && !Ctrl) return;
  OfferKeyToHost(Code, Alt, Shifted, Ctrl);
}

void TTextView::WMSysKeyDown(TMessage& Message) {
  // For system keys the host comes first and the control second, the reverse of KeyDown. A
  // negative GetKeyState means that the key is held down.
  if (UseHostShortcuts() && Message.WParam != 0 &&
      OfferKeyToHost(Word(Message.WParam), GetKeyState(VK_MENU) < 0, GetKeyState(VK_SHIFT) < 0,
                     GetKeyState(VK_CONTROL) < 0)) {
    Message.Result = 0;
    return;
  }
  // The host did not want it: the control has it, without offering it again.
  {
    // The inherited handling can lead back into KeyDown, which sees this flag and does not offer
    // the key again. The guard resets it when the block ends.
    auto Guard = ScopedValue(FInSysKey, true);
    InheritedMessage(StaticClass(), &Message);
  }
  FKeyTaken = false;
}

void TTextView::KeyPress(WideChar& Key) {
  if (FKeyTaken) {
    Key = 0;
    return;
  }
  TEasyEdit::KeyPress(Key);
  // A key the control has consumed is 0, and one above 127 does not fit the plain characters the
  // two steps below work with.
  if (Key == 0 || Key > 127) return;
  if (TypingFlags & 1) HandleSmartIndent(char(Key));
  // Runs after the inherited call, when the character is already in the text: the pair search
  // looks at what stands before the caret.
  if (TypingFlags & 2) MarkBracketOnTyping(char(Key));
}

void TTextView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (X < GutterWidth() && OnGutterClick) {
    const Integer Row = TopRow() + Y / LineHeight();
    const Integer Line = Row < RowCount() ? LineOfRow(Row) : EditSource()->LineCount() + (Row - RowCount());
    // The handler has no button argument and learns the button from this set, which the inherited
    // call below receives too.
    if (Button == mbLeft) Shift.Include(ssLeft);
    if (Button == mbRight) Shift.Include(ssRight);
    if (Button == mbMiddle) Shift.Include(ssMiddle);
    OnGutterClick(this, Line, Shift);
  }
  if (Button == mbRight) {
    // With the capture, the moves and the release arrive even when the mouse leaves the pane.
    SetMouseCapture(true);
    FRightDrag = true;
    // Reset at the start of a press, so that an earlier drag cannot suppress the menu of this
    // click.
    FRightDragScrolled = false;
    FRightDragPoint = {X, Y};
  }
  TEasyEdit::MouseDown(Button, Shift, X, Y);
}

void TTextView::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FRightDrag && Y != FRightDragPoint.Y) {
    // The text follows the mouse, a whole line at a time.
    if (const Integer Lines = (Y - FRightDragPoint.Y) / LineHeight(); Lines != 0) {
      // Dragging down brings earlier lines into view, hence the minus; the top row stops at 0.
      SetTopRow(std::max(0, TopRow() - Lines));
      // The reference point moves only when a line was scrolled, so small moves add up. At a line
      // height of 16, two moves of 10 pixels scroll one line.
      FRightDragPoint = {X, Y};
      FRightDragScrolled = true;
    }
  }
  TEasyEdit::MouseMove(Shift, X, Y);
}

void TTextView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  EndRightDrag();
  TEasyEdit::MouseUp(Button, Shift, X, Y);
}

void TTextView::EndRightDrag() {
  if (!FRightDrag) return;
  // Cleared before the capture is released: the release raises WM_CAPTURECHANGED, whose handler
  // would otherwise end the drag a second time.
  FRightDrag = false;
  if (MouseCapture()) SetMouseCapture(false);
}

void TTextView::WMCaptureChanged(TMessage& Message) {
  // Ends the drag when another window took the capture, since the button's release may then not
  // arrive here.
  if (FRightDrag && !MouseCapture()) EndRightDrag();
  InheritedMessage(StaticClass(), &Message);
}

void TTextView::WMMButtonDown(TMessage& Message) {
  StartAutoScroll(this, 0);
  InheritedMessage(StaticClass(), &Message);
}

void TTextView::WMContextMenu(TMessage& Message) {
  // The release of a drag that scrolled shows no menu. The flag outlives the button's release,
  // which may come before or after this message.
  const bool Scrolled = FRightDragScrolled;
  // Cleared once read, so that one drag suppresses one menu.
  FRightDragScrolled = false;
  EndRightDrag();
  if (Scrolled) {
    Message.Result = 1;
    return;
  }
  InheritedMessage(StaticClass(), &Message);
}

void TTextView::ContextPopup(TObject*, TPoint MousePos, bool& Handled) {
  // A menu from the keyboard (-1, -1) keeps the caret where it is.
  if (MousePos.X != -1 || MousePos.Y != -1) {
    EditSource()->SetCaret(ClientToText(MousePos));
  }
  // From here on Handled stays false until the host has shown its menu, and the pane's own
  // handling of the menu goes on.
  if (!UseHostShortcuts()) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  if (ComPtr<IGUIManager> Gui = OleCheck(&IClient::GetGUIManager, C)) {
    OleCheck(Gui->ShowTreeAsPopup(WideString(u"RCTEXTMENU")));
    Handled = true;
  }
}

// ---- Search

bool TTextView::GetSearchDialog(Integer Kind, TCustomForm*& Dialog) {
  Dialog = nullptr;
  // Kind 1 is refused in a read-only pane, with Dialog left null.
  if (Kind == 1 && ReadOnly()) return false;
  TEasySearchSettings* St = EasySearchSettings();
  St->Scope = ssGlobal;
  // Without a selection the origin keeps the value of the last search.
  if (HasSelection()) St->Origin = soFromCursor;
  return TEasyEdit::GetSearchDialog(Kind, Dialog);
}

namespace {

AnsiString Quoted(std::string_view Text) {
  AnsiString R = "\"";
  for (char C : Text) {
    // Quotes and backslashes inside the text get a backslash in front, so that they cannot end the
    // value early: a"b becomes "a\"b".
    if (C == '"' || C == '\\') R += '\\';
    R += C;
  }
  return R + '"';
}

const char* Bool(bool Value) { return Value ? "True" : "False"; }

}  // namespace

// Packs the shared search settings into one line of Name=Value fields parted by "|". The free
// texts are quoted, because they may contain the separator themselves.
AnsiString FindReplInFilesRequest(bool Replace, bool HasSelection, bool ShowDialog) {
  const TEasySearchSettings* St = EasySearchSettings();
  // Indexed by the numeric value of Target, so the order here must follow that type's.
  static constexpr const char* cTargets[] = {"ProjectDocs", "OpenedDocs", "Directories"};
  AnsiString R = Replace ? "Action=Replace" : "Action=Find";
  R += AnsiString("|Target=") + cTargets[size_t(St->Target)];
  R += AnsiString("|CaseSensitive=") + Bool(St->CaseSensitive);
  R += AnsiString("|WholeWords=") + Bool(St->WholeWordsOnly);
  R += AnsiString("|RegExpr=") + Bool(St->RegularExpr);
  R += AnsiString("|SearchHidden=") + Bool(St->SearchHiddenText);
  R += "|ProcessAll=True";
  R += AnsiString("|Recursively=") + Bool(St->IncludeSubDirs);
  R += AnsiString("|PromptOnReplace=") + Bool(St->PromptOnReplace);
  R += AnsiString("|ReplaceAll=") + Bool(St->ReplaceAll);
  R += "|FileMask=" + Quoted(St->FileMask);
  R += "|TextToFind=" + Quoted(St->TextToFind);
  R += "|ReplaceWith=" + Quoted(St->ReplaceWith);
  R += AnsiString("|SearchSelected=") + Bool(HasSelection);
  R += AnsiString("|ShowDialog=") + Bool(ShowDialog);
  // The one field that is sent for a replacement only.
  if (Replace) R += AnsiString("|OpenInEditor=") + Bool(St->OpenInEditor);
  return R;
}

void TTextView::FindInFiles() { RunFindReplInFiles(FindReplInFilesRequest(false, HasSelection())); }
void TTextView::ReplaceInFiles() { RunFindReplInFiles(FindReplInFilesRequest(true, HasSelection())); }

// ---- Key bindings

void TTextView::InitKeyBindings() {
  // The standard bindings have to be there first: the lines below remove two of them or add to
  // them.
  TEasyEdit::InitKeyBindings();
  TEasyKeyMap& Map = KeyMap();
  Map.Add({VK_UP, kmCtrl | kmShift}, ecJumpToDeclarationUp);
  Map.Add({VK_DOWN, kmCtrl | kmShift}, ecJumpToDeclarationDown);
  Map.Remove({'Y', kmCtrl});
  // Takes away an earlier meaning of Ctrl+Shift+Y before the key is bound to deleting a line.
  Map.Remove({'Y', kmCtrl | kmShift});
  Map.Add({'Y', kmCtrl | kmShift}, ecDeleteLine);
}

void TTextView::ExecuteUserCommand(Word Command) {
  if (Command == ecJumpToDeclarationUp || Command == ecJumpToDeclarationDown)
    JumpToDeclaration(Command - ecJumpToDeclarationUp);
  else TEasyEdit::ExecuteUserCommand(Command);
}

void TTextView::JumpToDeclaration(Integer Direction) {
  TCrossInfo* Info = GetGlobalCrossInfo()->FindCrossInfo(FileName);
  if (!Info) return;
  TPoint Target;
  AnsiString TargetFile;
  if (!Info->FindDeclaration(FileName, EditSource()->Caret(), Target, TargetFile, Direction != 0)) return;
  // A target in another file is opened there, and the caret of this pane stays where it is.
  if (!TargetFile.empty() && TargetFile != FileName) {
    OpenTextDocumentAtPosition(TargetFile, Target, true);
    return;
  }
  // The recorded position need not fit the present text, so a line outside it leaves the caret
  // alone.
  if (!IsValidLineIndex(this, Target.Y)) return;
  EditSource()->ClearSelection();
  EditSource()->SetCaret(Target);
  MakeCaretVisible(true);
}

void TTextView::SourceStateChanged(TEasyEditSourceStates States) {
  TEasyEdit::SourceStateChanged(States);
  // Edits made by the OnTextChanged handler do not arm the timer again, which could go on without
  // end, and a pane being destroyed gets no new timer.
  if (States.Contains(csParsingNeeded) && !FInTextChanged && !ComponentState().Contains(csDestroying)) {
    // The whole text counts as changed when the source does not keep a range.
    Integer First = 0, Last = EditSource()->LineCount() - 1;
    if (TTextSource* S = TextSource()) {
      First = S->FirstChangedLine();
      Last = S->LastChangedLine();
    }
    // The range grows over all changes until the timer fires: 5..7 followed by 2..3 is told as
    // 2..7.
    FFirstChangedLine = std::min(FFirstChangedLine, First);
    FLastChangedLine = std::max(FLastChangedLine, Last);
    if (!FTextChangedTimer) {
      FTextChangedTimer = new TTimer(this);
      FTextChangedTimer->SetOnTimer(TNotifyEvent(&TTextView::TextChangedTimer, this));
    }
    FTextChangedTimer->SetEnabled(true);
  }
  if (FBracketMarked) {
    // Cleared before the removal, so that a state change caused by it would find nothing left to
    // do.
    FBracketMarked = false;
    RemoveHighlights();
  }
}

void TTextView::TextChangedTimer(TObject*) {
  // Makes the timer fire once for a run of changes; the next change enables it again.
  if (FTextChangedTimer) FTextChangedTimer->SetEnabled(false);
  {
    auto Guard = ScopedValue(FInTextChanged, true);
    if (OnTextChanged) OnTextChanged(this, FFirstChangedLine, FLastChangedLine);
  }
  // An empty range, first above last, which the next change replaces through min and max.
  FFirstChangedLine = 2147483647;
  FLastChangedLine = -1;
}

// ---- Gutter marks

namespace {

Integer StyleIndex(TEasyEdit* Pane, std::string_view Name) { return Pane->FindLineStyle(Name); }

/// The first line (from the top) that carries any of the styles, or -1.
Integer FirstLineWith(TEasyEdit* Pane, std::initializer_list<const char*> Names) {
  // One bit for each style index, as LineStyles reports them for a line: the indexes 1 and 3 give
  // the mask 10. An index therefore has to stay below 32.
  Cardinal Mask = 0;
  for (const char* N : Names)
    if (Integer I = StyleIndex(Pane, N); I >= 0) Mask |= 1u << I;
  // If the pane has none of the styles, there is no need to walk through the lines.
  if (!Mask) return -1;
  TEasyEditSource* S = Pane->EditSource();
  for (Integer Line = 0, Count = S->LineCount(); Line < Count; ++Line)
    if (S->LineStyles(Line) & Mask) return Line;
  return -1;
}

/// The caret goes to Line (keeping its column, or at its start); the line is centred when it
/// was not in view.
void ShowLine(TEasyEdit* Pane, Integer Line, bool KeepColumn) {
  TEasyEditSource* S = Pane->EditSource();
  S->BeginUpdate();
  S->SetCaret({KeepColumn ? S->Caret().X : 0, Line});
  S->EndUpdate();
  Pane->MakeCaretVisible(true);
}

}  // namespace

bool IsValidLineIndex(TEasyEdit* Pane, Integer Line) { return Line >= 0 && Line < Pane->EditSource()->LineCount(); }

bool HasLineStyle(TEasyEdit* Pane, Integer Line, std::string_view Name) {
  const Integer I = StyleIndex(Pane, Name);
  // An unknown style or a line outside the text answers false, so callers need not check either
  // beforehand.
  return I >= 0 && IsValidLineIndex(Pane, Line) && Pane->EditSource()->HasLineStyle(Line, I);
}

void AddLineStyle(TEasyEdit* Pane, std::string_view Name, Integer Line) {
  const Integer I = StyleIndex(Pane, Name);
  if (I >= 0 && IsValidLineIndex(Pane, Line)) Pane->EditSource()->AddLineStyle(Line, I);
}

void RemoveLineStyle(TEasyEdit* Pane, std::string_view Name, Integer Line) {
  if (HasLineStyle(Pane, Line, Name)) Pane->EditSource()->RemoveLineStyle(Line, StyleIndex(Pane, Name));
}

bool HasBreakpointMark(TEasyEdit* Pane, Integer Line) { return HasLineStyle(Pane, Line, cBreakpointStyle); }
bool HasDisabledBreakpointMark(TEasyEdit* Pane, Integer Line) {
  return HasLineStyle(Pane, Line, cDisabledBreakpointStyle);
}
bool HasErrorLineMark(TEasyEdit* Pane, Integer Line) { return HasLineStyle(Pane, Line, cErrorLineStyle); }
// The execution point is stored as one of three styles, depending on the breakpoint below it, so
// each has to be asked for.
bool HasExecutionPointMark(TEasyEdit* Pane, Integer Line) {
  return HasLineStyle(Pane, Line, cExecutionPointStyle) || HasLineStyle(Pane, Line, cExecutionBreakpointStyle) ||
         HasLineStyle(Pane, Line, cExecutionDisabledBreakpointStyle);
}

void AddBreakpointLineStyle(TEasyEdit* Pane, Integer Line) {
  AddLineStyle(Pane, cBreakpointStyle, Line);
  // Setting the mark again picks the combined style, now that the line has a breakpoint. It also
  // moves the caret there. The calls do not go round in circles, because the execution styles are
  // taken off before this method is reached again.
  if (HasExecutionPointMark(Pane, Line)) SetExecutionPointMark(Pane, Line);
}

void SetEnabledBreakpointMark(TEasyEdit* Pane, Integer Line) {
  ClearBreakpointMarks(Pane, Line);
  AddBreakpointLineStyle(Pane, Line);
}

void SetDisabledBreakpointMark(TEasyEdit* Pane, Integer Line) {
  // A line shows one kind of breakpoint, so the others go before the new one is added.
  ClearBreakpointMarks(Pane, Line);
  AddLineStyle(Pane, cDisabledBreakpointStyle, Line);
  if (HasExecutionPointMark(Pane, Line)) SetExecutionPointMark(Pane, Line);
}

void SetPlainBreakpointMark(TEasyEdit* Pane, Integer Line) {
  ClearBreakpointMarks(Pane, Line);
  // Unlike SetEnabledBreakpointMark, this does not choose the execution mark anew: on the current
  // line of a paused script it stays the plain one.
  AddLineStyle(Pane, cBreakpointStyle, Line);
}

void SetInvalidBreakpointMark(TEasyEdit* Pane, Integer Line) {
  ClearBreakpointMarks(Pane, Line);
  AddLineStyle(Pane, cInvalidBreakpointStyle, Line);
}

void ClearBreakpointMarks(TEasyEdit* Pane, Integer Line) {
  RemoveLineStyle(Pane, cBreakpointStyle, Line);
  RemoveLineStyle(Pane, cDisabledBreakpointStyle, Line);
  RemoveLineStyle(Pane, cInvalidBreakpointStyle, Line);
  // The execution mark may still be a combined style. Setting it again, with the breakpoint gone,
  // turns it into the plain one.
  if (HasExecutionPointMark(Pane, Line)) SetExecutionPointMark(Pane, Line);
  else if (HasErrorLineMark(Pane, Line)) SetErrorLineMark(Pane, Line);
}

void ClearAllBreakpointMarks(TEasyEdit* Pane) {
  TEasyEditSource* S = Pane->EditSource();
  S->BeginUpdate();
  for (Integer Line = 0, Count = S->LineCount(); Line < Count; ++Line)
    if (S->LineStyles(Line)) ClearBreakpointMarks(Pane, Line);
  S->EndUpdate();
}

void ToggleBreakpointMark(TEasyEdit* Pane, Integer Line) {
  if (HasBreakpointMark(Pane, Line)) ClearBreakpointMarks(Pane, Line);
  else AddBreakpointLineStyle(Pane, Line);
}

void SetExecutionPointMark(TEasyEdit* Pane, Integer Line) {
  // Keeps the mark on one line at a time. As it precedes the check, an index outside the text,
  // such as -1, simply removes the mark.
  ClearExecutionPointMark(Pane);
  if (!IsValidLineIndex(Pane, Line)) return;
  // Read after the clearing, from the breakpoint marks the line has now. An invalid breakpoint
  // does not count and gives the plain style.
  const char* Style = HasBreakpointMark(Pane, Line)           ? cExecutionBreakpointStyle
                      : HasDisabledBreakpointMark(Pane, Line) ? cExecutionDisabledBreakpointStyle
                                                              : cExecutionPointStyle;
  AddLineStyle(Pane, Style, Line);
  ShowLine(Pane, Line, false);
}

void ClearExecutionPointMark(TEasyEdit* Pane) {
  // One line is enough to look for, since SetExecutionPointMark clears the old mark before it sets
  // another.
  const Integer Line =
      FirstLineWith(Pane, {cExecutionPointStyle, cExecutionBreakpointStyle, cExecutionDisabledBreakpointStyle});
  if (Line < 0) return;
  for (const char* S : {cExecutionPointStyle, cExecutionBreakpointStyle, cExecutionDisabledBreakpointStyle})
    RemoveLineStyle(Pane, S, Line);
  if (HasBreakpointMark(Pane, Line)) {
    if (HasDisabledBreakpointMark(Pane, Line)) SetDisabledBreakpointMark(Pane, Line);
    else AddBreakpointLineStyle(Pane, Line);
  } else if (HasErrorLineMark(Pane, Line)) {
    SetErrorLineMark(Pane, Line);
  }
}

void SetErrorLineMark(TEasyEdit* Pane, Integer Line) {
  // As with the execution point, one line at most has the mark, and an index outside the text just
  // takes it away.
  ClearErrorLineMark(Pane);
  if (!IsValidLineIndex(Pane, Line)) return;
  AddLineStyle(Pane, cErrorLineStyle, Line);
  // The caret keeps its column here, whereas the execution point puts it at the start of the line.
  ShowLine(Pane, Line, true);
}

void ClearErrorLineMark(TEasyEdit* Pane) {
  const Integer Line = FirstLineWith(Pane, {cErrorLineStyle});
  if (Line < 0) return;
  RemoveLineStyle(Pane, cErrorLineStyle, Line);
  // Marks that shared the line are set again, the breakpoint first; that call sees to an execution
  // point on the same line as well.
  if (HasBreakpointMark(Pane, Line)) AddBreakpointLineStyle(Pane, Line);
  else if (HasExecutionPointMark(Pane, Line)) SetExecutionPointMark(Pane, Line);
}

void AddCodePointMark(TEasyEdit* Pane, Integer Line) { AddLineStyle(Pane, cCodePointStyle, Line); }

void ClearCodePointMarks(TEasyEdit* Pane) {
  const Integer I = StyleIndex(Pane, cCodePointStyle);
  if (I < 0) return;
  TEasyEditSource* S = Pane->EditSource();
  // Joins the removals into one update of the source. Code point marks may sit on many lines, so
  // the whole text is walked.
  S->BeginUpdate();
  for (Integer Line = 0, Count = S->LineCount(); Line < Count; ++Line)
    if (S->HasLineStyle(Line, I)) S->RemoveLineStyle(Line, I);
  S->EndUpdate();
}

}  // namespace qw
