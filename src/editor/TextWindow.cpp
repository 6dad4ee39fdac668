// The editor window: its form, panes, parser, loading and saving, the status bar and the editor
// commands on the active pane.
#include "editor/TextWindow.h"

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "components/editor/Search.h"
#include "editor/TextDocument.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextPrinting.h"
#include "editor/TextSource.h"
#include "runtime/Colors.h"
#include "runtime/Paths.h"
#include "runtime/System.h"
#include "runtime/StatusBar.h"
#include "host-contract/Workspace.h"
#include "host-contract/VFSAPI.h"
#include "controls/FlatButtons.h"
#include "controls/Split.h"
#include "script-engine/core/Hub.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw {

// Runs a text editor window in which two panes show one shared source, so the text, the caret and
// the bookmarks belong to the source and not to a pane. File bytes reach it through DecodeText and
// leave through EncodeText in the format remembered at reading. SetupSyntaxParser supplies the
// parser and has to run before the window has one; loading ends with it. Changes in the source
// come back through SourceChanged, which heeds the active pane alone and passes them on to the
// status bar and the object highlights. Commands go either to the active pane or straight to the
// source.
QW_CLASS_IMPL(TKelvoSyntaxParser, "TextWindow")
QW_CLASS_IMPL(TTextWindow, "TextWindow")

void TKelvoSyntaxParser::GetEditColors(TEditColors& Colors, bool Flag) {
  // With Flag set the colours stay as they were passed in. A style that Find does not know leaves
  // its colours alone too, so the caller's values serve as defaults.
  if (Flag) return;
  TEditorGlobalStyles& G = EditorGlobalStyles();
  if (const TEditorElementStyle* S = G.Find("tactivesel")) {
    Colors.SelText = S->ForegroundColor;
    Colors.SelBack = S->BackgroundColor;
  }
  if (const TEditorElementStyle* S = G.Find("tinactivesel")) {
    Colors.InactiveSelText = S->ForegroundColor;
    Colors.InactiveSelBack = S->BackgroundColor;
  }
  if (const TEditorElementStyle* S = G.Find("tsearchmatch")) {
    Colors.SearchMatchText = S->ForegroundColor;
    Colors.SearchMatchBack = S->BackgroundColor;
  }
  if (const TEditorElementStyle* S = G.Find("tdisabled")) Colors.DisabledText = S->ForegroundColor;
  if (const TEditorElementStyle* S = G.Find("treadonly")) Colors.ReadOnlyText = S->ForegroundColor;
}

// ---- Construction

TTextWindow::TTextWindow(TComponent* AOwner) : TServerEditorForm(AOwner, 0) {}

// The shut-down call-back has to go out before LinkContext is dropped, because SendLinkCallBack is
// silent without a context.
TTextWindow::~TTextWindow() {
  SendLinkCallBack("Command=ShutDown");
  LinkContext = nullptr;
}

void TTextWindow::BuildForm() {
  // No name: every open document has a window of its own, all owned by the application.
  SetCaption("Text");
  SetBorderStyle(bsNone);
  BottomPanel = new TPanel(this);
  BottomPanel->SetName("BottomPanel");
  BottomPanel->SetCaption("");
  BottomPanel->SetParent(this);
  BottomPanel->SetAlign(alBottom);
  BottomPanel->SetHeight(20);
  // The window owns the button, the bottom panel shows it. The position 0, 0 is provisional: the
  // alRight that follows each call places the button, and the width is what lasts.
  auto Button = [&](const char* Name, const char* Caption, Integer Width, TNotifyEvent Click) {
    auto* B = new TXPButton(this);
    B->SetName(Name);
    B->SetCaption(Caption);
    B->SetParent(BottomPanel);
    B->SetBounds(0, 0, Width, 20);
    B->OnClick = Click;
    return B;
  };
  FadeControlButton =
      Button("Button_FadeControl", "Mask Level", 65, TNotifyEvent(&TTextWindow::FadeControlButtonClick, this));
  FadeControlButton->SetAlign(alRight);
  ClearFilterButton =
      Button("Button_ClearFilter", "Clear", 35, TNotifyEvent(&TTextWindow::ClearFilterButtonClick, this));
  ClearFilterButton->SetAlign(alRight);
  SplitPanel = new TXPSplitPanel(this);
  SplitPanel->SetName("XPSplitPanel1");
  SplitPanel->SetParent(this);
  SplitPanel->SetAlign(alClient);
  SplitPanel->SetSplitterWidth(4);
  SplitPanel->SetSplitterPosition(200);
  // One pane shows (the second) until the user splits the window.
  SplitPanel->SetSplitting(xskNone);
}

