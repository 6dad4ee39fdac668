// Flat office-style buttons (a rectangle whose colours follow the state: normal, hot, pressed,
// menu dropped) with bitmaps or image-list images per state, the window-less graphic button, the
// scroll box that scrolls its contents while the mouse rests on an arrow button over its edge,
// and the panel with its caption on one edge, drawn as a tab.
#pragma once

#include <memory>

#include "controls/Controls.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"

namespace qw {

QW_ENUM(TXPButtonState, xbsNone, xbsHot, xbsPressed, xbsMenuDropped)
QW_ENUM(TMouseState, msEntered, msLeaved)
QW_EVENT(TXPMouseHoverEvent, void(TObject* Sender, TMouseState State),
         "procedure(Sender: TObject; State: TMouseState) of object");

class TXPCustomButton : public TXPCustomControl {
  QW_CLASS(TXPCustomButton, TXPCustomControl)
public:
  explicit TXPCustomButton(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  /// A click toggles Down.
  bool CanBeDown() const { return FCanBeDown; }
  void SetCanBeDown(bool Value) { FCanBeDown = Value; }
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  TColor DownColor() const { return FDownColor; }
  void SetDownColor(TColor Value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);
  TColor HotFrameColor() const { return FHotFrameColor; }
  void SetHotFrameColor(TColor Value);
  TColor PressedColor() const { return FPressedColor; }
  void SetPressedColor(TColor Value);
  /// xbsMenuDropped replaces any state while MenuDropped is on.
  TXPButtonState State() const { return FState; }
  void SetState(TXPButtonState Value);
  bool MenuDropped() const { return FMenuDropped; }
  void SetMenuDropped(bool Value);
  bool MouseIsDown() const { return FMouseIsDown; }
  bool MultilineCaption() const { return FMultilineCaption; }
  void SetMultilineCaption(bool Value);
  bool OnlyDrawBitmap() const { return FOnlyDrawBitmap; }
  void SetOnlyDrawBitmap(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  /// This button answers Enter now.
  bool Active() const { return FActive; }
  bool ShiftOnPress() const { return FShiftOnPress; }
  void SetShiftOnPress(bool Value);

  TXPMouseHoverEvent OnMouseHover;

  virtual void DoMouseHover(TMouseState AState) { OnMouseHover(this, AState); }
  /// Draws what is inside the frame.
  virtual void InternalPaint(TRect& R) = 0;
  /// Runs before the frame is drawn.
  virtual void Prepaint(TRect&) {}
  /// State from the mouse: hot when it is over the button's own window, else none.
  void UpdateStateFromMouse();
  /// The caption in R, shifted while pressed.
  void DrawButtonCaption(const TRect& R);

  void Click() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  void CreateWnd() override;
  void CMDialogChar(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMRepaint(TMessage& Message);
  void CMFocusChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMCaptureChanged(TMessage& Message);
  void Changed(TColor& Field, TColor Value);

private:
  TAlignment FAlignment = taCenter;
  bool FCanBeDown = false, FDown = false;
  TColor FDownColor = clBtnFace, FFrameColor = clWindowFrame, FHotColor = 0xD2BDB6, FHotFrameColor = 0x6A240A;
  TColor FPressedColor = 0xB59285;
  TXPButtonState FState = xbsNone;
  bool FMenuDropped = false, FMouseIsDown = false, FMultilineCaption = false, FOnlyDrawBitmap = false;
  bool FCancel = false, FDefault = false;
  TModalResult FModalResult = mrNone;
  bool FActive = false, FShiftOnPress = true;
};

/// A button with a bitmap per state (the transparent colour is each bitmap's top-left pixel).
class TXPButton : public TXPCustomButton {
  QW_CLASS(TXPButton, TXPCustomButton)
public:
  explicit TXPButton(TComponent* AOwner);
  ~TXPButton() override;

  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* Value) { FBitmap->Assign(Value); }
  TBitmap* DownBitmap() const { return FDownBitmap.get(); }
  void SetDownBitmap(TBitmap* Value) { FDownBitmap->Assign(Value); }
  TBitmap* HotBitmap() const { return FHotBitmap.get(); }
  void SetHotBitmap(TBitmap* Value) { FHotBitmap->Assign(Value); }
  TBitmap* PressedBitmap() const { return FPressedBitmap.get(); }
  void SetPressedBitmap(TBitmap* Value) { FPressedBitmap->Assign(Value); }
  TBitmap* DarkBitmap() const { return FDarkBitmap.get(); }
  void SetDarkBitmap(TBitmap* Value) { FDarkBitmap->Assign(Value); }
  TBitmap* LightBitmap() const { return FLightBitmap.get(); }
  void SetLightBitmap(TBitmap* Value) { FLightBitmap->Assign(Value); }

  /// The bitmap drawn now (nil when every candidate is empty).
  TBitmap* CurrentBitmap();
  void InternalPaint(TRect& R) override;

private:
  void BitmapChanged(TObject*) { Invalidate(); }
  std::unique_ptr<TBitmap> FBitmap, FDownBitmap, FHotBitmap, FPressedBitmap, FDarkBitmap, FLightBitmap;
};

/// A button with an image-list image per state.
class TXPButtonEx : public TXPCustomButton {
  QW_CLASS(TXPButtonEx, TXPCustomButton)
public:
  explicit TXPButtonEx(TComponent* AOwner);
  ~TXPButtonEx() override;

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  Integer BitmapIndex() const { return FIndex[0]; }
  void SetBitmapIndex(Integer Value) { SetIndex(0, Value); }
  Integer DownBitmapIndex() const { return FIndex[1]; }
  void SetDownBitmapIndex(Integer Value) { SetIndex(1, Value); }
  Integer HotBitmapIndex() const { return FIndex[2]; }
  void SetHotBitmapIndex(Integer Value) { SetIndex(2, Value); }
  Integer PressedBitmapIndex() const { return FIndex[3]; }
  void SetPressedBitmapIndex(Integer Value) { SetIndex(3, Value); }
  Integer DarkBitmapIndex() const { return FIndex[4]; }
  void SetDarkBitmapIndex(Integer Value) { SetIndex(4, Value); }
  Integer LightBitmapIndex() const { return FIndex[5]; }
  void SetLightBitmapIndex(Integer Value) { SetIndex(5, Value); }

  /// The image drawn now (-1 when no index is valid).
  Integer CurrentIndex();
  void InternalPaint(TRect& R) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetIndex(Integer Which, Integer Value);
  bool ValidIndex(Integer I) const { return FImages && I >= 0 && I < FImages->Count(); }
  void ImagesChanged(TObject*) { Invalidate(); }

  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FChangeLink;
  Integer FIndex[6] = {-1, -1, -1, -1, -1, -1};
};

/// Gives a button the framed look of the editor window's small buttons.
void SetFrameButtonColors(TXPCustomButton* Button);
/// Draws Bitmap centred in Q (not left of or above it) with its top-left colour left out; greyed
/// when Enabled is off.
void XPDrawCentredBitmap(TCanvas* Canvas, TBitmap* Bitmap, const TRect& Q, bool Enabled);
/// The grey of a disabled glyph's pixel.
Byte XPDisabledGrey(Byte R, Byte G, Byte B);

/// A window-less button with a glyph or a caption; no hot state.
class TXPCustomGraphicButton : public TGraphicControl {
  QW_CLASS(TXPCustomGraphicButton, TGraphicControl)
public:
  explicit TXPCustomGraphicButton(TComponent* AOwner);
  ~TXPCustomGraphicButton() override;

  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }
  bool ShiftOnPress() const { return FShiftOnPress; }
  void SetShiftOnPress(bool Value);
  bool Pressed() const { return FPressed; }

  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  std::unique_ptr<TBitmap> FGlyph;
  bool FShiftOnPress = true, FPressed = false;
};

class TXPGraphicButton : public TXPCustomGraphicButton {
  QW_CLASS(TXPGraphicButton, TXPCustomGraphicButton)
public:
  explicit TXPGraphicButton(TComponent* AOwner) : TXPCustomGraphicButton(AOwner) {}
};

// ---- The scroll box

/// The arrow buttons a scroll box shows over its top and bottom edges.
class TXPScrollUpButton : public TXPButton {
  QW_CLASS(TXPScrollUpButton, TXPButton)
public:
  explicit TXPScrollUpButton(TComponent* AOwner);
  void Prepaint(TRect& R) override;
};

class TXPScrollDownButton : public TXPButton {
  QW_CLASS(TXPScrollDownButton, TXPButton)
public:
  explicit TXPScrollDownButton(TComponent* AOwner);
  void Prepaint(TRect& R) override;
};

/// A container without scroll bars: while its contents reach past its bottom a thin arrow button
/// stands over its bottom edge (over its top edge once it is scrolled down); resting the mouse on
/// one scrolls the contents a step per timer tick.
class TXPScrollBox : public TScrollingWinControl {
  QW_CLASS(TXPScrollBox, TScrollingWinControl)
public:
  explicit TXPScrollBox(TComponent* AOwner);
  ~TXPScrollBox() override;

