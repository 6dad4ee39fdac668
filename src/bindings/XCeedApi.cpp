// Zip archives for scripts: the archive routines and the TXCeedZip class of the zip wrapper,
// with its result and message codes and the status records of its progress call-backs. Extraction keeps every entry inside the target folder (the
// wrapper refuses rooted names and "..").
#include <cstring>
#include <type_traits>

#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "runtime/ZipWrapper.h"

namespace qw {

namespace {

using namespace bind;
using Z = TXCeedZip;

// The status records of the zip library's progress call-backs, as scripts make and fill them:
// packed, each field right after the previous one, so fields are read and written at their byte
// offsets.
template <size_t N>
struct TPackedRecord {
  // A byte array has alignment 1 and no padding, so a field's offset here is exactly its offset in
  // the packed record. The initializer zeroes a new record, so each field reads 0 or False until
  // something writes it.
  Byte Bytes[N] = {};
};
// The names are arrays with static storage because they serve as template arguments, and they also
// keep the three wrapper types distinct. Each record size is the end of its last field: 51 + 4 =
// 55, 1369 + 4 = 1373 and 53 + 4 = 57. A field added at the end needs a larger size here as well.
inline constexpr char cGlobalStatusWrapper[] = "__TGlobalStatusRec__Wrapper",
                      cListingWrapper[] = "__TListingRec__Wrapper",
                      cProcessCompletedWrapper[] = "__TProcessCompletedRec__Wrapper";
using WGlobalStatus = TRecordWrapper<TPackedRecord<55>, cGlobalStatusWrapper>;
using WListing = TRecordWrapper<TPackedRecord<1373>, cListingWrapper>;
using WProcessCompleted = TRecordWrapper<TPackedRecord<57>, cProcessCompletedWrapper>;

/// A field of type T (as the record stores it) at byte Offset; scripts see it as S.
template <class W, size_t Offset, class T, class S = T>
struct TPackedField {
  // Stops the build when a field would run past its record. In the 55-byte record a four-byte
  // field at offset 51 just fits, as 51 + 4 = 55, while one at 52 would be refused.
  static_assert(Offset + sizeof(T) <= sizeof(W::Record.Bytes));
  // The value is copied out with memcpy because offsets such as 21 or 37 are not aligned for a
  // four-byte integer, so reading through a cast pointer would be undefined behaviour. Get and Set
  // are static and take the wrapper as their first parameter, which lets the property entries use
  // them as accessors.
  static S Get(W* Self) {
    T V;
    std::memcpy(&V, Self->Record.Bytes + Offset, sizeof V);
    // Any non-zero value reads as true, not just the -1 that Set stores, so a flag written as 1 is
    // also understood. The other types are converted to S, and a ShortInt widened to Integer keeps
    // its sign.
    if constexpr (std::is_same_v<S, bool>) return V != 0;
    else return S(V);
  }
  static void Set(W* Self, S Value) {
    // True is stored as -1, which sets every bit of the field as a Pascal LongBool does, and False
    // as 0. For other types the value is converted to the stored width first, so a one-byte field
    // keeps just the low byte: 300 is stored as 44.
    const T V = std::is_same_v<S, bool> ? T(Value ? -1 : 0) : T(Value);
    std::memcpy(Self->Record.Bytes + Offset, &V, sizeof V);
  }
};
// A four-byte signed field that is stored and seen by scripts as the same type. The offset is a
// template argument, so every field gets its own pair of accessor functions and the bounds check
// runs at compile time.
template <class W, size_t Offset>
constexpr TEntry Int32Field(const char* Name) {
  using F = TPackedField<W, Offset, Integer>;
  return Property<W, &F::Get, &F::Set>(Name, "Integer");
}
// Same four bytes as Int32Field but unsigned, so a handle with its top bit set reaches the script
// as a large positive number and not as a negative one.
template <class W, size_t Offset>
constexpr TEntry HandleField(const char* Name) {
  using F = TPackedField<W, Offset, Cardinal>;
  return Property<W, &F::Get, &F::Set>(Name, "Cardinal");
}
// One byte in the record, but passed to and from scripts as an Integer. This is what makes later
// offsets odd: nFilesPercent at 20 takes one byte, so lBytesTotal starts at 21.
template <class W, size_t Offset>
constexpr TEntry Int8Field(const char* Name) {
  using F = TPackedField<W, Offset, ShortInt, Integer>;
  return Property<W, &F::Get, &F::Set>(Name, "ShortInt");
}
// Four bytes in the record, seen by scripts as a Boolean: bEncrypted at 1349 is followed by
// lDiskNumber at 1353.
template <class W, size_t Offset>
constexpr TEntry BoolField(const char* Name) {
  using F = TPackedField<W, Offset, LongBool, bool>;
  return Property<W, &F::Get, &F::Set>(Name, "LongBool");
}

// The ten settings are written, never read.
template <auto Set>
TEntry Setting(const char* Name, const char* Type) {
  // The entry is filled in by hand because only a setter is wanted, so no getter is assigned.
  // StaticClass ties the property to the archive class, and Type tells the script side what kind
  // of value it takes.
  TEntry E{TKind::Property, Name, Type, &Z::StaticClass};
  // The setter is called through the TCall adapter, instantiated for the one member function given
  // as Set, so adding a setting needs no more than another line in the table.
  E.Setter = &bind::detail::TCall<Set, Z>::Invoke;
  return E;
}

// The xer result codes and the xm message codes are separate number ranges that overlap: 1 is both
// xerProcessStarted and xmListingFile, so a number means something only together with its family.
// The xer codes also skip 530. In the field entries near the end, offsets are absolute, so
// changing the width of one field moves all that follow it. TListingRec has no entries for bytes 8
// to 1291 and 1309 to 1344, so scripts cannot reach those by name.
const TEntry cEntries[] = {
    RecordType<WGlobalStatus>("TGlobalStatusRec"),
    RecordType<WListing>("TListingRec"),
    RecordType<WProcessCompleted>("TProcessCompletedRec"),
    Routine<+[](std::string_view Archive, TStringList* Files) { return ListFilesFromArchive(Archive, Files); }>(
        "ListFilesFromArchive", "function(ArchiveFullPath: string; Files: TStringList): Boolean"),
    Routine<&ExtractFilesFromArchive>("ExtractFilesFromArchive",
                                      "function(ArchiveFullPath, TargetFolder, Filter: string): Boolean"),
    Routine<&AddFilesToArchive>("AddFilesToArchive", "function(ArchiveFullPath, Filter: string): Boolean"),
    HostRoutine<&ExtractFilesFromArchiveUsingPassword, 4,
                +[](std::span<Variant> Args, size_t Given) {
                  // PreservePaths may be left out: four arguments are required, and Given is how
                  // many the script passed. With four, the fifth slot at index 4 is set to False;
                  // with five, the script's own value is left alone.
                  if (Given <= 4) Args[4] = Variant(false);
                }>(
        "ExtractFilesFromArchiveUsingPassword",
        "function(ArchiveFullPath, TargetFolder, Filter, Password: string; PreservePaths: Boolean): Boolean"),
    Routine<&AddFilesToArchiveUsingPassword>("AddFilesToArchiveUsingPassword",
                                             "function(ArchiveFullPath, Filter, Password: string): Boolean"),
    Routine<&CreateZipFile>("CreateZipFile",
                            "procedure(const AZipFileName: string; FilesToAdd: TStrings; PreservePaths: Boolean)"),
    Constructor<Z, +[](const TMetaClass*, std::string_view Name) { return new Z(Name); }>(
        "Create", "constructor(ZipFileName: string)"),
    Method<Z, &Z::Abort>("Abort", "procedure"),
    Method<Z, &Z::AddFilesToProcess>("AddFilesToProcess", "procedure(AFileNames: string)"),
    Method<Z, &Z::AddFilesToExclude>("AddFilesToExclude", "procedure(AFileNames: string)"),
    Method<Z, &Z::Zip>("Zip", "function: Integer"),
    Method<Z, &Z::UnZip>("UnZip", "function: Integer"),
    Method<Z, &Z::List>("List", "function: Integer"),
    Method<Z, &Z::GetErrorMessage>("GetErrorMessage", "function(AError: Integer): string"),
    Class<Z>(),
    Constant("MAX_PATH", 260),
    Constant("xerSuccess", 0),
    Constant("xerProcessStarted", 1),
    Constant("xerEmptyZipFile", 500),
    Constant("xerSeekInZipFile", 501),
    Constant("xerEndOfZipFile", 502),
    Constant("xerOpenZipFile", 503),
    Constant("xerCreateTempFile", 504),
    Constant("xerReadZipFile", 505),
    Constant("xerWriteTempZipFile", 506),
    Constant("xerWriteZipFile", 507),
    Constant("xerMoveTempFile", 508),
    Constant("xerNothingToDo", 509),
    Constant("xerCannotUpdateAndSpan", 510),
    Constant("xerMemory", 511),
    Constant("xerSplitSizeTooSmall", 512),
    Constant("xerSfxBinaryNotFound", 513),
    Constant("xerReadSfxBinary", 514),
    Constant("xerCannotUpdateSpanned", 515),
    Constant("xerBusy", 516),
    Constant("xerInsertDiskAbort", 517),
    Constant("xerUserAbort", 518),
    Constant("xerNotAZipFile", 519),
    Constant("xerUninitializedString", 520),
    Constant("xerUninitializedArray", 521),
    Constant("xerInvalidArrayDimensions", 522),
    Constant("xerInvalidArrayType", 523),
    Constant("xerCannotAccessArray", 524),
    Constant("xerUnsupportedDataType", 525),
    Constant("xerWarnings", 526),
    Constant("xerFilesSkipped", 527),
    Constant("xerDiskNotEmptyAbort", 528),
    Constant("xerRemoveWithoutTemp", 529),
    Constant("xerInvalidSfxProperty", 531),
    Constant("xerInternalError", 999),
    Constant("xmListingFile", 1),
    Constant("xmPreviewingFile", 2),
    Constant("xmInsertDisk", 3),
    Constant("xmZippreProcessingFile", 4),
    Constant("xmUnzippReprocessingFile", 5),
    Constant("xmSkippingFile", 6),
    Constant("xmRemovingFile", 7),
    Constant("xmTestingFile", 8),
    Constant("xmFileStatus", 9),
    Constant("xmGlobalStatus", 10),
    Constant("xmDiskNotEmpty", 11),
    Constant("xmProcessCompleted", 12),
    Constant("xmZipComment", 13),
    Constant("xmQueryMemoryFile", 14),
    Constant("xmZippingMemoryFile", 15),
    Constant("xmUnzippingMemoryFile", 16),
    Constant("xmWarning", 17),
    Constant("xmInvalidPassword", 18),
    Constant("xmReplacingFile", 19),
    Constant("xmZipContentsStatus", 20),
    Constant("xmDeletingFile", 21),
    Constant("xmConvertpreprocessingFile", 22),
    Constant("xmWritingZipContentsStatus", 23),
    Constant("xmMovingTempFileStatus", 24),
    // The list that List fills; the archive object owns it.
    Property<Z, +[](Z* A) { return A->ListResults(); }>("ListResults", "TStringList"),
    Setting<&Z::SetBasePath>("BasePath", "string"),
    Setting<&Z::SetEncryptionPassword>("EncryptionPassword", "string"),
    Setting<&Z::SetTempFolder>("TempFolder", "string"),
    Setting<&Z::SetUnzipToFolder>("UnzipToFolder", "string"),
    Setting<&Z::SetCompressionLevel>("CompressionLevel", "Integer"),
    Setting<&Z::SetPreservePaths>("PreservePaths", "Boolean"),
    Setting<&Z::SetProcessSubfolders>("ProcessSubfolders", "Boolean"),
    Setting<&Z::SetSkipIfExisting>("SkipIfExisting", "Boolean"),
    Setting<&Z::SetSkipIfNotExisting>("SkipIfNotExisting", "Boolean"),
    Setting<&Z::SetUseTempFile>("UseTempFile", "Boolean"),
    // The status records' fields.
    Int32Field<WGlobalStatus, 0>("wStructSize"),
    HandleField<WGlobalStatus, 4>("hZip"),
    Int32Field<WGlobalStatus, 8>("lFilesTotal"),
    Int32Field<WGlobalStatus, 12>("lFilesProcessed"),
    Int32Field<WGlobalStatus, 16>("lFilesSkipped"),
    Int8Field<WGlobalStatus, 20>("nFilesPercent"),
    Int32Field<WGlobalStatus, 21>("lBytesTotal"),
    Int32Field<WGlobalStatus, 25>("lBytesProcessed"),
    Int32Field<WGlobalStatus, 29>("lBytesSkipped"),
    Int8Field<WGlobalStatus, 33>("nBytesPercent"),
    Int32Field<WGlobalStatus, 34>("lBytesOutput"),
    Int8Field<WGlobalStatus, 38>("nCompressionRatio"),
    Int32Field<WGlobalStatus, 39>("lBytesTotalHigh"),
    Int32Field<WGlobalStatus, 43>("lBytesProcessedHigh"),
    Int32Field<WGlobalStatus, 47>("lBytesSkippedHigh"),
    Int32Field<WGlobalStatus, 51>("lBytesOutputHigh"),
    Int32Field<WListing, 0>("wStructSize"),
    HandleField<WListing, 4>("hZip"),
    Int32Field<WListing, 1292>("lSize"),
    Int32Field<WListing, 1296>("lCompressedSize"),
    Int8Field<WListing, 1300>("nCompressionRatio"),
    Int32Field<WListing, 1301>("xAttributes"),
    Int32Field<WListing, 1305>("lCRC"),
    Int32Field<WListing, 1345>("xMethod"),
    BoolField<WListing, 1349>("bEncrypted"),
    Int32Field<WListing, 1353>("lDiskNumber"),
    BoolField<WListing, 1357>("bExcluded"),
    Int32Field<WListing, 1361>("xReason"),
    Int32Field<WListing, 1365>("lSizeHigh"),
    Int32Field<WListing, 1369>("lCompressedSizeHigh"),
    Int32Field<WProcessCompleted, 0>("wStructSize"),
    HandleField<WProcessCompleted, 4>("hZip"),
    Int32Field<WProcessCompleted, 8>("lFilesTotal"),
    Int32Field<WProcessCompleted, 12>("lFilesProcessed"),
    Int32Field<WProcessCompleted, 16>("lFilesSkipped"),
    Int32Field<WProcessCompleted, 20>("lBytesTotal"),
    Int32Field<WProcessCompleted, 24>("lBytesProcessed"),
    Int32Field<WProcessCompleted, 28>("lBytesSkipped"),
    Int32Field<WProcessCompleted, 32>("lBytesOutput"),
    Int8Field<WProcessCompleted, 36>("nCompressionRatio"),
    Int32Field<WProcessCompleted, 37>("xResult"),
    Int32Field<WProcessCompleted, 41>("lBytesTotalHigh"),
    Int32Field<WProcessCompleted, 45>("lBytesProcessedHigh"),
    Int32Field<WProcessCompleted, 49>("lBytesSkippedHigh"),
    Int32Field<WProcessCompleted, 53>("lBytesOutputHigh"),
};

// Joins the unit name to the table. It stands below cEntries because the array has to be declared,
// with its size known, before it can be passed here.
const TUnit cUnit{"XCeedApi_imp", cEntries};

}  // namespace

// The table and the unit are local to this source, so this function is the way in from outside. It
// returns a reference to a static object and registers nothing itself.
const bind::TUnit& XCeedApi_imp() { return cUnit; }

}  // namespace qw
