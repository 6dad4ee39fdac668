// The registry's substitute: a tree of keys holding typed values, one human-readable file per
// root. Every change re-reads the file under a lock that all writers take, applies itself and
// writes the file back atomically, so two processes writing different keys lose neither and a
// crash never leaves the file half written. Readers see the file as the last writer left it.
//
// The file, line by line (blank lines and lines starting with ';' are ignored):
//   [Software\Quillwork\Forms]        a key, by its path from the root ("[]" is the root)
//   @="text"                          the key's default (unnamed) value
//   "Name"="text"                     a string; \\ \" \n \r \t \xHH escape inside quotes
//   "Name"=expand:"%HOME%/x"          a string with variables to expand
//   "Name"=multi:"one","two"          a list of strings
//   "Name"=dword:42  "Name"=qword:42  32- and 64-bit numbers
//   "Name"=hex:01,ff  "Name"=hex(9):  bytes, and values of any other type
// A key path that needs escaping is written quoted: ["...\x0A..."].
// Reading a store that is not a regular file (a folder, a FIFO, a device) raises
// ERegistryException "<file>: not a regular file" rather than waiting on it or reading without end.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"

namespace qw {

QW_EXCEPTION(ERegistryException, Exception)

// Value types.
inline constexpr Cardinal REG_NONE = 0;
inline constexpr Cardinal REG_SZ = 1;
inline constexpr Cardinal REG_EXPAND_SZ = 2;
inline constexpr Cardinal REG_BINARY = 3;
inline constexpr Cardinal REG_DWORD = 4;
inline constexpr Cardinal REG_MULTI_SZ = 7;
inline constexpr Cardinal REG_QWORD = 11;

/// A typed value. Data holds the text of REG_SZ and REG_EXPAND_SZ (no terminator), each string
/// of REG_MULTI_SZ followed by a NUL, and the little-endian bytes of every other type.
struct TRegValue {
  Cardinal Type = REG_NONE;
  AnsiString Data;
  friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

/// Counts and longest lengths of one key, as the registry reports them.
struct TStoreKeyInfo {
  Integer NumSubKeys = 0, MaxSubKeyLen = 0, NumValues = 0, MaxValueLen = 0, MaxDataLen = 0;
};

/// One key of a store: its sub-keys (ordered by name, ignoring case) and its values (in the
/// order they were created).
struct TKeyNode {
  AnsiString Name;
  std::vector<std::unique_ptr<TKeyNode>> Keys;
  std::vector<std::pair<AnsiString, TRegValue>> Values;

  TKeyNode* Find(std::string_view Child) const;
  TKeyNode& FindOrAdd(std::string_view Child);
  TRegValue* Value(std::string_view ValueName);
  std::unique_ptr<TKeyNode> Clone(std::string_view NewName) const;
};

/// One store file. Key paths are relative to its root, parts separated by '\' (empty parts are
/// ignored); key and value names compare without regard to case and keep the case they were
/// created with.
class TSettingsStore {
public:
  /// The store of FileName; one object per file and mode in the process.
  static std::shared_ptr<TSettingsStore> Open(std::string_view FileName, bool ReadOnly);
  ~TSettingsStore();
  TSettingsStore(const TSettingsStore&) = delete;
  TSettingsStore& operator=(const TSettingsStore&) = delete;

  const AnsiString& FileName() const { return FFileName; }
  bool ReadOnly() const { return FReadOnly; }

  bool KeyExists(std::string_view Key);
  /// Sub-key names in order, ignoring case.
  std::vector<AnsiString> KeyNames(std::string_view Key);
  /// Value names in the order they were created.
  std::vector<AnsiString> ValueNames(std::string_view Key);
  bool GetValue(std::string_view Key, std::string_view Name, TRegValue& Value);
  bool GetKeyInfo(std::string_view Key, TStoreKeyInfo& Info);

  // Changes; each answers false (errno EACCES for a read-only store) when it cannot be made.
  /// Creates the key and its missing parents; true when it exists afterwards.
  bool CreateKey(std::string_view Key);
  /// Deletes the key with everything below it.
  bool DeleteKey(std::string_view Key);
  /// Sets a value, creating the key when another writer removed it meanwhile.
  bool SetValue(std::string_view Key, std::string_view Name, const TRegValue& Value);
  bool DeleteValue(std::string_view Key, std::string_view Name);
  /// Renames a value; false when Old is missing or New exists.
  bool RenameValue(std::string_view Key, std::string_view Old, std::string_view New);
  /// Copies a key with everything below it to a new key; false when From is missing, To exists
  /// or the copy would nest keys deeper than 512 levels. With Delete the original goes.
  bool CopyKey(std::string_view From, std::string_view To, bool Delete);

  /// The store's text form (what the file holds) and back; Parse raises ERegistryException
  /// with the file, line and column of what it cannot read. A key nested deeper than 512 levels
  /// is left out with its values, and the rest is read.
  static AnsiString Format(const TKeyNode& Root);
  static std::unique_ptr<TKeyNode> Parse(std::string_view Text, std::string_view FileName);

private:
  TSettingsStore(std::string_view FileName, bool ReadOnly);
  template <class Fn>
  auto Read(std::string_view Key, Fn&& F);
  bool Change(const std::function<bool(TKeyNode& Root)>& Op);
  void Refresh();

  std::mutex FMutex;
  AnsiString FFileName;
  bool FReadOnly;
  std::unique_ptr<TKeyNode> FRoot;
  TFileIdentity FIdentity;
  bool FLoaded = false;
};

}  // namespace qw
