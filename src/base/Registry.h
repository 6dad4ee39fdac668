// TRegistry over the settings store: HKEY_CURRENT_USER is the user's store in the settings
// folder; HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG are read-only
// stores in the machine settings folder (see base/SpecialFolders.h).
#pragma once

#include <memory>
#include <vector>

#include "base/Currency.h"
#include "base/IniFiles.h"
#include "base/SettingsStore.h"

namespace qw {

class TStrings;

using HKEY = NativeUInt;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006;

inline constexpr LongWord KEY_QUERY_VALUE = 0x0001;
inline constexpr LongWord KEY_SET_VALUE = 0x0002;
inline constexpr LongWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr LongWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr LongWord KEY_NOTIFY = 0x0010;
inline constexpr LongWord KEY_CREATE_LINK = 0x0020;
inline constexpr LongWord KEY_READ = 0x20019;
inline constexpr LongWord KEY_WRITE = 0x20006;
inline constexpr LongWord KEY_EXECUTE = KEY_READ;
inline constexpr LongWord KEY_ALL_ACCESS = 0xF003F;

/// The file of a root's store ("" for a root that has none).
AnsiString RegistryStoreFile(HKEY Root);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;
};

struct TFileTime {
  DWORD dwLowDateTime = 0, dwHighDateTime = 0;
};

struct TRegKeyInfo {
  Integer NumSubKeys = 0, MaxSubKeyLen = 0, NumValues = 0, MaxValueLen = 0, MaxDataLen = 0;
  TFileTime FileTime;
};

/// The class library's registry object. Value operations work on the open key; key paths that
/// start with '\' are taken from the root, others from the open key. Changes reach the store
/// at once (LazyWrite is kept for callers and changes nothing).
class TRegistry : public TObject {
  QW_CLASS(TRegistry, TObject)
public:
  TRegistry();
  explicit TRegistry(LongWord AAccess);
  ~TRegistry() override;

  void CloseKey();
  /// Creates a key without opening it; raises ERegistryException when it cannot.
  bool CreateKey(std::string_view Key);
  /// Deletes a key and everything below it.
  bool DeleteKey(std::string_view Key);
  bool DeleteValue(std::string_view Name);
  bool GetDataInfo(std::string_view ValueName, TRegDataInfo& Value);
  /// The data's size in bytes (a string's with its terminator); -1 when the value is missing.
  Integer GetDataSize(std::string_view ValueName);
  TRegDataType GetDataType(std::string_view ValueName);
  bool GetKeyInfo(TRegKeyInfo& Value);
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);
  std::vector<AnsiString> KeyNames();
  std::vector<AnsiString> ValueNames();
  bool HasSubKeys();
  bool KeyExists(std::string_view Key);
  bool ValueExists(std::string_view Name);
  /// Opens a key, creating it (and its parents) with CanCreate; false when it cannot.
  bool OpenKey(std::string_view Key, bool CanCreate);
  /// Opens an existing key for reading only.
  bool OpenKeyReadOnly(std::string_view Key);
  /// Copies OldName with everything below it to NewName (which must not exist); with Delete
  /// the original goes.
  void MoveKey(std::string_view OldName, std::string_view NewName, bool Delete);
  void RenameValue(std::string_view OldName, std::string_view NewName);

  // Hives, remote machines and key files do not exist here: these answer false.
  bool LoadKey(std::string_view Key, std::string_view FileName);
  bool UnLoadKey(std::string_view Key);
  bool SaveKey(std::string_view Key, std::string_view FileName);
  bool RestoreKey(std::string_view Key, std::string_view FileName);
  bool ReplaceKey(std::string_view Key, std::string_view FileName, std::string_view BackUpFileName);
  bool RegistryConnect(std::string_view UNCName);

  // Reading raises ERegistryException "Failed to get data for '%s'" for a missing value (strings
  // and binary data answer empty instead) and "Invalid data type for '%s'" for one of another type.
  AnsiString ReadString(std::string_view Name);
  Integer ReadInteger(std::string_view Name);
  bool ReadBool(std::string_view Name);
  double ReadFloat(std::string_view Name);
  TDateTime ReadDateTime(std::string_view Name);
  TDateTime ReadDate(std::string_view Name);
  TDateTime ReadTime(std::string_view Name);
  Currency ReadCurrency(std::string_view Name);
  /// Copies binary data into Buffer and answers its size (0 for a missing value).
  Integer ReadBinaryData(std::string_view Name, void* Buffer, Integer BufSize);

  // Writing raises ERegistryException "Failed to set data for '%s': " and the reason (the
  // system's error text, or the position of what cannot be read in the store file) when it cannot.
  void WriteString(std::string_view Name, std::string_view Value);
  void WriteExpandString(std::string_view Name, std::string_view Value);
  void WriteInteger(std::string_view Name, Integer Value);
  void WriteBool(std::string_view Name, bool Value);
  /// Floats, dates and currency go as 8 bytes of binary data.
  void WriteFloat(std::string_view Name, double Value);
  void WriteDateTime(std::string_view Name, TDateTime Value);
  void WriteDate(std::string_view Name, TDateTime Value);
  void WriteTime(std::string_view Name, TDateTime Value);
  void WriteCurrency(std::string_view Name, Currency Value);
  void WriteBinaryData(std::string_view Name, const void* Buffer, Integer BufSize);

  /// Nonzero while a key is open.
  HKEY CurrentKey() const { return FCurrentKey; }
  /// The open key's path from the root, without a leading '\'.
  const AnsiString& CurrentPath() const { return FCurrentPath; }
  HKEY RootKey() const { return FRootKey; }
  /// Selects another root; the open key is closed.
  void SetRootKey(HKEY Value);
  LongWord Access() const { return FAccess; }
  void SetAccess(LongWord Value) { FAccess = Value; }
  bool LazyWrite = true;

