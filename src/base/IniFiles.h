// The class library's INI files: TCustomIniFile, TIniFile over the profile-string routines and
// TMemIniFile, which holds the whole file in memory until UpdateFile writes it (atomically).
#pragma once

#include <memory>
#include <vector>

#include "base/Exceptions.h"

namespace qw {

class TStream;
class TStrings;
class THashedStringList;

QW_EXCEPTION(EIniFileException, Exception)

/// What every INI file answers. The virtual members keep the class library's order.
class TCustomIniFile : public TObject {
  QW_CLASS(TCustomIniFile, TObject)
public:
  explicit TCustomIniFile(std::string_view FileName);

  /// True when the section has at least one key.
  bool SectionExists(std::string_view Section);
  virtual AnsiString ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) = 0;
  virtual void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) = 0;
  /// Decimal, or hexadecimal written "$1F" or "0x1F"; Default for anything else.
  virtual Integer ReadInteger(std::string_view Section, std::string_view Ident, Integer Default);
  virtual void WriteInteger(std::string_view Section, std::string_view Ident, Integer Value);
  virtual bool ReadBool(std::string_view Section, std::string_view Ident, bool Default);
  virtual void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
  /// Writes the bytes that the value's hexadecimal text stands for into Value; answers how many.
  virtual Integer ReadBinaryStream(std::string_view Section, std::string_view Name, TStream* Value);
  // Dates, times and floats are read from their text; unreadable text gives Default.
  virtual TDateTime ReadDate(std::string_view Section, std::string_view Name, TDateTime Default);
  virtual TDateTime ReadDateTime(std::string_view Section, std::string_view Name, TDateTime Default);
  virtual double ReadFloat(std::string_view Section, std::string_view Name, double Default);
  virtual TDateTime ReadTime(std::string_view Section, std::string_view Name, TDateTime Default);
  /// Writes the rest of Value (from its position) as hexadecimal text.
  virtual void WriteBinaryStream(std::string_view Section, std::string_view Name, TStream* Value);
  virtual void WriteDate(std::string_view Section, std::string_view Name, TDateTime Value);
  virtual void WriteDateTime(std::string_view Section, std::string_view Name, TDateTime Value);
  virtual void WriteFloat(std::string_view Section, std::string_view Name, double Value);
  virtual void WriteTime(std::string_view Section, std::string_view Name, TDateTime Value);
  /// The key names of a section.
  virtual void ReadSection(std::string_view Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  /// The "key=value" lines of a section.
  virtual void ReadSectionValues(std::string_view Section, TStrings* Strings);
  virtual void EraseSection(std::string_view Section) = 0;
  virtual void DeleteKey(std::string_view Section, std::string_view Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(std::string_view Section, std::string_view Ident);

  const AnsiString& FileName() const { return FFileName; }

protected:
  AnsiString FFileName;
};

/// An INI file read and written key by key through the profile-string routines; a file name
/// without a folder names a file in the settings folder.
class TIniFile : public TCustomIniFile {
  QW_CLASS(TIniFile, TCustomIniFile)
public:
  explicit TIniFile(std::string_view FileName) : TCustomIniFile(FileName) {}

  AnsiString ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) override;
  /// Raises EIniFileException "Unable to write to %s: " and the reason (the system's error text,
  /// or what in the names or the value would change the file's structure) when it cannot write.
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) override;
  void ReadSection(std::string_view Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void EraseSection(std::string_view Section) override;
  void DeleteKey(std::string_view Section, std::string_view Ident) override;
  void UpdateFile() override;
};

/// An INI file held in memory: read when created, written whole by UpdateFile. Comments and
/// blanks around names and values are dropped on reading. Section lines are read, and names and
/// values refused, by the profile routines' rules (see base/ProfileStrings.h).
class TMemIniFile : public TCustomIniFile {
  QW_CLASS(TMemIniFile, TCustomIniFile)
public:
  explicit TMemIniFile(std::string_view FileName);
  ~TMemIniFile() override;

  void Clear();
  /// The file's lines as UpdateFile would write them.
  void GetStrings(TStrings* List);
  /// Names another file; with Reload its content replaces what is held.
  void Rename(std::string_view FileName, bool Reload);
  /// Replaces what is held by the lines of an INI file.
  void SetStrings(TStrings* List);
  bool CaseSensitive() const;
  void SetCaseSensitive(bool Value);

  AnsiString ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) override;
  void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) override;
  void ReadSection(std::string_view Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(std::string_view Section, TStrings* Strings) override;
  void EraseSection(std::string_view Section) override;
  void DeleteKey(std::string_view Section, std::string_view Ident) override;
  /// Writes what is held to the file, atomically; raises EIniFileException when it cannot.
  void UpdateFile() override;

private:
  TStrings* AddSection(std::string_view Section);
  TStrings* SectionOf(std::string_view Section);
  void LoadValues();

  std::unique_ptr<THashedStringList> FSections;  // each object a THashedStringList of lines
};

/// A hash of strings to integers with a fixed number of buckets, case-sensitive. A key added
/// again hides its earlier value until removed.
class TStringHash : public TObject {
  QW_CLASS(TStringHash, TObject)
public:
  explicit TStringHash(Cardinal Size = 256);

  void Add(std::string_view Key, Integer Value);
  void Clear();
  /// Removes the latest value of Key.
  void Remove(std::string_view Key);
  /// Changes the latest value of Key; false when Key is not there.
  bool Modify(std::string_view Key, Integer Value);
  /// The latest value of Key; -1 when Key is not there.
  Integer ValueOf(std::string_view Key);
  virtual Cardinal HashOf(std::string_view Key);

private:
  std::vector<std::pair<AnsiString, Integer>>* Find(std::string_view Key, size_t& At);
  std::vector<std::vector<std::pair<AnsiString, Integer>>> FBuckets;  // newest last
};

}  // namespace qw
