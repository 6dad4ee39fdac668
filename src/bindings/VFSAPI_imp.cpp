// The host's virtual file system for scripts: the generated routines of VFSAPI.qwidl, the
// module's own path helpers, the search record with its own wrapper, and the stream class.
#include "base/Published.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "rtl/VFSAPI.bind.h"
#include "rtl/VFSAPI.h"

namespace qw {

/// A search record as scripts hold it: what the last find answered. The host's search state
/// stays inside; VFS_FindClose, or the last reference going, releases it.
class TVFSSearchRecWrapper : public TRecordWrapperOf<TVFS_SearchRec> {
  QW_CLASS(TVFSSearchRecWrapper, TDCRecordWrapper)
public:
  AnsiString getName() const { return Record.Name; }
  Int64 getSize() const { return Record.Size; }
  Integer getAttr() const { return Record.Attr; }
  TDateTime getTime() const { return Record.Time; }
};
QW_PUBLISHED(TVFSSearchRecWrapper, "VFSAPI", Property("Name", &TVFSSearchRecWrapper::getName),
             Property("Size", &TVFSSearchRecWrapper::getSize), Property("Attr", &TVFSSearchRecWrapper::getAttr),
             Property("Time", &TVFSSearchRecWrapper::getTime))

namespace {

using namespace bind;
using W = TVFSSearchRecWrapper;

TVFS_SearchRec& SearchRecord(const Variant& V) {
  TVFS_SearchRec* Rec = RecordArgument<W>(V, "TVFS_SearchRec");
  if (!Rec) throw EScriptError("The search needs a TVFS_SearchRec, not nil");
  return *Rec;
}

TEntry SearchRecordType() {
  TEntry E{TKind::RecordType, "TVFS_SearchRec"};
  E.Invoker = [](void*, std::span<Variant>, Variant& Result) { Result = NewRecordOf<W>(TVFS_SearchRec()); };
  return E;
}

const TEntry cEntries[] = {
    SearchRecordType(),
    Routine<&SetAllVfsApiProcedures>("SetAllVfsApiProcedures", "procedure"),
    Routine<&VFS_AddPathSeparator>("VFS_AddPathSeparator", "function(const Path: string): string"),
    Routine<&VFS_ChangeFileExt>("VFS_ChangeFileExt", "function(const AFileName: string; const AExtension: string): string"),
    DateRoutine<&VFS_FileAge>("VFS_FileAge", "function(const AFileName: string): TDateTime"),
    Routine<&VFS_ImportFile>("VFS_ImportFile",
                             "function(const Source: string; const TargetFolder: string; AsLink: Boolean; AsText: "
                             "Boolean; ConfirmOverwrite: Boolean): string"),
    Routine<+[](std::string_view Path, Integer Attr, const Variant& F) {
      return VFSAPI::VFS_FindFirst(Path, Attr, SearchRecord(F));
    }>("VFS_FindFirst", "function(const APath: string; Attr: Integer; const F: IDispatch): Integer"),
    Routine<+[](const Variant& F) { return VFSAPI::VFS_FindNext(SearchRecord(F)); }>(
        "VFS_FindNext", "function(const F: IDispatch): Integer"),
    Routine<+[](const Variant& F) {
      TVFS_SearchRec& Rec = SearchRecord(F);
      VFSAPI::VFS_FindClose(Rec);
      Rec.Handle = nullptr;  // the host's search state goes with the search
    }>("VFS_FindClose", "procedure(const F: IDispatch)"),
    Constructor<TVFS_Stream, +[](const TMetaClass*, std::string_view Name, Integer Mode) {
      return new TVFS_Stream(Name, Mode);
    }>("Create", "constructor(const AVFSFileName: string; AMode: Integer)"),
    Method<TVFS_Stream, &TVFS_Stream::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<TVFS_Stream, &TVFS_Stream::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Class<TVFS_Stream>(),
};

const TUnit cUnit{"VFSAPI_imp", cEntries};

}  // namespace

const bind::TDeclaredUnit& VFSAPI_Declared() { return idl::Bind_VFSAPI; }
const bind::TUnit& VFSAPI_imp() { return cUnit; }

}  // namespace qw
