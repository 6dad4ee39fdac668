// The property editors the object inspector brings for the class library's common types beyond
// the kinds' own: characters, cursors, shortcuts, fonts (the font dialog) and string lists (a
// multi-line dialog). RegisterInspectorEditors puts them in the designer's registry, with the
// picture and graphic editors (GraphicEditors.h).
#pragma once

#include <functional>

#include "components/designer/DesignEditors.h"
#include "platform/Geometry.h"

namespace qw {

class TFont;

/// A character: shown as itself, or as #N when it is a control character; typed either way.
class TDCDsgnCharProperty : public TDCDsgnOrdinalProperty {
  QW_CLASS(TDCDsgnCharProperty, TDCDsgnOrdinalProperty)
public:
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
};

/// A cursor by name (crHandPoint) or number, with the names as its list.
class TDCDsgnCursorProperty : public TDCDsgnIntegerProperty {
  QW_CLASS(TDCDsgnCursorProperty, TDCDsgnIntegerProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

/// A shortcut as its text ("Ctrl+S"), with the common ones as its list.
class TDCDsgnShortCutProperty : public TDCDsgnIntegerProperty {
  QW_CLASS(TDCDsgnShortCutProperty, TDCDsgnIntegerProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paValueList; }
  AnsiString GetValue() override;
  void SetValue(const AnsiString& Value) override;
  void GetValues(const std::function<void(const AnsiString&)>& Proc) override;
};

/// A font: its own properties beneath, and the font dialog setting them in one step.
class TDCDsgnFontProperty : public TDCDsgnClassProperty {
  QW_CLASS(TDCDsgnFontProperty, TDCDsgnClassProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paSubProperties | paReadOnly | paDialog; }
  void Edit() override;
};

/// A string list: "(TStrings)", edited as lines in a dialog.
class TDCDsgnStringsProperty : public TDCDsgnClassProperty {
  QW_CLASS(TDCDsgnStringsProperty, TDCDsgnClassProperty)
public:
  Integer GetAttributes() override { return paMultiSelect | paReadOnly | paDialog; }
  void Edit() override;
  /// Sets the lines of every component's list from Text (lines broken at line ends).
  void SetLines(const AnsiString& Text);
};

/// What the editors' dialogs ask; tests put their own answers here.
struct TInspectorDialogs {
  /// Edits Font (a copy); true when the person accepted.
  std::function<bool(TFont& Font)> ChooseFont;
  /// Edits Text (lines joined by "\r\n"); true when accepted.
  std::function<bool(AnsiString& Text)> EditLines;
  /// Picks a colour, starting from Color; true when the person accepted.
  std::function<bool(TColor& Color)> ChooseColor;
};
TInspectorDialogs& InspectorDialogs();

/// Runs Change, which alters the editor's objects (a list, a picture, a gradient) in place, as
/// one step of the designer's document.
void ChangeContents(TDCDsgnPropertyEditor& Editor, const std::function<void()>& Change);

void RegisterInspectorEditors();

}  // namespace qw
