// Fonts, pens and brushes: logical descriptions whose handles are made when first asked for.
#include <cstdlib>
#include <cstring>

#include "base/Published.h"
#include "platform/Gdi.h"
#include "ui/ChangeNotifier.h"
#include "ui/Graphics.h"

namespace qw {

// Turns the logical descriptions of fonts, pens and brushes into GDI handles on demand. Handle
// builds the object from the current fields and caches it in FHandle; a setter that alters what
// the handle depends on stores the value and calls Changed, which drops the cached handle and
// notifies listeners, so the next Handle call builds a fresh one. Font colour and pen mode are not
// part of the handle, so their setters call OnChange alone. FOwnsHandle records whether the cached
// handle must be deleted here or belongs to a caller.
QW_CLASS_IMPL(TGraphicsObject, "Graphics")

QW_PUBLISHED(TFont, "Graphics", Property("Charset", &TFont::Charset, &TFont::SetCharset).As(TypeInfoTFontCharset()),
             Property("Color", &TFont::Color, &TFont::SetColor).As(TypeInfoTColor()),
             Property("Height", &TFont::Height, &TFont::SetHeight), Property("Name", &TFont::Name, &TFont::SetName),
             Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0),
             Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault),
             Property("Size", &TFont::Size, &TFont::SetSize).Stored(false),
             Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{}),
             Property("Quality", &TFont::Quality, &TFont::SetQuality).Default(fqDefault))

QW_PUBLISHED(TPen, "Graphics", Property("Color", &TPen::Color, &TPen::SetColor).As(TypeInfoTColor()).Default(clBlack),
             Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy),
             Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid),
             Property("Width", &TPen::Width, &TPen::SetWidth).Default(1))

QW_PUBLISHED(TBrush, "Graphics",
             Property("Color", &TBrush::Color, &TBrush::SetColor).As(TypeInfoTColor()).Default(clWhite),
             Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid))

void TGraphicsObject::Changed() {
  // The canvas that has the old handle selected lets go of it in OnChange; only then is it freed.
  HGDIOBJ Old = FOwnsHandle ? FHandle : 0;
  // Cleared before the notifications, so a listener that calls Handle from OnChange gets an object
  // built from the new fields and not the one about to be deleted.
  FHandle = 0;
  // A borrowed handle may just have been let go; the next one is made here and has to be deleted
  // here.
  FOwnsHandle = true;
  OnChange(this);
  NotifyChangeAdapter(this);
  if (Old) DeleteObject(Old);
}

// Unlike Changed, this deletes without notifying anyone, which suits the destructors that call it.
// A borrowed handle is forgotten but not deleted.
void TGraphicsObject::FreeHandle() {
  if (FHandle && FOwnsHandle) DeleteObject(FHandle);
  FHandle = 0;
  FOwnsHandle = true;
}

// ---- TFont

namespace {

/// Points and pixels convert through 64 bits; a result past an Integer is held at its largest.
Integer Held(Int64 Value) { return Integer(std::clamp<Int64>(Value, -0x7FFFFFFF, 0x7FFFFFFF)); }

}  // namespace

// The default is a system colour, resolved only when used, so an untouched font follows the user's
// colour scheme.
TFont::TFont() : FColor(clWindowText) {}

TFont::~TFont() {
  DropChangeAdapter(this);
  FreeHandle();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (F == this) return;
    bool Same = FColor == F->FColor && FHeight == F->FHeight && FName == F->FName && FStyle == F->FStyle &&
                FPitch == F->FPitch && FCharset == F->FCharset && FOrientation == F->FOrientation &&
                FQuality == F->FQuality;
    FColor = F->FColor;
    // The size in points is what carries over between resolutions.
    FHeight =
        F->FPixelsPerInch == FPixelsPerInch ? F->FHeight : Held(-((Int64(F->Size()) * FPixelsPerInch + 36) / 72));
    FName = F->FName;
    FStyle = F->FStyle;
    FPitch = F->FPitch;
    FCharset = F->FCharset;
    FOrientation = F->FOrientation;
    FQuality = F->FQuality;
    if (!Same) Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// The handle stays valid only until the next Changed, so callers should ask again after altering
// the font.
HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONT LF;
    // A negative height asks the font mapper for character height, a positive one for cell height
    // including internal leading.
    LF.lfHeight = FHeight;
    LF.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    LF.lfItalic = FStyle.Contains(fsItalic);
    LF.lfUnderline = FStyle.Contains(fsUnderline);
    LF.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    LF.lfCharSet = FCharset;
    LF.lfEscapement = LF.lfOrientation = FOrientation;
    // The cast works because TFontQuality lists its values in the order of the platform's quality
    // constants.
    LF.lfQuality = Byte(FQuality);
    LF.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    std::strncpy(LF.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    FHandle = CreateFontIndirect(LF);
    FOwnsHandle = true;
  }
  return FHandle;
}

