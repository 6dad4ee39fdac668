#include "editor/InFilesThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "base/Clock.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "editor/InFilesDocument.h"
#include "rtl/RT_FileOwnership.h"
#include "rtl/Rt_Util_Folders.h"

namespace qw {

QW_CLASS_IMPL(TInFilesThread, "FindReplInFiles")
QW_CLASS_IMPL(TFindInFilesThread, "FindReplInFiles")
QW_CLASS_IMPL(TReplaceInFilesThread, "FindReplInFiles")

namespace {

AnsiString ReadError(const AnsiString& FileName, int Err) {
  return Format("Cannot open file \"%s\". %s", {FileName, FileErrorText(Err)});
}

bool IsLink(const AnsiString& Path) {
  struct stat S;
  return lstat(Path.c_str(), &S) == 0 && S_ISLNK(S.st_mode);
}

/// The path with every link resolved, a folder's with a trailing delimiter; empty when it does
/// not lead anywhere.
AnsiString RealPath(const AnsiString& Path) {
  char* Real = realpath(Path.c_str(), nullptr);
  if (!Real) return {};
  AnsiString Result(Real);
  std::free(Real);
  if (DirectoryExists(Result)) Result = IncludeTrailingPathDelimiter(Result);
  return Result;
}

// ---- Live runs, so the module can stop them all

struct TRuns {
  std::mutex Lock;
  std::set<TInFilesThread*> Threads;
};
TRuns& Runs() {
  static TRuns& R = *new TRuns;  // threads may end while statics are destroyed
  return R;
}

// ---- Files that replace runs work on

struct TClaims {
  std::mutex Lock;
  std::condition_variable Changed;
  std::set<AnsiString> Held;
  Integer Waiting = 0;
};
TClaims& Claims() {
  static TClaims& C = *new TClaims;
  return C;
}

/// Two names of one file give one key.
AnsiString ClaimKey(const AnsiString& FileName) {
  const TFileIdentity Id = FileIdentity(FileName);
  if (Id.Size >= 0) return Format("%d:%d", {Int64(Id.Device), Int64(Id.Inode)});
  return "name:" + ExpandFileName(FileName);
}

// ---- Lines of a text

/// Walks the lines of a text forwards: the current line's start, end (its break, or the text's
/// end) and zero-based number.
class TLineWalk {
public:
  explicit TLineWalk(std::string_view Text) : FText(Text), FCR(std::memchr(Text.data(), '\r', Text.size()) != nullptr) {
    End = BreakFrom(0);
  }
  size_t Start = 0, End = 0;
  Integer Line = 0;

  bool AtEnd() const { return Start >= FText.size(); }
  std::string_view Current() const { return FText.substr(Start, End - Start); }
  void Next() {
    Start = End >= FText.size()                                                      ? FText.size()
            : FText[End] == '\r' && End + 1 < FText.size() && FText[End + 1] == '\n' ? End + 2
                                                                                     : End + 1;
    End = BreakFrom(Start);
    ++Line;
  }
  /// Moves on to the line that holds Pos.
  void MoveTo(size_t Pos) {
    while (End < Pos && !AtEnd()) Next();
  }

private:
  size_t BreakFrom(size_t From) const {
    if (!FCR) {
      const void* P = std::memchr(FText.data() + From, '\n', FText.size() - From);
      return P ? size_t(static_cast<const char*>(P) - FText.data()) : FText.size();
    }
    for (size_t I = From; I < FText.size(); ++I)
      if (FText[I] == '\n' || FText[I] == '\r') return I;
    return FText.size();
  }

