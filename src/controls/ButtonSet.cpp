/*
 * Draws a row of button segments, one per caption, and turns mouse input into clicks on them.
 * UpdateSegments divides the width by the caption count, and SegmentRect builds on the result;
 * painting and hit testing both use SegmentRect, so a segment is hit where it is drawn. A change
 * of width or caption count therefore needs UpdateSegments again, as CaptionsChanged, Resize and
 * Loaded provide. The mouse handlers set the hot and pressed indexes, whose setters repaint on a
 * change, and a click is reported on release.
 */
#include "controls/ButtonSet.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "runtime/Windows.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/PushButtons.h"
#include "controls/Skins.h"
#include "controls/ThemeParts.h"
#include "controls/Utils.h"

namespace qw {

// TabStop's default has to agree with the constructor, because a property equal to its default is
// left out of the form file.
QW_PUBLISHED(TXPMultiButton, "XPButtonSet", Property("Align"), Property("Anchors"),
             Property("Captions", &TXPMultiButton::Captions, &TXPMultiButton::SetCaptions),
             Property("Color").Default(clWindow), Property("Constraints"), Property("DragCursor"), Property("DragMode"),
             Property("Enabled"), Property("Font"),
             Property("MultilineCaption", &TXPMultiButton::MultilineCaption, &TXPMultiButton::SetMultilineCaption)
                 .Default(false),
             Property("ParentColor").Default(true), Property("ParentFont"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowHint"), Property("SmoothDraw"), Property("TabOrder"),
             Property("TabStop").Default(false), Property("Visible"),
             Event("OnButtonClick", &TXPMultiButton::OnButtonClick), Event("OnContextPopup"), Event("OnDragDrop"),
             Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),
             Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"),
             Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"),
             Message(WM_LBUTTONDOWN, &TXPMultiButton::WMLButtonDown),
             Message(WM_LBUTTONUP, &TXPMultiButton::WMLButtonUp),
             Message(WM_LBUTTONDBLCLK, &TXPMultiButton::WMLButtonDblClk),
             Message(WM_MOUSEMOVE, &TXPMultiButton::WMMouseMove), Message(CM_MOUSELEAVE, &TXPMultiButton::CMMouseLeave),
             Message(CM_ENABLEDCHANGED, &TXPMultiButton::CMEnabledChanged))

TXPMultiButton::TXPMultiButton(TComponent* AOwner)
    : TXPCustomControl(AOwner), FCaptions(std::make_unique<TStringList>()) {
  // Also catches lines edited directly through Captions(), so the segments follow the list without
  // a call to SetCaptions.
  FCaptions->OnChange = TNotifyEvent(&TXPMultiButton::CaptionsChanged, this);
  SetTabStop(false);
  SetBounds(Left(), Top(), 75, 25);
}

// Unhooks the handler so that freeing the list cannot call back into a control already being torn
// down.
TXPMultiButton::~TXPMultiButton() { FCaptions->OnChange = nullptr; }

void TXPMultiButton::CaptionsChanged(TObject*) {
  UpdateSegments();
  Invalidate();
}

void TXPMultiButton::SetCaptions(TStrings* Value) {
  FCaptions->Assign(Value);
  Invalidate();
}

void TXPMultiButton::SetMultilineCaption(bool Value) {
  if (FMultilineCaption == Value) return;
  FMultilineCaption = Value;
  Invalidate();
}

void TXPMultiButton::SetPressedIndex(Integer Value) {
  if (FPressedIndex == Value) return;
  FPressedIndex = Value;
  Invalidate();
}

void TXPMultiButton::SetHotIndex(Integer Value) {
  if (FHotIndex == Value) return;
  FHotIndex = Value;
  Invalidate();
}

// Shares the width out to the pixel: 100 pixels and 3 captions give a width of 33 and 1 wide
// segment, so 34 + 33 + 33 = 100. With no captions both values become 0 and the division is
// avoided.
void TXPMultiButton::UpdateSegments() {
  const Integer N = FCaptions->Count();
  if (N <= 0) {
    FSegmentWidth = FWideSegments = 0;
    return;
  }
  FSegmentWidth = Width() / N;
  FWideSegments = Width() - N * FSegmentWidth;
}

void TXPMultiButton::Loaded() {
  TXPCustomControl::Loaded();
  UpdateSegments();
}

void TXPMultiButton::Resize() {
  TXPCustomControl::Resize();
  UpdateSegments();
}

// With 100 pixels and 3 captions, segment 0 starts at 0 and is 34 wide, segment 1 starts at 34,
// and segment 2 at 34 + 33 = 67, ending at 100.
TRect TXPMultiButton::SegmentRect(Integer Index) {
  if (Index < FWideSegments) return Bounds(Index * (FSegmentWidth + 1), 0, FSegmentWidth + 1, Height());
  return Bounds((FSegmentWidth + 1) * FWideSegments + (Index - FWideSegments) * FSegmentWidth, 0, FSegmentWidth,
                Height());
}

Integer TXPMultiButton::SegmentAt(TPoint P) {
  for (Integer I = 0; I < FCaptions->Count(); ++I)
    if (SegmentRect(I).Contains(P)) return I;
  return -1;
}

// Disabled outranks pressed, and pressed outranks hot. Paint uses the number as an offset into the
// skin image and the theme states, so the values must keep this order.
Integer TXPMultiButton::SegmentState(Integer Index) {
  if (!Enabled()) return 3;
  if (Index == FPressedIndex) return 2;
  if (Index == FHotIndex) return 1;
  return 0;
}

void TXPMultiButton::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const Byte Mode = GetThemeDrawMode();
  const TRect Client = ClientRect();
  const TColor Ink = Enabled() ? Font()->Color() : XPGrayTextColor;
  XPPaintParentBackground(this, DC);
  const Integer N = FCaptions->Count();
  for (Integer I = 0; I < N; ++I) {
    const TRect S = SegmentRect(I);
    const Integer State = SegmentState(I);
    HRGN Saved = 0;
    // The skin and themed branches draw a button as wide as the whole control for each segment, in
    // that segment's state; the clip lets only the segment's own slice through, so the row looks
    // like one long button.
    ClipRectSave(DC, S, Saved, false);
    if (Mode == tdmClassic) {
      // Each face reaches past its inner edges, so only the outer frame shows.
      TRect Face = S;
      if (I > 0) Face.Left -= 2;
      if (I < N - 1) Face.Right += 2;
      UINT Flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
      if (State == 2) Flags |= DFCS_PUSHED;
      if (State == 3) Flags |= DFCS_INACTIVE;
      DrawFrameControl(DC, Face, DFC_BUTTON, Flags);
    } else if (Mode == tdmSkin) {
      DrawSkinBitmap(Client, {8, 8, 11, 14}, Bounds(0, 23 * State, 20, 23), DC, GetPushButtonAlphaImage()->Handle(),
                     true);
    } else {
      xp::DrawThemeButton(DC, Client, tbPushButtonNormal + State);
    }
    ClipRegionRestore(DC, Saved);
    C->Brush()->SetStyle(bsSolid);
    // Neighbours are parted by a two-pixel groove: a shadow line at the right edge of one and a
    // highlight at the left edge of the next.
    if (I > 0) {
      C->Brush()->SetColor(clBtnHighlight);
      C->FillRect({S.Left, S.Top + 3, S.Left + 1, S.Bottom - 3});
    }
    if (I < N - 1) {
      C->Brush()->SetColor(clBtnShadow);
      C->FillRect({S.Right - 1, S.Top + 3, S.Right, S.Bottom - 3});
    }
    const WideString Text = Utf8ToWide(FCaptions->Strings(I));
    if (Text.empty()) continue;
    TRect T = S;
    TXPDrawCaptionFlags Flags;
    if (Mode == tdmThemed) {
      Flags.Include(dcfNoPrefix);
    } else {
      if (Mode == tdmClassic && State == 2) T.Offset(1, 1);
      if (State == 3) Flags.Include(dcfSunkenDisabled);
      if (FMultilineCaption) Flags.Include(dcfMultiline);
    }
    if (SmoothDraw()) Flags.Include(dcfSmoothText);
    DrawCaption(C, T, Text, Font(), Ink, taCenter, tlCenter, Flags, epNone);
  }
}

