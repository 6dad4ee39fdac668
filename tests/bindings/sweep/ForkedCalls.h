// Numbered calls made in forked children, so that a call that ends its process (a signal, a
// sanitizer's report, no answer in time) is reported by its number and the calls after it still
// run, in a new child.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qw::test {

class TForkedCalls {
public:
  /// A call that ended its child: how (the signal, the exit code, the time bound) and the last
  /// lines the child wrote to standard error (a sanitizer's report).
  struct TDeath {
    size_t Call;
    std::string How;
    std::string Report;
  };
  /// Makes call I in a child and answers a letter that says how it ended.
  using TCall = std::function<char(size_t I)>;

  /// Children write their standard error into files in Scratch; each call has Seconds to answer.
  TForkedCalls(std::string Scratch, unsigned Seconds) : FScratch(std::move(Scratch)), FSeconds(Seconds) {}

  /// Makes calls 0 to Count - 1, in chunks of Chunk calls per child, Workers children at a time.
  void Run(size_t Count, const TCall& Call, size_t Workers, size_t Chunk);

  const std::vector<TDeath>& Deaths() const { return FDeaths; }
  /// How many calls answered each letter.
  const std::map<char, size_t>& Outcomes() const { return FOutcomes; }

private:
  struct TChild;
  TChild Start(size_t From, size_t To, const TCall& Call);
  bool Read(TChild& C);
  void Finish(TChild& C);

  std::string FScratch;
  unsigned FSeconds;
  std::vector<std::pair<size_t, size_t>> FQueue;  // chunks not started, the next last
  std::vector<TDeath> FDeaths;
  std::map<char, size_t> FOutcomes;
};

}  // namespace qw::test
