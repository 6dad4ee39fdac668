// TMargins and TPadding: the space alignment keeps round a control and inside a window control.
#include <algorithm>

#include "base/Published.h"
#include "ui/Controls.h"

namespace qw {

// These defaults have to agree with the 3 used by the one-argument constructor and by
// InitDefaults; the same goes for the 0 of TPadding below.
QW_PUBLISHED(TMargins, "Controls", Property("Left", &TMargins::Left, &TMargins::SetLeft).Default(3),
             Property("Top", &TMargins::Top, &TMargins::SetTop).Default(3),
             Property("Right", &TMargins::Right, &TMargins::SetRight).Default(3),
             Property("Bottom", &TMargins::Bottom, &TMargins::SetBottom).Default(3))
QW_PUBLISHED(TPadding, "Controls", Property("Left").Default(0), Property("Top").Default(0),
             Property("Right").Default(0), Property("Bottom").Default(0))

TMargins::TMargins(TObject* Control, Integer Side)
    : FControl(dynamic_cast<TControl*>(Control)), FLeft(Side), FTop(Side), FRight(Side), FBottom(Side) {}

// An object that is not a TControl leaves FControl null. The four sides still work then, but the
// bound getters return 0 and SetControlBounds does nothing.
TMargins::TMargins(TObject* Control) : TMargins(Control, 3) {}

void TMargins::InitDefaults(TMargins* Margins) {
  if (Margins) Margins->SetBounds(3, 3, 3, 3);
}

void TPadding::InitDefaults(TMargins* Margins) {
  if (Margins) Margins->SetBounds(0, 0, 0, 0);
}

// Copies the four sides and leaves FControl alone, so the target keeps serving its own control.
// Null or an object of another type goes on to the base class.
void TMargins::Assign(TPersistent* Source) {
  if (auto* M = dynamic_cast<TMargins*>(Source)) return SetBounds(M->FLeft, M->FTop, M->FRight, M->FBottom);
  TPersistent::Assign(Source);
}

// Negative sides become 0 before the comparison, so -5 given to a side that is already 0 counts as
// no change. Setting several sides at once fires a single Change.
void TMargins::SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  ALeft = std::max(ALeft, 0);
  ATop = std::max(ATop, 0);
  ARight = std::max(ARight, 0);
  ABottom = std::max(ABottom, 0);
  if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom) return;
  FLeft = ALeft;
  FTop = ATop;
  FRight = ARight;
  FBottom = ABottom;
  Change();
}

void TMargins::Change() { OnChange(this); }

bool TMargins::Applies() const { return FControl && FControl->AlignWithMargins() && FControl->Parent(); }

// Gives the bounds with the margins around them: a control at left 10 and 100 wide, with margins
// of 3, reports 7 for index 0 and 106 for index 2.
Integer TMargins::GetControlBound(Integer Index) {
  if (!FControl) return 0;
  const TRect R = FControl->BoundsRect();
  const bool With = Applies();
  switch (Index) {
    case 0: return R.Left - (With ? FLeft : 0);
    case 1: return R.Top - (With ? FTop : 0);
    case 2: return R.Width() + (With ? FLeft + FRight : 0);
    case 3: return R.Height() + (With ? FTop + FBottom : 0);
    default: return 0;
  }
}

Integer TMargins::ExplicitLeft() { return FControl ? FControl->FExplicitBounds.Left - (Applies() ? FLeft : 0) : 0; }
Integer TMargins::ExplicitTop() { return FControl ? FControl->FExplicitBounds.Top - (Applies() ? FTop : 0) : 0; }
Integer TMargins::ExplicitWidth() {
  return FControl ? FControl->FExplicitBounds.Width() + (Applies() ? FLeft + FRight : 0) : 0;
}
Integer TMargins::ExplicitHeight() {
  return FControl ? FControl->FExplicitBounds.Height() + (Applies() ? FTop + FBottom : 0) : 0;
}

// The inverse of GetControlBound: left 7 and width 106 with margins of 3 put the control at 10,
// 100 wide.
void TMargins::SetControlBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight, bool Aligning) {
  if (!FControl) return;
  if (Applies()) {
    ALeft += FLeft;
    ATop += FTop;
    AWidth -= FLeft + FRight;
    AHeight -= FTop + FBottom;
  }
  // The "or" keeps the flag set when this runs inside a move that already set it, even if Aligning
  // is false.
  auto Moving = ScopedValue(FControl->FAnchorMove, Aligning || FControl->FAnchorMove);
  FControl->SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
}

}  // namespace qw
