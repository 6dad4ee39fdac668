// The inspector's editors of pictures and graphics (an image's picture, a button's glyph, a form's
// icon): the value cell names what is held ("(TBitmap)", "(None)"), and the Picture Editor dialog
// loads a file, saves the image to one or clears it. The dialog works on a copy; its OK writes
// the image back as one step of the form's document.
#pragma once

#include <functional>

#include "components/designer/DesignEditors.h"

namespace qw {

class TPicture;

/// A property holding a picture (or, in TGraphicEdit, a graphic) edited in the Picture Editor.
class TGlyphEdit : public TDCDsgnClassProperty {
  QW_CLASS(TGlyphEdit, TDCDsgnClassProperty)
public:
  Integer GetAttributes() override { return paDialog | paReadOnly; }
  AnsiString GetValue() override;
  void Edit() override;
  /// Makes every edited object hold what Picture holds (nothing when it is empty), as one step.
  void SetPicture(TPicture& Picture);
};

/// The editor of properties of type TGraphic (bitmaps, icons): the object stays, its contents change.
class TGraphicEdit : public TGlyphEdit {
  QW_CLASS(TGraphicEdit, TGlyphEdit)
};

/// Runs the Picture Editor on Picture; GraphicClass is the kind of image the property holds
/// (TGraphic for any). True when the person confirmed. Tests put their own answer here.
using TEditPicture = std::function<bool(TPicture& Picture, TClass GraphicClass)>;
TEditPicture& PictureDialog();

}  // namespace qw
