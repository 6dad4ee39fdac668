// The published members the data-aware controls share, for their QW_PUBLISHED lists.
// Private to src/dbui/.
#pragma once

#include "base/Published.h"

// The data source, and the field of a control that edits one.
#define QW_DB_LINK_PROPS(C)                                                      \
  Property("DataField", &C::DataField, &C::SetDataField),                        \
      Property("DataSource", &C::DataSource, &C::SetDataSource)
// Adds ReadOnly to the link properties, so a control that uses this list must not name
// QW_DB_LINK_PROPS as well.
#define QW_DB_FIELD_PROPS(C) \
  QW_DB_LINK_PROPS(C), Property("ReadOnly", &C::DBReadOnly, &C::SetDBReadOnly).Default(false)

// These entries carry a name alone and need no class argument. Like the other lists here, it ends
// without a comma, so the user writes the separator.
#define QW_DB_CONTROL_PROPS                                                                                    \
  Property("Align"), Property("Anchors"), Property("Constraints"), Property("Enabled"), Property("Font"),      \
      Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),         \
      Property("Visible")
#define QW_DB_TAB_PROPS Property("TabOrder"), Property("TabStop")
#define QW_DB_MOUSE_EVENTS                                                                                   \
  Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnMouseDown"), Event("OnMouseMove"), \
      Event("OnMouseUp")
// Already includes the mouse events with OnClick. TDBNavigator lists its events itself because its
// OnClick is bound to a member of its own.
#define QW_DB_EVENTS                                                                                          \
  QW_DB_MOUSE_EVENTS, Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),           \
      Event("OnKeyUp")
