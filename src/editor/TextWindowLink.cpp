// The editor window's parameter-string commands and the "Command=" link protocol. Arguments are
// read from the caller's buffer and replies written back into it, never past its size: a reply
// that does not fit loses whole pairs from its end and says so ("Truncated=True").
#include <algorithm>
#include <vector>

#include "base/Files.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/Search.h"
#include "editor/TextEditorPreferences.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "host-contract/ClientProcs.h"
#include "runtime/Param.h"
#include "runtime/Numbers.h"
#include "runtime/System.h"
#include "runtime/Text.h"

namespace qw {

namespace {

/// Reply as it fits a buffer of Size bytes (its zero included): whole pairs, and when some had
/// to go, "Truncated=True" after those kept.
AnsiString FitReply(const AnsiString& Reply, Integer Size) {
  // A Size of zero or less means no limit, so the reply goes back whole. The strict comparison
  // leaves one byte for the closing zero.
  if (Size <= 0 || Reply.size() < size_t(Size)) return Reply;
  constexpr std::string_view Sign = "Truncated=True";
  size_t Kept = AnsiString::npos;  // the end of the whole pairs that fit before the sign
  // Each "|" marks the end of a whole pair. The loop keeps the furthest one that still leaves room
  // for a "|", the 14-byte sign and the zero. With Size 32 a pair may end at position 16 at most:
  // 16 + 1 + 14 = 31 bytes, then the zero.
  for (size_t End = Reply.find('|'); End != AnsiString::npos; End = Reply.find('|', End + 1)) {
    if (End + 1 + Sign.size() >= size_t(Size)) break;
    Kept = End;
  }
  if (Kept != AnsiString::npos) return Reply.substr(0, Kept) + "|" + AnsiString(Sign);
  // Not even the first pair fits beside the sign. The sign then goes alone, and a buffer under 15
  // bytes gets an empty reply.
  return Sign.size() < size_t(Size) ? AnsiString(Sign) : AnsiString();
}

/// The parameter text of a command, which a reply rewrites.
struct TParams {
  // Text is a working copy: Set and Clear change it alone, and the caller's buffer keeps the
  // request until Reply.
  explicit TParams(TCommandBuffer B) : Buffer(B), Text(B.Text()) {}
  bool Get(std::string_view Name, AnsiString& Value) const { return GetState_ParameterFromString(Text, Name, Value); }
  // A missing parameter reads as empty here. Callers that must tell missing from present use Get
  // and its result.
  AnsiString Value(std::string_view Name) const {
    AnsiString V;
    Get(Name, V);
    return V;
  }
  /// A line number: 0, missing or no number is the caret line.
  Integer Line(TEasyEditSource* S) const {
    Integer N = 0;
    if (!Str2Int(Trim(Value("LineNumber")), N) || N == 0) N = S->Caret().Y;
    return N;
  }
  // Drops the request's own pairs. Without this call before Set, the reply carries them along with
  // the answer.
  void Clear() { Text.clear(); }
  void Set(std::string_view Name, std::string_view V) { SetState_ParameterInString(Text, Name, V); }
  /// Writes the text back as it fits the buffer.
  void Reply() { Buffer.Assign(FitReply(Text, Buffer.Size())); }

  TCommandBuffer Buffer;
  AnsiString Text;
};

/// Field N (one-based) of Text split at Sep; the last field runs to the end.
AnsiString Field(const AnsiString& Text, char Sep, Integer N) {
  // Text without the separator counts as the whole of every field: Field("R1", ':', 3) is "R1",
  // not empty. CrossProbeTo relies on this for an Id that is a plain name.
  if (Text.find(Sep) == AnsiString::npos) return Text;
  size_t Start = 0;
  for (Integer I = 1; I < N; ++I) {
    const size_t P = Text.find(Sep, Start);
    // Too few fields give an empty result, so "A:B" has no field 3.
    if (P == AnsiString::npos) return {};
    Start = P + 1;
  }
  const size_t End = Text.find(Sep, Start);
  return Text.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start);
}

/// The temporary files handed out for whole-text requests: the previous one goes at the next
/// request, the last one when the module ends.
struct TTextFiles {
  std::vector<AnsiString> Files;
  void Clear() {
    // Runs before the list is emptied, since the list is the one record here of which files were
    // handed out.
    for (const AnsiString& F : Files) DeleteFile(F);
    Files.clear();
  }
  ~TTextFiles() { Clear(); }
};

// One list serves every window, so a whole-text request in one window also deletes the file handed
// out by another.
TTextFiles& TextFiles() {
  static TTextFiles Files;
  return Files;
}

}  // namespace

void DeleteDocumentTextFiles() { TextFiles().Clear(); }

