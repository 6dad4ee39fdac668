/*
 * Keeps a tree of named keys and typed values in memory and mirrors it to a line-based text file.
 * The read methods go through Read, which calls Refresh to parse the file again if its identity
 * has changed and then hands the looked-up node to a lambda. The modifying methods go through
 * Change, which parses the current file content, applies an operation to that fresh tree, formats
 * it back and adopts it as the cache once it is written. FMutex guards the cached tree and its
 * identity in both paths. Format and Parse are inverse walks over the same line grammar, so a
 * change to one needs its counterpart in the other.
 */
#include "base/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "base/Utf8.h"

namespace qw {

QW_CLASS_IMPL(ERegistryException, "Registry")

namespace {

// Binary search for the first key not ordered before Name, which is also where a new key of that
// name belongs. It relies on Keys being sorted by AnsiCompareText; a key inserted elsewhere could
// become unfindable.
auto KeyPosition(const std::vector<std::unique_ptr<TKeyNode>>& Keys, std::string_view Name) {
  return std::lower_bound(Keys.begin(), Keys.end(), Name,
                          [](const auto& K, std::string_view N) { return AnsiCompareText(K->Name, N) < 0; });
}

}  // namespace

// The pointer stays valid while siblings are added, because Keys holds the nodes through
// unique_ptr, but not after the key itself is removed.
TKeyNode* TKeyNode::Find(std::string_view Child) const {
  auto It = KeyPosition(Keys, Child);
  return It != Keys.end() && AnsiSameText((*It)->Name, Child) ? It->get() : nullptr;
}

TKeyNode& TKeyNode::FindOrAdd(std::string_view Child) {
  auto It = KeyPosition(Keys, Child);
  if (It != Keys.end() && AnsiSameText((*It)->Name, Child)) return **It;
  auto Node = std::make_unique<TKeyNode>();
  Node->Name = AnsiString(Child);
  // Inserting at the position the search gave keeps Keys sorted without a separate sort.
  return **Keys.insert(It, std::move(Node));
}

// A linear search, since Values keeps creation order. The pointer goes stale as soon as a value is
// added to or erased from this key.
TRegValue* TKeyNode::Value(std::string_view ValueName) {
  for (auto& [N, V] : Values)
    if (AnsiSameText(N, ValueName)) return &V;
  return nullptr;
}

std::unique_ptr<TKeyNode> TKeyNode::Clone(std::string_view NewName) const {
  auto Copy = std::make_unique<TKeyNode>();
  Copy->Name = AnsiString(NewName);
  Copy->Values = Values;
  // The sub-keys are already in order, so appending their clones keeps the copy sorted. The new
  // name applies to the top key alone; those below keep theirs.
  for (const auto& K : Keys) Copy->Keys.push_back(K->Clone(K->Name));
  return Copy;
}

namespace {

// The parts are views into Key, so its text must outlive them. Leading, doubled and trailing
// separators yield no part: "\A\\B\" gives "A" and "B", and an empty path gives an empty list,
// which stands for the root.
std::vector<std::string_view> SplitPath(std::string_view Key) {
  std::vector<std::string_view> Parts;
  while (!Key.empty()) {
    const size_t I = Key.find('\\');
    if (I != 0) Parts.push_back(Key.substr(0, I));
    if (I == std::string_view::npos) break;
    Key.remove_prefix(I + 1);
  }
  return Parts;
}

// The path of a key's parent and the key's own name ("" for the root).
std::pair<AnsiString, AnsiString> SplitLast(std::string_view Key) {
  const auto Parts = SplitPath(Key);
  std::pair<AnsiString, AnsiString> Out;
  // The parent path keeps a trailing separator, which SplitPath ignores later: "A\B\C" becomes
  // "A\B\" and "C", while "A" becomes "" and "A".
  for (size_t I = 0; I + 1 < Parts.size(); ++I) Out.first += AnsiString(Parts[I]) + "\\";
  if (!Parts.empty()) Out.second = AnsiString(Parts.back());
  return Out;
}

// An empty path answers the root itself; the first missing part ends the walk with nullptr.
TKeyNode* FindKey(TKeyNode& Root, std::string_view Key) {
  TKeyNode* Node = &Root;
  for (std::string_view Part : SplitPath(Key))
    if (!(Node = Node->Find(Part))) return nullptr;
  return Node;
}

// Keys nest at most this deep, as in the registry; deeper paths are refused, so that writing,
// copying and freeing a tree never recurses without bound.
constexpr size_t MaxKeyDepth = 512;

// Sets errno to EINVAL on refusal, so that a caller answering false has a reason to report.
// CreateKey and SetValue ask before changing anything, since Parse would drop such a key at the
// next read.
bool TooDeep(std::string_view Key) {
  if (SplitPath(Key).size() <= MaxKeyDepth) return false;
  errno = EINVAL;
  return true;
}

// How many levels a key spans with its sub-keys: 1 for a key without any.
size_t Height(const TKeyNode& Node) {
  size_t Below = 0;
  for (const auto& K : Node.Keys) Below = std::max(Below, Height(*K));
  return Below + 1;
}

// What names that compare equal ignoring case have in common.
AnsiString FoldedName(std::string_view Name) { return AnsiLowerCase(AnsiUpperCase(Name)); }

// Creates whatever parts are missing and does no depth check of its own, so callers bound the path
// first.
TKeyNode& MakeKey(TKeyNode& Root, std::string_view Key) {
  TKeyNode* Node = &Root;
  for (std::string_view Part : SplitPath(Key)) Node = &Node->FindOrAdd(Part);
  return *Node;
}

// ---- Text form -------------------------------------------------------------------------------

void AppendQuoted(AnsiString& Out, std::string_view S) {
  Out += '"';
  for (size_t I = 0; I < S.size();) {
    const unsigned char C = S[I];
    if (C >= 0x80) {
      const size_t Start = I;
      if (DecodeUtf8(S, I) != Utf8Invalid) {
        Out.append(S.substr(Start, I - Start));
        continue;
      }
      I = Start;
    }
    ++I;
    switch (C) {
      case '\\': Out += "\\\\"; break;
      case '"': Out += "\\\""; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        // Control bytes, DEL and stray bytes from 0x80 up end here. Escaping them keeps a line
        // break in the data from splitting the line that Parse reads.
        if (C < 0x20 || C >= 0x7F) {
          char Hex[5];
          std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
          Out += Hex;
        } else {
          Out += char(C);
        }
    }
  }
  Out += '"';
}

// Starts at the last byte, the most significant one: 2A 00 00 00 gives 42. More than 8 bytes would
// shift the upper ones out, so the callers check the size first.
UInt64 LittleEndian(std::string_view Bytes) {
  UInt64 V = 0;
  for (size_t I = Bytes.size(); I-- > 0;) V = V << 8 | (unsigned char)Bytes[I];
  return V;
}

void AppendHex(AnsiString& Out, std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (size_t I = 0; I < Bytes.size(); ++I) {
    if (I) Out += ',';
    Out += Digits[(unsigned char)Bytes[I] >> 4];
    Out += Digits[(unsigned char)Bytes[I] & 15];
  }
}

void AppendValue(AnsiString& Out, const AnsiString& Name, const TRegValue& V) {
  if (Name.empty()) Out += '@';
  else AppendQuoted(Out, Name);
  Out += '=';
  // A case that breaks instead of returning has data that its readable form could not reproduce.
  // It falls to the generic form after the switch, which keeps type and bytes exactly: a REG_DWORD
  // of the three bytes 01 02 03 is written as hex(4):01,02,03.
  switch (V.Type) {
    case REG_SZ: AppendQuoted(Out, V.Data); return;
    case REG_EXPAND_SZ:
      Out += "expand:";
      AppendQuoted(Out, V.Data);
      return;
    case REG_MULTI_SZ:
      // Each string must end in a NUL for the list form, because ParseData puts one after each.
      // This also guarantees that the find below succeeds, so End + 1 stays within Rest.
      if (V.Data.empty() || V.Data.back() == '\0') {
        Out += "multi:";
        std::string_view Rest(V.Data);
        // "one\0two\0" gives multi:"one","two". Empty data gives a bare multi:, whereas a list
        // holding one empty string gives multi:"".
        for (bool First = true; !Rest.empty(); First = false) {
          if (!First) Out += ',';
          const size_t End = Rest.find('\0');
          AppendQuoted(Out, Rest.substr(0, End));
          Rest.remove_prefix(End + 1);
        }
        return;
      }
      break;
    case REG_DWORD:
      if (V.Data.size() == 4) {
        Out += "dword:" + std::to_string(LittleEndian(V.Data));
        return;
      }
      break;
    case REG_QWORD:
      if (V.Data.size() == 8) {
        Out += "qword:" + std::to_string(LittleEndian(V.Data));
        return;
      }
      break;
    case REG_BINARY:
      Out += "hex:";
      AppendHex(Out, V.Data);
      return;
  }
  Out += "hex(" + std::to_string(V.Type) + "):";
  AppendHex(Out, V.Data);
}

void AppendKey(AnsiString& Out, const TKeyNode& Node, const AnsiString& Path, bool IsRoot) {
  // The root gets a heading only when it has values to put under it. Other keys are written even
  // when empty, or they would vanish at the next read.
  if (!IsRoot || !Node.Values.empty()) {
    // A path starting with a quote must be escaped too, because Parse takes a quote after the
    // bracket as the start of the quoted form. A ']' inside a path needs no escape, as the plain
    // form ends at the last character of the line.
    const bool Plain =
        std::none_of(Path.begin(), Path.end(), [](char C) { return (unsigned char)C < 0x20 || C == 0x7F; }) &&
        (Path.empty() || Path[0] != '"');
    Out += '[';
    if (Plain) Out += Path;
    else AppendQuoted(Out, Path);
    Out += "]\n";
    for (const auto& [Name, Value] : Node.Values) {
      AppendValue(Out, Name, Value);
      Out += '\n';
    }
    Out += '\n';
  }
  // Sub-keys come after the values, since a value line belongs to the nearest heading above it.
  // Children of the root get their bare name, without a leading separator.
  for (const auto& K : Node.Keys) AppendKey(Out, *K, IsRoot ? K->Name : Path + "\\" + K->Name, false);
}

// Reads one line of the text form; raises with file, line and column.
class TParser {
public:
  // Line and File are held as views and must outlive the parser.
  TParser(std::string_view Line, std::string_view File, int LineNo) : L(Line), FFile(File), FLineNo(LineNo) {}

