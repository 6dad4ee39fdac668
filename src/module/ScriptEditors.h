// The editor windows of script documents. Their class hooks choose the script source; the source
// keeps the host's breakpoints on their lines while lines are added and joined (the gutter marks
// move with the text in the editor itself). Instrument scripts are kept in an archive whose member
// "code" is the script; the window reads and rewrites only that member.
#pragma once

#include <span>
#include <vector>

#include "editor/TextSource.h"
#include "editor/TextView.h"
#include "editor/TextWindow.h"

namespace qw {

class TScriptDocument;

namespace crossinfo {
class TCrossInfo;
struct ICodeCollapsing;
struct IModuleInfo;
}  // namespace crossinfo

/// The highlighter of script panes: the foldable blocks come from the parsed unit.
class TScriptParser : public TKelvoSyntaxParser {
  QW_CLASS(TScriptParser, TKelvoSyntaxParser)
public:
  using TKelvoSyntaxParser::TKelvoSyntaxParser;
  ~TScriptParser() override;
  /// The code-insight language of the parser's file; nil when none handles it.
  crossinfo::TCrossInfo* GetCrossInfo() const;
  /// The blocks of CurrentLine from CodeCollapsing; 0 while there is none.
  Integer GetBlockStartCount() override;
  Integer GetBlockEndCount() override;
  /// The parsed unit's blocks while the panes fold by them; nil otherwise.
  ComPtr<crossinfo::ICodeCollapsing> CodeCollapsing;
};

/// The symbol kinds the highlighter colours, from 13, by the name of their editor style.
inline constexpr const char* cSymbolStyleNames[] = {"tfunction",         "tdefine",           "tsymbol",
                                                    "tfunctionhardware", "tfunctionexported", "tcodesymbolhardware"};

/// The highlighter of script panes: identifiers take the colour of the kind of symbol they name.
class TTextParser : public TScriptParser {
  QW_CLASS(TTextParser, TScriptParser)
public:
  explicit TTextParser(TComponent* AOwner);
  /// An identifier the unit or its language declares gets 128 + the symbol's kind as its style.
  void ClassifyToken(TObject* Sender, Integer TokenKind, Integer& Style, const AnsiString& TokenText);
  /// A classified identifier of kinds 13 to 18 is drawn in the editor style of its kind.
  void GetIdentifierFont(TObject* Sender, Integer Style, Byte& FontStyle, TColor& Color);
};

/// The source of script panes: remembers the first line its text changed on since changed lines
/// were last repainted (-1 while none).
class TScriptSource : public TTextSource {
  QW_CLASS(TScriptSource, TTextSource)
public:
  using TTextSource::TTextSource;
  Integer ChangedFromLine = -1;

protected:
  void SourceChangedHook(TObject* Sender, const TSourceChange& Change) override;
};

/// The source of script editor windows. Lines added move the host's breakpoints below them down;
/// lines that go take their breakpoints out of the host's list and move those below up. The
/// document ignores the host's notifications of these moves: its marks moved with the text. An
/// edit made of several changes (a selection replaced) counts as one: lines replaced by as many
/// keep their breakpoints. Each parse of the document's unit replaces the error marks with the
/// unit's compile errors.
class TScriptEditSource : public TScriptSource {
  QW_CLASS(TScriptEditSource, TScriptSource)
public:
  explicit TScriptEditSource(TComponent* AOwner);
  ~TScriptEditSource() override;
  /// The document that owns the window; nil until it is attached.
  TScriptDocument* Document = nullptr;
  /// Code insight parsed a unit: the errors of the document's own unit become its error marks.
  void UnitParsed(const AnsiString& FileName, crossinfo::IModuleInfo* Info);

protected:
  void SourceChangedHook(TObject* Sender, const TSourceChange& Change) override;

private:
  void ShiftBreakPoints(std::span<const TSourceChange> Changes);
  /// The line changes of the edit in progress (inside an update), told to the host at its end.
  std::vector<TSourceChange> FPendingLines;
};

/// What a drag of script text carries for the host: a process and its parameters as one
/// zero-terminated 8-bit string, in the clipboard format of the host's process launcher.
class TProcessLauncherHGlobalData : public TObject {
  QW_CLASS(TProcessLauncherHGlobalData, TObject)
public:
  static constexpr Word cClipboardFormat = 513;
  explicit TProcessLauncherHGlobalData(AnsiString AData) : Data(std::move(AData)) {}
  Word ClipboardFormat() const { return cClipboardFormat; }
  /// The bytes handed over: the characters and the zero after them.
  Integer DataSize() const { return Integer(Data.size()) + 1; }
  AnsiString Data;
};

/// The host process and parameters that run the selected text of the client's current view, when
/// it is a script document of a project the workspace knows: "ScriptingSystem:RunScript" when the
/// text names a procedure of the unit, else "ScriptingSystem:RunScriptText". False when anything
/// it needs is missing or nothing is selected.
bool BuildScriptDragCommand(AnsiString& Process, AnsiString& Parameters);

/// The pane of script windows: a drag of its text carries the command that runs it.
class TScriptView : public TTextView {
  QW_CLASS(TScriptView, TTextView)
public:
  using TTextView::TTextView;
  TObject* CreateDragData() override;
  TClass GetEditSourceClass() const override { return TScriptSource::StaticClass(); }
};

class TScriptWindow : public TTextWindow {
  QW_CLASS(TScriptWindow, TTextWindow)
public:
  using TTextWindow::TTextWindow;
};

class TCustomScriptEditor : public TScriptWindow {
  QW_CLASS(TCustomScriptEditor, TScriptWindow)
public:
  using TScriptWindow::TScriptWindow;
  TClass GetEditSourceClass() override { return TScriptEditSource::StaticClass(); }
  TClass GetViewClass() override { return TScriptView::StaticClass(); }
  TClass GetSyntaxParserClass(const AnsiString&) override { return TTextParser::StaticClass(); }
};

/// The window of every script document but instruments (its Document is the script document).
class TScriptEditor : public TCustomScriptEditor {
  QW_CLASS(TScriptEditor, TCustomScriptEditor)
public:
  using TCustomScriptEditor::TCustomScriptEditor;
};

/// The window of instrument scripts: Pascal-syntax units inside an archive.
class TInstrumentScriptEditor : public TScriptEditor {
  QW_CLASS(TInstrumentScriptEditor, TScriptEditor)
public:
  using TScriptEditor::TScriptEditor;
  /// Every instrument script is a Pascal-syntax unit to the editor and code insight.
  AnsiString MapFileName(const AnsiString&) override { return "pas"; }
  /// Reads the archive's member "code" (the text stays when there is none); false when the file
  /// does not exist.
  bool LoadFromFile(const AnsiString& FileName) override;
  /// Writes the text as the member "code" of the archive, keeping its other members. The members
  /// come from the file when it exists, else from the window's own file (a save under a new name);
  /// false, and nothing written, when neither exists. The new archive replaces the file in one
  /// step.
  bool SaveToFile(const AnsiString& Kind, const AnsiString& FileName) override;
};

}  // namespace qw
