// COM-style interfaces: status codes, IInterface, the counted reference ComPtr, Supports and the
// interfaced base classes.
#pragma once

#include <atomic>
#include <concepts>
#include <utility>

#include "base/Guid.h"
#include "base/Object.h"

namespace qw {

// Status codes. Negative values are failures.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003);
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005);
inline constexpr HRESULT E_HANDLE = HRESULT(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0);
inline constexpr HRESULT CO_E_ALREADYINITIALIZED = HRESULT(0x800401F1);
inline constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3);
inline constexpr HRESULT CO_E_IIDSTRING = HRESULT(0x800401F4);
inline constexpr HRESULT CO_E_APPNOTFOUND = HRESULT(0x800401F5);
inline constexpr HRESULT CO_E_DLLNOTFOUND = HRESULT(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = HRESULT(0x800401F9);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = HRESULT(0x800401FD);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HRESULT(0x80080005);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000B);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = HRESULT(0x8002000C);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = HRESULT(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000F);
inline constexpr HRESULT DISP_E_BADCALLEE = HRESULT(0x80020010);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = HRESULT(0x80020011);
inline constexpr HRESULT DISP_E_DIVBYZERO = HRESULT(0x80020012);

constexpr bool SUCCEEDED(HRESULT Status) { return Status >= 0; }
constexpr bool FAILED(HRESULT Status) { return Status < 0; }

/// The system's text for a status code ("Catastrophic failure" for E_UNEXPECTED), or
/// "OLE error XXXXXXXX" for a code it does not know.
AnsiString HResultMessage(HRESULT Status);

/// The root of every interface. No virtual destructor: an object is freed by its own Release.
struct IInterface {
  static constexpr GUID IID{"{00000000-0000-0000-C000-000000000046}"};
  virtual HRESULT QueryInterface(const GUID& IID, void** Obj) = 0;
  virtual Integer AddRef() = 0;
  virtual Integer Release() = 0;
};
using IUnknown = IInterface;

/// Raises EIntfCastError "Interface not supported" (a failed `as`).
[[noreturn]] void RaiseIntfCastError();

/// A counted interface reference: adds a reference when it takes a pointer, releases it when it
/// lets go.
template <class T>
class ComPtr {
public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  ComPtr(T* P) noexcept : FPtr(P) {
    if (FPtr) FPtr->AddRef();
  }
  ComPtr(const ComPtr& Other) noexcept : ComPtr(Other.FPtr) {}
  ComPtr(ComPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
  template <class U>
  requires std::convertible_to<U*, T*> ComPtr(const ComPtr<U>& Other)
  noexcept : ComPtr(static_cast<T*>(Other.Get())) {}
  template <class U>
  requires std::convertible_to<U*, T*> ComPtr(ComPtr<U>&& Other)
  noexcept : FPtr(Other.Detach()) {}
  ~ComPtr() {
    if (FPtr) FPtr->Release();
  }

  ComPtr& operator=(ComPtr Other) noexcept {
    std::swap(FPtr, Other.FPtr);
    return *this;
  }

  /// Takes over a reference that the caller already holds (no AddRef).
  static ComPtr Take(T* P) noexcept {
    ComPtr R;
    R.FPtr = P;
    return R;
  }
  /// Releases the current reference and takes over P without adding one.
  void Attach(T* P) noexcept { *this = Take(P); }
  /// Hands the reference to the caller, who must release it.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(FPtr, nullptr); }
  /// Releases the current reference and answers the slot, for an out parameter.
  T** Put() noexcept {
    Reset();
    return &FPtr;
  }
  void Reset() noexcept { *this = ComPtr(); }

  T* Get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }

  /// `Intf as U`: nil gives nil; an interface that does not support U raises EIntfCastError.
  template <class U>
  ComPtr<U> As() const {
    if (!FPtr) return {};
    U* P = nullptr;
    if (FAILED(FPtr->QueryInterface(U::IID, reinterpret_cast<void**>(&P)))) RaiseIntfCastError();
    return ComPtr<U>::Take(P);
  }

  template <class U>
  friend bool operator==(const ComPtr& A, const ComPtr<U>& B) noexcept {
    return A.Get() == B.Get();
  }
  friend bool operator==(const ComPtr& A, const T* B) noexcept { return A.FPtr == B; }
  friend bool operator==(const ComPtr& A, std::nullptr_t) noexcept { return !A.FPtr; }

private:
  T* FPtr = nullptr;
};

