// Graphs: samples, polling, scrolling, zones and painting.
#include "instruments/InstrumentGraphs.h"

#include <cmath>

#include "base/Published.h"
#include "instruments/InstrumentProps.h"
#include "runtime/Windows.h"
#include "ui/ExtCtrls.h"

namespace qw {

// Keeps samples for one or more signals and paints them as scrolling lines over a grid, with
// thresholds dividing each line into zones that have their own pen and fill. A value set on a
// signal is stored at once while designing, loading or with polling off; otherwise it waits as
// pending for the next timer poll. Both ways lead through AddSample, which counts samples beyond
// the visible width, and ScrollSignals, which trims the signals together and moves the grid along.
// Samples stay plain values and are mapped to rows and zones only while painting. The settings
// objects call back into their graph to repaint it or adjust its timer.
QW_PUBLISHED(TGraphGrid, "InstrumentGraphs", Property("Pen", &TGraphGrid::Pen, &TGraphGrid::SetPen),
             Property("Visible", &TGraphGrid::Visible, &TGraphGrid::SetVisible).Default(true),
             Property("XStep", &TGraphGrid::XStep, &TGraphGrid::SetXStep).Default(12),
             Property("YStep", &TGraphGrid::YStep, &TGraphGrid::SetYStep).Default(12))
QW_PUBLISHED(TGraphPolling, "InstrumentGraphs",
             Property("Enabled", &TGraphPolling::Enabled, &TGraphPolling::SetEnabled).Default(true),
             Property("Interval", &TGraphPolling::Interval, &TGraphPolling::SetInterval).Default(500))
QW_PUBLISHED(
    TGraphThreshold, "InstrumentGraphs",
    Property("Enabled", &TGraphThreshold::Enabled, &TGraphThreshold::SetEnabled).Default(false),
    Property("Value", &TGraphThreshold::Value, &TGraphThreshold::SetValue).Stored(&TGraphThreshold::IsValueStored),
    Property("Pen", &TGraphThreshold::Pen, &TGraphThreshold::SetPen))
QW_PUBLISHED(TGraphSignal, "InstrumentGraphs",
             Property("LowSignal", &TGraphSignal::LowSignal, &TGraphSignal::SetLowSignal),
             Property("LowFill", &TGraphSignal::LowFill, &TGraphSignal::SetLowFill),
             Property("NormalSignal", &TGraphSignal::NormalSignal, &TGraphSignal::SetNormalSignal),
             Property("NormalFill", &TGraphSignal::NormalFill, &TGraphSignal::SetNormalFill),
             Property("HighSignal", &TGraphSignal::HighSignal, &TGraphSignal::SetHighSignal),
             Property("HighFill", &TGraphSignal::HighFill, &TGraphSignal::SetHighFill),
             Property("RelativeFill", &TGraphSignal::RelativeFill, &TGraphSignal::SetRelativeFill).Default(false),
             Property("Value", &TGraphSignal::Value, &TGraphSignal::SetValue).Stored(&TGraphSignal::IsValueStored))
QW_CLASS_IMPL(TGraphSignals, "InstrumentGraphs")
QW_PUBLISHED(
    TCustomInstrumentGraph, "InstrumentGraphs",
    Property("Grid", &TCustomInstrumentGraph::Grid, &TCustomInstrumentGraph::SetGrid).Unpublished(),
    Property("LowThreshold", &TCustomInstrumentGraph::LowThreshold, &TCustomInstrumentGraph::SetLowThreshold)
        .Unpublished(),
    Property("HighThreshold", &TCustomInstrumentGraph::HighThreshold, &TCustomInstrumentGraph::SetHighThreshold)
        .Unpublished(),
    Property("Polling", &TCustomInstrumentGraph::Polling, &TCustomInstrumentGraph::SetPolling).Unpublished(),
    Property("Min", &TCustomInstrumentGraph::Min, &TCustomInstrumentGraph::SetMin)
        .Stored(&TCustomInstrumentGraph::IsMinStored)
        .Unpublished(),
    Property("Max", &TCustomInstrumentGraph::Max, &TCustomInstrumentGraph::SetMax)
        .Stored(&TCustomInstrumentGraph::IsMaxStored)
        .Unpublished(),
    Property("Shift", &TCustomInstrumentGraph::Shift, &TCustomInstrumentGraph::SetShift).Default(2).Unpublished(),
    Message(CM_ENABLEDCHANGED, &TCustomInstrumentGraph::CMEnabledChanged))
QW_PUBLISHED(TCustomInstrumentSingleGraph, "InstrumentGraphs",
             Property("SignalForm", &TCustomInstrumentSingleGraph::SignalForm,
                      &TCustomInstrumentSingleGraph::SetSignalForm)
                 .Unpublished(),
             Property("Value", &TCustomInstrumentSingleGraph::Value, &TCustomInstrumentSingleGraph::SetValue)
                 .Stored(&TCustomInstrumentSingleGraph::IsValueStored)
                 .Unpublished(),
             Event("OnGetValue", &TCustomInstrumentSingleGraph::OnGetValue).Unpublished())
QW_PUBLISHED(TInstrumentGraph, "InstrumentGraphs", QW_GRAPH_PROPS, Property("SignalForm"), Property("Value"),
             Event("OnGetValue"))
QW_PUBLISHED(
    TCustomInstrumentMultiGraph, "InstrumentGraphs",
    Property("Signals", &TCustomInstrumentMultiGraph::Signals, &TCustomInstrumentMultiGraph::SetSignals).Unpublished(),
    Event("OnGetValue", &TCustomInstrumentMultiGraph::OnGetValue).Unpublished())
QW_PUBLISHED(TInstrumentMultiGraph, "InstrumentGraphs", QW_GRAPH_PROPS, Property("Signals"), Event("OnGetValue"))

// ---- Splitting

std::vector<TGraphPiece> SplitGraphSegment(Integer X1, Integer Y1, TGraphZone Z1, Integer Y2, TGraphZone Z2,
                                           Integer Shift, Integer YLow, Integer YHigh) {
  const Integer X2 = X1 + Shift;
  // A level line cannot be split by height, so it stays one piece, drawn as Normal if its ends lie
  // in different zones. This return also keeps Y2 - Y1 from being 0 as the divisor in XAt.
  if (Z1 == Z2 || Y1 == Y2) return {{X1, Y1, X2, Y2, Z1 == Z2 ? Z1 : TGraphZone::Normal}};
  auto XAt = [&](Integer YT) { return X1 + Integer(std::nearbyint(Shift * double(YT - Y1) / (Y2 - Y1))); };
  // The heights where the line changes zone, in the order it meets them.
  std::vector<std::pair<Integer, TGraphZone>> Splits;  // height, zone after it
  using enum TGraphZone;
  // Neighbouring zones share one threshold, while a line between Low and High crosses both. Those
  // two must be listed in the direction of travel, or the pieces would run backwards in X.
  if ((Z1 == Normal && Z2 == High) || (Z1 == High && Z2 == Normal)) Splits = {{YHigh, Z2}};
  else if ((Z1 == Normal && Z2 == Low) || (Z1 == Low && Z2 == Normal)) Splits = {{YLow, Z2}};
  else if (Z1 == Low) Splits = {{YLow, Normal}, {YHigh, High}};
  else Splits = {{YHigh, Normal}, {YLow, Low}};
  std::vector<TGraphPiece> Pieces;
  Integer X = X1, Y = Y1;
  TGraphZone Z = Z1;
  // With X1 = 10, Y1 = 80 (Low), Y2 = 20 (High), Shift = 6, YLow = 70 and YHigh = 30, the cuts
  // fall at X = 11 and X = 15. That gives Low from 10 to 11, Normal from 11 to 15 and High from 15
  // to 16.
  for (auto [YT, Next] : Splits) {
    const Integer XT = XAt(YT);
    Pieces.push_back({X, Y, XT, YT, Z});
    X = XT;
    Y = YT;
    Z = Next;
  }
  // The last piece ends exactly at the segment's end point, not at a rounded cut, so the next
  // segment joins it without a gap.
  Pieces.push_back({X, Y, X2, Y2, Z});
  return Pieces;
}

// ---- Settings objects

namespace {
std::unique_ptr<TPen> NewPen(TColor Color, TPenStyle Style) {
  auto P = std::make_unique<TPen>();
  P->SetColor(Color);
  P->SetStyle(Style);
  // GDI draws a pen of width 0 one pixel wide, whatever the mapping scale.
  P->SetWidth(0);
  return P;
}
}  // namespace

TGraphGrid::TGraphGrid(TCustomInstrumentGraph* AOwner) : FOwner(AOwner), FPen(NewPen(0x008000, psSolid)) {
  FPen->OnChange = TNotifyEvent([this](TObject*) { Changed(false); });
}

TGraphGrid::~TGraphGrid() = default;

// With OnlyVisible the repaint is skipped while the grid is hidden, since the change would not
// show.
void TGraphGrid::Changed(bool OnlyVisible) {
  if (FOwner && (!OnlyVisible || FVisible)) FOwner->Invalidate();
}

void TGraphGrid::Assign(TPersistent* Source) {
  auto* G = dynamic_cast<TGraphGrid*>(Source);
  if (!G) return TPersistent::Assign(Source);
  FPen->Assign(G->FPen.get());
  FVisible = G->FVisible;
  FXStep = G->FXStep;
  FYStep = G->FYStep;
  // The scroll position belongs to this graph's own history, so it restarts at 0 and is not taken
  // from the source.
  FScrollOffset = 0;
  Changed(false);
}

void TGraphGrid::SetPen(TPen* Value) {
  FPen->Assign(Value);
  Changed(true);
}

void TGraphGrid::SetVisible(bool Value) {
  FVisible = Value;
  // This must pass false: when the grid is being hidden, FVisible is already false, and a
  // visible-only repaint would leave the old lines on screen.
  Changed(false);
}

void TGraphGrid::SetXStep(Integer Value) {
  // PaintInterior takes the scroll offset modulo this step and advances by it, so 0 would divide
  // by zero.
  FXStep = std::max(Value, 1);
  Changed(true);
}

void TGraphGrid::SetYStep(Integer Value) {
  // A step of 0 would keep PaintInterior's loop over the rows from ending.
  FYStep = std::max(Value, 1);
  Changed(true);
}

// Moves the grid by one sample's width; ScrollSignals calls it once for each sample position
// trimmed, which keeps the grid lines in step with the curve.
void TGraphGrid::Shift() { FScrollOffset += FOwner ? FOwner->Shift() : 0; }

void TGraphPolling::Assign(TPersistent* Source) {
  auto* P = dynamic_cast<TGraphPolling*>(Source);
  if (!P) return TPersistent::Assign(Source);
  FEnabled = P->FEnabled;
  FInterval = P->FInterval;
  if (FOwner) FOwner->UpdateTimer();
}

void TGraphPolling::SetEnabled(bool Value) {
  FEnabled = Value;
  // Besides starting or stopping the timer, this setting decides through SamplesDirect whether
  // newly set values are stored at once or wait for a poll.
  if (FOwner) FOwner->UpdateTimer();
}

void TGraphPolling::SetInterval(Cardinal Value) {
  FInterval = Value;
  if (FOwner) FOwner->UpdateTimer();
}

TGraphThreshold::TGraphThreshold(TCustomInstrumentGraph* AOwner) : FOwner(AOwner), FPen(NewPen(0xC0C0C0, psDot)) {
  FPen->OnChange = TNotifyEvent([this](TObject*) {
    if (FOwner) FOwner->Invalidate();
  });
}

TGraphThreshold::~TGraphThreshold() = default;

void TGraphThreshold::Assign(TPersistent* Source) {
  auto* T = dynamic_cast<TGraphThreshold*>(Source);
  if (!T) return TPersistent::Assign(Source);
  FEnabled = T->FEnabled;
  FValue = T->FValue;
  if (FOwner) FOwner->Invalidate();
}

void TGraphThreshold::SetEnabled(bool Value) {
  FEnabled = Value;
  if (FOwner) FOwner->Invalidate();
}

void TGraphThreshold::SetValue(double Value) {
  FValue = Value;
  // Zones are worked out from the threshold at paint time, so a repaint recolours the existing
  // samples too.
  if (FOwner) FOwner->Invalidate();
}

void TGraphThreshold::SetPen(TPen* Value) { FPen->Assign(Value); }

// ---- Signals

TGraphSignal::TGraphSignal(TCollection* Collection) : TCollectionItem(Collection), Samples{0} {
  const TColor Colors[3] = {0x0000FF, 0x00FF00, 0x0000FF};
  for (Integer Z = 0; Z < 3; ++Z) {
    FPens[Z] = NewPen(Colors[Z], psSolid);
    FPens[Z]->OnChange = TNotifyEvent([this](TObject*) { Invalidate(); });
    FFills[Z] = std::make_unique<TBrush>();
    FFills[Z]->SetStyle(bsClear);
    FFills[Z]->OnChange = TNotifyEvent([this](TObject*) { Invalidate(); });
  }
}

TGraphSignal::~TGraphSignal() = default;

// Gives null when the item is not in a TGraphSignals collection, so callers have to check the
// result.
TCustomInstrumentGraph* TGraphSignal::Graph() const {
  auto* Signals = dynamic_cast<TGraphSignals*>(Collection());
  return Signals ? Signals->Graph() : nullptr;
}

void TGraphSignal::Invalidate() {
  if (TCustomInstrumentGraph* G = Graph()) G->Invalidate();
}

void TGraphSignal::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGraphSignal*>(Source);
  if (!S) return TCollectionItem::Assign(Source);
  for (Integer Z = 0; Z < 3; ++Z) {
    FPens[Z]->Assign(S->FPens[Z].get());
    FFills[Z]->Assign(S->FFills[Z].get());
  }
  FRelativeFill = S->FRelativeFill;
  Samples = S->Samples;
  Pending = S->Pending;
  PendingValue = S->PendingValue;
  // Overflow counts surplus entries of Samples, so the two must be copied together or the next
  // scroll would trim the wrong number.
  Overflow = S->Overflow;
  Invalidate();
}

