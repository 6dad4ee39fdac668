// Where an address goes: the external web browser, the PDF viewer at a page, the current
// document's navigator, an open view whose address matches, the host's navigation system or a new
// task page of the host. Also the address of an open view and the host's "navigated" notification.
#pragma once

#include "base/Com.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

/// Opens the address; true when the browser, the PDF viewer, the current document's navigator or
/// the host's navigation system opened it.
bool NavigateToAddress(const WideString& AAddress);
/// Opens a web address in the external browser when the host is set to use one.
bool OpenInExternalBrowser(const WideString& AAddress);
/// "http", "ftp" and "https", in any letter case.
bool IsWebProtocol(const WideString& AProtocol);
/// Asks the desktop to open the address.
void ShellOpenAddress(const AnsiString& AAddress);
/// The external browser, else a new task page of the host.
bool OpenAddressOrTask(const WideString& AAddress);
/// Recognises "<file>.pdf#PAGE=<n>" (any letter case): AAddress becomes the PDF file's path (found
/// in the help folders when it has none) and APage the page (-1 when it is no number).
bool SplitPdfPageLink(WideString& AAddress, Integer& APage);
/// The first open view of any module whose address matches; nil when none.
ComPtr<RT_ClientServerInterface::IServerDocumentView> FindViewByAddress(const WideString& AAddress);
bool ViewMatchesAddress(RT_ClientServerInterface::IServerDocumentView* AView, const WideString& AAddress);
/// The document's file name, "?ViewName=<name>" when the document has more than one view, then the
/// view's state with "|" as ";"; the document's own address when it knows one.
WideString GetViewAddress(RT_ClientServerInterface::IServerDocumentView* AView);

/// The host's notification that a window navigated.
class TEventNavigated : public TNotificationWithCode, public RT_ClientServerInterface::IEventNavigated {
  QW_CLASS(TEventNavigated, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, RT_ClientServerInterface::IEventNavigated)
public:
  TEventNavigated(Integer ACode, Cardinal AWnd) : TNotificationWithCode(ACode), FWnd(AWnd) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetWnd(Cardinal* Result) override {
    *Result = FWnd;
    return S_OK;
  }

private:
  Cardinal FWnd;
};

/// Broadcasts a TEventNavigated through the client; a call from inside that broadcast does nothing.
void BroadcastEventNavigated(Cardinal AWnd, Integer ACode);

}  // namespace qw
