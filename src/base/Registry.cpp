/*
 * Keeps registry-style keys and typed values in settings files, one file for each supported root
 * key. TRegistry picks the store for its root, resolves key names against the current key, and
 * turns typed reads and writes into raw bytes with a type code. A key must be open before values
 * can be read or written, and changing the root closes it. TRegIniFile treats sections as subkeys,
 * opening one for the length of a call and then putting the previous key back. TRegistryIniFile
 * gives the same data the TCustomIniFile interface by forwarding to a TRegIniFile it owns, and
 * writes floats and dates in binary form.
 */
#include "base/Registry.h"

#include <atomic>
#include <cstring>

#include "base/Format.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Strings.h"

namespace qw {

QW_CLASS_IMPL(TRegistry, "Registry")

AnsiString RegistryStoreFile(HKEY Root) {
  switch (Root) {
    case HKEY_CURRENT_USER: return SettingsFolder() + "HKEY_CURRENT_USER.settings";
    case HKEY_LOCAL_MACHINE: return MachineSettingsFolder() + "HKEY_LOCAL_MACHINE.settings";
    case HKEY_CLASSES_ROOT: return MachineSettingsFolder() + "HKEY_CLASSES_ROOT.settings";
    case HKEY_USERS: return MachineSettingsFolder() + "HKEY_USERS.settings";
    case HKEY_CURRENT_CONFIG: return MachineSettingsFolder() + "HKEY_CURRENT_CONFIG.settings";
    // An empty name means the root has no file; Store() turns it into a null store, which its
    // callers have to check for.
    default: return AnsiString();
  }
}

namespace {

// Handles are plain numbers unique within the process. Counting starts at 1 because 0 in
// FCurrentKey means that no key is open.
std::atomic<HKEY> NextKeyHandle{1};

[[noreturn]] void RaiseGetData(std::string_view Name) {
  throw ERegistryException(Format("Failed to get data for '%s'", {AnsiString(Name)}));
}

[[noreturn]] void RaiseInvalidType(std::string_view Name) {
  throw ERegistryException(Format("Invalid data type for '%s'", {AnsiString(Name)}));
}

// REG_MULTI_SZ and other codes without a case come out as rdUnknown, which ReadBinaryData accepts,
// so their raw bytes can still be read.
TRegDataType DataTypeOf(Cardinal Type) {
  switch (Type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

// Sizes as the system reports them: strings count their terminators.
Integer DataSizeOf(const TRegValue& V) {
  // The stored data carries no terminator, so one is added for the string types: "abc" is held as
  // 3 bytes and reported as 4. Binary data and integers report their exact length.
  switch (V.Type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return Integer(V.Data.size() + 1);
    case REG_MULTI_SZ: return Integer(V.Data.size() + 1);
    default: return Integer(V.Data.size());
  }
}

bool IsAbsolute(std::string_view Key) { return !Key.empty() && Key[0] == '\\'; }

AnsiString Normalized(std::string_view Path) {
  AnsiString Out;
  for (char C : Path) {
    // Skips a backslash at the start or right after another one, so at most one can be left at the
    // end for the check below to remove.
    if (C == '\\' && (Out.empty() || Out.back() == '\\')) continue;
    Out += C;
  }
  if (!Out.empty() && Out.back() == '\\') Out.pop_back();
  return Out;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(LongWord AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

// Returns the store of the current root, or null if that root has no file. The store is opened at
// first use and kept until the root differs from the one it was opened for, so each method asks
// here instead of using FStore directly.
TSettingsStore* TRegistry::Store() {
  if (!FStore || FStoreRoot != FRootKey) {
    const AnsiString File = RegistryStoreFile(FRootKey);
    FStore = File.empty() ? nullptr : TSettingsStore::Open(File, FRootKey != HKEY_CURRENT_USER);
    // Recorded together with FStore, since the test above compares the two roots to notice a store
    // left over from an earlier root.
    FStoreRoot = FRootKey;
  }
  return FStore.get();
}

// Resolves a key name to a store path. With Software\App open, Fonts gives Software\App\Fonts,
// while \Fonts starts from the root and gives Fonts. An empty name gives the current key, because
// the joining backslash is dropped again as a trailing one.
AnsiString TRegistry::FullPath(std::string_view Key) const {
  if (IsAbsolute(Key) || FCurrentKey == 0) return Normalized(Key);
  return Normalized(FCurrentPath + "\\" + AnsiString(Key));
}

// The handle, path and read-only flag describe one open key and must change together. InSection
// also uses this to put back a key it saved, without looking it up in the store again.
void TRegistry::SetCurrentKey(HKEY Key, const AnsiString& Path, bool ReadOnly) {
  FCurrentKey = Key;
  FCurrentPath = Path;
  FReadOnlyKey = ReadOnly;
}

void TRegistry::CloseKey() { SetCurrentKey(0, AnsiString(), false); }

void TRegistry::SetRootKey(HKEY Value) {
  // Setting the same root again leaves the open key alone. For a different root the key is closed
  // first, because its path only has meaning within the old root.
  if (Value == FRootKey) return;
  CloseKey();
  FRootKey = Value;
}

// Makes Key the current key, creating it if CanCreate is set. On failure the previously open key
// stays current, which InSection relies on when it returns early.
bool TRegistry::OpenKey(std::string_view Key, bool CanCreate) {
  TSettingsStore* S = Store();
  const AnsiString Path = FullPath(Key);
  // An existing key opens without a write, so opening it for creation changes no file.
  if (!S || !(S->KeyExists(Path) || (CanCreate && S->CreateKey(Path)))) return false;
  // Without KEY_SET_VALUE in the access mask the key opens for reading only, and WriteValue,
  // DeleteValue and RenameValue then refuse to change it.
  SetCurrentKey(NextKeyHandle++, Path, (FAccess & KEY_SET_VALUE) == 0);
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view Key) {
  TSettingsStore* S = Store();
  const AnsiString Path = FullPath(Key);
  if (!S || !S->KeyExists(Path)) return false;
  // Read-only whatever the access mask says, and a missing key is never created.
  SetCurrentKey(NextKeyHandle++, Path, true);
  return true;
}

// Creates the key without opening it, so the current key stays as it was. Failure raises an
// exception, so a caller that gets a result always gets true.
bool TRegistry::CreateKey(std::string_view Key) {
  TSettingsStore* S = Store();
  if (!S || !S->CreateKey(FullPath(Key)))
    throw ERegistryException(Format("Failed to create key %s", {AnsiString(Key)}));
  return true;
}

bool TRegistry::DeleteKey(std::string_view Key) {
  TSettingsStore* S = Store();
  return S && S->DeleteKey(FullPath(Key));
}

bool TRegistry::KeyExists(std::string_view Key) {
  TSettingsStore* S = Store();
  return S && S->KeyExists(FullPath(Key));
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo Info;
  return GetKeyInfo(Info) && Info.NumSubKeys > 0;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
  // Cleared before the checks, so a caller that ignores a false result sees zeros and not old
  // figures.
  Value = {};
  TSettingsStore* S = Store();
  TStoreKeyInfo Info;
  // The handle has to be tested and not the path: the path is empty both when no key is open and
  // when the root itself is open.
  if (!FCurrentKey || !S || !S->GetKeyInfo(FCurrentPath, Info)) return false;
  Value.NumSubKeys = Info.NumSubKeys;
  Value.MaxSubKeyLen = Info.MaxSubKeyLen;
  Value.NumValues = Info.NumValues;
  Value.MaxValueLen = Info.MaxValueLen;
  Value.MaxDataLen = Info.MaxDataLen;
  return true;
}

std::vector<AnsiString> TRegistry::KeyNames() {
  TSettingsStore* S = Store();
  // With no open key the list is empty, the same answer as for a key without subkeys.
  return FCurrentKey && S ? S->KeyNames(FCurrentPath) : std::vector<AnsiString>();
}

std::vector<AnsiString> TRegistry::ValueNames() {
  TSettingsStore* S = Store();
  return FCurrentKey && S ? S->ValueNames(FCurrentPath) : std::vector<AnsiString>();
}

// Both names are resolved against the current key, so a relative NewName lands beneath it. Delete
// is handed to the store's copy, and nothing happens if the root has no store.
void TRegistry::MoveKey(std::string_view OldName, std::string_view NewName, bool Delete) {
  if (TSettingsStore* S = Store()) S->CopyKey(FullPath(OldName), FullPath(NewName), Delete);
}

// These six operations do nothing and report failure, so a caller must be ready for false.
bool TRegistry::LoadKey(std::string_view, std::string_view) { return false; }
bool TRegistry::UnLoadKey(std::string_view) { return false; }
bool TRegistry::SaveKey(std::string_view, std::string_view) { return false; }
bool TRegistry::RestoreKey(std::string_view, std::string_view) { return false; }
bool TRegistry::ReplaceKey(std::string_view, std::string_view, std::string_view) { return false; }
bool TRegistry::RegistryConnect(std::string_view) { return false; }

// ---- Values ----------------------------------------------------------------------------------

bool TRegistry::ReadValue(std::string_view Name, TRegValue& Value) {
  // The typed reads and the data queries all fetch through here. False covers no open key, no
  // store and no such value alike; the callers decide whether that means a default, an empty
  // result or an exception.
  TSettingsStore* S = Store();
  return FCurrentKey && S && S->GetValue(FCurrentPath, Name, Value);
}

// The single path by which values are written. It either stores the data or raises
// ERegistryException with the reason, so the typed writers need no result to check.
void TRegistry::WriteValue(std::string_view Name, Cardinal Type, std::string_view Data) {
  // The store is looked up only when a key is open for writing. A null S with an empty Reason
  // therefore leaves one cause, the missing store handled further down.
  TSettingsStore* S = FCurrentKey && !FReadOnlyKey ? Store() : nullptr;
  AnsiString Reason = !FCurrentKey ? "no key is open" : FReadOnlyKey ? "the key is open for reading only" : "";
  if (S) {
    try {
      if (S->SetValue(FCurrentPath, Name, {Type, AnsiString(Data)})) return;
      // errno must be read straight after SetValue fails, before another call can overwrite it.
      Reason = FileErrorText(errno);
    } catch (const ERegistryException& E) {  // a store file that cannot be read
      // The message is carried into the exception raised below, so the caller learns the value's
      // name as well as the cause.
      Reason = E.Message;
    }
  } else if (Reason.empty()) {
    Reason = "the root has no store";
  }
  throw ERegistryException(Format("Failed to set data for '%s': %s", {AnsiString(Name), Reason}));
}

bool TRegistry::GetDataInfo(std::string_view ValueName, TRegDataInfo& Value) {
  TRegValue V;
  Value = {};
  if (!ReadValue(ValueName, V)) return false;
  Value.RegData = DataTypeOf(V.Type);
  Value.DataSize = DataSizeOf(V);
  return true;
}

Integer TRegistry::GetDataSize(std::string_view ValueName) {
  TRegDataInfo Info;
  // -1 marks a missing value, since 0 is a valid size for empty binary data.
  return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(std::string_view ValueName) {
  TRegDataInfo Info;
  return GetDataInfo(ValueName, Info) ? Info.RegData : rdUnknown;
}

bool TRegistry::ValueExists(std::string_view Name) {
  TRegDataInfo Info;
  return GetDataInfo(Name, Info);
}

bool TRegistry::DeleteValue(std::string_view Name) {
  TSettingsStore* S = Store();
  return FCurrentKey && !FReadOnlyKey && S && S->DeleteValue(FCurrentPath, Name);
}

void TRegistry::RenameValue(std::string_view OldName, std::string_view NewName) {
  TSettingsStore* S = Store();
  if (FCurrentKey && !FReadOnlyKey && S) S->RenameValue(FCurrentPath, OldName, NewName);
}

// A missing value gives an empty string, the same as a stored empty one; ValueExists tells them
// apart. A value that is not text raises an exception. Expandable strings come back as stored,
// with nothing substituted.
AnsiString TRegistry::ReadString(std::string_view Name) {
  TRegValue V;
  if (!ReadValue(Name, V)) return AnsiString();
  if (V.Type != REG_SZ && V.Type != REG_EXPAND_SZ) RaiseInvalidType(Name);
  return V.Data;
}

// Reads a value whose data must be exactly as long as T and of the Wanted type. Unlike ReadString
// it raises for a missing value, as no number could stand for "not there".
template <class T>
T TRegistry::ReadFixed(std::string_view Name, TRegDataType Wanted) {
  TRegValue V;
  // Missing or too long is reported as failed data, before the type is looked at. An 8-byte float
  // read as a 4-byte integer fails here, while a 4-byte integer read as a double passes this test
  // and fails the next one as an invalid type.
  if (!ReadValue(Name, V) || V.Data.size() > sizeof(T)) RaiseGetData(Name);
  if (DataTypeOf(V.Type) != Wanted || V.Data.size() != sizeof(T)) RaiseInvalidType(Name);
  T Result;
  // Copied bytewise because the string's buffer need not be aligned for T.
  std::memcpy(&Result, V.Data.data(), sizeof(T));
  return Result;
}

Integer TRegistry::ReadInteger(std::string_view Name) { return ReadFixed<Integer>(Name, rdInteger); }
bool TRegistry::ReadBool(std::string_view Name) { return ReadInteger(Name) != 0; }
double TRegistry::ReadFloat(std::string_view Name) { return ReadFixed<double>(Name, rdBinary); }
TDateTime TRegistry::ReadDateTime(std::string_view Name) { return ReadFloat(Name); }
TDateTime TRegistry::ReadDate(std::string_view Name) { return ReadFloat(Name); }
TDateTime TRegistry::ReadTime(std::string_view Name) { return ReadFloat(Name); }
// A currency is kept as its raw Int64 in REG_BINARY, the same type and length as a double.
// ReadFloat would therefore accept it without an error and give a meaningless number, so read it
// only with this method.
Currency TRegistry::ReadCurrency(std::string_view Name) { return Currency::FromRaw(ReadFixed<Int64>(Name, rdBinary)); }

// Returns the number of bytes copied; 0 means either a missing value or empty data.
Integer TRegistry::ReadBinaryData(std::string_view Name, void* Buffer, Integer BufSize) {
  TRegValue V;
  if (!ReadValue(Name, V)) return 0;
  const TRegDataType Type = DataTypeOf(V.Type);
  // Data larger than the buffer raises an exception and is not cut short: 12 stored bytes with a
  // BufSize of 8 copy nothing. Strings and integers are refused too, whatever their size.
  if ((Type != rdBinary && Type != rdUnknown) || Integer(V.Data.size()) > BufSize) RaiseInvalidType(Name);
  std::memcpy(Buffer, V.Data.data(), V.Data.size());
  return Integer(V.Data.size());
}

void TRegistry::WriteString(std::string_view Name, std::string_view Value) { WriteValue(Name, REG_SZ, Value); }
void TRegistry::WriteExpandString(std::string_view Name, std::string_view Value) {
  WriteValue(Name, REG_EXPAND_SZ, Value);
}
void TRegistry::WriteInteger(std::string_view Name, Integer Value) {
  // The bytes are stored in the machine's own order, which is how ReadFixed copies them back.
  WriteValue(Name, REG_DWORD, std::string_view(reinterpret_cast<const char*>(&Value), sizeof Value));
}
void TRegistry::WriteBool(std::string_view Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
void TRegistry::WriteFloat(std::string_view Name, double Value) {
  WriteValue(Name, REG_BINARY, std::string_view(reinterpret_cast<const char*>(&Value), sizeof Value));
}
void TRegistry::WriteDateTime(std::string_view Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteDate(std::string_view Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteTime(std::string_view Name, TDateTime Value) { WriteFloat(Name, Value); }
void TRegistry::WriteCurrency(std::string_view Name, Currency Value) {
  const Int64 Raw = Value.Raw();
  WriteValue(Name, REG_BINARY, std::string_view(reinterpret_cast<const char*>(&Raw), sizeof Raw));
}
void TRegistry::WriteBinaryData(std::string_view Name, const void* Buffer, Integer BufSize) {
  // A negative size counts as 0, since converting it to size_t directly would give a huge length.
  WriteValue(Name, REG_BINARY, std::string_view(static_cast<const char*>(Buffer), size_t(std::max(BufSize, 0))));
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const AnsiString& N : KeyNames()) Strings->Add(N);
  Strings->EndUpdate();
}

void TRegistry::GetValueNames(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const AnsiString& N : ValueNames()) Strings->Add(N);
  Strings->EndUpdate();
}

// ---- TRegIniFile -----------------------------------------------------------------------------

QW_CLASS_IMPL(TRegIniFile, "Registry")
QW_CLASS_IMPL(TRegistryIniFile, "Registry")

TRegIniFile::TRegIniFile(std::string_view FileName, LongWord AAccess) : TRegistry(AAccess), FFileName(FileName) {
  // Opens FileName as the base key, creating it if needed; section names without a leading
  // backslash are then found beneath it.
  OpenKey(FileName, true);
}

// Runs F with Section as the current key and then returns to the previous key. With App open and
// Section Fonts, F works on App\Fonts. An empty Section runs F on the current key itself. If the
// section can't be opened, F is not run and the result is false, which is how the readers end up
// with their defaults.
template <class Fn>
bool TRegIniFile::InSection(std::string_view Section, bool Create, Fn&& F) {
  if (Section.empty()) {
    F();
    return true;
  }
  // All three parts are saved because OpenKey replaces them all; without the flag, a key opened
  // for reading only could come back writable.
  const HKEY OldKey = CurrentKey();
  const AnsiString OldPath = CurrentPath();
  const bool OldReadOnly = CurrentKeyReadOnly();
  if (!OpenKey(Section, Create)) return false;
  // Set up only after the open succeeded, as a failed one changes nothing. It also runs when F
  // raises, so an exception from a read or write can't leave the section as the current key.
  TScopeExit Restore([&] { SetCurrentKey(OldKey, OldPath, OldReadOnly); });
  F();
  return true;
}

AnsiString TRegIniFile::ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) {
  AnsiString Result(Default);
  InSection(Section, false, [&] {
    // The check comes first because the base ReadString returns an empty string for a missing
    // value, which would replace Default.
    if (ValueExists(Ident)) Result = TRegistry::ReadString(Ident);
  });
  return Result;
}

Integer TRegIniFile::ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) {
  Integer Result = Default;
  InSection(Section, false, [&] {
    if (!ValueExists(Ident)) return;
    // Numbers may be held as text, the form this class writes, or as REG_DWORD. Text "12" gives 12
    // and text "abc" gives Default, whereas a value of another type raises an exception.
    Result = GetDataType(Ident) == rdString ? StrToIntDef(TRegistry::ReadString(Ident), Default)
                                            : TRegistry::ReadInteger(Ident);
  });
  return Result;
}

bool TRegIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); });
}

void TRegIniFile::WriteInteger(std::string_view Section, std::string_view Ident, Integer Value) {
  // Stored as decimal text, unlike TRegistry::WriteInteger, which stores REG_DWORD.
  WriteString(Section, Ident, IntToStr(Value));
}

void TRegIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(std::string_view Section, TStrings* Strings) {
  // Cleared here as well as in GetValueNames, which is not reached if the section doesn't exist;
  // the list would otherwise keep its old lines.
  Strings->Clear();
  InSection(Section, false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(std::string_view Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  // Values that are not text are listed as text too (numbers in decimal, anything else as
  // hexadecimal bytes) rather than failing the whole listing.
  InSection(Section, false, [&] {
    for (const AnsiString& Name : ValueNames()) {
      TRegValue V;
      if (!ReadValue(Name, V)) continue;
      AnsiString Text;
      if (V.Type == REG_SZ || V.Type == REG_EXPAND_SZ) {
        Text = V.Data;
      } else if (V.Type == REG_DWORD && V.Data.size() == 4) {
        // The length test above ensures that this read can't raise; a REG_DWORD of another length
        // is listed as hexadecimal instead.
        Text = IntToStr(TRegistry::ReadInteger(Name));
      } else {
        static constexpr char Digits[] = "0123456789ABCDEF";
        // Each byte gives two digits, high half first: 0x3F gives 3 and then F. B has to be
        // unsigned, or bytes from 0x80 up could become negative indexes.
        for (unsigned char B : V.Data) Text += {Digits[B >> 4], Digits[B & 15]};
      }
      Strings->Add(Name + "=" + Text);
    }
  });
  Strings->EndUpdate();
}

// Removes the whole subkey. The qualified name is needed because this class's own DeleteKey, which
// removes a single value, hides the base one.
void TRegIniFile::EraseSection(std::string_view Section) { TRegistry::DeleteKey(Section); }

void TRegIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  InSection(Section, false, [&] { DeleteValue(Ident); });
}

// ---- TRegistryIniFile ------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(std::string_view FileName, LongWord AAccess)
    : TCustomIniFile(FileName), FRegIniFile(std::make_unique<TRegIniFile>(FileName, AAccess)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

AnsiString TRegistryIniFile::ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) {
  return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  FRegIniFile->WriteString(Section, Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) {
  return FRegIniFile->ReadInteger(Section, Ident, Default);
}

void TRegistryIniFile::WriteInteger(std::string_view Section, std::string_view Ident, Integer Value) {
  // A value already held as text stays text; anything else is written as a number.
  TRegIniFile& R = *FRegIniFile;
  R.InSection(Section, true, [&] {
    // A value that doesn't exist yet has type rdUnknown and so is created as REG_DWORD. The calls
    // name TRegistry because TRegIniFile's versions, which take a section, hide these.
    if (R.GetDataType(Ident) == rdString) R.TRegistry::WriteString(Ident, IntToStr(Value));
    else R.TRegistry::WriteInteger(Ident, Value);
  });
}

// Reads a binary double into Value. False means the value is held as text, and the caller then
// passes the request to the TCustomIniFile method. A missing section or value returns true with
// Default in Value; a value neither text nor a binary double raises an exception.
bool TRegistryIniFile::ReadTyped(std::string_view Section, std::string_view Name, double Default, double& Value) {
  TRegIniFile& R = *FRegIniFile;
  Value = Default;
  bool Text = false;
  R.InSection(Section, false, [&] {
    if (!R.ValueExists(Name)) return;
    if (R.GetDataType(Name) == rdString) Text = true;
    else Value = R.TRegistry::ReadFloat(Name);
  });
  return !Text;
}

void TRegistryIniFile::WriteTyped(std::string_view Section, std::string_view Name, double Value) {
  TRegIniFile& R = *FRegIniFile;
  R.InSection(Section, true, [&] { R.TRegistry::WriteFloat(Name, Value); });
}

TDateTime TRegistryIniFile::ReadDate(std::string_view Section, std::string_view Name, TDateTime Default) {
  double V;
  // V is usable only when ReadTyped returns true; for text it still holds just Default.
  return ReadTyped(Section, Name, Default, V) ? V : TCustomIniFile::ReadDate(Section, Name, Default);
}
TDateTime TRegistryIniFile::ReadDateTime(std::string_view Section, std::string_view Name, TDateTime Default) {
  double V;
  return ReadTyped(Section, Name, Default, V) ? V : TCustomIniFile::ReadDateTime(Section, Name, Default);
}
double TRegistryIniFile::ReadFloat(std::string_view Section, std::string_view Name, double Default) {
  double V;
  return ReadTyped(Section, Name, Default, V) ? V : TCustomIniFile::ReadFloat(Section, Name, Default);
}
TDateTime TRegistryIniFile::ReadTime(std::string_view Section, std::string_view Name, TDateTime Default) {
  double V;
  return ReadTyped(Section, Name, Default, V) ? V : TCustomIniFile::ReadTime(Section, Name, Default);
}
void TRegistryIniFile::WriteDate(std::string_view Section, std::string_view Name, TDateTime Value) {
  // Dates, times and floats are all stored as the same 8-byte double, replacing a value that was
  // held as text.
  WriteTyped(Section, Name, Value);
}
void TRegistryIniFile::WriteDateTime(std::string_view Section, std::string_view Name, TDateTime Value) {
  WriteTyped(Section, Name, Value);
}
void TRegistryIniFile::WriteFloat(std::string_view Section, std::string_view Name, double Value) {
  WriteTyped(Section, Name, Value);
}
void TRegistryIniFile::WriteTime(std::string_view Section, std::string_view Name, TDateTime Value) {
  WriteTyped(Section, Name, Value);
}

// Appends the value's bytes to the stream at its current position and returns their count. A
// missing value returns 0 and leaves the stream untouched.
Integer TRegistryIniFile::ReadBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) {
  TRegIniFile& R = *FRegIniFile;
  Integer Result = 0;
  bool Text = false;
  R.InSection(Section, false, [&] {
    if (!R.ValueExists(Name)) return;
    if (R.GetDataType(Name) == rdString) {
      Text = true;
      return;
    }
    // The buffer is sized from the stored value, so ReadBinaryData's size check passes for binary
    // data.
    AnsiString Bytes(size_t(std::max(R.GetDataSize(Name), 0)), '\0');
    Result = R.ReadBinaryData(Name, Bytes.data(), Integer(Bytes.size()));
    if (Result > 0) Value->WriteBuffer(Bytes.data(), Result);
  });
  // The text form is handled after InSection has put the previous key back, so the inherited
  // method can open the section by itself.
  return Text ? TCustomIniFile::ReadBinaryStream(Section, Name, Value) : Result;
}

void TRegistryIniFile::WriteBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) {
  // Takes only what lies between the stream's position and its end: size 10 at position 4 gives 6
  // bytes. A position past the end gives none.
  AnsiString Bytes(size_t(std::max<Int64>(Value->Size() - Value->Position(), 0)), '\0');
  // Trimmed to what was really read, so a short read doesn't store the zero bytes used as filling.
  Bytes.resize(size_t(std::max(Value->Read(Bytes.data(), Integer(Bytes.size())), 0)));
  TRegIniFile& R = *FRegIniFile;
  R.InSection(Section, true, [&] { R.WriteBinaryData(Name, Bytes.data(), Integer(Bytes.size())); });
}

void TRegistryIniFile::ReadSection(std::string_view Section, TStrings* Strings) {
  FRegIniFile->ReadSection(Section, Strings);
}
void TRegistryIniFile::ReadSections(TStrings* Strings) { FRegIniFile->ReadSections(Strings); }
void TRegistryIniFile::ReadSectionValues(std::string_view Section, TStrings* Strings) {
  FRegIniFile->ReadSectionValues(Section, Strings);
}
void TRegistryIniFile::EraseSection(std::string_view Section) { FRegIniFile->EraseSection(Section); }
void TRegistryIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  FRegIniFile->DeleteKey(Section, Ident);
}

}  // namespace qw
