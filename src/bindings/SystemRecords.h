// Record wrappers several units share: a GUID, which interface routines take to name an interface,
// and the points, sizes and rectangles of geometry.
#pragma once

#include "base/Guid.h"
#include "platform/Geometry.h"
#include "bindings/Binding.h"

namespace qw::bind {

inline constexpr char cGuidWrapper[] = "__TGUID__Wrapper";
using WGuid = TRecordWrapper<GUID, cGuidWrapper>;

struct TSmallPoint {
  SmallInt X = 0, Y = 0;
};
inline constexpr char cPointWrapper[] = "__TPoint__Wrapper", cRectWrapper[] = "__TRect__Wrapper",
                      cSizeWrapper[] = "__TSize__Wrapper", cSmallPointWrapper[] = "__TSmallPoint__Wrapper";
using WPoint = TRecordWrapper<TPoint, cPointWrapper>;
using WRect = TRecordWrapper<TRect, cRectWrapper>;
using WSize = TRecordWrapper<TSize, cSizeWrapper>;
using WSmallPoint = TRecordWrapper<TSmallPoint, cSmallPointWrapper>;

}  // namespace qw::bind
