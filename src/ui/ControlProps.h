// The published properties and events most controls share, for the QW_PUBLISHED lists of the
// control classes: TControl and TWinControl declare them, the controls publish them by name.
// Private to src/ui/.
#pragma once

#include "base/Published.h"

// The properties every published control shares, in the order form streams write them.
#define QW_CONTROL_PROPS                                                                                               \
  Property("AlignWithMargins"), Property("Anchors"), Property("Constraints"), Property("DragCursor"),                  \
      Property("DragMode"), Property("Enabled"), Property("Font"), Property("ParentFont"), Property("ParentShowHint"), \
      Property("PopupMenu"), Property("ShowHint"), Property("Visible"), Property("Margins")

#define QW_MOUSE_EVENTS                                                                                             \
  Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),         \
      Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), \
      Event("OnMouseUp"), Event("OnStartDrag")

#define QW_KEY_EVENTS Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"), Event("OnKeyUp")

/// TabOrder, and TabStop with the default of the class.
#define QW_TAB_PROPS(TabStopDefault) Property("TabOrder"), Property("TabStop").Default(TabStopDefault)
