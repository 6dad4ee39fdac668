/*
 * Turns an editor request into a background search or replace and reports its progress on the main
 * thread. RunFindReplInFiles builds a wrapper, whose constructor parses the request into the
 * thread's own settings, may let the dialog change them, and binds the thread's events to the
 * wrapper's handlers. While the thread runs, those handlers look up open documents, ask about
 * replacements, apply them and keep the counts shown in the pop-up. Replacements in closed files
 * wait in FPending until FileReplaced tells their fate, while those in open documents go into an
 * undo group at once. SearchFinished must come last, because it deletes the wrapper.
 */
#include "editor/FindReplInFiles.h"

#include <algorithm>
#include <memory>

#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/FindReplDialog.h"
#include "editor/InFilesDocument.h"
#include "editor/InFilesThread.h"
#include "editor/SearchPopups.h"
#include "editor/SearchSettings.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

// Both views point into the request string, so an item may be used only while that string lives; a
// handler that keeps a value has to copy it.
struct TItem {
  std::string_view Name, Value;
};

std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && Byte(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && Byte(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

/// The end of a quoted value that starts at Open, or npos when it is never closed.
size_t ClosingQuote(std::string_view S, size_t Open) {
  for (size_t I = Open + 1; I < S.size(); ++I) {
    // The escaped character is stepped over together with its backslash, so in "a\"b" the middle
    // quote does not end the value. A backslash before anything else is an ordinary character.
    if (S[I] == '\\' && I + 1 < S.size() && (S[I + 1] == '"' || S[I + 1] == '\\')) ++I;
    else if (S[I] == '"') return I;
  }
  return std::string_view::npos;
}

/// Calls Each for the request's items in order until it answers true.
template <class F>
void ForEachItem(std::string_view R, F&& Each) {
  size_t P = 0;
  while (P < R.size()) {
    size_t NameEnd = R.find_first_of("=|", P);
    if (NameEnd == std::string_view::npos || R[NameEnd] == '|') {
      // An item without "=" says nothing.
      if (NameEnd == std::string_view::npos) return;
      // Scanning resumes after the bar: in "A|B=1" the piece A is dropped and B is still read.
      P = NameEnd + 1;
      continue;
    }
    const size_t ValueStart = NameEnd + 1;
    // The search for the closing bar starts behind a quoted value, so TextToFind="a|b"|Target=X
    // gives two items and not three. A quote that is never closed gets no such protection, and the
    // value then ends at the first bar.
    size_t Search = ValueStart;
    const size_t First = R.find_first_not_of(' ', ValueStart);
    if (First != std::string_view::npos && R[First] == '"') {
      const size_t Close = ClosingQuote(R, First);
      if (Close != std::string_view::npos) Search = Close + 1;
    }
    size_t End = R.find('|', Search);
    if (End == std::string_view::npos) End = R.size();
    const std::string_view Name = TrimBlanks(R.substr(P, NameEnd - P));
    // An item with a blank name is passed over, but one with an empty value is still handed on.
    if (!Name.empty() && Each(TItem{Name, TrimBlanks(R.substr(ValueStart, End - ValueStart))})) return;
    // When the last item has no bar after it, End is the size of the request, so P moves past it
    // and the loop ends.
    P = End + 1;
  }
}

bool IsTrue(std::string_view Value) { return SameText(Value, "True"); }

ComPtr<IMessagesManager> MessagesManager() {
  ComPtr<IWorkspace> W = GetWorkspace();
  return W ? OleCheck(&IWorkspace::DM_MessagesManager, W) : nullptr;
}

// Indexed by TSearchMessageKind, so the order must match that enum. SearchStarted also walks this
// list to clear the lines of an earlier run.
const char* const cMessageClasses[] = {"[Found]", "[Replaced]", "[Search Error]"};

/// Opens a file in an editor as a document of the kind its name says.
ComPtr<IServerDocument> OpenFile(IClient* C, const AnsiString& FileName) {
  const WideString Path = Utf8ToWide(FileName);
  const WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path);
  return OleCheck(&IClient::OpenDocument, C, Kind, Path);
}

/// Calls Each for every project of the workspace.
template <class F>
void ForProjects(F&& Each) {
  ComPtr<IWorkspace> W = GetWorkspace();
  if (!W) return;
  const Integer Count = OleCheck(&IWorkspace::DM_ProjectCount, W);
  for (Integer I = 0; I < Count; ++I)
    if (ComPtr<IProject> P = OleCheck(&IWorkspace::DM_Projects, W, I)) Each(P.Get());
}

/// The text documents of a project, by full path; with Loaded only those open in an editor.
void AddTextFiles(IProject* P, bool Loaded, std::vector<AnsiString>& Out) {
  // Appends to Out without looking for duplicates; a caller that merges lists has to do that
  // itself.
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, P);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IDocument> D = OleCheck(&IProject::DM_LogicalDocuments, P, I);
    if (!D || !OleCheck(&IDocument::DM_DocumentIsTextual, D)) continue;
    if (Loaded && !OleCheck(&IDocument::DM_DocumentIsLoaded, D)) continue;
    Out.push_back(WideToUtf8(OleCheck(&IDocument::DM_FullPath, D)));
  }
}

}  // namespace

