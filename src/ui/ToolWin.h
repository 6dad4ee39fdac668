// Tool windows: controls framed by edges on the sides chosen, raised or lowered, and the form and
// the drag object of a tool window that floats.
#pragma once

#include "ui/ComCtrls.h"
#include "ui/Docking.h"
#include "ui/Forms.h"

namespace qw {

QW_ENUM(TEdgeStyle, esNone, esRaised, esLowered)

/// A control with edges: each side in EdgeBorders takes a line for an inner and one for an outer
/// edge (unless its style is esNone), inside the control and outside its client area.
class TToolWindow : public TCustomControl {
  QW_CLASS(TToolWindow, TCustomControl)
public:
  explicit TToolWindow(TComponent* AOwner);

  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders Value);
  TEdgeStyle EdgeInner() const { return FEdgeInner; }
  void SetEdgeInner(TEdgeStyle Value);
  TEdgeStyle EdgeOuter() const { return FEdgeOuter; }
  void SetEdgeOuter(TEdgeStyle Value);

  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  /// Draws the edges on DC (the control's whole area).
  virtual void NCPaint(HDC DC);

private:
  void EdgesChanged();
  Integer EdgeWidth() const { return (FEdgeInner != esNone) + (FEdgeOuter != esNone); }
  TEdgeBorders FEdgeBorders{ebLeft, ebTop, ebRight, ebBottom};
  TEdgeStyle FEdgeInner = esRaised;
  TEdgeStyle FEdgeOuter = esLowered;
};

/// The small form a floating tool window lives in.
class TToolDockForm : public TCustomForm {
  QW_CLASS(TToolDockForm, TCustomForm)
public:
  explicit TToolDockForm(TComponent* AOwner);
};

/// The drag object of a tool window being docked or floated.
class TToolDockObject : public TDragDockObject {
  QW_CLASS(TToolDockObject, TDragDockObject)
};

}  // namespace qw
