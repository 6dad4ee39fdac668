// Objects of the test host's simulated libraries: counted references and the answering of
// interface results, on the declarations alone.
#pragma once

#include <atomic>

#include "base/Com.h"

namespace qw::host {

/// Base answered for IInterface and each of Ids (Base's own chain of interfaces), counting its
/// references; freed with the last.
template <class Base, class... Ids>
class TCounted : public Base {
public:
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    if (IID == IInterface::IID || ((IID == Ids::IID) || ...)) {
      *Obj = static_cast<Base*>(this);
      AddRef();
      return S_OK;
    }
    *Obj = nullptr;
    return E_NOINTERFACE;
  }
  Integer AddRef() override { return ++FCount; }
  Integer Release() override {
    const Integer N = --FCount;
    if (N == 0) delete this;
    return N;
  }
  virtual ~TCounted() = default;

private:
  std::atomic<Integer> FCount{0};
};

template <class I>
HRESULT Answer(I* Value, I** Result) {
  *Result = Value;
  if (Value) Value->AddRef();
  return S_OK;
}

}  // namespace qw::host
