/*
 * Lays out, paints and drags the bands of a cool bar. Setters on a band store a field and call
 * Changed, which reaches the bar through TCoolBands::Update and ends in UpdateBands, where rows
 * are built and each visible band gets its FRect. Paint and the mouse handlers read those
 * rectangles, so they depend on the last layout. A drag starts in MouseDown, which remembers the
 * band in FDragBand; MouseMove then either resizes the band before it or calls MoveBand, and
 * MouseUp ends it.
 */
#include "ui/CoolBar.h"

#include <algorithm>

#include "base/Published.h"
#include "ui/ControlProps.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"

namespace qw {

// The defaults given here repeat the field initialisers in the header and the Align set in the
// TCoolBar constructor, so change both together.
QW_PUBLISHED(TCoolBand, "ComCtrls", Property("Break", &TCoolBand::Break, &TCoolBand::SetBreak).Default(true),
             Property("Color", &TCoolBand::Color, &TCoolBand::SetColor).As(TypeInfoTColor()),
             Property("Control", &TCoolBand::Control, &TCoolBand::SetControl),
             Property("FixedSize", &TCoolBand::FixedSize, &TCoolBand::SetFixedSize).Default(false),
             Property("ImageIndex", &TCoolBand::ImageIndex, &TCoolBand::SetImageIndex).Default(-1),
             Property("MinHeight", &TCoolBand::MinHeight, &TCoolBand::SetMinHeight).Default(25),
             Property("MinWidth", &TCoolBand::MinWidth, &TCoolBand::SetMinWidth).Default(0),
             Property("Bitmap", &TCoolBand::Bitmap, &TCoolBand::SetBitmap),
             Property("ParentBitmap", &TCoolBand::ParentBitmap, &TCoolBand::SetParentBitmap).Default(true),
             Property("ParentColor", &TCoolBand::ParentColor, &TCoolBand::SetParentColor).Default(true),
             Property("Text", &TCoolBand::Text, &TCoolBand::SetText),
             Property("Visible", &TCoolBand::Visible, &TCoolBand::SetVisible).Default(true),
             Property("Width", &TCoolBand::Width, &TCoolBand::SetWidth))
QW_CLASS_IMPL(TCoolBands, "ComCtrls")
QW_PUBLISHED(TCoolBar, "ComCtrls", Property("Align").Default(alTop), Property("AutoSize"),
             Property("Bands", &TCoolBar::Bands, &TCoolBar::SetBands),
             Property("Bitmap", &TCoolBar::Bitmap, &TCoolBar::SetBitmap), Property("Color"),
             Property("FixedOrder", &TCoolBar::FixedOrder, &TCoolBar::SetFixedOrder).Default(false),
             Property("FixedSize", &TCoolBar::FixedSize, &TCoolBar::SetFixedSize).Default(false),
             Property("ParentColor"), Property("ShowText", &TCoolBar::ShowText, &TCoolBar::SetShowText).Default(true),
             Event("OnChange", &TCoolBar::OnChange), Event("OnResize"), QW_CONTROL_PROPS, QW_MOUSE_EVENTS)

namespace {

/// The gripper's width at a band's left.
constexpr Integer cGripper = 10;

}  // namespace

// ---- TCoolBand

TCoolBand::TCoolBand(TCollection* Collection) : TCollectionItem(Collection) {
  // Written to the field directly, because SetColor would clear FParentColor and cut the new band
  // off from the bar's colour.
  if (TCoolBar* Bar = CoolBar()) FColor = Bar->Color();
  Changed(true);
}

TCoolBand::~TCoolBand() {
  // CoolBar() is nil when the bar has gone before its bands, and then there is nothing to
  // unregister from.
  if (FControl && CoolBar()) FControl->RemoveFreeNotification(CoolBar());
}

void TCoolBand::Assign(TPersistent* Source) {
  // The fields are copied directly so that one Changed covers them all and FParentColor keeps the
  // source's value. FControl is not copied, since a control sits in one band at a time.
  if (auto* S = dynamic_cast<TCoolBand*>(Source)) {
    FBreak = S->FBreak;
    FColor = S->FColor;
    FFixedSize = S->FFixedSize;
    FImageIndex = S->FImageIndex;
    FMinHeight = S->FMinHeight;
    FMinWidth = S->FMinWidth;
    FParentColor = S->FParentColor;
    FText = S->FText;
    FVisible = S->FVisible;
    FWidth = S->FWidth;
    Changed(true);
    return;
  }
  TCollectionItem::Assign(Source);
}

// Gives nil when the band is in no TCoolBands or the bar has been released, so callers test the
// result.
TCoolBar* TCoolBand::CoolBar() const {
  auto* Bands = dynamic_cast<TCoolBands*>(Collection());
  return Bands ? Bands->FCoolBar.Get() : nullptr;
}

AnsiString TCoolBand::GetDisplayName() { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

void TCoolBand::SetBreak(bool Value) {
  FBreak = Value;
  Changed(true);
}

void TCoolBand::SetColor(TColor Value) {
  FColor = Value;
  // A colour of its own ends the following of the bar; otherwise the next ParentColorChanged would
  // overwrite it.
  FParentColor = false;
  Changed(false);
}

void TCoolBand::SetControl(TWinControl* Value) {
  TCoolBar* Bar = CoolBar();
  if (Value == FControl) return;
  if (Value && Bar) {
    if (Value == Bar) throw EInvalidOperation("A cool bar cannot be a band of itself");
    // A control is in one band at a time.
    if (TCoolBand* Other = Bar->Bands()->FindBand(Value)) Other->FControl = nullptr;
  }
  FControl = Value;
  if (Value && Bar) {
    // Registers the bar to hear of the control's destruction, where Notification clears FControl
    // before it can dangle.
    Value->FreeNotification(Bar);
    Value->SetParent(Bar);
  }
  Changed(true);
}

void TCoolBand::SetImageIndex(TImageIndex Value) {
  FImageIndex = Value;
  Changed(false);
}

void TCoolBand::SetMinHeight(Integer Value) {
  FMinHeight = std::max(Value, 0);
  Changed(true);
}

void TCoolBand::SetMinWidth(Integer Value) {
  FMinWidth = std::max(Value, 0);
  Changed(true);
}

void TCoolBand::SetParentColor(bool Value) {
  FParentColor = Value;
  ParentColorChanged();
}

void TCoolBand::SetText(const AnsiString& Value) {
  FText = Value;
  Changed(true);
}

void TCoolBand::SetVisible(bool Value) {
  FVisible = Value;
  // The layout skips a hidden band, so its control has to be hidden with it or it would stay at
  // its old place.
  if (FControl) FControl->SetVisible(Value);
  Changed(true);
}

void TCoolBand::SetWidth(Integer Value) {
  FWidth = std::max(Value, 0);
  Changed(true);
}

// With MinHeight 25, a control 21 high gives 25 and one 30 high gives 30.
Integer TCoolBand::Height() const { return std::max(FMinHeight, FControl ? FControl->Height() : 0); }

TBitmap* TCoolBand::Bitmap() {
  if (FParentBitmap)
    if (TCoolBar* Bar = CoolBar()) return Bar->Bitmap();
  // Made on first use, so the result can be an empty picture but not nil; Paint tests Empty() for
  // that reason.
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

void TCoolBand::SetBitmap(TBitmap* Value) {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  FBitmap->Assign(Value);
  FParentBitmap = false;
  Changed(false);
}

void TCoolBand::SetParentBitmap(bool Value) {
  if (FParentBitmap == Value) return;
  FParentBitmap = Value;
  ParentBitmapChanged();
}

// Nothing is copied here, because Bitmap() looks at FParentBitmap on every call. The colour
// differs: ParentColorChanged copies it into FColor.
void TCoolBand::ParentBitmapChanged() { Changed(false); }

void TCoolBand::ParentColorChanged() {
  if (!FParentColor) return;
  if (TCoolBar* Bar = CoolBar()) FColor = Bar->Color();
  Changed(false);
}

// ---- TCoolBands

TCoolBands::TCoolBands(TCoolBar* CoolBar)
    : TCollection(TCoolBand::StaticClass()), FCoolBar(CoolBar, "The cool bar of these bands has been freed") {}

TPersistent* TCoolBands::GetOwner() { return FCoolBar.Get(); }

TCoolBand* TCoolBands::FindBand(TControl* AControl) const {
  for (Integer I = 0; I < Count(); ++I)
    if (TCoolBand* B = Items(I); B && AControl && B->Control() == AControl) return B;
  return nullptr;
}

// The item is ignored: a change to one band can shift others, so the whole bar is laid out.
// Between BeginUpdate and EndUpdate nothing is laid out.
void TCoolBands::Update(TCollectionItem*) {
  if (TCoolBar* Bar = FCoolBar.Get(); Bar && !UpdateCount()) Bar->UpdateBands();
}

// ---- TCoolBar

TCoolBar::TCoolBar(TComponent* AOwner) : TCustomControl(AOwner), FBands(std::make_unique<TCoolBands>(this)) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque};
  FAlign = alTop;
  FWidth = 150;
  FHeight = 75;
}

TCoolBar::~TCoolBar() {
  // Holds back Update while the bands are destroyed. They are freed here, not with the members,
  // because each band's destructor still hands the bar to RemoveFreeNotification.
  FBands->BeginUpdate();
  FBands.reset();
}

TBitmap* TCoolBar::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

void TCoolBar::SetBitmap(TBitmap* Value) {
  Bitmap()->Assign(Value);
  for (Integer I = 0; I < FBands->Count(); ++I)
    if (TCoolBand* B = FBands->Items(I)) B->ParentBitmapChanged();
  Invalidate();
}

void TCoolBar::SetShowText(bool Value) {
  FShowText = Value;
  UpdateBands();
}

void TCoolBar::UpdateBands() {
  // SetBounds and SetHeight below can lead back here through Resize; FLaying stops that recursion.
  // FBands is nil while the destructor frees the bands.
  if (FLaying || !FBands) return;
  auto Laying = ScopedValue(FLaying, true);
  const Integer Right = ClientWidth();
  Integer Top = 0;
  // The rows: a band with Break (and the first) starts one; hidden bands take no room.
  std::vector<std::vector<TCoolBand*>> Rows;
  for (Integer I = 0; I < FBands->Count(); ++I) {
    TCoolBand* B = FBands->Items(I);
    // A hidden band's Break does not count either, so a following band without Break joins the row
    // above.
    if (!B || !B->Visible()) continue;
    if (Rows.empty() || B->Break()) Rows.emplace_back();
    Rows.back().push_back(B);
  }
  for (const auto& Row : Rows) {
    Integer RowHeight = 0;
    for (TCoolBand* B : Row) RowHeight = std::max(RowHeight, B->Height());
    Integer X = 0;
    for (size_t I = 0; I < Row.size(); ++I) {
      TCoolBand* B = Row[I];
      const bool Last = I + 1 == Row.size();
      // With Right 300 and two bands asking for 100 and 80, the first spans 0 to 100 and the
      // second starts at 102 and gets 198, not 80. A last band whose MinWidth exceeds the room
      // left runs past the right edge.
      const Integer W = Last ? std::max(Right - X, B->MinWidth()) : std::max(B->Width(), B->MinWidth());
      B->FRect = {X, Top, X + W, Top + RowHeight};
      if (TWinControl* C = B->Control()) {
        // The control starts after the gripper and the text. At X 0 with text 40 wide, Left is 10
        // + 40 + 6 = 56, and a band 100 wide leaves the control 100 - 56 - 2 = 42. Its height is
        // kept and centred in the row.
        Integer Left = X + cGripper + (FShowText && !B->Text().empty() ? Canvas()->TextWidth(B->Text()) + 6 : 0);
        C->SetBounds(Left, Top + (RowHeight - C->Height()) / 2, std::max(X + W - Left - 2, 0), C->Height());
      }
      X += W + 2;
    }
    Top += RowHeight + 2;
  }
  // With no visible band Top stays 0 and the bar keeps its height instead of collapsing.
  if (AutoSize() && Top > 0) SetHeight(Top);
  Invalidate();
  Change();
}

void TCoolBar::Resize() {
  TCustomControl::Resize();
  UpdateBands();
}

void TCoolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // FBands is nil once the destructor has begun to free the bands, and notifications may still
  // arrive then.
  if (Operation != opRemove || !FBands) return;
  for (Integer I = 0; I < FBands->Count(); ++I)
    if (TCoolBand* B = FBands->Items(I); B && B->FControl == AComponent) B->FControl = nullptr;
}