void TGraphSignal::SetRelativeFill(bool Value) {
  FRelativeFill = Value;
  Invalidate();
}

double TGraphSignal::Value() const {
  // A value just set reads back at once, even before a poll has stored it. Without one, the newest
  // sample counts, then the graph's Min, then 0.
  if (Pending) return PendingValue;
  if (!Samples.empty()) return Samples.back();
  TCustomInstrumentGraph* G = Graph();
  return G ? G->Min() : 0;
}

void TGraphSignal::SetValue(double Value) {
  TCustomInstrumentGraph* G = Graph();
  if (!G) return;
  // While designing or loading, the value replaces the history, so the signal does not collect a
  // sample for each edit.
  if (IsDesigning(G) || IsLoadingOrReading(G)) Samples.clear();
  if (G->SamplesDirect()) {
    G->AddSample(Index(), Value);
    G->Invalidate();
  } else {
    // Several values set between two polls overwrite each other, and the poll stores the last one.
    Pending = true;
    PendingValue = Value;
  }
}

// ---- Graph

TCustomInstrumentGraph::TCustomInstrumentGraph(TComponent* AOwner, TClass SignalClass)
    : TCustomGraphicInstrumentWithInterior(AOwner),
      FSignals(std::make_unique<TGraphSignals>(this, SignalClass)),
      FGrid(std::make_unique<TGraphGrid>(this)),
      FLow(std::make_unique<TGraphThreshold>(this)),
      FHigh(std::make_unique<TGraphThreshold>(this)),
      FPolling(std::make_unique<TGraphPolling>(this)),
      FTimer(std::make_unique<TTimer>(nullptr)) {
  SetParentColor(false);
  SetColor(clBlack);
  // The collection learns its graph before the first item is added, because signals find the graph
  // through their collection.
  FSignals->SetGraph(this);
  FSignals->Add();
  FTimer->SetOnTimer(TNotifyEvent([this](TObject*) { PollSignals(); }));
  UpdateTimer();
}