// ---- The request

bool GetRequestValue(std::string_view Request, std::string_view Name, AnsiString& Value) {
  bool Found = false;
  // The lambda's answer stops the walk at the first match, so when a name occurs twice the earlier
  // item wins.
  ForEachItem(Request, [&](const TItem& I) {
    if (!SameText(I.Name, Name)) return false;
    Value = I.Value;
    Found = true;
    return true;
  });
  // A missing item leaves an empty Value, not the text of an earlier call. ReadRequestSettings
  // relies on this when it reuses one variable for several keys and ignores the answer for
  // "Target".
  if (!Found) Value.clear();
  return Found;
}

AnsiString QuoteRequestValue(std::string_view Text) {
  AnsiString Out = "\"";
  for (char C : Text) {
    // For example, a"b becomes "a\"b" and C:\x becomes "C:\\x", which ClosingQuote and
    // UnquoteRequestValue both read back correctly.
    if (C == '"' || C == '\\') Out += '\\';
    Out += C;
  }
  return Out + '"';
}

AnsiString UnquoteRequestValue(std::string_view Value) {
  // The size test matters for a lone double quote, which is its own first and last character and
  // must not count as a quoted pair.
  if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') return AnsiString(Value);
  Value = Value.substr(1, Value.size() - 2);
  AnsiString Out;
  Out.reserve(Value.size());
  for (size_t I = 0; I < Value.size(); ++I) {
    // Only an escaped quote or backslash loses its backslash, so a regular expression sent as
    // "\d+" without doubling still arrives as \d+.
    if (Value[I] == '\\' && I + 1 < Value.size() && (Value[I + 1] == '"' || Value[I + 1] == '\\')) ++I;
    Out += Value[I];
  }
  return Out;
}

bool IsReplaceRequest(std::string_view Request) {
  AnsiString Action;
  return GetRequestValue(Request, "Action", Action) && SameText(Action, "Replace");
}

