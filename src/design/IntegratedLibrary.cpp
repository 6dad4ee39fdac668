/*
 * Tells kinds of library apart by the host's document kind or by file extension, and builds,
 * splits, compares and converts the identifiers that name a library, with a database table after a
 * slash where there is one. Converting is a split followed by a new calculation, and asking for a
 * document kind throws when there is no client. The model classes are lists filled by their Add
 * methods and read by index, with the work done inside SafeCall. The report class holds a library
 * document for its own lifetime and leaves its queries to derived classes.
 */
#include "design/IntegratedLibrary.h"

#include "base/Exceptions.h"
#include "base/Idl.h"
#include "base/Modules.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Paths.h"

namespace qw {

using namespace RT_IntegratedLibrary;
using namespace RT_Workspace;

QW_CLASS_IMPL(TModelDatafile, "RT_IntegratedLibrary")
QW_CLASS_IMPL(TServerModel, "RT_IntegratedLibrary")
QW_CLASS_IMPL(TLibraryReportInfo, "RT_IntegratedLibrary")

namespace {

// Asks by path alone and throws without a client, so a missing host is not mistaken for an unknown
// kind.
AnsiString DocumentKindOf(std::string_view APath) {
  ComPtr<IClient> C = Client();
  if (!C) throw Exception("No client for the document kind of a library");
  return WideToUtf8(OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Utf8ToWide(APath)));
}

// The file name, whichever delimiter the path was written with.
AnsiString LibraryFileName(std::string_view APath) { return ExtractFileName(GetUnixFileName(APath)); }

// True for a drive letter with a colon, as in "C:\Libs", and for a network path that starts with
// two slashes of either sort.
bool HasDrive(std::string_view APath) {
  if (APath.size() >= 2 && APath[1] == ':' &&
      ((APath[0] >= 'A' && APath[0] <= 'Z') || (APath[0] >= 'a' && APath[0] <= 'z')))
    return true;
  return APath.starts_with("\\\\") || APath.starts_with("//");
}

// An absolute path of this system begins at its root.
bool IsRootedPath(std::string_view APath) { return APath.starts_with('/') || HasDrive(APath); }

}  // namespace

bool IsIntLibrary(std::string_view ALibraryPath) { return SameText(DocumentKindOf(ALibraryPath), "INTLIBRARY"); }

bool IsDBLibrary(std::string_view ALibraryPath) {
  AnsiString Kind = DocumentKindOf(ALibraryPath);
  return SameText(Kind, "DATABASELIB") || SameText(Kind, "SVNDATABASELIB");
}

// Goes by the extension alone, ignoring case, so unlike the other two tests it needs no client.
bool IsDesignLibrary(std::string_view ALibraryPath) {
  return SameText(ExtractFileExt(LibraryFileName(ALibraryPath)), ".DesignLib");
}

bool IsCompositeLibrary(std::string_view ALibraryPath) {
  return IsIntLibrary(ALibraryPath) || IsDBLibrary(ALibraryPath) || IsDesignLibrary(ALibraryPath);
}

Integer CompareLibraryIdentifiers(TLibIdentifierKind AKind1, std::string_view AIdentifier1, TLibIdentifierKind AKind2,
                                  std::string_view AIdentifier2) {
  // Identifiers of different kinds sort by the kind's enum value, whatever their texts.
  if (AKind1 != AKind2) return Integer(AKind1) - Integer(AKind2);
  // Two identifiers of kind Any are equal even when their texts differ.
  if (AKind1 == eLibIdentifierKind_Any) return 0;
  return AnsiCompareText(AIdentifier1, AIdentifier2);
}

// For "C:\Libs\Parts.DbLib", reported as a database library, and table "Resistors", the three
// kinds give "Parts/Resistors", "Parts.DbLib/Resistors" and "C:\Libs\Parts.DbLib/Resistors". Other
// kinds give an empty text.
AnsiString CalculateLibraryIdentifier(TLibIdentifierKind AKind, std::string_view ALibraryPath,
                                      std::string_view ADBTableName) {
  AnsiString Result;
  switch (AKind) {
    case eLibIdentifierKind_NameNoType: Result = ChangeFileExt(LibraryFileName(ALibraryPath), ""); break;
    case eLibIdentifierKind_NameWithType: Result = LibraryFileName(ALibraryPath); break;
    case eLibIdentifierKind_FullPath: Result = AnsiString(ALibraryPath); break;
    default: break;
  }
  // The test takes the full path, as Result may have lost the extension by now. An empty Result
  // gets no table, which would otherwise leave a bare "/Resistors".
  if (!Result.empty() && !ADBTableName.empty() && IsDBLibrary(ALibraryPath)) Result += "/" + AnsiString(ADBTableName);
  return Result;
}

