// The design-data workspace: access to the host's workspace and its workspace manager server, and
// the routines over the workspace interfaces (free documents, harness identifiers, variant
// parameters, the IStrings adapter, the table of violation kinds). The interfaces, enumerations
// and constants are declared in RT_Workspace.qwidl (qw::RT_Workspace).
#pragma once

#include "base/Com.h"
#include "base/OwnerRef.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw {

class TStrings;

using RT_Workspace::IDocument;
using RT_Workspace::IMessagesManager;
using RT_Workspace::IProject;
using RT_Workspace::IProjectVariant;
using RT_Workspace::IReleaseManager;
using RT_Workspace::IStrings;
using RT_Workspace::IWorkspace;
using RT_Workspace::IWorkspacePreferences;
using RT_Workspace::IWSM_ServerInterface;
using RT_Workspace::TErrorGroup;
using RT_Workspace::TErrorKind;
using RT_Workspace::TErrorLevel;
using RT_Workspace::TVariantGraphics;

/// The file name of the host's workspace library, which the host loads before the module asks.
inline constexpr const char* cWorkspaceLibraryName = "libWorkspaceManager.so";

/// The workspace, from the "GetWorkspace" entry of the host's workspace library when that library
/// is loaded (it is never loaded here); nil when it is not loaded or lacks the entry. The entry is
/// looked up again whenever the library was unloaded or replaced since the last call. A failure
/// status of the entry raises, as a safecall failure does.
ComPtr<IWorkspace> GetWorkspace();
/// The workspace manager server ("WorkspaceManager") of the client; nil without a client or when
/// the module does not answer the interface.
ComPtr<IWSM_ServerInterface> WSMServer();
ComPtr<IReleaseManager> GetReleaseManager();
/// The project that holds the document; nil without a workspace or when it does not know the path.
ComPtr<IProject> GetProjectOfDocument(const WideString& ADocPath);
/// Whether a file belongs to no real project: all bits set for true, zero for false. False
/// without a workspace.
LongBool IsFreeDocument(const WideString& Filename);

// Harness identifiers: an optional dotted prefix, then an identifier in braces that may hold an
// instance part before a colon ("U1.U2.{H3:J4}").
bool IsBusConnector(std::string_view ADesignItemID);
bool IsHarnessIdString(std::string_view S);
AnsiString CleanHarnessItemID(std::string_view S);
AnsiString ChainHarnessStrings(std::string_view AString1, std::string_view AString2);
void ExtractHarnessIdAndInstanceName(std::string_view AEntryName, AnsiString& AHarnessId,
                                     AnsiString& AHarnessInstanceName);

// Variants.
TVariantGraphics GetVariantGraphicsFromString(std::string_view Value, TVariantGraphics Default);
bool GetVariantParameterValue(IProjectVariant* AProjectVariant, std::string_view AParameterName, AnsiString& AValue);
bool IsVariantParameterName(IProject* AProject, std::string_view AParameterName);

/// A read-only IStrings over a string list that the caller owns and keeps alive; once told that
/// the list has been freed (OwnerFreed), its calls fail instead of reaching it.
class TStringsAdapter : public TInterfacedObject, public IStrings {
  QW_CLASS(TStringsAdapter, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IStrings)
public:
  explicit TStringsAdapter(TStrings* AStrings)
      : FStrings(AStrings, "The string list of this adapter has been freed") {}
  HRESULT GetCount(Integer* Result) override;
  HRESULT GetItem(Integer Index, WideString* Result) override;
  HRESULT IndexOf(const WideString& Value, Integer* Result) override;
  /// The string list has been freed (an adapter a script made for it).
  void OwnerFreed() { FStrings.Release(); }

private:
  TOwnerRef<TStrings> FStrings;
};

// -- Violation kinds -----------------------------------------------------------------------------

struct TViolationTypeDescription {
  TErrorLevel DefaultLevel;
  TErrorGroup Group;
  AnsiString Description;
};

/// The kind's row of the table; a value outside the kinds gives "Unknown Violation", a warning
/// of the miscellaneous group.
void FillViolationTypeDescription(TErrorKind ErrorKind, TViolationTypeDescription& Description);
AnsiString GetViolationTypeDescription(TErrorKind ErrorKind);
TErrorLevel GetViolationTypeDefaultLevel(TErrorKind ErrorKind);
TErrorGroup GetViolationTypeGroup(TErrorKind ErrorKind);
/// Green, light blue, orange and red for the four levels; black for any other value.
TColor GetErrorLevelColor(TErrorLevel ErrorLevel);

}  // namespace qw