// The timer's handler captures this graph, so it is stopped before the members it uses are
// destroyed.
TCustomInstrumentGraph::~TCustomInstrumentGraph() { FTimer->SetEnabled(false); }

void TCustomInstrumentGraph::SetMin(double Value) {
  FMin = Value;
  Invalidate();
}

void TCustomInstrumentGraph::SetMax(double Value) {
  FMax = Value;
  Invalidate();
}

bool TCustomInstrumentGraph::SamplesDirect() const {
  // The control's own Enabled is not considered: with polling on but the control disabled, the
  // timer stands still and set values stay pending.
  return IsDesigning(this) || IsLoadingOrReading(this) || !FPolling->Enabled();
}

void TCustomInstrumentGraph::UpdateTimer() {
  if (!FTimer) return;
  if (IsDesigning(this) || !Enabled()) return FTimer->SetEnabled(false);
  // The interval is set before the timer is enabled, so that it starts with the current period.
  FTimer->SetInterval(FPolling->Interval());
  FTimer->SetEnabled(FPolling->Enabled());
}

void TCustomInstrumentGraph::CMEnabledChanged(TMessage& Message) {
  // The inherited handling runs first; UpdateTimer then reads the control's new enabled state.
  InheritedMessage(TCustomInstrumentGraph::StaticClass(), &Message);
  UpdateTimer();
}