TLibraryIdentifierParts SplitLibraryIdentifier(std::string_view AFullIdentifier) {
  // Tries each slash from the left until the part before it is a database library.
  // "/libs/Parts.DbLib/Resistors" fails at "/libs" and splits after "Parts.DbLib". Starting at 1
  // passes over a leading root slash, which would give an empty path.
  for (size_t P = AFullIdentifier.find('/', 1); P != std::string_view::npos; P = AFullIdentifier.find('/', P + 1)) {
    std::string_view Path = AFullIdentifier.substr(0, P);
    if (IsDBLibrary(Path)) return {AnsiString(Path), AnsiString(AFullIdentifier.substr(P + 1))};
  }
  size_t P = AFullIdentifier.find('/');
  // With no database library found, a rooted path is kept whole since its slashes are folders. An
  // unrooted "Parts/Resistors" is split at its first slash below.
  if (P == std::string_view::npos || IsRootedPath(AFullIdentifier)) return {AnsiString(AFullIdentifier), {}};
  return {AnsiString(AFullIdentifier.substr(0, P)), AnsiString(AFullIdentifier.substr(P + 1))};
}

AnsiString ConvertLibraryIdentifier(TLibIdentifierKind ANewKind, std::string_view AFullIdentifier) {
  TLibraryIdentifierParts Parts = SplitLibraryIdentifier(AFullIdentifier);
  return CalculateLibraryIdentifier(ANewKind, Parts.Path, Parts.Table);
}

TLibIdentifierKind GetLibIdentifierKindFromString(std::string_view AString, TLibIdentifierKind ADefault) {
  const auto& Texts = idl::Enum_TLibIdentifierKind.Texts;
  // The position in Texts becomes the enum value, so the texts must stand in the order of the
  // enum, starting at 0.
  for (size_t I = 0; I < Texts.size(); ++I)
    if (AnsiSameText(Texts[I], AString)) return TLibIdentifierKind(I);
  return ADefault;
}

TLibIdentifierKind GetLibIdentifierKindFromIdentifier(std::string_view AIdentifier) {
  // Decided before the cut at the first slash, which would reduce a rooted path to its first part
  // or to nothing.
  if (IsRootedPath(AIdentifier)) return eLibIdentifierKind_FullPath;
  std::string_view Name = AIdentifier.substr(0, AIdentifier.find('/'));
  if (Name.empty()) return eLibIdentifierKind_Any;
  AnsiString Kind = DocumentKindOf(Name);
  // Only the first seven letters count, so a longer kind name that begins with "UNKNOWN" also
  // means a name without a type.
  return AnsiSameText(std::string_view(Kind).substr(0, 7), "UNKNOWN") ? eLibIdentifierKind_NameNoType
                                                                      : eLibIdentifierKind_NameWithType;
}

ComPtr<IModelTypeManager> ModelTypeManager() {
  return ManagerFromEntry<IModelTypeManager>("LibApi_GetModelTypeManager");
}
ComPtr<IIntegratedLibraryManager> IntegratedLibraryManager() {
  return ManagerFromEntry<IIntegratedLibraryManager>("LibApi_GetLibraryManager");
}
ComPtr<IDeviceSheetManager> DeviceSheetManager() {
  return ManagerFromEntry<IDeviceSheetManager>("LibApi_GetDeviceSheetManager");
}
ComPtr<IVerdaneLibraryManager> VerdaneLibraryManager() {
  return ManagerFromEntry<IVerdaneLibraryManager>("LibApi_GetVerdaneLibraryManager");
}

TModelDatafile::TModelDatafile(const WideString& AFullPath) : FFullPath(AFullPath) {}

