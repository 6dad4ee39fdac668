// Script error information and the virtual file systems.
#include "script-engine/core/EngineBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "base/Events.h"
#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "base/FileHandles.h"
#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/Paths.h"
#include "base/Registry.h"
#include "base/Files.h"
#include "base/Modules.h"
#include "base/ProfileStrings.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "script-engine/core/Hub.h"
#include "script-engine/core/EngineRoutines.h"

namespace qw {

// --- Script error information --------------------------------------------------------------------

void TDCExcepInfoWrapper::Assign(TPersistent* Source) {
  // The copy goes through the published properties, so only fields published for this class
  // travel. Any other source, null included, is left to the inherited Assign.
  if (Source && Source->Is<TDCExcepInfoWrapper>()) CopyPublishedProps(Source, this);
  else TPersistent::Assign(Source);
}

void TDCExcepInfoWrapper::ToExcepInfo(EXCEPINFO& Info) const {
  // Starting from a blank record keeps old values out of the fields that are not set below;
  // wReserved is not passed on.
  Info = EXCEPINFO{};
  Info.Code = wCode;
  Info.Source = bstrSource;
  Info.Description = bstrDescription;
  Info.HelpFile = bstrHelpFile;
  Info.HelpContext = DWORD(dwHelpContext);
  Info.SCode = scode;
}

// The nested wrapper is owned and lives as long as this object. SetExcepInfo copies into it, so a
// pointer from GetExcepInfo stays valid until the destructor runs.
TDCScriptErrorInfoWrapper::TDCScriptErrorInfoWrapper() : FExcepInfo(new TDCExcepInfoWrapper) {}
TDCScriptErrorInfoWrapper::~TDCScriptErrorInfoWrapper() { delete FExcepInfo; }

void TDCScriptErrorInfoWrapper::LoadFromBuffer(const void* Block, size_t BlockSize) {
  Cardinal Length = 0;
  // This test must come first: it also keeps the subtraction in the next check from wrapping
  // around below zero.
  if (BlockSize < sizeof(Length)) throw EReadError("Script error block too short");
  // Copying the bytes makes no demand on the alignment of Block.
  std::memcpy(&Length, Block, sizeof(Length));
  // In a block of 65536 bytes the length may be at most 65532, since the length field itself takes
  // four.
  if (Length > BlockSize - sizeof(Length))
    throw EReadError("Script error block claims %u bytes of %u", {Length, Cardinal(BlockSize - sizeof(Length))});
  TMemoryStream Stream;
  Stream.WriteBuffer(static_cast<const Byte*>(Block) + sizeof(Length), Integer(Length));
  // Writing left the position at the end; without the rewind the reader would find an exhausted
  // stream and leave this object unchanged.
  Stream.SetPosition(0);
  ReadObjectFromStream(Stream, this);
}

void TDCScriptErrorInfoWrapper::ToErrorInfo(TScriptErrorInfo& Info) const {
  Info.FilerID = FilerID;
  Info.FileName = FileName;
  Info.CharPos = CharPos;
  Info.LinePos = LinePos;
  FExcepInfo->ToExcepInfo(Info.ExcepInfo);
}

void Error(const AnsiString& Msg) { throw Exception(Msg); }

void RaiseErrorFmt(std::string_view Fmt, TVarRecs Args) { throw Exception(Format(Fmt, Args)); }


// --- Virtual file systems ------------------------------------------------------------------------


QW_CLASS_IMPL(TFileSystem, "dcsystem")
QW_CLASS_IMPL(EScriptFileError, "dcsystem")
QW_CLASS_IMPL(TWin32FileSystem, "dcsystem")

void TFileSystem::RenameFile(const AnsiString& OldName, const AnsiString& NewName) {
  // Descendants override DoRename and report by their answer; this wrapper turns False into an
  // exception.
  if (!DoRename(OldName, NewName)) throw EScriptFileError("Can't rename file %s to file %s", {OldName, NewName});
}

void TFileSystem::DeleteFile(const AnsiString& FileName) {
  if (FileExists(FileName) && !DoDelete(FileName)) throw EScriptFileError("Can't delete file %s", {FileName});
}

void TFileSystem::GetBackupFileName(const AnsiString& FileName, AnsiString& BackupName) {
  // The qw:: prefix is needed because the member of the same name hides the free routine.
  AnsiString Ext = qw::ExtractFileExt(FileName);
  // The dot is dropped, ".~" put in front and the result cut to four characters: ".pas" becomes
  // ".~pas" and then ".~pa", while ".c" becomes ".~c" whole.
  AnsiString NewExt = Ext.empty() ? AnsiString(".~") : (".~" + Ext.substr(1)).substr(0, 4);
  BackupName = qw::ChangeFileExt(FileName, NewExt);
}

void TFileSystem::ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension, AnsiString& Result) {
  Result = qw::ChangeFileExt(FileName, Extension);
}

