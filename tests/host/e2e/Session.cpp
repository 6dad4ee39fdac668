/*
 * Starts the program under test on an X server, sends it mouse and key input as a user would, and
 * reads its state back over a Unix socket. The constructor launches the process, waits for its
 * window, then connects and pings; the requests and gestures rely on that order having succeeded.
 * Ask carries one request and its answer, Place and WaitFor build on it, and the gestures combine
 * those two with clicks and keys. When reading an answer fails, the socket is closed for good, so
 * later requests come back empty and waits end early. The fixture at the end owns the server that
 * its sessions borrow.
 */
#include "Session.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/Process.h"

namespace qwhost::e2e {

using namespace qw;
using TClock = std::chrono::steady_clock;

std::string Field(const TLines& Lines, const std::string& Key) {
  // The size test keeps L[Key.size()] in range, and the blank after the key stops "caret" from
  // matching a line such as "carets 3".
  for (const std::string& L : Lines)
    if (L.size() > Key.size() && L.compare(0, Key.size(), Key) == 0 && L[Key.size()] == ' ')
      return L.substr(Key.size() + 1);
  return {};
}

TLines Rows(const TLines& Lines) {
  TLines Out;
  // For "row Width | 100 <" (17 characters) the cut keeps 17 - 6 = 11 characters from position 4:
  // "Width | 100".
  for (const std::string& L : Lines)
    if (L.starts_with("row ")) Out.push_back(L.ends_with(" <") ? L.substr(4, L.size() - 6) : L.substr(4));
  return Out;
}

// Implementation stands directly before "end.", so a text that is not empty must bring its own
// final line break.
std::string FormUnit(const std::string& Name, const std::string& Members, const std::string& Implementation) {
  return "unit " + Name +
         ";\n\ninterface\n\nuses\n"
         "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls;\n\n"
         "type\n  TForm1 = class(TForm)\n" +
         Members + "  end;\n\nvar\n  Form1: TForm1;\n\nimplementation\n\n{$R *.DFM}\n\n" + Implementation + "end.\n";
}

std::string Joined(const TLines& Lines) {
  std::string Out;
  for (const std::string& L : Lines) Out += L + "\n";
  return Out;
}

bool Contains(const TLines& Lines, const std::string& Text) {
  for (const std::string& L : Lines)
    if (L.find(Text) != std::string::npos) return true;
  return false;
}

bool PollUntil(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = TClock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    // Done is tested before the clock, so it runs at least once even with a timeout of 0. A call
    // under way is not interrupted, so the wait can outlast TimeoutMs by the length of one call.
    if (Done()) return true;
    if (TClock::now() >= End) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TSession::TSession(TXServer& Server, const test::TTempFolder& Folder, const std::vector<std::string>& Arguments,
                   const std::string& Caption)
    : X(Server) {
  const std::string Socket = Folder.Path("inspect.sock");
  TProcessStartInfo Info;
  Info.Arguments = {QW_HOST_PROGRAM};
  Info.Arguments.insert(Info.Arguments.end(), Arguments.begin(), Arguments.end());
  Info.Environment = {{"DISPLAY", X.Name()},
                      {"QUILLWORK_HEADLESS", "0"},
                      {"QUILLWORK_HOME", Folder.Path("home")},
                      {"QUILLWORK_INSPECT", Socket}};
  Info.CaptureOutput = true;
  Info.WorkingFolder = Folder.Path();
  // The focus of an earlier program's window must not hold the keys of this one.
  X.FocusFollowsPointer();
  FProgram = std::make_unique<TProcess>(Info);
  FWindow = X.WaitForWindow(Caption, 30000);
  if (!FWindow) return;
  // The channel listens before the window shows; a connection is tried until it is taken.
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  // Address starts zeroed and the copy leaves out the last byte, so the path is always terminated.
  std::strncpy(Address.sun_path, Socket.c_str(), sizeof Address.sun_path - 1);
  PollUntil(
      [&] {
        // Each attempt takes a fresh socket, because one whose connect failed cannot be relied on
        // for another try.
        int S = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(S, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) FSocket = S;
        else close(S);
        return FSocket >= 0;
      },
      10000);
  // A connection can succeed as soon as the system queues it; only the answer to a ping shows that
  // the program is serving requests.
  if (FSocket >= 0 && Ask("ping") != TLines{"pong"}) {
    close(FSocket);
    FSocket = -1;
  }
}

TSession::~TSession() {
  if (FSocket >= 0) close(FSocket);
  if (FProgram->Running()) {
    FProgram->Terminate(1);
    FProgram->WaitFor(10000);
  }
}

std::string TSession::Output() { return FProgram->Output(); }

int TSession::WaitForExit(int TimeoutMs) {
  return FProgram->WaitFor(Cardinal(TimeoutMs)) ? FProgram->ExitCode() : -1;
}

TLines TSession::Ask(const std::string& Request) {
  if (FSocket < 0) return {};
  const std::string Line = Request + "\n";
  // MSG_NOSIGNAL turns a write to a program that has gone into an error here; without it SIGPIPE
  // would end the whole test program.
  if (send(FSocket, Line.data(), Line.size(), MSG_NOSIGNAL) != ssize_t(Line.size())) return {};
  // The answer ends with a line holding a dot. A program that hangs (a modal loop that does not
  // dispatch) answers nothing: the request fails after a while.
  TLines Out;
  // One deadline covers the whole answer: each poll gets only the time left, so an answer that
  // trickles in cannot stretch the wait.
  const auto End = TClock::now() + std::chrono::seconds(10);
  for (;;) {
    // Only whole lines are taken; a piece without its line break stays in FInput until the next
    // recv completes it.
    for (size_t Break; (Break = FInput.find('\n')) != std::string::npos;) {
      std::string L = FInput.substr(0, Break);
      FInput.erase(0, Break + 1);
      if (L == ".") return Out;
      // A leading dot is an escape that keeps text apart from the end mark: ".." stands for a line
      // holding just ".".
      Out.push_back(L.starts_with(".") ? L.substr(1) : L);
    }
    auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(End - TClock::now()).count();
    pollfd P{FSocket, POLLIN, 0};
    if (Left <= 0 || poll(&P, 1, int(Left)) <= 0) break;
    char Buffer[65536];
    ssize_t Got = recv(FSocket, Buffer, sizeof Buffer, 0);
    if (Got <= 0) break;
    FInput.append(Buffer, size_t(Got));
  }
  // After a failed read the channel must not be used again: a late answer would be taken for the
  // reply to the next request.
  close(FSocket);
  FSocket = -1;
  return {};
}

bool TSession::WaitFor(const std::string& Request, const std::function<bool(const TLines&)>& Done, TLines& Last,
                       int TimeoutMs) {
  // A dead channel stops the polling at once instead of using up the timeout. The second test of
  // FSocket then makes the result false, even if Done was content with the empty answer.
  return PollUntil(
      [&] {
        Last = Ask(Request);
        return Done(Last) || FSocket < 0;
      },
      TimeoutMs) &&
         FSocket >= 0;
}

bool TSession::Place(const std::string& Request, TPoint& At) {
  // An answer without an "at" line gives an empty stream, so the extraction fails and the result
  // is false.
  std::istringstream In(Field(Ask(Request), "at"));
  return bool(In >> At.X >> At.Y);
}

void TSession::ClickText(int Line, int Column) {
  TPoint At;
  // This failure is not fatal, so the caller's test goes on after the return.
  if (!Place("place text " + std::to_string(Line) + " " + std::to_string(Column), At)) {
    ADD_FAILURE() << "the front document shows no editor";
    return;
  }
  X.Click(At);
  const std::string Caret = std::to_string(Line) + " " + std::to_string(Column);
  TLines Last;
  EXPECT_TRUE(WaitFor("document", [&](const TLines& L) { return Field(L, "caret") == Caret && Field(L, "focused") == "yes"; },
                      Last))
      << "a click puts the caret and the focus there:\n" << Joined(Last);
}

void TSession::ClickTab(const std::string& Caption) {
  TPoint At;
  if (Place("place tab " + Caption, At)) X.Click(At);
  else ADD_FAILURE() << "no tab " << Caption;
}

bool TSession::ShowFormPage(const std::string& Control, TPoint& At) {
  ClickText(1, 1);
  X.Key("F12");
  return PollUntil([&] { return Place("place control " + Control, At); }, 10000);
}

void TSession::FileMenu(const std::string& Item, const std::string& Key) {
  TPoint Menu;
  ASSERT_TRUE(Place("place menubar File", Menu));
  X.Click(Menu);
  TLines Last;
  ASSERT_TRUE(WaitFor("popups", [&](const TLines& L) { return Contains(L, "row " + Item); }, Last)) << Joined(Last);
  X.Key(Key);
}

void TSession::NewForm() {
  FileMenu("New...", "n");
  // An ASSERT in FileMenu returns from FileMenu only; without this check the keys below would go
  // to whatever has the focus.
  if (testing::Test::HasFatalFailure()) return;
  TLines Last;
  ASSERT_TRUE(WaitFor("windows", [](const TLines& L) { return Contains(L, "active Select New Project Type"); }, Last))
      << Joined(Last);
  // The second kind is the form; the dialog's default button takes it.
  X.Key("Right");
  X.Key("Return");
  ASSERT_TRUE(WaitFor("text", [](const TLines& L) { return Contains(L, " = class(TForm)"); }, Last)) << Joined(Last);
}

void TSession::SaveAs(const std::string& Name) {
  FileMenu("Save As...", "a");
  if (testing::Test::HasFatalFailure()) return;
  TLines Last;
  ASSERT_TRUE(WaitFor("dialog Save As", [](const TLines& L) { return Contains(L, "Scripts (*.pas"); }, Last))
      << "the dialog lists the scripts' types:\n" << Joined(Last) << Joined(Ask("windows"));
  ASSERT_TRUE(WaitFor("focus", [](const TLines& L) { return Field(L, "window") == "Save As"; }, Last)) << Joined(Last);
  X.Key("Ctrl+A");
  X.Type(Name);
  // Return once the name stands whole in its box: a key that overtakes the typing is lost.
  ASSERT_TRUE(WaitFor("dialog Save As", [&](const TLines& L) { return Contains(L, "control TEdit FileNameEdit " + Name); },
                      Last))
      << Joined(Last);
  // Nothing here waits for the dialog to close or the file to be written; a caller that needs
  // either must wait for it.
  X.Key("Return");
}

bool TSession::ClickValue(const std::string& Property) {
  TPoint Cell;
  if (!Place("place inspector " + Property, Cell)) {
    bool Found = false;
    // Rows without " | " are passed over. From "Width | 100" the name "Width" is asked for, and
    // the first row that has a place is used.
    for (const std::string& Row : Rows(Ask("inspector")))
      if (!Found && Row.find(" | ") != std::string::npos) Found = Place("place inspector " + Row.substr(0, Row.find(" | ")), Cell);
    if (!Found) return false;
    X.Click(Cell);
    X.Key("Escape");
    auto Focused = [](const TLines& L) {
      for (const std::string& Line : L)
        if (Line.ends_with(" <")) return Line;
      return std::string();
    };
    std::string Row = Focused(Ask("inspector"));
    TLines Last;
    // The " |" after the name makes the match exact, so "Width" does not stop at a row named
    // "WidthMax". The limit of 80 steps ends the search for a property that is not listed.
    for (int Step = 0; Step < 80 && !Row.starts_with("row " + Property + " |"); ++Step) {
      const std::string Before = Row;
      X.Key("Down");
      // Waiting for the focused row to change keeps one Down from being sent before the last one
      // has taken effect. The lambda also updates Row for the loop's test.
      WaitFor("inspector", [&](const TLines& L) { return (Row = Focused(L)) != Before; }, Last, 3000);
    }
    // Cell still holds the place of the row clicked first, so the place is asked for again now
    // that the wanted row may show.
    if (!Place("place inspector " + Property, Cell)) return false;
  }
  X.Click(Cell);
  return true;
}

bool TSession::PopupsPainted() {
  return PollUntil(
      [&] {
        for (xcb_window_t P : X.Popups()) {
          int W = 0, H = 0;
          std::vector<DWORD> Pixels = X.Pixels(P, W, H);
          // A single colour throughout counts as not painted yet, and so does an empty pixel list,
          // for which all_of holds without calling front(). With no pop-up at all the answer is
          // true at once, so wait for the pop-up first.
          if (std::all_of(Pixels.begin(), Pixels.end(), [&](DWORD C) { return C == Pixels.front(); })) return false;
        }
        return true;
      },
      5000);
}

bool TSession::SavePicture(const std::string& Name) { return SaveScreenPicture(X.Geometry(FWindow), Name); }

bool TSession::SaveWindowPicture(const std::string& Caption, const std::string& Name) {
  const xcb_window_t W = X.FindWindow(Caption);
  return W && SaveScreenPicture(X.Geometry(W), Name);
}

bool TSession::SaveScreenPicture(const TRect& R, const std::string& Name) {
  // From the screen, so that the pop-ups above the window show too.
  // The documentation's pictures are replaced only when asked (QW_UPDATE_PICTURES=1); otherwise
  // the picture goes to the test's own folder, so a run leaves the source tree as it was.
  const char* Update = std::getenv("QW_UPDATE_PICTURES");
  // Only the first character counts: "1" selects the documentation's folder, while unset, empty or
  // "0" selects the system's temporary directory.
  const std::string Folder = Update && *Update == '1' ? std::string(QW_DOCS_IMAGES) : std::filesystem::temp_directory_path().string();
  return TXServer::SavePng(X.ScreenPixels(R), R.Width(), R.Height(), Folder + "/" + Name);
}

TXServer* E2E::Server = nullptr;

// GoogleTest calls this once per test suite, so each fixture class that inherits it gets a server
// of its own. Sessions keep a reference to it and must be gone before TearDownTestSuite deletes
// it.
void E2E::SetUpTestSuite() { Server = new TXServer(1280, 1024); }

void E2E::TearDownTestSuite() {
  delete Server;
  Server = nullptr;
}

void E2E::SetUp() {
  // A skip in SetUp also keeps the test's body from running, so Start is not reached without a
  // server.
  if (!Server->Ready()) GTEST_SKIP() << "Xvfb is not installed (tools/setup.sh installs it)";
}

std::string E2E::Write(const std::string& Name, const std::string& Text) {
  // The stream is a temporary that closes at the end of this statement, so the text is written out
  // before the path is handed on. A subfolder in Name must already exist.
  std::ofstream(Folder.Path(Name), std::ios::binary) << Text;
  return Folder.Path(Name);
}

std::unique_ptr<TSession> E2E::Start(const std::vector<std::string>& Arguments, const std::string& FrontFile) {
  auto Session = std::make_unique<TSession>(*Server, Folder, Arguments, "Quillwork - " + FrontFile);
  // The session is returned even when it is not ready, so callers must test Ready() before they
  // use it.
  EXPECT_TRUE(Session->Ready()) << "the main window and the channel: " << Session->Output();
  return Session;
}

}  // namespace qwhost::e2e
