// A helper program the base tests start as a child process. The first argument picks what it
// does; see each mode below.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "base/AtomicFile.h"
#include "base/FileHandles.h"
#include "base/NamedObjects.h"
#include "base/ProfileStrings.h"
#include "base/Registry.h"

using namespace qw;

namespace {

// Blocks until standard input reaches its end.
void WaitForInputEnd() {
  char Buf[256];
  while (read(0, Buf, sizeof Buf) > 0) {}
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string Mode = argv[1];
  if (Mode == "args") {  // each further argument, NUL-terminated, on standard output
    for (int I = 2; I < argc; ++I) fwrite(argv[I], 1, strlen(argv[I]) + 1, stdout);
    return 0;
  }
  if (Mode == "exit") {  // exit <code>: one line on each output, then that exit code
    printf("to out\n");
    fprintf(stderr, "to err\n");
    return atoi(argv[2]);
  }
  if (Mode == "env") {  // env <name>: the variable's value, or "<unset>"
    const char* V = getenv(argv[2]);
    printf("%s", V ? V : "<unset>");
    return 0;
  }
  if (Mode == "pwd") {
    char Buf[4096];
    printf("%s", getcwd(Buf, sizeof Buf) ? Buf : "");
    return 0;
  }
  if (Mode == "cat") {  // standard input to standard output
    char Buf[4096];
    ssize_t N;
    while ((N = read(0, Buf, sizeof Buf)) > 0)
      if (write(1, Buf, size_t(N)) != N) return 1;
    return 0;
  }
  if (Mode == "sleep") {  // sleep <seconds>
    sleep(unsigned(atoi(argv[2])));
    return 0;
  }
  if (Mode == "spawn-sleep") {  // a grandchild that sleeps; prints its id, then sleeps too
    const pid_t Pid = fork();
    if (Pid == 0) {
      sleep(unsigned(atoi(argv[2])));
      _exit(0);
    }
    printf("%d\n", int(Pid));
    fflush(stdout);
    sleep(unsigned(atoi(argv[2])));
    return 0;
  }
  if (Mode == "open") {  // open <file> <mode>: "ok" and hold it until input ends, or "busy"
    const int Fd = FileOpen(argv[2], Cardinal(strtoul(argv[3], nullptr, 0)));
    printf("%s\n", Fd >= 0 ? "ok" : errno == EBUSY ? "busy" : "error");
    fflush(stdout);
    if (Fd < 0) return 1;
    WaitForInputEnd();
    return 0;
  }
  if (Mode == "event-set") {  // event-set <name>: opens the event and sets it
    auto Event = TNamedEvent::Open(argv[2]);
    if (!Event) return 1;
    Event->SetEvent();
    return 0;
  }
  if (Mode == "shm-write") {  // shm-write <name> <text>: copies text into the block
    auto Block = TSharedMemory::Open(argv[2]);
    if (!Block || Block->Size() <= strlen(argv[3])) return 1;
    memcpy(Block->Memory(), argv[3], strlen(argv[3]) + 1);
    return 0;
  }
  if (Mode == "reg-write") {  // reg-write <count> <key>: Value0..n-1 under Software\<key>
    TRegistry Reg;
    if (!Reg.OpenKey(std::string("Software\\") + argv[3], true)) return 1;
    for (int I = 0; I < atoi(argv[2]); ++I) Reg.WriteInteger("Value" + std::to_string(I), I);
    return 0;
  }
  if (Mode == "ini-write") {  // ini-write <count> <section> <file>: Key0..n-1 into the section
    for (int I = 0; I < atoi(argv[2]); ++I)
      if (!WritePrivateProfileString(argv[3], ("Key" + std::to_string(I)).c_str(), std::to_string(I).c_str(), argv[4]))
        return 1;
    return 0;
  }
  if (Mode == "write-killed") {  // write-killed <file>: killed by the file-size limit half way through a write
    const rlimit NoCore{0, 0}, Small{4096, 4096};
    setrlimit(RLIMIT_CORE, &NoCore);
    setrlimit(RLIMIT_FSIZE, &Small);
    signal(SIGXFSZ, SIG_DFL);
    WriteFileAtomic(argv[2], std::string(65536, 'x'));
    return 1;
  }
  if (Mode == "write-as") {  // write-as <uid> <file> <text>: writes as that user; "ok" or why not
    const auto Id = uid_t(atoi(argv[2]));
    if (setgroups(0, nullptr) != 0 || setgid(gid_t(Id)) != 0 || setuid(Id) != 0) return 2;
    const bool Ok = WriteFileAtomic(argv[3], argv[4]);
    printf("%s\n", Ok ? "ok" : FileErrorText(errno).c_str());
    return 0;
  }
  if (Mode == "record") {  // record <file> <args...>: the arguments, NUL-terminated, at once
    const std::string Temp = std::string(argv[2]) + ".part";
    FILE* F = fopen(Temp.c_str(), "wb");
    if (!F) return 1;
    for (int I = 3; I < argc; ++I) fwrite(argv[I], 1, strlen(argv[I]) + 1, F);
    fclose(F);
    return rename(Temp.c_str(), argv[2]) == 0 ? 0 : 1;
  }
  return 100;
}