void TCoolBar::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FColor);
  C->FillRect(ClientRect());
  for (Integer I = 0; I < FBands->Count(); ++I) {
    TCoolBand* B = FBands->Items(I);
    if (!B || !B->Visible()) continue;
    TRect R = B->BoundsRect();
    TBitmap* Picture = B->Bitmap();
    if (Picture && !Picture->Empty()) {
      // The picture tiles the band from the bar's top left, so neighbouring bands line up.
      TDCSaver Saver(C->Handle());
      IntersectClipRect(C->Handle(), R.Left, R.Top, R.Right, R.Bottom);
      // Starts at the multiple of the picture's height at or above the band: for height 16 and
      // R.Top 27, 27 - 11 = 16. The overhang is cut off by the clip rectangle.
      for (Integer Y = R.Top - R.Top % Picture->Height(); Y < R.Bottom; Y += Picture->Height())
        for (Integer X = R.Left - R.Left % Picture->Width(); X < R.Right; X += Picture->Width()) C->Draw(X, Y, Picture);
    } else {
      C->Brush()->SetColor(B->Color());
      C->FillRect(R);
    }
    DrawEdge(C->Handle(), R, BDR_RAISEDINNER, BF_RECT);
    TRect Grip{R.Left + 3, R.Top + 3, R.Left + 6, R.Bottom - 3};
    DrawEdge(C->Handle(), Grip, BDR_RAISEDINNER, BF_RECT);
    if (FShowText && !B->Text().empty()) {
      // A clear brush lets the tiled picture show behind the letters; it is set back to solid for
      // the next band's fill.
      C->Brush()->SetStyle(bsClear);
      C->Font()->SetColor(clBtnText);
      C->TextOut(R.Left + cGripper, R.Top + (R.Height() - C->TextHeight(B->Text())) / 2, B->Text());
      C->Brush()->SetStyle(bsSolid);
    }
  }
}

