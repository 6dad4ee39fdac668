/*
 * Takes file names apart, rebuilds them and matches them against wildcard masks. Everything works
 * on the text alone, except that ExpandFileName asks for the current directory; no function checks
 * that a file exists. The extraction functions cut at the last delimiter, and ExtractRelativePath
 * builds on them. For masks, MatchesFileMask folds letter case in both strings, CompileMask turns
 * the mask into tokens, and MatchFrom walks tokens and name together, calling itself where a star
 * can end in several places.
 */
#include "base/Paths.h"

#include <unistd.h>

#include <vector>

#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

namespace {

size_t LastDelim(std::string_view S) { return S.find_last_of(PathDelimiters); }
size_t FirstDelim(std::string_view S, size_t From = 0) { return S.find_first_of(PathDelimiters, From); }

}  // namespace

// Keeps the delimiter, so this result followed by ExtractFileName gives the whole name back:
// "a/b.txt" splits into "a/" and "b.txt".
AnsiString ExtractFilePath(std::string_view FileName) {
  const size_t I = LastDelim(FileName);
  return I == std::string_view::npos ? AnsiString() : AnsiString(FileName.substr(0, I + 1));
}

AnsiString ExtractFileDir(std::string_view FileName) {
  size_t I = LastDelim(FileName);
  if (I == std::string_view::npos) return AnsiString();
  // "a/b" -> "a", "/a" -> "/", "a//b" -> "a//" (a doubled delimiter stays whole)
  if (I > 0 && !IsPathDelimiterChar(FileName[I - 1])) return AnsiString(FileName.substr(0, I));
  return AnsiString(FileName.substr(0, I + 1));
}

AnsiString ExtractFileName(std::string_view FileName) {
  const size_t I = LastDelim(FileName);
  return AnsiString(I == std::string_view::npos ? FileName : FileName.substr(I + 1));
}

AnsiString ExtractFileExt(std::string_view FileName) {
  // Searching for dots and delimiters together makes a dot count only in the last part:
  // "dir.d/file" stops at the slash and has no extension.
  const size_t I = FileName.find_last_of("./\\");
  if (I == std::string_view::npos || FileName[I] != '.') return AnsiString();
  return AnsiString(FileName.substr(I));
}

AnsiString ExtractFileDrive(std::string_view) { return AnsiString(); }

AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  size_t I = FileName.find_last_of("./\\");
  // Without an extension the new one goes at the end. Extension brings its own dot, and an empty
  // one strips the old: "x.tar.gz" with ".zip" gives "x.tar.zip".
  if (I == std::string_view::npos || FileName[I] != '.') I = FileName.size();
  return AnsiString(FileName.substr(0, I)) + AnsiString(Extension);
}

AnsiString IncludeTrailingPathDelimiter(std::string_view Path) {
  AnsiString Out(Path);
  // An empty path becomes a lone delimiter, which is the root.
  if (Out.empty() || !IsPathDelimiterChar(Out.back())) Out += PathDelim;
  return Out;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view Path) {
  AnsiString Out(Path);
  // A path of one character is kept, so the root does not turn into an empty path. Only one
  // delimiter is removed.
  if (Out.size() > 1 && IsPathDelimiterChar(Out.back())) Out.pop_back();
  return Out;
}

bool IsPathDelimiter(std::string_view S, Integer Index) {
  // Index counts from 1. Testing it before the cast keeps zero and negative values from becoming
  // huge unsigned ones.
  return Index >= 1 && size_t(Index) <= S.size() && IsPathDelimiterChar(S[Index - 1]);
}

AnsiString ExpandFileName(std::string_view FileName) {
  if (FileName.empty()) return AnsiString();
  AnsiString Full;
  if (!IsPathDelimiterChar(FileName[0])) {
    char Buf[4096];
    if (getcwd(Buf, sizeof Buf)) Full = Buf;
    Full += PathDelim;
  }
  Full += FileName;
  // The parts are views into Full, which must stay unchanged until Out is built. "/a/./b/../c/"
  // leaves a and c and gives "/a/c/".
  std::vector<std::string_view> Parts;
  std::string_view Rest(Full);
  const bool TrailingDelim = Full.size() > 1 && IsPathDelimiterChar(Full.back());
  while (!Rest.empty()) {
    const size_t I = FirstDelim(Rest);
    std::string_view Part = Rest.substr(0, I);
    Rest = I == std::string_view::npos ? std::string_view() : Rest.substr(I + 1);
    if (Part.empty() || Part == ".") continue;
    if (Part == "..") {
      // At the root there is nothing to go up from, so "/../a" gives "/a".
      if (!Parts.empty()) Parts.pop_back();
      continue;
    }
    Parts.push_back(Part);
  }
  AnsiString Out;
  for (std::string_view Part : Parts) {
    Out += PathDelim;
    Out += Part;
  }
  if (Out.empty() || TrailingDelim) Out += PathDelim;
  return Out;
}

