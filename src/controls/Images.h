// An image list and a bitmap class whose form-stream data is zlib-compressed.
#pragma once

#include "ui/ImgList.h"

namespace qw {

/// An image list that keeps its images in form streams as "CompressedBitmap" (the image-list
/// stream, compressed) instead of "Bitmap".
class TXPImageList : public TImageList {
  QW_CLASS(TXPImageList, TImageList)
public:
  explicit TXPImageList(TComponent* AOwner) : TImageList(AOwner) {}
  /// Inflates the compressed image-list stream; raises EReadError when no list results.
  void ReadCompressed(TStream* Stream);
  void WriteCompressed(TStream* Stream);

protected:
  void DefineProperties(TFiler* Filer) override;
};

/// A bitmap whose form-stream data is compressed; the picture class of "bmp" files.
class TCompressedBitmap : public TBitmap {
  QW_CLASS(TCompressedBitmap, TBitmap)
public:
  TCompressedBitmap() = default;

protected:
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;
};

}  // namespace qw
