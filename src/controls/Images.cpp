/*
 * Keeps image lists and bitmaps in form streams as zlib data and makes the compressed bitmap the
 * picture class for "bmp". Writing collects the plain data in memory and deflates it in one go;
 * reading inflates first and hands the plain bytes to the inherited reader. Initialize_XPImages
 * and Finalize_XPImages change the shared picture registry and undo that change, so they belong
 * together.
 */
#include "controls/Images.h"

#include <cstring>

#include "base/ClassRegistry.h"
#include "base/Exceptions.h"
#include "base/Filer.h"
#include "base/Streams.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"

namespace qw {

QW_CLASS_IMPL(TXPImageList, "XPImages")
QW_CLASS_IMPL(TCompressedBitmap, "XPImages")

namespace {

// The limit handed to InflateStream for one inflated image or list: 268,435,456 bytes.
constexpr Int64 cMaxData = Int64(1) << 28;

/// Writes what Write puts into a memory stream through a zlib stream at the highest level.
template <class F>
void WriteCompressedData(TStream* Stream, F Write) {
  TMemoryStream Plain;
  Write(&Plain);
  xp::DeflateToStream(Stream, Plain.Memory(), Plain.Size());
}

}  // namespace

void TXPImageList::ReadCompressed(TStream* Stream) {
  auto Inflated = xp::InflateStream(Stream, cMaxData);
  // Only a failure to read the inflated list gets this message. Inflating happens before the try,
  // so its errors pass through unchanged.
  try {
    ReadData(Inflated.get());
  } catch (const EReadError&) {
    throw EReadError("Failed to read ImageList data from stream");
  }
}

void TXPImageList::WriteCompressed(TStream* Stream) {
  WriteCompressedData(Stream, [this](TStream* S) { WriteData(S); });
}

void TXPImageList::DefineProperties(TFiler* Filer) {
  // Calls TComponent's version and so steps over the image list's own, which would define the
  // uncompressed "Bitmap" property as well.
  TComponent::DefineProperties(Filer);
  TPersistent* Ancestor = Filer->Ancestor();
  bool HasData;
  if (auto* List = dynamic_cast<TXPImageList*>(Ancestor)) {
    // An inherited list is written when its images differ from the ancestor's.
    TMemoryStream Mine, Theirs;
    WriteData(&Mine);
    List->WriteData(&Theirs);
    // The sizes are compared first, so memcmp runs only over buffers of equal length.
    HasData = Mine.Size() != Theirs.Size() || std::memcmp(Mine.Memory(), Theirs.Memory(), size_t(Mine.Size())) != 0;
  } else {
    // Without an ancestor, or with an image list of another class, the data is written only if
    // there are images. An ancestor that is no image list has it written even when empty.
    HasData = Ancestor ? !dynamic_cast<TCustomImageList*>(Ancestor) || Count() > 0 : Count() > 0;
  }
  Filer->DefineBinaryProperty(
      "CompressedBitmap", [this](TStream* S) { ReadCompressed(S); }, [this](TStream* S) { WriteCompressed(S); },
      HasData);
}

void TCompressedBitmap::ReadData(TStream* Stream) {
  auto Inflated = xp::InflateStream(Stream, cMaxData);
  TBitmap::ReadData(Inflated.get());
}

void TCompressedBitmap::WriteData(TStream* Stream) {
  WriteCompressedData(Stream, [this](TStream* S) { TBitmap::WriteData(S); });
}

void Initialize_XPImages() {
  // The plain class has to leave the registry before the compressed one takes over "bmp"; it comes
  // back under "bmpx".
  TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
  TPicture::RegisterFileFormat("bmp", "Bitmaps", TCompressedBitmap::StaticClass());
  TPicture::RegisterFileFormat("bmpx", "Bitmaps", TBitmap::StaticClass());
  RegisterClasses({TXPImageList::StaticClass(), TCompressedBitmap::StaticClass()});
}

void Finalize_XPImages() {
  TPicture::UnregisterGraphicClass(TCompressedBitmap::StaticClass());
  TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
  TPicture::RegisterFileFormat("bmp", "Bitmaps", TBitmap::StaticClass());
}

}  // namespace qw
