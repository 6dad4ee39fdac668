/*
 * Implements a label that draws a Unicode caption with an optional glyph, changes its look under
 * the mouse and can follow a link when clicked. DoDrawText both measures and paints: AdjustBounds
 * uses it to fit an auto-sized label to its content, and Paint uses it to draw. The text lives in
 * FUnicodeText, with Caption kept as its UTF-8 form, and a flag stops the two from updating each
 * other in a circle. The FNormal fields hold the look to go back to when the mouse leaves, and
 * change only outside hot tracking.
 */
#include "controls/Labels.h"

#include "base/ClassRegistry.h"
#include "base/Process.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "host-contract/Hooks.h"
#include "controls/Startup.h"
#include "controls/BitmapUtils.h"
#include "controls/Utils.h"
#include "ui/ActnList.h"
#include "ui/Dialogs.h"
#include "ui/ImgList.h"

namespace qw {

QW_PUBLISHED(TXPHotTrack, "XPLabels",
             Property("TrackFontColor", &TXPHotTrack::TrackFontColor, &TXPHotTrack::SetTrackFontColor).Default(false),
             Property("HotFontColor", &TXPHotTrack::HotFontColor, &TXPHotTrack::SetHotFontColor)
                 .As(TypeInfoTColor())
                 .Default(clHotLight),
             Property("TrackFontStyle", &TXPHotTrack::TrackFontStyle, &TXPHotTrack::SetTrackFontStyle).Default(false),
             Property("HotFontStyle", &TXPHotTrack::HotFontStyle, &TXPHotTrack::SetHotFontStyle)
                 .Default(TFontStyles{fsUnderline}),
             Property("TrackCursor", &TXPHotTrack::TrackCursor, &TXPHotTrack::SetTrackCursor).Default(false),
             Property("HotCursor", &TXPHotTrack::HotCursor, &TXPHotTrack::SetHotCursor)
                 .As(TypeInfoTCursor())
                 .Default(crHandPoint))

QW_PUBLISHED(
    TXPCustomLabel, "XPLabels",
    Property("EllipsisPosition", &TXPCustomLabel::EllipsisPosition, &TXPCustomLabel::SetEllipsisPosition)
        .Default(epNone)
        .Unpublished(),
    Property("Glyph", &TXPCustomLabel::Glyph, &TXPCustomLabel::SetGlyph).Unpublished(),
    Property("GlyphLayout", &TXPCustomLabel::GlyphLayout, &TXPCustomLabel::SetGlyphLayout)
        .Default(xglLeft)
        .Unpublished(),
    Property("HotTrack", &TXPCustomLabel::HotTrack, &TXPCustomLabel::SetHotTrack).Unpublished(),
    Property("LinkAddress", &TXPCustomLabel::LinkAddress, &TXPCustomLabel::SetLinkAddress).Unpublished(),
    Property("LinkStyle", &TXPCustomLabel::LinkStyle, &TXPCustomLabel::SetLinkStyle).Default(xlsCustom).Unpublished(),
    Property("Orientation", &TXPCustomLabel::Orientation, &TXPCustomLabel::SetOrientation)
        .Default(xtoDefault)
        .Unpublished(),
    Property("SmoothDraw", &TXPCustomLabel::SmoothDraw, &TXPCustomLabel::SetSmoothDraw).Default(false).Unpublished(),
    Property("SunkenDisabled", &TXPCustomLabel::SunkenDisabled, &TXPCustomLabel::SetSunkenDisabled)
        .Default(true)
        .Unpublished(),
    Property("UnicodeText", &TXPCustomLabel::UnicodeText, &TXPCustomLabel::SetUnicodeText).Unpublished(),
    Message(CM_MOUSEENTER, &TXPCustomLabel::CMMouseEnter), Message(CM_MOUSELEAVE, &TXPCustomLabel::CMMouseLeave),
    Message(CM_FONTCHANGED, &TXPCustomLabel::CMFontChanged),
    Message(CM_PARENTFONTCHANGED, &TXPCustomLabel::CMParentFontChanged),
    Message(CM_CURSORCHANGED, &TXPCustomLabel::CMCursorChanged),
    Message(CM_ENABLEDCHANGED, &TXPCustomLabel::CMEnabledChanged),
    Message(CM_TEXTCHANGED, &TXPCustomLabel::CMTextChanged))

QW_PUBLISHED(TXPLabel, "XPLabels", Property("Action"), Property("Align"), Property("Alignment"), Property("Anchors"),
             Property("AutoSize").Default(true), Property("Caption"), Property("Color"), Property("Constraints"),
             Property("DragCursor"), Property("DragMode"), Property("EllipsisPosition"), Property("Enabled"),
             Property("FocusControl"), Property("Font"), Property("Glyph"), Property("GlyphLayout"),
             Property("HotTrack"), Property("Layout"), Property("LinkAddress"), Property("LinkStyle"),
             Property("Orientation"), Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowAccelChar"), Property("ShowHint"), Property("SmoothDraw"),
             Property("SunkenDisabled"), Property("Transparent").Default(true), Property("UnicodeText"),
             Property("Visible"), Property("WordWrap"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"),
             Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"),
             Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag"))

bool IsWebAddress(std::string_view Link) {
  // The scheme is compared without regard to case, and something must follow it, so a bare scheme
  // fails. White space or a quote anywhere in the link rejects it, and so does any other scheme or
  // a file path.
  for (std::string_view Scheme : {"http://", "https://"})
    if (Link.size() > Scheme.size() && SameText(Link.substr(0, Scheme.size()), Scheme))
      return Link.find_first_of(" \t\r\n\"'") == std::string_view::npos;
  return false;
}

// ---- TXPHotTrack

void TXPHotTrack::Assign(TPersistent* Source) {
  // Copies the fields directly, without telling an owner; SetHotTrack repaints the label itself. A
  // source of another class is left to the inherited Assign.
  if (auto* S = dynamic_cast<TXPHotTrack*>(Source)) {
    FTrackFontColor = S->FTrackFontColor;
    FHotFontColor = S->FHotFontColor;
    FTrackFontStyle = S->FTrackFontStyle;
    FHotFontStyle = S->FHotFontStyle;
    FTrackCursor = S->FTrackCursor;
    FHotCursor = S->FHotCursor;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TXPCustomLabel

TXPCustomLabel::TXPCustomLabel(TComponent* AOwner)
    : TCustomLabel(AOwner),
      FGlyph(std::make_unique<TBitmap>()),
      FDisabledGlyph(std::make_unique<TBitmap>()),
      FHotTrack(std::make_unique<TXPHotTrack>()) {
  FDisabledGlyph->SetPixelFormat(pf32bit);
  // The first record of the normal look, so that CMMouseLeave has something to restore even if the
  // font and cursor never change.
  FNormalFontColor = Font()->Color();
  FNormalFontStyle = Font()->Style();
  FNormalParentFont = ParentFont();
  FNormalCursor = Cursor();
  FControlStyle.Include(csDisplayDragImage);
  SetTransparent(true);
}

TXPCustomLabel::~TXPCustomLabel() = default;

void TXPCustomLabel::Changed() {
  AdjustBounds();
  // Still needed after AdjustBounds, which returns at once for a label that is not auto-sized and
  // may find the size unchanged.
  Invalidate();
}

void TXPCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  if (FEllipsisPosition == Value) return;
  FEllipsisPosition = Value;
  Invalidate();
}

void TXPCustomLabel::SetGlyph(TBitmap* Value) {
  FGlyph->Assign(Value);
  // The disabled glyph is a converted copy, so it has to be made again whenever the glyph is
  // replaced.
  UpdateDisabledGlyph();
  Changed();
}

void TXPCustomLabel::SetGlyphLayout(TXPGlyphLayout Value) {
  if (FGlyphLayout == Value) return;
  FGlyphLayout = Value;
  Changed();
}

void TXPCustomLabel::SetHotTrack(TXPHotTrack* Value) {
  // Copies the settings; the label keeps its own object and the caller keeps the one passed in.
  FHotTrack->Assign(Value);
  Invalidate();
}

void TXPCustomLabel::SetOrientation(TXPTextOrientation Value) {
  if (FOrientation == Value) return;
  // Between horizontal and vertical the label turns: width and height change places.
  if ((FOrientation == xtoDefault) != (Value == xtoDefault)) SetBounds(Left(), Top(), Height(), Width());
  FOrientation = Value;
  Changed();
}

void TXPCustomLabel::SetSmoothDraw(bool Value) {
  if (FSmoothDraw == Value) return;
  FSmoothDraw = Value;
  Changed();
}

void TXPCustomLabel::SetSunkenDisabled(bool Value) {
  if (FSunkenDisabled == Value) return;
  FSunkenDisabled = Value;
  Changed();
}

void TXPCustomLabel::SetUnicodeText(const WideString& Value) {
  if (FUnicodeText == Value) return;
  FUnicodeText = Value;
  AdjustBounds();
  // Setting the caption sends CM_TEXTCHANGED, whose handler would otherwise decode the caption
  // back into FUnicodeText. The scope exit clears the flag even if SetCaption throws.
  FSettingUnicodeText = true;
  TScopeExit Clear([&] { FSettingUnicodeText = false; });
  SetCaption(WideToUtf8(Value));
  Invalidate();
}

void TXPCustomLabel::SetWordWrap(bool Value) {
  TCustomLabel::SetWordWrap(Value);
  // Wrapping changes the flags the text is measured with, so an auto-sized label needs a new size.
  AdjustBounds();
}

void TXPCustomLabel::SetAutoSize(bool Value) {
  TCustomLabel::SetAutoSize(Value);
  AdjustBounds();
}

void TXPCustomLabel::UpdateDisabledGlyph() {
  // Starts from a fresh copy of the glyph each time, so that repeated calls do not grey an image
  // that is grey already.
  FDisabledGlyph->Assign(FGlyph.get());
  // Assign can bring in the glyph's own pixel format, so the 32-bit format is set again before the
  // conversion.
  FDisabledGlyph->SetPixelFormat(pf32bit);
  if (FDisabledGlyph->Empty()) return;
  if (FSunkenDisabled) GrayscaleBitmap(FDisabledGlyph.get());
  else LightenBitmap(FDisabledGlyph.get());
}

// Acts on the link according to LinkStyle; an empty address does nothing. The two navigate styles
// depend on hooks from the host and do nothing when the hook is not set.
void TXPCustomLabel::FollowLink() {
  if (FLinkAddress.empty()) return;
  switch (FLinkStyle) {
    case xlsCustom: OnClick(this); break;
    case xlsNavigate:
      if (auto Navigate = RtlHooks().Navigate) Navigate(FLinkAddress);
      break;
    case xlsNavigateInNewWindow:
      if (auto Navigate = RtlHooks().NavigateInNewWindow) Navigate(FLinkAddress);
      break;
    case xlsOpenExternally:
      // Only web addresses reach the system's opener: anything else could name a program.
      if (IsWebAddress(FLinkAddress)) ShellExecute("", FLinkAddress, "", "", SW_SHOW);
      else
        MessageDlg("The link \"" + FLinkAddress + "\" is not a web address and was not opened.", mtError,
                   TMsgDlgButtons{mbOK}, 0);
      break;
  }
}

void TXPCustomLabel::Click() {
  TCustomLabel::Click();
  // The inherited Click has already raised OnClick, and for xlsCustom FollowLink would raise it a
  // second time. As the address is read only now, an OnClick handler can still change it.
  if (FLinkStyle != xlsCustom) FollowLink();
}

void TXPCustomLabel::Loaded() {
  // Has to come first: it ends the loading state, and AdjustBounds does nothing while that state
  // is set.
  TCustomLabel::Loaded();
  UpdateDisabledGlyph();
  AdjustBounds();
}

void TXPCustomLabel::ActionChange(TObject* Sender, bool CheckDefaults) {
  TCustomLabel::ActionChange(Sender, CheckDefaults);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) {
    TCustomImageList* Images = A->ActionList() ? A->ActionList()->Images() : nullptr;
    // An action without an image list, or with an index outside it, leaves the present glyph as it
    // is.
    if (Images && A->ImageIndex() >= 0 && A->ImageIndex() < Images->Count()) {
      FGlyph->SetSize(Images->Width(), Images->Height());
      // The fill becomes the transparent colour, because DoDrawText takes that from the glyph's
      // bottom left pixel. An image that covers this pixel would have its own colour there treated
      // as transparent instead.
      FGlyph->Canvas()->Brush()->SetColor(clFuchsia);
      FGlyph->Canvas()->FillRect({0, 0, Images->Width(), Images->Height()});
      Images->Draw(FGlyph->Canvas(), 0, 0, A->ImageIndex());
      UpdateDisabledGlyph();
    }
  }
  Invalidate();
}

void TXPCustomLabel::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  if (!Enabled()) return;
  // The changes below send font and cursor messages back to this label. With the flag set, their
  // handlers do not record the hot look as the normal one.
  FInHotTrack = true;
  TScopeExit Clear([&] { FInHotTrack = false; });
  if (FHotTrack->TrackFontColor()) Font()->SetColor(FHotTrack->HotFontColor());
  if (FHotTrack->TrackFontStyle()) Font()->SetStyle(FHotTrack->HotFontStyle());
  if (FHotTrack->TrackCursor()) SetCursor(FHotTrack->HotCursor());
}

// Enabled is not tested here, unlike on entering, so a label that was disabled while hot still
// gets its normal look back.
void TXPCustomLabel::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  FInHotTrack = true;
  TScopeExit Clear([&] { FInHotTrack = false; });
  if (FHotTrack->TrackFontColor()) Font()->SetColor(FNormalFontColor);
  if (FHotTrack->TrackFontStyle()) Font()->SetStyle(FNormalFontStyle);
  // Comes after the colour and style, because setting those gives the label a font of its own and
  // switches ParentFont off.
  if (FHotTrack->TrackFontColor() || FHotTrack->TrackFontStyle()) SetParentFont(FNormalParentFont);
  if (FHotTrack->TrackCursor()) SetCursor(FNormalCursor);
}

void TXPCustomLabel::CMFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  // A font change from outside, not from hot tracking, sets the new look to return to.
  if (!FInHotTrack) {
    FNormalFontColor = Font()->Color();
    FNormalFontStyle = Font()->Style();
    // A font of its own no longer follows the parent's; leaving must not bring that back.
    FNormalParentFont = ParentFont();
  }
  AdjustBounds();
}

