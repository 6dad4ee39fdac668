// Find in files through a tree of 20,000 source files (about 200 MB, made here once) beside GNU
// grep and ripgrep on the same tree in the same run: a word (aim: at most "rg -n") and a regular
// expression (aim: at most "rg -n" of it); and a replace in 1,000 files, with the number of files
// it rewrote (only those holding the word). The references' output goes through a pipe and is
// counted, so they do all their work (grep stops at the first match when writing to /dev/null);
// the counts of all must agree. ripgrep is skipped when it is not installed. Then the large inputs: eight files of 400 MB (3.2 GB) searched
// with the peak resident memory beside their size, and a minified file (one line of 1 MB holding
// 2,000 matches) with the bytes of text its messages carry.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Threads.h"
#include "editor/FindReplInFiles.h"
#include "editor/InFilesThread.h"
#include "EditorBench.h"

namespace {

using namespace qw;
namespace fs = std::filesystem;

constexpr int kFolders = 20, kSubfolders = 10, kFilesPerPart = 100;  // 20,000 files
constexpr int kFileBytes = 10 * 1000;
constexpr const char* kWord = "FindMeHere";
constexpr const char* kExpression = "FindMe\\w+re";

/// The tree of source files, made on first use under the temporary folder and removed at exit.
struct TTree {
  fs::path Root;
  std::vector<fs::path> Files;
  long long Bytes = 0;