// Reads the fields back from the font and then uses Value itself as the cached handle, without
// owning it. Null, or a handle GetObject can't describe as a font, leaves everything unchanged.
void TFont::SetHandle(HFONT Value) {
  LOGFONT LF;
  if (!Value || !GetObject(Value, sizeof LF, &LF)) return;
  FHeight = LF.lfHeight;
  FStyle = {};
  // Weight is reduced to bold or not: 600 reads as normal, and a handle rebuilt later would use
  // FW_NORMAL.
  if (LF.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
  if (LF.lfItalic) FStyle.Include(fsItalic);
  if (LF.lfUnderline) FStyle.Include(fsUnderline);
  if (LF.lfStrikeOut) FStyle.Include(fsStrikeOut);
  FCharset = LF.lfCharSet;
  FOrientation = LF.lfEscapement;
  FQuality = TFontQuality(LF.lfQuality <= fqClearTypeNatural ? LF.lfQuality : 0);
  // The low two bits hold the pitch; the remaining bits are the font family, which is not kept.
  Byte P = LF.lfPitchAndFamily & 3;
  FPitch = P == FIXED_PITCH ? fpFixed : P == VARIABLE_PITCH ? fpVariable : fpDefault;
  FName = LF.lfFaceName;
  Changed();
  // Has to follow Changed, which would otherwise clear the borrowed handle and reset FOwnsHandle
  // to true.
  FHandle = Value;
  FOwnsHandle = false;
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  // The colour is not part of the font handle: keep the handle, tell the listeners.
  FColor = Value;
  OnChange(this);
}

void TFont::SetHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

// Rounds to the nearest point and flips the sign: height -11 at 96 pixels per inch gives (11 * 72
// + 48) / 96 = 8. A positive height, meaning cell height, comes back as a negative size.
Integer TFont::Size() const {
  const Integer S = Held((std::abs(Int64(FHeight)) * 72 + FPixelsPerInch / 2) / FPixelsPerInch);
  return FHeight < 0 ? S : -S;
}

// Inverse of Size: 8 points at 96 pixels per inch give (8 * 96 + 36) / 72 = 11, stored as -11.
// Only the height is stored, so changing PixelsPerInch later changes the reported size and not the
// height.
void TFont::SetSize(Integer Value) {
  const Integer H = Held((std::abs(Int64(Value)) * FPixelsPerInch + 36) / 72);
  SetHeight(Value < 0 ? H : -H);
}

void TFont::SetName(const AnsiString& Value) {
  // An empty name is ignored and the current face stays.
  if (FName == Value || Value.empty()) return;
  FName = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}

void TFont::SetOrientation(Integer Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (FQuality == Value) return;
  FQuality = Value;
  Changed();
}

// ---- TPen

int PenModeToRop2(TPenMode Mode) {
  // Indexed by the enumerator, so the entries must stay in TPenMode order: pmCopy is 4 and picks
  // R2_COPYPEN.
  static constexpr int cRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return cRop2[Mode];
}

TPen::~TPen() { FreeHandle(); }

void TPen::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    if (P == this) return;
    // Equal pens return early, which keeps the handle and spares listeners a needless
    // notification.
    if (FColor == P->FColor && FMode == P->FMode && FStyle == P->FStyle && FWidth == P->FWidth) return;
    FColor = P->FColor;
    FMode = P->FMode;
    FStyle = P->FStyle;
    FWidth = P->FWidth;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

HPEN TPen::Handle() {
  // The style is passed as its ordinal, so TPenStyle must keep the platform's PS_ order. A system
  // colour is resolved here, when the pen is made.
  if (!FHandle) FHandle = CreatePen(int(FStyle), FWidth, COLORREF(ColorToRGB(FColor)));
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  OnChange(this);  // the mix is the DC's, not the pen's
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPen::SetWidth(Integer Value) {
  // Negative widths are ignored; zero is accepted and gives a pen one pixel wide.
  if (FWidth == Value || Value < 0) return;
  FWidth = Value;
  Changed();
}

// ---- TBrush

TBrush::~TBrush() { FreeHandle(); }

// The pattern bitmap is copied, so the two brushes share nothing. There is no equality test:
// assigning an identical brush still drops the handle and notifies.
void TBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    if (B == this) return;
    FColor = B->FColor;
    FStyle = B->FStyle;
    if (B->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(B->FBitmap.get());
    } else {
      FBitmap.reset();
    }
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    COLORREF C = COLORREF(ColorToRGB(FColor));
    // A non-empty pattern bitmap wins over style and colour; an empty one falls through to the
    // style. Hatch numbers start at bsHorizontal: bsCross is 6, less 2 gives 4, which is HS_CROSS.
    if (FBitmap && !FBitmap->Empty()) FHandle = CreatePatternBrush(FBitmap->Handle());
    else if (FStyle == bsClear) FHandle = CreateBrushIndirect(LOGBRUSH{BS_NULL, 0, 0});
    else if (FStyle == bsSolid) FHandle = CreateSolidBrush(C);
    else FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal), C);
  }
  return FHandle;
}

void TBrush::SysColorChanged() {
  // System colours have the top bit set and so test as negative. Without a cached handle there is
  // nothing stale, since Handle resolves the colour when it next builds one.
  if (FHandle && FColor < 0) Changed();
}

void TBrush::SetColor(TColor Value) {
  // Giving a clear brush a colour makes it solid, whether or not the colour changes.
  if (FColor == Value && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// A pattern leaves colour and style as they were, so passing nil brings back the brush they
// describe.
void TBrush::SetBitmap(TBitmap* Value) {
  if (Value) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(Value);
  } else {
    FBitmap.reset();
  }
  Changed();
}

}  // namespace qw