// The order matters: BuildForm makes the split panel that InitPanes fills, the source must exist
// before InitPane attaches it, and both panes must exist before one becomes active or they get
// their handlers. The inherited creation comes last and finds a complete window.
void TTextWindow::AfterConstruction() {
  BuildForm();
  LinkContext = nullptr;
  LinkServerName.clear();
  LinkCallBackProcess.clear();
  // No pane exists yet, so GetEditSourceClass as written here finds no active pane and answers
  // TTextSource. An override may answer another class, provided it derives from TTextSource.
  TObject* Made = GetEditSourceClass()->Create(this);
  FSource = dynamic_cast<TTextSource*>(Made);
  if (!FSource) {
    Free(Made);
    throw Exception("The source class of an editor window must be a text source");
  }
  FParser = nullptr;
  // The new objects are cast without a test, so an override of GetViewClass has to answer
  // TTextView or a class derived from it.
  FFirstPane = static_cast<TTextView*>(GetViewClass()->Create(this));
  FSecondPane = static_cast<TTextView*>(GetViewClass()->Create(this));
  InitPanes();
  // The second pane starts as the active one because it is the one that an unsplit window shows.
  FActivePane = FSecondPane;
  SetActiveControl(FSecondPane);
  AssignViewEvents(FFirstPane);
  AssignViewEvents(FSecondPane);
  MaskLevel = 75;
  SetFrameButtonColors(FadeControlButton);
  SetFrameButtonColors(ClearFilterButton);
  TServerEditorForm::AfterConstruction();
}

void TTextWindow::InitPanes() {
  InitPane(FFirstPane);
  SplitPanel->SetControl1(FFirstPane);
  InitPane(FSecondPane);
  SplitPanel->SetControl2(FSecondPane);
  FSource->WordDelimiters = DefaultWordDelimiters();
}

void TTextWindow::InitPane(TTextView* Pane) {
  Pane->SetEditSource(FSource);
  Pane->Colors().SelText = clHighlightText;
  Pane->Colors().SelBack = clHighlight;
  Pane->SetScrollBars(esbBoth);
  // The source's options are read, changed in two places and written back, so the others keep
  // their values. As the panes share the source, the call for the second pane finds both changes
  // already made.
  TSourceOptions SO = FSource->Options();
  SO.Include(soAllowHiddenLines);
  SO.Exclude(soHighlightUrls);
  FSource->SetOptions(SO);
  Pane->SetCollapseOptions({coButtonsOnGutter, coPaintLines, coPaintCollapsedButtons, coShowCollapsedHints});
  Pane->BlockMode = bmBoth;
  Pane->OnSourceChanged = TSourceChangedEvent(&TTextWindow::SourceChanged, this);
  TEasyEditOptions O = Pane->Options();
  O.Include(eoPaintGutter);
  O.Include(eoLineStyleBeyondEol);
  O.Include(eoThumbTracking);
  Pane->SetOptions(O);
  // System colours are resolved to RGB before the arithmetic: such a constant holds an index and
  // not the channel values that scaling and mixing need.
  Pane->GutterColor = ScaleColor(ColorToRGB(clBtnFace), 1.05);
  Pane->GutterLineColor = ColorSplit(ColorToRGB(cl3DDkShadow), ColorToRGB(clBtnFace), 0.5);
}

