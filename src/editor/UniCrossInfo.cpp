// Tagger-based units and the language-wide searches.
#include "editor/UniCrossInfo.h"

#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/InterfaceList.h"
#include "base/Paths.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/Tagger.h"

namespace qw::crossinfo {

QW_CLASS_IMPL(TUniUnit, "UniCrossInfo")
QW_CLASS_IMPL(TUniCrossRefInfo, "UniCrossInfo")

// --- Units -------------------------------------------------------------------------------------

ComPtr<IModuleInfo> TUniUnit::ModuleInfo() {
  // Made on first request and holding just the file name; no parse is started here.
  if (!FModuleInfo) FModuleInfo = CreateModuleInfo(FileName());
  return FModuleInfo;
}

ComPtr<IModuleInfo> TUniUnit::CreateModuleInfo(const AnsiString& Name) {
  ComPtr<TModuleInfo> M(NewModuleInfo());
  M->SetName(Name);
  return ComPtr<IModuleInfo>(static_cast<IModuleInfo*>(M.Get()));
}

bool TUniUnit::LoadFile(const AnsiString& FileName, AnsiString& Text) {
  try {
    int F = FileOpen(FileName, fmOpenRead | fmShareDenyNone);
    if (F < 0) return false;
    // Set up only after the handle proved valid, it closes the file on every later way out,
    // exceptions included.
    TScopeExit Close([&] { FileClose(F); });
    Int64 Size = FileSeek(F, Int64(0), 2);
    // FileRead takes an Integer count, so larger files are refused. The seek to the end gave the
    // size; this one goes back to the start for reading.
    if (Size < 0 || Size > 0x7FFFFFFF || FileSeek(F, Int64(0), 0) != 0) return false;
    AnsiString Data(size_t(Size), '\0');
    if (Size && FileRead(F, Data.data(), Integer(Size)) != Integer(Size)) return false;
    // Assigned only after a full read, so a failed load leaves the caller's Text unchanged.
    Text = std::move(Data);
    return true;
  } catch (...) {
    return false;
  }
}

bool TUniUnit::GetText(TUnitText& Text) {
  // Text supplied by the base class wins; the file on disk is read only when there is none.
  if (TUnit::GetText(Text)) return true;
  Text.FileName = FileName();
  return FileExists(FileName()) && LoadFile(FileName(), Text.Text);
}

// With no tagger, ParseText returns a module that has its name and nothing parsed into it.
std::unique_ptr<TTagger> TUniUnit::NewTagger(const AnsiString&, IModuleInfo*) { return nullptr; }

ComPtr<IModuleInfo> TUniUnit::ParseText(const TUnitText& Text) {
  // Each parse fills a fresh module and leaves the unit's current one alone; SetModuleInfo is what
  // puts a module in place.
  ComPtr<IModuleInfo> M = CreateModuleInfo(Text.FileName.empty() ? FileName() : Text.FileName);
  if (std::unique_ptr<TTagger> Tagger = NewTagger(Text.Text, M.Get())) Tagger->Run();
  return M;
}

void TUniUnit::SetModuleInfo(IModuleInfo* Module) {
  FModuleInfo = Module;
  // Setting the unchanged name again passes it on to the new module, which may have been created
  // under another.
  SetFileName(FileName());
}

void TUniUnit::SetFileName(const AnsiString& Name) {
  TUnit::SetFileName(Name);
  if (FModuleInfo) FModuleInfo->SetName(Utf8ToWide(Name));
}

// --- The language ------------------------------------------------------------------------------

bool TUniCrossRefInfo::HandlesFile(std::string_view FileName) {
  AnsiString Ext = ExtractFileExt(FileName);
  if (Ext.empty()) return false;
  // The \1 marks on both sides force a whole match: ".c" is not found in a list that holds only
  // ".cpp".
  AnsiString List = '\1' + LowerCase(GetExtensions()) + '\1';
  return List.find('\1' + LowerCase(Ext) + '\1') != AnsiString::npos;
}

ComPtr<IModuleInfo> TUniCrossRefInfo::GetModuleInfo(std::string_view FileName) {
  // An unknown file and a unit of another class both give an empty pointer, which callers must
  // check.
  auto* U = dynamic_cast<TUniUnit*>(FindUnit(FileName));
  return U ? U->ModuleInfo() : ComPtr<IModuleInfo>();
}

void TUniCrossRefInfo::ParseLatestText(std::string_view FileName) {
  // The wait has a limit, so on return the parse may still be unfinished.
  if (TUnit* U = FindUnit(FileName); U && GlobalCrossInfoExists())
    GetGlobalCrossInfo()->WaitForUnit(U, cWaitForUnitLimit, true);
}

void TUniCrossRefInfo::WalkUnits(const std::function<void(IModuleInfo*)>& Visit) {
  for (Integer I = 0; I < GetUnitCount(); ++I) {
    TUnit* U = GetUnit(I);
    // A pending parse is finished first, so that the search reads the latest declarations.
    if (GlobalCrossInfoExists()) GetGlobalCrossInfo()->WaitForUnit(U);
    // Fetched after the wait, because a finished parse may have replaced the module. Units without
    // one are skipped.
    if (ComPtr<IModuleInfo> M = GetModuleInfo(U->FileName())) Visit(M.Get());
  }
}

void TUniCrossRefInfo::FindSymbols(const WideString& Name, IInterfaceList* List) {
  // Matches from the units come first, then registered routines and types. Nothing here removes
  // duplicates from List.
  WalkUnits([&](IModuleInfo* M) { M->FindSymbols(Name, List); });
  AnsiString N = WideToUtf8(Name);
  FindRegisteredRoutine(N, List);
  FindRegisteredType(N, List, false);
}

void TUniCrossRefInfo::FindRoutines(const WideString& Name, IInterfaceList* List) {
  WalkUnits([&](IModuleInfo* M) { M->FindRoutines(Name, List); });
  FindRegisteredRoutine(WideToUtf8(Name), List);
}

void TUniCrossRefInfo::FindVariables(const WideString& Name, IInterfaceList* List) {
  // Unlike the other two searches, this one covers the units alone and consults no registered
  // names.
  WalkUnits([&](IModuleInfo* M) { M->FindVariables(Name, List); });
}

}  // namespace qw::crossinfo