bool ReadRequestSettings(std::string_view Request, bool IsReplace, TFindReplInFilesSettings& Settings) {
  static constexpr std::pair<const char*, TInFilesOption> Options[] = {
      {"CaseSensitive", TInFilesOption::CaseSensitive},
      {"WholeWords", TInFilesOption::WholeWords},
      {"RegExpr", TInFilesOption::RegExpr},
      {"SearchHidden", TInFilesOption::SearchHidden},
      {"ProcessAll", TInFilesOption::ProcessAll},
      {"Recursively", TInFilesOption::Recursively},
      {"PromptOnReplace", TInFilesOption::PromptOnReplace},
      {"ReplaceAll", TInFilesOption::ReplaceAll},
      {"OpenInEditor", TInFilesOption::OpenInEditor},
  };
  AnsiString V;
  GetRequestValue(Request, "Target", V);
  // Anything other than the two known names, a missing "Target" included, means a search in
  // folders.
  Settings.Target = SameText(V, "ProjectDocs")  ? cTargetProjectDocs
                    : SameText(V, "OpenedDocs") ? cTargetOpenedDocs
                                                : cTargetDirectories;
  // A key that is absent or not "True" leaves the option as Settings already had it.
  for (const auto& [Key, Option] : Options)
    if (GetRequestValue(Request, Key, V) && IsTrue(V)) Settings.Options.Include(Option);
  // The editor sends the mask as typed in double quotes: the quotes are its own, and what they
  // hold is comma text like the dialog's (several targets, quoted items with blanks).
  if (GetRequestValue(Request, "FileMask", V)) Settings.FileMask = UnquoteRequestValue(V);
  if (GetRequestValue(Request, "TextToFind", V)) Settings.TextToFind = UnquoteRequestValue(V);
  if (IsReplace && GetRequestValue(Request, "ReplaceWith", V)) Settings.ReplaceWith = UnquoteRequestValue(V);
  // A "ShowDialog" item with any value but "True" suppresses the dialog, while leaving the item
  // out asks for it.
  return !GetRequestValue(Request, "ShowDialog", V) || IsTrue(V);
}

std::vector<AnsiString> GetProjectTextFiles() {
  std::vector<AnsiString> Files;
  if (ComPtr<IWorkspace> W = GetWorkspace())
    if (ComPtr<IProject> P = OleCheck(&IWorkspace::DM_FocusedProject, W)) AddTextFiles(P.Get(), false, Files);
  return Files;
}

std::vector<AnsiString> GetOpenTextFiles() {
  std::vector<AnsiString> Files;
  ForProjects([&](IProject* P) { AddTextFiles(P, true, Files); });
  // Files open on their own belong to the free documents' pseudo-project, which a workspace need
  // not list among its projects.
  if (ComPtr<IWorkspace> W = GetWorkspace())
    if (ComPtr<IProject> Free = OleCheck(&IWorkspace::DM_FreeDocumentsProject, W)) {
      // The free documents are gathered apart so that each path can be checked against the list
      // first; a workspace that does list their project would otherwise yield them twice. The
      // comparison is exact, including case.
      std::vector<AnsiString> More;
      AddTextFiles(Free.Get(), true, More);
      for (const AnsiString& F : More)
        if (std::find(Files.begin(), Files.end(), F) == Files.end()) Files.push_back(F);
    }
  return Files;
}

// ---- The messages panel

void ReportSearchMessage(TSearchMessageKind Kind, const AnsiString& FileName, const AnsiString& Text, Integer X,
                         Integer Line, Integer Length) {
  ComPtr<IMessagesManager> M = MessagesManager();
  if (!M) return;
  // In the order of TSearchMessageKind, like cMessageClasses; a new kind needs an entry in both.
  static constexpr Integer Images[] = {111, 112, 110};
  const bool Error = Kind == smkError;
  // The place as every other message gives it: the line, then the column.
  const AnsiString Line1 = Error ? Text : Format("(%d, %d): %s", {Line, X, Text});
  const AnsiString CallBack = Error ? AnsiString() : AnsiString("WorkspaceManager:ViewSearchResult");
  const AnsiString Parameters =
      Error ? AnsiString()
            : Format("FileName=%s|X=%d|Y=%d|Length=%d", {EncodeParameterString(FileName), X - 1, Line - 1, Length});
  OleCheck(M->AddMessage(Utf8ToWide(cMessageClasses[Kind]), Utf8ToWide(Line1), u"Search in files",
                         Utf8ToWide(Error ? AnsiString() : FileName), Utf8ToWide(CallBack), Utf8ToWide(Parameters),
                         Images[Kind], false, 0, 0));
}

// ---- TFindReplInFilesWrapper

