// The smaller controls of the library's extended unit: a splitter with dotted notches, the link
// labels and the Unicode label, the bitmap button of collapse panels' caption bars, and the web
// browser control (there is no browser engine here: it shows that pages are not available).
#pragma once

#include <memory>

#include "base/Com.h"
#include "controls/Labels.h"
#include "ui/ExtCtrls.h"

namespace qw {

/// A splitter that can paint a face of the library's colour and a row of dots.
class TXPSplitter : public TSplitter {
  QW_CLASS(TXPSplitter, TSplitter)
public:
  explicit TXPSplitter(TComponent* AOwner);

  bool DrawNotch() const { return FDrawNotch; }
  void SetDrawNotch(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool UseDefaultColor() const { return FUseDefaultColor; }
  void SetUseDefaultColor(bool Value);
  void Paint() override;

private:
  bool FDrawNotch = false, FTransparent = true, FUseDefaultColor = true;
};

/// Count dots of 3 x 3 pixels, 4 apart, centred in a Width x Height area, in a column when
/// Vertical.
void XPDrawNotch(TCanvas* Canvas, Integer Width, Integer Height, Integer Count, bool Vertical);

/// A label that tracks the mouse with its font colour, style and the hand cursor.
class TXPHotLink : public TXPCustomLabel {
  QW_CLASS(TXPHotLink, TXPCustomLabel)
public:
  explicit TXPHotLink(TComponent* AOwner);
  TColor HotFontColor() const { return HotTrack()->HotFontColor(); }
  void SetHotFontColor(TColor Value) { HotTrack()->SetHotFontColor(Value); }
  TFontStyles HotFontStyle() const { return HotTrack()->HotFontStyle(); }
  void SetHotFontStyle(TFontStyles Value) { HotTrack()->SetHotFontStyle(Value); }
  /// Where the caption starts: 0 without a glyph, else the glyph's width plus 3.
  Integer GetTextLeftOffset() const;
};

/// A label that opens its URL when clicked: in the system's browser or a new window of the host's.
class TXPURLLabel : public TXPCustomLabel {
  QW_CLASS(TXPURLLabel, TXPCustomLabel)
public:
  explicit TXPURLLabel(TComponent* AOwner);
  const AnsiString& URL() const { return LinkAddress(); }
  void SetURL(const AnsiString& Value) { SetLinkAddress(Value); }
  bool OpenInInternetExplorer() const { return LinkStyle() == xlsOpenExternally; }
  void SetOpenInInternetExplorer(bool Value) { SetLinkStyle(Value ? xlsOpenExternally : xlsNavigateInNewWindow); }
};

class TXPUnicodeLabel : public TXPCustomLabel {
  QW_CLASS(TXPUnicodeLabel, TXPCustomLabel)
public:
  explicit TXPUnicodeLabel(TComponent* AOwner) : TXPCustomLabel(AOwner) {}
};

/// What a collapsible panel offers its caption-bar button.
struct IXPPanelCollapse : IInterface {
  static constexpr GUID IID{"{4CC26778-50FB-4AB5-8443-91C9D6A5E733}"};
  virtual bool GetExpanded() = 0;
  virtual void SetExpanded(bool Value) = 0;
  virtual void SwitchHeight(bool Value) = 0;
};

// The bitmap names of the collapse panels' buttons.
inline constexpr const char* cXPPanelExpandBtn = "XPCOLLAPSEEXPAND";
inline constexpr const char* cXPPanelExpandBtnHorz = "XPCOLLAPSEEXPANDHORZ";
inline constexpr const char* cXPPanelCloseBtn = "XPCOLLAPSECLOSE";
inline constexpr const char* cXPPanelPlusMinusBtn = "XPBUTTONPLUSMINUS";
inline constexpr const char* cXPPanelXPCloseBtn = "XPBUTTONCLOSE";

/// The small button of a collapse panel's caption bar: a strip of normal and hot images, for an
/// inversible button followed by the inverted ones.
class TXPTransButton : public TGraphicControl {
  QW_CLASS(TXPTransButton, TGraphicControl)
public:
  TXPTransButton(TComponent* AOwner, const AnsiString& AResName, bool AInversible);
  ~TXPTransButton() override;

