/*
 * Sets up a label that shortens text in the manner of a path, by choosing the path ellipsis in its
 * constructor and leaving measuring and drawing to TXPCustomLabel.
 */
#include "controls/PathLabel.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "controls/Startup.h"

namespace qw {

// The properties are listed by name only, without accessors, so they rely on those of the base
// classes. AutoSize and Transparent also state their own default here.
QW_PUBLISHED(TPathLabel, "PathLabel", Property("Align"), Property("Alignment"), Property("Anchors"),
             Property("AutoSize").Default(true), Property("Caption"), Property("Color"), Property("Constraints"),
             Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("FocusControl"),
             Property("Font"), Property("Layout"), Property("ParentColor"), Property("ParentFont"),
             Property("ParentShowHint"), Property("PopupMenu"), Property("ShowAccelChar"), Property("ShowHint"),
             Property("Transparent").Default(true), Property("Visible"), Property("WordWrap"), Event("OnClick"),
             Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),
             Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),
             Event("OnMouseUp"), Event("OnStartDrag"))

TPathLabel::TPathLabel(TComponent* AOwner) : TXPCustomLabel(AOwner) { SetEllipsisPosition(epPathEllipsis); }

// Makes the class known to the class registry.
void Initialize_PathLabel() { RegisterClasses({TPathLabel::StaticClass()}); }

}  // namespace qw
