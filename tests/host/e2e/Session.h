// One run of the real program for a scenario: build/bin/quillwork on the suite's X server with a
// home folder of its own and the inspection channel, driven through X input only, and read back
// through the channel (text) and the server (pixels). Every wait is a poll with a time limit.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "XServer.h"
#include "support/TestSupport.h"

namespace qwhost::e2e {

using TLines = std::vector<std::string>;
using qw::TPoint;

/// The value of the first line that starts with Key and a blank ("caret 3 7" -> "3 7"); empty
/// when there is none.
std::string Field(const TLines& Lines, const std::string& Key);
/// The texts of the "row " lines, the focus mark " <" cut off.
TLines Rows(const TLines& Lines);
/// The answer as one text, lines joined by line breaks (for failure messages).
std::string Joined(const TLines& Lines);
/// Whether any line contains Text.
bool Contains(const TLines& Lines, const std::string& Text);

/// Calls Done every 50 ms until it holds or TimeoutMs passes; answers whether it held.
bool PollUntil(const std::function<bool()>& Done, int TimeoutMs);

class TSession {
public:
  /// Starts the program with the arguments (after the program's name), its home in
  /// Folder/home, and waits up to 30 s until the main window with that caption shows and the
  /// channel answers. Ready() tells whether it did.
  TSession(TXServer& X, const qw::test::TTempFolder& Folder, const std::vector<std::string>& Arguments,
           const std::string& Caption);
  /// Ends the program if it still runs.
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  bool Ready() const { return FWindow != 0 && FSocket >= 0; }
  /// The main window on the server.
  xcb_window_t Window() const { return FWindow; }
  /// Everything the program printed so far.
  std::string Output();
  /// The program's exit code once it ended within TimeoutMs, else -1.
  int WaitForExit(int TimeoutMs);

  /// One request of the channel and its answer; empty (and the channel closed) when the
  /// program no longer answers.
  TLines Ask(const std::string& Request);
  /// Asks until Done holds for the answer or TimeoutMs passes; answers whether it held. The last
  /// answer is in Last.
  bool WaitFor(const std::string& Request, const std::function<bool(const TLines&)>& Done, TLines& Last,
               int TimeoutMs = 15000);
  /// A point of the screen from a channel answer's "at X Y" line (place requests).
  bool Place(const std::string& Request, qw::TPoint& At);

  /// Clicks into the front document's editor at a text position (1-based line and column) and
  /// waits until the caret is there and the editor has the focus.
  void ClickText(int Line, int Column);
  /// Clicks the tab of that caption (a docked panel's, a document's, a dialog page's).
  void ClickTab(const std::string& Caption);
  /// Shows the Form page of the front form unit (a click into its text, then F12) and waits until
  /// the control of that name or caption shows there; At is its place.
  bool ShowFormPage(const std::string& Control, TPoint& At);
  /// File > New, and the form among the kinds the dialog offers; waits until a form's unit shows.
  void NewForm();
  /// File > Save As from the menu, Name typed into the dialog once it shows its types and has the
  /// keyboard (what is typed earlier goes to the editor), and Return once the name shows.
  void SaveAs(const std::string& Name);
  /// Clicks the value cell of a property in the Object Inspector; one that does not show is
  /// reached with Down from the first row that does. False when there is no such row.
  bool ClickValue(const std::string& Property);
  /// Waits until every pop-up window on the server shows something (it is painted).
  bool PopupsPainted();
  /// Writes the main window's pixels, as the server shows them, to docs/images/Name. The
  /// scenarios call it only while nothing failed, so a faulty program does not replace the
  /// pictures.
  bool SavePicture(const std::string& Name);
  /// The same for the top-level window of that caption (a running script form).
  bool SaveWindowPicture(const std::string& Caption, const std::string& Name);

  TXServer& X;

private:
  /// Opens the File menu and, once Item shows in it, presses Key.
  void FileMenu(const std::string& Item, const std::string& Key);
  bool SaveScreenPicture(const qw::TRect& R, const std::string& Name);
  std::unique_ptr<qw::TProcess> FProgram;
  xcb_window_t FWindow = 0;
  int FSocket = -1;
  std::string FInput;
};

/// A script form's unit Name: the class TForm1 with the lines Members (each ending in a newline),
/// the variable Form1, and Implementation after the form's resource.
std::string FormUnit(const std::string& Name, const std::string& Members, const std::string& Implementation = "");

/// The suite's fixture: one X server for the test program, a temporary folder for each test.
class E2E : public testing::Test {
protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  /// Writes a file into the test's folder; answers its path.
  std::string Write(const std::string& Name, const std::string& Text);
  /// Starts the program with the files opened (and any other arguments), the first one in front.
  std::unique_ptr<TSession> Start(const std::vector<std::string>& Arguments, const std::string& FrontFile);

  static TXServer* Server;
  qw::test::TTempFolder Folder;
};

}  // namespace qwhost::e2e