  /// The scroll offset of the contents: 0 at the top, negative once scrolled down.
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Cardinal ScrollDelta() const { return FScrollDelta; }
  void SetScrollDelta(Cardinal Value) { FScrollDelta = Value; }
  /// Milliseconds per step.
  Cardinal ScrollDelay() const;
  void SetScrollDelay(Cardinal Value);
  bool EnableScrollButtons() const { return FEnableScrollButtons; }
  void SetEnableScrollButtons(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TXPScrollUpButton* UpButton() const { return FUpButton; }
  TXPScrollDownButton* DownButton() const { return FDownButton; }
  TTimer* Timer() const { return FTimer; }

  /// Shows the buttons the contents need.
  void UpdateScrollButtons();
  /// Lays the shown buttons over the box's edges (in the parent's coordinates).
  void PlaceScrollButtons();
  /// Position 0 and both buttons hidden; the contents stay where they are.
  void Reset();
  virtual void DoScroll() { OnScroll(this); }

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

  TNotifyEvent OnScroll;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WMEraseBkgnd(TMessage& Message);

private:
  void UpButtonHover(TObject* Sender, TMouseState State);
  void DownButtonHover(TObject* Sender, TMouseState State);
  void TimerTick(TObject* Sender);

  TXPScrollDownButton* FDownButton;
  Integer FPosition = 0;
  Cardinal FScrollDelta = 1;
  bool FScrollingDown = false;
  TTimer* FTimer;
  TXPScrollUpButton* FUpButton;
  bool FEnableScrollButtons = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FTransparent = false;
};

// ---- The tab panel

QW_ENUM(TCaptionPos, cpTop, cpLeft, cpRight, cpBottom)

/// A panel whose caption sits on one edge, drawn as a tab when ShowTab, with grip lines.
class TXPPanel : public TPanel {
  QW_CLASS(TXPPanel, TPanel)
public:
  explicit TXPPanel(TComponent* AOwner);
  ~TXPPanel() override;

  TCaptionPos CaptionPos() const { return FCaptionPos; }
  void SetCaptionPos(TCaptionPos Value);
  bool DrawLines() const { return FDrawLines; }
  void SetDrawLines(bool Value);
  bool ShowTab() const { return FShowTab; }
  void SetShowTab(bool Value);
  /// Whether the point lies on the caption (its tab when shown).
  bool IsPointOnCaptionText(Integer X, Integer Y);
  /// The four tab ends of the top and bottom captions (7 x 14) or of the side ones (14 x 7).
  TCustomImageList* TabImages(bool Side);

  void Paint() override;

private:
  Integer CaptionWidth();
  TCaptionPos FCaptionPos = cpTop;
  bool FDrawLines = false, FShowTab = true;
  std::unique_ptr<TCustomImageList> FTopImages, FSideImages;
};

}  // namespace qw
