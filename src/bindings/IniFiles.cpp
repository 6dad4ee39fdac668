// The INI files for scripts: TIniFile key by key, TMemIniFile in memory, their common members on
// TCustomIniFile, and the string hash with its record.
#include "base/IniFiles.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;
using C = TCustomIniFile;

// The native side of the record that scripts know as THashItem. RecordField lines at the end of
// the table publish Key and Value by member pointer, so renaming or retyping either member has to
// be matched there.
struct THashItem {
  // A native pointer that no RecordField line publishes, so a script can neither read nor set it.
  // It starts as null, like a record that is linked to nothing.
  THashItem* Next = nullptr;
  AnsiString Key;
  Integer Value = 0;
};
// The wrapper takes this name as a template argument. A string literal cannot be used for that
// directly, so the text needs a named array with static storage.
inline constexpr char cHashItem[] = "__THashItem__Wrapper";
using WHashItem = TRecordWrapper<THashItem, cHashItem>;

/// Makes the INI file of the class the script named: a TMemIniFile (or a descendant) is held in
/// memory, anything else is a TIniFile.
TCustomIniFile* NewIniFile(const TMetaClass* Class, const AnsiString& FileName) {
  // The object made is a plain TMemIniFile even when the script named a descendant: the class is
  // only used to choose between the two kinds, and is not itself instantiated.
  if (Class->InheritsFrom(TMemIniFile::StaticClass())) return new TMemIniFile(FileName);
  // The same rule holds here: TIniFile and its descendants all come out as TIniFile.
  if (Class->InheritsFrom(TIniFile::StaticClass())) return new TIniFile(FileName);
  // A class that belongs to neither family ends here instead of falling back to a file on disk.
  // Asking for TCustomIniFile itself is such a case, since it is the common ancestor and not a
  // descendant of either; the error then reads "TCustomIniFile cannot be created".
  throw EScriptError("%s cannot be created", {AnsiString(Class->ClassName())});
}

