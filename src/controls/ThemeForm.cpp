/*
 * Gives a form a skinned window frame: one shared look object paints the parts from skin images,
 * and a component hooked into the form's window procedure decides when and where. Messages reach
 * that component first and go to its handlers, which call DefaultHandler where the form's own
 * processing is still wanted. Layout is worked out anew from the look's metrics and the window
 * size on each call, so painting and hit testing use the same rectangles. The mouse handlers share
 * the hot, pressed and captured button fields; the sizing handlers share the last window size and
 * a flag for a stale region.
 */
#include "controls/ThemeForm.h"

#include <optional>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "host-contract/Hooks.h"
#include "server/ModuleForms.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Graphics.h"
#include "controls/Skins.h"
#include "controls/Utils.h"
#include "ui/ImgList.h"

namespace qw {

QW_CLASS_IMPL(TFormThemeData, "XPThemeForm")
QW_CLASS_IMPL(TFormThemeData_WinXP, "XPThemeForm")

QW_PUBLISHED(TThemeForm, "XPThemeForm", Message(WM_CREATE, &TThemeForm::WMCreate),
             Message(WM_NCCALCSIZE, &TThemeForm::WMNCCalcSize),
             Message(WM_WINDOWPOSCHANGING, &TThemeForm::WMWindowPosChanging),
             Message(WM_NCPAINT, &TThemeForm::WMNCPaint), Message(WM_NCACTIVATE, &TThemeForm::WMNCActivate),
             Message(WM_GETMINMAXINFO, &TThemeForm::WMGetMinMaxInfo), Message(WM_NCHITTEST, &TThemeForm::WMNCHitTest),
             Message(WM_NCMOUSEMOVE, &TThemeForm::WMNCMouseMove), Message(WM_NCMOUSELEAVE, &TThemeForm::WMNCMouseLeave),
             Message(WM_NCLBUTTONDOWN, &TThemeForm::WMNCLButtonDown), Message(WM_MOUSEMOVE, &TThemeForm::WMMouseMove),
             Message(WM_LBUTTONUP, &TThemeForm::WMLButtonUp), Message(WM_CAPTURECHANGED, &TThemeForm::WMCaptureChanged))

namespace {

constexpr WPARAM SC_CONTEXTHELP = 0xF180;

std::unique_ptr<TFormThemeData_WinXP> GInstance;

// The halves are read as signed, because a screen left of or above the primary one has negative
// coordinates: a low word of 0xFFF6 is -10, not 65526.
TPoint LParamPoint(LPARAM L) { return {SmallInt(L & 0xFFFF), SmallInt((L >> 16) & 0xFFFF)}; }

/// A frame piece: the active or inactive half of Image drawn nine-part into R.
void DrawHalf(TAlphaImage* Image, const TRect& Inner, const TRect& R, HDC DC, bool Active) {
  // The active picture is stacked above the inactive one, so an image 60 high gives rows 0 to 29
  // when active and 30 to 59 when not.
  const Integer H = Image->Height() / 2;
  DrawSkinBitmap(R, Inner, Bounds(0, Active ? 0 : H, Image->Width(), H), DC, Image->Handle(), false);
}

}  // namespace

// ---- TFormThemeData_WinXP

TFormThemeData_WinXP::TFormThemeData_WinXP() : FCaptionFont(std::make_unique<TFont>()) {
  FFrameBottom = XPSkinImage("FRAMEBOTTOM");
  FCaptionButton = XPSkinImage("CAPTIONBUTTON");
  FFrameCaption = XPSkinImage("FRAMECAPTION");
  FCloseButton = XPSkinImage("CLOSEBUTTON");
  FCloseGlyph = XPSkinImage("CLOSEBUTTONGLYPH");
  FHelpGlyph = XPSkinImage("HELPBUTTONGLYPH");
  FFrameLeft = XPSkinImage("FRAMELEFT");
  FMaxGlyph = XPSkinImage("MAXBUTTONGLYPH");
  FMinGlyph = XPSkinImage("MINBUTTONGLYPH");
  FRestoreGlyph = XPSkinImage("RESTOREBUTTONGLYPH");
  FFrameRight = XPSkinImage("FRAMERIGHT");
  FFrameWidth = 4;
  FSystemCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  FCaptionFont->SetName("Trebuchet MS");
  // A negative height asks for the size of the characters without their internal leading, so the
  // real line height has to be measured below.
  FCaptionFont->SetHeight(-13);
  TFontStyles Bold;
  Bold.Include(fsBold);
  FCaptionFont->SetStyle(Bold);
  FCaptionFontHeight = ScreenTextMetrics(FCaptionFont->Handle()).tmHeight;
  // With a measured font height of 18 the bar is 18 + 3 * 4 = 30 pixels high; the frame's layout
  // examples below use these numbers.
  FCaptionHeight = FCaptionFontHeight + 3 * FFrameWidth;
}

TFormThemeData_WinXP::~TFormThemeData_WinXP() = default;  // the images belong to the skin cache

TFormThemeData_WinXP* TFormThemeData_WinXP::ThemeInstance() {
  if (!GInstance) GInstance = std::make_unique<TFormThemeData_WinXP>();
  return GInstance.get();
}

// Themed forms keep the instance as a plain pointer, so this may run only when none of them will
// paint or take messages again. A later ThemeInstance call would build a new one.
void TFormThemeData_WinXP::FreeInstance() { GInstance.reset(); }

Integer TFormThemeData_WinXP::GetMetric(Integer Index) {
  switch (Index) {
    case 0: return FFrameWidth;
    case 1: return FCaptionHeight;
    case 2: return FCaptionFontHeight;
    case 3: return 2;
    case 4: return 6;
    case 5: return 6;
    case 6: return 3;
    case 7: return 16;
    case 8: return 8;
    case 9: return 4;
    case 10: return 2;
    default: return 0;
  }
}

void TFormThemeData_WinXP::DrawCaptionBar(const TRect& R, HDC DC, bool Active) {
  DrawHalf(FFrameCaption, {27, 9, 31, 13}, R, DC, Active);
}
void TFormThemeData_WinXP::DrawBottomFrame(const TRect& R, HDC DC, bool Active) {
  DrawHalf(FFrameBottom, {4, 1, 45, 4}, R, DC, Active);
}
void TFormThemeData_WinXP::DrawLeftFrame(const TRect& R, HDC DC, bool Active) {
  DrawHalf(FFrameLeft, {1, 0, 4, 31}, R, DC, Active);
}
void TFormThemeData_WinXP::DrawRightFrame(const TRect& R, HDC DC, bool Active) {
  DrawHalf(FFrameRight, {1, 0, 4, 31}, R, DC, Active);
}

void TFormThemeData_WinXP::DrawButton(TAlphaImage* Face, TAlphaImage* Glyph, const TRect& R, HDC DC, Integer State,
                                      bool Active) {
  // Each strip holds eight cells from top to bottom, four states for an active window and then
  // four for an inactive one. Pressed (2) in an inactive window is cell 6, at row 126 of the face
  // and row 78 of the glyph.
  const Integer Cell = (Active ? 0 : 4) + State;
  DrawSkinBitmap(R, {4, 4, 17, 17}, Bounds(0, 21 * Cell, 21, 21), DC, Face->Handle(), true);
  HDC Mem = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(Mem, Glyph->Handle());
  TRect G = R;
  // Four pixels off each side turn a 21-pixel button into 13, the glyph's own size, so at that
  // size the glyph is not scaled.
  G.Inflate(-4, -4);
  AlphaStretchBlt(DC, G.Left, G.Top, G.Width(), G.Height(), Mem, 0, 13 * Cell, 13, 13, SRCCOPY);
  // The glyph's bitmap outlives this call and is used again, and a bitmap can be selected into
  // only one DC at a time, so it is taken out before the DC goes.
  SelectObject(Mem, Old);
  DeleteDC(Mem);
}

void TFormThemeData_WinXP::DrawCloseButton(const TRect& R, HDC DC, Integer State, bool Active) {
  DrawButton(FCloseButton, FCloseGlyph, R, DC, State, Active);
}
void TFormThemeData_WinXP::DrawHelpButton(const TRect& R, HDC DC, Integer State, bool Active) {
  DrawButton(FCaptionButton, FHelpGlyph, R, DC, State, Active);
}
void TFormThemeData_WinXP::DrawMaxButton(const TRect& R, HDC DC, Integer State, bool Active) {
  DrawButton(FCaptionButton, FMaxGlyph, R, DC, State, Active);
}
void TFormThemeData_WinXP::DrawMinButton(const TRect& R, HDC DC, Integer State, bool Active) {
  DrawButton(FCaptionButton, FMinGlyph, R, DC, State, Active);
}
void TFormThemeData_WinXP::DrawRestoreButton(const TRect& R, HDC DC, Integer State, bool Active) {
  DrawButton(FCaptionButton, FRestoreGlyph, R, DC, State, Active);
}

void TFormThemeData_WinXP::DrawIcon(const TRect& R, HDC DC, TIcon* Icon, bool) {
  if (!Icon || Icon->Empty()) return;
  // The list's cells take the size of R, and the list lives only for this call.
  TCustomImageList List(nullptr, R.Width(), R.Height());
  List.AddIcon(Icon);
  List.Draw(DC, R.Left, R.Top, 0);
}

void TFormThemeData_WinXP::DrawCaptionText(const TRect& R, HDC DC, const AnsiString& Text, bool) {
  TDCSaver Saver(DC);
  SelectObject(DC, FCaptionFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  const UINT Flags = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  TRect Shadow = R;
  // The shadow lies one pixel right and down and is drawn first, so the white text covers it where
  // they overlap.
  Shadow.Offset(1, 1);
  SetTextColor(DC, 0x83180A);
  DrawText(DC, Text.data(), Integer(Text.size()), &Shadow, Flags);
  TRect Face = R;
  SetTextColor(DC, ColorToRGB(clWhite));
  DrawText(DC, Text.data(), Integer(Text.size()), &Face, Flags);
}

// The caller owns the region returned. Each of the top five rows loses cCut[Y] pixels at both
// ends: at a width of 200, row 0 keeps 5 to 194 and row 4 keeps 1 to 198.
HRGN TFormThemeData_WinXP::CreateFrameRegion(Integer Width, Integer Height) {
  HRGN Rgn = CreateRectRgn(0, 0, Width, Height);
  static constexpr Integer cCut[] = {5, 3, 2, 1, 1};  // pixels left out of the top rows at each corner
  for (Integer Y = 0; Y < 5; ++Y) {
    HRGN Left = CreateRectRgn(0, Y, cCut[Y], Y + 1), Right = CreateRectRgn(Width - cCut[Y], Y, Width, Y + 1);
    CombineRgn(Rgn, Rgn, Left, RGN_DIFF);
    CombineRgn(Rgn, Rgn, Right, RGN_DIFF);
    DeleteObject(Left);
    DeleteObject(Right);
  }
  return Rgn;
}

// ---- TThemeForm

TThemeForm::TThemeForm(TCustomForm* AForm, TFormThemeData* AThemeData)
    : TComponent(AForm), FForm(AForm), FThemeData(AThemeData) {
  // The old procedure must be saved before the new one is set, since DefaultHandler ends in it;
  // the other way round it would call itself without end.
  FSavedWndProc = AForm->WindowProc();
  AForm->SetWindowProc([this](TMessage& M) { WndProc(M); });
  // A window that already exists is made again so that its WM_CREATE and first size calculation
  // pass through the handlers here.
  if (AForm->HandleAllocated()) AForm->RecreateWnd();
  const Integer CH = FThemeData->GetMetric(1), FW = FThemeData->GetMetric(0);
  // The skinned bar takes in the top border, so both the system caption and one frame width come
  // off. A height of 300 with a system caption of 22 becomes 30 + 300 - 22 - 4 = 304.
  AForm->SetHeight(CH + AForm->Height() - FThemeData->GetSystemCaptionHeight() - FW);
  AForm->SetColor(FThemeData->GetFormColor());
}

TThemeForm::~TThemeForm() {
  // A form being destroyed frees its components after its own parts are gone.
  if (!FForm->ComponentState().Contains(csDestroying)) FForm->SetWindowProc(FSavedWndProc);
}

// Dispatch finds the handler published for the message; a message without one ends in
// DefaultHandler.
void TThemeForm::WndProc(TMessage& Message) { Dispatch(&Message); }

// Runs the procedure the form had before. A handler that does not call this keeps the message from
// the form and from the system's default processing.
void TThemeForm::DefaultHandler(void* Message) { FSavedWndProc(*static_cast<TMessage*>(Message)); }

// The window's real size counts once there is a handle; before that, or if the query fails, the
// form's own property stands in.
Integer TThemeForm::WindowWidth() {
  TRect R;
  return FForm->HandleAllocated() && GetWindowRect(FForm->Handle(), &R) ? R.Width() : FForm->Width();
}

Integer TThemeForm::WindowHeight() {
  TRect R;
  return FForm->HandleAllocated() && GetWindowRect(FForm->Handle(), &R) ? R.Height() : FForm->Height();
}

// The origin is the corner of the whole window, not of the client area, which matches the window
// DC used for painting. The form must have a handle.
TPoint TThemeForm::ToWindow(TPoint Screen) {
  TRect R;
  GetWindowRect(FForm->Handle(), &R);
  return {Screen.X - R.Left, Screen.Y - R.Top};
}

void TThemeForm::SetRegion(Integer Width, Integer Height, bool Redraw) {
  if (!FForm->HandleAllocated()) return;
  // The system owns the region once SetWindowRgn succeeds, so it must not be deleted or used again
  // here.
  SetWindowRgn(FForm->Handle(), FThemeData->CreateFrameRegion(Width, Height), Redraw);
}

// ---- Geometry

bool TThemeForm::ShowsIcon() { return FForm->BorderIcons().Contains(biSystemMenu) && FForm->BorderStyle() != bsDialog; }
bool TThemeForm::ShowsClose() { return FForm->BorderIcons().Contains(biSystemMenu); }
bool TThemeForm::ShowsHelp() {
  const TBorderIcons I = FForm->BorderIcons();
  if (!I.Contains(biSystemMenu) || !I.Contains(biHelp)) return false;
  // A minimize or maximize icon rules the help button out, except on a bsDialog form, which shows
  // neither of those buttons.
  return !((I.Contains(biMinimize) || I.Contains(biMaximize)) && FForm->BorderStyle() != bsDialog);
}
bool TThemeForm::ShowsMinimize() {
  const TBorderIcons I = FForm->BorderIcons();
  const TFormBorderStyle S = FForm->BorderStyle();
  // Either icon is enough to show both buttons; ButtonState then reports the one without its icon
  // as disabled.
  return (S == bsSingle || S == bsSizeable) && I.Contains(biSystemMenu) &&
         (I.Contains(biMinimize) || I.Contains(biMaximize));
}
bool TThemeForm::ShowsMaximize() { return ShowsMinimize(); }

TRect TThemeForm::ButtonRect(Integer Button) {
  // The 9 is the margin of 6 above a button plus 3 below it, so a 30-pixel bar gives buttons of
  // 21. In a window 300 wide, close starts at 273, maximize at 250 and minimize at 227, with gaps
  // of 2.
  const Integer W = WindowWidth(), B = FThemeData->GetMetric(1) - 9;
  switch (Button) {
    case tfbClose: return ShowsClose() ? Bounds(W - 6 - B, 6, B, B) : TRect{};
    case tfbMaximize: return ShowsMaximize() ? Bounds(W - 6 - 2 * B - 2, 6, B, B) : TRect{};
    case tfbMinimize: return ShowsMinimize() ? Bounds(W - 6 - 3 * B - 4, 6, B, B) : TRect{};
    case tfbHelp: {
      if (!ShowsHelp()) return {};
      Integer L = W - 6 - 2 * B - 2;
      if (ShowsMaximize()) L -= B + 2;
      if (ShowsMinimize()) L -= B + 2;
      return Bounds(L, 6, B, B);
    }
    default: return {};
  }
}

TRect TThemeForm::IconRect() {
  // The icon is centred in what the top border leaves of the bar: (4 + 30 - 16) / 2 puts it at row
  // 9, in column 6.
  const Integer FW = FThemeData->GetMetric(0), CH = FThemeData->GetMetric(1);
  return Bounds(FW + 2, (FW + CH - 16) / 2, 16, 16);
}

TRect TThemeForm::CaptionTextRect() {
  const Integer FW = FThemeData->GetMetric(0), CH = FThemeData->GetMetric(1), FH = FThemeData->GetMetric(2);
  // The text is centred below the top border in the same way: 4 + (30 - 18 - 4) / 2 = 8.
  const Integer Top = FW + (CH - FH - FW) / 2;
  const Integer W = WindowWidth();
  if (!ShowsIcon()) return {8, Top, W - 8, Top + FH};
  Integer Right = W;
  // The order runs from the left, so the first button shown is where the text must end. Maximize
  // can be left out because it is shown only together with minimize.
  for (Integer B : {tfbHelp, tfbMinimize, tfbClose})
    if (const TRect R = ButtonRect(B); !R.IsEmpty()) {
      Right = R.Left;
      break;
    }
  return {IconRect().Right + 4, Top, Right - 4, Top + FH};
}

// Hidden buttons have empty rectangles and are passed over, but disabled ones are found. A press
// on a disabled button is therefore captured and does not start dragging the window.
Integer TThemeForm::ButtonAt(TPoint P) {
  for (Integer B : {tfbHelp, tfbMaximize, tfbMinimize, tfbClose}) {
    const TRect R = ButtonRect(B);
    if (!R.IsEmpty() && P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) return B;
  }
  return tfbNone;
}

// Disabled is tested first, so a greyed button does not change its look under the pointer or when
// pressed.
Integer TThemeForm::ButtonState(Integer Button) {
  const TBorderIcons I = FForm->BorderIcons();
  if (Button == tfbMinimize && !I.Contains(biMinimize)) return tfsDisabled;
  if (Button == tfbMaximize && !I.Contains(biMaximize)) return tfsDisabled;
  if (FPressedButton == Button) return tfsPressed;
  if (FHotButton == Button) return tfsHot;
  return tfsNormal;
}

// ---- Painting

void TThemeForm::PaintCaptionBar(HDC DC, bool Active) {
  const Integer W = WindowWidth(), CH = FThemeData->GetMetric(1);
  if (W <= 0 || CH <= 0) return;
  // The bar is put together off screen and copied in one step, so its layers do not flicker when a
  // hot or pressed button repaints it.
  xp::TPixelDC Buffer(W, CH);
  HDC B = Buffer.DC();
  FThemeData->DrawCaptionBar({0, 0, W, CH}, B, Active);
  if (ShowsIcon()) {
    TIcon* Icon = FForm->Icon();
    if ((!Icon || Icon->Empty()) && Application) Icon = Application->Icon();
    FThemeData->DrawIcon(IconRect(), B, Icon, Active);
  }
  if (ShowsClose()) FThemeData->DrawCloseButton(ButtonRect(tfbClose), B, ButtonState(tfbClose), Active);
  if (ShowsMaximize()) {
    // WMLButtonUp makes the same IsZoomed test to choose between restore and maximize, so the
    // picture and the command agree.
    if (FForm->HandleAllocated() && IsZoomed(FForm->Handle()))
      FThemeData->DrawRestoreButton(ButtonRect(tfbMaximize), B, ButtonState(tfbMaximize), Active);
    else FThemeData->DrawMaxButton(ButtonRect(tfbMaximize), B, ButtonState(tfbMaximize), Active);
  }
  if (ShowsMinimize()) FThemeData->DrawMinButton(ButtonRect(tfbMinimize), B, ButtonState(tfbMinimize), Active);
  if (ShowsHelp()) FThemeData->DrawHelpButton(ButtonRect(tfbHelp), B, ButtonState(tfbHelp), Active);
  FThemeData->DrawCaptionText(CaptionTextRect(), B, FForm->Caption(), Active);
  BitBlt(DC, 0, 0, W, CH, B, 0, 0, SRCCOPY);
}

void TThemeForm::PaintFrame(bool Active) {
  if (!FForm->HandleAllocated()) return;
  HDC DC = XPGetWindowDC(FForm->Handle());
  TScopeExit Release([&] { XPReleaseWindowDC(FForm->Handle(), DC); });
  PaintCaptionBar(DC, Active);
  const Integer W = WindowWidth(), H = WindowHeight();
  const Integer CH = FThemeData->GetMetric(1), FW = FThemeData->GetMetric(0);
  // The side pieces fill only the height between the bar and the bottom piece, which takes both
  // lower corners: in a window 200 high they are 200 - 30 - 4 = 166 high.
  FThemeData->DrawLeftFrame(Bounds(0, CH, FW, H - CH - FW), DC, Active);
  FThemeData->DrawBottomFrame(Bounds(0, H - FW, W, FW), DC, Active);
  FThemeData->DrawRightFrame(Bounds(W - FW, CH, FW, H - CH - FW), DC, Active);
  const Integer BW = FForm->BorderWidth();
  if (BW > 0) {
    TDCSaver Saver(DC);
    const TRect Client{FW, CH, W - FW, H - FW};
    // Cutting out the inner rectangle leaves a band BW wide for the fill, so the client area is
    // not painted over. The saver ends the clipping before the DC is released.
    ExcludeClipRect(DC, Client.Left + BW, Client.Top + BW, Client.Right - BW, Client.Bottom - BW);
    FillRect(DC, Client, FForm->Brush()->Handle());
  }
}

void TThemeForm::RepaintCaptionBar() {
  if (!FForm->HandleAllocated()) return;
  HDC DC = XPGetWindowDC(FForm->Handle());
  PaintCaptionBar(DC, FForm->Active());
  XPReleaseWindowDC(FForm->Handle(), DC);
}

void TThemeForm::SetHot(Integer Button) {
  // Mouse moves arrive in streams, so the bar is repainted only on a change. The field is set
  // before the repaint because ButtonState reads it.
  if (FHotButton == Button) return;
  FHotButton = Button;
  RepaintCaptionBar();
}

void TThemeForm::SetPressed(Integer Button) {
  if (FPressedButton == Button) return;
  FPressedButton = Button;
  RepaintCaptionBar();
}

// ---- Messages

void TThemeForm::WMCreate(TMessage& Message) {
  // The form completes its own creation first, and then the new window gets its rounded region.
  DefaultHandler(&Message);
  SetRegion(FForm->Width(), FForm->Height(), false);
}

void TThemeForm::WMNCCalcSize(TMessage& Message) {
  // A nonzero WParam brings a structure whose first rectangle counts, otherwise LParam points to a
  // single one. Either way it comes in as the window's rectangle and must go out as the client
  // area.
  TRect* R = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                            : reinterpret_cast<TRect*>(Message.LParam);
  if (!R) return;
  // Setting the region in WMWindowPosChanging can bring this message in with the old size. Without
  // this test that size would replace the new one just recorded and mark the region stale.
  if (!FResizing) {
    if (R->Width() != FWindowWidth || R->Height() != FWindowHeight) FRegionDirty = true;
    FWindowWidth = R->Width();
    FWindowHeight = R->Height();
  }
  const Integer FW = FThemeData->GetMetric(0), CH = FThemeData->GetMetric(1), BW = FForm->BorderWidth();
  // DefaultHandler is not called, so the system takes nothing off for its own frame. A 300 x 200
  // window without BorderWidth leaves a client area of 292 x 166.
  R->Left += FW + BW;
  R->Right -= FW + BW;
  R->Bottom -= FW + BW;
  R->Top += CH + BW;
  Message.Result = 0;
}

void TThemeForm::WMWindowPosChanging(TMessage& Message) {
  // The form goes first because its handling may still change the proposed size.
  DefaultHandler(&Message);
  auto* Pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
  if (!Pos || (Pos->flags & SWP_NOSIZE)) return;
  // A growing window needs its larger region beforehand, or the old one would clip the new area.
  // From 300 x 200, a change to 320 x 200 counts as growing; 320 x 180 does not and is left to
  // WMNCCalcSize and WMNCPaint.
  const bool Grows =
      Pos->cx >= FWindowWidth && Pos->cy >= FWindowHeight && (Pos->cx != FWindowWidth || Pos->cy != FWindowHeight);
  if (!Grows) return;
  FResizing = true;
  TScopeExit Clear([this] { FResizing = false; });
  FRegionDirty = false;
  // With the new size recorded here, the size calculation that follows finds no difference and
  // leaves the region flag clear.
  FWindowWidth = Pos->cx;
  FWindowHeight = Pos->cy;
  SetRegion(FWindowWidth, FWindowHeight, false);
}

void TThemeForm::WMNCPaint(TMessage& Message) {
  if (FRegionDirty) {
    // The flag is cleared first, because setting the region with a redraw makes the system ask for
    // the frame again; that second message then takes the painting branch.
    FRegionDirty = false;
    SetRegion(FWindowWidth, FWindowHeight, true);
  } else {
    PaintFrame(FForm->Active());
  }
  Message.Result = 0;
}

void TThemeForm::WMNCActivate(TMessage& Message) {
  // The new state comes from the message, as the form's Active may not have changed yet.
  // DefaultHandler is left out because it would draw the system's caption over the skin; the
  // result 1 lets the change go ahead.
  PaintFrame(Message.WParam != 0);
  Message.Result = 1;
}

void TThemeForm::WMGetMinMaxInfo(TMessage& Message) {
  DefaultHandler(&Message);
  if (auto* Info = reinterpret_cast<MINMAXINFO*>(Message.LParam))
    Info->ptMinTrackSize.Y = FThemeData->GetMetric(1) + FThemeData->GetMetric(0);
}

void TThemeForm::WMNCHitTest(TMessage& Message) {
  // The icon and the skinned buttons are tested before the system is asked, since it knows only
  // its own caption layout.
  const TPoint P = ToWindow(LParamPoint(Message.LParam));
  if (ShowsIcon()) {
    const TRect R = IconRect();
    if (P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom) {
      Message.Result = HTSYSMENU;
      return;
    }
  }
  switch (ButtonAt(P)) {
    case tfbHelp: Message.Result = HTHELP; return;
    case tfbMaximize: Message.Result = HTMAXBUTTON; return;
    case tfbMinimize: Message.Result = HTMINBUTTON; return;
    case tfbClose: Message.Result = HTCLOSE; return;
    default: break;
  }
  DefaultHandler(&Message);
  const LRESULT R = Message.Result;
  // Sizing edges keep the system's answer, so the window can still be resized from the top and
  // sides. The bottom edges need no mention, as they lie below the caption band.
  const bool Sizing = R == HTTOP || R == HTTOPLEFT || R == HTTOPRIGHT || R == HTLEFT || R == HTRIGHT;
  if (!Sizing && P.Y >= 0 && P.Y < FThemeData->GetMetric(1) && P.X >= 0 && P.X < WindowWidth())
    Message.Result = HTCAPTION;
}

void TThemeForm::WMNCMouseMove(TMessage& Message) {
  SetHot(ButtonAt(ToWindow(LParamPoint(Message.LParam))));
  DefaultHandler(&Message);
}

void TThemeForm::WMNCMouseLeave(TMessage&) { SetHot(tfbNone); }

void TThemeForm::WMNCLButtonDown(TMessage& Message) {
  const Integer Button = ButtonAt(ToWindow(LParamPoint(Message.LParam)));
  SetPressed(Button);
  if (Button == tfbNone) {
    DefaultHandler(&Message);
    return;
  }
  // A pressed button is kept from DefaultHandler, which would start the system's own button
  // tracking. With the capture, later moves and the release arrive as client messages, even from
  // outside the window.
  SetCapture(FForm->Handle());
  FCapturedButton = Button;
}

void TThemeForm::WMMouseMove(TMessage& Message) {
  if (FCapturedButton == tfbNone) {
    // The pointer came into the client area: no caption button is hot any more.
    SetHot(tfbNone);
    DefaultHandler(&Message);
    return;
  }
  // Captured moves come in client coordinates, negative over the caption, so they go through the
  // screen to window coordinates. The button looks pressed only while the pointer is on it, and
  // does so again when the pointer returns.
  TPoint P = LParamPoint(Message.LParam);
  ClientToScreen(FForm->Handle(), &P);
  const Integer Under = ButtonAt(ToWindow(P));
  SetPressed(Under == FCapturedButton ? FCapturedButton : tfbNone);
}

void TThemeForm::WMLButtonUp(TMessage& Message) {
  if (FCapturedButton == tfbNone) {
    DefaultHandler(&Message);
    return;
  }
  // The two differ once the pointer has slid off the button, so letting go elsewhere cancels the
  // click.
  if (FCapturedButton == FPressedButton) {
    const TBorderIcons I = FForm->BorderIcons();
    // Zero stays for a button whose border icon is missing, and then nothing is posted.
    WPARAM Command = 0;
    switch (FCapturedButton) {
      case tfbHelp: Command = SC_CONTEXTHELP; break;
      case tfbMinimize:
        if (I.Contains(biMinimize)) Command = SC_MINIMIZE;
        break;
      case tfbMaximize:
        if (I.Contains(biMaximize)) Command = IsZoomed(FForm->Handle()) ? SC_RESTORE : SC_MAXIMIZE;
        break;
      case tfbClose: Command = SC_CLOSE; break;
      default: break;
    }
    // The command is posted, not sent, so that closing the form cannot destroy it while this
    // handler is still running.
    if (Command) PostMessage(FForm->Handle(), WM_SYSCOMMAND, Command, 0);
  }
  // This brings on WM_CAPTURECHANGED, whose handler clears both button fields, so it must come
  // after they have been compared.
  ReleaseCapture();
}

void TThemeForm::WMCaptureChanged(TMessage& Message) {
  // This also runs when another window takes the capture in mid-click, so no button stays pressed.
  SetPressed(tfbNone);
  FCapturedButton = tfbNone;
  DefaultHandler(&Message);
}

// ---- Start-up

void ApplyXPThemeToForm(TCustomForm* AForm) {
  if (GetThemeDrawMode() != tdmSkin || !AForm) return;
  // The form owns the new component and frees it, so no pointer is kept here.
  new TThemeForm(AForm, TFormThemeData_WinXP::ThemeInstance());
}

namespace {
// Empty until start-up fills it, so the hook lasts from Initialize_XPThemeForm to
// Finalize_XPThemeForm and does not hang on the order of static objects.
std::optional<TScopedHooks<TRtlHooks>> ThemeHooks;
}  // namespace

void Initialize_XPThemeForm() {
  ThemeHooks.emplace(
      [](TRtlHooks& H) { H.FormsControlLibrary.ApplyXPThemeToForm = [](TServerDialog* D) { ApplyXPThemeToForm(D); }; });
}

void Finalize_XPThemeForm() {
  // The hook goes first; a form themed after the instance was freed would make a new one.
  ThemeHooks.reset();
  TFormThemeData_WinXP::FreeInstance();
}

}  // namespace qw