  TTree() {
    const char* Tmp = getenv("TMPDIR");
    std::string Template = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/qwbench.XXXXXX";
    Root = mkdtemp(Template.data());
    static const char* const Words[] = {
        "begin",  "end;", "if",    "then",   "else",  "Result",  ":=",        "Count",    "Index", "for",
        "to",     "do",   "while", "Sender", "Name",  "Value",   "procedure", "function", "var",   "Integer",
        "String", "(",    ")",     "+",      "1",     "Total",   "Item",      "List",     "Add",   "Free",
        "nil",    "not",  "and",   "or",     "Exit;", "Inc(I);", "// note",
    };
    std::mt19937 Random(20240607);
    std::uniform_int_distribution<int> Pick(0, int(std::size(Words)) - 1), Length(3, 9), Indent(0, 3), Hit(0, 299);
    for (int F = 0; F < kFolders; ++F)
      for (int S = 0; S < kSubfolders; ++S) {
        const fs::path Dir = Root / ("unit" + std::to_string(F)) / ("part" + std::to_string(S));
        fs::create_directories(Dir);
        for (int N = 0; N < kFilesPerPart; ++N) {
          std::string Text;
          while (int(Text.size()) < kFileBytes) {
            Text.append(size_t(2 * Indent(Random)), ' ');
            const int Count = Length(Random), At = Hit(Random) == 0 ? Count / 2 : -1;
            for (int W = 0; W < Count; ++W) {
              Text += W == At ? kWord : Words[Pick(Random)];
              Text += W + 1 < Count ? ' ' : '\n';
            }
          }
          Files.push_back(Dir / ("file" + std::to_string(N) + ".pas"));
          std::ofstream(Files.back(), std::ios::binary) << Text;
          Bytes += (long long)Text.size();
        }
      }
  }
  ~TTree() {
    std::error_code Ignored;
    fs::remove_all(Root, Ignored);
  }
};

TTree& Tree() {
  static TTree T;
  return T;
}

/// Runs a program with its output into a pipe and answers the number of lines it wrote.
long long RunCountingLines(std::vector<std::string> Args) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  const pid_t Pid = fork();
  if (Pid == 0) {
    dup2(Pipe[1], 1);
    close(Pipe[0]);
    close(Pipe[1]);
    std::vector<char*> Argv;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    execvp(Argv[0], Argv.data());
    _exit(127);
  }
  close(Pipe[1]);
  long long Lines = 0;
  char Buffer[1 << 16];
  for (ssize_t N; (N = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
    for (ssize_t I = 0; I < N; ++I) Lines += Buffer[I] == '\n';
  close(Pipe[0]);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  return Lines;
}

/// Runs a find or replace thread over Mask (recursively) to its end, the main thread taking
/// what it hands over; answers the matches reported.
long long RunThread(TInFilesThread* Thread, const std::string& Mask, const char* Text, bool RegExpr,
                    long long* Rewritten = nullptr, long long* ShownBytes = nullptr) {
  long long Hits = 0;
  bool Done = false;
  Thread->Settings.FileMask = QuoteRequestValue(Mask);
  Thread->Settings.TextToFind = Text;
  Thread->Settings.ReplaceWith = "FoundItHere";
  Thread->Settings.Options.Include(TInFilesOption::Recursively);
  Thread->Settings.Options.Include(TInFilesOption::CaseSensitive);
  if (RegExpr) Thread->Settings.Options.Include(TInFilesOption::RegExpr);
  Thread->OnTextFound = [&](const AnsiString&, const AnsiString& Shown, Integer, Integer, Integer) {
    ++Hits;
    if (ShownBytes) *ShownBytes += (long long)Shown.size();
  };
  Thread->OnMoreFound = [&](const AnsiString&, Integer, Integer, Integer Count) { Hits += Count; };

  Thread->OnSearchFinish = [&](IInFilesDocument*, bool) { Done = true; };
  if (auto* R = dynamic_cast<TReplaceInFilesThread*>(Thread)) {
    R->OnReplaceText = [](const AnsiString&, const AnsiString&, const AnsiString& With, Integer X, Integer Line,
                          Integer Length, IInFilesDocument*, TTextLines& Lines) {
      Lines.Lines[size_t(Line - 1)].replace(size_t(X - 1), size_t(Length), With);
    };
    R->OnFileReplaced = [Rewritten](const AnsiString&, IInFilesDocument*, bool Saved) {
      if (Saved && Rewritten) ++*Rewritten;
    };
  }
  Thread->Start();
  while (!Done || TInFilesThread::Active() > 0) CheckSynchronize(5);
  return Hits;
}

/// Runs a reference program over the tree, its arguments before the tree's folder.
void RunReference(benchmark::State& State, std::vector<std::string> Args) {
  Tree();  // made before the clock runs
  if (RunCountingLines({"sh", "-c", "command -v " + Args[0]}) != 1) {
    State.SkipWithError((Args[0] + " is not installed").c_str());
    return;
  }
  Args.push_back(Tree().Root.string());
  long long Lines = 0;
  for (auto _ : State) Lines = RunCountingLines(Args);
  State.counters["hits"] = double(Lines);
  State.counters["MB/s"] =
      benchmark::Counter(double(Tree().Bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GrepLiteral(benchmark::State& State) { RunReference(State, {"grep", "-rn", kWord}); }
void BM_RipgrepLiteral(benchmark::State& State) { RunReference(State, {"rg", "-n", kWord}); }
void BM_GrepRegExpr(benchmark::State& State) { RunReference(State, {"grep", "-rnP", kExpression}); }
void BM_RipgrepRegExpr(benchmark::State& State) { RunReference(State, {"rg", "-n", kExpression}); }

void BM_FindLiteral(benchmark::State& State) {
  Tree();  // made before the clock runs
  long long Hits = 0;
  for (auto _ : State) Hits = RunThread(NewThread<TFindInFilesThread>(), Tree().Root.string() + "/*.*", kWord, false);
  State.counters["hits"] = double(Hits);
  State.counters["MB/s"] =
      benchmark::Counter(double(Tree().Bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FindRegExpr(benchmark::State& State) {
  Tree();  // made before the clock runs
  long long Hits = 0;
  for (auto _ : State)
    Hits = RunThread(NewThread<TFindInFilesThread>(), Tree().Root.string() + "/*.*", kExpression, true);
  State.counters["hits"] = double(Hits);
  State.counters["MB/s"] =
      benchmark::Counter(double(Tree().Bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

/// Replaces the word in a fresh copy of 1,000 files of the tree each time.
void BM_Replace1000Files(benchmark::State& State) {
  const fs::path Copy = Tree().Root.string() + "-replace";
  long long Hits = 0, Rewritten = 0, Changed = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::error_code Ignored;
    fs::remove_all(Copy, Ignored);
    std::vector<std::pair<fs::path, TFileIdentity>> Before;
    for (int I = 0; I < 1000; ++I) {
      const fs::path To = Copy / Tree().Files[size_t(I)].lexically_relative(Tree().Root);
      fs::create_directories(To.parent_path());
      fs::copy_file(Tree().Files[size_t(I)], To);
      Before.emplace_back(To, FileIdentity(To.string()));
    }
    Rewritten = 0;
    State.ResumeTiming();
    Hits = RunThread(NewThread<TReplaceInFilesThread>(), Copy.string() + "/*.*", kWord, false, &Rewritten);
    State.PauseTiming();
    Changed = 0;
    for (const auto& [File, Id] : Before) Changed += !(FileIdentity(File.string()) == Id);
    State.ResumeTiming();
  }
  std::error_code Ignored;
  fs::remove_all(Copy, Ignored);
  State.counters["replaced"] = double(Hits);
  State.counters["files_rewritten"] = double(Rewritten);
  State.counters["files_changed_on_disk"] = double(Changed);
}

/// A folder of Count files of Megabytes each, made once under the temporary folder: lines of 100
/// bytes, every 1,000th holding the word.
struct TLargeFiles {
  fs::path Root;
  long long Bytes = 0;
  TLargeFiles(int Count, int Megabytes, const std::string& Name) {
    Root = fs::temp_directory_path() / Name;
    const long long Each = (long long)Megabytes << 20;
    bool Made = fs::exists(Root);
    for (int F = 0; Made && F < Count; ++F)
      Made = fs::exists(Root / ("large" + std::to_string(F) + ".txt")) &&
             (long long)fs::file_size(Root / ("large" + std::to_string(F) + ".txt")) == Each;
    Bytes = Each * Count;
    if (Made) return;
    fs::create_directories(Root);
    std::string Block;
    for (int L = 0; Block.size() + 100 <= (1 << 20); ++L) {
      std::string Line = L % 1000 == 999 ? std::string("x := ") + kWord + ";" : "y := 0;";
      Line.resize(99, ' ');
      Block += Line + "\n";
    }
    Block.resize(1 << 20, '\n');
    for (int F = 0; F < Count; ++F) {
      std::ofstream Out(Root / ("large" + std::to_string(F) + ".txt"), std::ios::binary);
      for (int M = 0; M < Megabytes; ++M) Out << Block;
    }
  }
};

/// Eight files of 400 MB: the time and the most memory held, beside the files' size.
void BM_FindInLargeFiles(benchmark::State& State) {
  static TLargeFiles Files(8, 400, "qwbench-large");
  long long Hits = 0;
  double Peak = 0;
  for (auto _ : State) {
    const size_t Before = bench::Resident();
    bench::PeakResidentSinceLast();
    Hits = RunThread(NewThread<TFindInFilesThread>(), Files.Root.string() + "/*.txt", kWord, false);
    Peak = double(bench::PeakResidentSinceLast() - Before);
  }
  State.counters["hits"] = double(Hits);
  State.counters["files_MB"] = double(Files.Bytes >> 20);
  State.counters["peak_MB"] = Peak / (1 << 20);
  State.counters["MB/s"] = benchmark::Counter(double(Files.Bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

/// A minified file, one line of 1 MB with 2,000 matches: what its messages carry, and the memory.
void BM_FindInMinifiedLine(benchmark::State& State) {
  const fs::path Dir = fs::temp_directory_path() / "qwbench-minified";
  fs::create_directories(Dir);
  {
    std::string Line;
    for (int I = 0; I < 2000; ++I) Line += std::string(kWord) + std::string(514, ';');
    std::ofstream(Dir / "min.js", std::ios::binary) << Line << "\n";
  }
  long long Hits = 0, Shown = 0;
  double Peak = 0;
  for (auto _ : State) {
    Shown = 0;
    const size_t Before = bench::Resident();
    bench::PeakResidentSinceLast();
    Hits = RunThread(NewThread<TFindInFilesThread>(), (Dir / "*.js").string(), kWord, false, nullptr, &Shown);
    Peak = double(bench::PeakResidentSinceLast() - Before);
  }
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  State.counters["hits"] = double(Hits);
  State.counters["message_bytes"] = double(Shown);
  State.counters["peak_MB"] = Peak / (1 << 20);
}

BENCHMARK(BM_GrepLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RipgrepLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FindLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_GrepRegExpr)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RipgrepRegExpr)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FindRegExpr)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Replace1000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindInLargeFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FindInMinifiedLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
