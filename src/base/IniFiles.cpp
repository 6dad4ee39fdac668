/*
 * Stores settings as sections of name=value lines, with typed access on top of plain text. The
 * typed reads and writes of TCustomIniFile go through ReadString and WriteString, so a derived
 * class supplies just the text access and the section operations. TIniFile passes each call on to
 * the profile routines for its file. TMemIniFile loads the file when constructed, keeps one list
 * of lines per section in FSections, and changes the disk only in UpdateFile. Refused names or
 * values raise EIniFileException before anything is changed. TStringHash, at the end, is a
 * separate chained hash table from strings to integers.
 */
#include "base/IniFiles.h"

#include <algorithm>
#include <cerrno>

#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Files.h"
#include "base/FileNameCheck.h"
#include "base/Format.h"
#include "base/ProfileStrings.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/TextFile.h"

namespace qw {

QW_CLASS_IMPL(EIniFileException, "IniFiles")
QW_CLASS_IMPL(TCustomIniFile, "IniFiles")
QW_CLASS_IMPL(TIniFile, "IniFiles")
QW_CLASS_IMPL(TMemIniFile, "IniFiles")

namespace {

[[noreturn]] void RaiseWriteError(const AnsiString& FileName, const AnsiString& Reason) {
  throw EIniFileException(Format("Unable to write to %s: %s", {FileNameText(FileName), Reason}));
}

// Takes the reason from errno, so it has to be called straight after the failed write, before
// another call can overwrite it.
[[noreturn]] void RaiseWriteError(const AnsiString& FileName) { RaiseWriteError(FileName, FileErrorText(errno)); }

// Refuses names and values that would change the file's structure, as the profile routines do.
void CheckText(const AnsiString& FileName, std::string_view Section, const std::string_view* Ident,
               const std::string_view* Value) {
  // The first fault found is the one reported, in the order section, key, value. A null Ident or
  // Value means that the operation has no such part.
  const char* Fault = ProfileTextFault(TProfilePart::Section, Section);
  if (!Fault && Ident) Fault = ProfileTextFault(TProfilePart::Key, *Ident);
  if (!Fault && Value) Fault = ProfileTextFault(TProfilePart::Value, *Value);
  if (Fault) RaiseWriteError(FileName, Fault);
}

// Reads a value with Parse; empty or unreadable text gives Default.
template <class T, class Fn>
T ReadParsed(TCustomIniFile& Ini, std::string_view Section, std::string_view Name, T Default, Fn Parse) {
  // Asking with an empty default makes a missing key and an empty value look alike; both end in
  // Default. Value is left uninitialised and is read only after Parse has succeeded.
  const AnsiString Text = Ini.ReadString(Section, Name, "");
  T Value;
  return !Text.empty() && Parse(Text, Value) ? Value : Default;
}

}  // namespace

// ---- TCustomIniFile --------------------------------------------------------------------------

TCustomIniFile::TCustomIniFile(std::string_view FileName) : FFileName(FileName) {}

// Judges by the keys, so a section that has a header but no lines under it counts as absent.
bool TCustomIniFile::SectionExists(std::string_view Section) {
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.Count() > 0;
}

Integer TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Ident, Integer Default) {
  AnsiString Text = ReadString(Section, Ident, "");
  // Rewrites the C prefix to the Pascal one that StrToIntDef understands: "0x1F" becomes "$1F" and
  // reads as 31. A bare "0x" has no digits and is passed on unchanged.
  if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) Text = "$" + Text.substr(2);
  return StrToIntDef(Text, Default);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

// Any number other than 0 is true, so "2" and "-1" are too. A word such as "True" is not a number
// and gives Default, which is why WriteBool stores 1 or 0.
bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

// Decodes two hexadecimal digits per byte and writes the result at the stream's current position,
// returning the number of bytes. "4A6Fz1" gives the two bytes 4A and 6F and stops at "z1"; the odd
// last digit of "4A6" is ignored.
Integer TCustomIniFile::ReadBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) {
  const AnsiString Text = ReadString(Section, Name, "");
  AnsiString Bytes;
  auto Digit = [](char C) {
    return C >= '0' && C <= '9'   ? C - '0'
           : C >= 'a' && C <= 'f' ? C - 'a' + 10
           : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                  : -1;
  };
  for (size_t I = 0; I + 1 < Text.size(); I += 2) {
    const int Hi = Digit(Text[I]), Lo = Digit(Text[I + 1]);
    if (Hi < 0 || Lo < 0) break;  // the bytes up to the first pair that is not hexadecimal
    Bytes += char(Hi * 16 + Lo);
  }
  if (!Bytes.empty()) Value->WriteBuffer(Bytes.data(), Integer(Bytes.size()));
  return Integer(Bytes.size());
}

