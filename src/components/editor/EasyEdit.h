// The editor control: a view of an editor source with a gutter (line numbers, line-style images,
// bookmarks, outline buttons, change marks) and the text with its styles, selection, caret,
// current-line, bracket and search highlights, painted through the window system's GDI. It turns
// keys and the mouse into commands, scrolls, drags text, shows hints and the completion list for
// code insight, and prints. The implementation is split by concern: EditView.cpp (set-up,
// geometry, scrolling, source events), EditPaint.cpp, EditInput.cpp, EditCommands.cpp,
// EditHints.cpp and EditPrint.cpp.
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "components/editor/EditSource.h"
#include "components/editor/ElementStyles.h"
#include "components/editor/KeyMap.h"
#include "ui/Controls.h"

namespace qw {

class TEasySyntaxParser;
class TEasyCodeTemplates;
class TEasyCodeTemplate;
class TCustomImageList;
class TCustomForm;
class TEasyHintWindow;
class TEasyCompletionPopup;
class TEasyPrintSettings;
namespace ed {
struct TLineLayout;
class TLayoutCache;
}  // namespace ed

QW_ENUM(TEasyEditOption, eoDoubleClickLine, eoBlockCaretInOverwrite, eoEnableDragging, eoShowSpecialSymbols,
        eoHighlightBrackets, eoWrapAtMargin, eoShowMargin, eoPersistentBlocks, eoOverwriteBlocks, eoFindTextAtCursor,
        eoSelectFoundText, eoDblClickBetweenBrackets, eoPaintGutter, eoLineStyleBeyondEol, eoThumbTracking,
        eoHighlightCurrentLine, eoKeepSelectionType, eoWantTabs, eoWantReturns)
QW_SET(TEasyEditOptions, TEasyEditOption)
/// The second flag set: find the selected text on Find Next, paint change marks, advanced block
/// editing, smart Home key.
inline constexpr Byte ef2FindTextUsingSelected = 1, ef2PaintLineModificators = 2, ef2AdvancedBlocks = 4,
                      ef2SmartHome = 8;
QW_ENUM(TCollapseOption, coPaintLines, coButtonsOnGutter, coPaintCollapsedButtons, coShowCollapsedHints)
QW_SET(TCollapseOptions, TCollapseOption)
/// Which selections keys and the mouse make: stream only, column only, or both (Alt for columns).
QW_ENUM(TBlockMode, bmStream, bmColumn, bmBoth)
QW_ENUM(TPopupWindowPosition, pwpBelow, pwpAbove)
/// The steps of painting a hint, which OnCalcSize and OnCustomPaint of the hint window see.
QW_ENUM(THintStep, hsBefore, hsBeforeLine, hsAfterLine, hsAfter)
/// The stages of painting a view that OnCustomDraw sees.
QW_ENUM(TCustomDrawStage, cdsBeforePaint, cdsPiece, cdsAfterPaint)
QW_ENUM(TEasyScrollBars, esbNone, esbHorizontal, esbVertical, esbBoth)

/// How the lines that carry a line style look, and the image their gutter shows.
struct TEasyLineStyle {
  AnsiString Name;
  TColor TextColor = clWindowText;
  TColor BackColor = clWindow;
  bool IgnoreColors = false;  // only the gutter image shows
  Integer ImageIndex = -1;    // in GutterImages; -1: a drawn mark in BackColor
};

/// Answers the text of a hover hint just before it shows (code insight's evaluator).
struct IGetHintText : IInterface {
  static constexpr GUID IID{"{661F160D-6D3B-4D80-B629-26C7C4361979}"};
  virtual HRESULT GetHintText(const AnsiString& Expression, AnsiString* Text) = 0;
};

/// A hover-hint request, filled for every mouse move over the text.
struct TPopupHintDesc {
  TPoint Pos{-1, -1};
  AnsiString Text;
  ComPtr<IGetHintText> Evaluator;
  bool UseEditorFont = false;
  bool AutoHide = false;
  bool KeepWhileHovered = false;
};

QW_EVENT(TSourceChangedEvent, void(TObject* Sender, TEasyEditSourceStates State),
         "procedure(Sender: TObject; State: TEasyEditSourceStates) of object");
QW_EVENT(TAutoCompleteEvent, void(TObject* Sender, TStrings* Strings, WideChar AKey, bool& AllowPopup),
         "procedure(Sender: TObject; Strings: TStrings; AKey: Char; var AllowPopup: Boolean) of object");
QW_EVENT(TBeforeInsertPopupEvent, void(TObject* Sender, AnsiString& S),
         "procedure(Sender: TObject; var s: string) of object");
QW_EVENT(TFindStringInPopupEvent,
         void(TObject* Sender, TStrings* Strings, const AnsiString& S, Integer& Index, bool& Handled),
         "procedure(Sender: TObject; Strings: TStrings; const s: string; var Index: Integer; var Handled: Boolean) of "
         "object");
QW_EVENT(TAllowHideHintEvent, void(TObject* Sender, bool& AllowHide),
         "procedure(Sender: TObject; var AllowHide: Boolean) of object");
QW_EVENT(TEditSetCursorEvent, void(TObject* Sender, bool& Handled),
         "procedure(Sender: TObject; var Handled: Boolean) of object");
QW_EVENT(TMouseDownExEvent,
         void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y, bool& Handled),
         "procedure(Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer; var Handled: Boolean) of "
         "object");
