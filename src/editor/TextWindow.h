// The editor window of a text document: one source shown by two panes in a split panel, the
// syntax parser of the file, loading and saving the file in its own format, the host's
// status bar, the editor commands on the active pane, and the parameter-string commands with the
// link protocol (TextWindowLink.cpp). The class hooks (source, pane and parser classes, the
// extension mapping) let the script editors make their own.
#pragma once

#include <functional>
#include <vector>

#include "base/TextFile.h"
#include "components/editor/EditorCommands.h"
#include "components/editor/SyntaxParser.h"
#include "editor/TextView.h"
#include "server/ServerImplementation.h"
#include "server/ServerImplementation_Views.h"

namespace qw {

namespace RT_Workspace {
struct IDMObject;
struct IDocument;
}  // namespace RT_Workspace

class TTextDocument;
class TTextEditorPreferences;
class TTextSource;
class TXPSplitPanel;
class TXPButton;
class TPanel;

/// The syntax parser of text windows: the editor colours of selections, search matches and the
/// disabled and read-only text come from the editor's global styles.
class TKelvoSyntaxParser : public TEasySyntaxParser {
  QW_CLASS(TKelvoSyntaxParser, TEasySyntaxParser)
public:
  explicit TKelvoSyntaxParser(TComponent* AOwner) : TEasySyntaxParser(AOwner) {}
  void GetEditColors(TEditColors& Colors, bool Flag) override;
};

/// The kinds of object highlight of a window.
inline constexpr Byte hkDim = 1, hkSelect = 2, hkGraph = 4;

/// Where a highlighted design object stands in the text: one-based column and line, and the
/// number of characters it covers.
struct THighlightedArea {
  Integer Column = 0, Line = 0, Length = 0;
  bool operator==(const THighlightedArea&) const = default;
};

/// Text dimmed toward the background by Level percent (each channel on its own).
TColor MaskBlend(TColor Text, TColor Background, Integer Level);

class TTextWindow : public TServerEditorForm {
  QW_CLASS(TTextWindow, TServerEditorForm)
public:
  explicit TTextWindow(TComponent* AOwner);
  ~TTextWindow() override;
  /// Builds the window through its class hooks, then the form's own creation.
  void AfterConstruction() override;

  // ---- Class hooks
  void UpdateStatusBar() override;
  /// Whether the document differs from its file: its text, or a script form's design.
  bool Modified() const;
  /// Gives a pane the window's handlers.
  virtual void AssignViewEvents(TTextView* Pane);
  virtual AnsiString MapFileName(const AnsiString& Extension) { return Extension; }
  virtual TClass GetEditSourceClass();
  virtual TClass GetSyntaxParserClass(const AnsiString& FileName);
  virtual TClass GetViewClass();
  /// Reads the file when it is a full path of an existing file (else the text stays) and
  /// remembers its format, then sets the parser up; true. A file whose format cannot be written
  /// back makes the text read-only. Only a regular file is read, without waiting on it; a read
  /// that fails raises.
  virtual bool LoadFromFile(const AnsiString& FileName);
  /// Writes the whole text (WriteFile) and clears the modified state.
  virtual bool SaveToFile(const AnsiString& Kind, const AnsiString& FileName);
  /// Writes the whole text to FileName in the format it was read in, replacing the file
  /// atomically (base/AtomicFile.h). Raises, leaving the file as it was, when the text cannot be
  /// written in that format or the file cannot be written.
  void WriteFile(const AnsiString& FileName);
  virtual void SaveToStream(TStream* Stream);
  virtual void LoadFromStream(TStream* Stream);
  virtual void InitPanes();
  /// The panes' source-changed handler (only the active pane's changes count).
  virtual void SourceChanged(TObject* Pane, TEasyEditSourceStates States);
  virtual void ToggleBookmark(Integer Number);
  virtual void GotoBookmark(Integer Number);
  virtual void ClearBookmark(Integer Number);