// ---- Dragging bands

void TCoolBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  for (Integer I = 0; I < FBands->Count(); ++I) {
    TCoolBand* B = FBands->Items(I);
    if (!B || !B->Visible()) continue;
    const TRect& R = B->BoundsRect();
    // The right and bottom edges are exclusive, so with R.Left 0 the gripper covers X 0 to 9.
    if (X >= R.Left && X < R.Left + cGripper && Y >= R.Top && Y < R.Bottom) FDragBand = B;
  }
}

void TCoolBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  TCoolBand* Band = FDragBand;
  if (!Band) return;
  const TRect R = Band->BoundsRect();
  if (Y >= R.Top && Y < R.Bottom) {
    // Along its row: the band before it grows or shrinks to put the gripper at X.
    if (FFixedSize || Band->Break()) return;
    TCoolBand* Before = nullptr;
    for (Integer I = Band->Index() - 1; I >= 0 && !Before; --I)
      if (TCoolBand* B = FBands->Items(I); B && B->Visible()) Before = B;
    // The width leaves out the 2 pixel gap: with Before at 0 and X 150 it becomes 148, and the
    // layout puts the dragged band at 0 + 148 + 2 = 150. An unmoved X skips the layout.
    if (Before && !Before->FixedSize() && X != R.Left)
      Before->SetWidth(std::max(X - Before->BoundsRect().Left - 2, Before->MinWidth()));
    return;
  }
  if (FFixedOrder) return;
  // Onto another row: after the band under the pointer (or the row's last band before X).
  TCoolBand* Target = nullptr;
  bool Below = true;
  for (Integer I = 0; I < FBands->Count(); ++I) {
    TCoolBand* B = FBands->Items(I);
    if (!B || !B->Visible() || B == Band) continue;
    const TRect& T = B->BoundsRect();
    // Bands run from top to bottom, so the last one starting at or above Y decides whether the
    // pointer is below the rows.
    if (Y >= T.Top) Below = Y >= T.Bottom;
    if (Y >= T.Top && Y < T.Bottom && T.Left <= X) Target = B;
  }
  // With no target, a new row also needs the pointer within 4 pixels of the client bottom or
  // beyond it, so crossing the gap between two rows moves nothing.
  if (Target || (Below && Y >= ClientHeight() - 4)) MoveBand(Band, Target);
}

void TCoolBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  FDragBand = nullptr;
}

void TCoolBar::MoveBand(TCoolBand* Band, TCoolBand* Target) {
  FBands->BeginUpdate();
  // The band after it in its old row starts that row when the band did.
  TCoolBand* Next = Band->Index() + 1 < FBands->Count() ? FBands->Items(Band->Index() + 1) : nullptr;
  // Without this the rest of the old row would run on into the row above once its first band
  // leaves.
  if (Band->Break() && Next && !Next->Break()) Next->FBreak = true;
  if (Target) {
    // Moving from index 4 behind Target 1 gives 2. Moving from 0 behind Target 2 also gives 2,
    // because taking Band out shifts Target down to 1.
    const Integer To = Target->Index() + (Target->Index() < Band->Index() ? 1 : 0);
    Band->SetIndex(To);
    Band->FBreak = false;
  } else {
    Band->SetIndex(FBands->Count() - 1);
    Band->FBreak = true;
  }
  FBands->EndUpdate();
  // FBreak was written without Changed, so the layout is asked for explicitly once the order and
  // breaks are final.
  UpdateBands();
}

}  // namespace qw
