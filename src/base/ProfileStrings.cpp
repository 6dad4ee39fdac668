/*
 * Reads and edits INI files with the rules of the system's profile routines, working on a file as
 * a list of text lines. Readers go through WithLines, which keeps the parsed lines of each file in
 * a cache and reloads them when the file's identity changes. Writers go through EditFile, which
 * takes the content afresh under a lock and passes its lines to an edit function, so comments and
 * unrelated lines stay in place. Both sides interpret lines with Classify and find their place
 * with FindSection and FindKey.
 */
#include "base/ProfileStrings.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <unordered_set>

#include "base/AtomicFile.h"
#include "base/Paths.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "base/TextFile.h"

namespace qw {

namespace {

enum class TLineKind : Byte { Blank, Comment, Section, Entry };

// One line of an INI file as the profile routines see it.
struct TLine {
  // Name and Value are views into the classified line, so they are valid only while that line is
  // unchanged.
  TLineKind Kind;
  std::string_view Name;   // the section's name or the entry's key
  std::string_view Value;  // the entry's value, unquoted
};

std::string_view TrimView(std::string_view S) {
  const size_t First = S.find_first_not_of(" \t");
  if (First == std::string_view::npos) return {};
  return S.substr(First, S.find_last_not_of(" \t") - First + 1);
}

TLine Classify(std::string_view Raw) {
  const std::string_view S = TrimView(Raw);
  if (S.empty()) return {TLineKind::Blank, {}, {}};
  if (S[0] == ';') return {TLineKind::Comment, {}, {}};
  if (std::string_view Name; ProfileSectionLine(S, Name)) return {TLineKind::Section, Name, {}};
  const size_t Eq = S.find('=');
  // A line without '=' is an entry too: the whole line is its key and the value is empty.
  if (Eq == std::string_view::npos) return {TLineKind::Entry, S, {}};
  std::string_view Value = TrimView(S.substr(Eq + 1));
  // One pair of matching quotes is removed, which lets a value keep blanks at its ends. The size
  // test leaves a single quote character alone.
  if (Value.size() >= 2 && (Value[0] == '"' || Value[0] == '\'') && Value.back() == Value[0])
    Value = Value.substr(1, Value.size() - 2);
  return {TLineKind::Entry, TrimView(S.substr(0, Eq)), Value};
}

// The lines of a section's body: [First, Last) after its header; First == npos when missing.
struct TSpan {
  // Header is the index of the section line itself. For a header at 4 and the next one at 9, the
  // span is First 5, Last 9.
  size_t Header = std::string::npos, First = std::string::npos, Last = std::string::npos;
  bool Found() const { return Header != std::string::npos; }
};

TSpan FindSection(const std::vector<AnsiString>& Lines, std::string_view Section) {
  TSpan Span;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const TLine L = Classify(Lines[I]);
    if (L.Kind != TLineKind::Section) continue;
    // The next header of any name ends the span, so when a section name occurs twice, only its
    // first occurrence is used.
    if (Span.Found()) {
      Span.Last = I;
      return Span;
    }
    if (AnsiSameText(L.Name, Section)) Span = {I, I + 1, Lines.size()};
  }
  return Span;
}

size_t FindKey(const std::vector<AnsiString>& Lines, const TSpan& Span, std::string_view Key) {
  for (size_t I = Span.First; Span.Found() && I < Span.Last; ++I) {
    const TLine L = Classify(Lines[I]);
    // The first of several equal keys wins, for reading, replacing and deleting alike.
    if (L.Kind == TLineKind::Entry && AnsiSameText(L.Name, Key)) return I;
  }
  return std::string::npos;
}

// Readers share the parsed lines of each file until the file changes.
struct TCachedFile {
  TFileIdentity Identity;
  std::vector<AnsiString> Lines;
};

std::mutex CacheMutex;
std::map<AnsiString, TCachedFile> Cache;

template <class Fn>
auto WithLines(std::string_view FileName, Fn&& F) {
  const AnsiString Path = ProfileFileName(FileName);
  // The lock is held while F runs. F must therefore not call WithLines again, and must return
  // copies, not views into the cached lines.
  std::lock_guard<std::mutex> G(CacheMutex);
  TCachedFile& C = Cache[Path];
  const TFileIdentity Now = FileIdentity(Path);
  // A negative size drops the cached entry, and F then sees a file without lines.
  if (Now.Size < 0) {
    C = {};
  } else if (!(Now == C.Identity)) {
    AnsiString Bytes;
    // The stored identity comes from the read itself rather than from Now, so it belongs to the
    // bytes that were parsed.
    if (ReadFileContent(Path, Bytes, &C.Identity)) C.Lines = SplitLines(DecodeText(Bytes));
    else C = {};
  }
  return F(static_cast<const std::vector<AnsiString>&>(C.Lines));
}

bool HasLineBreak(std::string_view S) { return S.find_first_of("\r\n") != std::string_view::npos; }

// Edits the file's lines under the writers' lock. Edit answers whether it changed anything.
bool EditFile(std::string_view FileName, const std::function<bool(std::vector<AnsiString>& Lines)>& Edit) {
  const AnsiString Path = ProfileFileName(FileName);
  bool Unchanged = false;
  const bool Written = UpdateFileLocked(Path, [&](AnsiString& Content, bool) {
    TTextEncoding Encoding = teUtf8;
    std::vector<AnsiString> Lines = SplitLines(DecodeText(Content, &Encoding));
    // An edit that finds nothing to change cancels the write, but EditFile still reports success.
    if (!Edit(Lines)) {
      Unchanged = true;
      return false;
    }
    // The byte order mark is kept when the content had one.
    Content = JoinLines(Lines, Encoding == teUtf8Bom);
    return true;
  });
  return Written || Unchanged;
}

void AppendSection(std::vector<AnsiString>& Lines, std::string_view Section) {
  // Separates the new section from the text before it with a blank line, unless there is one
  // already or the file is empty.
  if (!Lines.empty() && Classify(Lines.back()).Kind != TLineKind::Blank) Lines.emplace_back();
  Lines.push_back("[" + AnsiString(Section) + "]");
}

// Where a new entry of the section goes: after its last line that is not blank.
size_t InsertionPoint(const std::vector<AnsiString>& Lines, const TSpan& Span) {
  // With a header at 0, entries at 1 and 2, a blank line at 3 and the next header at 4, this gives
  // 3, so the blank line stays between the sections.
  size_t At = Span.Last;
  while (At > Span.First && Classify(Lines[At - 1]).Kind == TLineKind::Blank) --At;
  return At;
}

}  // namespace

