/*
 * Holds the look that the controls share: a few process-wide switches choose a drawing mode, and
 * colours follow from it. GetThemeDrawMode weighs the switches at each call, but the palette is a
 * snapshot that UpdateXPColors takes at start-up and on a system colour change. A utility window
 * made by Initialize_XPUtils hears of that change and has the listed images recoloured. The other
 * routines place glyph and caption, paint a parent behind its child and substitute a print's
 * device context.
 */
#include "controls/Utils.h"

#include <algorithm>
#include <optional>

#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "platform/Window.h"
#include "host-contract/Hooks.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "runtime/Windows.h"
#include "server/ModuleForms.h"

namespace qw {

QW_CLASS_IMPL(TScrollBoxWrapper, "XPUtils")

TColor XPWindowColor = clWindow, XPBtnFaceColor = clBtnFace, XPHighlightColor = clHighlight,
       XPHighlightTextColor = clHighlightText, XPShadowColor = clBtnShadow, XPLightColor = clBtnHighlight,
       XPGrayTextColor = clGrayText;
Integer XPScrollBarSize = 17;
bool UseLunaLook = false;

namespace {

std::optional<TScopedHooks<TRtlHooks>> FormsHooks;
bool GThemes = false;
TXPSystemVersion GVersion;
TPoint GCheckBoxGlyph{13, 13};
HWND GListener = 0;
std::vector<HDC> GPrintDCs;  // the prints in progress, innermost last

// The flat theme: one entry per class, part, state and property it defines.
struct TThemeColor {
  std::string_view ClassName;
  Integer Part, State, Prop;
  TColor Color;
};
// There are no rows for the hot, selected and focused states, so a lookup for them answers false.
constexpr TThemeColor cFlatTheme[] = {
    {"EDIT", EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, clWhite},
    {"EDIT", EP_EDITTEXT, ETS_NORMAL, TMT_TEXTCOLOR, clBlack},
    {"EDIT", EP_EDITTEXT, ETS_NORMAL, TMT_BORDERCOLOR, 0xB99D7F},
    {"EDIT", EP_EDITTEXT, ETS_DISABLED, TMT_FILLCOLOR, 0xF4F4F4},
    {"EDIT", EP_EDITTEXT, ETS_DISABLED, TMT_TEXTCOLOR, 0xA0A0A0},
    {"EDIT", EP_EDITTEXT, ETS_DISABLED, TMT_BORDERCOLOR, 0xC8D0D4},
    {"EDIT", EP_EDITTEXT, ETS_READONLY, TMT_FILLCOLOR, 0xF0F0F0},
    {"EDIT", EP_EDITTEXT, ETS_READONLY, TMT_TEXTCOLOR, clBlack},
    {"EDIT", EP_EDITTEXT, ETS_READONLY, TMT_BORDERCOLOR, 0xB99D7F},
};

void ListenerProc(TMessage& Message) {
  // The message still goes on to DefWindowProc afterwards, like all others.
  if (Message.Msg == WM_SYSCOLORCHANGE) XPSysColorChanged();
  Message.Result = DefWindowProc(GListener, Message.Msg, Message.WParam, Message.LParam);
}

}  // namespace

bool XPThemesEnabled() { return GThemes; }
// Changes the flag alone. The palette keeps its colours until UpdateXPColors runs, so a switch
// that enters or leaves the skin mode needs that call too.
void SetXPThemesEnabled(bool Value) { GThemes = Value; }
TXPSystemVersion XPSystemVersion() { return GVersion; }
void SetXPSystemVersion(TXPSystemVersion Value) { GVersion = Value; }

// Windows XP is 5.1, so 5.0 answers false, while 5.1 and 6.0 answer true.
bool IsWindowsXPOrLater() { return GVersion.Major > 5 || (GVersion.Major == 5 && GVersion.Minor > 0); }

Byte GetThemeDrawMode() {
  if (XPThemesEnabled()) return tdmThemed;
  // With the default version 6.1 UseLunaLook has no effect; the skin mode needs a version of 5.0
  // or lower.
  if (!UseLunaLook || IsWindowsXPOrLater()) return tdmClassic;
  return tdmSkin;
}

void UpdateXPColors() {
  if (GetThemeDrawMode() == tdmSkin) {
    XPWindowColor = clWhite;
    XPBtnFaceColor = 0xDEEBEF;
    XPHighlightColor = 0xC56A31;
    XPHighlightTextColor = clWhite;
    XPShadowColor = 0xBFC3C4;
    XPLightColor = 0xEDF1F1;
    XPGrayTextColor = 0x92A1A1;
    XPScrollBarSize = 17;
  } else {
    // Both branches set the same eight variables, so that no skin colour survives a return to the
    // system look. These are symbolic system colours, resolved when they are used.
    XPWindowColor = clWindow;
    XPBtnFaceColor = clBtnFace;
    XPHighlightColor = clHighlight;
    XPHighlightTextColor = clHighlightText;
    XPShadowColor = clBtnShadow;
    XPLightColor = clBtnHighlight;
    XPGrayTextColor = clGrayText;
    XPScrollBarSize = GetSystemMetrics(SM_CXHSCROLL);
  }
}

bool GetFlatThemeColor(std::string_view ClassName, Integer Part, Integer State, Integer Prop, TColor& Color) {
  for (const TThemeColor& E : cFlatTheme)
    if (E.ClassName == ClassName && E.Part == Part && E.State == State && E.Prop == Prop) {
      Color = E.Color;
      return true;
    }
  // Color is left untouched on a miss, so a caller can put its fallback there beforehand.
  return false;
}

void GetThemeEditColors(bool Enabled, bool ReadOnly, TColor& FillColor, TColor& TextColor) {
  if (GetThemeDrawMode() != tdmThemed) return;
  // Disabled outranks read-only: a field that is both gets the fill 0xF4F4F4, not 0xF0F0F0.
  Integer State = !Enabled ? ETS_DISABLED : ReadOnly ? ETS_READONLY : ETS_NORMAL;
  TColor C;
  if (GetFlatThemeColor("EDIT", EP_EDITTEXT, State, TMT_FILLCOLOR, C)) FillColor = ColorToRGB(C);
  if (GetFlatThemeColor("EDIT", EP_EDITTEXT, State, TMT_TEXTCOLOR, C)) TextColor = ColorToRGB(C);
}

void XPPaintParentBackground(TControl* Control, HDC DC, const TRect* ClipRect) {
  TWinControl* Parent = Control->Parent();
  if (!Parent) return;
  TDCSaver Saver(DC);
  // Buffering is off just for the messages below, so that the parent draws straight into DC. The
  // scope guard puts the old setting back even when a handler throws.
  bool Buffered = Parent->DoubleBuffered();
  Parent->SetDoubleBuffered(false);
  TScopeExit Restore([&] { Parent->SetDoubleBuffered(Buffered); });
  HRGN Saved = 0;
  if (ClipRect) ClipRectSave(DC, *ClipRect, Saved, false);
  TPoint Old;
  // Moves the origin so that the parent can draw in its own coordinates: for a control at 10, 20
  // the parent's pixel 10, 20 lands on 0, 0 of DC.
  OffsetWindowOrgEx(DC, Control->Left(), Control->Top(), &Old);
  Parent->Perform(WM_ERASEBKGND, WPARAM(DC), 0);
  // A windowless control would be painted by its parent's paint as well.
  if (dynamic_cast<TWinControl*>(Control)) Parent->Perform(WM_PAINT, WPARAM(DC), 0);
  SetWindowOrgEx(DC, Old.X, Old.Y, nullptr);
  if (ClipRect) ClipRegionRestore(DC, Saved);
}

TColor ParentOrOwnColor(TControl* Control) { return Control->Parent() ? Control->Parent()->Color() : Control->Color(); }

NativeUInt FindResourceModule(std::string_view Name, std::string_view ResType) {
  // Every module of the process shares one resource bundle, which stands for the module itself.
  return FindResourceData(Name, ResType).empty() ? 0 : NativeUInt(1);
}

void GetCheckBoxGlyphSize(TPoint& Size) { Size = GCheckBoxGlyph; }

// A local static exists from the first call on, whichever unit asks first. The list holds plain
// pointers, and each must still be valid when XPSysColorChanged walks it.
std::vector<TAlphaImage*>& SysColorImages() {
  static std::vector<TAlphaImage*> Images;
  return Images;
}

void LoadSysColorAlphaImage(TAlphaImage*& Image, std::string_view ResName) {
  // The pointer passed in is overwritten, not freed, so a caller that reuses a variable must
  // release the former image itself.
  Image = new TAlphaImage();
  ReloadSysColorAlphaImage(Image, ResName);
  auto& Images = SysColorImages();
  if (std::find(Images.begin(), Images.end(), Image) == Images.end()) Images.push_back(Image);
}

void ReloadSysColorAlphaImage(TAlphaImage* Image, std::string_view ResName) {
  // Loading afresh is essential: once the four marker colours are replaced, a second pass could no
  // longer find them in the pixels.
  Image->LoadFromResourceName(ResName);
  Image->ReplaceColor(clWhite, ColorToRGB(clBtnHighlight));
  Image->ReplaceColor(clSilver, ColorToRGB(clBtnFace));
  Image->ReplaceColor(clGray, ColorToRGB(clBtnShadow));
  Image->ReplaceColor(clBlack, ColorToRGB(clBtnText));
}

void XPSysColorChanged() {
  UpdateXPColors();
  for (TAlphaImage* Image : SysColorImages()) {
    // A local copy keeps the name valid for the whole reload, whatever the image does with its
    // own.
    AnsiString Name = Image->ResName();
    ReloadSysColorAlphaImage(Image, Name);
  }
}

// Centres glyph and text across the layout direction, then settles margin and spacing along it.
// TotalSize gets only the component along the layout, and nothing is written to it when both
// Margin and Spacing are given.
void CalcButtonLayoutForTextSize(TCanvas*, const TRect& Client, TPoint GlyphSize, TPoint TextSize, TButtonLayout Layout,
                                 Integer Margin, Integer Spacing, TPoint& TotalSize, TPoint& GlyphPos,
                                 TRect& TextBounds) {
  const TPoint ClientSize{Client.Width(), Client.Height()};
  const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  if (Horizontal) {
    // The added 1 rounds an odd remainder up: a glyph of 13 in a height of 22 starts at 5. The
    // text below rounds down.
    GlyphPos.Y = (ClientSize.Y - GlyphSize.Y + 1) / 2;
    TextBounds.Top = (ClientSize.Y - TextSize.Y) / 2;
  } else {
    GlyphPos.X = (ClientSize.X - GlyphSize.X + 1) / 2;
    TextBounds.Left = (ClientSize.X - TextSize.X) / 2;
  }
  // With glyph or text missing there is nothing to separate. This also turns an automatic spacing
  // of -1 into 0, so that the single item is centred by the second branch instead of placed by
  // thirds.
  if (TextSize.X == 0 || GlyphSize.X == 0) Spacing = 0;
  auto Axis = [&](TPoint P) { return Horizontal ? P.X : P.Y; };
  Integer& Total = Horizontal ? TotalSize.X : TotalSize.Y;
  // The free room is split into three equal gaps. Client 100, glyph 16 and text 48 leave 36, so
  // margin and spacing are 12 each.
  if (Margin == -1 && Spacing == -1) {
    Total = Axis(GlyphSize) + Axis(TextSize);
    Margin = (Axis(ClientSize) - Total) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    // With a spacing of 4 the same sizes total 68, and the margin on each side is 16.
    Total = Axis(GlyphSize) + Spacing + Axis(TextSize);
    Margin = (Axis(ClientSize) - Total) / 2;
  } else if (Spacing == -1) {
    // Here Total is the room left beside the glyph, and the text is centred in it: a margin of 10
    // leaves 74, so the spacing is 13.
    Total = Axis(ClientSize) - Margin - Axis(GlyphSize);
    Spacing = (Total - Axis(TextSize)) / 2;
  }
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextBounds.Left = GlyphPos.X + GlyphSize.X + Spacing;
      break;
    case blGlyphRight:
      GlyphPos.X = ClientSize.X - Margin - GlyphSize.X;
      TextBounds.Left = GlyphPos.X - Spacing - TextSize.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextBounds.Top = GlyphPos.Y + GlyphSize.Y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = ClientSize.Y - Margin - GlyphSize.Y;
      TextBounds.Top = GlyphPos.Y - Spacing - TextSize.Y;
      break;
  }
  // All positions so far count from the corner of Client; only now do they move to its real place.
  GlyphPos.Offset(Client.Left, Client.Top);
  TextBounds.Left += Client.Left;
  TextBounds.Top += Client.Top;
  TextBounds.Right = TextBounds.Left + TextSize.X;
  TextBounds.Bottom = TextBounds.Top + TextSize.Y;
}

