#include "editor/InFilesThread.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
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
#include "base/Strings.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "editor/InFilesDocument.h"
#include "server/FileOwnership.h"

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

/// A line the search gave up on (an expression too costly for it): the rest of the file is searched.
AnsiString LineError(const AnsiString& FileName, Integer Line, const AnsiString& Reason) {
  return Format("Cannot search line %d of file \"%s\". %s", {Line, FileName, Reason});
}

AnsiString FolderError(const AnsiString& Folder, int Err) {
  return Format("Cannot read folder \"%s\". %s", {Folder, FileErrorText(Err)});
}

/// Closes a file when it goes.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

}  // namespace

/// A folder of the walk, open while the walk is in it or a file of it waits to be searched.
class TOpenFolder {
public:
  explicit TOpenFolder(int AFd) : Fd(AFd) {}
  ~TOpenFolder() { close(Fd); }
  TOpenFolder(const TOpenFolder&) = delete;
  TOpenFolder& operator=(const TOpenFolder&) = delete;
  const int Fd;
};

int OpenFileToSearch(const AnsiString& FileName, const TInFilesPlace& Place) {
  constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  TFd F{Place.Folder ? openat(Place.Folder->Fd, Place.Name.c_str(), Flags) : open(FileName.c_str(), Flags)};
  struct stat S;
  if (F.Fd < 0 || fstat(F.Fd, &S) != 0) return -1;
  if (!S_ISREG(S.st_mode)) {
    errno = S_ISDIR(S.st_mode) ? EISDIR : ENOTREGULAR;
    return -1;
  }
  return std::exchange(F.Fd, -1);
}

// ---- The helpers that read and search files beside the walk

class TInFilesScan {
public:
  /// A file to search, or a report in walk order (a folder entered, an error).
  struct TEntry {
    AnsiString Path;
    TInFilesPlace Place;
    AnsiString Error;
    bool IsFile = false;
    bool Done = false;
    TFileHits Hits;
  };

  /// Each helper reads into MemoryLimit divided by their number.
  TInFilesScan(const TInFilesMatcher& Matcher, bool All, Int64 MemoryLimit, const TThread& Owner)
      : FMatcher(Matcher),
        FAll(All),
        FOwner(Owner),
        FHelperCount(std::max(1u, std::thread::hardware_concurrency())),
        FBufferBytes(size_t(std::max<Int64>(MemoryLimit, 0)) / FHelperCount) {}
  ~TInFilesScan() {
    {
      std::lock_guard G(FLock);
      FStop = true;
    }
    FWork.notify_all();
    for (std::thread& T : FHelpers) T.join();
  }

