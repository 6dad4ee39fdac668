// Deterministic mutation fuzzing of the readers of outside input: from a valid seed, a fixed
// random sequence of damaged copies (flipped bits, boundary bytes, truncations, inserted runs,
// forged length fields, repeated slices, dictionary tokens), each fed to the reader under test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/Exceptions.h"

namespace qw::test {

/// Damages S once: a flipped bit, a boundary or any byte, a cut, an inserted run of boundary
/// bytes, a forged 32-bit length, a slice repeated up to 20,000 times, a removed range or one of
/// Tokens (pieces of the reader's own syntax, boundary numbers) spliced in.
inline void MutateOnce(std::mt19937& Gen, std::string& S, std::span<const std::string_view> Tokens) {
  auto Pick = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Gen); };
  auto At = [&] { return S.empty() ? 0 : std::size_t(Pick(0, int(S.size()) - 1)); };
  auto Gap = [&] { return std::size_t(Pick(0, int(S.size()))); };
  auto Boundary = [&] {
    static constexpr unsigned char Values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, 0x20, 0x0A};
    return char(Values[Pick(0, int(sizeof Values) - 1)]);
  };
  static constexpr std::uint32_t Lengths[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x10000000,
                                              0x0000FFFF, 0x00010000, 0x7FFF,     0xFFFFFFFE};
  switch (Pick(0, 9)) {
    case 0:
      if (!S.empty()) S[At()] ^= char(1 << Pick(0, 7));
      break;
    case 1:
      if (!S.empty()) S[At()] = Boundary();
      break;
    case 2: S.resize(Gap()); break;
    case 3: S.insert(Gap(), std::size_t(Pick(1, 64)), Boundary()); break;
    case 4:  // a forged length field, either byte order
      if (S.size() >= 4) {
        const std::uint32_t V = Lengths[Pick(0, 7)];
        const bool BigEndian = Pick(0, 1) == 1;
        const std::size_t P = std::size_t(Pick(0, int(S.size()) - 4));
        for (int I = 0; I < 4; ++I) S[P + std::size_t(I)] = char(V >> (8 * (BigEndian ? 3 - I : I)));
      }
      break;
    case 5: {  // a slice repeated many times: deep nesting, long runs
      if (S.empty()) break;
      std::size_t P = At(), L = std::min<std::size_t>(std::size_t(Pick(1, 4)), S.size() - P);
      std::string Slice = S.substr(P, L), Run;
      for (int I = Pick(1, 3) == 1 ? 20000 : Pick(2, 200); I > 0; --I) Run += Slice;
      S.insert(P, Run);
      break;
    }
    case 6:  // a range removed
      if (!S.empty()) S.erase(At(), std::size_t(Pick(1, 16)));
      break;
    case 7:
      if (!S.empty()) S[At()] = char(Pick(0, 255));
      break;
    default:
      if (!Tokens.empty()) S.insert(Gap(), Tokens[std::size_t(Pick(0, int(Tokens.size()) - 1))]);
      else if (!S.empty()) S[At()] = Boundary();
  }
}

class TMutator {
public:
  /// Tokens are spliced into text inputs (format specifiers, keywords, delimiters).
  explicit TMutator(std::string Seed, std::uint32_t RandomSeed = 20261213, std::vector<std::string> Tokens = {})
      : FSeed(std::move(Seed)),
        FTokens(std::move(Tokens)),
        FTokenViews(FTokens.begin(), FTokens.end()),
        FGen(RandomSeed) {}

  /// The next damaged copy of the seed: one to four mutations on top of each other.
  std::string Next() {
    std::string S = FSeed;
    for (int N = std::uniform_int_distribution<int>(1, 4)(FGen); N > 0; --N) MutateOnce(FGen, S, FTokenViews);
    return S;
  }

private:
  std::string FSeed;
  std::vector<std::string> FTokens;
  std::vector<std::string_view> FTokenViews;
  std::mt19937 FGen;
};