// Answers nullptr for usable text, else a phrase naming the fault. It rejects what would read back
// as something else, such as a line break that splits an entry in two.
const char* ProfileTextFault(TProfilePart Part, std::string_view Text) {
  switch (Part) {
    case TProfilePart::Section:
      if (HasLineBreak(Text)) return "a line break in the section name";
      if (Text.find(']') != std::string_view::npos) return "']' in the section name";
      return nullptr;
    case TProfilePart::Key: {
      // The starting character is tested on the trimmed key, because Classify ignores leading
      // blanks as well.
      const std::string_view T = TrimView(Text);
      if (HasLineBreak(Text)) return "a line break in the key";
      if (T.empty()) return "an empty key";
      if (Text.find('=') != std::string_view::npos) return "'=' in the key";
      if (T[0] == '[') return "'[' starting the key";
      if (T[0] == ';') return "';' starting the key";
      return nullptr;
    }
    case TProfilePart::Value: return HasLineBreak(Text) ? "a line break in the value" : nullptr;
  }
  return nullptr;
}

bool ProfileSectionLine(std::string_view Line, std::string_view& Name) {
  const std::string_view S = TrimView(Line);
  if (S.empty() || S[0] != '[') return false;
  const size_t Close = S.find(']');
  // Without a closing bracket the rest of the line is the name; text after the bracket is ignored,
  // so "[ A ] x" names A.
  Name = TrimView(S.substr(1, Close == std::string_view::npos ? S.npos : Close - 1));
  return true;
}

AnsiString ProfileFileName(std::string_view FileName) {
  // A bare name such as "a.ini" lies in the settings folder, while "./a.ini" is taken from the
  // current folder.
  if (FileName.find(PathDelim) == std::string_view::npos) return SettingsFolder() + AnsiString(FileName);
  return ExpandFileName(FileName);
}

AnsiString GetPrivateProfileString(std::string_view Section, std::string_view Key, std::string_view Default,
                                   std::string_view FileName) {
  return WithLines(FileName, [&](const std::vector<AnsiString>& Lines) {
    const size_t I = FindKey(Lines, FindSection(Lines, Section), Key);
    // Default is used only when the key is missing; a key with an empty value answers "". Trailing
    // blanks of Default are cut off.
    if (I == std::string::npos) return TrimRight(Default);
    return AnsiString(Classify(Lines[I]).Value);
  });
}

Integer GetPrivateProfileInt(std::string_view Section, std::string_view Key, Integer Default,
                             std::string_view FileName) {
  const AnsiString S = GetPrivateProfileString(Section, Key, "", FileName);
  size_t I = 0;
  const bool Negative = !S.empty() && S[0] == '-';
  if (Negative) ++I;
  // Without a leading digit, as in "", "abc" or "+5", the answer is Default. Text after the digits
  // is ignored, so "12abc" gives 12.
  if (I >= S.size() || S[I] < '0' || S[I] > '9') return Default;
  Int64 V = 0;
  // The cap after each digit keeps V from overflowing Int64 however many digits follow.
  for (; I < S.size() && S[I] >= '0' && S[I] <= '9'; ++I) V = std::min<Int64>(V * 10 + (S[I] - '0'), Int64(1) << 32);
  return Integer(Negative ? -V : V);
}

