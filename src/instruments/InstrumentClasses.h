// The settings objects of scales (ticks and numbers) that gauges and sliders own, and the
// colour-stop collection of gradients.
#pragma once

#include <cmath>

#include "base/Collection.h"
#include "instruments/InstrumentTypes.h"

namespace qw {

/// Calls Fn with First, First + Step, First + 2 Step, ... while the value is not above Last (give
/// or take a billionth of a step). Nothing for a step not above 0 or values that are not finite;
/// the walk ends where adding the step no longer changes the value, as it does far from 0.
template <class F>
void ForEachScaleStep(double First, double Last, double Step, F&& Fn) {
  if (!(Step > 0) || !std::isfinite(First) || !std::isfinite(Last) || !std::isfinite(Step)) return;
  for (double V = First; V <= Last + 1e-9 * Step;) {
    Fn(V);
    const double Next = V + Step;
    if (!(Next > V)) return;
    V = Next;
  }
}

/// The ticks of a scale. Tells its control about changes; owns nothing.
class TInstrumentTicks : public TPersistent {
  QW_CLASS(TInstrumentTicks, TPersistent)
public:
  using TCreateArg = TComponent*;
  explicit TInstrumentTicks(TComponent* AOwner);
  void Assign(TPersistent* Source) override;

  TControl* Control() const { return FOwner; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  Integer Length() const { return FLength; }
  void SetLength(Integer Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

protected:
  /// The owner's AdjustSize and Invalidate.
  void SizeChanged();
  void Invalidate();
  TColor FColor = clBlack;
  Integer FLength = 0, FWidth = 0;
  bool FVisible = true;

private:
  TControl* FOwner;
};

class TInstrumentTicksInt : public TInstrumentTicks {
  QW_CLASS(TInstrumentTicksInt, TInstrumentTicks)
public:
  explicit TInstrumentTicksInt(TComponent* AOwner) : TInstrumentTicks(AOwner) {}
  void Assign(TPersistent* Source) override;
  Int64 Step() const { return FStep; }
  void SetStep(Int64 Value);

protected:
  Int64 FStep = 0;
};

class TInstrumentTicksFloat : public TInstrumentTicks {
  QW_CLASS(TInstrumentTicksFloat, TInstrumentTicks)
public:
  explicit TInstrumentTicksFloat(TComponent* AOwner) : TInstrumentTicks(AOwner) {}
  void Assign(TPersistent* Source) override;
  double Step() const { return FStep; }
  void SetStep(double Value);

protected:
  double FStep = 0;
};

/// The numbers of a scale.
class TInstrumentNumbers : public TPersistent {
  QW_CLASS(TInstrumentNumbers, TPersistent)
public:
  using TCreateArg = TComponent*;
  explicit TInstrumentNumbers(TComponent* AOwner);
  void Assign(TPersistent* Source) override;

  TControl* Control() const { return FOwner; }
  Integer Gap() const { return FGap; }
  void SetGap(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

protected:
  void SizeChanged();
  void Invalidate();
  Integer FGap = 0;
  bool FVisible = false;

private:
  TControl* FOwner;
};

class TInstrumentNumbersInt : public TInstrumentNumbers {
  QW_CLASS(TInstrumentNumbersInt, TInstrumentNumbers)
public:
  explicit TInstrumentNumbersInt(TComponent* AOwner);
  void Assign(TPersistent* Source) override;
  Int64 Step() const { return FStep; }
  void SetStep(Int64 Value);

private:
  Int64 FStep = 50;
};

class TInstrumentNumbersFloat : public TInstrumentNumbers {
  QW_CLASS(TInstrumentNumbersFloat, TInstrumentNumbers)
public:
  explicit TInstrumentNumbersFloat(TComponent* AOwner);
  void Assign(TPersistent* Source) override;
  double Step() const { return FStep; }
  void SetStep(double Value);
  bool IsStepStored() const { return FStep != 50; }

private:
  double FStep = 50;
};

class TXPGradient;

/// A stop of a gradient: its place, 0 to 100.
class TXPGradientItem : public TCollectionItem {
  QW_CLASS(TXPGradientItem, TCollectionItem)
public:
  explicit TXPGradientItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  TXPPercent Position() const { return FPosition; }
  void SetPosition(TXPPercent Value);
  /// Tells an owning gradient (its DoChange).
  virtual void Changed();

private:
  TXPPercent FPosition = 0;
};

class TXPGradientColorStop : public TXPGradientItem {
  QW_CLASS(TXPGradientColorStop, TXPGradientItem)
public:
  explicit TXPGradientColorStop(TCollection* Collection) : TXPGradientItem(Collection) {}
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

private:
  TColor FColor = clBlack;
};

/// Colour stops in ascending position (two may share one). Every insertion, deletion, sort step
/// and change of a stop fires OnChange.
class TXPGradient : public TOwnedCollection {
  QW_CLASS(TXPGradient, TOwnedCollection)
public:
  explicit TXPGradient(TPersistent* AOwner);

  TXPGradientColorStop* Stop(Integer Index) const { return static_cast<TXPGradientColorStop*>(Items(Index)); }
  /// The first colour stop at or after Position; Count when there is none.
  Integer FindColorStopIndex(TXPPercent Position) const;
  /// Recolours the stop at exactly Position, or inserts a new one in order.
  void InsertColorStop(TXPPercent Position, TColor Color);
  void RemoveColorStop(TXPPercent Position);
  /// Deletes the stop at Index; an index outside the collection is ignored.
  void DeleteColorStop(Integer Index);
  void SortColorStops();
  void DoChange();

  TNotifyEvent OnChange;

protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

private:
  void QuickSort(Integer L, Integer R);
};

}  // namespace qw
