// Editing in the real program: completion, find and replace, the keys that move the caret, the
// scroll bar's thumb and the menu bar.
#include <algorithm>
#include <sstream>

#include "Session.h"

namespace qwhost::e2e {
namespace {

constexpr size_t npos = std::string::npos;

bool HasPopup(const TLines& L, const std::string& Kind) {
  return std::find(L.begin(), L.end(), Kind) != L.end() ||
         std::any_of(L.begin(), L.end(), [&](const std::string& Line) { return Line.starts_with(Kind + " "); });
}

/// The row of a pop-up marked as selected (" <" at its end), empty when none is.
std::string SelectedRow(const TLines& L) {
  for (const std::string& Line : L)
    if (Line.starts_with("row ") && Line.ends_with(" <")) return Line.substr(4, Line.size() - 6);
  return {};
}

// Ctrl+Space lists the names that start with the word at the caret; Down picks one, Return
// writes it in place of the word.
TEST_F(E2E, CompletionWritesTheChosenName) {
  std::string File = Write("Complete.pas", "var S: String;\nbegin\n\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(3, 1);
  S->X.Type("S := IntTo");
  TLines Last;
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 2 && L[2].find("IntTo") != npos; }, Last))
      << Joined(Last);
  S->X.Key("Ctrl+Space");
  auto Listed = [](const TLines& L) {
    TLines R = Rows(L);
    return HasPopup(L, "completion") && R.size() > 1 &&
           std::all_of(R.begin(), R.end(), [](const std::string& Row) { return Row.find("IntTo") != npos; }) &&
           std::any_of(R.begin(), R.end(), [](const std::string& Row) { return Row.find("IntToStr") != npos; });
  };
  ASSERT_TRUE(S->WaitFor("popups", Listed, Last)) << "the names that start with IntTo, IntToStr among them:\n"
                                                  << Joined(Last);
  EXPECT_TRUE(S->PopupsPainted());
  if (!HasFailure()) S->SavePicture("ide-completion.png");
  for (size_t Step = 0; Step <= Rows(Last).size() && SelectedRow(Last).find("IntToStr") == npos; ++Step) {
    S->X.Key("Down");
    const std::string Before = SelectedRow(Last);
    S->WaitFor(
        "popups", [&](const TLines& L) { return SelectedRow(L) != Before; }, Last, 3000);
  }
  ASSERT_NE(SelectedRow(Last).find("IntToStr"), npos) << "Down moves the selection to IntToStr:\n" << Joined(Last);
  S->X.Key("Return");
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 2 && L[2].find("IntToStr") != npos; }, Last))
      << Joined(Last);
  EXPECT_EQ(Last[2].find("IntTo"), Last[2].rfind("IntTo")) << "the typed start was replaced, not doubled: " << Last[2];
  EXPECT_FALSE(HasPopup(S->Ask("popups"), "completion")) << "the list closed";
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes");
}

