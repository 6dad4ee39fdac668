// Numbered calls made in forked children, so that a call that ends its process (a signal, a
// sanitizer's report, no answer in time) is reported by its number and the calls after it still
// run, in a new child. A child may begin and end as a run does (AtChildStart, AtChildEnd), so that
// what its calls left behind is torn down there and a fault while it is shows too.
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
  /// lines the child wrote to standard error (a sanitizer's report). AtEnd: the child ended after
  /// its calls, while it tore down what they left; Call to Last are the calls of that child (one
  /// when a child of that call alone ended so).
  struct TDeath {
    size_t Call;
    std::string How;
    std::string Report;
    size_t Last = Call;
    bool AtEnd = false;
  };
  /// Makes call I in a child and answers a letter that says how it ended.
  using TCall = std::function<char(size_t I)>;

  /// Children write their standard error into files in Scratch; each call has Seconds to answer.
  TForkedCalls(std::string Scratch, unsigned Seconds) : FScratch(std::move(Scratch)), FSeconds(Seconds) {}

  /// What each child does before its first call (nothing by default): a child that ends there
  /// is blamed on that call.
  void AtChildStart(std::function<void()> Begin) { FAtStart = std::move(Begin); }
  /// What each child does after its last call, before it ends (nothing by default). A child that
  /// ends with a fault there has its calls made again, one child each, to name the call whose
  /// leftovers fault.
  void AtChildEnd(std::function<void()> End) { FAtEnd = std::move(End); }

  /// Makes calls 0 to Count - 1, in chunks of Chunk calls per child, Workers children at a time.
  void Run(size_t Count, const TCall& Call, size_t Workers, size_t Chunk);

  const std::vector<TDeath>& Deaths() const { return FDeaths; }
  /// How many calls answered each letter.
  const std::map<char, size_t>& Outcomes() const { return FOutcomes; }
  /// The letter each call answered; '\0' for a call that ended its child.
  const std::vector<char>& Letters() const { return FLetters; }

private:
  struct TChunk {
    size_t From, To;
    long Retry = -1;  // a call made again alone after its child ended at its end (FRetries)
  };
  /// A child that ended at its end, whose calls are being made again one child each.
  struct TRetry {
    TDeath Death;
    size_t Left;
    bool Found = false;
  };
  struct TChild;
  TChild Start(const TChunk& Chunk, const TCall& Call);
  bool Read(TChild& C);
  void Finish(TChild& C);

  std::string FScratch;
  unsigned FSeconds;
  std::function<void()> FAtStart, FAtEnd;
  std::vector<TChunk> FQueue;  // chunks not started, the next last
  std::vector<TRetry> FRetries;
  std::vector<TDeath> FDeaths;
  std::map<char, size_t> FOutcomes;
  std::vector<char> FLetters;
};

}  // namespace qw::test
