// Strip-chart instruments: each signal is a list of samples drawn from the left at a fixed
// spacing, newest at the right, scrolling left as samples arrive (written directly or taken by a
// polling timer). Two thresholds split the range into low, normal and high zones, each with its
// own pen and fill; a segment that crosses a threshold is split at the crossing.
#pragma once

#include <memory>
#include <vector>

#include "base/Collection.h"
#include "instruments/InstrumentBaseControls.h"

namespace qw {

// Models scrolling charts as a graph that owns a collection of signals, where each signal keeps
// its own samples plus three pens and three fills, one per zone. A value set on a signal becomes a
// sample at once or waits as pending for the next poll, as SamplesDirect decides. Polling fetches
// values through DoGetValue, which the single and multi graphs forward to their own event. Grid,
// thresholds and polling are settings objects that the graph owns and that point back to it
// without owning it.
class TTimer;
class TCustomInstrumentGraph;

QW_EVENT(TGetValueEvent, void(TObject* Sender, double& AValue),
         "procedure(Sender: TObject; var AValue: Double) of object");
QW_EVENT(TGetMultiValueEvent, void(TObject* Sender, double& AValue, Integer AIndex),
         "procedure(Sender: TObject; var AValue: Double; AIndex: Integer) of object");

// The numeric values index FPens and FFills in a signal, so they must stay 0, 1 and 2; a further
// zone would need larger arrays there.
enum class TGraphZone : Byte { Low, Normal, High };

/// A piece of a segment drawn in one zone's style.
struct TGraphPiece {
  Integer X1, Y1, X2, Y2;
  TGraphZone Zone;
  // Memberwise comparison: two pieces are equal when the four coordinates and the zone all agree.
  bool operator==(const TGraphPiece&) const = default;
};
/// The pieces of the segment (X1, Y1) in zone Z1 to (X1 + Shift, Y2) in zone Z2, split at the
/// threshold heights YLow and YHigh where it crosses them.
std::vector<TGraphPiece> SplitGraphSegment(Integer X1, Integer Y1, TGraphZone Z1, Integer Y2, TGraphZone Z2,
                                           Integer Shift, Integer YLow, Integer YHigh);

class TGraphGrid : public TPersistent {
  QW_CLASS(TGraphGrid, TPersistent)
public:
  explicit TGraphGrid(TCustomInstrumentGraph* AOwner);
  ~TGraphGrid() override;
  void Assign(TPersistent* Source) override;
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer XStep() const { return FXStep; }
  void SetXStep(Integer Value);
  Integer YStep() const { return FYStep; }
  void SetYStep(Integer Value);
  Integer ScrollOffset() const { return FScrollOffset; }
  /// Moves the grid with the data by the graph's Shift.
  void Shift();

private:
  void Changed(bool OnlyVisible);
  // Not owned: the graph holds this grid in a unique_ptr, so the grid goes with the graph and must
  // not delete it.
  TCustomInstrumentGraph* FOwner;
  std::unique_ptr<TPen> FPen;
  bool FVisible = true;
  Integer FXStep = 12, FYStep = 12, FScrollOffset = 0;
};

class TGraphPolling : public TPersistent {
  QW_CLASS(TGraphPolling, TPersistent)
public:
  explicit TGraphPolling(TCustomInstrumentGraph* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal Value);

private:
  TCustomInstrumentGraph* FOwner;
  // On from the start, so at run time a value set on a signal waits for the next tick until
  // polling is switched off.
  bool FEnabled = true;
  Cardinal FInterval = 500;
};

class TGraphThreshold : public TPersistent {
  QW_CLASS(TGraphThreshold, TPersistent)
public:
  explicit TGraphThreshold(TCustomInstrumentGraph* AOwner);
  ~TGraphThreshold() override;
  void Assign(TPersistent* Source) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  double Value() const { return FValue; }
  void SetValue(double Value);
  // Compares with the initial 0 of FValue, so a threshold left out because it is 0 comes back as
  // the same 0.
  bool IsValueStored() const { return FValue != 0; }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value);

private:
  TCustomInstrumentGraph* FOwner;
  bool FEnabled = false;
  double FValue = 0;
  std::unique_ptr<TPen> FPen;
};

class TGraphSignal : public TCollectionItem {
  QW_CLASS(TGraphSignal, TCollectionItem)
public:
  explicit TGraphSignal(TCollection* Collection);
  ~TGraphSignal() override;
  void Assign(TPersistent* Source) override;

