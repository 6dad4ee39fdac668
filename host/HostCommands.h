// The host's commands as its menus, their shortcuts and the editor's context menu offer them: the
// host's own (documents, printing), the editor commands of the front text document and the
// module's commands by process name.
#pragma once

#include <span>
#include <string_view>

#include "base/Types.h"
#include "ui/Menus.h"

namespace qw {
class TCommandBuffer;
struct ITextEditorCommands;
}  // namespace qw

namespace qwhost {

class TMainWindow;

/// An editor command of the front text document, and the query that enables it.
using TEditorRun = void (qw::ITextEditorCommands::*)(qw::TCommandBuffer);
using TEditorState = void (qw::ITextEditorCommands::*)(std::string_view, qw::LongBool&, qw::LongBool&, qw::LongBool&,
                                                       qw::TCommandBuffer, qw::TCommandBuffer);
/// A command of the host itself, and whether it can run now.
using THostRun = void (TMainWindow::*)();
using THostState = bool (TMainWindow::*)() const;

/// One item of the host's menus: its caption ("-" draws a line), its shortcut and what it runs:
/// one of a host command, an editor command (with its parameters) or a module command.
struct THostCommand {
  const char* Caption;
  qw::TShortCut Key = 0;
  THostRun Host = nullptr;
  THostState HostState = nullptr;  // none: enabled
  TEditorRun Editor = nullptr;
  const char* Params = "";
  TEditorState EditorState = nullptr;  // none: enabled while a text document is in front
  const char* Module = nullptr;        // a process name of the module's command launcher
  bool InTextMenu = false;             // also in the editor's context menu
  bool LineComment = false;            // the document's line comment goes with Params as CommentStr
  bool ControlsRun = false;            // its key reaches a running script from any of the program's windows
  bool IsLine() const { return Caption[0] == '-' && !Caption[1]; }
};

struct THostMenu {
  const char* Caption;
  std::span<const THostCommand> Commands;
};

/// The menu bar: File, Edit, Search and Script, in order.
std::span<const THostMenu> HostMenus();
/// The text that starts a line comment in a file of that name's language ("//" for QuillPascal and
/// JScript, "'" for VBScript and Basic, "#" for Tcl, ...).
std::string_view LineCommentOf(std::string_view FileName);
/// The name under which the editor asks for its context menu (IGUIManager::ShowTreeAsPopup).
inline constexpr std::string_view cTextMenuName = "RCTEXTMENU";

}  // namespace qwhost
