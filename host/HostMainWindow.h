// The host's main window: the frame with its menus (the host's document and printing commands, the
// editor commands of the front text document and the module's commands), a tab per open document
// showing its view, the module's panels docked left, right and below, the messages panel and the
// status bar with the texts the module sets. Closing a modified document asks whether to save it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qw {
class TForm;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;
class TListBox;
class TStatusBar;
class TWinControl;
struct ITextEditorCommands;
struct TMessage;
}  // namespace qw

namespace qwhost {

class THost;
struct THostCommand;

using qw::RT_ClientServerInterface::IExternalForm;
using qw::RT_ClientServerInterface::IServerDocument;
using qw::RT_ClientServerInterface::IServerView;

/// Where a panel docks.
enum class TDockSide { Left, Right, Bottom };

/// Docks a panel of that name: the inspector left, the palette right, the debugger's panels
/// below beside the messages, any other on the right.
TDockSide DockSideOf(const std::string& PanelName);

/// A place in the main window that holds one external form, filling it.
class TDockHolder;

class TMainWindow {
public:
  explicit TMainWindow(THost& Host);
  ~TMainWindow();
  TMainWindow(const TMainWindow&) = delete;
  TMainWindow& operator=(const TMainWindow&) = delete;

  qw::TForm* Form() const { return FForm; }
  /// A tab for the document, showing its first view (an empty tab when it has none); the tab
  /// comes to the front.
  void AddDocument(IServerDocument* Document);
  /// The document's tab goes; its view is let go first.
  void RemoveDocument(IServerDocument* Document);
  /// Brings the document's tab to the front.
  void ShowDocument(IServerDocument* Document);
  /// The front document's view takes the keyboard (while the window is the active one).
  void FocusCurrentView();
  /// The document of the front tab, nil when there is none.
  qw::ComPtr<IServerDocument> CurrentDocument() const;
  /// The documents of the tabs, in tab order.
  std::vector<qw::ComPtr<IServerDocument>> OpenDocuments() const;
  /// Closes the document's tab and the document, asking first whether to save its changes;
  /// false when it stays open (the user cancelled, or the save failed).
  bool CloseDocument(IServerDocument* Document);
  /// Asks whether to save a modified document ("Save changes to X?" Yes, No, Cancel): true when it
  /// may close (saved, or its changes let go); false after Cancel or a failed save.
  bool QuerySave(IServerDocument* Document);
  /// Saves the document: a new one (no folder yet) under a name the user picks. False when it
  /// was not saved; the messages panel says so.
  bool Save(IServerDocument* Document);
  /// Saves the document under another file name, which it takes; false when it was not saved.
  bool SaveAs(IServerDocument* Document, const std::string& FileName);
  /// Docks a panel of the module at its side, in a tab of its own.
  void AddPanel(IServerView* View);
  void RemovePanel(IServerView* View);
  /// Brings the tab of the panel of that view name to the front of its dock.
  void ShowPanel(const std::string& ViewName);
  /// Shows the messages added and the status-bar texts set since the last call, and asks the
  /// module for its commands' states.
  void Refresh();

