/*
 * Finds the flow library's workspace entry and asks it for the workspace, picks the devices view
 * out of the client's current view, and hands out what the two data-carrying notifications hold.
 */
#include "softdevices/SoftDeviceWorkbench.h"

#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/Strings.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TTesselNotification, "RT_SoftDeviceWorkbench")
QW_CLASS_IMPL(TTesselNotificationWithObject, "RT_SoftDeviceWorkbench")
QW_CLASS_IMPL(TTesselNotificationWithInterface, "RT_SoftDeviceWorkbench")
QW_CLASS_IMPL(TTesselPortChainsData, "RT_SoftDeviceWorkbench")

namespace {
using TGetWorkspace = HRESULT (*)(ITesselWorkbench**);
TGetWorkspace GEntry = nullptr;
bool GLookedUp = false;
}  // namespace

HRESULT TTesselNotificationWithObject::GetData(TObject** Result) {
  return SafeCall([&] { *Result = FData; });
}

HRESULT TTesselNotificationWithInterface::GetData(IInterface** Result) {
  return SafeCall([&] {
    *Result = FData.Get();
    // The caller receives a reference of its own to release; a nil payload is handed out as nil.
    if (*Result) (*Result)->AddRef();
  });
}

ComPtr<ITesselWorkbench> GetTesselWorkbench() {
  // GLookedUp is set once the library is found, not when the entry is: a library without the entry
  // is not searched again and the answer stays nil.
  if (!GLookedUp) {
    if (ComPtr<IClient> C = Client()) OleCheck(&IClient::StartServer, C, Utf8ToWide(cFPGAFlowServerName));
    if (HMODULE Library = GetModuleHandle(cFPGAFlowLibraryName)) {
      GEntry = reinterpret_cast<TGetWorkspace>(GetProcAddress(Library, "GetTesselWorkspace"));
      GLookedUp = true;
    }
  }
  ComPtr<ITesselWorkbench> Result;
  if (GEntry) OleCheck(GEntry(Result.Put()));
  return Result;
}

ComPtr<ITesselDevicesView> GetCurrentDevicesView() {
  ComPtr<IClient> C = Client();
  if (!C) return nullptr;
  ComPtr<RT_ClientServerInterface::IServerDocumentView> View = OleCheck(&IClient::GetCurrentView, C);
  ComPtr<ITesselDevicesView> Result;
  // A failed query is no error here: Result then stays nil.
  if (View) View->QueryInterface(ITesselDevicesView::IID, reinterpret_cast<void**>(Result.Put()));
  return Result;
}

}  // namespace qw