void TTextWindow::SendLinkCallBack(const AnsiString& Text) {
  // Nothing is sent until a context, a server name and a process name are all set;
  // LinkWithDebugger fills in the two names.
  if (!LinkContext || LinkServerName.empty() || LinkCallBackProcess.empty()) return;
  char Buffer[257] = {};
  // At most 255 bytes are copied into a zeroed buffer of 257, so the text is always
  // zero-terminated. The message length is 257 however short the text is.
  const AnsiString Cut = Text.substr(0, 255);
  std::copy(Cut.begin(), Cut.end(), Buffer);
  SendProcessLauncherMessage(LinkServerName + ":" + LinkCallBackProcess, Buffer, 257, LinkContext.Get());
}

// Runs one command from the buffer. Commands that ask for something replace the request with a
// reply; the others, and unknown ones, leave the buffer as it came.
void TTextWindow::ExecuteLinkCommand(TCommandBuffer Buffer) {
  TParams P(Buffer);
  const AnsiString Command = P.Value("Command");
  if (Command.empty()) return;
  TTextView* Pane = GetActiveView();
  TEasyEditSource* S = FSource;
  const AnsiString Action = P.Value("Action");
  if (TokenEqual(Command, "LinkWithDebugger")) {
    // The names are stored before the action is looked at, so they are replaced whatever Action
    // says.
    LinkServerName = P.Value("ServerName");
    LinkCallBackProcess = P.Value("CallBackProcess");
    Integer Handle = 0;
    Str2Int(P.Value("WindowHandle"), Handle);
    if (TokenEqual(Action, "Link")) LinkContext = nullptr;
    else if (TokenEqual(Action, "UnLink")) {
      // Unlinking takes away the breakpoint and execution marks, which belong to the debugger
      // session; an error line mark stays.
      ClearAllBreakpointMarks(Pane);
      ClearExecutionPointMark(Pane);
      LinkContext = nullptr;
    }
  } else if (TokenEqual(Command, "HiLightLine")) {
    if (TokenEqual(Action, "HiLight")) SetExecutionPointMark(Pane, P.Line(S));
    else if (TokenEqual(Action, "UnHiLight")) ClearExecutionPointMark(Pane);
  } else if (TokenEqual(Command, "ErrorLine")) {
    if (TokenEqual(Action, "HiLight")) SetErrorLineMark(Pane, P.Line(S));
    else if (TokenEqual(Action, "UnHiLight")) ClearErrorLineMark(Pane);
  } else if (TokenEqual(Command, "BreakPoint")) {
    const Integer Line = P.Line(S);
    // Stays true for the four actions that alter marks, so a query or an unknown action sends no
    // callback.
    bool Changed = true;
    if (TokenEqual(Action, "Toggle")) ToggleBreakpointMark(Pane, Line);
    else if (TokenEqual(Action, "Add")) AddBreakpointLineStyle(Pane, Line);
    else if (TokenEqual(Action, "Remove")) ClearBreakpointMarks(Pane, Line);
    else if (TokenEqual(Action, "RemoveAll")) ClearAllBreakpointMarks(Pane);
    else Changed = false;
    // The callback names the requested line, or the caret line when none was given, even for
    // RemoveAll. Example: "Command=BreakPoint | Action=Toggle | LineNumber=12".
    if (Changed) SendLinkCallBack("Command=" + Command + " | Action=" + Action + " | LineNumber=" + IntToStr(Line));
    if (TokenEqual(Action, "GetAllBreakPoints")) {
      // The count first: a reply cut to the caller's buffer keeps it.
      std::vector<Integer> Lines;
      for (Integer L = 0; L < S->LineCount(); ++L)
        if (HasBreakpointMark(Pane, L)) Lines.push_back(L);
      P.Set("TotalBreakPoints", IntToStr(Integer(Lines.size())));
      for (size_t I = 0; I < Lines.size(); ++I) P.Set("LineNumber" + IntToStr(Integer(I + 1)), IntToStr(Lines[I]));
    } else {
      // Every other action, unknown ones included, is answered with the caret line, which need not
      // be the line just changed.
      P.Clear();
      P.Set("LineNumber", IntToStr(S->Caret().Y));
    }
    P.Reply();
  } else if (TokenEqual(Command, "GetCurrentCursorPosition")) {
    P.Clear();
    P.Set("LineNumber", IntToStr(S->Caret().Y));
    P.Set("Column", IntToStr(S->Caret().X));
    P.Reply();
  } else if (TokenEqual(Command, "GetDocumentLength")) {
    P.Clear();
    // The length is counted in lines, unlike the Size of GetDocumentText, which counts the bytes
    // of the text.
    P.Set("Length", IntToStr(S->LineCount()));
    P.Reply();
  } else if (TokenEqual(Command, "ClearDirtyFlag")) {
    S->SetModified(false);
  } else if (TokenEqual(Command, "QueryDirtyFlag")) {
    P.Clear();
    P.Set("DirtyFlag", S->Modified() ? "True" : "False");
    P.Reply();
  } else if (TokenEqual(Command, "GetWordAtCursor")) {
    P.Clear();
    // The word goes into the reply encoded: its "|" and "=" cannot add pairs.
    P.Set("WordAtCursor", EncodeParameterString(S->WordAtCaret().substr(0, 255)));
    P.Reply();
  }
}