TEST_F(E2E, FindAndReplace) {
  std::string File = Write("Fruit.pas", "// apple pie\n// an apple a day\n// green apple\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TLines Last;

  S->X.Key("Ctrl+F");
  ASSERT_TRUE(S->WaitFor(
      "focus", [](const TLines& L) { return Field(L, "window") == "Find Text"; }, Last))
      << "Ctrl+F opens the find dialog with the focus in it:\n"
      << Joined(Last);
  S->X.Type("apple\n");
  ASSERT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return Field(L, "selection") == "1 4 1 9"; }, Last))
      << "the first match is selected:\n"
      << Joined(Last);
  const TLines Focus = S->Ask("focus");
  EXPECT_EQ(Field(Focus, "window"), "Quillwork - " + File) << "the dialog closed, the editor has the focus";
  EXPECT_TRUE(Field(Focus, "control").starts_with("TScriptView")) << "the focus is back in the editor:\n"
                                                                  << Joined(Focus);

  S->X.Key("Ctrl+R");
  ASSERT_TRUE(S->WaitFor(
      "focus", [](const TLines& L) { return Field(L, "window") == "Replace Text"; }, Last))
      << "Ctrl+R opens the replace dialog:\n"
      << Joined(Last);
  // The text to find starts as the selection; the replacement follows it.
  EXPECT_EQ(Field(Last, "text"), "apple");
  S->X.Key("Tab");
  S->X.Type("pear");
  TPoint All;
  ASSERT_TRUE(S->Place("place control Replace All", All));
  S->X.Click(All);
  // Each replacement is asked about first; "All" answers for the rest.
  ASSERT_TRUE(S->WaitFor(
      "focus", [](const TLines& L) { return Field(L, "window") == "Confirm"; }, Last))
      << "Replace All asks before it replaces:\n"
      << Joined(Last);
  TPoint AllButton;
  ASSERT_TRUE(S->Place("place control All", AllButton)) << Joined(S->Ask("dialog Confirm"));
  S->X.Click(AllButton);
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return Joined(L) == "// pear pie\n// an pear a day\n// green pear\n\n"; }, Last))
      << "every match replaced:\n"
      << Joined(Last);
  EXPECT_EQ(Field(S->Ask("document"), "modified"), "yes");
  // One undo step takes the whole replacement back.
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return Joined(L).find("pear") == npos; }, Last))
      << Joined(Last);
}

/// A file of 300 comment lines, "// line N".
std::string LongText() {
  std::string Long;
  for (int I = 1; I <= 300; ++I) Long += "// line " + std::to_string(I) + "\n";
  return Long;
}

// The arrow keys, with and without Shift, move the caret and keep the focus in the editor.
TEST_F(E2E, ArrowKeysMoveTheCaretNotTheFocus) {
  std::string File = Write("Long.pas", LongText());
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TLines Last;
  struct TKeys {
    const char* Key;
    const char* Caret;
    const char* Selection;
  };
  const TKeys Moves[] = {
      {"Down", "2 1", "none"},          {"Down", "3 1", "none"},
      {"Right", "3 2", "none"},         {"End", "3 10", "none"},
      {"Left", "3 9", "none"},          {"Up", "2 9", "none"},
      {"Shift+Down", "3 9", "2 9 3 9"}, {"Shift+Right", "3 10", "2 9 3 10"},
      {"Home", "3 1", "none"},
  };
  for (const TKeys& M : Moves) {
    SCOPED_TRACE(M.Key);
    S->X.Key(M.Key);
    ASSERT_TRUE(S->WaitFor(
        "document", [&](const TLines& L) { return Field(L, "caret") == M.Caret; }, Last))
        << Joined(Last) << Joined(S->Ask("focus"));
    EXPECT_EQ(Field(Last, "selection"), M.Selection);
    EXPECT_EQ(Field(Last, "focused"), "yes") << "the key stayed with the editor";
  }
}

// The scroll bar's thumb, dragged from the top of its track to the bottom, scrolls to the end;
// the caret stays where it was.
TEST_F(E2E, DraggingTheScrollThumb) {
  std::string File = Write("Long.pas", LongText());
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  TLines Last, Bar;
  ASSERT_TRUE(S->WaitFor(
      "place vscroll", [](const TLines& L) { return !Field(L, "rect").empty(); }, Bar))
      << "the editor shows a vertical scroll bar";
  int Left = 0, Top = 0, Right = 0, Bottom = 0, Button = 0;
  std::istringstream(Field(Bar, "rect")) >> Left >> Top >> Right >> Bottom;
  std::istringstream(Field(Bar, "button")) >> Button;
  ASSERT_GT(Bottom - Top, 3 * Button) << Joined(Bar);
  const int X = (Left + Right) / 2;
  S->X.Drag({X, Top + Button + 4}, {X, Bottom - Button - 1});
  EXPECT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return std::atoi(Field(L, "top").c_str()) > 250; }, Last))
      << "dragging the thumb scrolled to the end:\n"
      << Joined(Last);
  EXPECT_EQ(Field(Last, "caret"), "1 1");
}

