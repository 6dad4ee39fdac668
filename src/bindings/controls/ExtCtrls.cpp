// The speed buttons, labels, splitter, up-down, double rectangle, collapse-panel interface and web
// browser for scripts.
#include "bindings/Binding.h"
#include "bindings/SystemRecords.h"
#include "bindings/controls/Units.h"
#include "controls/AlphaImage.h"
#include "controls/DoubleRect.h"
#include "controls/ExtCtrls.h"
#include "controls/SpeedButtons.h"
#include "controls/UpDown.h"

namespace qw {

namespace {

using namespace bind;

using SB = TXPCustomSpeedButton;
using H = IDocHostUIHandler;

// The wrapper names are arrays with static storage because a string literal cannot itself be a
// template argument, while the address of such an array can. They must therefore stay named
// constants and not be written inline in the aliases below.
inline constexpr char cDocHostInfoWrapper[] = "__TDocHostInfo__Wrapper";
// A different array gives a different template argument, so each wrapper has its own name as well
// as its own record type.
inline constexpr char cDocHostUIInfoWrapper[] = "__TDocHostUIInfo__Wrapper";
using WDocHostInfo = TRecordWrapper<TDocHostInfo, cDocHostInfoWrapper>;
using WDocHostUIInfo = TRecordWrapper<TDocHostUIInfo, cDocHostUIInfoWrapper>;

// The speed button's own steps, protected in the library and reached through a derived class.
struct TSpeedButtonAccess : TXPCustomSpeedButton {
  using TXPCustomSpeedButton::AppearanceChanged;
  using TXPCustomSpeedButton::CalculatePositions;
  using TXPCustomSpeedButton::GetDrawCaptionFlags;
  using TXPCustomSpeedButton::GetEllipsisPosition;
  using TXPCustomSpeedButton::GetFadingEnabled;
  using TXPCustomSpeedButton::GetImageState;
  using TXPCustomSpeedButton::GetShiftContentIfPressed;
  using TXPCustomSpeedButton::GlyphChanged;
  using TXPCustomSpeedButton::NeedPaintDropdown;
  using TXPCustomSpeedButton::PaintFading;
  using TXPCustomSpeedButton::PaintStandard;
  using TXPCustomSpeedButton::PushOnClick;
  using TXPCustomSpeedButton::RedrawCaption;
  using TXPCustomSpeedButton::RedrawGlyph;
  using TXPCustomSpeedButton::RedrawInside;
  using TXPCustomSpeedButton::UpdateExclusive;
  using TXPCustomSpeedButton::VCLClick;
};
// The same technique for the up-down: the using-declarations make protected members public in this
// struct, so that their addresses can be taken. No object of this type is ever created; the
// pointers are applied to ordinary TXPUpDown objects.
struct TUpDownAccess : TXPUpDown {
  using TXPUpDown::DownClick;
  using TXPUpDown::ReDrawButton;
  using TXPUpDown::UpClick;
};

// RecordArg with a wrapper type gives a reference to the record, not a pointer as with the plain
// record type, so there is no null to test here. Both rectangles are unwrapped in the order in
// which the script signature lists them: the whole area first, then the drop-down part.
void PaintStandard(SB* Self, const Variant& R, const Variant& Drop, bool Pushed) {
  (Self->*(&TSpeedButtonAccess::PaintStandard))(RecordArg<WRect>(R), RecordArg<WRect>(Drop), Pushed);
}
// Takes the drop-down rectangle alone, unlike PaintStandard. The signature text in the table must
// list the same two arguments, because a script's arguments are matched to these parameters by
// position.
void PaintFading(SB* Self, const Variant& Drop, bool Pushed) {
  (Self->*(&TSpeedButtonAccess::PaintFading))(RecordArg<WRect>(Drop), Pushed);
}
// The rectangle comes last here, whereas RedrawCaption and RedrawInside take it first. Keep the
// order in step with the signature text in the table when changing any of the three.
void RedrawGlyph(SB* Self, TAlphaBitmap* Glyph, Integer NumGlyphs, const Variant& R) {
  (Self->*(&TSpeedButtonAccess::RedrawGlyph))(Glyph, NumGlyphs, RecordArg<WRect>(R));
}
// The caption and colour are the script's own arguments, not read from the button, so a script can
// draw a text that differs from the button's caption without changing that property.
void RedrawCaption(SB* Self, const Variant& R, const AnsiString& Caption, TColor FontColor) {
  (Self->*(&TSpeedButtonAccess::RedrawCaption))(RecordArg<WRect>(R), Caption, FontColor);
}
// Passes on the rectangle and the font colour; glyph and caption are not arguments here, in
// contrast to the two helpers above, which are handed what they draw.
void RedrawInside(SB* Self, const Variant& R, TColor FontColor) {
  (Self->*(&TSpeedButtonAccess::RedrawInside))(RecordArg<WRect>(R), FontColor);
}
// The sizes and positions come back in the wrappers the script passed.
void CalculatePositions(SB* Self, const Variant& R, const Variant& TotalSize, const Variant& GlyphPos,
                        const Variant& TextBounds) {
  (Self->*(&TSpeedButtonAccess::CalculatePositions))(RecordArg<WRect>(R), RecordArg<WPoint>(TotalSize),
                                                      RecordArg<WPoint>(GlyphPos), RecordArg<WRect>(TextBounds));
}
// A wrapper is needed for the rectangle alone; the three flags pass through unchanged. UpClick and
// DownClick take no record, so the table binds them straight from TUpDownAccess without a helper
// like this one.
void ReDrawButton(TXPUpDown* Self, const Variant& R, bool Pressed, bool Hot, bool IsUp) {
  (Self->*(&TUpDownAccess::ReDrawButton))(RecordArg<WRect>(R), Pressed, Hot, IsUp);
}

// The browser's host information goes into the record the script's wrapper holds; only the
// full host-information record is taken, so nothing is written beyond the record.
Integer GetHostInfo(H* Handler, const Variant& Info) {
  // The test must come first, because RecordArg returns a reference and so cannot report a missing
  // record. A script that passes something else gets the failure code as the function's result,
  // not an exception: E_POINTER is 0x80004003, which as a signed 32-bit Integer reads -2147467261.
  // Scripts therefore have to check for a negative result.
  if (!bind::detail::RecordObject(Info)) return Integer(E_POINTER);
  // The handler receives the address of the record inside the script's wrapper. Whatever it fills
  // in can be read through cbSize, dwFlags and dwDoubleClick straight after the call, with no
  // copying back.
  return Integer(Handler->GetHostInfo(&RecordArg<WDocHostUIInfo>(Info)));
}
// The rest of the interface speaks the operating system's document-hosting objects.
[[noreturn]] void NoDocumentHost(const char* Method) {
  // The method name replaces %s, so a call to ShowUI raises a message that starts with
  // "IDocHostUIHandler.ShowUI needs". Because the function is marked as never returning, the
  // lambdas in the table can declare an Integer result and yet have no return statement. If it
  // ever came to return, each of them would need one.
  throw EScriptError("IDocHostUIHandler.%s needs the operating system's document host, which this system does not have",
                     {AnsiString(Method)});
}

// The metaclass parameter is left unnamed and ignored: the object made is a TXPTransButton
// whatever class the script names in the call. By the usual component rule a non-null AOwner frees
// the button along with itself; with a null owner, freeing it is up to the script.
TXPTransButton* NewTransButton(const TMetaClass*, TComponent* AOwner, const AnsiString& AResName, bool AInversible) {
  return new TXPTransButton(AOwner, AResName, AInversible);
}

// The speed-button skin is the library's, which frees it: scripts read it.
TAlphaImage* SpeedButtonSkin() {
  // The skin is loaded on demand: the first read finds the pointer null and loads the images, and
  // later reads skip the load. Without this step a script that reads the variable before the
  // library has needed the images would get null.
  if (!G_SPEEDBUTTON) LoadExtCtrlsImages();
  // The global is read again after the load, so the value returned is the one the load has just
  // set, or null if it set none.
  return G_SPEEDBUTTON;
}

// Of the IDocHostUIHandler rows, GetHostInfo alone reaches the handler; the others raise the error
// from NoDocumentHost, but stay declared so that scripts naming them find them. GetHostInfo works
// with the TDocHostUIInfo wrapper, not with the TDocHostInfo one. Expanded refers to its accessors
// by text, so "GetExpanded" and "SetExpanded" must match the names in the interface rows. Most
// constants take their values from the library's own symbols and follow any change there; varByte
// gives the enumeration values the type of a byte. G_SPEEDBUTTON has no setter.
const TEntry cEntries[] = {
    Interface("IDocHostUIHandler", H::IID),
    Interface("IXPPanelCollapse", IXPPanelCollapse::IID),

    RecordType<WDocHostInfo>("TDocHostInfo"),
    RecordType<WDocHostUIInfo>("TDocHostUIInfo"),
    RecordField<WDocHostInfo, &TDocHostInfo::cbSize>("cbSize", "Cardinal"),
    RecordField<WDocHostInfo, &TDocHostInfo::dwFlags>("dwFlags", "Cardinal"),
    RecordField<WDocHostInfo, &TDocHostInfo::dwDoubleClick>("dwDoubleClick", "Cardinal"),
    RecordField<WDocHostUIInfo, &TDocHostUIInfo::cbSize>("cbSize", "Cardinal"),
    RecordField<WDocHostUIInfo, &TDocHostUIInfo::dwFlags>("dwFlags", "Cardinal"),
    RecordField<WDocHostUIInfo, &TDocHostUIInfo::dwDoubleClick>("dwDoubleClick", "Cardinal"),

    InterfaceMethod<H, &GetHostInfo>("GetHostInfo", "function(const pInfo: IDispatch): HRESULT", 4),
    InterfaceMethod<H, +[](H*, Cardinal, const Variant&, const Variant&, const Variant&, const Variant&) -> Integer {
      NoDocumentHost("ShowUI");
    }>("ShowUI",
       "function(const dwID: Cardinal; const pActiveObject: IOleInPlaceActiveObject; const pCommandTarget: "
       "IOleCommandTarget; const pFrame: IOleInPlaceFrame; const pDoc: IOleInPlaceUIWindow): HRESULT",
       5),
    InterfaceMethod<H, +[](H*) -> Integer { NoDocumentHost("HideUI"); }>("HideUI", "function: HRESULT", 6),
    InterfaceMethod<H, +[](H*) -> Integer { NoDocumentHost("UpdateUI"); }>("UpdateUI", "function: HRESULT", 7),
    InterfaceMethod<H, +[](H*, bool) -> Integer { NoDocumentHost("EnableModeless"); }>(
        "EnableModeless", "function(const fEnable: LongBool): HRESULT", 8),
    InterfaceMethod<H, +[](H*, bool) -> Integer { NoDocumentHost("OnDocWindowActivate"); }>(
        "OnDocWindowActivate", "function(const fActivate: LongBool): HRESULT", 9),
    InterfaceMethod<H, +[](H*, bool) -> Integer { NoDocumentHost("OnFrameWindowActivate"); }>(
        "OnFrameWindowActivate", "function(const fActivate: LongBool): HRESULT", 10),
    InterfaceMethod<H, +[](H*, const Variant&, const Variant&) -> Integer { NoDocumentHost("GetDropTarget"); }>(
        "GetDropTarget", "function(const pDropTarget: IDropTarget; out ppDropTarget: IDropTarget): HRESULT", 14),
    InterfaceMethod<H, +[](H*, const Variant&) -> Integer { NoDocumentHost("GetExternal"); }>(
        "GetExternal", "function(out ppDispatch: IDispatch): HRESULT", 15),
    InterfaceMethod<H, +[](H*, const Variant&, const Variant&) -> Integer { NoDocumentHost("FilterDataObject"); }>(
        "FilterDataObject", "function(const pDO: IDataObject; out ppDORet: IDataObject): HRESULT", 17),
    InterfaceMethod<IXPPanelCollapse, &IXPPanelCollapse::GetExpanded>("GetExpanded", "function: Boolean", 3),
    InterfaceMethod<IXPPanelCollapse, &IXPPanelCollapse::SetExpanded>("SetExpanded", "procedure(Value: Boolean)", 4),
    InterfaceMethod<IXPPanelCollapse, &IXPPanelCollapse::SwitchHeight>("SwitchHeight", "procedure(Value: Boolean)",
                                                                       5),

    Method<SB, &TSpeedButtonAccess::GlyphChanged>("GlyphChanged", "procedure(Sender: TObject)"),
    Method<SB, &TSpeedButtonAccess::GetShiftContentIfPressed>("GetShiftContentIfPressed", "function: Boolean"),
    Method<SB, &TSpeedButtonAccess::VCLClick>("VCLClick", "procedure"),
    Method<SB, &PaintStandard>("PaintStandard",
                               "procedure(const ARect: IDispatch; const ARectDrop: IDispatch; APushed: Boolean)"),
    Method<SB, &PaintFading>("PaintFading", "procedure(const ARectDrop: IDispatch; APushed: Boolean)"),
    Method<SB, &RedrawGlyph>("RedrawGlyph",
                             "procedure(AGlyph: TGraphic; ANumGlyphs: Integer; const ARect: IDispatch)"),
    Method<SB, &RedrawCaption>("RedrawCaption",
                               "procedure(const ARect: IDispatch; const ACaption: string; AFontColor: TColor)"),
    Method<SB, &RedrawInside>("RedrawInside", "procedure(const ARect: IDispatch; AFontColor: TColor)"),
    Method<SB, &CalculatePositions>("CalculatePositions",
                                    "procedure(const ARect: IDispatch; const TotalSize: IDispatch; const GlyphPos: "
                                    "IDispatch; const TextBounds: IDispatch)"),
    Method<SB, &TSpeedButtonAccess::GetImageState>("GetImageState", "function: Integer"),
    Method<SB, &TSpeedButtonAccess::NeedPaintDropdown>("NeedPaintDropdown", "function: Boolean"),
    Method<SB, &TSpeedButtonAccess::PushOnClick>("PushOnClick", "function: Boolean"),
    Method<SB, &TSpeedButtonAccess::GetDrawCaptionFlags>("GetDrawCaptionFlags", "function: TXPDrawCaptionFlags"),
    Method<SB, &TSpeedButtonAccess::GetEllipsisPosition>("GetEllipsisPosition", "function: TEllipsisPosition"),
    Method<SB, &TSpeedButtonAccess::GetFadingEnabled>("GetFadingEnabled", "function: Boolean"),
    Method<SB, &TSpeedButtonAccess::UpdateExclusive>("UpdateExclusive", "procedure"),
    Method<SB, &TSpeedButtonAccess::AppearanceChanged>("AppearanceChanged", "procedure(AChange: TAppearanceChange)"),
    Method<TXPDoubleRect, &TXPDoubleRect::DoConnectionChange>("DoConnectionChange", "procedure"),
    Method<TXPHotLink, &TXPHotLink::GetTextLeftOffset>("GetTextLeftOffset", "function: Integer"),
    Constructor<TXPTransButton, &NewTransButton>(
        "Create", "constructor(AOwner: TComponent; const AResName: string; AInversible: Boolean)"),
    Method<TXPTransButton, &TXPTransButton::UpdateGlyph>("UpdateGlyph", "procedure(const AResName: string)"),
    Method<TXPUpDown, &TUpDownAccess::UpClick>("UpClick", "procedure"),
    Method<TXPUpDown, &TUpDownAccess::DownClick>("DownClick", "procedure"),
    Method<TXPUpDown, &ReDrawButton>("ReDrawButton",
                                     "procedure(const ARect: IDispatch; APressed: Boolean; AHot: Boolean; AIsUp: "
                                     "Boolean)"),

    Class<TXPCustomSpeedButton>(),
    Class<TXPDoubleRect>(),
    Class<TXPHotLink>(),
    Class<TXPSpeedButton>(),
    Class<TXPSpeedButtonActionLink>(),
    Class<TXPSplitter>(),
    Class<TXPTransButton>(),
    Class<TXPUnicodeLabel>(),
    Class<TXPUpDown>(),
    Class<TXPURLLabel>(),
    Class<TxpWebBrowser>(),

    TypedConstant("udkHorizontal", udkHorizontal, varByte),
    TypedConstant("udkVertical", udkVertical, varByte),
    TypedConstant("xssButton", xssButton, varByte),
    TypedConstant("xssDropDown", xssDropDown, varByte),
    TypedConstant("xskStandard", xskStandard, varByte),
    TypedConstant("xskFading", xskFading, varByte),
    TypedConstant("acProperty", acProperty, varByte),
    TypedConstant("acState", acState, varByte),
    TypedConstant("acSize", acSize, varByte),
    TypedConstant("acPosition", acPosition, varByte),
    Constant("CDefMargin", CDefMargin),
    Constant("CMouseMsgSignature", CMouseMsgSignature),
    TypedConstant("drcLeft2Left", drcLeft2Left, varByte),
    TypedConstant("drcLeft2Right", drcLeft2Right, varByte),
    TypedConstant("drcRight2Left", drcRight2Left, varByte),
    TypedConstant("drcRight2Right", drcRight2Right, varByte),
    TextConstant("cXPPanelExpandBtn", cXPPanelExpandBtn),
    TextConstant("cXPPanelExpandBtnHorz", cXPPanelExpandBtnHorz),
    TextConstant("cXPPanelCloseBtn", cXPPanelCloseBtn),
    TextConstant("cXPPanelPlusMinusBtn", cXPPanelPlusMinusBtn),
    TextConstant("cXPPanelXPCloseBtn", cXPPanelXPCloseBtn),
    Constant("cBtnStateNormal", cBtnStateNormal),
    Constant("cBtnStateHot", cBtnStateHot),
    Constant("cBtnStatePressed", cBtnStatePressed),
    Constant("cBtnStateDisabled", cBtnStateDisabled),
    Constant("cBtnStateChecked", cBtnStateChecked),
    Constant("cBtnStateCheckedHot", cBtnStateCheckedHot),
    Constant("DOCHOSTUIFLAG_DIALOG", DOCHOSTUIFLAG_DIALOG),
    Constant("DOCHOSTUIFLAG_DISABLE_HELP_MENU", DOCHOSTUIFLAG_DISABLE_HELP_MENU),
    Constant("DOCHOSTUIFLAG_NO3DBORDER", DOCHOSTUIFLAG_NO3DBORDER),
    Constant("DOCHOSTUIFLAG_SCROLL_NO", DOCHOSTUIFLAG_SCROLL_NO),
    Constant("DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE", DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE),
    Constant("DOCHOSTUIFLAG_OPENNEWWIN", DOCHOSTUIFLAG_OPENNEWWIN),
    Constant("DOCHOSTUIFLAG_DISABLE_OFFSCREEN", DOCHOSTUIFLAG_DISABLE_OFFSCREEN),
    Constant("DOCHOSTUIFLAG_FLAT_SCROLLBAR", DOCHOSTUIFLAG_FLAT_SCROLLBAR),
    Constant("DOCHOSTUIFLAG_DIV_BLOCKDEFAULT", DOCHOSTUIFLAG_DIV_BLOCKDEFAULT),
    Constant("DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY", DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY),
    Constant("DOCHOSTUIDBLCLK_DEFAULT", DOCHOSTUIDBLCLK_DEFAULT),
    Constant("DOCHOSTUIDBLCLK_SHOWPROPERTIES", DOCHOSTUIDBLCLK_SHOWPROPERTIES),
    Constant("DOCHOSTUIDBLCLK_SHOWCODE", DOCHOSTUIDBLCLK_SHOWCODE),

    InterfaceProperty<IXPPanelCollapse>("Expanded", "Boolean", "GetExpanded", "SetExpanded"),
    Property<TXPHotLink, &TXPHotLink::HotFontStyle, &TXPHotLink::SetHotFontStyle>("HotFontStyle", "TFontStyles"),
    Property<TXPSpeedButton, &TXPSpeedButton::FadeStrength, &TXPSpeedButton::SetFadeStrength>("FadeStrength",
                                                                                              "TXPFadeStrength"),
    Property<TXPTransButton, &TXPTransButton::Inverted, &TXPTransButton::SetInverted>("Inverted", "Boolean"),
    Property<TXPUpDown, &TXPUpDown::UpEnabled, &TXPUpDown::SetUpEnabled>("UpEnabled", "Boolean"),
    Property<TXPUpDown, &TXPUpDown::DownEnabled, &TXPUpDown::SetDownEnabled>("DownEnabled", "Boolean"),

    Variable<&SpeedButtonSkin>("G_SPEEDBUTTON"),
};

}  // namespace

// The one name in this part of the code that other units can link to, since the table, helpers and
// access structs sit in the unnamed namespace. Renaming it means changing its declaration and its
// callers too.
const bind::TUnit& XPExtCtrls_imp() {
  // Created on the first call from the table above and then reused, so repeated calls neither
  // rebuild the unit nor return a second one. A new entry for scripts needs a row in cEntries and
  // no change here.
  static const bind::TUnit Unit{"XPExtCtrls_imp", cEntries};
  return Unit;
}

}  // namespace qw
