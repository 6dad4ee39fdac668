// Colours by name and value, and the charset names, as form streams and the object inspector use them.
#include <cstdio>

#include "base/Exceptions.h"
#include "base/Strings.h"
#include "ui/Graphics.h"
#include "ui/Hooks.h"
#include "platform/Window.h"

namespace qw {

namespace {

// Two tables pair numbers with identifiers, one for colours and one for charsets, and the lookups
// below search them in both directions. Turning a colour into text tries the name first and falls
// back to hexadecimal; reading one tries the name and then a plain number. The two type info
// functions attach the same lookups to the integer types for colours and charsets, so a new table
// entry reaches the name lookups, GetColorValues and the type info together.
constexpr TIdentMapEntry cColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Charset numbers are bytes with gaps between them: 3 to 76, for instance, have no entry and so no
// name here.
constexpr TIdentMapEntry cCharsets[] = {
    {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},    {129, "HANGEUL_CHARSET"},    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},      {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},  {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},        {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

}  // namespace

// A negative colour stands for a system colour, with its index in the low byte: $FF00000F asks
// GetSysColor for index 15. clNone and clDefault are excepted because they are markers without
// such an index, and they come back unchanged, like ordinary colours.
Integer ColorToRGB(TColor Color) {
  if (Color < 0 && Color != clNone && Color != clDefault) return Integer(GetSysColor(Color & 0xFF));
  return Color;
}

bool ColorToIdent(Integer Color, AnsiString& Ident) { return IntToIdent(Color, Ident, cColors); }
bool IdentToColor(std::string_view Ident, Integer& Color) { return IdentToInt(Ident, Color, cColors); }

AnsiString ColorToString(TColor Color) {
  // The hook may put another colour in place of the given one, so both the name and the
  // hexadecimal form describe the mapped colour.
  if (auto Map = UiHooks().ColorToString) Color = Map(Color);
  AnsiString Name;
  if (ColorToIdent(Color, Name)) return Name;
  char Buf[16];
  // Eight digits with leading zeros, so $123456 is written as $00123456. The cast shows a negative
  // colour by its bit pattern instead of a minus sign.
  std::snprintf(Buf, sizeof Buf, "$%.8X", unsigned(Color));
  return Buf;
}

TColor StringToColor(std::string_view S) {
  // Left without a value on purpose: it is read only after the lookup has succeeded.
  Integer Color;
  if (IdentToColor(S, Color)) return Color;
  return StrToInt(S);
}

void GetColorValues(const std::function<void(const AnsiString&)>& Proc) {
  for (const TIdentMapEntry& E : cColors) Proc(E.Name);
}

bool CharsetToIdent(Integer Charset, AnsiString& Ident) { return IntToIdent(Charset, Ident, cCharsets); }
bool IdentToCharset(std::string_view Ident, Integer& Charset) { return IdentToInt(Ident, Charset, cCharsets); }

const TTypeInfo* TypeInfoTColor() {
  static const TTypeInfo* const Info = [] {
    // The range spans all 32-bit values, so the negative system colours fit. The lower bound is
    // written as a subtraction because 2147483648 is too large for an int literal.
    const TTypeInfo* T = NewIntegerTypeInfo("TColor", otSLong, -0x7FFFFFFF - 1, 0x7FFFFFFF);
    RegisterIntegerConsts(T, IdentToColor, ColorToIdent);
    return T;
  }();
  return Info;
}

const TTypeInfo* TypeInfoTFontCharset() {
  static const TTypeInfo* const Info = [] {
    const TTypeInfo* T = NewIntegerTypeInfo("TFontCharset", otUByte, 0, 255);
    // Runs inside the initialiser of a static, so the names are registered once, however often the
    // type info is asked for.
    RegisterIntegerConsts(T, IdentToCharset, CharsetToIdent);
    return T;
  }();
  return Info;
}

}  // namespace qw
