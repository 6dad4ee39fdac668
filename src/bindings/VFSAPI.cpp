// The host's virtual file system for scripts: the generated routines of VFSAPI.qwidl, the
// module's own path helpers, the search record with its own wrapper, the stream class, and the
// file-record routines, which bind a script's file variable to a virtual file and read and write
// it through script strings of checked length.
#include "base/Published.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "host-contract/VFSAPI.bind.h"
#include "host-contract/VFSAPI.h"
#include "script-engine/pascal/FileIO.h"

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

/// The host's virtual files as a file system of the runtime's file variables: an open file is one
/// of the host's virtual-file streams.
class THostVirtualFiles final : public TScriptFileSystem {
public:
  std::shared_ptr<TStream> Open(const AnsiString& Name, Word Mode) override {
    auto Stream = std::make_shared<TVFS_Stream>(Name, Integer(Mode));
    if (Stream->Handle() == 0) return nullptr;
    return Stream;
  }
};

/// The typed-file record of a script's file variable (not in text mode from here on).
TScriptFileRec& FileRecord(const Variant& F, const char* Routine) {
  ComPtr<IScriptFileHandle> Handle = GetFileObject(F);
  if (!Handle) throw EScriptError("%s needs a file variable", {AnsiString(Routine)});
  Handle->SetIsText(false);
  return *Handle->GetFileRec();  // the script's variable keeps the object alive
}

template <class Op>
auto OnFile(const Variant& F, const char* Routine, Op&& Action) {
  TScriptFileRec& Rec = FileRecord(F, Routine);
  if constexpr (std::is_void_v<decltype(Action(Rec))>) {
    Action(Rec);
    CheckScriptIO();
  } else {
    auto Result = Action(Rec);
    CheckScriptIO();
    return Result;
  }
}

/// The bytes of Count records of the file; a count that does not fit a script string is refused.
size_t BlockSize(const TScriptFileRec& F, Integer Count, const char* Routine) {
  const Int64 Bytes = Int64(Count) * F.RecSize;
  if (Count < 0 || Bytes > (Int64(1) << 30))
    throw EScriptError("%s: %d records of %d bytes are too many", {AnsiString(Routine), Count, F.RecSize});
  return size_t(Bytes);
}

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
    Routine<&VFS_ChangeFileExt>("VFS_ChangeFileExt",
                                "function(const AFileName: string; const AExtension: string): string"),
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
    Routine<+[](Variant& F, std::string_view Name) { return BindHostFile(F, Name); }>(
        "VFS_AssignFile", "function(var F; const AFileName: string): Boolean"),
    Routine<+[](Variant& F) { OnFile(F, "VFS_Reset", [](TScriptFileRec& R) { ResetBinary(R, R.RecSize); }); }>(
        "VFS_Reset", "procedure(var F)"),
    Routine<+[](Variant& F, std::string_view Editor) {
      const AnsiString Name = OnFile(F, "VFS_Rewrite", [](TScriptFileRec& R) {
        RewriteBinary(R, R.RecSize);
        return R.Name;
      });
      if (!Editor.empty()) VFSAPI::VFS_SetFileEditorName(Name, Editor);
    }>("VFS_Rewrite", "procedure(var F; const AEditorName: string)"),
    Routine<+[](Variant& F) { OnFile(F, "VFS_CloseFile", [](TScriptFileRec& R) { CloseBinary(R); }); }>(
        "VFS_CloseFile", "procedure(var F)"),
    Routine<+[](Variant& F) { OnFile(F, "VFS_Truncate", [](TScriptFileRec& R) { TruncateBinary(R); }); }>(
        "VFS_Truncate", "procedure(var F)"),
    // Buf holds what was read: whole records only, AmtTransferred of them.
    Routine<+[](Variant& F, AnsiString& Buf, Integer Count, Integer& Done) {
      OnFile(F, "VFS_BlockRead", [&](TScriptFileRec& R) {
        AnsiString Bytes(BlockSize(R, Count, "VFS_BlockRead"), '\0');
        BlockReadBinary(R, Bytes.data(), Count, &Done);
        Bytes.resize(size_t(Done) * size_t(R.RecSize));
        Buf = std::move(Bytes);
      });
    }>("VFS_BlockRead", "procedure(var F; var Buf: string; Count: Integer; var AmtTransferred: Integer)"),
    // Buf must hold the Count records it writes.
    Routine<+[](Variant& F, const AnsiString& Buf, Integer Count, Integer& Done) {
      OnFile(F, "VFS_BlockWrite", [&](TScriptFileRec& R) {
        const size_t Bytes = BlockSize(R, Count, "VFS_BlockWrite");
        if (Buf.size() < Bytes)
          throw EScriptError("VFS_BlockWrite: %d records need %d bytes, the buffer has %d",
                             {Count, Int64(Bytes), Int64(Buf.size())});
        BlockWriteBinary(R, Buf.data(), Count, &Done);
      });
    }>("VFS_BlockWrite", "procedure(var F; const Buf: string; Count: Integer; var AmtTransferred: Integer)"),
    Routine<+[](Variant& F) { return OnFile(F, "VFS_FilePos", [](TScriptFileRec& R) { return BinaryFilePos(R); }); }>(
        "VFS_FilePos", "function(var F): Integer"),
    Routine<+[](Variant& F) { return OnFile(F, "VFS_FileSize", [](TScriptFileRec& R) { return BinaryFileSize(R); }); }>(
        "VFS_FileSize", "function(var F): Integer"),
    Routine<+[](Variant& F) { return OnFile(F, "VFS_Eof", [](TScriptFileRec& R) { return EofBinary(R); }); }>(
        "VFS_Eof", "function(var F): Boolean"),
    Constructor<TVFS_Stream,
                +[](const TMetaClass*, std::string_view Name, Integer Mode) { return new TVFS_Stream(Name, Mode); }>(
        "Create", "constructor(const AVFSFileName: string; AMode: Integer)"),
    Method<TVFS_Stream, &TVFS_Stream::LoadFromFile>("LoadFromFile", "procedure(const FileName: string)"),
    Method<TVFS_Stream, &TVFS_Stream::SaveToFile>("SaveToFile", "procedure(const FileName: string)"),
    Class<TVFS_Stream>(),
};

const TUnit cUnit{"VFSAPI_imp", cEntries};

}  // namespace

TScriptFileSystem* HostVirtualFiles() {
  static THostVirtualFiles Files;
  return VFSAPI::VfsApiSlots.VFSAPI_VFS_StreamCreate ? &Files : nullptr;
}

bool BindHostFile(Variant& F, std::string_view Name) {
  ComPtr<IScriptFileHandle> File(new TFileVariant);
  TScriptFileSystem* Files = HostVirtualFiles();
  if (Files) AssignFileObject(*File, Name, Files);
  DerefVariant(F) = Variant(static_cast<IInterface*>(File.Get()));
  return Files != nullptr;
}

const bind::TDeclaredUnit& VFSAPI_Declared() { return idl::Bind_VFSAPI; }
const bind::TUnit& VFSAPI_imp() { return cUnit; }

}  // namespace qw