  TBitmap* Bitmap() const { return FBitmap.get(); }
  bool Inversible() const { return FInversible; }
  bool Hot() const { return FHot; }
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value);
  /// Loads the strip of that name and sizes the button to one image.
  void UpdateGlyph(const AnsiString& AResName);
  void Paint() override;
  void Click() override;

protected:
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

private:
  std::unique_ptr<TBitmap> FBitmap;
  bool FInversible, FHot = false, FInverted = false, FSwitching = false, FClicking = false;
};

/// The strip of one of the collapse buttons' names, drawn by the library (nil for another name).
std::unique_ptr<TBitmap> XPPanelButtonStrip(std::string_view Name);

// The host UI flags and double-click answers of the browser's host interface.
inline constexpr Cardinal DOCHOSTUIFLAG_DIALOG = 1, DOCHOSTUIFLAG_DISABLE_HELP_MENU = 2, DOCHOSTUIFLAG_NO3DBORDER = 4,
                          DOCHOSTUIFLAG_SCROLL_NO = 8, DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE = 16,
                          DOCHOSTUIFLAG_OPENNEWWIN = 32, DOCHOSTUIFLAG_DISABLE_OFFSCREEN = 64,
                          DOCHOSTUIFLAG_FLAT_SCROLLBAR = 128, DOCHOSTUIFLAG_DIV_BLOCKDEFAULT = 256,
                          DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY = 512;
inline constexpr Cardinal DOCHOSTUIDBLCLK_DEFAULT = 0, DOCHOSTUIDBLCLK_SHOWPROPERTIES = 1, DOCHOSTUIDBLCLK_SHOWCODE = 2;

/// The first three fields of the host information, as older hosts declare it.
struct TDocHostInfo {
  Cardinal cbSize = 0, dwFlags = 0, dwDoubleClick = 0;
};
/// What the browser asks its host about its user interface.
struct TDocHostUIInfo {
  Cardinal cbSize = 0, dwFlags = 0, dwDoubleClick = 0;
  const WideChar* pchHostCss = nullptr;
  const WideChar* pchHostNS = nullptr;
};

/// The browser's host interface, in slot order; parameters the answers do not look at are
/// passed as opaque pointers.
struct IDocHostUIHandler : IInterface {
  static constexpr GUID IID{"{BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}"};
  virtual HRESULT ShowContextMenu(Cardinal ID, const TPoint* Pt, IInterface* Target, IInterface* Reserved) = 0;
  virtual HRESULT GetHostInfo(TDocHostUIInfo* Info) = 0;
  virtual HRESULT ShowUI(Cardinal ID, IInterface* Active, IInterface* Target, IInterface* Frame, IInterface* Doc) = 0;
  virtual HRESULT HideUI() = 0;
  virtual HRESULT UpdateUI() = 0;
  virtual HRESULT EnableModeless(bool Enable) = 0;
  virtual HRESULT OnDocWindowActivate(bool Activate) = 0;
  virtual HRESULT OnFrameWindowActivate(bool Activate) = 0;
  virtual HRESULT ResizeBorder(const TRect* Border, IInterface* UIWindow, bool FrameWindow) = 0;
  virtual HRESULT TranslateAccelerator(const void* Msg, const GUID* Group, Cardinal CmdID) = 0;
  virtual HRESULT GetOptionKeyPath(WideChar** Key, Cardinal Reserved) = 0;
  virtual HRESULT GetDropTarget(IInterface* DropTarget, IInterface** Target) = 0;
  virtual HRESULT GetExternal(IInterface** Dispatch) = 0;
  virtual HRESULT TranslateUrl(Cardinal Translate, const WideChar* URL, WideChar** Out) = 0;
  virtual HRESULT FilterDataObject(IInterface* DataObject, IInterface** Out) = 0;
};

/// The web browser control. There is no browser engine on this system: the control answers its
/// host interface as the library does and shows, where a page would be, that none is available.
class TxpWebBrowser : public TCustomControl, public IDocHostUIHandler {
  QW_CLASS(TxpWebBrowser, TCustomControl)
public:
  explicit TxpWebBrowser(TComponent* AOwner);

  /// Remembers the address; the page itself cannot be shown.
  void Navigate(const WideString& URL);
  const WideString& LocationURL() const { return FLocationURL; }
  /// The text shown in place of a page.
  WideString NotAvailableText() const;
  void Paint() override;

  // IInterface: the control lives as long as its owner, not by references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  // IDocHostUIHandler
  HRESULT ShowContextMenu(Cardinal, const TPoint*, IInterface*, IInterface*) override { return S_FALSE; }
  HRESULT GetHostInfo(TDocHostUIInfo* Info) override;
  HRESULT ShowUI(Cardinal, IInterface*, IInterface*, IInterface*, IInterface*) override { return S_OK; }
  HRESULT HideUI() override { return S_OK; }
  HRESULT UpdateUI() override { return S_OK; }
  HRESULT EnableModeless(bool) override { return S_OK; }
  HRESULT OnDocWindowActivate(bool) override { return S_OK; }
  HRESULT OnFrameWindowActivate(bool) override { return S_OK; }
  HRESULT ResizeBorder(const TRect*, IInterface*, bool) override { return S_FALSE; }
  HRESULT TranslateAccelerator(const void*, const GUID*, Cardinal) override { return S_FALSE; }
  HRESULT GetOptionKeyPath(WideChar**, Cardinal) override { return E_FAIL; }
  HRESULT GetDropTarget(IInterface*, IInterface** Target) override;
  HRESULT GetExternal(IInterface** Dispatch) override;
  HRESULT TranslateUrl(Cardinal, const WideChar*, WideChar**) override { return E_FAIL; }
  HRESULT FilterDataObject(IInterface*, IInterface** Out) override;

protected:
  void* InterfaceOf(const GUID& IID) override;

private:
  WideString FLocationURL;
};

}  // namespace qw