// Create is listed for both TCustomIniFile and TMemIniFile, and both lines lead to NewIniFile, so
// the class named by the script decides and not the line that was found. ReadDate, ReadDateTime
// and ReadTime go through VarFromDateTime so that the script receives a date value and not a bare
// floating-point number; the matching writers need no such step and are bound directly. FileName
// has a getter alone and is therefore read-only. TStringHash ignores the class it is given and
// always makes a TStringHash of the size asked for.
const TEntry cEntries[] = {
    RecordType<WHashItem>("THashItem"),

    // TCustomIniFile
    Constructor<C, &NewIniFile>("Create", "constructor(const FileName: string)"),
    Method<C, &C::SectionExists>("SectionExists", "function(const Section: string): Boolean"),
    Method<C, &C::ReadString>("ReadString",
                              "function(const Section: string; const Ident: string; const Default: string): string"),
    Method<C, &C::WriteString>("WriteString",
                               "procedure(const Section: string; const Ident: string; const Value: string)"),
    Method<C, &C::ReadInteger>("ReadInteger",
                               "function(const Section: string; const Ident: string; Default: Integer): Integer"),
    Method<C, &C::WriteInteger>("WriteInteger",
                                "procedure(const Section: string; const Ident: string; Value: Integer)"),
    Method<C, &C::ReadBool>("ReadBool",
                            "function(const Section: string; const Ident: string; Default: Boolean): Boolean"),
    Method<C, &C::WriteBool>("WriteBool", "procedure(const Section: string; const Ident: string; Value: Boolean)"),
    Method<C, &C::ReadBinaryStream>("ReadBinaryStream",
                                    "function(const Section: string; const Name: string; Value: TStream): Integer"),
    Method<C, +[](C* F, std::string_view S, std::string_view N,
                  TDateTime D) { return VarFromDateTime(F->ReadDate(S, N, D)); }>(
        "ReadDate", "function(const Section: string; const Name: string; Default: TDateTime): TDateTime"),
    Method<C, +[](C* F, std::string_view S, std::string_view N,
                  TDateTime D) { return VarFromDateTime(F->ReadDateTime(S, N, D)); }>(
        "ReadDateTime", "function(const Section: string; const Name: string; Default: TDateTime): TDateTime"),
    Method<C, &C::ReadFloat>("ReadFloat",
                             "function(const Section: string; const Name: string; Default: Double): Double"),
    Method<C, +[](C* F, std::string_view S, std::string_view N,
                  TDateTime D) { return VarFromDateTime(F->ReadTime(S, N, D)); }>(
        "ReadTime", "function(const Section: string; const Name: string; Default: TDateTime): TDateTime"),
    Method<C, &C::WriteBinaryStream>("WriteBinaryStream",
                                     "procedure(const Section: string; const Name: string; Value: TStream)"),
    Method<C, &C::WriteDate>("WriteDate", "procedure(const Section: string; const Name: string; Value: TDateTime)"),
    Method<C, &C::WriteDateTime>("WriteDateTime",
                                 "procedure(const Section: string; const Name: string; Value: TDateTime)"),
    Method<C, &C::WriteFloat>("WriteFloat", "procedure(const Section: string; const Name: string; Value: Double)"),
    Method<C, &C::WriteTime>("WriteTime", "procedure(const Section: string; const Name: string; Value: TDateTime)"),
    Method<C, &C::ReadSection>("ReadSection", "procedure(const Section: string; Strings: TStrings)"),
    Method<C, &C::ReadSections>("ReadSections", "procedure(Strings: TStrings)"),
    Method<C, &C::ReadSectionValues>("ReadSectionValues", "procedure(const Section: string; Strings: TStrings)"),
    Method<C, &C::EraseSection>("EraseSection", "procedure(const Section: string)"),
    Method<C, &C::DeleteKey>("DeleteKey", "procedure(const Section: string; const Ident: string)"),
    Method<C, &C::UpdateFile>("UpdateFile", "procedure"),
    Method<C, &C::ValueExists>("ValueExists", "function(const Section: string; const Ident: string): Boolean"),
    // TMemIniFile
    Constructor<TMemIniFile, &NewIniFile>("Create", "constructor(const FileName: string)"),
    Method<TMemIniFile, &TMemIniFile::Clear>("Clear", "procedure"),
    Method<TMemIniFile, &TMemIniFile::GetStrings>("GetStrings", "procedure(List: TStrings)"),
    Method<TMemIniFile, &TMemIniFile::Rename>("Rename", "procedure(const FileName: string; Reload: Boolean)"),
    Method<TMemIniFile, &TMemIniFile::SetStrings>("SetStrings", "procedure(List: TStrings)"),
    // TStringHash
    Method<TStringHash, &TStringHash::HashOf>("HashOf", "function(const Key: string): Cardinal"),
    Constructor<TStringHash, +[](const TMetaClass*, Cardinal Size) { return new TStringHash(Size); }>(
        "Create", "constructor(Size: Cardinal)"),
    Method<TStringHash, &TStringHash::Add>("Add", "procedure(const Key: string; Value: Integer)"),
    Method<TStringHash, &TStringHash::Clear>("Clear", "procedure"),
    Method<TStringHash, &TStringHash::Remove>("Remove", "procedure(const Key: string)"),
    Method<TStringHash, &TStringHash::Modify>("Modify", "function(const Key: string; Value: Integer): Boolean"),
    Method<TStringHash, &TStringHash::ValueOf>("ValueOf", "function(const Key: string): Integer"),

    Class<EIniFileException>(),
    Class<TCustomIniFile>(),
    Class<THashedStringList>(),
    Class<TIniFile>(),
    Class<TMemIniFile>(),
    Class<TStringHash>(),

    Property<C, +[](C* F) { return F->FileName(); }>("FileName", "string"),
    Property<TMemIniFile, &TMemIniFile::CaseSensitive, &TMemIniFile::SetCaseSensitive>("CaseSensitive", "Boolean"),
    RecordField<WHashItem, &THashItem::Key>("Key", "string"),
    RecordField<WHashItem, &THashItem::Value>("Value", "Integer"),
};

}  // namespace

// Built once, at the first call, over the static table above; later calls return the same object,
// so the reference stays valid while the program runs.
const bind::TUnit& IniFiles_2007() {
  static const bind::TUnit Unit{"IniFiles_2007", cEntries};
  return Unit;
}

}  // namespace qw
