// The rest of the extended controls: the labeled edit, colour boxes and colour list boxes, the
// notebook and its pages, the sectioned header, the control bar and the tray icon.
#pragma once

#include <memory>
#include <vector>

#include "ui/ExtCtrls.h"

namespace qw {

class TCustomImageList;
class TIcon;
class TPopupMenu;
class TCustomColorBox;
class TCustomColorListBox;

QW_ENUM(TLabelPosition, lpAbove, lpBelow, lpLeft, lpRight)
QW_ENUM(TColorBoxStyles, cbStandardColors, cbExtendedColors, cbSystemColors, cbIncludeNone, cbIncludeDefault,
        cbCustomColor, cbPrettyNames, cbCustomColors)
QW_SET(TColorBoxStyle, TColorBoxStyles)
QW_ENUM(TBandPaintOption, bpoGrabber, bpoFrame, bpoGradient, bpoRoundRect)
QW_SET(TBandPaintOptions, TBandPaintOption)
QW_ENUM(TCornerEdge, ceNone, ceSmall, ceMedium, ceLarge)
QW_ENUM(TBalloonFlags, bfNone, bfInfo, bfWarning, bfError)

/// The colour that stands for "none chosen" in a colour box.
inline constexpr TColor NoColorSelected = TColor(0xFF000000);
/// The message a tray icon's window gets from the notification area.
inline constexpr UINT WM_SYSTEM_TRAY_MESSAGE = 0x0400 + 1;

QW_EVENT(TGetColorsEvent, void(TCustomColorBox* Sender, TStrings* Items),
         "procedure(Sender: TCustomColorBox; Items: TStrings) of object");
QW_EVENT(TLBGetColorsEvent, void(TCustomColorListBox* Sender, TStrings* Items),
         "procedure(Sender: TCustomColorListBox; Items: TStrings) of object");
QW_EVENT(TSectionEvent, void(TObject* Sender, Integer ASection, Integer AWidth),
         "procedure(Sender: TObject; ASection, AWidth: Integer) of object");
QW_EVENT(TBandDragEvent, void(TObject* Sender, TControl* Control, bool& Drag),
         "procedure(Sender: TObject; Control: TControl; var Drag: Boolean) of object");
QW_EVENT(TBeginBandMoveEvent, void(TObject* Sender, TControl* Control, bool& AllowMove),
         "procedure(Sender: TObject; Control: TControl; var AllowMove: Boolean) of object");
QW_EVENT(TEndBandMoveEvent, void(TObject* Sender, TControl* Control),
         "procedure(Sender: TObject; Control: TControl) of object");
QW_EVENT(TBandInfoEvent, void(TObject* Sender, TControl* Control, TRect& Insets, Integer& PreferredSize, Integer& RowCount),
         "procedure(Sender: TObject; Control: TControl; var Insets: TRect; var PreferredSize, RowCount: Integer) of object");
QW_EVENT(TBandMoveEvent, void(TObject* Sender, TControl* Control, TRect& ARect),
         "procedure(Sender: TObject; Control: TControl; var ARect: TRect) of object");
QW_EVENT(TBandPaintEvent, void(TObject* Sender, TControl* Control, TCanvas* Canvas, TRect& ARect, TBandPaintOptions& Options),
         "procedure(Sender: TObject; Control: TControl; Canvas: TCanvas; var ARect: TRect; "
         "var Options: TBandPaintOptions) of object");

// ---- Labeled edit

/// The label a labeled edit keeps beside itself; it goes with the edit.
class TBoundLabel : public TCustomLabel {
  QW_CLASS(TBoundLabel, TCustomLabel)
public:
  explicit TBoundLabel(TComponent* AOwner);
};

/// An edit with its own caption label placed above, below, left or right of it.
class TCustomLabeledEdit : public TCustomEdit {
  QW_CLASS(TCustomLabeledEdit, TCustomEdit)
public:
  explicit TCustomLabeledEdit(TComponent* AOwner);
  ~TCustomLabeledEdit() override;