std::vector<AnsiString> GetPrivateProfileSectionNames(std::string_view FileName) {
  return WithLines(FileName, [&](const std::vector<AnsiString>& Lines) {
    std::vector<AnsiString> Names;
    std::unordered_set<AnsiString> Seen;  // folded, as names compare
    for (const AnsiString& Line : Lines) {
      const TLine L = Classify(Line);
      // Names that differ only in case are listed once, in the spelling and at the place of the
      // first.
      if (L.Kind == TLineKind::Section && Seen.insert(AnsiLowerCase(AnsiUpperCase(L.Name))).second)
        Names.emplace_back(L.Name);
    }
    return Names;
  });
}

std::vector<AnsiString> GetPrivateProfileKeyNames(std::string_view Section, std::string_view FileName) {
  return WithLines(FileName, [&](const std::vector<AnsiString>& Lines) {
    std::vector<AnsiString> Keys;
    const TSpan Span = FindSection(Lines, Section);
    for (size_t I = Span.First; Span.Found() && I < Span.Last; ++I) {
      const TLine L = Classify(Lines[I]);
      if (L.Kind == TLineKind::Entry) Keys.emplace_back(L.Name);
    }
    return Keys;
  });
}

std::vector<AnsiString> GetPrivateProfileSection(std::string_view Section, std::string_view FileName) {
  return WithLines(FileName, [&](const std::vector<AnsiString>& Lines) {
    std::vector<AnsiString> Entries;
    const TSpan Span = FindSection(Lines, Section);
    // Entries come back as whole trimmed lines, with any quotes around the value still there.
    for (size_t I = Span.First; Span.Found() && I < Span.Last; ++I)
      if (Classify(Lines[I]).Kind == TLineKind::Entry) Entries.emplace_back(TrimView(Lines[I]));
    return Entries;
  });
}

bool WritePrivateProfileString(const char* Section, const char* Key, const char* Value, std::string_view FileName) {
  if (!Section) return true;  // only asks to flush: nothing is held back
  // Faulty text is refused before the file is touched.
  if (ProfileTextFault(TProfilePart::Section, Section) || (Key && ProfileTextFault(TProfilePart::Key, Key)) ||
      (Value && ProfileTextFault(TProfilePart::Value, Value))) {
    errno = EINVAL;
    return false;
  }
  return EditFile(FileName, [&](std::vector<AnsiString>& Lines) {
    const TSpan Span = FindSection(Lines, Section);
    if (!Key) {  // the whole section goes
      if (!Span.Found()) return false;
      // Removes the header and everything up to the next one, including comments and blank lines.
      Lines.erase(Lines.begin() + Span.Header, Lines.begin() + Span.Last);
      return true;
    }
    const size_t I = FindKey(Lines, Span, Key);
    // A null Value deletes the key; when the key is missing there is nothing to write.
    if (!Value) {
      if (I == std::string::npos) return false;
      Lines.erase(Lines.begin() + I);
      return true;
    }
    if (I != std::string::npos) {
      // The new line is built completely before the assignment, since Name points into the line
      // being replaced.
      Lines[I] = AnsiString(Classify(Lines[I]).Name) + "=" + Value;  // the key keeps its spelling
    } else if (Span.Found()) {
      Lines.insert(Lines.begin() + InsertionPoint(Lines, Span), AnsiString(TrimView(Key)) + "=" + Value);
    } else {
      AppendSection(Lines, Section);
      Lines.push_back(AnsiString(TrimView(Key)) + "=" + Value);
    }
    return true;
  });
}

bool WritePrivateProfileSection(std::string_view Section, const std::vector<AnsiString>& Entries,
                                std::string_view FileName) {
  if (ProfileTextFault(TProfilePart::Section, Section)) {
    errno = EINVAL;
    return false;
  }
  // An entry that reads as a section header would end the section early and start another, so it
  // is refused like a line break.
  for (const AnsiString& E : Entries)
    if (HasLineBreak(E) || Classify(E).Kind == TLineKind::Section) {
      errno = EINVAL;
      return false;
    }
  return EditFile(FileName, [&](std::vector<AnsiString>& Lines) {
    TSpan Span = FindSection(Lines, Section);
    if (!Span.Found()) {
      AppendSection(Lines, Section);
      Lines.insert(Lines.end(), Entries.begin(), Entries.end());
      return true;
    }
    // The old body goes only up to its last line that is not blank, so the gap before the next
    // section survives. Comments within the body are replaced along with the entries.
    const size_t End = InsertionPoint(Lines, Span);
    Lines.erase(Lines.begin() + Span.First, Lines.begin() + End);
    Lines.insert(Lines.begin() + Span.First, Entries.begin(), Entries.end());
    return true;
  });
}

}  // namespace qw