HRESULT TModelDatafile::FullPath(WideString* Result) {
  return SafeCall([&] { *Result = FFullPath; });
}
HRESULT TModelDatafile::EntityCount(Integer* Result) {
  return SafeCall([&] { *Result = Integer(FEntities.size()); });
}
// Valid indexes run from 0 to the count minus 1. The exception is thrown inside the SafeCall
// lambda, as the method itself answers an HRESULT.
HRESULT TModelDatafile::EntityName(Integer AnIndex, WideString* Result) {
  return SafeCall([&] {
    if (AnIndex < 0 || size_t(AnIndex) >= FEntities.size())
      throw EListError("List index out of bounds (%d)", {AnIndex});
    *Result = FEntities[size_t(AnIndex)];
  });
}
HRESULT TModelDatafile::AddEntity(const WideString& AName) {
  return SafeCall([&] { FEntities.push_back(AName); });
}

TServerModel::TServerModel(std::string_view AName, Boolean ACheckSchPins, Boolean ACheckModelPins)
    : FName(AName), FCheckSchPins(ACheckSchPins), FCheckModelPins(ACheckModelPins) {}

// Hands out a pointer into the model's own string, not a copy, so it must not be used after the
// model is gone.
HRESULT TServerModel::Name(AnsiChar** Result) {
  return SafeCall([&] { *Result = FName.data(); });
}
HRESULT TServerModel::PortCount(Integer* Result) {
  return SafeCall([&] { *Result = Integer(FPorts.size()); });
}
// The pointer refers to the stored name; use it before the next AddPort, which may move the names.
HRESULT TServerModel::PortName(Integer AnIndex, AnsiChar** Result) {
  return SafeCall([&] {
    if (AnIndex < 0 || size_t(AnIndex) >= FPorts.size()) throw EListError("List index out of bounds (%d)", {AnIndex});
    *Result = FPorts[size_t(AnIndex)].data();
  });
}
// A null name is stored as an empty one, so the port still counts and later ports keep their
// positions.
HRESULT TServerModel::AddPort(AnsiChar* AName) {
  return SafeCall([&] { FPorts.emplace_back(AName ? AName : ""); });
}
HRESULT TServerModel::CheckSchPins(Boolean* Result) {
  return SafeCall([&] { *Result = FCheckSchPins; });
}
HRESULT TServerModel::CheckModelPins(Boolean* Result) {
  return SafeCall([&] { *Result = FCheckModelPins; });
}

TLibraryReportInfo::TLibraryReportInfo(std::string_view AFileName) : FFileName(AFileName) {
  ComPtr<IClient> C = Client();
  if (!C) throw Exception("No client for the library report");
  const WideString Path = Utf8ToWide(AFileName);
  FDocument = OleCheck(&IClient::GetDocumentByPath, C, Path);
  // Recorded before anything is opened, since the destructor needs to know whether the document
  // was open already.
  FWasOpen = FDocument != nullptr;
  if (!FWasOpen)
    FDocument = OleCheck(&IClient::OpenDocument, C, OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path), Path);
}

// Closes only a document that the constructor opened; one that was open before stays open.
TLibraryReportInfo::~TLibraryReportInfo() {
  if (FWasOpen || !FDocument) return;
  // Called without OleCheck, so that a failing close does not throw out of the destructor.
  if (ComPtr<IClient> C = Client()) C->CloseDocument(FDocument.Get());
}

namespace {
// Shared by the queries below: each raises the abstract error inside SafeCall and leaves its
// output parameter unwritten.
HRESULT Abstract() {
  return SafeCall([] { throw EAbstractError("Abstract Error"); });
}
}  // namespace

HRESULT TLibraryReportInfo::GetParameterCount(Integer*) { return Abstract(); }
HRESULT TLibraryReportInfo::GetParameterName(Integer, WideString*) { return Abstract(); }
HRESULT TLibraryReportInfo::GetParameterValue(Integer, WideString*) { return Abstract(); }
HRESULT TLibraryReportInfo::GetTitle(WideString*) { return Abstract(); }
HRESULT TLibraryReportInfo::GetLibraryIterator(ILibObjectIterator**) { return Abstract(); }
HRESULT TLibraryReportInfo::GetComponentCount(Integer*) { return Abstract(); }
HRESULT TLibraryReportInfo::GetComponentList(WideString*) { return Abstract(); }

}  // namespace qw