  TBoundLabel* EditLabel() const { return FEditLabel; }
  TLabelPosition LabelPosition() const { return FLabelPosition; }
  void SetLabelPosition(TLabelPosition Value);
  Integer LabelSpacing() const { return FLabelSpacing; }
  void SetLabelSpacing(Integer Value);
  /// Makes the label anew when it is gone.
  void SetupInternalLabel();
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetName(const AnsiString& Value) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

private:
  void PlaceLabel();
  TBoundLabel* FEditLabel = nullptr;
  TLabelPosition FLabelPosition = lpAbove;
  Integer FLabelSpacing = 3;
};

class TLabeledEdit : public TCustomLabeledEdit {
  QW_CLASS(TLabeledEdit, TCustomLabeledEdit)
public:
  explicit TLabeledEdit(TComponent* AOwner) : TCustomLabeledEdit(AOwner) {}
};

// ---- Colour boxes

/// The colours a colour box lists for Style, each "name=colour" (the colour as an integer).
void ListColors(TColorBoxStyle Style, TColor DefaultColor, TColor NoneColor, TStrings* Into);

/// A drop-down list of colours, each drawn as a swatch beside its name.
class TCustomColorBox : public TCustomComboBox {
  QW_CLASS(TCustomColorBox, TCustomComboBox)
public:
  explicit TCustomColorBox(TComponent* AOwner);

  TColorBoxStyle Style() const { return FStyle; }
  void SetStyle(TColorBoxStyle Value);
  TColor Colors(Integer Index) const;
  AnsiString ColorNames(Integer Index) const;
  /// The colour of the chosen item; NoColorSelected when none is chosen.
  TColor Selected() const;
  void SetSelected(TColor Value);
  TColor DefaultColorColor() const { return FDefaultColor; }
  void SetDefaultColorColor(TColor Value);
  TColor NoneColorColor() const { return FNoneColor; }
  void SetNoneColorColor(TColor Value);
  /// Asks for a colour with the colour dialog (the "Custom..." item); true when one was chosen,
  /// which then becomes the custom item's colour.
  virtual bool PickCustomColor();
  void DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State) override;

  TGetColorsEvent OnGetColors;

protected:
  bool DrawsListItems() const override { return true; }
  void Loaded() override;
  void Select() override;

private:
  void PopulateList();
  TColorBoxStyle FStyle;
  TColor FDefaultColor = clBlack, FNoneColor = clBlack, FSelected = clBlack;
};

class TColorBox : public TCustomColorBox {
  QW_CLASS(TColorBox, TCustomColorBox)
public:
  explicit TColorBox(TComponent* AOwner) : TCustomColorBox(AOwner) {}
};

/// A list box of colours, each drawn as a swatch beside its name.
class TCustomColorListBox : public TCustomListBox {
  QW_CLASS(TCustomColorListBox, TCustomListBox)
public:
  explicit TCustomColorListBox(TComponent* AOwner);

  TColorBoxStyle Style() const { return FStyle; }
  void SetStyle(TColorBoxStyle Value);
  TColor Colors(Integer Index) const;
  AnsiString ColorNames(Integer Index) const;
  TColor Selected() const;
  void SetSelected(TColor Value);
  TColor DefaultColorColor() const { return FDefaultColor; }
  void SetDefaultColorColor(TColor Value);
  TColor NoneColorColor() const { return FNoneColor; }
  void SetNoneColorColor(TColor Value);
  virtual bool PickCustomColor();
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;

  TLBGetColorsEvent OnGetColors;

protected:
  void Loaded() override;
  void DblClick() override;

private:
  void PopulateList();
  TColorBoxStyle FStyle;
  TColor FDefaultColor = clBlack, FNoneColor = clBlack;
};

class TColorListBox : public TCustomColorListBox {
  QW_CLASS(TColorListBox, TCustomColorListBox)
public:
  explicit TColorListBox(TComponent* AOwner) : TCustomColorListBox(AOwner) {}
};

// ---- Notebook

class TNotebook;

/// One page of a notebook: visible while it is the active page.
class TPage : public TCustomControl {
  QW_CLASS(TPage, TCustomControl)
public:
  explicit TPage(TComponent* AOwner);
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  void Paint() override;

private:
  AnsiString FCaption;
};

