/*
 * Drives a plain text document on a fake host through its editor commands and document interfaces,
 * then checks the resulting text, caret, files and host calls. The usual path is to set the text
 * through the fixture, place the caret or a selection on the source, send a parameter string
 * through Run, and compare the reply with the source's state. Request and reply share one buffer,
 * so a command that answers nothing hands its own request back. Lines and columns count from 0.
 * Output flags often start at a wrong value, so that a pass proves the call wrote them.
 */
#include <cstring>

#include "TextDocumentFixture.h"
#include "components/editor/Search.h"
#include "editor/TextEditorPreferences.h"
#include "runtime/Param.h"
#include "platform/Window.h"
#include "ui/Dialogs.h"

namespace qw::test {
namespace {

using Cmd = void (ITextEditorCommands::*)(TCommandBuffer);

TEST_F(TextDocumentTest, LoadsEditsSavesAndReloadsAfterThePrompt) {
  Open("first\nsecond\n");
  ASSERT_EQ(Text().GetLineCount(), 3) << "the line after the last line break counts";
  EXPECT_FALSE(Text().GetTextChanged());
  Run(&ITextEditorCommands::MoveDocumentStart, "");
  Run(&ITextEditorCommands::InsertText, "new ");
  LongBool Modified = 0;
  Doc->GetModified(&Modified);
  EXPECT_TRUE(Modified);
  LongBool Saved = 0;
  EXPECT_EQ(Doc->DoFileSave(WideString(), &Saved), S_OK);
  EXPECT_TRUE(Saved);
  EXPECT_EQ(ReadText(Path), "new first\nsecond\n");
  Doc->GetModified(&Modified);
  EXPECT_FALSE(Modified);

  WriteFileText(Path, "changed outside\n");
  {
    // The block ends this script before the next one is set up, so No answers the first Reload and
    // Yes the second.
    TDialogScript Script{TDialogAnswer{mrNo}};
    Run(&ITextEditorCommands::Reload, "");
    EXPECT_EQ(Script.Requests().back().Text, "Reloading will lose all changes. Continue?");
  }
  EXPECT_EQ(Source().LineText(0), "new first") << "No keeps the text";
  TDialogScript Script{TDialogAnswer{mrYes}};
  Run(&ITextEditorCommands::Reload, "");
  EXPECT_EQ(Source().LineText(0), "changed outside");
}

TEST_F(TextDocumentTest, DocumentsAreOpenSideBySide) {
  Open("one\n", "a.pas");
  // First holds a reference of its own, so clearing Doc leaves the first document and its window
  // alive while the second one loads.
  ComPtr<TTextDocument> First = Doc;
  Doc = nullptr;
  Path = Temp.Path("b.pas");
  WriteFileText(Path, "two\n");
  ComPtr<TTextDocument> Second = TServerDocument::New<TPlainTextDocument>(nullptr, AnsiString("QUILLWORKDSUNIT"), Path);
  LongBool Loaded = 0;
  EXPECT_EQ(Second->DoFileLoad(&Loaded), S_OK);
  EXPECT_EQ(First->Window()->Source()->LineText(0), "one");
  EXPECT_EQ(Second->Window()->Source()->LineText(0), "two");
}

TEST_F(TextDocumentTest, AMissingFileDoesNotLoad) {
  Open(nullptr, "missing.pas");
  // Starts as true, so a pass needs the call to write the flag. A missing file still answers S_OK;
  // only Loaded tells the caller that nothing was read.
  LongBool Loaded = -1;
  EXPECT_EQ(Doc->DoFileLoad(&Loaded), S_OK);
  EXPECT_FALSE(Loaded) << "an empty text is not the file's";
}

TEST_F(TextDocumentTest, LinesAndBuffersNeverRunPastTheCallersSize) {
  WithText("abcdef\r\nx\r\n\r\n");
  // The size passed to GetLine includes the terminating null: 4 bytes hold "abc" of "abcdef". The
  // "zz" is there to show that the two calls with a bad index, -1 and the line count itself, write
  // nothing.
  char Dest[4] = "zz";
  Text().GetLine(-1, Dest, sizeof Dest);
  Text().GetLine(Text().GetLineCount(), Dest, sizeof Dest);
  EXPECT_STREQ(Dest, "zz") << "an index outside the lines leaves the buffer";
  Text().GetLine(0, Dest, sizeof Dest);
  EXPECT_STREQ(Dest, "abc") << "a long line is cut to the buffer";

  // Length counts characters with both parts of a CR LF: "ab", the break and "c" make 2 + 2 + 1 =
  // 5. A text of line breaks alone comes back as length 0 and an empty string.
  struct TCase {
    const char* Text;
    Integer Length;
    const char* Buffer;
  } Cases[] = {{"\r\n\r\n", 0, ""}, {"ab\r\nc", 5, "ab\r\nc"}};
  for (const TCase& C : Cases) {
    Source().SetText(C.Text);
    AnsiChar* Buffer = nullptr;
    Integer Length = -1;
    Text().GetTextBuffer(Buffer, Length);
    EXPECT_EQ(Length, C.Length) << C.Text;
    EXPECT_STREQ(Buffer, C.Buffer);
    // GetTextBuffer hands the buffer over to the caller, who gives it back through
    // DisposeTextBuffer, as with the word from GetWordAtCursor below.
    DisposeTextBuffer(Buffer);
  }
}

TEST_F(TextDocumentTest, WordsAtTheCaret) {
  WithText("x := Obj.Field_1 + 2");
  // Column 10 is the "i" of "Field_1", which starts at column 9. The word therefore has to grow in
  // both directions from the caret, and with the dot allowed it goes on left to "Obj" at column 5.
  Source().SetCaret({10, 0});
  WideString Word;
  TSysCharSet Dot;
  Dot.Include('.');
  Text().GetWordAtCursorEx(Dot, Word);
  EXPECT_EQ(WideToUtf8(Word), "Obj.Field_1");
  AnsiChar* Plain = Text().GetWordAtCursor();
  EXPECT_STREQ(Plain, "Field_1") << "the source's own word characters again";
  DisposeTextBuffer(Plain);
}

TEST_F(TextDocumentTest, ReplaceTextIsOneChangeAtAPosition) {
  WithText("hello world");
  Text().ReplaceText(6, 0, 5, "there");
  EXPECT_EQ(Source().LineText(0), "hello there");
  // With no length and no new text nothing is replaced, but the caret still goes to the position
  // given.
  Text().ReplaceText(2, 0, 0, "");
  EXPECT_EQ(Source().Caret(), (TPoint{2, 0}));
  EXPECT_EQ(Source().LineText(0), "hello there");
}

TEST_F(TextDocumentTest, TheViewStateKeepsItsPartsApart) {
  WithText("a\nb\nc\nd\n");
  ComPtr<RT_ClientServerInterface::IServerDocumentView> View;
  ASSERT_EQ(Doc->GetViewByName(u"ScriptEditor", View.Put()), S_OK);
  ASSERT_TRUE(View);
  Source().SetCaret({1, 2});
  WideString State;
  View->GetViewState(&State);
  EXPECT_EQ(WideToUtf8(State), "X=1|Y=2|Top=0|Left=0");
  // X and Y count only as a pair. The caret stays at the place set above, although X=0 is a valid
  // column.
  View->SetViewState(u"X=0");
  EXPECT_EQ(Source().Caret(), (TPoint{1, 2})) << "X without Y moves nothing";
  // A Top that is not a number does not spoil the rest of the state: the caret pair before it is
  // still applied.
  View->SetViewState(u"X=0|Y=3|Top=x");
  EXPECT_EQ(Source().Caret(), (TPoint{0, 3}));
}

// ---- The link protocol: one row per request and its reply.

TEST_F(TextDocumentTest, LinkCommandsAnswerIntoTheBuffer) {
  struct TCase {
    const char* Request;
    const char* Reply;
  } Cases[] = {
      {"Command=GetCurrentCursorPosition", "LineNumber=2|Column=1"},
      {"Command=GetDocumentLength", "Length=5"},
      {"Command=QueryDirtyFlag", "DirtyFlag=False"},
      {"Command=GetWordAtCursor", "WordAtCursor=three"},
      {"Command=BreakPoint|Action=Toggle|LineNumber=0", "LineNumber=2"},
      {"Command=BreakPoint|Action=Add|LineNumber=3", "LineNumber=2"},
      {"Command=BreakPoint|Action=getallbreakpoints",
       "Command=BreakPoint|Action=getallbreakpoints|TotalBreakPoints=2|LineNumber1=2|LineNumber2=3"},
      {"Command=BreakPoint|Action=Nonsense|LineNumber=4", "LineNumber=2"},
      {"Command=BreakPoint|Action=Remove|LineNumber=3", "LineNumber=2"},
      {"Command=HiLightLine|Action=HiLight|LineNumber=1", "Command=HiLightLine|Action=HiLight|LineNumber=1"},
      {"Command=ClearDirtyFlag", "Command=ClearDirtyFlag"},
      {"Command=Unknown", "Command=Unknown"},
      {"", ""},
  };
  WithText("one\ntwo\nthree\nfour\nfive");
  for (const TCase& C : Cases) {
    Source().SetCaret({1, 2});
    EXPECT_EQ(Run(&ITextEditorCommands::ExecuteLinkCommand, C.Request), C.Reply) << C.Request;
  }
  TTextView* Pane = Doc->ActivePane();
  EXPECT_TRUE(HasBreakpointMark(Pane, 2));
  EXPECT_FALSE(HasBreakpointMark(Pane, 3));
  EXPECT_TRUE(HasExecutionPointMark(Pane, 1));
}

TEST_F(TextDocumentTest, ALongLinkReplySaysItDoesNotFit) {
  WithText(AnsiString(300, 'w'));
  // The request takes 23 characters and fits the 32 bytes, but the reply would need 13 for
  // "WordAtCursor=" and 300 for the word. The short notice takes the place of the whole reply.
  const AnsiString Reply = Run(&ITextEditorCommands::ExecuteLinkCommand, "Command=GetWordAtCursor", 32);
  EXPECT_EQ(Reply, "Truncated=True") << "no pair is cut";
}

// ---- The other parameter-string commands.

TEST_F(TextDocumentTest, ParameterCommands) {
  // Line numbers count from 0, so NewLineNumber=3 is "delta". A number past the end, one that does
  // not parse, or a missing Text leaves both text and caret alone. The Size of 25 is 19 letters
  // plus three line breaks of two characters each.
  struct TCase {
    Cmd Command;
    const char* Request;
    const char* Reply;
    const char* Line1;  // the text of line 1 after
    TPoint Caret;
  } Cases[] = {
      {&ITextEditorCommands::GotoLine, "NewLineNumber=3", "NewLineNumber=3", "beta", {0, 3}},
      {&ITextEditorCommands::GotoLine, "NewLineNumber=9", "NewLineNumber=9", "beta", {0, 0}},
      {&ITextEditorCommands::GotoLine, "NewLineNumber=x", "NewLineNumber=x", "beta", {0, 0}},
      {&ITextEditorCommands::SetLineText, "LineNumber=1|Text=B", "LineNumber=1|Text=B", "B", {0, 0}},
      {&ITextEditorCommands::SetLineText, "LineNumber=7|Text=B", "LineNumber=7|Text=B", "beta", {0, 0}},
      {&ITextEditorCommands::SetLineText, "LineNumber=1", "LineNumber=1", "beta", {0, 0}},
      {&ITextEditorCommands::GetDocumentText, "GetSize=1", "GetSize=1|Size=25", "beta", {0, 0}},
      {&ITextEditorCommands::GetDocumentText, "LineNumber=2", "gamma", "beta", {0, 0}},
      {&ITextEditorCommands::GetDocumentText, "LineNumber=4", "LineNumber=4|EOF=TRUE", "beta", {0, 0}},
      {&ITextEditorCommands::InsertText, "", "", "beta", {0, 0}},
      {&ITextEditorCommands::GetCrossProbeTarget, "", "Result=False", "beta", {0, 0}},
  };
  for (const TCase& C : Cases) {
    // The text is set anew for each row, because a SetLineText row would otherwise change what the
    // later rows read.
    WithText("alpha\nbeta\ngamma\ndelta");
    Source().SetCaret({0, 0});
    EXPECT_EQ(Run(C.Command, C.Request), C.Reply) << C.Request;
    EXPECT_EQ(Source().LineText(1), C.Line1) << C.Request;
    EXPECT_EQ(Source().Caret(), C.Caret) << C.Request;
  }
}

TEST_F(TextDocumentTest, CrossProbeTargetsOfTheSelection) {
  // A comma makes a LOCATION with the parts in their order, and a dash a PIN with the parts
  // swapped, so "U1-7" becomes "7:U1". A plain name takes the kind Net when TargetKind1 asks for
  // it, but stays TEXT when a pin is asked for. The request's own pairs stay in front of the
  // reply.
  struct TCase {
    const char* Selected;
    const char* Request;
    const char* Reply;
  } Cases[] = {
      {"U1,7", "", "Kind=LOCATION|Id=U1:7"},
      {"U1-7", "", "Kind=PIN|Id=7:U1"},
      {"R12", "TargetKind=pin", "TargetKind=pin|Kind=TEXT|Id=R12"},
      {"R12", "TargetKind1=Net", "TargetKind1=Net|Kind=NET|Id=R12"},
  };
  for (const TCase& C : Cases) {
    WithText(C.Selected);
    Source().SelectAll();
    EXPECT_EQ(Run(&ITextEditorCommands::GetCrossProbeTarget, C.Request), C.Reply) << C.Selected;
  }
}

TEST_F(TextDocumentTest, TheWholeTextFileGoesAtTheNextRequest) {
  WithText("one\ntwo");
  const AnsiString First = Run(&ITextEditorCommands::GetDocumentText, "GetAll=1");
  AnsiString File;
  ASSERT_TRUE(GetState_ParameterFromString(First, "FileName", File)) << First;
  // The path comes back encoded inside the reply and names the file only once it is decoded.
  File = DecodeParameterString(File);
  EXPECT_EQ(ReadText(File), "one\ntwo\n");
  // This reply is not needed: the request itself removes the file of the one before. A caller must
  // therefore finish reading a file before asking for the whole text again.
  Run(&ITextEditorCommands::GetDocumentText, "GetAll=1");
  EXPECT_FALSE(FileExists(File));
  // Removes the file that the second request wrote, which nothing else here has asked to delete.
  DeleteDocumentTextFiles();
}

TEST_F(TextDocumentTest, WrapLimitAndSplitMode) {
  WithText("x");
  struct TCase {
    const char* Limit;
    bool WordWrap, AtMargin;
  } Cases[] = {{"Margin", true, true}, {"Window", true, false}, {"none", false, false}, {"Other", false, false}};
  for (const TCase& C : Cases) {
    Run(&ITextEditorCommands::SetWrapLimit, AnsiString("Limit=") + C.Limit);
    // The limit is kept in the editor preferences, not read back from the document. An unknown
    // limit such as "Other" turns wrapping off just as "none" does, and the last row leaves it
    // off.
    EXPECT_EQ(EditorPreferences().WordWrap, C.WordWrap) << C.Limit;
    for (const char* Asked : {"Margin", "Window", "None"}) {
      // Checked starts at 7, which reads as true, so a state call that left it alone would fail
      // wherever false is expected.
      LongBool E = -1, Checked = 7, V = -1;
      char Caption[8] = {}, Image[8] = {};
      Commands().WrapLimitState(AnsiString("Limit=") + Asked, E, Checked, V, TCommandBuffer(Caption, 8),
                                TCommandBuffer(Image, 8));
      // Exactly one of the three choices is checked for each limit. After Limit=Window, WordWrap
      // is true and AtMargin false, so Window is checked while Margin and None are not.
      const bool Expected = SameText(Asked, "None")     ? !C.WordWrap
                            : SameText(Asked, "Margin") ? C.WordWrap && C.AtMargin
                                                        : C.WordWrap && !C.AtMargin;
      EXPECT_EQ(Checked != 0, Expected) << C.Limit << " asked " << Asked;
    }
  }
  // The empty mode runs last, on a window split vertically by the row before, so its 0 shows that
  // the split is taken away.
  for (auto [Mode, Split] : {std::pair{"Mode=Horizontal", 1}, {"Mode=Vertical", 2}, {"", 0}}) {
    Run(&ITextEditorCommands::SetSplitMode, Mode);
    EXPECT_EQ(Commands().GetSplitMode(), Split) << Mode;
  }
}

TEST_F(TextDocumentTest, BookmarksToggleAndGo) {
  WithText("a\nb\nc");
  Source().SetCaret({0, 1});
  Run(&ITextEditorCommands::ToggleBookmark3, "");
  Source().SetCaret({0, 2});
  Run(&ITextEditorCommands::GotoBookmark3, "");
  EXPECT_EQ(Source().Caret().Y, 1);
  Run(&ITextEditorCommands::ToggleBookmark3, "");
  Source().SetCaret({0, 2});
  Run(&ITextEditorCommands::GotoBookmark3, "");
  EXPECT_EQ(Source().Caret().Y, 2) << "toggled twice: no bookmark";
}

TEST_F(TextDocumentTest, ClipboardFormats) {
  WithText("x");
  Integer Format = -1;
  Doc->Clipboard_GetFormat(0, &Format);
  EXPECT_EQ(Format, 1);
  // Past the one format offered, the answer is 0 rather than the 1 left in Format by the call
  // before.
  Doc->Clipboard_GetFormat(1, &Format);
  EXPECT_EQ(Format, 0);
  LongBool Result = -1;
  // A format the document does not take is refused through Result, and the text stays as it was.
  Doc->Clipboard_PasteFormat(2, &Result);
  EXPECT_FALSE(Result);
  EXPECT_EQ(Source().Text(), "x");
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST_F(TextDocumentTest, SnippetsGoThroughFilesAndLeaveTheClipboard) {
  WithText("alpha beta\ngamma");
  Boolean Can = true;
  Doc->CanCreateSnippet(nullptr, TSnippetCreationMode{}, false, &Can);
  EXPECT_FALSE(Can);
  Boolean Made = false;
  Doc->CreateSnippetFile(nullptr, Utf8ToWide(Temp.Path("empty.snip")), TSnippetCreationMode{}, false, &Made);
  EXPECT_TRUE(Made);
  EXPECT_EQ(ReadText(Temp.Path("empty.snip")), "") << "no selection: an empty file";
  Source().SetSelection({6, 0}, {2, 1});
  Doc->CanCreateSnippet(nullptr, TSnippetCreationMode{}, false, &Can);
  EXPECT_TRUE(Can);
  Doc->CreateSnippetFile(nullptr, Utf8ToWide(Temp.Path("part.snip")), TSnippetCreationMode{}, false, &Made);
  EXPECT_EQ(ReadText(Temp.Path("part.snip")), "beta\nga\n");

  OpenClipboard(0);
  EmptyClipboard();
  const char Picture[] = "picture bytes";
  const UINT Format = RegisterClipboardFormat("Quillwork test picture");
  // The size includes the terminating null, 14 bytes in all, so the comparison at the end uses the
  // same sizeof. The private format makes it plain whether placing a snippet replaced the
  // clipboard's contents.
  SetClipboardData(Format, Picture, sizeof Picture);
  CloseClipboard();
  Source().SetCaret({0, 1});
  EXPECT_EQ(Doc->PlaceSnippet(Utf8ToWide(Temp.Path("part.snip")), nullptr), S_OK);
  EXPECT_EQ(Source().LineText(1), "beta");
  EXPECT_EQ(Source().LineText(2), "gagamma");
  OpenClipboard(0);
  EXPECT_EQ(GetClipboardData(Format), std::string(Picture, sizeof Picture)) << "the clipboard keeps what it held";
  CloseClipboard();
}

TEST_F(TextDocumentTest, FilesAtTheCursorOpenWithTheirPathEncoded) {
  // The name holds "|" and "=", the two characters that separate pairs and values in a parameter
  // string. Sent without encoding, the path would fall apart into several parameters.
  const AnsiString Odd = Temp.Path("a|b=c.pas");
  WriteFileText(Odd, "x");
  WithText("uses a|b=c.pas;");
  RT_ClientServerInterface::TFakeIProcessLauncher Launcher;
  Client.FakeAnswer(RT_ClientServerInterface::IProcessLauncher::IID, &Launcher);
  std::vector<std::pair<AnsiString, AnsiString>> Sent;
  Launcher.On.SendMessage = [&](AnsiChar* Process, AnsiChar* Params, Integer,
                                RT_ClientServerInterface::IServerDocumentView*) { Sent.emplace_back(Process, Params); };
  // With these two no longer delimiters, the word around the caret, which stands on the "b", takes
  // in the whole name "a|b=c.pas".
  Source().WordDelimiters.Exclude('|');
  Source().WordDelimiters.Exclude('=');
  Source().SetCaret({7, 0});
  Run(&ITextEditorCommands::OpenFileAtCursor, "");
  ASSERT_EQ(Sent.size(), 1u);
  EXPECT_EQ(Sent[0].first, "WorkspaceManager:OpenObject");
  EXPECT_EQ(Sent[0].second, "FileName=" + EncodeParameterString(Odd));
  AnsiString Back;
  ASSERT_TRUE(GetState_ParameterFromString(Sent[0].second, "FileName", Back));
  EXPECT_EQ(DecodeParameterString(Back), Odd) << "one parameter, the whole path";
}

TEST_F(TextDocumentTest, NamesResolveBesideTheDocument) {
  // Only this file exists. The second name below resolves to the document's folder too, so a
  // resolved path is no proof that there is a file.
  WriteFileText(Temp.Path("inc.pas"), "x");
  WithText("x");
  EXPECT_EQ(Doc->ResolveFileName("inc.pas"), Temp.Path("inc.pas"));
  EXPECT_EQ(Doc->ResolveFileName("none.pas"), Temp.Path("none.pas")) << "no workspace: the expanded path";
}

TEST_F(TextDocumentTest, TheTextDocumentOfAPath) {
  WithText("x");
  EXPECT_FALSE(GetTextDocumentByPath(nullptr, true));
  std::vector<AnsiString> Calls;
  // The fake host has one open document, the one at Path. OpenDocument records its call and
  // answers null, so asking for the closed path with opening allowed gives null as well, and Calls
  // is what tells the two closed cases apart.
  Client.On.IsDocumentOpen = [&](const WideString& P) -> LongBool { return WideToUtf8(P) == Path ? -1 : 0; };
  Client.On.GetDocumentByPath = [&](const WideString&) {
    return ComPtr<RT_ClientServerInterface::IServerDocument>(static_cast<TServerDocument*>(Doc.Get()));
  };
  Client.On.OpenDocument = [&](const WideString&, const WideString& P) {
    Calls.push_back("open " + WideToUtf8(P));
    return ComPtr<RT_ClientServerInterface::IServerDocument>();
  };
  Client.On.ShowDocument = [&](RT_ClientServerInterface::IServerDocument*) { Calls.push_back("show"); };
  EXPECT_EQ(GetTextDocumentByPath(Path.c_str(), false).Get(), static_cast<ITextDocument*>(Doc.Get()));
  EXPECT_TRUE(Calls.empty());
  EXPECT_FALSE(GetTextDocumentByPath("/closed.pas", false));
  EXPECT_TRUE(Calls.empty()) << "closed and not to be opened: nothing opens";
  EXPECT_FALSE(GetTextDocumentByPath("/closed.pas", true));
  EXPECT_EQ(Calls, std::vector<AnsiString>{"open /closed.pas"});
  // A document that is already open is shown, not opened a second time; with false, as above, it
  // is handed out without being shown.
  GetTextDocumentByPath(Path.c_str(), true);
  EXPECT_EQ(Calls.back(), "show");
}

TEST_F(TextDocumentTest, CommentsAndCrossProbes) {
  WithText("a := 1;\nb := 2;\nc := U7;");
  Source().SetSelection({0, 0}, {3, 1});
  Run(&ITextEditorCommands::CommentLines, "CommentStr=//");
  EXPECT_EQ(Source().LineText(0), "//a := 1;");
  EXPECT_EQ(Source().LineText(1), "//b := 2;");
  Source().SetSelection({0, 0}, {3, 1});
  Run(&ITextEditorCommands::UncommentLines, "");
  EXPECT_EQ(Source().LineText(0), "a := 1;") << "the comment string is kept for the next command";

  Run(&ITextEditorCommands::CrossProbeTo, "Kind=position|LineNumber=1|ColumnNumber=2");
  EXPECT_EQ(Source().Caret(), (TPoint{7, 1}));
  EXPECT_EQ(Source().SelText(), ":= 2;");
  Source().SetCaret({0, 0});
  Run(&ITextEditorCommands::CrossProbeTo, "Kind=Part|Id=U7:1|Handle=0");
  EXPECT_EQ(Source().SelText(), "U7");
  EXPECT_EQ(Source().Caret().Y, 2);
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST_F(TextDocumentTest, FindInFilesChangesTheOpenTextInOneUndoStep) {
  WithText("one two\ntwo three");
  ComPtr<IInFilesDocument> F;
  ASSERT_TRUE(Supports(static_cast<IInterface*>(static_cast<ITextDocument*>(Doc.Get())), F));
  EXPECT_EQ(F->GetLineCount(), 2);
  EXPECT_EQ(F->GetLine(1), "two three");
  EXPECT_EQ(F->GetLine(2), "");
  F->BeginUndoGroup();
  F->ReplaceText(4, 0, 3, "2");
  F->ReplaceText(0, 1, 3, "2");
  F->EndUndoGroup();
  EXPECT_EQ(Source().Text(), "one 2\r\n2 three");
  Source().Undo();
  EXPECT_EQ(Source().Text(), "one two\r\ntwo three");
  F->SelectRange(4, 1, 9, 1);
  EXPECT_EQ(Source().SelText(), "three");
  // A range that starts and ends at the same place clears the selection.
  F->SelectRange(0, 0, 0, 0);
  EXPECT_FALSE(Source().HasSelection());
}

TEST_F(TextDocumentTest, FindSelectedTextSearchesOnlyWithASelection) {
  WithText("key one key two");
  EasySearchSettings()->TextToFind = "before";
  Run(&ITextEditorCommands::FindSelectedText, "");
  EXPECT_EQ(EasySearchSettings()->TextToFind, "before") << "no selection: nothing changes";
  // The first "key" is selected, and the search goes on after it to the one at column 8 instead of
  // finding the selection itself.
  Source().SetSelection({0, 0}, {3, 0});
  Run(&ITextEditorCommands::FindSelectedText, "");
  EXPECT_EQ(EasySearchSettings()->TextToFind, "key");
  EXPECT_EQ(Source().SelStart(), (TPoint{8, 0}));
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST(TextEditorCommands, TheInterfaceHasItsHundredAndFortySevenMethods) {
#define QW_COUNT_ONE(...) +1
#define QW_COUNT_TWO(A, B) +1
  // The list macro applies one of the four macros to each method, and each use adds 1 at compile
  // time. A method added to or taken from the list changes the sum, and the number below must
  // follow.
  constexpr int Count = 0 QW_TEXT_EDITOR_COMMANDS(QW_COUNT_ONE, QW_COUNT_ONE, QW_COUNT_TWO, QW_COUNT_TWO);
#undef QW_COUNT_ONE
#undef QW_COUNT_TWO
  EXPECT_EQ(Count, 147);
}

TEST_F(TextDocumentTest, CommandStates) {
  using TState =
      void (ITextEditorCommands::*)(std::string_view, LongBool&, LongBool&, LongBool&, TCommandBuffer, TCommandBuffer);
  auto Enabled = [&](TState State) {
    // E starts at 7, so a state call that does not set it reads as enabled and fails the rows that
    // expect false. C has the same start, to show that it is left alone.
    LongBool E = 7, C = 7, V = 7;
    char Caption[4] = {}, Image[4] = {};
    (Commands().*State)("", E, C, V, TCommandBuffer(Caption, 4), TCommandBuffer(Image, 4));
    EXPECT_EQ(C, 7) << "only Enabled is set";
    return E != 0;
  };
  WithText("abc");
  // Empties the undo history, so that the Undo and Redo rows start with nothing to undo, whatever
  // setting the text recorded.
  Source().ClearUndo();
  struct TCase {
    TState State;
    bool Plain, Selected;
  } Cases[] = {
      {&ITextEditorCommands::CutState, false, true},       {&ITextEditorCommands::CopyState, false, true},
      {&ITextEditorCommands::SelectionState, false, true}, {&ITextEditorCommands::EnabledState1, true, true},
      {&ITextEditorCommands::EnabledState2, true, true},   {&ITextEditorCommands::EnabledState3, true, true},
      {&ITextEditorCommands::UndoState, false, false},     {&ITextEditorCommands::RedoState, false, false},
  };
  for (const TCase& C : Cases) {
    Source().ClearSelection();
    EXPECT_EQ(Enabled(C.State), C.Plain);
    Source().SelectAll();
    EXPECT_EQ(Enabled(C.State), C.Selected);
  }
  // This insertion gives Undo its first step, and undoing it gives Redo one. The order matters,
  // since both states were false in the table.
  Run(&ITextEditorCommands::InsertText, "x");
  EXPECT_TRUE(Enabled(&ITextEditorCommands::UndoState));
  Run(&ITextEditorCommands::Undo, "");
  EXPECT_TRUE(Enabled(&ITextEditorCommands::RedoState));
}

TEST_F(TextDocumentTest, TheCaretsMovesReachTheViews) {
  WithText("one\ntwo");
  RT_ClientServerInterface::TFakeIServerDocumentView Listener;
  std::vector<TPoint> Told;
  Listener.On.ReceiveNotification = [&](RT_ClientServerInterface::INotification* N) {
    ComPtr<IViewNotification_PositionChanged> P;
    // Other kinds of notification may reach the view too; those without a position are passed
    // over.
    if (!Supports(static_cast<IInterface*>(N), P)) return;
    Integer Code = 0;
    P->GetCode(&Code);
    EXPECT_EQ(Code, 101);
    TPoint At;
    P->GetPosition(&At);
    Told.push_back(At);
  };
  Doc->AddView(&Listener);
  Source().SetCaret({2, 1});
  ASSERT_FALSE(Told.empty());
  // Only the last position is compared, so one caret move may be reported more than once.
  EXPECT_EQ(Told.back(), (TPoint{2, 1}));
  Doc = nullptr;  // the document lets its views go while the listener is there
}

// Each pane may bring its own handler of its source's changes (code insight attaches one per
// pane): the document's handler passes every pane's changes on to that pane's own.
TEST_F(TextDocumentTest, EachPaneKeepsItsOwnHandlerOfSourceChanges) {
  // Static because the handlers are members of a local class, which cannot use the function's
  // automatic variables. The same holds for Handlers, used from the document class below.
  static std::vector<std::pair<Integer, TObject*>> Heard;  // (handler's pane, sender)
  struct TPaneHandlers : TObject {
    void First(TObject* Sender, TEasyEditSourceStates) { Heard.emplace_back(0, Sender); }
    void Second(TObject* Sender, TEasyEditSourceStates) { Heard.emplace_back(1, Sender); }
  };
  static TPaneHandlers Handlers;
  class TDocument : public TPlainTextDocument {
  public:
    using TPlainTextDocument::TPlainTextDocument;

  protected:
    void CreateWindow() override {
      // The base call comes first, since it creates the window whose panes get their handlers
      // next.
      TPlainTextDocument::CreateWindow();
      Window()->FirstPane()->OnSourceChanged = TSourceChangedEvent(&TPaneHandlers::First, &Handlers);
      Window()->SecondPane()->OnSourceChanged = TSourceChangedEvent(&TPaneHandlers::Second, &Handlers);
    }
  };
  // Made by hand because Open would create the plain document class, without the handlers. No file
  // is written or loaded; the text is set directly.
  Doc = TServerDocument::New<TDocument>(nullptr, AnsiString("QUILLWORKDSUNIT"), Temp.Path("panes.pas"));
  Source().SetText("one\ntwo");
  // Drops what was heard while the text was set, so that the checks see only the caret's move.
  Heard.clear();
  Source().SetCaret({2, 1});
  ASSERT_FALSE(Heard.empty());
  // Each handler must be called with its own pane as the sender. A document that passed the first
  // pane on to both handlers would fail here.
  for (auto [Pane, Sender] : Heard)
    EXPECT_EQ(Sender, Pane == 0 ? static_cast<TObject*>(Doc->Window()->FirstPane()) : Doc->Window()->SecondPane());
  EXPECT_TRUE(std::any_of(Heard.begin(), Heard.end(), [](auto& H) { return H.first == 1; }))
      << "the second pane's handler hears its changes";
  Doc = nullptr;
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST_F(TextDocumentTest, TextChangesMakeThePreviewStaleUnlessTheHostQuits) {
  WithText("x");
  RT_ClientServerInterface::TFakeIDocumentPreviewManager Previews;
  Client.Results.GetDocumentPreviewManager = &Previews;
  Integer Invalidated = 0;
  Previews.On.InvalidatePreview = [&](RT_ClientServerInterface::IServerDocument*) { ++Invalidated; };
  for (bool Quitting : {false, true}) {
    Client.Results.IsQuitting = Quitting;
    Run(&ITextEditorCommands::InsertText, "y");
    // Calls the pane's timer handler directly, so the test does not wait for the delay after a
    // change.
    Doc->ActivePane()->TextChangedTimer(nullptr);
  }
  // Both passes change the text, but only the one with IsQuitting false may count: 1 from the
  // first and 0 from the second.
  EXPECT_EQ(Invalidated, 1);
  // The client outlives the local manager: it must not release it later.
  Client.Results.GetDocumentPreviewManager = nullptr;
}

}  // namespace
}  // namespace qw::test