QW_EVENT(TPopupDelimiterEvent, void(TObject* Sender, WideChar Ch, bool& IsDelimiter),
         "procedure(Sender: TObject; Ch: Char; var IsDelimiter: Boolean) of object");
/// Whether a new text piece starts at column Col of a line.
QW_EVENT(TSplitDrawEvent, void(TObject* Sender, Integer Line, Integer Col, bool& Split),
         "procedure(Sender: TObject; Line, Col: Integer; var Split: Boolean) of object");
/// Before the view paints (cdsBeforePaint), each piece of text (cdsPiece: Line and Col where it
/// starts; its colours may change) and after it painted (cdsAfterPaint).
QW_EVENT(TCustomDrawEvent,
         void(TObject* Sender, TCanvas* Canvas, TCustomDrawStage Stage, Integer Line, Integer Col, TColor& TextColor,
              TColor& BackColor),
         "procedure(Sender: TObject; Canvas: TCanvas; Stage: TCustomDrawStage; Line, Col: Integer; var TextColor, "
         "BackColor: TColor) of object");
/// A hint handler: Kind 0 (may a hint show at HintInfo.Pos), 1 (it is about to show), 2 (it hides).
QW_EVENT(THintHandler, void(TObject* Sender, Integer Kind, bool& Handled, TPopupHintDesc& HintInfo),
         "procedure(Sender: TObject; Kind: Integer; var Handled: Boolean; var HintInfo: TPopupHintDesc) of object");

class TEasyEdit : public TCustomControl, private IEditSourceWatcher {
  QW_CLASS(TEasyEdit, TCustomControl)
public:
  explicit TEasyEdit(TComponent* AOwner);
  ~TEasyEdit() override;

  // ---- Source, parser, templates
  /// The source shown: the view's own unless another one was set.
  TEasyEditSource* EditSource() const { return FSource; }
  /// Shows another source (nil: the view's own again). Views sharing a source share the text,
  /// the caret, the selection and the marks; each keeps its own scroll position.
  void SetEditSource(TEasyEditSource* Value);
  /// The class of the view's own source.
  virtual TClass GetEditSourceClass() const;
  TStrings* Lines() const { return FSource->Lines(); }
  TEasySyntaxParser* Parser() const { return FSource->Parser(); }
  void SetParser(TEasySyntaxParser* Value) { FSource->SetParser(Value); }
  TEasyCodeTemplates* CodeTemplates();
  virtual TClass GetCodeTemplatesClass() const;
  bool ReadOnly() const { return FSource->ReadOnly(); }
  void SetReadOnly(bool Value) { FSource->SetReadOnly(Value); }

