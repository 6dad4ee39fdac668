// The class library's value types that the host contract passes: rectangles, points, sizes,
// colours and window and device-context handles from the window layer, the window message and
// the logical font, and the class library's sets of font styles and shift states; and the search
// record of the host's virtual file system.
#pragma once

#include "base/Com.h"
#include "platform/Gdi.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"
#include "ui/ValueSets.h"

namespace qw {

/// A window message as the message loop hands it over.
using TMsg = MSG;
/// A logical font as the system describes it (60 bytes).
using TLogFontA = LOGFONT;
using TFontCharset = Byte;

/// The search record exchanged with the host's search procedures (VFSAPI_VFS_FindFirst and
/// the like). The host keeps its search state in Handle, which the record releases when it goes.
struct TVFS_SearchRec {
  ComPtr<IInterface> Handle;
  /// Modification time of the entry found.
  TDateTime Time = 0;
  Int64 Size = 0;
  Integer Attr = 0;
  AnsiString Name;
};

}  // namespace qw
