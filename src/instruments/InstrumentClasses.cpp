// Scale settings and the colour-stop collection.
#include "instruments/InstrumentClasses.h"

#include "base/Published.h"

namespace qw {

// Holds the settings of scales, namely ticks and numbers, and the colour stops of gradients, and
// passes their changes on. A settings object stores a new value and then calls its owning control:
// AdjustSize plus Invalidate where the layout may change, Invalidate alone for colour and step. A
// gradient stop reports to its collection instead, which raises OnChange. Setters ignore an equal
// value, whereas Assign notifies after copying. The gradient's searches expect stops in ascending
// position, which InsertColorStop keeps up and SortColorStops restores.
QW_PUBLISHED(
    TInstrumentTicks, "InstrumentClasses",
    Property("Color", &TInstrumentTicks::Color, &TInstrumentTicks::SetColor).As(TypeInfoTColor()).Default(clBlack),
    Property("Length", &TInstrumentTicks::Length, &TInstrumentTicks::SetLength).NoDefault(),
    Property("Width", &TInstrumentTicks::Width, &TInstrumentTicks::SetWidth).NoDefault(),
    Property("Visible", &TInstrumentTicks::Visible, &TInstrumentTicks::SetVisible).Default(true))
QW_PUBLISHED(TInstrumentTicksInt, "InstrumentClasses",
             Property("Step", &TInstrumentTicksInt::Step, &TInstrumentTicksInt::SetStep).NoDefault())
QW_PUBLISHED(TInstrumentTicksFloat, "InstrumentClasses",
             Property("Step", &TInstrumentTicksFloat::Step, &TInstrumentTicksFloat::SetStep))
QW_PUBLISHED(TInstrumentNumbers, "InstrumentClasses",
             Property("Gap", &TInstrumentNumbers::Gap, &TInstrumentNumbers::SetGap).NoDefault(),
             Property("Visible", &TInstrumentNumbers::Visible, &TInstrumentNumbers::SetVisible).NoDefault())
QW_PUBLISHED(TInstrumentNumbersInt, "InstrumentClasses", Property("Gap").Default(4),
             Property("Step", &TInstrumentNumbersInt::Step, &TInstrumentNumbersInt::SetStep).Default(50),
             Property("Visible").Default(true))
QW_PUBLISHED(TInstrumentNumbersFloat, "InstrumentClasses", Property("Gap").Default(2),
             Property("Step", &TInstrumentNumbersFloat::Step, &TInstrumentNumbersFloat::SetStep)
                 .Stored(&TInstrumentNumbersFloat::IsStepStored),
             Property("Visible").Default(false))
QW_PUBLISHED(TXPGradientItem, "InstrumentClasses",
             Property("Position", &TXPGradientItem::Position, &TXPGradientItem::SetPosition).NoDefault())
QW_PUBLISHED(
    TXPGradientColorStop, "InstrumentClasses",
    Property("Color", &TXPGradientColorStop::Color, &TXPGradientColorStop::SetColor).As(TypeInfoTColor()).NoDefault())
QW_CLASS_IMPL(TXPGradient, "InstrumentClasses")

// ---- Ticks

TInstrumentTicks::TInstrumentTicks(TComponent* AOwner) : FOwner(dynamic_cast<TControl*>(AOwner)) {}

void TInstrumentTicks::SizeChanged() {
  // FOwner is null when the component given to the constructor is not a TControl; the settings
  // then work without notifying.
  if (FOwner) FOwner->AdjustSize();
  Invalidate();
}

void TInstrumentTicks::Invalidate() {
  if (FOwner) FOwner->Invalidate();
}

void TInstrumentTicks::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Invalidate();
}

void TInstrumentTicks::SetLength(Integer Value) {
  if (FLength == Value) return;
  FLength = Value;
  SizeChanged();
}

void TInstrumentTicks::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  SizeChanged();
}

void TInstrumentTicks::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  SizeChanged();
}