  [[noreturn]] void Fail(const char* What) {
    // P counts from 0 and the reported column from 1.
    throw ERegistryException(::qw::Format("%s:%d:%d: %s", {AnsiString(FFile), FLineNo, Integer(P + 1), What}));
  }
  bool AtEnd() const { return P >= L.size(); }
  // Take and TakeWord move P only on a match, so the caller can try one alternative after another.
  bool Take(char C) {
    if (P < L.size() && L[P] == C) return ++P, true;
    return false;
  }
  bool TakeWord(std::string_view W) {
    if (L.substr(P, W.size()) == W) return P += W.size(), true;
    return false;
  }
  AnsiString Quoted() {
    if (!Take('"')) Fail("'\"' expected");
    AnsiString Out;
    // Bytes other than a quote or a backslash are taken as they are, including the unescaped UTF-8
    // that AppendQuoted writes.
    while (P < L.size() && L[P] != '"') {
      char C = L[P++];
      if (C != '\\') {
        Out += C;
        continue;
      }
      if (P >= L.size()) Fail("unfinished escape");
      switch (C = L[P++]) {
        case '\\':
        case '"': Out += C; break;
        case 'n': Out += '\n'; break;
        case 'r': Out += '\r'; break;
        case 't': Out += '\t'; break;
        case 'x': {
          int V = 0;
          // Exactly two digits are read, so a digit that follows belongs to the text: \x0A1 is a
          // line feed and then "1".
          for (int K = 0; K < 2; ++K) {
            const int D = P < L.size() ? HexDigit(L[P]) : -1;
            if (D < 0) Fail("two hexadecimal digits expected after \\x");
            V = V * 16 + D;
            ++P;
          }
          Out += char(V);
          break;
        }
        // P is already past the letter; stepping back makes the error point at it.
        default: --P; Fail("unknown escape");
      }
    }
    if (!Take('"')) Fail("closing '\"' missing");
    return Out;
  }
  UInt64 Number(UInt64 Max) {
    const size_t Start = P;
    UInt64 V = 0;
    while (P < L.size() && L[P] >= '0' && L[P] <= '9') {
      const UInt64 D = UInt64(L[P] - '0');
      // Tests before multiplying, so V never overflows. With Max 4294967295 and V 429496729, a
      // digit 5 passes, as (Max - 5) / 10 is 429496729, while a 6 gives 429496728 and fails. Max
      // must be at least 9, or Max - D would wrap around.
      if (V > (Max - D) / 10) Fail("number too large");
      V = V * 10 + D;
      ++P;
    }
    if (P == Start) Fail("number expected");
    return V;
  }
  AnsiString Bytes() {
    AnsiString Out;
    // No bytes at all is valid: it is how empty data is written. After a comma another byte must
    // follow, so "01," fails.
    if (AtEnd()) return Out;
    do {
      const int Hi = P < L.size() ? HexDigit(L[P]) : -1;
      const int Lo = P + 1 < L.size() ? HexDigit(L[P + 1]) : -1;
      if (Hi < 0 || Lo < 0) Fail("two hexadecimal digits expected");
      Out += char(Hi * 16 + Lo);
      P += 2;
    } while (Take(','));
    return Out;
  }
  void End() {
    if (!AtEnd()) Fail("unexpected text");
  }
  std::string_view Rest() const { return L.substr(P); }

private:
  static int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  }
  std::string_view L;
  // Index of the next unread byte of L; it may equal the length, which AtEnd reports.
  size_t P = 0;
  std::string_view FFile;
  int FLineNo;
};

// The inverse of LittleEndian: 42 with Size 4 gives 2A 00 00 00.
AnsiString LittleEndianBytes(UInt64 V, int Size) {
  AnsiString Out;
  for (int I = 0; I < Size; ++I, V >>= 8) Out += char(V & 0xFF);
  return Out;
}

TRegValue ParseData(TParser& T) {
  TRegValue V;
  if (T.TakeWord("expand:")) {
    V = {REG_EXPAND_SZ, T.Quoted()};
  } else if (T.TakeWord("multi:")) {
    V.Type = REG_MULTI_SZ;
    // Nothing after the prefix means an empty list; otherwise one quoted string is read per comma,
    // each closed by its NUL.
    if (!T.AtEnd()) do
        V.Data += T.Quoted() + '\0';
      while (T.Take(','));
  } else if (T.TakeWord("dword:")) {
    V = {REG_DWORD, LittleEndianBytes(T.Number(0xFFFFFFFFull), 4)};
  } else if (T.TakeWord("qword:")) {
    V = {REG_QWORD, LittleEndianBytes(T.Number(~0ull), 8)};
  } else if (T.TakeWord("hex(")) {
    // The number in brackets is kept as the type without checking it against the data, so values
    // of unknown type or unusual size survive a read and write.
    V.Type = Cardinal(T.Number(0xFFFFFFFFull));
    if (!T.Take(')') || !T.Take(':')) T.Fail("\"):\" expected");
    V.Data = T.Bytes();
  } else if (T.TakeWord("hex:")) {
    V = {REG_BINARY, T.Bytes()};
  } else {
    V = {REG_SZ, T.Quoted()};
  }
  // Rejects trailing text, so a malformed line raises an error instead of losing its tail at the
  // next write.
  T.End();
  return V;
}

}  // namespace