void TTextWindow::AssignViewEvents(TTextView* Pane) {
  Pane->OnSplitDraw = TSplitDrawEvent(&TTextWindow::PaneSplitDraw, this);
  Pane->OnCustomDraw = TCustomDrawEvent(&TTextWindow::PaneCustomDraw, this);
  Pane->OnEnter = TNotifyEvent(&TTextWindow::SetActiveView, this);
  Pane->OnKeyPress = TKeyPressEvent(&TTextWindow::PaneKeyPress, this);
  Pane->OnMouseMove = TMouseMoveEvent(&TTextWindow::PaneMouseMove, this);
}

TClass TTextWindow::GetEditSourceClass() {
  return FActivePane ? FActivePane->GetEditSourceClass() : TTextSource::StaticClass();
}

// An override has to answer a class derived from TEasySyntaxParser, since SetupSyntaxParser casts
// the new object without a test.
TClass TTextWindow::GetSyntaxParserClass(const AnsiString&) { return TKelvoSyntaxParser::StaticClass(); }
TClass TTextWindow::GetViewClass() { return TTextView::StaticClass(); }

// A sender that is neither of the two panes changes nothing, so from construction on FActivePane
// is one of the two.
void TTextWindow::SetActiveView(TObject* Pane) {
  if (auto* V = dynamic_cast<TTextView*>(Pane); V && (V == FFirstPane || V == FSecondPane)) FActivePane = V;
}

void TTextWindow::InvalidateLines(Integer FirstLine, Integer LastLine) {
  FFirstPane->InvalidateLines(FirstLine, LastLine);
  FSecondPane->InvalidateLines(FirstLine, LastLine);
}

void TTextWindow::FocusActivePane() {
  if (FActivePane && FActivePane->Showing() && FActivePane->CanFocus()) FActivePane->SetFocus();
}

// ---- Files and streams

bool TTextWindow::LoadFromFile(const AnsiString& FileName) {
  FSource->SetTabStops(EditorPreferences().TabStops);
  if (IsFullPathToExistingFile(FileName)) {
    // Reading and decoding come before the text is replaced, so a failure that raises in either
    // leaves the old text and the old format in place.
    AnsiString Bytes = ReadFileOrRaise(FileName);
    TTextFileFormat Read;
    const AnsiString Text = DecodeText(Bytes, Read);
    // The raw bytes are given back before the source takes the text, so a large file is not held
    // in memory once more than needed.
    Bytes = AnsiString();
    FSource->SetText(Text);
    FileFormat = Read;
    // Set in both directions on each read, so a writable file lifts the read-only state that an
    // earlier one left behind.
    FSource->SetReadOnly(!FileFormat.Unwritable.empty());
  }
  return SetupSyntaxParser(FileName);
}

bool TTextWindow::SaveToFile(const AnsiString&, const AnsiString& FileName) {
  FSource->FileName = FileName;
  ResetProcess();
  WriteFile(FileName);
  // Reached only when WriteFile returns; when it raises, the text stays marked as modified.
  FSource->SetModified(false);
  return true;
}

void TTextWindow::WriteFile(const AnsiString& FileName) {
  TMemoryStream Text;
  {
    // The file's own line break is put into the source for this block alone. The former one
    // returns at the end of the block, also when saving raises.
    auto Break = ScopedValue(FSource->LineBreak, AnsiString(FileFormat.LineBreak));
    FSource->SaveToStream(&Text);
  }
  AnsiString Bytes, Why;
  // The whole text is encoded in memory before the disk is touched. A text that the format cannot
  // hold ends here, with the reason in Why.
  if (!EncodeText(std::string_view(static_cast<const char*>(Text.Memory()), size_t(Text.Size())), FileFormat, Bytes,
                  &Why))
    throw EWriteError(Format("Could not save \"%s\": %s.", {FileName, Why}));
  Text.Clear();
  if (!WriteFileAtomic(FileName, Bytes))
    throw EWriteError(Format("Could not save \"%s\": %s.", {FileName, FileErrorText(errno)}));
}