void TCustomInstrumentGraph::Loaded() {
  TCustomGraphicInstrumentWithInterior::Loaded();
  // The streamed settings are complete only now, so the timer is matched to their final state.
  UpdateTimer();
}

Integer TCustomInstrumentGraph::Capacity() {
  // The border takes one pixel on each side. A client width of 200 with margin 4 and a border
  // leaves 190, which at a shift of 2 holds 95 samples. FShift is the divisor and must not be 0;
  // the result is at least 1.
  const Integer W = ClientWidth() - 2 * Margin() - (BackgroundOptions().Contains(iboDrawBorder) ? 2 : 0);
  const Integer C = W / FShift;
  return C < 2 ? 1 : C;
}

Integer TCustomInstrumentGraph::ValueToY(double V, Integer Top, Integer Bottom) const {
  // An empty value range would divide by zero, so every value then lies on the bottom row.
  if (FMax == FMin) return Bottom - 1;
  // Rows grow downwards, hence the subtraction. For Min 0, Max 100, Top 0 and Bottom 100, the
  // value 25 gives row 74 and 0 gives 99, while 100 gives -1 and is clamped to 0. Top must be less
  // than Bottom for the clamp to have a valid range.
  const Integer Y = Bottom - Integer(std::nearbyint((V - FMin) * (Bottom - Top) / (FMax - FMin))) - 1;
  return std::clamp(Y, Top, Bottom - 1);
}

