// One editor pane of the text editor: the editor control with the module's gutter marks of the
// debugger (named line styles), its own copy of the editor preferences, which it applies, bracket
// matching through the source's brackets manager, the delayed text-changed event, commenting,
// outlines and the pane's side of languages (syntax scheme and code templates). Every editor
// window holds two of them on one shared source.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "components/editor/EasyEdit.h"

namespace qw {

class TTextEditorPreferences;
class TTextSource;
class TTimer;

/// The text of the pane changed in the lines First..Last (after a pause).
QW_EVENT(TTextChangedEvent, void(TObject* Sender, Integer FirstChangedLine, Integer LastChangedLine),
         "procedure(Sender: TObject; FirstChangedLine, LastChangedLine: Integer) of object");
/// A click in the gutter beside line Line (which may lie past the last line).
QW_EVENT(TGutterClickEvent, void(TObject* Sender, Integer Line, TShiftState Shift),
         "procedure(Sender: TObject; Line: Integer; Shift: TShiftState) of object");

/// The names of the gutter line styles, in display priority (a line shows the first it carries).
inline constexpr const char* cErrorLineStyle = "Error line";
inline constexpr const char* cExecutionPointStyle = "ExecutionPoint";
inline constexpr const char* cExecutionBreakpointStyle = "ExecutionPoint Breakpoint";
inline constexpr const char* cExecutionDisabledBreakpointStyle = "ExecutionPoint Breakpoint Disabled";
inline constexpr const char* cBreakpointStyle = "BreakPoint";
inline constexpr const char* cDisabledBreakpointStyle = "Disabled breakpoint";
inline constexpr const char* cInvalidBreakpointStyle = "Invalid breakpoint";
inline constexpr const char* cCodePointStyle = "CodePoint";

class TTextView;

/// The characters that stand for the formatting marks the pane paints.
class TSpecialSymbols : public TPersistent {
  QW_CLASS(TSpecialSymbols, TPersistent)
public:
  explicit TSpecialSymbols(TTextView* Owner = nullptr) : FOwner(Owner) {}
  void Assign(TPersistent* Source) override;
  char EOLString() const { return FSymbols[0]; }
  char EOFString() const { return FSymbols[1]; }
  char SpaceChar() const { return FSymbols[2]; }
  char TabChar() const { return FSymbols[3]; }
  void SetEOLString(char Value) { Set(0, Value); }
  void SetEOFString(char Value) { Set(1, Value); }
  void SetSpaceChar(char Value) { Set(2, Value); }
  void SetTabChar(char Value) { Set(3, Value); }

private:
  void Set(size_t Index, char Value);
  void Changed();
  TTextView* FOwner;
  char FSymbols[4] = {char(182), char(167), char(183), char(187)};
};

/// The parser's default attribute and the scheme's fonts take the colours of the elements they
/// stand for (numbers, strings, comments, keywords, ...).
void ApplyColorsToSyntaxScheme(TEasySyntaxParser* Parser, const TEditorElementStyles& Styles);

/// The parameter string that hands a search of the global search settings to find or replace in
/// files (the pane's selection decides SearchSelected); ShowDialog asks the user first.
AnsiString FindReplInFilesRequest(bool Replace, bool HasSelection, bool ShowDialog = false);

class TTextView : public TEasyEdit {
  QW_CLASS(TTextView, TEasyEdit)
public:
  explicit TTextView(TComponent* AOwner);
  ~TTextView() override;

  /// Called after a typed character while the smart-indent typing flag is set; nothing here.
  virtual void HandleSmartIndent(char Key) { (void)Key; }
  /// A typed bracket found its partner (Position: the earlier of the two); nothing here.
  virtual void BracketMarked(TPoint Position) { (void)Position; }
  virtual TClass GetPreferencesClass() const;
  /// Put in front of the word at the caret when it is a directive; empty here.
  virtual AnsiString GetDirectivePrefix() { return {}; }
  /// Whether keys and the context menu go to the host.
  virtual bool UseHostShortcuts() { return true; }