  // ---- Options
  TEasyEditOptions Options() const { return FOptions; }
  void SetOptions(TEasyEditOptions Value);
  Byte Flags2() const { return FFlags2; }
  void SetFlags2(Byte Value);
  TCollapseOptions CollapseOptions() const { return FCollapseOptions; }
  void SetCollapseOptions(TCollapseOptions Value);
  TBlockMode BlockMode = bmBoth;
  TEasyScrollBars ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TEasyScrollBars Value);
  /// The right margin's column and the maximum horizontal scroll, in character cells.
  Integer MarginPos() const { return FMarginPos; }
  void SetMarginPos(Integer Value);
  Integer MaxScrollWidth = 1024;
  Integer BlockIndent = 2;
  /// Lines are stored wrapped in no case; the flags are kept for the settings that name them.
  bool WordWrap = false;
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool Value);
  bool LineNumbersOnGutter() const { return FNumbersOnGutter; }
  void SetLineNumbersOnGutter(bool Value);
  /// Numbers on every line (otherwise every tenth line and the caret line).
  bool AllLineNumbers() const { return FAllNumbers; }
  void SetAllLineNumbers(bool Value);
  Integer LineNumberStart = 1;
  TEditColors& Colors() { return FColors; }
  /// The gutter's background and its dividing line.
  TColor GutterColor = clBtnFace;
  TColor GutterLineColor = clBtnShadow;
  TCustomImageList* GutterImages() const { return FGutterImages; }
  void SetGutterImages(TCustomImageList* Value);
  void SetKeyMapping(std::string_view Name);
  const AnsiString& KeyMapping() const { return FKeyMapping; }
  TEasyKeyMap& KeyMap() { return FKeyMap; }
  /// Milliseconds from a typed printable character to OnAutoComplete.
  Integer AutoCompletePause = 500;
  /// The element style index that each kind of temporary highlight uses.
  Integer LinkStyle = etUrl;

  // ---- Line styles (marks of whole lines; the first in the list wins)
  Integer AddLineStyle(const TEasyLineStyle& Style);
  /// Adds a line style whose gutter image is a bitmap file, centred in an image of the gutter
  /// list's size with the bitmap's bottom-left colour transparent. A bitmap that is missing or
  /// cannot be read leaves the style without an image: its mark is drawn instead.
  Integer AddLineStyleWithBitmap(TEasyLineStyle Style, std::string_view BitmapFile);
  Integer LineStyleCount() const { return Integer(FLineStyles.size()); }
  TEasyLineStyle& LineStyle(Integer Index) { return FLineStyles[size_t(Index)]; }
  /// The index of a line style by name (letter case ignored), or -1.
  Integer FindLineStyle(std::string_view Name) const;

  // ---- Geometry
  Integer LineHeight();
  Integer CharWidth();
  Integer GutterWidth();
  /// Where the text area starts in the client area.
  Integer TextLeft();
  /// The first row shown, and the line it shows.
  Integer TopRow() const { return FTopRow; }
  void SetTopRow(Integer Row);
  Integer TopLine() const;
  void SetTopLine(Integer Line);
  /// The first visible column in pixels of text (horizontal scroll).
  Integer LeftPixel() const { return FLeftPixel; }
  void SetLeftPixel(Integer Value);
  Integer FirstVisibleColumn();
  /// Rows that fit wholly, and the lines shown (the last may be partly visible).
  Integer VisibleRows();
  Integer LastVisibleLine();
  /// Rows of the text (hidden lines of collapsed outlines do not count).
  Integer RowCount() const;
  Integer RowOfLine(Integer Line) const;
  Integer LineOfRow(Integer Row) const;
  /// The lowest row the caret may reach: the last line's, or with soBeyondEof the last row shown
  /// when the last line is scrolled to the top.
  Integer LastCaretRow();
  /// The client point of a text position (top-left of its character cell).
  TPoint TextToClient(TPoint Pos);
  /// The client rectangle of the character at a text position.
  TRect CharRect(TPoint Pos);
  /// The text position under a client point; Clip keeps it inside the lines shown.
  TPoint ClientToText(TPoint Client, bool Clip = true);
  /// Scrolls so that the caret shows; Center puts its line in the middle when it was not shown.
  void MakeCaretVisible(bool Center = false);
  void ScrollLines(Integer Delta);
  bool IsLineShown(Integer Line);

  // ---- Commands and editing
  void ExecuteCommand(Word Command);
  /// Commands from ecUserCommand on, bound in the key map by an owner.
  virtual void ExecuteUserCommand(Word Command) { (void)Command; }
  /// Builds the key map: the named map; descendants add or remove bindings.
  virtual void InitKeyBindings();
  /// Types a character at the caret (the selection goes first; overwrite mode replaces).
  void TypeText(std::string_view Text);
  /// Deletes the selected text.
  void ClearSelection() { FSource->DeleteSelection(); }
  bool HasSelection() const { return FSource->HasSelection(); }
  AnsiString SelText() const { return FSource->SelText(); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  /// Inserts a code template at the caret (the word before the caret was its name: it goes).
  void InsertTemplate(const TEasyCodeTemplate& Template, bool ReplaceWord);
  /// Offers the code templates whose names start with Prefix; one alone is inserted at once.
  void ShowCodeTemplates(const AnsiString& Prefix);
  /// The character of a formatting mark: 0 space, 1 tab, 2 end of line, 3 end of file.
  virtual char GetSpecialSymbol(Integer Kind);

  // ---- Search
  /// Runs the search the settings describe (forward or backward, from the caret or the whole
  /// scope, in the selection or the text); selects the match. False when nothing was found.
  bool FindText(TEasySearchSettings* Settings = nullptr);
  /// Replaces as the settings say (one match, or all of them as one undo step); answers the
  /// number of replacements.
  Integer ReplaceText(TEasySearchSettings* Settings = nullptr);
  /// Repeats the last search (Backward reverses it).
  bool FindAgain(bool Backward);
  /// The search dialogs: Kind 0 find, 1 replace. The base uses the classes registered with
  /// SetSearchDialogClasses and answers false when there is none.
  virtual bool GetSearchDialog(Integer Kind, TCustomForm*& Dialog);
  /// Shows the search dialog (Kind 0 find, 1 replace) and runs the search it was closed for. The
  /// dialog hears the command it opens for first (message cSearchDialogSetup, the code in
  /// LParam), and answers the one to run (cSearchDialogCommand, LParam points to the byte that
  /// takes the code): a search in the text, or one in files (FindInFiles, ReplaceInFiles).
  void ShowSearchDialog(Integer Kind);
  /// Find or replace in files with the global search settings; nothing in the base.
  virtual void FindInFiles() {}
  virtual void ReplaceInFiles() {}
  /// Asks before each replacement when the settings want it (the base asks with a message box).
  virtual Integer AskReplace(TPoint Pos, Integer Length);

  // ---- Temporary highlights, bracket marks
  /// Highlights Length characters from Pos with an element style (the link style for links).
  void AddHighlight(TPoint Pos, Integer Length, Integer Element);
  /// Removes every temporary highlight (fires OnHighlightRemoved when there were some).
  void RemoveHighlights();
  bool HasHighlights() const { return !FHighlights.empty(); }
  void SetBracketMarks(TPoint Open, TPoint Close);
  TPoint BracketMark(Integer Index) const { return FBrackets[size_t(Index)]; }
  /// Called after every caret or selection change while bracket highlighting is on.
  virtual void UpdateBracketMatch();
  /// Double-click between brackets: select the block; false lets the word be selected.
  virtual bool SelectBracketBlock() { return false; }

  // ---- Hints and completion (code insight fills the handlers)
  void AddHintHandler(const THintHandler& Handler);
  void RemoveHintHandler(const THintHandler& Handler);
  /// Shows a hint at a screen point.
  void ShowHint(const AnsiString& Text, TPoint ScreenPos, bool UseEditorFont, bool AutoHide);
  void HideHint();
  bool HintShown() const;
  /// Replaces the text of the shown hint (measured again).
  void SetHintText(const AnsiString& Text);
  TEasyHintWindow* HintWindow();
  TEasyCompletionPopup* PopupWindow();
  /// Completion as if a key was typed: anchored at the start of the word before the caret and
  /// OnAutoComplete after AutoCompletePause with AKey (#0 for an explicit request).
  void StartCompletion(WideChar AKey = 0);
  /// The next character message is not typed.
  void SwallowNextChar() { FSwallowChar = true; }
  /// Runs a hover request at a client point now (what the mouse does after its pause).
  void HoverAt(TPoint Client);

  // ---- Printing
  /// The class library's printing goes through these settings (module-wide).
  static TEasyPrintSettings& PrintSettings();

  // ---- Events
  TSourceChangedEvent OnSourceChanged;
  TAutoCompleteEvent OnAutoComplete;
  TBeforeInsertPopupEvent OnBeforeInsertPopup;
  TFindStringInPopupEvent OnFindStringInPopup;
  TNotifyEvent OnHideHint;
  TAllowHideHintEvent OnAllowHideHintOnKeyPress;
  TNotifyEvent OnBeforeContextMenu;
  TNotifyEvent OnAfterContextMenu;
  TNotifyEvent OnHighlightRemoved;
  TEditSetCursorEvent OnSetCursor;
  TMouseDownExEvent OnMouseDownEx;
  TNotifyEvent OnScroll;
  TPopupDelimiterEvent OnPopupKeyIsDelimiter;
  TNotifyEvent OnPopupShowing;
  TNotifyEvent OnPopupClosed;
  TSplitDrawEvent OnSplitDraw;
  TCustomDrawEvent OnCustomDraw;

  // ---- The class library's protected interface, public for descendants and tests
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  /// The source's states changed (fires OnSourceChanged).
  virtual void SourceStateChanged(TEasyEditSourceStates States);
  /// Extra data that a drag of text carries (nil: none); the caller owns it.
  virtual TObject* CreateDragData() { return nullptr; }
  /// Repaints lines of the source in this view.
  void InvalidateLines(Integer First, Integer Last);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TEasyViewAccess;
  // IEditSourceWatcher
  void SourceChanged(TEasyEditSource* Source, const TSourceChange& Change) override;
  void SourceDestroyed(TEasyEditSource* Source) override;

  // EditView.cpp
  void UpdateScrollBars();
  void UpdateCaret();
  void FontChanged();
  void UpdateMetrics();
  const ed::TLineLayout& Layout(Integer Line);
  /// The X of a column from the text's left, reckoned in 64 bits and held within a window's
  /// coordinates.
  Integer XOfColumn(Integer Line, Integer Col);
  Integer ColumnOfX(Integer Line, Integer X);
  /// How far the text scrolls to the left at most.
  Integer MaxScrollPixels() const;
  void WMVScroll(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMHScroll(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMTimer(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  // EditPaint.cpp
  void PaintLine(HDC DC, Integer Row, Integer Y, const TRect& Clip);
  void PaintGutter(HDC DC, Integer Row, Integer Y);
  /// Underlines the error marks of a line inside Clip.
  void PaintErrorMarks(HDC DC, Integer Line, Integer Y, Integer Origin, const TRect& Clip);
  HFONT StyleFont(Byte FontStyle);
  void ReleaseFonts();
  // EditInput.cpp
  bool RunKey(Word Key, TShiftState Shift);
  void StartMouseSelect(TShiftState Shift, TPoint Pos, Integer Clicks);
  void ExtendMouseSelect(TPoint Client);
  bool GutterClick(Integer X, Integer Y);
  void DropText(TPoint At, bool Copy);
  // EditHints.cpp
  void HintMouseMove(TPoint Client);
  /// The error mark drawn under a client point, or nil.
  const TEditErrorMark* ErrorMarkAtPoint(TPoint Client);
  /// The error hint's mark is still where the hint was asked for, with the message shown.
  bool ErrorMarkShown() const;
  void HoverTimer();
  void CompletionTimer();
  void OpenCompletion(WideChar Key);
  void AcceptCompletion(WideChar Typed);
  void CloseCompletion();
  bool CompletionKey(Word Key);
  void DestroyHint();

  TEasyEditSource* FOwnSource = nullptr;
  TEasyEditSource* FSource = nullptr;
  std::unique_ptr<TEasyCodeTemplates> FTemplates;
  std::unique_ptr<ed::TLayoutCache> FLayouts;
  TEasyEditOptions FOptions;
  Byte FFlags2 = 0;
  TCollapseOptions FCollapseOptions;
  TEasyScrollBars FScrollBars = esbBoth;
  Integer FMarginPos = 80;
  bool FShowLineNumbers = false, FNumbersOnGutter = false, FAllNumbers = false;
  TEditColors FColors;
  TCustomImageList* FGutterImages = nullptr;
  AnsiString FKeyMapping = "Default";
  TEasyKeyMap FKeyMap;
  TKeyStroke FPendingStroke;  // the first of two strokes
  std::vector<TEasyLineStyle> FLineStyles;

  // Geometry and fonts
  Integer FLineHeight = 16, FCharWidth = 8, FAscent = 12;
  bool FMonospace = true;
  Integer FTopRow = 0, FLeftPixel = 0;
  HFONT FFonts[8] = {};
  Integer FStylesVersion = -1;

  // Input state
  Integer FDesiredX = -1;     // the pixel column vertical motions keep; -1: the caret's
  TPoint FDesiredAt{-1, -1};  // the caret FDesiredX belongs to (a caret moved since forgets it)
  bool FSelecting = false;    // the left button extends the selection
  TSelKind FMouseKind = selStream;
  Integer FClickCount = 0;  // 1, 2 (word), 3 (line)
  TPoint FWordAnchorStart, FWordAnchorEnd;
  DWORD FLastClickTime = 0;
  TPoint FLastClickPos;
  bool FDragPending = false, FDragging = false;
  TPoint FDragStart;
  TPoint FDropPos{-1, -1};
  std::unique_ptr<TObject> FDragData;
  bool FSwallowChar = false;
  bool FCaretCreated = false;

  // Highlights
  struct THighlight {
    TPoint Pos;
    Integer Length;
    Integer Element;
  };
  std::vector<THighlight> FHighlights;
  TPoint FBrackets[2] = {{-1, -1}, {-1, -1}};
  struct TFoundMatch {
    TPoint Pos{-1, -1};
    Integer Length = 0;
  } FFound;

  // Hints and completion
  std::vector<THintHandler> FHintHandlers;
  TEasyHintWindow* FHint = nullptr;
  TEasyCompletionPopup* FPopup = nullptr;
  TPopupHintDesc FHintInfo;
  TPoint FHoverPos{-1, -1};
  bool FHoverPending = false;
  bool FErrorHint = false;  // the hover hint shows an error mark's message
  WideChar FCompletionKey = 0;
  TPoint FCompletionStart{-1, -1};
};

/// The find and replace dialog classes every editor offers (nil: none).
void SetSearchDialogClasses(TClass FindDialog, TClass ReplaceDialog);
/// The search dialogs' messages and the command codes they carry: find, replace, replace all,
/// find in files, replace in files and replace all in files.
inline constexpr UINT cSearchDialogSetup = 857, cSearchDialogCommand = 859;
inline constexpr Integer cmdSearchFind = 26, cmdSearchReplace = 27, cmdSearchReplaceAll = 70,
                         cmdSearchFindInFiles = 68, cmdSearchReplaceInFiles = 69, cmdSearchReplaceAllInFiles = 71;
/// The registered class of the find (Kind 0) or replace (1) dialog, or nil.
TClass SearchDialogClass(Integer Kind);

/// The hand cursor of the editor (links under Ctrl), registered with the screen's cursors.
inline constexpr TCursor crEasyHandPoint = 1001;

}  // namespace qw