// With a menu of the bar open, the pointer on the next title opens that menu in its place.
TEST_F(E2E, HoveringOverTheMenuBarOpensTheNextMenu) {
  std::string File = Write("Menu.pas", "begin\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  TLines Last;
  TPoint FileTitle, ScriptTitle;
  ASSERT_TRUE(S->Place("place menubar File", FileTitle));
  ASSERT_TRUE(S->Place("place menubar Script", ScriptTitle));
  S->X.Click(FileTitle);
  ASSERT_TRUE(S->WaitFor(
      "popups", [](const TLines& L) { return Contains(L, "menu File"); }, Last))
      << Joined(Last);
  S->X.MoveTo({(FileTitle.X + ScriptTitle.X) / 2, FileTitle.Y});
  S->X.MoveTo(ScriptTitle);
  EXPECT_TRUE(S->WaitFor(
      "popups", [](const TLines& L) { return Contains(L, "menu Script") && !Contains(L, "menu File"); }, Last))
      << "hovering over Script opened its menu in place of File's:\n"
      << Joined(Last);
  S->X.Key("Escape");
  S->X.Key("Escape");
  EXPECT_TRUE(S->WaitFor(
      "popups", [](const TLines& L) { return !HasPopup(L, "menu"); }, Last))
      << Joined(Last);
}

/// Opens a menu of the bar and picks its item by the item's underlined letter.
void PickFromMenu(TSession& S, const std::string& Menu, const std::string& Item, const std::string& Key) {
  TPoint Title;
  ASSERT_TRUE(S.Place("place menubar " + Menu, Title));
  S.X.Click(Title);
  TLines Last;
  ASSERT_TRUE(S.WaitFor(
      "popups", [&](const TLines& L) { return Contains(L, "row " + Item); }, Last))
      << Joined(Last);
  S.X.Key(Key);
}

// Edit > Comment Lines puts the language's line comment in front of the caret's line or of every
// selected line; Uncomment Lines takes it away again.
TEST_F(E2E, CommentingLinesFromTheEditMenu) {
  std::string File = Write("Commented.pas", "begin\n  A := 1;\n  B := 2;\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(2, 3);
  TLines Last;
  PickFromMenu(*S, "Edit", "Comment Lines", "m");
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 2 && L[1] == "//  A := 1;"; }, Last))
      << "the caret's line is commented out:\n"
      << Joined(Last);
  EXPECT_EQ(Last[2], "  B := 2;");
  S->ClickText(2, 1);
  S->X.Key("Shift+Down");
  S->X.Key("Shift+Down");
  PickFromMenu(*S, "Edit", "Comment Lines", "m");
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 2 && L[2] == "//  B := 2;"; }, Last))
      << "the selected lines are commented out:\n"
      << Joined(Last);
  EXPECT_EQ(Last[1], "////  A := 1;");
  PickFromMenu(*S, "Edit", "Uncomment Lines", "o");
  EXPECT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 2 && L[1] == "//  A := 1;" && L[2] == "  B := 2;"; }, Last))
      << "uncommenting takes one comment away from each:\n"
      << Joined(Last);
}

// A file named on the command line that does not exist yet gets its language's colours and font at
// once, as an existing file of the same kind does.
TEST_F(E2E, ANewFileIsColouredAsALoadedOne) {
  std::string Existing = Write("Existing.pas", "begin end.\n");
  const std::string Fresh = Folder.Path("Fresh.pas");
  auto S = Start({"--open", Existing, "--open", Fresh}, Fresh);
  ASSERT_TRUE(S->Ready());
  const std::string FreshParser = Field(S->Ask("document"), "parser");
  S->ClickTab("Existing.pas");
  TLines Last;
  ASSERT_TRUE(S->WaitFor(
      "document", [&](const TLines& L) { return Field(L, "file") == Existing; }, Last))
      << Joined(Last);
  EXPECT_NE(Field(Last, "parser"), "none");
  EXPECT_EQ(FreshParser, Field(Last, "parser")) << "the new file's highlighter and font are its language's";
}

