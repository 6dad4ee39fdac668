#include "Inspector.h"

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "Host.h"
#include "HostMainWindow.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "components/editor/EditPopups.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/grid/TreeList.h"
#include "controls/ToolPalette.h"
#include "dbui/DBGrids.h"
#include "platform/ScrollBars.h"
#include "platform/Window.h"
#include "ui/ComCtrls.h"
#include "ui/ControlObject.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

namespace {

// The objects behind windows come from whichever copy of the class library made them (the
// host's or the module's): both are built from the same code, and each answers the registered
// message for its own windows. The reads below only look at them.
TObject* ObjectOf(HWND Wnd) { return reinterpret_cast<TObject*>(SendMessage(Wnd, ControlObjectMessage(), 0, 0)); }

template <class T>
T* ControlOf(HWND Wnd) {
  return dynamic_cast<T*>(ObjectOf(Wnd));
}

/// The visible windows inside Parent, outermost first.
std::vector<HWND> ChildWindows(HWND Parent) {
  std::vector<HWND> Out;
  if (!Parent) return Out;
  EnumChildWindows(Parent, [&](HWND W) {
    if (IsWindowVisible(W)) Out.push_back(W);
    return BOOL(1);
  });
  return Out;
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> Out;
  EnumWindows([&](HWND W) {
    if (IsWindowVisible(W)) Out.push_back(W);
    return BOOL(1);
  });
  return Out;
}

/// Captions as shown: the accelerator marks go.
std::string Shown(const std::string& Caption) {
  std::string Out;
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    Out += Caption[I];
  }
  return Out;
}

/// One line of an answer: line breaks inside a value become blanks.
std::string OneLine(std::string S) {
  for (char& C : S)
    if (C == '\r' || C == '\n') C = ' ';
  return S;
}

/// A completion row without its bold and colour marks.
std::string PlainRow(const std::string& Row) {
  std::string Out;
  for (size_t I = 0; I < Row.size(); ++I) {
    if (Row[I] == cMarkStart || Row[I] == cMarkEnd) continue;
    if (Row[I] == cMarkColor) {
      I += 6;
      continue;
    }
    Out += Row[I];
  }
  return Out;
}

/// The rows a control shows, cells separated by " | "; false when it shows no rows.
bool RowsOf(TObject* Object, std::ostringstream& Out) {
  if (auto* Grid = dynamic_cast<TdxTreeList*>(Object)) {
    for (Integer R = 0, N = Grid->RowCount(); R < N; ++R) {
      TdxTreeListNode* Node = Grid->Rows(R);
      std::string Row;
      for (Integer C = 0; C < Grid->VisibleColumnCount(); ++C)
        Row += (C ? " | " : "") + Node->Strings(Grid->VisibleColumns(C)->Index());
      Out << "row " << OneLine(Row) << (Node == Grid->FocusedNode() ? " <" : "") << "\n";
    }
    return true;
  }
  if (auto* Grid = dynamic_cast<TCustomDBGrid*>(Object)) {
    // The records in view, a cell per shown column.
    const Integer Records = Grid->DataSource() && Grid->DataSource()->DataSet() &&
                                    Grid->DataSource()->DataSet()->Active()
                                ? Grid->RowCount() - Grid->FixedRows()
                                : 0;
    for (Integer R = 0; R < Records; ++R) {
      std::string Row;
      for (Integer C = 0; C < Grid->ShownColumnCount(); ++C) Row += (C ? " | " : "") + Grid->CellText(C, R);
      Out << "row " << OneLine(Row) << "\n";
    }
    return true;
  }
  if (auto* List = dynamic_cast<TCustomListBox*>(Object)) {
    for (Integer R = 0; R < List->Items()->Count(); ++R)
      Out << "row " << OneLine(List->Items()->Strings(R)) << (R == List->ItemIndex() ? " <" : "") << "\n";
    return true;
  }
  return false;
}