  TClass GetEditSourceClass() const override;
  TClass GetCodeTemplatesClass() const override;
  char GetSpecialSymbol(Integer Kind) override;
  bool GetSearchDialog(Integer Kind, TCustomForm*& Dialog) override;
  void InitKeyBindings() override;
  void ExecuteUserCommand(Word Command) override;
  void UpdateBracketMatch() override;
  bool SelectBracketBlock() override;
  void SourceStateChanged(TEasyEditSourceStates States) override;
  void KeyPress(WideChar& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  /// The pane's OnContextPopup: the caret goes to the clicked point, then the host's text menu.
  void ContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
  /// Hands the global search settings to find or replace in files.
  void FindInFiles() override;
  void ReplaceInFiles() override;
  /// The declaration of the identifier at the caret (Direction 0 or 1, as the symbol
  /// information understands it); a declaration in the pane's own file is shown at once.
  void JumpToDeclaration(Integer Direction);
  TSpecialSymbols& SpecialSymbols() { return *FSpecialSymbols; }
  /// The right button is down and drags the text.
  bool RightDragActive() const { return FRightDrag; }

  /// The pane's source as the module's source (nil when another kind is shown).
  TTextSource* TextSource() const;
  /// The pane's own copy of the editor preferences (of the class GetPreferencesClass names).
  TTextEditorPreferences& Preferences();
  /// Takes a copy of Preferences and applies it.
  void AssignPreferences(const TTextEditorPreferences& Preferences);
  /// Applies the pane's preferences to the control: options, font, colours, print options,
  /// line break, tab stops, key map and the overwrite mode.
  virtual void ApplyPreferencesToView();
  /// The gutter line styles take the colours of the scheme's mark elements.
  void ApplyLineStyleColors(std::string_view SchemeName);
  /// Loads the language's syntax scheme into Parser and gives it the preferences' colours.
  void PrepareSyntaxParser(TEasySyntaxParser* Parser);
  /// The language's code templates, or none.
  void LoadCodeTemplates();
  /// The language of the pane's extension and file name; empty when none.
  AnsiString GetLanguageName();
  /// The language set-up and the syntax editor (true when the user changed something).
  virtual bool ShowLanguageSetup();
  virtual bool EditLanguageSyntax();
  /// The word at the caret; a directive gets GetDirectivePrefix in front.
  AnsiString GetWordAtCaret();
  /// Puts the source's comment string in front of the selected lines (or the caret line), or
  /// takes it away where a line starts with it.
  void CommentOutLines();
  void UncommentLines();
  void CollapseViewOutlines();
  void ExpandViewOutlines();
  /// Repeats the last search forward, as a find, with no message when nothing is found.
  void SearchAgainSilently();
  /// Prints through the print dialog (true when the user confirmed it), and prints at once.
  virtual bool Print(const AnsiString& Title);
  virtual void PrintText(const AnsiString& Title);
  /// The last Print printed already: its dialog was closed with the Print button.
  bool PrintedByDialog() const { return FPrintedByDialog; }

  /// Highlight rectangles and mode, kept for the object highlights.
  void AddHighlightRect(Integer Left, Integer Top, Integer Right, Integer Bottom);
  const std::vector<TRect>& HighlightRects() const { return FHighlightRects; }
  void SetHighlightMode(Byte Mode);
  Byte HighlightMode() const { return FHighlightMode; }

  /// Bit 0: the smart-indent hook on typing; bit 1: bracket marks on typing.
  Byte TypingFlags = 3;
  /// The extension that selects the language (without its dot), and the document's file name.
  AnsiString Extension;
  AnsiString FileName;
  TTextChangedEvent OnTextChanged;
  TGutterClickEvent OnGutterClick;
  /// The text-changed pause has passed: OnTextChanged fires for the lines changed so far.
  void TextChangedTimer(TObject* Sender);

private:
  void SetupView();
  /// Offers a key to the host's shortcuts; true when the host took it.
  bool OfferKeyToHost(Word Key, bool Alt, bool Shift, bool Ctrl);
  void EndRightDrag();
  void WMSysKeyDown(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);
  void WMMButtonDown(TMessage& Message);
  void CreateLineStyles();
  void MarkBracketOnTyping(char Key);

  std::unique_ptr<TTextEditorPreferences> FPreferences;
  std::unique_ptr<TSpecialSymbols> FSpecialSymbols;
  bool FKeyTaken = false;
  bool FInSysKey = false;  // the control handles a system key the host did not take
  bool FRightDrag = false, FRightDragScrolled = false;
  TPoint FRightDragPoint;
  std::vector<TRect> FHighlightRects;
  Byte FHighlightMode = 0;
  TTimer* FTextChangedTimer = nullptr;  // owned as a component, made on first use
  bool FInTextChanged = false;
  Integer FFirstChangedLine = 2147483647;
  Integer FLastChangedLine = -1;
  bool FBracketMarked = false;
  bool FPrintedByDialog = false;
};

/// The language dialogs a pane opens, installed by the units that provide them (nil: none).
struct TLanguageDialogs {
  /// The language set-up with the language of Extension chosen; true when it was applied.
  std::function<bool(TTextView* Pane, const AnsiString& Extension)> ShowLanguageSetup;
  /// Edits a syntax scheme file; true when the user confirmed (the file Name is saved to Target).
  std::function<bool(TTextView* Pane, const AnsiString& SchemeFile, const AnsiString& UserFile)> EditSyntaxScheme;
};
TLanguageDialogs& LanguageDialogs();

// ---- Gutter marks. Line is a zero-based line of the pane's source (both panes of a window
// share it, so both show the marks).

bool IsValidLineIndex(TEasyEdit* Pane, Integer Line);
bool HasLineStyle(TEasyEdit* Pane, Integer Line, std::string_view Name);
void AddLineStyle(TEasyEdit* Pane, std::string_view Name, Integer Line);
void RemoveLineStyle(TEasyEdit* Pane, std::string_view Name, Integer Line);
bool HasBreakpointMark(TEasyEdit* Pane, Integer Line);
bool HasDisabledBreakpointMark(TEasyEdit* Pane, Integer Line);
bool HasErrorLineMark(TEasyEdit* Pane, Integer Line);
/// Any of the three execution-point styles.
bool HasExecutionPointMark(TEasyEdit* Pane, Integer Line);
void AddBreakpointLineStyle(TEasyEdit* Pane, Integer Line);
void SetEnabledBreakpointMark(TEasyEdit* Pane, Integer Line);
void SetDisabledBreakpointMark(TEasyEdit* Pane, Integer Line);
void SetPlainBreakpointMark(TEasyEdit* Pane, Integer Line);
void SetInvalidBreakpointMark(TEasyEdit* Pane, Integer Line);
void ClearBreakpointMarks(TEasyEdit* Pane, Integer Line);
void ClearAllBreakpointMarks(TEasyEdit* Pane);
void ToggleBreakpointMark(TEasyEdit* Pane, Integer Line);
/// Moves the execution point to the line (its style follows the line's breakpoint) and brings
/// the line into view with the caret at its start.
void SetExecutionPointMark(TEasyEdit* Pane, Integer Line);
void ClearExecutionPointMark(TEasyEdit* Pane);
void SetErrorLineMark(TEasyEdit* Pane, Integer Line);
void ClearErrorLineMark(TEasyEdit* Pane);
void AddCodePointMark(TEasyEdit* Pane, Integer Line);
void ClearCodePointMarks(TEasyEdit* Pane);

}  // namespace qw