protected:
  /// The store of the root (nullptr for a root without one).
  TSettingsStore* Store();
  /// The full path of a key given relative to the open key or (with a leading '\') the root.
  AnsiString FullPath(std::string_view Key) const;
  bool ReadValue(std::string_view Name, TRegValue& Value);
  void WriteValue(std::string_view Name, Cardinal Type, std::string_view Data);
  void SetCurrentKey(HKEY Key, const AnsiString& Path, bool ReadOnly);
  bool CurrentKeyReadOnly() const { return FReadOnlyKey; }

private:
  template <class T>
  T ReadFixed(std::string_view Name, TRegDataType Wanted);

  HKEY FRootKey = HKEY_CURRENT_USER;
  HKEY FCurrentKey = 0;
  AnsiString FCurrentPath;
  bool FReadOnlyKey = false;
  LongWord FAccess = KEY_ALL_ACCESS;
  std::shared_ptr<TSettingsStore> FStore;
  HKEY FStoreRoot = 0;
};

/// A registry key read and written like an INI file: sections are its sub-keys, idents their
/// values. Integers and Booleans are written as text.
class TRegIniFile : public TRegistry {
  QW_CLASS(TRegIniFile, TRegistry)
public:
  /// Opens (creating it) the key FileName under HKEY_CURRENT_USER.
  explicit TRegIniFile(std::string_view FileName, LongWord AAccess = KEY_ALL_ACCESS);

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  AnsiString ReadString(std::string_view Section, std::string_view Ident, std::string_view Default);
  /// A value written as text or as a number.
  Integer ReadInteger(std::string_view Section, std::string_view Ident, Integer Default);
  bool ReadBool(std::string_view Section, std::string_view Ident, bool Default);
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
  void WriteInteger(std::string_view Section, std::string_view Ident, Integer Value);
  void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
  void ReadSection(std::string_view Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(std::string_view Section, TStrings* Strings);
  void EraseSection(std::string_view Section);
  void DeleteKey(std::string_view Section, std::string_view Ident);
  const AnsiString& FileName() const { return FFileName; }

private:
  friend class TRegistryIniFile;
  /// Runs F with the section's key open (Section "" is the file's key); false when the section
  /// is missing and Create is false.
  template <class Fn>
  bool InSection(std::string_view Section, bool Create, Fn&& F);

  AnsiString FFileName;
};

/// TCustomIniFile over a TRegIniFile: numbers, dates and binary streams are written as typed
/// values, and values of either form are read.
class TRegistryIniFile : public TCustomIniFile {
  QW_CLASS(TRegistryIniFile, TCustomIniFile)
public:
  explicit TRegistryIniFile(std::string_view FileName, LongWord AAccess = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  TRegIniFile* RegIniFile() const { return FRegIniFile.get(); }

  AnsiString ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) override;
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) override;
  Integer ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) override;
  void WriteInteger(std::string_view Section, std::string_view Ident, Integer Value) override;
  Integer ReadBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) override;
  TDateTime ReadDate(std::string_view Section, std::string_view Name, TDateTime Default) override;
  TDateTime ReadDateTime(std::string_view Section, std::string_view Name, TDateTime Default) override;
  double ReadFloat(std::string_view Section, std::string_view Name, double Default) override;
  TDateTime ReadTime(std::string_view Section, std::string_view Name, TDateTime Default) override;
  void WriteBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) override;
  void WriteDate(std::string_view Section, std::string_view Name, TDateTime Value) override;
  void WriteDateTime(std::string_view Section, std::string_view Name, TDateTime Value) override;
  void WriteFloat(std::string_view Section, std::string_view Name, double Value) override;
  void WriteTime(std::string_view Section, std::string_view Name, TDateTime Value) override;
  void ReadSection(std::string_view Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(std::string_view Section, TStrings* Strings) override;
  void EraseSection(std::string_view Section) override;
  void DeleteKey(std::string_view Section, std::string_view Ident) override;
  void UpdateFile() override {}

private:
  /// A float-like value stored as binary data; false when it is missing (Value = Default) or
  /// stored as text, which the caller reads the text way.
  bool ReadTyped(std::string_view Section, std::string_view Name, double Default, double& Value);
  void WriteTyped(std::string_view Section, std::string_view Name, double Value);

  std::unique_ptr<TRegIniFile> FRegIniFile;
};

}  // namespace qw
