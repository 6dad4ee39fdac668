// The instrument cores of the soft devices: a manager that collects the instruments of one kind
// from the soft-device workbench and follows the host's soft-device notifications, the memory
// instrument manager, and the byte arrays scripts hand to memory instruments.
#pragma once

#include <functional>
#include <vector>

#include "instruments/RT_Digital_IO.idl.h"
#include "host-contract/RT_ClientServerInterface.idl.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"

namespace qw {

using RT_Digital_IO::IMemoryInstrument;
using RT_Digital_IO::IMemoryInstrumentManager;

/// Intf's interface U, or nil (also for nil).
template <class U>
ComPtr<U> QueryIntf(IInterface* Intf) {
  ComPtr<U> R;
  if (Intf) Supports(Intf, R);
  return R;
}

/// Where the instruments of a kind come from: by default the soft devices of the workbench. A
/// source installed here answers instead (tests, and hosts that hand their instruments over
/// directly); nil puts the workbench back.
using TInstrumentSource = std::function<std::vector<ComPtr<IInterface>>(const GUID& Kind)>;
void SetInstrumentSource(TInstrumentSource Source);

class TAbstractInstrumentManager : public TInterfacedObject, public RT_ClientServerInterface::INotificationHandler {
  QW_CLASS(TAbstractInstrumentManager, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, RT_ClientServerInterface::INotificationHandler)
public:
  ~TAbstractInstrumentManager() override;

  HRESULT HandleNotification(RT_ClientServerInterface::INotification* ANotification) override;
  /// Rebuilds the instrument list.
  void Refresh();
  Integer InstrumentCount() const { return Integer(FInstruments.size()); }
  IInterface* Instrument(Integer Index) const;
  /// Changes with every rebuild of any manager's list: what was resolved against an older list
  /// must be resolved again.
  static Cardinal Generation();
  void RegisterWithClient();
  void UnregisterFromClient();

protected:
  /// The kind of instrument the manager collects (the interface its drivers answer).
  explicit TAbstractInstrumentManager(const GUID& Kind) : FKind(Kind) {}
  /// Whether the device link's soft device is an instrument of the manager's kind.
  virtual bool GetInstrument(RT_SoftDevices::IDeviceLink* ADeviceLink, ComPtr<IInterface>& AInstrument);
  /// Registers and fills the list; run by the final class's constructor.
  void Start();
  /// The instrument's soft-device driver's JTAG index, or -1 without a device; raises for an
  /// instrument that is not a driver.
  static Integer JtagIndexOf(IInterface* AInstrument);
  std::vector<ComPtr<IInterface>> FInstruments;

private:
  GUID FKind;
  bool FRegistered = false;
};

class TMemoryInstrumentManager : public TAbstractInstrumentManager, public IMemoryInstrumentManager {
  QW_CLASS(TMemoryInstrumentManager, TAbstractInstrumentManager)
  QW_INTERFACES(TAbstractInstrumentManager, IMemoryInstrumentManager)
public:
  TMemoryInstrumentManager();
  HRESULT GetMemoryInstrumentCount(Integer* Result) override;
  HRESULT GetMemoryInstrument(Integer Index, IMemoryInstrument** Result) override;
  HRESULT GetMemoryInstrumentByDesignator(const WideString& ADesignator, IMemoryInstrument** Result) override;
  HRESULT GetMemoryInstrumentByJtagIndex(Integer AJtagIndex, IMemoryInstrument** Result) override;
};

/// The module-wide memory instrument manager, made on first use.
IMemoryInstrumentManager* MemoryInstrumentManager();
void ReleaseMemoryInstrumentManager();

/// A block of ALength zero bytes (nil for 0). The module keeps each block's length: the other
/// routines accept only live blocks and indices inside them, and raise otherwise.
Byte* AllocateByteArray(Cardinal ALength);
void FreeByteArray(Byte* ABuffer);
Byte GetByteArrayElement(Byte* ABuffer, Cardinal AIndex);
void SetByteArrayElement(Byte* ABuffer, Cardinal AIndex, Byte AValue);
/// The length of a live block; 0 for nil or an unknown pointer.
Cardinal ByteArrayLength(const Byte* ABuffer);

}  // namespace qw