AnsiString TSettingsStore::Format(const TKeyNode& Root) {
  AnsiString Out = "; Quillwork settings\n\n";
  AppendKey(Out, Root, AnsiString(), true);
  return Out;
}

std::unique_ptr<TKeyNode> TSettingsStore::Parse(std::string_view Text, std::string_view FileName) {
  auto Root = std::make_unique<TKeyNode>();
  // The node that value lines currently go to; nullptr before the first heading and below a
  // refused one.
  TKeyNode* Current = nullptr;
  bool Refused = false;  // the values below a key nested too deep are read and dropped
  // Where each value of the keys read so far is, by its folded name.
  std::unordered_map<const TKeyNode*, std::unordered_map<AnsiString, size_t>> Positions;
  // Stays valid while Positions grows, since an unordered_map does not move its elements when it
  // rehashes.
  std::unordered_map<AnsiString, size_t>* CurrentPositions = nullptr;
  int LineNo = 0;
  while (!Text.empty()) {
    const size_t Eol = Text.find('\n');
    std::string_view Line = Text.substr(0, Eol);
    Text = Eol == std::string_view::npos ? std::string_view() : Text.substr(Eol + 1);
    ++LineNo;
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    if (Line.empty() || Line[0] == ';') continue;
    TParser T(Line, FileName, LineNo);
    if (T.Take('[')) {
      AnsiString Path;
      if (T.Rest().substr(0, 1) == "\"") {
        Path = T.Quoted();
        if (!T.Take(']')) T.Fail("']' expected");
        T.End();
      } else {
        if (Line.back() != ']') T.Fail("']' expected at the end of the line");
        // The line starts with '[' and ends with ']', so it has at least two characters; "[]"
        // leaves an empty path, the root.
        Path = AnsiString(Line.substr(1, Line.size() - 2));
      }
      Refused = TooDeep(Path);
      // A heading that repeats an earlier key finds the same node and the same positions, so the
      // two sections merge.
      Current = Refused ? nullptr : &MakeKey(*Root, Path);
      CurrentPositions = Refused ? nullptr : &Positions[Current];
      continue;
    }
    if (!Current && !Refused) T.Fail("a value before the first key");
    AnsiString Name = T.Take('@') ? AnsiString() : T.Quoted();
    if (!T.Take('=')) T.Fail("'=' expected");
    TRegValue V = ParseData(T);
    // The line has been parsed by now, so a syntax error below a refused key still raises.
    if (Refused) continue;
    // The index looks a name up without scanning Values for each line. For a repeated name the
    // last data wins, while the position and spelling of the first stay. The stored indexes hold
    // because Parse only appends to Values.
    const auto [At, Added] = CurrentPositions->try_emplace(FoldedName(Name), Current->Values.size());
    if (Added) Current->Values.emplace_back(std::move(Name), std::move(V));
    else Current->Values[At->second].second = std::move(V);
  }
  return Root;
}