  std::string_view FText;
  bool FCR;
};

}  // namespace

void ScanText(std::string_view Text, const TInFilesMatcher& Matcher, TInFilesMatcher::TScratch& Scratch, bool All,
              const TThread* Owner, const std::vector<bool>* Hidden, TFileHits& Out) {
  auto Stopped = [Owner] { return Owner && Owner->Terminated(); };
  auto IsHidden = [Hidden](Integer Line) { return Hidden && size_t(Line) < Hidden->size() && (*Hidden)[size_t(Line)]; };
  auto Add = [&](const TLineWalk& W, size_t Pos, size_t Length) {
    if (Out.Hits.empty() || Out.Hits.back().Line != W.Line + 1) Out.Texts.emplace_back(W.Current());
    Out.Hits.push_back({Integer(Pos - W.Start) + 1, W.Line + 1, Integer(Length), Integer(Out.Texts.size()) - 1});
  };
  TLineWalk W(Text);
  size_t Pos, Length;
  if (Matcher.WholeTextSearch()) {
    // Plain text holds no line break: the whole text is searched at once, lines found for hits.
    size_t From = 0;
    while (!Stopped() && Matcher.FindInText(Text, From, Scratch, Pos, Length)) {
      W.MoveTo(Pos);
      if (IsHidden(W.Line)) {
        W.Next();
        if (W.AtEnd()) break;
        From = W.Start;
        continue;
      }
      Add(W, Pos, Length);
      if (!All) break;
      From = NextCharStart(Text, Pos);
    }
    return;
  }
  for (; !W.AtEnd() && !Stopped(); W.Next()) {
    if (IsHidden(W.Line)) continue;
    const std::string_view Line = W.Current();
    for (size_t From = 0; From <= Line.size() && Matcher.FindInLine(Line, From, Scratch, Pos, Length);) {
      Add(W, W.Start + Pos, Length);
      if (!All) return;
      if (Stopped()) return;
      From = NextCharStart(Line, Pos);
    }
  }
}

// ---- The helpers that read and search files beside the walk

class TInFilesScan {
public:
  /// A file to search, or a report in walk order (a folder entered, an error).
  struct TEntry {
    AnsiString Path;
    AnsiString Error;
    bool IsFile = false;
    bool Done = false;
    TFileHits Hits;
  };

  TInFilesScan(const TInFilesMatcher& Matcher, bool All, const TThread& Owner)
      : FMatcher(Matcher), FAll(All), FOwner(Owner) {}
  ~TInFilesScan() {
    {
      std::lock_guard G(FLock);
      FStop = true;
    }
    FWork.notify_all();
    for (std::thread& T : FHelpers) T.join();
  }

  void Add(const AnsiString& Path, bool IsFile, const AnsiString& Error = {}) {
    auto E = std::make_unique<TEntry>();
    E->Path = Path;
    E->Error = Error;
    E->IsFile = IsFile;
    E->Done = !IsFile;
    {
      std::lock_guard G(FLock);
      FEntries.push_back(std::move(E));
    }
    if (IsFile && FHelpers.empty()) {
      // Every core reads and searches; the walking thread mostly waits on the file system.
      const unsigned N = std::max(1u, std::thread::hardware_concurrency());
      for (unsigned I = 0; I < N; ++I) FHelpers.emplace_back([this] { Help(); });
    }
    FWork.notify_one();
  }

  /// Hands the finished entries at the front to Each, in order; with Wait every entry.
  void Take(bool Wait, const std::function<void(TEntry&)>& Each) {
    std::unique_lock L(FLock);
    while (!FEntries.empty() && !FOwner.Terminated()) {
      if (!FEntries.front()->Done) {
        if (!Wait) return;
        FDone.wait(L, [&] { return FEntries.front()->Done; });
      }
      std::unique_ptr<TEntry> E = std::move(FEntries.front());
      FEntries.pop_front();
      FNext = std::max(FNext, ++FFront);
      FWork.notify_all();
      L.unlock();
      Each(*E);
      L.lock();
    }
  }

private:
  // Helpers run at most this many entries ahead of the one handed over next, which bounds the
  // matches held in memory.
  static constexpr size_t cWindow = 512;

  bool Claimable() {
    while (FNext - FFront < FEntries.size() && !FEntries[FNext - FFront]->IsFile) ++FNext;
    return FNext - FFront < FEntries.size() && FNext - FFront < cWindow;
  }

  void Help() {
    TInFilesMatcher::TScratch Scratch;
    std::unique_lock L(FLock);
    for (;;) {
      FWork.wait(L, [&] { return FStop || Claimable(); });
      if (FStop) return;
      TEntry* E = FEntries[FNext++ - FFront].get();
      L.unlock();
      Search(*E, Scratch);
      L.lock();
      E->Done = true;
      FDone.notify_all();
    }
  }

  void Search(TEntry& E, TInFilesMatcher::TScratch& Scratch) {
    if (FOwner.Terminated()) return;
    try {
      TInFilesFile F;
      if (!F.Read(E.Path)) {
        E.Error = ReadError(E.Path, errno);
        return;
      }
      ScanText(F.Text(), FMatcher, Scratch, FAll, &FOwner, nullptr, E.Hits);
    } catch (const std::exception& X) {
      E.Error = X.what();
    }
  }