// The last part of BaseName counts as a file, not a directory: from "/a/b/c.txt" to "/a/d/e.txt"
// only "a" is shared, which gives "../d/e.txt". Parts are compared with letter case.
AnsiString ExtractRelativePath(std::string_view BaseName, std::string_view DestName) {
  const AnsiString BasePath = ExtractFilePath(BaseName);
  const AnsiString DestPath = ExtractFilePath(DestName);
  auto Split = [](std::string_view Path) {
    std::vector<std::string_view> Parts;
    while (!Path.empty()) {
      const size_t I = FirstDelim(Path);
      // Skips the empty parts that a leading or doubled delimiter makes.
      if (I != 0) Parts.push_back(Path.substr(0, I));
      if (I == std::string_view::npos) break;
      Path.remove_prefix(I + 1);
    }
    return Parts;
  };
  const auto B = Split(BasePath), D = Split(DestPath);
  size_t Common = 0;
  while (Common < B.size() && Common < D.size() && B[Common] == D[Common]) ++Common;
  AnsiString Out;
  for (size_t I = Common; I < B.size(); ++I) Out += "../";
  for (size_t I = Common; I < D.size(); ++I) {
    Out += D[I];
    Out += PathDelim;
  }
  return Out + ExtractFileName(DestName);
}

// ---- Masks -----------------------------------------------------------------------------------

namespace {

// Star takes any run of characters; DosStar, a star before a dot, stops at the last dot at the
// latest. Qm takes one character or, before a dot or the end, none. Dot also matches the end of
// the name.
enum class TMaskOp : Byte { Char, Star, DosStar, Qm, Dot };

struct TMaskToken {
  TMaskOp Op;
  char32_t C;
};

// The code points of a name with letter case folded away; a malformed byte stands for itself
// (above the code point range, so it equals nothing else).
std::vector<char32_t> FoldedCodePoints(std::string_view Text) {
  const AnsiString Folded = AnsiLowerCase(AnsiUpperCase(Text));
  std::vector<char32_t> Out;
  for (size_t I = 0; I < Folded.size();) {
    const size_t Start = I;
    const char32_t C = DecodeUtf8(Folded, I);
    Out.push_back(C == Utf8Invalid ? 0x110000 + (unsigned char)Folded[Start] : C);
  }
  return Out;
}

std::vector<TMaskToken> CompileMask(std::string_view Mask) {
  const std::vector<char32_t> Cs = FoldedCodePoints(Mask);
  std::vector<TMaskToken> Tokens;
  for (size_t I = 0; I < Cs.size(); ++I) {
    const char32_t C = Cs[I];
    if (C == '*') {
      // A star before a dot cannot take the name's last dot: "*.txt" ends at the extension.
      const TMaskOp Op = I + 1 < Cs.size() && Cs[I + 1] == '.' ? TMaskOp::DosStar : TMaskOp::Star;
      // A star right behind a plain Star adds nothing and is dropped: "a**b" compiles to a, Star,
      // b.
      if (Tokens.empty() || Tokens.back().Op != TMaskOp::Star) Tokens.push_back({Op, 0});
    } else if (C == '?') {
      Tokens.push_back({TMaskOp::Qm, 0});
    } else if (C == '.' && (I + 1 == Cs.size() || Cs[I + 1] == '*' || Cs[I + 1] == '?')) {
      // Lets "a.*" match plain "a". A dot before other characters, as in "*.txt", must really be
      // there.
      Tokens.push_back({TMaskOp::Dot, 0});
    } else {
      Tokens.push_back({TMaskOp::Char, C});
    }
  }
  return Tokens;
}

// True when the tokens from Mi on match the whole rest of the name from Ni on.
bool MatchFrom(const std::vector<TMaskToken>& M, size_t Mi, const std::vector<char32_t>& N, size_t Ni) {
  while (Mi < M.size()) {
    const TMaskToken& T = M[Mi];
    switch (T.Op) {
      case TMaskOp::Star:
        if (Mi + 1 == M.size()) return true;
        for (size_t K = Ni; K <= N.size(); ++K)
          if (MatchFrom(M, Mi + 1, N, K)) return true;
        return false;
      case TMaskOp::DosStar: {
        // Without a dot in the rest the limit is its end. This makes "*." match "readme" but not
        // "a.b", where the star must stop at index 1 and "b" is left over.
        size_t Limit = N.size();
        for (size_t K = N.size(); K > Ni; --K)
          if (N[K - 1] == '.') {
            Limit = K - 1;
            break;
          }
        for (size_t K = Ni; K <= Limit; ++K)
          if (MatchFrom(M, Mi + 1, N, K)) return true;
        return false;
      }
      case TMaskOp::Qm:
        if (Ni == N.size() || N[Ni] == '.') {
          // Before a '.' or at the end the run of '?' gives up what it cannot match.
          while (Mi < M.size() && M[Mi].Op == TMaskOp::Qm) ++Mi;
          continue;
        }
        ++Ni;
        break;
      case TMaskOp::Dot:
        if (Ni == N.size()) break;  // the end of the name stands for the dot
        if (N[Ni] != '.') return false;
        ++Ni;
        break;
      case TMaskOp::Char:
        if (Ni == N.size() || N[Ni] != T.C) return false;
        ++Ni;
        break;
    }
    ++Mi;
  }
  // Characters left over mean no match: "abc" does not match "abcd".
  return Ni == N.size();
}

}  // namespace

bool MatchesFileMask(std::string_view Name, std::string_view Mask) {
  // Both masks accept every name, even one without a dot, so nothing needs compiling.
  if (Mask == "*.*" || Mask == "*") return true;
  return MatchFrom(CompileMask(Mask), 0, FoldedCodePoints(Name), 0);
}

}  // namespace qw