// ---- The store -------------------------------------------------------------------------------

std::shared_ptr<TSettingsStore> TSettingsStore::Open(std::string_view FileName, bool ReadOnly) {
  static std::mutex Mutex;
  static std::map<std::pair<AnsiString, bool>, std::shared_ptr<TSettingsStore>> Stores;
  std::lock_guard<std::mutex> G(Mutex);
  // Expanding the name first lets different spellings that expand to the same path share one
  // store. The map holds its own reference, so a store lives until the process ends.
  auto& Store = Stores[{ExpandFileName(FileName), ReadOnly}];
  if (!Store) Store.reset(new TSettingsStore(ExpandFileName(FileName), ReadOnly));
  return Store;
}

TSettingsStore::TSettingsStore(std::string_view FileName, bool ReadOnly)
    : FFileName(FileName), FReadOnly(ReadOnly), FRoot(std::make_unique<TKeyNode>()) {}

TSettingsStore::~TSettingsStore() = default;

// The caller must hold FMutex, because this may replace the tree.
void TSettingsStore::Refresh() {
  // Writers replace the file by renaming, so its identity tells whether it changed.
  const TFileIdentity Now = FileIdentity(FFileName);
  if (FLoaded && Now == FIdentity) return;
  AnsiString Text;
  TFileIdentity Read;
  if (ReadFileContent(FFileName, Text, &Read)) {
    // Parse may raise; FRoot and FIdentity are then still the old ones, and the next call tries
    // again.
    FRoot = Parse(Text, FFileName);
    // Takes the identity delivered with the content rather than Now, because the file may have
    // been replaced between the two calls.
    FIdentity = Read;
  } else if (errno == ENOTREGULAR || errno == EISDIR) {
    throw ERegistryException(::qw::Format("%s: %s", {FFileName, FileErrorText(errno)}));
  } else {
    // Any other failed read, such as that of a file not created yet, counts as an empty store.
    FRoot = std::make_unique<TKeyNode>();
    FIdentity = TFileIdentity{};
  }
  FLoaded = true;
}

