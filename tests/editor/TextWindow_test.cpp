/*
 * Checks what a document window writes to the host's status bar and which of its two panes takes
 * an edit. The fixture puts a recording GUI manager behind the client and lets a test decide
 * whether the document is in front. A test changes the source or the overwrite mode, runs one
 * update and compares the texts that the journal recorded for the two status panes.
 */
#include <gtest/gtest.h>

#include "TextDocumentFixture.h"
#include "components/editor/EditSource.h"
#include "editor/TextWindow.h"

namespace qw::test {
namespace {

using namespace RT_ClientServerInterface;

/// A document window in front of the host, whose status bar the tests read.
class TextWindowTest : public TextDocumentTest {
protected:
  void SetUp() override {
    TextDocumentTest::SetUp();
    Client.Results.GetGUIManager = &Gui;
    WithText("ab\ncd");
    Window = Doc->Window();
    // Captures this, so a test that flips InFront later changes what the window is told at its
    // next update.
    Window->CurrentDocumentTest = [this] { return InFront; };
    SetEditorOverwriteMode(false);
  }
  void TearDown() override {
    Client.Results.GetGUIManager = nullptr;
    TextDocumentTest::TearDown();
  }
  /// The last texts of status-bar panes 1 and 2 that an update set ("-" when it set none).
  std::pair<std::string, std::string> StatusAfterUpdate() {
    Gui.FakeJournal().Clear();
    Window->UpdateStatusBar();
    std::pair<std::string, std::string> R{"-", "-"};
    for (const std::string& T : Gui.FakeJournal().Texts()) {
      // The prefix is 22 characters long, so the quoted text and the closing parenthesis remain,
      // as in '1: 1'). A later call for the same pane replaces an earlier one.
      if (T.starts_with("StatusBar_SetState(1, ")) R.first = T.substr(22);
      if (T.starts_with("StatusBar_SetState(2, ")) R.second = T.substr(22);
    }
    return R;
  }
  TFakeIGUIManager Gui;
  TTextWindow* Window = nullptr;
  bool InFront = true;
};

TEST_F(TextWindowTest, StatusBarShowsCaretAndState) {
  struct TCase {
    // Zero-based column, then line; the pane shows line and column counted from one, so {2, 0}
    // reads 1: 3.
    TPoint Caret;
    bool ReadOnly, Modified, Overwrite;
    const char* Position;
    const char* State;
  } Cases[] = {
      {{0, 0}, false, false, false, "'1: 1')", "'Insert')"},
      {{1, 1}, false, true, false, "'2: 2')", "'Insert, Modified')"},
      {{2, 0}, true, true, false, "'1: 3')", "'Insert, Read Only')"},  // read-only wins
      {{0, 1}, false, false, true, "'2: 1')", "'Overwrite')"},
  };
  for (const TCase& C : Cases) {
    // The previous row may have left the source read-only, so that is lifted before the caret and
    // the modified flag are set.
    Source().SetReadOnly(false);
    Source().SetCaret(C.Caret);
    Source().SetModified(C.Modified);
    Source().SetReadOnly(C.ReadOnly);
    SetEditorOverwriteMode(C.Overwrite);
    const auto [Position, State] = StatusAfterUpdate();
    EXPECT_EQ(Position, C.Position);
    EXPECT_EQ(State, C.State);
  }
  SetEditorOverwriteMode(false);
}

TEST_F(TextWindowTest, StatusBarIsLeftAloneWhenAnotherDocumentIsInFront) {
  InFront = false;
  // Only the framework's clearing of the panes remains.
  EXPECT_EQ(StatusAfterUpdate(), (std::pair<std::string, std::string>{"'')", "'')"}));
}

TEST_F(TextWindowTest, AfterCreationTheSecondPaneIsActive) {
  EXPECT_EQ(Window->GetActiveView(), Window->SecondPane());
  EXPECT_EQ(Window->FirstPane()->EditSource(), Window->SecondPane()->EditSource());
  Window->SetActiveView(Window->FirstPane());
  Window->InsertText("x");
  EXPECT_EQ(Source().LineText(0).find('x') != std::string::npos, true);
  EXPECT_EQ(Window->GetActiveView(), Window->FirstPane());
}

}  // namespace
}  // namespace qw::test
