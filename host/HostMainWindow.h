// The host's main window: the frame with the module's menus and commands, a tab per open document
// showing its view, the module's panels docked left, right and below, the messages panel and the
// status bar with the texts the module sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rtl/RT_ClientServerInterface.fakes.h"

namespace qw {
class TForm;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TTabSheet;
class TListBox;
class TStatusBar;
class TWinControl;
}  // namespace qw

namespace qwhost {

class THost;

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
  /// The document of the front tab, nil when there is none.
  qw::ComPtr<IServerDocument> CurrentDocument() const;
  /// Docks a panel of the module at its side, in a tab of its own.
  void AddPanel(IServerView* View);
  void RemovePanel(IServerView* View);
  /// Brings the tab of the panel of that view name to the front of its dock.
  void ShowPanel(const std::string& ViewName);
  /// Shows the messages added and the status-bar texts set since the last call, and asks the
  /// module for its commands' states.
  void Refresh();
  /// The window was closed: the host shuts down.
  bool Closed() const { return FClosed; }
  /// The docked places, for the tests.
  qw::TPageControl* Documents() const { return FDocuments; }
  qw::TPageControl* Dock(TDockSide Side) const;
  qw::TListBox* MessagesList() const { return FMessages; }
  qw::TStatusBar* StatusBar() const { return FStatus; }
  qw::TMainMenu* Menu() const { return FMenu; }

private:
  struct TDocumentTab;
  struct TPanelTab;
  void BuildMenu();
  void UpdateCommands();
  void RunCommand(const std::string& Name);
  void SaveCurrent();
  void CloseCurrent();
  void CurrentChanged();
  void UpdateDocks();
  void DockPanel(IServerView* View, bool OfDocument);
  void ShowDocumentPanels(IServerDocument* Document);
  qw::TTabSheet* NewSheet(qw::TPageControl* Pages, const std::string& Caption);

  THost& FHost;
  qw::TForm* FForm;
  qw::TMainMenu* FMenu = nullptr;
  qw::TMenuItem* FScriptMenu = nullptr;
  qw::TPageControl* FDocuments = nullptr;
  qw::TPageControl* FLeft = nullptr;
  qw::TPageControl* FRight = nullptr;
  qw::TPageControl* FBottom = nullptr;
  qw::TListBox* FMessages = nullptr;
  qw::TStatusBar* FStatus = nullptr;
  std::vector<std::unique_ptr<TDocumentTab>> FDocumentTabs;
  std::vector<std::unique_ptr<TPanelTab>> FPanelTabs;
  /// The document whose panel views are docked.
  qw::ComPtr<IServerDocument> FPanelsOf;
  std::size_t FMessagesShown = 0;
  bool FClosed = false;
};

}  // namespace qwhost