// Typing is one undo step, also when it starts by replacing a selection.
TEST_F(E2E, TypingOverASelectionUndoesAsOneStep) {
  std::string File = Write("Undo.pas", "begin\n  Old;\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(2, 3);
  S->X.Key("Shift+End");
  S->X.Type("(*x");
  TLines Last;
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 1 && L[1].starts_with("  (*x"); }, Last))
      << Joined(Last);
  S->X.Key("Escape");  // a hint the typing brought up
  S->X.Key("Ctrl+Z");
  EXPECT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 1 && L[1] == "  Old;"; }, Last))
      << "one undo takes the typing and the replaced selection back:\n"
      << Joined(Last);
}

// A click far below and to the right of the text puts the caret where the text ends: typing there
// adds no blank lines or spaces.
TEST_F(E2E, AClickBelowTheTextPutsTheCaretAtItsEnd) {
  std::string File = Write("Short.pas", "begin\nend.");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(1, 1);
  TPoint At;
  ASSERT_TRUE(S->Place("place text 2 1", At));
  S->X.Click({At.X + 300, At.Y + 200});
  TLines Last;
  EXPECT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return Field(L, "caret") == "2 5"; }, Last))
      << "the caret is at the end of the text:\n"
      << Joined(Last);
  S->X.Type("x");
  EXPECT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return Joined(L) == "begin\nend.x\n"; }, Last))
      << Joined(Last);
}

// The status bar's line and column follow every edit, and empty when no document is open; the
// error line's mark goes once the text changes.
TEST_F(E2E, TheStatusBarAndTheErrorMarkFollowTheText) {
  std::string File = Write("Status.pas", "begin\n  WriteLn(1 div 0);\nend.\n");
  auto S = Start({"--open", File}, File);
  ASSERT_TRUE(S->Ready());
  S->ClickText(2, 5);
  TLines Last;
  auto Pane = [](const std::string& Text) { return [Text](const TLines& L) { return Contains(L, "pane " + Text); }; };
  ASSERT_TRUE(S->WaitFor("status", Pane("2: 5"), Last)) << Joined(Last);
  S->X.Key("BackSpace");
  EXPECT_TRUE(S->WaitFor("status", Pane("2: 4"), Last)) << "Backspace moves the caret shown:\n" << Joined(Last);
  S->X.Key("Ctrl+A");
  S->X.Key("Delete");
  EXPECT_TRUE(S->WaitFor("status", Pane("1: 1"), Last)) << "deleting everything moves it to the start:\n"
                                                        << Joined(Last);
  S->X.Key("Ctrl+Z");
  ASSERT_TRUE(S->WaitFor(
      "text", [](const TLines& L) { return L.size() > 1 && L[1].find("1 div 0") != npos; }, Last))
      << Joined(Last);
  // A run that fails marks its line; removing the line removes the mark.
  S->X.Key("F9");
  ASSERT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return Contains(L, "Error line"); }, Last))
      << Joined(Last);
  S->ClickText(2, 1);
  S->X.Key("Shift+Down");
  S->X.Key("Delete");
  EXPECT_TRUE(S->WaitFor(
      "document", [](const TLines& L) { return !Contains(L, "Error line"); }, Last))
      << "the faulty line is gone, and its mark with it:\n"
      << Joined(Last);
  // Closed without saving: nothing is open, nothing is shown.
  S->X.Key("Ctrl+F4");
  ASSERT_TRUE(S->WaitFor(
      "place control No", [](const TLines& L) { return !L.empty(); }, Last))
      << "closing asks whether to save:\n"
      << Joined(S->Ask("windows"));
  TPoint No;
  ASSERT_TRUE(S->Place("place control No", No));
  S->X.Click(No);
  EXPECT_TRUE(S->WaitFor(
      "status", [](const TLines& L) { return !Contains(L, ": "); }, Last))
      << "no caret position without a document:\n"
      << Joined(Last);
}

}  // namespace
}  // namespace qwhost::e2e
