// The worker side of find and replace in files: one thread per request walks its targets (files
// named one by one, or folder masks), searches every file and hands each match (and, replacing,
// each replacement) to its owner through events that run on the main thread (the synchronize
// queue) while the worker waits.
//
// Reports that need no answer (the path being searched, matches of a find, errors) are handed
// over in batches, in order; a find through folders reads and searches files on every core
// while the worker walks on, each file in chunks of a bounded size. Folders are walked through
// their open parents, so no path grows too long to be followed. A replace run works on one file
// at a time and never on a file that another run is changing; a file on disk is rewritten
// (atomically, its encoding and line breaks kept) only when it still holds what was read, and an
// open document is changed in its editor, the run's changes undone as one step.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "base/Com.h"
#include "base/Events.h"
#include "base/Set.h"
#include "base/Threads.h"
#include "editor/InFilesScan.h"

namespace qw {

struct IInFilesDocument;
class TOpenFolder;

enum class TInFilesOption : Byte {
  CaseSensitive,
  WholeWords,
  RegExpr,
  ProcessAll,   // every match of a file, not only the first
  Recursively,  // folder masks also search the subfolders
  PromptOnReplace,
  ReplaceAll,    // kept for the settings; the threads do not read it
  SearchHidden,  // also the lines an open document's outlining hides
  OpenInEditor,  // open files in an editor before searching them
};
using TInFilesOptions = Set<TInFilesOption, 16>;

/// What the targets are: the project's documents and the open documents (file names), or folder
/// masks.
inline constexpr Byte cTargetProjectDocs = 0, cTargetOpenedDocs = 1, cTargetDirectories = 2;

class TFindReplInFilesSettings {
public:
  /// The targets as comma text (an item with blanks or commas in double quotes): folder masks
  /// for cTargetDirectories, file names otherwise.
  AnsiString FileMask;
  TInFilesOptions Options{TInFilesOption::ProcessAll};
  Byte Target = cTargetDirectories;
  AnsiString TextToFind;
  AnsiString ReplaceWith;
  /// The bytes of file text a find reads into at once, shared by the threads that read.
  Int64 MemoryLimit = Int64(64) << 20;

  bool Has(TInFilesOption O) const { return Options.Contains(O); }
};

using TSearchStartEvent = TEventOf<void(bool OpenInEditor)>;
using TSearchFinishEvent = TEventOf<void(IInFilesDocument* Document, bool OpenInEditor)>;
using TSearchTerminatedEvent = TEventOf<void()>;
using TSearchingInEvent = TEventOf<void(const AnsiString& Path)>;
/// X and Line are one-based; LineText is the line as a message shows it (of a long line the part
/// around the match).
using TTextFoundEvent =
    TEventOf<void(const AnsiString& FileName, const AnsiString& LineText, Integer X, Integer Line, Integer Length)>;
/// Count further matches of one line are not listed one by one; X is the first one's column.
using TMoreFoundEvent = TEventOf<void(const AnsiString& FileName, Integer X, Integer Line, Integer Count)>;
using TSearchErrorEvent = TEventOf<void(const AnsiString& Message)>;
/// The open document of a file (opened first when OpenInEditor asks for it): Found when there
/// is one, with its read-only state.
using TGetDocumentEvent = TEventOf<void(const AnsiString& FileName, bool OpenInEditor,
                                        ComPtr<IInFilesDocument>& Document, bool& Found, bool& ReadOnly)>;
/// Asks whether to replace a match; may show (and open) the file, which then becomes Found.
using TPromptReplaceEvent = TEventOf<void(
    const AnsiString& FileName, const AnsiString& LineText, const AnsiString& ReplaceWith, Integer X, Integer Line,
    Integer Length, ComPtr<IInFilesDocument>& Document, bool& DoReplace, bool& NoMorePrompts, bool& Found)>;
/// Makes one replacement: in the document when there is one, else in Lines.
using TReplaceTextEvent =
    TEventOf<void(const AnsiString& FileName, const AnsiString& LineText, const AnsiString& ReplaceWith, Integer X,
                  Integer Line, Integer Length, IInFilesDocument* Document, TTextLines& Lines)>;
/// A replace run is done with a file: Saved tells whether its replacements were kept (written
/// to disk, or made in the open document).
using TFileReplacedEvent = TEventOf<void(const AnsiString& FileName, IInFilesDocument* Document, bool Saved)>;

class TInFilesScan;

/// Where a file of a folder walk lies when its path is too long to be opened by: its open folder
/// and its name there.
struct TInFilesPlace {
  std::shared_ptr<TOpenFolder> Folder;
  AnsiString Name;
};

/// Opens a file to search, by its name or at its place; -1 with errno set when it cannot be read
/// (only a regular file is read, and never waited for).
int OpenFileToSearch(const AnsiString& FileName, const TInFilesPlace& Place = {});

class TInFilesThread : public TThread {
  QW_CLASS(TInFilesThread, TThread)
public:
  /// Created suspended, one step below normal priority; it frees itself when its run ends.
  TInFilesThread();
  ~TInFilesThread() override;