  // ---- The window
  TTextView* GetActiveView() const { return FActivePane; }
  /// The pane that received the focus becomes the active one.
  void SetActiveView(TObject* Pane);
  TTextView* FirstPane() const { return FFirstPane; }
  TTextView* SecondPane() const { return FSecondPane; }
  TTextSource* Source() const { return FSource; }
  TEasySyntaxParser* Parser() const { return FParser; }
  void InvalidateLines(Integer FirstLine, Integer LastLine);
  /// A new parser of the file's class for both panes, the extension, the preferences, the
  /// language's scheme and templates; the modified state is cleared.
  bool SetupSyntaxParser(const AnsiString& FileName);
  void ApplyEditorPreferences(const TTextEditorPreferences& Preferences);
  void SetupLanguage();
  /// Writes "Result" "True" into Params when the language's scheme was edited.
  void EditSyntax(TCommandBuffer Params);
  Integer GetLineCount() const;
  AnsiString GetLineText(Integer Index) const;
  void SetLineText(Integer Index, const AnsiString& Text);
  /// Gives the active pane the keyboard focus (when the window can take it).
  void FocusActivePane();

  // ---- Editor commands on the active pane
  void RunCommand(TEditorCommand Command);
  void Undo();
  void Redo();
  void ToggleAutoIndent();
  void ToggleInsertMode();
  void InsertText(std::string_view Text);
  void ShowCodeTemplates();
  void PrintText();
  bool ShowPrintDialog();
  /// 0 not split, 1 one above the other, 2 side by side.
  void SetSplitMode(Byte Mode);
  Byte GetSplitMode() const;
  /// Removes the object highlights of the kinds given; the areas go with the last kind.
  virtual void RemoveObjectHighlights(Byte Kinds);
  void AddObjectHighlights(Byte Kinds);
  Byte HighlightKinds() const { return FHighlightKinds; }
  /// "Clear": every object highlight goes and the selection is let go; the text stays as it is.
  void ClearHighlightsAndSelection();

  // ---- Design objects in the text (TextWindowHighlights.cpp)
  /// The areas of the document's registered objects (of this file, and buses), shown as Kind.
  void HighlightAreas(RT_ClientServerInterface::IHighlightedDocument* Document, Byte Kind);
  /// Brings the box of all registered objects into view, its top left corner last.
  void ZoomToObjects(RT_ClientServerInterface::IHighlightedDocument* Document);
  /// Lets the user point at an object with a crosshair; true with the object clicked.
  bool ChooseObjectGraphically(RT_ClientServerInterface::IHighlightedDocument* Document,
                               ComPtr<RT_Workspace::IDMObject>& Object);
  /// The object named by the active pane's selected text.
  bool ChooseObjectByProbe(RT_ClientServerInterface::IHighlightedDocument* Document,
                           ComPtr<RT_Workspace::IDMObject>& Object);
  /// The design document's object at a one-based column and line, or named so; nil for none.
  ComPtr<RT_Workspace::IDMObject> FindObjectAt(Integer Column, Integer Line);
  ComPtr<RT_Workspace::IDMObject> FindObjectByName(const AnsiString& Name);
  /// The characters an object covers from its place.
  Integer AreaLength(RT_Workspace::IDMObject* Object);
  const std::vector<THighlightedArea>& HighlightedAreas() const { return FAreas; }
  bool Choosing() const { return FChoosing; }
  /// The panes' drawing of the areas, and the key that clears the dim highlight.
  void PaneSplitDraw(TObject* Sender, Integer Line, Integer Col, bool& Split);
  void PaneCustomDraw(TObject* Sender, TCanvas* Canvas, TCustomDrawStage Stage, Integer Line, Integer Col,
                      TColor& TextColor, TColor& BackColor);
  void PaneKeyPress(TObject* Sender, WideChar& Key);
  void PaneMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  /// With Ctrl down, the host's navigation pop-up for the object under the mouse (without, the
  /// pop-up closes).
  virtual void ShowNavigationAtMouse(TTextView* Pane, Integer X, Integer Y);