  // ---- Commands (the menus' table names them)
  void NewDocument();
  void OpenDocumentDialog();
  void SaveCurrent();
  void SaveCurrentAs();
  /// Asks where to save the document; empty when the user cancels.
  std::string AskSaveName(IServerDocument* Document);
  void CloseCurrent();
  void PrintPreview();
  /// Closes the window as its close box does: every modified document is asked about first.
  void Exit();
  void PauseScript();
  bool HasDocument() const;
  bool HasTextDocument() const;
  bool ScriptRunning() const;
  /// The editor commands of the front document, nil when it is no text document.
  qw::ComPtr<qw::ITextEditorCommands> EditorCommands() const;
  /// Whether the command can run now (the module's and the editor's say so themselves).
  bool CommandEnabled(const THostCommand& Command, bool* Checked = nullptr);
  void RunCommand(const THostCommand& Command);
  /// The host's hotkeys, as the module's views hand them over (IGUIManager::AddKeyToBuffer): true
  /// when the key is the shortcut of a command that can run now, which LaunchHotkey then runs.
  bool BufferKey(qw::Word Key, bool Alt, bool Shift, bool Ctrl);
  void LaunchHotkey();
  /// A key of a command that stops or pauses the running script, pressed in any window of the
  /// program: runs it and answers true (nothing while no script runs).
  bool RunControlKey(qw::TMessage& Message);
  /// Shows a menu of the host by name at the mouse (the editor's "RCTEXTMENU"); false for a name
  /// the host has no menu of.
  bool ShowPopupMenu(std::string_view Name);
  /// Opens a file as a document and remembers it among the recent files.
  void OpenFile(const std::string& FileName);
  /// Opens a file and selects Length characters of line Y from column X (both from 0) in it.
  void OpenFileAt(const std::string& FileName, qw::Integer X, qw::Integer Y, qw::Integer Length);
  /// The files opened last, newest first.
  std::vector<std::string> RecentFiles() const;
  /// The window was closed: the host shuts down.
  bool Closed() const { return FClosed; }
  /// The docked places, for the tests.
  qw::TPageControl* Documents() const { return FDocuments; }
  qw::TPageControl* Dock(TDockSide Side) const;
  qw::TListBox* MessagesList() const { return FMessages; }
  /// Brings the messages panel's tab forward (a search in files reports there).
  void ShowMessages();
  qw::TStatusBar* StatusBar() const { return FStatus; }
  qw::TMainMenu* Menu() const { return FMenu; }
  qw::TPopupMenu* TextMenu() const { return FTextMenu; }

private:
  struct TDocumentTab;
  struct TPanelTab;
  void BuildMenu();
  /// Enables and ticks the items of a menu by their commands' states.
  void UpdateItems(qw::TMenuItem* Parent);
  void RunModuleCommand(const std::string& Name);
  /// The command of a shortcut that can run now (of those that control a run only, when asked).
  const THostCommand* EnabledCommandOf(qw::Word Key, bool Alt, bool Shift, bool Ctrl, bool RunControlOnly);
  void CurrentChanged();
  /// Tells the front document it came to the front: when it is another than last time, or Again.
  void AnnounceFront(bool Again);
  bool QueryClose();
  void RememberRecent(const std::string& FileName);
  void UpdateRecentItems();
  std::string SettingsFile() const;
  void UpdateDocks();
  void DockPanel(IServerView* View, bool OfDocument);
  void ShowDocumentPanels(IServerDocument* Document);
  qw::TTabSheet* NewSheet(qw::TPageControl* Pages, const std::string& Caption);

  THost& FHost;
  qw::TForm* FForm;
  qw::TMainMenu* FMenu = nullptr;
  qw::TMenuItem* FFileMenu = nullptr;
  /// The recent files' items sit before Exit, between two lines.
  std::vector<qw::TMenuItem*> FRecentItems;
  qw::TMenuItem* FRecentLine = nullptr;
  qw::TPopupMenu* FTextMenu = nullptr;
  qw::TPopupMenu* FTabMenu = nullptr;
  /// The command of the hotkey buffered last.
  const THostCommand* FHotkey = nullptr;
  qw::TPageControl* FDocuments = nullptr;
  qw::TPageControl* FLeft = nullptr;
  qw::TPageControl* FRight = nullptr;
  qw::TPageControl* FBottom = nullptr;
  qw::TListBox* FMessages = nullptr;
  qw::TStatusBar* FStatus = nullptr;
  std::vector<std::unique_ptr<TDocumentTab>> FDocumentTabs;
  std::vector<std::unique_ptr<TPanelTab>> FPanelTabs;
  /// The view last told that it is in front.
  qw::ComPtr<qw::RT_ClientServerInterface::IServerDocumentView> FFrontView;
  /// The document whose panel views are docked.
  qw::ComPtr<IServerDocument> FPanelsOf;
  /// The document last told it came to the front (only compared, never called).
  IServerDocument* FAnnounced = nullptr;
  std::size_t FMessagesShown = 0;
  bool FClosed = false;
};

}  // namespace qwhost