void TXPCustomLabel::CMParentFontChanged(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  // Switching ParentFont during hot tracking is only a side effect and must not replace the
  // recorded setting.
  if (!FInHotTrack) FNormalParentFont = ParentFont();
  AdjustBounds();
}

void TXPCustomLabel::CMCursorChanged(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  // The hot cursor is left out for the same reason; any other new cursor becomes the one to
  // restore.
  if (!FInHotTrack) FNormalCursor = Cursor();
}

void TXPCustomLabel::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  AdjustBounds();
}

void TXPCustomLabel::CMTextChanged(TMessage& Message) {
  // A caption set directly is decoded here, before the inherited handler runs, so whatever reacts
  // to the message already finds the new text.
  if (!FSettingUnicodeText) FUnicodeText = Utf8ToWide(Caption());
  InheritedMessage(TXPCustomLabel::StaticClass(), &Message);
  AdjustBounds();
}

// Fits an auto-sized label to its measured content. It does nothing while the label is being
// loaded, when its properties are still incomplete; Loaded makes up for that.
void TXPCustomLabel::AdjustBounds() {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize()) return;
  TRect R = ClientRect();
  // The label has no window of its own, so the text is measured on the screen's DC, which works
  // without a parent too.
  HDC DC = GetDC(0);
  Canvas()->SetHandle(DC);
  // The canvas lets go of the DC before it is released, and both steps happen even if measuring
  // throws.
  TScopeExit Release([&] {
    Canvas()->SetHandle(0);
    ReleaseDC(0, DC);
  });
  DoDrawText(R, true);
  Integer X = Left();
  // Keeps the right edge in place: a label at 50 that shrinks from 100 to 80 wide moves to 70, and
  // its right edge stays at 150.
  if (Alignment() == taRightJustify) X += Width() - R.Width();
  SetBounds(X, Top(), R.Width(), R.Height());
}

