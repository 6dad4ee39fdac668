// Reaching the soft-device workspace of the host's FPGA flow module, its devices view, and the
// notifications of soft-device events.
#pragma once

#include "base/OwnerRef.h"
#include "host-contract/ClientServerInterface.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"

namespace qw {

using RT_SoftDevices::ITesselDevicesView;
using RT_SoftDevices::ITesselWorkbench;

/// The FPGA flow module's library and server; the module never loads the library itself.
inline constexpr const char* cFPGAFlowLibraryName = "libFPGAFlow.so";
inline constexpr const char* cFPGAFlowServerName = "FPGAFlow";

/// The workspace from the library's "GetTesselWorkspace"; nil (and tried again at the next call,
/// starting the server anew) while the library is not there. A failure status raises.
ComPtr<ITesselWorkbench> GetTesselWorkbench();
/// The client's current view when it is the devices view; nil otherwise.
ComPtr<ITesselDevicesView> GetCurrentDevicesView();

/// What a soft-device notification carries besides its code. The two notifications with data
/// answer one GUID, so a receiver asks the notification, not a query, which one it holds.
enum class TTesselPayload : Byte { None, Object, Interface };

class TTesselNotification : public TNotificationWithCode, public RT_SoftDevices::ITesselNotification {
  QW_CLASS(TTesselNotification, TNotificationWithCode)
  QW_INTERFACES(TNotificationWithCode, RT_SoftDevices::ITesselNotification)
public:
  using TNotificationWithCode::TNotificationWithCode;
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  virtual TTesselPayload Payload() const { return TTesselPayload::None; }
};

/// Carries an object it does not own.
class TTesselNotificationWithObject : public TTesselNotification, public RT_SoftDevices::ITesselNotificationWithObject {
  QW_CLASS(TTesselNotificationWithObject, TTesselNotification)
  QW_INTERFACES(TTesselNotification, RT_SoftDevices::ITesselNotificationWithObject)
public:
  TTesselNotificationWithObject(Integer ACode, TObject* AData)
      : TTesselNotification(ACode), FData(AData, "The object of this notification has been freed") {}
  /// The object it carries has been freed (a notification a script made): GetData fails from then on.
  void DataFreed() { FData.Release(); }
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetData(TObject** Result) override;
  TTesselPayload Payload() const override { return TTesselPayload::Object; }

private:
  TOwnerRef<TObject> FData;
};

/// Carries a counted interface reference.
class TTesselNotificationWithInterface : public TTesselNotification,
                                         public RT_SoftDevices::ITesselNotificationWithInterface {
  QW_CLASS(TTesselNotificationWithInterface, TTesselNotification)
  QW_INTERFACES(TTesselNotification, RT_SoftDevices::ITesselNotificationWithInterface)
public:
  TTesselNotificationWithInterface(Integer ACode, IInterface* AData) : TTesselNotification(ACode), FData(AData) {}
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetData(IInterface** Result) override;
  TTesselPayload Payload() const override { return TTesselPayload::Interface; }

private:
  ComPtr<IInterface> FData;
};

/// The port and channels of a change of port chains, owned by its creator.
class TTesselPortChainsData : public TObject {
  QW_CLASS(TTesselPortChainsData, TObject)
public:
  TTesselPortChainsData(RT_SoftDevices::ITesselPort* ATesselPort, const RT_SoftDevices::TChannelSet& AChannels)
      : FTesselPort(ATesselPort), FChannels(AChannels) {}
  RT_SoftDevices::ITesselPort* TesselPort() const { return FTesselPort.Get(); }
  const RT_SoftDevices::TChannelSet& Channels() const { return FChannels; }

private:
  ComPtr<RT_SoftDevices::ITesselPort> FTesselPort;
  RT_SoftDevices::TChannelSet FChannels;
};

}  // namespace qw