TFindReplInFilesWrapper::TFindReplInFilesWrapper(std::string_view Request) {
  // Must be known before the rest, since it selects the thread class here and decides in
  // ReadSettings whether "ReplaceWith" is read and which dialog page is shown.
  IsReplace = IsReplaceRequest(Request);
  // The typed pointer is kept beside Thread because the replace-only events below exist on this
  // class alone.
  TReplaceInFilesThread* Replace = IsReplace ? NewThread<TReplaceInFilesThread>() : nullptr;
  Thread = Replace ? static_cast<TInFilesThread*>(Replace) : NewThread<TFindInFilesThread>();
  // If a constructor throws, the destructor does not run, so the thread made above has to be freed
  // here.
  try {
    ReadSettings(Request);
  } catch (...) {
    delete Thread;  // never started
    Thread = nullptr;
    throw;
  }
  Thread->OnSearchStart = TSearchStartEvent(&TFindReplInFilesWrapper::SearchStarted, this);
  Thread->OnSearchFinish = TSearchFinishEvent(&TFindReplInFilesWrapper::SearchFinished, this);
  Thread->OnSearchTerminated = TSearchTerminatedEvent(&TFindReplInFilesWrapper::SearchTerminated, this);
  Thread->OnSearchingIn = TSearchingInEvent(&TFindReplInFilesWrapper::SearchingIn, this);
  Thread->OnTextFound = TTextFoundEvent(&TFindReplInFilesWrapper::TextFound, this);
  Thread->OnMoreFound = TMoreFoundEvent(&TFindReplInFilesWrapper::MoreFound, this);
  Thread->OnSearchError = TSearchErrorEvent(&TFindReplInFilesWrapper::SearchError, this);
  Thread->OnGetDocument = TGetDocumentEvent(&TFindReplInFilesWrapper::GetDocument, this);
  if (Replace) {
    Replace->OnPromptReplace = TPromptReplaceEvent(&TFindReplInFilesWrapper::PromptReplace, this);
    Replace->OnReplaceText = TReplaceTextEvent(&TFindReplInFilesWrapper::ReplaceMatch, this);
    Replace->OnFileReplaced = TFileReplacedEvent(&TFindReplInFilesWrapper::FileReplaced, this);
    Replace->OnTextKept = TTextFoundEvent(&TFindReplInFilesWrapper::TextKept, this);
  }
}

TFindReplInFilesWrapper::~TFindReplInFilesWrapper() {
  // A thread that never ran is the wrapper's to free; a running one frees itself.
  if (Thread && Thread->Suspended()) delete Thread;
}

void TFindReplInFilesWrapper::ReadSettings(std::string_view Request) {
  // A reference into the thread, so the parser and the dialog both write straight to what the run
  // will use. This is sound only because the thread has not been started yet.
  TFindReplInFilesSettings& S = Thread->Settings;
  const bool Dialog = ReadRequestSettings(Request, IsReplace, S);
  // The setting is held between 1 and 65536 and then multiplied by 1048576: 64 gives 67108864. The
  // widening to Int64 comes before the shift, since 65536 shifted by 20 is 2 to the power 36 and
  // does not fit 32 bits.
  S.MemoryLimit = Int64(std::clamp(GlobalSearchSettings().InFilesMemory, 1, 1 << 16)) << 20;
  const std::vector<AnsiString> Project = GetProjectTextFiles(), Open = GetOpenTextFiles();
  if (Dialog && !ShowFindReplInFilesDialog(S, IsReplace, Open, Project)) {
    FCancelled = true;
    return;
  }
  // Chosen after the dialog, because the user may have changed the target there. A folder search
  // keeps its typed mask.
  const std::vector<AnsiString>* List = S.Target == cTargetProjectDocs  ? &Project
                                        : S.Target == cTargetOpenedDocs ? &Open
                                                                        : nullptr;
  if (List) {
    TStringList Names;
    for (const AnsiString& F : *List) Names.Add(F);
    // Comma text quotes names holding blanks or commas, so each path stays one item when the mask
    // is split again.
    S.FileMask = Names.CommaText();
  }
}

void TFindReplInFilesWrapper::Start() { Thread->Start(); }

// Reads through Thread without a null test, so it may be called only until SearchFinished clears
// that pointer.
bool TFindReplInFilesWrapper::Stopping() const { return Thread->Terminated(); }

