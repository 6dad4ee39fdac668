/*
 * Opens an address by trying one destination after another until one takes it. NavigateToAddress
 * drives the chain: it has the host's navigation system validate and split the address, then tries
 * the external browser, the PDF viewer, the current document's navigator, a matching open view,
 * the navigation system itself and finally a new task document. The order matters, because an
 * earlier step hides the later ones. View matching builds a comparable address for each open view
 * unless its document supplies its own. The broadcast at the end is separate and shares only a
 * file-level flag that blocks nested calls.
 */
#include "server/ServerImplementation_Navigation.h"

#include "base/Paths.h"
#include "base/Process.h"
#include "platform/Window.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "server/ScriptingSystem.h"
#include "runtime/Links.h"
#include "host-contract/VFSAPI.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TEventNavigated, "RT_ServerImplementation")

namespace {

bool BroadcastingEventNavigated = false;

// Empty when there is no client, so callers test the result before using it.
ComPtr<INavigationSystem> NavigationSystem() {
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetNavigationSystem, C) : ComPtr<INavigationSystem>();
}

struct TDestination {
  WideString Protocol, Target, Parameters;
};

TDestination Split(INavigationSystem* Navigation, const WideString& AAddress) {
  TDestination D;
  // Without a navigation system the three parts stay empty, and an empty protocol is no web
  // protocol.
  if (Navigation) OleCheck(Navigation->ParseDestinationString(AAddress, D.Protocol, D.Target, D.Parameters));
  return D;
}

}  // namespace

bool IsWebProtocol(const WideString& AProtocol) {
  return WideSameText(AProtocol, u"http") || WideSameText(AProtocol, u"ftp") || WideSameText(AProtocol, u"https");
}

void ShellOpenAddress(const AnsiString& AAddress) { ShellExecute("open", AAddress, "", "", SW_SHOWNORMAL); }

bool OpenInExternalBrowser(const WideString& AAddress) {
  if (!ClientProcs::ClientAPI_GetUseExternalWebBrowser()) return false;
  ComPtr<INavigationSystem> Navigation = NavigationSystem();
  // The protocol comes from the navigation system's parser, so without that system even an "http"
  // address is declined here and goes on to the caller's next step.
  if (!Navigation || !IsWebProtocol(Split(Navigation.Get(), AAddress).Protocol)) return false;
  ShellOpenAddress(WideToUtf8(AAddress));
  return true;
}

bool OpenAddressOrTask(const WideString& AAddress) {
  if (OpenInExternalBrowser(AAddress)) return true;
  ComPtr<IServerDocument> Task = CreateNewDocumentFromDocumentKind("PickATask");
  ComPtr<INavigator> Navigator;
  // The new document is usable only if it offers INavigator; otherwise the address counts as not
  // opened.
  if (!Task || !Supports(Task.Get(), Navigator)) return false;
  return OleCheck(&INavigator::NavigateTo, Navigator, AAddress) != 0;
}

bool SplitPdfPageLink(WideString& AAddress, Integer& APage) {
  const AnsiString Address = WideToUtf8(AAddress);
  // The upper-case copy serves only the search; the offset is then applied to the original text,
  // so the file name keeps its letter case. For "guide.pdf#page=12" the marker is at 9, the number
  // starts at 9 + 6 = 15, and the results are page 12 and file "guide.pdf".
  const auto At = UpperCase(Address).find("#PAGE=");
  if (At == AnsiString::npos) return false;
  APage = StrToIntDef(Address.substr(At + 6), -1);
  const AnsiString File = Address.substr(0, At);
  // On this exit APage has already been overwritten while AAddress is untouched, so callers use
  // APage only after true.
  if (!SameText(ExtractFileExt(File), ".PDF")) return false;
  AAddress = Utf8ToWide(GetHelpFileToUse(File));
  return true;
}

WideString GetViewAddress(IServerDocumentView* AView) {
  if (!AView) return {};
  ComPtr<IServerDocument> Document = OleCheck(&IServerDocumentView::GetOwnerDocument, AView);
  if (!Document) return {};
  ComPtr<INavigateAttributes> Attributes;
  if (Supports(Document.Get(), Attributes)) return OleCheck(&INavigateAttributes::GetAddress, Attributes);
  WideString Address = OleCheck(&IServerDocument::GetFileName, Document);
  // With one view the name is left out. File "a.txt" with state "x=1|y=2" gives "a.txt?x=1;y=2";
  // with two views and the name "Main" it gives "a.txt?ViewName=Main;x=1;y=2".
  const bool Named = OleCheck(&IServerDocument::GetCount, Document) > 1;
  if (Named) Address += u"?ViewName=" + OleCheck(&IServerView::GetViewName, AView);
  WideString State = OleCheck(&IServerView::GetViewState, AView);
  for (char16_t& Ch : State)
    if (Ch == u'|') Ch = u';';
  if (!State.empty()) Address += (Named ? u";" : u"?") + State;
  return Address;
}