  void Add(const AnsiString& Path, bool IsFile, const AnsiString& Error = {}, const TInFilesPlace& Place = {}) {
    auto E = std::make_unique<TEntry>();
    E->Path = Path;
    E->Place = Place;
    E->Error = Error;
    E->IsFile = IsFile;
    E->Done = !IsFile;
    {
      std::lock_guard G(FLock);
      FEntries.push_back(std::move(E));
    }
    if (IsFile && FHelpers.empty()) {
      // Every core reads and searches; the walking thread mostly waits on the file system.
      for (unsigned I = 0; I < FHelperCount; ++I) FHelpers.emplace_back([this] { Help(); });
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
    std::unique_ptr<TInFilesBuffer> Buffer;
    std::unique_lock L(FLock);
    for (;;) {
      FWork.wait(L, [&] { return FStop || Claimable(); });
      if (FStop) return;
      TEntry* E = FEntries[FNext++ - FFront].get();
      L.unlock();
      try {
        if (!Buffer) Buffer = std::make_unique<TInFilesBuffer>(FBufferBytes);
        Search(*E, *Buffer, Scratch);
      } catch (const std::exception& X) {
        E->Error = X.what();
      }
      L.lock();
      E->Done = true;
      FDone.notify_all();
    }
  }

  void Search(TEntry& E, TInFilesBuffer& Buffer, TInFilesMatcher::TScratch& Scratch) {
    if (FOwner.Terminated()) return;
    const TFd F{OpenFileToSearch(E.Path, E.Place)};
    if (F.Fd < 0) E.Error = ReadError(E.Path, errno);
    else if (!ScanFile(F.Fd, Buffer, FMatcher, Scratch, FAll, &FOwner, E.Hits)) E.Error = ReadError(E.Path, errno);
  }

  const TInFilesMatcher& FMatcher;
  const bool FAll;
  const TThread& FOwner;
  const unsigned FHelperCount;
  const size_t FBufferBytes;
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
    FVisited.clear();
    for (Integer I = 0; I < Targets.Count() && !Terminated(); ++I) {
      FRoot.clear();
      if (Settings.Target == cTargetDirectories) SearchFolder(Targets[I], Settings.Has(TInFilesOption::Recursively));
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

void TInFilesThread::SearchFolder(const AnsiString& PathArg, bool Recurse) {
  if (Terminated()) return;
  AnsiString Path = PathArg;
  if (!Path.empty() && Path.back() != PathDelim && DirectoryExists(Path)) Path += PathDelim;
  AnsiString Folder = ExtractFilePath(Path), Mask = ExtractFileName(Path);
  if (Folder.empty()) Folder = IncludeTrailingPathDelimiter(GetCurrentDir());
  if (Mask.empty()) Mask = "*.*";
  FileName = Folder;
  const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) {
    // A folder that is not there holds nothing to find.
    if (errno != ENOENT) ReportInOrder(Folder, FolderError(Folder, errno));
    return;
  }
  if (FRoot.empty()) FRoot = RealPath(Folder);
  WalkFolder(std::make_shared<TOpenFolder>(Fd), Folder, Mask, Recurse);
}

void TInFilesThread::WalkFolder(const std::shared_ptr<TOpenFolder>& Folder, const AnsiString& Path,
                                const AnsiString& Mask, bool Recurse) {
  const int Fd = Folder->Fd;
  // A link back to a folder seen before would lead the walk round in circles.
  struct stat Id;
  if (fstat(Fd, &Id) != 0 || !FVisited.insert({UInt64(Id.st_dev), UInt64(Id.st_ino)}).second) return;
  FileName = Path;
  std::vector<AnsiString> Files, Folders;
  const int ListFd = dup(Fd);
  DIR* D = ListFd >= 0 ? fdopendir(ListFd) : nullptr;
  if (!D) {
    const int Err = errno;
    if (ListFd >= 0) close(ListFd);
    ReportInOrder(Path, FolderError(Path, Err));
    return;
  }
  while (const dirent* E = readdir(D)) {
    const std::string_view Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    // The folder's listing tells most entries' kind; a link counts as what it leads to (a broken
    // one as a file, which then cannot be read).
    mode_t Mode = E->d_type == DT_REG ? S_IFREG : E->d_type == DT_DIR ? S_IFDIR : 0;
    bool Link = false;
    if (!Mode) {
      struct stat Own, Target;
      if (fstatat(Fd, E->d_name, &Own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      Link = S_ISLNK(Own.st_mode);
      Mode = (Link && fstatat(Fd, E->d_name, &Target, 0) == 0 ? Target : Own).st_mode;
    }
    if (S_ISDIR(Mode)) {
      // A linked folder is walked only when it lies inside the searched folder.
      if (Recurse && (!Link || InsideRoot(Path + AnsiString(Name)))) Folders.emplace_back(Name);
    } else if ((S_ISREG(Mode) || S_ISLNK(Mode)) && MatchesFileMask(Name, Mask)) {
      // Only files: pipes, sockets and devices are no text to search (and may never end).
      Files.emplace_back(Name);
    }
  }
  closedir(D);
  ReportInOrder(Path, {});
  auto ByName = [](const AnsiString& A, const AnsiString& B) {
    const int C = AnsiCompareText(A, B);
    return C != 0 ? C < 0 : A < B;
  };
  std::sort(Files.begin(), Files.end(), ByName);
  std::sort(Folders.begin(), Folders.end(), ByName);
  for (const AnsiString& Name : Files) {
    if (Terminated()) return;
    // A path too long to be opened by is opened in its folder.
    const AnsiString File = Path + Name;
    SearchFile(File, File.size() < PATH_MAX ? TInFilesPlace{} : TInFilesPlace{Folder, Name});
  }
  for (const AnsiString& Name : Folders) {
    if (Terminated()) return;
    const AnsiString SubPath = Path + Name + PathDelim;
    const int Sub = openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Sub < 0) ReportInOrder(SubPath, FolderError(SubPath, errno));
    else WalkFolder(std::make_shared<TOpenFolder>(Sub), SubPath, Mask, Recurse);
  }
}

bool TInFilesThread::InsideRoot(const AnsiString& Path) const {
  const AnsiString Real = RealPath(Path);
  return !Real.empty() && !FRoot.empty() && Real.starts_with(FRoot);
}

bool TInFilesThread::FindDocument(const AnsiString& Name) {
  FileName = Name;
  IsOpenDocument = false;
  ReadOnly = false;
  DocumentLines.Clear();
  if (!NeedsDocument()) return true;
  try {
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
  } catch (const std::exception& E) {
    ErrorMessage = E.what();
    ReportError(ErrorMessage);
    return false;
  }
  return true;
}

bool TInFilesThread::LoadFile(const AnsiString& Name) {
  if (!FindDocument(Name)) return false;
  if (IsOpenDocument) return true;
  try {
    if (!File.Read(Name)) throw EFOpenError(ReadError(Name, errno));
    ReadOnly = (FileGetAttr(Name) & faReadOnly) != 0;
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

void TFindInFilesThread::SearchFile(const AnsiString& Name, const TInFilesPlace& Place) {
  if (Terminated()) return;
  const bool All = Settings.Has(TInFilesOption::ProcessAll);
  if (!NeedsDocument()) {
    if (!FScan) FScan = std::make_unique<TInFilesScan>(Matcher, All, Settings.MemoryLimit, *this);
    FScan->Add(Name, true, {}, Place);
    TakeScanned(false);
    return;
  }
  TakeScanned(true);
  if (!FindDocument(Name)) return;
  ReportPath(Name);
  TFileHits Hits;
  try {
    if (IsOpenDocument) {
      const bool Hidden = !Settings.Has(TInFilesOption::SearchHidden);
      ScanText(DocumentLines.Text(), Matcher, Scratch, All, this, Hidden ? &DocumentLines.Hidden : nullptr, Hits);
    } else {
      const TFd F{OpenFileToSearch(Name, Place)};
      if (!FBuffer) FBuffer = std::make_unique<TInFilesBuffer>(size_t(std::max<Int64>(Settings.MemoryLimit, 0)));
      if (F.Fd < 0 || !ScanFile(F.Fd, *FBuffer, Matcher, Scratch, All, this, Hits)) {
        ReportError(ReadError(Name, errno));
        return;
      }
    }
  } catch (const std::exception& E) {
    ReportError(E.what());
    return;
  }
  ReportHits(Name, std::move(Hits), &OnTextFound);
}

void TFindInFilesThread::ReportInOrder(const AnsiString& Path, const AnsiString& Error) {
  if (FScan) FScan->Add(Path, false, Error);
  else TInFilesThread::ReportInOrder(Path, Error);
}

void TFindInFilesThread::TakeScanned(bool Wait) {
  if (!FScan) return;
  FScan->Take(Wait, [this](TInFilesScan::TEntry& E) {
    TInFilesThread::ReportInOrder(E.Path, E.Error);
    if (E.IsFile && E.Error.empty()) ReportHits(E.Path, std::move(E.Hits), &OnTextFound);
  });
}

void TInFilesThread::ReportHits(const AnsiString& Name, TFileHits&& Hits, const TTextFoundEvent* Found) {
  if (Hits.Empty()) return;
  const size_t Weight = Hits.Hits.size();
  Report(
      [this, Name, Found, H = std::make_shared<TFileHits>(std::move(Hits))] {
        for (const TFileHits::THit& Hit : H->Hits) {
          if (Terminated()) return;
          switch (Hit.Kind) {
            case TFileHits::fhMatch: (*Found)(Name, H->Texts[size_t(Hit.Text)], Hit.X, Hit.Line, Hit.Length); break;
            case TFileHits::fhMore: OnMoreFound(Name, Hit.X, Hit.Line, Hit.Length); break;
            case TFileHits::fhLineError: OnSearchError(LineError(Name, Hit.Line, H->Texts[size_t(Hit.Text)])); break;
          }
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

void TReplaceInFilesThread::SearchFile(const AnsiString& Name, const TInFilesPlace&) {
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
  if (ReadOnly) {
    // Its matches stay, and are listed as found.
    ReportPath(Name);
    TFileHits Kept;
    const bool Hidden = IsOpenDocument && !Settings.Has(TInFilesOption::SearchHidden);
    const AnsiString DocumentText = IsOpenDocument ? DocumentLines.Text() : AnsiString();
    ScanText(IsOpenDocument ? std::string_view(DocumentText) : File.Text(), Matcher, Scratch,
             Settings.Has(TInFilesOption::ProcessAll), this, Hidden ? &DocumentLines.Hidden : nullptr, Kept);
    if (Kept.Empty()) return;
    ReportError(Format("%s is read-only; its matches were not replaced", {Name}));
    ReportHits(Name, std::move(Kept), &OnTextKept);
    return;
  }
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
    bool Found;
    try {
      Found = FFrom <= Line.size() && Matcher.FindInLine(Line, FFrom, Scratch, Pos, Length);
    } catch (const EInFilesMatchLimit& E) {
      // The engine gave up on this line: the others are still searched.
      ReportError(LineError(FileName, MatchY + 1, E.Message));
      continue;
    }
    if (Found) {
      MatchX = Integer(Pos) + 1;
      MatchLength = Integer(Length);
      MatchLine = ShownLineText(Line, Pos, Length);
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