  const TInFilesMatcher& FMatcher;
  const bool FAll;
  const TThread& FOwner;
  std::mutex FLock;
  std::condition_variable FWork, FDone;
  std::deque<std::unique_ptr<TEntry>> FEntries;
  size_t FFront = 0;  // the number of entries handed over
  size_t FNext = 0;   // the next entry a helper takes
  bool FStop = false;
  std::vector<std::thread> FHelpers;
};

// ---- TInFilesThread

TInFilesThread::TInFilesThread() : TThread(true) {
  SetFreeOnTerminate(true);
  SetPriority(tpLower);
  std::lock_guard G(Runs().Lock);
  Runs().Threads.insert(this);
}

TInFilesThread::~TInFilesThread() {
  std::lock_guard G(Runs().Lock);
  Runs().Threads.erase(this);
}

void TInFilesThread::Cancel() {
  CancelledByUser = true;
  Terminate();
  TFileClaim::WakeWaiters();
}

void TInFilesThread::StopAll() {
  auto Count = [] {
    std::lock_guard G(Runs().Lock);
    for (TInFilesThread* T : Runs().Threads) T->Cancel();
    return Runs().Threads.size();
  };
  while (Count() > 0) CheckSynchronize(10);
}

Integer TInFilesThread::Active() {
  std::lock_guard G(Runs().Lock);
  return Integer(Runs().Threads.size());
}

bool TInFilesThread::NeedsDocument() const {
  return FLooksUpDocuments || Settings.Target != cTargetDirectories || Settings.Has(TInFilesOption::OpenInEditor);
}

void TInFilesThread::Execute() {
  CancelledByUser = false;
  TStringList Targets;
  Targets.SetCommaText(Settings.FileMask);
  try {
    Sync([this] { OnSearchStart(Settings.Has(TInFilesOption::OpenInEditor)); });
    // The text is searched as typed: as an expression when the options say so.
    Matcher.Prepare(Settings.TextToFind, Settings.Has(TInFilesOption::CaseSensitive),
                    Settings.Has(TInFilesOption::WholeWords), Settings.Has(TInFilesOption::RegExpr));
    TVisitedFolders Visited;
    for (Integer I = 0; I < Targets.Count() && !Terminated(); ++I) {
      FRoot.clear();
      if (Settings.Target == cTargetDirectories)
        SearchFolder(Targets[I], Settings.Has(TInFilesOption::Recursively), Visited);
      else SearchFile(Targets[I]);
    }
    FRoot.clear();
    FilesDone();
  } catch (const std::exception& E) {
    Aborted = true;
    ErrorMessage = E.what();
    DropFiles();
    ReportError(ErrorMessage);
  }
  // However the run went, its owner hears of its end.
  try {
    FlushReports();
    if (CancelledByUser) Sync([this] { OnSearchTerminated(); });
  } catch (...) {}
  Sync([this] {
    TScopeExit Release([this] { Document = nullptr; });
    OnSearchFinish(Document.Get(), Settings.Has(TInFilesOption::OpenInEditor));
  });
}

void TInFilesThread::SearchFolder(const AnsiString& PathArg, bool Recurse, TVisitedFolders& Visited) {
  if (Terminated()) return;
  AnsiString Path = PathArg;
  if (!Path.empty() && Path.back() != PathDelim && DirectoryExists(Path)) Path += PathDelim;
  AnsiString Folder = ExtractFilePath(Path), Mask = ExtractFileName(Path);
  if (Folder.empty()) Folder = IncludeTrailingPathDelimiter(GetCurrentDir());
  if (Mask.empty()) Mask = "*.*";
  FileName = Folder;
  if (FRoot.empty()) FRoot = RealPath(Folder);
  // A link back to a folder seen before would lead the walk round in circles.
  if (!Visited.Enter(Folder)) return;
  std::vector<AnsiString> Files, Folders;
  TSearchRec F;
  Integer R = FindFirst(Folder + "*", faAnyFile, F);
  ReportInOrder(Folder, R == ERROR_ACCESS_DENIED
                            ? Format("Cannot read folder \"%s\". %s", {Folder, FileErrorText(EACCES)})
                            : AnsiString());
  for (; R == 0 && !Terminated(); R = FindNext(F)) {
    if (F.Attr & faDirectory) {
      // A linked folder is walked only when it lies inside the searched folder.
      if (Recurse && F.Name != "." && F.Name != ".." && (!(F.Attr & faSymLink) || InsideRoot(Folder + F.Name)))
        Folders.push_back(F.Name);
    } else if (!(F.Attr & faSysFile) && MatchesFileMask(F.Name, Mask)) {
      // Only files: pipes, sockets and devices are no text to search (and may never end).
      Files.push_back(F.Name);
    }
  }
  FindClose(F);
  for (const AnsiString& Name : Files) {
    if (Terminated()) return;
    SearchFile(Folder + Name);
  }
  for (const AnsiString& Name : Folders) {
    if (Terminated()) return;
    SearchFolder(Folder + Name + PathDelim + Mask, Recurse, Visited);
  }
}

bool TInFilesThread::InsideRoot(const AnsiString& Path) const {
  const AnsiString Real = RealPath(Path);
  return !Real.empty() && !FRoot.empty() && Real.starts_with(FRoot);
}

bool TInFilesThread::LoadFile(const AnsiString& Name) {
  FileName = Name;
  IsOpenDocument = false;
  ReadOnly = false;
  DocumentLines.Clear();
  try {
    if (NeedsDocument()) {
      Sync([this, &Name] {
        Document = nullptr;
        bool Found = false;
        OnGetDocument(Name, Settings.Has(TInFilesOption::OpenInEditor), Document, Found, ReadOnly);
        IsOpenDocument = Found && Document;
        if (!IsOpenDocument) return;
        // The document is read here, on the main thread, as the editor holds it now.
        const Integer Count = Document->GetLineCount();
        DocumentLines.Lines.reserve(size_t(std::max(Count, 0)));
        for (Integer I = 0; I < Count; ++I) {
          DocumentLines.Lines.push_back(Document->GetLine(I));
          DocumentLines.Breaks.push_back(I + 1 < Count ? lbLF : lbNone);
          DocumentLines.Hidden.push_back(!Document->IsLineVisible(I));
        }
      });
    }
    if (!IsOpenDocument) {
      if (!File.Read(Name)) throw EFOpenError(ReadError(Name, errno));
      ReadOnly = (FileGetAttr(Name) & faReadOnly) != 0;
    }
  } catch (const std::exception& E) {
    ErrorMessage = E.what();
    ReportError(ErrorMessage);
    return false;
  }
  return true;
}

void TInFilesThread::ReportInOrder(const AnsiString& Path, const AnsiString& Error) {
  ReportPath(Path);
  if (!Error.empty()) ReportError(Error);
}

void TInFilesThread::ReportPath(const AnsiString& Path) {
  FPath = Path;
  FHasPath = true;
}

void TInFilesThread::Report(std::function<void()> Call, size_t Weight) {
  if (FHasPath) {
    FReports.push_back([this, P = FPath] { OnSearchingIn(P); });
    FHasPath = false;
  }
  FReports.push_back(std::move(Call));
  FWeight += Weight;
  // Batches go over when large, and often enough for the progress to move.
  if (FWeight >= 1024 || GetTickCount() - FLastFlush >= 100) FlushReports();
}

void TInFilesThread::ReportError(const AnsiString& Message) {
  Report([this, Message] { OnSearchError(Message); }, 1);
}

void TInFilesThread::FlushReports() {
  if (FHasPath) {
    FReports.push_back([this, P = FPath] { OnSearchingIn(P); });
    FHasPath = false;
  }
  FLastFlush = GetTickCount();
  if (FReports.empty()) return;
  std::vector<std::function<void()>> Batch;
  Batch.swap(FReports);
  FWeight = 0;
  Synchronize([&Batch] {
    for (const auto& Call : Batch) Call();
  });
}

void TInFilesThread::Sync(const std::function<void()>& Call) {
  FlushReports();
  Synchronize(Call);
}

// ---- TFindInFilesThread

TFindInFilesThread::TFindInFilesThread() = default;
TFindInFilesThread::~TFindInFilesThread() = default;

void TFindInFilesThread::SearchFile(const AnsiString& Name) {
  if (Terminated()) return;
  const bool All = Settings.Has(TInFilesOption::ProcessAll);
  if (!NeedsDocument()) {
    if (!FScan) FScan = std::make_unique<TInFilesScan>(Matcher, All, *this);
    FScan->Add(Name, true);
    TakeScanned(false);
    return;
  }
  TakeScanned(true);
  if (!LoadFile(Name)) return;
  ReportPath(Name);
  TFileHits Hits;
  try {
    if (IsOpenDocument) {
      const bool Hidden = !Settings.Has(TInFilesOption::SearchHidden);
      ScanText(DocumentLines.Text(), Matcher, Scratch, All, this, Hidden ? &DocumentLines.Hidden : nullptr, Hits);
    } else {
      ScanText(File.Text(), Matcher, Scratch, All, this, nullptr, Hits);
    }
  } catch (const std::exception& E) {
    ReportError(E.what());
    return;
  }
  ReportHits(Name, std::move(Hits));
}

void TFindInFilesThread::ReportInOrder(const AnsiString& Path, const AnsiString& Error) {
  if (FScan) FScan->Add(Path, false, Error);
  else TInFilesThread::ReportInOrder(Path, Error);
}

void TFindInFilesThread::TakeScanned(bool Wait) {
  if (!FScan) return;
  FScan->Take(Wait, [this](TInFilesScan::TEntry& E) {
    TInFilesThread::ReportInOrder(E.Path, E.Error);
    if (E.IsFile && E.Error.empty()) ReportHits(E.Path, std::move(E.Hits));
  });
}

void TFindInFilesThread::ReportHits(const AnsiString& Name, TFileHits&& Hits) {
  if (Hits.Hits.empty()) return;
  const size_t Weight = Hits.Hits.size();
  Report(
      [this, Name, H = std::make_shared<TFileHits>(std::move(Hits))] {
        for (const TFileHits::THit& Hit : H->Hits) {
          if (Terminated()) return;
          OnTextFound(Name, H->Texts[size_t(Hit.Text)], Hit.X, Hit.Line, Hit.Length);
        }
      },
      Weight);
}

void TFindInFilesThread::FilesDone() {
  if (!Terminated()) TakeScanned(true);
  FScan.reset();
}

void TFindInFilesThread::DropFiles() { FScan.reset(); }

// ---- TReplaceInFilesThread

TReplaceInFilesThread::TReplaceInFilesThread() {
  // A file open in an editor is changed there, never behind the editor's back on disk.
  FLooksUpDocuments = true;
}

void TReplaceInFilesThread::Execute() {
  NoMorePrompts = false;
  TInFilesThread::Execute();
}

void TReplaceInFilesThread::SearchFile(const AnsiString& Name) {
  if (Terminated()) return;
  // A link that leads out of the searched folder is not written through: its target is no file
  // of the tree the user chose.
  FWriteName = Name;
  if (!FRoot.empty() && IsLink(Name)) {
    if (!InsideRoot(Name)) {
      ReportError(Format("%s is a link to a file outside the searched folder; it was not changed", {Name}));
      return;
    }
    FWriteName = RealPath(Name);
  }
  TFileClaim Claim(Name, *this);
  if (!Claim.Held()) return;
  Replaced = false;
  FGiveUp = false;
  if (!LoadFile(Name)) return;
  if (ReadOnly) return;
  if (IsOpenDocument) Lines = std::move(DocumentLines);
  else Lines.Assign(File.Text());
  ReportPath(Name);
  MatchX = MatchY = MatchLength = 0;
  FFrom = 0;
  bool Complete = true;
  try {
    const bool All = Settings.Has(TInFilesOption::ProcessAll);
    for (bool Found = FindNext(); Found; Found = FindNext()) {
      if (Terminated()) break;
      Sync([this] { ReplaceFound(); });
      if (FGiveUp || !All) break;
    }
  } catch (const std::exception& E) {
    Complete = false;
    ReportError(E.what());
  }
  if (!Replaced) return;
  // A closed file is written once, at its end, and only when its run was not stopped on the way.
  bool Saved = IsOpenDocument;
  if (!IsOpenDocument && Complete && !Terminated()) Saved = WriteBack();
  Sync([&] { OnFileReplaced(Name, IsOpenDocument ? Document.Get() : nullptr, Saved); });
}

bool TReplaceInFilesThread::FindNext() {
  const bool Hidden = !Settings.Has(TInFilesOption::SearchHidden);
  for (; MatchY < Lines.Count(); ++MatchY, FFrom = 0) {
    if (Terminated()) return false;
    if (Hidden && Lines.IsHidden(MatchY)) continue;
    const AnsiString& Line = Lines.Lines[size_t(MatchY)];
    size_t Pos, Length;
    if (FFrom <= Line.size() && Matcher.FindInLine(Line, FFrom, Scratch, Pos, Length)) {
      MatchX = Integer(Pos) + 1;
      MatchLength = Integer(Length);
      MatchLine = Line;
      return true;
    }
  }
  return false;
}

void TReplaceInFilesThread::ReplaceFound() {
  const AnsiString& With = Settings.ReplaceWith;
  OnTextFound(FileName, MatchLine, MatchX, MatchY + 1, Integer(With.size()));
  bool DoReplace = true;
  if (Settings.Has(TInFilesOption::PromptOnReplace) && !NoMorePrompts && OnPromptReplace) {
    bool Found = IsOpenDocument;
    OnPromptReplace(FileName, MatchLine, With, MatchX, MatchY + 1, MatchLength, Document, DoReplace, NoMorePrompts,
                    Found);
    // The prompt shows the file in an editor and may open it: from then on the file is changed
    // there (no replacement was made before the first prompt of a file).
    IsOpenDocument = Found && Document;
  }
  const size_t At = size_t(MatchX - 1);
  if (DoReplace && OnReplaceText) {
    if (IsOpenDocument && Document->GetLine(MatchY) != Lines.Lines[size_t(MatchY)]) {
      // Typed into since it was read: the match may no longer be where it was found.
      FGiveUp = true;
      OnSearchError(Format("%s was changed in its editor during the replace; its other matches were left", {FileName}));
      return;
    }
    OnReplaceText(FileName, MatchLine, With, MatchX, MatchY + 1, MatchLength, IsOpenDocument ? Document.Get() : nullptr,
                  Lines);
    Replaced = true;
    FFrom = At + With.size();
  } else {
    FFrom = At + size_t(MatchLength);
  }
  // After an empty match the search steps over one character, so it cannot stay in place.
  if (MatchLength == 0) FFrom = NextCharStart(Lines.Lines[size_t(MatchY)], FFrom);
}

bool TReplaceInFilesThread::WriteBack() {
  AnsiString Computer, User;
  if (IsFileOwnedByOther(FileName, Computer, User)) {
    Sync([&] { ReportFileOwnership(FileName, Computer, User, RT_Workspace::eFileOwnershipWarningLevel_Message); });
    return false;
  }
  AnsiString NewBytes, Why;
  if (!File.Encode(Lines.Text(), NewBytes, &Why)) {
    ReportError(Format("%s was not rewritten: %s", {FileName, Why}));
    return false;
  }
  if (NewBytes == File.Bytes) return true;
  bool Changed = false;
  const bool Written = UpdateFileLocked(FWriteName, [&](AnsiString& Content, bool Exists) {
    if (!Exists || Content != File.Bytes) {
      Changed = true;
      return false;
    }
    Content = NewBytes;
    return true;
  });
  if (Changed) ReportError(Format("%s was changed on disk after it was read; it was not rewritten", {FileName}));
  else if (!Written) ReportError(Format("Cannot write file \"%s\". %s", {FileName, FileErrorText(errno)}));
  return Written;
}

// ---- TFileClaim

TFileClaim::TFileClaim(const AnsiString& FileName, const TThread& Owner) : FKey(ClaimKey(FileName)) {
  TClaims& C = Claims();
  std::unique_lock L(C.Lock);
  if (C.Held.contains(FKey)) {
    ++C.Waiting;
    C.Changed.notify_all();
    C.Changed.wait(L, [&] { return !C.Held.contains(FKey) || Owner.Terminated(); });
    --C.Waiting;
  }
  FHeld = !C.Held.contains(FKey);
  if (FHeld) C.Held.insert(FKey);
}

TFileClaim::~TFileClaim() {
  if (!FHeld) return;
  TClaims& C = Claims();
  {
    std::lock_guard G(C.Lock);
    C.Held.erase(FKey);
  }
  C.Changed.notify_all();
}

void TFileClaim::WakeWaiters() {
  std::lock_guard G(Claims().Lock);
  Claims().Changed.notify_all();
}

Integer TFileClaim::Waiting() {
  std::lock_guard G(Claims().Lock);
  return Claims().Waiting;
}

}  // namespace qw