/// A stack of pages of which one shows; Pages names them, ActivePage and PageIndex choose one.
class TNotebook : public TCustomControl {
  QW_CLASS(TNotebook, TCustomControl)
public:
  explicit TNotebook(TComponent* AOwner);
  ~TNotebook() override;

  TStrings* Pages() const { return FPages.get(); }
  void SetPages(TStrings* Value);
  Integer PageIndex() const { return FPageIndex; }
  void SetPageIndex(Integer Value);
  AnsiString ActivePage() const;
  void SetActivePage(const AnsiString& Value);
  Integer PageCount() const { return Integer(FPageList.size()); }
  TPage* Page(Integer Index) const { return FPageList.at(size_t(Index)); }

  TNotifyEvent OnPageChanged;

protected:
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;

private:
  friend class TPageList;
  TPage* InsertPage(Integer Index, const AnsiString& Caption);
  void DeletePage(Integer Index);
  std::unique_ptr<TStrings> FPages;
  std::vector<TPage*> FPageList;
  Integer FPageIndex = -1;
};

/// Makes the window of every page of Notebook (pages not shown have none until then).
void NotebookHandlesNeeded(TNotebook* Notebook);

// ---- Header

/// A row of captioned sections whose widths the user drags.
class THeader : public TCustomControl {
  QW_CLASS(THeader, TCustomControl)
public:
  explicit THeader(TComponent* AOwner);
  ~THeader() override;

  TStrings* Sections() const { return FSections.get(); }
  void SetSections(TStrings* Value);
  Integer SectionWidth(Integer Index) const;
  void SetSectionWidth(Integer Index, Integer Value);
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool Value) { FAllowResize = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TSectionEvent OnSizing;
  TSectionEvent OnSized;

  // The class library's dynamic methods: they call the events.
  virtual void Sizing(Integer ASection, Integer AWidth) { OnSizing(this, ASection, AWidth); }
  virtual void Sized(Integer ASection, Integer AWidth) { OnSized(this, ASection, AWidth); }

private:
  /// The section whose right edge is within reach of X; -1 for none.
  Integer EdgeAt(Integer X) const;
  std::unique_ptr<TStrings> FSections;
  std::vector<Integer> FWidths;
  bool FAllowResize = true;
  TBorderStyle FBorderStyle = bsSingle;
  Integer FSizing = -1, FSizeStart = 0;
};

// ---- Control bar

/// Bands for its controls, each with a grabber to drag it to another place or row.
class TCustomControlBar : public TCustomControl {
  QW_CLASS(TCustomControlBar, TCustomControl)
public:
  explicit TCustomControlBar(TComponent* AOwner);
  ~TCustomControlBar() override;

  bool AutoDrag() const { return FAutoDrag; }
  void SetAutoDrag(bool Value) { FAutoDrag = Value; }
  bool AutoDock() const { return FAutoDock; }
  void SetAutoDock(bool Value) { FAutoDock = Value; }
  TCornerEdge CornerEdge() const { return FCornerEdge; }
  void SetCornerEdge(TCornerEdge Value);
  TColor GradientStartColor() const { return FGradientStart; }
  void SetGradientStartColor(TColor Value);
  TColor GradientEndColor() const { return FGradientEnd; }
  void SetGradientEndColor(TColor Value);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  bool RowSnap() const { return FRowSnap; }
  void SetRowSnap(bool Value) { FRowSnap = Value; }
  Integer RowSize() const { return FRowSize; }
  void SetRowSize(Integer Value);
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TBandDragEvent OnBandDrag;
  TBandInfoEvent OnBandInfo;
  TBandMoveEvent OnBandMove;
  TBandPaintEvent OnBandPaint;
  TBeginBandMoveEvent OnBeginBandMove;
  TEndBandMoveEvent OnEndBandMove;
  TNotifyEvent OnPaint;