std::string ClassNameOf(TObject* Object) { return Object ? Object->ClassName() : "?"; }

/// What the window of a dialog or panel holds: each visible control with its class, name and
/// text, and the rows of lists and grids.
void Describe(HWND Window, std::ostringstream& Out) {
  // Controls without windows of their own (labels) are drawn by their parent.
  auto Drawn = [&](TWinControl* Parent) {
    for (Integer I = 0; I < Parent->ControlCount(); ++I) {
      TControl* Child = Parent->Controls(I);
      if (dynamic_cast<TWinControl*>(Child) || !Child->Visible()) continue;
      Out << "control " << ClassNameOf(Child) << " " << Child->Name() << " " << OneLine(Child->Caption()) << "\n";
    }
  };
  // The window's own (a message dialog's text).
  if (auto* Form = dynamic_cast<TWinControl*>(ObjectOf(Window))) Drawn(Form);
  for (HWND W : ChildWindows(Window)) {
    TObject* Object = ObjectOf(W);
    auto* Control = dynamic_cast<TWinControl*>(Object);
    if (!Control) continue;
    Out << "control " << ClassNameOf(Object) << " " << Control->Name() << " " << OneLine(GetWindowTextString(W))
        << (Control->Enabled() ? "" : " (disabled)") << "\n";
    RowsOf(Object, Out);
    Drawn(Control);
  }
}

TPoint Center(HWND Wnd, TRect Client) {
  TPoint P((Client.Left + Client.Right) / 2, (Client.Top + Client.Bottom) / 2);
  ClientToScreen(Wnd, &P);
  return P;
}

/// The screen centre of a row (1-based) of a grid or list box.
bool RowPlace(TObject* Object, Integer Row, TPoint& At) {
  if (auto* Grid = dynamic_cast<TdxTreeList*>(Object)) {
    if (Row < 1 || Row > Grid->RowCount() || Grid->VisibleColumnCount() == 0) return false;
    TRect Cell = Grid->CellRect(Grid->Rows(Row - 1), Grid->VisibleColumns(0));
    At = Center(Grid->Handle(), {Cell.Left, Cell.Top, Cell.Left + 2 * std::min<Integer>(Cell.Width() / 2, 20),
                                 Cell.Bottom});
    return true;
  }
  if (auto* List = dynamic_cast<TCustomListBox*>(Object)) {
    if (Row < 1 || Row > List->Items()->Count()) return false;
    At = Center(List->Handle(), List->ItemRect(Row - 1));
    return true;
  }
  return false;
}

/// The visible page of the object inspector: the property grid of its designer pack.
TdxTreeList* InspectorPage() {
  for (HWND Top : TopWindows())
    for (HWND W : ChildWindows(Top))
      if (auto* Grid = dynamic_cast<TdxTreeList*>(ObjectOf(W)); Grid && ClassNameOf(Grid) == "TDCObjectInspector")
        return Grid;
  return nullptr;
}

/// The row of the grid whose first cell (the property's name) is Name.
TdxTreeListNode* RowNamed(TdxTreeList* Grid, const std::string& Name) {
  for (Integer R = 0, N = Grid->RowCount(); R < N; ++R)
    if (Grid->Rows(R)->Strings(Grid->VisibleColumns(0)->Index()) == Name) return Grid->Rows(R);
  return nullptr;
}

HWND WindowCaptioned(const std::string& Caption) {
  for (HWND W : TopWindows())
    if (GetWindowTextString(W) == Caption) return W;
  return 0;
}

}  // namespace

/// The longest request line a client may send; a longer one ends its connection.
constexpr size_t cMaxRequest = 64 * 1024;
/// The answers a client may leave unread: past them no further request of its own is answered
/// until it takes some, however large the one answer that took it past.
constexpr size_t cMaxUnread = 4 * 1024 * 1024;
/// The clients served at once. One more is closed as soon as it connects: clients never take the
/// descriptors the host needs for its own files.
constexpr size_t cMaxClients = 16;