// With Calc set, nothing is drawn and Rect comes back with the size needed. Otherwise Rect is
// reset to the client area and the glyph and text are painted. Both ways use the same flags, so
// that the measured text matches the painted one.
void TXPCustomLabel::DoDrawText(TRect& Rect, bool Calc) {
  TColor Color = Font()->Color();
  TXPDrawCaptionFlags Flags;
  if (!Enabled()) {
    if (FSunkenDisabled) Flags.Include(dcfSunkenDisabled);
    else Color = clBtnFace;
  }
  if (WordWrap()) Flags.Include(dcfMultiline);
  if (!ShowAccelChar()) Flags.Include(dcfNoPrefix);
  if (FSmoothDraw) Flags.Include(dcfSmoothText);
  // Both vertical directions set dcfVertical; the clockwise one adds its own flag to it.
  if (FOrientation != xtoDefault) Flags.Include(dcfVertical);
  if (FOrientation == xtoVerticalClockwise) Flags.Include(dcfVertClockwise);
  const bool Vertical = FOrientation != xtoDefault;
  Canvas()->SetFont(Font());
  if (Calc) {
    TPoint Size;
    MeasureCaption(Canvas(), Rect, FUnicodeText, Font(), Flags, FEllipsisPosition, Size);
    if (!FGlyph->Empty()) {
      Integer G = FGlyph->Width() + 3;
      if (Vertical) {
        Size.Y += G;
        Size.X = std::max(Size.X, FGlyph->Width());
      } else {
        // In a horizontal label the glyph adds its width and a 3-pixel gap, and the larger height
        // counts. A 16 x 16 glyph beside text of 60 x 13 needs 79 x 16.
        Size.X += G;
        Size.Y = std::max(Size.Y, FGlyph->Height());
      }
    }
    Rect = Bounds(Rect.Left, Rect.Top, Size.X, Size.Y);
    return;
  }
  Rect = ClientRect();
  TRect TextRect = Rect;
  if (!FGlyph->Empty()) {
    TBitmap* Image = Enabled() ? FGlyph.get() : FDisabledGlyph.get();
    const Integer W = Image->Width(), H = Image->Height(), GW = W + 3, GH = H + 3;
    TPoint At;
    // The layout follows the reading direction, so xglLeft means the start of the text: the left
    // end, the bottom for xtoVertical, the top for xtoVerticalClockwise. The text gives up the
    // glyph's size plus 3 pixels on that side, so beside a 16-pixel glyph horizontal text starts
    // at 19.
    if (FGlyphLayout == xglLeft) {
      switch (FOrientation) {
        case xtoDefault: At = {Rect.Left, Rect.Top}, TextRect.Left += GW; break;
        case xtoVertical: At = {Rect.Left, Rect.Bottom - H}, TextRect.Bottom -= GH; break;
        case xtoVerticalClockwise: At = {Rect.Right - W, Rect.Top}, TextRect.Top += GH; break;
      }
    } else {
      switch (FOrientation) {
        case xtoDefault: At = {Rect.Right - W, Rect.Top}, TextRect.Right -= GW; break;
        case xtoVertical: At = {Rect.Left, Rect.Top}, TextRect.Top += GH; break;
        case xtoVerticalClockwise: At = {Rect.Right - W, Rect.Bottom - H}, TextRect.Bottom -= GH; break;
      }
    }
    // The colour of the bottom left pixel is the one left out, so a glyph needs its background
    // colour in that corner.
    TransparentBlit(Canvas()->Handle(), At.X, At.Y, W, H, Image->Canvas()->Handle(), 0, 0,
                    Image->Canvas()->Pixels(0, H - 1));
  }
  DrawCaption(Canvas(), TextRect, FUnicodeText, Font(), Color, Alignment(), Layout(), Flags, FEllipsisPosition);
}

void TXPCustomLabel::Paint() {
  TRect R = ClientRect();
  // A transparent label skips the fill and draws over whatever is already beneath it.
  if (!Transparent()) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(R);
  }
  DoDrawText(R, false);
}

// Registering the class lets a form stream create the label from its class name.
void Initialize_XPLabels() { RegisterClasses({TXPLabel::StaticClass()}); }

}  // namespace qw