  TCustomInstrumentGraph* Graph() const;
  // The zone's number is the array index. The pen stays owned by the signal, so callers must not
  // delete it.
  TPen* Pen(TGraphZone Zone) const { return FPens[Byte(Zone)].get(); }
  TBrush* Fill(TGraphZone Zone) const { return FFills[Byte(Zone)].get(); }
  TPen* LowSignal() const { return Pen(TGraphZone::Low); }
  // Copies the settings into the signal's own pen and does not keep the pointer. The caller still
  // owns Value, and pointers handed out by Pen stay valid. The other pen and fill setters work the
  // same way.
  void SetLowSignal(TPen* Value) { Pen(TGraphZone::Low)->Assign(Value); }
  TPen* NormalSignal() const { return Pen(TGraphZone::Normal); }
  void SetNormalSignal(TPen* Value) { Pen(TGraphZone::Normal)->Assign(Value); }
  TPen* HighSignal() const { return Pen(TGraphZone::High); }
  void SetHighSignal(TPen* Value) { Pen(TGraphZone::High)->Assign(Value); }
  TBrush* LowFill() const { return Fill(TGraphZone::Low); }
  void SetLowFill(TBrush* Value) { Fill(TGraphZone::Low)->Assign(Value); }
  TBrush* NormalFill() const { return Fill(TGraphZone::Normal); }
  void SetNormalFill(TBrush* Value) { Fill(TGraphZone::Normal)->Assign(Value); }
  TBrush* HighFill() const { return Fill(TGraphZone::High); }
  void SetHighFill(TBrush* Value) { Fill(TGraphZone::High)->Assign(Value); }
  bool RelativeFill() const { return FRelativeFill; }
  void SetRelativeFill(bool Value);
  /// The pending value, else the last sample, else the graph's minimum.
  double Value() const;
  /// A new sample now (designing, loading or not polling) or at the next tick.
  void SetValue(double Value);
  // Tests the computed value, not a field. On a signal with no pending value and no samples the
  // graph's minimum decides: a minimum of 0 gives false, a minimum of 10 gives true.
  bool IsValueStored() const { return Value() != 0; }

  // The newest sample is at the back, which is the one Value falls back to when nothing is
  // pending.
  std::vector<double> Samples;
  // PendingValue counts only while this is true. The separate flag is needed because 0 is a valid
  // sample and cannot mean "nothing waiting".
  bool Pending = false;
  double PendingValue = 0;
  Integer Overflow = 0;

private:
  void Invalidate();
  std::unique_ptr<TPen> FPens[3];
  std::unique_ptr<TBrush> FFills[3];
  bool FRelativeFill = false;
};

class TGraphSignals : public TOwnedCollection {
  QW_CLASS(TGraphSignals, TOwnedCollection)
public:
  TGraphSignals(TPersistent* AOwner, TClass ItemClass) : TOwnedCollection(AOwner, ItemClass) {}
  // The cast relies on the collection's item class being TGraphSignal or a descendant, so the
  // ItemClass given to the constructor must be one of these.
  TGraphSignal* Items(Integer Index) const { return static_cast<TGraphSignal*>(TCollection::Items(Index)); }
  TGraphSignal* Add() { return static_cast<TGraphSignal*>(TCollection::Add()); }
  TCustomInstrumentGraph* Graph() const { return FGraph; }
  void SetGraph(TCustomInstrumentGraph* Graph) { FGraph = Graph; }

private:
  // Not owned, and not set by the constructor: Graph returns null until SetGraph has been called.
  TCustomInstrumentGraph* FGraph = nullptr;
};

class TCustomInstrumentGraph : public TCustomGraphicInstrumentWithInterior {
  QW_CLASS(TCustomInstrumentGraph, TCustomGraphicInstrumentWithInterior)
public:
  /// SignalClass: the class of the signals' items (TGraphSignal or a descendant).
  explicit TCustomInstrumentGraph(TComponent* AOwner, TClass SignalClass = TGraphSignal::StaticClass());
  // TTimer is only forward-declared in this header, and unique_ptr needs the complete type to
  // delete it, so the destructor has to be defined in a source file that includes the timer.
  ~TCustomInstrumentGraph() override;

  TGraphGrid* Grid() const { return FGrid.get(); }
  // Copies into the existing grid and does not replace it, so the grid keeps its pointer to this
  // graph. The threshold and polling setters follow the same pattern.
  void SetGrid(TGraphGrid* Value) { FGrid->Assign(Value); }
  TGraphThreshold* LowThreshold() const { return FLow.get(); }
  void SetLowThreshold(TGraphThreshold* Value) { FLow->Assign(Value); }
  TGraphThreshold* HighThreshold() const { return FHigh.get(); }
  void SetHighThreshold(TGraphThreshold* Value) { FHigh->Assign(Value); }
  TGraphPolling* Polling() const { return FPolling.get(); }
  void SetPolling(TGraphPolling* Value) { FPolling->Assign(Value); }
  double Min() const { return FMin; }
  virtual void SetMin(double Value);
  double Max() const { return FMax; }
  virtual void SetMax(double Value);
  bool IsMinStored() const { return FMin != 0; }
  // The 100 must match the initial value of FMax. If the two drift apart, a maximum that was left
  // out as default would load as a different range.
  bool IsMaxStored() const { return FMax != 100; }
  Integer Shift() const { return FShift; }
  // Clamps the sample spacing to at least 1, so 0 or -3 becomes 1 and successive samples cannot
  // share a column or run backwards.
  void SetShift(Integer Value) { FShift = std::max(Value, 1); }
  TGraphSignals* Signals() const { return FSignals.get(); }