struct TInspector::TClient {
  int Socket;
  std::string Input;
  /// Answers the client has not taken yet, sent as it reads.
  std::string Output;
};

struct TInspector::TState {
  THost& Host;
  std::string Path;
  int Listener = -1;
  HWND Timer = 0;
  std::vector<TClient> Clients;
  bool Serving = false;
};

namespace {

/// How a connection to the socket at Address goes: 0 when a program accepts it (or its backlog is
/// full), else the error of connect.
int ConnectError(const sockaddr_un& Address) {
  const int Probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (Probe < 0) return errno;
  int Error = connect(Probe, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0 ? 0 : errno;
  if (Error == EAGAIN) Error = 0;
  ::close(Probe);
  return Error;
}

}  // namespace

std::unique_ptr<TInspector> TInspector::FromEnvironment(THost& Host) {
  const char* Path = std::getenv("QUILLWORK_INSPECT");
  if (!Path || !*Path) return nullptr;
  return std::make_unique<TInspector>(Host, Path);
}

TInspector::TInspector(THost& Host, std::string Path) : FState(new TState{Host, std::move(Path), -1, 0, {}, false}) {
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  if (FState->Path.size() >= sizeof Address.sun_path)
    throw std::runtime_error("the inspection socket's path is too long: " + FState->Path);
  std::memcpy(Address.sun_path, FState->Path.c_str(), FState->Path.size() + 1);
  // Only a socket an earlier run left behind is replaced: any other file there is a person's, and
  // a socket that takes connections is another program's.
  if (struct stat Existing; ::lstat(FState->Path.c_str(), &Existing) == 0) {
    if (!S_ISSOCK(Existing.st_mode))
      throw std::runtime_error("the inspection socket's path names a file that is not a socket: " + FState->Path);
    if (const int Error = ConnectError(Address); Error != ECONNREFUSED && Error != ENOENT)
      throw std::runtime_error("the inspection socket's path names the socket of a program that runs: " + FState->Path +
                               (Error ? std::string(" (") + std::strerror(Error) + ")" : ""));
    ::unlink(FState->Path.c_str());
  }
  FState->Listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Only the user who runs the host may read what it shows.
  if (FState->Listener < 0 || bind(FState->Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
      ::chmod(FState->Path.c_str(), S_IRUSR | S_IWUSR) != 0 || listen(FState->Listener, 4) != 0)
    throw std::runtime_error("cannot listen on the inspection socket " + FState->Path + ": " + std::strerror(errno));
  // Requests wait at most a timer period; the timer runs in every message loop of the thread.
  FState->Timer = AllocateHWnd([this](TMessage& M) {
    if (M.Msg == WM_TIMER) Serve();
  });
  SetTimer(FState->Timer, 1, 20, nullptr);
}

TInspector::~TInspector() {
  KillTimer(FState->Timer, 1);
  DeallocateHWnd(FState->Timer);
  for (const auto& C : FState->Clients) ::close(C.Socket);
  ::close(FState->Listener);
  ::unlink(FState->Path.c_str());
}

void TInspector::Serve() {
  // A loop that runs inside an answer does not serve again meanwhile.
  if (FState->Serving) return;
  FState->Serving = true;
  struct TDone {
    bool& Serving;
    ~TDone() { Serving = false; }
  } Done{FState->Serving};
  for (int Socket; (Socket = accept4(FState->Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
    if (FState->Clients.size() < cMaxClients) FState->Clients.push_back({Socket, {}, {}});
    else ::close(Socket);
  }
  for (size_t I = 0; I < FState->Clients.size();) {
    bool Open = false;
    // Answers the host has no memory for end that client's connection, and free what it held;
    // the host and the other clients go on.
    try {
      Open = Serve(FState->Clients[I]);
    } catch (const std::exception&) {}
    if (Open) {
      ++I;
    } else {
      ::close(FState->Clients[I].Socket);
      FState->Clients.erase(FState->Clients.begin() + std::ptrdiff_t(I));
    }
  }
}

bool TInspector::Serve(TClient& C) {
  char Buffer[4096];
  ssize_t Got = 1;  // nothing read this turn: still open
  // What waits beyond a request's bound is read at a later turn, once the lines before it are
  // answered.
  while (C.Input.size() <= cMaxRequest && (Got = ::read(C.Socket, Buffer, sizeof Buffer)) > 0)
    C.Input.append(Buffer, size_t(Got));
  if (Got == 0 || (Got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
  // Requests are answered while the client's unread answers leave room.
  for (size_t End; C.Output.size() < cMaxUnread && (End = C.Input.find('\n')) != std::string::npos;) {
    std::string Request = C.Input.substr(0, End);
    C.Input.erase(0, End + 1);
    if (!Request.empty() && Request.back() == '\r') Request.pop_back();
    // Each answer ends with a line holding a dot; a line of the answer that starts with a dot
    // gets another one.
    std::string Text;
    try {
      Text = Answer(Request);
    } catch (const std::exception& E) {
      Text = std::string("error ") + OneLine(E.what()) + "\n";
    }
    for (size_t At = 0; At < Text.size();) {
      const size_t Next = std::min(Text.find('\n', At), Text.size());
      if (Text[At] == '.') C.Output += '.';
      C.Output.append(Text, At, Next - At).append("\n");
      At = Next + 1;
    }
    C.Output += ".\n";
  }
  // A line without its end past the bound ends the connection: the window system's thread never
  // waits for a client.
  if (std::min(C.Input.find('\n'), C.Input.size()) > cMaxRequest) return false;
  bool Took = false;
  while (!C.Output.empty()) {
    const ssize_t Sent = ::send(C.Socket, C.Output.data(), C.Output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (Sent > 0) {
      C.Output.erase(0, size_t(Sent));
      Took = true;
    } else if (Sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else if (!(Sent < 0 && errno == EINTR)) {
      return false;
    }
  }
  // A client that asks more while its answers wait unread past their bound, and takes none of them,
  // lets them pile up: its connection ends.
  return !(C.Output.size() >= cMaxUnread && !Took && C.Input.find('\n') != std::string::npos);
}

std::string TInspector::Answer(const std::string& Request) {
  THost& Host = FState->Host;
  TMainWindow* Main = Host.MainWindow;
  std::ostringstream Out;
  const std::string Verb = Request.substr(0, Request.find(' '));
  const std::string Argument = Verb.size() < Request.size() ? Request.substr(Verb.size() + 1) : "";

  // The editor of the front document: the focused one of its views, else the first shown.
  auto FrontEditor = [&]() -> TEasyEdit* {
    if (!Main || !Main->Documents()->ActivePage()) return nullptr;
    TEasyEdit* First = nullptr;
    for (HWND W : ChildWindows(Main->Documents()->ActivePage()->Handle()))
      if (auto* Edit = ControlOf<TEasyEdit>(W)) {
        if (W == GetFocus()) return Edit;
        if (!First) First = Edit;
      }
    return First;
  };
  // The windows of the panel docked under that view name.
  auto PanelWindows = [&](const std::string& ViewName) {
    std::vector<HWND> Out;
    for (const auto& View : Host.Panels)
      if (SameText(WideToUtf8(OleCheck(&IServerView::GetViewName, View)), ViewName)) {
        std::string Caption = WideToUtf8(OleCheck(&IServerView::GetCaption, View));
        for (TDockSide Side : {TDockSide::Left, TDockSide::Right, TDockSide::Bottom}) {
          TPageControl* Pages = Main ? Main->Dock(Side) : nullptr;
          for (Integer I = 0; Pages && I < Pages->PageCount(); ++I)
            if (Pages->Pages(I)->Caption() == Caption)
              for (HWND W : ChildWindows(Pages->Pages(I)->Handle())) Out.push_back(W);
        }
      }
    // A document's panel (its code explorer) is asked for by its tab's caption.
    if (Out.empty())
      for (TDockSide Side : {TDockSide::Left, TDockSide::Right, TDockSide::Bottom}) {
        TPageControl* Pages = Main ? Main->Dock(Side) : nullptr;
        for (Integer I = 0; Pages && I < Pages->PageCount(); ++I)
          if (Pages->Pages(I)->Caption() == ViewName)
            for (HWND W : ChildWindows(Pages->Pages(I)->Handle())) Out.push_back(W);
      }
    return Out;
  };
  auto Panel = [&](const std::string& ViewName) {
    for (HWND W : PanelWindows(ViewName))
      if (RowsOf(ObjectOf(W), Out)) {
        // How much of the list shows.
        if (auto* C = dynamic_cast<TControl*>(ObjectOf(W))) Out << "size " << C->Width() << " " << C->Height() << "\n";
        break;
      }
  };
  // Screen places for the tests' clicks: "at X Y" (or "rect" and "button" for a scroll bar).
  auto Place = [&](const std::string& What, std::ostringstream& Out) {
    std::istringstream In(What);
    std::string Kind;
    In >> Kind;
    if (Kind == "text") {
      // The middle of a character cell of the front editor (1-based line and column).
      Integer Line = 0, Column = 0;
      TEasyEdit* Edit = FrontEditor();
      if (!Edit || !(In >> Line >> Column)) return;
      TRect Cell = Edit->CharRect({Column - 1, Line - 1});
      TPoint At = Center(Edit->Handle(), {Cell.Left, Cell.Top, Cell.Left + 2, Cell.Bottom});
      Out << "at " << At.X << " " << At.Y << "\n";
    } else if (Kind == "row") {
      std::string View;
      Integer Row = 0;
      TPoint At;
      if (!(In >> View >> Row)) return;
      if (SameText(View, "messages")) {
        if (Main && RowPlace(Main->MessagesList(), Row, At)) Out << "at " << At.X << " " << At.Y << "\n";
        return;
      }
      for (HWND W : PanelWindows(View))
        if (RowPlace(ObjectOf(W), Row, At)) {
          Out << "at " << At.X << " " << At.Y << "\n";
          break;
        }
    } else if (Kind == "vscroll") {
      // The front editor's vertical bar and the size of its arrow buttons.
      TEasyEdit* Edit = FrontEditor();
      if (!Edit || !(GetWindowLong(Edit->Handle(), GWL_STYLE) & WS_VSCROLL)) return;
      TRect W, C = ClientRectInWindow(Edit->Handle());
      GetWindowRect(Edit->Handle(), &W);
      Integer SB = GetSystemMetrics(SM_CXVSCROLL);
      Out << "rect " << W.Left + C.Right << " " << W.Top + C.Top << " " << W.Left + C.Right + SB << " "
          << W.Top + C.Bottom << "\nbutton " << SB << "\n";
    } else if (Kind == "menubar") {
      // An item of the main window's menu bar by its caption as shown.
      std::string Caption;
      std::getline(In >> std::ws, Caption);
      if (!Main || !Main->Menu()) return;
      HWND Frame = Main->Form()->Handle();
      TRect W, C = ClientRectInWindow(Frame);
      GetWindowRect(Frame, &W);
      TRect Bar(W.Left + C.Left, W.Top + C.Top - MenuBarHeight(), W.Left + C.Right, W.Top + C.Top);
      Integer First = -1, Last = -1, Index = -1;
      for (Integer I = 0; I < Main->Menu()->Items()->Count(); ++I)
        if (Shown(Main->Menu()->Items()->Items(I)->Caption()) == Caption) Index = I;
      for (Integer X = Bar.Left; Index >= 0 && X < Bar.Right; ++X)
        if (MenuBarItemAt(Main->Menu(), Bar, {X, Bar.Top + Bar.Height() / 2}) == Index) {
          if (First < 0) First = X;
          Last = X;
        }
      if (First >= 0) Out << "at " << (First + Last) / 2 << " " << Bar.Top + Bar.Height() / 2 << "\n";
    } else if (Kind == "tab") {
      // A tab of any page or tab control by its caption as shown.
      std::string Caption;
      std::getline(In >> std::ws, Caption);
      for (HWND Top : TopWindows())
        for (HWND W : ChildWindows(Top))
          if (auto* Tabs = dynamic_cast<TCustomTabControl*>(ObjectOf(W))) {
            // A page control's tabs are its pages whose tabs show.
            std::vector<std::string> Captions;
            if (auto* Pages = dynamic_cast<TPageControl*>(Tabs)) {
              for (Integer I = 0; I < Pages->PageCount(); ++I)
                if (Pages->Pages(I)->TabVisible()) Captions.push_back(Pages->Pages(I)->Caption());
            } else {
              for (Integer I = 0; I < Tabs->Tabs()->Count(); ++I) Captions.push_back(Tabs->Tabs()->Strings(I));
            }
            for (size_t I = 0; I < Captions.size(); ++I)
              if (Shown(Captions[I]) == Caption) {
                TPoint At = Center(W, Tabs->TabRect(Integer(I)));
                Out << "at " << At.X << " " << At.Y << "\n";
                return;
              }
          }
    } else if (Kind == "inspector") {
      // The value cell of a property of the inspector's page, when the row shows.
      std::string Name;
      std::getline(In >> std::ws, Name);
      TdxTreeList* Grid = InspectorPage();
      TdxTreeListNode* Row = Grid && Grid->VisibleColumnCount() > 1 ? RowNamed(Grid, Name) : nullptr;
      if (!Row) return;
      TRect Cell = Grid->CellRect(Row, Grid->VisibleColumns(1)), Client;
      GetClientRect(Grid->Handle(), &Client);
      if (Cell.IsEmpty() || Cell.Top < Client.Top || Cell.Bottom > Client.Bottom) return;
      TPoint At = Center(Grid->Handle(), Cell);
      Out << "at " << At.X << " " << At.Y << "\n";
    } else if (Kind == "palette") {
      // A Tool Palette item by its class name, its category expanded and scrolled into view
      // first, as a person scrolls to it.
      std::string Name;
      In >> Name;
      for (HWND Top : TopWindows())
        for (HWND W : ChildWindows(Top)) {
          auto* Palette = dynamic_cast<TXPToolPalette*>(ObjectOf(W));
          if (!Palette || !IsWindowVisible(W)) continue;
          for (Integer C = 0; C < Palette->CategoryCount(); ++C) {
            TXPCustomPaletteCategory* Category = Palette->Categories(C);
            for (Integer I = 0; I < Category->ItemCount(); ++I) {
              auto* Item = dynamic_cast<TXPToolPaletteItem*>(Category->Items(I));
              if (!Item || !Item->ComponentClass() || Item->ComponentClass()->ClassName() != Name) continue;
              Palette->ShowCategory(Category->Caption());
              Palette->ScrollInView(Category);
              Palette->ScrollInView(Item);
              if (!Item->Visible() || !Item->Parent() || !Item->Parent()->HandleAllocated()) return;
              TPoint At = Center(Item->Parent()->Handle(), Item->BoundsRect());
              Out << "at " << At.X << " " << At.Y << "\n";
              return;
            }
          }
        }
    } else if (Kind == "control") {
      // A visible control of any window by its caption, text or name; then a visible control
      // without a window of its own (a speed button) by its name.
      std::string Name;
      std::getline(In >> std::ws, Name);
      for (HWND Top : TopWindows())
        for (HWND W : ChildWindows(Top)) {
          auto* Control = dynamic_cast<TWinControl*>(ObjectOf(W));
          if (Control && (Shown(GetWindowTextString(W)) == Name || Control->Name() == Name)) {
            TRect R;
            GetClientRect(W, &R);
            TPoint At = Center(W, R);
            Out << "at " << At.X << " " << At.Y << "\n";
            return;
          }
        }
      for (HWND Top : TopWindows())
        for (HWND W : ChildWindows(Top))
          if (auto* Parent = dynamic_cast<TWinControl*>(ObjectOf(W)); Parent && IsWindowVisible(W))
            for (Integer I = 0; I < Parent->ControlCount(); ++I) {
              TControl* Child = Parent->Controls(I);
              if (dynamic_cast<TWinControl*>(Child) || !Child->Visible() || Child->Name() != Name) continue;
              TPoint At = Center(W, Child->BoundsRect());
              Out << "at " << At.X << " " << At.Y << "\n";
              return;
            }
    }
  };

  if (Verb == "ping") {
    Out << "pong\n";
  } else if (Verb == "document") {
    ComPtr<IServerDocument> Doc = Main ? Main->CurrentDocument() : nullptr;
    if (Doc) {
      Out << "file " << WideToUtf8(OleCheck(&IServerDocument::GetFileName, Doc)) << "\n";
      Out << "modified " << (OleCheck(&IServerDocument::GetModified, Doc) ? "yes" : "no") << "\n";
    }
    if (TEasyEdit* Edit = FrontEditor()) {
      TEasyEditSource* Source = Edit->EditSource();
      TPoint Caret = Source->Caret();
      Out << "caret " << Caret.Y + 1 << " " << Caret.X + 1 << "\n";
      if (Source->HasSelection()) {
        TPoint From = Source->SelStart(), To = Source->SelEnd();
        Out << "selection " << From.Y + 1 << " " << From.X + 1 << " " << To.Y + 1 << " " << To.X + 1 << "\n";
      } else {
        Out << "selection none\n";
      }
      Out << "focused " << (GetFocus() == Edit->Handle() ? "yes" : "no") << "\n";
      // The highlighter of the file's language, with its font (none before one is set up).
      if (TEasySyntaxParser* Parser = Source->Parser())
        Out << "parser " << ClassNameOf(Parser) << " " << Parser->DefaultFont()->Name() << "\n";
      else
        Out << "parser none\n";
      Out << "top " << Edit->TopLine() + 1 << "\n";
      // The marks of lines (breakpoint, execution point, error line), one line each.
      for (Integer Line = 0; Line < Source->Lines()->Count(); ++Line)
        if (Cardinal Styles = Source->LineStyles(Line))
          for (Integer S = 0; S < Edit->LineStyleCount(); ++S)
            if (Styles >> S & 1) Out << "mark " << Line + 1 << " " << Edit->LineStyle(S).Name << "\n";
    }
  } else if (Verb == "text") {
    if (TEasyEdit* Edit = FrontEditor())
      for (Integer Line = 0; Line < Edit->Lines()->Count(); ++Line) Out << Edit->Lines()->Strings(Line) << "\n";
  } else if (Verb == "popups") {
    for (HWND W : TopWindows()) {
      TObject* Object = ObjectOf(W);
      if (auto* List = dynamic_cast<TEasyCompletionPopup*>(Object)) {
        Out << "completion\n";
        for (Integer R = 0; R < List->Strings()->Count(); ++R)
          Out << "row " << OneLine(PlainRow(List->Strings()->Strings(R))) << (R == List->ItemIndex() ? " <" : "")
              << "\n";
      } else if (auto* Hint = dynamic_cast<TEasyHintWindow*>(Object)) {
        Out << "hint\n";
        std::istringstream Lines(Hint->HintText());
        for (std::string Line; std::getline(Lines, Line);) Out << "row " << Line << "\n";
      } else if (auto* Menu = dynamic_cast<TMenuItem*>(Object)) {
        Out << "menu " << Shown(Menu->Caption()) << "\n";
        for (Integer I = 0; I < Menu->Count(); ++I) {
          TMenuItem* Item = Menu->Items(I);
          if (!Item->Visible() || Item->IsLine()) continue;
          Out << "row " << Shown(Item->Caption()) << (Item->Enabled() ? "" : " (disabled)") << "\n";
        }
      } else if (auto* Tip = dynamic_cast<THintWindow*>(Object)) {
        Out << "hint\nrow " << OneLine(GetWindowTextString(Tip->Handle())) << "\n";
      }
    }
  } else if (Verb == "inspector") {
    // The object inspector's page (Properties or Events) and its rows, name and value.
    if (TdxTreeList* Grid = InspectorPage()) {
      // The page is the tab shown above the grid.
      auto* Tabs = dynamic_cast<TCustomTabControl*>(Grid->Parent());
      if (Tabs && Tabs->TabIndex() >= 0 && Tabs->TabIndex() < Tabs->Tabs()->Count())
        Out << "page " << Shown(Tabs->Tabs()->Strings(Tabs->TabIndex())) << "\n";
      RowsOf(Grid, Out);
    }
  } else if (Verb == "messages") {
    if (Main) RowsOf(Main->MessagesList(), Out);
  } else if (Verb == "panel") {
    Panel(Argument);
  } else if (Verb == "callstack") {
    Panel("QuillworkCallStack");
  } else if (Verb == "watches") {
    Panel("QuillworkWatchList");
  } else if (Verb == "breakpoints") {
    Panel("QuillworkBreakPoints");
  } else if (Verb == "docks") {
    // The page in front in each dock of the main window.
    const std::pair<TDockSide, const char*> Docks[] = {
        {TDockSide::Left, "left"}, {TDockSide::Right, "right"}, {TDockSide::Bottom, "bottom"}};
    for (auto [Side, Name] : Docks)
      if (TPageControl* Pages = Main ? Main->Dock(Side) : nullptr; Pages && Pages->ActivePage())
        Out << "dock " << Name << " " << Shown(Pages->ActivePage()->Caption()) << "\n";
  } else if (Verb == "windows") {
    for (HWND W : TopWindows())
      if (dynamic_cast<TCustomForm*>(ObjectOf(W))) Out << "window " << GetWindowTextString(W) << "\n";
    if (HWND Active = GetActiveWindow()) Out << "active " << GetWindowTextString(Active) << "\n";
  } else if (Verb == "timers") {
    // Each open document has one: a closed one that was not freed keeps it.
    Out << "count " << Host.Timers.Count() << "\n";
  } else if (Verb == "dialog") {
    if (HWND W = WindowCaptioned(Argument)) Describe(W, Out);
  } else if (Verb == "focus") {
    if (HWND W = GetFocus()) {
      TObject* Object = ObjectOf(W);
      auto* Control = dynamic_cast<TWinControl*>(Object);
      Out << "control " << ClassNameOf(Object) << " " << (Control ? Control->Name() : "") << "\n";
      Out << "text " << OneLine(GetWindowTextString(W)) << "\n";
      Out << "window " << GetWindowTextString(GetAncestor(W, GA_ROOT)) << "\n";
    }
  } else if (Verb == "place") {
    Place(Argument, Out);
  } else if (Verb == "status") {
    if (Main)
      for (Integer Pane = 0; Pane < Main->StatusBar()->Panels()->Count(); ++Pane)
        Out << "pane " << OneLine(Main->StatusBar()->Panels()->Items(Pane)->Text()) << "\n";
  } else {
    Out << "error unknown request: " << Verb << "\n";
  }
  return Out.str();
}

}  // namespace qwhost