void TFileSystem::ExtractFileExt(const AnsiString& FileName, AnsiString& Ext) { Ext = qw::ExtractFileExt(FileName); }

AnsiString TWin32FileSystem::Resolve(const AnsiString& FileName) {
  // With FCurrentDir "/src", "a.pas" becomes "/src/a.pas". Rooted names pass unchanged, and so do
  // relative ones while no folder is set, which leaves them to the process's current folder.
  if (FileName.empty() || FileName[0] == PathDelim || FCurrentDir.empty()) return FileName;
  return IncludeTrailingPathDelimiter(FCurrentDir) + FileName;
}

void TWin32FileSystem::GetCurrentDir(AnsiString& Dir) { Dir = FCurrentDir.empty() ? qw::GetCurrentDir() : FCurrentDir; }

TStream* TWin32FileSystem::OpenStream(const AnsiString& FileName, Word Mode) {
  return new TFileStream(Resolve(FileName), Mode);
}

Integer TWin32FileSystem::FileAge(const AnsiString& FileName) { return qw::FileAge(Resolve(FileName)); }

bool TWin32FileSystem::DoRename(const AnsiString& OldName, const AnsiString& NewName) {
  return qw::RenameFile(Resolve(OldName), Resolve(NewName));
}

bool TWin32FileSystem::IsReadOnly(const AnsiString& FileName) {
  Integer Attr = FileGetAttr(Resolve(FileName));
  // The -1 test has to come first: -1 has every bit set, so a failed query would otherwise look
  // read-only.
  return Attr != -1 && (Attr & faReadOnly) != 0;
}

bool TWin32FileSystem::DoDelete(const AnsiString& FileName) { return qw::DeleteFile(Resolve(FileName)); }

bool TWin32FileSystem::FileExists(const AnsiString& FileName) { return qw::FileExists(Resolve(FileName)); }

void TWin32FileSystem::GetTempFileName(const AnsiString& FileName, AnsiString& TempName) {
  AnsiString Path = Resolve(FileName);
  // mkstemp needs six trailing X characters and overwrites them in place, so the name is built in
  // a writable string. The resolved path puts the new file in FileName's folder.
  std::string Template = qw::ExtractFilePath(Path) + qw::ExtractFileName(Path) + "XXXXXX";
  int Fd = mkstemp(Template.data());
  if (Fd < 0) {
    TempName.clear();
    throw EScriptFileError("Can't create temporary filename");
  }
  // Only the descriptor is given up; the empty file stays on disk and keeps the name taken.
  close(Fd);
  TempName = Template;
}

