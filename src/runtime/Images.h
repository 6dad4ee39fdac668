// The module's shared list of 16 x 16 images for objects and document kinds, grown on demand from
// the bitmap files named after a kind, and the routines that recolour bitmaps drawn with the
// classic key colours (magenta, silver, grey, white) to the current button and window colours.
#pragma once

#include "platform/Forward.h"
#include "platform/Geometry.h"
#include "ui/Forms.h"

namespace qw {

class TBitmap;
class TImageList;

/// The data module that holds Main_ImageList.
class TImageListForm : public TDataModule {
  QW_CLASS(TImageListForm, TDataModule)
public:
  explicit TImageListForm(TComponent* AOwner);
  TImageList* Main_ImageList = nullptr;
};

TImageListForm* CreateImageListForm();
void FreeImageListForm();
/// Main_ImageList, made on first use.
TImageList* GetMainImageList();
/// The image of a document kind (the file "<kind>.bmp" of the document-image folder, else of the
/// buttons folder), added once and remembered without regard to case; -1 when there is none.
/// Kind names that name another folder find nothing.
Integer GetDocumentKindImageIndex(std::string_view KindName);

/// Replaces every pixel of the old colour by the new one.
void ChangeBitmapColor(HBITMAP Bitmap, TColor OldColor, TColor NewColor);
void ChangeBitmapToButtonFace(HBITMAP Bitmap);
void ChangeTreeBitmapToCurrentSetting(HBITMAP Bitmap);
/// Changes the first entry of the old colour in the bitmap's colour table.
void ReplaceBitmapColor(TBitmap* Bitmap, TColor OldColor, TColor NewColor);
void UpdateBitmapWithSchemeColors(TBitmap* Bitmap);
void UpdateTreeBitmapWithSchemeColors(TBitmap* Bitmap);

}  // namespace qw
