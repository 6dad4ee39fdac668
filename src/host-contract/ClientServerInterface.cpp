/*
 * Stores the module-wide client and server pointers, translates the documents-bar grouping to and
 * from text, and implements the notification objects exchanged with the host. Initialization binds
 * the host's procedures, asks for the client and stores it; Client() and Server() then turn the
 * stored pointers into counted references. Notifications are filled by a constructor or a Create
 * function and read through interface getters. Those getters run inside SafeCall and hand out
 * copies of text or new references, so a receiver does not depend on the notification's own
 * members.
 */
#include "host-contract/ClientServerInterface.h"

#include <atomic>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/Startup.h"

namespace qw {

using namespace ClientProcs;
using namespace RT_ClientServerInterface;

namespace {

// The slots hold their references without a count (see SetClient).
std::atomic<IClient*> ClientSlot{nullptr};
// Atomic, so a reader on another thread gets either the old or the new pointer whole. That does
// not keep the object alive: this rests on whoever stored it.
std::atomic<IServerModule*> ServerSlot{nullptr};

}  // namespace

// The reference is added after the load, so the stored object must still be alive at that moment.
// Callers should hold the result in a local and test it once, as a second call may return
// something else.
ComPtr<IClient> Client() { return ComPtr<IClient>(ClientSlot.load()); }
ComPtr<IServerModule> Server() { return ComPtr<IServerModule>(ServerSlot.load()); }
// Overwrites the slot without releasing the former pointer, which matches its uncounted storage.
// Passing null empties the slot.
void SetClient(IClient* AClient) { ClientSlot = AClient; }
void SetServer(IServerModule* AServer) { ServerSlot = AServer; }

AnsiString DocBarGroupingToString(TDocumentsBarGrouping Value) {
  // The value may come as a number from stored settings: one outside the enumeration has no text.
  const auto& Texts = idl::Enum_TDocumentsBarGrouping.Texts;
  // The cast makes a negative number very large, so a single comparison covers both ends. With
  // three texts, 2 is the last value that has one, and 3 or -1 gives an empty string. The texts
  // must stand in the order of the enumeration's values.
  return size_t(Value) < Texts.size() ? AnsiString(Texts[size_t(Value)]) : AnsiString();
}

TDocumentsBarGrouping StringToDocBarGrouping(std::string_view Value) {
  // "1" and "0" are read as yes and no, not as positions in the enumeration. "2" therefore matches
  // neither these tests nor a display text and ends as dbgNone.
  if (Value == "1" || SameText(Value, "True")) return dbgByDocKind;
  if (Value == "0" || SameText(Value, "False")) return dbgNone;
  const auto& Texts = idl::Enum_TDocumentsBarGrouping.Texts;
  // The position of the matching text becomes the enumeration value, the reverse of
  // DocBarGroupingToString, so both depend on the same order of texts.
  for (std::size_t I = 0; I < Texts.size(); ++I)
    if (SameText(Value, Texts[I])) return TDocumentsBarGrouping(I);
  return dbgNone;
}

void Initialize_RT_ClientServerInterface() {
  // Must come first: the request for the client goes through a procedure slot that this call
  // fills.
  SetAllClientApiProcedures();
  ComPtr<IClient> Local;
  ClientAPI_GetClientInterface(Local);
  // Local gives up its reference on return while the slot keeps the bare pointer, which is why the
  // host has to keep its client alive. If the host returns no client, the slot keeps its earlier
  // value.
  if (Local) SetClient(Local.Get());
}

// -- Notification classes ------------------------------------------------------------------------

QW_CLASS_IMPL(TNotificationWithCode, "RT_ClientServerInterface")
QW_CLASS_IMPL(TViewNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TDocumentFormNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TSystemNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TMessagesNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TModuleNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TVerdanePortalNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TDragDropNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TDocumentRequest, "RT_ClientServerInterface")
QW_CLASS_IMPL(TVCSNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TFastCrossSelectNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TSoftDesignNotification, "RT_ClientServerInterface")
QW_CLASS_IMPL(TDocumentNotification, "RT_ClientServerInterface")

HRESULT TNotificationWithCode::CodeOf(Integer* Result) {
  // Shared by the coded classes, whose own GetCode overrides forward to it. The code is set at
  // construction and has no setter.
  return SafeCall([&] { *Result = FCode; });
}

HRESULT TModuleNotification::GetModuleName(WideString* Result) {
  // The name is kept as UTF-8 and converted at each call, so the caller receives its own wide
  // string.
  return SafeCall([&] { *Result = Utf8ToWide(FModuleName); });
}

HRESULT TVerdanePortalNotification::GetApplicationName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FApplicationName); });
}

