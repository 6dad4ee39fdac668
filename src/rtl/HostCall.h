// Calling the host's flat procedures: shared by the wrappers of ClientProcs and VFSAPI.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/Types.h"

namespace qw::hostcall {

/// Calls a procedure that answers a text through a buffer of Size bytes passed last (with the
/// size); "" when the procedure is missing. The text ends inside the buffer whatever the host
/// wrote, and the buffer is freed also when the procedure raises.
template <class R, class... Ps, class... As>
AnsiString Text(R (*Proc)(Ps...), Integer Size, As&&... Args) {
  if (!Proc) return {};
  auto Buffer = std::make_unique<char[]>(std::size_t(Size));
  Proc(std::forward<As>(Args)..., Buffer.get(), Size);
  Buffer[std::size_t(Size) - 1] = 0;
  return AnsiString(Buffer.get());
}

/// A zero-terminated copy of a text argument.
class TZ {
public:
  explicit TZ(std::string_view S) : FText(S) {}
  operator const char*() const { return FText.c_str(); }

private:
  AnsiString FText;
};

/// A buffer of Size bytes holding Initial (cut to fit), for a text the host reads and rewrites.
class TInOutBuffer {
public:
  TInOutBuffer(std::string_view Initial, Integer Size)
      : FSize(std::max<Integer>(Size, 1)), FData(std::make_unique<char[]>(std::size_t(FSize))) {
    std::size_t N = std::min(Initial.size(), std::size_t(FSize) - 1);
    if (N > 0) std::memcpy(FData.get(), Initial.data(), N);  // the rest stays zero
  }
  char* Data() { return FData.get(); }
  Integer Size() const { return FSize; }
  /// The text the host left, ended inside the buffer.
  AnsiString Result() {
    FData[std::size_t(FSize) - 1] = 0;
    return AnsiString(FData.get());
  }

private:
  Integer FSize;
  std::unique_ptr<char[]> FData;
};

}  // namespace qw::hostcall

// Building a table of procedure slots from a list X(Name, Result, (Parameters)) of HostExports.h:
//   struct TSlots { QW_CLIENT_API_EXPORTS(QW_HOST_SLOT) } Slots;
#define QW_HOST_SLOT(Name, Result, Params) Result(*Name) Params = nullptr;
#define QW_HOST_NAME(Name, Result, Params) #Name,
/// Binds Slots.Name through the THostLookup Lookup.
#define QW_HOST_BIND(Name, Result, Params) \
  Slots.Name = reinterpret_cast<Result(*) Params>(Lookup ? Lookup(#Name) : nullptr);
/// Counts the bound slots into N.
#define QW_HOST_COUNT(Name, Result, Params) N += Slots.Name != nullptr;
