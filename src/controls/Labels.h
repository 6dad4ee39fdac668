// The library's label: a caption drawn with the library's caption routine (optionally
// anti-aliased), held as wide text, with a glyph beside it, vertical text in either direction, hot
// tracking of font and cursor, link behaviour and two disabled looks.
#pragma once

#include <memory>

#include "controls/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_ENUM(TXPLinkStyle, xlsCustom, xlsNavigate, xlsNavigateInNewWindow, xlsOpenExternally)
QW_ENUM(TXPGlyphLayout, xglLeft, xglRight)
QW_ENUM(TXPTextOrientation, xtoDefault, xtoVertical, xtoVerticalClockwise)

/// What a label changes while the mouse is over it.
class TXPHotTrack : public TPersistent {
  QW_CLASS(TXPHotTrack, TPersistent)
public:
  TXPHotTrack() = default;
  void Assign(TPersistent* Source) override;

  bool TrackFontColor() const { return FTrackFontColor; }
  void SetTrackFontColor(bool Value) { FTrackFontColor = Value; }
  TColor HotFontColor() const { return FHotFontColor; }
  void SetHotFontColor(TColor Value) { FHotFontColor = Value; }
  bool TrackFontStyle() const { return FTrackFontStyle; }
  void SetTrackFontStyle(bool Value) { FTrackFontStyle = Value; }
  TFontStyles HotFontStyle() const { return FHotFontStyle; }
  void SetHotFontStyle(TFontStyles Value) { FHotFontStyle = Value; }
  bool TrackCursor() const { return FTrackCursor; }
  void SetTrackCursor(bool Value) { FTrackCursor = Value; }
  TCursor HotCursor() const { return FHotCursor; }
  void SetHotCursor(TCursor Value) { FHotCursor = Value; }

private:
  bool FTrackFontColor = false;
  TColor FHotFontColor = clHotLight;
  bool FTrackFontStyle = false;
  TFontStyles FHotFontStyle{fsUnderline};
  bool FTrackCursor = false;
  TCursor FHotCursor = crHandPoint;
};

class TXPCustomLabel : public TCustomLabel {
  QW_CLASS(TXPCustomLabel, TCustomLabel)
public:
  explicit TXPCustomLabel(TComponent* AOwner);
  ~TXPCustomLabel() override;

  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  /// The glyph's disabled look (32 bits per pixel).
  TBitmap* DisabledGlyph() const { return FDisabledGlyph.get(); }
  TXPGlyphLayout GlyphLayout() const { return FGlyphLayout; }
  void SetGlyphLayout(TXPGlyphLayout Value);
  TXPHotTrack* HotTrack() const { return FHotTrack.get(); }
  void SetHotTrack(TXPHotTrack* Value);
  const AnsiString& LinkAddress() const { return FLinkAddress; }
  void SetLinkAddress(const AnsiString& Value) { FLinkAddress = Value; }
  TXPLinkStyle LinkStyle() const { return FLinkStyle; }
  void SetLinkStyle(TXPLinkStyle Value) { FLinkStyle = Value; }
  TXPTextOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TXPTextOrientation Value);
  bool SmoothDraw() const { return FSmoothDraw; }
  void SetSmoothDraw(bool Value);
  bool SunkenDisabled() const { return FSunkenDisabled; }
  void SetSunkenDisabled(bool Value);
  /// The text that is drawn; Caption follows it.
  const WideString& UnicodeText() const { return FUnicodeText; }
  void SetUnicodeText(const WideString& Value);
  void SetWordWrap(bool Value);
  void SetAutoSize(bool Value) override;

  /// Opens the link the way LinkStyle says; web addresses only go to the system's opener.
  virtual void FollowLink();
  void UpdateDisabledGlyph();
  /// Fits the label to its caption and glyph when AutoSize.
  void AdjustBounds();
  /// Measures (Calc: Rect becomes the size needed) or draws the caption and glyph.
  void DoDrawText(TRect& Rect, bool Calc);
  void Paint() override;
  void Click() override;

protected:
  void Loaded() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMCursorChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);

private:
  void Changed();

  TEllipsisPosition FEllipsisPosition = epNone;
  std::unique_ptr<TBitmap> FGlyph, FDisabledGlyph;
  TXPGlyphLayout FGlyphLayout = xglLeft;
  std::unique_ptr<TXPHotTrack> FHotTrack;
  AnsiString FLinkAddress;
  TXPLinkStyle FLinkStyle = xlsCustom;
  TXPTextOrientation FOrientation = xtoDefault;
  bool FSmoothDraw = false;
  WideString FUnicodeText;
  bool FSunkenDisabled = true;
  bool FSettingUnicodeText = false, FInHotTrack = false;
  TColor FNormalFontColor;
  TFontStyles FNormalFontStyle;
  bool FNormalParentFont;
  TCursor FNormalCursor;
};

class TXPLabel : public TXPCustomLabel {
  QW_CLASS(TXPLabel, TXPCustomLabel)
public:
  explicit TXPLabel(TComponent* AOwner) : TXPCustomLabel(AOwner) {}
};

/// Whether a link address is a web address (http or https), the only kind the label hands to the
/// system's opener.
bool IsWebAddress(std::string_view Link);

}  // namespace qw
