// The host contract: the generated interfaces, enumerations and constants, the module-wide
// client and server slots, the documents-bar grouping texts and the notification classes.
#pragma once

#include <vector>

#include "base/Com.h"
#include "host-contract/RT_ClientServerInterface.idl.h"

namespace qw {

// The declarations of the contract that the classes below implement or name.
using RT_ClientServerInterface::IClient;
using RT_ClientServerInterface::IDocumentFormNotification;
using RT_ClientServerInterface::IDocumentNotification;
using RT_ClientServerInterface::IDocumentRequest;
using RT_ClientServerInterface::IDragDropNotification;
using RT_ClientServerInterface::IDragDropObject;
using RT_ClientServerInterface::IFastCrossSelectNotification;
using RT_ClientServerInterface::IMessagesNotification;
using RT_ClientServerInterface::IModuleNotification;
using RT_ClientServerInterface::INotification;
using RT_ClientServerInterface::IServerDocument;
using RT_ClientServerInterface::IServerModule;
using RT_ClientServerInterface::ISoftDesignNotification;
using RT_ClientServerInterface::ISystemNotification;
using RT_ClientServerInterface::IVCSNotification;
using RT_ClientServerInterface::IVerdanePortalNotification;
using RT_ClientServerInterface::IViewNotification;
using RT_ClientServerInterface::TDocumentsBarGrouping;
using RT_Workspace::TLibIdentifierKind;

/// The host's client, as a new counted reference; nil before one was stored.
ComPtr<IClient> Client();
/// The module's own server-module interface, as a new counted reference; nil before one was
/// stored and after the module object was destroyed.
ComPtr<IServerModule> Server();
/// Store a reference in its module-wide slot without adding to its count: the host keeps its
/// client alive for the module's whole life, the module object clears its own slot.
void SetClient(IClient* AClient);
void SetServer(IServerModule* AServer);

/// "None", "By Document Kind", "By Project".
AnsiString DocBarGroupingToString(TDocumentsBarGrouping Value);
/// "1" or "True" (any case) give dbgByDocKind, "0" or "False" dbgNone; otherwise the display
/// texts compared without regard to case; no match gives dbgNone.
TDocumentsBarGrouping StringToDocBarGrouping(std::string_view Value);

// -- Notification classes ------------------------------------------------------------------------

/// A notification that carries a code; the coded classes below add their interface.
class TNotificationWithCode : public TInterfacedObject, public INotification {
  QW_CLASS(TNotificationWithCode, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, INotification)
public:
  explicit TNotificationWithCode(Integer ACode) : FCode(ACode) {}
  Integer Code() const { return FCode; }

protected:
  /// The one GetCode of every coded class.
  HRESULT CodeOf(Integer* Result);

private:
  Integer FCode;
};

/// Declares a notification class on TNotificationWithCode that answers its coded interface and
/// nothing more.
#define QW_CODED_NOTIFICATION(Self, Intf)                                \
  class Self : public TNotificationWithCode, public Intf {               \
    QW_CLASS(Self, TNotificationWithCode)                                \
    QW_INTERFACES(TNotificationWithCode, Intf)                           \
  public:                                                                \
    using TNotificationWithCode::TNotificationWithCode;                  \
    HRESULT GetCode(Integer* Result) override { return CodeOf(Result); } \
  };

QW_CODED_NOTIFICATION(TViewNotification, IViewNotification)
QW_CODED_NOTIFICATION(TDocumentFormNotification, IDocumentFormNotification)
QW_CODED_NOTIFICATION(TSystemNotification, ISystemNotification)
QW_CODED_NOTIFICATION(TMessagesNotification, IMessagesNotification)

class TModuleNotification : public TNotificationWithCode, public IModuleNotification {
  QW_CLASS(TModuleNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IModuleNotification)
public:
  /// The module name comes first.
  TModuleNotification(const AnsiString& AModuleName, Integer ACode)
      : TNotificationWithCode(ACode), FModuleName(AModuleName) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetModuleName(WideString* Result) override;

private:
  AnsiString FModuleName;
};

class TVerdanePortalNotification : public TNotificationWithCode, public IVerdanePortalNotification {
  QW_CLASS(TVerdanePortalNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IVerdanePortalNotification)
public:
  TVerdanePortalNotification(Integer ACode, const AnsiString& AApplicationName)
      : TNotificationWithCode(ACode), FApplicationName(AApplicationName) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetApplicationName(WideString* Result) override;

private:
  AnsiString FApplicationName;
};

class TDragDropNotification : public TNotificationWithCode, public IDragDropNotification {
  QW_CLASS(TDragDropNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IDragDropNotification)
public:
  TDragDropNotification(Integer ACode, IDragDropObject* ADragDropObject)
      : TNotificationWithCode(ACode), FDragDropObject(ADragDropObject) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetDragDropObject(IDragDropObject** Result) override;

private:
  ComPtr<IDragDropObject> FDragDropObject;
};

/// The one notification whose state changes after creation: the receiver answers through
/// SetRequestResult and the sender reads GetRequestResult after the delivery.
class TDocumentRequest : public TNotificationWithCode, public IDocumentRequest {
  QW_CLASS(TDocumentRequest, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IDocumentRequest)
public:
  TDocumentRequest(Integer ACode, Integer AInitialResult, IServerDocument* AServerDoc)
      : TNotificationWithCode(ACode), FRequestResult(AInitialResult), FServerDocument(AServerDoc) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetServerDocument(IServerDocument** Result) override;
  HRESULT GetRequestResult(Integer* Result) override;
  HRESULT SetRequestResult(Integer aResult) override;

private:
  Integer FRequestResult;
  ComPtr<IServerDocument> FServerDocument;
};

class TVCSNotification : public TNotificationWithCode, public IVCSNotification {
  QW_CLASS(TVCSNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IVCSNotification)
public:
  TVCSNotification(Integer ACode, const WideString& AVCSFileNames)
      : TNotificationWithCode(ACode), FFileNames(AVCSFileNames) {}
  static TVCSNotification* CreateForStatusChanged(Integer ACode, const WideString& AVCSFileNames,
                                                  const WideString& AVcsRevisionString);
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetFileNames(WideString* Result) override;
  HRESULT GetVcsRevisionString(WideString* Result) override;

private:
  WideString FFileNames;
  WideString FVcsRevisionString;
};

class TFastCrossSelectNotification : public TNotificationWithCode, public IFastCrossSelectNotification {
  QW_CLASS(TFastCrossSelectNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, IFastCrossSelectNotification)
public:
  TFastCrossSelectNotification(Integer ACode, const WideString& AObjectType, const WideString& AObjectDesignator,
                               const WideString& ASourceKind, Boolean ASelectionState,
                               const WideString& AParameterString, TLibIdentifierKind ALibIdentifierKind,
                               const WideString& ALibIdentifier, const WideString& ADesignItemId);
  /// Keeps only the code and the source kind.
  static TFastCrossSelectNotification* CreateBatch(Integer ACode, const WideString& ASourceKind);
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetState_ObjectType(WideString* Result) override;
  HRESULT GetState_ObjectDesignator(WideString* Result) override;
  HRESULT GetState_SourceKind(WideString* Result) override;
  HRESULT GetState_SelectionState(Boolean* Result) override;
  HRESULT GetState_ParameterString(WideString* Result) override;
  HRESULT GetState_LibIdentifierKind(TLibIdentifierKind* Result) override;
  HRESULT GetState_LibIdentifier(WideString* Result) override;
  HRESULT GetState_DesignItemId(WideString* Result) override;

private:
  WideString FObjectType, FObjectDesignator, FSourceKind;
  Boolean FSelectionState = false;
  WideString FParameterString;
  TLibIdentifierKind FLibIdentifierKind{};
  WideString FLibIdentifier, FDesignItemId;
};

class TSoftDesignNotification : public TNotificationWithCode, public ISoftDesignNotification {
  QW_CLASS(TSoftDesignNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, ISoftDesignNotification)
public:
  using TNotificationWithCode::TNotificationWithCode;
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  /// The entry at AIndex; an index outside the list fails.
  HRESULT GetBoardUniqueIds(Integer AIndex, WideString* Result) override;
  HRESULT GetBoardUniqueIdCount(Integer* Result) override;
  HRESULT AddBoardUniqueId(const WideString& ABoardUniqueId) override;
  HRESULT GetFirmwareVersions(Integer AIndex, WideString* Result) override;
  HRESULT AddFirmwareVersion(const WideString& AFirmwareVersion) override;

private:
  std::vector<AnsiString> FBoardUniqueIds;
  std::vector<AnsiString> FFirmwareVersions;
};

/// A document event: loaded, renamed (with the old name), saved, version-control state changed.
class TDocumentNotification : public TInterfacedObject, public IDocumentNotification {
  QW_CLASS(TDocumentNotification, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IDocumentNotification, INotification)
public:
  TDocumentNotification(Integer ACode, IServerDocument* AServerDocument)
      : FCode(ACode), FServerDocument(AServerDocument) {}
  static TDocumentNotification* CreateForRename(Integer ACode, IServerDocument* AServerDocument,
                                                const AnsiString& AOldFileName);
  static TDocumentNotification* CreateForVCSStatusChange(Integer ACode, IServerDocument* AServerDocument,
                                                         const AnsiString& AVcsRevisionString);
  HRESULT GetCode(Integer* Result) override;
  HRESULT GetServerDocument(IServerDocument** Result) override;
  HRESULT GetOldFileName(WideString* Result) override;
  HRESULT GetVcsRevisionString(WideString* Result) override;

private:
  Integer FCode;
  ComPtr<IServerDocument> FServerDocument;
  AnsiString FOldFileName;
  AnsiString FVcsRevisionString;
};

}  // namespace qw