TGraphZone TCustomInstrumentGraph::ZoneOf(double V) const {
  // A value equal to a threshold is still Normal. High is tested first, so it wins if both
  // conditions hold.
  if (FHigh->Enabled() && V > FHigh->Value()) return TGraphZone::High;
  if (FLow->Enabled() && V < FLow->Value()) return TGraphZone::Low;
  return TGraphZone::Normal;
}

void TCustomInstrumentGraph::AddSample(Integer Index, double Value) {
  TGraphSignal* S = FSignals->Items(Index);
  S->Samples.push_back(Value);
  // The surplus is only counted here. Inside a batch the trimming waits for EndSetValues, so that
  // the signals move together.
  if (Integer(S->Samples.size()) > Capacity()) ++S->Overflow;
  if (FUpdating == 0) ScrollSignals(Index);
}

void TCustomInstrumentGraph::EndSetValues() {
  // Only the outermost call of nested batches scrolls, and a call without an open batch does
  // nothing.
  if (FUpdating > 0 && --FUpdating == 0) ScrollSignals(-1);
}

void TCustomInstrumentGraph::ScrollSignals(Integer Index) {
  Integer Trim = 0, Target = 0;
  if (Index >= 0) {
    TGraphSignal* S = FSignals->Items(Index);
    // A single signal's surplus sets the trim for all. If it has 96 samples at a capacity of 95,
    // Trim is 1 and Target is 95.
    Trim = S->Overflow;
    Target = Integer(S->Samples.size()) - Trim;
  } else
    for (Integer I = 0; I < FSignals->Count(); ++I) {
      TGraphSignal* S = FSignals->Items(I);
      // After a batch, the largest surplus and the longest remaining history count. Three signals
      // each one sample over therefore scroll by one position, not three.
      Trim = std::max(Trim, S->Overflow);
      Target = std::max(Target, Integer(S->Samples.size()) - S->Overflow);
    }
  for (Integer I = 0; I < FSignals->Count(); ++I) {
    TGraphSignal* S = FSignals->Items(I);
    // The trim is capped at the signal's own length. Signals then shorter than Target are filled
    // with their current value, so equal indexes stay on the same column in all of them.
    S->Samples.erase(S->Samples.begin(), S->Samples.begin() + std::min<size_t>(size_t(Trim), S->Samples.size()));
    while (Integer(S->Samples.size()) < Target) S->Samples.push_back(S->Value());
    S->Overflow = 0;
  }
  for (Integer K = 0; K < Trim; ++K) FGrid->Shift();
}

void TCustomInstrumentGraph::PollSignals() {
  if (IsDesigning(this)) return;
  BeginSetValues();
  try {
    for (Integer I = 0; I < FSignals->Count(); ++I) {
      TGraphSignal* S = FSignals->Items(I);
      double V = S->Pending ? S->PendingValue : S->Value();
      // Cleared before DoGetValue, so a value set on this signal during that call stays pending
      // for the next poll. With nothing pending, V starts as the last sample.
      S->Pending = false;
      DoGetValue(V, I);
      AddSample(I, V);
    }
  } catch (...) {
    // The batch must be closed on failure too, or AddSample would go on skipping the scroll; the
    // samples stored so far are kept.
    EndSetValues();
    throw;
  }
  EndSetValues();
  Invalidate();
}