  // The class library's protected interface.
  virtual void DoBandMove(TControl* Control, TRect& ARect) { OnBandMove(this, Control, ARect); }
  virtual void DoBandPaint(TControl* Control, TCanvas* Canvas, TRect& ARect, TBandPaintOptions& Options);
  virtual bool DoBeginBandMove(TControl* Control);
  virtual void DoEndBandMove(TControl* Control) { OnEndBandMove(this, Control); }
  /// The band's margins around its control, its preferred width and how many rows it takes.
  virtual void GetControlInfo(TControl* AControl, TRect& Insets, Integer& PreferredSize, Integer& RowCount);
  virtual void PaintControlFrame(TCanvas* Canvas, TControl* AControl, const TRect& ARect);
  /// Moves AControl's band to the client point X, Y (its row from Y); true when it moved.
  virtual bool DragControl(TControl* AControl, Integer X, Integer Y, bool KeepCapture = false);
  /// Lays the bands out: by rows from the top, and in each row from the left.
  virtual void StickControls();

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;

private:
  /// The band (control plus grabber and frame) of Control from its position.
  TRect BandRect(TControl* Control);
  TControl* BandAt(Integer X, Integer Y);
  std::unique_ptr<TPicture> FPicture;
  bool FAutoDrag = true, FAutoDock = true, FRowSnap = true, FArranging = false;
  TCornerEdge FCornerEdge = ceMedium;
  TColor FGradientStart = clWindow, FGradientEnd = clBtnFace;
  Integer FRowSize = 26;
  TControl* FDragging = nullptr;
  TPoint FDragOffset;
};

class TControlBar : public TCustomControlBar {
  QW_CLASS(TControlBar, TCustomControlBar)
public:
  explicit TControlBar(TComponent* AOwner) : TCustomControlBar(AOwner) {}
};

// ---- Tray icon

/// An icon for the desktop's notification area, with a hint, a balloon hint, a popup menu and an
/// animation through an image list. The desktop here has no notification area service: the icon
/// keeps its state and answers its events, and shows nowhere.
class TCustomTrayIcon : public TComponent {
  QW_CLASS(TCustomTrayIcon, TComponent)
public:
  explicit TCustomTrayIcon(TComponent* AOwner);
  ~TCustomTrayIcon() override;

  bool Animate() const { return FAnimate; }
  void SetAnimate(bool Value);
  Cardinal AnimateInterval() const { return FAnimateInterval; }
  void SetAnimateInterval(Cardinal Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  const AnsiString& BalloonHint() const { return FBalloonHint; }
  void SetBalloonHint(const AnsiString& Value) { FBalloonHint = Value; }
  const AnsiString& BalloonTitle() const { return FBalloonTitle; }
  void SetBalloonTitle(const AnsiString& Value) { FBalloonTitle = Value; }
  Integer BalloonTimeout() const { return FBalloonTimeout; }
  void SetBalloonTimeout(Integer Value) { FBalloonTimeout = Value; }
  TBalloonFlags BalloonFlags() const { return FBalloonFlags; }
  void SetBalloonFlags(TBalloonFlags Value) { FBalloonFlags = Value; }
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* Value);
  TCustomImageList* Icons() const { return FIcons; }
  void SetIcons(TCustomImageList* Value);
  Integer IconIndex() const { return FIconIndex; }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  bool Visible() const { return FVisible; }

  // The class library's protected interface.
  virtual void SetVisible(bool Value) { FVisible = Value; }
  virtual void SetIconIndex(Integer Value);
  /// Answers the notification area's message: mouse messages become the click events.
  virtual void WindowProc(TMessage& Message);
  /// Shows the next image of Icons and tells OnAnimate.
  virtual void DoOnAnimate(TObject* Sender);
  virtual void ShowBalloonHint();
  void Refresh() {}
  /// The application's icon.
  void SetDefaultIcon();

  TNotifyEvent OnAnimate;
  TNotifyEvent OnBalloonClick;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TTimer> FTimer;
  TCustomImageList* FIcons = nullptr;
  TPopupMenu* FPopupMenu = nullptr;
  AnsiString FHint, FBalloonHint, FBalloonTitle;
  Integer FBalloonTimeout = 3000, FIconIndex = 0;
  Cardinal FAnimateInterval = 1000;
  TBalloonFlags FBalloonFlags = bfNone;
  bool FAnimate = false, FVisible = false;
};

class TTrayIcon : public TCustomTrayIcon {
  QW_CLASS(TTrayIcon, TCustomTrayIcon)
public:
  explicit TTrayIcon(TComponent* AOwner) : TCustomTrayIcon(AOwner) {}
};

}  // namespace qw