  TFindReplInFilesSettings Settings;
  /// Set with the terminate request when the user stopped the run.
  std::atomic<bool> CancelledByUser{false};
  /// An error ended the run, with its message.
  bool Aborted = false;
  AnsiString ErrorMessage;

  TSearchStartEvent OnSearchStart;
  TSearchFinishEvent OnSearchFinish;
  TSearchTerminatedEvent OnSearchTerminated;
  TSearchingInEvent OnSearchingIn;
  TTextFoundEvent OnTextFound;
  TMoreFoundEvent OnMoreFound;
  TSearchErrorEvent OnSearchError;
  TGetDocumentEvent OnGetDocument;

  /// The user stops the run (the pop-up, the prompt's Cancel); main thread.
  void Cancel();

  /// Cancels every run still going and waits until their threads have ended, running what they
  /// hand to the main thread meanwhile (main thread; used when the module unloads).
  static void StopAll();
  /// The number of runs whose threads have not ended yet.
  static Integer Active();

protected:
  void Execute() override;
  /// Searches a file named by its full path; Place tells where a walk found it when the path is
  /// too long to be opened by.
  virtual void SearchFile(const AnsiString& Name, const TInFilesPlace& Place = {}) = 0;
  /// Looks the file up among the open documents when the target asks for documents (or
  /// OpenInEditor is set): IsOpenDocument, Document, ReadOnly and DocumentLines. False, the error
  /// reported, when that fails.
  bool FindDocument(const AnsiString& Name);
  /// Reads the file's text: from its open document (FindDocument), else from disk. False, the
  /// error reported, when it cannot be read.
  bool LoadFile(const AnsiString& Name);
  /// Walks a folder mask: the matching files of the folder, then (Recurse) its subfolders.
  void SearchFolder(const AnsiString& Path, bool Recurse);
  /// Whether files must be looked up among the open documents.
  bool NeedsDocument() const;
  /// Hands a file's results to the events: matches to Found (OnTextFound or another), counts of further
  /// matches to OnMoreFound, lines the search gave up on as errors that name them.
  void ReportHits(const AnsiString& Name, TFileHits&& Hits, const TTextFoundEvent* Found);
  /// Whether Path, its links resolved, lies inside the folder the walk started in.
  bool InsideRoot(const AnsiString& Path) const;

  /// Reports handed to the main thread in order, batched: the path being searched (only the
  /// latest before the next report counts), and calls of the events, Weight their number of
  /// matches.
  void ReportPath(const AnsiString& Path);
  void Report(std::function<void()> Call, size_t Weight);
  void ReportError(const AnsiString& Message);
  /// A folder entered and the error of listing it, in walk order.
  virtual void ReportInOrder(const AnsiString& Path, const AnsiString& Error);
  /// Runs Call on the main thread after the reports before it; waits for it.
  void Sync(const std::function<void()>& Call);
  /// The walk is over: the files still being searched are reported; DropFiles forgets them.
  virtual void FilesDone() {}
  virtual void DropFiles() {}

