// Record wrappers several units share: a GUID, which interface routines take to name an interface,
// the points, sizes and rectangles of geometry, and the typed value of an array of const.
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

/// The runtime's TVarRec as scripts make it: its type code and the places of an integer, a
/// Boolean and a character. The object place is left out: scripts could write an integer into
/// the shared place and read it back as an object.
struct TScriptVarRec {
  union {
    Integer VInteger;
    bool VBoolean;
    AnsiChar VChar;
    void* VObject;
    char16_t VWideChar;
  };
  Byte VType;
};
inline constexpr char cVarRecWrapper[] = "__TVarRec__Wrapper";
using WVarRec = TRecordWrapper<TScriptVarRec, cVarRecWrapper>;

}  // namespace qw::bind
