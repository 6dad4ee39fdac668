// Instrument managers and byte arrays.
#include "instruments/AbstractInstrumentManager.h"

#include <map>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "softdevices/SoftDeviceWorkbench.h"

namespace qw {

using namespace RT_SoftDevices;
using RT_ClientServerInterface::INotification;
using RT_ClientServerInterface::IViewNotification;

// Collects the instruments of one interface kind into a list, answers lookups of memory
// instruments, and hands out length-checked byte blocks. Start registers a manager with the host's
// client and calls Refresh, which takes the list from the installed source or, without one, walks
// the workbench's ports and devices. Host notifications arrive in HandleNotification, which
// decides whether to rebuild or empty the list. One generation counter serves all managers and
// goes up when a list is rebuilt or emptied or the source changes. The byte blocks stand apart: a
// map from address to length is their record.
QW_CLASS_IMPL(TAbstractInstrumentManager, "RT_AbstractInstrumentManager")
QW_CLASS_IMPL(TMemoryInstrumentManager, "RT_AbstractInstrumentManager")

namespace {
TInstrumentSource& Source() {
  static TInstrumentSource S;
  return S;
}
Cardinal GGeneration = 1;
constexpr Integer cViewClosing = 7;
}  // namespace

void SetInstrumentSource(TInstrumentSource ASource) {
  Source() = std::move(ASource);
  // Managers that already exist keep their lists until their next Refresh; the new generation only
  // tells holders of resolved instruments to look again.
  ++GGeneration;
}

Cardinal TAbstractInstrumentManager::Generation() { return GGeneration; }

TAbstractInstrumentManager::~TAbstractInstrumentManager() { UnregisterFromClient(); }

void TAbstractInstrumentManager::Start() {
  RegisterWithClient();
  Refresh();
}

void TAbstractInstrumentManager::RegisterWithClient() {
  ComPtr<IClient> C = Client();
  if (!C) return;
  FRegistered = true;
  // The client's reference must not keep the manager alive: it unregisters when it goes.
  AddRef();
  C->RegisterNotificationHandler(this);
  Release();
}

void TAbstractInstrumentManager::UnregisterFromClient() {
  if (!FRegistered) return;
  // Cleared before the call, so a second run, such as the destructor's after a view closing,
  // returns at once.
  FRegistered = false;
  if (ComPtr<IClient> C = Client()) C->UnregisterNotificationHandler(this);
}

// The pointer is borrowed from the list: a caller that keeps it past the next Refresh needs its
// own reference.
IInterface* TAbstractInstrumentManager::Instrument(Integer Index) const {
  if (Index < 0 || Index >= InstrumentCount()) throw ERangeError("List index out of bounds (" + IntToStr(Index) + ")");
  return FInstruments[size_t(Index)].Get();
}

bool TAbstractInstrumentManager::GetInstrument(IDeviceLink* ADeviceLink, ComPtr<IInterface>& AInstrument) {
  ComPtr<ITesselDevice> Device;
  if (FAILED(ADeviceLink->GetTesselDevice(Device.Put())) || !Device) return false;
  ComPtr<ITesselDriver> Driver;
  if (FAILED(Device->TesselDriver(Driver.Put())) || !Driver) return false;
  void* Found = nullptr;
  // The driver object itself must answer the interface FKind. QueryInterface has already added a
  // reference, so Attach takes it over without adding another.
  if (FAILED(Driver->QueryInterface(FKind, &Found)) || !Found) return false;
  AInstrument.Attach(static_cast<IInterface*>(Found));
  return true;
}

void TAbstractInstrumentManager::Refresh() {
  // Emptied and counted as a new generation before the scan, so that a scan that raises halfway
  // leaves no entries of the old list behind.
  FInstruments.clear();
  ++GGeneration;
  if (Source()) {
    FInstruments = Source()(FKind);
    return;
  }
  ComPtr<ITesselWorkbench> Workbench = GetTesselWorkbench();
  if (!Workbench) return;
  const Integer Ports = OleCheck(&ITesselWorkbench::GetTesselPortCount, Workbench.Get());
  for (Integer P = 0; P < Ports; ++P) {
    ComPtr<ITesselPort> Port = OleCheck(&ITesselWorkbench::GetTesselPort, Workbench.Get(), P);
    // Ports without a JTAG port are passed over and take no index. If port 0 gives two
    // instruments, port 1 has no JTAG port and port 2 gives one, the list holds indices 0, 1 and
    // 2.
    if (!Port || !OleCheck(&ITesselPort::GetJtagPort, Port.Get())) continue;
    const Integer Devices = OleCheck(&ITesselPort::GetSoftDeviceCount, Port.Get());
    for (Integer D = 0; D < Devices; ++D) {
      ComPtr<IDeviceLink> Link = OleCheck(&ITesselPort::GetSoftDevice, Port.Get(), D);
      ComPtr<IInterface> Instrument;
      if (Link && OleCheck(&IDeviceLink::GetTesselDevice, Link.Get()) && GetInstrument(Link.Get(), Instrument))
        FInstruments.push_back(Instrument);
    }
  }
}

HRESULT TAbstractInstrumentManager::HandleNotification(INotification* ANotification) {
  return SafeCall([&] {
    if (!ANotification) return;
    if (ComPtr<IViewNotification> View = QueryIntf<IViewNotification>(ANotification)) {
      if (OleCheck(&IViewNotification::GetCode, View.Get()) == cViewClosing) {
        // From here on the manager hears no more notifications, and its list stays empty until
        // Refresh is called directly.
        UnregisterFromClient();
        FInstruments.clear();
        ++GGeneration;
      }
      return;
    }
    ComPtr<ITesselNotification> Tessel = QueryIntf<ITesselNotification>(ANotification);
    if (!Tessel) return;
    const Integer Code = OleCheck(&ITesselNotification::GetCode, Tessel.Get());
    if (Code == cTesselPortsChanged || Code == cTesselFPGAProgrammed) return Refresh();
    if (Code != cTesselPortChainsChanged) return;
    // The change of a port's chains names the port; only a port with a JTAG port matters. The
    // payload is read through the notification's own class, which says what it carries.
    auto* Known = dynamic_cast<TTesselNotification*>(Tessel.Get());
    // Without an object payload the port can't be told, so the list is rebuilt on suspicion. The
    // check also has to come before the static_cast below, which relies on it.
    if (!Known || Known->Payload() != TTesselPayload::Object) return Refresh();
    TObject* Data = nullptr;
    OleCheck(static_cast<TTesselNotificationWithObject*>(Known)->GetData(&Data));
    auto* Chains = dynamic_cast<TTesselPortChainsData*>(Data);
    if (!Chains || !Chains->TesselPort()) return;
    if (OleCheck(&ITesselPort::GetJtagPort, Chains->TesselPort())) Refresh();
  });
}

Integer TAbstractInstrumentManager::JtagIndexOf(IInterface* AInstrument) {
  ComPtr<ITesselDriver> Driver = QueryIntf<ITesselDriver>(AInstrument);
  if (!Driver) throw EIntfCastError("Interface not supported");
  ComPtr<ITesselDevice> Device = OleCheck(&ITesselDriver::GetTesselDevice, Driver.Get());
  return Device ? OleCheck(&ITesselDevice::JTagIndex, Device.Get()) : -1;
}

// ---- Memory instruments

TMemoryInstrumentManager::TMemoryInstrumentManager() : TAbstractInstrumentManager(IMemoryInstrument::IID) { Start(); }

HRESULT TMemoryInstrumentManager::GetMemoryInstrumentCount(Integer* Result) {
  return SafeCall([&] { *Result = InstrumentCount(); });
}

// An index outside the list raises in Instrument, and SafeCall turns that into a failure status.
// Detach passes the reference on to the caller, who must release it.
HRESULT TMemoryInstrumentManager::GetMemoryInstrument(Integer Index, IMemoryInstrument** Result) {
  return SafeCall([&] { *Result = QueryIntf<IMemoryInstrument>(Instrument(Index)).Detach(); });
}

HRESULT TMemoryInstrumentManager::GetMemoryInstrumentByDesignator(const WideString& ADesignator,
                                                                  IMemoryInstrument** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // The first match in list order wins, ignoring letter case. No match is not a failure: the
    // result stays nil and the status is success.
    for (auto& I : FInstruments) {
      ComPtr<IMemoryInstrument> M = QueryIntf<IMemoryInstrument>(I.Get());
      if (M && SameText(WideToUtf8(OleCheck(&IMemoryInstrument::GetDesignator, M.Get())), WideToUtf8(ADesignator))) {
        *Result = M.Detach();
        return;
      }
    }
  });
}