void TFindReplInFilesWrapper::ShowCounts() {
  if (!Popup) return;
  Popup->lblFoundValue->SetCaption(IntToStr(FoundCount));
  if (auto* R = dynamic_cast<TReplacingPopupForm*>(Popup)) R->lblReplacedValue->SetCaption(IntToStr(ReplacedCount));
  // Repaint draws at once instead of waiting for a paint message, so the numbers keep up while
  // events arrive in quick succession.
  Popup->Repaint();
}

void TFindReplInFilesWrapper::SearchStarted(bool OpenInEditor) {
  if (OpenInEditor) OpenedDocuments.clear();
  if (ComPtr<IMessagesManager> M = MessagesManager()) {
    for (const char* Class : cMessageClasses) OleCheck(M->ClearMessagesOfClass(Utf8ToWide(Class)));
    // The workspace needs no test of its own here, as the messages manager was obtained through
    // it.
    OleCheck(GetWorkspace()->DM_ShowMessageView());
  }
  TReplacingPopupForm* Replacing = IsReplace ? new TReplacingPopupForm(Application) : nullptr;
  Popup = Replacing ? Replacing : new TSearchingPopupForm(Application);
  // Gives the pop-up access to the running thread; SearchFinished takes the pointer away again
  // before the thread is gone.
  Popup->Thread = Thread;
  FoundCount = 0;
  Popup->lblTextValue->SetCaption(Thread->Settings.TextToFind);
  Popup->lblSearchValue->SetCaption("");
  if (Replacing) {
    ReplacedCount = 0;
    Replacing->lblReplWithValue->SetCaption(Thread->Settings.ReplaceWith);
  }
  // Comes after the counters are reset, so the pop-up opens with zeros.
  ShowCounts();
  Popup->Show();
}

void TFindReplInFilesWrapper::SearchingIn(const AnsiString& Path) {
  if (Stopping() || !Popup) return;
  Popup->lblSearchValue->SetCaption(Path);
  Popup->Repaint();
}

void TFindReplInFilesWrapper::TextFound(const AnsiString& FileName, const AnsiString& LineText, Integer X, Integer Line,
                                        Integer Length) {
  // Matches that still arrive after a cancellation are neither counted nor listed; the other
  // result handlers keep the same rule.
  if (Stopping()) return;
  ++FoundCount;
  if (Popup) Popup->lblSearchValue->SetCaption(FileName);
  ShowCounts();
  // In a replace the match's fate is still open. Its line comes later, from PromptReplace when the
  // user says no, or from ReplaceMatch or FileReplaced.
  if (!IsReplace) ReportSearchMessage(smkFound, FileName, LineText, X, Line, Length);
}

void TFindReplInFilesWrapper::MoreFound(const AnsiString& FileName, Integer X, Integer Line, Integer Count) {
  if (Stopping()) return;
  // The whole batch is added but gets one line: Count 3 raises the total by 3 and lists "3 more
  // matches in this line".
  FoundCount += Count;
  ShowCounts();
  ReportSearchMessage(smkFound, FileName, Format("%d more matches in this line", {Count}), X, Line, 0);
}

void TFindReplInFilesWrapper::TextKept(const AnsiString& FileName, const AnsiString& LineText, Integer X, Integer Line,
                                       Integer Length) {
  if (Stopping()) return;
  ++FoundCount;
  ShowCounts();
  // Listed immediately even though this is a replace, because no replacement will follow that
  // could report the match.
  ReportSearchMessage(smkFound, FileName, LineText, X, Line, Length);
}

void TFindReplInFilesWrapper::GetDocument(const AnsiString& FileName, bool OpenInEditor,
                                          ComPtr<IInFilesDocument>& Document, bool& Found, bool& ReadOnly) {
  // The answers are set to "not found, read-only" first, so each early return below leaves the
  // thread with defined values.
  Document = nullptr;
  Found = false;
  ReadOnly = true;
  ComPtr<IClient> C = Client();
  if (Stopping() || !C) return;
  ComPtr<IServerDocument> D = OleCheck(&IClient::GetDocumentByPath, C, Utf8ToWide(FileName));
  if (!D && OpenInEditor) {
    D = OpenFile(C.Get(), FileName);
    // Only documents opened here are remembered. One that was open already belongs to the user,
    // and SearchFinished must not close it.
    if (D) OpenedDocuments.push_back(D);
  }
  // A document that does not offer IInFilesDocument counts as not found.
  if (D && Supports(D, Document)) {
    Found = true;
    ReadOnly = Document->GetReadOnly();
  }
}