/// Prints a mutant so that a failure can be replayed.
inline std::string Escaped(std::string_view S) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Out;
  for (unsigned char C : S.substr(0, 256)) {
    if (C >= 0x20 && C < 0x7F && C != '\\') {
      Out += char(C);
    } else {
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    }
  }
  if (S.size() > 256) Out += "... (" + std::to_string(S.size()) + " bytes)";
  return Out;
}

/// What one input may take before a fuzz test calls it a hang: a runaway loop or a blow-up, not
/// slowness. Generous, because sanitizer builds on a loaded two-core machine run ten or more times
/// slower than a plain build (an 80 KB expression takes 0.2 s plain and 1.7 s there).
inline constexpr double FuzzInputLimitMs = 10000;

/// A whole number from the environment (the fuzz tests' knobs for a deeper search by hand), or
/// Default when the variable is unset or empty.
inline std::uint32_t FuzzEnvNumber(const char* Name, std::uint32_t Default) {
  const char* Value = std::getenv(Name);
  return Value && *Value ? std::uint32_t(std::strtoul(Value, nullptr, 10)) : Default;
}

/// The time a fuzz test spends on its inputs, counted from the test's start: past it the test
/// reads no further input and ends with those it has read. Its limit is its own CTest TIMEOUT of
/// 120 s (cmake/Quillwork.cmake), whatever limit ctest is given; the budget leaves room within it
/// for one more input of up to FuzzInputLimitMs and for the test's set-up and checks, on a
/// loaded machine under the sanitizers. Idle, every input is read well inside it. QW_FUZZ_SCALE
/// multiplies it as it multiplies the inputs (FuzzInputs.h).
inline constexpr double FuzzBudgetMs = 40000;

/// Called before each input of a fuzz test: whether the test has spent its budget
/// (FuzzBudgetMs), which it then says once on standard output with the number of inputs read.
inline bool FuzzBudgetSpent() {
  static const testing::TestInfo* Test = nullptr;
  static int Inputs = 0;
  static bool Said = false;
  const testing::TestInfo* Current = testing::UnitTest::GetInstance()->current_test_info();
  if (!Current) return false;
  if (Current != Test) {
    Test = Current;
    Inputs = 0;
    Said = false;
  }
  const auto Now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  const double Budget = FuzzBudgetMs * FuzzEnvNumber("QW_FUZZ_SCALE", 1);
  if (double(Now.count() - Current->result()->start_timestamp()) <= Budget) {
    ++Inputs;
    return false;
  }
  if (!Said)
    std::printf("[ fuzz     ] budget of %.0f s spent after %d inputs: the rest are left out\n", Budget / 1000, Inputs);
  Said = true;
  return true;
}

/// Feeds Count mutants of Seed to Read, fewer when the test's budget is spent (FuzzBudgetSpent). A mutant may be read or refused through the library's
/// exception family; any other exception (std::bad_alloc from a forged length among them) or a
/// read that takes longer than FuzzInputLimitMs (a hang, or work growing much faster than the
/// input) fails the test. Answers how many mutants were refused.
inline int FuzzReader(const TMutator& Mutator, int Count, const std::function<void(const std::string&)>& Read) {
  TMutator M = Mutator;
  int Refused = 0;
  for (int I = 0; I < Count && !FuzzBudgetSpent(); ++I) {
    std::string Input = M.Next();
    auto Start = std::chrono::steady_clock::now();
    try {
      Read(Input);
    } catch (const Exception&) {
      ++Refused;
    } catch (const std::exception& E) {
      ADD_FAILURE() << "mutant " << I << " raised " << typeid(E).name() << " (" << E.what() << "): " << Escaped(Input);
      return Refused;
    }
    auto Took = std::chrono::steady_clock::now() - Start;
    if (Took > std::chrono::duration<double, std::milli>(FuzzInputLimitMs)) {
      ADD_FAILURE() << "mutant " << I << " took " << std::chrono::duration_cast<std::chrono::milliseconds>(Took).count()
                    << " ms: " << Escaped(Input);
      return Refused;
    }
  }
  return Refused;
}

}  // namespace qw::test