  // ---- Parameter-string commands and the link protocol (TextWindowLink.cpp)
  void ExecuteLinkCommand(TCommandBuffer Params);
  void GotoLine(TCommandBuffer Params);
  void SetLineText(TCommandBuffer Params);
  void GetDocumentText(TCommandBuffer Params);
  void ShowContextHelp(TCommandBuffer Params);
  void GetCrossProbeTarget(TCommandBuffer Params);
  void CrossProbeTo(TCommandBuffer Params);
  /// Word wrap and wrapping at the margin in the module's preferences, after "Limit"; false
  /// when the value named none of them.
  bool SetWrapLimit(std::string_view Params);
  void WrapLimitState(std::string_view Params, LongBool& Checked);
  void CommentLines(TCommandBuffer Params);
  void UncommentLines(TCommandBuffer Params);

  /// The document of the window (set by the document).
  TTextDocument* Document = nullptr;
  /// Whether the host's current view shows this window's document (installed by the document).
  std::function<bool()> CurrentDocumentTest;
  /// Whether the text changed since it was last loaded.
  bool TextChangedSinceLoad = false;
  /// How the file holds the text: its encoding, byte-order mark and line break as last read,
  /// which saving keeps (UTF-8 with the platform's line break for a new file).
  TTextFileFormat FileFormat;
  /// Percentage of dimming outside the dim highlights.
  Integer MaskLevel = 75;
  AnsiString PrintTitle;
  /// The link protocol's partner and the context its call-backs carry.
  AnsiString LinkServerName;
  AnsiString LinkCallBackProcess;
  ComPtr<RT_ClientServerInterface::IServerDocumentView> LinkContext;

  TXPSplitPanel* SplitPanel = nullptr;
  TPanel* BottomPanel = nullptr;
  TXPButton* FadeControlButton = nullptr;
  TXPButton* ClearFilterButton = nullptr;

protected:
  void UpdateStatus(TTextView* Pane, TEasyEditSourceStates States);
  void InitPane(TTextView* Pane);
  void ClearFilterButtonClick(TObject* Sender);
  /// Shows the fader of the mask level at the mouse.
  void FadeControlButtonClick(TObject* Sender);
  /// Sends the link partner a call-back text (only while a link context is set).
  void SendLinkCallBack(const AnsiString& Text);

private:
  void BuildForm();

  TTextSource* FSource = nullptr;
  TEasySyntaxParser* FParser = nullptr;
  TTextView* FFirstPane = nullptr;
  TTextView* FSecondPane = nullptr;
  TTextView* FActivePane = nullptr;
  Byte FHighlightKinds = 0;
  std::vector<THighlightedArea> FAreas;
  Integer FCurrentArea = -1;  // the area the last split test matched
  ComPtr<RT_ClientServerInterface::IHighlightedDocument> FHighlightDocument;
  bool FChoosing = false, FDesignated = false;
  ComPtr<RT_Workspace::IDMObject> FDesignatedObject;
  bool FCrosshairShown = false;
  TPoint FCrosshairPoint;

  void AddObjectArea(RT_Workspace::IDMObject* Object);
  /// The area of the designated object during a choice.
  THighlightedArea DesignatedArea();
  ComPtr<RT_Workspace::IDocument> FindDesignDocument();
  void DrawGraphMarkers(TTextView* Pane, TCanvas* Canvas);
  void DrawCrosshair(bool Show, TPoint At);
  /// The object under the mouse in the active pane.
  bool ObjectAtMouse(ComPtr<RT_Workspace::IDMObject>& Object);
  bool ObjectAt(TTextView* Pane, TPoint Client, ComPtr<RT_Workspace::IDMObject>& Object);
  void Designate(const ComPtr<RT_Workspace::IDMObject>& Object);
  void PaneScrolledDuringChoice(TObject* Sender);
};

/// Deletes the temporary files of whole-text requests that are still there (at shut-down).
void DeleteDocumentTextFiles();

}  // namespace qw