HRESULT TDragDropNotification::GetDragDropObject(IDragDropObject** Result) {
  // The temporary ComPtr adds a reference and Detach passes it on, so the caller must release the
  // result. Returning the member's bare pointer would leave the caller releasing a reference it
  // never had. A null member yields null.
  return SafeCall([&] { *Result = ComPtr<IDragDropObject>(FDragDropObject).Detach(); });
}

HRESULT TDocumentRequest::GetServerDocument(IServerDocument** Result) {
  return SafeCall([&] { *Result = ComPtr<IServerDocument>(FServerDocument).Detach(); });
}

HRESULT TDocumentRequest::GetRequestResult(Integer* Result) {
  // Until a receiver calls SetRequestResult, this returns the initial result given to the
  // constructor, so the sender should choose that as the answer for nobody having replied.
  return SafeCall([&] { *Result = FRequestResult; });
}

HRESULT TDocumentRequest::SetRequestResult(Integer aResult) {
  // Overwrites the earlier answer: with several receivers, the last one to write decides.
  return SafeCall([&] { FRequestResult = aResult; });
}

// Returns a bare pointer, so the caller must take charge of the new object. An object made with
// the plain constructor has an empty revision string instead.
TVCSNotification* TVCSNotification::CreateForStatusChanged(Integer ACode, const WideString& AVCSFileNames,
                                                           const WideString& AVcsRevisionString) {
  auto* N = new TVCSNotification(ACode, AVCSFileNames);
  N->FVcsRevisionString = AVcsRevisionString;
  return N;
}

HRESULT TVCSNotification::GetFileNames(WideString* Result) {
  // The names are kept and returned as the one string the creator passed; nothing here splits or
  // checks it.
  return SafeCall([&] { *Result = FFileNames; });
}

HRESULT TVCSNotification::GetVcsRevisionString(WideString* Result) {
  return SafeCall([&] { *Result = FVcsRevisionString; });
}

// Several neighbouring parameters are wide strings, so swapped arguments compile unnoticed. The
// initializers follow the order in which the members are declared, which is the order in which C++
// initializes them.
TFastCrossSelectNotification::TFastCrossSelectNotification(
    Integer ACode, const WideString& AObjectType, const WideString& AObjectDesignator, const WideString& ASourceKind,
    Boolean ASelectionState, const WideString& AParameterString, TLibIdentifierKind ALibIdentifierKind,
    const WideString& ALibIdentifier, const WideString& ADesignItemId)
    : TNotificationWithCode(ACode),
      FObjectType(AObjectType),
      FObjectDesignator(AObjectDesignator),
      FSourceKind(ASourceKind),
      FSelectionState(ASelectionState),
      FParameterString(AParameterString),
      FLibIdentifierKind(ALibIdentifierKind),
      FLibIdentifier(ALibIdentifier),
      FDesignItemId(ADesignItemId) {}

// The remaining texts are empty, the selection state is false and the identifier kind is the value
// 0. A receiver cannot tell these fillers from real values by the getters alone.
TFastCrossSelectNotification* TFastCrossSelectNotification::CreateBatch(Integer ACode, const WideString& ASourceKind) {
  return new TFastCrossSelectNotification(ACode, {}, {}, ASourceKind, false, {}, TLibIdentifierKind(0), {}, {});
}

HRESULT TFastCrossSelectNotification::GetState_ObjectType(WideString* Result) {
  return SafeCall([&] { *Result = FObjectType; });
}
HRESULT TFastCrossSelectNotification::GetState_ObjectDesignator(WideString* Result) {
  return SafeCall([&] { *Result = FObjectDesignator; });
}
HRESULT TFastCrossSelectNotification::GetState_SourceKind(WideString* Result) {
  return SafeCall([&] { *Result = FSourceKind; });
}
HRESULT TFastCrossSelectNotification::GetState_SelectionState(Boolean* Result) {
  return SafeCall([&] { *Result = FSelectionState; });
}
HRESULT TFastCrossSelectNotification::GetState_ParameterString(WideString* Result) {
  return SafeCall([&] { *Result = FParameterString; });
}
HRESULT TFastCrossSelectNotification::GetState_LibIdentifierKind(TLibIdentifierKind* Result) {
  return SafeCall([&] { *Result = FLibIdentifierKind; });
}
HRESULT TFastCrossSelectNotification::GetState_LibIdentifier(WideString* Result) {
  return SafeCall([&] { *Result = FLibIdentifier; });
}
HRESULT TFastCrossSelectNotification::GetState_DesignItemId(WideString* Result) {
  return SafeCall([&] { *Result = FDesignItemId; });
}

