// A named pipe for the tests of readers that must refuse one rather than wait for a writer, with a
// watchdog: a reader still waiting on the pipe after a time limit gets its writer (which writes
// nothing and goes), so that a reader that waits fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qw::test {

class TNamedPipe {
public:
  /// Makes the pipe at Path (whose folder is the caller's to remove).
  explicit TNamedPipe(std::string Path) : FPath(std::move(Path)) { FMade = ::mkfifo(FPath.c_str(), 0600) == 0; }
  const std::string& Path() const { return FPath; }
  bool Made() const { return FMade; }

  /// Runs Read; answers whether it ended by itself within Seconds, never waiting on the pipe.
  bool EndsWithoutWaiting(const std::function<void()>& Read, int Seconds = 10) {
    std::mutex Lock;
    std::condition_variable Ended;
    bool Done = false;
    std::atomic<bool> Released{false};
    std::thread Watchdog([&] {
      std::unique_lock Hold(Lock);
      if (Ended.wait_for(Hold, std::chrono::seconds(Seconds), [&] { return Done; })) return;
      Released = true;
      // A writer that comes and goes ends the reader's wait for one, and then its read.
      while (!Done) {
        Hold.unlock();
        const int Fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd >= 0) ::close(Fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Hold.lock();
      }
    });
    auto Stop = [&] {
      {
        std::lock_guard Hold(Lock);
        Done = true;
      }
      Ended.notify_all();
      Watchdog.join();
    };
    try {
      Read();
    } catch (...) {
      Stop();
      throw;
    }
    Stop();
    return !Released;
  }

private:
  std::string FPath;
  bool FMade = false;
};

}  // namespace qw::test