template <class Fn>
auto TSettingsStore::Read(std::string_view Key, Fn&& F) {
  // The lock is held while F runs. F must therefore answer copies rather than pointers into the
  // tree, which a later Refresh may free, and must not call Read or Change again, as the mutex is
  // not recursive. F receives nullptr for a missing key.
  std::lock_guard<std::mutex> G(FMutex);
  Refresh();
  return F(FindKey(*FRoot, Key));
}

// Op answers whether there is something to write. On false its edited tree is discarded and the
// cache stays as it was, so Op may stop halfway.
bool TSettingsStore::Change(const std::function<bool(TKeyNode& Root)>& Op) {
  if (FReadOnly) {
    errno = EACCES;
    return false;
  }
  std::lock_guard<std::mutex> G(FMutex);
  const AnsiString Folder = ExtractFilePath(FFileName);
  if (!Folder.empty() && !ForceDirectories(Folder)) {
    if (errno == EEXIST) errno = ENOTDIR;  // something that is not a folder stands in the way
    return false;
  }
  std::unique_ptr<TKeyNode> Root;
  TFileIdentity Written;
  const bool Done = UpdateFileLocked(
      FFileName,
      [&](AnsiString& Content, bool) {
        Root = Parse(Content, FFileName);  // what the other writers left, not our cached copy
        if (!Op(*Root)) return false;
        Content = Format(*Root);
        return true;
      },
      0600, &Written);
  if (Done) {
    // The written tree becomes the cache together with the new file's identity, which spares the
    // next Refresh from parsing our own change.
    FRoot = std::move(Root);
    FIdentity = Written;
    FLoaded = true;
  }
  return Done;
}