bool ViewMatchesAddress(IServerDocumentView* AView, const WideString& AAddress) {
  if (!AView) return false;
  ComPtr<IServerDocument> Document = OleCheck(&IServerDocumentView::GetOwnerDocument, AView);
  ComPtr<INavigateAttributes> Attributes;
  // A document that knows its own address decides alone, so its views all get the same answer and
  // a search stops at the first of them.
  if (Document && Supports(Document.Get(), Attributes))
    return OleCheck(&INavigateAttributes::IsSameAddress, Attributes, AAddress);
  return WideSameText(GetViewAddress(AView), AAddress);
}

ComPtr<IServerDocumentView> FindViewByAddress(const WideString& AAddress) {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  const Integer Modules = OleCheck(&IClient::GetCount, C);
  for (Integer M = 0; M < Modules; ++M) {
    ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModule, C, M);
    if (!Module) continue;
    const Integer Documents = OleCheck(&IServerModule::GetDocumentCount, Module);
    for (Integer D = 0; D < Documents; ++D) {
      ComPtr<IServerDocument> Document = OleCheck(&IServerModule::GetDocuments, Module, D);
      if (!Document) continue;
      const Integer Views = OleCheck(&IServerDocument::GetCount, Document);
      for (Integer V = 0; V < Views; ++V) {
        ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Document, V);
        if (ViewMatchesAddress(View.Get(), AAddress)) return View;
      }
    }
  }
  return {};
}

bool NavigateToAddress(const WideString& AAddress) {
  ComPtr<IClient> C = Client();
  ComPtr<INavigationSystem> Navigation = NavigationSystem();
  const WideString Address =
      Navigation ? OleCheck(&INavigationSystem::ValidatedTarget, Navigation, AAddress) : AAddress;
  const TDestination Destination = Split(Navigation.Get(), Address);
  if (OpenInExternalBrowser(Address)) return true;
  // A copy, because a match rewrites its argument, while the later steps need the full address.
  WideString Pdf = Address;
  Integer Page = 0;
  if (SplitPdfPageLink(Pdf, Page)) {
    OpenPDFFile(WideToUtf8(Pdf), Page);
    return true;
  }
  if (C) {
    ComPtr<IServerDocumentView> Current = OleCheck(&IClient::GetCurrentView, C);
    ComPtr<IServerDocument> Document =
        Current ? OleCheck(&IServerDocumentView::GetOwnerDocument, Current) : ComPtr<IServerDocument>();
    ComPtr<INavigator> Navigator;
    if (Document && Supports(Document.Get(), Navigator)) {
      ComPtr<INavigateAttributes> Attributes;
      // The current document already shows this address: false here means that nothing had to be
      // opened, not that something failed.
      if (Supports(Navigator.Get(), Attributes) &&
          WideSameText(OleCheck(&INavigateAttributes::GetAddress, Attributes), Address))
        return false;
      // A current document with a navigator ends the search whatever it answers; open views and
      // files are tried only without one.
      return OleCheck(&INavigator::NavigateTo, Navigator, Address) != 0;
    }
  }
  if (ComPtr<IServerDocumentView> View = FindViewByAddress(Address)) {
    ComPtr<IServerDocument> Document = OleCheck(&IServerDocumentView::GetOwnerDocument, View);
    // C needs no test here: a view is found only when there is a client.
    OleCheck(C->ShowDocument(Document.Get()));
    ComPtr<INavigatorView> NavigatorView;
    if (Supports(View.Get(), NavigatorView)) OleCheck(NavigatorView->Refresh());
    return false;
  }
  // The file test looks at the target part alone, but the whole address is passed on, so its
  // parameters are not lost.
  if (Navigation && VFSAPI::VFS_FileExists(WideToUtf8(Destination.Target))) {
    WideString Target = Address;
    ComPtr<IExternalForm> TargetView;
    LongBool Opened = 0;
    OleCheck(Navigation->NavigateTo(nullptr, Target, TargetView.Put(), &Opened));
    return Opened != 0;
  }
  return OpenAddressOrTask(Address);
}

void BroadcastEventNavigated(Cardinal AWnd, Integer ACode) {
  if (BroadcastingEventNavigated) return;
  BroadcastingEventNavigated = true;
  // Clears the flag on every way out, including the early return without a client; a flag left set
  // would silence all later broadcasts.
  TScopeExit Clear([] { BroadcastingEventNavigated = false; });
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<INotification> Notification(new TEventNavigated(ACode, AWnd));
  OleCheck(C->BroadcastNotification(Notification.Get()));
}

}  // namespace qw
