/*
 * Publishes the fields of the rectangle and point wrappers as properties; setting one changes only
 * the wrapper's copy.
 */
#include "bindings/ControlRecords.h"

namespace qw::bind {

QW_PUBLISHED(TRectWrapper, "Controls", QW_FIELD(TRectWrapper, Left), QW_FIELD(TRectWrapper, Top),
             QW_FIELD(TRectWrapper, Right), QW_FIELD(TRectWrapper, Bottom))
QW_PUBLISHED(TPointWrapper, "Controls", QW_FIELD(TPointWrapper, X), QW_FIELD(TPointWrapper, Y))

}  // namespace qw::bind