  /// Samples that fit the interior.
  Integer Capacity();
  Integer ValueToY(double V, Integer Top, Integer Bottom) const;
  TGraphZone ZoneOf(double V) const;
  void AddSample(Integer Index, double Value);
  // A counter and not a flag, so batches can nest. Pair each call with EndSetValues.
  void BeginSetValues() { ++FUpdating; }
  void EndSetValues();
  void ScrollSignals(Integer Index);
  void PollSignals();
  void UpdateTimer();
  /// Whether samples go in at once (designing, loading, or polling off).
  bool SamplesDirect() const;

  void Loaded() override;
  void PaintInterior(TCanvas* Canvas, const TRect& Rect) override;

protected:
  // Asks for the value of signal AIndex. AValue goes in and out by reference, so an override that
  // leaves it alone keeps what the caller put there.
  virtual void DoGetValue(double& AValue, Integer AIndex) = 0;
  void CMEnabledChanged(TMessage& Message);
  std::unique_ptr<TGraphSignals> FSignals;

private:
  void PaintSignal(TCanvas* Canvas, TGraphSignal* Signal, const TRect& R);
  std::unique_ptr<TGraphGrid> FGrid;
  std::unique_ptr<TGraphThreshold> FLow, FHigh;
  std::unique_ptr<TGraphPolling> FPolling;
  // Declared after the other owned objects. Members are destroyed in reverse order, so the timer
  // goes before the signals and settings that a tick works with.
  std::unique_ptr<TTimer> FTimer;
  double FMin = 0, FMax = 100;
  Integer FShift = 2, FUpdating = 0;
};

class TCustomInstrumentSingleGraph : public TCustomInstrumentGraph {
  QW_CLASS(TCustomInstrumentSingleGraph, TCustomInstrumentGraph)
public:
  explicit TCustomInstrumentSingleGraph(TComponent* AOwner) : TCustomInstrumentGraph(AOwner) {}
  // The class relies on item 0 being there: SetSignalForm and both value accessors go through it.
  TGraphSignal* SignalForm() const { return FSignals->Items(0); }
  void SetSignalForm(TGraphSignal* Value) { SignalForm()->Assign(Value); }
  double Value() const { return SignalForm()->Value(); }
  void SetValue(double Value) { SignalForm()->SetValue(Value); }
  bool IsValueStored() const { return Value() != 0; }
  TGetValueEvent OnGetValue;

protected:
  // The index is dropped because this graph works with one signal. Without a handler AValue stays
  // as passed in.
  void DoGetValue(double& AValue, Integer) override {
    if (OnGetValue) OnGetValue(this, AValue);
  }
};

class TInstrumentGraph : public TCustomInstrumentSingleGraph {
  QW_CLASS(TInstrumentGraph, TCustomInstrumentSingleGraph)
public:
  explicit TInstrumentGraph(TComponent* AOwner) : TCustomInstrumentSingleGraph(AOwner) {}
};

class TCustomInstrumentMultiGraph : public TCustomInstrumentGraph {
  QW_CLASS(TCustomInstrumentMultiGraph, TCustomInstrumentGraph)
public:
  // A descendant can supply its own item class, which must derive from TGraphSignal because Items
  // casts to that type.
  explicit TCustomInstrumentMultiGraph(TComponent* AOwner, TClass SignalClass = TGraphSignal::StaticClass())
      : TCustomInstrumentGraph(AOwner, SignalClass) {}
  TGraphSignals* Signals() const { return FSignals.get(); }
  void SetSignals(TGraphSignals* Value) { FSignals->Assign(Value); }
  TGetMultiValueEvent OnGetValue;

protected:
  // Passes the index on, so one handler can tell the signals apart by position.
  void DoGetValue(double& AValue, Integer AIndex) override {
    if (OnGetValue) OnGetValue(this, AValue, AIndex);
  }
};

class TInstrumentMultiGraph : public TCustomInstrumentMultiGraph {
  QW_CLASS(TInstrumentMultiGraph, TCustomInstrumentMultiGraph)
public:
  explicit TInstrumentMultiGraph(TComponent* AOwner) : TCustomInstrumentMultiGraph(AOwner) {}
};

}  // namespace qw