void TTextWindow::SaveToStream(TStream* Stream) { FSource->SaveToStream(Stream); }
void TTextWindow::LoadFromStream(TStream* Stream) { FSource->LoadFromStream(Stream); }

bool TTextWindow::SetupSyntaxParser(const AnsiString& FileName) {
  const TTextEditorPreferences& Prefs = EditorPreferences();
  FSource->BeginUpdate();
  {
    // The scope exit keeps BeginUpdate and EndUpdate paired even if a step below raises. The
    // modified state is cleared after the update has ended, so nothing done inside the block
    // leaves it set.
    TScopeExit End([&] { FSource->EndUpdate(); });
    FSource->FileName = FileName;
    auto* NewParser = static_cast<TEasySyntaxParser*>(GetSyntaxParserClass(FileName)->Create(this));
    NewParser->SetFileName(FileName);
    TEasySyntaxParser* Old = FParser;
    FParser = NewParser;
    // The source is given the new parser before the old one is freed; in the other order it would
    // hold a freed parser for a moment.
    FSource->SetParser(FParser);
    Free(Old);
    AnsiString Extension = VFSAPI::VFS_ExtractFileExt(FileName);
    // The first character goes, so ".txt" reaches MapFileName as "txt". A name without an
    // extension passes on an empty string.
    if (!Extension.empty()) Extension.erase(0, 1);
    const AnsiString Mapped = MapFileName(Extension);
    FFirstPane->Extension = FSecondPane->Extension = Mapped;
    // The attribute is read, given a new background and written back, which preserves the rest of
    // the parser's default style.
    TStyleAttr Attr = FParser->DefaultAttr();
    Attr.Background = GetEditorBackgroundColor();
    FParser->SetDefaultAttr(Attr);
    FParser->DefaultFont()->Assign(&Prefs.Font());
    for (TTextView* Pane : {FFirstPane, FSecondPane}) Pane->AssignPreferences(Prefs);
    for (TTextView* Pane : {FFirstPane, FSecondPane}) {
      Pane->PrepareSyntaxParser(FParser);
      FSource->RebuildOutlines();
      Pane->LoadCodeTemplates();
    }
  }
  FSource->SetModified(false);
  return true;
}

// Brings changed preferences into an open window. The parser object and the modified state are
// kept, whereas SetupSyntaxParser replaces the one and clears the other.
void TTextWindow::ApplyEditorPreferences(const TTextEditorPreferences& Preferences) {
  if (FParser) {
    TStyleAttr Attr = FParser->DefaultAttr();
    Attr.Background = GetEditorBackgroundColor();
    FParser->SetDefaultAttr(Attr);
    FParser->DefaultFont()->Assign(&Preferences.Font());
  }
  for (TTextView* Pane : {FFirstPane, FSecondPane}) {
    Pane->AssignPreferences(Preferences);
    Pane->PrepareSyntaxParser(FParser);
    Pane->LoadCodeTemplates();
  }
}

// The setup is opened from the first pane, but both panes prepare the parser again and reload
// their templates, because they share that parser.
void TTextWindow::SetupLanguage() {
  FFirstPane->ShowLanguageSetup();
  for (TTextView* Pane : {FFirstPane, FSecondPane}) {
    Pane->PrepareSyntaxParser(FParser);
    Pane->LoadCodeTemplates();
  }
}

Integer TTextWindow::GetLineCount() const { return FSource->LineCount(); }
AnsiString TTextWindow::GetLineText(Integer Index) const { return FSource->LineText(Index); }