// Without NewLineNumber the user is asked in a dialog. A value that is no number does nothing, and
// the view scrolls only after a successful jump.
void TTextWindow::GotoLine(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString Value;
  if (!P.Get("NewLineNumber", Value)) {
    GoToLineWithDialog(FSource);
    return;
  }
  Integer Line = 0;
  if (Str2Int(Trim(Value), Line) && GoToLineIndex(FSource, Line) && GetActiveView())
    GetActiveView()->MakeCaretVisible();
}

// A missing parameter, a bad number or a line outside the text leaves the document as it was, and
// no reply tells the caller so.
void TTextWindow::SetLineText(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString LineText, Text;
  Integer Line = 0;
  if (!P.Get("LineNumber", LineText) || !Str2Int(Trim(LineText), Line) || !P.Get("Text", Text)) return;
  // One line's text: a line break would make it several.
  if (Text.find_first_of("\r\n") != AnsiString::npos) return;
  if (Line >= 0 && Line < FSource->LineCount()) SetLineText(Line, Text);
}

void TTextWindow::GetDocumentText(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString Value;
  // The first of GetSize, GetAll and LineNumber that is present decides the answer. For the first
  // two only their presence counts, not their value.
  if (P.Get("GetSize", Value)) {
    P.Set("Size", IntToStr(Integer(FSource->Text().size())));
  } else if (P.Get("GetAll", Value)) {
    // The file from the previous request is deleted here, so a caller must finish reading it
    // before asking again.
    TextFiles().Clear();
    const AnsiString File = GetTemporaryFileName();
    TStringList Lines;
    for (Integer I = 0; I < FSource->LineCount(); ++I) Lines.Add(FSource->LineText(I));
    Lines.SaveToFile(File);
    TextFiles().Files.push_back(File);
    P.Clear();
    // The name is encoded to stay one value within the pair syntax, so the caller has to decode
    // it.
    P.Set("FileName", EncodeParameterString(File));
  } else if (P.Get("LineNumber", Value)) {
    Integer Line = 0;
    if (!Str2Int(Trim(Value), Line)) return;
    if (Line >= 0 && Line < FSource->LineCount()) {
      // The line goes back as bare text, not as a pair, and bypasses FitReply and its truncation
      // sign.
      Buffer.Assign(FSource->LineText(Line));
      return;
    }
    P.Set("EOF", "TRUE");
  } else return;
  P.Reply();
}

void TTextWindow::ShowContextHelp(TCommandBuffer) {
  const AnsiString Word = FSource->WordAtCaret();
  if (Word.empty()) return;
  char Buffer[256] = {};
  // The prefix takes 8 of the 254 bytes, leaving 246 for the word. The 255 bytes sent therefore
  // end in a zero.
  const AnsiString Text = ("Topic = " + Word).substr(0, 254);
  std::copy(Text.begin(), Text.end(), Buffer);
  SendProcessLauncherMessage("Client:RunHelpTopic", Buffer, 255, nullptr);
}

void TTextWindow::GetCrossProbeTarget(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString Kind;
  if (!P.Get("TargetKind", Kind)) P.Get("TargetKind1", Kind);
  Kind = UpperCase(Trim(Kind));
  // No active view and no selection both end as an empty Id, answered with Result=False. A
  // successful reply carries Kind and Id and sets no Result.
  AnsiString Id = GetActiveView() ? GetActiveView()->EditSource()->SelText().substr(0, 255) : AnsiString();
  if (Id.empty()) {
    P.Set("Result", "False");
    P.Reply();
    return;
  }
  // For these kinds the selection's own form decides the final kind, so a request for PIN can come
  // back as LOCATION or TEXT. Any other kind returns the selection unsplit.
  if (Kind.empty() || Kind == "PIN" || Kind == "LOCATION") {
    if (Id.find('-') != AnsiString::npos) {
      // The parts change places: "U1-7" becomes "7:U1". The dash is tested before the comma, so
      // text with both is a PIN.
      Id = Field(Id, '-', 2) + ":" + Field(Id, '-', 1);
      Kind = "PIN";
    } else if (Id.find(',') != AnsiString::npos) {
      // Here the order is kept: "3,5" becomes "3:5", and a third part would be dropped.
      Id = Field(Id, ',', 1) + ":" + Field(Id, ',', 2);
      Kind = "LOCATION";
    } else Kind = "TEXT";
  }
  P.Set("Kind", Kind);
  P.Set("Id", EncodeParameterString(Id));
  P.Reply();
  Repaint();
}