namespace {

// State shared by the routines below. Default stands outside the counting, while each Cache entry
// owns its file system.
struct TFileSystems {
  TFileSystem* Default = nullptr;
  struct TItem {
    std::unique_ptr<TFileSystem> FileSystem;
    // GetFileSystem calls for this descriptor not yet matched by ReleaseFileSystem.
    Integer RefCount = 0;
  };
  // Descriptors are bytes: they are compared exactly.
  std::map<AnsiString, TItem> Cache;
  std::vector<TClass> Classes = {TWin32FileSystem::StaticClass()};
};

TFileSystems& FileSystems() {
  // Built on first use, so a class can be registered even during static initialisation of another
  // unit.
  static TFileSystems S;
  return S;
}

/// The class a descriptor names, read from its stream header without making anything.
TClass DescriptorClass(TStream& Stream) {
  TReader Reader(&Stream, 4096);
  // The reads must follow the stream's layout: signature, prefix, then class name.
  Reader.ReadSignature();
  TFilerFlags Flags;
  Integer ChildPos;
  Reader.ReadPrefix(Flags, ChildPos);
  AnsiString ClassName = Reader.ReadStr();
  for (TClass C : FileSystems().Classes)
    if (C->ClassNameIs(ClassName)) return C;
  throw EScriptFileError("%s is not a file system", {ClassName});
}

}  // namespace

void RegisterFileSystemClass(TClass FileSystemClass) {
  // GetFileSystem relies on this check when it casts a new instance to TFileSystem without testing
  // it.
  if (!FileSystemClass->InheritsFrom(TFileSystem::StaticClass()))
    throw EScriptFileError("%s is not a file system", {AnsiString(FileSystemClass->ClassName())});
  auto& Classes = FileSystems().Classes;
  if (std::find(Classes.begin(), Classes.end(), FileSystemClass) == Classes.end()) Classes.push_back(FileSystemClass);
}

TFileSystem* GetDefaultFileSystem() {
  TFileSystems& S = FileSystems();
  if (!S.Default) S.Default = new TWin32FileSystem(nullptr);
  return S.Default;
}

// Each successful call needs one ReleaseFileSystem. Holders of equal descriptors get the same
// object, so a current folder set by one is seen by the others.
TFileSystem* GetFileSystem(const AnsiString& Descriptor) {
  if (Descriptor.empty()) return GetDefaultFileSystem();
  TFileSystems& S = FileSystems();
  auto It = S.Cache.find(Descriptor);
  if (It != S.Cache.end()) {
    ++It->second.RefCount;
    return It->second.FileSystem.get();
  }
  TMemoryStream Stream;
  Stream.WriteBuffer(Descriptor.data(), Integer(Descriptor.size()));
  Stream.SetPosition(0);
  TClass Class = DescriptorClass(Stream);
  // DescriptorClass has moved the stream; ReadComponent must start at the signature again.
  Stream.SetPosition(0);
  // Until it is cached, the object belongs to this pointer, so a failure while reading frees it
  // and leaves no cache entry.
  std::unique_ptr<TFileSystem> FS(static_cast<TFileSystem*>(Class->Create(nullptr)));
  Stream.ReadComponent(FS.get());
  TFileSystem* Result = FS.get();
  S.Cache[Descriptor] = {std::move(FS), 1};
  return Result;
}

void ReleaseFileSystem(TFileSystem* FileSystem) {
  TFileSystems& S = FileSystems();
  // The default file system is never counted, so releasing it does nothing; it lives until
  // FinalizeFileSystems.
  if (!FileSystem || FileSystem == S.Default) return;
  for (auto It = S.Cache.begin(); It != S.Cache.end(); ++It)
    if (It->second.FileSystem.get() == FileSystem) {
      // Erasing the entry destroys the file system and invalidates It, so the loop must be left at
      // once. Two gets and two releases take the count 1, 2, 1, 0.
      if (--It->second.RefCount <= 0) S.Cache.erase(It);
      return;
    }
}

namespace {
/// Holds a file system for a scope.
struct TFileSystemUse {
  explicit TFileSystemUse(const AnsiString& Descriptor) : FS(GetFileSystem(Descriptor)) {}
  ~TFileSystemUse() { ReleaseFileSystem(FS); }
  // A copy would release the same reference twice.
  TFileSystemUse(const TFileSystemUse&) = delete;
  TFileSystemUse& operator=(const TFileSystemUse&) = delete;
  TFileSystem* FS;
};
}  // namespace