void TTextWindow::SetLineText(Integer Index, const AnsiString& Text) {
  // Index is zero-based, and one outside the text is ignored without an error. The range replaced
  // below starts and ends on the same line, so the break after it stays.
  if (Index < 0 || Index >= FSource->LineCount()) return;
  FSource->Replace({0, Index}, {FSource->LineLength(Index), Index}, Text);
}

// ---- The status bar

void TTextWindow::UpdateStatusBar() {
  TServerEditorForm::UpdateStatusBar();
  // csPositionChanged is passed to have the caret field written, which UpdateStatus otherwise
  // leaves alone; the mode field is written on each call that gets through.
  UpdateStatus(FActivePane, {csPositionChanged, csOverwriteChanged});
}

void TTextWindow::SourceChanged(TObject* Pane, TEasyEditSourceStates States) {
  // Both panes watch the same source, so one change can be reported by each of them. Heeding the
  // active pane alone handles it once.
  if (Pane != FActivePane) return;
  // The flag follows every change of the modified state, whether the document is in front or not.
  if (States.Contains(csModifiedChanged)) TextChangedSinceLoad = true;
  UpdateStatus(FActivePane, States);
  // The line a run failed on is marked until the text changes: the mark may no longer be true.
  if (States.Contains(csEdit)) ClearErrorLineMark(FActivePane);
  // After an edit the stored lines and columns may no longer fit the text, so all kinds go. A mere
  // caret move takes only the selection: of hkDim | hkSelect, 3, the dimming, 1, remains together
  // with its areas.
  if (States.Contains(csEdit)) RemoveObjectHighlights(hkDim | hkSelect | hkGraph);
  else if (States.Contains(csPositionChanged)) RemoveObjectHighlights(hkSelect);
}

bool TTextWindow::Modified() const {
  // A script form's document is modified by the designer too, without a change of its text.
  LongBool Result = 0;
  // The document's answer counts only when its call succeeds. Without a document, or after a
  // failed call, the source's own flag decides.
  if (Document && SUCCEEDED(Document->GetModified(&Result))) return Result != 0;
  return FSource->Modified();
}

void TTextWindow::UpdateStatus(TTextView* Pane, TEasyEditSourceStates States) {
  // The status bar belongs to the host, so a window whose document is not in the current view must
  // not write to it. With no test installed nothing is written either.
  if (!Pane || !CurrentDocumentTest || !CurrentDocumentTest()) return;
  TEasyEditSource* S = Pane->EditSource();
  // An edit moves the caret without a move of its own (a deletion before it).
  if (States.Contains(csPositionChanged) || States.Contains(csEdit) || States.Contains(csSelectionChanged)) {
    const TPoint C = S->Caret();
    // The caret is zero-based and the display one-based with the line first: a caret at X 4, Y 0
    // shows as "1: 5".
    SetStatusBarState(1, Utf8ToWide(IntToStr(C.Y + 1) + ": " + IntToStr(C.X + 1)));
  }
  AnsiString Mode = EditorOverwriteMode() ? "Overwrite" : "Insert";
  if (S->ReadOnly()) Mode += ", Read Only";
  else if (Modified()) Mode += ", Modified";
  SetStatusBarState(2, Utf8ToWide(Mode));
  if (States.Contains(csModifiedChanged)) BroadcastVerbsChanged();
}

// ---- Commands

void TTextWindow::RunCommand(TEditorCommand Command) {
  if (FActivePane) FActivePane->ExecuteCommand(Command);
}

void TTextWindow::Undo() {
  InitProcess();
  // Pairs ResetProcess with the InitProcess above, also when the undo raises. Redo does the same.
  TScopeExit Done([] { ResetProcess(); });
  FSource->Undo();
}

void TTextWindow::Redo() {
  InitProcess();
  TScopeExit Done([] { ResetProcess(); });
  FSource->Redo();
}

