// The control library in the form designer: its palette page and streamed classes, the component
// editors of page controls, tab sheets and labels, and the property editors for multi-line button
// captions, colours (with the eight extra colour names and a swatch beside each name) and wide
// characters.
#pragma once

#include "components/designer/DesignEditors.h"

namespace qw {

class TCanvas;
class TWinXPPageControl;
struct TRect;

/// New Page, Next Page and Previous Page on a page control; a tab sheet adds Delete Page.
class TWinXPPageCtrlEditor : public TDCDsgnDefaultEditor {
  QW_CLASS(TWinXPPageCtrlEditor, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override { return 3; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;

protected:
  /// The page control the verbs work on; nil when there is none.
  virtual TWinXPPageControl* PageControl();
};

class TWinXPTabSheetEditor : public TWinXPPageCtrlEditor {
  QW_CLASS(TWinXPTabSheetEditor, TWinXPPageCtrlEditor)
public:
  Integer GetVerbCount() override { return 4; }
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;

protected:
  TWinXPPageControl* PageControl() override;
};

/// Five verbs, each applying one preset of the label's properties.
class TXPLabelEditor : public TDCDsgnDefaultEditor {
  QW_CLASS(TXPLabelEditor, TDCDsgnDefaultEditor)
public:
  Integer GetVerbCount() override;
  AnsiString GetVerb(Integer Index) override;
  void ExecuteVerb(Integer Index) override;
};

/// A button caption edited in the "Caption Editor" dialog, one line per memo line.
class TMultilineCaptionProperty : public TDCDsgnStringProperty {
  QW_CLASS(TMultilineCaptionProperty, TDCDsgnStringProperty)
public:
  Integer GetAttributes() override { return paDialog | paMultiSelect | paAutoUpdate; }
  void Edit() override;
};

/// Colours by the control library's names (the class library's and eight of its own).
class TXPColorProperty : public TDCDsgnColorProperty {
  QW_CLASS(TXPColorProperty, TDCDsgnColorProperty)
public:
  Integer GetAttributes() override { return TDCDsgnColorProperty::GetAttributes() | paOwnerDrawList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
  /// Draws a list entry: a swatch of the named colour, then the name right of it.
  void ListDrawValue(const AnsiString& Value, TCanvas* Canvas, const TRect& Rect, bool Selected);
  /// The width of a list entry: the text's and a swatch as wide as the letter M is high.
  Integer ListMeasureWidth(const AnsiString& Value, TCanvas* Canvas, Integer Width);
  /// Draws the value in the inspector's row (a swatch as a selected entry).
  void PropDrawValue(TCanvas* Canvas, const TRect& Rect, bool Selected);
};

/// A wide character as itself (codes 33 to 127) or as "#" and its code.
class TWideCharProperty : public TDCDsgnOrdinalProperty {
  QW_CLASS(TWideCharProperty, TDCDsgnOrdinalProperty)
public:
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
};

/// The eight extra colour names with their values, in list order.
struct TXPExtraColor {
  const char* Name;
  Integer Color;
};
extern const TXPExtraColor XPExtraColors[8];

/// The captions of the label presets, in verb order.
extern const char* const XPLabelPresetNames[5];

namespace XPReg {
/// Registers the control library with the form designer (once, at the module's start).
void Register();
}  // namespace XPReg

}  // namespace qw
