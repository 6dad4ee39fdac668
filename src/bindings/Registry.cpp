// The registry unit for scripts: keys and values, and the registry-backed files of sections.
#include "base/Registry.h"
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"

namespace qw {

namespace {

using namespace bind;

// TRecordWrapper takes the name as a template argument. A string literal cannot be one, but a
// constexpr array with static storage can, so the two names are declared as arrays before the
// wrapper types use them. Each wrapper type is then tied to its own array, and the record and
// property entries in the table must use the same wrapper type for one record.
inline constexpr char cDataInfoName[] = "__TRegDataInfo__Wrapper", cKeyInfoName[] = "__TRegKeyInfo__Wrapper";
using WDataInfo = TRecordWrapper<TRegDataInfo, cDataInfoName>;
using WKeyInfo = TRecordWrapper<TRegKeyInfo, cKeyInfoName>;

// Turns the number behind a TDateTime into a date Variant. ReadDate, ReadDateTime and ReadTime in
// the table pass their results through here, so a script receives a value typed as a date and not
// a bare floating-point number. The write entries need no such step and are bound directly.
Variant Date(TDateTime D) { return VarFromDateTime(D); }

/// At most BufSize bytes of the value into Buffer, which holds what was read.
Integer ReadBinary(TRegistry* R, std::string_view Name, AnsiString& Buffer, Integer BufSize) {
  // The lower bound is applied before the cast to size_t. A BufSize of -5 gives an empty buffer;
  // cast first, it would become an enormous length and the allocation would fail.
  std::string Bytes(size_t(std::max(BufSize, 0)), '\0');
  // The registry object writes straight into the string's own storage, so the size passed must be
  // that of Bytes and not the script's BufSize, which may be negative.
  const Integer Got = R->ReadBinaryData(Name, Bytes.data(), Integer(Bytes.size()));
  // Cuts off the unused tail and keeps the length inside the buffer. With a BufSize of 16, a
  // result of 5 leaves five bytes, 40 leaves sixteen, and a negative result leaves none. Without
  // the cut the script would see trailing NUL bytes as data.
  Bytes.resize(size_t(std::clamp(Got, 0, Integer(Bytes.size()))));
  // Buffer is replaced after the read has returned, so an exception from ReadBinaryData leaves the
  // script's variable as it was.
  Buffer = std::move(Bytes);
  // The count goes back as the registry object reported it, before the clamp, so a caller that
  // needs the number of bytes it holds should take the length of Buffer.
  return Got;
}

/// The first BufSize bytes of Buffer as the value (no more than Buffer holds).
void WriteBinary(TRegistry* R, std::string_view Name, AnsiString& Buffer, Integer BufSize) {
  // The count is held between 0 and the length of Buffer, so the write cannot run past the string.
  // With four bytes in Buffer, a BufSize of 100 writes four, 3 writes three and -1 writes none.
  // Buffer is a var parameter for the script, but it is not changed here.
  R->WriteBinaryData(Name, Buffer.data(), std::clamp(BufSize, 0, Integer(Buffer.size())));
}

// Scripts hold a key as a number, and the cast to Cardinal keeps its low 32 bits. A root key can
// therefore arrive signed or unsigned: -2147483646 and 2147483650 both become 0x80000002. The
// CurrentKey and RootKey getters cast to Cardinal as well, so a root key that was read can be
// assigned back.
HKEY KeyOf(Int64 Value) { return HKEY(Cardinal(Value)); }

// Each signature string must agree with its C++ callee in the order and number of parameters. A
// member function is bound directly where it fits, and a lambda or one of the helpers above adapts
// the rest. RegData is read as a Byte, like the rd constants, and its setter clamps before the
// cast to the enumeration: -1 is stored as rdUnknown and 9 as rdBinary, so no value outside the
// range gets into the record.
const TEntry cEntries[] = {
    RecordType<WDataInfo>("TRegDataInfo"),
    RecordType<WKeyInfo>("TRegKeyInfo"),

    // TRegIniFile
    Constructor<TRegIniFile, +[](const TMetaClass*, std::string_view FileName) { return new TRegIniFile(FileName); }>(
        "Create", "constructor(const FileName: string)"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, std::string_view D) {
      return F->ReadString(S, I, D);
    }>("ReadString", "function(const Section: string; const Ident: string; const Default: string): string"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, Integer D) {
      // The default is an Integer here and the result is one too, which is what separates this
      // entry from ReadString, whose first two parameters are the same.
      return F->ReadInteger(S, I, D);
    }>("ReadInteger", "function(const Section: string; const Ident: string; Default: Integer): Integer"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, Integer V) {
      // The body is a statement and returns nothing, which matches the word procedure in the
      // signature.
      F->WriteInteger(S, I, V);
    }>("WriteInteger", "procedure(const Section: string; const Ident: string; Value: Integer)"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, std::string_view V) {
      // Any result of WriteString would be dropped here, since the script's declaration has no
      // place for one.
      F->WriteString(S, I, V);
    }>("WriteString", "procedure(const Section: string; const Ident: string; const Value: string)"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, bool D) {
      // The default travels as a bool from the script to ReadBool, without a detour through a
      // number or a text.
      return F->ReadBool(S, I, D);
    }>("ReadBool", "function(const Section: string; const Ident: string; Default: Boolean): Boolean"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I, bool V) { F->WriteBool(S, I, V); }>(
        "WriteBool", "procedure(const Section: string; const Ident: string; Value: Boolean)"),
    Method<TRegIniFile, &TRegIniFile::ReadSection>("ReadSection", "procedure(const Section: string; Strings: TStrings)"),
    Method<TRegIniFile, &TRegIniFile::ReadSections>("ReadSections", "procedure(Strings: TStrings)"),
    Method<TRegIniFile, &TRegIniFile::ReadSectionValues>("ReadSectionValues",
                                                         "procedure(const Section: string; Strings: TStrings)"),
    Method<TRegIniFile, &TRegIniFile::EraseSection>("EraseSection", "procedure(const Section: string)"),
    Method<TRegIniFile, +[](TRegIniFile* F, std::string_view S, std::string_view I) { F->DeleteKey(S, I); }>(
        "DeleteKey", "procedure(const Section: string; const Ident: string)"),
    // TRegistry
    Constructor<TRegistry>(),
    Method<TRegistry, &TRegistry::CloseKey>("CloseKey", "procedure"),
    Method<TRegistry, &TRegistry::CreateKey>("CreateKey", "function(const Key: string): Boolean"),
    Method<TRegistry, &TRegistry::DeleteKey>("DeleteKey", "function(const Key: string): Boolean"),
    Method<TRegistry, &TRegistry::DeleteValue>("DeleteValue", "function(const Name: string): Boolean"),
    Method<TRegistry, +[](TRegistry* R, std::string_view Name, const Variant& Value) {
      // RecordArg reaches the TRegDataInfo inside the script's wrapper object and gives a null
      // pointer when there is none to reach.
      TRegDataInfo* Info = RecordArg<TRegDataInfo>(Value);
      // The test comes first, so without a record the answer is False and the registry is not
      // asked. With one, GetDataInfo works on the script's own record, and the script then reads
      // RegData and DataSize from the object it passed in.
      return Info && R->GetDataInfo(Name, *Info);
    }>("GetDataInfo", "function(const ValueName: string; const Value: IDispatch): Boolean"),
    Method<TRegistry, &TRegistry::GetDataSize>("GetDataSize", "function(const ValueName: string): Integer"),
    Method<TRegistry, &TRegistry::GetDataType>("GetDataType", "function(const ValueName: string): TRegDataType"),
    Method<TRegistry, +[](TRegistry* R, const Variant& Value) {
      // The script has to create the TRegKeyInfo wrapper before the call; this entry fills a
      // record and does not make one.
      TRegKeyInfo* Info = RecordArg<TRegKeyInfo>(Value);
      // This follows the pattern of GetDataInfo: False without a record, otherwise the result of
      // the call. The counts and lengths are then read through the NumSubKeys to MaxDataLen fields
      // of the same wrapper.
      return Info && R->GetKeyInfo(*Info);
    }>("GetKeyInfo", "function(const Value: IDispatch): Boolean"),
    Method<TRegistry, &TRegistry::GetKeyNames>("GetKeyNames", "procedure(Strings: TStrings)"),
    Method<TRegistry, &TRegistry::GetValueNames>("GetValueNames", "procedure(Strings: TStrings)"),
    Method<TRegistry, &TRegistry::HasSubKeys>("HasSubKeys", "function: Boolean"),
    Method<TRegistry, &TRegistry::KeyExists>("KeyExists", "function(const Key: string): Boolean"),
    Method<TRegistry, &TRegistry::LoadKey>("LoadKey", "function(const Key: string; const FileName: string): Boolean"),
    Method<TRegistry, &TRegistry::MoveKey>("MoveKey",
                                          "procedure(const OldName: string; const NewName: string; Delete: Boolean)"),
    Method<TRegistry, &TRegistry::OpenKey>("OpenKey", "function(const Key: string; CanCreate: Boolean): Boolean"),
    Method<TRegistry, &TRegistry::OpenKeyReadOnly>("OpenKeyReadOnly", "function(const Key: string): Boolean"),
    Method<TRegistry, &TRegistry::ReadCurrency>("ReadCurrency", "function(const Name: string): Currency"),
    Method<TRegistry, &ReadBinary>("ReadBinaryData",
                                   "function(const Name: string; var Buffer: string; BufSize: Integer): Integer"),
    Method<TRegistry, &TRegistry::ReadBool>("ReadBool", "function(const Name: string): Boolean"),
    Method<TRegistry, +[](TRegistry* R, std::string_view N) { return Date(R->ReadDate(N)); }>(
        "ReadDate", "function(const Name: string): TDateTime"),
    Method<TRegistry, +[](TRegistry* R, std::string_view N) { return Date(R->ReadDateTime(N)); }>(
        "ReadDateTime", "function(const Name: string): TDateTime"),
    Method<TRegistry, &TRegistry::ReadFloat>("ReadFloat", "function(const Name: string): Double"),
    Method<TRegistry, &TRegistry::ReadInteger>("ReadInteger", "function(const Name: string): Integer"),
    Method<TRegistry, &TRegistry::ReadString>("ReadString", "function(const Name: string): string"),
    Method<TRegistry, +[](TRegistry* R, std::string_view N) { return Date(R->ReadTime(N)); }>(
        "ReadTime", "function(const Name: string): TDateTime"),
    Method<TRegistry, &TRegistry::RegistryConnect>("RegistryConnect", "function(const UNCName: string): Boolean"),
    Method<TRegistry, &TRegistry::RenameValue>("RenameValue", "procedure(const OldName: string; const NewName: string)"),
    Method<TRegistry, &TRegistry::ReplaceKey>(
        "ReplaceKey", "function(const Key: string; const FileName: string; const BackUpFileName: string): Boolean"),
    Method<TRegistry, &TRegistry::RestoreKey>("RestoreKey",
                                              "function(const Key: string; const FileName: string): Boolean"),
    Method<TRegistry, &TRegistry::SaveKey>("SaveKey", "function(const Key: string; const FileName: string): Boolean"),
    Method<TRegistry, &TRegistry::UnLoadKey>("UnLoadKey", "function(const Key: string): Boolean"),
    Method<TRegistry, &TRegistry::ValueExists>("ValueExists", "function(const Name: string): Boolean"),
    Method<TRegistry, &TRegistry::WriteCurrency>("WriteCurrency", "procedure(const Name: string; Value: Currency)"),
    Method<TRegistry, &WriteBinary>("WriteBinaryData",
                                    "procedure(const Name: string; var Buffer: string; BufSize: Integer)"),
    Method<TRegistry, &TRegistry::WriteBool>("WriteBool", "procedure(const Name: string; Value: Boolean)"),
    Method<TRegistry, &TRegistry::WriteDate>("WriteDate", "procedure(const Name: string; Value: TDateTime)"),
    Method<TRegistry, &TRegistry::WriteDateTime>("WriteDateTime", "procedure(const Name: string; Value: TDateTime)"),
    Method<TRegistry, &TRegistry::WriteExpandString>("WriteExpandString",
                                                     "procedure(const Name: string; const Value: string)"),
    Method<TRegistry, &TRegistry::WriteFloat>("WriteFloat", "procedure(const Name: string; Value: Double)"),
    Method<TRegistry, &TRegistry::WriteInteger>("WriteInteger", "procedure(const Name: string; Value: Integer)"),
    Method<TRegistry, &TRegistry::WriteString>("WriteString", "procedure(const Name: string; const Value: string)"),
    Method<TRegistry, &TRegistry::WriteTime>("WriteTime", "procedure(const Name: string; Value: TDateTime)"),
    // TRegistryIniFile
    Constructor<TRegistryIniFile, +[](const TMetaClass*, std::string_view FileName) {
      return new TRegistryIniFile(FileName);
    }>("Create", "constructor(const FileName: string)"),

    Class<ERegistryException>(),
    Class<TRegIniFile>(),
    Class<TRegistry>(),
    Class<TRegistryIniFile>(),

    TypedConstant("rdUnknown", 0, varByte),
    TypedConstant("rdString", 1, varByte),
    TypedConstant("rdExpandString", 2, varByte),
    TypedConstant("rdInteger", 3, varByte),
    TypedConstant("rdBinary", 4, varByte),

    Property<WDataInfo, +[](WDataInfo* W) { return Byte(W->Record.RegData); },
             +[](WDataInfo* W, Integer V) { W->Record.RegData = TRegDataType(std::clamp(V, 0, Integer(rdBinary))); }>(
        "RegData", "TRegDataType"),
    RecordField<WDataInfo, &TRegDataInfo::DataSize>("DataSize", "Integer"),
    RecordField<WKeyInfo, &TRegKeyInfo::NumSubKeys>("NumSubKeys", "Integer"),
    RecordField<WKeyInfo, &TRegKeyInfo::MaxSubKeyLen>("MaxSubKeyLen", "Integer"),
    RecordField<WKeyInfo, &TRegKeyInfo::NumValues>("NumValues", "Integer"),
    RecordField<WKeyInfo, &TRegKeyInfo::MaxValueLen>("MaxValueLen", "Integer"),
    RecordField<WKeyInfo, &TRegKeyInfo::MaxDataLen>("MaxDataLen", "Integer"),

    Property<TRegIniFile, +[](TRegIniFile* F) { return F->FileName(); }>("FileName", "string"),
    Property<TRegistry, +[](TRegistry* R) { return Cardinal(R->CurrentKey()); }>("CurrentKey", "HKEY"),
    Property<TRegistry, +[](TRegistry* R) { return R->CurrentPath(); }>("CurrentPath", "string"),
    Property<TRegistry, +[](TRegistry* R) { return R->LazyWrite; }, +[](TRegistry* R, bool V) { R->LazyWrite = V; }>(
        "LazyWrite", "Boolean"),
    Property<TRegistry, +[](TRegistry* R) { return Cardinal(R->RootKey()); },
             +[](TRegistry* R, Int64 V) { R->SetRootKey(KeyOf(V)); }>("RootKey", "HKEY"),
    Property<TRegistry, &TRegistry::Access, +[](TRegistry* R, Int64 V) { R->SetAccess(LongWord(Cardinal(V))); }>(
        "Access", "LongWord"),
    Property<TRegistryIniFile, &TRegistryIniFile::RegIniFile>("RegIniFile", "TRegIniFile"),
};

}  // namespace

// Gives the registration code one description of this unit, made of its name and the entry table.
const bind::TUnit& Registry_2007() {
  // A function-local static is built on the first call, once, even if several threads arrive
  // together. Later calls skip this line, so the cost of building it is paid by the first user.
  static const bind::TUnit Unit{"Registry_2007", cEntries};
  // The reference stays valid after the call because Unit is static, and repeated calls give the
  // same object.
  return Unit;
}

}  // namespace qw