void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TFont* Font, std::u16string_view Caption, TPoint GlyphSize,
                      TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& TotalSize, TPoint& GlyphPos,
                      TRect& TextBounds, TXPDrawCaptionFlags Flags) {
  TPoint TextSize;
  // An empty caption keeps the size 0, 0, which drops the spacing later on.
  if (!Caption.empty()) {
    Canvas->SetFont(Font);
    TRect R = Client;
    if (GlyphSize.X > 0 && GlyphSize.Y > 0) {
      // The caption is measured in the room beside the glyph, so that a wrapped text breaks where
      // it will really stand. An automatic spacing is not known yet and counts as 0.
      Integer Less = Spacing > 0 ? Spacing : 0;
      if (Layout == blGlyphLeft || Layout == blGlyphRight) R.Right -= GlyphSize.X + Less;
      else R.Bottom -= GlyphSize.Y + Less;
    }
    MeasureCaption(Canvas, R, Caption, Font, Flags, epNone, TextSize);
  }
  CalcButtonLayoutForTextSize(Canvas, Client, GlyphSize, TextSize, Layout, Margin, Spacing, TotalSize, GlyphPos,
                              TextBounds);
}

HDC XPGetWindowDC(HWND Wnd) { return GPrintDCs.empty() ? GetWindowDC(Wnd) : GPrintDCs.back(); }