namespace {
// With two entries, 0 and 1 are accepted, while 2 and -1 raise EListError. The callers run this
// inside SafeCall, so the error reaches them as a failed HRESULT and not as an exception. The
// reference points into the list and may become invalid when an entry is added, so it is converted
// at once.
const AnsiString& EntryAt(const std::vector<AnsiString>& List, Integer Index) {
  if (Index < 0 || std::size_t(Index) >= List.size())
    throw EListError(Format("List index out of bounds (%d)", {Index}));
  return List[std::size_t(Index)];
}
}  // namespace

HRESULT TSoftDesignNotification::GetBoardUniqueIds(Integer AIndex, WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(EntryAt(FBoardUniqueIds, AIndex)); });
}
HRESULT TSoftDesignNotification::GetBoardUniqueIdCount(Integer* Result) {
  // Counts the board identifiers alone; the firmware versions have no count of their own here.
  return SafeCall([&] { *Result = Integer(FBoardUniqueIds.size()); });
}
HRESULT TSoftDesignNotification::AddBoardUniqueId(const WideString& ABoardUniqueId) {
  // Appends without looking for duplicates, so indexes follow the order of the calls and entries
  // already added keep theirs.
  return SafeCall([&] { FBoardUniqueIds.push_back(WideToUtf8(ABoardUniqueId)); });
}
HRESULT TSoftDesignNotification::GetFirmwareVersions(Integer AIndex, WideString* Result) {
  // Checked against its own list. After two board identifiers and one firmware version, index 1 is
  // valid for the identifiers but fails here, so a sender whose receivers walk both lists by one
  // index should add the entries in pairs.
  return SafeCall([&] { *Result = Utf8ToWide(EntryAt(FFirmwareVersions, AIndex)); });
}
HRESULT TSoftDesignNotification::AddFirmwareVersion(const WideString& AFirmwareVersion) {
  return SafeCall([&] { FFirmwareVersions.push_back(WideToUtf8(AFirmwareVersion)); });
}

// Sets only the old name in addition to the code and document; the revision string stays empty.
// CreateForVCSStatusChange does the reverse.
TDocumentNotification* TDocumentNotification::CreateForRename(Integer ACode, IServerDocument* AServerDocument,
                                                              const AnsiString& AOldFileName) {
  auto* N = new TDocumentNotification(ACode, AServerDocument);
  N->FOldFileName = AOldFileName;
  return N;
}

TDocumentNotification* TDocumentNotification::CreateForVCSStatusChange(Integer ACode, IServerDocument* AServerDocument,
                                                                       const AnsiString& AVcsRevisionString) {
  auto* N = new TDocumentNotification(ACode, AServerDocument);
  N->FVcsRevisionString = AVcsRevisionString;
  return N;
}

// Reads a code member of its own, because this class derives from TInterfacedObject and not from
// TNotificationWithCode. A change to CodeOf does not reach it.
HRESULT TDocumentNotification::GetCode(Integer* Result) {
  return SafeCall([&] { *Result = FCode; });
}
HRESULT TDocumentNotification::GetServerDocument(IServerDocument** Result) {
  // Adds a reference for the caller to release, as the other object getters here do.
  return SafeCall([&] { *Result = ComPtr<IServerDocument>(FServerDocument).Detach(); });
}
HRESULT TDocumentNotification::GetOldFileName(WideString* Result) {
  // Empty unless the object came from CreateForRename, so a receiver can read it for any document
  // event without an error.
  return SafeCall([&] { *Result = Utf8ToWide(FOldFileName); });
}
HRESULT TDocumentNotification::GetVcsRevisionString(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FVcsRevisionString); });
}

}  // namespace qw