void GetFileExtension(const AnsiString& FileName, const AnsiString& Descriptor, AnsiString& Ext) {
  // If nobody else holds the descriptor, the file system is made here and destroyed again on
  // return.
  TFileSystemUse Use(Descriptor);
  Use.FS->ExtractFileExt(FileName, Ext);
}

void ExpandRelativeFileName(const AnsiString& BaseFile, const AnsiString& FileName, const AnsiString& Descriptor,
                            AnsiString& Result) {
  // An empty name stays empty instead of expanding to the base file's folder.
  if (FileName.empty()) {
    Result.clear();
    return;
  }
  ExpandInFileSystem(ExtractFilePath(BaseFile), FileName, Descriptor, Result);
}

void ExpandInFileSystem(const AnsiString& Folder, const AnsiString& FileName, const AnsiString& Descriptor,
                        AnsiString& Result) {
  TFileSystemUse Use(Descriptor);
  // Expanded against the folder itself: no current folder, the process's or the file
  // system's, is changed for it.
  AnsiString Base = Folder;
  // The file system may answer an empty folder, as the base class does; "." then stands in below.
  if (Base.empty()) Use.FS->GetCurrentDir(Base);
  if (!FileName.empty() && FileName[0] == PathDelim) Result = ExpandFileName(FileName);
  else Result = ExpandFileName(IncludeTrailingPathDelimiter(Base.empty() ? AnsiString(".") : Base) + FileName);
}

void GetFormFileName(const AnsiString& UnitFileName, const AnsiString&, AnsiString& FormFileName) {
  FormFileName = ChangeFileExt(UnitFileName, ".dfm");
}

void GetTypeLibName(const GUID& LibId, AnsiString& Name) {
  Name.clear();
  TRegistry Reg(KEY_READ);
  Reg.SetRootKey(HKEY_CLASSES_ROOT);
  AnsiString Key = "TypeLib\\" + GUIDToString(LibId);
  if (!Reg.OpenKeyReadOnly(Key)) return;
  TStringList Versions;
  Reg.GetKeyNames(&Versions);
  // The next path starts from the root again, so the open key is closed first.
  Reg.CloseKey();
  if (Versions.Count() == 0) return;  // a key without a version names nothing
  if (Reg.OpenKeyReadOnly(Key + "\\" + Versions.Strings(0))) Name = Reg.ReadString("");
}

HMODULE GetModuleOfAddress(const void* Address) {
  Dl_info Info;
  link_map* Map = nullptr;
  if (!Address || !dladdr1(Address, &Info, reinterpret_cast<void**>(&Map), RTLD_DL_LINKMAP) || !Map) return nullptr;
  // The loader gives the main program an empty name, so it cannot be looked up by name.
  if (!Map->l_name || !*Map->l_name) return GetModuleHandle(nullptr);  // the main program
  return GetModuleHandle(Map->l_name);
}

void GetResourceTypeName(std::uintptr_t ResType, AnsiString& Name) {
  // The index is the type number, so unnamed types keep an empty entry: 10 gives "RCDATA", 16
  // "VERSION".
  static const char* const Names[] = {
      "",        "CURSOR",      "BITMAP", "ICON",         "MENU",         "DIALOG",    "STRING",     "FONTDIR",
      "FONT",    "ACCELERATOR", "RCDATA", "MESSAGETABLE", "GROUP_CURSOR", "",          "GROUP_ICON", "",
      "VERSION", "DLGINCLUDE",  "",       "PLUGPLAY",     "VXD",          "ANICURSOR", "ANIICON"};
  if (ResType > 22) Name = reinterpret_cast<const char*>(ResType);
  else Name = Names[ResType];
}

void FinalizeFileSystems() {
  TFileSystems& S = FileSystems();
  // Entries go whatever their count, so no pointer from GetFileSystem may be used afterwards.
  S.Cache.clear();
  // Default is nulled before the delete, so a later GetDefaultFileSystem makes a new one.
  delete std::exchange(S.Default, nullptr);
}

}  // namespace qw
