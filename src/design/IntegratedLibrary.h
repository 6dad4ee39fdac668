// Component libraries: the kind tests, the three forms of a library identifier, the loaders of
// the integrated-library service library's four managers, and the small objects through which
// scripts hand data to those managers.
#pragma once

#include <vector>

#include "base/Com.h"
#include "base/Modules.h"
#include "design/RT_IntegratedLibrary.idl.h"
#include "host-contract/RT_ClientServerInterface.idl.h"
#include "design/RT_Workspace_Libraries.idl.h"

namespace qw {

using RT_IntegratedLibrary::IDeviceSheetManager;
using RT_IntegratedLibrary::IIntegratedLibraryManager;
using RT_IntegratedLibrary::IModelTypeManager;
using RT_IntegratedLibrary::IVerdaneLibraryManager;
using RT_Workspace::TLibIdentifierKind;

/// The host's integrated-library service library; the host loads it, the module never does.
inline constexpr const char* cIntegratedLibraryServiceName = "libIntegratedLibrary.so";

/// The kind tests compare the client's document kind of the path, ignoring case; they raise
/// when there is no client or the client fails.
bool IsIntLibrary(std::string_view ALibraryPath);
bool IsDBLibrary(std::string_view ALibraryPath);
/// By the extension ".DesignLib" alone.
bool IsDesignLibrary(std::string_view ALibraryPath);
bool IsCompositeLibrary(std::string_view ALibraryPath);

/// The kinds' difference when they differ; else the identifiers compared ignoring case (0 for
/// two of kind Any).
Integer CompareLibraryIdentifiers(TLibIdentifierKind AKind1, std::string_view AIdentifier1, TLibIdentifierKind AKind2,
                                  std::string_view AIdentifier2);
/// The library's name, name with extension or full path, with "/" and the table name of a
/// database library.
AnsiString CalculateLibraryIdentifier(TLibIdentifierKind AKind, std::string_view ALibraryPath,
                                      std::string_view ADBTableName);
AnsiString ConvertLibraryIdentifier(TLibIdentifierKind ANewKind, std::string_view AFullIdentifier);
/// The kind whose display name ("Library Name Only", ...) is AString ignoring case; else ADefault.
TLibIdentifierKind GetLibIdentifierKindFromString(std::string_view AString, TLibIdentifierKind ADefault);
TLibIdentifierKind GetLibIdentifierKindFromIdentifier(std::string_view AIdentifier);

/// A full identifier's library path and database table. The table follows the first "/" after a
/// database library's name; an identifier without one splits at its first "/" unless it is an
/// absolute path of this system, whose "/" belong to the path.
struct TLibraryIdentifierParts {
  AnsiString Path;
  AnsiString Table;
};
TLibraryIdentifierParts SplitLibraryIdentifier(std::string_view AFullIdentifier);

/// What an entry of the loaded service library answers through its out parameter; nil when the
/// library is not loaded or lacks the entry.
template <class I>
ComPtr<I> ManagerFromEntry(const char* AEntry) {
  ComPtr<I> Result;
  HMODULE Module = GetModuleHandle(cIntegratedLibraryServiceName);
  if (!Module) return Result;
  using TEntry = void (*)(I**);
  if (auto Entry = reinterpret_cast<TEntry>(GetProcAddress(Module, AEntry))) Entry(Result.Put());
  return Result;
}

/// The managers of the loaded service library; nil when it is not loaded or lacks the entry.
ComPtr<IModelTypeManager> ModelTypeManager();
ComPtr<IIntegratedLibraryManager> IntegratedLibraryManager();
ComPtr<IDeviceSheetManager> DeviceSheetManager();
ComPtr<IVerdaneLibraryManager> VerdaneLibraryManager();

/// A model's data file and the entities it holds.
class TModelDatafile : public TInterfacedObject, public RT_IntegratedLibrary::IModelDatafile {
  QW_CLASS(TModelDatafile, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_IntegratedLibrary::IModelDatafile)
public:
  explicit TModelDatafile(const WideString& AFullPath);
  HRESULT FullPath(WideString* Result) override;
  HRESULT EntityCount(Integer* Result) override;
  /// Fails for an index outside the list.
  HRESULT EntityName(Integer AnIndex, WideString* Result) override;
  HRESULT AddEntity(const WideString& AName) override;

private:
  std::vector<WideString> FEntities;
  WideString FFullPath;
};

/// A simulation model of a server, with its port names; the texts it answers point into the
/// object and stay valid while it and the text live.
class TServerModel : public TInterfacedObject, public RT_IntegratedLibrary::IServerModel {
  QW_CLASS(TServerModel, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_IntegratedLibrary::IServerModel)
public:
  TServerModel(std::string_view AName, Boolean ACheckSchPins, Boolean ACheckModelPins);
  HRESULT Name(AnsiChar** Result) override;
  HRESULT PortCount(Integer* Result) override;
  /// Fails for an index outside the list.
  HRESULT PortName(Integer AnIndex, AnsiChar** Result) override;
  HRESULT AddPort(AnsiChar* AName) override;
  HRESULT CheckSchPins(Boolean* Result) override;
  HRESULT CheckModelPins(Boolean* Result) override;

private:
  std::vector<AnsiString> FPorts;
  AnsiString FName;
  Boolean FCheckSchPins, FCheckModelPins;
};

/// The report information of a library document, which it holds open for its life: a document
/// that was not open before is opened here and closed again at destruction. The seven report
/// operations are a descendant's; called on this class they fail as abstract operations.
class TLibraryReportInfo : public TInterfacedObject, public RT_IntegratedLibrary::ILibraryReportInfo {
  QW_CLASS(TLibraryReportInfo, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_IntegratedLibrary::IReportParameters, RT_IntegratedLibrary::ILibraryReportInfo)
public:
  /// Needs the client; its failures raise.
  explicit TLibraryReportInfo(std::string_view AFileName);
  ~TLibraryReportInfo() override;
  HRESULT GetParameterCount(Integer* Result) override;
  HRESULT GetParameterName(Integer AIndex, WideString* Result) override;
  HRESULT GetParameterValue(Integer AIndex, WideString* Result) override;
  HRESULT GetTitle(WideString* Result) override;
  HRESULT GetLibraryIterator(RT_IntegratedLibrary::ILibObjectIterator** Result) override;
  HRESULT GetComponentCount(Integer* Result) override;
  HRESULT GetComponentList(WideString* Result) override;

  const AnsiString& FileName() const { return FFileName; }
  bool WasOpen() const { return FWasOpen; }
  RT_ClientServerInterface::IServerDocument* Document() const { return FDocument.Get(); }

private:
  AnsiString FFileName;
  bool FWasOpen = false;
  ComPtr<RT_ClientServerInterface::IServerDocument> FDocument;
};

}  // namespace qw
