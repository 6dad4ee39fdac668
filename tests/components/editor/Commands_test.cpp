// The editor's commands run on a view: every motion and its selecting forms from a few caret
// positions, column selections, deletions, lines and indentation, case, bookmarks, clipboard,
// undo, and the command list itself (codes, names, key maps).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "EditorTestKit.h"
#include "components/editor/KeyMap.h"
#include "components/editor/TextBuffer.h"

namespace qw {
namespace {

// Drives one editor per test through its commands and compares the text, caret and selection that
// result. A test sets text and caret on the source S, sends commands, typing or mouse input to the
// view Edit, then reads the outcome back from S. Most tests loop over a table of cases on the same
// editor, so each round first sets the text and caret anew, while options stay as the test last
// set them. The last fixture test goes through injected keys, and the command list and key maps
// are checked without an editor.
class Commands : public test::EditorFormTest {
protected:
  void SetUp() override {
    // The window and page motions depend on this size: their expected results need all four lines
    // of cText to fit in the view.
    MakeEditor(10, 10, 500, 200);
    Form->Show();
    Pump();
  }
  /// Sets the text, the options and the caret, then runs the command.
  void Run(const char* Text, TPoint Caret, TEditorCommand Command) {
    // The text goes in before the caret, because the caret's position refers to the new text.
    // Options are not touched here; a test sets those it needs before calling.
    S->SetText(Text);
    S->SetCaret(Caret);
    Edit->ExecuteCommand(Command);
  }
};

//                           0123456789012345
const char* const cText = "program Test;\n  x := a_b + 12;\n\nend.";

TEST_F(Commands, MotionsFromAFewPlaces) {
  S->SetOptions(S->Options() - TSourceOptions{soBeyondEol});
  Edit->SetFlags2(ef2SmartHome);
  struct TCase {
    TPoint From;
    TEditorCommand Command;
    TPoint To;
  } Cases[] = {
      {{0, 1}, ecMoveCharLeft, {13, 0}},                                       // over the line break
      {{13, 0}, ecMoveCharRight, {0, 1}},   {{0, 0}, ecMoveCharLeft, {0, 0}},  // nothing before the text
      {{2, 1}, ecMoveWordRight, {7, 1}},  // "x := " to "a_b": the underscore is in the word
      {{7, 1}, ecMoveWordRight, {13, 1}},   {{13, 1}, ecMoveWordLeft, {7, 1}},
      {{0, 1}, ecMoveWordLeft, {13, 0}},    {{16, 1}, ecMoveWordRight, {0, 2}},
      {{9, 1}, ecMoveLineStart, {2, 1}},  // the smart Home key: first the indentation
      {{2, 1}, ecMoveLineStart, {0, 1}},  // then column 0
      {{3, 1}, ecMoveLineEnd, {16, 1}},     {{10, 0}, ecMoveLineDown, {10, 1}},
      {{14, 1}, ecMoveLineDown, {0, 2}},  // a short line: its end
      {{3, 3}, ecMoveLineUp, {0, 2}},       {{5, 2}, ecMoveDocumentStart, {0, 0}},
      {{0, 0}, ecMoveDocumentEnd, {4, 3}},  {{3, 2}, ecMoveWindowTop, {0, 0}},
      {{0, 0}, ecMoveWindowBottom, {0, 3}}, {{4, 0}, ecMovePageDown, {4, 3}},
      {{2, 3}, ecMovePageUp, {2, 0}},
  };
  for (const TCase& C : Cases) {
    Run(cText, C.From, C.Command);
    EXPECT_EQ(S->Caret(), C.To) << EditorCommandName(C.Command) << " from " << C.From.X << "," << C.From.Y;
    // A plain motion must leave nothing selected; the selecting forms have a test of their own.
    EXPECT_FALSE(S->HasSelection());
  }
}

// With soBeyondEof the caret goes below the last line, by key and by click, as far as the view
// shows lines there; typing there adds the lines up to it. Without it the last line is the end,
// and a click below it lands at the end of the text.
TEST_F(Commands, TheCaretGoesPastTheEndOfTheFileOnlyWhereTheOptionAllowsIt) {
  struct TCase {
    bool BeyondEof;
    TPoint AfterTwoDowns;
    TPoint Clicked;
    const char* Typed;
  };
  const Integer Below = Edit->VisibleRows() - 1;  // rows shown under the last line scrolled to the top
  const TCase Cases[] = {
      {true, {2, 3}, {0, 1 + Below}, "ab\ncd\n\n  xyz"},
      {false, {2, 1}, {2, 1}, "ab\ncdxyz"},
  };
  for (const TCase& C : Cases) {
    S->SetOptions(C.BeyondEof ? S->Options() + TSourceOptions{soBeyondEof}
                              : S->Options() - TSourceOptions{soBeyondEof});
    S->SetText("ab\ncd");
    S->SetCaret({2, 1});
    Edit->ExecuteCommand(ecMoveLineDown);
    Edit->ExecuteCommand(ecMoveLineDown);
    EXPECT_EQ(S->Caret(), C.AfterTwoDowns) << C.BeyondEof;
    Edit->TypeText("xyz");
    EXPECT_EQ(S->Text(), C.Typed) << C.BeyondEof;
    // The typing above may have added lines, so the text is put back before the click is measured
    // against it.
    S->SetText("ab\ncd");
    Edit->SetTopLine(1);
    // The click is imitated by converting a point, with no mouse event. The point is just right of
    // the gutter and just above the bottom edge, so it falls in column 0 of the last row.
    S->SetCaret(Edit->ClientToText({Edit->GutterWidth() + 1, Edit->ClientHeight() - 2}));
    EXPECT_EQ(S->Caret(), C.Clicked) << "a click at the foot of the view, " << C.BeyondEof;
    // Twice the rows below the text is more than one view height, so with soBeyondEof on the view
    // has to scroll along to keep the caret visible.
    for (int I = 0; I < 2 * Below; ++I) Edit->ExecuteCommand(ecMoveLineDown);
    EXPECT_LE(Edit->TextToClient(S->Caret()).Y, Edit->ClientHeight() - 1) << "the caret stays in view";
  }
}

TEST_F(Commands, VerticalMotionsKeepTheirColumn) {
  S->SetOptions(S->Options() - TSourceOptions{soBeyondEol});
  S->SetText("abcdefgh\nab\nabcdefgh");
  S->SetCaret({6, 0});
  Edit->ExecuteCommand(ecMoveLineDown);
  // "ab" has two characters, so the caret stops at column 2, but the wanted column 6 is remembered
  // for the next vertical motion.
  EXPECT_EQ(S->Caret(), TPoint(2, 1));
  Edit->ExecuteCommand(ecMoveLineDown);
  EXPECT_EQ(S->Caret(), TPoint(6, 2)) << "back to the column it came from";
  S->SetOptions(S->Options() + TSourceOptions{soBeyondEol});
  Edit->ExecuteCommand(ecMoveLineUp);
  EXPECT_EQ(S->Caret(), TPoint(6, 1)) << "beyond the end of the line where the options allow it";
}

TEST_F(Commands, SelectingMotionsExtendFromTheAnchor) {
  S->SetOptions(S->Options() - TSourceOptions{soBeyondEol});
  struct TCase {
    TPoint From;
    // Run one after another from the same start. Word right twice and word left once goes from
    // column 2 to 7, 13 and back to 7, which leaves "x := " selected.
    std::vector<TEditorCommand> Commands;
    const char* Selected;
  } Cases[] = {
      {{2, 1}, {ecSelectWordRight}, "x := "},
      {{2, 1}, {ecSelectWordRight, ecSelectWordRight, ecSelectWordLeft}, "x := "},
      {{13, 0}, {ecSelectCharRight, ecSelectCharRight}, "\n "},
      {{4, 1}, {ecSelectLineEnd}, ":= a_b + 12;"},
      {{0, 0}, {ecSelectDocumentEnd}, cText},
      {{4, 3}, {ecSelectLineUp, ecSelectLineUp}, ":= a_b + 12;\n\nend."},
      {{1, 0}, {ecSelectWord}, "program"},
      {{1, 1}, {ecSelectLine}, "  x := a_b + 12;\n"},
      {{1, 1}, {ecSelectAll}, cText},
  };
  for (const TCase& C : Cases) {
    S->SetText(cText);
    S->SetCaret(C.From);
    for (TEditorCommand K : C.Commands) Edit->ExecuteCommand(K);
    EXPECT_EQ(S->SelText(), C.Selected) << EditorCommandName(C.Commands[0]);
  }
}

TEST_F(Commands, ColumnSelectionMovesByCells) {
  S->SetText("program Test;\n  x := a_b;\n\nend.");
  S->SetCaret({2, 0});
  for (TEditorCommand K : {ecColumnSelectLineDown, ecColumnSelectLineDown, ecColumnSelectCharRight,
                           ecColumnSelectCharRight, ecColumnSelectCharRight})
    Edit->ExecuteCommand(K);
  EXPECT_EQ(S->SelKind(), selColumn);
  EXPECT_EQ(S->SelText(), "ogr\nx :\n");
  Edit->ExecuteCommand(ecDeleteSelection);
  EXPECT_EQ(S->Text(), "pram Test;\n  = a_b;\n\nend.");
  Edit->ExecuteCommand(ecUndo);
  EXPECT_EQ(S->Text(), "program Test;\n  x := a_b;\n\nend.") << "the block deletion was one step";
}

TEST_F(Commands, DeletionsAndLines) {
  // The unindent and new-line cases need these two options. soBeyondEol is left alone, as one case
  // starts with the caret at column 4 of "ab".
  S->SetOptions(S->Options() + TSourceOptions{soBackspaceUnindents, soAutoIndent});
  struct TCase {
    const char* Name;
    const char* Text;
    // X counts bytes, not characters: "aü" takes three bytes in UTF-8, so its end is {3, 0}, and
    // one backspace goes back to column 1.
    TPoint Caret;
    TEditorCommand Command;
    const char* Result;
    TPoint After;
  } Cases[] = {
      {"backspace joins lines", "ab\ncd", {0, 1}, ecDeleteCharLeft, "abcd", {2, 0}},
      {"backspace takes a whole UTF-8 character", "aü", {3, 0}, ecDeleteCharLeft, "a", {1, 0}},
      {"backspace unindents to the line above", "if\n  a\n      b", {6, 2}, ecDeleteCharLeft, "if\n  a\n  b", {2, 2}},
      {"delete joins with the next line", "ab\ncd", {2, 0}, ecDeleteCharRight, "abcd", {2, 0}},
      {"delete beyond the end fills with blanks", "ab\ncd", {4, 0}, ecDeleteCharRight, "ab  cd", {4, 0}},
      {"delete word left", "one two", {7, 0}, ecDeleteWordLeft, "one ", {4, 0}},
      {"delete word right", "one two", {0, 0}, ecDeleteWordRight, "two", {0, 0}},
      {"delete to line end", "one two\nx", {3, 0}, ecDeleteToLineEnd, "one\nx", {3, 0}},
      {"delete line", "a\nb\nc", {0, 1}, ecDeleteLine, "a\nc", {0, 1}},
      {"delete the last line", "a\nb", {1, 1}, ecDeleteLine, "a", {0, 0}},
      {"new line keeps the indentation", "  ab", {3, 0}, ecNewLine, "  a\n  b", {2, 1}},
      {"line break leaves the caret", "ab", {1, 0}, ecInsertLineBreak, "a\nb", {1, 0}},
      {"duplicate the caret line", "ab\ncd", {1, 0}, ecDuplicateSelection, "ab\nab\ncd", {1, 1}},
      {"upper-case word", "a_b c", {1, 0}, ecUpperCaseWord, "A_B c", {3, 0}},
      {"capitalise word", "hello world", {2, 0}, ecCapitalizeWord, "Hello world", {5, 0}},
  };
  for (const TCase& C : Cases) {
    Run(C.Text, C.Caret, C.Command);
    EXPECT_EQ(S->Text(), C.Result) << C.Name;
    EXPECT_EQ(S->Caret(), C.After) << C.Name;
  }
}

TEST_F(Commands, IndentAndTabs) {
  // Differs from the tab stops of 4 on purpose of the checks: indenting a block moves lines by 2,
  // while Tab at a plain caret goes by the stops.
  Edit->BlockIndent = 2;
  S->SetOptions(S->Options() - TSourceOptions{soSmartTab, soUseTab});
  S->SetTabStops("4");
  S->SetText("a\nb\nc");
  S->SetSelection({0, 0}, {1, 1});
  Edit->ExecuteCommand(ecTab);  // a selection over lines indents them
  EXPECT_EQ(S->Text(), "  a\n  b\nc");
  EXPECT_EQ(S->SelText(), "  a\n  b") << "the selection keeps covering the lines";
  Edit->ExecuteCommand(ecUnindentBlock);
  EXPECT_EQ(S->Text(), "a\nb\nc");
  S->SetCaret({1, 2});
  // From column 1 the next stop is 4, so three blanks are added.
  Edit->ExecuteCommand(ecTab);  // to the next tab stop with blanks
  EXPECT_EQ(S->Text(), "a\nb\nc   ");
  EXPECT_EQ(S->Caret(), TPoint(4, 2));
  S->SetOptions(S->Options() + TSourceOptions{soSmartTab});
  S->SetText("begin  := x\n");
  S->SetCaret({0, 1});
  Edit->ExecuteCommand(ecTab);  // smart tab: under the next word of the line above
  EXPECT_EQ(S->Caret(), TPoint(7, 1));
  // Back-tab goes by the tab stops here: from column 7 the stop before is 4, whereas the word
  // above to the left starts at column 0.
  Edit->ExecuteCommand(ecBackTab);
  EXPECT_EQ(S->Caret(), TPoint(4, 1));
}

TEST_F(Commands, BookmarksToggleAndGo) {
  S->SetText("a\nb\nc\nd");
  S->SetCaret({1, 2});
  Edit->ExecuteCommand(ecGotoBookmark3);
  EXPECT_EQ(S->Caret(), TPoint(1, 2)) << "an unset bookmark leaves the caret";
  Edit->ExecuteCommand(ecToggleBookmark3);
  S->SetCaret({0, 0});
  Edit->ExecuteCommand(ecGotoBookmark3);
  EXPECT_EQ(S->Caret(), TPoint(1, 2));
  Edit->ExecuteCommand(ecToggleBookmark3);
  EXPECT_EQ(S->BookmarkOnLine(2), -1) << "twice on one line: gone";
  Edit->ExecuteCommand(ecToggleBookmark5);
  Edit->ExecuteCommand(ecClearBookmark5);
  EXPECT_EQ(S->BookmarkOnLine(2), -1);
}

// Typing is one undo step however it starts (over a selection too); a move of the caret, a
// command or a pause ends it.
TEST_F(Commands, TypingRunsAreOneUndoStepUntilAMoveACommandOrAPause) {
  struct TCase {
    const char* Name;
    std::function<void()> Between;  // what happens between typing "(" and "*"
    // Tells whether the run was broken. In one run, a single undo takes back "(*x" and restores
    // "one"; in a broken one it takes back just "*x" and leaves "( two".
    const char* AfterOneUndo;
  };
  const TCase Cases[] = {
      {"typed over a selection", [] {}, "one two"},
      {"a move away and back",
       [&] {
         // The caret ends where it started, so the text comes out the same and the motion itself
         // is what ends the run.
         Edit->ExecuteCommand(ecMoveCharLeft);
         Edit->ExecuteCommand(ecMoveCharRight);
       },
       "( two"},
      {"a click in place",
       [&] {
         // The small offsets keep the click within the caret's own cell, so the caret does not
         // change place.
         const TPoint At = Edit->TextToClient(S->Caret());
         Edit->MouseDown(mbLeft, {}, At.X + 1, At.Y + 2);
         Edit->MouseUp(mbLeft, {}, At.X + 1, At.Y + 2);
       },
       "( two"},
      {"a pause",
       [&] {
         // Shortened so that the 40 ms sleep outlasts it and the test need not wait long.
         S->Buffer().Undo().RunPause = 10;
         std::this_thread::sleep_for(std::chrono::milliseconds(40));
       },
       "( two"},
  };
  for (const TCase& C : Cases) {
    S->SetText("one two");
    S->SetSelection({0, 0}, {3, 0});
    Edit->TypeText("(");
    C.Between();
    Edit->TypeText("*");
    Edit->TypeText("x");
    // The undo check means something only if the typing gave this text, so a mismatch ends the
    // test here.
    ASSERT_EQ(S->Text(), "(*x two") << C.Name;
    Edit->ExecuteCommand(ecUndo);
    EXPECT_EQ(S->Text(), C.AfterOneUndo) << C.Name;
    // The cases share one buffer, so the shortened pause must not reach a later one.
    S->Buffer().Undo().RunPause = 2000;
  }
}

TEST_F(Commands, ClipboardTypingAndUndo) {
  S->SetText("one two");
  S->SetSelection({0, 0}, {3, 0});
  Edit->ExecuteCommand(ecCut);
  EXPECT_EQ(S->Text(), " two");
  S->SetCaret({4, 0});
  Edit->ExecuteCommand(ecPaste);
  EXPECT_EQ(S->Text(), " twoone");
  Edit->TypeText("!");
  Edit->TypeText("?");
  Edit->ExecuteCommand(ecUndo);
  EXPECT_EQ(S->Text(), " twoone") << "a typing run is one step";
  // This takes back the paste; the cut before it stays done. The two redos then replay the paste
  // and the typing run in that order.
  Edit->ExecuteCommand(ecUndo);
  EXPECT_EQ(S->Text(), " two");
  Edit->ExecuteCommand(ecRedo);
  Edit->ExecuteCommand(ecRedo);
  EXPECT_EQ(S->Text(), " twoone!?");
  // A column block pastes as a block.
  S->SetText("ab\ncd\nef");
  S->SetSelection({0, 0}, {1, 1}, selColumn);
  Edit->ExecuteCommand(ecCopy);
  S->SetCaret({2, 1});
  Edit->ExecuteCommand(ecPaste);
  EXPECT_EQ(S->Text(), "ab\ncda\nefc");
  SetEditorOverwriteMode(true);
  S->SetText("abc");
  S->SetCaret({1, 0});
  Edit->TypeText("XY");
  // The mode is set by a free function, not on this editor, so it is switched off before the
  // check.
  SetEditorOverwriteMode(false);
  EXPECT_EQ(S->Text(), "aXY") << "overwrite mode replaces what it types over";
}

TEST(EditorCommands, CodesNamesAndKeyMaps) {
  std::set<Integer> Codes;
  std::set<AnsiString> Names;
  for (auto* C = EditorCommandsBegin(); C != EditorCommandsEnd(); ++C) {
    // insert reports false in second when the value is already in the set, which is how a repeated
    // code or name shows up.
    EXPECT_TRUE(Codes.insert(*C).second) << "code " << *C << " twice";
    EXPECT_TRUE(Names.insert(AnsiString(EditorCommandName(*C))).second) << EditorCommandName(*C);
    TEditorCommand Back;
    // Back has no value until the lookup succeeds, so a failure stops the test before it is
    // compared.
    ASSERT_TRUE(FindEditorCommand(EditorCommandName(*C), Back));
    EXPECT_EQ(Back, *C);
  }
  EXPECT_EQ(ecDeleteLine, 48) << "the delete-line command keeps its code";
  for (const char* Name : {"Default", "Borland Classic", "Brief", "Epsilon", "Visual Studio"}) {
    const TEasyKeyMap* M = FindKeyMap(Name);
    ASSERT_NE(M, nullptr) << Name;
    for (const TKeyBinding& B : M->Bindings())
      EXPECT_FALSE(EditorCommandName(TEditorCommand(B.Command)).empty()) << Name << " binds an unknown command";
  }
  Word Cmd = 0;
  // The map is listed as "Default", so this also shows that the lookup ignores case. The empty
  // second stroke asks for a binding of a single key.
  EXPECT_TRUE(FindKeyMap("default")->Find({VK_LEFT, kmShift | kmAlt}, {}, Cmd));
  EXPECT_EQ(Cmd, ecColumnSelectCharLeft);
  // A prefix has to be recognised so that the view can wait for a second stroke; the pair is then
  // looked up together, the second key without modifiers.
  EXPECT_TRUE(FindKeyMap("Borland Classic")->IsPrefix({'K', kmCtrl}));
  EXPECT_TRUE(FindKeyMap("Borland Classic")->Find({'K', kmCtrl}, {'3', 0}, Cmd));
  EXPECT_EQ(Cmd, ecToggleBookmark3);
}

TEST_F(Commands, KeysRunTheirBindingsAndTwoStrokeChords) {
  S->SetText("abc\ndef");
  // Injected keys go to the control with the focus, and Pump delivers them, so each check comes
  // after a Pump.
  Edit->SetFocus();
  Pump();
  InjectKeyStroke(VK_END);
  // End put the caret after "abc"; Shift+Left then selects "c", which the typed "Z" replaces.
  InjectKeyStroke(VK_LEFT, true);
  Pump();
  EXPECT_EQ(S->SelText(), "c");
  InjectText("Z");
  Pump();
  EXPECT_EQ(S->Text(), "abZ\ndef");
  Edit->SetKeyMapping("Borland Classic");
  InjectKeyStroke('K', false, true);
  InjectKeyStroke('2');
  Pump();
  EXPECT_EQ(S->BookmarkOnLine(0), 2) << "Ctrl+K then 2 toggled bookmark 2";
  EXPECT_EQ(S->Text(), "abZ\ndef") << "the second stroke typed nothing";
  // The change applies to the map in use, without setting the mapping again. The line count
  // afterwards would show a line deleted or added by the key.
  Edit->KeyMap().Remove({'Y', kmCtrl});
  InjectKeyStroke('Y', false, true);
  Pump();
  EXPECT_EQ(S->LineCount(), 2) << "an unbound key does nothing";
}

}  // namespace
}  // namespace qw
