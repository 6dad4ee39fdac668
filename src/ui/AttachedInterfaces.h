// Interfaces attached to objects from outside them (a font's change adapter, a form's designer):
// few objects have one, so they are kept beside the objects rather than in each of them, and an
// object without one costs a look at a count.
#pragma once

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "base/Com.h"

namespace qw {

class TAttachedInterfaces {
public:
  /// The interface attached to Owner (nil: none).
  ComPtr<IInterface> Get(const void* Owner);
  /// Attaches Value to Owner in place of what was attached (nil: detaches); holds a reference.
  void Set(const void* Owner, IInterface* Value);
  /// Detaches what Owner has, as Owner goes.
  void Drop(const void* Owner);

private:
  std::mutex FLock;
  std::unordered_map<const void*, ComPtr<IInterface>> FMap;
  std::atomic<size_t> FCount{0};
};

/// The interface I attached to Owner in Table (attached as I).
template <class I>
ComPtr<I> AttachedAs(TAttachedInterfaces& Table, const void* Owner) {
  return ComPtr<I>(static_cast<I*>(Table.Get(Owner).Get()));
}

}  // namespace qw
