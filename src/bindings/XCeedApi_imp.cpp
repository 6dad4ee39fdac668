// Zip archives for scripts: the archive routines and the TXCeedZip class of the zip wrapper,
// with its result and message codes. Extraction keeps every entry inside the target folder (the
// wrapper refuses rooted names and "..").
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "rtl/XCeedApi.h"

namespace qw {

namespace {

using namespace bind;
using Z = TXCeedZip;

// The ten settings are written, never read.
template <auto Set> TEntry Setting(const char* Name, const char* Type) {
  // Type is the Pascal type name shown for the value, and StaticClass marks the property as
  // belonging to the archive class. The braces leave the accessors at their defaults, so an entry
  // is neither readable nor writable until the next line.
  TEntry E{TKind::Property, Name, Type, &Z::StaticClass};
  // Assigning just the setter is what makes the property write-only. TCall is instantiated for the
  // given member function, so BasePath, for example, ends in a call of SetBasePath on the script's
  // archive object.
  E.Setter = &bind::detail::TCall<Set, Z>::Invoke;
  return E;
}

// The quoted signatures have to agree with the C++ functions in parameter order and kind, as they
// describe the same call twice. A script sets up an archive through the constructor and the
// settings, then calls Zip, UnZip or List; the Integer these return can be passed to
// GetErrorMessage for its text. The xer and xm constants overlap in value, 1 being both
// xerProcessStarted and xmListingFile, so the two families must not be compared with each other.
const TEntry cEntries[] = {
    Routine<+[](std::string_view Archive, TStringList* Files) { return ListFilesFromArchive(Archive, Files); }>(
        "ListFilesFromArchive", "function(ArchiveFullPath: string; Files: TStringList): Boolean"),
    Routine<&ExtractFilesFromArchive>("ExtractFilesFromArchive",
                                      "function(ArchiveFullPath, TargetFolder, Filter: string): Boolean"),
    Routine<&AddFilesToArchive>("AddFilesToArchive", "function(ArchiveFullPath, Filter: string): Boolean"),
    HostRoutine<&ExtractFilesFromArchiveUsingPassword, 4, +[](std::span<Variant> Args, size_t Given) {
      // Supplies the default for PreservePaths. The number 4 in the HostRoutine arguments is the
      // count of required parameters, and here it is also the index of the fifth one. A call with
      // four arguments gets False in that slot, and a call with five keeps what the script passed.
      // If a parameter is added before it, both numbers have to move.
      if (Given <= 4) Args[4] = Variant(false);
    }>("ExtractFilesFromArchiveUsingPassword",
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
    Constant("xerSuccess", 0), Constant("xerProcessStarted", 1), Constant("xerEmptyZipFile", 500),
    Constant("xerSeekInZipFile", 501), Constant("xerEndOfZipFile", 502), Constant("xerOpenZipFile", 503),
    Constant("xerCreateTempFile", 504), Constant("xerReadZipFile", 505), Constant("xerWriteTempZipFile", 506),
    Constant("xerWriteZipFile", 507), Constant("xerMoveTempFile", 508), Constant("xerNothingToDo", 509),
    Constant("xerCannotUpdateAndSpan", 510), Constant("xerMemory", 511), Constant("xerSplitSizeTooSmall", 512),
    Constant("xerSfxBinaryNotFound", 513), Constant("xerReadSfxBinary", 514), Constant("xerCannotUpdateSpanned", 515),
    Constant("xerBusy", 516), Constant("xerInsertDiskAbort", 517), Constant("xerUserAbort", 518),
    Constant("xerNotAZipFile", 519), Constant("xerUninitializedString", 520), Constant("xerUninitializedArray", 521),
    Constant("xerInvalidArrayDimensions", 522), Constant("xerInvalidArrayType", 523),
    Constant("xerCannotAccessArray", 524), Constant("xerUnsupportedDataType", 525), Constant("xerWarnings", 526),
    Constant("xerFilesSkipped", 527), Constant("xerDiskNotEmptyAbort", 528), Constant("xerRemoveWithoutTemp", 529),
    Constant("xerInvalidSfxProperty", 531), Constant("xerInternalError", 999),
    Constant("xmListingFile", 1), Constant("xmPreviewingFile", 2), Constant("xmInsertDisk", 3),
    Constant("xmZippreProcessingFile", 4), Constant("xmUnzippReprocessingFile", 5), Constant("xmSkippingFile", 6),
    Constant("xmRemovingFile", 7), Constant("xmTestingFile", 8), Constant("xmFileStatus", 9),
    Constant("xmGlobalStatus", 10), Constant("xmDiskNotEmpty", 11), Constant("xmProcessCompleted", 12),
    Constant("xmZipComment", 13), Constant("xmQueryMemoryFile", 14), Constant("xmZippingMemoryFile", 15),
    Constant("xmUnzippingMemoryFile", 16), Constant("xmWarning", 17), Constant("xmInvalidPassword", 18),
    Constant("xmReplacingFile", 19), Constant("xmZipContentsStatus", 20), Constant("xmDeletingFile", 21),
    Constant("xmConvertpreprocessingFile", 22), Constant("xmWritingZipContentsStatus", 23),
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
};

// The unit takes its entries from the array above, so a routine, class or constant is offered to
// scripts under this unit only when it has a line there.
const TUnit cUnit{"XCeedApi_imp", cEntries};

}  // namespace

// Unlike the table, this function has external linkage, so a program may contain just one
// definition of it. The reference stays good for the life of the program, as the unit is a
// namespace-scope object.
const bind::TUnit& XCeedApi_imp() { return cUnit; }

}  // namespace qw
