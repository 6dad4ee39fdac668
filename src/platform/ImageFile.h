// Bitmap files: BMP (1, 4, 8, 16, 24 and 32 bits per pixel, with or without alpha) and PNG.
#pragma once

#include <string>
#include <vector>

#include "platform/Forward.h"

namespace qw {

struct TPixelSurface;

/// Reads a BMP or PNG file (told apart by content) into a new DIB section of the file's depth
/// (PNG: 32 bits, straight alpha); 0 when the file is missing or malformed.
HBITMAP LoadBitmapFromFile(const std::string& FileName);
HBITMAP LoadBitmapFromMemory(const void* Data, size_t Size);
/// The most memory the image of a file may take as 32-bit pixels (256 MiB unless set): the readers
/// refuse larger images before they allocate anything. Answers the previous limit.
Int64 SetMaxImageBytes(Int64 Bytes);
Int64 MaxImageBytes();
/// Writes a BMP of the bitmap's own depth (BitCount 0) or of 1, 4, 8, 24 or 32 bits.
bool SaveBitmapToBMP(HBITMAP Bitmap, const std::string& FileName, int BitCount = 0);
/// The same BMP file in memory.
bool EncodeBitmapBMP(HBITMAP Bitmap, std::vector<Byte>& Out, int BitCount = 0);
/// Writes a PNG with the bitmap's alpha (Opaque: every pixel fully opaque).
bool SaveBitmapToPNG(HBITMAP Bitmap, const std::string& FileName, bool Opaque = false);
bool WriteSurfacePNG(const TPixelSurface& Surface, const std::string& FileName, bool Opaque);

}  // namespace qw
