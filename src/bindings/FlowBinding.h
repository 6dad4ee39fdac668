// What the FPGA flow units share: a new flow node answered to scripts through its flow interface
// (the node counts its references, which scripts then hold), the safecall methods of classes that
// implement an interface called as plain methods, and the driver and channel arguments.
#pragma once

#include "base/SafeCall.h"
#include "bindings/DeclaredBinding.h"
#include "softdevices/RT_SoftDevices.idl.h"

namespace qw::bind::flow {

/// A flow node (category or stage) the script made, held by the script as its IProcessFlow.
template <class C>
Variant NewNode(C* Node) {
  return NewInterfaceObject<RT_SoftDevices::IProcessFlow>(Node);
}

/// The script's driver argument: nil, or an object that answers ITesselDriver.
inline ComPtr<RT_SoftDevices::ITesselDriver> Driver(const Variant& V) {
  return ScriptInterface<RT_SoftDevices::ITesselDriver>(V);
}

/// An out value as the caller holds it (an interface in a counted reference), and as the script
/// gets it (an interface as its script value).
template <class R>
struct THeld {
  using Type = R;
  static R* Out(Type& V) { return &V; }
  static R Answer(Type& V) { return V; }
};
template <class I>
struct THeld<I*> {
  using Type = ComPtr<I>;
  static I** Out(Type& V) { return V.Put(); }
  static Variant Answer(Type& V) {
    Variant Result;
    declared::Out(Result, V);
    return Result;
  }
};

template <class C>
Variant MakeWithDriver(const Variant& ADriver) {
  return NewNode(new C(Driver(ADriver).Get()));
}
/// The constructor of a stage or flow that takes the driver alone.
template <class C>
constexpr TEntry DriverConstructor(const char* Name = "Create") {
  return HostConstructor<C, &MakeWithDriver<C>>(Name, "constructor(ATesselDriver: ITesselDriver)");
}

template <class M>
struct TSafeMethod;
template <class I, class R>
struct TSafeMethod<HRESULT (I::*)(R*)> {
  template <class C, auto F>
  static auto Call(C* Self) {
    typename THeld<R>::Type Result{};
    OleCheck((Self->*F)(THeld<R>::Out(Result)));
    return THeld<R>::Answer(Result);
  }
};
template <class I, class A, class R>
struct TSafeMethod<HRESULT (I::*)(A, R*)> {
  template <class C, auto F>
  static auto Call(C* Self, A Arg) {
    typename THeld<R>::Type Result{};
    OleCheck((Self->*F)(Arg, THeld<R>::Out(Result)));
    return THeld<R>::Answer(Result);
  }
};

/// A safecall method F of an interface that C implements, as a method of C answering its result
/// (a failure status raises). The call goes through the object's own table, so a descendant's
/// implementation answers.
template <class C, auto F>
constexpr auto Safe = &TSafeMethod<decltype(F)>::template Call<C, F>;

}  // namespace qw::bind::flow