void TCustomInstrumentGraph::PaintSignal(TCanvas* Canvas, TGraphSignal* S, const TRect& R) {
  if (S->Samples.empty()) return;
  const Integer YLow = ValueToY(FLow->Value(), R.Top, R.Bottom), YHigh = ValueToY(FHigh->Value(), R.Top, R.Bottom);
  Integer Base = R.Bottom - 1;
  // A relative fill runs to the threshold line only if exactly one threshold is enabled. With both
  // or neither, it goes down to the bottom row.
  if (S->RelativeFill() && FLow->Enabled() != FHigh->Enabled()) Base = FLow->Enabled() ? YLow : YHigh;
  // Patterned fills move with the scrolled curve. GDI applies the origin to the next brush
  // selected, so this comes before any SetBrush.
  SetBrushOrgEx(Canvas->Handle(), -FGrid->ScrollOffset(), 0, nullptr);
  double Prev = S->Samples.front();
  for (size_t I = 0; I < S->Samples.size(); ++I) {
    const double V = S->Samples[I];
    const Integer X = R.Left + Integer(I) * FShift;
    for (const TGraphPiece& P : SplitGraphSegment(X - FShift, ValueToY(Prev, R.Top, R.Bottom), ZoneOf(Prev),
                                                  ValueToY(V, R.Top, R.Bottom), ZoneOf(V), FShift, YLow, YHigh)) {
      TBrush* Fill = S->Fill(P.Zone);
      if (Fill->Style() != bsClear) {
        Canvas->SetBrush(Fill);
        // No outline is wanted around the fill, as it would show at each piece's edges. The zone's
        // pen is set again below, and the curve is drawn over the fill.
        Canvas->Pen()->SetStyle(psClear);
        const TPoint Poly[4] = {{P.X1, P.Y1}, {P.X2, P.Y2}, {P.X2, Base}, {P.X1, Base}};
        Canvas->Polygon(Poly);
      }
      Canvas->SetPen(S->Pen(P.Zone));
      Canvas->MoveTo(P.X1, P.Y1);
      Canvas->LineTo(P.X2, P.Y2);
    }
    Prev = V;
  }
}

void TCustomInstrumentGraph::PaintInterior(TCanvas* Canvas, const TRect& R) {
  HRGN Saved = 0;
  // Signal segments begin one shift left of R and the first grid line may too, so both rely on
  // this clipping.
  ClipRectSave(Canvas->Handle(), R, Saved, false);
  if (FGrid->Visible()) {
    Canvas->SetPen(FGrid->Pen());
    const Integer XStep = FGrid->XStep(), YStep = FGrid->YStep();
    // At a step of 12 and an offset of 10, lines fall at Left - 10, Left + 2 and so on; at an
    // offset of 12 they are back at Left.
    for (Integer X = R.Left - FGrid->ScrollOffset() % XStep; X <= R.Right; X += XStep) {
      Canvas->MoveTo(X, R.Top);
      Canvas->LineTo(X, R.Bottom);
    }
    for (Integer Y = R.Bottom - 1; Y >= R.Top; Y -= YStep) {
      Canvas->MoveTo(R.Left, Y);
      Canvas->LineTo(R.Right, Y);
    }
  }
  for (Integer I = 0; I < FSignals->Count(); ++I) PaintSignal(Canvas, FSignals->Items(I), R);
  // PaintSignal may leave a fill brush in the canvas; it is cleared before the threshold lines,
  // which are drawn last to lie over the curves.
  Canvas->Brush()->SetStyle(bsClear);
  // A threshold outside Min..Max is left out, because ValueToY would clamp it and show a line at
  // the edge for a value that is not there.
  for (TGraphThreshold* T : {FLow.get(), FHigh.get()})
    if (T->Enabled() && T->Value() >= FMin && T->Value() <= FMax) {
      const Integer Y = ValueToY(T->Value(), R.Top, R.Bottom);
      Canvas->SetPen(T->Pen());
      Canvas->MoveTo(R.Left, Y);
      Canvas->LineTo(R.Right, Y);
    }
  // The clipping saved at the start is put back, so later drawing on this canvas is not confined
  // to R.
  ClipRegionRestore(Canvas->Handle(), Saved);
}

}  // namespace qw