/// Asks Instance for the interface IID; on success *Out holds a new reference.
bool Supports(IInterface* Instance, const GUID& IID, void** Out);
bool Supports(IInterface* Instance, const GUID& IID);
/// Asks an object for the interface IID through its interface table.
bool Supports(TObject* Instance, const GUID& IID, void** Out);
bool Supports(TObject* Instance, const GUID& IID);

template <class U>
bool Supports(IInterface* Instance, ComPtr<U>& Out) {
  return Supports(Instance, U::IID, reinterpret_cast<void**>(Out.Put()));
}
template <class U>
bool Supports(TObject* Instance, ComPtr<U>& Out) {
  return Supports(Instance, U::IID, reinterpret_cast<void**>(Out.Put()));
}
template <class T, class U>
bool Supports(const ComPtr<T>& Instance, ComPtr<U>& Out) {
  return Supports(static_cast<IInterface*>(Instance.Get()), U::IID, reinterpret_cast<void**>(Out.Put()));
}
template <class T>
bool Supports(const ComPtr<T>& Instance, const GUID& IID) {
  return Supports(static_cast<IInterface*>(Instance.Get()), IID);
}

namespace detail {
template <class... Interfaces, class Self>
void* FindInterface(Self* This, const GUID& IID) {
  void* Found = nullptr;
  (void)((IID == Interfaces::IID && (Found = static_cast<Interfaces*>(This), true)) || ...);
  return Found;
}
}  // namespace detail

/// Declares, inside a class body, the interfaces that the class adds to those of Base, and routes
/// the three IInterface operations of every interface it inherits to Base's implementation.
///   class TDoc : public TInterfacedObject, public IServerDocument {
///     QW_INTERFACES(TInterfacedObject, IServerDocument)
///   };
#define QW_INTERFACES(Base, ...)                                                                                      \
public:                                                                                                               \
  ::qw::HRESULT QueryInterface(const ::qw::GUID& IID, void** Obj) override { return Base::QueryInterface(IID, Obj); } \
  ::qw::Integer AddRef() override { return Base::AddRef(); }                                                          \
  ::qw::Integer Release() override { return Base::Release(); }                                                        \
                                                                                                                      \
protected:                                                                                                            \
  void* InterfaceOf(const ::qw::GUID& IID) override {                                                                 \
    if (void* Found = ::qw::detail::FindInterface<__VA_ARGS__>(this, IID)) return Found;                              \
    return Base::InterfaceOf(IID);                                                                                    \
  }                                                                                                                   \
                                                                                                                      \
private:

/// An object reached through interfaces and freed when its last reference goes (atomic count).
/// The count starts at 0: hand the new object to a ComPtr at once.
class TInterfacedObject : public TObject, public IInterface {
  QW_CLASS(TInterfacedObject, TObject)
public:
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override;
  Integer Release() override;

  Integer RefCount() const { return FRefCount.load(std::memory_order_relaxed); }
  /// The interface IID from the object's table, with a reference added; false when absent.
  bool GetInterface(const GUID& IID, void** Obj);

protected:
  /// The interface pointer for IID, or nullptr; QW_INTERFACES extends it.
  virtual void* InterfaceOf(const GUID& IID);

  std::atomic<Integer> FRefCount{0};
};

/// An interfaced object whose reference counting is switched off: AddRef and Release answer 0
/// and count nothing, so the object lives until its owner frees it.
class TInterfacedObjectNoRef : public TInterfacedObject {
  QW_CLASS(TInterfacedObjectNoRef, TInterfacedObject)
public:
  Integer AddRef() override { return 0; }
  Integer Release() override { return 0; }
};

/// A part of a larger object (its controller) that implements some of the controller's
/// interfaces. Counting and queries go to the controller, which it holds without a reference.
class TAggregatedObject : public TObject {
  QW_CLASS(TAggregatedObject, TObject)
public:
  explicit TAggregatedObject(IInterface* Controller) : FController(Controller) {}
  IInterface* Controller() const { return FController; }

  HRESULT QueryInterface(const GUID& IID, void** Obj) { return FController->QueryInterface(IID, Obj); }
  Integer AddRef() { return FController->AddRef(); }
  Integer Release() { return FController->Release(); }
  /// The interface IID from this part's own table, with a reference added.
  bool GetInterface(const GUID& IID, void** Obj);

protected:
  virtual void* InterfaceOf(const GUID&) { return nullptr; }

private:
  IInterface* FController;
};

/// An aggregated part that answers queries from its own interface table only; counting still
/// goes to the controller.
class TContainedObject : public TAggregatedObject {
  QW_CLASS(TContainedObject, TAggregatedObject)
public:
  using TAggregatedObject::TAggregatedObject;
  HRESULT QueryInterface(const GUID& IID, void** Obj) { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
};

}  // namespace qw
