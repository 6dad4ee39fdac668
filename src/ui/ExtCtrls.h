// More controls: panels, bevels, shapes, images, paint boxes, splitters, radio groups and timers.
#pragma once

#include <memory>
#include <vector>

#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
QW_ENUM(TBevelStyle, bsLowered, bsRaised)
QW_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)
QW_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)

QW_EVENT(TCanResizeSplitterEvent, void(TObject* Sender, Integer& NewSize, bool& Accept),
         "procedure(Sender: TObject; var NewSize: Integer; var Accept: Boolean) of object");

/// A bevelled line or box, for grouping by looks only.
class TBevel : public TGraphicControl {
  QW_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);
  void Paint() override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

/// A geometric shape drawn with a pen and a brush.
class TShape : public TGraphicControl {
  QW_CLASS(TShape, TGraphicControl)
public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  void Paint() override;

private:
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TShapeType FShape = stRectangle;
};

/// A picture on a form: shown as it is, centred, stretched or proportionally fitted.
class TImage : public TGraphicControl {
  QW_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  /// The picture's canvas (a bitmap is made when the picture is empty).
  TCanvas* Canvas();
  void Paint() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  /// Where the picture is drawn in the control.
  TRect DestRect();

private:
  void PictureChanged(TObject* Sender);
  std::unique_ptr<TPicture> FPicture;
  bool FCenter = false, FStretch = false, FProportional = false, FTransparent = false;
};

/// A surface that the OnPaint handler draws.
class TPaintBox : public TGraphicControl {
  QW_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(TComponent* AOwner);
  void Paint() override;

  TNotifyEvent OnPaint;
};

/// A container with bevels around its client area and an optional caption.
class TCustomPanel : public TCustomControl {
  QW_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  Integer BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(Integer Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  TTextLayout VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TTextLayout Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CMTextChanged(TMessage& Message);

private:
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  Integer FBevelWidth = 1;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true;
  bool FLocked = false;
  bool FShowCaption = true;
  TTextLayout FVerticalAlignment = tlCenter;
};

class TPanel : public TCustomPanel {
  QW_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

/// A bar between aligned controls that resizes the control before it when dragged.
class TSplitter : public TGraphicControl {
  QW_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* AOwner);

  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool Value) { FAutoSnap = Value; }
  TBevelCut Beveled() const { return FBeveled; }
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer Value) { FMinSize = Value; }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  /// The control the splitter resizes: the one aligned like it, just before it.
  TControl* FindControl();
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  /// Ends a drag: the control keeps the size it has, and OnMoved is told.
  void StopSizing();

  TCanResizeSplitterEvent OnCanResize;
  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

protected:
  void RequestAlignSplitter();
  bool DoCanResize(Integer& NewSize);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  /// The control being resized while the splitter is dragged, watched for being freed.
  void SetControl(TControl* Value);

  TControl* FControl = nullptr;
  TPoint FDownPos;
  Integer FStartSize = 0;
  Integer FMinSize = 30;
  bool FAutoSnap = true;
  bool FDragging = false;
  TBevelCut FBeveled = bvNone;
  TResizeStyle FResizeStyle = rsPattern;
};

/// A group box of radio buttons made from its Items; ItemIndex is the one checked.
class TCustomRadioGroup : public TCustomGroupBox {
  QW_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  TStrings* Items() const;
  void SetItems(TStrings* Value);
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  /// The radio button of item Index.
  TRadioButton* Buttons(Integer Index) const;
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  void FlipChildren(bool) {}

protected:
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}
  void WMSize(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  virtual bool CanModify() { return true; }

private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(TObject* Sender);
  std::unique_ptr<TControlStrings> FItems;
  std::vector<TRadioButton*> FButtons;
  Integer FItemIndex = -1;
  Integer FColumns = 1;
  bool FUpdating = false;
  bool FReading = false;
};

class TRadioGroup : public TCustomRadioGroup {
  QW_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

/// Fires OnTimer every Interval milliseconds of the process clock while Enabled.
class TTimer : public TComponent {
  QW_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(const TNotifyEvent& Value);

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  void WndProc(TMessage& Message);
  HWND FWindow = 0;
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
};

/// Draws Width nested frames inside Rect, top and left in TopColor, bottom and right in
/// BottomColor; Rect shrinks by Width on every side.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

}  // namespace qw