bool TSettingsStore::KeyExists(std::string_view Key) {
  return Read(Key, [](TKeyNode* K) { return K != nullptr; });
}

std::vector<AnsiString> TSettingsStore::KeyNames(std::string_view Key) {
  return Read(Key, [](TKeyNode* K) {
    std::vector<AnsiString> Names;
    if (K)
      for (const auto& C : K->Keys) Names.push_back(C->Name);
    return Names;
  });
}

std::vector<AnsiString> TSettingsStore::ValueNames(std::string_view Key) {
  return Read(Key, [](TKeyNode* K) {
    std::vector<AnsiString> Names;
    if (K)
      for (const auto& V : K->Values) Names.push_back(V.first);
    return Names;
  });
}

bool TSettingsStore::GetValue(std::string_view Key, std::string_view Name, TRegValue& Value) {
  return Read(Key, [&](TKeyNode* K) {
    const TRegValue* V = K ? K->Value(Name) : nullptr;
    // Value is left untouched when the key or the value is missing.
    if (V) Value = *V;
    return V != nullptr;
  });
}

bool TSettingsStore::GetKeyInfo(std::string_view Key, TStoreKeyInfo& Info) {
  return Read(Key, [&](TKeyNode* K) {
    if (!K) return false;
    Info = {};
    Info.NumSubKeys = Integer(K->Keys.size());
    Info.NumValues = Integer(K->Values.size());
    // Lengths are in bytes of the stored form, so text counts no terminator and a UTF-8 letter may
    // count as several.
    for (const auto& C : K->Keys) Info.MaxSubKeyLen = std::max(Info.MaxSubKeyLen, Integer(C->Name.size()));
    for (const auto& [N, V] : K->Values) {
      Info.MaxValueLen = std::max(Info.MaxValueLen, Integer(N.size()));
      Info.MaxDataLen = std::max(Info.MaxDataLen, Integer(V.Data.size()));
    }
    return true;
  });
}