void TXPMultiButton::WMLButtonDown(TMessage& Message) {
  FMouseIsDown = true;
  SetPressedIndex(SegmentAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
}

// The hot index is updated first because, while the button is held, the pressed index copies it
// and so follows the pointer, or becomes -1 off the segments.
void TXPMultiButton::WMMouseMove(TMessage& Message) {
  SetHotIndex(SegmentAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
  if (FMouseIsDown) SetPressedIndex(FHotIndex);
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
}

// The click goes to the segment under the release point, so pressing 0 and dragging to 2 reports
// 2. Without an earlier press, or outside the segments, nothing is reported.
void TXPMultiButton::WMLButtonUp(TMessage& Message) {
  const bool WasDown = FMouseIsDown;
  FMouseIsDown = false;
  SetPressedIndex(-1);
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
  const Integer I = SegmentAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  if (WasDown && I >= 0 && I < FCaptions->Count()) OnButtonClick(this, I);
}

void TXPMultiButton::WMLButtonDblClk(TMessage& Message) {
  // A double click clicks the segment a second time.
  Perform(WM_LBUTTONUP, Message.WParam, Message.LParam);
  // In the usual sequence the first click's release has already cleared FMouseIsDown, so the
  // release above reports nothing; this press sets the flag again, and the user's closing release
  // reports the second click.
  Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
}

void TXPMultiButton::CMMouseLeave(TMessage& Message) {
  SetHotIndex(-1);
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
  Invalidate();
}

void TXPMultiButton::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPMultiButton::StaticClass(), &Message);
  Invalidate();
}

void Initialize_XPButtonSet() { RegisterClasses({TXPMultiButton::StaticClass()}); }

}  // namespace qw