// The fields are copied directly instead of through the setters, so the control is resized once
// and not per field. FOwner stays as it is, and a source of another class goes to
// TPersistent::Assign.
void TInstrumentTicks::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TInstrumentTicks*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FColor = S->FColor;
  FLength = S->FLength;
  FWidth = S->FWidth;
  FVisible = S->FVisible;
  SizeChanged();
}

void TInstrumentTicksInt::SetStep(Int64 Value) {
  if (FStep == Value) return;
  FStep = Value;
  Invalidate();
}

void TInstrumentTicksInt::Assign(TPersistent* Source) {
  // The step is copied first because the inherited Assign ends by notifying the control. A source
  // that is other ticks, such as the float kind, still passes on colour, length, width and
  // visibility while this step stays.
  if (auto* S = dynamic_cast<TInstrumentTicksInt*>(Source)) FStep = S->FStep;
  TInstrumentTicks::Assign(Source);
}

void TInstrumentTicksFloat::SetStep(double Value) {
  // The comparison is exact, so even the smallest difference counts as a change and repaints.
  if (FStep == Value) return;
  FStep = Value;
  Invalidate();
}

void TInstrumentTicksFloat::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TInstrumentTicksFloat*>(Source)) FStep = S->FStep;
  TInstrumentTicks::Assign(Source);
}

// ---- Numbers

TInstrumentNumbers::TInstrumentNumbers(TComponent* AOwner) : FOwner(dynamic_cast<TControl*>(AOwner)) {}

void TInstrumentNumbers::SizeChanged() {
  if (FOwner) FOwner->AdjustSize();
  Invalidate();
}

void TInstrumentNumbers::Invalidate() {
  if (FOwner) FOwner->Invalidate();
}

void TInstrumentNumbers::SetGap(Integer Value) {
  if (FGap == Value) return;
  FGap = Value;
  SizeChanged();
}

void TInstrumentNumbers::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  SizeChanged();
}

// As with the ticks, one notification follows the whole copy.
void TInstrumentNumbers::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TInstrumentNumbers*>(Source);
  if (!S) return TPersistent::Assign(Source);
  FGap = S->FGap;
  FVisible = S->FVisible;
  SizeChanged();
}

// These values must match the defaults declared in the property table. A property equal to its
// declared default is not written out, so on reading it comes back as whatever the constructor
// sets.
TInstrumentNumbersInt::TInstrumentNumbersInt(TComponent* AOwner) : TInstrumentNumbers(AOwner) {
  FGap = 4;
  FVisible = true;
}

void TInstrumentNumbersInt::SetStep(Int64 Value) {
  if (FStep == Value) return;
  FStep = Value;
  Invalidate();
}

void TInstrumentNumbersInt::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TInstrumentNumbersInt*>(Source)) FStep = S->FStep;
  TInstrumentNumbers::Assign(Source);
}

// Gap and Visible follow the same rule as in the integer class, but Step relies on IsStepStored,
// which compares with the initial 50.
TInstrumentNumbersFloat::TInstrumentNumbersFloat(TComponent* AOwner) : TInstrumentNumbers(AOwner) {
  FGap = 2;
  FVisible = false;
}

void TInstrumentNumbersFloat::SetStep(double Value) {
  if (FStep == Value) return;
  FStep = Value;
  Invalidate();
}

void TInstrumentNumbersFloat::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TInstrumentNumbersFloat*>(Source)) FStep = S->FStep;
  TInstrumentNumbers::Assign(Source);
}

// ---- Gradient stops

void TXPGradientItem::Changed() {
  // A stop in no collection, or in one that is not a TXPGradient, changes silently.
  if (auto* G = dynamic_cast<TXPGradient*>(Collection())) G->DoChange();
}

void TXPGradientItem::SetPosition(TXPPercent Value) {
  if (FPosition == Value) return;
  // The stop keeps its index even if the new position breaks the order; SortColorStops has to be
  // called to restore it.
  FPosition = Value;
  Changed();
}