void TCustomIniFile::WriteBinaryStream(std::string_view Section, std::string_view Name, TStream* Value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  // Takes what lies between the stream's position and its end; a position past the end counts as
  // nothing left.
  AnsiString Bytes(size_t(std::max<Int64>(Value->Size() - Value->Position(), 0)), '\0');
  // Read may deliver fewer bytes than asked for, and the surplus zeros must not be stored as data.
  Bytes.resize(size_t(std::max(Value->Read(Bytes.data(), Integer(Bytes.size())), 0)));
  AnsiString Text;
  // The bytes are taken as unsigned: a negative char would make B >> 4 index outside Digits.
  for (unsigned char B : Bytes) {
    Text += Digits[B >> 4];
    Text += Digits[B & 15];
  }
  WriteString(Section, Name, Text);
}

TDateTime TCustomIniFile::ReadDate(std::string_view Section, std::string_view Name, TDateTime Default) {
  return ReadParsed(*this, Section, Name, Default,
                    [](const AnsiString& S, TDateTime& V) { return TryStrToDate(S, V); });
}

TDateTime TCustomIniFile::ReadDateTime(std::string_view Section, std::string_view Name, TDateTime Default) {
  return ReadParsed(*this, Section, Name, Default,
                    [](const AnsiString& S, TDateTime& V) { return TryStrToDateTime(S, V); });
}

double TCustomIniFile::ReadFloat(std::string_view Section, std::string_view Name, double Default) {
  return ReadParsed(*this, Section, Name, Default, [](const AnsiString& S, double& V) { return TryStrToFloat(S, V); });
}

TDateTime TCustomIniFile::ReadTime(std::string_view Section, std::string_view Name, TDateTime Default) {
  return ReadParsed(*this, Section, Name, Default,
                    [](const AnsiString& S, TDateTime& V) { return TryStrToTime(S, V); });
}

void TCustomIniFile::WriteDate(std::string_view Section, std::string_view Name, TDateTime Value) {
  WriteString(Section, Name, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(std::string_view Section, std::string_view Name, TDateTime Value) {
  WriteString(Section, Name, DateTimeToStr(Value));
}

void TCustomIniFile::WriteFloat(std::string_view Section, std::string_view Name, double Value) {
  WriteString(Section, Name, FloatToStr(Value));
}

void TCustomIniFile::WriteTime(std::string_view Section, std::string_view Name, TDateTime Value) {
  WriteString(Section, Name, TimeToStr(Value));
}

// The keys are collected before Strings is cleared, then each value is fetched by name. Keys of
// the same name therefore all show the value that ReadString finds for that name.
void TCustomIniFile::ReadSectionValues(std::string_view Section, TStrings* Strings) {
  TStringList Keys;
  ReadSection(Section, &Keys);
  TUpdateScope Update(*Strings);
  Strings->Clear();
  for (Integer I = 0; I < Keys.Count(); ++I) Strings->Add(Keys[I] + "=" + ReadString(Section, Keys[I], ""));
}

// Looks among the key names instead of reading the value, so a key with an empty value still
// exists.
bool TCustomIniFile::ValueExists(std::string_view Section, std::string_view Ident) {
  TStringList Keys;
  ReadSection(Section, &Keys);
  return Keys.IndexOf(Ident) >= 0;
}

// ---- TIniFile --------------------------------------------------------------------------------

namespace {

void Fill(TStrings* Strings, const std::vector<AnsiString>& Items) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (const AnsiString& S : Items) Strings->Add(S);
  Strings->EndUpdate();
}

}  // namespace

AnsiString TIniFile::ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) {
  return GetPrivateProfileString(Section, Ident, Default, FFileName);
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  // Must precede the write: a line break or similar in a name or value would otherwise be able to
  // alter the file's structure.
  CheckText(FFileName, Section, &Ident, &Value);
  if (!WritePrivateProfileString(AnsiString(Section).c_str(), AnsiString(Ident).c_str(), AnsiString(Value).c_str(),
                                 FFileName))
    RaiseWriteError(FFileName);
}

void TIniFile::ReadSection(std::string_view Section, TStrings* Strings) {
  Fill(Strings, GetPrivateProfileKeyNames(Section, FFileName));
}

void TIniFile::ReadSections(TStrings* Strings) { Fill(Strings, GetPrivateProfileSectionNames(FFileName)); }

void TIniFile::EraseSection(std::string_view Section) {
  CheckText(FFileName, Section, nullptr, nullptr);
  // A null key asks for the whole section to be removed, as in the Windows profile functions.
  if (!WritePrivateProfileString(AnsiString(Section).c_str(), nullptr, nullptr, FFileName)) RaiseWriteError(FFileName);
}

void TIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  // A null value removes the key, whereas an empty string would keep it with nothing after the
  // equals sign.
  WritePrivateProfileString(AnsiString(Section).c_str(), AnsiString(Ident).c_str(), nullptr, FFileName);
}

void TIniFile::UpdateFile() {}  // every write has reached the file already

// ---- TMemIniFile -----------------------------------------------------------------------------

TMemIniFile::TMemIniFile(std::string_view FileName)
    : TCustomIniFile(FileName), FSections(std::make_unique<THashedStringList>()) {
  LoadValues();
}

// Frees the section lists but does not save: changes made since the last UpdateFile are lost.
TMemIniFile::~TMemIniFile() { Clear(); }

// The section lists come from new in AddSection and hang on FSections as plain object pointers.
// This class owns them, so they must be deleted before the entries that point to them go.
void TMemIniFile::Clear() {
  for (Integer I = 0; I < FSections->Count(); ++I) delete FSections->Objects(I);
  FSections->Clear();
}

bool TMemIniFile::CaseSensitive() const { return FSections->CaseSensitive(); }

// Section names and the keys in each section follow one setting, so it is passed down to every
// existing list; AddSection gives it to new ones. The cast relies on AddSection being what creates
// these objects.
void TMemIniFile::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive()) return;
  FSections->SetCaseSensitive(Value);
  for (Integer I = 0; I < FSections->Count(); ++I)
    static_cast<THashedStringList*>(FSections->Objects(I))->SetCaseSensitive(Value);
}

TStrings* TMemIniFile::AddSection(std::string_view Section) {
  auto* Lines = new THashedStringList;
  Lines->SetCaseSensitive(CaseSensitive());
  FSections->AddObject(AnsiString(Section), Lines);
  return Lines;
}

TStrings* TMemIniFile::SectionOf(std::string_view Section) {
  const Integer I = FSections->IndexOf(Section);
  return I >= 0 ? static_cast<TStrings*>(FSections->Objects(I)) : nullptr;
}

// A missing or unreadable file leaves List empty, and SetStrings then empties the sections too, so
// nothing of the earlier contents survives.
void TMemIniFile::LoadValues() {
  std::vector<AnsiString> Lines;
  TStringList List;
  if (FileExists(FFileName) && ReadTextFile(FFileName, Lines))
    for (const AnsiString& L : Lines) List.Add(L);
  SetStrings(&List);
}

// Replaces all sections with those parsed from List. Blank lines, lines starting with a semicolon
// and lines before the first header are dropped, so a later UpdateFile does not write them back. A
// header that occurs twice starts a second list; the two are not merged.
void TMemIniFile::SetStrings(TStrings* List) {
  Clear();
  TStrings* Current = nullptr;
  for (Integer I = 0; I < List->Count(); ++I) {
    const AnsiString S = Trim(List->Strings(I));
    if (S.empty() || S[0] == ';') continue;
    if (std::string_view Name; ProfileSectionLine(S, Name)) {
      Current = AddSection(Name);
    } else if (Current) {
      // Only the first equals sign separates name and value: " Path = a=b " is stored as
      // "Path=a=b". A line without one is kept whole.
      const size_t Eq = S.find('=');
      Current->Add(Eq == AnsiString::npos
                       ? S
                       : Trim(std::string_view(S).substr(0, Eq)) + "=" + Trim(std::string_view(S).substr(Eq + 1)));
    }
  }
}

// The reverse of SetStrings: a header, the section's lines, then an empty line, also after the
// last section.
void TMemIniFile::GetStrings(TStrings* List) {
  List->BeginUpdate();
  List->Clear();
  for (Integer I = 0; I < FSections->Count(); ++I) {
    List->Add("[" + FSections->Strings(I) + "]");
    auto* Lines = static_cast<TStrings*>(FSections->Objects(I));
    for (Integer J = 0; J < Lines->Count(); ++J) List->Add(Lines->Strings(J));
    List->Add("");
  }
  List->EndUpdate();
}

// Without Reload the sections in memory stay and the next UpdateFile writes them under the new
// name. With Reload they are replaced by the new file's contents, unsaved changes included.
void TMemIniFile::Rename(std::string_view FileName, bool Reload) {
  FFileName = AnsiString(FileName);
  if (Reload) LoadValues();
}

AnsiString TMemIniFile::ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) {
  if (TStrings* Lines = SectionOf(Section)) {
    const Integer I = Lines->IndexOfName(Ident);
    // A key that is present with an empty value returns that empty text, not Default.
    if (I >= 0) return Lines->ValueFromIndex(I);
  }
  return AnsiString(Default);
}

void TMemIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  // Checked before AddSection, so that a refused write leaves no empty section behind.
  CheckText(FFileName, Section, &Ident, &Value);
  TStrings* Lines = SectionOf(Section);
  if (!Lines) Lines = AddSection(Section);
  const AnsiString Line = AnsiString(Ident) + "=" + AnsiString(Value);
  const Integer I = Lines->IndexOfName(Ident);
  // Replacing the line in place keeps the key's position in the section.
  if (I >= 0) Lines->SetStrings(I, Line);
  else Lines->Add(Line);
}

void TMemIniFile::ReadSection(std::string_view Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (TStrings* Lines = SectionOf(Section))
    for (Integer I = 0; I < Lines->Count(); ++I) Strings->Add(Lines->Names(I));
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  for (Integer I = 0; I < FSections->Count(); ++I) Strings->Add(FSections->Strings(I));
  Strings->EndUpdate();
}

// Copies the stored lines as they are instead of looking each key up again, so lines without an
// equals sign come through as well.
void TMemIniFile::ReadSectionValues(std::string_view Section, TStrings* Strings) {
  Strings->BeginUpdate();
  Strings->Clear();
  if (TStrings* Lines = SectionOf(Section)) Strings->AddStrings(Lines);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(std::string_view Section) {
  const Integer I = FSections->IndexOf(Section);
  if (I < 0) return;
  // The list has to be deleted while its entry still exists, since the entry holds the pointer to
  // it.
  delete FSections->Objects(I);
  FSections->Delete(I);
}

// The section remains when its last line goes: SectionExists then answers false, yet ReadSections
// still lists it and GetStrings still writes its header.
void TMemIniFile::DeleteKey(std::string_view Section, std::string_view Ident) {
  if (TStrings* Lines = SectionOf(Section)) {
    const Integer I = Lines->IndexOfName(Ident);
    if (I >= 0) Lines->Delete(I);
  }
}

// Rewrites the whole file from memory, so whatever else was changed in the file since it was
// loaded is overwritten.
void TMemIniFile::UpdateFile() {
  TStringList List;
  GetStrings(&List);
  std::vector<AnsiString> Lines;
  for (Integer I = 0; I < List.Count(); ++I) Lines.push_back(List[I]);
  if (!WriteTextFile(FFileName, Lines)) RaiseWriteError(FFileName);
}

// --- TStringHash --------------------------------------------------------------------------------

// The size is the number of buckets, a hint: past a million more buckets buy nothing, and a size
// that asks for gigabytes (a script's -1) must not take them.
TStringHash::TStringHash(Cardinal Size) : FBuckets(std::clamp<Cardinal>(Size, 1, 1u << 20)) {}

Cardinal TStringHash::HashOf(std::string_view Key) {
  Cardinal Result = 0;
  // Rotates the hash left by two bits, then mixes in the next byte. For "AB", 65 becomes 260, and
  // 260 xor 66 is 326. The Byte cast keeps characters above 127 from spreading their sign over the
  // upper bits.
  for (char C : Key) Result = ((Result << 2) | (Result >> 30)) ^ Byte(C);
  return Result;
}

// Searches the bucket from its end, so the newest entry of a key is found first. Keys are compared
// exactly, case included. At is set only on a hit, and stays valid only until the bucket changes.
std::vector<std::pair<AnsiString, Integer>>* TStringHash::Find(std::string_view Key, size_t& At) {
  auto& Bucket = FBuckets[HashOf(Key) % FBuckets.size()];
  for (size_t I = Bucket.size(); I-- > 0;)
    if (Bucket[I].first == Key) {
      At = I;
      return &Bucket;
    }
  return nullptr;
}

void TStringHash::Add(std::string_view Key, Integer Value) {
  // Existing entries are not looked for: after adding "x" with 1 and then with 2, ValueOf gives 2,
  // and one Remove brings back 1. The number of buckets never changes after construction, so Find
  // arrives at the same bucket.
  FBuckets[HashOf(Key) % FBuckets.size()].emplace_back(AnsiString(Key), Value);
}

void TStringHash::Clear() {
  for (auto& Bucket : FBuckets) Bucket.clear();
}

void TStringHash::Remove(std::string_view Key) {
  size_t At = 0;
  if (auto* Bucket = Find(Key, At)) Bucket->erase(Bucket->begin() + std::ptrdiff_t(At));
}

// Changes the newest entry of the key and adds nothing when there is none; the result tells which
// happened.
bool TStringHash::Modify(std::string_view Key, Integer Value) {
  size_t At = 0;
  auto* Bucket = Find(Key, At);
  if (Bucket) (*Bucket)[At].second = Value;
  return Bucket != nullptr;
}

Integer TStringHash::ValueOf(std::string_view Key) {
  size_t At = 0;
  auto* Bucket = Find(Key, At);
  // A stored -1 looks the same as a missing key.
  return Bucket ? (*Bucket)[At].second : -1;
}

QW_CLASS_IMPL(TStringHash, "IniFiles")

}  // namespace qw
