// Numbered calls in forked children: each child reports "S n" before call n and "D n x" after it
// (x the call's letter) on a pipe of its own, so that the parent knows the call a dead child was
// making.
#include "ForkedCalls.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/TestSupport.h"

namespace qw::test {

namespace {

/// Keeps a child within 2 GB more than it holds when it starts: a count of 2^31-1 that a list or
/// a buffer fills in would otherwise take the machine's memory. An address-sanitized child needs
/// its large reserved address space and is held by the sanitizer's own allocation limit instead.
void LimitMemory() {
#if !defined(__SANITIZE_ADDRESS__)
  long Pages = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld", &Pages) != 1) Pages = 0;
    std::fclose(F);
  }
  const rlim_t Limit = rlim_t(Pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
  const rlimit R{Limit, Limit};
  setrlimit(RLIMIT_AS, &R);
#endif
}

void Say(int Out, const std::string& Line) {
  const std::string Text = Line + "\n";
  if (write(Out, Text.data(), Text.size()) != ssize_t(Text.size())) _exit(3);
}

/// The last Lines lines of File.
std::string Tail(const std::string& File, size_t Lines) {
  const std::string Text = ReadFileText(File);
  size_t Start = Text.size();
  for (size_t N = 0; N <= Lines && Start > 0; ++N) {
    const size_t Break = Text.rfind('\n', Start - 1);
    if (Break == std::string::npos) return Text;
    Start = Break;
  }
  return Text.substr(Start);
}

}  // namespace

struct TForkedCalls::TChild {
  pid_t Pid = 0;
  int In = -1;
  TChunk Chunk{0, 0};
  size_t Next = 0;          // the first call not reported done
  long Started = -1;        // the call in progress
  std::string Buffer;
  std::string ErrorFile;
};

void TForkedCalls::Run(size_t Count, const TCall& Call, size_t Workers, size_t Chunk) {
  FLetters.assign(Count, '\0');
  for (size_t From = 0; From < Count; From += Chunk) FQueue.push_back({From, std::min(From + Chunk, Count)});
  std::reverse(FQueue.begin(), FQueue.end());
  std::vector<TChild> Running;
  while (!FQueue.empty() || !Running.empty()) {
    while (Running.size() < Workers && !FQueue.empty()) {
      const TChunk Next = FQueue.back();
      FQueue.pop_back();
      Running.push_back(Start(Next, Call));
    }
    std::vector<pollfd> Polls;
    for (const TChild& C : Running) Polls.push_back({C.In, POLLIN, 0});
    if (poll(Polls.data(), Polls.size(), -1) < 0) continue;
    for (size_t I = Running.size(); I-- > 0;)
      if (Polls[I].revents && !Read(Running[I])) {
        Finish(Running[I]);
        Running.erase(Running.begin() + long(I));
      }
  }
}

TForkedCalls::TChild TForkedCalls::Start(const TChunk& Chunk, const TCall& Call) {
  int Pipe[2];
  if (pipe(Pipe) != 0) std::abort();
  TChild C;
  C.In = Pipe[0];
  C.Chunk = Chunk;
  C.Next = Chunk.From;
  C.ErrorFile = FScratch + "/calls" + std::to_string(Chunk.From) + (Chunk.Retry >= 0 ? "again" : "") + ".err";
  std::fflush(nullptr);
  C.Pid = fork();
  if (C.Pid != 0) {
    close(Pipe[1]);
    return C;
  }
  // The child: what the calls print goes nowhere, what goes wrong into its file.
  close(Pipe[0]);
  const int Null = open("/dev/null", O_RDWR);
  dup2(Null, 0);
  dup2(Null, 1);
  dup2(open(C.ErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
  signal(SIGALRM, SIG_DFL);
  LimitMemory();
  if (FAtStart) {
    Say(Pipe[1], "S " + std::to_string(Chunk.From));
    alarm(FSeconds);
    FAtStart();
    alarm(0);
  }
  for (size_t I = Chunk.From; I < Chunk.To; ++I) {
    Say(Pipe[1], "S " + std::to_string(I));
    alarm(FSeconds);
    const char Outcome = Call(I);
    alarm(0);
    Say(Pipe[1], "D " + std::to_string(I) + " " + Outcome);
  }
  // What the calls left behind is torn down as at the end of a run; the process's own end (the
  // test program's) is the parent's business only.
  if (FAtEnd) {
    alarm(FSeconds);
    FAtEnd();
  }
  _exit(0);
}

bool TForkedCalls::Read(TChild& C) {
  char Bytes[4096];
  const ssize_t N = read(C.In, Bytes, sizeof Bytes);
  if (N <= 0) return false;
  C.Buffer.append(Bytes, size_t(N));
  for (size_t End; (End = C.Buffer.find('\n')) != std::string::npos; C.Buffer.erase(0, End + 1)) {
    const std::string Line = C.Buffer.substr(0, End);
    const size_t Number = std::stoul(Line.substr(2));
    if (Line[0] == 'S') {
      C.Started = long(Number);
    } else {
      if (C.Chunk.Retry < 0) {
        ++FOutcomes[Line.back()];
        FLetters[Number] = Line.back();
      }
      C.Started = -1;
      C.Next = Number + 1;
    }
  }
  return true;
}

void TForkedCalls::Finish(TChild& C) {
  close(C.In);
  int Status = 0;
  waitpid(C.Pid, &Status, 0);
  const TChunk& K = C.Chunk;
  const bool Sound = WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && C.Next == K.To;
  std::string How = WIFSIGNALED(Status) ? std::string(strsignal(WTERMSIG(Status)))
                                        : "exit code " + std::to_string(WEXITSTATUS(Status));
  if (WIFSIGNALED(Status) && WTERMSIG(Status) == SIGALRM) How = "no answer within " + std::to_string(FSeconds) + " s";
  if (K.Retry >= 0) {
    // A call made again alone: the one whose leftovers fault, or none of them (the calls together).
    TRetry& R = FRetries[size_t(K.Retry)];
    if (!Sound) {
      R.Found = true;
      FDeaths.push_back({K.From, How + (C.Next == K.To ? " as its child ended" : ""), Tail(C.ErrorFile, 40)});
      FDeaths.back().AtEnd = C.Next == K.To;
    }
    if (--R.Left == 0 && !R.Found) FDeaths.push_back(R.Death);
    return;
  }
  if (Sound) return;
  if (C.Next == K.To && C.Started < 0) {
    // The child ended after its calls, tearing down what they left.
    TDeath Death{K.From, How + " as its child ended", Tail(C.ErrorFile, 40), K.To - 1, true};
    if (K.To - K.From == 1) return FDeaths.push_back(std::move(Death));
    FRetries.push_back({std::move(Death), K.To - K.From});
    for (size_t I = K.From; I < K.To; ++I) FQueue.push_back({I, I + 1, long(FRetries.size() - 1)});
    return;
  }
  // The child ended inside a call: that call is the fault, and the rest of its chunk goes to a new
  // child. A child that ended between two calls blames the next.
  const size_t Culprit = C.Started >= 0 ? size_t(C.Started) : C.Next;
  if (Culprit < K.To) FDeaths.push_back({Culprit, How, Tail(C.ErrorFile, 40)});
  if (Culprit + 1 < K.To) FQueue.push_back({Culprit + 1, K.To});
}

}  // namespace qw::test
