// Find and replace in files as the editor asks for it: a request (a parameter string of
// NAME=VALUE items joined by "|") becomes a run: its worker thread, a progress pop-up, and a line
// in the host's messages panel for every match, replacement, error and cancellation, each match
// with a call-back that opens the file at it. Replacing asks per match when wanted, changes open
// documents in their editors and opens files in editors when asked to.
#pragma once

#include <string_view>
#include <vector>

#include "base/Com.h"

namespace qw {

namespace RT_ClientServerInterface {
struct IServerDocument;
}
class TFindReplInFilesSettings;
class TInFilesThread;
class TSearchingPopupForm;
class TTextLines;
struct IInFilesDocument;

// ---- The request

/// The value of the first item called Name (ignoring case). Items are split at "|", except that
/// a value opening with a double quote runs to its closing quote (a backslash before a double
/// quote or a backslash keeps that character inside), so quoted text may hold "|"; values are
/// trimmed of blanks and never cut.
bool GetRequestValue(std::string_view Request, std::string_view Name, AnsiString& Value);
/// Text as the editor quotes it for a request: a backslash before each double quote and
/// backslash, the whole in double quotes.
AnsiString QuoteRequestValue(std::string_view Text);
/// The inverse of QuoteRequestValue for a value in double quotes; any other value as it is.
AnsiString UnquoteRequestValue(std::string_view Value);
/// Whether the request's "Action" is "Replace" (any case).
bool IsReplaceRequest(std::string_view Request);
/// Fills Settings from the request's keys (options can only be switched on) and answers whether
/// the request wants the dialog ("ShowDialog" missing or "True").
bool ReadRequestSettings(std::string_view Request, bool IsReplace, TFindReplInFilesSettings& Settings);

/// The text documents of the workspace's focused project, and the text documents open in any of
/// its projects, by full path; none without a workspace.
std::vector<AnsiString> GetProjectTextFiles();
std::vector<AnsiString> GetOpenTextFiles();

// ---- The messages panel

enum TSearchMessageKind { smkFound, smkReplaced, smkError };
/// A line in the host's messages panel: a match or replacement at one-based X and Line of
/// FileName with its line's text (as the search shows it), or an error's text; nothing without a
/// workspace. The call-back's values are encoded, so no file name can add to its parameters.
void ReportSearchMessage(TSearchMessageKind Kind, const AnsiString& FileName, const AnsiString& Text, Integer X = 0,
                         Integer Line = 0, Integer Length = 0);

// ---- The run

/// One request's run: it wires the thread's events to its handlers, which run on the main
/// thread. It frees itself when the run ends.
class TFindReplInFilesWrapper {
public:
  /// Reads the request (showing its dialog when asked) and makes the suspended thread.
  explicit TFindReplInFilesWrapper(std::string_view Request);
  virtual ~TFindReplInFilesWrapper();
  TFindReplInFilesWrapper(const TFindReplInFilesWrapper&) = delete;
  TFindReplInFilesWrapper& operator=(const TFindReplInFilesWrapper&) = delete;

  /// The request's dialog was cancelled: nothing may run, and whoever made the wrapper frees it.
  bool Cancelled() const { return FCancelled; }
  /// Starts the thread.
  virtual void Start();

  TInFilesThread* Thread = nullptr;
  bool IsReplace = false;
  /// The documents the run opened (with OpenInEditor).
  std::vector<ComPtr<RT_ClientServerInterface::IServerDocument>> OpenedDocuments;
  TSearchingPopupForm* Popup = nullptr;
  Integer FoundCount = 0;
  Integer ReplacedCount = 0;
  /// Where the replace prompt was left (-1: its default place).
  Integer PromptX = -1, PromptY = -1;

protected:
  virtual void SearchStarted(bool OpenInEditor);
  virtual void SearchFinished(IInFilesDocument* Document, bool OpenInEditor);
  virtual void SearchTerminated();
  virtual void SearchingIn(const AnsiString& Path);
  virtual void TextFound(const AnsiString& FileName, const AnsiString& LineText, Integer X, Integer Line,
                         Integer Length);
  /// Count further matches of a line, not listed one by one.
  virtual void MoreFound(const AnsiString& FileName, Integer X, Integer Line, Integer Count);
  /// A match of a read-only file, which a replace leaves as it is.
  virtual void TextKept(const AnsiString& FileName, const AnsiString& LineText, Integer X, Integer Line,
                        Integer Length);
  virtual void PromptReplace(const AnsiString& FileName, const AnsiString& LineText, const AnsiString& ReplaceWith,
                             Integer X, Integer Line, Integer Length, ComPtr<IInFilesDocument>& Document,
                             bool& DoReplace, bool& NoMorePrompts, bool& Found);
  virtual void ReplaceMatch(const AnsiString& FileName, const AnsiString& LineText, const AnsiString& ReplaceWith,
                            Integer X, Integer Line, Integer Length, IInFilesDocument* Document, TTextLines& Lines);
  virtual void SearchError(const AnsiString& Message);
  virtual void GetDocument(const AnsiString& FileName, bool OpenInEditor, ComPtr<IInFilesDocument>& Document,
                           bool& Found, bool& ReadOnly);
  /// A file's replacements were kept (Saved) or not: its lines go to the panel as replaced or
  /// found, and an open document's changes close as one undo step.
  virtual void FileReplaced(const AnsiString& FileName, IInFilesDocument* Document, bool Saved);
  /// Asks the replace question at the prompt's place; answers mrYes, mrNo, mrCancel or mrAll.
  virtual Integer AskReplace(const AnsiString& Question);

private:
  struct TPending {
    AnsiString FileName, LineText;
    Integer X, Line, Length;
  };
  void ReadSettings(std::string_view Request);
  bool Stopping() const;
  void ShowCounts();

  bool FCancelled = false;
  /// The closed file's replacements, listed once the file is written.
  std::vector<TPending> FPending;
  /// The open document whose undo group the run has opened.
  ComPtr<IInFilesDocument> FUndoDocument;
};

/// Runs the find or replace that Request describes; nothing when its dialog is cancelled.
void RunFindReplInFiles(std::string_view Request);

}  // namespace qw