void TFindReplInFilesWrapper::PromptReplace(const AnsiString& FileName, const AnsiString& LineText,
                                            const AnsiString& ReplaceWith, Integer X, Integer Line, Integer Length,
                                            ComPtr<IInFilesDocument>& Document, bool& DoReplace, bool& NoMorePrompts,
                                            bool& Found) {
  if (Stopping()) {
    DoReplace = false;
    return;
  }
  // The match is shown in an editor, the file opened for it when need be.
  if (ComPtr<IClient> C = Client()) {
    const WideString Path = Utf8ToWide(FileName);
    // Document works both ways: one passed in is only brought to the front, otherwise the file is
    // opened and the new document goes back to the thread together with Found.
    if (Document) {
      if (ComPtr<IServerDocument> D = OleCheck(&IClient::GetDocumentByPath, C, Path))
        OleCheck(C->ShowDocument(D.Get()));
    } else if (ComPtr<IServerDocument> D = OpenFile(C.Get(), FileName)) {
      OleCheck(C->ShowDocument(D.Get()));
      Found = Supports(D, Document);
    }
  }
  // Converts to zero-based positions with the end behind the match: X 5 and Length 3 select
  // columns 4 to 7.
  if (Document) Document->SelectRange(X - 1, Line - 1, X - 1 + Length, Line - 1);
  const AnsiString Question = "Replace \"" + Thread->Settings.TextToFind + "\" with \"" + ReplaceWith + "\" ?";
  switch (AskReplace(Question)) {
    case mrYes: DoReplace = true; break;
    case mrAll:
      DoReplace = true;
      NoMorePrompts = true;
      break;
    case mrNo:
      DoReplace = false;
      // A refused match is still in the file, so it is listed as found.
      ReportSearchMessage(smkFound, FileName, LineText, X, Line, Length);
      break;
    // Cancel, or closing the prompt in some other way, stops the whole run and not just this
    // replacement.
    default: DoReplace = false; Thread->Cancel();
  }
}

Integer TFindReplInFilesWrapper::AskReplace(const AnsiString& Question) {
  TDialogAnswer A;
  // When the dialog service supplies the answer, no form is created and the remembered place stays
  // unchanged.
  if (DialogServiceAnswer({dkMessage, "Confirm", Question}, "Message dialog Confirm: " + Question, A)) return A.Result;
  std::unique_ptr<TForm> Form(CreateMessageDialog(Question, mtConfirmation, {mbYes, mbNo, mbCancel, mbAll}));
  // Both start at -1, so the first prompt uses the form's default place.
  if (PromptX >= 0 && PromptY >= 0) {
    Form->SetPosition(poDesigned);
    Form->SetLeft(PromptX);
    Form->SetTop(PromptY);
  }
  const Integer Result = Form->ShowModal();
  // The next prompt comes up where the user left this one.
  PromptX = Form->Left();
  PromptY = Form->Top();
  return Result;
}

void TFindReplInFilesWrapper::ReplaceMatch(const AnsiString& FileName, const AnsiString& LineText,
                                           const AnsiString& ReplaceWith, Integer X, Integer Line, Integer Length,
                                           IInFilesDocument* Document, TTextLines& Lines) {
  if (Stopping()) return;
  // A reference into the thread's copy of the file, so changes made through it are what the thread
  // sees next. A Line outside the list throws instead of touching other memory.
  AnsiString& Text = Lines.Lines.at(size_t(Line - 1));
  if (!Document) {
    // Written with the rest of the file; listed once it is.
    Text.replace(size_t(X - 1), size_t(Length), ReplaceWith);
    // The stored length is that of the new text, so the call-back covers the replacement and not
    // the old match.
    FPending.push_back({FileName, LineText, X, Line, Integer(ReplaceWith.size())});
    return;
  }
  // The undo group opens at the first replacement in a document and stays open for the following
  // ones. Moving to another document closes the previous group first, so BeginUndoGroup and
  // EndUndoGroup remain paired.
  if (FUndoDocument.Get() != Document) {
    if (FUndoDocument) FUndoDocument->EndUndoGroup();
    FUndoDocument = Document;
    Document->BeginUndoGroup();
  }
  Document->ReplaceText(X - 1, Line - 1, Length, ReplaceWith);
  // Read back from the editor, so the thread's copy of the line agrees with the document before
  // the next match is handled.
  Text = Document->GetLine(Line - 1);
  ++ReplacedCount;
  ShowCounts();
  ReportSearchMessage(smkReplaced, FileName, LineText, X, Line, Integer(ReplaceWith.size()));
}

