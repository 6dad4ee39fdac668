// Deterministic inputs for robustness tests of the parsers of outside text: random bytes, and
// real texts mutated by the shared mutations (support/Mutate.h) with boundary numbers and pieces of
// the parser's own syntax. A fixed seed makes every run read the same inputs;
// for a deeper search by hand, QW_FUZZ_SEED changes the seed and QW_FUZZ_SCALE multiplies the
// number of inputs of every corpus (and the time budget of every fuzz test, Mutate.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Mutate.h"

namespace qw::test {

class TFuzzInputs {
public:
  explicit TFuzzInputs(std::uint32_t Seed = 20261213) : FGen(Seed + FuzzEnvNumber("QW_FUZZ_SEED", 0)) {}

  /// A number from 0 to N - 1 (0 when N is 0).
  size_t Below(size_t N) { return N ? std::uniform_int_distribution<size_t>(0, N - 1)(FGen) : 0; }
  bool OneIn(size_t N) { return Below(N) == 0; }

  /// Up to MaxLength bytes of any value.
  std::string RandomBytes(size_t MaxLength) {
    std::string S(Below(MaxLength + 1), '\0');
    for (char& C : S) C = char(Below(256));
    return S;
  }

  /// Up to MaxLength characters drawn from Alphabet.
  std::string RandomText(std::string_view Alphabet, size_t MaxLength) {
    std::string S(Below(MaxLength + 1), '\0');
    for (char& C : S) C = Alphabet[Below(Alphabet.size())];
    return S;
  }

  /// Seed with one to four mutations; Pieces are fragments of the syntax the parser reads.
  std::string Mutate(std::string_view Seed, const std::vector<std::string_view>& Pieces = {}) {
    static constexpr std::string_view Boundaries[] = {
        "0",          "-1",         "2147483647",          "-2147483648",          "2147483648",
        "4294967295", "4294967296", "9223372036854775807", "-9223372036854775808", "99999999999999999999999",
        "1e308",      "1e-400",     "$FFFFFFFF",           "0x7FFFFFFF",           " ",
        "\r\n",       "\t"};
    std::vector<std::string_view> Tokens(Pieces);
    Tokens.insert(Tokens.end(), std::begin(Boundaries), std::end(Boundaries));
    std::string S(Seed);
    for (size_t N = 1 + Below(4); N > 0; --N) MutateOnce(FGen, S, Tokens);
    return S;
  }

  /// Mutated seeds and random bytes, Count in all, the seeds unchanged among them.
  std::vector<std::string> Corpus(std::initializer_list<std::string_view> Seeds, size_t Count,
                                  const std::vector<std::string_view>& Pieces = {}, size_t MaxRandom = 200) {
    std::vector<std::string> Out(Seeds.begin(), Seeds.end());
    Count *= FuzzEnvNumber("QW_FUZZ_SCALE", 1);
    while (Out.size() < Count) {
      if (OneIn(5)) Out.push_back(RandomBytes(MaxRandom));
      else Out.push_back(Mutate(*(Seeds.begin() + Below(Seeds.size())), Pieces));
    }
    return Out;
  }

private:
  std::mt19937 FGen;
};

/// The plain definition of a wildcard match, to check the fast matchers against: "*" takes any
/// run, "?" one character; letters compare without case unless CaseSensitive.
inline bool ReferenceWildcardMatch(std::string_view Mask, std::string_view Text, bool CaseSensitive) {
  auto Up = [](char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; };
  // Matches[I][J]: the mask from I on matches the text from J on.
  std::vector<std::vector<char>> Matches(Mask.size() + 1, std::vector<char>(Text.size() + 1, 0));
  Matches[Mask.size()][Text.size()] = 1;
  for (size_t I = Mask.size(); I-- > 0;)
    for (size_t J = Text.size() + 1; J-- > 0;) {
      const char M = Mask[I];
      if (M == '*') Matches[I][J] = Matches[I + 1][J] || (J < Text.size() && Matches[I][J + 1]);
      else if (J < Text.size() && (M == '?' || (CaseSensitive ? M == Text[J] : Up(M) == Up(Text[J]))))
        Matches[I][J] = Matches[I + 1][J + 1];
    }
  return Matches[0][0];
}

/// Milliseconds since construction, to bound the time one input may take.
class TStopwatch {
public:
  double Milliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
  }

private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

}  // namespace qw::test