void TTextWindow::ToggleAutoIndent() {
  // The preferences are not held by the window: P refers to the shared object, so the switch is
  // not private to this editor.
  TTextEditorPreferences& P = EditorPreferences();
  P.AutoIndentMode = !P.AutoIndentMode;
}

void TTextWindow::ToggleInsertMode() {
  TTextEditorPreferences& P = EditorPreferences();
  P.InsertMode = !P.InsertMode;
}

void TTextWindow::InsertText(std::string_view Text) {
  if (Text.empty() || FSource->ReadOnly()) return;
  FSource->SetCaret(FSource->Insert(FSource->Caret(), Text));
}

void TTextWindow::ShowCodeTemplates() {
  FocusActivePane();
  AnsiString Prefix;
  // Only a stream selection becomes the prefix; with another kind of selection, or none, the
  // prefix stays empty.
  if (FSource->SelKind() == selStream) Prefix = FSource->SelText();
  if (FActivePane) FActivePane->ShowCodeTemplates(Prefix);
}

void TTextWindow::PrintText() {
  if (FActivePane) FActivePane->PrintText(PrintTitle);
}

bool TTextWindow::ShowPrintDialog() { return FActivePane && FActivePane->Print(PrintTitle); }

void TTextWindow::ToggleBookmark(Integer Number) {
  TPoint P;
  if (FSource->GetBookmark(Number, P) && P.Y == FSource->Caret().Y) FSource->ClearBookmark(Number);
  else FSource->SetBookmark(Number, FSource->Caret());
  FocusActivePane();
}

void TTextWindow::GotoBookmark(Integer Number) {
  TPoint P;
  // A number without a bookmark leaves the caret where it is, though the pane still gets the
  // focus.
  if (FSource->GetBookmark(Number, P)) {
    FSource->SetCaret(P);
    if (FActivePane) FActivePane->MakeCaretVisible();
  }
  FocusActivePane();
}

void TTextWindow::ClearBookmark(Integer Number) {
  FSource->ClearBookmark(Number);
  FocusActivePane();
}

void TTextWindow::SetSplitMode(Byte Mode) {
  // Values other than 1 and 2 mean no split, so setting 7 reads back as 0 from GetSplitMode.
  SplitPanel->SetSplitting(Mode == 1 ? xskHorizontal : Mode == 2 ? xskVertical : xskNone);
}

Byte TTextWindow::GetSplitMode() const {
  switch (SplitPanel->Splitting()) {
    case xskHorizontal: return 1;
    case xskVertical: return 2;
    default: return 0;
  }
}

void TTextWindow::RemoveObjectHighlights(Byte Kinds) {
  // SourceChanged comes here on edits and caret moves, so leaving early without highlights spares
  // both panes a needless repaint.
  if (!FHighlightKinds) return;
  FHighlightKinds = Byte(FHighlightKinds & ~Kinds);
  // All kinds draw from the same areas, which therefore stay until the last kind is gone.
  // FCurrentArea is an index into them and has to be reset with them.
  if (!FHighlightKinds) {
    FAreas.clear();
    FCurrentArea = -1;
  }
  FFirstPane->Invalidate();
  FSecondPane->Invalidate();
}

// Switches kinds on for the areas already stored and adds no area of its own; HighlightAreas is
// what fills them.
void TTextWindow::AddObjectHighlights(Byte Kinds) {
  FHighlightKinds = Byte(FHighlightKinds | Kinds);
  FFirstPane->Invalidate();
  FSecondPane->Invalidate();
}

void TTextWindow::FadeControlButtonClick(TObject*) { ShowFader(this); }

void TTextWindow::ClearHighlightsAndSelection() {
  RemoveObjectHighlights(hkDim | hkSelect | hkGraph);
  FSource->ClearSelection();
}

void TTextWindow::ClearFilterButtonClick(TObject*) { ClearHighlightsAndSelection(); }

}  // namespace qw