bool TSettingsStore::CreateKey(std::string_view Key) {
  if (TooDeep(Key)) return false;
  return Change([&](TKeyNode& Root) {
    MakeKey(Root, Key);
    return true;
  });
}

namespace {

// Answers false when there is nothing to delete, so that Change skips the write. Pointers to the
// key or anything below it dangle afterwards.
bool RemoveKey(TKeyNode& Root, const std::pair<AnsiString, AnsiString>& Where) {
  TKeyNode* Parent = FindKey(Root, Where.first);
  if (!Parent || !Parent->Find(Where.second)) return false;
  std::erase_if(Parent->Keys, [&](const auto& K) { return AnsiSameText(K->Name, Where.second); });
  return true;
}

}  // namespace

bool TSettingsStore::DeleteKey(std::string_view Key) {
  const auto Where = SplitLast(Key);
  if (Where.second.empty()) return false;  // the root stays
  return Change([&](TKeyNode& Root) { return RemoveKey(Root, Where); });
}

bool TSettingsStore::SetValue(std::string_view Key, std::string_view Name, const TRegValue& Value) {
  if (TooDeep(Key)) return false;
  return Change([&](TKeyNode& Root) {
    TKeyNode& K = MakeKey(Root, Key);
    // An existing value keeps its position and the spelling of its name; just its type and data
    // are replaced.
    if (TRegValue* V = K.Value(Name)) *V = Value;
    else K.Values.emplace_back(AnsiString(Name), Value);
    return true;
  });
}

bool TSettingsStore::DeleteValue(std::string_view Key, std::string_view Name) {
  return Change([&](TKeyNode& Root) {
    TKeyNode* K = FindKey(Root, Key);
    return K && std::erase_if(K->Values, [&](const auto& V) { return AnsiSameText(V.first, Name); }) > 0;
  });
}

bool TSettingsStore::RenameValue(std::string_view Key, std::string_view Old, std::string_view New) {
  return Change([&](TKeyNode& Root) {
    TKeyNode* K = FindKey(Root, Key);
    // Old and New may be the same name in different case, so "size" can become "Size"; any other
    // clash with an existing value is refused.
    if (!K || !K->Value(Old) || (K->Value(New) && !AnsiSameText(Old, New))) return false;
    for (auto& [N, V] : K->Values)
      if (AnsiSameText(N, Old)) N = AnsiString(New);
    return true;
  });
}

bool TSettingsStore::CopyKey(std::string_view From, std::string_view To, bool Delete) {
  const auto Source = SplitLast(From), Target = SplitLast(To);
  // Nothing can be copied onto the root, and the root cannot be moved away, but it can be the
  // source of a plain copy.
  if (Target.second.empty() || (Delete && Source.second.empty())) return false;
  return Change([&](TKeyNode& Root) {
    TKeyNode* Original = FindKey(Root, From);
    if (!Original || FindKey(Root, To)) return false;
    // The copy's deepest key must stay within the limit too, not only the path it goes to.
    if (SplitPath(Target.first).size() + Height(*Original) > MaxKeyDepth) {
      errno = EINVAL;
      return false;
    }
    // The clone comes before both other steps. Original is gone after RemoveKey, and a copy into
    // the key's own subtree must not include itself. Moving A to A\B clones A, removes it, then
    // creates an empty A again with the clone below it as B.
    std::unique_ptr<TKeyNode> Copy = Original->Clone(Target.second);
    if (Delete) RemoveKey(Root, Source);
    // The assignment also overwrites the new node's name, but with the same Target.second, so the
    // order of its siblings holds.
    MakeKey(Root, Target.first).FindOrAdd(Target.second) = std::move(*Copy);
    return true;
  });
}

}  // namespace qw