void XPReleaseWindowDC(HWND Wnd, HDC DC) {
  // The whole stack is searched, not just its top, because a DC of an outer print may be given
  // back while an inner one runs.
  if (std::find(GPrintDCs.begin(), GPrintDCs.end(), DC) == GPrintDCs.end()) ReleaseDC(Wnd, DC);
}

TXPPrintRedirection::TXPPrintRedirection(HDC DC) { GPrintDCs.push_back(DC); }
// Removes the last entry whichever it is, so redirections must end in the reverse order of their
// start, as local objects do.
TXPPrintRedirection::~TXPPrintRedirection() { GPrintDCs.pop_back(); }

TScrollBoxWrapper::TScrollBoxWrapper(TScrollBox* Box) : FBox(Box), FOldWndProc(Box->WindowProc()) {
  // The box now calls into this object, so the destructor has to put the old procedure back. The
  // box must therefore outlive its wrapper.
  Box->SetWindowProc([this](TMessage& M) { WndProc(M); });
}

TScrollBoxWrapper::~TScrollBoxWrapper() { FBox->SetWindowProc(FOldWndProc); }

void TScrollBoxWrapper::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    XPPaintParentBackground(FBox, HDC(Message.WParam));
    // A nonzero result tells Windows that the background is done and needs no further erasing.
    Message.Result = 1;
    return;
  }
  FOldWndProc(Message);
}

void Initialize_XPUtils() {
  UpdateXPColors();
  SysColorImages().clear();
  if (!GListener) GListener = AllocateHWnd(ListenerProc);
  // The module's dialogs take the button face colour when the library draws themed.
  FormsHooks.emplace(
      [](TRtlHooks& H) { H.FormsControlLibrary.VisualStylesActive = [] { return GetThemeDrawMode() == tdmThemed; }; });
}

void Finalize_XPUtils() {
  FormsHooks.reset();
  if (GListener) DeallocateHWnd(GListener);
  GListener = 0;
  SysColorImages().clear();
}

}  // namespace qw