void TTextWindow::CrossProbeTo(TCommandBuffer Buffer) {
  TParams P(Buffer);
  TTextView* Pane = GetActiveView();
  if (!Pane) return;
  // Kind "Position" moves the caret to a given place; any other kind searches for the name held in
  // Id.
  if (SameText(Trim(P.Value("Kind")), "Position")) {
    Integer Line = 0, Column = 0;
    if (!Str2Int(Trim(P.Value("LineNumber")), Line)) Line = 0;
    if (!Str2Int(Trim(P.Value("ColumnNumber")), Column)) Column = 0;
    if (Line < 0 || Column < 0) return;
    // The place lies in the text: the last line at most, and a column of its line.
    Line = std::min(Line, FSource->LineCount() - 1);
    Column = std::min(Column, FSource->LineLength(Line));
    // Asked before the caret moves, so that it describes the view as the user last saw it.
    const bool WasShown = Pane->IsLineShown(Line);
    FSource->SetCaret({Column, Line});
    Pane->ExecuteCommand(ecSelectLineEnd);
    Pane->MakeCaretVisible(!WasShown);
    return;
  }
  const AnsiString Id = UpperCase(DecodeParameterString(P.Value("Id")));
  const AnsiString F1 = Field(Id, ':', 1), F2 = Field(Id, ':', 2), F3 = Field(Id, ':', 3);
  // The first field is preferred, then the third, then the second: ":R5:C2" searches for "C2", and
  // "R5" would be used only if the third were empty too.
  const AnsiString What = !F1.empty() ? F1 : !F3.empty() ? F3 : F2;
  if (What.empty()) return;
  TEasySearchSettings* G = EasySearchSettings();
  // Id was put in upper case above, so the search has to ignore case to match the text as written.
  // These settings are not put back afterwards.
  G->CaseSensitive = false;
  G->WholeWordsOnly = true;
  G->Origin = soEntireScope;
  G->ShowNotFound = false;
  G->TextToFind = What;
  Pane->SearchAgainSilently();
}

// Changes the editor preferences rather than this window alone. An unknown limit returns false and
// changes nothing; "None" leaves WrapAtMargin as it was.
bool TTextWindow::SetWrapLimit(std::string_view Params) {
  AnsiString Limit;
  GetState_ParameterFromString(Params, "Limit", Limit);
  Limit = Trim(Limit);
  TTextEditorPreferences& Prefs = EditorPreferences();
  if (StringsEqual(Limit, "Margin")) {
    Prefs.WordWrap = true;
    Prefs.WrapAtMargin = true;
  } else if (StringsEqual(Limit, "Window")) {
    Prefs.WordWrap = true;
    Prefs.WrapAtMargin = false;
  } else if (StringsEqual(Limit, "None")) Prefs.WordWrap = false;
  else return false;
  return true;
}

void TTextWindow::WrapLimitState(std::string_view Params, LongBool& Checked) {
  AnsiString Limit;
  GetState_ParameterFromString(Params, "Limit", Limit);
  Limit = Trim(Limit);
  const TTextEditorPreferences& Prefs = EditorPreferences();
  // True is -1 in a LongBool. With wrapping on and WrapAtMargin off, "Window" gives -1 while
  // "Margin" and "None" give 0. An unknown limit leaves Checked untouched.
  if (StringsEqual(Limit, "Margin")) Checked = Prefs.WordWrap && Prefs.WrapAtMargin ? -1 : 0;
  else if (StringsEqual(Limit, "Window")) Checked = Prefs.WordWrap && !Prefs.WrapAtMargin ? -1 : 0;
  else if (StringsEqual(Limit, "None")) Checked = !Prefs.WordWrap ? -1 : 0;
}

void TTextWindow::CommentLines(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString Comment;
  // The string is kept in the source, so a later call of this method or UncommentLines may omit
  // it. With an empty string nothing is done.
  if (P.Get("CommentStr", Comment)) FSource->CommentString = Comment;
  if (!FSource->CommentString.empty() && GetActiveView()) GetActiveView()->CommentOutLines();
}

void TTextWindow::UncommentLines(TCommandBuffer Buffer) {
  TParams P(Buffer);
  AnsiString Comment;
  if (P.Get("CommentStr", Comment)) FSource->CommentString = Comment;
  if (!FSource->CommentString.empty() && GetActiveView()) GetActiveView()->UncommentLines();
}

void TTextWindow::EditSyntax(TCommandBuffer Buffer) {
  TParams P(Buffer);
  // If the language edit returns false, the buffer keeps the request, so the caller sees success
  // only by Result=True.
  if (!FFirstPane->EditLanguageSyntax()) return;
  P.Set("Result", "True");
  P.Reply();
}

}  // namespace qw