void TXPGradientItem::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TXPGradientItem*>(Source);
  if (!S) return TCollectionItem::Assign(Source);
  FPosition = S->FPosition;
  Changed();
}

void TXPGradientColorStop::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TXPGradientColorStop::Assign(TPersistent* Source) {
  // The colour goes in before the inherited Assign, whose Changed then announces colour and
  // position together.
  if (auto* S = dynamic_cast<TXPGradientColorStop*>(Source)) FColor = S->FColor;
  TXPGradientItem::Assign(Source);
}

// Fixing the item class here is what makes the static casts in Stop and InsertColorStop valid.
TXPGradient::TXPGradient(TPersistent* AOwner) : TOwnedCollection(AOwner, TXPGradientColorStop::StaticClass()) {}

void TXPGradient::DoChange() {
  if (OnChange) OnChange(this);
}

void TXPGradient::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TOwnedCollection::Notify(Item, Action);
  DoChange();
}

void TXPGradient::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  DoChange();
}

// The scan stops at the first match, so it relies on ascending order. With stops at 0 and 50,
// position 50 gives 1 and position 60 gives 2, which is Count.
Integer TXPGradient::FindColorStopIndex(TXPPercent Position) const {
  for (Integer I = 0; I < Count(); ++I)
    if (auto* S = dynamic_cast<TXPGradientColorStop*>(Items(I)); S && S->Position() >= Position) return I;
  return Count();
}

void TXPGradient::InsertColorStop(TXPPercent Position, TColor Color) {
  // The index is taken before Add, so that the new stop is not found itself.
  const Integer I = FindColorStopIndex(Position);
  if (I < Count() && Stop(I)->Position() == Position) {
    Stop(I)->SetColor(Color);
    return;
  }
  // Add appends at the end and SetIndex moves the stop into place last. Inserting 40 between 0 and
  // 100 finds index 1, appends at 2 and moves to 1. OnChange fires during these steps, so a
  // handler can see the stops out of order.
  auto* S = static_cast<TXPGradientColorStop*>(Add());
  S->SetPosition(Position);
  S->SetColor(Color);
  S->SetIndex(I);
}

void TXPGradient::RemoveColorStop(TXPPercent Position) {
  const Integer I = FindColorStopIndex(Position);
  // Only an exact match is removed, and of two stops sharing the position only the first.
  if (I < Count() && Stop(I)->Position() == Position) DeleteColorStop(I);
}

void TXPGradient::DeleteColorStop(Integer Index) {
  if (Index >= 0 && Index < Count()) Delete(Index);
}

void TXPGradient::SortColorStops() {
  if (Count() > 1) QuickSort(0, Count() - 1);
}

// Sorts by partitioning around a middle value, recursing into the left part and looping on the
// right. Stops with equal positions may change their relative order.
void TXPGradient::QuickSort(Integer L, Integer R) {
  // Items swap places through their collection indexes, each move telling the owner.
  auto Pos = [this](Integer I) { return static_cast<TXPGradientItem*>(Items(I))->Position(); };
  auto Swap = [this](Integer A, Integer B) {
    if (A == B) return;
    // Both pointers are fetched before moving, because the first SetIndex shifts the items in
    // between. Swapping 0 and 3 in p, q, r, s gives q, r, s, p and then s, q, r, p, so the middle
    // ones end up where they were.
    TCollectionItem* X = Items(A);
    TCollectionItem* Y = Items(B);
    X->SetIndex(B);
    Y->SetIndex(A);
  };
  while (L < R) {
    // The pivot is kept as a value, since the stop it came from may move during the swaps.
    const TXPPercent Pivot = Pos((L + R) / 2);
    Integer I = L, J = R;
    while (I <= J) {
      while (Pos(I) < Pivot) ++I;
      while (Pos(J) > Pivot) --J;
      // Both indexes advance even when they are equal and nothing is swapped; otherwise the loop
      // would not end.
      if (I <= J) Swap(I++, J--);
    }
    if (L < J) QuickSort(L, J);
    L = I;
  }
}

}  // namespace qw
