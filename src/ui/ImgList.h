// Image lists: images of one size kept together, drawn enabled or with the disabled (embossed)
// look, with masks, overlays, and the image-list stream format form streams keep them in.
#pragma once

#include <memory>
#include <vector>

#include "base/Component.h"
#include "ui/Graphics.h"

namespace qw {

class TCustomImageList;

QW_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
QW_ENUM(TImageType, itImage, itMask)
QW_ENUM(TOverlay, ovOverlay0, ovOverlay1, ovOverlay2, ovOverlay3)

/// Tells a client that an image list changed.
class TChangeLink : public TObject {
  QW_CLASS(TChangeLink, TObject)
public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();

  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

/// Images of Width x Height pixels, each with its transparency.
class TCustomImageList : public TComponent {
  QW_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* AOwner);
  /// A list of images of that size.
  TCustomImageList(TComponent* AOwner, Integer AWidth, Integer AHeight);
  ~TCustomImageList() override;
  void Assign(TPersistent* Source) override;

  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  Integer Count() const { return Integer(FImages.size()); }
  Integer AllocBy() const { return FAllocBy; }
  void SetAllocBy(Integer Value) { FAllocBy = Value; }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value) { FBlendColor = Value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const { return FImageType; }
  void SetImageType(TImageType Value);
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value);
  bool ShareImages() const { return FShareImages; }
  void SetShareImages(bool Value) { FShareImages = Value; }

  /// Adds the images of Image (several when it is a multiple of Width wide); Mask, when given,
  /// is white where they are transparent. Answers the index of the first.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  /// Adds with the pixels of MaskColor transparent (clDefault: the bottom-left pixel's colour).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddIcon(TIcon* Image);
  /// Adds the images of another list (all when Count is -1 or more than there are).
  void AddImages(TCustomImageList* Value);
  void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
  void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
  void InsertIcon(Integer Index, TIcon* Image);
  /// Removes image Index; -1 removes all.
  void Delete(Integer Index);
  void Clear() { Delete(-1); }
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  void ReplaceIcon(Integer Index, TIcon* Image);
  void Move(Integer CurIndex, Integer NewIndex);
  /// Draws image Index; a disabled image is drawn embossed in the button colours.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  void Draw(HDC DC, Integer X, Integer Y, Integer Index, bool Enabled = true);
  /// Draws image Index with the image that overlay Overlay stands for on top.
  void DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, bool Enabled = true);
  /// Makes image ImageIndex overlay Overlay; false for an index out of range.
  bool Overlay(Integer ImageIndex, TOverlay Overlay);
  /// Image Index drawn on Image, which takes the list's size (transparent parts stay white).
  void GetBitmap(Integer Index, TBitmap* Image);
  void GetIcon(Integer Index, TIcon* Image);
  /// Replaces the list by the images of a bitmap resource cut into Width-wide pieces.
  bool GetResource(std::string_view ResName, Integer AWidth, TColor MaskColor);
  /// Replaces the images with the strip of a bitmap file cut at Width; false when the file
  /// cannot be read.
  bool FileLoad(const AnsiString& FileName, TColor MaskColor);
  /// Adds a copy of image Index of Value (of the same size); its index.
  Integer AddImage(TCustomImageList* Value, Integer Index);

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  /// Begins and ends a group of changes: OnChange runs once at the end.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  /// The image-list stream (a header and the images and masks as bitmaps, four to a row).
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  TNotifyEvent OnChange;

protected:
  void DefineProperties(TFiler* Filer) override;
  virtual void Change();

private:
  struct TEntry {
    std::vector<DWORD> Pixels;  // Width x Height premultiplied BGRA, alpha 0 where transparent
  };
  void CheckIndex(Integer Index, bool AllowEnd = false) const;
  void LoadStrip(TBitmap* Strip, Integer AWidth, TColor MaskColor);
  std::vector<TEntry> Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseColor) const;
  void InsertEntries(Integer Index, std::vector<TEntry> Entries);
  void DrawEntry(HDC DC, Integer X, Integer Y, const TEntry& E, bool Enabled, TDrawingStyle Style, TImageType Type);

  Integer FWidth = 16, FHeight = 16;
  Integer FAllocBy = 4;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FMasked = true;
  bool FShareImages = false;
  Integer FUpdateCount = 0;
  bool FChanged = false;
  std::vector<TEntry> FImages;
  Integer FOverlays[4] = {-1, -1, -1, -1};
  std::vector<TChangeLink*> FClients;
};

class TImageList : public TCustomImageList {
  QW_CLASS(TImageList, TCustomImageList)
public:
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
  TImageList(TComponent* AOwner, Integer AWidth, Integer AHeight) : TCustomImageList(AOwner, AWidth, AHeight) {}
};

}  // namespace qw