HRESULT TMemoryInstrumentManager::GetMemoryInstrumentByJtagIndex(Integer AJtagIndex, IMemoryInstrument** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // JtagIndexOf raises for an instrument that is not a driver, which ends the whole search with
    // a failure status; an installed source should therefore hand over drivers.
    for (auto& I : FInstruments)
      if (JtagIndexOf(I.Get()) == AJtagIndex) {
        *Result = QueryIntf<IMemoryInstrument>(I.Get()).Detach();
        return;
      }
  });
}

namespace {
ComPtr<TMemoryInstrumentManager>& MemoryManagerRef() {
  static ComPtr<TMemoryInstrumentManager> M;
  return M;
}
}  // namespace

IMemoryInstrumentManager* MemoryInstrumentManager() {
  auto& M = MemoryManagerRef();
  // The constructor runs Start, so the first call also registers with the client and scans the
  // devices. The static reference keeps the manager alive for callers, who get a borrowed pointer.
  if (!M) M = ComPtr<TMemoryInstrumentManager>(new TMemoryInstrumentManager);
  return M.Get();
}

// Drops only the module's reference; the next MemoryInstrumentManager call builds a new manager
// with a fresh list.
void ReleaseMemoryInstrumentManager() { MemoryManagerRef() = nullptr; }