  AnsiString FileName;
  bool IsOpenDocument = false;
  ComPtr<IInFilesDocument> Document;
  bool ReadOnly = false;
  /// The file's text: from disk, or the open document's lines (DocumentLines).
  TInFilesFile File;
  TTextLines DocumentLines;
  TInFilesMatcher Matcher;
  TInFilesMatcher::TScratch Scratch;
  /// Files are looked up among the open documents whatever the target.
  bool FLooksUpDocuments = false;
  /// The real path of the folder the current folder walk started in (with a trailing
  /// delimiter); empty outside a folder walk.
  AnsiString FRoot;

private:
  void FlushReports();
  void WalkFolder(const std::shared_ptr<TOpenFolder>& Folder, const AnsiString& Path, const AnsiString& Mask,
                  bool Recurse);

  /// The folders the walk entered, by device and inode: a link back to one is not followed.
  std::set<std::pair<UInt64, UInt64>> FVisited;
  std::vector<std::function<void()>> FReports;
  size_t FWeight = 0;
  AnsiString FPath;
  bool FHasPath = false;
  Cardinal FLastFlush = 0;
};

class TFindInFilesThread : public TInFilesThread {
  QW_CLASS(TFindInFilesThread, TInFilesThread)
public:
  TFindInFilesThread();
  ~TFindInFilesThread() override;

protected:
  void SearchFile(const AnsiString& Name, const TInFilesPlace& Place = {}) override;
  void ReportInOrder(const AnsiString& Path, const AnsiString& Error) override;
  void FilesDone() override;
  void DropFiles() override;

private:
  /// Hands over the files the helpers have finished, in walk order; with Wait every file added.
  void TakeScanned(bool Wait);
  std::unique_ptr<TInFilesScan> FScan;
  std::unique_ptr<TInFilesBuffer> FBuffer;  // for the files this thread reads itself
};

class TReplaceInFilesThread : public TInFilesThread {
  QW_CLASS(TReplaceInFilesThread, TInFilesThread)
public:
  TReplaceInFilesThread();

  TPromptReplaceEvent OnPromptReplace;
  TReplaceTextEvent OnReplaceText;
  TFileReplacedEvent OnFileReplaced;
  /// A match that stays as it is (its file is read-only): listed as found.
  TTextFoundEvent OnTextKept;

protected:
  void Execute() override;
  void SearchFile(const AnsiString& Name, const TInFilesPlace& Place = {}) override;

  /// The file was changed (Lines or its document).
  bool Replaced = false;
  bool NoMorePrompts = false;

private:
  bool FindNext();
  /// The match: asks, replaces and steps on (main thread).
  void ReplaceFound();
  /// Rewrites the closed file with Lines; false (reported) when it may not or cannot be written.
  bool WriteBack();

  TTextLines Lines;
  Integer MatchX = 0;  // one-based column of the match; 0 before the first search of a file
  Integer MatchY = 0;  // zero-based line
  Integer MatchLength = 0;
  AnsiString MatchLine;
  AnsiString FWriteName;  // the file a rewrite writes: the name, or a link's target inside the tree
  size_t FFrom = 0;      // where the next search starts in line MatchY
  bool FGiveUp = false;  // the open document changed under the run: leave the file
};

/// Replace runs take a file before they read it and give it back once written, so two runs
/// never work on one file at once. A waiting run wakes when the file is given back or when a
/// run is cancelled (TInFilesThread::Cancel).
class TFileClaim {
public:
  TFileClaim(const AnsiString& FileName, const TThread& Owner);
  ~TFileClaim();
  TFileClaim(const TFileClaim&) = delete;
  TFileClaim& operator=(const TFileClaim&) = delete;
  /// False when the run stopped while waiting.
  bool Held() const { return FHeld; }
  /// The number of runs waiting for a file now (for tests).
  static Integer Waiting();
  static void WakeWaiters();

private:
  AnsiString FKey;
  bool FHeld = false;
};

}  // namespace qw
