// The published properties and events most controls share, for the QW_PUBLISHED lists of the
// control classes. Private to src/ui/.
#pragma once

#include "base/Published.h"
#include "ui/Controls.h"

// The properties every published control shares, in the order form streams write them.
#define QW_CONTROL_PROPS                                                                        \
  Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}),   \
      Property("Constraints", &TControl::Constraints, &TControl::SetConstraints),                    \
      Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).As(TypeInfoTCursor()).Default(crDrag), \
      Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual),           \
      Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Stored(&TControl::IsEnabledStored).Default(true), \
      Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored),         \
      Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true),         \
      Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true), \
      Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu),                          \
      Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored), \
      Property("Visible", &TControl::Visible, &TControl::SetVisible).Stored(&TControl::IsVisibleStored).Default(true)

#define QW_MOUSE_EVENTS                                                                      \
  Event("OnClick", &TControl::OnClick).Stored(&TControl::IsOnClickStored),                   \
      Event("OnContextPopup", &TControl::OnContextPopup), Event("OnDblClick", &TControl::OnDblClick), \
      Event("OnDragDrop", &TControl::OnDragDrop), Event("OnDragOver", &TControl::OnDragOver), \
      Event("OnEndDrag", &TControl::OnEndDrag), Event("OnMouseDown", &TControl::OnMouseDown), \
      Event("OnMouseEnter", &TControl::OnMouseEnter), Event("OnMouseLeave", &TControl::OnMouseLeave), \
      Event("OnMouseMove", &TControl::OnMouseMove), Event("OnMouseUp", &TControl::OnMouseUp), \
      Event("OnStartDrag", &TControl::OnStartDrag)

#define QW_KEY_EVENTS                                                                           \
  Event("OnEnter", &TWinControl::OnEnter), Event("OnExit", &TWinControl::OnExit),              \
      Event("OnKeyDown", &TWinControl::OnKeyDown), Event("OnKeyPress", &TWinControl::OnKeyPress), \
      Event("OnKeyUp", &TWinControl::OnKeyUp)

/// TabOrder, and TabStop with the default of the class.
#define QW_TAB_PROPS(TabStopDefault)                                                          \
  Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1),        \
      Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(TabStopDefault)

/// ParentColor with the default of the class.
#define QW_PARENT_COLOR(Value) \
  Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(Value)