// ---- Byte arrays

namespace {
std::map<const Byte*, Cardinal>& Blocks() {
  static std::map<const Byte*, Cardinal> B;
  return B;
}
// Only the exact address that AllocateByteArray returned is found; a pointer into the middle of a
// block raises like a freed one.
Cardinal CheckedLength(const Byte* ABuffer) {
  auto It = Blocks().find(ABuffer);
  if (!ABuffer || It == Blocks().end()) throw EInvalidPointer("Invalid pointer operation");
  return It->second;
}
void CheckIndex(const Byte* ABuffer, Cardinal AIndex) {
  const Cardinal Length = CheckedLength(ABuffer);
  // The index is unsigned, so one comparison is enough: a block of length 4 takes 0 to 3, and 4
  // raises.
  if (AIndex >= Length)
    throw ERangeError("Byte array index " + IntToStr(Int64(AIndex)) + " out of bounds (length " +
                      IntToStr(Int64(Length)) + ")");
}
}  // namespace

Byte* AllocateByteArray(Cardinal ALength) {
  // An empty array is nil and has no map entry: FreeByteArray ignores it and ByteArrayLength gives
  // 0, but reading or writing an element raises.
  if (ALength == 0) return nullptr;
  Byte* B = new Byte[ALength]();
  Blocks()[B] = ALength;
  return B;
}

void FreeByteArray(Byte* ABuffer) {
  if (!ABuffer) return;
  // Called for its check alone: freeing a block twice raises here, before delete[] could run on it
  // again.
  CheckedLength(ABuffer);
  Blocks().erase(ABuffer);
  delete[] ABuffer;
}

Byte GetByteArrayElement(Byte* ABuffer, Cardinal AIndex) {
  CheckIndex(ABuffer, AIndex);
  return ABuffer[AIndex];
}

void SetByteArrayElement(Byte* ABuffer, Cardinal AIndex, Byte AValue) {
  CheckIndex(ABuffer, AIndex);
  ABuffer[AIndex] = AValue;
}

Cardinal ByteArrayLength(const Byte* ABuffer) {
  auto It = Blocks().find(ABuffer);
  return It == Blocks().end() ? 0 : It->second;
}

}  // namespace qw