void TFindReplInFilesWrapper::FileReplaced(const AnsiString&, IInFilesDocument* Document, bool Saved) {
  // FUndoDocument is empty when nothing was replaced in this document, and then there is no group
  // to end.
  if (Document && FUndoDocument.Get() == Document) {
    FUndoDocument->EndUndoGroup();
    FUndoDocument = nullptr;
  }
  for (const TPending& P : FPending) {
    // Closed-file replacements count only now: three pending entries add 3 when the file was saved
    // and nothing when it was not, in which case they are listed as found.
    if (Saved) ++ReplacedCount;
    ReportSearchMessage(Saved ? smkReplaced : smkFound, P.FileName, P.LineText, P.X, P.Line, P.Length);
  }
  // Emptied for the next file, whose outcome must not be applied to these entries.
  FPending.clear();
  ShowCounts();
}

void TFindReplInFilesWrapper::SearchError(const AnsiString& Message) { ReportSearchMessage(smkError, "", Message); }

// Uses the error kind because the line belongs to no file and offers nothing to open.
void TFindReplInFilesWrapper::SearchTerminated() { ReportSearchMessage(smkError, "", "* Search terminated by user *"); }

void TFindReplInFilesWrapper::SearchFinished(IInFilesDocument* Document, bool OpenInEditor) {
  // Takes ownership at the top so that the wrapper is freed on each way out, exceptions included.
  // No caller may use the wrapper after this call.
  std::unique_ptr<TFindReplInFilesWrapper> Self(this);  // the run is over
  // Closes a group still open when the run ended before FileReplaced could do so.
  if (FUndoDocument) FUndoDocument->EndUndoGroup();
  FUndoDocument = nullptr;
  if (Document) Document->SelectRange(0, 0, 0, 0);
  if (IsReplace) ShowMessage(Format("%d replacements have been made", {ReplacedCount}));
  if (Popup) {
    // The thread frees itself, so the pop-up must drop its pointer first. Release then lets the
    // form finish its pending messages before it is destroyed, which a direct delete would not.
    Popup->Thread = nullptr;
    Popup->Release();
    Popup = nullptr;
  }
  // Keeps the destructor, which tests Suspended, from reaching into a thread that is no longer the
  // wrapper's.
  Thread = nullptr;
  if (!OpenInEditor) return;
  // What the run opened stays open only where it changed something.
  ComPtr<IClient> C = Client();
  for (const ComPtr<IServerDocument>& D : OpenedDocuments) {
    if (!C) break;
    // Modified documents are shown and left unsaved for the user to decide on; the rest are closed
    // again.
    if (OleCheck(&IServerDocument::GetModified, D)) OleCheck(C->ShowDocument(D.Get()));
    else OleCheck(C->CloseDocument(D.Get()));
  }
  OpenedDocuments.clear();
}

void RunFindReplInFiles(std::string_view Request) {
  // Until release the smart pointer owns the wrapper, so a cancelled dialog or an exception from
  // Start frees it, and the destructor then deletes the thread if it is still suspended.
  auto Wrapper = std::make_unique<TFindReplInFilesWrapper>(Request);
  if (Wrapper->Cancelled()) return;
  Wrapper->Start();
  Wrapper.release();  // frees itself when the run ends
}

}  // namespace qw
